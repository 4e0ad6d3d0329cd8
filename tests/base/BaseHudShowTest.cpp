// What the rest of the game does with the home base's HUD: the visibility
// kinds the scripts and replies switch, the task panel's tutorial state, the
// guide pointer on a building of the map, the shop badge, the attention
// marks, the worker count and the bars' places.
#include <algorithm>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "social/CChatLayer.h"
#include "widgets/GuideLayer.h"

namespace {

using basekit::BaseTest;
using engine::Vec2;

// Tags of the HUD children that the tests treat as groups. The order matters: ShowUIKinds takes
// 103 to be at index 11 and asserts it, so a tag inserted before it means changing kBuff too. Tags
// 21 and 22 are left out on purpose, because kind 0 must not reach them; look() and setAll()
// handle them separately.
const std::vector<int> kGroups = {1, 2, 3, 5, 6, 7, 9, 10, 11, 101, 102, 103, 104, 105, 106, 107};

// Fixture that builds the base and puts the HUD into a known state with setAll(), so that a test
// can call the base and read the result back with look(). Both helpers cover the groups, tags 21
// and 22, the chat panel and the resource panels, so an element switched by mistake shows up as
// well as one that was missed.
class BaseHudShow : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    chat = CChatLayer::getChatLayer();
    ASSERT_NE(chat, nullptr);
  }
  // Null when no child has the tag. look() and setAll() use the result unchecked, so every tag in
  // kGroups, and also 21 and 22, must exist in the HUD.
  engine::Node* tagged(int tag) const { return base->getUILayout()->getChildByTag(tag); }
  // Visibility of every HUD group, the chat panel and the resource panels.
  struct Look {
    std::vector<bool> groups;
    bool elite, allpvp, chat, resources;
  };
  // The resource panels have no tag of their own and are found by the default tag -1. They must
  // switch together: three visible ones count as shown, none as hidden, and one or two fail the
  // expectation here, whichever test is asking.
  Look look() const {
    Look l;
    for (int tag : kGroups) l.groups.push_back(tagged(tag)->isVisible());
    l.elite = tagged(21)->isVisible();
    l.allpvp = tagged(22)->isVisible();
    l.chat = chat->isVisible();
    l.resources = true;
    int panels = 0;
    for (engine::Node* child : base->getUILayout()->getChildren())
      if (child->getTag() == -1) panels += child->isVisible() ? 1 : 0;
    l.resources = panels == 3;
    EXPECT_TRUE(panels == 0 || panels == 3) << panels;
    return l;
  }
  // Sets the nodes directly instead of going through showUI(), so the starting state does not
  // depend on the method under test.
  void setAll(bool visible) {
    for (int tag : kGroups) tagged(tag)->setVisible(visible);
    tagged(21)->setVisible(visible);
    tagged(22)->setVisible(visible);
    chat->setVisible(visible);
    base->setUserResVisible(visible);
  }
  CChatLayer* chat = nullptr;
};

// Each row starts with everything in the opposite state to the one it asks for, so an element that
// was reached differs from one that was left alone. The row lists the groups that must change; all
// others must keep their start state.
TEST_F(BaseHudShow, ShowUIKinds) {
  const size_t kBuff = 11;  // position of 103 "vip_buffer_btn" in kGroups
  ASSERT_EQ(kGroups[kBuff], 103);
  struct Case {
    const char* name;
    bool start;  // every element before the call
    int kind;
    bool visible;
    int buff;  // IPublicData::m_nVip_lv_buff
    std::vector<int> changed;  // groups that end up as `visible`
    bool chatAndResources;     // whether kind 0 reaches those too
    bool chatOnly, resourcesOnly;
  };
  const std::vector<int> all = kGroups;
  std::vector<int> allButBuff = kGroups;
  allButBuff.erase(allButBuff.begin() + kBuff);
  const Case cases[] = {
      {"0 hides all groups, the chat and the resources", true, 0, false, 0, all, true, false, false},
      {"0 shows all but the VIP buff button without a buff", false, 0, true, 0, allButBuff, true,
       false, false},
      {"0 shows the VIP buff button with a buff", false, 0, true, 3, all, true, false, false},
      {"5 the medal button only", false, 5, true, 0, {5}, false, false, false},
      {"12 nothing", false, 12, true, 0, {}, false, false, false},
      {"108 nothing", false, 108, true, 0, {}, false, false, false},
      {"13 the chat panel only", false, 13, true, 0, {}, false, true, false},
      {"14 the resource panels only", false, 14, true, 0, {}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to be set before showUI(), because kind 0 decides by this value whether the VIP buff
    // button may appear.
    IPublicData::m_nVip_lv_buff = c.buff;
    setAll(c.start);
    base->showUI(c.kind, c.visible);
    const Look l = look();
    for (size_t i = 0; i < kGroups.size(); ++i) {
      const bool changed =
          std::find(c.changed.begin(), c.changed.end(), kGroups[i]) != c.changed.end();
      // A listed group ends as asked. Otherwise the group keeps its start value, except that kind
      // 0 forces the buff button to hidden. In the second row, with buff 0, index 11 is not listed
      // and must be false while the other fifteen become true.
      const bool expected = changed ? c.visible : (c.kind == 0 && i == kBuff ? false : c.start);
      EXPECT_EQ(l.groups[i], expected) << kGroups[i];
    }
    EXPECT_EQ(l.elite, c.start) << "21 is no group";
    EXPECT_EQ(l.allpvp, c.start) << "22 is no group";
    EXPECT_EQ(l.chat, c.chatAndResources || c.chatOnly ? c.visible : c.start);
    EXPECT_EQ(l.resources, c.chatAndResources || c.resourcesOnly ? c.visible : c.start);
  }
}

// Kind 0 must leave the troop panels, tags 15 and 18, as they are. isUIShow() is no plain
// visibility query: it answers false for 15 and 21 although both are visible at that moment, and
// true only for a visible element that counts as a group.
TEST_F(BaseHudShow, ShowUILeavesTheTroopPanelsAndIsUIShowAnswersOnlyForGroups) {
  base->showTroopLayer(true);
  ASSERT_NE(tagged(15), nullptr);
  ASSERT_NE(tagged(18), nullptr);
  base->showUI(0, false);
  EXPECT_TRUE(tagged(15)->isVisible());
  EXPECT_TRUE(tagged(18)->isVisible());
  tagged(21)->setVisible(true);
  EXPECT_FALSE(base->isUIShow(21)) << "even while \"btn_elite\" shows";
  EXPECT_FALSE(base->isUIShow(15));
  EXPECT_FALSE(base->isUIShow(5));
  base->showUI(5, true);
  EXPECT_TRUE(base->isUIShow(5));
  EXPECT_FALSE(base->isUIShow(4)) << "no element has tag 4";
  base->showUI(104, true);
  EXPECT_TRUE(base->isUIShow(104));
  // Every kind below 12 but 0 names a HUD child by its tag, negative ones too.
  engine::Node* extra = engine::Node::create();
  base->getUILayout()->addChild(extra, 0, -7);
  base->showUI(-7, false);
  EXPECT_FALSE(extra->isVisible());
  EXPECT_FALSE(base->isUIShow(-7));
  base->showUI(-7, true);
  EXPECT_TRUE(extra->isVisible());
  EXPECT_TRUE(base->isUIShow(-7));
}

// Ending the guide swaps the tip picture, shows the skip button and sets the static flag. Starting
// it again reverts the button and the flag but leaves the new picture in place.
TEST_F(BaseHudShow, TheTutorialStateOfTheTaskPanel) {
  engine::Node* panel = hud("task_show_btn");
  ASSERT_NE(panel, nullptr);
  engine::Node* skip = panel->getChildByName("task_skip_btn");
  ASSERT_NE(skip, nullptr);
  const engine::Node* old = panel->getChildByName("task_show_tip_sp");
  ASSERT_NE(old, nullptr);
  // Position, anchor and order are copied before the guide call, so the later comparisons do not
  // need the old node, which may be gone by then.
  const Vec2 at = old->getPosition();
  const Vec2 anchor = old->getAnchorPoint();
  const int z = old->getLocalZOrder();
  // A frame of its own in the cache, so that the sprite's frame tells it.
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  engine::SpriteFrame* over = cache->getSpriteFrameByName("zjm_rwts_mjsc_tb.png");
  ASSERT_NE(over, nullptr);
  cache->addSpriteFrame(over, "zjm_rwts_mjsc_tb.png");
  ASSERT_EQ(cache->getSpriteFrameByName("zjm_rwts_mjsc_tb.png"), over);
  base->setNewbieGuide(false);
  // The second call checks that repeating it leaves a single tip on the panel instead of stacking
  // another.
  base->setNewbieGuide(false);
  std::vector<engine::Node*> tips;
  for (engine::Node* child : panel->getChildren())
    if (child->getName() == "task_show_tip_sp") tips.push_back(child);
  ASSERT_EQ(tips.size(), 1u);
  auto* tip = dynamic_cast<engine::Sprite*>(tips[0]);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getSpriteFrame(), over);
  EXPECT_EQ(tip->getPosition(), at);
  EXPECT_EQ(tip->getAnchorPoint(), anchor);
  EXPECT_EQ(tip->getLocalZOrder(), z);
  EXPECT_TRUE(skip->isVisible());
  EXPECT_TRUE(CBaseLayer::m_bIsNewPlayerIsOver);
  base->setNewbieGuide(true);
  EXPECT_FALSE(skip->isVisible());
  EXPECT_FALSE(CBaseLayer::m_bIsNewPlayerIsOver);
  EXPECT_EQ(panel->getChildByName("task_show_tip_sp"), tip) << "the guide keeps the picture";
}

// Three buildings share the name id 10002: a dead one of the player's, one of another camp and a
// living one of the player's. Only the third, at tile (14, 14), may become the guide's map point.
TEST_F(BaseHudShow, TheGuideOnTheMapSkipsDeadAndForeignBuildings) {
  RESOLUTION = 1;
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  base->addChild(map);
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  ASSERT_NE(units, nullptr);
  auto make = [&](int camp, Vec2 tile) {
    CEntity* e =
        units->createBuildingUnit(camp, 10002, 1, map->convertTileToMapCoord(tile), 0, true);
    EXPECT_NE(e, nullptr);
    // Alive only with hit points.
    e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(100));
    EXPECT_FALSE(e->isDead());
    return e;
  };
  // The dead building is created first and the next line confirms that it heads the lookup list,
  // so code that simply took the first match would point at tile (10, 10) and fail.
  make(basekit::kUid, Vec2(10, 10))->setDead();
  ASSERT_TRUE(units->getEntityByNameID(10002).front()->isDead());
  make(basekit::kUid + 1, Vec2(12, 12));
  make(basekit::kUid, Vec2(14, 14));
  base->showGuide(16, 10002, 4, true);
  GuideLayer* guide = GuideLayer::m_pGuide;
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->getStep(), 4);
  EXPECT_EQ(guide->getMapPoint(), map->convertTileToMapCoord(Vec2(14, 14)));
  EXPECT_TRUE(guide->isMapFilter());
  // Without a living building of the player's nothing is pointed at.
  GuideLayer::stopGuide();
  base->showGuide(16, 10001, 5, true);
  // No building 10001 was made. Step 5 differs from the earlier step 4, so a guide carrying it
  // could only come from this call; a guide with another step is tolerated.
  EXPECT_TRUE(GuideLayer::m_pGuide == nullptr || GuideLayer::m_pGuide->getStep() != 5);
}

// The badge is hidden for zero and for negative counts. Up to 99 the number is written as it is,
// and 100 becomes "99+". Hidden rows carry a null text, since the label does not matter then.
TEST_F(BaseHudShow, TheShopBadge) {
  engine::Node* badge = base->m_pShopNumLabel->getParent();
  struct Case {
    int count;
    bool shown;
    const char* text;
  };
  for (const Case& c : {Case{0, false, nullptr}, Case{99, true, "99"}, Case{100, true, "99+"},
                        Case{1, true, "1"}, Case{-3, false, nullptr}}) {
    base->m_nShopCanBuildNum = c.count;
    base->updateShopNum();
    EXPECT_EQ(badge->isVisible(), c.shown) << c.count;
    if (c.text != nullptr) {
      EXPECT_EQ(base->m_pShopNumLabel->getString(), c.text) << c.count;
    }
  }
}

// An activity at 5 of 5 with reward status 1 gets a mark, and a second update must not add
// another. Status 2 takes the mark away again.
TEST_F(BaseHudShow, AttentionMarksFollowTheCompletedActivity) {
  engine::Node* activity = hud("activity_btn");
  ASSERT_NE(activity, nullptr);
  msg::activity_info* done = IPublicData::m_activityInfosReply.add_activity_infos_list();
  done->set_curr_num(5);
  done->set_max_num(5);
  done->set_reward_status(1);
  base->updateActivityActionTip();
  base->updateActivityActionTip();
  int marks = 0;
  for (engine::Node* child : activity->getChildren()) marks += child->getName() == "action_tip";
  EXPECT_EQ(marks, 1);
  done->set_reward_status(2);
  base->updateActivityActionTip();
  EXPECT_EQ(activity->getChildByName("action_tip"), nullptr);
  // The reply is a static member shared beyond this test, so the entry is dropped here. The
  // pointer "done" must not be used after this.
  IPublicData::m_activityInfosReply.Clear();
  // The HUD has no "task_btn": the task mark finds nothing to mark.
  base->showTaskCompletedAction();
  EXPECT_EQ(find(base->getUILayout(), "task_action"), nullptr);
}

TEST_F(BaseHudShow, WorkerCountAndBarPlaces) {
  IPublicData::m_nCurWorker = 4;
  IPublicData::m_nMaxWorker = 5;
  base->updateWorker();
  EXPECT_EQ(base->m_pWorkerLabel->getString(), "4");
  for (engine::ui::LoadingBar* bar : {base->m_pGoldBar, base->m_pSteelBar}) {
    ASSERT_NE(bar, nullptr);
    const Vec2 world = bar->getParent()->convertToWorldSpace(bar->getPosition());
    // The expected place is the bar's world position with the fraction cut off by the int cast, so
    // 123.7 would become 123. Comparing with the raw float position would fail.
    const Vec2 expected(static_cast<float>(static_cast<int>(world.x)),
                        static_cast<float>(static_cast<int>(world.y)));
    EXPECT_EQ(bar == base->m_pGoldBar ? base->getGoldBarPos() : base->getSteelBarPos(), expected);
  }
}

}  // namespace

// The refresh and kind 0 act on the VIP buff button the HUD made at load,
// not on whatever node carries its name when they run.
TEST_F(BaseHudShow, TheVipBuffButtonIsTheOneMadeAtLoad) {
  // Looked up by tag, because the decoy added below has the same name and a lookup by name could
  // return either.
  engine::Node* button = tagged(103);
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->getName(), "vip_buffer_btn");
  engine::Node* decoy = engine::Node::create();
  base->getUILayout()->addChild(decoy, 5000, "vip_buffer_btn");
  IPublicData::m_nVip_lv_buff = 0;
  button->setVisible(true);
  base->initUserInfo();
  EXPECT_FALSE(button->isVisible()) << "the refresh";
  EXPECT_TRUE(decoy->isVisible());
  // Shown again before the second call, so that the hidden state afterwards is the work of kind 0
  // and not left over from the refresh.
  button->setVisible(true);
  base->showUI(0, true);
  EXPECT_FALSE(button->isVisible()) << "kind 0";
  EXPECT_TRUE(decoy->isVisible());
}
