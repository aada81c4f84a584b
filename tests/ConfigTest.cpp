/*
 * Checks how settings are read from XML and how the screen margins follow from the screen size.
 * The attribute tests parse texts in memory and compare the resulting Config field by field,
 * printing the text of a failing row. The file tests go through LoadConfigDocument, where a
 * rejected file gives a null element that ReadConfig turns into defaults. The margin test works on
 * globals that ComputeMargins reads and writes.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <unistd.h>

#include "HostileXml.h"
#include "TempDir.h"
#include "shell/App.h"
#include "shell/Config.h"

// Parses one configuration text; a malformed one gives a null element like a missing file.
static Config ParseConfig(const char* text, int desktopWidth = 1920)
{
    // The document owns the element, so it must outlive the ReadConfig call.
    TiXmlDocument document;
    document.Parse(text);
    const TiXmlElement* element = document.Error() ? nullptr : document.FirstChildElement();
    return ReadConfig(element, desktopWidth);
}

TEST(Config, AttributeRules)
{
    // On a desktop 1920 wide the default width is three quarters, 1440. A width outside 320 to
    // 4096 gives that default, not the nearest limit; a height outside it becomes two thirds of
    // the width, cut to an integer, so 1000 gives 666. A volume is clamped to 0 to 100 instead.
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
        {"<config volume=\"40\"", false, 1440, 960, 100}, // malformed: every default
        {"<!-- only a comment -->", false, 1440, 960, 100}, // no element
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

// Numbers a hand edit can push past the int range saturate instead of wrapping
// round into range; the "%d" reading of everything else stays.
TEST(Config, OutOfRangeNumbersSaturate)
{
    // 4294967936 is 2^32 + 640, so cut to 32 bits it would pass as a valid width. Saturated, a
    // width falls out of range and gives the default, while a volume is clamped by its sign.
    // Exponents count, so 5e1 is 50, but the bare e of 40e is ignored.
    struct Case {
        const char* text;
        int width, height, volume;
    } cases[] = {
        {"<c screenWidth=\"4294967936\"/>", 1440, 960, 100}, // wraps to 640
        {"<c screenWidth=\"-4294966656\"/>", 1440, 960, 100}, // wraps to 640
        {"<c screenWidth=\"2147483648\" screenHeight=\"4294967616\"/>", 1440, 960, 100},
        {"<c screenWidth=\"99999999999999999999999999999\"/>", 1440, 960, 100},
        {"<c screenWidth=\"1e99\"/>", 1440, 960, 100},
        {"<c screenWidth=\"1.2e3\"/>", 1200, 800, 100},
        {"<c volume=\"2147483648\"/>", 1440, 960, 100}, // wraps to mute
        {"<c volume=\"4294967336\"/>", 1440, 960, 100}, // wraps to 40
        {"<c volume=\"1e99\"/>", 1440, 960, 100},
        {"<c volume=\"1E+99\"/>", 1440, 960, 100},
        {"<c volume=\"-2147483649\"/>", 1440, 960, 0},
        {"<c volume=\"-4294967256\"/>", 1440, 960, 0}, // wraps to 40
        {"<c volume=\"-1e99\"/>", 1440, 960, 0},
        {"<c volume=\"5e1\"/>", 1440, 960, 50},
        {"<c volume=\"40.9\"/>", 1440, 960, 40},
        {"<c volume=\" +40\"/>", 1440, 960, 40},
        {"<c volume=\"40e\"/>", 1440, 960, 40},
        {"<c volume=\"0x50\"/>", 1440, 960, 0},
        {"<c volume=\"e5\"/>", 1440, 960, 100},
        {"<c volume=\"inf\"/>", 1440, 960, 100},
    };
    for (const Case& c : cases) {
        Config config = ParseConfig(c.text);
        EXPECT_EQ(config.screenWidth, c.width) << c.text;
        EXPECT_EQ(config.screenHeight, c.height) << c.text;
        EXPECT_EQ(config.volume, c.volume) << c.text;
    }
}

// Nested deeper than the parser's stack allows, behind any disguise: every default,
// also as the start-up reads it, from the working folder.
TEST(Config, HostileNestingGivesEveryDefault)
{
    TempDir folder;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The file is loaded by its bare name, which is looked up in the working folder.
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    // All three attributes are valid and differ from the defaults, so an element accepted despite
    // the nesting would show in the values.
    for (const HostileXml& hostile :
        HostileXmlTexts("<config volume=\"5\" screenWidth=\"800\" fullScreen=\"1\"", 100000)) {
        folder.Write(kConfigFileName, hostile.text);
        TiXmlDocument document;
        const TiXmlElement* element = LoadConfigDocument(document, kConfigFileName);
        EXPECT_EQ(element, nullptr) << hostile.form;
        Config config = ReadConfig(element, 1920);
        EXPECT_FALSE(config.fullScreen) << hostile.form;
        EXPECT_EQ(config.screenWidth, 1440) << hostile.form;
        EXPECT_EQ(config.screenHeight, 960) << hostile.form;
        EXPECT_EQ(config.volume, 100) << hostile.form;
        EXPECT_EQ(ReadConfigVolume(element), 100) << hostile.form;
    }
    // The working folder is shared by the whole process. The loop uses EXPECT, not ASSERT, so that
    // a failed check still reaches this line.
    ASSERT_EQ(chdir(saved), 0);
}

TEST(Config, ReadFromTheFile)
{
    TempDir folder;
    const std::string deep = std::string(200000, '<') + "a volume=\"5\"/>";
    struct Case {
        const char* name;
        std::string text;
        int volume;
    } cases[] = {
        {"good.cfg", "<?xml version=\"1.0\"?>\n<settings volume=\"40\" screenWidth=\"800\"/>", 40},
        {"broken.cfg", "<settings volume=\"40\"", 100},
        {"deep.cfg", deep, 100}, // nested past any real file: rejected, not parsed
        {"missing.cfg", "", 100},
    };
    for (const Case& c : cases) {
        // An empty text marks a file that is not written.
        if (!c.text.empty())
            folder.Write(c.name, c.text);
        TiXmlDocument document;
        const TiXmlElement* element = LoadConfigDocument(document, (folder.path + c.name).c_str());
        // A volume of 100 doubles as the mark of a rejected file, so a row for an accepted one
        // needs another volume.
        EXPECT_EQ(element != nullptr, c.volume != 100) << c.name;
        EXPECT_EQ(ReadConfig(element, 1920).volume, c.volume) << c.name;
    }
}

TEST(Config, DefaultsFollowTheDesktop)
{
    // 1366 * 3 / 4 is 1024.5, cut to 1024; two thirds of that is 682.67, cut to 682. The uncut
    // width would give 683.
    Config config = ParseConfig("", 1366);
    EXPECT_EQ(config.screenWidth, 1024);
    EXPECT_EQ(config.screenHeight, 682);
}

TEST(App, ComputeMargins)
{
    // The margins fit a 960 x 640 view and are in its units, not in pixels. At 1920 x 1080 a
    // height of 640 goes with a width of 1137.8; the spare 177.8 is halved and cut to 88.
    struct Case {
        int w, h, marginX, marginY;
    } cases[] = {
        {1920, 1080, 88, 0},
        {1440, 900, 32, 0},
        {1024, 768, 0, 40},
        {1280, 1024, 0, 64},
        {1024, 682, 0, 0},
        {1440, 960, 0, 0},
    };
    for (const Case& c : cases) {
        screenWidth = c.w;
        screenHeight = c.h;
        // No row expects -1, so a margin left unwritten fails.
        marginX = marginY = -1;
        ComputeMargins();
        EXPECT_EQ(marginX, c.marginX) << c.w << "x" << c.h;
        EXPECT_EQ(marginY, c.marginY) << c.w << "x" << c.h;
    }
}
