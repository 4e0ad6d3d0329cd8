#pragma once
// The system parameters, "config/t_dict_system_param.xml" (a table dump read
// with TinyXML-2): exchange rates of time and resources into diamonds,
// stamina regeneration, the arena reset price and the world-boss purchase.
//
// Rows live in the class-wide map m_mapSysParam keyed by their Fid text (the
// first row of an Fid wins); each value is the row's Fvalue. The accessors
// are static and work without the node. A row or Fvalue that is missing, a
// rate of 0 and values that are not finite numbers answer 0; results beyond
// the int range saturate. The node is a child of the main scene under tag 11.
// Main thread only.

#include <map>
#include <string>

#include "data/ConfigRow.h"
#include "engine/scene/Node.h"

class CSysParam : public engine::Node {
 public:
  CSysParam();
  ~CSysParam() override;

  static CSysParam* create();
  // Logs "before CSysParam::init", loads the file, takes tag 11 and logs
  // "after CSysParam::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  // Adds the rows of an already read dump ("Parse xml error = %d" style).
  static bool loadText(const std::string& text, const std::string& fileName);

  static CSysParam* getSysParam();

  // Diamonds for a wait of `seconds`: seconds / TIME_TO_DA, rounded up.
  static int timeToDiamond(int seconds);
  // Diamonds for |amount| gold (GOLD_TO_DA) or steel (STEEL_TO_DA), rounded
  // up, so a negative shortfall can be passed as it is.
  static int goldToDiamond(int amount);
  static int steelToDiamond(int amount);
  static int timeUpAddStamina();      // TIMERUP_ADD_STAMINA
  static int cdAddStamina();          // CD_ADD_STAMINA, seconds
  static int arenaResetCost();        // ARENA_RESET_CONSUME
  static int worldBossBuyAddTimes();  // BOSS_BATTLE_BUY_CHALLENGE_TIMES

  // Fid text -> row. Filled by the one load, never emptied.
  static std::map<std::string, MapRow> m_mapSysParam;

 private:
  // The row's Fvalue as a float; false when there is no such row or value.
  static bool value(const char* fid, float* out);
  static int exchange(const char* fid, long long amount);
  static int whole(const char* fid);
};
