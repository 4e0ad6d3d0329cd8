// The weapon and entity tables, the element layouts the battle reads per
// entity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/ConfigRow.h"
#include "data/Resolution.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/LogCapture.h"

namespace {

const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>shell.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>
<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>
)";

// Repeated keys here pin who wins. Pos 1 appears twice and the first stays, while weapon 10 lists
// status type 3 twice and the later one stays. Its three bullets share a type, the last two being
// identical, and still count as three. The first Point of Pos 1 lists nine offsets, indexes 0 to
// 8, for 16 directions; the rest come from mirroring.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig>
  <SpriteFrame plist="weapon@%d.plist"/>
  <Pos id="1" num="16">
    <Point res="1,2" offset="0,0;1,1;2,2;3,3;4,4;5,5;6,6;7,7;8,8"/>
    <Point res="3" offset="9,9"/>
  </Pos>
  <Pos id="1" num="16" name="later"><Point res="2" offset="100,100"/></Pos>
  <Pos id="2" num="4"><Point res="2" offset="1,2;3,4"/></Pos>
  <Weapon id="10" type="cannon" range="220.5">
    <Status type="3" pos="1" animation="5" sound="1"/>
    <Status type="3" pos="1" animation="6" sound="2"/>
    <Status type="4" animation="7"/>
    <Bullet type="1" speed="600"><Particle path="a.plist"/><Particle path="b.plist"/><Tail path="t.png"/></Bullet>
    <Bullet type="1" speed="600" delay="0.1"/>
    <Bullet type="1" speed="600" delay="0.1"/>
  </Weapon>
  <Weapon id="11" type="missile"><Bullet type="2"/></Weapon>
  <Weapon id="12" type="empty"/>
</WeaponConfig>
)";

// Entity 10001 appears twice, so the tests can tell data that a later element replaces from data
// where the first one stays. The empty items in "3,,5" and in the tile list must be skipped, not
// read as zeros. Entity 10004 has no type, an unknown weapon and a sheet pattern with a conversion
// other than %d.
const char* kEntities = R"(<?xml version="1.0"?>
<EntityConfig path="3.5">
  <Entity id="10001" type="100" weapon="10" air_weapon="0" desc="Tank" hit="4,20">
    <Prop value="3,,5"/>
    <Tile value="0,0;1,0;;0,1;1,1;"/>
    <Place value="0,8"/>
    <SpriteFrame path="tank@%d.plist"/>
    <Part name="body" num="8"><Status type="1" path="tank_%d.png"/><Status type="2" action="1"/></Part>
    <Part name="turret" num="16"/>
    <Effect type="6" id="3"/><Effect type="6" id="4"/>
    <Sound type="3" id="21"/><Sound type="6" id="22"/>
    <Particle type="1" path="smoke"/><Particle type="2"/><Particle type="1" path="fire"/>
  </Entity>
  <Entity id="10002" type="101" weapon="10" air_weapon="11" desc="Flak"/>
  <Entity id="10003" type="102" weapon="0" air_weapon="0" desc="Scout"/>
  <Entity id="10004" desc="No type" weapon="99"><SpriteFrame path="bad%s.plist"/></Entity>
  <Entity id="10001" type="105" desc="Tank again"><Prop value="9"/><Tile value="5,5"/></Entity>
  <Entity id="20001" type="0" desc="Gold mine"/>
</EntityConfig>
)";

// RESOLUTION and m_fPathFactor are shared by the whole process, so the fixture sets both before
// each test and puts them back afterwards. The tables read RESOLUTION when they build sheet names
// and again when they look up muzzle offsets.
class EntityWeaponTablesTest : public tabletest::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    previous_ = RESOLUTION;
    RESOLUTION = 2;
    // A successful entity load overwrites this factor from the root's path attribute. Starting
    // from 5 lets a test see either the change to 3.5 or, after a failed load, that nothing was
    // written.
    CUnitConfig::m_fPathFactor = 5.0f;
  }
  void TearDown() override {
    RESOLUTION = previous_;
    CUnitConfig::m_fPathFactor = 5.0f;
  }
  int previous_ = 0;
};

TEST_F(EntityWeaponTablesTest, WeaponsStatusesBulletsAndSheet) {
  dir_.write("weapon@2.plist", kSheet);
  testsupport::LogCapture log;
  auto* w = load<CWeaponConfig>("weapon.xml", kWeapons);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CWeaponConfig::init", "after CWeaponConfig::init"}));
  EXPECT_EQ(CWeaponConfig::getWeaponConfig(), w);
  EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("shell.png"), nullptr);

  EXPECT_EQ(ConfigRow::intValue(w->getWeaponStatus(10, 3), "animation"), 6);  // the later one
  EXPECT_EQ(ConfigRow::intValue(w->getWeaponStatus(10, 4), "animation"), 7);
  EXPECT_EQ(w->getWeaponStatus(10, 5), nullptr);
  // An unknown weapon and an unknown status type both give null, so callers cannot tell the two
  // apart by the result.
  EXPECT_EQ(w->getWeaponStatus(99, 3), nullptr);
  ASSERT_NE(w->getWeaponBullet(10), nullptr);
  EXPECT_EQ(w->getWeaponBullet(10)->count(), 3u);
  // The first bullet holds two Particle elements, but a bullet keeps one dictionary per element
  // name. The first, a.plist, stays, which is the reverse of the rule for repeated statuses.
  auto* first = dynamic_cast<engine::Dictionary*>(w->getWeaponBullet(10)->objectAtIndex(0));
  auto* particle = dynamic_cast<engine::Dictionary*>(first->objectForKey("Particle"));
  EXPECT_EQ(ConfigRow::text(particle, "path"), "a.plist");
  EXPECT_NE(first->objectForKey("Tail"), nullptr);
  // A weapon without bullets gives an empty array and an unknown weapon gives null, so callers
  // must check the pointer before they count.
  EXPECT_EQ(w->getWeaponBullet(12)->count(), 0u);
  EXPECT_EQ(w->getWeaponBullet(99), nullptr);
  EXPECT_EQ(w->getWeaponType(11)->getString(), "missile");
  EXPECT_EQ(w->getWeaponType(99), nullptr);
  EXPECT_FLOAT_EQ(w->getWeaponRange(10), 220.5f);
  EXPECT_FLOAT_EQ(w->getWeaponRange(99), 0.0f);
  int step = 0;
  CWeaponConfig::PraseEffectStep(w->getWeaponStatus(10, 3), step);
  EXPECT_EQ(step, 0);  // a status has no "id"
}

// A direction inside the offset list is used as it stands. Beyond the list, the index becomes num
// minus the direction and x changes sign: for Pos 1 with 16 directions, 12 becomes 4, and {4,4} is
// returned as {-4,4}.
TEST_F(EntityWeaponTablesTest, MuzzleOffsetsMirrorTheSecondHalf) {
  auto* w = load<CWeaponConfig>("weapon.xml", kWeapons);
  ASSERT_NE(w, nullptr);
  // No Pos lists this value, so finding it again after a call proves that the output argument was
  // left alone.
  const engine::Vec2 kept(-77, -77);
  struct Case {
    int res, pos, dir;
    bool ok;
    engine::Vec2 offset;
  } cases[] = {
      {2, 1, 3, true, {3, 3}},    // listed
      {2, 1, 8, true, {8, 8}},    // last listed
      {2, 1, 12, true, {-4, 4}},  // 16 - 12 = 4, mirrored; the first Pos's offsets
      {2, 1, -1, false, kept},    // negative direction
      {2, 1, 40, true, kept},     // mirror index below 0: unchanged
      {3, 1, 0, true, {9, 9}},    // the second entry serves class 3
      {4, 1, 0, true, kept},      // no entry serves class 4
      {2, 9, 0, true, kept},      // unknown position set
      {2, 2, 3, true, {-3, 4}},   // 4 - 3 = 1, mirrored
      {2, 2, 2, true, kept},      // 4 - 2 = 2 is past the list of two: unchanged
  };
  // The table was loaded once, under class 2, yet it answers for classes 3 and 4 as soon as
  // RESOLUTION changes. The Point is therefore chosen at lookup, and the table has to keep the
  // entries of every class.
  for (const auto& c : cases) {
    RESOLUTION = c.res;
    engine::Vec2 offset = kept;
    // The result does not say whether an offset was found: an unknown position or a missing class
    // still returns true and leaves the offset unchanged. Of these cases, only the negative
    // direction returns false.
    EXPECT_EQ(w->getWeaponPos(c.pos, c.dir, offset), c.ok) << c.pos << "/" << c.dir;
    EXPECT_EQ(offset, c.offset) << "class " << c.res << " pos " << c.pos << " dir " << c.dir;
  }
  RESOLUTION = 2;
  // The two-argument form returns the offset itself. Having no caller's value to keep, it gives
  // (0, 0) for an unknown position.
  EXPECT_EQ(w->getWeaponPos(2, 3), engine::Vec2(-3, 4));
  EXPECT_EQ(w->getWeaponPos(9, 3), engine::Vec2(0, 0));
}

// Each failure logs exactly three lines: the start of init, the reason and the destructor. The
// "after" line is absent, and the destructor line shows that the half-built table is released, not
// leaked.
TEST_F(EntityWeaponTablesTest, BrokenWeaponFilesFail) {
  struct Case {
    const char* text;
    std::string line;
  } cases[] = {{"", "can not read xml file"},
               {"<Weapons/>", "read root node error"},
               {"<WeaponConfig><Weapon></WeaponConfig>", "Parse xml(weapon.xml) error = "}};
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    EXPECT_EQ(load<CWeaponConfig>("weapon.xml", c.text), nullptr);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "before CWeaponConfig::init");
    // rfind with position 0 matches at the start only, so this is a prefix test. The parse error
    // ends in detail that the test does not pin.
    EXPECT_EQ(log.lines()[1].rfind(c.line, 0), 0u) << log.lines()[1];
    EXPECT_EQ(log.lines()[2], "~CWeaponConfig");
  }
}

TEST_F(EntityWeaponTablesTest, EntitiesRecordsListsAndTexts) {
  dir_.write("weapon@2.plist", kSheet);
  // The weapon table must be loaded first, because the bullet counts at the end of this test are
  // looked up through it. Loading it before the log capture starts keeps its own init lines out of
  // the comparison below.
  ASSERT_NE(load<CWeaponConfig>("weapon.xml", kWeapons), nullptr);
  testsupport::LogCapture log;
  auto* u = load<CUnitConfig>("entity.xml", kEntities);
  ASSERT_NE(u, nullptr);
  // Nothing of its own; the refused sheet pattern of 10004 says so once.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"format rejected: bad%s.plist"});
  EXPECT_EQ(CUnitConfig::getUnitConfig(), u);
  EXPECT_EQ(u->getTag(), 0);
  EXPECT_FLOAT_EQ(CUnitConfig::m_fPathFactor, 3.5f);

  // The later entity of an id replaces the records and lists...
  EXPECT_EQ(ConfigRow::text(u->getUnitInfo(10001), "desc"), "Tank again");
  EXPECT_EQ(u->GetUnitType(10001), 105);
  EXPECT_EQ(u->GetUnitParts(10001)->count(), 0u);
  EXPECT_EQ(u->GetUnitEffect(10001, 6), nullptr);
  // ...while the texts of the first stay.
  std::vector<int> props = {1};
  // GetUnitProp appends to the caller's vector instead of replacing it: the 1 already there stays
  // in front of 3 and 5. A caller that reuses a vector has to clear it first.
  EXPECT_TRUE(u->GetUnitProp(10001, props));
  EXPECT_EQ(props, (std::vector<int>{1, 3, 5}));
  std::vector<engine::Vec2> tiles;
  EXPECT_TRUE(u->GetUnitTile(10001, tiles));
  // The text holds four points, a doubled separator and a trailing one. The empty pieces add no
  // tile, so the last point, 1,1, sits at index 3.
  EXPECT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[3], engine::Vec2(1, 1));
  EXPECT_EQ(u->GetUnitPlace(10001), engine::Vec2(0, 8));
  std::string sheet;
  EXPECT_TRUE(u->GetUnitFrame(10001, sheet));
  EXPECT_EQ(sheet, "tank@2.plist");

  EXPECT_EQ(u->GetUnitType(10004), 0);  // known, without "type"
  // An unknown entity gives -1, which keeps it apart from a known one whose type is 0 or absent.
  EXPECT_EQ(u->GetUnitType(42), -1);
  EXPECT_EQ(u->getUnitInfo(42), nullptr);
  EXPECT_EQ(u->GetUnitParts(42), nullptr);
  EXPECT_EQ(u->GetUnitParticle(42, 1), nullptr);
  // A known entity without particles gives an empty array, while the unknown 42 above gives null.
  ASSERT_NE(u->GetUnitParticle(10003, 1), nullptr);
  EXPECT_EQ(u->GetUnitParticle(10003, 1)->count(), 0u);
  EXPECT_FALSE(u->GetUnitProp(10003, props));
  EXPECT_FALSE(u->GetUnitFrame(10003, sheet));
  EXPECT_EQ(u->GetUnitPlace(10003), engine::Vec2(0, 0));
  // A sheet pattern with another conversion is refused, not formatted.
  EXPECT_TRUE(u->GetUnitFrame(10004, sheet));
  // The entity does have a SpriteFrame, so the call reports true even though the name is empty.
  // Callers cannot rely on the result alone.
  EXPECT_EQ(sheet, "");

  // Bullet counts through the weapon table: 10 fires 3, 11 fires 1, 99 is unknown.
  struct Bullets {
    int id, air, ground;
  } bullets[] = {{10002, 1, 3}, {10003, 0, 0}, {10004, 0, 0}, {42, 0, 0}, {20001, 0, 0}};
  // Unit 10002 has air weapon 11 with one bullet and ground weapon 10 with three. A weapon of 0,
  // an unknown weapon, a missing attribute and an unknown unit all count as 0, not as an error
  // value.
  for (const auto& b : bullets) {
    EXPECT_EQ(u->GetAirWeaponBulletNum(b.id), b.air) << b.id;
    EXPECT_EQ(u->GetGroundWeaponBulletNum(b.id), b.ground) << b.id;
  }
}

TEST_F(EntityWeaponTablesTest, EntityPartsEffectsSoundsAndParticles) {
  std::string first(kEntities);
  // The later 10001 would replace the parts and effects under test, so its element is cut from the
  // text. The literal below supplies only the length to erase and must match the element in
  // kEntities character for character. If the search text is not found, erase throws
  // std::out_of_range.
  first.erase(first.find("<Entity id=\"10001\" type=\"105\""),
              std::string("<Entity id=\"10001\" type=\"105\" desc=\"Tank again\"><Prop "
                          "value=\"9\"/><Tile value=\"5,5\"/></Entity>")
                  .size());
  auto* u = load<CUnitConfig>("entity.xml", first);
  ASSERT_NE(u, nullptr);
  engine::Array* parts = u->GetUnitParts(10001);
  ASSERT_EQ(parts->count(), 2u);
  auto* body = dynamic_cast<engine::Dictionary*>(parts->objectAtIndex(0));
  // Each part is a dictionary whose key is the part's own name and whose value is its status
  // array, so a reader needs the name to reach the statuses.
  auto* statuses = dynamic_cast<engine::Array*>(body->objectForKey("body"));
  ASSERT_NE(statuses, nullptr);
  EXPECT_EQ(statuses->count(), 2u);
  auto* turret = dynamic_cast<engine::Dictionary*>(parts->objectAtIndex(1));
  EXPECT_EQ(dynamic_cast<engine::Array*>(turret->objectForKey("turret"))->count(), 0u);
  // Two effects have type 6 and the first, id 3, is kept.
  EXPECT_EQ(ConfigRow::intValue(u->GetUnitEffect(10001, 6), "id"), 3);
  EXPECT_EQ(u->GetUnitSoundByName(10001, 6), 22);
  EXPECT_EQ(u->GetUnitSoundByName(10001, 9), 0);
  // Particles of one type are gathered in file order. The type 2 element between smoke and fire is
  // left out, so fire has index 1.
  engine::Array* smoke = u->GetUnitParticle(10001, 1);
  ASSERT_EQ(smoke->count(), 2u);
  EXPECT_EQ(ConfigRow::text(dynamic_cast<engine::Dictionary*>(smoke->objectAtIndex(1)), "path"),
            "fire");
}

// A file without its root is as broken as a missing one: the table fails
// instead of loading empty and reporting success.
TEST_F(EntityWeaponTablesTest, EntityFileMissingOrWithoutItsRootFails) {
  {
    testsupport::LogCapture log;
    EXPECT_EQ(CUnitConfig::create(), nullptr);  // no file written
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"can not read xml file", "~CUnitConfig"}));
  }
  testsupport::LogCapture log;
  EXPECT_EQ(load<CUnitConfig>("entity.xml", "<Entities path=\"1\"/>"), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"read root node error", "~CUnitConfig"}));
  // The rejected root carries path="1". The factor is still 5, so the root's name is checked
  // before its attributes are applied.
  EXPECT_FLOAT_EQ(CUnitConfig::m_fPathFactor, 5.0f);
  EXPECT_EQ(CUnitConfig::getUnitConfig(), nullptr);
}

}  // namespace
