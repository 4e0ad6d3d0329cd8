// Settings store and file resolution costs, each against a plain system-call
// reference measured alternately in the same benchmark, so the "ratio"
// counter means the same on a noisy machine:
//  - FileUtils resolution through 1 and 4 search paths (hit in the last, and
//    a miss) against one stat() of the found file;
//  - UserDefault get against a std::map lookup of the same key;
//  - UserDefault set (a whole-file atomic rewrite, flushed to disk) against a
//    plain fwrite of the same bytes without flushing.
// No target yet; the figures are for watching trends.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace {

using Clock = std::chrono::steady_clock;

// A private folder for the run, removed at exit.
struct BenchDir {
  std::string path;
  BenchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "storage-bench-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path = std::string(buf.data()) + "/";
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path + rel).parent_path());
    FILE* f = std::fopen((path + rel).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

BenchDir& dir() {
  static BenchDir d;
  return d;
}

void setUpFiles(int searchPaths) {
  engine::FileUtils::destroyInstance();
  auto* fu = engine::FileUtils::getInstance();
  fu->setDefaultResourceRootPath(dir().path + "root");
  dir().write("root/config/table.xml", "<t/>");
  std::vector<std::string> paths;
  for (int i = 1; i < searchPaths; ++i) paths.push_back("upd" + std::to_string(i) + "/");
  fu->setSearchPaths(paths);  // the root stays last, where the file is
  fu->setWritablePath(dir().path + "writable");
}

template <typename A, typename B>
void alternate(benchmark::State& state, A measured, B reference) {
  double measuredSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    measured();
    auto t1 = Clock::now();
    reference();
    auto t2 = Clock::now();
    measuredSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["us"] = measuredSeconds / n * 1e6;
  state.counters["ref_us"] = referenceSeconds / n * 1e6;
  state.counters["ratio"] = referenceSeconds > 0 ? measuredSeconds / referenceSeconds : 0;
}

void BM_FullPathForFilename(benchmark::State& state) {
  setUpFiles(static_cast<int>(state.range(0)));
  auto* fu = engine::FileUtils::getInstance();
  const std::string found = dir().path + "root/config/table.xml";
  alternate(
      state, [&] { benchmark::DoNotOptimize(fu->fullPathForFilename("config/table.xml")); },
      [&] {
        struct stat st;
        benchmark::DoNotOptimize(::stat(found.c_str(), &st));
      });
}
BENCHMARK(BM_FullPathForFilename)->Arg(1)->Arg(4);

void BM_FullPathMiss(benchmark::State& state) {
  setUpFiles(4);
  auto* fu = engine::FileUtils::getInstance();
  const std::string found = dir().path + "root/config/table.xml";
  alternate(
      state, [&] { benchmark::DoNotOptimize(fu->fullPathForFilename("config/missing.xml")); },
      [&] {
        struct stat st;
        benchmark::DoNotOptimize(::stat(found.c_str(), &st));
      });
}
BENCHMARK(BM_FullPathMiss);

// A store of `range(0)` keys like the game's (settings, time stamps, ids).
void fillStore(int keys, std::map<std::string, std::string>* mirror) {
  setUpFiles(1);
  engine::UserDefault::destroyInstance();
  std::remove(engine::UserDefault::getXMLFilePath().c_str());
  auto* ud = engine::UserDefault::getInstance();
  for (int i = 0; i < keys; ++i) {
    std::string key = "key_" + std::to_string(i);
    ud->setIntegerForKey(key, i * 7);
    (*mirror)[key] = std::to_string(i * 7);
  }
}

void BM_UserDefaultGet(benchmark::State& state) {
  std::map<std::string, std::string> mirror;
  fillStore(static_cast<int>(state.range(0)), &mirror);
  auto* ud = engine::UserDefault::getInstance();
  const std::string key = "key_" + std::to_string(state.range(0) / 2);
  alternate(
      state, [&] { benchmark::DoNotOptimize(ud->getIntegerForKey(key)); },
      [&] { benchmark::DoNotOptimize(std::atoi(mirror.find(key)->second.c_str())); });
}
BENCHMARK(BM_UserDefaultGet)->Arg(10)->Arg(100);

void BM_UserDefaultSet(benchmark::State& state) {
  std::map<std::string, std::string> mirror;
  fillStore(static_cast<int>(state.range(0)), &mirror);
  auto* ud = engine::UserDefault::getInstance();
  const std::string file = engine::UserDefault::getXMLFilePath();
  std::string bytes;
  {
    FILE* f = std::fopen(file.c_str(), "rb");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  const std::string plain = dir().path + "plain.xml";
  int value = 0;
  alternate(
      state, [&] { ud->setIntegerForKey("offline_time", ++value); },
      [&] {
        FILE* f = std::fopen(plain.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      });
  engine::UserDefault::destroyInstance();
}
BENCHMARK(BM_UserDefaultSet)->Arg(10)->Arg(100)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
