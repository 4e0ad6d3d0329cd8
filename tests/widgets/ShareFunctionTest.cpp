// The shared helpers as tables: durations, colours and points, the safe
// formatter, base64, UTF-8 counts, segment distance, blend and icon
// boundaries, the throttled sound, grey looks and the protocol error rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTestBase.h"
#include "base/CBaseLayer.h"
#include "data/Resolution.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "engine/actions/ActionInterval.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "messages/msg.pb.h"
#include "progression/VIPLayer.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"

namespace {

using widgetstest::WidgetsTest;

class ShareFunctionTest : public WidgetsTest {};

// Runs each duration through four formats. For 90061 = 86400 + 3600 + 60 + 1, t1 lists all the
// units, t2 counts whole minutes (90061 / 60 = 1501, rest 1), t3 stops after the two largest
// units, and t4 lets the hours run past 24 to 25.
TEST_F(ShareFunctionTest, DurationFormats) {
  struct Case {
    long seconds;
    std::string t1, t2, t3, t4;
  };
  // Units that are zero are left out of t1 and t3, so 3600 is just "1h" and 0 is an empty text,
  // while t2 and t4 pad with zeros. Below zero, t1 and t3 stay empty and t4 shows zero.
  const std::vector<Case> cases = {
      {3661, "1h1m1s", "61:01", "1h1m", "01:01:01"},
      {86400, "1d", "1440:00", "1d", "24:00:00"},
      {90061, "1d1h1m1s", "1501:01", "1d1h", "25:01:01"},
      {3600, "1h", "60:00", "1h", "01:00:00"},
      {59, "59s", "00:59", "59s", "00:00:59"},
      {65, "1m5s", "01:05", "1m5s", "00:01:05"},
      {6000, "1h40m", "100:00", "1h40m", "01:40:00"},
      {3725, "1h2m5s", "62:05", "1h2m", "01:02:05"},
      {0, "", "00:00", "", "00:00:00"},
      {-1, "", "00:-1", "", "00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ShareFunction::formatTime(c.seconds), c.t1);
    if (c.seconds >= 0) {
      EXPECT_EQ(ShareFunction::formatTime2(c.seconds), c.t2);
    }
    EXPECT_EQ(ShareFunction::formatTime3(c.seconds), c.t3);
    EXPECT_EQ(ShareFunction::formatTime4(c.seconds), c.t4);
  }
}

TEST_F(ShareFunctionTest, TableTextsGoThroughTheSafeFormatter) {
  testsupport::LogCapture log;
  std::string out;
  EXPECT_TRUE(ShareFunction::formatInts(CMsgTxt::getMsgTxt(37), {9, 11}, out));
  EXPECT_EQ(out, "Level 9 to 11");
  // A text from the table with conversions of its own is never handed to
  // printf: it is refused and named in the log.
  EXPECT_FALSE(ShareFunction::formatInts(CMsgTxt::getMsgTxt(990), {1}, out));
  // The output still held "Level 9 to 11" from the call before, so an empty text here shows that a
  // refusal clears it and leaves no old result behind.
  EXPECT_EQ(out, "");
  EXPECT_TRUE(log.contains("format rejected: Bad %s text %x"));
}

TEST_F(ShareFunctionTest, PointsColoursAndSizes) {
  EXPECT_EQ(ShareFunction::strToPoint("12"), engine::Vec2(12, 0));
  EXPECT_EQ(ShareFunction::strToPoint(""), engine::Vec2(0, 0));
  EXPECT_EQ(ShareFunction::pointToStr(engine::Vec2(1.5f, -2)), "1.500000,-2.000000");
  // The -1 values mark what strToColor leaves alone: it returns how many numbers it read and
  // writes only those, so "10,20" gives 2 and b keeps its -1.
  int r = -1, g = -1, b = -1;
  EXPECT_EQ(ShareFunction::strToColor("10,20", r, g, b), 2);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(ShareFunction::strToColor("x", r, g, b), 0);
  // The overload that returns a colour keeps the low eight bits of each number: 300 - 256 = 44.
  EXPECT_EQ(ShareFunction::strToColor("1,2,300"), engine::Color3B(1, 2, 44));  // cut to a byte
  EXPECT_EQ(ShareFunction::ColorToStr(engine::Color3B(255, 0, 7)), "255,0,7");
}

TEST_F(ShareFunctionTest, Base64RoundTripsAndErrors) {
  // The last input needs its length of 3 spelled out, because it begins with a zero byte and a
  // plain literal would end there. Its bytes 00 ff 10 split into the six-bit values 0, 15, 60 and
  // 16, which are the letters A, P, 8 and Q.
  const std::vector<std::string> inputs = {"",     "f",     "fo",     "foo",
                                           "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)};
  const std::vector<std::string> encoded = {"",         "Zg==",     "Zm8=",     "Zm9v",
                                            "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy", "AP8Q"};
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& in = inputs[i];
    std::string e =
        ShareFunction::base64encode(reinterpret_cast<const unsigned char*>(in.data()), in.size());
    EXPECT_EQ(e, encoded[i]);
    // Both outputs start non-empty because base64decode adds to them: the text is appended after
    // "x" and the byte count is added to 1.
    std::string out = "x";
    int count = 1;
    EXPECT_EQ(ShareFunction::base64decode(e, out, count), 0);
    EXPECT_EQ(out, "x" + in);
    EXPECT_EQ(count, 1 + static_cast<int>(in.size()));
  }
  struct Bad {
    const char* text;
    int code;
    const char* kept;  // bytes of earlier groups
  };
  // Code 1 is for a length that is no multiple of four, code 2 for a wrong character or misplaced
  // padding. Groups decoded before the bad one stay in the output, so "Zm9v!A==" keeps "foo".
  // Padding is allowed only in the last group: "Zg==Zm9v" fails at its first group and keeps
  // nothing.
  const std::vector<Bad> bad = {{"Zg=", 1, ""},  {"Zm9v!A==", 2, "foo"}, {"Zg=a", 2, ""},
                                {"Z===", 2, ""}, {"Zg==Zm9v", 2, ""},    {"=Zm9", 2, ""}};
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.text);
    std::string out;
    int count = 0;
    EXPECT_EQ(ShareFunction::base64decode(c.text, out, count), c.code);
    EXPECT_EQ(out, c.kept);
  }
}

TEST_F(ShareFunctionTest, Utf8CountAndSegmentDistance) {
  // Five bytes make three characters, as the last three bytes are a single UTF-8 sequence.
  EXPECT_EQ(ShareFunction::_calcCharCount("ab\xe4\xb8\xad"), 3);
  EXPECT_EQ(ShareFunction::_calcCharCount(""), 0);
  EXPECT_EQ(ShareFunction::_calcCharCount(nullptr), 0);
  const engine::Vec2 a(0, 0), b(10, 0);
  EXPECT_FLOAT_EQ(ShareFunction::getNearestDistance(a, b, {5, 3}), 3);   // above the middle
  // The foot of the perpendicular would lie past b, so the distance is taken to b itself: (14, 3)
  // - (10, 0) = (4, 3), length 5. The next row does the same at a with (-3, 4).
  EXPECT_FLOAT_EQ(ShareFunction::getNearestDistance(a, b, {14, 3}), 5);  // beyond b: |b - p|
  EXPECT_FLOAT_EQ(ShareFunction::getNearestDistance(a, b, {-3, 4}), 5);  // before a
  // The true distance is 0.05, yet exactly 0 is expected: a point this close to the line counts as
  // lying on it.
  EXPECT_FLOAT_EQ(ShareFunction::getNearestDistance(a, b, {10, 0.05f}), 0);
  // With both ends equal the segment has no length to project onto, so the result has to be the
  // plain distance to that point.
  EXPECT_FLOAT_EQ(ShareFunction::getNearestDistance(a, a, {3, 4}), 5);  // a point segment
}

TEST_F(ShareFunctionTest, BlendTableBoundaries) {
  using namespace engine::blend;
  const uint32_t SAT = 0x0308;
  struct Case {
    int code;
    uint32_t src, dst;
  };
  // The rows sit on both sides of each change of source factor: 12 still has ONE and 13 starts
  // SRC_COLOR, 42 has SRC_ALPHA and 43 ONE_MINUS_SRC_ALPHA, and likewise at 50/51 and 82/83. Codes
  // outside 1 to 90, here 0, 91 and -5, fall back to ONE with ONE_MINUS_SRC_ALPHA, the same pair
  // as code 7.
  const std::vector<Case> cases = {
      {1, SRC_ALPHA, ONE},
      {2, DST_COLOR, SRC_ALPHA},
      {3, ONE, ONE},
      {7, ONE, ONE_MINUS_SRC_ALPHA},
      {12, ONE, SAT},
      {13, SRC_COLOR, ONE},
      {42, SRC_ALPHA, SAT},
      {43, ONE_MINUS_SRC_ALPHA, ONE},
      {49, ONE_MINUS_SRC_ALPHA, ONE_MINUS_DST_COLOR},
      {50, ONE_MINUS_SRC_ALPHA, SAT},
      {51, DST_ALPHA, ONE},
      {82, ONE_MINUS_DST_COLOR, SAT},
      {83, SAT, ONE},
      {89, SAT, ONE_MINUS_DST_COLOR},
      {90, ONE_MINUS_DST_COLOR, SAT},
      {0, ONE, ONE_MINUS_SRC_ALPHA},
      {91, ONE, ONE_MINUS_SRC_ALPHA},
      {-5, ONE, ONE_MINUS_SRC_ALPHA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    engine::BlendFunc f = ShareFunction::getAlphaBlend(c.code);
    EXPECT_EQ(f.src, c.src);
    EXPECT_EQ(f.dst, c.dst);
  }
}

TEST_F(ShareFunctionTest, ResourceIconBoundaries) {
  // Numbered pictures count from the start of their own range, so 30 is card_10 (30 - 20), 79 is
  // gskill_39 (79 - 40), 90 is expbook_10 (90 - 80) and 104 is spirit_4 (104 - 100). The codes
  // next to a range are listed to catch a bound moved by one, and a code without a picture gives
  // an empty name.
  const std::vector<std::pair<int, std::string>> names = {{1, "zjm_hj_tb.png"},
                                                          {3, ""},
                                                          {5, "zjm_zs_tb.png"},
                                                          {15, "zjm_mhsp_tb.png"},
                                                          {16, ""},
                                                          {19, ""},
                                                          {20, "card_0.png"},
                                                          {30, "card_10.png"},
                                                          {31, "generalexp.png"},
                                                          {40, "skillslot.png"},
                                                          {41, "gskill_1.png"},
                                                          {79, "gskill_39.png"},
                                                          {80, "expbook_0.png"},
                                                          {90, "expbook_10.png"},
                                                          {91, ""},
                                                          {100, ""},
                                                          {101, "spirit_1.png"},
                                                          {104, "spirit_4.png"},
                                                          {105, ""}};
  for (const auto& n : names)
    EXPECT_EQ(ShareFunction::getResourcePicName(n.first), n.second) << n.first;

  EXPECT_NE(ShareFunction::getResourcePic(RES_OIL), nullptr);
  EXPECT_EQ(ShareFunction::getResourcePic(RES_EXP), nullptr);
  msg::resource_info res;
  // An odd start value shows that amount is left as it was when the message holds no resource.
  int amount = -7;
  EXPECT_EQ(ShareFunction::getResourcePic(res, amount), nullptr);
  EXPECT_EQ(amount, -7);
  // Gold is set but zero, so being present is not enough to be picked. Oil then wins over diamond
  // by its place in the order, not by its larger amount.
  res.set_gold(0);
  res.set_oil(30);
  res.set_diamond(5);
  engine::Sprite* icon = ShareFunction::getResourcePic(res, amount);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(amount, 30);  // the first above 0 in the order gold, steel, oil, diamond
}

TEST_F(ShareFunctionTest, SoundUnderSettingsAndThrottle) {
  EXPECT_EQ(ShareFunction::SoundPlay(0, false), 0u);
  EXPECT_EQ(ShareFunction::SoundPlay(7, false), 0u);    // empty path
  EXPECT_EQ(ShareFunction::SoundPlay(999, false), 0u);  // not in the table
  EXPECT_NE(ShareFunction::SoundPlay(101, false), 0u);
  EXPECT_EQ(audio()->callsOf("playEffect").back().path, "sound/click.mp3");  // later id wins

  // Effects off: nothing plays and sound 6's window does not start.
  SetLayer::m_gameSettings->m_bEffectSoundVolume = false;
  EXPECT_EQ(ShareFunction::SoundPlay(6, false), 0u);
  SetLayer::m_gameSettings->m_bEffectSoundVolume = true;
  // The clock has not moved since the refused call, so this play can only succeed if that call
  // left the window unstarted.
  EXPECT_NE(ShareFunction::SoundPlay(6, false), 0u);
  // At 400 ms sound 6 is still held back, and at 400 + 100 = 500 ms it plays again. The refused
  // call in between must not restart the window, or the play at 500 ms would fail too.
  env.clock().advanceMs(400);
  EXPECT_EQ(ShareFunction::SoundPlay(6, false), 0u);
  env.clock().advanceMs(100);
  EXPECT_NE(ShareFunction::SoundPlay(6, false), 0u);
  // A wall clock set back does not silence it.
  env.clock().setWallSeconds(1000);
  // Only the monotonic clock can show that time has passed here; measured by the wall clock, now
  // would lie before the last play.
  env.clock().advanceMonotonic(0.5);
  EXPECT_NE(ShareFunction::SoundPlay(6, false), 0u);
  // One play of sound 101 and three of sound 6 reached the audio engine; the refused calls
  // returned 0 without calling it.
  EXPECT_EQ(audio()->callsOf("playEffect").size(), 4u);

  EXPECT_TRUE(ShareFunction::MusicPlay(20));
  EXPECT_EQ(audio()->callsOf("playBackgroundMusic").back().path, "sound/theme.mp3");
  EXPECT_TRUE(audio()->callsOf("playBackgroundMusic").back().loop);
  SetLayer::m_gameSettings->m_bBGMSoundVolume = false;
  EXPECT_FALSE(ShareFunction::MusicPlay(20));
  // The count stays at 1, so with music switched off the engine is not called at all.
  EXPECT_EQ(audio()->callsOf("playBackgroundMusic").size(), 1u);
}

TEST_F(ShareFunctionTest, GreyProgramIsBuiltOnceAndShared) {
  engine::Sprite* a = engine::Sprite::createWithSpriteFrameName("a.png");
  engine::Sprite* b = engine::Sprite::createWithSpriteFrameName("b.png");
  engine::Node* parent = engine::Node::create();
  parent->addChild(a);
  engine::Node* inner = engine::Node::create();
  // Sprite b hangs one level deeper, under a plain node, so the helper has to walk the whole
  // subtree and not just the direct children.
  inner->addChild(b);
  parent->addChild(inner);
  ShareFunction::addNodeGray(parent);
  ASSERT_NE(a->getGLProgram(), nullptr);
  // Both sprites hold the same program object, and the single uniform update checked below shows
  // that it was set up once, not once per sprite.
  EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
  EXPECT_EQ(a->getGLProgram()->getVertexShaderName().find("gray.vsh") != std::string::npos, true);
  EXPECT_EQ(a->getGLProgram()->getAttribLocation("a_texCoord"), 2);
  EXPECT_EQ(a->getGLProgram()->getUniformUpdateCount(), 1);
  ShareFunction::removeNodeGray(parent);
  // Removing the grey look leaves the sprite with a program that is not the grey one, rather than
  // with none.
  EXPECT_EQ(a->getGLProgram()->getVertexShaderName().find("gray"), std::string::npos);
  // A null sprite is passed through as null, so callers can hand on a failed lookup.
  EXPECT_EQ(ShareFunction::addGray(nullptr), nullptr);
}

TEST_F(ShareFunctionTest, FrameAndDigitHelpers) {
  // The pointer is passed by reference: when it is null, setSpriteFrameByName makes a sprite and
  // stores it there.
  engine::Sprite* sprite = nullptr;
  ShareFunction::setSpriteFrameByName(sprite, "pzts_%d.png", 3);
  ASSERT_NE(sprite, nullptr);
  engine::Node* digits = ShareFunction::formatDigit(305, "num_%d.png");
  ASSERT_EQ(digits->getChildrenCount(), 3u);
  EXPECT_FLOAT_EQ(digits->getContentSize().width, 30);  // three synthetic 10-point digits
  // Digits are laid side by side from x = 0, so in 305 the third one starts after two widths of
  // 10, at 20.
  EXPECT_FLOAT_EQ(digits->getChildren().at(2)->getPositionX(), 20);
  // Zero still has one digit; a loop that only divides until nothing is left would make none.
  EXPECT_EQ(ShareFunction::formatDigit(0, "num_%d.png")->getChildrenCount(), 1u);
  EXPECT_EQ(ShareFunction::getFullRange("range.png")->getChildrenCount(), 4u);
  testsupport::LogCapture log;
  // An unknown name gives the zero rectangle and a line in the log, not a failure.
  EXPECT_EQ(ShareFunction::getSprite9Rect("frame"), engine::Rect::ZERO);
  EXPECT_TRUE(log.contains("UIConfig::can not find Sprite9 frame"));
}

TEST_F(ShareFunctionTest, AFrameSetByNameGetsAliasedFiltering) {
  engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("limit.png");
  ASSERT_NE(texture, nullptr);
  // The texture must start with smooth filtering, or the later checks that it is off would prove
  // nothing.
  ASSERT_TRUE(texture->isAntiAlias());
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  // Both frames are cut from one texture, and filtering belongs to the texture, not to a frame, so
  // a change made through either frame shows on the shared object.
  for (const char* name : {"sharp_1.png", "sharp_2.png"}) {
    cache->addSpriteFrame(engine::SpriteFrame::create(texture->getPath(), engine::Rect(0, 0, 4, 4)),
                          name);
  }
  // A new sprite made from the frame.
  engine::Sprite* sprite = nullptr;
  ShareFunction::setSpriteFrameByName(sprite, "sharp_%d.png", 1);
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->getTexture(), texture);
  EXPECT_FALSE(texture->isAntiAlias());
  // An existing sprite: its actions stop and it takes the frame, aliased.
  texture->setAntiAliasTexParameters();
  // The delay of 5 outlasts the test's few calls, so the action can only be gone because the
  // helper stopped it.
  sprite->runAction(engine::DelayTime::create(5));
  engine::Sprite* same = sprite;
  ShareFunction::setSpriteFrameByName(sprite, "sharp_%d.png", 2);
  EXPECT_EQ(sprite, same);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("sharp_2.png"));
  EXPECT_FALSE(texture->isAntiAlias());
  // The frame cache is a singleton, so the names added here are taken out again before other tests
  // look frames up.
  cache->removeSpriteFrameByName("sharp_1.png");
  cache->removeSpriteFrameByName("sharp_2.png");
}

TEST_F(ShareFunctionTest, ClassScalesApplyFromClassTwo) {
  struct Row {
    int resolution;
    float ui, unit;
  };
  // The two scales differ on purpose, so a mix-up between uiScale and unitScale would show.
  FSCALE = 1.5f;
  FSCALE_UNIT = 1.25f;
  // Classes 0 and 1 ignore both scales and give 1; classes 2 and 3 return them as set.
  for (const Row& r : {Row{0, 1, 1}, Row{1, 1, 1}, Row{2, 1.5f, 1.25f}, Row{3, 1.5f, 1.25f}}) {
    RESOLUTION = r.resolution;
    EXPECT_FLOAT_EQ(uiScale(), r.ui) << r.resolution;
    EXPECT_FLOAT_EQ(unitScale(), r.unit) << r.resolution;
  }
  // The sample configuration's class 2 takes the sample UI table's scales.
  FSCALE = FSCALE_UNIT = 0;
  // Both scales were zeroed just above, so values above zero after this call must have come from
  // the sample table.
  useSampleClass();
  EXPECT_GT(uiScale(), 1.0f);
  EXPECT_FLOAT_EQ(uiScale(), FSCALE);
  EXPECT_GT(unitScale(), 0.0f);
  EXPECT_FLOAT_EQ(unitScale(), FSCALE_UNIT);
}

TEST_F(ShareFunctionTest, FontsScaleByTheResolutionClass) {
  auto* root = engine::ui::Text::create("a", "", 20);
  auto* inner = engine::ui::Text::create("b", "", 30);
  // The odd size makes the cut visible: 21 * 1.5 = 31.5 becomes 31, while the label's 30 * 1.5 =
  // 45 is whole anyway. The field sits below inner, so reaching it also proves that the walk goes
  // deeper than one level.
  auto* field = engine::ui::TextField::create("p", "", 21);
  root->addChild(inner);
  inner->addChild(field);
  // RESOLUTION and FSCALE are globals that other code reads, so their values are kept and put back
  // below.
  const int savedResolution = RESOLUTION;
  const float savedScale = FSCALE;
  RESOLUTION = 1;
  FSCALE = 1.5f;
  ShareFunction::scaleUIEditWordsSizeByResolution(root, 1);
  EXPECT_FLOAT_EQ(inner->getFontSize(), 30);  // low class: unchanged
  RESOLUTION = 2;
  ShareFunction::scaleUIEditWordsSizeByResolution(root, 2);
  EXPECT_FLOAT_EQ(inner->getFontSize(), 45);
  EXPECT_FLOAT_EQ(field->getFontSize(), 31);  // whole sizes for text fields
  EXPECT_FLOAT_EQ(root->getFontSize(), 20);   // only the descendants
  // This has to run before the globals are put back, because the label takes its scale of 1.5 from
  // FSCALE while class 2 is set.
  engine::LabelAtlas* digits = ShareFunction::getPicNum("120", true);
  RESOLUTION = savedResolution;
  FSCALE = savedScale;
  ASSERT_NE(digits, nullptr);
  EXPECT_FLOAT_EQ(digits->getScale(), 1.5f);
  EXPECT_EQ(digits->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  // A null root is accepted and does nothing.
  ShareFunction::scaleUIEditWordsSizeByResolution(nullptr, 0);
}

TEST_F(ShareFunctionTest, LayerLookupByTag) {
  auto* layer = engine::Layer::create();
  scene->addChild(layer, 0, LAYER_TAG_SHOP);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_SHOP), layer);
  // A tag that no layer carries gives null; the lookup does not create the layer.
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TASK), nullptr);
}

// ---- protocolError rows ---------------------------------------------------------

class ProtocolErrorTest : public WidgetsTest {};

TEST_F(ProtocolErrorTest, SessionRestartOnce0point1sLater) {
  auto* screen = engine::Layer::create();
  screen->retain();  // kept to look at after its removal
  scene->addChild(screen, 0, LAYER_TAG_SHOP);
  auto* chat = engine::Layer::create();
  scene->addChild(chat, 0, LAYER_TAG_CHAT);
  testsupport::LogCapture log;
  ShareFunction::protocolError(2005, "", 0);
  // A second error arrives while the first restart is still waiting, and it must not schedule
  // another.
  ShareFunction::protocolError(2005, "again", 0);  // the same frame: still one restart
  frames.advance(0.05);
  EXPECT_EQ(screen->getParent(), scene);
  // 0.05 + 0.1 = 0.15 s have now passed, beyond the delay of 0.1 s; the check before this step
  // shows that the screen was still there at 0.05 s.
  frames.advance(0.1);
  EXPECT_EQ(screen->getParent(), nullptr);
  EXPECT_EQ(chat->getParent(), scene);   // the chat panel stays
  EXPECT_EQ(texts->getParent(), scene);  // the tables stay
  // The extra second gives a wrongly scheduled second restart time to run, so the count of 1 below
  // means something.
  frames.advance(1);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  screen->release();
}

TEST_F(ProtocolErrorTest, RechargeOfferAndFixedTexts) {
  // This code brings its own text: the server's "ignored" must not appear, and the button's
  // caption changes to offer a recharge.
  ShareFunction::protocolError(3004, "ignored", 0);
  auto* tips = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  auto* desc =
      dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips, "desc_lab"));
  auto* caption =
      dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips, "txt_lab"));
  EXPECT_EQ(desc->getString(), "Not enough diamonds");
  EXPECT_EQ(caption->getString(), "Recharge");
  EXPECT_TRUE(engine::ui::Helper::seekWidgetByName(tips, "go_on_battle")->isVisible());

  // The prompts: one per 1.5 s, so each row gets its own moment.
  const std::vector<std::pair<int, int>> prompts = {{4005, 330}, {4008, 317}, {4009, 318},
                                                    {4010, 319}, {4011, 320}, {4012, 316}};
  for (const auto& p : prompts) {
    SCOPED_TRACE(p.first);
    // Without this step the prompt's own limit would swallow every row after the first.
    env.clock().advanceMs(1500);
    ShareFunction::protocolError(p.first, "", 0);
    auto* engineFrames = engine::SpriteFrameCache::getInstance();
    // The frame cache records names it could not find, so the newest entry tells which picture the
    // prompt asked for: code 4005 has to ask for pzts_330.png.
    EXPECT_EQ(engineFrames->getMissedNames().back(),
              ShareFunction::formatInt("pzts_%d.png", p.second));
  }
}

TEST_F(ProtocolErrorTest, ServerTextEmptyTextAndNothing) {
  // Zero and negative codes open no dialog, even when a text comes with them.
  ShareFunction::protocolError(0, "fine", 0);
  ShareFunction::protocolError(-3, "odd", 0);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);

  ShareFunction::protocolError(1234, "Name taken", 5);
  auto* tips = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  // The dialog goes one above the order passed in: 5 + 1 = 6.
  EXPECT_EQ(tips->getLocalZOrder(), 6);
  auto text = [&](const char* name) {
    return dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips, name))
        ->getString();
  };
  EXPECT_EQ(text("title_lab"), "Error");
  EXPECT_EQ(text("desc_lab"), "Name taken");

  testsupport::LogCapture log;
  // With no text from the server the dialog shows the bare code in brackets, and the log notes
  // which code had none.
  ShareFunction::protocolError(77, "", 0);
  auto* generic = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  // The lookup by tag now finds another dialog, so the second error built its own instead of
  // changing the text of the first.
  ASSERT_NE(generic, tips);
  EXPECT_EQ(
      dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(generic, "desc_lab"))
          ->getString(),
      "(77)");
  EXPECT_TRUE(log.contains("protocolError 77 without text"));
}

TEST_F(ProtocolErrorTest, RechargePageKeepsBaseAndChatWithoutCreatingChat) {
  auto* screen = engine::Layer::create();
  scene->addChild(screen, 0, LAYER_TAG_SHOP);
  auto* other = engine::Layer::create();
  scene->addChild(other, 0, LAYER_TAG_TASK);
  // The test holds its own reference to both layers, as the scene's removal could otherwise free
  // them before their parents are checked.
  screen->retain();  // kept to look at after their removal
  other->retain();
  ShareFunction::openRechargePage();
  auto* vip = dynamic_cast<VIPLayer*>(scene->getChildByName("VIPLayer"));
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->getType(), VIPLayer::TYPE_RECHARGE);
  EXPECT_EQ(screen->getParent(), scene);  // removal waits for the action step
  // The screens are removed by an action, which needs frames to run; right after the call they are
  // still attached.
  frames.step();
  frames.step();
  EXPECT_EQ(screen->getParent(), nullptr);
  EXPECT_EQ(other->getParent(), nullptr);
  // Asking for the chat panel in order to spare it must not bring one into being, so the tag has
  // to stay empty.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_CHAT), nullptr);  // none was made
  EXPECT_EQ(texts->getParent(), scene);
  EXPECT_EQ(vip->getParent(), scene);
  screen->release();
  other->release();
}

}  // namespace
