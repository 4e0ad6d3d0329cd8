// The armature store over real files: read once, lookups, removal, and a
// malformed or missing file adding nothing.

#include <gtest/gtest.h>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class ArmatureDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path()); }
  void TearDown() override {
    ArmatureDataManager::destroyInstance();
    FileUtils::destroyInstance();
  }
  void write(const std::string& name, const std::string& text) { dir_.write(name, text); }
  testsupport::TempDir dir_;
};

}  // namespace

TEST_F(ArmatureDataManagerTest, ReadsAFileOnceAndAnswersByName) {
  write("a.ExportJson", R"({"armatures": [{"name": "tank", "width": 10}]})");
  auto* m = ArmatureDataManager::getInstance();
  m->addArmatureFileInfo("a.ExportJson");
  ASSERT_TRUE(m->getAnimationData("tank"));
  EXPECT_FLOAT_EQ(m->getAnimationData("tank")->width, 10);
  EXPECT_EQ(m->getAnimationData("tank@2"), nullptr);

  // The file changes on disk, but a path already added is not read again.
  write("a.ExportJson", R"({"armatures": [{"name": "tank", "width": 99}]})");
  m->addArmatureFileInfo("a.ExportJson");
  EXPECT_FLOAT_EQ(m->getAnimationData("tank")->width, 10);

  // Removing the file forgets its armatures, and adding it reads it anew;
  // data shared before the removal stays valid.
  auto kept = m->shareAnimationData("tank");
  m->removeArmatureFileInfo("a.ExportJson");
  EXPECT_EQ(m->getAnimationData("tank"), nullptr);
  EXPECT_FLOAT_EQ(kept->width, 10);
  m->addArmatureFileInfo("a.ExportJson");
  EXPECT_FLOAT_EQ(m->getAnimationData("tank")->width, 99);
}

TEST_F(ArmatureDataManagerTest, MissingOrMalformedFileAddsNothing) {
  write("bad.ExportJson", R"({"armatures": [{"name": "ok"}, {"name": 3}]})");
  auto* m = ArmatureDataManager::getInstance();
  testsupport::LogCapture logs;
  m->addArmatureFileInfo("missing.ExportJson");
  m->addArmatureFileInfo("bad.ExportJson");
  EXPECT_EQ(m->getAnimationData("ok"), nullptr);
  EXPECT_EQ(logs.lines(),
            (std::vector<std::string>{
                "Armature file missing.ExportJson: cannot read",
                "Armature file bad.ExportJson: armature 1: \"name\" is not a string"}));
  // A fixed file is read on the next call.
  write("bad.ExportJson", R"({"armatures": [{"name": "ok"}]})");
  m->addArmatureFileInfo("bad.ExportJson");
  EXPECT_TRUE(m->getAnimationData("ok"));
}

TEST_F(ArmatureDataManagerTest, RemovingAFileKeepsNamesALaterFileReplaced) {
  write("one.ExportJson", R"({"armatures": [{"name": "a", "width": 1}, {"name": "b"}]})");
  write("two.ExportJson", R"({"armatures": [{"name": "a", "width": 2}]})");
  auto* m = ArmatureDataManager::getInstance();
  m->addArmatureFileInfo("one.ExportJson");
  m->addArmatureFileInfo("two.ExportJson");
  EXPECT_FLOAT_EQ(m->getAnimationData("a")->width, 2);
  m->removeArmatureFileInfo("one.ExportJson");
  EXPECT_EQ(m->getAnimationData("b"), nullptr);
  ASSERT_TRUE(m->getAnimationData("a"));
  EXPECT_FLOAT_EQ(m->getAnimationData("a")->width, 2);
}
