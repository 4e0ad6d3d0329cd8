// The building shop: the card of every kind with its state and tip, the tab
// badges, a buildable card handing a planned building to the home base (the
// first wall piece on a free 5 x 5 square of a small map), the diamond offer
// of a shortfall at its kind's rate, the jump to a task's kind and the
// touch-down mode.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "battlesim/CTileMap.h"
#include "buildings/ShopUILayer.h"
#include "data/MapRow.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Vec2;
using engine::ui::Widget;

// A 12 x 12 isometric base map: small enough that the first wall piece's
// free square is found a few tiles from the centre.
const char* const kSmallMap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<map version=\"1.4\" orientation=\"isometric\" renderorder=\"right-down\" width=\"12\" height=\"12\" "
    "tilewidth=\"64\" tileheight=\"32\" infinite=\"0\">\n"
    " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"64\" tileheight=\"32\" tilecount=\"1\" columns=\"1\">\n"
    "  <image source=\"ground.png\" width=\"64\" height=\"32\"/>\n"
    " </tileset>\n"
    " <layer id=\"1\" name=\"ground\" width=\"12\" height=\"12\"><data encoding=\"csv\">\n";

// Writes 144 cells of tile 1 as CSV. Column plus row reaches 22 in the last cell alone (11 + 11),
// so that one gets no comma and the list does not end in an empty value.
std::string smallMap() {
  std::string tmx = kSmallMap;
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 12; ++col) tmx += col + row < 22 ? "1," : "1";
    tmx += "\n";
  }
  tmx += "</data></layer>\n</map>\n";
  return tmx;
}

// Adds to the panel fixture what the shop needs: known diamond rates, and builders for table rows
// and standing buildings. A test first sets the table, the buildings and the player's values, then
// opens the shop, because the cards take their state from these.
class ShopTest : public panelkit::PanelTest {
 protected:
  ShopTest() {
    addUnitKinds(
        "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
        "<Entity id=\"10004\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
        "<Entity id=\"10005\" type=\"0\"><Tile value=\"0,0\"/></Entity>");
    // The parameter map is static. It is saved before it is cleared, and the destructor puts it
    // back, so other tests keep their values.
    savedParams = CSysParam::m_mapSysParam;
    CSysParam::m_mapSysParam.clear();
    // One diamond stands for 10 gold or for 4 steel; the prices in the shortfall test follow from
    // these two rates.
    CSysParam::loadText(testsupport::StartRecordBuilder::dump({{{"Fid", "GOLD_TO_DA"}, {"Fvalue", "10"}},
                                                                {{"Fid", "STEEL_TO_DA"}, {"Fvalue", "4"}}}),
                        "params.xml");
    IPublicData::m_nCurWorker = 1;
  }
  ~ShopTest() override { CSysParam::m_mapSysParam = savedParams; }

  // The building table of these rows, in place of the fixture's.
  void table(const std::vector<panelkit::Row>& rows) {
    // The dump has to be written before create(), which builds the new table from it. Call this
    // before opening the shop.
    writeDump("t_dict_buildings.xml", rows);
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* fresh = CBuildingData::create()) scene->addChild(fresh);
  }
  // A level 1 row with usable defaults. A field in `more` replaces the default of the same name,
  // and others are appended: {"Fbuild_max", "2,2,2"} overrides the cap, while {"Flock", "1"} is a
  // new field. No name appears twice because of the defaults.
  static panelkit::Row kind(int id, int type, std::vector<std::pair<std::string, std::string>> more = {}) {
    panelkit::Row row = {{"Fid", std::to_string(id)}, {"Ftype", std::to_string(type)}, {"Flevel", "1"},
                         {"Fname", "Kind " + std::to_string(id)}, {"Fhead_level", "1"}, {"Fbuild_max", "1,2,3,4,5"},
                         {"Fconsume_time", "90"}, {"Fblood", "100"}};
    for (auto& field : more) {
      bool replaced = false;
      for (auto& have : row)
        if (have.first == field.first) {
          have.second = field.second;
          replaced = true;
        }
      if (!replaced) row.push_back(field);
    }
    return row;
  }
  // The required level of 9 is above the headquarters levels used here, so the headquarters' own
  // card adds nothing to the badge of tab 1.
  static panelkit::Row headquarters(int lv) {
    return {{"Fid", "10000"}, {"Ftype", "1"}, {"Flevel", std::to_string(lv)}, {"Fname", "HQ"},
            {"Fbuild_max", "1,1,1,1,1"}, {"Fhead_level", "9"}, {"Fblood", "100"}};
  }
  // The headquarters at `lv` (none for 0) and `built` own buildings of `id`.
  void standing(int lv, int id, int built) {
    // x moves on with each building, so no two share a tile: the headquarters stands on (4, 4) and
    // the others on (5, 4), (6, 4) and so on.
    int x = 4;
    if (lv > 0) building(kPlayer, 10000, lv, Vec2(static_cast<float>(x++), 4));
    for (int i = 0; i < built; ++i) building(kPlayer, id, 1, Vec2(static_cast<float>(x++), 4));
  }
  ShopUILayer* open() {
    // create() puts the shop into the running scene by itself, so nothing is added here.
    ShopUILayer* shop = ShopUILayer::create();
    EXPECT_NE(shop, nullptr);
    return shop;
  }
  // The state is a small number stored in the user data pointer itself, which points to nothing
  // and must not be dereferenced. The cases below use 0 for buildable, 1 for the cap, 2 for the
  // headquarters level, 3 for the VIP level, 4 for the VIP cap and 5 for locked.
  static int state(const engine::Node* card) {
    return static_cast<int>(reinterpret_cast<intptr_t>(card->getUserData()));
  }
  static std::string tipOf(engine::Node* card) { return textOf(find(card, "tip")); }
  // Tells a badge that is not there from one that is hidden, so a hidden badge cannot pass by
  // accident.
  static std::string badgeOf(ShopUILayer* shop, int type) {
    auto* badge = dynamic_cast<engine::ui::Button*>(shop->getTab(type)->getChildByName("num"));
    if (badge == nullptr) return "<none>";
    return badge->isVisible() ? badge->getTitleText() : "<hidden>";
  }
  // Cards carry the kind's id as their tag; a kind that is not in that list gives null.
  engine::Node* card(ShopUILayer* shop, int type, int id) { return shop->getList(type)->getChildByTag(id); }
  // A planned building of the kind on the map, or null.
  CBuildingUnit* planned(int id) {
    // Standing buildings of the same kind are passed over; the first one in planning state is
    // returned.
    for (CEntity* e : mgr->getEntityByNameID(id))
      if (auto* b = dynamic_cast<CBuildingUnit*>(e); b != nullptr && b->isPlanBuild()) return b;
    return nullptr;
  }
  std::map<std::string, MapRow> savedParams;
};

// Fbuild_max lists the cap per headquarters level: with "1,1,1,2,3" level 3 allows 1, and the next
// larger value comes at level 4, which the tip names. Without a headquarters the cap is 0. In the
// VIP cases the count shows 5 + 2 = 7, while the state turns at the VIP entry of 2, and the larger
// entry of 3 makes the tip name VIP 3. A lock wins over a headquarters that is too low.
TEST_F(ShopTest, CardStatesAndTipsFollowHeadquartersVipAndLock) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> fields;
    int head, built, vip;
    int state;
    std::string tip, count;
  } cases[] = {
      {"buildable", {}, 1, 0, 0, 0, "<none>", "0/1"},
      {"cap with a higher level", {{"Fbuild_max", "1,1,1,2,3"}}, 3, 1, 0, 1,
       "Headquarters level 4 allows more", "1/1"},
      {"cap at the top", {{"Fbuild_max", "1,1,1,2,3"}}, 5, 3, 0, 1, "As many as can stand", "3/3"},
      {"no headquarters", {}, 0, 0, 0, 2, "Needs headquarters level 1", "0/0"},
      {"headquarters too low", {{"Fhead_level", "4"}}, 3, 0, 0, 2, "Needs headquarters level 4", "0/3"},
      {"vip too low", {{"Fhead_viplevel", "2"}}, 2, 0, 1, 3, "Needs VIP 2", "0/2"},
      {"vip cap reached", {{"Fbuild_max", "5,5,5,5,5"}, {"Fvip_max", "0,2,2,3"}}, 2, 2, 1, 4,
       "VIP 3 allows more", "2/7"},
      {"vip cap at the top", {{"Fbuild_max", "5,5,5,5,5"}, {"Fvip_max", "0,2"}}, 2, 2, 1, 4,
       "As many as can stand", "2/7"},
      {"locked over too low", {{"Flock", "1"}, {"Fhead_level", "4"}}, 2, 0, 0, 5, "Not available yet", "0/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Buildings of the case before would be counted again, so they are removed and a frame passes
    // before the new ones are placed.
    mgr->removeAllUnit();
    frames.step();
    IPublicData::m_nVipLv = c.vip;
    // All five headquarters levels need a row, because standing() places the headquarters at up to
    // level 5.
    table({headquarters(1), headquarters(2), headquarters(3), headquarters(4), headquarters(5),
           kind(10004, 1, c.fields)});
    standing(c.head, 10004, c.built);
    ShopUILayer* shop = open();
    ASSERT_NE(shop, nullptr);
    engine::Node* item = card(shop, 1, 10004);
    ASSERT_NE(item, nullptr) << testsupport::dumpTree(shop->getList(1));
    EXPECT_EQ(state(item), c.state);
    EXPECT_EQ(tipOf(item), c.tip);
    // A grey card carries its tip as its node name as well; a buildable card has no name.
    EXPECT_EQ(item->getName(), c.state == 0 ? std::string() : c.tip);
    EXPECT_EQ(textOf(find(item, "count")), c.count);
    EXPECT_EQ(find(item, "lock") != nullptr, c.state == 5);
    // The price is drawn on buildable cards alone; the grey ones show their tip instead.
    EXPECT_EQ(find(item, "cost") != nullptr, c.state == 0);
    shop->removeFromParent();
  }
}

// The badge is the sum over the buildable cards of cap minus standing. Two kinds with caps 2 and 1
// give 3. With a cap of 0 and two standing, the difference of -2 counts as 0, so the other kind's
// 1 remains. A sum of 0 hides the badge, and 120 is shown as 99+.
TEST_F(ShopTest, TheBadgeCountsOnlyBuildableCardsEachAtLeastNothing) {
  struct Case {
    const char* what;
    std::vector<panelkit::Row> kinds;
    std::string badge;
  } cases[] = {
      {"two buildable", {kind(10004, 2, {{"Fbuild_max", "2,2,2"}}), kind(10005, 2)}, "3"},
      // The locked kind and the kind above the headquarters promise nothing.
      {"locked and too high",
       {kind(10004, 2, {{"Flock", "1"}, {"Fbuild_max", "50,50"}}),
        kind(10005, 2, {{"Fhead_level", "3"}, {"Fbuild_max", "50,50,50"}})},
       "<hidden>"},
      {"above 99", {kind(10004, 2, {{"Fbuild_max", "120,120"}})}, "99+"},
      // More standing than allowed now (a lowered cap) takes nothing away.
      {"over the cap", {kind(10004, 2, {{"Fbuild_max", "0,0"}, {"Fhead_level", "0"}}), kind(10005, 2)}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mgr->removeAllUnit();
    frames.step();
    std::vector<panelkit::Row> rows = {headquarters(1)};
    rows.insert(rows.end(), c.kinds.begin(), c.kinds.end());
    table(rows);
    // The expected badge "1" marks the over-the-cap case, the one that needs two buildings already
    // standing.
    standing(1, 10004, c.badge == "1" ? 2 : 0);
    ShopUILayer* shop = open();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(badgeOf(shop, 2), c.badge);
    EXPECT_EQ(badgeOf(shop, 3), "<hidden>") << "a tab without kinds";
    shop->removeFromParent();
  }
}

TEST_F(ShopTest, AllThreeTabsAreFilledWhenCreateReturnsAndTabsSwitchOnTouchDown) {
  table({headquarters(1), kind(10004, 1), kind(10005, 2), kind(30000, 3), kind(30001, 3)});
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getParent(), scene);
  EXPECT_EQ(shop->getTag(), LAYER_TAG_SHOP);
  EXPECT_EQ(shop->getLocalZOrder(), LAYER_TAG_SHOP);
  // The headquarters is a kind of type 1 too, so tab 1 has two cards.
  EXPECT_EQ(shop->getList(1)->getItems().size(), 2u);
  EXPECT_EQ(shop->getList(2)->getItems().size(), 1u);
  EXPECT_EQ(shop->getList(3)->getItems().size(), 2u);
  EXPECT_EQ(shop->getCurType(), 1);

  // The end of a touch is sent first and has to change nothing; sent after the beginning it would
  // prove nothing.
  shop->selectEvent(shop->getTab(3), Widget::TouchEventType::ENDED);
  EXPECT_EQ(shop->getCurType(), 1) << "the tabs act when the touch begins";
  shop->selectEvent(shop->getTab(3), Widget::TouchEventType::BEGAN);
  EXPECT_EQ(shop->getCurType(), 3);
  EXPECT_TRUE(shop->getList(3)->isVisible());
  EXPECT_FALSE(shop->getList(1)->isVisible());
  EXPECT_EQ(shop->getTab(3)->getNormalTextureName(), "sz_btn_s.png");
  EXPECT_EQ(shop->getTab(1)->getNormalTextureName(), "sz_btn_n.png");
  // The back button acts on the beginning of the touch, like the tabs. The shop leaves the scene
  // in the following frame.
  shop->selectEvent(find(shop->getRoot(), "back_btn"), Widget::TouchEventType::BEGAN);
  frames.step();
  EXPECT_EQ(scene->getChildByName("ShopUILayer"), nullptr);
}

TEST_F(ShopTest, ABuildableCardHandsTheFirstWallOnAFreeSquareToTheBaseAndCloses) {
  // The fixture's map goes first, then the small one takes its place in the same member, so
  // helpers that use `map` work on the new one.
  map->removeFromParent();
  env.writable().write("shopbase@1.tmx", smallMap());
  // The %d is filled with the class, here 1, which gives the name of the file written above.
  map = CTileMap::createWithMap(0, "shopbase@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  scene->addChild(map);
  table({headquarters(1), kind(30000, 3, {{"Fbuild_max", "20,20"}, {"Fconsume_gold", "100"}})});
  building(kPlayer, 10000, 1, Vec2(1, 1));
  IPublicData::m_nGold = 1000;
  // The tile under the middle of the screen, from which the shop starts its search.
  const Vec2 centre = map->convertMapToTileCoord(
      map->getMapCoordByScreen(Vec2(scene->getContentSize().width / 2, scene->getContentSize().height / 2)));
  // A building two tiles from the centre: the centre's 5 x 5 square is not
  // free, the centre tile itself is.
  ASSERT_NE(building(kOther, 10004, 1, centre + Vec2(2, 0)), nullptr);
  // The expected place comes from the map's own search with a reach of 2, that is two tiles to
  // each side and so 5 x 5.
  const Vec2 free = map->convertMapToTileCoord(map->getBirthPoint(centre, 2));
  // Guards the test itself: if the search returned the centre, a shop that ignored the blocked
  // square would pass too.
  ASSERT_FALSE(free == centre);

  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  shop->selectItemEvent(card(shop, 3, 30000), Widget::TouchEventType::ENDED);
  CBuildingUnit* first = planned(30000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(map->convertMapToTileCoord(first->getPosition()), free);
  // The building is planned at once, but the shop is gone after the next frame.
  frames.step();
  EXPECT_EQ(scene->getChildByName("ShopUILayer"), nullptr) << "the shop closes";
  EXPECT_TRUE(sent(30).empty()) << "only the base's confirm sends the building";

  // With a wall piece on the map (the planned one, which the next purchase
  // replaces), the next piece starts from the centre itself.
  shop = open();
  ASSERT_NE(shop, nullptr);
  shop->selectItemEvent(card(shop, 3, 30000), Widget::TouchEventType::ENDED);
  CBuildingUnit* second = nullptr;
  // `first` is compared by address and not dereferenced, because the second purchase replaces that
  // building.
  for (CEntity* e : mgr->getEntityByNameID(30000))
    if (auto* b = dynamic_cast<CBuildingUnit*>(e); b != nullptr && b != first && b->isPlanBuild()) second = b;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(map->convertMapToTileCoord(second->getPosition()), centre);
}

// The price is the shortfall divided by the rate of its own kind: 500 - 200 = 300, which makes 30
// diamonds for gold at 10 and 75 for steel at 4. Oil and diamonds cannot be bought this way and
// end in a prompt.
TEST_F(ShopTest, AShortfallIsOfferedInDiamondsAtItsOwnKindsRate) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> cost;
    int gold, steel;
    int price;  // -1: no dialog, prompt 3
  } cases[] = {
      {"gold short by 300", {{"Fconsume_gold", "500"}}, 200, 0, 30},
      {"steel short by 300", {{"Fconsume_steel", "500"}}, 0, 200, 75},
      // The gold suffices; the steel behind it falls short.
      {"gold and steel, steel short", {{"Fconsume_gold", "100"}, {"Fconsume_steel", "500"}}, 200, 200, 75},
      {"oil short", {{"Fconsume_oil", "500"}}, 0, 0, -1},
      {"diamonds short", {{"Fconsume_diamond", "5"}}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so that the prompt of one case does not affect the next.
    CPromptMsg::m_lLastTime = 0;
    table({headquarters(1), kind(10004, 1, c.cost)});
    // Places the headquarters alone; without it the card would be grey and the press would do
    // nothing.
    standing(1, 10004, 0);
    IPublicData::m_nGold = c.gold;
    IPublicData::m_nSteel = c.steel;
    ShopUILayer* shop = open();
    ASSERT_NE(shop, nullptr);
    shop->selectItemEvent(card(shop, 1, 10004), Widget::TouchEventType::ENDED);
    CTipsLayer* dialog = tips();
    if (c.price < 0) {
      EXPECT_EQ(dialog, nullptr);
      EXPECT_TRUE(promptShown(3));
    } else {
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->getCost(), c.price);
      EXPECT_EQ(dialog->getCostType(), 5);
      EXPECT_NE(testsupport::dumpTree(dialog).find("Spend " + std::to_string(c.price) + " diamonds"),
                std::string::npos);
      dialog->removeFromParent();
    }
    // The offer alone places nothing, whether or not a dialog came up.
    EXPECT_EQ(planned(10004), nullptr);
    EXPECT_EQ(shop->getParent(), scene) << "the shop stays";
    shop->removeFromParent();
    // Leaves the map empty for the next case, which places its own headquarters.
    mgr->removeAllUnit();
    frames.step();
  }
}

TEST_F(ShopTest, NoFreeWorkerOnlyPromptsAndGreyCardsDoNothing) {
  table({headquarters(1), kind(10004, 1), kind(10005, 1, {{"Flock", "1"}})});
  standing(1, 10004, 0);
  // More than enough gold, so the worker is the one thing that can stop the purchase.
  IPublicData::m_nGold = 10000;
  IPublicData::m_nCurWorker = 0;
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  shop->selectItemEvent(card(shop, 1, 10004), Widget::TouchEventType::ENDED);
  EXPECT_TRUE(promptShown(8));
  EXPECT_EQ(planned(10004), nullptr);
  // With a worker free again, the second press can fail for no other reason than the lock.
  IPublicData::m_nCurWorker = 1;
  shop->selectItemEvent(card(shop, 1, 10005), Widget::TouchEventType::ENDED);
  EXPECT_EQ(planned(10005), nullptr);
  EXPECT_EQ(tips(), nullptr);
  EXPECT_EQ(shop->getParent(), scene);
}

// Each pass sends the wrong event first and expects nothing, then the right one and expects a
// planned building.
TEST_F(ShopTest, TouchDownModeActsOnTheBeginningOnlyAndOtherwiseOnTheEnd) {
  table({headquarters(1), kind(10004, 1), kind(10005, 1)});
  standing(1, 10004, 0);
  IPublicData::m_nGold = 10000;
  for (bool down : {false, true}) {
    SCOPED_TRACE(down);
    // The passes use different kinds, because the building planned in the first one would
    // otherwise satisfy or spoil the checks of the second.
    const int id = down ? 10005 : 10004;
    ShopUILayer* shop = open();
    ASSERT_NE(shop, nullptr);
    // The mode belongs to one shop and does not carry over: in each pass the new shop starts with
    // it off.
    EXPECT_FALSE(shop->isTouch()) << "off when opened";
    shop->setTouch(down);
    engine::Node* item = card(shop, 1, id);
    shop->selectItemEvent(item, down ? Widget::TouchEventType::ENDED : Widget::TouchEventType::BEGAN);
    EXPECT_EQ(planned(id), nullptr);
    shop->selectItemEvent(item, down ? Widget::TouchEventType::BEGAN : Widget::TouchEventType::ENDED);
    EXPECT_NE(planned(id), nullptr);
    // Lets the shop that has just sold a building close before the next one opens.
    frames.step();
  }
}

TEST_F(ShopTest, SkipTaskShowsTheKindsTabAndScrollsToItsCard) {
  std::vector<panelkit::Row> rows = {headquarters(1)};
  // Kinds 30001 to 30007, all in tab 3, which makes the list wider than its view.
  for (int i = 0; i < 7; ++i) rows.push_back(kind(30001 + i, 3));
  table(rows);
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  engine::ui::ListView* list = shop->getList(3);
  ASSERT_EQ(list->getItems().size(), 7u);
  const float w = list->getItems()[0]->getContentSize().width;
  const float m = list->getItemsMargin();
  // With a margin of 0 the formula below could not show whether the gaps are counted.
  ASSERT_GT(m, 0.f) << "the layout's margin";
  struct Case {
    int index;
    int k;
  } cases[] = {{3, 3}, {4, 5}};
  // The card at index 3 is reached with k = 3, the card at index 4 with k = 5, so the expected
  // offset is not simply the index.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    shop->skipTask(30001 + c.index);
    EXPECT_EQ(shop->getCurType(), 3);
    EXPECT_TRUE(list->isVisible());
    // The length of k cards and the k - 1 gaps between them, as a percentage of all 7 cards and 6
    // gaps. With w = 100 and m = 10, k = 3 gives 320 of 760, about 42 percent.
    const float percent = 100.f * (c.k * w + m * (c.k - 1)) / (w * 7 + m * 6);
    const float span = list->getInnerContainer()->getContentSize().width - list->getContentSize().width;
    // The inner container moves left as the list scrolls, so the offset is negative; the span is
    // how far it can move.
    EXPECT_NEAR(list->getInnerContainerPosition().x, -span * percent / 100.f, 0.5f);
  }
  shop->skipTask(30001);
  EXPECT_NEAR(list->getInnerContainerPosition().x, 0.f, 0.01f);
  // The last card brings the list to its far end, where the offset is the view's width minus the
  // content's.
  shop->skipTask(30007);
  EXPECT_NEAR(list->getInnerContainerPosition().x,
              list->getContentSize().width - list->getInnerContainer()->getContentSize().width, 0.01f);
  // A kind the table lacks changes nothing.
  shop->skipTask(99999);
  // The tab stays on 3 from the calls before.
  EXPECT_EQ(shop->getCurType(), 3);
}

// List code 38 leads to the cards of tab 1 and code 42 to those of tab 2. A kind is looked for in
// the coded list alone, so 10004 under 42 gives null, as does an unknown code. Id 0 asks for the
// tab itself.
TEST_F(ShopTest, TheGuideFindsCardsByListCodeAndTabsUnderTheBackground) {
  table({headquarters(1), kind(10004, 1), kind(10005, 2)});
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getUINode(38, 10004), card(shop, 1, 10004));
  EXPECT_EQ(shop->getUINode(42, 10005), card(shop, 2, 10005));
  EXPECT_EQ(shop->getUINode(42, 10004), nullptr);
  EXPECT_EQ(shop->getUINode(7, 10004), nullptr);
  EXPECT_EQ(shop->getUINode(42, 0), shop->getTab(2));
}


TEST_F(ShopTest, OpeningAndClosingTellTheScriptsAndTheCloseSounds) {
  // The two functions have to exist before the shop opens. They append to one string, so the test
  // checks the order of the calls as well as their number.
  lua()->executeString(
      "function callLayerOpen(t) events = events .. 'opened ' .. t .. ';' end\n"
      "function callLayerClose(t) events = events .. 'closed ' .. t .. ';' end\n");
  table({headquarters(1), kind(10004, 1)});
  // Counted beforehand, so that the check depends on the difference and not on what was played
  // earlier.
  const size_t before = effectsOf(110);
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(events(), "opened 1016;");
  shop->selectEvent(find(shop->getRoot(), "back_btn"), Widget::TouchEventType::BEGAN);
  frames.step();
  EXPECT_EQ(events(), "opened 1016;closed 1016;");
  EXPECT_EQ(effectsOf(110), before + 1);
}

TEST_F(ShopTest, ALayoutWithoutAListOpensNoShop) {
  std::string layout = engine::FileUtils::getInstance()->getStringFromFile("ui/shopLayer_1.ExportJson");
  // The quotes are part of the search, so a longer name that merely contains these letters does
  // not match.
  const size_t at = layout.find("\"troops_list\"");
  ASSERT_NE(at, std::string::npos);
  // 13 is the length of the name with its two quotes. The new name is as long as the old one, and
  // the rest of the layout stays as it was.
  layout.replace(at, 13, "\"troops_gone\"");
  env.writable().write("ui/shopLayer_1.ExportJson", layout);
  lua()->executeString("function callLayerClose(t) events = events .. 'closed ' .. t .. ';' end\n");
  const size_t sounds = effectsOf(110);
  // Has to exist before create(), as it is there that the message is logged.
  testsupport::LogCapture log;
  EXPECT_EQ(ShopUILayer::create(), nullptr);
  // A failed opening must not leave a half-built layer in the scene.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_SHOP), nullptr);
  EXPECT_EQ(log.count("ShopUILayer: no widget troops_list"), 1u);
  // Gives a queued close the time to run; without it the two checks below could pass too early.
  frames.step();
  EXPECT_EQ(events(), "") << "a shop that never opened does not close";
  EXPECT_EQ(effectsOf(110), sounds);
}


TEST_F(ShopTest, TheCountLeavesOutDestroyedAndOtherPlayersBuildings) {
  table({headquarters(1), kind(10004, 1, {{"Fbuild_max", "3,3"}})});
  standing(1, 10004, 2);
  std::vector<CEntity*> own = mgr->getEntityByNameID(10004);
  ASSERT_EQ(own.size(), 2u);
  // One of the two own buildings is destroyed but not taken off the map by the test, so the count
  // has to look at its state.
  own[0]->setDead();
  // Asserted, because the test would say nothing about other players if this building had not been
  // placed.
  ASSERT_NE(building(kOther, 10004, 1, Vec2(9, 9)), nullptr);
  ShopUILayer* shop = open();
  ASSERT_NE(shop, nullptr);
  engine::Node* item = card(shop, 1, 10004);
  ASSERT_NE(item, nullptr);
  // Two own buildings less the destroyed one leaves 1 of the cap of 3, and the badge below shows
  // the 2 that can still be built.
  EXPECT_EQ(textOf(find(item, "count")), "1/3");
  EXPECT_EQ(badgeOf(shop, 1), "2");
}

}  // namespace
