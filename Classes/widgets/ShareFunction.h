#pragma once
// Shared helpers of every screen: sound and music under the player's
// settings, the parsing of points, sizes, rectangles, colours and separated
// lists from configuration text, the one safe formatter for texts of the
// message table and data-file patterns, base64, UTF-8 counting, durations, small pictures (digits,
// atlas labels, resource icons, nine-slice frames, mirrored ranges, grey
// looks), the blend table, screen lookup by LAYER_TAG, a segment distance and
// the shared handler of failed server replies.
//
// All members are static. The pure text helpers may run anywhere; everything
// that touches nodes, sound or the running scene belongs to the main thread.
// The only state is the time stamp of the sound-6 throttle.

#include <cstdint>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "engine/base/BlendFunc.h"
#include "engine/base/Color.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "widgets/LayerTag.h"
#include "widgets/ResourceType.h"

namespace engine {
class Array;
class LabelAtlas;
class Node;
class Scale9Sprite;
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine
namespace msg {
class resource_info;
}

class ShareFunction {
 public:
  // ---- sound -------------------------------------------------------------
  // Plays sound effect `id` of the sound table when effects are on; id 0 and
  // a missing path play nothing. Sound 6 plays at most once per 0.5 s on the
  // monotonic clock (a clock set back cannot silence it). Returns the
  // engine's effect id, 0 when nothing plays.
  static unsigned SoundPlay(int id, bool loop);
  // With music on: stops the current track and loops sound `id` of the table
  // (when it has a path). Returns whether music is on.
  static bool MusicPlay(int id);

  // ---- strings and values ----------------------------------------------------
  // A new engine dictionary (autoreleased) with one entry per attribute of
  // `element`, in document order: attribute name to an engine string holding
  // its value. A repeated name keeps its last value; no attributes (or a null
  // element) give an empty dictionary.
  static engine::Dictionary* GetXmlLine(const rapidxml::xml_node<>* element);
  // The lines (as GetXmlLine) of every child of `parent` named `name`, in
  // document order; an empty array for none.
  static engine::Array* GetXmlLines(const rapidxml::xml_node<>* parent, const char* name);

  // Appends to `out` (not cleared) every non-empty piece of `text` between
  // separator characters: any character of `separators` separates, a run of
  // them counts as one, none at either end gives an empty piece. A null or
  // empty text appends nothing.
  static void splitString(const char* text, const char* separators, std::vector<std::string>& out);

  // "%f,%f" into a point; null or empty text gives (0, 0), numbers that do
  // not parse stay 0.
  static engine::Vec2 strToPoint(const char* text);
  static std::string pointToStr(const engine::Vec2& point);
  // "%f,%f,%f,%f" (x, y, width, height); null or empty gives the zero
  // rectangle, numbers that do not parse stay 0.
  static engine::Rect strToRect(const char* text);
  // "%f,%f" (width, height) into a size starting at 0 by 0. Null reads as the
  // empty text.
  static engine::Size strToSize(const char* text);
  // "%d,%d,%d"; returns how many numbers were read (outputs of the others
  // untouched). The colour form cuts each number to a byte (0 when unread).
  static int strToColor(const char* text, int& r, int& g, int& b);
  static engine::Color3B strToColor(const char* text);
  static std::string ColorToStr(const engine::Color3B& color);

  // Fills a name or text pattern from a data file ("tank_%d.png", "dwzs_tb_%d.png", a
  // message text used as a format) with integers, one per "%d" in order. Only "%d" (with an
  // optional "0" flag and a width of at most two digits) and "%%" are accepted: any other
  // conversion, or more "%d" than `args`, logs "format rejected: <pattern>" and gives false
  // with `out` empty, so a damaged file can never make the formatter read what was not
  // passed. Surplus arguments are ignored, as printf ignores them. Pure, any thread.
  static bool formatInts(const std::string& pattern, const std::vector<int>& args,
                         std::string& out);
  // The same with one integer; "" when the pattern is rejected.
  static std::string formatInt(const std::string& pattern, int value);
  // The same, where one "%s" (anywhere among the "%d") takes `text`; a second
  // "%s" is rejected like any other conversion. When `maxBytes` is above 0
  // the result is cut to at most that many bytes, at a UTF-8 character
  // boundary.
  static bool formatIntsText(const std::string& pattern, const std::vector<int>& args,
                             const std::string& text, std::string& out, size_t maxBytes = 0);
  // The same with several texts: each "%s" takes the next one in order; a
  // "%s" beyond them is rejected like any other conversion.
  static bool formatIntsText(const std::string& pattern, const std::vector<int>& args,
                             const std::vector<std::string>& texts, std::string& out,
                             size_t maxBytes = 0);

  // Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) of
  // exactly `length` bytes; length 0 gives "".
  static std::string base64encode(const unsigned char* data, size_t length);
  // Appends the decoded bytes to `out` and adds their number to `count`.
  // 0 on success; 1 when the length is not a multiple of 4; 2 on a character
  // outside the alphabet or a misplaced "=" (only the last one or two of a
  // group may be "=", and "x=" followed by a non-"=" is refused). Stops at
  // the first bad group; earlier groups stay written.
  static int base64decode(const std::string& in, std::string& out, int& count);

  // UTF-8 characters of `text`: bytes whose top two bits are not 10. Null
  // counts 0.
  static int _calcCharCount(const char* text);


  // ---- time ----------------------------------------------------------------
  // Seconds of the wall clock with the microseconds as a fraction. (A double:
  // a float cannot hold today's seconds to better than two minutes.)
  static double GetNowTime();
  // Number-plus-unit-word parts (texts 200 days, 201 hours, 202 minutes,
  // 203 seconds) of every part above 0; "" for 0 or less.
  static std::string formatTime(long seconds);
  // "%.2d:%.2d" of minutes and seconds (minutes may pass 99).
  static std::string formatTime2(long seconds);
  // The largest one or two units, as formatTime.
  static std::string formatTime3(long seconds);
  // "%.2d:%.2d:%.2d" hours, minutes, seconds; negative gives "00:00:00".
  static std::string formatTime4(long seconds);

  // ---- pictures and nodes ------------------------------------------------------
  // The frame named by `format` with `n` (see formatInts). An existing sprite
  // stops its actions and takes the frame (kept when the frame is missing);
  // otherwise a new sprite is stored in `sprite`, or the reference stays null
  // and "SpriteHelper::spriteWithFormatName create frame = %s" is logged.
  // The sprite's texture, when its picture is loaded, is switched to aliased
  // (nearest) filtering.
  static void setSpriteFrameByName(engine::Sprite*& sprite, const std::string& format, int n);
  // The insets of item `name` in layer "Sprite9" of the UI table for the
  // current resolution; the zero rectangle and one log line when missing.
  static engine::Rect getSprite9Rect(const std::string& name);
  // name + ".png" with its insets, from a file (kind 0) or the frame cache
  // (kind 1), at `size`; an empty name or another kind gives an empty
  // nine-slice sprite (of `size` for another kind). Null when the picture is
  // missing.
  static engine::Scale9Sprite* getSprite9Pic(const std::string& name, const engine::Size& size,
                                             int kind);
  // The grey look. The program is built once (from "gray.vsh" and "gray.fsh")
  // and shared through the program cache. Null gives null.
  static engine::Sprite* addGray(engine::Sprite* sprite);
  static void removeGray(engine::Sprite* sprite);
  static void addNodeGray(engine::Node* node);
  // The grey look of a button made without a disabled picture: its normal
  // picture drawn grey (the button's pictures are not children, so
  // addNodeGray does not reach them) and its sprite children greyed.
  static void addButtonGray(engine::ui::Button* button);
  static void removeNodeGray(engine::Node* node);
  // The decimal digits of n as sprites of frames `format` with the digit.
  static engine::Node* formatDigit(int n, const std::string& format);
  // An atlas label of `text` on "sz_l.png" (34 x 44 from '0'), centred.
  static engine::LabelAtlas* getPicNum(const std::string& text, bool flag);
  // The blend pair of a "blend" code of the animation and weapon tables.
  static engine::BlendFunc getAlphaBlend(int code);
  // Large icons (gold, steel, oil, diamond) from the frame cache, or null.
  static engine::Sprite* getResourcePic(int type);
  // The first of gold, steel, oil, diamond above 0: its icon, its amount in
  // `amount`; null (amount untouched) when none.
  static engine::Sprite* getResourcePic(const msg::resource_info& res, int& amount);
  // Small icon frame names; "" for types without one.
  static std::string getResourcePicName(int type);
  // Four mirrored copies of a quarter picture around the node's origin.
  static engine::Node* getFullRange(const std::string& picture);
  static engine::Color3B getGeneralColor(int quality);
  // Multiplies the font sizes of texts, button titles and text fields under
  // `node` by FSCALE at resolution 2 or more (fields keep whole sizes).
  static void scaleUIEditWordsSizeByResolution(engine::Node* node, int resolution);

  // ---- lookup and geometry -------------------------------------------------------
  // The running scene's child with that tag, or null.
  static engine::Node* getLayerByTag(LAYER_TAG tag);
  // The guide hooks' child rule: `root`'s child tagged `a` when `b` is 0,
  // else that child's child tagged `b`; null when one is missing (or root is).
  static engine::Node* getChildByTags(engine::Node* root, int a, int b);
  // Distance from p to the segment a-b.
  static float getNearestDistance(const engine::Vec2& a, const engine::Vec2& b,
                                  const engine::Vec2& p);

  // ---- errors ------------------------------------------------------------------
  // Shows the error of a failed server reply (see the table in the source).
  static void protocolError(int err_no, const std::string& err_msg, int z);
  // Removes (at the next action step) every layer of the running scene but
  // the home base and the chat panel, then opens the recharge page.
  static void openRechargePage();

  // The sound-6 throttle's last play, monotonic milliseconds; 0 at start.
  static int64_t _lastUpdate;
};
