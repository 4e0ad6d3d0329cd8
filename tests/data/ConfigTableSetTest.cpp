// The first loading's table creation, on the sample configuration set that
// the demo runs on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "boss/BossDamageReward.h"
#include "data/CActivityOutlineXml.h"
#include "data/CAnimationConfig.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CLevelupExpXml.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/CWeaponConfig.h"
#include "data/ConfigTableSet.h"
#include "data/StaminaXMLData.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Several tables keep values in static members, which outlive the scene and its nodes. The fixture
// resets them before and after each test, so that neither an earlier test nor this one leaks
// values into the next.
class ConfigTableSetTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    CSysParam::m_mapSysParam.clear();
    StaminaXMLData::m_pStaminaArray.clear();
    CLevelupExpXml::m_nMaxLv = 0;
    CVipInfoData::m_nMaxLv = 0;
    // This one goes back to 5.0 rather than to zero.
    CUnitConfig::m_fPathFactor = 5.0f;
  }
};

TEST_F(ConfigTableSetTest, SampleSetLoadsEveryTableInOrder) {
  engine::Scene* scene = env.runScene();
  engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR "/"});
  // The message texts are created apart from the set and are not added to the scene here, so they
  // do not count among the 22 children below.
  ASSERT_NE(CMsgTxt::create(), nullptr);
  std::vector<std::string> failed;
  ASSERT_TRUE(ConfigTableSet::createAll(scene, &failed));
  EXPECT_TRUE(failed.empty());

  // One child per table, in creation order, each under its own tag.
  const std::vector<std::string>& order = ConfigTableSet::creationOrder();
  ASSERT_EQ(order.size(), 22u);
  EXPECT_EQ(order.front(), "CResList");
  EXPECT_EQ(order.back(), "CGeneralSkillData");
  ASSERT_EQ(scene->getChildren().size(), 22u);
  // The tags follow the order of creation, not their own numeric order: CResList comes first with
  // tag 4 and CGeneralSkillData last with 26. A table added to the set or moved within it needs
  // the same change here.
  const int tags[] = {4,  1,  0,  9,  10, 15, 20, 2,  11, 5,  13,
                      14, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26};
  int i = 0;
  // The index has no bound of its own. It stays inside tags because the assertion above ends the
  // test unless there are exactly 22 children.
  for (engine::Node* child : scene->getChildren()) EXPECT_EQ(child->getTag(), tags[i++]);

  // The sample rows the demo and the later screens rely on.
  // The kinds by the ids the base and its screens use, with their unit types.
  struct Kind {
    int id;
    const char* name;
    int unitType;
  };
  const Kind kinds[] = {
      {10000, "Command Centre", UNIT_BUILDING}, {10001, "Steel Mill", UNIT_BUILDING},
      {10002, "Steel Depot", UNIT_BUILDING},    {10003, "Gold Mine", UNIT_BUILDING},
      {10004, "Gold Vault", UNIT_BUILDING},     {10009, "Barracks", UNIT_BUILDING},
      {10015, "Hero Hall", UNIT_BUILDING},      {30000, "Wall", UNIT_WALL},
      {30001, "Cannon Tower", UNIT_TURRET},     {30002, "Flak Tower", UNIT_TURRET}};
  // One id is looked up in two tables, the name in CBuildingData and the unit type in CUnitConfig,
  // so the two files must agree on their ids.
  for (const Kind& k : kinds) {
    EXPECT_EQ(CBuildingData::getBuildingData()->getNameById(k.id), k.name) << k.id;
    EXPECT_EQ(CUnitConfig::getUnitConfig()->GetUnitType(k.id), k.unitType) << k.id;
  }
  EXPECT_EQ(CUnitConfig::getUnitConfig()->GetUnitType(20003), UNIT_AIR);  // the helicopter
  // 20001 to 20010 with the recruit (20005); the supply drone (60001) is not listed.
  EXPECT_EQ(CCorpsData::getCorpsData()->getArray().size(), 10u);
  EXPECT_EQ(CBossData::getBossData()->getGroundDamage(100101, 1), 200);  // one laser bullet
  // The ground and air counts differ, 1 and 2, so a mix-up of the two getters would show.
  EXPECT_EQ(CUnitConfig::getUnitConfig()->GetGroundWeaponBulletNum(20003), 1);
  EXPECT_EQ(CUnitConfig::getUnitConfig()->GetAirWeaponBulletNum(20003), 2);
  EXPECT_NE(CWeaponConfig::getWeaponConfig()->getWeaponStatus(1, 3), nullptr);
  EXPECT_EQ(CSoundConfig::getSoundConfig()->getSoundPath(10), "sound/click.mp3");
  EXPECT_EQ(CLevelupExpXml::getMaxLv(), 31);
  EXPECT_EQ(StaminaXMLData::getStaminaBuyCost(1), 20);
  EXPECT_EQ(CVipInfoData::getMaxLv(), 15);
  EXPECT_NE(CActivityOutlineXml::getActivityOutlineData(), nullptr);
  EXPECT_NE(CAnimationConfig::getAnimationConfig()->getAnimationInfo(1), nullptr);
}

TEST_F(ConfigTableSetTest, ADamagedFileLeavesOnlyItsTableOut) {
  engine::Scene* scene = env.runScene();
  testsupport::TempDir dir;
  // The sample set behind an updated folder whose boss table is damaged.
  dir.write("config/t_dict_hero_new.xml", "<mysqldump><database>");
  // Folders are searched in the order given. The damaged file in the temporary folder hides the
  // sample one, and the other tables still come from the resource folder.
  engine::FileUtils::getInstance()->setSearchPaths({dir.path(), GAME_RESOURCE_DIR "/"});
  testsupport::LogCapture log;
  std::vector<std::string> failed;
  // One failure makes the result false but does not stop the run: the tables after CBossData are
  // still created, which leaves 21 of 22 children.
  EXPECT_FALSE(ConfigTableSet::createAll(scene, &failed));
  EXPECT_EQ(failed, std::vector<std::string>{"CBossData"});
  EXPECT_EQ(scene->getChildren().size(), 21u);
  EXPECT_EQ(CBossData::getBossData(), nullptr);
  bool named = false;
  // The log also holds lines from the other tables, so the test searches for the one line instead
  // of comparing the whole log.
  for (const std::string& line : log.lines()) {
    named = named || line == "configuration table CBossData failed to load";
  }
  EXPECT_TRUE(named);
}

}  // namespace
