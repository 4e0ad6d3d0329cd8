// What the game's pan and pinch over a map rely on: a swallowing one-finger
// listener that lets go of a pan inside its move handler, the all-at-once
// touches in order with their previous locations, the scaled bounding box,
// and an exact screen-to-map conversion through a scaled, moved background.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/EngineEnvironment.h"

using namespace engine;

namespace {

class MapGestureTest : public testsupport::EngineTest {};

struct Seen {
  int id;
  Vec2 location;
  Vec2 previous;
};

}  // namespace

TEST_F(MapGestureTest, PanReleaseReachesThePinchAndScreenPointsMapExactly) {
  Scene* scene = env.runScene();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Node* background = Node::create();
  background->setContentSize(Size(400, 200));
  background->setAnchorPoint(Vec2(0.5f, 0.5f));
  background->setPosition(Vec2(640, 360));
  layer->addChild(background);
  TMXTiledMap* map = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(map);
  map->setAnchorPoint(Vec2(0.5f, 0.5f));
  map->setPosition(Vec2(200, 100));
  background->addChild(map);

  // The one-finger listener claims every touch and swallows it until the
  // finger really moves; then it lets the move through to the pinch.
  auto* single = EventListenerTouchOneByOne::create();
  single->setSwallowTouches(true);
  single->onTouchBegan = [](Touch*, Event*) { return true; };
  single->onTouchMoved = [single](Touch*, Event*) { single->setSwallowTouches(false); };
  std::vector<std::vector<Seen>> moves;
  int multiBegan = 0;
  auto* multi = EventListenerTouchAllAtOnce::create();
  multi->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++multiBegan; };
  multi->onTouchesMoved = [&](const std::vector<Touch*>& touches, Event*) {
    std::vector<Seen> seen;
    for (Touch* t : touches)
      seen.push_back({t->getID(), t->getLocation(), t->getPreviousLocation()});
    moves.push_back(seen);
  };
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  dispatcher->addEventListenerWithSceneGraphPriority(single, layer);
  dispatcher->addEventListenerWithSceneGraphPriority(multi, layer);

  touch.began(0, Vec2(600, 300));
  EXPECT_EQ(multiBegan, 0);  // swallowed
  touch.moved(0, Vec2(610, 305));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0][0].location, Vec2(610, 305));
  EXPECT_EQ(moves[0][0].previous, Vec2(600, 300));

  touch.began(1, Vec2(700, 400));
  touch.moved({{0, Vec2(590, 290)}, {1, Vec2(720, 420)}});
  ASSERT_EQ(moves.size(), 2u);
  ASSERT_EQ(moves[1].size(), 2u);
  EXPECT_EQ(moves[1][0].id, 0);
  EXPECT_EQ(moves[1][0].previous, Vec2(610, 305));
  EXPECT_EQ(moves[1][1].id, 1);
  EXPECT_EQ(moves[1][1].previous, Vec2(700, 400));

  // The game scales and pans the background by the two fingers.
  const Seen& a = moves[1][0];
  const Seen& b = moves[1][1];
  auto dist = [](Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
  float scale = dist(a.location, b.location) / dist(a.previous, b.previous);
  background->setScale(scale);
  background->setPosition(background->getPosition() + Vec2(-5, 2.5f));
  Rect box = background->getBoundingBox();
  EXPECT_NEAR(box.size.width, 400 * scale, 1e-3);
  EXPECT_NEAR(box.size.height, 200 * scale, 1e-3);

  // A tile's centre shown on screen converts back to the same map point.
  TMXLayer* occupy = map->getLayer("occupy");
  Vec2 centre = occupy->getPositionAt(Vec2(2, 1)) + Vec2(32, 16);
  Vec2 screen = map->convertToWorldSpace(centre);
  Vec2 back = map->convertToNodeSpace(screen);
  EXPECT_NEAR(back.x, centre.x, 1e-3);
  EXPECT_NEAR(back.y, centre.y, 1e-3);
  touch.ended({{0, Vec2(590, 290)}, {1, Vec2(720, 420)}});
}
