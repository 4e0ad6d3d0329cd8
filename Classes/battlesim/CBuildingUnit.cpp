/*
 * Runs a base building from placement through construction, production and battle to replay.
 * Creation loads the level's table row and builds the overlay, arrows and labels; those added
 * through the map's addUI are not children of the building, so moves must carry them along
 * separately. Each tick runs the base entity's step first, then shows the current goal: a build
 * goal counts towards the next level, while an idle goal lets an own building produce into its
 * store. That store is shared by production, collecting, looting and upgrading, and reading it
 * relies on the produce type and capacities taken from the row of the current level. Countdowns on
 * the player's own buildings end with a report to the server, others upgrade locally.
 */
#include "battlesim/CBuildingUnit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "battlesim/BuildingHost.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/ReplaySteps.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "messages/MsgBody.h"
#include "session/ComService.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Value;
using engine::Vec2;

namespace {

constexpr const char* kFont = "Microsoft YaHei";
constexpr float kLabelFont = 20;
constexpr float kCollectFont = 24;
constexpr int kFinishCmd = 34;
constexpr int kCollectCmd = 20;
// Added to the depth that the map gives for the position, so a dragged building is drawn above
// standing ones but still sorts by place among others being dragged.
constexpr int kMovingZ = 1000;
constexpr int kSelectedZ = 1000;
constexpr int kCollectAniZ = 2000;
constexpr int kCollectGoldAni = 43;
constexpr int kCollectSteelAni = 42;
constexpr int kCollectGoldSound = 103;
constexpr int kCollectSteelSound = 104;
constexpr int kBuildOkSound = 121;
constexpr int kRepairAni = 78;
constexpr int kProduceTroopAni = 82;
constexpr int kStoreFullPrompt = 178;
// These kinds get extra work when they upgrade: this one raises the player's troop room and also
// shows the troop counter, the next unlocks troops, and the headquarters refreshes what the shop
// can build.
constexpr int kTroopCapacityKind = 10008;
constexpr int kProductionKind = 10009;
constexpr int kHeadquartersKind = 10000;
constexpr int kDoorOpenStatus = 8;
constexpr int kDoorClosedStatus = 1;
constexpr float kDoorOpenSeconds = 2.0f;
constexpr float kBaseInfoHideDelay = 2.0f;
// The least wait between two collections, in seconds of wall time. The tests use a strict
// greater-than, so exactly 10 seconds is still too early.
constexpr long long kCollectGapSeconds = 10;
const engine::Color3B kCollectColour(0, 255, 0);

// The joint parts by side, and each side's neighbour and opposite side.
const char* const kJointNames[4] = {"left_up", "right_up", "left_down", "right_down"};
// Tile step to the neighbour on one side, and the index of the joint on that neighbour which faces
// back. Side 0 (left_up) steps to x - 1, where the neighbour's side 3 (right_down) touches it. The
// table order must match kJointNames.
struct Seam {
  int dx, dy, opposite;
};
constexpr Seam kSeams[4] = {{-1, 0, 3}, {0, -1, 2}, {0, 1, 1}, {1, 0, 0}};

float fontScale() { return uiScale(); }

// Treats an empty row like a missing one, so callers need a single null test. A null for level + 1
// is also how the code notices that there is no further level.
const MapRow* findRow(int nameId, int level) {
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow* row = table != nullptr ? table->findInfo(nameId, level) : nullptr;
  return row != nullptr && !row->empty() ? row : nullptr;
}

template <class Message>
void sendRequest(int cmd, const Message& message) {
  ComService::ShareComService()->SendRequest(cmd, message);
}

// Fades and lifts a collect animation, then lets it remove itself.
void fadeAway(engine::Node* node) {
  if (node == nullptr) return;
  node->runAction(
      engine::Sequence::create(engine::Spawn::create(engine::FadeOut::create(0.2f),
                                                     engine::MoveBy::create(0.2f, Vec2(0, 50))),
                               engine::RemoveSelf::create()));
}

}  // namespace

// ---- creation -------------------------------------------------------------------------

CBuildingUnit* CBuildingUnit::createBuildingUnit(int camp, int nameId, int lv, const Vec2& pos,
                                                 int entityId, bool occupy) {
  // The new object is not yet in the autorelease pool while it initialises, so a failure can
  // delete it directly. After success the pool owns that reference, and a caller has to retain the
  // building or add it to a parent to keep it.
  auto* building = new CBuildingUnit();
  const bool ok = building->initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
  engine::log("after CBuildingUnit::initBuildindUnit %d", nameId);
  if (!ok) {
    delete building;
    return nullptr;
  }
  building->autorelease();
  return building;
}

// The nodes in these slots hang on the map and not on the building, so destroying the building
// would not take them away. Each drop removes the node from the map and gives back the reference
// that hold() took.
CBuildingUnit::~CBuildingUnit() {
  // A running collect animation finishes and removes itself.
  if (m_pCollectAni != nullptr) m_pCollectAni->release();
  drop(m_pCollectTip);
  drop(m_pBuildOkBtn);
  drop(m_pBuildCancelBtn);
  drop(m_pRepairAni);
  drop(m_pProduceTroopAni);
  drop(m_pTroopIcon);
  drop(m_pBaseInfoLabel);
}

// Puts a node into a slot with a reference of its own and takes the previous one off the screen.
// The early return for the same node matters: without it, drop() would remove the very node that
// is to stay.
void CBuildingUnit::hold(engine::Node*& slot, engine::Node* node) {
  if (slot == node) return;
  if (node != nullptr) node->retain();
  drop(slot);
  slot = node;
}

// The slot is cleared before the removal, so code that runs during it already sees the slot as
// empty. The release comes last because removal gives up the parent's reference, and ours keeps
// the node alive until then.
void CBuildingUnit::drop(engine::Node*& slot) {
  if (slot == nullptr) return;
  engine::Node* node = slot;
  slot = nullptr;
  node->removeFromParent();
  node->release();
}

engine::Label* CBuildingUnit::getBaseInfoLabel() const {
  return static_cast<engine::Label*>(m_pBaseInfoLabel);
}

bool CBuildingUnit::isOwn() { return getCamp() == IPublicData::m_nUID; }

float CBuildingUnit::barHeight() const { return getBloodBarSize().height; }

// Sideways distance of the confirm and cancel buttons from the centre: five bar widths but at
// least 100, scaled and cut to whole units. A bar 30 wide at scale 0.5 gives 150 * 0.5 = 75; a bar
// 10 wide gives 100 * 0.5 = 50.
float CBuildingUnit::buttonOffset() const {
  const float w = std::max(5.0f * getBloodBarSize().width, 100.0f) * unitScale();
  return std::trunc(w);
}

// The order matters. The base init comes first because the later steps read the parts, the
// position must be set before the overlay is laid out around it, and createLabels() must run
// before readLevelRow(), which writes into the info label without a null test.
bool CBuildingUnit::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                     bool occupy) {
  engine::log("before CBuildingUnit::initBuildindUnit");
  if (!CEntity::init(camp, nameId, entityId, lv)) return false;
  // A building at level 0 (being built) reads the table rows of level 1.
  const int level = lv == 0 ? 1 : lv;
  m_pMainPart = findMainPicture();
  CEntity::setPosition(pos, occupy);
  m_vOriginPos = pos;
  createOverlayAndArrows();
  readFootprintCorners(nameId);
  for (const char* name :
       {"airfloor", "tankfloor", "left_up", "right_up", "left_down", "right_down"}) {
    if (CUnitPart* part = getPart(name)) part->setPartsVisible(false);
  }
  createLabels(pos);
  readLevelRow(nameId, level, pos);
  // The value 9 stands for all four sides. For kinds other than walls the call returns at once.
  checkRampart(9);
  return true;
}

engine::Sprite* CBuildingUnit::findMainPicture() const {
  // The chassis or body part, else the first part.
  CUnitPart* main = getPart("chasis");
  if (main == nullptr) main = getPart("body");
  if (main == nullptr && !getParts().empty()) main = getParts().front();
  return main != nullptr ? main->getMainPart() : nullptr;
}

// Lays one marker sprite per footprint tile and an arrow on each of the four slanted edges. Both
// groups start hidden; moving and selecting show them.
void CBuildingUnit::createOverlayAndArrows() {
  m_pChassisNode = engine::Node::create();
  if (m_pMainPart != nullptr) {
    const engine::Size size = m_pMainPart->getContentSize();
    m_pChassisNode->setPosition(Vec2(size.width / 2, size.height / 2));
    m_pMainPart->addChild(m_pChassisNode, 1);
  } else {
    // The same z value as above, but here the node has no offset to the centre of a picture.
    addChild(m_pChassisNode, 1);  // no picture to hang it on: the building carries it
  }
  m_pArrowNode = engine::Node::create();
  m_pArrowNode->setAnchorPoint(Vec2(0, 0));
  m_pArrowNode->setPosition(Vec2(0, 0));
  addChild(m_pArrowNode, -1);
  createUnableArea();
  if (CTileMap* map = CTileMap::getTileMap()) {
    const Vec2 tile = map->convertMapToTileCoord(getPosition());
    const engine::Size tileSize = map->getTileSize();
    // The extreme points of the footprint, for the arrows on its edges.
    Vec2 top, left, right, bottom;
    // Starting from (0, 0), each tile pushes the four extreme points outwards by one tile size.
    // With a tile size of (40, 20) and a single tile at the building's own position, top becomes
    // (0, 20) and left (-40, 0).
    for (const Vec2& offset : getChassisOffsets()) {
      const Vec2 p = map->convertTileToMapCoord(tile + offset) - getPosition();
      engine::Sprite* sprite = frameSprite("enable.png");
      sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
      sprite->setPosition(p);
      m_pChassisNode->addChild(sprite);
      m_vecChassisSprites.push_back(sprite);
      const Vec2 t = p + Vec2(0, tileSize.height);
      const Vec2 l = p - Vec2(tileSize.width, 0);
      const Vec2 r = p + Vec2(tileSize.width, 0);
      const Vec2 b = p - Vec2(0, tileSize.height);
      if (t.y > top.y) top = t;
      if (l.x < left.x) left = l;
      if (r.x > right.x) right = r;
      if (b.y < bottom.y) bottom = b;
    }
    const int arrows[4] = {67, 68, 69, 70};
    // Each arrow sits halfway between two neighbouring extreme points, clockwise from the upper
    // left. With top (0, 20) and left (-40, 0) the first arrow stands at (-20, 10).
    const Vec2 spots[4] = {(top + left) / 2, (top + right) / 2, (bottom + right) / 2,
                           (bottom + left) / 2};
    for (int i = 0; i < 4; ++i) {
      if (engine::Sprite* arrow = CAnimation::createAnimate(arrows[i], Vec2::ZERO)) {
        arrow->setPosition(spots[i]);
        m_pArrowNode->addChild(arrow);
      }
    }
  }
  m_pChassisNode->setVisible(false);
  m_pArrowNode->setVisible(false);
}

// Turns the configured width and height into the four corners of a diamond around the building's
// position. A scaled size of (80, 40) gives (-40, 0), (0, 20), (40, 0) and (0, -20). Without the
// entry, or with a zero size, the list stays empty and getVecPoints() reports false.
void CBuildingUnit::readFootprintCorners(int nameId) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  engine::Dictionary* info = config != nullptr ? config->getUnitInfo(nameId) : nullptr;
  engine::String* vec = info != nullptr ? info->valueForKey("vec") : nullptr;
  if (vec == nullptr) return;
  const Vec2 wh = ShareFunction::strToPoint(vec->getString().c_str()) * unitScale();
  if (wh == Vec2::ZERO) return;
  m_vecFootprint = {Vec2(-wh.x / 2, 0), Vec2(0, wh.y / 2), Vec2(wh.x / 2, 0), Vec2(0, -wh.y / 2)};
}

// The countdown label is a child and moves with the building, while the info label and the troop
// icon belong to the map's UI and are moved by placeFloatingNodes().
void CBuildingUnit::createLabels(const Vec2& pos) {
  const float h = barHeight();
  const float font = kLabelFont * fontScale();
  m_pBuildTimeLabel = engine::Label::createWithSystemFont("", kFont, font);
  m_pBuildTimeLabel->setPosition(Vec2(0, h));
  m_pBuildTimeLabel->setVisible(false);
  addChild(m_pBuildTimeLabel, 1000);

  engine::Label* info = engine::Label::createWithSystemFont("", kFont, font);
  info->setVisible(false);
  // The label has no parent yet, so this reference is what keeps it alive. readLevelRow() puts it
  // on the map, and only if the table has a row for the level.
  hold(m_pBaseInfoLabel, info);

  engine::Sprite* icon = frameSprite("zjm_ybcsl_tb.png");
  icon->setAnchorPoint(Vec2(1, 0.5f));
  char troops[32];
  std::snprintf(troops, sizeof troops, "(%d/%d)", IPublicData::m_nCurTroops,
                IPublicData::m_nMaxTroops);
  engine::Label* troopLabel = engine::Label::createWithSystemFont(troops, kFont, font);
  troopLabel->setPosition(Vec2(57, 19) * fontScale());
  troopLabel->setAnchorPoint(Vec2(0, 0.5f));
  // Think() finds the label by this name to refresh the numbers, so the two strings must stay
  // equal.
  troopLabel->setName("army_lab");
  icon->addChild(troopLabel);
  icon->setVisible(false);
  hold(m_pTroopIcon, icon);
  if (CTileMap* map = CTileMap::getTileMap()) {
    map->addUI(m_pTroopIcon, pos + Vec2(0, h - 30 * fontScale()));
  }
}

// Takes HP, defence and name from the row of the given level, but the build time from the row
// above it, since a row's time is what it costs to reach that level. At the top level there is no
// such row and m_nUpgradeTime keeps its value.
void CBuildingUnit::readLevelRow(int nameId, int level, const Vec2& pos) {
  const MapRow* row = findRow(nameId, level);
  if (row == nullptr) return;
  setPropValue(PROP_TOTAL_HP, Value(CBuildingData::getHp(*row)));
  setPropValue(PROP_DEFENSE, Value(static_cast<int>(CBuildingData::getProp(*row, "Fdefense"))));
  char text[32];
  std::snprintf(text, sizeof text, "Lv%d", level);
  getBaseInfoLabel()->setString(CBuildingData::getName(*row) + text);
  if (CTileMap* map = CTileMap::getTileMap()) {
    map->addUI(m_pBaseInfoLabel, pos + Vec2(0, barHeight() + 20));
  }
  if (const MapRow* next = findRow(nameId, level + 1)) {
    m_nUpgradeTime = CBuildingData::getTime(*next);
  }
}

// ---- walls ------------------------------------------------------------------------------

void CBuildingUnit::checkRampart(int side) {
  if (getType() != UNIT_WALL) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const Vec2 tile = map->convertMapToTileCoord(getPosition());
  for (int s = 0; s < 4; ++s) {
    if (side != s && side != 9) continue;
    const Vec2 next =
        tile + Vec2(static_cast<float>(kSeams[s].dx), static_cast<float>(kSeams[s].dy));
    auto* other = dynamic_cast<CBuildingUnit*>(map->getOccupy(next));
    if (other == nullptr || other == this || other->getType() != UNIT_WALL) {
      // With no wall on this side, the own joint disappears. The test for `other == this` keeps a
      // wall from joining itself.
      showDoor(s, false);
      continue;
    }
    const int own = getLv();
    const int theirs = other->getLv();
    // The wall of the higher level shows the joint, and equal levels show both. With own level 3
    // and theirs 2, this side is shown and the facing one hidden; with 2 and 3 it is the other way
    // round.
    showDoor(s, theirs <= own);
    other->showDoor(kSeams[s].opposite, theirs >= own);
  }
}

void CBuildingUnit::showDoor(int side, bool visible) {
  if (side < 0 || side > 3) return;
  if (CUnitPart* part = getPart(kJointNames[side])) part->setPartsVisible(visible);
}

// ---- placement and moving ---------------------------------------------------------------

void CBuildingUnit::createUnableArea() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const Vec2 tile = map->convertMapToTileCoord(getPosition());
  for (const Vec2& offset : getChassisOffsets()) {
    if (map->isBuildingArea(tile + offset)) map->setUnabled(tile + offset);
  }
}

// Compares against the footprint at the building's current position, which during a drag is the
// dragged one and not m_vOriginPos.
bool CBuildingUnit::isOccupyByBuilding(const Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return false;
  const Vec2 own = map->convertMapToTileCoord(getPosition());
  for (const Vec2& offset : getChassisOffsets()) {
    if (own + offset == tile) return true;
  }
  return false;
}

// Begins a drag: the tile overlay appears, the arrows go and the building rises above the others.
// Pass freeTiles as false when the building holds no tiles to give back, otherwise the old
// footprint is released here.
void CBuildingUnit::moveStart(bool freeTiles) {
  m_bMoving = true;
  if (m_pChassisNode != nullptr) m_pChassisNode->setVisible(true);
  if (m_pMainPart != nullptr) m_pMainPart->setVisible(true);
  if (m_pArrowNode != nullptr) m_pArrowNode->setVisible(false);
  CTileMap* map = CTileMap::getTileMap();
  if (map != nullptr) setLocalZOrder(map->getOrderByPoint(getPosition()) + kMovingZ);
  if (freeTiles) {
    freeChassis(getPosition());
    if (getType() == UNIT_WALL) {
      // The wall is reported by the place where it last settled, which m_vOriginPos keeps until
      // moveEnd() overwrites it.
      if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->destroyWall(m_vOriginPos);
    }
  } else {
    engine::log("No freeChassis()");
  }
}

// Moves the nodes that live on the map's UI layer. The offsets repeat those used where each node
// is created, so a change in one place has to be made in both, or the node jumps on the first
// move.
void CBuildingUnit::placeFloatingNodes(const Vec2& pos) {
  const float h = barHeight();
  const float w = buttonOffset();
  if (m_pCollectTip != nullptr) m_pCollectTip->setPosition(pos + Vec2(0, h));
  if (m_pBuildOkBtn != nullptr) m_pBuildOkBtn->setPosition(pos + Vec2(w, h));
  if (m_pBuildCancelBtn != nullptr) m_pBuildCancelBtn->setPosition(pos + Vec2(-w, h));
  if (m_pBaseInfoLabel != nullptr) m_pBaseInfoLabel->setPosition(pos + Vec2(0, h + 20));
  if (m_pTroopIcon != nullptr) m_pTroopIcon->setPosition(pos + Vec2(0, h - 30 * fontScale()));
  if (m_pRepairAni != nullptr) m_pRepairAni->setPosition(pos);
  if (m_pProduceTroopAni != nullptr) m_pProduceTroopAni->setPosition(pos + Vec2(0, h));
}

// One step of a drag. It moves without claiming tiles and then tests the footprint: a single tile
// outside the building area or occupied by something else is enough to refuse it. The answer goes
// to the overlay colour and to m_bCanBerth.
void CBuildingUnit::moveBuilding(const Vec2& pos, bool /*unused*/) {
  CEntity::setPosition(pos, false);
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  setLocalZOrder(map->getOrderByPoint(pos) + kMovingZ);
  placeFloatingNodes(pos);
  bool free = true;
  const Vec2 tile = map->convertMapToTileCoord(pos);
  for (const Vec2& offset : getChassisOffsets()) {
    const Vec2 t = tile + offset;
    if (!map->isBuildingArea(t) || map->isOccupy(t, this)) {
      free = false;
      break;
    }
  }
  setChassisEnabled(free);
  m_bCanBerth = free;
}

void CBuildingUnit::setChassisEnabled(bool enabled) {
  // A drag calls this on every step, so an unchanged state returns before any sprite is touched.
  if (enabled == m_bChassisEnabled) return;
  m_bChassisEnabled = enabled;
  for (engine::Sprite* sprite : m_vecChassisSprites)
    sprite->setSpriteFrame(enabled ? "enable.png" : "unable.png");
}

void CBuildingUnit::setBerth(bool canBerth) {
  m_bCanBerth = canBerth;
  setChassisEnabled(canBerth);
}

// Settles the building where it stands, making that the place backPosition() returns to. It does
// not consult m_bCanBerth, so the caller has to decide beforehand whether the spot is allowed.
void CBuildingUnit::moveEnd(bool hideArrows) {
  m_vOriginPos = getPosition();
  GOAL* goal = getCurrentGoal();
  // A building at level 0 with no build goal has been placed but not confirmed, so its tile
  // overlay stays visible.
  if (getLv() > 0 || (goal != nullptr && goal->type == GOAL_BUILD)) {
    if (m_pChassisNode != nullptr) m_pChassisNode->setVisible(false);
    if (m_pMainPart != nullptr) m_pMainPart->setVisible(true);
    if (m_pArrowNode != nullptr && !hideArrows) m_pArrowNode->setVisible(true);
  }
  m_bMoving = false;
  // Now the tiles are claimed again. The joints follow after that, because checkRampart() looks at
  // both the position and the occupied tiles.
  CEntity::setPosition(m_vOriginPos, true);
  checkRampart(9);
}

// Ends a drag at the last settled place. Going through moveBuilding() brings the floating nodes
// and the overlay colour back as well, before moveEnd() claims the tiles.
void CBuildingUnit::backPosition(bool hideArrows) {
  moveBuilding(m_vOriginPos, true);
  moveEnd(hideArrows);
}

// A selected building gets a fixed depth; deselecting works out the depth from its position again,
// so a move made in between is taken into account.
void CBuildingUnit::setSelect(bool selected, bool hideArrows) {
  CEntity::setSelect(selected);
  if (m_pArrowNode != nullptr) m_pArrowNode->setVisible(selected && !hideArrows);
  if (selected) {
    setLocalZOrder(kSelectedZ);
  } else if (CTileMap* map = CTileMap::getTileMap()) {
    setLocalZOrder(map->getOrderByPoint(getPosition()));
  }
}

void CBuildingUnit::addBuildMenu() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const float h = barHeight();
  const float w = buttonOffset();
  // The press reaches the home base as it is when the button is pressed.
  const CNodeButton::PressCallback press = [](engine::Ref* sender) {
    if (BuildingHost* base = BuildingHost::current()) base->selectItemEvent(sender);
  };
  auto make = [&](const char* frame, const char* name, const Vec2& anchor,
                  const Vec2& at) -> engine::Node* {
    CNodeButton* button =
        CNodeButton::create(frameSprite(frame), frameSprite(frame), frameSprite(frame));
    if (button == nullptr) return nullptr;
    button->setName(name);
    setUserInt(button, getEntityID());
    button->setAnchorPoint(anchor);
    button->setPressCallback(press);
    map->addUI(button, at);
    return button;
  };
  // hold() takes an earlier button off the map, so calling this twice does not leave two menus. If
  // a button could not be made, its slot ends up null.
  hold(m_pBuildCancelBtn,
       make("zjm_qxjz_btn.png", "build_cancel", Vec2(0, 0.5f), getPosition() + Vec2(-w, h)));
  hold(m_pBuildOkBtn,
       make("zjm_qdjz_btn.png", "build_ok", Vec2(1, 0.5f), getPosition() + Vec2(w, h)));
}

// Unlike drop(), this leaves the removal to an action, so a button whose own press led here is not
// taken off its parent in the middle of that press. The map's reference keeps it alive until the
// action runs, and the null slot makes a second call do nothing.
void CBuildingUnit::removeBuildMenu() {
  for (engine::Node** slot : {&m_pBuildCancelBtn, &m_pBuildOkBtn}) {
    if (*slot == nullptr) continue;
    (*slot)->runAction(engine::RemoveSelf::create());
    (*slot)->release();
    *slot = nullptr;
  }
}

// ---- labels -------------------------------------------------------------------------------

void CBuildingUnit::setBaseInfoVisible(bool visible) {
  if (m_pBaseInfoLabel != nullptr) m_pBaseInfoLabel->setVisible(visible);
}

bool CBuildingUnit::isBaseInfoVisible() const {
  return m_pBaseInfoLabel != nullptr && m_pBaseInfoLabel->isVisible();
}

void CBuildingUnit::delayHideBaseInfo() {
  setBaseInfoVisible(true);
  // Dropping a pending timer first restarts the wait, so repeated calls keep the label up for 2
  // seconds after the last one.
  unschedule(engine_schedule_selector(CBuildingUnit::updateBaseInfoHide));
  scheduleOnce(engine_schedule_selector(CBuildingUnit::updateBaseInfoHide), kBaseInfoHideDelay);
}

void CBuildingUnit::updateBaseInfoHide(float /*dt*/) {
  // A building selected in the meantime keeps its label.
  if (!getPropValue(PROP_SELECTED).asBool()) setBaseInfoVisible(false);
}

// ---- build and upgrade ----------------------------------------------------------------------

void CBuildingUnit::setBuildTime(long elapsed) {
  if (const MapRow* row = findRow(getNameID(), getLv() + 1)) {
    m_nUpgradeTime = CBuildingData::getTime(*row);
  }
  ChangeGoal(newGoal(GOAL_BUILD, nullptr, Vec2::ZERO, 0, static_cast<float>(elapsed)));
  m_bFinishSent = false;
}

// Seconds left, or 0 without a build goal. With an upgrade time of 600 and a timer at 45 it gives
// 555; once the countdown is overdue the result can be negative.
long long CBuildingUnit::getBuildTime() {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr || goal->type != GOAL_BUILD) return 0;
  return static_cast<long long>(static_cast<double>(m_nUpgradeTime) - goal->timer);
}

// Shows the remaining time in whole seconds: 90 seconds in total with 30.5 elapsed leaves 59. It
// is called every tick, and comparing the text first means the label is rebuilt only when what it
// shows changes.
void CBuildingUnit::DrawBuildTime(float elapsed) {
  if (static_cast<double>(elapsed) > static_cast<double>(m_nUpgradeTime)) return;
  const long left = static_cast<long>(static_cast<double>(m_nUpgradeTime) - elapsed);
  const std::string text = ShareFunction::formatTime(left);
  if (m_pBuildTimeLabel == nullptr || !isOwn() || text == m_pBuildTimeLabel->getString()) return;
  m_pBuildTimeLabel->setString(text);
  m_pBuildTimeLabel->setVisible(true);
}

// Drives the countdown as a side effect of the goal check. A build goal never reports itself
// fulfilled here; it ends when another goal replaces it, through accomplishUpgrade(). Only a
// missing goal counts as fulfilled.
bool CBuildingUnit::IsCurrentGoalFulfilled() {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  if (goal->type != GOAL_BUILD) return false;
  const float timer = goal->timer;
  DrawBuildTime(timer);
  const bool due = static_cast<double>(timer) > static_cast<double>(m_nUpgradeTime);
  if (isOwn()) {
    // One report per countdown; the server's answer restarts or ends it.
    if (due && !m_bFinishSent) {
      msg::build_is_finish_send finish;
      finish.set_uid(IPublicData::m_nUID);
      finish.set_session(IPublicData::m_sSession);
      finish.set_id(getEntityID());
      sendRequest(kFinishCmd, finish);
      m_bFinishSent = true;
    }
  } else if (due) {
    accomplishUpgrade(true);  // replaces the goal: `goal` is gone from here on
    // getLv() is read after the upgrade, so a wall finishing its first construction is at level 1
    // and is left out; from level 2 on the unit manager is told.
    if (getType() == UNIT_WALL && getLv() >= 2) {
      if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->upgradeWall(this);
    }
  }
  return false;
}

// Ends a build goal, with a new level if levelUp is set and without one otherwise. A producing
// building begins again with an empty store and a fresh wait before collecting; that has to happen
// before upgradeData(), which hands the store on to setStoreResource().
void CBuildingUnit::accomplishUpgrade(bool levelUp) {
  if (m_pBuildTimeLabel != nullptr) m_pBuildTimeLabel->setVisible(false);
  if (m_nTypeProduce != 0) {
    drop(m_pCollectTip);
    m_storeResource.Clear();
    m_bCollectTips = false;
    m_nLastCollectTime = engine::Clock::wallSeconds();
  }
  if (levelUp) {
    upgradeData();
    LuaFunc::callEntityBuildOK(getNameID());
    ShareFunction::SoundPlay(kBuildOkSound, false);
  }
  // Leaving STATUS_IDLE first makes the parts take the new level's pictures.
  if (getStatus() == STATUS_IDLE) setPropValue(PROP_STATUS, Value(-1));
  Idel();
  // The joints were chosen by comparing the old level with the neighbours, so they are all hidden
  // until checkRampart() compares again.
  for (int side = 0; side < 4; ++side) showDoor(side, false);
}

void CBuildingUnit::setBuildingProp(const MapRow& row) {
  setPropValue(PROP_TOTAL_HP, Value(CBuildingData::getHp(row)));
  setPropValue(PROP_LV, Value(CBuildingData::getLv(row)));
  m_storageMax.Clear();
  CBuildingData::getStorage(row, m_storageMax);
  // The table gives the speed per hour and the tick needs it per second: 1800 an hour becomes 0.5
  // a second.
  m_fResourceProduceSpeed = CBuildingData::getProduceSpeed(row) / 3600.0f;
  char text[32];
  std::snprintf(text, sizeof text, " LV%d", CBuildingData::getLv(row));
  if (m_pBaseInfoLabel != nullptr)
    getBaseInfoLabel()->setString(CBuildingData::getName(row) + text);
}

// Raises the level by one and applies that level's row. Without a row, only the level number rises
// and the properties stay as they are.
void CBuildingUnit::upgradeData() {
  const int nameId = getNameID();
  // What an upgrade changes of the player (store capacities, troop room, the
  // shop count, troop unlocks) follows the player's own buildings only: an
  // attacked or visited base upgrading under the player's eyes is not theirs.
  const bool own = isOwn();
  BuildingHost* base = own ? BuildingHost::current() : nullptr;
  const MapRow* next = findRow(nameId, getLv() + 1);
  if (next == nullptr) {
    setPropValue(PROP_LV, Value(getLv() + 1));
  } else {
    setBuildingProp(*next);
    const int level = getLv();
    m_nUpgradeTime = CBuildingData::getTime(*next);
    // The level has already changed at this point, so the produce type, capacities and speed are
    // read from the new row while the stored amounts stay.
    setStoreResource(m_storeResource);
    if (base != nullptr) base->alterRescuoreStore(nameId, level, true);
    if (own && nameId == kTroopCapacityKind) {
      const long long room = CBuildingData::getMaxTroops(*next);
      if (const MapRow* below = findRow(nameId, level - 1)) {
        // The player's total covers all such buildings, so only the gain over the level below is
        // added: 50 after 30 adds 20. The first level has no row below it and adds its whole room.
        // The addition saturates instead of overflowing.
        IPublicData::m_nMaxTroops =
            saturate::add(IPublicData::m_nMaxTroops, room - CBuildingData::getMaxTroops(*below));
      } else {
        IPublicData::m_nMaxTroops = saturate::add(IPublicData::m_nMaxTroops, room);
      }
    }
    if (nameId == kHeadquartersKind && base != nullptr) base->getShopCanBuildNum();
  }
  if (nameId == kProductionKind && base != nullptr) {
    base->alterTroopsUnlocked(getEntityID(), getLv());
  }
}

// This goal has no end of its own: IsCurrentGoalFulfilled() answers false for it, so the building
// waits until another goal is set.
void CBuildingUnit::waitUpgrade() {
  ChangeGoal(newGoal(GOAL_WAIT_UPGRADE));
  setStatus(STATUS_UPGRADE);
}

// Returns false at the last level and leaves `cost` untouched, so a caller must test the result
// before using it.
bool CBuildingUnit::getUpgradeCost(msg::resource_info& cost) {
  const MapRow* row = findRow(getNameID(), getLv() + 1);
  if (row == nullptr) return false;
  CBuildingData::getCost(*row, cost);
  return true;
}

// ---- per tick -------------------------------------------------------------------------------

bool CBuildingUnit::Think(float dt) {
  if (!CEntity::Think(dt)) return false;
  if (m_pTroopIcon != nullptr) {
    const bool show = getNameID() == kTroopCapacityKind && !m_bPlanBuild && isOwn() && getLv() >= 1;
    if (show) {
      char text[32];
      std::snprintf(text, sizeof text, "(%d/%d)", IPublicData::m_nCurTroops,
                    IPublicData::m_nMaxTroops);
      if (auto* label = dynamic_cast<engine::Label*>(m_pTroopIcon->getChildByName("army_lab")))
        label->setString(text);
    }
    m_pTroopIcon->setVisible(show);
  }
  for (CUnitPart* part : getParts()) part->update(dt);
  GOAL* goal = getCurrentGoal();
  if (goal != nullptr && goal->type == GOAL_BUILD) {
    setStatus(STATUS_STAND);
  } else if (goal != nullptr && goal->type == GOAL_IDLE && isOwn()) {
    productionStep(dt);
  }
  return true;
}

void CBuildingUnit::productionStep(float dt) {
  if (m_nTypeProduce != 0 && m_fResourceProduceSpeed > 0) {
    // A tick usually earns a fraction of a unit, so the fractions add up here: at 0.5 a second and
    // 0.1 second ticks, each adds 0.05. addResource() takes out the whole units and leaves the
    // rest for later ticks.
    m_fProduceRemainder += m_fResourceProduceSpeed * dt;
    addResource(m_fProduceRemainder);
    const long long now = engine::Clock::wallSeconds();
    // The sign appears at a tenth of the capacity, so 50 of 500, and not within the wait after the
    // last collection.
    if (!m_bCollectTips && getProduceResource() >= getMaxStorage() / 10 &&
        now - m_nLastCollectTime > kCollectGapSeconds) {
      // Set even when no button can be made, for example for oil, which has no picture here. The
      // flag is what collectResource() checks, and it also keeps this block from running again
      // every tick.
      m_bCollectTips = true;
      const char* frame = m_nTypeProduce == RES_GOLD    ? "zjm_cjhj_tb.png"
                          : m_nTypeProduce == RES_STEEL ? "zjm_cjgt_tb.png"
                                                        : "";
      CTileMap* map = CTileMap::getTileMap();
      if (*frame != '\0' && map != nullptr && BuildingHost::current() != nullptr) {
        engine::ui::Button* tip = engine::ui::Button::create(
            frame, frame, frame, engine::ui::Widget::TextureResType::PLIST);
        if (tip != nullptr) {
          setUserInt(tip, getEntityID());
          tip->addTouchEventListener(
              [](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                if (BuildingHost* base = BuildingHost::current())
                  base->touchCollectButton(sender, type);
              });
          map->addUI(tip, getPosition() + Vec2(0, barHeight()));
          hold(m_pCollectTip, tip);
        }
      }
    }
  }
  const long long stored = static_cast<long long>(m_storeResource.gold()) + m_storeResource.steel();
  const int max = getMaxStorage();
  // Chooses the fill picture. With a capacity of 100, 0 to 49 gives 0, 50 to 99 gives 1, and 100
  // gives 2. The test for an empty store comes first, since with a capacity of 0 it would
  // otherwise count as full.
  const int look = stored < 1 ? 0 : stored >= max ? 2 : stored >= max / 2 ? 1 : 0;
  for (CUnitPart* part : getParts()) part->ChangeStorage(look);
}

// ---- resources -------------------------------------------------------------------------------

void CBuildingUnit::setStoreResource(msg::resource_info stored) {
  const MapRow* row = findRow(getNameID(), getLv());
  if (row == nullptr) return;
  m_nTypeProduce = CBuildingData::getProduceType(*row);
  m_storageMax.Clear();
  CBuildingData::getStorage(*row, m_storageMax);
  m_fResourceProduceSpeed = CBuildingData::getProduceSpeed(*row) / 3600.0f;
  m_storeResource = stored;
  m_robResource.Clear();
}

// Adds without regard to the building's capacity; only the integer range limits the result.
// addResource() is the one that stops at m_storageMax.
void CBuildingUnit::addStoreResource(int type, int amount) {
  switch (type) {
    case RES_GOLD:
      m_storeResource.set_gold(saturate::add(m_storeResource.gold(), amount));
      break;
    case RES_STEEL:
      m_storeResource.set_steel(saturate::add(m_storeResource.steel(), amount));
      break;
    case RES_OIL:
      m_storeResource.set_oil(saturate::add(m_storeResource.oil(), amount));
      break;
    default:
      break;
  }
}

void CBuildingUnit::addResource(float& produced) {
  // Written as a negation so that NaN is turned away too. Exactly 1.0 also waits for the next
  // tick.
  if (!(produced > 1.0f)) return;
  const float whole = std::floor(produced);
  // The whole part leaves the remainder even if the store has no room for it: with 2.7 produced
  // and 99 of 100 stored, the store becomes 100 and 0.7 remains. Production during a full store is
  // therefore not saved up.
  produced -= whole;
  // Limiting the float first keeps the conversion within range, and the sum in fill() is made in
  // 64 bits, so it cannot overflow before the capacity cuts it.
  const long long n = static_cast<long long>(std::min(whole, 2.0e9f));
  auto fill = [n](int stored, int cap) {
    return static_cast<int>(std::min<long long>(stored + n, cap));
  };
  switch (m_nTypeProduce) {
    case RES_GOLD:
      m_storeResource.set_gold(fill(m_storeResource.gold(), m_storageMax.gold()));
      break;
    case RES_STEEL:
      m_storeResource.set_steel(fill(m_storeResource.steel(), m_storageMax.steel()));
      break;
    case RES_OIL:
      m_storeResource.set_oil(fill(m_storeResource.oil(), m_storageMax.oil()));
      break;
    default:
      break;
  }
}

int CBuildingUnit::getProduceResource() const {
  switch (m_nTypeProduce) {
    case RES_GOLD:
      return m_storeResource.gold();
    case RES_STEEL:
      return m_storeResource.steel();
    case RES_OIL:
      return m_storeResource.oil();
    default:
      return 0;
  }
}

// Gives the first capacity above zero in the order gold, steel, oil, diamond, so the result stands
// for the whole building only when it stores a single kind.
int CBuildingUnit::getMaxStorage() const {
  for (int cap :
       {m_storageMax.gold(), m_storageMax.steel(), m_storageMax.oil(), m_storageMax.diamond()}) {
    if (cap > 0) return cap;
  }
  return 0;
}

bool CBuildingUnit::canCollect() const {
  return getProduceResource() >= 1 &&
         engine::Clock::wallSeconds() - m_nLastCollectTime > kCollectGapSeconds;
}

// Collects when the sign is up or when forced. False means nothing was tried; a building that
// produces nothing answers true without sending a request.
bool CBuildingUnit::collectResource(bool force) {
  if (!m_bCollectTips && !force) return false;
  if (m_nTypeProduce == 0) return true;
  long long amount = 0;
  if (m_nTypeProduce == RES_GOLD) {
    // What the player's own store can still take: 300 stored with gold at 900 of 1000 gives 100.
    // The amount serves the display and the full-store message; the request carries just the
    // building's id, and the player's gold is not changed here. The subtraction is done in 64 bits
    // to avoid overflow.
    amount = std::min<long long>(
        m_storeResource.gold(),
        static_cast<long long>(IPublicData::m_nGoldStore) - IPublicData::m_nGold);
  } else if (m_nTypeProduce == RES_STEEL) {
    amount = std::min<long long>(
        m_storeResource.steel(),
        static_cast<long long>(IPublicData::m_nSteelStore) - IPublicData::m_nSteel);
  }
  drop(m_pCollectTip);
  int aniId = 0;
  int sound = 0;
  if (m_nTypeProduce == RES_STEEL) {
    aniId = kCollectSteelAni;
    sound = kCollectSteelSound;
  } else if (m_nTypeProduce == RES_GOLD) {
    aniId = kCollectGoldAni;
    sound = kCollectGoldSound;
  }
  if (aniId != 0) {
    // The end callback works on the animation itself, never on the building:
    // the animation may outlive it. The box is filled once the animation
    // exists; the animation owns the callback, so the box is valid whenever
    // the callback runs.
    auto box = std::make_shared<engine::Node*>(nullptr);
    CAnimation* ani =
        CAnimation::createAnimation(aniId, Vec2::ZERO, [box](int, const std::string&) {
          fadeAway(*box);
          return false;
        });
    // If the animation cannot be shown, the box stays null and fadeAway() ignores it.
    if (ani != nullptr && getParent() != nullptr) {
      *box = ani;
      ani->setPosition(getPosition());
      getParent()->addChild(ani, kCollectAniZ);
      if (m_pCollectAni != nullptr) m_pCollectAni->release();  // an older one ends on its own
      // This reference keeps m_pCollectAni a valid pointer after the animation has removed itself
      // from the scene.
      ani->retain();
      m_pCollectAni = ani;
      // No number is shown when the player's store is full or above its limit, where the amount is
      // zero or negative.
      if (amount > 0) {
        engine::Label* label = engine::Label::createWithSystemFont(std::to_string(amount), kFont,
                                                                   kCollectFont * fontScale());
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(50, 183) * unitScale());
        label->setColor(kCollectColour);
        label->setVisible(false);
        ani->addChild(label);
        label->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.6f),
            engine::CallFuncN::create([](engine::Node* node) { node->setVisible(true); })));
      }
    }
    ShareFunction::SoundPlay(sound, false);
  }
  msg::get_resource_send request;
  request.set_uid(IPublicData::m_nUID);
  request.set_session(IPublicData::m_sSession);
  request.set_id(getEntityID());
  sendRequest(kCollectCmd, request);
  // Has to come before the store is cleared, since it compares the amount with what is stored.
  // With 100 of 300 fitting, the message appears.
  if (amount < getProduceResource()) CPromptMsg::createMsg(kStoreFullPrompt);
  m_storeResource.Clear();
  m_bCollectTips = false;
  m_nLastCollectTime = engine::Clock::wallSeconds();
  return true;
}

bool CBuildingUnit::callbackCollectEnd(int /*kind*/, std::string /*name*/) {
  fadeAway(m_pCollectAni);
  return false;
}

void CBuildingUnit::showCollectNum(engine::Node* label) {
  if (label != nullptr) label->setVisible(true);
}

void CBuildingUnit::callbackMoveEnd(engine::Node* node) {
  if (node != nullptr) node->runAction(engine::RemoveSelf::create());
}

// ---- production visuals -----------------------------------------------------------------------

void CBuildingUnit::produceItem(int unitNameId) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  const bool air = config != nullptr && config->GetUnitType(unitNameId) == UNIT_AIR;
  if (CUnitPart* door = getPart(air ? "topdoor" : "bottomdoor")) door->SetStatus(kDoorOpenStatus);
  runAction(engine::Sequence::create(
      engine::DelayTime::create(kDoorOpenSeconds),
      engine::CallFuncN::create([this](engine::Node* node) { doorClose(node); })));
}

void CBuildingUnit::doorClose(engine::Node* /*node*/) {
  // Closes both doors, as the timer does not record which one was opened; a building without one
  // of them skips it.
  for (const char* name : {"topdoor", "bottomdoor"}) {
    if (CUnitPart* door = getPart(name)) door->SetStatus(kDoorClosedStatus);
  }
}

void CBuildingUnit::placeUnit(bool air, bool tank) {
  if (CUnitPart* floor = getPart("airfloor")) floor->setPartsVisible(air);
  if (CUnitPart* floor = getPart("tankfloor")) floor->setPartsVisible(tank);
}

void CBuildingUnit::addRepairAni() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  if (engine::Sprite* ani = CAnimation::createAnimate(kRepairAni, Vec2::ZERO)) {
    map->addUI(ani, getPosition());
    // A second call replaces the running animation, whereas addProduceTroopAni() keeps the one
    // already there.
    hold(m_pRepairAni, ani);
  }
}

void CBuildingUnit::removeRepairAni() { drop(m_pRepairAni); }

void CBuildingUnit::addProduceTroopAni() {
  if (m_pProduceTroopAni != nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  if (engine::Sprite* ani = CAnimation::createAnimate(kProduceTroopAni, Vec2::ZERO)) {
    map->addUI(ani, getPosition() + Vec2(0, barHeight()));
    hold(m_pProduceTroopAni, ani);
  }
}

void CBuildingUnit::removeProduceTroopAni() { drop(m_pProduceTroopAni); }

// ---- battle -------------------------------------------------------------------------------------

void CBuildingUnit::delHp(int damage, CEntity* attacker) {
  if (isDead() || isInvincible()) return;
  // Read before the damage is applied, because the share is measured against the HP the hit finds.
  const double hp = getCurrentHp();
  struct Loot {
    int kind;
    int (msg::resource_info::*get)() const;
    void (msg::resource_info::*set)(int32_t);
  };
  static constexpr Loot kLoot[3] = {
      {RES_GOLD, &msg::resource_info::gold, &msg::resource_info::set_gold},
      {RES_OIL, &msg::resource_info::oil, &msg::resource_info::set_oil},
      {RES_STEEL, &msg::resource_info::steel, &msg::resource_info::set_steel},
  };
  for (const Loot& loot : kLoot) {
    const int stored = (m_storeResource.*loot.get)();
    if (stored <= 0) continue;
    // The share of the store that this hit's share of the HP is worth, at
    // least 1. A building held alive below 1 HP gives the minimum.
    const double share = hp >= 1 ? static_cast<double>(stored) / hp * damage : 0.0;
    const double wanted = std::max(share, 1.0);
    // A hit worth more than the remaining HP is cut to what is stored, which also keeps the
    // conversion to int in range. A tiny share such as 3 / 1000 * 10 = 0.03 still takes 1.
    const int robbed = wanted >= stored ? stored : static_cast<int>(wanted);
    if (m_pCallBack != nullptr) m_pCallBack->hpDelCallback(this, loot.kind, robbed);
    (m_storeResource.*loot.set)(stored - robbed);
    (m_robResource.*loot.set)(saturate::add((m_robResource.*loot.get)(), robbed));
  }
  CEntity::delHp(damage, attacker);
  if (isDead()) {
    if (m_pBuildTimeLabel != nullptr) m_pBuildTimeLabel->setVisible(false);
    if (m_pTroopIcon != nullptr) m_pTroopIcon->setVisible(false);
  }
}

// Hides the countdown here as well, for deaths that do not come through delHp(), such as one taken
// from a recording.
void CBuildingUnit::setDead() {
  CEntity::setDead();
  if (m_pBuildTimeLabel != nullptr) m_pBuildTimeLabel->setVisible(false);
}

bool CBuildingUnit::deadEnd(int /*kind*/, std::string /*name*/) {
  setVisible(true);
  return true;
}

void CBuildingUnit::refreshTarget(CEntity* gone) { dropGoalsAimedAt(gone); }

// Appends the corners in map coordinates without clearing `out`, so the caller may gather several
// shapes. False means there is no footprint and nothing was added.
bool CBuildingUnit::getVecPoints(std::vector<Vec2>& out) {
  if (m_vecFootprint.empty()) return false;
  for (const Vec2& p : m_vecFootprint) out.push_back(p + getPosition());
  return true;
}

// Replay handles one recorded step per call, always the head of the list. A dead building leaves
// the remaining steps alone.
void CBuildingUnit::doActionList(float clock, float /*dt*/) {
  if (m_actionList.empty() || isDead()) return;
  const msg::entity_action& step = m_actionList.Get(0);
  switch (step.type()) {
    case ACTION_NONE:
    case ACTION_MOVE:
      // A building does not walk, so these steps are discarded without waiting for their time.
      // `step` refers into the list and must not be used after this call.
      ReplaySteps::dropHead(m_actionList);
      break;
    case ACTION_DEAD:
      takeRecordedDeath(clock);
      break;
    default:
      ReplaySteps::giveWay(m_actionList, clock, getEntityID());
      break;
  }
}
