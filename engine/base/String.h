#pragma once
// A reference-counted text, as configuration rows hold their values.
//
// Conversions: intValue() has atoi semantics ("12abc" gives 12, "" gives 0)
// but saturates at the int range instead of overflowing; floatValue() is
// strtod narrowed to float; boolValue() is false for exactly "", "0" and
// "false", true for anything else.

#include <cstddef>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class String : public Ref {
 public:
  String() = default;
  explicit String(const std::string& s) : string_(s) {}
  ~String() override = default;

  // Strings come from cells of one size kept by the process (a table set
  // holds some hundred thousand, and the general heap would round each up by
  // a third); a freed cell serves the next String. Any thread.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  static String* create(const std::string& s);
  static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static String* createWithData(const unsigned char* data, size_t length);

  const char* getCString() const { return string_.c_str(); }
  const std::string& getString() const { return string_; }
  void setString(const std::string& s) { string_ = s; }
  size_t length() const { return string_.size(); }
  int compare(const char* s) const { return string_.compare(s); }
  bool isEqual(const String* other) const { return other && other->string_ == string_; }

  int intValue() const { return toInt(string_); }
  unsigned int uintValue() const { return static_cast<unsigned int>(intValue()); }
  float floatValue() const { return toFloat(string_); }
  double doubleValue() const { return toDouble(string_); }
  bool boolValue() const { return toBool(string_); }

  // The same rules on plain text, shared with Value and the settings store.
  static int toInt(const std::string& s);
  static float toFloat(const std::string& s);
  static double toDouble(const std::string& s);
  static bool toBool(const std::string& s);

 private:
  std::string string_;
};

}  // namespace engine
