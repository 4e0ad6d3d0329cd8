// The arena's pop-ups: the opponent with its troop grid and challenge
// gating, the ranking list with its highlight and legion invitation, and the
// record list with its icons, ages and playback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaKit.h"
#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCPanelItem.h"
#include "arena/JJCRankLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "data/LegionAuthorityData.h"
#include "engine/core/Clock.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"

namespace {

using arenakit::Opponent;
using arenakit::TouchType;
using engine::Vec2;

// The level defaults to 1, so a case that names just a kind and a count does not depend on levels.
msg::troop_info Troop(int id, int num, int lv = 1) {
  msg::troop_info t;
  t.set_id(id);
  t.set_num(num);
  t.set_lv(lv);
  return t;
}

class ArenaPopups : public arenakit::ArenaTest {
 protected:
  // Flattens each entry to "<id>x<num>", so id 3 with 16 troops becomes "3x16" and one vector
  // comparison checks kinds, summed counts and order together. The level is not part of the text
  // and has to be checked on its own.
  static std::vector<std::string> cells(const std::vector<msg::troop_info>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(std::to_string(t.id()) + "x" + std::to_string(t.num()));
    return out;
  }
  // Every entry gets its own id from 20001 up, so nothing merges and the number of kinds equals
  // the number of cells. Zero kinds leaves the troop list empty.
  msg::arena_info withTroops(int kinds) {
    msg::arena_info o = Opponent(9, "Rival", 10);
    for (int i = 0; i < kinds; ++i) *o.add_troops() = Troop(20001 + i, 2);
    return o;
  }
};

TEST_F(ArenaPopups, TroopsOfOneKindMergeAndBossesFollowSevenCellsARow) {
  msg::arena_info o = Opponent(9, "Rival", 10);
  *o.add_troops() = Troop(3, 10, 2);
  *o.add_troops() = Troop(5, 4);
  *o.add_troops() = Troop(3, 6, 9);
  // The boss is given no count, and its hit points are 0. It must still come out as one cell,
  // "7x1".
  msg::boss_status* boss = o.add_bosses();
  boss->set_id(7);
  boss->set_lv(4);
  boss->set_hp(0);
  boss->set_uid(9);
  boss->set_build_id(1);
  // Kind 3 appears twice, as 10 and 6, and becomes a single 16 in the place of its first entry.
  // Kind 5 keeps its place after it, and the boss follows all troops although its id 7 has nothing
  // to do with that order.
  const std::vector<msg::troop_info> merged = JJCEnemyMsgLayer::cellsOf(o);
  EXPECT_EQ(cells(merged), (std::vector<std::string>{"3x16", "5x4", "7x1"}));
  EXPECT_EQ(merged[0].lv(), 2) << "the first entry keeps its level";
  JJCEnemyMsgLayer* pop = JJCEnemyMsgLayer::createWithArenaInfo(o);
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->getTag(), 1019);
  EXPECT_EQ(pop->getLocalZOrder(), 1019);
  // The three cells, two troop kinds and one boss, fit into one row of seven.
  EXPECT_EQ(pop->getTroopList()->getItems().size(), 1u);
  EXPECT_NE(events().find("open 1019;"), std::string::npos);
  pop->removeFromParent();
  // The close event is looked for only after a frame has run on the removed pop-up.
  frames.step();
  EXPECT_NE(events().find("close 1019;"), std::string::npos);

  struct Case {
    int kinds;
    size_t rows;
  };
  // The server's 20,000 kinds: the grid stops at its last row.
  for (const Case& c :
       {Case{0, 0}, Case{7, 1}, Case{8, 2}, Case{20000, JJCEnemyMsgLayer::kMaxRows}}) {
    // Seven kinds fill one row exactly and the eighth opens a second. 20,000 kinds would need 2858
    // rows of seven, so the last case can only end at kMaxRows through the grid's own limit.
    JJCEnemyMsgLayer* grid = JJCEnemyMsgLayer::createWithArenaInfo(withTroops(c.kinds));
    ASSERT_NE(grid, nullptr);
    const auto& rows = grid->getTroopList()->getItems();
    EXPECT_EQ(rows.size(), c.rows) << c.kinds;
    // With 8 kinds the last cell has index 7. It must stand alone in the second row at x 0, which
    // shows that the column starts again with each row instead of running on.
    if (c.rows == 2) {
      ASSERT_EQ(rows[1]->getChildren().size(), 1u);
      EXPECT_FLOAT_EQ(rows[1]->getChildren().front()->getPosition().x, 0);
    }
    // The pop-up goes before the next case opens its own, so the grids do not pile up in the
    // scene.
    grid->removeFromParent();
    frames.step();
  }
}

// Opens the same opponent twice, first with no legion set and then with one, so the legion is the
// only thing that differs between the two pop-ups.
TEST_F(ArenaPopups, TheLegionLineShowsOnlyWithALegion) {
  msg::arena_info o = Opponent(9, "Rival", 10);
  o.set_enemy_win(12);
  JJCEnemyMsgLayer* plain = JJCEnemyMsgLayer::createWithArenaInfo(o);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(find(plain, "legion_lab")->isVisible());
  // The label joins the number of wins and message 761 with nothing between them.
  EXPECT_EQ(textOf(find(plain, "win_lab")), "12" + msgTxt(761));
  plain->removeFromParent();
  frames.step();
  // In protobuf the first mutable_ call makes the sub-message present. All its fields are set
  // before the second pop-up is created, because the pop-up takes its data at creation.
  o.mutable_enemy_legion()->set_id(3);
  o.mutable_enemy_legion()->set_logo(1);
  o.mutable_enemy_legion()->set_name("Iron Legion");
  o.mutable_enemy_legion()->set_rank(1);
  JJCEnemyMsgLayer* legion = JJCEnemyMsgLayer::createWithArenaInfo(o);
  ASSERT_NE(legion, nullptr);
  EXPECT_TRUE(find(legion, "legion_lab")->isVisible());
  EXPECT_EQ(textOf(find(legion, "legion_lab")), "Iron Legion");
}

// Works through the refusals one at a time: each step lifts the previous obstacle and sets up the
// next, so each answer has a single cause. The last step has none left, and the request goes out.
TEST_F(ArenaPopups, TheChallengeIsGatedByCoolDownChallengesAndTroops) {
  // The opponent stands at position 10 and the player at 12. The two numbers differ so that
  // swapping them in the request would show.
  IPublicData::m_arena_random_info = arenakit::Opponents({Opponent(9, "Rival", 10)});
  IPublicData::m_nJJCRank_cur = 12;
  JJCEnemyMsgLayer* pop = JJCEnemyMsgLayer::createWithArenaInfo(IPublicData::m_arena_random_info.arena_users(0));
  ASSERT_NE(pop, nullptr);
  frames.step();
  // One tap and one frame, so that whatever the press brings up is there before the checks look
  // for it.
  auto battle = [&] {
    touch.tapNode(pop->getBattleButton());
    frames.step();
  };
  // A cool-down still running answers with prompt 45.
  IPublicData::m_nChallenge_cd = 5;
  battle();
  EXPECT_TRUE(promptShown(45));
  // The time of the last prompt is set back to 0 after each refusal, so that the next prompt is
  // not measured against the one just shown.
  CPromptMsg::m_lLastTime = 0;
  IPublicData::m_nChallenge_cd = 0;
  // The cool-down is over but no challenges are left, which has its own answer, prompt 46.
  IPublicData::m_nNum_cur = 0;
  battle();
  EXPECT_TRUE(promptShown(46));
  CPromptMsg::m_lLastTime = 0;
  IPublicData::m_nNum_cur = 3;
  IPublicData::m_nMaxTroops = 1000;
  // The limit is pinned to one troop out of 1000. 209 is 20.9 %, or 20 in whole per cents, and
  // still counts as low; 210 is 21 % and goes through.
  IPublicData::m_nCurTroops = 209;  // 20.9 %
  battle();
  EXPECT_NE(dialog(), nullptr) << "the troops-low dialog";
  // The dialog only asks. Nothing may have been sent yet, and the pop-up has to stay open behind
  // it.
  EXPECT_TRUE(requests<msg::start_arena_attack_send>(82).empty());
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), pop);
  // The dialog is taken away without an answer, so that the next taps are for the pop-up's own
  // button.
  dialog()->removeFromParent();
  frames.step();
  IPublicData::m_nCurTroops = 210;  // 21 %
  // No frame runs between the two taps, so the second arrives while the pop-up still exists. The
  // frame comes only after the request has been checked.
  touch.tapNode(pop->getBattleButton());
  touch.tapNode(pop->getBattleButton());  // a second tap while it goes sends nothing more
  const auto sent82 = requests<msg::start_arena_attack_send>(82);
  ASSERT_EQ(sent82.size(), 1u);
  // The request names the opponent by id and carries both positions: the player's 12 as pos and
  // the opponent's 10 as enemy_pos.
  EXPECT_EQ(sent82[0].enemy_id(), 9);
  EXPECT_EQ(sent82[0].pos(), 12);
  EXPECT_EQ(sent82[0].enemy_pos(), 10);
  frames.step();
  // Once the challenge has been sent, the pop-up closes itself; the test never removes it.
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
}

TEST_F(ArenaPopups, TheFirstRankedHasNoChallengeAndATouchNearThePicturesEdgeKeepsItOpen) {
  JJCEnemyMsgLayer* pop = JJCEnemyMsgLayer::createWithArenaInfo(Opponent(1, "Champion", 1));
  ASSERT_NE(pop, nullptr);
  // The button is hidden by this call. The case does not show that position 1 alone would hide it.
  pop->setChallageBtnVisible(false);
  EXPECT_FALSE(pop->getBattleButton()->isVisible());
  EXPECT_FLOAT_EQ(pop->getBackground()->getContentSize().width, 1196);
  EXPECT_FLOAT_EQ(pop->getBackground()->getContentSize().height, 550);
  frames.step();
  // Just inside the picture's right edge, in the world: the panel is offset
  // by (50, 50) and scaled, the picture's box is in the panel's space.
  engine::ui::ImageView* bg = pop->getBackground();
  // A node's bounding box is given in its parent's space, so the points below are converted
  // through the parent. Converting them through the picture itself would apply its own offset a
  // second time.
  const engine::Rect box = bg->getBoundingBox();
  const Vec2 inside =
      bg->getParent()->convertToWorldSpace(Vec2(box.getMaxX() - 4, box.getMidY()));
  // The point lies 4 units inside the right edge. A check that left out the panel's offset or
  // scale would take it for a touch outside and close the pop-up.
  touch.tap(inside);
  frames.step();
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), pop);
  // 8 units past the same edge at the same height, so only the side of the edge differs from the
  // tap that kept it open.
  const Vec2 outside =
      bg->getParent()->convertToWorldSpace(Vec2(box.getMaxX() + 8, box.getMidY()));
  touch.tap(outside);
  frames.step();
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
}

// ---- the ranking ----------------------------------------------------------------

class ArenaRanking : public arenakit::ArenaTest {
 protected:
  // The ranking is static data and would carry rows over from an earlier case, so it is cleared
  // before the three rows go in. The player's own row comes last, at index 2.
  ArenaRanking() {
    IPublicData::m_arena_rank_info.Clear();
    add(1, "Champion", 1);
    add(2, "Falcon", 2);
    add(3, "Self", kPlayer);
  }
  // Rank, level and wins are the same for every row, so rows differ only by position, name and
  // uid. A case that needs another value changes the stored report before it creates the list.
  void add(int pos, const std::string& name, int uid) {
    auto* r = IPublicData::m_arena_rank_info.add_reports();
    r->set_pos(pos);
    r->set_name(name);
    r->set_uid(uid);
    r->set_rank(2);
    r->set_lv(30);
    r->set_winnum(9);
  }
  // There is no range check: the index has to be below the number of rows, which is three with
  // this fixture's data.
  engine::ui::Widget* row(JJCRankLayer* list, size_t i) { return list->getRankList()->getItems()[i]; }
  static std::string background(engine::ui::Widget* row) {
    auto* layout = dynamic_cast<engine::ui::Layout*>(row);
    return layout != nullptr ? layout->getBackGroundImageName() : "<none>";
  }
};

TEST_F(ArenaRanking, TheOwnRowHighlightsWithoutAMenuAndTheHighlightMoves) {
  JJCRankLayer* list = JJCRankLayer::create();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getRankList()->getItems().size(), 3u);
  EXPECT_EQ(textOf(row(list, 0)->getChildByName("pos")), "1");
  EXPECT_EQ(textOf(row(list, 1)->getChildByName("name")), "Falcon");
  // The event is handed to the list directly, without a touch on the screen, so the case does not
  // depend on where the row is drawn.
  list->selectEvent(row(list, 2), TouchType::ENDED);
  EXPECT_EQ(list->getCurSelect(), row(list, 2));
  EXPECT_EQ(background(row(list, 2)), "jjc_ph_bg_s.png");
  EXPECT_EQ(JJCPanelItem::getJJCPanelItem(), nullptr) << "no menu on the player's own row";

  // The list remembers one selected row. Choosing another has to give the old one its normal
  // picture back before or along with the new highlight, or two rows would look selected.
  list->selectEvent(row(list, 0), TouchType::ENDED);
  EXPECT_EQ(background(row(list, 2)), "jjc_ph_bg_n.png");
  EXPECT_EQ(background(row(list, 0)), "jjc_ph_bg_s.png");
  JJCPanelItem* menu = JJCPanelItem::getJJCPanelItem();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getLocalZOrder(), 1025);
  // The menu opened for the first row is taken away before another row is chosen, so the last
  // checks are about the highlight alone.
  menu->removeFromParent();
  list->selectEvent(row(list, 1), TouchType::ENDED);
  EXPECT_EQ(background(row(list, 0)), "jjc_ph_bg_n.png");
  EXPECT_EQ(list->getCurSelect(), row(list, 1));
}

TEST_F(ArenaRanking, AtTheHighClassesEveryRowLengthScalesButTheLevelsFont) {
  // Both values are globals that outlive the case, so they are kept here and put back at its end.
  const int oldClass = RESOLUTION;
  const float oldScale = FSCALE;
  RESOLUTION = 2;
  FSCALE = 1.5f;
  JJCRankLayer* list = JJCRankLayer::create();
  ASSERT_NE(list, nullptr);
  engine::ui::Widget* first = row(list, 0);
  // At scale 1.5 the row measures 2139 by 187.5.
  EXPECT_FLOAT_EQ(first->getContentSize().width, 1426 * 1.5f);
  EXPECT_FLOAT_EQ(first->getContentSize().height, 125 * 1.5f);
  auto* level = dynamic_cast<engine::Label*>(first->getChildByName("level"));
  auto* pos = dynamic_cast<engine::Label*>(first->getChildByName("pos"));
  ASSERT_NE(level, nullptr);
  ASSERT_NE(pos, nullptr);
  // The level's font stays at 36 while its place moves from 700 to 1050. The position label beside
  // it does scale, from 36 to 54, so the exception holds for this one font.
  EXPECT_FLOAT_EQ(level->getSystemFontSize(), 36);
  EXPECT_FLOAT_EQ(level->getPosition().x, 700 * 1.5f);
  EXPECT_FLOAT_EQ(pos->getSystemFontSize(), 36 * 1.5f);
  RESOLUTION = oldClass;
  FSCALE = oldScale;
}

// Only the pictures of the loaded sheets: the permissive cache of the other
// cases makes up every missing one.
class ArenaSheetsOnly : public ArenaRanking {
 protected:
  // Base constructors run before this body, so the cache turns strict only once the inherited
  // fixture is set up.
  ArenaSheetsOnly() { engine::SpriteFrameCache::getInstance()->setPermissive(false); }
};

TEST_F(ArenaSheetsOnly, ATroopKindOrARankWithoutItsPictureIsLeftOutWithOneLine) {
  testsupport::LogCapture log;
  // Kind 1001 has a picture in the loaded sheets and kind 4242 has none, so one row shows both
  // outcomes side by side.
  msg::arena_info o = Opponent(9, "Rival", 10);
  *o.add_troops() = Troop(1001, 2);
  *o.add_troops() = Troop(4242, 3);
  JJCEnemyMsgLayer* pop = JJCEnemyMsgLayer::createWithArenaInfo(o);
  ASSERT_NE(pop, nullptr);
  const auto& rows = pop->getTroopList()->getItems();
  ASSERT_EQ(rows.size(), 1u);
  const auto cellsShown = rows[0]->getChildren();
  // The kind without a picture keeps its cell and loses only the icon, so the cells after it would
  // not move up.
  ASSERT_EQ(cellsShown.size(), 2u);
  EXPECT_NE(cellsShown.at(0)->getChildByName("icon"), nullptr);
  EXPECT_EQ(cellsShown.at(1)->getChildByName("icon"), nullptr);
  // The bare file name and the full message are both counted. One hit each means that the pop-up's
  // own line is the only one to mention the picture.
  EXPECT_EQ(log.count("dwzs_tb_4242.png"), 1u);
  EXPECT_EQ(log.count("JJCEnemyMsgLayer: no picture \"dwzs_tb_4242.png\""), 1u);
  pop->removeFromParent();
  frames.step();

  // The rank icons come from the battle sheet, which this case loads itself, since the strict
  // cache no longer makes pictures up.
  const std::string battleSheet = UIConfig::getUIConfig()->getPlist("battle", RESOLUTION);
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(battleSheet);
  // Only the second report gets a rank without a picture. The first keeps rank 2 and shows that
  // icons do appear.
  IPublicData::m_arena_rank_info.mutable_reports(1)->set_rank(99);
  JJCRankLayer* list = JJCRankLayer::create();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(row(list, 0)->getChildByName("rank_icon"), nullptr);
  EXPECT_EQ(row(list, 1)->getChildByName("rank_icon"), nullptr);
  EXPECT_EQ(log.count("jx_dj_xtb_99.png"), 1u);
  EXPECT_EQ(log.count("JJCRankLayer: no picture \"jx_dj_xtb_99.png\""), 1u);
  list->removeFromParent();
  // The cache is shared by the whole process, so the sheet is taken out again.
  engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(battleSheet);
}

TEST_F(ArenaRanking, TheInvitationGoesToTheRowsPlayerWhenTheLegionAllowsIt) {
  JJCRankLayer* list = JJCRankLayer::create();
  ASSERT_NE(list, nullptr);
  // Opens the menu on row 1, whose player has uid 2. The invitation has to carry that uid later,
  // although the menu entry itself is what gets pressed.
  list->selectEvent(row(list, 1), TouchType::ENDED);
  JJCPanelItem* menu = JJCPanelItem::getJJCPanelItem();
  ASSERT_NE(menu, nullptr);
  engine::Node* invite = find(menu, "invite_user");
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(textOf(invite), msgTxt(804));
  // Without a legion of one's own there is nothing to invite to, and prompt 478 says so.
  IPublicData::m_nLegion = 0;
  list->selectEvent(invite, TouchType::ENDED);
  EXPECT_TRUE(promptShown(478));
  CPromptMsg::m_lLastTime = 0;
  // The table of legion rights is put in the scene before the first press made as a legion member.
  if (LegionAuthorityData* rights = LegionAuthorityData::create()) scene->addChild(rights);
  IPublicData::m_nLegion = 5;
  IPublicData::m_legion_info.set_rank(0);  // a member: no right to invite
  list->selectEvent(invite, TouchType::ENDED);
  EXPECT_TRUE(promptShown(316));
  EXPECT_TRUE(requests<msg::send_msg_send>(51).empty());
  CPromptMsg::m_lLastTime = 0;
  // Rank 3 may invite where rank 0 was refused, with the legion unchanged. The list of sent
  // requests was empty until now, so the one found next comes from this press.
  IPublicData::m_legion_info.set_rank(3);
  list->selectEvent(invite, TouchType::ENDED);
  const auto invited = requests<msg::send_msg_send>(51);
  ASSERT_EQ(invited.size(), 1u);
  EXPECT_EQ(invited[0].msg().type(), 10);
  EXPECT_EQ(invited[0].msg().invite_uid(), 2) << "the player of the row the menu was opened for";
  EXPECT_EQ(JJCPanelItem::getJJCPanelItem(), menu) << "the menu stays";
  // The legion data is static as well and is emptied for the cases that follow.
  IPublicData::m_legion_info.Clear();
}

// ---- the records -------------------------------------------------------------------

msg::arena_report Report(int bid, int result, int type, int prev, int after, int time) {
  // The bid also serves as enemy id and as the number in the enemy's name, so a row or replay can
  // be traced back to its report.
  msg::arena_report r;
  r.set_type(type);
  r.set_enemy_name("Enemy " + std::to_string(bid));
  r.set_enemy_id(bid);
  r.set_result(result);
  r.set_pos_prev(prev);
  r.set_pos_after(after);
  r.set_time(time);
  r.mutable_replay()->set_time_cost(60);
  r.set_bid(bid);
  return r;
}

class ArenaRecords : public arenakit::ArenaTest {
 protected:
  static constexpr int64_t kNow = 1'700'100'000;
  ArenaRecords() {
    // The clock's source counts in microseconds while the reports carry seconds, hence the factor
    // of a million. With the time fixed, the ages shown do not depend on when the test runs.
    engine::Clock::setWallSource([] { return kNow * 1'000'000; });
  }
  // Unlike the ranking list, this one does not put itself on the scene; whoever creates it has to
  // add it.
  JJCBattleRecordLayer* openList() {
    JJCBattleRecordLayer* list = JJCBattleRecordLayer::create();
    if (list != nullptr) scene->addChild(list, LAYER_TAG_JJC_ENEMY);
    return list;
  }
  static std::string frameOf(engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite == nullptr || sprite->getSpriteFrame() == nullptr) return "<none>";
    for (const char* name : {"jjc_jgsl_tb.png", "jjc_fssk_tb.png", "jjc_jgsb_tb.png",
                             "jjc_fssb_tb.png", "jjc_pmss_tb.png", "jjc_pmbb_tb.png",
                             "jjc_pmxj_tb.png"})
      if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) ==
          sprite->getSpriteFrame())
        return name;
    return "<other>";
  }
};

TEST_F(ArenaRecords, AgesCountDaysAndHoursOrHoursAndMinutesOrOneMinuteAtLeast) {
  const std::string d = msgTxt(701), h = msgTxt(702), m = msgTxt(703), ago = msgTxt(704);
  struct Case {
    int64_t secondsAgo;
    std::string text;
  };
  // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second; once there are days, the minutes are
  // dropped. 7260 gives 2 hours and 1 minute, while 7200 and 86400 leave out the part that is
  // zero. 59 seconds, and a time 300 seconds in the future, both show one minute.
  for (const Case& c : {Case{90061, "1" + d + "1" + h + ago}, Case{7200, "2" + h + ago},
                        Case{7260, "2" + h + "1" + m + ago}, Case{59, "1" + m + ago},
                        Case{-300, "1" + m + ago}, Case{86400, "1" + d + ago}})
    EXPECT_EQ(JJCBattleRecordLayer::getFormatTime(kNow - c.secondsAgo), c.text) << c.secondsAgo;
  // Far apart times stay in 64 bits.
  EXPECT_EQ(JJCBattleRecordLayer::getFormatTime(INT32_MIN, INT64_MAX), "1" + m + ago);
}

TEST_F(ArenaRecords, RowsShowTheirIconsAndThePositionChange) {
  IPublicData::m_arena_report_list.clear();
  // Kept newest first: added last to first.
  const std::vector<msg::arena_report> reports = {
      Report(1, 1, 1, 12, 9, kNow - 60), Report(2, 1, 0, 5, 5, kNow - 60),
      Report(3, 0, 1, 7, 7, kNow - 60), Report(4, 0, 0, 3, 4, kNow - 60)};
  // Each added report goes to the front, so adding them backwards makes row i show reports[i].
  for (auto it = reports.rbegin(); it != reports.rend(); ++it) IPublicData::addArenaReport(*it);
  // The arena screen's sheet, which the list is opened over.
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/jjc@1.plist");
  JJCBattleRecordLayer* list = openList();
  ASSERT_NE(list, nullptr);
  // Rows are built by refershUI() and not on opening. The case calls it by hand where the reply
  // would.
  EXPECT_TRUE(list->getRecordList()->getItems().empty()) << "rows come with the reply";
  EXPECT_EQ(requests<msg::get_arena_report_send>(85).size(), 1u);
  list->refershUI();
  const auto& rows = list->getRecordList()->getItems();
  ASSERT_EQ(rows.size(), 4u);
  // Result and type choose this icon together: result 1 gives the first two and result 0 the last
  // two, with type 1 before type 0 in each pair.
  const char* results[] = {"jjc_jgsl_tb.png", "jjc_fssk_tb.png", "jjc_jgsb_tb.png", "jjc_fssb_tb.png"};
  // A smaller number is a better position: 12 to 9 is a rise, 3 to 4 a fall, and 5 to 5 and 7 to 7
  // share the icon for no change.
  const char* changes[] = {"jjc_pmss_tb.png", "jjc_pmbb_tb.png", "jjc_pmbb_tb.png", "jjc_pmxj_tb.png"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frameOf(rows[i]->getChildByName("result_icon")), results[i]) << i;
    EXPECT_EQ(frameOf(rows[i]->getChildByName("change_icon")), changes[i]) << i;
  }
  // The label shows the distance, 12 - 9 = 3. When the position is unchanged it is hidden instead
  // of showing 0.
  EXPECT_EQ(textOf(rows[0]->getChildByName("change")), "3");
  EXPECT_TRUE(rows[0]->getChildByName("change")->isVisible());
  EXPECT_FALSE(rows[1]->getChildByName("change")->isVisible());
  EXPECT_EQ(textOf(rows[0]->getChildByName("time")), "1" + msgTxt(703) + msgTxt(704));
}

TEST_F(ArenaRecords, PlaybackReplaysTheTouchedRowsReportAfterAPushShiftedTheList) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  ASSERT_NE(base, nullptr);
  IPublicData::m_arena_report_list.clear();
  // 302 is added last and so stands in the first row, with 301 below it.
  IPublicData::addArenaReport(Report(301, 1, 1, 12, 10, kNow - 600));
  IPublicData::addArenaReport(Report(302, 0, 1, 10, 12, kNow - 60));
  JJCBattleRecordLayer* list = openList();
  ASSERT_NE(list, nullptr);
  list->refershUI();
  frames.step();
  // A pushed record goes to the front of the kept list; the open list is not
  // redrawn, so its first row still shows 302.
  msg::push_arena_report_send push;
  *push.mutable_report() = Report(303, 1, 0, 9, 8, kNow);
  // The push puts 303 at index 0 of the kept list, where 302 was when the rows were built. From
  // here on, a row's index and a report's index no longer agree.
  ASSERT_TRUE(serve(87, push));
  ASSERT_EQ(IPublicData::m_arena_report_list.front().bid(), 303);
  engine::Node* playback = find(list->getRecordList()->getItems()[0], "btn_playback");
  ASSERT_NE(playback, nullptr);
  // Both presses come before any time passes, so the second one finds the first still waiting to
  // run.
  list->selectEvent(playback, TouchType::ENDED);
  list->selectEvent(playback, TouchType::ENDED);  // a second press schedules nothing more
  frames.advance(0.05);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_ARENA_REPLAY), nullptr) << "0.1 s later";
  // 0.05 and 0.1 seconds add up to 0.15, safely past the delay of 0.1.
  frames.advance(0.1);
  auto* replay = dynamic_cast<CArenaBattleReplayLayer*>(scene->getChildByTag(LAYER_TAG_ARENA_REPLAY));
  ASSERT_NE(replay, nullptr);
  // Looking the report up again by the row's index would now give 303.
  EXPECT_EQ(replay->getReport().bid(), 302) << "the touched row's own report";
  frames.step();
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  // A search by tag returns a single node, so all children are gone through to show that the
  // second press did not open another replay.
  size_t replays = 0;
  for (engine::Node* child : scene->getChildren())
    replays += dynamic_cast<CArenaBattleReplayLayer*>(child) != nullptr;
  EXPECT_EQ(replays, 1u);
  replay->removeFromParent();
}

}  // namespace
