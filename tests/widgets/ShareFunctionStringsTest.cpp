/*
 * Checks the text helpers of ShareFunction: splitting a string, reading points, rectangles and
 * sizes from comma lists, and turning one XML element's attributes into a dictionary. The inputs
 * centre on the edges, where empty and null text must give empty or zero results instead of
 * failing. The dictionary test also counts live engine objects, so the autorelease pool has to be
 * drained before the two counts are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/String.h"
#include "widgets/ShareFunction.h"

namespace {

TEST(ShareFunctionStrings, SplitStringTable) {
  struct Case {
    const char* text;
    const char* seps;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"1,2,3", ",", {"1", "2", "3"}},
      {",,1,,2,", ",", {"1", "2"}},  // runs count as one, ends give nothing
      {"a;b|c", ";|", {"a", "b", "c"}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {nullptr, ",", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // The vector starts with one entry because splitString appends; if it cleared the vector
    // first, "kept" would be lost.
    std::vector<std::string> out = {"kept"};
    ShareFunction::splitString(c.text, c.seps, out);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected);
  }
}

TEST(ShareFunctionStrings, PointsSizesAndRectangles) {
  engine::Vec2 p = ShareFunction::strToPoint("0.5,-200");
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, -200.0f);
  // The cast gives both elements the type const char*; a bare nullptr would keep the list's type
  // from being deduced.
  for (const char* t : {"", static_cast<const char*>(nullptr)}) {
    engine::Vec2 z = ShareFunction::strToPoint(t);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
  }
  engine::Vec2 half = ShareFunction::strToPoint("3");  // second number missing
  EXPECT_FLOAT_EQ(half.x, 3.0f);
  EXPECT_EQ(half.y, 0.0f);
  engine::Vec2 bad = ShareFunction::strToPoint("x,4");  // stops at the first failure
  EXPECT_EQ(bad.x, 0.0f);
  EXPECT_EQ(bad.y, 0.0f);

  engine::Rect r = ShareFunction::strToRect("1,2,30,40");
  EXPECT_FLOAT_EQ(r.origin.x, 1);
  EXPECT_FLOAT_EQ(r.origin.y, 2);
  EXPECT_FLOAT_EQ(r.size.width, 30);
  EXPECT_FLOAT_EQ(r.size.height, 40);
  engine::Rect z = ShareFunction::strToRect("");
  EXPECT_EQ(z.size.width, 0.0f);
  EXPECT_EQ(z.origin.x, 0.0f);

  engine::Size s = ShareFunction::strToSize("1280,720");
  EXPECT_FLOAT_EQ(s.width, 1280);
  EXPECT_FLOAT_EQ(s.height, 720);
  EXPECT_EQ(ShareFunction::strToSize(nullptr).height, 0.0f);
}

TEST(ShareFunctionStrings, GetXmlLineRecordsEveryAttribute) {
  long before = engine::Ref::liveCount();
  {
    // rapidxml parses in place, writing into this array and pointing its nodes at it, so the text
    // must be writable and outlive doc.
    char text[] =
        "<Item name=\"bar\" anchor=\"0.5,0.5\" note=\"a &amp; b\" name=\"again\"/><Empty/>";
    rapidxml::xml_document<> doc;
    doc.parse<0>(text);
    engine::Dictionary* line = ShareFunction::GetXmlLine(doc.first_node("Item"));
    ASSERT_NE(line, nullptr);
    // Four attributes give three keys, since name is written twice.
    EXPECT_EQ(line->count(), 3u);
    EXPECT_EQ(line->valueForKey("name")->getString(), "again");  // last of a repeated name
    EXPECT_EQ(line->valueForKey("note")->getString(), "a & b");
    // Insertion order; the replaced key moved to the end.
    EXPECT_EQ(line->allStringKeys(), (std::vector<std::string>{"anchor", "note", "name"}));
    EXPECT_EQ(ShareFunction::GetXmlLine(doc.first_node("Empty"))->count(), 0u);
    EXPECT_EQ(ShareFunction::GetXmlLine(nullptr)->count(), 0u);
  }
  // Nothing above releases the dictionaries, so the count returns to its start only once the pool
  // is drained.
  engine::AutoreleasePool::getInstance().drain();
  EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace
