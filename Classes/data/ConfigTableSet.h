#pragma once
// The one step of the first loading that creates the configuration tables:
// the main scene's initXml() calls ConfigTableSet::createAll(this) once.
//
// Every table is created with its class's create() and added to `scene` as a
// child without tag or z-order (each table sets its own tag), in this order:
// CResList, CAnimationConfig, CUnitConfig, CBuildingData, CCorpsData,
// CBossData, StaminaXMLData, CWeaponConfig, CSysParam, CPveInfo, CSoundConfig,
// CSkillConfig, CSkillDataXml, TalkConfig, CMilitaryRankXml, CLevelupExpXml,
// LegionAuthorityData, CVipInfoData, CPveStageRewardsXml, CActivityOutlineXml,
// BossDamageReward, CGeneralSkillData. (CLoginConfig, CMsgTxt and UIConfig
// come earlier, from the scene's own init.)
//
// A table that fails to load is left out with one line naming it
// ("configuration table CBossData failed to load"); the others are still
// created, so that start-up can report every damaged file at once. Main
// thread.

#include <string>
#include <vector>

#include "engine/scene/Node.h"

class ConfigTableSet {
 public:
  // Creates and adds all 22 tables; returns true when every one loaded, and
  // lists the classes of the tables that did not in `failed` (when given).
  static bool createAll(engine::Node* scene, std::vector<std::string>* failed = nullptr);
  // The class names in creation order.
  static const std::vector<std::string>& creationOrder();
};
