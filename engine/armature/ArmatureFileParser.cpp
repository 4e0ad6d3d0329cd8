/*
 * Parses an armature file's JSON into ArmatureData, accepting the whole file or nothing. parse
 * checks the document's outline and hands each element to Reader::armature, which reads its fields
 * and calls movement for each nested movement. These use small typed readers that check one key at
 * a time. A failure records its text in the reader's fault and returns up the chain, and parse
 * logs it once.
 */
#include "engine/armature/ArmatureFileParser.h"

#include "engine/base/RapidJson.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// Reads typed members and remembers what went wrong. The field readers need obj to be a JSON
// object, which is why callers test IsObject first. An absent optional key counts as success and
// leaves out untouched, so the default in the data struct stands: a movement without "frames"
// keeps 1.
struct Reader {
  std::string fault;

  bool fail(const std::string& what) {
    // The first fault is kept, so the logged text names the place where reading first failed.
    if (fault.empty()) fault = what;
    return false;
  }

  bool string(const Json& obj, const char* key, std::string& out, bool required,
              const std::string& where) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return required ? fail(where + ": missing \"" + key + "\"") : true;
    if (!it->value.IsString()) return fail(where + ": \"" + key + "\" is not a string");
    // Copies by length, so a zero character inside the string is kept and the result does not
    // depend on the document, which is destroyed when parse returns.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
  }

  bool number(const Json& obj, const char* key, float& out, const std::string& where) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return true;
    if (!it->value.IsNumber()) return fail(where + ": \"" + key + "\" is not a number");
    const double v = it->value.GetDouble();
    // The negated comparison also refuses NaN, for which every ordered comparison is false. A
    // value such as 1e39 is a valid double but does not fit a float, so it must be stopped before
    // the cast.
    if (!(std::fabs(v) <= FLT_MAX)) return fail(where + ": \"" + key + "\" is out of range");
    out = static_cast<float>(v);
    return true;
  }

  bool integer(const Json& obj, const char* key, int& out, const std::string& where) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return true;
    // IsInt accepts only whole numbers that fit an int; 3.0 is stored as a double and is refused.
    if (!it->value.IsInt()) return fail(where + ": \"" + key + "\" is not an integer");
    out = it->value.GetInt();
    return true;
  }

  bool boolean(const Json& obj, const char* key, bool& out, const std::string& where) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return true;
    if (!it->value.IsBool()) return fail(where + ": \"" + key + "\" is not a boolean");
    out = it->value.GetBool();
    return true;
  }

  // Null means either an absent key or a fault. For an optional array the caller has to look at
  // fault to tell the two apart.
  const Json* array(const Json& obj, const char* key, bool required, const std::string& where) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
      if (required) fail(where + ": missing \"" + key + "\"");
      return nullptr;
    }
    if (!it->value.IsArray()) {
      fail(where + ": \"" + key + "\" is not an array");
      return nullptr;
    }
    return &it->value;
  }

  bool movement(const Json& m, const std::string& where, MovementData& out) {
    if (!m.IsObject()) return fail(where + " is not an object");
    if (!string(m, "name", out.name, true, where) || !integer(m, "frames", out.frames, where) ||
        !boolean(m, "loop", out.loop, where)) {
      return false;
    }
    const Json* events = array(m, "events", false, where);
    // Separates a wrongly typed "events", which fails the movement, from an absent one, which
    // leaves it without events.
    if (!fault.empty()) return false;
    if (events) {
      for (rapidjson::SizeType i = 0; i < events->Size(); ++i) {
        const Json& e = (*events)[i];
        std::string at = where + " event " + std::to_string(i);
        if (!e.IsObject()) return fail(at + " is not an object");
        ArmatureFrameEvent ev;
        if (!integer(e, "frame", ev.frame, at) || !string(e, "name", ev.name, true, at)) {
          return false;
        }
        out.events.push_back(std::move(ev));
      }
      // Events fire in frame order, so they are kept in that order.
      std::stable_sort(out.events.begin(), out.events.end(),
                       [](const ArmatureFrameEvent& a, const ArmatureFrameEvent& b) {
                         return a.frame < b.frame;
                       });
    }
    return true;
  }

  bool armature(const Json& a, const std::string& where, ArmatureData& out) {
    if (!a.IsObject()) return fail(where + " is not an object");
    if (!string(a, "name", out.name, true, where) || !number(a, "width", out.width, where) ||
        !number(a, "height", out.height, where) || !number(a, "anchorX", out.anchorX, where) ||
        !number(a, "anchorY", out.anchorY, where) ||
        !number(a, "frameRate", out.frameRate, where)) {
      return false;
    }
    // Playback divides by the frame rate. The test runs on the converted float, so a positive
    // number too small for a float, which became 0, is refused too. An absent key passes with the
    // default of 60.
    if (!(out.frameRate > 0)) return fail(where + ": \"frameRate\" is not above 0");
    const Json* movements = array(a, "movements", false, where);
    if (!fault.empty()) return false;
    if (movements) {
      for (rapidjson::SizeType i = 0; i < movements->Size(); ++i) {
        MovementData m;
        if (!movement((*movements)[i], "armature '" + out.name + "' movement " + std::to_string(i),
                      m)) {
          return false;
        }
        out.movements.push_back(std::move(m));
      }
    }
    return true;
  }
};

}  // namespace

bool ArmatureFileParser::parse(const std::string& json, const std::string& file,
                               std::vector<ArmatureData>& out) {
  // Cleared first, so the caller finds an empty list after any failure, not the results of an
  // earlier call.
  out.clear();
  rapidjson::Document doc;
  // Iterative parsing keeps a deeply nested hostile file off the C stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  Reader reader;
  if (doc.HasParseError()) {
    reader.fail(std::string("bad JSON at offset ") + std::to_string(doc.GetErrorOffset()) + " (" +
                rapidjson::GetParseError_En(doc.GetParseError()) + ")");
  } else if (!doc.IsObject()) {
    reader.fail("the document is not an object");
  } else if (const Json* armatures = reader.array(doc, "armatures", true, "the document")) {
    // Collected aside until all elements are read. If armature 0 is good and armature 1 has no
    // name, the loop breaks, out stays empty and the fault reads: armature 1: missing "name".
    std::vector<ArmatureData> all;
    for (rapidjson::SizeType i = 0; i < armatures->Size(); ++i) {
      ArmatureData a;
      if (!reader.armature((*armatures)[i], "armature " + std::to_string(i), a)) break;
      all.push_back(std::move(a));
    }
    if (reader.fault.empty()) {
      out = std::move(all);
      return true;
    }
  }
  // Each path that gets here has set a fault: a syntax error, a wrong outline or a refused
  // element.
  log("Armature file %s: %s", file.c_str(), reader.fault.c_str());
  return false;
}

}  // namespace engine
