/*
 * Copies the settings between this object and the engine's UserDefault store, with the stored
 * "_flag" telling a saved set from none, so the constructor's values hold until a save has
 * happened.
 */
#include "progression/GameSettings.h"

#include "engine/storage/UserDefault.h"

GameSettings::GameSettings(bool flag, int mapSceneID, bool bgm, bool effect, bool openPush)
    : m_bBGMSoundVolume(bgm),
      m_bEffectSoundVolume(effect),
      m_nMapSceneID(mapSceneID),
      m_bOpenPush(openPush),
      m_bFlag(flag) {}

void GameSettings::start() {
  m_bFlag = engine::UserDefault::getInstance()->getBoolForKey("_flag");
  if (m_bFlag) loadSettings();
}

void GameSettings::loadSettings() {
  engine::UserDefault* store = engine::UserDefault::getInstance();
  m_bFlag = store->getBoolForKey("_flag");
  // Without this return, keys that were never written would overwrite the constructor's values
  // with whatever the store gives for a missing key.
  if (!m_bFlag) return;
  m_bBGMSoundVolume = store->getBoolForKey("_BGMSoundVolume");
  m_bEffectSoundVolume = store->getBoolForKey("_effectSoundVolume");
  m_nMapSceneID = store->getIntegerForKey("_mapSceneID");
  m_bOpenPush = store->getBoolForKey("_openPush");
}

void GameSettings::saveSettings() {
  m_bFlag = true;
  engine::UserDefault* store = engine::UserDefault::getInstance();
  store->setBoolForKey("_flag", true);
  store->setBoolForKey("_BGMSoundVolume", m_bBGMSoundVolume);
  store->setBoolForKey("_effectSoundVolume", m_bEffectSoundVolume);
  store->setIntegerForKey("_mapSceneID", m_nMapSceneID);
  store->setBoolForKey("_openPush", m_bOpenPush);
}
