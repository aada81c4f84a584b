#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "game/RoadMesh.h"

namespace {

// A 128 x 64 page: the left half red, the right half green.
std::vector<uint8_t> TwoColourPage()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 128; x++) {
            const uint8_t rgba[4] = {(uint8_t)(x < 64 ? 255 : 0), (uint8_t)(x < 64 ? 0 : 255), 0, 255};
            pixels.insert(pixels.end(), rgba, rgba + 4);
        }
    }
    return pixels;
}

class RoadArrowSpriteTest : public RenderTest {
protected:
    // The arrow of a one-segment mesh, drawn on black; the colour at its middle.
    Rgba DrawArrow()
    {
        RoadMesh mesh;
        mesh.colour = MakeColour(0, 0, 0);
        mesh.AddPoint({100, 100});
        mesh.AddPoint({300, 100});
        mesh.AddRoadArrow({200, 100}, {1, 0}, 0);
        ResetBatchState();
        ClearScreen(MakeColour(0, 0, 0));
        mesh.Draw(false);
        FlushBatch();
        return ReadPixel(200, 100);
    }
};

} // namespace

// The arrows' sprite is found again after the texture table is rebuilt, where
// the same name may come back at another index.
TEST_F(RoadArrowSpriteTest, ArrowsFindTheirSpriteAgainAfterARebuild)
{
    WriteImage("one.png", 128, 64, 4, TwoColourPage());
    WriteData("one.xml", "<atlas><s n=\"RoadArrow\" x=\"0\" y=\"0\" w=\"64\" h=\"64\" hx=\"50%\" hy=\"50%\"/></atlas>");
    WriteImage("two.png", 128, 64, 4, TwoColourPage());
    WriteData("two.xml",
        "<atlas><s n=\"Filler\" x=\"0\" y=\"0\" w=\"64\" h=\"64\" hx=\"50%\" hy=\"50%\"/>"
        "<s n=\"RoadArrow\" x=\"64\" y=\"0\" w=\"64\" h=\"64\" hx=\"50%\" hy=\"50%\"/></atlas>");

    LoadTexture("one.png", "", false);
    Rgba first = DrawArrow();
    EXPECT_EQ(first.r, 255);
    EXPECT_EQ(first.g, 0);

    FreeAllTextures();
    UseScreen(960, 640);
    LoadTexture("two.png", "", false);
    Rgba second = DrawArrow();
    EXPECT_EQ(second.r, 0) << "the arrow kept the index of the previous table";
    EXPECT_EQ(second.g, 255);
}
