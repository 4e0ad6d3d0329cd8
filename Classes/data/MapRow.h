#pragma once
// A map row: one table-dump record as column name -> text, the first of a
// repeated column kept.
//
// The full-size tables hold thousands of rows of some thirty columns each, so
// a row does not carry its column names: it points at its table's column
// list (MapRowShape, shared by every row with the same columns in the same
// order) and keeps its texts in one block of its own, NUL-terminated one
// after another in the list's order. A table builds its rows through one
// MapRowColumns while it loads, so its rows share their lists; a row made on
// its own (a brace list, or built up through operator[]) has a list of its
// own. Rows never see a column that is not their own: a row with fewer
// columns than its neighbours has a list of its own.
//
// Reading is const and never inserts; operator[] is the one writer (it adds
// a missing column as the empty text, as a map would). Copies are deep for
// the texts and share the list. A shared list is never changed: a row that
// gains a column moves to a list of its own.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The columns of a row, in the order of its texts.
class MapRowShape {
 public:
  explicit MapRowShape(std::vector<std::string> names);

  size_t size() const { return m_names.size(); }
  const std::string& name(size_t slot) const { return m_names[slot]; }
  // The slot of `column`, or -1.
  long slotOf(std::string_view column) const;

 private:
  std::vector<std::string> m_names;
  // The slots sorted by name, for the binary search of slotOf.
  std::vector<uint32_t> m_byName;
};

class MapRow {
 public:
  // What operator[] gives: the column's text to read or to replace.
  class Cell {
   public:
    operator std::string() const { return std::string(text()); }
    std::string_view text() const { return m_row->valueAt(m_slot); }
    Cell& operator=(std::string_view text) {
      m_row->setAt(m_slot, text);
      return *this;
    }
    friend bool operator==(const Cell& cell, std::string_view text) { return cell.text() == text; }
    friend bool operator!=(const Cell& cell, std::string_view text) { return !(cell == text); }

   private:
    friend class MapRow;
    Cell(MapRow* row, size_t slot) : m_row(row), m_slot(slot) {}
    MapRow* m_row;
    size_t m_slot;
  };

  MapRow() = default;
  // A row of its own; a repeated column keeps its first text.
  MapRow(std::initializer_list<std::pair<std::string, std::string>> fields);
  MapRow(const MapRow& other);
  MapRow& operator=(const MapRow& other);
  MapRow(MapRow&&) noexcept = default;
  MapRow& operator=(MapRow&&) noexcept = default;

  size_t size() const { return m_shape ? m_shape->size() : 0; }
  bool empty() const { return size() == 0; }
  size_t count(std::string_view column) const { return slotOf(column) < 0 ? 0 : 1; }
  // The column's text, NUL-terminated, or null when the row lacks it.
  const char* find(std::string_view column) const;
  // The column's text (whole, should it hold a NUL); false when the row
  // lacks it.
  bool value(std::string_view column, std::string_view* text) const;
  // The column's text; throws std::out_of_range when the row lacks it.
  std::string at(std::string_view column) const;
  // The column's cell, added as the empty text when the row lacks it.
  Cell operator[](std::string_view column);

  // Rows are equal when they have the same columns with the same texts, in
  // whatever order.
  friend bool operator==(const MapRow& a, const MapRow& b);
  friend bool operator!=(const MapRow& a, const MapRow& b) { return !(a == b); }

  // The columns in the order of the texts (null for a row without any).
  const MapRowShape* shape() const { return m_shape.get(); }
  // The text of the column shape()->name(slot); slot below size().
  std::string_view valueAt(size_t slot) const;

 private:
  friend class MapRowColumns;
  // A row over `shape` with its texts, one per column in the shape's order.
  MapRow(std::shared_ptr<const MapRowShape> shape, const std::vector<std::string_view>& texts);

  long slotOf(std::string_view column) const { return m_shape ? m_shape->slotOf(column) : -1; }
  const char* textAt(size_t slot) const;
  void setAt(size_t slot, std::string_view text);
  void assign(const std::vector<std::string_view>& texts);
  size_t blockSize() const;

  std::shared_ptr<const MapRowShape> m_shape;
  // m_shape->size() ends (uint32, each one past the text's last byte,
  // counted from the first text), then the texts, each followed by a NUL.
  std::unique_ptr<char[]> m_block;
};

// The column lists of one table's rows while it loads: records with the same
// columns in the same order get the same list.
class MapRowColumns {
 public:
  // The record's row: its first text of each column, over the shared list
  // of those columns.
  MapRow row(const std::vector<std::pair<std::string, std::string>>& record);
  // The row an engine dictionary of the record would hold (a setObject per
  // field, in order): a column that occurs twice keeps its last text, in the
  // place of its last occurrence.
  MapRow rowAsDictionary(const std::vector<std::pair<std::string, std::string>>& record);

  // The number of distinct lists handed out.
  size_t shapeCount() const { return m_shapes.size(); }

 private:
  std::shared_ptr<const MapRowShape> m_last;
  std::unordered_map<std::string, std::shared_ptr<const MapRowShape>> m_shapes;
};
