// The skill buttons' cool-downs as the battle simulation sees them through
// the registry: the first cool-down, charges, the normal cool-down after the
// last one, passive skills, disabling, and buttons that go.

#include <gtest/gtest.h>

#include <vector>

#include "BattleKit.h"
#include "SkillKit.h"
#include "battlescreens/SkillDispatchItem.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"

namespace {

using skillkit::Row;

std::vector<int> g_skillOK;

int recordSkillOK(lua_State* L) {
  g_skillOK.push_back(static_cast<int>(lua_tointeger(L, 1)));
  return 0;
}

// Skill 1: 3 s first cool-down, 5 s after use; skill 2: passive.
const std::vector<Row> kBattleSkills = {
    {{"Fid", "1"},
     {"Ftype", "10"},
     {"Ffront_cd", "3"},
     {"Fnormal_cd", "5"},
     {"Fclear_cd_cost", "20"}},
    {{"Fid", "2"}, {"Ftype", "10"}, {"Ffront_cd", "0.5"}, {"Fnormal_cd", "0"}},
};

class SkillDispatchTest : public battlekit::BattleTest {
 protected:
  SkillDispatchTest() {
    skillkit::addTables(scene, env, "<SkillConfig/>", kBattleSkills);
    auto* lua = engine::LuaEngine::create();
    engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua->registerFunction("callSkillOK", &recordSkillOK);
    g_skillOK.clear();
  }
  ~SkillDispatchTest() override {
    SkillDispatchItem::clearSkillItem();
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
  }
  SkillDispatchItem* button(int entityId, int skillId, int charges) {
    SkillDispatchItem* item =
        SkillDispatchItem::createItem("jn_xtu_1.png", entityId, skillId, 1, charges);
    EXPECT_NE(item, nullptr);
    if (item != nullptr) holder->addChild(item);
    return item;
  }

  // Stands in for the battle screen that holds the buttons.
  engine::Node* holder = [this] {
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    return node;
  }();
};

TEST_F(SkillDispatchTest, FirstCoolDownThenChargesThenTheNormalCoolDown) {
  SkillDispatchItem* item = button(40, 1, 2);
  EXPECT_EQ(item->getCDCost(), 20);
  struct Step {
    double seconds;  // run first
    bool use;        // then a use of the skill when it is ready
    bool inCD;       // the registry's answer afterwards
    int charges;
  };
  const Step steps[] = {
      {0, false, true, 2},     // the first cool-down of 3 s
      {2.5, false, true, 2},   //
      {0.6, false, false, 2},  // over: ready
      {0, true, false, 1},     // one charge spent, another left
      {0, true, true, 0},      // the last one: 5 s normal cool-down
      {4.5, false, true, 0},  {0.6, false, false, 0},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    run(steps[i].seconds);
    if (steps[i].use) {
      ASSERT_FALSE(SkillDispatchItem::isSkillInCD(40, 1, 1));
      SkillDispatchItem::startSkillCD(40, 1, 1);
    }
    EXPECT_EQ(SkillDispatchItem::isSkillInCD(40, 1, 1), steps[i].inCD);
    EXPECT_EQ(item->getCharges(), steps[i].charges);
  }
  EXPECT_EQ(g_skillOK, (std::vector<int>{1, 1})) << "each cool-down's end";
}

TEST_F(SkillDispatchTest, UnknownTriplesDisabledAndGoneButtonsNeverFire) {
  SkillDispatchItem* passive = button(41, 2, 1);
  EXPECT_TRUE(passive->isPassive());
  EXPECT_FALSE(SkillDispatchItem::isSkillInCD(41, 2, 1));
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(41, 2, 2)) << "no button of that level";
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(42, 2, 1)) << "no button of that entity";
  SkillDispatchItem::disableItem(41, 2, 1);
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(41, 2, 1));
  run(10);
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(41, 2, 1)) << "disabled for good";

  button(43, 2, 1);
  EXPECT_FALSE(SkillDispatchItem::isSkillInCD(43, 2, 1));
  holder->removeAllChildren();
  run(0.05);  // the buttons are gone with their screen
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(43, 2, 1));
}

}  // namespace
