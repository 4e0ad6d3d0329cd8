#pragma once
// The player's device-local settings (music, effects, push, base map scene)
// and their stored form in the key-value settings store. One process-wide
// object, SetLayer::m_gameSettings. Main thread only.

class GameSettings {
 public:
  GameSettings(bool flag, int mapSceneID, bool bgm, bool effect, bool openPush);

  // Loads what was stored when the settings were ever saved ("_flag").
  void start();
  void loadSettings();
  // Writes the five keys ("_flag" always true).
  void saveSettings();

  bool m_bBGMSoundVolume;     // background music on
  bool m_bEffectSoundVolume;  // sound effects on
  int m_nMapSceneID;
  bool m_bOpenPush;
  bool m_bFlag;  // the settings have been saved
};
