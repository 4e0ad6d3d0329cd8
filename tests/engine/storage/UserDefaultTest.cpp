/*
 * Exercises UserDefault, a key-value store kept as XML in the writable folder: defaults,
 * conversions between types, escaping, damaged files and clean-up of leftover temporary files. The
 * fixture points FileUtils at a temporary folder, and the tests either set values or plant a file
 * there by hand. Dropping the singleton and asking for it again stands for a new run of the
 * program, so what is read afterwards comes from disk and not from memory. LogCapture tells apart
 * the cases that must stay silent from those that must report.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::UserDefault;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

class UserDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is dropped before FileUtils here and in TearDown. The writable path must be set
    // before the store is next used, because the settings file's path is built from it.
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dir.path());
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
  }
  // What a fresh run of the program would see.
  UserDefault* restart() {
    // FileUtils keeps its writable path, so the new store reads the same file. A pointer obtained
    // before this call must not be used after it; take the returned one.
    UserDefault::destroyInstance();
    return UserDefault::getInstance();
  }

  TempDir dir{"userdefault"};
};

TEST_F(UserDefaultTest, FileLivesInTheWritablePath) {
  EXPECT_EQ(UserDefault::getXMLFilePath(), dir.path() + "UserDefault.xml");
  UserDefault::getInstance();
  EXPECT_FALSE(dir.exists("UserDefault.xml"));  // reading alone writes nothing
}

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefault) {
  // An absent key is an ordinary case: whichever default comes back, nothing may be logged.
  LogCapture capture;
  UserDefault* ud = UserDefault::getInstance();
  EXPECT_FALSE(ud->getBoolForKey("showPermission"));
  EXPECT_TRUE(ud->getBoolForKey("showPermission", true));
  EXPECT_EQ(ud->getIntegerForKey("offline_time"), 0);
  EXPECT_EQ(ud->getIntegerForKey("offline_time", -5), -5);
  EXPECT_EQ(ud->getFloatForKey("f"), 0.0f);
  EXPECT_EQ(ud->getFloatForKey("f", 1.5f), 1.5f);
  EXPECT_EQ(ud->getDoubleForKey("d", 2.25), 2.25);
  EXPECT_EQ(ud->getStringForKey("puid"), "");
  EXPECT_EQ(ud->getStringForKey("puid", "none"), "none");
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(UserDefaultTest, EverySetterIsOnDiskAtOnceAndSurvivesARestart) {
  UserDefault* ud = UserDefault::getInstance();
  ud->setIntegerForKey("offline_time", 1700000123);
  // No flush: the file already holds it.
  EXPECT_NE(dir.read("UserDefault.xml").find("<entry key=\"offline_time\" value=\"1700000123\"/>"),
            std::string::npos);
  ud->setBoolForKey("showPermission", true);
  ud->setBoolForKey("selectSecret", false);
  ud->setFloatForKey("volume", 0.1f);
  ud->setDoubleForKey("ratio", 1.0 / 3.0);
  ud->setStringForKey("puid", "u-42");
  ud->setStringForKey("lastsid", "7");

  std::string file = dir.read("UserDefault.xml");
  EXPECT_EQ(file.find("<userDefault>") != std::string::npos, true) << file;
  EXPECT_NE(file.find("key=\"showPermission\" value=\"true\""), std::string::npos) << file;
  EXPECT_NE(file.find("key=\"selectSecret\" value=\"false\""), std::string::npos) << file;

  ud = restart();
  EXPECT_EQ(ud->getIntegerForKey("offline_time"), 1700000123);
  EXPECT_TRUE(ud->getBoolForKey("showPermission"));
  // The default is the opposite of the stored value, so a lost entry would read as true and fail.
  EXPECT_FALSE(ud->getBoolForKey("selectSecret", true));
  // Neither 0.1f nor 1.0 / 3.0 is exact in decimal, so equality holds only if enough digits are
  // written to rebuild the same bits.
  EXPECT_EQ(ud->getFloatForKey("volume"), 0.1f);
  EXPECT_EQ(ud->getDoubleForKey("ratio"), 1.0 / 3.0);
  EXPECT_EQ(ud->getStringForKey("puid"), "u-42");
  // Stored with the string setter and read as an integer: the getter converts the text, whichever
  // setter wrote it.
  EXPECT_EQ(ud->getIntegerForKey("lastsid"), 7);

  ud->setIntegerForKey("offline_time", -1);  // replace
  ud->deleteValueForKey("puid");
  // Deleting a key that was never set must leave the other entries as they are.
  ud->deleteValueForKey("never-set");
  ud = restart();
  EXPECT_EQ(ud->getIntegerForKey("offline_time"), -1);
  EXPECT_EQ(ud->getStringForKey("puid", "gone"), "gone");
}

TEST_F(UserDefaultTest, IntegersAndBoolsFollowTheStringRules) {
  UserDefault* ud = UserDefault::getInstance();
  struct Case {
    std::string stored;
    int asInt;
    bool asBool;
  };
  // The integer is read from the front of the text: blanks and a sign may lead, reading stops at
  // the first other character, and the result is held within INT_MIN and INT_MAX. So "3.9" gives 3
  // and "abc" gives 0. The bool is not derived from that integer: "abc" and "true" give 0 yet are
  // true, while "0" and "false" are false.
  const std::vector<Case> cases = {
      {"12abc", 12, true},          {"", 0, false},
      {"0", 0, false},              {"false", 0, false},
      {"true", 0, true},            {"  -42", -42, true},
      {"+7", 7, true},              {"abc", 0, true},
      {"3.9", 3, true},             {"99999999999", INT_MAX, true},
      {"-99999999999", INT_MIN, true}, {"2147483647", INT_MAX, true},
  };
  for (const auto& c : cases) {
    ud->setStringForKey("k", c.stored);
    // No row expects 555, so falling back to the default would show. Text without digits counts as
    // present and gives 0, not the default.
    EXPECT_EQ(ud->getIntegerForKey("k", 555), c.asInt) << "\"" << c.stored << "\"";
    // Passing the opposite of the expected answer as default makes any fallback fail.
    EXPECT_EQ(ud->getBoolForKey("k", !c.asBool), c.asBool) << "\"" << c.stored << "\"";
  }
}

TEST_F(UserDefaultTest, AwkwardTextRoundTrips) {
  // XML attribute values lose raw line breaks and tabs to normalisation, and XML 1.0 does not
  // allow most control characters, so these texts survive only if the store encodes them. The text
  // that already contains an escape must come back with it intact, not decoded once too often.
  const std::vector<std::string> texts = {
      "a & b < c > d \"quoted\" 'single'",
      "line one\nline two\r\n\ttabbed",
      "  leading and trailing spaces  ",
      "\xE4\xB8\xAD\xE6\x96\x87 text",
      "&amp; already escaped",
      "control \x01\x1f bytes",  // from a server-given name: must not spoil the file
      "not utf-8 \xff\xfe",
  };
  UserDefault* ud = UserDefault::getInstance();
  // All the texts share one file, so a single one that spoiled it would lose the others too.
  for (size_t i = 0; i < texts.size(); ++i) {
    ud->setStringForKey("text" + std::to_string(i), texts[i]);
  }
  // Keys are written as attributes as well and need the same escaping as values.
  ud->setStringForKey("key with \"quotes\" & <brackets>", "v");
  ud = restart();
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(ud->getStringForKey("text" + std::to_string(i)), texts[i]);
  }
  EXPECT_EQ(ud->getStringForKey("key with \"quotes\" & <brackets>"), "v");
}

TEST_F(UserDefaultTest, ExtremeNumbersRoundTrip) {
  UserDefault* ud = UserDefault::getInstance();
  ud->setIntegerForKey("min", INT_MIN);
  ud->setIntegerForKey("max", INT_MAX);
  // The smallest normal float and, below, the largest finite one: the ends where rounding in the
  // text form would underflow or overflow.
  ud->setFloatForKey("tiny", 1.17549435e-38f);
  ud->setFloatForKey("big", 3.40282347e38f);
  ud->setDoubleForKey("pi", M_PI);
  // Far below the range of float, so it would become zero if doubles passed through that type.
  ud->setDoubleForKey("neg", -1e-300);
  ud = restart();
  EXPECT_EQ(ud->getIntegerForKey("min"), INT_MIN);
  EXPECT_EQ(ud->getIntegerForKey("max"), INT_MAX);
  EXPECT_EQ(ud->getFloatForKey("tiny"), 1.17549435e-38f);
  EXPECT_EQ(ud->getFloatForKey("big"), 3.40282347e38f);
  EXPECT_EQ(ud->getDoubleForKey("pi"), M_PI);
  EXPECT_EQ(ud->getDoubleForKey("neg"), -1e-300);
}

TEST_F(UserDefaultTest, CorruptFilesGiveAnEmptyStoreAndOneLine) {
  // Two of these hold a complete entry for "a", one in a file cut short and one under the wrong
  // root element. Neither may be salvaged: the check below expects the default -1, not 1.
  const std::vector<std::string> corrupt = {
      "garbage",
      "<userDefault><entry key=\"a\" value=\"1\"/>",  // cut short
      "<settings><entry key=\"a\" value=\"1\"/></settings>",
      "",
      std::string("\0\0\0\0", 4),
  };
  for (const auto& bytes : corrupt) {
    dir.write("UserDefault.xml", bytes);
    // Capturing starts before the restart so that a line logged while the store loads is counted.
    LogCapture capture;
    UserDefault* ud = restart();
    EXPECT_EQ(ud->getIntegerForKey("a", -1), -1);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind("UserDefault: corrupt settings file " + dir.path() +
                                           "UserDefault.xml",
                                       0),
              0u)
        << capture.lines()[0];
    // The next setter replaces it with a good file.
    ud->setIntegerForKey("b", 2);
    // Another restart proves that the good file reached the disk, not just the store in memory.
    EXPECT_EQ(restart()->getIntegerForKey("b"), 2);
  }
}

TEST_F(UserDefaultTest, EntriesWithoutAKeyAreSkipped) {
  // The XML is well formed, so odd entries are passed over one by one without a log line and the
  // good one after them is still read.
  dir.write("UserDefault.xml",
            "<userDefault><entry value=\"x\"/><entry key=\"novalue\"/>"
            "<other key=\"o\" value=\"1\"/><entry key=\"ok\" value=\"5\"/></userDefault>");
  LogCapture capture;
  UserDefault* ud = restart();
  EXPECT_EQ(ud->getIntegerForKey("ok"), 5);
  // An entry with a key but no value counts as present and reads as empty text, so the default "d"
  // is not used.
  EXPECT_EQ(ud->getStringForKey("novalue", "d"), "");
  // Only entry elements count, whatever attributes another element carries.
  EXPECT_EQ(ud->getIntegerForKey("o", -1), -1);
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace

namespace {

// The id of a process that has ended (and been reaped).
long endedPid() {
  // An ended child keeps its id until it is reaped, so the wait must finish before the id can pass
  // for that of a process that is gone.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output the child inherited from the test process.
  if (child == 0) ::_exit(0);
  int status;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

}  // namespace

TEST_F(UserDefaultTest, TempFilesOfAnInterruptedWriteAreRemovedAtStart) {
  const std::string dead = std::to_string(endedPid());
  const std::string self = std::to_string(static_cast<long>(::getpid()));
  dir.write("UserDefault.xml",
            "<?xml version=\"1.0\"?>\n<userDefault><entry key=\"k\" value=\"v\"/></userDefault>\n");
  // Left by a killed writer: removed.
  dir.write("UserDefault.xml.tmp." + dead + ".0", "<userDefault>half");
  dir.write("UserDefault.xml.tmp." + dead + ".17", "");
  // Of this process's id but of no write of it: an earlier process had the
  // id. Removed.
  dir.write("UserDefault.xml.tmp." + self + ".5", "x");
  // A writer that still runs (init; a write of this process, which holds its
  // file locked) and names that are not the store's temporary files: kept.
  dir.write("UserDefault.xml.tmp.1.3", "x");
  // The files numbered 4 and 5 both carry this process's id; the lock is what tells the write in
  // progress from the leftover. It lasts as long as this descriptor is open, so the descriptor is
  // closed only after the checks.
  const int inProgress = ::open(dir.write("UserDefault.xml.tmp." + self + ".4", "x").c_str(), O_RDONLY);
  ASSERT_GE(inProgress, 0);
  ASSERT_EQ(::flock(inProgress, LOCK_EX), 0);
  // Near misses: no counter after the id, something after the counter, and another file's name in
  // front.
  dir.write("UserDefault.xml.tmp." + dead, "x");
  dir.write("UserDefault.xml.tmp." + dead + ".4.bak", "x");
  dir.write("Other.xml.tmp." + dead + ".0", "x");
  LogCapture capture;
  // SetUp leaves the store unmade, so this first use finds all the files laid out above.
  UserDefault* ud = UserDefault::getInstance();
  EXPECT_EQ(ud->getStringForKey("k"), "v");
  EXPECT_FALSE(dir.exists("UserDefault.xml.tmp." + dead + ".0"));
  EXPECT_FALSE(dir.exists("UserDefault.xml.tmp." + dead + ".17"));
  EXPECT_FALSE(dir.exists("UserDefault.xml.tmp." + self + ".5"));
  EXPECT_TRUE(dir.exists("UserDefault.xml.tmp.1.3"));
  EXPECT_TRUE(dir.exists("UserDefault.xml.tmp." + self + ".4"));
  EXPECT_TRUE(dir.exists("UserDefault.xml.tmp." + dead));
  EXPECT_TRUE(dir.exists("UserDefault.xml.tmp." + dead + ".4.bak"));
  EXPECT_TRUE(dir.exists("Other.xml.tmp." + dead + ".0"));
  // One line for each file removed: numbers 0 and 17 of the ended process and 5 of this one.
  EXPECT_EQ(capture.count("left by an interrupted write"), 3u);
  ::close(inProgress);
}
