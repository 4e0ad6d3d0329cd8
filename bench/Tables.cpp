// Loading a full-size table dump (2,000 rows of 30 columns) through each
// loader family, into map rows as the tables keep them. The goal is that all
// tables of a full set load in 100 ms or less; one full-size dump through
// either family should take a small part of that.
//
// Reference, measured in the same run: one pass over the same bytes that
// copies them and counts the markup (what any loader must at least do). Each
// loader's counter "x_reference" is its time over the reference's.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

namespace {

constexpr int kRows = 2000;
constexpr int kColumns = 30;

const std::string& fullDump() {
  static const std::string text = [] {
    std::string t = "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n";
    t += "<table_structure name=\"t_dict_bench\"/>\n<table_data name=\"t_dict_bench\">\n";
    for (int r = 0; r < kRows; ++r) {
      t += "<row>";
      for (int c = 0; c < kColumns; ++c) {
        t += "<field name=\"Fcol" + std::to_string(c) + "\">";
        t += c == 0 ? std::to_string(r) : std::to_string(r * 31 + c) + ".5";
        t += "</field>";
      }
      t += "</row>\n";
    }
    t += "</table_data></database></mysqldump>\n";
    return t;
  }();
  return text;
}

size_t referencePass(const std::string& text) {
  std::string copy = text;
  return static_cast<size_t>(std::count(copy.begin(), copy.end(), '<'));
}

// Nanoseconds of one reference pass, the best of several.
double referenceNs() {
  static const double ns = [] {
    double best = 1e18;
    for (int i = 0; i < 20; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(referencePass(fullDump()));
      auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    return best;
  }();
  return ns;
}

void silenceLog() {
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
}

template <typename Load>
void runLoader(benchmark::State& state, Load load) {
  silenceLog();
  const std::string& text = fullDump();
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<MapRow> rows;
    rows.reserve(kRows);
    MapRowColumns columns;  // one table's rows share their column list
    bool ok = load(
        text, [&](const DumpRecord& r) { rows.push_back(TableDumpLoader::toMapRow(r, columns)); });
    if (!ok || rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(rows.data());
    auto t1 = std::chrono::steady_clock::now();
    totalNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
  }
  double perLoadNs = totalNs / static_cast<double>(state.iterations());
  state.counters["ms"] = perLoadNs / 1e6;
  state.counters["x_reference"] = perLoadNs / referenceNs();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReferencePass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(referencePass(fullDump()));
  state.counters["ms"] = referenceNs() / 1e6;
}
BENCHMARK(BM_ReferencePass)->Unit(benchmark::kMillisecond);

// The parsers alone on the same text: what the loaders add on top of them.
void BM_TinyXmlParseOnly(benchmark::State& state) {
  const std::string& text = fullDump();
  for (auto _ : state) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(doc.RootElement());
  }
}
BENCHMARK(BM_TinyXmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_RapidXmlParseOnly(benchmark::State& state) {
  const std::string& text = fullDump();
  for (auto _ : state) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(buffer.data());
    benchmark::DoNotOptimize(doc.first_node());
  }
}
BENCHMARK(BM_RapidXmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_TableDumpTinyXml(benchmark::State& state) {
  runLoader(state, [](const std::string& text, const RecordSink& sink) {
    return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), "t_dict_bench.xml",
                                             TableDumpLoader::LogStyle::Named, sink);
  });
}
BENCHMARK(BM_TableDumpTinyXml)->Unit(benchmark::kMillisecond);

void BM_TableDumpRapidXml(benchmark::State& state) {
  runLoader(state, [](const std::string& text, const RecordSink& sink) {
    return TableDumpLoader::parseWithRapidXml(text, "t_dict_bench.xml", sink);
  });
}
BENCHMARK(BM_TableDumpRapidXml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
