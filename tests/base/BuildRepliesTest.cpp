// The building replies of the home base on a real base map with the real
// unit manager: a new building confirmed or refused (30) and the next wall
// piece it proposes, construction ends and restarts (34, 205), cancels (35),
// upgrades (31, 32), walls (29), moves (33); and the next-wall-piece rule
// itself. Replies go straight into the receiver, as the dispatch hands them.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BaseMenuKit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "support/LogCapture.h"

namespace {

using engine::Vec2;

// The fixture for the reply cases. Its constructor swaps in unit and building tables of its own,
// the helpers build replies and feed them to the home base through recv, and the tests then read
// the unit manager, the selection, the map marks and the Lua event string. The inherited members
// are made public because the case lambdas reach them through a BuildReplies reference, where
// protected access from the derived test class would not compile.
class BuildReplies : public basemenu::BaseMenuTest {
 public:
  using BaseMenuTest::base;
  using BaseMenuTest::events;
  using BuildingTest::building;
  using BuildingTest::kPlayer;
  using BuildingTest::map;
  using BuildingTest::mgr;
  using BuildingTest::sent;

  // Each config file is written before the matching create() call, and the shared table in place
  // is taken out of the scene first, so that the cases run on the tables written here.
  BuildReplies() {
    // The kit's kinds, a headquarters and a boss building.
    std::string entities = buildingkit::kEntities;
    // The new kind goes in just before the last closing tag, which keeps the document well formed.
    // If the kit's text had no such tag, rfind would give npos and insert would throw.
    entities.insert(entities.rfind("</EntityConfig>"),
                    "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>");
    // The shared table may be absent, hence the null test. It is removed before the new one is
    // created, so the two are not in the scene together.
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", entities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    // Three wall pieces at headquarters level 1, nine at level 2.
    if (CBuildingData* shared = CBuildingData::getBuildingData()) shared->removeFromParent();
    // clang-format off
    writeDump("t_dict_buildings.xml", {
        {{"Fid", "10000"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fblood", "100"}},
        {{"Fid", "10002"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fblood", "100"},
         {"Fconsume_time", "30"}, {"Fbuild_max", "2,3"}},
        {{"Fid", "10002"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "100"},
         {"Fconsume_time", "60"}, {"Fbuild_max", "2,3"}},
        {{"Fid", "10003"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fblood", "100"},
         {"Fgold_max", "1000"}},
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fblood", "100"},
         {"Fconsume_time", "30"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "1"}, {"Fblood", "50"},
         {"Fbuild_max", "3,9"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "2"}, {"Fblood", "60"},
         {"Fbuild_max", "3,9"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "3"}, {"Fblood", "70"},
         {"Fbuild_max", "3,9"}},
    });
    // clang-format on
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    // Both functions append to the Lua string that events() reads. The ';' after each number
    // closes the entry, so a search for "start 10002;" cannot match a longer number that begins
    // with the same digits.
    lua()->executeString(
        "function callEntityBuildStart(n) events = events .. 'start ' .. n .. ';' end\n"
        "function callEntityBuildOK(n) events = events .. 'ok ' .. n .. ';' end\n");
    // These are statics and outlive a fixture. Clearing them here and again in the destructor
    // keeps one test's barracks, cards and worker count out of the next.
    IPublicData::m_produce_info.Clear();
    IPublicData::m_accCards.Clear();
    IPublicData::m_nCurWorker = 0;
  }
  // Leaves the statics as the constructor set them, for whatever test runs next in the same
  // process.
  ~BuildReplies() override {
    IPublicData::m_produce_info.Clear();
    IPublicData::m_accCards.Clear();
    IPublicData::m_nCurWorker = 0;
  }

  // Hands a message to the receiver as raw bytes with their length. The partial form of
  // serializing skips the check for required fields, so a case needs to set just the fields it
  // cares about. The bytes belong to the local string and are gone when this returns.
  void recv(int cmd, const google::protobuf::MessageLite& m) {
    const std::string body = m.SerializePartialAsString();
    base->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }
  // A reply head with err_no 0, which the cases expect to be handled as success.
  static msg::msg_reply ok() {
    msg::msg_reply r;
    r.set_err_no(0);
    return r;
  }
  // A reply head with a nonzero err_no, 3, which the cases expect to be handled as a failure.
  static msg::msg_reply refused() {
    msg::msg_reply r;
    r.set_err_no(3);
    return r;
  }
  // Goes back from the map position to the tile, so that expectations can be written in tile
  // coordinates.
  Vec2 tileOf(CBuildingUnit* b) { return map->convertMapToTileCoord(b->getPosition()); }
  // Returns a copy, so a list taken earlier does not change when a later reply alters the
  // selection.
  std::vector<int> selectedIds() { return base->m_vecSelectUnits; }
  // Gives null both when the id is free and when it belongs to an entity that is no building.
  CBuildingUnit* byId(int id) { return dynamic_cast<CBuildingUnit*>(mgr->getEntityByID(id)); }
  // A building bought in the shop, placed and confirmed with its OK.
  CBuildingUnit* placedAndConfirmed(int kind, Vec2 tile) {
    // Level 0 and the plan flag make this a building not yet accepted. setBuildingUnit then opens
    // the placement, and the OK button sends the 30. Afterwards the building still carries its
    // local id, and the base counts as creating until the reply arrives.
    auto* b = building(kPlayer, kind, 0, tile, false);
    b->setPlanBuild(true);
    base->setBuildingUnit(b);
    base->selectItemEvent(b->getBuildOkBtn());
    return b;
  }
  // Searches the map's list of blocked tiles for an exact match, so it tells whether a building's
  // tile was marked and not whether a unit stands there.
  bool marked(Vec2 tile) {
    for (const auto& mark : map->getUnableMarks())
      if (mark.m_tile == tile) return true;
    return false;
  }
  // A building without work may have no goal at all, so the pointer is tested before its type is
  // read.
  static bool underConstruction(CBuildingUnit* b) {
    CEntity::GOAL* goal = b->getCurrentGoal();
    return goal != nullptr && goal->type == CEntity::GOAL_BUILD;
  }
  // The build part of a 34 reply. The level passed in is the one the server reports, which may be
  // ahead of the building's own: the 34 cases send 1 for a building still at level 0. The position
  // (10, 10) is the tile where those cases put their building.
  static msg::build_info info(CBuildingUnit* b, int type, int lv) {
    msg::build_info out;
    out.set_id(b->getEntityID());
    out.set_type(type);
    out.set_lv(lv);
    out.set_posx(10);
    out.set_posy(10);
    return out;
  }
  // An accepted 30. Cases that need a refusal overwrite the reply head afterwards and pass 0 as
  // the id.
  static msg::build_create_reply created(int localId, int id) {
    msg::build_create_reply r;
    *r.mutable_reply() = ok();
    // The local id finds the building that was placed here; the other id is the one it carries
    // from then on.
    r.set_local_id(localId);
    r.set_id(id);
    return r;
  }
};

// One row of the table. The lambdas capture nothing and get the fixture as an argument, which is
// why the helpers have to be reachable from outside the class.
struct Case {
  const char* name;
  std::function<void(BuildReplies&)> run;
};

// Runs the table below on one fixture, with a reset before each case. A failed ASSERT inside a
// case returns from that lambda only, so the cases after it still run.
TEST_F(BuildReplies, TheBuildingReplies) {
  const std::vector<Case> cases = {
      {"a failed 30 removes the planned building after its OK and ends the placement",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.placedAndConfirmed(10002, Vec2(10, 10));
         // Kept before the reply, because the refusal removes the building and the check
         // afterwards needs its id.
         const int localId = b->getEntityID();
         // Reading sent() does not empty it and the reset between cases does not either, so the
         // count of exactly one relies on this case being the first to confirm a placement.
         ASSERT_EQ(t.sent(30).size(), 1u);
         EXPECT_TRUE(t.base->isBuildCreating()) << "the placement waits for the reply";
         // The plan flag falls when OK is pressed, before the server has answered; it is
         // isBuildCreating that spans the wait.
         EXPECT_FALSE(b->isPlanBuild());
         t.recv(30, [&] {
           msg::build_create_reply r = BuildReplies::created(localId, 0);
           *r.mutable_reply() = BuildReplies::refused();
           return r;
         }());
         EXPECT_FALSE(t.base->isBuildCreating());
         EXPECT_EQ(t.mgr->getEntityByID(localId), nullptr);
         EXPECT_TRUE(t.selectedIds().empty());
         EXPECT_EQ(b->getBuildOkBtn(), nullptr);
       }},
      {"a failed 30 of a script's building leaves what the player selected",
       [](BuildReplies& t) {
         // A finished building stands in for what the player is looking at. The refused reply
         // names local id 999, which belongs to nothing here, so neither the building nor its
         // selection may change.
         CBuildingUnit* yard = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(12, 12));
         t.base->setUnitSelect(yard);
         msg::build_create_reply r = BuildReplies::created(999, 0);
         *r.mutable_reply() = BuildReplies::refused();
         t.recv(30, r);
         EXPECT_EQ(t.byId(yard->getEntityID()), yard);
         EXPECT_EQ(t.selectedIds(), std::vector<int>{yard->getEntityID()});
       }},
      {"a confirmed building takes the server's id, marks its tiles, starts its count",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.placedAndConfirmed(10002, Vec2(10, 10));
         const int localId = b->getEntityID();
         msg::build_create_reply r = BuildReplies::created(localId, 900);
         // The loop sets the gold to 0 before each case, so 77 afterwards can only come from this
         // reply.
         r.mutable_resource()->set_gold(77);
         t.recv(30, r);
         // The same object is now found under 900 and the local id is free: the building is
         // renumbered, not made anew.
         EXPECT_EQ(t.byId(900), b);
         EXPECT_EQ(t.mgr->getEntityByID(localId), nullptr);
         EXPECT_FALSE(t.base->isBuildCreating());
         EXPECT_TRUE(t.selectedIds().empty());
         EXPECT_TRUE(t.marked(Vec2(10, 10)));
         EXPECT_TRUE(t.underConstruction(b));
         // The table gives kind 10002 a time of 30 at level 1, the level being built. The building
         // stays at level 0 until that count ends.
         EXPECT_EQ(b->getBuildTime(), 30);
         EXPECT_EQ(b->getLv(), 0);
         EXPECT_EQ(IPublicData::m_nGold, 77);
         EXPECT_NE(t.events().find("start 10002;"), std::string::npos) << t.events();
       }},
      {"a wall's 30 finishes the piece and proposes the next one beyond its wall",
       [](BuildReplies& t) {
         // Headquarters at level 1 allow three wall pieces, the first number of "3,9". The piece
         // at (9, 10) and the new one at (10, 10) make two, which leaves room for one more.
         t.building(BuildReplies::kPlayer, 10000, 1, Vec2(30, 30));
         t.building(BuildReplies::kPlayer, 30000, 1, Vec2(9, 10));
         CBuildingUnit* piece = t.placedAndConfirmed(30000, Vec2(10, 10));
         t.recv(30, BuildReplies::created(piece->getEntityID(), 901));
         // Walls have no build time in the table, so the confirmation finishes the piece at once:
         // level 1 and an "ok" event, with no "start".
         EXPECT_EQ(piece->getLv(), 1);
         EXPECT_NE(t.events().find("ok 30000;"), std::string::npos) << t.events();
         EXPECT_EQ(t.events().find("start"), std::string::npos) << "no construction time";
         ASSERT_EQ(t.selectedIds().size(), 1u);
         CBuildingUnit* next = t.byId(t.selectedIds()[0]);
         ASSERT_NE(next, nullptr);
         EXPECT_NE(next, piece);
         EXPECT_EQ(next->getNameID(), 30000);
         EXPECT_EQ(next->getLv(), 0);
         // The wall lies to the left of the new piece, at (9, 10), so the line goes on to the
         // right: x 10 + 1 gives (11, 10).
         EXPECT_EQ(t.tileOf(next), Vec2(11, 10));
         EXPECT_TRUE(next->isPlanBuild());
         EXPECT_NE(next->getBuildOkBtn(), nullptr);
         // The proposal is a placement like one from the shop: planned, with an OK button,
         // selected, and holding the creating state until it is confirmed or dropped.
         EXPECT_TRUE(t.base->isBuildCreating());
         // Its own OK and reply: the line goes on.
         t.base->selectItemEvent(next->getBuildOkBtn());
         // This reply brings the third piece. The limit is then reached, so no fourth is proposed
         // and both the placement and the selection end.
         t.recv(30, BuildReplies::created(next->getEntityID(), 902));
         EXPECT_EQ(t.mgr->getEntityByNameID(30000).size(), 3u) << "three is the limit";
         EXPECT_FALSE(t.base->isBuildCreating());
         EXPECT_TRUE(t.selectedIds().empty());
       }},
      {"a wall's 30 at the limit proposes nothing",
       [](BuildReplies& t) {
         t.building(BuildReplies::kPlayer, 10000, 1, Vec2(30, 30));
         t.building(BuildReplies::kPlayer, 30000, 1, Vec2(8, 10));
         t.building(BuildReplies::kPlayer, 30000, 1, Vec2(9, 10));
         // Two standing pieces and this one make three, the limit at headquarters level 1,
         // although the tile to the right is free.
         CBuildingUnit* piece = t.placedAndConfirmed(30000, Vec2(10, 10));
         t.recv(30, BuildReplies::created(piece->getEntityID(), 901));
         EXPECT_EQ(t.mgr->getEntityByNameID(30000).size(), 3u);
         EXPECT_FALSE(t.base->isBuildCreating());
       }},
      {"a wall's 30 walled in on four sides proposes nothing",
       [](BuildReplies& t) {
         // Level 2 raises the limit to nine. With five pieces on the map the limit is not what
         // stops the proposal; the four taken neighbours are.
         t.building(BuildReplies::kPlayer, 10000, 2, Vec2(30, 30));
         for (Vec2 at : {Vec2(9, 10), Vec2(11, 10), Vec2(10, 9), Vec2(10, 11)})
           t.building(BuildReplies::kPlayer, 30000, 1, at);
         auto* piece = t.building(BuildReplies::kPlayer, 30000, 0, Vec2(10, 10), false);
         piece->setPlanBuild(true);
         // Sends the 30 directly, without a placement opened through setBuildingUnit, so the
         // selection is empty from the start and has to stay so.
         t.base->buildStart(piece);
         t.recv(30, BuildReplies::created(piece->getEntityID(), 901));
         // Four neighbours and the middle piece. A sixth would mean that a proposal was made.
         EXPECT_EQ(t.mgr->getEntityByNameID(30000).size(), 5u);
         EXPECT_TRUE(t.selectedIds().empty());
       }},
      {"a 30 whose local id names no building: one line, resources still applied",
       [](BuildReplies& t) {
         CBuildingUnit* yard = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(12, 12));
         testsupport::LogCapture log;
         // The reply pairs an unknown local id with the id of a building that does exist. A
         // receiver that fell back on the second id would start a count on the yard, which the
         // last check rules out.
         msg::build_create_reply r = BuildReplies::created(4242, yard->getEntityID());
         r.mutable_resource()->set_gold(55);
         t.recv(30, r);
         EXPECT_EQ(log.count("names no building"), 1u) ;
         EXPECT_EQ(IPublicData::m_nGold, 55);
         EXPECT_FALSE(t.underConstruction(yard));
       }},
      {"a 30 whose id is taken: one line, the other building untouched",
       [](BuildReplies& t) {
         CBuildingUnit* yard = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(12, 12));
         CBuildingUnit* b = t.placedAndConfirmed(10002, Vec2(10, 10));
         const int localId = b->getEntityID();
         testsupport::LogCapture log;
         // The id the server gives is already the yard's. The new building must then keep its
         // local id, start no count and raise no event, while the placement it belonged to still
         // ends.
         msg::build_create_reply r = BuildReplies::created(localId, yard->getEntityID());
         r.mutable_resource()->set_gold(66);
         t.recv(30, r);
         EXPECT_EQ(log.count("which is taken"), 1u) ;
         EXPECT_EQ(IPublicData::m_nGold, 66);
         EXPECT_EQ(t.byId(localId), b);
         EXPECT_FALSE(t.underConstruction(yard));
         EXPECT_FALSE(t.underConstruction(b));
         EXPECT_FALSE(t.base->isBuildCreating());
         EXPECT_EQ(t.events().find("start"), std::string::npos) << t.events();
       }},
      {"34 with build_time restarts the count and leaves the selection",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 0, Vec2(10, 10));
         // Starts the full count of 30, so the building is under construction when the reply
         // comes.
         b->setBuildTime(0);
         t.base->setUnitSelect(b);
         msg::build_is_finish_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         *r.mutable_build() = BuildReplies::info(b, 10002, 1);
         // The reply gives the time already spent, not the time left: 30 - 10 leaves the 20
         // checked below. The reported level 1 is not taken over while the count runs.
         r.mutable_build()->set_build_time(10);
         t.recv(34, r);
         EXPECT_EQ(b->getLv(), 0);
         EXPECT_EQ(b->getBuildTime(), 20);
         EXPECT_EQ(t.selectedIds(), std::vector<int>{b->getEntityID()});
       }},
      {"34 finishes a production building, clears its selection, registers its barrack",
       [](BuildReplies& t) {
         // Kind 10009 is one whose completion adds a barrack to the production info, under the
         // building's own id. The reply carries no build_time, which makes it a completion and not
         // a restart.
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10009, 0, Vec2(10, 10));
         b->setBuildTime(0);
         t.base->setUnitSelect(b);
         msg::build_is_finish_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         *r.mutable_build() = BuildReplies::info(b, 10009, 1);
         t.recv(34, r);
         EXPECT_EQ(b->getLv(), 1);
         EXPECT_FALSE(t.underConstruction(b));
         EXPECT_TRUE(t.selectedIds().empty());
         ASSERT_EQ(IPublicData::m_produce_info.barracks_size(), 1);
         EXPECT_EQ(IPublicData::m_produce_info.barracks(0).id(), b->getEntityID());
       }},
      {"205 finishing a production building registers it, frees the worker, counts the card",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10009, 0, Vec2(10, 10));
         b->setBuildTime(0);
         // Two cards are held, 5 of type 1 and 3 of type 2. The reply says that 1 of type 2 is
         // left, so the second entry drops from 3 to 1 and the first stays at 5.
         for (auto [type, num] : {std::pair{1, 5}, std::pair{2, 3}}) {
           msg::acc_card* card = IPublicData::m_accCards.Add();
           card->set_type(type);
           card->set_num(num);
         }
         msg::use_acc_card_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         r.set_id(b->getEntityID());
         r.mutable_card_left()->set_type(2);
         r.mutable_card_left()->set_num(1);
         r.set_free_worker_num(2);
         t.recv(205, r);
         EXPECT_EQ(b->getLv(), 1);
         ASSERT_EQ(IPublicData::m_produce_info.barracks_size(), 1);
         EXPECT_EQ(IPublicData::m_produce_info.barracks(0).id(), b->getEntityID());
         // The worker count is taken from the reply, here because the building is finished; the
         // next case shows it left alone when the count only restarts.
         EXPECT_EQ(IPublicData::m_nCurWorker, 2);
         ASSERT_EQ(IPublicData::m_accCards.size(), 2);
         EXPECT_EQ(IPublicData::m_accCards[0].num(), 5);
         EXPECT_EQ(IPublicData::m_accCards[1].num(), 1);
       }},
      {"205 with build_time and an unknown card type: the count restarts, no card changes",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 0, Vec2(10, 10));
         b->setBuildTime(0);
         msg::acc_card* card = IPublicData::m_accCards.Add();
         card->set_type(1);
         card->set_num(5);
         IPublicData::m_nCurWorker = 0;
         msg::use_acc_card_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         r.set_id(b->getEntityID());
         r.set_build_time(5);
         // No card of type 7 is held. The reply must neither add one nor write its 0 into the
         // entry of type 1.
         r.mutable_card_left()->set_type(7);
         r.mutable_card_left()->set_num(0);
         r.set_free_worker_num(1);
         t.recv(205, r);
         EXPECT_EQ(b->getLv(), 0);
         // 30 - 5 seconds already spent leaves 25.
         EXPECT_EQ(b->getBuildTime(), 25);
         // The reply says one worker is free, but the building is still being built, so the number
         // is not taken over.
         EXPECT_EQ(IPublicData::m_nCurWorker, 0);
         ASSERT_EQ(IPublicData::m_accCards.size(), 1);
         EXPECT_EQ(IPublicData::m_accCards[0].type(), 1);
         EXPECT_EQ(IPublicData::m_accCards[0].num(), 5);
       }},
      {"35 at level 0 removes the building and gives its shop slot back",
       [](BuildReplies& t) {
         CBuildingUnit* hq = t.building(BuildReplies::kPlayer, 10000, 1, Vec2(30, 30));
         // The castle id is set by hand, since the reset puts it to 0. At headquarters level 1
         // kind 10002 may stand twice, and this building uses one of the two places.
         t.base->m_nCastleID = hq->getEntityID();
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 0, Vec2(10, 10));
         b->setBuildTime(0);
         // Marks the tile of the unfinished building, so that the check on (10, 10) below proves
         // the mark was taken away and was not simply never there.
         b->createUnableArea();
         // Brings the shop's numbers up to date before the count is read as the starting value.
         t.base->getShopCanBuildNum();
         const int before = t.base->getShopCanBuildCount();
         t.base->setUnitSelect(b);
         // Read now because the building is gone after the reply.
         const int id = b->getEntityID();
         msg::cancel_build_wait_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         t.recv(35, r);
         EXPECT_EQ(t.mgr->getEntityByID(id), nullptr);
         EXPECT_GT(t.base->getShopCanBuildCount(), before);
         EXPECT_NE(t.events().find("cancel 10002;"), std::string::npos) << t.events();
         EXPECT_TRUE(t.selectedIds().empty());
         EXPECT_FALSE(t.marked(Vec2(10, 10)));
         // Giving up one building's tiles must not cost the others theirs.
         EXPECT_TRUE(t.marked(Vec2(30, 30)));
       }},
      {"35 at a higher level ends the upgrade at the old level",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(10, 10));
         b->setBuildTime(0);
         t.base->setUnitSelect(b);
         // No building id is set in this reply; the 35 works on what is selected. A building at
         // level 1 is upgrading and not new, so it stays, keeps its level and raises no cancel
         // event.
         msg::cancel_build_wait_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         t.recv(35, r);
         EXPECT_EQ(t.byId(b->getEntityID()), b);
         EXPECT_EQ(b->getLv(), 1);
         EXPECT_FALSE(t.underConstruction(b));
         EXPECT_TRUE(t.selectedIds().empty());
         EXPECT_EQ(t.events().find("cancel"), std::string::npos) << t.events();
       }},
      {"35 with nothing selected changes no building",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 0, Vec2(10, 10));
         b->setBuildTime(0);
         msg::cancel_build_wait_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         // With nothing selected there is no building to act on, yet the resources that come with
         // the reply still count.
         r.mutable_resource()->set_gold(12);
         t.recv(35, r);
         EXPECT_EQ(t.byId(b->getEntityID()), b);
         EXPECT_TRUE(t.underConstruction(b));
         EXPECT_EQ(IPublicData::m_nGold, 12);
       }},
      {"31: type 0 starts the count, 1 finishes, 2 changes nothing; each clears the selection",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(10, 10));
         msg::build_up_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         r.set_id(b->getEntityID());
         // The order matters, as all three act on one building. Type 2 leaves it idle at level 1,
         // type 0 starts the count with the level still 1, and type 1 ends that count at level 2.
         // With 1 earlier, the levels expected for the others would be wrong.
         for (int type : {2, 0, 1}) {
           t.base->setUnitSelect(b);
           r.set_type(type);
           t.recv(31, r);
           EXPECT_TRUE(t.selectedIds().empty()) << type;
           EXPECT_EQ(t.underConstruction(b), type == 0) << type;
           EXPECT_EQ(b->getLv(), type == 1 ? 2 : 1) << type;
         }
         // A refused 31 clears the selection too.
         t.base->setUnitSelect(b);
         *r.mutable_reply() = BuildReplies::refused();
         t.recv(31, r);
         EXPECT_TRUE(t.selectedIds().empty());
       }},
      {"32 finishes the building at once",
       [](BuildReplies& t) {
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(10, 10));
         // An upgrade from level 1 is under way. The reply ends it without waiting for the 60 of
         // level 2.
         b->setBuildTime(0);
         t.base->setUnitSelect(b);
         msg::build_up_finsh_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         r.set_id(b->getEntityID());
         t.recv(32, r);
         EXPECT_EQ(b->getLv(), 2);
         EXPECT_FALSE(t.underConstruction(b));
         EXPECT_TRUE(t.selectedIds().empty());
       }},
      {"29 naming pieces that have gone, or no wall, finishes the others",
       [](BuildReplies& t) {
         CBuildingUnit* a = t.building(BuildReplies::kPlayer, 30000, 1, Vec2(10, 10));
         CBuildingUnit* b = t.building(BuildReplies::kPlayer, 30000, 1, Vec2(11, 10));
         CBuildingUnit* gone = t.building(BuildReplies::kPlayer, 30000, 1, Vec2(12, 10));
         CBuildingUnit* yard = t.building(BuildReplies::kPlayer, 10002, 1, Vec2(14, 14));
         // The id is read before the piece is removed, so the reply can name a building that no
         // longer exists.
         const int goneId = gone->getEntityID();
         t.mgr->removeUnit(gone);
         t.base->setMultiSelect({a, b});
         msg::walls_up_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         // The three ids that cannot be upgraded, one gone, one unknown and one that is no wall,
         // stand between the two good ones. The last piece reaches level 2 only if the receiver
         // skips them and goes on.
         for (int id : {a->getEntityID(), goneId, 99999, yard->getEntityID(), b->getEntityID()})
           r.add_id(id);
         t.recv(29, r);
         EXPECT_EQ(a->getLv(), 2);
         EXPECT_EQ(b->getLv(), 2);
         EXPECT_EQ(yard->getLv(), 1) << "only wall pieces";
         EXPECT_TRUE(t.selectedIds().empty());
       }},
      {"33 marks the tiles of every confirmed building again, not those of a planned one",
       [](BuildReplies& t) {
         t.building(BuildReplies::kPlayer, 10002, 1, Vec2(10, 10));
         auto* planned = t.building(BuildReplies::kPlayer, 10002, 0, Vec2(14, 14), false);
         planned->setPlanBuild(true);
         // Wipes the marks and then sets one that belongs to no building. After the reply (10, 10)
         // is back and (5, 5) is gone, which shows that the marks are rebuilt from nothing and not
         // added to.
         t.map->clearUnable();
         t.map->setUnabled(Vec2(5, 5));
         msg::build_move_reply r;
         *r.mutable_reply() = BuildReplies::ok();
         t.recv(33, r);
         EXPECT_TRUE(t.marked(Vec2(10, 10)));
         EXPECT_FALSE(t.marked(Vec2(14, 14)));
         EXPECT_FALSE(t.marked(Vec2(5, 5)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildReplies& t = *this;
    // Every case on an empty base.
    std::vector<CEntity*> all;
    // The units are gathered into a list of their own first, so removing them does not disturb the
    // container being walked.
    mgr->getAllUnit(-1, all, false);
    for (CEntity* e : all) mgr->removeUnit(e);
    frames.step();
    map->clearUnable();
    // Selection and creating flag are reset directly, because a case may end with a placement
    // still open, and that would turn away the next one.
    base->setUnitSelect(nullptr);
    base->m_bBuildCreating = false;
    IPublicData::m_produce_info.Clear();
    IPublicData::m_accCards.Clear();
    IPublicData::m_nGold = 0;
    base->m_nCastleID = 0;
    // Emptied after the removals, so that an event they might raise is not counted in the case.
    lua()->executeString("events = ''");
    c.run(t);
  }
}

// Once its 30 is sent, a placement ends with the answer to that 30 alone:
// the shop button, a second purchase and the answers to other buildings'
// 30s leave it as it is.
TEST_F(BuildReplies, AConfirmedPlacementEndsOnlyWithItsOwnReply) {
  struct Case {
    const char* name;
    bool refused;  // the awaited reply refuses the building
  };
  // Both outcomes run one after the other on the same base. The number of sent 30s is therefore
  // compared with its value at the start of the pass.
  for (const Case& c : {Case{"confirmed", false}, Case{"refused", true}}) {
    SCOPED_TRACE(c.name);
    lua()->executeString("events = ''");
    const size_t before = sent(30).size();
    CBuildingUnit* b = placedAndConfirmed(10002, Vec2(10, 10));
    const int localId = b->getEntityID();
    ASSERT_EQ(sent(30).size(), before + 1);

    // The shop button cancels nothing the server was asked for.
    engine::Node* shop = engine::Node::create();
    // The handler is given a bare node; with this name it takes the press for the shop button.
    shop->setName("btn_shop");
    base->selectEvent(shop, engine::ui::Widget::TouchEventType::ENDED);
    // A second purchase meanwhile is not placed: it goes, with one line.
    testsupport::LogCapture log;
    auto* second = building(kPlayer, 10001, 0, Vec2(20, 20), false);
    // The second purchase is thrown away by setBuildingUnit, so its id is noted beforehand. It is
    // of another kind, 10001, which lets a cancel event for it be told from one for the first
    // building.
    const int secondId = second->getEntityID();
    second->setPlanBuild(true);
    base->setBuildingUnit(second);
    EXPECT_EQ(log.count("awaits the reply to its creation"), 1u);
    // Another building's answers (a script confirmed it) end nothing either.
    auto* scripted = building(kPlayer, 10002, 0, Vec2(30, 30), false);
    scripted->setPlanBuild(true);
    base->buildStart(scripted);
    // A good answer for a building that is not the one being placed. The next reply is a refusal
    // for a local id that nothing here has. Neither may touch the waiting placement.
    recv(30, created(scripted->getEntityID(), 950));
    msg::build_create_reply other = created(4321, 0);
    *other.mutable_reply() = refused();
    recv(30, other);
    frames.step();
    EXPECT_EQ(byId(localId), b);
    EXPECT_EQ(mgr->getEntityByID(secondId), nullptr);
    EXPECT_EQ(events().find("cancel"), std::string::npos) << events();
    EXPECT_TRUE(base->isBuildCreating());
    EXPECT_EQ(selectedIds(), std::vector<int>{localId});
    // The first building's own 30 and the one from buildStart. The rejected purchase sent none.
    EXPECT_EQ(sent(30).size(), before + 2) << "its own and the scripted building's";

    // Its own answer ends the placement.
    msg::build_create_reply answer = created(localId, 900 + (c.refused ? 1 : 0));
    // The id filled in above does not matter in this pass, because the refusal removes the
    // building instead of renumbering it.
    if (c.refused) *answer.mutable_reply() = refused();
    recv(30, answer);
    frames.step();
    EXPECT_FALSE(base->isBuildCreating());
    EXPECT_TRUE(selectedIds().empty());
    if (c.refused) {
      EXPECT_EQ(byId(localId), nullptr);
    } else {
      EXPECT_EQ(byId(900), b);
    }
    // From then on a purchase is placed again.
    auto* next = building(kPlayer, 10002, 0, Vec2(14, 14), false);
    base->setBuildingUnit(next);
    EXPECT_EQ(selectedIds(), std::vector<int>{next->getEntityID()});
    // Cancelling closes this last placement, so that the next pass starts with none open. Its
    // event names 10002, and the check after it still looks for 10001 only.
    base->selectItemEvent(next->getBuildCancelBtn());
    EXPECT_EQ(events().find("cancel 10001"), std::string::npos) << events();
    // Both passes hand out 950, so the building that holds it must go or the second pass would
    // meet an id already taken. In the refused pass nothing has id 900, hence the null test.
    for (CBuildingUnit* gone : {byId(900), byId(950)})
      if (gone != nullptr) mgr->removeUnit(gone);
    frames.step();
  }
}

// The four directions are numbered 0 right, 1 below, 2 left, 3 above. The search starts opposite a
// neighbouring wall, or at 0 without one, and goes up through the numbers until a side is free.
// With walls left and right the right one decides: it starts at 2, finds that taken and goes on to
// 3, so (10, 6) gives (10, 5).
TEST_F(BuildReplies, TheNextWallPieceContinuesTheLine) {
  struct Case {
    const char* name;
    std::vector<Vec2> walls;   // offsets of wall pieces around the tile
    std::vector<Vec2> others;  // offsets of other buildings
    Vec2 expected;             // offset of the proposal, or `none` for the answer (0, 0)
  };
  // Marks the rows that expect no proposal. An offset of (0, 0) could be misread as the tile
  // itself, so a value that no row uses as a real offset is taken.
  const Vec2 none(99, 99);
  const std::vector<Case> cases = {
      {"alone: to the right", {}, {}, Vec2(1, 0)},
      {"a wall on the left: to the right", {Vec2(-1, 0)}, {}, Vec2(1, 0)},
      {"a wall above: below", {Vec2(0, -1)}, {}, Vec2(0, 1)},
      {"a wall on the right: to the left", {Vec2(1, 0)}, {}, Vec2(-1, 0)},
      {"a wall below: above", {Vec2(0, 1)}, {}, Vec2(0, -1)},
      {"walls left and right: the last found decides, then on round", {Vec2(-1, 0), Vec2(1, 0)}, {},
       Vec2(0, -1)},
      {"a wall on the left, the right taken: below", {Vec2(-1, 0)}, {Vec2(1, 0)}, Vec2(0, 1)},
      {"walls on all four sides: none",
       {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1)}, {}, none},
      {"every side taken by other buildings: none", {},
       {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1)}, none},
  };
  // Far enough from the origin that none of its neighbours is (0, 0), the answer for no free side.
  // A proposal and a refusal can therefore not be confused.
  const Vec2 tile(10, 6);
  for (const Case& c : cases) {
    std::vector<CBuildingUnit*> made;
    made.push_back(building(kPlayer, 30000, 1, tile));
    for (Vec2 at : c.walls) made.push_back(building(kPlayer, 30000, 1, tile + at));
    for (Vec2 at : c.others) made.push_back(building(kPlayer, 10002, 1, tile + at));
    const Vec2 got = base->randomRampartPos(tile);
    EXPECT_EQ(got, c.expected == none ? Vec2::ZERO : tile + c.expected) << c.name;
    // All rows use the same tile, so each one clears its buildings before the next is set up.
    for (CBuildingUnit* b : made) mgr->removeUnit(b);
    frames.step();
  }
  EXPECT_EQ(base->getAdjacentPos(tile, 0), Vec2(11, 6));
  EXPECT_EQ(base->getAdjacentPos(tile, 1), Vec2(10, 7));
  EXPECT_EQ(base->getAdjacentPos(tile, 2), Vec2(9, 6));
  EXPECT_EQ(base->getAdjacentPos(tile, 3), Vec2(10, 5));
  // A direction outside 0 to 3 gives the tile itself back, on either side of the range.
  EXPECT_EQ(base->getAdjacentPos(tile, 4), tile);
  EXPECT_EQ(base->getAdjacentPos(tile, -1), tile);
}

}  // namespace
