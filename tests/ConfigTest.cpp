#include <gtest/gtest.h>

#include <tinyxml.h>

#include "shell/App.h"
#include "shell/Config.h"

// Parses one configuration text; a malformed one gives a null element like a missing file.
static Config ParseConfig(const char* text, int desktopWidth = 1920)
{
    TiXmlDocument document;
    document.Parse(text);
    const TiXmlElement* element = document.Error() ? nullptr : document.FirstChildElement();
    return ReadConfig(element, desktopWidth);
}

TEST(Config, AttributeRules)
{
    struct Case {
        const char* text;
        bool fullScreen;
        int width, height, volume;
    } cases[] = {
        {"", false, 1440, 960, 100},
        {"<config/>", false, 1440, 960, 100},
        {"<config screenWidth=\"1200\"/>", false, 1200, 800, 100},
        {"<config screenWidth=\"319\"/>", false, 1440, 960, 100},
        {"<config screenWidth=\"320\" screenHeight=\"320\"/>", false, 320, 320, 100},
        {"<config screenWidth=\"4096\" screenHeight=\"4096\"/>", false, 4096, 4096, 100},
        {"<config screenWidth=\"4097\" screenHeight=\"4097\"/>", false, 1440, 960, 100},
        {"<config screenWidth=\"wide\" screenHeight=\"tall\"/>", false, 1440, 960, 100},
        {"<config screenWidth=\"1000\" screenHeight=\"319\"/>", false, 1000, 666, 100},
        {"<anything fullScreen=\"true\"/>", true, 1440, 960, 100},
        {"<config fullScreen=\"True\"/>", true, 1440, 960, 100},
        {"<config fullScreen=\"1\"/>", true, 1440, 960, 100},
        {"<config fullScreen=\"yes\"/>", false, 1440, 960, 100},
        {"<config fullScreen=\"false\"/>", false, 1440, 960, 100},
        {"<config fullScreen=\"0\"/>", false, 1440, 960, 100},
        {"<config volume=\"-5\"/>", false, 1440, 960, 0},
        {"<config volume=\"250\"/>", false, 1440, 960, 100},
        {"<config volume=\"40\"/>", false, 1440, 960, 40},
        {"<config volume=\"loud\"/>", false, 1440, 960, 100},
        {"<config volume=\"40\"", false, 1440, 960, 100},       // malformed: every default
        {"<!-- only a comment -->", false, 1440, 960, 100},  // no element
        {"<a volume=\"10\"/><b volume=\"20\"/>", false, 1440, 960, 10},
    };
    for (const Case& c : cases) {
        Config config = ParseConfig(c.text);
        EXPECT_EQ(config.fullScreen, c.fullScreen) << c.text;
        EXPECT_EQ(config.screenWidth, c.width) << c.text;
        EXPECT_EQ(config.screenHeight, c.height) << c.text;
        EXPECT_EQ(config.volume, c.volume) << c.text;
    }
}

TEST(Config, DefaultsFollowTheDesktop)
{
    Config config = ParseConfig("", 1366);
    EXPECT_EQ(config.screenWidth, 1024);
    EXPECT_EQ(config.screenHeight, 682);
}

TEST(App, ComputeMargins)
{
    struct Case { int w, h, marginX, marginY; } cases[] = {
        {1920, 1080, 88, 0}, {1440, 900, 32, 0}, {1024, 768, 0, 40},
        {1280, 1024, 0, 64}, {1024, 682, 0, 0}, {1440, 960, 0, 0},
    };
    for (const Case& c : cases) {
        screenWidth = c.w;
        screenHeight = c.h;
        marginX = marginY = -1;
        ComputeMargins();
        EXPECT_EQ(marginX, c.marginX) << c.w << "x" << c.h;
        EXPECT_EQ(marginY, c.marginY) << c.w << "x" << c.h;
    }
}
