#pragma once
// The view of another player's base without a fight: the defender's
// buildings (ruins for destroyed ones, countdowns for running builds), the
// defender's bosses on their boss buildings, the defender's name and level,
// and one button back home. The map pans and zooms; nothing is selected.
//
// Built from IPublicData::m_battle_info. While it lives its own unit
// manager and tile map are the current ones. Main thread only.
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
namespace ui {
class Text;
}
}  // namespace engine

class CNodeButton;

class CPlayerBaseLayer : public engine::Layer {
 public:
  static CPlayerBaseLayer* create();
  ~CPlayerBaseLayer() override;
  bool init() override;

  // Builds the map and the base (scheduled once, 0.1 s after init).
  void updateInitBuildings(float dt);
  void initData(bool flag);
  void updatePlayMusic(float dt);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Back home: the view goes and a new home base loads the player's base.
  static void returnBase();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // A picture with a centred caption (text `textId`) as a button.
  static CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                                const engine::Vec2& position, int cost = 0,
                                const char* costPicture = nullptr);

  const std::vector<msg::boss_status>& getBosses() const { return m_vecBosses; }
  const std::vector<engine::Vec2>& getTouchTiles() const { return m_vecTouchTiles; }
  bool isMoving() const { return m_bMoving; }
  bool isSwallowing() const;

 protected:
  friend struct engine::Creator;
  CPlayerBaseLayer() = default;

 private:
  engine::EventListenerTouchOneByOne* m_pSingleListener = nullptr;  // retained
  bool m_bMoving = false;
  std::vector<msg::boss_status> m_vecBosses;
  std::vector<engine::Vec2> m_vecTouchTiles;
  engine::ui::Text* m_pNameText = nullptr;  // in the player panel
  engine::Label* m_pLevelLabel = nullptr;   // in the player panel
};
