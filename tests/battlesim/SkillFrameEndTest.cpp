// A skill whose "end" element is a frame animation: the animation's last
// frame ends the skill, as a skeletal one does.

#include <gtest/gtest.h>

#include <vector>

#include "BattleKit.h"
#include "SkillKit.h"
#include "battlesim/CSkill.h"
#include "data/CAnimationConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

// Casts two skills that play the same three-frame animation and checks that the one with an end
// element leaves the map while the other stays. The fixture puts the map, both skill tables and
// the animation table in place, then registers a native callback with the script engine. That
// callback appends the skill ids it is given to this vector, which the test reads once the
// animation has run out. The vector outlives a single test, so the fixture empties it.
std::vector<int> g_over;

int recordSkillOver(lua_State* L) {
  g_over.push_back(static_cast<int>(lua_tointeger(L, 1)));
  return 0;
}

// Skill 30 ends with its frame animation; skill 31 plays the same one
// without "end" and stays.
const char* kEffects = R"(<SkillConfig>
  <Skill id="30" name="Flash" hittime="0">
    <Element delay="0" animation="0" animate="15" type="0" end="1"/>
  </Skill>
  <Skill id="31" name="Glow" hittime="0">
    <Element delay="0" animation="0" animate="15" type="0"/>
  </Skill>
</SkillConfig>)";

// Three frames of 0.05 s, played once.
const char* kAnimations = R"(<AnimationConfig>
  <Animation id="15" name="flash_%d.png" path="effect/flash" start="1" end="3" delay="0.05"/>
</AnimationConfig>)";

class SkillFrameEndTest : public battlekit::BattleTest {
 protected:
  SkillFrameEndTest() {
    map = makeMap();
    skillkit::addTables(scene, env, kEffects, {{{"Fid", "30"}, {"Ftype", "0"}},
                                               {{"Fid", "31"}, {"Ftype", "0"}}});
    // The text has to be in the writable directory before CAnimationConfig::create below, or the
    // table would be built without animation 15.
    env.writable().write("config/animation.xml", kAnimations);
    CAnimationConfig* animations = CAnimationConfig::create();
    EXPECT_NE(animations, nullptr);
    if (animations != nullptr) scene->addChild(animations);
    auto* lua = engine::LuaEngine::create();
    engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua->registerFunction("callSkillOver", &recordSkillOver);
    g_over.clear();
  }
  ~SkillFrameEndTest() override {
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
  }
  // Counts the sprites directly under the map node at z-order 2000, where the skills' frame
  // animations appear. One sprite for each of the two skills gives 2.
  size_t framesOnMap() const {
    size_t n = 0;
    for (engine::Node* child : map->getMapNode()->getChildrenView()) {
      if (dynamic_cast<engine::Sprite*>(child) != nullptr && child->getLocalZOrder() == 2000) ++n;
    }
    return n;
  }
  CTileMap* map = nullptr;
};

TEST_F(SkillFrameEndTest, TheFrameAnimationsEndRemovesTheSkillNode) {
  const engine::Vec2 point = map->convertTileToMapCoord(engine::Vec2(10, 10));
  CSkill* ending = CSkill::createSkill(nullptr, kPlayer, 30, 1, point, map);
  CSkill* staying = CSkill::createSkill(nullptr, kPlayer, 31, 1, point, map);
  ASSERT_NE(ending, nullptr);
  ASSERT_NE(staying, nullptr);
  // The map gives up its reference when a skill ends, so the test holds its own to be able to ask
  // for the parent afterwards.
  ending->retain();
  staying->retain();
  run(0.05);
  EXPECT_EQ(framesOnMap(), 2u);
  EXPECT_EQ(ending->getParent(), map);
  run(0.3);  // past the third frame
  EXPECT_EQ(ending->getParent(), nullptr);
  EXPECT_EQ(g_over, std::vector<int>{30});
  EXPECT_EQ(staying->getParent(), map) << "without an end element the skill stays";
  EXPECT_EQ(framesOnMap(), 0u) << "both animations leave at their end";
  ending->release();
  staying->release();
}

}  // namespace
