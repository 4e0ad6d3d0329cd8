/*
 * Builds the bar over the campaign maps, with name plate, level, experience, gold, steel,
 * diamonds, close button and page arrows, and fills it from the player data. build creates the
 * nodes and keeps plain pointers to those that change; refresh writes the values and does nothing
 * before build has run. The builders share m_anchor and m_offset: lookup fills them for one item,
 * and the code right after it must use them before the next lookup.
 */
#include "campaign/CampaignTopBar.h"

#include <algorithm>
#include <cstdint>

#include "data/CLevelupExpXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {
constexpr int kNamePlateTag = 1001;
constexpr int kBarZOrder = 1000;
constexpr int kCloseZOrder = 100;

// Midpoint x 0 with a change rate of (1, 0) lets only the width grow, from the left edge: at 25
// percent the left quarter of the picture shows at full height.
engine::ProgressTimer* leftToRight(const char* picture, const engine::Vec2& at) {
  engine::ProgressTimer* bar = engine::ProgressTimer::create(frameSprite(picture));
  bar->setType(engine::ProgressTimer::Type::BAR);
  bar->setMidpoint(engine::Vec2(0, 0.5f));
  bar->setBarChangeRate(engine::Vec2(1, 0));
  bar->setAnchorPoint(engine::Vec2::ZERO);
  bar->setPosition(at * uiScale());
  return bar;
}

std::string amount(int value) {
  std::string out;
  ShareFunction::formatInts("%d ", {value}, out);
  return out;
}

// Share of `held` in `capacity`: 0 without capacity, at most 100.
float fill(int held, int capacity) {
  // Also keeps the division below from running with a zero capacity.
  if (capacity <= 0) return 0;
  // The casts avoid an integer division, which would give 0 for any partly filled store. 1500 of
  // 2000 gives 75, and 2500 of 2000 is held at 100.
  return std::clamp(static_cast<float>(held) / static_cast<float>(capacity) * 100.0f, 0.0f, 100.0f);
}
}  // namespace

// Font size and position are multiplied by uiScale() here, so callers pass unscaled numbers;
// scaling them beforehand would apply the factor twice.
engine::Label* CampaignTopBar::label(float size, const engine::Vec2& anchor, const engine::Vec2& at) {
  engine::Label* l = engine::Label::createWithSystemFont("", "Microsoft YaHei", size * uiScale());
  l->setAnchorPoint(anchor);
  l->setPosition(at * uiScale());
  return l;
}

void CampaignTopBar::lookup(const char* key) {
  // Without a UIConfig both fields keep their former values, which is why build sets them to zero
  // first.
  if (UIConfig* ui = UIConfig::getUIConfig()) ui->getUIInfo(m_screen.c_str(), RESOLUTION, key, m_anchor, m_offset);
}

void CampaignTopBar::build(engine::Node* owner, const char* screen, Arrangement arrangement,
                           const engine::Size& visible, float scaleX, const Handlers& handlers) {
  m_screen = screen;
  m_anchor = m_offset = engine::Vec2::ZERO;
  const engine::Size design =
      DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION : visible;
  // The bar is laid out at the design height and scaled as a whole. For a 1920x1080 view and a
  // 2048x1536 design s is about 0.703, the container is about 2731x1536, and scaled it covers the
  // view exactly.
  const float s = design.height > 0 ? visible.height / design.height : 1;
  const float u = uiScale();

  m_pContainer = engine::ui::Layout::create();
  m_pContainer->setContentSize(engine::Size(visible.width / s, design.height));
  m_pContainer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pContainer->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pContainer->setScale(s);
  m_pContainer->setName("top_container");
  owner->addChild(m_pContainer, kBarZOrder);
  const engine::Size top = m_pContainer->getContentSize();

  lookup("name_bg");
  m_pNamePlate = engine::ui::Button::create("zjm_jdt_bg_jy.png", "zjm_jdt_bg_jy.png", "zjm_jdt_bg_jy.png",
                                            engine::ui::Widget::TextureResType::PLIST);
  m_pNamePlate->setName("btn_staminaLayer");
  m_pNamePlate->setTag(kNamePlateTag);
  // Only the offset of this lookup is used; the anchor stays at the lower left corner so that
  // position plus width gives the right edge from which the next group starts.
  m_pNamePlate->setAnchorPoint(engine::Vec2::ZERO);
  m_pNamePlate->setPosition(m_offset);
  m_pNamePlate->addTouchEventListener(handlers.select);
  m_pContainer->addChild(m_pNamePlate);
  m_pNameLabel = label(30, engine::Vec2(0, 0.5f), engine::Vec2(48, 61));
  m_pNameLabel->setName("name_lab");
  m_pNamePlate->addChild(m_pNameLabel, 20);
  m_pExpBar = leftToRight("zjm_jdt_ls.png", engine::Vec2(17, 40));
  m_pExpBar->setName("exp_bar");
  m_pNamePlate->addChild(m_pExpBar);
  m_pLevelBadge = engine::ui::Button::create("zjm_yhdj_tb.png", "zjm_yhdj_tb.png", "zjm_yhdj_tb.png",
                                             engine::ui::Widget::TextureResType::PLIST);
  m_pLevelBadge->setName("btn_exp");
  m_pLevelBadge->setAnchorPoint(engine::Vec2::ZERO);
  m_pLevelBadge->setPosition(engine::Vec2(-117, -29) * u);
  // Plate and badge share one handler. Only the plate gets a tag here, so the name is what
  // identifies the badge.
  m_pLevelBadge->addTouchEventListener(handlers.select);
  // A child of the plate, placed left of its edge by the negative x, so it moves along with the
  // plate.
  m_pNamePlate->addChild(m_pLevelBadge, 30);
  m_pLevelLabel = label(55, engine::Vec2(0.5f, 0.5f), engine::Vec2(75, 70));
  m_pLevelLabel->setName("level_lab");
  m_pLevelBadge->addChild(m_pLevelLabel);

  // buildGroup points this at the group it has just made, and the next group's start is read from
  // it.
  engine::Sprite* background = nullptr;
  if (arrangement == kFromNamePlate) {
    // Each group starts at the right edge of the one before.
    float right = m_pNamePlate->getPositionX() + m_pNamePlate->getContentSize().width;
    buildGroup("gold", "zjm_hj_tb.png", right, background, m_pGoldStoreLabel, m_pGoldBar, m_pGoldLabel);
    // If the gold group starts at x 690 and is 300 wide, steel is measured from 990. The steps
    // must stay in this order, as each needs the finished node before it.
    right = background->getPositionX() + background->getContentSize().width;
    buildGroup("steel", "zjm_gt_tb.png", right, background, m_pSteelStoreLabel, m_pSteelBar, m_pSteelLabel);
    right = background->getPositionX() + background->getContentSize().width;
    buildDiamond(right, handlers);
    // Nothing is measured from the close button in this arrangement, so it can come last.
    buildClose(scaleX, handlers);
  } else {
    // Each group stands off the left edge of the one before, from the close button.
    const float closeX = buildClose(scaleX, handlers);
    float x = buildDiamond(closeX, handlers)->getPositionX();
    // The configured offset is added to the left edge of the group before, so it has to be
    // negative to move left: from x 2200 an offset of -400 places steel at 1800.
    buildGroup("steel", "zjm_gt_tb.png", x, background, m_pSteelStoreLabel, m_pSteelBar, m_pSteelLabel);
    x = background->getPositionX();
    buildGroup("gold", "zjm_hj_tb.png", x, background, m_pGoldStoreLabel, m_pGoldBar, m_pGoldLabel);
  }

  m_pLeftArrow = frameSprite("zdlx_pve_right_tb.png");
  // Both arrows use the same right-pointing picture; this one is mirrored. They start visible, and
  // CampaignPageMap::updateFlag hides the one that has no page to lead to.
  m_pLeftArrow->setFlippedX(true);
  m_pLeftArrow->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pLeftArrow->setPosition(engine::Vec2(50 * u, top.height / 2));
  m_pLeftArrow->setName("left_arrow");
  m_pContainer->addChild(m_pLeftArrow);
  m_pRightArrow = frameSprite("zdlx_pve_right_tb.png");
  m_pRightArrow->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pRightArrow->setPosition(engine::Vec2(top.width - 50 * u, top.height / 2));
  m_pRightArrow->setName("right_arrow");
  m_pContainer->addChild(m_pRightArrow);
}

// The key selects the UIConfig item and also forms the node names, such as "gold_bg" and
// "gold_bar". The last four parameters are outputs: the caller's members receive the nodes that
// refresh writes to later.
void CampaignTopBar::buildGroup(const char* key, const char* icon, float fromX, engine::Sprite*& background,
                                engine::Label*& store, engine::ProgressTimer*& bar, engine::Label*& amountLabel) {
  const float u = uiScale();
  lookup(key);
  background = frameSprite("zjm_jdt_bg.png");
  background->setAnchorPoint(engine::Vec2::ZERO);
  // Horizontally the offset counts from fromX, vertically from the bottom of the container.
  background->setPosition(engine::Vec2(fromX, 0) + m_offset);
  background->setName(std::string(key) + "_bg");
  m_pContainer->addChild(background);
  engine::Sprite* plate = frameSprite("zjm_zy_tb_bg.png");
  plate->setAnchorPoint(engine::Vec2::ZERO);
  plate->setPosition(engine::Vec2(-66, -6) * u);
  background->addChild(plate, 10);
  engine::Sprite* picture = frameSprite(icon);
  picture->setPosition(engine::Vec2(20, 32) * u);
  plate->addChild(picture);
  engine::Label* caption = label(20, engine::Vec2(0, 0.5f), engine::Vec2(4, 75));
  caption->setString(CMsgTxt::getMsgTxt(16));
  background->addChild(caption);
  store = label(20, engine::Vec2(0, 0.5f), engine::Vec2(104, 75));
  store->setName(std::string(key) + "_store_lab");
  background->addChild(store);
  bar = leftToRight("zjm_jdt_hs.png", engine::Vec2(0, -1));
  bar->setName(std::string(key) + "_bar");
  background->addChild(bar);
  amountLabel = label(30, engine::Vec2(0, 0.5f), engine::Vec2(20, 28));
  amountLabel->setName(std::string(key) + "_lab");
  background->addChild(amountLabel);
}

// Unlike gold and steel, diamonds have no capacity, so there is neither bar nor store label. The
// background is returned because the steel group may be placed from its left edge.
engine::Sprite* CampaignTopBar::buildDiamond(float fromX, const Handlers& handlers) {
  const float u = uiScale();
  lookup("diamond");
  engine::Sprite* background = frameSprite("zjm_zy_bg.png");
  background->setAnchorPoint(engine::Vec2::ZERO);
  background->setPosition(engine::Vec2(fromX, 0) + m_offset);
  background->setName("diamond_bg");
  m_pContainer->addChild(background);
  engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
  icon->setPosition(engine::Vec2(20, 32) * u);
  background->addChild(icon);
  m_pDiamondLabel = label(30, engine::Vec2(0, 0.5f), engine::Vec2(85, 35));
  m_pDiamondLabel->setName("diamond_lab");
  background->addChild(m_pDiamondLabel);
  // Should the button not be created, the diamond amount is still shown.
  if (CNodeButton* add = CNodeButton::create(frameSprite("zjm_zj_ry_btn.png"), nullptr, nullptr)) {
    add->setName("btn_add_diamond");
    add->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    add->setPosition(engine::Vec2(319, 35) * u);
    add->setPressCallback(handlers.addDiamond);
    background->addChild(add);
  }
  return background;
}

float CampaignTopBar::buildClose(float scaleX, const Handlers& handlers) {
  lookup("close_btn");
  // Measured from the container's right edge. The position is returned even when no button could
  // be made, so the groups that start from it keep their places.
  const engine::Vec2 at = engine::Vec2(m_pContainer->getContentSize().width, 0) + m_offset;
  if (CNodeButton* close = CNodeButton::create(frameSprite("zdlx_gb_btn.png"), nullptr, nullptr)) {
    close->setName("close_btn");
    setUserInt(close, -1);
    close->setAnchorPoint(m_anchor);
    close->setPosition(at);
    // Comes on top of the container's own scale, so the button appears at s times scaleX.
    close->setScale(scaleX);
    close->addTouchEventListener(handlers.close);
    m_pContainer->addChild(close, kCloseZOrder);
  }
  return at.x;
}

void CampaignTopBar::refresh() {
  // One test is enough for all the pointers used below, since build sets them together with the
  // container.
  if (m_pContainer == nullptr) return;
  const int next = CLevelupExpXml::getLeveupNendExp(IPublicData::m_nLv + 1);
  // The experience is set against the table value for the next level: 300 of 1200 fills 25
  // percent. A table value of 0 or less leaves the bar empty instead of dividing by it.
  m_pExpBar->setPercentage(next > 0 ? static_cast<float>(IPublicData::m_nExp) / next * 100.0f : 0);
  m_pLevelLabel->setString(ShareFunction::formatInt("%d", IPublicData::m_nLv));
  m_pNameLabel->setString(IPublicData::m_sNickName);
  m_pGoldLabel->setString(amount(IPublicData::m_nGold));
  m_pGoldStoreLabel->setString(amount(IPublicData::m_nGoldStore));
  m_pGoldBar->setPercentage(fill(IPublicData::m_nGold, IPublicData::m_nGoldStore));
  m_pSteelLabel->setString(amount(IPublicData::m_nSteel));
  m_pSteelStoreLabel->setString(amount(IPublicData::m_nSteelStore));
  m_pSteelBar->setPercentage(fill(IPublicData::m_nSteel, IPublicData::m_nSteelStore));
  m_pDiamondLabel->setString(amount(IPublicData::m_nDiamond));
}
