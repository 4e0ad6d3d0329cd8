/*
 * Builds the map of a battle or base and handles its display, zoom and tiles. initWithMap nests
 * the tiled map in the background and hangs units, marks and UI on the tiled map, so pan, pinch
 * and centring only have to move or scale the background. Occupancy, tile and path questions go to
 * the TileGrid made from the map's data. Many of these calls use the grid without a check, so they
 * need a map whose initialisation succeeded. The map initialised last becomes the shared current
 * one.
 */
#include "battlesim/CTileMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battlesim/CAstar.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "data/CLoginConfig.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"

using engine::Node;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

CTileMap* CTileMap::m_pTileMap = nullptr;
// Goes up with each map that becomes current, so a change can be noticed even if the new map has
// the old one's address.
uint64_t CTileMap::m_nGeneration = 0;

namespace {

constexpr int kUiOrder = 10010;

// Zoom factors of the chosen resolution entry of the login configuration.
// Without a loaded configuration (or with a factor that is not above 0,
// which would collapse the map) the map stays at its cover scale.
float initialZoom() {
  CLoginConfig* config = CLoginConfig::getLoginConfig();
  float zoom = config != nullptr ? config->getInitScale() : 1.0f;
  return zoom > 0 ? zoom : 1.0f;
}

float maximumZoom() {
  CLoginConfig* config = CLoginConfig::getLoginConfig();
  float zoom = config != nullptr ? config->getMaxScale() : 1.0f;
  return zoom > 0 ? zoom : 1.0f;
}

// The background picture of a map type, formatted with the resolution class.
std::string backgroundName(int mapType) {
  char name[32];
  switch (mapType) {
    case 0:
    case 1:
      std::snprintf(name, sizeof name, "zd_zjd_bg@%d.png", RESOLUTION);
      break;
    case 2:
      std::snprintf(name, sizeof name, "zd_jd_bg@%d.png", RESOLUTION);
      break;
    case 1000:
      std::snprintf(name, sizeof name, "zd_jjc2_bg@%d.png", RESOLUTION);
      break;
    case 1001:
      std::snprintf(name, sizeof name, "zd_jjc1_bg@%d.png", RESOLUTION);
      break;
    case 1002:
      std::snprintf(name, sizeof name, "zd_bossz_bg@%d.png", RESOLUTION);
      break;
    default:
      std::snprintf(name, sizeof name, "zd_zjd_%d_bg@%d.png", mapType, RESOLUTION);
      break;
  }
  return name;
}

// The pattern is a printf format that takes one int; a result longer than 255 characters is cut.
std::string withResolution(const char* pattern) {
  char name[256];
  std::snprintf(name, sizeof name, pattern, RESOLUTION);
  return name;
}

}  // namespace

CTileMap* CTileMap::createWithMap(int mapType, const char* tmxPattern, float scale, bool baseMode) {
  CTileMap* map = new CTileMap();
  if (map->initWithMap(mapType, tmxPattern, scale, baseMode)) {
    map->autorelease();
    return map;
  }
  // A failed map still holds its creation reference. Dropping it runs the destructor, which leaves
  // an earlier current map in place.
  map->release();
  return nullptr;
}


// Compares first, so letting go of an old map does not clear a newer one already registered.
void CTileMap::forgetCurrent(const CTileMap* map) {
  if (m_pTileMap == map) m_pTileMap = nullptr;
}

CTileMap::~CTileMap() {
  engine::log("~CTileMap1");
  // Borrowed from the grid through getAstar, so it is cleared before the grid is freed.
  m_pAstar = nullptr;
  m_pGrid.reset();
  if (m_pTileMap == this) m_pTileMap = nullptr;
  engine::log("~CTileMap2");
}

bool CTileMap::initWithMap(int mapType, const char* tmxPattern, float /*scale*/, bool baseMode) {
  if (!engine::Layer::init()) return false;
  m_bBaseMode = baseMode;

  const std::string bgName = backgroundName(mapType);
  m_pBackground = Sprite::create(bgName);
  if (m_pBackground == nullptr) {
    engine::log("TMXTiledMap Sprite::create fail %s", bgName.c_str());
    return false;
  }
  // The picture's name decides the chassis: types 0, 1 and the default case contain _zjd_ and give
  // zjd, while types 2 and 1000 to 1002 give jd.
  m_sChasisName = bgName.find("_zjd_") != std::string::npos ? "zjd" : "jd";
  const Size content = m_pBackground->getContentSize();
  const Vec2 centre(content.width / 2, content.height / 2);
  m_pBackground->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBackground->setPosition(centre);
  addChild(m_pBackground);
  engine::log("TMXTiledMap Sprite::create %s", bgName.c_str());

  const Size bounds = m_pBackground->getBoundingBox().size;

  // Without its map node the layer has nothing to convert, hold or find paths
  // on, so initialisation fails.
  const std::string tmxName = withResolution(tmxPattern);
  m_pMap = engine::TMXTiledMap::create(tmxName);
  if (m_pMap == nullptr) {
    engine::log("TMXTiledMap::create fail %s", tmxName.c_str());
    return false;
  }
  m_pMap->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pMap->setPosition(centre);
  m_pBackground->addChild(m_pMap);
  engine::log("TMXTiledMap TMXTiledMap::create %s", tmxName.c_str());

  setContentSize(bounds);
  setAnchorPoint(Vec2(0, 0));
  setPosition(Vec2(0, 0));

  engine::Director* director = engine::Director::getInstance();
  const Size visible = director->getVisibleSize();
  const Vec2 origin = director->getVisibleOrigin();
  m_pBackground->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBackground->setPosition(Vec2(origin.x + visible.width / 2, origin.y + visible.height / 2));
  // The larger ratio lets the picture cover the view on both axes. A 1000 x 600 view over a 2000 x
  // 1500 picture gives 0.5 and 0.4: at 0.5 it shows as 1000 x 750, while 0.4 would make it only
  // 800 wide.
  m_fMinScale = std::max(visible.width / content.width, visible.height / content.height);
  m_pBackground->setScale(m_fMinScale * initialZoom());

  m_pUnableLayer = engine::Layer::create();
  m_pUnableLayer->setAnchorPoint(Vec2(0, 0));
  m_pUnableLayer->ignoreAnchorPointForPosition(false);
  m_pUnableLayer->setPosition(Vec2(0, 0));
  m_pUnableLayer->setVisible(false);
  m_pMap->addChild(m_pUnableLayer);

  m_mapSize = m_pMap->getMapSize();
  m_tileSize = m_pMap->getTileSize();
  m_pGrid = TileGrid::createFromMapInfo(m_pMap->getMapInfo(), baseMode);
  if (m_pGrid == nullptr) return false;
  m_pAstar = m_pGrid->getAstar();

  // Registered only after the steps that can make initialisation fail, so the map that becomes
  // current has its grid. The area pictures below are optional and may stay null.
  m_pTileMap = this;
  ++m_nGeneration;

  const std::string battleArea = withResolution("battle_area@%d.png");
  m_pBattleArea = Sprite::create(battleArea);
  if (m_pBattleArea != nullptr) {
    m_pBattleArea->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pBattleArea->setPosition(centre);
    m_pBattleArea->setVisible(false);
    m_pBackground->addChild(m_pBattleArea);
  }
  if (baseMode) {
    const std::string buildingArea = withResolution("building_area@%d.png");
    m_pBuildingArea = Sprite::create(buildingArea);
    if (m_pBuildingArea != nullptr) {
      m_pBuildingArea->setAnchorPoint(Vec2(0.5f, 0.5f));
      m_pBuildingArea->setPosition(centre);
      m_pBuildingArea->setVisible(false);
      m_pBackground->addChild(m_pBuildingArea);
    }
  }
  return true;
}

Vec2 CTileMap::convertTileToMapCoord(const Vec2& tile) const {
  return m_pGrid->convertTileToMapCoord(tile);
}


Vec2 CTileMap::convertScreenToMapCoord(const Vec2& screenPoint) const {
  return m_pMap->convertToNodeSpace(screenPoint);
}

Vec2 CTileMap::getTileCoordByScreen(const Vec2& screenPoint) const {
  return convertMapToTileCoord(convertScreenToMapCoord(screenPoint));
}

Vec2 CTileMap::getMapCoordByScreen(const Vec2& screenPoint) const {
  // Goes by way of tile coordinates, so the answer is the map point belonging to the touched tile,
  // not the touched point itself.
  return convertTileToMapCoord(getTileCoordByScreen(screenPoint));
}

int CTileMap::getOrderByPoint(const Vec2& point) const { return m_pGrid->getOrderByPoint(point); }

Size CTileMap::getTileSize() const { return m_pMap->getTileSize(); }

Size CTileMap::getMapBGSize() const { return m_pBackground->getContentSize(); }

bool CTileMap::isLicitTile(const Vec2& tile) const { return m_pGrid->isLicitTile(tile); }

bool CTileMap::isBuildingArea(const Vec2& tile) const { return m_pGrid->isBuildingArea(tile); }

CEntity* CTileMap::getOccupy(const Vec2& tile) const { return m_pGrid->getOccupy(tile); }

bool CTileMap::isOccupy(const Vec2& tile, CEntity* self) const {
  return m_pGrid->isOccupy(tile, self);
}

bool CTileMap::isBlock(const Vec2& tile) const { return m_pGrid->isBlock(tile); }

void CTileMap::setOccupy(const Vec2& tile, CEntity* entity) { m_pGrid->setOccupy(tile, entity); }

void CTileMap::freeOccupy(const Vec2& tile, CEntity* entity) { m_pGrid->freeOccupy(tile, entity); }

void CTileMap::freeAllOccupy() { m_pGrid->freeAllOccupy(); }

void CTileMap::setBlock(const Vec2& tile) { m_pGrid->setBlock(tile); }

void CTileMap::freeBlock(const Vec2& tile) { m_pGrid->freeBlock(tile); }

bool CTileMap::isEnabled(const Vec2& tile) const { return m_pGrid->isEnabled(tile); }

void CTileMap::setUnabled(const Vec2& tile) {
  engine::TMXLayer* layer = m_pMap->getLayer("enabled");
  // Layer and sprite follow the grid for each tile that disableAround reports; m_vecUnable records
  // the pair so that clearUnable can undo all three.
  for (const Vec2& t : m_pGrid->disableAround(tile)) {
    if (layer != nullptr) layer->setTileGID(TileGrid::TILE_DISABLED, t);
    Sprite* mark = Sprite::createWithSpriteFrameName("disable.png");
    // An empty sprite stands in for a missing frame, so showUnable and clearUnable can use
    // m_pSprite without a null check.
    if (mark == nullptr) mark = Sprite::create();
    mark->setAnchorPoint(Vec2(0.5f, 0.5f));
    mark->setPosition(convertTileToMapCoord(t));
    m_pUnableLayer->addChild(mark);
    m_vecUnable.push_back(UNABLE_STRUCT{t, mark});
  }
}

void CTileMap::clearUnable() {
  engine::TMXLayer* layer = m_pMap->getLayer("enabled");
  for (const UNABLE_STRUCT& mark : m_vecUnable) {
    m_pGrid->setEnabledId(mark.m_tile, TileGrid::TILE_ENABLED);
    if (layer != nullptr) layer->setTileGID(TileGrid::TILE_ENABLED, mark.m_tile);
    // Takes the outline lines with it, as they are children of the mark. The records are dropped
    // afterwards because their sprites may then be freed.
    mark.m_pSprite->removeFromParent();
  }
  m_vecUnable.clear();
}

void CTileMap::showUnable(bool fade) {
  m_pUnableLayer->setVisible(true);
  for (const UNABLE_STRUCT& mark : m_vecUnable) {
    Sprite* sprite = mark.m_pSprite;
    // A fade from an earlier call may still be running, so it is stopped before the opacity is
    // restored.
    sprite->stopAllActions();
    sprite->setOpacity(255);
    if (fade) {
      sprite->runAction(engine::FadeOut::create(5.0f));
      continue;
    }
    // Outline the marked region: a line on every side whose neighbour is
    // outside the building area or still enabled.
    const Size size = sprite->getContentSize();
    const Vec2 middle(size.width / 2, size.height / 2);
    struct Side {
      int dx, dy;
      const char* frame;
      bool flipped;
      Vec2 anchor;
    };
    const Side sides[] = {
        {0, -1, "line_0.png", false, Vec2(0, 0)},
        {-1, 0, "line_1.png", false, Vec2(1, 0)},
        {1, 0, "line_0.png", true, Vec2(0, 1)},
        {0, 1, "line_1.png", true, Vec2(1, 1)},
    };
    for (const Side& side : sides) {
      const Vec2 next(mark.m_tile.x + side.dx, mark.m_tile.y + side.dy);
      // For a mark at (5, 5) the entry with dy -1 looks at (5, 4). If that tile is in the building
      // area and disabled too, the edge lies inside the region and gets no line.
      if (isBuildingArea(next) && !isEnabled(next)) continue;
      Sprite* line = Sprite::createWithSpriteFrameName(side.frame);
      if (line == nullptr) continue;
      line->setFlippedY(side.flipped);
      line->setAnchorPoint(side.anchor);
      line->setPosition(middle);
      sprite->addChild(line);
    }
  }
}

void CTileMap::hideUnable() { m_pUnableLayer->setVisible(false); }

namespace {

void flash(Sprite* overlay) {
  if (overlay == nullptr) return;
  // Ends an earlier flash first; its closing step would otherwise hide the overlay partway through
  // this one.
  overlay->stopAllActions();
  overlay->setOpacity(255);
  overlay->setVisible(true);
  overlay->runAction(engine::Sequence::create(
      engine::FadeOut::create(2.0f),
      engine::CallFunc::create([overlay] { overlay->setVisible(false); })));
}

}  // namespace

void CTileMap::showBattleAreaVisible() { flash(m_pBattleArea); }

void CTileMap::showBuildingAreaVisible() {
  if (m_bBaseMode) flash(m_pBuildingArea);
}

void CTileMap::addUnit(Node* node, float z) {
  // A z of 0 asks for the depth order of the node's position, so the position must be set before
  // the call. Other values are cut to whole numbers: 0.5 becomes order 0 without that lookup.
  const int order = z == 0 ? getOrderByPoint(node->getPosition()) : static_cast<int>(z);
  m_pMap->addChild(node, order);
}

void CTileMap::removeUnit(int tag) { m_pMap->removeChildByTag(tag, true); }

void CTileMap::addUI(Node* node, const Vec2& point) {
  node->setPosition(point);
  m_pMap->addChild(node, kUiOrder);
}

// Looks through the direct children of the map node, where units hang as well, so a unit with the
// same tag can be the answer.
Node* CTileMap::findUIByTag(int tag) const { return m_pMap->getChildByTag(tag); }

Node* CTileMap::findUIByName(const std::string& name) const { return m_pMap->getChildByName(name); }

bool CTileMap::FindConnectPath(Vec2 from, Vec2 to, std::deque<Vec2>& path) {
  // Without a grid the search fails instead of dereferencing null, and path stays as it came in.
  return m_pGrid != nullptr && m_pGrid->FindConnectPath(from, to, path);
}

bool CTileMap::FindDirectPath(Vec2 from, Vec2 to, std::deque<Vec2>& path) {
  return m_pGrid != nullptr && m_pGrid->FindDirectPath(from, to, path);
}

bool CTileMap::FindDirectPath2(Vec2 from, Vec2 to, std::deque<Vec2>& path) {
  return m_pGrid != nullptr && m_pGrid->FindDirectPath2(from, to, path);
}

bool CTileMap::FindPathByMap(Vec2 fromTile, Vec2 toTile, std::deque<Vec2>& path, bool avoidBlocks,
                             bool weighWalls) {
  return m_pGrid != nullptr &&
         m_pGrid->FindPathByMap(fromTile, toTile, path, avoidBlocks, weighWalls);
}

TileGrid::PathAnswer CTileMap::FindConnectAnswer(Vec2 from, Vec2 to) {
  if (m_pGrid == nullptr) return TileGrid::PathAnswer{true, false, nullptr};
  return m_pGrid->FindConnectAnswer(from, to);
}

TileGrid::PathAnswer CTileMap::FindDirectAnswer(Vec2 from, Vec2 to) {
  if (m_pGrid == nullptr) return TileGrid::PathAnswer{true, false, nullptr};
  return m_pGrid->FindDirectAnswer(from, to);
}

Vec2 CTileMap::getBirthPoint(const Vec2& tile, int radius) const {
  return m_pGrid->getBirthPoint(tile, radius);
}

bool CTileMap::isFree(const Vec2& tile, int radius) const { return m_pGrid->isFree(tile, radius); }

Vec2 CTileMap::getPatrolPoint(const Vec2& centre, const Vec2& range, bool avoidBlocks) const {
  return m_pGrid->getPatrolPoint(centre, range, avoidBlocks);
}

Vec2 CTileMap::clampBackground(Vec2 n) const {
  const Size b = m_pBackground->getBoundingBox().size;
  const Size v = engine::Director::getInstance()->getVisibleSize();
  const Vec2 anchor = m_pBackground->getAnchorPoint();
  // Keeps the background over the view. With a picture 1200 wide on screen, a view 1000 wide and
  // an anchor of 0.5, x is held between 1000 - 1200 + 600 = 400, where the right edges meet, and
  // 600, where the left edges meet. The bounding box includes the scale, so a new scale must be
  // set before clamping.
  n.x = std::min(n.x, b.width * anchor.x);
  n.x = std::max(n.x, v.width - b.width + b.width * anchor.x);
  n.y = std::min(n.y, b.height * anchor.y);
  n.y = std::max(n.y, v.height - b.height + b.height * anchor.y);
  return n;
}

void CTileMap::updatePosition(Vec2& delta) {
  m_pBackground->setPosition(clampBackground(m_pBackground->getPosition() + delta));
}

void CTileMap::touchesBegan(Vec2& a, Vec2& b) {
  m_fTouchDistance = a.distance(b);
  engine::log("touchesBegan dis=%f", m_fTouchDistance);
}

void CTileMap::touchesMoved(Vec2& a, Vec2& b) {
  const float d = a.distance(b);
  const Vec2 middle = a.getMidpoint(b);
  // A negative distance means no pinch is in progress: this move only records the starting values,
  // so the map does not jump.
  if (m_fTouchDistance < 0) {
    m_fTouchDistance = d;
    m_touchCentre = middle;
    return;
  }
  engine::log("touchesMoved dis=%f", d);
  // Two fingers on one spot give no distance to divide by; the scale stays.
  if (m_fTouchDistance > 0) m_fTouchScale = d / m_fTouchDistance * m_fTouchScale;
  m_fTouchDistance = d;
  // The scale has just been multiplied by the change in distance: fingers going from 100 to 150
  // apart turn 0.6 into 0.9. The bounds apply to that product.
  m_fTouchScale = clampZoom(m_fTouchScale);
  m_pBackground->setScale(m_fTouchScale);
  // Panning comes after scaling so that updatePosition clamps against the new size; zooming out
  // could otherwise leave a bare edge.
  Vec2 pan = middle - m_touchCentre;
  updatePosition(pan);
  m_touchCentre = middle;
  // The buildings' names show while the map is pinched.
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) {
    std::vector<CBuildingUnit*> buildings;
    mgr->getAllBuilding(buildings);
    for (CBuildingUnit* b : buildings)
      if (b->getType() != UNIT_WALL) b->delayHideBaseInfo();
  }
}

void CTileMap::touchesEnded() { m_fTouchDistance = -1; }

void CTileMap::moveToScreenCenterByPos(Vec2 point) {
  const Vec2 world = m_pMap->convertToWorldSpace(point);
  const Size v = engine::Director::getInstance()->getVisibleSize();
  // Moves the background by the opposite of the point's distance from the view's centre: a point
  // shown at x 700 in a view 1000 wide shifts it by -200. Near an edge the clamp stops it before
  // the point is centred.
  const Vec2 n = m_pBackground->getPosition() - (world - Vec2(v.width / 2, v.height / 2));
  m_pBackground->setPosition(clampBackground(n));
}

// Shifts the tiled map inside the background, in the background's own units and without clamping,
// whereas the other moves act on the background.
void CTileMap::moveTileMap(const Vec2& delta) {
  m_pMap->setPosition(m_pMap->getPosition() + delta);
}

void CTileMap::scaleMap(float scale) { m_pBackground->setScale(scale); }

float CTileMap::getScaleMap() const { return m_pBackground->getScale(); }

// With a cover scale of 0.5 and a maximum zoom of 2, results stay between 0.5 and 1.0. With a
// maximum of 0.8 the upper bound of 0.4 gives way to 0.5.
float CTileMap::clampZoom(float scale) const {
  // The upper bound first, so a maximum zoom below 1 still leaves the cover scale.
  return std::max(std::min(scale, m_fMinScale * maximumZoom()), m_fMinScale);
}
