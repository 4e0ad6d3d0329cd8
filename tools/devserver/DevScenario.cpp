// The scenario format of the local game server.
//
// A scenario is a text file of directives; '#' starts a comment that runs to
// the end of the line. Message blocks are protobuf text format between braces
// and may span lines:
//
//   player { gold: 5000 oil: 3000 }
//       the player's starting resources (msg.resource_info)
//   request 13 msg.user_info_send
//       how requests of command 13 are decoded (for the log, "when" and
//       "copy"); without it, msg.<command name>_send when the schema has it
//   reply 13 msg.user_info_reply { ... }
//       the reply to a request of command 13
//   push 10 201 msg.vip_level_push_send { ... }
//       a push of command 201 sent after the reply to every request of 10
//   push 51 52 when msg.type=3 msg.push_msg_send { ... }
//       the same, only after requests of 51 that meet the condition (as a
//       reply line's "when" below); every push line of a command whose
//       condition the request meets, or that has none, is sent, in file order
//   close 11
//       end the connection after a request of command 11
//   include replays.txt
//       the directives of another scenario file (a path relative to this
//       file's folder), read in place; files included within it likewise, at
//       most 8 deep
//
// A reply line may carry, between its command and its type, in this order:
//
//   when FIELD=VALUE
//       the line answers only requests whose FIELD reads VALUE (numbers in
//       decimal, enums by name or number, bools true/false, strings as they
//       are, no spaces). FIELD is a top-level field, or a path into nested
//       messages ("msg.type": the field "type" of the message field "msg");
//       each step but the last must be a single message field, and a path
//       the request type lacks fails the load. A field that is not set never
//       matches. A request takes the lines of the first condition, in file
//       order, that it meets, else the lines without a condition; with
//       neither it gets no reply.
//   copy FIELD[,FIELD...]
//       each named top-level field of the request is copied into the reply's
//       field of the same name (both must exist with the same type; checked
//       when the scenario loads). FROM>TO copies the request's field FROM
//       into the reply's field TO ("copy find_uid>uid": the reply describes
//       the player asked about, not the one asking). FROM may be a path into
//       the request's nested messages, as a "when" field ("copy msg.id>id");
//       a message on the way that is not set copies nothing.
//
// Both need the command's request type: a "request" line earlier in the file
// or the schema's msg.<command name>_send.
//
// Several reply lines of one command with the same condition are turns: the
// first request that takes them gets the first line, the next the second,
// and every later one the last. Turns count across connections.
//
//   reply 62 when type=1 copy id,type msg.get_task_reward_reply { reply { err_no: 0 } }
//   reply 62 when type=1 msg.get_task_reward_reply { reply { err_no: 1012 } }
//   reply 62 copy id msg.get_task_reward_reply { reply { err_no: 0 } }
//
// Replies get the player's uid and session in their top-level "uid" and
// "session" fields when they have them, and the player's resources in a
// top-level "resource" field of type msg.resource_info that the scenario
// left empty; a copied field is written after these.

#include "DevScenario.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::TextFormat;

std::unique_ptr<Message> NewMessage(const std::string& type) {
  const Descriptor* d = DescriptorPool::generated_pool()->FindMessageTypeByName(type);
  if (d == nullptr) return nullptr;
  const Message* prototype = MessageFactory::generated_factory()->GetPrototype(d);
  return prototype == nullptr ? nullptr : std::unique_ptr<Message>(prototype->New());
}

// Reads a brace block starting at `pos` (which must be '{') up to its matching
// '}', skipping braces inside quoted strings. Returns the inside, or false.
bool ReadBlock(const std::string& text, size_t& pos, std::string& inside) {
  if (pos >= text.size() || text[pos] != '{') return false;
  int depth = 0;
  bool quoted = false;
  char quote = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quoted = false;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quoted = true;
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      inside = text.substr(pos + 1, i - pos - 1);
      pos = i + 1;
      return true;
    }
  }
  return false;
}

void SkipSpace(const std::string& text, size_t& pos) {
  while (pos < text.size()) {
    if (text[pos] == '#') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (std::isspace(static_cast<unsigned char>(text[pos]))) {
      ++pos;
    } else {
      break;
    }
  }
}

std::string Word(const std::string& text, size_t& pos) {
  SkipSpace(text, pos);
  const size_t start = pos;
  while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) &&
         text[pos] != '{')
    ++pos;
  return text.substr(start, pos - start);
}

int LineOf(const std::string& text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// The plain field a "when" path names, starting from `d`: each step but the
// last a single message field, the last a single field that is not a
// message. Null when the type has no such path.
const FieldDescriptor* PathField(const Descriptor* d, const std::string& path) {
  const FieldDescriptor* f = nullptr;
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    const std::string step = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (d == nullptr || step.empty()) return nullptr;
    f = d->FindFieldByName(step);
    if (f == nullptr || f->is_repeated()) return nullptr;
    if (dot == std::string::npos) break;
    if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
    d = f->message_type();
    start = dot + 1;
  }
  return f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE ? nullptr : f;
}

// The message that holds the last step of the path `name` within `top`, and
// that step's field in `leaf`; null when a message on the way is not set or
// the path does not fit the type.
const Message* PathOwner(const Message& top, const std::string& name, const FieldDescriptor*& leaf) {
  const Message* at = &top;
  size_t start = 0;
  for (size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
    const FieldDescriptor* step = at->GetDescriptor()->FindFieldByName(name.substr(start, dot - start));
    if (step == nullptr || step->is_repeated() || step->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE ||
        !at->GetReflection()->HasField(*at, step))
      return nullptr;
    at = &at->GetReflection()->GetMessage(*at, step);
  }
  leaf = at->GetDescriptor()->FindFieldByName(name.substr(start));
  return leaf != nullptr && !leaf->is_repeated() ? at : nullptr;
}

// The request field the path `name` names, as a "when" condition compares
// it; false when it (or a message on the way) is not set.
bool FieldText(const Message& top, const std::string& name, std::string& text) {
  const FieldDescriptor* f = nullptr;
  const Message* owner = PathOwner(top, name, f);
  if (owner == nullptr) return false;
  const Message& m = *owner;
  const auto* r = m.GetReflection();
  if (!r->HasField(m, f)) return false;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      text = std::to_string(r->GetInt32(m, f));
      return true;
    case FieldDescriptor::CPPTYPE_INT64:
      text = std::to_string(r->GetInt64(m, f));
      return true;
    case FieldDescriptor::CPPTYPE_UINT32:
      text = std::to_string(r->GetUInt32(m, f));
      return true;
    case FieldDescriptor::CPPTYPE_UINT64:
      text = std::to_string(r->GetUInt64(m, f));
      return true;
    case FieldDescriptor::CPPTYPE_BOOL:
      text = r->GetBool(m, f) ? "true" : "false";
      return true;
    case FieldDescriptor::CPPTYPE_STRING:
      text = r->GetString(m, f);
      return true;
    case FieldDescriptor::CPPTYPE_ENUM:
      text = r->GetEnum(m, f)->name();
      return true;
    default:
      return false;
  }
}

bool Matches(const Message& m, const std::string& field, const std::string& value) {
  std::string text;
  if (!FieldText(m, field, text)) return false;
  if (text == value) return true;
  // An enum also matches by its number.
  const FieldDescriptor* f = nullptr;
  const Message* owner = PathOwner(m, field, f);
  return owner != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM &&
         std::to_string(owner->GetReflection()->GetEnum(*owner, f)->number()) == value;
}

// Whether a field of the request can be copied into the reply's one.
// A copy entry "FROM>TO", or one name for both ends.
std::string CopySource(const std::string& entry) { return entry.substr(0, entry.find('>')); }
std::string CopyTarget(const std::string& entry) {
  const size_t arrow = entry.find('>');
  return arrow == std::string::npos ? entry : entry.substr(arrow + 1);
}

bool SameKind(const FieldDescriptor* a, const FieldDescriptor* b) {
  return a->cpp_type() == b->cpp_type() && a->is_repeated() == b->is_repeated() &&
         a->message_type() == b->message_type() && a->enum_type() == b->enum_type();
}

void CopyField(const Message& from, const FieldDescriptor* f, Message* to,
               const FieldDescriptor* t) {
  const auto* rf = from.GetReflection();
  const auto* rt = to->GetReflection();
  rt->ClearField(to, t);
  const int count = f->is_repeated() ? rf->FieldSize(from, f) : (rf->HasField(from, f) ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const bool rep = f->is_repeated();
    switch (f->cpp_type()) {
#define COPY_CASE(KIND, Type)                                  \
  case FieldDescriptor::KIND:                                  \
    if (rep)                                                   \
      rt->Add##Type(to, t, rf->GetRepeated##Type(from, f, i)); \
    else                                                       \
      rt->Set##Type(to, t, rf->Get##Type(from, f));            \
    break;
      COPY_CASE(CPPTYPE_INT32, Int32)
      COPY_CASE(CPPTYPE_INT64, Int64)
      COPY_CASE(CPPTYPE_UINT32, UInt32)
      COPY_CASE(CPPTYPE_UINT64, UInt64)
      COPY_CASE(CPPTYPE_DOUBLE, Double)
      COPY_CASE(CPPTYPE_FLOAT, Float)
      COPY_CASE(CPPTYPE_BOOL, Bool)
      COPY_CASE(CPPTYPE_STRING, String)
      COPY_CASE(CPPTYPE_ENUM, Enum)
#undef COPY_CASE
      case FieldDescriptor::CPPTYPE_MESSAGE:
        if (rep) {
          rt->AddMessage(to, t)->CopyFrom(rf->GetRepeatedMessage(from, f, i));
        } else {
          rt->MutableMessage(to, t)->CopyFrom(rf->GetMessage(from, f));
        }
        break;
    }
  }
}

bool ToInt(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  v = static_cast<int>(n);
  return true;
}

}  // namespace

bool DevScenario::load(const std::string& path, std::string& error) {
  if (depth_ >= kMaxIncludeDepth) {
    error = path + ": included more than " + std::to_string(kMaxIncludeDepth) + " deep";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string outer = dir_;
  const size_t slash = path.find_last_of('/');
  dir_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  ++depth_;
  const bool ok = parse(ss.str(), error);
  --depth_;
  dir_ = outer;
  if (!ok) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool DevScenario::parse(const std::string& text, std::string& error) {
  size_t pos = 0;
  for (;;) {
    SkipSpace(text, pos);
    if (pos >= text.size()) return true;
    const size_t at = pos;
    const std::string directive = Word(text, pos);
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(LineOf(text, at)) + ": " + why;
      return false;
    };
    if (directive == "player") {
      SkipSpace(text, pos);
      std::string block;
      if (!ReadBlock(text, pos, block)) return fail("player needs a { } block");
      if (!TextFormat::ParseFromString(block, &startResources_))
        return fail("player block is not a msg.resource_info");
    } else if (directive == "request") {
      int cmd;
      if (!ToInt(Word(text, pos), cmd)) return fail("request needs a command number");
      const std::string type = Word(text, pos);
      if (!NewMessage(type)) return fail("unknown message type " + type);
      requestTypes_[cmd] = type;
    } else if (directive == "reply" || directive == "push") {
      Out out;
      out.push = directive == "push";
      int after;
      if (!ToInt(Word(text, pos), after)) return fail(directive + " needs a command number");
      out.cmd = after;
      if (out.push && !ToInt(Word(text, pos), out.cmd)) return fail("push needs its own command");
      out.type = Word(text, pos);
      bool conditional = false;
      std::string field, value;
      if (out.type == "when") {
        const std::string test = Word(text, pos);
        const size_t eq = test.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == test.size())
          return fail("when needs FIELD=VALUE");
        conditional = true;
        field = test.substr(0, eq);
        value = test.substr(eq + 1);
        out.type = Word(text, pos);
      }
      if (!out.push && out.type == "copy") {
        std::stringstream names(Word(text, pos));
        for (std::string name; std::getline(names, name, ',');)
          if (!name.empty()) out.copy.push_back(name);
        if (out.copy.empty()) return fail("copy needs FIELD[,FIELD...]");
        out.type = Word(text, pos);
      }
      std::unique_ptr<Message> m = NewMessage(out.type);
      if (!m) return fail("unknown message type " + out.type);
      if (conditional || !out.copy.empty()) {
        const std::string requestName = requestType(after);
        std::unique_ptr<Message> request = NewMessage(requestName);
        if (!request) return fail("command " + std::to_string(after) + " has no request type");
        const Descriptor* rd = request->GetDescriptor();
        if (conditional && PathField(rd, field) == nullptr)
          return fail(requestName + " has no plain field " + field);
        for (const std::string& name : out.copy) {
          const std::string source = CopySource(name);
          const FieldDescriptor* from =
              source.find('.') == std::string::npos ? rd->FindFieldByName(source) : PathField(rd, source);
          const FieldDescriptor* to = m->GetDescriptor()->FindFieldByName(CopyTarget(name));
          if (from == nullptr || to == nullptr || !SameKind(from, to))
            return fail("cannot copy " + name + " from " + requestName + " into " + out.type);
        }
      }
      SkipSpace(text, pos);
      if (!ReadBlock(text, pos, out.text)) return fail(directive + " needs a { } block");
      if (!TextFormat::ParseFromString(out.text, m.get()))
        return fail("block is not a " + out.type);
      if (out.push) {
        out.conditional = conditional;
        out.field = field;
        out.value = value;
        pushes_[after].push_back(out);
      } else {
        std::vector<ReplyGroup>& groups = replies_[after];
        auto same = [&](const ReplyGroup& g) {
          return g.conditional == conditional && g.field == field && g.value == value;
        };
        auto it = std::find_if(groups.begin(), groups.end(), same);
        if (it == groups.end()) {
          groups.push_back(ReplyGroup{conditional, field, value, {}});
          it = groups.end() - 1;
        }
        it->turns.push_back(out);
      }
    } else if (directive == "include") {
      const std::string name = Word(text, pos);
      if (name.empty()) return fail("include needs a file name");
      std::string inner;
      if (!load(name[0] == '/' ? name : dir_ + name, inner)) return fail(inner);
    } else if (directive == "close") {
      int cmd;
      if (!ToInt(Word(text, pos), cmd)) return fail("close needs a command number");
      closes_[cmd] = true;
    } else {
      return fail("unknown directive '" + directive + "'");
    }
  }
}

std::string DevScenario::requestType(int cmd) const {
  auto it = requestTypes_.find(cmd);
  if (it != requestTypes_.end()) return it->second;
  const auto* value = msg::CMD_descriptor()->FindValueByNumber(cmd);
  if (value == nullptr) return std::string();
  const std::string guess = "msg." + value->name() + "_send";
  return NewMessage(guess) ? guess : std::string();
}

std::vector<DevScenario::Out> DevScenario::answersTo(int cmd, const std::string& body,
                                                     Turns& turns) const {
  std::vector<Out> answers;
  std::unique_ptr<Message> request = NewMessage(requestType(cmd));
  const bool readable = request && request->ParsePartialFromString(body);
  auto it = replies_.find(cmd);
  if (it != replies_.end()) {
    const std::vector<ReplyGroup>& groups = it->second;
    size_t chosen = groups.size();
    for (size_t i = 0; i < groups.size() && chosen == groups.size(); ++i)
      if (groups[i].conditional && readable && Matches(*request, groups[i].field, groups[i].value))
        chosen = i;
    for (size_t i = 0; i < groups.size() && chosen == groups.size(); ++i)
      if (!groups[i].conditional) chosen = i;
    if (chosen < groups.size()) {
      size_t& turn = turns[{cmd, chosen}];
      const std::vector<Out>& lines = groups[chosen].turns;
      answers.push_back(lines[turn < lines.size() ? turn : lines.size() - 1]);
      ++turn;
    }
  }
  auto pushes = pushes_.find(cmd);
  if (pushes != pushes_.end()) {
    for (const Out& push : pushes->second)
      if (!push.conditional || (readable && Matches(*request, push.field, push.value)))
        answers.push_back(push);
  }
  return answers;
}

bool DevScenario::closesAfter(int cmd) const { return closes_.count(cmd) != 0; }

bool DevScenario::build(const Out& out, int uid, const std::string& session,
                        const msg::resource_info& resources, const std::string& requestType,
                        const std::string& request, std::string& body, std::string& error) {
  std::unique_ptr<Message> m = NewMessage(out.type);
  if (!m || !TextFormat::ParseFromString(out.text, m.get())) {
    error = "block is not a " + out.type;
    return false;
  }
  const Descriptor* d = m->GetDescriptor();
  const auto* reflection = m->GetReflection();
  if (const FieldDescriptor* f = d->FindFieldByName("uid");
      f != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_INT32 && !f->is_repeated())
    reflection->SetInt32(m.get(), f, uid);
  if (const FieldDescriptor* f = d->FindFieldByName("session");
      f != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_STRING && !f->is_repeated())
    reflection->SetString(m.get(), f, session);
  if (const FieldDescriptor* f = d->FindFieldByName("resource");
      f != nullptr && !f->is_repeated() && f->message_type() == msg::resource_info::descriptor() &&
      !reflection->HasField(*m, f))
    reflection->MutableMessage(m.get(), f)->CopyFrom(resources);
  if (!out.copy.empty()) {
    std::unique_ptr<Message> from = NewMessage(requestType);
    if (!from || !from->ParsePartialFromString(request)) {
      error = "the request is not a " + requestType + ", nothing to copy";
      return false;
    }
    for (const std::string& name : out.copy) {
      const std::string source = CopySource(name);
      const FieldDescriptor* f = nullptr;
      // A path whose message on the way is not set copies nothing.
      const Message* owner = source.find('.') == std::string::npos
                                 ? from.get()
                                 : PathOwner(*from, source, f);
      if (source.find('.') == std::string::npos) f = from->GetDescriptor()->FindFieldByName(source);
      const FieldDescriptor* t = d->FindFieldByName(CopyTarget(name));
      if (f == nullptr || t == nullptr || !SameKind(f, t)) {
        if (owner == nullptr && t != nullptr) continue;
        error = "cannot copy " + name + " from " + requestType;
        return false;
      }
      CopyField(*owner, f, m.get(), t);
    }
  }
  if (!m->IsInitialized()) {
    error = out.type + " lacks " + m->InitializationErrorString();
    return false;
  }
  body = m->SerializeAsString();
  return true;
}

std::string DevScenario::describe(const std::string& type, const std::string& body) {
  std::unique_ptr<Message> m = NewMessage(type);
  if (!m) return std::to_string(body.size()) + " bytes";
  if (!m->ParsePartialFromString(body))
    return std::to_string(body.size()) + " bytes, not a " + type;
  const FieldDescriptor* f = m->GetDescriptor()->FindFieldByName("session");
  if (f != nullptr && f->cpp_type() == FieldDescriptor::CPPTYPE_STRING && !f->is_repeated() &&
      m->GetReflection()->HasField(*m, f))
    m->GetReflection()->SetString(m.get(), f, "(hidden)");
  TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  std::string text;
  printer.PrintToString(*m, &text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return type + " { " + text + " }";
}

bool DevScenario::sessionOf(const std::string& type, const std::string& body,
                            std::string& session) {
  std::unique_ptr<Message> m = NewMessage(type);
  if (!m || !m->ParsePartialFromString(body)) return false;
  const FieldDescriptor* f = m->GetDescriptor()->FindFieldByName("session");
  if (f == nullptr || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING || f->is_repeated() ||
      !m->GetReflection()->HasField(*m, f))
    return false;
  session = m->GetReflection()->GetString(*m, f);
  return true;
}
