#include "legionbattle/LegionBattleBaseLayer.h"

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kFirstName = "LBFirstLayer";
}

LegionBattleBaseLayer* LegionBattleBaseLayer::getLegionBattleLayerByType(TYPE type) {
  if (type != TYPE_FIRST) return nullptr;
  return ScreenOpener::findInRunningScene<LBFirstLayer>(kFirstName);
}

LBFirstLayer* LBFirstLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<LBFirstLayer>(), LAYER_TAG_SCREEN_Z,
                                         -1, kFirstName);
}

LBFirstLayer* LBFirstLayer::createWithType(int type) {
  LBFirstLayer* layer = create();
  if (layer != nullptr) layer->m_nType = type;
  return layer;
}

void LBPlaybackLayer::requestPlayback(int id, int targetUid) {
  auto request = baserequests::WithIdentity<msg::get_playback_info_send>();
  request.set_id(id);
  request.set_target_uid(targetUid);
  baserequests::Send(158, request);
}

void LBPlaybackLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 158) return;
  msg::get_playback_info_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  m_playback = reply;
  retain();
  CTransitionLayer::createWithCallback([this] {
    if (getParent() != nullptr) startPlayback();
    release();
  });
}

void LBPlaybackLayer::startPlayback() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  RBBattleReplayLayer::createLayer(m_playback.report_info(), m_playback.replay());
}
