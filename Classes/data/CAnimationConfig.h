#pragma once
// The animation table, "config/animation.xml" (an element layout read with
// RapidXML): every animation by id, and the building of ready-to-run nodes
// from it. One record serves both kinds; the caller chooses:
// - a frame animation: a sprite stepping through the pictures "name" (a
//   pattern taking the frame number) from "start" to "end" of the sheet
//   "path" (".plist" added), "delay" seconds each; "repeat" loops it, else the
//   sprite removes itself after the last frame;
// - a skeletal animation: the armature "name" of the data file "path"
//   (".ExportJson" added), playing its first movement.
// A "path" (frame) or "name" (skeletal) containing "@" takes the resolution
// class after it. "anchor", "offset" and "blend" (ShareFunction::getAlphaBlend)
// apply to the node when present.
//
//   <AnimationConfig><Animation id="1" name="fx_%02d.png" path="fx@" start="1" end="8"
//                               delay="0.05" repeat="0" offset="0,10"/></AnimationConfig>
//
// A child of the main scene under tag 1. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "data/DictRowStore.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Armature;
}

class CAnimationConfig : public engine::Node {
 public:
  // No frame animation steps through more pictures than this; a longer range
  // in a damaged file is cut (one log line).
  static constexpr int kMaxFrames = 1024;

  CAnimationConfig();
  ~CAnimationConfig() override;

  static CAnimationConfig* create();
  // Loads "config/animation.xml" and takes tag 1; logs no line of its own.
  bool init() override;
  // False for an empty or unreadable file ("can not read xml file") or text
  // that is not well-formed; a file without the root loads with no records.
  bool initWithXml(const std::string& path);
  bool loadText(std::string_view text, const std::string& fileName);

  static CAnimationConfig* getAnimationConfig();

  engine::Dictionary* getAnimationInfo(int id) const;
  // A new autoreleased sprite running the frame animation, its first frame
  // shown at once. Null for an unknown id, and (with one log line) when the
  // range is empty ("end" below "start") or its first picture is missing, so
  // no caller ever runs an animation without frames or shows a null frame.
  // At the end of an animation that does not repeat the sprite removes
  // itself, or, with `removeAtEnd`, when that says so.
  engine::Sprite* createAnimate(int id, const std::function<bool()>& removeAtEnd = nullptr) const;
  // A new autoreleased armature playing its first movement, or null for an
  // unknown id or an armature the data file does not hold.
  engine::Armature* createArmature(int id) const;
  // Reads the skeletal data file into the armature store; nothing for an
  // unknown id.
  void preLoad(int id) const;
  bool isStay(int id) const;
  // The end of a frame animation that does not repeat: removes the node.
  static void aniEnd(engine::Node* node);

  // Name forming, exposed for the screens that name the same files.
  static std::string sheetName(const engine::Dictionary* record);
  static std::string dataFileName(const engine::Dictionary* record);
  static std::string armatureName(const engine::Dictionary* record);

 private:
  static void place(engine::Node* node, const engine::Dictionary* record);

  DictRowStore m_rows;  // id -> record, kept compact
};
