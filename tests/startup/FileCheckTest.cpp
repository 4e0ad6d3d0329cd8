// The data-file check against a real local HTTP server, and the first
// loading's progress run from the confirm button to the end of the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"
#include "session/MD5.h"
#include "session/PlatformCallsIn.h"
#include "support/HttpTestServer.h"

namespace startuptest {
namespace {

std::string Md5(const std::string& bytes) {
  char out[kMD5HexSize];
  MD_CheckString(bytes.data(), static_cast<int>(bytes.size()), out);
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char kFileA[] = "<A>first file</A>";
const char kFileB[] = "<B>second file</B>";

class FileCheckTest : public StartupTest {
 protected:
  FileCheckTest() {
    overrides.write("config/check_a.xml", kFileA);
    overrides.write("config/check_b.xml", kFileB);
  }
  ~FileCheckTest() override {
    app.reset();  // it stores its closing time, in the test's folder
    testsupport::EngineEnvironment::resetEngine();
  }

  // Serves `index` (with `status`) as the data-file list, launches the
  // application and confirms the top server.
  void confirmWithList(const std::string& index, int status = 200) {
    confirmWithListAt(index, "/update/version.txt", status);
  }
  // The same with the update address at `updatePath` of the test server.
  void confirmWithListAt(const std::string& index, const std::string& updatePath,
                         int status = 200) {
    http.server().Get("/serverlist", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"serverlist":[{"name":"A","ip":"127.0.0.1","sid":1,"port":1}]})",
                      "application/json");
    });
    http.server().Get("/update/index.txt",
                      [index, status](const httplib::Request&, httplib::Response& res) {
                        res.status = status;
                        res.set_content(index, "text/plain");
                      });
    http.start();
    writeLoginConfig(http.url("/serverlist"), http.url(updatePath));
    app = std::make_unique<CGameApp>();
    ASSERT_TRUE(app->launch());
    frames.step();
    loading = confirmServer();
    ASSERT_NE(loading, nullptr);
  }
  // Steps frames (the worker runs in real time) until the hand-over.
  void untilHandOver() {
    for (int i = 0; i < 3000 && CLoadingLayer::getLoadingLayer() &&
                    CLoadingLayer::getLoadingLayer()->getProgress() < 39;
         ++i) {
      frames.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(loading->getProgress(), 39);
  }

  testsupport::HttpTestServer http;
  std::unique_ptr<CGameApp> app;
  CLoadingLayer* loading = nullptr;
};

TEST_F(FileCheckTest, OutcomesOfTheFetchedList) {
  // Each list is checked on its own screen's worker, against a real server.
  struct Case {
    const char* name;
    std::string body;
    CLoadingLayer::FileCheck outcome;
    size_t failLines;
  };
  const std::string a = Md5(kFileA), b = Md5(kFileB);
  const Case cases[] = {
      {"matching, blank lines and fields skipped",
       "check_a.xml," + a + "\n\ncheck_b.xml,," + b + ",extra\n", CLoadingLayer::FileCheck::MATCH,
       0},
      {"first of two differs", "check_a.xml," + b + "\ncheck_b.xml,0000\n",
       CLoadingLayer::FileCheck::MISMATCH, 1},
      {"CRLF line ends", "check_a.xml," + a + "\r\ncheck_b.xml," + b + "\r\n",
       CLoadingLayer::FileCheck::MISMATCH, 1},
      {"upper-case digest", "check_a.xml," + Upper(a) + "\n", CLoadingLayer::FileCheck::MISMATCH,
       1},
      {"missing file", "absent.xml," + a + "\n", CLoadingLayer::FileCheck::MISMATCH, 1},
      {"name climbing out of config/", "../../etc/passwd," + a + "\n",
       CLoadingLayer::FileCheck::MISMATCH, 1},
      {"empty body", "", CLoadingLayer::FileCheck::UNKNOWN, 0},
      {"no line of two fields", "just-a-name\n\n", CLoadingLayer::FileCheck::UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    EXPECT_EQ(CLoadingLayer::checkFileList(c.body), c.outcome);
    EXPECT_EQ(log.count("MD_Check Fail:"), c.failLines);
  }
  // Through the worker and real HTTP: the mismatch, logged once.
  confirmWithList("check_a.xml," + b + "\ncheck_b.xml,0000\n");
  untilHandOver();
  EXPECT_EQ(CLoadingLayer::m_eFileCheck, CLoadingLayer::FileCheck::MISMATCH);
  EXPECT_FALSE(CLoadingLayer::m_bFileCheck);
  EXPECT_EQ(log.count("MD_Check Fail:"), 1u);
  EXPECT_TRUE(log.contains("MD_Check Fail: config/check_a.xml size=17 srcMd5=" + a));
}

TEST_F(FileCheckTest, AFailedFetchReportsUnknownNotAnEarlierTrue) {
  CLoadingLayer::m_bFileCheck = true;
  confirmWithList("irrelevant", 404);
  untilHandOver();
  EXPECT_EQ(CLoadingLayer::m_eFileCheck, CLoadingLayer::FileCheck::UNKNOWN);
  EXPECT_FALSE(CLoadingLayer::m_bFileCheck);
}

TEST_F(FileCheckTest, ListAddressReplacesTheLastNameOrAppends) {
  EXPECT_EQ(CLoadingLayer::indexUrlFor("http://h/update/version.txt"), "http://h/update/index.txt");
  EXPECT_EQ(CLoadingLayer::indexUrlFor("http://h/update/"), "http://h/update/index.txt");
  EXPECT_EQ(CLoadingLayer::indexUrlFor("/x"), "");
  EXPECT_EQ(CLoadingLayer::indexUrlFor("nofolder"), "");
}

// The reply bodies of the login exchange, as the server sends them.
template <class Message>
void Deliver(int cmd, const Message& message) {
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(message, body));
  char* data = static_cast<char*>(std::calloc(body.size() + 1, 1));
  std::memcpy(data, body.data(), body.size());
  ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
}

TEST_F(FileCheckTest, ProgressRunsThroughItsPhasesToTheEnd) {
  const std::string a = Md5(kFileA);
  confirmWithList("check_a.xml," + a + "\n");
  std::vector<float> seen;
  std::vector<std::string> shown;  // the bar's label, as it changed
  auto record = [&] {
    if (CLoadingLayer* l = CLoadingLayer::getLoadingLayer()) {
      if (seen.empty() || seen.back() != l->getProgress()) seen.push_back(l->getProgress());
      auto* label =
          dynamic_cast<engine::Label*>(l->getChildByName("dl_jdt_bg")->getChildByName("percent"));
      if (label && (shown.empty() || shown.back() != label->getString())) {
        shown.push_back(label->getString());
      }
    }
  };
  for (int i = 0; i < 3000 && loading->getProgress() < 39; ++i) {
    frames.step();
    record();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(CLoadingLayer::m_eFileCheck, CLoadingLayer::FileCheck::MATCH);
  EXPECT_TRUE(CLoadingLayer::m_bFileCheck);
  // The next tick starts the tables and images: 40, then 60 with the base.
  frames.advance(0.1);
  record();
  for (int i = 0; i < 10; ++i) {
    frames.step();
    record();
  }
  ASSERT_NE(CBaseLayer::getBaseLayer(), nullptr);
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  EXPECT_FLOAT_EQ(loading->getProgress(), 60);

  msg::login_reply login;
  login.mutable_reply()->set_err_no(0);
  login.set_uid(4242);
  login.set_session("sess");
  login.set_nickname("Commander");
  Deliver(10, login);
  frames.step();
  record();
  EXPECT_EQ(IPublicData::m_nUID, 4242);
  msg::user_info_reply info;
  info.mutable_reply()->set_err_no(0);
  info.mutable_resource()->set_gold(5000);
  Deliver(13, info);
  frames.step();
  record();
  EXPECT_EQ(IPublicData::m_nGold, 5000);
  EXPECT_EQ(host.count("doSdkLoginRole(4242)"), 1u);
  msg::army_produce_info_reply troops;
  troops.mutable_reply()->set_err_no(0);
  Deliver(17, troops);
  frames.step();
  record();
  msg::base_info_reply base_info;  // an empty base: its loading ends on the next frame
  base_info.mutable_reply()->set_err_no(0);
  Deliver(14, base_info);
  // The reply is taken in the first frame; the empty list ends the loading
  // in the next.
  frames.step();
  record();
  frames.step();
  record();
  frames.advance(0.3);
  record();

  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
  EXPECT_EQ(log.count("after CLoadingLayer::init"), 1u);
  ASSERT_GE(seen.size(), 5u);
  // Monotonic, through 40 and 60, ending at 100; the hand-over's 39 shows on
  // the label in the tick that goes on to 40.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  auto has = [&](float v) { return std::find(seen.begin(), seen.end(), v) != seen.end(); };
  EXPECT_TRUE(has(40));
  EXPECT_TRUE(has(60));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "39.00%"), shown.end());
  EXPECT_EQ(shown.front(), "0%");
  EXPECT_FLOAT_EQ(seen.back(), 100);
  for (float v : seen) EXPECT_TRUE(v <= 38 || v == 39 || v >= 40) << v;
}

TEST_F(FileCheckTest, ALoginErrorDuringLoadingReturnsToTheServerChoice) {
  confirmWithList("");
  untilHandOver();
  for (int i = 0; i < 5 && !CBaseLayer::getBaseLayer(); ++i) frames.advance(0.1);
  ASSERT_NE(CBaseLayer::getBaseLayer(), nullptr);
  msg::login_reply login;
  login.mutable_reply()->set_err_no(1001);
  login.mutable_reply()->set_err_msg("The server is full");
  Deliver(10, login);
  frames.step();
  frames.step();
  ASSERT_EQ(CLoadingLayer::getLoadingLayer(), loading);
  EXPECT_FALSE(CLoadingLayer::m_bSdkLogin);
  EXPECT_TRUE(loading->getChildByName("ok_btn")->isVisible());
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  // The error dialog stands above the loading screen.
  engine::Node* tips = engine::Director::getInstance()->getRunningScene()->getChildByTag(1026);
  ASSERT_NE(tips, nullptr);
  EXPECT_GT(tips->getLocalZOrder(), loading->getLocalZOrder());
}

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

TEST_F(FileCheckTest, AnEmptyResourceListCreatesTheHomeBaseAtOnce) {
  overrides.write("config/res_list.xml", "<ResList></ResList>");
  confirmWithList("");
  untilHandOver();
  for (int i = 0; i < 3 && !CBaseLayer::getBaseLayer(); ++i) frames.step();
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_FLOAT_EQ(loading->getProgress(), 60);
}

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

TEST_F(FileCheckTest, PendingImageLoadsDroppedUnansweredReleaseTheScreen) {
  confirmWithList("");
  untilHandOver();
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  // The tick that starts the loading asks for the images; they are answered
  // in a later frame.
  for (int i = 0; i < 20 && cache->getPendingAsyncCount() == 0; ++i) frames.step();
  ASSERT_GT(cache->getPendingAsyncCount(), 0u);
  ASSERT_EQ(CLoadingLayer::getLoadingLayer(), loading);

  // The scene lets the screen go while its loads are pending; the cache then
  // drops them without an answer (as on an engine reset). The screen goes.
  loading->removeFromParent();
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), loading);
  cache->unbindAllImageAsync();
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  loading = nullptr;
}

TEST_F(FileCheckTest, AQuitDuringAStalledListFetchEndsTheWorkerWithinASecond) {
  // The list's server sends one byte of a chunked body and then stalls (for
  // ten seconds at most, so that a join that waits for it shows as slow
  // rather than hanging the run).
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto asked = std::make_shared<std::atomic<bool>>(false);
  struct StopAtEnd {
    std::shared_ptr<std::atomic<bool>> flag;
    ~StopAtEnd() { flag->store(true); }
  } stopAtEnd{stop};
  http.server().Get(
      "/slow/index.txt", [stop, asked](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "text/plain", [stop, asked](size_t offset, httplib::DataSink& sink) {
              if (offset == 0) {
                asked->store(true);
                return sink.write("c", 1);
              }
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!stop->load() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
              return false;
            });
      });
  // The update address lies in the stalling folder.
  confirmWithListAt("", "/slow/version.txt");
  for (int i = 0; i < 5000 && !asked->load(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(asked->load());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_LT(loading->getProgress(), 39);

  const auto before = std::chrono::steady_clock::now();
  loading->removeFromParent();  // the scene held the last reference
  const auto took = std::chrono::steady_clock::now() - before;
  loading = nullptr;
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
  EXPECT_EQ(log.count("transfer of " + http.url("/slow/index.txt") + " cancelled"), 1u);
}

}  // namespace
}  // namespace startuptest
