/*
 * Checks how sprites and shapes are gathered into one vertex buffer and when that buffer goes to
 * OpenGL. Draw functions append to vertexBuffer, six vertices for a sprite or rectangle and three
 * for a triangle, and drawCallCount rises once the queue is sent. That happens on FlushBatch, when
 * the next shape no longer fits, or on a change of texture, colour, blending or transform.
 * Geometry tests therefore read the queue before a flush, while pixel tests must call FlushBatch
 * before ReadPixel. The fixture supplies two small texture pages, a reset batch and a baseline for
 * counting calls.
 */
#include <cmath>
#include <functional>

#include "RenderFixture.h"

class BatchTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Two pages; "Left" and "Right" are the halves of a 4 x 2 image of page one.
        std::vector<uint8_t> pixels;
        // Rows are pushed top to bottom, four bytes per pixel. Columns 0 and 1 are red and columns
        // 2 and 3 blue, so a pixel read back later tells which half of the image it came from, and
        // a mirrored sprite shows up as swapped colours.
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 4; x++) {
                Rgba colour = x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
            }
        }
        WriteImage("one.png", 4, 2, 4, pixels);
        // The three sprites overlap on the same page, so drawing any mix of them needs no texture
        // change. The hx of 1 puts the origin of "Whole" one image pixel right of its left edge:
        // at scale 3 the sprite starts 3 units left of the position it is drawn at.
        WriteData("one.xml",
            "<atlas><s n=\"Whole\" x=\"0\" y=\"0\" w=\"4\" h=\"2\" hx=\"1\"/>"
            "<s n=\"Left\" x=\"0\" y=\"0\" w=\"2\" h=\"2\"/><s n=\"Right\" x=\"2\" y=\"0\" w=\"2\" h=\"2\"/></atlas>");
        WriteSolidImage("two.png", 4, 4, 4);
        WriteData("two.xml", "<atlas><s n=\"Other\" w=\"4\" h=\"4\"/></atlas>");
        // Both the image and its atlas must be on disk by now, because the sprite names looked up
        // below exist only in the xml files.
        LoadTexture("one.png", "", false);
        LoadTexture("two.png", "", false);
        whole = GetTexture("Whole");
        left = GetTexture("Left");
        right = GetTexture("Right");
        other = GetTexture("Other");
        // The baseline is read after the reset, so nothing that happened while loading counts
        // towards Calls().
        ResetBatchState();
        startCalls = drawCallCount;
    }

    // Counts what has been sent since SetUp. Vertices still waiting in the queue are not in it, so
    // a test can draw 99 rectangles and still see 0 here.
    uint32_t Calls() const { return drawCallCount - startCalls; }

    // Returns a copy, which stays valid after ResetBatchState and further drawing reuse
    // vertexBuffer. Comparing two drawings depends on that.
    std::vector<Vertex> Queued() const { return std::vector<Vertex>(vertexBuffer, vertexBuffer + vertexCount); }

public:
    // These are public because the table's lambdas reach them through a BatchTest&. A TEST_F body
    // belongs to a derived class, and C++ gives it protected access only through that derived
    // type.
    int whole = -1;
    int left = -1;
    int right = -1;
    int other = -1;
    uint32_t startCalls = 0;
};

const Colour kRed = MakeColour(255, 0, 0);

TEST_F(BatchTest, DrawCallsPerSequence)
{
    // Each row draws from a freshly reset batch. Its count covers flushes forced along the way
    // plus the closing one, which adds a call only if something is still queued.
    struct Case {
        const char* what;
        std::function<void(BatchTest&)> draw;
        uint32_t calls; // after the closing FlushBatch
    } cases[] = {{"100 sprites of one page",
                     [](BatchTest& t) {
                         // 100 sprites are 600 vertices and the buffer takes 597, so the last
                         // sprite forces a flush and goes out in a second call. Left and right
                         // alternate without cost, as both lie on one page.
                         for (int i = 0; i < 100; i++)
                             DrawSprite(i % 2 ? t.left : t.right, 10.0f * i, 5.0f, 1.0f, 1.0f);
                     },
                     2},
        {"99 sprites of one page",
            [](BatchTest& t) {
                // 99 sprites are 594 vertices and fit in a single call.
                for (int i = 0; i < 99; i++)
                    DrawSprite(t.left, 10.0f * i, 5.0f, 1.0f, 1.0f);
            },
            1},
        {"200 white triangles",
            [](BatchTest&) {
                // 199 triangles fill the buffer exactly with 597 vertices; the 200th starts a
                // second batch.
                for (int i = 0; i < 200; i++)
                    FillTriangle(0, 0, 1, 0, 0, 1, kWhite);
            },
            2},
        {"sprite, white rectangle, sprite",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                // A plain rectangle is untextured, so it breaks the batch twice: once when the
                // texture is dropped and once when the next sprite binds it again.
                FillRect(0, 0, 4, 4, kWhite);
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            3},
        {"white, red, white rectangles",
            [](BatchTest&) {
                FillRect(0, 0, 4, 4, kWhite);
                // Colour belongs to the whole batch and not to the vertex, so each change costs a
                // call. For the same reason the red disc below needs one call per segment, 16 in
                // all, while the white one goes out in one.
                FillRect(0, 0, 4, 4, kRed);
                FillRect(0, 0, 4, 4, kWhite);
            },
            3},
        {"sprites of two pages alternating",
            [](BatchTest& t) {
                for (int i = 0; i < 4; i++)
                    DrawSprite(i % 2 ? t.other : t.left, 0, 0, 1, 0);
            },
            4},
        {"red disc of 16 segments", [](BatchTest&) { FillDisc(16, 50, 50, 10, kRed); }, 16},
        {"white disc of 16 segments", [](BatchTest&) { FillDisc(16, 50, 50, 10, kWhite); }, 1},
        {"disc of 0 segments", [](BatchTest&) { FillDisc(0, 50, 50, 10, kRed); }, 0},
        {"SetColor to the colour in force",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                // SetColor flushes even if the colour stays the same. ResetColor in the next row
                // does not when white is already in force, hence 2 calls here and 1 there.
                SetColor(kWhite);
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            2},
        {"ResetColor while white",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                ResetColor();
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            1},
        {"tinted sprite",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                SetColor(kRed);
                DrawSprite(t.left, 0, 0, 1, 0);
                // This reset sends the red sprite while red still applies. The closing flush then
                // finds an empty queue and adds nothing, which keeps the row at 2 calls.
                ResetColor();
            },
            2},
        {"index -1 sprites",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                // For the sprite functions an index of -1 draws nothing and leaves the bound
                // texture alone, so the sprites on either side still share a batch.
                // DrawTexturedRect treats -1 differently, as a later test shows.
                DrawSprite(-1, 0, 0, 1, 0);
                DrawSpriteRotated(-1, 0, 0, 1, 1);
                DrawSpriteOriented(-1, 0, 0, 1, 0);
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            1},
        {"blend mode unchanged",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                // Asking for the mode already in force must not break the batch.
                SetBlendMode(kBlendAlpha);
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            1},
        {"blend mode 2 and back",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                SetBlendMode(kBlendMultiply);
                DrawSprite(t.left, 0, 0, 1, 0);
                // Going back sends the multiplied sprite before the mode changes. It also leaves
                // the alpha mode in place for the next row.
                SetBlendMode(kBlendAlpha);
            },
            2},
        {"blending off and on",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                SetBlending(false);
                DrawSprite(t.left, 0, 0, 1, 0);
                SetBlending(true);
            },
            2},
        {"transform pushed and popped",
            [](BatchTest& t) {
                DrawSprite(t.left, 0, 0, 1, 0);
                // The push and the pop each end a batch, so a queued sprite is drawn with the
                // transform that was in force when it was queued.
                PushTransform(5, 5, 2, 2);
                DrawSprite(t.left, 0, 0, 1, 0);
                PopTransform();
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            3},
        {"indexed mesh between sprites",
            [](BatchTest& t) {
                static const float xy[] = {0, 0, 10, 0, 0, 10, 10, 10};
                static const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
                DrawSprite(t.left, 0, 0, 1, 0);
                // The mesh is a draw call of its own between the two sprite batches: 1 + 1 + 1.
                // Sprites queued earlier have to go out first to stay beneath it.
                DrawIndexedTriangles(xy, indices, 6);
                DrawSprite(t.left, 0, 0, 1, 0);
            },
            3}};
    for (Case& c : cases) {
        ResetBatchState();
        uint32_t before = drawCallCount;
        c.draw(*this);
        FlushBatch();
        EXPECT_EQ(drawCallCount - before, c.calls) << c.what;
        // White is the resting colour. Rows that draw in red without a reset of their own, such as
        // the red disc, show that the shape functions put white back themselves.
        EXPECT_EQ(currentColour, kWhite) << c.what;
    }
}

TEST_F(BatchTest, BatchHoldsAtMost597Vertices)
{
    // 99 rectangles of 6 vertices make 594, which leaves room for one more triangle and no more.
    for (int i = 0; i < 99; i++)
        FillRect(0, 0, 1, 1, kWhite);
    EXPECT_EQ(vertexCount, 594);
    FillTriangle(0, 0, 1, 0, 0, 1, kWhite);
    EXPECT_EQ(vertexCount, 597);
    EXPECT_EQ(Calls(), 0u);
    // A full buffer is not sent at once: the count of calls was still 0 at 597. The next triangle
    // flushes it and then stands alone in the queue with its 3 vertices.
    FillTriangle(0, 0, 1, 0, 0, 1, kWhite);
    EXPECT_EQ(Calls(), 1u);
    EXPECT_EQ(vertexCount, 3);
}

TEST_F(BatchTest, IndexMinusOneTexturedRectIsUntextured)
{
    DrawSprite(left, 0, 0, 1, 0);
    // The rectangle is given as position and size: the last vertex is its far corner, (1 + 3, 2 +
    // 4) = (4, 6). Unlike a sprite of index -1 it is queued, only without a texture.
    DrawTexturedRect(-1, 1, 2, 3, 4, 0, 1, 0, 1);
    EXPECT_EQ(Calls(), 1u) << "the unbind flushes the sprite";
    EXPECT_EQ(boundTexture, -1);
    ASSERT_EQ(vertexCount, 6);
    EXPECT_EQ(vertexBuffer[5].x, 4.0f);
    EXPECT_EQ(vertexBuffer[5].y, 6.0f);
}

TEST_F(BatchTest, SpriteOfAnUnloadedPageIsUntextured)
{
    // The page has no texture object any more: texture object 0, never a name of -1.
    DrawSprite(left, 0, 0, 1, 0);
    // The sprite index stays usable after its page is gone; drawing with it must neither crash nor
    // lose the quad.
    UnloadTexture("one.png");
    DrawSprite(left, 0, 0, 1, 0);
    EXPECT_EQ(Calls(), 1u) << "the unbind flushes the first sprite";
    EXPECT_EQ(boundTexture, -1);
    // It starts at -1 so that the 0 checked below can only have come from OpenGL.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(vertexCount, 6);
}

static void ExpectSameVertices(const std::vector<Vertex>& a, const std::vector<Vertex>& b, const char* what)
{
    // The sizes are asserted first because the loop indexes b by the length of a. Positions get a
    // tolerance for the sine and cosine of a rotation, while texture coordinates must match
    // exactly, as rotation does not touch them.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-4f) << what << " vertex " << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-4f) << what << " vertex " << i;
        EXPECT_EQ(a[i].u, b[i].u) << what << " vertex " << i;
        EXPECT_EQ(a[i].v, b[i].v) << what << " vertex " << i;
    }
}

TEST_F(BatchTest, SpriteGeometry)
{
    // "Whole" is 4 x 2 with its origin at (1, 0).
    DrawSprite(whole, 100, 50, 3, 0);
    std::vector<Vertex> plain = Queued();
    // Scale 3 makes the sprite 12 x 6, and the origin moves it 3 to the left: x from 97 to 109, y
    // from 50 to 56. The corners come in the order TL, TR, BL, TR, BL, BR, and u and v run from 0
    // to 1 because "Whole" covers its page.
    const float expectedX[6] = {97, 109, 97, 109, 97, 109};
    const float expectedY[6] = {50, 50, 56, 50, 56, 56};
    const float expectedU[6] = {0, 1, 0, 1, 0, 1};
    const float expectedV[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(plain[i].x, expectedX[i]) << i;
        EXPECT_EQ(plain[i].y, expectedY[i]) << i;
        EXPECT_EQ(plain[i].u, expectedU[i]) << i;
        EXPECT_EQ(plain[i].v, expectedV[i]) << i;
    }

    // Each row draws the same sprite in two ways that must give the same vertices. An oriented
    // sprite takes a vector whose angle is the rotation and whose length is the scale, so (0, 2)
    // means a quarter turn at double size.
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::function<void()> same;
    } cases[] = {
        {"scaleY 0 is uniform", [&] { DrawSprite(whole, 100, 50, 3, 0); }, [&] { DrawSprite(whole, 100, 50, 3, 3); }},
        {"rotated by 0", [&] { DrawSpriteRotated(whole, 100, 50, 0, 3); }, [&] { DrawSprite(whole, 100, 50, 3, 3); }},
        {"oriented (1, 0)", [&] { DrawSpriteOriented(whole, 100, 50, 1, 0); },
            [&] { DrawSprite(whole, 100, 50, 1, 1); }},
        {"oriented (0, 2) is rotated a quarter turn at scale 2", [&] { DrawSpriteOriented(whole, 100, 50, 0, 2); },
            [&] { DrawSpriteRotated(whole, 100, 50, 1.5707964f, 2); }},
    };
    for (Case& c : cases) {
        ResetBatchState();
        c.draw();
        std::vector<Vertex> a = Queued();
        ResetBatchState();
        c.same();
        ExpectSameVertices(a, Queued(), c.what);
    }

    // A quarter turn clockwise on screen: the sprite's right edge now points down.
    ResetBatchState();
    DrawSpriteRotated(whole, 100, 50, 1.5707964f, 1);
    EXPECT_NEAR(vertexBuffer[1].x, 100.0f, 1e-4f); // TR from (3, 0)
    EXPECT_NEAR(vertexBuffer[1].y, 53.0f, 1e-4f);
}

TEST_F(BatchTest, ShapeGeometry)
{
    // A line of no length has no direction to take a normal from. It must still queue a quad with
    // its corners on the point, and not values from a division by zero.
    DrawLine(Vec2{10, 20}, Vec2{10, 20}, 3, kWhite);
    ASSERT_EQ(vertexCount, 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(vertexBuffer[i].x, 10.0f) << i;
        EXPECT_EQ(vertexBuffer[i].y, 20.0f) << i;
    }
    ResetBatchState();
    // Along +x the band reaches halfWidth up and down: a - o with o = (0, -2).
    DrawLine(Vec2{0, 0}, Vec2{10, 0}, 2, kWhite);
    const float expected[6][2] = {{0, 2}, {10, 2}, {10, -2}, {0, 2}, {10, -2}, {0, -2}};
    for (int i = 0; i < 6; i++) {
        EXPECT_FLOAT_EQ(vertexBuffer[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(vertexBuffer[i].y, expected[i][1]) << i;
    }
    ResetBatchState();
    // y is down, so the disc's first segment runs from angle 0 upwards on screen.
    FillDisc(4, 50, 50, 10, kWhite);
    ASSERT_EQ(vertexCount, 12);
    // Vertex 1 is the rim at angle 0, 50 + 10 = 60. Vertex 2 lies a quarter turn further, at y =
    // 50 - 10 = 40.
    EXPECT_FLOAT_EQ(vertexBuffer[1].x, 60.0f);
    EXPECT_NEAR(vertexBuffer[2].y, 40.0f, 1e-4f);
}

TEST_F(BatchTest, VirtualProjectionWithMargins)
{
    // Windows whose pixels are design units, so each design point is one pixel.
    struct Case {
        int width, height, marginX, marginY;
        float x, y;
        int pixelX, pixelY;
    } cases[] = {
        {1136, 640, 88, 0, -88, 0, 0, 0}, // x runs -88..1048
        {1136, 640, 88, 0, 1047, 639, 1135, 639},
        {1136, 640, 88, 0, 0, 0, 88, 0},
        {960, 800, 0, 80, 0, -80, 0, 0}, // y runs -80..720
        {960, 800, 0, 80, 959, 719, 959, 799},
        {960, 800, 0, 80, 0, 0, 0, 80},
    };
    for (const Case& c : cases) {
        UseScreen(c.width, c.height, c.marginX, c.marginY);
        ClearScreen(MakeColour(0, 0, 0));
        FillRect(c.x, c.y, 1, 1, kRed);
        FlushBatch();
        Rgba hit = ReadPixel(c.pixelX, c.pixelY);
        EXPECT_EQ(hit.r, 255) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        // The neighbouring pixel must stay black, which catches a rectangle that is too wide or
        // shifted by one. Column 0 has no pixel to its left, so the one to its right is taken.
        Rgba beside = ReadPixel(c.pixelX == 0 ? 1 : c.pixelX - 1, c.pixelY);
        EXPECT_EQ(beside.r, 0) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST_F(BatchTest, WindowProjectionIsWindowPixels)
{
    // With a margin in force: window pixels from the top-left corner, y down.
    UseScreen(1136, 640, 88, 0);
    SetWindowProjection();
    ClearScreen(MakeColour(0, 0, 0));
    FillRect(0, 0, 1, 1, kRed);
    FillRect(1135, 639, 1, 1, kRed);
    // Flushed while the window projection still holds, so that restoring the virtual one cannot
    // move the rectangles.
    FlushBatch();
    SetVirtualProjection();
    EXPECT_EQ(ReadPixel(0, 0).r, 255);
    EXPECT_EQ(ReadPixel(1135, 639).r, 255);
    // Under the virtual projection the first rectangle would have landed here, 88 pixels in.
    EXPECT_EQ(ReadPixel(88, 0).r, 0);
}

TEST_F(BatchTest, SpritePlacementAndMirroring)
{
    // "Whole": red on its left half, blue on its right, origin (1, 0), drawn at scale 2.
    struct Case {
        float scaleX;
        int x;
        bool red;
    } cases[] = {
        {2, 97, false},
        {2, 98, true},
        {2, 101, true},
        {2, 102, false},
        {2, 105, false},
        {2, 106, false},
        {-2, 93, false},
        {-2, 94, false},
        {-2, 97, false},
        {-2, 98, true},
        {-2, 101, true},
        {-2, 102, false},
    };
    for (float scaleX : {2.0f, -2.0f}) {
        ClearScreen(MakeColour(0, 255, 0));
        DrawSprite(whole, 100, 50, scaleX, 2);
        FlushBatch();
        for (const Case& c : cases) {
            if (c.scaleX != scaleX)
                continue;
            Rgba pixel = ReadPixel(c.x, 51);
            bool inside = scaleX > 0 ? (c.x >= 98 && c.x < 106) : (c.x >= 94 && c.x < 102);
            // Neither half of the sprite contains green and the background is pure green, so this
            // channel alone tells whether the pixel was covered.
            EXPECT_EQ(pixel.g, inside ? 0 : 255) << scaleX << " at " << c.x;
            if (inside) {
                EXPECT_EQ(pixel.r, c.red ? 255 : 0) << scaleX << " at " << c.x;
            }
        }
        EXPECT_EQ(ReadPixel(100, 49).g, 255) << "above the sprite";
        EXPECT_EQ(ReadPixel(99, 53).r, 255) << "bottom row";
        EXPECT_EQ(ReadPixel(99, 54).g, 255) << "below the sprite";
    }
}

TEST_F(BatchTest, BlendModeTwoDarkensWhatLiesBeneath)
{
    ClearScreen(MakeColour(200, 100, 40));
    SetBlendMode(kBlendMultiply);
    FillRect(10, 10, 20, 20, MakeColour(128, 128, 128));
    SetBlendMode(kBlendAlpha);
    FillRect(40, 10, 20, 20, MakeColour(128, 128, 128));
    FlushBatch();
    Rgba darkened = ReadPixel(20, 20);
    // Multiplying gives 200 * 128 / 255 = 100, and likewise 50 and 20. In alpha mode the opaque
    // grey simply replaces the background, so the second rectangle reads 128.
    EXPECT_NEAR(darkened.r, 100, 2);
    EXPECT_NEAR(darkened.g, 50, 2);
    EXPECT_NEAR(darkened.b, 20, 2);
    Rgba covered = ReadPixel(50, 20);
    EXPECT_NEAR(covered.r, 128, 1);
    Rgba untouched = ReadPixel(5, 5);
    EXPECT_EQ(untouched.r, 200);
}

TEST_F(BatchTest, TransformAndIndexedMeshPlacement)
{
    // A 10 x 10 square mesh moved to (100, 50) and doubled; a sprite drawn after it
    // must be textured again (red left half, blue right half).
    static const float xy[] = {0, 0, 10, 0, 0, 10, 10, 10};
    static const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    ClearScreen(MakeColour(0, 255, 0));
    PushTransform(100, 50, 2, 2);
    SetColor(kRed);
    DrawIndexedTriangles(xy, indices, 6);
    ResetColor();
    PopTransform();
    DrawSprite(whole, 300, 50, 2, 2);
    FlushBatch();
    // The doubled mesh covers x 100 to 119 and y 50 to 69, and the points just outside must stay
    // green. The point (9, 9) would be red if the transform were ignored, since the mesh itself
    // starts at (0, 0).
    struct Case {
        int x, y;
        Rgba expected;
    } cases[] = {
        {100, 50, {255, 0, 0, 255}},
        {119, 69, {255, 0, 0, 255}},
        {120, 60, {0, 255, 0, 255}},
        {99, 60, {0, 255, 0, 255}},
        {110, 70, {0, 255, 0, 255}},
        {9, 9, {0, 255, 0, 255}},
        {299, 51, {255, 0, 0, 255}},
        {303, 51, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        Rgba pixel = ReadPixel(c.x, c.y);
        EXPECT_EQ(pixel.r, c.expected.r) << c.x << "," << c.y;
        EXPECT_EQ(pixel.g, c.expected.g) << c.x << "," << c.y;
        EXPECT_EQ(pixel.b, c.expected.b) << c.x << "," << c.y;
    }
}
