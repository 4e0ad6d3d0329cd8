#pragma once
// Fixture of the home base selection and menu tests: the building-unit kit
// (a base map, its unit manager, a small building table, the session to a
// loopback game server) with a home base under tag 1000 that skipped its
// login exchange, and real Lua recording the script events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "battlesim/BuildingUnitKit.h"
#include "data/CUnitConfig.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "widgets/LuaFunc.h"

namespace basemenu {

// The home base without its start-up: the selection does not need it.
class BasePeer : public CBaseLayer {
 public:
  static BasePeer* addTo(engine::Node* scene) {
    BasePeer* base = engine::Creator::allocate<BasePeer>();
    base->autorelease();
    scene->addChild(base, 0, CBaseLayer::kTag);
    return base;
  }
  using CBaseLayer::m_bBuildCreating;
  using CBaseLayer::m_nCastleID;
  using CBaseLayer::m_pTouchUnit;
  using CBaseLayer::m_vecSelectUnits;
};

class BaseMenuTest : public buildingkit::BuildingTest {
 protected:
  BaseMenuTest() {
    // The class and design size are process-wide: a test run before this
    // one in the same process may have left its own.
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Director::getInstance()->getVisibleSize();
    base = BasePeer::addTo(scene);
    LuaFunc::initLua("", true);
    lua()->executeString(
        "events = ''\n"
        "function callEntityBuildCancel(n) events = events .. 'cancel ' .. n .. ';' end\n"
        "function callBuildMenuOpen(n) events = events .. 'open ' .. n .. ';' end\n"
        "function callBuildMenuRemove() events = events .. 'remove;' end\n");
  }
  ~BaseMenuTest() override { engine::ScriptEngineManager::getInstance()->removeScriptEngine(); }

  // The fixture's unit kinds and `more` (Entity elements) in place of the
  // shared ones.
  void addUnitKinds(const std::string& more) {
    std::string entities = buildingkit::kEntities;
    entities.insert(entities.rfind("</EntityConfig>"), more);
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", entities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
  }

  static engine::LuaEngine* lua() {
    return engine::ScriptEngineManager::getInstance()->getScriptEngine();
  }
  // The script events heard so far, "cancel 10001;open 10002;...".
  std::string events() {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, "events");
    const char* text = lua_tostring(L, -1);
    std::string out = text != nullptr ? text : "";
    lua_pop(L, 1);
    return out;
  }

  BasePeer* base = nullptr;
};

}  // namespace basemenu
