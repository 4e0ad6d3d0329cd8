// The production page of a barracks through the real menu and the touch
// injector, against the test game server: the produce button and its hold,
// the queue items, the countdown under the panel's one-second step.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/CProduceItem.h"
#include "buildings/TroopsInfoLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CCorpsData.h"
#include "engine/ui/ScrollView.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;
using panelkit::Row;

// A troop row: level, seconds to produce one unit, troop space of one unit, its steel price, and
// the barracks level from which the kind can be produced.
Row troop(int id, int lv, int time, int pop, int steel, int camp) {
  return {{"Fid", std::to_string(id)},         {"Flevel", std::to_string(lv)},
          {"Fname", "T" + std::to_string(id)}, {"Fdesc", "About " + std::to_string(id)},
          {"Fproduce_time", std::to_string(time)}, {"Fpopulation", std::to_string(pop)},
          {"Fproduce_consume_steel", std::to_string(steel)},
          {"Fcamp_level", std::to_string(camp)}};
}

// Fixture with a barracks of two levels, holding 10 and 20 troop space in its queue, and four
// troop kinds. The panel keeps its own queue and totals beside the static IPublicData counters, so
// the tests check both sides after a change.
class Produce : public PanelTest {
 protected:
  Produce() {
    // clang-format off
    writeDump("t_dict_buildings.xml", {
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fname", "Barracks"},
         {"Fsoldier_max", "10"}, {"Fbuild_max", "1,3,3"}, {"Fbring_type", "4"}},
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "2"}, {"Fname", "Barracks"},
         {"Fsoldier_max", "20"}, {"Fconsume_gold", "400"}, {"Fbring_type", "4"}},
    });
    // clang-format on
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    // The new table is made after its dump is written and the old table has left, as in setTroops,
    // so that lookups find these rows.
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    // Most tests use 20001: 4 seconds, 2 space and 100 steel a unit. 20003 needs barracks level 2
    // and is locked at level 1; 60001 is one of the hidden kinds at which the list stops.
    setTroops({troop(20001, 1, 4, 2, 100, 1), troop(20002, 1, 10, 1, 50, 1),
               troop(20003, 1, 5, 3, 80, 2), troop(60001, 1, 5, 1, 1, 1)});
    // Steel and troop space are ample here, so the queue's capacity is the first limit a test
    // meets unless it lowers one of these.
    IPublicData::m_nSteel = 10000;
    IPublicData::m_nMaxTroops = 100;
    IPublicData::m_nCurTroops = 0;
    IPublicData::m_nTrainingTroops = 0;
  }
  ~Produce() override {
    IPublicData::m_nTrainingTroops = 0;
    IPublicData::m_corps_info.Clear();
  }
  // A test may call this again to swap the kinds, but before it opens the panel, whose list is
  // built from the table at the opening.
  void setTroops(const std::vector<Row>& rows) {
    writeDump("t_dict_soldiers.xml", rows);
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* table = CCorpsData::create()) scene->addChild(table);
  }
  // A barracks of the player with a queue entry, and its panel opened from
  // the menu's production item.
  TroopsProduceLayer* open(CBuildingUnit* b) {
    b->setStoreResource(msg::resource_info());  // the menu's production item
    auto* panel = openPanel<TroopsProduceLayer>(b, 4, "TroopsProduceLayer");
    if (panel != nullptr) opened();
    return panel;
  }
  // Each entry holds four values: id, level, number of units, and the seconds already worked on
  // the current unit. {20001, 1, 3, 1} is three units with 1 of the first one's 4 seconds done.
  // Call it before the panel opens.
  static void queue(int barrack, std::vector<std::vector<int>> entries) {
    msg::barrack_info* b = IPublicData::m_produce_info.add_barracks();
    b->set_id(barrack);
    for (const auto& e : entries) {
      msg::produce_info* p = b->add_produces();
      p->set_id(e[0]);
      p->set_lv(e[1]);
      p->set_build_num(e[2]);
      p->set_build_time(e[3]);
    }
  }
  // The result follows the order of the view's children, so index 0 is the front item, the one in
  // production.
  std::vector<CProduceItem*> items(TroopsProduceLayer* panel) {
    std::vector<CProduceItem*> out;
    for (engine::Node* n : panel->getQueueView()->getChildren())
      if (auto* i = dynamic_cast<CProduceItem*>(n)) out.push_back(i);
    return out;
  }
  // The (num) fields of the 22s the server heard since `from`.
  std::vector<int> nums22(size_t from = 0) {
    // A num of 1 adds a unit and -1 takes one off, so the list reads as the steps made to the
    // queue.
    std::vector<int> out;
    const auto frames22 = sent(22);
    for (size_t i = from; i < frames22.size(); ++i) {
      msg::produce_army_send m;
      EXPECT_TRUE(m.ParseFromString(frames22[i].body));
      out.push_back(m.num());
    }
    return out;
  }
  // The wait overlay of the production requests lets touches through again.
  static void liftProduce() {
    liftWait();
    // The overlay is fetched without being created; when there is none, no request is holding back
    // the touches.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(22);
  }
  // The touch injector works in world coordinates, so the node's middle is converted from its own
  // space. The node has to be in the scene and laid out by then.
  static Vec2 centre(engine::Node* n) {
    return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
  }
  engine::ui::Widget* kind(TroopsProduceLayer* panel, int id) {
    for (engine::ui::Widget* w : panel->getListView()->getItems())
      if (w->getTag() == id) return w;
    return nullptr;
  }
};

TEST_F(Produce, TheListStopsBeforeTheHiddenKindsAndShowsAMissingKindAtLevelOne) {
  CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
  // Only 20002 is held; 20001 and 20003 have no army entry and still have to appear at level 1.
  msg::army_info* a = IPublicData::m_corps_info.add_army_list();
  a->set_id(20002);
  a->set_lv(1);
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getTag(), LAYER_TAG_TROOPS_PRODUCE);
  EXPECT_EQ(panel->getLocalZOrder(), 1025);
  std::vector<int> kinds;
  for (engine::ui::Widget* w : panel->getListView()->getItems()) {
    kinds.push_back(w->getTag());
    ASSERT_NE(panel->dataOf(w), nullptr);
    EXPECT_EQ(panel->dataOf(w)->nLv, 1) << w->getTag();
  }
  EXPECT_EQ(kinds, (std::vector<int>{20001, 20002, 20003}));
  // 20003 needs barracks level 2 and this one is at 1: it is listed, but locked.
  EXPECT_TRUE(panel->dataOf(kind(panel, 20003))->bLock);
  EXPECT_EQ(panel->getProduceTxt()->getString(), "Queue 0/10");
  EXPECT_FALSE(panel->getTimePanel()->isVisible());
}

// The opening selects the first kind as a touch would: a locked first kind
// shows its lock tip and no produce button, and nothing can be queued.
TEST_F(Produce, ALockedFirstKindOpensWithItsLockTipAndNoProduceButton) {
  // The first kind now needs barracks level 3. The table has to be swapped before the panel opens,
  // because the opening makes the selection.
  setTroops({troop(20001, 1, 4, 2, 100, 3), troop(20002, 1, 10, 1, 50, 1)});
  CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->getCreateBtn(), nullptr);
  EXPECT_FALSE(panel->getCreateBtn()->isVisible());
  ASSERT_NE(panel->getLockTip(), nullptr);
  EXPECT_TRUE(panel->getLockTip()->isVisible());
  // The hidden button's handler and the produce call are used directly, so the refusal has to come
  // from the lock itself and not from the button being out of reach.
  panel->selectItemEvent(panel->getCreateBtn(), engine::ui::Widget::TouchEventType::ENDED);
  panel->produceAnSolider();
  EXPECT_TRUE(items(panel).empty());
  EXPECT_TRUE(nums22().empty());
  panel->selectItemEvent(kind(panel, 20002), engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_TRUE(panel->getCreateBtn()->isVisible());
  EXPECT_FALSE(panel->getLockTip()->isVisible());
}

TEST_F(Produce, AHoldRepeatsFromPointEightFiveSecondsUntilTheQueueIsFull) {
  CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);  // 20001: 2 space each, capacity 10
  ASSERT_NE(panel, nullptr);
  const Vec2 at = centre(panel->getCreateBtn());
  // The units queued, read without pumping the session (which would run the
  // hold on in real time).
  auto queued = [&] {
    // Units of one kind and level share one item, so the units have to be summed; counting the
    // items would stay at 1.
    int n = 0;
    for (CProduceItem* i : items(panel)) n += i->getNum();
    return n;
  };
  touch.began(0, at);
  // At 0.8 seconds the hold has not begun to repeat, and the press alone queues nothing.
  frames.advance(0.8);
  EXPECT_EQ(queued(), 0);
  frames.advance(0.1);  // 0.9 s
  EXPECT_EQ(queued(), 1);
  frames.advance(0.15);  // 1.05 s
  EXPECT_EQ(queued(), 2);
  // This leaves time for more repeats than fit: five units of 2 space fill the 10, and the hold
  // has to stop there by itself, with the finger still down.
  frames.advance(1.0);
  EXPECT_EQ(nums22(), (std::vector<int>{1, 1, 1, 1, 1})) << "five fill the queue";
  EXPECT_EQ(panel->getQueueSpace(), 10);
  EXPECT_FALSE(panel->isSerialProduce());
  touch.ended(0, at);
  frames.step();
  EXPECT_EQ(nums22().size(), 5u) << "a full queue takes no more";
  // The counter is in troop space, not units: 5 units of 2 make 10.
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 10);
  ASSERT_EQ(items(panel).size(), 1u);
  EXPECT_EQ(items(panel)[0]->getNum(), 5);
  EXPECT_EQ(IPublicData::m_produce_info.barracks_size(), 0) << "no entry of this barracks to raise";
}

TEST_F(Produce, TheReleaseAfterARepeatAddsOneAndAShortPressAtMostOne) {
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));  // capacity 20
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  const Vec2 at = centre(panel->getCreateBtn());
  touch.began(0, at);
  // Just past 0.85 seconds, so exactly one repeat has run when the finger lifts; the release then
  // adds the second unit.
  frames.advance(0.9);
  touch.ended(0, at);
  frames.advance(1.0);
  EXPECT_EQ(nums22().size(), 2u) << "one repeat, one release";
  // The first press left the wait overlay up, which would swallow the second touch.
  liftProduce();
  touch.began(0, at);
  // Too short for a repeat, so the release alone adds a unit, the third.
  frames.advance(0.5);
  touch.ended(0, at);
  frames.advance(1.0);
  EXPECT_EQ(nums22().size(), 3u);
  EXPECT_EQ(items(panel)[0]->getNum(), 3);
}

// The steel falls only with the replies: a hold stops once what it queued
// would cost more than the player had when it began.
TEST_F(Produce, AHoldWithSteelForThreeSendsThreeAndStops) {
  // Steel for three units at 100 each. The level 2 barracks has space for ten, so steel and not
  // space is what ends the hold.
  IPublicData::m_nSteel = 300;
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  engine::Node* button = panel->getCreateBtn();
  panel->selectItemEvent(button, engine::ui::Widget::TouchEventType::BEGAN);
  // Two seconds are enough for more than three repeats, as the five of the full queue test show.
  frames.advance(2.0);
  EXPECT_EQ(nums22().size(), 3u);
  EXPECT_FALSE(panel->isSerialProduce());
}

// The release after that hold counts what the hold spent: no fourth unit
// for the steel of three, the diamond dialog for the shortfall instead.
TEST_F(Produce, TheReleaseAfterAHoldThatSpentTheSteelAsksForDiamondsAndSendsNothing) {
  IPublicData::m_nSteel = 300;
  // Enough diamonds to pay, so what is asked for is the conversion of the missing steel.
  IPublicData::m_nDiamond = 1000;
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  engine::Node* button = panel->getCreateBtn();
  panel->selectItemEvent(button, engine::ui::Widget::TouchEventType::BEGAN);
  frames.advance(2.0);
  ASSERT_EQ(nums22().size(), 3u);
  // The hold ends silently when the steel is spent; the dialog belongs to the release.
  EXPECT_EQ(tips(), nullptr);
  panel->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  frames.advance(0.2);
  EXPECT_EQ(nums22().size(), 3u) << "steel for three, three sent";
  CTipsLayer* ask = tips();
  ASSERT_NE(ask, nullptr);
  // The hold used 300 of 300, so the fourth unit lacks its whole price of 100.
  EXPECT_EQ(ask->getCost(), CSysParam::steelToDiamond(100));
  ask->removeFromParent();
  // The next press starts from the player's steel again.
  liftProduce();
  // Press and release with no time between leave no room for a repeat, so this adds one: 3 + 1 =
  // 4.
  panel->selectItemEvent(button, engine::ui::Widget::TouchEventType::BEGAN);
  panel->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  frames.advance(0.2);
  EXPECT_EQ(nums22().size(), 4u);
}

TEST_F(Produce, ATapShortOfSteelAsksForDiamondsOfTheShortfallAndOkSends) {
  // One unit costs 100, so a single tap is already 60 short.
  IPublicData::m_nSteel = 40;
  IPublicData::m_nDiamond = 1000;
  CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  panel->selectItemEvent(panel->getCreateBtn(), engine::ui::Widget::TouchEventType::ENDED);
  CTipsLayer* ask = tips();
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(nums22().empty());
  // 60 steel short.
  EXPECT_EQ(ask->getCost(), CSysParam::steelToDiamond(60));
  // The dialog gets a moment to settle and the overlay is lifted, so that the tap reaches its
  // button.
  frames.advance(0.2);
  liftWait();
  touch.tapNode(engine::ui::Helper::seekWidgetByName(ask, "ok_btn"));
  frames.advance(0.2);
  EXPECT_EQ(tips(), nullptr);
  EXPECT_EQ(items(panel).size(), 1u);
  EXPECT_EQ(nums22(), std::vector<int>{1});
}

TEST_F(Produce, TakingOffTheLastUnitSubtractsItsSecondsLeftAndOneOfSeveralAFullTime) {
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  // Three units of 4 seconds with 1 done, then one of 10 seconds with 4 done.
  queue(b->getEntityID(), {{20001, 1, 3, 1}, {20002, 1, 1, 4}});
  // The space of that queue: 3 units of 2 and 1 unit of 1.
  IPublicData::m_nTrainingTroops = 7;
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  // 11 seconds for the first item and 6 for the second, 17 in all.
  EXPECT_EQ(panel->getRemainTime(), 4 * 3 - 1 + 10 - 4);
  EXPECT_EQ(panel->getQueueSpace(), 7);
  std::vector<CProduceItem*> q = items(panel);
  ASSERT_EQ(q.size(), 2u);
  // Layout: the front item stands rightmost, 25 apart, the view at its end.
  EXPECT_GT(q[0]->getPositionX(), q[1]->getPositionX());
  EXPECT_FLOAT_EQ(q[0]->getPositionX() - q[1]->getPositionX(), q[1]->getContentSize().width + 25);
  // Two units stay behind and the second already worked goes on counting for them, so a full 4
  // seconds are taken off: 17 - 4 = 13.
  panel->callbackSub(q[0]);
  EXPECT_EQ(panel->getRemainTime(), 17 - 4);
  EXPECT_EQ(q[0]->getNum(), 2);
  // The last unit takes its progress with it, so just the 6 seconds it had left are subtracted: 13
  // - 6 = 7, which is 2 units of 4 less the 1 done.
  panel->callbackSub(q[1]);
  EXPECT_EQ(panel->getRemainTime(), 13 - 6);
  EXPECT_EQ(panel->getQueueSpace(), 4);
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 4);
  EXPECT_EQ(nums22(), (std::vector<int>{-1, -1}));
  // The model loses the emptied entry at once, while the item leaves the view with the next frame.
  ASSERT_EQ(IPublicData::m_produce_info.barracks(0).produces_size(), 1);
  EXPECT_EQ(IPublicData::m_produce_info.barracks(0).produces(0).build_num(), 2);
  frames.step();
  EXPECT_EQ(items(panel).size(), 1u);
}

TEST_F(Produce, TheCountersTheyLowerStayAtZeroOrMore) {
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  queue(b->getEntityID(), {{20001, 1, 1, 0}});
  IPublicData::m_nTrainingTroops = 0;  // out of step with the queue
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  // This unit has 2 space and the counter stands at 0; a plain subtraction would give -2.
  panel->callbackSub(items(panel)[0]);
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 0);
  // The queue is empty by now, so this and the finished unit below have nothing to take from.
  panel->subProduceItem(20001, 1, -1);
  EXPECT_EQ(panel->getQueueSpace(), 0);
  EXPECT_EQ(panel->getRemainTime(), 0);
  panel->corpsProduceOver(20001, 1, b->getEntityID());
  EXPECT_EQ(panel->getQueueSpace(), 0);
  // Finishing an empty queue must subtract nothing, so the 1 set here has to survive.
  IPublicData::m_nTrainingTroops = 1;
  panel->removeAllSolider();
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 1);
}

// While the front unit waits for troop space nothing is produced: the time
// and the finish-all price stand still.
TEST_F(Produce, NoTroopSpaceShowsTheWaitTextAndStopsTheQueueTime) {
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  // The first of the two units is complete with 4 of 4 seconds and only lacks room, so the queue
  // time is that of the second unit alone: 8 - 4 = 4.
  queue(b->getEntityID(), {{20001, 1, 2, 4}});
  // One space is less than the 2 that a unit needs.
  IPublicData::m_nMaxTroops = 1;
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getRemainTime(), 4);
  CProduceItem* front = items(panel)[0];
  EXPECT_EQ(front->getTime(), 0);
  for (int i = 0; i < 3; ++i) {
    panel->updateTimeCd(1);
    EXPECT_FALSE(panel->isShowTime());
    EXPECT_TRUE(front->getWaitTxt()->isVisible());
    EXPECT_EQ(panel->getRemainTime(), 4) << i;
  }
  IPublicData::m_nMaxTroops = 10;
  // Once there is room the same step hands over the finished unit and counts on: one unit is left
  // with its full 4 seconds, and the queue time falls from 4 to 3.
  panel->updateTimeCd(1);
  EXPECT_TRUE(panel->isShowTime());
  EXPECT_FALSE(front->getWaitTxt()->isVisible());
  EXPECT_EQ(front->getNum(), 1);
  EXPECT_EQ(front->getTime(), 4);
  EXPECT_EQ(panel->getRemainTime(), 3);
}

TEST_F(Produce, AnEmptyQueueResetsTheTimeAndSpaceAndFinishAllMovesTheQueue) {
  // The panel reports a finished queue to this Lua function; the stub writes the number it gets
  // into the event log.
  lua()->executeString(
      "function callTroopTrainOver(n) events = events .. 'over ' .. n .. ';' end\n");
  CBuildingUnit* b = building(kPlayer, 10009, 2, Vec2(20, 20));
  queue(b->getEntityID(), {{20002, 1, 3, 0}});
  IPublicData::m_nTrainingTroops = 3;
  TroopsProduceLayer* panel = open(b);
  ASSERT_NE(panel, nullptr);
  panel->removeAllSolider();
  // Three units of 1 space move from training to the standing troops, so one counter gains the 3
  // that the other loses.
  EXPECT_EQ(IPublicData::m_nCurTroops, 3);
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 0);
  EXPECT_TRUE(items(panel).empty());
  EXPECT_NE(events().find("over 3;"), std::string::npos) << events();
  panel->subProduceItem(20002, 1, -1);
  panel->addProduceItem(20002, 1);
  // Emptying the view behind the panel's back leaves its totals out of step with the queue; the
  // next one-second step finds no item and sets them to 0.
  panel->getQueueView()->removeAllChildren();
  panel->updateTimeCd(1);
  EXPECT_EQ(panel->getRemainTime(), 0);
  EXPECT_EQ(panel->getQueueSpace(), 0);
}

TEST_F(Produce, ThreeIdleBarracksWrapLeftFromTheFirstToTheLast) {
  CBuildingUnit* first = building(kPlayer, 10009, 1, Vec2(20, 20));
  // The middle barracks makes the direction visible: a step to the right from the first would end
  // here instead of at the last.
  building(kPlayer, 10009, 1, Vec2(24, 20));
  CBuildingUnit* last = building(kPlayer, 10009, 1, Vec2(28, 20));
  TroopsProduceLayer* panel = open(first);
  ASSERT_NE(panel, nullptr);
  engine::Node* left = nullptr;
  // Both arrows carry the same name; the left one is the mirrored image, known by its negative x
  // scale.
  for (engine::Node* n : panel->getBg()->getChildren())
    if (n->getName() == "select_btn" && n->getScaleX() < 0) left = n;
  ASSERT_NE(left, nullptr);
  panel->selectItemEvent(left, engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  // The switch may replace the panel, so the current one is fetched again instead of using the old
  // pointer.
  TroopsProduceLayer* now = TroopsProduceLayer::getTroopsProduceLayer();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->getEntityId(), last->getEntityID());
}

// A unit time below 1 counts as 1: the sector's share divides by it.
TEST_F(Produce, AnItemOfZeroUnitTimeCountsOneSecond) {
  // The row is a copy, so the zero does not reach the shared table.
  MapRow row = CCorpsData::getCorpsData()->getInfo(20001, 1);
  row["Fproduce_time"] = "0";
  CProduceItem* item = CProduceItem::createItem(row);
  ASSERT_NE(item, nullptr);
  scene->addChild(item);
  item->setNum(2);
  item->setTime(0);
  EXPECT_EQ(item->getTime(), 1);
  // After two steps exactly one of the two units is done, as with a unit time of 1.
  EXPECT_TRUE(item->updateProduceTime());
  EXPECT_TRUE(item->updateProduceTime());
  EXPECT_EQ(item->getNum(), 1);
  item->removeFromParent();
}

TEST_F(Produce, AnItemTapTakesOneAHoldFromPointSixFiveAndASlideCancels) {
  MapRow row = CCorpsData::getCorpsData()->getInfo(20001, 1);
  CProduceItem* item = CProduceItem::createItem(row);
  ASSERT_NE(item, nullptr);
  item->setPosition(Vec2(300, 300));
  // The high z order puts the item above the rest of the scene, so it is the one to get the
  // touches.
  scene->addChild(item, 5000);
  item->setNum(20);
  int calls = 0;
  // The callback only counts its calls and lowers nothing, so the 20 units cannot run out during
  // the hold.
  item->setSubCallFunc([&](CProduceItem*) { ++calls; });
  const Vec2 at = centre(item->getBody());
  touch.tap(at);
  frames.step();
  EXPECT_EQ(calls, 1);
  touch.began(0, at);
  frames.advance(0.6);
  EXPECT_EQ(calls, 1);
  // 0.7 seconds is past the 0.65 at which the hold starts to take units, so one call has been
  // added to that of the tap.
  frames.advance(0.1);
  EXPECT_EQ(calls, 2);
  frames.advance(0.3);
  EXPECT_EQ(calls, 4);
  touch.ended(0, at);
  frames.advance(0.5);
  EXPECT_EQ(calls, 4) << "the release takes nothing more";
  touch.began(0, at);
  touch.moved(0, at + Vec2(16, 0));
  touch.ended(0, at + Vec2(16, 0));
  // The wait is longer than the hold's delay, so a hold that survived the slide would show up in
  // the count.
  frames.advance(1.0);
  EXPECT_EQ(calls, 4) << "a slide cancels";
  item->removeFromParent();
}

}  // namespace

namespace {

using engine::Vec2;
using panelkit::Row;

// The troop buildings' information and upgrade pages.
class TroopBuildings : public Produce {
 protected:
  // The base constructor has already loaded its tables and the unit configuration; this one
  // replaces them with versions that know the other troop buildings.
  TroopBuildings() {
    std::string entities = panelkit::kPanelEntities;
    std::string more;
    for (int id : {10008, 10012, 10015, 10016, 10017, 10018, 10019})
      more += "<Entity id=\"" + std::to_string(id) + "\" type=\"0\"><Tile value=\"0,0\"/></Entity>";
    // The new entities go in just before the closing tag, so the configuration stays well-formed
    // XML.
    entities.insert(entities.rfind("</EntityConfig>"), more);
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", entities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    std::vector<Row> rows;
    for (int id : {10008, 10009, 10012, 10015, 10016, 10017, 10018, 10019})
      for (int lv : {1, 2})
        rows.push_back({{"Fid", std::to_string(id)}, {"Ftype", "1"}, {"Flevel", std::to_string(lv)},
                        {"Fname", "B" + std::to_string(id)}, {"Fblood", std::to_string(100 * lv)},
                        {"Fsoldier_max", std::to_string(10 * lv)}, {"Fconsume_gold", "10"},
                        {"Fbuild_max", "3,3,3"}});
    writeDump("t_dict_buildings.xml", rows);
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    // 20002 sits at two levels of different population.
    setTroops({troop(20001, 1, 4, 2, 100, 1), troop(20002, 1, 10, 1, 50, 1),
               troop(20002, 2, 10, 3, 50, 1), troop(20003, 1, 5, 3, 80, 2),
               troop(20004, 1, 5, 3, 80, 2), troop(60001, 1, 5, 1, 1, 2)});
  }
  TroopsInfoLayer* page(int kind, int view) {
    CBuildingUnit* b = building(kPlayer, kind, 1, Vec2(20, 20));
    if (b == nullptr) return nullptr;
    auto* panel = TroopsInfoLayer::createWithID(b->getEntityID(), view);
    if (panel != nullptr) opened();
    return panel;
  }
  // Collects the labels placed directly on the background; labels nested deeper, such as those of
  // list items, are not counted.
  static std::vector<std::string> lines(BaseInfoLayer* panel) {
    std::vector<std::string> out;
    for (engine::Node* n : panel->getBg()->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
    return out;
  }
  // Entries are appended, so the order of the calls is the order in the model and in the list.
  static void stock(int id, int lv, int num) {
    msg::troop_info* t = IPublicData::m_produce_info.add_troops();
    t->set_id(id);
    t->set_lv(lv);
    t->set_num(num);
  }
  std::vector<msg::cancel_army_produce_send> dismissed() {
    std::vector<msg::cancel_army_produce_send> out;
    for (const auto& f : sent(26)) {
      msg::cancel_army_produce_send m;
      EXPECT_TRUE(m.ParseFromString(f.body));
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(TroopBuildings, EachBuildingShowsItsLinesAndTheBarracksItsNextLevelsKinds) {
  struct Case {
    int kind;
    int view;
    size_t labels;  // value lines' labels on the background
    std::vector<int> listed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {10008, BaseInfoLayer::VIEW_INFO, 4, {}},
      {10009, BaseInfoLayer::VIEW_INFO, 4, {}},
      {10009, BaseInfoLayer::VIEW_UPGRADE, 0, {20003, 20004}},
      {10012, BaseInfoLayer::VIEW_INFO, 2, {}},
      {10012, BaseInfoLayer::VIEW_UPGRADE, 0, {}},
      {10015, BaseInfoLayer::VIEW_INFO, 2, {}},
      {10019, BaseInfoLayer::VIEW_INFO, 2, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " view " + std::to_string(c.view));
    TroopsInfoLayer* panel = page(c.kind, c.view);
    ASSERT_NE(panel, nullptr);
    // A count of 0 in the table means that the labels are not checked, not that there are none.
    if (c.labels != 0) {
      EXPECT_EQ(lines(panel).size(), c.labels);
    }
    std::vector<int> listed;
    for (engine::ui::Widget* w : panel->getListView()->getItems()) listed.push_back(w->getTag());
    EXPECT_EQ(listed, c.listed);
    if (c.kind == 10009 && c.view == BaseInfoLayer::VIEW_UPGRADE) {
      auto* msg = dynamic_cast<engine::ui::Text*>(
          engine::ui::Helper::seekWidgetByName(panel->getRootNode(), "msg_txt"));
      ASSERT_NE(msg, nullptr);
      EXPECT_EQ(msg->getString(), "Unlocked at level 2");
    }
    panel->removeFromParent();
    // A frame lets the removed panel go before the next case opens its own.
    frames.step();
  }
}

TEST_F(TroopBuildings, FiveDismissesOfFiveUnitsSendFiveAndRemoveTheItem) {
  stock(20002, 2, 5);
  // Five units of 3 space are 15, so 40 has to fall to 25; with the population of level 1 it would
  // end at 35.
  IPublicData::m_nCurTroops = 40;
  IPublicData::m_nMaxTroops = 50;
  TroopsInfoLayer* panel = page(10008, BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->getListView()->getItems().size(), 1u);
  // The pointer is used for six touches; the emptied item leaves the list with the next frame, not
  // during the touch.
  engine::ui::Widget* item = panel->getListView()->getItems().front();
  // The sixth finds nothing left to dismiss.
  for (int i = 0; i < 6; ++i) panel->selectItemEvent(item, engine::ui::Widget::TouchEventType::ENDED);
  const auto sentNow = dismissed();
  ASSERT_EQ(sentNow.size(), 5u);
  for (const auto& m : sentNow) {
    EXPECT_EQ(m.num(), 1);
    EXPECT_EQ(m.lv(), 2);
  }
  // Level 2 of 20002 takes 3 each.
  EXPECT_EQ(IPublicData::m_nCurTroops, 25);
  EXPECT_EQ(panel->getTroopsNum()->getString(), "25/50");
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 0);
  frames.step();
  EXPECT_TRUE(panel->getListView()->getItems().empty());
}

TEST_F(TroopBuildings, AStockAtTheLowestIntIsDismissedWhole) {
  // Lowering this number by one would overflow an int, so a single touch has to drop the entry
  // instead of counting it down.
  stock(20002, 2, INT_MIN);
  TroopsInfoLayer* panel = page(10008, BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->getListView()->getItems().size(), 1u);
  panel->selectItemEvent(panel->getListView()->getItems().front(),
                         engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 0);
}

TEST_F(TroopBuildings, TheBadgeOfTheSecondItemLowersTheSecondWhileTheFirstIsSelected) {
  stock(20001, 1, 3);
  stock(20004, 1, 2);
  // The stock's space: 3 units of 2 and 2 units of 3.
  IPublicData::m_nCurTroops = 12;
  TroopsInfoLayer* panel = page(10008, BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  auto items = panel->getListView()->getItems();
  ASSERT_EQ(items.size(), 2u);
  panel->setCurSelectItem(items[0]);
  engine::Node* badge = items[1]->getChildByName("remove_btn");
  ASSERT_NE(badge, nullptr);
  // The badge itself is the sender, so the handler has to find the item from the badge and not
  // from the selection, which points at the first.
  panel->selectItemEvent(badge, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(textOf(items[1]->getChildByName("num")), "1");
  EXPECT_EQ(textOf(items[0]->getChildByName("num")), "3");
  EXPECT_EQ(IPublicData::m_produce_info.troops(1).num(), 1);
  // One unit of 20004 frees 3 space: 12 - 3 = 9.
  EXPECT_EQ(IPublicData::m_nCurTroops, 9);
}

}  // namespace

// The panel raises its queue before each 22 is answered: when the server
// refuses one of the repeats, the base asks for the server's queue again and
// that queue, not the panel's, is what the model and a reopened panel hold.
TEST_F(Produce, TheServerRefusingTheThirdOfFiveRepeatsBringsBackTheServersQueue) {
  CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
  TroopsProduceLayer* panel = open(b);  // 20001: 2 space each, capacity 10
  ASSERT_NE(panel, nullptr);
  // Shared with the server's reader thread, which may outlive a failed check.
  auto answered22 = std::make_shared<std::atomic<int>>(0);
  // The responder learns the barracks id from the requests and needs it for the queue it sends on
  // 17.
  auto barrack = std::make_shared<std::atomic<int>>(0);
  // The five answers go out once the fifth request is in, so the refusal
  // reaches the panel after its last repeat however slow the machine is.
  server.setResponder([answered22, barrack](const testsupport::GameTestServer::Frame& f, testsupport::GameTestServer& s) {
    if (f.cmd == 22) {
      msg::produce_army_send request;
      if (request.ParseFromString(f.body)) *barrack = request.barrack_id();
      if (++*answered22 < 5) return;
      for (int i = 1; i <= 5; ++i) {
        msg::produce_army_reply reply;
        // Only the third answer is a refusal; the two after it are successes and must not hide it.
        reply.mutable_reply()->set_err_no(i == 3 ? 1 : 0);
        s.push(22, reply.SerializeAsString(), "REP");
      }
    } else if (f.cmd == 17) {
      msg::army_produce_info_reply reply;
      reply.mutable_reply()->set_err_no(0);
      reply.set_max_troops(100);
      msg::barrack_info* queue = reply.add_barracks();
      queue->set_id(*barrack);
      msg::produce_info* p = queue->add_produces();
      p->set_id(20001);
      p->set_lv(1);
      // Five were asked for and one refused, so the server holds four.
      p->set_build_num(4);
      p->set_build_time(0);
      s.push(17, reply.SerializeAsString(), "REP");
    }
  });
  // Earlier requests for the queue are counted first, so that the check below sees just the one
  // caused by the refusal.
  const size_t asked17 = sent(17).size();
  liftProduce();
  const Vec2 at = centre(panel->getCreateBtn());
  touch.began(0, at);
  frames.advance(2.0);
  touch.ended(0, at);
  frames.step();
  EXPECT_EQ(nums22(), (std::vector<int>{1, 1, 1, 1, 1}));
  // No game time while waiting: a unit finishing meanwhile would ask 17 again.
  ASSERT_TRUE(testsupport::pumpUntil(
      [&] {
        // The panel's repeats add no barracks entry to the model, so an entry with four units can
        // only be the server's.
        return IPublicData::m_produce_info.barracks_size() == 1 &&
               IPublicData::m_produce_info.barracks(0).produces_size() == 1 &&
               IPublicData::m_produce_info.barracks(0).produces(0).build_num() == 4;
      },
      std::chrono::seconds(10), 0.0f))
      << "the server's queue never came back";
  EXPECT_EQ(sent(17).size(), asked17 + 1) << "one refusal asks once";
  EXPECT_EQ(IPublicData::m_produce_info.barracks(0).id(), b->getEntityID());
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 8) << "four units of 2 space";
  server.setResponder(nullptr);

  panel->removeFromParent();
  frames.step();
  liftProduce();
  TroopsProduceLayer* again = open(b);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(items(again).size(), 1u);
  EXPECT_EQ(items(again)[0]->getNum(), 4);
  // The reopened panel counts 4 units of 2 space; its own earlier queue would give 10.
  EXPECT_EQ(again->getQueueSpace(), 8);
}
