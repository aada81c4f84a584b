// The world editor reached as a player reaches it: Ctrl+E on the map, an object
// placed, two Escapes back to the map, the layout file written and the edited
// cell laid out afresh.
#include "AppFixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Paths.h"
#include "base/Utils.h"
#include "game/AreaDef.h"
#include "game/Level.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "platform/FileSystem.h"

namespace {

// Reads and writes the layout in a data folder of its own: the build's shipped
// layout stays as it is for every other test running beside this one.
class WorldEditorPlayTest : public AppTest {
protected:
    void SetUp() override
    {
        // Settle the window first: a resize reloads the textures from the real data folder.
        Play("frame\n");
        savedData = dataDir;
        shippedLayout = FileText(GetAreasFilePath());
        ASSERT_FALSE(shippedLayout.empty());
        layoutFolder.Write("areas.bin", shippedLayout);
        dataDir = layoutFolder.path;
    }
    void TearDown() override
    {
        dataDir = savedData;
        AppTest::TearDown();
    }

    static std::string FileText(const std::string& path)
    {
        size_t size = 0;
        void* bytes = PlatformReadWholeFile(path, &size);
        std::string text = bytes ? std::string((const char*)bytes, size) : std::string();
        free(bytes);
        return text;
    }
    // The first cell with a free object slot and a sub-cell no entry covers.
    static bool FindFreeGround(const WorldMap& map, int* cell, int* subX, int* subY)
    {
        for (int c = 0; c < map.cellCount; c++) {
            const AreaDef& def = map.areas[c];
            bool slotFree = false;
            for (int k = kRoadSlotCount; k < kAreaEntryCount; k++)
                slotFree = slotFree || def.entries[k].kind == 0;
            for (int y = 1; slotFree && y < kGridRows - 1; y++) {
                for (int x = 1; x < kGridColumns - 1; x++) {
                    bool covered = false;
                    for (const AreaEntry& e : def.entries)
                        covered = covered || (e.kind != 0 && e.x <= x && x < e.x + e.w && e.y <= y && y < e.y + e.h);
                    if (!covered) {
                        *cell = c;
                        *subX = x;
                        *subY = y;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    TempDir layoutFolder;
    std::string savedData;
    std::string shippedLayout;
};

} // namespace

TEST_F(WorldEditorPlayTest, CtrlEOpensTheEditorAndLeavingItSavesAndRebuildsTheEditedCell)
{
    WorldMap& map = OnMap();
    int cell = -1, subX = 0, subY = 0;
    ASSERT_TRUE(FindFreeGround(map, &cell, &subX, &subY));
    const size_t lotsBefore = map.levels[cell]->lots.size();

    Play("key ctrl+e\nframe\n");
    ASSERT_EQ(screenManager->current, worldEditor);
    EXPECT_EQ(worldEditor->viewSize, (float)map.size) << "the whole grid";
    EXPECT_EQ(worldEditor->hoverCell, 40);
    EXPECT_EQ(worldEditor->areas, map.areas) << "the map's own table, edited in place";

    // A press on the cell's free ground zooms into it; there 'w' places an object.
    const float n = (float)map.size;
    const float subW = 960.0f / kGridColumns, subH = 640.0f / kGridRows;
    const float gridX = ((float)(cell % map.size) + ((float)subX + 0.5f) / kGridColumns) * 960.0f / n;
    const float gridY = ((float)(cell / map.size) + ((float)subY + 0.5f) / kGridRows) * 640.0f / n;
    const float cellX = ((float)subX + 0.5f) * subW, cellY = ((float)subY + 0.5f) * subH;
    Play(StringFormat("press %.2f %.2f\nframe\nrelease %.2f %.2f\nframe\nmove %.2f %.2f\nframe\nkey w\nframe\n", gridX,
        gridY, gridX, gridY, cellX, cellY));
    ASSERT_EQ(worldEditor->viewSize, 1.0f);
    ASSERT_EQ(worldEditor->hoverCell, cell);
    const int slot = worldEditor->selectedEntry;
    ASSERT_GE(slot, kRoadSlotCount);
    EXPECT_EQ(map.areas[cell].entries[slot].kind, 6);
    EXPECT_EQ(map.areas[cell].entries[slot].x, subX);
    EXPECT_EQ(map.areas[cell].entries[slot].y, subY);

    // One Escape back to the whole grid saves nothing; the second saves and leaves.
    Play("key escape\nframe\n");
    EXPECT_EQ(screenManager->current, worldEditor);
    EXPECT_EQ(worldEditor->viewSize, (float)map.size);
    EXPECT_EQ(FileText(layoutFolder.path + "areas.bin"), shippedLayout);
    Play("key escape\nframe\n");
    EXPECT_EQ(screenManager->current, worldMap);
    EXPECT_FALSE(quitRequested) << "the Escape that leaves the editor does not reach the map";
    EXPECT_EQ(map.levels[cell]->lots.size(), lotsBefore + 1) << "the edited cell is laid out afresh";

    // What a restart reads: the file holds the edit, and the shipped layout is untouched.
    WorldMap reread{LayoutOnly{}};
    ASSERT_TRUE(reread.LoadAreas());
    EXPECT_EQ(memcmp(&reread.areas[cell], &map.areas[cell], sizeof(AreaDef)), 0);
    EXPECT_EQ(reread.areas[cell].entries[slot].kind, 6);
    EXPECT_NE(FileText(layoutFolder.path + "areas.bin"), shippedLayout);
    EXPECT_EQ(FileText(savedData + "areas.bin"), shippedLayout);
}
