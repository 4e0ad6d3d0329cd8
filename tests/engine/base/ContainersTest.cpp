#include <gtest/gtest.h>

#include <climits>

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
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(baseline_, Ref::liveCount());
  }
  long baseline_ = Ref::liveCount();
};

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
  EXPECT_TRUE(Value("no").asBool());
  EXPECT_FLOAT_EQ(2.5f, Value("2.5").asFloat());
  EXPECT_EQ("3", Value(3).asString());
  EXPECT_EQ("1.5", Value(1.5f).asString());
  EXPECT_EQ("true", Value(true).asString());
  EXPECT_EQ(2, Value(2.9).asInt());

  engine::ValueMap inner{{"k", Value(1)}};
  engine::ValueVector vec{Value(1), Value("two"), Value(inner)};
  Value v(vec);
  Value copy = v;  // deep copy
  copy.asValueVector()[0] = Value(9);
  EXPECT_EQ(1, v.asValueVector()[0].asInt());
  EXPECT_EQ(1, v.asValueVector()[2].asValueMap().at("k").asInt());
  const Value five(5);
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
  EXPECT_EQ(2u, a->getReferenceCount());
  d->setObject(c, "ka");  // replaces a and moves "ka" to the end
  EXPECT_EQ(1u, a->getReferenceCount());
  EXPECT_EQ((std::vector<std::string>{"kb", "ka"}), d->allStringKeys());
  EXPECT_EQ(c, d->objectForKey("ka"));
  EXPECT_EQ(nullptr, d->objectForKey("missing"));
  EXPECT_EQ(2u, d->count());
  Array* keys = d->allKeys();
  ASSERT_EQ(2u, keys->count());
  EXPECT_STREQ("kb", static_cast<String*>(keys->objectAtIndex(0))->getCString());
  d->setObject(c, "ka");  // same object again: stays alive
  EXPECT_STREQ("c", d->valueForKey("ka")->getCString());
  d->removeObjectForKey("kb");
  EXPECT_EQ(1u, d->count());
  std::vector<std::string> walked;
  for (const engine::DictElement& e : *d) walked.push_back(e.getStrKey());
  EXPECT_EQ(std::vector<std::string>{"ka"}, walked);
}

TEST_F(ContainersTest, DictionaryIntKeysInInsertionOrder) {
  Dictionary* d = Dictionary::create();
  for (int k : {30, 10, 20}) d->setObject(String::createWithFormat("%d", k), k);
  d->setObject(String::create("again"), 10);
  EXPECT_EQ((std::vector<intptr_t>{30, 20, 10}), d->allIntKeys());
  EXPECT_STREQ("again", d->valueForKey(10)->getCString());
  EXPECT_EQ(10, static_cast<String*>(d->allKeys()->lastObject())->intValue());
  d->removeObjectForKey(30);
  d->removeObjectForKey(31);
  EXPECT_EQ(2u, d->count());
}

TEST_F(ContainersTest, ArrayRetainsInOrderAndIgnoresNull) {
  testsupport::LogCapture capture;
  Array* arr = Array::createWithCapacity(1);
  String* a = String::create("a");
  String* b = String::create("b");
  EXPECT_TRUE(arr->addObject(a));
  EXPECT_TRUE(arr->addObject(b));
  EXPECT_TRUE(arr->addObject(a));
  EXPECT_FALSE(arr->addObject(nullptr));
  EXPECT_EQ(1u, capture.count("Array::addObject"));
  EXPECT_EQ(3u, arr->count());
  EXPECT_EQ(3u, a->getReferenceCount());
  EXPECT_EQ(nullptr, arr->objectAtIndex(3));
  EXPECT_EQ(a, arr->lastObject());
  EXPECT_TRUE(arr->containsObject(b));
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
    EXPECT_EQ(3u, a->getReferenceCount());
    copy.eraseObject(a);
    EXPECT_EQ(1u, copy.size());
    EXPECT_EQ(b, copy.at(0));
    EXPECT_EQ(nullptr, copy.at(4));
    std::vector<String*> order(v.begin(), v.end());
    EXPECT_EQ((std::vector<String*>{a, b}), order);
  }
  EXPECT_EQ(1u, a->getReferenceCount());
  EXPECT_EQ(1u, b->getReferenceCount());
}

}  // namespace
