/*
 * Builds a full-screen shop layer, fills its three lists with one card per row of the building
 * table, and turns a touch on a card into a planned building handed to the home base. The state
 * worked out while a card is made decides its look, what it adds to the tab's badge and whether a
 * later touch is acted on. The card carries its kind as tag and its state as user data, so touch
 * handling, task guidance and script lookup all read them back from the widget. The checks for
 * worker and resources run at touch time. Placing a building ends by closing the shop, while a
 * failure on the way leaves it open.
 */
#include "buildings/ShopUILayer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/PanelFrame.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/ShopCardFace.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

namespace {
// Serves as the key of the shop's own sheet in UIConfig, as the name given to the helpers that
// load and seek, and as the node's name in the scene.
const char* const kName = "ShopUILayer";
const char* const kLayout = "ui/shopLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
// The cards' backs and the kinds' pictures come from the sheets of the card
// pop-up and the building panels.
const char* const kCardSheet = "ui/shop@%d.plist";
const char* const kKindSheet = "ui/baseinfo@%d.plist";
constexpr int kCloseSound = 110;
// Kind number of the wall, which createBuild places differently from other kinds when none stands
// yet.
constexpr int kWallKind = 30000;
constexpr int kGuideAnimation = 52;
// These three codes are what getUINode accepts to choose a list; they are separate from the
// BUILDING_TYPE values 1 to 3.
constexpr int kResListCode = 38;
constexpr int kTroopsListCode = 42;
constexpr int kDefenseListCode = 44;
constexpr int kNoWorkerText = 8;
constexpr int kShortText = 3;

float len(float designUnits) { return uiScaled(designUnits); }

// Empty when there is no UIConfig. The destructor asks again instead of keeping the name, so it
// must tolerate an empty answer.
std::string ownSheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kName, RESOLUTION) : std::string();
}

// Falls back to the raw pattern when the numbers cannot be filled in, so the player still gets a
// text.
std::string text(int id, const std::vector<int>& args) {
  const std::string pattern = CMsgTxt::getMsgTxt(id);
  std::string out;
  return ShareFunction::formatInts(pattern, args, out) ? out : pattern;
}

engine::Label* label(const std::string& value, float size) {
  return engine::Label::createWithSystemFont(value, kFont, len(size));
}

// Counts the player's own units of the kind that are not dead; other camps' units of the same kind
// are skipped. Without a unit manager the answer is 0, which lets the shop still draw its cards.
int livingOwn(int kind) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return 0;
  int built = 0;
  for (CEntity* e : units->getEntityByNameID(kind))
    if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) ++built;
  return built;
}

// The listener keeps a bare pointer to the shop and does not hold it, so use this only on widgets
// that belong to the shop and go with it.
void onTouch(engine::ui::Widget* widget, ShopUILayer* shop,
             void (ShopUILayer::*handler)(engine::Ref*, engine::ui::Widget::TouchEventType)) {
  widget->addTouchEventListener([shop, handler](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    (shop->*handler)(sender, type);
  });
}
}  // namespace

ShopUILayer* ShopUILayer::create() { return engine::createNode<ShopUILayer>(); }

// Also runs for a shop whose init returned false, so two flags tell how far init came: one for the
// sheets, one for the opening.
ShopUILayer::~ShopUILayer() {
  if (m_bSheetsLoaded) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    const std::string own = ownSheet();
    if (!own.empty()) frames->removeSpriteFramesFromFile(own);
    for (const char* sheet : {kCardSheet, kKindSheet})
      frames->removeSpriteFramesFromFile(ShareFunction::formatInt(sheet, RESOLUTION));
  }
  // A shop whose init failed never opened: nothing to tell or to hear.
  if (!m_bOpened) return;
  LuaFunc::callLayerClose(LAYER_TAG_SHOP);
  ShareFunction::SoundPlay(kCloseSound, false);
}

// Fails without a running scene, layout or needed widget. Joining the scene comes near the end, so
// a failed init leaves nothing on the screen.
bool ShopUILayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  // The sheets come before the layout and the cards, because pictures such as "jzsd_ts_bgk.png"
  // are later asked for by frame name alone.
  loadSheet(ownSheet(), kName);
  for (const char* sheet : {kCardSheet, kKindSheet}) loadSheet(ShareFunction::formatInt(sheet, RESOLUTION), kName);
  // Set before the layout is checked, so that an init failing further down still has its sheets
  // removed by the destructor.
  m_bSheetsLoaded = true;
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // An unset default resolution is replaced by the visible size, which avoids a division by 0 and
  // gives a scale of 1.
  const engine::Size design =
      DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION : m_visibleSize;
  // The smaller ratio keeps the whole design on the screen. With a design of 2048 x 1536 and a
  // visible size of 1024 x 640 the ratios are 0.417 (height) and 0.5 (width), so the scale is
  // 0.417.
  m_fScale = std::min(m_visibleSize.height / design.height, m_visibleSize.width / design.width);
  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("ShopUILayer::init missing layout %s", kLayout);
    return false;
  }
  m_pResList = seekWidget<engine::ui::ListView>(m_pRoot, "resource_list", kName);
  m_pTroopsList = seekWidget<engine::ui::ListView>(m_pRoot, "troops_list", kName);
  m_pDefenseList = seekWidget<engine::ui::ListView>(m_pRoot, "defense_list", kName);
  m_pResBtn = seekWidget<engine::ui::Button>(m_pRoot, "res_btn", kName);
  m_pTroopsBtn = seekWidget<engine::ui::Button>(m_pRoot, "troops_btn", kName);
  m_pDefenseBtn = seekWidget<engine::ui::Button>(m_pRoot, "defense_btn", kName);
  auto* back = seekWidget<engine::ui::Button>(m_pRoot, "back_btn", kName);
  // The shop cannot work without its lists, tabs and way back.
  if (m_pResList == nullptr || m_pTroopsList == nullptr || m_pDefenseList == nullptr || m_pResBtn == nullptr ||
      m_pTroopsBtn == nullptr || m_pDefenseBtn == nullptr || back == nullptr)
    return false;

  // The width is divided by the scale so that the scaled root spans the whole screen: 1024 /
  // 0.41667 is about 2458 units, which scale back to 1024. Children placed against the right edge
  // must use this width, not the design width.
  m_pRoot->setContentSize(engine::Size(m_visibleSize.width / m_fScale, design.height));
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  m_pRoot->setScale(m_fScale);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  addChild(m_pRoot);
  if (engine::Node* bg = engine::ui::Helper::seekWidgetByName(m_pRoot, "bg")) {
    // Needs the root's new width from above; the centre of the layout's original width would be
    // off on a wider screen.
    bg->setPosition(engine::Vec2(m_pRoot->getContentSize().width / 2, len(196)));
    if (RESOLUTION >= 2) {
      const engine::Size size = bg->getContentSize();
      bg->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
      // The layout places the tabs and lists in design units of the low
      // class: they grow with the background.
      for (engine::Node* child : bg->getChildren()) {
        child->setPosition(child->getPosition() * FSCALE);
        // Only buttons grow here. The lists are merely moved in this loop and get their size
        // further down.
        if (auto* tab = dynamic_cast<engine::ui::Button*>(child)) {
          const engine::Size tabSize = tab->getContentSize();
          tab->setContentSize(engine::Size(tabSize.width * FSCALE, tabSize.height * FSCALE));
          // A badge is a child of its tab, so its position is relative to the tab and has to be
          // scaled separately.
          for (engine::Node* badge : tab->getChildren()) badge->setPosition(badge->getPosition() * FSCALE);
        }
      }
    }
  }
  // In root units: visible width / scale is the right edge, so the button sits the same scaled 120
  // units in from the right and the top on every screen shape.
  back->setPosition(engine::Vec2(m_visibleSize.width / m_fScale - len(120), design.height - len(120)));
  onTouch(back, this, &ShopUILayer::selectEvent);
  // The tabs share one handler with the back button; it tells them apart by widget name, so
  // renaming them in the layout breaks them.
  for (engine::ui::Button* tab : {m_pResBtn, m_pTroopsBtn, m_pDefenseBtn}) onTouch(tab, this, &ShopUILayer::selectEvent);
  for (engine::ui::ListView* list : {m_pResList, m_pTroopsList, m_pDefenseList})
    list->setContentSize(engine::Size(m_visibleSize.width / m_fScale * 0.9f, len(790)));

  // Assigned directly and not through setCurType, so tab pictures and list visibility stay as the
  // layout file has them until another tab is chosen.
  m_nCurType = BUILDING_RES;
  initShopList(BUILDING_RES);

  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  // Together with onTouchBegan returning true this makes the shop modal: a touch that no widget of
  // the shop takes stops here and does not reach the map below.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_SHOP, LAYER_TAG_SHOP, kName);
  // From here on the destructor reports the closing, so scripts get a close event only for a shop
  // that came this far.
  m_bOpened = true;
  LuaFunc::callLayerOpen(LAYER_TAG_SHOP);
  return true;
}

void ShopUILayer::onEnterTransitionDidFinish() {
  engine::Layer::onEnterTransitionDidFinish();
  initShopList(BUILDING_TROOPS);
  initShopList(BUILDING_DEFENSE);
}

bool ShopUILayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Null for a type outside 1 to 3. skipTask relies on this to stop when a kind has no tab.
engine::ui::ListView* ShopUILayer::getList(int type) const {
  switch (type) {
    case BUILDING_RES:
      return m_pResList;
    case BUILDING_TROOPS:
      return m_pTroopsList;
    case BUILDING_DEFENSE:
      return m_pDefenseList;
    default:
      return nullptr;
  }
}

engine::ui::Button* ShopUILayer::getTab(int type) const {
  switch (type) {
    case BUILDING_RES:
      return m_pResBtn;
    case BUILDING_TROOPS:
      return m_pTroopsBtn;
    case BUILDING_DEFENSE:
      return m_pDefenseBtn;
    default:
      return nullptr;
  }
}

// Touches are ignored once the shop has no parent or is closing, since the widgets can still
// deliver events until the removal takes place.
void ShopUILayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::BEGAN || getParent() == nullptr || PanelFrame::closing(this))
    return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "back_btn") {
    closeSelf();
  } else if (name == "res_btn") {
    setCurType(BUILDING_RES);
  } else if (name == "troops_btn") {
    setCurType(BUILDING_TROOPS);
  } else if (name == "defense_btn") {
    setCurType(BUILDING_DEFENSE);
  }
}

// Rebuilds one tab from scratch and can be called again, because the old cards are removed first.
// Without a building table the list is emptied and the badge hidden.
void ShopUILayer::initShopList(int type) {
  engine::ui::ListView* list = getList(type);
  engine::ui::Button* tab = getTab(type);
  CBuildingData* table = CBuildingData::getBuildingData();
  if (list == nullptr || tab == nullptr) return;
  if (table == nullptr) engine::log("ShopUILayer: no building table, tab %d stays empty", type);
  list->removeAllItems();
  // getCustomMode adds to this counter card by card, so it must be 0 before the loop and is read
  // right after it. It then holds the figure of the tab filled last, not of the shown one.
  m_nCanBuildNum = 0;
  if (table != nullptr)
    for (const MapRow& row : table->getArrayByType(type)) list->pushBackCustomItem(getCustomMode(row));
  auto* badge = dynamic_cast<engine::ui::Button*>(tab->getChildByName("num"));
  if (badge == nullptr) return;
  if (m_nCanBuildNum <= 0) {
    badge->setVisible(false);
    return;
  }
  badge->setVisible(true);
  // 99 is shown as "99" and 100 as "99+". The narrowing to int is reached only with values from 1
  // to 99, so nothing is lost.
  badge->setTitleText(m_nCanBuildNum > 99 ? std::string("99+")
                                          : ShareFunction::formatInt("%d", static_cast<int>(m_nCanBuildNum)));
}

// Makes the card and, as a side effect, raises m_nCanBuildNum for a buildable kind. A call outside
// initShopList would therefore disturb the count.
engine::ui::Layout* ShopUILayer::getCustomMode(const MapRow& row) {
  const int kind = CBuildingData::getID(row);
  engine::ui::Layout* card = createShopCard(ShareFunction::formatInt("jzzs_tb_%d.png", kind),
                                            CBuildingData::getName(row), CBuildingData::getDesc(row));
  const engine::Size size = card->getContentSize();

  const int built = livingOwn(kind);
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  // Without a home base the castle level counts as 0, so a kind that requires level 1 or more
  // shows CARD_HEAD_LEVEL.
  const int head = base != nullptr ? base->getCastleLv() : 0;
  const int cap = CBuildingData::getMaxCount(row, head);
  const int vipCap = CBuildingData::getVipMaxCount(row, IPublicData::m_nVipLv);
  // Summed in 64 bits because two large int caps from the table could overflow an int.
  const long long allowed = static_cast<long long>(cap) + vipCap;

  // The first matching reason wins, so the order decides which tip the player reads: castle level,
  // VIP level, then the caps. A VIP cap of 2 with 2 built gives CARD_VIP_CAP; a VIP cap of 0 skips
  // that test, and a castle cap of 3 with 3 built then gives CARD_HEAD_CAP.
  int state = CARD_BUILDABLE;
  if (head < CBuildingData::getHeadLv(row)) {
    state = CARD_HEAD_LEVEL;
  } else if (IPublicData::m_nVipLv < CBuildingData::getHeadVipLv(row)) {
    state = CARD_VIP_LEVEL;
  } else if (vipCap >= 1 && built >= vipCap) {
    state = CARD_VIP_CAP;
  } else if (built >= allowed) {
    state = CARD_HEAD_CAP;
  }
  // The table's lock overrides whatever was found above, including a buildable state, and so has
  // to come last and before the badge count.
  if (CBuildingData::getLock(row)) state = CARD_LOCKED;
  // Only a card that can be built now promises buildings on the badge.
  if (state == CARD_BUILDABLE) m_nCanBuildNum += std::max(0LL, allowed - built);

  engine::Label* countTitle = label(CMsgTxt::getMsgTxt(513), 28);
  countTitle->setName("count_title");
  countTitle->setPosition(engine::Vec2(len(405), len(754)));
  card->addChild(countTitle);
  // The 64-bit sum goes through saturate::toInt because the %d format takes an int.
  engine::Label* count = label(ShareFunction::formatInt("%d", built) + "/" +
                                   ShareFunction::formatInt("%d", saturate::toInt(allowed)),
                               28);
  count->setName("count");
  count->setPosition(engine::Vec2(len(505), len(754)));
  card->addChild(count);

  std::string tip;
  if (state == CARD_BUILDABLE) {
    // An empty result for the build time is replaced by text 17, so the label is not left blank.
    std::string time = ShareFunction::formatTime(static_cast<long>(CBuildingData::getTime(row)));
    if (time.empty()) time = CMsgTxt::getMsgTxt(17);
    engine::Label* timeLabel = label(time, 28);
    timeLabel->setName("time");
    timeLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    timeLabel->setPosition(engine::Vec2(49, 65));
    card->addChild(timeLabel);

    // The price is that of level 1, the level a new building starts from. Without a table the cost
    // stays empty and the card shows 0 with the gold icon.
    msg::resource_info cost;
    if (const CBuildingData* table = CBuildingData::getBuildingData())
      CBuildingData::getCost(table->getInfo(kind, 1), cost);
    // The card has room for one price, taken in the order gold, steel, diamond. A cost of 500 gold
    // and 200 steel shows 500 with the gold icon; selectItemEvent still checks the full cost.
    int shown = 0;
    const char* icon = "zjm_hj_tb.png";
    if (cost.gold() > 0) {
      shown = cost.gold();
    } else if (cost.steel() > 0) {
      shown = cost.steel();
      icon = "zjm_gt_tb.png";
    } else if (cost.diamond() > 0) {
      shown = cost.diamond();
      icon = "zjm_zs_tb.png";
    }
    engine::Label* costLabel = label(ShareFunction::formatInt("%d", shown), 28);
    costLabel->setName("cost");
    costLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    costLabel->setPosition(engine::Vec2(size.width - 49, 65));
    costLabel->setColor(IPublicData::m_nGold < cost.gold() ? engine::Color3B(255, 0, 0)
                                                           : engine::Color3B(255, 255, 255));
    card->addChild(costLabel);
    engine::Sprite* costIcon = frameSprite(icon);
    costIcon->setName("cost_icon");
    costIcon->setAnchorPoint(engine::Vec2(1, 0.5f));
    // Both are anchored at their right edge, so the icon ends 10 units left of the number however
    // long it is. On a card 500 wide with a label 80 wide, the label ends at 451 and the icon at
    // 361.
    costIcon->setPosition(engine::Vec2(
        costLabel->getPositionX() - costLabel->getContentSize().width * costLabel->getScaleX() - 10,
        costLabel->getPositionY()));
    card->addChild(costIcon);
  } else {
    engine::TextHAlignment align = engine::TextHAlignment::CENTER;
    switch (state) {
      case CARD_HEAD_CAP: {
        tip = CMsgTxt::getMsgTxt(5);
        const int levels = CBuildingData::getMaxCountLevels(row);
        // Looks for the nearest higher castle level whose cap exceeds what is built. At level 3
        // with 2 built and caps 1, 2, 2, 2, 4 for levels 1 to 5, level 4 fails (2 > 2) and level 5
        // fits, so text 4 names 5. If none fits, text 5 set above remains.
        for (int level = head + 1; level >= 1 && level <= levels; ++level) {
          if (CBuildingData::getMaxCount(row, level) > built) {
            tip = text(4, {level});
            align = engine::TextHAlignment::LEFT;
            break;
          }
        }
        break;
      }
      case CARD_HEAD_LEVEL:
        tip = text(6, {CBuildingData::getHeadLv(row)});
        break;
      case CARD_VIP_LEVEL:
        tip = text(847, {CBuildingData::getHeadVipLv(row)});
        break;
      case CARD_VIP_CAP: {
        tip = CMsgTxt::getMsgTxt(5);
        const int levels = CBuildingData::getVipMaxCountLevels(row);
        // Same search over VIP levels, but these count from 0, so the last one is levels - 1. At
        // VIP 1 with 2 built and caps 0, 2, 2, 3, VIP 2 fails and VIP 3 fits, so text 848 names 3.
        for (int vip = IPublicData::m_nVipLv + 1; vip >= 0 && vip < levels; ++vip) {
          if (CBuildingData::getVipMaxCount(row, vip) > built) {
            tip = text(848, {vip});
            align = engine::TextHAlignment::LEFT;
            break;
          }
        }
        break;
      }
      // Only CARD_LOCKED gets here, as the buildable state is handled in the other branch and the
      // remaining four have their own cases.
      default:
        tip = CMsgTxt::getMsgTxt(98);
        break;
    }
    engine::Sprite* tipBack = frameSprite("jzsd_ts_bgk.png");
    tipBack->setName("tip_bg");
    tipBack->setAnchorPoint(engine::Vec2(0.5f, 0));
    tipBack->setPosition(engine::Vec2(size.width / 2, len(10)));
    card->addChild(tipBack);
    engine::Label* tipLabel = engine::Label::createWithSystemFont(tip, kFont, len(34), engine::Size(len(460), len(94)),
                                                                  align, engine::TextVAlignment::CENTER);
    tipLabel->setName("tip");
    tipLabel->setColor(engine::Color3B(255, 0, 0));
    tipLabel->setMaxLineWidth(len(460));
    tipLabel->setLineBreakWithoutSpace(true);
    tipLabel->setPosition(
        engine::Vec2(tipBack->getContentSize().width / 2, tipBack->getContentSize().height / 2));
    tipBack->addChild(tipLabel);
    if (state == CARD_LOCKED) {
      engine::Sprite* lock = frameSprite("jzsd_wp_lock.png");
      lock->setName("lock");
      lock->setAnchorPoint(engine::Vec2(0, 1));
      const engine::Size lockSize = lock->getContentSize();
      // The lock picture is stretched to cover the whole card; a 150 wide picture on a 300 wide
      // card gets scale 2. An empty picture keeps its scale, since dividing by its size would
      // fail.
      if (lockSize.width > 0 && lockSize.height > 0) {
        lock->setScaleX(size.width / lockSize.width);
        lock->setScaleY(size.height / lockSize.height);
      }
      lock->setPosition(engine::Vec2(0, size.height));
      card->addChild(lock, 10);
    }
    ShareFunction::addNodeGray(card);
  }

  // The state travels as the card's user data, as a small integer.
  setUserInt(card, state);
  // Greyed cards take touches too; selectItemEvent drops them by their state.
  card->setTouchEnabled(true);
  // The tag is how selectItemEvent, skipTask and getUINode get from a card to its kind, so it must
  // stay the plain kind number.
  card->setTag(kind);
  // The name is the reason shown on the card, and empty for a buildable one; it does not identify
  // the kind.
  card->setName(tip);
  onTouch(card, this, &ShopUILayer::selectItemEvent);
  return card;
}

void ShopUILayer::setCurType(int type) {
  // A kind of no tab (from a task or a script) leaves the shown tab as it is.
  if (type == m_nCurType || type < BUILDING_RES || type > BUILDING_DEFENSE) return;
  m_nCurType = type;
  // Needs no null checks: the range test above and the widget checks in init guarantee a tab and a
  // list for each type. One picture serves all three button states, so a tab does not change its
  // look while pressed.
  for (int t = BUILDING_RES; t <= BUILDING_DEFENSE; ++t) {
    const char* picture = t == type ? "sz_btn_s.png" : "sz_btn_n.png";
    getTab(t)->loadTextures(picture, picture, picture, engine::ui::Widget::TextureResType::PLIST);
    getList(t)->setVisible(t == type);
  }
}

// Turns a touch on a buildable card into a build, a prompt or a diamond offer. The free worker is
// checked before the cost, so with both missing the player sees only the worker prompt.
void ShopUILayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  const auto acting =
      m_bTouchDown ? engine::ui::Widget::TouchEventType::BEGAN : engine::ui::Widget::TouchEventType::ENDED;
  // Going (its removal waits for the next step): a second card builds nothing.
  if (type != acting || getParent() == nullptr || PanelFrame::closing(this)) return;
  auto* card = dynamic_cast<engine::ui::Widget*>(sender);
  if (card == nullptr || userInt(card) != CARD_BUILDABLE) return;
  if (IPublicData::m_nCurWorker <= 0) {
    CPromptMsg::createMsg(kNoWorkerText);
    return;
  }
  const int kind = card->getTag();
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  // Read again from the table instead of from the card, whose label carries a single price. The
  // balance is compared now, as it may have changed since the card was made.
  msg::resource_info cost;
  CBuildingData::getCost(table->getInfo(kind, 1), cost);
  int remain = 0;
  int shortKind = RES_NONE;
  if (IPublicData::isResEnough(cost, remain, shortKind)) {
    createBuild(kind);
    return;
  }
  offerShortfall(kind, shortKind, remain);
}

// Here `remain` is the missing amount, not the full cost, so the price covers just the gap.
void ShopUILayer::offerShortfall(int kind, int shortKind, int remain) {
  // Diamonds buy gold and steel only, each at its own rate.
  int price = 0;
  if (shortKind == RES_GOLD) {
    price = CSysParam::goldToDiamond(remain);
  } else if (shortKind == RES_STEEL) {
    price = CSysParam::steelToDiamond(remain);
  } else {
    CPromptMsg::createMsg(kShortText);
    return;
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  tips->setDesc(text(78, {price}));
  tips->setCost(price, RES_DIAMOND);
  // The dialog can outlive the shop. This reference, captured by the callback, keeps the object
  // valid, and the parent and closing checks then make a late answer do nothing.
  auto self = engine::hold(this);
  tips->setCallFunc([this, self, kind] {
    if (getParent() != nullptr && !PanelFrame::closing(this)) createBuild(kind);
  });
}

// Does not check worker or resources itself; callers decide that beforehand. If a manager is
// absent or the unit cannot be made, it logs and leaves the shop open.
void ShopUILayer::createBuild(int kind) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  if (base == nullptr || units == nullptr || map == nullptr) {
    engine::log("ShopUILayer::createBuild: no home base map for kind %d", kind);
    return;
  }
  // The building starts in the middle of what the player sees, converted from screen to map
  // coordinates. For the first wall piece the point goes on to tile coordinates, and the 2 passed
  // to getBirthPoint is the reach to each side: 2 + 1 + 2 = 5 tiles.
  engine::Vec2 point = map->getMapCoordByScreen(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  // The first wall piece starts on a free 5 x 5 square around the centre, so
  // that the wall the player draws from it has room.
  if (kind == kWallKind && livingOwn(kWallKind) == 0)
    point = map->getBirthPoint(map->convertMapToTileCoord(point), 2);
  auto* building =
      dynamic_cast<CBuildingUnit*>(units->createBuildingUnit(IPublicData::m_nUID, kind, 0, point, 0, false));
  if (building == nullptr) {
    engine::log("ShopUILayer::createBuild: kind %d could not be made", kind);
    return;
  }
  // Marked as planned before the home base receives it, so the base does not get it as an ordinary
  // building.
  building->setPlanBuild(true);
  base->setBuildingUnit(building);
  // Called for its effect, as the result is dropped; it comes after the hand-over so that the base
  // already has the new building.
  base->getShopCanBuildNum();
  closeSelf();
}

// The kind is recorded even if no card is found. Without a table the type is -1, which setCurType
// ignores and getList answers with null, so the shop stays as it was.
void ShopUILayer::skipTask(int kind) {
  m_nSkipKind = kind;
  CBuildingData* table = CBuildingData::getBuildingData();
  const int type = table != nullptr ? table->getTypeByName(kind) : -1;
  setCurType(type);
  engine::ui::ListView* list = getList(type);
  if (list == nullptr) return;
  const std::vector<engine::ui::Widget*>& items = list->getItems();
  const int n = static_cast<int>(items.size());
  int index = -1;
  for (int i = 0; i < n && index < 0; ++i)
    if (items[static_cast<size_t>(i)]->getTag() == kind) index = i;
  if (index < 0) return;
  engine::ui::Widget* card = items[static_cast<size_t>(index)];
  // Brings the item layout up to date before the jumps below, which depend on it.
  list->refreshView();
  if (index == 0) {
    list->jumpToLeft();
  } else if (index == n - 1) {
    list->jumpToRight();
  } else {
    // Inner cards are reached by a share of the total width, with cards past the middle counted
    // one further. For 10 cards 300 wide with margin 20 the whole is 3180: index 4 gives (1200 +
    // 60) / 3180, about 39.6 %, and index 7 uses k = 8, (2400 + 140) / 3180, about 79.9 %. The
    // first and last cards jump to the ends, so k is at least 1 here.
    const int k = index > n / 2 ? index + 1 : index;
    const float w = card->getContentSize().width;
    const float m = list->getItemsMargin();
    const float whole = w * static_cast<float>(n) + m * static_cast<float>(n - 1);
    if (whole > 0)
      list->jumpToPercentHorizontal(100.f * (static_cast<float>(k) * w + m * static_cast<float>(k - 1)) / whole);
  }
  const engine::Size size = card->getContentSize();
  // The hand is a child of the card, so it scrolls with it and goes when the list is rebuilt; 2000
  // puts it above the card's other children.
  if (CAnimation* hand = CAnimation::createAnimation(kGuideAnimation, engine::Vec2(size.width / 2, size.height / 2)))
    card->addChild(hand, 2000);
}

// Null is a normal answer: for an unknown code, a kind without a card in that list, or a layout
// without "bg". Callers must check it.
engine::Node* ShopUILayer::getUINode(int code, int kind) {
  if (kind != 0) {
    engine::ui::ListView* list = code == kResListCode      ? m_pResList
                                 : code == kTroopsListCode ? m_pTroopsList
                                 : code == kDefenseListCode ? m_pDefenseList
                                                            : nullptr;
    return list != nullptr ? list->getChildByTag(kind) : nullptr;
  }
  engine::Node* bg = m_pRoot != nullptr ? engine::ui::Helper::seekWidgetByName(m_pRoot, "bg") : nullptr;
  return bg != nullptr ? bg->getChildByTag(code) : nullptr;
}

// The shop is not gone when this returns, since the removal waits for the next step; this is why
// the touch handlers and the dialog callback test PanelFrame::closing.
void ShopUILayer::closeSelf() { PanelFrame::closeSelf(this); }
