#pragma once
// The kinds of chat line and legion message: the value of msg::msg_info.type,
// as the server sends and stores them.

enum CHAT_MSG_TYPE {
  CHAT_MSG_PUBLIC = 1,           // public (world) chat line
  CHAT_MSG_LEGION = 2,           // legion chat line; the request carries legion_id
  CHAT_MSG_BUGLE = 3,            // bugle message: notice bar and system list
  CHAT_MSG_NOTICE = 4,           // system notice: notice bar and system list
  CHAT_MSG_SUPPORT_REQUEST = 5,  // a legion mate asks for troops (num_cur of num_max)
  CHAT_MSG_JOIN_APPLY = 6,       // application to join the player's legion
  CHAT_MSG_SUPPORT_UPDATE = 7,   // progress of an earlier support request
  CHAT_MSG_JOIN_RESULT = 8,      // answer to a join application (result, legion_id)
  CHAT_MSG_LEGION_CHANGE = 9,    // the receiver's legion changed (legion_id, 0 when removed)
  CHAT_MSG_INVITE = 10,          // invitation to join a legion (legion_id, legion_name)
  CHAT_MSG_INVITE_REPLY = 11,    // answer to an invitation (result, legion_id)
  CHAT_MSG_FEEDBACK = 100,       // player feedback text
};
