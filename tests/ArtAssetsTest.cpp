// The generated pictures and font in the data folder: the atlas holds every sprite
// the drawing code reaches by name or as a run, in order and of usable sizes, and the
// font is a BMFont v3 file the game's reader walks to a chars block covering ASCII.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <tinyxml.h>

#include "platform/FileSystem.h"

namespace {

struct AtlasEntry {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    float hx = 0, hy = 0;
};

std::string DataPath(const char* file)
{
    return PlatformExecutableDir() + "data/" + file;
}

std::vector<AtlasEntry> ReadAtlas(const char* file)
{
    std::vector<AtlasEntry> entries;
    TiXmlDocument doc;
    if (!doc.LoadFile(DataPath(file).c_str()))
        return entries;
    const TiXmlElement* root = doc.FirstChildElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        AtlasEntry a;
        e->QueryStringAttribute("n", &a.name);
        e->QueryIntAttribute("x", &a.x);
        e->QueryIntAttribute("y", &a.y);
        e->QueryIntAttribute("w", &a.w);
        e->QueryIntAttribute("h", &a.h);
        e->QueryFloatAttribute("hx", &a.hx);
        e->QueryFloatAttribute("hy", &a.hy);
        entries.push_back(a);
    }
    return entries;
}

class ArtAssets : public testing::Test {
protected:
    void SetUp() override
    {
        atlas = ReadAtlas("sprites.xml");
        ASSERT_FALSE(atlas.empty()) << "no sprites in " << DataPath("sprites.xml");
        for (size_t i = 0; i < atlas.size(); i++)
            index[atlas[i].name] = (int)i;
        int channels = 0;
        ASSERT_TRUE(stbi_info(DataPath("sprites.png").c_str(), &pageWidth, &pageHeight, &channels));
        EXPECT_EQ(channels, 4);
    }
    const AtlasEntry* Find(const std::string& name, int offset = 0) const
    {
        auto it = index.find(name);
        if (it == index.end() || it->second + offset >= (int)atlas.size())
            return nullptr;
        return &atlas[it->second + offset];
    }
    std::vector<AtlasEntry> atlas;
    std::map<std::string, int> index;
    int pageWidth = 0, pageHeight = 0;
};

// A sprite run as the drawing code addresses it: base name + 0 .. count - 1, each of
// size minW..maxW by minH..maxH pixels.
struct RunCase {
    const char* base;
    int count;
    int minW, maxW, minH, maxH;
};

const RunCase kRuns[] = {
    {"Car0", 14, 10, 16, 4, 9}, // seven bodies then seven shadows, drawn at scale 3
    {"Building", 34, 16, 32, 16, 32}, {"Title", 2, 64, 480, 16, 40}, // the halves stack 64 units apart at scale 2
    {"IconDozer", 3, 8, 28, 8, 28},
    {"IconTruck", 10, 8, 29, 8, 31}, // toolbar cells are 60 x 64 units, icons at scale 2
    {"RoadArrow", 4, 48, 80, 16, 40}, // about 64 pixels long at scale 0.25
    {"ButFrame", 3, 20, 107, 20, 26}, // the frame on 214 x 52, sound buttons on 52 x 52
    {"IconPic3", 1, 8, 18, 6, 12}, // inside the goal box's 54 x 36 frame at scale 3
    {"IconPic4", 1, 8, 18, 6, 12}, // on a 36 x 24 icon button at scale 2
    {"Shield", 1, 12, 80, 12, 53}, // scale 12 inside a 960 x 640 cell
};

TEST_F(ArtAssets, EveryRunIsPresentConsecutiveAndOfUsableSize)
{
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.base);
        ASSERT_NE(Find(run.base), nullptr);
        for (int k = 0; k < run.count; k++) {
            const AtlasEntry* e = Find(run.base, k);
            ASSERT_NE(e, nullptr) << "run cut short at +" << k;
            EXPECT_GE(e->w, run.minW) << e->name;
            EXPECT_LE(e->w, run.maxW) << e->name;
            EXPECT_GE(e->h, run.minH) << e->name;
            EXPECT_LE(e->h, run.maxH) << e->name;
        }
    }
}

TEST_F(ArtAssets, NamesAreUniqueAndNoSpriteShadowsAPage)
{
    // A repeated name would reuse one texture record and shift every run after it.
    EXPECT_EQ(index.size(), atlas.size());
    for (const char* page : {"sprites", "n64_0", "blurb", "pic"})
        EXPECT_EQ(index.count(page), 0u) << page;
}

TEST_F(ArtAssets, RectanglesLieOnThePage)
{
    for (const AtlasEntry& e : atlas) {
        SCOPED_TRACE(e.name);
        EXPECT_GT(e.w, 0);
        EXPECT_GT(e.h, 0);
        EXPECT_GE(e.x, 0);
        EXPECT_GE(e.y, 0);
        EXPECT_LE(e.x + e.w, pageWidth);
        EXPECT_LE(e.y + e.h, pageHeight);
    }
}

TEST_F(ArtAssets, HotSpotsSuitTheWayEachSpriteIsDrawn)
{
    // Cars turn about their centre, and a shadow matches its car.
    for (int t = 0; t < 7; t++) {
        const AtlasEntry* car = Find("Car0", t);
        const AtlasEntry* shadow = Find("Car0", 7 + t);
        ASSERT_TRUE(car && shadow);
        EXPECT_FLOAT_EQ(car->hx, car->w * 0.5f) << car->name;
        EXPECT_FLOAT_EQ(car->hy, car->h * 0.5f) << car->name;
        EXPECT_EQ(shadow->w, car->w);
        EXPECT_EQ(shadow->h, car->h);
        EXPECT_FLOAT_EQ(shadow->hx, car->hx);
    }
    // Buildings are placed by their top-left corner and centred by their width on
    // both axes: the tile step comes from the width, in sixteens, and a sprite is at
    // least as tall as it is wide (a taller one reaches further down).
    for (int s = 0; s < 34; s++) {
        const AtlasEntry* b = Find("Building", s);
        ASSERT_NE(b, nullptr);
        EXPECT_GE(b->h, b->w) << b->name;
        EXPECT_EQ(b->w % 16, 0) << b->name;
        EXPECT_EQ(b->hx, 0.0f) << b->name;
        EXPECT_EQ(b->hy, 0.0f) << b->name;
    }
    // The title halves are centred on x = 480 and abut 64 units apart at scale 2.
    const AtlasEntry* upper = Find("Title");
    const AtlasEntry* lower = Find("Title", 1);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->w, lower->w);
    EXPECT_FLOAT_EQ(upper->h - upper->hy + lower->hy, 32.0f);
    // Button frames and the icons of the menu and the goal box hang from their top-left.
    for (const char* name : {"ButFrame", "IconPic3", "IconPic4"}) {
        EXPECT_EQ(Find(name)->hx, 0.0f) << name;
        EXPECT_EQ(Find(name)->hy, 0.0f) << name;
    }
}

TEST(ArtBackdrop, IsA512SquarePageWithAnAtlas)
{
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info(DataPath("blurbm.png").c_str(), &w, &h, &channels));
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(DataPath("blurb.xml").c_str()));
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}
int I16(const std::vector<uint8_t>& b, size_t at)
{
    return (int16_t)(b[at] | (b[at + 1] << 8));
}

TEST(ArtFont, IsBmFontVersion3WithTheChars)
{
    size_t size = 0;
    void* raw = PlatformReadWholeFile(DataPath("n64.fnt"), &size);
    ASSERT_NE(raw, nullptr);
    std::vector<uint8_t> f((uint8_t*)raw, (uint8_t*)raw + size);
    free(raw);
    ASSERT_GE(f.size(), 24u);
    EXPECT_EQ(std::memcmp(f.data(), "BMF\3", 4), 0);

    // The blocks in the writer's order, found the way the game's reader finds them.
    ASSERT_EQ(f[4], 1);
    size_t s1 = U32(f, 5);
    ASSERT_LT(14 + s1, f.size());
    ASSERT_EQ(f[9 + s1], 2);
    size_t s2 = U32(f, 10 + s1);
    EXPECT_EQ(s2, 15u);
    ASSERT_LT(19 + s1 + s2, f.size());
    ASSERT_EQ(f[14 + s1 + s2], 3);
    size_t s3 = U32(f, 15 + s1 + s2);
    ASSERT_LT(24 + s1 + s2 + s3, f.size());
    ASSERT_EQ(f[19 + s1 + s2 + s3], 4);
    size_t s4 = U32(f, 20 + s1 + s2 + s3);
    size_t chars = 24 + s1 + s2 + s3;
    ASSERT_EQ(s4 % 20, 0u);
    ASSERT_EQ(chars + s4, f.size());
    EXPECT_EQ(f[14 + s1], 8) << "line height";
    std::string pageName((const char*)&f[19 + s1 + s2]);
    EXPECT_EQ(pageName, "n64_0.png");

    int pageW = 0, pageH = 0, channels = 0;
    ASSERT_TRUE(stbi_info(DataPath("n64_0.png").c_str(), &pageW, &pageH, &channels));
    std::vector<bool> covered(256, false);
    for (size_t at = chars; at + 20 <= chars + s4; at += 20) {
        uint32_t id = U32(f, at);
        int x = I16(f, at + 4), y = I16(f, at + 6), w = I16(f, at + 8), h = I16(f, at + 10);
        int yOffset = I16(f, at + 14) - 2, advance = I16(f, at + 16);
        SCOPED_TRACE(id);
        ASSERT_LT(id, 256u);
        covered[id] = true;
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, pageW);
        EXPECT_LE(y + h, pageH);
        EXPECT_GT(advance, 0);
        // Every glyph stays within its 8-pixel line.
        EXPECT_GE(yOffset, 0);
        EXPECT_LE(yOffset + h, 8);
    }
    for (int c = 32; c <= 126; c++)
        EXPECT_TRUE(covered[c]) << "no glyph for " << (char)c;
}

} // namespace
