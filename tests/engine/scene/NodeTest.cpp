/*
 * Tests how nodes enter, leave and die in a running scene, and how ordering, transforms, colour
 * and scheduling behave on them. The fixture starts a scene, a test adds nodes to it, and frames
 * then moves simulated time forward in steps of 1/60 s. Nodes from create() keep a reference in
 * the autorelease pool until a frame is stepped, so tests that depend on the moment of destruction
 * step a frame first or hold a reference of their own. The last tests turn to the support code
 * itself: tree search, visibility, taps and the fake clocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/String.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/NodeTree.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Writes its lifecycle hooks to a journal shared by several nodes, so that one comparison checks
// the order across a whole subtree.
struct Probe : Node {
  // Sets journal and label before init(), so no override can run with an unset pointer. The
  // reference from new is handed to the autorelease pool, so a probe that nobody adds or retains
  // dies at the next drain.
  static Probe* create(std::vector<std::string>* j, const std::string& n) {
    auto* p = new Probe();
    p->journal = j;
    p->label = n;
    p->init();
    p->autorelease();
    return p;
  }
  void onEnter() override {
    Node::onEnter();
    journal->push_back(label + ".enter");
  }
  void onEnterTransitionDidFinish() override {
    Node::onEnterTransitionDidFinish();
    journal->push_back(label + ".finish");
  }
  // Logs before the base call, which is what passes the hook on to the children. Exit entries
  // therefore read parent first, the reverse of the enter pair.
  void onExitTransitionDidStart() override {
    journal->push_back(label + ".exitStart");
    Node::onExitTransitionDidStart();
  }
  void onExit() override {
    journal->push_back(label + ".exit");
    Node::onExit();
  }
  void cleanup() override {
    journal->push_back(label + ".cleanup");
    Node::cleanup();
  }
  ~Probe() override {
    // Children still exist while the subclass destructor runs.
    journal->push_back(label + ".~ children=" + std::to_string(getChildrenCount()));
  }
  // Borrowed, not owned. The destructor still writes to it, so a probe has to die before the
  // test's local vector does.
  std::vector<std::string>* journal;
  std::string label;
};

class NodeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { scene = env.runScene(); }
  engine::Scene* scene = nullptr;
};

TEST_F(NodeTest, HooksRunBeforeAddAndRemoveReturn) {
  std::vector<std::string> j;
  Probe* parent = Probe::create(&j, "p");
  parent->addChild(Probe::create(&j, "c"));
  // The parent is not in a running scene yet, so adding a child to it fires no hook.
  EXPECT_TRUE(j.empty());
  scene->addChild(parent);
  // Each probe logs after the base hook, which enters its children first.
  EXPECT_EQ((std::vector<std::string>{"c.enter", "p.enter", "c.finish", "p.finish"}), j);
  frames.step();  // the creation references are drained
  j.clear();
  parent->removeFromParent();  // the last reference goes inside the call
  // The parent's destructor logs children=1 because the base class lets go of its children only
  // afterwards; the child then dies with none of its own.
  EXPECT_EQ((std::vector<std::string>{"p.exitStart", "c.exitStart", "p.exit", "c.exit", "p.cleanup",
                                      "c.cleanup", "p.~ children=1", "c.~ children=0"}),
            j);
}

TEST_F(NodeTest, NodeAddedAndRemovedInOneFrameDiesAtThePoolDrain) {
  std::vector<std::string> j;
  Probe* p = Probe::create(&j, "p");
  scene->addChild(p);
  p->removeFromParent();
  // Removal gives up the scene's reference, but the pool still holds the one from create(), so the
  // destructor has not run.
  EXPECT_EQ(0u, std::count(j.begin(), j.end(), "p.~ children=0"));
  frames.step();
  EXPECT_EQ(1u, std::count(j.begin(), j.end(), "p.~ children=0"));
}

TEST_F(NodeTest, DestructionStopsActionsWithoutCallbacksAndFreesUserObject) {
  int called = 0;
  Node* n = Node::create();
  // Keeps n alive past the pool drain and the removal, so that the release() below is the exact
  // point of destruction.
  n->retain();
  scene->addChild(n);
  n->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                        engine::CallFunc::create([&] { ++called; })));
  n->schedule([&](float) { ++called; }, 0.05f, "t");
  n->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      engine::EventListenerCustom::create("x", [&](engine::EventCustom*) { ++called; }), n);
  auto* user = new engine::String("u");
  n->setUserObject(user);
  // One reference from new and one taken by the node.
  EXPECT_EQ(2u, user->getReferenceCount());
  // One frame is shorter than both the 0.05 s timer and the 0.1 s delay, so nothing has fired yet.
  // The step also drains the pool's reference to n.
  frames.step();
  // Passing false leaves the timer and the action in place, so it falls to the destructor to
  // remove them.
  n->removeFromParentAndCleanup(false);
  n->release();  // dies here
  EXPECT_EQ(1u, user->getReferenceCount());
  user->release();
  EXPECT_EQ(0u, Director::getInstance()->getScheduler()->timerCount());
  Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("x");
  // A second is long enough for the timer and the sequence to have fired, had either survived the
  // node.
  frames.advance(1);
  EXPECT_EQ(0, called);
}

TEST_F(NodeTest, ZOrderArrivalTagsAndNames) {
  Node* parent = Node::create();
  scene->addChild(parent);
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  // The third argument is a tag or a name. Tag 5 and the name "dup" are each used twice, to show
  // which child a lookup prefers.
  parent->addChild(a, 0, 5);
  parent->addChild(b, -1, "dup");
  parent->addChild(c, 0, 5);
  parent->addChild(d, 2, "dup");
  auto childrenOf = [](Node* p) {
    // getChildren() returns by value, so begin() and end() must come from one named copy and not
    // from two separate calls.
    engine::Vector<Node*> copy = p->getChildren();
    return std::vector<Node*>(copy.begin(), copy.end());
  };
  std::vector<Node*> order = childrenOf(parent);
  // Sorted by z, then by arrival: b at -1, a before c at 0, d at 2.
  EXPECT_EQ((std::vector<Node*>{b, a, c, d}), order);
  EXPECT_EQ(c, parent->getChildByTag(5));  // on top wins
  EXPECT_EQ(d, parent->getChildByName("dup"));
  EXPECT_EQ(nullptr, parent->getChildByTag(99));
  a->setLocalZOrder(2);  // now the latest arrival at z 2
  order = childrenOf(parent);
  EXPECT_EQ((std::vector<Node*>{b, c, d, a}), order);
  // The tag lookup follows the new order: a now lies above c, so the answer changes although no
  // tag did.
  EXPECT_EQ(a, parent->getChildByTag(5));
  // Visit: z < 0 children, self, z >= 0 children.
  std::vector<Node*> visit;
  parent->visit([&](Node* n) { visit.push_back(n); });
  EXPECT_EQ((std::vector<Node*>{b, parent, c, d, a}), visit);
  // getChildren() is a retained copy: a walk survives removals.
  for (Node* child : parent->getChildren()) parent->removeChild(child);
  EXPECT_EQ(0u, parent->getChildrenCount());
  Node* grand = Node::create();
  parent->addChild(grand);
  EXPECT_EQ(scene, grand->getScene());
}

TEST_F(NodeTest, TransformsBoundingBoxAndConversions) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2);
  scene->addChild(parent);
  Node* n = Node::create();
  n->setContentSize(Size(40, 20));
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  n->setPosition(10, 10);
  parent->addChild(n);
  // In the parent's space the corner is position minus anchor times size: 10 - 0.5 * 40 = -10 and
  // 10 - 0.5 * 20 = 0.
  EXPECT_EQ(Rect(-10, 0, 40, 20), n->getBoundingBox());
  // The corner (-10, 0) is doubled by the parent's scale and moved by (100, 50), which gives (80,
  // 50). The AR variant starts from the anchor point instead: (10, 10) becomes (120, 70).
  EXPECT_EQ(Vec2(80, 50), n->convertToWorldSpace(Vec2::ZERO));
  EXPECT_EQ(Vec2(120, 70), n->convertToWorldSpaceAR(Vec2::ZERO));
  // The way back: (120 - 100) / 2 and (70 - 50) / 2 give (10, 10) in the parent, which is (20, 10)
  // from the node's corner.
  EXPECT_EQ(Vec2(20, 10), n->convertToNodeSpace(Vec2(120, 70)));
  EXPECT_EQ(Vec2::ZERO, n->convertToNodeSpaceAR(Vec2(120, 70)));
  n->setRotation(90);  // clockwise about the anchor
  // A quarter turn swaps the sides to 20 by 40 around the fixed anchor at (10, 10), so the box
  // starts at (0, -10).
  Rect box = n->getBoundingBox();
  EXPECT_FLOAT_EQ(0, box.getMinX());
  EXPECT_FLOAT_EQ(-10, box.getMinY());
  EXPECT_FLOAT_EQ(20, box.size.width);
  EXPECT_FLOAT_EQ(40, box.size.height);
  EXPECT_TRUE(n->hitTest(Vec2(120, 70)));
  // Position now places the corner instead of the anchor, so the box starts at (10, 10) itself.
  n->ignoreAnchorPointForPosition(true);
  n->setRotation(0);
  EXPECT_EQ(Rect(10, 10, 40, 20), n->getBoundingBox());
  parent->setScale(0);  // singular: everything maps to 0 and nothing hits
  EXPECT_EQ(Vec2::ZERO, n->convertToNodeSpace(Vec2(120, 70)));
  // The point (100, 50) is where the whole subtree collapses to, and even that must not count as a
  // hit.
  EXPECT_FALSE(n->hitTest(Vec2(100, 50)));
}

TEST_F(NodeTest, OpacityAndColourCascadeUnlessSwitchedOff) {
  Node* panel = Node::create();
  Node* child = Node::create();
  panel->addChild(child);
  panel->setOpacity(128);
  child->setOpacity(128);
  panel->setColor(engine::Color3B(255, 0, 128));
  // 128 * 128 / 255 is about 64.25, shown as 64. The child's own colour is white, so it displays
  // the panel's colour unchanged.
  EXPECT_EQ(64, child->getDisplayedOpacity());
  EXPECT_EQ(engine::Color3B(255, 0, 128), child->getDisplayedColor());
  // The switches sit on the parent and act at once: the child falls back to its own opacity of 128
  // and its own white.
  panel->setCascadeOpacityEnabled(false);
  panel->setCascadeColorEnabled(false);
  EXPECT_EQ(128, child->getDisplayedOpacity());
  EXPECT_EQ(engine::Color3B::WHITE, child->getDisplayedColor());
}

TEST_F(NodeTest, DetachedWithoutCleanupKeepsTimersAndActionsPausedUntilReentry) {
  Node* n = Node::create();
  n->retain();
  scene->addChild(n);
  int ticks = 0;
  n->schedule([&](float) { ++ticks; }, "t");
  n->runAction(engine::MoveBy::create(1, Vec2(60, 0)));
  frames.stepFrames(10);
  n->removeFromParentAndCleanup(false);
  frames.stepFrames(10);
  EXPECT_EQ(10, ticks);
  // The move covers 60 units in 60 frames. Ten frames ran before the removal, and the ten detached
  // ones added neither distance nor ticks.
  EXPECT_FLOAT_EQ(10, n->getPositionX());
  scene->addChild(n);
  // The scene holds n again, so the test can give up its own reference.
  n->release();
  frames.stepFrames(50);
  EXPECT_EQ(60, ticks);
  EXPECT_FLOAT_EQ(60, n->getPositionX());
}

TEST_F(NodeTest, SchedulingOnANodeNotRunningWaitsAndPauseHolds) {
  Node* n = Node::create();
  // With no parent, n would otherwise be destroyed when the first frame drains the pool.
  n->retain();
  int ticks = 0;
  n->scheduleOnce([&](float) { ++ticks; }, 0.5f, "once");
  // Twice the delay passes, yet the timer stays silent because n is not in the running scene.
  frames.advance(1);
  EXPECT_EQ(0, ticks);
  scene->addChild(n);
  n->release();
  frames.advance(0.5);
  EXPECT_EQ(1, ticks);
  n->schedule([&](float) { ++ticks; }, "every");
  n->pause();
  frames.stepFrames(5);
  EXPECT_EQ(1, ticks);
  n->resume();
  frames.step();
  EXPECT_EQ(2, ticks);
  // n remains in the scene and unpaused, so the missing tick can only come from cleanup() dropping
  // the timer.
  n->cleanup();
  frames.step();
  EXPECT_EQ(2, ticks);
}

TEST_F(NodeTest, SceneLayerAndLayerColorDefaults) {
  auto* layer = engine::Layer::create();
  EXPECT_EQ(Director::getInstance()->getWinSize(), layer->getContentSize());
  // The anchor is at the centre but is ignored for placement, so a layer's position refers to its
  // lower left corner.
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(Vec2(0.5f, 0.5f), layer->getAnchorPoint());
  EXPECT_EQ(Vec2::ZERO, Node::create()->getAnchorPoint());
  auto* color = engine::LayerColor::create(engine::Color4B(10, 20, 30, 40));
  // The alpha of the Color4B becomes the opacity; the other three channels become the colour.
  EXPECT_EQ(40, color->getOpacity());
  EXPECT_EQ(engine::Color3B(10, 20, 30), color->getColor());
  EXPECT_FALSE(color->isTouchEnabled());
  auto* sized = engine::LayerColor::create(engine::Color4B::BLACK, 100, 50);
  EXPECT_EQ(Size(100, 50), sized->getContentSize());
  EXPECT_EQ(Director::getInstance()->getWinSize(), scene->getContentSize());
}

TEST_F(NodeTest, TreeToolsDumpFindAndShown) {
  Node* panel = Node::create();
  panel->setName("panel");
  panel->setContentSize(Size(100, 100));
  scene->addChild(panel, 0, 3);
  Node* button = Node::create();
  button->setName("ok");
  button->setTag(9);
  button->setPosition(5, 6);
  panel->addChild(button);
  // Paths start below the node passed in, so the scene itself is not part of them. The tag path
  // works the same way: 3 is the panel, 9 the button.
  EXPECT_EQ(button, testsupport::findByNamePath(scene, "panel/ok"));
  EXPECT_EQ(nullptr, testsupport::findByNamePath(scene, "panel/nope"));
  EXPECT_EQ(button, testsupport::findByTagPath(scene, {3, 9}));
  EXPECT_EQ(button, testsupport::findByName(scene, "ok"));
  std::string dump = testsupport::dumpTree(panel);
  // The two leading spaces are the indent of a node one level below the dumped root.
  EXPECT_NE(std::string::npos,
            dump.find("  Node name=\"ok\" tag=9 pos=(5,6) size=(0,0) visible=1 text=\"\""));
  EXPECT_TRUE(testsupport::isShown(button));
  // The button's own flag stays set; it counts as hidden because an ancestor is.
  panel->setVisible(false);
  EXPECT_FALSE(testsupport::isShown(button));
}

}  // namespace

namespace {

// Reports that it clips its children, which is what isShown() has to take into account.
struct ClipBox : engine::Node {
  static ClipBox* create() {
    auto* c = new ClipBox();
    c->init();
    c->autorelease();
    return c;
  }
  bool isClippingChildren() const override { return true; }
};

class HarnessTest : public testsupport::EngineTest {};

TEST_F(HarnessTest, IsShownHonoursClippingAncestorsAndTapNodeHitsTheCentre) {
  engine::Scene* scene = env.runScene();
  ClipBox* clip = ClipBox::create();
  clip->setContentSize(Size(100, 100));
  clip->setPosition(200, 200);
  scene->addChild(clip);
  Node* inside = Node::create();
  inside->setContentSize(Size(10, 10));
  inside->setPosition(20, 20);
  clip->addChild(inside);
  Node* outside = Node::create();
  outside->setContentSize(Size(10, 10));
  outside->setPosition(150, 20);
  clip->addChild(outside);
  EXPECT_TRUE(testsupport::isShown(inside));
  // It starts at x = 150 in a box 100 wide, so no part of it falls inside, although its own
  // visible flag is set.
  EXPECT_FALSE(testsupport::isShown(outside));

  Vec2 hit;
  auto* l = engine::EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
    hit = t->getLocation();
    return true;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, inside);
  touch.tapNode(inside);
  // Clip origin 200, plus position 20, plus half of the size of 10, gives 225 on both axes.
  EXPECT_EQ(Vec2(225, 225), hit);
}

TEST_F(HarnessTest, FrameStepperMovesTheFakeClocksWithTheFrames) {
  int64_t before = engine::Clock::monotonicMs();
  int64_t wallBefore = engine::Clock::wallSeconds();
  frames.advance(2.0);
  EXPECT_EQ(before + 2000, engine::Clock::monotonicMs());
  EXPECT_EQ(wallBefore + 2, engine::Clock::wallSeconds());
  // Two seconds at 60 frames each. The total is compared directly and not as a difference, so this
  // test must not step frames before advance().
  EXPECT_EQ(120u, Director::getInstance()->getTotalFrames());
}

}  // namespace
