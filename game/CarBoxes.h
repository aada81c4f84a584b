#pragma once
// The footprint test two cars use to find out whether they touch.
#include "base/Types.h"

// Car footprint in design units: 40 long along the heading, 20 wide.
const float kCarHalfLength = 20.0f;
const float kCarHalfWidth = 10.0f;

// Whether the boxes of two cars, centred on their positions and turned by their
// headings (radians, y down), overlap. Box2D's default skin radius counts as part
// of each box, so boxes closer than about 0.02 units already touch.
bool CarBoxesOverlap(Vec2 posA, float headingA, Vec2 posB, float headingB);
