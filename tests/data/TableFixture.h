#pragma once
// Shared by the table tests: table-dump text built from rows, and a fixture
// that points the resource search path at a temporary folder, so each table
// loads a "config/<file>" written by the test through its real create().

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"
#include "support/TempDir.h"

namespace tabletest {

using Field = std::pair<std::string, std::string>;
using Row = std::vector<Field>;

// A table dump with a structure section before the data, as the dumps carry.
// An empty value is written as an empty element (a NULL column).
inline std::string dump(const std::vector<Row>& rows) {
  std::string t =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
      "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
      "<table_data name=\"t\">\n";
  for (const auto& row : rows) {
    t += "<row>";
    for (const auto& f : row) {
      t += f.second.empty() ? "<field name=\"" + f.first + "\"/>"
                            : "<field name=\"" + f.first + "\">" + f.second + "</field>";
    }
    t += "</row>\n";
  }
  return t + "</table_data></database></mysqldump>\n";
}

class TableTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene_ = env.runScene();
    engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
  }

  void write(const std::string& name, const std::string& text) {
    dir_.write("config/" + name, text);
  }
  // Creates the table as the main scene does: added only when it exists.
  template <class T>
  T* load(const std::string& file, const std::string& text) {
    write(file, text);
    T* table = T::create();
    if (table) scene_->addChild(table);
    return table;
  }

  testsupport::TempDir dir_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace tabletest
