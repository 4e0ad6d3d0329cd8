/*
 * Checks the engine's strings, values and containers against tables, exact reference counts and,
 * for Dictionary, a model made of plain vectors. An object from create() starts with one reference
 * that the autorelease pool gives back when drained, and Dictionary, Array and Vector add one per
 * stored entry. A count of 1 in these tests therefore means that no container holds the object any
 * more. After each test the fixture drains the pool and compares the number of live objects with
 * the number at the start, so a leaked object fails the test that made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "support/LogCapture.h"

namespace {

using engine::Array;
using engine::AutoreleasePool;
using engine::Dictionary;
using engine::Ref;
using engine::String;
using engine::Value;

class ContainersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Must come before the comparison, because objects from create() stay alive until the pool is
    // drained.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(baseline_, Ref::liveCount());
  }
  long baseline_ = Ref::liveCount();
};

// Numbers are read from the leading part of the text, so "12abc" gives 12, and integers beyond the
// int range stop at INT_MAX or INT_MIN. The bool does not follow the number: only the exact texts
// "", "0" and "false" are false, so "00" and "False" are true.
TEST_F(ContainersTest, StringConversions) {
  struct Case {
    const char* text;
    int i;
    float f;
    bool b;
  } cases[] = {
      {"", 0, 0, false},
      {"0", 0, 0, false},
      {"false", 0, 0, false},
      {"12abc", 12, 12, true},
      {"  -7", -7, -7, true},
      {"1.5", 1, 1.5f, true},
      {"true", 0, 0, true},
      {"False", 0, 0, true},
      {"00", 0, 0, true},
      {"99999999999", INT_MAX, 99999999999.0f, true},
      {"-99999999999999999999", INT_MIN, -99999999999999999999.0f, true},
  };
  for (const Case& c : cases) {
    String* s = String::create(c.text);
    EXPECT_EQ(c.i, s->intValue()) << c.text;
    EXPECT_FLOAT_EQ(c.f, s->floatValue()) << c.text;
    EXPECT_EQ(c.b, s->boolValue()) << c.text;
  }
  EXPECT_STREQ("7-x", String::createWithFormat("%d-%s", 7, "x")->getCString());
}

TEST_F(ContainersTest, ValueConversionsFollowStringRules) {
  EXPECT_EQ(0, Value().asInt());
  EXPECT_FALSE(Value().asBool());
  EXPECT_EQ("", Value().asString());
  EXPECT_EQ(12, Value("12abc").asInt());
  EXPECT_FALSE(Value("false").asBool());
  // Text other than the three false forms is true, even a word like "no".
  EXPECT_TRUE(Value("no").asBool());
  EXPECT_FLOAT_EQ(2.5f, Value("2.5").asFloat());
  EXPECT_EQ("3", Value(3).asString());
  EXPECT_EQ("1.5", Value(1.5f).asString());
  EXPECT_EQ("true", Value(true).asString());
  // The fraction is cut off, not rounded: 2.9 gives 2.
  EXPECT_EQ(2, Value(2.9).asInt());

  engine::ValueMap inner{{"k", Value(1)}};
  engine::ValueVector vec{Value(1), Value("two"), Value(inner)};
  Value v(vec);
  Value copy = v;  // deep copy
  // Writes through the copy; the original must still hold 1 in this slot and keep its nested map.
  copy.asValueVector()[0] = Value(9);
  EXPECT_EQ(1, v.asValueVector()[0].asInt());
  EXPECT_EQ(1, v.asValueVector()[2].asValueMap().at("k").asInt());
  const Value five(5);
  // Reading an int value as a map gives an empty map instead of failing.
  EXPECT_TRUE(five.asValueMap().empty());
  engine::ValueMapIntKey im{{4, Value("x")}};
  EXPECT_EQ("x", Value(im).asIntKeyMap().at(4).asString());
}

TEST_F(ContainersTest, DictionaryReplacesMovesKeyToEndAndReleases) {
  Dictionary* d = Dictionary::create();
  String* a = String::create("a");
  String* b = String::create("b");
  String* c = String::create("c");
  d->setObject(a, "ka");
  d->setObject(b, "kb");
  // One reference is the pool's, the other the dictionary's.
  EXPECT_EQ(2u, a->getReferenceCount());
  d->setObject(c, "ka");  // replaces a and moves "ka" to the end
  EXPECT_EQ(1u, a->getReferenceCount());
  EXPECT_EQ((std::vector<std::string>{"kb", "ka"}), d->allStringKeys());
  EXPECT_EQ(c, d->objectForKey("ka"));
  EXPECT_EQ(nullptr, d->objectForKey("missing"));
  EXPECT_EQ(2u, d->count());
  Array* keys = d->allKeys();
  ASSERT_EQ(2u, keys->count());
  // The keys come back as String objects, in the same order as allStringKeys.
  EXPECT_STREQ("kb", static_cast<String*>(keys->objectAtIndex(0))->getCString());
  d->setObject(c, "ka");  // same object again: stays alive
  EXPECT_STREQ("c", d->valueForKey("ka")->getCString());
  d->removeObjectForKey("kb");
  EXPECT_EQ(1u, d->count());
  std::vector<std::string> walked;
  // Walking after a removal must pass over the removed entry and yield only "ka".
  for (const engine::DictElement& e : *d) walked.push_back(e.getStrKey());
  EXPECT_EQ(std::vector<std::string>{"ka"}, walked);
}

TEST_F(ContainersTest, DictionaryIntKeysInInsertionOrder) {
  Dictionary* d = Dictionary::create();
  for (int k : {30, 10, 20}) d->setObject(String::createWithFormat("%d", k), k);
  // Replacing the value of 10 moves that key behind 20, giving 30, 20, 10.
  d->setObject(String::create("again"), 10);
  EXPECT_EQ((std::vector<intptr_t>{30, 20, 10}), d->allIntKeys());
  EXPECT_STREQ("again", d->valueForKey(10)->getCString());
  // Int keys are also returned as String objects, here with the text "10".
  EXPECT_EQ(10, static_cast<String*>(d->allKeys()->lastObject())->intValue());
  d->removeObjectForKey(30);
  // 31 was not set, so removing it changes nothing and two entries remain.
  d->removeObjectForKey(31);
  EXPECT_EQ(2u, d->count());
}

// Key texts are shared between dictionaries and entries are removed by
// leaving gaps: a long run of sets, replacements and removals over scanned
// and indexed sizes answers like a plain ordered list of (key, object).
TEST_F(ContainersTest, DictionarySharedKeysAndGapsAnswerLikeAnOrderedList) {
  // Using kLinearEntries itself keeps that size under test if the constant changes.
  for (size_t keysInUse : {size_t{3}, Dictionary::kLinearEntries, size_t{40}, size_t{300}}) {
    // a and n go through the same steps with text and int keys, while b is filled once and then
    // left alone, so damage done through the shared key texts shows up in b.
    Dictionary* a = Dictionary::create();
    Dictionary* b = Dictionary::create();  // the same key texts as a
    Dictionary* n = Dictionary::create();  // int keys
    std::vector<std::pair<std::string, String*>> modelA;
    std::vector<std::pair<intptr_t, String*>> modelN;
    // Seven objects serve up to 300 keys, so one object sits in many entries and its reference
    // count must follow them all.
    std::vector<String*> values;
    for (int v = 0; v < 7; ++v) values.push_back(String::createWithFormat("v%d", v));
    for (size_t k = 0; k < keysInUse; ++k) {
      b->setObject(values[0], "a column name longer than a short text " + std::to_string(k));
    }
    unsigned seed = 12345;
    // A fixed seed makes a failing step repeatable, and unsigned overflow wraps by definition. The
    // shift drops the low bits, which in this kind of generator repeat after short periods and
    // would bias the small remainders taken below.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 4000; ++step) {
      const size_t k = next() % keysInUse;
      const std::string key = "a column name longer than a short text " + std::to_string(k);
      // Spreads the int keys widely and includes a negative one: k of 0, 1 and 2 gives -500, 7419
      // and 15338.
      const intptr_t ik = static_cast<intptr_t>(k) * 7919 - 500;
      String* value = values[next() % values.size()];
      auto byKey = [&](const auto& e) { return e.first == key; };
      auto byInt = [&](const auto& e) { return e.first == ik; };
      // About a third of the steps remove. The key may be absent, in which case dictionary and
      // model must both stay as they are.
      if (next() % 3 == 0) {
        a->removeObjectForKey(key);
        n->removeObjectForKey(ik);
        modelA.erase(std::remove_if(modelA.begin(), modelA.end(), byKey), modelA.end());
        modelN.erase(std::remove_if(modelN.begin(), modelN.end(), byInt), modelN.end());
      } else {
        a->setObject(value, key);
        n->setObject(value, ik);
        // The model sets a key by erasing and appending, which matches the dictionary's move to
        // the end on replacement.
        modelA.erase(std::remove_if(modelA.begin(), modelA.end(), byKey), modelA.end());
        modelN.erase(std::remove_if(modelN.begin(), modelN.end(), byInt), modelN.end());
        modelA.emplace_back(key, value);
        modelN.emplace_back(ik, value);
      }
      // The full comparison looks up every key in linear lists, so it runs only at steps 0, 97,
      // 194 and so on up to 3977.
      if (step % 97 != 0) continue;
      ASSERT_EQ(modelA.size(), a->count());
      ASSERT_EQ(modelN.size(), n->count());
      std::vector<std::string> keys;
      for (const auto& e : modelA) keys.push_back(e.first);
      ASSERT_EQ(keys, a->allStringKeys()) << keysInUse << " keys, step " << step;
      std::vector<intptr_t> intKeys;
      for (const auto& e : modelN) intKeys.push_back(e.first);
      ASSERT_EQ(intKeys, n->allIntKeys()) << keysInUse << " keys, step " << step;
      for (size_t q = 0; q < keysInUse; ++q) {
        const std::string qk = "a column name longer than a short text " + std::to_string(q);
        const intptr_t qi = static_cast<intptr_t>(q) * 7919 - 500;
        auto inA = std::find_if(modelA.begin(), modelA.end(),
                                [&](const auto& e) { return e.first == qk; });
        auto inN = std::find_if(modelN.begin(), modelN.end(),
                                [&](const auto& e) { return e.first == qi; });
        // Absent keys are asked for too and must give null.
        ASSERT_EQ(inA == modelA.end() ? nullptr : inA->second, a->objectForKey(qk)) << qk;
        ASSERT_EQ(inN == modelN.end() ? nullptr : inN->second, n->objectForKey(qi)) << qi;
        ASSERT_EQ(values[0], b->objectForKey(qk)) << qk;
      }
    }
    size_t walked = 0;
    for (const engine::DictElement& e : *a) {
      // Stops before the model is indexed past its end if the dictionary yields too many entries.
      ASSERT_LT(walked, modelA.size());
      EXPECT_EQ(modelA[walked].first, e.getStrKey());
      EXPECT_EQ(modelA[walked].second, e.getObject());
      // An entry with a text key reports 0 as its int key.
      EXPECT_EQ(0, e.getIntKey());
      ++walked;
    }
    EXPECT_EQ(modelA.size(), walked);
    // Every reference the dictionaries took is given back.
    const unsigned held = values[1]->getReferenceCount();
    size_t inA = 0;
    for (const auto& e : modelA) inA += e.second == values[1];
    size_t inN = 0;
    for (const auto& e : modelN) inN += e.second == values[1];
    a->removeAllObjects();
    n->removeAllObjects();
    EXPECT_EQ(held - inA - inN, values[1]->getReferenceCount());
    EXPECT_EQ(0u, a->count());
    EXPECT_EQ(nullptr, a->objectForKey("a column name longer than a short text 0"));
    // Clearing a must leave b's keys usable although both used the same texts.
    EXPECT_EQ(values[0],
              b->objectForKey("a column name longer than a short text " +
                              std::to_string(keysInUse - 1)));
    EXPECT_STREQ("", engine::DictElement().getStrKey().c_str());
  }
}

TEST_F(ContainersTest, ArrayRetainsInOrderAndIgnoresNull) {
  testsupport::LogCapture capture;
  // The capacity is only a starting size; the array takes three entries.
  Array* arr = Array::createWithCapacity(1);
  String* a = String::create("a");
  String* b = String::create("b");
  EXPECT_TRUE(arr->addObject(a));
  EXPECT_TRUE(arr->addObject(b));
  EXPECT_TRUE(arr->addObject(a));
  EXPECT_FALSE(arr->addObject(nullptr));
  EXPECT_EQ(1u, capture.count("Array::addObject"));
  EXPECT_EQ(3u, arr->count());
  // One reference from the pool and one for each of the two entries holding a.
  EXPECT_EQ(3u, a->getReferenceCount());
  EXPECT_EQ(nullptr, arr->objectAtIndex(3));
  EXPECT_EQ(a, arr->lastObject());
  EXPECT_TRUE(arr->containsObject(b));
  // The order was a, b, a, so b now comes first and the second a stays.
  EXPECT_TRUE(arr->removeObject(a));  // first occurrence only
  EXPECT_EQ(b, arr->objectAtIndex(0));
  EXPECT_TRUE(arr->removeObjectAtIndex(0));
  EXPECT_FALSE(arr->removeObjectAtIndex(5));
  EXPECT_EQ(a, arr->objectAtIndex(0));
  arr->removeAllObjects();
  EXPECT_EQ(0u, arr->count());
  EXPECT_EQ(nullptr, arr->lastObject());
  EXPECT_EQ(1u, a->getReferenceCount());
}

TEST_F(ContainersTest, VectorRetainsCopiesAndReleases) {
  String* a = String::create("a");
  String* b = String::create("b");
  {
    engine::Vector<String*> v;
    v.pushBack(a);
    v.pushBack(b);
    engine::Vector<String*> copy = v;
    // The pool, v and copy hold one reference each, so copying a vector retains its elements.
    EXPECT_EQ(3u, a->getReferenceCount());
    copy.eraseObject(a);
    EXPECT_EQ(1u, copy.size());
    EXPECT_EQ(b, copy.at(0));
    EXPECT_EQ(nullptr, copy.at(4));
    // A plain vector of pointers takes no references, so it does not disturb the counts.
    std::vector<String*> order(v.begin(), v.end());
    EXPECT_EQ((std::vector<String*>{a, b}), order);
  }
  // Both vectors ended with the block and gave back their references, leaving the pool's.
  EXPECT_EQ(1u, a->getReferenceCount());
  EXPECT_EQ(1u, b->getReferenceCount());
}

}  // namespace
