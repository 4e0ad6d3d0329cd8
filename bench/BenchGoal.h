#pragma once
// How every bench states its goals, the same in every program: the figure,
// the goal with the way it reads ("at most" or "at least") and its unit, and
// "met" or "missed". A run's goals go into its label
//   "time 2.71 ms/s, at most 2.00: missed; instructions 0.98 G, at most 1.00: met"
// and each goal's last figure into the closing table the program prints as it
// ends:
//   ---- goals
//   BattleMinute/60  time          2.71 ms/s   at most 2.00   missed
// Included by one bench program each; main thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace benchgoal {

enum class Way { AtMost, AtLeast };

inline bool met(double figure, Way way, double goal) {
  return way == Way::AtMost ? figure <= goal : figure >= goal;
}

inline const char* wayText(Way way) { return way == Way::AtMost ? "at most" : "at least"; }

// The goals of the program, in the order first reported; a goal reported
// again (the library runs a bench more than once) keeps its last figure.
class Table {
 public:
  struct Row {
    std::string bench;
    std::string what;
    double figure;
    Way way;
    double goal;
    std::string unit;
  };

  static Table& instance() {
    static Table table;
    return table;
  }

  void record(Row row) {
    for (Row& r : rows_)
      if (r.bench == row.bench && r.what == row.what) {
        r = std::move(row);
        return;
      }
    rows_.push_back(std::move(row));
  }

  ~Table() {
    if (rows_.empty()) return;
    size_t benchWidth = 0, whatWidth = 0;
    for (const Row& r : rows_) {
      benchWidth = std::max(benchWidth, r.bench.size());
      whatWidth = std::max(whatWidth, r.what.size());
    }
    std::printf("---- goals\n");
    for (const Row& r : rows_) {
      const std::string figure = format(r.figure) + (r.unit.empty() ? "" : " " + r.unit);
      std::printf("%-*s  %-*s  %14s   %-8s %-10s %s\n", static_cast<int>(benchWidth),
                  r.bench.c_str(), static_cast<int>(whatWidth), r.what.c_str(), figure.c_str(),
                  wayText(r.way), format(r.goal).c_str(), met(r.figure, r.way, r.goal) ? "met" : "missed");
    }
    std::fflush(stdout);
  }

  // Three significant digits, whatever the size.
  static std::string format(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
  }

 private:
  Table() = default;
  std::vector<Row> rows_;
};

// The goals of one run of a bench: add each, and the label and the closing
// table get them when the run's state is let go.
class Goals {
 public:
  // `bench`: the name the table shows (the bench and its arguments).
  Goals(benchmark::State& state, std::string bench) : state_(state), bench_(std::move(bench)) {}
  Goals(const Goals&) = delete;
  Goals& operator=(const Goals&) = delete;

  // Returns whether the goal is met.
  bool add(const std::string& what, double figure, Way way, double goal, const std::string& unit) {
    const bool ok = met(figure, way, goal);
    if (!label_.empty()) label_ += "; ";
    label_ += what + " " + Table::format(figure) + (unit.empty() ? "" : " " + unit) + ", " +
              wayText(way) + " " + Table::format(goal) + ": " + (ok ? "met" : "missed");
    Table::instance().record({bench_, what, figure, way, goal, unit});
    return ok;
  }

  // More words after the goals (what the figure is made of).
  void note(const std::string& text) { note_ = text; }

  ~Goals() {
    state_.SetLabel(note_.empty() ? label_ : label_.empty() ? note_ : label_ + "; " + note_);
  }

 private:
  benchmark::State& state_;
  const std::string bench_;
  std::string label_;
  std::string note_;
};

}  // namespace benchgoal
