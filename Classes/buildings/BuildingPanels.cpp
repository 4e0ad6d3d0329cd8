/*
 * Opens each building panel through a shared template helper, giving it the entity, the page, a
 * layer tag and a name. All but the command center use the same tag, so the name is what tells
 * those panels apart.
 */
#include "buildings/BuildingPanels.h"

CommandCenterLayer* CommandCenterLayer::createWithType(int entityId, int view) {
  return open<CommandCenterLayer>(entityId, view, LAYER_TAG_COMMAND_CENTER, "CommandCenterLayer");
}

ResInfoLayer* ResInfoLayer::createWithId(int entityId, int view) {
  return open<ResInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "ResInfoLayer");
}

TroopsInfoLayer* TroopsInfoLayer::createWithID(int entityId, int view) {
  return open<TroopsInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "TroopsInfoLayer");
}

LegionInfoLayer* LegionInfoLayer::createWithType(int entityId, int view) {
  return open<LegionInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "LegionInfoLayer");
}

LegionInfoLayer* LegionInfoLayer::getLegionInfoLayer() {
  // The string must stay equal to the name createWithType opens the panel under, or the lookup
  // finds nothing.
  return ScreenOpener::findInRunningScene<LegionInfoLayer>("LegionInfoLayer");
}

DefenseInfoLayer* DefenseInfoLayer::createWithType(int entityId, int view) {
  return open<DefenseInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "DefenseInfoLayer");
}

UseAccCardLayer* UseAccCardLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<UseAccCardLayer>(), LAYER_TAG_POPUP_Z,
                                         LAYER_TAG_POPUP_Z, "UseAccCardLayer");
}
