// What the attack screen builds from the start record before the battle:
// the defender's buildings, walls, loot, the generals' totals and skills,
// the mode flags, the battle's random seed and a scripted stage.

#include <gtest/gtest.h>

#include <functional>

#include "BattleScreenKit.h"
#include "battlescreens/BattleRating.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "support/LogCapture.h"
#include "widgets/CAnimation.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;

class BattleBuildUp : public BattleScreenTest {};

// The building ids of the start record serve as entity ids, so a case can look up what it put in.
CEntity* entity(int id) { return CUnitMgr::getUnitMgr()->getEntityByID(id); }

bool isTarget(const CBattleBaseLayer* b, CEntity* e) {
  for (CEntity* t : b->getTargets())
    if (t == e) return true;
  return false;
}

// A case receives the fixture as an argument, so its lambda needs no capture to open a battle and
// step it.
struct Case {
  const char* name;
  std::function<void(BattleBuildUp&)> run;
};

// The cases share one fixture, so the loop at the end undoes what each left behind before the next
// one opens its battle.
TEST_F(BattleBuildUp, Table) {
  const std::vector<Case> cases = {
      {"a building whose damage uses its HP up starts dead, counted, unrecorded",
       [](BattleBuildUp& t) {
         // Level 1: 100 HP in the table; life 100 and 150 use it up.
         t.open(SRB()
                    .defender(kDefender)
                    .building(5001, SRB::kHeadquarters, 1, 20, 20)
                    .building(5002, SRB::kStore, 1, 24, 24, 100)
                    .building(5003, SRB::kStore, 1, 26, 20, 150)
                    .building(5004, SRB::kStore, 1, 14, 20, 99)
                    .build());
         for (int id : {5002, 5003}) {
           CEntity* e = entity(id);
           ASSERT_NE(e, nullptr);
           EXPECT_TRUE(e->isDead()) << id;
           EXPECT_TRUE(isTarget(t.battle, e)) << id;
         }
         // Damage of 99 against 100 HP is one short of destroying it, the near side of the limit
         // that 100 and 150 reach.
         EXPECT_FALSE(entity(5004)->isDead());
         // Only the live ones have a build record.
         ASSERT_EQ(t.battle->getBuildRecords().size(), 2u);
         EXPECT_EQ(t.battle->getBuildRecords()[0].build().id(), 5001);
         EXPECT_EQ(t.battle->getBuildRecords()[1].build().id(), 5004);
         // Other defenders than 9999 start at full HP.
         EXPECT_EQ(entity(5004)->getCurrentHp(), 100);
         // The dead ones count in the level total.
         EXPECT_EQ(t.battle->getLevelTotal(), 3);
       }},
      {"destroyed before the battle: the rating starts at their share",
       [](BattleBuildUp& t) {
         // A level 2 building has 200 HP, so damage of 500 destroys the first store. Two stores of
         // the same level make its share one half.
         t.open(SRB()
                    .defender(kDefender)
                    .building(5002, SRB::kStore, 2, 24, 24, 500)
                    .building(5003, SRB::kStore, 2, 14, 20)
                    .troop(SRB::kTank, 1, 2)
                    .build());
         // The battle has to be under way for a rating, so a troop is sent to a free tile first
         // and one frame is run.
         t.touch.tap(t.screenOf(Vec2(5, 5)));
         t.frames.step();
         // Half the base is 50, and the value expected carries another half point. The full base
         // below gives exactly 100, without that addition.
         EXPECT_FLOAT_EQ(t.battle->getPercent(), 50.5f);
         EXPECT_EQ(t.battle->getStars(), 1);
         entity(5003)->setDead();
         t.frames.step();
         EXPECT_FLOAT_EQ(t.battle->getPercent(), 100.0f);
         EXPECT_EQ(t.battle->getStars(), 3);
       }},
      {"a base destroyed from the start is won with 100 percent, not 0 / 0",
       [](BattleBuildUp& t) {
         t.open(SRB()
                    .defender(kDefender)
                    .building(5001, SRB::kHeadquarters, 1, 20, 20, 100)
                    .building(5002, SRB::kStore, 1, 24, 24, 100)
                    .troop(SRB::kTank, 1, 2)
                    .build());
         // With nothing left to destroy, the first frame after the tap already ends the battle as
         // a win.
         t.touch.tap(t.screenOf(Vec2(5, 5)));
         t.frames.step();
         EXPECT_FLOAT_EQ(t.battle->getPercent(), 100.0f);
         EXPECT_EQ(t.battle->getStars(), 3);
         EXPECT_FALSE(t.battle->isInBattle());
         EXPECT_TRUE(t.battle->isWin());
       }},
      {"a flagged wall carries animation 91 and is no target",
       [](BattleBuildUp& t) {
         t.open(SRB()
                    .defender(kDefender)
                    .building(5001, SRB::kHeadquarters, 1, 20, 20)
                    .wall(5010, 18, 18, 1)
                    .wall(5011, 18, 19)
                    .build());
         CEntity* flagged = entity(5010);
         CEntity* plain = entity(5011);
         ASSERT_NE(flagged, nullptr);
         ASSERT_NE(plain, nullptr);
         EXPECT_EQ(t.battle->getWalls().size(), 2u);
         EXPECT_FALSE(isTarget(t.battle, flagged));
         // The headquarters is the one target left: walls are kept in a list of their own, flagged
         // or not.
         EXPECT_EQ(t.battle->getTargets().size(), 1u);
         // Counts the flag animations among an entity's children; the z order of 2000 tells them
         // from any other animation it may have.
         auto flags = [](CEntity* e) {
           int n = 0;
           for (engine::Node* c : e->getChildren())
             if (dynamic_cast<CAnimation*>(c) != nullptr && c->getLocalZOrder() == 2000) ++n;
           return n;
         };
         EXPECT_EQ(flags(flagged), 1);
         EXPECT_EQ(flags(plain), 0);
       }},
      {"defender 9999: surviving buildings start with their damage",
       [](BattleBuildUp& t) {
         t.open(SRB()
                    .defender(9999)
                    .building(5001, SRB::kHeadquarters, 2, 20, 20, 30)
                    .building(5002, SRB::kStore, 1, 24, 24, 200)
                    .build());
         // 200 HP at level 2 less 30 of damage. For another defender the same record would start
         // at full HP, as the first case shows.
         EXPECT_EQ(entity(5001)->getCurrentHp(), 170);
         EXPECT_TRUE(entity(5002)->isDead());
       }},
      {"loot on offer is the defender's stores, replacing the record's",
       [](BattleBuildUp& t) {
         t.open(SRB()
                    .defender(kDefender)
                    .resource(9, 9, 9)
                    .store(5002, 1, 24, 24, 100, 50, 10)
                    .store(5003, 1, 14, 20, 20, 5, 1)
                    .build());
         // The sums of the two stores, 100 + 20, 50 + 5 and 10 + 1; the three nines of the record
         // are gone.
         EXPECT_EQ(t.battle->getLootOnOffer().gold(), 120);
         EXPECT_EQ(t.battle->getLootOnOffer().steel(), 55);
         EXPECT_EQ(t.battle->getLootOnOffer().oil(), 11);
         // The new loot is written back into the shared battle info as well, not just held by the
         // screen.
         EXPECT_EQ(IPublicData::m_battle_info.resource().gold(), 120);
         auto* store = dynamic_cast<CBuildingUnit*>(entity(5002));
         ASSERT_NE(store, nullptr);
         EXPECT_EQ(store->getStoreResource().gold(), 100);
       }},
      {"general skills 12, 15, 11 raise the totals; 22 adds skill uses and a show",
       [](BattleBuildUp& t) {
         // Rows are skill id, level and value; for 12, 15 and 11 the value is a percentage.
         t.writeGeneralSkills({{12, 1, 10}, {15, 1, 20}, {11, 1, 50}, {22, 1, 2}});
         t.open(plainBase()
                    .attackGeneral(31, 100, 50, 20, {{12, 1}, {15, 1}, {11, 1}, {22, 1}})
                    .attackGeneral(32, 10, 10, 10)
                    .defGeneral(41, 7, 8, 9, {{12, 1}})
                    .build());
         const int* atk = t.battle->getAtkTotals();
         // Each bonus is taken from the stats of the general who has the skill, not from the sum:
         // 10 percent of 100 is 10, where 10 percent of the summed 110 would be 11. Likewise 20
         // percent of 50 and 50 percent of 20 add 10 each.
         EXPECT_EQ(atk[0], 110 + 10);
         EXPECT_EQ(atk[1], 60 + 10);
         EXPECT_EQ(atk[2], 30 + 10);
         const int* def = t.battle->getDefTotals();
         EXPECT_EQ(def[0], 7);  // 7 x 1.1 truncated
         // Skill 12 raises the first total alone, so the second stays as the general brought it.
         EXPECT_EQ(def[1], 8);
         EXPECT_EQ(t.battle->getSkillUses(), 3);
         int shows22 = 0;
         for (const auto& show : t.battle->getShows(false)) {
           // Shows of other skills may be in the list; skill 22 must have exactly one, carrying
           // the id of the general who has it.
           if (show.skillId != 22) continue;
           ++shows22;
           EXPECT_EQ(show.extra, 31);
         }
         EXPECT_EQ(shows22, 1);
         EXPECT_EQ(GeneralSkillImpl::getGSkillImpl()->getSkillLv(kDefender, 12), 1);
         // The defenders take their side's totals.
         EXPECT_EQ(t.battle->getEndRecord().attack_general_size(), 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entity ids are reset before the battle is opened, so a case does not depend on how many
    // entities the earlier ones made.
    CEntity::clearEntityID();
    // A fatal assertion in a case returns from its lambda alone, so the clean-up below still runs
    // for the next case.
    c.run(*this);
    if (battle != nullptr) battle->removeFromParent();
    battle = nullptr;
    frames.step();
    // The battle info is shared state that opening a battle fills in, so it is cleared between
    // cases.
    IPublicData::m_battle_info.Clear();
    replyArrived(41);
    // The general case writes its own skill table; removing the data object keeps those skills
    // from reaching a later case.
    if (CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData())
      skills->removeFromParent();
    CPromptMsg::m_lLastTime = 0;
  }
}

// The flags are read from battles opened by type and defender: the PVE rows are scripted for a
// high and a low uid alike, the elite row at 100 is not.
TEST_F(BattleBuildUp, ModeFlagsByTypeAndDefender) {
  struct Row {
    int type, uid;
    bool scripted, pvpHud;
  };
  for (const Row& r :
       {Row{BATTLE_GENERAL_SEARCH, 99, true, false}, Row{BATTLE_ELITE, 100, false, true},
        Row{BATTLE_PVE, 5000, true, false}, Row{BATTLE_PVE, 7, true, false}}) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " uid " << r.uid);
    open(SRB().defender(r.uid).build(), r.type);
    EXPECT_EQ(battle->isScripted(), r.scripted);
    EXPECT_EQ(battle->hasPvpHud(), r.pvpHud);
    // The loot panels are there with the PvP HUD only.
    EXPECT_EQ(battle->getChildByName("zjm_jdt_bg_gold") != nullptr, r.pvpHud);
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
  }
}

TEST_F(BattleBuildUp, SeedsTheBattleGeneratorFromTheUidSumAboveDefender100Only) {
  // The expected number is drawn first from the sum of both uids. The seed is then changed, so the
  // same number can come up again only if opening the battle seeds the generator from that sum. It
  // also shows that the build-up draws no number of its own.
  CBattleRandom::seed(kPlayer + 150);
  const int first = CBattleRandom::rand();
  CBattleRandom::seed(12345);
  open(plainBase().defender(150).build());
  EXPECT_EQ(CBattleRandom::rand(), first);
  battle->removeFromParent();
  frames.step();

  // Defender 100 is the edge that does not seed: the generator has to go on from 12345, so the
  // next number is the one drawn here beforehand.
  CBattleRandom::seed(12345);
  const int unseeded = CBattleRandom::rand();
  CBattleRandom::seed(12345);
  open(plainBase().defender(100).build());
  EXPECT_EQ(CBattleRandom::rand(), unseeded);
}

TEST_F(BattleBuildUp, ScriptedBattleRunsTheStageScriptOnMap2) {
  // The capture starts before the battle is opened, because the script's line is logged during the
  // build-up.
  testsupport::LogCapture log;
  IPublicData::m_nMission = 7;
  // The record asks for map index 1, yet the background checked below is the scripted battle's
  // own.
  open(SRB().defender(5).mapIndex(1).resource(40, 30, 20).build(), BATTLE_PVE);
  EXPECT_TRUE(battle->isScripted());
  EXPECT_TRUE(log.contains("battle script 7 builds its base"));
  ASSERT_NE(CTileMap::getTileMap(), nullptr);
  ASSERT_NE(CTileMap::getTileMap()->getBackground(), nullptr);
  EXPECT_NE(CTileMap::getTileMap()->getBackground()->getTextureName().find("zd_jd_bg"),
            std::string::npos);
  // The loot is the record's as it came.
  EXPECT_EQ(battle->getLootOnOffer().gold(), 40);
  // No defender plate on a scripted battle.
  EXPECT_EQ(battle->getChildByName("btn_exp_def"), nullptr);
  EXPECT_NE(battle->getChildByName("btn_exp"), nullptr);
}

}  // namespace
}  // namespace battlescreens
