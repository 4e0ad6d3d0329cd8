/*
 * Reads a column from a map row or a dictionary row and converts its text to a number or flag. The
 * map-row getters find the text and pass it to the converters below, with a fallback for an absent
 * column. The dictionary getters take a null row the same way as a missing column.
 */
#include "data/ConfigRow.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/String.h"
#include "widgets/Saturate.h"

const char* ConfigRow::find(const MapRow& row, const std::string& column) {
  return row.find(column);
}

std::string ConfigRow::text(const MapRow& row, const std::string& column,
                            const std::string& fallback) {
  std::string_view value;
  return row.value(column, &value) ? std::string(value) : fallback;
}

int ConfigRow::intValue(const MapRow& row, const std::string& column, int fallback) {
  const char* value = find(row, column);
  // The fallback is for an absent column only: with fallback 5, a column holding "" still gives 0.
  return value ? toInt(value) : fallback;
}

long long ConfigRow::longValue(const MapRow& row, const std::string& column, long long fallback) {
  const char* value = find(row, column);
  return value ? toLong(value) : fallback;
}

float ConfigRow::floatValue(const MapRow& row, const std::string& column, float fallback) {
  const char* value = find(row, column);
  return value ? toFloat(value) : fallback;
}

bool ConfigRow::flag(const MapRow& row, const std::string& column) {
  // Text without leading digits converts to 0, so "true" is false here although toFlag accepts it.
  return intValue(row, column, 0) != 0;
}

long long ConfigRow::toLong(const char* text) {
  if (!text) return 0;
  // strtoll saturates at the range and sets errno; atol would be undefined.
  errno = 0;
  return std::strtoll(text, nullptr, 10);
}

// Going through the wider type allows clamping: "3000000000" gives 2147483647.
int ConfigRow::toInt(const char* text) { return saturate::toInt(toLong(text)); }

float ConfigRow::toFloat(const char* text) {
  if (!text) return 0.0f;
  double v = std::strtod(text, nullptr);
  // Beyond the float range the narrowing is not defined; IEEE gives infinity.
  if (v > FLT_MAX) return HUGE_VALF;
  // A NaN fails both comparisons and reaches the cast.
  if (v < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(v);
}

bool ConfigRow::toFlag(const char* text) {
  if (!text) return false;
  std::string t(text);
  // The match is exact, so "00" and "False" count as true.
  return !(t.empty() || t == "0" || t == "false");
}

int ConfigRow::lvValue(int base, int increment, int level) {
  // Unsigned arithmetic wraps by definition; the result is the 32-bit
  // two's complement value the rule asks for.
  uint32_t steps = static_cast<uint32_t>(level) - 1u;
  // Base 100, increment 10 and level 5 give 140. Level 0 wraps steps to the largest value, and the
  // sum wraps back to 90.
  uint32_t value = static_cast<uint32_t>(base) + steps * static_cast<uint32_t>(increment);
  return static_cast<int32_t>(value);
}

float ConfigRow::lvValueF(float base, float increment, int level) {
  // The 64-bit 1 keeps the lowest int level from overflowing in the subtraction.
  float product = static_cast<float>(level - 1LL) * increment;
  return base + product;
}

std::string ConfigRow::text(const engine::Dictionary* row, const std::string& column) {
  engine::String* value = row ? row->valueForKey(column) : nullptr;
  return value ? value->getString() : std::string();
}

int ConfigRow::intValue(const engine::Dictionary* row, const std::string& column) {
  engine::String* value = row ? row->valueForKey(column) : nullptr;
  // Uses the engine string's own conversion, so a change to toInt does not reach dictionary rows,
  // while floatValue does go through toFloat.
  return value ? value->intValue() : 0;
}

float ConfigRow::floatValue(const engine::Dictionary* row, const std::string& column) {
  engine::String* value = row ? row->valueForKey(column) : nullptr;
  return value ? toFloat(value->getCString()) : 0.0f;
}

bool ConfigRow::flag(const engine::Dictionary* row, const std::string& column) {
  engine::String* value = row ? row->valueForKey(column) : nullptr;
  return value ? value->boolValue() : false;
}

int ConfigRow::lvValue(const engine::Dictionary* row, const std::string& column, int level) {
  // With "Fhp" 100 and "Fhp_up" 10, level 3 gives 120; a null row gives 0 at any level.
  return lvValue(intValue(row, column), intValue(row, incrementColumn(column)), level);
}

float ConfigRow::lvValueF(const engine::Dictionary* row, const std::string& column, int level) {
  return lvValueF(floatValue(row, column), floatValue(row, incrementColumn(column)), level);
}
