#pragma once
// The one map layer of the home base and of every battle, replay and base
// view: a background picture with an isometric TMX map over it.
//
// The tile logic (conversions, occupancy and blocks, placement marks, spawn
// and patrol tiles, paths) lives in TileGrid; this class places it in the
// node tree: the background (child of the layer) holds the map node, the
// battle-area and building-area overlays; the map node holds the units, the
// map-anchored widgets and the layer of disabled-tile marks. Panning moves
// and pinching scales the background, clamped so it always covers the screen.
//
// Exactly one map is current at a time (getTileMap()); a newer map replaces
// an older one as current even while the older still exists. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battlesim/TileGrid.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Sprite;
class TMXTiledMap;
}  // namespace engine

class CAstar;
class CEntity;

class CTileMap : public engine::Layer {
 public:
  // One disabled-tile mark: the tile and its sprite in the marks layer.
  struct UNABLE_STRUCT {
    engine::Vec2 m_tile;
    engine::Sprite* m_pSprite = nullptr;
  };

  // mapType picks the background; tmxPattern is formatted with RESOLUTION
  // ("base@%d.tmx"); scale has no effect; baseMode keeps the two-tile building
  // margin and makes the building-area overlay. Null when the map cannot be
  // made (the TMX file or the background picture missing or invalid).
  static CTileMap* createWithMap(int mapType, const char* tmxPattern, float scale, bool baseMode);
  // The current map, or null.
  static CTileMap* getTileMap() { return m_pTileMap; }
  // Moves on each time a map becomes the current one: a tile worked out on
  // one map is never taken for another's, even one made at the same address.
  static uint64_t getGeneration() { return m_nGeneration; }
  // A screen whose map outlives its stay in the scene: `map` stops being
  // the current one (nothing when another one is).
  static void forgetCurrent(const CTileMap* map);

  ~CTileMap() override;
  virtual bool initWithMap(int mapType, const char* tmxPattern, float scale, bool baseMode);

  // Coordinates. Map points are in the map node's space; tiles are whole numbers.
  engine::Vec2 convertTileToMapCoord(const engine::Vec2& tile) const;
  engine::Vec2 convertMapToTileCoord(const engine::Vec2& point) const {
    return m_pGrid->convertMapToTileCoord(point);
  }
  engine::Vec2 convertScreenToMapCoord(const engine::Vec2& screenPoint) const;
  engine::Vec2 getTileCoordByScreen(const engine::Vec2& screenPoint) const;
  engine::Vec2 getMapCoordByScreen(const engine::Vec2& screenPoint) const;
  int getOrderByPoint(const engine::Vec2& point) const;
  engine::Size getTileSize() const;
  engine::Size getMapSize() const { return m_mapSize; }
  engine::Size getMapBGSize() const;
  bool isLicitTile(const engine::Vec2& tile) const;
  bool isCombatArea(const engine::Vec2& tile) const { return isLicitTile(tile); }
  bool isBuildingArea(const engine::Vec2& tile) const;
  const std::string& getChasisName() const { return m_sChasisName; }

  // Occupancy and blocks (see TileGrid).
  CEntity* getOccupy(const engine::Vec2& tile) const;
  bool isOccupy(const engine::Vec2& tile, CEntity* self) const;
  bool isBlock(const engine::Vec2& tile) const;
  void setOccupy(const engine::Vec2& tile, CEntity* entity);
  void freeOccupy(const engine::Vec2& tile, CEntity* entity);
  // Clears every occupier (see TileGrid::freeAllOccupy).
  void freeAllOccupy();
  void setBlock(const engine::Vec2& tile);
  void freeBlock(const engine::Vec2& tile);

  // Placement marks.
  bool isEnabled(const engine::Vec2& tile) const;
  // Disables the tile and its eight neighbours inside the building area, each
  // newly disabled tile with a "disable.png" mark.
  void setUnabled(const engine::Vec2& tile);
  void clearUnable();
  void showUnable(bool fade);
  void hideUnable();
  void showBattleAreaVisible();
  void showBuildingAreaVisible();
  const std::vector<UNABLE_STRUCT>& getUnableMarks() const { return m_vecUnable; }

  // Nodes on the map.
  void addUnit(engine::Node* node, float z);
  void removeUnit(int tag);
  void addUI(engine::Node* node, const engine::Vec2& point);
  engine::Node* findUIByTag(int tag) const;
  engine::Node* findUIByName(const std::string& name) const;

  // Paths of map points (see TileGrid); false without a grid.
  bool FindConnectPath(engine::Vec2 from, engine::Vec2 to, std::deque<engine::Vec2>& path);
  bool FindDirectPath(engine::Vec2 from, engine::Vec2 to, std::deque<engine::Vec2>& path);
  bool FindDirectPath2(engine::Vec2 from, engine::Vec2 to, std::deque<engine::Vec2>& path);
  bool FindPathByMap(engine::Vec2 fromTile, engine::Vec2 toTile, std::deque<engine::Vec2>& path,
                     bool avoidBlocks, bool weighWalls);
  // FindConnectPath and FindDirectPath as shared answers (see TileGrid);
  // rejected without a grid.
  TileGrid::PathAnswer FindConnectAnswer(engine::Vec2 from, engine::Vec2 to);
  TileGrid::PathAnswer FindDirectAnswer(engine::Vec2 from, engine::Vec2 to);

  // Spawn and patrol (map points).
  engine::Vec2 getBirthPoint(const engine::Vec2& tile, int radius) const;
  bool isFree(const engine::Vec2& tile, int radius) const;
  engine::Vec2 getPatrolPoint(const engine::Vec2& centre, const engine::Vec2& range,
                              bool avoidBlocks) const;

  // View. Deltas and touch positions are screen points.
  void updatePosition(engine::Vec2& delta);
  void touchesBegan(engine::Vec2& a, engine::Vec2& b);
  void touchesMoved(engine::Vec2& a, engine::Vec2& b);
  void touchesEnded();
  void moveToScreenCenterByPos(engine::Vec2 point);
  void moveTileMap(const engine::Vec2& delta);
  void scaleMap(float scale);
  float getScaleMap() const;
  // `scale` within the map's zoom limits: from the cover scale (the map
  // fills the screen) to the cover scale times the configured maximum zoom.
  float clampZoom(float scale) const;

  engine::TMXTiledMap* getMapNode() const { return m_pMap; }
  engine::Sprite* getBackground() const { return m_pBackground; }
  CAstar* getAstar() const { return m_pAstar; }
  TileGrid* getGrid() const { return m_pGrid.get(); }

 protected:
  CTileMap() = default;

 private:
  // Clamps a background position so the background covers the visible screen.
  engine::Vec2 clampBackground(engine::Vec2 position) const;

  static CTileMap* m_pTileMap;
  static uint64_t m_nGeneration;

  engine::TMXTiledMap* m_pMap = nullptr;  // child of m_pBackground
  engine::Size m_mapSize;                 // tiles
  engine::Size m_tileSize;                // points
  engine::Sprite* m_pBackground = nullptr;
  CAstar* m_pAstar = nullptr;  // owned by m_pGrid
  std::vector<UNABLE_STRUCT> m_vecUnable;
  engine::Layer* m_pUnableLayer = nullptr;
  engine::Sprite* m_pBattleArea = nullptr;
  engine::Sprite* m_pBuildingArea = nullptr;
  std::string m_sChasisName;
  bool m_bBaseMode = true;
  float m_fTouchDistance = -1;
  engine::Vec2 m_touchCentre;
  float m_fTouchScale = 1.0f;
  float m_fMinScale = 1.0f;
  std::unique_ptr<TileGrid> m_pGrid;
};
