#pragma once
// The arena screen.
//
// So far only what the player model and the global receiver need of it: the
// lookup in the running scene, the cool-down tick, the records red dot and
// the entry points that redraw it from the model. Its widgets come with the
// screen's layout; until they are built each stays null and drawing it is
// skipped. Main thread only.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class JJCMainViewLayer : public engine::Layer {
 public:
  // Opens the screen: adds it to the running scene under tag 1018 and its
  // name. Null without a running scene.
  static JJCMainViewLayer* create();
  // The running scene's child named "JJCMainViewLayer", or null.
  static JJCMainViewLayer* getJJCMainViewLayer();

  // Names the screen so getJJCMainViewLayer() finds it.
  bool init() override;
  // Shows the arena fields of the model and starts the one-second tick that
  // counts IPublicData::m_nChallenge_cd down to 0 (once, however often it is
  // called).
  void initJJCData();
  // Shows the opponents of IPublicData::m_arena_random_info.
  void updateMatchData();
  // Shows the purchases made; the count is kept for the screen's drawing.
  void setHaveBuyNum(int bought);
  // Shows the records red dot exactly when IPublicData::m_haveNewArenaReport
  // is set (nothing to show while the dot is not built).
  void updateRedTips();
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);

 protected:
  friend struct engine::Creator;
  JJCMainViewLayer() = default;

  // One second of cool-down passed.
  void tickChallengeCd(float dt);

  engine::Node* m_pRecordRedTip = nullptr;  // the records red dot, owned by the tree
  int m_nHaveBuyNum = 0;                    // purchases made, as last shown
};
