// The home base's one-second ticks, driven by the frame stepper (one frame
// of the tick's length fires each tick once) and the fake clock: the idle
// logout, the shield countdowns, stamina regeneration with the daily
// refresh, and the boss repairs with their animation and sound.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/ShiledBaseLayer.h"
#include "engine/scene/Label.h"
#include "support/FakeClock.h"
#include "widgets/ShareFunction.h"

namespace {

using basekit::BaseTest;

// Runs each case on a fresh base whose timers stand still except inside tick and tickSends, which
// resume the base, step one frame and pause it again. Countdowns therefore move once per call,
// however many frames pass in between. A case sets the base's fields or the static player data,
// ticks, and reads back values, labels, audio calls or, through tickSends, the number of requests.
// Repairs are put straight into m_vecBossInfo as replies; a real building on a map is added only
// where the animation matters.
class BaseTimers : public BaseTest {
 public:
  // Requests of `cmd` that one tick of `dt` sent; the base's timers are
  // paused while the marker request proves the session sent everything.
  // `before` runs just before the tick: the flushes' frames move the clocks.
  size_t tickSends(int cmd, const std::function<void()>& before = nullptr) {
    const auto sent = sentBy([&] {
      if (before) before();
      base->resume();
      frames.step(1.0f);
      base->pause();
    });
    size_t n = 0;
    for (const auto& f : sent) n += f.cmd == cmd;
    return n;
  }
  // For cases that do not count requests. A dt slightly over 1 still fires the tick once, but
  // gives it a longer step to subtract.
  void tick(float dt = 1.0f) {
    base->resume();
    frames.step(dt);
    base->pause();
  }
  // A boss building of kind 10015 at tile (x, 10) of a base map made on
  // first use.
  CBuildingUnit* bossBuilding(int id, int x = 10) {
    // The result is null when the map or the unit cannot be made, or when the unit is no
    // CBuildingUnit; callers assert on it before use.
    CTileMap* map = CTileMap::getTileMap();
    if (map == nullptr) {
      map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
      if (map == nullptr) return nullptr;
      base->addChild(map);
    }
    return dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->createBuildingUnit(
        basekit::kUid, 10015, 1, map->convertTileToMapCoord(engine::Vec2(static_cast<float>(x), 10)),
        id, true));
  }
  // One reply for one building kind, with a boss for each entry of times, numbered from 1. The
  // times are the seconds each repair has left.
  static msg::get_boss_info_reply Repairs(int building, const std::vector<int>& times) {
    msg::get_boss_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_build_id(building);
    int id = 1;
    for (int t : times) {
      msg::boss_info* b = r.add_boss_list();
      b->set_id(id++);
      b->set_lv(1);
      // 0x10 marks the repair as running. When it ends the tick clears that bit and leaves 0x1.
      b->set_status(0x10 | 0x1);
      b->set_time(t);
    }
    return r;
  }
};

TEST_F(BaseTimers, OneSecondTicks) {
  struct Case {
    const char* name;
    std::function<void(BaseTimers&)> run;
  };
  const std::vector<Case> cases = {
      {"idle: 9000 s send nothing, 9001 s the logout, again on the next tick",
       [](BaseTimers& t) {
         // The tick reads `seconds` since the last counted reply.
         auto idleAt = [](int seconds) {
           // The frame of the tick adds the last second itself, hence the - 1. For 9000 with 200 s
           // already idle the clock advances 8799 s, and the tick then reads 9000. The idle time
           // is read when the lambda runs, not when it is made.
           return [seconds] {
             const int idle = ComService::ShareComService()->GetIntervalFromLastTime();
             testsupport::FakeClock::active()->advance(seconds - 1 - idle);
           };
         };
         EXPECT_EQ(t.tickSends(11, idleAt(9000)), 0u);
         EXPECT_EQ(t.tickSends(11, idleAt(9001)), 1u);
         // The logout is not sent just once: each tick past the limit asks again.
         EXPECT_EQ(t.tickSends(11, idleAt(9002)), 1u);
       }},
      {"shield with 1 s left, then the free text",
       [](BaseTimers& t) {
         t.base->m_nSheildCD = 1;
         t.tick();
         // The tick that takes the countdown from 1 to 0 still draws the shield, with a time of 0.
         // Only the next tick, which starts at 0, switches to the free text.
         EXPECT_EQ(t.base->m_pShieldLabel->getString(), "Shielded");
         EXPECT_EQ(t.base->m_pShieldTimeLabel->getString(), ShareFunction::formatTime3(0));
         EXPECT_TRUE(t.base->m_pShieldTimeLabel->isVisible());
         t.tick();
         EXPECT_EQ(t.base->m_pShieldLabel->getString(), "Shield");
         EXPECT_FALSE(t.base->m_pShieldTimeLabel->isVisible());
       }},
      {"shield with 1 s left, then the purchase countdown it held",
       [](BaseTimers& t) {
         t.base->m_nSheildCD = 1;
         t.base->m_nSheildBuyCD = 5;
         t.tick();
         EXPECT_EQ(t.base->m_nSheildBuyCD, 5) << "paused under the shield";
         t.tick();
         EXPECT_EQ(t.base->m_pShieldLabel->getString(), "Cooling");
         // The purchase countdown loses its first second only on the tick after the shield has run
         // out: 5, 5, 4.
         EXPECT_EQ(t.base->m_pShieldTimeLabel->getString(), ShareFunction::formatTime3(4));
         EXPECT_TRUE(t.base->m_pShieldTimeLabel->isVisible());
       }},
      {"the open shield screen is refreshed, the war countdown shown until 0",
       [](BaseTimers& t) {
         ShiledBaseLayer* shield = ShiledBaseLayer::create();
         ASSERT_NE(shield, nullptr);
         t.base->m_nAllPvpCD = 2;
         t.tick();
         EXPECT_EQ(shield->getRefreshCount(), 1);
         EXPECT_EQ(t.base->m_nAllPvpCD, 1);
         t.tick();
         // The third tick starts with the war countdown already at 0. It must not go negative,
         // while the screen is still refreshed.
         t.tick();
         EXPECT_EQ(shield->getRefreshCount(), 3);
         EXPECT_EQ(t.base->m_nAllPvpCD, 0) << "stays at 0";
         shield->removeFromParent();
       }},
      {"stamina: a step of 3 s pays 2 (2.9 cut) every 4 ticks, the HUD follows",
       [](BaseTimers& t) {
         IPublicData::m_nStamina = 10;
         IPublicData::m_nStamina_cd = 0;
         std::vector<int> seen;
         for (int i = 0; i < 9; ++i) {
           t.tick();
           seen.push_back(IPublicData::m_nStamina);
         }
         // Starting at 0, the first tick pays 2 and refills the countdown to 3. The next three
         // ticks take it to 0 and the fifth pays again, so nine ticks pay three times: 10 + 3 * 2
         // = 16.
         EXPECT_EQ(seen, (std::vector<int>{12, 12, 12, 12, 14, 14, 14, 14, 16}));
         EXPECT_EQ(t.base->m_pStaminaLabel->getString(), "16/60 ");
       }},
      {"stamina at the cap: the countdown is held full and nothing is added",
       [](BaseTimers& t) {
         IPublicData::m_nStamina = 60;
         IPublicData::m_nStamina_cd = 0;
         t.tick();
         EXPECT_EQ(IPublicData::m_nStamina, 60);
         EXPECT_EQ(IPublicData::m_nStamina_cd, 3);
       }},
      {"05:01:00 refreshes the player once, below the cap only",
       [](BaseTimers& t) {
         // 2023-11-14 05:00:58 UTC (the environment runs in UTC).
         const int64_t before = 1699920000 + 5 * 3600 + 58;
         // 60 is the cap at this level, as the HUD text of the earlier case shows, so the second
         // pass must send nothing at the same clock times.
         for (int stamina : {10, 60}) {
           SCOPED_TRACE(stamina);
           IPublicData::m_nStamina = stamina;
           // Long enough that no regeneration falls into the four ticks and changes the stamina
           // under test.
           IPublicData::m_nStamina_cd = 100;
           // The ticks read 05:00:59, 05:01:00, 05:01:01, 05:01:02.
           std::vector<size_t> refreshes;
           // The clock is set just before each tick and the frame adds one second, so i = 1 sets
           // 05:00:59 and the tick reads 05:01:00. That is the only one of the four that sends
           // request 13.
           for (int i = 0; i < 4; ++i) refreshes.push_back(t.tickSends(
               13, [&] { testsupport::FakeClock::active()->setWallSeconds(before + i); }));
           EXPECT_EQ(refreshes, stamina < 60 ? (std::vector<size_t>{0, 1, 0, 0})
                                             : (std::vector<size_t>{0, 0, 0, 0}));
         }
       }},
      {"a level at the int limit: the cap saturates, regeneration and the HUD go on",
       [](BaseTimers& t) {
         // The cap grows with the level, so this level would push it past the int range; the HUD
         // text shows it held at 2147483647.
         IPublicData::m_nLv = INT_MAX;
         IPublicData::m_nStamina = 10;
         IPublicData::m_nStamina_cd = 0;
         t.tick();
         EXPECT_EQ(IPublicData::m_nStamina, 12);
         EXPECT_EQ(t.base->m_pStaminaLabel->getString(), "12/2147483647 ");
         // Stamina just below the cap stops at the int limit.
         IPublicData::m_nStamina = INT_MAX - 1;
         // A payment of 2 is due with room for only 1. A plain int addition would overflow here.
         IPublicData::m_nStamina_cd = 0;
         t.tick();
         EXPECT_EQ(IPublicData::m_nStamina, INT_MAX);
         t.tick();
         EXPECT_EQ(IPublicData::m_nStamina, INT_MAX);
         EXPECT_EQ(IPublicData::m_nStamina_cd, 3) << "at the cap the countdown is held full";
       }},
      {"a stamina countdown at the int minimum stays there",
       [](BaseTimers& t) {
         IPublicData::m_nStamina = 10;
         // One less than INT_MIN does not fit an int, so the tick has to leave this value alone.
         // It also must not take it for a countdown that has run out and pay.
         IPublicData::m_nStamina_cd = INT_MIN;
         t.tick();
         EXPECT_EQ(IPublicData::m_nStamina_cd, INT_MIN);
         EXPECT_EQ(IPublicData::m_nStamina, 10);
       }},
      {"a repair near the int limit is still running after a tick",
       [](BaseTimers& t) {
         t.base->m_vecBossInfo = {Repairs(10015, {INT_MAX, INT_MAX - 100})};
         t.tick(1.0f);
         for (int i = 0; i < 2; ++i) {
           const msg::boss_info& boss = t.base->m_vecBossInfo[0].boss_list(i);
           EXPECT_NE(boss.status() & 0x10, 0) << i;
           // The bound is loose on purpose: a tick's length is a float, and floats just below
           // 2147483648 lie 128 apart, so the exact second is not expected. A wrapped or finished
           // time would be far below it.
           EXPECT_GT(boss.time(), INT_MAX - 1000) << i;
         }
       }},
      {"repair of 100 s after a tick of 1.02 s: 98",
       [](BaseTimers& t) {
         t.base->m_vecBossInfo = {Repairs(10015, {100})};
         t.tick(1.02f);
         // 100 - 1.02 = 98.98, and the fraction is cut, not rounded.
         EXPECT_EQ(t.base->m_vecBossInfo[0].boss_list(0).time(), 98);
       }},
      {"repair of 100 s after a tick of 1 s: 99",
       [](BaseTimers& t) {
         t.base->m_vecBossInfo = {Repairs(10015, {100})};
         t.tick(1.0f);
         EXPECT_EQ(t.base->m_vecBossInfo[0].boss_list(0).time(), 99);
       }},
      {"the repair animation stays while a repair of its building runs, and goes with the last",
       [](BaseTimers& t) {
         CBuildingUnit* hall = t.bossBuilding(91);
         ASSERT_NE(hall, nullptr);
         hall->addRepairAni();
         // The first repair ends on tick 1 and the second on tick 3. The animation belongs to the
         // building and not to a single repair, so it must outlast the first.
         t.base->m_vecBossInfo = {Repairs(10015, {1, 3})};
         std::vector<bool> shown;
         for (int i = 0; i < 3; ++i) {
           t.tick();
           shown.push_back(hall->getRepairAni() != nullptr);
         }
         EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
       }},
      {"a finished repair takes the animation off the first live building of its kind",
       [](BaseTimers& t) {
         CBuildingUnit* ruin = t.bossBuilding(91);
         CBuildingUnit* hall = t.bossBuilding(92, 14);
         ASSERT_NE(ruin, nullptr);
         ASSERT_NE(hall, nullptr);
         // The ruin is created first and has the same kind as the hall, so a search by kind alone
         // would stop at it and leave the hall's animation running.
         ruin->setDead();
         ASSERT_TRUE(ruin->isDead());
         ruin->addRepairAni();
         hall->addRepairAni();
         t.base->m_vecBossInfo = {Repairs(10015, {1})};
         t.tick();
         EXPECT_NE(ruin->getRepairAni(), nullptr) << "a ruin is passed over";
         EXPECT_EQ(hall->getRepairAni(), nullptr);
       }},
      {"two buildings under repair: the sound stops with the last repair",
       [](BaseTimers& t) {
         // The repairs end on ticks 1, 2 and 3, spread over both buildings. Tick 2 finishes
         // everything in 10015, yet the sound must go on for the last repair in 10016.
         t.base->m_vecBossInfo = {Repairs(10015, {2}), Repairs(10016, {1, 3})};
         const unsigned sound = ShareFunction::SoundPlay(123, true);
         // 0 is what the base's field holds once the sound is stopped, so a sound with that id
         // could not be told from none.
         ASSERT_NE(sound, 0u);
         t.base->m_nRepairSoundID = static_cast<int>(sound);
         std::vector<size_t> stops;
         for (int i = 0; i < 4; ++i) {
           t.tick();
           // The calls add up over the ticks, so the expected 1 after the fourth tick means that
           // the sound is not stopped a second time.
           stops.push_back(t.audio()->callsOf("stopEffect").size());
         }
         EXPECT_EQ(stops, (std::vector<size_t>{0, 0, 1, 1}));
         EXPECT_EQ(t.audio()->callsOf("stopEffect")[0].id, sound);
         EXPECT_EQ(t.base->m_nRepairSoundID, 0);
         const msg::boss_info& last = t.base->m_vecBossInfo[1].boss_list(1);
         EXPECT_EQ(last.status(), 0x1) << "the repair bit is cleared";
         EXPECT_EQ(last.time(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeBase();
    // Paused at once, so that no timer runs before the case has set its values.
    base->pause();
    // Drops the audio calls recorded so far, since the sound case counts stops from zero.
    audio()->clear();
    // A failed ASSERT inside a case returns only from its lambda, so the clean-up below still runs
    // and the next case starts fresh.
    c.run(*this);
    base->removeFromParent();
    frames.step();
    // The cases write level and stamina into static data that outlives the base; a level of
    // INT_MAX would otherwise reach the cases after it.
    resetPlayer();
  }
}

}  // namespace
