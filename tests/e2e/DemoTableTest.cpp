// The README's table of named demos against the demos themselves: every
// demo the table lists has its script in the scenarios folder, every script
// there has its row, and a row that says the demo runs "on its own
// scenario" is the row of a demo with a scenario beside its script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct DemoRow {
  std::string name;
  std::string shows;  // the second cell: what it shows
};

// The rows of the table under the README's "### Demos" heading, up to the
// next heading: lines "| `name` | what it shows | ... |". A row whose first
// cell is not one name in backticks is a failure of its own.
std::vector<DemoRow> readmeDemoRows(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "missing " << path;
  std::vector<DemoRow> rows;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      inSection = line == "### Demos";
      continue;
    }
    if (!inSection || line.rfind("|", 0) != 0) continue;
    std::vector<std::string> cells;
    size_t at = 1;
    for (size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
      std::string cell = line.substr(at, bar - at);
      const size_t first = cell.find_first_not_of(' ');
      const size_t last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      at = bar + 1;
    }
    if (cells.empty() || cells[0] == "demo" || cells[0].find_first_not_of("- ") == std::string::npos)
      continue;  // the header and its rule
    const std::string& name = cells[0];
    if (name.size() < 3 || name.front() != '`' || name.back() != '`' ||
        name.find('`', 1) != name.size() - 1) {
      ADD_FAILURE() << "a row of the demos table without one demo name in backticks: " << line;
      continue;
    }
    rows.push_back({name.substr(1, name.size() - 2), cells.size() > 1 ? cells[1] : ""});
  }
  return rows;
}

// The names of the files of `folder` ending in `suffix`, without it.
std::set<std::string> namesEndingIn(const std::string& folder, const std::string& suffix) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.insert(file.substr(0, file.size() - suffix.size()));
  }
  return names;
}

// Disabled until the README's table lists the fights and reports demos; its
// rows and this test go in together.
TEST(DemoTableTest, TheReadmeListsEveryNamedDemoOnceAndNoOtherAndSaysWhichHasItsOwnScenario) {
  const std::vector<DemoRow> rows = readmeDemoRows(GAME_README);
  const std::set<std::string> scripts = namesEndingIn(GAME_NAMED_DEMOS, ".script");
  const std::set<std::string> scenarios = namesEndingIn(GAME_NAMED_DEMOS, ".txt");
  ASSERT_FALSE(scripts.empty()) << "no demo scripts in " GAME_NAMED_DEMOS;
  std::map<std::string, int> listed;
  for (const DemoRow& row : rows) {
    SCOPED_TRACE(row.name);
    ++listed[row.name];
    EXPECT_EQ(scripts.count(row.name), 1u) << "listed, but there is no " << row.name << ".script";
    // `make run DEMO=<name>` takes <name>.txt when there is one, else the
    // default scenario: the row says which.
    EXPECT_EQ(row.shows.rfind("on its own scenario", 0) == 0, scenarios.count(row.name) == 1)
        << row.shows;
  }
  for (const std::string& name : scripts) EXPECT_EQ(listed[name], 1) << name << ".script";
}

}  // namespace
