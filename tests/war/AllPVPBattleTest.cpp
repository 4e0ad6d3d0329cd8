// The all-player war's battle on the real attack screen base, the sample
// map and the start-record builder's tables: the defender's support
// dropping in one unit per 0.5-s tick at the corner nearest the last
// placement, the commands as the loopback test server got them, the way
// back, the two purchase replies and the background.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/CBaseLayer.h"
#include "battlescreens/BattleScreenKit.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/CBattleRandom.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "war/AllPVPBattleLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"

namespace {

using battlescreens::BattleScreenTest;
using engine::Vec2;
using SRB = testsupport::StartRecordBuilder;
using testsupport::GameTestServer;

// Gives the battle a serialised reply with a null byte behind the body that the passed length
// leaves out. The reply is a by-value copy, so setting the error fields does not touch the
// caller's message; any non-zero errNo makes it a refusal.
template <class Reply>
void deliver(AllPVPBattleLayer* battle, int cmd, Reply reply, int errNo = 0) {
  reply.mutable_reply()->set_err_no(errNo);
  if (errNo != 0) reply.mutable_reply()->set_err_msg("refused");
  std::string body = reply.SerializeAsString();
  body.push_back('\0');
  battle->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

// Counts the CAnimation nodes anywhere below the current tile map, 0 when there is no map. The
// tests read the number as the arrival marks of the defender's support.
int animationsOnTheMap() {
  int n = 0;
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    n += dynamic_cast<CAnimation*>(node) != nullptr;
    for (engine::Node* child : node->getChildren()) walk(child);
  };
  if (CTileMap* map = CTileMap::getTileMap()) walk(map);
  return n;
}

// Opens the war battle with a live connection to a loopback server. The record is also kept in the
// static IPublicData, and the support still waiting is read back from there.
class WarBattle : public BattleScreenTest {
 public:
  WarBattle() {
    // The session kit starts from a blank identity.
    IPublicData::setSessionIdentity(kPlayer, "s");
    ComService::ShareComService()->StartComm("127.0.0.1", server.port());
    // The tests compare what the server received, so the connection has to stand before the first
    // request goes out.
    server.waitForConnections(1);
  }
  // The diamonds are static and would carry the purchase test's balance into the next test.
  ~WarBattle() override { IPublicData::m_nDiamond = 0; }

  // With support the defender has three tanks and one air unit, the four drops that the tests
  // count up to.
  static msg::battle_start_info record(bool support) {
    SRB b = plainBase();
    b.troop(SRB::kTank, 1, 3);
    if (support) b.defSupport(SRB::kTank, 1, 3).defSupport(SRB::kAir, 1, 1);
    return b.build();
  }
  // The globals are set before the screen is made. The frames are then stepped until this screen's
  // own map is there, 30 at most, so a screen that builds no map ends the wait instead of hanging
  // the test.
  AllPVPBattleLayer* openWar(const msg::battle_start_info& start) {
    IPublicData::m_battle_info = start;
    IPublicData::m_nBattleType = BATTLE_ALLPVP;
    AllPVPBattleLayer* war = AllPVPBattleLayer::createWithData(start);
    EXPECT_NE(war, nullptr);
    // Up to the frame of the 0.1-s build: the map this screen made.
    for (int i = 0; i < 30 && !holdsTheMap(war); ++i) frames.step();
    return war;
  }
  // Climbs from the current map to its ancestors, so a map belonging to another screen does not
  // count. Without a map the loop does not run and the answer is false.
  static bool holdsTheMap(engine::Node* war) {
    CTileMap* map = CTileMap::getTileMap();
    for (engine::Node* n = map; n != nullptr; n = n->getParent())
      if (n == war) return true;
    return false;
  }
  // A tile on the screen, enabled for placement, as far from the corner
  // (0, 0) as the view allows.
  engine::Vec2 farTileOnScreen() const {
    CTileMap* map = CTileMap::getTileMap();
    const engine::Size size = map->getMapSize();
    const engine::Size view = engine::Director::getInstance()->getVisibleSize();
    // Returned when no tile passes the checks below. Its nearest corner is (0, 0), so the test
    // that needs another corner stops at its own assertion.
    Vec2 best(5, 5);
    for (int x = 0; x < size.width; ++x) {
      for (int y = 0; y < size.height; ++y) {
        const Vec2 tile(x, y);
        const Vec2 at = screenOf(tile);
        // The margins keep the tap away from the edges of the view: 200 points at both sides, 250
        // at the low end of y and 150 at the high end.
        if (at.x < 200 || at.y < 250 || at.x > view.width - 200 || at.y > view.height - 150)
          continue;
        if (!map->isEnabled(tile)) continue;
        // The length of the tile vector is its distance from (0, 0). Of two equally far tiles the
        // first one found stays.
        if (tile.length() > best.length()) best = tile;
      }
    }
    return best;
  }
  // The corner the defender's support takes for a placement on `tile`.
  static Vec2 nearestCorner(const Vec2& tile) {
    const engine::Size size = CTileMap::getTileMap()->getMapSize();
    const float w = size.width, h = size.height;
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(0, w - 1), Vec2(h - 1, 0), Vec2(w - 1, h - 1)};
    int best = 0;
    // Distances are cut to whole numbers and only a smaller one wins, so a tie goes to the corner
    // listed first: 7.9 and 7.1 both count as 7.
    for (int i = 1; i < 4; ++i)
      if (static_cast<int>(corners[i].distance(tile)) <
          static_cast<int>(corners[best].distance(tile)))
        best = i;
    return corners[best];
  }
  // The defender's units dropped so far, in the order they came.
  static std::vector<int> droppedKinds(AllPVPBattleLayer* war) {
    std::vector<int> kinds;
    for (const msg::troop_send& t : war->getDefSupportRecords()) kinds.push_back(t.id());
    return kinds;
  }
  // Adds up the units, not the entries: one entry of three tanks counts as 3.
  static int leftInSupport() {
    int n = 0;
    for (const msg::troop_info& t : IPublicData::m_battle_info.def_support()) n += t.num();
    return n;
  }

  // Members are built in this order and destroyed in reverse, so the server starts after the kit
  // and goes before it.
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

// Follows one battle from the first placement to its end: the placement sends the start request,
// the tick drops the four units, and the end request lists them in the replay.
TEST_F(WarBattle, TheDefendersSupportEntersOneUnitPerHalfSecondAndGoesIntoTheEndRecord) {
  testsupport::LogCapture log;
  AllPVPBattleLayer* war = openWar(record(true));
  ASSERT_NE(war, nullptr);
  EXPECT_EQ(scene->getChildByTag(1037), war);
  EXPECT_EQ(war->getLocalZOrder(), 1037);
  // Entities report through this one static pointer, so the battle has to have put itself there.
  EXPECT_EQ(CEntity::m_pCallBack, static_cast<EntityPropCallback*>(war));
  EXPECT_TRUE(log.contains("before AllPVPBattleLayer::init"));
  EXPECT_TRUE(log.contains("after AllPVPBattleLayer::init"));

  const std::vector<GameTestServer::Frame> start =
      testsupport::requestsSentBy(server, [&] { touch.tap(screenOf(Vec2(5, 5))); });
  replyArrived(292);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].cmd, 292);
  msg::allpvp_start_attack_send started;
  ASSERT_TRUE(started.ParseFromString(start[0].body));
  EXPECT_EQ(started.target_id(), kDefender);
  EXPECT_EQ(war->getDefDropTile(), Vec2(0, 0)) << "the corner nearest (5, 5)";
  EXPECT_TRUE(war->isScheduled(AllPVPBattleLayer::kDropTick));
  EXPECT_TRUE(war->getDefSupportRecords().empty()) << "nothing drops with the placement";
  // This is the arrival mark; in the battle without support the same count is 0.
  EXPECT_EQ(animationsOnTheMap(), 1);

  // The checks sit just past the ticks: 0.55 s is after the first at 0.5 s, 1.05 s after the
  // second and 2.05 s after the fourth.
  frames.advance(0.55);
  EXPECT_EQ(war->getDefSupportRecords().size(), 1u);
  frames.advance(0.5);
  EXPECT_EQ(war->getDefSupportRecords().size(), 2u);
  frames.advance(1.0);
  ASSERT_EQ(war->getDefSupportRecords().size(), 4u);
  EXPECT_EQ(IPublicData::m_battle_info.def_support_size(), 0);
  // The kinds come in an order drawn from the battle's generator, so the tanks are counted and
  // their places left open.
  int tanks = 0;
  for (int kind : droppedKinds(war)) tanks += kind == SRB::kTank;
  EXPECT_EQ(tanks, 3);
  for (const msg::troop_send& t : war->getDefSupportRecords()) {
    EXPECT_EQ(t.uid(), kDefender);
    ASSERT_NE(CUnitMgr::getUnitMgr()->getEntityByID(t.entity_id()), nullptr);
  }
  frames.advance(1.0);
  EXPECT_EQ(war->getDefSupportRecords().size(), 4u) << "nothing more once the list is empty";

  const std::vector<GameTestServer::Frame> end =
      testsupport::requestsSentBy(server, [&] { war->BattleEnd(false, true); });
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].cmd, 293);
  msg::allpvp_end_attack_send ended;
  ASSERT_TRUE(ended.ParseFromString(end[0].body));
  int defenders = 0;
  // The replay holds the troops of both sides, so the uid picks out the defender's. Each of those
  // has one action, its placement.
  for (const msg::troop_send& t : ended.info().replay().troops()) {
    if (t.uid() != kDefender) continue;
    ++defenders;
    ASSERT_EQ(t.action_list_size(), 1);
    EXPECT_EQ(t.action_list(0).type(), 0);
  }
  EXPECT_EQ(defenders, 4);
  EXPECT_TRUE(war->isEndSent());
  war->removeFromParent();
}

// Plays the same record twice and compares the whole sequence of kinds, which a mere count of
// tanks would not tell apart.
TEST_F(WarBattle, TheOrderOfKindsRepeatsWithTheBattlesSeed) {
  std::vector<std::vector<int>> runs;
  for (int run = 0; run < 2; ++run) {
    AllPVPBattleLayer* war = openWar(record(true));
    ASSERT_NE(war, nullptr);
    // Something else of the process draws in between: the battle's own
    // generator is seeded by the battle, the order stays.
    std::rand();
    touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(292);
    // 2.1 s is past the fourth tick at 2 s, so both lists are complete before they are compared.
    frames.advance(2.1);
    runs.push_back(droppedKinds(war));
    war->removeFromParent();
    // The first battle has to be gone and the entity ids cleared, so that the second run starts
    // from the same state.
    frames.step();
    CEntity::clearEntityID();
  }
  ASSERT_EQ(runs[0].size(), 4u);
  EXPECT_EQ(runs[0], runs[1]);
}

// Two placements are made because a later one picks the drop corner anew; with an empty support
// list neither may start the tick.
TEST_F(WarBattle, WithoutSupportNoTickAndNoArrival) {
  AllPVPBattleLayer* war = openWar(record(false));
  ASSERT_NE(war, nullptr);
  touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(292);
  touch.tap(screenOf(Vec2(30, 30)));
  EXPECT_FALSE(war->isScheduled(AllPVPBattleLayer::kDropTick));
  EXPECT_EQ(animationsOnTheMap(), 0);
  war->removeFromParent();
}

// Of the four units one drops at 0.5 s, which leaves three. They wait while the attacker has no
// live unit, and the next placement brings the second drop at another corner.
TEST_F(WarBattle, ALaterPlacementMovesTheDropAndNoLiveAttackerMeansNoDrop) {
  AllPVPBattleLayer* war = openWar(record(true));
  ASSERT_NE(war, nullptr);
  touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(292);
  frames.advance(0.55);
  ASSERT_EQ(war->getDefSupportRecords().size(), 1u);

  // The attacker's one unit gone: the defender waits.
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  // One tap placed one unit, so its death leaves the attacker with none.
  ASSERT_EQ(own.size(), 1u);
  CUnitMgr::getUnitMgr()->unitDead(own[0]);
  ASSERT_EQ(CUnitMgr::getUnitMgr()->getPlayerCount(), 0);
  // Three ticks fit into 1.5 s, and none of them may drop a unit.
  frames.advance(1.5);
  EXPECT_EQ(war->getDefSupportRecords().size(), 1u);
  EXPECT_EQ(leftInSupport(), 3);

  const Vec2 far = farTileOnScreen();
  const Vec2 corner = nearestCorner(far);
  ASSERT_NE(corner, Vec2(0, 0)) << "the view reaches past the middle of the map";
  // The mark of the first arrival may or may not be there still, so the new one is counted against
  // the number before the tap.
  const int arrivals = animationsOnTheMap();
  touch.tap(screenOf(far));
  EXPECT_EQ(war->getDefDropTile(), corner);
  EXPECT_EQ(animationsOnTheMap(), arrivals + 1);
  frames.advance(0.55);
  ASSERT_EQ(war->getDefSupportRecords().size(), 2u);
  // Index 1 is the second drop, the first one made after the corner changed.
  const msg::entity_action& placed = war->getDefSupportRecords()[1].action_list(0);
  const Vec2 at(placed.posx(), placed.posy());
  EXPECT_LT(at.distance(corner), 10) << "near the new corner";
  // Being within 10 tiles could hold for both corners on a small map, so the unit must also be
  // nearer to the new one.
  EXPECT_LT(at.distance(corner), at.distance(Vec2(0, 0)));

  // Once the battle has ended nothing more enters it or its record.
  ASSERT_GT(leftInSupport(), 0);
  war->BattleEnd(false, true);
  // With a tick every 0.5 s, any 0.9 s would contain at least one. Units are still waiting, so an
  // unchanged count shows that the end stopped the drops.
  frames.advance(0.9);
  EXPECT_EQ(war->getDefSupportRecords().size(), 2u);
  war->removeFromParent();
}

// Leaving before the start has to release the target: 298 with its id goes first and the list
// request 291 follows. Once the battle has started the 298 is left out.
TEST_F(WarBattle, LeavingBeforeTheStartCancelsAsksTheListAndBuildsANewBase) {
  AllPVPBattleLayer* war = openWar(record(true));
  ASSERT_NE(war, nullptr);
  // Set to 2 so that the return to normal speed can be seen.
  engine::Director::getInstance()->setTimeScale(2);
  // returnBase() takes the battle out of the scene; this reference keeps it alive for the checks
  // on it.
  war->retain();
  const std::vector<GameTestServer::Frame> sent =
      testsupport::requestsSentBy(server, [&] { war->returnBase(); });
  // The new base asks for its own data after these two.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].cmd, 298);
  msg::allpvp_cancel_attack_send cancel;
  ASSERT_TRUE(cancel.ParseFromString(sent[0].body));
  EXPECT_EQ(cancel.target_id(), kDefender);
  EXPECT_EQ(sent[1].cmd, 291);
  EXPECT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
  EXPECT_EQ(war->getParent(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  war->release();

  // After the start only the list goes out.
  war = openWar(record(false));
  ASSERT_NE(war, nullptr);
  // Started directly, without a placement, since being started is what rules out the cancel.
  war->BattleStart();
  war->retain();
  const std::vector<int> after =
      testsupport::commandsSentBy(server, [&] { war->returnBase(); });
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0], 291);
  EXPECT_EQ(std::count(after.begin(), after.end(), 298), 0);
  war->release();
}

// Sends both purchase replies through the battle, refused and accepted. A refusal costs nothing
// and puts its dialog above the battle; an accepted purchase takes its price once.
TEST_F(WarBattle, TheTwoPurchaseRepliesAreTheBasesWithTheirErrorsAboveTheBattle) {
  writeVip(0, 4, 0, 4);  // no concentrated fire in hand: the purchase is offered
  AllPVPBattleLayer* war = openWar(record(false));
  ASSERT_NE(war, nullptr);
  IPublicData::m_nDiamond = 250;
  const int before = war->getHitPurchasesLeft();
  auto* hit = dynamic_cast<CNodeButton*>(war->getBossPanel()->getChildByName("btn_hit"));
  ASSERT_NE(hit, nullptr);
  // A refused purchase first: with the fire bought, no second one is offered.
  askHitPurchase(war);
  deliver(war, 43, msg::buy_hit_reply(), 1234);
  replyArrived(43);
  EXPECT_EQ(IPublicData::m_nDiamond, 250);
  EXPECT_EQ(war->getHitPurchasesLeft(), before);
  int dialogs = 0;
  for (engine::Node* child : scene->getChildren()) {
    if (dynamic_cast<CTipsLayer*>(child) == nullptr) continue;
    ++dialogs;
    EXPECT_GT(child->getLocalZOrder(), war->getLocalZOrder()) << "above the battle";
    child->removeFromParent();
  }
  EXPECT_EQ(dialogs, 1);

  askHitPurchase(war);
  deliver(war, 43, msg::buy_hit_reply());
  replyArrived(43);
  // The purchase costs 100, so 250 becomes 150, and it takes one from the purchases left.
  EXPECT_EQ(IPublicData::m_nDiamond, 150);
  EXPECT_EQ(war->getHitNum(), 1);
  EXPECT_EQ(war->getHitPurchasesLeft(), before - 1);
  EXPECT_EQ(war->itemNum(hit), 1);

  // A clear nobody asked for takes nothing; the error of one asked for
  // stands above too.
  deliver(war, 49, msg::clear_skill_cd_reply());
  EXPECT_EQ(IPublicData::m_nDiamond, 150);
  skillTable();
  askClearPurchase(war, 2, 8);
  deliver(war, 49, msg::clear_skill_cd_reply(), 1234);
  dialogs = 0;
  for (engine::Node* child : scene->getChildren()) {
    if (dynamic_cast<CTipsLayer*>(child) == nullptr) continue;
    ++dialogs;
    EXPECT_GT(child->getLocalZOrder(), war->getLocalZOrder()) << "above the battle";
    child->removeFromParent();
  }
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(IPublicData::m_nDiamond, 150);
  war->removeFromParent();
}

// Calls the battle's entity callbacks directly, so no shot has to be fired, and then sends the app
// to the background and back.
TEST_F(WarBattle, HitsMoveNoLootDeathsAreNotRecordedAndTheBackgroundKeepsItRunning) {
  IPublicData::m_nGold = 10;
  // The store has room for 90 more gold, so loot taken by the hit would show.
  IPublicData::m_nGoldStore = 100;
  AllPVPBattleLayer* war = openWar(record(false));
  ASSERT_NE(war, nullptr);
  touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(292);
  CEntity* store = nullptr;
  for (CEntity* e : war->getTargets())
    if (e->getNameID() == SRB::kStore) store = e;
  ASSERT_NE(store, nullptr);
  const int offer = war->getLootOnOffer().gold();
  war->hpDelCallback(store, 1, 20);
  EXPECT_EQ(IPublicData::m_nGold, 10);
  EXPECT_EQ(war->getLootOnOffer().gold(), offer);
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  war->deadCallback(own[0]);
  // The one action is the placement; a recorded death would be a second.
  EXPECT_EQ(war->getTroopRecords()[0].action_list_size(), 1);

  CGameApp app;
  // Going to the background sends no command, and the battle still counts as running.
  EXPECT_EQ(testsupport::commandsSentBy(server, [&] { app.applicationDidEnterBackground(); }),
            std::vector<int>{});
  EXPECT_TRUE(war->isInBattle());
  app.applicationWillEnterForeground();
  war->removeFromParent();
  // Both are static and would reach the next test.
  IPublicData::m_nGold = IPublicData::m_nGoldStore = 0;
}

}  // namespace
