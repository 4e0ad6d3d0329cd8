#pragma once
// Fixture of the settings and VIP screens: the home base's (a real session
// against a loopback game server, frame stepping, the recording audio
// backend, a store in the test's writable folder) with this folder's
// placements and texts (tests/fixtures/progression), a VIP table made for
// each case, and a platform host that records the calls out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/ConfigTable.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "progression/SetLayer.h"
#include "session/IMsgProcess.h"
#include "session/PlatformBridge.h"
#include "support/LogCapture.h"
#include "support/StartRecordBuilder.h"
#include "widgets/CTipsLayer.h"

namespace progressionkit {

using testsupport::StartRecordBuilder;

// Records the calls out the screens make, in order.
class RecordingHost : public PlatformBridge {
 public:
  void doSdkQuit(bool confirm) override { calls.push_back(confirm ? "doSdkQuit(1)" : "doSdkQuit(0)"); }
  void doPushEnable(bool on) override { calls.push_back(on ? "doPushEnable(1)" : "doPushEnable(0)"); }
  void doSdkPay(int productId, const std::string& name, int price, int kind,
                const std::string& order) override {
    calls.push_back("doSdkPay(" + std::to_string(productId) + "," + name + "," +
                    std::to_string(price) + "," + std::to_string(kind) + "," + order + ")");
  }
  int64_t getTotalMemorySize() override { return 4LL * 1024 * 1024 * 1024; }
  std::vector<std::string> calls;
};

class ProgressionTest : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    overFixture("progression");
    PlatformBridge::setInstance(&host);
    vipLevels(16);
  }
  void TearDown() override {
    PlatformBridge::setInstance(nullptr);
    GameSettings* s = SetLayer::m_gameSettings;
    s->m_nMapSceneID = 0;
    s->m_bOpenPush = true;
    s->m_bFlag = false;
    IPublicData::m_nMapIndex = 0;
    IPublicData::m_nVipExp = 0;
    BaseTest::TearDown();
  }

  // The placements and texts of tests/fixtures/<folder> over the ones
  // before, read again.
  void overFixture(const std::string& folder) { overFolder(GAME_FIXTURE_DIR "/" + folder); }
  // The same for the folder `dir` (the shipped resource set).
  void overFolder(const std::string& dir) {
    engine::FileUtils::getInstance()->addSearchPath(dir, true);
    ui.reset();
    ui = std::make_unique<UIConfig>();
    ASSERT_TRUE(ui->init());
    texts->removeFromParent();
    texts = CMsgTxt::create();
    ASSERT_NE(texts, nullptr);
    scene->addChild(texts);
  }
  // The rank table of tests/fixtures/medals: two types of three levels.
  void medalsFixture() {
    overFixture("medals");
    CMilitaryRankXml* ranks = CMilitaryRankXml::create();
    ASSERT_NE(ranks, nullptr);
    scene->addChild(ranks);
  }
  // A VIP table of levels 0 to `top`: level v is reached at 100 v experience;
  // `extra` adds fields to a level.
  void vipLevels(int top, const std::vector<std::pair<int, StartRecordBuilder::Row>>& extra = {}) {
    std::vector<StartRecordBuilder::Row> rows;
    for (int v = 0; v <= top; ++v) {
      StartRecordBuilder::Row row{{"Fviplevel", std::to_string(v)},
                                  {"Flevelup_exp", std::to_string(100 * v)},
                                  {"Fworker", std::to_string(3 + v)},
                                  {"Farena_buy_times", std::to_string(v)},
                                  {"Fstamina_buy_times", std::to_string(v + 1)},
                                  {"Fsweep_free_times", std::to_string(v + 2)},
                                  {"Fboss_battle_buy_times", std::to_string(v + 3)},
                                  {"Fbattle_speed_mul", "2"},
                                  {"Fpvp_addition", "5"},
                                  {"Fconcentrated_fire_times", "1"}};
      for (const auto& [level, fields] : extra)
        if (level == v)
          for (const auto& f : fields) row.push_back(f);
      rows.push_back(row);
    }
    loadVip(rows);
  }
  void loadVip(const std::vector<StartRecordBuilder::Row>& rows) {
    if (CVipInfoData* old = CVipInfoData::getVipInfoData()) old->removeFromParent();
    CVipInfoData::m_nMaxLv = 0;
    auto* table = new CVipInfoData();
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(StartRecordBuilder::dump(rows), "t_dict_vip.xml"));
    table->setTag(ConfigTable::TAG_VIP_INFO_DATA);
    table->autorelease();
    scene->addChild(table);
  }

  static void deliver(IMsgProcess* to, int cmd, const google::protobuf::MessageLite& m) {
    const std::string body = m.SerializePartialAsString();
    to->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }

  // The button's normal picture is drawn grey.
  static bool grey(engine::Node* node) {
    return dynamic_cast<engine::ui::Button*>(node) != nullptr && greyIn(node);
  }
  static bool greyIn(engine::Node* node) {
    if (node == nullptr) return false;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
      if (sprite->getGLProgram() != nullptr &&
          sprite->getGLProgram()->getVertexShaderName().find("gray") != std::string::npos)
        return true;
    for (engine::Node* child : node->getChildren())
      if (greyIn(child)) return true;
    return false;
  }
  size_t audioCalls(const std::string& op) { return audio()->callsOf(op).size(); }
  // The topmost dialog of the scene, or null.
  CTipsLayer* dialog() const {
    CTipsLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) found = tips;
    return found;
  }

  RecordingHost host;
  testsupport::LogCapture log;
};

}  // namespace progressionkit
