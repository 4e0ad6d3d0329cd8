#pragma once
// Reads the rows of a table dump straight from its text, for the common
// "plain" form of the file, so that the loaders need not build a whole XML
// document only to walk its rows once.
//
// Plain text is what the dump tools write: optional white space and one
// leading "<?...?>" declaration, then one root element and nothing but white
// space after it; element and attribute names of ASCII letters, digits and
// "_:.-" (not starting with a digit, '.' or '-'); attribute values in matching
// quotes without '<'; every element closed by "</name>" (white space allowed
// before the '>'); fields without child elements. For such text both XML
// libraries the loaders use accept it and give the same rows as scan():
// the first "database" under the root, the first "table_data" in it, each
// "row" there and each "field" of a row, with its "name" attribute and its
// text ("" when the field is empty or holds only white space).
//
// Anything else makes scan() decline, and the caller parses the text with its
// XML library exactly as before: character or entity references ('&'), the
// bytes 0, '\r', '\v' and '\f' anywhere (the libraries rewrite or cut them),
// comments, CDATA, DOCTYPE and other declarations, a second declaration,
// non-ASCII names, a repeated attribute, more than kMaxAttributes attributes
// on one element, markup that does not match, a field with child elements,
// nesting deeper than kMaxDepth. Declining logs nothing and is no error.
//
// The result points into the scanned text and is valid while that text is.
// Pure; any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TableDumpScanner {
 public:
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxAttributes = 64;

  // A piece of the scanned text.
  struct Text {
    const char* data = nullptr;
    size_t size = 0;
    std::string str() const { return size ? std::string(data, size) : std::string(); }
    bool equals(const char* other) const;
  };
  struct Field {
    bool named = false;  // false: the field has no "name" attribute
    Text name;
    Text value;
  };
  struct Rows {
    Text root;                    // the root element's name
    bool hasTable = false;        // the root holds a database with a table_data
    std::vector<Field> fields;    // the fields of every row, in document order
    std::vector<size_t> rowEnds;  // per row: the index in fields past its last
  };

  // True when `text` is plain (see above); `out` then holds its rows.
  static bool scan(const char* text, size_t length, Rows& out);

  // One row's fields, valid during the call only.
  using RowSink = std::function<void(const std::vector<Field>& fields)>;
  // The same check, handing the rows over instead of listing them as
  // Fields: when `text` is plain, and its root is "mysqldump" with a table,
  // each row's fields go to `sink` in document order; none when it is not
  // plain (checked whole first). `out` then holds `root` and `hasTable`
  // only. While the text is checked its fields are held as offsets, some 16
  // bytes each where a Field takes 40, in memory that goes back to the
  // system afterwards. Texts of 4 GiB and more are declined.
  static bool scanRows(const char* text, size_t length, Rows& out, const RowSink& sink);
};
