#pragma once
// The plain data of armatures as read from an ".ExportJson" file. Headless,
// only what playback needs is kept: size, anchor, frame rate and movements;
// bones and textures are not read.

#include <string>
#include <vector>

namespace engine {

struct ArmatureFrameEvent {
  int frame = 0;  // index of the frame at which the event fires
  std::string name;
};

struct MovementData {
  std::string name;
  int frames = 1;     // frame count; 1 or less plays as one frame
  bool loop = false;  // the file's flag, used when play() passes loop = -1
  // Sorted by frame; events of the same frame keep their file order.
  std::vector<ArmatureFrameEvent> events;
};

struct ArmatureData {
  std::string name;
  float width = 0;   // points
  float height = 0;  // points
  float anchorX = 0.5f;
  float anchorY = 0.5f;
  float frameRate = 60;                 // frames per second, always above 0
  std::vector<MovementData> movements;  // in file order; index for playWithIndex

  const MovementData* movement(const std::string& movementName) const {
    for (const MovementData& m : movements)
      if (m.name == movementName) return &m;
    return nullptr;
  }
};

}  // namespace engine
