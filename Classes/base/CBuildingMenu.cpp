/*
 * Lays out a row of buttons for one building and turns a press into a panel, a dialog, a server
 * request or a wall move. init hangs the menu on the running scene under kTag, where the static
 * functions find it again, and then initMenu or initRBMenu ties it to a building and adds the
 * buttons. The building and the selected wall row are kept as entity ids and looked up at each
 * use, so a building that has vanished gives null. Presses arrive in selectItemEvent, which tells
 * buttons apart by tag; initMenu also starts a repeating refresh that closes the menu once its
 * building is gone.
 */
#include "base/CBuildingMenu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "buildings/TroopsInfoLayer.h"
#include "buildings/UseAccCardLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legionbattle/RBBaseLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

using baserequests::Send;
using baserequests::WithIdentity;
using engine::Vec2;

namespace {

constexpr int kHeadquarters = 10000;
constexpr int kFortress = 10013;
constexpr int kWall = 30000;
// The menu texts used as formats are cut as the printf buffer of 150 bytes
// cut them.
constexpr size_t kFormatLimit = 149;
// Space between neighbouring buttons; unlike the button width, it is not multiplied by the screen
// scale.
constexpr float kGap = 10;
constexpr float kBottom = 5;
// Seconds, as the menu shows the value in minutes and seconds: a fresh cooldown reads 60:00.
constexpr int kSupportCoolDown = 3600;

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

// Ratio of the visible width to the design width: 1920 visible over a design width of 960 gives 2.
// A design width of zero falls back to 1 instead of dividing by it.
float designScaleX() {
  const float visible = engine::Director::getInstance()->getVisibleSize().width;
  return DEFAULT_RESOLUTION.width > 0 ? visible / DEFAULT_RESOLUTION.width : 1.0f;
}

// Fname of the level-1 row of the building's kind.
std::string buildingName(int nameId) {
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow* row = table != nullptr ? table->findInfo(nameId, 1) : nullptr;
  return row != nullptr ? CBuildingData::getName(*row) : std::string();
}

// A message text used as a format with the values given; the bare text
// when the text is not a format of those values.
std::string formatText(int textId, const std::vector<int>& numbers, const std::string& name) {
  const std::string pattern = CMsgTxt::getMsgTxt(textId);
  std::string out;
  if (!ShareFunction::formatIntsText(pattern, numbers, name, out, kFormatLimit)) return pattern;
  return out;
}

// The open menu when it still belongs to that building: a dialog's OK
// acts on the building it was opened for, or not at all.
CBuildingMenu* menuOf(int entityId) {
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  CBuildingUnit* building = menu != nullptr ? menu->getBuilding() : nullptr;
  return building != nullptr && building->getEntityID() == entityId ? menu : nullptr;
}

}  // namespace

CBuildingMenu* CBuildingMenu::create() { return engine::createNode<CBuildingMenu>(); }

// The old menu must go before this one is added, since both use the same tag and a lookup by tag
// returns a single child. The menu adds itself to the scene, so callers must not add it again.
// Without a running scene init fails.
bool CBuildingMenu::init() {
  if (!engine::Layer::init()) return false;
  removeMenu();
  engine::Scene* scene = runningScene();
  if (scene == nullptr) return false;
  setTag(kTag);
  scene->addChild(this, kTag);
  return true;
}

// A node of another type under the same tag counts as no menu.
CBuildingMenu* CBuildingMenu::getMenu() {
  engine::Scene* scene = runningScene();
  return scene != nullptr ? dynamic_cast<CBuildingMenu*>(scene->getChildByTag(kTag)) : nullptr;
}

// Tells the script first, while the menu is still in the scene, and then looks the tag up again.
// The pointer is only compared until that lookup proves the node is still there. A member function
// that calls this must not touch the menu afterwards, as removal can destroy it.
void CBuildingMenu::removeMenu() {
  engine::Scene* scene = runningScene();
  if (scene == nullptr) return;
  engine::Node* menu = scene->getChildByTag(kTag);
  if (menu == nullptr) return;
  LuaFunc::callBuildMenuRemove();
  // The script may have removed it already.
  if (scene->getChildByTag(kTag) == menu) menu->removeFromParent();
}

void CBuildingMenu::showMenu(bool visible) {
  if (CBuildingMenu* menu = getMenu()) menu->setVisible(visible);
}

// The flag is needed beside the id because the id is set to 0 when there is no building, so 0
// alone would not say which case holds.
CBuildingUnit* CBuildingMenu::getBuilding() const {
  return m_bHasBuilding ? CUnitMgr::buildingById(m_nEntityID) : nullptr;
}

// Pieces that no longer exist are left out, so the result can be shorter than m_vecWallRow;
// turnWallRow compares the two sizes to notice this.
std::vector<CBuildingUnit*> CBuildingMenu::getWallRow() const {
  std::vector<CBuildingUnit*> out;
  for (int id : m_vecWallRow)
    if (CBuildingUnit* piece = CUnitMgr::buildingById(id)) out.push_back(piece);
  return out;
}

int CBuildingMenu::getNameID() {
  CBuildingUnit* building = getBuilding();
  return building != nullptr ? building->getNameID() : 0;
}

// Returns true only when the menu had a building and that building has vanished; a menu that never
// had one stays open and gives false. After true the caller has to return at once, since the menu
// may have been destroyed.
bool CBuildingMenu::closeWhenGone() {
  if (!m_bHasBuilding || getBuilding() != nullptr) return false;
  engine::log("building menu: its building %d is gone", m_nEntityID);
  unscheduleAllCallbacks();
  // Another menu may hold the tag by now; the script is told of a removal only if this is the one
  // found in the scene.
  if (getParent() != nullptr && getParent()->getChildByTag(kTag) == this) {
    LuaFunc::callBuildMenuRemove();
    removeFromParent();
  }
  return true;
}

// A missing picture gives an empty sprite, so the button still exists and keeps its place in the
// row. The item number becomes the tag, which both selectItemEvent and the getChildByTag lookups
// depend on.
engine::ui::Widget* CBuildingMenu::makeItem(const char* picture, int item) {
  auto look = [picture] {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture);
    return sprite != nullptr ? sprite : engine::Sprite::create();
  };
  CNodeButton* button = CNodeButton::create(look(), nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setTag(item);
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectItemEvent(sender, type);
      });
  return button;
}

// Centres the row and makes the buttons children of the menu. With a visible width of 960, a
// scaled button width of 100 and three buttons, the total is 3 * 100 + 2 * 10 = 320, so the left
// edges fall at 320, 430 and 540. An empty list adds nothing.
void CBuildingMenu::layOut(const std::vector<engine::ui::Widget*>& buttons, float y) {
  const float sx = designScaleX();
  const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
  // One picture sets the spacing for the whole row, whatever the sizes of the other pictures.
  engine::Sprite* probe = engine::Sprite::createWithSpriteFrameName("gncd_jzxx_btn.png");
  if (probe == nullptr) probe = engine::Sprite::create();
  probe->setScale(sx);
  const float w = probe->getBoundingBox().size.width;
  const int n = static_cast<int>(buttons.size());
  const float total = w * static_cast<float>(n) + kGap * static_cast<float>(n - 1);
  const float x0 = visibleWidth / 2 - total / 2;
  for (int i = 0; i < n; ++i) {
    engine::ui::Widget* button = buttons[static_cast<size_t>(i)];
    button->setScale(sx);
    button->setAnchorPoint(Vec2(0, 0));
    button->setPosition(Vec2(x0 + (w + kGap) * static_cast<float>(i), y));
    // Drawing order falls from left to right, so where pictures overlap the left button lies on
    // top: three buttons get 3, 2 and 1.
    addChild(button, n - i);
  }
}

// Picks the buttons once, from the building's state at this moment; later refreshes only change
// the collect button's visibility and the support countdown. A headquarters at level 0 gets no
// buttons, no refresh and no call to the script.
void CBuildingMenu::initMenu(CBuildingUnit* building) {
  m_bHasBuilding = building != nullptr;
  m_nEntityID = building != nullptr ? building->getEntityID() : 0;
  engine::log("initMenu m_pBuilding getEntityID : %d", m_nEntityID);
  if (building == nullptr) return;
  const int nameId = building->getNameID();
  if (nameId == kHeadquarters && building->getLv() == 0) return;

  std::vector<engine::ui::Widget*> buttons;
  auto add = [&](const char* picture, int item) {
    if (engine::ui::Widget* button = makeItem(picture, item)) buttons.push_back(button);
  };
  if (building->getLv() != 0) add("gncd_jzxx_btn.png", ITEM_INFO);
  // While build time remains, the building offers only finishing, the card and cancelling, plus
  // info if it has a level. Upgrade, production and the buttons of special kinds appear only when
  // nothing is being built.
  if (building->getBuildTime() >= 1) {
    add("gncd_ljwc_btn.png", ITEM_FINISH_NOW);
    add("gncd_acc_btn.png", ITEM_ACC_CARD);
    add("gncd_qx_btn.png", ITEM_CANCEL);
  } else {
    msg::resource_info cost;
    // Only the yes or no of getUpgradeCost matters here; the cost it fills in is not shown.
    if (building->getUpgradeCost(cost)) add("gncd_jzsj_btn.png", ITEM_UPGRADE);
    switch (building->getTypeProduce()) {
      case RES_GOLD:
        add("gncd_cjhj_btn.png", ITEM_COLLECT);
        break;
      case RES_STEEL:
        add("gncd_cjgt_btn.png", ITEM_COLLECT);
        break;
      case RES_OIL:
        add("building_collect_atomic.png", ITEM_COLLECT);
        break;
      case RES_ARMY_POINT:
        add("gncd_dwsc_btn.png", ITEM_PRODUCE);
        break;
      case RES_SKILL_POINT:
        add("building_skill.png", ITEM_SKILL);
        break;
      default:
        break;
    }
    // These checks go by kind and are separate from the switch above, so one building can receive
    // buttons from both.
    if (nameId == 10012) add("gncd_dwsj_btn.png", ITEM_TECH);
    if (nameId == kFortress) {
      add("gncd_qqzy_btn.png", ITEM_SUPPORT);
      add("gncd_jt_btn.png", ITEM_LEGION);
    }
    if (nameId >= 10015 && nameId <= 10018) add("gncd_boss_sj_btn.png", ITEM_BOSS);
    if (nameId == 10011) add("building_skilllvup.png", ITEM_SKILL_UP);
    if (nameId == 10019) add("gncd_mjss_btn.png", ITEM_GENERAL_SEARCH);
    if (nameId == 10020) add("gncd_mjpy_btn.png", ITEM_GENERAL);
    if (nameId == kWall) add("gncd_cqkx_btn.png", ITEM_WALL_SELECT);
  }
  layOut(buttons, kBottom);

  // The button can be found by tag only after layOut has made it a child of the menu. The label
  // hangs on the button, so it moves and scales with it, centred 10 units above its top edge.
  if (engine::Node* support = getChildByTag(ITEM_SUPPORT)) {
    engine::Label* label =
        engine::Label::createWithSystemFont("", "Microsoft YaHei", 30 * uiScale());
    if (label != nullptr) {
      label->setName("time_lab");
      const engine::Size size = support->getContentSize();
      label->setPosition(Vec2(size.width / 2, size.height + 10));
      support->addChild(label);
    }
  }
  // Run once by hand so that the collect button and the countdown are right at once, not 0.1
  // seconds later.
  updateMenuStatus(0);
  schedule([this](float dt) { updateMenuStatus(dt); }, 0.1f, "updateMenuStatus");
  LuaFunc::callBuildMenuOpen(nameId);
  ShareFunction::SoundPlay(102, false);
}

// The menu for the RBBaseLayer screen: a wall gets the row selection button, any other building
// leaves the menu empty. No refresh is scheduled here, so a vanished building is noticed only at
// the next press.
void CBuildingMenu::initRBMenu(CBuildingUnit* building) {
  m_bHasBuilding = building != nullptr;
  m_nEntityID = building != nullptr ? building->getEntityID() : 0;
  if (building == nullptr || building->getNameID() != kWall) return;
  std::vector<engine::ui::Widget*> buttons;
  if (engine::ui::Widget* button = makeItem("gncd_cqkx_btn.png", ITEM_WALL_SELECT))
    buttons.push_back(button);
  layOut(buttons, 215 * uiScale());
  ShareFunction::SoundPlay(102, false);
  setLocalZOrder(1038);
}

// The collect button is hidden rather than removed, so it can return as soon as the building can
// be collected from again.
void CBuildingMenu::updateMenuStatus(float /*dt*/) {
  if (closeWhenGone()) return;
  CBuildingUnit* building = getBuilding();
  if (engine::Node* collect = getChildByTag(ITEM_COLLECT))
    collect->setVisible(building != nullptr && building->canCollect());
  if (engine::Node* support = getChildByTag(ITEM_SUPPORT)) {
    if (auto* label = dynamic_cast<engine::Label*>(support->getChildByName("time_lab"))) {
      const int left = IPublicData::m_nlegionSupportTime;
      std::string text;
      // 3599 seconds left reads 59:59 and 65 reads 01:05; below one second the text is empty. The
      // count itself is lowered by CBaseLayer::updateTroopsInfo, not here.
      if (left >= 1) ShareFunction::formatInts("%02d:%02d", {left / 60, left % 60}, text);
      label->setString(text);
    }
  }
}

// Acts on the release of a press only. The entity id is copied early because several cases remove
// the menu or hand work to a dialog that can outlast it.
void CBuildingMenu::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<engine::ui::Widget*>(sender);
  if (button == nullptr || closeWhenGone()) return;
  CBuildingUnit* building = getBuilding();
  // Still needed after closeWhenGone, which lets a menu that never had a building pass.
  if (building == nullptr) return;
  const int entityId = building->getEntityID();
  switch (button->getTag()) {
    case ITEM_INFO:
    case ITEM_UPGRADE:
      // The panel opens before the menu is removed because showUpgradeLayer still reads the
      // building and the wall row from this menu.
      showUpgradeLayer(building->getNameID(), button->getTag() == ITEM_INFO
                                                  ? BaseInfoLayer::VIEW_INFO
                                                  : BaseInfoLayer::VIEW_UPGRADE);
      removeMenu();
      return;
    case ITEM_FINISH_NOW: {
      // The build time is capped before it is narrowed to int: 3,000,000,000 seconds is priced as
      // 2,147,483,647 instead of wrapping to a negative number.
      const int price = CSysParam::timeToDiamond(
          static_cast<int>(std::min<long long>(building->getBuildTime(), INT32_MAX)));
      CTipsLayer* tips = CTipsLayer::create();
      if (tips == nullptr) return;
      tips->setTitle(CMsgTxt::getMsgTxt(152));
      tips->setDesc(formatText(153, {price}, buildingName(building->getNameID())));
      tips->setCost(price, RES_DIAMOND);
      // Captures the id and not this, since the menu may be closed or replaced while the dialog is
      // open; menuOf then finds the right one or none.
      tips->setCallFunc([entityId] {
        if (CBuildingMenu* menu = menuOf(entityId)) menu->accomplishUpgrade();
      });
      return;
    }
    case ITEM_COLLECT:
      building->collectResource(true);
      return;
    case ITEM_PRODUCE:
      engine::log("m_pBuilding getEntityID : %d", entityId);
      TroopsProduceLayer::CreateWithID(entityId, BaseInfoLayer::VIEW_PRODUCE);
      removeMenu();
      return;
    case ITEM_TECH:
      TechCenterLayer::createWithType(entityId, BaseInfoLayer::VIEW_TECH);
      removeMenu();
      return;
    case ITEM_SUPPORT:
      requestSupport();
      return;
    case ITEM_LEGION:
      // A member asks the server for the legion through the player's own uid; a player without one
      // gets the search panel.
      if (IPublicData::m_nLegion != 0) {
        auto request = WithIdentity<msg::get_legion_info_send>();
        request.set_target_uid(IPublicData::m_nUID);
        Send(79, request);
      } else {
        LegionSearchLayer::createWithType(LegionSearchLayer::TYPE_LEGIONSEARCH);
      }
      return;
    case ITEM_CANCEL: {
      CTipsLayer* tips = CTipsLayer::create();
      if (tips == nullptr) return;
      const std::string name = buildingName(building->getNameID());
      // A building still at level 0 gets a different question from one that already has a level.
      // Both texts take the name and no numbers.
      tips->setDesc(formatText(building->getLv() != 0 ? 149 : 170, {}, name));
      tips->setCallFunc([entityId] {
        if (CBuildingMenu* menu = menuOf(entityId)) menu->cancelUpgrade();
      });
      return;
    }
    case ITEM_BOSS:
      BossInfoLayer::createWithType(entityId, BaseInfoLayer::VIEW_FUNCTION);
      return;
    case ITEM_WALL_SELECT:
      selectWallRow(button);
      return;
    case ITEM_WALL_TURN:
      turnWallRow();
      return;
    case ITEM_ACC_CARD:
      if (UseAccCardLayer* cards = UseAccCardLayer::create()) cards->setBuildingID(entityId);
      if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setUnitSelect(nullptr);
      return;
    case ITEM_GENERAL_SEARCH:
      GeneralSearchLayer::create();
      return;
    case ITEM_GENERAL:
      GeneralInfoLayer::createWithType(entityId, BaseInfoLayer::VIEW_FUNCTION);
      return;
    default:
      return;
  }
}

// Three outcomes: without a legion only a message appears, with no cooldown running the request
// goes out, and during a cooldown a dialog offers to end it for diamonds.
void CBuildingMenu::requestSupport() {
  CBuildingUnit* building = getBuilding();
  if (building == nullptr) return;
  if (IPublicData::m_nLegion == 0) {
    CPromptMsg::createMsg(478);
    return;
  }
  if (IPublicData::m_nlegionSupportTime < 1) {
    CBuildingData* buildings = CBuildingData::getBuildingData();
    const MapRow* own = buildings != nullptr
                            ? buildings->findInfo(building->getNameID(), building->getLv())
                            : nullptr;
    // A kind and level missing from the building table counts as no capacity.
    const int capacity = own != nullptr ? CBuildingData::getMaxTroops(*own) : 0;
    // Troop counts come from the server: the sum saturates.
    int occupied = 0;
    CCorpsData* corps = CCorpsData::getCorpsData();
    for (const msg::troop_info& troop : IPublicData::m_fortress_info.troops()) {
      const MapRow* row = corps != nullptr ? corps->findInfo(troop.id(), troop.lv()) : nullptr;
      const int population = row != nullptr ? CCorpsData::getPopulation(*row) : 0;
      // Room is counted in population, not heads: 3 troops of population 5 add 15. A troop missing
      // from the table adds 0.
      occupied = saturate::add(occupied, saturate::mul(population, troop.num()));
    }
    auto request = WithIdentity<msg::send_msg_send>();
    msg::msg_info* info = request.mutable_msg();
    info->set_id(0);
    info->set_type(5);
    info->set_time(0);
    info->set_uid(IPublicData::m_nUID);
    info->set_rank(IPublicData::m_nRank);
    info->set_name(IPublicData::m_sNickName);
    info->set_content("");
    info->set_num_max(capacity);
    info->set_num_cur(occupied);
    info->set_legion_id(IPublicData::m_nLegion);
    Send(51, request);
    // The cooldown starts when the request is sent, without waiting for an answer, so a second
    // press already meets it.
    IPublicData::m_nlegionSupportTime = kSupportCoolDown;
    return;
  }
  const int price = CSysParam::timeToDiamond(IPublicData::m_nlegionSupportTime);
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  // With too few diamonds the dialog is only a notice: it gets neither a price nor an action for
  // its OK.
  if (IPublicData::m_nDiamond < price) {
    tips->setDesc(CMsgTxt::getMsgTxt(27));
    return;
  }
  tips->setCost(price, RES_DIAMOND);
  tips->setDesc(formatText(775, {price}, std::string()));
  // Confirming only sends the request; the local countdown is not cleared here.
  tips->setCallFunc([] { Send(38, WithIdentity<msg::reset_support_cd_send>()); });
}

// Selects the whole row around the wall and swaps the pressed button for the turn button. A row of
// fewer than two pieces changes nothing, so the button stays.
void CBuildingMenu::selectWallRow(engine::ui::Widget* pressed) {
  CBuildingUnit* building = getBuilding();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (building == nullptr || units == nullptr) return;
  std::vector<CBuildingUnit*> row;
  units->selectWall(building, row);
  if (row.size() < 2) return;
  m_vecWallRow.clear();
  for (CBuildingUnit* piece : row) m_vecWallRow.push_back(piece->getEntityID());
  // The home base takes the selection if it exists; otherwise the RBBaseLayer in the scene does,
  // which is the case initRBMenu serves.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) {
    base->setMultiSelect(row);
  } else if (engine::Scene* scene = runningScene()) {
    if (auto* editor = dynamic_cast<RBBaseLayer*>(scene->getChildByTag(LAYER_TAG_RB_BATTLE)))
      editor->setMultiSelect(row);
  }
  engine::ui::Widget* turn = makeItem("gncd_cqxz_btn.png", ITEM_WALL_TURN);
  if (turn == nullptr) return;
  // The new button copies scale, position and drawing order from the pressed one, which therefore
  // has to be removed last.
  turn->setScale(pressed->getScale());
  turn->setAnchorPoint(Vec2(0, 0));
  turn->setPosition(pressed->getPosition());
  addChild(turn, pressed->getLocalZOrder());
  pressed->removeFromParent();
}

// Turns the selected row a quarter around its middle piece, which keeps its tile. The order of ids
// in m_vecWallRow is not changed, so a second press can turn the row back.
void CBuildingMenu::turnWallRow() {
  const std::vector<CBuildingUnit*> row = basetiles::endBounce(getWallRow());
  CTileMap* map = CTileMap::getTileMap();
  // A row with a piece gone is not turned.
  if (row.size() < 2 || row.size() != m_vecWallRow.size() || map == nullptr) return;
  const size_t n = row.size();
  const Vec2 m = map->convertMapToTileCoord(row[n / 2]->getPosition());
  const Vec2 p = map->convertMapToTileCoord(row[n / 2 - 1]->getPosition());
  std::vector<Vec2> targets;
  // The middle piece m and its neighbour p show which way the row runs. Tiles (5,4), (5,5), (5,6)
  // share x, so their offsets in y become offsets in x: (4,5), (5,5), (6,5). Turning those takes
  // the second branch and gives the first tiles again. All targets are worked out before anything
  // moves, so a row that fits neither case is left untouched.
  for (CBuildingUnit* piece : row) {
    const Vec2 t = map->convertMapToTileCoord(piece->getPosition());
    if (p.x == m.x) {
      targets.emplace_back(t.x + t.y - m.y, m.y);
    } else if (p.y == m.y) {
      targets.emplace_back(m.x, t.x - m.x + m.y);
    } else {
      return;
    }
  }
  bool allPlaceable = true;
  for (size_t i = 0; i < n; ++i) {
    // canBerth is asked before the move to decide on moveStart, and again after it to judge the
    // new place. A failure does not stop the loop, so the row stays in one line.
    if (row[i]->canBerth()) row[i]->moveStart(true);
    row[i]->moveBuilding(map->convertTileToMapCoord(targets[i]), false);
    allPlaceable = allPlaceable && row[i]->canBerth();
  }
  if (allPlaceable) return;
  // One piece that cannot stand in its new place marks the whole row as not berthed, including the
  // pieces that would fit.
  for (CBuildingUnit* piece : row) piece->setBerth(false);
}

// Maps the building's kind to its panel. Kinds outside these ranges open nothing, and 10015 to
// 10019 have an info view but no upgrade view.
void CBuildingMenu::showUpgradeLayer(int nameId, int view) {
  CBuildingUnit* building = getBuilding();
  if (building == nullptr) return;
  const int entityId = building->getEntityID();
  if (nameId == kHeadquarters) {
    CommandCenterLayer::createWithType(entityId, view);
  } else if (nameId >= 10001 && nameId <= 10004) {
    ResInfoLayer::createWithId(entityId, view);
  } else if (nameId == 10008 || nameId == 10009 || nameId == 10012) {
    TroopsInfoLayer::createWithID(entityId, view);
  } else if (nameId == kFortress) {
    LegionInfoLayer::createWithType(entityId, view);
  } else if (nameId >= 10015 && nameId <= 10019) {
    if (view == BaseInfoLayer::VIEW_INFO) TroopsInfoLayer::createWithID(entityId, view);
  } else if (nameId == 10020) {
    GeneralInfoLayer::createWithType(entityId, view);
  } else if (nameId >= kWall && nameId <= 30010) {
    DefenseInfoLayer* panel = DefenseInfoLayer::createWithType(entityId, view);
    // With a row selected, the panel is given all its remaining pieces; without one it keeps to
    // the single building.
    const std::vector<CBuildingUnit*> row = getWallRow();
    if (panel != nullptr && !row.empty()) panel->setBuildNum(row);
  }
}

// Only asks the server to finish; neither the building nor the menu is changed here.
void CBuildingMenu::accomplishUpgrade() {
  CBuildingUnit* building = getBuilding();
  if (building == nullptr) return;
  auto request = WithIdentity<msg::build_up_finsh_send>();
  request.set_id(building->getEntityID());
  Send(32, request);
}

void CBuildingMenu::cancelUpgrade() {
  CBuildingUnit* building = getBuilding();
  if (building != nullptr) {
    auto request = WithIdentity<msg::cancel_build_wait_send>();
    request.set_id(building->getEntityID());
    Send(35, request);
  }
  // Comes last because it can destroy this menu, and runs even if the building has already gone.
  removeMenu();
}
