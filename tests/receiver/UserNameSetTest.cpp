// The nickname dialog: the width rule over multi-byte names, the free and
// the paid confirm with its cost dialog, the script-opened dialog that cannot
// be closed, and the requests as a loopback server gets them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/Helper.h"
#include "session/ComService.h"
#include "session/UserNameSetLayer.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/WidgetsTestBase.h"

using engine::ui::Helper;
using testsupport::GameTestServer;

namespace {

std::string Repeat(const char* unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(UserNameWidth, MultiByteCharacters) {
  struct Case {
    std::string name;
    int width;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"abcdefg", 7, true},
      {Repeat("\xc3\xa9", 7), 11, true},           // two-byte characters
      {Repeat("\xe4\xb8\xad", 7), 14, true},       // three-byte characters
      {Repeat("\xf0\x9f\x98\x80", 7), 18, false},  // four-byte characters
      {"abcdefghijklmno", 15, false},
      {"abcdefghijklmn", 14, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UserNameSetLayer::displayWidth(c.name), c.width);
    EXPECT_EQ(c.width < UserNameSetLayer::kMaxWidth, c.fits);
  }
}

class UserNameSet : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    IPublicData::setSessionIdentity(99, "name-session");
    IPublicData::m_sNickName = "Old";
  }
  std::vector<msg::change_nickname_send> sent(size_t n) {
    std::vector<msg::change_nickname_send> out;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t c = 0;
      for (const auto& f : server.frames()) c += f.cmd == 15;
      return c >= n;
    }));
    testsupport::pumpFor(std::chrono::milliseconds(50));
    for (const auto& f : server.frames()) {
      if (f.cmd != 15) continue;
      msg::change_nickname_send r;
      EXPECT_TRUE(r.ParseFromString(f.body));
      out.push_back(r);
    }
    return out;
  }
  // An answer to the last request (which nobody here handles) lifts the wait
  // overlay that would otherwise take the next taps.
  void answered() {
    ComService::ShareComService()->AddMsg(15, std::calloc(1, 1), 0);
    frames.step();
  }
  void press(UserNameSetLayer* layer, const char* name) {
    answered();
    touch.tapNode(Helper::seekWidgetByName(layer, name));
  }
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(UserNameSet, FreeNameAsksForASuggestionThenSendsTheName) {
  UserNameSetLayer* layer = UserNameSetLayer::create(false, 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getTag(), LAYER_TAG_USER_NAME_SET);
  EXPECT_EQ(layer->getLocalZOrder(), LAYER_TAG_POPUP_Z);
  EXPECT_EQ(UserNameSetLayer::getUserNameSetLayer(), layer);
  layer->refershUI("Suggested");
  EXPECT_EQ(layer->getInputText(), "Suggested");
  press(layer, "close_btn");  // opened by a script: the close button does not react
  frames.step();
  EXPECT_EQ(UserNameSetLayer::getUserNameSetLayer(), layer);
  // The current name and an empty box are refused locally.
  layer->setInputText("Old");
  press(layer, "commit_btn");
  layer->setInputText("Newname");
  press(layer, "commit_btn");
  auto requests = sent(2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].type(), 1);
  EXPECT_EQ(requests[0].nickname(), "");
  EXPECT_EQ(requests[1].type(), 0);
  EXPECT_EQ(requests[1].nickname(), "Newname");
  EXPECT_EQ(requests[1].diamond(), 0);
}

TEST_F(UserNameSet, PaidNameGoesThroughTheCostDialogAndIsCheckedAgain) {
  IPublicData::m_nDiamond = 500;
  UserNameSetLayer* layer = UserNameSetLayer::create(true, 100);
  ASSERT_NE(layer, nullptr);
  layer->setInputText("Paid");
  press(layer, "commit_btn");
  auto* tips = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getCost(), 100);
  // Edited to a name that is too wide while the dialog was open: refused.
  layer->setInputText(Repeat("\xf0\x9f\x98\x80", 7));
  answered();
  touch.tapNode(Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  layer->setInputText("Edited");
  press(layer, "commit_btn");
  tips = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  answered();
  touch.tapNode(Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  auto requests = sent(2);
  ASSERT_EQ(requests.size(), 2u);  // the suggestion and the edited name only
  EXPECT_EQ(requests[1].nickname(), "Edited");
  EXPECT_EQ(requests[1].type(), 0);
  EXPECT_EQ(requests[1].diamond(), 100);
  press(layer, "close_btn");
  frames.step();
  EXPECT_EQ(UserNameSetLayer::getUserNameSetLayer(), nullptr);
}

TEST_F(UserNameSet, EachDiceAsksAgainAndTheCurrentNameIsRefusedBeforeAnyCost) {
  IPublicData::m_nDiamond = 500;
  UserNameSetLayer* layer = UserNameSetLayer::create(true, 100);
  ASSERT_NE(layer, nullptr);
  press(layer, "dice_btn");
  press(layer, "dice_btn");
  // Unchanged: refused at once, no cost dialog.
  layer->setInputText("Old");
  press(layer, "commit_btn");
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
  auto requests = sent(3);
  ASSERT_EQ(requests.size(), 3u);  // the first suggestion and one per dice
  for (const auto& r : requests) {
    EXPECT_EQ(r.type(), 1);
    EXPECT_EQ(r.nickname(), "");
  }
}

}  // namespace
