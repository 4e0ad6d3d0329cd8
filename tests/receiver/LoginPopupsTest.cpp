// The login pop-ups: the notices with their headings and item heights under
// the engine's deterministic text metrics, taps inside and outside the
// panel, and the attack notice that any tap closes.
#include <gtest/gtest.h>

#include "base/CBaseLayer.h"
#include "session/NetLoadingLayer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "session/AttackLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "data/UIConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "widgets/TalkLayer.h"
#include "widgets/WidgetsTestBase.h"

namespace {

// The home base without its login exchange (whose wait would take the taps).
class BasePeer : public CBaseLayer {
 public:
  // The base adds itself to the running scene (`scene`) as it starts.
  static BasePeer* addTo(engine::Node* scene) {
    auto* base = engine::createNode<BasePeer>();
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(base != nullptr ? base->getParent() : nullptr, scene);
    // Its first request (10 or 13) armed the wait overlay, which swallows
    // touches; these tests answer neither.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) {
      wait->setCmdRecv(10);
      wait->setCmdRecv(13);
    }
    return base;
  }
};

class LoginPopups : public widgetstest::WidgetsTest {
 protected:
  void TearDown() override {
    IPublicData::b_BeAttacked = false;
    WidgetsTest::TearDown();
  }
  engine::Node* named(const char* name) { return scene->getChildByName(name); }
};

msg::get_activity_notice_reply Notices() {
  msg::get_activity_notice_reply reply;
  reply.mutable_reply()->set_err_no(0);
  auto add = [&](const char* title, const char* date, const char* content) {
    auto* n = reply.add_notice_list();
    n->set_title(title);
    n->set_date_des(date);
    n->set_content(content);
  };
  add("Heading", "DBT", "never shown");
  add("Bare", "", "");
  add("Full", "12-26",
      "A longer text that the list's width wraps over more than one line "
      "when the font is thirty units high and the list is eight hundred wide");
  return reply;
}

float HeightOf(const engine::Node* n) { return n->getContentSize().height; }

TEST_F(LoginPopups, NoticeItemsHeadingsAndHeights) {
  CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
  ASSERT_NE(notices, nullptr);
  EXPECT_EQ(notices->getParent(), scene);
  EXPECT_EQ(notices->getLocalZOrder(), LAYER_TAG_TRANSITION);
  notices->showNotices(Notices());
  engine::ui::ListView* list = notices->getListView();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getName(), "list_view");
  ASSERT_EQ(list->getItems().size(), 3u);

  // A heading holds its title only, centred at the top.
  const auto* heading = list->getItem(0);
  ASSERT_EQ(heading->getChildrenCount(), 1u);
  const auto* title = heading->getChildren().at(0);
  EXPECT_FLOAT_EQ(HeightOf(heading), HeightOf(title));
  EXPECT_FLOAT_EQ(title->getPosition().x, list->getContentSize().width / 2);

  // Without date and content: no spacing; with both: 20 more.
  for (size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto* item = list->getItem(i);
    ASSERT_EQ(item->getChildrenCount(), 3u);
    float sum = 0;
    for (const auto* child : item->getChildren()) sum += HeightOf(child);
    EXPECT_FLOAT_EQ(HeightOf(item), sum + (i == 1 ? 0.f : 20.f));
  }
  // The long content wraps to more than one line within the list's width.
  const auto* content = list->getItem(2)->getChildren().at(2);
  EXPECT_GT(HeightOf(content), engine::TextMetrics::lineHeight(CLoginNoticesLayer::kFontSize));
}

TEST_F(LoginPopups, TapInsideKeepsNoticesOpenTapOutsideClosesAndLeadsToTheAttackNotice) {
  BasePeer::addTo(scene);
  IPublicData::b_BeAttacked = true;
  CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
  ASSERT_NE(notices, nullptr);
  notices->showNotices(Notices());
  touch.tap(testsupport::TouchInjector::worldCenterOf(notices->getPanel()) +
            engine::Vec2(-300, -200));
  frames.step();
  EXPECT_EQ(named(CLoginNoticesLayer::kName), notices);
  EXPECT_EQ(named(AttackLayer::kName), nullptr);

  touch.tap(engine::Vec2(2, 2));
  frames.step();
  EXPECT_EQ(named(CLoginNoticesLayer::kName), nullptr);
  auto* attack = named(AttackLayer::kName);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->getLocalZOrder(), LAYER_TAG_TRANSITION);

  // Any tap on the attack notice closes it.
  touch.tap(engine::Vec2(640, 360));
  frames.step();
  EXPECT_EQ(named(AttackLayer::kName), nullptr);
}

TEST_F(LoginPopups, WithoutAnAttackTheChainEndsAfterTheNotices) {
  BasePeer::addTo(scene);
  IPublicData::b_BeAttacked = false;
  CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
  ASSERT_NE(notices, nullptr);
  touch.tap(engine::Vec2(2, 2));
  frames.step();
  EXPECT_EQ(named(CLoginNoticesLayer::kName), nullptr);
  EXPECT_EQ(named(AttackLayer::kName), nullptr);
}

// The notices show the figure of the talk sheet: they load that sheet
// themselves (no talk needs to be open) and give it back when they go,
// leaving it loaded for a talk that still uses it.
TEST_F(LoginPopups, TheNoticesLoadTheTalkSheetTheirFigureComesFrom) {
  // The sample's talk sheet, through a UI table that names it.
  env.writable().write("config/ui.xml",
                       "<UIConfig><Layer resolution=\"2\" name=\"talk\" "
                       "plist=\"ui/talk@2.plist\"/></UIConfig>");
  engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
  useSampleClass();
  const std::string sheet = TalkLayer::talkSheet();
  ASSERT_EQ(sheet, "ui/talk@2.plist");
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  cache->setPermissive(false);  // a missing frame is missing, with its line
  // The common buttons are loaded at start-up, before any pop-up.
  cache->addSpriteFramesWithFile("ui/ty_button@2.plist");
  ASSERT_FALSE(cache->isSpriteFramesWithFileLoaded(sheet));
  testsupport::LogCapture log;
  CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
  ASSERT_NE(notices, nullptr);
  engine::SpriteFrame* frame = cache->getSpriteFrameByName("dh_rw_02.png");
  ASSERT_NE(frame, nullptr);
  bool shown = false;
  for (engine::Node* child : notices->getPanel()->getChildren()) {
    auto* sprite = dynamic_cast<engine::Sprite*>(child);
    shown = shown || (sprite != nullptr && sprite->getSpriteFrame() == frame);
  }
  EXPECT_TRUE(shown) << "the figure shows the sheet's frame";
  EXPECT_EQ(log.count("no sprite frame named"), 0u);
  EXPECT_EQ(log.count("no sheet"), 0u);

  // A talk opened meanwhile keeps the sheet once the notices have gone.
  notices->retain();
  notices->removeFromParent();
  TalkLayer* talk = TalkLayer::create();
  ASSERT_NE(talk, nullptr);
  talk->retain();
  notices->release();
  frames.step();
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet));
  EXPECT_NE(cache->getSpriteFrameByName("dh_rw_02.png"), nullptr);
  talk->removeFromParent();
  talk->release();
  frames.step();
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(sheet)) << "each gave its load back";
}

}  // namespace
