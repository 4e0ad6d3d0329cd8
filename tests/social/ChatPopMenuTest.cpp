// The player pop-up menu: its entries by mode, where it sits against the
// requested point, what each entry sends or opens (always closing the
// menu), and the touches that close it or leave it open.
#include "ChatKit.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "social/CChatPopMenuLayer.h"
#include "social/UserInfoLayer.h"

namespace {

using namespace chatkit;

// Builds real menus for a mode, point and player, then checks their entries, place, messages and
// closing. Most tests call the menu's selectItemEvent directly, while the outside-touch test goes
// through the touch driver. Messages are caught by running the press inside sentBy. Closing is
// judged only after the frame clock has run, and the menu is found by its layer name among the
// scene's children, so one menu has to be gone before the next can be judged.
class ChatPopMenu : public ChatTest {
 protected:
  CChatPopMenuLayer* menu(int mode, engine::Vec2 at = engine::Vec2(400, 500), int uid = 77, int legion = 9) {
    CChatPopMenuLayer* m = CChatPopMenuLayer::createWithMsgId(mode, uid, legion, at);
    EXPECT_NE(m, nullptr);
    return m;
  }
  static std::vector<std::string> entries(CChatPopMenuLayer* m) {
    std::vector<std::string> out;
    engine::Node* items = m->getBackground()->getChildByName("items_node");
    if (items == nullptr) return out;
    for (engine::Node* child : items->getChildren()) out.push_back(child->getName());
    return out;
  }
  static engine::ui::Widget* entry(CChatPopMenuLayer* m, const std::string& name) {
    return dynamic_cast<engine::ui::Widget*>(find(m, name));
  }
  bool shown() const { return scene->getChildByName("CChatPopMenuLayer") != nullptr; }
  // A failed ASSERT returns from this helper alone; the calling test still runs on to its own
  // checks.
  void press(CChatPopMenuLayer* m, const std::string& name) {
    engine::ui::Widget* w = entry(m, name);
    ASSERT_NE(w, nullptr) << name;
    m->selectItemEvent(w, TouchType::ENDED);
  }
};

TEST_F(ChatPopMenu, ModeOneListsFourEntriesModeTwoTwoAndTheHeightGrowsWithThem) {
  CChatPopMenuLayer* full = menu(1, engine::Vec2(400, 500), 77, 0);
  EXPECT_EQ(entries(full), (std::vector<std::string>{"user_info", "visit_qaeda", "legion_info", "invite_join"}))
      << "both legion entries, whatever the legion id";
  EXPECT_EQ(full->getLocalZOrder(), 1045);
  for (const std::string& name : entries(full)) EXPECT_NE(find(entry(full, name), "line_sp"), nullptr) << name;
  CChatPopMenuLayer* small = menu(2);
  EXPECT_EQ(entries(small), (std::vector<std::string>{"user_info", "visit_qaeda"}));
  EXPECT_GT(full->getContentSize().height, small->getContentSize().height);
  // S = (w0 + 60, h0 * n + 16 * (n + 1)) with the fixture's spacing.
  const engine::Size first = entry(small, "user_info")->getContentSize();
  // The fraction of an entry's size is dropped before the margins are added: an entry 200.5 wide
  // gives 260, and two entries 50.5 high give 50 * 2 + 16 * 3 = 148.
  EXPECT_FLOAT_EQ(small->getContentSize().width, static_cast<float>(static_cast<int>(first.width)) + 60);
  EXPECT_FLOAT_EQ(small->getContentSize().height, static_cast<float>(static_cast<int>(first.height)) * 2 + 48);
}

TEST_F(ChatPopMenu, APointAtMostHalfTheMenuHighPutsItAtTheBottomAHigherOneBelowThePoint) {
  // Measured on a built menu so that the boundary follows the layout; it must be the same
  // two-entry mode as in the loop, because the height depends on the mode.
  const float half = menu(2, engine::Vec2(0, 500))->getContentSize().height / 2;
  struct Case {
    float y;
    engine::Vec2 at;
  };
  // Exactly half still counts as low and gives y 0; from half + 1 on, the menu sits 40 under the
  // point, as 500 gives 460. The x is kept either way.
  const std::vector<Case> cases = {
      {0, engine::Vec2(300, 0)},
      {half, engine::Vec2(300, 0)},
      {half + 1, engine::Vec2(300, half + 1 - 40)},
      {500, engine::Vec2(300, 460)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    CChatPopMenuLayer* m = menu(2, engine::Vec2(300, c.y));
    EXPECT_EQ(m->getPosition(), c.at);
  }
}

TEST_F(ChatPopMenu, EveryEntryActsOnTheUidAndClosesTheMenu) {
  IPublicData::m_nLegion = 0;
  struct Case {
    const char* name;
    std::vector<int> sent;
  };
  // The user_info entry is checked after the loop, by the layer it opens.
  const std::vector<Case> cases = {
      {"visit_qaeda", {44}},
      {"legion_info", {79}},
      {"invite_join", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CChatPopMenuLayer* m = menu(1, engine::Vec2(400, 500), 77, 0);
    const auto got = sentBy([&] { press(m, c.name); });
    std::vector<int> cmds;
    for (const auto& f : got) cmds.push_back(f.cmd);
    EXPECT_EQ(cmds, c.sent);
    // A visit carries type 1, while the chat's command word sends the same command 44 with type 0.
    if (c.sent == std::vector<int>{44}) {
      msg::pick_enemy_uid_send visit;
      ASSERT_TRUE(visit.ParseFromString(got[0].body));
      EXPECT_EQ(visit.enemy_id(), 77);
      EXPECT_EQ(visit.type(), 1);
    }
    if (c.sent == std::vector<int>{79}) {
      msg::get_legion_info_send legion;
      ASSERT_TRUE(legion.ParseFromString(got[0].body));
      EXPECT_EQ(legion.target_uid(), 77);
    }
    frames.advance(0.1);
    EXPECT_FALSE(shown());
  }
  EXPECT_EQ(promptsOf(478), 1u) << "inviting without a legion";
  CChatPopMenuLayer* m = menu(2);
  press(m, "user_info");
  frames.advance(0.1);
  EXPECT_FALSE(shown());
  UserInfoLayer* profile = UserInfoLayer::getUserInfoLayer();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->getFindUid(), 77);
}

TEST_F(ChatPopMenu, ATouchEndingOutsideClosesItOneEndingInsideLeavesIt) {
  CChatPopMenuLayer* m = menu(2, engine::Vec2(640, 400));
  engine::ui::Layout* bg = m->getBackground();
  const engine::Vec2 inside = bg->convertToWorldSpace(
      engine::Vec2(bg->getContentSize().width / 2, bg->getContentSize().height - 2));
  // This drag has to come first, since the second one closes the menu.
  touch.drag(engine::Vec2(5, 5), inside);
  frames.advance(0.1);
  EXPECT_TRUE(shown()) << "began outside, ended inside";
  touch.drag(inside, engine::Vec2(5, 5));
  frames.advance(0.1);
  EXPECT_FALSE(shown()) << "began inside, ended outside";
}

}  // namespace
