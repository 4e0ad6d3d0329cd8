#include "boss/WBDRankLayer.h"

#include "base/BaseRequests.h"
#include "boss/BossDamageReward.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"
#include "widgets/SheetSprites.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

namespace {
float len(float v) { return uiScaled(v); }
}  // namespace

WBDRankLayer* WBDRankLayer::create() { return engine::createNode<WBDRankLayer>(); }

WBDRankLayer::~WBDRankLayer() = default;

bool WBDRankLayer::init() { return initWindow(kName); }

void WBDRankLayer::initUIInfo() {
  baserequests::Send(164, baserequests::WithIdentity<msg::get_bb_rank_send>());
}

void WBDRankLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 164 || !takeReply(cmd, m_reply, data, len)) return;
  initData();
}

void WBDRankLayer::initData() {
  resetRows();
  for (const msg::bb_rank& entry : m_reply.rank_list()) m_pRankList->pushBackCustomItem(initMode(entry));
  for (int p = m_reply.rank_list_size() + 1; p <= kMinRows; ++p) {
    msg::bb_rank empty;
    empty.set_pos(p);
    empty.set_damage(0);
    m_pRankList->pushBackCustomItem(initMode(empty));
  }
}

engine::ui::Widget* WBDRankLayer::initMode(const msg::bb_rank& entry) {
  msg::resource_info reward;
  if (BossDamageReward* rewards = BossDamageReward::getBossDamageReward()) {
    reward = rewards->getReward(BossDamageReward::REWARD_RANK, entry.pos(), m_nBossID);
  }
  engine::ui::Layout* row = makeRow();
  auto text = [&](const std::string& t, float x, Vec2 anchor) {
    addRowText(row, t, nullptr, x, anchor);
  };
  text("NO." + std::to_string(entry.pos()), 248, Vec2(0.5f, 0.5f));
  text(entry.name(), 422, Vec2(0.5f, 0.5f));
  text(CMsgTxt::getMsgTxt(1157), 687, Vec2(0.5f, 0.5f));
  text(std::to_string(entry.damage()), 736, Vec2(0, 0.5f));
  static const float kPlaces[kIconPlaces] = {94, 328, 583, 817};
  const auto parts = BossDamageReward::rewardParts(reward);
  if (parts.size() > static_cast<size_t>(kIconPlaces)) {
    engine::log("WBDRankLayer: place %d has %d rewards, the first %d shown", entry.pos(),
                static_cast<int>(parts.size()), kIconPlaces);
  }
  for (size_t k = 0; k < parts.size() && k < static_cast<size_t>(kIconPlaces); ++k) {
    engine::Sprite* icon = createRes(parts[k].first, parts[k].second);
    icon->setPosition(Vec2(len(kPlaces[k]), len(51)));
    row->addChild(icon);
  }
  return row;
}
