#pragma once
// A real HTTP server on 127.0.0.1, on a port the system picks, for tests of
// the HTTP transfers (server list, data-file list). Register handlers on
// server() before start(); the server runs on its own thread until the object
// goes. Requests are answered one at a time, by one worker thread: clients
// may still call at the same time (their requests wait in turn).

#include <httplib.h>

#include <string>
#include <thread>

namespace testsupport {

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  httplib::Server& server() { return server_; }

  // Binds and starts serving; returns once the server accepts requests.
  void start();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

// A loopback port that accepts connections (the kernel completes them) but
// never answers a byte: the transfer has to end by its own time limit.
class SilentTcpListener {
 public:
  SilentTcpListener();
  ~SilentTcpListener();
  SilentTcpListener(const SilentTcpListener&) = delete;
  SilentTcpListener& operator=(const SilentTcpListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

// A loopback port on which nothing listens (connections are refused).
int closedLoopbackPort();

}  // namespace testsupport
