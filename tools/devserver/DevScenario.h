#pragma once
// The canned replies of the local game server, read from a scenario file.
// The format is described at the top of DevScenario.cpp.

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
    std::vector<std::string> copy;  // request fields copied into the body
    // A push's condition ("when FIELD=VALUE"); replies keep theirs in their
    // group.
    bool conditional = false;
    std::string field;
    std::string value;
  };
  // Which turn each reply line group of a command is at; the caller keeps
  // one per server, so that turns count across connections.
  using Turns = std::map<std::pair<int, size_t>, size_t>;

  // False with a message in `error` when the file cannot be read or a
  // directive or block is malformed (naming the line).
  bool load(const std::string& path, std::string& error);
  bool parse(const std::string& text, std::string& error);

  // Message type name of requests of `cmd`: the scenario's "request" line, or
  // "msg.<command name>_send" when the schema has such a type; empty if none.
  std::string requestType(int cmd) const;
  // What to send after the request `body` of `cmd`, in order (the reply
  // first, then the pushes); advances the chosen reply group's turn.
  std::vector<Out> answersTo(int cmd, const std::string& body, Turns& turns) const;
  bool closesAfter(int cmd) const;
  const msg::resource_info& startResources() const { return startResources_; }

  // Builds the body of `out` with the identity and resources filled in and
  // the fields `out.copy` names taken from `request` (a body of
  // `requestType`). False with `error` when the block does not parse as its
  // type or the request cannot be read for a copy.
  static bool build(const Out& out, int uid, const std::string& session,
                    const msg::resource_info& resources, const std::string& requestType,
                    const std::string& request, std::string& body, std::string& error);
  // The top-level "session" field of a request body; false when the type has
  // none or the body does not carry it.
  static bool sessionOf(const std::string& type, const std::string& body, std::string& session);
  // One line of text format for the log, with any "session" field hidden.
  static std::string describe(const std::string& type, const std::string& body);

 private:
  static constexpr int kMaxIncludeDepth = 8;
  std::string dir_;  // folder of the file being read, for its includes
  int depth_ = 0;
  std::map<int, std::string> requestTypes_;
  // Reply lines of one command that share their condition, in file order:
  // the turns.
  struct ReplyGroup {
    bool conditional = false;
    std::string field;  // the request field tested ("when FIELD=VALUE")
    std::string value;
    std::vector<Out> turns;
  };
  std::map<int, std::vector<ReplyGroup>> replies_;
  std::map<int, std::vector<Out>> pushes_;
  std::map<int, bool> closes_;
  msg::resource_info startResources_;
};
