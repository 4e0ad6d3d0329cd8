#pragma once
// A player's profile.
//
// So far its opening: createWithFindUid(uid) adds the screen for that
// player to the running scene (name "UserInfoLayer"), getUserInfoLayer()
// finds it and refershName() redraws the name after a rename (nothing is
// drawn yet; the redraws are counted). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class UserInfoLayer : public engine::Layer {
 public:
  static UserInfoLayer* createWithFindUid(int uid);
  static UserInfoLayer* getUserInfoLayer();
  virtual void refershName() { ++m_nNameRefreshes; }
  int getFindUid() const { return m_nFindUid; }
  int getNameRefreshCount() const { return m_nNameRefreshes; }

 protected:
  friend struct engine::Creator;
  UserInfoLayer() = default;

 private:
  int m_nFindUid = 0;
  int m_nNameRefreshes = 0;
};
