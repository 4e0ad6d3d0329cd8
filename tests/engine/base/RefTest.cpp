/*
 * Checks how Ref objects live and die, and three helpers around them: the object factory, the
 * reset hooks and downcast. Test objects report their destruction through a journal or a counter,
 * which shows both the moment and the order of deletion. A new object has a count of one;
 * autorelease queues a release that takes effect when the pool is drained. The factory and the
 * hook registry outlive a single test, so the tests remove what they registered there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Downcast.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"
#include "engine/core/EngineReset.h"

namespace {

using engine::AutoreleasePool;
using engine::Ref;

struct Probe : Ref {
  // The journal is borrowed and must outlive the probe, whose destructor writes to it; null turns
  // the reporting off.
  explicit Probe(std::vector<std::string>* journal, std::string name = "probe")
      : journal_(journal), name_(std::move(name)) {}
  ~Probe() override {
    if (journal_) journal_->push_back("~" + name_);
  }
  std::vector<std::string>* journal_;
  std::string name_;
};

// Two-phase creation in the style every engine class follows.
struct Widgety : Ref {
  // On success the creation reference passes to the pool, so the caller must retain the object to
  // keep it past the next drain. On failure the object was not queued, so it is deleted directly
  // and null is returned.
  static Widgety* create(bool ok, int* destructed) {
    auto* w = new Widgety(destructed);
    if (w->init(ok)) {
      w->autorelease();
      return w;
    }
    delete w;
    return nullptr;
  }
  explicit Widgety(int* destructed) : destructed_(destructed) {}
  ~Widgety() override { ++*destructed_; }
  bool init(bool ok) { return ok; }
  int* destructed_;
};

class RefTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Objects still queued count as live, so the pool is emptied before the comparison.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(baseline_, Ref::liveCount());
  }
  long baseline_ = Ref::liveCount();
};

TEST_F(RefTest, CountsStartAtOneAndDeleteAtZero) {
  std::vector<std::string> journal;
  auto* p = new Probe(&journal);
  EXPECT_EQ(1u, p->getReferenceCount());
  EXPECT_EQ(baseline_ + 1, Ref::liveCount());
  p->retain();
  EXPECT_EQ(2u, p->getReferenceCount());
  p->release();
  EXPECT_TRUE(journal.empty());
  p->release();
  EXPECT_EQ(std::vector<std::string>{"~probe"}, journal);
}

TEST_F(RefTest, EachAutoreleaseQueuesOneReleaseDrainedInOrder) {
  std::vector<std::string> journal;
  auto* a = new Probe(&journal, "a");
  auto* b = new Probe(&journal, "b");
  // Brings the count to two to match the two autoreleases below; without it the second queued
  // release would reach a deleted object.
  a->retain();
  a->autorelease();
  a->autorelease();  // two pending releases for a
  b->autorelease();
  EXPECT_EQ(2u, AutoreleasePool::getInstance().pendingCountFor(a));
  EXPECT_EQ(3u, AutoreleasePool::getInstance().pendingCount());
  AutoreleasePool::getInstance().drain();
  // a dies at its second queued release, which comes before b's.
  EXPECT_EQ((std::vector<std::string>{"~a", "~b"}), journal);
  EXPECT_EQ(0u, AutoreleasePool::getInstance().pendingCount());
}

TEST_F(RefTest, ReleasesQueuedByADestructorAreDrainedInTheSamePass) {
  std::vector<std::string> journal;
  struct Chain : Probe {
    Chain(std::vector<std::string>* j, Ref* next) : Probe(j, "chain"), next_(next) {}
    // Queues the tail's only reference while the drain is running, so the pool must cope with
    // entries added during its own pass.
    ~Chain() override { next_->autorelease(); }
    Ref* next_;
  };
  auto* tail = new Probe(&journal, "tail");
  (new Chain(&journal, tail))->autorelease();
  AutoreleasePool::getInstance().drain();
  // The tail is only queued by the outer destructor, so "~chain" is written by the base destructor
  // before the tail is released.
  EXPECT_EQ((std::vector<std::string>{"~chain", "~tail"}), journal);
}

TEST_F(RefTest, CreateEitherAutoreleasesOrDeletesOnce) {
  int destructed = 0;
  EXPECT_EQ(nullptr, Widgety::create(false, &destructed));
  EXPECT_EQ(1, destructed);
  Widgety* w = Widgety::create(true, &destructed);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(1u, AutoreleasePool::getInstance().pendingCountFor(w));
  AutoreleasePool::getInstance().drain();
  EXPECT_EQ(2, destructed);
}

TEST_F(RefTest, ObjectFactoryCreatesRegisteredNamesOnly) {
  auto* factory = engine::ObjectFactory::getInstance();
  int destructed = 0;
  // The creator captures a local by reference, so the name must be unregistered before the test
  // returns.
  factory->registerType("TestWidgety", [&] { return Widgety::create(true, &destructed); });
  EXPECT_TRUE(factory->isRegistered("TestWidgety"));
  Ref* r = factory->create("TestWidgety");
  EXPECT_NE(nullptr, dynamic_cast<Widgety*>(r));
  EXPECT_EQ(nullptr, factory->create("NoSuchClass"));
  factory->unregisterType("TestWidgety");
  EXPECT_EQ(nullptr, factory->create("TestWidgety"));
  // The object made earlier is still in the pool; unregistering its type did not affect it.
  AutoreleasePool::getInstance().drain();
  EXPECT_EQ(1, destructed);
}

TEST(EngineResetTest, HooksRunByOrderThenRegistrationAndReplaceByName) {
  std::vector<std::string> ran;
  using engine::EngineReset;
  // Registered first yet expected last, which shows that the order value outranks registration
  // time.
  EngineReset::registerHook(
      "test.late", [&] { ran.push_back("late"); }, EngineReset::kOrderCaches);
  EngineReset::registerHook(
      "test.first", [&] { ran.push_back("first"); }, EngineReset::kOrderDirector);
  EngineReset::registerHook(
      "test.second", [&] { ran.push_back("second"); }, EngineReset::kOrderDirector);
  // The same name replaces the earlier hook but keeps its place, so "first2" runs ahead of
  // "second" although it was registered after it.
  EngineReset::registerHook(
      "test.first", [&] { ran.push_back("first2"); }, EngineReset::kOrderDirector);
  EngineReset::runAll();
  // Only relative positions are compared, so other hooks run by runAll do not matter.
  auto pos = [&](const std::string& s) {
    return std::find(ran.begin(), ran.end(), s) - ran.begin();
  };
  EXPECT_EQ(ran.end(), std::find(ran.begin(), ran.end(), "first"));
  EXPECT_LT(pos("first2"), pos("second"));
  EXPECT_LT(pos("second"), pos("late"));
  // The hooks hold a reference to ran and must be gone before it is.
  for (const char* n : {"test.late", "test.first", "test.second"}) EngineReset::unregisterHook(n);
  EXPECT_FALSE(EngineReset::hasHook("test.late"));
}

// The exact class, a class derived from it, another class, and null: each
// gives what dynamic_cast gives.
TEST(Downcast, GivesWhatDynamicCastGives) {
  struct Base : Ref {};
  struct Derived : Base {};
  struct Other : Ref {};
  // These objects live on the stack, so nothing here may release or autorelease them.
  Base base;
  Derived derived;
  Other other;
  Ref* refs[] = {&base, &derived, &other, nullptr};
  for (Ref* r : refs) {
    EXPECT_EQ(engine::downcast<Base>(r), dynamic_cast<Base*>(r));
    EXPECT_EQ(engine::downcast<Derived>(r), dynamic_cast<Derived*>(r));
    EXPECT_EQ(engine::downcast<Other>(r), dynamic_cast<Other*>(r));
  }
  EXPECT_EQ(engine::downcast<Base>(static_cast<Ref*>(&derived)), &derived);
}

}  // namespace
