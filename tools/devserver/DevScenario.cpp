#include "DevScenario.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>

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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!parse(ss.str(), error)) {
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
      std::unique_ptr<Message> m = NewMessage(out.type);
      if (!m) return fail("unknown message type " + out.type);
      SkipSpace(text, pos);
      if (!ReadBlock(text, pos, out.text)) return fail(directive + " needs a { } block");
      if (!TextFormat::ParseFromString(out.text, m.get()))
        return fail("block is not a " + out.type);
      answers_[after].push_back(out);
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

std::vector<DevScenario::Out> DevScenario::answersTo(int cmd) const {
  auto it = answers_.find(cmd);
  return it == answers_.end() ? std::vector<Out>() : it->second;
}

bool DevScenario::closesAfter(int cmd) const { return closes_.count(cmd) != 0; }

bool DevScenario::build(const Out& out, int uid, const std::string& session,
                        const msg::resource_info& resources, std::string& body,
                        std::string& error) {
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
