// The building panels' frame: the opening, the page content a frame after
// the opening animation, the entity lookup, the touch and close paths, the
// attached list, the value lines and the production-queue time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "support/LogCapture.h"
#include "support/TouchInjector.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;

// These tests place a building, open a panel on its entity id, let the opening run, and then act
// through touches or direct calls. They judge the outcome by the scene's children, the labels, the
// log and the number of sounds played. Closing is finished by later frame steps, so checks on a
// removed panel or a reopened menu come after them. The troop counts and the loaded layout are
// static and shared between panels, so a test that depends on them sets or forgets them itself.
class Panel : public PanelTest {};

// A production page whose queue the test sets, as the production panel does.
struct QueuePanel : BaseInfoLayer {
  static QueuePanel* openOn(int entityId) {
    return openFrame<QueuePanel>(entityId, VIEW_PRODUCE, 0, "QueuePanel");
  }
  // Writes the members directly and refreshes nothing. The time panel and the button change only
  // at the next showRemainTime.
  void set(int remain, int queue) {
    m_nRemainTime = remain;
    m_nQueueSpace = queue;
  }
};

TEST_F(Panel, ThePageContentComesOnceTheOpeningHasRun) {
  CBuildingUnit* depot = building(kPlayer, 10002, 1, Vec2(10, 10));
  // The sound count is cumulative, so it is read before the opening and compared as a difference.
  const size_t opens = effectsOf(100);
  auto* panel = openPanel(depot, 0, "ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getLocalZOrder(), LAYER_TAG_PANEL_Z);
  EXPECT_EQ(effectsOf(100), opens + 1);
  // The two advances bracket the end of the opening: at 0.30 the page is still empty, and by 0.34
  // its content is there.
  frames.advance(0.30);
  EXPECT_EQ(find(panel->getBg(), "build_bg"), nullptr) << "no page content before the opening ends";
  frames.advance(0.04);
  EXPECT_NE(find(panel->getBg(), "build_bg"), nullptr);
  EXPECT_NE(find(panel->getBg(), "desc_txt"), nullptr) << "the information page's description";
}

TEST_F(Panel, ALevelZeroBuildingShowsAsLevelOneAndAnUnknownIdOpensNothing) {
  CBuildingUnit* depot = building(kPlayer, 10002, 0, Vec2(10, 10));
  depot->setBuildTime(0);
  BaseInfoLayer* panel = ResInfoLayer::createWithId(depot->getEntityID(), BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getBuildLv(), 1);
  EXPECT_EQ(panel->getBuildingName(), "Steel depot");
  opened();
  auto* title = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(
      panel->getRootNode(), "title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Steel depot Lv.1");

  testsupport::LogCapture log;
  // The child count is taken before the failing creation to show that no half-made panel stays in
  // the scene.
  const size_t children = scene->getChildrenCount();
  EXPECT_EQ(BaseInfoLayer::createWithType(77, BaseInfoLayer::VIEW_INFO), nullptr);
  EXPECT_TRUE(log.contains("getEntityByID 77 failed"));
  EXPECT_EQ(scene->getChildrenCount(), children);
}

// The panel's end plays the closing sound, whether or not its creation went
// through.
TEST_F(Panel, APanelWhoseCreationFailsStillPlaysTheClosingSound) {
  const size_t closes = effectsOf(110);
  EXPECT_EQ(BaseInfoLayer::createWithType(77, BaseInfoLayer::VIEW_INFO), nullptr);
  EXPECT_EQ(effectsOf(110), closes + 1);
}

TEST_F(Panel, ATouchEndingOutsideClosesAndReopensTheMenuOneInsideKeepsThePanel) {
  CBuildingUnit* depot = building(kPlayer, 10002, 1, Vec2(10, 10));
  auto* panel = openPanel(depot, 0, "ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  opened();
  // With no menu open at this point, one found later can only come from the panel's closing.
  ASSERT_EQ(CBuildingMenu::getMenu(), nullptr);
  // Inside the frame where no widget lies: the panel stays.
  const engine::Rect box = panel->getRootNode()->getBoundingBox();
  touch.tap(Vec2(box.getMinX() + 5, box.getMinY() + 5));
  frames.step();
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), panel);
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);

  // Read after the inside tap, so the single closing sound expected below belongs to the outside
  // tap alone.
  const size_t closes = effectsOf(110);
  touch.tap(Vec2(2, 2));
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), panel) << "removed at the next action step";
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), nullptr);
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  EXPECT_EQ(CBuildingMenu::getMenu()->getBuilding(), depot);
  EXPECT_EQ(effectsOf(110), closes + 1);
}

TEST_F(Panel, TheCloseButtonClosesOnceAndAMissingWidgetIsNamed) {
  CBuildingUnit* depot = building(kPlayer, 10002, 1, Vec2(10, 10));
  auto* panel = openPanel(depot, 0, "ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  opened();
  engine::Node* close = engine::ui::Helper::seekWidgetByName(panel->getRootNode(), "close_btn");
  ASSERT_NE(close, nullptr);
  // The handler is called directly so that both presses arrive before any frame has run. The panel
  // is still in the scene for the second one and has to ignore it by itself.
  panel->selectEvent(close, engine::ui::Widget::TouchEventType::ENDED);
  panel->selectEvent(close, engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), nullptr);
  int menus = 0;
  // Each comparison adds 0 or 1. Counting the scene's children finds a duplicate menu, which
  // getMenu could not reveal because it returns a single one.
  for (engine::Node* child : scene->getChildren()) menus += dynamic_cast<CBuildingMenu*>(child) != nullptr;
  EXPECT_EQ(menus, 1) << "a second press opens no second menu";

  // A layout without its list: the member stays null, one line names it, and
  // the list operations do nothing.
  env.writable().write("ui/BaseInfoLayer_1.ExportJson",
                       "{\"widgetTree\": {\"classname\": \"Panel\", \"name\": \"root\","
                       " \"options\": {\"width\": 100, \"height\": 100}}}");
  // Drops the layout already loaded, so the next panel reads the bare file just written. The same
  // call at the end of the test keeps the bare layout from reaching later panels.
  BaseInfoLayout::forget();
  testsupport::LogCapture log;
  BaseInfoLayer* bare = BaseInfoLayer::createWithType(depot->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(log.contains("BaseInfoLayer: no widget listview"));
  EXPECT_EQ(bare->getListView(), nullptr);
  bare->initAttachListView({CNodeButton::create()});
  bare->showRemainTime(true);
  opened();
  BaseInfoLayout::forget();
}

TEST_F(Panel, ANewListDropsASelectionThatWentWithTheOldOne) {
  CBuildingUnit* depot = building(kPlayer, 10002, 1, Vec2(10, 10));
  auto* panel = openPanel(depot, 0, "ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  opened();
  CNodeButton* a = CNodeButton::create();
  CNodeButton* b = CNodeButton::create();
  // The third argument is the number shown and the fourth the level. With 3 and 2 the button gets
  // a "num" label and the text "VIP 2"; with 0 for the number no "num" label is made.
  panel->setIcon(a, "jzzs_tb_10001.png", 3, 2);
  panel->setIcon(b, "jzzs_tb_10002.png", 0, 0);
  EXPECT_NE(a->getChildByName("num"), nullptr);
  EXPECT_EQ(b->getChildByName("num"), nullptr);
  EXPECT_EQ(textOf(a->getChildByName("level")), "VIP 2");
  panel->initAttachListView({a, b});
  panel->setCurSelectItem(a);
  EXPECT_TRUE(a->getChildByName("select")->isVisible());
  panel->setCurSelectItem(b);
  EXPECT_FALSE(a->getChildByName("select")->isVisible());
  EXPECT_TRUE(b->getChildByName("select")->isVisible());
  // b goes with the old list; selecting afterwards never touches it.
  b->retain();
  CNodeButton* c = CNodeButton::create();
  // Button a moves from the old list into the new one, while b is left out. The list ends with two
  // items, so the new buttons replace the old ones and are not appended.
  panel->initAttachListView({a, c});
  EXPECT_EQ(panel->getCurSelectItem(), nullptr);
  // The extra reference kept b alive while the list was replaced. It is given up before c is
  // selected, so a selection pointer still aimed at b would now be used after b's end.
  b->release();
  frames.step();
  panel->setCurSelectItem(c);
  EXPECT_EQ(panel->getCurSelectItem(), c);
  EXPECT_EQ(panel->getListView()->getItems().size(), 2u);
}

// One case of the table: the difference between the next and the current value, and the text
// expected for it.
struct Line {
  int change;
  const char* shown;  // null: no change label
};

TEST_F(Panel, ValueLinesShowNextMinusCurrentWithItsSign) {
  CBuildingUnit* tower = building(kPlayer, 30001, 1, Vec2(10, 10));
  auto* panel = openPanel<DefenseInfoLayer>(tower, 0, "DefenseInfoLayer");
  ASSERT_NE(panel, nullptr);
  opened();
  const Line lines[] = {{0, nullptr}, {1, "+1"}, {-1, "-1"}, {5, "+5"}, {-5, "-5"}};
  int y = 10;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.change);
    // Three ways to make the same line: a numeric value with a numeric change, a text value with a
    // numeric change, and a text value with a change already formatted by changeText. All three
    // must give the same labels.
    for (int form = 0; form < 3; ++form) {
      const int before = static_cast<int>(panel->getBg()->getChildrenCount());
      engine::Label* value = nullptr;
      if (form == 0) value = panel->createAnList(Vec2(0, y), "Hit points", "", 40, l.change);
      if (form == 1) value = panel->createList(Vec2(0, y), "Hit points", "40", l.change);
      if (form == 2)
        value = panel->createList(Vec2(0, y), "Hit points", "40",
                                  BaseInfoLayer::changeText("Hit points", l.change));
      y += 10;
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->getString(), "40");
      const int added = static_cast<int>(panel->getBg()->getChildrenCount()) - before;
      // A line adds its title and its value, and a third label only when the change is not zero.
      // The change label is added last: for a change of 5, three children are added and the last
      // reads "+5".
      EXPECT_EQ(added, l.shown != nullptr ? 3 : 2) << form;
      if (l.shown != nullptr)
        EXPECT_EQ(textOf(panel->getBg()->getChildren().back()), l.shown) << form;
    }
  }
  // The level line reads the next level after text 559.
  panel->createAnList(Vec2(0, 0), CMsgTxt::getMsgTxt(558), "", 3, 4);
  EXPECT_EQ(textOf(panel->getBg()->getChildren().back()), "Lv.4");
  // The input is in hundredths of a second: 250 becomes "2.5s". A change has a space after its
  // sign, so -50 becomes "- 0.5s", and zero gives an empty text.
  EXPECT_EQ(DefenseInfoLayer::seconds(250), "2.5s");
  EXPECT_EQ(DefenseInfoLayer::secondsChange(-50), "- 0.5s");
  EXPECT_EQ(DefenseInfoLayer::secondsChange(0), "");
}

TEST_F(Panel, TheRemainingTimeFollowsTheSelectionTheQueueAndTheCapacity) {
  CBuildingUnit* barracks = building(kPlayer, 10009, 1, Vec2(10, 10));
  QueuePanel* panel = QueuePanel::openOn(barracks->getEntityID());
  ASSERT_NE(panel, nullptr);
  opened();
  ASSERT_NE(panel->getTimePanel(), nullptr);
  ASSERT_NE(panel->getAccomplishBtn(), nullptr);
  EXPECT_FALSE(panel->getTimePanel()->isVisible()) << "no queue: no time";
  // A time and a queue are not enough: with nothing selected yet, the time panel stays hidden.
  panel->set(120, 5);
  panel->showRemainTime(true);
  EXPECT_FALSE(panel->getTimePanel()->isVisible()) << "nothing without a selection";
  CNodeButton* item = CNodeButton::create();
  panel->initAttachListView({item});
  panel->setCurSelectItem(item);
  // The queue of 5 and the 10 troops make 15, within the capacity of 20, so the button accepts
  // touches.
  IPublicData::m_nCurTroops = 10;
  IPublicData::m_nMaxTroops = 20;
  panel->showRemainTime(true);
  EXPECT_TRUE(panel->getTimePanel()->isVisible());
  EXPECT_TRUE(panel->getAccomplishBtn()->isTouchEnabled());
  // One more than fits: 11 queued and 10 troops make 21 against 20. Only the button is checked to
  // go dead.
  panel->set(120, 11);
  panel->showRemainTime(true);
  EXPECT_FALSE(panel->getAccomplishBtn()->isTouchEnabled()) << "queue plus troops above capacity";
  // A time below zero is raised to 0 by showRemainTime, and with the queue empty the time panel is
  // hidden although an item is still selected.
  panel->set(-3, 0);
  panel->showRemainTime(true);
  EXPECT_EQ(panel->getRemainTime(), 0);
  EXPECT_FALSE(panel->getTimePanel()->isVisible());
}

}  // namespace
