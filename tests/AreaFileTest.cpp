/*
 * Checks how WorldMap loads and saves its table of areas, using real files in a temporary folder
 * that dataDir points to. WriteFile lays down a sound table with the edits a test asks for,
 * LoadAreas reads it, and the test then looks at the map's fields and the captured diagnostics. A
 * missing file or another version fails without a word, while a damaged layout fails with one line
 * that gives the reason. A failed load must leave the map unfilled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "DebugCapture.h"
#include "LevelFixture.h"
#include "TempDir.h"
#include "base/Paths.h"

// A data folder of its own for each test, and the diagnostics it writes.
class AreaFileTest : public ::testing::Test {
protected:
    DebugCapture debug;

    void SetUp() override
    {
        // The folder paths are globals shared by the whole test process, so they are kept here and
        // put back in TearDown.
        savedExe = exeDir;
        savedData = dataDir;
        savedSave = saveDir;
        program.MakeFolder("data");
        dataDir = program.path + "data/";
    }
    // Runs before the members are destroyed, so the globals no longer name the temporary folder
    // when program goes.
    void TearDown() override
    {
        exeDir = savedExe;
        dataDir = savedData;
        saveDir = savedSave;
    }

    // Little-endian, lowest byte first: 9 becomes 09 00 00 00. The length is passed to the string
    // because the zero bytes would otherwise end it.
    static std::string U32(uint32_t v)
    {
        const char bytes[4] = {(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
        return std::string(bytes, 4);
    }
    // A file of side 9 whose cells hold one sound road each, edited by the caller.
    void WriteFile(const std::function<void(AreaDef* cells)>& edit = nullptr, uint32_t version = 1, uint32_t side = 9,
        size_t cells = 81)
    {
        std::vector<AreaDef> table(cells);
        // Road 0 lies on the top edge and road 1 on the left edge, each sending a share of 50 to
        // the other. The def belongs to a temporary builder and is copied before that builder
        // goes.
        for (AreaDef& def : table)
            def = AreaBuilder().Road(0, 5, 0).Shares({0, 50}).Road(1, 0, 4).Shares({50}).def;
        // A case that passes nullptr arrives as an empty function, and calling one would throw.
        if (edit)
            edit(table.data());
        // The header is 8 bytes, version then side, and is independent of the cell count, so a
        // caller can make the two disagree.
        std::string bytes = U32(version) + U32(side);
        bytes.append((const char*)table.data(), sizeof(AreaDef) * cells);
        program.Write("data/areas.bin", bytes);
    }
    // Gives an empty string when the file can't be opened, which the caller's size check then
    // catches.
    std::string ReadFile() const
    {
        std::string bytes;
        FILE* file = fopen((program.path + "data/areas.bin").c_str(), "rb");
        if (!file)
            return bytes;
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        fclose(file);
        return bytes;
    }
    // Nothing filled: the world map then makes the empty world.
    static void ExpectUntouched(const WorldMap& map, const char* what)
    {
        EXPECT_EQ(map.size, 9) << what;
        EXPECT_EQ(map.cellCount, 0) << what;
        EXPECT_EQ(map.areas, nullptr) << what;
    }

    TempDir program;
    std::string savedExe, savedData, savedSave;
};

TEST_F(AreaFileTest, MissingFileOrOtherVersionGiveNothingSilently)
{
    WorldMap missing{LayoutOnly{}};
    EXPECT_FALSE(missing.LoadAreas());
    ExpectUntouched(missing, "missing");

    // The table itself is sound, so the version alone causes the refusal.
    WriteFile(nullptr, 2);
    WorldMap version2{LayoutOnly{}};
    EXPECT_FALSE(version2.LoadAreas());
    ExpectUntouched(version2, "version 2");

    program.Write("data/areas.bin", "");
    WorldMap empty{LayoutOnly{}};
    EXPECT_FALSE(empty.LoadAreas());
    // The text is not cleared between the three loads, so this one check covers them all.
    EXPECT_EQ(debug.text, "");
}

TEST_F(AreaFileTest, ReadsTheTableAndForcesStyle33ThenWritesItBack)
{
    WriteFile([](AreaDef* cells) {
        // Goes in with style 5 and must come out of the load as 33.
        cells[35].entries[4] = AreaBuilder().Road(4, 15, 4).Style(5).def.entries[4];
        // Rectangles reaching out of the grid come from the editor and stay.
        cells[12].entries[9] = AreaBuilder().Object(9, 14, 8, 4, 3, 7).def.entries[9];
    });
    WorldMap map{LayoutOnly{}};
    ASSERT_TRUE(map.LoadAreas());
    EXPECT_EQ(map.size, 9);
    EXPECT_EQ(map.cellCount, 81);
    ASSERT_NE(map.areas, nullptr);
    EXPECT_EQ(map.areas[35].entries[4].style, 33);
    EXPECT_EQ(map.areas[12].entries[9].w, 4);
    EXPECT_EQ(map.areas[80].entries[0].share[1], 50);
    EXPECT_EQ(debug.text, "");

    map.SaveAreas();
    std::string bytes = ReadFile();
    ASSERT_EQ(bytes.size(), 8 + 81 * sizeof(AreaDef));
    // The save writes the same header that WriteFile made: version 1, side 9.
    EXPECT_EQ(bytes.substr(0, 8), U32(1) + U32(9));
    EXPECT_EQ(memcmp(bytes.data() + 8, map.areas, 81 * sizeof(AreaDef)), 0);
    // The file held 5 at this byte before the save, so finding 33 proves that the forced style was
    // written back.
    EXPECT_EQ(bytes[8 + 35 * sizeof(AreaDef) + 4 * sizeof(AreaEntry) + 15], 33);
}

TEST_F(AreaFileTest, DamagedLayoutsAreRejectedWithAReason)
{
    using Edit = std::function<void(AreaDef*)>;
    // Each case has one fault in an otherwise sound file. The reason is a piece of the expected
    // diagnostic, not the whole line.
    struct Case {
        const char* name;
        Edit edit;
        uint32_t side;
        size_t cells;
        const char* reason;
    } cases[] = {
        {"shorter than its header", nullptr, 9, 80, "80 of 81"},
        {"side 8", nullptr, 8, 64, "side 8"},
        {"side 10", nullptr, 10, 100, "side 10"},
        {"style 34", [](AreaDef* c) { c[3].entries[1].style = 34; }, 9, 81, "cell 3 entry 1: style"},
        {"style -1", [](AreaDef* c) { c[3].entries[9] = AreaBuilder().Object(9, 2, 2, 1, 1, -1).def.entries[9]; }, 9,
            81, "style"},
        {"partner 7", [](AreaDef* c) { c[7].entries[0].partner = 7; }, 9, 81, "partner"},
        {"odd label", [](AreaDef* c) { c[0].entries[0].label = 3; }, 9, 81, "label"},
        {"negative share", [](AreaDef* c) { c[5].entries[1].share[0] = -5; }, 9, 81, "share"},
        {"share not a multiple of 5", [](AreaDef* c) { c[5].entries[1].share[0] = 12; }, 9, 81, "share"},
        {"edge road standing inside",
            [](AreaDef* c) {
                // The cell at 5, 5 touches no edge of the grid, and the entry isn't marked as an
                // interior road.
                c[40].entries[1].x = 5;
                c[40].entries[1].y = 5;
            },
            9, 81, "cell 40 entry 1"},
        {"top-edge road beyond the last column", [](AreaDef* c) { c[41].entries[0].x = 16; }, 9, 81, "cell 41 entry 0"},
        {"left-edge road above the grid", [](AreaDef* c) { c[42].entries[1].y = -1; }, 9, 81, "cell 42 entry 1"},
    };
    for (const Case& c : cases) {
        WriteFile(c.edit, 1, c.side, c.cells);
        // Leftover text from the previous case would upset both the search for the reason and the
        // line count.
        debug.text.clear();
        WorldMap map{LayoutOnly{}};
        EXPECT_FALSE(map.LoadAreas()) << c.name;
        ExpectUntouched(map, c.name);
        EXPECT_NE(debug.text.find(c.reason), std::string::npos) << c.name << ": " << debug.text;
        // One line break means that the load reported a single reason and stopped there.
        EXPECT_EQ(std::count(debug.text.begin(), debug.text.end(), '\n'), 1) << c.name;
    }
}

TEST_F(AreaFileTest, SoundEntriesPass)
{
    // Values close to the rejected ones above: partner 6 passes where 7 fails, and an odd label
    // does no harm in a slot that holds nothing.
    WriteFile([](AreaDef* c) {
        c[1].entries[0].partner = 6; // a road slot of the neighbour
        c[2].entries[2] = AreaBuilder().InteriorRoad(2, 6, 4, 2, 2, 1, 3).def.entries[2]; // anywhere
        c[3].entries[5].label = 7; // absent entries are not read
        c[4].entries[1].outSide = 1;
    });
    WorldMap map{LayoutOnly{}};
    EXPECT_TRUE(map.LoadAreas()) << debug.text;
}
