/*
 * Stores table rows as a shared column list plus one packed text block per row. Records enter
 * through MapRowColumns, which drops repeated columns and looks for a list already built for the
 * same names in the same order. MapRow then copies the texts into its block, so the record may go
 * away afterwards. Lookups turn a column name into a slot by binary search, and the slot into a
 * text range through the stored ends. A change builds a whole new block, which ends the life of
 * pointers and views taken from the old one.
 */
#include "data/MapRow.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

// Sorts slot numbers rather than names, so the texts keep their order. Names {"b", "a"} give
// m_byName {1, 0}, and slotOf("b") answers 0.
MapRowShape::MapRowShape(std::vector<std::string> names) : m_names(std::move(names)) {
  m_byName.resize(m_names.size());
  std::iota(m_byName.begin(), m_byName.end(), 0u);
  std::sort(m_byName.begin(), m_byName.end(),
            [this](uint32_t a, uint32_t b) { return m_names[a] < m_names[b]; });
}

long MapRowShape::slotOf(std::string_view column) const {
  auto it =
      std::lower_bound(m_byName.begin(), m_byName.end(), column,
                       [this](uint32_t slot, std::string_view c) { return m_names[slot] < c; });
  // lower_bound stops at the first name not below the column, which may be a different name, hence
  // the equality test.
  if (it == m_byName.end() || m_names[*it] != column) return -1;
  return static_cast<long>(*it);
}

namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

// Which fields of `record` stand for their column: the first field of each
// name, or with `last` the last one.
std::vector<bool> oneOfEach(const Record& record, bool last) {
  // The stable sort puts equal names side by side while keeping their document order, so the ends
  // of each run are its first and last occurrence. Names b, a, b sort to positions 1, 0, 2: the
  // first-wins choice keeps 0 and 1, the last-wins choice keeps 1 and 2.
  std::vector<size_t> order(record.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return record[a].first < record[b].first; });
  std::vector<bool> kept(record.size(), false);
  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& name = record[order[k]].first;
    kept[order[k]] = last ? k + 1 == order.size() || name != record[order[k + 1]].first
                          : k == 0 || name != record[order[k - 1]].first;
  }
  return kept;
}

// memcpy reads the number out of a char array without a pointer cast that would break the aliasing
// rules.
uint32_t endAt(const char* block, size_t slot) {
  uint32_t end;
  std::memcpy(&end, block + slot * sizeof(uint32_t), sizeof(uint32_t));
  return end;
}

}  // namespace

MapRow::MapRow(std::initializer_list<std::pair<std::string, std::string>> fields) {
  MapRowColumns columns;
  *this = columns.row(std::vector<std::pair<std::string, std::string>>(fields));
}

MapRow::MapRow(std::shared_ptr<const MapRowShape> shape, const std::vector<std::string_view>& texts)
    : m_shape(std::move(shape)) {
  assign(texts);
}

MapRow::MapRow(const MapRow& other) : m_shape(other.m_shape) {
  if (other.m_block) {
    const size_t n = other.blockSize();
    m_block.reset(new char[n]);
    std::memcpy(m_block.get(), other.m_block.get(), n);
  }
}

MapRow& MapRow::operator=(const MapRow& other) {
  // The copy is finished before the move replaces anything, so a failed allocation leaves this row
  // as it was.
  if (this != &other) *this = MapRow(other);
  return *this;
}

size_t MapRow::blockSize() const {
  const size_t n = size();
  if (n == 0) return 0;
  // The last end leaves out its own NUL, hence the 1 added.
  return n * sizeof(uint32_t) + endAt(m_block.get(), n - 1) + 1;
}

void MapRow::assign(const std::vector<std::string_view>& texts) {
  const size_t n = texts.size();
  if (n == 0) {
    m_block.reset();
    return;
  }
  size_t bytes = 0;
  for (std::string_view t : texts) bytes += t.size() + 1;
  // The ends are 32-bit; a record of 4 GiB is beyond any table.
  if (bytes > UINT32_MAX) throw std::length_error("map row too long");
  // The new block is filled before the old one is released, because setAt passes views into the
  // old block. Texts "ab" and "" store the ends 2 and 3 followed by "ab", NUL, NUL; slot 1 then
  // begins at 2 + 1 = 3 and has length 0.
  std::unique_ptr<char[]> block(new char[n * sizeof(uint32_t) + bytes]);
  char* text = block.get() + n * sizeof(uint32_t);
  uint32_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!texts[i].empty()) std::memcpy(text + at, texts[i].data(), texts[i].size());
    at += static_cast<uint32_t>(texts[i].size());
    std::memcpy(block.get() + i * sizeof(uint32_t), &at, sizeof(uint32_t));
    text[at++] = '\0';
  }
  m_block = std::move(block);
}

// The length comes from the ends and not from the NUL, so a text holding a zero byte comes back
// whole.
std::string_view MapRow::valueAt(size_t slot) const {
  const uint32_t begin = slot == 0 ? 0 : endAt(m_block.get(), slot - 1) + 1;
  return std::string_view(textAt(slot), endAt(m_block.get(), slot) - begin);
}

const char* MapRow::textAt(size_t slot) const {
  const uint32_t begin = slot == 0 ? 0 : endAt(m_block.get(), slot - 1) + 1;
  return m_block.get() + size() * sizeof(uint32_t) + begin;
}

void MapRow::setAt(size_t slot, std::string_view text) {
  std::vector<std::string_view> texts;
  std::string keep(text);  // `text` may lie in the block being replaced
  texts.reserve(size());
  for (size_t i = 0; i < size(); ++i)
    texts.push_back(i == slot ? std::string_view(keep) : valueAt(i));
  assign(texts);
}

// The pointer leads into this row's block and holds only until the row is changed or destroyed.
const char* MapRow::find(std::string_view column) const {
  const long slot = slotOf(column);
  return slot < 0 ? nullptr : textAt(static_cast<size_t>(slot));
}

bool MapRow::value(std::string_view column, std::string_view* text) const {
  const long slot = slotOf(column);
  if (slot < 0) return false;
  *text = valueAt(static_cast<size_t>(slot));
  return true;
}

std::string MapRow::at(std::string_view column) const {
  const long slot = slotOf(column);
  if (slot < 0) throw std::out_of_range("map row has no column " + std::string(column));
  return std::string(valueAt(static_cast<size_t>(slot)));
}

MapRow::Cell MapRow::operator[](std::string_view column) {
  const long slot = slotOf(column);
  if (slot >= 0) return Cell(this, static_cast<size_t>(slot));
  // A new column: the row moves to a list of its own, the shared one stays.
  std::vector<std::string> names;
  std::vector<std::string> texts;
  for (size_t i = 0; i < size(); ++i) {
    names.push_back(m_shape->name(i));
    texts.emplace_back(valueAt(i));
  }
  names.emplace_back(column);
  texts.emplace_back();
  // Views are taken only once texts has stopped growing, since growth may move short strings
  // together with their characters.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  m_shape = std::make_shared<const MapRowShape>(std::move(names));
  assign(views);
  return Cell(this, size() - 1);
}

bool operator==(const MapRow& a, const MapRow& b) {
  if (a.size() != b.size()) return false;
  // Column names within a row are unique, so with equal sizes it is enough to look up each of a's
  // columns in b.
  for (size_t i = 0; i < a.size(); ++i) {
    std::string_view other;
    if (!b.value(a.m_shape->name(i), &other) || other != a.valueAt(i)) return false;
  }
  return true;
}

MapRow MapRowColumns::row(const std::vector<std::pair<std::string, std::string>>& record) {
  std::vector<std::string_view> texts;
  texts.reserve(record.size());
  // Most records of a table have the columns of the one before.
  if (m_last && m_last->size() == record.size()) {
    size_t i = 0;
    while (i < record.size() && record[i].first == m_last->name(i)) ++i;
    if (i == record.size()) {
      // A full match with m_last also proves that no column repeats, since a list holds each name
      // once.
      for (const auto& field : record) texts.push_back(field.second);
      return MapRow(m_last, texts);
    }
  }
  // The first field of each column, in document order.
  const std::vector<bool> kept = oneOfEach(record, false);
  std::vector<std::string> names;
  std::string key;
  for (size_t i = 0; i < record.size(); ++i) {
    if (!kept[i]) continue;
    names.push_back(record[i].first);
    texts.push_back(record[i].second);
    // The length prefix keeps different lists apart: "a", "bc" gives "1:a2:bc" while "ab", "c"
    // gives "2:ab1:c".
    key += std::to_string(record[i].first.size());
    key += ':';
    key += record[i].first;
  }
  auto& shape = m_shapes[key];
  if (!shape) shape = std::make_shared<const MapRowShape>(std::move(names));
  m_last = shape;
  return MapRow(shape, texts);
}

namespace {

// True when `record` names a column twice. Most records name the columns of
// the row before them, whose list never repeats one.
bool repeatsAColumn(const Record& record, const MapRowShape* previous) {
  if (previous != nullptr && previous->size() == record.size()) {
    size_t i = 0;
    while (i < record.size() && record[i].first == previous->name(i)) ++i;
    if (i == record.size()) return false;
  }
  std::vector<std::string_view> names;
  names.reserve(record.size());
  for (const auto& field : record) names.emplace_back(field.first);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

// setObject keeps the last text of a column and moves the column to the end
// when it replaces it, so each column stands at its last occurrence.
Record lastOfEach(const Record& record) {
  const std::vector<bool> kept = oneOfEach(record, true);
  Record out;
  for (size_t i = 0; i < record.size(); ++i) {
    if (kept[i]) out.push_back(record[i]);
  }
  return out;
}

}  // namespace

// Repeats are removed before row() sees the record, because row() alone would keep the first text.
// The fields a=1, b=2, a=3 become b=2, a=3.
MapRow MapRowColumns::rowAsDictionary(const Record& record) {
  if (repeatsAColumn(record, m_last.get())) return row(lastOfEach(record));
  return row(record);
}
