/*
 * Sets up a base scene whose tables are small and known, so that panel tests can compare exact
 * numbers. The PanelTest constructor runs on top of the base menu fixture and swaps in its own
 * unit, building and VIP tables; a derived fixture may swap them again in its own constructor. A
 * test then places a building, calls openPanel() and opened(), and reads the panel through the
 * search and text helpers. Player values live in IPublicData statics, which tests set freely and
 * the destructor puts back.
 */
#pragma once
// Fixture of the building panels: the home base menu's kit (base map, unit
// manager, home base under tag 1000, the session to a loopback game server,
// real Lua recording script events) with the sample set's placements, texts,
// sounds, system parameters and VIP table, a building table and unit kinds
// made for the panels, and helpers that open a panel through the real menu
// and step it past its opening.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMenuKit.h"
#include "base/CBuildingMenu.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/BaseInfoLayout.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/ConfigTable.h"
#include "data/UIConfig.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "support/TouchInjector.h"
#include "messages/msg.pb.h"
#include "session/NetLoadingLayer.h"
#include "support/StartRecordBuilder.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"

namespace panelkit {

using engine::Vec2;

// The unit kinds that can be placed on the map. A fixture that needs another kind can copy this
// text and insert an Entity before the closing tag.
inline const char* kPanelEntities =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10001\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10002\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10004\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10009\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30001\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30009\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

using Row = std::vector<std::pair<std::string, std::string>>;

// Tests derive from this class and reach the scene, the frames and the home base through the
// inherited fixture.
class PanelTest : public basemenu::BaseMenuTest {
 protected:
  // For the unit and building tables the order is the same: write the data, remove the shared
  // table if there is one, then create the new one from the data and add it to the scene.
  PanelTest() {
    // The time of the last prompt is static, so it would otherwise carry over from an earlier
    // test.
    CPromptMsg::m_lLastTime = 0;
    // The sample set's design size of class 1: the panel fits the 1280 x 720
    // view at 2/3 and leaves a margin around it.
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", kPanelEntities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    // clang-format off
    writeDump("t_dict_buildings.xml", {
        hq(1, 800, 5000, 4000, 0, 0, 1), hq(2, 1600, 8000, 6000, 1000, 600, 1),
        hq(3, 2400, 9000, 7000, 2000, 1200, 5), hq(4, 2500, 9500, 7500, 3000, 1800, 1),
        hq(5, 2600, 9900, 7900, 4000, 2400, 1),
        {{"Fid", "10001"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Steel mill"}, {"Fblood", "100"},
         {"Fbring_resource", "12.7"}, {"Fsteel_max", "500"}, {"Fbuild_max", "1,2,3"}},
        {{"Fid", "10001"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "150"},
         {"Fbring_resource", "20.2"}, {"Fsteel_max", "800"}, {"Fconsume_gold", "300"}},
        {{"Fid", "10002"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Steel depot"}, {"Fblood", "100"},
         {"Fsteel_max", "1000"}, {"Fbuild_max", "1,1,2"}},
        {{"Fid", "10002"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "120"}, {"Fsteel_max", "1500"},
         {"Fconsume_steel", "700"}, {"Fconsume_time", "120"}},
        {{"Fid", "10003"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Gold mine"}, {"Fblood", "100"},
         {"Fgold_max", "300"}},
        {{"Fid", "10003"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "100"}, {"Fgold_max", "300"},
         {"Fconsume_diamond", "50"}, {"Fconsume_time", "600"}},
        {{"Fid", "10004"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Gold vault"}, {"Fblood", "100"}},
        {{"Fid", "10004"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "100"},
         {"Fconsume_point_type", "1"}, {"Fconsume_point", "30"}},
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fname", "Barracks"}, {"Fbuild_max", "1,1,1"}},
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "2"}, {"Fconsume_gold", "400"}, {"Fhead_level", "3"}},
        wall(1, 50, 0), wall(2, 60, 500), wall(3, 70, 800),
        {{"Fid", "30001"}, {"Ftype", "3"}, {"Flevel", "1"}, {"Fname", "Turret"}, {"Fblood", "300"},
         {"Fground_str", "100"}, {"Fair_str", "50"}, {"Frange_of_fire", "7.5"}},
        {{"Fid", "30001"}, {"Ftype", "3"}, {"Flevel", "2"}, {"Fblood", "295"}, {"Fground_str", "105"},
         {"Fair_str", "49"}, {"Fconsume_gold", "100"}},
        {{"Fid", "30009"}, {"Ftype", "3"}, {"Flevel", "1"}, {"Fname", "Mortar"}, {"Fblood", "900"},
         {"Fground_str", "250"}, {"Fair_str", "300"}},
        {{"Fid", "30009"}, {"Ftype", "3"}, {"Flevel", "2"}, {"Fblood", "1000"}, {"Fground_str", "300"},
         {"Fair_str", "250"}, {"Fconsume_gold", "100"}},
        {{"Fid", "50001"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fbuild_max", "1,3,5"}},
    });
    // clang-format on
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    // The old table is taken out beforehand, so getBuildingData() cannot return the base fixture's
    // rows.
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
    // The list holds the created tables as plain nodes, and those that came back null are skipped
    // instead of being added.
    for (engine::Node* table : std::vector<engine::Node*>{
             CMsgTxt::create(), CSoundConfig::create(), CSysParam::create()})
      if (table != nullptr) scene->addChild(table);
    // VIP levels 0 to 3: finish-now from level 2.
    std::vector<testsupport::StartRecordBuilder::Row> vip;
    // Gives "0" for levels 0 and 1 and "1" for levels 2 and 3, so a test can stand on either side
    // of the limit.
    for (int v = 0; v <= 3; ++v)
      vip.push_back({{"Fviplevel", std::to_string(v)}, {"Fbuild_up_finish", v >= 2 ? "1" : "0"}});
    useVipTable(vip);
    // A player level of 10 and one free worker are the starting point; tests that need a refusal
    // lower them.
    IPublicData::m_nLv = 10;
    IPublicData::m_nCurWorker = 1;
  }
  // Restores the statics after each test, whatever it set. The level goes back to 1, the other
  // numbers to 0. A new player value used by a panel test belongs in this list too, or it leaks
  // into later tests.
  ~PanelTest() override {
    IPublicData::m_nLv = 1;
    IPublicData::m_nCurWorker = 0;
    IPublicData::m_nVipLv = IPublicData::m_nVip_lv_buff = 0;
    IPublicData::m_nGold = IPublicData::m_nSteel = IPublicData::m_nDiamond = 0;
    IPublicData::m_nFreeze_point = IPublicData::m_nMind_point = IPublicData::m_nAtomic = 0;
    IPublicData::m_nBoss_point = IPublicData::m_nArmy_point = IPublicData::m_nSkill_point = 0;
    IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 0;
    IPublicData::m_produce_info.Clear();
  }

  // These rows as the VIP table, in place of the one before.
  void useVipTable(const std::vector<testsupport::StartRecordBuilder::Row>& rows) {
    // The old table leaves first, so that the getter and the tag lead to one table.
    if (CVipInfoData* old = CVipInfoData::getVipInfoData()) old->removeFromParent();
    // Built by hand and not with a create() call, because the rows come from memory. The qualified
    // call runs the plain node initialisation alone, and loadText then fills the table.
    auto* vips = new CVipInfoData();
    EXPECT_TRUE(vips->engine::Node::init());
    EXPECT_TRUE(vips->loadText(testsupport::StartRecordBuilder::dump(rows), "t_dict_vip.xml"));
    // The tag is set here by hand, as this table did not go through a factory method.
    vips->setTag(ConfigTable::TAG_VIP_INFO_DATA);
    // Hands over the reference from new; the scene keeps the table alive from the next line on.
    vips->autorelease();
    scene->addChild(vips);
  }

  // A headquarters row. For example hq(2, 1600, 8000, 6000, 1000, 600, 1) is level 2 with 1600 in
  // Fblood, stores of 8000 gold and 6000 steel, a cost of 1000 gold, a time of 600 and a required
  // head level of 1.
  static Row hq(int lv, int hp, int goldMax, int steelMax, int gold, int time, int head) {
    return {{"Fid", "10000"}, {"Ftype", "1"}, {"Flevel", std::to_string(lv)},
            {"Fname", "Command Centre"}, {"Fdesc", "The heart of the base."},
            {"Fblood", std::to_string(hp)}, {"Fgold_max", std::to_string(goldMax)},
            {"Fsteel_max", std::to_string(steelMax)}, {"Fconsume_gold", std::to_string(gold)},
            {"Fconsume_time", std::to_string(time)}, {"Fhead_level", std::to_string(head)},
            {"Fbuild_max", "1,1,1,1"}};
  }
  // A wall row. Time and head level are fixed, so the wall levels differ in Fblood and gold cost
  // alone.
  static Row wall(int lv, int hp, int gold) {
    return {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", std::to_string(lv)}, {"Fname", "Wall"},
            {"Fblood", std::to_string(hp)}, {"Fconsume_gold", std::to_string(gold)},
            {"Fconsume_time", "30"}, {"Fhead_level", "1"}};
  }

  // Opens the building's menu and presses item 0 (information) or 1
  // (upgrade); the panel is the running scene's child of that name.
  template <class T = BaseInfoLayer>
  T* openPanel(CBuildingUnit* b, int item, const std::string& name) {
    // Goes through the menu instead of creating the panel directly, so the menu's own wiring is
    // tested as well. Null comes back if the menu or its button is not there, or if the child of
    // that name is not a T.
    CBuildingMenu* menu = CBuildingMenu::create();
    if (menu == nullptr) return nullptr;
    menu->initMenu(b);
    engine::Node* button = menu->getChildByTag(item);
    EXPECT_NE(button, nullptr) << item;
    if (button == nullptr) return nullptr;
    // The item handler is called directly with the end of a touch, so no screen position is
    // needed.
    menu->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
    return dynamic_cast<T*>(scene->getChildByName(name));
  }
  // Past the opening animation: the page content stands.
  void opened() { frames.advance(0.4); }

  // Counts the recorded effects played from the sound file of this id. The record may already hold
  // earlier plays, so compare the counts before and after the action under test.
  size_t effectsOf(int id) {
    auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(
        engine::AudioEngine::getInstance()->getBackend());
    if (audio == nullptr) return 0;
    CSoundConfig* sounds = CSoundConfig::getSoundConfig();
    const std::string path = sounds != nullptr ? sounds->getSoundPath(id) : std::string();
    size_t n = 0;
    // The comparison yields 0 or 1 and is added to the count.
    for (const auto& c : audio->callsOf("playEffect")) n += c.path == path;
    return n;
  }
  // The prompt picture of text `n` is on screen.
  bool promptShown(int n) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "pzts_" + std::to_string(n) + ".png");
    // Without this check a null frame would match a sprite that has no frame.
    if (frame == nullptr) return false;
    for (engine::Node* child : scene->getChildren()) {
      // The search stays inside prompt layers, so the same picture elsewhere in the scene does not
      // count as a prompt.
      if (dynamic_cast<CPromptMsg*>(child) == nullptr) continue;
      if (findFrame(child, frame)) return true;
    }
    return false;
  }
  // Searches depth first, the node itself included. Frames are compared by address, so the wanted
  // one has to come from the same cache as the sprite's.
  static bool findFrame(engine::Node* node, engine::SpriteFrame* frame) {
    if (auto* s = dynamic_cast<engine::Sprite*>(node); s != nullptr && s->getSpriteFrame() == frame)
      return true;
    for (engine::Node* child : node->getChildren())
      if (findFrame(child, frame)) return true;
    return false;
  }
  // The wait overlay the requests (and the marker of sent()) armed lets
  // touches through again.
  static void liftWait() {
    // Reports the commands as received. Does nothing when no overlay exists, so it may be called
    // at any time.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      for (int cmd : {29, 31, kMarker}) wait->setCmdRecv(cmd);
  }
  CTipsLayer* tips() { return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS)); }
  // Finds the first node of that name depth first, the root included. A null root gives null, so
  // calls can be chained without a check.
  static engine::Node* find(engine::Node* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
      if (engine::Node* hit = find(child, name)) return hit;
    return nullptr;
  }
  static std::string textOf(engine::Node* node) {
    if (auto* l = dynamic_cast<engine::Label*>(node)) return l->getString();
    return "<none>";
  }

  // Owned by the fixture, not by the scene.
  std::unique_ptr<UIConfig> ui;
  testsupport::TouchInjector touch;
};

}  // namespace panelkit
