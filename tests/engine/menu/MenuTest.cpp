/*
 * Checks where a menu puts its items and which item a finger activates. Menus go into a running
 * scene; the touch tests then play touches at fixed window points and look at the names the item
 * callbacks collected, the image shown, or the scene's children. Those points hit only because a
 * menu sits at the window's centre, which the layout test checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineEnvironment.h"

using namespace engine;

namespace {

class MenuTest : public testsupport::EngineTest {
 protected:
  // A sized empty sprite stands in for a picture.
  static Sprite* box(float w, float h) {
    Sprite* s = Sprite::create();
    s->setContentSize(Size(w, h));
    return s;
  }

  // An item 100 wide that adds its name to `activated` when chosen, so a test reads both which
  // items fired and in what order. The callback holds `this`, so items must not be activated after
  // the fixture has gone.
  MenuItemSprite* item(const std::string& name, float h = 40) {
    auto* it = MenuItemSprite::create(box(100, h), box(100, h), box(100, h),
                                      [this, name](Ref*) { activated.push_back(name); });
    it->setName(name);
    return it;
  }

  std::vector<std::string> activated;
};

TEST_F(MenuTest, CentredOnTheWindowAndStacksItemsWithPadding) {
  Scene* scene = env.runScene();
  Menu* menu = Menu::create({item("a", 40), item("b", 60), item("c", 20)});
  scene->addChild(menu);
  menu->alignItemsVertically();
  const Size win = Director::getInstance()->getWinSize();
  EXPECT_EQ(menu->getPosition(), Vec2(win.width / 2, win.height / 2));
  // h = 40 + 60 + 20 + 2 × 5 = 130: tops at 65, 20, -45.
  EXPECT_FLOAT_EQ(menu->getChildByName("a")->getPositionY(), 45);
  // A position is the item's middle, its top less half its height: 65 - 20 = 45, 20 - 30 = -10,
  // -45 - 10 = -55.
  EXPECT_FLOAT_EQ(menu->getChildByName("b")->getPositionY(), -10);
  EXPECT_FLOAT_EQ(menu->getChildByName("c")->getPositionY(), -55);
  EXPECT_FLOAT_EQ(menu->getChildByName("b")->getPositionX(), 0);
}

TEST_F(MenuTest, TouchSequencesActivateOnlyTheItemStillUnderTheFinger) {
  // Half of a 1280 by 720 window; with another window size the points below would miss the items.
  const Vec2 centre(640, 360);
  const Vec2 onA = centre + Vec2(0, 22.5f);   // item "a" spans y 0..45 above the centre
  const Vec2 onB = centre + Vec2(0, -22.5f);  // item "b" spans y -45..0
  // Items reach only 50 to either side of the centre, so 300 is clear of both.
  const Vec2 off = centre + Vec2(300, 0);
  struct Case {
    const char* name;
    std::vector<std::pair<char, Vec2>> touches;  // b(egan) m(oved) e(nded) c(ancelled)
    std::vector<std::string> expected;
  } cases[] = {
      {"tap", {{'b', onA}, {'e', onA}}, {"a"}},
      {"dragged off and released", {{'b', onA}, {'m', off}, {'e', off}}, {}},
      {"dragged to another item", {{'b', onA}, {'m', onB}, {'e', onB}}, {"b"}},
      {"off, then back", {{'b', onA}, {'m', off}, {'m', onA}, {'e', onA}}, {"a"}},
      {"began outside", {{'b', off}, {'m', onA}, {'e', onA}}, {}},
      {"cancelled", {{'b', onA}, {'c', onA}}, {}},
  };
  Scene* scene = env.runScene();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu* menu = Menu::create({item("a", 45), item("b", 45)});
    menu->alignItemsVerticallyWithPadding(0);
    scene->addChild(menu);
    activated.clear();
    // Each case closes its touch with an end or a cancel, so finger 0 is free again for the next
    // one.
    for (const auto& [kind, point] : c.touches) {
      if (kind == 'b') touch.began(0, point);
      if (kind == 'm') touch.moved(0, point);
      if (kind == 'e') touch.ended(0, point);
      if (kind == 'c') touch.cancelled(0, point);
    }
    EXPECT_EQ(activated, c.expected);
    // Without this the next case's touches would also meet the old menu at the same spot.
    menu->removeFromParent();
  }
}

TEST_F(MenuTest, DisabledHiddenAndInvisibleMenusTakeNothing) {
  Scene* scene = env.runScene();
  MenuItemSprite* a = item("a");
  Menu* menu = Menu::create({a});
  scene->addChild(menu);
  const Vec2 onA(640, 360);

  a->setEnabled(false);
  EXPECT_FALSE(a->getNormalImage()->isVisible());
  EXPECT_TRUE(a->getDisabledImage()->isVisible());
  touch.tap(onA);
  // Each obstacle is lifted before the next is set, so each tap tests one alone.
  a->setEnabled(true);
  a->setVisible(false);
  touch.tap(onA);
  a->setVisible(true);
  menu->setVisible(false);
  touch.tap(onA);
  EXPECT_TRUE(activated.empty());

  menu->setVisible(true);
  // The same point now activates the item, which shows the silent taps did not simply miss.
  touch.tap(onA);
  EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, SelectedImageShowsWhileTheFingerIsOnTheItem) {
  Scene* scene = env.runScene();
  MenuItemSprite* a = item("a");
  scene->addChild(Menu::create({a}));
  touch.began(0, Vec2(640, 360));
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(a->getSelectedImage()->isVisible());
  EXPECT_FALSE(a->getNormalImage()->isVisible());
  touch.ended(0, Vec2(640, 360));
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(a->getNormalImage()->isVisible());
}

TEST_F(MenuTest, AnItemMayCloseItsMenuWhenActivated) {
  Scene* scene = env.runScene();
  // Declared before the label because the callback captures it by reference; it is filled in
  // below, before the tap reads it.
  Menu* menu = nullptr;
  auto* label = MenuItemLabel::create(Label::createWithSystemFont("close", "", 20),
                                      [&](Ref*) { menu->removeFromParent(); });
  menu = Menu::create({label});
  scene->addChild(menu);
  EXPECT_EQ(label->getContentSize(), Size(50, 25));  // 5 ASCII characters at size 20
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  // Runs a frame after the menu was removed from inside its own item's callback, so that leftover
  // use of it would show here.
  frames.step();
}

}  // namespace
