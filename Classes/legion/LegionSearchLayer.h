#pragma once
// The legion list and search, for a player without a legion; so far the
// least of it: the legion frame of the search kind ("legionsearch"), which
// counts what the home base tells it. Main thread only.
#include "legion/LegionBaseLayer.h"

class LegionSearchLayer : public LegionBaseLayer {
 public:
  // The screen, already in the running scene; null when it cannot
  // initialise.
  static LegionSearchLayer* createWithType(LEGION_TYPE type);

  void refreshUI() override { ++m_nRefreshes; }
  // The player's join application went out.
  virtual void hadApply() { m_bApplied = true; }

  int getRefreshCount() const { return m_nRefreshes; }
  bool isApplied() const { return m_bApplied; }

 protected:
  friend struct engine::Creator;
  LegionSearchLayer() = default;

 private:
  int m_nRefreshes = 0;
  bool m_bApplied = false;
};
