/*
 * Holds the resolution globals and derives the interface and screen scales from them.
 */
#include "data/Resolution.h"

#include "engine/core/Director.h"

int RESOLUTION = 0;
engine::Size DEFAULT_RESOLUTION(0, 0);
float FSCALE = 0;
float FSCALEFULL = 0;
float FSCALE_UNIT = 0;


float uiScale() { return RESOLUTION >= 2 ? FSCALE : 1.0f; }

// A visible height of 960 over a design height of 640 gives 1.5.
float screenScale(const engine::Size& visible) {
  return DEFAULT_RESOLUTION.height > 0 ? visible.height / DEFAULT_RESOLUTION.height : 1.0f;
}

float screenScale() { return screenScale(engine::Director::getInstance()->getVisibleSize()); }
