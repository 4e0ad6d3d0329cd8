#pragma once
// The game's events for the loaded scripts: each calls the global script
// function of the same name, with no argument or one int (as a number).
//
// With no script engine every event is a no-op. A global that is not a
// function is skipped without a call; a script error inside an event is
// logged ("[LUA ERROR] ...") and discarded. The interpreter's stack is left
// as it was found, so an event raised while a script function is running
// (a native function called from the script) disturbs nothing.
// Main thread only.

#include <string>

class LuaFunc {
 public:
  // Starts the script engine and runs a file in it: `reset` first drops the
  // current engine (every global a script defined goes); with no engine a
  // new one is made and installed; an empty `file` stops there; otherwise
  // the file's folder joins the search path and the file runs (a missing or
  // broken file is logged by the engine and changes nothing else). The
  // module of native functions for scripts is registered with the engine by
  // the script bridge, which is not built yet.
  static void initLua(const std::string& file, bool reset);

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
