// The battle-start shortcut's callbacks of the home base: the raid of the
// battle-mode menu and the attack of the stage pop-up go on behind a
// transition or from a tip's OK. When the pop-up has left the scene before
// the callback runs, the callback does nothing: no pick request reaches the
// loopback server, no stamina offer and no transition open.
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "engine/scene/Scene.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;

class ShortcutCallbacks : public BaseTest {
 public:
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
  }
  void TearDown() override {
    IPublicData::m_nStamina = 0;
    BaseTest::TearDown();
  }
  int tips() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) ? 1 : 0;
    return n;
  }
  CTipsLayer* tip() const {
    return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  }
};

TEST_F(ShortcutCallbacks, APopUpThatLeftBeforeItsCallbackStartsNothing) {
  struct Case {
    const char* name;
    const char* caller;
    int stamina;                           // the stage costs 5
    int shield;                            // seconds of shield left
    bool tipFirst;                         // the callback sits on a tip's OK
    std::function<engine::Node*()> popUp;  // opens the pop-up the shortcut goes on from
  };
  const std::vector<Case> cases = {
      {"the stage's attack behind the transition", "WipeOutLayer", 5, 0, false,
       [] { return WipeOutLayer::createWithInfo(1, "Stage 1", 3); }},
      {"the stage's stamina offer on the tip", "WipeOutLayer", 4, 0, true,
       [] { return WipeOutLayer::createWithInfo(1, "Stage 1", 3); }},
      {"the raid behind the transition", "BattleSelectLayer", 0, 0, false,
       [] { return BattleSelectLayer::create(); }},
      {"the raid under a shield on the tip", "BattleSelectLayer", 0, 100, true,
       [] { return BattleSelectLayer::create(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (CTipsLayer* left = tip()) left->removeFromParent();
    IPublicData::m_nGold = 1000000;  // enough for a raid
    IPublicData::m_nStamina = c.stamina;
    base->m_nSheildCD = c.shield;
    engine::Node* popUp = c.popUp();
    ASSERT_NE(popUp, nullptr);
    const std::vector<int> sent = cmdsSentBy([&] {
      base->callFuncGoOnBattle(c.caller, false, 5, 0, nullptr);
      ASSERT_EQ(tips(), c.tipFirst ? 1 : 0);
      ASSERT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION) != nullptr, !c.tipFirst);
      // The pop-up goes while its callback waits.
      popUp->removeFromParent();
      if (c.tipFirst) touch.tapNode(find(tip(), "ok_btn"));
      frames.advance(0.4);  // past a transition's darkening
      EXPECT_EQ(tips(), 0) << "no offer opened";
      if (c.tipFirst) EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
    });
    EXPECT_EQ(sent, std::vector<int>{});
    frames.advance(6);  // the transitions go
  }
}

}  // namespace
