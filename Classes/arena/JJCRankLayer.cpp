/*
 * Shows the kept arena ranking as a list of touchable rows on a dimmed layer. init loads the
 * layout, builds one row per kept record, takes down a ranking that is still open and only then
 * joins the running scene. Rows and menu entries report their touches to selectEvent, which tells
 * them apart by node name and reads the player's uid from the node tag. A row touch moves the
 * highlight and may open the action menu; a touch on the menu's entry sends the invitation.
 */
#include "arena/JJCRankLayer.h"

#include <algorithm>
#include <vector>

#include "arena/JJCPanelItem.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PopupPanel.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetSeek.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kLayout = "ui/JJCRankLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
const char* const kRowFrame = "jjc_ph_bg_n.png";
const char* const kRowSelectedFrame = "jjc_ph_bg_s.png";
}  // namespace

JJCRankLayer* JJCRankLayer::create() { return engine::createNode<JJCRankLayer>(); }

JJCRankLayer* JJCRankLayer::getJJCRankLayer() {
  return ScreenOpener::findInRunningScene<JJCRankLayer>(kName);
}

JJCRankLayer::~JJCRankLayer() {
  if (m_pPanel != nullptr) ShareFunction::SoundPlay(110, false);
}

int JJCRankLayer::uidOf(const engine::Node* node) { return node != nullptr ? node->getTag() : 0; }

bool JJCRankLayer::init() {
  if (!engine::Layer::init()) return false;
  if (engine::Director::getInstance()->getRunningScene() == nullptr) {
    engine::log("JJCRankLayer: no running scene");
    return false;
  }
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  if (!m_fit.load(this, kLayout, kName)) return false;
  engine::ui::Widget* panel = m_fit.panel;
  // Set only once the layout has loaded: the destructor's sound and onTouchEnded both depend on
  // this pointer being non-null.
  m_pPanel = panel;
  seekButton(panel, "close_btn", kName, this);
  m_pRankList = m_fit.seekList("ListView_9", kName);
  // A layout without the list still opens, just without rows.
  if (m_pRankList != nullptr) {
    for (const auto& rank : IPublicData::m_arena_rank_info.reports())
      m_pRankList->pushBackCustomItem(initMode(rank));
  }
  LayerTouch touches;
  touches.attach(this, true);
  // A later ranking replaces the one shown: two replies leave one list.
  if (JJCRankLayer* shown = getJJCRankLayer()) {
    // This layer has not joined the scene yet, so the search can only find an earlier one. Its
    // flag is set before the removal, so that its own close paths do nothing from then on.
    shown->m_bClosing = true;
    shown->removeFromParent();
  }
  return ScreenOpener::addToRunningScene(this, kZOrder, -1, kName) != nullptr;
}

// Used for both looks of a row. The cap insets come from the normal frame even when the selected
// one is set, so the two frames must share the same stretchable middle. A null row, or one that is
// not a Layout, is left alone.
void JJCRankLayer::setRowBackground(engine::ui::Widget* row, const char* frame) {
  auto* layout = dynamic_cast<engine::ui::Layout*>(row);
  if (layout == nullptr) return;
  layout->setBackGroundImageScale9Enabled(true);
  layout->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jjc_ph_bg_n"));
  layout->setBackGroundImage(frame, engine::ui::Widget::TextureResType::PLIST);
}

// Builds one row by hand, with x positions laid out on a width of 1426 units times the UI scale.
// The row's name and tag are what selectEvent works from: "btn_layout" picks its branch and the
// tag holds the uid, so changing either breaks the selection or the invitation.
engine::ui::Layout* JJCRankLayer::initMode(const msg::get_arena_rank_reply_arena_rank& rank) {
  const float s = uiScale();
  auto* row = engine::ui::Layout::create();
  row->setClippingEnabled(true);
  row->setContentSize(engine::Size(1426 * s, 125 * s));
  row->setTouchEnabled(true);
  row->setName("btn_layout");
  row->setTag(rank.uid());
  row->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  setRowBackground(row, kRowFrame);
  const float h = row->getContentSize().height;
  auto label = [&](const std::string& text, float size, const Vec2& at, const char* name) {
    engine::Label* l = engine::Label::createWithSystemFont(text, kFont, size);
    l->setPosition(at);
    l->setName(name);
    row->addChild(l);
    return l;
  };
  label(ShareFunction::formatInt("%d", rank.pos()), 36 * s, Vec2(107 * s, h / 2), "pos");
  auto* name = engine::ui::Text::create(rank.name(), kFont, 36 * s);
  name->setPosition(Vec2(394 * s, 88 * s));
  name->setName("name");
  row->addChild(name);
  // The level keeps its size at every class.
  label(ShareFunction::formatInt("%d", rank.lv()), 36, Vec2(700 * s, h / 2), "level");
  // The rank number picks the frame, so rank 3 asks for "jx_dj_xtb_3.png". When there is no such
  // frame the row goes without an icon, and the rank's name still stands in its column.
  engine::Sprite* icon = frameSpriteIfAny(ShareFunction::formatInt("jx_dj_xtb_%d.png", rank.rank()), kName);
  if (icon != nullptr) {
    icon->setPosition(Vec2(900 * s, h / 2));
    icon->setName("rank_icon");
    row->addChild(icon);
  }
  auto* military =
      engine::ui::Text::create(CMilitaryRankXml::getMilitaryRankName(rank.rank()), kFont, 36 * s);
  military->setPosition(Vec2(992 * s, h / 2));
  military->setName("rank_name");
  row->addChild(military);
  label(ShareFunction::formatInt("%d", rank.winnum()), 36 * s, Vec2(1245 * s, h / 2), "wins");
  return row;
}

// Puts the normal frame back on the old row before marking the new one, so one row at most is
// highlighted. Passing null just clears the highlight, because setRowBackground ignores a null
// row.
void JJCRankLayer::setCurSelect(engine::ui::Widget* row) {
  if (row == m_pCurSelect) return;
  if (m_pCurSelect != nullptr) setRowBackground(m_pCurSelect, kRowFrame);
  setRowBackground(row, kRowSelectedFrame);
  m_pCurSelect = row;
}

// The name decides which branch of selectEvent a touch on the entry takes. The entry carries no
// uid yet: the caller has to tag it before it is touched.
engine::ui::Text* JJCRankLayer::getTextBtn(const std::string& name, const std::string& text) {
  auto* entry = engine::ui::Text::create(text, kFont, 36 * uiScale());
  entry->setTouchEnabled(true);
  entry->setName(name);
  entry->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  return entry;
}

void JJCRankLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Acts on the release only, and not once this layer has left its parent, for instance when a
  // newer ranking has replaced it.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::ui::Widget*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "close_btn") {
    if (m_bClosing) return;
    m_bClosing = true;
    runAction(engine::RemoveSelf::create());
  } else if (name == "btn_layout") {
    setCurSelect(node);
    const int uid = uidOf(node);
    // The highlight has already moved by now, so the player's own row can be selected but opens no
    // menu. While one menu is open a second is not stacked on it.
    if (uid == IPublicData::m_nUID || JJCPanelItem::getJJCPanelItem() != nullptr) return;
    engine::ui::Text* invite = getTextBtn("invite_user", CMsgTxt::getMsgTxt(804));
    // The uid passes from the row's tag to the entry's, which is where the "invite_user" branch
    // reads it back.
    invite->setTag(uid);
    if (JJCPanelItem* menu = JJCPanelItem::CreateWithBtn(node)) menu->initListWithBtnArray({invite});
  } else if (name == "invite_user") {
    const int uid = uidOf(node);
    // The uid is compared with the player's own again just before sending, so no invitation goes
    // to himself.
    if (uid != IPublicData::m_nUID) CCommonHandleMsg::getInstance()->sendInviteJionLegion(uid);
  }
}

bool JJCRankLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCRankLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pPanel == nullptr || m_bClosing) return;
  if (m_pPanel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}
