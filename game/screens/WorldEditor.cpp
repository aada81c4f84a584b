// The world editor screen.
//
//   OnEnter, Update and leaving        the view, the hover and the pointer
//   Dragging                           moving and resizing entries, twins following
//   Keys                               adding, deleting, shares, sides, styles, labels, slots
//   Drawing                            cells, entries, lanes and balance numbers
#include "game/screens/WorldEditor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/Math.h"
#include "base/Window.h"
#include "game/GameTables.h"
#include "game/SignLabels.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "ui/ScreenManager.h"

// Sub-cell grid of a cell: the level's 16 x 10 grid squares.
const int kLastColumn = kGridColumns - 1;
const int kLastRow = kGridRows - 1;
// Dragged edge roads keep their 2-square width inside the edge, off the corners.
const int kEdgeRoadFirst = 1;
const int kTopEdgeRoadLast = 13;
const int kSideEdgeRoadLast = 7;
const int kShareStep = 5; // percent; shares are multiples of it
const int kShareLimit = 100; // percent a road sends, and a road receives, at most
const uint8_t kLabelGroupMask = 0xf8; // a group holds four labels of two lines each
const int kLabelGroupStep = 8;
const int kNoKey = -1;

const uint8_t kKindEdgeRoad = kKindPresent;
const uint8_t kKindInteriorRoad = kKindPresent | kKindInterior;
const uint8_t kKindObject = kKindInterior | kKindObjectLot;
const int8_t kNewEntryStyle = 1;

// Cell backgrounds by ring around the centre cell; rings beyond the last take its colour.
const Colour kRingColours[] = {MakeColour(255, 255, 240), MakeColour(255, 255, 240), MakeColour(240, 255, 255),
    MakeColour(255, 240, 255), MakeColour(240, 240, 240)};
const int kRingColourCount = (int)(sizeof kRingColours / sizeof kRingColours[0]);
const Colour kGridLineColour = MakeColour(180, 180, 180);
const Colour kSelectionColour = MakeColour(245, 255, 80);
const Colour kBridgeableObjectColour = MakeColour(115, 138, 255);
const Colour kObjectColour = MakeColour(200, 200, 200);
const Colour kObjectTint = MakeColour(148, 157, 166);
const Colour kLaneColour = MakeColour(128, 128, 128);
const Colour kTwinnedBalanceColour = MakeColour(20, 20, 20);
const Colour kLoneBalanceColour = MakeColour(20, 100, 20);
const Colour kCellNumberColour = MakeColour(0, 0, 0);
const uint32_t kShareLineAlpha = 144;

const float kGridLineWidth = 0.3f; // sub-cells
const float kSelectionBorder = 0.1f; // sub-cells around the selected entry
const float kShareLineWidth = 0.005f; // half width in sub-cells per percent of share
const float kTileDesignPixels = 48.0f; // design units a 16-pixel building tile spans while one cell fills the view
const float kSideInset = 0.5f; // sub-cells from a building's side to its lane
const float kSharedSideOffset = 0.35f; // lanes sharing one side sit this far apart from its middle
const float kEdgeLaneOffset = 0.5f; // sub-cells from an edge road's middle to each lane
const float kLaneHalfWidth = 0.25f;
const float kArrowAlong = 0.8f; // arrow position along the lane, sub-cells
const float kArrowScale = 0.005f;
const float kBalanceAlong = 0.2f;
const float kBalanceRise = 0.2f;
const float kBalanceScale = 0.035f;
const float kLabelLineOffset = 0.08f; // sub-cells above and below the middle
const float kLabelScale = 0.02f;
const float kCellNumberX = 2.0f;
const float kCellNumberY = 2.0f;
const float kCellNumberScale = 2.0f;

// The keys act in this order within a frame.
struct EditorKey {
    int key = kNoKey;
    int alternative = kNoKey;
    void (WorldEditor::*action)() = nullptr;
};

WorldEditor* worldEditor = nullptr;

static int Wrap(int value, int modulus)
{
    return ((value % modulus) + modulus) % modulus;
}

static bool Pressed(int slot)
{
    return slot >= 0 && slot < kKeySlots && input.keyPressed[slot];
}

static bool IsRoadSlot(int slot)
{
    return slot >= 0 && slot < kRoadSlotCount;
}

static bool IsCorner(int x, int y)
{
    return (x == 0 || x == kLastColumn) && (y == 0 || y == kLastRow);
}

// Percent that road k of the cell sends toward the cell's present roads.
static int SentShare(const AreaDef& def, int k)
{
    int sum = 0;
    for (int j = 0; j < kRoadSlotCount; j++)
        if (def.entries[j].kind != 0)
            sum += def.entries[k].share[j];
    return sum;
}

// Percent that the cell's present roads send toward road k.
static int ReceivedShare(const AreaDef& def, int k)
{
    int sum = 0;
    for (int i = 0; i < kRoadSlotCount; i++)
        if (def.entries[i].kind != 0)
            sum += def.entries[i].share[k];
    return sum;
}

static int FirstFreeSlot(const AreaDef& def, int first, int end)
{
    for (int k = first; k < end; k++)
        if (def.entries[k].kind == 0)
            return k;
    return -1;
}

// OnEnter, Update and leaving

void WorldEditor::OnEnter()
{
    if (worldMap) {
        size = worldMap->size;
        cellCount = worldMap->cellCount;
        areas = worldMap->areas;
    }
    hoverCell = (size / 2) * (size + 1);
    selectedEntry = -1;
    scrollX = 0.0f;
    scrollY = 0.0f;
    viewSize = (float)size;
    // Marks from an earlier visit whose save never came stay set.
    if ((int)dirty.size() < cellCount)
        dirty.resize((size_t)cellCount, false);
}

void WorldEditor::Update()
{
    const bool haveTable = areas != nullptr && size > 0 && cellCount == size * size;
    if (!haveTable) {
        // Nothing to edit; Escape still goes back.
        if (Pressed(SDLK_ESCAPE) && screenManager && worldMap)
            screenManager->next = worldMap;
        return;
    }

    const float maxScroll = std::max(0.0f, (float)size - viewSize);
    if (Pressed(kLeftArrowSlot))
        scrollX -= 1.0f;
    if (Pressed(kRightArrowSlot))
        scrollX += 1.0f;
    if (Pressed(kUpArrowSlot))
        scrollY -= 1.0f;
    if (Pressed(kDownArrowSlot))
        scrollY += 1.0f;
    scrollX = std::clamp(scrollX, 0.0f, maxScroll);
    scrollY = std::clamp(scrollY, 0.0f, maxScroll);

    // A pointer in the letterbox margins can lie beyond the grid: nothing is hovered
    // there. Truncation keeps a sliver left of or above the grid on column or row 0.
    const float fx = viewSize * input.pointerX[0] / (float)virtualWidth + scrollX;
    const float fy = viewSize * input.pointerY[0] / (float)virtualHeight + scrollY;
    const int previousCell = hoverCell;
    int column = -1, row = -1;
    hoverCell = -1;
    if (fx > -1.0f && fy > -1.0f && fx < (float)size && fy < (float)size) {
        column = (int)fx;
        row = (int)fy;
        const int x = (int)((fx - (float)column) * kGridColumns);
        const int y = (int)((fy - (float)row) * kGridRows);
        if (x >= 0 && x <= kLastColumn && y >= 0 && y <= kLastRow) {
            subX = x;
            subY = y;
            hoverCell = size * row + column;
        }
    }
    if (hoverCell != previousCell)
        selectedEntry = -1;

    if (Pressed(SDLK_ESCAPE)) {
        if (viewSize <= 1.0f) {
            viewSize = (float)size;
            scrollX = 0.0f;
            scrollY = 0.0f;
        } else {
            Leave();
        }
    }

    hoverEntry = HitTestEntry(subX, subY);

    if (input.pointerPressed[0]) {
        anchorX = subX;
        anchorY = subY;
        selectedEntry = hoverEntry;
        if (hoverEntry == -1 && viewSize >= (float)size && hoverCell != -1) {
            scrollX = (float)column;
            scrollY = (float)row;
            viewSize = 1.0f;
        }
    }

    if (input.pointerDown[0] && Selected() && (subX != anchorX || subY != anchorY)) {
        Drag(subX - anchorX, subY - anchorY);
        anchorX = subX;
        anchorY = subY;
        MarkEdited(hoverCell);
    }

    HandleKeys();
}

// Writes the layout and lays out afresh every cell edited since the last save.
void WorldEditor::Leave()
{
    if (worldMap) {
        worldMap->size = size;
        worldMap->cellCount = cellCount;
        worldMap->SaveAreas();
        const int cells = std::min((int)dirty.size(), worldMap->cellCount);
        for (int c = 0; c < cells; c++)
            if (dirty[(size_t)c])
                worldMap->RebuildArea(c);
    }
    dirty.assign(dirty.size(), false);
    if (screenManager && worldMap)
        screenManager->next = worldMap;
}

int WorldEditor::HitTestEntry(int column, int row) const
{
    if (!areas || hoverCell < 0 || hoverCell >= cellCount)
        return -1;
    const AreaDef& def = areas[hoverCell];
    for (int k = 0; k < kAreaEntryCount; k++) {
        const AreaEntry& e = def.entries[k];
        if (e.kind != 0 && e.x <= column && column < e.x + e.w && e.y <= row && row < e.y + e.h)
            return k;
    }
    return -1;
}

void WorldEditor::MarkEdited(int cell)
{
    if (cell >= 0 && cell < (int)dirty.size())
        dirty[(size_t)cell] = true;
}

AreaEntry* WorldEditor::CellEntry(int cell, int slot)
{
    if (!areas || cell < 0 || cell >= cellCount || slot < 0 || slot >= kAreaEntryCount)
        return nullptr;
    return &areas[cell].entries[slot];
}

AreaEntry* WorldEditor::Selected()
{
    AreaEntry* e = CellEntry(hoverCell, selectedEntry);
    return e && e->kind != 0 ? e : nullptr;
}

int WorldEditor::NeighbourOf(int cell, const AreaEntry& e) const
{
    if (size <= 0 || cell < 0 || cell >= cellCount)
        return -1;
    const int column = cell % size + (e.x == 0 ? -1 : e.x == kLastColumn ? 1 : 0);
    const int row = cell / size + (e.y == 0 ? -1 : e.y == kLastRow ? 1 : 0);
    if (column < 0 || column >= size || row < 0 || row >= size)
        return -1;
    const int neighbour = row * size + column;
    return neighbour == cell ? -1 : neighbour;
}

AreaEntry* WorldEditor::Twin(int cell, const AreaEntry& e, int* twinCell)
{
    *twinCell = -1;
    if (e.partner >= kRoadSlotCount)
        return nullptr;
    const int neighbour = NeighbourOf(cell, e);
    if (neighbour < 0)
        return nullptr;
    *twinCell = neighbour;
    return CellEntry(neighbour, e.partner);
}

// Dragging

void WorldEditor::Drag(int dx, int dy)
{
    AreaEntry& e = *Selected();
    // Buildings and objects go where they are dragged, even partly off the cell; an
    // entry without a building keeps to its edge like a road, whatever its slot.
    if (e.kind & kKindInterior) {
        if (input.shiftHeld) {
            e.w = (int8_t)std::clamp(e.w + dx, 1, kGridColumns);
            e.h = (int8_t)std::clamp(e.h + dy, 1, kGridRows);
        } else {
            e.x = (int8_t)(e.x + dx);
            e.y = (int8_t)(e.y + dy);
        }
        return;
    }
    int twinCell = -1;
    AreaEntry* twin = Twin(hoverCell, e, &twinCell);
    const bool topOrBottom = (e.y == 0 || e.y == kLastRow) && e.x >= 1 && e.x <= kLastColumn - 1;
    const bool leftOrRight = (e.x == 0 || e.x == kLastColumn) && e.y >= 1 && e.y <= kLastRow - 1;
    if (topOrBottom) {
        e.x = (int8_t)std::clamp(e.x + dx, kEdgeRoadFirst, kTopEdgeRoadLast);
        if (twin) {
            twin->x = e.x;
            MarkEdited(twinCell);
        }
    } else if (leftOrRight) {
        e.y = (int8_t)std::clamp(e.y + dy, kEdgeRoadFirst, kSideEdgeRoadLast);
        if (twin) {
            twin->y = e.y;
            MarkEdited(twinCell);
        }
    }
}

// Keys

void WorldEditor::HandleKeys()
{
    static const EditorKey kKeys[] = {
        {'z', kNoKey, &WorldEditor::AddRoad},
        {'w', kNoKey, &WorldEditor::AddObject},
        {SDLK_DELETE, kNoKey, &WorldEditor::DeleteSelected},
        {'-', kWheelDownSlot, &WorldEditor::LowerShare},
        {'=', kWheelUpSlot, &WorldEditor::RaiseShare},
        {'i', kNoKey, &WorldEditor::TurnOutSide},
        {'o', kNoKey, &WorldEditor::TurnInSide},
        {'b', kNoKey, &WorldEditor::SwapLanes},
        {'s', kNoKey, &WorldEditor::NextStyle},
        {'a', kNoKey, &WorldEditor::PreviousStyle},
        {'c', kNoKey, &WorldEditor::MoveSlot},
        {',', kNoKey, &WorldEditor::PreviousLabelGroup},
        {'.', 'n', &WorldEditor::NextLabelGroup},
        {'m', kNoKey, &WorldEditor::NextLabel},
    };
    if (hoverCell < 0)
        return;
    for (const EditorKey& k : kKeys)
        if (Pressed(k.key) || Pressed(k.alternative))
            (this->*k.action)();
}

// A road at the hovered sub-cell, with its twin across the edge or corner when a cell lies there.
void WorldEditor::AddRoad()
{
    AreaDef& def = areas[hoverCell];
    const int k = FirstFreeSlot(def, 0, kRoadSlotCount);
    if (k < 0)
        return;
    AreaEntry road;
    road.kind = kKindEdgeRoad;
    road.x = (int8_t)subX;
    road.y = (int8_t)subY;
    if (subX == 0 || subX == kLastColumn) {
        road.w = 1;
        road.h = IsCorner(subX, subY) ? 1 : 2;
    } else if (subY == 0 || subY == kLastRow) {
        road.w = 2;
        road.h = 1;
    } else {
        road.kind = kKindInteriorRoad;
        road.w = 2;
        road.h = 2;
    }
    const int neighbour = NeighbourOf(hoverCell, road);
    int k2 = -1;
    if (neighbour >= 0) {
        k2 = FirstFreeSlot(areas[neighbour], 0, kRoadSlotCount);
        if (k2 < 0)
            return;
    }
    road.outSide = 0;
    road.inSide = 1;
    road.partner = kNoPartner;
    road.style = kNewEntryStyle;
    road.label = def.entries[k].label;
    if (neighbour >= 0) {
        AreaEntry twin = road;
        twin.x = (int8_t)(road.x == 0 ? kLastColumn : road.x == kLastColumn ? 0 : road.x);
        twin.y = (int8_t)(road.y == 0 ? kLastRow : road.y == kLastRow ? 0 : road.y);
        twin.partner = (uint8_t)k;
        road.partner = (uint8_t)k2;
        areas[neighbour].entries[k2] = twin;
        MarkEdited(neighbour);
    }
    def.entries[k] = road;
    selectedEntry = k;
    MarkEdited(hoverCell);
}

void WorldEditor::AddObject()
{
    AreaDef& def = areas[hoverCell];
    const int k = FirstFreeSlot(def, kRoadSlotCount, kAreaEntryCount);
    if (k < 0)
        return;
    AreaEntry& e = def.entries[k];
    e.kind = kKindObject;
    e.x = (int8_t)subX;
    e.y = (int8_t)subY;
    e.w = 1;
    e.h = 1;
    e.outSide = 0;
    e.inSide = 0;
    e.partner = kNoPartner;
    e.style = kNewEntryStyle;
    selectedEntry = k;
    MarkEdited(hoverCell);
}

// Deleting a road deletes its twin too, and every share toward either.
void WorldEditor::DeleteSelected()
{
    AreaEntry* e = Selected();
    if (!e)
        return;
    e->kind = 0;
    if (IsRoadSlot(selectedEntry)) {
        AreaDef& def = areas[hoverCell];
        for (int i = 0; i < kRoadSlotCount; i++)
            def.entries[i].share[selectedEntry] = 0;
        int twinCell = -1;
        if (AreaEntry* twin = Twin(hoverCell, *e, &twinCell)) {
            AreaDef& other = areas[twinCell];
            for (int i = 0; i < kRoadSlotCount; i++)
                other.entries[i].share[e->partner] = 0;
            twin->kind = 0;
            MarkEdited(twinCell);
        }
    }
    selectedEntry = -1;
    hoverEntry = -1;
    MarkEdited(hoverCell);
}

// The share from the selected road toward the hovered one, for the two share keys.
static int8_t* SharePair(AreaDef& def, int selected, int hovered)
{
    if (!IsRoadSlot(selected) || !IsRoadSlot(hovered) || selected == hovered)
        return nullptr;
    if (def.entries[selected].kind == 0 || def.entries[hovered].kind == 0)
        return nullptr;
    return &def.entries[selected].share[hovered];
}

void WorldEditor::LowerShare()
{
    int8_t* share = SharePair(areas[hoverCell], selectedEntry, hoverEntry);
    if (!share)
        return;
    if (*share > 0)
        *share = (int8_t)(*share - kShareStep);
    MarkEdited(hoverCell);
}

void WorldEditor::RaiseShare()
{
    if (Pressed('-') || Pressed(kWheelDownSlot))
        return;
    AreaDef& def = areas[hoverCell];
    int8_t* share = SharePair(def, selectedEntry, hoverEntry);
    if (!share)
        return;
    if (SentShare(def, selectedEntry) >= kShareLimit || ReceivedShare(def, hoverEntry) >= kShareLimit)
        return;
    *share = (int8_t)(*share + kShareStep);
    MarkEdited(hoverCell);
}

void WorldEditor::TurnOutSide()
{
    AreaEntry* e = Selected();
    if (!e || !IsRoadSlot(selectedEntry) || !(e->kind & kKindInterior))
        return;
    e->outSide = (int8_t)Wrap(e->outSide + 1, 4);
    MarkEdited(hoverCell);
}

void WorldEditor::TurnInSide()
{
    AreaEntry* e = Selected();
    if (!e || !IsRoadSlot(selectedEntry) || !(e->kind & kKindInterior))
        return;
    e->inSide = (int8_t)Wrap(e->inSide + 1, 4);
    MarkEdited(hoverCell);
}

// An edge road's lanes swap sides, in both cells it joins.
void WorldEditor::SwapLanes()
{
    AreaEntry* e = Selected();
    if (!e || !IsRoadSlot(selectedEntry) || (e->kind & kKindInterior))
        return;
    e->outSide = (int8_t)Wrap(e->outSide + 1, 2);
    int twinCell = -1;
    if (AreaEntry* twin = Twin(hoverCell, *e, &twinCell)) {
        twin->outSide = e->outSide;
        MarkEdited(twinCell);
    }
    MarkEdited(hoverCell);
}

// Styles and labels change only how a level looks, so they leave the level as it is.
void WorldEditor::NextStyle()
{
    if (AreaEntry* e = Selected())
        e->style = (int8_t)Wrap(e->style + 1, kStyleCount);
}

void WorldEditor::PreviousStyle()
{
    if (AreaEntry* e = Selected())
        e->style = (int8_t)Wrap(e->style + kStyleCount - 1, kStyleCount);
}

void WorldEditor::PreviousLabelGroup()
{
    if (AreaEntry* e = Selected())
        e->label = (uint8_t)((e->label - kLabelGroupStep) & kLabelGroupMask);
}

void WorldEditor::NextLabelGroup()
{
    if (AreaEntry* e = Selected())
        e->label = (uint8_t)((e->label + kLabelGroupStep) & kLabelGroupMask);
}

void WorldEditor::NextLabel()
{
    if (AreaEntry* e = Selected())
        e->label = (uint8_t)((e->label & kLabelGroupMask) | (((e->label & 7) + 2) % 8));
}

// Points the twin of the road now in slot of cell back at that slot.
void WorldEditor::RepointTwin(int cell, int slot)
{
    int twinCell = -1;
    if (AreaEntry* twin = Twin(cell, areas[cell].entries[slot], &twinCell)) {
        twin->partner = (uint8_t)slot;
        MarkEdited(twinCell);
    }
}

// The road goes to the next free road slot, or trades slots with the hovered road when none is free.
void WorldEditor::MoveSlot()
{
    const int e = selectedEntry;
    if (!Selected() || !IsRoadSlot(e))
        return;
    AreaDef& def = areas[hoverCell];
    for (int k = 0; k < kRoadSlotCount - 1; k++) {
        const int f = (e + 1 + k) % kRoadSlotCount;
        if (def.entries[f].kind != 0)
            continue;
        def.entries[f] = def.entries[e];
        def.entries[e].kind = 0;
        for (int i = 0; i < kRoadSlotCount; i++) {
            def.entries[i].share[f] = def.entries[i].share[e];
            def.entries[i].share[e] = 0;
        }
        RepointTwin(hoverCell, f);
        selectedEntry = f;
        MarkEdited(hoverCell);
        return;
    }
    const int h = hoverEntry;
    if (!IsRoadSlot(h) || h == e || def.entries[h].kind == 0)
        return;
    std::swap(def.entries[e], def.entries[h]);
    for (int i = 0; i < kRoadSlotCount; i++)
        std::swap(def.entries[i].share[e], def.entries[i].share[h]);
    RepointTwin(hoverCell, e);
    RepointTwin(hoverCell, h);
    selectedEntry = h;
    MarkEdited(hoverCell);
}

// Drawing

void WorldEditor::Draw()
{
    if (!areas || size <= 0 || viewSize <= 0.0f)
        return;
    const float W = (float)virtualWidth, H = (float)virtualHeight;
    const float s = 1.0f / viewSize;
    PushTransform(-scrollX * s * W, -scrollY * s * H, s, s);
    for (int row = 0; row < size; row++)
        for (int column = 0; column < size; column++)
            DrawCell(row, column);
    PopTransform();
    if (hoverCell != -1 && font)
        font->Printf(kCellNumberX, kCellNumberY, kTextLeft, kCellNumberScale, kCellNumberColour, "%d", hoverCell);
}

// One cell, in sub-cell units: it spans 16 x 10.
void WorldEditor::DrawCell(int row, int column)
{
    const int cell = row * size + column;
    if (cell >= cellCount)
        return;
    const AreaDef& def = areas[cell];
    PushTransform((float)(virtualWidth * column), (float)(virtualHeight * row), (float)(virtualWidth / kGridColumns),
        (float)(virtualHeight / kGridRows));

    const int ring = std::max(std::abs(row - size / 2), std::abs(column - size / 2));
    FillRect(0, 0, kGridColumns, kGridRows, kRingColours[std::min(ring, kRingColourCount - 1)]);
    if (viewSize > 1.0f) {
        if (column > 0)
            FillRect(-kGridLineWidth * 0.5f, 0, kGridLineWidth, kGridRows, kGridLineColour);
        if (row > 0)
            FillRect(0, -kGridLineWidth * 0.5f, kGridColumns, kGridLineWidth, kGridLineColour);
    }

    const bool hovered = cell == hoverCell;
    const AreaEntry* selected =
        hovered && selectedEntry >= 0 && selectedEntry < kAreaEntryCount ? &def.entries[selectedEntry] : nullptr;
    if (selected && IsRoadSlot(selectedEntry)) {
        const Vec2 from = {selected->x + selected->w * 0.5f, selected->y + selected->h * 0.5f};
        for (int j = 0; j < kRoadSlotCount; j++) {
            const AreaEntry& other = def.entries[j];
            if (j == selectedEntry)
                continue;
            const Vec2 to = {other.x + other.w * 0.5f, other.y + other.h * 0.5f};
            const Colour colour = (roadColour[j] & 0x00ffffffu) | (kShareLineAlpha << 24);
            DrawLine(from, to, selected->share[j] * kShareLineWidth, colour);
        }
    }
    if (selected)
        FillRect(selected->x - kSelectionBorder, selected->y - kSelectionBorder, selected->w + 2 * kSelectionBorder,
            selected->h + 2 * kSelectionBorder, kSelectionColour);

    for (int slot = kAreaEntryCount - 1; slot >= 0; slot--)
        if (def.entries[slot].kind != 0)
            DrawEntry(cell, slot, hovered);
    PopTransform();
}

void WorldEditor::DrawEntry(int cell, int slot, bool hovered)
{
    const AreaEntry& e = areas[cell].entries[slot];
    const bool roadSlot = IsRoadSlot(slot);
    const bool building = (e.kind & kKindInterior) != 0;
    Colour fill = e.style == 0 ? kBridgeableObjectColour : kObjectColour;
    if (roadSlot && !building)
        fill = roadColour[slot];
    FillRect(e.x, e.y, e.w, e.h, fill);

    if (building && e.style >= 0 && e.style < kStyleCount) {
        const int sprite = GetTexture("Building") + e.style;
        const int t = (int)TextureAt(sprite).width / 16;
        // A sprite narrower than 16 pixels would never step on.
        if (t >= 1) {
            const float k = kTileDesignPixels / (float)virtualWidth;
            SetColor(roadSlot ? roadColour[slot] : kObjectTint);
            for (int ty = 0; ty < e.h - t + 1; ty += t)
                for (int tx = 0; tx < e.w - t + 1; tx += t)
                    DrawSprite(sprite, e.x + tx + 0.5f - 8 * k, e.y + ty + 0.5f - 8 * k, k, k);
            ResetColor();
        }
    }

    if (roadSlot && hovered)
        DrawLanes(cell, slot);

    if (!building && font) {
        const float cx = e.x + e.w * 0.5f, cy = e.y + e.h * 0.5f;
        font->Printf(cx, cy - kLabelLineOffset, kTextCentre, kLabelScale, kWhite, "%s", SignLabelText(e.label));
        font->Printf(cx, cy + kLabelLineOffset, kTextCentre, kLabelScale, kWhite, "%s", SignLabelText(e.label + 1));
    }
}

// A lane's start and its direction, in sub-cells.
struct EditorLane {
    Vec2 point;
    Vec2 dir;
};

// Where a building's lane crosses side 0 top, 1 right, 2 bottom or 3 left, heading out.
static EditorLane SideLane(const AreaEntry& e, int side)
{
    const float cx = e.x + e.w * 0.5f, cy = e.y + e.h * 0.5f;
    switch (Wrap(side, 4)) {
    case 0:
        return {{cx, e.y + kSideInset}, {0, -1}};
    case 1:
        return {{e.x + e.w - kSideInset, cy}, {1, 0}};
    case 2:
        return {{cx, e.y + e.h - kSideInset}, {0, 1}};
    default:
        return {{e.x + kSideInset, cy}, {-1, 0}};
    }
}

static void DrawEditorLane(const EditorLane& lane, bool outbound, int arrow)
{
    DrawLine(lane.point, Add(lane.point, lane.dir), kLaneHalfWidth, kLaneColour);
    const Vec2 at = Add(lane.point, Scale(lane.dir, kArrowAlong));
    const float angle = atan2f(lane.dir.y, lane.dir.x) + (outbound ? kPi : 0.0f);
    DrawSpriteRotated(arrow, at.x, at.y, angle, kArrowScale);
}

// The two lanes of a road of the hovered cell, and how far its traffic and its twin's disagree.
void WorldEditor::DrawLanes(int cell, int slot)
{
    const AreaDef& def = areas[cell];
    const AreaEntry& e = def.entries[slot];
    EditorLane outbound, inbound;
    if (e.kind & kKindInterior) {
        outbound = SideLane(e, e.outSide);
        inbound = SideLane(e, e.inSide);
        if (Wrap(e.outSide, 4) == Wrap(e.inSide, 4)) {
            const Vec2 q = {-outbound.dir.y, outbound.dir.x};
            inbound.point = Add(inbound.point, Scale(q, kSharedSideOffset));
            outbound.point = Add(outbound.point, Scale(q, -kSharedSideOffset));
        }
    } else {
        // Into the cell; a corner road heads in along both axes.
        Vec2 d = {e.x == 0           ? 1.0f
                : e.x == kLastColumn ? -1.0f
                                     : 0.0f,
            e.y == 0              ? 1.0f
                : e.y == kLastRow ? -1.0f
                                  : 0.0f};
        const Vec2 q = e.outSide == 1 ? Vec2{-d.y, d.x} : Vec2{d.y, -d.x};
        const Vec2 centre = {e.x + e.w * 0.5f, e.y + e.h * 0.5f};
        outbound = {Add(centre, Scale(q, kEdgeLaneOffset)), d};
        inbound = {Add(centre, Scale(q, -kEdgeLaneOffset)), d};
    }
    const int arrow = GetTexture("RoadArrow");
    DrawEditorLane(outbound, true, arrow);
    DrawEditorLane(inbound, false, arrow);

    const int out = SentShare(def, slot);
    const int in = ReceivedShare(def, slot);
    int neighbourIn = 0, neighbourOut = 0;
    int twinCell = -1;
    const bool twinned = Twin(cell, e, &twinCell) != nullptr;
    if (twinned) {
        neighbourIn = ReceivedShare(areas[twinCell], e.partner);
        neighbourOut = SentShare(areas[twinCell], e.partner);
    }
    if (!font)
        return;
    const Colour colour = twinned ? kTwinnedBalanceColour : kLoneBalanceColour;
    const EditorLane* lanes[2] = {&inbound, &outbound};
    const int gaps[2] = {out - neighbourIn, in - neighbourOut};
    for (int i = 0; i < 2; i++) {
        if (gaps[i] == 0)
            continue;
        const Vec2 at = Add(lanes[i]->point, Scale(lanes[i]->dir, kBalanceAlong));
        font->Printf(at.x, at.y - kBalanceRise, kTextCentre, kBalanceScale, colour, "%d", gaps[i] / kShareStep);
    }
}
