#pragma once
// Fixture of the arena screens: the general screens' kit (home base, the
// session to a loopback game server, the sample set's placements, texts,
// sounds and system parameters, real Lua recording the script events, its
// helpers that serve replies, read the requests the server got and look into
// dialogs) with the real global receiver and a VIP table of arena rights.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generals/GeneralKit.h"
#include "data/IPublicData.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "session/IMsgHandler.h"
#include "session/NetLoadingLayer.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"

namespace arenakit {

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

inline msg::arena_info Opponent(int id, const std::string& name, int pos, int lv = 5) {
  msg::arena_info o;
  o.set_enemy_id(id);
  o.set_enemy_name(name);
  o.set_enemy_pos(pos);
  o.set_enemy_lv(lv);
  o.set_enemy_rank(1);
  return o;
}

inline msg::pick_arena_random_reply Opponents(const std::vector<msg::arena_info>& users) {
  msg::pick_arena_random_reply reply;
  reply.mutable_reply()->set_err_no(0);
  for (const msg::arena_info& u : users) *reply.add_arena_users() = u;
  *reply.mutable_arena_no1() = Opponent(1, "Champion", 1, 40);
  return reply;
}

class ArenaTest : public generalkit::GeneralTest {
 protected:
  ArenaTest() {
    handler.reset(IMsgHandler::createMsgHandler());
    lua()->executeString(
        "function callLayerOpen(n) events = events .. 'open ' .. n .. ';' end\n"
        "function callLayerClose(n) events = events .. 'close ' .. n .. ';' end\n");
    // Purchases 0 to 3 by level; the cool-down reset from level 3.
    std::vector<testsupport::StartRecordBuilder::Row> vip;
    for (int v = 0; v <= 3; ++v)
      vip.push_back({{"Fviplevel", std::to_string(v)}, {"Farena_buy_times", std::to_string(v)},
                     {"Freset_arena_cd", v >= 3 ? "1" : "0"}});
    useVipTable(vip);
    IPublicData::m_nJJCRank_cur = 12;
    IPublicData::m_nNum_cur = 5;
    IPublicData::m_nNum_max = 5;
    IPublicData::m_nChallenge_cd = 0;
    IPublicData::m_nBuy_num = 0;
    IPublicData::m_nBuy_cost = 10;
  }
  ~ArenaTest() override {
    handler.reset();
    IPublicData::m_arena_random_info.Clear();
    IPublicData::m_arena_rank_info.Clear();
    IPublicData::m_arena_report_list.clear();
    IPublicData::m_haveNewArenaReport = false;
    IPublicData::m_nJJCRank_cur = IPublicData::m_nNum_cur = IPublicData::m_nNum_max = 0;
    IPublicData::m_nChallenge_cd = -1;
    IPublicData::m_nBuy_num = IPublicData::m_nBuy_cost = IPublicData::m_jjcWin_num = 0;
    IPublicData::m_nLegion = 0;
  }

  static std::string textOf(engine::Node* node) {
    if (auto* l = dynamic_cast<engine::Label*>(node)) return l->getString();
    if (auto* t = dynamic_cast<engine::ui::Text*>(node)) return t->getString();
    return "<none>";
  }

  std::unique_ptr<IMsgHandler> handler;
};

}  // namespace arenakit
