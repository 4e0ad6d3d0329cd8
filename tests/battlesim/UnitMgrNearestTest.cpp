// The nearest-unit search of a side that stands still goes through a grid
// of buckets; these cases hold it to the plain rule (the nearest strictly
// between the bounds, ties to the lowest id) on crowded sides, on ties
// across buckets and after moves.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"

class CUnitMgrPeer {
 public:
  static bool add(CUnitMgr* mgr, CEntity* e) { return mgr->registerEntity(e); }
};

namespace {

using engine::Value;
using engine::Vec2;

constexpr int kMe = 1001;
constexpr int kThem = 2002;

class Piece : public CEntity {
 public:
  static Piece* create(int camp, int type, Vec2 pos) {
    auto* piece = new Piece();
    piece->init(camp, 20, 0, 1);
    piece->setPropValue(PROP_TOTAL_HP, Value(100));
    piece->setPropValue(PROP_UNIT_TYPE, Value(type));
    piece->setPropValue(PROP_GROUND_ATK, Value(10));
    piece->setPosition(pos);
    piece->autorelease();
    return piece;
  }
  void doActionList(float, float) override {}
  void refreshTarget(CEntity*) override {}
  bool IsCurrentGoalFulfilled() override { return false; }
  bool deadEnd(int, std::string) override { return false; }
};

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class UnitMgrNearestTest : public ::testing::Test {
 protected:
  UnitMgrNearestTest() : env(resources()) {
    IPublicData::setSessionIdentity(kMe, "s");
    scene = env.runScene();
    mgr = CUnitMgr::create();
    scene->addChild(mgr);
  }
  ~UnitMgrNearestTest() override { IPublicData::setSessionIdentity(0, ""); }

  Piece* add(int camp, int type, Vec2 pos) {
    Piece* piece = Piece::create(camp, type, pos);
    scene->addChild(piece);
    EXPECT_TRUE(CUnitMgrPeer::add(mgr, piece));
    pieces.push_back(piece);
    return piece;
  }

  // The rule, written out plainly over every piece in id order.
  CEntity* expected(CEntity* from, float maxDist, float minDist) {
    CEntity* best = nullptr;
    float bestDist = maxDist;
    for (Piece* p : pieces) {
      if (p == from || p->isDead() || p->getType() != UNIT_BUILDING) continue;
      if (!CUnitMgr::IsEnemy(from->getCamp(), p->getCamp())) continue;
      const float d = from->getPosition().distance(p->getPosition());
      if (d < bestDist && d > minDist) {
        best = p;
        bestDist = d;
      }
    }
    return best;
  }

  // Asked three times: the first scans the side, the next ones use the grid.
  void expectNearest(CEntity* from, float maxDist, float minDist, const std::string& what) {
    CEntity* want = expected(from, maxDist, minDist);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(mgr->getUnitNearest(from, maxDist, true, minDist, false), want)
          << what << " (ask " << i << ")";
    }
  }

  testsupport::EngineEnvironment env;
  engine::Scene* scene = nullptr;
  CUnitMgr* mgr = nullptr;
  std::vector<Piece*> pieces;
};

TEST_F(UnitMgrNearestTest, CrowdedSideGivesThePlainRulesAnswer) {
  std::mt19937 gen(7);
  // Whole points on a coarse lattice, so that equal distances occur often.
  std::uniform_int_distribution<int> coord(-30, 30);
  for (int i = 0; i < 120; ++i) {
    Piece* p = add(kThem, i % 7 == 3 ? UNIT_AIR : UNIT_BUILDING,
                   Vec2(static_cast<float>(coord(gen) * 40), static_cast<float>(coord(gen) * 20)));
    if (i % 11 == 5) p->setCurrentHp(0);  // dead but still on the side
  }
  Piece* searcher = add(kMe, UNIT_TANK, Vec2(0, 0));
  const float radii[][2] = {{80, 0}, {200, 0}, {500, 100}, {5000, 0}, {1e7f, 0}, {40, 39.9f}};
  for (int q = 0; q < 60; ++q) {
    searcher->setPosition(
        Vec2(static_cast<float>(coord(gen) * 50), static_cast<float>(coord(gen) * 30)));
    for (const auto& r : radii) {
      expectNearest(searcher, r[0], r[1], "query " + std::to_string(q));
    }
  }
  // Just outside the side's box on every side and corner, where the distance
  // to the box bounds the rings.
  const float offsets[] = {-1700, -1300, -1210, 0, 1210, 1300, 1700};
  for (float ox : offsets) {
    for (float oy : {-900.0f, -610.0f, 0.0f, 610.0f, 900.0f}) {
      searcher->setPosition(Vec2(ox, oy));
      for (const auto& r : radii) {
        expectNearest(searcher, r[0], r[1],
                      "outside " + std::to_string(ox) + "," + std::to_string(oy));
      }
    }
  }
  // From far outside the grid too.
  searcher->setPosition(Vec2(90000, -70000));
  expectNearest(searcher, 1e9f, 0, "far outside");
}

TEST_F(UnitMgrNearestTest, TiesAcrossBucketsGoToTheLowerId) {
  for (int i = 0; i < 20; ++i) add(kThem, UNIT_BUILDING, Vec2(2000.0f + 10 * i, 2000));
  Piece* low = add(kThem, UNIT_BUILDING, Vec2(-300, 0));  // lower id, met later on the ring
  Piece* high = add(kThem, UNIT_BUILDING, Vec2(300, 0));
  Piece* searcher = add(kMe, UNIT_TANK, Vec2(0, 0));
  expectNearest(searcher, 1000, 0, "tie");
  EXPECT_EQ(mgr->getUnitNearest(searcher, 1000, true, 0, false), low);
  low->setCurrentHp(0);
  EXPECT_EQ(mgr->getUnitNearest(searcher, 1000, true, 0, false), high) << "the dead are skipped";
}

TEST_F(UnitMgrNearestTest, AMoveOnTheSideIsSeenAtOnce) {
  for (int i = 0; i < 30; ++i) add(kThem, UNIT_BUILDING, Vec2(1000.0f + 64 * i, 1000));
  Piece* searcher = add(kMe, UNIT_TANK, Vec2(0, 0));
  expectNearest(searcher, 1e6f, 0, "before the move");
  Piece* mover = pieces[17];
  mover->setPosition(Vec2(10, 10));
  EXPECT_EQ(mgr->getUnitNearest(searcher, 1e6f, true, 0, false), mover);
  expectNearest(searcher, 1e6f, 0, "after the move");
  mover->setPosition(Vec2(5000, 5000), false);
  expectNearest(searcher, 1e6f, 0, "moved away again");
  // A piece that joins the side after the grid was built.
  Piece* late = add(kThem, UNIT_BUILDING, Vec2(-5, 0));
  EXPECT_EQ(mgr->getUnitNearest(searcher, 1e6f, true, 0, false), late);
}

}  // namespace

namespace {

// Pieces on the bucket borders of the grid (a lattice of the bucket's side),
// asked with bounds equal to a piece's exact distance and to the next float
// beyond it: the piece at exactly maxDist is left out, the one just inside
// is taken, wherever the searcher stands, inside the side's box, on a border
// or outside it.
TEST_F(UnitMgrNearestTest, PiecesOnBucketBordersAtExactlyTheBound) {
  constexpr float kSide = 32.0f;  // the grid's bucket side for a side this small
  for (int i = 0; i < 12; ++i) {
    add(kThem, UNIT_BUILDING, Vec2(kSide * static_cast<float>(i), 0));
    add(kThem, UNIT_BUILDING, Vec2(kSide * static_cast<float>(i), 3 * kSide));
  }
  add(kThem, UNIT_BUILDING, Vec2(5 * kSide, 2 * kSide));
  Piece* searcher = add(kMe, UNIT_TANK, Vec2(0, 0));
  const Vec2 spots[] = {{2 * kSide, kSide},          {5 * kSide, 0},
                        {7 * kSide + 16, 1.5f * kSide}, {-kSide, 0},
                        {11 * kSide + 40, 3 * kSide},   {4 * kSide, -kSide - 8},
                        {3 * kSide, 5 * kSide}};
  int asked = 0;
  for (const Vec2& spot : spots) {
    searcher->setPosition(spot);
    for (Piece* p : pieces) {
      if (p == searcher) continue;
      const float d = spot.distance(p->getPosition());
      for (float bound : {d, std::nextafter(d, 1e9f)}) {
        expectNearest(searcher, bound, 0, "from " + std::to_string(spot.x) + "," +
                                              std::to_string(spot.y) + " within " +
                                              std::to_string(bound));
        ++asked;
      }
    }
  }
  EXPECT_GT(asked, 300);
}

}  // namespace
