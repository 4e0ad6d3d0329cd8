#pragma once
// The building table, "config/t_dict_buildings.xml" (a table dump read with
// TinyXML-2 into map rows): one row per building kind (Fid) and level, with
// costs, build time, hit points, storage and production, troop capacity,
// firepower and how many may stand.
//
// Look-ups that return a row or a list return a copy, as the screens keep
// them; findInfo() is the per-frame form that answers the stored row itself.
// A kind or level the table lacks answers the fallbacks below and logs
// nothing; a column a row lacks reads "", 0 or (getProp) 1.0. A child of the
// main scene under tag 9. Main thread only.

#include <string>
#include <vector>

#include "data/ConfigRow.h"
#include "data/KindLevelIndex.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"

class CBuildingData : public engine::Node {
 public:
  CBuildingData();
  ~CBuildingData() override;

  static CBuildingData* create();
  // Logs "before CBuildingData::init", loads the file, takes tag 9 and logs
  // "after CBuildingData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CBuildingData* getBuildingData();

  // Copy of the first row of the kind at that level; the empty row without one.
  MapRow getInfo(int id, int level) const;
  // The same row without a copy (valid while the table lives), or null.
  const MapRow* findInfo(int id, int level) const { return m_index.find(id, level); }
  std::vector<MapRow> getArrayDataById(int id) const;
  std::vector<MapRow> getArrayByType(int type) const;
  int getMaxLevel(int id) const;          // rows of the kind; 10 without any
  int getTypeByName(int id) const;        // Ftype of the first row; -1
  std::string getNameById(int id) const;  // Fname of the first row; "nothing"
  // First rows of kinds below 50000 of which at least one more may stand at
  // headquarters level toLevel than at fromLevel, in ascending id order.
  std::vector<MapRow> findUnlockBuild(int fromLevel, int toLevel) const;

  static int getID(const MapRow& row);
  static int getLv(const MapRow& row);
  static std::string getName(const MapRow& row);
  static std::string getDesc(const MapRow& row);
  // Entry `level` (from 1) of Fbuild_max; 0 outside the list.
  static int getMaxCount(const MapRow& row, int level);
  // Entries of Fbuild_max: the highest headquarters level the row gives a cap for.
  static int getMaxCountLevels(const MapRow& row);
  // Entry `vip` (from 0) of Fvip_max, the last entry beyond the list; 0 when
  // the column is missing or empty or the VIP level is negative.
  static int getVipMaxCount(const MapRow& row, int vip);
  // Entries of Fvip_max (0 when the column is missing or empty).
  static int getVipMaxCountLevels(const MapRow& row);
  static int getHeadLv(const MapRow& row);
  static int getHeadVipLv(const MapRow& row);
  static bool getLock(const MapRow& row);
  static long long getTime(const MapRow& row);
  static void getCost(const MapRow& row, msg::resource_info& info);
  static void getStorage(const MapRow& row, msg::resource_info& info);
  static int getProduceType(const MapRow& row);
  static float getProduceSpeed(const MapRow& row);
  static int getHp(const MapRow& row);
  static int getMaxTroops(const MapRow& row);
  static int getDamage(const MapRow& row);
  static int getGroundDemage(const MapRow& row);
  static int getAirDemage(const MapRow& row);
  static int getGroundDemageStr(const MapRow& row);
  static int getAirDemageStr(const MapRow& row);
  static std::string getAttackFavour(const MapRow& row);
  // " <desc> <desc>..." of the preferred target entities, at most 99 bytes;
  // message 147 when there is none.
  static std::string getAttackFavourStr(const MapRow& row);
  static float getAttackMultiply(const MapRow& row);
  // Message 144 (ground only), 145 (air only) or 146 (both).
  static std::string getAttackTarget(const MapRow& row);
  // Message 111 for damage type 0, 112 for 1, else "".
  static std::string getDemageType(const MapRow& row);
  static std::string getRangeOfFire(const MapRow& row);
  // The named column as a float; 1.0 when the row is empty or lacks it.
  static float getProp(const MapRow& row, const std::string& column);

 private:
  KindLevelIndex m_index;
};
