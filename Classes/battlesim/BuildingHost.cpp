/*
 * Looks the base layer up afresh on each call; dynamic_cast yields null for another type.
 */
#include "battlesim/BuildingHost.h"

#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

BuildingHost* BuildingHost::current() {
  return dynamic_cast<BuildingHost*>(ShareFunction::getLayerByTag(LAYER_TAG_BASE));
}
