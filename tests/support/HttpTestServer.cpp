#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Binds a TCP socket to 127.0.0.1 on a free port; returns the fd and the port.
int bindLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

HttpTestServer::HttpTestServer() {
  // The HTTP library is a shared object built without ThreadSanitizer: the
  // function-local statics it sets up while serving its first request are
  // published in a way the sanitizer cannot see, so two workers serving
  // their first requests at once were reported as a race. One worker makes
  // every access of the server side sequential.
  server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
}

HttpTestServer::~HttpTestServer() {
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

void HttpTestServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the HTTP test server");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only works once the accept loop runs, so wait for it.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string HttpTestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

SilentTcpListener::SilentTcpListener() {
  fd_ = bindLoopback(&port_);
  if (::listen(fd_, 16) != 0) {
    ::close(fd_);
    throw std::runtime_error("listen failed");
  }
}

SilentTcpListener::~SilentTcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

int closedLoopbackPort() {
  int port = -1;
  int fd = bindLoopback(&port);
  ::close(fd);  // bound, never listened: nothing answers on it now
  return port;
}

}  // namespace testsupport
