#include "widgets/GuideLayer.h"

// No guide is ever started yet.
void GuideLayer::stopGuide() {}
