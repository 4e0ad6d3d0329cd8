/*
 * Loads CLoginConfig from a login.xml written for each case and checks what the load leaves in the
 * object, in the shared globals and in the key store. A local HTTP server plays the server list,
 * and a fake host reports the memory size. The load reads the file, stored keys, memory and frame
 * height, so a test sets these before it calls load(). A loaded config belongs to the running
 * scene, and tests that load repeatedly remove the old one first, because its destructor stores
 * the offline time and clears the global pointer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "data/CLoginConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "session/PlatformBridge.h"
#include "support/EngineEnvironment.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// The host's answer to the total-memory query.
class MemoryHost : public PlatformBridge {
 public:
  // At the default of 0 the memory preference stays out of play, and the frame height alone
  // decides the resolution class.
  int64_t memory = 0;
  int64_t getTotalMemorySize() override { return memory; }
};

// South's id 7 is also the value the tests store as "lastsid", which is how a remembered server is
// matched to its name.
const char* kTwoServers = R"({"serverlist":[{"name":"North","ip":"10.0.0.1","sid":1,"port":18600},)"
                          R"({"name":"South","ip":"south.example","sid":7,"port":18610}]})";

// The order matters: the load walks these from top to bottom and stops at the first accepted
// element, so they run from the tallest design height to the lowest. If none is accepted, the last
// one stays in force.
const char* kResolutions =
    "  <Resolution type=\"3\" size=\"1920,1080\" init=\"1.2\" max=\"2.5\"/>\n"
    "  <Resolution type=\"2\" size=\"1280,720\" init=\"1.1\" max=\"2.0\"/>\n"
    "  <Resolution type=\"1\" size=\"960,640\" init=\"1.0\" max=\"1.5\"/>\n";

class LoginConfigTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene_ = env.runScene();
    engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
    PlatformBridge::setInstance(&host_);
    // The handler runs on a thread of the HTTP server, which is why the hit counter is atomic. It
    // reads the status and body at request time, so a test can change the answer between two
    // loads.
    http_.server().Get("/list", [this](const httplib::Request&, httplib::Response& res) {
      ++listHits_;
      res.status = listStatus_;
      res.set_content(listBody_, "application/json");
    });
    http_.start();
    // A load overwrites both globals, and TearDown restores them from here so that later tests do
    // not inherit this test's screen class.
    saved_ = {RESOLUTION, DEFAULT_RESOLUTION};
    // These statics outlive a config. Clearing them lets a test see whether the platform step ran:
    // an empty m_sPUid after a load means that it did not.
    IPublicData::m_nPid = IPublicData::m_nChannel = IPublicData::m_nSid = 0;
    IPublicData::m_sPUid.clear();
    IPublicData::m_nOfflineTime = IPublicData::m_ArenaReportOfflineTime = 0;
  }
  void TearDown() override {
    // host_ is a member of the fixture, so the bridge must let go of it before the fixture is
    // destroyed, or the static pointer would dangle.
    PlatformBridge::setInstance(nullptr);
    RESOLUTION = saved_.res;
    DEFAULT_RESOLUTION = saved_.size;
  }

  // Builds a complete file by default, and a test passes other text to replace one section; an
  // empty string leaves that section out. The list address points at the test's own server, while
  // the update address is only compared as text.
  std::string loginXml(const std::string& resolutions = kResolutions,
                       const std::string& platform =
                           "  <Platform pid=\"3\" channel=\"12\" sid=\"4\" ver=\"2\" "
                           "update=\"http://127.0.0.1:1/update/\"/>\n") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LoginConfig>\n"
           "  <Server domain=\"fallback.example\" port=\"18600\" name=\"Fallback\" url=\"" +
           http_.url("/list") + "\"/>\n" + resolutions + platform + "</LoginConfig>\n";
  }
  // The width follows at 16:9, so a height of 720 gives 1280.
  void setFrameHeight(float h) {
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(h * 16 / 9, h);
  }
  // Returns null when the load fails. Otherwise the scene holds the config, and removing it from
  // the scene is what runs its destructor.
  CLoginConfig* load() {
    CLoginConfig* config = CLoginConfig::create();
    if (config) scene_->addChild(config);
    return config;
  }
  engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

  testsupport::TempDir dir_;
  testsupport::HttpTestServer http_;
  MemoryHost host_;
  engine::Scene* scene_ = nullptr;
  std::atomic<int> listHits_{0};
  int listStatus_ = 200;
  std::string listBody_ = kTwoServers;
  // The globals as they were before the test, in one unnamed struct so that SetUp can fill both at
  // once.
  struct {
    int res;
    engine::Size size;
  } saved_{};
};

TEST_F(LoginConfigTest, LoadsServersResolutionPlatformAndStoredKeys) {
  dir_.write("config/login.xml", loginXml());
  store()->setIntegerForKey("lastsid", 7);
  setFrameHeight(720);
  testsupport::LogCapture log;
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(CLoginConfig::getLoginConfig(), config);
  EXPECT_EQ(m_pConfig, config);

  // The list starts with one blank entry. A size of two afterwards shows that getServerList
  // replaces the contents and does not append.
  std::vector<CLoginConfig::SERVER_STRUCT> list = {CLoginConfig::SERVER_STRUCT()};
  int last = 0;
  config->getServerList(list, last);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "South");
  EXPECT_EQ(list[1].ip, "south.example");
  EXPECT_EQ(list[1].port, 18610);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(config->getServerName(), "South");  // before any server is confirmed

  // Frame height 720 fits the second element exactly: it is taken.
  EXPECT_EQ(RESOLUTION, 2);
  EXPECT_FLOAT_EQ(DEFAULT_RESOLUTION.width, 1280);
  EXPECT_FLOAT_EQ(DEFAULT_RESOLUTION.height, 720);
  EXPECT_FLOAT_EQ(config->getInitScale(), 1.1f);
  EXPECT_FLOAT_EQ(config->getMaxScale(), 2.0f);
  EXPECT_TRUE(log.contains("getTotalMemorySize = 0"));
  // The log traces the walk: class 3 is applied first, 1080 is more than 720, class 2 then fits,
  // and class 1 is never reached. Each element tried is written to the globals before it is
  // judged.
  EXPECT_TRUE(log.contains("RESOLUTION = 3 DEFAULT_RESOLUTION = 1920.000000 * 1080.000000"));
  EXPECT_TRUE(log.contains("RESOLUTION = 2 DEFAULT_RESOLUTION = 1280.000000 * 720.000000"));
  EXPECT_FALSE(log.contains("RESOLUTION = 1 DEFAULT_RESOLUTION = 960.000000 * 640.000000"));

  EXPECT_EQ(IPublicData::m_nPid, 3);
  EXPECT_EQ(IPublicData::m_nChannel, 12);
  EXPECT_EQ(IPublicData::m_nSid, 4);
  EXPECT_EQ(config->getVer(), 2);
  EXPECT_EQ(config->getUpdateUrl(), "http://127.0.0.1:1/update/");

  // setLoginSid remembers the id and takes the first listed name for it.
  config->setLoginSid(1);
  EXPECT_EQ(config->getServerName(), "North");
  EXPECT_EQ(store()->getIntegerForKey("lastsid"), 1);
  config->setLoginSid(99);
  EXPECT_EQ(config->getServerName(), "North");  // no server has 99: the name stays
  config->getServerList(list, last);
  // The id is stored and handed back even though no listed server has it, so callers must expect a
  // last id that matches no entry.
  EXPECT_EQ(last, 99);
}

// A failed request and a body that is not a JSON object both bring in the Server element as the
// only entry. A JSON object without usable entries counts as an answer and leaves the list empty,
// with no fallback.
TEST_F(LoginConfigTest, ServerListFetchOutcomes) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool storedLast;  // "lastsid" 7 stored
    std::vector<std::string> names;
    int fallbackSid;  // checked when the fallback is the only server
  };
  const std::vector<Case> cases = {
      {"no stored lastsid, 404", 404, kTwoServers, false, {"Fallback"}, -1},
      {"stored lastsid, 500", 500, "oops", true, {"Fallback"}, 7},
      {"not JSON", 200, "<html/>", false, {"Fallback"}, -1},
      {"JSON array", 200, "[1,2]", false, {"Fallback"}, -1},
      {"empty list", 200, R"({"serverlist":[]})", false, {}, 0},
      {"no list member", 200, R"({"other":1})", false, {}, 0},
      {"entry without ip skipped",
       200,
       R"({"serverlist":[{"name":"A","sid":1,"port":2},{"name":"B","ip":"h","sid":2,"port":3}]})",
       false,
       {"B"},
       0},
  };
  dir_.write("config/login.xml", loginXml());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listStatus_ = c.status;
    listBody_ = c.body;
    // All cases share one key store, so the key has to be set or removed on each round, or a case
    // would see the value of the one before.
    if (c.storedLast) {
      store()->setIntegerForKey("lastsid", 7);
    } else {
      store()->deleteValueForKey("lastsid");
    }
    CLoginConfig* config = load();
    ASSERT_NE(config, nullptr);
    std::vector<CLoginConfig::SERVER_STRUCT> list;
    int last = 0;
    config->getServerList(list, last);
    std::vector<std::string> names;
    for (const auto& s : list) names.push_back(s.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(last, c.storedLast ? 7 : -1);
    // The fallback carries the remembered id, or -1 when none is stored. Its name does not become
    // the server name, even when its id equals the stored 7.
    if (c.names == std::vector<std::string>{"Fallback"}) {
      EXPECT_EQ(list[0].sid, c.fallbackSid);
      EXPECT_EQ(list[0].ip, "fallback.example");
      EXPECT_EQ(list[0].port, 18600);
      EXPECT_EQ(config->getServerName(), "");
    }
    scene_->removeChild(config);
  }
  // One request per load: a failed fetch is not repeated, and getServerList reads what the load
  // has already gathered.
  EXPECT_EQ(listHits_.load(), static_cast<int>(cases.size()));
}

TEST_F(LoginConfigTest, ServerOverridePointsTheListTheFallbackAndTheUpdateElsewhere) {
  // The file names addresses where nothing listens; the override names the
  // test's HTTP server and a game port of its own.
  dir_.write("config/login.xml",
             "<?xml version=\"1.0\"?>\n<LoginConfig>\n"
             "  <Server domain=\"fallback.example\" port=\"18600\" name=\"Fallback\" "
             "url=\"http://127.0.0.1:1/list\"/>\n" +
                 std::string(kResolutions) +
                 "  <Platform pid=\"3\" channel=\"12\" sid=\"4\" ver=\"2\" "
                 "update=\"http://127.0.0.1:1/update/\"/>\n</LoginConfig>\n");
  // The override is static and would leak into later tests. A destructor clears it even when a
  // failing ASSERT leaves the test early.
  struct Reset {
    ~Reset() { CLoginConfig::setServerOverride("", 0, 0); }
  } reset;
  // The second argument is the game port given to the fallback entry, and the third is the HTTP
  // port used for the list and the update address.
  CLoginConfig::setServerOverride("127.0.0.1", 4321, http_.port());
  for (int status : {200, 404}) {
    SCOPED_TRACE(status);
    listStatus_ = status;
    CLoginConfig* config = load();
    ASSERT_NE(config, nullptr);
    std::vector<CLoginConfig::SERVER_STRUCT> list;
    int last = 0;
    config->getServerList(list, last);
    // Only host and port are replaced; the path /update/ still comes from the file.
    EXPECT_EQ(config->getUpdateUrl(), http_.url("/update/"));
    if (status == 200) {
      // The list as the overriding server serves it.
      ASSERT_EQ(list.size(), 2u);
      // Entries from a served list keep their own addresses. The override reaches the fallback
      // entry only.
      EXPECT_EQ(list[1].ip, "south.example");
      EXPECT_EQ(list[1].port, 18610);
    } else {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].name, "Fallback");
      EXPECT_EQ(list[0].ip, "127.0.0.1");
      EXPECT_EQ(list[0].port, 4321);
    }
    scene_->removeChild(config);
  }
  EXPECT_EQ(listHits_.load(), 2);

  // Without the override the file's addresses hold again.
  CLoginConfig::setServerOverride("", 0, 0);
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getUpdateUrl(), "http://127.0.0.1:1/update/");
  // The count stays at 2 because this load asks the file's own address again, not the test's
  // server.
  EXPECT_EQ(listHits_.load(), 2);
}

// An element is accepted when its design height is at most the frame height. From 1500000 upwards,
// class 2 is also accepted when it is too tall: with a frame of 500, class 3 is passed over and
// class 2 taken. One less, 1499999, and the walk goes past 720 and 640 as well and ends on the
// last element. Class 3 comes earlier, so a frame of 1080 takes it whatever the memory.
TEST_F(LoginConfigTest, ResolutionWalkAtTheMemoryThreshold) {
  struct Case {
    int64_t memory;
    float frameHeight;
    int resolution;
    float designHeight;
    float initScale;
  };
  const Case cases[] = {
      {1500000, 500, 2, 720, 1.1f},    // taller than the screen, but the preferred class
      {1499999, 500, 1, 640, 1.0f},    // runs to the end; the last element stays
      {1500000, 1080, 3, 1080, 1.2f},  // an earlier element already fits
      {0, 1080, 3, 1080, 1.2f},       {0, 719, 1, 640, 1.0f},
      {0, 720, 2, 720, 1.1f},  // equal heights fit
  };
  dir_.write("config/login.xml", loginXml());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.memory) + " / " + std::to_string(c.frameHeight));
    host_.memory = c.memory;
    setFrameHeight(c.frameHeight);
    testsupport::LogCapture log;
    CLoginConfig* config = load();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(RESOLUTION, c.resolution);
    EXPECT_FLOAT_EQ(DEFAULT_RESOLUTION.height, c.designHeight);
    EXPECT_FLOAT_EQ(config->getInitScale(), c.initScale);
    EXPECT_TRUE(log.contains("getTotalMemorySize = " + std::to_string(c.memory)));
    scene_->removeChild(config);
  }
}

TEST_F(LoginConfigTest, StoredVersionTakesPrecedenceAndPuidIsGenerated) {
  dir_.write("config/login.xml", loginXml());
  const int now = static_cast<int>(testsupport::FakeClock::kDefaultWallSeconds);

  // Nothing stored: the file's version, a new random puid of ten digits
  // (not the current time), the arena time set to now and stored.
  store()->setIntegerForKey("offline_time", 1234);
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getVer(), 2);
  const std::string first = IPublicData::m_sPUid;
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos) << first;
  // The id has to fit a signed 32-bit integer. Parsing it with stoll lets a larger ten-digit value
  // fail this comparison, where stoi would throw.
  EXPECT_LE(std::stoll(first), 2147483647LL);
  EXPECT_NE(first, std::to_string(now));
  EXPECT_EQ(store()->getStringForKey("puid"), first);
  // The stored offline time is published by the load. It must be checked before the config is
  // removed, because the destructor overwrites the key with the current time.
  EXPECT_EQ(IPublicData::m_nOfflineTime, 1234);
  EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, now);
  EXPECT_EQ(store()->getIntegerForKey("arena_reporttime"), now);
  scene_->removeChild(config);

  // A second device started in the same second draws another id.
  store()->deleteValueForKey("puid");
  // The clock has not moved since the first load, so an id derived from the time would come out
  // the same again.
  CLoginConfig* other = load();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(IPublicData::m_sPUid, first);
  EXPECT_EQ(IPublicData::m_sPUid.size(), 10u);
  scene_->removeChild(other);

  struct Case {
    int storedVer;
    int expected;
  };
  // A stored version counts only when it is positive: 0 and -3 give way to the file's 2, while 5
  // wins over it.
  for (const Case& c : {Case{0, 2}, Case{-3, 2}, Case{5, 5}}) {
    SCOPED_TRACE(c.storedVer);
    store()->setIntegerForKey("ver", c.storedVer);
    store()->setStringForKey("puid", "player-42");
    store()->setIntegerForKey("arena_reporttime", 777);
    // The clock moves on, yet the arena time stays at the stored 777: the load fills in the
    // current time only when nothing is stored.
    env.clock().advanceWall(100);
    CLoginConfig* again = load();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getVer(), c.expected);
    EXPECT_EQ(IPublicData::m_sPUid, "player-42");  // a stored id is kept
    EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, 777);
    scene_->removeChild(again);
  }
}

TEST_F(LoginConfigTest, SetVerWritesUnderTheWritablePathOnly) {
  const std::string packaged = loginXml();
  dir_.write("config/login.xml", packaged);
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  testsupport::LogCapture log;
  config->setVer(9);
  EXPECT_EQ(config->getVer(), 9);
  EXPECT_TRUE(log.contains("setVer 9"));
  EXPECT_EQ(store()->getIntegerForKey("ver"), 9);
  EXPECT_EQ(dir_.read("config/login.xml"), packaged);  // the packaged file is untouched
  // The copy keeps the relative path of the packaged file but goes into the writable directory. It
  // is a whole document with its root, not just the changed attribute.
  std::string saved = env.writable().read("config/login.xml");
  EXPECT_NE(saved.find("ver=\"9\""), std::string::npos);
  EXPECT_NE(saved.find("<LoginConfig>"), std::string::npos);
}

TEST_F(LoginConfigTest, DestructorStoresTheOfflineTimeAndClearsThePointer) {
  dir_.write("config/login.xml", loginXml());
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  frames.step();
  env.clock().advanceWall(50);
  // Taken after the clock has moved and right before the removal, so it is the time the destructor
  // will see. A time remembered from the load would be at least 50 seconds behind.
  const int expected = static_cast<int>(engine::Clock::wallSeconds());
  scene_->removeChild(config);
  EXPECT_EQ(CLoginConfig::getLoginConfig(), nullptr);
  EXPECT_EQ(store()->getIntegerForKey("offline_time"), expected);
}

TEST_F(LoginConfigTest, BrokenFilesFailTheLoad) {
  struct Case {
    const char* what;
    std::string text;  // empty: no file
    std::string line;
    bool fetches;
  };
  // The last column shows how far each load got. A missing file, a wrong root, malformed text or a
  // lack of Resolution elements stops it before the server list is requested. A missing design
  // size is noticed only after the fetch.
  const std::vector<Case> cases = {
      {"missing", "", "can not read m_xml file", false},
      {"wrong root", "<Login><Resolution type=\"1\" size=\"960,640\"/></Login>",
       "login configuration config/login.xml: root is not LoginConfig", false},
      {"no Resolution", loginXml(""), "login configuration config/login.xml has no Resolution",
       false},
      {"zero design size", loginXml("  <Resolution type=\"1\" init=\"1\"/>\n"),
       "login configuration: Resolution 1 has no design size", true},
      {"not well-formed", "<LoginConfig><Server", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory. Without this removal, a case that expects no file could find
    // the one left by an earlier round.
    std::remove(dir_.file("config/login.xml").c_str());
    if (!c.text.empty()) dir_.write("config/login.xml", c.text);
    int hitsBefore = listHits_.load();
    testsupport::LogCapture log;
    EXPECT_EQ(CLoginConfig::create(), nullptr);
    EXPECT_EQ(CLoginConfig::getLoginConfig(), nullptr);
    // For the malformed file no message is pinned; only the null result and the absence of a
    // request are checked.
    if (!c.line.empty()) {
      EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "" : log.lines().back());
    }
    EXPECT_EQ(listHits_.load() > hitsBefore, c.fetches);
  }
  EXPECT_EQ(IPublicData::m_sPUid, "");  // nothing of the platform step ran
}

// Resolution is the one element a load cannot do without. With no Server nothing is fetched and no
// fallback is made, and with no Platform no puid is generated.
TEST_F(LoginConfigTest, MissingServerAndPlatformSkipTheirSteps) {
  dir_.write("config/login.xml",
             "<LoginConfig><Resolution type=\"1\" size=\"960,640\"/></LoginConfig>");
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  std::vector<CLoginConfig::SERVER_STRUCT> list;
  int last = 0;
  config->getServerList(list, last);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(last, -1);
  EXPECT_EQ(config->getUpdateUrl(), "");
  EXPECT_EQ(config->getServerName(), "");
  EXPECT_EQ(listHits_.load(), 0);
  EXPECT_EQ(IPublicData::m_sPUid, "");
}

TEST_F(LoginConfigTest, SampleResourceFileLoads) {
  engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR});
  setFrameHeight(720);
  // The desktop host's device: enough memory for class 2, whose design size
  // holds the screens built at its scale of 1.5 (the 1772(s) loading bar is
  // 2658 wide, the 1400(s) x 700(s) notices panel 2100 x 1050).
  host_.memory = 4LL << 30;
  CLoginConfig* config = load();
  ASSERT_NE(config, nullptr);
  std::vector<CLoginConfig::SERVER_STRUCT> list;
  int last = 0;
  config->getServerList(list, last);
  // Without a local devserver answering on its HTTP port, the fallback is the
  // game port on loopback.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(RESOLUTION, 2);
  EXPECT_GE(DEFAULT_RESOLUTION.width, 1772 * 1.5f);
  EXPECT_GE(DEFAULT_RESOLUTION.height, 700 * 1.5f);
  EXPECT_EQ(config->getUpdateUrl(), "http://127.0.0.1:18601/update/");
  scene_->removeChild(config);

  // A small device whose screen is lower than every design height ends at
  // the last, class 1, which holds the same screens unscaled.
  host_.memory = 0;
  config = load();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(RESOLUTION, 1);
  EXPECT_GE(DEFAULT_RESOLUTION.width, 1772);
  EXPECT_GE(DEFAULT_RESOLUTION.height, 700);
}

}  // namespace
