#pragma once
// What the configuration tables share: their fixed tags under the main scene,
// the two-phase creation they all follow, and the lookup of a table as the
// running scene's child.
//
// Every table but UIConfig is an engine node that the main scene owns as a
// child under its tag (CLoginConfig has none and is reached through its
// global pointer). A table whose load fails does not exist: create() gives
// null, nothing is added, and its getter answers null. Main thread only.

#include <new>

#include "engine/base/Downcast.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

class ConfigTable {
 public:
  // The tag table. 6, 7 and 12 are unused; 8 belongs to the home base's open
  // building menu, which is no table.
  enum Tag {
    TAG_UNIT_CONFIG = 0,
    TAG_ANIMATION_CONFIG = 1,
    TAG_WEAPON_CONFIG = 2,
    TAG_MSG_TXT = 3,
    TAG_RES_LIST = 4,
    TAG_PVE_INFO = 5,
    TAG_BUILDING_MENU = 8,
    TAG_BUILDING_DATA = 9,
    TAG_CORPS_DATA = 10,
    TAG_SYS_PARAM = 11,
    TAG_SOUND_CONFIG = 13,
    TAG_SKILL_CONFIG = 14,
    TAG_BOSS_DATA = 15,
    TAG_SKILL_DATA_XML = 16,
    TAG_TALK_CONFIG = 17,
    TAG_MILITARY_RANK_XML = 18,
    TAG_LEVELUP_EXP_XML = 19,
    TAG_STAMINA_XML_DATA = 20,
    TAG_LEGION_AUTHORITY_DATA = 21,
    TAG_VIP_INFO_DATA = 22,
    TAG_PVE_STAGE_REWARDS_XML = 23,
    TAG_ACTIVITY_OUTLINE_XML = 24,
    TAG_BOSS_DAMAGE_REWARD = 25,
    TAG_GENERAL_SKILL_DATA = 26,
  };

  // Allocates without throwing, runs init(); on false deletes the object and
  // gives null, else autoreleases it and gives it (the caller adds it to the
  // main scene).
  template <class T>
  static T* create() {
    T* table = new (std::nothrow) T();
    if (!table) return nullptr;
    if (!table->init()) {
      table->release();
      return nullptr;
    }
    table->autorelease();
    return table;
  }

  // Start-up's step for one table: creates it and adds it to `parent` (the
  // main scene). When the load fails nothing is added and one line names the
  // table ("configuration table CSysParam failed to load"), so that start-up
  // can say which file is damaged. Returns the table or null.
  template <class T>
  static T* createChild(engine::Node* parent, const char* className) {
    T* table = T::create();
    if (!table) {
      engine::log("configuration table %s failed to load", className);
      return nullptr;
    }
    parent->addChild(table);
    return table;
  }

  // The running scene's child with `tag` as a T, or null (no scene yet, no
  // such child, or a child of another class under that tag).
  template <class T>
  static T* find(int tag) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return engine::downcast<T>(scene->getChildByTag(tag));
  }
};
