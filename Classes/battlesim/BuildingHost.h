#pragma once
// The home base as a building sees it: what a building's upgrade changes of
// the base and where the presses of its floating widgets go. The home base
// screen implements it; the simulation reaches it through current() at the
// time an upgrade or a press happens, without knowing the screen.
// Main thread only.

#include "engine/ui/Widget.h"

namespace engine {
class Ref;
}

class BuildingHost {
 public:
  // The running home base (the running scene's child with tag 1000), or null.
  static BuildingHost* current();

  // Press callback of a planned building's build buttons.
  virtual void selectItemEvent(engine::Ref* sender) = 0;
  // Touch handler of a building's collect tip (its user data: an entity id).
  virtual void touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type) = 0;
  // A storage building of kind `type` reached `level`.
  virtual void alterRescuoreStore(int type, int level, bool upgrade) = 0;
  // Recounts the buildings the shop may still build.
  virtual void getShopCanBuildNum() = 0;
  // The troop kinds unlocked at a production building's level.
  virtual void alterTroopsUnlocked(int barrackId, int level) = 0;

 protected:
  BuildingHost() = default;
  virtual ~BuildingHost() = default;
};
