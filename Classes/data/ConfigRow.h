#pragma once
// Rows of the configuration tables and the one way getters read them.
//
// A map row (MapRow) is a table-dump record as column name -> text. Getters
// never index a row directly: they read a column through
// ConfigRow with the fallback their table gives, so a column missing from a
// damaged file answers the fallback instead of inserting or throwing.
//
// Conversions follow the C library on the text: integers take the leading
// decimal integer after optional white space and sign (atoi; "12.7" is 12,
// "" is 0), saturating at the type's range instead of overflowing; floats take
// the leading decimal number (atof) narrowed to single precision.
//
// All functions are pure and may be called from any thread.

#include <map>
#include <string>

#include "data/MapRow.h"
#include "engine/base/Dictionary.h"

class ConfigRow {
 public:
  // The column's text (NUL-terminated, in the row), or null when the row
  // lacks it.
  static const char* find(const MapRow& row, const std::string& column);

  static std::string text(const MapRow& row, const std::string& column,
                          const std::string& fallback = std::string());
  static int intValue(const MapRow& row, const std::string& column, int fallback = 0);
  static long long longValue(const MapRow& row, const std::string& column, long long fallback = 0);
  static float floatValue(const MapRow& row, const std::string& column, float fallback = 0.0f);
  // A map row's flag: its integer value is not 0 (false when the row lacks it).
  static bool flag(const MapRow& row, const std::string& column);

  // Dictionary rows (engine dictionary of engine strings): a column the row
  // lacks, or a null row, reads as the empty text, so its numbers are 0.
  static std::string text(const engine::Dictionary* row, const std::string& column);
  static int intValue(const engine::Dictionary* row, const std::string& column);
  static float floatValue(const engine::Dictionary* row, const std::string& column);
  static bool flag(const engine::Dictionary* row, const std::string& column);
  // The per-level rule on a dictionary row: the column is the base, the
  // column + "_up" the increment (absent: 0, so the base at every level).
  static int lvValue(const engine::Dictionary* row, const std::string& column, int level);
  static float lvValueF(const engine::Dictionary* row, const std::string& column, int level);

  // Text conversions (a null text reads as the empty text).
  static int toInt(const char* text);
  static long long toLong(const char* text);
  static float toFloat(const char* text);
  // A dictionary row's flag rule: false for "", "0" and "false", else true.
  static bool toFlag(const char* text);

  // The per-level rule: base + (level - 1) * increment. The integer form wraps
  // as 32-bit two's complement arithmetic does (never undefined); the float
  // form is single precision with the product taken first.
  static int lvValue(int base, int increment, int level);
  static float lvValueF(float base, float increment, int level);

  // The name of the increment column of a per-level column ("Fhp" -> "Fhp_up").
  static std::string incrementColumn(const std::string& column) { return column + "_up"; }
};
