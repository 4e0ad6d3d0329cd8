#pragma once
// The troop table, "config/t_dict_soldiers.xml" (a table dump read with
// TinyXML-2 into map rows): one row per troop kind (Fid, the unit's entity
// id) and research level, with production and research costs and times, the
// buildings it needs, housing space, hit points and firepower.
//
// Its indexes are the building table's (KindLevelIndex). Look-ups that return
// a row, list or map return a copy; findInfo() is the per-frame form that
// answers the stored row itself. A kind or level the table lacks answers the
// fallbacks below and logs nothing; a column a row lacks reads "", 0 or
// (getProp) 1.0. A child of the main scene under tag 10. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "data/ConfigRow.h"
#include "data/KindLevelIndex.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"

class CCorpsData : public engine::Node {
 public:
  // Troop kinds above this id are not listed by getArray().
  static constexpr int kLastListedKind = 20010;

  CCorpsData();
  ~CCorpsData() override;

  static CCorpsData* create();
  // Logs "before CCorpsData::init", loads the file, takes tag 10 and logs
  // "after CCorpsData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CCorpsData* getCorpsData();

  // The kinds up to and including id 20010, each with its rows.
  std::map<int, std::vector<MapRow>> getArray() const;
  std::vector<MapRow> getArrayByType(int type) const;
  // Copy of the first row of the kind at that level; the empty row without one.
  MapRow getInfo(int id, int level) const;
  const MapRow* findInfo(int id, int level) const { return m_index.find(id, level); }
  int getMaxLevel(int id) const;  // rows of the kind; 0 without any

  static int getID(const MapRow& row);
  static int getLv(const MapRow& row);
  static std::string getName(const MapRow& row);
  static std::string getDesc(const MapRow& row);
  static void getLevelUpCost(const MapRow& row, msg::resource_info& info);
  // 1 gold, 2 steel, 3 oil: the first research cost that is not 0; else 0.
  static int getResourceType(const MapRow& row);
  static long long getProduceTime(const MapRow& row);
  static long long getUpgradeTime(const MapRow& row);
  static int getCost(const MapRow& row);
  static int getProduceCost(const MapRow& row);
  static int getHp(const MapRow& row);
  static int getHeadLv(const MapRow& row);
  static int getUnlockLv(const MapRow& row);
  static int getUpgradeLv(const MapRow& row);
  static int getPopulation(const MapRow& row);
  static int getDamage(const MapRow& row);
  static int getGroundDamage(const MapRow& row);
  static int getAirDamage(const MapRow& row);
  static int getGroundDamageStr(const MapRow& row);
  static int getAirDamageStr(const MapRow& row);
  static std::string getAttackFavour(const MapRow& row);
  static std::string getAttackFavourStr(const MapRow& row);  // Ffavour_desc
  static float getAttackMultiply(const MapRow& row);
  static std::string getAttackTarget(const MapRow& row);  // message 144, 145 or 146
  static std::string getDamageType(const MapRow& row);    // message 111, 112 or ""
  static std::string getRangeOfFire(const MapRow& row);
  static int getMoveSpeed(const MapRow& row);
  // The named column as a float; 1.0 when the row is empty or lacks it.
  static float getProp(const MapRow& row, const std::string& column);

 private:
  KindLevelIndex m_index;
};
