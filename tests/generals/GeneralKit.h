#pragma once
// Fixture of the general screens: the building panels' kit (home base,
// session to a loopback game server, the sample set's placements and
// texts) with a general building (10020) and a search centre kind (10019),
// the sample general skill table, a receiver that tells when a reply has
// been dispatched, records of generals, and helpers that open the panel,
// serve its replies and look into what it drew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildings/PanelKit.h"
#include "data/CGeneralSkillData.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LoadingBar.h"
#include "generals/GeneralBagLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralUserData.h"
#include "widgets/UserInt.h"
#include "session/NetLoadingLayer.h"
#include "support/GeneralRecords.h"
#include "support/SessionTestKit.h"
#include "widgets/CNodeButton.h"

namespace generalkit {

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

inline const char* kGeneralEntities =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"10019\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10020\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

using testsupport::General;
using testsupport::Slot;

inline msg::general_skill Book(int id, int level, int num) {
  msg::general_skill b;
  b.set_id(id);
  b.set_level(level);
  b.set_num(num);
  return b;
}

class GeneralTest : public panelkit::PanelTest {
 protected:
  GeneralTest() {
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", kGeneralEntities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    writeDump("t_dict_buildings.xml",
              {{{"Fid", "10020"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fname", "General Hall"},
                {"Fblood", "500"}, {"Fsoldier_max", "10"}},
               {{"Fid", "10020"}, {"Ftype", "1"}, {"Flevel", "2"}, {"Fname", "General Hall"},
                {"Fblood", "650"}, {"Fsoldier_max", "25"}},
               {{"Fid", "10019"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fname", "Search"}}});
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    if (CGeneralSkillData* old = CGeneralSkillData::getGeneralSkilData()) old->removeFromParent();
    if (CGeneralSkillData* skills = CGeneralSkillData::create()) scene->addChild(skills);
    lua()->executeString(
        "function callLayerOpen(n) events = events .. 'layer ' .. n .. ';' end\n"
        "function callLayerClose(n) events = events .. 'close ' .. n .. ';' end\n");
  }

  // The function page of a new general building, past its opening.
  GeneralInfoLayer* openGenerals() {
    hall = building(kPlayer, 10020, 1, Vec2(10, 10));
    GeneralInfoLayer* panel =
        GeneralInfoLayer::createWithType(hall->getEntityID(), BaseInfoLayer::VIEW_FUNCTION);
    opened();
    return panel;
  }
  static msg::get_general_info_reply Roster(const std::vector<msg::general_info>& generals) {
    msg::get_general_info_reply reply;
    reply.mutable_reply()->set_err_no(0);
    for (const msg::general_info& g : generals) *reply.add_general_list() = g;
    return reply;
  }
  bool serve(int cmd, const google::protobuf::MessageLite& reply) {
    return receiver.serve(server, cmd, reply.SerializeAsString());
  }
  // The requests `cmd` the server got so far; the wait each one put up is
  // lifted (the last one awaited, the marker's),
  // as a reply would, so that later taps land.
  template <class M>
  std::vector<M> requests(int cmd) {
    const auto got = sent(cmd);
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      wait->setCmdRecv(wait->waitCmd());
    std::vector<M> out;
    for (const auto& f : got) {
      M m;
      EXPECT_TRUE(m.ParseFromString(f.body)) << cmd;
      out.push_back(m);
    }
    return out;
  }
  // Ends a touch on a widget as a player's tap would.
  static void tap(engine::Ref* widget, void (GeneralInfoLayer::*handler)(engine::Ref*, TouchType),
                  GeneralInfoLayer* panel) {
    (panel->*handler)(widget, TouchType::ENDED);
  }
  static engine::Node* bgChild(GeneralInfoLayer* panel, const std::string& name) {
    return panel->getBg() != nullptr ? panel->getBg()->getChildByName(name) : nullptr;
  }
  // The row buttons of the attributes tab now on the background, by user data.
  static std::vector<int> rowButtons(GeneralInfoLayer* panel) {
    std::vector<int> out;
    for (engine::Node* child : panel->getBg()->getChildren()) {
      const int data = userInt(child);
      if (data >= 204 && data <= 208 && child->getName().empty()) out.push_back(data);
    }
    return out;
  }
  // Every label text below `root`, in tree order.
  static std::vector<std::string> texts(engine::Node* root) {
    std::vector<std::string> out;
    collect(root, out);
    return out;
  }
  static void collect(engine::Node* node, std::vector<std::string>& out) {
    if (node == nullptr) return;
    if (auto* l = dynamic_cast<engine::Label*>(node)) out.push_back(l->getString());
    for (engine::Node* child : node->getChildren()) collect(child, out);
  }
  static size_t countOf(const std::vector<std::string>& all, const std::string& text) {
    size_t n = 0;
    for (const std::string& t : all) n += t == text;
    return n;
  }
  static std::string msgTxt(int id) { return CMsgTxt::getMsgTxt(id); }
  // The topmost dialog, one of its texts, and a tap on one of its buttons.
  CTipsLayer* dialog() const {
    CTipsLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* t = dynamic_cast<CTipsLayer*>(child)) found = t;
    return found;
  }
  std::string dialogText(const char* widget) const {
    CTipsLayer* t = dialog();
    if (t == nullptr) return "<none>";
    auto* text =
        dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(t, widget));
    return text != nullptr ? text->getString() : "<no " + std::string(widget) + ">";
  }
  void pressDialog(const char* button) {
    CTipsLayer* t = dialog();
    ASSERT_NE(t, nullptr);
    auto* b = engine::ui::Helper::seekWidgetByName(t, button);
    ASSERT_NE(b, nullptr);
    touch.tapNode(b);
    frames.advance(0.1);
  }
  size_t dialogs() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) != nullptr;
    return n;
  }

  CBuildingUnit* hall = nullptr;
  testsupport::RecordingReceiver receiver;
};

}  // namespace generalkit
