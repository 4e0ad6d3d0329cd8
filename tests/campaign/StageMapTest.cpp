// The campaign stage map: pages and stage buttons, drag paging, the stage
// list, stars, stage touches, the star bar with its reward boxes, the top
// bar and the stamina panel.
#include "CampaignKit.h"
#include "campaign/StaminaLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "support/LogCapture.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"

namespace {

using campaignkit::CampaignTest;

// Fixture for the map's tests. A test sets up stages and rewards first, opens the map, then feeds
// it replies with deliver() and touches with drag(), selectItemEvent() or selectEvent().
class StageMap : public CampaignTest {
 protected:
  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A failed
  // creation therefore comes back as null, and callers repeat the check with ASSERT_NE before they
  // use the map.
  PVELevelSelectLayer* open() {
    PVELevelSelectLayer* map = PVELevelSelectLayer::create();
    EXPECT_NE(map, nullptr);
    liftWait();
    return map;
  }
  // Counts the recorded plays of one sound file: id 112 matches "sound/s112.mp3". The record grows
  // during a test, so callers take the count before an action and compare it with the count after.
  size_t effectsOf(int id) {
    size_t n = 0;
    for (const auto& c : audio()->callsOf("playEffect")) n += c.path == "sound/s" + std::to_string(id) + ".mp3";
    return n;
  }
  // Counts direct children only. A lookup by name gives one node and would not show that a second
  // one with the same name had been added.
  static size_t childrenNamed(engine::Node* node, const std::string& name) {
    size_t n = 0;
    for (engine::Node* child : node->getChildren()) n += child->getName() == name;
    return n;
  }
  static std::string labelOf(engine::Node* root, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(find(root, name));
    return label != nullptr ? label->getString() : "<none>";
  }
  // A horizontal drag on empty ground, 1 point above the bottom of the screen.
  void drag(float fromX, float toX) {
    // The four calls share touch id 0, so they form one gesture. The first move goes half way, for
    // example 160 to 119.5 to 79 for drag(160, 79).
    touch.began(0, engine::Vec2(fromX, 1));
    touch.moved(0, engine::Vec2((fromX + toX) / 2, 1));
    touch.moved(0, engine::Vec2(toX, 1));
    touch.ended(0, engine::Vec2(toX, 1));
  }
  // Looks the box up anew at each call, so a test sees its state after a reply. The bar itself
  // must exist, as the chain does not check for null; a box that does not exist gives null.
  engine::Node* box(PVELevelSelectLayer* map, int n) {
    engine::Node* bar = map->getChildByName("prog_bg")->getChildByName("prog");
    return bar->getChildByName("stage_" + std::to_string(n));
  }
};

TEST_F(StageMap, PagesOfTenButtonsNamedAndTaggedForTheGuide) {
  // Both counts need three pages, 25 with a last page half full and 30 with it exactly full. 30
  // would show a page count that adds an empty fourth page.
  for (int count : {25, 30}) {
    SCOPED_TRACE(count);
    stages(count);
    // The map opens inside sentBy() so that the list request it makes on opening is recorded. The
    // pointer is then fetched through the static getter.
    const auto sent = sentBy([&] { open(); });
    PVELevelSelectLayer* map = PVELevelSelectLayer::getPVELevelSelectLayer();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 45);
    EXPECT_EQ(map->getPageCount(), 3);
    EXPECT_EQ(map->getCurPage(), 1);
    // Containers and pictures are tagged from 0, while getCurPage() counts from 1.
    for (int p = 0; p < 3; ++p) {
      engine::Node* container = map->getMapView()->getChildByTag(p);
      ASSERT_NE(container, nullptr);
      engine::Node* picture = container->getChildByName("pve_" + std::to_string(p));
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->getTag(), p);
      size_t buttons = 0;
      for (engine::Node* child : picture->getChildren()) {
        auto* button = dynamic_cast<CNodeButton*>(child);
        // Other nodes may lie on the picture beside the buttons; they are skipped and not counted.
        if (button == nullptr) continue;
        ++buttons;
        EXPECT_EQ(button->getName(), "button_" + std::to_string(button->getTag()));
        // Stage ids start at 1, hence the subtraction: stage 10 gives 9 / 10 = 0 and stays on the
        // first page, stage 11 gives 10 / 10 = 1.
        EXPECT_EQ((button->getTag() - 1) / 10, p);
        EXPECT_NE(button->getChildByName("name_lab"), nullptr);
      }
      // With 25 stages the last page holds 21 to 25, which is five buttons.
      EXPECT_EQ(buttons, count == 25 && p == 2 ? 5u : 10u);
    }
    // A stage of 0 asks for the page's container, any other for a stage button. Stage 14 lies on
    // page index 1, since 13 / 10 is 1.
    EXPECT_EQ(map->getUINode(1, 0), map->getMapView()->getChildByTag(1));
    EXPECT_EQ(map->getUINode(1, 14), map->stageButton(14));
    EXPECT_NE(scriptEvents().find("open 1020"), std::string::npos);
    // The map must go before the next count is tried, because the getter at the top of the loop
    // has to find the new map.
    map->removeFromParent();
    frames.step();
    EXPECT_NE(scriptEvents().find("close 1020"), std::string::npos);
  }
}

TEST_F(StageMap, WithoutTheStarBarItemsTheMapDoesNotOpen) {
  stages(5);
  // A configuration that parses but holds no items. The load itself must succeed, so that the null
  // map below comes from the missing items and not from a broken file.
  ui = std::make_unique<UIConfig>();
  ASSERT_TRUE(ui->loadText("<UIConfig/>", "ui.xml"));
  EXPECT_EQ(PVELevelSelectLayer::create(), nullptr);
  EXPECT_EQ(scene->getChildByName("PVELevelSelectLayer"), nullptr);
}

TEST_F(StageMap, DragPastEightPercentTurnsThePageAnythingLessSnapsBack) {
  stages(25);
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  // The threshold in points. On a screen 1000 wide it is 80: a drag from 160 to 80 moves exactly
  // 80 and snaps back, one from 160 to 79 moves 81 and turns the page.
  const float t = width * 0.08f;
  struct Case {
    float from, to;
    int page;
    const char* what;
  };
  // The cases run on one map and each starts on the page the one before left, so their order
  // matters: the pages go 1, 2, 1, 1, 2, 3, 3. Drags to the left go forward and start at twice the
  // threshold, which keeps their end on the screen.
  const Case cases[] = {{2 * t, t, 1, "exactly 8 %: back"},
                        {2 * t, t - 1, 2, "8 % and a point: next"},
                        {t, 2 * t + 1, 1, "previous"},
                        {t, 2 * t + 1, 1, "no page before the first: back"},
                        {2 * t, t - 1, 2, "next"},
                        {2 * t, t - 1, 3, "next"},
                        {2 * t, t - 1, 3, "no page after the last: back"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sound is expected once for each drag, also when the page snaps back, so the count is
    // taken again for each case.
    const size_t sounds = effectsOf(112);
    drag(c.from, c.to);
    EXPECT_EQ(map->getCurPage(), c.page);
    EXPECT_EQ(effectsOf(112), sounds + 1);
    // The page slides to its place over some frames; the position is read only after the slide has
    // had time to end. Page 2 then stands at minus one width, page 3 at minus two.
    frames.advance(0.3);
    EXPECT_NEAR(map->getMapView()->getInnerContainer()->getPositionX(), -width * (c.page - 1), 0.5f);
    // The left arrow is hidden on the first page and the right one on the third, the last of 25
    // stages.
    EXPECT_EQ(map->getLeftArrow()->isVisible(), c.page >= 2);
    EXPECT_EQ(map->getRightArrow()->isVisible(), c.page < 3);
  }
  // A tap is no drag: the map and the sound stay.
  const size_t sounds = effectsOf(112);
  drag(300, 301);
  EXPECT_EQ(effectsOf(112), sounds);
}

TEST_F(StageMap, OnePageNeverScrolls) {
  // Seven stages fit on one page of ten.
  stages(7);
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->getPageCount(), 1);
  // A drag to the left, the direction that goes forward on a longer map. Here the page, the
  // container and both hidden arrows must stay as they were.
  drag(400, 100);
  frames.advance(0.3);
  EXPECT_EQ(map->getCurPage(), 1);
  EXPECT_FLOAT_EQ(map->getMapView()->getInnerContainer()->getPositionX(), 0);
  EXPECT_FALSE(map->getLeftArrow()->isVisible());
  EXPECT_FALSE(map->getRightArrow()->isVisible());
}

TEST_F(StageMap, StageListColoursStarsAndMovesToTheNewestPageUnlessAGuideStageIsSet) {
  stages(25);
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // Eleven entries, because stage 11 is the first on page 2 and so makes that page the newest.
  // Stages 1 to 4 get 3, 1, 0 and 2 stars, one of each possible count.
  std::vector<int> stars(11, 3);
  stars[0] = 3;
  stars[1] = 1;
  stars[2] = 0;
  stars[3] = 2;
  // The empty braces mean no reward status for any page; the 4 is the number of free sweeps, which
  // must arrive in m_sweepTimes.
  deliver(map, 45, missionList(stars, {}, 4));
  EXPECT_EQ(map->getCurPage(), 2);
  EXPECT_EQ(IPublicData::m_sweepTimes, 4);
  EXPECT_EQ(IPublicData::m_pve_list.mission_list_size(), 11);
  // The slots that must be filled for stages 1 to 4. Stars fill from the right: one star takes
  // star3, two take star2 and star3.
  const std::vector<std::vector<const char*>> shown = {
      {"star1", "star2", "star3"}, {"star3"}, {}, {"star2", "star3"}};
  for (int id = 1; id <= 4; ++id) {
    SCOPED_TRACE(id);
    engine::Node* button = map->stageButton(id);
    ASSERT_NE(button, nullptr);
    // Each slot is compared both ways, so a star too many fails as well as a missing one.
    for (const char* slot : {"star1", "star2", "star3"}) {
      bool want = false;
      for (const char* s : shown[id - 1]) want = want || std::string(s) == slot;
      EXPECT_EQ(button->getChildByName(slot) != nullptr, want) << slot;
    }
  }
  // Stage 11 is the last one listed and therefore open; stage 12 has a button but no entry, so it
  // is locked.
  EXPECT_FALSE(map->isLock(11));
  EXPECT_TRUE(map->isLock(12));
  // The same list again (a second map's request) adds no star.
  deliver(map, 45, missionList(stars, {}, 4));
  EXPECT_EQ(childrenNamed(map->stageButton(1), "star3"), 1u);
  // A guide stage keeps the map on its page.
  EXPECT_EQ(map->getNodeByLevelID(3), map->stageButton(3));
  // The lookup of stage 3 has a side effect: it turned the map from page 2 to page 1, where that
  // stage lies. The list delivered next has eleven entries and would otherwise move the map to
  // page 2 again.
  EXPECT_EQ(map->getCurPage(), 1);
  deliver(map, 45, missionList(stars, {}, 4));
  EXPECT_EQ(map->getCurPage(), 1);
  // The ids just outside the 25 stages, one past the last and one before the first, give null.
  EXPECT_EQ(map->getNodeByLevelID(26), nullptr);
  EXPECT_EQ(map->getNodeByLevelID(0), nullptr);
}

TEST_F(StageMap, AFailedListKeepsTheGreyButtonsAndTheOldList) {
  stages(5);
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // The old list has one entry and the refused one two, so the size checked below tells which of
  // them was kept.
  IPublicData::m_pve_list = missionList({3});
  msg::pve_mission_list_reply refused = missionList({3, 3});
  // The reply is complete except for this error number, so nothing but the number can make the map
  // turn it down.
  refused.mutable_reply()->set_err_no(7);
  deliver(map, 45, refused);
  EXPECT_EQ(IPublicData::m_pve_list.mission_list_size(), 1);
  EXPECT_EQ(map->stageButton(1)->getChildByName("star3"), nullptr);
}

TEST_F(StageMap, StageTouchesGiveTheLevelTipThePromptOrThePopUp) {
  // The pair makes stage 3 open at level 5.
  stages(5, {{3, 5}});
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // One level short of what stage 3 asks for.
  IPublicData::m_nLv = 4;
  // Stages 1 to 3 are listed, so stage 4 is the first without an entry. The 1 for stage 2 is the
  // star count the pop-up must show below.
  deliver(map, 45, missionList({3, 1, 0}));
  // Listed but above the player's level: the tip.
  map->selectItemEvent(map->stageButton(3), kEnded);
  EXPECT_EQ(dialogText("desc_lab"), "Opens at level 5");
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  closeDialogs();
  // Not listed: prompt 573.
  CPromptMsg::m_lLastTime = 0;
  map->selectItemEvent(map->stageButton(4), kEnded);
  EXPECT_EQ(promptsOf(573), 1u);
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  // Listed and reachable: the pop-up with the stage's stars, and the guide hand goes.
  map->stageButton(2)->addChild(engine::Node::create(), 0, "guide_anim");
  // The touch runs inside sentBy() because the pop-up asks for its stage's information, request
  // 46, as it opens.
  const auto sent = sentBy([&] { map->selectItemEvent(map->stageButton(2), kEnded); });
  WipeOutLayer* popup = WipeOutLayer::getWipeOutLayer();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getStageID(), 2);
  EXPECT_EQ(popup->getStars(), 1);
  EXPECT_EQ(map->stageButton(2)->getChildByName("guide_anim"), nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 46);
}

TEST_F(StageMap, RewardBoxesSitByTheirStarsAndShowTheirState) {
  // Seven stages of three stars each make 21 the most this page can give.
  stages(7);
  // Each row begins with the page, the box and the stars it needs, here 7, 14 and 21.
  rewards({{1, 1, 7, 1, 100}, {1, 2, 14, 2, 200}, {1, 3, 21, 3, 300}});
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // The pair is page 1 with status 5, binary 101: bits 0 and 2 mark boxes 1 and 3 as claimed and
  // leave box 2 open. All 21 stars are earned, so box 2 can be claimed.
  deliver(map, 45, missionList({3, 3, 3, 3, 3, 3, 3}, {{1, 5}}));
  engine::Node* bar = map->getChildByName("prog_bg")->getChildByName("prog");
  const float w = bar->getContentSize().width;
  EXPECT_FLOAT_EQ(dynamic_cast<engine::ProgressTimer*>(bar)->getPercentage(), 100);
  EXPECT_EQ(labelOf(map, "star_prog_lab"), "21/21");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    engine::Node* b = box(map, n);
    ASSERT_NE(b, nullptr);
    // A box stands at its share of the page's stars: box n needs 7n of 21, which is n thirds of
    // the bar's width.
    EXPECT_NEAR(b->getPositionX(), w * n / 3.0f, 0.01f);
    const bool claimed = n != 2;
    EXPECT_EQ(b->getChildByName("claimed_sp") != nullptr, claimed);
    EXPECT_EQ(b->getChildByName("rewards_anim") != nullptr, !claimed);
    EXPECT_EQ(dynamic_cast<engine::ui::Widget*>(b)->isEnabled(), !claimed);
  }
  const auto sent = sentBy([&] { map->selectItemEvent(box(map, 2), kEnded); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 48);
  msg::get_pve_prog_rewards_send claim;
  ASSERT_TRUE(claim.ParseFromString(sent[0].body));
  EXPECT_EQ(claim.page(), 1);
  EXPECT_EQ(claim.rewards_stage(), 2);
  // The reply: box 2 claimed, the gold applied.
  msg::get_pve_prog_rewards_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_page(1);
  // 7 is binary 111, the old status 5 with the bit of box 2 added.
  reply.set_status(7);
  reply.mutable_resource()->set_gold(1234);
  // The reply is acted on because the touch above sent a claim that is still waiting for its
  // answer.
  deliver(map, 48, reply);
  EXPECT_EQ(IPublicData::m_nGold, 1234);
  EXPECT_NE(box(map, 2)->getChildByName("claimed_sp"), nullptr);
  EXPECT_EQ(box(map, 2)->getChildByName("rewards_anim"), nullptr);
}

TEST_F(StageMap, LockedBoxesAreGreyAndAClaimForAPageWithoutStatusIsKept) {
  stages(10);
  // Ten stages allow 30 stars. The list below gives 3 + 1 = 4, enough for box 1 at 3 stars but not
  // for box 2 at 30.
  rewards({{1, 1, 3, 1, 100}, {1, 2, 30, 2, 200}});
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // The list carries no reward status, so page 1 has no entry until the claim's answer adds one.
  deliver(map, 45, missionList({3, 1}));
  auto* locked = dynamic_cast<engine::ui::Widget*>(box(map, 2));
  ASSERT_NE(locked, nullptr);
  EXPECT_FALSE(locked->isEnabled());
  EXPECT_EQ(box(map, 2)->getChildByName("rewards_anim"), nullptr);
  EXPECT_NE(box(map, 1)->getChildByName("rewards_anim"), nullptr);
  // The claim must go out first, since an answer without one is ignored.
  ASSERT_EQ(sentBy([&] { map->selectItemEvent(box(map, 1), kEnded); }).size(), 1u);
  msg::get_pve_prog_rewards_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_page(1);
  reply.set_status(1);
  deliver(map, 48, reply);
  // The status of a page not yet in the list must be added, not dropped; otherwise box 1 would
  // look claimable again.
  ASSERT_EQ(IPublicData::m_pve_list.rewards_status_list_size(), 1);
  EXPECT_EQ(IPublicData::m_pve_list.rewards_status_list(0).page(), 1);
  EXPECT_EQ(IPublicData::m_pve_list.rewards_status_list(0).status(), 1);
  EXPECT_NE(box(map, 1)->getChildByName("claimed_sp"), nullptr) << "no longer claimable";
}

// A box's reward is paid and the box marked claimed only for a claim of the
// map's own, once however many copies of its answer come.
TEST_F(StageMap, OnlyTheAnswerToItsOwnClaimPaysTheBox) {
  struct Case {
    const char* name;
    bool claimed;  // the player touched box 2 first
    int goldAfter;
    size_t ignored;  // answers dropped with their line
  };
  // Each case delivers the same answer twice. Without a claim both copies are dropped; with one
  // claim the first copy uses it up and only the second is dropped.
  const Case cases[] = {
      {"no claim made: neither copy pays", false, 10, 2},
      {"one claim: the first copy pays, the second is dropped", true, 1234, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nGold = 10;
    stages(7);
    rewards({{1, 1, 7, 1, 100}, {1, 2, 14, 2, 200}});
    PVELevelSelectLayer* map = open();
    ASSERT_NE(map, nullptr);
    deliver(map, 45, missionList({3, 3, 3, 3, 3, 3, 3}));
    // The box can be claimed in both cases, so the player's touch is the only difference between
    // them.
    ASSERT_NE(box(map, 2)->getChildByName("rewards_anim"), nullptr) << "claimable";
    if (c.claimed) {
      ASSERT_EQ(sentBy([&] { map->selectItemEvent(box(map, 2), kEnded); }).size(), 1u);
    }
    msg::get_pve_prog_rewards_reply reply;
    reply.mutable_reply()->set_err_no(0);
    reply.set_page(1);
    reply.set_status(2);
    reply.mutable_resource()->set_gold(1234);
    // Capture starts after the claim, so the count covers just the two deliveries below.
    testsupport::LogCapture log;
    deliver(map, 48, reply);
    EXPECT_EQ(IPublicData::m_nGold, c.goldAfter);
    EXPECT_EQ(box(map, 2)->getChildByName("claimed_sp") != nullptr, c.claimed);
    IPublicData::m_nGold = 900;  // spent since: a second copy must not set it again
    deliver(map, 48, reply);
    EXPECT_EQ(IPublicData::m_nGold, 900);
    EXPECT_EQ(log.count("PVELevelSelectLayer: reply 48 with no request waiting, ignored"), c.ignored);
    // The map and the stored list go before the next case, or box 2 would start it already
    // claimed.
    map->removeFromParent();
    frames.step();
    IPublicData::m_pve_list.Clear();
  }
}

TEST_F(StageMap, BoxesOfAPageWithoutStagesStandAtTheLeftEnd) {
  // No stages means no stars to earn, so a box's share would be a division by zero. The boxes must
  // then stand at 0.
  stages(0);
  // The fourth number is the kind of reward: 1 has an icon, 9 has none.
  rewards({{1, 1, 5, 1, 100}, {1, 2, 9, 9, 100}});
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  deliver(map, 45, missionList({}));
  EXPECT_EQ(map->getCurrPageMaxStars(), 0);
  EXPECT_EQ(labelOf(map, "star_prog_lab"), "0/0");
  for (int n = 1; n <= 2; ++n) {
    ASSERT_NE(box(map, n), nullptr) << n;
    EXPECT_FLOAT_EQ(box(map, n)->getPositionX(), 0) << n;
  }
  EXPECT_NE(box(map, 1)->getChildByName("res_icon_sp"), nullptr);
  EXPECT_EQ(box(map, 2)->getChildByName("res_icon_sp"), nullptr) << "a kind without an icon";
  // Box bits: bit n - 1 for boxes up to 31; beyond, claimed.
  EXPECT_TRUE(PVELevelSelectLayer::isCanGetStageReward(0, 31));
  // Box 31 uses bit 30, the highest below the sign bit of a 32-bit int. Box 32 and box 0 have no
  // usable bit and count as claimed.
  EXPECT_FALSE(PVELevelSelectLayer::isCanGetStageReward(1 << 30, 31));
  EXPECT_FALSE(PVELevelSelectLayer::isCanGetStageReward(0, 32));
  EXPECT_FALSE(PVELevelSelectLayer::isCanGetStageReward(0, 0));
}

TEST_F(StageMap, TopBarShowsTheModelAtTheVipLevelOfTheGreaterOfTheTwo) {
  stages(3);
  IPublicData::m_nLv = 10;
  IPublicData::m_nStamina = 75;
  IPublicData::m_nVipLv = 2;
  // The buff is above the player's own VIP level 2, so the limits below must be those of VIP 5.
  IPublicData::m_nVip_lv_buff = 5;
  IPublicData::m_sweepTimes = 2;
  IPublicData::m_nGold = 500;
  // A capacity of 0 must give an empty bar and no division by zero. Steel is the opposite case:
  // 900 of 600 would be 150 % and is held at 100.
  IPublicData::m_nGoldStore = 0;
  IPublicData::m_nSteel = 900;
  IPublicData::m_nSteelStore = 600;
  IPublicData::m_nDiamond = 77;
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  // The labels take the values set above. With false no gain effect is added; the call with true
  // at the end adds one node.
  map->updateRes(false);
  // Stamina above the cap of 69 is shown as it is, not cut down.
  EXPECT_EQ(labelOf(map, "stamina_lab"), "75/69");
  EXPECT_EQ(labelOf(map, "sweep_lab"), "2/6") << "free sweeps of VIP 5";
  EXPECT_EQ(labelOf(map, "level_lab"), "10");
  EXPECT_EQ(labelOf(map, "gold_lab"), "500 ");
  EXPECT_EQ(labelOf(map, "diamond_lab"), "77 ");
  auto bar = [&](const char* name) {
    return dynamic_cast<engine::ProgressTimer*>(find(map, name))->getPercentage();
  };
  EXPECT_FLOAT_EQ(bar("gold_bar"), 0) << "no capacity";
  EXPECT_FLOAT_EQ(bar("steel_bar"), 100) << "at most full";
  // Purchases: three of VIP 5's six made, the fourth is priced.
  IPublicData::m_nStamina_buy = 3;
  map->selectEvent(find(map, "btn_buy_stamina"), kEnded);
  EXPECT_EQ(dialogText("desc_lab"),
            "Pay 160 for 200 stamina (3 of 6 bought today)");
  closeDialogs();
  // All six purchases are used, so the button explains this with message 69 and sends nothing.
  IPublicData::m_nStamina_buy = 6;
  const auto none = sentBy([&] { map->selectEvent(find(map, "btn_buy_stamina"), kEnded); });
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(dialogText("desc_lab"), CMsgTxt::getMsgTxt(69));
  closeDialogs();
  // The gain effect on the name plate.
  const size_t plates = map->getTopContainer()->getChildByTag(1001)->getChildrenCount();
  map->updateRes(true);
  EXPECT_EQ(map->getTopContainer()->getChildByTag(1001)->getChildrenCount(), plates + 1);
}

TEST_F(StageMap, HoldingTheNamePlateShowsTheStaminaPanelUntilTheFingerLifts) {
  stages(3);
  PVELevelSelectLayer* map = open();
  ASSERT_NE(map, nullptr);
  engine::Node* plate = find(map, "btn_staminaLayer");
  using T = engine::ui::Widget::TouchEventType;
  // A touch can end in two ways, and the panel must go in both, or a cancelled touch would leave
  // it on the screen.
  for (T end : {T::ENDED, T::CANCELED}) {
    map->selectEvent(plate, T::BEGAN);
    EXPECT_NE(scene->getChildByName("StaminaLayer"), nullptr);
    map->selectEvent(plate, end);
    EXPECT_EQ(scene->getChildByName("StaminaLayer"), nullptr);
  }
  map->selectEvent(find(map, "btn_exp"), kEnded);
  EXPECT_NE(scene->getChildByName("UserInfoLayer"), nullptr);
}

TEST_F(StageMap, StaminaPanelCountsItsOwnCopyOfTheCountdown) {
  // The cap at this level is 79, so 70 leaves nine points to regain.
  IPublicData::m_nLv = 20;
  IPublicData::m_nStamina = 70;
  IPublicData::m_nStamina_cd = 125;
  StaminaLayer* panel = StaminaLayer::create();
  ASSERT_NE(panel, nullptr);
  // One second brings 125 down to 124, shown as 00:02:04. The full time is 124 s for the running
  // point plus eight periods of 300 s, 2524 s or 00:42:04.
  frames.advance(1.0);
  EXPECT_EQ(panel->getNextLabel()->getString(), "Next point in 00:02:04");
  EXPECT_EQ(panel->getFullTimeLabel()->getString(), "Full in 00:42:04");
  EXPECT_FALSE(panel->getFullLabel()->isVisible());
  EXPECT_TRUE(panel->getTallFrame()->isVisible());
  panel->removeFromParent();
  // Not given yet (-1): counted as 0, so the first tick restarts a period.
  IPublicData::m_nStamina_cd = -1;
  panel = StaminaLayer::create();
  frames.advance(1.0);
  // The count starts at 0, so the tick begins a new period of 300 s and takes one second off it.
  EXPECT_EQ(panel->getCountdown(), 299);
  EXPECT_EQ(panel->getNextLabel()->getString(), "Next point in 00:04:59");
  panel->removeFromParent();
  // At the cap: the purchases and the full text on the short frame.
  IPublicData::m_nStamina = 79;
  // The panel is made anew, with stamina now at the cap of 79.
  panel = StaminaLayer::create();
  EXPECT_TRUE(panel->getFullLabel()->isVisible());
  EXPECT_FALSE(panel->getNextLabel()->isVisible());
  EXPECT_TRUE(panel->getShortFrame()->isVisible());
  EXPECT_FALSE(panel->getTallFrame()->isVisible());
  EXPECT_TRUE(panel->getBuyLabel()->isVisible());
}

}  // namespace
