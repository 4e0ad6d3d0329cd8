// The legion defence-base editor on the real unit manager, a small base map
// and the buildings of reply 144: another player's base, the store bar, the
// wall flags and bosses, the errors of 144, 145 and 146, and the editing by
// injected touches stepped frame by frame, with every request read back at
// the loopback server.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "LBScreenKit.h"
#include "base/CBuildingMenu.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "legionbattle/RBBaseLayer.h"
#include "session/PlatformBridge.h"
#include "support/LogCapture.h"
#include "support/TmxFile.h"
#include "support/TouchInjector.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"
#include "support/TileScreen.h"

namespace {

using engine::Vec2;
using lbkit::deliver;
using Reply = msg::get_rb_base_build_reply;

constexpr int kMapIndex = 0;
// A uid that differs from basekit::kUid, so a reply built with it describes somebody else's base.
// Base() also picks the name "Tempest" for it.
constexpr int kOther = 777;
// Tiles per side of the square test map. The tests place, tap and drag on tiles up to 15, so a
// smaller side has to stay clear of those coordinates.
constexpr int kMapSide = 20;

// The kinds of these tests: a barracks, the boss hall 10017 (its boss one
// tile above), a wall piece, a ground boss 20001 and an air boss 20003.
const char kEntities[] =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"10009\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10017\" type=\"0\"><Tile value=\"0,0\"/><Place value=\"0,16\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"20001\" type=\"100\"><Place value=\"4,8\"/></Entity>"
    "<Entity id=\"20003\" type=\"103\"><Place value=\"0,30\"/></Entity>"
    "</EntityConfig>";

// Counts quit requests instead of passing them to a platform. A test creates it as a local and
// hands its address to setInstance, which is why TearDown puts the instance back to null.
class QuitRecorder : public PlatformBridge {
 public:
  void doSdkQuit(bool) override { ++quits; }
  int quits = 0;
};

// Fixture for the editor. A test builds a reply with Base(), Build() and store(), passes it to
// open(), then acts through tapTile() and dragTiles() while movesBy() or placesBy() collects the
// requests sent meanwhile. The scene, the frame stepper and the writable directory come from
// LBScreenTest, so its SetUp has to run first.
class RBBaseEditor : public lbkit::LBScreenTest {
 protected:
  void SetUp() override {
    LBScreenTest::SetUp();
    // The kinds are written before CUnitConfig is created again below. The config already in the
    // scene is taken out first, so the tests run against the one made after this file was in
    // place.
    env.writable().write("config/entity.xml", kEntities);
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    env.writable().write("base@" + std::to_string(kMapIndex) + ".tmx", testsupport::squareBaseTmx(kMapSide, GAME_RESOURCE_DIR "/map_ground@1.png"));
    // The camp removes the home base before it opens the editor.
    base->removeFromParent();
    // The node has just left the scene and may be gone, so the fixture's pointer is cleared and
    // nothing later reaches the old base through it.
    base = nullptr;
  }
  void TearDown() override {
    // Both values are static and outlive a test: the bridge may point to a recorder local to the
    // test body, and the opening test sets the battle type to 6. They are reset before the base
    // class tears down the scene.
    PlatformBridge::setInstance(nullptr);
    IPublicData::m_nBattleType = 0;
    LBScreenTest::TearDown();
  }

  // Makes one placed building at level 1. A flag of 0 is not written at all, so such an entry
  // reaches the editor with the field unset rather than set to zero.
  static msg::build_info Build(int id, int type, int x, int y, int flag = 0) {
    msg::build_info b;
    b.set_id(id);
    b.set_type(type);
    b.set_lv(1);
    b.set_posx(x);
    b.set_posy(y);
    if (flag != 0) b.set_flag(flag);
    return b;
  }
  // The smallest useful reply: a successful header, the target's details and a single barracks, id
  // 501, on tile (6, 6). Tests append more to it, so tile (6, 6) is taken in each base built from
  // here.
  static Reply Base(int uid) {
    Reply r;
    *r.mutable_reply() = lbkit::ok();
    r.set_target_uid(uid);
    r.set_target_lv(17);
    r.set_target_name(uid == basekit::kUid ? "Commander" : "Tempest");
    r.set_target_vip(3);
    r.set_target_rank(2);
    r.set_map_index(kMapIndex);
    *r.add_build_place_list() = Build(501, 10009, 6, 6);
    return r;
  }
  // Appends an entry to the store list. The order of calls matters to the tests: the first entry
  // of a kind gives its button the level shown, and placements use up entries in that order.
  static void store(Reply& r, int id, int type, int lv) {
    auto* e = r.add_build_store_list();
    e->set_id(id);
    e->set_type(type);
    e->set_lv(lv);
  }
  // Opens the editor as the game would see it: creation must send exactly one 144 request for the
  // reply's target uid, then the reply is delivered by hand and one frame runs. The uid is taken
  // from the reply, so request and answer cannot disagree. Returns null, with a failed
  // expectation, when no editor was made.
  RBBaseLayer* open(const Reply& reply) {
    RBBaseLayer* editor = nullptr;
    const auto asked = sentOf<msg::get_rb_base_build_send>(144, [&] {
      editor = RBBaseLayer::createWithUid(reply.target_uid());
    });
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr) return nullptr;
    EXPECT_EQ(asked.size(), 1u);
    // A missing request has already been reported by the size check; this guard keeps the uid
    // check from indexing an empty vector.
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].target_uid(), reply.target_uid());
    }
    deliver(editor, 144, reply);
    frames.step();
    return editor;
  }
  CTileMap* map() const { return CTileMap::getTileMap(); }
  // The result follows the map's current pan and zoom. Tests rely on this twice over: a tap still
  // hits its tile after the map has moved, and a changed result for a fixed tile proves that the
  // map did move.
  Vec2 screenOf(Vec2 tile) const { return testsupport::screenOfTile(map(), tile); }
  // Works back from the entity's position on the map, so it tells where the entity is drawn,
  // independently of the manager's lookup by tile.
  Vec2 tileOf(CEntity* e) const { return map()->convertMapToTileCoord(e->getPosition()); }
  CBuildingUnit* byId(int id) const { return CUnitMgr::buildingById(id); }
  CBuildingUnit* piece(RBBaseLayer*, int x, int y) {
    return CUnitMgr::getUnitMgr()->getBuildingByTile(Vec2(static_cast<float>(x), static_cast<float>(y)));
  }
  // Store buttons are found by a name built from the kind, for example "jzzs_tb_10009.png". A kind
  // without a button gives null through the cast. The troop view itself must exist, which is not
  // so on another player's base.
  CNodeButton* storeButton(RBBaseLayer* editor, int kind) {
    return dynamic_cast<CNodeButton*>(
        editor->getTroopView()->getChildByName(ShareFunction::formatInt("jzzs_tb_%d.png", kind)));
  }
  // The frame after the tap lets work that waits for the next update happen before the caller
  // checks the result.
  void tapTile(Vec2 tile) {
    touch.tap(screenOf(tile));
    frames.step();
  }
  // A finger from one tile to another in `steps` moves, lifted there.
  void dragTiles(Vec2 from, Vec2 to, int steps = 6) {
    // Both end points are computed before the finger goes down, so the target stays a fixed screen
    // point even if the map were to pan during the drag.
    touch.drag(screenOf(from), screenOf(to), steps);
    frames.step();
  }
  // Runs the action and returns the 145 requests sent during it, in order. An empty result is how
  // tests show that an edit was taken back without telling the server.
  std::vector<msg::rb_build_move_send> movesBy(const std::function<void()>& act) {
    return sentOf<msg::rb_build_move_send>(145, act);
  }
  std::vector<msg::rb_build_place_send> placesBy(const std::function<void()>& act) {
    return sentOf<msg::rb_build_place_send>(146, act);
  }
  // Counts the tip dialogs that are direct children of the scene and lie strictly above z; dialogs
  // nested deeper are not counted. Called with the editor's own z order, it tells whether an error
  // is shown over the editor.
  static size_t dialogsAbove(engine::Node* scene, int z) {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<CTipsLayer*>(child) != nullptr && child->getLocalZOrder() > z;
    return n;
  }

  testsupport::TouchInjector touch;
};

// ---- the opening and the base ------------------------------------------------

TEST_F(RBBaseEditor, OpeningLogsAsksForTheBaseAndKeepsTheUidBeforeAnyReply) {
  // The capture starts before the editor exists, since the two init lines are logged during its
  // creation.
  testsupport::LogCapture log;
  // Starts from a value other than 0, so the later check for 0 proves that opening the editor
  // resets it.
  IPublicData::m_nBattleType = 6;
  RBBaseLayer* editor = nullptr;
  const auto asked = sentOf<msg::get_rb_base_build_send>(144, [&] {
    editor = RBBaseLayer::createWithUid(kOther);
  });
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].uid(), basekit::kUid);
  EXPECT_EQ(asked[0].target_uid(), kOther);
  EXPECT_EQ(editor->getTargetUid(), kOther) << "known while waiting";
  EXPECT_EQ(editor->getParent(), scene);
  EXPECT_EQ(editor->getTag(), LAYER_TAG_RB_BATTLE);
  // The same constant serves as tag and as z order, which is why the error tests can pass it to
  // dialogsAbove as the height to beat.
  EXPECT_EQ(editor->getLocalZOrder(), LAYER_TAG_RB_BATTLE);
  EXPECT_EQ(IPublicData::m_nBattleType, 0);
  EXPECT_EQ(CUnitMgr::getUnitMgr(), editor->getUnitMgr());
  EXPECT_EQ(editor->getStoreBar(), nullptr) << "empty until the reply";
  EXPECT_EQ(log.count("before RBBaseLayer::init"), 1u);
  EXPECT_EQ(log.count("after RBBaseLayer::init"), 1u);
  editor->removeFromParent();
  // A frame passes before the destructor's line is counted, so a release put off to the end of the
  // frame is covered too.
  frames.step();
  EXPECT_EQ(log.count("~RBBaseLayer"), 1u);
}

// A foreign base is for viewing: the bar exists but is hidden, there is no troop view, and touches
// pan the map without selecting. The reply carries a store entry on purpose, so the hidden bar
// cannot be explained by an empty store.
TEST_F(RBBaseEditor, AnotherPlayersBaseHasNoStoreNothingSelectableAndABackButton) {
  Reply reply = Base(kOther);
  store(reply, 900, 10009, 1);
  // A leftover value from elsewhere in the game; delivering the base must bring it back to 0.
  IPublicData::m_nMaxTroops = 40;
  RBBaseLayer* editor = open(reply);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(IPublicData::m_nMaxTroops, 0);
  CBuildingUnit* barracks = byId(501);
  ASSERT_NE(barracks, nullptr);
  EXPECT_EQ(barracks->getCamp(), basekit::kUid) << "every building is the player's camp";
  EXPECT_EQ(tileOf(barracks), Vec2(6, 6));
  ASSERT_NE(editor->getStoreBar(), nullptr);
  EXPECT_FALSE(editor->getStoreBar()->isVisible());
  EXPECT_EQ(editor->getTroopView(), nullptr);
  EXPECT_NE(editor->getChildByName("btn_end"), nullptr);
  auto* name = dynamic_cast<engine::ui::Text*>(testsupport::findByName(editor, "name_lab"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "Tempest");
  tapTile(Vec2(6, 6));
  // Waits longer than the half second a hold needs, so neither the tap nor a late hold timer may
  // select the barracks.
  frames.advance(0.6);
  EXPECT_TRUE(editor->getSelectIds().empty());
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
  const Vec2 before = screenOf(Vec2(6, 6));
  // The drag starts on the empty tile (10, 10) and goes 40 points to the right. The map's shift is
  // read from where tile (6, 6) now lies on the screen.
  touch.drag(screenOf(Vec2(10, 10)), screenOf(Vec2(10, 10)) + Vec2(40, 0), 4);
  EXPECT_NE(screenOf(Vec2(6, 6)), before) << "the map pans";
  editor->removeFromParent();
}

// Four entries make two buttons: 901, 902 and 904 are of kind 10009 and give a count of 3 although
// their levels are 2, 3 and 2, while 903 is alone under 10017. The unplaced store still counts
// entries, hence 4.
TEST_F(RBBaseEditor, StoreEntriesOfOneKindShareAButtonAndKindsStand37Apart) {
  Reply reply = Base(basekit::kUid);
  store(reply, 901, 10009, 2);
  store(reply, 902, 10009, 3);
  store(reply, 903, 10017, 1);
  store(reply, 904, 10009, 2);
  RBBaseLayer* editor = open(reply);
  ASSERT_NE(editor->getTroopView(), nullptr);
  EXPECT_TRUE(editor->getStoreBar()->isVisible());
  EXPECT_EQ(editor->getTroopView()->getChildrenCount(), 2u);
  CNodeButton* barracks = storeButton(editor, 10009);
  CNodeButton* hall = storeButton(editor, 10017);
  ASSERT_NE(barracks, nullptr);
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(RBBaseLayer::itemNumGet(barracks), 3);
  EXPECT_EQ(RBBaseLayer::itemNumGet(hall), 1);
  EXPECT_EQ(userInt(barracks), 10009);
  auto* level = dynamic_cast<engine::ui::Text*>(barracks->getNodeNormal()->getChildByName("lv"));
  ASSERT_NE(level, nullptr);
  std::string two;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {2}, two);
  EXPECT_EQ(level->getString(), two) << "the first entry's level";
  auto* num = dynamic_cast<engine::ui::Text*>(barracks->getNodeNormal()->getChildByName("num"));
  EXPECT_EQ(num->getString(), "3");
  // Measured from the right edge of the first button to the left edge of the second, so the
  // distance does not depend on how wide the buttons are. The 37 points grow with the UI scale.
  const float gap = hall->getBoundingBox().getMinX() - barracks->getBoundingBox().getMaxX();
  EXPECT_FLOAT_EQ(gap, 37 * uiScale());
  EXPECT_EQ(editor->getUnplacedStore().size(), 4);
  EXPECT_NE(editor->getStoreBar()->getChildByName("new_build"), nullptr);
  editor->removeFromParent();
}

// On the player's own base the troop view is created even with nothing in the store, unlike on
// another player's base, where it is null. It just has no children.
TEST_F(RBBaseEditor, AnEmptyStoreShowsNoButtonAndNoMark) {
  RBBaseLayer* editor = open(Base(basekit::kUid));
  ASSERT_NE(editor->getTroopView(), nullptr);
  EXPECT_EQ(editor->getTroopView()->getChildrenCount(), 0u);
  EXPECT_EQ(editor->getStoreBar()->getChildByName("new_build"), nullptr);
  editor->removeFromParent();
}

// The flag needs both a wall kind and a set flag. Piece 601 lacks the flag, 602 has both, and 603
// is a flagged barracks that must stay bare.
TEST_F(RBBaseEditor, OnlyFlaggedWallPiecesCarryTheFlag) {
  Reply reply = Base(basekit::kUid);
  *reply.add_build_place_list() = Build(601, 30000, 8, 8, 0);
  *reply.add_build_place_list() = Build(602, 30000, 9, 8, 1);
  *reply.add_build_place_list() = Build(603, 10009, 12, 12, 1);
  RBBaseLayer* editor = open(reply);
  struct Case {
    int id;
    bool flag;
  };
  for (const Case& c : {Case{601, false}, Case{602, true}, Case{603, false}}) {
    SCOPED_TRACE(c.id);
    CBuildingUnit* b = byId(c.id);
    ASSERT_NE(b, nullptr);
    engine::Node* flag = b->getChildByName("wall_flag");
    EXPECT_EQ(flag != nullptr, c.flag);
    if (flag != nullptr) {
      EXPECT_EQ(flag->getLocalZOrder(), 2000);
    }
  }
  editor->removeFromParent();
}

// Three boss entries go in: one at hall 10017, an exact repeat, and one at a hall kind the base
// does not have. The repeat takes the place of the first, in the list and among the units, so two
// remain of each.
TEST_F(RBBaseEditor, BossesStandAtTheirHallAndARepeatedHallReplacesTheFirst) {
  Reply reply = Base(basekit::kUid);
  *reply.add_build_place_list() = Build(610, 10017, 10, 10);
  auto* first = reply.add_bosses();
  first->set_id(20001);
  first->set_lv(1);
  first->set_hp(100);
  first->set_uid(0);
  first->set_build_id(10017);
  *reply.add_bosses() = *first;
  auto* stray = reply.add_bosses();
  *stray = *first;
  stray->set_build_id(10015);  // no such hall on this base
  RBBaseLayer* editor = open(reply);
  ASSERT_EQ(editor->getBossList().size(), 2u);
  EXPECT_EQ(editor->getBossList()[0].nameId, 10017);
  EXPECT_EQ(CUnitMgr::getUnitMgr()->getEntityByNameID(20001).size(), 2u) << "the first replaced";
  CEntity* boss = CUnitMgr::getUnitMgr()->getEntityByID(editor->getBossList()[0].entityId);
  ASSERT_NE(boss, nullptr);
  // The offset (0, 16) is the hall kind's Place value from kEntities, not the boss's own (4, 8).
  // The boss's own offset comes into play once the hall is moved, as a later test shows.
  EXPECT_EQ(boss->getPosition(), byId(610)->getPosition() + Vec2(0, 16));
  EXPECT_GE(boss->getLocalZOrder(), 1000);
  CEntity* lost = CUnitMgr::getUnitMgr()->getEntityByID(editor->getBossList()[1].entityId);
  ASSERT_NE(lost, nullptr);
  // A boss without its hall is still created and listed, but it stays at the map's origin.
  EXPECT_EQ(lost->getPosition(), Vec2(0, 0));
  editor->removeFromParent();
}

// The count reads 0 straight after itemNumSet; the label and the look of the button are checked a
// frame later.
TEST_F(RBBaseEditor, ACountOfZeroRemovesTheLabelAndGreysTheButton) {
  Reply reply = Base(basekit::kUid);
  store(reply, 901, 10009, 1);
  RBBaseLayer* editor = open(reply);
  CNodeButton* button = storeButton(editor, 10009);
  ASSERT_NE(button, nullptr);
  RBBaseLayer::itemNumSet(button, 0);
  EXPECT_EQ(RBBaseLayer::itemNumGet(button), 0);
  frames.step();
  EXPECT_EQ(button->getNodeNormal()->getChildByName("num"), nullptr);
  auto* normal = dynamic_cast<engine::Sprite*>(button->getNodeNormal());
  ASSERT_NE(normal, nullptr);
  EXPECT_NE(normal->getGLProgram(), nullptr) << "grey";
  // Both helpers accept a missing button: setting does nothing and reading gives 0, so callers may
  // pass on a failed lookup.
  RBBaseLayer::itemNumSet(nullptr, 3);
  EXPECT_EQ(RBBaseLayer::itemNumGet(nullptr), 0);
  editor->removeFromParent();
}

// KEY_ENTER is the control case and must not quit. KEY_BACK and KEY_BACKSPACE each quit once, and
// the offline time is saved on the way.
TEST_F(RBBaseEditor, TheBackKeysStoreTheOfflineTimeAndQuit) {
  QuitRecorder host;
  PlatformBridge::setInstance(&host);
  RBBaseLayer* editor = open(Base(basekit::kUid));
  editor->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_ENTER, nullptr);
  EXPECT_EQ(host.quits, 0);
  editor->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK, nullptr);
  EXPECT_EQ(host.quits, 1);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time"),
            static_cast<int>(engine::Clock::wallSeconds()));
  editor->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACKSPACE, nullptr);
  EXPECT_EQ(host.quits, 2);
  editor->removeFromParent();
}

TEST_F(RBBaseEditor, TheGoneEditorsManagerAndMapAreNoLongerCurrent) {
  RBBaseLayer* editor = open(Base(basekit::kUid));
  ASSERT_EQ(CUnitMgr::getUnitMgr(), editor->getUnitMgr());
  ASSERT_EQ(CTileMap::getTileMap(), editor->getTileMap());
  // The extra reference keeps the editor alive after it leaves the scene. The current manager and
  // map must therefore be given up on leaving, not first in the destructor.
  auto held = engine::hold(editor);
  editor->removeFromParent();
  EXPECT_EQ(CUnitMgr::getUnitMgr(), nullptr);
  EXPECT_EQ(CTileMap::getTileMap(), nullptr);
}

TEST_F(RBBaseEditor, BadBytesLogParseErrorAndOtherCommandsAreIgnored) {
  testsupport::LogCapture log;
  RBBaseLayer* editor = open(Base(basekit::kUid));
  // Each byte has its high bit set, so a protobuf varint starting here never ends and parsing
  // fails for whichever message type is tried.
  const std::string junk = "\xff\xff\xff";
  for (int cmd : {144, 145, 146})
    editor->msgRecvCallbacks(cmd, const_cast<char*>(junk.data()), static_cast<int>(junk.size()));
  EXPECT_EQ(log.count("parseError"), 3u);
  // The body is a complete, valid base reply, so the command number alone is what makes the editor
  // pass over it.
  deliver(editor, 147, Base(basekit::kUid));
  EXPECT_EQ(byId(501) != nullptr, true);
  editor->removeFromParent();
}

// ---- errors ------------------------------------------------------------------

TEST_F(RBBaseEditor, An144ErrorShowsAboveTheEditorAndGoesBackToTheHomeBase) {
  testsupport::LogCapture log;
  RBBaseLayer* editor = RBBaseLayer::createWithUid(basekit::kUid);
  Reply failed;
  failed.mutable_reply()->set_err_no(77);
  failed.mutable_reply()->set_err_msg("no base");
  deliver(editor, 144, failed);
  EXPECT_EQ(log.count("base_info_reply reply.err_no() != 0"), 1u);
  // The dialog hangs on the scene rather than on the editor, so it does not go away with the
  // editor in the frames that follow.
  EXPECT_EQ(dialogsAbove(scene, LAYER_TAG_RB_BATTLE), 1u);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_RB_BATTLE), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr) << "a new home base";
}

// Error 2005 is treated apart from others such as 77: after the same two frames the editor is
// still the one in the scene and no home base was made.
TEST_F(RBBaseEditor, TheRestartCodeLeavesTheEditorToTheRestart) {
  RBBaseLayer* editor = RBBaseLayer::createWithUid(basekit::kUid);
  Reply failed;
  failed.mutable_reply()->set_err_no(2005);
  deliver(editor, 144, failed);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_RB_BATTLE), editor);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  editor->removeFromParent();
}

// A move shows at once, before the server answers. A refusal must undo it in both places that know
// it: the building's position and the manager's lookup by tile, where (6, 6) finds the barracks
// again and (9, 7) finds nothing.
TEST_F(RBBaseEditor, An145ErrorPutsTheMovedBuildingsBack) {
  RBBaseLayer* editor = open(Base(basekit::kUid));
  CBuildingUnit* barracks = byId(501);
  // Selecting first makes the drag carry the building; with nothing selected, a drag pans the map.
  editor->setUnitSelect(barracks);
  const auto moves = movesBy([&] { dragTiles(Vec2(6, 6), Vec2(9, 7)); });
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(tileOf(barracks), Vec2(9, 7));
  msg::build_move_reply failed;
  failed.mutable_reply()->set_err_no(9);
  deliver(editor, 145, failed);
  EXPECT_EQ(tileOf(barracks), Vec2(6, 6));
  EXPECT_FALSE(barracks->isMoving());
  EXPECT_EQ(CUnitMgr::getUnitMgr()->getBuildingByTile(Vec2(6, 6)), barracks);
  EXPECT_EQ(CUnitMgr::getUnitMgr()->getBuildingByTile(Vec2(9, 7)), nullptr);
  EXPECT_EQ(dialogsAbove(scene, LAYER_TAG_RB_BATTLE), 1u);
  editor->removeFromParent();
}

// An error reply may undo something only if a request is open. Here neither a move nor a placement
// was sent, so both replies are logged and dropped, without a dialog.
TEST_F(RBBaseEditor, RepliesNoMoveOrPlacementAwaitsChangeNothing) {
  testsupport::LogCapture log;
  Reply reply = Base(basekit::kUid);
  store(reply, 901, 10009, 1);
  RBBaseLayer* editor = open(reply);
  CBuildingUnit* barracks = byId(501);
  ASSERT_NE(barracks, nullptr);
  // The selection matters: a refused placement removes the building just placed, which is the
  // selected one at that time. A stray 146 must not remove the standing building 501 merely
  // because it is selected.
  editor->setUnitSelect(barracks);
  msg::rb_build_place_reply refused;
  refused.mutable_reply()->set_err_no(5);
  deliver(editor, 146, refused);
  msg::build_move_reply moveRefused;
  moveRefused.mutable_reply()->set_err_no(9);
  deliver(editor, 145, moveRefused);
  frames.step();
  EXPECT_EQ(byId(501), barracks) << "the standing building the server holds stays";
  EXPECT_EQ(editor->getSelectIds(), std::vector<int>{501});
  EXPECT_EQ(tileOf(barracks), Vec2(6, 6));
  EXPECT_EQ(editor->getUnplacedStore().size(), 1);
  EXPECT_EQ(dialogsAbove(scene, LAYER_TAG_RB_BATTLE), 0u) << "no error shown";
  EXPECT_EQ(log.count("RBBaseLayer: reply 146 with no placement waiting, ignored"), 1u);
  EXPECT_EQ(log.count("RBBaseLayer: reply 145 with no move waiting, ignored"), 1u);
  editor->removeFromParent();
}

// Placing acts ahead of the server: after the tap building 901 stands, the count is 0, the store
// is empty and the "new_build" mark is gone. The refusal has to reverse each of these and clear
// the selection.
TEST_F(RBBaseEditor, An146ErrorRemovesTheBuildingAndGivesTheEntryBack) {
  Reply reply = Base(basekit::kUid);
  store(reply, 901, 10009, 1);
  RBBaseLayer* editor = open(reply);
  CNodeButton* button = storeButton(editor, 10009);
  editor->selectItemEvent(button);
  ASSERT_EQ(placesBy([&] { tapTile(Vec2(12, 12)); }).size(), 1u);
  ASSERT_NE(byId(901), nullptr);
  EXPECT_EQ(RBBaseLayer::itemNumGet(button), 0);
  EXPECT_EQ(editor->getUnplacedStore().size(), 0);
  frames.step();
  EXPECT_EQ(editor->getStoreBar()->getChildByName("new_build"), nullptr);
  msg::rb_build_place_reply failed;
  failed.mutable_reply()->set_err_no(5);
  deliver(editor, 146, failed);
  frames.step();
  EXPECT_EQ(byId(901), nullptr);
  EXPECT_TRUE(editor->getSelectIds().empty());
  EXPECT_EQ(editor->getUnplacedStore().size(), 1);
  EXPECT_EQ(RBBaseLayer::itemNumGet(button), 1);
  // The label was removed when the count fell to 0, so it has to be made anew here, not just given
  // another text.
  auto* num = dynamic_cast<engine::ui::Text*>(button->getNodeNormal()->getChildByName("num"));
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->getString(), "1");
  EXPECT_EQ(dialogsAbove(scene, LAYER_TAG_RB_BATTLE), 1u);
  // The dialog above takes the touches until it is closed; then the entry
  // serves again.
  pressDialog("ok_btn");
  // The button is not pressed again: it is still the chosen one, and the returned entry makes the
  // next tap on the ground a placement.
  EXPECT_EQ(placesBy([&] { tapTile(Vec2(12, 12)); }).size(), 1u);
  editor->removeFromParent();
}

// ---- editing by touch ----------------------------------------------------------

TEST_F(RBBaseEditor, ANearMissTapPicksTheWallPieceAboveOrLeft) {
  struct Case {
    std::vector<Vec2> walls;
    Vec2 picked;  // (0, 0): none
  };
  // All cases test a tap on tile (5, 7). Pieces at (5, 6), (4, 6) and (4, 7), one less in y, in
  // both or in x, are picked up, with (5, 6) winning over (4, 6). Pieces at (6, 7) and (5, 8) lie
  // on the other side and are left alone.
  const Case cases[] = {
      {{Vec2(5, 6), Vec2(4, 6)}, Vec2(5, 6)},
      {{Vec2(4, 6)}, Vec2(4, 6)},
      {{Vec2(4, 7)}, Vec2(4, 7)},
      {{Vec2(6, 7)}, Vec2(0, 0)},
      {{Vec2(5, 8)}, Vec2(0, 0)},
  };
  RBBaseLayer* editor = open(Base(basekit::kUid));
  for (const Case& c : cases) {
    std::vector<CEntity*> made;
    for (const Vec2& w : c.walls)
      made.push_back(CUnitMgr::getUnitMgr()->createBuildingUnit(
          basekit::kUid, 30000, 1, map()->convertTileToMapCoord(w), 0, true));
    CBuildingUnit* got = editor->trySelectUnit(Vec2(5, 7));
    if (c.picked == Vec2(0, 0)) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(tileOf(got), c.picked);
    }
    // Each case's walls are removed again, since a leftover piece next to (5, 7) would be picked
    // in the next one.
    for (CEntity* e : made) CUnitMgr::getUnitMgr()->removeUnit(e);
  }
  editor->removeFromParent();
}

TEST_F(RBBaseEditor, ATapSelectsAHoldSelectsAtHalfASecondAndAPanSelectsNothing) {
  RBBaseLayer* editor = open(Base(basekit::kUid));
  CBuildingUnit* barracks = byId(501);
  tapTile(Vec2(6, 6));
  EXPECT_EQ(editor->getSelectIds(), std::vector<int>{501});
  EXPECT_NE(CBuildingMenu::getMenu(), nullptr);
  EXPECT_TRUE(barracks->isBaseInfoVisible());
  EXPECT_FALSE(map()->getUnableMarks().empty());
  // A tap on free ground drops the selection and closes the menu with it.
  tapTile(Vec2(14, 14));
  EXPECT_TRUE(editor->getSelectIds().empty());
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);

  touch.began(0, screenOf(Vec2(6, 6)));
  // After 29 frames the hold is not yet due; the next one makes 30, half a second at sixty frames
  // a second, and selects while the finger is still down.
  frames.stepFrames(29);
  EXPECT_TRUE(editor->getSelectIds().empty());
  frames.step();
  EXPECT_EQ(editor->getSelectIds(), std::vector<int>{501}) << "before the finger lifts";
  // Held, then moved: the building follows without a second touch.
  const auto moves = movesBy([&] {
    touch.moved(0, screenOf(Vec2(8, 6)));
    touch.moved(0, screenOf(Vec2(9, 6)));
    touch.ended(0, screenOf(Vec2(9, 6)));
  });
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(tileOf(barracks), Vec2(9, 6));

  editor->setUnitSelect(nullptr);
  const Vec2 start = screenOf(Vec2(14, 14));
  const Vec2 before = screenOf(Vec2(6, 6));
  touch.began(0, start);
  touch.moved(0, start + Vec2(6, 0));
  EXPECT_NE(screenOf(Vec2(6, 6)), before) << "six points pan";
  // The finger lifts over the barracks, which by now stands on (9, 6). Since this touch has
  // already panned, it counts neither as a tap nor as the start of a hold, even after 0.6 seconds.
  touch.ended(0, screenOf(Vec2(9, 6)));
  frames.advance(0.6);
  EXPECT_TRUE(editor->getSelectIds().empty());
  editor->removeFromParent();
}

TEST_F(RBBaseEditor, ADragToFreeGroundSendsOneMoveAndToATakenTileGoesBack) {
  Reply reply = Base(basekit::kUid);
  *reply.add_build_place_list() = Build(502, 10009, 12, 6);
  RBBaseLayer* editor = open(reply);
  CBuildingUnit* barracks = byId(501);
  editor->setUnitSelect(barracks);
  const auto moves = movesBy([&] { dragTiles(Vec2(6, 6), Vec2(8, 9)); });
  ASSERT_EQ(moves.size(), 1u);
  // This is the legion's id and only happens to equal the building's. The placement test reads 501
  // here as well, for building 901.
  EXPECT_EQ(moves[0].legion_id(), 501);
  ASSERT_EQ(moves[0].moves_size(), 1);
  EXPECT_EQ(moves[0].moves(0).id(), 501);
  EXPECT_EQ(moves[0].moves(0).type(), 10009);
  EXPECT_EQ(moves[0].moves(0).posx(), 8);
  EXPECT_EQ(moves[0].moves(0).posy(), 9);
  // Tile (12, 6) belongs to building 502. The barracks returns to (8, 9), where it last settled,
  // and not to (6, 6), where the reply put it.
  const auto none = movesBy([&] { dragTiles(Vec2(8, 9), Vec2(12, 6)); });
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(tileOf(barracks), Vec2(8, 9));
  EXPECT_FALSE(barracks->isMoving());
  editor->removeFromParent();
}

TEST_F(RBBaseEditor, AWallRunMovesWholeOrGoesBackWhole) {
  Reply reply = Base(basekit::kUid);
  for (int i = 0; i < 3; ++i) *reply.add_build_place_list() = Build(700 + i, 30000, 8 + i, 12);
  *reply.add_build_place_list() = Build(710, 10009, 12, 14);
  RBBaseLayer* editor = open(reply);
  std::vector<CBuildingUnit*> run = {byId(700), byId(701), byId(702)};
  editor->setMultiSelect(run);
  // Two down: the last piece would land on the barracks at (12, 14)... no:
  // two right and two down puts piece 702 on (12, 14).
  const Vec2 from = screenOf(Vec2(8, 12));
  const Vec2 to = screenOf(Vec2(10, 14));
  // The touches are injected one by one, not through dragTiles, so that the pieces can be checked
  // before the finger lifts. One blocked piece marks all three as misplaced, although two of them
  // are over free tiles.
  auto none = movesBy([&] {
    touch.began(0, from);
    touch.moved(0, from + (to - from) * 0.5f);
    touch.moved(0, to);
    for (CBuildingUnit* p : run) EXPECT_FALSE(p->canBerth()) << "all misplaced";
    touch.ended(0, to);
  });
  EXPECT_TRUE(none.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tileOf(run[i]), Vec2(8.f + i, 12));
  // Moves the run three rows up onto free ground. The three pieces travel in one request, in the
  // order of the run, so the server never sees a half-moved wall.
  const auto moves = movesBy([&] { dragTiles(Vec2(8, 12), Vec2(8, 9)); });
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(moves[0].moves_size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(moves[0].moves(i).id(), 700 + i);
    EXPECT_EQ(moves[0].moves(i).posx(), 8 + i);
    EXPECT_EQ(moves[0].moves(i).posy(), 9);
  }
  editor->removeFromParent();
}

TEST_F(RBBaseEditor, ATurnedWallRunSettledByATapElsewhereIsSentInOneMove) {
  Reply reply = Base(basekit::kUid);
  for (int i = 0; i < 3; ++i) *reply.add_build_place_list() = Build(700 + i, 30000, 8 + i, 12);
  RBBaseLayer* editor = open(reply);
  tapTile(Vec2(9, 12));
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  // The menu's handler is called directly, as a finished press would do. Child 13 widens the
  // selection from the tapped piece to the whole run, and child 14, used below, turns that run.
  CBuildingMenu::getMenu()->selectItemEvent(CBuildingMenu::getMenu()->getChildByTag(13),
                                            engine::ui::Widget::TouchEventType::ENDED);
  ASSERT_EQ(editor->getSelectIds().size(), 3u);
  engine::Node* turn = CBuildingMenu::getMenu()->getChildByTag(14);
  ASSERT_NE(turn, nullptr);
  CBuildingMenu::getMenu()->selectItemEvent(turn, engine::ui::Widget::TouchEventType::ENDED);
  // The turned run is sent when a tap elsewhere settles it. It pivots on the middle piece, so (8,
  // 12), (9, 12) and (10, 12) become (9, 11), (9, 12) and (9, 13).
  const auto moves = movesBy([&] { tapTile(Vec2(15, 15)); });
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(moves[0].moves_size(), 3);
  for (int i = 0; i < 3; ++i) {
    const Vec2 at = tileOf(byId(700 + i));
    EXPECT_EQ(moves[0].moves(i).id(), 700 + i);
    EXPECT_EQ(moves[0].moves(i).posx(), static_cast<int>(at.x));
    EXPECT_EQ(moves[0].moves(i).posy(), static_cast<int>(at.y));
    EXPECT_EQ(at.x, 9) << "a column now";
  }
  editor->removeFromParent();
}

// The selection's jump runs 0.2 s of game time and lifts every piece while it
// runs; however much of it has passed when the tap settles the run, the
// whole turned run is sent, each piece on its tile, and a run turned back
// where it stood sends nothing.
TEST_F(RBBaseEditor, ATurnedWallRunIsSentWholeHoweverFarTheSelectionJumpHasRun) {
  // The first three waits end while the 0.2 second jump is still running, the last two after it is
  // over.
  for (const float waited : {0.0f, 0.05f, 0.1f, 0.25f, 1.0f}) {
    SCOPED_TRACE(waited);
    Reply reply = Base(basekit::kUid);
    for (int i = 0; i < 3; ++i) *reply.add_build_place_list() = Build(700 + i, 30000, 8 + i, 12);
    RBBaseLayer* editor = open(reply);
    // A failed ASSERT inside the lambda leaves the lambda only, so the test body goes on and
    // reports its own checks as well. Tile (9, 12) fits both rounds, because the middle piece
    // stays there when the run turns.
    auto selectAndTurn = [&](int turns) {
      tapTile(Vec2(9, 12));
      ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
      CBuildingMenu::getMenu()->selectItemEvent(CBuildingMenu::getMenu()->getChildByTag(13),
                                                engine::ui::Widget::TouchEventType::ENDED);
      ASSERT_EQ(editor->getSelectIds().size(), 3u);
      for (int t = 0; t < turns; ++t) {
        engine::Node* turn = CBuildingMenu::getMenu()->getChildByTag(14);
        ASSERT_NE(turn, nullptr);
        CBuildingMenu::getMenu()->selectItemEvent(turn, engine::ui::Widget::TouchEventType::ENDED);
      }
      frames.advance(waited);
    };
    selectAndTurn(1);
    // Game time stands still while the request goes out.
    const auto moves = sentOf<msg::rb_build_move_send>(145, [&] { tapTile(Vec2(15, 15)); }, 0);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(moves[0].moves_size(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(moves[0].moves(i).id(), 700 + i);
      EXPECT_EQ(moves[0].moves(i).posx(), 9);
      EXPECT_EQ(moves[0].moves(i).posy(), 11 + i);
      EXPECT_EQ(tileOf(byId(700 + i)), Vec2(9, 11.f + i));
    }
    // Longer than the jump, so the second round starts with the pieces at rest.
    frames.advance(0.5);
    // Turned twice: every piece stands where it stood.
    selectAndTurn(2);
    EXPECT_TRUE(sentOf<msg::rb_build_move_send>(145, [&] { tapTile(Vec2(15, 15)); }, 0).empty());
    // Checked piece by piece: a half turn that swapped 700 and 702 would cover the same column and
    // still be wrong.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tileOf(byId(700 + i)), Vec2(9, 11.f + i));
    editor->removeFromParent();
    frames.step();
  }
}

// Follows one button until its entries run out: 901 goes to the tapped tile, 902 to a neighbour
// because its tile is not allowed, and a third tap places nothing.
TEST_F(RBBaseEditor, PlacementsTakeTheTileOrTheSmallestRingsFirstFreeTile) {
  Reply reply = Base(basekit::kUid);
  store(reply, 901, 10009, 1);
  store(reply, 902, 10009, 1);
  RBBaseLayer* editor = open(reply);
  CNodeButton* button = storeButton(editor, 10009);
  ASSERT_NE(button, nullptr);
  editor->selectItemEvent(button);
  EXPECT_TRUE(button->getNodeNormal()->getChildByName("select")->isVisible());
  auto first = placesBy([&] { tapTile(Vec2(12, 12)); });
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id(), 901);
  EXPECT_EQ(first[0].posx(), 12);
  EXPECT_EQ(first[0].posy(), 12);
  EXPECT_EQ(first[0].legion_id(), 501);
  EXPECT_EQ(tileOf(byId(901)), Vec2(12, 12));
  // The new building stays selected until the server answers; the successful reply below clears
  // the selection. The mark on the bar remains then, as 902 is still in the store.
  EXPECT_EQ(editor->getSelectIds(), std::vector<int>{901});
  msg::rb_build_place_reply ok;
  *ok.mutable_reply() = lbkit::ok();
  deliver(editor, 146, ok);
  EXPECT_TRUE(editor->getSelectIds().empty());
  EXPECT_NE(editor->getStoreBar()->getChildByName("new_build"), nullptr);
  // Off the building area at (1, 5): ring 1's first tile that fits, (2, 4).
  auto second = placesBy([&] { tapTile(Vec2(1, 5)); });
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].id(), 902);
  EXPECT_EQ(second[0].posx(), 2);
  EXPECT_EQ(second[0].posy(), 4);
  EXPECT_EQ(tileOf(byId(902)), Vec2(2, 4));
  frames.step();
  EXPECT_EQ(button->getNodeNormal()->getChildByName("num"), nullptr);
  EXPECT_NE(dynamic_cast<engine::Sprite*>(button->getNodeNormal())->getGLProgram(), nullptr);
  EXPECT_EQ(editor->getStoreBar()->getChildByName("new_build"), nullptr);
  // A count of 0: the next tap is an ordinary tap.
  deliver(editor, 146, ok);
  EXPECT_TRUE(placesBy([&] { tapTile(Vec2(14, 14)); }).empty());
  editor->removeFromParent();
}

// Both bosses belong to the hall that moves from (10, 10) to (13, 11). The ground kind is set down
// beside it at once, while the air kind gets a goal and travels there.
TEST_F(RBBaseEditor, AMovedBossHallTakesItsGroundBossAlongAndItsAirBossFlies) {
  for (int boss : {20001, 20003}) {
    SCOPED_TRACE(boss);
    Reply reply = Base(basekit::kUid);
    *reply.add_build_place_list() = Build(610, 10017, 10, 10);
    auto* b = reply.add_bosses();
    b->set_id(boss);
    b->set_lv(1);
    b->set_hp(100);
    b->set_uid(0);
    b->set_build_id(10017);
    RBBaseLayer* editor = open(reply);
    ASSERT_EQ(editor->getBossList().size(), 1u);
    CEntity* unit = CUnitMgr::getUnitMgr()->getEntityByID(editor->getBossList()[0].entityId);
    ASSERT_NE(unit, nullptr);
    editor->setUnitSelect(byId(610));
    ASSERT_EQ(movesBy([&] { dragTiles(Vec2(10, 10), Vec2(13, 11)); }).size(), 1u);
    const Vec2 hall = byId(610)->getPosition();
    if (boss == 20001) {
      EXPECT_EQ(tileOf(unit), map()->convertMapToTileCoord(hall + Vec2(4, 8)))
          << "at the hall with the boss's own offset";
      // The order is taken from the boss's new position and raised by 1000, so it must be worked
      // out again after each move.
      EXPECT_EQ(unit->getLocalZOrder(), map()->getOrderByPoint(unit->getPosition()) + 1000);
    } else {
      const CEntity::GOAL* goal = unit->getCurrentGoal();
      ASSERT_NE(goal, nullptr);
      EXPECT_EQ(goal->type, CEntity::GOAL_GOTO) << "it flies to the hall";
      // Compared as tiles, so a goal point that is offset a little within the hall's tile still
      // passes.
      EXPECT_EQ(map()->convertMapToTileCoord(goal->point), tileOf(byId(610)));
    }
    editor->removeFromParent();
    // The old editor is given a frame to go before the next round opens another with its own
    // manager and map.
    frames.step();
  }
}

// Two fingers spread evenly about (640, 360), from 80 points apart to 160 and then 240. The scale
// must grow, and lifting both fingers must not pass for a tap that selects something.
TEST_F(RBBaseEditor, APinchZooms) {
  RBBaseLayer* editor = open(Base(basekit::kUid));
  const float before = map()->getScaleMap();
  const Vec2 c(640, 360);
  touch.began({{0, c + Vec2(-40, 0)}, {1, c + Vec2(40, 0)}});
  touch.moved({{0, c + Vec2(-80, 0)}, {1, c + Vec2(80, 0)}});
  touch.moved({{0, c + Vec2(-120, 0)}, {1, c + Vec2(120, 0)}});
  touch.ended({{0, c + Vec2(-120, 0)}, {1, c + Vec2(120, 0)}});
  EXPECT_GT(map()->getScaleMap(), before);
  EXPECT_TRUE(editor->getSelectIds().empty());
  editor->removeFromParent();
}

}  // namespace
