#pragma once
// The icon with a count-down that a running skill puts on the world-boss
// battle screen for the duration of its effect.
//
// Icons line up in slots along the screen's boss bar: a new icon takes the
// slot of a counting icon of the same skill type (which goes at once), else
// the lowest slot that no counting icon holds. An icon flies in
// (1.6 s), then counts down in 0.1 s steps and goes at 0. Only the world-boss
// battle screen (tag 1042) shows icons; elsewhere none is made.
//
// SkillBuffItem::m_vec_skillItem lists the icons still counting, without
// owning them (the screen's resource layer does); an icon that goes leaves it
// by itself. Main thread only.

#include <vector>

#include "engine/scene/Node.h"

namespace engine {
namespace ui {
class Text;
}
class Sprite;
}  // namespace engine

class SkillBuffItem : public engine::Node {
 public:
  // Null outside the world-boss battle screen or without the icon's picture.
  static SkillBuffItem* createItem(int skillId, int skillType, float duration);
  // Forgets every icon; the world-boss battle screen calls it when it goes.
  static void clearSkillItem();
  static const std::vector<SkillBuffItem*>& getItems() { return m_vec_skillItem; }

  ~SkillBuffItem() override;
  bool initItem(int skillId, int skillType, float duration);

  int getType() const { return m_nType; }
  int getPos() const { return m_nPos; }
  float getTime() const { return m_fTime; }
  int getSkillID() const { return m_nSkillID; }
  engine::ui::Text* getLabel() const { return m_pLabel; }
  engine::Sprite* getSprite() const { return m_pSprite; }

  // End of the fly-in.
  void callbackActionEnd(engine::Node* node);
  // The 0.1 s count-down tick.
  void updateTimeCd(float dt);

 protected:
  SkillBuffItem() = default;

 private:
  static std::vector<SkillBuffItem*> m_vec_skillItem;
  static void forget(SkillBuffItem* item);

  int m_nSkillID = 0;
  int m_nType = -1;
  float m_fTime = 0;                     // seconds left
  engine::ui::Text* m_pLabel = nullptr;  // child of the sprite
  engine::Sprite* m_pSprite = nullptr;   // child
  int m_nPos = 0;
};
