#pragma once
// The home base map under injected touches: listeners that hand touches
// from the real dispatcher to the screen's own handlers, the screen point of
// a tile, and the fixture of the map touch tests (the selection and menu
// fixture, a base map, its unit manager, the session to a loopback game
// server) with both.
#include <vector>

#include "BaseMenuKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "support/TouchInjector.h"
#include "support/TileScreen.h"

namespace basetouch {

using engine::Vec2;

// The screen's own listeners come with its loading; these forward the same
// way to `base`'s handlers: one finger at a time, and all fingers at once.
inline void forwardTouches(CBaseLayer* base) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  auto* single = engine::EventListenerTouchOneByOne::create();
  single->onTouchBegan = [base](engine::Touch* t, engine::Event* e) {
    return base->onTouchBegan(t, e);
  };
  single->onTouchMoved = [base](engine::Touch* t, engine::Event* e) { base->onTouchMoved(t, e); };
  single->onTouchEnded = [base](engine::Touch* t, engine::Event* e) { base->onTouchEnded(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(single, base);
  auto* multi = engine::EventListenerTouchAllAtOnce::create();
  multi->onTouchesMoved = [base](const std::vector<engine::Touch*>& t, engine::Event* e) {
    base->onTouchesMoved(t, e);
  };
  multi->onTouchesEnded = [base](const std::vector<engine::Touch*>& t, engine::Event* e) {
    base->onTouchesEnded(t, e);
  };
  dispatcher->addEventListenerWithSceneGraphPriority(multi, base);
}

inline Vec2 screenOf(CTileMap* map, Vec2 tile) {
  return testsupport::screenOfTile(map, tile);
}

class BaseTouchTest : public basemenu::BaseMenuTest {
 protected:
  BaseTouchTest() { forwardTouches(base); }

  Vec2 screenOf(Vec2 tile) { return basetouch::screenOf(map, tile); }
  Vec2 tileOf(CBuildingUnit* b) { return map->convertMapToTileCoord(b->getPosition()); }
  std::vector<int> selectedIds() { return base->m_vecSelectUnits; }

  testsupport::TouchInjector touch;
};

}  // namespace basetouch
