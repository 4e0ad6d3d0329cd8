#pragma once
// The campaign stage table, "config/t_dict_pve.xml" (a table dump read with
// RapidXML into map rows): one row per stage with its name, stamina cost,
// unlock level, experience, map position, drop kinds and enemy pictures.
//
// Rows stay in file order and every lookup takes the first row whose Fid (as
// an integer) is the id. A stage the table lacks, or a column its row lacks,
// answers "", 0, (0, 0), an empty picture name or a resource record with
// nothing set. A child of the main scene under tag 5. Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "data/ConfigRow.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"

class CPveInfo : public engine::Node {
 public:
  CPveInfo();
  ~CPveInfo() override;

  static CPveInfo* create();
  // Loads the file and takes tag 5; logs no line of its own.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CPveInfo* getPveInfo();

  const MapRow* getInfo(int id) const;
  std::string getPveName(int id) const;  // Fname
  int getPvePreID(int id) const;         // Fpre_id
  // gold = Fgold and steel = Fsteel set; every other field absent.
  msg::resource_info getPveRes(int id) const;
  int getCostStamina(int id) const;   // Fstamina
  int getUnlockLv(int id) const;      // Fuser_level
  int getStaminaBack(int id) const;   // Fstamina_back
  int getExp(int id) const;           // Fexp
  std::string getDesc(int id) const;  // Fdesc
  int getMaxLevel() const { return static_cast<int>(m_vRows.size()); }
  engine::Vec2 getpos(int id) const;  // (Fposx, Fposy)
  // The picture of drop n (1 to 3) by its kind 1 to 5; "" otherwise.
  std::string getDropResPicName(int id, int n) const;
  // "dwzs_tb_<unit>.png" for enemy unit n (1 to 3); "" when it is 0.
  std::string getUnitPicName(int id, int n) const;

 private:
  int intOf(int id, const char* column) const;

  void indexRows();
  std::vector<MapRow> m_vRows;
  std::unordered_map<int, size_t> m_rowOfId;  // Fid -> the first row of it
};
