/*
 * Runs the download code against a local HTTP server and checks what the caller gets back: the
 * success flag, the body, the failure flags and the log line. The fixture registers its routes and
 * starts the server before the test body runs, and the tests then fetch from those routes through
 * GetUrlContent or through GetContent with a GET_PARAM. Listeners that accept no dialogue stand in
 * for a silent peer, so that the time limit and the abort flag can be seen to end a transfer. The
 * last test calls the two callbacks directly, without a network.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "session/CFileDownload.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

using testsupport::HttpTestServer;

namespace {

// The explicit length keeps all 5 bytes; built from the literal alone, the string would end at the
// zero byte and hold just "ab".
const std::string kZeroBody("ab\0cd", 5);

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = http_.server();
    s.Get("/zero", [this](const httplib::Request&, httplib::Response& res) {
      ++zeroHits_;
      res.set_content(kZeroBody, "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    s.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 301;
      // Pointing at /zero makes a followed redirect visible twice: as a wrong body and as an extra
      // count in zeroHits_.
      res.set_header("Location", http_.url("/zero"));
      res.set_content("moved away", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_content("", "text/plain");
    });
    s.Get("/at-cap", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(CFileDownload::kMaxBodyBytes, 'x'), "text/plain");
    });
    s.Get("/over-cap", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(CFileDownload::kMaxBodyBytes + 1, 'x'), "text/plain");
    });
    // Several pieces, each holding a zero byte in its middle.
    s.Get("/pieces", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            static const std::vector<std::string> pieces = {
                std::string("one\0a", 5), std::string("two\0b", 5), std::string("three", 5)};
            // Each piece is 5 bytes long, so the offset picks the piece: 0, 5 and 10 give pieces
            // 0, 1 and 2, and 15 gives 3, which ends the body.
            size_t i = offset / 5;
            if (i < pieces.size()) {
              sink.write(pieces[i].data(), pieces[i].size());
            } else {
              sink.done();
            }
            return true;
          });
    });
    http_.start();
  }

  HttpTestServer http_;
  // Atomic because the handler counts up while the server is serving and the test body reads the
  // value.
  std::atomic<int> zeroHits_{0};
};

struct Case {
  const char* path;
  bool ok;
  // A std::string rather than a char pointer, so that the comparison covers bytes behind a zero
  // byte.
  std::string body;
};

TEST_F(FileDownloadTest, StatusAndBodyTable) {
  const std::vector<Case> cases = {
      {"/zero", true, kZeroBody},                               // zero byte kept, length intact
      {"/pieces", true, std::string("one\0atwo\0bthree", 15)},  // concatenation of pieces
      {"/empty", true, ""},                                     // empty 200 is a success
      {"/missing", false, "no such page"},                      // error page handed back
      {"/moved", false, "moved away"},                          // redirect not followed
      {"/at-cap", true, std::string(CFileDownload::kMaxBodyBytes, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A non-empty start value shows that the result replaces the old text; appending would give
    // "stale" for /empty instead of "".
    std::string content = "stale";
    bool ok = CFileDownload::GetUrlContent(http_.url(c.path).c_str(), content);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(content, c.body);
  }
  // The redirect's target was never fetched; /zero was asked for once.
  EXPECT_EQ(zeroHits_.load(), 1);
}

TEST_F(FileDownloadTest, BodyOverTheCapFailsWithOneLine) {
  testsupport::LogCapture log;
  std::string url = http_.url("/over-cap");
  std::string content;
  EXPECT_FALSE(CFileDownload::GetUrlContent(url.c_str(), content));
  // The call failed, so the content is not pinned down here; it just must not exceed the cap.
  EXPECT_LE(content.size(), CFileDownload::kMaxBodyBytes);
  EXPECT_TRUE(
      log.contains("GetUrlContent: body of " + url + " over 1048576 bytes, transfer stopped"));

  // A transfer with the default limits has the same cap: the largest body
  // passes, one byte more fails.
  GET_PARAM atCap;
  atCap.url = http_.url("/at-cap");
  EXPECT_TRUE(CFileDownload::GetContent(&atCap));
  EXPECT_EQ(atCap.body.size(), CFileDownload::kMaxBodyBytes);
  GET_PARAM overCap;
  overCap.url = url;
  EXPECT_FALSE(CFileDownload::GetContent(&overCap));
  EXPECT_TRUE(overCap.bodyTooLarge);

  // The cap of one transfer is its own.
  GET_PARAM small;
  small.url = http_.url("/missing");
  // The 12-byte page exceeds 4 bytes. The body stays empty instead of holding "no s": a piece that
  // does not fit is refused whole. Since the page is also a 404, bodyTooLarge is what shows that
  // the cap took effect.
  small.maxBodyBytes = 4;
  EXPECT_FALSE(CFileDownload::GetContent(&small));
  EXPECT_TRUE(small.bodyTooLarge);
  EXPECT_EQ(small.body, "");
}

TEST_F(FileDownloadTest, ServerThatNeverAnswersEndsByTheTransferLimit) {
  testsupport::SilentTcpListener silent;
  GET_PARAM p;
  p.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/list";
  p.transferTimeoutMs = 300;  // the product waits 600 s; the rule is the same
  EXPECT_FALSE(CFileDownload::GetContent(&p));
  EXPECT_EQ(p.body, "");
  // Tells the time limit apart from the size cap, which also makes GetContent return false.
  EXPECT_FALSE(p.bodyTooLarge);
}

TEST_F(FileDownloadTest, AnAbortFlagEndsASilentTransferWithinASecond) {
  testsupport::SilentTcpListener silent;
  testsupport::LogCapture log;
  std::atomic<bool> abort{false};
  GET_PARAM p;
  p.url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/index.txt";
  p.abort = &abort;
  // GetContent blocks this thread, so the flag has to be set from a second one while the transfer
  // waits.
  std::thread quit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    abort.store(true);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CFileDownload::GetContent(&p));
  const auto took = std::chrono::steady_clock::now() - start;
  // The thread refers to the local abort flag and must finish before that goes away; destroying a
  // joinable std::thread would also terminate the program.
  quit.join();
  EXPECT_TRUE(p.aborted);
  // Set after 200 ms; the library reports progress at least once a second.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1500);
  EXPECT_EQ(log.count("GetUrlContent: transfer of " + p.url + " cancelled"), 1u);

  // A flag already set ends the transfer before it gets anywhere; without a
  // flag nothing is cancelled.
  GET_PARAM early;
  early.url = http_.url("/zero");
  early.abort = &abort;
  EXPECT_FALSE(CFileDownload::GetContent(&early));
  EXPECT_TRUE(early.aborted);
  GET_PARAM plain;
  plain.url = http_.url("/zero");
  EXPECT_TRUE(CFileDownload::GetContent(&plain));
  EXPECT_FALSE(plain.aborted);
}

TEST_F(FileDownloadTest, TransportFailuresAndForeignSchemes) {
  const std::vector<std::string> urls = {
      "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/x",  // refused
      "file:///etc/hostname",  // local files are never read
      "ftp://127.0.0.1/x",     // nor other protocols
      "",                      // no address at all
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    std::string content = "stale";
    EXPECT_FALSE(CFileDownload::GetUrlContent(url.c_str(), content));
    // With no response there is no body to hand back, so the old text is cleared, unlike /missing,
    // whose page is kept.
    EXPECT_EQ(content, "");
  }
  std::string content = "stale";
  EXPECT_FALSE(CFileDownload::GetUrlContent(nullptr, content));
  EXPECT_EQ(content, "");
}

TEST_F(FileDownloadTest, ConcurrentCallsDoNotShareState) {
  std::vector<std::thread> threads;
  // The threads only count their successes; the one assertion runs after the joins, when the total
  // is final.
  std::atomic<int> good{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      std::string content;
      if (CFileDownload::GetUrlContent(http_.url("/pieces").c_str(), content) &&
          content == std::string("one\0atwo\0bthree", 15)) {
        ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 4);
}

TEST(FileDownloadCallbacks, WriteAppendsWithLengthAndProgressGoesOn) {
  GET_PARAM p;
  p.maxBodyBytes = 6;
  const char piece[] = {'a', '\0', 'b'};
  EXPECT_EQ(CFileDownload::WriteCallback2(const_cast<char*>(piece), 1, 3, &p), 3u);
  // Size and count are multiplied: 3 times 1 is the same 3 bytes as 1 times 3 above, and the body
  // reaches its cap of 6.
  EXPECT_EQ(CFileDownload::WriteCallback2(const_cast<char*>(piece), 3, 1, &p), 3u);
  EXPECT_EQ(p.body, std::string("a\0ba\0b", 6));
  // One more byte would make 7, over the cap of 6. Returning fewer bytes than offered refuses the
  // piece, and the 6 bytes already stored stay.
  EXPECT_EQ(CFileDownload::WriteCallback2(const_cast<char*>(piece), 1, 1, &p), 0u);
  EXPECT_TRUE(p.bodyTooLarge);
  EXPECT_EQ(p.body.size(), 6u);
  // Zero lets the transfer go on, here with no abort flag attached; once a set flag is attached,
  // the result is non-zero and aborted is recorded.
  EXPECT_EQ(CFileDownload::ProgressCallback(&p, 10, 5, 0, 0), 0);
  std::atomic<bool> abort{true};
  p.abort = &abort;
  EXPECT_NE(CFileDownload::ProgressCallback(&p, 10, 5, 0, 0), 0);
  EXPECT_TRUE(p.aborted);
}

}  // namespace
