#pragma once
// The settings screen: a sound view (music and effect switches) and a game
// view (base map scene and push switch), the agreement, privacy and exit
// buttons and a close button. Built from the placements of "SetLayer";
// create() adds it to the running scene (z-order 1023, name "SetLayer").
// It also holds the process-wide settings object that the shared sound
// helpers ask before they play anything. Main thread only.

#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "progression/GameSettings.h"
#include "widgets/LayerTouch.h"

namespace engine {
class Scale9Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace engine

class SetLayer : public engine::Layer {
 public:
  enum SET_TYPE { SET_TYPE_SOUND = 0, SET_TYPE_GAME = 1 };

  // Null when a placement is missing or no scene runs.
  static SetLayer* create();

  // Exists from program load, before any scene; never freed during a run
  // (deleteGameSettings aside, which nothing calls).
  static GameSettings* m_gameSettings;

  // Loads the stored settings and pauses or resumes music and effects.
  static void startConfig();
  // Without a settings object (after deleteGameSettings) both answer on.
  static bool getBGMVolume();
  static bool getEffectVolume();
  // The open settings screen (the running scene's child "SetLayer"), or null.
  static SetLayer* getSetLayer();
  // Frees the settings object; the operations above then answer defaults.
  static void deleteGameSettings();

  void saveSettings();

  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // The one handler of every button, by the button's name.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void switchState(SET_TYPE type);
  void createSoundSetView();
  void createGameSetView();
  void createMapSenceList();
  void setBGMVolume(bool on);
  void setEffectVolume(bool on);
  void setopenPush(bool on);
  // Opens (non-zero) or closes (0) the scene list over 0.2 s.
  void setMapState(int open);
  void setMapSenece(int scene);

  SET_TYPE getCurType() const { return m_eCurType; }
  engine::ui::Layout* getContent() const { return m_pContent; }

 protected:
  friend struct engine::Creator;
  SetLayer() = default;
  ~SetLayer() override;

 private:
  engine::ui::Button* makeButton(const std::string& picture, const std::string& name, int textId,
                                 float fontSize, bool zoom);
  engine::ui::Button* switchButton(const std::string& name, int textId, float x, float y);
  void showChoice(const char* onName, const char* offName, bool on);
  void openAddress(int textId);

  engine::ui::Layout* m_pRootNode = nullptr;
  engine::Scale9Sprite* m_pFrame = nullptr;
  engine::ui::Layout* m_pContent = nullptr;
  engine::ui::Button* m_pSoundTab = nullptr;
  engine::ui::Button* m_pGameTab = nullptr;
  SET_TYPE m_eCurType = SET_TYPE_SOUND;
  engine::Size m_visibleSize;
  float m_fScale = 1.f;
  std::string m_sPlist;
  LayerTouch m_touch;
};
