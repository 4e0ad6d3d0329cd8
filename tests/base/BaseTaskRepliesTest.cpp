// The home base's task, achievement, activity and gift-code replies: the task
// panel's states, which replies stay silent on failure, the task reward's
// pop-up and its next request, the activity list and its screen, the
// activity reward on the open screen, and the gift code's prompts and reward
// lines. Replies go straight into the receiver; the requests they make are
// read back at the loopback server.
#include <climits>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "data/CMsgTxt.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "progression/CActivityLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;

msg::msg_reply Result(int err) {
  msg::msg_reply r;
  r.set_err_no(err);
  if (err != 0) r.set_err_msg("refused");
  return r;
}

// The activity screen as the base finds it open, telling what it was told.
class RecordingActivities : public CActivityLayer {
 public:
  void addItemGrayByActivityId(int id) override { calls.push_back("grey " + std::to_string(id)); }
  void updateActivityTip(int id, bool isMenuId) override {
    calls.push_back("tip " + std::to_string(id) + (isMenuId ? " menu" : " activity"));
  }
  std::vector<std::string> calls;
};

class BaseTaskReplies : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    CPromptMsg::m_lLastTime = 0;
    IPublicData::m_activityInfosReply.Clear();
    makeBase();
    base->pause();
  }
  void TearDown() override {
    IPublicData::m_activityInfosReply.Clear();
    IPublicData::m_nTaskUI_Type = 0;
    BaseTest::TearDown();
  }

  engine::Node* named(const char* name) const { return scene->getChildByName(name); }
  // Animations on the scene at the centre flourish's z-order.
  size_t centreFlourishes() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<CAnimation*>(child) != nullptr &&
           child->getLocalZOrder() == LAYER_TAG_PROMPT_Z;
    return n;
  }
  static msg::activity_info Activity(int id, int cur, int max, int status) {
    msg::activity_info a;
    a.set_id(id);
    a.set_parent_id(7);
    a.set_activity_id(id);
    a.set_max_num(max);
    a.set_curr_num(cur);
    a.set_reward_status(status);
    a.set_data_time("");
    a.set_name("activity " + std::to_string(id));
    return a;
  }
};

TEST_F(BaseTaskReplies, TheTaskChangePushSetsThePanelState) {
  engine::Node* panel = hud("task_show_btn");
  ASSERT_NE(panel, nullptr);
  struct Case {
    int type;
    bool visibleBefore;
    bool visibleAfter;
    bool guideOverAfter;  // m_bIsNewPlayerIsOver
  };
  const Case cases[] = {
      {0, true, false, false},
      {1, false, true, false},
      {2, false, false, true},  // the tutorial ends; visibility is not touched
      {2, true, true, true},
      {3, true, true, false},  // other values change nothing but the kept state
      {3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    panel->setVisible(c.visibleBefore);
    CBaseLayer::m_bIsNewPlayerIsOver = false;
    msg::push_task_change_send push;
    push.set_taskui_type(c.type);
    recv(61, push);
    EXPECT_EQ(panel->isVisible(), c.visibleAfter);
    EXPECT_EQ(CBaseLayer::m_bIsNewPlayerIsOver, c.guideOverAfter);
    EXPECT_EQ(IPublicData::m_nTaskUI_Type, c.type);
  }
}

TEST_F(BaseTaskReplies, FailedTaskAchievementAndNoticeRepliesAreSilent) {
  // 4005 is a code the shared error handler shows as prompt 330.
  msg::get_task_info_reply tasks;
  *tasks.mutable_reply() = Result(4005);
  tasks.set_type(1);
  tasks.set_taskui_type(1);
  msg::get_achievement_info_reply achievements;
  *achievements.mutable_reply() = Result(4005);
  msg::get_activity_notice_reply notices;
  *notices.mutable_reply() = Result(4005);
  auto* notice = notices.add_notice_list();
  notice->set_title("kept back");
  notice->set_date_des("Today");
  notice->set_content("none");
  IPublicData::m_nTaskUI_Type = 2;
  EXPECT_EQ(cmdsSentBy([&] {
              recv(60, tasks);
              recv(64, achievements);
              recv(263, notices);
            }),
            std::vector<int>{});
  frames.advance(0.2);
  EXPECT_EQ(promptsOf(330), 0u);
  EXPECT_EQ(named(CLoginNoticesLayer::kName), nullptr);
  EXPECT_EQ(IPublicData::m_nTaskUI_Type, 2);

  // The same code on a reply that is not silent shows the prompt.
  msg::get_activity_infos_reply activities;
  *activities.mutable_reply() = Result(4005);
  recv(260, activities);
  EXPECT_EQ(promptsOf(330), 1u);
}

TEST_F(BaseTaskReplies, ATaskRewardShowsItsPopupOnlyWhenAwaitedAndAsksAgainAboveId1) {
  struct Case {
    const char* what;
    int awaited;
    int id;
    int type;
    bool popup;
    std::vector<int> sent;
  };
  const std::vector<Case> cases = {
      {"the awaited main task", 1001, 1001, 1, true, {60}},
      {"another task: no pop-up, still asks again", 1001, 1002, 2, false, {60}},
      {"id 1 asks for nothing", 1, 1, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The claim makes the awaited id; its request goes out here.
    cmdsSentBy([&] { CCommonHandleMsg::getInstance()->sendGetTaskReward(1, c.awaited, true); });
    IPublicData::m_nGold = 0;
    IPublicData::m_nLv = 3;
    msg::get_task_reward_reply r;
    *r.mutable_reply() = Result(0);
    r.set_id(c.id);
    r.set_type(c.type);
    r.mutable_resource()->set_gold(70);
    r.mutable_resource()->set_lv(4);
    r.mutable_reward()->set_gold(70);
    const auto sent = sentBy([&] { recv(62, r); });
    std::vector<int> cmds;
    for (const auto& f : sent) cmds.push_back(f.cmd);
    EXPECT_EQ(cmds, c.sent);
    if (!sent.empty()) {
      msg::get_task_info_send asked;
      ASSERT_TRUE(asked.ParseFromString(sent[0].body));
      // A request for main tasks asks for all of them.
      EXPECT_EQ(asked.type(), c.type == 1 ? 0 : c.type);
    }
    EXPECT_EQ(IPublicData::m_nGold, 70);
    EXPECT_EQ(IPublicData::m_nLv, 4);
    engine::Node* popup = named(TaskRewardLayer::kName);
    EXPECT_EQ(popup != nullptr, c.popup);
    if (popup != nullptr) popup->removeFromParent();
  }
}

TEST_F(BaseTaskReplies, TheAchievementRewardAppliesItsResourcesWithTheFlourishAndAsksAgain) {
  IPublicData::m_nLv = 2;
  msg::get_achievement_reward_reply r;
  *r.mutable_reply() = Result(0);
  r.mutable_resource()->set_diamond(40);
  r.mutable_resource()->set_lv(3);
  int levelUps = 0;
  auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
      "levelUp", [&](engine::EventCustom*) { ++levelUps; });
  const size_t sounds = audio()->callsOf("playEffect").size();
  EXPECT_EQ(cmdsSentBy([&] { recv(66, r); }), std::vector<int>{64});
  engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
  EXPECT_EQ(IPublicData::m_nDiamond, 40);
  EXPECT_EQ(IPublicData::m_nLv, 3);
  EXPECT_EQ(levelUps, 0);  // no level-up event for an achievement's level
  EXPECT_EQ(centreFlourishes(), 1u);
  EXPECT_EQ(audio()->callsOf("playEffect").size(), sounds);  // and no sound
}

TEST_F(BaseTaskReplies, TheActivityListOpensTheScreenOnlyWhenTheButtonAskedForIt) {
  engine::Node* button = hud("activity_btn");
  ASSERT_NE(button, nullptr);
  *IPublicData::m_activityInfosReply.add_activity_infos_list() = Activity(1, 0, 5, 0);
  msg::get_activity_infos_reply list;
  *list.mutable_reply() = Result(0);
  *list.add_activity_infos_list() = Activity(2, 5, 5, 1);

  // A refresh without the mark: the list is kept, no screen, the mark shows.
  recv(260, list);
  ASSERT_EQ(IPublicData::m_activityInfosReply.activity_infos_list_size(), 1);
  EXPECT_EQ(IPublicData::m_activityInfosReply.activity_infos_list(0).id(), 2);
  EXPECT_EQ(CActivityLayer::getActivityLayer(), nullptr);
  EXPECT_NE(button->getChildByName("action_tip"), nullptr);

  // The button's press marks it and asks; the reply opens the screen once.
  EXPECT_EQ(
      cmdsSentBy([&] { base->selectEvent(button, engine::ui::Widget::TouchEventType::ENDED); }),
      std::vector<int>{260});
  EXPECT_EQ(button->getUserData(), reinterpret_cast<void*>(1));
  list.clear_activity_infos_list();
  recv(260, list);
  CActivityLayer* screen = CActivityLayer::getActivityLayer();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getName(), CActivityLayer::kName);
  EXPECT_EQ(screen->getLocalZOrder(), LAYER_TAG_POPUP_Z);
  EXPECT_EQ(button->getUserData(), nullptr);
  EXPECT_EQ(button->getChildByName("action_tip"), nullptr);  // nothing to collect now
  recv(260, list);
  size_t screens = 0;
  for (engine::Node* child : scene->getChildren()) screens += child->getTag() == LAYER_TAG_ACTIVITY;
  EXPECT_EQ(screens, 1u);

  // Its close button takes it away.
  engine::Node* close = find(screen, "close_btn");
  ASSERT_NE(close, nullptr);
  screen->selectEvent(close, engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  EXPECT_EQ(CActivityLayer::getActivityLayer(), nullptr);
}

TEST_F(BaseTaskReplies, AnActivityRewardReachesTheOpenScreenAndAPushMovesTheMark) {
  engine::Node* button = hud("activity_btn");
  ASSERT_NE(button, nullptr);
  auto* screen = engine::createNode<RecordingActivities>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(CActivityLayer::getActivityLayer(), screen);
  *IPublicData::m_activityInfosReply.add_activity_infos_list() = Activity(31, 1, 3, 0);

  msg::get_activity_reward_reply r;
  *r.mutable_reply() = Result(0);
  r.set_activity_id(31);
  r.mutable_resource()->set_steel(600);
  const size_t sounds = audio()->callsOf("playEffect").size();
  recv(261, r);
  EXPECT_EQ(IPublicData::m_nSteel, 600);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"grey 31", "tip 31 activity"}));
  EXPECT_EQ(centreFlourishes(), 1u);
  EXPECT_EQ(audio()->callsOf("playEffect").size(), sounds + 1);  // sound 125
  EXPECT_EQ(button->getChildByName("action_tip"), nullptr);

  // Progress pushed: the activity is complete, the mark shows (once).
  msg::push_activity_change_send push;
  auto* change = push.add_activity_change_list();
  change->set_id(31);
  change->set_curr_num(3);
  recv(262, push);
  recv(262, push);
  size_t marks = 0;
  for (engine::Node* child : button->getChildren()) marks += child->getName() == "action_tip";
  EXPECT_EQ(marks, 1u);
  EXPECT_EQ(screen->calls.size(), 2u);  // the open screen is not told of pushes

  // A failed claim leaves screen and resources as they were.
  *r.mutable_reply() = Result(12);
  r.mutable_resource()->set_steel(1);
  recv(261, r);
  EXPECT_EQ(IPublicData::m_nSteel, 600);
  EXPECT_EQ(screen->calls.size(), 2u);
}

TEST_F(BaseTaskReplies, GiftCodeRefusalsShowTheirPromptsOrNothing) {
  struct Case {
    int err;
    int prompt;  // 0: none
  };
  const Case cases[] = {{8005, 334}, {8006, 334}, {8007, 335}, {9000, 0}, {4005, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    CPromptMsg::m_lLastTime = 0;
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CPromptMsg*>(child) != nullptr) child->removeFromParent();
    IPublicData::m_nGold = 0;
    msg::get_exchange_cdkey_reply r;
    *r.mutable_reply() = Result(c.err);
    r.mutable_resource()->set_gold(5);
    recv(270, r);
    for (int picture : {334, 335, 330})
      EXPECT_EQ(promptsOf(picture), picture == c.prompt ? 1u : 0u) << picture;
    EXPECT_EQ(IPublicData::m_nGold, 0);
    EXPECT_EQ(named(TaskRewardLayer::kName), nullptr);
  }
}

TEST_F(BaseTaskReplies, AGiftCodeShowsWhatItGaveWithItsGeneralItems) {
  IPublicData::m_nLv = 5;
  msg::get_exchange_cdkey_reply r;
  *r.mutable_reply() = Result(0);
  r.mutable_resource()->set_gold(2500);
  r.mutable_add_resource()->set_gold(500);
  auto* spirit = r.add_spirits();
  spirit->set_type(2);
  spirit->set_num(3);
  auto* far = r.add_spirits();  // an out-of-range kind is drawn, not overflowed
  far->set_type(INT_MAX);
  far->set_num(1);
  auto* skill = r.add_skills();
  skill->set_id(7);
  skill->set_num(4);
  auto* book = r.add_books();
  book->set_type(1);
  book->set_num(6);
  recv(270, r);
  EXPECT_EQ(IPublicData::m_nGold, 2500);
  auto* popup = dynamic_cast<TaskRewardLayer*>(named(TaskRewardLayer::kName));
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> amounts;
  for (engine::Sprite* line : popup->getLines())
    for (engine::Node* child : line->getChildren())
      if (auto* label = dynamic_cast<engine::Label*>(child)) amounts.push_back(label->getString());
  // Gold, the two spirits, the skill book, the experience book.
  EXPECT_EQ(amounts, (std::vector<std::string>{"X 500", "X 3", "X 1", "X 4", "X 6"}));
  // Closing announces no level: the gift code gives no previous level.
  int levelUps = 0;
  auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
      "levelUp", [&](engine::EventCustom*) { ++levelUps; });
  IPublicData::m_nLv = 6;
  popup->endShow();
  frames.step();
  engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
  EXPECT_EQ(levelUps, 0);
}

}  // namespace
