// The home base's legion replies reaching the real legion screens over the
// loopback session: the page opened and filled or refreshed, the search and
// the founding closed on a join or a founding, the settings on their reply.
#include "LegionKit.h"
#include "social/ChatMsgType.h"

namespace {

using namespace legionkit;

// Serves replies by message number and checks which legion screens open, refresh or close. Number
// 79 fills the page; 52, 72 and 69 bring a join result, a founding and saved settings, and their
// success must lead to one new request for the player's own legion, also number 79. Screens are
// held before the reply is served, because closing takes them off the scene and their parent is
// still read afterwards.
class LegionRouting : public LegionTest {
 protected:
  static bool closed(engine::Node* screen) { return screen->getParent() == nullptr; }
  // The own legion information request of the home base.
  void expectOwnLegionAsked(size_t times) {
    const auto sent = requests<msg::get_legion_info_send>(79);
    ASSERT_EQ(sent.size(), times);
    // Calling back() on an empty vector is undefined, so the uid is looked at only when a request
    // is expected.
    if (times > 0) {
      EXPECT_EQ(sent.back().target_uid(), kPlayer);
    }
  }
};

TEST_F(LegionRouting, LegionInformationOpensAndFillsThePageOrRefreshesTheOpenOne) {
  ASSERT_TRUE(serve(79, Legion(9, {Mate(kPlayer, 0, 10, 0), Mate(41, 3, 4, 0)})));
  auto* page = dynamic_cast<MyLegionLayer*>(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getMemberList()->getItems().size(), 2u);
  EXPECT_EQ(text(page->getRoot(), "legion_id"), "9");
  ASSERT_TRUE(serve(79, Legion(12, {Mate(50, 3, 4, 0)})));
  EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION), page);
  EXPECT_EQ(page->getMemberList()->getItems().size(), 1u);
  EXPECT_EQ(text(page->getRoot(), "legion_id"), "12");
  size_t pages = 0;
  // The unchanged pointer shows that the open page was refreshed; this count also rules out a
  // second one added beside it. Each child with the name adds 1.
  for (engine::Node* child : scene->getChildren()) pages += child->getName() == "mylegion";
  EXPECT_EQ(pages, 1u);
}

// The legion id in the push becomes the stored own legion at once, before the information asked
// for has arrived.
TEST_F(LegionRouting, AnAcceptedJoinClosesTheSearchAndAsksForTheLegion) {
  LegionSearchLayer* search = LegionSearchLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSEARCH);
  ASSERT_NE(search, nullptr);
  auto held = engine::hold(search);
  msg::push_msg_send push;
  msg::msg_info* m = push.mutable_msg();
  m->set_id(90);
  m->set_type(CHAT_MSG_JOIN_RESULT);
  m->set_time(0);
  m->set_result(1);
  m->set_legion_id(501);
  ASSERT_TRUE(serve(52, push));
  frames.step();
  EXPECT_TRUE(closed(search));
  EXPECT_EQ(IPublicData::m_nLegion, 501);
  expectOwnLegionAsked(1);
}

// Both screens are open when the reply comes. It has to close the two of them and still ask for
// the legion only once.
TEST_F(LegionRouting, AFoundingClosesTheSearchAndTheFoundingAndAsksForTheLegion) {
  LegionSearchLayer* search = LegionSearchLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSEARCH);
  LegionBuildLayer* build = LegionBuildLayer::createWithType(LegionBaseLayer::TYPE_LEGIONBUILD);
  ASSERT_NE(search, nullptr);
  ASSERT_NE(build, nullptr);
  auto heldSearch = engine::hold(search);
  auto heldBuild = engine::hold(build);
  msg::create_legion_reply founded;
  founded.mutable_reply()->set_err_no(0);
  msg::legion_info* legion = founded.mutable_legion();
  legion->set_id(501);
  legion->set_logo(1);
  legion->set_name("Hawks");
  legion->set_rank(3);
  ASSERT_TRUE(serve(72, founded));
  frames.step();
  EXPECT_TRUE(closed(search));
  EXPECT_TRUE(closed(build));
  EXPECT_EQ(IPublicData::m_nLegion, 501);
  expectOwnLegionAsked(1);
}

// Error 3 leaves the screen open and error 0 closes it. The single request counted at the end
// covers both replies.
TEST_F(LegionRouting, SavedSettingsCloseTheSettingsAndAskForTheLegionAgain) {
  ownLegion(9, 3);
  IPublicData::m_legion_member_info = Legion(9, {Mate(kPlayer, 3, 10, 0)});
  LegionManagerLayer* settings = LegionManagerLayer::createWithType(LegionBaseLayer::TYPE_LEGIONMANAGER);
  ASSERT_NE(settings, nullptr);
  auto held = engine::hold(settings);
  msg::manage_legion_reply refused;
  refused.mutable_reply()->set_err_no(3);
  ASSERT_TRUE(serve(69, refused));
  frames.step();
  EXPECT_FALSE(closed(settings)) << "a refusal keeps the entries";
  msg::manage_legion_reply saved;
  saved.mutable_reply()->set_err_no(0);
  ASSERT_TRUE(serve(69, saved));
  frames.step();
  EXPECT_TRUE(closed(settings));
  expectOwnLegionAsked(1);
}

}  // namespace
