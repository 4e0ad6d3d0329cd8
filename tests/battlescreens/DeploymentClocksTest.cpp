// The defender's clocks through the deployment: the base runs from its
// build (an upgrade finishes, a boss's passive runs out) while only the
// turrets' idle turns wait for the battle; and the records of battles whose
// upgrade or passive spans the start, played back to their recorded end
// with every death at its recorded time at the latest.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "BattleScreenKit.h"
#include "battlesim/CTurrent.h"
#include "battlesim/EntityAction.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LiveBattle.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
using testsupport::LiveBattle;

constexpr int kUpgrading = 5002;    // the plain base's store
constexpr int kUpgradeTime = 30;    // seconds to build its level 2
constexpr int kUpgradeDone = 25;    // of them gone: 5 s left
constexpr int kShieldSkill = 1002;  // the sample resources' look of a cast
constexpr int kShieldTime = 5;      // seconds the boss's passive shields it
constexpr float kDeployment = 20;   // seconds before the first troop

class DeploymentClocks : public BattleScreenTest {
 public:
  // The builder's building table (100 HP a level), the store's and the
  // turret's level 2 taking kUpgradeTime to build, the turret's gun of
  // `turretAttack` (0: no gun).
  void writeBuildingTable(int turretAttack = 0) {
    std::vector<SRB::Row> rows;
    for (int kind : {SRB::kHeadquarters, SRB::kStore, SRB::kTurret, SRB::kWall}) {
      for (int lv = 1; lv <= 3; ++lv) {
        rows.push_back({{"Fid", std::to_string(kind)},
                        {"Ftype", kind == SRB::kWall ? "3" : "1"},
                        {"Flevel", std::to_string(lv)},
                        {"Fblood", std::to_string(SRB::kBuildingHp * lv)}});
        if ((kind == SRB::kStore || kind == SRB::kTurret) && lv == 2) {
          rows.back().push_back({"Fconsume_time", std::to_string(kUpgradeTime)});
        }
        if (kind == SRB::kTurret && turretAttack > 0) {
          rows.back().insert(rows.back().end(), {{"Fground_attack", std::to_string(turretAttack)},
                                                 {"Fair_attack", std::to_string(turretAttack)},
                                                 {"Frange_of_fire", "150"},
                                                 {"Fspeed_of_fire", "1"}});
        }
      }
    }
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    env.writable().write("config/t_dict_buildings.xml", SRB::dump(rows));
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
  }
  // The boss kind with `hp`, and a passive skill (no cool-down) that makes
  // its caster invincible for kShieldTime.
  void writeShieldedBoss(int hp) {
    writeBossTable(SRB::kBoss, hp);
    env.writable().write("config/t_dict_skill.xml",
                         SRB::dump({{{"Fid", std::to_string(kShieldSkill)},
                                     {"Ftype", std::to_string(SKILL_INVINCIBLE)},
                                     {"Ffront_cd", "0"},
                                     {"Fnormal_cd", "0"},
                                     {"Fduration_time", std::to_string(kShieldTime)}}}));
    if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
    if (CSkillConfig* casts = CSkillConfig::create()) scene->addChild(casts);
  }
  // A base with the store upgrading (5 s left), a turret and on it the
  // defender's boss with its shield.
  static msg::battle_start_info base(int defender = kDefender) {
    StartRecordBuilder b;
    b.defender(defender)
        .building(5001, SRB::kHeadquarters, 1, 20, 20)
        .store(kUpgrading, 1, 24, 24, 100, 50, 10)
        .building(5015, SRB::kTurret, 1, 28, 20)
        .boss(SRB::kBoss, 1, 0, defender, SRB::kTurret, kShieldSkill, 1)
        .troop(SRB::kTank, 1, 4);
    msg::battle_start_info record = b.build();
    for (msg::build_info& info : *record.mutable_builds()) {
      if (info.id() == kUpgrading) info.set_build_time(kUpgradeDone);
    }
    return record;
  }
  static CEntity* entity(int id) { return CUnitMgr::getUnitMgr()->getEntityByID(id); }
  static CEntity* defenderBoss() {
    for (CEntity* e : CUnitMgr::getUnitMgr()->getEntityByNameID(SRB::kBoss)) {
      if (e->getCamp() == kDefender) return e;
    }
    return nullptr;
  }
  void closeBattle() {
    if (battle != nullptr) battle->removeFromParent();
    battle = nullptr;
    frames.step();
  }
};

// Through 20 s of deployment the base runs from its build, on any frames:
// the upgrade with 5 s left finishes then (level 2, 200 HP, before the
// first troop lands), and the boss's 5 s shield, cast at the build, is over;
// while they run they run as their tables say.
TEST_F(DeploymentClocks, TwentySecondsOfDeploymentFinishTheUpgradeAndRunOutTheBossPassive) {
  writeBuildingTable();
  writeShieldedBoss(500);
  struct Frames {
    const char* what;
    std::vector<float> steps;  // repeated in turn
  };
  const Frames cases[] = {{"1/60 s frames", {1.0f / 60}},
                          {"0.05 s frames", {0.05f}},
                          {"uneven frames", {1.0f / 60, 0.05f, 0.03f}}};
  for (const Frames& c : cases) {
    SCOPED_TRACE(c.what);
    CEntity::clearEntityID();
    ASSERT_NE(open(base()), nullptr);
    size_t turn = 0;
    double elapsed = 0;
    auto deployTo = [&](double seconds) {
      while (elapsed + 1e-6 < seconds) {
        const float dt = c.steps[turn++ % c.steps.size()];
        frames.step(dt);
        elapsed += dt;
      }
    };
    CEntity* store = entity(kUpgrading);
    CEntity* boss = defenderBoss();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(boss, nullptr);
    deployTo(kShieldTime - 1);
    EXPECT_EQ(store->getLv(), 1) << "4 s in, the upgrade still runs";
    EXPECT_EQ(store->getHp(), SRB::kBuildingHp);
    EXPECT_TRUE(boss->isInvincible()) << "the shield cast at the build";
    deployTo(kDeployment);
    EXPECT_FALSE(battle->isStarted());
    EXPECT_EQ(store->getLv(), 2) << "finished 5 s into the deployment";
    EXPECT_EQ(store->getHp(), 2 * SRB::kBuildingHp);
    EXPECT_FALSE(boss->isInvincible()) << "the 5 s shield ran out in the deployment";
    touch.tap(screenOf(Vec2(5, 5)));
    replyArrived(41);
    EXPECT_TRUE(battle->isStarted());
    frames.step();
    EXPECT_EQ(store->getLv(), 2) << "the first troop meets the upgraded store";
    EXPECT_FALSE(boss->isInvincible());
    closeBattle();
  }
}

// Only the idle turns wait for the battle: through 20 s of deployment an
// idle turret neither turns nor counts its idle time, also one whose
// upgrade finished 5 s into the deployment, and it turns first 10 s after
// the start, as it does in the record's replay.
TEST_F(DeploymentClocks, AnIdleTurretTurnsFirstTenSecondsAfterTheStartHoweverLongTheDeployment) {
  writeBuildingTable();
  struct Case {
    const char* what;
    int upgradeDone;  // seconds of its upgrade gone at the build; 0: none runs
  };
  const Case cases[] = {{"a turret standing idle", 0},
                        {"a turret whose upgrade finishes in the deployment", kUpgradeDone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntity::clearEntityID();
    msg::battle_start_info record =
        plainBase().building(5015, SRB::kTurret, 1, 28, 20).troop(SRB::kTank, 1, 1).build();
    if (c.upgradeDone > 0) record.mutable_builds(2)->set_build_time(c.upgradeDone);
    ASSERT_NE(open(record), nullptr);
    auto* turret = dynamic_cast<CTurrent*>(entity(5015));
    ASSERT_NE(turret, nullptr);
    frames.advance(kDeployment);
    ASSERT_FALSE(battle->isStarted());
    EXPECT_EQ(turret->getLv(), c.upgradeDone > 0 ? 2 : 1);
    const CEntity::GOAL* idle = turret->getCurrentGoal();
    EXPECT_TRUE(idle == nullptr || (idle->type == CEntity::GOAL_IDLE && idle->timer == 0.0f))
        << "no idle time counted in the deployment";
    touch.tap(screenOf(Vec2(5, 5)));
    replyArrived(41);
    frames.advance(9.9);
    ASSERT_NE(turret->getCurrentGoal(), nullptr);
    EXPECT_EQ(turret->getCurrentGoal()->type, CEntity::GOAL_IDLE);
    EXPECT_NEAR(turret->getCurrentGoal()->timer, 9.9f, 0.1f) << "no turn before 10 s";
    frames.advance(0.2);
    EXPECT_LT(turret->getCurrentGoal()->timer, 5.0f) << "turned, its next turn 5 to 10 s on";
    closeBattle();
  }
}

// The records of battles whose upgrade or boss passive spans the start: the
// battle's base ran from its build through the deployment, its replay's
// from its build through the 1 s lead-in, so the upgrade finishes and the
// shield runs out at other battle times there. Every death still comes at
// its recorded time at the latest, and the replay ends as recorded.
class DeploymentRoundTrip : public DeploymentClocks {
 public:
  DeploymentRoundTrip() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
};

TEST_F(DeploymentRoundTrip, RecordsWhoseUpgradeOrPassiveSpansTheStartReplayEveryDeathAtTheLatest) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  LiveBattle::armTheKinds(env, scene);
  writeBuildingTable(30);
  writeShieldedBoss(150);
  struct Row {
    const char* what;
    float deployWait;
    std::function<void(const msg::battle_end_info&)> check;
  };
  auto upgraded = [](const msg::battle_end_info& end) {
    for (const msg::build_info& b : end.builds()) {
      if (b.id() != kUpgrading) continue;
      EXPECT_EQ(b.lv(), 2) << "the upgrade finished in the battle";
    }
  };
  const Row rows[] = {
      {"the upgrade and the shield spanning a deployment of 20 s", kDeployment, upgraded},
      {"the upgrade and the shield spanning a deployment of 2 s", 2, upgraded},
      {"the upgrade and the shield spanning the start of an at-once deployment", 0, upgraded},
  };
  const std::vector<Vec2> near = {Vec2(26, 26), Vec2(22, 24), Vec2(26, 18), Vec2(30, 22)};
  LiveBattle live(scene, frames, touch, server);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CEntity::clearEntityID();
    const msg::battle_end_info end = live.fight(base(), near, 0.05f, 1, row.deployWait);
    ASSERT_TRUE(end.IsInitialized());
    row.check(end);
    for (const std::string& fault : LiveBattle::playbackFaults(end, live.startRecord())) {
      ADD_FAILURE() << fault;
    }
    int deaths = 0;
    for (const auto* list : {&end.replay().troops(), &end.replay().bosses()}) {
      for (const msg::troop_send& t : *list) {
        for (const msg::entity_action& a : t.action_list()) deaths += a.type() == ACTION_DEAD;
      }
    }
    for (const msg::build_send& b : end.replay().builds()) {
      for (const msg::entity_action& a : b.action_list()) deaths += a.type() == ACTION_DEAD;
    }
    EXPECT_GT(deaths, 0) << "the record has deaths to replay";
    std::cout << row.what << ": " << deaths << " deaths, time_cost " << end.replay().time_cost()
              << ", stars " << end.star() << ", percent " << end.percent() << "\n";
    CEntity::clearEntityID();
    // At the latest, not in their frames: the replay fights another battle
    // until the upgrade and the shield have run their course.
    for (const std::string& fault : live.replayFaults(end, 0.05f, 1, false)) ADD_FAILURE() << fault;
  }
}

}  // namespace
}  // namespace battlescreens
