#include "data/TableDumpLoader.h"

#include <tinyxml2.h>

#include <utility>

#include "data/ConfigFile.h"
#include "data/RapidXmlDocument.h"
#include "data/TableDumpScanner.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"

namespace {

void logNoTable(const std::string& fileName) {
  engine::log("table dump %s has no database/table_data, no rows read", fileName.c_str());
}

void logFieldWithoutName(const std::string& fileName, int rowIndex) {
  engine::log("table dump %s: field without name in row %d skipped", fileName.c_str(), rowIndex);
}

// Reads a plain dump row by row (TableDumpScanner::scanRows), handing each
// record over as the XML walks below do: false when the text is not plain
// (`*plain` false: the caller parses it with its library); otherwise the
// load's answer: false, after `badRootLine`, when the root is not the
// dump's; true with the rows delivered or the missing table logged.
bool loadScanned(const char* text, size_t length, const char* badRootLine,
                 const std::string& fileName, const RecordSink& sink, bool* plain) {
  DumpRecord record;
  int rowIndex = 0;
  TableDumpScanner::Rows rows;
  auto deliver = [&](const std::vector<TableDumpScanner::Field>& fields) {
    record.clear();
    for (const TableDumpScanner::Field& field : fields) {
      if (!field.named) {
        logFieldWithoutName(fileName, rowIndex);
        continue;
      }
      record.emplace_back(field.name.str(), field.value.str());
    }
    sink(record);
    ++rowIndex;
  };
  *plain = TableDumpScanner::scanRows(text, length, rows, deliver);
  if (!*plain) return false;
  if (!rows.root.equals("mysqldump")) {
    engine::log("%s", badRootLine);
    return false;
  }
  if (!rows.hasTable) logNoTable(fileName);
  return true;
}

}  // namespace

bool TableDumpLoader::loadWithTinyXml(const std::string& path, LogStyle style,
                                      const RecordSink& sink) {
  engine::Data bytes;
  if (!ConfigFile::read(path, kEmptyText, bytes)) return false;
  const std::string_view text = ConfigFile::text(bytes);
  return parseWithTinyXml(text.data(), text.size(), ConfigFile::baseName(path), style, sink);
}

bool TableDumpLoader::parseWithTinyXml(const char* text, size_t length, const std::string& fileName,
                                       LogStyle style, const RecordSink& sink) {
  using namespace tinyxml2;
  if (!text || length == 0) {
    engine::log("%s", kEmptyText);
    return false;
  }
  const bool plain = style == LogStyle::Plain;
  // Text in the dump tools' own form is read straight from its bytes: the
  // same rows and lines as the document walk below, without the document.
  bool scanned = false;
  const bool loaded = loadScanned(
      text, length, plain ? "read root node error name" : "read root node(mysqldump) error name",
      fileName, sink, &scanned);
  if (scanned) return loaded;
  XMLDocument doc(true, PRESERVE_WHITESPACE);
  XMLError err = doc.Parse(text, length);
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
  XMLElement* database = root->FirstChildElement("database");
  XMLElement* table = database ? database->FirstChildElement("table_data") : nullptr;
  if (!table) {
    logNoTable(fileName);
    return true;
  }
  DumpRecord record;
  int rowIndex = 0;
  for (XMLElement* row = table->FirstChildElement("row"); row;
       row = row->NextSiblingElement("row"), ++rowIndex) {
    record.clear();
    for (XMLElement* field = row->FirstChildElement("field"); field;
         field = field->NextSiblingElement("field")) {
      const char* name = field->Attribute("name");
      if (!name) {
        logFieldWithoutName(fileName, rowIndex);
        continue;
      }
      // The text of the first child when it is text; an empty element (a
      // NULL column) or one that starts with other markup reads as "".
      const char* value = field->FirstChild() ? field->GetText() : nullptr;
      record.emplace_back(name, value ? value : "");
    }
    sink(record);
  }
  return true;
}

bool TableDumpLoader::loadWithRapidXml(const std::string& path, const RecordSink& sink,
                                       const std::string& emptyText) {
  engine::Data bytes;
  if (!ConfigFile::read(path, emptyText.c_str(), bytes)) return false;
  return parseWithRapidXml(ConfigFile::text(bytes), ConfigFile::baseName(path), sink);
}

bool TableDumpLoader::parseWithRapidXml(std::string_view text, const std::string& fileName,
                                        const RecordSink& sink) {
  using rapidxml::xml_node;
  if (text.empty()) {
    engine::log("%s", kEmptyText);
    return false;
  }
  // One root element: when it is not the dump's, the document has another.
  bool scanned = false;
  const bool loaded = loadScanned(text.data(), text.size(), "read root node(mysqldump) error name",
                                  fileName, sink, &scanned);
  if (scanned) return loaded;
  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  xml_node<>* root = doc.root("mysqldump");
  if (!root) {
    engine::log("%s", doc.document().first_node() ? "read root node(mysqldump) error name"
                                                  : "read root node(mysqldump)  error");
    return false;
  }
  xml_node<>* database = root->first_node("database");
  xml_node<>* table = database ? database->first_node("table_data") : nullptr;
  if (!table) {
    logNoTable(fileName);
    return true;
  }
  DumpRecord record;
  int rowIndex = 0;
  for (xml_node<>* row = table->first_node("row"); row;
       row = row->next_sibling("row"), ++rowIndex) {
    record.clear();
    for (xml_node<>* field = row->first_node("field"); field;
         field = field->next_sibling("field")) {
      const rapidxml::xml_attribute<>* name = field->first_attribute("name");
      if (!name) {
        logFieldWithoutName(fileName, rowIndex);
        continue;
      }
      record.emplace_back(RapidXmlDocument::value(name), RapidXmlDocument::value(field));
    }
    sink(record);
  }
  return true;
}

MapRow TableDumpLoader::toMapRow(const DumpRecord& record) {
  MapRowColumns columns;
  return columns.row(record);
}

MapRow TableDumpLoader::toMapRow(const DumpRecord& record, MapRowColumns& columns) {
  return columns.row(record);
}

engine::Dictionary* TableDumpLoader::toDictRow(const DumpRecord& record) {
  engine::Dictionary* row = engine::Dictionary::create();
  row->reserve(record.size());
  for (const auto& field : record) {
    // Not through the frame pool: a full table set makes some hundred
    // thousand texts at once, and their pool entries would be the load's peak.
    auto* value = new engine::String(field.second);
    row->setObject(value, field.first);  // keeps the last
    value->release();
  }
  return row;
}
