// Unit parts: direction pictures and mirroring, turning the short way round,
// frame animations with their repeats, storage pictures, blinking, and the
// parts an entity makes from the unit table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CUnitPart.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/LogCapture.h"

namespace {

using battlekit::TestUnit;
using engine::Value;
using engine::Vec2;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Checks a unit part through the picture name, angle and status it reports while a test drives it
// step by step. Attribute lists become dictionaries shaped like unit table records, and the
// fixture hands them to initPart() with a live host that carries the part's sprites. A test then
// sets a status or an angle and mostly calls update() with fixed time steps, so the expected
// frames can be counted out. The last test takes the other route and lets an entity build its
// parts from the unit table.
engine::Dictionary* record(const Attrs& attrs) {
  auto* dict = engine::Dictionary::create();
  for (const auto& [key, value] : attrs) dict->setObject(engine::String::create(value), key);
  return dict;
}

// A part record as the unit table gives it: its attributes, and its status
// records under its own name.
engine::Dictionary* partRecord(const Attrs& attrs, const std::vector<Attrs>& statuses) {
  engine::Dictionary* part = record(attrs);
  auto* list = engine::Array::create();
  for (const Attrs& status : statuses) list->addObject(record(status));
  // The key of the status list is the value of the name attribute: a part named gun has its list
  // under gun. Without a name the list would not be attached at all.
  for (const auto& [key, value] : attrs) {
    if (key == "name") part->setObject(list, value);
  }
  return part;
}

class UnitPartTest : public battlekit::BattleTest {
 protected:
  // A second call in the same test destroys the earlier part, so the pointer returned by the first
  // call must not be used after it.
  CUnitPart* make(const Attrs& attrs, const std::vector<Attrs>& statuses) {
    host = liveUnit(kOther);
    part = std::make_unique<CUnitPart>(1);
    EXPECT_TRUE(part->initPart(partRecord(attrs, statuses), host, 3));
    return part.get();
  }
  // Sixteen directions lie 22.5 degrees apart, and a ts of 4 turns the part by 10 degrees in a
  // tick of 0.05.
  CUnitPart* sixteen(const Attrs& extra = {}) {
    Attrs attrs{{"name", "body"}, {"num", "16"}, {"ts", "4"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return make(attrs, {{{"type", "1"}, {"path", "body_%d.png"}}});
  }

  TestUnit* host = nullptr;
  std::unique_ptr<CUnitPart> part;
};

// Directions 0 to 8 have their own pictures; a direction d above 8 shows picture 16 - d flipped,
// so 12 uses 4, 9 uses 7 and 15 uses 1. GetRealDir() still gives the unmirrored d, while GetDir()
// reports the mirroring through its argument. With noflip, direction 12 asks for picture 12.
TEST_F(UnitPartTest, DirectionsOfTheSecondHalfAreMirroredUnlessNoFlip) {
  CUnitPart* p = sixteen();
  EXPECT_EQ(p->GetStatus(), STATUS_IDLE);
  EXPECT_EQ(p->getFrameName(), "body_0.png");
  ASSERT_NE(p->getMainPart(), nullptr);
  EXPECT_EQ(p->getMainPart()->getParent(), host);
  EXPECT_EQ(p->getMainPart()->getLocalZOrder(), 3);
  struct Case {
    int dir;
    const char* frame;
    bool flipped;
  };
  for (const Case& c :
       {Case{4, "body_4.png", false}, Case{8, "body_8.png", false}, Case{12, "body_4.png", true},
        Case{9, "body_7.png", true}, Case{15, "body_1.png", true}}) {
    p->setCurAngle(c.dir * 22.5f);
    EXPECT_EQ(p->getFrameName(), c.frame) << c.dir;
    EXPECT_EQ(p->getMainPart()->isFlippedX(), c.flipped) << c.dir;
    bool mirrored = false;
    EXPECT_EQ(p->GetRealDir(), c.dir);
    p->GetDir(mirrored);
    EXPECT_EQ(mirrored, c.flipped);
  }
  CUnitPart* own = sixteen({{"noflip", "true"}});
  own->setCurAngle(12 * 22.5f);
  EXPECT_EQ(own->getFrameName(), "body_12.png");
  EXPECT_FALSE(own->getMainPart()->isFlippedX());
}

TEST_F(UnitPartTest, TargetsRoundToDirectionsAndTurnTheShortWay) {
  CUnitPart* p = sixteen();
  struct Case {
    float angle, target;
  };
  // Targets snap to the nearest multiple of 22.5, and the midpoint 11.25 goes up, while 10 falls
  // back to 0.
  for (const Case& c : {Case{20, 22.5f}, Case{11.25f, 22.5f}, Case{10, 0}}) {
    p->setCurAngle(0);
    p->SetTargetDir(c.angle);
    EXPECT_FLOAT_EQ(p->getTargetDir(), c.target) << c.angle;
  }

  // Going up from 22.5 to 337.5 would take 315 degrees, going down only 45. The part adds 360 to
  // its current angle, so that 382.5 can fall steadily to 337.5 without a jump at zero.
  p->setCurAngle(22.5f);
  p->SetTargetDir(337.5f);
  EXPECT_FLOAT_EQ(p->getCurAngle(), 382.5f);
  EXPECT_FLOAT_EQ(p->getTargetDir(), 337.5f);
  // Each angle is rounded to a direction modulo 16: 372.5 is 12.5 past a full turn and gives 1,
  // 352.5 rounds up to 16 and so gives 0, and 342.5 gives 15.
  std::vector<int> dirs;
  while (!p->TurnDir()) {
    p->update(0.05f);  // ts 4: 10 degrees a tick
    dirs.push_back(p->GetRealDir());
  }
  EXPECT_EQ(dirs, (std::vector<int>{1, 0, 0, 15, 15}))
      << "372.5, 362.5, 352.5, 342.5 (passing direction 0 at 360), then the last 5 degrees";
  EXPECT_FLOAT_EQ(p->getCurAngle(), 337.5f);

  p->setCurAngle(0);
  p->SetTargetDir(90);
  p->update(0.05f);
  EXPECT_FLOAT_EQ(p->getCurAngle(), 10);
}

// With one direction there is nothing to turn through: the target is taken at once and unrounded,
// and the picture path needs no number.
TEST_F(UnitPartTest, OneDirectionFacesAtOnceWithItsOnlyPicture) {
  CUnitPart* p = make({{"name", "flag"}, {"num", "1"}}, {{{"type", "1"}, {"path", "flag.png"}}});
  p->SetTargetDir(123);
  EXPECT_FLOAT_EQ(p->getCurAngle(), 123);
  EXPECT_TRUE(p->TurnDir());
  p->SetStatus(STATUS_IDLE);
  EXPECT_EQ(p->getFrameName(), "flag.png");
}

TEST_F(UnitPartTest, AnimationsRepeatAndReturnToIdle) {
  CUnitPart* p = make({{"name", "gun"}, {"num", "1"}}, {{{"type", "1"}, {"path", "idle.png"}},
                                                        {{"type", "3"},
                                                         {"path", "fire_%d.png"},
                                                         {"action", "1"},
                                                         {"count", "3"},
                                                         {"delay", "0.1"},
                                                         {"repeat", "2"}},
                                                        {{"type", "2"},
                                                         {"path", "move_%d.png"},
                                                         {"action", "2"},
                                                         {"count", "2"},
                                                         {"delay", "0.1"},
                                                         {"repeat", "1"}},
                                                        {{"type", "7"},
                                                         {"path", "build_%d.png"},
                                                         {"action", "1"},
                                                         {"count", "2"},
                                                         {"delay", "0.1"}}});
  // Setting the status shows fire_0 before any update, so the list starts with it. Five updates
  // finish the two cycles of three frames, the sixth holds fire_2 and the seventh returns to idle.
  p->SetStatus(STATUS_FIRE);
  std::vector<std::string> frames{p->getFrameName()};
  for (int i = 0; i < 7; ++i) {
    p->update(0.1f);
    frames.push_back(p->getFrameName());
  }
  EXPECT_EQ(frames,
            (std::vector<std::string>{"fire_0.png", "fire_1.png", "fire_2.png", "fire_0.png",
                                      "fire_1.png", "fire_2.png", "fire_2.png", "idle.png"}))
      << "two cycles, the last frame held for one delay, then idle";
  EXPECT_EQ(p->GetStatus(), STATUS_IDLE);

  p->SetStatus(STATUS_MOVE);
  for (int i = 0; i < 5; ++i) p->update(0.1f);
  EXPECT_EQ(p->getFrameName(), "move_1.png") << "action 2 holds its last frame";
  EXPECT_EQ(p->GetStatus(), STATUS_MOVE);

  // This record gives no repeat, which counts as 0. Its two frames alternate, so after 41 updates,
  // an odd number, build_1 is showing.
  p->SetStatus(STATUS_UPGRADE);
  for (int i = 0; i < 41; ++i) p->update(0.1f);
  EXPECT_EQ(p->GetStatus(), STATUS_UPGRADE) << "repeat 0 loops for ever";
  EXPECT_EQ(p->getFrameName(), "build_1.png");
}

// A part without firing pictures keeps the one it has. Without death pictures it is hidden, and
// going back to idle has to show it again.
TEST_F(UnitPartTest, MissingStatusesHideOnlyForStandAndDeath) {
  CUnitPart* p = make({{"name", "hull"}, {"num", "1"}}, {{{"type", "1"}, {"path", "hull.png"}}});
  p->SetStatus(STATUS_FIRE);
  EXPECT_EQ(p->getFrameName(), "hull.png");
  EXPECT_TRUE(p->getMainPart()->isVisible());
  p->SetStatus(STATUS_DEAD);
  EXPECT_FALSE(p->getMainPart()->isVisible());
  p->SetStatus(STATUS_IDLE);
  EXPECT_TRUE(p->getMainPart()->isVisible()) << "a name without '_' shows again";
}

// Level 0 shows neither picture, 1 the half one and 2 the full one, so a change of level has to
// hide the old picture as well as show the new one.
TEST_F(UnitPartTest, StoragePicturesFollowTheLevel) {
  CUnitPart* p =
      make({{"name", "store"}, {"num", "1"}},
           {{{"type", "1"}, {"path", "s.png"}, {"half", "s_half.png"}, {"full", "s_full.png"}}});
  engine::Sprite* halfPicture = p->getHalfPart();
  engine::Sprite* fullPicture = p->getFullPart();
  ASSERT_NE(halfPicture, nullptr);
  ASSERT_NE(fullPicture, nullptr);
  EXPECT_EQ(halfPicture->getParent(), host);
  auto visible = [&](const char* frameName) {
    engine::Sprite* sprite = std::string(frameName) == "s_half.png" ? halfPicture : fullPicture;
    return sprite->isVisible();
  };
  EXPECT_FALSE(visible("s_half.png"));
  EXPECT_FALSE(visible("s_full.png"));
  p->ChangeStorage(1);
  EXPECT_TRUE(visible("s_half.png"));
  EXPECT_FALSE(visible("s_full.png"));
  p->ChangeStorage(2);
  EXPECT_FALSE(visible("s_half.png"));
  EXPECT_TRUE(visible("s_full.png"));
  p->ChangeStorage(0);
  EXPECT_FALSE(visible("s_full.png"));
  p->ChangeStorage(0);
  EXPECT_EQ(p->getStorage(), 0);
}

TEST_F(UnitPartTest, BadPatternsAndUnknownFramesAreLoggedNotRead) {
  // The capture has to exist before make(), because the bad pattern is already reported while the
  // part is set up.
  testsupport::LogCapture log;
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  CUnitPart* p =
      make({{"name", "body"}, {"num", "4"}},
           {{{"type", "1"}, {"path", "body_%s_%d.png"}}, {{"type", "2"}, {"path", "x_%d.png"}}});
  // The pattern asks for a string where only a direction number is supplied, so it is refused. The
  // part still gets a main sprite, with an empty frame name.
  EXPECT_TRUE(log.contains("format rejected: body_%s_%d.png"));
  EXPECT_EQ(p->getFrameName(), "");
  ASSERT_NE(p->getMainPart(), nullptr) << "an empty picture";
  p->SetStatus(STATUS_MOVE);
  EXPECT_TRUE(log.contains("CUnitPart::SetStatus getSpriteFrameByName fail x_0.png"));
  // Asked for again (every frame of a walk), the same missing picture is
  // not named again.
  p->SetStatus(STATUS_IDLE);
  p->SetStatus(STATUS_MOVE);
  EXPECT_EQ(log.count("getSpriteFrameByName fail x_0.png"), 1u);
}

// Stopping has to remove the tagged action and also restore the colour: without the second step
// the picture would keep whatever tint the blink had reached.
TEST_F(UnitPartTest, BlinkingTintsTheMainPictureUntilStopped) {
  CUnitPart* p = sixteen();
  p->StartBlink();
  EXPECT_NE(p->getMainPart()->getActionByTag(CUnitPart::TAG_BLINK), nullptr);
  run(0.5);
  EXPECT_LT(p->getMainPart()->getColor().r, 255);
  p->StopBlink();
  EXPECT_EQ(p->getMainPart()->getActionByTag(CUnitPart::TAG_BLINK), nullptr);
  EXPECT_EQ(p->getMainPart()->getColor().r, 255);
}

TEST_F(UnitPartTest, EntityMakesItsPartsFromTheUnitTable) {
  CUnitMgr* mgr = makeMgr();
  CEntity* own = mgr->createCombatUnit(kPlayer, 1008, 1, Vec2(0, 0), 0);
  scene->addChild(own);
  ASSERT_EQ(own->getParts().size(), 2u);
  CUnitPart* body = own->getPart("body");
  CUnitPart* gun = own->getPart("gun_a");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(own->getPart("none"), nullptr);
  ASSERT_NE(body->getColorPart(), nullptr);
  EXPECT_EQ(body->getColorPart()->getColor(), engine::Color3B(220, 20, 60)) << "own side colour";

  // Direction 4 of 16 is 4 * 22.5 = 90 degrees, which lies in the unmirrored half.
  own->setDirection(20);  // 20 mod 16 = 4
  EXPECT_FLOAT_EQ(body->getCurAngle(), 90);
  EXPECT_EQ(body->getFrameName(), "body_4.png");

  // One status reaches both parts, but each answers from its own records: body has move pictures
  // and switches, gun_a has none.
  own->setStatus(STATUS_MOVE);
  EXPECT_EQ(body->getFrameName(), "body_move_4.png");
  EXPECT_EQ(gun->getFrameName(), "gun.png") << "no move pictures: keeps its own";

  own->setSelect(true);
  EXPECT_NE(body->getMainPart()->getActionByTag(CUnitPart::TAG_BLINK), nullptr);
  own->setSelect(false);
  EXPECT_EQ(body->getMainPart()->getActionByTag(CUnitPart::TAG_BLINK), nullptr);

  own->setPropValue(CEntity::PROP_TOTAL_HP, Value(10));
  own->setDead();
  EXPECT_FALSE(body->getMainPart()->isVisible()) << "no dead pictures: the part disappears";
  EXPECT_EQ(gun->getFrameName(), "gun_dead.png");

  CEntity* foe = mgr->createCombatUnit(kOther, 1008, 1, Vec2(0, 0), 0);
  scene->addChild(foe);
  EXPECT_EQ(foe->getPart("body")->getColorPart()->getColor(), engine::Color3B::WHITE);
}

}  // namespace
