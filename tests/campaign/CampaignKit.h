#pragma once
// Fixture of the campaign screens: the home base's (tables, texts, a real
// session against a loopback game server, frame stepping) with a stage
// table and a page reward table made for each case, a real Lua state that
// records the screens' open and close events, and replies handed to a
// screen's receiver as the session's dispatch would.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseKit.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/ConfigTable.h"
#include "data/CPveInfo.h"
#include "data/CPveStageRewardsXml.h"
#include "engine/script/LuaEngine.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "session/NetLoadingLayer.h"
#include "engine/script/ScriptEngineManager.h"
#include "session/IMsgProcess.h"
#include "support/StartRecordBuilder.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LuaFunc.h"

namespace campaignkit {

using testsupport::StartRecordBuilder;

// One stage row: id, unlock level, stamina cost.
struct Stage {
  int id;
  int level = 1;
  int stamina = 6;
};

class CampaignTest : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    // Battle starts go on without the home base's troops-low tip.
    armyOfHalfTheCapacity();
    // VIP levels 0 to 5: level v buys v + 1 stamina packs a day and has
    // v + 1 free sweeps; diamond sweeps from VIP 1, ten at once from VIP 3.
    std::vector<StartRecordBuilder::Row> vip;
    for (int v = 0; v <= 5; ++v)
      vip.push_back({{"Fviplevel", std::to_string(v)}, {"Fworker", std::to_string(3 + v)},
                     {"Fstamina_buy_times", std::to_string(v + 1)},
                     {"Fsweep_free_times", std::to_string(v + 1)},
                     {"Fsweep_diamond", v >= 1 ? "1" : "0"}, {"Fsweep_10_times", v >= 3 ? "1" : "0"},
                     {"Ftrumpet", "0"}});
    if (CVipInfoData* old = CVipInfoData::getVipInfoData()) old->removeFromParent();
    auto* table = new CVipInfoData();
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(StartRecordBuilder::dump(vip), "t_dict_vip.xml"));
    table->setTag(ConfigTable::TAG_VIP_INFO_DATA);
    table->autorelease();
    scene->addChild(table);
    // A fourth stamina pack, and 300 s a stamina point.
    savedPacks = StaminaXMLData::m_pStaminaArray;
    savedParams = CSysParam::m_mapSysParam;
    ASSERT_TRUE(StaminaXMLData::loadText(
        StartRecordBuilder::dump({{{"Fid", "4"}, {"Fconsume_diamond", "160"}, {"Fadd_stamina", "200"}}}),
        "t_dict_stamina.xml"));
    CSysParam::m_mapSysParam.erase("CD_ADD_STAMINA");
    ASSERT_TRUE(CSysParam::loadText(
        StartRecordBuilder::dump({{{"Fid", "CD_ADD_STAMINA"}, {"Fvalue", "300"}}}), "t_dict_system_param.xml"));
    LuaFunc::initLua("", false);
    ASSERT_EQ(lua()->executeString(
                  "events = ''\n"
                  "function callLayerOpen(tag) events = events .. 'open ' .. tag .. ';' end\n"
                  "function callLayerClose(tag) events = events .. 'close ' .. tag .. ';' end\n"),
              0);
  }
  void TearDown() override {
    StaminaXMLData::m_pStaminaArray = savedPacks;
    CSysParam::m_mapSysParam = savedParams;
    BattleSelectLayer::m_nOpenTag = 7;
    BattleSelectLayer::m_bShowUnLock = false;
    IPublicData::m_pve_list.Clear();
    IPublicData::m_sweepTimes = 0;
    IPublicData::m_nBattleType = 0;
    IPublicData::m_nMission = 0;
    IPublicData::m_battle_info.Clear();
    IPublicData::m_nLegion = 0;
    IPublicData::m_haveNewArenaReport = false;
    BaseTest::TearDown();
  }

  std::vector<MapRow> savedPacks;
  std::map<std::string, MapRow> savedParams;

  static engine::LuaEngine* lua() {
    return engine::ScriptEngineManager::getInstance()->getScriptEngine();
  }
  // The open and close events the screens raised, "open 1017;close 1017;".
  std::string scriptEvents() {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, "events");
    std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return v;
  }

  void clearScriptEvents() { ASSERT_EQ(lua()->executeString("events = ''"), 0); }
  // A stage table of stages 1 to `count` (unlock level 1, cost 6, one drop)
  // with `overrides` in place of their rows.
  void stages(int count, const std::vector<Stage>& overrides = {}) {
    std::vector<StartRecordBuilder::Row> rows;
    for (int id = 1; id <= count; ++id) {
      Stage s{id};
      for (const Stage& o : overrides)
        if (o.id == id) s = o;
      rows.push_back({{"Fid", std::to_string(id)},
                      {"Fname", "Stage " + std::to_string(id)},
                      {"Fstamina", std::to_string(s.stamina)},
                      {"Fuser_level", std::to_string(s.level)},
                      {"Fexp", std::to_string(10 * id)},
                      {"Fposx", std::to_string(520 + 95 * ((id - 1) % 10))},
                      {"Fposy", "300"},
                      {"Fdrop1_type", "1"},
                      {"Fdrop2_type", "0"},
                      {"Fdrop3_type", "2"},
                      {"Funit1", "20001"},
                      {"Funit2", "0"},
                      {"Funit3", "0"}});
    }
    if (CPveInfo* old = CPveInfo::getPveInfo()) old->removeFromParent();
    auto* table = new CPveInfo();
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(StartRecordBuilder::dump(rows), "t_dict_pve.xml"));
    table->setTag(ConfigTable::TAG_PVE_INFO);
    table->autorelease();
    scene->addChild(table);
  }
  // Page reward rows {page, box, need, kind, amount}.
  void rewards(const std::vector<std::vector<int>>& rows) {
    std::vector<StartRecordBuilder::Row> dump;
    int id = 0;
    for (const auto& r : rows)
      dump.push_back({{"Fid", std::to_string(++id)},
                      {"Fpage", std::to_string(r[0])},
                      {"Fstage", std::to_string(r[1])},
                      {"Fneed_stars", std::to_string(r[2])},
                      {"Fres_type", std::to_string(r[3])},
                      {"Fres_num", std::to_string(r[4])}});
    if (CPveStageRewardsXml* old = CPveStageRewardsXml::getPveStageRewardsXml()) old->removeFromParent();
    auto* table = new CPveStageRewardsXml();
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(StartRecordBuilder::dump(dump), "t_dict_pve_progress_rewards.xml"));
    table->setTag(ConfigTable::TAG_PVE_STAGE_REWARDS_XML);
    table->autorelease();
    scene->addChild(table);
  }

  // A stage list reply: stages 1.. with these stars, page statuses, free sweeps.
  static msg::pve_mission_list_reply missionList(const std::vector<int>& stars,
                                                 const std::vector<std::pair<int, int>>& status = {},
                                                 int sweeps = 3) {
    msg::pve_mission_list_reply r;
    r.mutable_reply()->set_err_no(0);
    for (size_t i = 0; i < stars.size(); ++i) {
      auto* m = r.add_mission_list();
      m->set_id(static_cast<int>(i) + 1);
      m->set_star(stars[i]);
    }
    for (const auto& [page, bits] : status) {
      auto* s = r.add_rewards_status_list();
      s->set_page(page);
      s->set_status(bits);
    }
    r.set_sweep_times(sweeps);
    return r;
  }

  // A reply handed to `to` as the session's dispatch would. A pop-up removes
  // itself (a pick that opens the battle, a recharge that clears the
  // screens), and the test's pointer then dangles: a screen that is no longer
  // in the scene gets nothing and fails the test, instead of ending the run
  // in a use-after-free. Nothing is read through `to` before it is found.
  template <class Screen>
  void deliver(Screen* to, int cmd, const google::protobuf::MessageLite& m) {
    if (!inScene(static_cast<const engine::Node*>(to))) {
      ADD_FAILURE() << "the screen has left the scene before reply " << cmd;
      return;
    }
    std::string body = m.SerializePartialAsString();
    body.push_back('\0');
    static_cast<IMsgProcess*>(to)->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
  }
  // Whether `node` is in the scene's tree, told by its address alone.
  bool inScene(const engine::Node* node) const {
    std::vector<engine::Node*> open{scene};
    while (!open.empty()) {
      engine::Node* at = open.back();
      open.pop_back();
      if (at == node) return true;
      for (engine::Node* child : at->getChildren()) open.push_back(child);
    }
    return false;
  }

  // The topmost dialog of the scene, or null.
  CTipsLayer* dialog() const {
    CTipsLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) found = tips;
    return found;
  }
  std::string dialogText(const char* widget) const {
    CTipsLayer* tips = dialog();
    if (tips == nullptr) return "<none>";
    auto* label = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips, widget));
    return label != nullptr ? label->getString() : "<no " + std::string(widget) + ">";
  }
  void closeDialogs() {
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CTipsLayer*>(child) != nullptr) child->removeFromParent();
  }
  void liftWait() {
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      for (int cmd : {10, 13, 19, 40, 45, 46, 47, 48}) wait->setCmdRecv(cmd);
  }
  static constexpr auto kEnded = engine::ui::Widget::TouchEventType::ENDED;
};

}  // namespace campaignkit
