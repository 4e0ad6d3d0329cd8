/*
 * Runs small table dumps through the TinyXML-2 and RapidXML readers and checks that both hand the
 * same records to the sink. A record keeps its columns as ordered name and value pairs; toMapRow
 * and toDictRow then turn it into a row that can be searched by name. Text that does not parse or
 * has the wrong root fails with one log line, whose wording depends on the reader and log style. A
 * sound document that merely lacks parts of the layout succeeds with the rows it has. The final
 * test goes through FileUtils and needs its search path set first.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "data/RapidXmlDocument.h"
#include "data/TableDumpLoader.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Style = TableDumpLoader::LogStyle;

// The second argument lands inside the database element, ahead of the table data, which is where a
// structure section would stand.
std::string dump(const std::string& rows, const std::string& beforeTable = "") {
  return "<?xml version=\"1.0\"?>\n<mysqldump xmlns:xsi=\"x\">\n<database name=\"game\">\n" +
         beforeTable + "<table_data name=\"t_dict_x\">\n" + rows +
         "</table_data>\n</database>\n</mysqldump>\n";
}

// Row 1 covers an entity, an empty element and padded text; row 2 repeats a column. Several tests
// below count on exactly two rows.
const std::string kRows =
    "<row><field name=\"Fid\">1</field><field name=\"Fname\">tank &amp; gun</field>"
    "<field name=\"Fnote\"/><field name=\"Fpad\">  two  words </field></row>\n"
    "<row><field name=\"Fid\">2</field><field name=\"Fname\">first</field>"
    "<field name=\"Fname\">second</field></row>\n";

// These elements are also called field but carry a Field attribute in place of name, so a reader
// that took them for data would produce extra columns.
const std::string kStructure =
    "<table_structure name=\"t_dict_x\"><field Field=\"Fid\" Type=\"int\"/>"
    "<field Field=\"Fname\" Type=\"varchar\"/></table_structure>\n";

// The first two share one parser and differ only in whether their log lines name the file.
enum class Family { TinyPlain, TinyNamed, Rapid };

const char* familyName(Family f) {
  switch (f) {
    case Family::TinyPlain:
      return "tinyxml2/plain";
    case Family::TinyNamed:
      return "tinyxml2/named";
    case Family::Rapid:
      return "rapidxml";
  }
  return "";
}

// Parses from memory, so no file is needed; the file name handed over only shows up in log lines.
// Records are appended to the vector, so a caller that counts them must pass an empty one.
bool load(Family f, const std::string& text, std::vector<DumpRecord>* out) {
  RecordSink sink = [out](const DumpRecord& r) { out->push_back(r); };
  switch (f) {
    case Family::TinyPlain:
      return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), "t_dict_x.xml",
                                               Style::Plain, sink);
    case Family::TinyNamed:
      return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), "t_dict_x.xml",
                                               Style::Named, sink);
    case Family::Rapid:
      return TableDumpLoader::parseWithRapidXml(text, "t_dict_x.xml", sink);
  }
  return false;
}

const Family kFamilies[] = {Family::TinyPlain, Family::TinyNamed, Family::Rapid};

TEST(TableDumpLoader, ReadsRecordsInDocumentOrderInEveryFamily) {
  for (Family f : kFamilies) {
    SCOPED_TRACE(familyName(f));
    std::vector<DumpRecord> records;
    ASSERT_TRUE(load(f, dump(kRows), &records));
    // Stops here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(records.size(), 2u);
    const DumpRecord expected0 = {
        {"Fid", "1"}, {"Fname", "tank & gun"}, {"Fnote", ""}, {"Fpad", "  two  words "}};
    EXPECT_EQ(records[0], expected0);  // entities decoded, white space as written
    // Both Fname pairs survive, in document order. The record itself does not settle duplicates;
    // that is left to the conversion.
    const DumpRecord expected1 = {{"Fid", "2"}, {"Fname", "first"}, {"Fname", "second"}};
    EXPECT_EQ(records[1], expected1);

    // A structure section in front of the data changes nothing.
    std::vector<DumpRecord> again;
    ASSERT_TRUE(load(f, dump(kRows, kStructure), &again));
    EXPECT_EQ(again, records);
  }
}

// The two row forms disagree on a repeated column: the map keeps "first", the dictionary "second".
// Moving a table from one form to the other can therefore change what it reads.
TEST(TableDumpLoader, RepeatedColumnMapRowKeepsFirstDictionaryRowKeepsLast) {
  const DumpRecord record = {{"Fid", "2"}, {"Fname", "first"}, {"Fname", "second"}};
  MapRow row = TableDumpLoader::toMapRow(record);
  EXPECT_EQ(row.size(), 2u);
  EXPECT_EQ(row["Fname"], "first");

  // Taken before the dictionary exists, so that the count after draining shows whether the row and
  // its values were all released.
  long before = engine::Ref::liveCount();
  {
    engine::Dictionary* dict = TableDumpLoader::toDictRow(record);
    EXPECT_EQ(dict->count(), 2u);
    EXPECT_EQ(ConfigRow::text(dict, "Fname"), "second");
    EXPECT_EQ(ConfigRow::intValue(dict, "Fid"), 2);
    EXPECT_EQ(ConfigRow::text(dict, "Fmissing"), "");  // a lacking column reads as ""
    EXPECT_EQ(ConfigRow::intValue(dict, "Fmissing"), 0);
    EXPECT_EQ(ConfigRow::floatValue(dict, "Fmissing"), 0.0f);
    EXPECT_FALSE(ConfigRow::flag(dict, "Fmissing"));
    // A null row reads like a lacking column, so a failed row lookup can be passed straight on.
    EXPECT_EQ(ConfigRow::intValue(nullptr, "Fid"), 0);
  }
  // The row belongs to the autorelease pool and is gone after this call. That is why the pointer
  // is confined to the block above.
  engine::AutoreleasePool::getInstance().drain();
  EXPECT_EQ(engine::Ref::liveCount(), before);
}

// The rule is base + (level - 1) * increment, with the increment in the column of the same name
// plus _up. Attack at level 4 is 100 + 3 * 15 = 145, and at level 0 it is 85. Fhp has no such
// column and stays at 500.
TEST(TableDumpLoader, PerLevelRuleOnDictionaryRows) {
  engine::Dictionary* row = TableDumpLoader::toDictRow({{"Fatk", "100"},
                                                        {"Fatk_up", "15"},
                                                        {"Fspeed", "1.5"},
                                                        {"Fspeed_up", "0.25"},
                                                        {"Fhp", "500"},
                                                        {"Fflag", "false"},
                                                        {"Fon", "1"}});
  EXPECT_EQ(ConfigRow::lvValue(row, "Fatk", 1), 100);
  EXPECT_EQ(ConfigRow::lvValue(row, "Fatk", 4), 145);
  EXPECT_EQ(ConfigRow::lvValue(row, "Fatk", 0), 85);
  EXPECT_FLOAT_EQ(ConfigRow::lvValueF(row, "Fspeed", 3), 2.0f);
  for (int level : {0, 1, 7, 99}) EXPECT_EQ(ConfigRow::lvValue(row, "Fhp", level), 500);
  // The text "false" is not empty and still reads as false, so the flag does not merely test for
  // presence.
  EXPECT_FALSE(ConfigRow::flag(row, "Fflag"));
  EXPECT_TRUE(ConfigRow::flag(row, "Fon"));
  // Must stay behind the last read, because it frees the row.
  engine::AutoreleasePool::getInstance().drain();
}

// One damaged text with the log line expected from each reader. The lines are plain pointers, so
// the strings behind them have to outlive the case.
struct Broken {
  const char* what;
  std::string text;
  const char* plain;  // expected line per family
  const char* named;
  const char* rapid;
};

TEST(TableDumpLoader, BrokenFilesFailWithTheirFamilysText) {
  // Built from the library's own error constant, so the expected line follows if the library
  // renumbers its errors. These strings are declared ahead of the table because it keeps pointers
  // into them.
  const std::string mismatched =
      "Parse xml error = " + std::to_string(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT);
  const std::string mismatchedNamed =
      "Parse xml(t_dict_x.xml) error = " + std::to_string(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT);
  const std::string badAttr =
      "Parse xml error = " + std::to_string(tinyxml2::XML_ERROR_PARSING_ATTRIBUTE);
  const std::string badAttrNamed =
      "Parse xml(t_dict_x.xml) error = " + std::to_string(tinyxml2::XML_ERROR_PARSING_ATTRIBUTE);
  // The root name is compared with its capitals, so MySqlDump is refused. The two spaces before
  // "error" in the lines for a document without elements are part of the exact text.
  const std::vector<Broken> cases = {
      {"empty", "", "can not read xml file", "can not read xml file", "can not read xml file"},
      {"wrong root capitals", "<MySqlDump><database><table_data/></database></MySqlDump>",
       "read root node error name", "read root node(mysqldump) error name",
       "read root node(mysqldump) error name"},
      {"other root", "<LoginConfig/>", "read root node error name",
       "read root node(mysqldump) error name", "read root node(mysqldump) error name"},
      {"no element", "<?xml version=\"1.0\"?><!-- nothing -->", "read root node error",
       "read root node(mysqldump)  error", "read root node(mysqldump)  error"},
      {"cut short", "<mysqldump><database><table_data><row>", mismatched.c_str(),
       mismatchedNamed.c_str(), "Parse xml(t_dict_x.xml) error = unexpected end of data"},
      {"unquoted attribute", "<mysqldump><database a=1/></mysqldump>", badAttr.c_str(),
       badAttrNamed.c_str(), "Parse xml(t_dict_x.xml) error = expected ' or \""},
  };
  for (const Broken& c : cases) {
    for (Family f : kFamilies) {
      SCOPED_TRACE(std::string(c.what) + " / " + familyName(f));
      // Created anew for each reader, so the comparison sees only the lines of one run.
      testsupport::LogCapture log;
      std::vector<DumpRecord> records;
      EXPECT_FALSE(load(f, c.text, &records));
      // The cut-short text has already opened a row, yet the sink must not have received anything.
      EXPECT_TRUE(records.empty());
      const char* expected = f == Family::TinyPlain   ? c.plain
                             : f == Family::TinyNamed ? c.named
                                                      : c.rapid;
      EXPECT_EQ(log.lines(), std::vector<std::string>{expected});
    }
  }
}

// These texts are well-formed XML with the right root, so loading returns true even where no row
// could be read. A caller cannot take true as proof of data.
TEST(TableDumpLoader, DamageTheLayoutLeavesOpenHasADefinedOutcome) {
  struct Case {
    const char* what;
    std::string text;
    size_t records;
    std::vector<std::string> lines;
  };
  // A table without rows is silent, while a missing table is logged. A field without a name costs
  // only that field: the row still yields a record with Fid, and the message counts rows from 0.
  const std::vector<Case> cases = {
      {"no database",
       "<mysqldump><other/></mysqldump>",
       0,
       {"table dump t_dict_x.xml has no database/table_data, no rows read"}},
      {"no table_data",
       "<mysqldump><database><table_structure/></database></mysqldump>",
       0,
       {"table dump t_dict_x.xml has no database/table_data, no rows read"}},
      {"no rows", dump(""), 0, {}},
      {"field without name",
       dump("<row><field>x</field><field name=\"Fid\">3</field></row>"),
       1,
       {"table dump t_dict_x.xml: field without name in row 0 skipped"}},
  };
  for (const Case& c : cases) {
    for (Family f : kFamilies) {
      SCOPED_TRACE(std::string(c.what) + " / " + familyName(f));
      testsupport::LogCapture log;
      std::vector<DumpRecord> records;
      EXPECT_TRUE(load(f, c.text, &records));
      EXPECT_EQ(records.size(), c.records);
      // Here even the plain style names the file, so one expected list serves all three readers.
      EXPECT_EQ(log.lines(), c.lines);
    }
  }
}

TEST(TableDumpLoader, OtherMarkupInsideAFieldReadsAsItsParserGivesIt) {
  // A field whose content starts with an element: TinyXML-2 has no leading
  // text there and reads "", RapidXML reads the first text it holds.
  const std::string text =
      dump("<row><field name=\"Fa\"><b/>x</field><field name=\"Fb\">7<i/></field></row>");
  std::vector<DumpRecord> tiny;
  ASSERT_TRUE(load(Family::TinyNamed, text, &tiny));
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0], (DumpRecord{{"Fa", ""}, {"Fb", "7"}}));
  std::vector<DumpRecord> rapid;
  ASSERT_TRUE(load(Family::Rapid, text, &rapid));
  ASSERT_EQ(rapid.size(), 1u);
  // In Fb the text stands before the child element, so both parsers read 7. Only this column is
  // compared for RapidXML.
  EXPECT_EQ(rapid[0][1], (std::pair<std::string, std::string>{"Fb", "7"}));
}

TEST(TableDumpLoader, RapidXmlRefusesNestingBeyondItsLimit) {
  std::string deep;
  // One level more than the limit. The tags are closed properly below, so depth is the only reason
  // left to refuse the text.
  for (int i = 0; i < RapidXmlDocument::kMaxDepth + 1; ++i) deep += "<a>";
  for (int i = 0; i < RapidXmlDocument::kMaxDepth + 1; ++i) deep += "</a>";
  testsupport::LogCapture log;
  std::vector<DumpRecord> records;
  EXPECT_FALSE(load(Family::Rapid, deep, &records));
  EXPECT_TRUE(log.contains("Parse xml(t_dict_x.xml) error = elements nested deeper than 256"));

  // Self-closing tags, comments and quoted markup do not count as levels.
  std::string wide = "<r>";
  // Siblings rather than nesting, so the real depth stays small however many there are. A counter
  // that took the commented or CDATA tags for real ones would pass 4 after a few rounds.
  for (int i = 0; i < 2000; ++i) wide += "<a x=\"</b>/>\"/><!-- <c> --><![CDATA[<d>]]>";
  wide += "</r>";
  EXPECT_TRUE(RapidXmlDocument::nestingWithin(wide, 4));
  // Close markup hidden in text or attribute values does not hide real depth.
  std::string hidden;
  // Each round opens one level for good: the closing tag sits in an attribute value and the "/>"
  // is plain text. A counter fooled by either would stay near 0 instead of reaching 300.
  for (int i = 0; i < 300; ++i) hidden += "<a t=\"</a>\">/>";
  EXPECT_FALSE(RapidXmlDocument::nestingWithin(hidden, 256));
}

// Through the engine's file access, with the resource folder in a temporary
// directory.
class TableDumpFileTest : public ::testing::Test {
 protected:
  // FileUtils is a shared instance, so pointing it at the temporary folder affects the loaders
  // that use it as well.
  void SetUp() override { engine::FileUtils::getInstance()->setSearchPaths({dir_.path()}); }
  // Drops the instance, so that later tests do not inherit a search path to a folder that is
  // removed with the fixture.
  void TearDown() override { engine::FileUtils::destroyInstance(); }
  testsupport::TempDir dir_;
};

TEST_F(TableDumpFileTest, LoadsThroughTheSearchPathsAndReportsMissingFiles) {
  dir_.write("config/t_dict_x.xml", dump(kRows));
  for (bool rapid : {false, true}) {
    SCOPED_TRACE(rapid ? "rapidxml" : "tinyxml2");
    std::vector<DumpRecord> records;
    RecordSink sink = [&](const DumpRecord& r) { records.push_back(r); };
    bool ok = rapid ? TableDumpLoader::loadWithRapidXml("config/t_dict_x.xml", sink)
                    : TableDumpLoader::loadWithTinyXml("config/t_dict_x.xml", Style::Named, sink);
    EXPECT_TRUE(ok);
    EXPECT_EQ(records.size(), 2u);

    // Starts only after the good load, so it catches nothing but the lines for the missing file.
    testsupport::LogCapture log;
    // The last argument replaces the standard text for a file that cannot be read, and it is
    // logged as given, without the file name.
    ok = rapid ? TableDumpLoader::loadWithRapidXml("config/missing.xml", sink, "own empty text")
               : TableDumpLoader::loadWithTinyXml("config/missing.xml", Style::Plain, sink);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{rapid ? "own empty text" : "can not read xml file"});
  }
  // The file is named without its folders in the log line.
  dir_.write("config/t_dict_stamina.xml", "<mysqldump>");
  testsupport::LogCapture log;
  EXPECT_FALSE(TableDumpLoader::loadWithTinyXml("config/t_dict_stamina.xml", Style::Named,
                                                [](const DumpRecord&) {}));
  ASSERT_EQ(log.lines().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // error number that follows is left open.
  EXPECT_EQ(log.lines()[0].rfind("Parse xml(t_dict_stamina.xml) error = ", 0), 0u);
}

}  // namespace
