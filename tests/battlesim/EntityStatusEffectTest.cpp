// Status effects from the unit table: an armature while a status lasts, the
// death effect on the map whose end calls deadEnd, even for an entity that
// left the map meanwhile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleKit.h"
#include "data/CAnimationConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "widgets/CAnimation.h"

namespace {

using engine::Value;
using engine::Vec2;

// Kind 1009: effect 12 (a loop) while moving, effect 10 (one movement) at death.
class EndRecorder : public battlekit::TestUnit {
 public:
  static EndRecorder* create(int camp, std::vector<std::string>* ends) {
    auto* unit = new EndRecorder();
    unit->ends_ = ends;
    unit->init(camp, 1009, 0, 1);
    unit->autorelease();
    return unit;
  }
  bool deadEnd(int kind, std::string name) override {
    ends_->push_back(std::to_string(kind) + ":" + name);
    return true;
  }

 private:
  std::vector<std::string>* ends_ = nullptr;
};

class EntityStatusEffectTest : public battlekit::BattleTest {
 protected:
  EntityStatusEffectTest() {
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/widgets", true);
    CAnimationConfig* animations = CAnimationConfig::create();
    EXPECT_NE(animations, nullptr);
    if (animations != nullptr) scene->addChild(animations);
    map = makeMap();
  }
  EndRecorder* unitOnMap() {
    EndRecorder* unit = EndRecorder::create(kOther, &ends);
    unit->setPropValue(CEntity::PROP_TOTAL_HP, Value(10));
    map->addUnit(unit, 0);
    unit->setPosition(Vec2(100, 100));
    return unit;
  }
  static CAnimation* deathEffectOn(engine::Node* parent) {
    for (engine::Node* n : parent->getChildrenView()) {
      auto* a = dynamic_cast<CAnimation*>(n);
      if (a != nullptr && a->getAnimationId() == 10) return a;
    }
    for (engine::Node* n : parent->getChildrenView()) {
      if (CAnimation* a = deathEffectOn(n)) return a;
    }
    return nullptr;
  }

  CTileMap* map = nullptr;
  std::vector<std::string> ends;
};

TEST_F(EntityStatusEffectTest, StatusEffectLastsWhileTheStatusDoes) {
  EndRecorder* unit = unitOnMap();
  unit->setStatus(STATUS_MOVE);
  engine::Node* effect = unit->getChildByTag(12);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->getLocalZOrder(), 50);
  unit->setStatus(STATUS_MOVE);
  EXPECT_EQ(unit->getChildByTag(12), effect) << "the same status plays nothing new";
  unit->setStatus(STATUS_IDLE);
  EXPECT_FALSE(effect->isVisible());
  run(0.1);
  EXPECT_EQ(unit->getChildByTag(12), nullptr);
}

TEST_F(EntityStatusEffectTest, DeathEffectEndsInDeadEnd) {
  EndRecorder* unit = unitOnMap();
  unit->setDead();
  CAnimation* effect = deathEffectOn(map);
  ASSERT_NE(effect, nullptr) << "on the map, not on the entity";
  EXPECT_NE(effect->getParent(), unit);
  EXPECT_EQ(effect->getLocalZOrder(), 2000);
  run(1);
  EXPECT_EQ(ends, std::vector<std::string>{"10:play"});
}

TEST_F(EntityStatusEffectTest, DeathEffectOutlivingTheEntityStillReachesIt) {
  EndRecorder* unit = unitOnMap();
  unit->setDead();
  unit->removeFromParent();  // gone from the map before its death effect ends
  run(1);
  EXPECT_EQ(ends, std::vector<std::string>{"10:play"});
}

// The target marker is the table's frame animation (13 here), at the hit
// point above everything else on the entity; a new mark replaces the old one,
// and an id missing from the table shows nothing.
TEST_F(EntityStatusEffectTest, TargetMarkerIsAFrameAnimationAtTheHitPoint) {
  EndRecorder* unit = unitOnMap();
  unit->showTarget(13);
  auto* mark = dynamic_cast<engine::Sprite*>(unit->getChildByTag(CEntity::TAG_TARGET_MARK));
  ASSERT_NE(mark, nullptr) << "a frame animation's sprite";
  EXPECT_EQ(mark->getLocalZOrder(), 2100);
  EXPECT_EQ(mark->getPosition(), Vec2(0, 10)) << "the kind's hit point";
  EXPECT_GT(mark->getNumberOfRunningActions(), 0u) << "its frames play";

  unit->showTarget(13);
  run(0.05);
  int marks = 0;
  for (engine::Node* child : unit->getChildrenView()) {
    marks += child->getTag() == CEntity::TAG_TARGET_MARK;
  }
  EXPECT_EQ(marks, 1) << "the new mark replaces the old one";

  unit->showTarget(999);  // not in the table
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_TARGET_MARK), nullptr);
}

}  // namespace
