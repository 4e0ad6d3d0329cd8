#pragma once
// The sound table, "config/sound.xml": sound id to the path of its file.
//
//   <SoundConfig><Sound id="101" path="sound/click.mp3"/></SoundConfig>
//
// A configuration node under tag 13 of the main scene, but found through the
// global pointer that a successful init sets (m_pSound). Main thread only.

#include <map>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"

class CSoundConfig : public engine::Node {
 public:
  CSoundConfig();
  ~CSoundConfig() override;

  static CSoundConfig* create();
  // The loaded table, or null before a successful load and after it died.
  static CSoundConfig* getSoundConfig();

  // Loads "config/sound.xml"; on success takes tag 13 and becomes m_pSound.
  bool init() override;
  // False with "not file" (empty or unreadable), "file error!" (not XML) or
  // without a log line (root other than SoundConfig).
  bool initWithXml(const std::string& path);
  bool loadText(std::string_view text);

  // "" for an unknown id.
  std::string getSoundPath(int id) const;

 private:
  std::map<int, std::string> m_mapSound;
};

extern CSoundConfig* m_pSound;
