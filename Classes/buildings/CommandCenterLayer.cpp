#include "buildings/CommandCenterLayer.h"

CommandCenterLayer* CommandCenterLayer::createWithType(int entityId, int view) {
  return open<CommandCenterLayer>(entityId, view, LAYER_TAG_COMMAND_CENTER, "CommandCenterLayer");
}
