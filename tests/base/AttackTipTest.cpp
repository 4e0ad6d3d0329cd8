// The under-attack tip: its picture and countdown, a long frame, touches
// kept from what lies below, the re-login at zero, and restart without a
// home base.
#include <gtest/gtest.h>

#include "base/AttackTipLayer.h"
#include "base/CBaseLayer.h"
#include "engine/scene/Scene.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetsTestBase.h"

namespace {

class AttackTip : public widgetstest::WidgetsTest {};

TEST_F(AttackTip, CountsDownOncePerSecondAndSkipsAValueOnALongFrame) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), tip);
  EXPECT_EQ(tip->getParent(), scene);
  EXPECT_EQ(tip->getLocalZOrder(), 1046);
  EXPECT_EQ(tip->getName(), "AttackTipLayer");
  tip->setCD(125, 0);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(125));
  frames.advance(1.0);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(124));
  // A 2.5 s frame: the count drops by 2 at once, not by one per frame.
  tip->updateCD(2.5f);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(121));
}

TEST_F(AttackTip, AtZeroWithoutAHomeBaseTheTipGoesWithOneLine) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  tip->setCD(5, 2);
  testsupport::LogCapture log;
  frames.advance(6.0);
  EXPECT_EQ(log.count("AttackTipLayer::restart without a home base"), 1u);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
  EXPECT_EQ(scene->getChildByName("AttackTipLayer"), nullptr);
}

TEST_F(AttackTip, ClaimsEveryTouch) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->onTouchBegan(nullptr, nullptr));
}

}  // namespace
