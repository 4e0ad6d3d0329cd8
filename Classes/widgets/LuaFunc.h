#pragma once
// The game's events for the loaded scripts: each calls the global script
// function of the same name, with no argument or one int (as a number).
//
// With no script engine every event is a no-op. A global that is not a
// function is skipped without a call; a script error inside an event is
// logged ("[LUA ERROR] ...") and discarded. The interpreter's stack is left
// as it was found, so an event raised while a script function is running
// (a native function called from the script) disturbs nothing.
//
// The other way, scripts call the 42 static functions of the class table
// "LuaFunc" with method syntax (LuaFunc:getUserID()); the bindings
// (LuaFuncBinding.cpp) check and read the arguments and call the game-side
// functions declared below (LuaFuncScript.cpp). "Tile" points are tile
// coordinates of the current map.
//
// Main thread only.

#include <string>

#include "engine/base/Vec2.h"

struct lua_State;

// The module's entry point for a loader: registers the module on `L`.
extern "C" int luaopen_LuaArmorRealm(lua_State* L);
// Registers the types "Vec2" and "LuaFunc" and the 42 functions; returns 1.
int tolua_LuaArmorRealm_open(lua_State* L);

class LuaFunc {
 public:
  // Starts the script engine and runs a file in it: `reset` first drops the
  // current engine (every global a script defined goes); with no engine a
  // new one is made, installed and given the module (once per interpreter
  // state); an empty `file` stops there; otherwise the file's folder joins
  // the search path and the file runs (a missing or broken file is logged by
  // the engine and changes nothing else).
  static void initLua(const std::string& file, bool reset);

  // --- functions offered to scripts, in registration order ---
  static engine::Vec2 Vec2Maker(float x, float y);
  // Entity id of the new entity, 0 when nothing was made.
  static int createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& tile,
                                int entityId);
  static int createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& tile,
                              int entityId);
  static void createRampart(int camp, int lv, const engine::Vec2& fromTile,
                            const engine::Vec2& toTile);
  static void setBuildingRes(int entityId, int type, int amount);
  static int getResGold();
  static int getResSteel();
  static int getResOil();
  static void showTroopLayer(bool show);
  static void showBaseUI(int part, bool visible);
  static int getUserID();
  static void addTroopLayerArmy(int id, int lv, int count);
  static void addTroopLayerSkill(int id, int lv, int count);
  // Level and flag are accepted and not used: a construction starts at 0.
  static int buildBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& tile, int flag);
  static int moveAllUnit(int camp, const engine::Vec2& tile);
  static void removeUnit(int entityId);
  static void showResultLayer(int gold, int steel, int diamond, int star);
  static void finishTaskCond(int taskId, int value);
  static void showTalk(int talkId);
  static void finishTask(int taskId);
  static int getBuildLv(int nameId);
  static void playAni(int animationId, const engine::Vec2& tile);
  static void showGuide(int tag, int child, int step, bool flag);
  static void showGuideInMap(const engine::Vec2& tile, int step);
  static void stopGuide(int step);
  static int getTroopNum(int id);
  static void showGuideLayer(int tag, int a, int b, int step);
  static int getBuildNum(int nameId);
  static int getPopulation(bool withTraining);
  static void killAllUnit(int camp);
  static void moveMap(const engine::Vec2& offset);
  // A factor not above 0 or not finite, or a duration not finite, changes
  // nothing and logs one line.
  static void accAllUnit(int camp, float factor, float duration);
  static void setShopTouch(bool enabled);
  static void showRename();
  static engine::Vec2 getEnemyPos(int nameId);
  static void showVipTip();
  static void callBattleOpen(int openTag, bool showUnlock);
  static bool isLayerOpen(int tag);
  static int getMenuNameID();
  static void playbasecar(const engine::Vec2& fromTile, const engine::Vec2& toTile);
  static void openLayer(int tag);
  static void disableTouch();

  static void callLuaInitBattle();
  static void callLuaInitTask(int progress);
  static void callEntityDead(int entityId);
  static void callEntityBuildStart(int nameId);
  static void callEntityBuildOK(int nameId);
  static void callEntityGotoOver(int entityId);
  static void callTalkOver(int talkId);
  static void callAniEnd(int animationId);
  static void callGuideTouch(int step);
  static void callEntityCreate(int nameId);
  static void callLayerOpen(int layerTag);
  static void callLayerClose(int layerTag);
  static void callEntityBuildCancel(int nameId);
  static void callBuildMenuOpen(int nameId);
  static void callBuildMenuRemove();
  static void callTroopTrainningChange();
  static void callTroopTrainOver(int troops);
  static void callResTransOver();
  static void callSkillOK(int skillId);
  static void callSkillOver(int skillId);
  static void callCheckLv(int level);
};
