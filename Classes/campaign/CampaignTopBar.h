#pragma once
// The top bar of the campaign's page maps (the stage map and the elite
// map): the name plate with the experience bar and the level badge, the
// gold and steel groups against their storage, the diamond group with its
// add button, the close button and the two page arrows, on one container
// scaled to the visible height.
//
// Two arrangements: the stage map lines the groups up from the name
// plate's right edge (gold, steel, diamond), the elite map from the close
// button leftwards (diamond, steel, gold). Each group's place is its
// UIConfig item of the owning screen ("name_bg", "gold", "steel",
// "diamond", "close_btn"); a missing item leaves the anchor and offset of
// the lookup before it (the first at (0, 0)).
//
// The bar owns no node: everything is a child of the owner's tree and goes
// with it; the handlers are the owner's. Main thread only.
#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Ref;
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace engine

class CampaignTopBar {
 public:
  enum Arrangement { kFromNamePlate, kFromCloseButton };
  using TouchHandler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

  struct Handlers {
    TouchHandler select;                      // "btn_staminaLayer", "btn_exp"
    TouchHandler close;                       // "close_btn" (user data -1)
    std::function<void(engine::Ref*)> addDiamond;  // "btn_add_diamond"
  };

  // Builds the bar on `owner` at z-order 1000. `screen` names the UIConfig
  // items; `scaleX` is the owner's horizontal scale (the close button's).
  void build(engine::Node* owner, const char* screen, Arrangement arrangement,
             const engine::Size& visible, float scaleX, const Handlers& handlers);

  // Name, level, experience, gold and steel against their storage,
  // diamonds, from the player model. Nothing before build.
  void refresh();

  // The UIConfig item `key` of the screen into anchor() and offset(); a
  // missing item keeps the values of the lookup before it.
  void lookup(const char* key);
  const engine::Vec2& anchor() const { return m_anchor; }
  const engine::Vec2& offset() const { return m_offset; }

  engine::ui::Layout* container() const { return m_pContainer; }
  engine::ui::Button* namePlate() const { return m_pNamePlate; }
  engine::ui::Button* levelBadge() const { return m_pLevelBadge; }
  engine::Sprite* leftArrow() const { return m_pLeftArrow; }
  engine::Sprite* rightArrow() const { return m_pRightArrow; }

  // The bar's label of `size` design units at `at` (design units).
  static engine::Label* label(float size, const engine::Vec2& anchor, const engine::Vec2& at);

 private:
  void buildGroup(const char* key, const char* icon, float fromX, engine::Sprite*& background,
                  engine::Label*& store, engine::ProgressTimer*& bar, engine::Label*& amount);
  engine::Sprite* buildDiamond(float fromX, const Handlers& handlers);
  float buildClose(float scaleX, const Handlers& handlers);

  std::string m_screen;
  engine::Vec2 m_anchor, m_offset;
  engine::ui::Layout* m_pContainer = nullptr;
  engine::ui::Button* m_pNamePlate = nullptr;
  engine::ui::Button* m_pLevelBadge = nullptr;
  engine::Sprite* m_pLeftArrow = nullptr;
  engine::Sprite* m_pRightArrow = nullptr;
  engine::ProgressTimer* m_pGoldBar = nullptr;
  engine::Label* m_pGoldStoreLabel = nullptr;
  engine::Label* m_pGoldLabel = nullptr;
  engine::ProgressTimer* m_pSteelBar = nullptr;
  engine::Label* m_pSteelStoreLabel = nullptr;
  engine::Label* m_pSteelLabel = nullptr;
  engine::Label* m_pDiamondLabel = nullptr;
  engine::Label* m_pNameLabel = nullptr;
  engine::Label* m_pLevelLabel = nullptr;
  engine::ProgressTimer* m_pExpBar = nullptr;
};
