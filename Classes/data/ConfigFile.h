#pragma once
// How the configuration loaders reach their files: through the engine's file
// access, so a name like "config/ui.xml" is resolved against the resource
// search paths (an updated copy in front of the packaged one wins).

#include <string>

class ConfigFile {
 public:
  // The whole file as text; "" when it is missing, unreadable or empty.
  static std::string read(const std::string& path);
  // The same for a loader: false, with `missingLine` as the one log line,
  // when there is no text.
  static bool read(const std::string& path, const char* missingLine, std::string& text);
  // The file's name without its folders ("config/t_dict_vip.xml" ->
  // "t_dict_vip.xml"), as the loaders name files in their log lines.
  static std::string baseName(const std::string& path);
};
