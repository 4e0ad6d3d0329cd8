#pragma once
// Fixture of the diamond shop and the transformation screen: the
// progression screens' (a real session against a loopback game server,
// frame stepping, the recording audio backend) with the shipped resource set
// in front: its placements, texts, sounds, animations and sprite sheets, read
// strictly (a frame no sheet holds is missing), on the class-1 design size.
// Real Lua counts the scripts' callResTransOver.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgressionKit.h"
#include "data/CAnimationConfig.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/ConfigTable.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "session/IMsgProcess.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LuaFunc.h"

extern "C" {
#include <lua.h>
}

namespace shippedkit {

class ShippedScreenTest : public progressionkit::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    overFolder(GAME_RESOURCE_DIR);
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
    sounds->removeFromParent();
    sounds = CSoundConfig::create();
    ASSERT_NE(sounds, nullptr);
    scene->addChild(sounds);
    if (engine::Node* old = scene->getChildByTag(ConfigTable::TAG_ANIMATION_CONFIG)) old->removeFromParent();
    addTable(CAnimationConfig::create());
    engine::SpriteFrameCache::getInstance()->setPermissive(false);
    // Scripts that count the end of each reveal.
    const std::string script = env.writable().write(
        "script/draw_count.lua", "overs = 0\nfunction callResTransOver() overs = overs + 1 end\n");
    LuaFunc::initLua(script, true);
  }
  void TearDown() override {
    engine::SpriteFrameCache::getInstance()->setPermissive(true);
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    ProgressionTest::TearDown();
  }

  // The scripts' count of callResTransOver.
  static int overs() {
    engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
    if (lua == nullptr) return -1;
    lua_State* L = lua->getLuaState();
    lua_getglobal(L, "overs");
    const int v = lua_isnumber(L, -1) ? static_cast<int>(lua_tonumber(L, -1)) : -1;
    lua_pop(L, 1);
    return v;
  }
  size_t dialogs() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) != nullptr;
    return n;
  }
  size_t played(const std::string& path) {
    size_t n = 0;
    for (const auto& call : audio()->callsOf("playEffect")) n += call.path.find(path) != std::string::npos;
    return n;
  }
};

}  // namespace shippedkit
