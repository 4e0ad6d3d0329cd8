#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"

namespace {

using namespace engine;

class EventDispatcherTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene = env.runScene();
    dispatcher = Director::getInstance()->getEventDispatcher();
  }

  // A one-by-one listener on `node` that logs "<name>.<phase>" and claims
  // when `claims`.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims = true,
                                     bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claims](Touch*, Event*) {
      log.push_back(name + ".began");
      return claims;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  EventListenerTouchAllAtOnce* listenAll(const std::string& name) {
    auto* l = EventListenerTouchAllAtOnce::create();
    auto record = [this, name](const char* phase) {
      return [this, name, phase](const std::vector<Touch*>& ts, Event*) {
        std::string ids;
        for (Touch* t : ts) ids += std::to_string(t->getID());
        log.push_back(name + "." + phase + ":" + ids);
      };
    };
    l->onTouchesBegan = record("began");
    l->onTouchesMoved = record("moved");
    l->onTouchesEnded = record("ended");
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    return l;
  }
  Node* child(int z = 0) {
    Node* n = Node::create();
    scene->addChild(n, z);
    return n;
  }

  Scene* scene = nullptr;
  EventDispatcher* dispatcher = nullptr;
  std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, CustomEventsRunInOrderSynchronouslyWithNestingAndSafeChanges) {
  EventListenerCustom* second = nullptr;
  dispatcher->addCustomEventListener("levelUp", [&](EventCustom* e) {
    log.push_back("first:" + std::to_string(reinterpret_cast<intptr_t>(e->getUserData())));
    dispatcher->removeEventListener(second);  // never called again
    dispatcher->addCustomEventListener("levelUp", [&](EventCustom*) { log.push_back("late"); });
    dispatcher->dispatchCustomEvent("nested");
  });
  second =
      dispatcher->addCustomEventListener("levelUp", [&](EventCustom*) { log.push_back("second"); });
  dispatcher->addCustomEventListener("nested", [&](EventCustom*) { log.push_back("nested"); });
  dispatcher->dispatchCustomEvent("levelUp", reinterpret_cast<void*>(intptr_t{42}));
  EXPECT_EQ((std::vector<std::string>{"first:42", "nested"}), log);
  log.clear();
  dispatcher->removeCustomEventListeners("nested");
  dispatcher->dispatchCustomEvent("levelUp");
  // The listener added during the first dispatch runs now (after the first).
  EXPECT_EQ("late", log.at(1));
  dispatcher->removeCustomEventListeners("levelUp");
  EXPECT_FALSE(dispatcher->hasCustomListeners("levelUp"));
}

// Listeners by the hundred come and go (a list of rows past its cap): the
// rest keep the order they were added in, a node's own are found and
// removed with it, and a listener removed twice is removed once.
TEST_F(EventDispatcherTest, ManyListenersComeAndGoAndTheRestKeepTheirOrder) {
  const size_t base = dispatcher->listenerCount();
  const size_t baseTouch = dispatcher->listenerCount(EventListener::Type::TOUCH_ONE_BY_ONE);
  std::vector<EventListenerCustom*> custom;
  std::vector<std::string> heard;
  for (int i = 0; i < 300; ++i)
    custom.push_back(dispatcher->addCustomEventListener(
        "tick", [&heard, i](EventCustom*) { heard.push_back(std::to_string(i)); }));
  std::vector<Node*> rows;
  for (int i = 0; i < 200; ++i) {
    rows.push_back(child());
    listen(rows.back(), "row" + std::to_string(i));
  }
  Node* twice = rows[7];
  EventListenerTouchOneByOne* second = listen(twice, "second");
  EXPECT_EQ(dispatcher->listenersForTarget(twice).size(), 2u);
  EXPECT_EQ(dispatcher->listenersForTarget(twice).back(), second);

  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    if (i % 3 == 0) {
      EventListenerCustom* l = custom[static_cast<size_t>(i)];
      l->retain();
      dispatcher->removeEventListener(l);
      dispatcher->removeEventListener(l);  // no longer registered: nothing
      l->release();
    } else {
      expected.push_back(std::to_string(i));
    }
  }
  // The rows go with their nodes, all but every tenth and the one with two.
  for (size_t i = 0; i < rows.size(); ++i)
    if (i % 10 != 0 && rows[i] != twice) rows[i]->removeFromParent();
  frames.step();
  EXPECT_EQ(dispatcher->listenerCount(), base + 200 + 20 + 2);
  EXPECT_EQ(dispatcher->listenerCount(EventListener::Type::TOUCH_ONE_BY_ONE), baseTouch + 20 + 2);
  dispatcher->dispatchCustomEvent("tick");
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(dispatcher->listenersForTarget(twice).size(), 2u);
  EXPECT_EQ(dispatcher->listenersForTarget(twice).back(), second);

  // The kept rows are asked topmost first (the last added on top), the two
  // of one node in the order added.
  touch.tap(Vec2(1, 1));
  std::vector<std::string> began;
  for (const std::string& line : log)
    if (line.size() > 6 && line.compare(line.size() - 6, 6, ".began") == 0) began.push_back(line);
  std::vector<std::string> ranked;
  for (int i = 190; i >= 0; i -= 10) {
    ranked.push_back("row" + std::to_string(i) + ".began");
    if (i == 0) ranked.insert(ranked.end() - 1, {"row7.began", "second.began"});
  }
  EXPECT_EQ(began, ranked);
  dispatcher->removeEventListenersForTarget(twice);
  EXPECT_TRUE(dispatcher->listenersForTarget(twice).empty());
  EXPECT_EQ(dispatcher->listenerCount(), base + 200 + 20);
}

TEST_F(EventDispatcherTest, TopmostNodeIsAskedFirstAndSwallowStopsOthers) {
  Node* low = child(0);
  Node* high = child(5);
  Node* under = child(-1);
  listen(low, "low");
  listen(high, "high", true, true);
  listen(under, "under");
  listenAll("all");
  touch.tap(Vec2(1, 1));
  EXPECT_EQ((std::vector<std::string>{"high.began", "high.ended"}), log);
  log.clear();
  // A false return never swallows.
  dispatcher->removeEventListenersForTarget(high);
  listen(high, "high", false, true);
  touch.tap(Vec2(1, 1));
  EXPECT_EQ((std::vector<std::string>{"high.began", "low.began", "under.began", "all.began:0",
                                      "low.ended", "under.ended", "all.ended:0"}),
            log);
}

TEST_F(EventDispatcherTest, FixedPrioritiesWrapTheSceneGraph) {
  Node* n = child();
  listen(n, "graph");
  auto fixed = [&](const std::string& name, int priority) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, name](Touch*, Event*) {
      log.push_back(name);
      return false;
    };
    dispatcher->addEventListenerWithFixedPriority(l, priority);
  };
  fixed("plus2", 2);
  fixed("minus1", -1);
  fixed("plus1", 1);
  fixed("minus5", -5);
  touch.began(0, Vec2(3, 3));
  EXPECT_EQ((std::vector<std::string>{"minus5", "minus1", "graph.began", "plus1", "plus2"}), log);
  touch.cancelled(0, Vec2(3, 3));
}

TEST_F(EventDispatcherTest, OnlyClaimersGetMovesAndLateListenersNeverGetTheTouch) {
  Node* a = child();
  listen(a, "a");
  touch.began(0, Vec2(5, 5));
  Node* b = child(3);
  listen(b, "late");
  touch.moved(0, Vec2(6, 6));
  touch.ended(0, Vec2(6, 6));
  EXPECT_EQ((std::vector<std::string>{"a.began", "a.moved", "a.ended"}), log);
}

TEST_F(EventDispatcherTest, TurningSwallowOffInMovedLetsThatMoveThrough) {
  Node* editor = child();
  auto* l = listen(editor, "editor", true, true);
  l->onTouchMoved = [&, l](Touch*, Event*) {
    log.push_back("editor.moved");
    l->setSwallowTouches(false);
  };
  listenAll("pinch");
  touch.began({{0, Vec2(1, 1)}, {1, Vec2(2, 2)}});
  touch.moved({{0, Vec2(3, 3)}, {1, Vec2(4, 4)}});
  EXPECT_EQ((std::vector<std::string>{"editor.began", "editor.began", "editor.moved",
                                      "editor.moved", "pinch.moved:01"}),
            log);
  touch.ended({{0, Vec2(3, 3)}, {1, Vec2(4, 4)}});
}

TEST_F(EventDispatcherTest, RemovedOrExitedListenersGetNothingFurtherNotEvenCancel) {
  Node* a = child();
  Node* b = child();
  auto* la = listen(a, "a");
  listen(b, "b");
  la->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("a.began");
    return true;
  };
  touch.began(0, Vec2(1, 1));
  dispatcher->removeEventListener(la);
  b->removeFromParent();  // exits and dies
  touch.cancelled(0, Vec2(1, 1));
  EXPECT_EQ((std::vector<std::string>{"b.began", "a.began"}), log);
}

TEST_F(EventDispatcherTest, ClosingOnBeganIsSafe) {
  Node* popup = child(10);
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  l->onTouchBegan = [&, popup](Touch*, Event*) {
    popup->removeFromParent();  // the node dies once the callback returns
    log.push_back("closed");
    return true;
  };
  dispatcher->addEventListenerWithSceneGraphPriority(l, popup);
  frames.step();
  touch.tap(Vec2(1, 1));
  EXPECT_EQ(std::vector<std::string>{"closed"}, log);
  EXPECT_EQ(0u, dispatcher->listenerCount(EventListener::Type::TOUCH_ONE_BY_ONE));
}

TEST_F(EventDispatcherTest, NotRunningOrPausedNodesGetNothingButVisibilityIsNotChecked) {
  Node* paused = child();
  Node* hidden = child();
  hidden->setVisible(false);
  Node* detached = Node::create();
  detached->retain();
  listen(paused, "paused");
  listen(hidden, "hidden");
  listen(detached, "detached");
  paused->pause();
  touch.tap(Vec2(1, 1));
  EXPECT_EQ((std::vector<std::string>{"hidden.began", "hidden.ended"}), log);
  detached->release();
}

TEST_F(EventDispatcherTest, TouchObjectTracksLocations) {
  Node* n = child();
  std::vector<Vec2> seen;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [](Touch*, Event*) { return true; };
  l->onTouchMoved = [&](Touch* t, Event*) {
    seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation(), t->getDelta()};
  };
  dispatcher->addEventListenerWithSceneGraphPriority(l, n);
  touch.drag(Vec2(10, 10), Vec2(30, 50), 2);
  EXPECT_EQ((std::vector<Vec2>{Vec2(30, 50), Vec2(20, 30), Vec2(10, 10), Vec2(10, 20)}), seen);
}

TEST_F(EventDispatcherTest, KeyboardAndMouseReachEveryRunningListener) {
  EXPECT_EQ(6, static_cast<int>(EventKeyboard::KeyCode::KEY_ESCAPE));
  EXPECT_EQ(EventKeyboard::KeyCode::KEY_BACK, EventKeyboard::KeyCode::KEY_ESCAPE);
  EXPECT_EQ(7, static_cast<int>(EventKeyboard::KeyCode::KEY_BACKSPACE));
  for (int i = 0; i < 2; ++i) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [this, i](EventKeyboard::KeyCode c, Event*) {
      log.push_back("key" + std::to_string(i) + ":" + std::to_string(static_cast<int>(c)));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(k, child(i));
  }
  auto* m = EventListenerMouse::create();
  m->onMouseScroll = [this](EventMouse* e) {
    log.push_back("scroll:" + std::to_string(int(e->getScrollY())));
  };
  dispatcher->addEventListenerWithFixedPriority(m, 1);
  touch.keyReleased(EventKeyboard::KeyCode::KEY_BACK);
  touch.mouseScroll(-3);
  EXPECT_EQ((std::vector<std::string>{"key1:6", "key0:6", "scroll:-3"}), log);
}

// Runs `f` when it goes: what a listener's callback or a node's user object
// holds, doing its own clean-up.
struct OnRelease {
  std::function<void()> f;
  ~OnRelease() { f(); }
};
struct RefOnRelease : Ref {
  std::function<void()> f;
  ~RefOnRelease() override { f(); }
};

// Runs `scenario` in a process of its own (under the sanitizers such a case
// used to abort the whole binary): it passes when the scenario returns true
// and nothing aborts. The scenario writes what it found wrong to stderr.
void inOwnProcess(const std::function<bool()>& scenario) {
  EXPECT_EXIT(std::_Exit(scenario() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A dying node lets its listeners go one by one; what the first held binds
// a new listener to that node and removes the second, still registered:
// that removal finds its node's list replaced and changes nothing in it,
// and neither the new listener nor any other stays bound to the freed node.
TEST_F(EventDispatcherTest, AListenerLetGoWithItsNodeMayBindAnotherAndRemoveASibling) {
  inOwnProcess([this] {
    const size_t base = dispatcher->listenerCount();
    Node* node = child();
    EventListenerTouchOneByOne* first = listen(node, "first");
    EventListenerTouchOneByOne* sibling = listen(node, "sibling");
    EventListenerTouchOneByOne* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [](Touch*, Event*) { return true; };
    late->retain();
    sibling->retain();
    std::vector<EventListener*> boundAfterRemoval;
    auto hook = std::make_shared<OnRelease>();
    hook->f = [&, node] {
      dispatcher->addEventListenerWithSceneGraphPriority(late, node);
      dispatcher->removeEventListener(sibling);
      boundAfterRemoval = dispatcher->listenersForTarget(node);
    };
    first->onTouchBegan = [hook](Touch*, Event*) { return true; };
    hook.reset();
    frames.step();  // the dispatcher alone holds the listeners
    node->removeFromParent();
    bool ok = true;
    auto check = [&ok](bool holds, const char* what) {
      if (!holds) std::fprintf(stderr, "not so: %s\n", what);
      ok = ok && holds;
    };
    check(boundAfterRemoval == std::vector<EventListener*>{late},
          "the removal of a listener missing from its node's list leaves that list");
    check(!sibling->isRegistered(), "the sibling is removed");
    check(!late->isRegistered(), "the listener bound while the node died is removed");
    check(dispatcher->listenersForTarget(node).empty(), "nothing bound to the freed node");
    check(dispatcher->listenerCount() == base, "every listener of the node is gone");
    touch.tap(Vec2(1, 1));
    check(log.empty(), "nobody hears the next touch");
    late->release();
    sibling->release();
    return ok;
  });
}

// A listener bound to a node while the node is being destroyed (by a
// let-go listener's clean-up, by its user object's, or by a child's) goes
// with the node.
TEST_F(EventDispatcherTest, NothingStaysBoundToANodeThatDied) {
  enum class By { LISTENER, USER_OBJECT, CHILD };
  for (const By by : {By::LISTENER, By::USER_OBJECT, By::CHILD}) {
    SCOPED_TRACE(static_cast<int>(by));
    const size_t base = dispatcher->listenerCount();
    Node* node = child();
    EventListenerCustom* late = EventListenerCustom::create("late", [this](EventCustom*) {
      log.push_back("late");
    });
    late->retain();
    auto bindLate = [this, late, node] {
      dispatcher->addEventListenerWithSceneGraphPriority(late, node);
    };
    switch (by) {
      case By::LISTENER: {
        auto hook = std::make_shared<OnRelease>();
        hook->f = bindLate;
        listen(node, "first")->onTouchBegan = [hook](Touch*, Event*) { return true; };
        break;
      }
      case By::USER_OBJECT:
      case By::CHILD: {
        auto* object = new RefOnRelease();
        object->f = bindLate;
        Node* holder = node;
        if (by == By::CHILD) {
          holder = Node::create();
          node->addChild(holder);
        }
        holder->setUserObject(object);
        object->release();
        break;
      }
    }
    frames.step();
    node->removeFromParent();
    frames.step();
    EXPECT_FALSE(late->isRegistered());
    EXPECT_TRUE(dispatcher->listenersForTarget(node).empty());
    EXPECT_EQ(dispatcher->listenerCount(), base);
    late->release();
  }
}

// A listener removed and added again during a dispatch is a new listener
// there: the dispatch that removed it calls it no more, the next does. The
// same for the touch listeners asked at a touch's start, and for a claimer
// of a touch removed and added again while the finger is down.
TEST_F(EventDispatcherTest, AListenerRemovedAndAddedAgainWaitsForTheNextDispatch) {
  EventListenerCustom* second = nullptr;
  bool readded = false;
  dispatcher->addCustomEventListener("tick", [&](EventCustom*) {
    log.push_back("first");
    if (readded) return;
    readded = true;
    dispatcher->removeEventListener(second);
    dispatcher->addEventListenerWithFixedPriority(second, 1);
  });
  second = dispatcher->addCustomEventListener("tick", [&](EventCustom*) { log.push_back("second"); });
  dispatcher->dispatchCustomEvent("tick");
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  log.clear();
  dispatcher->dispatchCustomEvent("tick");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();

  // Asked at a touch's start: the one below is removed and added again by
  // the one on top.
  Node* below = child(0);
  Node* top = child(1);
  EventListenerTouchOneByOne* under = listen(below, "under");
  EventListenerTouchOneByOne* over = listen(top, "over");
  bool swapped = false;
  over->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("over.began");
    if (!swapped) {
      swapped = true;
      dispatcher->removeEventListener(under);
      dispatcher->addEventListenerWithSceneGraphPriority(under, below);
    }
    return false;
  };
  touch.tap(Vec2(1, 1));
  EXPECT_EQ(log, std::vector<std::string>{"over.began"});
  log.clear();
  touch.tap(Vec2(1, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"over.began", "under.began", "under.ended"}));
  log.clear();

  // A claimer removed and added again while the finger is down gets nothing
  // further of that touch, and the next touch as any listener.
  touch.began(0, Vec2(1, 1));
  under->retain();
  dispatcher->removeEventListener(under);
  dispatcher->addEventListenerWithSceneGraphPriority(under, below);
  under->release();
  touch.moved(0, Vec2(2, 2));
  touch.ended(0, Vec2(2, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"over.began", "under.began"}));
  log.clear();
  touch.tap(Vec2(1, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"over.began", "under.began", "under.ended"}));
  log.clear();

  // Keys likewise.
  auto key = [&](Node* n, const std::string& name) {
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [this, name](EventKeyboard::KeyCode, Event*) { log.push_back(name); };
    dispatcher->addEventListenerWithSceneGraphPriority(k, n);
    return k;
  };
  EventListenerKeyboard* lowKey = key(below, "low.key");
  EventListenerKeyboard* highKey = key(top, "high.key");
  bool keySwapped = false;
  highKey->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) {
    log.push_back("high.key");
    if (keySwapped) return;
    keySwapped = true;
    dispatcher->removeEventListener(lowKey);
    dispatcher->addEventListenerWithSceneGraphPriority(lowKey, below);
  };
  touch.keyReleased(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(log, std::vector<std::string>{"high.key"});
  log.clear();
  touch.keyReleased(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(log, (std::vector<std::string>{"high.key", "low.key"}));
}

struct TouchLayer : Layer {
  static TouchLayer* create(std::vector<std::string>* log) {
    auto* l = new TouchLayer();
    l->log = log;
    l->init();
    l->autorelease();
    return l;
  }
  bool onTouchBegan(Touch* t, Event* e) override {
    log->push_back("layer.began");
    return Layer::onTouchBegan(t, e);
  }
  void onTouchEnded(Touch*, Event*) override { log->push_back("layer.ended"); }
  void onKeyReleased(EventKeyboard::KeyCode, Event*) override { log->push_back("layer.key"); }
  std::vector<std::string>* log;
};

TEST_F(EventDispatcherTest, LayerRoutesTouchesAndKeysToItsHandlers) {
  auto* layer = TouchLayer::create(&log);
  scene->addChild(layer);
  Node* below = child(-1);
  listen(below, "below");
  touch.tap(Vec2(1, 1));  // disabled: nothing for the layer
  layer->setTouchEnabled(true);
  layer->setKeyboardEnabled(true);
  touch.tap(Vec2(1, 1));  // claims, does not swallow
  layer->setSwallowsTouches(true);
  touch.tap(Vec2(1, 1));
  touch.keyReleased(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ((std::vector<std::string>{"below.began", "below.ended", "layer.began", "below.began",
                                      "layer.ended", "below.ended", "layer.began", "layer.ended",
                                      "layer.key"}),
            log);
  testsupport::EngineEnvironment::resetEngine();  // the layer logs into `log`
}

}  // namespace
