// Desktop host: runs the game's native core headless on this machine, in place
// of the Android activity, with a simulated platform account.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopPlatformHost.h"
#include "LineWriter.h"
#include "ScriptedPlayer.h"
#include "data/CLoginConfig.h"
#include "data/IPublicData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"

namespace {

// The resource directory shown for --resources comes from the same macro that initialises the
// option in main, so the two agree. The other defaults (10 seconds, desktop-player, 4096 MB) are
// typed into the text and must be changed together with the initialisers in main.
void printUsage() {
  printLines(
      "host - runs the strategy game's native core headless on the desktop\n"
      "\n"
      "usage: host [options]\n"
      "  --server HOST:PORT   game server to use, in place of config/login.xml's addresses:\n"
      "                       the game protocol on HOST:PORT, the server list and the data\n"
      "                       update over HTTP on HOST:PORT+1 (default: the file's)\n"
      "  --http-port N        the HTTP side of --server on HOST:N instead\n"
      "  --resources DIR      resource root (default %s)\n"
      "  --seconds N          stop after N seconds of game time (default 10)\n"
      "  --puid ID            platform user id of the simulated account (default desktop-player)\n"
      "  --memory-mb N        total memory the simulated device reports (default 4096)\n"
      "  --press NODE         tap NODE once it is shown (repeatable): a widget or node name,\n"
      "                       #TAG for a tag, STEP/STEP/... for a descendant\n"
      "  --press-after NODE   the same, once the press or tile action given just before\n"
      "                       it has been made (a screen's close button after a press on it)\n"
      "  --press-if-shown NODE  as --press, for a press only some runs show (the\n"
      "                       permission prompt, the login button a remembered account\n"
      "                       skips): once a later action is made it is no longer\n"
      "                       awaited, and a run without it logs \"optional NODE not\n"
      "                       pressed\", no fault\n"
      "  --tap-tile X,Y       tap map tile X,Y once the home base's map or a battle's\n"
      "                       troop bar shows (after the option given just before it)\n"
      "  --drag-tile X1,Y1,X2,Y2  drag from one map tile to another, likewise\n"
      "  --hold-tile X,Y,SECONDS  hold map tile X,Y for SECONDS, likewise\n"
      "  --type TEXT          type TEXT into the text field that takes the keyboard, as one\n"
      "                       insertion (after the option given just before it)\n"
      "  --end-when-done      end once every press and tile action is made (a press whose\n"
      "                       node never showed before a later one was made is passed\n"
      "                       over) and the screen has settled; --seconds stays the cap\n"
      "  --script FILE        more options from FILE, one a line (\"--press btn_login\");\n"
      "                       empty lines and lines starting with # are skipped\n"
      "  --help               show this text\n",
      GAME_RESOURCE_DIR);
}

// "HOST:PORT" with a port in 1..65535.
bool parseServer(const std::string& text, std::string& host, int& port) {
  // The split is at the last colon, so a host that itself contains colons stays whole: "::1:7000"
  // gives host "::1" and port 7000. A colon at position 0 means an empty host and is rejected.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str() + colon + 1, &end, 10);
  // The first test catches an empty port ("host:"), the second trailing text ("host:80x", where
  // the parse stops at the x). A number too big for a long is clamped by strtol and then fails the
  // range test. The outputs are written only after all of this has passed, so a false return
  // leaves them untouched.
  if (end == text.c_str() + colon + 1 || *end != '\0' || v < 1 || v > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<int>(v);
  return true;
}

// The options of a script file, in order: each line "--option" or
// "--option VALUE" (the value is the rest of the line, trimmed). False, with
// `error`, for a file that cannot be read, a line that is no option, or a
// script named inside a script.
bool readScript(const std::string& path, std::vector<std::string>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  // The carriage return counts as space, so a script saved with CRLF line ends gives the same
  // options as one with plain newlines.
  const char* const space = " \t\r";
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Skipped lines are counted too, so the number in an error message matches what an editor
    // shows.
    ++number;
    const size_t first = line.find_first_not_of(space);
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t last = line.find_last_not_of(space);
    const std::string text = line.substr(first, last - first + 1);
    const size_t gap = text.find_first_of(space);
    const std::string option = text.substr(0, gap);
    // The size test refuses a bare "--". Whether the option exists is not checked here: main's
    // parser does that once the script's options are among the others.
    if (option.size() < 3 || option.compare(0, 2, "--") != 0 || option == "--script") {
      error = path + ":" + std::to_string(number) + ": not an option line: " + text;
      return false;
    }
    out.push_back(option);
    // The value becomes one element, inner spaces included: "--type hello world" adds "--type" and
    // "hello world", as a quoted shell argument would. The search for the value's start always
    // succeeds, because the text was trimmed at its end and so has something after the gap.
    if (gap != std::string::npos) out.push_back(text.substr(text.find_first_not_of(space, gap)));
  }
  return true;
}

}  // namespace

// Returns 2 for a bad command line or script, 1 when the application does not launch or the player
// reports refusals, and 0 otherwise, so a calling script can tell a wrong invocation from a failed
// run.
int main(int argc, char** argv) {
  std::string server;
  long httpPort = 0;
  std::string resources = GAME_RESOURCE_DIR;
  std::string puid = "desktop-player";
  double seconds = 10;
  long memoryMb = 4096;
  bool endWhenDone = false;
  ScriptedPlayer player;
  // A script's options take its place among the others.
  std::vector<std::string> args;
  // This first pass only replaces each --script by the options of its file, at the position where
  // it stood. The order must survive, since some of the player's actions wait for the one given
  // just before them.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") != 0) {
      args.push_back(argv[i]);
      continue;
    }
    std::string error;
    if (i + 1 >= argc || !readScript(argv[++i], args, error)) {
      // readScript fills the error on each of its failures, so an empty one here means that no
      // file name followed the option.
      std::fprintf(stderr, "host: --script %s\n", error.empty() ? "needs a value" : error.c_str());
      return 2;
    }
  }
  const int count = static_cast<int>(args.size());
  for (int i = 0; i < count; ++i) {
    const std::string& arg = args[i];
    // Takes the next argument and moves the loop's own index past it, so a value is not parsed
    // again as an option. The pointer returned points into args, which no longer changes during
    // this pass. With nothing left it ends the process with status 2 instead of returning.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= count) {
        std::fprintf(stderr, "host: %s needs a value\n", name);
        std::exit(2);
      }
      return args[++i].c_str();
    };
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--server") {
      server = value("--server");
    } else if (arg == "--http-port") {
      httpPort = std::atol(value("--http-port"));
      // Text that is no number comes back from atol as 0 and fails this test, which keeps 0 free
      // to mean "not given" further down.
      if (httpPort < 1 || httpPort > 65535) {
        std::fprintf(stderr, "host: --http-port needs a port number\n");
        return 2;
      }
    } else if (arg == "--resources") {
      resources = value("--resources");
    } else if (arg == "--seconds") {
      seconds = std::atof(value("--seconds"));
    } else if (arg == "--puid") {
      puid = value("--puid");
    } else if (arg == "--press") {
      player.press(value("--press"));
    } else if (arg == "--press-if-shown") {
      player.pressIfShown(value("--press-if-shown"));
    } else if (arg == "--press-after") {
      player.pressAfter(value("--press-after"));
    } else if (arg == "--tap-tile" || arg == "--drag-tile" || arg == "--hold-tile") {
      // The number of values also picks the action below: 2 is a tap, 4 a drag, 3 a hold. This
      // count hides the outer one only inside this branch; the lambda above still uses the number
      // of arguments.
      const size_t count = arg == "--tap-tile" ? 2 : arg == "--drag-tile" ? 4 : 3;
      const std::string text = value(arg.c_str());
      std::vector<float> n;
      // The third number is looked at only after three were parsed. Writing the test as "not above
      // 0" turns away NaN along with zero and negative times.
      if (!ScriptedPlayer::parseNumbers(text, count, n) || (count == 3 && !(n[2] > 0))) {
        std::fprintf(stderr, "host: %s needs %s, got %s\n", arg.c_str(),
                     count == 2 ? "X,Y" : count == 4 ? "X1,Y1,X2,Y2" : "X,Y,SECONDS above 0",
                     text.c_str());
        return 2;
      }
      if (count == 2) player.tapTile(engine::Vec2(n[0], n[1]));
      if (count == 4) player.dragTile(engine::Vec2(n[0], n[1]), engine::Vec2(n[2], n[3]));
      if (count == 3) player.holdTile(engine::Vec2(n[0], n[1]), n[2]);
    } else if (arg == "--type") {
      player.type(value("--type"));
    } else if (arg == "--end-when-done") {
      endWhenDone = true;
    } else if (arg == "--memory-mb") {
      memoryMb = std::atol(value("--memory-mb"));
    } else {
      std::fprintf(stderr, "host: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  // Resolved only after the whole command line is read, so --server and --http-port may come in
  // either order. Without --server the HTTP port is not used.
  if (!server.empty()) {
    std::string host;
    int port = 0;
    // Port 65535 needs an explicit --http-port, because the default of one higher would be 65536,
    // which is no port. With "localhost:7000" alone, HTTP goes to 7001.
    if (!parseServer(server, host, port) || (httpPort == 0 && port == 65535)) {
      std::fprintf(stderr, "host: --server needs HOST:PORT, got %s\n", server.c_str());
      return 2;
    }
    if (httpPort == 0) httpPort = port + 1;
    CLoginConfig::setServerOverride(host, port, static_cast<int>(httpPort));
    engine::log("host: game core, server %s:%d, http %s:%ld, resources %s, %.1f s", host.c_str(),
                port, host.c_str(), httpPort, resources.c_str(), seconds);
  } else {
    engine::log("host: game core, servers of config/login.xml, resources %s, %.1f s",
                resources.c_str(), seconds);
  }

  CGameApp app;
  // Widened to 64 bits before multiplying: the default 4096 MB is 4294967296 bytes, one more than
  // 32 unsigned bits can hold.
  DesktopPlatformHost platform(puid, static_cast<int64_t>(memoryMb) * 1024 * 1024);
  // The bridge, the resource root and the view are all set before launch(), so they are in place
  // for whatever the application does while starting.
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

  // The real-time frame loop: 60 frames a second until the time is up, the
  // game ends itself (a quit confirmed through the platform, the idle
  // logout) or, with --end-when-done, the script is done.
  const double step = 1.0 / 60;
  const auto start = std::chrono::steady_clock::now();
  long frame = 0;
  bool running = true;
  bool done = false;
  // The limit is game time counted in frames, not wall time: 10 seconds is about 600 frames,
  // however long a slow machine takes over them. A limit of 0 or less runs no frame.
  while (running && !done && frame * step < seconds) {
    running = director->mainLoop(static_cast<float>(step));
    // Polled after the frame, so the player sees the scene as that frame left it. It is skipped
    // once the game has ended, and done then stays false, which lets the closing log line tell the
    // endings apart.
    if (running) player.poll(static_cast<float>(step));
    done = running && endWhenDone && player.isDone();
    ++frame;
    // Each deadline is computed from the start, not from the previous wake-up, so rounding and
    // oversleeping do not add up: frame 60 is due one second after the start. After a slow frame
    // the deadline may already be past; the call then returns at once and the loop catches up.
    std::this_thread::sleep_until(
        start + std::chrono::microseconds(static_cast<long long>(frame * step * 1e6)));
  }
  engine::log("host: %s after %ld frames (%.1f s)",
              !running ? "the game ended"
              : done   ? "the script is done and the screen has settled"
                       : "time is up",
              frame, frame * step);
  // Called on every way out of the loop, since it also logs what became of the presses still
  // waiting. The count is kept until the end so that the state below is printed even for a run
  // that fails.
  const int refused = player.finish();
  // The scene is dumped only if the game was still running when the loop stopped.
  if (running) {
    if (engine::Scene* scene = director->getRunningScene()) {
      writeLines(1, "---- running scene\n" + scene->dumpTree());
    }
  }
  // These are the values as the last frame left them. The labels do not all follow the field
  // names: "oil" prints m_nAtomic.
  printLines(
      "---- player: uid %d \"%s\", level %d, exp %d, gold %d, oil %d, steel %d, diamonds %d, "
      "stamina %d\n",
      IPublicData::m_nUID, IPublicData::m_sNickName.c_str(), IPublicData::m_nLv,
      IPublicData::m_nExp, IPublicData::m_nGold, IPublicData::m_nAtomic, IPublicData::m_nSteel,
      IPublicData::m_nDiamond, IPublicData::m_nStamina);
  printLines("---- troops: present %d, training %d, capacity %d\n", IPublicData::m_nCurTroops,
             IPublicData::m_nTrainingTroops, IPublicData::m_nMaxTroops);
  // The container sizes are size_t and take %zu, while the three task and achievement counts take
  // %d; a count added here needs the specifier of its own type, in the order of the arguments.
  printLines(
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
  // What the next run starts from: the five stored settings as the store
  // holds them ("absent" for a key it does not hold, which the game reads as
  // false or 0), and whether music plays now.
  engine::UserDefault* store = engine::UserDefault::getInstance();
  auto flag = [store](const char* key) -> std::string {
    // Asked before reading, because the value alone could not tell a stored false from a key that
    // was never written.
    if (!store->hasKey(key)) return "absent";
    return store->getBoolForKey(key) ? "true" : "false";
  };
  auto number = [store](const char* key) -> std::string {
    return store->hasKey(key) ? std::to_string(store->getIntegerForKey(key)) : "absent";
  };
  printLines(
      "---- settings: \"_flag\" %s, \"_BGMSoundVolume\" %s, \"_effectSoundVolume\" %s, "
      "\"_mapSceneID\" %s, \"_openPush\" %s; music %s\n",
      flag("_flag").c_str(), flag("_BGMSoundVolume").c_str(), flag("_effectSoundVolume").c_str(),
      number("_mapSceneID").c_str(), flag("_openPush").c_str(),
      engine::AudioEngine::getInstance()->isBackgroundMusicPlaying() ? "playing" : "not playing");
  ComService::StopComm();
  // The platform object is a local of main, so the bridge lets go of it before it is destroyed.
  // StopComm() comes first and still runs with the platform registered.
  PlatformBridge::setInstance(nullptr);
  if (refused > 0) {
    engine::log("host: %d press%s refused", refused, refused == 1 ? "" : "es");
    return 1;
  }
  return 0;
}
