#include "data/TableDumpScanner.h"

#include <cstdint>
#include <cstring>

#include "engine/storage/PageBuffer.h"

namespace {

enum class Role { Other, Root, Database, Table, Row, Field };

// Bytes after which the XML libraries would no longer give the text as it
// stands (references, newline normalisation, white space the libraries
// classify differently, the end of a C string).
struct ByteClass {
  bool unplain[256] = {};
  bool nameStart[256] = {};
  bool name[256] = {};
  ByteClass() {
    for (unsigned char c : {'\0', '&', '\r', '\v', '\f'}) unplain[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) nameStart[c] = name[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) nameStart[c] = name[c] = true;
    for (unsigned char c : {'_', ':'}) nameStart[c] = name[c] = true;
    for (int c = '0'; c <= '9'; ++c) name[c] = true;
    for (unsigned char c : {'.', '-'}) name[c] = true;
  }
};

const ByteClass& bytes() {
  static const ByteClass table;
  return table;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool same(const TableDumpScanner::Text& a, const TableDumpScanner::Text& b) {
  return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0;
}

// A field as offsets into the scanned text, the compact form a whole table's
// fields are listed in while its text is checked (scanRows).
struct FieldSpan {
  static constexpr uint32_t kUnnamed = UINT32_MAX;
  uint32_t nameAt = 0;
  uint32_t nameSize = kUnnamed;
  uint32_t valueAt = 0;
  uint32_t valueSize = 0;
};

// The spans of a table's fields, in a PageBuffer: the list lasts one load
// and its pages go back to the system with it.
class SpanList {
 public:
  size_t size() const { return size_; }
  FieldSpan& operator[](size_t at) { return spans()[at]; }
  FieldSpan& back() { return spans()[size_ - 1]; }
  void reserve(size_t count) {
    if (count * sizeof(FieldSpan) > buffer_.size()) buffer_.resize(count * sizeof(FieldSpan));
  }
  void push() {
    if ((size_ + 1) * sizeof(FieldSpan) > buffer_.size()) reserve(size_ * 2 + 64);
    spans()[size_++] = FieldSpan();
  }

 private:
  FieldSpan* spans() { return reinterpret_cast<FieldSpan*>(buffer_.data()); }
  engine::PageBuffer buffer_;
  size_t size_ = 0;
};

class Scanner {
 public:
  // Lists the fields in `out.fields`, or with `spans` in the compact list
  // there instead (the text must then be shorter than 4 GiB).
  Scanner(const char* text, size_t length, TableDumpScanner::Rows& out, SpanList* spans = nullptr)
      : p_(text), begin_(text), end_(text + length), out_(out), classes_(bytes()), spans_(spans) {}

  bool run() {
    skipSpace();
    if (startsWith("<?") && !declaration()) return false;
    skipSpace();
    if (p_ == end_ || *p_ != '<') return false;
    if (!document()) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  struct Open {
    TableDumpScanner::Text name;
    Role role;
  };

  bool startsWith(const char* s) const {
    size_t n = std::strlen(s);
    return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
  }

  void skipSpace() {
    while (p_ != end_ && isSpace(*p_)) ++p_;
  }

  bool plain(const char* from, const char* to, bool allowLess) const {
    for (const char* c = from; c != to; ++c) {
      unsigned char b = static_cast<unsigned char>(*c);
      if (classes_.unplain[b] || (!allowLess && b == '<')) return false;
    }
    return true;
  }

  // "<?" ... "?>" at the start; no markup inside.
  bool declaration() {
    const char* from = p_ + 2;
    for (const char* c = from; c + 1 < end_; ++c) {
      if (c[0] == '?' && c[1] == '>') {
        if (!plain(from, c, false)) return false;
        p_ = c + 2;
        return true;
      }
    }
    return false;
  }

  bool readName(TableDumpScanner::Text& name) {
    if (p_ == end_ || !classes_.nameStart[static_cast<unsigned char>(*p_)]) return false;
    const char* from = p_++;
    while (p_ != end_ && classes_.name[static_cast<unsigned char>(*p_)]) ++p_;
    name.data = from;
    name.size = static_cast<size_t>(p_ - from);
    return true;
  }

  Role roleOf(const TableDumpScanner::Text& name) {
    if (stack_.empty()) return Role::Root;
    switch (stack_.back().role) {
      case Role::Root:
        if (!database_ && name.equals("database")) {
          database_ = true;
          return Role::Database;
        }
        return Role::Other;
      case Role::Database:
        if (!table_ && name.equals("table_data")) {
          table_ = true;
          out_.hasTable = true;
          return Role::Table;
        }
        return Role::Other;
      case Role::Table:
        return name.equals("row") ? Role::Row : Role::Other;
      case Role::Row:
        return name.equals("field") ? Role::Field : Role::Other;
      case Role::Other:
      case Role::Field:
        break;
    }
    return Role::Other;
  }

  // A start tag from its '<'; sets `closed` for "/>".
  bool startTag(bool& closed) {
    ++p_;
    TableDumpScanner::Text name;
    if (!readName(name)) return false;
    if (!stack_.empty() && stack_.back().role == Role::Field) return false;
    if (stack_.size() >= static_cast<size_t>(TableDumpScanner::kMaxDepth)) return false;
    const Role role = roleOf(name);
    if (role == Role::Root) out_.root = name;
    if (role == Role::Field) newField();
    attributes_.clear();
    for (;;) {
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == '>') {
        ++p_;
        closed = false;
        break;
      }
      if (*p_ == '/') {
        if (end_ - p_ < 2 || p_[1] != '>') return false;
        p_ += 2;
        closed = true;
        break;
      }
      TableDumpScanner::Text attribute;
      if (!readName(attribute)) return false;
      for (const TableDumpScanner::Text& seen : attributes_) {
        if (same(seen, attribute)) return false;
      }
      if (attributes_.size() >= static_cast<size_t>(TableDumpScanner::kMaxAttributes)) {
        return false;
      }
      attributes_.push_back(attribute);
      skipSpace();
      if (p_ == end_ || *p_ != '=') return false;
      ++p_;
      skipSpace();
      if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
      const char quote = *p_++;
      const char* close =
          static_cast<const char*>(std::memchr(p_, quote, static_cast<size_t>(end_ - p_)));
      if (!close || !plain(p_, close, false)) return false;
      if (role == Role::Field && attribute.equals("name")) setName(p_, close);
      p_ = close + 1;
    }
    if (closed) {
      if (role == Role::Row) rowEnded();
    } else {
      stack_.push_back({name, role});
    }
    return true;
  }

  // "</name>" from its '<', closing the innermost open element.
  bool endTag() {
    p_ += 2;
    TableDumpScanner::Text name;
    if (!readName(name) || stack_.empty() || !same(name, stack_.back().name)) return false;
    skipSpace();
    if (p_ == end_ || *p_ != '>') return false;
    ++p_;
    if (stack_.back().role == Role::Row) rowEnded();
    stack_.pop_back();
    return true;
  }

  void newField() {
    if (spans_ != nullptr) {
      spans_->push();
    } else {
      out_.fields.emplace_back();
    }
  }
  void setName(const char* from, const char* to) {
    if (spans_ != nullptr) {
      spans_->back().nameAt = static_cast<uint32_t>(from - begin_);
      spans_->back().nameSize = static_cast<uint32_t>(to - from);
      return;
    }
    TableDumpScanner::Field& field = out_.fields.back();
    field.named = true;
    field.name.data = from;
    field.name.size = static_cast<size_t>(to - from);
  }
  void setValue(const char* from, const char* to) {
    if (spans_ != nullptr) {
      spans_->back().valueAt = static_cast<uint32_t>(from - begin_);
      spans_->back().valueSize = static_cast<uint32_t>(to - from);
      return;
    }
    TableDumpScanner::Field& field = out_.fields.back();
    field.value.data = from;
    field.value.size = static_cast<size_t>(to - from);
  }
  void rowEnded() {
    out_.rowEnds.push_back(spans_ != nullptr ? spans_->size() : out_.fields.size());
  }

  // The text up to the next '<'; a field's first text is its value unless it
  // is only white space (then the field holds no text node).
  bool content() {
    const char* from = p_;
    bool onlySpace = true;
    while (p_ != end_ && *p_ != '<') {
      unsigned char b = static_cast<unsigned char>(*p_);
      if (classes_.unplain[b]) return false;
      if (!isSpace(*p_)) onlySpace = false;
      ++p_;
    }
    if (p_ == end_) return false;
    if (!onlySpace && stack_.back().role == Role::Field) setValue(from, p_);
    return true;
  }

  // The root element and everything in it, from its '<'.
  bool document() {
    stack_.reserve(TableDumpScanner::kMaxDepth);
    bool closed = false;
    if (!startTag(closed)) return false;
    if (closed) return true;
    for (;;) {
      if (!content()) return false;
      // At a '<': an end tag or a start tag; anything else is not plain.
      if (end_ - p_ >= 2 && p_[1] == '/') {
        if (!endTag()) return false;
        if (stack_.empty()) return true;
      } else {
        if (!startTag(closed)) return false;
      }
    }
  }

  const char* p_;
  const char* const begin_;
  const char* const end_;
  TableDumpScanner::Rows& out_;
  const ByteClass& classes_;
  SpanList* const spans_;
  std::vector<Open> stack_;
  std::vector<TableDumpScanner::Text> attributes_;
  bool database_ = false;
  bool table_ = false;
};

}  // namespace

bool TableDumpScanner::Text::equals(const char* other) const {
  size_t n = std::strlen(other);
  return size == n && std::memcmp(data, other, n) == 0;
}

bool TableDumpScanner::scan(const char* text, size_t length, Rows& out) {
  out = Rows();
  if (!text || length == 0) return false;
  // A field takes some 30 bytes of text at the least; most take more.
  out.fields.reserve(length / 64);
  return Scanner(text, length, out).run();
}

bool TableDumpScanner::scanRows(const char* text, size_t length, Rows& out, const RowSink& sink) {
  out = Rows();
  if (!text || length == 0 || length >= FieldSpan::kUnnamed) return false;
  // The whole text is checked before any row is handed over, so that a text
  // found not plain half-way has handed over nothing; meanwhile its fields
  // are listed as offsets, some 16 bytes each, instead of as Fields.
  // A field takes 8 bytes of text at the least ("<field/>"), so the list
  // never grows (a copy of it would be the load's peak); of the room, only
  // the pages the spans fill are ever touched.
  SpanList spans;
  spans.reserve(length / 8 + 1);
  if (!Scanner(text, length, out, &spans).run()) return false;
  if (!out.root.equals("mysqldump") || !out.hasTable) {
    out.rowEnds.clear();
    return true;
  }
  std::vector<Field> row;
  size_t next = 0;
  for (size_t end : out.rowEnds) {
    row.clear();
    for (; next < end; ++next) {
      const FieldSpan& span = spans[next];
      Field field;
      field.named = span.nameSize != FieldSpan::kUnnamed;
      if (field.named) field.name = Text{text + span.nameAt, span.nameSize};
      if (span.valueSize > 0) field.value = Text{text + span.valueAt, span.valueSize};
      row.push_back(field);
    }
    sink(row);
  }
  out.rowEnds.clear();
  return true;
}
