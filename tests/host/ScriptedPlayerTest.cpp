// The host's scripted player presses only what a player could press: a
// shown widget whose centre is on the visible screen and that no swallowing
// layer above it takes the touch from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptedPlayer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "session/NetLoadingLayer.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/GuideLayer.h"
#include "widgets/InputTextEx.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using engine::Vec2;

namespace {

class ScriptedPlayerTest : public testsupport::EngineTest {
 public:
  static constexpr float kStep = 1.0f / 60;
  // A press is made on the frame its node has been pressable for 0.5 s.
  static constexpr int kSettleFrames = 30;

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

  // A layer with a swallowing listener of its own (not the layer's touch
  // switch), like the dialogue layer; records where it was touched.
  engine::Layer* addListeningLayer(int tag, int z = 0) {
    engine::Layer* layer = engine::Layer::create();
    layer->setName("talk");
    layer->setTag(tag);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
      touchedAt.push_back(t->getLocation());
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, layer);
    scene->addChild(layer, z);
    return layer;
  }
  // A 200 x 100 picture without a listener, its centre at `centre`.
  engine::Node* addBox(engine::Node* parent, int tag, const Vec2& centre) {
    engine::Sprite* box = engine::Sprite::create();
    box->setContentSize(engine::Size(200, 100));
    box->setAnchorPoint(Vec2(0, 0));
    box->setPosition(centre - Vec2(100, 50));
    box->setTag(tag);
    parent->addChild(box);
    return box;
  }
  // Polls `player` for `frameCount` frames (by default just enough for a
  // press to settle).
  void pollFrames(ScriptedPlayer& player, int frameCount = kSettleFrames) {
    for (int i = 0; i < frameCount; ++i) {
      player.poll(kStep);
      frames.step(kStep);
    }
  }
  // Presses `target` for a while; the refusal logged at the end, or "".
  std::string pressFor(const std::string& target, int frameCount = kSettleFrames + 2) {
    ScriptedPlayer player;
    player.press(target);
    pollFrames(player, frameCount);
    testsupport::LogCapture log;
    player.finish();
    return log.lines().empty() ? std::string() : log.lines()[0];
  }

  engine::Scene* scene = nullptr;
  int presses = 0;
  std::vector<Vec2> touchedAt;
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
    pollFrames(player, kSettleFrames + 2);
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
  pollFrames(player, 40);
  EXPECT_EQ(presses, 0);
  button->setPosition(Vec2(640, 100));  // a screen that slides in
  pollFrames(player, kSettleFrames - 1);
  EXPECT_EQ(presses, 0);
  pollFrames(player, 1);
  EXPECT_EQ(presses, 1);
  testsupport::LogCapture log;
  // A name never found is no refusal: a prompt of a first run only.
  EXPECT_EQ(player.finish(), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: never pressed never-there"}));
}

// A press-after waits for the press given just before it, though its own
// node is pressable all along.
TEST_F(ScriptedPlayerTest, APressAfterWaitsForThePressBeforeIt) {
  engine::ui::Button* later = addButton({640, -100});
  engine::ui::Button* close = addButton({300, 300});
  close->setName("close");
  std::vector<std::string> order;
  for (engine::ui::Button* b : {later, close})
    b->addTouchEventListener([&order, b](engine::Ref*, engine::ui::Widget::TouchEventType t) {
      if (t == engine::ui::Widget::TouchEventType::ENDED) order.push_back(b->getName());
    });
  frames.step();
  ScriptedPlayer player;
  player.press("go");
  player.pressAfter("close");
  pollFrames(player, 40);
  EXPECT_TRUE(order.empty()) << "close waits for go";
  later->setPosition(Vec2(640, 100));
  pollFrames(player, 3 * kSettleFrames);
  EXPECT_EQ(order, (std::vector<std::string>{"go", "close"}));
}

TEST_F(ScriptedPlayerTest, TagStepsAndPathsNameNodesThatAreNotWidgets) {
  engine::Layer* talk = addListeningLayer(1027, 10);
  addBox(talk, 1, Vec2(300, 200));
  // Another node tagged 1 earlier in the scene: the path keeps to the talk.
  addBox(scene, 1, Vec2(900, 600))->setLocalZOrder(-1);
  frames.step();

  EXPECT_EQ(ScriptedPlayer::find(scene, "#1027"), talk);
  EXPECT_EQ(ScriptedPlayer::find(scene, "#1027/#1"), talk->getChildByTag(1));
  EXPECT_EQ(ScriptedPlayer::find(scene, "talk/#1"), talk->getChildByTag(1));
  for (const char* none : {"#1027/#2", "#", "#12x", "#1027/", "/#1", "nobody"})
    EXPECT_EQ(ScriptedPlayer::find(scene, none), nullptr) << none;
  // A step whose first match leads nowhere tries the next: the box tagged
  // 1 under the other box tagged 5, past the talk's box (tagged 1 too)
  // which has no child tagged 5 below it.
  engine::Node* lower = addBox(scene, 5, Vec2(100, 100));
  engine::Node* inner = addBox(lower, 1, Vec2(0, 0));
  engine::Node* deepest = addBox(inner, 7, Vec2(0, 0));
  EXPECT_EQ(ScriptedPlayer::find(scene, "#1/#7"), deepest);
  EXPECT_EQ(ScriptedPlayer::find(scene, "#5/#1/#7"), deepest);
  EXPECT_EQ(ScriptedPlayer::find(scene, "#1/#8"), nullptr);
  lower->removeFromParent();

  // The same press three times: three taps at the box, each after the
  // screen has settled again.
  ScriptedPlayer player;
  for (int i = 0; i < 3; ++i) player.press("#1027/#1");
  for (int i = 0; i < 3; ++i) {
    pollFrames(player);
    EXPECT_EQ(touchedAt.size(), static_cast<size_t>(i + 1));
  }
  EXPECT_TRUE(player.pending().empty());
  ASSERT_EQ(touchedAt.size(), 3u);
  EXPECT_EQ(touchedAt[0], Vec2(300, 200));

  // A single name is a widget when one has it, else any node of that name.
  EXPECT_EQ(pressFor("talk"), "");
  EXPECT_EQ(touchedAt.size(), 4u);
  EXPECT_EQ(touchedAt.back(), Vec2(640, 360));
}

TEST_F(ScriptedPlayerTest, NodesThatAreNotWidgetsArePressedOnlyAsAPlayerCould) {
  struct Case {
    const char* what;
    std::function<void(ScriptedPlayerTest&)> build;
    std::string refusal;  // empty: pressed
  };
  const std::vector<Case> cases = {
      {"nothing listens",
       [](ScriptedPlayerTest& t) { t.addBox(t.scene, 7, Vec2(640, 360)); },
       "nothing listens to touches on it or an ancestor"},
      {"hidden",
       [](ScriptedPlayerTest& t) {
         t.addBox(t.addListeningLayer(30), 7, Vec2(640, 360))->setVisible(false);
       },
       "it is hidden"},
      {"off the screen",
       [](ScriptedPlayerTest& t) { t.addBox(t.addListeningLayer(30), 7, Vec2(640, 900)); },
       "its centre (640, 900) is off the visible screen"},
      {"below a layer with its own swallowing listener",
       [](ScriptedPlayerTest& t) {
         t.addBox(t.addListeningLayer(30, 1), 7, Vec2(640, 360));
         t.addListeningLayer(40, 2)->setName("cover");
       },
       "it is covered by the swallowing layer cover"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->removeAllChildren();
    touchedAt.clear();
    c.build(*this);
    frames.step();
    const std::string refusal = pressFor("#7");
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(touchedAt.size(), 1u);
    } else {
      EXPECT_EQ(refusal.find("host: refused to press #7: " + c.refusal), 0u) << refusal;
      EXPECT_TRUE(touchedAt.empty());
    }
  }
}

TEST_F(ScriptedPlayerTest, AButtonPartlyUnderAnotherIsTouchedWhereItShows) {
  addButton({640, 360});
  auto* over = engine::ui::Button::create();
  over->ignoreContentAdaptWithSize(false);
  over->setContentSize(engine::Size(100, 40));
  over->setName("over");
  int overPresses = 0;
  over->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) ++overPresses;
  });
  // Over the left two thirds of "go", drawn after it.
  over->setPosition(Vec2(610, 360));
  scene->addChild(over);
  frames.step();
  testsupport::LogCapture log;
  EXPECT_EQ(pressFor("go"), "");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(overPresses, 0);
  EXPECT_TRUE(log.contains("host: pressing go at (673, 360)"));

  // Wholly under it: a refusal.
  over->setPosition(Vec2(640, 360));
  frames.step();
  EXPECT_EQ(pressFor("go"), "host: refused to press go: it is covered by the widget over");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(overPresses, 0);
}

TEST_F(ScriptedPlayerTest, ATextIsTouchedForTheScreenItIsOn) {
  engine::ui::Text* text = engine::ui::Text::create("Touch the screen", "Arial", 20);
  text->setName("leave");
  text->setPosition(Vec2(640, 100));
  engine::Layer* screen = addListeningLayer(30);
  screen->addChild(text);
  frames.step();
  EXPECT_EQ(pressFor("leave"), "");
  ASSERT_EQ(touchedAt.size(), 1u);
  EXPECT_EQ(touchedAt[0], Vec2(640, 100));

  // Without a listener on the screen nothing would take the touch.
  text->retain();
  text->removeFromParent();
  scene->addChild(text);
  text->release();
  frames.step();
  EXPECT_EQ(pressFor("leave").find("host: refused to press leave: nothing listens"), 0u);
}

TEST_F(ScriptedPlayerTest, TheWaitOverlayCoversOnlyWhileAReplyIsAwaited) {
  addButton({640, 360});
  NetLoadingLayer* wait = NetLoadingLayer::getNetLoadingLayer();
  ASSERT_NE(wait, nullptr);
  frames.step();
  EXPECT_EQ(pressFor("go"), "");
  EXPECT_EQ(presses, 1);

  wait->setWaitCmd(15);
  EXPECT_EQ(pressFor("go"),
            "host: refused to press go: it is covered by the wait overlay (reply 15 awaited)");
  EXPECT_EQ(presses, 1);

  ScriptedPlayer player;
  player.press("go");
  pollFrames(player, 40);
  EXPECT_EQ(presses, 1);
  wait->setCmdRecv(15);  // the reply has come: the press goes through
  pollFrames(player);
  EXPECT_EQ(presses, 2);
}

TEST_F(ScriptedPlayerTest, AScreenWideTextInputAboveAButtonLetsItsTapThrough) {
  addButton({640, 360});
  engine::SpriteFrameCache::getInstance()->addSpriteFrame(
      engine::SpriteFrame::create("cursor.png", engine::Rect(0, 0, 4, 40)), "tytb_cursor.png");
  CInputText* input =
      CInputText::createWithPlaceHolder("", "Arial", 20, engine::Size(1280, 720));
  ASSERT_NE(input, nullptr);
  scene->addChild(input, 5);
  frames.step();
  EXPECT_EQ(pressFor("go"), "");
  EXPECT_EQ(presses, 1);
}

TEST_F(ScriptedPlayerTest, TheGuideOverlayLetsThroughOnlyItsTarget) {
  engine::ui::Button* target = addButton({640, 360});
  auto* other = engine::ui::Button::create();
  other->ignoreContentAdaptWithSize(false);
  other->setContentSize(engine::Size(100, 40));
  other->setName("other");
  other->setPosition(Vec2(200, 200));
  scene->addChild(other);
  GuideLayer* guide = GuideLayer::getGuideLayer();
  ASSERT_NE(guide, nullptr);
  frames.step();
  // Without a step the overlay lets every touch through.
  EXPECT_EQ(pressFor("other"), "");

  guide->setGuide(4, target);
  frames.step();
  EXPECT_EQ(pressFor("other"),
            "host: refused to press other: it is covered by the guide overlay (step 4)");
  EXPECT_EQ(pressFor("go"), "");
  EXPECT_EQ(presses, 1);
  guide->stop();
}

TEST_F(ScriptedPlayerTest, AlternativesPressWhicheverOfThemShows) {
  addButton({640, 360});
  EXPECT_EQ(pressFor("defeat|go"), "");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(pressFor("go|defeat"), "");
  EXPECT_EQ(presses, 2);
  // Neither shows: it never is pressed, and it is no refusal.
  EXPECT_EQ(pressFor("defeat|victory"), "host: never pressed defeat|victory");
}

// The script is done once its last press is made and the screen has stayed
// settled for a second since: no transition, no reply awaited, the same
// screens.
TEST_F(ScriptedPlayerTest, TheScriptIsDoneOnceItsLastPressIsMadeAndTheScreenHasSettled) {
  constexpr int kQuietFrames = 60;  // ScriptedPlayer::kQuietTime at 60 frames a second
  addButton({640, 360});
  NetLoadingLayer* wait = NetLoadingLayer::getNetLoadingLayer();
  ASSERT_NE(wait, nullptr);
  frames.step();
  ScriptedPlayer player;
  player.press("go");
  pollFrames(player, kSettleFrames - 1);
  EXPECT_FALSE(player.isDone());
  pollFrames(player, 1);
  ASSERT_EQ(presses, 1);
  pollFrames(player, kQuietFrames - 1);
  EXPECT_FALSE(player.isDone()) << "the press restarts the quiet time";
  pollFrames(player, 1);
  EXPECT_TRUE(player.isDone());

  // What keeps a screen from having settled: a transition and a reply
  // awaited while they last, a screen that opens for a second after it.
  struct Case {
    const char* what;
    std::function<void()> start;
    std::function<void()> stop;
  };
  engine::Layer* transition = nullptr;
  const std::vector<Case> cases = {
      {"a transition",
       [&] {
         transition = engine::Layer::create();
         scene->addChild(transition, 0, ScriptedPlayer::kTransitionTag);
       },
       [&] { transition->removeFromParent(); }},
      {"a reply awaited", [&] { wait->setWaitCmd(14); }, [&] { wait->setCmdRecv(14); }},
      {"a screen that opens", [&] { scene->addChild(engine::Layer::create()); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(player.isDone());
    c.start();
    pollFrames(player, 1);
    EXPECT_FALSE(player.isDone());
    if (c.stop) {
      pollFrames(player, 2 * kQuietFrames);
      EXPECT_FALSE(player.isDone());
      c.stop();
    }
    pollFrames(player, kQuietFrames / 2);
    EXPECT_FALSE(player.isDone());
    pollFrames(player, kQuietFrames);
    EXPECT_TRUE(player.isDone());
  }
}

// A press that never was pressable while a press given after it was made is
// passed over (the first run's permission prompt, the login button a
// remembered login hides): the script can be done without it, and it is no
// refusal. Without a later press it keeps the script from being done.
TEST_F(ScriptedPlayerTest, APressTheGameWentOnWithoutIsPassedOver) {
  addButton({640, 360});
  engine::ui::Button* hidden = addButton({200, 200});
  hidden->setName("login");
  hidden->setVisible(false);
  // Shown for less than the settle time, then hidden: never pressable.
  engine::ui::Button* flash = addButton({1000, 200});
  flash->setName("flash");
  frames.step();
  ScriptedPlayer player;
  player.press("prompt");
  player.press("login");
  player.press("flash");
  player.press("go");
  pollFrames(player, kSettleFrames / 2);
  flash->setVisible(false);
  pollFrames(player, kSettleFrames + 60);
  ASSERT_EQ(presses, 1);
  EXPECT_TRUE(player.isDone());
  testsupport::LogCapture log;
  EXPECT_EQ(player.finish(), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: never pressed prompt",
                                                   "host: passed over login: it is hidden",
                                                   "host: passed over flash: it is hidden"}));

  ScriptedPlayer last;
  last.press("go");
  last.press("login");
  pollFrames(last, kSettleFrames + 120);
  EXPECT_EQ(presses, 2);
  EXPECT_FALSE(last.isDone());
  testsupport::LogCapture refusal;
  EXPECT_EQ(last.finish(), 1);
  EXPECT_EQ(refusal.lines(),
            std::vector<std::string>{"host: refused to press login: it is hidden"});
}

// A press marked as shown only on some runs ends quietly when the run went on
// without it (never found, or found but never pressable before a later press
// was made); a plain press of the same runs still says so. One that shows is
// pressed like any other, and one the game stopped on is still a refusal.
TEST_F(ScriptedPlayerTest, AnOptionalPressNotShownEndsQuietly) {
  addButton({640, 360});
  engine::ui::Button* hidden = addButton({200, 200});
  hidden->setName("login");
  hidden->setVisible(false);
  engine::ui::Button* shown = addButton({1000, 200});
  shown->setName("welcome");
  frames.step();
  ScriptedPlayer player;
  player.pressIfShown("prompt");
  player.pressIfShown("login");
  player.pressIfShown("welcome");
  player.press("absent");
  player.press("go");
  pollFrames(player, 3 * kSettleFrames + 60);
  ASSERT_EQ(presses, 2) << "welcome and go";
  EXPECT_TRUE(player.isDone());
  testsupport::LogCapture log;
  EXPECT_EQ(player.finish(), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: optional prompt not pressed: it never showed",
                                                   "host: optional login not pressed: it is hidden",
                                                   "host: never pressed absent"}));

  ScriptedPlayer stuck;
  stuck.press("go");
  stuck.pressIfShown("login");
  pollFrames(stuck, kSettleFrames + 120);
  testsupport::LogCapture refusal;
  EXPECT_EQ(stuck.finish(), 1);
  EXPECT_EQ(refusal.lines(),
            std::vector<std::string>{"host: refused to press login: it is hidden"});
}



}  // namespace

namespace {

// The field a press attaches to the keyboard takes the typed text as one
// insertion; the press after it waits for the typing, and a text with no
// field to take it is never typed.
TEST_F(ScriptedPlayerTest, TypingGoesIntoTheAttachedFieldAfterThePressThatAttachedIt) {
  auto* field = engine::ui::TextField::create();
  field->setMaxLengthEnabled(true);
  field->setMaxLength(5);
  scene->addChild(field);
  engine::ui::Button* attach = addButton({300, 300});
  attach->setName("attach");
  attach->addTouchEventListener([field](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) field->attachWithIME();
  });
  addButton({900, 300});
  frames.step();
  ScriptedPlayer player;
  player.press("attach");
  player.type("Hawks!");
  player.press("go");
  pollFrames(player, kSettleFrames + 1);
  EXPECT_EQ(field->getString(), "");
  EXPECT_EQ(presses, 0) << "the press after the typing waits for it";
  pollFrames(player, kSettleFrames * 3);
  EXPECT_EQ(field->getString(), "Hawks") << "as typed, the field's own limit kept";
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(player.pending().empty());

  field->detachWithIME();
  ScriptedPlayer unattached;
  unattached.type("lost");
  pollFrames(unattached, kSettleFrames * 2);
  EXPECT_EQ(field->getString(), "Hawks");
  testsupport::LogCapture log;
  EXPECT_EQ(unattached.finish(), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: never pressed type \"lost\""}));
}

TEST_F(ScriptedPlayerTest, AWidgetClippedAwayIsHiddenUntilItSlidesIntoTheWindow) {
  // A 200 x 100 window at (540, 50); the button below it, out of the window.
  engine::DrawNode* stencil = engine::DrawNode::create();
  const Vec2 corners[] = {Vec2(0, 0), Vec2(200, 0), Vec2(200, 100), Vec2(0, 100)};
  stencil->drawPolygon(corners, 4, engine::Color4F::WHITE, 0, engine::Color4F::WHITE);
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  clipper->setName("window");
  clipper->setPosition(Vec2(540, 50));
  scene->addChild(clipper);
  engine::Node* panel = engine::Node::create();
  clipper->addChild(panel);
  engine::ui::Button* button = addButton({100, -50}, panel);
  frames.step();
  EXPECT_NE(ScriptedPlayer::whyNotPressable(scene, button).find("it is clipped away by"), std::string::npos);
  ScriptedPlayer player;
  player.press("go");
  pollFrames(player, 40);
  EXPECT_EQ(presses, 0);
  panel->setPosition(Vec2(0, 100));  // the panel slides up into the window
  pollFrames(player, kSettleFrames + 1);
  EXPECT_EQ(presses, 1);
}

}  // namespace
