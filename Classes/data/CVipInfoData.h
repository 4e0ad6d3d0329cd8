#pragma once
// The VIP privileges table, "config/t_dict_vip.xml" (a table dump read with
// TinyXML-2 into dictionary rows): per VIP level the VIP experience it needs
// and what it grants.
//
// Rows are indexed by the integer Fviplevel (a later row of a level replaces
// the earlier one) and kept compact (DictRowStore); m_nMaxLv is the highest level read, only ever
// raised. A level without a row answers 0, false or "" (getHitNum and getAccMax: 1); a column that
// a present row lacks reads 0, false or "". Flags follow the dictionary rule: false for "", "0" and
// "false". A child of the main scene under tag 22. Main thread only.

#include <string>

#include "data/DictRowStore.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CVipInfoData : public engine::Node {
 public:
  CVipInfoData();
  ~CVipInfoData() override;

  static CVipInfoData* create();
  // Logs "before CVipInfoData::init", loads the file, takes tag 22 and logs
  // "after CVipInfoData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CVipInfoData* getVipInfoData();

  // The level's row (owned by the table), or null.
  engine::Dictionary* getVipInfo(int level) const;
  int getValueByKey(int level, const std::string& column) const;
  std::string getValueByKey2(int level, const std::string& column) const;
  // Flevelup_exp of the running scene's table; 0 without it.
  static int getLeveupNendExp(int level);

  int getVipExp(int level) const { return getValueByKey(level, "Flevelup_exp"); }
  int getArenaBuyTimes(int level) const { return getValueByKey(level, "Farena_buy_times"); }
  int getStaminaBuyTimes(int level) const { return getValueByKey(level, "Fstamina_buy_times"); }
  int getSweepFreeTimes(int level) const { return getValueByKey(level, "Fsweep_free_times"); }
  int getMaxWorker(int level) const { return getValueByKey(level, "Fworker"); }
  int getPVPAddition(int level) const { return getValueByKey(level, "Fpvp_addition"); }
  bool getCanSweepDiamond(int level) const { return flag(level, "Fsweep_diamond"); }
  bool getCanSweepDiamond10(int level) const { return flag(level, "Fsweep_10_times"); }
  bool getCanTrumpet(int level) const { return flag(level, "Ftrumpet"); }
  bool getCanResetArenaCD(int level) const { return flag(level, "Freset_arena_cd"); }
  bool getCanBuildUpFinish(int level) const { return flag(level, "Fbuild_up_finish"); }
  bool getCanProduceArmy(int level) const { return flag(level, "Fproduce_army"); }
  // A level without a row still allows one buy-hit and normal speed.
  int getHitNum(int level) const;
  int getAccMax(int level) const;
  int getBossBattleBuyTime(int level) const {
    return getValueByKey(level, "Fboss_battle_buy_times");
  }

  static int getMaxLv() { return m_nMaxLv; }
  static int m_nMaxLv;

 private:
  void addRow(const DumpRecord& record);
  bool flag(int level, const char* column) const;

  DictRowStore m_rows;  // Fviplevel -> row
};
