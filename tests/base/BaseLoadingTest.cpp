// The home base's start: the first request, the building loading from the
// base reply (one building and one loading-bar step per frame, the boss
// requests, the wall marks, a building that cannot be made), its end (touch
// listeners, the music 2 s later), the store capacities and the level-up.
// Replies come from the loopback server through the real session.
#include <cstdint>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "session/CLoadingLayer.h"
#include "session/PlatformBridge.h"
#include "social/CChatLayer.h"
#include "support/LogCapture.h"
#include "widgets/CAnimation.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/LuaFunc.h"

extern "C" {
#include <lua.h>
}

namespace {

using basekit::BaseTest;
using testsupport::GameTestServer;
using basekit::kSession;
using basekit::kUid;

// The flag is written only when it is not 0, so a plain building goes out with the field unset,
// not with an explicit zero.
msg::build_info Build(int id, int type, int lv, int x, int y, int flag = 0) {
  msg::build_info b;
  b.set_id(id);
  b.set_type(type);
  b.set_lv(lv);
  b.set_posx(x);
  b.set_posy(y);
  if (flag != 0) b.set_flag(flag);
  return b;
}

class BaseLoading : public BaseTest {
 protected:
  // Partial serialization lets a test leave required fields out of a reply. The ASSERT ends only
  // this helper, not the calling test.
  void reply(int cmd, const google::protobuf::MessageLite& m) {
    ASSERT_TRUE(server.push(cmd, m.SerializePartialAsString(), "REP"));
  }
  // The player information, then the base reply the base asked for.
  void answerUntilLoading(const msg::base_info_reply& baseReply) {
    // Drives the handshake in order: the 13 reply makes the base ask for 14, and only then is the
    // base reply pushed. It returns once the building list has been taken in, before a frame step
    // has made any building.
    msg::user_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_map_index(0);
    // Counted before the reply goes out, so that only a 14 sent in answer to it ends the wait, not
    // one from an earlier exchange.
    const size_t asked = requests().size();
    reply(13, info);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
      const auto r = requests();
      for (size_t i = asked; i < r.size(); ++i)
        if (r[i].cmd == 14) return true;
      return false;
    }));
    ASSERT_NE(CTileMap::getTileMap(), nullptr);
    reply(14, baseReply);
    // The log keeps its lines for the whole test, so this wait holds at once for a second base
    // reply; such a test has to wait for a count of 2 instead.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("end initBuidlings()"); }));
  }
  size_t playerBuildings() const {
    std::vector<CEntity*> all;
    CUnitMgr::getUnitMgr()->getAllUnit(kUid, all, false);
    return all.size();
  }
  size_t musicPlays() {
    return audio()->callsOf("playBackgroundMusic").size();
  }

  testsupport::LogCapture log;
};

TEST_F(BaseLoading, FirstRequestIsTheLoginWithTheFileCheckOrThePlayerInformation) {
  struct Case {
    const char* name;
    int uid;
    bool fileCheck;
    int cmd;
    int check;
  };
  // The uid decides the request: 0 logs in with 10, a known player asks for 13 directly. The check
  // of -1 is never compared, since 13 is parsed as another message.
  const Case cases[] = {
      {"first start, check matched", 0, true, 10, 1},
      {"first start, no match", 0, false, 10, 0},
      {"made again with a known player", kUid, true, 13, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Identity, channel and file check are process-wide and have to be in place before makeBase(),
    // which sends the request under test.
    IPublicData::setSessionIdentity(c.uid, c.uid != 0 ? kSession : "");
    IPublicData::m_nChannel = 3;
    IPublicData::m_sPUid = "platform-9";
    CLoadingLayer::m_bFileCheck = c.fileCheck;
    const auto sent = sentBy([&] { makeBase(); });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().cmd, c.cmd);
    if (c.cmd == 10) {
      msg::login_send login;
      ASSERT_TRUE(login.ParseFromString(sent.front().body));
      EXPECT_EQ(login.check(), c.check);
      EXPECT_EQ(login.channel(), 3);
      EXPECT_EQ(login.puid(), "platform-9");
    } else {
      msg::user_info_send info;
      ASSERT_TRUE(info.ParseFromString(sent.front().body));
      EXPECT_EQ(info.uid(), kUid);
      EXPECT_EQ(info.session(), kSession);
    }
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    // Takes this case's base out before the next one is made, so that getBaseLayer() is compared
    // with the new base alone.
    base->removeFromParent();
    frames.step();
  }
  // Puts the static values back, so that a later test in the same process does not start with a
  // matched file check or this platform id.
  CLoadingLayer::m_bFileCheck = false;
  IPublicData::m_sPUid.clear();
}

TEST_F(BaseLoading, BuildingsComeOnePerFrameWithABarStepEachAndBossRequests) {
  CLoadingLayer* loading = CLoadingLayer::create();
  ASSERT_NE(loading, nullptr);
  makeBase();
  msg::base_info_reply r;
  r.mutable_reply()->set_err_no(0);
  *r.add_builds() = Build(1, 10000, 1, 10, 10);
  *r.add_builds() = Build(2, 10015, 1, 14, 10);   // boss building: a request
  *r.add_builds() = Build(3, 10016, 0, 18, 10);   // boss building of level 0: none
  *r.add_builds() = Build(1, 10009, 1, 22, 10);  // id taken: cannot be made
  *r.add_builds() = Build(5, 30000, 1, 26, 10, 1);  // wall piece with its mark
  *r.add_builds() = Build(6, 30000, 1, 27, 10);
  *r.add_builds() = Build(7, 10003, 1, 30, 10);
  // Counts all 7 entries, the refused one included, because the bar advances per entry and not per
  // building made.
  const int n = r.builds_size();
  const float before = loading->getProgress();
  answerUntilLoading(r);
  EXPECT_TRUE(log.contains("start initBuidlings()"));
  const float start = loading->getProgress();
  // The reply only queues the buildings: even after the end line in the log none stands until a
  // frame is stepped.
  EXPECT_EQ(playerBuildings(), 0u);
  // The buildings share 32 points of the bar; with 7 entries each frame adds 32 / 7, about 4.57.
  const float step = 32.0f / static_cast<float>(n);

  std::vector<size_t> made;
  std::vector<float> progress;
  for (int i = 0; i < n; ++i) {
    frames.step();
    made.push_back(playerBuildings());
    progress.push_back(loading->getProgress());
    EXPECT_FALSE(base->areMapTouchesOn()) << "frame " << i;
  }
  // The fourth entry reuses id 1, so the count stays at 3 for that frame. The frame is still
  // spent, and the remaining three buildings follow one by one up to 6.
  EXPECT_EQ(made, (std::vector<size_t>{1, 2, 3, 3, 4, 5, 6}));
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(progress[i] - (i == 0 ? start : progress[i - 1]), step, 1e-3)
        << "bar step of frame " << i;
  EXPECT_EQ(log.count("building 1 (kind 10009"), 1u) << "one line for the building that could not be made";

  // The next frame ends the loading.
  frames.step();
  EXPECT_TRUE(base->areMapTouchesOn());
  // The closing frame adds its own 2 points, which makes 34 from the start of the building phase
  // to its end.
  EXPECT_NEAR(loading->getProgress() - progress.back(), 2.0f, 1e-3);
  EXPECT_GT(start, before) << "the replies before the base reported too";

  // Boss requests: one, for the boss building of level 1, by its kind.
  const auto bossRequests = [&] {
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : requests())
      if (f.cmd == 90) out.push_back(f);
    return out;
  };
  // An empty action is enough here: sentBy() is used only for its wait, so that requests() below
  // holds the frames' traffic.
  sentBy([] {});  // flush what the frames sent
  const auto asked = bossRequests();
  ASSERT_EQ(asked.size(), 1u);
  msg::get_boss_info_send request;
  ASSERT_TRUE(request.ParseFromString(asked[0].body));
  // Despite its name the field carries the kind, 10015, and not the building's id, which is 2
  // here.
  EXPECT_EQ(request.build_id(), 10015);
  EXPECT_EQ(request.uid(), kUid);

  // Walls: the one with its flag carries the mark.
  std::vector<CEntity*> walls = CUnitMgr::getUnitMgr()->getEntityByNameID(30000);
  ASSERT_EQ(walls.size(), 2u);
  size_t marks = 0;
  // The mark is told from other children by two signs together: it is a CAnimation and it sits at
  // z-order 2000.
  for (CEntity* wall : walls)
    for (engine::Node* child : wall->getChildren())
      if (dynamic_cast<CAnimation*>(child) != nullptr && child->getLocalZOrder() == 2000) ++marks;
  EXPECT_EQ(marks, 1u);
  // The gold comes from the last entry, the level 1 store of kind 10003.
  EXPECT_EQ(IPublicData::m_nGoldStore, 1000) << "the store's capacity was added";
  loading->removeFromParent();
}

// Storage comes with a building made: not with one refused (its id taken),
// not with one off the map (skipped with one line), and not again when a
// second base reply lists the buildings already standing.
TEST_F(BaseLoading, StorageComesOnlyWithABuildingMade) {
  makeBase();
  msg::base_info_reply r;
  r.mutable_reply()->set_err_no(0);
  *r.add_builds() = Build(1, 10003, 1, 10, 10);  // a store: 1000 gold, 200 steel, 10 oil
  *r.add_builds() = Build(1, 10003, 1, 14, 10);  // id taken: cannot be made
  *r.add_builds() = Build(3, 10003, 1, 40, 10);  // the map is 40 x 40
  *r.add_builds() = Build(4, 10003, 1, 5, -1);
  *r.add_builds() = Build(5, 10000, 1, INT32_MAX, 3);
  answerUntilLoading(r);
  // Five entries take five frames, skipped ones included, and a sixth ends the loading and turns
  // the touches on.
  frames.stepFrames(r.builds_size() + 1);
  ASSERT_TRUE(base->areMapTouchesOn());
  EXPECT_EQ(playerBuildings(), 1u);
  // Tiles run from 0 to 39, so x = 40 is the first one outside and y = -1 the last one before the
  // map. INT32_MAX tries a coordinate to which nothing can be added without overflow.
  for (int id : {3, 4, 5}) EXPECT_EQ(CUnitMgr::getUnitMgr()->getEntityByID(id), nullptr) << id;
  EXPECT_EQ(log.count("off the map: skipped"), 3u);
  EXPECT_EQ(log.count("building 3 (kind 10003) at (40, 10) off the map: skipped"), 1u);
  EXPECT_EQ(IPublicData::m_nGoldStore, 1000);
  EXPECT_EQ(IPublicData::m_nSteelStore, 200);
  EXPECT_EQ(IPublicData::m_nAtomicStore, 10);
  base->getShopCanBuildNum();
  EXPECT_EQ(base->getShopCanBuildCount(), 0) << "no headquarters was made";

  // The same base again: nothing new is made, nothing added.
  reply(14, r);
  // Waits for the second end line, as the first is still in the log.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return log.count("end initBuidlings()") == 2; }));
  frames.stepFrames(r.builds_size() + 1);
  EXPECT_EQ(playerBuildings(), 1u);
  EXPECT_EQ(IPublicData::m_nGoldStore, 1000);
  EXPECT_EQ(IPublicData::m_nSteelStore, 200);
  EXPECT_EQ(IPublicData::m_nAtomicStore, 10);
}

TEST_F(BaseLoading, AnEmptyBaseTakesTouchesOnTheFirstFrameAndPlaysTheMusicTwoSecondsLater) {
  makeBase();
  msg::base_info_reply r;
  r.mutable_reply()->set_err_no(0);
  answerUntilLoading(r);
  // Drops the calls recorded so far, so that the counts below start with the loading's end.
  audio()->clear();
  EXPECT_FALSE(base->areMapTouchesOn());
  frames.step();
  EXPECT_TRUE(base->areMapTouchesOn());
  // The two seconds run from the frame that ended the loading: 1.9 is just short of them, and 0.15
  // more makes 2.05.
  frames.advance(1.9);
  EXPECT_EQ(musicPlays(), 0u);
  frames.advance(0.15);
  const auto plays = audio()->callsOf("playBackgroundMusic");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].path, "sound/base_theme.mp3");
  EXPECT_TRUE(plays[0].loop);
  frames.advance(3);
  EXPECT_EQ(musicPlays(), 1u) << "once";
}

TEST_F(BaseLoading, LeavingFindsTheChatPanelWithoutMakingOne) {
  makeBase();
  base->removeFromParent();
  // Looks with findChatLayer(), because getChatLayer() would create the panel whose absence is
  // checked.
  EXPECT_EQ(CChatLayer::findChatLayer(), nullptr);
  makeBase();
  CChatLayer* chat = CChatLayer::getChatLayer();
  ASSERT_NE(chat, nullptr);
  chat->setVisible(true);
  base->removeFromParent();
  EXPECT_FALSE(chat->isVisible()) << "an existing panel is hidden";
}

TEST_F(BaseLoading, ShopCountIsZeroBeforeTheHeadquarters) {
  makeBase();
  engine::Node* badge = base->m_pShopNumLabel->getParent();
  ASSERT_NE(badge, nullptr);
  // Shown beforehand, so that a count of 0 which hid the badge would be noticed.
  badge->setVisible(true);
  base->getShopCanBuildNum();
  EXPECT_EQ(base->getShopCanBuildCount(), 0);
  EXPECT_TRUE(badge->isVisible()) << "the badge is left alone";
}

TEST_F(BaseLoading, StoreCapacity) {
  makeBase();
  struct Case {
    const char* name;
    int type, level;
    bool upgrade;
    int gold, steel, oil;  // added
  };
  // An upgrade adds only what the new level has over the one before, so the steps sum to the whole
  // row of level 3: gold 1000 + 500 + 1000 = 2500, steel 200 + 150 + 100 = 450, oil 10 + 20 + 30 =
  // 60.
  const Case cases[] = {
      {"level 1 loaded", 10003, 1, false, 1000, 200, 10},
      {"level 1 built", 10003, 1, true, 1000, 200, 10},
      {"upgrade to 2 adds the difference", 10003, 2, true, 500, 150, 20},
      {"upgrade to 3 adds the difference", 10003, 3, true, 1000, 100, 30},
      {"level 3 loaded adds the whole row", 10003, 3, false, 2500, 450, 60},
      {"a producer adds nothing", 10001, 1, false, 0, 0, 0},
      {"a producer of speed 0.5 is cut to 0 and stores", 10001, 2, false, 900, 0, 0},
      {"no row for the level", 10003, 9, true, 0, 0, 0},
      {"no row for the kind", 12345, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three different starting values other than 0 show that the capacity is added and not
    // assigned, and that no store receives another's share.
    IPublicData::m_nGoldStore = 7;
    IPublicData::m_nSteelStore = 8;
    IPublicData::m_nAtomicStore = 9;
    base->alterRescuoreStore(c.type, c.level, c.upgrade);
    EXPECT_EQ(IPublicData::m_nGoldStore - 7, c.gold);
    EXPECT_EQ(IPublicData::m_nSteelStore - 8, c.steel);
    EXPECT_EQ(IPublicData::m_nAtomicStore - 9, c.oil);
  }
}

// What the level-26 script and the platform report saw.
std::vector<std::string>* g_calls = nullptr;
// Lua takes a plain function without captures, so the calls reach the test through g_calls.
// Returning 0 tells Lua that there are no results.
int recordFromScript(lua_State* L) {
  if (g_calls != nullptr) g_calls->push_back(lua_tostring(L, 1));
  return 0;
}

class RecordingHost : public PlatformBridge {
 public:
  void doSdkUpgrade(int level) override { calls.push_back("upgrade " + std::to_string(level)); }
  std::vector<std::string> calls;
};

TEST_F(BaseLoading, LevelTwentySixRunsTheOpeningScriptOtherLevelsOnlyThePopup) {
  std::vector<std::string> calls;
  // Points at a local vector and so has to be cleared before the test returns.
  g_calls = &calls;
  env.writable().write("script/bb_open.lua",
                       "record('run')\n"
                       "function callCheckLv(level) record('callCheckLv(' .. level .. ')') end\n");
  LuaFunc::initLua("", false);
  engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
  ASSERT_NE(lua, nullptr);
  // Registered before any level-up, because the script calls record as soon as it is run.
  lua->registerFunction("record", recordFromScript);
  RecordingHost host;
  PlatformBridge::setInstance(&host);
  makeBase();
  struct Case {
    int previous, level;
    std::vector<std::string> script;
  };
  const Case cases[] = {
      {24, 25, {}},
      {25, 26, {"run", "callCheckLv(26)"}},
      {26, 27, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    calls.clear();
    host.calls.clear();
    IPublicData::m_nLv = c.level;
    // The event carries the previous level in its pointer argument, while the new one is read from
    // m_nLv, which therefore has to be set first.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        "levelUp", reinterpret_cast<void*>(static_cast<intptr_t>(c.previous)));
    EXPECT_EQ(calls, c.script);
    EXPECT_EQ(host.calls, std::vector<std::string>{"upgrade " + std::to_string(c.level)});
    size_t popups = 0;
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<LevelUpLayer*>(child) != nullptr) {
        ++popups;
        child->removeFromParent();
      }
    EXPECT_EQ(popups, 1u);
    // The stamina limit shown grows with the level as level + 59: level 25 shows 84, level 26
    // shows 85.
    EXPECT_EQ(base->m_pStaminaLabel->getString(),
              std::to_string(IPublicData::m_nStamina) + "/" + std::to_string(c.level + 59) + " ")
        << "the HUD was refreshed";
  }
  // The host lives on this test's stack, so the bridge has to let go of it before the end.
  PlatformBridge::setInstance(nullptr);
  g_calls = nullptr;
}

}  // namespace
