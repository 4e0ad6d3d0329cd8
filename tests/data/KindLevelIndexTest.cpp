#include <gtest/gtest.h>

#include <vector>

#include "data/KindLevelIndex.h"

namespace {

MapRow row(const char* fid, const char* type, const char* level) {
  MapRow r = {{"Ftype", type}, {"Flevel", level}};
  if (fid) r["Fid"] = fid;
  return r;
}

// Kinds of the type index are told apart by their Fid text, not its number:
// "7" and "07" are two kinds there but one kind by id; rows without Fid are
// one kind ("") of their type.
TEST(KindLevelIndexTest, TypeIndexKeepsFirstRowPerFidText) {
  KindLevelIndex index;
  const std::vector<MapRow> rows = {
      row("7", "1", "1"), row("07", "1", "2"),    row("7", "1", "3"), row(nullptr, "1", "4"),
      row("", "1", "5"),  row(nullptr, "2", "6"), row("7", "2", "7"), row("08", "x", "8")};
  for (const MapRow& r : rows) index.add(r);

  EXPECT_EQ(index.rowCount(), rows.size());
  ASSERT_NE(index.byType(1), nullptr);
  std::vector<std::string> levels;
  for (const MapRow& r : *index.byType(1)) levels.push_back(r.at("Flevel"));
  EXPECT_EQ(levels, (std::vector<std::string>{"1", "2", "4"}));
  ASSERT_NE(index.byType(2), nullptr);
  EXPECT_EQ(index.byType(2)->size(), 2u);
  ASSERT_NE(index.byType(0), nullptr);  // "x" reads as type 0
  EXPECT_EQ(index.byType(0)->size(), 1u);
  EXPECT_EQ(index.byType(3), nullptr);

  ASSERT_NE(index.rows(7), nullptr);
  EXPECT_EQ(index.rows(7)->size(), 4u);  // "7", "07", "7" and the type-2 "7"
  ASSERT_NE(index.rows(0), nullptr);
  EXPECT_EQ(index.rows(0)->size(), 3u);  // missing and empty Fid
  ASSERT_NE(index.find(7, 2), nullptr);
  EXPECT_EQ(index.find(7, 2)->at("Fid"), "07");
  EXPECT_EQ(index.find(7, 9), nullptr);
  // A level that is no number reads as 0; the first row of a level wins.
  index.add(row("9", "1", "x"));
  index.add(row("9", "1", "0"));
  ASSERT_NE(index.find(9, 0), nullptr);
  EXPECT_EQ(index.find(9, 0)->at("Flevel"), "x");
  EXPECT_EQ(index.find(9, 0), &index.rows(9)->front());
  EXPECT_EQ(index.find(99, 1), nullptr);
}

}  // namespace
