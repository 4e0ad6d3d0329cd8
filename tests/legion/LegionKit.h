#pragma once
// Fixture of the legion screens: the general screens' kit (home base with
// its receiver, the session to a loopback game server, the sample set's
// placements, texts and system parameters, dialogs and requests read back)
// with the sample rank authority and military rank tables, and builders of
// the legion replies the screens read.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/CMilitaryRankXml.h"
#include "data/LegionAuthorityData.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "generals/GeneralKit.h"
#include "legion/LegionAnthorityLayer.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionBuildLayer.h"
#include "legion/LegionItemLayer.h"
#include "legion/LegionManagerLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legion/MyLegionLayer.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "support/TypingHook.h"
#include "widgets/InputTextEx.h"

namespace legionkit {

using Member = msg::get_legion_info_reply_legion_member_info;
using TouchType = engine::ui::Widget::TouchEventType;
using engine::Vec2;

inline Member Mate(int uid, int legionRank, int lv, int lastTime, int rank = 0) {
  Member m;
  m.set_uid(uid);
  m.set_name("mate" + std::to_string(uid));
  m.set_lv(lv);
  m.set_rank(rank);
  m.set_legion_rank(legionRank);
  m.set_last_time(lastTime);
  return m;
}

inline msg::get_legion_info_reply Legion(int id, const std::vector<Member>& members, int max = 30) {
  msg::get_legion_info_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_legion_id(id);
  r.set_name("Legion " + std::to_string(id));
  r.set_notice("Drill at eight.");
  r.set_max_member(max);
  r.set_apply_cond(1);
  r.set_apply_lv(1);
  r.set_apply_rank(1);
  for (const Member& m : members) *r.add_members() = m;
  return r;
}

inline msg::search_legion_reply_legion_info Listed(int id, int cond, int lv, int rank, int cur, int max,
                                                   int stat = 0) {
  msg::search_legion_reply_legion_info l;
  l.set_id(id);
  l.set_title("Legion " + std::to_string(id));
  l.set_num_cur(cur);
  l.set_num_max(max);
  l.set_apply_cond(cond);
  l.set_apply_lv(lv);
  l.set_apply_rank(rank);
  l.set_apply_stat(stat);
  return l;
}

// The stored army: {troop kind, level, units} each.
inline void army(const std::vector<std::array<int, 3>>& troops) {
  IPublicData::m_produce_info.Clear();
  for (const auto& t : troops) {
    auto* troop = IPublicData::m_produce_info.add_troops();
    troop->set_id(t[0]);
    troop->set_lv(t[1]);
    troop->set_num(t[2]);
  }
}

class LegionTest : public generalkit::GeneralTest {
 protected:
  LegionTest() {
    // The legion fortress: the page asks whether the player has one.
    addUnitKinds("<Entity id=\"10013\" type=\"0\"><Tile value=\"0,0\"/></Entity>");
    writeDump("t_dict_buildings.xml",
              {{{"Fid", "10013"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fname", "Fortress"}, {"Fblood", "500"}}});
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    for (engine::Node* table :
         std::vector<engine::Node*>{LegionAuthorityData::create(), CMilitaryRankXml::create()})
      if (table != nullptr) scene->addChild(table);
    IPublicData::setSessionIdentity(kPlayer, "legion-kit");
    resetLegion();
  }
  ~LegionTest() override {
    resetLegion();
    IPublicData::m_nRank = 0;
  }
  static void resetLegion() {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_legion_member_info.Clear();
    IPublicData::m_search_legion_info.Clear();
  }
  static void ownLegion(int id, int rank) {
    IPublicData::m_nLegion = id;
    IPublicData::m_legion_info.set_id(id);
    IPublicData::m_legion_info.set_logo(1);
    IPublicData::m_legion_info.set_name("Legion " + std::to_string(id));
    IPublicData::m_legion_info.set_rank(rank);
  }
  // The page as the home base opens it on a legion information reply.
  MyLegionLayer* showPage(const msg::get_legion_info_reply& info) {
    IPublicData::m_legion_member_info = info;
    auto* page = dynamic_cast<MyLegionLayer*>(
        LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION));
    if (page == nullptr) page = MyLegionLayer::createWithType(LegionBaseLayer::TYPE_MYLEGION);
    if (page != nullptr) page->refreshUI();
    return page;
  }
  static engine::ui::Widget* widget(engine::Node* root, const std::string& name) {
    return engine::ui::Helper::seekWidgetByName(root, name);
  }
  static std::string text(engine::Node* root, const std::string& name) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(widget(root, name))) return t->getString();
    return "<no " + name + ">";
  }
  // Ends a touch on a widget of a screen as a player's tap would.
  template <class Screen>
  static void press(Screen* screen, engine::Ref* w) {
    screen->selectEvent(w, TouchType::ENDED);
  }
};

}  // namespace legionkit
