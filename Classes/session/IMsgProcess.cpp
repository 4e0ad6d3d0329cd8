#include "session/IMsgProcess.h"

#include "session/ComService.h"

IMsgProcess::IMsgProcess() { ComService::ShareComService()->AddMsgCallbacks(this); }

IMsgProcess::~IMsgProcess() {
  // The service may already be gone at application teardown.
  if (ComService* service = ComService::ExistingComService()) service->RemoveMsgCallbacks(this);
}
