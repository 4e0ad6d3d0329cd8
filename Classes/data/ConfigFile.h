#pragma once
// How the configuration loaders reach their files: through the engine's file
// access, so a name like "config/ui.xml" is resolved against the resource
// search paths (an updated copy in front of the packaged one wins).

#include <string>
#include <string_view>

#include "engine/storage/Data.h"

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
};
