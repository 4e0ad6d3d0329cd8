#pragma once
// The legion requests that more than one screen sends: the join
// application (command 51 with a chat message of kind 6 naming the
// legion), leaving and dismissing. Main thread.
#include "base/BaseRequests.h"
#include "data/IPublicData.h"
#include "messages/msg.pb.h"
#include "social/ChatMsgType.h"

namespace legionrequests {

inline void sendJoinApply(int legionId) {
  auto request = baserequests::WithIdentity<msg::send_msg_send>();
  msg::msg_info* m = request.mutable_msg();
  m->set_id(0);
  m->set_type(CHAT_MSG_JOIN_APPLY);
  m->set_time(0);
  m->set_uid(IPublicData::m_nUID);
  m->set_rank(IPublicData::m_nRank);
  m->set_name(IPublicData::m_sNickName);
  m->set_content("");
  m->set_legion_id(legionId);
  baserequests::Send(51, request);
}

// Leaving (77) and dismissing (78) legion `legionId`.
inline void sendQuit(int legionId) {
  auto request = baserequests::WithIdentity<msg::quit_legion_send>();
  request.set_legion_id(legionId);
  baserequests::Send(77, request);
}

inline void sendDismiss(int legionId) {
  auto request = baserequests::WithIdentity<msg::dismiss_legion_send>();
  request.set_legion_id(legionId);
  baserequests::Send(78, request);
}

}  // namespace legionrequests
