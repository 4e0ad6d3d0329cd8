/*
 * Fills both indexes one row at a time and answers look-ups from them. A miss gives null, and a
 * hit points into the index's own storage.
 */
#include "data/KindLevelIndex.h"

#include <utility>

void KindLevelIndex::add(MapRow row) {
  ++m_nRows;
  std::string_view fid;
  const bool hasFid = row.value("Fid", &fid);
  // Rows without a Fid are filed under id 0.
  const int id = hasFid ? ConfigRow::toInt(row.find("Fid")) : 0;
  const int type = ConfigRow::intValue(row, "Ftype", 0);
  // Kinds are told apart by their Fid text (a row without one counts as "").
  if (m_mapTypeKinds[type].insert(std::string(fid)).second) {
    m_mapByType[type].push_back(row);
  }
  m_mapLevels[id].push_back(ConfigRow::intValue(row, "Flevel", 0));
  // Moved last, since the lines above still read the row. Levels and rows grow together, so
  // position i means the same row in both, as find() requires.
  m_mapById[id].push_back(std::move(row));
}

const KindLevelIndex::RowList* KindLevelIndex::rows(int id) const {
  auto it = m_mapById.find(id);
  return it == m_mapById.end() ? nullptr : &it->second;
}

const KindLevelIndex::RowList* KindLevelIndex::byType(int type) const {
  auto it = m_mapByType.find(type);
  return it == m_mapByType.end() ? nullptr : &it->second;
}

const MapRow* KindLevelIndex::find(int id, int level) const {
  auto kind = m_mapLevels.find(id);
  if (kind == m_mapLevels.end()) return nullptr;
  const std::vector<int>& levels = kind->second;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] == level) return &m_mapById.at(id)[i];
  }
  return nullptr;
}
