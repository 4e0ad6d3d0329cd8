#include "battlescreens/CBattleBaseLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "widgets/GuideLayer.h"
#include "widgets/ShareFunction.h"

void CBattleBaseLayer::BattleEnd(bool win, bool send) {
  engine::Director::getInstance()->setTimeScale(1);
  // A tutorial step of the battle's script ends with the battle.
  GuideLayer::stopGuide();
  if (send) engine::log("CBattleBaseLayer::BattleEnd win=%d: end report due", win ? 1 : 0);
  if (m_bBattleEnded) return;
  unscheduleUpdate();
  m_bWin = win;
  m_bBattleEnded = true;
}

engine::Node* CBattleBaseLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}
