// The rules pop-up: its rows from the message table in order and height,
// custom rows after them, the two resolution classes, closing by the button
// or a touch outside the panel, and that nothing below it is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/JJCRuleLayer.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/Resolution.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/TouchInjector.h"

namespace {

using engine::Vec2;

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;
  return options;
}

class RuleLayer : public ::testing::Test {
 protected:
  // The message table and the sound table are put in the scene first, because the pop-up's rows
  // take their texts from the one and closeSounds() its path from the other.
  RuleLayer() : env(resources()) {
    scene = env.runScene();
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    if (CSoundConfig* sounds = CSoundConfig::create()) scene->addChild(sounds);
    // The sample design size: the panel fits the 1280 x 720 view at 2/3.
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  }
  // The class, the scale and the design size are globals, so they are reset whatever a case has
  // set them to.
  ~RuleLayer() override {
    RESOLUTION = 0;
    FSCALE = 0;
    DEFAULT_RESOLUTION = engine::Size(0, 0);
  }

  // Replaces the message table by one of these texts.
  void useTexts(const std::vector<std::pair<int, std::string>>& rows) {
    // The message table is the scene's child with tag 3. The old one has to go first, or a lookup
    // could still reach its texts.
    if (engine::Node* old = scene->getChildByTag(3)) old->removeFromParent();
    std::string xml = "<MsgTxt>";
    for (const auto& row : rows)
      xml += "<txt id=\"" + std::to_string(row.first) + "\">" + row.second + "</txt>";
    xml += "</MsgTxt>";
    auto* table = new CMsgTxt();
    table->autorelease();
    // Runs the plain node's init instead of the table's own, so the only texts in it are those
    // loaded on the next line. A failed check here leaves this helper, not the whole case.
    ASSERT_TRUE(table->engine::Node::init());
    ASSERT_TRUE(table->loadText(xml, "msg_txt.xml"));
    table->setTag(3);
    scene->addChild(table);
  }

  // Counts the recorded effects whose path is that of sound 110, so other sounds do not disturb
  // the number. Without a recording backend it gives 0.
  size_t closeSounds() {
    auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(
        engine::AudioEngine::getInstance()->getBackend());
    if (audio == nullptr) return 0;
    const std::string path = CSoundConfig::getSoundConfig()->getSoundPath(110);
    size_t n = 0;
    for (const auto& call : audio->callsOf("playEffect")) n += call.path == path;
    return n;
  }

  // A text row carries its message id as its tag, so the tags show both which texts are listed and
  // in what order.
  static std::vector<int> rowTags(JJCRuleLayer* rules) {
    std::vector<int> tags;
    for (engine::ui::Widget* item : rules->getRuleList()->getItems()) tags.push_back(item->getTag());
    return tags;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::TouchInjector touch;
  engine::Scene* scene = nullptr;
};

TEST_F(RuleLayer, PutsItselfOnTheSceneWithTheArenaRowsInOrder) {
  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->getParent(), scene);
  EXPECT_EQ(rules->getLocalZOrder(), 1023);
  EXPECT_EQ(rules->getName(), "JJCRuleLayer");
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), rules);
  // The arguments are the first message id and a count, so 805 and 5 give the rows 805 to 809.
  rules->setRuleMsg(805, 5);
  EXPECT_EQ(rowTags(rules), (std::vector<int>{805, 806, 807, 808, 809}));
  auto* first = dynamic_cast<engine::ui::Text*>(rules->getRuleList()->getItems().front());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getString(), CMsgTxt::getMsgTxt(805));
  EXPECT_FALSE(first->getString().empty()) << "the sample set holds the arena's rules";
  rules->setRuleMsg(900, 0);
  rules->setRuleMsg(900, -3);
  EXPECT_EQ(rules->getRuleList()->getItems().size(), 5u) << "a count of 0 or less adds nothing";
  rules->setRuleMsg(810, 1);
  EXPECT_EQ(rowTags(rules).back(), 810) << "a second call appends";
}

TEST_F(RuleLayer, TitleIsTheLayoutsUntilSet) {
  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  auto* title = dynamic_cast<engine::ui::Text*>(
      engine::ui::Helper::seekWidgetByName(rules->getPanel(), "Label_2"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Rules");
  rules->setTitle("Legion battle");
  EXPECT_EQ(title->getString(), "Legion battle");
}

// Exactly one wrap width is still one line and half a unit more makes two; 2.5 widths round up to
// 3, while 3 full widths stay at 3. A width of 0 still counts as one line.
TEST_F(RuleLayer, LineCountIsTheWidthOverTheWrapRoundedUp) {
  struct Case {
    float width;
    int lines;
  };
  const float W = 1270;
  for (const Case& c : {Case{W - 1, 1}, Case{W, 1}, Case{W + 0.5f, 2}, Case{2.5f * W, 3},
                        Case{3 * W, 3}, Case{0, 1}})
    EXPECT_EQ(JJCRuleLayer::lineCount(c.width, W), c.lines) << c.width;
}

TEST_F(RuleLayer, EachTextRowIsAsHighAsItsWrappedLines) {
  // Size 36: an ASCII character is 18 wide, a line 45 high; the wrap is 1270.
  useTexts({{1, std::string(70, 'a')},     // 1260: under one line
            {2, std::string(177, 'b')},    // 3186: 2.5 lines and a bit
            {3, ""}});                     // an empty text: an empty row
  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  // The ids 1 to 4 are asked for, but only three are in the table. The missing one still gets a
  // row, with no height, just like the empty text.
  rules->setRuleMsg(1, 4);  // 4 has no text
  const std::vector<engine::ui::Widget*>& rows = rules->getRuleList()->getItems();
  ASSERT_EQ(rows.size(), 4u);
  // 70 characters are 1260 wide and fit into one line of 45. 177 are 3186 wide, about 2.51 times
  // the wrap, which makes three lines and 135. The two rows without text get 0, although
  // lineCount() gives at least 1.
  const float heights[] = {45, 135, 0, 0};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_FLOAT_EQ(rows[i]->getContentSize().width, 1270) << i;
    EXPECT_FLOAT_EQ(rows[i]->getContentSize().height, heights[i]) << i;
  }
  auto* wrapped = dynamic_cast<engine::ui::Text*>(rows[1]);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_FLOAT_EQ(wrapped->getTextAreaSize().width, 1270);
  // The label's own wrapping has to agree with the computed three lines, or the text would be cut
  // off or leave a gap in its row.
  EXPECT_EQ(wrapped->getLabelRenderer()->getLines().size(), 3u);
}

TEST_F(RuleLayer, CustomRowsStandAfterTheTextRows) {
  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  rules->setRuleMsg(805, 2);
  // Negative tags cannot be mistaken for message ids, so the custom rows stand out in the order
  // checked below.
  auto* custom = engine::ui::Widget::create();
  custom->setTag(-7);
  rules->pushBackCustomMsgItem(custom);
  auto* head = engine::ui::Widget::create();
  head->setTag(-8);
  // Index 0 puts this row before the texts, while the pushed row stays last. The null item that
  // follows adds no row.
  rules->insertCustomMsgItem(head, 0);
  rules->pushBackCustomMsgItem(nullptr);
  EXPECT_EQ(rowTags(rules), (std::vector<int>{-8, 805, 806, -7}));
}

TEST_F(RuleLayer, OnlyTheHighClassesScaleItsLengthsAndFonts) {
  struct Case {
    int resolution;
    float scale;
  };
  // The factor is 1.5 in both rounds, but class 1 must ignore it: the list is 1334 wide there and
  // 2001 in class 2.
  for (const Case& c : {Case{1, 1.f}, Case{2, 1.5f}}) {
    RESOLUTION = c.resolution;
    FSCALE = 1.5f;
    JJCRuleLayer* rules = JJCRuleLayer::create();
    ASSERT_NE(rules, nullptr);
    rules->setRuleMsg(805, 1);
    engine::ui::ListView* list = rules->getRuleList();
    EXPECT_FLOAT_EQ(list->getContentSize().width, 1334 * c.scale) << c.resolution;
    EXPECT_FLOAT_EQ(list->getContentSize().height, 600 * c.scale) << c.resolution;
    EXPECT_FLOAT_EQ(list->getPosition().x, 80 * c.scale) << c.resolution;
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 10 * c.scale) << c.resolution;
    EXPECT_FLOAT_EQ(rules->getPanel()->getContentSize().width, 1500 * c.scale) << c.resolution;
    auto* row = dynamic_cast<engine::ui::Text*>(list->getItems().front());
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->getFontSize(), 36 * c.scale) << c.resolution;
    EXPECT_FLOAT_EQ(row->getContentSize().width, 1270 * c.scale) << c.resolution;
    // The panel fits the view whatever the class: 1280 / 1920 and 720 / 1080.
    EXPECT_FLOAT_EQ(rules->getPanel()->getScale(), 2.f / 3) << c.resolution;
    // The pop-up is removed before the next round changes the class, so each one is built under
    // its own settings.
    rules->removeFromParent();
  }
}

TEST_F(RuleLayer, ClosesOnTheButtonOrOutsideAndSwallowsEveryTouch) {
  // Counts the touches that reach a node lower in the scene. As long as the pop-up is open the
  // number has to stay 0.
  int below = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&below](engine::Touch*, engine::Event*) {
    ++below;
    return true;
  };
  auto* under = engine::Node::create();
  scene->addChild(under, 0);
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, under);

  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  rules->setRuleMsg(805, 5);
  frames.step();
  // Inside the panel (1000 x 520 about the centre), off its button: stays.
  touch.tap(Vec2(640, 200));
  frames.step();
  // A touch on the panel itself neither closes the pop-up nor gets through to the node below.
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), rules);
  // Outside: goes, with its close sound once.
  touch.tap(Vec2(50, 50));
  frames.step();
  frames.step();
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), nullptr);
  EXPECT_EQ(closeSounds(), 1u);
  EXPECT_EQ(below, 0) << "nothing below the pop-up is touched";

  JJCRuleLayer* again = JJCRuleLayer::create();
  ASSERT_NE(again, nullptr);
  frames.step();
  auto* close = dynamic_cast<engine::ui::Button*>(
      engine::ui::Helper::seekWidgetByName(again->getPanel(), "close_btn"));
  ASSERT_NE(close, nullptr);
  // The button's event is sent directly with BEGAN, as a full tap would also bring the end of the
  // touch.
  again->selectEvent(close, engine::ui::Widget::TouchEventType::BEGAN);
  frames.step();
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), again) << "only an ended touch closes";
  // Both taps come before a frame runs, so the second meets a pop-up that is already closing. The
  // sound count then goes from 1 to 2 and not to 3.
  touch.tapNode(close);
  touch.tapNode(close);  // a second tap while it goes
  frames.step();
  frames.step();
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), nullptr);
  EXPECT_EQ(closeSounds(), 2u);
  EXPECT_EQ(below, 0);
  // The same point as the touch that closed the first pop-up. This time it arrives below, so the
  // earlier zeros were the pop-up's doing and not a listener that never worked.
  touch.tap(Vec2(50, 50));
  EXPECT_EQ(below, 1) << "gone, it no longer swallows";
}

TEST_F(RuleLayer, NothingWithoutARunningScene) {
  // The fixture has already started a scene, so the engine is reset to take it away. With no scene
  // to stand on, create() must give null.
  testsupport::EngineEnvironment::resetEngine();
  EXPECT_EQ(JJCRuleLayer::create(), nullptr);
}

}  // namespace
