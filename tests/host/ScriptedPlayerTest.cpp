// The host's scripted player presses only what a player could press: a
// shown widget whose centre is on the visible screen and that no swallowing
// layer above it takes the touch from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptedPlayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using engine::Vec2;

namespace {

class ScriptedPlayerTest : public testsupport::EngineTest {
 public:
  void SetUp() override { scene = env.runScene(); }

  // A 100 x 40 button named "go" centred at `centre`, inside a plain layer;
  // counts its presses.
  engine::ui::Button* addButton(const Vec2& centre, engine::Node* parent = nullptr) {
    auto* button = engine::ui::Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(engine::Size(100, 40));
    button->setName("go");
    button->setPosition(centre);
    button->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
      if (type == engine::ui::Widget::TouchEventType::ENDED) ++presses;
    });
    (parent ? parent : scene)->addChild(button);
    return button;
  }
  engine::Layer* addLayer(bool touch, bool swallow, int z = 0) {
    engine::Layer* layer = engine::Layer::create();
    layer->setName("cover");
    layer->setTouchEnabled(touch);
    layer->setSwallowsTouches(swallow);
    scene->addChild(layer, z);
    return layer;
  }

  engine::Scene* scene = nullptr;
  int presses = 0;
};

TEST_F(ScriptedPlayerTest, PressesOnlyWhatAPlayerCouldPress) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPlayerTest&)> build;
    std::string refusal;  // empty: pressed
  };
  const std::vector<Case> cases = {
      {"on screen",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360});
       },
       ""},
      {"centre on the screen's corner",
       [](ScriptedPlayerTest& t) {
         t.addButton({1280, 720});
       },
       ""},
      {"below the screen",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, -563});
       },
       "its centre (640, -563) is off the visible screen (0, 0)-(1280, 720)"},
      {"right of the screen",
       [](ScriptedPlayerTest& t) {
         t.addButton({1300, 360});
       },
       "its centre (1300, 360) is off the visible screen"},
      {"hidden",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360})->setVisible(false);
       },
       "it is hidden"},
      {"hidden ancestor",
       [](ScriptedPlayerTest& t) {
         engine::Node* panel = engine::Node::create();
         panel->setName("panel");
         panel->setVisible(false);
         t.scene->addChild(panel);
         t.addButton({640, 360}, panel);
       },
       "its ancestor panel is hidden"},
      {"swallowing layer above",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360});
         t.addLayer(true, true);
       },
       "it is covered by the swallowing layer cover"},
      {"swallowing layer above by z-order",
       [](ScriptedPlayerTest& t) {
         t.addLayer(true, true, 5);
         t.addButton({640, 360});
       },
       "it is covered by the swallowing layer cover"},
      {"swallowing layer below",
       [](ScriptedPlayerTest& t) {
         t.addLayer(true, true);
         t.addButton({640, 360});
       },
       ""},
      {"layer above that does not swallow",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360});
         t.addLayer(true, false);
       },
       ""},
      {"swallowing layer above without touch",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360});
         t.addLayer(false, true);
       },
       ""},
      {"inside a swallowing layer",
       [](ScriptedPlayerTest& t) {
         t.addButton({640, 360}, t.addLayer(true, true));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->removeAllChildren();
    presses = 0;
    c.build(*this);
    frames.step();
    ScriptedPlayer player;
    player.press("go");
    for (int i = 0; i < 3; ++i) {
      player.poll();
      frames.step();
    }
    testsupport::LogCapture log;
    const int refused = player.finish();
    if (c.refusal.empty()) {
      EXPECT_EQ(presses, 1);
      EXPECT_TRUE(player.pending().empty());
      EXPECT_EQ(refused, 0);
    } else {
      EXPECT_EQ(presses, 0);
      EXPECT_EQ(refused, 1);
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].find("host: refused to press go: " + c.refusal), 0u)
          << log.lines()[0];
    }
  }
}

TEST_F(ScriptedPlayerTest, AWidgetThatComesIntoViewIsPressedThen) {
  engine::ui::Button* button = addButton({640, -100});
  frames.step();
  ScriptedPlayer player;
  player.press("go");
  player.press("never-there");
  player.poll();
  EXPECT_EQ(presses, 0);
  button->setPosition(Vec2(640, 100));  // a screen that slides in
  player.poll();
  frames.step();
  EXPECT_EQ(presses, 1);
  testsupport::LogCapture log;
  // A name never found is no refusal: a prompt of a first run only.
  EXPECT_EQ(player.finish(), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: never pressed never-there"}));
}

// A path names its steps by name or tag at any depth; its widget is
// pressed after 0.5 s pressable with no transition in the scene.
TEST_F(ScriptedPlayerTest, PathPressWaitsForTheWidgetToSettle) {
  engine::Layer* menu = engine::Layer::create();
  menu->setTag(1017);
  scene->addChild(menu);
  engine::Node* background = engine::Node::create();
  menu->addChild(background);
  engine::ui::Button* entry = addButton({640, 360}, background);
  entry->setTag(8);
  entry->setName("");
  EXPECT_EQ(ScriptedPlayer::findByPath(scene, "#1017/#8"), entry);
  EXPECT_EQ(ScriptedPlayer::findByPath(scene, "#8"), entry);
  EXPECT_EQ(ScriptedPlayer::findByPath(scene, "#8/#1017"), nullptr);
  EXPECT_EQ(ScriptedPlayer::findByPath(scene, "#x"), nullptr);
  EXPECT_EQ(ScriptedPlayer::findByPath(scene, "#1017//#8"), nullptr);

  engine::Node* transition = engine::Node::create();
  transition->setTag(ScriptedPlayer::kTransitionTag);
  scene->addChild(transition);
  ScriptedPlayer player;
  player.press("#1017/#8");
  for (int i = 0; i < 60; ++i) {
    player.poll();
    frames.step();
  }
  EXPECT_EQ(presses, 0);  // a transition runs
  transition->removeFromParent();
  for (int i = 0; i < 29; ++i) {
    player.poll();
    frames.step();
  }
  EXPECT_EQ(presses, 0);  // pressable for less than 0.5 s
  for (int i = 0; i < 3; ++i) {
    player.poll();
    frames.step();
  }
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(player.pending().empty());
}

}  // namespace
