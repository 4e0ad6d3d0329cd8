#include "boss/WorldBossLayer.h"

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BossBattleLayer.h"
#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "session/CTransitionLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

// A reply that parses and has no error; otherwise one log line or the
// protocol error, and false.
template <class Reply>
bool accepted(int cmd, Reply& reply, const void* data, int len) {
  if (!baserequests::parsed(cmd, reply, data, len)) return false;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return false;
  }
  return true;
}

}  // namespace

WorldBossLayer* WorldBossLayer::create() { return engine::createNode<WorldBossLayer>(); }

WorldBossLayer::~WorldBossLayer() = default;

bool WorldBossLayer::init() {
  engine::log("before WorldBossLayer::init");
  if (!engine::Layer::init()) return false;
  setName("WorldBossLayer");
  setLocalZOrder(LAYER_TAG_SCREEN_Z);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_SCREEN_Z);
  }
  baserequests::Send(160, baserequests::WithIdentity<msg::get_bb_info_send>());
  engine::log("after WorldBossLayer::init");
  return true;
}

WorldBossLayer::Entry* WorldBossLayer::findEntry(int bossId) {
  for (Entry& e : m_vecBosses) {
    if (e.boss_id() == bossId) return &e;
  }
  return nullptr;
}

int WorldBossLayer::handedHp(const Entry& entry) const {
  return entry.boss_id() == kWorldBoss ? 0 : m_encrpt.decrypt(entry.hp());
}

void WorldBossLayer::selectBoss(int step) {
  m_nCurIndex += step;
  if (!inList()) baserequests::Send(166, baserequests::WithIdentity<msg::get_bb_info_ex_send>());
}

void WorldBossLayer::startBattle() {
  if (!inList()) return;
  const Entry& entry = m_vecBosses[static_cast<size_t>(m_nCurIndex)];
  if (entry.num_cur() < 1) {
    engine::log("WorldBossLayer: no attempt left on boss %d", entry.boss_id());
    return;
  }
  auto request = baserequests::WithIdentity<msg::start_bb_attack_send>();
  request.set_boss_id(entry.boss_id());
  baserequests::Send(161, request);
}

void WorldBossLayer::startBB() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  int hp = 0;
  if (const Entry* entry = findEntry(m_startReply.boss_id())) hp = handedHp(*entry);
  if (BossBattleLayer::createWithData(m_startReply, hp) == nullptr) {
    engine::log("WorldBossLayer: the fight screen was not made");
  }
}

void WorldBossLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 160 && cmd != 161 && cmd != 165 && cmd != 166) return;
  // A callback's hold may keep this screen alive after it left the scene: it
  // still hears every reply then, and acts on none.
  if (getParent() == nullptr) {
    engine::log("WorldBossLayer: message %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 160: {
      msg::get_bb_info_reply reply;
      if (!accepted(cmd, reply, data, len)) return;
      Entry* entry = findEntry(reply.boss_id());
      if (entry == nullptr) {
        m_vecBosses.emplace_back();
        entry = &m_vecBosses.back();
        entry->set_status(1);
        entry->set_boss_id(reply.boss_id());
        m_nCurIndex = 0;
      } else {
        m_nCurIndex = static_cast<int>(entry - m_vecBosses.data());
      }
      entry->set_num_cur(reply.num_cur());
      entry->set_buy_num(reply.buy_num());
      entry->set_buy_cost(reply.buy_cost());
      entry->set_hp(reply.max_damage());
      entry->mutable_skill_id_list()->CopyFrom(reply.skill_id_list());
      return;
    }
    case 166: {
      msg::get_bb_info_ex_reply reply;
      if (!accepted(cmd, reply, data, len)) return;
      for (Entry received : reply.bb_info_list()) {
        received.set_hp(m_encrpt.encryptValue(received.hp()));
        if (Entry* held = findEntry(received.boss_id())) {
          held->set_num_cur(received.num_cur());
          held->set_buy_num(received.buy_num());
          held->set_buy_cost(received.buy_cost());
          held->set_hp(received.hp());
          held->mutable_skill_id_list()->CopyFrom(received.skill_id_list());
        } else {
          m_vecBosses.push_back(received);
        }
      }
      return;
    }
    case 161: {
      msg::start_bb_attack_reply reply;
      if (!accepted(cmd, reply, data, len)) return;
      // Every fight uses the one unit manager and tile map: a second one
      // would tear the first one's map and boss down under it.
      if (m_bFightOpening || ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE) != nullptr) {
        engine::log("WorldBossLayer: a fight is open or opening, start reply dropped");
        return;
      }
      if (Entry* entry = findEntry(reply.boss_id())) entry->set_num_cur(entry->num_cur() - 1);
      m_startReply = reply;
      m_bFightOpening = true;
      // The transition may outlive this screen: the callback holds it.
      auto self = engine::hold(this);
      CTransitionLayer::createWithCallback([this, self] {
        m_bFightOpening = false;
        if (getParent() != nullptr) startBB();
      });
      return;
    }
    case 165: {
      msg::push_bb_info_send push;
      if (!baserequests::parsed(cmd, push, data, len) || !push.has_status()) return;
      if (Entry* entry = findEntry(kWorldBoss)) entry->set_status(push.status());
      if (push.status() != 0) return;
      auto* battle =
          dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
      if (battle != nullptr && battle->isInBattle()) battle->BattleEnd(true, true);
      return;
    }
    default:
      return;
  }
}
