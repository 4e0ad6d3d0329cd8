#include "progression/SetLayer.h"

#include "engine/audio/AudioEngine.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

GameSettings* SetLayer::m_gameSettings = new GameSettings(false, 0, true, true, true);

SetLayer* SetLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<SetLayer>(), LAYER_TAG_POPUP_Z, -1,
                                         "SetLayer");
}

void SetLayer::startConfig() {
  m_gameSettings->start();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (getBGMVolume())
    audio->resumeBackgroundMusic();
  else
    audio->pauseBackgroundMusic();
  if (getEffectVolume())
    audio->resumeAllEffects();
  else
    audio->pauseAllEffects();
}

bool SetLayer::getBGMVolume() { return m_gameSettings->m_bBGMSoundVolume; }

bool SetLayer::getEffectVolume() { return m_gameSettings->m_bEffectSoundVolume; }
