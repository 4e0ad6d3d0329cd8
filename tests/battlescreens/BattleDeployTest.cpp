// Deployment by touch: holding places every 0.22 s, a drag pans, general
// skill 1 multiplies placements, the defender's support comes in at the
// nearest corner, concentrated fire, the air units silenced by skill 10,
// bosses and their skill items, and casts that make no skill.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BattleScreenKit.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CCombatUnit.h"
#include "data/CSkillDataXml.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/ui/ScrollView.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;

// Taps on tiles are turned into placements here, and the results are read from several sides at
// once: the units in the shared manager, the placement records, the stock in the start record and
// the count on the button. What a tap does depends on what was selected before it, so the tests
// call the select handlers directly and then tap the field. Config tables have to be written
// before the screen is opened. Tests that tap again after the start first let the reply to command
// 41 arrive. Loops that open several screens remove the old one and step a frame between rounds.
class BattleDeploy : public BattleScreenTest {
 public:
  // Asks the shared unit manager anew at each call, so a list taken earlier does not grow with
  // later placements.
  std::vector<CEntity*> own() const {
    std::vector<CEntity*> out;
    CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, out, false);
    return out;
  }
  // Adds up the matches as 0 or 1. A tap that places several troops should still add one show,
  // which is why the count matters and not just its presence.
  int showsOf(int skillId, bool defender = false) const {
    int n = 0;
    for (const auto& s : battle->getShows(defender)) n += s.skillId == skillId;
    return n;
  }
  // A free tile well away from the headquarters at (20, 20) and the store at (24, 24).
  static constexpr Vec2 kField{5, 5};
};

TEST_F(BattleDeploy, HoldingPlacesEvery022SecondsThenPromptsTroopsOut) {
  open(plainBase().troop(SRB::kTank, 1, 2).build());
  const Vec2 at = screenOf(kField);
  touch.began(0, at);
  // The held time of each placement, and of the prompt that troops are out.
  std::vector<float> placedAt;
  // Zero means that the prompt has not been seen yet, so the loop keeps its first time.
  float promptAt = 0;
  float held = 0;
  // 0.8 s covers three repeats, at 0.22, 0.44 and 0.66 s, and stops before a fourth at 0.88 s.
  // With two tanks in stock, the third repeat finds none and prompts.
  while (held < 0.8f) {
    frames.step();
    held += kFrame;
    while (placedAt.size() < battle->getTroopRecords().size()) placedAt.push_back(held);
    if (promptAt == 0 && prompts(11) == 1) promptAt = held;
  }
  // Each 0.22 s ends in the frame that reaches it.
  ASSERT_EQ(placedAt.size(), 2u);
  // Two frames of tolerance, because a repeat can come up to a frame late and the next one may
  // build on that delay.
  EXPECT_NEAR(placedAt[0], 0.22f, 2 * kFrame);
  EXPECT_NEAR(placedAt[1], 0.44f, 2 * kFrame);
  EXPECT_NEAR(promptAt, 0.66f, 2 * kFrame);
  touch.ended(0, at);
  // Released: the ending touch places once more (and prompts are rate
  // limited), then nothing repeats.
  const size_t placed = battle->getTroopRecords().size();
  // One second would hold four more repeats if the hold were still counted.
  frames.advance(1.0);
  EXPECT_EQ(battle->getTroopRecords().size(), placed);
}

TEST_F(BattleDeploy, ADragOfMoreThanFivePointsPansAndPlacesNothing) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  const Vec2 at = screenOf(kField);
  touch.began(0, at);
  // This offset is about 7.07 long, yet the touch still counts as a hold, so the limit is no plain
  // length of five. The next move lies 11 from the start in x and 6 from this point, which is past
  // five either way.
  touch.moved(0, at + Vec2(5, 5));
  EXPECT_TRUE(battle->getTouchListener()->isSwallowTouches());
  touch.moved(0, at + Vec2(11, 5));
  // While the listener does not swallow touches, the map below gets them too and can pan.
  EXPECT_FALSE(battle->getTouchListener()->isSwallowTouches());
  // Half a second would give two placements if the drag had not stopped the hold.
  frames.advance(0.5);
  touch.ended(0, at + Vec2(11, 5));
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  EXPECT_FALSE(battle->isStarted());
  // The map's gesture ends and the screen takes touches again.
  EXPECT_TRUE(battle->getTouchListener()->isSwallowTouches());
}

TEST_F(BattleDeploy, GeneralSkill1MakesSeveralTroopsPerPlacementUpToWhatIsLeft) {
  // Level 1 of skill 1 is given the value 3, while the stock below is 2. The tap therefore places
  // min(3, 2) = 2 troops and finds the stock empty at once, which brings prompt 11 in the same
  // tap.
  writeGeneralSkills({{1, 1, 3}});
  open(plainBase().troop(SRB::kTank, 1, 2).attackGeneral(31, 0, 0, 0, {{1, 1}}).build());
  touch.tap(screenOf(kField));
  EXPECT_EQ(battle->getTroopRecords().size(), 2u);
  EXPECT_EQ(own().size(), 2u);
  EXPECT_EQ(prompts(11), 1);
  EXPECT_EQ(showsOf(1), 1);
  // The stock is kept twice, in the start record and on the button, and both have to reach 0
  // together.
  EXPECT_EQ(IPublicData::m_battle_info.atk_troops(0).num(), 0);
  EXPECT_EQ(battle->getTroopNum(SRB::kTank), 0);
  // The placement record: the player, the birth tile, the battle's timer.
  const msg::troop_send& r = battle->getTroopRecords()[0];
  EXPECT_EQ(r.uid(), kPlayer);
  EXPECT_EQ(r.id(), SRB::kTank);
  ASSERT_EQ(r.action_list_size(), 1);
  // The time in a record is what the timer shows, which counts down. Right after the starting tap
  // that is the full battle time.
  EXPECT_FLOAT_EQ(r.action_list(0).time(), CBattleBaseLayer::kBattleTime);
}

// A troop kind the unit table lacks makes no unit: the tap spends none of
// its count (button and start record), records nothing and shows no skill 1.
TEST_F(BattleDeploy, ATapThatMakesNoUnitSpendsNone) {
  constexpr int kUnknown = 4242;
  // The second round repeats the tap with skill 1 active, where a wrong step could spend three
  // instead of one.
  for (bool skill1 : {false, true}) {
    SCOPED_TRACE(skill1 ? "general skill 1, three per tap" : "one per tap");
    if (skill1) writeGeneralSkills({{1, 1, 3}});
    StartRecordBuilder b = plainBase();
    b.troop(kUnknown, 1, 4);
    if (skill1) b.attackGeneral(31, 0, 0, 0, {{1, 1}});
    open(b.build());
    touch.tap(screenOf(kField));
    std::vector<CEntity*> made;
    // Both values of the last argument are asked for, here true and in own() false, so a unit
    // found by either query fails the test.
    CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, made, true);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(own().empty());
    EXPECT_TRUE(battle->getTroopRecords().empty());
    EXPECT_EQ(IPublicData::m_battle_info.atk_troops(0).num(), 4);
    EXPECT_EQ(battle->getTroopNum(kUnknown), 4);
    EXPECT_EQ(showsOf(1), 0);
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
  }
}

TEST_F(BattleDeploy, DefenderSupportComesInAtTheNearestCornerTiesToTheEarlier) {
  struct Row {
    Vec2 tile;
    Vec2 corner;
  };
  // (9, 19) is 21 tiles (truncated) from both (0, 0) and (0, 39).
  for (const Row& row : {Row{Vec2(9, 19), Vec2(0, 0)}, Row{Vec2(30, 9), Vec2(39, 0)},
                         Row{Vec2(9, 30), Vec2(0, 39)}}) {
    SCOPED_TRACE(testing::Message() << "tile " << row.tile.x << "," << row.tile.y);
    open(plainBase().troop(SRB::kTank, 1, 3).defSupport(SRB::kTank, 1, 2).build());
    touch.tap(screenOf(row.tile));
    const auto& support = battle->getDefSupportRecords();
    ASSERT_EQ(support.size(), 2u);
    EXPECT_EQ(support[0].uid(), kDefender);
    const Vec2 at(support[0].action_list(0).posx(), support[0].action_list(0).posy());
    // The support need not stand on the corner tile itself. It is enough that its birth tile is
    // nearer to the expected corner than to the other three.
    for (Vec2 other : {Vec2(0, 0), Vec2(0, 39), Vec2(39, 0), Vec2(39, 39)}) {
      if (other != row.corner) {
        EXPECT_LT(at.distance(row.corner), at.distance(other));
      }
    }
    // Releasing the support empties its list in the start record, which is why a later placement
    // finds nothing to bring.
    EXPECT_EQ(IPublicData::m_battle_info.def_support_size(), 0);
    // Released once: the next placement brings none.
    touch.tap(screenOf(row.tile));
    EXPECT_EQ(battle->getDefSupportRecords().size(), 2u);
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
    // The reply of this round and the time of the last prompt are settled here, so that neither
    // holds back the next round.
    replyArrived(41);
    CPromptMsg::m_lLastTime = 0;
  }
}

TEST_F(BattleDeploy, ConcentratedFireWithNoneLeftOnlyStartsTheBattle) {
  writeVip(0, 1, 0, 1);
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  // With no shots and no purchases left, selecting concentrated fire gives the touch nothing to
  // fire.
  battle->setPurchasesLeft(0);
  auto* hit = dynamic_cast<CNodeButton*>(battle->getBossPanel()->getChildByName("btn_hit"));
  ASSERT_NE(hit, nullptr);
  // The handler is called directly with ENDED, the event of a finished press, so no position of
  // the button is needed.
  battle->selectEvent(hit, engine::ui::Widget::TouchEventType::ENDED);
  touch.tap(screenOf(kField));
  EXPECT_TRUE(battle->isStarted());
  EXPECT_EQ(battle->starts, 1);
  // The tap was taken as a shot, so it places no tank although three are in stock.
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
}

TEST_F(BattleDeploy, ConcentratedFireSendsEveryOwnUnitAtTheTouchedBuilding) {
  writeVip(1, 1, 1, 1);
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(kField));
  replyArrived(41);
  // A second unit is placed so that the order can be seen to reach more than one.
  touch.tap(screenOf(Vec2(6, 6)));
  ASSERT_EQ(own().size(), 2u);
  auto* hit = dynamic_cast<CNodeButton*>(battle->getBossPanel()->getChildByName("btn_hit"));
  ASSERT_NE(hit, nullptr);
  battle->selectEvent(hit, engine::ui::Widget::TouchEventType::ENDED);
  // The press makes one shot ready, and the touch on a building spends it: the number goes from 1
  // to 0.
  EXPECT_EQ(battle->getHitNum(), 1);
  // The store with ID 5002 stands on this tile.
  touch.tap(screenOf(Vec2(24, 24)));
  CEntity* store = CUnitMgr::getUnitMgr()->getEntityByID(5002);
  for (CEntity* e : own()) {
    // A unit without an order has no goal to read, so this stops the test before the pointer is
    // used.
    ASSERT_NE(e->getCurrentGoal(), nullptr);
    EXPECT_EQ(e->getCurrentGoal()->target, store);
  }
  EXPECT_EQ(battle->getHitNum(), 0);
  EXPECT_EQ(battle->getTroopRecords().size(), 2u);  // nothing placed
}

TEST_F(BattleDeploy, DefenderSkill10SilencesTwoOfThreeAirUnits) {
  // Level 1 of skill 10 gets the value 2, the number of air units it silences. With three units
  // placed, one has to stay free.
  writeGeneralSkills({{10, 1, 2}});
  open(plainBase().troop(SRB::kAir, 1, 3).defGeneral(41, 0, 0, 0, {{10, 1}}).build());
  for (int i = 0; i < 3; ++i) {
    // The units land at x = 5, 7 and 9, so no tap hits the tile of the one before.
    touch.tap(screenOf(Vec2(5.0f + 2 * static_cast<float>(i), 5)));
    replyArrived(41);
  }
  int silenced = 0;
  ASSERT_EQ(own().size(), 3u);
  for (CEntity* e : own()) {
    auto* unit = dynamic_cast<CCombatUnit*>(e);
    ASSERT_NE(unit, nullptr);
    silenced += unit->isSilent();
  }
  // The sum does not depend on which two of the three were silenced.
  EXPECT_EQ(silenced, 2);
}

TEST_F(BattleDeploy, BossIsPlacedOnceAndItsSkillItemTakesItsPlace) {
  // The boss has level 2 and carries skill 7 at level 1. The record has to repeat the level, and
  // the item gets its picture from the skill.
  open(plainBase().boss(SRB::kBoss, 2, 0, kPlayer, 0, 7, 1).build());
  engine::ui::ScrollView* view = battle->getBossView();
  auto* button = dynamic_cast<CNodeButton*>(view->getChildByName("dwzs_tb_100171.png"));
  ASSERT_NE(button, nullptr);
  // Read before the tap, because placing the boss removes this button from the bar.
  const Vec2 place = button->getPosition();
  battle->selectBossEvent(button);
  touch.tap(screenOf(kField));
  ASSERT_EQ(battle->getBossRecords().size(), 1u);
  EXPECT_EQ(battle->getBossRecords()[0].lv(), 2);
  EXPECT_EQ(view->getChildByName("dwzs_tb_100171.png"), nullptr);
  auto* item = dynamic_cast<SkillDispatchItem*>(view->getChildByName("jn_xtu_7.png"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getPosition(), place);
  EXPECT_EQ(battle->getAtkSkillItems().size(), 1u);
  // The boss leaves the start record and joins the list of those on the field, so it cannot be
  // placed again.
  EXPECT_EQ(IPublicData::m_battle_info.bosses_size(), 0);
  EXPECT_EQ(battle->getBossesOnField().size(), 1u);
  replyArrived(41);
  // Nothing new is selected before this tap. It finds no boss left, adds no record and brings
  // prompt 11 instead.
  touch.tap(screenOf(Vec2(8, 8)));
  EXPECT_EQ(battle->getBossRecords().size(), 1u);
  EXPECT_EQ(prompts(11), 1);
}

// A boss skill without cool-down (passive) is cast for its boss at once
// when the boss is placed: the defender's when the base is built, the
// player's at the tap.
TEST_F(BattleDeploy, APassiveBossSkillIsCastWhenItsBossIsPlaced) {
  // Both tables have to exist before the screen opens, since the defender's boss casts while the
  // base is being built.
  writePassiveSkill(1002);
  writeBossTable(SRB::kBoss, 500);
  // Counts the casts seen on the map, because a passive cast leaves no skill record to look at.
  auto casts = [] { return castsOnTheMap(1002); };
  open(plainBase()
           .building(5015, SRB::kTurret, 1, 24, 24)
           .boss(SRB::kBoss, 1, 0, kDefender, SRB::kTurret, 1002, 1)
           .boss(SRB::kBoss, 2, 0, kPlayer, 0, 1002, 1)
           .build());
  // The defender's boss belongs to the turret added above. Its cast is already there before the
  // first tap.
  ASSERT_EQ(battle->getDefSkillItems().size(), 1u);
  EXPECT_TRUE(battle->getDefSkillItems()[0]->isPassive());
  EXPECT_EQ(casts(), 1);
  auto* button =
      dynamic_cast<CNodeButton*>(battle->getBossView()->getChildByName("dwzs_tb_100171.png"));
  ASSERT_NE(button, nullptr);
  battle->selectBossEvent(button);
  touch.tap(screenOf(kField));
  ASSERT_EQ(battle->getAtkSkillItems().size(), 1u);
  EXPECT_TRUE(battle->getAtkSkillItems()[0]->isPassive());
  // The defender's cast from the opening plus the player's from this tap.
  EXPECT_EQ(casts(), 2);
  // A passive cast is no recorded skill.
  EXPECT_TRUE(battle->getSkillRecords().empty());
}

TEST_F(BattleDeploy, CastThatMakesNoSkillSpendsNeitherUsesNorChargeNorCooldown) {
  // A skill with a 1 s first cool-down and a 5 s normal one; its cast
  // tables are missing, so a cast makes nothing.
  env.writable().write("config/t_dict_skill.xml",
                       SRB::dump({{{"Fid", "7"}, {"Ffront_cd", "1"}, {"Fnormal_cd", "5"}}}));
  // The table is created after its file is written, and the scene keeps it alive for the test.
  if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  writeGeneralSkills({{22, 1, 2}});
  open(plainBase()
           .troop(SRB::kTank, 1, 3)
           .boss(SRB::kBoss, 1, 0, kPlayer, 0, 7, 1)
           .attackGeneral(31, 0, 0, 0, {{22, 1}})
           .build());
  auto* button =
      dynamic_cast<CNodeButton*>(battle->getBossView()->getChildByName("dwzs_tb_100171.png"));
  ASSERT_NE(button, nullptr);
  battle->selectBossEvent(button);
  touch.tap(screenOf(kField));
  replyArrived(41);
  ASSERT_EQ(battle->getAtkSkillItems().size(), 1u);
  SkillDispatchItem* item = battle->getAtkSkillItems()[0];
  EXPECT_EQ(battle->getSkillUses(), 3);
  // Placing the boss starts the first cool-down of 1 s, so the skill cannot be cast at once.
  EXPECT_TRUE(item->isInCD());
  // In cool-down: prompt 62, nothing spent.
  battle->selectSkillEvent(item);
  touch.tap(screenOf(Vec2(8, 8)));
  EXPECT_EQ(prompts(62), 1);
  EXPECT_EQ(battle->getSkillUses(), 3);
  // 1.1 s is past the first cool-down of 1 s but far short of the normal 5 s.
  frames.advance(1.1);
  ASSERT_FALSE(item->isInCD());
  // Read just before the tap, so the comparison covers this cast alone. The skill was selected
  // above and is not selected again.
  const int charges = item->getCharges();
  touch.tap(screenOf(Vec2(8, 8)));
  EXPECT_EQ(battle->getSkillUses(), 3);
  // A cast that had counted would have started the normal cool-down and made this true.
  EXPECT_FALSE(item->isInCD());
  EXPECT_EQ(item->getCharges(), charges);
  EXPECT_TRUE(battle->getSkillRecords().empty());
}

// The end record is written from what stands on the field when the battle
// ends: a finger held across the end places nothing more, and neither does
// a touch after it.
TEST_F(BattleDeploy, AHoldAcrossTheEndPlacesNothingAfterIt) {
  open(plainBase().troop(SRB::kTank, 1, 5).build());
  const Vec2 at = screenOf(kField);
  touch.began(0, at);
  // One repeat fits into 0.3 s, at 0.22 s; the second would come at 0.44 s.
  frames.advance(0.3);
  ASSERT_EQ(battle->getTroopRecords().size(), 1u);
  // The second argument is false, so the end command waits its second instead of going out at
  // once.
  battle->BattleEnd(false, false);
  // The hold would reach 0.9 s here, with repeats due at 0.44, 0.66 and 0.88 s. None of them may
  // place.
  frames.advance(0.6);
  touch.ended(0, at);
  // Together with the 0.6 s before, this passes the second after which the end is sent, so the
  // record can be read below.
  frames.advance(0.5);
  EXPECT_EQ(battle->getTroopRecords().size(), 1u);
  EXPECT_EQ(own().size(), 1u);
  // Five in stock less the single placement, which matches the one troop in the end record.
  EXPECT_EQ(IPublicData::m_battle_info.atk_troops(0).num(), 4);
  ASSERT_EQ(battle->endRecords.size(), 1u);
  EXPECT_EQ(battle->endRecords[0].replay().troops_size(), 1);
}

TEST_F(BattleDeploy, AfterTheEndATapPlacesNothingOfAnyKind) {
  env.writable().write("config/t_dict_skill.xml",
                       SRB::dump({{{"Fid", "7"}, {"Ffront_cd", "5"}, {"Fnormal_cd", "5"}}}));
  if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  open(plainBase()
           .troop(SRB::kTank, 1, 3)
           .support(SRB::kTank, 1, 2)
           .boss(SRB::kBoss, 1, 0, kPlayer, 0)
           .build());
  touch.tap(screenOf(kField));
  replyArrived(41);
  ASSERT_EQ(battle->getTroopRecords().size(), 1u);
  // The boss in this record is given no skill, so the item is made by hand.
  SkillDispatchItem* item = SkillDispatchItem::createItem("jn_xtu_7.png", 1, 7, 1, 1);
  ASSERT_NE(item, nullptr);
  battle->addChild(item);
  // Its first cool-down: a tap would only prompt 62, no clear is offered.
  item->startCD(true);
  ASSERT_TRUE(item->isInCD());
  // Two tanks, the support and the boss are still unused, so a tap that places nothing is stopped
  // by the end and not by an empty stock.
  battle->BattleEnd(false, false);
  // Buttons in the bars are found by the name of their picture. The support's button sits in the
  // troop view.
  auto barButton = [&](engine::ui::ScrollView* view, const char* name) {
    return dynamic_cast<CNodeButton*>(view->getChildByName(name));
  };
  struct Case {
    const char* what;
    std::function<void()> select;
  };
  const Case cases[] = {
      {"troop",
       [&] { battle->selectItemEvent(barButton(battle->getTroopView(), "dwzs_tb_1001.png")); }},
      {"boss",
       [&] { battle->selectBossEvent(barButton(battle->getBossView(), "dwzs_tb_100171.png")); }},
      {"support",
       [&] { battle->selectSupportEvent(barButton(battle->getTroopView(), "dw_xtb_yj.png")); }},
      {"skill in cool-down", [&] { battle->selectSkillEvent(item); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.select();
    // The counts are taken after the selection, so they measure the tap alone.
    const size_t troops = battle->getTroopRecords().size();
    const size_t bosses = battle->getBossRecords().size();
    const size_t support = battle->getAtkSupportRecords().size();
    const size_t units = own().size();
    const int shown[] = {prompts(10), prompts(11), prompts(62)};
    // Prompts are limited in rate. Resetting the time makes sure that an unwanted one would show
    // and not be held back by an earlier prompt.
    CPromptMsg::m_lLastTime = 0;
    touch.tap(screenOf(kField));
    EXPECT_EQ(battle->getTroopRecords().size(), troops);
    EXPECT_EQ(battle->getBossRecords().size(), bosses);
    EXPECT_EQ(battle->getAtkSupportRecords().size(), support);
    EXPECT_EQ(own().size(), units);
    EXPECT_EQ(prompts(10), shown[0]);
    EXPECT_EQ(prompts(11), shown[1]);
    EXPECT_EQ(prompts(62), shown[2]);
  }
}

// Skill 21 raises boss 100151 by its percent of the generals' totals, and
// exactly: 10 x 1.4 is 14 (the float factor widened to double gave 13).
TEST_F(BattleDeploy, SkillTwentyOneRaisesBoss100151ByItsPercentExactly) {
  // The shared unit table is removed first, so that the one created below from the changed file
  // takes its place.
  if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
  std::string units = StartRecordBuilder::unitTable();
  // The new entry goes just before the closing tag, which keeps the XML well formed and the
  // standard units in place.
  units.insert(units.find("</EntityConfig>"), "<Entity id=\"100151\" type=\"100\" hit=\"0,10\"/>");
  env.writable().write("config/entity.xml", units);
  if (CUnitConfig* table = CUnitConfig::create()) scene->addChild(table);
  // The value 40 is the percent, so the factor is 1.4. The general below brings 10, 20 and 30 for
  // attack, defence and speed.
  writeGeneralSkills({{21, 1, 40, 0}});
  open(plainBase().boss(100151, 2, 0, kPlayer, 0).attackGeneral(901, 10, 20, 30, {{21, 1}}).build());
  auto* button =
      dynamic_cast<CNodeButton*>(battle->getBossView()->getChildByName("dwzs_tb_100151.png"));
  ASSERT_NE(button, nullptr);
  battle->selectBossEvent(button);
  touch.tap(screenOf(kField));
  // Looked up by the ID in the unit table, which just the boss placed here carries.
  const std::vector<CEntity*> placed = CUnitMgr::getUnitMgr()->getEntityByNameID(100151);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->getExtAtk(), 14) << "10 x 1.4";
  // 20 x 1.4 = 28, and 30 x 1.4 = 42 below: each total is raised by itself.
  EXPECT_EQ(placed[0]->getExtDef(), 28);
  EXPECT_EQ(placed[0]->getExtSpd(), 42);
}

}  // namespace
}  // namespace battlescreens
