#pragma once
// The military rank table, "config/t_dict_military.xml" (a table dump read
// with TinyXML-2 into dictionary rows): per rank level the rank points needed
// to rise, its name, rewards, bonus and rank group (Ftype, 1 to the group
// count).
//
// Rows are indexed by the integer Flevel (a later row of a level replaces the
// earlier one). The scans by group walk levels 1 to the highest level and skip
// a level without a row, so a gap in the file is never read. The static
// lookups work on the running scene's table and answer 0 or "" without it.
// A child of the main scene under tag 18. Main thread only.

#include <string>

#include "data/DictRowStore.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CMilitaryRankXml : public engine::Node {
 public:
  struct MILITARY_RANK_INFO_TAG {
    int level = 0;        // Flevel
    int upgradeExp = 0;   // Flevelup_exp
    int addition = 0;     // Faddition
    int expReward = 0;    // Fexp
    int goldReward = 0;   // Fgold
    int steelReward = 0;  // Fsteel
    std::string name;     // Fname
  };

  CMilitaryRankXml();
  ~CMilitaryRankXml() override;

  static CMilitaryRankXml* create();
  // Logs "before CMilitaryRankXml::init", loads the file, takes tag 18 and
  // logs "after CMilitaryRankXml::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CMilitaryRankXml* getMilitaryRankXml();

  engine::Dictionary* getMilitaryRankDic(int level) const;
  // Filled from the level's row; the new record (zeros, "") without one.
  MILITARY_RANK_INFO_TAG getMilitaryRankInfo(int level) const;
  int getValueByKey(int level, const std::string& column) const;
  std::string getValueByKeys(int level, const std::string& column) const;

  static int getUpgradeNeedExp(int level);            // Flevelup_exp
  static int getAddition(int level);                  // Faddition
  static int getExpReward(int level);                 // Fexp
  static int getGoldReward(int level);                // Fgold
  static int getSteelReward(int level);               // Fsteel
  static int getDiamondReward(int level);             // Fdiamond
  static std::string getMilitaryRankName(int level);  // Fname
  static int getMilitaryType(int level);              // Ftype
  // Ftype_name of the lowest level of the group; "" when none.
  static std::string getMilitaryTypeNameByType(int type);
  // The rows of one group in level order, in a new autoreleased array: each
  // call gives its own, so an earlier result keeps its rows. Empty without a
  // table.
  static engine::Array* getAllMilitaryByType(int type);

  int getMaxLv() const { return m_nMaxLv; }
  int getTypeCount() const { return m_nTypeCount; }

 private:
  void addRow(const DumpRecord& record);
  static int staticValue(int level, const char* column);

  DictRowStore m_rows;  // Flevel -> row, kept compact
  int m_nMaxLv = 0;
  int m_nTypeCount = 0;
};
