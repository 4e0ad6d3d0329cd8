#pragma once
// Which body types travel with which command number, and which of them the
// client exchanges at all.
//
// One table, written out in code, shared by everyone who builds or reads a
// body by its command number: the request senders, the receivers' tests and
// the local game server. It is a constant array (no registration at start-up,
// no reflection, no descriptor lookups) and never changes, so any thread may
// use it.
//
// The usual rule is that a command named X carries the request X_send and is
// answered with X_reply, and that a push named push_X carries push_X_send.
// The commands that break the rule are listed where the table is written; the
// ones that matter to callers:
//   - 16 (heartbeat) is answered with a bare msg_reply; hb_reply is never read;
//   - 264 is sent as get_activity_notice_send and 295 as get_bb_rank_send
//     (both are the request head alone, so the bytes are the same);
//   - 44 and 145 are answered with their own reply types, which one receiver of
//     44 reads as pick_enemy_random_reply and the receiver of 145 reads as
//     build_move_reply (same fields, same bytes): `alsoReadAs`;
//   - 11 and 112 have a request and no reply; 115 and 175 have no body at all.
//
// Parsing and encoding through the table check that the body type fits the
// command: a wrong type is a programmer's error and asserts. Bytes from the
// network that do not parse are outside input: the helpers return failure and
// log one line naming the command and the type, so callers need not log again.

#include <google/protobuf/message_lite.h>

#include <cstddef>
#include <memory>
#include <string>

// Where the client's traffic for a command lies. The server side of every
// command is the server's own business.
enum class CommandTraffic {
  kSentAnswerRead,     // the client sends it and reads the answer
  kSentAnswerIgnored,  // the client sends it; nothing reads the answer
  kAnswerReadUnsent,   // never sent by the client; a reply that arrives is read
  kPushRead,           // a push the client reads
  kPushIgnored,        // a push the client never reads
  kNone,               // no traffic in the client at all
};

// A body type, given by the default instance of its generated class.
using BodyPrototype = const google::protobuf::MessageLite& (*)();

// One command. Unused body slots are null.
struct CommandInfo {
  int cmd;                   // the command number of the frame header
  const char* name;          // the command's name, as the CMD enum spells it
  BodyPrototype request;     // what the client sends (head first, login excepted)
  BodyPrototype reply;       // what the server answers with
  BodyPrototype push;        // what the server pushes unasked (push commands only)
  BodyPrototype alsoReadAs;  // another type that encodes the same as `reply`
  CommandTraffic traffic;
};

class CommandTable {
 public:
  // The 165 commands, in the order in which the schema declares them.
  static const CommandInfo* begin();
  static const CommandInfo* end();
  static size_t size();

  // The entry of `cmd`, or null when `cmd` is no command.
  static const CommandInfo* find(int cmd);

  // The body that the server sends under `cmd`: its reply type for a request,
  // its push type for a push. Null when there is none (or no such command).
  static BodyPrototype serverBody(int cmd);

  // A new, empty body of the command's request type / server-sent type; null
  // when the command has none. The caller owns the message.
  static std::unique_ptr<google::protobuf::MessageLite> newRequest(int cmd);
  static std::unique_ptr<google::protobuf::MessageLite> newServerBody(int cmd);

  // Parses `len` bytes as the command's request / server-sent body. Null (and
  // one log line) when the command has no such body or the bytes do not parse,
  // a missing required field at any depth included.
  static std::unique_ptr<google::protobuf::MessageLite> parseRequest(int cmd, const void* data,
                                                                     size_t len);
  static std::unique_ptr<google::protobuf::MessageLite> parseServerBody(int cmd, const void* data,
                                                                        size_t len);

  // Typed parse for a receiver that already holds the message it wants:
  // `out` must be the command's server-sent type (or its `alsoReadAs`), or,
  // for a server reading what the client sent, its request type; asserts
  // otherwise. False (and one log line) when the bytes do not parse.
  static bool parseInto(int cmd, const void* data, size_t len, google::protobuf::MessageLite& out);

  // Serialises `body` for sending under `cmd`, through MsgBody::EncodeBody:
  // false (and `out` empty, one log line) when a required field is missing.
  // `body` must be the command's request type (client side) or its server-sent
  // type (local game server side); asserts otherwise.
  static bool encode(int cmd, const google::protobuf::MessageLite& body, std::string& out);

  // Whether `body` is of the command's request, server-sent or alsoReadAs type.
  static bool fits(int cmd, const google::protobuf::MessageLite& body);
};
