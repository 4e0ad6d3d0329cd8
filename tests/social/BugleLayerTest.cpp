// The bugle pop-up: its widgets from the layout (and their scaling at class
// 2), the VIP right, empty and too long texts, the request and the close,
// and a touch outside that closes it unsent.
#include "ChatKit.h"
#include "data/Resolution.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "social/BugleLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using namespace chatkit;

// Opens the bugle pop-up on the chat fixture's scene and checks it from two sides: the widgets it
// holds and the requests that leave while it is used. The helper hands back a layer that the scene
// already holds, and whether it is still open is judged by looking its name up among the scene's
// children, which needs no pointer to a layer that may be gone. Sends and touches run inside
// sentBy, whose result is then compared with what the case expects.
class Bugle : public ChatTest {
 protected:
  BugleLayer* openBugle() {
    BugleLayer* bugle = BugleLayer::create();
    EXPECT_NE(bugle, nullptr);
    if (bugle != nullptr) scene->addChild(bugle);
    return bugle;
  }
  bool shown() const { return scene->getChildByName("BugleLayer") != nullptr; }
};

TEST_F(Bugle, ItsWidgetsAreFoundAndScaledAtClassTwo) {
  BugleLayer* bugle = openBugle();
  ASSERT_NE(bugle, nullptr);
  EXPECT_EQ(bugle->getLocalZOrder(), 1003);
  ASSERT_NE(bugle->getTextField(), nullptr);
  ASSERT_NE(bugle->getSendButton(), nullptr);
  EXPECT_EQ(bugle->getSendButton()->getName(), "send_btn");
  EXPECT_EQ(bugle->getTextField()->getMaxLength(), 50);
  EXPECT_TRUE(bugle->getTextField()->isMaxLengthEnabled());
  auto* panel = dynamic_cast<engine::ui::Layout*>(engine::ui::Helper::seekWidgetByName(bugle, "Panel_4"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getBackGroundImageCapInsets().size.width,
            ShareFunction::getSprite9Rect("jt_fjtgg_bg").size.width);
  const engine::Size low = bugle->getRoot()->getContentSize();

  // Both globals are put back before the ASSERT below, because a failing ASSERT leaves the test at
  // once and would hand class 2 and the 1.5 factor to the tests that follow.
  RESOLUTION = 2;
  const float fscale = FSCALE;
  FSCALE = 1.5f;
  BugleLayer* high = BugleLayer::create();
  RESOLUTION = 1;
  FSCALE = fscale;
  ASSERT_NE(high, nullptr);
  EXPECT_FLOAT_EQ(high->getRoot()->getContentSize().width, low.width * 1.5f);
  EXPECT_FLOAT_EQ(high->getRoot()->getContentSize().height, low.height * 1.5f);
  EXPECT_FLOAT_EQ(high->getTextField()->getFontSize(), bugle->getTextField()->getFontSize() * 1.5f);
}

TEST_F(Bugle, TheSendChecksTheRightAndTheBytesThenSendsATypeThreeLineAndCloses) {
  IPublicData::m_sNickName = "Commander";
  IPublicData::m_nVipLv = 1;  // the sample table gives the bugle from level 2
  BugleLayer* bugle = openBugle();
  ASSERT_NE(bugle, nullptr);
  // The field keeps 50 characters, 200 bytes at most: the byte limit stands
  // behind it, for a text that passed the field some other way.
  bugle->getTextField()->setMaxLengthEnabled(false);
  struct Case {
    const char* what;
    int vip;
    std::string text;
    int prompt;  // 0: sent
  };
  // The cases share one pop-up, so the one that is sent has to stay last: it closes the layer that
  // bugle points to. The two long texts sit on either side of the limit: 240 bytes go out, 241 are
  // refused with prompt 524.
  const std::vector<Case> cases = {
      {"no right", 1, "hello", 821},
      {"empty", 2, "", 520},
      {"241 bytes", 2, std::string(241, 'a'), 524},
      {"240 bytes", 2, std::string(240, 'b'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPublicData::m_nVipLv = c.vip;
    CPromptMsg::m_lLastTime = 0;
    bugle->getTextField()->setString(c.text);
    const auto got = sentBy([&] { bugle->selectEvent(bugle->getSendButton(), TouchType::ENDED); });
    frames.step();
    if (c.prompt != 0) {
      EXPECT_TRUE(got.empty());
      EXPECT_GT(promptsOf(c.prompt), 0u);
      EXPECT_TRUE(shown()) << "a refusal keeps the pop-up";
      EXPECT_EQ(bugle->getTextField()->getString(), c.text);
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, 51);
    msg::send_msg_send line;
    ASSERT_TRUE(line.ParseFromString(got[0].body));
    EXPECT_EQ(line.msg().type(), 3);
    EXPECT_EQ(line.msg().content(), c.text);
    EXPECT_EQ(line.msg().name(), "Commander");
    EXPECT_FALSE(shown());
  }
}

TEST_F(Bugle, ATouchEndingOutsideTheLayoutClosesItUnsentOneInsideDoesNot) {
  // Level 2 and a filled field mean that neither the right nor an empty text could hold a send
  // back, so an empty result shows that closing itself sends nothing.
  IPublicData::m_nVipLv = 2;
  BugleLayer* bugle = openBugle();
  ASSERT_NE(bugle, nullptr);
  bugle->getTextField()->setString("unsent");
  // One capture spans both taps, so the check between them has to stand inside the lambda.
  const auto got = sentBy([&] {
    touch.tapNode(bugle->getRoot());
    frames.step();
    EXPECT_TRUE(shown());
    touch.tap(Vec2(5, 5));
    frames.step();
  });
  EXPECT_FALSE(shown());
  EXPECT_TRUE(got.empty());
}

}  // namespace
