// A recorded attack, as the server sends it for a replay, stepped through the
// battle replay screen to its end: the defender's base rebuilt, the queues
// played, the entities' steps replayed, the settlement opened.
//
// Input: the bytes of a msg::battle_end_info (the seeds are the devserver's
// records); an input that does not parse is dropped. The replay is stepped
// with frames of 0.5 s, at most kMaxFrames of them (the lead-in and the
// whole battle clock with room to spare).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/Scene.h"
#include "messages/msg.pb.h"

namespace {

constexpr int kMaxFrames = 400;
constexpr float kFrame = 0.5f;

fuzzsupport::Folder& writable() {
  static fuzzsupport::Folder f("fuzz-replay-record");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msg::battle_report_info report;
  report.set_id(1);
  report.set_type(1);
  if (!report.mutable_info()->ParseFromArray(data, static_cast<int>(size))) return 0;
  // A record always comes with it here: the 59 path is not this target's.
  report.mutable_info()->mutable_replay();

  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  fuzzsupport::UseResources(writable());
  RESOLUTION = 1;  // the packaged base maps are of class 1 and 2
  IPublicData::setSessionIdentity(7, "fuzz-session");
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(1.0f / 60);
  for (engine::Node* table : std::initializer_list<engine::Node*>{
           CUnitConfig::create(), CBuildingData::create(), CMsgTxt::create()}) {
    if (table != nullptr) scene->addChild(table);
  }
  if (CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(report)) {
    scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
    for (int i = 0; i < kMaxFrames && !replay->isEnded(); ++i) director->mainLoop(kFrame);
    director->mainLoop(kFrame);
  }
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  return 0;
}
