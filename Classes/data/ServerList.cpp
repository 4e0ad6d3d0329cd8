#include "data/ServerList.h"

#include "engine/base/RapidJson.h"

#include "engine/core/Log.h"

namespace {

// Deeper documents are refused; a server list is three levels deep.
constexpr int kMaxDepth = 64;

// Reads the document as a stream of events: the parser then needs neither a
// value tree nor a stack of its own (text is decoded in place), and nesting
// beyond kMaxDepth ends the parse before its recursion grows.
class ListHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ListHandler> {
 public:
  bool rootIsObject = false;
  bool tooDeep = false;
  std::vector<ServerEntry> servers;
  std::vector<int> skipped;  // indices of incomplete entries

  bool StartObject() { return open(true); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(false); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  bool Key(const char* str, rapidjson::SizeType len, bool) {
    key_.assign(str, len);
    return true;
  }
  bool String(const char* str, rapidjson::SizeType len, bool) {
    if (atEntryMember()) {
      if (key_ == "name" && !haveName_) {
        haveName_ = nameOk_ = true;
        entry_.name.assign(str, len);
      } else if (key_ == "ip" && !haveIp_) {
        haveIp_ = ipOk_ = true;
        entry_.ip.assign(str, len);
      } else {
        other();
      }
    } else {
      scalar();
    }
    return true;
  }
  bool Int(int i) { return number(true, i); }
  bool Uint(unsigned u) { return number(u <= 0x7fffffffu, static_cast<int>(u & 0x7fffffffu)); }
  bool Default() {  // null, bool, 64-bit and double values
    if (atEntryMember()) {
      other();
    } else {
      scalar();
    }
    return true;
  }

 private:
  bool open(bool object) {
    if (++depth_ > kMaxDepth) {
      tooDeep = true;
      return false;
    }
    if (depth_ == 1) {
      rootIsObject = object;
    } else if (depth_ == 2 && rootIsObject && key_ == "serverlist" && !listSeen_) {
      listSeen_ = true;
      inList_ = !object;
    } else if (depth_ == 3 && inList_) {
      beginEntry(object);
    } else if (atEntryMemberDepth(depth_ - 1)) {
      other();  // a member that is a container: wrong type
    }
    return true;
  }

  bool close() {
    if (depth_ == 3 && inList_) endEntry();
    if (depth_ == 2 && inList_) inList_ = false;
    --depth_;
    return true;
  }

  // A scalar outside an entry's members: at the top of the list it is an
  // element that is not an object; at depth 1 it may be "serverlist" itself.
  void scalar() {
    if (depth_ == 1 && rootIsObject && key_ == "serverlist" && !listSeen_) {
      listSeen_ = true;
    } else if (depth_ == 2 && inList_) {
      skipped.push_back(index_++);
    }
  }

  bool number(bool fitsInt, int value) {
    if (atEntryMember()) {
      if (key_ == "sid" && !haveSid_) {
        haveSid_ = true;
        sidOk_ = fitsInt;
        entry_.sid = value;
      } else if (key_ == "port" && !havePort_) {
        havePort_ = true;
        portOk_ = fitsInt;
        entry_.port = value;
      } else {
        other();
      }
    } else {
      scalar();
    }
    return true;
  }

  // A member of the wrong type: the first value under a key decides.
  void other() {
    if (key_ == "name" && !haveName_) haveName_ = true;
    if (key_ == "ip" && !haveIp_) haveIp_ = true;
    if (key_ == "sid" && !haveSid_) haveSid_ = true;
    if (key_ == "port" && !havePort_) havePort_ = true;
  }

  bool atEntryMember() const { return atEntryMemberDepth(depth_); }
  bool atEntryMemberDepth(int depth) const { return inEntry_ && depth == 3; }

  void beginEntry(bool object) {
    inEntry_ = object;
    entry_ = ServerEntry();
    haveName_ = haveIp_ = haveSid_ = havePort_ = false;
    nameOk_ = ipOk_ = sidOk_ = portOk_ = false;
  }

  void endEntry() {
    if (inEntry_ && nameOk_ && ipOk_ && sidOk_ && portOk_) {
      servers.push_back(entry_);
    } else {
      skipped.push_back(index_);
    }
    ++index_;
    inEntry_ = false;
  }

  int depth_ = 0;
  std::string key_;
  bool listSeen_ = false;
  bool inList_ = false;
  bool inEntry_ = false;
  int index_ = 0;
  ServerEntry entry_;
  bool haveName_ = false, haveIp_ = false, haveSid_ = false, havePort_ = false;
  bool nameOk_ = false, ipOk_ = false, sidOk_ = false, portOk_ = false;
};

}  // namespace

bool ServerList::parse(const std::string& json, std::vector<ServerEntry>& out) {
  std::vector<char> buffer(json.begin(), json.end());
  buffer.push_back('\0');
  rapidjson::InsituStringStream stream(buffer.data());
  rapidjson::Reader reader;
  ListHandler handler;
  rapidjson::ParseResult result = reader.Parse<rapidjson::kParseInsituFlag>(stream, handler);
  if (handler.tooDeep) {
    engine::log("server list is not JSON: nested deeper than %d", kMaxDepth);
    return false;
  }
  // Text after the document's end, or a zero byte inside it, is not JSON.
  if (!result.IsError() && stream.Tell() < json.size()) {
    engine::log("server list is not JSON: %s at %zu",
                rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular),
                stream.Tell());
    return false;
  }
  if (result.IsError()) {
    engine::log("server list is not JSON: %s at %zu", rapidjson::GetParseError_En(result.Code()),
                result.Offset());
    return false;
  }
  if (!handler.rootIsObject) {
    engine::log("server list root is not an object");
    return false;
  }
  for (int index : handler.skipped) {
    engine::log("server list entry %d skipped: needs name, ip, sid and port", index);
  }
  out.insert(out.end(), handler.servers.begin(), handler.servers.end());
  return true;
}
