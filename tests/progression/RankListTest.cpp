// The military rank list: the rows of a 120 reply, the player's own row,
// and the player pop-up menu another row opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "data/CMilitaryRankXml.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "progression/CMilitaryRankLayer.h"
#include "social/CChatPopMenuLayer.h"
#include "support/TouchInjector.h"

namespace {

using engine::ui::ListView;

// Builds rank replies in memory, has the layer turn them into list rows, and reads the finished
// nodes back by child name. ranking() gives the plain reply, a case alters single rows before
// handing it to createWithRankInfos, and the static helpers translate pictures and labels into
// strings that can be compared. SetUp loads the medals table first, because the rows take their
// rank names from it. Layers and menus hang on the shared scene, so the cases look there to see
// what is open.
class RankList : public progressionkit::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    medalsFixture();
  }
  // Row i gets place i + 1 and uid 9000 + i, but row 1 carries the player's own uid, so a reply of
  // fewer than two rows has no own row. prev_pos is left unset and reads as 0 until a case sets
  // it.
  static msg::get_rank_list_reply ranking(int rows) {
    msg::get_rank_list_reply r;
    r.mutable_reply()->set_err_no(0);
    for (int i = 0; i < rows; ++i) {
      auto* row = r.add_rank_list();
      row->set_pos(i + 1);
      row->set_name("Player " + std::to_string(i));
      // The medals table holds six ranks, so the rows cycle through 1 to 6: row 3 has rank 4 and
      // row 6 is back at rank 1.
      row->set_rank(1 + i % 6);
      row->set_uid(i == 1 ? basekit::kUid : 9000 + i);
      row->set_lv(10 + i);
      row->set_medal(100 * i);
    }
    return r;
  }
  static engine::Node* row(CMilitaryRankLayer* l, int i) { return l->getListView()->getItem(i); }
  // The name among `names` of the sprite's frame, "?" for another one.
  static std::string frameName(engine::Node* node, const std::vector<std::string>& names) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    // The cast gives null for a null node as well, so a missing child and a child of another class
    // both read as "none".
    if (sprite == nullptr) return "none";
    for (const std::string& n : names)
      if (sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(n)) return n;
    return "?";
  }
  // The first three places are sprites and the later ones labels; either form comes back as a
  // string, the frame's name or the label's text.
  static std::string place(CMilitaryRankLayer* l, int i) {
    engine::Node* p = row(l, i)->getChildByName("place");
    if (auto* label = dynamic_cast<engine::Label*>(p)) return label->getString();
    return frameName(p, {"no1.png", "no2.png", "no3.png"});
  }
  static std::string arrow(CMilitaryRankLayer* l, int i) {
    return frameName(row(l, i)->getChildByName("arrow"), {"asc.png", "desc.png"});
  }
  // Null while no menu is open, so the same lookup serves to show that a tap opened nothing.
  CChatPopMenuLayer* menu() const {
    return dynamic_cast<CChatPopMenuLayer*>(scene->getChildByName("CChatPopMenuLayer"));
  }
  // A finished selection of row i, as the list reports it.
  void select(CMilitaryRankLayer* l, int i) {
    touch.tapNode(row(l, i));
    frames.step();
  }
};

TEST_F(RankList, PlacePicturesForTheFirstThreeThenNumbersAndTheArrowRule) {
  msg::get_rank_list_reply r = ranking(5);
  r.mutable_rank_list(0)->set_prev_pos(1);  // unchanged
  r.mutable_rank_list(1)->set_prev_pos(4);  // climbed: a smaller place
  // Place 3 after place 2 is a fall, the opposite of the row above.
  r.mutable_rank_list(2)->set_prev_pos(2);
  r.mutable_rank_list(3)->set_pos(5);       // no place before, read as 0
  r.mutable_rank_list(4)->set_prev_pos(5);
  CMilitaryRankLayer* l = CMilitaryRankLayer::createWithRankInfos(r);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getParent(), scene);
  EXPECT_EQ(l->getLocalZOrder(), 1008);
  EXPECT_EQ(l->getName(), "CMilitaryRankLayer");
  ASSERT_EQ(l->getListView()->getItems().size(), 5u);
  EXPECT_EQ(place(l, 0), "no1.png");
  EXPECT_EQ(place(l, 2), "no3.png");
  // This row's pos was set to 5, yet it shows 4: the number follows the row's order in the reply,
  // while the arrow below compares pos with prev_pos.
  EXPECT_EQ(place(l, 3), "4");
  EXPECT_EQ(place(l, 4), "5");
  EXPECT_EQ(arrow(l, 0), "none");
  EXPECT_EQ(arrow(l, 1), "desc.png");
  EXPECT_EQ(arrow(l, 2), "asc.png");
  EXPECT_EQ(arrow(l, 3), "asc.png") << "pos 5 against an absent prev_pos";
  EXPECT_EQ(arrow(l, 4), "none");
  auto* lv = dynamic_cast<engine::Label*>(row(l, 0)->getChildByName("lv_badge")->getChildByName("lv"));
  ASSERT_NE(lv, nullptr);
  EXPECT_EQ(lv->getString(), "Lv.10");
  auto* rankName = dynamic_cast<engine::Label*>(row(l, 3)->getChildByName("rank_name"));
  ASSERT_NE(rankName, nullptr);
  // Row 3 has rank 1 + 3 % 6 = 4, the first level of the second type.
  EXPECT_EQ(rankName->getString(), "Lieutenant");
  auto* atk = dynamic_cast<engine::Label*>(row(l, 0)->getChildByName("atk_win"));
  ASSERT_NE(atk, nullptr);
  EXPECT_EQ(atk->getString(), "Attacks won 0");
}

TEST_F(RankList, TheOwnRowIsYellowAndInertAnotherOpensTheMenuAtTheSeededPoint) {
  CMilitaryRankLayer* l = CMilitaryRankLayer::createWithRankInfos(ranking(4));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(row(l, 1)->getName(), "own_row");
  EXPECT_EQ(row(l, 0)->getName(), "rank_row");
  // The row's tag is the uid of its player.
  EXPECT_EQ(row(l, 1)->getTag(), basekit::kUid);
  select(l, 1);
  EXPECT_EQ(menu(), nullptr);
  for (const unsigned seed : {7u, 8u}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    // Reads the first value this seed gives, then seeds again so that the layer draws the same
    // one. This holds while the layer's rand() call is the first after the second srand.
    const int r = std::rand() % 10;
    std::srand(seed);
    engine::Node* other = row(l, 2);
    select(l, 2);
    CChatPopMenuLayer* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMode(), 2);
    EXPECT_EQ(m->getUid(), 9002);
    EXPECT_EQ(m->getLegionId(), 0);
    // A row's position is in the space of its parent, so the parent converts it. The menu then
    // stands half a row width further right, plus the drawn 0 to 9.
    const engine::Vec2 world = other->getParent()->convertToWorldSpace(other->getPosition());
    EXPECT_FLOAT_EQ(m->getPositionX(), world.x + other->getContentSize().width / 2 + r);
    size_t menus = 0;
    for (engine::Node* child : scene->getChildren()) menus += dynamic_cast<CChatPopMenuLayer*>(child) != nullptr;
    EXPECT_EQ(menus, 1u);
    // Clears the scene for the second seed; otherwise menu() and the count of one could meet the
    // menu of the first.
    m->removeFromParent();
  }
}

TEST_F(RankList, AnEmptyListShowsTheFrameAndTheCloseButtonRemovesIt) {
  CMilitaryRankLayer* l = CMilitaryRankLayer::createWithRankInfos(ranking(0));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->getListView(), nullptr);
  // A reply without rows still builds the list view, the panel and the background, so the player
  // has a close button to leave by.
  EXPECT_TRUE(l->getListView()->getItems().empty());
  engine::Node* panel = l->getChildByName("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->getChildByName("zhuan_huan_title"), nullptr);
  EXPECT_NE(l->getChildByName("layer_bg"), nullptr);
  touch.tapNode(panel->getChildByName("close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(CMilitaryRankLayer::getMilitaryRankLayer(), nullptr);
}

TEST_F(RankList, ASecondRankingReplacesTheListShown) {
  ASSERT_NE(CMilitaryRankLayer::createWithRankInfos(ranking(2)), nullptr);
  CMilitaryRankLayer* second = CMilitaryRankLayer::createWithRankInfos(ranking(3));
  ASSERT_NE(second, nullptr);
  size_t lists = 0;
  for (engine::Node* child : scene->getChildren()) lists += dynamic_cast<CMilitaryRankLayer*>(child) != nullptr;
  EXPECT_EQ(lists, 1u);
  EXPECT_EQ(CMilitaryRankLayer::getMilitaryRankLayer(), second);
  // Three rows, not five: the second reply is shown by itself and is not appended to the first.
  EXPECT_EQ(second->getListView()->getItems().size(), 3u);
}

TEST_F(RankList, ARankTheSheetLacksLeavesThePictureOutWithALine) {
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  msg::get_rank_list_reply r = ranking(2);
  r.mutable_rank_list(0)->set_rank(77);
  CMilitaryRankLayer* l = CMilitaryRankLayer::createWithRankInfos(r);
  // Set back before the first ASSERT, which would leave the test at once and hand a strict cache
  // to later cases.
  engine::SpriteFrameCache::getInstance()->setPermissive(true);
  ASSERT_NE(l, nullptr);
  // The picture's name is built from the rank number. The row itself stays, and its neighbour with
  // a known rank keeps its icon.
  EXPECT_EQ(row(l, 0)->getChildByName("rank_icon"), nullptr);
  EXPECT_NE(row(l, 1)->getChildByName("rank_icon"), nullptr);
  EXPECT_TRUE(log.contains("CMilitaryRankLayer: no picture \"jx_dj_xtb_77.png\""));
}

}  // namespace
