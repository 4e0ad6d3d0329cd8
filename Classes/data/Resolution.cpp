#include "data/Resolution.h"

int RESOLUTION = 0;
engine::Size DEFAULT_RESOLUTION(0, 0);
float FSCALE = 0;
float FSCALEFULL = 0;
float FSCALE_UNIT = 0;
