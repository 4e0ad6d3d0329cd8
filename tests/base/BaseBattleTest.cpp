// Leaving the home base for a raid: the battle-mode menu's raid entry asks
// for an opponent behind a transition, and the pick reply takes the base
// down 0.1 s later for the battle screen.
#include <string>

#include "BaseKit.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "engine/scene/Scene.h"
#include "session/CTransitionLayer.h"
#include "support/StartRecordBuilder.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;

class BaseBattle : public BaseTest {
 public:
  void TearDown() override {
    BattleSelectLayer::m_nOpenTag = 7;
    IPublicData::m_nBattleType = 0;
    IPublicData::m_battle_info.Clear();
    BaseTest::TearDown();
  }
  CBattleLayer* battleScreen() const {
    return dynamic_cast<CBattleLayer*>(scene->getChildByTag(CBattleLayer::kTag));
  }
  void pick(int errNo) {
    msg::pick_enemy_random_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    *reply.mutable_battle_info() =
        testsupport::StartRecordBuilder()
            .defender(150)
            .building(1, testsupport::StartRecordBuilder::kHeadquarters, 1, 20, 20)
            .build();
    std::string body = reply.SerializeAsString();
    base->msgRecvCallbacks(40, body.data(), static_cast<int>(body.size()));
  }
};

TEST_F(BaseBattle, RaidEntryAsksForAnOpponentBehindATransition) {
  makeBase();
  armyOfHalfTheCapacity();
  BattleSelectLayer::m_nOpenTag = 8;
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  engine::Node* entry = menu->getBackground()->getChildByTag(8);
  ASSERT_NE(entry, nullptr);
  const auto sent = sentBy([&] {
    menu->selectItemEvent(entry, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
    frames.advance(3);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 40);
  msg::pick_enemy_random_send body;
  ASSERT_TRUE(body.ParseFromString(sent[0].body));
  EXPECT_EQ(body.type(), 2);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
}

TEST_F(BaseBattle, LockedRaidEntryAsksForNothing) {
  makeBase();
  CPromptMsg::m_lLastTime = 0;
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  engine::Node* entry = menu->getBackground()->getChildByTag(8);
  ASSERT_NE(entry, nullptr);
  const auto sent = sentBy([&] {
    menu->selectItemEvent(entry, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(promptsOf(172), 1u);
    frames.advance(3);
  });
  EXPECT_TRUE(sent.empty());
}

TEST_F(BaseBattle, PickReplyOpensTheBattleAndRevengeSetsItsFlag) {
  for (int type : {BATTLE_PVP, BATTLE_REVENGE}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    if (base == nullptr || base->getParent() == nullptr) makeBase();
    IPublicData::m_nBattleType = type;
    pick(0);
    EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 150);
    frames.step(0.05f);
    EXPECT_NE(base->getParent(), nullptr);
    frames.step(0.06f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
    EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
    frames.advance(3);
    CBattleLayer* battle = battleScreen();
    ASSERT_NE(battle, nullptr);
    // The revenge hides the search for another target.
    engine::Node* next = battle->getChildByName("btn_next");
    if (type == BATTLE_REVENGE && next != nullptr) EXPECT_FALSE(next->isVisible());
    battle->removeFromParent();
    base = nullptr;
  }
}

TEST_F(BaseBattle, PickReplyWithAnErrorOrOutsideARaidStaysHome) {
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    makeBase();
    IPublicData::m_nBattleType = row == 0 ? BATTLE_PVP : BATTLE_PVE;
    IPublicData::m_battle_info.Clear();
    pick(row == 0 ? 7 : 0);
    frames.advance(1);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    EXPECT_EQ(battleScreen(), nullptr);
    EXPECT_FALSE(IPublicData::m_battle_info.has_def_user());
    base->removeFromParent();
  }
}

}  // namespace
