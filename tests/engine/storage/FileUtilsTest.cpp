/*
 * Tests file lookup, reading and writing on real temporary folders. A name is tried against an
 * ordered list of search paths that contains the resource root, and an unresolved name gives an
 * empty result rather than an error. Each test starts with a new FileUtils whose root and writable
 * folder lie in their own temporary directories. Later tests cover large files, files without a
 * known length, whole-file replacement and use from two threads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::Data;
using engine::FileUtils;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  // Drops any instance left by an earlier test, so that search paths and roots do not carry over.
  // The writable path is passed without a closing slash on purpose; a test below relies on it.
  void SetUp() override {
    FileUtils::destroyInstance();
    fu = FileUtils::getInstance();
    fu->setDefaultResourceRootPath(root.path());
    fu->setWritablePath(writable.path() + "save");
  }
  void TearDown() override { FileUtils::destroyInstance(); }

  // As members, the folders are removed only after TearDown has destroyed the FileUtils that
  // points at them.
  TempDir root{"fu-root"};
  TempDir writable{"fu-writable"};
  FileUtils* fu = nullptr;
};

TEST_F(FileUtilsTest, DefaultListIsTheResourceRoot) {
  EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{root.path()});
  root.write("config/a.xml", "packaged");
  EXPECT_EQ(fu->fullPathForFilename("config/a.xml"), root.path() + "config/a.xml");
  EXPECT_TRUE(fu->isFileExist("config/a.xml"));
}

TEST_F(FileUtilsTest, FrontPathWinsAndRootStaysLast) {
  root.write("config/a.xml", "packaged");
  root.write("config/b.xml", "packaged b");
  root.write("upd/config/a.xml", "updated");
  TempDir other("fu-other");
  other.write("config/c.xml", "other");

  // The relative "upd" is taken from the resource root, gets a closing slash and goes to the
  // front. a.xml then comes from upd/, while b.xml, which upd/ lacks, falls through to the root.
  fu->addSearchPath("upd", true);
  EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root.path() + "upd/", root.path()}));
  EXPECT_EQ(fu->getStringFromFile("config/a.xml"), "updated");
  EXPECT_EQ(fu->getStringFromFile("config/b.xml"), "packaged b");

  // The update check adds the same folder on every run: it never appears twice.
  fu->addSearchPath(root.path() + "upd/", true);
  // The absolute spelling is recognised as the entry that "upd" produced, so the list stays at
  // two.
  EXPECT_EQ(fu->getSearchPaths().size(), 2u);

  // setSearchPaths keeps the root reachable even when the caller leaves it out.
  fu->setSearchPaths({other.path(), "upd/"});
  EXPECT_EQ(fu->getSearchPaths(),
            (std::vector<std::string>{other.path(), root.path() + "upd/", root.path()}));
  EXPECT_EQ(fu->getStringFromFile("config/c.xml"), "other");
  EXPECT_EQ(fu->getStringFromFile("config/b.xml"), "packaged b");

  // Get, prepend, set: the usual round trip does not duplicate anything.
  auto paths = fu->getSearchPaths();
  paths.insert(paths.begin(), writable.path());
  fu->setSearchPaths(paths);
  // The four are the writable folder, the other folder, upd/ and the root. The root was already in
  // the list that was passed in and is not appended again.
  EXPECT_EQ(fu->getSearchPaths().size(), 4u);
  EXPECT_EQ(fu->getSearchPaths().back(), root.path());

  // Back-added paths come after the root.
  fu->setSearchPaths({});
  // An empty list leaves just the root, and without the second argument a path is added at the
  // back.
  fu->addSearchPath(other.path());
  EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{root.path(), other.path()}));
}

TEST_F(FileUtilsTest, UnresolvedNamesGiveEmptyNeverTheName) {
  LogCapture capture;
  root.write("dir/file.txt", "x");
  // Besides absent names, the list holds the empty name and folders, relative and absolute: a
  // folder exists on disk but does not count as a file.
  const std::vector<std::string> missing = {
      "", "missing.png", "dir", "dir/", "/definitely/not/here.txt", root.path() + "dir",
  };
  for (const auto& name : missing) {
    EXPECT_EQ(fu->fullPathForFilename(name), "") << name;
    EXPECT_FALSE(fu->isFileExist(name)) << name;
    EXPECT_EQ(fu->getStringFromFile(name), "") << name;
    EXPECT_TRUE(fu->getDataFromFile(name).isNull()) << name;
  }
  // An existing absolute name comes back as it is.
  std::string abs = root.path() + "dir/file.txt";
  EXPECT_EQ(fu->fullPathForFilename(abs), abs);
  // A miss is an ordinary answer and is not logged.
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(FileUtilsTest, NamesAreNormalisedAndCannotLeaveTheirFolder) {
  LogCapture capture;
  root.write("maps/m.tmx", "map");
  root.write("tiles/t.tsx", "tileset");
  writable.write("secret.txt", "secret");
  // A ".." is fine as long as the name stays inside: "maps/.." cancels out and leaves tiles/t.tsx.
  // The next line does the same for "./" and a doubled slash.
  EXPECT_EQ(fu->fullPathForFilename("maps/../tiles/t.tsx"), root.path() + "tiles/t.tsx");
  EXPECT_EQ(fu->fullPathForFilename("./maps//m.tmx"), root.path() + "maps/m.tmx");
  EXPECT_EQ(capture.lines().size(), 0u);

  // A relative name from a downloaded list must not reach files outside the
  // search paths.
  std::string escape = "../" +
                       std::filesystem::path(writable.path()).parent_path().filename().string() +
                       "/secret.txt";
  // The temporary path ends in a slash, so parent_path() only strips that slash and filename()
  // then gives the folder's own name. The result is "../<folder>/secret.txt", one level above the
  // root.
  EXPECT_EQ(fu->fullPathForFilename(escape), "");
  // The first ".." cancels "config" and the second climbs above the root, so the name is refused
  // although it starts with an ordinary folder.
  EXPECT_EQ(fu->getStringFromFile("config/../../etc/passwd"), "");
  EXPECT_EQ(capture.count("FileUtils: refusing a name that leaves its folder: "), 2u);
}

TEST_F(FileUtilsTest, DataKeepsEveryByte) {
  std::string bytes;
  // All 256 byte values and three closing zeros, 259 bytes in all. Code that treats the content as
  // a C string would stop at the very first byte.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += std::string(3, '\0');
  root.write("bin/all.bytes", bytes);
  Data d = fu->getDataFromFile("bin/all.bytes");
  ASSERT_EQ(d.getSize(), bytes.size());
  EXPECT_EQ(d.toString(), bytes);
  EXPECT_EQ(fu->getStringFromFile("bin/all.bytes"), bytes);

  root.write("empty.txt", "");
  EXPECT_TRUE(fu->isFileExist("empty.txt"));
  // An empty file gives the same null Data as a missing one, so isFileExist() is the way to tell
  // them apart.
  EXPECT_TRUE(fu->getDataFromFile("empty.txt").isNull());
  EXPECT_EQ(fu->getDataFromFile("empty.txt").getBytes(), nullptr);
}

// A file of megabytes (a full-size table) reads whole; so does one whose
// length the system does not know ahead (it gives 0), read to its end.
TEST_F(FileUtilsTest, LargeFilesAndFilesWithoutALengthReadWhole) {
  std::string big;
  // The pattern repeats every 23 bytes, which does not divide a power-of-two buffer size, so a
  // lost or repeated block would shift the letters and show up in the comparison.
  for (int i = 0; i < 3 * 1024 * 1024 + 5; ++i) big.push_back(static_cast<char>('a' + i % 23));
  root.write("config/big.xml", big);
  EXPECT_EQ(fu->getDataFromFile("config/big.xml").toString(), big);
  EXPECT_EQ(fu->getStringFromFile("config/big.xml"), big);

  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  // Makes sure that the precondition holds: the system reports a length of 0 although the file has
  // content, so a reader that trusts the length would return nothing.
  ASSERT_EQ(st.st_size, 0);
  fu->setDefaultResourceRootPath("/proc/self/");
  const std::string status = fu->getStringFromFile("status");
  EXPECT_NE(status.find("VmRSS:"), std::string::npos);
  EXPECT_NE(fu->getDataFromFile("status").toString().find("VmRSS:"), std::string::npos);
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInSlash) {
  std::string path = fu->getWritablePath();
  // SetUp passed "save" without a slash. The getter adds it, so callers can append a file name
  // directly, and the folder exists by then.
  EXPECT_EQ(path, writable.path() + "save/");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FileUtilsTest, AtomicWritesReplaceWholeFiles) {
  std::string target = fu->getWritablePath() + "mail_read_flag.config";
  const unsigned char first[] = {1, 0, 0, 0, 7, 0, 0, 0};
  ASSERT_TRUE(fu->writeDataToFile(Data(first, sizeof first), target));
  EXPECT_EQ(fu->getDataFromFile(target).getSize(), sizeof first);
  // Shorter than the first content, 4 bytes after 8, so leftovers of the old file would be
  // noticed.
  const unsigned char second[] = {0, 0, 0, 0};
  ASSERT_TRUE(fu->writeDataToFile(Data(second, sizeof second), target));
  EXPECT_EQ(fu->getDataFromFile(target).toString(), std::string(4, '\0'));
  // Writing an empty string leaves an existing file of length 0; it does not delete the target.
  ASSERT_TRUE(fu->writeStringToFile("", target));
  EXPECT_TRUE(fu->isFileExist(target));
  EXPECT_EQ(fu->getStringFromFile(target), "");
  // No temporary file is left beside it.
  size_t entries = 0;
  // Counts whatever is in the folder, so the check does not depend on how a temporary file would
  // be named.
  for (const auto& e : std::filesystem::directory_iterator(fu->getWritablePath())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(FileUtilsTest, FailedWritesReturnFalseAndLogOnce) {
  LogCapture capture;
  std::string target = fu->getWritablePath() + "no/such/folder/file.bin";
  // Three kinds of failure: parent folders that do not exist and are not created, a target that is
  // a folder, and an empty name. Each logs one line.
  EXPECT_FALSE(fu->writeStringToFile("x", target));
  EXPECT_FALSE(fu->writeStringToFile("x", fu->getWritablePath()));
  EXPECT_FALSE(fu->writeStringToFile("x", ""));
  EXPECT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.count("FileUtils: cannot write "), 3u);
}

// A worker reads files and prepends a search path while the main thread reads.
TEST_F(FileUtilsTest, ConcurrentReadsAndSearchPathChanges) {
  root.write("config/a.xml", "packaged");
  root.write("upd/config/a.xml", "updated");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      std::string s = fu->getStringFromFile("config/a.xml");
      // Either version is right, depending on whether upd/ is in the list at that moment. What
      // counts as bad is anything else, such as an empty result from a half-changed list.
      if (s != "packaged" && s != "updated") ++bad;
    }
  });
  for (int i = 0; i < 500; ++i) {
    // Each round saves the list, puts upd/ in front and restores the list, so the paths change
    // twice per round while the reader is running.
    auto paths = fu->getSearchPaths();
    fu->addSearchPath(root.path() + "upd/", true);
    fu->setSearchPaths(paths);
  }
  stop = true;
  // The thread must end before its count is compared and before TearDown destroys the instance it
  // reads from.
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
