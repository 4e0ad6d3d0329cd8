/*
 * Builds the medal screen and drives it from opening to close. initUI() lays out the frame, asks
 * 241 and joins the running scene; after that init() schedules the icons' fly-in, while
 * initWithPreLv() puts them in place and moves the halo from the previous rank to the current one.
 * The fly-in runs as a chain: updateAction() launches an icon per tick, the last landing calls
 * actionEnd(), and that leads to showWords(). Touches arrive by widget name in selectEvent(),
 * replies in msgRecvCallbacks(). Both paths, and the delayed callbacks, test m_bClosed and the
 * parent first, because the screen stays in the tree for a moment after close().
 */
#include "progression/CMedalLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

constexpr char kFont[] = "Microsoft YaHei";
constexpr char kFlyInKey[] = "medal_fly_in";
constexpr int kHaloAnimation = 71;
constexpr int kClaimAnimation = 79;
// Tags for lookup through getUINode(). The close button is a child of the screen itself, the claim
// button a child of the root.
constexpr int kCloseTag = 10;
constexpr int kClaimTag = 11;

// Each picture name is also the node name of its amount label, and setRewardByRank() finds the
// labels by it. The order must match the amounts array there: diamonds, experience, gold, steel.
const char* const kRewardIcons[] = {"zjm_zs_tb.png", "zjm_hnyj_tb.png", "zjm_hj_tb.png", "zjm_gt_tb.png"};

// A placement of the screen; zeros (one line) when the table lacks it, so
// the widget still stands and keeps its name.
UIConfig::Placement at(const char* key) {
  UIConfig::Placement p;
  seekPlacement(CMedalLayer::kName, key, p, "CMedalLayer");
  return p;
}

// Builds a label in the screen's font. The position is in the space of whichever node the caller
// adds it to.
engine::Label* label(const std::string& text, float size, const engine::Vec2& anchor, const engine::Vec2& pos) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, size);
  l->setAnchorPoint(anchor);
  l->setPosition(pos);
  return l;
}

// Picture and placement key are separate because a numbered picture such as jx_fl_tb_3.png shares
// the one key jx_fl_tb with its siblings.
engine::Sprite* placedSprite(const std::string& picture, const char* key) {
  const UIConfig::Placement p = at(key);
  engine::Sprite* s = frameSprite(picture);
  s->setAnchorPoint(p.anchor);
  s->setPosition(p.offset);
  return s;
}

// Null is accepted because callers pass the result of a lookup by name and a cast. Look and touch
// change together, so a grey button takes no touches.
void setActive(Button* button, bool active) {
  if (button == nullptr) return;
  if (active) {
    button->setBright(true);
    ShareFunction::removeNodeGray(button);
  } else {
    ShareFunction::addButtonGray(button);
  }
  button->setTouchEnabled(active);
}
}  // namespace

CMedalLayer* CMedalLayer::create() { return engine::createNode<CMedalLayer>(); }

// Runs initWithPreLv() in place of init(), so this opening schedules no fly-in.
CMedalLayer* CMedalLayer::createWithPreLv(int preRank, const std::function<void()>& onClose) {
  return engine::createWith<CMedalLayer>(
      [&](CMedalLayer* screen) { return screen->initWithPreLv(preRank, onClose); });
}

CMedalLayer* CMedalLayer::getMedalLayer() { return ScreenOpener::findInRunningScene<CMedalLayer>(kName); }

CMedalLayer::~CMedalLayer() {
  m_touch.detach();
  // Set at the end of initUI(), so a screen that failed to build announces no closing that had no
  // matching opening.
  if (!m_bOpened) return;
  LuaFunc::callLayerClose(LAYER_TAG_MEDAL);
  ShareFunction::SoundPlay(110, false);
}

// The larger value covers both directions. With rank 4 and a highest of 9, ranks 5 to 9 still
// count as reached; with rank 7 and a recorded highest of 5, rank 7 does.
int CMedalLayer::bestRank() { return std::max(IPublicData::m_nRank, IPublicData::m_nMaxRank); }

bool CMedalLayer::init() {
  if (!initUI()) return false;
  // Needs the root and the halo from initUI(). The page is the one of the player's own rank, the
  // same type initUI() put in m_nCurType.
  crateListByType(CMilitaryRankXml::getMilitaryType(IPublicData::m_nRank));
  return true;
}

bool CMedalLayer::initUI() {
  engine::log("before CMedalLayer::init");
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr || !engine::Layer::init()) return false;
  // The sheets are taken before the first frameSprite() call below, since the pictures are asked
  // for by frame name.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sheets.take(ui->getPlist(kName, RESOLUTION), kName);
  const engine::Size visible = director->getVisibleSize();
  // Without a design resolution the visible size stands in, which avoids a division by zero and
  // gives a scale of 1.
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;
  // The smaller ratio keeps the whole design area in view. A 2048x1536 design on a 1920x1080 view
  // gives min(0.70, 0.94), so about 0.70, with free room left and right.
  m_fScale = std::min(visible.height / design.height, visible.width / design.width);
  // One handler serves the buttons; selectEvent() tells them apart by node name, so renaming a
  // button here disconnects it.
  auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); };

  // Added to the screen and not to the root, so it keeps to the corner of the visible area
  // whatever the shape of the design area. It therefore needs the scale set on itself.
  if (CNodeButton* close = CNodeButton::create(frameSprite("tyan_hb_gb_btn.png"), nullptr, nullptr)) {
    close->setName("btn_close");
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setScale(m_fScale);
    close->setPosition(engine::Vec2(visible.width - 10, visible.height - 10));
    close->setTouchEnabled(true);
    close->addTouchEventListener(handler);
    addChild(close, 1000, kCloseTag);
  }

  // Children of the root are placed in design units; centring and scaling the root fits them all
  // to the view.
  m_pRoot = engine::ui::Layout::create();
  m_pRoot->setName("root");
  m_pRoot->setContentSize(design);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pRoot->setScale(m_fScale);
  addChild(m_pRoot);

  // The highlight is kept for the screen's life: its animation ending must
  // not take it away.
  m_pHalo = CAnimation::createAnimation(kHaloAnimation, engine::Vec2::ZERO,
                                        [](int, const std::string&) { return false; });
  if (m_pHalo == nullptr) {
    // The highlight's moves still run, on a node that shows nothing.
    engine::log("CMedalLayer: no animation %d", kHaloAnimation);
    m_pHalo = engine::Node::create();
  }
  m_pHalo->setName("halo");
  m_pHalo->setScale(2);
  m_pHalo->setVisible(false);
  // Order -1 keeps the halo behind the rank icons, which join the root at the default order 0.
  m_pRoot->addChild(m_pHalo, -1);

  // The background tiles overlap by a point on each side.
  engine::Sprite* probe = frameSprite("jx_bg.png");
  const float tileW = probe->getContentSize().width - 2;
  const float tileH = probe->getContentSize().height - 2;
  // A missing or tiny picture would give a size of zero or less, and the divisions below would
  // fail. With 102-point tiles the step is 100, so a view 250 wide takes ceil(2.5) = 3 columns,
  // centred at 50, 150 and 250.
  if (tileW > 0 && tileH > 0) {
    const int cols = static_cast<int>(std::ceil(visible.width / tileW));
    const int rows = static_cast<int>(std::ceil(visible.height / tileH));
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < rows; ++j) {
        engine::Sprite* tile = frameSprite("jx_bg.png");
        tile->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tile->setPosition(engine::Vec2(i * tileW + tileW / 2, j * tileH + tileH / 2));
        addChild(tile, -100);
      }
  } else {
    engine::log("CMedalLayer: no picture jx_bg.png");
  }
  CBattleBaseLayer::addScreenMask(this, kName);
  // Puts the mask between the tiles at -100 and the root at 0; the close button stays on top at
  // 1000.
  if (engine::Node* mask = getChildByName("base_mask")) mask->setLocalZOrder(-50);

  const int type = CMilitaryRankXml::getMilitaryType(IPublicData::m_nRank);
  m_pTypeIcon = placedSprite(ShareFunction::formatInt("jx_fl_tb_%d.png", type), "jx_fl_tb");
  m_pRoot->addChild(m_pTypeIcon);
  {
    const UIConfig::Placement p = at("jx_fl_tb_name");
    engine::Label* name =
        label(CMilitaryRankXml::getMilitaryTypeNameByType(type), uiScaled(36), p.anchor, p.offset);
    name->setName("type_name");
    m_pRoot->addChild(name);
  }

  m_pRewardBox = placedSprite("jx_jljs_bg.png", "jx_jljs_bg");
  m_pRoot->addChild(m_pRewardBox);
  {
    const UIConfig::Placement tip = at("jx_jljs_tip");
    engine::Label* title = label(CMsgTxt::getMsgTxt(582), uiScaled(36), tip.anchor, tip.offset);
    title->setColor(engine::Color3B(0, 0, 0));
    m_pRewardBox->addChild(title);
    const UIConfig::Placement item = at("jx_jljs_item");
    const UIConfig::Placement step = at("jx_jljs_item_add");
    for (int i = 0; i < 4; ++i) {
      engine::Sprite* icon = frameSprite(kRewardIcons[i]);
      icon->setAnchorPoint(item.anchor);
      // The step is subtracted, so a positive y step runs the rows downwards: from y 400 with a
      // step of 80 the icons stand at 400, 320, 240 and 160.
      icon->setPosition(item.offset - step.offset * static_cast<float>(i));
      m_pRewardBox->addChild(icon);
      // Read after anchor and position are set, because the box is in the reward box's space and
      // the amount label is placed from its right edge and middle.
      const engine::Rect box = icon->getBoundingBox();
      engine::Label* amount = label("", uiScaled(36), engine::Vec2(0, 0.5f),
                                    engine::Vec2(box.getMaxX() + uiScaled(50), box.getMidY()));
      amount->setColor(engine::Color3B(0, 0, 0));
      amount->setName(kRewardIcons[i]);
      m_pRewardBox->addChild(amount);
    }
  }

  m_pRankPanel = placedSprite("jx_xzh_tb.png", "jx_xzh_tb");
  m_pRoot->addChild(m_pRankPanel);
  // Comes after the amount labels are named and the rank panel exists, as it fills both.
  setRewardByRank(IPublicData::m_nRank);

  m_nCurType = type;
  // Without the table the count stays 0, and updateBtnState() then greys the right button.
  if (CMilitaryRankXml* table = CMilitaryRankXml::getMilitaryRankXml()) m_nTypeCount = table->getTypeCount();

  struct PageButton {
    const char* key;
    const char* picture;
    const char* name;
  };
  const PageButton buttons[] = {{"jx_xzfy_tb", "jx_xzfy_tb.png", "left_btn"},
                                {"jx_xrfy_tb", "jx_xrfy_tb.png", "right_btn"},
                                {"jx_lqjl_btn", "jx_lqjl_btn.png", "jl_btn"}};
  for (const PageButton& b : buttons) {
    const UIConfig::Placement p = at(b.key);
    // The same picture serves all three button states: the pressed action shows a press, and
    // setActive() does the greying.
    Button* button = Button::create(b.picture, b.picture, b.picture, Widget::TextureResType::PLIST);
    button->setName(b.name);
    button->setPressedActionEnabled(true);
    button->setAnchorPoint(p.anchor);
    button->setPosition(p.offset);
    button->addTouchEventListener(handler);
    m_pRoot->addChild(button);
  }
  if (engine::Node* claim = m_pRoot->getChildByName("jl_btn")) claim->setTag(kClaimTag);
  // The claim button starts grey and stays so until a 241 reply reports a reward.
  updateRewardState(false);
  {
    const UIConfig::Placement p = at("jx_jljs_tip2");
    m_pRoot->addChild(label(CMsgTxt::getMsgTxt(594), uiScaled(46), p.anchor, p.offset));
  }
  updateBtnState();

  // msgRecvCallbacks() drops a reply while the screen has no parent, so the answer has to be
  // handled after the screen joins the scene below.
  baserequests::Send(241, baserequests::WithIdentity<msg::user_military_reward_send>());

  m_touch.attach(this, true);
  // Comes last, so the scene receives a finished frame. m_bOpened is set after it succeeds, which
  // pairs the opening call here with the closing call in the destructor.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_SCREEN_Z, LAYER_TAG_MEDAL, kName) == nullptr) return false;
  m_bOpened = true;
  LuaFunc::callLayerOpen(LAYER_TAG_MEDAL);
  engine::log("after CMedalLayer::init");
  return true;
}

void CMedalLayer::updateRewardState(bool enabled) {
  setActive(m_pRoot != nullptr ? dynamic_cast<Button*>(m_pRoot->getChildByName("jl_btn")) : nullptr, enabled);
}

void CMedalLayer::updateBtnState() {
  if (m_pRoot == nullptr) return;
  // On type 1 of 4 the left button is grey and the right one active; on type 4 it is the reverse.
  // Reads m_nCurType, so callers set that first.
  setActive(dynamic_cast<Button*>(m_pRoot->getChildByName("left_btn")), m_nCurType >= 2);
  setActive(dynamic_cast<Button*>(m_pRoot->getChildByName("right_btn")), m_nCurType < m_nTypeCount);
}

void CMedalLayer::setRewardByRank(int rank) {
  if (m_pRewardBox != nullptr) {
    const int amounts[] = {CMilitaryRankXml::getDiamondReward(rank), CMilitaryRankXml::getExpReward(rank),
                           CMilitaryRankXml::getGoldReward(rank), CMilitaryRankXml::getSteelReward(rank)};
    // The best rank itself counts as known: with best 5, rank 5 shows its amounts and rank 6 shows
    // question marks.
    const bool unknown = rank > bestRank();
    for (int i = 0; i < 4; ++i)
      if (auto* amount = dynamic_cast<engine::Label*>(m_pRewardBox->getChildByName(kRewardIcons[i])))
        amount->setString(unknown ? "????" : ShareFunction::formatInt("%d", amounts[i]));
  }
  if (m_pRankPanel == nullptr) return;
  // The panel is emptied for each rank shown, so a child added to it elsewhere would vanish at the
  // next touch on an icon.
  m_pRankPanel->removeAllChildren();
  const UIConfig::Placement name = at("jx_xzh_name");
  engine::Label* title = label(CMilitaryRankXml::getMilitaryRankName(rank), uiScaled(80), name.anchor, name.offset);
  title->setName("rank_name");
  m_pRankPanel->addChild(title);
  // The player's rank comes from the server: a rank the sheet lacks shows
  // its name alone.
  if (engine::Sprite* icon = frameSpriteIfAny(ShareFunction::formatInt("jx_dj_tb_%d.png", rank), kName)) {
    const UIConfig::Placement p = at("jx_xzh_icon");
    icon->setName("rank_icon");
    icon->setAnchorPoint(p.anchor);
    icon->setPosition(p.offset);
    m_pRankPanel->addChild(icon);
  }
}

// Replaces the page's icons without animating them; callers then either place them or start the
// fly-in. A preRank of 0 means there is no previous rank to look for.
void CMedalLayer::buildIcons(int type, int preRank) {
  // The tick indexes m_vecRankBtns, so it stops before the list changes.
  unschedule(kFlyInKey);
  // The rank-up presentation's halo moves between icons of the page; its
  // steps must not outlive the icons they name.
  if (m_pHalo != nullptr) m_pHalo->stopAllActions();
  for (engine::Node* icon : m_vecRankBtns) {
    // Stopping the flight also drops the last icon's pending call of actionEnd(), which would
    // otherwise act on the new page.
    icon->stopAllActions();
    icon->removeFromParent();
  }
  m_vecRankBtns.clear();
  m_bCurRankOnPage = false;
  // Both pointed at icons just removed. They stay null when the page about to be built lacks those
  // ranks.
  m_pCurRankBtn = nullptr;
  m_pPreRankBtn = nullptr;
  CMilitaryRankXml* table = CMilitaryRankXml::getMilitaryRankXml();
  // No table means no levels, so the page stays empty and the loop below does not run.
  const int maxLv = table != nullptr ? table->getMaxLv() : 0;
  const int best = bestRank();
  auto handler = [this](engine::Ref* sender, Widget::TouchEventType t) { selectEvent(sender, t); };
  for (int level = 1; level <= maxLv; ++level) {
    if (CMilitaryRankXml::getMilitaryType(level) != type) continue;
    CNodeButton* icon =
        CNodeButton::create(frameSprite(ShareFunction::formatInt("jx_dj_tb_%d.png", level)), nullptr, nullptr);
    if (icon == nullptr) continue;
    icon->setTag(level);
    // The level travels with the icon: selectEvent() reads it to show the rank's rewards,
    // showWords() to write its name.
    setUserInt(icon, level);
    icon->setName("list_btn");
    // Starts centred below the root's lower edge, the point from which the fly-in rises.
    // initWithPreLv() overwrites this position at once.
    icon->setPosition(engine::Vec2(m_pRoot->getContentSize().width / 2, -575));
    icon->setTouchEnabled(true);
    icon->addTouchEventListener(handler);
    m_pRoot->addChild(icon);
    m_vecRankBtns.push_back(icon);
    if (level == IPublicData::m_nRank) {
      m_bCurRankOnPage = true;
      m_pCurRankBtn = icon;
    }
    // A previous rank of another type is not on this page, which leaves the pointer null and picks
    // the other presentation in initWithPreLv().
    if (preRank > 0 && level == preRank) m_pPreRankBtn = icon;
    // Grey is only a look here: the icon still takes touches, and setRewardByRank() then hides the
    // amounts.
    if (level > best) ShareFunction::addNodeGray(icon);
  }
}

void CMedalLayer::crateListByType(int type) {
  if (m_pRoot == nullptr) return;
  buildIcons(type, 0);
  // Reset together with the new list, so the first tick launches the first icon even when the
  // previous page was still flying in.
  m_nActionIndex = 0;
  auto self = engine::hold(this);
  schedule([this, self](float dt) { updateAction(dt); }, kFlyInSeconds, kFlyInKey);
}

// Centres the row on the root, from the icon count and the first icon's width, so the page must be
// complete before the call. With a gap of 90, three icons 100 wide and a root 2048 wide, the row
// is 480 wide and starts at 784; the icon centres fall at 834, 1024 and 1214.
engine::Vec2 CMedalLayer::getDesPos(int index) const {
  if (m_vecRankBtns.empty() || m_pRoot == nullptr) return engine::Vec2::ZERO;
  const int gap = saturate::truncToInt(uiScaled(90));
  const int n = static_cast<int>(m_vecRankBtns.size());
  const float w = m_vecRankBtns.front()->getContentSize().width;
  const int rowWidth = saturate::truncToInt(w * n + static_cast<float>(gap) * (n - 1));
  const int x0 = saturate::truncToInt(m_pRoot->getContentSize().width) / 2 - rowWidth / 2;
  return engine::Vec2(static_cast<float>(x0) + (w + static_cast<float>(gap)) * static_cast<float>(index) + w / 2,
                      uiScaled(400));
}

void CMedalLayer::updateAction(float) {
  const int count = static_cast<int>(m_vecRankBtns.size());
  // An empty page ends here at the first tick, without reaching actionEnd().
  if (m_nActionIndex >= count) {
    unschedule(kFlyInKey);
    return;
  }
  ShareFunction::SoundPlay(127, false);
  engine::Node* icon = m_vecRankBtns[static_cast<size_t>(m_nActionIndex)];
  engine::FiniteTimeAction* fly = engine::Spawn::create(engine::ScaleTo::create(kFlyInSeconds, 1),
                                                        engine::MoveTo::create(kFlyInSeconds, getDesPos(m_nActionIndex)));
  // Only the last icon carries the follow-up. The icons start in order with equal flight times, so
  // its landing ends the whole fly-in.
  if (m_nActionIndex == count - 1) {
    auto self = engine::hold(this);
    icon->runAction(engine::Sequence::create(fly, engine::CallFunc::create([this, self] {
      if (!m_bClosed && getParent() != nullptr) actionEnd();
    })));
  } else {
    icon->runAction(fly);
  }
  ++m_nActionIndex;
  // Stops right after the last launch instead of spending one more tick. With three icons, the
  // third tick launches the last one and unschedules.
  if (m_nActionIndex >= count) unschedule(kFlyInKey);
}

// The current rank's icon first grows to 1.2 and the names follow when that ends; a page without
// that rank goes straight to the names.
void CMedalLayer::actionEnd() {
  if (m_bCurRankOnPage && m_pCurRankBtn != nullptr) {
    auto self = engine::hold(this);
    m_pCurRankBtn->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.2f), engine::CallFunc::create([this, self] {
      if (!m_bClosed && getParent() != nullptr) showWords();
    })));
    return;
  }
  showWords();
}

// Ends the fly-in: places the halo, then adds a name under each icon. It is meant to run once per
// page, since a second run would add a second label to the icons.
void CMedalLayer::showWords() {
  if (m_pHalo != nullptr) {
    if (m_bCurRankOnPage && m_pCurRankBtn != nullptr) {
      m_pHalo->setPosition(m_pCurRankBtn->getPosition());
      m_pHalo->setVisible(true);
    } else {
      m_pHalo->setVisible(false);
    }
  }
  for (engine::Node* icon : m_vecRankBtns) {
    const engine::Size size = icon->getContentSize();
    engine::Label* name = label(CMilitaryRankXml::getMilitaryRankName(userInt(icon)), uiScaled(36),
                                engine::Vec2(0.5f, 0.5f),
                                engine::Vec2(size.width / 2, size.height / 2 - uiScaled(190)));
    name->setName("rank_name");
    icon->addChild(name);
  }
  // Marks the highlight as done for this page; buildIcons() sets the flag again when it meets the
  // current rank.
  m_bCurRankOnPage = false;
}

bool CMedalLayer::initWithPreLv(int preRank, const std::function<void()>& onClose) {
  if (!initUI()) return false;
  // Stored after initUI() succeeded, so a screen that could not be built does not call back.
  m_closeCallback = onClose;
  m_nPreRank = preRank;
  buildIcons(CMilitaryRankXml::getMilitaryType(IPublicData::m_nRank), preRank);
  // Placed after the whole page is built, because getDesPos() depends on the icon count, and
  // before the halo reads the icons' positions below.
  for (size_t i = 0; i < m_vecRankBtns.size(); ++i) m_vecRankBtns[i]->setPosition(getDesPos(static_cast<int>(i)));
  // The presentation's moves end on the current icon; without it on the
  // page (a rank the table lacks) there is nothing to move to.
  if (m_pCurRankBtn != nullptr && m_pHalo != nullptr) {
    auto self = engine::hold(this);
    if (m_pPreRankBtn != nullptr) {
      engine::Node* pre = m_pPreRankBtn;
      pre->setScale(1.2f);
      m_pHalo->setPosition(pre->getPosition());
      m_pHalo->setVisible(true);
      m_pHalo->setScale(2);
      // The halo waits 0.2 s, shrinks to nothing by 0.45 s, waits until 0.65 s while the previous
      // icon shrinks back, and moves unseen at scale 0 until 0.75 s. callfunc() then shows it on
      // the current icon.
      m_pHalo->runAction(engine::Sequence::create(
          engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.25f, 0),
          // The previous icon shrinks back while the halo waits for it.
          engine::CallFunc::create([this, self, pre] {
            if (!m_bClosed && getParent() != nullptr) pre->runAction(engine::ScaleTo::create(0.2f, 1));
          }),
          engine::DelayTime::create(0.2f),
          engine::MoveTo::create(0.1f, m_pCurRankBtn->getPosition()), engine::CallFunc::create([this, self] {
            if (!m_bClosed && getParent() != nullptr) callfunc();
          })));
    } else {
      // With no previous icon on the page there is no move: the halo grows from 0 on the current
      // icon while that icon swells to 1.2.
      m_pHalo->setPosition(m_pCurRankBtn->getPosition());
      m_pHalo->setVisible(true);
      m_pHalo->setScale(0);
      m_pCurRankBtn->runAction(
          engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.25f, 1.2f)));
      m_pHalo->runAction(
          engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.25f, uiScaled(2))));
    }
  }
  ShareFunction::SoundPlay(109, false);
  return true;
}

// Sets the end state of the move: previous icon at normal size, current one enlarged, and the halo
// visible again after travelling at scale 0.
void CMedalLayer::callfunc() {
  if (m_pPreRankBtn != nullptr) m_pPreRankBtn->setScale(1);
  if (m_pCurRankBtn != nullptr) m_pCurRankBtn->setScale(1.2f);
  if (m_pHalo != nullptr) m_pHalo->setScale(2);
}

// Callers keep `type` within 1 to the type count; it is not checked here. The type is stored first
// because updateBtnState() reads it.
void CMedalLayer::showType(int type) {
  m_nCurType = type;
  ShareFunction::setSpriteFrameByName(m_pTypeIcon, "jx_fl_tb_%d.png", m_nCurType);
  if (auto* name = dynamic_cast<engine::Label*>(m_pRoot->getChildByName("type_name")))
    name->setString(CMilitaryRankXml::getMilitaryTypeNameByType(m_nCurType));
  updateBtnState();
  crateListByType(m_nCurType);
  // The halo still stands where the old page had it. showWords() shows it again if the new page
  // holds the current rank.
  if (m_pHalo != nullptr) m_pHalo->setVisible(false);
  ShareFunction::SoundPlay(111, false);
}

void CMedalLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  // Acts on release. The closed test matters because the buttons remain in the tree until the
  // removal started by close() has run.
  if (type != Widget::TouchEventType::ENDED || m_bClosed || getParent() == nullptr) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "btn_close") {
    close();
  } else if (name == "left_btn") {
    // The range is tested here as well as by the greying, so showType() gets a valid page whatever
    // state the button is in.
    if (m_nCurType > 1) showType(m_nCurType - 1);
  } else if (name == "right_btn") {
    if (m_nCurType < m_nTypeCount) showType(m_nCurType + 1);
  } else if (name == "jl_btn") {
    // One claim at a time: a second tap before the answer asks nothing more.
    if (m_bClaiming) return;
    m_bClaiming = true;
    // Sent through m_awaited, which msgRecvCallbacks() asks before it accepts a 242 reply.
    m_awaited.send(242, baserequests::WithIdentity<msg::get_user_military_reward_send>());
  } else if (name == "list_btn") {
    setRewardByRank(userInt(widget));
  }
}

void CMedalLayer::close() {
  if (m_bClosed) return;
  // Set before anything else, so a further call, a late touch or a reply during the removal does
  // nothing.
  m_bClosed = true;
  unschedule(kFlyInKey);
  runAction(engine::RemoveSelf::create());
  // The callback is moved out before it runs, so the member is already empty if the callback leads
  // back into this screen.
  std::function<void()> onClose;
  onClose.swap(m_closeCallback);
  if (onClose) onClose();
}

bool CMedalLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CMedalLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 241 && cmd != 242) return;
  if (m_bClosed || getParent() == nullptr) {
    engine::log("CMedalLayer: reply %d after the screen left, ignored", cmd);
    return;
  }
  if (cmd == 241) {
    msg::user_military_reward_reply reply;
    if (!baserequests::parsed(cmd, reply, data, len)) return;
    if (baserequests::failed(reply.reply())) return;
    // The server decides whether the button lights up; a later 241 reply without a reward greys it
    // again.
    updateRewardState(reply.have_reward() != 0);
    // A reply without the field leaves the stored score as it was. The score is updated before
    // showProgress(), which computes the remaining need from it.
    if (reply.has_medal()) IPublicData::m_nWarScore = reply.medal();
    showProgress();
    return;
  }
  // Only the answer to the claim sent: another would play the claim again.
  if (!m_awaited.take(cmd)) return;
  msg::get_user_military_reward_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  // Cleared before the error test, so a claim the server refuses can be sent again.
  m_bClaiming = false;
  if (baserequests::failed(reply.reply())) return;
  // The reward has been taken; the button stays grey until a 241 reply offers another.
  updateRewardState(false);
  IPublicData::setResource(reply.resource(), true);
  // Follows setResource(), so the base redraws the player's figures with the new amounts.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->initUserInfo();
  // The burst goes to the running scene and not to this screen, so it needs its own scale and
  // centre, and closing the screen does not remove it.
  if (CAnimation* burst = CAnimation::createAnimation(kClaimAnimation, engine::Vec2::ZERO)) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    burst->setScale(screenScale());
    burst->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
      scene->addChild(burst, LAYER_TAG_PROMPT_Z);
  }
  ShareFunction::SoundPlay(125, false);
}

void CMedalLayer::showProgress() {
  // The home base asks again after every player information: one line,
  // the latest.
  if (engine::Node* old = m_pRoot->getChildByName(kProgressName)) old->removeFromParent();
  engine::Node* line = engine::Node::create();
  line->setName(kProgressName);
  m_pRoot->addChild(line);
  CMilitaryRankXml* table = CMilitaryRankXml::getMilitaryRankXml();
  const int maxLv = table != nullptr ? table->getMaxLv() : 0;
  // Below the top rank the line shows the medals still needed, otherwise a single closing text.
  // Without a table the limit is 0, so a rank of 0 or more gets the text.
  if (IPublicData::m_nRank < maxLv) {
    line->addChild(label(CMsgTxt::getMsgTxt(584), uiScaled(36), engine::Vec2(0.5f, 0.5f),
                         engine::Vec2(uiScaled(873), uiScaled(109))));
    engine::Sprite* medal = frameSprite("zjm_xz_tb.png");
    medal->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    medal->setPosition(engine::Vec2(uiScaled(1048), uiScaled(108)));
    line->addChild(medal);
    // The score is widened before it is negated, and the sum is saturated, so extreme values
    // cannot wrap. A threshold of 500 with a score of 320 shows 180.
    const int need = saturate::add(CMilitaryRankXml::getUpgradeNeedExp(IPublicData::m_nRank),
                                   -static_cast<long long>(IPublicData::m_nWarScore));
    engine::Label* count = label(ShareFunction::formatInt("%d", need), uiScaled(36), engine::Vec2(0, 0.5f),
                                 engine::Vec2(uiScaled(1098), uiScaled(108)));
    count->setName("need_medals");
    line->addChild(count);
  } else {
    line->addChild(label(CMsgTxt::getMsgTxt(583), uiScaled(45), engine::Vec2(0.5f, 0.5f), engine::Vec2(1024, 108)));
  }
}

engine::Node* CMedalLayer::getUINode(int a, int b) {
  if (m_pRoot == nullptr) return nullptr;
  if (b == 0) {
    // The root's children are asked first, so one of them takes precedence over a child of the
    // screen with the same tag.
    if (engine::Node* child = m_pRoot->getChildByTag(a)) return child;
    return getChildByTag(a);
  }
  // With b given, a is looked up on the root alone, without falling back to the screen's own
  // children.
  engine::Node* holder = m_pRoot->getChildByTag(a);
  return holder != nullptr ? holder->getChildByTag(b) : nullptr;
}
