#pragma once
// The session service: the one way requests reach the game server, and the
// once-per-frame hand-out of everything the server sent.
//
// A process-wide singleton (ShareComService). It owns the socket client
// (CSyncSocket), puts the frame header in front of every request
// (SendCmd), keeps the inbox that the receive thread fills (AddMsg), and on
// the main thread, once per frame, offers every received message to every
// registered receiver (ProcessMsg). It also records when the last counted
// reply was processed (GetIntervalFromLastTime) and tells the wait overlay
// which reply is awaited and which arrived.
//
// Threads: ShareComService is first called on the main thread (the first
// receiver is built there). StartComm, StartHB, ShutDown, StopComm,
// ProcessMsg and the registry calls belong to the main thread; SendCmd may be
// called from any thread (the socket threads send the heartbeat and the idle
// logout); AddMsg belongs to the receive thread; GetIntervalFromLastTime to
// any thread. See docs/session.md for the session's states.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "session/PduStructs.h"

class CSyncSocket;
class IMsgProcess;

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

class ComService : public engine::Ref {
 public:
  static constexpr int kLoginCmd = 10;
  static constexpr int kLogoutCmd = 11;
  static constexpr int kHeartbeatCmd = 16;

  // The singleton, created on first use; never handed to the frame pool.
  static ComService* ShareComService();
  // The singleton if it exists, else null; never creates it.
  static ComService* ExistingComService();

  // Creates the socket client on first use, schedules ProcessMsg for every
  // frame on the engine's scheduler (again only renews it) and starts the
  // client (CSyncSocket::StartComm). True even when the first connect failed.
  bool StartComm(const char* host, int port);
  // Starts the heartbeat thread (at most one runs). Called on every
  // successful login reply.
  void StartHB();
  // Drops every queued, unsent request, and forgets the requests that still
  // await a reply: the restart paths that call it ask again for what they need.
  void ShutDown();
  // Closes the connection so that the client connects anew; what is asked
  // from then on leaves on the new connection. Main thread.
  void Reconnect();
  // Stops the client's threads and destroys the singleton with its client.
  // Application teardown; safe when there is no singleton.
  static void StopComm();

  // Sends request `cmd` with the encoded `body` (the service owns it from the
  // call). Without a client the request is dropped. A request sent from the
  // main thread, other than a heartbeat, arms the wait overlay for `cmd`.
  // Any thread.
  void SendCmd(int cmd, std::string body);
  // Encodes `request` and sends it as `cmd` (SendCmd): the one request sender
  // of every screen. False, and nothing sent, when the request cannot be
  // encoded (a required field missing); the encoder logged it.
  bool SendRequest(int cmd, const google::protobuf::MessageLite& request);
  // Appends the request header for command `cmd` and a body of `length` bytes
  // ("KORVA 1.0 REQ\r\ncommand:<cmd>\r\ncontent_length:<length>\r\n\r\n", both
  // in decimal) to `out`, without a terminating zero; the caller appends the
  // body behind it. `length` must not be negative. Any thread.
  static void GetCmdHead(int cmd, int length, std::vector<char>& out);

  // Receive thread: queues one message. Takes ownership of `data`, a block
  // from malloc of `len` + 1 zero-filled bytes. Frees the bodies the last
  // pass handed back (outside the inbox lock).
  void AddMsg(int cmd, void* data, int len);
  // The per-frame dispatch pass (main thread, run by the scheduler): offers
  // each message received since the last pass, in arrival order, to every
  // receiver, in registration order. While the player's session text is
  // empty only the login reply (10) is offered; the test is made per message,
  // so messages behind a login reply in the same pass reach the receivers
  // once one of them stored the session. A body is valid only during the
  // pass: at its end the pass hands its bodies back, and the receive thread
  // frees them at its next message (AddMsg); bodies still unclaimed at the end
  // of the next pass are freed by that pass, so at most one pass's wait.
  // A receiver built during a pass gets the messages of later passes; one
  // destroyed during a pass is not called again.
  void ProcessMsg(float dt);

  // Registry of receivers; called by IMsgProcess's constructor and destructor.
  void AddMsgCallbacks(IMsgProcess* p);
  // Removes the first entry equal to `p`; nothing when it is not registered.
  void RemoveMsgCallbacks(IMsgProcess* p);
  // Receivers registered now, those joining when the running pass ends
  // included; so a screen that left the scene can be seen to have left the
  // registry too. Main thread.
  size_t ReceiverCount() const;

  // Whole seconds since the last counted message was processed (every command
  // counts but 16, 52, 54, 56 and 87). Any thread.
  int GetIntervalFromLastTime() const;

  // The socket client; null before the first StartComm.
  CSyncSocket* client() const { return client_; }
  // Messages waiting for the next pass.
  size_t PendingMsgCount() const;
  // Bodies of dispatched messages not freed yet (those of the last pass until
  // the next message arrives).
  size_t UnfreedBodyCount() const;
  // Requests sent from the main thread whose reply has not been dispatched
  // yet, oldest first (commands).
  std::vector<int> AwaitedReplies() const;
  // At most this many requests are remembered as awaiting a reply; beyond it
  // the oldest is forgotten with a log line.
  static constexpr size_t kMaxAwaited = 256;
  // True for a request that only asks for state and changes nothing on the
  // server (the player's information, the base, the offline lists, ...): one
  // that may be sent again when its reply was lost.
  static bool IsFetch(int cmd);

  // ---- used by the socket threads -------------------------------------------
  // The heartbeat request, queued like any other (heartbeat thread).
  void SendHeartbeat();
  // The idle logout request (receive thread).
  void SendLogout();
  // A whole heartbeat frame, header and body, for the reconnect handshake.
  std::vector<char> BuildHeartbeatFrame() const;
  // Asks the engine to end the application at its next frame. Any thread.
  void RequestApplicationEnd();

 private:
  ComService();
  ~ComService() override;

  static bool CountsAsReply(int cmd);
  static void FreeBodies(std::vector<MSG_STRUCT>& messages);
  // End of a pass: hands its bodies over to be freed by the receive thread.
  void HandBackBodies(std::vector<MSG_STRUCT>& pass);
  void ArmWaitOverlay(int cmd);
  void NoteArrival(int cmd);
  // Drops the oldest request of `cmd` from the awaited ones, if any.
  void ForgetAwaited(int cmd);
  // Main thread: remembers a request whose reply will be awaited.
  void NoteAwaited(int cmd, const std::string& body);
  // Main thread, at the end of a pass: when the client has connected anew
  // since the last pass and a request written on an earlier connection still
  // awaits its reply, that reply is lost with the old connection. Without the
  // login screen the game is led through the session restart, whose new home
  // base asks the server again for the player's state. With the login screen
  // up (the first loading) that restart changes nothing, so the lost requests
  // are asked again when every one of them is a fetch (IsFetch), and
  // otherwise the game goes back to the login screen.
  void RecoverLostReplies(uint64_t connectionsBefore);

  CSyncSocket* client_ = nullptr;

  // Receivers in registration order, under a lock held for the whole pass.
  // The lock is re-entrant so that a receiver may be built or destroyed on the
  // main thread during the pass: removed entries are then set to null (and
  // dropped after the pass) and receivers added wait in joining_, not offered
  // in it, so the pass never calls a destroyed receiver.
  mutable std::recursive_mutex registryLock_;
  // A vector, so that the pass walks it as one block of pointers.
  std::vector<IMsgProcess*> registry_;
  // Receivers built during a pass, in order. They join the registry when the
  // outermost pass ends, so the block a pass walks never moves under it.
  std::vector<IMsgProcess*> joining_;
  int passDepth_ = 0;

  mutable std::mutex inboxLock_;
  std::vector<MSG_STRUCT> inbox_;
  // The bodies of the last pass, freed by the receive thread at its next
  // message (AddMsg): the frame's pass does not pay for the frees, and each
  // block goes back on the thread that allocated it.
  std::vector<MSG_STRUCT> spent_;

  // Requests awaiting a reply, with the connection each leaves on (the one up
  // when it was sent, or the next one when the connection was down), and the
  // body of a fetch, kept to ask again for a reply lost during the loading.
  struct Awaited {
    int cmd;
    uint64_t connection;
    std::string fetchBody;
  };
  std::deque<Awaited> awaited_;
  uint64_t connectionsSeen_ = 0;

  // Monotonic seconds at the last counted message.
  std::atomic<int64_t> lastTime_;
  std::thread::id mainThread_;
};
