#pragma once
// The older arena screen, built in code without a layout: the player's
// nickname, position and its reward, the challenges left with the cool-down
// and one action button (reset, change or buy), buttons for records, ranking
// and rules, and three opponent panels with a challenge button each.
//
// Nothing in the game opens it and the global receiver never refreshes it:
// it shows the shared arena state it finds when built, and only its
// one-second tick redraws the challenge block afterwards. It shares the
// requests 81, 82, 84, 86 and 88 and the opponent pop-up with the arena
// screen. init() places it on the running scene (z-order 1004, name
// "JJCMainLayer"). Main thread only.

#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace engine

class JJCMainLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCMainLayer";
  static constexpr int kPanels = 3;

  JJCMainLayer() = default;
  ~JJCMainLayer() override;
  // Builds the screen and adds it to the running scene; false without one.
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The running scene's child named "JJCMainLayer", or null.
  static JJCMainLayer* getJJCMainLayer();

  // Redraws the panels from IPublicData::m_arena_random_info: the reply's
  // last opponent in the first panel; of more than three the first three in
  // that order show; panels without an opponent are hidden.
  void updateArenaUsers();
  // Redraws the challenge block for a cool-down running or not.
  void updateIsChallengeCd(bool coolingDown);
  // The one-second tick: counts the shared cool-down down, never below 0.
  void updateChallengeCD(float dt);
  // minutes and seconds as "%02d:%02d".
  static std::string getformatTime(long seconds);
  // Prompt 47 for a code other than 0, prompt 49 for 0.
  static void handleErrorCode(int code);

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  engine::ui::Button* getActionButton() const { return m_pActionBtn; }
  const std::vector<engine::ui::Layout*>& getPanels() const { return m_vecPanels; }
  engine::ui::Text* getCdText() const { return m_pCdTime; }
  engine::ui::Text* getPriceText() const { return m_pPrice; }
  engine::Sprite* getBackground() const { return m_pBackground; }
  int getChallengedEnemyId() const { return m_nChallengedEnemy; }

 private:
  void createEncourage();
  void createChallenge();
  // The texts and the button of one enemy panel, kept when it is built.
  struct PanelParts {
    engine::ui::Text* lv = nullptr;
    engine::ui::Text* rank = nullptr;
    engine::ui::Text* name = nullptr;
    engine::ui::Text* militaryRank = nullptr;
    engine::ui::Button* challenge = nullptr;
  };
  engine::ui::Layout* createArenaUsers(PanelParts& parts);
  engine::ui::Button* creatButton(const std::string& title, const std::string& name, int type,
                                  const engine::Vec2& position);
  engine::ui::Text* text(const std::string& s, float size, const engine::Vec2& at,
                         const engine::Vec2& anchor);
  void redrawChallenges();
  // The enemy id a panel or its button carries; false before any redraw.
  static bool enemyOf(const engine::Node* node, int& id);

  int m_nChallengedEnemy = 0;
  engine::Sprite* m_pBackground = nullptr;
  engine::Size m_visibleSize;
  std::vector<engine::ui::Layout*> m_vecPanels;  // owned by the tree
  std::vector<PanelParts> m_vecPanelParts;       // one per panel
  engine::ui::Button* m_pActionBtn = nullptr;
  engine::ui::Text* m_pActionTitle = nullptr;    // its "title"
  engine::ui::Text* m_pRank = nullptr;
  engine::ui::Text* m_pCdCaption = nullptr;
  engine::ui::Text* m_pCdTime = nullptr;
  engine::Sprite* m_pPriceIcon = nullptr;
  engine::ui::Text* m_pPrice = nullptr;
  engine::ui::Text* m_pChallenges = nullptr;
};
