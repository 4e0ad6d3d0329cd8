// Weapons and bullets: launch timing, the flights and their hit tests, single
// and area impacts with their damage, heal and effect rules, the generals'
// bonuses, and shooters and targets that leave while a bullet flies.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CWeapon.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "battlesim/WeaponOwner.h"
#include "data/CAnimationConfig.h"
#include "data/CWeaponConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "widgets/CAnimation.h"

namespace {

using engine::Value;
using engine::Vec2;

// Weapons: 1 still head (instant reach), 2 three delayed animated bullets,
// 3 straight 100 pt/s animated bullet 20 wide, 4 drop, 5 sweep, 6 curve,
// 7 blast, 8 no bullets. Status 4 of every weapon shows animation 7.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig>
  <Weapon id="1"><Status type="3" pos="0" animation="5" sound="12"/><Status type="4" animation="7"/>
    <Bullet type="4" speed="2000"/></Weapon>
  <Weapon id="2"><Status type="4" animation="7"/>
    <Bullet type="4" speed="0" delay="0.2" animation="9"/>
    <Bullet type="4" speed="0" delay="0.2" animation="9"/>
    <Bullet type="4" speed="0" delay="0.2" animation="9"/></Weapon>
  <Weapon id="3"><Status type="4" animation="7"/>
    <Bullet type="0" speed="100" animation="9" size="20,4"/></Weapon>
  <Weapon id="4"><Status type="4" animation="7"/><Bullet type="2" speed="100"/></Weapon>
  <Weapon id="5"><Status type="4" animation="7"/><Bullet type="6" speed="1000" time="5"/></Weapon>
  <Weapon id="6"><Status type="4" animation="7"/><Bullet type="1" speed="200"/></Weapon>
  <Weapon id="7"><Status type="4" animation="7"/><Bullet type="5" animation="11"/></Weapon>
  <Weapon id="8"><Status type="3" sound="4"/></Weapon>
</WeaponConfig>
)";

// Weapon 2 again with other entries, for a table loaded anew, and an entry
// with every value a bullet reads.
const char* kOtherWeapons = R"(<?xml version="1.0"?>
<WeaponConfig>
  <Weapon id="1"><Status type="3" sound="14"/><Bullet type="4" speed="2000"/></Weapon>
  <Weapon id="2"><Status type="3" sound="6"/><Status type="4" animation="7"/>
    <Bullet type="0" speed="50" delay="0.4" pos="3"/>
    <Bullet type="2" speed="75" time="1.5"/></Weapon>
  <Weapon id="9"><Bullet type="3" speed="12.5" time="0.25" delay="0.125" pos="2" animation="9"
    blend="2" scale="1.5,0.5" size="20,4" path="shell.png">
    <Particle path="fx/trail.plist" offset="3,-4"/></Bullet>
    <Bullet type="1" scale="2" size="" path=""/></Weapon>
</WeaponConfig>
)";

// Animations: 5 (fire) and 7 (impact) stay after their one run, 9 loops, 11
// runs once (0.1 s) and goes.
const char* kAnimations = R"(<AnimationConfig>
  <Animation id="5" name="burst" path="effect/fx" stay="1"/>
  <Animation id="7" name="burst" path="effect/fx" stay="1"/>
  <Animation id="9" name="spin" path="effect/fx"/>
  <Animation id="11" name="burst" path="effect/fx" stay="0"/>
</AnimationConfig>
)";
// Animations 5, 7 and 11 play "burst": 6 frames at 60 a second last 0.1 s and then end. Animation
// 9 plays "spin", which loops, so a bullet that carries it gets no natural end from it.
const char* kArmatures = R"({
  "armatures": [
    {"name": "burst", "width": 40, "height": 40, "frameRate": 60,
     "movements": [{"name": "play", "frames": 6, "loop": false}]},
    {"name": "spin", "width": 40, "height": 40, "frameRate": 60,
     "movements": [{"name": "turn", "frames": 6, "loop": true}]}
  ]
}
)";

// Keeps the shows in call order as (camp, skill id, general id) tuples. useSkill gives a general
// the id 500 + skill id, so skill 4 of the player's camp is logged as (kPlayer, 4, 504).
struct ShowLog : GeneralSkillShowImpl {
  void addSkillShow(int camp, int skillId, int gid) override {
    shows.emplace_back(camp, skillId, gid);
  }
  std::vector<std::tuple<int, int, int>> shows;
};

// A shooter that counts its shots as the unit classes do.
class Shooter : public battlekit::TestUnit {
 public:
  // The unit comes back autoreleased and not yet on the map. A test that lets frames run has to
  // hand it to the map with addUnit first, which keeps it alive.
  static Shooter* make(int camp, int type = UNIT_TANK) {
    auto* s = new Shooter();
    s->init(camp, 1001, 0, 1);
    s->setPropValue(PROP_TOTAL_HP, Value(100));
    s->setPropValue(PROP_UNIT_TYPE, Value(type));
    s->setPropValue(PROP_GROUND_ATK, Value(10));
    s->autorelease();
    return s;
  }
  // The tests call this by hand before each firing() whose number matters, because the count
  // belongs to the unit and not to the weapon.
  void shot() { countFire(); }
};

// A target with a diamond outline around its position.
class Outlined : public battlekit::TestUnit {
 public:
  static Outlined* make(int camp) {
    auto* o = new Outlined();
    o->init(camp, 1003, 0, 1);
    o->setPropValue(PROP_TOTAL_HP, Value(100));
    o->autorelease();
    return o;
  }
  // Assigns to the caller's list, so whatever the list held before is replaced. Compare Appending,
  // which leaves the old points in place.
  bool getVecPoints(std::vector<Vec2>& out) override {
    const Vec2 p = getPosition();
    out = {p + Vec2(-50, 0), p + Vec2(0, 50), p + Vec2(50, 0), p + Vec2(0, -50)};
    return true;
  }
};

// A target whose outline is added to what the caller passes, as a building's is.
class Appending : public battlekit::TestUnit {
 public:
  static Appending* make(int camp) {
    auto* a = new Appending();
    a->init(camp, 1003, 0, 1);
    a->setPropValue(PROP_TOTAL_HP, Value(100));
    a->autorelease();
    return a;
  }
  // Only adds its four corners. A caller that reuses one list has to empty it between calls, or
  // the corners of an earlier position stay in the outline.
  bool getVecPoints(std::vector<Vec2>& out) override {
    const Vec2 p = getPosition();
    for (const Vec2& corner : {Vec2(-50, 0), Vec2(0, 50), Vec2(50, 0), Vec2(0, -50)}) {
      out.push_back(p + corner);
    }
    return true;
  }
};

// The entry's values read the plain way, one text at a time.
void expectReadEntryHoldsItsTexts(const BulletEntry& values, engine::Dictionary* entry) {
  // A missing dictionary and a missing key both read as an empty text, so the same lambda also
  // serves an entry that has no Particle element.
  auto text = [](engine::Dictionary* d, const char* key) {
    engine::String* s = d != nullptr ? d->valueForKey(key) : nullptr;
    return s != nullptr ? s->getString() : std::string();
  };
  auto number = [&](const char* key) { return engine::String::toFloat(text(entry, key)); };
  auto whole = [&](const char* key) { return engine::String::toInt(text(entry, key)); };
  // The pair counts only when both numbers parse. "1.5,0.5" sets has, while "2" parses one number
  // and an empty text none, and both leave has false.
  auto pair = [&](const char* key, bool& has, float& x, float& y) {
    const std::string t = text(entry, key);
    has = !t.empty() && std::sscanf(t.c_str(), "%f,%f", &x, &y) == 2;
  };
  // The record must refer to the very dictionary it was read from, so the pointers are compared
  // and not the contents.
  EXPECT_EQ(values.entry, entry);
  EXPECT_EQ(values.type, whole("type"));
  EXPECT_EQ(values.speed, number("speed"));
  EXPECT_EQ(values.time, number("time"));
  EXPECT_EQ(values.delay, number("delay"));
  EXPECT_EQ(values.pos, whole("pos"));
  EXPECT_EQ(values.animation, whole("animation"));
  EXPECT_EQ(values.blend, whole("blend"));
  // Both pairs share x and y. A text such as "2" may write x and still leave has false, so the
  // numbers are compared only under has.
  bool has = false;
  float x = 0;
  float y = 0;
  pair("scale", has, x, y);
  EXPECT_EQ(values.hasScale, has);
  if (has) {
    EXPECT_EQ(Vec2(values.scaleX, values.scaleY), Vec2(x, y));
  }
  pair("size", has, x, y);
  EXPECT_EQ(values.hasSize, has);
  if (has) {
    EXPECT_EQ(Vec2(values.sizeX, values.sizeY), Vec2(x, y));
  }
  EXPECT_EQ(values.path, text(entry, "path"));
  // Without a Particle child the cast gives null, and the two particle texts below must then be
  // empty.
  auto* particle = dynamic_cast<engine::Dictionary*>(entry->objectForKey("Particle"));
  EXPECT_EQ(values.particle, particle);
  EXPECT_EQ(values.particlePath, text(particle, "path"));
  EXPECT_EQ(values.particleOffset, text(particle, "offset"));
}

// Level 1 matches the level of the skill rows that the tests load, so the bonus finds its row.
msg::general_skill_info skill(int id) {
  msg::general_skill_info info;
  info.set_id(id);
  info.set_level(1);
  return info;
}

class WeaponBulletTest : public battlekit::BattleTest {
 protected:
  WeaponBulletTest() {
    map = makeMap();
    mgr = makeMgr();
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(kWeapons, "weapon.xml"));
    // The weapon table is known by its tag in the scene; loadWeapons takes the old one out by the
    // same number.
    table->setTag(2);
    scene->addChild(table);
    // The scene now holds the table, so the reference from new is given up and the table goes when
    // the scene drops it.
    table->release();
    // Both files have to be written before the create() below, since the animation settings are
    // wanted from then on. The path "effect/fx" of the settings leads to fx.ExportJson.
    env.writable().write("config/animation.xml", kAnimations);
    env.writable().write("effect/fx.ExportJson", kArmatures);
    CAnimationConfig* animations = CAnimationConfig::create();
    EXPECT_NE(animations, nullptr);
    if (animations != nullptr) scene->addChild(animations);
    // This is state of the class, not of one bullet, so it is set back for each test to keep one
    // test's shots from affecting the next.
    CBullet::resetBulletCount();
    // Units are placed by offsets from this point, which keeps the distances in the tests in plain
    // map points.
    origin = map->convertTileToMapCoord(Vec2(20, 20));
    // The rows only define the skills. A skill takes effect once useSkill gives it to a camp.
    loadGeneralSkills({{4, 1, 10, 3}, {17, 1, 50, 1}, {6, 1, 7, 3}, {8, 1, 100, 80}});
  }

  // Puts a weapon table loaded from `text` in place of the current one.
  CWeaponConfig* loadWeapons(const char* text) {
    // The old table leaves first, so tag 2 names one child at a time. The returned pointer is
    // borrowed from the scene and is good until the next call.
    scene->removeChildByTag(2);
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(text, "weapon.xml"));
    table->setTag(2);
    scene->addChild(table);
    table->release();
    return table;
  }
  // The weapon must exist in the table, as its bullet array is used without a null check. An
  // element that is not a dictionary comes back as null.
  static engine::Dictionary* entryOf(CWeaponConfig* table, int weapon, size_t i) {
    return dynamic_cast<engine::Dictionary*>(table->getWeaponBullet(weapon)->getObjectAtIndex(i));
  }

  CEntity* unit(int camp, Vec2 offset, int hp = 100, int nameId = 1001) {
    CEntity* e = mgr->createCombatUnit(camp, nameId, 1, origin + offset, 0);
    // Setting the total HP also fills the current HP, so a unit made here starts at full health. A
    // test that needs a wounded unit calls setCurrentHp afterwards.
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    e->setPropValue(CEntity::PROP_GROUND_ATK, Value(10));
    return e;
  }
  CWeapon* weaponOn(CEntity* shooter, int id) {
    // The weapon becomes a child of its shooter, which then keeps it alive. One shooter may carry
    // several, and some tests add a second weapon to the same unit.
    CWeapon* w = CWeapon::createWeapon(id);
    shooter->addChild(w);
    return w;
  }
  // Lists the bullets in child order, which for bullets of equal z order is the order of firing.
  // The pointers are not retained: a test that reads a bullet after its impact must retain it
  // before running frames.
  std::vector<CBullet*> bullets() const {
    std::vector<CBullet*> out;
    for (engine::Node* n : map->getMapNode()->getChildrenView()) {
      if (auto* b = dynamic_cast<CBullet*>(n)) out.push_back(b);
    }
    return out;
  }
  // Skill rows (level 1): 4 +10 every 3rd shot, 17 reflects 50 % on every
  // hit, 6 burns 7 a second for 3 s, 8 splashes always within 80.
  void useSkill(int camp, int id) {
    // The general's id is derived from the skill's, 508 for skill 8, so a logged show can be
    // traced to the skill that caused it.
    GeneralSkillImpl::getGSkillImpl()->addSkill(skill(id), camp, 500 + id);
  }
  // Animations `id` under `parent`, in child order.
  static std::vector<CAnimation*> animationsOf(engine::Node* parent, int id) {
    std::vector<CAnimation*> out;
    for (engine::Node* n : parent->getChildrenView()) {
      auto* a = dynamic_cast<CAnimation*>(n);
      if (a != nullptr && a->getAnimationId() == id) out.push_back(a);
    }
    return out;
  }
  // Impact animations stay on the map after their run, so this number adds up over a test. A test
  // with earlier impacts compares it with a value taken before.
  int impacts() const { return static_cast<int>(animationsOf(map->getMapNode(), 7).size()); }
  // A delayed bullet is on the map from the moment of firing but gets its animation 9 only when it
  // leaves. Counting bullets that carry the animation therefore counts departures.
  int launched() const {
    int n = 0;
    for (CBullet* b : bullets()) n += !animationsOf(b, 9).empty();
    return n;
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
  Vec2 origin;
};

TEST_F(WeaponBulletTest, BulletsOfOneShotLeaveOneAfterAnother) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(100, 0));
  // The last two arguments are the amount, where a negative one heals, and the radius for area
  // shots. A single shot passes 0 as its radius.
  weaponOn(shooter, 2)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  ASSERT_EQ(bullets().size(), 3u);
  for (CBullet* b : bullets()) EXPECT_EQ(b->getLocalZOrder(), 2000);
  // The delays add up along the weapon's entries, so the bullets leave at 0.2, 0.4 and 0.6 s. The
  // checks fall midway between these times, where a frame more or less changes nothing.
  const std::vector<std::pair<double, int>> schedule = {{0.1, 0}, {0.3, 1}, {0.5, 2}, {0.7, 3}};
  double now = 0;
  for (const auto& [at, count] : schedule) {
    // run takes a length of time and not a point in time, hence the difference: from 0.1 to 0.3 it
    // runs 0.2 s.
    run(at - now);
    now = at;
    EXPECT_EQ(launched(), count) << "at " << at << " s";
  }
}

TEST_F(WeaponBulletTest, DamageAgainstDefenceWithItsMinimumAndHeals) {
  struct Case {
    float damage;
    int defence;
    int startHp;
    int expectedHp;
  };
  const std::vector<Case> cases = {
      {35.9f, 40, 100, 99},  // below the defence: the minimum of 1
      {0.0f, 0, 100, 99},    // 0 is no heal
      {50.0f, 10, 100, 60},  // 50 - 10
      {-20.0f, 0, 50, 70},   // heals 20
      {-0.5f, 0, 50, 49},    // truncated toward zero: 0, a hit of 1
  };
  // Every case gets a new pair of units, so the hit count starts from 0 and no HP carries over.
  for (const Case& c : cases) {
    CEntity* shooter = unit(kPlayer, Vec2(0, 0));
    CEntity* target = unit(kOther, Vec2(60, 0));
    target->setPropValue(CEntity::PROP_DEFENSE, Value(c.defence));
    // Starting below the total of 100 leaves room for the heal: 50 + 20 gives 70, which a full
    // unit could not show.
    target->setCurrentHp(c.startHp);
    weaponOn(shooter, 1)
        ->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, c.damage, 0);
    run(0.2);
    EXPECT_EQ(target->getCurrentHp(), c.expectedHp) << "damage " << c.damage;
    // A heal is not counted as a hit, while a hit reduced to the minimum of 1 is.
    EXPECT_EQ(target->getHitTimes(), c.expectedHp > c.startHp ? 0 : 1) << "damage " << c.damage;
    mgr->removeUnit(shooter);
    mgr->removeUnit(target);
    run(0.05);
  }
}

TEST_F(WeaponBulletTest, AreaHealSparesTheShooterAndHostilesAreaShotMayHitNobody) {
  CEntity* healer = unit(kPlayer, Vec2(0, 0));
  CEntity* friendly = unit(kPlayer, Vec2(20, 0));
  CEntity* hostile = unit(kOther, Vec2(0, 20));
  CEntity* far = unit(kPlayer, Vec2(400, 0));
  // All four start wounded at 40, so a heal given to the wrong unit would show.
  for (CEntity* e : {healer, friendly, hostile, far}) e->setCurrentHp(40);
  // The healer is 20 points and the hostile about 28 from the aimed unit, both inside the radius
  // of 100. They are left out by the rules on shooter and camp, whereas the far friend is left out
  // by its distance of 380.
  weaponOn(healer, 1)->firing(EFFECT_DAMAGE, healer, 0, friendly, CEntity::RANGE_AREA, -30, 100);
  run(0.2);
  EXPECT_EQ(friendly->getCurrentHp(), 70);
  EXPECT_EQ(healer->getCurrentHp(), 40) << "never the shooter itself";
  EXPECT_EQ(hostile->getCurrentHp(), 40);
  EXPECT_EQ(far->getCurrentHp(), 40);

  // Only friends in range: the damage shot hurts nobody but still shows its impact.
  const int before = impacts();
  // Only the aimed unit lies within 50 of the aim point, and it is on the shooter's own side, so
  // the damage finds nobody to hurt.
  weaponOn(healer, 1)->firing(EFFECT_DAMAGE, healer, 0, far, CEntity::RANGE_AREA, 30, 50);
  ASSERT_EQ(bullets().size(), 1u);
  CBullet* shot = bullets()[0];
  // The bullet leaves the map after its impact. The extra reference keeps it readable until the
  // release at the end of the test.
  shot->retain();
  run(0.5);  // 400 points at 2000 pt/s
  EXPECT_EQ(far->getCurrentHp(), 40);
  EXPECT_TRUE(shot->isHit());
  // isHit tells that the flight ended in an impact, not that a unit was struck; the list of struck
  // units can still be empty.
  EXPECT_TRUE(shot->getHitIDs().empty());
  const std::vector<CAnimation*> shown = animationsOf(map->getMapNode(), 7);
  EXPECT_EQ(static_cast<int>(shown.size()), before + 1);
  if (!shown.empty()) {
    EXPECT_EQ(shown.back()->getPosition(), shot->getCurPos());
    EXPECT_EQ(shown.back()->getLocalZOrder(), 2000);
  }
  shot->release();
}

TEST_F(WeaponBulletTest, StraightBulletHitsAnOutlineEdgeBeforeTheAimPoint) {
  Shooter* shooter = Shooter::make(kPlayer);
  shooter->setPosition(origin, false);
  map->addUnit(shooter, 0);
  Outlined* target = Outlined::make(kOther);
  target->setPosition(origin + Vec2(300, 0), false);
  map->addUnit(target, 0);
  weaponOn(shooter, 3)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  CBullet* shot = bullets().at(0);
  shot->retain();
  // After 2 s the bullet has flown about 200 points, short of the 240 at which it comes within 10
  // of the corner at x 250.
  run(2.0);
  EXPECT_FALSE(shot->isHit());
  run(0.5);  // the head moves 5 points a frame; the outline's left corner is at x 250
  // With steps of 5 points the bullet first comes within reach somewhere from 240 to 245. The nose
  // offset of 10 then puts it between 250 and 255, so the check below uses the middle, 252.5, and
  // half a step.
  EXPECT_TRUE(shot->isHit());
  // Within w / 2 = 10 of the corner, then moved on by the nose offset.
  EXPECT_NEAR(shot->getCurPos().x - origin.x, 252.5f, 2.51f);
  EXPECT_NEAR(shot->getCurPos().y, origin.y, 0.01f);
  shot->release();
}

TEST_F(WeaponBulletTest, StraightBulletMeetsTheOutlineOfItsMovedTarget) {
  // Each step asks the target for its outline anew: one that moved away is
  // met where it is now, not where it stood before.
  Shooter* shooter = Shooter::make(kPlayer);
  shooter->setPosition(origin, false);
  map->addUnit(shooter, 0);
  // This target appends its corners, so points kept from an earlier step would still hold the
  // corner at x 250 and end the flight there.
  Appending* target = Appending::make(kOther);
  target->setPosition(origin + Vec2(300, 0), false);
  map->addUnit(target, 0);
  weaponOn(shooter, 3)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  CBullet* shot = bullets().at(0);
  shot->retain();
  run(0.5);
  EXPECT_FALSE(shot->isHit());
  target->setPosition(origin + Vec2(600, 0), false);
  // After 5 s in all the bullet is about 500 points out, beyond the old outline but short of 540,
  // where it comes within reach of the new corner at x 550.
  run(4.5);  // past the corner the target left at x 250
  EXPECT_FALSE(shot->isHit());
  // The total of 6.5 s allows 650 points, well past the 540 needed. The expected place follows as
  // in the test before: 540 to 545 plus the nose offset of 10.
  run(1.5);
  EXPECT_TRUE(shot->isHit());
  EXPECT_NEAR(shot->getCurPos().x - origin.x, 552.5f, 2.51f);
  shot->release();
}

TEST_F(WeaponBulletTest, BulletEntryReadOnceHoldsWhatItsTextsSay) {
  CWeaponConfig* table = loadWeapons(kOtherWeapons);
  // Weapon 9 covers the extremes: its first entry sets every value, its second has a one-number
  // scale and an empty size and path. Weapon 2 has entries where most values are absent.
  for (int weapon : {2, 9}) {
    for (size_t i = 0; i < table->getWeaponBullet(weapon)->count(); ++i) {
      SCOPED_TRACE(testing::Message() << "weapon " << weapon << " entry " << i);
      engine::Dictionary* entry = entryOf(table, weapon, i);
      std::shared_ptr<const BulletEntry> values = BulletEntry::read(entry);
      ASSERT_NE(values, nullptr);
      expectReadEntryHoldsItsTexts(*values, entry);
    }
  }
  // No entry gives no record, rather than a record filled with defaults.
  EXPECT_EQ(BulletEntry::read(nullptr), nullptr);
}

TEST_F(WeaponBulletTest, WeaponReadsItsEntriesOnceUntilTheTableGivesOthers) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(100, 0));
  CWeapon* w = weaponOn(shooter, 2);
  auto fire = [&] {
    w->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  };
  fire();
  // This is a copy of the shared pointers, which keeps the first records alive. A record read anew
  // can then not reuse a freed address and pass for the old one in the comparison below.
  const std::vector<std::shared_ptr<const BulletEntry>> first = w->getBulletEntrys();
  ASSERT_EQ(first.size(), 3u);
  fire();
  ASSERT_EQ(w->getBulletEntrys().size(), 3u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(w->getBulletEntrys()[i], first[i]) << "entry " << i << " read once";
  }
  const std::vector<CBullet*> shots = bullets();
  ASSERT_EQ(shots.size(), 6u);
  // Both shots use the same three records in order, so the fifth bullet (i = 4) has the second
  // entry.
  for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i]->getEntry(), first[i % 3].get());

  CWeapon* sounding = weaponOn(shooter, 1);
  EXPECT_EQ(sounding->getSoundByStatus(CWeapon::STATUS_WEAPON_FIRE), 12);

  // A table loaded anew gives other records: the weapons read them.
  CWeaponConfig* table = loadWeapons(kOtherWeapons);
  // Neither weapon was made again or fired since the change, so asking for a sound must by itself
  // notice the new table.
  EXPECT_EQ(w->getSoundByStatus(CWeapon::STATUS_WEAPON_FIRE), 6);
  EXPECT_EQ(sounding->getSoundByStatus(CWeapon::STATUS_WEAPON_FIRE), 14);
  fire();
  // The weapon had three entries in the old table and has two in this one; the third must not
  // linger.
  ASSERT_EQ(w->getBulletEntrys().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i);
    expectReadEntryHoldsItsTexts(*w->getBulletEntrys()[i], entryOf(table, 2, i));
  }
  const std::vector<CBullet*> now = bullets();
  // No frames have run, so the six earlier bullets are still on the map and the two new ones
  // follow them at 6 and 7.
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now[6]->getType(), BULLET_STRAIGHT);
  EXPECT_EQ(now[6]->getEntry(), w->getBulletEntrys()[0].get());
  EXPECT_EQ(now[7]->getType(), BULLET_DROP);
  EXPECT_EQ(now[7]->getTime(), 1.5f);
}

TEST_F(WeaponBulletTest, WeaponOwnerOfAnEntityIsItsCrossCast) {
  // Kinds: test units without the interface, a tank, an air and a blast
  // unit, a turret and a plain building: more classes than are remembered.
  const std::vector<CEntity*> kinds = {
      Shooter::make(kPlayer),
      unit(kPlayer, Vec2(0, 0)),
      mgr->createCombatUnit(kPlayer, 1002, 1, origin + Vec2(40, 0), 0),
      mgr->createCombatUnit(kPlayer, 1006, 1, origin + Vec2(80, 0), 0),
      mgr->createBuildingUnit(kOther, 1007, 1, origin + Vec2(0, 200), 0, true),
      mgr->createBuildingUnit(kOther, 1003, 1, origin + Vec2(200, 200), 0, true),
      Outlined::make(kOther),
  };
  int owners = 0;
  // The 28 turns step through the 7 kinds by 3, giving 0, 3, 6, 2, 5, 1, 4 and then the same
  // again. Every kind is thus asked twice in a row and once more after all the others have been
  // asked.
  for (size_t turn = 0; turn < 4 * kinds.size(); ++turn) {
    // Each kind twice in a row, the kinds in changing order.
    CEntity* e = kinds[(turn / 2 * 3) % kinds.size()];
    ASSERT_NE(e, nullptr);
    WeaponOwner* plain = dynamic_cast<WeaponOwner*>(e);
    EXPECT_EQ(CBullet::weaponOwnerOf(e), plain) << "turn " << turn;
    owners += plain != nullptr;
  }
  // Guards against a hollow pass: if no kind had the interface, comparing null with null would
  // prove nothing.
  EXPECT_GT(owners, 0);
  EXPECT_EQ(CBullet::weaponOwnerOf(nullptr), nullptr);
}

TEST_F(WeaponBulletTest, DropBulletKeepsItsStartX) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 120));
  CEntity* target = unit(kOther, Vec2(80, 0));
  // The bullet comes down 80 points to the left of the target, more than the radius of 30. The
  // loss of 10 therefore depends on the area being measured from the aim point.
  weaponOn(shooter, 4)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_AREA, 10, 30);
  CBullet* shot = bullets().at(0);
  shot->retain();
  run(2.0);
  ASSERT_TRUE(shot->isHit());
  EXPECT_EQ(shot->getCurPos(), Vec2(origin.x, origin.y)) << "lands at (start x, aim y)";
  EXPECT_EQ(shot->getPosition(), shot->getCurPos());
  EXPECT_EQ(target->getCurrentHp(), 90)
      << "the area (30) is taken around the aim point; the hit point is 20 above it";
  shot->release();
}

TEST_F(WeaponBulletTest, SweepBulletsTurnInOppositeSensesAtFiftyDegreesASecond) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(100, 0));
  CWeapon* w = weaponOn(shooter, 5);
  w->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  w->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  std::vector<CBullet*> shots = bullets();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0]->getSweepDir(), 1);
  EXPECT_EQ(shots[1]->getSweepDir(), -1);
  run(0.2);  // 1000 pt/s reaches the target in the first frames
  // A sweep bullet lives on after its impact. Its time of 5 s outlasts the 1.2 s run here, so the
  // pointers stay good without a retain.
  ASSERT_TRUE(shots[0]->isHit());
  // The angles are taken after the impact and only their change is checked, so the direction of
  // flight does not matter.
  const float r0 = shots[0]->getRotation();
  const float r1 = shots[1]->getRotation();
  run(1.0);
  EXPECT_NEAR(shots[0]->getRotation() - r0, 50.0f, 0.5f);
  EXPECT_NEAR(shots[1]->getRotation() - r1, -50.0f, 0.5f);
  // Two sweeps of 10 leave 80. Both keep turning for a second after the first contact, so repeated
  // hits by one sweep would take more.
  EXPECT_EQ(target->getCurrentHp(), 80) << "each sweep hits a unit once";
}

TEST_F(WeaponBulletTest, CurveBulletHurtsAMovedTargetAndLandsAboveTheAimPoint) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(200, 0));
  const Vec2 aimed = target->getPosition();
  weaponOn(shooter, 6)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 30, 0);
  // The target moves 300 points away after the shot. A single-target hit still reaches it, because
  // the damage goes to the unit, while the impact is shown by the point aimed at when firing.
  target->setPosition(origin + Vec2(200, -300), false);
  run(1.5);  // 200 points at 200 pt/s
  EXPECT_EQ(target->getCurrentHp(), 70);
  const std::vector<CAnimation*> shown = animationsOf(map->getMapNode(), 7);
  ASSERT_EQ(shown.size(), 1u);
  const Vec2 impact = shown[0]->getPosition();
  EXPECT_NEAR(impact.x, aimed.x, 0.01f);
  EXPECT_NEAR(impact.y, aimed.y + 80, 0.01f);
}

TEST_F(WeaponBulletTest, BlastBulletHitsAtTheEndOfItsAnimationAndKillsTheShooter) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(30, 0));
  weaponOn(shooter, 7)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 25, 0);
  CBullet* blast = bullets().at(0);
  blast->retain();
  run(0.05);
  EXPECT_EQ(animationsOf(blast, 11).size(), 1u) << "the blast plays on the bullet";
  EXPECT_EQ(target->getCurrentHp(), 100) << "no flight: nothing until the animation ends";
  run(0.5);  // the 0.1 s animation ends
  EXPECT_EQ(target->getCurrentHp(), 75);
  // The shooter had its full 100 HP and nobody fired at it, so its death comes from the impact of
  // its own blast.
  EXPECT_EQ(shooter->getStatus(), STATUS_DEAD);
  EXPECT_EQ(impacts(), 1);
  EXPECT_EQ(blast->getParent(), nullptr) << "the bullet went with its impact";
  // Calling the end again by hand still returns true, as this is the blast's own animation, but
  // the damage must not be dealt a second time.
  EXPECT_TRUE(blast->callbackFireEnd(11, "play"));
  EXPECT_EQ(target->getCurrentHp(), 75) << "one impact per bullet";
  blast->release();

  // Another kind's animation end is not an impact.
  CEntity* gunner = unit(kPlayer, Vec2(0, 40));
  weaponOn(gunner, 2)->firing(EFFECT_DAMAGE, gunner, 0, target, CEntity::RANGE_SINGLE, 25, 0);
  EXPECT_FALSE(bullets().back()->callbackFireEnd(9, "turn"));
  EXPECT_EQ(target->getCurrentHp(), 75);
}

TEST_F(WeaponBulletTest, FireCountBonusReflectionAndBurn) {
  ShowLog shows;
  useSkill(kPlayer, 4);  // every third shot +10
  Shooter* shooter = Shooter::make(kPlayer);
  shooter->setPosition(origin, false);
  map->addUnit(shooter, 0);
  CEntity* target = unit(kOther, Vec2(50, 0), 1000);
  CWeapon* w = weaponOn(shooter, 1);
  std::vector<int> lost;
  for (int shot = 1; shot <= 6; ++shot) {
    shooter->shot();
    const int before = target->getCurrentHp();
    w->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 20, 0);
    // The bullet needs about 0.025 s for 50 points at 2000 a second, so each shot has landed
    // before the next one is counted.
    run(0.15);
    lost.push_back(before - target->getCurrentHp());
  }
  // The count reaches a multiple of 3 at shots 3 and 6, where 20 becomes 30. The show is logged on
  // those two shots only.
  EXPECT_EQ(lost, (std::vector<int>{20, 20, 30, 20, 20, 30}));
  EXPECT_EQ(std::count(shows.shows.begin(), shows.shows.end(), std::make_tuple(kPlayer, 4, 504)),
            2);

  // Reflection goes back to a registered shooter without counting as a hit on it.
  GeneralSkillImpl::getGSkillImpl()->clearSkill();
  CEntity* gunner = unit(kPlayer, Vec2(0, 40));
  useSkill(kOther, 17);
  weaponOn(gunner, 1)->firing(EFFECT_DAMAGE, gunner, 0, target, CEntity::RANGE_SINGLE, 40, 0);
  run(0.15);
  // Half of the 40 dealt comes back, so the gunner falls from 100 to 80.
  EXPECT_EQ(gunner->getCurrentHp(), 80);
  EXPECT_EQ(gunner->getHitTimes(), 0);

  useSkill(kPlayer, 6);  // burn: 7 a second for 3 s
  weaponOn(gunner, 1)->firing(EFFECT_DAMAGE, gunner, 0, target, CEntity::RANGE_SINGLE, 40, 0);
  run(0.15);
  EXPECT_TRUE(target->isBurn());
}

// The generals' bonuses on a hit near the int range: doubled (16), raised by
// the fire-count bonus (4) and reflected (17) amounts stop at the largest int
// instead of wrapping round to a hit of 1.
TEST_F(WeaponBulletTest, BonusesOnAHugeHitSaturate) {
  // These rows replace the usual ones: the fire-count bonus is now 1000 on every shot, enough to
  // push an amount just below the largest int beyond it.
  loadGeneralSkills({{16, 1, 100, 0}, {4, 1, 1000, 1}, {17, 1, 50, 1}});
  struct Case {
    const char* what;
    int skill;
    int skillCamp;
    float damage;
    int shooterLoss;
  };
  const Case cases[] = {
      {"low-HP double", 16, kPlayer, 2000000000.0f, 0},
      {"fire-count bonus", 4, kPlayer, 2147483000.0f, 0},
      // INT_MAX x 50 / 100, as a float in delHp: 2^30
      {"reflection of half", 17, kOther, 2147483647.0f, 1073741824},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one skill store, so it is emptied to keep the bonuses from adding up.
    GeneralSkillImpl::getGSkillImpl()->clearSkill();
    useSkill(c.skillCamp, c.skill);
    CEntity* shooter = unit(kPlayer, Vec2(0, 0), INT_MAX);  // a tank
    CEntity* target = unit(kOther, Vec2(50, 0), INT_MAX);
    weaponOn(shooter, 1)
        ->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, c.damage, 0);
    run(0.15);
    // The target has INT_MAX HP and dies only if the amount stops at the largest int. An amount
    // that wrapped round to a hit of 1 would leave it nearly whole.
    EXPECT_TRUE(target->isDead()) << "HP left " << target->getCurrentHp();
    EXPECT_EQ(INT_MAX - shooter->getCurrentHp(), c.shooterLoss);
    mgr->removeUnit(shooter);
    mgr->removeUnit(target);
    run(0.05);
  }
}

TEST_F(WeaponBulletTest, FreezeAndMindControlOnlyFromTurrets) {
  CEntity* tank = unit(kOther, Vec2(0, 0));
  CEntity* turret = mgr->createBuildingUnit(kOther, 1007, 1, origin + Vec2(0, 60), 0, true);
  turret->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
  // For the two effects the turret's ground attack is the duration in hundredths of a second, so
  // 300 holds for 3 s.
  turret->setPropValue(CEntity::PROP_GROUND_ATK, Value(300));
  CEntity* victim = unit(kPlayer, Vec2(40, 0));
  weaponOn(tank, 1)->firing(EFFECT_FREEZE, tank, 0, victim, CEntity::RANGE_SINGLE, 10, 0);
  weaponOn(tank, 1)->firing(EFFECT_MIND_CONTROL, tank, 0, victim, CEntity::RANGE_SINGLE, 10, 0);
  run(0.15);
  EXPECT_FALSE(victim->isFreeze());
  EXPECT_EQ(victim->getCamp(), kPlayer);
  EXPECT_EQ(victim->getCurrentHp(), 100) << "effects carry no damage";

  weaponOn(turret, 1)->firing(EFFECT_FREEZE, turret, 0, victim, CEntity::RANGE_SINGLE, 10, 0);
  run(0.15);
  EXPECT_TRUE(victim->isFreeze());
  run(3.0);
  EXPECT_FALSE(victim->isFreeze()) << "300 hundredths, no immunity without a cool-down";
  weaponOn(turret, 1)->firing(EFFECT_MIND_CONTROL, turret, 0, victim, CEntity::RANGE_SINGLE, 10, 0);
  run(0.15);
  // The camp changes for the same 3 s and then returns, so the unit goes back to its own side
  // without another shot.
  EXPECT_EQ(victim->getCamp(), kOther);
  run(3.0);
  EXPECT_EQ(victim->getCamp(), kPlayer);
}

TEST_F(WeaponBulletTest, TurretSplashAddsHostilesAroundTheFirstHit) {
  ShowLog shows;
  useSkill(kOther, 8);  // always, within 80
  CEntity* turret = mgr->createBuildingUnit(kOther, 1007, 1, origin + Vec2(0, 60), 0, true);
  turret->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
  CEntity* tank = unit(kOther, Vec2(200, 0));
  CEntity* victim = unit(kPlayer, Vec2(40, 0));
  CEntity* beside = unit(kPlayer, Vec2(100, 0));
  CEntity* away = unit(kPlayer, Vec2(300, 0));
  // The splash is measured from the victim at x 40: the unit at 100 is 60 points off and takes the
  // same 30, the one at 300 is 260 off and takes nothing.
  weaponOn(turret, 1)->firing(EFFECT_DAMAGE, turret, 0, victim, CEntity::RANGE_SINGLE, 30, 0);
  run(0.2);
  EXPECT_EQ(victim->getCurrentHp(), 70);
  EXPECT_EQ(beside->getCurrentHp(), 70);
  EXPECT_EQ(away->getCurrentHp(), 100);
  // One show is logged for the shot, although two units were hurt.
  EXPECT_EQ(shows.shows, (std::vector<std::tuple<int, int, int>>{{kOther, 8, 508}}));
  // Only a plain turret (unit type 102) splashes.
  weaponOn(tank, 1)->firing(EFFECT_DAMAGE, tank, 0, victim, CEntity::RANGE_SINGLE, 30, 0);
  run(0.2);
  EXPECT_EQ(victim->getCurrentHp(), 40);
  EXPECT_EQ(beside->getCurrentHp(), 70);
}

TEST_F(WeaponBulletTest, ShooterAndTargetThatLeaveInFlightAreNeverTouched) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(300, 0));
  weaponOn(shooter, 3)->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  CBullet* shot = bullets().at(0);
  shot->retain();
  run(0.5);
  mgr->removeUnit(target);
  mgr->removeUnit(shooter);
  run(5.0);  // both nodes have left the map; the bullet flies on to the last position
  EXPECT_TRUE(shot->isHit());
  EXPECT_EQ(mgr->getEntityByID(target->getEntityID()), nullptr);
  shot->release();

  // A target that died in flight takes nothing more.
  CEntity* gunner = unit(kPlayer, Vec2(0, 0));
  CEntity* doomed = unit(kOther, Vec2(300, 0));
  weaponOn(gunner, 3)->firing(EFFECT_DAMAGE, gunner, 0, doomed, CEntity::RANGE_SINGLE, 10, 0);
  run(0.5);
  // The dead unit is still registered here, unlike the removed one above, so the impact finds it
  // and must pass it over.
  doomed->setDead();
  run(5.0);
  EXPECT_EQ(doomed->getCurrentHp(), 0);
  EXPECT_TRUE(bullets().empty()) << "the bullet went after its impact";
}

TEST_F(WeaponBulletTest, WeaponWithoutBulletsFiresNothingAndReadsItsSounds) {
  CEntity* shooter = unit(kPlayer, Vec2(0, 0));
  CEntity* target = unit(kOther, Vec2(30, 0));
  CWeapon* empty = weaponOn(shooter, 8);
  empty->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  EXPECT_TRUE(bullets().empty());
  EXPECT_EQ(empty->getSoundByStatus(3), 4);
  // The weapon has no entry for status 4, which reads as sound 0.
  EXPECT_EQ(empty->getSoundByStatus(4), 0);
  // An id that the table does not know still gives a usable weapon, only one without sounds.
  EXPECT_EQ(CWeapon::createWeapon(99)->getSoundByStatus(3), 0);

  // The fire status plays its animation on the shooter at the muzzle offset.
  CWeapon* gun = weaponOn(shooter, 1);
  gun->firing(EFFECT_DAMAGE, shooter, 0, target, CEntity::RANGE_SINGLE, 10, 0);
  // No frame has run since the shot, so the animation is added within firing() itself.
  EXPECT_EQ(animationsOf(shooter, 5).size(), 1u) << "on the shooter, so it moves with it";
  EXPECT_EQ(gun->getFireAni(), 5);
}

// The magnitudes are compared but the signed value is returned, so 3 and -2 give -2 in either
// order. Only a tie such as 2 and -2 depends on the order of the arguments.
TEST(BulletAbsMin, SmallerMagnitudeFirstOnTies) {
  EXPECT_EQ(CBullet::absMin(3, -2), -2);
  EXPECT_EQ(CBullet::absMin(-2, 3), -2);
  EXPECT_EQ(CBullet::absMin(2, -2), 2);
}

}  // namespace
