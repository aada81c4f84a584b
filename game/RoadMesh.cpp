#include "game/RoadMesh.h"

#include <cmath>

#include "game/Direction.h"
#include "game/SpriteRef.h"
#include "render/Batch.h"
#include "render/Texture.h"

// Cosine of the largest turn (about 15 degrees) that still continues the strip
// without a joint.
static const float kStretchCos = 0.966f;

static_assert(sizeof(Vec2) == 2 * sizeof(float), "meshes hand vertices to OpenGL as packed x, y pairs");

void RoadMesh::Clear()
{
    pointCount = 0;
    lastWasJoint = 0;
    vertices.clear();
    indices.clear();
    arrows.clear();
    vertices.reserve(256);
    indices.reserve(512);
    arrows.reserve(64);
}

void RoadMesh::AddPoint(Vec2 p)
{
    if ((int)indices.size() >= kMeshIndexCap)
        return;
    const int n = pointCount;
    if (n == 0) {
        lastPoint = p;
        pointCount = 1;
        return;
    }
    const float hw = halfWidth;
    const Vec2 l = lastPoint;
    const int j = lastWasJoint;
    const int s = (int)vertices.size();
    float len = 0.0f;
    const Vec2 d = UnitDirection(Vec2{p.x - l.x, p.y - l.y}, &len);
    // A is on the left of d as seen on the screen (y down), B on its right.
    const Vec2 a = {p.x + hw * d.y, p.y - hw * d.x};
    const Vec2 b = {p.x - hw * d.y, p.y + hw * d.x};
    auto tri = [this](int i0, int i1, int i2) {
        indices.push_back((uint16_t)i0);
        indices.push_back((uint16_t)i1);
        indices.push_back((uint16_t)i2);
    };

    if (n > 1 && (shadowOf > 0 || lastDir.x * d.x + lastDir.y * d.y > kStretchCos)) {
        // Stretch: one quad from the previous end pair to the new one.
        if (shadowOf > 0) {
            vertices[s - 1].y += kShadowDrop;
            vertices[s - 2].y += kShadowDrop;
        }
        vertices.push_back(a);
        vertices.push_back(b);
        tri(s - 1 - j, s - 2 - j, s);
        tri(s, s + 1, s - 1 - j);
        lastWasJoint = 0;
    } else {
        const Vec2 f = {l.x + hw * d.y, l.y - hw * d.x};
        const Vec2 e = {l.x - hw * d.y, l.y + hw * d.x};
        vertices.push_back(f);
        vertices.push_back(e);
        vertices.push_back(a);
        vertices.push_back(b);
        tri(s + 1, s, s + 2);
        tri(s + 2, s + 3, s + 1);
        if (n > 1) {
            // Joint: a wedge closes the gap on the outer side of the turn.
            vertices.push_back(l);
            const Vec2 dd = lastDir;
            if (dd.x * d.y - dd.y * d.x > 0.0f)
                tri(s + 4, s, s - 2 - j); // right turn: outer side is the left
            else
                tri(s + 4, s - 1 - j, s + 1);
            lastWasJoint = 1;
        } else {
            lastWasJoint = 0;
        }
    }
    lastDir = d;
    lastPoint = p;
    pointCount = n + 1;
}

void RoadMesh::AddRoadArrow(Vec2 position, Vec2 direction, int variant)
{
    RoadArrow arrow;
    arrow.x = std::floor(position.x);
    arrow.y = std::floor(position.y);
    arrow.c = direction.x * 0.25f;
    arrow.s = direction.y * 0.25f;
    arrow.variant = variant;
    arrows.push_back(arrow);
}

void RoadMesh::Draw(bool hideArrows) const
{
    if (vertices.empty())
        return;
    if (currentColour != colour)
        SetColor(colour);
    DrawIndexedTriangles(&vertices[0].x, indices.data(), (int)indices.size());
    ResetColor();
    if (hideArrows)
        return;
    // Looked up again whenever the texture table changes: a rebuild frees and
    // reloads it, and the run of arrows need not come back at the same index.
    static SpriteRef arrowSprite = {"RoadArrow"};
    int first = SpriteIndex(arrowSprite);
    for (const RoadArrow& arrow : arrows)
        DrawSpriteOriented(first + arrow.variant, arrow.x, arrow.y, arrow.c, arrow.s);
}
