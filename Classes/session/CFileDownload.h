#pragma once
// Blocking HTTP GET of a body into a string, over libcurl's easy interface.
//
// One easy handle per transfer and no shared state, so calls may run on any
// thread at the same time (the login configuration calls it on the main
// thread, the data-file check on its worker thread). A call blocks its thread
// until the transfer ends. Nothing is logged for ordinary failures; the
// callers log and decide.
//
// Only http and https addresses are fetched, redirects are not followed, and a
// body larger than the cap ends the transfer as a failure, so an address read
// from a file or a misbehaving server cannot make the client read local files,
// wander elsewhere or grow without bound.

#include <atomic>
#include <cstddef>
#include <string>

// The state of one fetch, handed to the write and progress callbacks.
struct GET_PARAM {
  std::string url;   // the address
  std::string body;  // the body received so far (zero bytes kept)

  // Limits of this transfer. The defaults are the product's; tests shorten
  // them to exercise the limits without waiting.
  long connectTimeoutMs = 10 * 1000;    // connection set-up only
  long transferTimeoutMs = 600 * 1000;  // the whole transfer
  size_t maxBodyBytes = 1 << 20;        // larger bodies fail the transfer
  bool bodyTooLarge = false;            // set when the cap stopped the transfer
  // When set (by the caller, from any thread) the transfer ends as a failure
  // at the library's next progress report, within a second even while the
  // server sends nothing. Null: the transfer runs to its end or its limit.
  const std::atomic<bool>* abort = nullptr;
  bool aborted = false;  // set when the flag stopped the transfer
};

class CFileDownload {
 public:
  // Bodies above this many bytes fail the transfer (1 MiB; the server list
  // and index.txt are a few kilobytes).
  static constexpr size_t kMaxBodyBytes = 1 << 20;
  static constexpr long kConnectTimeoutSeconds = 10;
  static constexpr long kTransferTimeoutSeconds = 600;

  CFileDownload() {}
  ~CFileDownload() {}

  // Fetches `url` and fills `content` with the body received (also when the
  // result is false: what arrived before an error, or an error page). True
  // when the transfer completed with a status from 200 to 299.
  static bool GetUrlContent(const char* url, std::string& content);

  // Performs the transfer for param->url, filling param->body. True on
  // success as for GetUrlContent.
  static bool GetContent(GET_PARAM* param);

  // libcurl's write callback: appends the piece to the body with its length.
  // Returns size * count, or 0 (which ends the transfer) when the body would
  // pass the cap.
  static size_t WriteCallback2(void* data, size_t size, size_t count, void* param);

  // Progress report: 0 (go on), or 1 (end the transfer) once the fetch's
  // abort flag is set.
  static int ProgressCallback(void* param, double totalDownload, double downloaded,
                              double totalUpload, double uploaded);
};
