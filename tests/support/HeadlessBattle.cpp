/*
 * Fights a scenario on a real tile map and unit manager, and can play the recorded fight back.
 * Both run() and replay() build the battle with setUp(), step frames until an end condition holds,
 * read the outcome from the units and only then call tearDown(), after which the unit pointers are
 * no longer used. During a fight the Recorder turns the simulation's callbacks into steps stamped
 * with the clock of seconds left. A replay finds each entity's steps by its id, so it depends on
 * setUp() restarting the ids and creating the defenders in the same order.
 */
#include "support/HeadlessBattle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battlescreens/BattleRating.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "support/FrameStepper.h"

namespace testsupport {

namespace {

// The ids are those of the header's kind constants, and each weapon attribute names an entry of
// kWeapons. Hit points, attack, ranges and speeds are not set here; setUnit() supplies them per
// unit.
const char* kUnits =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" weapon=\"1\" hit=\"0,10\"/>"
    "<Entity id=\"1003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1007\" type=\"102\" weapon=\"2\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";
// 1: the troops' straight shell; 2: the turrets' arcing shell with a small splash.
const char* kWeapons =
    "<WeaponConfig>"
    "<Weapon id=\"1\"><Status type=\"3\" sound=\"0\"/><Bullet type=\"0\" speed=\"400\"/></Weapon>"
    "<Weapon id=\"2\"><Bullet type=\"1\" speed=\"300\"/></Weapon>"
    "</WeaponConfig>";

// Called right after a unit is created, before any frame is stepped with it, so the scenario's
// values hold from its first tick.
void setUnit(CEntity* e, const HeadlessBattle::Unit& u) {
  e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(u.hp));
  e->setPropValue(CEntity::PROP_GROUND_ATK, engine::Value(u.attack));
  e->setPropValue(CEntity::PROP_FIRE_RADIUS, engine::Value(u.fireRadius));
  e->setPropValue(CEntity::PROP_FIRE_RATE, engine::Value(u.fireRate));
  e->setPropValue(CEntity::PROP_MOVE_SPEED, engine::Value(u.moveSpeed));
}

int alive(const std::vector<CEntity*>& side) {
  int n = 0;
  for (CEntity* e : side) n += !e->isDead();
  return n;
}

// The battle screens' rating of the defenders.
void rate(const std::vector<CEntity*>& defenders, HeadlessBattle::Outcome& outcome) {
  std::vector<BattleRating::Target> targets;
  targets.reserve(defenders.size());
  for (CEntity* e : defenders) targets.push_back({e->getNameID(), e->getLv(), e->isDead()});
  const BattleRating::Result r = BattleRating::rate(targets);
  outcome.percent = static_cast<int>(r.percent);
  outcome.stars = r.stars;
}

// Whether any is alive; the frame loops ask on every frame, and the first
// live one answers.
bool anyAlive(const std::vector<CEntity*>& side) {
  for (CEntity* e : side) {
    if (!e->isDead()) return true;
  }
  return false;
}

}  // namespace

// The battle screen's side of the callback, as far as the record goes.
class HeadlessBattle::Recorder : public EntityPropCallback {
 public:
  // Null: only the deaths are noted (the replay).
  explicit Recorder(Record* record) : record_(record), previous_(CEntity::m_pCallBack) {
    CEntity::m_pCallBack = this;
  }
  // Puts back the callback found at construction, so recorders have to end in the reverse order of
  // their making.
  ~Recorder() { CEntity::m_pCallBack = previous_; }

  float clock = 0;  // battle seconds left
  std::map<int, float> deaths;

  void hpDelCallback(CEntity*, int, int) override {}
  void moveCallback(CEntity* entity, engine::Vec2& tile) override {
    add(entity, ACTION_MOVE, tile, nullptr);
  }
  // The step's position is the shooter's tile; the target's tile and id go into the target fields.
  void fireCallback(CEntity* shooter, CEntity* target) override {
    add(shooter, ACTION_ATTACK, tileOf(shooter), target);
  }
  void deadCallback(CEntity* entity) override {
    deaths[entity->getEntityID()] = clock;
    add(entity, ACTION_DEAD, tileOf(entity), nullptr);
  }
  // This is the first step of a deployed troop, and replay() takes its time as the moment to
  // create the troop.
  void placed(CEntity* entity) { add(entity, ACTION_NONE, tileOf(entity), nullptr); }
  // A shot step for every shot fired since the last look, at the shooter's
  // target of the moment.
  void shots(const std::vector<CEntity*>& entities) {
    for (CEntity* e : entities) {
      // Starts at 0 for an entity not seen before. If 2 shots were seen and the counter now says
      // 4, two steps are added with the same clock and target.
      int& seen = fired_[e->getEntityID()];
      for (; seen < e->getFireTimes(); ++seen) {
        CEntity::GOAL* goal = e->getCurrentGoal();
        add(e, ACTION_FIRE, tileOf(e), goal != nullptr ? goal->target : nullptr);
      }
    }
  }

 private:
  // Needs a current tile map, which is why a recorder is made only after setUp() has produced one.
  static engine::Vec2 tileOf(CEntity* e) {
    return CTileMap::getTileMap()->convertMapToTileCoord(e->getPosition());
  }
  // Without a target the step gets tile (-1, -1) and id 0. Times are seconds left, so they fall as
  // the list grows.
  void add(CEntity* e, int type, const engine::Vec2& tile, CEntity* target) {
    if (record_ == nullptr) return;
    msg::entity_action* step = record_->steps[e->getEntityID()].Add();
    step->set_type(type);
    step->set_time(clock);
    step->set_posx(tile.x);
    step->set_posy(tile.y);
    const engine::Vec2 at = target != nullptr ? tileOf(target) : engine::Vec2(-1, -1);
    step->set_target_posx(at.x);
    step->set_target_posy(at.y);
    step->set_target_id(target != nullptr ? target->getEntityID() : 0);
  }

  Record* record_;
  EntityPropCallback* previous_;
  std::map<int, int> fired_;
};

// Plain pointers to what setUp() created, good until tearDown(). Walls have their own list because
// they take steps in a replay but don't count in the outcome.
struct HeadlessBattle::Battle {
  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
  std::vector<CEntity*> defenders;  // buildings and turrets
  std::vector<CEntity*> walls;
  std::vector<CEntity*> attackers;
};

int HeadlessBattle::Record::stepCount() const {
  int n = 0;
  for (const auto& [id, list] : steps) n += list.size();
  return n;
}

// The header's operator== compares these lines, so changing the format changes which outcomes are
// equal; times that print alike to two decimals count as the same.
std::string HeadlessBattle::Outcome::summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "destruction %d%% buildings_left %d attackers_left %d shots %d time %.2f",
                destruction, buildingsLeft, attackersLeft, shotsFired, elapsed);
  return line;
}

// With fire rates of 1.0 and 1.5 and a frame time of 0.05, the tolerance is 1.5 + 10 * 0.05 = 2
// seconds.
float HeadlessBattle::deathTolerance(const Scenario& s) {
  float period = 0;
  for (const auto* group : {&s.buildings, &s.turrets, &s.wave}) {
    for (const Unit& u : *group) period = std::max(period, u.fireRate);
  }
  return deathTolerance(period, s.frameTime);
}

HeadlessBattle::HeadlessBattle(engine::Scene* scene, FrameStepper& frames)
    : scene_(scene), frames_(frames) {}

void HeadlessBattle::setUp(const Scenario& scenario, Battle& battle) {
  // The generator and the counters are reset before any unit exists, because creating units
  // already uses up ids and random numbers.
  CBattleRandom::seed(scenario.seed);
  CBullet::resetBulletCount();
  CEntity::clearEntityID();

  auto* units = new CUnitConfig();
  units->loadText(kUnits, "entity.xml");
  // tearDown() finds the two tables again by their tags, 0 here and 2 for the weapons.
  units->setTag(0);
  scene_->addChild(units);
  units->release();
  auto* weapons = new CWeaponConfig();
  weapons->loadText(kWeapons, "weapon.xml");
  weapons->setTag(2);
  scene_->addChild(weapons);
  weapons->release();
  battle.map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  // Leaves battle.mgr null too. The callers test battle.map and go straight to tearDown(), which
  // copes with both.
  if (battle.map == nullptr) return;
  scene_->addChild(battle.map);
  battle.mgr = CUnitMgr::create();
  scene_->addChild(battle.mgr);

  CTileMap* map = battle.map;
  // Buildings come before turrets in every battle; changing this order would change the ids a
  // record refers to. A unit that could not be created is left out of the destruction total.
  for (const std::vector<Unit>* group : {&scenario.buildings, &scenario.turrets}) {
    for (const Unit& b : *group) {
      CEntity* e = battle.mgr->createBuildingUnit(kDefender, b.nameId, 1,
                                                  map->convertTileToMapCoord(b.tile), 0, true);
      if (e != nullptr) {
        setUnit(e, b);
        battle.defenders.push_back(e);
      }
    }
  }
  for (const engine::Vec2& tile : scenario.walls) {
    battle.mgr->createRampart(kDefender, 1, map->convertTileToMapCoord(tile), engine::Vec2::ZERO);
    // The wall piece is looked up by its tile after creation; if none is found there, the list
    // goes without it.
    if (CEntity* wall = battle.mgr->getBuildingByTile(tile)) battle.walls.push_back(wall);
  }
}

void HeadlessBattle::tearDown(Battle& battle, float step) {
  // Units are removed while the map is still in the scene, and one more frame is stepped after
  // everything has been taken out.
  if (battle.mgr != nullptr) battle.mgr->removeAllUnit();
  if (battle.map != nullptr) battle.map->removeFromParent();
  if (battle.mgr != nullptr) battle.mgr->removeFromParent();
  scene_->removeChildByTag(2);
  scene_->removeChildByTag(0);
  frames_.step(step);
}

HeadlessBattle::Outcome HeadlessBattle::run(const Scenario& scenario, Record* record) {
  Outcome outcome;
  Battle battle;
  const engine::FixedStepHold steps(CEntity::kBattleStep);
  setUp(scenario, battle);
  // A frame time or speed of zero or less falls back to a default. At 0.05 s and speed 2 a frame
  // covers 0.1 s of game time, which is six steps of 1/60 s.
  const float step = scenario.frameTime > 0 ? scenario.frameTime : 0.05f;
  const float speed = scenario.speed > 0 ? scenario.speed : 1;
  // The game time of one frame.
  const float scaled = step * speed;
  if (battle.map == nullptr) {
    tearDown(battle, step);
    return outcome;
  }
  // Installed after the defenders are placed and before the wave, so the record holds placement
  // steps for troops only.
  Recorder recorder(record);
  recorder.clock = scenario.timeLimit;
  if (record != nullptr) {
    record->scenario = scenario;
    record->steps.clear();
    record->waveIds.clear();
  }
  for (const Unit& u : scenario.wave) {
    CEntity* e = battle.mgr->createCombatUnit(kAttacker, u.nameId, 1,
                                              battle.map->convertTileToMapCoord(u.tile), 0);
    if (e != nullptr) {
      setUnit(e, u);
      battle.attackers.push_back(e);
      recorder.placed(e);
      if (record != nullptr) record->waveIds.push_back(e->getEntityID());
    }
  }
  // Units stay in these lists after they die, so their shots still count in the outcome.
  std::vector<CEntity*> shooters = battle.attackers;
  shooters.insert(shooters.end(), battle.defenders.begin(), battle.defenders.end());

  // The time limit is a whole number of steps, the same at every speed.
  engine::Director* director = engine::Director::getInstance();
  // The director's count runs on from earlier battles, so this one is measured from its own start.
  const unsigned long firstStep = director->getTotalSteps();
  // 180 s at 1/60 s gives 10800 steps. Rounding keeps a quotient that falls just short of a whole
  // number from losing a step.
  const unsigned long stepLimit =
      static_cast<unsigned long>(std::lround(scenario.timeLimit / CEntity::kBattleStep));
  auto stepsRun = [&] { return director->getTotalSteps() - firstStep; };
  // The outcome is read in the first step after one side is gone or the
  // time is up, as the battle screens read theirs, whatever the frame holds.
  bool over = false;
  auto finish = [&] {
    over = true;
    outcome.elapsed = static_cast<float>(stepsRun()) * CEntity::kBattleStep;
    outcome.buildingsLeft = alive(battle.defenders);
    outcome.attackersLeft = alive(battle.attackers);
    const int total = static_cast<int>(battle.defenders.size());
    // Whole-number division rounds down: with 1 of 3 defenders left, 2 * 100 / 3 gives 66.
    outcome.destruction = total > 0 ? (total - outcome.buildingsLeft) * 100 / total : 0;
    for (CEntity* e : shooters) outcome.shotsFired += e->getFireTimes();
    rate(battle.defenders, outcome);
  };
  // An empty side counts as gone, so a scenario without troops or without defenders ends before
  // its first frame.
  auto ended = [&] {
    return stepsRun() >= stepLimit || !anyAlive(battle.defenders) || !anyAlive(battle.attackers);
  };
  battle.mgr->schedule(
      [&](float) {
        // The flag lets finish() run just once; a second call would add the shots to the total
        // again. Later steps of the same frame therefore can't alter the outcome.
        if (!over && ended()) finish();
      },
      "HeadlessBattle::outcome");
  director->setTimeScale(speed);
  while (!over && !ended()) {
    // Counted down before the frame, so what happens in the first frame of a 180 s battle at 0.05
    // s is stamped 179.95. replay() counts in the same order, which keeps the two clocks
    // comparable.
    recorder.clock -= scaled;
    frames_.step(step);
    if (record != nullptr) recorder.shots(shooters);
  }
  director->setTimeScale(1);
  // The callback refers to local variables of this function, so it must be gone before they are.
  battle.mgr->unschedule("HeadlessBattle::outcome");
  // Covers battles that never entered the loop and those whose end the loop condition noticed
  // before the callback did.
  if (!over) finish();
  if (record != nullptr) {
    record->deaths = recorder.deaths;
    record->outcome = outcome;
  }
  tearDown(battle, step);
  return outcome;
}

HeadlessBattle::ReplayOutcome HeadlessBattle::replay(const Record& record, float extraSeconds) {
  ReplayOutcome result;
  const Scenario& scenario = record.scenario;
  Battle battle;
  const engine::FixedStepHold steps(CEntity::kBattleStep);
  setUp(scenario, battle);
  const float step = scenario.frameTime > 0 ? scenario.frameTime : 0.05f;
  if (battle.map == nullptr) {
    tearDown(battle, step);
    return result;
  }
  Recorder screen(nullptr);  // the replay screen hears the deaths
  screen.clock = scenario.timeLimit;
  auto handSteps = [&record](CEntity* e) {
    // An entity without recorded steps gets no list.
    auto it = record.steps.find(e->getEntityID());
    if (it != record.steps.end()) e->setActionList(it->second);
  };
  for (CEntity* e : battle.defenders) handSteps(e);
  for (CEntity* e : battle.walls) handSteps(e);

  // Troops wait for their first step, in deployment order.
  size_t next = 0;
  // The clock runs down, so a step is due once its time is at or above the clock: a placement at
  // 180 is due in the first frame, at 179.95. A troop with no steps is due at once.
  auto firstStepDue = [&](size_t i) {
    if (i >= record.waveIds.size()) return false;
    auto it = record.steps.find(record.waveIds[i]);
    return it == record.steps.end() || it->second.empty() ||
           it->second.Get(0).time() >= screen.clock;
  };
  // The replay clock stops at 0 as the battle's did.
  const float until = std::min(record.outcome.elapsed + extraSeconds, scenario.timeLimit);
  // Troops still waiting to be deployed count as left; otherwise the replay would end while the
  // field has no attackers yet.
  auto going = [&] {
    const bool troopsLeft = anyAlive(battle.attackers) || next < scenario.wave.size();
    return result.outcome.elapsed < until && anyAlive(battle.defenders) && troopsLeft;
  };
  while (going()) {
    screen.clock -= step;
    // Stops at the first troop that isn't due, even if a later one is, so that troops are created
    // in the recorded order and receive their ids in that order.
    for (; next < scenario.wave.size() && firstStepDue(next); ++next) {
      const Unit& u = scenario.wave[next];
      CEntity* e = battle.mgr->createCombatUnit(kAttacker, u.nameId, 1,
                                                battle.map->convertTileToMapCoord(u.tile), 0);
      if (e == nullptr) continue;
      setUnit(e, u);
      battle.attackers.push_back(e);
      // A mismatch is only counted and the replay goes on, with the troop given the steps recorded
      // under its new id.
      if (e->getEntityID() != record.waveIds[next]) ++result.idMismatches;
      handSteps(e);
    }
    // Due steps are handed out before the frame, so the frame already acts on them.
    battle.mgr->doActionList(screen.clock, step);
    frames_.step(step);
    result.outcome.elapsed += step;
  }
  Outcome& outcome = result.outcome;
  outcome.buildingsLeft = alive(battle.defenders);
  outcome.attackersLeft = alive(battle.attackers);
  const int total = static_cast<int>(battle.defenders.size());
  outcome.destruction = total > 0 ? (total - outcome.buildingsLeft) * 100 / total : 0;
  for (CEntity* e : battle.attackers) outcome.shotsFired += e->getFireTimes();
  for (CEntity* e : battle.defenders) outcome.shotsFired += e->getFireTimes();
  // Everything is read from the units here, ahead of tearDown().
  rate(battle.defenders, outcome);
  result.deaths = screen.deaths;
  tearDown(battle, step);
  return result;
}

}  // namespace testsupport
