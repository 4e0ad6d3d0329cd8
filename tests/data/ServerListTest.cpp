/*
 * Turns server list JSON into ServerEntry values and pins which texts are refused.
 * ServerList::parse returns false when the document as a whole is unusable, while an unusable
 * entry is logged and skipped and the call still succeeds. A true result therefore does not
 * promise any servers. The last test puts the HTTP fetch in front and shows that its return value,
 * not the text received, decides whether parsing makes sense.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ServerList.h"
#include "session/CFileDownload.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

namespace {

// Serves both as the good reply and as the body of the 404 reply, so the two fetches differ only
// in their status.
const char* kTwoServers = R"({"serverlist":[{"name":"North","ip":"10.0.0.1","sid":1,"port":18600},)"
                          R"({"name":"South","ip":"south.example","sid":7,"port":18610}]})";

// The port is the largest 32-bit int, so the limit is that of the type and not that of real ports.
// The nested "sid" must not disturb the entry's own -4.
TEST(ServerList, NegativeIdsAndLargePortsAreInts) {
  std::vector<ServerEntry> out;
  ASSERT_TRUE(ServerList::parse(
      R"({"serverlist":[{"sid":-4,"port":2147483647,"ip":"h","name":"N","x":[{"sid":"no"}]}]})",
      out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sid, -4);
  EXPECT_EQ(out[0].port, 2147483647);
  EXPECT_EQ(out[0].name, "N");
}

TEST(ServerList, ParsesEntriesInOrder) {
  std::vector<ServerEntry> out;
  ASSERT_TRUE(ServerList::parse(kTwoServers, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "North");
  EXPECT_EQ(out[0].ip, "10.0.0.1");
  EXPECT_EQ(out[0].sid, 1);
  EXPECT_EQ(out[0].port, 18600);
  EXPECT_EQ(out[1].name, "South");
  EXPECT_EQ(out[1].sid, 7);
}

TEST(ServerList, DocumentsTable) {
  struct Case {
    const char* what;
    // A std::string because one case contains a zero byte: its explicit length of 18 is the 17
    // visible characters plus that zero.
    std::string json;
    bool ok;
    size_t servers;
    // Expected log lines. For a refused document an empty list means that the wording is left
    // open.
    std::vector<std::string> lines;
  };
  // Far beyond the limit of 64 levels. Without such a limit a recursive parser could run out of
  // stack on this text.
  std::string deep(100000, '[');
  // In the last case only B survives. Entry 0 fails because its first name is a number, although a
  // proper one follows. The others fail on port 2.5, a port too large for int, an object as ip,
  // and an array in place of an entry.
  const std::vector<Case> cases = {
      {"not JSON", "<html>502</html>", false, 0, {"server list is not JSON: Invalid value. at 0"}},
      {"array root", "[1,2]", false, 0, {"server list root is not an object"}},
      {"empty text", "", false, 0, {"server list is not JSON: The document is empty. at 0"}},
      {"no serverlist", R"({"servers":[]})", true, 0, {}},
      {"serverlist not an array", R"({"serverlist":{}})", true, 0, {}},
      {"empty serverlist", R"({"serverlist":[]})", true, 0, {}},
      {"entries lacking members",
       R"({"serverlist":[{"name":"A","sid":1,"port":2},3,)"
       R"({"name":"B","ip":"h","sid":"2","port":2},{"name":"C","ip":"h","sid":3,"port":4}]})",
       true,
       1,
       {"server list entry 0 skipped: needs name, ip, sid and port",
        "server list entry 1 skipped: needs name, ip, sid and port",
        "server list entry 2 skipped: needs name, ip, sid and port"}},
      {"nested without end", deep, false, 0, {"server list is not JSON: nested deeper than 64"}},
      {"text after the document", R"({"serverlist":[]} x)", false, 0, {}},
      {"zero byte inside", std::string("{\"serverlist\":[]}\0", 18), false, 0, {}},
      {"first serverlist decides",
       R"({"serverlist":5,"serverlist":[{"name":"A","ip":"h","sid":1,"port":2}]})",
       true,
       0,
       {}},
      {"first member of a name decides",
       R"({"serverlist":[{"name":1,"name":"A","ip":"h","sid":1,"port":2},)"
       R"({"name":"B","name":2,"ip":"h","sid":-4,"port":2,"extra":{"name":[1]}},)"
       R"({"name":"C","ip":"h","sid":1,"port":2.5},{"name":"D","ip":"h","sid":1,"port":4294967295},)"
       R"({"name":"E","ip":{},"sid":1,"port":2},[1]]})",
       true,
       1,
       {"server list entry 0 skipped: needs name, ip, sid and port",
        "server list entry 2 skipped: needs name, ip, sid and port",
        "server list entry 3 skipped: needs name, ip, sid and port",
        "server list entry 4 skipped: needs name, ip, sid and port",
        "server list entry 5 skipped: needs name, ip, sid and port"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    std::vector<ServerEntry> out;
    EXPECT_EQ(ServerList::parse(c.json, out), c.ok);
    EXPECT_EQ(out.size(), c.servers);
    // An accepted document is compared even when no lines are expected, which proves that parsing
    // it logged nothing.
    if (!c.lines.empty() || c.ok) {
      EXPECT_EQ(log.lines(), c.lines);
    }
    // A refusal logs exactly one line, whatever it says.
    if (!c.ok) {
      EXPECT_EQ(log.lines().size(), 1u);
    }
  }
}

// The fetch as the login configuration makes it: GetUrlContent, then the
// document only when the transfer succeeded.
TEST(ServerList, FetchedFromARealHttpServer) {
  testsupport::HttpTestServer http;
  http.server().Get("/serverlist", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kTwoServers, "application/json");
  });
  http.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(kTwoServers, "application/json");  // a body that would parse
  });
  // The routes are registered before the server starts, and the URLs are asked for only
  // afterwards.
  http.start();

  std::string content;
  ASSERT_TRUE(CFileDownload::GetUrlContent(http.url("/serverlist").c_str(), content));
  std::vector<ServerEntry> out;
  EXPECT_TRUE(ServerList::parse(content, out));
  EXPECT_EQ(out.size(), 2u);

  // A 404 is a failed fetch even though its body is a valid list.
  EXPECT_FALSE(CFileDownload::GetUrlContent(http.url("/gone").c_str(), content));
  // After the failed fetch the string still holds a list that would parse, so a caller must go by
  // the return value and not by the content.
  EXPECT_EQ(content, kTwoServers);
}

}  // namespace
