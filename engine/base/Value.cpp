/*
 * Implements a tagged value in which type_ picks the live member: scalar_, string_ or one of three
 * heap-held containers. Constructors set the tag and its member together, and copying, moving and
 * comparing keep or rely on that agreement, so a container tag implies a non-null pointer. The
 * conversions switch on the tag, read numbers directly and hand text to the String parsers.
 * Container access goes by the pointer instead and falls back to an empty object.
 */
#include "engine/base/Value.h"

#include <cassert>
#include <cstdio>

#include "engine/base/String.h"

namespace engine {

const Value Value::Null;

Value::Value() = default;
Value::Value(int v) : type_(Type::INTEGER) { scalar_.int_ = v; }
// Values above the int range wrap: 4294967295 is stored as -1. asUnsignedInt() turns it back, but
// asString() prints -1.
Value::Value(unsigned int v) : type_(Type::INTEGER) { scalar_.int_ = static_cast<int>(v); }
Value::Value(float v) : type_(Type::FLOAT) { scalar_.float_ = v; }
Value::Value(double v) : type_(Type::DOUBLE) { scalar_.double_ = v; }
Value::Value(bool v) : type_(Type::BOOLEAN) { scalar_.bool_ = v; }
// Null gives an empty text, not a null value, so isNull() is false. Without this overload a
// literal would become a bool, as a pointer converts to bool in preference to std::string.
Value::Value(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
Value::Value(const std::string& v) : type_(Type::STRING), string_(v) {}
Value::Value(const ValueVector& v) : type_(Type::VECTOR), vector_(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : type_(Type::VECTOR), vector_(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : type_(Type::MAP), map_(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : type_(Type::MAP), map_(new ValueMap(std::move(v))) {}
Value::Value(const ValueMapIntKey& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(new ValueMapIntKey(v)) {}
Value::Value(ValueMapIntKey&& v)
    : type_(Type::INT_KEY_MAP), intKeyMap_(new ValueMapIntKey(std::move(v))) {}
Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept
    : type_(other.type_),
      scalar_(other.scalar_),
      string_(std::move(other.string_)),
      vector_(std::move(other.vector_)),
      map_(std::move(other.map_)),
      intKeyMap_(std::move(other.intKeyMap_)) {
  // The pointers have just moved out, and operator== dereferences them on the strength of the tag
  // alone, so the source must not keep a container tag.
  other.type_ = Type::NONE;
}
Value::~Value() = default;

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The full copy comes first because other may sit inside this value's own container, as in v =
    // v.asValueVector()[0], and would die with it. If the copy throws, this value is still
    // unchanged.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    type_ = other.type_;
    scalar_ = other.scalar_;
    string_ = std::move(other.string_);
    vector_ = std::move(other.vector_);
    map_ = std::move(other.map_);
    intKeyMap_ = std::move(other.intKeyMap_);
    other.type_ = Type::NONE;
  }
  return *this;
}

void Value::clear() {
  // scalar_ keeps its old bits; under NONE no conversion looks at them.
  type_ = Type::NONE;
  string_.clear();
  vector_.reset();
  map_.reset();
  intKeyMap_.reset();
}

void Value::copyFrom(const Value& other) {
  clear();
  type_ = other.type_;
  scalar_ = other.scalar_;
  string_ = other.string_;
  // A deep copy: the container copies each element through Value's copy constructor, which comes
  // back here for nested containers. The cost grows with the whole tree.
  if (other.vector_) vector_.reset(new ValueVector(*other.vector_));
  if (other.map_) map_.reset(new ValueMap(*other.map_));
  if (other.intKeyMap_) intKeyMap_.reset(new ValueMapIntKey(*other.intKeyMap_));
}

bool Value::operator==(const Value& o) const {
  // No conversion between types takes place: Value(1) and Value(1.0) differ, although both read 1
  // through asInt().
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::NONE:
      return true;
    case Type::INTEGER:
      return scalar_.int_ == o.scalar_.int_;
    case Type::FLOAT:
      // Exact comparison, so a NaN is not equal even to itself.
      return scalar_.float_ == o.scalar_.float_;
    case Type::DOUBLE:
      return scalar_.double_ == o.scalar_.double_;
    case Type::BOOLEAN:
      return scalar_.bool_ == o.scalar_.bool_;
    case Type::STRING:
      return string_ == o.string_;
    case Type::VECTOR:
      // Compares element by element through this same operator, down through nested containers.
      return *vector_ == *o.vector_;
    case Type::MAP:
      return *map_ == *o.map_;
    case Type::INT_KEY_MAP:
      return *intKeyMap_ == *o.intKeyMap_;
  }
  return false;
}

int Value::convertToInt() const {
  switch (type_) {
    case Type::INTEGER:
      return scalar_.int_;
    case Type::FLOAT:
      // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
      return static_cast<int>(scalar_.float_);
    case Type::DOUBLE:
      return static_cast<int>(scalar_.double_);
    case Type::BOOLEAN:
      return scalar_.bool_ ? 1 : 0;
    case Type::STRING:
      return String::toInt(string_);
    default:
      return 0;
  }
}

float Value::convertToFloat() const {
  switch (type_) {
    case Type::INTEGER:
      // A float holds whole numbers exactly only up to 16777216; 16777217 reads back as 16777216.
      return static_cast<float>(scalar_.int_);
    case Type::FLOAT:
      return scalar_.float_;
    case Type::DOUBLE:
      return static_cast<float>(scalar_.double_);
    case Type::BOOLEAN:
      return scalar_.bool_ ? 1.0f : 0.0f;
    case Type::STRING:
      return String::toFloat(string_);
    default:
      return 0;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case Type::INTEGER:
      return scalar_.int_;
    case Type::FLOAT:
      return scalar_.float_;
    case Type::DOUBLE:
      return scalar_.double_;
    case Type::BOOLEAN:
      return scalar_.bool_ ? 1.0 : 0.0;
    case Type::STRING:
      return String::toDouble(string_);
    default:
      return 0;
  }
}

bool Value::asBool() const {
  switch (type_) {
    case Type::INTEGER:
      return scalar_.int_ != 0;
    case Type::FLOAT:
      return scalar_.float_ != 0;
    case Type::DOUBLE:
      return scalar_.double_ != 0;
    case Type::BOOLEAN:
      return scalar_.bool_;
    case Type::STRING:
      // Text follows its own rule, not its numeric value: "0.0" is true because it is not exactly
      // "0", while Value(0.0) is false.
      return String::toBool(string_);
    default:
      return false;
  }
}

std::string Value::asString() const {
  char buf[64];
  switch (type_) {
    case Type::INTEGER:
      std::snprintf(buf, sizeof buf, "%d", scalar_.int_);
      return buf;
    case Type::FLOAT:
      // Seven significant digits hide the binary rounding of a float, so 0.1f prints as 0.1.
      // Larger numbers switch to an exponent: 16777216 prints as 1.677722e+07.
      std::snprintf(buf, sizeof buf, "%.7g", scalar_.float_);
      return buf;
    case Type::DOUBLE:
      std::snprintf(buf, sizeof buf, "%.15g", scalar_.double_);
      return buf;
    case Type::BOOLEAN:
      return scalar_.bool_ ? "true" : "false";
    case Type::STRING:
      return string_;
    default:
      return "";
  }
}

namespace {
// One object per container type, emptied on each call. Anything written through the reference is
// lost at the next call, and references from earlier calls see the same object.
template <typename T>
T& dummy() {
  static T value;
  value.clear();
  return value;
}
}  // namespace

const ValueVector& Value::asValueVector() const {
  static const ValueVector empty;
  return vector_ ? *vector_ : empty;
}
ValueVector& Value::asValueVector() {
  // With NDEBUG the assert is gone and a wrong type gets the dummy, so writes to it never reach
  // this value.
  assert(type_ == Type::VECTOR && "asValueVector on a value of another type");
  return vector_ ? *vector_ : dummy<ValueVector>();
}
const ValueMap& Value::asValueMap() const {
  static const ValueMap empty;
  return map_ ? *map_ : empty;
}
ValueMap& Value::asValueMap() {
  assert(type_ == Type::MAP && "asValueMap on a value of another type");
  return map_ ? *map_ : dummy<ValueMap>();
}
const ValueMapIntKey& Value::asIntKeyMap() const {
  static const ValueMapIntKey empty;
  return intKeyMap_ ? *intKeyMap_ : empty;
}
ValueMapIntKey& Value::asIntKeyMap() {
  assert(type_ == Type::INT_KEY_MAP && "asIntKeyMap on a value of another type");
  return intKeyMap_ ? *intKeyMap_ : dummy<ValueMapIntKey>();
}

}  // namespace engine
