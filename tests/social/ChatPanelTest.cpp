// The chat panel's frame: its first lookup, a missing placement, the slide
// and the touches during it, the outside touch, the groups and top buttons,
// the no-legion tip and the input of the public list.
#include <fstream>
#include <sstream>

#include "ChatKit.h"
#include "data/UIConfig.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;

// No panel is built in the set-up: these tests choose the moment themselves, since the first
// lookup, a failed creation and a layer placed below the panel all have to come first.
class ChatPanel : public ChatTest {};

TEST_F(ChatPanel, TheFirstLookupBuildsThePanelClosedOnThePublicChat) {
  // The capture starts before the lookup because the two init lines are logged while the panel is
  // being built.
  testsupport::LogCapture log;
  CChatLayer* chat = CChatLayer::getChatLayer();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->getParent(), scene);
  EXPECT_EQ(scene->getChildByTag(1012), chat);
  EXPECT_EQ(chat->getName(), "ChatLayer");
  EXPECT_EQ(chat->getLocalZOrder(), 1003);
  EXPECT_TRUE(log.contains("before CChatLayer::init"));
  EXPECT_TRUE(log.contains("after CChatLayer::init"));
  EXPECT_EQ(chat->getCurGroup(), CHAT_PUBLIC);
  EXPECT_EQ(chat->getShowList(), CHAT_PUBLIC_CHAT);
  ASSERT_NE(node(chat, CHAT_PUBLIC_CHAT), nullptr);
  EXPECT_TRUE(node(chat, CHAT_PUBLIC_CHAT)->isVisible());
  EXPECT_NE(chat->getViewListByTag(CHAT_PUBLIC_CHAT), nullptr);
  ASSERT_NE(input(chat, CHAT_PUBLIC_CHAT), nullptr);
  EXPECT_TRUE(input(chat, CHAT_PUBLIC_CHAT)->isVisible());
  EXPECT_EQ(node(chat, CHAT_SYSTEM_MSG), nullptr) << "built on first show";
  EXPECT_FALSE(chat->isOpen());
  EXPECT_EQ(chat->getPositionX(), 0);
  EXPECT_EQ(userInt(chat->getToggle()), 0);
  engine::ui::Button* publicGroup = button(chat, "public_chat_btn");
  ASSERT_NE(publicGroup, nullptr);
  // The chosen group's button is disabled and highlighted, so it cannot be pressed again while its
  // group is shown.
  EXPECT_FALSE(publicGroup->isEnabled());
  EXPECT_EQ(publicGroup->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
  EXPECT_EQ(CChatLayer::getChatLayer(), chat) << "one panel";
}

// Each round removes one placement from the real table, and creation must then return null, name
// the missing key in the log and leave nothing in the scene.
TEST_F(ChatPanel, AMissingPlacementOfTheFrameGivesNoPanel) {
  std::ifstream in(GAME_FIXTURE_DIR "/base/config/ui.xml");
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  for (const char* key : {"chat_bg", "chat_mail_btn", "chat_left_line_sp5", "chat_top_right_btn",
                          "chat_top_line_sp3"}) {
    SCOPED_TRACE(key);
    // The closing quote belongs to the search text, so a key cannot match a longer name that
    // begins with it.
    const std::string item = std::string("<Item name=\"") + key + "\"";
    const size_t at = text.find(item);
    ASSERT_NE(at, std::string::npos);
    UIConfig without;
    // Cuts from the start of the item to the end of its line, which relies on the fixture keeping
    // each of these items on one line.
    ASSERT_TRUE(without.loadText(text.substr(0, at) + text.substr(text.find('\n', at)), "ui.xml"));
    // The global points at a local table until the end of the round. The assertions that could
    // leave the test early all stand before this line, so the pointer is put back before the table
    // is destroyed.
    m_pUIConfig = &without;
    testsupport::LogCapture log;
    EXPECT_EQ(CChatLayer::create(), nullptr);
    EXPECT_TRUE(log.contains(std::string("CChatLayer: no placement chat/") + key));
    EXPECT_EQ(scene->getChildByTag(1012), nullptr);
    m_pUIConfig = ui.get();
  }
  EXPECT_NE(CChatLayer::getChatLayer(), nullptr) << "the whole table builds it";
}

TEST_F(ChatPanel, TheSlideTakesAQuarterSecondAndTouchesDuringItDoNothing) {
  CChatLayer* chat = panel();
  const float width = chat->getBackground()->getBoundingBox().size.width;
  ASSERT_GT(width, 0);
  touch.tapNode(chat->getToggle());
  EXPECT_TRUE(chat->isMoving());
  EXPECT_FALSE(chat->getToggle()->isEnabled());
  frames.advance(0.1);
  EXPECT_GT(chat->getPositionX(), 0);
  EXPECT_LT(chat->getPositionX(), width);
  // A second tap on the toggle and a touch outside, while it slides.
  touch.tapNode(chat->getToggle());
  // This point lies outside the panel. On an open panel at rest such a touch starts the closing
  // slide, so here it shows that a slide under way is not turned back.
  touch.tap(Vec2(1250, 360));
  frames.advance(0.1);
  EXPECT_TRUE(chat->isMoving());
  EXPECT_LT(chat->getPositionX(), width);
  frames.advance(0.1);
  EXPECT_FALSE(chat->isMoving());
  EXPECT_FLOAT_EQ(chat->getPositionX(), width);
  EXPECT_TRUE(chat->isOpen());
  EXPECT_TRUE(chat->getToggle()->isEnabled());
  // And back.
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  EXPECT_FALSE(chat->isOpen());
  EXPECT_EQ(chat->getPositionX(), 0);
}

// A layer below the panel that counts the touches reaching it.
class Probe : public engine::Layer {
 public:
  static Probe* create() { return engine::createNode<Probe>(); }
  bool init() override {
    if (!engine::Layer::init()) return false;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, and counting in the began callback gives one count for each
    // tap that gets this far.
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touches;
      return true;
    };
    // Scene graph priority ties the order of the listeners to the drawing order, so a layer drawn
    // above the probe is asked first.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
  }
  int touches = 0;
};

TEST_F(ChatPanel, AnOutsideTouchClosesTheOpenPanelAndTheScreenBelowGetsNothing) {
  Probe* probe = Probe::create();
  // Order 0 puts the probe below the panel, which sits at 1003.
  scene->addChild(probe, 0);
  CChatLayer* chat = panel();
  open(chat);
  ASSERT_TRUE(chat->isOpen());
  // Inside the panel's background: it stays open.
  touch.tapNode(node(chat, CHAT_PUBLIC_CHAT));
  frames.advance(0.3);
  EXPECT_TRUE(chat->isOpen());
  touch.tap(Vec2(1250, 360));
  // Checked right after the tap: the touch that closes the panel must be swallowed at once and not
  // passed on while the panel slides away.
  EXPECT_EQ(probe->touches, 0);
  EXPECT_TRUE(chat->isMoving());
  frames.advance(0.3);
  EXPECT_FALSE(chat->isOpen());
  EXPECT_EQ(chat->getPositionX(), 0);
  // Closed, the panel takes nothing.
  touch.tap(Vec2(1250, 360));
  EXPECT_EQ(probe->touches, 1);
}

TEST_F(ChatPanel, GroupsAndTopButtonsShowTheirListsAndMarkTheButtons) {
  // Set before the legion group is shown, which would otherwise hold the tip in place of its
  // lists.
  IPublicData::m_nLegion = 501;
  CChatLayer* chat = panel();
  struct Case {
    const char* press;
    int group, list;
    bool leftChosen;  // else the right top button is the chosen one
    bool rightShown;  // the right top button visible and enabled
    int leftTitle, rightTitle;  // 0: empty
  };
  // The rows are one continuous walk on a single panel, so their order matters. The second row
  // leaves the battle group on list 9, and the eighth returns to that group and finds 9 again, not
  // its first list 8.
  const std::vector<Case> cases = {
      {"battle_record_btn", 7, 8, true, true, 333, 334},
      {"top_btn_r", 7, 9, false, true, 333, 334},
      {"mail_btn", 10, 11, true, false, 335, 0},
      {"legion_chat_btn", 4, 5, true, true, 331, 332},
      {"top_btn_r", 4, 6, false, true, 331, 332},
      {"public_chat_btn", 1, 2, true, true, 330, 336},
      {"top_btn_r", 1, 3, false, true, 330, 336},
      {"battle_record_btn", 7, 9, false, true, 333, 334},  // the group's list is kept
      {"legion_chat_btn", 4, 6, false, true, 331, 332},
  };
  int previous = CHAT_PUBLIC_CHAT;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.press) + " -> " + std::to_string(c.list));
    press(chat, c.press);
    EXPECT_EQ(chat->getCurGroup(), c.group);
    EXPECT_EQ(chat->getShowList(), c.list);
    ASSERT_NE(node(chat, c.list), nullptr);
    EXPECT_TRUE(node(chat, c.list)->isVisible());
    if (previous != c.list) EXPECT_FALSE(node(chat, previous)->isVisible());
    engine::ui::Button* left = button(chat, "top_btn_l");
    engine::ui::Button* right = button(chat, "top_btn_r");
    engine::ui::Button* chosen = c.leftChosen ? left : right;
    engine::ui::Button* other = c.leftChosen ? right : left;
    EXPECT_FALSE(chosen->isEnabled());
    EXPECT_EQ(chosen->getBrightStyle(), engine::ui::Widget::BrightStyle::HIGHLIGHT);
    // With the left button chosen, the right one shows if the group has a second list, which the
    // mail group has not. With the right one chosen, the left must always be there to go back.
    EXPECT_EQ(other->isVisible() && other->isEnabled(), c.leftChosen ? c.rightShown : true);
    EXPECT_EQ(left->getTitleText(), CMsgTxt::getMsgTxt(c.leftTitle));
    EXPECT_EQ(right->getTitleText(), c.rightTitle != 0 ? CMsgTxt::getMsgTxt(c.rightTitle) : "");
    // Only the chosen group button is disabled.
    for (const char* group : {"public_chat_btn", "legion_chat_btn", "battle_record_btn", "mail_btn"})
      EXPECT_EQ(button(chat, group)->isEnabled(), button(chat, group)->getTag() != c.group) << group;
    previous = c.list;
  }
  // Opening always starts on the public group, with its kept list.
  open(chat);
  // The walk ended on the legion group, so opening has to switch back to the public one. List 3 is
  // what the seventh row left there.
  EXPECT_EQ(chat->getCurGroup(), CHAT_PUBLIC);
  EXPECT_EQ(chat->getShowList(), CHAT_SYSTEM_MSG);
}

// The page's user data tells the two forms apart: 0 is the tip, which has no list view, and 1 is
// the member's list with its input and send button.
TEST_F(ChatPanel, WithoutALegionTheLegionListIsTheTipUntilThePlayerJoins) {
  CChatLayer* chat = panel();
  press(chat, "legion_chat_btn");
  engine::Node* tip = node(chat, CHAT_LEGION_CHAT);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(userInt(tip), 0);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(chat->getViewListByTag(CHAT_LEGION_CHAT), nullptr);
  auto* text = dynamic_cast<engine::Label*>(tip->getChildByName("tip_lab"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), CMsgTxt::getMsgTxt(782));
  EXPECT_FALSE(text->getString().empty());
  press(chat, "public_chat_btn");
  EXPECT_FALSE(tip->isVisible());

  // Joining changes nothing but the model here. The next press of the group button has to notice
  // it and replace the page.
  IPublicData::m_nLegion = 501;
  press(chat, "legion_chat_btn");
  // The page is looked up again because the tip's node was replaced, and the earlier pointer must
  // not be used after that.
  engine::Node* list = node(chat, CHAT_LEGION_CHAT);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(userInt(list), 1);
  EXPECT_TRUE(list->isVisible());
  EXPECT_NE(chat->getViewListByTag(CHAT_LEGION_CHAT), nullptr);
  ASSERT_NE(input(chat, CHAT_LEGION_CHAT), nullptr);
  EXPECT_TRUE(input(chat, CHAT_LEGION_CHAT)->isVisible());
  EXPECT_NE(button(chat, "legion_chat_send_btn"), nullptr);
}

TEST_F(ChatPanel, ALegionGroupChosenWhileTheSlideOpensIsRepairedWhenItEnds) {
  // The player leaves or joins a legion while the panel slides open with
  // the legion group chosen: the end of the slide builds the right page.
  struct Case {
    int legionAtChoice, legionAtEnd;
    CHAT_TYPE_TAG list;
    int pageAtEnd;  // user data of the page: 1 the member's list, 0 the tip
  };
  CChatLayer* chat = panel();
  // The chat cases come before the notice cases because the group keeps its list: once the right
  // top button has been pressed, the group button alone would show the notices.
  for (const Case c : {Case{501, 0, CHAT_LEGION_CHAT, 0}, Case{0, 501, CHAT_LEGION_CHAT, 1},
                       Case{501, 0, CHAT_LEGION_NOTICE, 0}, Case{0, 501, CHAT_LEGION_NOTICE, 1}}) {
    SCOPED_TRACE(std::to_string(c.legionAtChoice) + " -> " + std::to_string(c.legionAtEnd) + " list " +
                 std::to_string(c.list));
    IPublicData::m_nLegion = c.legionAtChoice;
    touch.tapNode(chat->getToggle());
    frames.advance(0.1);
    ASSERT_TRUE(chat->isMoving());
    // The choice falls 0.1 s into the slide, after opening has put the panel on its public group.
    press(chat, "legion_chat_btn");
    if (c.list == CHAT_LEGION_NOTICE) press(chat, "top_btn_r");
    ASSERT_EQ(chat->getShowList(), c.list);
    ASSERT_NE(node(chat, c.list), nullptr);
    // The page built at the choice is the opposite of the one wanted at the end, so the later
    // checks cannot pass without a rebuild.
    EXPECT_EQ(userInt(node(chat, c.list)), 1 - c.pageAtEnd) << "built for the legion at the choice";
    IPublicData::m_nLegion = c.legionAtEnd;
    // Together with the first 0.1 s this makes 0.3 s, past the quarter second, so the end of the
    // slide has run.
    frames.advance(0.2);
    ASSERT_FALSE(chat->isMoving());
    engine::Node* page = node(chat, c.list);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(userInt(page), c.pageAtEnd);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->getChildByName("tip_lab") != nullptr, c.pageAtEnd == 0);
    EXPECT_EQ(chat->getViewListByTag(c.list) != nullptr, c.pageAtEnd == 1);
    // The panel is closed again so that the next case also begins with an opening slide.
    touch.tapNode(chat->getToggle());
    frames.advance(0.3);
    ASSERT_FALSE(chat->isOpen());
  }
}

// The input is looked up apart from the list's page, so its visibility is checked on its own both
// ways: an input left showing would lie over the system list.
TEST_F(ChatPanel, TheSystemListHidesThePublicListWithItsInputAndBackShowsBoth) {
  CChatLayer* chat = panel();
  press(chat, "top_btn_r");
  ASSERT_NE(node(chat, CHAT_SYSTEM_MSG), nullptr);
  EXPECT_TRUE(node(chat, CHAT_SYSTEM_MSG)->isVisible());
  EXPECT_FALSE(node(chat, CHAT_PUBLIC_CHAT)->isVisible());
  EXPECT_FALSE(input(chat, CHAT_PUBLIC_CHAT)->isVisible());
  press(chat, "top_btn_l");
  EXPECT_FALSE(node(chat, CHAT_SYSTEM_MSG)->isVisible());
  EXPECT_TRUE(node(chat, CHAT_PUBLIC_CHAT)->isVisible());
  EXPECT_TRUE(input(chat, CHAT_PUBLIC_CHAT)->isVisible());
}

}  // namespace
