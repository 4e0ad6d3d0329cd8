// The task screen: its three lists drawn from the player model in their
// orders, the claims and what the server is asked, the tips, the guide hook
// and the list replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "progression/CTaskLayer.h"
#include "support/NodeTree.h"
#include "progression/TaskRewardLayer.h"
#include "widgets/LayerTag.h"

namespace {

using engine::ui::Widget;
using Task = msg::get_task_info_reply::task_info;

// Fills the task lists in IPublicData, opens the task screen over them and checks the rows, the
// buttons and the frames sent. The screen draws from those lists and not from a reply's own rows,
// so a test that hands a reply straight to the screen with deliver() first puts the rows into the
// model itself. Progress and status are separate inputs: a row is finished when cur reaches max,
// while status 1 makes a task claimable and 2 marks a daily one as claimed. Each row built here
// carries 10 gold as its reward.
Task task(int id, int type, int cur, int max, int status) {
  Task t;
  t.set_id(id);
  t.set_type(type);
  t.set_title("task " + std::to_string(id));
  t.set_desc("do it");
  t.set_cond_item_cur(cur);
  t.set_cond_item_max(max);
  t.set_status(status);
  t.mutable_reward()->set_gold(10);
  return t;
}

class TaskScreen : public progressionkit::ProgressionTest {
 protected:
  // The lists are static and outlive the screen, so rows left in them would appear in the next
  // test.
  void TearDown() override {
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_task_info_everyday.Clear();
    IPublicData::m_task_achievement.Clear();
    ProgressionTest::TearDown();
  }
  CTaskLayer* open() {
    CTaskLayer* screen = CTaskLayer::create();
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // Ids in list order, which is top to bottom. A null list gives an empty result just as a list
  // without rows does, so tests that care check the pointer first.
  static std::vector<int> rowIds(engine::ui::ListView* list) {
    std::vector<int> ids;
    if (list != nullptr)
      for (Widget* row : list->getItems()) ids.push_back(row->getTag());
    return ids;
  }
  // Null when the panel has no such node or the node is not a button, since the cast passes a null
  // through.
  static engine::ui::Button* tabOf(CTaskLayer* s, const char* name) {
    return dynamic_cast<engine::ui::Button*>(find(s->getPanel(), name));
  }
  // Calls the handler directly with the end of a touch. Hit testing and the touch-enabled flag
  // play no part, so even a disabled button reaches the handler this way.
  static void press(CTaskLayer* s, engine::Node* node) {
    s->selectEvent(node, Widget::TouchEventType::ENDED);
  }
};

TEST_F(TaskScreen, ItOpensOnTheDevelopTabWithFinishedMainTasksFirstLatestOnTop) {
  for (const Task& t : {task(11, 1, 0, 2, 0), task(12, 1, 2, 2, 1), task(13, 1, 1, 2, 0),
                        task(14, 1, 3, 2, 1)})
    *IPublicData::m_task_info_main.add_task_list() = t;
  const auto sent = cmdsSentBy([&] { open(); });
  EXPECT_TRUE(sent.empty()) << "the screen asks nothing when it opens";
  // The pointer from open() was dropped in the lambda; finding the screen by its tag proves that
  // it added itself to the scene.
  auto* screen = dynamic_cast<CTaskLayer*>(scene->getChildByTag(LAYER_TAG_TASK));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getName(), "CTaskLayer");
  EXPECT_EQ(screen->getLocalZOrder(), LAYER_TAG_POPUP_Z);
  EXPECT_EQ(screen->getCurTab(), tabOf(screen, "task_develop_btn"));
  // The selected tab takes no touches, so a user cannot select it again.
  EXPECT_FALSE(screen->getCurTab()->isTouchEnabled());
  // Rows 12 (2 of 2) and 14 (3 of 2) are finished and come first in reverse of their stored order;
  // 11 and 13 are open and keep theirs.
  EXPECT_EQ(rowIds(screen->getList(1)), (std::vector<int>{14, 12, 11, 13}));
  // Finished rows carry the claim button (with their type as user data).
  engine::Node* claim = screen->getUINode(1, 14);
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->getName(), "task_info_operation_btn");
  // The user data is the number itself cast to a pointer, not an address; it must never be
  // dereferenced.
  EXPECT_EQ(claim->getUserData(), reinterpret_cast<void*>(1));
  EXPECT_EQ(screen->getUINode(1, 13), nullptr);
  // The develop tab has an unclaimed finished row; the others none.
  EXPECT_NE(tabOf(screen, "task_develop_btn")->getChildByName("tip_icon"), nullptr);
  EXPECT_EQ(tabOf(screen, "task_reward_btn")->getChildByName("tip_icon"), nullptr);
}

TEST_F(TaskScreen, DailyRowsShowClaimableThenOpenThenClaimedGreyedLast) {
  // E claimed and stored first; A, B, C finished; D open.
  for (const Task& t : {task(5, 2, 1, 1, 2), task(1, 2, 1, 1, 1), task(2, 2, 1, 1, 1),
                        task(3, 2, 1, 1, 1), task(4, 2, 0, 1, 0)})
    *IPublicData::m_task_info_everyday.add_task_list() = t;
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // Lists of unopened tabs are null, so code that reads one has to allow for that.
  EXPECT_EQ(screen->getList(2), nullptr) << "built at its first showing";
  const auto sent = cmdsSentBy([&] { press(screen, tabOf(screen, "task_reward_btn")); });
  EXPECT_TRUE(sent.empty()) << "a list with rows is not asked for";
  EXPECT_EQ(screen->getCurTab(), tabOf(screen, "task_reward_btn"));
  EXPECT_TRUE(tabOf(screen, "task_develop_btn")->isTouchEnabled());
  // Leaving a tab hides its list and keeps it.
  EXPECT_FALSE(screen->getList(1)->isVisible());
  ASSERT_NE(screen->getList(2), nullptr);
  EXPECT_TRUE(screen->getList(2)->isVisible());
  // The stored order is 5, 1, 2, 3, 4. The claimable 1, 2, 3 are reversed to 3, 2, 1, the open 4
  // follows, and the claimed 5 goes last although it was stored first.
  EXPECT_EQ(rowIds(screen->getList(2)), (std::vector<int>{3, 2, 1, 4, 5}));
  // A claimed row keeps its button, but greyed, retitled and closed to touches.
  auto* claimed = dynamic_cast<engine::ui::Button*>(screen->getUINode(2, 5));
  ASSERT_NE(claimed, nullptr);
  EXPECT_EQ(claimed->getTitleText(), "Claimed");
  EXPECT_FALSE(claimed->isTouchEnabled());
  EXPECT_TRUE(claimed->isNormalRendererGrey());
  auto* ready = dynamic_cast<engine::ui::Button*>(screen->getUINode(2, 3));
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->getTitleText(), "Claim");
  EXPECT_FALSE(ready->isNormalRendererGrey());
  EXPECT_NE(tabOf(screen, "task_reward_btn")->getChildByName("tip_icon"), nullptr);
}

TEST_F(TaskScreen, AClaimGoesOutOnlyForAFinishedRowAtStatusOneAndTheRewardFollows) {
  // The home base has to exist before the claim, because it is what handles reply 62 further down.
  makeBase();
  *IPublicData::m_task_info_everyday.add_task_list() = task(2001, 2, 1, 1, 1);
  *IPublicData::m_task_info_everyday.add_task_list() = task(2002, 2, 1, 1, 0);
  *IPublicData::m_task_info_main.add_task_list() = task(1001, 1, 2, 2, 0);
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // A finished main task whose status is not 1 shows its button, but sends nothing.
  ASSERT_NE(screen->getUINode(1, 1001), nullptr);
  // Row 1001 has 2 of 2 but status 0: the progress decides whether the button is drawn, the status
  // whether a press sends the claim.
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, screen->getUINode(1, 1001)); }).empty());
  press(screen, tabOf(screen, "task_reward_btn"));
  // The same rule on the daily list: 2002 is at 1 of 1 with status 0.
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, screen->getUINode(2, 2002)); }).empty());

  const auto frames = sentBy([&] { press(screen, screen->getUINode(2, 2001)); });
  // Stops the test when nothing was sent, since the next lines index the first frame.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cmd, 62);
  msg::get_task_reward_send claim;
  ASSERT_TRUE(claim.ParseFromString(frames[0].body));
  EXPECT_EQ(claim.id(), 2001);
  EXPECT_EQ(claim.type(), 2);

  // The home base answers the reply: pop-up, then the daily list again.
  msg::get_task_reward_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_id(2001);
  reply.set_type(2);
  reply.mutable_reward()->set_diamond(5);
  // The reply takes the session's route here and not deliver(), so that the home base gets it. The
  // frames caught are the ones its handling causes.
  const auto again = sentBy([&] { recv(62, reply); });
  EXPECT_NE(scene->getChildByName(TaskRewardLayer::kName), nullptr);
  ASSERT_EQ(again.size(), 1u);
  // Claiming changes the row on the server, so the list of the claimed type, 2, is asked for
  // again.
  EXPECT_EQ(again[0].cmd, 60);
  msg::get_task_info_send list;
  ASSERT_TRUE(list.ParseFromString(again[0].body));
  EXPECT_EQ(list.type(), 2);
}

TEST_F(TaskScreen, AnEmptyDailyTabAsksAtEachOpeningAndTheReplyShowsIt) {
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // No reply comes between the two passes, so the list is still empty the second time and the
  // request has to go out again.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    const auto frames = sentBy([&] { press(screen, tabOf(screen, "task_reward_btn")); });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, 60);
    msg::get_task_info_send ask;
    ASSERT_TRUE(ask.ParseFromString(frames[0].body));
    EXPECT_EQ(ask.type(), 2);
    // Goes back to the first tab, so that the next pass opens the daily tab anew.
    press(screen, tabOf(screen, "task_develop_btn"));
  }
  // An empty achievement tab asks for 64 likewise.
  EXPECT_EQ(cmdsSentBy([&] { press(screen, tabOf(screen, "task_achievement_btn")); }),
            std::vector<int>{64});
  // The daily list arrives (stored by the global receiver first) while the
  // achievements are selected: it is rebuilt and shown all the same.
  *IPublicData::m_task_info_everyday.add_task_list() = task(7, 2, 0, 3, 0);
  msg::get_task_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_type(2);
  *reply.add_task_list() = task(7, 2, 0, 3, 0);
  // Reaches the screen alone and skips the global receiver, which is why the row was put into the
  // model by hand above.
  deliver(screen, 60, reply);
  ASSERT_NE(screen->getList(2), nullptr);
  EXPECT_TRUE(screen->getList(2)->isVisible());
  EXPECT_EQ(rowIds(screen->getList(2)), std::vector<int>{7});
  // The reply makes the daily list visible without moving the selection, so the selected tab and a
  // shown list can differ here.
  EXPECT_EQ(screen->getCurTab(), tabOf(screen, "task_achievement_btn"));
  // The guide gets nothing for an unfinished row.
  EXPECT_EQ(screen->getUINode(2, 7), nullptr);
  // An id that no row has and, below, a list number that does not exist both give null instead of
  // failing.
  EXPECT_EQ(screen->getUINode(2, 99), nullptr);
  EXPECT_EQ(screen->getUINode(5, 7), nullptr);
}

TEST_F(TaskScreen, AchievementClaimsCarryTheLevelAndNeedAFinishedRow) {
  auto* a = IPublicData::m_task_achievement.add_achievement_list();
  a->set_id(31);
  a->set_level(4);
  a->set_cond_item_cur(5);
  a->set_cond_item_max(5);
  // Unlike a task, an achievement with status 0 can be claimed: 5 of 5 is enough.
  a->set_status(0);
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  press(screen, tabOf(screen, "task_achievement_btn"));
  engine::Node* claim = screen->getUINode(3, 31);
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->getName(), "achievement_operation_btn");
  // For achievements the button's user data carries the level, where task rows carry their type.
  EXPECT_EQ(claim->getUserData(), reinterpret_cast<void*>(4));
  const auto frames = sentBy([&] { press(screen, claim); });
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cmd, 66);
  msg::get_achievement_reward_send sent;
  ASSERT_TRUE(sent.ParseFromString(frames[0].body));
  EXPECT_EQ(sent.id(), 31);
  EXPECT_EQ(sent.level(), 4);
  // Progress taken back (a later list): nothing goes out.
  a->set_cond_item_cur(1);
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, claim); }).empty());
  // A refused list is reported and leaves the list as it is.
  msg::get_achievement_info_reply refused;
  // A non-zero error number marks the reply as refused; it brings a dialog, and row 31 stays.
  refused.mutable_reply()->set_err_no(12);
  refused.mutable_reply()->set_err_msg("refused");
  deliver(screen, 64, refused);
  EXPECT_NE(dialog(), nullptr);
  EXPECT_EQ(rowIds(screen->getList(3)), std::vector<int>{31});
}

TEST_F(TaskScreen, ARowShowsAtMostTwoRewardKindsInTheirOrder) {
  // The gold from task() plus the three amounts below make four kinds, set in an order that
  // differs from the one shown.
  Task t = task(9, 1, 0, 1, 0);
  t.mutable_reward()->set_steel(30);
  t.mutable_reward()->set_diamond(5);
  t.mutable_reward()->set_exp(7);
  *IPublicData::m_task_info_main.add_task_list() = t;
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> amounts;
  // A std::function and not a plain auto lambda, because the walk calls itself by name.
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (n->getName() == "amount")
      if (auto* l = dynamic_cast<engine::Label*>(n)) amounts.push_back(l->getString());
    for (engine::Node* c : n->getChildren()) walk(c);
  };
  walk(screen->getList(1));
  // Diamonds come before gold although gold was set first. Those two fill both places, so the 7
  // exp is left out along with the steel. The leading space is part of the label's text.
  EXPECT_EQ(amounts, (std::vector<std::string>{" 5", " 10"}));  // diamonds, gold; not steel
}

// Twelve main tasks scrolled to the end, then a list of five: the refill
// (every row removed, five added, in one frame) starts at the list's top,
// its first row at the view's upper edge, as a refill laid out at each
// change would.
TEST_F(TaskScreen, AShorterListRedrawnWhileScrolledToItsEndStartsAtItsTop) {
  // Twelve rows of 90 with 11 margins of 10 are 1190 high, far more than the view, so there is an
  // end to scroll to.
  for (int i = 0; i < 12; ++i) *IPublicData::m_task_info_main.add_task_list() = task(100 + i, 1, 0, 2, 0);
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  engine::ui::ListView* list = screen->getList(1);
  ASSERT_NE(list, nullptr);
  // Lets the list lay out its rows first; a jump before that would work with an unfinished height.
  frames.step();
  list->jumpToBottom();
  frames.step();
  // The inner container's y is 0 at the bottom of the list and negative above it, down to view
  // height minus inner height at the top.
  ASSERT_EQ(list->getInnerContainer()->getPositionY(), 0.f) << "at the end";

  IPublicData::m_task_info_main.Clear();
  msg::get_task_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  // Type 0 also refreshes the main list, although the rows themselves are of type 1.
  reply.set_type(0);
  for (int i = 0; i < 5; ++i) {
    *IPublicData::m_task_info_main.add_task_list() = task(200 + i, 1, 0, 2, 0);
    *reply.add_task_list() = task(200 + i, 1, 0, 2, 0);
  }
  deliver(screen, 60, reply);
  frames.step();
  ASSERT_EQ(rowIds(list), (std::vector<int>{200, 201, 202, 203, 204}));
  // Five rows of 90 with margins of 10 in a view of 320: 170 to scroll.
  const float viewHeight = list->getContentSize().height;
  const float innerHeight = list->getInnerContainer()->getContentSize().height;
  EXPECT_EQ(innerHeight, 5 * 90 + 4 * 10);
  // 320 - 490 = -170. A scroll position left over from the longer list would still be 0.
  EXPECT_EQ(list->getInnerContainer()->getPositionY(), viewHeight - innerHeight) << "at the top";
  Widget* first = list->getItem(0);
  // The row's top edge in view coordinates: container offset, plus the row's position, plus the
  // part of its height above the anchor. With an anchor of 0.5 and a position of 445 this is -170
  // + 445 + 45 = 320.
  const float firstTop = list->getInnerContainer()->getPositionY() + first->getPositionY() +
                         (1 - first->getAnchorPoint().y) * first->getContentSize().height;
  EXPECT_EQ(firstTop, viewHeight) << "the first row at the view's upper edge";
}

TEST_F(TaskScreen, TheCloseButtonRemovesTheScreenAndARemovedScreenIgnoresReplies) {
  CTaskLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // Keeps the screen alive after the scene lets go of it, so that the reply and getList() below
  // still have a valid object.
  auto held = engine::hold(screen);
  press(screen, find(screen, "task_clost_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TASK), nullptr);
  *IPublicData::m_task_info_main.add_task_list() = task(3, 1, 1, 1, 1);
  msg::get_task_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_type(0);
  // The model now holds row 3, so a removed screen that redrew on this reply would show it.
  deliver(screen, 60, reply);
  EXPECT_TRUE(rowIds(screen->getList(1)).empty());
}

}  // namespace
