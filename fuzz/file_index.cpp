// Arbitrary bytes as the downloaded file list (index.txt) of the data-file
// check: "name,md5" lines whose files are read from the packaged resources
// and compared by their digest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "session/CLoadingLayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static fuzzsupport::Folder writable("fuzz-file-index");
  fuzzsupport::Quiet();
  fuzzsupport::UseResources(writable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CLoadingLayer::FileCheck result =
      CLoadingLayer::checkFileList(std::string(reinterpret_cast<const char*>(data), size));
  (void)result;
  return 0;
}
