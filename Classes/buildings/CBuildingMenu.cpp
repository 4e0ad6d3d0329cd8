#include "buildings/CBuildingMenu.h"

// No menu is ever open yet: there is nothing to remove or show.
void CBuildingMenu::removeMenu() {}

void CBuildingMenu::showMenu(bool) {}
