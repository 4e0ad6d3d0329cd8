#pragma once
// The two indexes that the building and troop tables keep over their map
// rows (one row per kind and level):
// - by id: the integer Fid -> every row of that kind, in file order;
// - by type: the integer Ftype -> for each distinct Fid text of that type, the
//   first row read with it, in order of first appearance.
// Filled once while the table loads, never changed afterwards. Main thread.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/ConfigRow.h"

class KindLevelIndex {
 public:
  using RowList = std::vector<MapRow>;

  // Takes the row over (a moved-in row is stored without a copy).
  void add(MapRow row);

  // The kind's rows, or null.
  const RowList* rows(int id) const;
  // The type's first rows, or null.
  const RowList* byType(int type) const;
  // The first row of the kind whose integer Flevel is `level`, or null: the
  // stored row itself, for look-ups that must not copy.
  const MapRow* find(int id, int level) const;

  const std::map<int, RowList>& byId() const { return m_mapById; }
  size_t rowCount() const { return m_nRows; }

 private:
  std::map<int, RowList> m_mapById;
  // Per kind, the integer Flevel of each of its rows in the same order, so
  // that find() compares numbers instead of reading every row's column.
  std::map<int, std::vector<int>> m_mapLevels;
  std::map<int, RowList> m_mapByType;
  // The Fid texts already listed under each type, so that a row is checked
  // against its type's first rows without scanning them.
  std::map<int, std::set<std::string>> m_mapTypeKinds;
  size_t m_nRows = 0;
};
