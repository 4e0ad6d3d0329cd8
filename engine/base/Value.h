#pragma once
// A plain value: null, int, float, double, bool, text, or a vector or map of
// values. Property lists and layout options read into it.
//
// The as...() conversions never fail: a null value reads 0, false or "";
// text converts with the String rules (atoi saturating, strtod, and false for
// exactly "", "0" and "false"). asValueVector/asValueMap/asIntKeyMap on a value
// of another type give an empty container (and assert on the non-const
// overloads, which would otherwise hand out a dummy to write into).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
 public:
  enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

  Value();
  Value(int v);
  Value(unsigned int v);
  Value(float v);
  Value(double v);
  Value(bool v);
  Value(const char* v);
  Value(const std::string& v);
  Value(const ValueVector& v);
  Value(ValueVector&& v);
  Value(const ValueMap& v);
  Value(ValueMap&& v);
  Value(const ValueMapIntKey& v);
  Value(ValueMapIntKey&& v);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  ~Value();

  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  Value& operator=(int v) { return *this = Value(v); }
  Value& operator=(float v) { return *this = Value(v); }
  Value& operator=(double v) { return *this = Value(v); }
  Value& operator=(bool v) { return *this = Value(v); }
  Value& operator=(const char* v) { return *this = Value(v); }
  Value& operator=(const std::string& v) { return *this = Value(v); }

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::NONE; }

  // The stored type's own reading in place (battle entities read their
  // numbers every tick); any other type converts out of line.
  int asInt() const { return type_ == Type::INTEGER ? scalar_.int_ : convertToInt(); }
  unsigned int asUnsignedInt() const { return static_cast<unsigned int>(asInt()); }
  float asFloat() const { return type_ == Type::FLOAT ? scalar_.float_ : convertToFloat(); }
  double asDouble() const;
  bool asBool() const;
  // Numbers print in their shortest exact-enough form ("1.5", "3"); bools
  // as "true"/"false"; containers as "".
  std::string asString() const;

  const ValueVector& asValueVector() const;
  ValueVector& asValueVector();
  const ValueMap& asValueMap() const;
  ValueMap& asValueMap();
  const ValueMapIntKey& asIntKeyMap() const;
  ValueMapIntKey& asIntKeyMap();

  static const Value Null;

 private:
  void clear();
  void copyFrom(const Value& other);
  int convertToInt() const;
  float convertToFloat() const;

  Type type_ = Type::NONE;
  union {
    int int_;
    float float_;
    double double_;
    bool bool_;
  } scalar_{};
  std::string string_;
  std::unique_ptr<ValueVector> vector_;
  std::unique_ptr<ValueMap> map_;
  std::unique_ptr<ValueMapIntKey> intKeyMap_;
};

}  // namespace engine
