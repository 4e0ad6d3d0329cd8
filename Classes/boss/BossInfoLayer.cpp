/*
 * Runs the boss panel of one building: a strip of bosses, the chosen boss's values or skill, and
 * the buttons that raise, repair or deploy it. initInfoData sends request 90, and resfreshUI takes
 * the reply into m_bossInfo, builds the strip and passes one boss to showBossInfo, which builds
 * the page on its first run and fills it. Later results edit m_bossInfo in place and redraw
 * through resfreshUI. m_nBossID, m_pCurTab and m_bDetail hold the chosen boss, tab and view, so
 * they must be set before the drawing helpers that read them run.
 */
#include "boss/BossInfoLayer.h"

#include <algorithm>
#include <cstdio>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/CBossData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillDataXml.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

// The panel that createWithType made last, or null. It is a plain pointer that owns nothing; the
// destructor clears it.
BossInfoLayer* m_pBossInfoLayer = nullptr;

const char* const kFont = "Microsoft YaHei";
const char* const kSkillPic = "zjm_jnd_tb.png";
const char* const kDiamondPic = "zjm_zs_tb.png";
const char* const kTipPic = "tymb_ts_bgk.png";
const char* const kTopPic = "tymb_djym_wz.png";
const engine::Color3B kIncrease(0, 255, 246);
constexpr int kLvUpTag = 100;
constexpr int kGetTag = 102;
// Id asked of CBaseLayer::isUIShow before the get button may appear; setLvUpBtnState uses it.
constexpr int kFirstResTransButton = 101;
// Marks the running RemoveSelf action, so that levelUpAction can see that the panel is already on
// its way out.
constexpr int kRemoveTag = 1038;

float len(float v) { return uiScaled(v); }

std::string formatText(int text, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(text), args, out);
  return out;
}

// Formats one number with a printf format that must take a double. Output beyond 63 characters is
// cut by snprintf instead of overrunning the buffer.
std::string printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string printedInt(int value) { return std::to_string(value); }

// Reads back an integer that setUserInt stored in the user-data pointer itself. Nothing is
// allocated or freed, and a node whose pointer is null reads as 0. The node must not be null.
int userInt(engine::Node* node) {
  return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}
void setUserInt(engine::Node* node, int value) {
  node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

// An empty name answers false without asking the cache.
bool frameLoaded(const std::string& name) {
  return !name.empty() && engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

// Puts the same frame on the normal, pressed and disabled states, so the button looks alike in all
// three.
void showPicture(engine::ui::Button* button, const std::string& picture) {
  if (button != nullptr) button->loadTextures(picture, picture, picture, Widget::TextureResType::PLIST);
}

// Swaps the frame of an existing sprite. When the frame isn't loaded the sprite keeps its former
// picture and a line is logged, so callers need no check of their own.
void setFrame(engine::Sprite* sprite, const std::string& picture) {
  if (sprite == nullptr) return;
  if (!frameLoaded(picture)) {
    engine::log("BossInfoLayer: no frame %s, left out", picture.c_str());
    return;
  }
  sprite->setSpriteFrame(picture);
}

}  // namespace

// Moves the shared pointer to the new panel only when creation succeeded; a failed attempt leaves
// the earlier panel reachable through getBossInfoLayer.
BossInfoLayer* BossInfoLayer::createWithType(int entityId, int view) {
  BossInfoLayer* panel = openFrame<BossInfoLayer>(entityId, view, 0, kName);
  if (panel != nullptr) m_pBossInfoLayer = panel;
  return panel;
}

BossInfoLayer* BossInfoLayer::getBossInfoLayer() { return m_pBossInfoLayer; }

// The comparison matters when a newer panel was created before this one went: the pointer then
// belongs to the newer panel and must stay.
BossInfoLayer::~BossInfoLayer() {
  if (m_pBossInfoLayer == this) m_pBossInfoLayer = nullptr;
  LuaFunc::callLayerClose(LAYER_TAG_BUILDING_INFO);
}

// Finds a node by one or two tags. With b other than 0 the search starts at m_RootNode and uses
// both tags; with b equal to 0 it looks for a under m_pBg.
engine::Node* BossInfoLayer::getUINode(int a, int b) {
  if (b != 0) return ShareFunction::getChildByTags(m_RootNode, a, b);
  return ShareFunction::getChildByTags(m_pBg, a, 0);
}

// Loads the picture sheets before asking for the boss list, because resfreshUI and buildPage take
// their frames from the cache once the answer is there. Nothing is drawn here.
void BossInfoLayer::initInfoData() {
  loadSheet(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION), kName);
  loadSheet(ShareFunction::formatInt("ui/bossinfo@%d.plist", RESOLUTION), kName);
  auto request = baserequests::WithIdentity<msg::get_boss_info_send>();
  request.set_build_id(getNameID());
  baserequests::Send(90, request);
  // resfreshUI reports this tag to Lua as the opened layer, and the destructor reports the same
  // constant as closed, so the two must stay equal.
  setTag(LAYER_TAG_BUILDING_INFO);
}

// Returns a pointer into m_bossInfo, or null for an unknown id. Writes through it change the
// panel's own data, and it must not be kept once the list is replaced.
msg::boss_info* BossInfoLayer::findBoss(int bossId) {
  for (msg::boss_info& boss : *m_bossInfo.mutable_boss_list()) {
    if (boss.id() == bossId) return &boss;
  }
  return nullptr;
}

// False while no tab is chosen. The null check keeps a page that isn't built, where both pointers
// are null, from counting as the skill tab.
bool BossInfoLayer::onSkillTab() const { return m_pCurTab != nullptr && m_pCurTab == m_pRightBtn; }

// Rebuilds the strip from the list, chooses the boss to show and draws it. It serves both the
// first reply and each later redraw, so m_nBossID is kept between calls and the player's choice
// survives.
void BossInfoLayer::resfreshUI(const msg::get_boss_info_reply& reply) {
  // A redraw passes the panel's own list: copying it onto itself would
  // clear it first.
  if (&reply != &m_bossInfo) m_bossInfo.CopyFrom(reply);
  // The old items go with the list strip; the selection must not outlive them.
  setCurSelectItem(nullptr);
  std::vector<engine::Node*> items;
  // Points into m_bossInfo, so the list must not change between here and the showBossInfo call
  // below.
  const msg::boss_info* shown = nullptr;
  CNodeButton* shownItem = nullptr;
  for (const msg::boss_info& boss : m_bossInfo.boss_list()) {
    CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
    if (item == nullptr) continue;
    const std::string picture = ShareFunction::formatInt("dwzs_tb_%d.png", boss.id());
    if (!frameLoaded(picture)) engine::log("BossInfoLayer: no frame %s, left out", picture.c_str());
    // A boss without a loaded picture still gets its item and level, with an empty picture name,
    // so it can be chosen.
    setIcon(item, frameLoaded(picture) ? picture : std::string(), 0, boss.lv());
    // A boss that isn't open is greyed but keeps its touch listener, so its values can still be
    // looked at.
    if ((boss.status() & BOSS_STATUS_OPEN) == 0) ShareFunction::addNodeGray(item);
    if ((boss.status() & BOSS_STATUS_REPAIR) != 0) {
      engine::Sprite* repair = frameSprite("zjm_cd_b.png");
      repair->setName("repairsp");
      const engine::Size size = item->getContentSize();
      repair->setPosition(Vec2(size.width / 2, size.height / 2));
      engine::Label* word = label(CMsgTxt::getMsgTxt(764), 30);
      const engine::Size rs = repair->getContentSize();
      word->setPosition(Vec2(rs.width / 2, rs.height / 2));
      repair->addChild(word);
      item->addChild(repair, 100);
    }
    // While nothing is chosen yet, the first guarding boss becomes the choice. With ids 3 (no
    // guard) and 5 (guard) and m_nBossID 0, item 3 passes by, item 5 sets m_nBossID to 5 and
    // matches the test below at once.
    if ((boss.status() & BOSS_STATUS_GUARD) != 0 && m_nBossID == 0) m_nBossID = boss.id();
    // selectItemEvent reads the id back from the item, so the listener needs no pointer into the
    // list.
    setUserInt(item, boss.id());
    item->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { selectItemEvent(s, t); });
    // The null test keeps the first match should an id be listed twice.
    if (boss.id() == m_nBossID && shown == nullptr) {
      shown = &boss;
      shownItem = item;
    }
    items.push_back(item);
  }
  // No boss is on guard and none was chosen before, so the first one is shown; showBossInfo then
  // stores its id. With an empty list shown stays null and no page is drawn.
  if (m_nBossID == 0 && !items.empty()) {
    shown = &m_bossInfo.boss_list(0);
    shownItem = static_cast<CNodeButton*>(items[0]);
  }
  initAttachListView(items);
  if (shown != nullptr) {
    setCurSelectItem(shownItem);
    showBossInfo(*shown);
  }
  // Reports the opening to Lua once, after the first list is drawn; later redraws find the flag
  // set and stay silent.
  if (!m_bOpenSent) {
    m_bOpenSent = true;
    LuaFunc::callLayerOpen(getTag());
  }
}

// Acts when the finger lifts on an item: marks it as selected, then draws the boss whose id it
// carries. An id below 1 or one missing from m_bossInfo leaves the page as it was.
void BossInfoLayer::selectItemEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (item == nullptr) return;
  setCurSelectItem(item);
  const int id = userInt(item);
  if (id < 1) return;
  if (msg::boss_info* boss = findBoss(id)) showBossInfo(*boss);
}

// Creates the fixed parts of the page. showBossInfo calls it while m_pPicture is null, with
// m_nBossID already set, since the picture and the resource icon depend on the boss. Texts and
// states that change with the boss are filled in afterwards. Without a parent node it returns with
// m_pPicture still null, so the next showBossInfo tries again.
void BossInfoLayer::buildPage() {
  engine::Node* bg = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_RootNode;
  if (bg == nullptr) return;
  engine::Sprite* frame = frameSprite("mbzs_dw_bg.png");
  frame->setName("boss_frame");
  frame->setPosition(uiPos("build_bg4"));
  bg->addChild(frame);
  // Once set, this pointer also tells showBossInfo that the page exists and needs only a new
  // frame.
  m_pPicture = frameSprite(ShareFunction::formatInt("dwzs_tb_%d.png", m_nBossID));
  m_pPicture->setName("boss_picture");
  m_pPicture->setPosition(Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
  frame->addChild(m_pPicture);

  // If the stretchable picture can't be made, an empty Scale9Sprite takes its place, so the repair
  // label still has a parent and the lines below need no null check.
  m_pRepairBg = ShareFunction::getSprite9Pic("tymb_sjsj_bgk", engine::Size(len(560), len(66)), 1);
  if (m_pRepairBg == nullptr) m_pRepairBg = engine::Scale9Sprite::create();
  m_pRepairBg->setContentSize(engine::Size(len(560), len(66)));
  m_pRepairBg->setAnchorPoint(Vec2::ZERO);
  m_pRepairBg->setPosition(uiPos("repair_time"));
  m_pRepairBg->setVisible(false);
  m_pRepairBg->setName("repair_bg");
  bg->addChild(m_pRepairBg);
  m_pRepairLab = label("", 36);
  m_pRepairLab->setName("repair_lab");
  m_pRepairLab->setPosition(Vec2(len(280), len(33)));
  m_pRepairBg->addChild(m_pRepairLab);

  m_pFightBtn = engine::ui::Button::create("tyan_ls_hb_btn.png", "tyan_ls_hb_btn.png",
                                           "tyan_ls_hb_btn.png", Widget::TextureResType::PLIST);
  m_pFightBtn->setAnchorPoint(Vec2::ZERO);
  m_pFightBtn->setPressedActionEnabled(true);
  m_pFightBtn->setName("gofight_btn");
  m_pFightBtn->setTitleFontName(kFont);
  m_pFightBtn->setTitleFontSize(len(36));
  m_pFightBtn->setPosition(uiPos("goto_battle"));
  m_pFightBtn->addTouchEventListener(
      [this](engine::Ref* s, Widget::TouchEventType t) { changFightBossEvent(s, t); });
  bg->addChild(m_pFightBtn);

  // The detail panel comes from the layout and isn't created here. The cast gives null when the
  // named widget is missing or isn't a Layout, and the drawing methods then do nothing.
  if (m_pDetailPanel == nullptr && m_RootNode != nullptr)
    m_pDetailPanel = dynamic_cast<engine::ui::Layout*>(
        engine::ui::Helper::seekWidgetByName(m_RootNode, "detail_panel"));
  if (m_pDetailPanel != nullptr) {
    engine::Size size;
    const Vec2 pos = uiPos("army_info", nullptr, &size);
    m_pDetailPanel->removeAllChildren();
    m_pDetailPanel->setVisible(true);
    m_pDetailPanel->setContentSize(size);
    m_pDetailPanel->setPosition(pos);
    m_pDetailPanel->setBackGroundImageScale9Enabled(true);
    m_pDetailPanel->setBackGroundImage("tymb_boss_sx_bgk.png", Widget::TextureResType::PLIST);
    m_pDetailPanel->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("tymb_boss_sx_bgk"));
  }

  // Makes one tab button. Both tabs share switchBetweenMsgAndSkill, which tells them apart by the
  // button's pointer.
  auto tab = [&](const char* picture, const char* item, const char* name, int text) {
    auto* b = engine::ui::Button::create(picture, picture, picture, Widget::TextureResType::PLIST);
    b->setName(name);
    b->setTitleText(CMsgTxt::getMsgTxt(text));
    b->setTitleFontName(kFont);
    b->setTitleFontSize(len(36));
    b->setPosition(uiPos(item));
    b->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { switchBetweenMsgAndSkill(s, t); });
    bg->addChild(b);
    return b;
  };
  m_pLeftBtn = tab("tyan_top_btn_s.png", "boss_left", "left_btn", 579);
  m_pLeftBtn->setAnchorPoint(Vec2::ZERO);
  // Each pair is the width and the x offset of one strip, in design units relative to the left tab
  // button.
  const float strips[3][2] = {{15, -15}, {17, 279}, {67, 576}};
  for (const auto& strip : strips) {
    engine::Sprite* s = frameSprite("jtz_zklb1_bgk.png");
    s->setAnchorPoint(Vec2::ZERO);
    const float w = s->getContentSize().width;
    // Scales the sprite to the wanted width: if len(15) is 15 and the frame is 30 wide, the factor
    // is 0.5. The test avoids dividing by the zero width of an empty frame.
    if (w > 0) s->setScaleX(len(strip[0]) / w);
    s->setPosition(Vec2(len(strip[1]), len(1)));
    m_pLeftBtn->addChild(s);
  }
  // The page starts on the boss values. refreshResPart and setLvUpBtnState return at once while
  // this pointer is null, so it must be set before they can draw.
  m_pCurTab = m_pLeftBtn;
  m_pRightBtn = tab("tyan_top_btn_n.png", "boss_right", "right_btn", 580);

  m_pSwitchBtn = engine::ui::Button::create("tytb_sjcz_tb.png", "tytb_sjcz_tb.png",
                                            "tytb_sjcz_tb.png", Widget::TextureResType::PLIST);
  m_pSwitchBtn->setName("switch_btn");
  m_pSwitchBtn->setPosition(uiPos("swtich_btn"));
  m_pSwitchBtn->addTouchEventListener(
      [this](engine::Ref* s, Widget::TouchEventType t) { switchBossInfo(s, t); });
  bg->addChild(m_pSwitchBtn, 100);

  std::string title;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {m_nBuildLv}, m_sName, title);
  setAnTitle(title);

  // The name hangs on the picture. Later bosses change the picture's frame, not the sprite, so
  // this label stays and gets a new text.
  m_pNameLab = label("", 48);
  m_pNameLab->setName("boss_name");
  m_pNameLab->setColor(engine::Color3B(255, 215, 0));
  m_pNameLab->setPosition(uiPos("boss_name"));
  m_pPicture->addChild(m_pNameLab);

  createResPart();

  m_pTipBg = frameSprite(kTipPic);
  m_pTipBg->setName("tip_bg");
  m_pTipBg->setPosition(uiPos("tips_msg2"));
  m_pTipBg->setVisible(false);
  bg->addChild(m_pTipBg);
  // uiPos is called here for the size it writes out. The returned position is dropped, because the
  // label is centred on the tip background.
  engine::Size tipSize;
  uiPos("tip_lab", nullptr, &tipSize);
  m_pTipLab = label("", 36);
  m_pTipLab->setName("msg_txt");
  m_pTipLab->setColor(engine::Color3B(255, 0, 0));
  m_pTipLab->setDimensions(tipSize.width, tipSize.height);
  m_pTipLab->setMaxLineWidth(tipSize.width);
  m_pTipLab->setLineBreakWithoutSpace(true);
  m_pTipLab->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  m_pTipLab->setPosition(Vec2(m_pTipBg->getContentSize().width / 2, m_pTipBg->getContentSize().height / 2));
  m_pTipBg->addChild(m_pTipLab);

  // Makes one of the two bottom buttons. levelUpAction tells them apart by the name given here,
  // not by the tag, so the names must match the ones it compares.
  auto action = [&](const char* picture, const char* item, const char* name, int tag) {
    auto* b = engine::ui::Button::create(picture, picture, picture, Widget::TextureResType::PLIST);
    b->setAnchorPoint(Vec2::ZERO);
    b->setName(name);
    b->setPressedActionEnabled(true);
    b->setScale9Enabled(true);
    b->setCapInsets(engine::Rect(len(40), len(40), len(100), len(30)));
    b->setContentSize(engine::Size(len(260), len(100)));
    b->setTag(tag);
    b->setPosition(uiPos(item));
    b->setTitleFontName(kFont);
    b->setTitleFontSize(len(36));
    b->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { levelUpAction(s, t); });
    bg->addChild(b, 100);
    return b;
  };
  m_pLvUpBtn = action("tyan_ls_btn.png", "boss_lv_btn", "lvup_btn", kLvUpTag);
  m_pGetBtn = action("tyan_hs_btn.png", "boss_get_btn", "get_btn", kGetTag);
  m_pGetBtn->setTitleText(CMsgTxt::getMsgTxt(587));

  // The cost icon is a child of the level-up button and carries both labels, so hiding the button
  // in showTip hides price and word with it.
  m_pCostIcon = frameSprite(getBossPointResPic());
  m_pCostIcon->setName("cost_icon");
  m_pCostIcon->setAnchorPoint(Vec2(0, 0.5f));
  m_pCostIcon->setPosition(Vec2(-6, m_pLvUpBtn->getContentSize().height / 2));
  m_pLvUpBtn->addChild(m_pCostIcon);
  const engine::Size icon = m_pCostIcon->getContentSize();
  m_pCostLab = label("", 30);
  m_pCostLab->setName("cost_lab");
  m_pCostLab->setAnchorPoint(Vec2(0, 0.5f));
  m_pCostLab->setPosition(Vec2(icon.width + len(15), icon.height / 2));
  m_pCostIcon->addChild(m_pCostLab);
  m_pStateLab = label("", 36);
  m_pStateLab->setName("state_lab");
  m_pStateLab->setAnchorPoint(Vec2(0, 0.5f));
  // A first position, taken while the price is still empty; showCost places the word again after
  // each new price.
  m_pStateLab->setPosition(Vec2(m_pCostLab->getBoundingBox().getMaxX() + len(25), icon.height / 2));
  m_pCostIcon->addChild(m_pStateLab);
}

// Matches the two tab pictures and the cost icon to m_pCurTab. Its callers run setLvUpBtnState
// later, where showCost may replace the icon, for instance with the diamond of a repair.
void BossInfoLayer::setTabLooks() {
  if (m_pLeftBtn == nullptr || m_pRightBtn == nullptr) return;
  const bool skill = onSkillTab();
  showPicture(m_pLeftBtn, skill ? "tyan_top_btn_n.png" : "tyan_top_btn_s.png");
  showPicture(m_pRightBtn, skill ? "tyan_top_btn_s.png" : "tyan_top_btn_n.png");
  setFrame(m_pCostIcon, skill ? std::string(kSkillPic) : getBossPointResPic());
}

// Draws everything that depends on the chosen boss and makes it the current one. The order counts:
// the ids come first, then the page if it is missing, then the tab choice, then the views that
// read that choice.
void BossInfoLayer::showBossInfo(const msg::boss_info& shown) {
  // The boss may live in the list a redraw replaces: work on a copy.
  const msg::boss_info boss = shown;
  // Set before anything else is drawn: buildPage, getBossPoint and getBossPointResPic read the id
  // from here rather than from a parameter.
  m_nBossID = boss.id();
  m_nBossLv = boss.lv();
  CBossData* bosses = CBossData::getBossData();
  m_nSkillID = bosses != nullptr ? bosses->getSkillID(m_nBossID) : 0;
  const std::string picture = ShareFunction::formatInt("dwzs_tb_%d.png", m_nBossID);
  if (m_pPicture != nullptr) {
    setFrame(m_pPicture, picture);
  } else {
    buildPage();
  }
  refreshResPart();
  // Keeps the level of the boss's own skill for skillAction, which works out the price of the next
  // level from it.
  for (const msg::boss_skill_info& skill : boss.skill_list()) {
    if (skill.id() == m_nSkillID) {
      m_nSkillLv = skill.lv();
      break;
    }
  }
  m_nBossMaxLv = bosses != nullptr ? bosses->getMaxLevel(m_nBossID) : 0;
  if (m_pNameLab != nullptr) m_pNameLab->setString(bosses != nullptr ? bosses->getName(m_nBossID, 1) : "");
  // A one-time wish to open on the skill tab. It is used up here, so later choices keep the tab
  // the player picked. It must follow buildPage, which creates m_pRightBtn, and precede drawArea,
  // which asks for the tab.
  if (m_nGoSkill != 0) {
    m_nGoSkill = 0;
    m_pCurTab = m_pRightBtn;
  }
  drawArea(m_nBossID, m_nBossLv, m_bDetail);
  // Hidden for each boss; setLvUpBtnState shows it again when this one is under repair.
  if (m_pRepairBg != nullptr) m_pRepairBg->setVisible(false);
  if (m_pFightBtn != nullptr) {
    const bool guard = (boss.status() & BOSS_STATUS_GUARD) != 0;
    const bool repair = (boss.status() & BOSS_STATUS_REPAIR) != 0;
    // changFightBossEvent reads this number to decide which change to ask for: 1 for a boss on
    // guard, 0 for any other.
    setUserInt(m_pFightBtn, guard ? 1 : 0);
    m_pFightBtn->setTitleText(CMsgTxt::getMsgTxt(guard ? 519 : 518));
    // A boss under repair can't be put on guard, so the button is greyed and locked. One already
    // on guard keeps a live button even during its repair.
    if (!guard && repair) {
      ShareFunction::addNodeGray(m_pFightBtn->getRendererNormal());
      m_pFightBtn->setTouchEnabled(false);
    } else {
      // The button is shared by all bosses, so the grey and the lock left by the one shown before
      // must be undone.
      ShareFunction::removeNodeGray(m_pFightBtn->getRendererNormal());
      m_pFightBtn->setTouchEnabled(true);
    }
  }
  setTabLooks();
  setLvUpBtnState(boss);
  // Repeated because m_nGoSkill may have changed the tab since the call above, and the strip shows
  // skill points on one tab and boss points on the other.
  refreshResPart();
}

// Puts a message or picture where the level-up button stands. Button and tip exclude each other:
// this hides the button and shows the tip, while showCost does the reverse.
void BossInfoLayer::showTip(const std::string& text, const std::string& picture) {
  if (m_pLvUpBtn != nullptr) m_pLvUpBtn->setVisible(false);
  if (m_pTipBg == nullptr) return;
  m_pTipBg->setVisible(true);
  setFrame(m_pTipBg, picture);
  if (m_pTipLab != nullptr) m_pTipLab->setString(text);
}

// Fills the level-up button with icon, price and action word, and takes the tip away. The price
// turns red when have is below cost: with cost 100, 99 is red and 100 is white.
void BossInfoLayer::showCost(int cost, const std::string& icon, int word, int have) {
  setFrame(m_pCostIcon, icon);
  if (m_pCostLab != nullptr) {
    m_pCostLab->setString(printedInt(cost));
    m_pCostLab->setColor(have < cost ? engine::Color3B(255, 0, 0) : engine::Color3B(255, 255, 255));
  }
  if (m_pStateLab != nullptr && m_pCostLab != nullptr && m_pCostIcon != nullptr) {
    m_pStateLab->setString(CMsgTxt::getMsgTxt(word));
    // The word starts len(25) to the right of the price, so the price text must be set before its
    // box is measured.
    m_pStateLab->setPosition(Vec2(m_pCostLab->getBoundingBox().getMaxX() + len(25),
                                  m_pCostIcon->getContentSize().height / 2));
  }
  // Hidden for ordinary prices too, so a repair has to show the strip after this call.
  if (m_pRepairBg != nullptr) m_pRepairBg->setVisible(false);
  if (m_pLvUpBtn != nullptr) m_pLvUpBtn->setVisible(true);
  if (m_pTipBg != nullptr) m_pTipBg->setVisible(false);
}

// Decides what stands at the bottom of the page: a price, a tip or the top-level picture, and
// whether the get button shows. It compares m_nBossLv with m_nBossMaxLv, so showBossInfo must have
// stored both for the same boss.
void BossInfoLayer::setLvUpBtnState(msg::boss_info boss) {
  if (m_pCurTab == nullptr) return;
  CBossData* bosses = CBossData::getBossData();
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  const int id = boss.id();
  const int lv = boss.lv();
  const bool active = (boss.status() & BOSS_STATUS_ACTIVE) != 0;
  const bool repair = (boss.status() & BOSS_STATUS_REPAIR) != 0;
  // The price follows from the repair seconds left. The strip is switched on after showCost
  // because showCost hides it.
  auto repairCost = [&] {
    showCost(CSysParam::timeToDiamond(boss.time()), kDiamondPic, 764, IPublicData::m_nDiamond);
    if (m_pRepairBg != nullptr) m_pRepairBg->setVisible(true);
  };
  if (!onSkillTab()) {
    // Equals the current level at the maximum, which is how the test below detects it: at 3 of 10
    // target is 4 and a price can follow, at 10 of 10 it is 10 and only the repair or the top
    // picture remains.
    const int target = m_nBossLv < m_nBossMaxLv ? m_nBossLv + 1 : m_nBossLv;
    if (m_pFightBtn != nullptr) m_pFightBtn->setVisible(active);
    const int nextLv = saturate::add(lv, 1);
    const int cost = bosses != nullptr ? bosses->getCost(id, nextLv) : 0;
    if (target > m_nBossLv) {
      // A boss not yet active gets the price with word 765 in place of 762, and a price of 0
      // leaves the number blank.
      if (!active) {
        showCost(cost, getBossPointResPic(), 765, getBossPoint());
        if (cost == 0 && m_pCostLab != nullptr) m_pCostLab->setString("");
      }
      if (active && !repair) {
        // The next level may not exceed IPublicData::m_nLv. For a boss at 4, nextLv is 5: with
        // m_nLv 4 tip 71 names level 5, with m_nLv 5 the price appears.
        if (nextLv > IPublicData::m_nLv) {
          showTip(formatText(71, {nextLv}), kTipPic);
        } else {
          showCost(cost, getBossPointResPic(), 762, getBossPoint());
        }
      }
      // Comes last so that a repair replaces whatever the branches above have shown.
      if (repair) repairCost();
    } else if (repair) {
      repairCost();
    } else {
      showTip("", kTopPic);
    }
  } else if (boss.skill_list_size() == 0) {
    // Without a skill there is nothing to raise; tip 77 is filled with 1, the boss level at which
    // upgradeOK adds the first skill.
    showTip(formatText(77, {1}), kTipPic);
  } else {
    // The list's first skill decides here. It can be raised while it is below the boss's level:
    // skill 2 with boss 3 shows the price of level 3, skill 3 with boss 3 shows tip 76 with level
    // 4.
    const msg::boss_skill_info& skill = boss.skill_list(0);
    const int max = skills != nullptr ? skills->getMaxLv(skill.id()) : 0;
    if (skill.lv() >= max) {
      showTip("", kTopPic);
    } else if (skill.lv() < lv) {
      const int cost = skills != nullptr ? skills->getUpgradeCost(skill.id(), saturate::add(skill.lv(), 1)) : 0;
      showCost(cost, kSkillPic, 762, IPublicData::m_nSkill_point);
    } else {
      showTip(formatText(76, {saturate::add(skill.lv(), 1)}), kTipPic);
    }
  }
  // Must stay after the branches above, because it reads the tip visibility they have just set.
  // The button appears when no tip is up and the base layer shows its own button 101.
  if (m_pGetBtn != nullptr) {
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    const bool tipShown = m_pTipBg != nullptr && m_pTipBg->isVisible();
    m_pGetBtn->setVisible(!tipShown && base != nullptr && base->isUIShow(kFirstResTransButton));
  }
}

// Shared listener of the two bottom buttons. The level-up button goes to skillAction or bossAction
// by tab; the get button asks the base layer for a resource exchange and closes the panel.
void BossInfoLayer::levelUpAction(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  if (widget->getName() == "lvup_btn") {
    if (onSkillTab()) {
      skillAction(sender, type);
    } else {
      bossAction(sender, type);
    }
  } else if (widget->getName() == "get_btn") {
    CBossData* bosses = CBossData::getBossData();
    const int kind = bosses != nullptr ? bosses->getResType(m_nBossID) : 0;
    // Asks for exchange 2 when the boss tab is open and the boss uses resource kind 4 or 5,
    // otherwise for exchange 1. Kind 3 gives 1, and so does the skill tab whatever the kind.
    const int trans = !onSkillTab() && kind > 3 ? 2 : 1;
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->getResTransInfo(trans);
    // The panel only goes; the transformation screen opens on the reply.
    if (getParent() != nullptr && getActionByTag(kRemoveTag) == nullptr) {
      // The tag lets a second tap find the removal already running, so no second one is started.
      engine::Action* remove = engine::RemoveSelf::create();
      remove->setTag(kRemoveTag);
      runAction(remove);
    }
  }
}

// Builds the requests that concern the current boss, reading the ids at the moment of sending.
// Numbers other than 92 and 97 send nothing.
void BossInfoLayer::sendRequest(int cmd) {
  switch (cmd) {
    case 92: {
      auto r = baserequests::WithIdentity<msg::upgrade_boss_send>();
      r.set_build_id(getNameID());
      r.set_boss_id(m_nBossID);
      // Must be read before the reply changes the list: it is 1 as long as no listed boss is
      // active.
      r.set_frist_activate(firstActive());
      baserequests::Send(92, r);
      return;
    }
    case 97: {
      auto r = baserequests::WithIdentity<msg::upgrade_boss_skill_send>();
      r.set_build_id(getNameID());
      r.set_boss_id(m_nBossID);
      r.set_skill_id(m_nSkillID);
      baserequests::Send(97, r);
      return;
    }
    default:
      return;
  }
}

// Sends the raise request at once for a boss that isn't under repair. Otherwise it opens a dialog
// with the diamond price, and request 94 goes out from the dialog's callback.
void BossInfoLayer::bossAction(engine::Ref*, Widget::TouchEventType) {
  const msg::boss_info* boss = findBoss(m_nBossID);
  if (boss == nullptr) return;
  if ((boss->status() & BOSS_STATUS_REPAIR) == 0) {
    sendRequest(92);
    return;
  }
  // Uses the seconds that updateRepair keeps current. The price in the dialog is fixed when it
  // opens.
  const int price = CSysParam::timeToDiamond(boss->time());
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setTwoBtnType();
  tips->setDesc(formatText(183, {price}));
  tips->setCost(price, RES_DIAMOND);
  // The boss and building are the ones the dialog was opened for.
  const int buildId = getNameID();
  const int bossId = m_nBossID;
  // Captures two numbers and not the panel, so the callback touches no freed memory if the panel
  // closes before the dialog.
  tips->setCallFunc([buildId, bossId] {
    auto r = baserequests::WithIdentity<msg::finish_boss_repair_send>();
    r.set_build_id(buildId);
    r.set_boss_id(bossId);
    baserequests::Send(94, r);
  });
}

// Compares the skill points with the price of the level after m_nSkillLv. With a price of 5, 4
// points bring message 3 and 5 points send request 97.
void BossInfoLayer::skillAction(engine::Ref*, Widget::TouchEventType) {
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  const int cost = skills != nullptr ? skills->getUpgradeCost(m_nSkillID, saturate::add(m_nSkillLv, 1)) : 0;
  if (IPublicData::m_nSkill_point < cost) {
    CPromptMsg::createMsg(3);
    return;
  }
  sendRequest(97);
}

void BossInfoLayer::changFightBossEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_pFightBtn == nullptr) return;
  (void)sender;
  auto r = baserequests::WithIdentity<msg::change_boss_battle_send>();
  r.set_build_id(getNameID());
  r.set_boss_id(m_nBossID);
  // Status 1 goes out for a boss that showBossInfo marked as guarding, 2 for one that isn't. The
  // screen changes later, through changeState.
  r.set_status(userInt(m_pFightBtn) != 0 ? 1 : 2);
  baserequests::Send(96, r);
}

// Changes the tab and redraws what depends on it. A tap on the open tab is ignored. m_bDetail
// carries over, so an open preview stays open on the other tab.
void BossInfoLayer::switchBetweenMsgAndSkill(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* tab = dynamic_cast<engine::ui::Button*>(sender);
  if (tab == nullptr || tab == m_pCurTab) return;
  // Must precede the calls below, since they all ask onSkillTab, which compares this pointer.
  m_pCurTab = tab;
  setTabLooks();
  drawArea(m_nBossID, m_nBossLv, m_bDetail);
  refreshResPart();
  if (const msg::boss_info* boss = findBoss(m_nBossID)) setLvUpBtnState(*boss);
}

// Toggles between plain values and the preview of the next level. Both branches test the old
// m_bDetail and pass their own preview flag on; the flag itself flips at the end, for later
// redraws to read.
void BossInfoLayer::switchBossInfo(engine::Ref*, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  if (m_pDetailPanel != nullptr) m_pDetailPanel->removeAllChildren();
  if (m_bDetail) {
    showBasicInfo(m_nBossID, m_nBossLv);
    showPicture(m_pSwitchBtn, "tytb_sjcz_tb.png");
  } else {
    showDetailInfo(m_nBossID, m_nBossLv);
    showPicture(m_pSwitchBtn, "tytb_dqsx_tb.png");
  }
  m_bDetail = !m_bDetail;
}

// Enters a successful raise into the local list and redraws everything, without asking for the
// list again. An id not in the list changes nothing but still causes the redraw.
void BossInfoLayer::upgradeOK(int bossId, int level, int status) {
  if (msg::boss_info* boss = findBoss(bossId)) {
    boss->set_lv(level);
    boss->set_status(status);
    // A guarding boss also stands in the base, so its model is rebuilt with the new level; the
    // last argument is true when it isn't under repair.
    if ((status & BOSS_STATUS_GUARD) != 0) {
      if (CBaseLayer* base = CBaseLayer::getBaseLayer())
        base->buildBoss(getNameID(), bossId, level, (status & BOSS_STATUS_REPAIR) == 0);
    }
    // A boss at level 1 or above with no skill entry gets its table skill at level 1 here, so the
    // skill tab has something to show before a new list is loaded.
    if (boss->skill_list_size() == 0 && level >= 1) {
      CBossData* bosses = CBossData::getBossData();
      msg::boss_skill_info* skill = boss->add_skill_list();
      skill->set_id(bosses != nullptr ? bosses->getSkillID(bossId) : 0);
      skill->set_lv(1);
    }
  }
  resfreshUI(m_bossInfo);
}

// Writes the new skill level into the boss's list and redraws. An entry that is missing is added,
// so a skill not listed before is shown as well.
void BossInfoLayer::skillUpgradeOK(int bossId, int skillId, int skillLevel) {
  if (msg::boss_info* boss = findBoss(bossId)) {
    bool found = false;
    for (msg::boss_skill_info& skill : *boss->mutable_skill_list()) {
      if (skill.id() != skillId) continue;
      skill.set_lv(skillLevel);
      found = true;
    }
    if (!found) {
      msg::boss_skill_info* skill = boss->add_skill_list();
      skill->set_id(skillId);
      skill->set_lv(skillLevel);
    }
  }
  resfreshUI(m_bossInfo);
}

// Applies the new status of each boss named in the reply, then redraws once. One reply can carry
// several bosses, for example one coming off guard while another goes on.
void BossInfoLayer::changeState(const msg::change_boss_battle_reply& reply) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  for (msg::boss_info& boss : *m_bossInfo.mutable_boss_list()) {
    for (const msg::hero_status& state : reply.status()) {
      if (state.boss_id() != boss.id()) continue;
      boss.set_status(state.status());
      // On guard the boss is placed in the base; active but off guard it is taken out. With
      // neither bit the base is left alone.
      if ((boss.status() & BOSS_STATUS_GUARD) != 0) {
        if (base != nullptr)
          base->buildBoss(getNameID(), boss.id(), boss.lv(), (boss.status() & BOSS_STATUS_REPAIR) == 0);
      } else if ((boss.status() & BOSS_STATUS_ACTIVE) != 0) {
        if (base != nullptr) base->cancelBoss(getNameID(), boss.id(), boss.lv());
      }
      // The first status for a boss counts; further entries with the same id are skipped.
      break;
    }
  }
  resfreshUI(m_bossInfo);
}

// Takes the seconds left of a repair. Each call stores them, so the diamond price stays right even
// for a boss that isn't shown, while the label changes for the shown one alone. The full redraw
// waits for 0 or less, so a running countdown doesn't rebuild the strip.
void BossInfoLayer::updateRepair(int bossId, int seconds) {
  msg::boss_info* boss = findBoss(bossId);
  if (boss == nullptr) return;
  boss->set_time(seconds);
  if ((boss->status() & BOSS_STATUS_REPAIR) != 0 && bossId == m_nBossID && m_pRepairLab != nullptr) {
    std::string text;
    ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(767), {}, getTimeToString(seconds), text);
    m_pRepairLab->setString(text);
  }
  if (seconds > 0) return;
  // Clears the repair bit and keeps the others, so a guarding boss stays on guard and is rebuilt
  // below as whole.
  boss->set_status(boss->status() & ~BOSS_STATUS_REPAIR);
  if ((boss->status() & BOSS_STATUS_GUARD) != 0) {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->buildBoss(getNameID(), bossId, boss->lv(), true);
  }
  resfreshUI(m_bossInfo);
}

std::string BossInfoLayer::getTimeToString(int seconds) { return ShareFunction::formatTime4(seconds); }

// Returns 1 when no boss in the list is active, which includes an empty list, and 0 as soon as one
// is. The request field takes a number.
int BossInfoLayer::firstActive() const {
  for (const msg::boss_info& boss : m_bossInfo.boss_list()) {
    if ((boss.status() & BOSS_STATUS_ACTIVE) != 0) return 0;
  }
  return 1;
}

// The player's stock of the resource that the current boss costs, chosen by its kind 1 to 5.
// Without a table or for another kind it is 0. Its cases must stay in step with
// getBossPointResPic, or icon and number would disagree.
int BossInfoLayer::getBossPoint() const {
  CBossData* bosses = CBossData::getBossData();
  switch (bosses != nullptr ? bosses->getResType(m_nBossID) : 0) {
    case 1: return IPublicData::m_nBoss_point;
    case 2: return IPublicData::m_nBoss_point2;
    case 3: return IPublicData::m_nBoss_point3;
    case 4: return IPublicData::m_nBoss_point4;
    case 5: return IPublicData::m_nBoss_point5;
    default: return 0;
  }
}

std::string BossInfoLayer::getBossPointResPic() const {
  CBossData* bosses = CBossData::getBossData();
  switch (bosses != nullptr ? bosses->getResType(m_nBossID) : 0) {
    case 1: return "zjm_hnyj_tb.png";
    case 2: return "zjm_ynyj_tb.png";
    case 3: return "zjm_anyj_tb.png";
    case 4: return "zjm_boss4_tb.png";
    case 5: return "zjm_boss5_tb.png";
    default: return "";
  }
}

// Builds the strip that shows the stock of the resource in use. It goes under m_RootNode at order
// -1, so it is drawn behind siblings of order 0. refreshResPart later changes its icon and number.
void BossInfoLayer::createResPart() {
  if (m_RootNode == nullptr) return;
  Vec2 anchor;
  const Vec2 at = uiPos("res_part", &anchor);
  engine::Sprite* strip = frameSprite("tymb_zysl_bgk.png");
  strip->setName("res_part");
  strip->setAnchorPoint(anchor);
  strip->setPosition(at);
  m_RootNode->addChild(strip, -1);
  // Turned away, it swings back into place as the page opens.
  strip->setRotation(270);
  // 270 and -270 add up to 0, so the strip ends upright after a quarter of a second; the two
  // angles must be changed together.
  strip->runAction(engine::RotateBy::create(0.25f, -270));
  m_pResIcon = frameSprite(getBossPointResPic());
  m_pResIcon->setPosition(uiPos("res_part_logo"));
  strip->addChild(m_pResIcon);
  m_pResNum = label(printedInt(getBossPoint()), 36);
  m_pResNum->setAnchorPoint(Vec2(0, 0.5f));
  m_pResNum->setPosition(
      Vec2(m_pResIcon->getContentSize().width + 15, m_pResIcon->getContentSize().height / 2));
  m_pResIcon->addChild(m_pResNum);
}

// Follows the open tab: skill points on the skill tab, otherwise the points of the current boss's
// kind. Before the page is built the pointers are null and it does nothing.
void BossInfoLayer::refreshResPart() {
  if (m_pCurTab == nullptr || m_pResIcon == nullptr || m_pResNum == nullptr) return;
  if (onSkillTab()) {
    setFrame(m_pResIcon, kSkillPic);
    m_pResNum->setString(printedInt(IPublicData::m_nSkill_point));
  } else {
    setFrame(m_pResIcon, getBossPointResPic());
    m_pResNum->setString(printedInt(getBossPoint()));
  }
}

// ---- the attribute views ---------------------------------------------------

engine::Label* BossInfoLayer::createList(const std::string& title, const std::string& value,
                                         const std::string& increase, const Vec2& pos) {
  // Lays title, value and increase side by side, each placed by the measured width of the one
  // before it. The panel owns the labels through addChild; the value label is returned, or null
  // when there is no panel.
  if (m_pDetailPanel == nullptr) return nullptr;
  engine::Label* t = label(title, 30);
  t->setAnchorPoint(Vec2(0, 0.5f));
  t->setPosition(pos);
  m_pDetailPanel->addChild(t);
  engine::Label* v = label(value, 30);
  v->setAnchorPoint(Vec2(0, 0.5f));
  v->setPosition(Vec2(pos.x + t->getContentSize().width + 15, pos.y));
  m_pDetailPanel->addChild(v);
  // The exact text "0" is the callers' sign for no increase, and no third label is made. Otherwise
  // "5" becomes "+5" while "-5" keeps its own sign.
  if (increase != "0") {
    const std::string shown = !increase.empty() && increase[0] == '-' ? increase : "+" + increase;
    engine::Label* up = label(shown, 30);
    up->setName("increase");
    up->setAnchorPoint(Vec2(0, 0.5f));
    up->setColor(kIncrease);
    up->setPosition(Vec2(v->getPositionX() + v->getContentSize().width + 30 + 30, pos.y));
    m_pDetailPanel->addChild(up);
  }
  return v;
}

// Draws the plain values and can look up the detail panel itself when buildPage hasn't stored it.
void BossInfoLayer::showBasicInfo(int bossId, int level) {
  if (m_pDetailPanel == nullptr && m_RootNode != nullptr) {
    m_pDetailPanel = dynamic_cast<engine::ui::Layout*>(
        engine::ui::Helper::seekWidgetByName(m_RootNode, "detail_panel"));
    if (m_pDetailPanel == nullptr) return;
    const engine::Size size = m_pDetailPanel->getContentSize();
    // buildPage sets the size from uiPos; a panel first found here still has its layout size and
    // is scaled once, since the pointer is set from then on.
    m_pDetailPanel->setContentSize(engine::Size(len(size.width), len(size.height)));
  }
  if (m_pDetailPanel == nullptr) return;
  m_pDetailPanel->removeAllChildren();
  drawArea(bossId, level, false);
}

void BossInfoLayer::showDetailInfo(int bossId, int level) {
  if (m_pDetailPanel == nullptr) return;
  m_pDetailPanel->removeAllChildren();
  drawArea(bossId, level, true);
}

// Common entry to both views. It clears the old labels, which would otherwise pile up, and its
// null check also covers drawBossView and drawSkillView, which add to the panel unchecked.
void BossInfoLayer::drawArea(int bossId, int level, bool preview) {
  if (m_pDetailPanel == nullptr) return;
  m_pDetailPanel->removeAllChildren();
  if (onSkillTab()) {
    drawSkillView(bossId, preview);
  } else {
    drawBossView(bossId, level, preview);
  }
}

// Writes the boss's values, with the gain of the next level beside them in preview.
void BossInfoLayer::drawBossView(int bossId, int level, bool preview) {
  CBossData* bosses = CBossData::getBossData();
  if (bosses == nullptr) return;
  const int max = bosses->getMaxLevel(bossId);
  // The preview stops at the maximum: level 4 of 10 gives 5, level 10 of 10 stays 10, so every
  // difference is "0" and no increase is drawn.
  const int next = preview && level < max ? level + 1 : level;
  // A boss not yet raised shows the first level's values under "none".
  const int at = level == 0 ? 1 : level;
  const int to = next;
  const std::string levelText = level == 0 ? CMsgTxt::getMsgTxt(746) : printedInt(level);
  // Gives the change from a to b, or "0" outside preview so that createList leaves the increase
  // out. Widening a before the minus sign keeps the smallest int from overflowing.
  auto diff = [&](int a, int b) { return preview ? printedInt(saturate::add(b, -static_cast<long long>(a))) : "0"; };
  // Design height of the next row. Four single rows take 495, 445, 395 and 345, the two paired
  // rows 295 and 245, and the description sits below at 169.
  float y = 495;
  auto row = [&](int title, const std::string& value, const std::string& increase) {
    createList(CMsgTxt::getMsgTxt(title), value, increase, Vec2(len(28), len(y)));
    y -= 50;
  };
  // At level 4 the preview shows "+1". At level 0 both next and at are 1, so the level reads text
  // 746 and no increase appears.
  row(747, levelText, preview ? printedInt(next - at) : "0");
  row(751, printedInt(bosses->getHp(bossId, at)), diff(bosses->getHp(bossId, at), bosses->getHp(bossId, to)));
  row(752, printedInt(bosses->getGroundDamage(bossId, at)),
      diff(bosses->getGroundDamage(bossId, at), bosses->getGroundDamage(bossId, to)));
  row(753, printedInt(bosses->getAirDamage(bossId, at)),
      diff(bosses->getAirDamage(bossId, at), bosses->getAirDamage(bossId, to)));
  // Two values share a row from here on, the second 300 units to the right, so y moves down once
  // for each pair.
  getDetailLabel(757, Vec2(len(28), len(y)), bosses->getDamageTypeStr(bossId, at));
  getDetailLabel(756, Vec2(len(28 + 300), len(y)), bosses->getAttackFavourStr(bossId));
  y -= 50;
  getDetailLabel(758, Vec2(len(28), len(y)), printed("%.2f", bosses->getMoveSpeed(bossId, at)));
  getDetailLabel(763, Vec2(len(28 + 300), len(y)), printedInt(bosses->getRangeOfFire(bossId, at)));
  engine::Label* desc = label(bosses->getDesc(bossId, at), 30);
  desc->setName("desc");
  desc->setDimensions(len(630), len(90));
  desc->setMaxLineWidth(len(630));
  desc->setLineBreakWithoutSpace(true);
  desc->setAnchorPoint(Vec2(0, 0.5f));
  desc->setPosition(Vec2(len(28), len(169)));
  desc->setColor(engine::Color3B(255, 125, 80));
  m_pDetailPanel->addChild(desc);
}

// Draws the skill of the given boss: icon and name on the left, values on the right, description
// below. The skill comes from the boss's list; a boss with none shows its table skill at level 0,
// that is with level 1 values.
void BossInfoLayer::drawSkillView(int bossId, bool preview) {
  CBossData* bosses = CBossData::getBossData();
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  int skill = 0;
  int skillLv = 0;
  bool listed = false;
  for (const msg::boss_info& boss : m_bossInfo.boss_list()) {
    if (boss.id() != bossId) continue;
    listed = true;
    if (boss.skill_list_size() > 0) {
      skill = boss.skill_list(0).id();
      skillLv = boss.skill_list(0).lv();
    } else if (bosses != nullptr) {
      skill = bosses->getSkillID(bossId);
    }
    break;
  }
  (void)listed;
  const std::string picture = ShareFunction::formatInt("jn_tu_%d.png", skill);
  if (frameLoaded(picture)) {
    engine::Sprite* icon = frameSprite(picture);
    icon->setName("skill_icon");
    icon->setPosition(Vec2(len(110), len(423)));
    m_pDetailPanel->addChild(icon);
  } else {
    engine::log("BossInfoLayer: no frame %s, left out", picture.c_str());
  }
  engine::Label* name = label(skills != nullptr ? skills->getSkillName(skill) : "", 36);
  name->setName("skill_name");
  name->setPosition(Vec2(len(110), len(306)));
  m_pDetailPanel->addChild(name);

  const int next = saturate::add(skillLv, 1);
  // Level 0 has no values of its own, so level 1 stands in. In preview, level 3 compares 3 with 4,
  // while level 0 compares 1 with 1.
  const int at = skillLv == 0 ? 1 : skillLv;
  const int to = next;
  float y = 472;
  auto row = [&](int title, const std::string& value, const std::string& increase) {
    createList(CMsgTxt::getMsgTxt(title), value, increase, Vec2(len(230), len(y)));
    y -= 50;
  };
  row(748, skillLv == 0 ? CMsgTxt::getMsgTxt(746) : printedInt(skillLv),
      preview ? printedInt(next - at) : "0");
  if (skills != nullptr) {
    using Getter = float (CSkillDataXml::*)(int, int) const;
    // Takes the getter as a member pointer, so one helper serves effect, duration and cooldown.
    // Value and increase have separate formats because the value may carry a unit that the
    // increase leaves out.
    auto line = [&](int title, Getter get, const char* basic, const char* diffFormat) {
      const float now = (skills->*get)(skill, at);
      const float then = (skills->*get)(skill, to);
      row(title, printed(basic, now), preview ? printed(diffFormat, then - now) : "0");
    };
    // The skill id decides which values mean something and how many decimals they need. Skill
    // 10002 gets two rows; an id not listed here shows the level row alone.
    switch (skill) {
      case 10001:
      case 10007:
        line(749, &CSkillDataXml::getSkillEffect, "%.0f", "%.0f");
        break;
      case 10002:
        line(745, &CSkillDataXml::getDurationTime, "%.02f", "%.2f");
        line(616, &CSkillDataXml::getSkillEffect, "%.02f", "%.02f");
        break;
      case 10003:
      case 10006:
        line(745, &CSkillDataXml::getDurationTime, "%.2f", "%.2f");
        break;
      case 10004:
        // The doubled sign prints one percent character, so 12.5 reads "12.50%", while its
        // increase is printed without it.
        line(744, &CSkillDataXml::getSkillEffect, "%.2f%%", "%.2f");
        break;
      case 10005:
        line(743, &CSkillDataXml::getNormalCD, "%.0f", "%.0f");
        break;
      default:
        break;
    }
  }
  engine::Label* desc = label(skills != nullptr ? skills->getDesc(skill) : "", 30);
  desc->setName("desc");
  desc->setDimensions(len(630), len(90));
  desc->setMaxLineWidth(len(630));
  desc->setLineBreakWithoutSpace(true);
  desc->setAnchorPoint(Vec2(0, 0.5f));
  desc->setPosition(Vec2(len(28), len(169)));
  desc->setColor(engine::Color3B(255, 125, 80));
  m_pDetailPanel->addChild(desc);
}
