#pragma once
// The building menu (the buttons that open over a selected building).
//
// So far only the two statics the home base calls while no menu is built
// yet: removeMenu() takes a left-over menu away, showMenu(show) hides or
// shows the one open. With no menu open both do nothing. Main thread only.
class CBuildingMenu {
 public:
  static void removeMenu();
  static void showMenu(bool show);
};
