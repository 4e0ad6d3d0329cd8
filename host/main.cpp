// Desktop host: runs the game's native core headless on this machine, in place
// of the Android activity, with a simulated platform account.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "DesktopPlatformHost.h"
#include "ScriptedPlayer.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"

namespace {

void printUsage() {
  std::printf(
      "host - runs the strategy game's native core headless on the desktop\n"
      "\n"
      "usage: host [options]\n"
      "  --server HOST:PORT   game server to use (default 127.0.0.1:18600)\n"
      "  --resources DIR      resource root (default %s)\n"
      "  --seconds N          stop after N seconds of game time (default 10)\n"
      "  --puid ID            platform user id of the simulated account (default desktop-player)\n"
      "  --memory-mb N        total memory the simulated device reports (default 4096)\n"
      "  --press NAME         tap the widget NAME once it is shown (repeatable)\n"
      "  --help               show this text\n",
      GAME_RESOURCE_DIR);
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = "127.0.0.1:18600";
  std::string resources = GAME_RESOURCE_DIR;
  std::string puid = "desktop-player";
  double seconds = 10;
  long memoryMb = 4096;
  ScriptedPlayer player;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "host: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--server") {
      server = value("--server");
    } else if (arg == "--resources") {
      resources = value("--resources");
    } else if (arg == "--seconds") {
      seconds = std::atof(value("--seconds"));
    } else if (arg == "--puid") {
      puid = value("--puid");
    } else if (arg == "--press") {
      player.press(value("--press"));
    } else if (arg == "--memory-mb") {
      memoryMb = std::atol(value("--memory-mb"));
    } else {
      std::fprintf(stderr, "host: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  engine::log("host: game core, server %s, resources %s, %.1f s", server.c_str(), resources.c_str(),
              seconds);

  CGameApp app;
  DesktopPlatformHost platform(puid, static_cast<int64_t>(memoryMb) * 1024 * 1024);
  PlatformBridge::setInstance(&platform);
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(resources);
  engine::Director* director = engine::Director::getInstance();
  director->setOpenGLView(engine::GLView::create("host"));
  if (!app.launch()) {
    engine::log("host: the application did not launch");
    return 1;
  }
  // The application runs its main scene itself from its launch.
  if (app.getMainScene() == nullptr) director->runWithScene(engine::Scene::create());

  // The real-time frame loop: 60 frames a second until the time is up or the
  // game ends itself (a quit confirmed through the platform, the idle logout).
  const double step = 1.0 / 60;
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  bool running = true;
  while (running && frame * step < seconds) {
    running = director->mainLoop(static_cast<float>(step));
    if (running) player.poll();
    ++frame;
    std::this_thread::sleep_until(
        start + std::chrono::microseconds(static_cast<long long>(frame * step * 1e6)));
  }
  engine::log("host: %s after %ld frames", running ? "time is up" : "the game ended", frame);
  for (const std::string& name : player.pending())
    engine::log("host: never pressed %s", name.c_str());
  if (running) {
    if (engine::Scene* scene = director->getRunningScene()) {
      std::printf("---- running scene\n%s", scene->dumpTree().c_str());
    }
  }
  std::printf(
      "---- player: uid %d \"%s\", level %d, exp %d, gold %d, oil %d, steel %d, diamonds %d, "
      "stamina %d\n",
      IPublicData::m_nUID, IPublicData::m_sNickName.c_str(), IPublicData::m_nLv,
      IPublicData::m_nExp, IPublicData::m_nGold, IPublicData::m_nAtomic, IPublicData::m_nSteel,
      IPublicData::m_nDiamond, IPublicData::m_nStamina);
  std::printf(
      "---- kept: chat %zu public, %zu bugle, %zu notice, %zu legion; mail %zu; battle reports "
      "%zu defence, %zu attack%s; arena reports %zu; tasks %d main, %d daily; achievements %d\n",
      IPublicData::m_world_msg_common_list.size(), IPublicData::m_world_msg_bugle_list.size(),
      IPublicData::m_world_msg_notice_list.size(), IPublicData::m_legion_msg_list.size(),
      IPublicData::m_mail_list.size(), IPublicData::m_defend_report_list.size(),
      IPublicData::m_attacek_report_list.size(),
      IPublicData::b_BeAttacked ? " (attacked while away)" : "",
      IPublicData::m_arena_report_list.size(), IPublicData::m_task_info_main.task_list_size(),
      IPublicData::m_task_info_everyday.task_list_size(),
      IPublicData::m_task_achievement.achievement_list_size());
  ComService::StopComm();
  PlatformBridge::setInstance(nullptr);
  return 0;
}
