/*
 * Builds the data a boss fight needs and gives the tests short ways to start one and read its
 * outcome. The constructor writes the config files and adds the tables made from them to the
 * scene, so a test can still write more tables before it opens the screen. It fills a start reply
 * with the static helpers and hands it to openBoss, which steps frames until the tile map exists;
 * after that it acts by touch or by direct calls on the screen. The report fixture also connects
 * to a local server before the test body runs, and sentEnds reads back what arrived there.
 */
#pragma once
// The world-boss battle screen under test: the unit kinds of the world boss,
// an extra boss, a tank and two own bosses, the damage-reward table and the
// screen's texts on top of the attack screens' fixture; BossBattleReport adds
// a real session against the test game server, which reads the end reports.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BattleScreenKit.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "boss/BossDamageReward.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "engine/ui/ScrollView.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/CNodeButton.h"

namespace battlescreens {

using testsupport::GameTestServer;

inline constexpr int kWorldBoss = 1000001;
inline constexpr int kExtraBoss = 1000002;
inline constexpr int kTank = 1001;
inline constexpr int kOwnBoss = 100171;
inline constexpr int kStrongBoss = 100151;

// Kind 1003 has no constant but serves as second troop and as support. A boss id without a row is
// not made, as with 4242.
inline constexpr const char* kKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" hit=\"0,10\"/>"
    "<Entity id=\"1003\" type=\"100\" hit=\"0,10\"/>"
    "<Entity id=\"100171\" type=\"100\" hit=\"0,10\"/>"
    "<Entity id=\"100151\" type=\"100\" hit=\"0,10\"/>"
    "<Entity id=\"1000001\" type=\"105\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1000002\" type=\"105\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

// The type 2 row with stage 7 stands between the two type 1 rows, so a reader that ignores the
// type would give 100, 7, 300 in place of 100, 300.
inline constexpr const char* kRewards = R"(<?xml version="1.0"?>
<mysqldump><database name="game"><table_data name="t_dict_boss_hurt_reward">
<row><field name="Fid">1</field><field name="Freward_type">1</field><field name="Fstage">100</field></row>
<row><field name="Fid">2</field><field name="Freward_type">2</field><field name="Fstage">7</field></row>
<row><field name="Fid">3</field><field name="Freward_type">1</field><field name="Fstage">300</field></row>
</table_data></database></mysqldump>)";

class BossBattleTest : public BattleScreenTest {
 public:
  BossBattleTest() {
    scene->removeChildByTag(0);
    // Files are written before create is called on their table, as the table is built from what is
    // there at that moment.
    env.writable().write("config/entity.xml", kKinds);
    if (CUnitConfig* kinds = CUnitConfig::create()) scene->addChild(kinds);
    env.writable().write("config/t_dict_boss_hurt_reward.xml", kRewards);
    if (BossDamageReward* rewards = BossDamageReward::create()) scene->addChild(rewards);
    IPublicData::m_sNickName = "Hero";
    // The screen's texts.
    for (engine::Node* child : scene->getChildren()) {
      // The loop must stop right after the removal, which changes the child list it walks.
      if (dynamic_cast<CMsgTxt*>(child) != nullptr) {
        child->removeFromParent();
        break;
      }
    }
    env.writable().write("config/msg_txt.xml",
                         "<MsgTxt><txt id=\"95\">You dealt %d damage to the boss</txt>"
                         "<txt id=\"97\">Clear for %d diamonds? %d of %d left</txt>"
                         "<txt id=\"252\">Lv %d</txt></MsgTxt>");
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
  }
  // Skill items and nickname are static and would otherwise carry over into the next test.
  ~BossBattleTest() override {
    SkillDispatchItem::clearSkillItem();
    IPublicData::m_sNickName.clear();
  }

  // With 0 troops the list stays empty; otherwise one row holds the whole number, so a tank count
  // of 5 is one entry with num 5.
  static msg::start_bb_attack_reply reply(int bossId, int troops) {
    msg::start_bb_attack_reply r;
    r.set_boss_id(bossId);
    if (troops > 0) {
      msg::troop_info* t = r.add_troops();
      t->set_id(kTank);
      t->set_lv(1);
      t->set_num(troops);
    }
    return r;
  }
  // The uid decides the side: an entry with another uid than kPlayer gets no button and is not
  // placed.
  static void ownBoss(msg::start_bb_attack_reply& r, int id, int uid, int skillId = 0) {
    msg::boss_status* b = r.add_bosses();
    b->set_id(id);
    b->set_lv(10);
    b->set_uid(uid);
    b->set_hp(0);
    b->set_build_id(0);
    if (skillId > 0) {
      msg::boss_skill_info* s = b->add_skill_list();
      s->set_id(skillId);
      s->set_lv(1);
    }
  }
  static void general(msg::start_bb_attack_reply& r, int gid, int type,
                      const std::vector<std::pair<int, int>>& skills) {
    msg::general_info* g = r.add_atk_general();
    g->set_gid(gid);
    // The fixed 10, 20 and 30 are what the tests calculate with, such as 10 raised by 50 % to 15.
    g->set_atk(10);
    g->set_def(20);
    g->set_speed(30);
    g->set_type(type);
    g->set_level(3);
    for (const auto& [id, level] : skills) {
      msg::general_skill_info* s = g->add_skills();
      s->set_id(id);
      s->set_level(level);
    }
  }

  // Skill 1001 casts from the sample tables: 1 s first cool-down, 5 s
  // normal, a paid clear for 20 diamonds.
  void writeSkill1001() {
    env.writable().write(
        "config/t_dict_skill.xml",
        StartRecordBuilder::dump({{{"Fid", "1001"}, {"Ffront_cd", "1"}, {"Fnormal_cd", "5"},
                                   {"Fclear_cd_cost", "20"}}}));
    if (CSkillDataXml* table = CSkillDataXml::create()) scene->addChild(table);
    if (CSkillConfig* casts = CSkillConfig::create()) scene->addChild(casts);
  }
  BossBattleLayer* openBoss(const msg::start_bb_attack_reply& r, int hp) {
    screen = BossBattleLayer::createWithData(r, hp);
    EXPECT_NE(screen, nullptr);
    // The limit of 30 frames keeps a map that never comes from hanging the test.
    for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
    return screen;
  }
  // Gives null for a null view, an unknown name or a node of another class, so a test can also
  // check that a button is absent.
  CNodeButton* button(engine::ui::ScrollView* view, const std::string& name) const {
    return view != nullptr ? dynamic_cast<CNodeButton*>(view->getChildByName(name)) : nullptr;
  }
  int playerUnits() const {
    std::vector<CEntity*> units;
    CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, units, false);
    return static_cast<int>(units.size());
  }
  // Goes the whole way through touch handling, unlike a direct dispatchTroop call.
  void tapTile(const engine::Vec2& tile) { touch.tap(screenOf(tile)); }

  // Dangles once a test takes the screen off its parent, until openBoss sets it again.
  BossBattleLayer* screen = nullptr;
};

// ---- the end report at the game server -----------------------------------------------------

class BossBattleReport : public BossBattleTest {
 public:
  BossBattleReport() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    // Without this wait a test could send before the server has the connection.
    EXPECT_TRUE(server.waitForConnections(1));
  }
  // Returns the end reports of the whole connection, not just new ones, so an unchanged size
  // proves that no second one was sent.
  std::vector<msg::end_bb_attack_send> sentEnds() {
    // A marker request proves everything before it reached the server.
    ComService::ShareComService()->SendCmd(81, std::string());
    // The server keeps old frames, so the second call must wait for two markers, the third for
    // three.
    const size_t markers = ++markersSent;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == 81;
      return seen >= markers;
    }));
    std::vector<msg::end_bb_attack_send> out;
    for (const auto& f : server.frames()) {
      if (f.cmd != 162) continue;
      out.emplace_back();
      EXPECT_TRUE(out.back().ParseFromString(f.body));
    }
    replyArrived(162);
    replyArrived(81);
    return out;
  }
  // Status 0 closes the boss and ends a running fight; 1 keeps it open.
  static std::string push165(int status) {
    msg::push_bb_info_send push;
    push.set_status(status);
    return push.SerializeAsString();
  }
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  // Declared after kit, so it is built later and destroyed first; both exist before the
  // constructor body asks for the port.
  GameTestServer server;
};

}  // namespace battlescreens
