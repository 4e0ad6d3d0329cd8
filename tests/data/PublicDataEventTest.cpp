// Player model against the real engine: the "levelUp" custom event, the saved
// times in the settings store and the arena red dots of the screens found in
// the running scene.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "arena/JJCMainViewLayer.h"
#include "engine/storage/FileUtils.h"
#include "base/CBaseLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "support/EngineEnvironment.h"

namespace {

// Test peers: the screens with their red dots built as plain nodes.
template <typename Screen>
class WithDot : public Screen {
 public:
  static WithDot* create(bool buildDot) {
    auto* screen = new WithDot();
    if (!screen->init()) {
      delete screen;
      return nullptr;
    }
    screen->autorelease();
    if (buildDot) {
      screen->dot = engine::Node::create();
      screen->addChild(screen->dot);
      screen->dot->setVisible(false);
      screen->attachDot();
    }
    return screen;
  }
  engine::Node* dot = nullptr;

 private:
  void attachDot();
};

template <>
void WithDot<CBaseLayer>::attachDot() {
  // The base's badge is a sprite: the plain node gives way to one.
  dot->removeFromParent();
  engine::Sprite* badge = engine::Sprite::create();
  addChild(badge);
  badge->setVisible(false);
  m_pArenaTip = badge;
  dot = badge;
}
template <>
void WithDot<JJCMainViewLayer>::attachDot() { m_pRecordRedTip = dot; }

class MenuPeer : public BattleSelectLayer {
 public:
  static MenuPeer* create() {
    auto* menu = new MenuPeer();
    menu->init();
    menu->autorelease();
    return menu;
  }
  bool remembered() const { return m_bShowArenaRedTip; }
  void buildDot() {
    m_pArenaRedTip = engine::Node::create();
    addChild(m_pArenaRedTip);
    m_pArenaRedTip->setVisible(m_bShowArenaRedTip);
  }
  engine::Node* dot() const { return m_pArenaRedTip; }
};

class PublicDataEvents : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene = env.runScene();
    IPublicData::m_haveNewArenaReport = false;
  }
  void TearDown() override { IPublicData::m_haveNewArenaReport = false; }

  // The levels seen by "levelUp" listeners: the old level from the event and
  // the model's level and stamina at that moment.
  struct Seen {
    int oldLevel;
    int levelInModel;
    int staminaInModel;
  };
  void listenLevelUp() {
    seen.clear();
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "levelUp", [this](engine::EventCustom* event) {
          seen.push_back({static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData())),
                          IPublicData::m_nLv, IPublicData::m_nStamina});
        });
  }

  engine::Scene* scene = nullptr;
  std::vector<Seen> seen;
};

TEST_F(PublicDataEvents, LevelUpTable) {
  listenLevelUp();
  const struct {
    const char* name;
    int held;
    bool hasLevel;
    int level;
    bool notice;
    bool event;
  } cases[] = {
      {"level rises", 5, true, 7, true, true},
      {"level falls", 9, true, 8, true, true},
      {"held level 0 (first after login)", 0, true, 7, true, false},
      {"flag false", 5, true, 7, false, false},
      {"unchanged level", 5, true, 5, true, false},
      {"no level in the reply", 5, false, 0, true, false},
  };
  for (const auto& c : cases) {
    seen.clear();
    IPublicData::m_nLv = c.held;
    IPublicData::m_nStamina = 1;
    msg::resource_info info;
    if (c.hasLevel) info.set_lv(c.level);
    info.set_stamina(44);
    IPublicData::setResource(info, c.notice);
    if (!c.event) {
      EXPECT_TRUE(seen.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].oldLevel, c.held) << c.name;
    EXPECT_EQ(seen[0].levelInModel, c.level) << c.name;
    // Fields after lv are already copied when the listener runs.
    EXPECT_EQ(seen[0].staminaInModel, 44) << c.name;
  }
}

TEST_F(PublicDataEvents, SaveArenaTimeStoresClearsAndRedrawsEveryOpenScreen) {
  env.clock().setWallSeconds(1800000123);
  auto* base = WithDot<CBaseLayer>::create(true);
  engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCE_DIR);  // the arena screen's layout
  auto* arena = WithDot<JJCMainViewLayer>::create(true);
  auto* menu = MenuPeer::create();
  menu->buildDot();
  ASSERT_EQ(base->getParent(), scene);  // the base adds itself to the running scene
  scene->addChild(arena);
  scene->addChild(menu);
  ASSERT_EQ(CBaseLayer::getBaseLayer(), base);
  ASSERT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), arena);
  ASSERT_EQ(BattleSelectLayer::getBattleSelectLayer(), menu);

  IPublicData::m_haveNewArenaReport = true;
  IPublicData::updateRedTipsByType(TIME_ARENA_REPORT);
  EXPECT_TRUE(base->dot->isVisible());
  EXPECT_TRUE(arena->dot->isVisible());
  EXPECT_TRUE(menu->dot()->isVisible());

  // Offline time: stored, but no red dot is redrawn.
  IPublicData::m_haveNewArenaReport = false;
  IPublicData::saveTimeByType(TIME_OFFLINE);
  EXPECT_EQ(IPublicData::m_nOfflineTime, 1800000123);
  EXPECT_TRUE(base->dot->isVisible());
  EXPECT_TRUE(arena->dot->isVisible());
  EXPECT_TRUE(menu->dot()->isVisible());

  IPublicData::m_haveNewArenaReport = true;
  env.clock().advanceWall(7);
  IPublicData::saveTimeByType(TIME_ARENA_REPORT);
  EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, 1800000130);
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
  EXPECT_FALSE(base->dot->isVisible());
  EXPECT_FALSE(arena->dot->isVisible());
  EXPECT_FALSE(menu->dot()->isVisible());

  // Both times are in the settings file: a fresh store reads them back.
  engine::UserDefault::destroyInstance();
  EXPECT_TRUE(env.writable().exists("UserDefault.xml"));
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time"), 1800000123);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("arena_reporttime"), 1800000130);
}

TEST_F(PublicDataEvents, SaveArenaTimeWithNoScreenOpenStillClearsTheFlag) {
  env.clock().setWallSeconds(1700000500);
  IPublicData::m_haveNewArenaReport = true;
  IPublicData::saveTimeByType(TIME_ARENA_REPORT);
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("arena_reporttime"), 1700000500);

  // Another value does nothing at all.
  IPublicData::m_nOfflineTime = 5;
  IPublicData::m_ArenaReportOfflineTime = 6;
  IPublicData::saveTimeByType(static_cast<TIME_TYPE>(7));
  EXPECT_EQ(IPublicData::m_nOfflineTime, 5);
  EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, 6);
  EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("offline_time"), "");
}

TEST_F(PublicDataEvents, MenuRemembersTheDotUntilItIsBuilt) {
  auto* menu = MenuPeer::create();
  scene->addChild(menu);
  IPublicData::m_haveNewArenaReport = true;
  IPublicData::updateRedTipsByType(TIME_ARENA_REPORT);
  EXPECT_TRUE(menu->remembered());
  menu->buildDot();
  EXPECT_TRUE(menu->dot()->isVisible());

  // Screens with no dot built and screens that are not in the running scene
  // are left alone.
  WithDot<CBaseLayer>::create(false);  // the base adds itself to the running scene
  auto* detached = MenuPeer::create();
  IPublicData::m_haveNewArenaReport = false;
  IPublicData::updateRedTipsByType(TIME_ARENA_REPORT);
  EXPECT_FALSE(menu->dot()->isVisible());
  // What the detached menu's own opening read; the refresh never reached it.
  EXPECT_TRUE(detached->remembered());
  IPublicData::m_haveNewArenaReport = true;
  IPublicData::updateRedTipsByType(TIME_OFFLINE);
  EXPECT_FALSE(menu->dot()->isVisible());
}

TEST_F(PublicDataEvents, LookupsAreNullWithoutTheScreens) {
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  // A node of another class under the same name or tag is not taken for it.
  auto* impostor = engine::Node::create();
  impostor->setName("BattleSelectLayer");
  impostor->setTag(CBaseLayer::kTag);
  scene->addChild(impostor);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
}

}  // namespace
