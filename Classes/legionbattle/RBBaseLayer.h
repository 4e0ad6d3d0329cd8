#pragma once
// The legion-battle defence base editor (scene child tag 1037); so far the
// least the building menu uses: it keeps a selected wall row. Main thread.
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class CBuildingUnit;

class RBBaseLayer : public engine::Layer {
 public:
  static RBBaseLayer* create();
  // The editor of `uid`'s defence base (the player's own or a legion mate's).
  static RBBaseLayer* createWithUid(int uid);
  int getTargetUid() const { return m_nTargetUid; }
  // Selects several wall pieces at once (kept as entity ids).
  void setMultiSelect(const std::vector<CBuildingUnit*>& buildings);
  const std::vector<int>& getSelectIds() const { return m_vecSelect; }

 protected:
  friend struct engine::Creator;
  RBBaseLayer() = default;

 private:
  std::vector<int> m_vecSelect;
  int m_nTargetUid = 0;
};
