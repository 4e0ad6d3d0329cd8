#include "legionbattle/LBSelectMemberLayer.h"

LBSelectMemberLayer* LBSelectMemberLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBSelectMemberLayer>(
      [type](LBSelectMemberLayer* l) { return l->initWithType(type); });
}

void LBSelectMemberLayer::setMemberInfo(const Members& members) { m_members = members; }

void LBSelectMemberLayer::refreshUI(const Members& members) {
  m_members = members;
  ++m_nRefreshes;
}
