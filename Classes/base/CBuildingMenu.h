#pragma once
// The building menu: the row of buttons along the bottom of the screen for
// the building the player selected on the home base (information, upgrade,
// finish now, cards, cancel, collect, production, tech, legion support and
// legion, boss, generals, the wall-row tools), and the legion-battle
// editor's reduced form for a wall piece.
//
// At most one is open: the running scene's child with tag 8 (also its
// z-order). Opening one removes the older one (the scripts hear
// callBuildMenuRemove), filling it raises callBuildMenuOpen(name id).
//
// The menu keeps its building and its wall row as entity ids: a building
// can go while its menu is open (a cancelled build, a new base reply, a
// destroyed wall). A menu whose building is gone does nothing and closes at
// its next refresh or tap. Main thread only.
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

class CBuildingUnit;

class CBuildingMenu : public engine::Layer {
 public:
  static constexpr int kTag = 8;

  // The items (a button's tag is its item).
  enum ITEM {
    ITEM_INFO = 0,
    ITEM_UPGRADE = 1,
    ITEM_FINISH_NOW = 2,
    ITEM_COLLECT = 3,
    ITEM_PRODUCE = 4,
    ITEM_TECH = 5,
    ITEM_SUPPORT = 6,
    ITEM_LEGION = 7,
    ITEM_CANCEL = 9,
    ITEM_BOSS = 10,
    ITEM_SKILL = 11,
    ITEM_SKILL_UP = 12,
    ITEM_WALL_SELECT = 13,
    ITEM_WALL_TURN = 14,
    ITEM_ACC_CARD = 15,
    ITEM_GENERAL_SEARCH = 16,
    ITEM_GENERAL = 17,
  };

  // Removes an open menu, then adds this one to the running scene.
  static CBuildingMenu* create();
  bool init() override;

  // Fills the menu for a home base building (nothing for null or the
  // level-0 headquarters).
  void initMenu(CBuildingUnit* building);
  // The legion-battle editor's form: one wall-select button for a wall piece.
  void initRBMenu(CBuildingUnit* building);

  // The open menu, or null.
  static CBuildingMenu* getMenu();
  static void removeMenu();
  static void showMenu(bool visible);

  // The name id of the menu's building; 0 without one (or once it is gone).
  int getNameID();

  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The collect button follows the building; the support label counts down.
  void updateMenuStatus(float dt);
  void showUpgradeLayer(int nameId, int view);
  void accomplishUpgrade();
  void cancelUpgrade();

  // The menu's building while it exists, else null.
  CBuildingUnit* getBuilding() const;
  // The wall pieces chosen with the select-row item that still exist.
  std::vector<CBuildingUnit*> getWallRow() const;

 protected:
  friend struct engine::Creator;
  CBuildingMenu() = default;

 private:
  // Adds a button of `picture` tagged `item` (not yet laid out).
  engine::ui::Widget* makeItem(const char* picture, int item);
  void layOut(const std::vector<engine::ui::Widget*>& buttons, float y);
  void requestSupport();
  void turnWallRow();
  void selectWallRow(engine::ui::Widget* pressed);
  // True (and the menu closes) when the building has gone.
  bool closeWhenGone();

  int m_nEntityID = 0;
  bool m_bHasBuilding = false;
  std::vector<int> m_vecWallRow;
};
