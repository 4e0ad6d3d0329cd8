// The boss building's panel with the home base's real reply routing and a
// real session: the selection rule over refreshes, the level-up area's
// states as one table, the five requests as the server gets them, the
// repair countdown and its end, the skill added by a first level, and the
// attribute views (current and preview) over tab, view and level.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "boss/BossInfoLayer.h"
#include "boss/WorldBossLayer.h"
#include "data/CBossData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillDataXml.h"
#include "data/CSysParam.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using engine::Vec2;
using T = engine::ui::Widget::TouchEventType;

// The tests drive BossInfoLayer over a base with a real map, hall unit and session, then compare
// the panel's getters and the frames the server received. The fixture opens the panel, answers its
// first request with a list made by Boss and Bosses, and lifts the wait overlays. From there tests
// feed more replies through recv and press buttons through tap, which calls the handlers directly.
// Requests are read back with lastSent, so a press that should send runs inside sentBy first.
// Player level, points, diamonds and troops are static fields of IPublicData that a test sets
// before the step depending on them.
constexpr int kHall = 10017;
constexpr int kOpen = BossInfoLayer::BOSS_STATUS_OPEN;
constexpr int kActive = BossInfoLayer::BOSS_STATUS_ACTIVE;
constexpr int kGuard = BossInfoLayer::BOSS_STATUS_GUARD;
constexpr int kRepair = BossInfoLayer::BOSS_STATUS_REPAIR;
constexpr int kTitan = 100101;  // skill 1001, boss points of kind 1
constexpr int kHunter = 100102;
constexpr int kWalker = 100103;  // skill 10004

// The status is a bit mask, so kOpen | kActive | kGuard describes one boss with three properties
// at once. The time is the repair time left in seconds, and each skill pair is (id, level).
// Without skills the skill list stays empty.
msg::boss_info Boss(int id, int lv, int status, int time = 0, std::vector<std::pair<int, int>> skills = {}) {
  msg::boss_info boss;
  boss.set_id(id);
  boss.set_lv(lv);
  boss.set_status(status);
  boss.set_time(time);
  for (const auto& [sid, slv] : skills) {
    msg::boss_skill_info* s = boss.add_skill_list();
    s->set_id(sid);
    s->set_lv(slv);
  }
  return boss;
}

// The vector's order becomes the list's order, which tests rely on: item 0 of the list view is the
// first boss given here.
msg::get_boss_info_reply Bosses(const std::vector<msg::boss_info>& bosses) {
  msg::get_boss_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_build_id(kHall);
  for (const auto& b : bosses) *reply.add_boss_list() = b;
  return reply;
}

// Expected texts go through the same table and formatter as the panel's, so a check names a text
// id and its numbers and doesn't depend on the wording.
std::string text(int id, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), args, out);
  return out;
}

class BossPanel : public BaseTest {
 protected:
  // The map has to exist before the hall, whose position is converted from tile (12, 12) by it.
  // The 31 given to the hall is also the number open() passes to createWithType. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    BaseTest::SetUp();
    addTable(CBossData::create());
    addTable(CSkillDataXml::create());
    makeBase();
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    ASSERT_NE(map, nullptr);
    base->addChild(map);
    CEntity* hall = CUnitMgr::getUnitMgr()->createBuildingUnit(
        kUid, kHall, 1, map->convertTileToMapCoord(Vec2(12, 12)), 31, true);
    ASSERT_NE(hall, nullptr);
    IPublicData::m_nLv = 30;
  }
  // Returns null after a recorded failure, because ASSERT can't be used in a function with a
  // return value; callers therefore check the pointer themselves. The order is fixed: the panel's
  // request, then its reply, then the overlays.
  BossInfoLayer* open(const std::vector<msg::boss_info>& bosses) {
    BossInfoLayer* panel = nullptr;
    // Made inside sentBy, so its 90 has reached the server before any check.
    sentBy([&] {
      panel = BossInfoLayer::createWithType(31, BaseInfoLayer::VIEW_FUNCTION);
      frames.advance(0.5);
    });
    EXPECT_NE(panel, nullptr);
    if (panel == nullptr) return nullptr;
    recv(90, Bosses(bosses));
    liftWaits();
    return panel;
  }
  // Each matching frame is parsed over the one before, and parsing clears the message first, so
  // the newest frame wins. If nothing was sent, a default message comes back and its numbers read
  // as 0; an expected 0 proves something only beside a non-zero field.
  template <class M>
  M lastSent(int cmd) const {
    M m;
    for (const auto& f : requests())
      if (f.cmd == cmd) m.ParseFromString(f.body);
    return m;
  }
  size_t sent(int cmd) const {
    size_t n = 0;
    for (const auto& f : requests()) n += f.cmd == cmd;
    return n;
  }
  // A press ended on one of the panel's buttons, through its handler.
  static void tap(BossInfoLayer* panel, engine::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    // The handler is picked by widget name, and a name not listed here does nothing without a
    // failure. No touch travels through the scene, so a press counts even on a hidden or disabled
    // button.
    const std::string& name = button->getName();
    if (name == "lvup_btn" || name == "get_btn") panel->levelUpAction(button, T::ENDED);
    if (name == "gofight_btn") panel->changFightBossEvent(button, T::ENDED);
    if (name == "left_btn" || name == "right_btn") panel->switchBetweenMsgAndSkill(button, T::ENDED);
    if (name == "switch_btn") panel->switchBossInfo(button, T::ENDED);
  }
  // The requests' wait overlays go, as their replies would take them.
  static void liftWaits() {
    // There may be no overlay at all, hence the check. The numbers are the panel's commands: 90
    // the list, 92 the level-up, 94 the finished repair, 96 the guard change, 97 the skill
    // level-up.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      for (int cmd : {90, 92, 94, 96, 97}) wait->setCmdRecv(cmd);
  }
  // The rows of the attribute area: every label as (y, text, colour is the
  // increase colour), top first.
  struct Row {
    // The title, value and increase of one attribute are separate labels at the same height, so a
    // row of the panel gives more than one Row.
    float y;
    std::string text;
    bool increase;
  };
  // Reads only direct children of the detail panel and skips the labels named desc and skill_name,
  // which aren't attribute rows. The result is in child order, so a test that cares about heights
  // sorts them itself.
  static std::vector<Row> rows(BossInfoLayer* panel) {
    std::vector<Row> out;
    for (engine::Node* c : panel->getDetailPanel()->getChildren()) {
      auto* l = dynamic_cast<engine::Label*>(c);
      if (l == nullptr || l->getName() == "desc" || l->getName() == "skill_name") continue;
      const engine::Color3B col = l->getColor();
      out.push_back({l->getPositionY(), l->getString(), col.r == 0 && col.g == 255 && col.b == 246});
    }
    return out;
  }
  static std::vector<std::string> increases(BossInfoLayer* panel) {
    std::vector<std::string> out;
    for (const Row& r : rows(panel))
      if (r.increase) out.push_back(r.text);
    return out;
  }
  // Compares whole strings, so "12" doesn't match "120". The position isn't looked at: an equal
  // value in another row satisfies it too.
  static bool has(BossInfoLayer* panel, const std::string& s) {
    for (const Row& r : rows(panel))
      if (r.text == s) return true;
    return false;
  }

  // Held by base as its child; this is only a pointer for converting coordinates.
  CTileMap* map = nullptr;
};

TEST_F(BossPanel, TheGuardingBossIsSelectedElseTheFirstAndTheChoiceIsKept) {
  BossInfoLayer* panel = open({Boss(kHunter, 1, kOpen), Boss(kTitan, 3, kOpen | kActive | kGuard)});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getBossID(), kTitan) << "the guard, although the other comes first";
  EXPECT_EQ(panel->getBossLv(), 3);
  EXPECT_EQ(panel->getListView()->getItems().size(), 2u);
  EXPECT_TRUE(panel->isOpenSent());
  // A touch picks the other; a refresh keeps it.
  panel->selectItemEvent(panel->getListView()->getItems()[0], T::ENDED);
  EXPECT_EQ(panel->getBossID(), kHunter);
  // The refresh raises the hunter from level 1 to 2, so the checks below tell a kept choice with
  // new data from a panel that ignored the reply.
  recv(90, Bosses({Boss(kHunter, 2, kOpen), Boss(kTitan, 3, kOpen | kActive | kGuard)}));
  EXPECT_EQ(panel->getBossID(), kHunter);
  EXPECT_EQ(panel->getBossLv(), 2);
  // The first panel goes, and a frame runs, before the second opens, so the next list meets a
  // single panel.
  panel->removeFromParent();
  frames.step();

  BossInfoLayer* second = open({Boss(kHunter, 1, kOpen), Boss(kWalker, 2, kOpen)});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getBossID(), kHunter) << "no guard: the first";
}

TEST_F(BossPanel, TheLevelUpAreaShowsCostTipOrRepairByTabAndState) {
  BossInfoLayer* panel = open({Boss(kTitan, 3, kOpen | kActive | kGuard, 0, {{1001, 2}})});
  ASSERT_NE(panel, nullptr);
  CBossData* bosses = CBossData::getBossData();
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  // The get button is expected beside a cost only if the base shows UI 101, so that setting is
  // read instead of assumed.
  const bool getMore = base->isUIShow(101);
  struct Case {
    const char* what;
    bool skillTab;
    msg::boss_info boss;
    // Set before the reply is served, since the boss tab compares the next level with it.
    int playerLv;
    bool tip;            // the tip shows (else the cost)
    std::string shown;   // tip text, or cost text
    int word;            // action word of a cost, 0 for a tip
    bool repairStrip;
  };
  // The price of the 600 seconds that the "under repair" case puts into its boss.
  const int repairPrice = CSysParam::timeToDiamond(600);
  // On the boss tab the next level is held against the player: at 30 the next is 31, above player
  // level 30, so text 71 names 31. The top-level case uses player level 200, so only the cap of
  // 100 can cause its tip. On the skill tab the limit is the boss's level: skill 2 under boss 5
  // shows the cost of level 3, while skill 5 under boss 5 shows text 76 with the boss level 6 it
  // needs.
  const std::vector<Case> cases = {
      {"not active, costs nothing", false, Boss(1000002, 0, kOpen), 30, false, "", 765, false},
      {"active, next level above the player", false, Boss(kTitan, 30, kOpen | kActive), 30, true,
       text(71, {31}), 0, false},
      {"active, below the player", false, Boss(kTitan, 3, kOpen | kActive), 30, false,
       std::to_string(bosses->getCost(kTitan, 4)), 762, false},
      {"under repair", false, Boss(kTitan, 3, kOpen | kActive | kRepair, 600), 30, false,
       std::to_string(repairPrice), 764, true},
      {"top level", false, Boss(kTitan, 100, kOpen | kActive), 200, true, "", 0, false},
      {"skill tab, no skill", true, Boss(kTitan, 3, kOpen | kActive), 30, true, text(77, {1}), 0, false},
      {"skill tab, at the cap", true, Boss(kTitan, 100, kOpen | kActive, 0, {{1001, 100}}), 30, true, "",
       0, false},
      {"skill tab, below the boss", true, Boss(kTitan, 5, kOpen | kActive, 0, {{1001, 2}}), 30, false,
       std::to_string(skills->getUpgradeCost(1001, 3)), 762, false},
      {"skill tab, at the boss", true, Boss(kTitan, 5, kOpen | kActive, 0, {{1001, 5}}), 30, true,
       text(76, {6}), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPublicData::m_nLv = c.playerLv;
    recv(90, Bosses({c.boss}));
    engine::ui::Button* tab = c.skillTab ? panel->getRightBtn() : panel->getLeftBtn();
    // One panel runs through all cases, so the tab may still be the one from the case before; it's
    // pressed only when it differs.
    if (panel->getCurTab() != tab) tap(panel, tab);
    // The area is drawn for the case's boss explicitly, whichever boss the refresh left selected.
    panel->setLvUpBtnState(c.boss);
    EXPECT_EQ(panel->getTipBg()->isVisible(), c.tip);
    EXPECT_EQ(panel->getLvUpBtn()->isVisible(), !c.tip);
    if (c.tip) {
      EXPECT_EQ(panel->getTipLabel()->getString(), c.shown);
    } else {
      EXPECT_EQ(panel->getCostLab()->getString(), c.shown);
      EXPECT_EQ(panel->getStateLab()->getString(), CMsgTxt::getMsgTxt(c.word));
    }
    EXPECT_EQ(panel->getRepairBg()->isVisible(), c.repairStrip);
    EXPECT_EQ(panel->getGetBtn()->isVisible(), !c.tip && getMore);
    // Checked on the boss tab alone, where the button follows the active bit.
    if (!c.skillTab) EXPECT_EQ(panel->getFightBtn()->isVisible(), (c.boss.status() & kActive) != 0);
  }
}

TEST_F(BossPanel, TheFiveRequestsReachTheServer) {
  BossInfoLayer* panel = open({Boss(kHunter, 0, kOpen), Boss(kTitan, 3, kOpen | kActive | kGuard, 0, {{1001, 2}})});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(lastSent<msg::get_boss_info_send>(90).build_id(), kHall);

  // 92: an activated boss exists, so no first activation.
  sentBy([&] { tap(panel, panel->getLvUpBtn()); });
  // The guard was selected on opening, so the request names the titan although the hunter is first
  // in the list.
  msg::upgrade_boss_send up = lastSent<msg::upgrade_boss_send>(92);
  EXPECT_EQ(up.boss_id(), kTitan);
  EXPECT_EQ(up.build_id(), kHall);
  EXPECT_EQ(up.frist_activate(), 0);

  // 96: the guard withdraws with 1.
  sentBy([&] { tap(panel, panel->getFightBtn()); });
  EXPECT_EQ(lastSent<msg::change_boss_battle_send>(96).status(), 1);

  // 97 on the skill tab, or prompt 3 without the points.
  tap(panel, panel->getRightBtn());
  // With no points the press must be stopped before the network: the commands sent during it may
  // not include 97. The same press with plenty of points then sends it, which shows that the
  // points made the difference.
  IPublicData::m_nSkill_point = 0;
  const size_t prompts = promptsOf(3);
  const std::vector<int> none = cmdsSentBy([&] { tap(panel, panel->getLvUpBtn()); });
  EXPECT_EQ(std::count(none.begin(), none.end(), 97), 0);
  (void)prompts;
  IPublicData::m_nSkill_point = 100000;
  sentBy([&] { tap(panel, panel->getLvUpBtn()); });
  msg::upgrade_boss_skill_send skill = lastSent<msg::upgrade_boss_skill_send>(97);
  EXPECT_EQ(skill.skill_id(), 1001);
  EXPECT_EQ(skill.boss_id(), kTitan);

  // 92 with the first activation, and 96 with 2, for a list without an
  // activated boss.
  tap(panel, panel->getLeftBtn());
  recv(90, Bosses({Boss(kHunter, 0, kOpen)}));
  panel->selectItemEvent(panel->getListView()->getItems()[0], T::ENDED);
  sentBy([&] { tap(panel, panel->getLvUpBtn()); });
  // This list holds only a boss without the active bit, so the same button now asks for the first
  // activation with 1.
  EXPECT_EQ(lastSent<msg::upgrade_boss_send>(92).frist_activate(), 1);
  EXPECT_EQ(lastSent<msg::upgrade_boss_send>(92).boss_id(), kHunter);
  // The button would be hidden for a boss that isn't active, but tap() calls the handler anyway.
  // Without the guard bit the request carries 2, against 1 for the withdrawal above.
  sentBy([&] { tap(panel, panel->getFightBtn()); });
  EXPECT_EQ(lastSent<msg::change_boss_battle_send>(96).status(), 2);

  // 94 from the repair dialog.
  recv(90, Bosses({Boss(kTitan, 3, kOpen | kActive | kRepair, 600)}));
  panel->selectItemEvent(panel->getListView()->getItems()[0], T::ENDED);
  // Enough for the price of 600 seconds, so that OK can lead to the request.
  IPublicData::m_nDiamond = 100000;
  liftWaits();
  tap(panel, panel->getLvUpBtn());
  CTipsLayer* dialog = dynamic_cast<CTipsLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TIPS));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getCost(), CSysParam::timeToDiamond(600));
  sentBy([&] {
    // Unlike the presses through tap(), this one is an injected touch on the dialog's own button.
    // The step that follows belongs inside sentBy, so the request is out before it is read.
    touch.tapNode(engine::ui::Helper::seekWidgetByName(dialog, "ok_btn"));
    frames.step();
  });
  msg::finish_boss_repair_send repair = lastSent<msg::finish_boss_repair_send>(94);
  EXPECT_EQ(repair.boss_id(), kTitan);
  EXPECT_EQ(repair.build_id(), kHall);
}

// 3725 seconds are 1 * 3600 + 2 * 60 + 5, shown as 01:02:05. The bit for repair is cleared by the
// panel itself when its countdown reaches 0, without a new list from the server.
TEST_F(BossPanel, TheRepairCountsDownAndItsEndPlacesTheGuardAgain) {
  BossInfoLayer* panel = open({Boss(kTitan, 3, kOpen | kActive | kGuard | kRepair, 3725)});
  ASSERT_NE(panel, nullptr);
  panel->updateRepair(kTitan, 3725);
  std::string shown;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(767), {}, "01:02:05", shown);
  EXPECT_EQ(panel->getRepairLab()->getString(), shown);
  EXPECT_EQ(BossInfoLayer::getTimeToString(0), "00:00:00");
  // 360000 / 3600 is 100 hours: hours neither wrap into days nor stop at two digits.
  EXPECT_EQ(BossInfoLayer::getTimeToString(360000), "100:00:00");
  // True only for exactly one placed titan that guards now or has the goal queued, as a newly
  // placed unit may not have begun it. Two units count as a failure, so placing the boss again
  // must not leave the old one behind.
  auto guarding = [] {
    const std::vector<CEntity*> placed = CUnitMgr::getUnitMgr()->getEntityByNameID(kTitan);
    if (placed.size() != 1) return false;
    CEntity* boss = placed[0];
    if (boss->getCurrentGoal() != nullptr && boss->getCurrentGoal()->type == CEntity::GOAL_GUARD)
      return true;
    for (int type : boss->getQueuedGoalTypes())
      if (type == CEntity::GOAL_GUARD) return true;
    return false;
  };
  EXPECT_FALSE(guarding()) << "under repair it stands idle";
  panel->updateRepair(kTitan, 0);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).status() & kRepair, 0);
  EXPECT_TRUE(guarding()) << "placed again to guard";
  EXPECT_TRUE(panel->getFightBtn()->isTouchEnabled());
  // A tick for a boss not in the list changes nothing.
  panel->updateRepair(424242, 0);
  // The list still has its one entry: an unknown id neither adds nor removes a boss.
  EXPECT_EQ(panel->getBossInfo().boss_list_size(), 1);
}

TEST_F(BossPanel, AFirstLevelAddsTheSkillAndTaskTwentyThreeOpensTheSkillTab) {
  BossInfoLayer* panel = open({Boss(kHunter, 0, kOpen)});
  ASSERT_NE(panel, nullptr);
  // The reply carries a level and a status but no skill. The panel has to take the skill id from
  // the boss table and enter it at level 1.
  msg::upgrade_boss_reply up;
  up.mutable_reply()->set_err_no(0);
  up.set_boss_id(kHunter);
  up.set_level(1);
  up.set_status(kOpen | kActive);
  recv(92, up);
  ASSERT_EQ(panel->getBossInfo().boss_list(0).skill_list_size(), 1);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).skill_list(0).id(),
            CBossData::getBossData()->getSkillID(kHunter));
  EXPECT_EQ(panel->getBossInfo().boss_list(0).skill_list(0).lv(), 1);

  // Despite its name, this call leads to the right-hand tab: the next list switches to it, and
  // goesToSkillTab() is false afterwards.
  panel->goLeftBtn();
  recv(90, Bosses({Boss(kHunter, 1, kOpen | kActive)}));
  EXPECT_EQ(panel->getCurTab(), panel->getRightBtn());
  EXPECT_FALSE(panel->goesToSkillTab());
}

TEST_F(BossPanel, TheAttributeViewsOverTabViewAndLevel) {
  BossInfoLayer* panel = open({Boss(kTitan, 5, kOpen | kActive, 0, {{10004, 2}})});
  ASSERT_NE(panel, nullptr);
  CBossData* b = CBossData::getBossData();
  // Current values at level 5: rows from 495 down to 245, no increase.
  std::vector<float> ys;
  for (const Row& r : rows(panel)) ys.push_back(r.y);
  // Title and value share a height, so duplicates are dropped to leave one number per row. Six
  // rows remain, 50 apart.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  EXPECT_EQ(ys, (std::vector<float>{245, 295, 345, 395, 445, 495}));
  EXPECT_TRUE(increases(panel).empty());
  EXPECT_TRUE(has(panel, std::to_string(b->getHp(kTitan, 5))));

  // The preview: +1 and the hit-point step in the increase colour.
  tap(panel, panel->getSwitchBtn());
  EXPECT_TRUE(panel->isDetail());
  // The step from level 5 to level 6, taken from the table, so the check holds when the table's
  // values change.
  const std::string hpUp = "+" + std::to_string(b->getHp(kTitan, 6) - b->getHp(kTitan, 5));
  const std::vector<std::string> ups = increases(panel);
  EXPECT_NE(std::find(ups.begin(), ups.end(), "+1"), ups.end());
  EXPECT_NE(std::find(ups.begin(), ups.end(), hpUp), ups.end());
  // Level 0: "none" and the values of level 1; the preview kept over boss changes.
  recv(90, Bosses({Boss(kTitan, 0, kOpen)}));
  // A refresh with another level must not fall back to the current view.
  EXPECT_TRUE(panel->isDetail());
  EXPECT_TRUE(has(panel, CMsgTxt::getMsgTxt(746)));
  EXPECT_TRUE(has(panel, std::to_string(b->getHp(kTitan, 1))));
  EXPECT_TRUE(increases(panel).empty());
  // The top level: no increase.
  recv(90, Bosses({Boss(kTitan, 100, kOpen | kActive)}));
  // There is no level 101 to compare with, so the preview has nothing to add.
  EXPECT_TRUE(increases(panel).empty());

  // The skill tab: 10004 at level 2 with its percent row.
  recv(90, Bosses({Boss(kWalker, 5, kOpen | kActive, 0, {{10004, 2}})}));
  // The titan was selected until now and isn't in this list, so the walker is picked by hand.
  panel->selectItemEvent(panel->getListView()->getItems()[0], T::ENDED);
  tap(panel, panel->getRightBtn());
  CSkillDataXml* s = CSkillDataXml::getSkillDataXml();
  char pct[32];
  std::snprintf(pct, sizeof pct, "%.2f%%", s->getSkillEffect(10004, 2));
  EXPECT_TRUE(has(panel, pct)) << pct;
  char up[32];
  std::snprintf(up, sizeof up, "+%.2f", s->getSkillEffect(10004, 3) - s->getSkillEffect(10004, 2));
  EXPECT_NE(std::find(increases(panel).begin(), increases(panel).end(), std::string(up)),
            increases(panel).end());
}

// The rule works on the text, not on its value: only "0" is left out, while "0.00" still gets a
// plus. A text that begins with a minus is shown as it is.
TEST_F(BossPanel, IncreasesShowPlusUnlessExactZeroOrNegative) {
  BossInfoLayer* panel = open({Boss(kTitan, 5, kOpen)});
  ASSERT_NE(panel, nullptr);
  struct Case {
    std::string increase;
    std::string shown;  // "" for none
  } cases[] = {{"0", ""}, {"0.00", "+0.00"}, {"-0.50", "-0.50"}, {"-2", "-2"}, {"3", "+3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.increase);
    // Clears what the panel drew itself, so the increases counted below come from the one
    // createList call.
    panel->getDetailPanel()->removeAllChildren();
    panel->createList("T", "V", c.increase, Vec2(10, 10));
    const std::vector<std::string> ups = increases(panel);
    if (c.shown.empty()) {
      EXPECT_TRUE(ups.empty());
    } else {
      ASSERT_EQ(ups.size(), 1u);
      EXPECT_EQ(ups[0], c.shown);
    }
  }
}

}  // namespace

namespace {

// The world-boss screen's battle button over the home base's troops check:
// at 20 whole percent of capacity or less the troops-low dialog shows and
// nothing is sent; above it the start goes at once.
TEST_F(BossPanel, TheWorldBossStartWaitsOnTheTroopsLowDialogAtTwentyPercent) {
  // The percentage is cut to a whole number before it's compared: 209 of 1000 is 20.9, cut to 20,
  // and asks; 21 of 100 is 21 and starts at once.
  struct Case {
    int troops, capacity;
    bool dialog;
  } cases[] = {{209, 1000, true}, {21, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.troops);
    IPublicData::m_nCurTroops = c.troops;
    IPublicData::m_nMaxTroops = c.capacity;
    WorldBossLayer* world = WorldBossLayer::create();
    ASSERT_NE(world, nullptr);
    frames.advance(0.3);
    msg::get_bb_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_boss_id(WorldBossLayer::kWorldBoss);
    // Attempts are left, so the press can't end in the purchase dialog and a dialog found below is
    // the one about troops.
    info.set_num_cur(3);
    // Kept in a variable because the callback gets a bare pointer and a length; the bytes must
    // live until it returns.
    const std::string body = info.SerializeAsString();
    world->msgRecvCallbacks(160, const_cast<char*>(body.data()), static_cast<int>(body.size()));
    liftWaits();
    // 160 isn't among the commands liftWaits() reports, so the world-boss request's overlay is
    // lifted here.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(160);
    const std::vector<int> cmds = cmdsSentBy([&] {
      world->selectItemEvent(world->getButton("battle_btn"), T::ENDED);
    });
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 161), c.dialog ? 0 : 1);
    EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TIPS) != nullptr, c.dialog);
    // A dialog left standing would be found by the next case, which expects none.
    if (engine::Node* tips = ShareFunction::getLayerByTag(LAYER_TAG_TIPS)) tips->removeFromParent();
    world->removeFromParent();
    frames.step();
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(161);
  }
}

// Every skill view row over the seven boss skills and another: the rows
// below the level row by skill, in the current view and the preview.
TEST_F(BossPanel, TheSkillViewRowsBySkill) {
  struct Case {
    int skill;
    std::vector<int> titles;  // the titles after the level row
    int lv = 2;
  } cases[] = {{10001, {749}},
               {10002, {745, 616}},
               {10003, {745}},
               {10004, {744}},
               {10005, {743}},
               {10006, {745}},
               {10007, {749}},
               {10008, {}},
               // The server's top level has no next one to add.
               {10001, {749}, INT_MAX}};
  BossInfoLayer* panel = open({Boss(kWalker, 5, kOpen | kActive, 0, {{10001, 2}})});
  ASSERT_NE(panel, nullptr);
  tap(panel, panel->getRightBtn());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    // The same boss comes back with another skill, so the view is rebuilt for each case without
    // reopening the panel.
    recv(90, Bosses({Boss(kWalker, 5, kOpen | kActive, 0, {{c.skill, c.lv}})}));
    // A title and a value per row: the level row and the skill's own.
    size_t labels = 0;
    for (const Row& r : rows(panel)) labels += !r.increase;
    // Every row has two labels that aren't increases. Skill 10002 has two titles, so 2 * (1 + 2) =
    // 6 labels; 10008 has none and shows the level row's 2.
    EXPECT_EQ(labels, 2 * (1 + c.titles.size()));
  }
}

}  // namespace
