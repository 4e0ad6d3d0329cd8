// The legion search: its first request, pages pulled past the list's end
// (one at a time, none repeated), the listings and the search, the rows by
// their conditions, and the application marked on its row.
#include "LegionKit.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "support/LogCapture.h"
#include "widgets/UserInt.h"

namespace {

using namespace legionkit;

// Runs the search screen against replies written straight into IPublicData and then shown by
// refreshUI; the order matters, as the refresh shows what is stored. Presses and pulls lead to
// requests number 71 for a page of legions or 51 for an application, which the tests read back as
// a growing list. Paging rests on the id of the last row, which the next request names, and on
// whether a page is still awaited.
class LegionSearch : public LegionTest {
 protected:
  LegionSearchLayer* open() {
    LegionSearchLayer* search = LegionSearchLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSEARCH);
    // A fatal assertion can only be used in a function returning void, so a missing screen is
    // reported here without stopping the test.
    EXPECT_NE(search, nullptr);
    return search;
  }
  // A reply as the home base stores it for the screen.
  static void reply(LegionSearchLayer* search, const std::vector<msg::search_legion_reply_legion_info>& rows,
                    int type = 1) {
    msg::search_legion_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_type(type);
    for (const auto& row : rows) *r.add_legions() = row;
    IPublicData::m_search_legion_info = r;
    search->refreshUI();
  }
  // The list pulled `points` past its end and let go.
  static void pull(LegionSearchLayer* search, float points) {
    // Sets the scroll position by hand and reports the release, so no real drag is needed.
    search->getListView()->getInnerContainer()->setPosition(Vec2(0, points));
    search->listviewMoveEvent(search->getListView(), TouchType::ENDED);
  }
  static engine::Node* row(LegionSearchLayer* search, size_t i) { return search->getListView()->getItems().at(i); }
  static engine::ui::Button* apply(LegionSearchLayer* search, size_t i) {
    return dynamic_cast<engine::ui::Button*>(row(search, i)->getChildByName("apple_btn"));
  }
  static std::string condition(LegionSearchLayer* search, size_t i) {
    return dynamic_cast<engine::Label*>(row(search, i)->getChildByName("condition"))->getString();
  }
};

// A row is stored beforehand so that its clearing can be seen. The last legion id 0 stands for a
// request that starts at the beginning.
TEST_F(LegionSearch, OpeningClearsTheStoredSearchAndAsksForTheFirstPageOfListingOne) {
  IPublicData::m_search_legion_info.add_legions()->set_id(3);
  LegionSearchLayer* search = open();
  EXPECT_EQ(IPublicData::m_search_legion_info.legions_size(), 0);
  const auto sent = requests<msg::search_legion_send>(71);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type(), 1);
  EXPECT_EQ(sent[0].lastlegionid(), 0);
  EXPECT_EQ(sent[0].keyword(), "");
  EXPECT_EQ(search->getPagingType(), 1);
}

// The limit lies between 40 and 60 points, and the request leaves 0.25 s after the pull: it is not
// yet out at 0.2 s and is out at 0.3 s.
TEST_F(LegionSearch, APullOfSixtyPointsAsksForThePageAfterTheLastRowOnceFortyDoNot) {
  LegionSearchLayer* search = open();
  reply(search, {Listed(1234 - 1, 0, 1, 0, 1, 9), Listed(1234, 0, 1, 0, 1, 9)});
  pull(search, 40);
  frames.advance(0.5f);
  EXPECT_EQ(requests<msg::search_legion_send>(71).size(), 1u) << "only the opening's";
  pull(search, 60);
  frames.advance(0.2f);
  EXPECT_EQ(requests<msg::search_legion_send>(71).size(), 1u) << "0.25 s later";
  // This pull comes at 0.2 s and must neither add a request nor restart the delay. A restarted
  // 0.25 s would end at 0.45 s, and the check at 0.3 s would find nothing new.
  pull(search, 60);  // a second pull while one waits
  frames.advance(0.1f);
  auto sent = requests<msg::search_legion_send>(71);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].lastlegionid(), 1234);
  EXPECT_EQ(sent[1].type(), 1);
  pull(search, 60);
  frames.advance(0.5f);
  EXPECT_EQ(requests<msg::search_legion_send>(71).size(), 2u) << "the page is still awaited";
  // The page repeats a legion already listed: it shows once.
  reply(search, {Listed(1234, 0, 1, 0, 1, 9), Listed(1300, 0, 1, 0, 1, 9)});
  // Two rows and two more with 1234 repeated make three. The new page is appended, and its last id
  // 1300 is what the next request names.
  EXPECT_EQ(search->getListView()->getItems().size(), 3u);
  pull(search, 60);
  frames.advance(0.3f);
  sent = requests<msg::search_legion_send>(71);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].lastlegionid(), 1300);
}

// A refusal brings no rows but must still lift the wait; otherwise the next pull would be ignored,
// as pulls are while a page is awaited.
TEST_F(LegionSearch, AFailedPageEndsTheWait) {
  LegionSearchLayer* search = open();
  reply(search, {Listed(5, 0, 1, 0, 1, 9)});
  pull(search, 60);
  frames.advance(0.3f);
  ASSERT_EQ(requests<msg::search_legion_send>(71).size(), 2u);
  msg::search_legion_reply refused;
  refused.mutable_reply()->set_err_no(1);
  // Served through the session, since the reply helper stores error 0 and could not bring a
  // refusal.
  ASSERT_TRUE(serve(71, refused));
  pull(search, 60);
  frames.advance(0.3f);
  EXPECT_EQ(requests<msg::search_legion_send>(71).size(), 3u);
}

// The button switches between listing 1 and listing 0, and its title changes with it. A keyword
// search is type 2. Pulls afterwards must repeat the type and keyword of the last choice and not
// fall back to the opening's listing.
TEST_F(LegionSearch, PagesCarryTheListingOrTheSearchLastChosen) {
  LegionSearchLayer* search = open();
  engine::Node* all = widget(search->getRoot(), "alllegion_btn");
  press(search, all);
  auto sent = requests<msg::search_legion_send>(71);
  EXPECT_EQ(sent.back().type(), 0);
  EXPECT_EQ(search->getPagingType(), 0);
  EXPECT_EQ(dynamic_cast<engine::ui::Button*>(all)->getTitleText(), msgTxt(446));
  press(search, all);
  EXPECT_EQ(requests<msg::search_legion_send>(71).back().type(), 1);
  EXPECT_EQ(dynamic_cast<engine::ui::Button*>(all)->getTitleText(), msgTxt(426));

  press(search, widget(search->getRoot(), "search_btn"));
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(155)) << "no keyword: nothing is sent";
  // The opening and the two presses of the listing button make three.
  EXPECT_EQ(requests<msg::search_legion_send>(71).size(), 3u);
  search->getInput()->setString("abc");
  // Puts a row into the list, so that the emptying by the new search can be seen.
  reply(search, {Listed(5, 0, 1, 0, 1, 9)});
  press(search, widget(search->getRoot(), "search_btn"));
  EXPECT_TRUE(search->getListView()->getItems().empty());
  sent = requests<msg::search_legion_send>(71);
  EXPECT_EQ(sent.back().type(), 2);
  EXPECT_EQ(sent.back().keyword(), "abc");
  reply(search, {Listed(8, 0, 1, 0, 1, 9)}, 2);
  pull(search, 60);
  frames.advance(0.3f);
  sent = requests<msg::search_legion_send>(71);
  EXPECT_EQ(sent.back().type(), 2);
  EXPECT_EQ(sent.back().keyword(), "abc");
  EXPECT_EQ(sent.back().lastlegionid(), 8);
}

TEST_F(LegionSearch, ASecondPressOpensNoSecondFoundingScreen) {
  LegionSearchLayer* search = open();
  press(search, widget(search->getRoot(), "create_btn"));
  press(search, widget(search->getRoot(), "create_btn"));
  size_t screens = 0;
  for (engine::Node* child : scene->getChildren()) screens += child->getName() == "legionbuild";
  EXPECT_EQ(screens, 1u);
  EXPECT_EQ(search->getParent(), scene) << "the search stays below it";
}

// An empty reply to a keyword search gets prompt 771, so the player is not left with a bare list.
TEST_F(LegionSearch, AKeywordSearchWithoutRowsSaysSo) {
  LegionSearchLayer* search = open();
  search->getInput()->setString("abc");
  press(search, widget(search->getRoot(), "search_btn"));
  reply(search, {}, 2);
  EXPECT_TRUE(promptShown(771));
}

// The player has rank 4 and level 10. Row 1 asks for rank 5 and is refused, row 2 asks for just
// rank 4 and level 10 and is met. Row 3 is full with 9 of 9, row 4 takes no applications with its
// 2, and row 5 has been applied to already. The states are -1 for no offer, 0 for open and 1 for
// applied.
TEST_F(LegionSearch, RowsShowTheirConditionsAndOfferToApplyOnlyWhenTheyAreMet) {
  IPublicData::m_nRank = 4;
  IPublicData::m_nLv = 10;
  LegionSearchLayer* search = open();
  reply(search, {Listed(1, 1, 5, 5, 3, 9), Listed(2, 1, 10, 4, 3, 9), Listed(3, 0, 1, 0, 9, 9),
                 Listed(4, 2, 1, 0, 1, 9), Listed(5, 0, 1, 0, 1, 9, 1)});
  struct Case {
    std::string condition;
    int state;
    bool shown;
  };
  const Case cases[] = {
      {CMilitaryRankXml::getMilitaryRankName(5) + "/5" + msgTxt(769), -1, false},
      {CMilitaryRankXml::getMilitaryRankName(4) + "/10" + msgTxt(769), 0, true},
      {msgTxt(438), -1, false},  // full
      {msgTxt(440), -1, false},
      {msgTxt(438), 1, true},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(condition(search, i), cases[i].condition);
    EXPECT_EQ(userInt(apply(search, i)), cases[i].state);
    EXPECT_EQ(apply(search, i)->isVisible(), cases[i].shown);
    // The tag carries the legion's id, here 1 to 5 in row order.
    EXPECT_EQ(apply(search, i)->getTag(), static_cast<int>(i + 1));
  }
  EXPECT_EQ(apply(search, 4)->getTitleText(), msgTxt(433));
  EXPECT_EQ(apply(search, 4)->getNormalTextureName(), "tyan_hs_btn.png");
  EXPECT_EQ(dynamic_cast<engine::ui::Layout*>(row(search, 4))->getBackGroundImageName(), "jt_jtlb_bg_s.png");
  EXPECT_EQ(apply(search, 1)->getTitleText(), msgTxt(432));
  // An applied row keeps its button visible and pressable, but the press only brings prompt 770
  // and sends nothing.
  press(search, apply(search, 4));
  EXPECT_TRUE(promptShown(770));
  EXPECT_TRUE(requests<msg::send_msg_send>(51).empty());
}

TEST_F(LegionSearch, ARankBadgeTheSheetsLackIsLeftOutWithOneLine) {
  // Only the loaded sheets' pictures: the permissive cache makes up the rest.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  LegionSearchLayer* search = open();
  // The capture has to start before the reply, because the rows and their badges are made in the
  // refresh.
  testsupport::LogCapture log;
  reply(search, {Listed(1, 1, 5, 99, 3, 9)});
  for (engine::Node* child : row(search, 0)->getChildren())
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(child), nullptr) << "no badge";
  EXPECT_EQ(log.count("jx_dj_xtb_99.png"), 1u);
  EXPECT_EQ(log.count("LegionSearchLayer: no picture \"jx_dj_xtb_99.png\""), 1u);
}

// The screen remembers which legion was applied to until hadApply marks its row, and then forgets
// it, so a second call changes nothing. The button at index 1 belongs to legion 6.
TEST_F(LegionSearch, AnApplicationMarksItsOwnRowOnceAndNothingWhenTheRowIsGone) {
  LegionSearchLayer* search = open();
  reply(search, {Listed(5, 0, 1, 0, 1, 9), Listed(6, 0, 1, 0, 1, 9)});
  press(search, apply(search, 1));
  const auto sent = requests<msg::send_msg_send>(51);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg().type(), 6);
  EXPECT_EQ(sent[0].msg().legion_id(), 6);
  EXPECT_EQ(userInt(apply(search, 1)), 0) << "the row waits for the reply";
  search->hadApply();
  EXPECT_EQ(userInt(apply(search, 1)), 1);
  EXPECT_EQ(apply(search, 1)->getTitleText(), msgTxt(433));
  search->hadApply();
  EXPECT_EQ(userInt(apply(search, 0)), 0) << "a later reply marks nothing more";

  press(search, apply(search, 0));
  press(search, widget(search->getRoot(), "alllegion_btn"));
  ASSERT_TRUE(search->getListView()->getItems().empty());
  search->hadApply();  // its row is gone
  // Legion 7 now stands at index 0, where the application to legion 5 was pressed. Marking by
  // position, or keeping the old application pending, would show up here.
  reply(search, {Listed(7, 0, 1, 0, 1, 9)}, 0);  // the listing shown now
  search->hadApply();
  EXPECT_EQ(userInt(apply(search, 0)), 0);
}

}  // namespace

namespace {

TEST_F(LegionSearch, ATouchOnARowsButtonApplies) {
  LegionSearchLayer* search = open();
  reply(search, {Listed(5, 0, 1, 0, 1, 9)});
  frames.advance(0.3f);
  requests<msg::search_legion_send>(71);  // its wait lifted, as the reply would
  // Sends a touch at the node instead of using the press helper, so the button must really be
  // reachable inside the list.
  touch.tapNode(apply(search, 0));
  frames.step();
  EXPECT_EQ(requests<msg::send_msg_send>(51).size(), 1u) << testsupport::dumpTree(search);
}

}  // namespace
