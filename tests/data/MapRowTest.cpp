// Map rows share their table's column lists: what a row answers must still be
// its own record's, whatever its neighbours or another table hold.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TableFixture.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/ConfigRow.h"
#include "data/MapRow.h"
#include "data/TableDumpLoader.h"
#include "engine/base/AutoreleasePool.h"

using tabletest::dump;

namespace {

TEST(MapRow, RecordsWithTheSameColumnsShareOneList) {
  MapRowColumns columns;
  MapRow a = TableDumpLoader::toMapRow({{"Fid", "1"}, {"Fname", "a"}}, columns);
  MapRow b = TableDumpLoader::toMapRow({{"Fid", "2"}, {"Fname", "b"}}, columns);
  // Fewer columns, another order, a repeat: lists of their own.
  MapRow c = TableDumpLoader::toMapRow({{"Fid", "3"}}, columns);
  MapRow d = TableDumpLoader::toMapRow({{"Fname", "d"}, {"Fid", "4"}, {"Fname", "x"}}, columns);
  MapRow e = TableDumpLoader::toMapRow({{"Fid", "5"}, {"Fname", "e"}}, columns);
  EXPECT_EQ(a.shape(), b.shape());
  EXPECT_EQ(a.shape(), e.shape());
  EXPECT_NE(a.shape(), c.shape());
  EXPECT_NE(a.shape(), d.shape());
  EXPECT_EQ(columns.shapeCount(), 3u);

  EXPECT_EQ(ConfigRow::text(b, "Fname"), "b");
  EXPECT_EQ(ConfigRow::find(c, "Fname"), nullptr);  // its neighbours' column is not its own
  EXPECT_EQ(ConfigRow::text(c, "Fname", "none"), "none");
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(ConfigRow::text(d, "Fname"), "d");  // the first of the repeat
  EXPECT_EQ(ConfigRow::intValue(d, "Fid"), 4);
  EXPECT_EQ(d, (MapRow{{"Fid", "4"}, {"Fname", "d"}}));  // equal in any column order
  EXPECT_NE(a, b);
  EXPECT_THROW(c.at("Fname"), std::out_of_range);
}

TEST(MapRow, WritingOneRowLeavesItsNeighboursAlone) {
  MapRowColumns columns;
  MapRow a = TableDumpLoader::toMapRow({{"Fid", "1"}, {"Fname", "a"}}, columns);
  MapRow b = TableDumpLoader::toMapRow({{"Fid", "2"}, {"Fname", "b"}}, columns);
  MapRow copy = a;
  a["Fname"] = "renamed";
  a["Flevel"] = "9";
  EXPECT_EQ(a.at("Fname"), "renamed");
  EXPECT_EQ(a.at("Flevel"), "9");
  EXPECT_EQ(copy.at("Fname"), "a");
  EXPECT_EQ(b.count("Flevel"), 0u);
  EXPECT_EQ(b.size(), 2u);
  // A text that holds a NUL is kept whole.
  MapRow nul = {{"Fdesc", std::string("a\0b", 3)}};
  EXPECT_EQ(ConfigRow::text(nul, "Fdesc"), std::string("a\0b", 3));
  EXPECT_EQ(ConfigRow::text(MapRow(), "Fdesc", "none"), "none");
}

class MapRowTableTest : public tabletest::TableTest {};

// Each table's rows answer only their own columns: a building row lacks the
// troops' move speed, a row lacking a column its neighbours have answers the
// table's fallback, and a copied row outlives its table.
TEST_F(MapRowTableTest, RowsAnswerTheirOwnColumnsOnly) {
  auto* buildings = load<CBuildingData>(
      "t_dict_buildings.xml",
      dump({{{"Fid", "10001"}, {"Flevel", "1"}, {"Fdefense", "5"}, {"Frange_of_fire", "250"}},
            {{"Flevel", "3"}, {"Fid", "10001"}, {"Fdefense", "7"}, {"Frange_of_fire", "350"}},
            {{"Fid", "10001"}, {"Flevel", "2"}, {"Frange_of_fire", "300"}}}));
  auto* troops = load<CCorpsData>(
      "t_dict_soldiers.xml",
      dump({{{"Fid", "20001"}, {"Flevel", "1"}, {"Fmove_speed", "40"}, {"Fdefense", "2"}}}));
  ASSERT_NE(buildings, nullptr);
  ASSERT_NE(troops, nullptr);
  const MapRow* first = buildings->findInfo(10001, 1);
  const MapRow* second = buildings->findInfo(10001, 2);
  const MapRow* third = buildings->findInfo(10001, 3);
  const MapRow* troop = troops->findInfo(20001, 1);
  ASSERT_TRUE(first && second && third && troop);

  EXPECT_FLOAT_EQ(CBuildingData::getProp(*first, "Fdefense"), 5.0f);
  EXPECT_FLOAT_EQ(CBuildingData::getProp(*second, "Fdefense"), 1.0f);  // the fallback
  EXPECT_FLOAT_EQ(CBuildingData::getProp(*third, "Fdefense"), 7.0f);
  EXPECT_EQ(CBuildingData::getRangeOfFire(*third), "350");
  EXPECT_FLOAT_EQ(CBuildingData::getProp(*first, "Fmove_speed"), 1.0f);
  EXPECT_EQ(ConfigRow::find(*first, "Fmove_speed"), nullptr);
  EXPECT_EQ(CCorpsData::getMoveSpeed(*troop), 40);
  EXPECT_EQ(CCorpsData::getRangeOfFire(*troop), "");

  MapRow kept = buildings->getInfo(10001, 3);
  scene_->removeChild(buildings);
  engine::AutoreleasePool::getInstance().drain();
  EXPECT_EQ(CBuildingData::getRangeOfFire(kept), "350");
  EXPECT_EQ(CBuildingData::getLv(kept), 3);
}

}  // namespace
