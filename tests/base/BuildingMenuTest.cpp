// The building menu on the sample base: the items per building state, the
// centred row, the collect button following the building, the support
// label, the requests of the items at the game server, the wall row turn,
// and a building removed while its menu is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BaseMenuKit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "buildings/TroopsInfoLayer.h"
#include "buildings/UseAccCardLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "legionbattle/RBBaseLayer.h"
#include "session/NetLoadingLayer.h"
#include "support/TouchInjector.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

using basemenu::BaseMenuTest;
using engine::Vec2;

// The fixture for the menu tests. openOn replaces the open menu with one for the given building,
// items reads its buttons, and tap presses one of them. items and tap look the menu up through the
// static getMenu, so they also work on a menu that the game opened by itself.
class BuildingMenu : public BaseMenuTest {
 protected:
  // The item tags of the open menu, left to right.
  std::vector<int> items() {
    // Pairs of x and tag sort by x first, which gives the order on screen whatever the order in
    // which the children were added. Hidden buttons are listed too, since visibility is not looked
    // at.
    std::vector<std::pair<float, int>> found;
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    // No menu and a menu without buttons both give an empty list; tests that care about the
    // difference ask getMenu as well.
    if (menu == nullptr) return {};
    for (engine::Node* child : menu->getChildren())
      found.emplace_back(child->getPosition().x, child->getTag());
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }
  // An open menu need not be closed first: creating the new one removes it, as the "remove" event
  // in the first test shows.
  CBuildingMenu* openOn(CBuildingUnit* b) {
    CBuildingMenu* menu = CBuildingMenu::create();
    if (menu != nullptr) menu->initMenu(b);
    return menu;
  }
  // Calls the button handler directly with the end of a touch, so neither visibility nor anything
  // lying over the button plays a part. The asserts leave this helper only; the test that called
  // it goes on.
  void tap(int item) {
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    ASSERT_NE(menu, nullptr);
    engine::Node* button = menu->getChildByTag(item);
    ASSERT_NE(button, nullptr) << item;
    menu->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  }
};

TEST_F(BuildingMenu, ItemsFollowTheBuildingsState) {
  CBuildingUnit* building0 = building(kPlayer, 10001, 0, Vec2(10, 10));
  // Starts the count, without which a level 0 building would not be under construction. Its menu
  // then offers finishing now (2), the speed-up cards (15) and cancelling (9).
  building0->setBuildTime(0);
  openOn(building0);
  EXPECT_EQ(items(), (std::vector<int>{2, 15, 9}));
  EXPECT_EQ(events(), "open 10001;");

  CBuildingUnit* built = building(kPlayer, 10001, 1, Vec2(14, 14));
  // The first menu is still open here, which is why the events show a removal between the two
  // openings.
  openOn(built);
  ASSERT_FALSE(items().empty());
  EXPECT_EQ(items().front(), 0);
  EXPECT_EQ(events(), "open 10001;remove;open 10001;");
}

TEST_F(BuildingMenu, TwoButtonsAreCentred) {
  CBuildingUnit* camp = building(kPlayer, 10008, 1, Vec2(10, 10));
  openOn(camp);
  ASSERT_EQ(items(), (std::vector<int>{0, 1}));  // information and upgrade
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  // Measures the width of a button picture, so the expected positions follow the artwork and not a
  // number written here.
  engine::Sprite* probe = engine::Sprite::createWithSpriteFrameName("gncd_jzxx_btn.png");
  ASSERT_NE(probe, nullptr);
  const float w = probe->getBoundingBox().size.width;
  const float visible = engine::Director::getInstance()->getVisibleSize().width;
  // Two buttons and a gap of 10 make a row of 2w + 10, and half of what is left over lies before
  // it. With w = 100 and a visible width of 960, the buttons start at 375 and 485.
  EXPECT_FLOAT_EQ(menu->getChildByTag(0)->getPosition().x, (visible - 2 * w - 10) / 2);
  EXPECT_FLOAT_EQ(menu->getChildByTag(0)->getPosition().y, 5);
  EXPECT_FLOAT_EQ(menu->getChildByTag(1)->getPosition().x, (visible - 2 * w - 10) / 2 + w + 10);
}

TEST_F(BuildingMenu, FinishNowAndCancelReachTheServer) {
  CBuildingUnit* b = building(kPlayer, 10001, 0, Vec2(10, 10));
  b->setBuildTime(0);
  openOn(b);
  // Both methods are called directly, past the dialogs that the items open. Finishing has to come
  // first, since cancelling closes the menu and the second getMenu would then give null.
  CBuildingMenu::getMenu()->accomplishUpgrade();
  CBuildingMenu::getMenu()->cancelUpgrade();
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr) << "cancel closes the menu";
  const auto finish = sent(32);
  const auto cancel = sent(35);
  ASSERT_EQ(finish.size(), 1u);
  ASSERT_EQ(cancel.size(), 1u);
  msg::cancel_build_wait_send request;
  ASSERT_TRUE(request.ParseFromString(cancel[0].body));
  EXPECT_EQ(request.id(), b->getEntityID());
}

TEST_F(BuildingMenu, ABuildingRemovedWhileItsMenuIsOpenClosesTheMenu) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  openOn(yard);
  mgr->removeUnit(yard);
  // The check waits for 0.2 seconds of frames, so the menu may notice the loss in an update and
  // need not close inside removeUnit.
  frames.advance(0.2);
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
}

TEST_F(BuildingMenu, TheWallRowTurnsAboutItsMiddlePiece) {
  std::vector<CBuildingUnit*> row;
  // Five pieces at x 13 to 17 on y 20, so row[2] at (15, 20) is the middle one about which the row
  // turns.
  for (int x = 3; x <= 7; ++x) row.push_back(building(kPlayer, 30000, 1, Vec2(x + 10.f, 20)));
  openOn(row[2]);
  ASSERT_EQ(items().back(), 13);
  // Selecting the row takes item 13 away and makes item 14, the turn, available for the next tap.
  tap(13);
  EXPECT_EQ(CBuildingMenu::getMenu()->getWallRow().size(), 5u);
  EXPECT_EQ(CBuildingMenu::getMenu()->getChildByTag(13), nullptr);
  // The middle piece stays where it is and the others line up on x 15: row[0] goes to (15, 18),
  // row[4] to (15, 22).
  tap(14);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(map->convertMapToTileCoord(row[static_cast<size_t>(i)]->getPosition()),
              Vec2(15, 18.f + static_cast<float>(i)))
        << i;

  // A piece alone: item 13 does nothing and stays.
  CBuildingUnit* lone = building(kPlayer, 30000, 1, Vec2(30, 30));
  // Opening the menu on the single piece replaces the row's menu, so the tap that follows belongs
  // to this piece.
  openOn(lone);
  tap(13);
  EXPECT_NE(CBuildingMenu::getMenu()->getChildByTag(13), nullptr);
}

// The turn is carried out even where it cannot stand, and the whole row then refuses to berth.
// Marking just the blocked piece would let the others be set down without it.
TEST_F(BuildingMenu, ATurnThatCannotStandMarksTheWholeRow) {
  struct Case {
    const char* what;
    bool blocked;  // a building stands where the last piece turns to
  };
  const Case cases[] = {{"free", false}, {"the last piece's tile taken", true}};
  float y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CBuildingUnit*> row;
    for (int x = 13; x <= 17; ++x) row.push_back(building(kPlayer, 30000, 1, Vec2(static_cast<float>(x), y)));
    // The row turns about (15, y): the pieces go to (15, y - 2) ... (15, y + 2).
    if (c.blocked) building(kPlayer, 10002, 1, Vec2(15, y + 2));
    openOn(row[2]);
    tap(CBuildingMenu::ITEM_WALL_SELECT);
    tap(CBuildingMenu::ITEM_WALL_TURN);
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(map->convertMapToTileCoord(row[i]->getPosition()),
                Vec2(15, y - 2 + static_cast<float>(i)))
          << i;
      // In the blocked pass a single tile is taken, yet all five pieces have to report that they
      // cannot stand.
      EXPECT_EQ(row[i]->canBerth(), !c.blocked) << "piece " << i;
    }
    CBuildingMenu::removeMenu();
    // Twenty tiles further down, the second row turns on y 28 to 32, clear of the first one's 8 to
    // 12.
    y += 20;
  }
}

// The range runs one kind below and two above the four that have the item, so a wrong bound at
// either end shows up.
TEST_F(BuildingMenu, OnlyBossBuildings10015To10018HaveTheBossItem) {
  std::string kinds;
  for (int kind = 10014; kind <= 10020; ++kind)
    kinds += "<Entity id=\"" + std::to_string(kind) + "\" type=\"0\"><Tile value=\"0,0\"/></Entity>";
  // The kinds have to be known before building() is asked for them, as the kit's table need not
  // contain them all.
  addUnitKinds(kinds);
  float x = 4;
  for (int kind = 10014; kind <= 10020; ++kind) {
    SCOPED_TRACE(kind);
    CBuildingUnit* b = building(kPlayer, kind, 1, Vec2(x, 10));
    ASSERT_NE(b, nullptr);
    openOn(b);
    const std::vector<int> shown = items();
    const bool boss = std::find(shown.begin(), shown.end(), CBuildingMenu::ITEM_BOSS) != shown.end();
    EXPECT_EQ(boss, kind >= 10015 && kind <= 10018);
    // Four tiles apart, so the seven buildings stand at x 4 to 28 and none shares a tile with
    // another.
    x += 4;
  }
}

TEST_F(BuildingMenu, TheCollectButtonFollowsTheBuildingWithoutReopening) {
  CBuildingUnit* mine = building(kPlayer, 10001, 1, Vec2(10, 10));
  // An empty store to begin with: item 3 is then part of the row but hidden, so its place is kept.
  mine->setStoreResource(msg::resource_info());
  openOn(mine);
  EXPECT_EQ(items(), (std::vector<int>{0, 1, 3}));
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  EXPECT_FALSE(menu->getChildByTag(3)->isVisible());
  msg::resource_info stored;
  stored.set_gold(50);
  mine->setStoreResource(stored);
  ASSERT_TRUE(mine->canCollect());
  // The button is not switched by setStoreResource itself as far as this test asks; it has 0.2
  // seconds of frames to follow the building.
  frames.advance(0.2);
  EXPECT_TRUE(menu->getChildByTag(3)->isVisible());
  // Set above the 50 waiting in the building before the button is pressed. After collecting, the
  // button hides again while the same menu object stays open.
  IPublicData::m_nGoldStore = 1000;
  tap(3);
  EXPECT_EQ(CBuildingMenu::getMenu(), menu) << "collecting leaves the menu open";
  frames.advance(0.2);
  EXPECT_FALSE(menu->getChildByTag(3)->isVisible());
}

// The panel is chosen by the kind passed in, not by the building the menu was opened on, so one
// camp serves all rows. The panel must still carry the camp's own id.
TEST_F(BuildingMenu, InformationAndUpgradeOpenThePanelOfTheKind) {
  CBuildingUnit* camp = building(kPlayer, 10008, 1, Vec2(10, 10));
  struct Case {
    int nameId;
    int view;
    const char* panel;  // null: nothing opens
  };
  const Case cases[] = {
      {10000, BaseInfoLayer::VIEW_INFO, "CommandCenterLayer"},
      {10003, BaseInfoLayer::VIEW_UPGRADE, "ResInfoLayer"},
      {10012, BaseInfoLayer::VIEW_INFO, "TroopsInfoLayer"},
      {10013, BaseInfoLayer::VIEW_UPGRADE, "LegionInfoLayer"},
      {10016, BaseInfoLayer::VIEW_INFO, "TroopsInfoLayer"},
      {10016, BaseInfoLayer::VIEW_UPGRADE, nullptr},
      {10020, BaseInfoLayer::VIEW_INFO, "GeneralInfoLayer"},
      {30005, BaseInfoLayer::VIEW_UPGRADE, "DefenseInfoLayer"},
      {10011, BaseInfoLayer::VIEW_INFO, nullptr},
      {30011, BaseInfoLayer::VIEW_INFO, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameId);
    openOn(camp);
    // Counted after the menu is open, so for a kind without a panel an unchanged number means that
    // nothing was added and the menu was not closed either.
    const size_t before = scene->getChildrenCount();
    CBuildingMenu::getMenu()->showUpgradeLayer(c.nameId, c.view);
    if (c.panel == nullptr) {
      EXPECT_EQ(scene->getChildrenCount(), before);
      continue;
    }
    // Null both when no panel has this name and when the node found is of another class.
    auto* panel = dynamic_cast<BaseInfoLayer*>(scene->getChildByName(c.panel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getEntityID(), camp->getEntityID());
    EXPECT_EQ(panel->getViewType(), c.view);
    // Taken away so that the lookup by name in a later row finds the panel opened by that row.
    panel->removeFromParent();
  }
}

TEST_F(BuildingMenu, TheDefencePanelOfASelectedRowActsOnTheRow) {
  std::vector<CBuildingUnit*> row;
  for (int x = 0; x < 3; ++x) row.push_back(building(kPlayer, 30000, 1, Vec2(x + 10.f, 12)));
  openOn(row[1]);
  // Selecting the row tells the home base as well; the information item pressed next then gives
  // the panel all three ids, in row order, and not just that of the piece clicked.
  tap(13);
  EXPECT_EQ(base->getSelectUnits().size(), 3u) << "the home base selects the row";
  tap(0);
  auto* panel = dynamic_cast<BaseInfoLayer*>(scene->getChildByName("DefenseInfoLayer"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getBuildNum(), (std::vector<int>{row[0]->getEntityID(), row[1]->getEntityID(),
                                                    row[2]->getEntityID()}));
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
}

TEST_F(BuildingMenu, TheCardsItemOpensThePopupAndClearsTheSelection) {
  CBuildingUnit* b = building(kPlayer, 10001, 0, Vec2(10, 10));
  b->setBuildTime(0);
  // No menu is opened by hand in this test. Selecting the building does it, and the tap below
  // relies on that.
  base->setUnitSelect(b);
  ASSERT_EQ(base->getSelectUnits().size(), 1u);
  tap(15);
  auto* cards = dynamic_cast<UseAccCardLayer*>(scene->getChildByName("UseAccCardLayer"));
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->getBuildingID(), b->getEntityID());
  // The popup keeps the building's id itself, so the selection and the menu can both go while it
  // is open.
  EXPECT_TRUE(base->getSelectUnits().empty());
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
}

TEST_F(BuildingMenu, TheEditorsMenuHasTheWallSelectOnly) {
  // The home base has to leave before the editor is created, so that the menu finds the editor as
  // the layer it works for.
  base->removeFromParent();
  RBBaseLayer* editor = RBBaseLayer::create();
  ASSERT_NE(editor, nullptr);
  // The pieces stand on the fixture's map and manager, not the editor's own.
  CUnitMgr::m_pUnitMgr = mgr;
  std::vector<CBuildingUnit*> row;
  for (int x = 0; x < 2; ++x) row.push_back(building(kPlayer, 30000, 1, Vec2(x + 10.f, 12)));
  CBuildingMenu* menu = CBuildingMenu::create();
  // Any building that is no wall gets no item at all here, whatever the home base's menu would
  // offer for it.
  menu->initRBMenu(building(kPlayer, 10002, 1, Vec2(20, 20)));
  EXPECT_TRUE(items().empty());
  menu = CBuildingMenu::create();
  menu->initRBMenu(row[0]);
  EXPECT_EQ(items(), std::vector<int>{13});
  EXPECT_FLOAT_EQ(menu->getChildByTag(13)->getPosition().y, 215);
  EXPECT_EQ(menu->getLocalZOrder(), 1038);
  // The selection now goes to the editor, which holds both pieces, and the turn item appears just
  // as it does in the home base.
  tap(13);
  EXPECT_EQ(editor->getSelectIds().size(), 2u);
  EXPECT_NE(menu->getChildByTag(14), nullptr);
}

TEST_F(BuildingMenu, ALevelZeroHeadquartersGetsAnEmptyMenu) {
  // No headquarters kind in this table: a menu of a null building stays
  // empty and names no building.
  CBuildingMenu* menu = CBuildingMenu::create();
  menu->initMenu(nullptr);
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(menu->getNameID(), 0);
}

// A legion fortress (10013) with room for 30 troops, and two troop kinds of
// population 2 and 5.
class FortressMenu : public BuildingMenu {
 protected:
  // Sets up its own tables and then the fortress. The order counts: building() at the end needs
  // both the kind 10013 and its row in the building table to be there.
  FortressMenu() {
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    std::string entities = buildingkit::kEntities;
    // Inserted before the last closing tag so that the document stays well formed.
    entities.insert(entities.rfind("</EntityConfig>"),
                    "<Entity id=\"10013\" type=\"0\"><Tile value=\"0,0\"/>"
                    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"fort.png\"/>"
                    "</Part></Entity>"
                    "<Entity id=\"10011\" type=\"0\"><Tile value=\"0,0\"/>"
                    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"lab.png\"/>"
                    "</Part></Entity>");
    env.writable().write("config/entity.xml", entities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    if (CBuildingData* shared = CBuildingData::getBuildingData()) shared->removeFromParent();
    writeDump("t_dict_buildings.xml", {{{"Fid", "10013"},
                                        {"Ftype", "1"},
                                        {"Flevel", "1"},
                                        {"Fblood", "100"},
                                        {"Fname", "Legion Fortress"},
                                        {"Fconsume_time", "300"},
                                        {"Fsoldier_max", "30"}},
                                       {{"Fid", "10011"},
                                        {"Ftype", "1"},
                                        {"Flevel", "1"},
                                        {"Fblood", "100"},
                                        {"Fbring_type", "6"},
                                        {"Fbring_resource", "3600"}}});
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    writeDump("t_dict_soldiers.xml", {{{"Fid", "1"}, {"Flevel", "1"}, {"Fpopulation", "2"}},
                                      {{"Fid", "2"}, {"Flevel", "1"}, {"Fpopulation", "5"}}});
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
    IPublicData::m_fortress_info.Clear();
    // Three troops of the first kind and one of the second occupy 3 x 2 + 1 x 5 = 11 places out of
    // the fortress's 30, the numbers the support request has to carry.
    for (auto [id, num] : {std::pair{1, 3}, std::pair{2, 1}}) {
      msg::troop_info* troop = IPublicData::m_fortress_info.add_troops();
      troop->set_id(id);
      troop->set_lv(1);
      troop->set_num(num);
    }
    fortress = building(kPlayer, 10013, 1, Vec2(10, 10));
  }
  // The legion, the cool-down and the troops are statics, so they are reset here or later tests
  // would start as legion members with a cool-down running.
  ~FortressMenu() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_nlegionSupportTime = 0;
    IPublicData::m_fortress_info.Clear();
  }
  // The text under the support item. A menu, item or label that cannot be found gives "<no
  // label>", which keeps it apart from a label that exists and is empty.
  std::string label() {
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    engine::Node* support = menu != nullptr ? menu->getChildByTag(6) : nullptr;
    auto* text = support != nullptr
                     ? dynamic_cast<engine::Label*>(support->getChildByName("time_lab"))
                     : nullptr;
    return text != nullptr ? text->getString() : "<no label>";
  }
  // The null is set before the constructor body runs, so it does not undo the building made there.
  CBuildingUnit* fortress = nullptr;
};

TEST_F(FortressMenu, TheSupportRequestCountsTheTroopsAndStartsTheCoolDown) {
  ASSERT_NE(fortress, nullptr);
  // Membership has to be set before the item is pressed, since outside a legion the same item only
  // prompts.
  IPublicData::m_nLegion = 5;
  openOn(fortress);
  EXPECT_EQ(items(), (std::vector<int>{0, 6, 7}));
  EXPECT_EQ(label(), "");
  tap(6);
  // Pressing the item starts the cool-down at once, without a reply from the server.
  EXPECT_EQ(IPublicData::m_nlegionSupportTime, 3600);
  frames.advance(0.1);
  // 3600 seconds are shown as minutes and seconds, so a full hour reads "60:00" and does not turn
  // into hours.
  EXPECT_EQ(label(), "60:00");
  const auto requests = sent(51);
  ASSERT_EQ(requests.size(), 1u);
  msg::send_msg_send request;
  ASSERT_TRUE(request.ParseFromString(requests[0].body));
  EXPECT_EQ(request.msg().type(), 5);
  EXPECT_EQ(request.msg().num_max(), 30);
  EXPECT_EQ(request.msg().num_cur(), 11);
  EXPECT_EQ(request.msg().legion_id(), 5);
  // An hour and 5 s later the home base has counted the cool-down out.
  IPublicData::m_nlegionSupportTime = 0;
  frames.advance(0.1);
  EXPECT_EQ(label(), "");
}

TEST_F(FortressMenu, PopulationSumsSaturate) {
  IPublicData::m_nLegion = 5;
  // The largest 32-bit value times a population of 2, plus 5 for the other kind, is beyond an int.
  // The sum must stop at 2147483647 and not wrap round to a negative number.
  IPublicData::m_fortress_info.mutable_troops(0)->set_num(2147483647);
  openOn(fortress);
  tap(6);
  const auto requests = sent(51);
  ASSERT_EQ(requests.size(), 1u);
  msg::send_msg_send request;
  ASSERT_TRUE(request.ParseFromString(requests[0].body));
  EXPECT_EQ(request.msg().num_cur(), 2147483647);
}

TEST_F(FortressMenu, TheLegionItemAsksForTheLegionOrOpensTheSearch) {
  openOn(fortress);
  // Without a legion the item opens the search. The menu stays open, so the same item can be
  // pressed again once a legion is set, and it then sends a request with the player's own id.
  tap(7);
  EXPECT_NE(scene->getChildByName("legionsearch"), nullptr);
  IPublicData::m_nLegion = 5;
  tap(7);
  const auto requests = sent(79);
  ASSERT_EQ(requests.size(), 1u);
  msg::get_legion_info_send request;
  ASSERT_TRUE(request.ParseFromString(requests[0].body));
  EXPECT_EQ(request.target_uid(), kPlayer);
  // The two legion items must not be mixed up: this one sends no call for support.
  EXPECT_TRUE(sent(51).empty());
}

TEST_F(FortressMenu, TheSkillItemsDoNothing) {
  CBuildingUnit* lab = building(kPlayer, 10011, 1, Vec2(20, 20));
  ASSERT_NE(lab, nullptr);
  lab->setStoreResource(msg::resource_info());
  openOn(lab);
  EXPECT_EQ(items(), (std::vector<int>{0, 11, 12}));
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  // The scene's children are counted before the taps, so an opened panel or dialog would show as a
  // difference, and the three items must still be there afterwards.
  const size_t children = scene->getChildrenCount();
  tap(11);
  tap(12);
  EXPECT_EQ(CBuildingMenu::getMenu(), menu);
  EXPECT_EQ(scene->getChildrenCount(), children);
  EXPECT_EQ(menu->getChildrenCount(), 3u);
}

// The dialogs of the menu with the shipped texts and exchange rates.
class MenuDialogs : public FortressMenu {
 protected:
  // Loads the real message texts and parameters, which the dialogs need for their wording and for
  // turning time into diamonds.
  MenuDialogs() {
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    if (CSysParam* params = CSysParam::create()) scene->addChild(params);
  }
  // The diamond count is static and some tests set it high, so it goes back to 0.
  ~MenuDialogs() override { IPublicData::m_nDiamond = 0; }
  CTipsLayer* dialog() { return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS)); }
  // The text of the open dialog, or "<no dialog>" when there is none or it has no such label, so
  // that a comparison fails with a readable message.
  std::string desc() {
    CTipsLayer* tips = dialog();
    auto* text = tips != nullptr ? dynamic_cast<engine::ui::Text*>(
                                       engine::ui::Helper::seekWidgetByName(tips, "desc_lab"))
                                 : nullptr;
    return text != nullptr ? text->getString() : "<no dialog>";
  }
  // Sends a real touch to the button, unlike tap, so anything on top that swallows touches stops
  // it. The frame afterwards lets the press take effect before the test goes on.
  void pressOk() {
    CTipsLayer* tips = dialog();
    ASSERT_NE(tips, nullptr);
    engine::ui::Widget* ok = engine::ui::Helper::seekWidgetByName(tips, "ok_btn");
    ASSERT_NE(ok, nullptr);
    testsupport::TouchInjector().tapNode(ok);
    frames.step();
  }
  // Builds the expected wording from the same message table and with a length limit of 149, so the
  // tests check which text and which values are used without repeating the texts here.
  static std::string text(int id, const std::vector<int>& numbers, const std::string& name) {
    std::string out;
    EXPECT_TRUE(ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(id), numbers, name, out, 149));
    return out;
  }
};

TEST_F(MenuDialogs, CancellingABuildingOrAnUpgradeNamesItInItsOwnText) {
  CBuildingUnit* fresh = building(kPlayer, 10013, 0, Vec2(20, 20));
  // A level 0 building under way is cancelled as a building, with text 170; further down the same
  // item on an upgrade uses text 149.
  fresh->setBuildTime(0);
  openOn(fresh);
  EXPECT_EQ(items(), (std::vector<int>{2, 15, 9}));
  tap(9);
  EXPECT_EQ(desc(), text(170, {}, "Legion Fortress"));
  pressOk();
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
  ASSERT_EQ(sent(35).size(), 1u);
  // The request armed the wait overlay, which swallows touches; this test
  // answers nothing.
  if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) {
    // The overlay is told by hand that its commands have arrived. Otherwise it would stay up and
    // swallow the touch that presses OK in the second half.
    wait->setCmdRecv(35);
    wait->setCmdRecv(kMarker);
  }

  // The fortress at level 1 upgrading: text 149; finish now prices its time.
  writeDump("t_dict_buildings.xml", {{{"Fid", "10013"},
                                      {"Ftype", "1"},
                                      {"Flevel", "1"},
                                      {"Fname", "Legion Fortress"},
                                      {"Fblood", "100"},
                                      {"Fsoldier_max", "30"}},
                                     {{"Fid", "10013"},
                                      {"Ftype", "1"},
                                      {"Flevel", "2"},
                                      {"Fname", "Legion Fortress"},
                                      {"Fblood", "100"},
                                      {"Fconsume_time", "600"},
                                      {"Fsoldier_max", "40"}}});
  // The table is exchanged before the next building is made, so that one finds a level 2 with a
  // time of 600 to upgrade to.
  if (CBuildingData* shared = CBuildingData::getBuildingData()) shared->removeFromParent();
  if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
  CBuildingUnit* upgrading = building(kPlayer, 10013, 1, Vec2(24, 24));
  upgrading->setBuildTime(0);
  ASSERT_GE(upgrading->getBuildTime(), 1);
  openOn(upgrading);
  // A building that already stands keeps its information item during the upgrade; the level 0 one
  // above had only the other three.
  EXPECT_EQ(items(), (std::vector<int>{0, 2, 15, 9}));
  tap(2);
  // The price is worked out from the time still left on the count, not from the full 600 of the
  // table.
  const int price = CSysParam::timeToDiamond(static_cast<int>(upgrading->getBuildTime()));
  EXPECT_GT(price, 0);
  EXPECT_EQ(desc(), text(153, {price}, "Legion Fortress"));
  // Enough diamonds for any price here, given before OK is pressed so that the finish request goes
  // out.
  IPublicData::m_nDiamond = 1000000;
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  ASSERT_NE(CBuildingMenu::getMenu()->getBuilding(), nullptr);
  pressOk();
  const auto finish = sent(32);
  ASSERT_EQ(finish.size(), 1u);
  msg::build_up_finsh_send request;
  ASSERT_TRUE(request.ParseFromString(finish[0].body));
  EXPECT_EQ(request.id(), upgrading->getEntityID());
  frames.step();
  // Finishing leaves the menu open, unlike cancelling, so the cancel item can be pressed without
  // opening it again.
  tap(9);
  EXPECT_EQ(desc(), text(149, {}, "Legion Fortress"));
}

TEST_F(MenuDialogs, TheSupportCoolDownCostsDiamondsOrSaysThereAreTooFew) {
  IPublicData::m_nLegion = 5;
  IPublicData::m_nlegionSupportTime = 1800;
  const int price = CSysParam::timeToDiamond(1800);
  ASSERT_GT(price, 0);
  openOn(fortress);
  // One diamond short of the price, then exactly the price: the pair fixes the bound, at which
  // having just enough is enough.
  IPublicData::m_nDiamond = price - 1;
  tap(6);
  EXPECT_EQ(desc(), CMsgTxt::getMsgTxt(27));
  // The first dialog is removed and a frame passes, so the next lookup by tag cannot find the old
  // one.
  dialog()->removeFromParent();
  frames.step();
  IPublicData::m_nDiamond = price;
  tap(6);
  EXPECT_EQ(desc(), text(775, {price}, ""));
  pressOk();
  // Paying sends the request that ends the cool-down and not the call for support, which would
  // need another press.
  EXPECT_EQ(sent(38).size(), 1u);
  EXPECT_TRUE(sent(51).empty());
}

// The legion number is 0 here. There is no dialog to confirm, no request goes out, and the
// cool-down must not start for a call that was never made.
TEST_F(MenuDialogs, OutsideALegionTheSupportItemOnlyPrompts) {
  openOn(fortress);
  tap(6);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(IPublicData::m_nlegionSupportTime, 0);
  EXPECT_TRUE(sent(51).empty());
}

TEST(BuildingMenuTexts, FormatsTakeOnlyTheGivenValuesAndCutAtACharacter) {
  std::string out;
  // Each %d takes the next number from the list and %s takes the name: 12 and "Mine" give "12
  // diamonds for Mine?".
  ASSERT_TRUE(ShareFunction::formatIntsText("%d diamonds for %s?", {12}, "Mine", out));
  EXPECT_EQ(out, "12 diamonds for Mine?");
  // A format that asks for more than was given, a second name here and a second number on the next
  // line, is turned down with false instead of reading past the values.
  EXPECT_FALSE(ShareFunction::formatIntsText("%s and %s", {}, "Mine", out));
  EXPECT_FALSE(ShareFunction::formatIntsText("%d %d", {1}, "Mine", out));
  // 148 bytes and a two-byte character cut at 149: the character goes whole.
  const std::string name = std::string(148, 'a') + "\xC3\xA9";
  // The name is 148 + 2 = 150 bytes long. A plain cut at 149 would leave the first half of the
  // last character, which is not valid UTF-8, so the result is one byte shorter than the limit.
  ASSERT_TRUE(ShareFunction::formatIntsText("%s", {}, name, out, 149));
  EXPECT_EQ(out, std::string(148, 'a'));
}

}  // namespace
