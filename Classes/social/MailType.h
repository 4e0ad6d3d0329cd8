#pragma once
// The kinds of mail: the value of msg::mail_info.type, as the server sends them.

enum MAIL_TYPE {
  MAIL_TYPE_MAIL = 1,           // ordinary mail, may carry an attachment
  MAIL_TYPE_LEGION_NOTICE = 2,  // notice of the player's legion
};
