#include "data/KindLevelIndex.h"

void KindLevelIndex::add(const MapRow& row) {
  ++m_nRows;
  m_mapById[ConfigRow::intValue(row, "Fid", 0)].push_back(row);
  RowList& ofType = m_mapByType[ConfigRow::intValue(row, "Ftype", 0)];
  const std::string fid = ConfigRow::text(row, "Fid");
  for (const MapRow& kept : ofType) {
    if (ConfigRow::text(kept, "Fid") == fid) return;
  }
  ofType.push_back(row);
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
  const RowList* list = rows(id);
  if (!list) return nullptr;
  for (const MapRow& row : *list) {
    if (ConfigRow::intValue(row, "Flevel", 0) == level) return &row;
  }
  return nullptr;
}
