#pragma once
// The drawn geometry of one road layer (or of its shadow on the ground): a
// triangle list that grows by one thick segment per node the roads pass through,
// plus the direction arrows painted on it.
#include <cstdint>
#include <vector>

#include "base/Types.h"

// Indices are 16-bit; stopping here keeps every vertex index below 65536, since
// one point adds at most 9 indices and never more vertices than indices.
const int kMeshIndexCap = 65523;

// Shadows of elevated roads fall this many design units below the road.
const float kShadowDrop = 16.0f;

struct RoadArrow {
    float x = 0.0f; // place, rounded down to whole units
    float y = 0.0f;
    float c = 0.0f; // direction times 0.25: the sprite's rotation and scale
    float s = 0.0f;
    int variant = 0; // counted from the sprite "RoadArrow"
};

struct RoadMesh {
    Colour colour = 0xff808080u;
    float halfWidth = 20.0f; // roads are 40 units wide
    int shadowOf = 0; // 0 a layer mesh; 1 or 2 the shadow of that layer
    int pointCount = 0; // points in the open strip; 0 = pen up
    Vec2 lastPoint;
    Vec2 lastDir;
    int lastWasJoint = 0; // 1 when the last point appended a joint vertex
    std::vector<Vec2> vertices;
    std::vector<uint16_t> indices;
    std::vector<RoadArrow> arrows;

    // Empties the mesh for a rebuild, keeping its storage.
    void Clear();
    // Extends the open strip to the point (starts one when the pen is up).
    void AddPoint(Vec2 point);
    void AddRoadArrow(Vec2 position, Vec2 direction, int variant);
    // The triangles in the mesh's colour, then the arrows unless hideArrows.
    void Draw(bool hideArrows) const;
};
