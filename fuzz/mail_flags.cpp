// Arbitrary bytes as the mail read flags file: loaded, cleaned against no
// mails (which rewrites it when it held any id), and loaded again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "social/CReadEmailConfig.h"

namespace {

const std::string& folder() {
  static fuzzsupport::Folder f("fuzz-mailflags");
  return f.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils::getInstance()->setWritablePath(folder());
  const std::string file = CReadEmailConfig::filePath();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CReadEmailConfig* flags = CReadEmailConfig::getInstance();
  flags->loadData();
  // At most the whole ids the bytes hold, and none of them <= 0.
  if (flags->ids().size() > size / 4) std::abort();
  if (!flags->ids().empty() && *flags->ids().begin() <= 0) std::abort();
  flags->saveData();
  const std::set<int> saved = flags->ids();
  for (int id : saved) flags->delMailData(id);
  flags->loadData();
  if (flags->ids() != saved) std::abort();
  for (int id : saved) flags->delMailData(id);
  return 0;
}
