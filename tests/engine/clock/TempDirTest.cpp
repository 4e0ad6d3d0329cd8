/*
 * Checks that a temporary directory starts empty at an absolute path of its own, keeps file bytes
 * intact and disappears with its object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

using testsupport::TempDir;

TEST(TempDir, IsFreshAndRemovedAfterwards) {
  std::string kept;
  {
    TempDir a;
    TempDir b;
    EXPECT_NE(a.path(), b.path());
    ASSERT_FALSE(a.path().empty());
    EXPECT_EQ(a.path().back(), '/');
    EXPECT_EQ(a.path().front(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(a.path()));
    EXPECT_TRUE(std::filesystem::is_empty(a.path()));
    // The explicit length 3 keeps the embedded zero byte; without it the string would stop after
    // "a".
    std::string bytes("a\0b", 3);
    a.write("sub/dir/file.bin", bytes);
    EXPECT_TRUE(a.exists("sub/dir/file.bin"));
    EXPECT_EQ(a.read("sub/dir/file.bin"), bytes);
    EXPECT_EQ(a.read("missing"), "");
    kept = a.path();
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}
