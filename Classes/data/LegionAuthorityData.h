#pragma once
// The legion authority table, "config/t_dict_legion_authority.xml" (a table
// dump read with RapidXML into map rows): per legion rank its name, how many
// members may hold it, and one flag per legion action.
//
// Rows stay in document order; every lookup takes the first row whose Frank
// (as an integer) equals the rank. A rank the table lacks answers null, "",
// 0 or false, and so does a column a present row lacks. A child of the main
// scene under tag 21. Main thread only.

#include <string>
#include <vector>

#include "data/ConfigRow.h"
#include "engine/scene/Node.h"

class LegionAuthorityData : public engine::Node {
 public:
  LegionAuthorityData();
  ~LegionAuthorityData() override;

  static LegionAuthorityData* create();
  // Logs "before LegionAuthorityData::init", loads the file, takes tag 21 and
  // logs "after LegionAuthorityData::init"; false when the load fails.
  bool init() override;
  bool initWithXML(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static LegionAuthorityData* getLegionAuthorityData();

  // The rank's row, or null.
  const MapRow* getAuthorityInfo(int rank) const;
  std::string getFname(int rank) const;
  int getRankNum(int rank) const;                     // Famounts
  bool getInviteAuthority(int rank) const;            // Finvite_flag
  bool getKickOutAuthority(int rank) const;           // Fkick_out_flag
  bool getManageAuthority(int rank) const;            // Fmanage_flag
  bool getNoticeSetAuthority(int rank) const;         // Fnotice_set_flag
  bool getPosChangeAuthority(int rank) const;         // Fpost_alter_flag
  bool getApplyVerifyAuthority(int rank) const;       // Fapply_verify_flag
  bool getDismissAuthority(int rank) const;           // Fdismiss_flag
  bool getOpenLegionBattleAuthority(int rank) const;  // Flegion_rb_flag
  // The named column's text as written ("05" stays "05"); "" when missing.
  std::string getAuthorityByKey(const std::string& column, int rank) const;

 private:
  bool flag(const char* column, int rank) const;

  std::vector<MapRow> m_vRows;
};
