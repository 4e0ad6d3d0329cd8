#pragma once
// The boss table, "config/t_dict_hero_new.xml" (a table dump read with
// TinyXML-2 into dictionary rows): one row per boss unit (Fid, the boss's
// entity id) with level-1 values and per-level increments ("<column>_up"),
// so one row serves every level.
//
// Rows are indexed by the integer Fid; a later row of an id replaces the
// earlier one and moves to the end of the index's order. An id the table
// lacks answers the fallbacks below and logs nothing. A child of the main
// scene under tag 15. Main thread only.

#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CBossData : public engine::Node {
 public:
  CBossData();
  ~CBossData() override;

  static CBossData* create();
  // Logs "before CBossData::init", loads the file, takes tag 15 and logs
  // "after CBossData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CBossData* getBossData();

  // The stored row (the level is not used), or null.
  engine::Dictionary* getDic(int id, int level) const;
  int getHp(int id, int level) const;           // Fblood per level
  float getMoveSpeed(int id, int level) const;  // Fspeed per level
  float getFireRate(int id, int level) const;   // Fattack_time per level
  // Per-level damage times the bullets of the entity's ground or air weapon.
  int getGroundDamage(int id, int level) const;
  int getAirDamage(int id, int level) const;
  int getRangeOfFire(int id, int level) const;  // Fattack_range per level
  long long getRepairTime(int id, int level) const;
  long long getUpgradeTime(int id, int level) const;
  // Level 1: Fres_active; above: Fres_base + Fres_up x (level - 1).
  int getCost(int id, int level) const;
  std::string getAttackFavour(int id, int level) const;
  std::string getAttackFavourStr(int id) const;
  float getAttackMultiply(int id, int level) const;
  std::string getAttackTarget(int id, int level) const;  // message 144, 145, 146 or ""
  int getDamageType(int id, int level) const;
  std::string getDamageTypeStr(int id, int level) const;  // message 111 without a row
  int getDamageRange(int id, int level) const;
  int getDefRange(int id, int level) const;
  std::string getName(int id, int level) const;
  std::string getDesc(int id, int level) const;
  int getSkillID(int id) const;
  int getResType(int id) const;
  int getMaxLevel(int id) const { return (void)id, 100; }
  // Appends every boss id in the index's order (not cleared first).
  void getAllBossID(std::vector<int>& ids) const;

  static int getLvValue(engine::Dictionary* row, const std::string& column, int level);
  static float getLvValueF(engine::Dictionary* row, const std::string& column, int level);

 private:
  int lvInt(int id, const char* column, int level) const;
  float lvFloat(int id, const char* column, int level) const;

  engine::Dictionary* m_pIndex = nullptr;  // Fid -> row, retained
};
