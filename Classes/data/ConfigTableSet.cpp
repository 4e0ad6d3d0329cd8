/*
 * Runs one fixed list of table creators against a scene and reports which of them failed. Each
 * entry pairs a class name with a function instantiated for that class, so a single loop can
 * create tables of unrelated types. createAll() walks the list and hands the scene and the name to
 * each creator; creationOrder() reads the names from the same list, so the two cannot disagree
 * about the order. A failed creation is noted and the walk goes on.
 */
#include "data/ConfigTableSet.h"

#include "boss/BossDamageReward.h"
#include "data/CActivityOutlineXml.h"
#include "data/CAnimationConfig.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CGeneralSkillData.h"
#include "data/CLevelupExpXml.h"
#include "data/CMilitaryRankXml.h"
#include "data/CPveInfo.h"
#include "data/CPveStageRewardsXml.h"
#include "data/CResList.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "data/CSoundConfig.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/CWeaponConfig.h"
#include "data/ConfigTable.h"
#include "data/LegionAuthorityData.h"
#include "data/StaminaXMLData.h"
#include "data/TalkConfig.h"

namespace {

// The class type is hidden behind a plain function pointer, so entries for different classes fit
// one array.
struct Step {
  const char* name;
  bool (*create)(engine::Node* scene, const char* name);
};

// Each instantiation has the signature of Step::create; a null from createChild() becomes false.
template <class T>
bool createOne(engine::Node* scene, const char* name) {
  return ConfigTable::createChild<T>(scene, name) != nullptr;
}

// The first loading's order. Tables that read others (entities count weapon
// bullets, buildings name entities) do so only at look-up time.
const Step kSteps[] = {
    {"CResList", createOne<CResList>},
    {"CAnimationConfig", createOne<CAnimationConfig>},
    {"CUnitConfig", createOne<CUnitConfig>},
    {"CBuildingData", createOne<CBuildingData>},
    {"CCorpsData", createOne<CCorpsData>},
    {"CBossData", createOne<CBossData>},
    {"StaminaXMLData", createOne<StaminaXMLData>},
    {"CWeaponConfig", createOne<CWeaponConfig>},
    {"CSysParam", createOne<CSysParam>},
    {"CPveInfo", createOne<CPveInfo>},
    {"CSoundConfig", createOne<CSoundConfig>},
    {"CSkillConfig", createOne<CSkillConfig>},
    {"CSkillDataXml", createOne<CSkillDataXml>},
    {"TalkConfig", createOne<TalkConfig>},
    {"CMilitaryRankXml", createOne<CMilitaryRankXml>},
    {"CLevelupExpXml", createOne<CLevelupExpXml>},
    {"LegionAuthorityData", createOne<LegionAuthorityData>},
    {"CVipInfoData", createOne<CVipInfoData>},
    {"CPveStageRewardsXml", createOne<CPveStageRewardsXml>},
    {"CActivityOutlineXml", createOne<CActivityOutlineXml>},
    {"BossDamageReward", createOne<BossDamageReward>},
    {"CGeneralSkillData", createOne<CGeneralSkillData>},
};

}  // namespace

bool ConfigTableSet::createAll(engine::Node* scene, std::vector<std::string>* failed) {
  bool all = true;
  for (const Step& step : kSteps) {
    if (!step.create(scene, step.name)) {
      all = false;
      // Names are appended, so whatever the caller already had in the vector stays in front.
      if (failed) failed->push_back(step.name);
    }
  }
  return all;
}

const std::vector<std::string>& ConfigTableSet::creationOrder() {
  // Built on the first call and kept for the program's lifetime, so the returned reference stays
  // valid.
  static const std::vector<std::string> order = [] {
    std::vector<std::string> names;
    for (const Step& step : kSteps) names.push_back(step.name);
    return names;
  }();
  return order;
}
