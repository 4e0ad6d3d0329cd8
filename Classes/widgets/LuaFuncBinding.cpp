// The class table "LuaFunc" that scripts call: one binding per function,
// registered in a fixed order. Each binding checks its arguments in order
// (the class table first, then the listed ones, nothing after the last),
// reads all of them, calls the game side (LuaFuncScript.cpp) and pushes the
// result.
//
// tolua_error raises a Lua error with longjmp, which skips C++ destructors:
// in every binding the checks come first and nothing with a destructor is
// alive when it is called. The game side may raise events (a nested call on
// the same state); those leave the stack as they found it, and the
// arguments have all been read before.
#include <tolua++.h>

#include <cmath>
#include <cstdio>

#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

namespace {

// `kinds` names the arguments after the class table: 'n' a number, 'b' a
// boolean, 'p' a non-nil "Vec2"; uppercase for an optional last argument.
bool checkArguments(lua_State* L, const char* kinds, tolua_Error* err) {
  // Scripts must call with a colon, as in LuaFunc:getResGold(), which puts the class table at
  // index 1. A call with a dot leaves it out and fails here.
  if (!tolua_isusertable(L, 1, "LuaFunc", 0, err)) return false;
  int index = 2;
  // `index` moves with the kind letter. For "nnnpN" the numbers are at 2 to 4, the point at 5, the
  // optional number at 6, and the closing check looks at 7. The string must match what the binding
  // reads afterwards, because the reading helpers do no type checks of their own.
  for (const char* k = kinds; *k != '\0'; ++k, ++index) {
    switch (*k) {
      case 'n':
        // Follows Lua's idea of a number, so a numeric string such as "12" passes too and is
        // converted when it is read.
        if (!tolua_isnumber(L, index, 0, err)) return false;
        break;
      case 'N':
        // The 1 lets the argument be absent. A nil written in its place still counts as present
        // and is refused.
        if (!tolua_isnumber(L, index, 1, err)) return false;
        break;
      case 'b':
        if (!tolua_isboolean(L, index, 0, err)) return false;
        break;
      case 'B':
        if (!tolua_isboolean(L, index, 1, err)) return false;
        break;
      case 'p':
        // The nil test is needed because tolua_isusertype accepts nil, which toPoint would then
        // dereference as a null pointer.
        if (tolua_isvaluenil(L, index, err) || !tolua_isusertype(L, index, "Vec2", 0, err))
          return false;
        break;
      default:
        return false;
    }
  }
  // Refuses surplus arguments. If an optional one was left out, the stack ends before this index
  // and the check passes.
  return tolua_isnoobj(L, index, err) != 0;
}

// Raises the argument error; the "#f" prefix makes tolua++ add which
// argument was wrong and what was expected. Does not return.
int argumentError(lua_State* L, const char* function, tolua_Error* err) {
  // A plain array and not a std::string, since the jump out of tolua_error would skip the string's
  // destructor. snprintf cuts an overlong text to fit.
  char message[96];
  std::snprintf(message, sizeof message, "#ferror in function '%s'.", function);
  tolua_error(L, message, err);
  // Not reached; it lets a binding write the failed check as a single return statement.
  return 0;
}

// Script numbers are doubles: truncated toward zero, NaN as 0, the int
// range saturating.
int toInt(lua_State* L, int index) { return saturate::truncToInt(lua_tonumber(L, index)); }
// Absence is judged by the stack height. For index 6, a call that passes the class table and four
// arguments has height 5, so the fallback is used.
int optInt(lua_State* L, int index, int fallback) {
  return lua_gettop(L) < index ? fallback : toInt(L, index);
}
// Narrowing to float keeps about seven significant digits: 16777217 becomes 16777216. Unlike
// toInt, a NaN is passed on.
float toFloat(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }
// Lua truth: nil and false give false, anything else gives true.
bool toBool(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
// The fallback is for an argument that is absent. An explicit nil counts as present and reads as
// false, even where the fallback is true.
bool optBool(lua_State* L, int index, bool fallback) {
  return lua_gettop(L) < index ? fallback : toBool(L, index);
}
// A copy: the script keeps its own point.
engine::Vec2 toPoint(lua_State* L, int index) {
  // There is no null test here; the 'p' check in checkArguments has to come first.
  return *static_cast<engine::Vec2*>(tolua_tousertype(L, index, nullptr));
}

// A new heap copy owned by the script engine's collector.
void pushPoint(lua_State* L, const engine::Vec2& point) {
  // On the heap because the script may keep the point long after the binding has returned.
  auto* copy = new engine::Vec2(point);
  tolua_pushusertype(L, copy, "Vec2");
  // Has to follow the push directly, as it marks the value on top of the stack. Without the mark
  // the collector would not free the copy.
  tolua_register_gc(L, lua_gettop(L));
}

// tolua++'s default collector calls free(), which does not match the new
// of pushPoint.
int collectPoint(lua_State* L) {
  // Index 1 is the object being collected. It must come from pushPoint, so that this delete meets
  // a matching new.
  delete static_cast<engine::Vec2*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

// Shows the pattern of the bindings: `aN` is the value at stack index N, starting at 2 because the
// class table is at 1. The returned number tells Lua how many values on top of the stack are
// results.
int lua_Vec2Maker(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nn", &err)) return argumentError(L, "Vec2Maker", &err);
  const float a2 = toFloat(L, 2);
  const float a3 = toFloat(L, 3);
  pushPoint(L, LuaFunc::Vec2Maker(a2, a3));
  return 1;
}

// Takes three numbers, a point and an optional number that falls back to 0. The int result is
// pushed as a double, which holds any 32-bit int exactly.
int lua_createBuildingUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnpN", &err)) return argumentError(L, "createBuildingUnit", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  // Copied before the game side runs, so a nested script event that changes or drops the point
  // cannot affect this call.
  const engine::Vec2 a5 = toPoint(L, 5);
  const int a6 = optInt(L, 6, 0);
  const int result = LuaFunc::createBuildingUnit(a2, a3, a4, a5, a6);
  lua_pushnumber(L, result);
  return 1;
}

// Same argument list and same fallback of 0 as createBuildingUnit, so the two kind strings are
// equal.
int lua_createCombatUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnpN", &err)) return argumentError(L, "createCombatUnit", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  const engine::Vec2 a5 = toPoint(L, 5);
  const int a6 = optInt(L, 6, 0);
  const int result = LuaFunc::createCombatUnit(a2, a3, a4, a5, a6);
  lua_pushnumber(L, result);
  return 1;
}

// Both points are required, at indexes 4 and 5. Returning 0 means that the script gets no value
// from the call.
int lua_createRampart(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnpp", &err)) return argumentError(L, "createRampart", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const engine::Vec2 a4 = toPoint(L, 4);
  const engine::Vec2 a5 = toPoint(L, 5);
  LuaFunc::createRampart(a2, a3, a4, a5);
  return 0;
}

int lua_setBuildingRes(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnn", &err)) return argumentError(L, "setBuildingRes", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  LuaFunc::setBuildingRes(a2, a3, a4);
  return 0;
}

// An empty kind string leaves the class table as the one permitted argument, so getResGold(1) with
// a colon raises an error.
int lua_getResGold(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "getResGold", &err);
  const int result = LuaFunc::getResGold();
  lua_pushnumber(L, result);
  return 1;
}

int lua_getResSteel(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "getResSteel", &err);
  const int result = LuaFunc::getResSteel();
  lua_pushnumber(L, result);
  return 1;
}

int lua_getResOil(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "getResOil", &err);
  const int result = LuaFunc::getResOil();
  lua_pushnumber(L, result);
  return 1;
}

// Needs a real Lua boolean: a 0 or 1 is refused by the check and not converted.
int lua_showTroopLayer(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "b", &err)) return argumentError(L, "showTroopLayer", &err);
  const bool a2 = toBool(L, 2);
  LuaFunc::showTroopLayer(a2);
  return 0;
}

int lua_showBaseUI(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nb", &err)) return argumentError(L, "showBaseUI", &err);
  const int a2 = toInt(L, 2);
  const bool a3 = toBool(L, 3);
  LuaFunc::showBaseUI(a2, a3);
  return 0;
}

// The id travels as a number, not as a string; as an int it loses nothing in a double.
int lua_getUserID(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "getUserID", &err);
  const int result = LuaFunc::getUserID();
  lua_pushnumber(L, result);
  return 1;
}

// Three required numbers. Leaving one out raises an error that points at the missing position,
// before the game side is called.
int lua_addTroopLayerArmy(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnn", &err)) return argumentError(L, "addTroopLayerArmy", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  LuaFunc::addTroopLayerArmy(a2, a3, a4);
  return 0;
}

int lua_addTroopLayerSkill(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnn", &err)) return argumentError(L, "addTroopLayerSkill", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  LuaFunc::addTroopLayerSkill(a2, a3, a4);
  return 0;
}

// Reads its arguments exactly as createBuildingUnit does, the optional last one included, and
// differs in the game function it calls.
int lua_buildBuildingUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnpN", &err)) return argumentError(L, "buildBuildingUnit", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  const engine::Vec2 a5 = toPoint(L, 5);
  const int a6 = optInt(L, 6, 0);
  const int result = LuaFunc::buildBuildingUnit(a2, a3, a4, a5, a6);
  lua_pushnumber(L, result);
  return 1;
}

int lua_moveAllUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "np", &err)) return argumentError(L, "moveAllUnit", &err);
  const int a2 = toInt(L, 2);
  const engine::Vec2 a3 = toPoint(L, 3);
  // Events raised inside this call leave the stack height as it was, so the number pushed next is
  // on top, where Lua takes the result from.
  const int result = LuaFunc::moveAllUnit(a2, a3);
  lua_pushnumber(L, result);
  return 1;
}

// A fractional id is cut, not rounded: 3.7 reaches the game side as 3.
int lua_removeUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "removeUnit", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::removeUnit(a2);
  return 0;
}

int lua_showResultLayer(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnn", &err)) return argumentError(L, "showResultLayer", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  const int a5 = toInt(L, 5);
  LuaFunc::showResultLayer(a2, a3, a4, a5);
  return 0;
}

// Both numbers are required here, whereas finishTask takes just one.
int lua_finishTaskCond(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nn", &err)) return argumentError(L, "finishTaskCond", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  LuaFunc::finishTaskCond(a2, a3);
  return 0;
}

int lua_showTalk(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "showTalk", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::showTalk(a2);
  return 0;
}

int lua_finishTask(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "finishTask", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::finishTask(a2);
  return 0;
}

int lua_getBuildLv(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "getBuildLv", &err);
  const int a2 = toInt(L, 2);
  const int result = LuaFunc::getBuildLv(a2);
  lua_pushnumber(L, result);
  return 1;
}

// Number first and point second; showGuideInMap takes them the other way round, and a swapped call
// fails the type check.
int lua_playAni(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "np", &err)) return argumentError(L, "playAni", &err);
  const int a2 = toInt(L, 2);
  const engine::Vec2 a3 = toPoint(L, 3);
  LuaFunc::playAni(a2, a3);
  return 0;
}

// The optional boolean is true when left out, so a script has to pass false to turn it off.
int lua_showGuide(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnB", &err)) return argumentError(L, "showGuide", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  const bool a5 = optBool(L, 5, true);
  LuaFunc::showGuide(a2, a3, a4, a5);
  return 0;
}

// The point comes first here, at index 2, and the number follows at index 3.
int lua_showGuideInMap(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "pn", &err)) return argumentError(L, "showGuideInMap", &err);
  const engine::Vec2 a2 = toPoint(L, 2);
  const int a3 = toInt(L, 3);
  LuaFunc::showGuideInMap(a2, a3);
  return 0;
}

int lua_stopGuide(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "stopGuide", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::stopGuide(a2);
  return 0;
}

int lua_getTroopNum(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "getTroopNum", &err);
  const int a2 = toInt(L, 2);
  const int result = LuaFunc::getTroopNum(a2);
  lua_pushnumber(L, result);
  return 1;
}

int lua_showGuideLayer(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnnn", &err)) return argumentError(L, "showGuideLayer", &err);
  const int a2 = toInt(L, 2);
  const int a3 = toInt(L, 3);
  const int a4 = toInt(L, 4);
  const int a5 = toInt(L, 5);
  LuaFunc::showGuideLayer(a2, a3, a4, a5);
  return 0;
}

int lua_getBuildNum(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "getBuildNum", &err);
  const int a2 = toInt(L, 2);
  const int result = LuaFunc::getBuildNum(a2);
  lua_pushnumber(L, result);
  return 1;
}

// Takes a boolean and returns a number, so the kind string describes the input alone; the result
// type is set by the push below.
int lua_getPopulation(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "b", &err)) return argumentError(L, "getPopulation", &err);
  const bool a2 = toBool(L, 2);
  const int result = LuaFunc::getPopulation(a2);
  lua_pushnumber(L, result);
  return 1;
}

int lua_killAllUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "killAllUnit", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::killAllUnit(a2);
  return 0;
}

int lua_moveMap(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "p", &err)) return argumentError(L, "moveMap", &err);
  const engine::Vec2 a2 = toPoint(L, 2);
  LuaFunc::moveMap(a2);
  return 0;
}

// The first value is cut to an int, while the other two keep their fractions: (2.5, 1.5, 0.25)
// arrives as 2, 1.5 and 0.25.
int lua_accAllUnit(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nnn", &err)) return argumentError(L, "accAllUnit", &err);
  const int a2 = toInt(L, 2);
  const float a3 = toFloat(L, 3);
  const float a4 = toFloat(L, 4);
  LuaFunc::accAllUnit(a2, a3, a4);
  return 0;
}

int lua_setShopTouch(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "b", &err)) return argumentError(L, "setShopTouch", &err);
  const bool a2 = toBool(L, 2);
  LuaFunc::setShopTouch(a2);
  return 0;
}

int lua_showRename(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "showRename", &err);
  LuaFunc::showRename();
  return 0;
}

// The script receives its own heap copy on each call, so changing the returned point does not
// touch the game's data.
int lua_getEnemyPos(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "getEnemyPos", &err);
  const int a2 = toInt(L, 2);
  pushPoint(L, LuaFunc::getEnemyPos(a2));
  return 1;
}

int lua_showVipTip(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "showVipTip", &err);
  LuaFunc::showVipTip();
  return 0;
}

// Here the optional boolean is false when left out, the opposite of showGuide.
int lua_callBattleOpen(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "nB", &err)) return argumentError(L, "callBattleOpen", &err);
  const int a2 = toInt(L, 2);
  const bool a3 = optBool(L, 3, false);
  LuaFunc::callBattleOpen(a2, a3);
  return 0;
}

int lua_isLayerOpen(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "isLayerOpen", &err);
  const int a2 = toInt(L, 2);
  const bool result = LuaFunc::isLayerOpen(a2);
  // Pushed as a boolean because Lua treats the number 0 as true, and a script's plain `if` would
  // then pass for a closed layer.
  lua_pushboolean(L, result ? 1 : 0);
  return 1;
}

int lua_getMenuNameID(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "getMenuNameID", &err);
  const int result = LuaFunc::getMenuNameID();
  lua_pushnumber(L, result);
  return 1;
}

// Both points are copied out before the call, so passing the same script object twice gives two
// independent values.
int lua_playbasecar(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "pp", &err)) return argumentError(L, "playbasecar", &err);
  const engine::Vec2 a2 = toPoint(L, 2);
  const engine::Vec2 a3 = toPoint(L, 3);
  LuaFunc::playbasecar(a2, a3);
  return 0;
}

// Opening a layer may raise script events on this same state, which is why the tag is read into a
// local first.
int lua_openLayer(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "n", &err)) return argumentError(L, "openLayer", &err);
  const int a2 = toInt(L, 2);
  LuaFunc::openLayer(a2);
  return 0;
}

int lua_disableTouch(lua_State* L) {
  tolua_Error err;
  if (!checkArguments(L, "", &err)) return argumentError(L, "disableTouch", &err);
  LuaFunc::disableTouch();
  return 0;
}

}  // namespace

// Order matters: tolua's own tables first, then the type names, then the point collector, and last
// the class table with its functions. The types must exist before the metatable lookup and before
// pushPoint first uses "Vec2".
int tolua_LuaArmorRealm_open(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "Vec2");
  tolua_usertype(L, "LuaFunc");
  // The collector of the points handed to scripts, where tolua++ looks for
  // it (the type's metatable).
  luaL_getmetatable(L, "Vec2");
  // The key and the function go on top of the metatable, which puts it at -3. lua_rawset takes
  // both off and stores without consulting metamethods; the pop after it removes the metatable, so
  // the stack is level again.
  lua_pushstring(L, ".collector");
  lua_pushcfunction(L, collectPoint);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  tolua_module(L, nullptr, 0);
  // A null name opens the global table, so the class registered next becomes the global `LuaFunc`.
  tolua_beginmodule(L, nullptr);
  // The empty base name means no parent class. The null collector fits a class that is used as a
  // table of functions, with no instances pushed by these bindings.
  tolua_cclass(L, "LuaFunc", "LuaFunc", "", nullptr);
  // Makes the class table current, so the functions below land in it and not among the globals.
  tolua_beginmodule(L, "LuaFunc");
  // The string is the name scripts call. The binding repeats it in its error text, so a rename has
  // to change both.
  tolua_function(L, "Vec2Maker", lua_Vec2Maker);
  tolua_function(L, "createBuildingUnit", lua_createBuildingUnit);
  tolua_function(L, "createCombatUnit", lua_createCombatUnit);
  tolua_function(L, "createRampart", lua_createRampart);
  tolua_function(L, "setBuildingRes", lua_setBuildingRes);
  tolua_function(L, "getResGold", lua_getResGold);
  tolua_function(L, "getResSteel", lua_getResSteel);
  tolua_function(L, "getResOil", lua_getResOil);
  tolua_function(L, "showTroopLayer", lua_showTroopLayer);
  tolua_function(L, "showBaseUI", lua_showBaseUI);
  tolua_function(L, "getUserID", lua_getUserID);
  tolua_function(L, "addTroopLayerArmy", lua_addTroopLayerArmy);
  tolua_function(L, "addTroopLayerSkill", lua_addTroopLayerSkill);
  tolua_function(L, "buildBuildingUnit", lua_buildBuildingUnit);
  tolua_function(L, "moveAllUnit", lua_moveAllUnit);
  tolua_function(L, "removeUnit", lua_removeUnit);
  tolua_function(L, "showResultLayer", lua_showResultLayer);
  tolua_function(L, "finishTaskCond", lua_finishTaskCond);
  tolua_function(L, "showTalk", lua_showTalk);
  tolua_function(L, "finishTask", lua_finishTask);
  tolua_function(L, "getBuildLv", lua_getBuildLv);
  tolua_function(L, "playAni", lua_playAni);
  tolua_function(L, "showGuide", lua_showGuide);
  tolua_function(L, "showGuideInMap", lua_showGuideInMap);
  tolua_function(L, "stopGuide", lua_stopGuide);
  tolua_function(L, "getTroopNum", lua_getTroopNum);
  tolua_function(L, "showGuideLayer", lua_showGuideLayer);
  tolua_function(L, "getBuildNum", lua_getBuildNum);
  tolua_function(L, "getPopulation", lua_getPopulation);
  tolua_function(L, "killAllUnit", lua_killAllUnit);
  tolua_function(L, "moveMap", lua_moveMap);
  tolua_function(L, "accAllUnit", lua_accAllUnit);
  tolua_function(L, "setShopTouch", lua_setShopTouch);
  tolua_function(L, "showRename", lua_showRename);
  tolua_function(L, "getEnemyPos", lua_getEnemyPos);
  tolua_function(L, "showVipTip", lua_showVipTip);
  tolua_function(L, "callBattleOpen", lua_callBattleOpen);
  tolua_function(L, "isLayerOpen", lua_isLayerOpen);
  tolua_function(L, "getMenuNameID", lua_getMenuNameID);
  tolua_function(L, "playbasecar", lua_playbasecar);
  tolua_function(L, "openLayer", lua_openLayer);
  tolua_function(L, "disableTouch", lua_disableTouch);
  // The two ends close the class table first and the global table second, the reverse of how they
  // were opened.
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

// C linkage keeps the name unmangled, in the `luaopen_` plus module name form that Lua's `require`
// looks for in a C library.
extern "C" int luaopen_LuaArmorRealm(lua_State* L) { return tolua_LuaArmorRealm_open(L); }
