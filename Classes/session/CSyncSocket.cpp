#include "session/CSyncSocket.h"

#include <cassert>
#include <charconv>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "messages/CommandTable.h"
#include "session/ComService.h"

namespace {

const char kProtocolWord[] = "KORVA ";
// The header type table, in the order whose index is PDU_HEAD_STRUCT::type.
const char* const kTypeWords[] = {"REQ\r\n", "REP\r\n", "PUSH\r\n"};
constexpr int32_t kNoType = 3;
const char kEmptyLine[] = "\r\n\r\n";
const char kLengthKey[] = "\r\ncontent_length:";
const char kCommandKey[] = "\r\ncommand:";

enum class ValueState { Absent, Incomplete, TooLong, Found };

// Locates the value of `key`. The value ends before the next CR LF; while that
// CR LF has not arrived the value is incomplete, unless it is already too long.
ValueState FindValue(const char* buffer, const char* key, std::string* value) {
  const char* at = std::strstr(buffer, key);
  if (at == nullptr) return ValueState::Absent;
  const char* start = at + std::strlen(key);
  const char* end = std::strstr(start, "\r\n");
  if (end == nullptr) {
    size_t have = std::strlen(start);
    if (have > 0 && start[have - 1] == '\r') --have;  // its LF may be the next byte
    return have > CSyncSocket::kMaxValueChars ? ValueState::TooLong : ValueState::Incomplete;
  }
  const size_t length = static_cast<size_t>(end - start);
  if (length > CSyncSocket::kMaxValueChars) return ValueState::TooLong;
  if (value != nullptr) value->assign(start, length);
  return ValueState::Found;
}

// Leading white space, an optional sign, then digits; stops at the first other
// character. No digits gives 0; values beyond int32 saturate.
int32_t ToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Leading digits, an optional point and more digits; stops at the first other
// character. Independent of the process locale.
float ToVersion(const char* text) {
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  if (*end == '.') {
    ++end;
    while (*end >= '0' && *end <= '9') ++end;
  }
  float version = 0.0f;
  const std::from_chars_result r = std::from_chars(text, end, version, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) version = std::numeric_limits<float>::max();
  return version;
}

using HeadState = CSyncSocket::HeadState;

HeadState Evaluate(const char* whole, PDU_HEAD_STRUCT& head, std::string* why) {
  // The header starts at the protocol word: a type word, an empty line or a
  // key in bytes before it belongs to no header (garbage holding a blank line
  // must not make a frame).
  const char* buffer = std::strstr(whole, kProtocolWord);
  if (buffer == nullptr) return HeadState::Incomplete;
  head.version = ToVersion(buffer + sizeof kProtocolWord - 1);

  // Only the header's own lines count: up to and including its empty line.
  const char* blank = std::strstr(buffer, kEmptyLine);
  const std::string header =
      blank == nullptr ? std::string(buffer) : std::string(buffer, blank + sizeof kEmptyLine - 1);

  std::string length;
  std::string command;
  const ValueState lengthState = FindValue(header.c_str(), kLengthKey, &length);
  const ValueState commandState = FindValue(header.c_str(), kCommandKey, &command);
  // Told at once, before the empty line: such a header can never be used.
  if (lengthState == ValueState::TooLong || commandState == ValueState::TooLong) {
    if (why != nullptr) {
      *why = std::string("frame header rejected: ") +
             (lengthState == ValueState::TooLong ? "content_length" : "command") +
             " value of 100 characters or more";
    }
    return HeadState::Rejected;
  }

  // Table order decides: a header holding both "REQ\r\n" and "REP\r\n" is REQ.
  head.type = kNoType;
  for (int32_t i = 0; i < kNoType; ++i) {
    if (header.find(kTypeWords[i]) != std::string::npos) {
      head.type = i;
      break;
    }
  }
  if (head.type == kNoType) return HeadState::Incomplete;
  if (blank == nullptr) return HeadState::Incomplete;
  if (lengthState == ValueState::Incomplete || commandState == ValueState::Incomplete) {
    return HeadState::Incomplete;
  }
  // A missing line gives 0: a header without a length announces an empty body.
  head.content_length = ToInt(length);
  head.command = ToInt(command);
  if (head.content_length < 0 || head.content_length > CSyncSocket::kMaxContentLength) {
    if (why != nullptr) {
      *why = "frame header rejected: content_length " + std::to_string(head.content_length) +
             " outside 0.." + std::to_string(CSyncSocket::kMaxContentLength);
    }
    return HeadState::Rejected;
  }
  return HeadState::Complete;
}

}  // namespace

bool CSyncSocket::DecodePDUHead(const char* buffer, PDU_HEAD_STRUCT& head) {
  assert(buffer != nullptr);
  std::string why;
  const HeadState state = Evaluate(buffer, head, &why);
  if (state == HeadState::Rejected) {
    // The reader calls once per byte and keeps the rejected bytes until its
    // bound; only the byte that made the header final is reported.
    const size_t size = std::strlen(buffer);
    const std::string before(buffer, size - 1);
    PDU_HEAD_STRUCT scratch;
    if (Evaluate(before.c_str(), scratch, nullptr) != HeadState::Rejected) {
      engine::log("%s", why.c_str());
    }
  }
  return state == HeadState::Complete;
}

CSyncSocket::HeadState CSyncSocket::ClassifyPDUHead(const char* buffer, PDU_HEAD_STRUCT& head,
                                                    std::string* why) {
  assert(buffer != nullptr);
  return Evaluate(buffer, head, why);
}

std::string CSyncSocket::GetValue(const char* buffer, const char* key) {
  assert(buffer != nullptr && key != nullptr);
  std::string value;
  if (FindValue(buffer, key, &value) != ValueState::Found) return std::string();
  return value;
}

// ---- the connection and its threads ------------------------------------------

namespace {

std::mutex g_pauseHookLock;
CSyncSocket::PauseHook g_pauseHook;

std::chrono::milliseconds RealPause(std::chrono::milliseconds nominal) {
  std::lock_guard<std::mutex> lock(g_pauseHookLock);
  return g_pauseHook ? g_pauseHook(nominal) : nominal;
}

}  // namespace

void CSyncSocket::SetPauseHook(PauseHook hook) {
  std::lock_guard<std::mutex> lock(g_pauseHookLock);
  g_pauseHook = std::move(hook);
}

CSyncSocket::CSyncSocket(ComService* owner) : owner_(owner) { assert(owner != nullptr); }

CSyncSocket::~CSyncSocket() { StopComm(); }

bool CSyncSocket::StartComm(const char* host, int port) {
  assert(host != nullptr);
  StopThreads();
  host_ = host;
  port_ = port;
  stopRequested_.store(false);
  // The first connection of a start goes without a handshake, whatever an
  // earlier start left behind.
  needHandshake_.store(false);
  // The receive thread makes the first connection too: a connect can take up
  // to its timeout, and the main thread must keep running frames meanwhile.
  recvThread_ = std::thread(&CSyncSocket::RecvFunc, this);
  sendThread_ = std::thread(&CSyncSocket::SendFunc, this);
  return true;
}

bool CSyncSocket::InitNetwork() {
  if (connected_.load()) Close();
  m_odsSock.Create(10, 1, 6);
  const bool ok = m_odsSock.Connect(host_.c_str(), static_cast<uint16_t>(port_), kConnectTimeout,
                                    &stopRequested_);
  if (ok) connectionsMade_.fetch_add(1);
  connected_.store(ok);
  engine::log("m_odsSock.Connect %d", ok ? 1 : 0);
  return ok;
}

void CSyncSocket::Close() {
  connected_.store(false);
  m_odsSock.Close();
}

void CSyncSocket::SendData(int cmd, std::vector<char> frame) {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    queuedBytes_ += frame.size();
    sendQueue_.push_back(QueuedFrame{cmd, std::move(frame)});
    TrimQueueLocked();
  }
  wakeSignal_.notify_one();
}

void CSyncSocket::TrimQueueLocked() {
  // The newest frame always stays, however large it is.
  while (queuedBytes_ > kMaxQueuedBytes && sendQueue_.size() > 1) {
    const QueuedFrame& oldest = sendQueue_.front();
    engine::log("CSyncSocket: send queue over %zu bytes, dropped the oldest request (command %d)",
                kMaxQueuedBytes, oldest.cmd);
    queuedBytes_ -= oldest.bytes.size();
    sendQueue_.pop_front();
  }
}

void CSyncSocket::ShutDown() {
  std::lock_guard<std::mutex> lock(queueLock_);
  sendQueue_.clear();
  queuedBytes_ = 0;
  ++shutDowns_;  // a failed batch waiting to go back is dropped too
}

size_t CSyncSocket::QueuedFrameCount() const {
  std::lock_guard<std::mutex> lock(queueLock_);
  return sendQueue_.size();
}

void CSyncSocket::StartHB() {
  if (hbThread_.joinable() || stopRequested_.load()) return;
  hbThread_ = std::thread(&CSyncSocket::HBFunc, this);
}

void CSyncSocket::StopComm() {
  if (stopRequested_.load()) return;
  StopThreads();
}

void CSyncSocket::StopThreads() {
  {
    // Set under both wait locks so that no thread checks the flag and then
    // sleeps past the notification.
    std::lock_guard<std::mutex> q(queueLock_);
    std::lock_guard<std::mutex> p(pauseLock_);
    stopRequested_.store(true);
  }
  Close();
  wakeSignal_.notify_all();
  pauseSignal_.notify_all();
  if (recvThread_.joinable()) recvThread_.join();
  if (sendThread_.joinable()) sendThread_.join();
  if (hbThread_.joinable()) hbThread_.join();
}

bool CSyncSocket::Pause(std::chrono::milliseconds nominal) {
  const std::chrono::milliseconds wait = RealPause(nominal);
  std::unique_lock<std::mutex> lock(pauseLock_);
  pauseSignal_.wait_for(lock, wait, [this] { return stopRequested_.load(); });
  return !stopRequested_.load();
}

void CSyncSocket::RecvFunc() {
  ODSocket::Init();
  // The first connection of a start goes without a handshake.
  bool first = true;
  while (!stopRequested_.load()) {
    if (!connected_.load()) {
      if (!loggedOut_.load()) {
        // Raised before connecting, so the send thread cannot slip a batch in
        // between the new connection and its handshake.
        if (!first) needHandshake_.store(true);
        first = false;
        InitNetwork();
        // A stop that came while connecting found no connection to close; the
        // new one must not keep this thread waiting in a receive.
        if (stopRequested_.load()) {
          Close();
          break;
        }
      }
      if (!connected_.load()) {
        Pause(kRetryPause);
        continue;
      }
    }
    if (!ReadFrame() && !stopRequested_.load()) {
      Close();
      Pause(kRetryPause);
    }
  }
  ODSocket::Clean();
}

void CSyncSocket::Reconnect() {
  if (!connected_.load()) return;
  engine::log("CSyncSocket: closing the connection to connect anew");
  Close();
}

bool CSyncSocket::ReadFrame() {
  // The buffer always begins with (a prefix of) the protocol word: bytes that
  // cannot start a header are skipped one by one, so whatever garbage came
  // before, the next header is found where it begins. Only the first
  // kMaxHeadBytes are ever used; the rest keeps the buffer zero-terminated.
  static constexpr size_t kWordBytes = sizeof kProtocolWord - 1;
  char head[1024];
  std::memset(head, 0, sizeof head);
  size_t count = 0;
  size_t skipped = 0;
  PDU_HEAD_STRUCT pdu;
  // Drops bytes from the front until the buffer can again be the start of a
  // header; returns how many went.
  auto realign = [&head, &count]() {
    size_t dropped = 0;
    while (count > 0 && std::memcmp(head, kProtocolWord, std::min(count, kWordBytes)) != 0) {
      std::memmove(head, head + 1, count - 1);
      head[--count] = '\0';
      ++dropped;
    }
    return dropped;
  };
  auto lost = [&](const char* where) {
    if (stopRequested_.load()) return false;
    engine::log("CSyncSocket: connection lost %s (%zu header bytes pending, %zu skipped)", where,
                count, skipped);
    return false;
  };
  for (;;) {
    if (m_odsSock.Recv(head + count, 1, 0) <= 0) return lost("while reading a header");
    if (head[count] == '\0') {
      // A zero byte belongs to no header, and the decoder reads the buffer as
      // a text that would end there: everything up to it goes.
      if (count >= kWordBytes) {
        engine::log("CSyncSocket: dropped %zu header bytes ended by a zero byte; resynchronising",
                    count + 1);
      } else {
        skipped += count + 1;
      }
      std::memset(head, 0, count + 1);
      count = 0;
      continue;
    }
    ++count;
    skipped += realign();
    if (count < kWordBytes) continue;
    pdu = PDU_HEAD_STRUCT();
    std::string why;
    const HeadState state = ClassifyPDUHead(head, pdu, &why);
    if (state == HeadState::Complete) break;
    if (state == HeadState::Rejected) {
      // The stream can no longer be trusted to be on a frame boundary.
      engine::log("CSyncSocket: %s (%zu header bytes, %zu skipped before it); reconnecting",
                  why.c_str(), count, skipped);
      return false;
    }
    if (count >= kMaxHeadBytes) {
      engine::log("CSyncSocket: dropped %zu header bytes that made no header; resynchronising",
                  count);
      // A header may begin inside the dropped bytes: look again from the
      // second byte on.
      std::memmove(head, head + 1, count - 1);
      head[--count] = '\0';
      realign();
    }
  }
  if (skipped > 0) {
    engine::log("CSyncSocket: skipped %zu bytes before the header of command %d", skipped,
                pdu.command);
  }

  const int32_t length = pdu.content_length;
  char* body = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (body == nullptr) {
    engine::log("CSyncSocket: no memory for a body of %d bytes; reconnecting", length);
    return false;
  }
  int32_t have = 0;
  while (have < length) {
    const int n = m_odsSock.Recv(body + have, length - have, 0);
    if (n <= 0) {
      std::free(body);
      if (!stopRequested_.load()) {
        engine::log("CSyncSocket: connection lost after %d of %d body bytes of command %d", have,
                    length, pdu.command);
      }
      return false;
    }
    have += n;
  }
  if (CommandTable::find(pdu.command) == nullptr) {
    // Read whole, so the stream stays in step, and handed to nobody.
    engine::log("CSyncSocket: dropped a frame of unknown command %d (%d body bytes)", pdu.command,
                length);
    std::free(body);
    return true;
  }
  owner_->AddMsg(pdu.command, body, length);

  const int idle = owner_->GetIntervalFromLastTime();
  engine::log("nLastTime: %d", idle);
  if (idle >= kIdleLogoutSeconds) IdleLogout();
  return true;
}

void CSyncSocket::IdleLogout() {
  // Once per run: the thread goes on looping while the application winds down.
  if (loggedOut_.exchange(true)) return;
  owner_->SendLogout();
  // The send thread closes the connection once the logout has left.
  wakeSignal_.notify_one();
  owner_->RequestApplicationEnd();
}

void CSyncSocket::SendFunc() {
  ODSocket::Init();
  while (!stopRequested_.load()) {
    std::deque<QueuedFrame> batch;
    uint64_t shutDownsAtTake;
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      wakeSignal_.wait(lock, [this] { return !sendQueue_.empty() || stopRequested_.load(); });
      if (stopRequested_.load()) break;
      batch.swap(sendQueue_);
      queuedBytes_ = 0;
      shutDownsAtTake = shutDowns_;
    }

    // Everything of this round goes to one connection: when the receive
    // thread reconnects meanwhile, the sends fail instead of reaching the new
    // connection without its handshake.
    const uint64_t connection = connected_.load() ? m_odsSock.Connection() : 0;
    bool ok = connection != 0;
    if (ok && needHandshake_.load()) {
      std::vector<char> hb = owner_->BuildHeartbeatFrame();
      ok = m_odsSock.Send(hb.data(), static_cast<int>(hb.size()), 0, nullptr, connection) >= 0;
      if (ok) needHandshake_.store(false);
    }

    size_t written = 0;
    if (ok) {
      std::vector<char> bytes;
      for (const QueuedFrame& f : batch) bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
      int sent = 0;
      ok = m_odsSock.Send(bytes.data(), static_cast<int>(bytes.size()), 0, &sent, connection) >= 0;
      written = static_cast<size_t>(sent);
    }

    if (ok) {
      // After the idle logout the connection goes once everything queued
      // before it (the logout included) has left.
      if (loggedOut_.load()) {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (sendQueue_.empty()) Close();
      }
      continue;
    }

    // Without a connection nothing left: the receive thread's next connect
    // decides about the handshake (none on the first connection of a start).
    if (connection != 0) needHandshake_.store(true);
    // Only the connection that failed (one the receive thread has just made
    // stays up); the receive thread, woken by it, marks the connection down.
    if (connection != 0) m_odsSock.Close(connection);
    // Frames written whole are gone; the rest, from the first frame that was
    // cut, goes back in front of what was queued meanwhile.
    const size_t writtenBytes = written;
    while (!batch.empty() && written >= batch.front().bytes.size()) {
      written -= batch.front().bytes.size();
      batch.pop_front();
    }
    if (stopRequested_.load()) break;
    // While there is no connection the batch just waits: nothing to report.
    if (connection != 0) {
      engine::log("CSyncSocket: send failed after %zu bytes of the batch; %zu requests go back "
                  "to the queue",
                  writtenBytes, batch.size());
    }
    Pause(kRetryPause);
    if (stopRequested_.load()) break;
    std::lock_guard<std::mutex> lock(queueLock_);
    if (shutDowns_ != shutDownsAtTake) continue;  // dropped meanwhile with the queue
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
      queuedBytes_ += it->bytes.size();
      sendQueue_.push_front(std::move(*it));
    }
    TrimQueueLocked();
  }
  ODSocket::Clean();
}

void CSyncSocket::HBFunc() {
  ODSocket::Init();
  while (!stopRequested_.load()) {
    owner_->SendHeartbeat();
    if (!Pause(kHeartbeatInterval)) break;
  }
  ODSocket::Clean();
}
