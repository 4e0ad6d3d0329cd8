/*
 * Shows the war's ranking, with the player, the score and the reward icons of each place in one
 * row. init loads the picture sheet and builds the window, and initUIInfo asks for the ranking
 * with 295. msgRecvCallbacks takes the answer into m_reply and lets initData rebuild the rows from
 * it, each through initMode. m_sSheet links init with the destructor, which removes the frames of
 * the same file.
 */
#include "war/AllPVPRankLayer.h"

#include <utility>
#include <vector>

#include "base/BaseRequests.h"
#include "boss/BossDamageReward.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
float len(float v) { return uiScaled(v); }

// The reward's kinds in the row's order: the world boss's eight, then the
// freeze and mind points.
std::vector<std::pair<RESOURCE_TYPE, int>> rewardKinds(const msg::resource_info& reward) {
  auto parts = BossDamageReward::rewardParts(reward);
  // A count of 0 adds no entry, so the kinds that follow move up instead of leaving a gap in the
  // row.
  if (reward.freeze_point() != 0) parts.emplace_back(RES_FREEZE_POINT, reward.freeze_point());
  if (reward.mind_point() != 0) parts.emplace_back(RES_MIND_POINT, reward.mind_point());
  return parts;
}
}  // namespace

AllPVPRankLayer* AllPVPRankLayer::create() { return engine::createNode<AllPVPRankLayer>(); }

AllPVPRankLayer::~AllPVPRankLayer() {
  // An empty name means init found no sheet to load, so there is nothing to remove.
  if (!m_sSheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sSheet);
}

bool AllPVPRankLayer::init() {
  // The name stays empty without a UIConfig; that is only logged, and the window is built all the
  // same.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sSheet = ui->getPlist("WorldBossLayer", RESOLUTION);
  if (m_sSheet.empty()) {
    engine::log("AllPVPRankLayer: no sheet named for WorldBossLayer");
  } else {
    loadSheet(m_sSheet, kName);
  }
  return initWindow(kName);
}

void AllPVPRankLayer::initUIInfo() {
  baserequests::Send(295, baserequests::WithIdentity<msg::get_allpvp_rank_send>());
}

void AllPVPRankLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands stop at the first test, so takeReply is asked only about 295, and the rows
  // change only if it accepts the data.
  if (cmd != 295 || !takeReply(cmd, m_reply, data, len)) return;
  initData();
}

void AllPVPRankLayer::initData() {
  // A second reply (the late answer to an earlier window) replaces the
  // title and the rows rather than stacking a second set.
  resetRows();
  // The rows keep the reply's order. Nothing is sorted here, and the number shown is the entry's
  // own pos, not its index.
  for (const msg::allpvp_rank& entry : m_reply.rank_list()) {
    m_pRankList->pushBackCustomItem(initMode(entry));
  }
}

engine::ui::Widget* AllPVPRankLayer::initMode(const msg::allpvp_rank& entry) {
  engine::ui::Layout* row = makeRow();
  auto text = [&](const std::string& t, const char* name, float x, Vec2 anchor) {
    addRowText(row, t, name, x, anchor);
  };
  std::string player;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(1600), {entry.sid()}, entry.name(), player);
  // Anchored at its right edge, the place ends at 200 while the name begins at 250, so a longer
  // number grows to the left and the gap of 50 stays.
  text("NO." + std::to_string(entry.pos()), "pos_lab", 200, Vec2(1, 0.5f));
  text(player, "name_lab", 250, Vec2(0, 0.5f));
  text(CMsgTxt::getMsgTxt(1602), "score_title", 687, Vec2(0.5f, 0.5f));
  text(std::to_string(entry.score()), "score_lab", 736, Vec2(0, 0.5f));
  // Unscaled places, passed through len when used. The upper four fill first from the left, then
  // the lower four: a fifth kind goes to 94, 10, right under the first.
  static const Vec2 kPlaces[kIconPlaces] = {{94, 70},  {328, 70}, {583, 70}, {817, 70},
                                            {94, 10},  {328, 10}, {583, 10}, {817, 10}};
  const auto parts = rewardKinds(entry.reward());
  // Kinds beyond the places are logged and left out from the end of the order, so the mind and
  // freeze points are the first to be dropped.
  if (parts.size() > static_cast<size_t>(kIconPlaces)) {
    engine::log("AllPVPRankLayer: place %d has %d reward kinds, the first %d shown", entry.pos(),
                static_cast<int>(parts.size()), kIconPlaces);
  }
  for (size_t k = 0; k < parts.size() && k < static_cast<size_t>(kIconPlaces); ++k) {
    engine::Sprite* icon = createRes(parts[k].first, parts[k].second);
    icon->setName("reward_icon");
    icon->setPosition(Vec2(len(kPlaces[k].x), len(kPlaces[k].y)));
    row->addChild(icon);
  }
  return row;
}
