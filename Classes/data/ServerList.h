#pragma once
// The server-list document that the login configuration fetches over HTTP:
//
//   {"serverlist": [{"name": "S1", "ip": "10.0.0.1", "sid": 1, "port": 18600}, ...]}
//
// Untrusted input: parsing is iterative (no recursion on nesting), and an
// entry without its four members of the right types is skipped with one log
// line. Pure; any thread.

#include <string>
#include <vector>

// One game server offered on the login screen.
struct ServerEntry {
  int sid = 0;     // server id
  std::string ip;  // host name or IP address
  int port = 0;
  std::string name;  // shown to the player
};

class ServerList {
 public:
  // Appends the document's servers to `out`, in list order. False (and one
  // log line) when the text is not JSON or its root is not an object; a
  // document without a "serverlist" array adds nothing and is true.
  static bool parse(const std::string& json, std::vector<ServerEntry>& out);
};
