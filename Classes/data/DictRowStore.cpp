/*
 * Keeps table rows in a compact form under integer keys and turns a row into an engine dictionary
 * when get() first asks for it. set() appends and marks the index stale; the next look-up, keys()
 * or size() runs index(), which drops replaced rows and rebuilds the entry numbers sorted by key
 * for binary search. The const readers therefore change mutable state. m_made counts the
 * dictionaries the store holds a reference to, which tells set() whether a replacement may have
 * one to release.
 */
#include "data/DictRowStore.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/base/String.h"

DictRowStore::~DictRowStore() {
  for (Entry& e : m_entries) {
    if (e.made != nullptr) e.made->release();
  }
}

DictRowStore::DictRowStore(DictRowStore&& other) noexcept
    : m_columns(std::move(other.m_columns)),
      m_entries(std::move(other.m_entries)),
      m_byKey(std::move(other.m_byKey)),
      m_indexed(other.m_indexed),
      m_made(other.m_made) {
  // With no entries left, the source's destructor releases nothing, so each made dictionary has
  // one owner. An empty store counts as indexed and can be filled again.
  other.m_entries.clear();
  other.m_byKey.clear();
  other.m_indexed = true;
  other.m_made = 0;
}

MapRow DictRowStore::rowOf(const DumpRecord& record) { return m_columns.rowAsDictionary(record); }

MapRow DictRowStore::rowOfAttributes(const rapidxml::xml_node<>* element) {
  return m_columns.rowAsDictionary(attributesOf(element));
}

DumpRecord DictRowStore::attributesOf(const rapidxml::xml_node<>* element) {
  DumpRecord record;
  if (element == nullptr) return record;
  for (const rapidxml::xml_attribute<>* a = element->first_attribute(); a;
       a = a->next_attribute()) {
    // RapidXml text need not end in a null character in every parse mode, so the sizes bound the
    // copies.
    record.emplace_back(std::string(a->name(), a->name_size()),
                        std::string(a->value(), a->value_size()));
  }
  return record;
}

void DictRowStore::set(intptr_t key, MapRow row) {
  // A row whose dictionary a caller may hold goes now, as setObject releases
  // the object it replaces.
  if (m_made > 0) {
    // While no dictionary is made, a bulk load only appends and leaves duplicates to index(). Once
    // one is made, this look-up sorts again after each earlier set().
    const long at = lookUp(key);
    if (at >= 0) {
      Entry& old = m_entries[static_cast<size_t>(at)];
      if (old.made != nullptr) {
        old.made->release();
        --m_made;
      }
      m_entries.erase(m_entries.begin() + at);
      // The entry numbers behind it moved.
      m_indexed = false;
    }
  }
  Entry e;
  e.key = key;
  e.row = std::move(row);
  m_entries.push_back(std::move(e));
  m_indexed = false;
}

void DictRowStore::index() const {
  if (m_indexed) return;
  const size_t n = m_entries.size();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Stable: the rows of one key stay in the order they were set, the last
  // one standing.
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return m_entries[a].key < m_entries[b].key; });
  // Keys set as 5, 3, 5 sort to entries 1, 0, 2. Entries 0 and 2 are neighbours with one key, so
  // entry 0 is marked and the rows kept are 3, then 5.
  std::vector<bool> replaced(n, false);
  bool any = false;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (m_entries[order[k]].key == m_entries[order[k + 1]].key) {
      replaced[order[k]] = true;
      any = true;
    }
  }
  if (any) {
    std::vector<Entry> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      Entry& e = m_entries[i];
      if (!replaced[i]) {
        kept.push_back(std::move(e));
      } else if (e.made != nullptr) {
        e.made->release();
        --m_made;
      }
    }
    m_entries.swap(kept);
  } else if (m_entries.capacity() > n + n / 8) {
    m_entries.shrink_to_fit();
  }
  m_byKey.resize(m_entries.size());
  std::iota(m_byKey.begin(), m_byKey.end(), 0u);
  std::sort(m_byKey.begin(), m_byKey.end(),
            [this](uint32_t a, uint32_t b) { return m_entries[a].key < m_entries[b].key; });
  m_byKey.shrink_to_fit();
  m_indexed = true;
}

long DictRowStore::lookUp(intptr_t key) const {
  index();
  auto it = std::lower_bound(m_byKey.begin(), m_byKey.end(), key,
                             [this](uint32_t at, intptr_t k) { return m_entries[at].key < k; });
  // lower_bound stops at the first key not below the wanted one, so a missing key can land on a
  // larger neighbour.
  if (it == m_byKey.end() || m_entries[*it].key != key) return -1;
  return static_cast<long>(*it);
}

engine::Dictionary* DictRowStore::get(intptr_t key) const {
  const long at = lookUp(key);
  if (at < 0) return nullptr;
  Entry& e = m_entries[static_cast<size_t>(at)];
  if (e.made == nullptr) {
    e.made = dictionaryOf(e.row);
    // dictionaryOf() returns an autoreleased object; this reference keeps it alive after the pool
    // drains.
    e.made->retain();
    ++m_made;
  }
  return e.made;
}

// The pointer leads into m_entries, so it must not be used after the next set().
const MapRow* DictRowStore::find(intptr_t key) const {
  const long at = lookUp(key);
  return at < 0 ? nullptr : &m_entries[static_cast<size_t>(at)].row;
}

std::vector<intptr_t> DictRowStore::keys() const {
  index();
  std::vector<intptr_t> out;
  out.reserve(m_entries.size());
  for (const Entry& e : m_entries) out.push_back(e.key);
  return out;
}

size_t DictRowStore::size() const {
  index();
  return m_entries.size();
}

std::string DictRowStore::text(const MapRow* row, const std::string& column) {
  std::string_view value;
  if (row == nullptr || !row->value(column, &value)) return std::string();
  return std::string(value);
}

int DictRowStore::intValue(const MapRow* row, const std::string& column) {
  return engine::String::toInt(text(row, column));
}

int DictRowStore::intValue(const DumpRecord& record, const std::string& column) {
  // Searched from the back: with a=1 followed by a=2, column a reads 2.
  for (auto it = record.rbegin(); it != record.rend(); ++it) {
    if (it->first == column) return engine::String::toInt(it->second);
  }
  return 0;
}

engine::Dictionary* DictRowStore::dictionaryOf(const MapRow& row) {
  engine::Dictionary* d = engine::Dictionary::create();
  d->reserve(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    // Not through the frame pool, as the loaders make their rows.
    auto* value = new engine::String(std::string(row.valueAt(i)));
    d->setObject(value, row.shape()->name(i));
    // Gives up the reference that came with new, leaving the dictionary's own.
    value->release();
  }
  return d;
}
