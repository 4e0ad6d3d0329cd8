// Arbitrary bytes as the server-list document fetched at start-up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/ServerList.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser installs the silent sink on the first input only; later inputs find it
  // already in place.
  static const engine::LogSink quiet = engine::setLogSink([](const std::string&) {});
  (void)quiet;
  std::vector<ServerEntry> servers;
  ServerList::parse(std::string(reinterpret_cast<const char*>(data), size), servers);
  size_t total = 0;
  // The sum is thrown away; the loop is there to visit each parsed entry.
  for (const ServerEntry& s : servers) total += s.name.size() + s.ip.size();
  (void)total;
  return 0;
}
