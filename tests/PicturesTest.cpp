// The example pictures the build draws into the data folder: every file of every
// set is there, decodes, and fits the viewer, which shows it 95 % of the design height tall.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "game/GameTables.h"
#include "platform/FileSystem.h"
#include "render/Texture.h"

namespace {

const int kSmallestSide = 256; // pixels; smaller pictures would be blown up past legibility
const int kLargestSide = 2048; // pixels; every OpenGL 1.1 driver we meet takes this much
const float kShownHeight = 640.0f * 0.95f;

std::vector<std::string> AllPictures()
{
    std::vector<std::string> files;
    for (const ExampleSet& set : exampleSets)
        for (int page = 0; page < set.pictureCount; page++)
            files.push_back(set.pictures[page]);
    return files;
}

std::vector<unsigned char> ReadBuiltFile(const std::string& name)
{
    std::vector<unsigned char> bytes;
    FILE* file = fopen((PlatformExecutableDir() + "data/" + name).c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

class PicturesTest : public RenderTest { };

} // namespace

TEST(Pictures, EveryPictureOfEverySetIsBuiltAtASizeTheViewerCanShow)
{
    std::vector<std::string> files = AllPictures();
    EXPECT_EQ(files.size(), 28u);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size()) << "no file serves two pages";
    for (const std::string& name : files) {
        std::vector<unsigned char> bytes = ReadBuiltFile(name);
        ASSERT_FALSE(bytes.empty()) << name;
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info_from_memory(bytes.data(), (int)bytes.size(), &w, &h, &channels)) << name;
        EXPECT_TRUE(channels == 3 || channels == 4) << name << ": only colour images are uploaded";
        EXPECT_GE(std::min(w, h), kSmallestSide) << name;
        EXPECT_LE(std::max(w, h), kLargestSide) << name;
        EXPECT_LE((float)w * kShownHeight / (float)h, 960.0f) << name << " is too wide for the screen";
    }
}

TEST_F(PicturesTest, EveryPictureLoadsAsThePageOnScreen)
{
    dataDir = PlatformExecutableDir() + "data/";
    int pic = GetTexture("pic");
    for (const std::string& name : AllPictures()) {
        LoadTexture(name, "pic", true);
        const Texture& page = TextureAt(pic);
        EXPECT_NE(page.glName, -1) << name;
        EXPECT_GE(page.width, kSmallestSide) << name;
        EXPECT_GE(page.height, kSmallestSide) << name;
        UnloadTexture("pic");
        EXPECT_EQ(TextureAt(pic).glName, -1);
    }
}
