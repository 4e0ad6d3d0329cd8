#pragma once
// A player's profile.
//
// So far its opening: createWithFindUid(uid) adds the screen for that
// player to the running scene (name "UserInfoLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class UserInfoLayer : public engine::Layer {
 public:
  static UserInfoLayer* createWithFindUid(int uid);
  int getFindUid() const { return m_nFindUid; }

 protected:
  friend struct engine::Creator;
  UserInfoLayer() = default;

 private:
  int m_nFindUid = 0;
};
