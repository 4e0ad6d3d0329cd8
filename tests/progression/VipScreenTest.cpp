// The VIP screen: its request and build on the package list, the header and
// its refresh on push 201, swipe paging, the recharge list and its purchase,
// and the privilege pages' lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "messages/msg.pb.h"
#include "progression/VIPLayer.h"
#include "session/PlatformCallsIn.h"
#include "support/FakeClock.h"

namespace {

using progressionkit::ProgressionTest;

// Fixture for the screen tests. A test opens the layer, hands it messages through deliver() as if
// the server had sent them, and reads the node tree that results. The player model is shared
// static state, so a test writes level, experience and ids there before it builds the screen,
// because the layer reads them while building.
class VipScreenTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // The digits are told apart by their frames.
    for (int d = 0; d <= 9; ++d) {
      // shows() compares a sprite's frame with the cached one by pointer, so the ten digit frames
      // must be in the cache under these exact names before a screen draws its level.
      const std::string name = "tytb_vip_lv_" + std::to_string(d) + ".png";
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::create(name, engine::Rect(0, 0, 10, 10)), name);
    }
  }
  // The platform and server ids go back to the values read when the fixture was constructed, and
  // the platform user id goes back to empty. This runs before the base TearDown, so a purchase
  // test leaves no identity behind for later tests.
  void TearDown() override {
    IPublicData::m_nPid = savedPid;
    IPublicData::m_nSid = savedSid;
    IPublicData::m_sPUid.clear();
    ProgressionTest::TearDown();
  }
  static msg::get_buy_diamond_reply packages() {
    msg::get_buy_diamond_reply r;
    r.mutable_reply()->set_err_no(0);
    struct P {
      int id, rmb, hot, gift;
      const char* desc;
    };
    // Each row exercises another description rule. Ids 10000 and 10001 come out as counted card
    // texts, 7 as an empty line despite its text and 3 days, and 2 and 3 with their own text.
    // FivePackagesMakeRowsOfTwoTwoAndOne relies on this order and on the count of five.
    const P list[] = {{10000, 30, 1, 3, "month"}, {10001, 98, 0, 3, "card"}, {7, 6, 0, 3, "seven"},
                      {2, 12, 0, 0, "two"}, {3, 6, 0, -1, "three"}};
    for (const P& p : list) {
      auto* item = r.add_buy_diamond_info_list();
      item->set_id(p.id);
      item->set_name("Pack " + std::to_string(p.id));
      item->set_rmb(p.rmb);
      item->set_diamond_buy(10 * p.rmb);
      item->set_diamond_gift(0);
      item->set_hot(p.hot);
      // A negative gift stands for a field that is not set at all, so id 2 sends an explicit 0
      // while id 3 sends no gift_leftday.
      if (p.gift >= 0) item->set_gift_leftday(p.gift);
      item->set_desc(p.desc);
    }
    return r;
  }
  // The screen opened and built on the sample list.
  VIPLayer* built(VIPLayer::VIP_TYPE type) {
    // ASSERT macros need a function returning void, so a failed creation is only recorded here and
    // the null is tested again before the delivery. The pointer is returned as it is, and a caller
    // that goes on to use it relies on creation having worked.
    VIPLayer* layer = VIPLayer::createWithType(type);
    EXPECT_NE(layer, nullptr);
    if (layer != nullptr) deliver(layer, 200, packages());
    // The request armed the wait overlay; the reply came by hand.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(200);
    return layer;
  }
  static engine::Node* named(engine::Node* root, const char* name) { return find(root, name); }
  static std::string text(engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    return label != nullptr ? label->getString() : "<none>";
  }
  // True only for a sprite holding the very frame object the cache has under that name. A null
  // node or another node type fails the cast and gives false, so callers can pass a lookup result
  // directly.
  static bool shows(engine::Node* node, const std::string& frame) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite != nullptr &&
           sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  }
  // Collects the texts of the page's direct label children in child order, skipping other nodes,
  // so a caller compares both wording and sequence. When red is given it gets one entry per label,
  // at the same index as the text. The entries are appended, so the caller must pass an empty
  // vector.
  static std::vector<std::string> pageLines(engine::Node* page, std::vector<bool>* red = nullptr) {
    std::vector<std::string> lines;
    for (engine::Node* child : page->getChildren()) {
      auto* label = dynamic_cast<engine::Label*>(child);
      if (label == nullptr) continue;
      lines.push_back(label->getString());
      if (red != nullptr) red->push_back(label->getColor() == engine::Color3B(255, 0, 0));
    }
    return lines;
  }
  engine::Vec2 world(VIPLayer* layer, float x, float y) {
    return layer->getFrame()->convertToWorldSpace(engine::Vec2(x, y));
  }
  // Member initializers run when gtest constructs the fixture, ahead of SetUp and the test body,
  // so these hold the ids from before the test changed them.
  int savedPid = IPublicData::m_nPid;
  int savedSid = IPublicData::m_nSid;
};

// The layer joins the scene at once but has no frame until reply 200 arrives. Level pushes before
// that must not build anything, and a second list must not build the screen again.
TEST_F(VipScreenTest, AsksForTheListAndBuildsOnceWhenItArrives) {
  VIPLayer* layer = nullptr;
  const auto sent = sentBy([&] { layer = VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE); });
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 200);
  EXPECT_EQ(layer->getParent(), scene);
  EXPECT_EQ(layer->getName(), "VIPLayer");
  EXPECT_EQ(layer->getFrame(), nullptr);
  // A push before the list changes nothing.
  msg::push_vip_level_send push;
  push.set_vip_level(1);
  push.set_vip_exp(10);
  deliver(layer, 201, push);
  EXPECT_EQ(layer->getFrame(), nullptr);
  EXPECT_EQ(layer->getChildrenCount(), 0u);
  // Clearing the record here means the single effect counted below can only come from building the
  // screen.
  audio()->clear();
  deliver(layer, 200, packages());
  engine::Node* frame = layer->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(audio()->callsOf("playEffect").size(), 1u);
  // The same frame pointer and an unchanged child count together show that the second list neither
  // replaced the screen nor added another beside it.
  const size_t children = layer->getChildrenCount();
  deliver(layer, 200, packages());
  EXPECT_EQ(layer->getFrame(), frame);
  EXPECT_EQ(layer->getChildrenCount(), children);
}

TEST_F(VipScreenTest, AScreenThatLeftTheSceneBuildsNothingOnALateList) {
  VIPLayer* layer = VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
  ASSERT_NE(layer, nullptr);
  // Leaving the scene drops the parent's reference, so without this retain the layer could be
  // destroyed before the late list reaches it. The release at the end balances it.
  layer->retain();
  layer->removeFromParent();
  deliver(layer, 200, packages());
  EXPECT_EQ(layer->getFrame(), nullptr);
  layer->release();
}

TEST_F(VipScreenTest, AFailedListIsReportedAndTheScreenGoes) {
  VIPLayer* layer = VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
  ASSERT_NE(layer, nullptr);
  msg::get_buy_diamond_reply failed;
  failed.mutable_reply()->set_err_no(7);
  failed.mutable_reply()->set_err_msg("shop closed");
  deliver(layer, 200, failed);
  // Two frames pass before the check, so the test does not require the screen to leave the scene
  // inside the delivery itself.
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("VIPLayer"), nullptr);
}

TEST_F(VipScreenTest, TheLevelShowsOneOrTwoDigitsAndAPushRedrawsThem) {
  struct Case {
    int level;
    std::vector<std::string> digits;
  };
  // Level 9 needs one digit sprite and level 10 two, tens first. For one digit the second sprite
  // must be missing from the frame, not merely hidden.
  const Case cases[] = {{9, {"tytb_vip_lv_9.png"}}, {10, {"tytb_vip_lv_1.png", "tytb_vip_lv_0.png"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    IPublicData::m_nVipLv = c.level;
    VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
    ASSERT_NE(layer->getFrame(), nullptr);
    EXPECT_TRUE(shows(layer->getFrame()->getChildByName("vip_lv_num1"), c.digits[0]));
    EXPECT_EQ(layer->getFrame()->getChildByName("vip_lv_num2") != nullptr, c.digits.size() == 2);
    // Each round's screen leaves the scene before the next is built, so screens from earlier
    // levels do not pile up there.
    layer->removeFromParent();
  }
  // At level 9 the next goal is 1000 experience, so 950 leaves 50 to recharge. After the push,
  // level 10 with 1000 aims at 1100 and leaves 100.
  IPublicData::m_nVipLv = 9;
  IPublicData::m_nVipExp = 950;
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  engine::Node* frame = layer->getFrame();
  EXPECT_EQ(text(frame->getChildByName("desc")), "Recharge 50 more");
  EXPECT_EQ(text(frame->getChildByName("next_vip_lv")), "to reach VIP 10");
  // The home base writes the player model first; the screen redraws from it.
  IPublicData::m_nVipLv = 10;
  IPublicData::m_nVipExp = 1000;
  msg::push_vip_level_send push;
  push.set_vip_level(10);
  push.set_vip_exp(1000);
  deliver(layer, 201, push);
  // The frame pointer was taken before the push, so these checks also require the refresh to
  // redraw inside the existing frame instead of building a new one.
  EXPECT_TRUE(shows(frame->getChildByName("vip_lv_num1"), "tytb_vip_lv_1.png"));
  EXPECT_TRUE(shows(frame->getChildByName("vip_lv_num2"), "tytb_vip_lv_0.png"));
  EXPECT_EQ(text(frame->getChildByName("desc")), "Recharge 100 more");
  EXPECT_EQ(text(frame->getChildByName("next_vip_lv")), "to reach VIP 11");
  EXPECT_EQ(text(named(frame, "vip_exp")), "1000/1100");
}

TEST_F(VipScreenTest, TheTopLevelReadsItsOwnExperienceOnBothSides) {
  // Level 16 is the last, so there is no next goal to measure against. The 99999 points must not
  // show: both sides read the level's own 1600, the bar stands at 100 and the labels about a next
  // level are absent.
  IPublicData::m_nVipLv = 16;
  IPublicData::m_nVipExp = 99999;
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  engine::Node* frame = layer->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(text(frame->getChildByName("desc")), "Highest VIP level");
  EXPECT_EQ(frame->getChildByName("diamond_icon"), nullptr);
  EXPECT_EQ(frame->getChildByName("next_vip_lv"), nullptr);
  EXPECT_EQ(text(named(frame, "vip_exp")), "1600/1600");
  // The bar is looked up as the first child of prog_bg, so inserting another node ahead of it
  // would fail the cast here.
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(named(frame, "prog_bg")->getChildren().at(0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getPercent(), 100.f);
}

TEST_F(VipScreenTest, ALevelWithoutALevelUpExperienceShowsAFullBar) {
  // Level 2, the next one for this player, has no Flevelup_exp, so there is no goal to divide the
  // 150 points by. The bar must then read 100 percent.
  loadVip({{{"Fviplevel", "0"}}, {{"Fviplevel", "1"}, {"Flevelup_exp", "100"}}, {{"Fviplevel", "2"}}});
  IPublicData::m_nVipLv = 1;
  IPublicData::m_nVipExp = 150;
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(named(layer->getFrame(), "prog_bg")->getChildren().at(0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getPercent(), 100.f);
}

TEST_F(VipScreenTest, ASwipeTurnsAPageOnlyBeyondEightPercentOfItsWidth) {
  // The page view is 800 wide; the frame scales by 720 / 640.
  const float scale = 720.f / 640.f;
  // 8 percent of 800 is 64. A drag of exactly 64 keeps the page and one of 65 turns it, so the
  // comparison has to be strict.
  const float limit = 0.08f * 800;
  struct Case {
    int from;
    float dx;
    int to;
  };
  // A drag to the right goes back a page and one to the left goes forward, as 5 to 4 and 5 to 6
  // show. The last two cases pull outward at page 1 and page 16, where even 114 units must not
  // leave the range.
  const Case cases[] = {{5, limit, 5},      {5, -limit, 5},     {5, limit + 1, 4},
                        {5, -(limit + 1), 6}, {1, limit + 50, 1}, {16, -(limit + 50), 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.from) + " dx " + std::to_string(c.dx));
    // The privilege view opens on the page of the player's own level, so setting the level chooses
    // the page the swipe starts from.
    IPublicData::m_nVipLv = c.from;
    VIPLayer* layer = built(VIPLayer::TYPE_PRIVILEGE);
    ASSERT_EQ(layer->getCurPage(), c.from);
    ASSERT_EQ(layer->getPageCount(), 16);
    const engine::Vec2 start(300, 600);
    touch.drag(start, engine::Vec2(start.x + c.dx, start.y), 4);
    // This gives the page movement time to finish before the container's resting position is
    // measured.
    frames.advance(0.3);
    EXPECT_EQ(layer->getCurPage(), c.to);
    auto* view = dynamic_cast<engine::ui::ScrollView*>(layer->getFrame()->getChildByName("vip_info"));
    ASSERT_NE(view, nullptr);
    // Page n rests at -800 * (n - 1): page 1 at 0, page 4 at -2400 and page 6 at -4000. Half a
    // unit of tolerance absorbs float rounding.
    EXPECT_NEAR(view->getInnerContainer()->getPosition().x, -800.f * (c.to - 1), 0.5f);
    // Each arrow is visible only while there is a page on its side, so page 1 hides the left one
    // and page 16 the right one.
    EXPECT_EQ(layer->getFrame()->getChildByName("left_btn")->isVisible(), c.to > 1);
    EXPECT_EQ(layer->getFrame()->getChildByName("right_btn")->isVisible(), c.to < 16);
    layer->removeFromParent();
    (void)scale;
  }
}

TEST_F(VipScreenTest, OnePageNeverDividesByZero) {
  // The table has two rows but level 0 gets no page, which leaves one page. The distance from
  // first to last page is then zero, and placing the thumb must not divide by it. A player at
  // level 0 still opens page 1.
  loadVip({{{"Fviplevel", "0"}}, {{"Fviplevel", "1"}, {"Flevelup_exp", "100"}}});
  IPublicData::m_nVipLv = 0;
  VIPLayer* layer = built(VIPLayer::TYPE_PRIVILEGE);
  ASSERT_EQ(layer->getPageCount(), 1);
  EXPECT_EQ(layer->getCurPage(), 1);
  engine::Node* track = layer->getFrame()->getChildByName("vip_list_view_prog_bg_sp");
  ASSERT_NE(track, nullptr);
  // A fixed track height of 100 makes the expected thumb position computable. The layer placed its
  // thumb before this change, so adjustPage() has to run again.
  track->setContentSize(engine::Size(10, 100));
  layer->adjustPage();
  engine::Node* thumb = track->getChildByName("vip_list_view_prog_sp");
  EXPECT_EQ(thumb->getPosition().y, 100 - thumb->getContentSize().height / 2);
  auto* view = dynamic_cast<engine::ui::ScrollView*>(layer->getFrame()->getChildByName("vip_info"));
  EXPECT_EQ(view->getInnerContainer()->getPosition().x, 0.f);
}

TEST_F(VipScreenTest, CloseActsOnTheTouchsStartAndSound110Follows) {
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  engine::Node* close = layer->getFrame()->getChildByName("vip_close_btn");
  ASSERT_NE(close, nullptr);
  touch.began(0, testsupport::TouchInjector::worldCenterOf(close));
  // The record is cleared after the touch begins and before the frame runs, so the one sound
  // counted below must be played during that frame and not inside the touch callback.
  audio()->clear();
  frames.step();
  EXPECT_EQ(scene->getChildByName("VIPLayer"), nullptr);
  const auto played = audio()->callsOf("playEffect");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].path, "sound/s110.mp3");
  // The touch is ended only after the layer has gone, which finishes the gesture and shows that
  // the end of a touch that closed the screen does no harm.
  touch.ended(0, engine::Vec2(0, 0));
}

TEST_F(VipScreenTest, FivePackagesMakeRowsOfTwoTwoAndOne) {
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  auto* list = dynamic_cast<engine::ui::ListView*>(layer->getFrame()->getChildByName("shop_item_list"));
  ASSERT_NE(list, nullptr);
  // Rows hold two packages each and the last takes what remains, so five give 2, 2 and 1.
  // Descriptions are gathered row by row, which also proves that the server's order is kept.
  std::vector<size_t> rows;
  std::vector<std::string> descs;
  for (engine::Node* row : list->getItems()) {
    rows.push_back(row->getChildrenCount());
    for (engine::Node* button : row->getChildren()) descs.push_back(text(button->getChildByName("desc")));
  }
  EXPECT_EQ(rows, (std::vector<size_t>{2, 2, 1}));
  EXPECT_EQ(descs, (std::vector<std::string>{"Month card: 3 days left", "Card: 3 days left", "", "two",
                                             "three"}));
  engine::Node* last = list->getItems().back()->getChildren().at(0);
  // A package alone in its row keeps a fixed place at x 200.
  EXPECT_EQ(last->getPosition().x, 200.f);
  EXPECT_EQ(text(named(last, "price")), "6 CNY");
  EXPECT_NE(named(list->getItems().front(), "hot"), nullptr);
}

// The order text joins platform id, server id, product id and platform user id with dashes, here
// 2-15-10001-u42.
TEST_F(VipScreenTest, APackagePressPaysThroughThePlatformOnceWithinTwoSeconds) {
  IPublicData::m_nPid = 2;
  IPublicData::m_nSid = 15;
  IPublicData::m_sPUid = "u42";
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  auto* list = dynamic_cast<engine::ui::ListView*>(layer->getFrame()->getChildByName("shop_item_list"));
  ASSERT_NE(list, nullptr);
  engine::Node* pack = list->getItems().front()->getChildren().at(1);
  ASSERT_EQ(pack->getTag(), 10001);
  touch.tapNode(pack);
  EXPECT_EQ(host.calls, std::vector<std::string>{"doSdkPay(10001,Pack 10001,98,10,2-15-10001-u42)"});
  // The tap 1.9 seconds after the first is swallowed, and the one about 0.2 later goes through.
  // The swallowed tap must therefore not restart the two seconds, or the third would be refused as
  // well.
  frames.advance(1.9);
  touch.tapNode(pack);
  EXPECT_EQ(host.calls.size(), 1u);
  frames.advance(0.2);
  touch.tapNode(pack);
  EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(VipScreenTest, AnOrderBeyondThePlatformsFieldIsRefusedNotCut) {
  IPublicData::m_nPid = 2;
  IPublicData::m_nSid = 15;
  // The prefix "2-15-10000-" has 11 characters, so 200 more make the 211 in the log line, well
  // over the 99 allowed. The user id stands last in the order, so cutting the text would lose part
  // of who is paying.
  IPublicData::m_sPUid = std::string(200, 'x');
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  auto* list = dynamic_cast<engine::ui::ListView*>(layer->getFrame()->getChildByName("shop_item_list"));
  touch.tapNode(list->getItems().front()->getChildren().at(0));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(log.contains("VIPLayer: order of 211 characters is beyond the platform's 99; purchase refused"))
      << ::testing::PrintToString(log.lines());
}

TEST_F(VipScreenTest, TheListsEndsMoveTheIndicatorThumb) {
  VIPLayer* layer = built(VIPLayer::TYPE_RECHARGE);
  engine::Node* track = layer->getFrame()->getChildByName("vip_list_view_prog_bg_sp");
  ASSERT_NE(track, nullptr);
  track->setContentSize(engine::Size(10, 100));
  engine::Node* thumb = track->getChildByName("vip_list_view_prog_sp");
  const float h = thumb->getContentSize().height;
  // The handler is called directly with a null sender, so it has to place the thumb from the event
  // type alone. On a 10 by 100 track the thumb is centred at x 5 and its middle stays half its
  // height from either end.
  layer->selectedItemEventScrollView(nullptr, engine::ui::ScrollView::EventType::SCROLL_TO_BOTTOM);
  EXPECT_EQ(thumb->getPosition(), engine::Vec2(5, h / 2));
  layer->selectedItemEventScrollView(nullptr, engine::ui::ScrollView::EventType::SCROLL_TO_TOP);
  EXPECT_EQ(thumb->getPosition(), engine::Vec2(5, 100 - h / 2));
  EXPECT_TRUE(log.contains("SCROLL_TO_TOP"));
}

TEST_F(VipScreenTest, PrivilegePagesHoldTheirLevelsLines) {
  // Sixteen levels are loaded, and only level 11 gets values for the search and card bonuses.
  // Level 15 shows the same kinds of line without them.
  vipLevels(16, {{11, {{"Fgeneral_search_add", "1,10;2,20"}, {"Facc_card_add", "1,5"}}}});
  IPublicData::m_nVipLv = 0;
  VIPLayer* layer = built(VIPLayer::TYPE_PRIVILEGE);
  EXPECT_EQ(layer->getCurPage(), 1);
  auto* view = dynamic_cast<engine::ui::ScrollView*>(layer->getFrame()->getChildByName("vip_info"));
  ASSERT_NE(view, nullptr);
  // Pages carry their level as tag, so a page is found by level whatever its position among the
  // container's children.
  auto page = [&](int level) { return view->getInnerContainer()->getChildByTag(level); };
  struct Case {
    int level;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> base2 = {"All of ", "VIP 1", " included", "Arena buys ", "2", " a day",
                                          "Stamina buys ", "3", " a day", "Free sweeps ", "4", " a day"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Builds the lines shared by the listed levels. Level 1 has no level below it and so no
  // "included" line. The three counts follow the sample table as level, level + 1 and level + 2,
  // so level 5 reads 5, 6 and 7.
  auto common = [](int level) {
    std::vector<std::string> l;
    if (level >= 2) l = {"All of ", "VIP " + std::to_string(level - 1), " included"};
    for (auto [first, value] : {std::pair<const char*, int>{"Arena buys ", level},
                                {"Stamina buys ", level + 1}, {"Free sweeps ", level + 2}}) {
      l.push_back(first);
      l.push_back(std::to_string(value));
      l.push_back(" a day");
    }
    return l;
  };
  // Levels 7 and 16 add nothing of their own. Level 11 turns "1,10;2,20" into "type1 +10 type2 +20
  // " and "1,5" into "Card A +5 ", each entry ending in a space. Level 15 has no such values, yet
  // its lines keep their heading with an empty text after it.
  const Case cases[] = {
      {1, with(common(1), {"Unlock ", "auto battle", " now", "Unlock ", "x2 speed", " now", "Boss fights ",
                           "4", " a day"})},
      {2, with(base2, {"Unlock ", "second queue", " now", "Hire ", "5", " workers", "Boss fights ", "5",
                       " a day"})},
      {5, with(common(5), {"PvP bonus ", "5", "%", "Boss fights ", "8", " a day", "Exclusive frame"})},
      {7, common(7)},
      {11, with(common(11), {"Boss fights ", "14", " a day", "Search bonus ", "type1 +10 type2 +20 ",
                             "Extra ", "Card A +5 "})},
      {15, with(common(15), {"Search bonus ", "", "Extra ", "", "Extra ", ""})},
      {16, common(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_NE(page(c.level), nullptr);
    std::vector<bool> red;
    const std::vector<std::string> lines = pageLines(page(c.level), &red);
    EXPECT_EQ(lines, c.lines);
    if (c.level == 2) {
      // Every figure stands in red between its first and last texts.
      std::vector<bool> expected;
      // Level 2 has seven lines of three labels, the "All of VIP 1 included" line among them, so
      // 21 colours are expected with the middle one of each three red.
      for (int line = 0; line < 7; ++line) expected.insert(expected.end(), {false, true, false});
      EXPECT_EQ(red, expected);
    }
  }
}

TEST_F(VipScreenTest, AReportedPaymentGoesToTheServerWithItsTransaction) {
  // The callback is called with no screen open, so reporting a payment must not depend on the VIP
  // layer.
  const auto sent = sentBy([] { nativePayOK(10001, "tx-9"); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 202);
  msg::buy_diamond_send buy;
  ASSERT_TRUE(buy.ParseFromString(sent[0].body));
  EXPECT_EQ(buy.product_id(), 10001);
  EXPECT_EQ(buy.transaction_id(), "tx-9");
  EXPECT_EQ(buy.uid(), basekit::kUid);
  // Without a transaction the server could credit nothing: nothing is posted.
  EXPECT_TRUE(sentBy([] {
                // The empty and the null transaction are both tried, and the log line must appear
                // once for each, so a null pointer has to be caught before it is read as text.
                nativePayOK(10001, "");
                nativePayOK(10001, nullptr);
              }).empty());
  EXPECT_EQ(log.count("nativePayOK: no transaction id; purchase not reported"), 2u);
}

}  // namespace
