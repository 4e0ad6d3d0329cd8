#pragma once
// The device's resolution class and the scale factors that go with it.
//
// The login configuration chooses the class and the design size at start-up
// (CLoginConfig), the UI placement table sets the three scale factors of that
// class (UIConfig). Written once on the main thread during start-up, read
// everywhere afterwards. Picture and sheet names carry the class as "@%d";
// a class below 2 is the low class.

#include "engine/base/Size.h"

extern int RESOLUTION;                   // 0 until the login configuration loads
extern engine::Size DEFAULT_RESOLUTION;  // the design size, 0 by 0 until then
extern float FSCALE;                     // the "Resolution" layer's plist of the class
extern float FSCALEFULL;                 // the "ResolutionFull" layer's
extern float FSCALE_UNIT;                // the "ResolutionUnit" layer's

// The one rule of the class-dependent scales; every caller goes through
// these rather than testing RESOLUTION itself.
// Map lengths (entity geometry and blood bars, footprints, ranges and radii,
// bullet speed and size, skill ranges and offsets): FSCALE_UNIT in the high
// classes (2 and more), 1 below. Inline: battle entities read it for every
// range and speed on every tick.
inline float unitScale() { return RESOLUTION >= 2 ? FSCALE_UNIT : 1.0f; }
// Interface sizes (fonts, layouts, pictures, insets): FSCALE in the high
// classes, 1 below.
float uiScale();
// An interface length given in design units, scaled by uiScale().
inline float uiScaled(float designLength) { return designLength * uiScale(); }
// Whole screens and panels fitted to the device: the visible height over the
// design height; 1 while no design size is known.
float screenScale(const engine::Size& visible);
// The same for the director's visible size.
float screenScale();
