// The activities screen: which entries its menu lists and in what order,
// the selection and the red tips, the pages (rows and their order, claims,
// recharge packs, the description's dates), the feedback and gift-code
// pages and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "data/ConfigTable.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/CPromptMsg.h"
#include "data/CActivityOutlineXml.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "progression/CActivityLayer.h"
#include "progression/VIPLayer.h"
#include "support/TouchInjector.h"
#include "widgets/LayerTag.h"

namespace {

using engine::ui::Button;
using engine::ui::ListView;
using engine::ui::Widget;
using progressionkit::StartRecordBuilder;

// One number serves as both the record id and the activity id, so a test can find a row by the id
// it passed here. Status as the tests use it: 0 is not claimable yet, 1 is ready, 2 is claimed.
// The reward stays empty; tests that need one fill it in afterwards.
msg::activity_info activity(int parent, int id, int cur, int max, int status) {
  msg::activity_info a;
  a.set_id(id);
  a.set_parent_id(parent);
  a.set_activity_id(id);
  a.set_max_num(max);
  a.set_curr_num(cur);
  a.set_reward_status(status);
  a.set_name("activity " + std::to_string(id));
  return a;
}

// The screen reads two inputs, the outline table in the scene and the static activity reply. A
// test fills both through outline() and add() before CActivityLayer::create(), since the menu and
// the first page are already built when create() returns.
class ActivityScreen : public progressionkit::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // The reply is static and outlives a test, so records from an earlier one would otherwise show
    // up in this menu.
    IPublicData::m_activityInfosReply.Clear();
    // Also static: the time of the last prompt would carry over from the test before.
    CPromptMsg::m_lLastTime = 0;
  }
  void TearDown() override {
    IPublicData::m_activityInfosReply.Clear();
    // The dispatcher is a singleton, so a field left attached could still be its delegate in the
    // next test. It is detached before the base teardown runs.
    if (engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate() != nullptr)
      engine::ui::IMEDispatcher::getInstance()->detach(
          engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate());
    ProgressionTest::TearDown();
  }
  // The outline table: rows of {Fid, Fshow_type, Fdesc}.
  void outline(const std::vector<std::vector<std::string>>& rows) {
    // One outline table at a time: the earlier one leaves its parent before the new one is added
    // under the same tag.
    if (CActivityOutlineXml* old = CActivityOutlineXml::getActivityOutlineXml()) old->removeFromParent();
    std::vector<StartRecordBuilder::Row> dumped;
    // Columns 0 and 1 are required and are read without a size check. The description and image
    // may be left out and then load as empty text, so {"5", "1"} becomes id 5, show type 1, name
    // "menu 5".
    for (const auto& r : rows)
      dumped.push_back({{"Fid", r[0]},
                        {"Fshow_type", r[1]},
                        {"Fname", "menu " + r[0]},
                        {"Fimage", r.size() > 3 ? r[3] : ""},
                        {"Fdesc", r.size() > 2 ? r[2] : ""}});
    auto* table = new CActivityOutlineXml();
    // The qualified call runs the plain node set-up and not an override in the table class; the
    // rows then come from the text built above. A failed ASSERT leaves this helper but not the
    // test that called it.
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(StartRecordBuilder::dump(dumped), "t_dict_activity_outline.xml"));
    table->setTag(ConfigTable::TAG_ACTIVITY_OUTLINE_XML);
    table->autorelease();
    scene->addChild(table);
  }
  // Appends, so the order of the add() calls is the order of the records in the reply. Nothing
  // filters duplicates: the same activity added twice is there twice.
  void add(const msg::activity_info& a) { *IPublicData::m_activityInfosReply.add_activity_infos_list() = a; }
  // Gives the tags in display order: menu ids for the menu, activity ids for the activity rows of
  // a page. A null list gives an empty vector, so tests that must tell a missing page from an
  // empty one check the pointer first.
  static std::vector<int> tags(ListView* list) {
    std::vector<int> out;
    if (list != nullptr)
      for (Widget* item : list->getItems()) out.push_back(item->getTag());
    return out;
  }
  // Null when the menu has no button of that name or the node found is not a Button.
  static Button* menuButton(CActivityLayer* s, int menuId) {
    return dynamic_cast<Button*>(find(s->getMenu(), CActivityLayer::menuButtonName(menuId)));
  }
  // Calls the screen's handler directly with an ENDED event. No hit test takes place and the
  // button's touch flag is not consulted, so a press that sends nothing was refused by the handler
  // itself.
  static void press(CActivityLayer* s, engine::Node* node) {
    ASSERT_NE(node, nullptr);
    s->selectEvent(node, Widget::TouchEventType::ENDED);
  }
  // Matches the row's tag to the activity id and returns null when no row has it. The page must
  // already be built, because getPage() is used without a null check.
  static Button* rowButton(CActivityLayer* s, int menuId, int activityId) {
    for (Widget* row : s->getPage(menuId)->getItems())
      if (row->getTag() == activityId)
        return dynamic_cast<Button*>(row->getChildByName("activity_operation_btn"));
    return nullptr;
  }
};

TEST_F(ActivityScreen, TheMenuListsOpenActivitiesInTableOrderAndTheTwoFixedPages) {
  outline({{"5", "1"}, {"3", "1"}, {"7", "1"}, {"9", "1"}, {"100000", "100"}, {"100001", "101"}});
  add(activity(3, 31, 0, 5, 0));   // in progress
  add(activity(5, 51, 5, 5, 2));   // claimed ...
  add(activity(5, 52, 5, 5, 1));   // ... and one ready: listed
  add(activity(7, 71, 5, 5, 2));   // all claimed: not listed
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(CActivityLayer::getActivityLayer(), screen);
  EXPECT_EQ(screen->getTag(), LAYER_TAG_ACTIVITY);
  // Table order wins over reply order: 5 comes before 3 although the record for 3 was added first.
  // Menu 7 drops out because its one activity is claimed, menu 9 because it has no activity; the
  // two fixed pages need none.
  EXPECT_EQ(tags(screen->getMenu()), (std::vector<int>{5, 3, 100000, 100001}));
  // The first entry is selected: highlighted, untouchable, its page shown.
  Button* first = menuButton(screen, 5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(screen->getSelectBtn(), first);
  EXPECT_TRUE(first->isHighlighted());
  EXPECT_FALSE(first->isTouchEnabled());
  ASSERT_NE(screen->getPage(5), nullptr);
  EXPECT_TRUE(screen->getPage(5)->isVisible());
  // A page is built when its entry is first selected, so menu 3 has none yet.
  EXPECT_EQ(screen->getPage(3), nullptr);
  // Only menu 5 has a ready activity: its tip.
  EXPECT_NE(first->getChildByName("tip_icon"), nullptr);
  EXPECT_EQ(menuButton(screen, 3)->getChildByName("tip_icon"), nullptr);

  // Another entry: the first takes touches again, its page hides; back to
  // it, the same page shows again, not rebuilt.
  ListView* page5 = screen->getPage(5);
  press(screen, menuButton(screen, 3));
  EXPECT_TRUE(first->isTouchEnabled());
  EXPECT_FALSE(first->isHighlighted());
  EXPECT_FALSE(page5->isVisible());
  ASSERT_NE(screen->getPage(3), nullptr);
  EXPECT_TRUE(screen->getPage(3)->isVisible());
  press(screen, first);
  EXPECT_EQ(screen->getPage(5), page5);
  EXPECT_TRUE(page5->isVisible());
  EXPECT_FALSE(screen->getPage(3)->isVisible());
  // Counts the panel's children by name, because getPage() returns a single page and would not
  // reveal a second one of the same name.
  size_t pages = 0;
  for (engine::Node* child : screen->getPanel()->getChildren())
    pages += child->getName() == CActivityLayer::pageName(5);
  EXPECT_EQ(pages, 1u);
}

TEST_F(ActivityScreen, WithoutTheirOutlineRowsTheFixedPagesAreNotListed) {
  outline({{"2", "3"}});
  add(activity(2, 21, 0, 1, 0));
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(tags(screen->getMenu()), std::vector<int>{2});
  // A page of show type 3 is empty but has its close button.
  EXPECT_TRUE(screen->getPage(2)->getItems().empty());
  EXPECT_NE(screen->getPanel()->getChildByName("close_btn"), nullptr);
  // Removing the only entry leaves nothing selected and hides its page.
  screen->removeMenuItemById(2);
  EXPECT_TRUE(tags(screen->getMenu()).empty());
  EXPECT_EQ(screen->getSelectBtn(), nullptr);
  // The page object outlives its menu entry: getPage(2) still returns it, hidden.
  EXPECT_FALSE(screen->getPage(2)->isVisible());
}

// Rows fall into three groups: ready, running, claimed. Within the first two the record added last
// comes first, here also the one with the highest id: 1005, 1002, then 1003, 1001, then 1004.
TEST_F(ActivityScreen, RowsShowReadyThenRunningLatestFirstThenClaimedUnderLogoAndDescription) {
  outline({{"4", "1", "From %s to %s only", "logo_4"}});
  // The outline row says "logo_4" while the frame is registered as "logo_4.png". It has to be in
  // the cache before the screen is created, as the page is built then.
  engine::SpriteFrameCache::getInstance()->addSpriteFrame(
      engine::SpriteFrame::create("", engine::Rect(0, 0, 40, 20)), "logo_4.png");
  // A running, B ready, C running, D claimed, E ready.
  add(activity(4, 1001, 0, 3, 0));
  add(activity(4, 1002, 3, 3, 1));
  add(activity(4, 1003, 1, 3, 0));
  add(activity(4, 1004, 3, 3, 2));
  // The count may pass its maximum: 4 of 3 with status 1 is still an ordinary ready row titled
  // "Claim".
  add(activity(4, 1005, 4, 3, 1));
  auto* date = IPublicData::m_activityInfosReply.add_activity_datetime_list();
  // The date record is tied to the menu id, not to an activity. The start time is cut at the
  // space, "2026-12-01 00:00:00" to "2026-12-01"; the end has no time part and is used as it is.
  date->set_parent_id(4);
  date->set_start_time("2026-12-01 00:00:00");
  date->set_end_time("2026-12-31");
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  ListView* page = screen->getPage(4);
  ASSERT_NE(page, nullptr);
  const std::vector<int> order = tags(page);
  // Two leading items, logo and description, plus five activity rows. This must be an ASSERT,
  // since the next check starts at begin() + 2 and a shorter list would put that past the end.
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(std::vector<int>(order.begin() + 2, order.end()),
            (std::vector<int>{1005, 1002, 1003, 1001, 1004}));
  auto* desc = dynamic_cast<engine::Label*>(find(page->getItems()[1], "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->getString(), "From 2026-12-01 to 2026-12-31 only");
  EXPECT_EQ(rowButton(screen, 4, 1005)->getTitleText(), "Claim");
  EXPECT_EQ(rowButton(screen, 4, 1001)->getTitleText(), "In progress");
  Button* claimed = rowButton(screen, 4, 1004);
  EXPECT_EQ(claimed->getTitleText(), "Claimed");
  EXPECT_FALSE(claimed->isTouchEnabled());
  EXPECT_TRUE(claimed->isNormalRendererGrey());
  EXPECT_FALSE(rowButton(screen, 4, 1002)->isNormalRendererGrey());
}

// descText() is static and needs neither a screen nor an outline row, just the format, the menu id
// and the date records in the reply.
TEST_F(ActivityScreen, TheDescriptionTakesTheDatesOnlyWhenItAsksForExactlyTwoTexts) {
  struct Case {
    const char* desc;
    bool dated;
    const char* shown;
  };
  const Case cases[] = {
      {"From %s to %s", true, "From 2027-01-02 to 2027-02-03"},
      {"From %s to %s", false, "From %s to %s"},       // no date record: unchanged
      {"Ends %d", true, "Ends %d"},                    // an integer never passed: raw
      {"%s %s %s", true, "%s %s %s"},                  // a third text never passed: raw
      {"No dates here", true, "No dates here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // Clearing for every case keeps a date record of the previous case from dating the undated
    // one.
    IPublicData::m_activityInfosReply.Clear();
    if (c.dated) {
      auto* d = IPublicData::m_activityInfosReply.add_activity_datetime_list();
      d->set_parent_id(8);
      d->set_start_time("2027-01-02 10:00");
      d->set_end_time("2027-02-03");
    }
    EXPECT_EQ(CActivityLayer::descText(c.desc, 8), c.shown);
  }
}

// The claim's whole path: the press sends command 261 with the activity id, and the reply with the
// same id updates the stored record, the row, its place in the list and the menu tip.
TEST_F(ActivityScreen, AClaimGoesOutOnlyWhenReadyAndTheAnswerGreysTheRowAndMovesItLast) {
  makeBase();
  outline({{"6", "1"}});
  add(activity(6, 61, 2, 2, 0));   // complete, status 0: title 510, no claim
  add(activity(6, 62, 2, 2, 1));   // ready
  add(activity(6, 63, 0, 2, 0));   // running
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  // 61 has its full count, 2 of 2, and stands before 63 although it was added earlier, so it is
  // not sorted among the running rows.
  EXPECT_EQ(tags(screen->getPage(6)), (std::vector<int>{62, 61, 63}));
  // The title follows the count but the claim follows the status: 61 reads "Claim", yet pressing
  // it sends nothing while its status is 0.
  EXPECT_EQ(rowButton(screen, 6, 61)->getTitleText(), "Claim");
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, rowButton(screen, 6, 61)); }).empty());
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, rowButton(screen, 6, 63)); }).empty());
  EXPECT_NE(menuButton(screen, 6)->getChildByName("tip_icon"), nullptr);

  const auto frames = sentBy([&] { press(screen, rowButton(screen, 6, 62)); });
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cmd, 261);
  msg::get_activity_reward_send claim;
  ASSERT_TRUE(claim.ParseFromString(frames[0].body));
  EXPECT_EQ(claim.activity_id(), 62);

  // err_no 0 means success. The activity id in the reply tells the screen which row to change.
  msg::get_activity_reward_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_activity_id(62);
  recv(261, reply);
  EXPECT_EQ(tags(screen->getPage(6)), (std::vector<int>{61, 63, 62}));
  // Looked up again after the reply, because the list has been reordered.
  Button* done = rowButton(screen, 6, 62);
  EXPECT_FALSE(done->isTouchEnabled());
  EXPECT_TRUE(done->isNormalRendererGrey());
  EXPECT_EQ(done->getTitleText(), "Claim");  // keeps its title
  msg::activity_info stored;
  // Copies the record into stored and returns whether it was found. Its status has gone from 1 to
  // 2 in the shared data, not just on the row. 61 still has status 0, which does not count as
  // ready for the menu tip.
  ASSERT_TRUE(CActivityLayer::getActivityById(62, stored));
  EXPECT_EQ(stored.reward_status(), 2);
  // The last ready activity claimed: the entry's tip goes.
  EXPECT_EQ(menuButton(screen, 6)->getChildByName("tip_icon"), nullptr);
}

// The packs are the activities with ids 1 and 2 under the menu entry. The page stays empty if
// either is missing or both are claimed; otherwise a single item holds both buttons.
TEST_F(ActivityScreen, ThePacksPageNeedsBothPacksAndShowsAClaimedOneDisabled) {
  struct Case {
    const char* name;
    std::vector<msg::activity_info> packs;
    size_t items;
  };
  auto pack = [](int id, int status) {
    msg::activity_info a = activity(2, id, 0, 1, status);
    a.mutable_reward()->set_diamond(10);
    return a;
  };
  // The last case also carries activity 9, which the loop adds too. The page still has one item,
  // so activities other than the two packs add no rows here.
  const Case cases[] = {{"pack 1 missing", {pack(2, 0)}, 0},
                        {"pack 2 missing", {pack(1, 0)}, 0},
                        {"both claimed", {pack(1, 2), pack(2, 2)}, 0},
                        {"one claimed", {pack(1, 2), pack(2, 0), activity(2, 9, 0, 1, 0)}, 1}};
  outline({{"2", "2"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_activityInfosReply.Clear();
    // With both packs claimed and nothing else open, the menu would drop the entry and there would
    // be no page to examine.
    add(activity(2, 9, 0, 1, 0));  // keeps the entry listed
    for (const msg::activity_info& p : c.packs) add(p);
    CActivityLayer* screen = CActivityLayer::create();
    ASSERT_NE(screen, nullptr);
    ListView* page = screen->getPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getItems().size(), c.items);
    // Pack 1 has status 2 and pack 2 status 0, so the first button is grey and dead while the
    // second still takes touches.
    if (c.items == 1) {
      auto* six = dynamic_cast<Button*>(find(page, "recharge_six_rmb"));
      auto* thirty = dynamic_cast<Button*>(find(page, "recharge_thirty_rmb"));
      ASSERT_NE(six, nullptr);
      ASSERT_NE(thirty, nullptr);
      EXPECT_FALSE(six->isTouchEnabled());
      EXPECT_TRUE(six->isNormalRendererGrey());
      EXPECT_TRUE(thirty->isTouchEnabled());
    }
    screen->removeFromParent();
  }
}

TEST_F(ActivityScreen, APackToEarnOpensTheRechargeListAReadyOneClaimsAndIconsStopAtThree) {
  outline({{"2", "2"}});
  msg::activity_info six = activity(2, 1, 0, 1, 0);
  // Five kinds of reward with amounts that each name their kind: 1 boss, 2 army, 3 skill, 4
  // diamonds, 5 gold. Three icons fit, so x4 and x5 are dropped. Pack 1 has no reward, so every
  // icon found comes from this pack.
  msg::activity_info thirty = activity(2, 2, 1, 1, 1);
  auto* r = thirty.mutable_reward();
  r->set_gold(5);  // seventh in the icon order: left out
  r->set_diamond(4);
  r->set_skill_point(3);
  r->set_army_point(2);
  r->set_boss_point(1);
  add(six);
  add(thirty);
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  ListView* page = screen->getPage(2);
  ASSERT_NE(page, nullptr);
  std::vector<std::string> icons;
  // Walks the item's direct children in order, so the collected texts are also the order of the
  // icons.
  for (engine::Node* child : page->getItems()[0]->getChildren())
    if (child->getName() == "res_frame")
      for (engine::Node* in : child->getChildren())
        if (in->getName() == "res_lab")
          icons.push_back(dynamic_cast<engine::Label*>(in)->getString());
  EXPECT_EQ(icons, (std::vector<std::string>{"x1", "x2", "x3"}));  // boss, army, skill points
  // Pack 1 is still to be earned: the recharge list opens (and asks for its
  // packages); nothing is claimed.
  EXPECT_EQ(cmdsSentBy([&] { press(screen, find(page, "recharge_six_rmb")); }),
            std::vector<int>{200});
  EXPECT_NE(scene->getChildByName("VIPLayer"), nullptr);
  // The recharge list opens while the activity screen stays, which lets the next press use the
  // same page.
  EXPECT_EQ(CActivityLayer::getActivityLayer(), screen);
  // Status 1 sends the same claim command as an ordinary row.
  EXPECT_EQ(cmdsSentBy([&] { press(screen, find(page, "recharge_thirty_rmb")); }),
            std::vector<int>{261});
}

// Cleaning and the length rule are separate: cleanCDkey() returns whatever is left, even "az" or
// an empty text, and the count of ten is applied when the redeem button is pressed.
TEST_F(ActivityScreen, GiftCodesAreCleanedToTenLowerCaseLettersAndDigits) {
  struct Case {
    const char* typed;
    const char* cleaned;
  };
  // Bytes above 0x7F are dropped one by one, whether or not they form valid UTF-8. The split
  // literals are needed because a hex escape takes in every hex digit after it, so \xAD followed
  // directly by "def" would be read as one number.
  const Case cases[] = {{"ABCD-1234-EF", "abcd1234ef"},
                        {" ab cd 12 34 ef ", "abcd1234ef"},
                        {"Abc\xC3\xA9\xE4\xB8\xAD" "defg123", "abcdefg123"},
                        {"a\xFF\x80z", "az"},
                        {"--..!!", ""}};
  for (const Case& c : cases) EXPECT_EQ(CActivityLayer::cleanCDkey(c.typed), c.cleaned) << c.typed;

  outline({{"100001", "101"}});
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  // The outline lists just the gift-code entry, so it is selected on creation and its field
  // already exists.
  engine::ui::TextField* field = screen->getCDkeyText();
  ASSERT_NE(field, nullptr);
  engine::Node* redeem = find(screen->getPage(100001), "exchange_btn");
  struct Try {
    const char* typed;
    bool sent;
  };
  // The length is taken after cleaning. "ABCD-EFGH-12" has twelve characters and leaves ten, so it
  // goes out; the accented code is ten characters as typed but leaves nine.
  const Try tries[] = {{"abc-def-123", false},      // nine
                       {"abcd-efgh-123", false},    // eleven
                       {"\xC3\xA9" "bcdefgh12", false},  // nine once the accent goes
                       {"ABCD-EFGH-12", true}};
  for (const Try& t : tries) {
    SCOPED_TRACE(t.typed);
    CPromptMsg::m_lLastTime = 0;
    field->setString(t.typed);
    const auto frames = sentBy([&] { press(screen, redeem); });
    if (!t.sent) {
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(field->getString(), t.typed) << "a refused code stays";
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, 270);
    msg::get_exchange_cdkey_send code;
    ASSERT_TRUE(code.ParseFromString(frames[0].body));
    EXPECT_EQ(code.cdkey(), "abcdefgh12");
    // A code that was sent clears the field, unlike a refused one.
    EXPECT_EQ(field->getString(), "");
  }
}

TEST_F(ActivityScreen, FeedbackIsSentAsKind100AndTheKeyboardFollowsTheField) {
  outline({{"100000", "100"}, {"100001", "101"}});
  IPublicData::m_sNickName = "Falcon";
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  engine::ui::TextField* field = screen->getFeedbackText();
  ASSERT_NE(field, nullptr);
  engine::Node* send = find(screen->getPage(100000), "send_btn");
  EXPECT_TRUE(cmdsSentBy([&] { press(screen, send); }).empty()) << "an empty text sends nothing";
  field->setString("More maps please");
  const auto frames = sentBy([&] { press(screen, send); });
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].cmd, 51);
  msg::send_msg_send m;
  ASSERT_TRUE(m.ParseFromString(frames[0].body));
  // Feedback travels as an ordinary message, command 51, and type 100 marks it. The name comes
  // from the shared nickname set above, not from the page.
  EXPECT_EQ(m.msg().type(), 100);
  EXPECT_EQ(m.msg().content(), "More maps please");
  EXPECT_EQ(m.msg().name(), "Falcon");
  EXPECT_EQ(field->getString(), "");

  // A touch on the field opens the keyboard; one that ends outside closes it.
  engine::ui::IMEDispatcher* ime = engine::ui::IMEDispatcher::getInstance();
  // Injected touches go by position, unlike press(), so the field has to be visible and in place.
  // The keyboard attaches when the touch begins, before it ends.
  const engine::Vec2 onField = testsupport::TouchInjector::worldCenterOf(field);
  touch.began(0, onField);
  EXPECT_EQ(ime->getAttachedDelegate(), field);
  touch.ended(0, onField);
  EXPECT_EQ(ime->getAttachedDelegate(), field);
  touch.began(0, engine::Vec2(2, 2));
  touch.ended(0, engine::Vec2(2, 2));
  EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
  // Leaving the feedback page hides the field and closes its keyboard.
  touch.began(0, onField);
  // This touch is never ended, so the field is still attached when the other entry is pressed. The
  // detach below therefore comes from the page change and not from a touch ending outside.
  ASSERT_EQ(ime->getAttachedDelegate(), field);
  press(screen, find(screen->getMenu(), CActivityLayer::menuButtonName(100001)));
  EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
  EXPECT_FALSE(field->isVisible());
  EXPECT_TRUE(screen->getCDkeyText()->isVisible());
  // Leaving the gift-code page only hides its field.
  press(screen, find(screen->getMenu(), CActivityLayer::menuButtonName(100000)));
  EXPECT_FALSE(screen->getCDkeyText()->isVisible());
  EXPECT_TRUE(field->isVisible());
}

// The text runs diamonds, spirits, cards, VIP points, whatever order the fields are set in. Each
// piece ends in two spaces, the last one included.
TEST_F(ActivityScreen, TheRewardTextTakesEachKindInItsOrderAndAHostileFormatShowsRaw) {
  outline({{"3", "3"}});
  CActivityLayer* screen = CActivityLayer::create();
  ASSERT_NE(screen, nullptr);
  msg::activity_info a = activity(3, 1, 0, 1, 0);
  a.mutable_reward()->set_vip_point(2);
  a.mutable_reward()->set_diamond(5);
  a.mutable_reward()->set_oil(900);  // not shown
  auto* card = a.mutable_reward()->add_cards();
  card->set_type(1);
  card->set_num(3);
  auto* spirit = a.add_spirits();
  spirit->set_type(1);
  spirit->set_num(4);
  engine::Label* label = engine::Label::create();
  screen->showResourceIcon(label, a.reward(), a.spirits(), a.skills(), a.books());
  EXPECT_EQ(label->getString(), "Diamonds x5  Attack spirit x4  " + CMsgTxt::getMsgTxt(941) +
                                    " x3  VIP points x2  ");
  // Cards travel inside the reward and spirits as their own argument, so an empty reward drops the
  // cards and keeps the spirits. The label's text is replaced on each call, not extended.
  screen->showResourceIcon(label, msg::resource_info(), a.spirits(), {}, {});
  EXPECT_EQ(label->getString(), "Attack spirit x4  ");
  screen->showResourceIcon(label, msg::resource_info(), {}, {}, {});
  EXPECT_EQ(label->getString(), "");

  // A text table whose piece format asks for a second text: the format
  // shows raw (one line) and nothing is read that was not passed.
  texts->removeFromParent();
  // The fixture's pointer moves to the new table, so it does not go on naming the one just
  // removed.
  texts = new CMsgTxt();
  ASSERT_TRUE(texts->engine::Node::init());
  ASSERT_TRUE(texts->loadText("<MsgTxt><txt id=\"883\">%s%s%d</txt><txt id=\"920\">Diamonds</txt></MsgTxt>",
                              "msg_txt.xml"));
  texts->setTag(ConfigTable::TAG_MSG_TXT);
  texts->autorelease();
  scene->addChild(texts);
  // The log may already hold such lines, so the check compares the count before and after.
  const size_t before = log.count("format rejected");
  // One kind of reward makes one piece, hence exactly one raw format in the label and one more
  // line in the log.
  msg::resource_info diamonds;
  diamonds.set_diamond(5);
  screen->showResourceIcon(label, diamonds, {}, {}, {});
  EXPECT_EQ(label->getString(), "%s%s%d");
  EXPECT_EQ(log.count("format rejected"), before + 1);
}

}  // namespace
