// Creating every configuration table from a full-size set (a few thousand
// rows in the large tables), and the look-ups the battle makes per entity.
//
// Creation: the first loading's ConfigTableSet::createAll over generated
// files (buildings 3,000 rows, troops 2,000, entities 1,000, animations 2,000,
// stages 1,000, ...) with the sample set behind them for the small tables.
// Reference, measured in the same run: one pass over the same bytes that
// copies them and counts the markup; "x_reference" is creation over that.
//
// Memory: the peak RSS of a fresh process of this program that loads the
// generated files from disk into a running scene (BM_FullSetMemory).
//
// Look-ups: getInfo (a copy of the row, as the screens take it) against
// findInfo (the stored row, the per-frame form), each followed by the getProp
// reads a battle unit makes, and the boss's per-level damage through the
// entity and weapon tables. Reference: one find of one column in one row,
// the least any look-up does; "x_reference" is each look-up over that.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tinyxml2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CLevelupExpXml.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/ConfigTableSet.h"
#include "data/StaminaXMLData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBuildingKinds = 300;  // x 10 levels
constexpr int kTroopKinds = 200;     // x 10 levels
constexpr int kEntities = 1000;
constexpr int kAnimations = 2000;
constexpr int kStages = 1000;
constexpr int kBosses = 300;
constexpr int kWeapons = 300;

void silenceLog() {
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
}

std::string field(const std::string& name, const std::string& value) {
  return "<field name=\"" + name + "\">" + value + "</field>";
}

std::string dump(const std::vector<std::string>& rows) {
  std::string t = "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n<table_data>\n";
  for (const std::string& r : rows) t += "<row>" + r + "</row>\n";
  return t + "</table_data></database></mysqldump>\n";
}

std::string buildingRow(int id, int level) {
  std::string r = field("Fid", std::to_string(id)) + field("Ftype", std::to_string(id % 3 + 1)) +
                  field("Flevel", std::to_string(level)) + field("Fname", "Building") +
                  field("Fdesc", "A building of the base") + field("Fbuild_max", "1,2,3,4,5,6") +
                  field("Fvip_max", "0,1,2") + field("Fhead_level", std::to_string(level));
  const char* numeric[] = {"Fconsume_time",    "Fconsume_gold",    "Fconsume_steel",
                           "Fconsume_oil",     "Fconsume_diamond", "Fconsume_point_type",
                           "Fconsume_point",   "Fgold_max",        "Fsteel_max",
                           "Foil_max",         "Fbring_type",      "Fbring_resource",
                           "Fblood",           "Fsoldier_max",     "Fground_attack",
                           "Fair_attack",      "Fground_str",      "Fair_str",
                           "Fattack_multiply", "Fdamage_type",     "Frange_of_fire",
                           "Fspeed_of_fire",   "Fdamage_range",    "Fattack_cd",
                           "Fdefense"};
  int i = 0;
  for (const char* c : numeric) r += field(c, std::to_string((id + level * 7 + i++) % 900));
  return r + field("Fattack_favour", "20001,20002");
}

std::string troopRow(int id, int level) {
  std::string r = field("Fid", std::to_string(id)) + field("Ftype", std::to_string(id % 2 + 1)) +
                  field("Flevel", std::to_string(level)) + field("Fname", "Troop") +
                  field("Fdesc", "A troop kind") + field("Fattack_favour", "0") +
                  field("Ffavour_desc", "Anything");
  const char* numeric[] = {"Flevelup_consume_gold",
                           "Flevelup_consume_steel",
                           "Flevelup_consume_oil",
                           "Flevelup_time",
                           "Flevelup_needed",
                           "Fproduce_consume_steel",
                           "Fproduce_time",
                           "Fcamp_level",
                           "Fhead_level",
                           "Fpopulation",
                           "Fblood",
                           "Fground_attack",
                           "Fair_attack",
                           "Fground_str",
                           "Fair_str",
                           "Fattack_multiply",
                           "Fdamage_type",
                           "Frange_of_fire",
                           "Fmove_speed",
                           "Fspeed_of_fire",
                           "Fdefense",
                           "Fdamage_range"};
  int i = 0;
  for (const char* c : numeric) r += field(c, std::to_string((id + level * 3 + i++) % 500));
  return r;
}

constexpr int kSampleCopies = 100;  // the sample tables repeated to full size

// The generated folder, removed at exit.
struct FullSet {
  std::string dir;
  std::vector<std::string> texts;  // every generated file, for the reference pass
  ~FullSet() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

std::string readSample(const std::string& name) {
  std::ifstream in(std::string(GAME_RESOURCE_DIR) + "/config/" + name, std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sample table with every row repeated kSampleCopies times; copy k adds k *
// 100,000 to the row's id (the "id" attribute, or the first field of a dump
// row), so no two rows share one.
std::string grown(const std::string& text) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) std::abort();
  tinyxml2::XMLElement* rows = doc.RootElement();
  if (rows == nullptr) std::abort();
  if (tinyxml2::XMLElement* db = rows->FirstChildElement("database")) {
    rows = db->FirstChildElement("table_data");
    if (rows == nullptr) std::abort();
  }
  std::vector<tinyxml2::XMLElement*> originals;
  for (tinyxml2::XMLElement* e = rows->FirstChildElement(); e; e = e->NextSiblingElement()) {
    originals.push_back(e);
  }
  for (int k = 1; k < kSampleCopies; ++k) {
    for (tinyxml2::XMLElement* e : originals) {
      auto* copy = e->DeepClone(&doc)->ToElement();
      if (copy->Attribute("id") != nullptr) {
        copy->SetAttribute("id", std::to_string(copy->IntAttribute("id") + k * 100000).c_str());
      } else if (tinyxml2::XMLElement* first = copy->FirstChildElement("field")) {
        first->SetText(std::to_string(std::atoi(first->GetText() ? first->GetText() : "0") +
                                      k * 100000)
                           .c_str());
      }
      rows->InsertEndChild(copy);
    }
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

void writeFile(FullSet& set, const std::string& name, const std::string& text) {
  std::string path = set.dir + "config/" + name;
  std::ofstream(path, std::ios::binary) << text;
  set.texts.push_back(text);
}

const FullSet& fullSet() {
  static const FullSet set = [] {
    FullSet s;
    char pattern[] = "/tmp/bench-tables-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    s.dir = std::string(pattern) + "/";
    std::string config = s.dir + "config";
    if (::mkdir(config.c_str(), 0700) != 0) std::abort();

    std::vector<std::string> rows;
    for (int k = 0; k < kBuildingKinds; ++k)
      for (int l = 1; l <= 10; ++l) rows.push_back(buildingRow(10001 + k, l));
    writeFile(s, "t_dict_buildings.xml", dump(rows));
    rows.clear();
    for (int k = 0; k < kTroopKinds; ++k)
      for (int l = 1; l <= 10; ++l) rows.push_back(troopRow(20001 + k, l));
    writeFile(s, "t_dict_soldiers.xml", dump(rows));
    rows.clear();
    for (int k = 0; k < kBosses; ++k) {
      rows.push_back(
          field("Fid", std::to_string(30001 + k)) + field("Fname", "Boss") +
          field("Fblood", "5000") + field("Fblood_up", "400") + field("Fground_attack", "200") +
          field("Fground_attack_up", "20") + field("Fair_attack", "50") +
          field("Fair_attack_up", "5") + field("Fspeed", "1.2") + field("Fspeed_up", "0.05") +
          field("Fres_active", "100") + field("Fres_base", "200") + field("Fres_up", "50"));
    }
    writeFile(s, "t_dict_hero_new.xml", dump(rows));
    rows.clear();
    for (int k = 1; k <= kStages; ++k) {
      rows.push_back(field("Fid", std::to_string(k)) + field("Fname", "Stage") +
                     field("Fstamina", "6") + field("Fuser_level", "3") + field("Fexp", "60") +
                     field("Fposx", "100") + field("Fposy", "200") + field("Fdrop1_type", "1") +
                     field("Funit1", "10001"));
    }
    writeFile(s, "t_dict_pve.xml", dump(rows));

    std::string w = "<WeaponConfig>\n";
    for (int k = 1; k <= kWeapons; ++k) {
      w += "<Weapon id=\"" + std::to_string(k) +
           "\" type=\"cannon\" range=\"300\">"
           "<Status type=\"3\" pos=\"1\" animation=\"1\"/><Status type=\"4\" animation=\"2\"/>"
           "<Bullet type=\"1\" speed=\"600\"/><Bullet type=\"1\" speed=\"600\" delay=\"0.1\"/>"
           "</Weapon>\n";
    }
    writeFile(s, "weapon.xml", w + "</WeaponConfig>\n");
    std::string e = "<EntityConfig path=\"5\">\n";
    for (int k = 0; k < kEntities; ++k) {
      int id = k < kBosses ? 30001 + k : 10001 + k;
      e += "<Entity id=\"" + std::to_string(id) + "\" type=\"100\" weapon=\"" +
           std::to_string(k % kWeapons + 1) +
           "\" air_weapon=\"0\" desc=\"Unit\">"
           "<Prop value=\"1,2,3\"/><Tile value=\"0,0;1,0;0,1;1,1\"/><Place value=\"0,8\"/>"
           "<SpriteFrame path=\"unit@%d.plist\"/>"
           "<Part name=\"body\" num=\"8\"><Status type=\"1\" path=\"u_%d.png\"/>"
           "<Status type=\"2\" action=\"1\" count=\"4\"/></Part>"
           "<Effect type=\"6\" id=\"3\"/><Sound type=\"3\" id=\"2\"/><Sound type=\"6\" id=\"7\"/>"
           "</Entity>\n";
    }
    writeFile(s, "entity.xml", e + "</EntityConfig>\n");
    std::string a = "<AnimationConfig>\n";
    for (int k = 1; k <= kAnimations; ++k) {
      a += "<Animation id=\"" + std::to_string(k) +
           "\" name=\"fx_%02d.png\" path=\"fx@\" start=\"1\" end=\"8\" delay=\"0.05\" "
           "repeat=\"0\" offset=\"0,10\"/>\n";
    }
    writeFile(s, "animation.xml", a + "</AnimationConfig>\n");
    // The other tables: the sample set's rows repeated to full size, each
    // copy under ids of its own. The preload list names files, so it stays
    // the sample's.
    for (const char* name :
         {"t_dict_stamina.xml", "t_dict_system_param.xml", "sound.xml", "skill.xml",
          "t_dict_skill.xml", "talk.xml", "t_dict_military.xml", "t_dict_role_level_exp.xml",
          "t_dict_legion_authority.xml", "t_dict_vip.xml", "t_dict_pve_progress_rewards.xml",
          "t_dict_activity_outline.xml", "t_dict_boss_hurt_reward.xml",
          "t_dict_general_skill.xml"}) {
      writeFile(s, name, grown(readSample(name)));
    }
    for (const char* name : {"res_list.xml"}) writeFile(s, name, readSample(name));
    return s;
  }();
  return set;
}

// The tables of the running scene the look-ups read; empty again whenever the
// engine is reset, which takes that scene and its tables away.
struct Loaded {
  CBuildingData* buildings = nullptr;
  CCorpsData* troops = nullptr;
  CBossData* bosses = nullptr;
};
Loaded g_loaded;

void freshEngine() {
  silenceLog();
  g_loaded = Loaded();
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({fullSet().dir, GAME_RESOURCE_DIR "/"});
}

void resetStatics() {
  CSysParam::m_mapSysParam.clear();
  StaminaXMLData::m_pStaminaArray.clear();
  CLevelupExpXml::m_nMaxLv = 0;
  CVipInfoData::m_nMaxLv = 0;
}

size_t referencePass() {
  size_t marks = 0;
  for (const std::string& text : fullSet().texts) {
    std::string copy = text;
    marks += static_cast<size_t>(std::count(copy.begin(), copy.end(), '<'));
  }
  return marks;
}

double bestNs(int runs, const std::function<void()>& fn) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }
  return best;
}

double referenceNs() {
  static const double ns = bestNs(20, [] { benchmark::DoNotOptimize(referencePass()); });
  return ns;
}

constexpr double kGoalCreateMs = 100;

// One creation of every table and its freeing, timed apart.
bool createAndFree(double* createNs, double* freeNs, std::string* failure) {
  resetStatics();
  auto t0 = Clock::now();
  engine::Node* parent = engine::Node::create();
  parent->retain();
  std::vector<std::string> failed;
  const bool ok = ConfigTableSet::createAll(parent, &failed);
  auto t1 = Clock::now();
  parent->release();
  engine::AutoreleasePool::getInstance().drain();
  auto t2 = Clock::now();
  *createNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
  *freeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  if (!ok && failure != nullptr) *failure = failed.empty() ? "?" : failed.front();
  return ok;
}

void BM_CreateAllTables(benchmark::State& state) {
  freshEngine();
  // The first, cold creation is not counted.
  double coldCreate = 0, coldFree = 0;
  std::string failure;
  if (!createAndFree(&coldCreate, &coldFree, &failure)) {
    state.SkipWithError(("table failed: " + failure).c_str());
    return;
  }
  double createNs = 0, freeNs = 0;
  for (auto _ : state) {
    if (!createAndFree(&createNs, &freeNs, &failure)) {
      state.SkipWithError(("table failed: " + failure).c_str());
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["create_ms"] = createNs / n / 1e6;
  state.counters["free_ms"] = freeNs / n / 1e6;
  state.counters["cold_create_ms"] = coldCreate / 1e6;
  state.counters["x_reference"] = createNs / n / referenceNs();
  state.counters["goal_create_ms"] = kGoalCreateMs;
  state.counters["of_goal"] = createNs / n / 1e6 / kGoalCreateMs;
}

// Memory of the whole process once every table of the full set is loaded
// (the first load of a fresh process, as the home base does).
constexpr double kGoalMaxRssMiB = 32;

double statusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n) / 1024.0;
  }
  return 0;
}

void BM_ReferencePass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(referencePass());
  state.counters["ms"] = referenceNs() / 1e6;
}

// --- per-entity look-ups on a running scene holding the full set ---

Loaded& loaded() {
  Loaded& l = g_loaded;
  if (!l.buildings) {
    freshEngine();
    resetStatics();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    ConfigTableSet::createAll(scene);
    l.buildings = CBuildingData::getBuildingData();
    l.troops = CCorpsData::getCorpsData();
    l.bosses = CBossData::getBossData();
  }
  return l;
}

// Runs first: the peak memory of a process that holds the full set, as the
// home base does. The set is generated to disk by this process, and a fresh
// process of this program (--home-base-memory <dir>) starts the engine, loads
// every table from those files into a running scene and reports its own
// VmRSS before and after and its VmHWM, so neither the generation nor this
// process's copies of the texts count.
constexpr const char* kHomeBaseFlag = "--home-base-memory";

int homeBaseMemory(const char* dir) {
  silenceLog();
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({dir, GAME_RESOURCE_DIR "/"});
  const double before = statusMiB("VmRSS:");
  engine::Scene* scene = engine::Scene::create();
  engine::Director::getInstance()->runWithScene(scene);
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  std::vector<std::string> failed;
  if (!ConfigTableSet::createAll(scene, &failed)) {
    std::printf("failed %s\n", failed.empty() ? "?" : failed.front().c_str());
    return 1;
  }
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  std::printf("before %.3f after %.3f peak %.3f\n", before, statusMiB("VmRSS:"),
              statusMiB("VmHWM:"));
  return 0;
}

void BM_FullSetMemory(benchmark::State& state) {
  const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe " + kHomeBaseFlag +
                              " '" + fullSet().dir + "'";
  double before = 0, after = 0, peak = 0;
  char line[256] = {};
  if (FILE* child = ::popen(command.c_str(), "r")) {
    if (std::fgets(line, sizeof line, child) == nullptr) line[0] = 0;
    const int status = ::pclose(child);
    if (status != 0 ||
        std::sscanf(line, "before %lf after %lf peak %lf", &before, &after, &peak) != 3) {
      state.SkipWithError(("home base process: " + std::string(line)).c_str());
      return;
    }
  } else {
    state.SkipWithError("home base process did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(peak);
  state.SetLabel("fresh process loading the generated files: peak RSS");
  state.counters["max_rss_mib"] = peak;
  state.counters["set_mib"] = after - before;
  state.counters["engine_base_mib"] = before;
  state.counters["goal_max_rss_mib"] = kGoalMaxRssMiB;
  state.counters["of_goal"] = peak / kGoalMaxRssMiB;
}
BENCHMARK(BM_FullSetMemory)->Iterations(1);
BENCHMARK(BM_CreateAllTables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReferencePass)->Unit(benchmark::kMillisecond);

constexpr const char* kBattleColumns[] = {"Fground_attack", "Fair_attack",  "Frange_of_fire",
                                          "Fspeed_of_fire", "Fdamage_type", "Fdamage_range",
                                          "Fdefense"};

// Per call: one row of a kind and level, then the battle's column reads.
template <class Table>
float readCopy(const Table* t, int id, int level) {
  MapRow row = t->getInfo(id, level);
  float sum = 0;
  for (const char* c : kBattleColumns) sum += Table::getProp(row, c);
  return sum;
}

template <class Table>
float readCached(const Table* t, int id, int level) {
  const MapRow* row = t->findInfo(id, level);
  static const MapRow empty;
  float sum = 0;
  for (const char* c : kBattleColumns) sum += Table::getProp(row ? *row : empty, c);
  return sum;
}

double lookupReferenceNs() {
  static const double ns = [] {
    MapRow row = {{"Fground_attack", "10"}, {"Fair_attack", "4"}, {"Fdefense", "3"}};
    constexpr int kCalls = 200000;
    double best = bestNs(5, [&] {
      for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(row.find("Fdefense"));
    });
    return best / kCalls;
  }();
  return ns;
}

template <class F>
void runLookups(benchmark::State& state, F&& call) {
  long i = 0;
  auto t0 = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(call(i++));
  double perCall = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  state.counters["ns_per_call"] = perCall;
  state.counters["x_reference"] = perCall / lookupReferenceNs();
}

void BM_BuildingGetInfoCopy(benchmark::State& state) {
  const CBuildingData* t = loaded().buildings;
  runLookups(state, [t](long i) {
    return readCopy(t, 10001 + static_cast<int>(i % kBuildingKinds), 1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_BuildingGetInfoCopy);

void BM_BuildingFindInfoCached(benchmark::State& state) {
  const CBuildingData* t = loaded().buildings;
  runLookups(state, [t](long i) {
    return readCached(t, 10001 + static_cast<int>(i % kBuildingKinds),
                      1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_BuildingFindInfoCached);

void BM_TroopGetInfoCopy(benchmark::State& state) {
  const CCorpsData* t = loaded().troops;
  runLookups(state, [t](long i) {
    return readCopy(t, 20001 + static_cast<int>(i % kTroopKinds), 1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_TroopGetInfoCopy);

void BM_TroopFindInfoCached(benchmark::State& state) {
  const CCorpsData* t = loaded().troops;
  runLookups(state, [t](long i) {
    return readCached(t, 20001 + static_cast<int>(i % kTroopKinds), 1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_TroopFindInfoCached);

// A boss placed as a unit: hit points, speed and both damages per level.
void BM_BossPerLevelValues(benchmark::State& state) {
  const CBossData* t = loaded().bosses;
  runLookups(state, [t](long i) {
    int id = 30001 + static_cast<int>(i % kBosses);
    int level = 1 + static_cast<int>(i % 100);
    return static_cast<float>(t->getHp(id, level) + t->getGroundDamage(id, level) +
                              t->getAirDamage(id, level)) +
           t->getMoveSpeed(id, level);
  });
}
BENCHMARK(BM_BossPerLevelValues);

void BM_LookupReference(benchmark::State& state) {
  MapRow row = {{"Fground_attack", "10"}, {"Fair_attack", "4"}, {"Fdefense", "3"}};
  for (auto _ : state) benchmark::DoNotOptimize(row.find("Fdefense"));
  state.counters["ns_per_call"] = lookupReferenceNs();
}
BENCHMARK(BM_LookupReference);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kHomeBaseFlag) == 0) return homeBaseMemory(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
