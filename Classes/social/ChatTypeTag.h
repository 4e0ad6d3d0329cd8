#pragma once
// The chat panel's group buttons and list nodes. Each value is also the tag
// of that button or node inside the panel's background "chat_bg".

enum CHAT_TYPE_TAG {
  CHAT_PUBLIC = 1,           // group button "public_chat_btn"
  CHAT_PUBLIC_CHAT = 2,      // public chat list node (with input)
  CHAT_SYSTEM_MSG = 3,       // system message list node (bugle and notice messages)
  CHAT_LEGION = 4,           // group button "legion_chat_btn"
  CHAT_LEGION_CHAT = 5,      // legion chat list node (with input)
  CHAT_LEGION_NOTICE = 6,    // legion notice list node
  CHAT_BATTLE_RECORD = 7,    // group button "battle_record_btn"
  CHAT_DEFENSE_RECORD = 8,   // defence record list node
  CHAT_ATTACK_RECORD = 9,    // attack record list node
  CHAT_MAIL = 10,            // group button "mail_btn"
  CHAT_MAIL_LIST = 11,       // mail list node
};
