#pragma once
// The building menu (the buttons that open over a selected building), the
// running scene's child with tag 8 while it is open.
//
// So far what the home base and the script bridge use while no menu is
// built yet: removeMenu() takes a left-over menu away, showMenu(show) hides
// or shows the one open (with no menu open both do nothing), and
// getNameID() is the name id of the building the menu belongs to. Main
// thread only.
#include "engine/base/Create.h"
#include "engine/scene/Node.h"

class CBuildingMenu : public engine::Node {
 public:
  static constexpr int kTag = 8;

  static void removeMenu();
  static void showMenu(bool show);

  int getNameID() const { return m_nNameID; }

 protected:
  friend struct engine::Creator;
  CBuildingMenu() = default;

  int m_nNameID = 0;
};
