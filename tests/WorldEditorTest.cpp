/*
 * Drives the world editor by hand: a test writes pointer and key state into the global input, runs
 * one Update, then looks at the editor, the cell table, the levels and the files. The logic
 * fixture builds a blank 9 x 9 world in a temporary folder, or reloads the one saved there, and
 * swaps the program's globals for its own until teardown. The editor works on the map's own table,
 * so an edit shows there at once, while files and levels change when the editor is left. The
 * drawing fixture reads pixels back from a real GL context.
 */
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "AreaBuilder.h"
#include "RenderFixture.h"
#include "TempDir.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "base/Window.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "render/Font.h"
#include "ui/ScreenManager.h"

namespace {

const int kCentre = 40; // row 4, column 4
// Cells are numbered row * 9 + column, so cell 40 has 31 above, 49 below, 39 and 41 beside it, and
// 30 and 50 on one diagonal. The expected twin cells rest on this.
const int kSide = 9;

// A layout-only world of 9 x 9 cells with a level each, in a folder of its own,
// and an editor opened on it.
class WorldEditorTest : public ::testing::Test {
protected:
    // The order matters: the globals are saved before anything replaces them, the paths must point
    // into the folder before MakeMap looks for a layout file, and worldMap must be set before
    // OnEnter takes its table. With screenManager null, leaving the editor switches to no other
    // screen.
    void SetUp() override
    {
        savedMap = worldMap;
        savedManager = screenManager;
        savedInput = input;
        savedExe = exeDir;
        savedData = dataDir;
        savedSave = saveDir;
        savedWidth = virtualWidth;
        savedHeight = virtualHeight;
        screenManager = nullptr;
        virtualWidth = kDesignWidth;
        virtualHeight = kDesignHeight;
        input = InputState{};
        folder.MakeFolder("data");
        SetupPathsFrom(folder.path, "");
        InitGameTables();
        map = MakeMap();
        editor = std::make_unique<WorldEditor>();
        editor->OnEnter();
    }
    // The editor goes before the map because its areas pointer refers to the map's table. The
    // globals are restored here, so a SetUp run again by Reset saves the true originals.
    void TearDown() override
    {
        editor.reset();
        delete map;
        worldMap = savedMap;
        screenManager = savedManager;
        input = savedInput;
        exeDir = savedExe;
        dataDir = savedData;
        saveDir = savedSave;
        virtualWidth = savedWidth;
        virtualHeight = savedHeight;
    }

    // A map of empty cells, or of the layout file when it is there, as a start would read it.
    static WorldMap* MakeMap()
    {
        WorldMap* made = new WorldMap(LayoutOnly{});
        worldMap = made;
        // An empty folder makes LoadAreas fail, and the grid is then 81 zeroed cells, where kind 0
        // marks a free slot. After a save the same call succeeds, which is how a restart is
        // played.
        if (!made->LoadAreas()) {
            made->size = kSide;
            made->cellCount = kSide * kSide;
            made->areas = new AreaDef[kSide * kSide]();
        }
        made->levels = new Level*[made->cellCount];
        for (int c = 0; c < made->cellCount; c++)
            made->levels[c] = new Level(c, &made->areas[c]);
        return made;
    }

    // A fresh world and editor, for one case of a table.
    void Reset()
    {
        // The folder is not emptied in between, so a case that saved the layout would find its
        // edits again in the next one; the tables that call this press no Escape. References from
        // Cell and Entry die with the old map and must be taken afterwards.
        TearDown();
        SetUp();
    }

    // Writes through these two go straight into the table the editor works on but set no dirty
    // flag, so the flags tell of the editor's own edits alone.
    AreaDef& Cell(int cell) { return map->areas[cell]; }
    AreaEntry& Entry(int cell, int slot) { return map->areas[cell].entries[slot]; }

    // Shows one cell, as a click on empty ground of the whole grid does.
    void ShowCell(int cell)
    {
        editor->scrollX = (float)(cell % kSide);
        editor->scrollY = (float)(cell / kSide);
        editor->viewSize = 1.0f;
    }

    // One frame with the pointer over a sub-cell of the shown cell.
    void Frame(int subX, int subY, bool press = false, bool down = false)
    {
        // Aims at the middle of the sub-cell, away from rounding at its borders: sub-cell 5 of 16
        // on 960 pixels gives 330. The sum fits a view of one cell, not the whole grid.
        input.pointerX[0] = ((float)subX + 0.5f) * (float)kDesignWidth / kGridColumns;
        input.pointerY[0] = ((float)subY + 0.5f) * (float)kDesignHeight / kGridRows;
        input.pointerPressed[0] = press;
        input.pointerDown[0] = down || press;
        editor->Update();
        // Presses last one frame and are cleared, or the next Update would act on them again.
        // shiftHeld is not touched and stays until the input is reset.
        memset(input.keyPressed, 0, sizeof input.keyPressed);
        input.pointerPressed[0] = 0;
    }
    void Key(int key, int subX, int subY)
    {
        // Keys set before this call stay set, so a test can have two of them in the same frame.
        input.keyPressed[key] = 1;
        Frame(subX, subY);
    }
    // Selects the entry at the sub-cell with a press and its release.
    void Select(int subX, int subY)
    {
        Frame(subX, subY, true);
        Frame(subX, subY);
    }
    bool Edited(int cell) const { return editor->dirty[(size_t)cell]; }
    int EditedCount() const
    {
        int n = 0;
        for (bool d : editor->dirty)
            n += d;
        return n;
    }
    std::string SaveFile(int cell) const { return saveDir + StringFormat("%03d.lev", cell); }
    void WriteSaveFile(int cell) const { PlatformWriteWholeFile(SaveFile(cell), "x", 1); }
    // Tells three outcomes apart: 1 for the byte WriteSaveFile left, 0 for a file emptied by a
    // rebuild, -1 for one that cannot be read.
    long SaveFileSize(int cell) const
    {
        size_t size = 0;
        void* bytes = PlatformReadWholeFile(SaveFile(cell), &size);
        free(bytes);
        return bytes ? (long)size : -1;
    }

    TempDir folder;
    WorldMap* map = nullptr;
    std::unique_ptr<WorldEditor> editor;
    WorldMap* savedMap = nullptr;
    ScreenManager* savedManager = nullptr;
    InputState savedInput;
    std::string savedExe, savedData, savedSave;
    int savedWidth = 0, savedHeight = 0;
};

TEST_F(WorldEditorTest, OpensOnTheWholeGridWithTheCentreHovered)
{
    EXPECT_EQ(editor->size, kSide);
    EXPECT_EQ(editor->cellCount, kSide * kSide);
    EXPECT_EQ(editor->areas, map->areas);
    EXPECT_EQ(editor->hoverCell, kCentre);
    EXPECT_EQ(editor->selectedEntry, -1);
    EXPECT_EQ(editor->viewSize, (float)kSide);
    EXPECT_EQ(editor->dirty.size(), (size_t)(kSide * kSide));
    EXPECT_EQ(EditedCount(), 0);
}

TEST_F(WorldEditorTest, ClickOnEmptyGroundZoomsInEscapeZoomsOutThenSavesAndLeaves)
{
    // Cell 41 in the whole grid: column 5, row 4.
    input.pointerX[0] = 5.5f * kDesignWidth / kSide;
    input.pointerY[0] = 4.5f * kDesignHeight / kSide;
    input.pointerPressed[0] = 1;
    editor->Update();
    input.pointerPressed[0] = 0;
    EXPECT_EQ(editor->hoverCell, 41);
    EXPECT_EQ(editor->viewSize, 1.0f);
    EXPECT_EQ(editor->scrollX, 5.0f);
    EXPECT_EQ(editor->scrollY, 4.0f);

    Key('w', 3, 3);
    ASSERT_TRUE(Edited(41));
    Key(SDLK_ESCAPE, 3, 3);
    EXPECT_EQ(editor->viewSize, (float)kSide);
    EXPECT_EQ(editor->scrollX, 0.0f);
    EXPECT_FALSE(PlatformFileReadable(GetAreasFilePath())) << "one Escape in a cell saves nothing";
    EXPECT_TRUE(Edited(41));

    // With the whole grid in view Escape means leave: the table is written and the flags are
    // cleared, so a later visit does not rebuild the cell.
    Key(SDLK_ESCAPE, 3, 3);
    EXPECT_TRUE(PlatformFileReadable(GetAreasFilePath()));
    EXPECT_EQ(EditedCount(), 0);
}

TEST_F(WorldEditorTest, ArrowsPanOnlyWithinTheGrid)
{
    // The presses start from scroll 4, 4 and run into the edge, while the other axis must stay at
    // 4. The upper limit fits the side less the view size: 9 - 1 = 8 for one cell, and 9 - 9 = 0
    // for the whole grid, which therefore cannot pan.
    struct Case {
        int key;
        int presses;
        float x, y;
    } cases[] = {
        {kLeftArrowSlot, 6, 0.0f, 4.0f},
        {kRightArrowSlot, 6, 8.0f, 4.0f},
        {kUpArrowSlot, 6, 4.0f, 0.0f},
        {kDownArrowSlot, 6, 4.0f, 8.0f},
    };
    for (const Case& c : cases) {
        ShowCell(kCentre);
        for (int i = 0; i < c.presses; i++)
            Key(c.key, 5, 5);
        EXPECT_EQ(editor->scrollX, c.x) << c.key;
        EXPECT_EQ(editor->scrollY, c.y) << c.key;
    }
    editor->OnEnter();
    Key(kRightArrowSlot, 5, 5);
    EXPECT_EQ(editor->scrollX, 0.0f) << "the whole grid does not pan";
}

TEST_F(WorldEditorTest, PointerOffTheGridHoversNothingAndEditsNothing)
{
    // shownCell -1 keeps the whole grid, where a sub-cell is under 7 pixels wide, so x = -30 is
    // four sub-cells out. With one cell shown a sub-cell has 60 pixels: -61 truncates to sub-cell
    // -1 and misses, and 965 in column 8 gives 8 + 965 / 960, column 9, past the last.
    struct Case {
        const char* name;
        int shownCell;
        float x, y;
    } cases[] = {
        {"left margin of the whole grid", -1, -30.0f, 300.0f},
        {"right margin of the whole grid", -1, 990.0f, 300.0f},
        {"above the whole grid", -1, 300.0f, -20.0f},
        {"past the last column", 8, 965.0f, 300.0f},
        {"past the last row", 76, 300.0f, 650.0f},
        {"a square left of the first column", 9, -61.0f, 300.0f},
    };
    for (const Case& c : cases) {
        editor->OnEnter();
        if (c.shownCell >= 0)
            ShowCell(c.shownCell);
        const float viewBefore = editor->viewSize;
        input.pointerX[0] = c.x;
        input.pointerY[0] = c.y;
        input.pointerPressed[0] = 1;
        input.pointerDown[0] = 1;
        // A click and both placing keys share one frame, so a zoom, a selection, a road or an
        // object would show if one got through.
        input.keyPressed[SDLK_z] = 1;
        input.keyPressed[SDLK_w] = 1;
        editor->Update();
        input = InputState{};
        EXPECT_EQ(editor->hoverCell, -1) << c.name;
        EXPECT_EQ(editor->selectedEntry, -1) << c.name;
        EXPECT_EQ(editor->viewSize, viewBefore) << c.name;
        EXPECT_EQ(EditedCount(), 0) << c.name;
    }
    // The flags alone would miss an edit that did not mark its cell, so the table itself is
    // searched.
    for (int c = 0; c < kSide * kSide; c++)
        for (const AreaEntry& e : Cell(c).entries)
            ASSERT_EQ(e.kind, 0) << "cell " << c;
}

// Column, row and sub-cell are truncated, so the margin's first fraction of a square
// still belongs to the grid, and a shown cell's margin to the cell beside it.
TEST_F(WorldEditorTest, HoverTruncatesThePointerPosition)
{
    // The first case traced: a cell is 106.67 by 71.11 pixels, so 300 is 2.81 columns and 4.22
    // rows, cell 4 * 9 + 2 = 38; the fractions times 16 and 10 give sub-cell 13, 2. In the fourth,
    // 4 - 30 / 960 = 3.97 is column 3, hence cell 39.
    struct Case {
        const char* name;
        int shownCell;
        float x, y;
        int cell, subX, subY;
    } cases[] = {
        {"whole grid", -1, 300.0f, 300.0f, 38, 13, 2},
        {"a sliver above the whole grid", -1, 300.0f, -5.0f, 2, 13, 0},
        {"a sliver left of a shown cell", 9, -40.0f, 300.0f, 9, 0, 4},
        {"the margin beside a shown cell", kCentre, -30.0f, 320.0f, 39, 15, 5},
        {"the last sub-cell", kCentre, 959.9f, 639.9f, kCentre, 15, 9},
    };
    for (const Case& c : cases) {
        editor->OnEnter();
        if (c.shownCell >= 0)
            ShowCell(c.shownCell);
        input.pointerX[0] = c.x;
        input.pointerY[0] = c.y;
        editor->Update();
        EXPECT_EQ(editor->hoverCell, c.cell) << c.name;
        EXPECT_EQ(editor->subX, c.subX) << c.name;
        EXPECT_EQ(editor->subY, c.subY) << c.name;
    }
}

TEST_F(WorldEditorTest, HitTestFindsTheFirstPresentEntryUnderTheSubCell)
{
    // The road covers columns 5 and 6 of row 0 and overlaps object 7, which covers columns 4 to 6
    // of two rows; the lower slot wins. Object 9 starts at -2, so column 0 is its last square.
    Cell(kCentre) = AreaBuilder().Road(1, 5, 0).Object(7, 4, 0, 3, 2, 1).Object(9, -2, 4, 3, 1, 1).def;
    // Slot 0 gets the road's rectangle with kind 0: a search that did not look at kind would
    // answer 0 instead of 1.
    Entry(kCentre, 0) = Entry(kCentre, 1);
    Entry(kCentre, 0).kind = 0;
    editor->hoverCell = kCentre;
    struct Case {
        int column, row, entry;
    } cases[] = {
        {5, 0, 1},
        {6, 0, 1},
        {4, 0, 7},
        {6, 1, 7},
        {7, 0, -1},
        {0, 4, 9},
        {-1, 4, 9},
        {1, 4, -1},
        {0, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->HitTestEntry(c.column, c.row), c.entry) << c.column << ", " << c.row;
    editor->hoverCell = -1;
    EXPECT_EQ(editor->HitTestEntry(5, 0), -1);
}

TEST_F(WorldEditorTest, NewRoadsAndTheirTwins)
{
    // A road on an edge shared with a neighbour gets a twin straight across it: 5, 0 in cell 40
    // pairs with 5, 9 in cell 31, and the corner 0, 0 with 15, 9 in the diagonal cell 30. At the
    // rim of the world, or inside a cell, a road has no twin. Its size follows from where it lies.
    struct Case {
        const char* name;
        int cell, subX, subY;
        uint8_t kind;
        int w, h;
        int twinCell, twinX, twinY; // -1: no twin
    } cases[] = {
        {"top edge in the top row", 4, 5, 0, 1, 2, 1, -1, 0, 0},
        {"top edge", kCentre, 5, 0, 1, 2, 1, 31, 5, 9},
        {"bottom edge", kCentre, 7, 9, 1, 2, 1, 49, 7, 0},
        {"left edge", kCentre, 0, 4, 1, 1, 2, 39, 15, 4},
        {"right edge", kCentre, 15, 2, 1, 1, 2, 41, 0, 2},
        {"top-left corner", kCentre, 0, 0, 1, 1, 1, 30, 15, 9},
        {"bottom-right corner", kCentre, 15, 9, 1, 1, 1, 50, 0, 0},
        {"right edge in the last column", 17, 15, 4, 1, 1, 2, -1, 0, 0},
        {"inside", kCentre, 6, 5, 3, 2, 2, -1, 0, 0},
    };
    for (const Case& c : cases) {
        Reset();
        // Slot 0 of both cells is taken, so the road and its twin take slot 1.
        Entry(c.cell, 0) = AreaBuilder().InteriorRoad(0, 10, 3, 2, 2, 0, 1).def.entries[0];
        if (c.twinCell >= 0)
            Entry(c.twinCell, 0) = Entry(c.cell, 0);
        Entry(c.cell, 1).label = 24;
        ShowCell(c.cell);
        Key('z', c.subX, c.subY);
        const AreaEntry& e = Entry(c.cell, 1);
        EXPECT_EQ(editor->selectedEntry, 1) << c.name;
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.x, c.subX) << c.name;
        EXPECT_EQ(e.y, c.subY) << c.name;
        EXPECT_EQ(e.w, c.w) << c.name;
        EXPECT_EQ(e.h, c.h) << c.name;
        EXPECT_EQ(e.outSide, 0) << c.name;
        EXPECT_EQ(e.inSide, 1) << c.name;
        EXPECT_EQ(e.style, 1) << c.name;
        EXPECT_EQ(e.label, 24) << c.name << ": the label stays as the slot held it";
        EXPECT_TRUE(Edited(c.cell)) << c.name;
        if (c.twinCell < 0) {
            EXPECT_EQ(e.partner, kNoPartner) << c.name;
            EXPECT_EQ(EditedCount(), 1) << c.name;
            continue;
        }
        const AreaEntry& twin = Entry(c.twinCell, 1);
        // partner holds a slot number in the other cell, not the cell, which follows from the
        // road's edge.
        EXPECT_EQ(e.partner, 1) << c.name;
        EXPECT_EQ(twin.partner, 1) << c.name;
        EXPECT_EQ(twin.kind, 1) << c.name;
        EXPECT_EQ(twin.x, c.twinX) << c.name;
        EXPECT_EQ(twin.y, c.twinY) << c.name;
        EXPECT_EQ(twin.w, c.w) << c.name;
        EXPECT_EQ(twin.h, c.h) << c.name;
        EXPECT_EQ(twin.label, 24) << c.name;
        EXPECT_TRUE(Edited(c.twinCell)) << c.name;
        EXPECT_EQ(AreaEntryFault(twin, 1), nullptr) << c.name;
    }
}

TEST_F(WorldEditorTest, NoRoadIsAddedWhereASlotIsMissing)
{
    AreaBuilder full;
    for (int k = 0; k < kRoadSlotCount; k++)
        full.Road(k, 1 + 2 * k, 9);
    struct Case {
        const char* name;
        int fullCell;
        int subX, subY;
    } cases[] = {
        {"a full neighbour above", 31, 5, 0},
        {"a full diagonal neighbour", 30, 0, 0},
        {"a full cell of its own", kCentre, 6, 5},
    };
    for (const Case& c : cases) {
        Reset();
        Cell(c.fullCell) = full.def;
        // A road and its twin are placed together or not at all, so a full neighbour must stop the
        // road even though the centre has free slots.
        const AreaDef before = Cell(kCentre);
        ShowCell(kCentre);
        Key('z', c.subX, c.subY);
        EXPECT_EQ(memcmp(&Cell(kCentre), &before, sizeof before), 0) << c.name;
        EXPECT_EQ(EditedCount(), 0) << c.name;
    }
}

TEST_F(WorldEditorTest, NewObjectTakesTheFirstFreeObjectSlot)
{
    // Slot 7, the first object slot, is taken. Slot 8 is free but holds a leftover share, which
    // placing an object must not overwrite.
    Entry(kCentre, 7).kind = 6;
    Entry(kCentre, 8).share[2] = 15;
    ShowCell(kCentre);
    Key('w', 4, 6);
    const AreaEntry& e = Entry(kCentre, 8);
    EXPECT_EQ(editor->selectedEntry, 8);
    EXPECT_EQ(e.kind, 6);
    EXPECT_EQ(e.x, 4);
    EXPECT_EQ(e.y, 6);
    EXPECT_EQ(e.w, 1);
    EXPECT_EQ(e.h, 1);
    EXPECT_EQ(e.partner, kNoPartner);
    EXPECT_EQ(e.style, 1);
    EXPECT_EQ(e.share[2], 15) << "shares untouched";
    EXPECT_TRUE(Edited(kCentre));

    for (int k = 9; k < kAreaEntryCount; k++)
        Entry(kCentre, k).kind = 6;
    const AreaDef before = Cell(kCentre);
    Key('w', 2, 2);
    EXPECT_EQ(memcmp(&Cell(kCentre), &before, sizeof before), 0) << "no free object slot";
}

TEST_F(WorldEditorTest, DraggingMovesResizesAndKeepsEdgeRoadsOnTheirEdge)
{
    // An entry without the building bit keeps to its edge in any slot; one off the edges stays put.
    const AreaEntry edgeRoad = AreaBuilder().Road(0, 5, 0, 0).def.entries[0];
    // from is the square pressed and to the last one of the drag. An edge road stays off the
    // corners: from x 5, a pull of 10 stops at 13, as the road is 2 wide and column 15 is the
    // corner. An object may hang over the edge: grabbed at 4 and pulled to 0, its x goes from 2 to
    // -2. Shift changes an object's size instead, between 1 x 1 and 16 x 10, so 14 + 12 is cut to
    // 16.
    struct Case {
        const char* name;
        int slot;
        AreaEntry entry;
        int fromX, fromY, toX, toY;
        bool shift;
        int x, y, w, h;
    } cases[] = {{"top edge road right", 0, edgeRoad, 5, 0, 15, 3, false, 13, 0, 2, 1},
        {"top edge road left", 0, edgeRoad, 6, 0, 0, 0, false, 1, 0, 2, 1},
        {"top edge road, Shift held", 0, edgeRoad, 5, 0, 9, 3, true, 9, 0, 2, 1},
        {"bottom edge road", 0, AreaBuilder().Road(0, 5, 9, 0).def.entries[0], 5, 9, 9, 9, false, 9, 9, 2, 1},
        {"left edge road down", 0, AreaBuilder().Road(0, 0, 4, 0).def.entries[0], 0, 4, 0, 9, false, 0, 7, 1, 2},
        {"right edge road up", 0, AreaBuilder().Road(0, 15, 4, 0).def.entries[0], 15, 5, 14, 0, false, 15, 1, 1, 2},
        {"corner road", 0, AreaBuilder().Road(0, 0, 0, 0).def.entries[0], 0, 0, 6, 5, false, 0, 0, 1, 1},
        {"building moved off the cell", 0, AreaBuilder().InteriorRoad(0, 13, 7, 2, 2, 0, 1).def.entries[0], 13, 7, 15,
            9, false, 15, 9, 2, 2},
        {"object moved partly off the cell", 9, AreaBuilder().Object(9, 2, 2, 3, 1, 4).def.entries[9], 4, 2, 0, 0,
            false, -2, 0, 3, 1},
        {"object grown to the limits", 9, AreaBuilder().Object(9, 0, 0, 14, 8, 4).def.entries[9], 3, 3, 15, 9, true, 0,
            0, 16, 10},
        {"object shrunk to one square", 9, AreaBuilder().Object(9, 0, 0, 4, 4, 4).def.entries[9], 3, 3, 0, 0, true, 0,
            0, 1, 1},
        {"plain entry of an object slot on the top edge", 9,
            AreaBuilder().Object(9, 5, 0, 2, 1, 3, kKindPresent).def.entries[9], 5, 0, 15, 3, false, 13, 0, 2, 1},
        {"object lot without the building bit", 9,
            AreaBuilder().Object(9, 4, 4, 1, 1, 3, kKindObjectLot).def.entries[9], 4, 4, 8, 6, true, 4, 4, 1, 1}};
    for (const Case& c : cases) {
        Reset();
        Entry(kCentre, c.slot) = c.entry;
        const bool twinned = c.entry.partner != kNoPartner;
        const int twinCell = c.entry.y == 0 ? 31 : c.entry.y == 9 ? 49 : c.entry.x == 0 ? 39 : 41;
        // The copy keeps the entry's own position, not the one across the edge; that is enough
        // because the check below compares the coordinate along the edge. A corner pairs with the
        // diagonal cell.
        if (twinned)
            Entry(c.entry.x == 0 && c.entry.y == 0 ? 30 : twinCell, 0) = c.entry;
        ShowCell(kCentre);
        input.shiftHeld = c.shift;
        Frame(c.fromX, c.fromY, true);
        ASSERT_EQ(editor->selectedEntry, c.slot) << c.name;
        // Two steps, so the second starts from the anchor the first left.
        Frame((c.fromX + c.toX) / 2, (c.fromY + c.toY) / 2, false, true);
        Frame(c.toX, c.toY, false, true);
        const AreaEntry& e = Entry(kCentre, c.slot);
        EXPECT_EQ(e.x, c.x) << c.name;
        EXPECT_EQ(e.y, c.y) << c.name;
        EXPECT_EQ(e.w, c.w) << c.name;
        EXPECT_EQ(e.h, c.h) << c.name;
        EXPECT_EQ(editor->anchorX, c.toX) << c.name;
        EXPECT_TRUE(Edited(kCentre)) << c.name;
        // A corner has x at 0 or 15 and y at 0 or 9. It cannot slide, so its twin has nothing to
        // follow.
        const bool follows = twinned && !(c.entry.x % 15 == 0 && c.entry.y % 9 == 0);
        if (follows) {
            const AreaEntry& twin = Entry(twinCell, 0);
            const bool vertical = c.entry.x == 0 || c.entry.x == 15;
            EXPECT_EQ(vertical ? twin.y : twin.x, vertical ? e.y : e.x) << c.name << ": the twin follows";
            EXPECT_TRUE(Edited(twinCell)) << c.name;
        }
    }
}

TEST_F(WorldEditorTest, DeletingARoadDeletesItsTwinAndEveryShareTowardThem)
{
    // share[k] is what a road sends toward road slot k of its cell. Road 1 sends 30 to road 0, and
    // in the cell above road 3 sends 25 to the twin in slot 2; both must fall to 0 with the roads
    // they lead to.
    Cell(kCentre) = AreaBuilder().Road(0, 5, 0, 2).Shares({0, 40}).Road(1, 0, 4).Shares({30}).def;
    Cell(31) = AreaBuilder().Road(2, 5, 9, 0).Road(3, 0, 3).Shares({0, 0, 25}).def;
    ShowCell(kCentre);
    Select(5, 0);
    Key(SDLK_DELETE, 5, 0);
    EXPECT_EQ(Entry(kCentre, 0).kind, 0);
    EXPECT_EQ(Entry(kCentre, 1).share[0], 0);
    EXPECT_EQ(Entry(kCentre, 0).share[1], 40) << "the deleted road's own shares stay";
    EXPECT_EQ(Entry(31, 2).kind, 0);
    EXPECT_EQ(Entry(31, 3).share[2], 0);
    EXPECT_EQ(Entry(31, 3).kind, 1);
    EXPECT_EQ(editor->selectedEntry, -1);
    EXPECT_EQ(editor->hoverEntry, -1);
    EXPECT_TRUE(Edited(kCentre));
    EXPECT_TRUE(Edited(31));
}

TEST_F(WorldEditorTest, SharesStepByFiveWithinTheirLimits)
{
    // The pointer is on road 1 while road 0 is selected, so the key changes share[1] of road 0. A
    // raise is refused when the shares leaving road 0, or those arriving at road 1, already make
    // 100: 40 + 60 leaves no room for 5, and the cell stays unmarked.
    struct Case {
        const char* name;
        int sent; // the selected road 0 toward road 1 before
        int toOthers; // road 0 toward road 2
        int intoOne; // road 2 toward road 1
        int key;
        int after;
        bool edited;
    } cases[] = {
        {"raise", 10, 0, 0, '=', 15, true},
        {"raise by the wheel", 10, 0, 0, kWheelUpSlot, 15, true},
        {"raise at a full row", 40, 60, 0, '=', 40, false},
        {"raise at a full column", 40, 0, 60, '=', 40, false},
        {"lower", 10, 0, 0, '-', 5, true},
        {"lower by the wheel", 10, 0, 0, kWheelDownSlot, 5, true},
        {"lower at 0 still marks", 0, 0, 0, '-', 0, true},
    };
    for (const Case& c : cases) {
        Reset();
        Cell(kCentre) = AreaBuilder()
                            .Road(0, 5, 0)
                            .Shares({0, c.sent, c.toOthers})
                            .Road(1, 0, 4)
                            .Road(2, 15, 4)
                            .Shares({0, c.intoOne})
                            .def;
        ShowCell(kCentre);
        Select(5, 0);
        Key(c.key, 0, 4);
        EXPECT_EQ(Entry(kCentre, 0).share[1], c.after) << c.name;
        EXPECT_EQ(Edited(kCentre), c.edited) << c.name;
    }

    // Lowering wins over raising in the same frame; a road has no share toward itself.
    input.keyPressed[SDLK_EQUALS] = 1;
    // The last case left the share at 0, so a raise would show as 5 here.
    Key('-', 0, 4);
    EXPECT_EQ(Entry(kCentre, 0).share[1], 0);
    Key('=', 5, 0);
    EXPECT_EQ(Entry(kCentre, 0).share[0], 0);
}

TEST_F(WorldEditorTest, SidesStylesAndLabelsCycle)
{
    struct Case {
        const char* name;
        int slot; // 0 an edge road, 1 a building road, 9 an object
        int key;
        int8_t AreaEntry::*field;
        int before, after;
        // A style change leaves the cell unmarked, unlike a turned side or swapped lanes.
        bool edited;
    } cases[] = {
        {"s wraps style 33 to 0", 9, 's', &AreaEntry::style, 33, 0, false},
        {"s", 9, 's', &AreaEntry::style, 4, 5, false},
        {"a wraps style 0 to 33", 0, 'a', &AreaEntry::style, 0, 33, false},
        {"i turns the outbound side", 1, 'i', &AreaEntry::outSide, 3, 0, true},
        {"o turns the inbound side", 1, 'o', &AreaEntry::inSide, 1, 2, true},
        {"i leaves an edge road", 0, 'i', &AreaEntry::outSide, 0, 0, false},
        {"b swaps an edge road's lanes", 0, 'b', &AreaEntry::outSide, 1, 0, true},
        {"b leaves a building road", 1, 'b', &AreaEntry::outSide, 2, 2, false},
    };
    // Labels go in groups of eight and wrap in a byte. ',' steps to the start of the group before,
    // 18 to 8 and 0 to 248; '.' and 'n' to the start of the next, 10 to 16. 'm' goes round inside
    // the group: 16, 18, 20, 22, 16.
    struct LabelCase {
        int key;
        int before, after;
    } labels[] = {
        {',', 0, 248},
        {',', 18, 8},
        {'.', 248, 0},
        {'n', 10, 16},
        {'.', 16, 24},
        {'m', 16, 18},
        {'m', 18, 20},
        {'m', 20, 22},
        {'m', 22, 16},
    };
    for (const Case& c : cases) {
        Reset();
        Cell(kCentre) = AreaBuilder().Road(0, 5, 0).InteriorRoad(1, 6, 4, 2, 2, 2, 1).Object(9, 10, 4, 1, 1, 3).def;
        Entry(kCentre, c.slot).*c.field = (int8_t)c.before;
        const AreaEntry& e = Entry(kCentre, c.slot);
        ShowCell(kCentre);
        Select(e.x, e.y);
        Key(c.key, e.x, e.y);
        EXPECT_EQ(e.*c.field, c.after) << c.name;
        EXPECT_EQ(Edited(kCentre), c.edited) << c.name;
    }
    Select(5, 0);
    for (const LabelCase& c : labels) {
        Entry(kCentre, 0).label = (uint8_t)c.before;
        Key(c.key, 5, 0);
        EXPECT_EQ(Entry(kCentre, 0).label, c.after) << (char)c.key << " from " << c.before;
    }
}

TEST_F(WorldEditorTest, SwappedLanesReachTheTwin)
{
    // The two roads name each other's slot as partner. The twin must take the same outSide value,
    // not the opposite one.
    Cell(kCentre) = AreaBuilder().Road(0, 0, 4, 3).def;
    Cell(39) = AreaBuilder().Road(3, 15, 4, 0).def;
    ShowCell(kCentre);
    Select(0, 4);
    Key('b', 0, 4);
    EXPECT_EQ(Entry(kCentre, 0).outSide, 1);
    EXPECT_EQ(Entry(39, 3).outSide, 1);
    EXPECT_TRUE(Edited(39));
}

TEST_F(WorldEditorTest, SlotMoveCarriesSharesAndRepointsTheTwin)
{
    // Road 0 (twinned with slot 4 above) moves on to the free slot 2.
    Cell(kCentre) =
        AreaBuilder().Road(0, 5, 0, 4).Shares({0, 20}).Road(1, 0, 4).Shares({35}).Road(3, 15, 4).Shares({10}).def;
    Cell(31) = AreaBuilder().Road(4, 5, 9, 0).def;
    ShowCell(kCentre);
    Select(5, 0);
    // Slots 0, 1 and 3 are taken, so 2 is the first free one. What the other roads send must move
    // from share[0] to share[2], and the twin's partner from 0 to 2, or they would point at an
    // empty slot.
    Key('c', 5, 0);
    EXPECT_EQ(editor->selectedEntry, 2);
    EXPECT_EQ(Entry(kCentre, 0).kind, 0);
    EXPECT_EQ(Entry(kCentre, 2).kind, 1);
    EXPECT_EQ(Entry(kCentre, 2).share[1], 20);
    EXPECT_EQ(Entry(kCentre, 1).share[2], 35);
    EXPECT_EQ(Entry(kCentre, 1).share[0], 0);
    EXPECT_EQ(Entry(kCentre, 3).share[2], 10);
    EXPECT_EQ(Entry(31, 4).partner, 2);
    EXPECT_TRUE(Edited(31));

    // With every slot taken the road trades slots with the hovered one.
    AreaBuilder full;
    for (int k = 0; k < kRoadSlotCount; k++)
        full.Road(k, 1 + 2 * k, 9);
    // Roads 0 and 5 send each other different shares, so a trade that moved each road's own row
    // but not the columns would show: 15 must end at share[0] of slot 5, and 45 at share[5] of
    // slot 0.
    full.Road(0, 1, 9, 6).Shares({0, 0, 0, 0, 0, 15});
    full.Road(5, 11, 9).Shares({45});
    Cell(kCentre) = full.def;
    Cell(49) = AreaBuilder().Road(6, 1, 0, 0).def;
    Select(1, 9);
    Key('c', 11, 9);
    EXPECT_EQ(editor->selectedEntry, 5);
    EXPECT_EQ(Entry(kCentre, 5).x, 1);
    EXPECT_EQ(Entry(kCentre, 0).x, 11);
    EXPECT_EQ(Entry(kCentre, 5).share[0], 15) << "road now 5 toward the road now 0";
    EXPECT_EQ(Entry(kCentre, 0).share[5], 45);
    EXPECT_EQ(Entry(49, 6).partner, 5);
}

TEST_F(WorldEditorTest, ACellIsRebuiltOnlyOnTheFirstSaveAfterItsEdit)
{
    WriteSaveFile(kCentre);
    WriteSaveFile(41);
    // A mark on the present level: one built anew starts at 0, so a 7 found later means the level
    // was kept.
    map->levels[kCentre]->concreteUsed = 7;
    ShowCell(kCentre);
    Key('w', 3, 3);
    Key(SDLK_ESCAPE, 3, 3);
    Key(SDLK_ESCAPE, 3, 3);
    EXPECT_EQ(SaveFileSize(kCentre), 0);
    EXPECT_EQ(map->levels[kCentre]->concreteUsed, 0);
    EXPECT_EQ(map->levels[kCentre]->lots.size(), 2u) << "the new level has the new object";
    EXPECT_EQ(SaveFileSize(41), 1) << "an unedited cell keeps its level";

    // The next visit edits another cell only.
    WriteSaveFile(kCentre);
    // Marks cell 40 again, so that a dirty flag left over from the first save would be seen as a
    // second rebuild.
    map->levels[kCentre]->concreteUsed = 7;
    editor->OnEnter();
    ShowCell(41);
    Key('w', 3, 3);
    Key(SDLK_ESCAPE, 3, 3);
    Key(SDLK_ESCAPE, 3, 3);
    EXPECT_EQ(SaveFileSize(kCentre), 1);
    EXPECT_EQ(map->levels[kCentre]->concreteUsed, 7);
    EXPECT_EQ(SaveFileSize(41), 0);
}

TEST_F(WorldEditorTest, AnEditSurvivesARestart)
{
    ShowCell(kCentre);
    Key('z', 0, 0);
    Key('w', 6, 6);
    Key('s', 6, 6);
    Key(SDLK_ESCAPE, 0, 0);
    Key(SDLK_ESCAPE, 0, 0);
    const AreaDef centre = Cell(kCentre), diagonal = Cell(30);

    delete map;
    // The layout file exists now, so MakeMap loads it instead of making blank cells. The editor
    // still refers to the deleted table, so no frame may run after this.
    map = MakeMap();
    ASSERT_EQ(map->cellCount, kSide * kSide);
    EXPECT_EQ(memcmp(&Cell(kCentre), &centre, sizeof centre), 0);
    EXPECT_EQ(memcmp(&Cell(30), &diagonal, sizeof diagonal), 0);
    EXPECT_EQ(Entry(kCentre, 0).kind, 1);
    EXPECT_EQ(Entry(30, 0).x, 15);
    EXPECT_EQ(Entry(kCentre, 7).style, 2);
    EXPECT_EQ(map->levels[kCentre]->roadCount, 1);
    EXPECT_EQ(map->levels[kCentre]->roadEnds[0].neighbourCell, 30);
}

// The editor's drawing on a real context, with the game's sprites and font.
class WorldEditorDrawTest : public RenderTest {
protected:
    // The GL context must exist before a texture is loaded, and the texture before the font made
    // from it. OnEnter clears the selection, so entry 0 is selected after it.
    void SetUp() override
    {
        RenderTest::SetUp();
        savedMap = worldMap;
        savedFont = font;
        dataDir = PlatformExecutableDir() + "data/";
        LoadTexture("sprites.png", "", false);
        LoadTexture("n64_0.png", "", false);
        font = new Font(GetTexture("n64_0"));
        InitGameTables();
        worldMap = &map;
        map.size = kSide;
        map.cellCount = kSide * kSide;
        map.areas = new AreaDef[kSide * kSide]();
        map.areas[kCentre] = AreaBuilder()
                                 .Road(0, 5, 0, 0)
                                 .Shares({0, 50, 25})
                                 .Road(1, 0, 4)
                                 .Shares({40})
                                 .InteriorRoad(2, 6, 4, 3, 2, 1, 1, 7)
                                 .Object(9, 11, 2, 2, 2, 0)
                                 .Object(10, 2, 6, 1, 3, 12)
                                 .def;
        map.areas[31] = AreaBuilder().Road(0, 5, 9, 0).Shares({0}).def;
        editor.OnEnter();
        editor.selectedEntry = 0;
    }
    void TearDown() override
    {
        // The font goes before the base class takes the context down, and worldMap must not keep
        // the address of a map that dies with this fixture.
        delete font;
        font = savedFont;
        worldMap = savedMap;
        RenderTest::TearDown();
    }

    WorldMap map{LayoutOnly{}};
    WorldEditor editor;
    WorldMap* savedMap = nullptr;
    Font* savedFont = nullptr;
};

TEST_F(WorldEditorDrawTest, WholeGridAndOneCellLeaveTheRendererAsTheyFoundIt)
{
    // The ring case reads a pixel in column 3, row 3, which is cell 30, diagonal to the hovered
    // centre. Scroll 4 on both axes shows cell 40, where a sub-cell is 60 x 64 pixels.
    struct Case {
        const char* name;
        float viewSize, scroll;
        int x, y;
        Rgba expected;
    } cases[] = {
        {"whole grid, a corner cell", 9.0f, 0.0f, 50, 30, {240, 240, 240, 255}},
        {"whole grid, the centre's ring", 9.0f, 0.0f, 3 * 960 / 9 + 50, 3 * 640 / 9 + 30, {255, 255, 240, 255}},
        {"one cell, empty ground", 1.0f, 4.0f, 8 * 60 + 30, 8 * 64 + 10, {255, 255, 240, 255}},
        {"one cell, an object of style 0", 1.0f, 4.0f, 11 * 60 + 2, 2 * 64 + 2, {115, 138, 255, 255}},
    };
    for (const Case& c : cases) {
        editor.viewSize = c.viewSize;
        editor.scrollX = editor.scrollY = c.scroll;
        GLint depthBefore = 0, depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        ClearScreen(MakeColour(0, 0, 0));
        ResetBatchState();
        editor.Draw();
        // Drawing is batched, so what is left must be flushed before pixels are read.
        FlushBatch();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore) << c.name;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.name;
        EXPECT_EQ(currentColour, kWhite) << c.name;
        const Rgba p = ReadPixel(c.x, c.y);
        EXPECT_EQ(p.r, c.expected.r) << c.name;
        EXPECT_EQ(p.g, c.expected.g) << c.name;
        EXPECT_EQ(p.b, c.expected.b) << c.name;
    }
}

// The selected road's share lines run to every other road slot, an emptied one included.
TEST_F(WorldEditorDrawTest, ShareLinesRunToEveryOtherRoadSlot)
{
    AreaEntry& emptied = map.areas[kCentre].entries[3];
    emptied = AreaBuilder().InteriorRoad(3, 10, 6, 2, 2, 0, 1).def.entries[3];
    emptied.kind = 0;
    editor.viewSize = 1.0f;
    editor.scrollX = editor.scrollY = 4.0f;
    const Colour line = roadColour[3];
    // Halfway from road 0's middle (6, 0.5) to the slot's middle (11, 7), in pixels.
    const int x = 510, y = 240;
    // Share 0 leaves the bare ground, 255, 255, 240. Share 100 lays the target slot's colour over
    // it with weight 144 of 255, leaving 111 for the ground; red is the colour's low byte.
    struct Case {
        int share;
        int r, g, b;
    } cases[] = {
        {0, 255, 255, 240},
        {100, (int)((line & 0xff) * 144 + 255 * 111) / 255, (int)(((line >> 8) & 0xff) * 144 + 255 * 111) / 255,
            (int)(((line >> 16) & 0xff) * 144 + 240 * 111) / 255},
    };
    for (const Case& c : cases) {
        map.areas[kCentre].entries[0].share[3] = (int8_t)c.share;
        ClearScreen(MakeColour(0, 0, 0));
        ResetBatchState();
        editor.Draw();
        FlushBatch();
        const Rgba p = ReadPixel(x, y);
        EXPECT_NEAR(p.r, c.r, 2) << c.share;
        EXPECT_NEAR(p.g, c.g, 2) << c.share;
        EXPECT_NEAR(p.b, c.b, 2) << c.share;
    }
}

// The hovered cell's number in black in the top-left corner; none while nothing is hovered.
TEST_F(WorldEditorDrawTest, TheHoveredCellsNumberShowsTopLeftInBlack)
{
    const int hovers[] = {kCentre, -1};
    for (int hover : hovers) {
        editor.hoverCell = hover;
        ClearScreen(MakeColour(0, 0, 0));
        ResetBatchState();
        editor.Draw();
        FlushBatch();
        // The screen was cleared to black, so a count of 0 also needs the ground to cover this
        // corner; with cell 40 hovered, the black comes from the digits.
        int black = 0;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 40; x++) {
                const Rgba p = ReadPixel(x, y);
                black += p.r == 0 && p.g == 0 && p.b == 0;
            }
        EXPECT_EQ(black > 0, hover != -1) << hover;
    }
}

} // namespace
