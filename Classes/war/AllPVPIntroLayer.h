#pragma once
// The all-player war introduction.
//
// So far its opening from the home base: create() adds it to the running
// scene (name "AllPVPIntroLayer"); setTimeCD hands it the seconds until the
// war changes state. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class AllPVPIntroLayer : public engine::Layer {
 public:
  static AllPVPIntroLayer* create();
  void setTimeCD(int seconds) { m_nTimeCD = seconds; }
  int getTimeCD() const { return m_nTimeCD; }

 protected:
  friend struct engine::Creator;
  AllPVPIntroLayer() = default;

 private:
  int m_nTimeCD = 0;
};
