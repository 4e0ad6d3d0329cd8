#include "session/CFileDownload.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/Log.h"

namespace {

// curl_global_init is not thread-safe on every build of the library; run it
// once before the first handle, whichever thread gets there first.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The library's current progress interface reports counts as curl_off_t; the
// game's progress callback takes doubles.
int xferInfo(void* param, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
             curl_off_t ulNow) {
  return CFileDownload::ProgressCallback(param, static_cast<double>(dlTotal),
                                         static_cast<double>(dlNow), static_cast<double>(ulTotal),
                                         static_cast<double>(ulNow));
}

}  // namespace

bool CFileDownload::GetUrlContent(const char* url, std::string& content) {
  GET_PARAM param;
  param.url = url ? url : "";
  bool ok = GetContent(&param);
  content = param.body;
  return ok;
}

bool CFileDownload::GetContent(GET_PARAM* param) {
  initCurlOnce();
  CURL* handle = curl_easy_init();
  if (!handle) return false;

  curl_easy_setopt(handle, CURLOPT_URL, param->url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, param);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CFileDownload::WriteCallback2);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, param);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &xferInfo);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, param->transferTimeoutMs);
  // A host that does not answer the connection would otherwise hold the
  // caller (the main thread at start-up) for the whole transfer limit.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, param->connectTimeoutMs);
  // Calls run on several threads; the library must not use signals for its
  // time-outs there.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // The addresses come from configuration files and server answers: never let
  // one reach local files or other protocols.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects stay unfollowed (the library's default): a 3xx is a failure.

  CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);

  if (param->aborted) {
    engine::log("GetUrlContent: transfer of %s cancelled", param->url.c_str());
  }
  if (param->bodyTooLarge) {
    engine::log("GetUrlContent: body of %s over %zu bytes, transfer stopped", param->url.c_str(),
                param->maxBodyBytes);
  }
  return result == CURLE_OK && status >= 200 && status <= 299;
}

size_t CFileDownload::WriteCallback2(void* data, size_t size, size_t count, void* param) {
  GET_PARAM* p = static_cast<GET_PARAM*>(param);
  // libcurl never hands over more than CURL_MAX_WRITE_SIZE per call, so the
  // product cannot overflow; the check keeps it honest anyway.
  if (size != 0 && count > SIZE_MAX / size) return 0;
  size_t bytes = size * count;
  if (bytes > p->maxBodyBytes - p->body.size()) {
    p->bodyTooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  // Appended with its length: a zero byte is data, not the end of the piece.
  p->body.append(static_cast<const char*>(data), bytes);
  return bytes;
}

int CFileDownload::ProgressCallback(void* param, double /*totalDownload*/, double /*downloaded*/,
                                    double /*totalUpload*/, double /*uploaded*/) {
  GET_PARAM* p = static_cast<GET_PARAM*>(param);
  if (p && p->abort && p->abort->load(std::memory_order_relaxed)) {
    p->aborted = true;
    return 1;  // the library ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}
