// Arbitrary bytes as config/login.xml, loaded as at start-up: servers,
// resolution classes, platform ids and the stored values it restores.
//
// The server-list download is left out (its document has the server_list
// target): every "url" in the input is renamed, so the Server element has no
// address and the configured server is offered instead.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "data/CLoginConfig.h"

namespace {

fuzzsupport::Folder& files() {
  static fuzzsupport::Folder f("fuzz-login-config");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  fuzzsupport::UseResources(files());
  engine::FileUtils::getInstance()->setSearchPaths({files().path()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = text.find("url"); at != std::string::npos; at = text.find("url", at + 3))
    text[at + 2] = 'x';
  files().write("config/login.xml", text);
  auto* config = new CLoginConfig();
  if (config->initWithXml("config/login.xml")) {
    std::vector<CLoginConfig::SERVER_STRUCT> servers;
    int last = -1;
    config->getServerList(servers, last);
    if (!servers.empty()) config->setLoginSid(servers.front().sid);
  }
  config->release();
  return 0;
}
