/*
 * Turns one layout file into widget trees, keeping the parsed description in a function-local
 * static so that only the widgets are rebuilt on later calls. Each call resolves the full path
 * first, then reuses or replaces the cached description, then builds from it.
 */
#include "buildings/BaseInfoLayout.h"

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/LayoutDescription.h"
#include "engine/ui/LayoutReader.h"

namespace BaseInfoLayout {

const char* const kFile = "ui/BaseInfoLayer_1.ExportJson";

namespace {
struct Parsed {
  std::string path;
  engine::WidgetDescription root;
};
std::unique_ptr<Parsed>& cache() {
  static std::unique_ptr<Parsed> parsed;
  return parsed;
}
}  // namespace

engine::ui::Widget* load() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string full = files->fullPathForFilename(kFile);
  if (full.empty()) {
    engine::log("layout: cannot find %s", kFile);
    return nullptr;
  }
  std::unique_ptr<Parsed>& parsed = cache();
  // Comparing paths catches a changed search path even when forget() was not called.
  if (parsed == nullptr || parsed->path != full) {
    // Parsing goes into a separate object, so a bad file leaves the earlier cache entry untouched.
    auto fresh = std::make_unique<Parsed>();
    fresh->path = full;
    std::string error;
    std::vector<std::string> warnings;
    if (!engine::LayoutDescription::parse(files->getStringFromFile(full), &fresh->root, &error,
                                          &warnings)) {
      engine::log("layout: bad file %s: %s", kFile, error.c_str());
      return nullptr;
    }
    for (const std::string& w : warnings) engine::log("layout: %s in %s", w.c_str(), kFile);
    parsed = std::move(fresh);
  }
  return engine::ui::LayoutReader::widgetFromDescription(parsed->root, kFile);
}

void forget() { cache().reset(); }

}  // namespace BaseInfoLayout
