/*
 * Turns one ranking reply into a full-screen list with a close button. The reply is stored before
 * init runs, because init builds the background, the scaled panel and, through showRankInfos, a
 * row for each entry from that stored copy, and joins the running scene as its last step. From
 * then on two callbacks drive the screen: selectEvent closes it, and selectItemEvent opens the
 * player menu for the tapped row, whose tag carries the player's uid. Two flags guard the ends of
 * its life: m_bOpened tells the destructor whether there is an opening to undo, and m_bClosed
 * makes both callbacks ignore input once removal has begun.
 */
#include "progression/CMilitaryRankLayer.h"

#include <algorithm>
#include <cstdlib>

#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "social/CChatPopMenuLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

using engine::ui::ListView;
using engine::ui::Widget;

namespace {

constexpr char kFont[] = "Microsoft YaHei";
constexpr char kScreen[] = "militaryRank";

// With this anchor, x is the node's left edge and y its vertical middle, so row columns can be
// given as plain left edges. The node is returned so that the call can sit inside addChild.
engine::Node* middleLeft(engine::Node* node, float x, float y) {
  node->setAnchorPoint(engine::Vec2(0, 0.5f));
  node->setPosition(engine::Vec2(x, y));
  return node;
}

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, uiScaled(size));
}

}  // namespace

CMilitaryRankLayer* CMilitaryRankLayer::createWithRankInfos(const msg::get_rank_list_reply& list) {
  return engine::createWith<CMilitaryRankLayer>([&list](CMilitaryRankLayer* l) {
    // The rows are built inside init, so the reply has to be in place first; setting it afterwards
    // changes no row already made.
    l->setRankInfos(list);
    return l->init();
  });
}

CMilitaryRankLayer* CMilitaryRankLayer::getMilitaryRankLayer() {
  return ScreenOpener::findInRunningScene<CMilitaryRankLayer>(kName);
}

// A layer whose init failed has m_bOpened still false and leaves after the touch detach, without
// the closing sound.
CMilitaryRankLayer::~CMilitaryRankLayer() {
  m_touch.detach();
  if (!m_bOpened) return;
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
  ShareFunction::SoundPlay(110, false);
}

// Copies the message, so the caller's reply need not outlive the layer.
void CMilitaryRankLayer::setRankInfos(const msg::get_rank_list_reply& list) { m_rankReply = list; }

bool CMilitaryRankLayer::init() {
  engine::log("before CMilitaryRankLayer::init");
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr || !engine::Layer::init()) return false;
  // The name is kept in the member so that the destructor removes the frames of the same sheet.
  // Without a UIConfig it stays empty and the destructor skips that step.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sPlist = ui->getPlist(kScreen, RESOLUTION);
  loadSheet(m_sPlist, kName);
  const engine::Size visible = director->getVisibleSize();
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;
  // The smaller ratio lets the whole design fit on the screen. A 1920x1080 design on a 1280x800
  // view gives min(0.74, 0.67) = 0.67, so the panel covers 1280x720 and is centred. Without a
  // usable default resolution the design equals the view and the factor is 1.
  const float fit = std::min(visible.height / design.height, visible.width / design.width);
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);

  const std::string bgFile = ShareFunction::formatInt("ui/zyzh_bg@%d.png", RESOLUTION);
  if (engine::Sprite* bg = engine::Sprite::create(bgFile)) {
    bg->setName("layer_bg");
    bg->setPosition(centre);
    addChild(bg);
  } else {
    // A missing background is only logged; the list still opens without it.
    engine::log("CMilitaryRankLayer: no picture %s", bgFile.c_str());
  }

  engine::Node* panel = engine::Node::create();
  panel->setName("panel");
  // The panel has the unscaled design size and is itself scaled, so its children are placed in
  // design units.
  panel->setContentSize(design);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(centre);
  panel->setScale(fit);
  addChild(panel);

  UIConfig::Placement p;
  // selectEvent removes the screen for this button alone, so without its placement the screen does
  // not open. The variable p is reused by the next lookup and must be read before it.
  if (!seekPlacement(kScreen, "close_btn", p, kName)) return false;
  auto* close = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                           Widget::TextureResType::PLIST);
  close->setName("close_btn");
  close->setAnchorPoint(p.anchor);
  // The offsets count inwards from the right and top edges: in a 1920 wide design an offset of 60
  // puts x at 1860.
  close->setPosition(engine::Vec2(design.width - p.offset.x, design.height - p.offset.y));
  close->setPressedActionEnabled(true);
  close->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType t) { selectEvent(sender, t); });
  panel->addChild(close);

  if (!seekPlacement("resTransition", "resTran_title_sp", p, kName)) return false;
  engine::Sprite* title = frameSprite("title.png");
  title->setName("zhuan_huan_title");
  title->setAnchorPoint(p.anchor);
  // From this placement, which belongs to another layout, only the anchor and the distance from
  // the top are used; x is the middle of the panel.
  title->setPosition(engine::Vec2(design.width / 2, design.height - p.offset.y));
  panel->addChild(title);

  showRankInfos(panel);

  m_touch.attach(this, true);
  // A later ranking replaces the one shown: two replies leave one list.
  if (CMilitaryRankLayer* shown = getMilitaryRankLayer()) {
    // This search has to come before the new layer is added, since both carry the same name. The
    // flag makes the old screen's callbacks return early from here on.
    shown->m_bClosed = true;
    shown->removeFromParent();
  }
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_PANEL_Z, -1, kName) == nullptr) return false;
  // Set only once the layer is in the scene, as the destructor's closing steps depend on it.
  m_bOpened = true;
  engine::log("after CMilitaryRankLayer::init");
  return true;
}

// Builds the list and fills it from m_rankReply in the reply's own order. When it returns early,
// m_pList stays null.
void CMilitaryRankLayer::showRankInfos(engine::Node* panel) {
  if (panel == nullptr) return;
  UIConfig::Placement p;
  if (!seekPlacement(kScreen, "listview", p, kName)) return;  // no list
  m_pList = ListView::create();
  m_pList->setName("list_view");
  m_pList->setContentSize(p.size);
  m_pList->setInnerContainerSize(p.size);
  m_pList->setAnchorPoint(engine::Vec2(0.5f, 0));
  m_pList->setPosition(engine::Vec2(panel->getContentSize().width / 2, p.offset.y));
  m_pList->setItemsMargin(2);
  m_pList->setBackGroundImageScale9Enabled(true);
  m_pList->setBackGroundImage("tymb_dwtb_dbgk_n.png", Widget::TextureResType::PLIST);
  m_pList->setBackGroundImageCapInsets(p.rect);
  m_pList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pList->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
  m_pList->setBounceEnabled(true);
  m_pList->setTouchEnabled(true);
  m_pList->addEventListener([this](engine::Ref* sender, ListView::EventType t) { selectItemEvent(sender, t); });
  panel->addChild(m_pList);

  // Rows are 40 narrower than the list and centred in it, which leaves 20 on either side.
  const float rowWidth = p.size.width - 40;
  for (int i = 0; i < m_rankReply.rank_list_size(); ++i) {
    const msg::get_rank_list_reply_rank_info& info = m_rankReply.rank_list(i);
    const bool own = info.uid() == IPublicData::m_nUID;
    const char* background = own ? "item_yellow.png" : "item_blue.png";
    const char* separator = own ? "yellow_line.png" : "blue_line.png";
    // The width comes from the list but the height from the background picture, so a sprite is
    // made here just to measure it.
    const engine::Size size(rowWidth, frameSprite(background)->getContentSize().height);
    const float W = size.width, H = size.height;

    auto* row = engine::ui::Layout::create();
    row->setName(own ? "own_row" : "rank_row");
    row->setContentSize(size);
    row->setTouchEnabled(true);
    // selectItemEvent reads the uid back from this tag.
    row->setTag(info.uid());
    engine::Scale9Sprite* bg = engine::Scale9Sprite::createWithSpriteFrameName(background);
    // An empty nine-patch takes over when the frame is missing, so the calls below have an object
    // to work on.
    if (bg == nullptr) bg = engine::Scale9Sprite::create();
    bg->setContentSize(size);
    bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bg->setPosition(engine::Vec2(W / 2, H / 2));
    row->addChild(bg);

    // The place shown is the entry's position in the reply, not info.pos(): index 0 shows as 1.
    const int place = i + 1;
    // The first three places use the pictures no1.png to no3.png; index 3 is the first to get a
    // number, "4".
    if (i < 3) {
      engine::Sprite* medal = frameSprite(ShareFunction::formatInt("no%d.png", place));
      medal->setName("place");
      row->addChild(middleLeft(medal, 30, H / 2));
    } else {
      engine::Label* number = label(ShareFunction::formatInt("%d", place), 48);
      number->setName("place");
      row->addChild(middleLeft(number, 35, H / 2));
    }
    // Equal values draw no arrow. A pos of 7 after a prev_pos of 4 draws asc.png, the reverse
    // desc.png.
    if (info.pos() != info.prev_pos()) {
      engine::Sprite* arrow = frameSprite(info.pos() > info.prev_pos() ? "asc.png" : "desc.png");
      arrow->setName("arrow");
      row->addChild(middleLeft(arrow, 150, H / 2));
    }
    // The first three separators are fixed from the left and the last from the right edge, so a
    // wider row grows between them: with W at 1460 the last stands at 1160.
    for (float x : {200.0f, 450.0f, 730.0f, W - 300}) row->addChild(middleLeft(frameSprite(separator), x, H / 2));
    // The rank is the server's number: one the sheet lacks leaves no picture.
    if (engine::Sprite* rank = frameSpriteIfAny(ShareFunction::formatInt("jx_dj_xtb_%d.png", info.rank()), kName)) {
      rank->setName("rank_icon");
      row->addChild(middleLeft(rank, 210, H / 2));
    }
    engine::Label* rankName = label(CMilitaryRankXml::getMilitaryRankName(info.rank()), 48);
    rankName->setName("rank_name");
    row->addChild(middleLeft(rankName, 320, H / 2));
    engine::Sprite* badge = frameSprite("lv_bj.png");
    badge->setName("lv_badge");
    engine::Label* lv = label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), info.lv()), 32);
    lv->setName("lv");
    lv->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    lv->setPosition(engine::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
    badge->addChild(lv);
    row->addChild(middleLeft(badge, 460, H / 2));
    engine::Label* name = label(info.name(), 32);
    name->setName("name");
    row->addChild(middleLeft(name, 560, H / 2));
    engine::Label* legion = label(info.legion_name(), 32);
    legion->setName("legion_name");
    row->addChild(middleLeft(legion, 740, H / 2));
    engine::Label* atk = label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(1300), info.pvpatk_win()), 26);
    atk->setName("atk_win");
    // The two win counts share one column, at three quarters and one quarter of the row's height:
    // 75 and 25 in a row of 100.
    row->addChild(middleLeft(atk, W - 500, H * 3 / 4));
    engine::Label* def = label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(1301), info.pvpdef_win()), 26);
    def->setName("def_win");
    row->addChild(middleLeft(def, W - 500, H / 4));
    row->addChild(middleLeft(frameSprite("zjm_xz_tb.png"), W - 280, H / 2));
    engine::Label* medals = label(ShareFunction::formatInt("%d", info.medal()), 36);
    medals->setName("medal");
    row->addChild(middleLeft(medals, W - 220, H / 2));
    m_pList->pushBackCustomItem(row);
  }
}

void CMilitaryRankLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_bClosed) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr || widget->getName() != "close_btn") return;
  // The flag is set before the removal action is started, so another tap arriving before that
  // action runs does not start a second one.
  m_bClosed = true;
  runAction(engine::RemoveSelf::create());
}

void CMilitaryRankLayer::selectItemEvent(engine::Ref* sender, ListView::EventType type) {
  if (type != ListView::EventType::ON_SELECTED_ITEM_END || m_bClosed || getParent() == nullptr) return;
  auto* list = dynamic_cast<ListView*>(sender);
  if (list == nullptr) return;
  const ssize_t index = list->getCurSelectedIndex();
  // The list may report no selection or an index past its rows; both end here before getItem is
  // called.
  if (index < 0 || index >= static_cast<ssize_t>(list->getItems().size())) return;
  Widget* row = list->getItem(index);
  if (row == nullptr) return;
  const int uid = row->getTag();
  // The player's own row opens no menu, and a menu already open stays.
  if (uid == IPublicData::m_nUID) return;
  // One menu at a time: a tap on another row replaces the one shown.
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
    if (engine::Node* open = scene->getChildByName("CChatPopMenuLayer")) open->removeFromParent();
  const engine::Vec2 world = row->getParent()->convertToWorldSpace(row->getPosition());
  const engine::Size size = row->getContentSize();
  // The offset draws from the game's seeded generator, as every random
  // choice does, so a replayed sequence stays the same.
  const int r = std::rand() % 10;
  // The point lies half a row to the right of the row's world position and half a row below it,
  // plus the shift. For a row at (400, 300) of size 1460x100 and a shift of 4 it is (1134, 250).
  CChatPopMenuLayer::createWithMsgId(
      2, uid, 0, engine::Vec2(world.x + size.width / 2 + static_cast<float>(r), world.y - size.height / 2));
}

// Claims the touch so that it ends at this layer; onTouchEnded then has nothing to do.
bool CMilitaryRankLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CMilitaryRankLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
