/*
 * Links the game to its script engine: one function installs an engine and runs a script file, the
 * others raise named events in it. The event functions are thin wrappers over two local helpers,
 * one without an argument and one with an int. The engine is held by the script engine manager and
 * not here, so events reach whichever engine is installed at the time.
 */
#include "widgets/LuaFunc.h"

#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"

namespace {

// The engine's call checks that the global is a function, runs it in
// protected mode, logs a script error and restores the stack height.
void raise(const char* name) {
  // Looked up again on each call, since initLua may have replaced the engine since the last event.
  engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
  if (lua) lua->callGlobalFunction(name);
}

void raise(const char* name, int value) {
  engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
  if (lua) lua->callGlobalFunction(name, value);
}

}  // namespace

void LuaFunc::initLua(const std::string& file, bool reset) {
  engine::ScriptEngineManager* manager = engine::ScriptEngineManager::getInstance();
  if (reset) manager->removeScriptEngine();
  // Fetched after the possible removal, so a reset leads into the creation below instead of using
  // a dropped engine.
  engine::LuaEngine* lua = manager->getScriptEngine();
  if (lua == nullptr) {
    lua = engine::LuaEngine::create();
    if (lua == nullptr) return;
    manager->setScriptEngine(lua);
  }
  if (file.empty()) return;
  const std::string::size_type slash = file.find_last_of('/');
  // For "scripts/battle/a.lua" the folder added is "scripts/battle"; a bare "a.lua" adds none. It
  // is added before the run so that the file can load its neighbours.
  if (slash != std::string::npos) lua->addSearchPath(file.substr(0, slash));
  lua->executeScriptFile(file);
}

// The strings are the exact global names a script must define, odd spellings included, as in
// "callTroopTrainningChange".
void LuaFunc::callLuaInitBattle() { raise("callLuaInitBattle"); }
void LuaFunc::callLuaInitTask(int progress) { raise("callLuaInitTask", progress); }
void LuaFunc::callEntityDead(int entityId) { raise("callEntityDead", entityId); }
void LuaFunc::callEntityBuildStart(int nameId) { raise("callEntityBuildStart", nameId); }
void LuaFunc::callEntityBuildOK(int nameId) { raise("callEntityBuildOK", nameId); }
void LuaFunc::callEntityGotoOver(int entityId) { raise("callEntityGotoOver", entityId); }
void LuaFunc::callTalkOver(int talkId) { raise("callTalkOver", talkId); }
void LuaFunc::callAniEnd(int animationId) { raise("callAniEnd", animationId); }
void LuaFunc::callGuideTouch(int step) { raise("callGuideTouch", step); }
void LuaFunc::callEntityCreate(int nameId) { raise("callEntityCreate", nameId); }
void LuaFunc::callLayerOpen(int layerTag) { raise("callLayerOpen", layerTag); }
void LuaFunc::callLayerClose(int layerTag) { raise("callLayerClose", layerTag); }
void LuaFunc::callEntityBuildCancel(int nameId) { raise("callEntityBuildCancel", nameId); }
void LuaFunc::callBuildMenuOpen(int nameId) { raise("callBuildMenuOpen", nameId); }
void LuaFunc::callBuildMenuRemove() { raise("callBuildMenuRemove"); }
void LuaFunc::callTroopTrainningChange() { raise("callTroopTrainningChange"); }
void LuaFunc::callTroopTrainOver(int troops) { raise("callTroopTrainOver", troops); }
void LuaFunc::callResTransOver() { raise("callResTransOver"); }
void LuaFunc::callSkillOK(int skillId) { raise("callSkillOK", skillId); }
void LuaFunc::callSkillOver(int skillId) { raise("callSkillOver", skillId); }
void LuaFunc::callCheckLv(int level) { raise("callCheckLv", level); }
