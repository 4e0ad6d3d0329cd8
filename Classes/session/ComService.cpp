#include "session/ComService.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "data/IPublicData.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "messages/CommandTable.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "session/CArmorRealmScene.h"
#include "session/CLoadingLayer.h"
#include "session/CSyncSocket.h"
#include "session/IMsgProcess.h"
#include "session/NetLoadingLayer.h"

namespace {

// Far longer than any header: a ten-digit command and length give 64 bytes.
constexpr size_t kHeadBufferBytes = 512;
const char kProcessMsgKey[] = "ComService::ProcessMsg";

std::atomic<ComService*> m_pComService{nullptr};

int64_t NowSeconds() { return engine::Clock::monotonicMs() / 1000; }

constexpr char kLinePrefix[] = "ProcessMsg cmd = ";
constexpr size_t kLinePrefixLen = sizeof kLinePrefix - 1;

// Writes the decimal digits of `cmd` behind the prefix already in `line`
// (room for a sign and ten digits) and returns the line's length.
size_t WriteCmdDigits(char* line, int cmd) {
  char digits[10];
  size_t count = 0;
  const bool negative = cmd < 0;
  unsigned value = negative ? 0u - static_cast<unsigned>(cmd) : static_cast<unsigned>(cmd);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t at = kLinePrefixLen;
  if (negative) line[at++] = '-';
  while (count > 0) line[at++] = digits[--count];
  return at;
}

// Places with a call of their own in the dispatch pass; more receivers than
// this share them, a round of places at a time.
constexpr size_t kOfferPlaces = 64;

// Offers one message to the first `count` receivers (at most one per place);
// null entries are receivers destroyed during the pass.
template <size_t... kPlace>
inline void OfferInPlaces(IMsgProcess* const* receivers, size_t count, int cmd, void* data,
                          int len, std::index_sequence<kPlace...>) {
  (void)((kPlace < count &&
          (receivers[kPlace] == nullptr ||
           (receivers[kPlace]->msgRecvCallbacks(cmd, data, len), true))) &&
         ...);
}

}  // namespace

void ComService::GetCmdHead(int cmd, int length, std::vector<char>& out) {
  assert(length >= 0 && "a body length is a count");
  char head[kHeadBufferBytes] = {};
  const int written = std::snprintf(
      head, sizeof head, "KORVA 1.0 REQ\r\ncommand:%d\r\ncontent_length:%d\r\n\r\n", cmd, length);
  assert(written > 0 && static_cast<size_t>(written) < sizeof head);
  out.insert(out.end(), head, head + written);
}

ComService::ComService() : lastTime_(NowSeconds()), mainThread_(std::this_thread::get_id()) {}

ComService::~ComService() {
  delete client_;
  for (MSG_STRUCT& m : inbox_) std::free(m.data);
  FreeBodies(spent_);
}

ComService* ComService::ShareComService() {
  ComService* s = m_pComService.load();
  if (s == nullptr) {
    s = new ComService();
    m_pComService.store(s);
    // The session's threads must end before the engine they call goes.
    engine::EngineReset::registerHook(
        "ComService", [] { ComService::StopComm(); }, engine::EngineReset::kOrderDirector - 10);
  }
  return s;
}

ComService* ComService::ExistingComService() { return m_pComService.load(); }

bool ComService::StartComm(const char* host, int port) {
  mainThread_ = std::this_thread::get_id();
  if (client_ == nullptr) client_ = new CSyncSocket(this);
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { ProcessMsg(dt); },
                                                            this, 0.0f, false, kProcessMsgKey);
  return client_->StartComm(host, port);
}

void ComService::StartHB() {
  if (client_ != nullptr) client_->StartHB();
}

void ComService::ShutDown() {
  if (client_ != nullptr) client_->ShutDown();
  awaited_.clear();
}

void ComService::Reconnect() {
  if (client_ != nullptr) client_->Reconnect();
}

bool ComService::SendRequest(int cmd, const google::protobuf::MessageLite& request) {
  std::string body;
  if (!MsgBody::EncodeBody(request, body)) return false;  // EncodeBody logged it
  SendCmd(cmd, std::move(body));
  return true;
}

void ComService::StopComm() {
  ComService* s = m_pComService.load();
  if (s == nullptr) return;
  if (s->client_ != nullptr) s->client_->StopComm();
  m_pComService.store(nullptr);
  // Ref's destructor drops the per-frame schedule.
  s->release();
}

void ComService::SendCmd(int cmd, std::string body) {
  std::vector<char> frame;
  frame.reserve(64 + body.size());
  GetCmdHead(cmd, static_cast<int>(body.size()), frame);
  frame.insert(frame.end(), body.begin(), body.end());
  if (client_ != nullptr) client_->SendData(cmd, std::move(frame));
  // The overlay is a screen object: only requests of the main thread arm it.
  if (cmd != kHeartbeatCmd && std::this_thread::get_id() == mainThread_) {
    if (client_ != nullptr) NoteAwaited(cmd, body);
    ArmWaitOverlay(cmd);
  }
}

bool ComService::IsFetch(int cmd) {
  // Requests that only read: the player, the base, troops, the lists kept
  // while away, tasks, achievements, activities, the legion, the arena, the
  // campaign's lists, the bosses, the ranks and the shops' price lists.
  static constexpr int kFetches[] = {13,  14,  17,  21,  45,  46,  50,  53,  55,  59,  60,
                                     64,  70,  76,  79,  80,  85,  86,  90,  120, 140, 141,
                                     142, 143, 151, 158, 160, 164, 166, 170, 184, 200, 203,
                                     220, 240, 241, 260, 263, 280, 291, 296};
  return std::binary_search(std::begin(kFetches), std::end(kFetches), cmd);
}

void ComService::NoteAwaited(int cmd, const std::string& body) {
  const CommandInfo* info = CommandTable::find(cmd);
  if (info == nullptr || info->reply == nullptr) return;  // nothing will answer it
  // A request queued while the connection is down leaves on the next one.
  const uint64_t made = client_->ConnectionsMade();
  awaited_.push_back(Awaited{cmd, client_->IsConnected() ? made : made + 1,
                             IsFetch(cmd) ? body : std::string()});
  if (awaited_.size() > kMaxAwaited) {
    engine::log("ComService: over %zu requests await a reply; forgot the oldest (command %d)",
                kMaxAwaited, awaited_.front().cmd);
    awaited_.pop_front();
  }
}

std::vector<int> ComService::AwaitedReplies() const {
  std::vector<int> out;
  for (const Awaited& a : awaited_) out.push_back(a.cmd);
  return out;
}

void ComService::RecoverLostReplies(uint64_t connectionsBefore) {
  if (connectionsBefore <= connectionsSeen_) return;
  connectionsSeen_ = connectionsBefore;
  std::vector<Awaited> lost;
  std::string commands;
  bool allFetches = true;
  for (auto it = awaited_.begin(); it != awaited_.end();) {
    if (it->connection >= connectionsBefore) {
      ++it;
      continue;
    }
    commands += (lost.empty() ? "" : ", ") + std::to_string(it->cmd);
    allFetches = allFetches && IsFetch(it->cmd);
    lost.push_back(std::move(*it));
    it = awaited_.erase(it);
  }
  if (lost.empty()) return;
  auto* scene =
      dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene());
  if (CLoadingLayer::getLoadingLayer() == nullptr) {
    engine::log("ComService: connected anew with %zu replies lost (commands %s); restarting the session",
                lost.size(), commands.c_str());
    awaited_.clear();
    if (scene != nullptr) scene->restart(0.1f);
    return;
  }
  // The login screen is up: the session restart would change nothing, and
  // the loading would wait for the lost replies for good.
  if (allFetches) {
    engine::log("ComService: connected anew with %zu replies lost (commands %s); asking for them again",
                lost.size(), commands.c_str());
    // In the order first asked; each awaits its reply on this connection.
    for (Awaited& a : lost) SendCmd(a.cmd, std::move(a.fetchBody));
    return;
  }
  engine::log("ComService: connected anew with %zu replies lost (commands %s); back to the login screen",
              lost.size(), commands.c_str());
  if (scene != nullptr) scene->returnToLoginScreen();
}

void ComService::FreeBodies(std::vector<MSG_STRUCT>& messages) {
  for (MSG_STRUCT& m : messages) std::free(m.data);
  messages.clear();
}

void ComService::AddMsg(int cmd, void* data, int len) {
  engine::log("ComService::AddMsg cmd = %d", cmd);
  std::vector<MSG_STRUCT> spent;
  {
    std::lock_guard<std::mutex> lock(inboxLock_);
    inbox_.push_back(MSG_STRUCT{cmd, static_cast<char*>(data), len});
    spent.swap(spent_);
  }
  // Outside the lock, so a pass is never kept waiting for it.
  FreeBodies(spent);
}

size_t ComService::PendingMsgCount() const {
  std::lock_guard<std::mutex> lock(inboxLock_);
  return inbox_.size();
}

size_t ComService::UnfreedBodyCount() const {
  std::lock_guard<std::mutex> lock(inboxLock_);
  return spent_.size();
}

bool ComService::CountsAsReply(int cmd) {
  // The heartbeat reply and the chat, mail and report pushes keep an idle
  // player idle.
  return cmd != 16 && cmd != 52 && cmd != 54 && cmd != 56 && cmd != 87;
}

inline void ComService::NoteArrival(int cmd) {
  if (!awaited_.empty()) ForgetAwaited(cmd);
  // Without an overlay nothing is awaited: no need to make one.
  if (NetLoadingLayer* overlay = NetLoadingLayer::existingNetLoadingLayer())
    overlay->setCmdRecv(cmd);
}

void ComService::ProcessMsg(float) {
  // Read before the inbox is taken: every message of the connections counted
  // here is then in this pass, so a reply that did arrive is not taken for lost.
  const uint64_t connections = client_ != nullptr ? client_->ConnectionsMade() : 0;
  std::vector<MSG_STRUCT> pass;
  {
    // Held for the exchange only, so the receive thread is never kept waiting.
    std::lock_guard<std::mutex> lock(inboxLock_);
    pass.swap(inbox_);
  }
  std::unique_lock<std::recursive_mutex> lock(registryLock_);
  ++passDepth_;
  // Receivers added during the pass wait for the next one (in joining_), so
  // the registry keeps its place and length until the pass ends; entries of
  // receivers destroyed meanwhile turn null.
  IMsgProcess* const* const receivers = registry_.data();
  const size_t receiverCount = registry_.size();
  // One reading serves the pass: every message of it is processed in this frame.
  const int64_t now = pass.empty() ? 0 : NowSeconds();
  // The fixed line of each message is made in place: the prefix is written
  // once, and the command's digits only when the command differs from the
  // message before (replies of one kind tend to come in runs).
  char line[kLinePrefixLen + 12];
  std::copy(kLinePrefix, kLinePrefix + kLinePrefixLen, line);
  size_t lineLen = 0;
  int lineCmd = 0;
  for (MSG_STRUCT& m : pass) {
    if (lineLen == 0 || m.cmd != lineCmd) {
      lineLen = WriteCmdDigits(line, m.cmd);
      lineCmd = m.cmd;
    }
    engine::logLine(std::string_view(line, lineLen));
    // Decided per message: a receiver that stores the session while handling
    // the login reply opens the filter for the rest of this pass.
    if (!IPublicData::m_sSession.empty() || m.cmd == kLoginCmd) {
      const int cmd = m.cmd;
      void* const data = m.data;
      const int len = m.len;
      // In registration order, through a call of its own for each of the
      // first kOfferPlaces places: the receiver at a place stays the same
      // from one message to the next, so the processor foresees every call
      // (a call shared by several places changes its target at every use).
      for (size_t i = 0; i < receiverCount; i += kOfferPlaces)
        OfferInPlaces(receivers + i, receiverCount - i, cmd, data, len,
                      std::make_index_sequence<kOfferPlaces>());
    }
    // Every message of the pass has the same time: the atomic store, a full
    // barrier, is made once, not per message.
    if (CountsAsReply(m.cmd) && lastTime_.load(std::memory_order_relaxed) != now) {
      lastTime_.store(now);
    }
    NoteArrival(m.cmd);
  }
  // Only now: a receiver may queue a message (and so free what was handed
  // back) while later receivers of this pass still read their bodies.
  HandBackBodies(pass);
  if (--passDepth_ == 0) {
    registry_.erase(std::remove(registry_.begin(), registry_.end(), nullptr), registry_.end());
    registry_.insert(registry_.end(), joining_.begin(), joining_.end());
    joining_.clear();
  }
  const bool outermost = passDepth_ == 0;
  lock.unlock();
  // Outside the registry lock: the restart it may start removes receivers
  // and takes the client's queue lock.
  if (outermost) RecoverLostReplies(connections);
}

void ComService::HandBackBodies(std::vector<MSG_STRUCT>& pass) {
  if (pass.empty()) return;
  std::vector<MSG_STRUCT> unclaimed;
  {
    std::lock_guard<std::mutex> lock(inboxLock_);
    unclaimed.swap(spent_);
    spent_.swap(pass);
  }
  // No message has arrived since the pass before: its bodies are freed here,
  // so at most one pass's bodies wait for the receive thread.
  FreeBodies(unclaimed);
}

void ComService::AddMsgCallbacks(IMsgProcess* p) {
  assert(p != nullptr);
  std::lock_guard<std::recursive_mutex> lock(registryLock_);
  (passDepth_ > 0 ? joining_ : registry_).push_back(p);
}

void ComService::RemoveMsgCallbacks(IMsgProcess* p) {
  std::lock_guard<std::recursive_mutex> lock(registryLock_);
  auto it = std::find(registry_.begin(), registry_.end(), p);
  if (it == registry_.end()) {
    // Built during this pass, so not walked by it: it simply does not join.
    auto joining = std::find(joining_.begin(), joining_.end(), p);
    if (joining != joining_.end()) joining_.erase(joining);
    return;
  }
  if (passDepth_ > 0) {
    *it = nullptr;  // keeps the place and length the running pass walks
  } else {
    registry_.erase(it);
  }
}

size_t ComService::ReceiverCount() const {
  std::lock_guard<std::recursive_mutex> lock(registryLock_);
  // Entries removed during a pass stay as null until it ends.
  return static_cast<size_t>(std::count_if(registry_.begin(), registry_.end(),
                                           [](IMsgProcess* p) { return p != nullptr; })) +
         joining_.size();
}

int ComService::GetIntervalFromLastTime() const {
  return static_cast<int>(NowSeconds() - lastTime_.load());
}

void ComService::SendHeartbeat() {
  const IPublicData::SessionIdentity id = IPublicData::sessionIdentity();
  msg::hb_send hb;
  hb.set_uid(id.uid);
  hb.set_session(id.session);
  SendRequest(kHeartbeatCmd, hb);
}

void ComService::SendLogout() {
  const IPublicData::SessionIdentity id = IPublicData::sessionIdentity();
  msg::logout_send logout;
  logout.set_uid(id.uid);
  logout.set_session(id.session);
  SendRequest(kLogoutCmd, logout);
}

std::vector<char> ComService::BuildHeartbeatFrame() const {
  const IPublicData::SessionIdentity id = IPublicData::sessionIdentity();
  msg::hb_send hb;
  hb.set_uid(id.uid);
  hb.set_session(id.session);
  std::string body;
  MsgBody::EncodeBody(hb, body);
  std::vector<char> frame;
  GetCmdHead(kHeartbeatCmd, static_cast<int>(body.size()), frame);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

void ComService::RequestApplicationEnd() { engine::Director::getInstance()->end(); }

void ComService::ArmWaitOverlay(int cmd) {
  if (NetLoadingLayer* overlay = NetLoadingLayer::getNetLoadingLayer()) overlay->setWaitCmd(cmd);
}

void ComService::ForgetAwaited(int cmd) {
  // A reply, or a push of the same command, answers the oldest such request.
  auto it = std::find_if(awaited_.begin(), awaited_.end(),
                         [cmd](const Awaited& a) { return a.cmd == cmd; });
  if (it != awaited_.end()) awaited_.erase(it);
}
