#pragma once
// The level-up experience table, "config/t_dict_role_level_exp.xml" (a table
// dump read with TinyXML-2 into dictionary rows): the experience that belongs
// to each player level, and the highest level.
//
// Rows are indexed by the integer Flevel (a later row of a level replaces the
// earlier one). m_nMaxLv is the highest Flevel read (0 until a load raises
// it). A child of the main scene under tag 19. Main thread only.

#include <string>

#include "data/DictRowStore.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CLevelupExpXml : public engine::Node {
 public:
  CLevelupExpXml();
  ~CLevelupExpXml() override;

  static CLevelupExpXml* create();
  // Logs "before CLevelupExpXml::init", loads the file, takes tag 19 and logs
  // "after CLevelupExpXml::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CLevelupExpXml* getLevelupExpXml();

  // The experience of `level` from the running scene's table; 0 without it.
  static int getLeveupNendExp(int level);
  // Integer Flevelup_exp of the level; 0 when it has no row.
  int getValueByKey(int level) const;
  // The level's row itself (owned by the table), or null.
  engine::Dictionary* getLevelupExpDic(int level) const;
  // The highest level read + 1 (1 before any load).
  static int getMaxLv() { return m_nMaxLv + 1; }

  static int m_nMaxLv;

 private:
  void addRow(const DumpRecord& record);

  DictRowStore m_rows;  // Flevel -> row, kept compact
};
