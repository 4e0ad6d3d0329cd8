// The home base's reply switch: the login chain as the server sees it, the
// player information and its HUD buttons, the VIP push, the map change, the
// parse-failure rule, and the troop, purchase, reward, rank and resource-draw
// replies. Replies go straight into the receiver; the requests they make are
// read back at the loopback server.
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "base/AttackTipLayer.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/ShiledBaseLayer.h"
#include "battlesim/CEntity.h"
#include "buildings/TechCenterLayer.h"
#include "engine/ui/ListView.h"
#include "widgets/UserInt.h"
#include "buildings/TroopsProduceLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "progression/CMedalLayer.h"
#include "progression/CMilitaryRankLayer.h"
#include "progression/CResTransitionLayer.h"
#include "session/CLoadingLayer.h"
#include "session/PlatformBridge.h"
#include "social/CChatLayer.h"
#include "social/UserInfoLayer.h"
#include "support/LogCapture.h"
#include "widgets/CAnimation.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;

// Builds the result part that the replies carry. The cases use 0 for success and other numbers for
// a refusal. The message is set only when the text is not empty, so a plain Result(0) leaves
// err_msg absent rather than present and empty.
msg::msg_reply Result(int err, const char* text = "") {
  msg::msg_reply r;
  r.set_err_no(err);
  if (*text) r.set_err_msg(text);
  return r;
}

// Stands in for the platform side and keeps each role report as one string. A case can then
// compare the whole list at once, which checks the number of reports as well as their arguments.
class RecordingHost : public PlatformBridge {
 public:
  // Only the uid, the level and the registered flag are kept; the other arguments are dropped. Uid
  // 5150 at level 3 with flag 0 becomes "role 5150 3 0".
  void doSdkLoginRole(const std::string&, int, int uid, const std::string&, int level,
                      const std::string&, int, int registered) override {
    calls.push_back("role " + std::to_string(uid) + " " + std::to_string(level) + " " +
                    std::to_string(registered));
  }
  // Leaves no entry in calls, so a level change cannot disturb the comparison of role reports.
  void doSdkUpgrade(int) override {}
  std::vector<std::string> calls;
};

// Serves as the open chat panel in the session case, which reads its clear count. It has to be
// gone again before the case that expects findChatLayer() to return null.
class ChatPeer : public CChatLayer {
 public:
  static ChatPeer* make() {
    auto* chat = engine::createNode<ChatPeer>();
    return chat;
  }
};

// The using lines make these members public here, which the case lambdas rely on. They reach the
// fixture through a BaseReplies reference, and C++ gives a derived test class no protected access
// through a reference to its base type.
class BaseReplies : public BaseTest {
 public:
  using BaseTest::cmdsSentBy;
  using BaseTest::hud;
  using BaseTest::promptsOf;
  using BaseTest::recv;
  using BaseTest::scene;
  using BaseTest::sentBy;
  using BaseTest::touch;

 protected:
  // The order matters: the troop table, the host and the emptied statics are in place before
  // makeBase() builds the base on them. The IPublicData and CPromptMsg members are static, so
  // without the resets they would carry values over from an earlier test.
  void SetUp() override {
    BaseTest::SetUp();
    addTable(CCorpsData::create());
    // Only the address of a fixture member is registered, so TearDown has to take it back before
    // the fixture is destroyed.
    PlatformBridge::setInstance(&host);
    IPublicData::m_produce_info.Clear();
    IPublicData::m_corps_info.Clear();
    IPublicData::m_upgreade_info.Clear();
    IPublicData::m_nCurTroops = IPublicData::m_nTrainingTroops = IPublicData::m_nMaxTroops = 0;
    CPromptMsg::m_lLastTime = 0;
    makeBase();
    // Ticks run only where a case drives them.
    base->pause();
  }
  // Unregisters the host first, while it still exists, then empties the shared messages that SetUp
  // also clears, so that nothing put there by a case outlives the test.
  void TearDown() override {
    PlatformBridge::setInstance(nullptr);
    IPublicData::m_produce_info.Clear();
    IPublicData::m_corps_info.Clear();
    IPublicData::m_upgreade_info.Clear();
    BaseTest::TearDown();
  }

 public:
  // Delivers one reply inside the recording helper, so the result holds the requests caused by
  // that reply alone, in sending order. For a name change, cmdsOf(15, r) gives {13}; a reply that
  // asks for nothing gives an empty list.
  std::vector<int> cmdsOf(int cmd, const google::protobuf::MessageLite& m) {
    return cmdsSentBy([&] { recv(cmd, m); });
  }
  // The smallest 13 reply the cases use: a success result and a map index. Everything else stays
  // absent, which is what the cases about missing buff and legion fields depend on.
  static msg::user_info_reply Info(int mapIndex = 0) {
    msg::user_info_reply r;
    *r.mutable_reply() = Result(0);
    r.set_map_index(mapIndex);
    return r;
  }
  // Looks the dialog up by tag and returns null when there is none or the node is of another type.
  // It yields a single dialog at most, so a case that leaves one open would spoil the null checks
  // of the cases after it.
  CTipsLayer* tips() const { return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS)); }
  static std::string textOf(engine::Node* root, const char* name) {
    auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(root, name));
    return t != nullptr ? t->getString() : std::string("<none>");
  }

  // Lives as long as the fixture, and therefore across all cases of one test; the session table
  // empties its calls before each case.
  RecordingHost host;
};

// One row of a table test. The name goes into the failure trace, and run takes the fixture as a
// parameter, so the lambdas need no captures.
struct Case {
  const char* name;
  std::function<void(BaseReplies&)> run;
};

// All cases share one fixture and one base, and their order counts: the first needs a world
// without a map, and a map made by a later one stays. The loop resets only the host's calls, the
// two levels and the session identity, so a case has to undo other changes that would disturb its
// successors.
TEST_F(BaseReplies, SessionAndIdentity) {
  const std::vector<Case> cases = {
      // First: no map exists yet.
      {"13 with a map that does not load: one line, no map, and the base reply places nothing",
       [](BaseReplies& t) {
         testsupport::LogCapture log;
         // Index 99 yields no map, so getTileMap() stays null for the rest of this case. It has to
         // come before any successful 13: a later case shows that an existing map is kept when
         // another index arrives, and then 99 would have nothing to build.
         t.recv(13, Info(99));
         EXPECT_EQ(CTileMap::getTileMap(), nullptr);
         EXPECT_EQ(log.count("CBaseLayer: base map 99 could not be made"), 1u);
         msg::base_info_reply r;
         *r.mutable_reply() = Result(0);
         // An ordinary building: the same kind 10000 at level 1 is created without trouble in a
         // later case once a map exists. Here the absent map is what keeps it from being placed.
         msg::build_info* b = r.add_builds();
         b->set_id(1);
         b->set_type(10000);
         b->set_lv(1);
         b->set_posx(10);
         b->set_posy(10);
         t.recv(14, r);
         // SetUp paused the base, and the placing needs ticks, so it runs for two frames and is
         // paused again for the following cases. The single log line after both frames shows that
         // the building is skipped once and not tried again on the next tick.
         t.base->resume();
         t.frames.step();
         t.frames.step();
         t.base->pause();
         EXPECT_EQ(CUnitMgr::getUnitMgr()->getPlayerCount(), 0);
         EXPECT_EQ(log.count("CBaseLayer: building 1 (kind 10000) skipped: no map or unit manager"), 1u);
       }},
      {"10 stores the session and asks for 13, 50, 55 and 85 without replay, 53",
       [](BaseReplies& t) {
         // The panel has to exist before the reply arrives, since the reply clears the list of a
         // panel it finds and, as the next case shows, makes none itself.
         ChatPeer* chat = ChatPeer::make();
         ASSERT_NE(chat, nullptr);
         msg::login_reply r;
         *r.mutable_reply() = Result(0);
         r.set_uid(kUid);
         r.set_session("fresh");
         r.set_regtime(1234);
         // Captures whole requests instead of bare numbers, because the bodies are read below as
         // well.
         const auto sent = t.sentBy([&] { t.recv(10, r); });
         std::vector<int> cmds;
         for (const auto& f : sent) cmds.push_back(f.cmd);
         // Stops the case on a wrong list, which also protects the indexing below: sent[2] is 55
         // and sent[3] is 85 only if this order holds.
         ASSERT_EQ(cmds, (std::vector<int>{13, 50, 55, 85, 53}));
         msg::offline_battle_report_send reports;
         ASSERT_TRUE(reports.ParseFromString(sent[2].body));
         EXPECT_EQ(reports.noreplay(), 1);
         msg::get_arena_report_send arena;
         ASSERT_TRUE(arena.ParseFromString(sent[3].body));
         EXPECT_EQ(arena.noreplay(), 1);
         // The request already carries the new session, so the login reply has to store it before
         // this request is built. Storing it afterwards would send the old one.
         EXPECT_EQ(arena.session(), "fresh");
         EXPECT_EQ(IPublicData::m_sSession, "fresh");
         EXPECT_EQ(chat->getListClearCount(), 1);
         // The login only arms the role report. The next 13 reply sends it and clears the flag, as
         // a later case shows.
         EXPECT_TRUE(t.base->m_bReportRole);
         chat->removeFromParent();
       }},
      {"10 without a chat panel makes none",
       [](BaseReplies& t) {
         msg::login_reply r;
         *r.mutable_reply() = Result(0);
         r.set_uid(kUid);
         r.set_session(basekit::kSession);
         t.recv(10, r);
         EXPECT_EQ(CChatLayer::findChatLayer(), nullptr);
       }},
      {"10 refused, pvp_cd 0: the dialog with text 52 and the server's text at z 1046, nothing sent",
       [](BaseReplies& t) {
         msg::login_reply r;
         *r.mutable_reply() = Result(7, "Server full");
         // This refusal and the next share error number 7, so pvp_cd makes the difference: 0 leads
         // to the dialog, a positive value to the lock with its countdown.
         r.set_pvp_cd(0);
         EXPECT_TRUE(t.cmdsOf(10, r).empty());
         CTipsLayer* dialog = t.tips();
         ASSERT_NE(dialog, nullptr);
         EXPECT_EQ(dialog->getLocalZOrder(), LAYER_TAG_NET_LOADING_Z);
         EXPECT_EQ(textOf(dialog, "desc_lab"), "Server full");
         EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
         // The loop set this session just before the case; a refused login must leave it as it
         // was.
         EXPECT_EQ(IPublicData::m_sSession, basekit::kSession);
         dialog->removeFromParent();
       }},
      {"10 refused, pvp_cd 1: the lock, then 10 again after the countdown, with no uid",
       [](BaseReplies& t) {
         msg::login_reply r;
         *r.mutable_reply() = Result(7, "Under attack");
         r.set_pvp_cd(1);
         // The type selects the lock's picture: 2 gives gdts.png here, and 0 gives zcts.png in the
         // test of a refusal while loading.
         r.set_pvp_type(2);
         EXPECT_TRUE(t.cmdsOf(10, r).empty());
         AttackTipLayer* lock = AttackTipLayer::getAttackTipLayer();
         ASSERT_NE(lock, nullptr);
         EXPECT_EQ(lock->getPicture(), "gdts.png");
         EXPECT_EQ(t.tips(), nullptr);
         // With pvp_cd 1, a single step of one second uses up the countdown, and the login goes
         // out within that step.
         const auto sent = t.sentBy([&] { t.frames.step(1.0f); });
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].cmd, 10);
         msg::login_send login;
         // A full parse fails when a required field is missing. The partial parse reads what is
         // there, which suits a login sent without uid and session.
         ASSERT_TRUE(login.ParsePartialFromString(sent[0].body));
         EXPECT_EQ(login.sid(), IPublicData::m_nSid);  // the login request: no uid, no session
         // The lock disappears one frame after its login was sent, while the base stays in the
         // scene.
         t.frames.step();
         EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
         EXPECT_EQ(t.base->getParent(), t.scene);
       }},
      {"13 the first time: 14, 17, 60, 64, 260, 241 and the role report once; again: no 14, no report",
       [](BaseReplies& t) {
         // Arms the report by hand, as the login reply would do. The level 3 set next reappears in
         // the expected "role 5150 3 0".
         t.base->m_bReportRole = true;
         IPublicData::m_nLv = 3;
         EXPECT_EQ(t.cmdsOf(13, Info()), (std::vector<int>{14, 17, 60, 64, 260, 241}));
         ASSERT_NE(CTileMap::getTileMap(), nullptr);
         EXPECT_FALSE(t.base->m_bReportRole);
         CTileMap* map = CTileMap::getTileMap();
         // No 14 reply is delivered in this case, so it puts a building for the player on the map
         // itself. The second 13 then finds a base that is already furnished, and its list lacks
         // the 14.
         ASSERT_NE(CUnitMgr::getUnitMgr()->createBuildingUnit(
                       kUid, 10000, 1, map->convertTileToMapCoord(engine::Vec2(20, 20)), 1, true),
                   nullptr);
         EXPECT_EQ(t.cmdsOf(13, Info()), (std::vector<int>{17, 60, 64, 260, 241}));
         // Exactly one entry after two replies: the first one cleared the flag, so the second had
         // nothing to report.
         EXPECT_EQ(t.host.calls, std::vector<std::string>{"role 5150 3 0"});
       }},
      {"13 with another map index keeps the map; the buff is written even when absent",
       [](BaseReplies& t) {
         t.recv(13, Info(0));
         CTileMap* map = CTileMap::getTileMap();
         ASSERT_NE(map, nullptr);
         // A value other than 0 is needed to see the write: the reply carries no buff, and 4
         // becomes 0. The legion follows the opposite rule in the next case and survives its
         // absence.
         IPublicData::m_nVip_lv_buff = 4;
         t.recv(13, Info(1));
         // The same pointer as before: the new index is stored, but the map object is not rebuilt.
         EXPECT_EQ(CTileMap::getTileMap(), map);
         EXPECT_EQ(IPublicData::m_nMapIndex, 1);
         EXPECT_EQ(IPublicData::m_nVip_lv_buff, 0);
       }},
      {"13 sorts the cards and keeps the legion when absent",
       [](BaseReplies& t) {
         msg::user_info_reply r = Info();
         // The cards arrive as types 3, 1, 2 with counts 30, 10, 20. Finding type 1 first and type
         // 3 last afterwards shows the sorting.
         for (int type : {3, 1, 2}) {
           msg::acc_card* c = r.mutable_resource()->add_cards();
           c->set_type(type);
           c->set_num(type * 10);
         }
         r.mutable_legion()->set_id(9);
         r.mutable_legion()->set_name("Nine");
         r.mutable_legion()->set_logo(1);
         r.mutable_legion()->set_rank(1);
         t.recv(13, r);
         ASSERT_EQ(IPublicData::m_accCards.size(), 3);
         EXPECT_EQ(IPublicData::m_accCards.Get(0).type(), 1);
         EXPECT_EQ(IPublicData::m_accCards.Get(2).type(), 3);
         // This second reply has no legion, so the id 9 from the first has to remain.
         t.recv(13, Info());
         EXPECT_EQ(IPublicData::m_nLegion, 9);
         // The loop does not reset the legion, so the case does it for those that follow.
         IPublicData::m_nLegion = 0;
         IPublicData::m_legion_info.Clear();
       }},
      {"13 level 24 keeps the elite button hidden, 25 shows it; the war button goes right of it",
       [](BaseReplies& t) {
         engine::Node* elite = t.base->getUILayout()->getChildByTag(21);
         engine::Node* war = t.base->getUILayout()->getChildByTag(22);
         ASSERT_NE(elite, nullptr);
         ASSERT_NE(war, nullptr);
         // Earlier 13 replies may have shown these buttons already. Hiding both first makes any
         // visible button the work of the reply below.
         elite->setVisible(false);
         war->setVisible(false);
         msg::user_info_reply r = Info();
         r.set_allpvp_open(1);
         r.set_allpvp_cd(77);
         // One level below the limit. The elite button stays hidden, so the war button takes
         // exactly its position; at 25 it moves to the elite button's right edge plus 10, at the
         // same height.
         IPublicData::m_nLv = 24;
         t.recv(13, r);
         EXPECT_FALSE(elite->isVisible());
         EXPECT_TRUE(war->isVisible());
         EXPECT_EQ(war->getPosition(), elite->getPosition());
         EXPECT_EQ(t.base->m_nAllPvpCD, 77);
         IPublicData::m_nLv = 25;
         t.recv(13, r);
         EXPECT_TRUE(elite->isVisible());
         EXPECT_FLOAT_EQ(war->getPositionX(), elite->getBoundingBox().getMaxX() + 10);
         EXPECT_FLOAT_EQ(war->getPositionY(), elite->getPositionY());
       }},
      {"201 never lowers the VIP level and ignores diamond 0",
       [](BaseReplies& t) {
         // The first push offers level 3 against a stored 5, so 5 stays, and its diamond 0 counts
         // as no value, so 300 stays. The experience is written regardless. The second push raises
         // the level to 6 and does set the diamonds, to 50, although that is lower than before.
         IPublicData::m_nVipLv = 5;
         IPublicData::m_nDiamond = 300;
         msg::push_vip_level_send push;
         push.set_vip_level(3);
         push.set_vip_exp(900);
         push.set_diamond(0);
         t.recv(201, push);
         EXPECT_EQ(IPublicData::m_nVipLv, 5);
         EXPECT_EQ(IPublicData::m_nVipExp, 900);
         EXPECT_EQ(IPublicData::m_nDiamond, 300);
         push.set_vip_level(6);
         push.set_diamond(50);
         push.set_vip_level_buff(2);
         t.recv(201, push);
         EXPECT_EQ(IPublicData::m_nVipLv, 6);
         EXPECT_EQ(IPublicData::m_nDiamond, 50);
         EXPECT_EQ(IPublicData::m_nVip_lv_buff, 2);
       }},
      {"130 type 1 the level, 2 the VIP level, 3 neither",
       [](BaseReplies& t) {
         msg::gm_change_lv_reply r;
         *r.mutable_reply() = Result(0);
         r.set_curr_lv(12);
         // Type 3 goes first, while the level is still the 1 set by the loop, so a mistaken write
         // of 12 would show.
         r.set_type(3);
         t.recv(130, r);
         EXPECT_EQ(IPublicData::m_nLv, 1);
         r.set_type(1);
         t.recv(130, r);
         EXPECT_EQ(IPublicData::m_nLv, 12);
         r.set_type(2);
         t.recv(130, r);
         EXPECT_EQ(IPublicData::m_nVipLv, 12);
       }},
      {"14 starts the loading and asks for 21",
       [](BaseReplies& t) {
         t.recv(13, Info());
         msg::base_info_reply r;
         *r.mutable_reply() = Result(0);
         // The next link of the login chain: 10 asks for 13, the first 13 asks for 14, and 14 asks
         // for 21.
         EXPECT_EQ(t.cmdsOf(14, r), std::vector<int>{21});
       }},
      {"15 a new name redraws the open player screen",
       [](BaseReplies& t) {
         // The screen has to be open before the reply, because the redraw goes to an existing
         // screen. The reply also asks for 13, which fetches the player information anew.
         UserInfoLayer* info = UserInfoLayer::createWithFindUid(kUid);
         ASSERT_NE(info, nullptr);
         msg::change_nickname_reply r;
         *r.mutable_reply() = Result(0);
         r.set_type(0);
         r.set_nickname("Ace");
         EXPECT_EQ(t.cmdsOf(15, r), std::vector<int>{13});
         EXPECT_EQ(info->getNameRefreshCount(), 1);
         info->removeFromParent();
       }},
      {"20 and 37 apply resources; a failed 37 is silent",
       [](BaseReplies& t) {
         msg::get_resource_reply r;
         *r.mutable_reply() = Result(0);
         r.mutable_resource()->set_gold(120);
         t.recv(20, r);
         EXPECT_EQ(IPublicData::m_nGold, 120);
         msg::gm_resource_reply g;
         *g.mutable_reply() = Result(9, "no");
         // The failed reply carries gold 5 as well, so the unchanged 120 shows that its resources
         // are ignored. The same body with result 0 is then applied and gives 5.
         g.mutable_resource()->set_gold(5);
         t.recv(37, g);
         EXPECT_EQ(IPublicData::m_nGold, 120);
         EXPECT_EQ(t.tips(), nullptr);
         *g.mutable_reply() = Result(0);
         t.recv(37, g);
         EXPECT_EQ(IPublicData::m_nGold, 5);
       }},
      {"16 and 23 reach the base and are ignored",
       [](BaseReplies& t) {
         testsupport::LogCapture log;
         // Two bytes that cannot be a protobuf message: both have the continuation bit set, so the
         // input ends in the middle of a number. They are handed straight to the callback with
         // their length, as there is no message object to serialize.
         const std::string junk = "\xff\xff";
         for (int cmd : {16, 23}) {
           t.base->msgRecvCallbacks(cmd, const_cast<char*>(junk.data()), 2);
           EXPECT_EQ(log.count("parseError cmd = " + std::to_string(cmd)), 0u);
         }
         EXPECT_EQ(t.tips(), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the values that the cases compare against back to a known start. The calls have to be
    // emptied because one case compares the complete list.
    host.calls.clear();
    IPublicData::m_nLv = 1;
    IPublicData::m_nVipLv = 0;
    IPublicData::setSessionIdentity(kUid, basekit::kSession);
    c.run(*this);
  }
}

// Feeds the same unparsable body to commands of every group. The flag of each pair says whether
// the failure is silent: true expects no log line, false exactly one. In neither case may a dialog
// appear or stored data change.
TEST_F(BaseReplies, ParseFailureIsSilentOnlyForItsCommands) {
  testsupport::LogCapture log;
  // A recognisable amount, so that any resource written from a body that did not parse would be
  // noticed. It is set back to 0 at the end because the field is static.
  IPublicData::m_nGold = 40;
  msg::user_info_reply empty;  // lacks its required result: no reply parses
  // Per group: a logging and a silent command (or two logging ones where
  // the group has no silent one).
  const std::vector<std::pair<int, bool>> commands = {
      {10, false}, {13, false}, {244, false},  // session and identity
      {17, false}, {27, false},                 // troops
      {19, true},  {241, true}, {120, false},   // purchases and rewards
      {30, false}, {204, true},                 // buildings (handled later)
      {52, true},  {51, false},                 // chat
      {260, true}, {60, false},                 // tasks and activities
  };
  for (const auto& [cmd, silent] : commands) {
    SCOPED_TRACE(cmd);
    recv(cmd, empty);
    // The capture spans the whole loop, so the count includes everything logged so far. Each
    // command appears once in the table, which is why 1 is the right number for a logging one.
    EXPECT_EQ(log.count("parseError cmd = " + std::to_string(cmd)), silent ? 0u : 1u);
  }
  EXPECT_EQ(IPublicData::m_nGold, 40);
  EXPECT_EQ(tips(), nullptr);
  IPublicData::m_nGold = 0;
}

// Runs both kinds of refusal one after the other against the same loading screen. The first must
// keep the base, which has to log in again; the second removes the base and leaves the loading
// screen.
TEST_F(BaseReplies, ALoginRefusedWhileLoading) {
  CLoadingLayer* loading = CLoadingLayer::create();
  ASSERT_NE(loading, nullptr);
  // Under attack: the lock's re-login needs the base, so both stay.
  msg::login_reply r;
  *r.mutable_reply() = Result(7, "Under attack");
  r.set_pvp_cd(3);
  r.set_pvp_type(0);
  recv(10, r);
  frames.step();
  ASSERT_NE(AttackTipLayer::getAttackTipLayer(), nullptr);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer()->getPicture(), "zcts.png");
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), loading);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
  // Counts down 3 s, then logs in again.
  std::vector<int> cmds = cmdsSentBy([&] { frames.step(1.0f); frames.step(1.0f); });
  // Two of the three seconds have passed and nothing was sent. The third step below brings the
  // countdown to its end and sends exactly one login.
  EXPECT_TRUE(cmds.empty());
  cmds = cmdsSentBy([&] { frames.step(1.0f); });
  EXPECT_EQ(cmds, std::vector<int>{10});
  // Refused for another reason: the dialog, and back to the server choice
  // (the base being built goes).
  r.set_pvp_cd(0);
  *r.mutable_reply() = Result(7, "Closed");
  base->resume();  // its removal is an action of its own
  recv(10, r);
  // One frame is enough for the removal, provided the base was resumed: SetUp paused it, and the
  // actions of a paused node do not advance.
  frames.step();
  ASSERT_NE(tips(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), loading);
  // The base has left the scene, so the fixture's pointer is cleared and the teardown does not
  // work with a removed node.
  base = nullptr;
}

// Two equal replies arrive before the delayed restart takes place, and together they may cause
// only one. The log line written ahead of the restart serves as the evidence.
TEST_F(BaseReplies, TheMapChangeRestartsOnce) {
  testsupport::LogCapture log;
  msg::set_map_reply r;
  *r.mutable_reply() = Result(0);
  r.set_map_index(3);
  recv(244, r);
  recv(244, r);
  // After 0.05 s the restart must not have begun. The next two steps bring the total to 0.31 s,
  // which leaves room for a second restart to show up if the second reply had scheduled its own.
  frames.step(0.05f);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 0u);
  frames.step(0.06f);
  frames.step(0.2f);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  base = nullptr;
}

// The loop clears the three shared troop messages before each case but not the counters, so a case
// that checks a counter relies on its own reply to set it.
TEST_F(BaseReplies, TroopReplies) {
  const std::vector<Case> cases = {
      {"17: 2 x 5 present, 3 x 2 in training, twice: 10 and 6 each time",
       [](BaseReplies& t) {
         msg::army_produce_info_reply r;
         *r.mutable_reply() = Result(0);
         r.set_max_troops(50);
         // Two troops of kind 20001 at population 5 make 10, and three queued troops of kind 20002
         // at population 2 make 6.
         msg::troop_info* troop = r.add_troops();
         troop->set_id(20001);
         troop->set_lv(1);
         troop->set_num(2);
         msg::barrack_info* barrack = r.add_barracks();
         barrack->set_id(77);
         msg::produce_info* queued = barrack->add_produces();
         queued->set_id(20002);
         queued->set_lv(1);
         queued->set_build_num(3);
         queued->set_build_time(0);
         // The second round proves that the counts are computed afresh. Adding to the old values
         // would give 20 and 12.
         for (int i = 0; i < 2; ++i) {
           t.recv(17, r);
           EXPECT_EQ(IPublicData::m_nCurTroops, 10);
           EXPECT_EQ(IPublicData::m_nTrainingTroops, 6);
           EXPECT_EQ(IPublicData::m_nMaxTroops, 50);
         }
       }},
      {"17 with nothing: both counts 0, capacity 0",
       [](BaseReplies& t) {
         // Starts from a value other than 0, so that the expected 0 has to come from the reply.
         IPublicData::m_nCurTroops = 8;
         msg::army_produce_info_reply r;
         *r.mutable_reply() = Result(0);
         t.recv(17, r);
         EXPECT_EQ(IPublicData::m_nCurTroops, 0);
         EXPECT_EQ(IPublicData::m_nTrainingTroops, 0);
         EXPECT_EQ(IPublicData::m_nMaxTroops, 0);
       }},
      {"17 with a kind the table lacks: population 0, one log line; counts saturate",
       [](BaseReplies& t) {
         testsupport::LogCapture log;
         msg::army_produce_info_reply r;
         *r.mutable_reply() = Result(0);
         // The unknown kind adds 4 x 0 = 0. The second entry adds 2,000,000,000 x 5 =
         // 10,000,000,000, far above the INT_MAX of 2,147,483,647, so the sum has to stop at that
         // limit instead of wrapping round.
         msg::troop_info* unknown = r.add_troops();
         unknown->set_id(29999);
         unknown->set_lv(1);
         unknown->set_num(4);
         msg::troop_info* many = r.add_troops();
         many->set_id(20001);
         many->set_lv(1);
         many->set_num(2000000000);
         t.recv(17, r);
         EXPECT_EQ(IPublicData::m_nCurTroops, INT_MAX);
         EXPECT_EQ(log.count("CBaseLayer: troop 29999 level 1 is not in the troop table"), 1u);
       }},
      {"21 replaces the army list",
       [](BaseReplies& t) {
         msg::get_army_info_reply r;
         *r.mutable_reply() = Result(0);
         msg::army_info* a = r.add_army_list();
         a->set_id(20001);
         a->set_lv(3);
         t.recv(21, r);
         EXPECT_EQ(t.base->getCorpsLv(20001), 3);
         // This kind is not in the new list, and a kind without an entry counts as level 1.
         EXPECT_EQ(t.base->getCorpsLv(20002), 1);
       }},
      {"22 redraws the open stage map; 24 completes the upgrade, redraws the tech panel, sound 116",
       [](BaseReplies& t) {
         PVELevelSelectLayer* stages = PVELevelSelectLayer::create();
         CEntity* centre = basekit::barracksAt(33);
         ASSERT_NE(centre, nullptr);
         TechCenterLayer* tech =
             TechCenterLayer::createWithType(centre->getEntityID(), BaseInfoLayer::VIEW_TECH);
         ASSERT_NE(stages, nullptr);
         ASSERT_NE(tech, nullptr);
         msg::produce_army_reply p;
         *p.mutable_reply() = Result(0);
         p.mutable_resource()->set_steel(70);
         // The screen may have drawn itself on creation, so the count is compared with this
         // starting value and not with 0.
         const int redraws = stages->getResRefreshCount();
         t.recv(22, p);
         EXPECT_EQ(IPublicData::m_nSteel, 70);
         EXPECT_GT(stages->getResRefreshCount(), redraws);
         // The 24 reply names no troop. The base learns from m_upgreade_info which one was being
         // upgraded, finds it in the army list, raises it from 1 to 2 and clears the record, after
         // which its id reads 0. Both messages therefore have to be filled before the reply.
         msg::army_info* a = IPublicData::m_corps_info.add_army_list();
         a->set_id(20002);
         a->set_lv(1);
         IPublicData::m_upgreade_info.set_id(20002);
         IPublicData::m_upgreade_info.set_lv(1);
         msg::update_army_reply u;
         *u.mutable_reply() = Result(0);
         const size_t sounds = t.audio()->callsOf("playEffect").size();
         t.recv(24, u);
         EXPECT_EQ(IPublicData::m_corps_info.army_list(0).lv(), 2);
         EXPECT_EQ(IPublicData::m_upgreade_info.id(), 0);
         ASSERT_NE(tech->getListView(), nullptr);
         EXPECT_GT(tech->getListView()->getItems().size(), 0u) << "the list was rebuilt";
         int shownLv = 0;
         // The list items carry the troop id as their tag and the shown level as their user value.
         // If 20002 were missing, shownLv would stay 0 and the check would fail.
         for (engine::ui::Widget* item : tech->getListView()->getItems())
           if (item->getTag() == 20002) shownLv = userInt(item);
         EXPECT_EQ(shownLv, 2) << "the list shows the new level";
         EXPECT_EQ(t.audio()->callsOf("playEffect").size(), sounds + 1);
         stages->removeFromParent();
         tech->removeFromParent();
       }},
      {"27 empties the panel's queue and asks for 17; a failed 27 does nothing",
       [](BaseReplies& t) {
         // A queue of four troops of kind 20002 in barracks 31. The refused reply must leave it
         // alone; the accepted one has to turn it into troops that are present.
         msg::barrack_info* b = IPublicData::m_produce_info.add_barracks();
         b->set_id(31);
         msg::produce_info* e = b->add_produces();
         e->set_id(20002);
         e->set_lv(1);
         e->set_build_num(4);
         e->set_build_time(1);
         // The panel opens on a barracks of that id.
         CEntity* barracks = basekit::barracksAt(31);
         ASSERT_NE(barracks, nullptr);
         TroopsProduceLayer* panel = TroopsProduceLayer::CreateWithID(31, 0);
         ASSERT_NE(panel, nullptr);
         msg::finish_army_wait_reply r;
         *r.mutable_reply() = Result(5, "no");
         EXPECT_TRUE(t.cmdsOf(27, r).empty());
         EXPECT_EQ(panel->getClearCount(), 0);
         EXPECT_EQ(t.tips(), nullptr);
         *r.mutable_reply() = Result(0);
         EXPECT_EQ(t.cmdsOf(27, r), std::vector<int>{17});
         EXPECT_EQ(panel->getClearCount(), 1);
         // The shared data changes at once, before any answer to the new 17: the queue is empty
         // and its four units stand in the troop list as a single entry.
         EXPECT_EQ(IPublicData::m_produce_info.barracks(0).produces_size(), 0);
         ASSERT_EQ(IPublicData::m_produce_info.troops_size(), 1);
         EXPECT_EQ(IPublicData::m_produce_info.troops(0).num(), 4);
         panel->removeFromParent();
         CUnitMgr::getUnitMgr()->removeUnit(barracks);
         t.frames.step();
       }},
      {"a refused 22 or 26 asks for 17 again: the panel's changes made before the reply go",
       [](BaseReplies& t) {
         msg::produce_army_reply p;
         *p.mutable_reply() = Result(7, "no steel");
         EXPECT_EQ(t.cmdsOf(22, p), std::vector<int>{17});
         msg::cancel_army_produce_reply c;
         *c.mutable_reply() = Result(7, "no");
         EXPECT_EQ(t.cmdsOf(26, c), std::vector<int>{17});
         *p.mutable_reply() = Result(0);
         // An accepted order asks for nothing more, so the 17 above comes from the refusal alone.
         EXPECT_TRUE(t.cmdsOf(22, p).empty());
         while (engine::Node* shown = t.tips()) shown->removeFromParent();
       }},
      {"26 success changes nothing; 18 stores the upgrade",
       [](BaseReplies& t) {
         msg::cancel_army_produce_reply c;
         *c.mutable_reply() = Result(0);
         EXPECT_TRUE(t.cmdsOf(26, c).empty());
         EXPECT_EQ(t.tips(), nullptr);
         msg::army_update_info_reply u;
         *u.mutable_reply() = Result(0);
         u.set_id(20001);
         u.set_lv(1);
         // The reply says 2 but 3 is stored. The extra step happens while the reply is handled,
         // since the base is paused and the case runs no frame.
         u.set_update_time(2);
         t.recv(18, u);
         EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 3);  // the first step at once
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_produce_info.Clear();
    IPublicData::m_corps_info.Clear();
    IPublicData::m_upgreade_info.Clear();
    c.run(*this);
  }
}

// Most cases open the affected screen first, deliver the reply, and then check the stored values
// and what the screen or the HUD shows. The loop resets only the prompt time, so a case that needs
// a clean start compares with counts taken beforehand or tidies up after itself.
TEST_F(BaseReplies, PurchaseRewardRankAndDraw) {
  const std::vector<Case> cases = {
      {"19 stamina: prompt 89, the flourish on the stamina panel, open screens redrawn",
       [](BaseReplies& t) {
         WipeOutLayer* stage = WipeOutLayer::createWithInfo(1, "Stage 1", 3);
         ASSERT_NE(stage, nullptr);
         msg::stamina_buy_reply r;
         *r.mutable_reply() = Result(0);
         r.set_stamina_num(2);
         const size_t sounds = t.audio()->callsOf("playEffect").size();
         t.recv(19, r);
         EXPECT_EQ(IPublicData::m_nStamina_buy, 2);
         EXPECT_EQ(stage->getStaminaRefreshCount(), 1);
         EXPECT_EQ(t.promptsOf(89), 1u);
         engine::Node* panel = t.hud("btn_staminaLayer");
         ASSERT_NE(panel, nullptr);
         bool flourish = false;
         // The flourish is recognised by its type: an animation node that hangs directly under the
         // HUD panel. The shield and builder cases look for it in the same way under their own
         // buttons.
         for (engine::Node* child : panel->getChildren())
           flourish = flourish || dynamic_cast<CAnimation*>(child) != nullptr;
         EXPECT_TRUE(flourish);
         EXPECT_EQ(t.audio()->callsOf("playEffect").size(), sounds + 1);
         stage->removeFromParent();
       }},
      {"25 shield: the time, the open shield screen, the flourish on tag 3",
       [](BaseReplies& t) {
         ShiledBaseLayer* shield = ShiledBaseLayer::create();
         ASSERT_NE(shield, nullptr);
         // Creating the screen may refresh it already, so only the increase by one is checked.
         const int before = shield->getRefreshCount();
         msg::buy_shiled_reply r;
         *r.mutable_reply() = Result(0);
         r.set_shiled_time(3600);
         t.recv(25, r);
         EXPECT_EQ(t.base->m_nSheildCD, 3600);
         EXPECT_EQ(shield->getRefreshCount(), before + 1);
         engine::Node* button = t.base->getUILayout()->getChildByTag(3);
         ASSERT_NE(button, nullptr);
         bool flourish = false;
         for (engine::Node* child : button->getChildren())
           flourish = flourish || dynamic_cast<CAnimation*>(child) != nullptr;
         EXPECT_TRUE(flourish);
         shield->removeFromParent();
       }},
      {"36 builder: the builders, prompt 89, the flourish on tag 2",
       [](BaseReplies& t) {
         msg::buy_worker_reply r;
         *r.mutable_reply() = Result(0);
         r.set_max_worker_num(3);
         r.mutable_resource()->set_gold(40);
         const size_t sounds = t.audio()->callsOf("playEffect").size();
         // The stamina case has already shown prompt 89, so this case counts from the present
         // number instead of from 0.
         const size_t prompts = t.promptsOf(89);
         t.recv(36, r);
         EXPECT_EQ(IPublicData::m_nMaxWorker, 3);
         EXPECT_EQ(IPublicData::m_nGold, 40);
         EXPECT_EQ(t.promptsOf(89), prompts + 1);
         engine::Node* button = t.base->getUILayout()->getChildByTag(2);
         ASSERT_NE(button, nullptr);
         bool flourish = false;
         for (engine::Node* child : button->getChildren())
           flourish = flourish || dynamic_cast<CAnimation*>(child) != nullptr;
         EXPECT_TRUE(flourish);
         EXPECT_EQ(t.audio()->callsOf("playEffect").size(), sounds + 1);
         // Puts the builder count back to 1, because the loop does not reset it.
         IPublicData::m_nMaxWorker = 1;
       }},
      {"204 diamond item: the cards of the reply, by type",
       [](BaseReplies& t) {
         msg::buy_diamond_item_reply r;
         *r.mutable_reply() = Result(0);
         // The types arrive as 3, 1, 2 with counts 1, 4, 2. After sorting, type 1 comes first and
         // still has its count 4, so type and count have moved together.
         for (auto [type, num] : {std::pair{3, 1}, std::pair{1, 4}, std::pair{2, 2}}) {
           msg::acc_card* card = r.mutable_resource()->add_cards();
           card->set_type(type);
           card->set_num(num);
         }
         t.recv(204, r);
         ASSERT_EQ(IPublicData::m_accCards.size(), 3);
         EXPECT_EQ(IPublicData::m_accCards[0].type(), 1);
         EXPECT_EQ(IPublicData::m_accCards[1].type(), 2);
         EXPECT_EQ(IPublicData::m_accCards[2].type(), 3);
         EXPECT_EQ(IPublicData::m_accCards[0].num(), 4);
         IPublicData::m_accCards.Clear();
       }},
      {"57 mail attachment: resources and the centre flourish at z 1045",
       [](BaseReplies& t) {
         msg::recv_mail_item_reply r;
         *r.mutable_reply() = Result(0);
         r.mutable_resource()->set_gold(55);
         t.recv(57, r);
         EXPECT_EQ(IPublicData::m_nGold, 55);
         // This flourish belongs to no button: it is a direct child of the scene, and the z order
         // tells it from other animations there.
         bool centre = false;
         for (engine::Node* child : t.scene->getChildren())
           centre = centre || (dynamic_cast<CAnimation*>(child) != nullptr &&
                               child->getLocalZOrder() == LAYER_TAG_PROMPT_Z);
         EXPECT_TRUE(centre);
       }},
      {"241 twice with a reward leaves one mark; have_reward 0 removes it; 242 removes it",
       [](BaseReplies& t) {
         engine::Node* medal = t.base->getUILayout()->getChildByTag(5);
         ASSERT_NE(medal, nullptr);
         msg::user_military_reward_reply r;
         *r.mutable_reply() = Result(0);
         r.set_have_reward(1);
         t.recv(241, r);
         t.recv(241, r);
         size_t marks = 0;
         // Counts every child with the tag, because getChildByTag returns just one and would hide
         // a second mark.
         for (engine::Node* child : medal->getChildren()) marks += child->getTag() == 19;
         EXPECT_EQ(marks, 1u);
         r.set_have_reward(0);
         t.recv(241, r);
         EXPECT_EQ(medal->getChildByTag(19), nullptr);
         // Brings the mark back first, so that the 242 reply has something to remove.
         r.set_have_reward(1);
         t.recv(241, r);
         msg::get_user_military_reward_reply got;
         *got.mutable_reply() = Result(0);
         t.recv(242, got);
         EXPECT_EQ(medal->getChildByTag(19), nullptr);
         *r.mutable_reply() = Result(3, "no");
         // The refused reply still has have_reward set to 1. No mark may appear, so the result is
         // checked before the flag, and the failure stays without a dialog.
         t.recv(241, r);
         EXPECT_EQ(medal->getChildByTag(19), nullptr);
         EXPECT_EQ(t.tips(), nullptr);
       }},
      {"a failed 242 shows one error: the open medal screen's, else the base's",
       [](BaseReplies& t) {
         CMedalLayer* medal = CMedalLayer::create();
         ASSERT_NE(medal, nullptr);
         // The screen makes the claim: a reward on offer, its button pressed.
         msg::user_military_reward_reply offer;
         *offer.mutable_reply() = Result(0);
         offer.set_have_reward(1);
         const std::string offered = offer.SerializeAsString();
         // The offer goes to the medal screen directly and not through the base, as it is the
         // screen's own button that has to become usable.
         medal->msgRecvCallbacks(241, const_cast<char*>(offered.data()), static_cast<int>(offered.size()));
         auto* claim = dynamic_cast<engine::ui::Widget*>(medal->getRoot()->getChildByName("jl_btn"));
         ASSERT_NE(claim, nullptr);
         // The tap puts the screen into the state of waiting for an answer to 242, which the
         // failed reply below then meets.
         EXPECT_EQ(t.cmdsSentBy([&] {
           t.touch.tapNode(claim);
           t.frames.step();
         }),
                   std::vector<int>{242});
         msg::get_user_military_reward_reply failed;
         *failed.mutable_reply() = Result(9, "not now");
         const std::string body = failed.SerializeAsString();
         // The base and the screen both receive the same failed reply, one after the other, and
         // only one of them may report it.
         t.recv(242, failed);
         medal->msgRecvCallbacks(242, const_cast<char*>(body.data()), static_cast<int>(body.size()));
         size_t shown = 0;
         // Counts the dialogs by type, because tips() would return one of them even if there were
         // two.
         for (engine::Node* child : t.scene->getChildren()) shown += dynamic_cast<CTipsLayer*>(child) != nullptr;
         EXPECT_EQ(shown, 1u);
         if (CTipsLayer* tips = t.tips()) tips->removeFromParent();
         medal->removeFromParent();
         // The screen is closed now, so the same reply has to make the base show the error itself.
         t.recv(242, failed);
         EXPECT_NE(t.tips(), nullptr) << "without the screen the base reports it";
         if (CTipsLayer* tips = t.tips()) tips->removeFromParent();
       }},
      {"120 opens the rank list with the reply",
       [](BaseReplies& t) {
         msg::get_rank_list_reply r;
         *r.mutable_reply() = Result(0);
         r.set_type(4);
         t.recv(120, r);
         CMilitaryRankLayer* ranks = CMilitaryRankLayer::getMilitaryRankLayer();
         ASSERT_NE(ranks, nullptr);
         // The type 4 from the reply is found again in the screen, so the list was passed on to it
         // and not just an empty screen opened.
         EXPECT_EQ(ranks->getRankInfos().type(), 4);
         ranks->removeFromParent();
       }},
      {"220 opens kind 1 by default, kind 2 after getResTransInfo(2); 221 to the open screen",
       [](BaseReplies& t) {
         // The screen's own placements, as shipped.
         UIConfig shipped;
         ASSERT_TRUE(shipped.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
         UIConfig* const fixture = m_pUIConfig;
         // From here the global pointer refers to a local object, which must not outlive this
         // case.
         m_pUIConfig = &shipped;
         // Restores the fixture's configuration on every way out, including the early return of a
         // failed ASSERT. It is declared after shipped and is therefore destroyed first, so the
         // global pointer never refers to a destroyed object.
         struct Restore {
           UIConfig* to;
           ~Restore() { m_pUIConfig = to; }
         } restore{fixture};
         msg::get_transform_res_consume_info_reply r;
         *r.mutable_reply() = Result(0);
         msg::consume_info* card = r.add_consume_infos();
         card->set_type(4);
         card->set_consume_type(1);
         card->set_bug_one_consume(10);
         card->set_bug_ten_consume(90);
         t.recv(220, r);
         CResTransitionLayer* draw = CResTransitionLayer::getResTransitionLayer();
         ASSERT_NE(draw, nullptr);
         EXPECT_EQ(draw->getKind(), 1);
         // Closes the first screen, so that the one found after the next 220 is newly opened and
         // its kind comes from that opening.
         draw->removeFromParent();
         // The call sends the request and remembers kind 2. The reply that follows is the same
         // message as before, so the different kind cannot come from it.
         EXPECT_EQ(t.cmdsSentBy([&] { t.base->getResTransInfo(2); }), std::vector<int>{220});
         t.recv(220, r);
         draw = CResTransitionLayer::getResTransitionLayer();
         ASSERT_NE(draw, nullptr);
         EXPECT_EQ(draw->getKind(), 2);
         auto* buyOne = dynamic_cast<engine::ui::Widget*>(draw->getUINode(401, 0));
         ASSERT_NE(buyOne, nullptr);
         // Disabled by hand, as a button is while its draw is under way. The failed 221 has to
         // enable it again and leave the screen on the choice, so that the player can try once
         // more.
         buyOne->setEnabled(false);
         msg::transform_res_reply done;
         *done.mutable_reply() = Result(8, "Draw failed");
         done.set_type(4);
         t.recv(221, done);
         EXPECT_TRUE(buyOne->isEnabled());
         EXPECT_EQ(draw->getShowType(), CResTransitionLayer::EN_SHOW_CHOOSE);
         ASSERT_NE(t.tips(), nullptr);
         t.tips()->removeFromParent();
         // The player draws again: the screen awaits this one's answer.
         IPublicData::m_nGold = IPublicData::m_nSteel = IPublicData::m_nDiamond = 1000;
         draw->selectEvent(buyOne, engine::ui::Widget::TouchEventType::ENDED);
         // A precondition for the next part: the successful reply should meet a screen that is
         // waiting for it. The 1000 of each resource set above easily covers the price of 10 for
         // one draw.
         ASSERT_TRUE(draw->isAwaitingDraw());
         *done.mutable_reply() = Result(0);
         done.mutable_resource()->set_steel(900);
         t.recv(221, done);
         // The steel in the reply is the new total and replaces the 1000; it is not subtracted or
         // added.
         EXPECT_EQ(IPublicData::m_nSteel, 900);
         EXPECT_EQ(draw->getShowType(), CResTransitionLayer::EN_SHOW_REWARD);
         draw->removeFromParent();
         *done.mutable_reply() = Result(8, "Draw failed");
         t.recv(221, done);  // closed draw screen: still the error
         ASSERT_NE(t.tips(), nullptr);
         t.tips()->removeFromParent();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back before each case so that the time of an earlier prompt has no influence on the
    // prompts counted here.
    CPromptMsg::m_lLastTime = 0;
    c.run(*this);
  }
}

}  // namespace
