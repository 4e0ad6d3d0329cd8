// The read flags file: its bytes, loading and merging, the clean-up against
// the current mails, malformed files, failed writes and a kill mid-save; and
// the panel's unsaved mark around the closing slide.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ChatKit.h"
#include "engine/storage/FileUtils.h"
#include "social/CReadEmailConfig.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;

// Builds the bytes a flags file should have: each word as four bytes, lowest first, on any host.
// Going through unsigned keeps the shifts well defined for negative words, so -1 gives four 0xff
// bytes and 40 gives 28 00 00 00 in hex.
std::string le(std::vector<int32_t> words) {
  std::string out;
  for (int32_t w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xff));
  }
  return out;
}

msg::mail_info mail(int id) {
  msg::mail_info m;
  m.set_id(id);
  m.set_type(1);
  return m;
}

// The flags are a singleton shared by all cases in the process, so the set is emptied before and
// after each one.
class MailFlags : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    empty();
  }
  void TearDown() override {
    empty();
    ChatTest::TearDown();
  }
  static void empty() {
    CReadEmailConfig* flags = CReadEmailConfig::getInstance();
    // A copy, because delMailData changes the set during the loop. This clears memory alone; the
    // file keeps its content until saveData.
    const std::set<int> all = flags->ids();
    for (int id : all) flags->delMailData(id);
  }
  static CReadEmailConfig* flags() { return CReadEmailConfig::getInstance(); }
  // Serves both as the file's name in the writable folder and as the text looked for in the log.
  const char* name = "mail_read_flag.config";
};

TEST_F(MailFlags, TheFileSitsInTheWritableFolderAndHoldsTheCountThenTheIdsAscending) {
  EXPECT_EQ(CReadEmailConfig::filePath(), env.writable().file(name));
  // Out of order and with 0 and -3 among them: the written count is 3, for the ids that remain,
  // not 5 for those added.
  for (int id : {40, 5, 12, 0, -3}) flags()->addMailData(id);
  EXPECT_FALSE(env.writable().exists(name)) << "adding only changes the set";
  ASSERT_TRUE(flags()->saveData());
  EXPECT_EQ(env.writable().read(name), le({3, 5, 12, 40})) << "ids <= 0 are never written";
  empty();
  ASSERT_TRUE(flags()->saveData());
  // An empty set still writes its count of 0, so ids saved earlier don't survive in the file.
  EXPECT_EQ(env.writable().read(name), le({0}));
}

TEST_F(MailFlags, AMissingFileLoadsNothingAndLoadingTwiceMerges) {
  flags()->addMailData(7);
  EXPECT_TRUE(flags()->loadData());
  EXPECT_EQ(flags()->ids(), (std::set<int>{7}));
  // The count of 3 includes the -2, which is read and then skipped. With 7 already in memory, the
  // result is 5, 7 and 12.
  env.writable().write(name, le({3, 5, -2, 12}));
  EXPECT_TRUE(flags()->loadData());
  EXPECT_TRUE(flags()->loadData());
  EXPECT_EQ(flags()->ids(), (std::set<int>{5, 7, 12})) << "merged, once each, ids <= 0 skipped";
}

TEST_F(MailFlags, TheCleanUpDropsIdsOfGoneMailsAndRewritesOnlyWhenItDrops) {
  IPublicData::m_mail_list = {mail(5)};
  // An id is kept if either list has it: 5 through the mails and 12 through the notices. The first
  // word of the file below is the count, so 40 is the one id dropped.
  IPublicData::m_legion_notice_list = {mail(12)};
  env.writable().write(name, le({3, 5, 12, 40}));
  flags()->initData();
  EXPECT_EQ(flags()->ids(), (std::set<int>{5, 12}));
  EXPECT_EQ(env.writable().read(name), le({2, 5, 12}));
  // Nothing to drop: the file stays as it is, even when it differs.
  env.writable().write(name, le({1, 5}));
  flags()->clearUselessData();
  EXPECT_EQ(env.writable().read(name), le({1, 5}));
  EXPECT_EQ(flags()->ids(), (std::set<int>{5, 12}));
}

TEST_F(MailFlags, AMalformedFileLoadsTheWholeIdsPresentAtMostTheCountWithOneLogLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::set<int> loaded;
  };
  // The count is an upper limit and the bytes present are the other. A count of 2 followed by one
  // whole id and half of another loads just the whole one, and a count of 1 before two ids loads
  // the first. A negative count loads none.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"half a count", std::string("\x02\x00", 2), {}},
      {"negative count", le({-1, 5, 6}), {}},
      {"most negative count", le({INT32_MIN, 5}), {}},
      {"fewer ids than the count", le({3, 5, 6}), {5, 6}},
      {"a huge count", le({0x7fffffff, 9}), {9}},
      {"a cut id", le({2, 5}) + std::string("\x06\x00", 2), {5}},
      {"more ids than the count", le({1, 5, 6}), {5}},
      {"a stray byte", le({0}) + "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    empty();
    env.writable().write(name, c.bytes);
    // Made anew for each case, so the single line expected belongs to this load. Damage is logged,
    // yet loadData still returns true.
    testsupport::LogCapture log;
    EXPECT_TRUE(flags()->loadData());
    EXPECT_EQ(flags()->ids(), c.loaded);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(name), 1u);
  }
  empty();
  env.writable().write(name, le({2, 5, 6}));
  testsupport::LogCapture log;
  EXPECT_TRUE(flags()->loadData());
  EXPECT_TRUE(log.lines().empty()) << "a sound file is read quietly";
}

TEST_F(MailFlags, AnUnwritableFolderReportsTheFailedSaveAndKeepsTheSet) {
  env.writable().write("not_a_folder", "x");
  engine::FileUtils::getInstance()->setWritablePath(env.writable().file("not_a_folder/"));
  flags()->addMailData(5);
  testsupport::LogCapture log;
  EXPECT_FALSE(flags()->saveData());
  EXPECT_EQ(log.count(name), 1u) << "one line names the file";
  EXPECT_EQ(flags()->ids(), (std::set<int>{5}));
  // The checks above are not fatal, so a failure among them still reaches this restoring of the
  // path.
  engine::FileUtils::getInstance()->setWritablePath(env.writable().path());
}

TEST_F(MailFlags, AKillWhileSavingLeavesOneWholeSet) {
  // The two sets differ in length, 16 bytes against 12, and share no id, so a cut or mixed file
  // equals neither.
  const std::string first = le({3, 1, 2, 3});
  const std::string second = le({2, 4, 5});
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // The child works on its own copy of the set, leaving the parent's alone; the file is what
    // they share. Its loop never ends, so it can't run on into the rest of the tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Two sets in turn, as fast as the disk takes them, until killed.
      for (;;) {
        empty();
        for (int id : {1, 2, 3}) flags()->addMailData(id);
        flags()->saveData();
        empty();
        for (int id : {4, 5}) flags()->addMailData(id);
        flags()->saveData();
      }
    }
    // Let the child reach its loop; the kill lands wherever it is.
    while (!env.writable().exists(name)) usleep(1000);
    // The waits grow from 2 to 14 milliseconds over the five rounds, so the kills fall at
    // different points of the saving.
    usleep(2000 + 3000 * round);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // SIGKILL can't be caught, so the child gets no chance to tidy up. Waiting for its end makes
    // sure nothing is still writing when the file is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string bytes = env.writable().read(name);
    EXPECT_TRUE(bytes == first || bytes == second) << bytes.size() << " bytes";
  }
}

TEST_F(MailFlags, TheClosingSlideSavesTheNewlyReadAndAFailedSaveKeepsTheMark) {
  CChatLayer* chat = panel();
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  ASSERT_TRUE(chat->isOpen());
  chat->markMailRead(21);
  EXPECT_TRUE(chat->hasUnsavedReadFlags());
  env.writable().write("not_a_folder", "x");
  engine::FileUtils::getInstance()->setWritablePath(env.writable().file("not_a_folder/"));
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  ASSERT_FALSE(chat->isOpen());
  EXPECT_TRUE(chat->hasUnsavedReadFlags()) << "the next close tries again";
  engine::FileUtils::getInstance()->setWritablePath(env.writable().path());
  // The same button opens and closes: this tap opens the panel, and the next one closes it and
  // makes the second attempt.
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
  EXPECT_EQ(env.writable().read(name), le({1, 21}));
  // Opening a mail already read neither changes the set nor asks for a save.
  chat->markMailRead(21);
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
}

}  // namespace
