#pragma once
// The shared loaders of the table dumps: the XML form of one dumped MySQL
// table that every "config/t_dict_*.xml" file has.
//
//   <mysqldump><database><table_data>
//     <row><field name="Fid">1</field><field name="Fname">...</field></row>
//   </table_data></database></mysqldump>
//
// Two families read it: TinyXML-2 (most tables) and RapidXML parsed in place
// (the stage, legion authority and boss damage reward tables). Both hand each
// record, its fields in document order, to the table's own indexing; the
// table turns it into a map row (first of a repeated column wins, toMapRow)
// or a dictionary row (last wins).
//
// Text in the dump tools' own form is read straight from its bytes
// (TableDumpScanner) instead of through either library's document; the rows
// and lines are the same either way, and any other text goes through the
// library as the family says.
//
// Every failure logs one line and returns false; the text of that line
// depends on the family and, for TinyXML-2, on the table (LogStyle). Damage
// that the original layout leaves undefined is handled so: a missing
// "database" or "table_data" loads as a dump without rows (one line); a
// field without "name" is skipped (one line per field).
//
// Main thread (the tables load there), but nothing here is shared.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/ConfigRow.h"
#include "engine/base/Dictionary.h"

// One record: (column name, text) in document order, repeats kept. The
// loader reuses it for the next row, so a sink may move its texts out.
using DumpRecord = std::vector<std::pair<std::string, std::string>>;
using RecordSink = std::function<void(DumpRecord& record)>;

class TableDumpLoader {
 public:
  // The TinyXML-2 loaders log in one of two styles:
  enum class LogStyle {
    // buildings, troops, bosses, system parameters: "Parse xml error = %d",
    // "read root node error", "read root node error name"
    Plain,
    // every other TinyXML-2 dump: "Parse xml(<file>) error = %d",
    // "read root node(mysqldump)  error", "read root node(mysqldump) error name"
    Named,
  };

  static constexpr const char* kEmptyText = "can not read xml file";

  // Reads `path` through the engine's file access and loads it with
  // TinyXML-2. Empty text logs "can not read xml file".
  static bool loadWithTinyXml(const std::string& path, LogStyle style, const RecordSink& sink);
  // The same on text already read; `fileName` names the file in log lines.
  static bool parseWithTinyXml(const char* text, size_t length, const std::string& fileName,
                               LogStyle style, const RecordSink& sink);

  // Reads `path` and loads it with RapidXML. Empty text logs `emptyText`.
  static bool loadWithRapidXml(const std::string& path, const RecordSink& sink,
                               const std::string& emptyText = kEmptyText);
  // The same on text already read (parsed on a copy of its own). Errors log
  // "Parse xml(<file>) error = <what>", "read root node(mysqldump)  error"
  // (no element at all) or "read root node(mysqldump) error name".
  static bool parseWithRapidXml(std::string_view text, const std::string& fileName,
                                const RecordSink& sink);

  // A record as a map row: a column that occurs twice keeps its first value.
  // The row has a column list of its own.
  static MapRow toMapRow(const DumpRecord& record);
  // The same for one record of a table: its rows share `columns`' lists.
  static MapRow toMapRow(const DumpRecord& record, MapRowColumns& columns);
  // A record as a dictionary row: a new autoreleased engine dictionary from
  // column name to engine string; a column that occurs twice keeps its last
  // value. Main thread.
  static engine::Dictionary* toDictRow(const DumpRecord& record);
};
