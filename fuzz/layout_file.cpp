// Arbitrary bytes as a UI layout file: the description parser must fail
// cleanly or produce a tree, and building widgets from that tree must never
// crash, whatever the option values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/ui/LayoutDescription.h"
#include "engine/ui/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    engine::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::string json(reinterpret_cast<const char*>(data), size);
  engine::WidgetDescription root;
  std::string error;
  std::vector<std::string> warnings;
  if (engine::LayoutDescription::parse(json, &root, &error, &warnings)) {
    engine::ui::LayoutReader::widgetFromDescription(root, "fuzz.ExportJson");
  }
  engine::AutoreleasePool::getInstance().drain();
  return 0;
}
