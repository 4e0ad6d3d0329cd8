// The VIP tip as the scripts open it: its tips, and any ended touch closes
// it without reaching the screens below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "engine/scene/Label.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "progression/VipTipLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"

namespace {

// The fixture defines the two Lua hooks that the tip calls on opening and closing. Both append to
// one global string, so a test can check which events came, in what order and how often.
class VipTipTest : public progressionkit::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // Lua is initialised before the hooks are defined. If defining them fails, the ASSERT in SetUp
    // makes gtest skip the test body.
    LuaFunc::initLua("", false);
    ASSERT_EQ(lua()->executeString(
                  "events = ''\n"
                  "function callLayerOpen(tag) events = events .. 'open ' .. tag .. ';' end\n"
                  "function callLayerClose(tag) events = events .. 'close ' .. tag .. ';' end\n"),
              0);
  }
  static engine::LuaEngine* lua() { return engine::ScriptEngineManager::getInstance()->getScriptEngine(); }
  // A value that is not a string reads as empty, and the pop leaves the Lua stack as it was found.
  std::string events() {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, "events");
    std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return v;
  }
  // Gives null once the layer has left the scene, which is how the test sees that the tip is
  // closed.
  VipTipLayer* tip() { return dynamic_cast<VipTipLayer*>(scene->getChildByTag(LAYER_TAG_VIP_TIP)); }
};

TEST_F(VipTipTest, AScriptOpensItAndAnyTouchClosesIt) {
  // One point lies near the corner of the screen and the other further in, since the touch needs
  // no particular target.
  const engine::Vec2 corners[] = {engine::Vec2(5, 5), engine::Vec2(640, 360)};
  for (const engine::Vec2& at : corners) {
    SCOPED_TRACE(at.x);
    // Each round resets the events, so the second opening is judged alone.
    ASSERT_EQ(lua()->executeString("events = ''\nLuaFunc:showVipTip()"), 0);
    VipTipLayer* layer = tip();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getName(), "VipTipLayer");
    EXPECT_EQ(events(), "open 1034;");
    std::vector<std::string> tips;
    std::vector<engine::Vec2> anchors;
    // The tips sit three levels below the layer, and only nodes with a "tip_text" label count.
    for (engine::Node* n : layer->getChildren())
      for (engine::Node* root : n->getChildren())
        for (engine::Node* tipPicture : root->getChildren())
          if (auto* text = dynamic_cast<engine::Label*>(tipPicture->getChildByName("tip_text"))) {
            tips.push_back(text->getString());
            anchors.push_back(tipPicture->getAnchorPoint());
          }
    EXPECT_EQ(tips, (std::vector<std::string>{"Tip 1", "Tip 2", "Tip 3", "Tip 4", "Tip 5", "Tip 6",
                                              "Tip 7", "Tip 8"}));
    // Every tip takes the anchor of "tip_start".
    for (const engine::Vec2& a : anchors) EXPECT_EQ(a, engine::Vec2(0, 1));
    // Sounds from opening are dropped here, leaving only the closing one to count.
    audio()->clear();
    touch.began(0, at);
    frames.step();
    EXPECT_NE(tip(), nullptr) << "open until the touch ends";
    touch.ended(0, at);
    frames.step();
    EXPECT_EQ(tip(), nullptr);
    EXPECT_EQ(events(), "open 1034;close 1034;");
    ASSERT_EQ(audio()->callsOf("playEffect").size(), 1u);
    EXPECT_EQ(audio()->callsOf("playEffect")[0].path, "sound/s110.mp3");
  }
}

}  // namespace
