#pragma once
// The canned replies of the local game server, read from a scenario file.
//
// A scenario is a text file of directives, one per line, '#' starting a
// comment line; message blocks are protobuf text format between braces and
// may span lines:
//
//   player { gold: 5000 oil: 3000 }           the player's starting resources (msg.resource_info)
//   request 13 msg.user_info_send             how requests of command 13 are decoded for the log
//   reply 13 msg.user_info_reply { ... }      the reply to every request of command 13
//   push 10 201 msg.vip_level_push_send { ... }  a push sent after the reply to command 10
//   close 11                                  end the connection after a request of command 11
//
// Replies get the player's uid and session in their top-level "uid" and
// "session" fields when they have them, and the player's resources in a
// top-level "resource" field of type msg.resource_info that the scenario
// left empty.

#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "messages/msg.pb.h"

class DevScenario {
 public:
  struct Out {
    int cmd = 0;
    std::string type;  // full message name, "msg.login_reply"
    std::string text;  // the text-format block
    bool push = false;
  };

  // False with a message in `error` when the file cannot be read or a
  // directive or block is malformed (naming the line).
  bool load(const std::string& path, std::string& error);
  bool parse(const std::string& text, std::string& error);

  // Message type name of requests of `cmd`: the scenario's "request" line, or
  // "msg.<command name>_send" when the schema has such a type; empty if none.
  std::string requestType(int cmd) const;
  // What to send after a request of `cmd`, in order (the reply first).
  std::vector<Out> answersTo(int cmd) const;
  bool closesAfter(int cmd) const;
  const msg::resource_info& startResources() const { return startResources_; }

  // Builds the body of `out` with the identity and resources filled in.
  // False with `error` when the block does not parse as its type.
  static bool build(const Out& out, int uid, const std::string& session,
                    const msg::resource_info& resources, std::string& body, std::string& error);
  // The top-level "session" field of a request body; false when the type has
  // none or the body does not carry it.
  static bool sessionOf(const std::string& type, const std::string& body, std::string& session);
  // One line of text format for the log, with any "session" field hidden.
  static std::string describe(const std::string& type, const std::string& body);

 private:
  std::map<int, std::string> requestTypes_;
  std::map<int, std::vector<Out>> answers_;
  std::map<int, bool> closes_;
  msg::resource_info startResources_;
};
