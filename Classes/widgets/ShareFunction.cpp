/*
 * Helpers for sound, for parsing and formatting texts, for pictures and their grey look, for scene
 * lookups and for answering server error codes. The changing state that outlives a call is the
 * time of the last rate-limited sound, in _lastUpdate, and the grey shader program in the engine's
 * program cache. The pattern formatters meet in formatChecked, and numbered picture names reach it
 * through formatInt. An error reply can open a tips layer whose button leads on to
 * openRechargePage, which clears the scene's other layers before it opens the recharge page.
 */
#include "widgets/ShareFunction.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/GLProgramCache.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "messages/msg.pb.h"
#include "progression/SetLayer.h"
#include "progression/VIPLayer.h"
#include "session/CArmorRealmScene.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"

// Monotonic milliseconds of the last accepted request for sound 6, 0 before the first. It is set
// before the path lookup, so a request that finds no path starts the pause too.
int64_t ShareFunction::_lastUpdate = 0;

namespace {

// Key of the shared grey program in the engine's program cache.
const char* const kGrayProgramKey = "ShareFunction_gray";

// The position of a character is its 6-bit value; base64Value is the inverse and must change with
// it.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0 to 63, for example 27 for 'b', and -1 for any other character. '=' is also -1, so the
// decoder has to check padding itself.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string numberAndUnit(long n, int textId) {
  return std::to_string(n) + CMsgTxt::getMsgTxt(textId);
}

// At least two digits, never cut: 5 gives 05 and 123 stays 123. The buffer holds the longest
// 64-bit number.
std::string twoDigits(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2ld", n);
  return buf;
}

}  // namespace

// ---- sound ---------------------------------------------------------------------

unsigned ShareFunction::SoundPlay(int id, bool loop) {
  // Id 0 means no sound. The result 0 stands for "nothing was played" on each early return.
  if (id == 0 || !SetLayer::getEffectVolume()) return 0;
  if (id == 6) {
    // Monotonic time: a wall clock set back must not keep the sound quiet.
    int64_t now = engine::Clock::monotonicMs();
    // After a play at 1000 ms a request at 1400 is dropped and one at 1500 plays. A dropped
    // request does not move the mark, so a steady stream of requests still sounds about twice a
    // second.
    if (_lastUpdate != 0 && now - _lastUpdate < 500) return 0;
    _lastUpdate = now;
  }
  CSoundConfig* table = CSoundConfig::getSoundConfig();
  if (!table) return 0;
  std::string path = table->getSoundPath(id);
  if (path.empty()) return 0;
  return engine::AudioEngine::getInstance()->playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

// The result is the music setting, not whether a track started. With music on, the current track
// stops before the new path is looked up, so an id without a path leaves silence; with music off,
// nothing is touched.
bool ShareFunction::MusicPlay(int id) {
  bool on = SetLayer::getBGMVolume();
  if (on) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    CSoundConfig* table = CSoundConfig::getSoundConfig();
    std::string path = table ? table->getSoundPath(id) : std::string();
    if (!path.empty()) audio->playBackgroundMusic(path, true);
  }
  return on;
}

// ---- strings and values ------------------------------------------------------------

engine::Dictionary* ShareFunction::GetXmlLine(const rapidxml::xml_node<>* element) {
  engine::Dictionary* line = engine::Dictionary::create();
  if (!element) return line;
  // Counted first so that the dictionary gets its room in one step instead of growing while it is
  // filled.
  size_t attributes = 0;
  for (auto* a = element->first_attribute(); a; a = a->next_attribute()) ++attributes;
  line->reserve(attributes);
  for (const rapidxml::xml_attribute<>* a = element->first_attribute(); a;
       a = a->next_attribute()) {
    // The sizes are passed because rapidxml can be told to leave names and values without a
    // terminating zero.
    std::string name(a->name(), a->name_size());
    std::string value(a->value(), a->value_size());
    // Not through the frame pool: a table of such lines makes some hundred
    // thousand texts at once, and their pool entries would be the load's peak.
    auto* text = new engine::String(value);
    line->setObject(text, name);  // a repeated name: last wins
    // Gives up the reference that came from new; the dictionary's own reference keeps the text
    // alive.
    text->release();
  }
  return line;
}

// One dictionary per direct child called `name`, in document order; deeper descendants are not
// searched. A null name matches each child, as rapidxml defines it, and a null parent gives an
// empty array.
engine::Array* ShareFunction::GetXmlLines(const rapidxml::xml_node<>* parent, const char* name) {
  engine::Array* lines = engine::Array::create();
  if (!parent) return lines;
  for (const rapidxml::xml_node<>* e = parent->first_node(name); e; e = e->next_sibling(name)) {
    lines->addObject(GetXmlLine(e));
  }
  return lines;
}

// Appends to `out` without clearing it. A run of separators counts as one, so no empty pieces
// arise: ",a,,b," split at "," adds a and b. With null separators the whole text is one piece.
void ShareFunction::splitString(const char* text, const char* separators,
                                std::vector<std::string>& out) {
  if (!text || !*text) return;
  const char* seps = separators ? separators : "";
  const char* p = text;
  while (*p) {
    size_t skip = std::strspn(p, seps);
    p += skip;
    if (!*p) break;
    size_t len = std::strcspn(p, seps);
    out.emplace_back(p, len);
    p += len;
  }
}

// Numbers that are missing or unreadable stay 0: "3" gives (3, 0), and null or empty text gives
// (0, 0). strToRect and strToSize work the same way.
engine::Vec2 ShareFunction::strToPoint(const char* text) {
  float x = 0, y = 0;
  if (text && *text) std::sscanf(text, "%f,%f", &x, &y);
  return engine::Vec2(x, y);
}

// Written with six decimals, as in "1.500000,2.000000", which strToPoint reads back. A finite
// float takes at most 47 characters here, so two of them and the comma fit the buffer.
std::string ShareFunction::pointToStr(const engine::Vec2& point) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%f,%f", point.x, point.y);
  return buf;
}

engine::Rect ShareFunction::strToRect(const char* text) {
  float x = 0, y = 0, w = 0, h = 0;
  if (text && *text) std::sscanf(text, "%f,%f,%f,%f", &x, &y, &w, &h);
  return engine::Rect(x, y, w, h);
}

engine::Size ShareFunction::strToSize(const char* text) {
  float w = 0, h = 0;
  if (text && *text) std::sscanf(text, "%f,%f", &w, &h);
  return engine::Size(w, h);
}

// Returns how many parts were read; the others keep the caller's values, so set defaults first.
// "10,20" gives 2 and leaves b alone.
int ShareFunction::strToColor(const char* text, int& r, int& g, int& b) {
  if (!text || !*text) return 0;
  int n = std::sscanf(text, "%d,%d,%d", &r, &g, &b);
  // sscanf reports EOF, a negative number, for a text of blanks only; callers get 0 for that.
  return n < 0 ? 0 : n;
}

engine::Color3B ShareFunction::strToColor(const char* text) {
  int r = 0, g = 0, b = 0;
  strToColor(text, r, g, b);
  // The cast keeps the low 8 bits, so parts are expected within 0 to 255: 300 would become 44.
  return engine::Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

std::string ShareFunction::ColorToStr(const engine::Color3B& color) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d,%d,%d", color.r, color.g, color.b);
  return buf;
}

namespace {

// The checked formatter behind formatInts and formatIntsText: `texts`, when
// given, fill the pattern's "%s" in order, one each.
bool formatChecked(const std::string& pattern, const std::vector<int>& args,
                   const std::vector<std::string>* texts, std::string& out) {
  // Cleared first, so a rejected pattern leaves an empty text and not an old one. For the same
  // reason `out` must not be the pattern string itself.
  out.clear();
  size_t nextText = 0;
  std::string result;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      result += c;
      continue;
    }
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      result += '%';
      i = j;
      continue;
    }
    // With no texts given, or all of them used up, "%s" falls through to the number check below
    // and the pattern is rejected.
    if (j < pattern.size() && pattern[j] == 's' && texts != nullptr && nextText < texts->size()) {
      result += (*texts)[nextText++];
      i = j;
      continue;
    }
    // A leading 0 asks for zero filling and the digits after it are the width: "%03d" with 7 gives
    // 007, while "%3d" gives two blanks and 7.
    bool zero = j < pattern.size() && pattern[j] == '0';
    if (zero) ++j;
    int width = 0;
    int digits = 0;
    // Stops after three digits, so a long run of digits cannot overflow width; three digits are
    // already too many for the check below.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3) {
      width = width * 10 + (pattern[j] - '0');
      ++j;
      ++digits;
    }
    // Accepts only "%d" with a width of at most 99, which keeps the output within buffer. A
    // pattern that wants more numbers than were given is rejected too; spare numbers are ignored.
    if (digits > 2 || j >= pattern.size() || pattern[j] != 'd' || next >= args.size()) {
      engine::log("format rejected: %s", pattern.c_str());
      return false;
    }
    char buffer[128];
    // snprintf sees one of two fixed formats and never the pattern, so text from a table cannot
    // make it read arguments that were not passed.
    std::snprintf(buffer, sizeof buffer, zero ? "%0*d" : "%*d", width, args[next++]);
    result += buffer;
    i = j;
  }
  out.swap(result);
  return true;
}

}  // namespace

bool ShareFunction::formatInts(const std::string& pattern, const std::vector<int>& args,
                               std::string& out) {
  // Without texts a "%s" in the pattern counts as an error.
  return formatChecked(pattern, args, nullptr, out);
}

bool ShareFunction::formatIntsText(const std::string& pattern, const std::vector<int>& args,
                                   const std::string& text, std::string& out, size_t maxBytes) {
  return formatIntsText(pattern, args, std::vector<std::string>{text}, out, maxBytes);
}

bool ShareFunction::formatIntsText(const std::string& pattern, const std::vector<int>& args,
                                   const std::vector<std::string>& texts, std::string& out,
                                   size_t maxBytes) {
  if (!formatChecked(pattern, args, &texts, out)) return false;
  // A limit of 0 means none. With a limit of 4 and two characters of 3 bytes each, byte 4 is a
  // continuation byte, the cut moves back to 3 and one whole character remains.
  if (maxBytes > 0 && out.size() > maxBytes) {
    size_t cut = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of the character
    // that does not fit whole.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return true;
}

// The result of the check is dropped: a rejected pattern gives an empty string, which callers here
// then use as a picture name.
std::string ShareFunction::formatInt(const std::string& pattern, int value) {
  std::string out;
  formatInts(pattern, {value}, out);
  return out;
}

std::string ShareFunction::base64encode(const unsigned char* data, size_t length) {
  std::string out;
  if (!data || length == 0) return out;
  // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < length; i += 3) {
    // Three bytes make 24 bits, read as four 6-bit indexes: 77, 97, 110 give 19, 22, 5, 46, which
    // is "TWFu".
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One or two bytes are left. The missing ones count as zero bits and '=' fills the group: the
  // single byte 77 gives "TQ==", and two bytes end in one '='.
  if (i < length) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (i + 1 < length) v |= uint32_t(data[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Returns 0 when done, 1 when the length is not a multiple of 4, 2 for a bad character or
// misplaced padding. Bytes are appended to `out` and added to `count`, neither of which is reset;
// after a 2 the groups before the bad one stay in both.
int ShareFunction::base64decode(const std::string& in, std::string& out, int& count) {
  if (in.size() % 4 != 0) return 1;
  for (size_t g = 0; g < in.size(); g += 4) {
    const char* q = in.data() + g;
    bool last = g + 4 == in.size();
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = base64Value(q[k]);
    // The first byte of a group needs 8 bits, so both of the first two characters must be real
    // ones.
    if (v[0] < 0 || v[1] < 0) return 2;
    int bytes = 3;
    if (v[2] < 0) {
      // "xx==" only, and only in the last group.
      if (q[2] != '=' || q[3] != '=' || !last) return 2;
      bytes = 1;
    } else if (v[3] < 0) {
      if (q[3] != '=' || !last) return 2;
      bytes = 2;
    }
    // Padding adds zero bits, and `bytes` keeps them out of the result: "TQ==" yields the one byte
    // 77.
    uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) |
                 (uint32_t(v[2] < 0 ? 0 : v[2]) << 6) | uint32_t(v[3] < 0 ? 0 : v[3]);
    out += static_cast<char>((n >> 16) & 0xFF);
    if (bytes > 1) out += static_cast<char>((n >> 8) & 0xFF);
    if (bytes > 2) out += static_cast<char>(n & 0xFF);
    count += bytes;
  }
  return 0;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): an ASCII letter followed by a
// two-byte character counts as 2. Null gives 0.
int ShareFunction::_calcCharCount(const char* text) {
  if (!text) return 0;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if ((*p & 0xC0) != 0x80) ++n;
  return n;
}

// ---- time ----------------------------------------------------------------------

double ShareFunction::GetNowTime() {
  // Both parts come from one reading, so they belong to the same moment. The wall clock can be set
  // back, so this is no measure of elapsed time.
  engine::WallTime t = engine::Clock::wallMicros();
  return static_cast<double>(t.seconds) + t.micros / 1e6;
}

// Parts that are zero are left out: 3605 gives 1 hour and 5 seconds with no minutes. Zero and
// negative times give an empty text.
std::string ShareFunction::formatTime(long s) {
  std::string out;
  if (s <= 0) return out;
  long days = s / 86400, rest = s % 86400;
  long hours = rest / 3600, minutes = rest % 3600 / 60, seconds = rest % 60;
  if (days > 0) out += numberAndUnit(days, 200);
  if (hours > 0) out += numberAndUnit(hours, 201);
  if (minutes > 0) out += numberAndUnit(minutes, 202);
  if (seconds > 0) out += numberAndUnit(seconds, 203);
  return out;
}

// Minutes are not carried into hours: 3725 gives 62:05.
std::string ShareFunction::formatTime2(long s) {
  return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}

// Shows the largest unit and the one right below it, and drops the rest: 93784 seconds give 1 day
// and 2 hours. When that next unit is zero it is not replaced by a smaller one, so 86460 gives
// just 1 day.
std::string ShareFunction::formatTime3(long s) {
  std::string out;
  if (s <= 0) return out;
  long days = s / 86400;
  if (days >= 1) {
    out += numberAndUnit(days, 200);
    long hours = s % 86400 / 3600;
    if (hours > 0) out += numberAndUnit(hours, 201);
    return out;
  }
  long hours = s / 3600;
  if (hours >= 1) {
    out += numberAndUnit(hours, 201);
    long minutes = s % 3600 / 60;
    if (minutes > 0) out += numberAndUnit(minutes, 202);
    return out;
  }
  long minutes = s / 60, seconds = s % 60;
  if (minutes > 0) out += numberAndUnit(minutes, 202);
  if (seconds > 0) out += numberAndUnit(seconds, 203);
  return out;
}

// Hours are not carried into days: 90000 gives 25:00:00. Negative times show as zero.
std::string ShareFunction::formatTime4(long s) {
  if (s < 0) return "00:00:00";
  long hours = s / 3600;
  long minutes = (s - hours * 3600) / 60;
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(s % 60);
}

// ---- pictures and nodes ------------------------------------------------------------

void ShareFunction::setSpriteFrameByName(engine::Sprite*& sprite, const std::string& format,
                                         int n) {
  std::string name = formatInt(format, n);
  if (sprite) {
    // A running frame animation would soon replace the picture set here, so all actions of the
    // sprite end first.
    sprite->stopAllActions();
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // An unknown name keeps the picture already shown.
    if (frame) sprite->setSpriteFrame(frame);
  } else {
    // The new sprite is handed back through the reference without a parent; the caller has to add
    // it to a node. It can still be null after this call.
    sprite = engine::Sprite::createWithSpriteFrameName(name);
    if (!sprite) engine::log("SpriteHelper::spriteWithFormatName create frame = %s", name.c_str());
  }
  // Frames shown this way are pixel pictures: nearest filtering keeps their
  // edges sharp when scaled. A frame whose sheet picture is not loaded has no
  // texture to set.
  if (sprite && sprite->getTexture()) sprite->getTexture()->setAliasTexParameters();
}

engine::Rect ShareFunction::getSprite9Rect(const std::string& name) {
  engine::Rect rect = engine::Rect::ZERO;
  UIConfig* ui = UIConfig::getUIConfig();
  if (!ui || !ui->getResRect("Sprite9", RESOLUTION, name, rect)) {
    engine::log("UIConfig::can not find Sprite9 %s", name.c_str());
    // Returns a fresh zero and not `rect`, so the result does not depend on what a failed lookup
    // left in it.
    return engine::Rect::ZERO;
  }
  return rect;
}

// Kind 0 takes a picture file, kind 1 a frame from a loaded sheet. Other kinds give an empty
// sprite of the wanted size, and an empty name gives one whose size is not set. Null is possible
// when the picture cannot be made.
engine::Scale9Sprite* ShareFunction::getSprite9Pic(const std::string& name,
                                                   const engine::Size& size, int kind) {
  if (name.empty()) return engine::Scale9Sprite::create();
  if (kind != 0 && kind != 1) {
    engine::Scale9Sprite* empty = engine::Scale9Sprite::create();
    empty->setContentSize(size);
    return empty;
  }
  engine::Rect insets = getSprite9Rect(name);
  std::string picture = name + ".png";
  engine::Scale9Sprite* sprite =
      kind == 0 ? engine::Scale9Sprite::create(insets, picture)
                : engine::Scale9Sprite::createWithSpriteFrameName(picture, insets);
  if (sprite) sprite->setContentSize(size);
  return sprite;
}

engine::Sprite* ShareFunction::addGray(engine::Sprite* sprite) {
  if (!sprite) return nullptr;
  engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
  engine::GLProgram* program = cache->getGLProgram(kGrayProgramKey);
  if (!program) {
    // Built once and shared: every greyed sprite uses the same program.
    program = new engine::GLProgram();
    // When the shader files do not load, the sprite is returned as it was. Nothing is cached then,
    // so the next call tries again.
    if (!program->initWithFilenames("gray.vsh", "gray.fsh")) {
      program->release();
      return sprite;
    }
    // OpenGL applies attribute bindings only at linking, so these three come before link, and the
    // uniforms are looked up after it.
    program->bindAttribLocation(engine::GLProgram::ATTRIBUTE_NAME_POSITION,
                                engine::GLProgram::VERTEX_ATTRIB_POSITION);
    program->bindAttribLocation(engine::GLProgram::ATTRIBUTE_NAME_COLOR,
                                engine::GLProgram::VERTEX_ATTRIB_COLOR);
    program->bindAttribLocation(engine::GLProgram::ATTRIBUTE_NAME_TEX_COORD,
                                engine::GLProgram::VERTEX_ATTRIB_TEX_COORD);
    program->link();
    program->updateUniforms();
    cache->addGLProgram(program, kGrayProgramKey);
    // The cache holds its own reference from here on.
    program->release();
  }
  sprite->setGLProgram(program);
  return sprite;
}

void ShareFunction::removeGray(engine::Sprite* sprite) {
  if (!sprite) return;
  // Sets the engine's standard sprite program, not the one used before the greying, so a sprite
  // with a special shader has to get it back from its owner.
  sprite->setGLProgram(engine::GLProgramCache::getInstance()->getGLProgram(
      engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
}

// Greys all sprites in the tree, the node included. A child with children of its own is handled by
// the recursion, whose last step greys that child itself; a leaf is greyed directly.
void ShareFunction::addNodeGray(engine::Node* node) {
  if (!node) return;
  for (engine::Node* child : node->getChildren()) {
    if (child->getChildrenCount() > 0)
      addNodeGray(child);
    else if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
      addGray(sprite);
  }
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) addGray(sprite);
}

void ShareFunction::addButtonGray(engine::ui::Button* button) {
  if (!button) return;
  // removeNodeGray does not undo this: to restore the button, call setBright(true) as well.
  button->setBright(false);
  addNodeGray(button);
}

void ShareFunction::removeNodeGray(engine::Node* node) {
  if (!node) return;
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) removeGray(sprite);
  for (engine::Node* child : node->getChildren()) {
    if (child->getChildrenCount() > 0)
      removeNodeGray(child);
    else if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
      removeGray(sprite);
  }
}

// Builds a number from digit pictures in a row, starting at the node's origin. The sign is not
// shown, so -7 looks like 7.
engine::Node* ShareFunction::formatDigit(int n, const std::string& format) {
  engine::Node* node = engine::Node::create();
  // Widened before the negation, because the positive value of INT_MIN does not fit an int.
  std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
  float w = 0, h = 0;
  int i = 0;
  for (char d : digits) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(formatInt(format, d - '0'));
    // A missing digit picture leaves no gap, since the position counter moves only for digits that
    // were added.
    if (!sprite) continue;
    w = sprite->getContentSize().width;
    h = sprite->getContentSize().height;
    // The place is the index times this digit's own width, so the pictures should all be equally
    // wide: 305 in 20-wide digits stands at 0, 20 and 40, and the node becomes 60 wide.
    sprite->setPosition(i * w, 0);
    node->addChild(sprite);
    ++i;
  }
  node->setContentSize(engine::Size(i * w, h));
  return node;
}

engine::LabelAtlas* ShareFunction::getPicNum(const std::string& text, bool /*flag*/) {
  // The atlas holds cells of 34 by 44 that follow the character codes from '0' on, so the text
  // should use only characters the picture contains.
  engine::LabelAtlas* label = engine::LabelAtlas::create(text, "sz_l.png", 34, 44, '0');
  if (!label) return nullptr;
  label->setScale(uiScale());
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  return label;
}

engine::BlendFunc ShareFunction::getAlphaBlend(int code) {
  using namespace engine::blend;
  static const uint32_t F[10] = {ONE,
                                 SRC_COLOR,
                                 ONE_MINUS_SRC_COLOR,
                                 SRC_ALPHA,
                                 ONE_MINUS_SRC_ALPHA,
                                 DST_ALPHA,
                                 ONE_MINUS_DST_ALPHA,
                                 DST_COLOR,
                                 ONE_MINUS_DST_COLOR,
                                 0x0308 /* SRC_ALPHA_SATURATE */};
  // The shorter destination list: F without ONE_MINUS_DST_ALPHA and DST_COLOR.
  static const uint32_t G[8] = {F[0], F[1], F[2], F[3], F[4], F[5], F[8], F[9]};
  // The codes first to last, both included, share the source factor; dst[code - first] is the
  // destination factor.
  struct Row {
    int first, last;
    uint32_t src;
    const uint32_t* dst;
  };
  // A row may not span more codes than its list has entries, 10 for F and 8 for G, as nothing else
  // checks the index. Code 37 falls in the row from 33: source SRC_ALPHA and F[4],
  // ONE_MINUS_SRC_ALPHA, the usual alpha blending.
  static const Row rows[] = {
      {3, 12, ONE, F},
      {13, 22, SRC_COLOR, F},
      {23, 32, ONE_MINUS_SRC_COLOR, F},
      {33, 42, SRC_ALPHA, F},
      {43, 50, ONE_MINUS_SRC_ALPHA, G},
      {51, 58, DST_ALPHA, G},
      {59, 66, ONE_MINUS_DST_ALPHA, G},
      {67, 74, DST_COLOR, G},
      {75, 82, ONE_MINUS_DST_COLOR, G},
      {83, 89, F[9], G},
  };
  if (code == 1) return {SRC_ALPHA, ONE};
  if (code == 2) return {DST_COLOR, SRC_ALPHA};
  if (code == 90) return {ONE_MINUS_DST_COLOR, F[9]};
  for (const Row& r : rows)
    if (code >= r.first && code <= r.last) return {r.src, r.dst[code - r.first]};
  // Codes outside 1 to 90 get the blending for premultiplied alpha.
  return {ONE, ONE_MINUS_SRC_ALPHA};
}

engine::Sprite* ShareFunction::getResourcePic(int type) {
  const char* name = nullptr;
  switch (type) {
    case RES_GOLD:
      name = "universal_gold.png";
      break;
    case RES_STEEL:
      name = "universal_steel.png";
      break;
    case RES_OIL:
      name = "universal_atomic.png";
      break;
    case RES_DIAMOND:
      name = "universal_diamond.png";
      break;
    default:
      return nullptr;
  }
  return engine::Sprite::createWithSpriteFrameName(name);
}

engine::Sprite* ShareFunction::getResourcePic(const msg::resource_info& res, int& amount) {
  // The order decides which resource is shown: the first one above zero wins. With 50 steel and 10
  // diamonds the steel picture comes back and amount is 50. When none is above zero the result is
  // null and amount keeps its value.
  const std::pair<int, int> order[] = {{RES_GOLD, res.gold()},
                                       {RES_STEEL, res.steel()},
                                       {RES_OIL, res.oil()},
                                       {RES_DIAMOND, res.diamond()}};
  for (const auto& entry : order) {
    if (entry.second > 0) {
      amount = entry.second;
      return getResourcePic(entry.first);
    }
  }
  return nullptr;
}

std::string ShareFunction::getResourcePicName(int type) {
  switch (type) {
    case RES_GOLD:
      return "zjm_hj_tb.png";
    case RES_STEEL:
      return "zjm_gt_tb.png";
    case RES_ARMY_POINT:
      return "zjm_dzyj_tb.png";
    case RES_DIAMOND:
      return "zjm_zs_tb.png";
    case RES_SKILL_POINT:
      return "zjm_jnd_tb.png";
    case RES_BOSS_POINT:
      return "zjm_hnyj_tb.png";
    case RES_BOSS_POINT_2:
      return "zjm_ynyj_tb.png";
    case RES_BOSS_POINT_3:
      return "zjm_anyj_tb.png";
    case RES_EXP:
      return "zjm_jy_tb.png";
    case RES_RANK_POINT:
      return "zjm_xz_tb.png";
    case RES_BOSS_POINT_4:
      return "zjm_boss4_tb.png";
    case RES_BOSS_POINT_5:
      return "zjm_boss5_tb.png";
    case RES_FREEZE_POINT:
      return "zjm_jhsp_tb.png";
    case RES_MIND_POINT:
      return "zjm_mhsp_tb.png";
    case RES_GENERAL_EXP:
      return "generalexp.png";
    // Shares the value 40 with RES_SKILL_BASE, which is why the skill books below begin at 41.
    case RES_SKILL_SLOT:
      return "skillslot.png";
    default:
      break;
  }
  // The item's own number is the distance from the base: 27 gives card_7.png, 45 gskill_5.png, 83
  // expbook_3.png and 102 spirit_2.png. Types outside these ranges and the cases above give an
  // empty name.
  if (type >= 20 && type <= 30) return formatInt("card_%d.png", type - RES_CARD_BASE);
  if (type >= 41 && type <= 79) return formatInt("gskill_%d.png", type - RES_SKILL_BASE);
  if (type >= 80 && type <= 90) return formatInt("expbook_%d.png", type - RES_EXP_BOOK_BASE);
  if (type >= 101 && type <= 104) return formatInt("spirit_%d.png", type - RES_SPIRIT_BASE);
  return "";
}

engine::Node* ShareFunction::getFullRange(const std::string& picture) {
  engine::Node* node = engine::Node::create();
  struct Quarter {
    bool flipX, flipY;
    engine::Vec2 anchor;
  };
  // One quarter picture is mirrored around the node's origin. Each copy is anchored at the corner
  // that touches the origin: the unflipped one fills the upper right, the one flipped in x the
  // upper left. A 100 by 80 picture thus covers 200 by 160.
  const Quarter quarters[] = {
      {false, false, {0, 0}}, {true, false, {1, 0}}, {false, true, {0, 1}}, {true, true, {1, 1}}};
  for (const Quarter& q : quarters) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture);
    if (!sprite) continue;
    sprite->setFlippedX(q.flipX);
    sprite->setFlippedY(q.flipY);
    sprite->setAnchorPoint(q.anchor);
    sprite->setPosition(0, 0);
    node->addChild(sprite);
  }
  return node;
}

engine::Color3B ShareFunction::getGeneralColor(int quality) {
  switch (quality) {
    case 1:
      return engine::Color3B::GREEN;
    case 2:
      return engine::Color3B::BLUE;
    case 3:
      return engine::Color3B::MAGENTA;
    case 4:
      return engine::Color3B::ORANGE;
    default:
      return engine::Color3B::WHITE;
  }
}

// Changes the descendants, not `node` itself. The sizes are multiplied in place, so a second call
// on the same tree scales them again; run it once after loading.
void ShareFunction::scaleUIEditWordsSizeByResolution(engine::Node* node, int resolution) {
  if (!node) return;
  float factor = uiScale();
  for (engine::Node* child : node->getChildren()) {
    scaleUIEditWordsSizeByResolution(child, resolution);
    if (auto* text = dynamic_cast<engine::ui::Text*>(child)) {
      text->setFontSize(text->getFontSize() * factor);
    } else if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
      button->setTitleFontSize(button->getTitleFontSize() * factor);
    } else if (auto* field = dynamic_cast<engine::ui::TextField*>(child)) {
      // Text fields get whole sizes, cut and not rounded: 25 times 1.3 is 32.5 and becomes 32.
      field->setFontSize(static_cast<float>(static_cast<int>(field->getFontSize() * factor)));
    }
  }
}

// ---- lookup and geometry -------------------------------------------------------------

engine::Node* ShareFunction::getLayerByTag(LAYER_TAG tag) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // Searches only the scene's direct children.
  return scene ? scene->getChildByTag(tag) : nullptr;
}

engine::Node* ShareFunction::getChildByTags(engine::Node* root, int a, int b) {
  engine::Node* child = root != nullptr ? root->getChildByTag(a) : nullptr;
  // b = 0 means one level only: the child with tag a is the result.
  if (child == nullptr || b == 0) return child;
  return child->getChildByTag(b);
}

// Distance from p to the segment between a and b, found from the three side lengths of the
// triangle they form.
float ShareFunction::getNearestDistance(const engine::Vec2& a, const engine::Vec2& b,
                                        const engine::Vec2& p) {
  float da = a.distance(p), db = b.distance(p), c = a.distance(b);
  // Within 0.1 of an end counts as touching it.
  if (db <= 0.1f || da <= 0.1f) return 0;
  // The ends all but coincide, so the segment is treated as a point; this also keeps the division
  // by c below away from zero.
  if (c <= 0.1f) return db;
  // A right or obtuse angle at a or b means that the perpendicular from p does not land inside the
  // segment, so the nearer end is the answer.
  if (db * db >= da * da + c * c || da * da >= db * db + c * c) return std::fmin(da, db);
  float s = (da + db + c) / 2;
  // Heron's formula gives the area, and the height over c is the distance: sides 5, 5 and 6 give s
  // = 8, area 12 and distance 4. For a p nearly on the segment rounding can make the product
  // slightly negative; fmax keeps sqrt from returning not-a-number.
  float area = std::sqrt(std::fmax(0.f, s * (s - da) * (s - db) * (s - c)));
  return 2 * area / c;
}

// ---- errors ------------------------------------------------------------------------

void ShareFunction::protocolError(int err_no, const std::string& err_msg, int z) {
  switch (err_no) {
    case 2005: {
      // The cast gives null when another kind of scene is running, and the reply is then ignored.
      auto* scene =
          dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene());
      // Keyed, so several 2005 replies in one frame still restart once.
      if (scene)
        scene->scheduleOnce([scene](float dt) { scene->restart(dt); }, 0.1f,
                            "CArmorRealmScene::restart");
      return;
    }
    // Offers the way to the recharge page: the tips button runs openRechargePage. The server's own
    // text is not used here, nor in the prompt cases below.
    case 3004: {
      CTipsLayer* tips = CTipsLayer::create();
      if (!tips) return;
      tips->setDesc(CMsgTxt::getMsgTxt(27));
      tips->setBtnName(CMsgTxt::getMsgTxt(28));
      tips->setCallFunc(&ShareFunction::openRechargePage);
      return;
    }
    case 4005:
      CPromptMsg::createMsg(330);
      return;
    case 4008:
      CPromptMsg::createMsg(317);
      return;
    case 4009:
      CPromptMsg::createMsg(318);
      return;
    case 4010:
      CPromptMsg::createMsg(319);
      return;
    case 4011:
      CPromptMsg::createMsg(320);
      return;
    case 4012:
      CPromptMsg::createMsg(316);
      return;
    default:
      break;
  }
  // Zero and negative codes are not reported to the player.
  if (err_no <= 0) return;
  std::string text = err_msg;
  if (text.empty()) {
    // The server gave no text: the player still learns that the request
    // failed, with the code to quote.
    engine::log("protocolError %d without text", err_no);
    text = formatInt("(%d)", err_no);
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (!tips) return;
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  tips->setDesc(text);
  // Lifts the tips just above the caller's z-order; with z at 0 or below the layer keeps the order
  // it was created with.
  if (z > 0) tips->setLocalZOrder(z + 1);
}

void ShareFunction::openRechargePage() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  engine::Node* base = CBaseLayer::getBaseLayer();
  // Looked up, never created: the recharge jump must not open a chat panel.
  engine::Node* chat = scene->getChildByTag(LAYER_TAG_CHAT);
  // A copy: the walk survives whatever the removals do to the child list.
  for (engine::Node* child : scene->getChildren()) {
    // The base layer, the chat panel and children that are not layers stay in the scene.
    if (!dynamic_cast<engine::Layer*>(child) || child == base || child == chat) continue;
    // The removal happens when the action runs, not here, so a tips layer whose button called this
    // function is not taken out of the scene during its own callback.
    child->runAction(engine::RemoveSelf::create(true));
  }
  // Opened after the loop, so the new page is not among the layers marked for removal.
  VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
}

