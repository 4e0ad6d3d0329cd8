#pragma once
// The dictionary rows of one table under integer keys, kept compact until a
// caller asks for one.
//
// Several tables hand their rows out as engine dictionaries of engine
// strings. A full-size set holds some ten thousand such rows of a dozen to
// forty columns, and as dictionaries (an entry, a counted string object and
// its text per column) they were most of the home base's memory, while the
// game reads a few of them. The store keeps each row as a map row over the
// column lists its rows share (MapRow), and makes the row's dictionary the
// first time get() is asked for it; that dictionary stays, retained by the
// store, until the row is replaced or the store goes, so a caller gets the
// same dictionary every time, as when the table held them all.
//
// A row holds what the dictionary of its record holds (TableDumpLoader::
// toDictRow, ShareFunction::GetXmlLine): a column that occurs twice keeps
// its last text, in the place of its last occurrence. Keys follow
// Dictionary::setObject: a row set under a key already present replaces the
// earlier row (whose dictionary, if made, is released at once) and moves to
// the end of keys().
//
// Main thread only, as the dictionaries are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/MapRow.h"
#include "data/RapidXmlDocument.h"
#include "data/TableDumpLoader.h"
#include "engine/base/Dictionary.h"

class DictRowStore {
 public:
  DictRowStore() = default;
  ~DictRowStore();
  DictRowStore(const DictRowStore&) = delete;
  DictRowStore& operator=(const DictRowStore&) = delete;
  DictRowStore(DictRowStore&& other) noexcept;
  DictRowStore& operator=(DictRowStore&&) = delete;

  // The row a record's dictionary would hold, over this store's shared
  // column lists. Not stored: set() stores it.
  MapRow rowOf(const DumpRecord& record);
  // The same for an element's attributes, as GetXmlLine reads them.
  MapRow rowOfAttributes(const rapidxml::xml_node<>* element);
  // An element's attributes as a record, in document order.
  static DumpRecord attributesOf(const rapidxml::xml_node<>* element);

  // Takes the row over under `key`.
  void set(intptr_t key, MapRow row);

  // The key's dictionary (made on the first request, owned by the store), or
  // null when the key has no row.
  engine::Dictionary* get(intptr_t key) const;
  // The key's stored row, for reading columns without making the
  // dictionary; null when the key has no row.
  const MapRow* find(intptr_t key) const;
  // The keys in the order a dictionary of the rows would list them.
  std::vector<intptr_t> keys() const;
  size_t size() const;

  // Reading a stored row as ConfigRow reads a dictionary row: the column's
  // text, "" when the row (or the column) is absent; its integer by the
  // engine string's rule (atoi, saturating), 0 when absent.
  static std::string text(const MapRow* row, const std::string& column);
  static int intValue(const MapRow* row, const std::string& column);
  // The same on a record as its dictionary would hold it: the column's last
  // text.
  static int intValue(const DumpRecord& record, const std::string& column);

  // A new autoreleased dictionary holding the row, each text an engine
  // string, in the row's column order.
  static engine::Dictionary* dictionaryOf(const MapRow& row);

 private:
  struct Entry {
    intptr_t key = 0;
    MapRow row;
    engine::Dictionary* made = nullptr;  // retained once get() made it
  };

  // Drops the rows that a later one of their key replaced and sorts the
  // look-up order; nothing to do until the next set().
  void index() const;
  // The entry number of the key, or -1.
  long lookUp(intptr_t key) const;

  MapRowColumns m_columns;
  // Each row where it was last set; before index() runs, a key may still
  // have earlier rows here.
  mutable std::vector<Entry> m_entries;
  mutable std::vector<uint32_t> m_byKey;  // entry numbers by ascending key
  mutable bool m_indexed = true;
  mutable size_t m_made = 0;  // dictionaries made and held
};
