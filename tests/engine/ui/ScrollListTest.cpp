#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "support/WidgetTestBed.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ScrollTest : public testsupport::WidgetTestBed {
 protected:
  ScrollView* makeView(Size view, Size inner, bool bounce = false) {
    ScrollView* sv = ScrollView::create();
    sv->setContentSize(view);
    sv->setInnerContainerSize(inner);
    sv->setBounceEnabled(bounce);
    sv->addEventListener([this](Ref*, ScrollView::EventType t) {
      events += "TBLRS"[static_cast<int>(t)];
    });
    scene()->addChild(sv);
    return sv;
  }
  std::string events;
};

TEST_F(ScrollTest, RestsTopLeftAndJumpsByPercent) {
  ScrollView* sv = makeView(Size(200, 100), Size(400, 300));
  sv->setDirection(ScrollView::Direction::BOTH);
  Layout* inner = sv->getInnerContainer();
  EXPECT_EQ(inner->getAnchorPoint(), Vec2::ZERO);
  EXPECT_EQ(inner->getPosition(), Vec2(0, -200));
  sv->jumpToPercentVertical(50);
  EXPECT_EQ(inner->getPosition(), Vec2(0, -100));
  sv->jumpToPercentHorizontal(25);
  EXPECT_EQ(inner->getPosition(), Vec2(-50, -100));
  sv->jumpToBottom();
  EXPECT_EQ(inner->getPositionY(), 0);
  sv->jumpToRight();
  EXPECT_EQ(inner->getPositionX(), -200);
  sv->jumpToTop();
  sv->jumpToLeft();
  EXPECT_EQ(inner->getPosition(), Vec2(0, -200));
  EXPECT_EQ(events, "SSSBSRSTSL");
  // The inner container is never smaller than the view.
  sv->setInnerContainerSize(Size(10, 10));
  EXPECT_EQ(sv->getInnerContainerSize(), Size(200, 100));
  // Direct positioning is never clamped.
  inner->setPosition(Vec2(0, 500));
  EXPECT_EQ(inner->getPosition(), Vec2(0, 500));
}

TEST_F(ScrollTest, ScrollToEndsExactlyOnTarget) {
  struct Case {
    bool attenuated;
    float halfwayY;
  } cases[] = {{false, -100}, {true, -200 + 200 * 0.875f}};
  for (const Case& c : cases) {
    ScrollView* sv = makeView(Size(200, 100), Size(200, 300));
    sv->scrollToBottom(0.5f, c.attenuated);
    advance(0.25f);
    EXPECT_NEAR(sv->getInnerContainer()->getPositionY(), c.halfwayY, 0.01f);
    advance(0.25f);
    EXPECT_EQ(sv->getInnerContainer()->getPositionY(), 0.f);
    EXPECT_FALSE(sv->isAutoScrolling());
    sv->removeFromParent();
  }
}

TEST_F(ScrollTest, DragFollowsTheFingerAndClampsWithoutBounce) {
  ScrollView* sv = makeView(Size(200, 100), Size(200, 300));
  drag(Vec2(100, 50), Vec2(100, 80), 3);
  EXPECT_EQ(sv->getInnerContainer()->getPositionY(), -170);
  drag(Vec2(100, 50), Vec2(100, 500), 3);
  EXPECT_EQ(sv->getInnerContainer()->getPositionY(), 0);
  EXPECT_NE(events.find('B'), std::string::npos);
  // Horizontal moves are ignored by a vertical view.
  drag(Vec2(100, 50), Vec2(10, 50), 3);
  EXPECT_EQ(sv->getInnerContainer()->getPositionX(), 0);
}

TEST_F(ScrollTest, BounceKeepsTheOvershootUntilAfterTheRelease) {
  ScrollView* sv = makeView(Size(200, 100), Size(200, 300), true);
  float seenAtEnd = 1;
  sv->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
    if (t == Widget::TouchEventType::ENDED) seenAtEnd = sv->getInnerContainer()->getPositionY();
  });
  drag(Vec2(100, 50), Vec2(100, 20), 3);  // pulls the top down past its bound
  EXPECT_EQ(seenAtEnd, -230);
  EXPECT_EQ(sv->getInnerContainer()->getPositionY(), -200);
}

TEST_F(ScrollTest, TakeoverCancelsTheButtonAndDragsTheContent) {
  ScrollView* sv = makeView(Size(200, 100), Size(200, 300));
  Button* b = Button::create("btn_normal.png");
  b->setPosition(Vec2(100, 250));  // world (100, 50)
  sv->addChild(b);
  std::string button, view;
  b->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { button += "BMEC"[int(t)]; });
  sv->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { view += "BMEC"[int(t)]; });
  began(0, Vec2(100, 50));
  moved(0, Vec2(100, 55));
  EXPECT_TRUE(b->isHighlighted());
  moved(0, Vec2(100, 62));
  EXPECT_FALSE(b->isHighlighted());
  moved(0, Vec2(100, 70));
  EXPECT_FALSE(b->isHighlighted());
  ended(0, Vec2(100, 70));
  EXPECT_EQ(button, "BMMMC");
  EXPECT_EQ(view, "MME");
  EXPECT_EQ(sv->getInnerContainer()->getPositionY(), -200 + 15);
  // With touch off the view neither drags nor takes over.
  sv->setTouchEnabled(false);
  button.clear();
  drag(Vec2(100, 50), Vec2(100, 90), 4);
  EXPECT_EQ(sv->getInnerContainer()->getPositionY(), -185);
  EXPECT_EQ(button, "BMMMMC");  // released off the button
  button.clear();
  drag(Vec2(100, 50), Vec2(100, 65), 4);
  EXPECT_EQ(button, "BMMMME");
}

TEST_F(ScrollTest, ChildrenGoIntoTheInnerContainer) {
  ScrollView* sv = makeView(Size(200, 100), Size(200, 300));
  Node* a = Node::create();
  Node* b = Node::create();
  sv->addChild(a, 0, "a");
  sv->addChild(b, 0, 9);
  EXPECT_EQ(a->getParent(), sv->getInnerContainer());
  EXPECT_EQ(sv->getChildrenCount(), 2u);
  EXPECT_EQ(sv->getChildren().at(0), a);
  EXPECT_EQ(sv->getChildByName("a"), a);
  EXPECT_EQ(sv->getChildByTag(9), b);
  sv->removeAllChildren();
  EXPECT_EQ(sv->getChildrenCount(), 0u);
}

class ListTest : public testsupport::WidgetTestBed {
 protected:
  Layout* row(float h, bool touch = true) {
    Layout* l = Layout::create();
    l->setContentSize(Size(100, h));
    l->setTouchEnabled(touch);
    return l;
  }
};

TEST_F(ListTest, ItemsStackFromTheTopWithMargins) {
  ListView* list = ListView::create();
  list->setContentSize(Size(200, 100));
  list->setItemsMargin(10);
  list->setGravity(ListView::Gravity::RIGHT);
  scene()->addChild(list);
  Layout* a = row(40);
  Layout* b = row(40);
  Layout* c = row(40);
  list->pushBackCustomItem(a);
  list->pushBackCustomItem(c);
  list->insertCustomItem(b, 1);
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 140));
  EXPECT_EQ(a->getPosition(), Vec2(100, 100));
  EXPECT_EQ(b->getPosition(), Vec2(100, 50));
  EXPECT_EQ(c->getPosition(), Vec2(100, 0));
  EXPECT_EQ(list->getIndex(b), 1);
  EXPECT_EQ(list->getIndex(nullptr), -1);
  EXPECT_EQ(list->getItem(3), nullptr);
  EXPECT_EQ(list->getItem(-1), nullptr);

  // Past the count appends; out-of-range removal does nothing.
  Layout* d = row(20);
  list->insertCustomItem(d, 99);
  EXPECT_EQ(list->getIndex(d), 3);
  list->removeItem(7);
  EXPECT_EQ(list->getItems().size(), 4u);
  list->removeLastItem();
  list->removeItem(0);
  EXPECT_EQ(list->getItems().size(), 2u);
  EXPECT_EQ(list->getItem(0), b);
  // A resized item is laid out before the next query.
  b->setContentSize(Size(100, 80));
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 130));
  list->removeAllItems();
  EXPECT_TRUE(list->getItems().empty());
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
}

TEST_F(ListTest, SelectionIsSetBeforeTheItemHandlers) {
  ListView* list = ListView::create();
  list->setContentSize(Size(200, 100));
  scene()->addChild(list);
  Layout* r0 = row(50);
  Layout* r1 = row(50);
  Layout* r2 = row(50);
  list->pushBackCustomItem(r0);
  list->pushBackCustomItem(r1);
  list->pushBackCustomItem(r2);
  Button* inRow = Button::create("btn_normal.png");
  inRow->setPosition(Vec2(50, 25));
  r1->addChild(inRow);
  std::string events;
  list->addEventListener([&](Ref*, ListView::EventType t) {
    events += t == ListView::EventType::ON_SELECTED_ITEM_START ? "S" : "E";
    events += std::to_string(list->getCurSelectedIndex());
  });
  inRow->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
    if (t == Widget::TouchEventType::BEGAN) events += "b" + std::to_string(list->getCurSelectedIndex());
  });
  EXPECT_EQ(list->getCurSelectedIndex(), -1);
  // At rest the inner container is at y = -50: row 1 spans world y 0..50.
  tap(Vec2(50, 25));
  EXPECT_EQ(events, "S1b1E1");
  events.clear();
  tap(Vec2(150, 75));  // row 0, no descendant under the finger
  EXPECT_EQ(events, "S0E0");
  events.clear();
  // A drag through the rows scrolls and opens nothing.
  drag(Vec2(150, 75), Vec2(150, 99), 4);
  EXPECT_EQ(events, "S0");
  EXPECT_EQ(list->getCurSelectedIndex(), 0);
}

TEST_F(ListTest, EmptyAreaSelectsNothing) {
  ListView* list = ListView::create();
  list->setContentSize(Size(200, 200));
  scene()->addChild(list);
  list->pushBackCustomItem(row(50));
  std::string events;
  list->addEventListener([&](Ref*, ListView::EventType) { events += "x"; });
  tap(Vec2(100, 20));
  EXPECT_EQ(events, "");
  EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

}  // namespace

// Inserts and removals only mark the layout due; it runs once, at the first
// read or change of a row's or the inner container's place or size, or at
// the frame's end, and every read sees what a layout at each change gives.
TEST_F(ListTest, AFillLaysOutOnceAtTheFirstReadOrAtTheFramesEnd) {
  ListView* list = ListView::create();
  list->setContentSize(Size(200, 100));
  scene()->addChild(list);
  const unsigned long start = list->getRelayoutCount();
  std::vector<Layout*> rows;
  for (int i = 0; i < 50; ++i) {
    rows.push_back(row(10));
    list->pushBackCustomItem(rows.back());
  }
  list->removeLastItem();
  rows.pop_back();
  EXPECT_EQ(list->getRelayoutCount(), start) << "nothing read yet";
  EXPECT_EQ(rows[48]->getPosition(), Vec2(50, 0));
  EXPECT_EQ(list->getRelayoutCount(), start + 1);
  EXPECT_EQ(rows[0]->getPositionY(), 480);
  EXPECT_EQ(list->getInnerContainer()->getContentSize(), Size(200, 490));
  EXPECT_EQ(list->getRelayoutCount(), start + 1) << "one layout for every read after it";

  // The frame's end lays out what nothing read.
  Layout* top = row(10);
  list->insertCustomItem(top, 0);
  step();
  EXPECT_EQ(list->getRelayoutCount(), start + 2);
  EXPECT_EQ(top->getPositionY(), 490);
  EXPECT_EQ(rows[0]->getPositionY(), 480);
  step();
  EXPECT_EQ(list->getRelayoutCount(), start + 2) << "nothing due, nothing run";

  // A world position through a row's child lays out first.
  Layout* marked = row(10);
  Button* inRow = Button::create("btn_normal.png");
  inRow->setPosition(Vec2(5, 5));
  marked->addChild(inRow);
  list->insertCustomItem(marked, 0);
  const Vec2 world = inRow->convertToWorldSpace(Vec2::ZERO);
  EXPECT_EQ(list->getRelayoutCount(), start + 3);
  EXPECT_EQ(marked->getPositionY(), 500);
  list->refreshView();
  EXPECT_EQ(inRow->convertToWorldSpace(Vec2::ZERO), world) << "read after the layout";

  // A change to a row after an insert comes after the layout of the insert,
  // as when the insert laid out at once: the row keeps the place it had.
  Layout* moved = row(10);
  list->insertCustomItem(moved, 0);
  moved->setAnchorPoint(Vec2(0, 1));
  EXPECT_EQ(list->getRelayoutCount(), start + 5) << "refreshView laid out once more";
  EXPECT_EQ(moved->getPosition(), Vec2(50, 510));
  EXPECT_EQ(list->getRelayoutCount(), start + 5);

  // A list that goes while its layout is due leaves nothing to run.
  ListView* gone = ListView::create();
  gone->setContentSize(Size(200, 100));
  scene()->addChild(gone);
  gone->pushBackCustomItem(row(10));
  gone->removeFromParent();
  step();
  step();
}

// A list made, set up and filled in one frame (a panel's first fill) lays
// out once; a gravity or margin change is read at once all the same.
TEST_F(ListTest, AListMadeSetUpAndFilledInOneFrameLaysOutOnce) {
  ListView* list = ListView::create();
  const unsigned long start = list->getRelayoutCount();
  list->setContentSize(Size(200, 100));
  list->setDirection(ScrollView::Direction::VERTICAL);
  list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
  list->setItemsMargin(15);
  scene()->addChild(list);
  std::vector<Layout*> rows;
  for (int i = 0; i < 20; ++i) {
    rows.push_back(row(10));
    list->insertCustomItem(rows.back(), 0);
  }
  step();
  EXPECT_EQ(list->getRelayoutCount(), start + 1);
  EXPECT_EQ(rows[0]->getPosition(), Vec2(50, 0));
  EXPECT_EQ(rows[19]->getPositionY(), 19 * 25);

  list->setItemsMargin(5);
  EXPECT_EQ(rows[1]->getPositionY(), 15) << "the new margin, read at once";
  list->setGravity(ListView::Gravity::RIGHT);
  list->setItemsMargin(0);
  EXPECT_EQ(list->getRelayoutCount(), start + 2) << "laid out for the read only";
  EXPECT_EQ(rows[1]->getPosition(), Vec2(100, 10));
  EXPECT_EQ(list->getRelayoutCount(), start + 3);
  EXPECT_EQ(list->getInnerContainerSize(), Size(200, 200));
}

namespace {

// One change of a list, as a screen's refill makes it.
struct Change {
  // RESIZE doubles a row's length (no change of the list: the lazy one
  // measures it at its next change, the twin lays out after it too).
  enum Kind { PUSH, INSERT, REMOVE, REMOVE_LAST, REMOVE_ALL, MARGIN, GRAVITY, RESIZE } kind;
  float value = 0;  // the index of an insert, a removal or a resize; the margin
};

struct TwinCase {
  const char* name;
  int rowsBefore;
  bool atEnd;  // jumped to the bottom (vertical) or the right (horizontal) first
  std::vector<Change> changes;
};

}  // namespace

// Two lists on one screen make the same changes in one frame; one is laid
// out after every change, the other only when it is read. Both read the
// same: the content's place and size, every row's place, and the scroll
// events (during the changes and at the jumps to both ends after them),
// while the lazy one places its rows once.
TEST_F(ListTest, ChangesInOneFrameReadAsALayoutAfterEach) {
  using C = Change;
  const std::vector<TwinCase> cases = {
      {"remove all, 4 rows", 4, true, {{C::REMOVE_ALL}, {C::PUSH}, {C::PUSH}, {C::PUSH}, {C::PUSH}}},
      {"remove all, 6 rows",
       4,
       true,
       {{C::REMOVE_ALL}, {C::PUSH}, {C::PUSH}, {C::PUSH}, {C::PUSH}, {C::PUSH}, {C::PUSH}}},
      {"6 rows, remove all, 3 rows", 6, true, {{C::REMOVE_ALL}, {C::PUSH}, {C::PUSH}, {C::PUSH}}},
      {"remove the first row, add one", 4, true, {{C::REMOVE, 0}, {C::PUSH}}},
      {"insert on top past a cap of 4", 4, true, {{C::INSERT, 0}, {C::REMOVE_LAST}}},
      {"two off the end, one in between", 4, true, {{C::REMOVE, 3}, {C::REMOVE, 2}, {C::INSERT, 1}}},
      {"two off the end, a wider margin", 4, true, {{C::REMOVE_LAST}, {C::REMOVE_LAST}, {C::MARGIN, 25}}},
      {"a margin, a gravity, then rows", 3, true,
       {{C::MARGIN, 10}, {C::GRAVITY}, {C::REMOVE_ALL}, {C::PUSH}, {C::PUSH}, {C::PUSH}}},
      {"rows added at the top of the view", 1, false, {{C::PUSH}, {C::INSERT, 0}, {C::PUSH}}},
      {"a row resized, then one off the end", 4, true, {{C::RESIZE, 0}, {C::REMOVE_LAST}}},
      {"all removed one by one", 5, true,
       {{C::REMOVE_LAST}, {C::REMOVE, 0}, {C::REMOVE_LAST}, {C::REMOVE_LAST}, {C::REMOVE_LAST}}},
  };
  for (const bool vertical : {true, false}) {
    for (const TwinCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal"));
      struct Side {
        ListView* list;
        std::string events;
      } lazy{nullptr, ""}, eager{nullptr, ""};
      auto rowFor = [vertical] {
        Layout* r = Layout::create();
        r->setContentSize(vertical ? Size(80, 50) : Size(50, 80));
        return r;
      };
      for (Side* side : {&lazy, &eager}) {
        side->list = ListView::create();
        side->list->setDirection(vertical ? ScrollView::Direction::VERTICAL
                                          : ScrollView::Direction::HORIZONTAL);
        side->list->setContentSize(Size(100, 100));
        side->list->addEventListener(ScrollView::ccScrollViewCallback(
            [side](Ref*, ScrollView::EventType t) { side->events += "TBLRS"[static_cast<int>(t)]; }));
        scene()->addChild(side->list);
        for (int i = 0; i < c.rowsBefore; ++i) side->list->pushBackCustomItem(rowFor());
        if (c.atEnd) vertical ? side->list->jumpToBottom() : side->list->jumpToRight();
      }
      step();
      const unsigned long laidOut = lazy.list->getRelayoutCount();

      for (const Change& change : c.changes) {
        for (Side* side : {&lazy, &eager}) {
          ListView* l = side->list;
          const auto at = static_cast<ssize_t>(change.value);
          switch (change.kind) {
            case C::PUSH: l->pushBackCustomItem(rowFor()); break;
            case C::INSERT: l->insertCustomItem(rowFor(), at); break;
            case C::REMOVE: l->removeItem(at); break;
            case C::REMOVE_LAST: l->removeLastItem(); break;
            case C::REMOVE_ALL: l->removeAllItems(); break;
            case C::MARGIN: l->setItemsMargin(change.value); break;
            case C::GRAVITY:
              l->setGravity(vertical ? ListView::Gravity::LEFT : ListView::Gravity::TOP);
              break;
            case C::RESIZE:
              l->getItem(at)->setContentSize(vertical ? Size(80, 100) : Size(100, 80));
              break;
          }
          if (side == &eager) l->doLayout();
        }
      }
      EXPECT_EQ(lazy.list->getRelayoutCount(), laidOut) << "nothing read yet";
      EXPECT_EQ(lazy.list->getInnerContainer()->getPosition(),
                eager.list->getInnerContainer()->getPosition());
      EXPECT_EQ(lazy.list->getRelayoutCount(), laidOut + (c.changes.empty() ? 0 : 1));
      EXPECT_EQ(lazy.list->getInnerContainer()->getContentSize(),
                eager.list->getInnerContainer()->getContentSize());
      ASSERT_EQ(lazy.list->getItems().size(), eager.list->getItems().size());
      for (size_t i = 0; i < lazy.list->getItems().size(); ++i)
        EXPECT_EQ(lazy.list->getItem(static_cast<ssize_t>(i))->getPosition(),
                  eager.list->getItem(static_cast<ssize_t>(i))->getPosition())
            << "row " << i;
      EXPECT_EQ(lazy.events, eager.events) << "during the changes";
      for (Side* side : {&lazy, &eager}) {
        if (vertical) {
          side->list->jumpToTop();
          side->list->jumpToBottom();
        } else {
          side->list->jumpToLeft();
          side->list->jumpToRight();
        }
      }
      EXPECT_EQ(lazy.events, eager.events) << "at the jumps after them";
      lazy.list->removeFromParent();
      eager.list->removeFromParent();
      step();
    }
  }
}
