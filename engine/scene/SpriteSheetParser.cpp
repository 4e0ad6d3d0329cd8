/*
 * Turns a sheet's XML text into plain frame records. parse() walks from the plist root to the
 * metadata and frames dictionaries, picks the format, then reads each frame with the keys that
 * format uses. The small readers accept null elements, so lookups can be chained and an absent
 * optional key falls back to zero, false or empty text. Numbers packed in braces go through
 * parseNumbers(). The first fault ends the parse with a message.
 */
#include "engine/scene/SpriteSheetParser.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using tinyxml2::XMLElement;

// Null counts as no match, which lets callers test a lookup's result without a check of their own.
bool isNamed(const XMLElement* e, const char* name) {
  return e != nullptr && std::strcmp(e->Name(), name) == 0;
}

// A <dict>'s value for `key`, or null.
const XMLElement* dictValue(const XMLElement* dict, const char* key) {
  if (!isNamed(dict, "dict")) return nullptr;
  for (const XMLElement* k = dict->FirstChildElement("key"); k != nullptr;
       k = k->NextSiblingElement("key")) {
    const char* text = k->GetText();
    // In a property list the value is the element right after its key. A key with nothing behind
    // it gives null, as if it were absent.
    if (text != nullptr && std::strcmp(text, key) == 0) return k->NextSiblingElement();
  }
  return nullptr;
}

std::string textOf(const XMLElement* e) {
  const char* t = e ? e->GetText() : nullptr;
  return t ? std::string(t) : std::string();
}

// Values outside what a sheet can mean (not finite, or beyond float range)
// read as 0 rather than overflowing the conversion.
float finiteOr0(double v) {
  // The limit of 1e30 lies well under the float maximum of about 3.4e38, so the cast cannot
  // overflow.
  return std::isfinite(v) && std::fabs(v) <= 1e30 ? static_cast<float>(v) : 0.f;
}

// Numbers written as strings are accepted too. Text that does not start with a number reads as 0.
float numberOf(const XMLElement* e) {
  if (e == nullptr) return 0.f;
  if (isNamed(e, "integer") || isNamed(e, "real") || isNamed(e, "string")) {
    return finiteOr0(std::strtod(textOf(e).c_str(), nullptr));
  }
  return 0.f;
}

// Property list booleans are empty elements, so the tag name decides; the text matters only for
// other tags.
bool boolOf(const XMLElement* e) {
  if (e == nullptr) return false;
  if (isNamed(e, "true")) return true;
  if (isNamed(e, "false")) return false;
  const std::string t = textOf(e);
  return t == "true" || t == "1";
}

// On failure the outputs keep their values. parse() ignores the result for offsets and source
// sizes, which then stay at their defaults of 0.
bool readPair(const XMLElement* e, float* a, float* b) {
  float v[2] = {0, 0};
  if (e == nullptr || SpriteSheetParser::parseNumbers(textOf(e), v, 2) != 2) return false;
  *a = v[0];
  *b = v[1];
  return true;
}

bool readRect(const XMLElement* e, SheetFrame* f) {
  float v[4] = {0, 0, 0, 0};
  if (e == nullptr || SpriteSheetParser::parseNumbers(textOf(e), v, 4) != 4) return false;
  f->x = v[0];
  f->y = v[1];
  f->width = v[2];
  f->height = v[3];
  return true;
}

}  // namespace

// Skips whatever cannot start a number, so "{{2,3},{40,50}}" gives 2, 3, 40, 50. Reading stops at
// `max`, and further numbers go unnoticed.
int SpriteSheetParser::parseNumbers(const std::string& text, float* values, int max) {
  int count = 0;
  const char* p = text.c_str();
  while (*p != '\0' && count < max) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      double v = std::strtod(p, &end);
      // A lone sign or dot converts to nothing; stepping over it keeps the loop moving.
      if (end == p) {
        ++p;
        continue;
      }
      values[count++] = finiteOr0(v);
      p = end;
    } else {
      ++p;
    }
  }
  return count;
}

bool SpriteSheetParser::parse(const std::string& xml, SheetData* out, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    return fail(std::string("bad XML: ") + doc.ErrorName());
  }
  const XMLElement* plist = doc.RootElement();
  if (!isNamed(plist, "plist")) return fail("root is not <plist>");
  const XMLElement* root = plist->FirstChildElement("dict");
  if (root == nullptr) return fail("no root dictionary");
  const XMLElement* frames = dictValue(root, "frames");
  if (!isNamed(frames, "dict")) return fail("no frames dictionary");

  // Filled locally and moved to `out` at the very end, so a failed parse leaves the caller's data
  // unchanged.
  SheetData data;
  const XMLElement* meta = dictValue(root, "metadata");
  if (meta != nullptr) {
    const float format = numberOf(dictValue(meta, "format"));
    // The range is tested before the cast; anything outside 0 to 3 becomes -1 and is refused
    // below. A missing format reads as 0.
    data.format = format >= 0 && format <= 3 ? static_cast<int>(format) : -1;
    data.textureFileName = textOf(dictValue(meta, "textureFileName"));
    if (data.textureFileName.empty()) {
      data.textureFileName = textOf(dictValue(meta, "realTextureFileName"));
    }
  }
  if (data.format < 0 || data.format > 3) {
    return fail("unsupported format " + std::to_string(data.format));
  }

  for (const XMLElement* k = frames->FirstChildElement("key"); k != nullptr;
       k = k->NextSiblingElement("key")) {
    // The loop visits key elements, and each frame's dictionary is the element after its key.
    const XMLElement* fd = k->NextSiblingElement();
    if (!isNamed(fd, "dict")) return fail("frame " + textOf(k) + " is not a dictionary");
    if (data.frames.size() >= kMaxFrames) return fail("too many frames");
    SheetFrame f;
    f.name = textOf(k);
    if (f.name.empty()) return fail("frame without a name");
    bool ok = true;
    switch (data.format) {
      case 0:
        f.x = numberOf(dictValue(fd, "x"));
        f.y = numberOf(dictValue(fd, "y"));
        f.width = numberOf(dictValue(fd, "width"));
        f.height = numberOf(dictValue(fd, "height"));
        f.offsetX = numberOf(dictValue(fd, "offsetX"));
        f.offsetY = numberOf(dictValue(fd, "offsetY"));
        // Format 0 may carry negative original sizes; only their magnitude is used.
        f.originalWidth = std::fabs(numberOf(dictValue(fd, "originalWidth")));
        f.originalHeight = std::fabs(numberOf(dictValue(fd, "originalHeight")));
        // Presence is what counts: a width of 0 passes, a missing width fails. A missing x or y
        // reads as 0.
        ok = dictValue(fd, "width") != nullptr && dictValue(fd, "height") != nullptr;
        break;
      case 1:
      case 2:
        ok = readRect(dictValue(fd, "frame"), &f);
        f.rotated = boolOf(dictValue(fd, "rotated"));
        readPair(dictValue(fd, "offset"), &f.offsetX, &f.offsetY);
        readPair(dictValue(fd, "sourceSize"), &f.originalWidth, &f.originalHeight);
        break;
      case 3: {
        ok = readRect(dictValue(fd, "textureRect"), &f);
        f.rotated = boolOf(dictValue(fd, "textureRotated"));
        readPair(dictValue(fd, "spriteOffset"), &f.offsetX, &f.offsetY);
        readPair(dictValue(fd, "spriteSourceSize"), &f.originalWidth, &f.originalHeight);
        const XMLElement* aliases = dictValue(fd, "aliases");
        if (isNamed(aliases, "array")) {
          for (const XMLElement* a = aliases->FirstChildElement("string"); a != nullptr;
               a = a->NextSiblingElement("string")) {
            if (!textOf(a).empty()) f.aliases.push_back(textOf(a));
          }
        }
        break;
      }
    }
    if (!ok) return fail("frame " + f.name + " has no rectangle");
    if (f.width < 0 || f.height < 0) return fail("frame " + f.name + " has a negative size");
    // One unusable side replaces both: a 30x20 frame with original size 0x40 gets 30x20.
    if (f.originalWidth <= 0 || f.originalHeight <= 0) {
      f.originalWidth = f.width;
      f.originalHeight = f.height;
    }
    data.frames.push_back(std::move(f));
  }
  *out = std::move(data);
  return true;
}

}  // namespace engine
