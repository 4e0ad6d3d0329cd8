#pragma once
// How the configuration loaders reach their files: through the engine's file
// access, so a name like "config/ui.xml" is resolved against the resource
// search paths (an updated copy in front of the packaged one wins).

#include <string>
#include <string_view>

#include "engine/storage/Data.h"

class RapidXmlDocument;

class ConfigFile {
 public:
  // The whole file as text; "" when it is missing, unreadable or empty.
  static std::string read(const std::string& path);
  // The same for a loader: false, with `missingLine` as the one log line,
  // when there is no text.
  static bool read(const std::string& path, const char* missingLine, std::string& text);
  // The same as bytes, for the large tables: a text of megabytes read for
  // one load goes back to the system with `bytes` (engine::PageBuffer).
  static bool read(const std::string& path, const char* missingLine, engine::Data& bytes);
  // The bytes as text (empty for no bytes), valid while `bytes` is.
  static std::string_view text(const engine::Data& bytes);
  // The file's name without its folders ("config/t_dict_vip.xml" ->
  // "t_dict_vip.xml"), as the loaders name files in their log lines.
  static std::string baseName(const std::string& path);

  // The element-layout loaders' reading of their file: its bytes handed to
  // `loadText(text, baseName(path))` (a loader's own loadText); false, with
  // "can not read xml file", when the file gives none.
  template <class LoadText>
  static bool readXml(const std::string& path, LoadText&& loadText) {
    engine::Data bytes;
    if (!read(path, "can not read xml file", bytes)) return false;
    return loadText(text(bytes), baseName(path));
  }
  // Their parse of that text into `doc`: false, with "can not read xml
  // file", for an empty text, and with the parser's line for bad XML.
  static bool parseXml(std::string_view text, const std::string& fileName, RapidXmlDocument& doc);
};
