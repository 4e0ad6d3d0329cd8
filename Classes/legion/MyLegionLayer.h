#pragma once
// The legion page: the legion of the last legion information reply
// (IPublicData::m_legion_member_info), the player's own or another. Only
// the home base opens it, on that reply. So far the least of it: it counts
// what it is told, as it draws nothing yet. Main thread only.
#include "legion/LegionBaseLayer.h"

class MyLegionLayer : public LegionBaseLayer {
 public:
  // The page, already in the running scene (name "mylegion"); null when it
  // cannot initialise.
  static MyLegionLayer* createWithType(LEGION_TYPE type);

  void refreshUI() override { ++m_nRefreshes; }
  // The player's join application went out: the page's join button is done.
  virtual void hadApply() { m_bApplied = true; }

  int getRefreshCount() const { return m_nRefreshes; }
  bool isApplied() const { return m_bApplied; }

 protected:
  friend struct engine::Creator;
  MyLegionLayer() = default;

 private:
  int m_nRefreshes = 0;
  bool m_bApplied = false;
};
