/*
 * Indexes boss rows by id and computes a boss's figures for a requested level from its single row.
 * Most getters go through getDic and then either scale a column by level, through lvInt or
 * lvFloat, or read it as it stands. Damage also needs the unit table for bullet counts, and some
 * texts come from the message table, so those answers depend on other tables being loaded.
 */
#include "data/CBossData.h"

#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

namespace {

// 32-bit product that wraps instead of overflowing.
int wrapMul(int a, int b) {
  // Signed overflow is undefined in C++, so the product is formed unsigned. For example, 65536 x
  // 65536 gives 0.
  return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}

}  // namespace

CBossData::CBossData() {
  m_pIndex = engine::Dictionary::create();
  // The dictionary is created autoreleased; this retain keeps it for the table's lifetime and is
  // balanced in the destructor.
  m_pIndex->retain();
}

CBossData::~CBossData() {
  if (m_pIndex) m_pIndex->release();
  engine::log("~CBossData");
}

CBossData* CBossData::create() { return ConfigTable::create<CBossData>(); }

bool CBossData::init() {
  engine::log("before CBossData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_hero_new.xml")) return false;
  // The tag is taken only once the load has succeeded, so a table that failed to load never
  // carries it.
  setTag(ConfigTable::TAG_BOSS_DATA);
  engine::log("after CBossData::init");
  return true;
}

bool CBossData::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(
      path, TableDumpLoader::LogStyle::Plain, [this](const DumpRecord& r) {
        engine::Dictionary* row = TableDumpLoader::toDictRow(r);
        // The index is not cleared before a load, so rows from a further load join those already
        // there. loadText stores its rows the same way, and the two callbacks must stay in step.
        m_pIndex->setObject(row, ConfigRow::intValue(row, "Fid"));
      });
}

bool CBossData::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(
      text.data(), text.size(), fileName, TableDumpLoader::LogStyle::Plain,
      [this](const DumpRecord& r) {
        engine::Dictionary* row = TableDumpLoader::toDictRow(r);
        m_pIndex->setObject(row, ConfigRow::intValue(row, "Fid"));
      });
}

CBossData* CBossData::getBossData() {
  return ConfigTable::find<CBossData>(ConfigTable::TAG_BOSS_DATA);
}

engine::Dictionary* CBossData::getDic(int id, int level) const {
  (void)level;
  if (!m_pIndex) return nullptr;
  // The cast keeps the key an integer, matching the integer Fid the rows were stored under.
  return dynamic_cast<engine::Dictionary*>(m_pIndex->objectForKey(static_cast<intptr_t>(id)));
}

int CBossData::getLvValue(engine::Dictionary* row, const std::string& column, int level) {
  return ConfigRow::lvValue(row, column, level);
}

float CBossData::getLvValueF(engine::Dictionary* row, const std::string& column, int level) {
  return ConfigRow::lvValueF(row, column, level);
}

// The row is checked before scaling, so an unknown id gives 0; lvFloat does the same for
// fractional columns.
int CBossData::lvInt(int id, const char* column, int level) const {
  engine::Dictionary* row = getDic(id, level);
  return row ? getLvValue(row, column, level) : 0;
}

float CBossData::lvFloat(int id, const char* column, int level) const {
  engine::Dictionary* row = getDic(id, level);
  return row ? getLvValueF(row, column, level) : 0.0f;
}

int CBossData::getHp(int id, int level) const { return lvInt(id, "Fblood", level); }
float CBossData::getMoveSpeed(int id, int level) const { return lvFloat(id, "Fspeed", level); }
float CBossData::getFireRate(int id, int level) const { return lvFloat(id, "Fattack_time", level); }

int CBossData::getGroundDamage(int id, int level) const {
  // An unknown id answers 0 before the unit table is consulted. Without a unit table the bullet
  // count is 0, and so is the damage. A scaled attack of 30 with 4 bullets gives 120.
  if (!getDic(id, level)) return 0;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  int bullets = units ? units->GetGroundWeaponBulletNum(id) : 0;
  return wrapMul(lvInt(id, "Fground_attack", level), bullets);
}

int CBossData::getAirDamage(int id, int level) const {
  if (!getDic(id, level)) return 0;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  int bullets = units ? units->GetAirWeaponBulletNum(id) : 0;
  return wrapMul(lvInt(id, "Fair_attack", level), bullets);
}

int CBossData::getRangeOfFire(int id, int level) const { return lvInt(id, "Fattack_range", level); }
long long CBossData::getRepairTime(int id, int level) const {
  // The value is computed as an int and widened only on return, so it stays within the int range.
  return lvInt(id, "Frepair_time", level);
}
long long CBossData::getUpgradeTime(int id, int level) const {
  return lvInt(id, "Fupgrade_time", level);
}

int CBossData::getCost(int id, int level) const {
  engine::Dictionary* row = getDic(id, level);
  if (!row) return 0;
  // Level 1 has a column of its own and ignores Fres_base. With Fres_base 100 and Fres_up 20,
  // level 3 costs 100 + 20 x 2 = 140.
  if (level == 1) return ConfigRow::intValue(row, "Fres_active");
  return ConfigRow::lvValue(ConfigRow::intValue(row, "Fres_base"),
                            ConfigRow::intValue(row, "Fres_up"), level);
}

std::string CBossData::getAttackFavour(int id, int level) const {
  return ConfigRow::text(getDic(id, level), "Fattack_favour");
}
std::string CBossData::getAttackFavourStr(int id) const {
  // The 1 merely fills the level parameter, which getDic does not use.
  return ConfigRow::text(getDic(id, 1), "Fattack_favour_str");
}
float CBossData::getAttackMultiply(int id, int level) const {
  // Read as stored: this column is not scaled, so the answer is the same at each level.
  return ConfigRow::floatValue(getDic(id, level), "Fattack_multiply");
}

std::string CBossData::getAttackTarget(int id, int level) const {
  engine::Dictionary* row = getDic(id, level);
  if (!row) return std::string();
  int ground = ConfigRow::intValue(row, "Fground_attack");
  int air = ConfigRow::intValue(row, "Fair_attack");
  // The unscaled attack columns decide. No air attack gives message 144, even if the ground attack
  // is 0 as well; with an air attack, a nonzero ground attack gives 146 and a zero one 145.
  if (air == 0) return CMsgTxt::getMsgTxt(144);
  return CMsgTxt::getMsgTxt(ground != 0 ? 146 : 145);
}

int CBossData::getDamageType(int id, int level) const {
  return ConfigRow::intValue(getDic(id, level), "Fdamage_type");
}

std::string CBossData::getDamageTypeStr(int id, int level) const {
  int type = getDamageType(id, level);  // 0 without a row: message 111
  if (type == 0) return CMsgTxt::getMsgTxt(111);
  if (type == 1) return CMsgTxt::getMsgTxt(112);
  // Types other than 0 and 1 have no message and give an empty text.
  return std::string();
}

int CBossData::getDamageRange(int id, int level) const {
  return ConfigRow::intValue(getDic(id, level), "Fdamage_range");
}
int CBossData::getDefRange(int id, int level) const {
  return ConfigRow::intValue(getDic(id, level), "Fdef_range");
}
std::string CBossData::getName(int id, int level) const {
  return ConfigRow::text(getDic(id, level), "Fname");
}
std::string CBossData::getDesc(int id, int level) const {
  return ConfigRow::text(getDic(id, level), "Fdesc");
}
int CBossData::getSkillID(int id) const { return ConfigRow::intValue(getDic(id, 1), "Fskill_id"); }
int CBossData::getResType(int id) const { return ConfigRow::intValue(getDic(id, 1), "Fres_type"); }

void CBossData::getAllBossID(std::vector<int>& ids) const {
  if (!m_pIndex) return;
  for (const auto& element : *m_pIndex) {
    auto* row = dynamic_cast<engine::Dictionary*>(element.getObject());
    // The id is read back from the row's Fid, the same value the row was indexed under.
    ids.push_back(ConfigRow::intValue(row, "Fid"));
  }
}
