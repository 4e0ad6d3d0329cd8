#pragma once
// The interface of every receiver of server messages.
//
// Constructing a receiver registers it with the session service and
// destroying it removes it; the service's dispatch pass offers it every
// message (ComService::ProcessMsg), and it switches on the command number and
// ignores the rest. Main thread: build and destroy receivers there.

class IMsgProcess {
 public:
  IMsgProcess();
  // Virtual: a receiver may be destroyed through this interface.
  virtual ~IMsgProcess();
  IMsgProcess(const IMsgProcess&) = delete;
  IMsgProcess& operator=(const IMsgProcess&) = delete;

  // `data` holds `len` body bytes followed by one zero byte; it is valid only
  // during the call (copy what must outlive it).
  virtual void msgRecvCallbacks(int cmd, void* data, int len) = 0;
};
