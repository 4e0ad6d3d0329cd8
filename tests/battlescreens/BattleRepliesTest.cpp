// The replies the raid screen takes while it is open (40 another target, 43
// a concentrated fire bought, 49 a skill cool-down cleared), each also with
// an error, and the loot rule of hostile buildings.

#include <gtest/gtest.h>

#include <string>

#include "BattleScreenKit.h"
#include "support/LogCapture.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CBuildingUnit.h"
#include "data/CSkillDataXml.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;

// Hands a reply straight to the battle's receive callback, without a network. The message is taken
// by value, so the error number is stamped on a copy and the caller can send the same message
// again.
template <class Reply>
void deliver(CBattleLayer* battle, int cmd, Reply reply, int errNo) {
  reply.mutable_reply()->set_err_no(errNo);
  std::string body = reply.SerializeAsString();
  // The zero byte stands behind the message and is left out of the length passed below.
  body.push_back('\0');
  battle->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

class BattleReplies : public BattleScreenTest {
 public:
  // These stocks are static and the base fixture does not reset them, so they would leak into the
  // next test.
  ~BattleReplies() override {
    IPublicData::m_nGold = IPublicData::m_nGoldStore = 0;
    IPublicData::m_nSteel = IPublicData::m_nSteelStore = 0;
  }
  engine::ui::Widget* tipsWidget(const char* name) const {
    CTipsLayer* t = childOf<CTipsLayer>();
    return t != nullptr ? engine::ui::Helper::seekWidgetByName(t, name) : nullptr;
  }
  // Returns the item in its normal cool-down with the paid clear already asked for. It is null
  // when the item could not be created, but it also comes back when the dialog did not open, so
  // callers check more than the pointer.
  SkillDispatchItem* askedClear(int entityId, int skillId) {
    return askClearPurchase(battle, entityId, skillId);
  }
};

TEST_F(BattleReplies, AnotherTargetRebuildsEverythingAndCountsDownAgain) {
  // The same steps run with a success and with a refusal, so the two branches below differ by the
  // error number alone.
  for (int err : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "err_no " << err);
    IPublicData::m_nGold = 500;
    open(plainBase().troop(SRB::kTank, 1, 3).build());
    // The 5 s that follow bring the countdown from 00:30 to 00:25, which tells a restarted
    // countdown from one that ran on.
    frames.advance(5);
    // No frame runs between queueing these shows and the reply, so an empty queue afterwards is
    // the reply's doing and not the shows having played.
    battle->addSkillShow(kPlayer, 4, 1);
    battle->addSkillShow(kDefender, 4, 2);
    battle->searchNext();  // as "btn_next" asks, once its transition is over
    msg::pick_enemy_random_reply reply;
    *reply.mutable_battle_info() = StartRecordBuilder()
                                       .defender(160)
                                       .building(6001, SRB::kHeadquarters, 1, 20, 20)
                                       .store(6002, 1, 24, 24, 10, 10, 0)
                                       .store(6003, 1, 28, 24, 10, 10, 0)
                                       .troop(SRB::kTank, 1, 4)
                                       .build();
    deliver(battle, 40, reply, err);
    if (err == 0) {
      EXPECT_EQ(battle->defenderUid(), 160);
      // A headquarters and two stores; the old base had two targets, so the count also proves the
      // rebuild.
      EXPECT_EQ(battle->getTargets().size(), 3u);
      EXPECT_EQ(battle->getBuildRecords().size(), 3u);
      // Two stores with 10 gold each; the 100 of the old store must not be carried over.
      EXPECT_EQ(battle->getLootOnOffer().gold(), 20);
      EXPECT_EQ(battle->getCountdown()->getString(), "00:30");
      // Shows queued against the old defender are gone with it.
      EXPECT_TRUE(battle->getShows(false).empty());
      EXPECT_TRUE(battle->getShows(true).empty());
      // The price of a search is gone after a success; the refused one below leaves the full 500.
      EXPECT_EQ(IPublicData::m_nGold, 500 - IPublicData::getPvpGold());
    } else {
      EXPECT_EQ(battle->defenderUid(), kDefender);
      EXPECT_EQ(battle->getTargets().size(), 2u);
      EXPECT_EQ(battle->getShows(false).size(), 1u);
      EXPECT_EQ(battle->getCountdown()->getString(), "00:25");
      EXPECT_EQ(IPublicData::m_nGold, 500);
    }
    // The next round opens its own battle under the same tag, and open() stops stepping once a
    // tile map exists, so the old screen has to leave first. The pointer is cleared because the
    // node is no longer in the scene.
    battle->removeFromParent();
    battle = nullptr;
  }
}

TEST_F(BattleReplies, ConcentratedFireBoughtShowsOneAndCostsAHundredDiamonds) {
  for (int err : {0, 5}) {
    SCOPED_TRACE(testing::Message() << "err_no " << err);
    // A VIP table without any free concentrated fire, so pressing the button leads to the purchase
    // dialog instead of using one in hand.
    writeVip(0, 4, 0, 4);
    IPublicData::m_nDiamond = 300;
    open(plainBase().troop(SRB::kTank, 1, 3).build());
    ASSERT_EQ(battle->getHitNum(), 0);
    engine::Node* hit = battle->getBossPanel()->getChildByName("btn_hit");
    ASSERT_NE(hit, nullptr);
    // A failed ASSERT inside this helper returns from the helper alone; the test itself goes on to
    // the reply.
    askHitPurchase(battle);
    deliver(battle, 43, msg::buy_hit_reply(), err);
    // The reply went directly to the battle, so the wait overlay has to be told apart from it.
    // Otherwise it would keep holding the touches that the next round needs for its dialog.
    replyArrived(43);
    if (err == 0) {
      EXPECT_EQ(battle->getHitPurchasesLeft(), CBattleBaseLayer::kHitPurchases - 1);
      EXPECT_EQ(IPublicData::m_nDiamond, 200);
      // The number kept for the button and the battle's own count are checked separately, as both
      // must follow the purchase.
      EXPECT_EQ(battle->itemNum(dynamic_cast<CNodeButton*>(hit)), 1);
      EXPECT_EQ(battle->getHitNum(), 1);
    } else {
      EXPECT_EQ(battle->getHitPurchasesLeft(), CBattleBaseLayer::kHitPurchases);
      EXPECT_EQ(IPublicData::m_nDiamond, 300);
      EXPECT_EQ(battle->itemNum(dynamic_cast<CNodeButton*>(hit)), 0);
      EXPECT_EQ(battle->getHitNum(), 0);
    }
    battle->removeFromParent();
    battle = nullptr;
  }
}

TEST_F(BattleReplies, ClearReplyActsOnTheItemAskedForWhateverIsSelected) {
  // The items read their cool-downs and clear prices from this table: 5 diamonds for skill 8 and 7
  // for skill 9. The different prices reveal which item was charged.
  skillTable();
  IPublicData::m_nDiamond = 50;
  open(plainBase().build());
  SkillDispatchItem* asked = askedClear(2, 8);
  ASSERT_NE(asked, nullptr);
  ASSERT_TRUE(asked->isInCD());
  // Another skill is selected before the reply comes.
  SkillDispatchItem* other = SkillDispatchItem::createItem("jn_xtu_9.png", 3, 9, 1, 1);
  ASSERT_NE(other, nullptr);
  battle->addChild(other);
  // The selection moves to skill 9 while the request for skill 8 is still open. Charging the
  // selected item would leave 43 diamonds instead of 45.
  battle->selectSkillEvent(other);
  deliver(battle, 49, msg::clear_skill_cd_reply(), 0);
  EXPECT_FALSE(asked->isInCD());
  // An item starts with two clears; the asked one has used one, and the other one still has both.
  EXPECT_EQ(asked->getCDClear(), 1);
  EXPECT_EQ(IPublicData::m_nDiamond, 45);  // the asked item's price, not the selected one's
  EXPECT_EQ(other->getCDClear(), 2);
  // A second reply without a request changes nothing.
  deliver(battle, 49, msg::clear_skill_cd_reply(), 0);
  EXPECT_EQ(IPublicData::m_nDiamond, 45);
}

// The server has charged for every success reply: its price is taken when
// the item asked for is there, also when the clear does nothing (no clear
// left, the boss died: a disabled button stays disabled). An error, or the
// item gone, takes nothing.
TEST_F(BattleReplies, ClearReplyTakesThePriceOfASuccessWhateverTheClearDid) {
  skillTable();
  // Each row changes the item after its clear was asked for and before the reply arrives, except
  // the plain error and the plain success.
  struct Row {
    const char* name;
    int err;
    bool spendLastClears;
    bool removeItem;
    bool bossDied;
    int diamonds;
  };
  for (const Row& row :
       {Row{"error", 4, false, false, false, 50}, Row{"no clear left", 0, true, false, false, 45},
        Row{"item gone", 0, false, true, false, 50}, Row{"cleared", 0, false, false, false, 45},
        Row{"boss died", 0, false, false, true, 45}}) {
    SCOPED_TRACE(row.name);
    IPublicData::m_nDiamond = 50;
    open(plainBase().build());
    SkillDispatchItem* asked = askedClear(2, 8);
    ASSERT_NE(asked, nullptr);
    // An open prompt here would mean that no request is pending, and it would also be mistaken for
    // the error's dialog further down.
    ASSERT_EQ(childOf<CTipsLayer>(), nullptr) << "the prompt's OK was not taken";
    if (row.spendLastClears) {
      // Two clears use up the item's allowance, and the new cool-down then gives the reply
      // something it cannot clear. The price of 5 is still taken, 50 to 45.
      asked->clearSkillCD(true);
      asked->clearSkillCD(true);
      asked->startCD(false);
      ASSERT_EQ(asked->getCDClear(), 0);
    }
    // From here on the item may be destroyed, so the checks on it below are skipped for this row.
    if (row.removeItem) asked->removeFromParent();
    // The entity and skill ids are those passed to askedClear(), so this disables the very item
    // whose reply is pending.
    if (row.bossDied) SkillDispatchItem::disableItem(2, 8, 1);
    deliver(battle, 49, msg::clear_skill_cd_reply(), row.err);
    replyArrived(49);
    EXPECT_EQ(IPublicData::m_nDiamond, row.diamonds);
    if (!row.removeItem) {
      // The clear works only with a success, a clear left and a living boss; the row with the
      // removed item does not get here.
      const bool cleared = row.err == 0 && !row.spendLastClears && !row.bossDied;
      EXPECT_EQ(asked->isInCD(), !cleared);
      EXPECT_EQ(asked->getChildByName("cd_ok") != nullptr, cleared);
    }
    if (row.bossDied) {
      EXPECT_FALSE(asked->isTouchEnabled());
      // Nor does its own cool-down bring it back.
      frames.advance(40);
      EXPECT_TRUE(asked->isInCD());
      EXPECT_EQ(asked->getChildByName("cd_ok"), nullptr);
    }
    // The error's dialog.
    if (childOf<CTipsLayer>() != nullptr) childOf<CTipsLayer>()->removeFromParent();
    battle->removeFromParent();
    battle = nullptr;
  }
}

// A purchase reply nobody awaits, a success or a refusal, takes nothing and
// opens no dialog over the battle: one line.
TEST_F(BattleReplies, APurchaseReplyNobodyAwaitsChangesNothing) {
  struct Row {
    int cmd;
    int err;
    const char* line;
  };
  const Row rows[] = {
      {43, 0, "reply 43 with no purchase waiting, ignored"},
      {43, 5, "reply 43 with no purchase waiting, ignored"},
      {49, 0, "reply 49 with no clear waiting, ignored"},
      {49, 5, "reply 49 with no clear waiting, ignored"},
  };
  // Written once before the loop, as the table outlives the battles; with no free hits the count
  // below starts at 0.
  writeVip(0, 4, 0, 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.cmd << " err_no " << row.err);
    IPublicData::m_nDiamond = 300;
    open(plainBase().troop(SRB::kTank, 1, 3).build());
    // Created after the battle is open, so lines logged while opening do not enter the count.
    testsupport::LogCapture log;
    if (row.cmd == 43) {
      deliver(battle, 43, msg::buy_hit_reply(), row.err);
    } else {
      deliver(battle, 49, msg::clear_skill_cd_reply(), row.err);
    }
    EXPECT_EQ(IPublicData::m_nDiamond, 300);
    EXPECT_EQ(battle->getHitNum(), 0);
    EXPECT_EQ(battle->getHitPurchasesLeft(), CBattleBaseLayer::kHitPurchases);
    EXPECT_EQ(childOf<CTipsLayer>(), nullptr) << "no dialog";
    // Exactly one line, the same for a success and a refusal, because nothing is waiting in either
    // case.
    EXPECT_EQ(log.count(row.line), 1u);
    battle->removeFromParent();
    battle = nullptr;
  }
}

TEST_F(BattleReplies, UnparsableReplyChangesNothing) {
  IPublicData::m_nDiamond = 300;
  open(plainBase().build());
  // Three bytes that each announce a following byte, so the first field tag never ends and parsing
  // fails.
  const std::string junk = "\xff\xff\xff";
  battle->msgRecvCallbacks(43, const_cast<char*>(junk.data()), static_cast<int>(junk.size()));
  battle->msgRecvCallbacks(40, const_cast<char*>(junk.data()), static_cast<int>(junk.size()));
  EXPECT_EQ(IPublicData::m_nDiamond, 300);
  EXPECT_EQ(battle->defenderUid(), kDefender);
}

TEST_F(BattleReplies, LootOfHostileBuildingsOnly) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  // The tap places the tank, which later serves as the player's own unit.
  touch.tap(screenOf(Vec2(5, 5)));
  // Targets keep the order of the start record here: the headquarters is 0 and the store is 1.
  CEntity* store = battle->getTargets().at(1);
  ASSERT_NE(dynamic_cast<CBuildingUnit*>(store), nullptr);
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  CEntity* ownBuilding = CUnitMgr::getUnitMgr()->createBuildingUnit(
      kPlayer, SRB::kStore, 1, CTileMap::getTileMap()->convertTileToMapCoord(Vec2(30, 5)), 7001,
      true);
  ASSERT_NE(ownBuilding, nullptr);

  // The want fields for gold and steel are the player's stocks afterwards; the gained ones are how
  // much the loot on offer shrank. The two differ when the storage is nearly full: 70 + 50 stops
  // at 100, yet 50 count as gained.
  struct Row {
    const char* name;
    CEntity* entity;
    int kind;
    int amount;
    int gold, goldStore, steel, steelStore;
    int wantGold, wantSteel, wantGainedGold, wantGainedSteel;
  };
  const Row rows[] = {
      {"own building", ownBuilding, 1, 50, 10, 100, 10, 100, 10, 10, 0, 0},
      {"a unit", own[0], 1, 50, 10, 100, 10, 100, 10, 10, 0, 0},
      {"oil", store, 3, 50, 10, 100, 10, 100, 10, 10, 0, 0},
      {"gold, 30 free", store, 1, 50, 70, 100, 10, 100, 100, 10, 50, 0},
      {"steel, 30 free", store, 2, 50, 10, 100, 70, 100, 10, 100, 0, 50},
      {"gold at storage", store, 1, 50, 100, 100, 10, 100, 100, 10, 50, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IPublicData::m_nGold = row.gold;
    IPublicData::m_nGoldStore = row.goldStore;
    IPublicData::m_nSteel = row.steel;
    IPublicData::m_nSteelStore = row.steelStore;
    // The rows share one battle and its offer keeps shrinking, gold from 100 to 50 to 0, so each
    // row measures from its own starting value.
    const int offerGold = battle->getLootOnOffer().gold();
    const int offerSteel = battle->getLootOnOffer().steel();
    battle->hpDelCallback(row.entity, row.kind, row.amount);
    EXPECT_EQ(IPublicData::m_nGold, row.wantGold);
    EXPECT_EQ(IPublicData::m_nSteel, row.wantSteel);
    EXPECT_EQ(offerGold - battle->getLootOnOffer().gold(), row.wantGainedGold);
    EXPECT_EQ(offerSteel - battle->getLootOnOffer().steel(), row.wantGainedSteel);
  }
  // Ending the battle sends the end command, and the recording screen keeps a copy of its record
  // for the checks below.
  battle->BattleEnd(false, true);
  // The loot gained takes the full amounts, beyond what the storage held.
  EXPECT_EQ(battle->endRecords.at(0).resource().gold(), 100);
  EXPECT_EQ(battle->endRecords.at(0).resource().steel(), 50);
}

TEST_F(BattleReplies, DeathGoesToTheFirstRecordOfTheEntityAndNameId) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  own[0]->setDead();
  // The record holds two actions once the tank has been placed and has died.
  ASSERT_EQ(battle->getTroopRecords().at(0).action_list_size(), 2);
  // The building records are not touched by a troop of the same entity id.
  for (const msg::build_send& b : battle->getBuildRecords()) EXPECT_EQ(b.action_list_size(), 0);
  // An entity without a record leaves the records as they were.
  CEntity* stray = CUnitMgr::getUnitMgr()->createCombatUnit(
      kPlayer, SRB::kAir, 1, CTileMap::getTileMap()->convertTileToMapCoord(Vec2(8, 8)), 0);
  ASSERT_NE(stray, nullptr);
  // This unit was created directly and not placed by a tap, so no troop record belongs to it and
  // its death must not land in the tank's.
  stray->setDead();
  EXPECT_EQ(battle->getTroopRecords().size(), 1u);
  EXPECT_EQ(battle->getTroopRecords().at(0).action_list_size(), 2);
}

// Another target comes only as the answer to the search that asked for it:
// a 40 nobody asked for (none in flight, or a second one for one search)
// leaves the battle as it is, with one line.
TEST_F(BattleReplies, AnotherTargetNobodyAskedForIsRefused) {
  struct Row {
    const char* name;
    int asks;     // searches sent before the replies
    int replies;  // answers that arrive
    int defender;  // after them
    int refusals;  // log lines
  };
  const Row rows[] = {
      {"none asked", 0, 1, kDefender, 1},
      {"one asked, one answer", 1, 1, 160, 0},
      {"one asked, a second answer", 1, 2, 160, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IPublicData::m_nGold = 500;
    open(plainBase().troop(SRB::kTank, 1, 3).build());
    testsupport::LogCapture log;
    // The searches go out before any reply comes, so the number of open requests is settled when
    // the first answer arrives.
    for (int i = 0; i < row.asks; ++i) battle->searchNext();
    msg::pick_enemy_random_reply reply;
    *reply.mutable_battle_info() = StartRecordBuilder()
                                       .defender(160)
                                       .building(6001, SRB::kHeadquarters, 1, 20, 20)
                                       .troop(SRB::kTank, 1, 4)
                                       .build();
    for (int i = 0; i < row.replies; ++i) {
      // The second answer names another defender; with the same uid, a wrongly accepted answer
      // would look just like a refused one.
      if (i == 1) reply.mutable_battle_info()->mutable_def_user()->set_uid(170);
      deliver(battle, 40, reply, 0);
    }
    EXPECT_EQ(battle->defenderUid(), row.defender);
    // In the row with two answers a second charge would show here, even if the defender had stayed
    // the same.
    EXPECT_EQ(IPublicData::m_nGold, 500 - (row.asks > 0 ? IPublicData::getPvpGold() : 0))
        << "paid once, for the search asked";
    EXPECT_EQ(log.count("reply 40 that no search asked for"), static_cast<size_t>(row.refusals));
    battle->removeFromParent();
    battle = nullptr;
  }
}

}  // namespace
}  // namespace battlescreens
