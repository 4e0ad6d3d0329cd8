// Any command number with any body, through the session's real dispatch pass
// to the global receiver and the home base, as the receive thread would hand
// them over; then a few frames, so that what the handlers scheduled runs too.
// The screens that have no receiver of their own are fed by these two: the
// chat panel (offline lists 50, 53, 55; pushes 52, 54, 56; the mail item 57;
// the revenge 41) and the arena screen with its pop-ups (80, 81, 85, 86; the
// opponent pop-up draws what 81 kept, opened for each opponent once the
// replies are in, as the arena screen's touch opens it). They are opened on
// the packaged resources and tables as the game opens them. A scene grown
// past kMaxNodes nodes (a count from the server drawn without bound) stops
// the run.
//
// Input: one byte choosing what stands over the home base (modulo
// kViewCount: nothing, the chat panel, the arena screen with its records),
// then records of a 4-byte command number (little-endian, any value), a
// 2-byte body length and the body (cut at the end of the input), at most
// kMaxRecords of them in one pass. The session holds an identity, so every
// command reaches the receivers (the login reply may replace it).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "session/ComService.h"
#include "session/IMsgHandler.h"
#include "social/CChatLayer.h"

namespace {

constexpr size_t kMaxRecords = 8;
constexpr float kFrame = 1.0f / 60;
constexpr int kFramesAfter = 12;  // 0.2 s
// Past this many nodes in the scene a count from the server is being drawn
// without bound: the home base with a screen over it holds a few hundred.
constexpr size_t kMaxNodes = 10000;

enum View { kBaseOnly, kChat, kArena, kViewCount };

fuzzsupport::Folder& writable() {
  static fuzzsupport::Folder f("fuzz-receivers");
  return f;
}

void open(View view) {
  switch (view) {
    case kBaseOnly:
    case kViewCount:
      return;
    case kChat:
      CChatLayer::getChatLayer();
      return;
    case kArena:
      JJCMainViewLayer::create();
      JJCBattleRecordLayer::create();
      return;
  }
}

// The opponent pop-up of each opponent the arena keeps and of the
// first-ranked player, one after the other, as the arena screen opens them.
void openOpponents(engine::Director* director) {
  std::vector<msg::arena_info> shown(IPublicData::m_arena_random_info.arena_users().begin(),
                                     IPublicData::m_arena_random_info.arena_users().end());
  if (shown.size() > 3) shown.resize(3);  // the arena screen's three places
  shown.push_back(IPublicData::m_arena_random_info.arena_no1());
  for (const msg::arena_info& opponent : shown) {
    JJCEnemyMsgLayer* pop = JJCEnemyMsgLayer::createWithArenaInfo(opponent);
    director->mainLoop(kFrame);
    fuzzsupport::CheckNodeBound(director->getRunningScene(), kMaxNodes);
    if (pop != nullptr) pop->removeFromParent();
    director->mainLoop(kFrame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto view = static_cast<View>(data[0] % kViewCount);

  // A fresh engine each run: what one input's handlers built must not leak
  // into the next.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  fuzzsupport::UseResources(writable());
  engine::TextureCache::setDeterministicAsync(true);
  RESOLUTION = 1;  // the packaged sheets and maps are of class 1 and 2
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  IPublicData::dropSession(true);
  IPublicData::resetData();
  IPublicData::setSessionIdentity(77, "fuzz-session");
  IPublicData::m_arena_random_info.Clear();

  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(kFrame);
  auto ui = std::make_unique<UIConfig>();
  fuzzsupport::AddTables(scene, *ui);
  std::unique_ptr<IMsgHandler> global(IMsgHandler::createMsgHandler());
  CBaseLayer::create();
  open(view);
  director->mainLoop(kFrame);

  size_t at = 1;
  size_t records = 0;
  while (records < kMaxRecords && fuzzsupport::HandOverMessage(data, size, at)) ++records;
  ComService::ShareComService()->ProcessMsg(0);
  for (int i = 0; i < kFramesAfter; ++i) director->mainLoop(kFrame);
  fuzzsupport::CheckNodeBound(director->getRunningScene(), kMaxNodes);
  if (view == kArena) openOpponents(director);

  global.reset();
  // The screens go before the tables they read.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  ui.reset();
  return 0;
}
