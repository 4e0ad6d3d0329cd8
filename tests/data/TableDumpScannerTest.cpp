// The direct reading of table dumps must give exactly what walking the XML
// library's document gives: the same result, records and log lines, whether
// the text is in the dump tools' own form (read directly) or not (declined
// and left to the library). The walks below are the loaders' document walks,
// kept here as the reference.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "data/RapidXmlDocument.h"
#include "data/TableDumpLoader.h"
#include "data/TableDumpScanner.h"
#include "engine/core/Log.h"
#include "support/LogCapture.h"

namespace {

using Style = TableDumpLoader::LogStyle;

// What one reading of a text leaves behind. The walk and the loader each fill one, and agrees()
// compares all three members, so a row too many or a differently worded log line counts as much as
// a wrong result.
struct Outcome {
  bool ok = false;
  std::vector<DumpRecord> records;
  std::vector<std::string> lines;
};

// Fails only on empty text, a parse error, no root or a root of another name. A dump without
// database/table_data is a success with one log line and no records. The log strings are compared
// exactly with the loader's, so even the two spaces in "read root node(mysqldump)  error" have to
// stay.
bool tinyWalk(const std::string& text, Style style, std::vector<DumpRecord>& out) {
  using namespace tinyxml2;
  const std::string fileName = "t_dict_x.xml";
  if (text.empty()) {
    engine::log("%s", TableDumpLoader::kEmptyText);
    return false;
  }
  const bool plain = style == Style::Plain;
  // The first argument turns on entity processing, so a value written as mk&gt;2 comes out as
  // mk>2. PRESERVE_WHITESPACE keeps the double spaces and line breaks inside a value instead of
  // folding them.
  XMLDocument doc(true, PRESERVE_WHITESPACE);
  XMLError err = doc.Parse(text.data(), text.size());
  if (err != XML_SUCCESS) {
    if (plain) {
      engine::log("Parse xml error = %d", static_cast<int>(err));
    } else {
      engine::log("Parse xml(%s) error = %d", fileName.c_str(), static_cast<int>(err));
    }
    return false;
  }
  XMLElement* root = doc.RootElement();
  if (!root) {
    engine::log("%s", plain ? "read root node error" : "read root node(mysqldump)  error");
    return false;
  }
  if (std::string(root->Name()) != "mysqldump") {
    engine::log("%s", plain ? "read root node error name" : "read root node(mysqldump) error name");
    return false;
  }
  // Only the first database is searched, and only its first table_data. If that database has no
  // table, a later one is not tried and the dump counts as having no rows.
  XMLElement* database = root->FirstChildElement("database");
  XMLElement* table = database ? database->FirstChildElement("table_data") : nullptr;
  if (!table) {
    engine::log("table dump %s has no database/table_data, no rows read", fileName.c_str());
    return true;
  }
  // Counts from zero and rises for each row, with or without skipped fields, so in kRows the
  // nameless field of the second row is logged as row 1.
  int rowIndex = 0;
  for (XMLElement* row = table->FirstChildElement("row"); row;
       row = row->NextSiblingElement("row"), ++rowIndex) {
    DumpRecord record;
    for (XMLElement* field = row->FirstChildElement("field"); field;
         field = field->NextSiblingElement("field")) {
      const char* name = field->Attribute("name");
      if (!name) {
        engine::log("table dump %s: field without name in row %d skipped", fileName.c_str(),
                    rowIndex);
        continue;
      }
      // Both a field without children and one whose first child is an element end up as an empty
      // value: <b/>x gives "", because GetText() returns null unless the text comes first.
      const char* value = field->FirstChild() ? field->GetText() : nullptr;
      record.emplace_back(name, value ? value : "");
    }
    // The record is added even when it is empty, so <row/> still counts as a row. A name that
    // occurs twice in one row is also kept twice, in document order.
    out.push_back(record);
  }
  return true;
}

// The same walk over the other library's nodes. It takes no log style, and it adds no line of its
// own when parse() fails, so whatever is logged then comes from RapidXmlDocument.
bool rapidWalk(const std::string& text, std::vector<DumpRecord>& out) {
  using rapidxml::xml_node;
  const std::string fileName = "t_dict_x.xml";
  if (text.empty()) {
    engine::log("%s", TableDumpLoader::kEmptyText);
    return false;
  }
  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  xml_node<>* root = doc.root("mysqldump");
  if (!root) {
    // root() gives null both for a document without a root and for a root of another name. Whether
    // the document has a first node at all decides which of the two lines is logged.
    engine::log("%s", doc.document().first_node() ? "read root node(mysqldump) error name"
                                                  : "read root node(mysqldump)  error");
    return false;
  }
  xml_node<>* database = root->first_node("database");
  xml_node<>* table = database ? database->first_node("table_data") : nullptr;
  if (!table) {
    engine::log("table dump %s has no database/table_data, no rows read", fileName.c_str());
    return true;
  }
  int rowIndex = 0;
  for (xml_node<>* row = table->first_node("row"); row;
       row = row->next_sibling("row"), ++rowIndex) {
    DumpRecord record;
    for (xml_node<>* field = row->first_node("field"); field;
         field = field->next_sibling("field")) {
      const rapidxml::xml_attribute<>* name = field->first_attribute("name");
      if (!name) {
        engine::log("table dump %s: field without name in row %d skipped", fileName.c_str(),
                    rowIndex);
        continue;
      }
      record.emplace_back(RapidXmlDocument::value(name), RapidXmlDocument::value(field));
    }
    out.push_back(record);
  }
  return true;
}

// The two Tiny families share one walk and differ only in the wording of their log lines, while
// Rapid goes through the other library. The numeric value, 0 to 2, is what a failure message of
// agrees() prints.
enum class Family { TinyPlain, TinyNamed, Rapid };
const Family kFamilies[] = {Family::TinyPlain, Family::TinyNamed, Family::Rapid};

// The capture has to exist before the walk starts, and its lines are copied into the outcome
// before it goes out of scope.
Outcome reference(Family f, const std::string& text) {
  Outcome o;
  testsupport::LogCapture log;
  o.ok = f == Family::Rapid
             ? rapidWalk(text, o.records)
             : tinyWalk(text, f == Family::TinyPlain ? Style::Plain : Style::Named, o.records);
  o.lines = log.lines();
  return o;
}

Outcome loader(Family f, const std::string& text) {
  Outcome o;
  testsupport::LogCapture log;
  // Appends each record as it is handed over, even if the loader fails later. Rows delivered
  // twice, or delivered before a failure, therefore show up as a difference from the walk.
  RecordSink sink = [&o](const DumpRecord& r) { o.records.push_back(r); };
  o.ok = f == Family::Rapid ? TableDumpLoader::parseWithRapidXml(text, "t_dict_x.xml", sink)
                            : TableDumpLoader::parseWithTinyXml(
                                  text.data(), text.size(), "t_dict_x.xml",
                                  f == Family::TinyPlain ? Style::Plain : Style::Named, sink);
  o.lines = log.lines();
  return o;
}

// Tells only whether the direct reader accepts the text. The rows it read are dropped here; their
// content is checked through the loader in agrees().
bool scanned(const std::string& text) {
  TableDumpScanner::Rows rows;
  return TableDumpScanner::scan(text.data(), text.size(), rows);
}

// True when every family's loader gives what its document walk gives.
::testing::AssertionResult agrees(const std::string& text) {
  for (Family f : kFamilies) {
    Outcome want = reference(f, text);
    Outcome got = loader(f, text);
    // Stops at the first family that differs. The message shows only the first log line of each
    // side, so when those two are equal the difference lies in the result, the records or a later
    // line.
    if (got.ok != want.ok || got.records != want.records || got.lines != want.lines) {
      return ::testing::AssertionFailure()
             << "family " << static_cast<int>(f) << " differs on: " << text
             << (want.lines.empty() ? "" : "\nwanted line: " + want.lines[0])
             << (got.lines.empty() ? "" : "\ngot line: " + got.lines[0]);
    }
  }
  return ::testing::AssertionSuccess();
}

// Leaves mysqldump open, so a text built on it by hand must close that element itself, as dump()
// does.
const std::string kHead = "<?xml version=\"1.0\"?>\n<mysqldump xmlns:xsi=\"x\">\n";

// Neither argument is escaped, which lets a case put broken markup into the table. beforeTable
// lands inside the database element, ahead of table_data.
std::string dump(const std::string& rows, const std::string& beforeTable = "") {
  return kHead + "<database name=\"game\">\n" + beforeTable + "<table_data name=\"t_dict_x\">\n" +
         rows + "</table_data>\n</database>\n</mysqldump>\n";
}

// The &gt; in the first row is enough to have the whole text declined, so these rows exercise the
// library's way. plainRows below has much the same shapes with a bare > and is read directly.
const std::string kRows =
    "<row>\n\t<field name=\"Fid\">1</field>\n\t<field name='Fname'>Tank  mk&gt;2 \xC3\xA9</field>"
    "<field name=\"Fnote\" xsi:nil=\"true\" /><field name=\"Fpad\">  two\nwords </field>"
    "<field name = \"Fspace\">   </field></row>\n"
    "<row><field name=\"Fid\">2</field><field name=\"Fname\">first</field >"
    "<field name=\"Fname\">second</field><field>nameless</field><other/>x</row>\n<row/>\n";

TEST(TableDumpScanner, ReadsTheToolsOwnFormDirectly) {
  struct Case {
    const char* what;
    std::string text;
    bool direct;  // read without the XML library
  };
  const std::string plainRows =
      "<row><field name=\"Fid\">1</field><field name=\"Fname\">Tank  mk>2 \xC3\xA9 \"q\"</field>"
      "<field name=\"Fnote\" xsi:nil=\"true\" /><field name=\"Fpad\">  two\nwords </field>"
      "<field name = \"Fspace\">   </field></row>\n"
      "<row><field name=\"Fid\">2</field><field name=\"Fname\">first</field >"
      "<field name='Fname'>second</field><field>nameless</field><other a=\"1\"/>x</row>\n<row/>\n";
  // Holds a field element with a Field attribute but no name. A reader that took it for data would
  // add a record or log a nameless field, so the case shows that only table_data is read.
  const std::string structure =
      "<table_structure name=\"t_dict_x\"><field Field=\"Fid\" "
      "Type=\"int(11)\"/></table_structure>";
  // The zero byte is added to a std::string as a character, because a string built from a plain
  // literal would end at it.
  const std::vector<Case> cases = {
      {"rows", dump(plainRows), true},
      {"structure first", dump(plainRows, structure), true},
      {"no declaration",
       "  \n<mysqldump><database><table_data>" + plainRows + "</table_data></database></mysqldump>",
       true},
      {"later database and table ignored",
       kHead + "<database><table_data>" + plainRows +
           "</table_data><table_data><row><field name=\"Fz\">9</field></row></table_data>"
           "</database><database><table_data><row/></table_data></database></mysqldump>",
       true},
      {"rows outside the table ignored",
       kHead +
           "<row><field name=\"Fa\">1</field></row><database><x><row/></x><table_data>"
           "<x><row><field name=\"Fb\">2</field></row></x>" +
           plainRows + "</table_data></database></mysqldump>",
       true},
      {"empty root", "<mysqldump/>", true},
      {"other root", "<?xml version=\"1.0\"?><LoginConfig a=\"1\"></LoginConfig>", true},
      {"no table_data", kHead + "<database><table_structure/></database></mysqldump>", true},
      {"table only in a later database",
       kHead + "<database/><database><table_data>" + plainRows +
           "</table_data></database></mysqldump>",
       true},
      {"field in a field", dump("<row><field name=\"Fa\"><b/>x</field></row>"), false},
      {"entity", dump(kRows), false},
      {"character reference", dump("<row><field name=\"Fa\">&#65;</field></row>"), false},
      {"carriage returns", dump("<row>\r\n<field name=\"Fa\">1\r\n2</field></row>"), false},
      {"comment", dump("<!-- c --><row/>"), false},
      // Found not plain only after every row: none is handed over twice.
      {"comment after the rows", dump(plainRows) + "<!-- late -->", false},
      {"row after the rows not plain",
       dump(plainRows + "<row><field name=\"Fa\">&#65;</field></row>"), false},
      {"CDATA", dump("<row><field name=\"Fa\"><![CDATA[x]]></field></row>"), false},
      {"doctype", "<!DOCTYPE x>" + dump(""), false},
      {"byte order mark", "\xEF\xBB\xBF" + dump(""), false},
      {"zero byte", dump(std::string("<row><field name=\"Fa\">1") + '\0' + "2</field></row>"),
       false},
      {"form feed", dump("<row><field name=\"Fa\">\f</field></row>"), false},
      {"repeated attribute", dump("<row><field name=\"Fa\" name=\"Fb\">1</field></row>"), false},
      {"mismatched", dump("<row><field name=\"Fa\">1</fieldx></row>"), false},
      {"unclosed", kHead + "<database><table_data><row>", false},
      {"less-than in attribute", dump("<row><field name=\"F<a\">1</field></row>"), false},
      {"text after root", dump("") + "x", false},
      {"second root", dump("") + "<mysqldump/>", false},
      {"second declaration", "<?xml version=\"1.0\"?>" + dump(""), false},
      {"space after <", dump("< row/>"), false},
      {"non-ASCII name", dump("<row><f\xC3\xA9 name=\"Fa\">1</f\xC3\xA9></row>"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Agreement alone would also hold if the scanner declined every text, since the loader would
    // then use the library throughout. The flag pins down which way each text takes.
    EXPECT_EQ(scanned(c.text), c.direct);
    EXPECT_TRUE(agrees(c.text));
  }
  // Nesting: within the direct reader's depth, and beyond it (left to the
  // library, which has its own limits).
  for (int depth : {TableDumpScanner::kMaxDepth, TableDumpScanner::kMaxDepth + 1, 150}) {
    SCOPED_TRACE(depth);
    std::string deep = "<mysqldump>";
    // The root is the first level, so counting from 1 gives exactly depth levels: for 150, the
    // root and 149 nested elements.
    for (int i = 1; i < depth; ++i) deep += "<a>";
    for (int i = 1; i < depth; ++i) deep += "</a>";
    deep += "</mysqldump>";
    EXPECT_EQ(scanned(deep), depth <= TableDumpScanner::kMaxDepth);
    EXPECT_TRUE(agrees(deep));
  }
}

// Every one-byte change of a small plain dump, and every cut, loads as the
// document walk loads it, whichever way the loader takes.
TEST(TableDumpScanner, EveryOneByteChangeAgreesWithTheDocumentWalk) {
  const std::string base = dump(
      "<row><field name=\"Fid\">1</field><field name='Fa' b=\"2\">x y</field>"
      "<field name=\"Fb\"/><field name=\"Fc\"> </field></row><row/>",
      "<table_structure/>");
  // The zero is appended separately because the constructor stops at the first zero of a literal.
  // \xC3 is the first byte of a two-byte UTF-8 character, here without its second.
  const std::string bytes = std::string("<>/\"'= \n\t&\r\v!?:-.a1_x\xC3") + '\0';
  int direct = 0;
  int changes = 0;
  // With 23 bytes to try, each position gives 23 replacements, 23 insertions, one removal and one
  // cut: 48 texts, each compared for three families. The time therefore grows quickly with the
  // length of base, so keep it small.
  for (size_t at = 0; at < base.size(); ++at) {
    for (char b : bytes) {
      std::string changed = base;
      // When b is already the byte at this position the text stays as it was, and that must agree
      // too.
      changed[at] = b;
      ASSERT_TRUE(agrees(changed)) << "byte " << at;
      std::string inserted = base;
      inserted.insert(at, 1, b);
      ASSERT_TRUE(agrees(inserted)) << "insert at " << at;
      // Each call adds 0 or 1, so direct can reach changes only if every replaced and inserted
      // text was read directly. Removals and cuts are not counted.
      direct += scanned(changed) + scanned(inserted);
      changes += 2;
    }
    std::string removed = base;
    removed.erase(at, 1);
    ASSERT_TRUE(agrees(removed)) << "remove " << at;
    // At position 0 the cut leaves an empty text, which covers the branch that logs kEmptyText.
    ASSERT_TRUE(agrees(base.substr(0, at))) << "cut at " << at;
  }
  // Both ways are exercised.
  EXPECT_GT(direct, 0);
  EXPECT_LT(direct, changes);
}

}  // namespace
