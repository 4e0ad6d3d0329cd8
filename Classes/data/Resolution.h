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
