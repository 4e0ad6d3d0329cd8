/*
 * Drives widgets with simulated touches and compares the callbacks they receive, in order, with
 * short strings of letters. Two tables carry the touch model: one varies the tree, state and
 * finger path around a button, the other repeats a few paths over several widget kinds. Both use
 * the same steps and the same recorder, and place the widget on the same rectangle so that the two
 * shared points mean inside and outside. The remaining tests look at what the letters cannot show,
 * such as highlight, recorded positions, swallowing, renderers, scrolling and lazy refits, and end
 * with a layout loaded from a file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "support/TypingHook.h"
#include "support/WidgetTestBed.h"

using namespace engine;
using engine::ui::Button;
using engine::ui::CheckBox;
using engine::ui::Layout;
using engine::ui::ScrollView;
using engine::ui::Widget;

namespace {

// Letters for the callbacks a widget receives.
std::function<void(Ref*, Widget::TouchEventType)> recorder(std::string* log) {
  // Indexed by the enum value: B began, M moved, E ended, C cancelled. The listener keeps only the
  // pointer, so the string must live as long as touches can still reach the widget.
  return [log](Ref*, Widget::TouchEventType t) { *log += "BMEC"[static_cast<int>(t)]; };
}

// One simulated finger action. The tests replay steps in order with touch id 0, so a sequence
// should finish with e or c to leave that id free.
struct Step {
  char phase;  // b m e c
  Vec2 at;
};

struct TouchCase {
  const char* label;
  // Builds the tree around the button; returns the parent to hold it.
  std::function<Node*(Scene*)> parent;
  // May be empty. It runs after the button has joined its parent, because some tweaks reach the
  // parent through getParent.
  std::function<void(Button*)> tweak;
  std::vector<Step> steps;
  // Compared as a whole, so a missing, extra or reordered callback fails the case. An empty string
  // means the button must hear nothing.
  const char* events;  // button callbacks, K = click
};

// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failing
// case would be shown as raw bytes.
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.label; }

class ButtonTouchTable : public testsupport::WidgetTestBed,
                         public ::testing::WithParamInterface<TouchCase> {};

// The root spans the area the tests touch, including kOutside, so a touch that misses the button
// still lands on a widget.
Node* plainParent(Scene* s) {
  Layout* root = Layout::create();
  root->setContentSize(Size(480, 320));
  s->addChild(root);
  return root;
}

const Vec2 kInside(100, 100);  // the button covers (50..150, 80..120)
const Vec2 kOutside(300, 300);

// Builds the case's tree, puts the button in it, applies the tweak and replays the steps. The
// parent comes first because it decides how the button is clipped or scrolled; the button's
// position is in that parent's coordinates, which each builder keeps aligned with the scene.
TEST_P(ButtonTouchTable, Events) {
  const TouchCase& c = GetParam();
  Node* parent = c.parent(scene());
  Button* b = Button::create("btn_normal.png", "btn_pressed.png");
  ASSERT_NE(b, nullptr);
  b->setPosition(kInside);
  std::string events;
  b->addTouchEventListener(recorder(&events));
  b->addClickEventListener([&events](Ref*) { events += 'K'; });
  parent->addChild(b);
  if (c.tweak) c.tweak(b);
  for (const Step& s : c.steps) {
    switch (s.phase) {
      case 'b': began(0, s.at); break;
      case 'm': moved(0, s.at); break;
      case 'e': ended(0, s.at); break;
      case 'c': cancelled(0, s.at); break;
    }
  }
  EXPECT_EQ(events, c.events) << c.label;
  // Holds for every case, whether the touch was released, cancelled or refused: no sequence may
  // leave the button looking pressed.
  EXPECT_FALSE(b->isHighlighted()) << c.label;
}

Node* clippingLayout(Scene* s) {
  Layout* clip = Layout::create();
  // The button reaches x = 150, so a touch at (130, 100) is within its own bounds but in the part
  // cut away, while (100, 100) is still visible.
  clip->setContentSize(Size(120, 320));  // cuts the button at x = 120
  clip->setClippingEnabled(true);
  s->addChild(clip);
  return clip;
}

Node* clippingNode(Scene* s, bool inverted) {
  DrawNode* stencil = DrawNode::create();
  Vec2 square[] = {Vec2(0, 0), Vec2(110, 0), Vec2(110, 320), Vec2(0, 320)};
  // The border width is 0, so the stencil ends exactly at x = 110. The cases rely on this: 110
  // itself counts as inside and 120 does not, and inverting the node makes 120 the side that can
  // be touched.
  stencil->drawPolygon(square, 4, Color4F::WHITE, 0, Color4F::WHITE);
  ClippingNode* clip = ClippingNode::create(stencil);
  clip->setInverted(inverted);
  s->addChild(clip);
  return clip;
}

Node* scrolling(Scene* s) {
  ScrollView* sv = ScrollView::create();
  sv->setContentSize(Size(300, 300));
  sv->setInnerContainerSize(Size(300, 600));
  s->addChild(sv);
  // Children go to the inner container, which sits at y = -300 at rest.
  Layout* holder = Layout::create();
  // The holder's offset of 300 cancels the inner container's -300. A button at (100, 100) in the
  // holder is at (100, 400) in the container and at (100, 100) in the view, so the shared points
  // work here as well.
  holder->setContentSize(Size(300, 600));
  holder->setPosition(Vec2(0, 300));
  sv->addChild(holder);
  return holder;
}

// A release over the button gives E and then K; a release off it gives C and no click, though
// moves outside are still reported. Coming back before the release restores the click. Being
// disabled or invisible, directly or through the parent, or scaled to 0 blocks touches, but
// opacity 0 and a dull look do not. In the list the finger stays over the button throughout: 15
// points of travel turn the touch into a scroll and cancel it, while 8 points still click.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTouchTable,
    ::testing::Values(
        TouchCase{"tap inside", plainParent, nullptr, {{'b', kInside}, {'e', kInside}}, "BEK"},
        TouchCase{"edge is inside", plainParent, nullptr,
                  {{'b', Vec2(50, 80)}, {'e', Vec2(150, 120)}}, "BEK"},
        TouchCase{"outside", plainParent, nullptr, {{'b', kOutside}, {'e', kInside}}, ""},
        TouchCase{"dragged off and released", plainParent, nullptr,
                  {{'b', kInside}, {'m', kOutside}, {'m', kOutside}, {'e', kOutside}}, "BMMC"},
        TouchCase{"dragged off and back", plainParent, nullptr,
                  {{'b', kInside}, {'m', kOutside}, {'m', kInside}, {'e', kInside}}, "BMMEK"},
        TouchCase{"system cancel", plainParent, nullptr, {{'b', kInside}, {'c', kInside}}, "BC"},
        TouchCase{"disabled", plainParent, [](Button* b) { b->setEnabled(false); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"not bright still takes touches", plainParent,
                  [](Button* b) { b->setBright(false); }, {{'b', kInside}, {'e', kInside}},
                  "BEK"},
        TouchCase{"touch disabled", plainParent, [](Button* b) { b->setTouchEnabled(false); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"invisible", plainParent, [](Button* b) { b->setVisible(false); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"invisible parent", plainParent,
                  [](Button* b) { b->getParent()->setVisible(false); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"disabled widget parent", plainParent,
                  [](Button* b) { static_cast<Widget*>(b->getParent())->setEnabled(false); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"scaled to 0", plainParent, [](Button* b) { b->setScale(0); },
                  {{'b', kInside}, {'e', kInside}}, ""},
        TouchCase{"opacity 0 still hits", plainParent, [](Button* b) { b->setOpacity(0); },
                  {{'b', kInside}, {'e', kInside}}, "BEK"},
        TouchCase{"clipping layout cuts", clippingLayout, nullptr,
                  {{'b', Vec2(130, 100)}, {'e', Vec2(130, 100)}}, ""},
        TouchCase{"clipping layout inside", clippingLayout, nullptr,
                  {{'b', kInside}, {'e', kInside}}, "BEK"},
        TouchCase{"clipping node cuts",
                  [](Scene* s) { return clippingNode(s, false); }, nullptr,
                  {{'b', Vec2(120, 100)}, {'e', Vec2(120, 100)}}, ""},
        TouchCase{"clipping node boundary inside",
                  [](Scene* s) { return clippingNode(s, false); }, nullptr,
                  {{'b', Vec2(110, 100)}, {'e', Vec2(110, 100)}}, "BEK"},
        TouchCase{"inverted clipping node",
                  [](Scene* s) { return clippingNode(s, true); }, nullptr,
                  {{'b', Vec2(120, 100)}, {'e', Vec2(120, 100)}}, "BEK"},
        TouchCase{"released in a scrolling list", scrolling, nullptr,
                  {{'b', kInside}, {'m', Vec2(100, 105)}, {'m', Vec2(100, 115)},
                   {'e', Vec2(100, 115)}},
                  "BMMC"},
        TouchCase{"small move in a list still clicks", scrolling, nullptr,
                  {{'b', kInside}, {'m', Vec2(100, 108)}, {'e', Vec2(100, 108)}}, "BMEK"}));

using WidgetTouch = testsupport::WidgetTestBed;

TEST_F(WidgetTouch, HighlightFollowsTheFingerAndPositionsAreRecorded) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  Button* b = Button::create("btn_normal.png", "btn_pressed.png");
  b->setPosition(kInside);
  root->addChild(b);
  began(0, kInside);
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_TRUE(b->getRendererClicked()->isVisible());
  EXPECT_FALSE(b->getRendererNormal()->isVisible());
  // Leaving the button drops the highlight but does not end the touch, so moving back in below
  // lights it again.
  moved(0, kOutside);
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_TRUE(b->getRendererNormal()->isVisible());
  moved(0, Vec2(60, 90));
  EXPECT_TRUE(b->isHighlighted());
  ended(0, Vec2(61, 91));
  // The three positions are stored separately: the release at (61, 91) does not overwrite the last
  // move at (60, 90).
  EXPECT_EQ(b->getTouchBeganPosition(), kInside);
  EXPECT_EQ(b->getTouchMovePosition(), Vec2(60, 90));
  EXPECT_EQ(b->getTouchEndPosition(), Vec2(61, 91));
  // Propagated touches are recorded by the ancestors too.
  EXPECT_EQ(root->getTouchBeganPosition(), kInside);
  EXPECT_EQ(root->getTouchEndPosition(), Vec2(61, 91));
}

TEST_F(WidgetTouch, SwallowedTouchNeverReachesWidgetsBelow) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  Button* below = Button::create("btn_normal.png");
  Button* above = Button::create("btn_normal.png");
  below->setPosition(kInside);
  above->setPosition(kInside);
  root->addChild(below);
  // Both buttons cover the same rectangle. The one added later lies on top and is offered the
  // touch first.
  root->addChild(above);
  std::string a, b;
  above->addTouchEventListener(recorder(&a));
  below->addTouchEventListener(recorder(&b));
  tap(kInside);
  EXPECT_EQ(a, "BE");
  EXPECT_EQ(b, "");
  // With swallowing off, the same tap goes on to the button below, so the upper log grows to two
  // taps while the lower one gets its first.
  above->setSwallowTouches(false);
  tap(kInside);
  EXPECT_EQ(a, "BEBE");
  EXPECT_EQ(b, "BE");
}

TEST_F(WidgetTouch, TouchDisabledDuringATouchGetsNothingMore) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  Button* b = Button::create("btn_normal.png");
  b->setPosition(kInside);
  root->addChild(b);
  std::string events;
  b->addTouchEventListener(recorder(&events));
  began(0, kInside);
  // The button has already accepted the touch, yet neither the move nor the release is delivered
  // afterwards, and no cancel is sent in their place.
  b->setTouchEnabled(false);
  moved(0, kInside);
  ended(0, kInside);
  EXPECT_EQ(events, "B");
}

// Removing the screen from inside the callback takes the button out of the tree while its own
// touch is being dispatched. The dispatch must survive that, and so must the release and the frame
// that follow. The handler may run only once.
TEST_F(WidgetTouch, BeganHandlerMayRemoveItsScreen) {
  Layout* screen = static_cast<Layout*>(plainParent(scene()));
  Button* b = Button::create("btn_normal.png");
  b->setPosition(kInside);
  screen->addChild(b);
  int began = 0;
  b->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
    if (t == Widget::TouchEventType::BEGAN) {
      ++began;
      screen->removeFromParent();
    }
  });
  // The qualifier is needed because the local counter hides the fixture's method of the same name.
  this->began(0, kInside);
  ended(0, kInside);
  step();
  EXPECT_EQ(began, 1);
}

TEST_F(WidgetTouch, PropagationCanBeTurnedOff) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  Button* b = Button::create("btn_normal.png");
  b->setPosition(kInside);
  b->setPropagateTouchEvents(false);
  root->addChild(b);
  tap(kInside);
  // The tap was at (100, 100), so a position still at zero shows that the root never saw it.
  EXPECT_EQ(root->getTouchBeganPosition(), Vec2::ZERO);
}

TEST_F(WidgetTouch, PressedZoomScalesThePictureNotTheButton) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  Button* b = Button::create("btn_normal.png");
  b->setPosition(kInside);
  b->setPressedActionEnabled(true);
  root->addChild(b);
  began(0, kInside);
  // Long enough for the zoom to reach its end, which lets the exact scale be compared; the same
  // wait after the release covers the way back.
  advance(0.05f);
  EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(b->getScaleX(), 1.f);
  EXPECT_EQ(b->getContentSize(), Size(100, 40));
  // The hit area is unchanged: (151, 100) is in the zoomed picture only.
  EXPECT_FALSE(b->hitTest(Vec2(151, 100)));
  ended(0, kInside);
  advance(0.05f);
  EXPECT_FLOAT_EQ(b->getRendererNormal()->getScaleX(), 1.f);
}

TEST_F(WidgetTouch, CheckBoxOrderAndDisabledBox) {
  Layout* root = static_cast<Layout*>(plainParent(scene()));
  CheckBox* c = CheckBox::create("box.png", "box_sel.png", "cross.png", "", "");
  ASSERT_NE(c, nullptr);
  c->setPosition(kInside);
  root->addChild(c);
  std::string order;
  // The touch listener hears the release before the box flips, so it still reads the old state: E0
  // comes first and S follows. Code that reads isSelected in a touch listener depends on this
  // order.
  c->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
    if (t == Widget::TouchEventType::ENDED) order += c->isSelected() ? "E1" : "E0";
  });
  c->addEventListener([&](Ref*, CheckBox::EventType t) {
    order += t == CheckBox::EventType::SELECTED ? "S" : "U";
  });
  tap(kInside);
  EXPECT_EQ(order, "E0S");
  EXPECT_TRUE(c->isSelected());
  EXPECT_TRUE(c->getFrontCrossRenderer()->isVisible());
  c->setSelected(false);  // silent
  EXPECT_EQ(order, "E0S");
  c->setEnabled(false);
  tap(kInside);
  EXPECT_FALSE(c->isSelected());
  c->setEnabled(true);
  // Turning touches off is not the same as disabling: the cross must look as it did before, while
  // taps stop having an effect.
  const bool crossShown = c->getFrontCrossRenderer()->isVisible();
  c->setTouchEnabled(false);
  EXPECT_EQ(c->getFrontCrossRenderer()->isVisible(), crossShown);
  tap(kInside);
  EXPECT_EQ(order, "E0S");
}

TEST_F(WidgetTouch, ButtonLooksAndSizes) {
  testsupport::LogCapture logs;
  Button* b = Button::create("btn_normal.png", "missing.png", "");
  ASSERT_NE(b, nullptr);
  // Just the missing file is logged; the empty name for the disabled picture means none was given
  // and adds no line.
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(b->getContentSize(), Size(100, 40));
  EXPECT_FALSE(b->isPressedTextureLoaded());
  // With no disabled picture loaded, the normal one stays visible and is greyed instead. Loading
  // one while the button is disabled switches over at once and takes the grey away.
  b->setEnabled(false);
  EXPECT_TRUE(b->isNormalRendererGrey());
  EXPECT_TRUE(b->getRendererNormal()->isVisible());
  b->loadTextureDisabled("btn_disabled.png");
  EXPECT_FALSE(b->isNormalRendererGrey());
  EXPECT_TRUE(b->getRendererDisabled()->isVisible());
  b->setEnabled(true);
  b->setHighlighted(true);
  EXPECT_EQ(b->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);

  // In this mode the size set on the button is passed on to the picture, which stretches to 200 by
  // 60 instead of keeping its natural 100 by 40.
  b->setScale9Enabled(true);
  b->setCapInsets(Rect(5, 5, 10, 10));
  b->setContentSize(Size(200, 60));
  EXPECT_EQ(b->getContentSize(), Size(200, 60));
  EXPECT_EQ(b->getRendererNormal()->getPreferredSize(), Size(200, 60));
  EXPECT_EQ(b->getCapInsetsNormalRenderer(), Rect(5, 5, 10, 10));

  b->setTitleText("OK");
  b->setTitleFontSize(24);
  EXPECT_EQ(b->getTitleText(), "OK");
  EXPECT_FLOAT_EQ(b->getTitleFontSize(), 24);
  // Two ASCII letters at half the font size of 24 give a width of 24, and the line height is 30.
  EXPECT_EQ(b->getTitleRenderer()->getContentSize(), Size(24, 30));
  // Renderers are not children.
  EXPECT_EQ(b->getChildrenCount(), 0u);
  Node* badge = Node::create();
  b->getRendererNormal()->addChild(badge);
  EXPECT_EQ(badge->getParent(), b->getRendererNormal());
}

}  // namespace

namespace {

// A widget that, like the game's node button, only marks its looks in
// onSizeChanged and refits them in adaptRenderers.
class LazyFitWidget : public Widget {
 public:
  static LazyFitWidget* create() {
    // The object is handed to the autorelease pool before it is returned, so a caller has to add
    // it to a parent to keep it.
    auto* w = new LazyFitWidget();
    w->init();
    w->autorelease();
    return w;
  }
  int fits = 0;

 protected:
  void onSizeChanged() override {
    Widget::onSizeChanged();
    // Repeated size changes before a frame collapse into one flag, so they cost a single refit.
    pending_ = true;
  }
  void adaptRenderers() override {
    // This can be called on frames where nothing changed; returning early keeps the counter equal
    // to the number of real refits.
    if (!pending_) return;
    pending_ = false;
    ++fits;
  }

 private:
  bool pending_ = false;
};

using WidgetTree = testsupport::WidgetTestBed;

TEST_F(WidgetTree, LazyRefitRunsBeforeTheNextFrame) {
  LazyFitWidget* w = LazyFitWidget::create();
  scene()->addChild(w);
  w->setContentSize(Size(10, 10));
  EXPECT_EQ(w->fits, 0);
  step();
  EXPECT_EQ(w->fits, 1);
  // A second frame without a size change must not refit again.
  step();
  EXPECT_EQ(w->fits, 1);
}

TEST_F(WidgetTree, DumpShowsTextsAndClippingHidesContent) {
  ScrollView* sv = ScrollView::create();
  sv->setContentSize(Size(100, 100));
  sv->setInnerContainerSize(Size(100, 400));
  scene()->addChild(sv);
  Button* top = Button::create("btn_normal.png");
  top->setTitleText("Go");
  top->setName("top");
  // At rest the container sits at y = -300, so 380 becomes 80 and the 40-point button spans 60 to
  // 100 in a view 100 high.
  top->setPosition(Vec2(50, 380));  // inside the view at rest
  Button* far = Button::create("btn_normal.png");
  far->setPosition(Vec2(50, 20));  // 300 points below the view
  sv->addChild(top);
  sv->addChild(far);
  EXPECT_TRUE(testsupport::isShown(top));
  EXPECT_FALSE(testsupport::isShown(far));
  // This moves the container up to y = 0: the far button is now at 20, inside the view, and the
  // top one at 380 is above it.
  sv->jumpToBottom();
  EXPECT_FALSE(testsupport::isShown(top));
  EXPECT_TRUE(testsupport::isShown(far));
  EXPECT_NE(testsupport::dumpTree(scene()).find("text=\"Go\""), std::string::npos);
  // Renderers are not children: the lookup by name sees only widgets.
  EXPECT_EQ(sv->getChildByName("top"), top);
  EXPECT_EQ(top->getChildrenCount(), 0u);
}

}  // namespace


namespace {

// The shared engine fixture drives widgets the same way.
class WidgetsUnderTheEngineFixture : public testsupport::EngineTest {};

// Loads widgets from a layout file instead of building them in code, then finds them by name. The
// cast to the concrete type can give null if the name is missing or belongs to another kind, so it
// is asserted before use.
TEST_F(WidgetsUnderTheEngineFixture, LayoutButtonsAndFieldsWork) {
  Scene* scene = env.runScene();
  Widget* root = ui::LayoutReader::widgetFromFile("ui/all_widgets.ExportJson");
  ASSERT_NE(root, nullptr);
  scene->addChild(root);
  auto* ok = dynamic_cast<Button*>(ui::Helper::seekWidgetByName(root, "btn_ok"));
  ASSERT_NE(ok, nullptr);
  int clicks = 0;
  ok->addClickEventListener([&](Ref*) { ++clicks; });
  touch.tapNode(ok);
  EXPECT_EQ(clicks, 1);
  frames.advance(0.1f);

  auto* field = dynamic_cast<ui::TextField*>(ui::Helper::seekWidgetByName(root, "input_name"));
  ASSERT_NE(field, nullptr);
  field->setPosition(Vec2(400, 300));  // clear of the other widgets at the origin
  touch.tapNode(field);
  // Ten letters are typed in one go and the last two are dropped.
  testsupport::typeText("abcdefghij");
  EXPECT_EQ(field->getString(), "abcdefgh");  // the file's maximum length is 8
}

}  // namespace


namespace {

// Every widget kind follows the same touch model.
struct KindCase {
  const char* kind;
  // A factory rather than a widget, because every sequence starts from a fresh one and no state
  // carries over from the sequence before.
  std::function<Widget*()> make;
};

class EveryKindTouch : public testsupport::WidgetTestBed,
                       public ::testing::WithParamInterface<KindCase> {};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

TEST_P(EveryKindTouch, SameModel) {
  struct Seq {
    const char* label;
    std::function<void(Widget*)> tweak;
    std::vector<Step> steps;
    const char* events;
  } seqs[] = {
      {"tap", nullptr, {{'b', kInside}, {'e', kInside}}, "BEK"},
      {"dragged off", nullptr, {{'b', kInside}, {'m', kOutside}, {'e', kOutside}}, "BMC"},
      {"outside", nullptr, {{'b', kOutside}, {'e', kOutside}}, ""},
      {"disabled", [](Widget* w) { w->setEnabled(false); }, {{'b', kInside}, {'e', kInside}}, ""},
      {"invisible", [](Widget* w) { w->setVisible(false); }, {{'b', kInside}, {'e', kInside}},
       ""},
      {"scale 0", [](Widget* w) { w->setScale(0); }, {{'b', kInside}, {'e', kInside}}, ""},
      {"cancel", nullptr, {{'b', kInside}, {'c', kInside}}, "BC"},
  };
  for (const Seq& s : seqs) {
    Widget* w = GetParam().make();
    ASSERT_NE(w, nullptr);
    // Without this a kind that sizes itself to its content could override the size below. With the
    // size, the centre anchor and the position fixed, each kind covers x 50 to 150 and y 80 to
    // 120, whatever its defaults are.
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(100, 40));
    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    w->setPosition(kInside);
    // Set explicitly so the result does not depend on whether a kind takes touches by default. It
    // comes before the tweak, which may then switch the widget off.
    w->setTouchEnabled(true);
    scene()->addChild(w);
    std::string events;
    w->addTouchEventListener(recorder(&events));
    w->addClickEventListener([&events](Ref*) { events += 'K'; });
    if (s.tweak) s.tweak(w);
    for (const Step& st : s.steps) {
      switch (st.phase) {
        case 'b': began(0, st.at); break;
        case 'm': moved(0, st.at); break;
        case 'e': ended(0, st.at); break;
        case 'c': cancelled(0, st.at); break;
      }
    }
    EXPECT_EQ(events, s.events) << GetParam().kind << ": " << s.label;
    // The next widget takes the same place, so one left behind could receive or block its touches.
    w->removeFromParent();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKindTouch,
    ::testing::Values(
        KindCase{"Layout", [] { return static_cast<Widget*>(Layout::create()); }},
        KindCase{"ImageView", [] { return static_cast<Widget*>(ui::ImageView::create("icon.png")); }},
        KindCase{"Text", [] { return static_cast<Widget*>(ui::Text::create("hi", "", 20)); }},
        KindCase{"CheckBox",
                 [] { return static_cast<Widget*>(CheckBox::create("box.png", "", "", "", "")); }},
        KindCase{"TextField",
                 [] { return static_cast<Widget*>(ui::TextField::create("hint", "", 20)); }},
        KindCase{"LoadingBar",
                 [] { return static_cast<Widget*>(ui::LoadingBar::create("bar.png")); }},
        KindCase{"ScrollView", [] { return static_cast<Widget*>(ScrollView::create()); }}));

}  // namespace
