/*
 * Feeds points and arrows into a RoadMesh and checks the geometry that comes out, then draws one
 * and reads pixels back. AddPoint yields no vertices until a strip has two points, and pointCount,
 * lastPoint and lastWasJoint carry the strip from one call to the next. Clear has to reset that
 * state along with the lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "game/RoadMesh.h"

namespace {

// A point with x = NaN in a case's list lifts the pen.
const Vec2 kPenUp = {NAN, 0.0f};

struct MeshCase {
    const char* name;
    int shadowOf;
    std::vector<Vec2> points;
    int vertexCount;
    int indexCount;
    std::vector<uint16_t> lastTriangle; // checked when not empty
};

// Zeroing pointCount makes the next AddPoint begin a new strip, while the vertices and indices
// already in the mesh stay. Two separate strokes therefore give 4 + 4 vertices and 6 + 6 indices.
RoadMesh BuildMesh(const MeshCase& c)
{
    RoadMesh mesh;
    mesh.shadowOf = c.shadowOf;
    for (Vec2 p : c.points) {
        if (std::isnan(p.x))
            mesh.pointCount = 0;
        else
            mesh.AddPoint(p);
    }
    return mesh;
}

} // namespace

TEST(RoadMesh, GeometryPerStrip)
{
    // A strip's first segment makes 4 vertices and 6 indices. A straight or slightly bent
    // continuation adds 2 and 6, a jointed one 5 and 9: a fresh quad, a corner vertex and the
    // wedge. A turn after a joint thus totals 4 + 5 + 5 = 14 and 6 + 9 + 9 = 24.
    const MeshCase cases[] = {
        {"one point", 0, {{0, 0}}, 0, 0, {}},
        {"collinear", 0, {{0, 0}, {50, 0}, {100, 0}}, 6, 12, {4, 5, 3}},
        {"slight bend stretches", 0, {{0, 0}, {100, 0}, {200, 10}}, 6, 12, {4, 5, 3}},
        // Heading east then south turns right on screen: the wedge joins the left sides.
        {"right turn", 0, {{0, 0}, {100, 0}, {100, 100}}, 9, 15, {8, 4, 2}},
        {"a 20 degree bend joints", 0, {{0, 0}, {100, 0}, {193.97f, 34.2f}}, 9, 15, {8, 4, 2}},
        {"left turn", 0, {{0, 0}, {100, 0}, {100, -100}}, 9, 15, {8, 3, 5}},
        {"turn after a joint", 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 14, 24, {13, 9, 6}},
        {"shadow never joints", 1, {{0, 0}, {100, 0}, {100, 100}}, 6, 12, {4, 5, 3}},
        {"pen up between strokes", 0, {{0, 0}, {100, 0}, kPenUp, {0, 100}, {100, 100}}, 8, 12, {6, 7, 5}},
    };
    for (const MeshCase& c : cases) {
        RoadMesh mesh = BuildMesh(c);
        EXPECT_EQ((int)mesh.vertices.size(), c.vertexCount) << c.name;
        // Fatal, because the last three indices are read below and a short list would put that
        // read out of bounds.
        ASSERT_EQ((int)mesh.indices.size(), c.indexCount) << c.name;
        for (uint16_t i : mesh.indices)
            EXPECT_LT(i, mesh.vertices.size()) << c.name;
        if (!c.lastTriangle.empty()) {
            std::vector<uint16_t> last(mesh.indices.end() - 3, mesh.indices.end());
            EXPECT_EQ(last, c.lastTriangle) << c.name;
        }
    }
}

TEST(RoadMesh, WedgeLiesOnTheOuterSide)
{
    RoadMesh mesh;
    mesh.AddPoint({0, 0});
    mesh.AddPoint({100, 0});
    mesh.AddPoint({100, 100});
    // Corner vertex, the new quad's left start and the old quad's left end.
    EXPECT_FLOAT_EQ(mesh.vertices[8].x, 100);
    EXPECT_FLOAT_EQ(mesh.vertices[8].y, 0);
    // The road now heads south, so its left is east: 100 + 20 gives x = 120. The old quad heads
    // east and ends its left side at y = 0 - 20.
    EXPECT_FLOAT_EQ(mesh.vertices[4].x, 120);
    EXPECT_FLOAT_EQ(mesh.vertices[4].y, 0);
    EXPECT_FLOAT_EQ(mesh.vertices[2].x, 100);
    EXPECT_FLOAT_EQ(mesh.vertices[2].y, -20);
    EXPECT_EQ(mesh.lastWasJoint, 1);
}

TEST(RoadMesh, ShadowDropsItsInnerPairs)
{
    RoadMesh mesh;
    mesh.shadowOf = 2;
    mesh.AddPoint({0, 0});
    mesh.AddPoint({100, 0});
    mesh.AddPoint({100, 100});
    // Only the pair at the middle point moves by kShadowDrop. The last two share y = 100 because
    // the strip ends heading south and its width runs along x.
    const float expectedY[6] = {-20, 20, -20 + kShadowDrop, 20 + kShadowDrop, 100, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(mesh.vertices[i].y, expectedY[i]) << i;
}

TEST(RoadMesh, IndexCapStopsTheStrip)
{
    // The cap is tested before a segment is added, so a list one short of it still takes all six
    // indices and ends at kMeshIndexCap + 5. At the cap the point is refused and the strip's state
    // stays put.
    for (int filled : {kMeshIndexCap - 1, kMeshIndexCap}) {
        RoadMesh mesh;
        mesh.AddPoint({0, 0});
        mesh.indices.assign(filled, 0);
        mesh.vertices.resize(4);
        mesh.AddPoint({10, 0});
        bool capped = filled >= kMeshIndexCap;
        EXPECT_EQ((int)mesh.indices.size(), capped ? filled : filled + 6) << filled;
        EXPECT_EQ(mesh.pointCount, capped ? 1 : 2) << filled;
        EXPECT_FLOAT_EQ(mesh.lastPoint.x, capped ? 0 : 10) << filled;
    }
}

TEST(RoadMesh, ArrowsAndClear)
{
    RoadMesh mesh;
    mesh.AddRoadArrow({10.7f, -3.2f}, {0.6f, 0.8f}, 2);
    ASSERT_EQ(mesh.arrows.size(), 1u);
    // Positions are floored, not truncated, so -3.2 becomes -4. The direction is stored at a
    // quarter of its length: 0.6 becomes 0.15.
    EXPECT_FLOAT_EQ(mesh.arrows[0].x, 10);
    EXPECT_FLOAT_EQ(mesh.arrows[0].y, -4);
    EXPECT_FLOAT_EQ(mesh.arrows[0].c, 0.15f);
    EXPECT_FLOAT_EQ(mesh.arrows[0].s, 0.2f);
    EXPECT_EQ(mesh.arrows[0].variant, 2);

    mesh.AddPoint({0, 0});
    mesh.AddPoint({0, 50});
    mesh.AddPoint({50, 50});
    mesh.Clear();
    EXPECT_EQ(mesh.pointCount, 0);
    EXPECT_EQ(mesh.lastWasJoint, 0);
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty() && mesh.arrows.empty());
    EXPECT_GE(mesh.vertices.capacity(), 256u);
    EXPECT_GE(mesh.indices.capacity(), 512u);
    EXPECT_GE(mesh.arrows.capacity(), 64u);
}

class RoadMeshDrawTest : public RenderTest { };

TEST_F(RoadMeshDrawTest, DrawsTheStripInItsColourThenTheArrows)
{
    const Colour red = MakeColour(255, 0, 0);
    RoadMesh mesh;
    mesh.colour = red;
    mesh.AddPoint({100, 100});
    mesh.AddPoint({300, 100});
    mesh.AddRoadArrow({150, 100}, {1, 0}, 0);
    mesh.AddRoadArrow({250, 100}, {1, 0}, 1);

    ClearScreen(MakeColour(0, 0, 0));
    const uint32_t before = drawCallCount;
    mesh.Draw(true);
    // Passing true leaves the arrows out: one call for the triangles and nothing queued. Passing
    // false below queues six vertices per arrow, 2 * 6 = 12.
    EXPECT_EQ(drawCallCount - before, 1u);
    EXPECT_EQ(vertexCount, 0);
    EXPECT_EQ(currentColour, kWhite);
    FlushBatch();
    const Rgba inside = ReadPixel(200, 110), outside = ReadPixel(200, 130);
    EXPECT_TRUE(inside.r == 255 && inside.g == 0 && inside.b == 0);
    EXPECT_TRUE(outside.r == 0 && outside.g == 0 && outside.b == 0);

    // One sprite per arrow, queued after the triangles.
    mesh.Draw(false);
    EXPECT_EQ(vertexCount, 12);
    FlushBatch();

    RoadMesh empty;
    const uint32_t calls = drawCallCount;
    empty.Draw(false);
    EXPECT_EQ(drawCallCount, calls);
}
