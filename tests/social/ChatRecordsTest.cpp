// The battle record rows of the chat panel: the 15-row lists, the result,
// stars and rank texts, the consumed units gathered by id, the plunder, the
// defence mark against the offline time, pictures a sheet lacks, and the
// end of a revenge (buttons of the attacker's records only, once; a failed
// pick avenges no one).
#include "ChatKit.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;

// Builds battle reports, hands them to the chat panel and reads the resulting row back from the
// top of its list. Type 0 lands in the defence list and shows the attacker; type 1 lands in the
// attack list and shows the defender. Report fills in both players and a time equal to the offline
// time the fixture sets, so a test changes only the fields it is about. The revenge and replay
// tests also file the report in IPublicData, because a row is only the visible half of a record
// there.
msg::battle_report_info Report(int id, int type, int attacker = 3001, int star = 0) {
  msg::battle_report_info r;
  r.set_id(id);
  r.set_type(type);
  r.set_time(1700000000);
  msg::battle_end_info* info = r.mutable_info();
  info->mutable_atk_user()->set_uid(attacker);
  info->mutable_atk_user()->set_nickname("Raider");
  info->mutable_atk_user()->set_rank(3);
  info->mutable_def_user()->set_uid(basekit::kUid);
  info->mutable_def_user()->set_nickname("Me");
  info->mutable_def_user()->set_rank(5);
  info->set_star(star);
  return r;
}

// Entries keep the order of the calls, which the gathering test uses to put a higher id and a
// first level ahead of the others.
void addTroop(google::protobuf::RepeatedPtrField<msg::troop_info>* to, int id, int lv, int num) {
  msg::troop_info* t = to->Add();
  t->set_id(id);
  t->set_lv(lv);
  t->set_num(num);
}

class ChatRecords : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // The same second as Report's default time, so a record raises no mark unless a test gives it
    // a later one.
    IPublicData::m_nOfflineTime = 1700000000;
    chat = panel();
  }
  // New rows go in at index 0, so this is the record inserted last; null when the panel has no
  // such list.
  engine::ui::Widget* top(CHAT_TYPE_TAG tag) const {
    engine::ui::ListView* l = chat->getViewListByTag(tag);
    return l != nullptr ? l->getItem(0) : nullptr;
  }
  // Gives "?" for a label that is missing, which keeps it apart from a label with empty text.
  static std::string text(engine::Node* row, const char* name) {
    auto* l = dynamic_cast<engine::Label*>(find(row, name));
    return l != nullptr ? l->getString() : "?";
  }
  // Counts only slots that hold a "star" child, so an empty slot adds nothing.
  static int stars(engine::Node* row) {
    int n = 0;
    for (engine::Node* child : row->getChildren())
      if (child->getName() == "star_slot") n += child->getChildByName("star") != nullptr;
    return n;
  }
  // Files a defence record as the global receiver does with a push.
  void stored(const msg::battle_report_info& r) {
    IPublicData::addReport(r);
    chat->insertBattleRecord(r);
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatRecords, TheSixteenthRowDropsTheBottomOneAndOtherTypesAreIgnored) {
  // Each insert goes on top, so after sixteen the list runs from 16 down to 2 and id 1 has fallen
  // off the end.
  for (int id = 1; id <= 16; ++id) chat->insertBattleRecord(Report(id, 1));
  const std::vector<int> shown = ids(chat, CHAT_ATTACK_RECORD);
  ASSERT_EQ(shown.size(), 15u);
  EXPECT_EQ(shown.front(), 16);
  EXPECT_EQ(shown.back(), 2);
  chat->insertBattleRecord(Report(40, 2));
  EXPECT_EQ(ids(chat, CHAT_ATTACK_RECORD).size(), 15u);
  EXPECT_TRUE(ids(chat, CHAT_DEFENSE_RECORD).empty());
}

TEST_F(ChatRecords, ResultStarsAndRankTextsByTheRecordsKind) {
  struct Case {
    int type, star, rank;
    int result, filled, rankText;
    const char* opponent;
  };
  // The result depends on the side: no stars is text 780 for a defence but 781 for an attack, and
  // two stars swap them. Stars are filled for attacks alone, and a count of 7 fills none. Ranks 3
  // and 5 give 653 and 655, while 0 and 18, outside the table, both fall back to 651.
  const std::vector<Case> cases = {
      {0, 0, 3, 780, 0, 653, "Raider"}, {0, 2, 3, 781, 0, 653, "Raider"}, {1, 0, 5, 781, 0, 655, "Me"},
      {1, 2, 5, 780, 2, 655, "Me"},     {1, 3, 0, 780, 3, 651, "Me"},     {1, 7, 18, 780, 0, 651, "Me"},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++id);
    msg::battle_report_info r = Report(id, c.type, 3001, c.star);
    // Both players get the rank, so the expected text holds whichever of them the row shows.
    r.mutable_info()->mutable_atk_user()->set_rank(c.rank);
    r.mutable_info()->mutable_def_user()->set_rank(c.rank);
    chat->insertBattleRecord(r);
    engine::ui::Widget* row = top(c.type == 0 ? CHAT_DEFENSE_RECORD : CHAT_ATTACK_RECORD);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTag(), id);
    EXPECT_EQ(text(row, "result_lab"), CMsgTxt::getMsgTxt(c.result));
    EXPECT_EQ(text(row, "rank_lab"), CMsgTxt::getMsgTxt(c.rankText));
    EXPECT_EQ(text(row, "name"), c.opponent);
    EXPECT_EQ(stars(row), c.filled);
    EXPECT_EQ(find(row, "legion_name"), nullptr) << "no legion name, no label";
    EXPECT_NE(find(row, "play_back_btn"), nullptr);
  }
}

TEST_F(ChatRecords, ConsumedUnitsGatherByIdAtTheFirstLevelWithASupportFlagOnlyForSupport) {
  // Unit 1002 comes twice, 10 at level 3 and 4 at level 5, and must end as one item of 14 at level
  // 3. Unit 1001 is added later yet listed first, so the items do not follow the order of arrival.
  msg::battle_report_info r = Report(1, 0);
  addTroop(r.mutable_info()->mutable_troop_unit(), 1002, 3, 10);
  addTroop(r.mutable_info()->mutable_troop_unit(), 1001, 1, 2);
  addTroop(r.mutable_info()->mutable_troop_unit(), 1002, 5, 4);
  // A boss entry has no count set here; each one adds 1, so three entries with the same id show
  // "3".
  for (int i = 0; i < 3; ++i) {
    msg::boss_status* b = r.mutable_info()->add_bosses();
    b->set_id(20001);
    b->set_lv(2);
    b->set_hp(1);
    b->set_uid(1);
    b->set_build_id(1);
  }
  chat->insertBattleRecord(r);
  auto* units = dynamic_cast<engine::ui::ListView*>(find(top(CHAT_DEFENSE_RECORD), "soldiers_list"));
  ASSERT_NE(units, nullptr);
  std::vector<std::pair<int, std::string>> items;
  for (engine::ui::Widget* item : units->getItems()) items.emplace_back(item->getTag(), text(item, "num"));
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{1001, "2"}, {1002, "14"}, {20001, "3"}}));
  EXPECT_EQ(text(units->getItem(1), "lv"), ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), 3));
  EXPECT_EQ(find(units, "support_flag"), nullptr);
  addTroop(r.mutable_info()->mutable_atk_support(), 1003, 1, 1);
  // The same report goes in again under a new id, now with support troops: three gathered units,
  // the flag and one support unit make five items.
  r.set_id(2);
  chat->insertBattleRecord(r);
  units = dynamic_cast<engine::ui::ListView*>(find(top(CHAT_DEFENSE_RECORD), "soldiers_list"));
  ASSERT_EQ(units->getItems().size(), 5u);
  EXPECT_EQ(units->getItem(3)->getTag(), 0) << "the flag before the support troops";
  EXPECT_NE(find(units->getItem(3), "support_flag"), nullptr);
  EXPECT_EQ(units->getItem(4)->getTag(), 1003);
}

TEST_F(ChatRecords, ThePlunderShowsGoldThenSteelEachOnlyAboveZero) {
  struct Case {
    int gold, steel;
    bool goldShown, steelShown;
    float steelX;
  };
  // A steelX of -1 stands for half the width of the plunder node, where steel goes when gold is
  // shown. Without gold, steel moves to x 0.
  const std::vector<Case> cases = {{0, 500, false, true, 0}, {0, 0, false, false, 0}, {10, 500, true, true, -1}};
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(++id);
    msg::battle_report_info r = Report(id, 1);
    r.mutable_info()->mutable_resource()->set_gold(c.gold);
    r.mutable_info()->mutable_resource()->set_steel(c.steel);
    chat->insertBattleRecord(r);
    engine::Node* plunder = find(top(CHAT_ATTACK_RECORD), "res_node");
    ASSERT_NE(plunder, nullptr);
    EXPECT_EQ(plunder->getChildByName("gold") != nullptr, c.goldShown);
    engine::Node* steel = plunder->getChildByName("steel");
    ASSERT_EQ(steel != nullptr, c.steelShown);
    if (steel != nullptr) {
      const float x = c.steelX >= 0 ? c.steelX : plunder->getContentSize().width / 2;
      EXPECT_FLOAT_EQ(steel->getPosition().x, x);
      EXPECT_EQ(text(plunder, "steel_num"), " 500");
    }
  }
}

TEST_F(ChatRecords, OnlyADefenceRecordAfterTheOfflineTimeRaisesTheMark) {
  msg::battle_report_info r = Report(1, 0);
  chat->insertBattleRecord(r);
  EXPECT_FALSE(chat->getRedRemid(2)) << "at the offline time";
  // A later time but the attack type, so only the type can keep the mark down. The defence record
  // comes last because the mark, once up, would spoil the checks before it.
  r = Report(2, 1);
  r.set_time(1700000001);
  chat->insertBattleRecord(r);
  EXPECT_FALSE(chat->getRedRemid(2)) << "attack records never";
  r = Report(3, 0);
  r.set_time(1700000001);
  chat->insertBattleRecord(r);
  EXPECT_TRUE(chat->getRedRemid(2));
}

TEST_F(ChatRecords, ARankOrUnitPictureTheSheetsLackIsLeftOutWithALogLine) {
  // The cache is shared by the whole process, so it is set back right after the insert and before
  // the first ASSERT, which could otherwise leave the test early with the setting still changed.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  msg::battle_report_info r = Report(1, 0);
  r.mutable_info()->mutable_atk_user()->set_rank(99);
  addTroop(r.mutable_info()->mutable_troop_unit(), 777, 1, 1);
  addTroop(r.mutable_info()->mutable_troop_unit(), 1001, 1, 1);
  testsupport::LogCapture log;
  chat->insertBattleRecord(r);
  engine::SpriteFrameCache::getInstance()->setPermissive(true);
  engine::ui::Widget* row = top(CHAT_DEFENSE_RECORD);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(find(row, "rank_sp"), nullptr);
  EXPECT_TRUE(log.contains("CChatLayer: no picture \"jx_dj_xtb_99.png\""));
  EXPECT_TRUE(log.contains("CChatLayer: no picture \"dwzs_tb_777.png\""));
  auto* units = dynamic_cast<engine::ui::ListView*>(find(row, "soldiers_list"));
  ASSERT_NE(units, nullptr);
  // Unit 777 sorts ahead of 1001, so it is item 0; it keeps its background and loses only the
  // icon.
  EXPECT_EQ(units->getItem(0)->getChildByName("unit_bg")->getChildByName("icon"), nullptr);
  EXPECT_NE(units->getItem(1)->getChildByName("unit_bg")->getChildByName("icon"), nullptr)
      << "the sample sheet has unit 1001";
}

TEST_F(ChatRecords, ARevengeStripsOnlyTheAttackersButtonsOnceAndAFailedPickAvengesNoOne) {
  // Two reports share attacker 3001 and the third belongs to 4002, which shows that the buttons go
  // by attacker and not by report.
  msg::battle_report_info a1 = Report(1, 0, 3001), a2 = Report(2, 0, 3001), b = Report(3, 0, 4002);
  for (auto* r : {&a1, &a2, &b}) r->set_revenge(1);
  stored(a1);
  // Filed between the two others so that its row lies between theirs, and stripping has to pass
  // over it.
  stored(b);
  stored(a2);
  // Also false when the row itself is missing, so the check below that all three are true must
  // come before any check for false.
  auto revengeOf = [&](int id) {
    for (engine::ui::Widget* row : chat->getViewListByTag(CHAT_DEFENSE_RECORD)->getItems())
      if (row->getTag() == id) return row->getChildByName("revenge_btn") != nullptr;
    return false;
  };
  ASSERT_TRUE(revengeOf(1) && revengeOf(2) && revengeOf(3));
  auto avenge = [&](int id) {
    for (engine::ui::Widget* row : chat->getViewListByTag(CHAT_DEFENSE_RECORD)->getItems())
      if (row->getTag() == id) chat->selectEvent(row->getChildByName("revenge_btn"), TouchType::ENDED);
  };
  basekit::BasePeer* home = makeBase();
  ASSERT_NE(home, nullptr);
  armyOfHalfTheCapacity();
  // The pick fails: an ordinary attack reply later marks no one.
  sentBy([&] { avenge(2); });
  // What is kept is the id of the pressed report, not the attacker's uid.
  ASSERT_EQ(chat->getRevengeId(), 2);
  msg::pick_enemy_random_reply refused;
  // Any refusal has to clear the kept id; otherwise the next revenReply would strip the buttons
  // for an attack that never was a revenge.
  refused.mutable_reply()->set_err_no(7);
  recv(44, refused);
  EXPECT_EQ(chat->getRevengeId(), 0);
  EXPECT_NE(IPublicData::m_nBattleType, BATTLE_REVENGE);
  chat->revenReply();
  EXPECT_TRUE(revengeOf(1) && revengeOf(2) && revengeOf(3));
  // An accepted one strips A's buttons only; a repeat does nothing.
  sentBy([&] { avenge(2); });
  ASSERT_EQ(chat->getRevengeId(), 2);
  // Called directly in place of an accepted reply. Pressing report 2 also ends report 1, both in
  // its row and in the filed copy, since they share the attacker.
  chat->revenReply();
  EXPECT_FALSE(revengeOf(1));
  EXPECT_FALSE(revengeOf(2));
  EXPECT_TRUE(revengeOf(3));
  EXPECT_EQ(IPublicData::getBattleReportInfo(1, 0).revenge(), 0);
  EXPECT_EQ(IPublicData::getBattleReportInfo(3, 0).revenge(), 1);
  chat->revenReply();
  EXPECT_TRUE(revengeOf(3));
}

TEST_F(ChatRecords, PlayBackOpensTheReplayOfTheRowsReportOnceTheTransitionIsIn) {
  stored(Report(9, 0));
  engine::Node* playBack = find(top(CHAT_DEFENSE_RECORD), "play_back_btn");
  ASSERT_NE(playBack, nullptr);
  // The number on the button is 0 for this record, not the report id 9 that the row has as its
  // tag.
  EXPECT_EQ(userInt(playBack), 0);
  chat->selectEvent(playBack, TouchType::ENDED);
  EXPECT_FALSE(chat->isVisible());
  EXPECT_EQ(scene->getChildByTag(CBattleReplayLayer::kTag), nullptr) << "not before the transition";
  frames.advance(2.0);
  EXPECT_NE(scene->getChildByTag(CBattleReplayLayer::kTag), nullptr);
}

}  // namespace
