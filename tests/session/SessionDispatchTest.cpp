// The per-frame dispatch pass: order, the session filter, the reply-time
// accounting, ownership of bodies, and receivers that come and go during a
// pass. Messages are put in the inbox as the receive thread does (AddMsg).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "session/ComService.h"
#include "session/IMsgProcess.h"
#include "support/EngineEnvironment.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

using testsupport::RecordingReceiver;

namespace {

void Queue(int cmd, const std::string& body) {
  char* data = static_cast<char*>(std::calloc(body.size() + 1, 1));
  std::memcpy(data, body.data(), body.size());
  ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
}

void Pass() { ComService::ShareComService()->ProcessMsg(0); }

// Records into a shared journal, so the order across receivers shows.
class Journaling : public IMsgProcess {
 public:
  Journaling(std::vector<std::string>* journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  void msgRecvCallbacks(int cmd, void*, int) override {
    journal_->push_back(name_ + ":" + std::to_string(cmd));
    if (hook) hook(cmd);
  }
  std::function<void(int)> hook;

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

class SessionDispatchTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { IPublicData::setSessionIdentity(5, "sess"); }
  void TearDown() override { ComService::StopComm(); }
  testsupport::SessionTestKit kit;
};

// The per-message line carries the command exactly, whatever its digits.
TEST_F(SessionDispatchTest, EachMessageLogsItsCommandExactly) {
  std::vector<std::string> journal;
  Journaling a(&journal, "A");
  testsupport::LogCapture log;
  // Runs of one command, and a command coming back after others, among them.
  const std::vector<int> cmds = {0, 0, 7, 13, 13, 13, 100, 7, 2147483647, -1, -1, -2147483647 - 1};
  for (int cmd : cmds) Queue(cmd, "x");
  Pass();
  std::vector<std::string> lines;
  for (const std::string& l : log.lines()) {
    if (l.rfind("ProcessMsg", 0) == 0) lines.push_back(l);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ProcessMsg cmd = 0", "ProcessMsg cmd = 0", "ProcessMsg cmd = 7",
                       "ProcessMsg cmd = 13", "ProcessMsg cmd = 13", "ProcessMsg cmd = 13",
                       "ProcessMsg cmd = 100", "ProcessMsg cmd = 7", "ProcessMsg cmd = 2147483647",
                       "ProcessMsg cmd = -1", "ProcessMsg cmd = -1",
                       "ProcessMsg cmd = -2147483648"}));
  EXPECT_EQ(journal.size(), cmds.size());
}

TEST_F(SessionDispatchTest, EveryMessageInArrivalOrderToEveryReceiverInRegistrationOrder) {
  std::vector<std::string> journal;
  Journaling a(&journal, "A");
  Journaling b(&journal, "B");
  testsupport::LogCapture log;
  Queue(13, "x");
  Queue(14, "y");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:13", "B:13", "A:14", "B:14"}));
  EXPECT_TRUE(log.contains("ComService::AddMsg cmd = 13"));
  EXPECT_TRUE(log.contains("ProcessMsg cmd = 14"));
  EXPECT_EQ(ComService::ShareComService()->PendingMsgCount(), 0u);
  journal.clear();
  Pass();  // nothing new
  EXPECT_TRUE(journal.empty());
}

TEST_F(SessionDispatchTest, WithoutSessionOnlyTheLoginReplyPassesAndItOpensTheRestOfThePass) {
  IPublicData::setSessionIdentity(0, "");
  RecordingReceiver base;
  base.onMsg = [](int cmd, const std::string& body) {
    if (cmd == 10) IPublicData::setSessionIdentity(42, body);
  };
  Queue(13, "dropped before login");
  Queue(10, "new-session");
  Queue(13, "info");
  Pass();
  EXPECT_EQ(base.cmds(), (std::vector<int>{10, 13}));
  EXPECT_EQ(base.msgs[1].body, "info");

  // A restart clears the session: everything but the login reply is consumed.
  IPublicData::setSessionIdentity(0, "");
  Queue(65, "push");
  Pass();
  EXPECT_EQ(base.msgs.size(), 2u);
}

TEST_F(SessionDispatchTest, HeartbeatAndListPushesDoNotCountAsReplies) {
  ComService* service = ComService::ShareComService();
  struct Case {
    int cmd;
    bool counts;
  };
  const Case cases[] = {{16, false}, {52, false}, {54, false}, {56, false},
                        {87, false}, {65, true},  {13, true},  {10, true}};
  for (const Case& c : cases) {
    env.clock().advance(100);
    const int before = service->GetIntervalFromLastTime();
    ASSERT_GE(before, 100);
    Queue(c.cmd, "");
    Pass();
    EXPECT_EQ(service->GetIntervalFromLastTime(), c.counts ? 0 : before) << "command " << c.cmd;
  }
  // A dropped message (no session) still counts: the reply did arrive.
  IPublicData::setSessionIdentity(0, "");
  env.clock().advance(50);
  Queue(13, "");
  Pass();
  EXPECT_EQ(service->GetIntervalFromLastTime(), 0);
}

TEST_F(SessionDispatchTest, BodiesAreZeroTerminatedAndLiveOnlyDuringThePass) {
  struct Peek : IMsgProcess {
    void msgRecvCallbacks(int, void* data, int len) override {
      lens.push_back(len);
      terminated.push_back(static_cast<const char*>(data)[len] == '\0');
    }
    std::vector<int> lens;
    std::vector<bool> terminated;
  } peek;
  Queue(13, std::string("a\0b", 3));
  Queue(14, "");
  Pass();
  EXPECT_EQ(peek.lens, (std::vector<int>{3, 0}));
  EXPECT_EQ(peek.terminated, (std::vector<bool>{true, true}));
  // The inbox is empty and the blocks are freed (the leak checker would say
  // otherwise at exit).
  EXPECT_EQ(ComService::ShareComService()->PendingMsgCount(), 0u);
}

TEST_F(SessionDispatchTest, ReceiversBuiltOrDestroyedDuringAPassAreSafe) {
  std::vector<std::string> journal;
  auto doomed = std::make_unique<Journaling>(&journal, "D");
  std::unique_ptr<Journaling> late;
  Journaling first(&journal, "F");
  first.hook = [&](int cmd) {
    if (cmd == 13) {
      doomed.reset();                                      // heard 13 already; never called again
      late = std::make_unique<Journaling>(&journal, "L");  // joins from the next pass
    }
  };
  // `doomed` registered before `first`, so it hears 13 first.
  Queue(13, "");
  Queue(14, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"D:13", "F:13", "F:14"}));
  journal.clear();
  first.hook = [&](int) { late.reset(); };  // a receiver destroying one behind it
  Queue(15, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:15"}));
  journal.clear();
  Queue(16, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:16"}));
}

// Many receivers, as a screen stack deep in the game holds: still every one
// in registration order, message after message; one destroyed during a pass
// (behind the receiver destroying it or ahead of it, near or far) hears
// nothing more from that moment.
TEST_F(SessionDispatchTest, ManyReceiversHearEveryMessageInRegistrationOrder) {
  constexpr int kCount = 150;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Journaling>> receivers;
  for (int i = 0; i < kCount; ++i)
    receivers.push_back(std::make_unique<Journaling>(&journal, std::to_string(i)));
  const std::vector<int> doomed = {10, 63, 64, 65, 71, 127, 128, 149};
  receivers[70]->hook = [&](int cmd) {
    if (cmd == 13)
      for (int d : doomed) receivers[static_cast<size_t>(d)].reset();
  };
  Queue(13, "");
  Queue(14, "");
  Pass();
  std::vector<std::string> expected;
  for (int i = 0; i < kCount; ++i) {
    const bool gone = std::find(doomed.begin(), doomed.end(), i) != doomed.end();
    if (!gone || i <= 70) expected.push_back(std::to_string(i) + ":13");
  }
  for (int i = 0; i < kCount; ++i)
    if (std::find(doomed.begin(), doomed.end(), i) == doomed.end())
      expected.push_back(std::to_string(i) + ":14");
  EXPECT_EQ(journal, expected);
}

// Receivers built during a pass join behind the registered ones when it
// ends, in the order they were built; one built and destroyed in the same pass
// never hears a message; removing a receiver registered before and again
// during a pass takes the older entry.
TEST_F(SessionDispatchTest, ReceiversBuiltDuringAPassJoinInOrderAfterIt) {
  std::vector<std::string> journal;
  ComService* service = ComService::ShareComService();
  std::unique_ptr<Journaling> x, y, z;
  Journaling first(&journal, "F");
  first.hook = [&](int cmd) {
    if (cmd != 13) return;
    x = std::make_unique<Journaling>(&journal, "X");
    y = std::make_unique<Journaling>(&journal, "Y");
    z = std::make_unique<Journaling>(&journal, "Z");
    y.reset();
  };
  Queue(13, "");
  Queue(14, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:13", "F:14"}));
  journal.clear();
  first.hook = nullptr;
  Journaling after(&journal, "A");
  Queue(15, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:15", "X:15", "Z:15", "A:15"}));
  journal.clear();
  first.hook = [&](int) {
    service->AddMsgCallbacks(&after);
    service->RemoveMsgCallbacks(&after);
  };
  Queue(16, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:16", "X:16", "Z:16"}));
  journal.clear();
  first.hook = nullptr;
  Queue(17, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"F:17", "X:17", "Z:17", "A:17"}));
}

TEST_F(SessionDispatchTest, ADestructorThroughTheInterfaceUnregisters) {
  std::vector<std::string> journal;
  std::unique_ptr<IMsgProcess> p = std::make_unique<Journaling>(&journal, "P");
  p.reset();
  Queue(13, "");
  Pass();
  EXPECT_TRUE(journal.empty());
}

TEST_F(SessionDispatchTest, RemovingAReceiverRegisteredTwiceRemovesOneEntry) {
  std::vector<std::string> journal;
  Journaling a(&journal, "A");
  ComService* service = ComService::ShareComService();
  service->AddMsgCallbacks(&a);
  service->RemoveMsgCallbacks(&a);
  service->RemoveMsgCallbacks(reinterpret_cast<IMsgProcess*>(&journal));  // never registered
  Queue(13, "");
  Pass();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:13"}));
}

TEST_F(SessionDispatchTest, StartCommSchedulesThePassEveryFrame) {
  RecordingReceiver r;
  ComService* service = ComService::ShareComService();
  service->StartComm("127.0.0.1", testsupport::closedLoopbackPort());
  Queue(13, "a");
  frames.step();
  EXPECT_EQ(r.cmds(), (std::vector<int>{13}));
  service->StartComm("127.0.0.1", testsupport::closedLoopbackPort());  // renews only
  Queue(14, "b");
  frames.step();
  EXPECT_EQ(r.cmds(), (std::vector<int>{13, 14}));
}

// The bodies of a pass are freed only after every receiver had them: a
// message queued during the pass frees what the pass before handed back, never
// a body this pass still offers. Bodies no message came to free are freed by
// the next pass, so at most one pass's wait; the rest go with the service.
TEST_F(SessionDispatchTest, BodiesOutliveTheirPassUntilTheNextMessageAndNoLonger) {
  ComService* service = ComService::ShareComService();
  struct Reader : IMsgProcess {
    void msgRecvCallbacks(int cmd, void* data, int len) override {
      if (onMsg) onMsg(cmd);
      bodies.emplace_back(static_cast<const char*>(data), static_cast<size_t>(len));
    }
    std::function<void(int)> onMsg;
    std::vector<std::string> bodies;
  };
  Reader first;
  Reader second;
  Queue(13, "one");
  Pass();
  EXPECT_EQ(service->UnfreedBodyCount(), 1u);
  // A message arriving frees the last pass's bodies.
  first.onMsg = [](int cmd) {
    if (cmd == 14) Queue(20, "queued in the pass");
  };
  Queue(14, "two");
  Queue(15, "three");
  EXPECT_EQ(service->UnfreedBodyCount(), 0u);
  Pass();
  // The message queued while `second` had yet to read "two" left it whole.
  EXPECT_EQ(second.bodies, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(service->UnfreedBodyCount(), 2u);
  // No message came after that pass: the next one frees its bodies.
  first.onMsg = nullptr;
  Pass();
  EXPECT_EQ(second.bodies.back(), "queued in the pass");
  EXPECT_EQ(service->UnfreedBodyCount(), 1u);
  Pass();  // nothing new: nothing handed back, nothing freed
  EXPECT_EQ(service->UnfreedBodyCount(), 1u);
  Queue(16, "left in the inbox");
  EXPECT_EQ(service->UnfreedBodyCount(), 0u);
  Pass();
  // StopComm in TearDown frees the last pass's bodies (the leak checker
  // would say otherwise at exit).
  EXPECT_EQ(service->UnfreedBodyCount(), 1u);
}

}  // namespace
