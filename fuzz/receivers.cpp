// Any command number with any body, through the session's real dispatch pass
// to the global receiver and the home base, as the receive thread would hand
// them over; then a few frames, so that what the handlers scheduled runs too.
//
// Input: records of a 4-byte command number (little-endian, any value), a
// 2-byte body length and the body (cut at the end of the input), at most
// kMaxRecords of them in one pass. The session holds an identity, so every
// command reaches the receivers (the login reply may replace it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/Scene.h"
#include "session/ComService.h"
#include "session/IMsgHandler.h"

namespace {

constexpr size_t kMaxRecords = 8;
constexpr int kFramesAfter = 12;  // 0.2 s at 60 frames a second

fuzzsupport::Folder& writable() {
  static fuzzsupport::Folder f("fuzz-receivers");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh engine each run: what one input's handlers built must not leak
  // into the next.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  fuzzsupport::UseResources(writable());
  IPublicData::dropSession(true);
  IPublicData::resetData();
  IPublicData::setSessionIdentity(77, "fuzz-session");

  engine::Director* director = engine::Director::getInstance();
  director->runWithScene(engine::Scene::create());
  director->mainLoop(1.0f / 60);
  std::unique_ptr<IMsgHandler> global(IMsgHandler::createMsgHandler());
  CBaseLayer::create();

  size_t at = 0;
  size_t records = 0;
  while (records < kMaxRecords && fuzzsupport::HandOverMessage(data, size, at)) ++records;
  ComService::ShareComService()->ProcessMsg(0);
  for (int i = 0; i < kFramesAfter; ++i) director->mainLoop(1.0f / 60);

  global.reset();
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  return 0;
}
