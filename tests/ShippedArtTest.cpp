/*
 * Loads the shipped atlas, font and blurb textures and checks them against what drawing code takes
 * for granted. The fixture's SetUp leaves the atlas index in sprites, and the tests look other
 * sprites up by name with GetTexture, then step through a run by adding a number to the index they
 * get. A run must therefore lie in consecutive entries of the texture table.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "RenderFixture.h"
#include "platform/FileSystem.h"
#include "render/Font.h"

namespace {

// The game's own data files, loaded as LoadResources loads them.
class ShippedArtTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        dataDir = PlatformExecutableDir() + "data/";
        LoadTexture("sprites.png", "", false);
        LoadTexture("n64_0.png", "", false);
        LoadTexture("blurbm.png", "blurb", false);
        sprites = GetTexture("sprites");
    }

    int sprites = -1;
};

// Drawing code reaches these as a named sprite plus a number.
struct SpriteRun {
    const char* name;
    int count;
};
const SpriteRun kSpriteRuns[] = {
    {"Car0", 14}, // seven vehicles, then their seven shadows
    {"Building", 34},
    {"Title", 2},
    {"IconDozer", 3},
    {"IconTruck", 10},
    {"IconPic3", 1},
    {"IconPic4", 1},
    {"RoadArrow", 4},
    {"ButFrame", 3},
    {"Shield", 1},
};

TEST_F(ShippedArtTest, SpriteAtlasHoldsEveryRunInOrder)
{
    ASSERT_NE(TextureAt(sprites).glName, -1);
    struct Span {
        int first;
        int end;
        const char* name;
    };
    std::vector<Span> spans;
    for (const SpriteRun& run : kSpriteRuns) {
        int first = GetTexture(run.name);
        for (int k = 0; k < run.count; k++) {
            const Texture& sprite = TextureAt(first + k);
            EXPECT_EQ(sprite.parent, sprites) << run.name << " + " << k;
            EXPECT_GT(sprite.width, 0.0f) << run.name << " + " << k;
            EXPECT_GT(sprite.height, 0.0f) << run.name << " + " << k;
        }
        spans.push_back(Span{first, first + run.count, run.name});
    }
    // Runs may not share sprites: a short run would borrow its neighbour's.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    // Spans are half-open, so touching is allowed: a 14-sprite run at index 5 ends at 19, and the
    // next may begin at 19. Sorted by start, neighbours are the only pairs to compare.
    for (size_t i = 1; i < spans.size(); i++)
        EXPECT_LE(spans[i - 1].end, spans[i].first) << spans[i - 1].name << " runs into " << spans[i].name;
}

TEST_F(ShippedArtTest, SpritesFitHowTheyAreDrawn)
{
    int cars = GetTexture("Car0");
    for (int k = 0; k < 7; k++) {
        const Texture& car = TextureAt(cars + k);
        // One pixel of slack lets an odd width keep a whole-number origin: for 33 pixels the
        // centre is 16.5, and 16 or 17 passes.
        EXPECT_NEAR(car.originX, car.width * 0.5f, 1.0f) << "car " << k << " turns about its centre";
        EXPECT_NEAR(car.originY, car.height * 0.5f, 1.0f) << "car " << k;
    }
    int buildings = GetTexture("Building");
    for (int style = 0; style < 34; style++)
        EXPECT_GE(TextureAt(buildings + style).width, 16.0f) << "building " << style << " tiles by 16 pixels";
    const Texture& blurb = TextureAt(GetTexture("blurb"));
    EXPECT_EQ(blurb.width, 512.0f);
    EXPECT_EQ(blurb.height, 512.0f);
}

TEST_F(ShippedArtTest, FontCoversPrintableAscii)
{
    Font shipped(GetTexture("n64_0"));
    // Space (32) to tilde (126); 127 is a control character and needs no glyph.
    for (int c = 32; c < 127; c++)
        EXPECT_NE(shipped.glyphs[c], nullptr) << "character " << c;
    EXPECT_GT(shipped.MeasureLine("Quilmora"), 0.0f);
}

} // namespace
