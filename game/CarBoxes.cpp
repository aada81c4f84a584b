/*
 * Places one shared rectangle at each car's position and heading and has Box2D collide the two;
 * any contact point counts as touching.
 */
#include "game/CarBoxes.h"

#include <box2d/box2d.h>

namespace {

// One shape serves both cars; only the transforms differ.
const b2PolygonShape& CarShape()
{
    // Built on the first call, then reused; SetAsBox takes half extents.
    static const b2PolygonShape shape = [] {
        b2PolygonShape s;
        s.SetAsBox(kCarHalfLength, kCarHalfWidth);
        return s;
    }();
    return shape;
}

} // namespace

bool CarBoxesOverlap(Vec2 posA, float headingA, Vec2 posB, float headingB)
{
    const b2PolygonShape& shape = CarShape();
    const b2Transform xfA(b2Vec2(posA.x, posA.y), b2Rot(headingA));
    const b2Transform xfB(b2Vec2(posB.x, posB.y), b2Rot(headingB));
    b2Manifold manifold;
    b2CollidePolygons(&manifold, &shape, xfA, &shape, xfB);
    return manifold.pointCount > 0;
}
