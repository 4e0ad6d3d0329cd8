// The troops panel a script puts on the home base's HUD, driven through real
// Lua from tests/fixtures/base/script/troop_panel.lua, and the units a map
// touch deploys from it, with injected touches stepped frame by frame on
// the sample base map: where the entries lie, which side an id goes to, the
// highlight, the counts, a tap, a hold, a disabled tile, and what a script
// asking for entries without a panel gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BaseTouchKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/BuildingUnitKit.h"
#include "data/CAnimationConfig.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/Layout.h"
#include "support/LogCapture.h"
#include "support/TouchInjector.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

extern "C" {
#include <lua.h>
}

namespace {

using engine::Vec2;

// Checks what the home base does with a troops panel that Lua fills. A script call puts entries
// into the base's two item lists, a tap on an entry selects it, and touches on the map then turn
// the selected entry's count into units. PanelBase opens the base's selection state and lists to
// the tests, while the fixture supplies the Lua calls, the injected touches and the readers for
// units, labels and prompts. makeBase has to come before a script function is called or a touch is
// sent, since it puts the base in the scene and loads the script.
const char kScript[] = GAME_FIXTURE_DIR "/base/script/troop_panel.lua";
constexpr int kAir = 1002;  // the one combat kind of the building kit
constexpr int kSkill = 100001;

// The home base without its start-up: a bare HUD root is all the panel needs.
class PanelBase : public CBaseLayer {
 public:
  // The scene's child list keeps the base alive after autorelease, so the returned pointer holds
  // only until the base is removed from the scene. With withHud false no HUD root is made here,
  // which is the state the last test needs for its "no HUD" case.
  static PanelBase* addTo(engine::Node* scene, bool withHud) {
    PanelBase* base = engine::Creator::allocate<PanelBase>();
    base->autorelease();
    scene->addChild(base, 0, CBaseLayer::kTag);
    if (withHud) {
      base->m_pUILayout = engine::ui::Layout::create();
      base->m_pUILayout->setContentSize(engine::Size(1280, 720));
      base->addChild(base->m_pUILayout, 1000);
    }
    return base;
  }
  using CBaseLayer::m_bHold;
  using CBaseLayer::m_nSelectItemID;
  using CBaseLayer::m_pCurSelectItem;
  using CBaseLayer::m_pSkillPanel;
  using CBaseLayer::m_pTroopPanel;
  using CBaseLayer::m_vecSelectUnits;
  using CBaseLayer::m_vecSkillItems;
  using CBaseLayer::m_vecTroopItems;
};

// Scene, map, unit manager and frame stepper come from BuildingTest. This fixture adds the text
// table, the UI table, the base with its script, and a touch injector.
class TroopPanel : public buildingkit::BuildingTest {
 protected:
  // EXPECT is used rather than ASSERT because ASSERT returns from the function, which a
  // constructor does not allow. The prompt time is static, so it is cleared here and again in the
  // destructor to keep one test's prompts from affecting the next.
  TroopPanel() {
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Director::getInstance()->getVisibleSize();
    texts = CMsgTxt::create();
    scene->addChild(texts);
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
    CPromptMsg::m_lLastTime = 0;
  }
  // The script engine belongs to a singleton that outlives the fixture, so it is removed here and
  // Lua globals such as "seen" or "ended" do not reach the next test.
  ~TroopPanel() override {
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    CPromptMsg::m_lLastTime = 0;
  }

  // The file is checked before it is loaded, so that a missing fixture fails with its path. A
  // failed ASSERT leaves only this helper, and the calling test still runs on.
  void makeBase(bool withHud = true) {
    base = PanelBase::addTo(scene, withHud);
    basetouch::forwardTouches(base);
    ASSERT_TRUE(std::ifstream(kScript).good()) << kScript;
    LuaFunc::initLua(kScript, true);
  }
  static engine::LuaEngine* lua() {
    return engine::ScriptEngineManager::getInstance()->getScriptEngine();
  }
  // The name gets "()" appended, so only functions without arguments can be called this way; other
  // Lua code goes to executeString directly. A status of 0 means the chunk ran without an error.
  void call(const char* function) {
    ASSERT_EQ(lua()->executeString(std::string(function) + "()"), 0) << function;
  }
  // A global that is nil or not a number reads as -12345, a value no test stores, so an unset
  // global can be told from a real 0 or -1. The pop keeps the Lua stack level over repeated calls.
  double global(const char* name) {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, name);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -12345.0;
    lua_pop(L, 1);
    return v;
  }

  Vec2 screenOf(Vec2 tile) { return basetouch::screenOf(map, tile); }
  // The player's deployed units of the air kind, by tile.
  std::vector<Vec2> deployed() {
    std::vector<Vec2> tiles;
    for (CEntity* e : mgr->getEntityByNameID(kAir))
      if (e->getCamp() == kPlayer) tiles.push_back(map->convertMapToTileCoord(e->getPosition()));
    return tiles;
  }
  // Gives null for an index past the end, which pick then reports as a failure instead of reading
  // outside the list.
  CNodeButton* entry(const std::vector<CBaseLayer::TROOP_ITEM>& items, size_t i) {
    return i < items.size() ? items[i].button : nullptr;
  }
  // The mark is a named child of the button's normal node, and the result is null if there is
  // none. The button itself must not be null, here and in countText and grey.
  static engine::Node* selectMark(CNodeButton* button) {
    return button->getNodeNormal()->getChildByName("select");
  }
  static std::string countText(CNodeButton* button) {
    auto* label = dynamic_cast<engine::Label*>(button->getNodeNormal()->getChildByName("num"));
    return label != nullptr ? label->getString() : "<none>";
  }
  // Greying is recognised by the vertex shader's name on the normal node, since it leaves no other
  // flag that a test reads here.
  static bool grey(CNodeButton* button) {
    auto* sprite = dynamic_cast<engine::Sprite*>(button->getNodeNormal());
    return sprite != nullptr && sprite->getGLProgram() != nullptr &&
           sprite->getGLProgram()->getVertexShaderName().find("gray") != std::string::npos;
  }
  // The rising prompts on the scene that show prompt picture `n`.
  size_t prompts(int n) {
    // Frames are compared by pointer, which works because the cache hands out one shared frame per
    // name. If the picture is not in the cache, frame is null and the result is 0, so an expected
    // count of 0 alone does not prove that the picture is loaded.
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "pzts_" + std::to_string(n) + ".png");
    size_t count = 0;
    for (engine::Node* child : scene->getChildren()) {
      if (dynamic_cast<CPromptMsg*>(child) == nullptr) continue;
      for (engine::Node* content : child->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(content);
        count += sprite != nullptr && frame != nullptr && sprite->getSpriteFrame() == frame;
      }
    }
    return count;
  }
  // One frame is stepped after the tap, so what the selection changes is settled before the test
  // touches the map.
  void pick(CNodeButton* button) {
    ASSERT_NE(button, nullptr);
    touch.tapNode(button);
    frames.step();
  }

  CMsgTxt* texts = nullptr;
  std::unique_ptr<UIConfig> ui;
  // Null until makeBase runs. The scene holds the base, not this pointer.
  PanelBase* base = nullptr;
  testsupport::TouchInjector touch;
};

// Checks the geometry against the 1280 by 720 HUD of addTo. The right panel is anchored at its
// right edge, so it spans x 580 to 1280 and overlaps the left one, which is 920 wide.
TEST_F(TroopPanel, EntriesLieLeftToRightTheFirstOnTop) {
  makeBase();
  call("openPanel");
  engine::ui::Layout* hud = base->getUILayout();
  engine::Node* left = hud->getChildByTag(15);
  engine::Node* right = hud->getChildByTag(18);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left, base->m_pTroopPanel);
  EXPECT_EQ(right, base->m_pSkillPanel);
  EXPECT_EQ(left->getLocalZOrder(), 10);
  EXPECT_EQ(left->getContentSize(), engine::Size(920, 194));
  EXPECT_EQ(right->getContentSize(), engine::Size(700, 194));
  EXPECT_EQ(left->getPosition(), Vec2(0, 0));
  EXPECT_EQ(right->getPosition(), Vec2(hud->getContentSize().width, 0));
  EXPECT_EQ(right->getAnchorPoint(), Vec2(1, 0)) << "\"zd_dw_fzk_right\" of the sample table";

  // These rows mirror the troop entries that openPanel adds in the Lua fixture, in the same order;
  // a change there has to be made here too.
  const std::vector<int> ids = {1002, 2001, 2002};
  const std::vector<int> levels = {2, 1, 4};
  const std::vector<int> nums = {3, 1, 7};
  ASSERT_EQ(base->m_vecTroopItems.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const CBaseLayer::TROOP_ITEM& item = base->m_vecTroopItems[n];
    EXPECT_EQ(item.id, ids[n]);
    EXPECT_EQ(item.lv, levels[n]);
    EXPECT_EQ(item.num, nums[n]);
    EXPECT_EQ(item.type, 0);
    CNodeButton* b = item.button;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), left);
    EXPECT_EQ(b->getName(), "dwzs_tb_" + std::to_string(ids[n]) + ".png");
    // The button carries its id as the user data pointer's value, not as a pointer to something,
    // so it must be cast back and never dereferenced.
    EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(b->getUserData())), ids[n]);
    const float w = b->getContentSize().width;
    ASSERT_GT(w, 0);
    // Entries are anchored at their left edge, start at 30 and leave gaps of 29. With a width of
    // 100 the three would lie at 30, 159 and 288. The y of 97 is half the panel's height of 194.
    EXPECT_FLOAT_EQ(b->getPositionX(), 30 + (w + 29) * static_cast<float>(n));
    EXPECT_FLOAT_EQ(b->getPositionY(), 97);
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0, 0.5f));
    // The z order falls from 100 to 99 and 98, so where neighbours overlap the earlier entry is
    // drawn over the later one.
    EXPECT_EQ(b->getLocalZOrder(), 100 - static_cast<int>(n));
    EXPECT_EQ(countText(b), std::to_string(nums[n]));
    auto* lv = dynamic_cast<engine::Label*>(b->getNodeNormal()->getChildByName("lv"));
    ASSERT_NE(lv, nullptr);
    std::string caption;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {levels[n]}, caption);
    EXPECT_EQ(lv->getString(), caption);
    EXPECT_NE(lv->getString().find(std::to_string(levels[n])), std::string::npos);
    ASSERT_NE(selectMark(b), nullptr);
    EXPECT_FALSE(selectMark(b)->isVisible());
  }
  ASSERT_EQ(base->m_vecSkillItems.size(), 1u);
  EXPECT_EQ(base->m_vecSkillItems[0].button->getParent(), right);
  EXPECT_EQ(base->m_vecSkillItems[0].button->getName(), "jn_xtu_100001.png");
  EXPECT_EQ(base->m_vecSkillItems[0].type, 1);
  // The skill list counts its positions from its own start, so its first entry lies at 30 again
  // although three troops were added on the other side.
  EXPECT_FLOAT_EQ(base->m_vecSkillItems[0].button->getPositionX(), 30);

  call("counts");
  EXPECT_EQ(global("left"), 3);
  EXPECT_EQ(global("right"), 2);
  EXPECT_EQ(global("none"), 0);
}

// The type stays as the script asked, 1 for a skill and 0 for a troop, while the id alone picks
// the list. Code that needs to know whether an entry is a skill must therefore read the type and
// not the side.
TEST_F(TroopPanel, TheSideFollowsTheIdAlone) {
  makeBase();
  call("openPanel");
  call("addAcrossSides");
  ASSERT_EQ(base->m_vecTroopItems.size(), 4u);
  EXPECT_EQ(base->m_vecTroopItems[3].id, 7);
  EXPECT_EQ(base->m_vecTroopItems[3].type, 1) << "a skill with a small id goes left";
  EXPECT_EQ(base->m_vecTroopItems[3].button->getName(), "jn_xtu_7.png");
  ASSERT_EQ(base->m_vecSkillItems.size(), 2u);
  EXPECT_EQ(base->m_vecSkillItems[1].id, 100002);
  EXPECT_EQ(base->m_vecSkillItems[1].type, 0) << "a troop with a large id goes right";
  // The second entry of the right panel gets 99, so z orders are counted for each panel
  // separately.
  EXPECT_EQ(base->m_vecSkillItems[1].button->getLocalZOrder(), 99);
}

TEST_F(TroopPanel, ASecondEntryMovesTheHighlightAndReopeningForgetsTheSelection) {
  makeBase();
  call("openPanel");
  CNodeButton* first = entry(base->m_vecTroopItems, 0);
  CNodeButton* second = entry(base->m_vecTroopItems, 1);
  pick(first);
  EXPECT_EQ(base->m_nSelectItemID, 1002);
  // The base remembers the normal node of the selected button, not the button, so the pointer has
  // to be cleared when the panel is rebuilt.
  EXPECT_EQ(base->m_pCurSelectItem, first->getNodeNormal());
  EXPECT_TRUE(selectMark(first)->isVisible());
  pick(second);
  EXPECT_EQ(base->m_nSelectItemID, 2001);
  EXPECT_FALSE(selectMark(first)->isVisible());
  EXPECT_TRUE(selectMark(second)->isVisible());

  // The buttons picked above belong to the panel that was open until now, so they are not used
  // after this call.
  call("openPanel");
  EXPECT_EQ(base->m_nSelectItemID, -1);
  EXPECT_EQ(base->m_pCurSelectItem, nullptr);
  // The map is the player's again: a tap selects the building under it.
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  touch.tap(screenOf(Vec2(10, 10)));
  frames.stepFrames(20);
  // The selection list holds entity ids. Finding the building in it, with no unit deployed, shows
  // that the map tap no longer goes to a troop entry.
  EXPECT_EQ(base->m_vecSelectUnits, std::vector<int>{yard->getEntityID()});
  EXPECT_TRUE(deployed().empty());
  // Closing removes both panels.
  call("closePanel");
  EXPECT_EQ(base->getUILayout()->getChildByTag(15), nullptr);
  EXPECT_EQ(base->getUILayout()->getChildByTag(18), nullptr);
  EXPECT_TRUE(base->m_vecTroopItems.empty());
}

TEST_F(TroopPanel, ATapDeploysOneUnitAndACountOfZeroGreysTheEntry) {
  makeBase();
  call("openPanel");
  CNodeButton* air = entry(base->m_vecTroopItems, 0);
  pick(air);
  // The first entry starts at 3, so three taps bring it to 2, 1 and 0. Each tap uses a tile of its
  // own, which lets the final comparison check the order as well.
  const std::vector<Vec2> taps = {Vec2(12, 12), Vec2(14, 12), Vec2(16, 12)};
  for (size_t i = 0; i < taps.size(); ++i) {
    touch.tap(screenOf(taps[i]));
    frames.step();
    EXPECT_EQ(deployed().size(), i + 1);
    EXPECT_EQ(base->getTroopNum(kAir), 2 - static_cast<int>(i));
  }
  EXPECT_EQ(deployed(), taps);
  EXPECT_EQ(countText(air), "<none>") << "the count label goes at 0";
  EXPECT_TRUE(grey(air));
  call("counts");
  EXPECT_EQ(global("left"), 0);
  // Nothing is left: a further tap deploys nothing and prompts nothing.
  touch.tap(screenOf(Vec2(18, 12)));
  frames.step();
  EXPECT_EQ(deployed().size(), 3u);
  EXPECT_EQ(prompts(10), 0u);
}

// A unit the unit manager refuses (the id it would get is a server
// building's) uses no entry up; the next one, made, does. The new unit's
// own event already reads the count it left.
TEST_F(TroopPanel, AnEntryIsUsedUpOnlyByAUnitMade) {
  makeBase();
  call("openPanel");
  // This Lua hook runs when an entity is created and notes the count that the script sees at that
  // moment.
  ASSERT_EQ(
      lua()->executeString("function callEntityCreate(id) seen = LuaFunc:getTroopNum(id) end"), 0);
  // The probe reveals the unit manager's id counter: ids go up by one, so the next unit will ask
  // for the probe's id plus 1. The id has to be read before the probe is removed.
  CEntity* probe =
      mgr->createCombatUnit(kPlayer, kAir, 1, map->convertTileToMapCoord(Vec2(30, 30)), 0);
  ASSERT_NE(probe, nullptr);
  const int next = probe->getEntityID() + 1;
  mgr->removeUnit(probe);
  frames.step();
  // A building is given that very id, far from the tapped tile, so the first deployment meets an
  // id that is already taken.
  ASSERT_NE(mgr->createBuildingUnit(kPlayer, 10002, 1, map->convertTileToMapCoord(Vec2(30, 30)),
                                    next, true),
            nullptr);
  // Creating the probe may have run the hook already, so its note is wiped before the taps.
  ASSERT_EQ(lua()->executeString("seen = nil"), 0);
  CNodeButton* air = entry(base->m_vecTroopItems, 0);
  pick(air);
  testsupport::LogCapture log;
  touch.tap(screenOf(Vec2(12, 12)));
  frames.step();
  EXPECT_EQ(log.count("unit 1002 could not be made"), 1u);
  EXPECT_TRUE(deployed().empty());
  EXPECT_EQ(base->getTroopNum(kAir), 3);
  EXPECT_EQ(countText(air), "3");
  EXPECT_EQ(global("seen"), -12345) << "no unit, no event";

  // The refused attempt still used up an id, so the same tap now gets a free one and succeeds. The
  // hook sees 2, not 3, so the count is lowered before the event is sent.
  touch.tap(screenOf(Vec2(12, 12)));
  frames.step();
  EXPECT_EQ(deployed().size(), 1u);
  EXPECT_EQ(global("seen"), 2);
  EXPECT_EQ(base->getTroopNum(kAir), 2);
  EXPECT_EQ(countText(air), "2");
}

TEST_F(TroopPanel, DisablingTouchesEndsARepeatedDeployment) {
  makeBase();
  call("openPanel");
  // Raised directly in the list, so the three units of the script cannot run out and end the
  // repetition for a reason other than the one tested.
  base->m_vecTroopItems[0].num = 10;
  pick(entry(base->m_vecTroopItems, 0));
  touch.began(0, screenOf(Vec2(12, 12)));
  frames.stepFrames(14);
  ASSERT_EQ(deployed().size(), 1u);
  base->disableTouch();
  // A second has room for four more deployments at 14 frames each, so an unchanged size proves
  // that the repetition stopped. The later release must not count as a tap either.
  frames.stepFrames(60);
  EXPECT_EQ(deployed().size(), 1u);
  touch.ended(0, screenOf(Vec2(12, 12)));
  frames.stepFrames(60);
  EXPECT_EQ(deployed().size(), 1u);
  EXPECT_EQ(base->getTroopNum(kAir), 9);
}

TEST_F(TroopPanel, ACountLabelFollowsEveryDeployment) {
  makeBase();
  call("openPanel");
  CNodeButton* air = entry(base->m_vecTroopItems, 0);
  pick(air);
  touch.tap(screenOf(Vec2(12, 12)));
  // Read without stepping a frame: the unit and the label change while the touch itself is
  // handled.
  EXPECT_EQ(countText(air), "2");
  EXPECT_FALSE(grey(air));
  // A skill entry deploys nothing and keeps its count.
  pick(entry(base->m_vecSkillItems, 0));
  touch.tap(screenOf(Vec2(14, 12)));
  EXPECT_EQ(base->getTroopNum(kSkill), 2);
  EXPECT_EQ(deployed().size(), 1u);
}

TEST_F(TroopPanel, HoldingDeploysAtPointTwoTwoSecondsThenEveryPointTwoTwoAlongTheFinger) {
  makeBase();
  call("openPanel");
  base->m_vecTroopItems[0].num = 10;
  pick(entry(base->m_vecTroopItems, 0));
  const Vec2 first(12, 12), second(15, 12);
  touch.began(0, screenOf(first));
  // 0.22 s is 14 frames of 1/60 s (13 are 0.217 s).
  frames.stepFrames(13);
  EXPECT_TRUE(deployed().empty());
  frames.step();
  EXPECT_EQ(deployed(), std::vector<Vec2>{first});
  EXPECT_TRUE(base->m_bHold);
  // The time beyond 0.22 s is not carried over. If the 0.013 s left after 14 frames counted, 13
  // more frames would reach 0.230 s and deploy one frame too early.
  frames.stepFrames(13);
  EXPECT_EQ(deployed().size(), 1u);
  frames.step();
  EXPECT_EQ(deployed(), (std::vector<Vec2>{first, first}));
  // Repeated deployment follows the finger, however far it moves.
  touch.moved(0, screenOf(second));
  frames.stepFrames(14);
  EXPECT_EQ(deployed(), (std::vector<Vec2>{first, first, second}));
  // The release deploys nothing more, and nothing comes after it.
  touch.ended(0, screenOf(second));
  EXPECT_FALSE(base->m_bHold);
  frames.stepFrames(60);
  EXPECT_EQ(deployed().size(), 3u);
  EXPECT_EQ(base->getTroopNum(kAir), 7);
}

// A move of 20 points before the hold begins makes the touch a pan. The 40 frames that follow are
// longer than two hold periods, and the release is no tap, so the count stays at 3.
TEST_F(TroopPanel, APanBeforeTheHoldDeploysNothing) {
  makeBase();
  call("openPanel");
  pick(entry(base->m_vecTroopItems, 0));
  const Vec2 start = screenOf(Vec2(12, 12));
  touch.began(0, start);
  frames.stepFrames(5);
  touch.moved(0, start + Vec2(20, 0));
  frames.stepFrames(40);
  touch.ended(0, start + Vec2(20, 0));
  frames.stepFrames(40);
  EXPECT_TRUE(deployed().empty());
  EXPECT_EQ(base->getTroopNum(kAir), 3);
}

TEST_F(TroopPanel, ADisabledTileShowsPromptTenAndKeepsTheCount) {
  makeBase();
  call("openPanel");
  pick(entry(base->m_vecTroopItems, 0));
  const Vec2 blocked(12, 12);
  map->setUnabled(blocked);
  ASSERT_FALSE(map->isEnabled(blocked));
  touch.tap(screenOf(blocked));
  frames.step();
  // The prompt is the only effect of the blocked tap: no unit is made and the entry keeps both its
  // count and its label.
  EXPECT_EQ(prompts(10), 1u);
  EXPECT_TRUE(deployed().empty());
  EXPECT_EQ(base->getTroopNum(kAir), 3);
  EXPECT_EQ(countText(entry(base->m_vecTroopItems, 0)), "3");
  // A free tile takes the unit.
  for (engine::Node* child : scene->getChildren())
    if (dynamic_cast<CPromptMsg*>(child) != nullptr) child->removeFromParent();
  CPromptMsg::m_lLastTime = 0;
  const Vec2 free(20, 12);  // a disabled tile takes its neighbours with it
  ASSERT_TRUE(map->isEnabled(free));
  touch.tap(screenOf(free));
  EXPECT_EQ(deployed(), std::vector<Vec2>{free});
  EXPECT_EQ(base->getTroopNum(kAir), 2);
}

TEST_F(TroopPanel, AScriptAnimationOnTheMapReportsItsEnd) {
  makeBase();
  CAnimationConfig* animations = CAnimationConfig::create();
  ASSERT_NE(animations, nullptr);
  scene->addChild(animations);
  // The -1 marks that no end was reported yet, and the callback overwrites it with the animation's
  // id.
  ASSERT_EQ(lua()->executeString("ended = -1 function callAniEnd(id) ended = id end"), 0);
  const size_t before = map->getMapNode()->getChildrenCount();
  const Vec2 at = map->convertTileToMapCoord(Vec2(8, 8));
  base->playAni(52, at);
  ASSERT_EQ(map->getMapNode()->getChildrenCount(), before + 1);
  engine::Node* shown = map->getMapNode()->getChildren().back();
  EXPECT_NE(dynamic_cast<CAnimation*>(shown), nullptr);
  EXPECT_EQ(shown->getPosition(), at);
  // The end is reported by calling the callback directly, so the test does not depend on how long
  // the animation plays.
  EXPECT_TRUE(base->callbackAniEnd(52, "play")) << "the animation removes itself";
  EXPECT_EQ(global("ended"), 52);
}

// An entry that cannot be placed must leave no trace in the lists, so a later count for its id
// reads 0.
TEST_F(TroopPanel, EntriesWithoutAPanelOrAHudAreLoggedAndNotAdded) {
  struct Case {
    const char* name;
    bool hud;
    const char* script;
    size_t lines;  // log lines about a missing panel
    const char* fragment;
  };
  const Case cases[] = {
      {"a HUD, the panel not shown", true,
       "LuaFunc:addTroopLayerArmy(1002, 1, 1) LuaFunc:addTroopLayerSkill(100001, 1, 1)", 2,
       "without its panel"},
      {"no HUD", false, "openPanel()", 1, "no HUD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base of the previous case leaves the scene first, so the scene never holds two bases
    // under the same tag.
    if (base != nullptr) base->removeFromParent();
    makeBase(c.hud);
    // The capture starts after makeBase, so lines written while the script loads are not counted.
    testsupport::LogCapture log;
    ASSERT_EQ(lua()->executeString(c.script), 0);
    EXPECT_EQ(log.count(c.fragment), c.lines);
    if (!c.hud) {
      // openPanel asks for three troops and one skill. Without a HUD there is one line for the
      // panel and then one for each of these four entries.
      EXPECT_EQ(log.count("without its panel"), 4u) << "each entry asked for";
    }
    EXPECT_TRUE(base->m_vecTroopItems.empty());
    EXPECT_TRUE(base->m_vecSkillItems.empty());
    EXPECT_EQ(base->getTroopNum(1002), 0);
  }
}

}  // namespace
