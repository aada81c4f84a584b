#pragma once
// The world editor: roads, objects, shares, lane sides, styles and labels of every cell.
// It edits the world map's layout table in place; leaving it writes "areas.bin"
// and lays the edited cells' levels out afresh.
#include <cstdint>
#include <vector>

#include "game/AreaDef.h"
#include "ui/Screen.h"

class WorldEditor : public Screen {
public:
    WorldEditor() = default;
    ~WorldEditor() override = default;

    // Takes the world map's table and shows the whole grid.
    void OnEnter() override;
    void Update() override;
    void Draw() override;

    // The first present entry of the hovered cell whose rectangle holds the sub-cell; -1 none.
    int HitTestEntry(int column, int row) const;

    float scrollX = 0.0f; // top-left corner of the view, in cells
    float scrollY = 0.0f;
    float viewSize = 1.0f; // cells across the view: the grid side, or 1 for one cell
    int subX = 0; // sub-cell under the pointer, 0..15
    int subY = 0; // 0..9
    int size = 0; // grid side, copied from the world map
    int cellCount = 0; // size * size
    AreaDef* areas = nullptr; // the world map's table, not owned
    int hoverCell = -1; // cell under the pointer; -1 when the pointer is off the grid
    int selectedEntry = -1; // entry of the hovered cell, -1 none
    int hoverEntry = -1; // entry of the hovered cell under the pointer, -1 none
    int anchorX = 0; // sub-cell of the press or of the last drag step
    int anchorY = 0;
    std::vector<bool> dirty; // one per cell: edited since the layout was last saved

private:
    void Leave();
    void Drag(int dx, int dy);
    void HandleKeys();
    // One per key, in the order the keys act within a frame.
    void AddRoad();
    void AddObject();
    void DeleteSelected();
    void LowerShare();
    void RaiseShare();
    void TurnOutSide();
    void TurnInSide();
    void SwapLanes();
    void NextStyle();
    void PreviousStyle();
    void MoveSlot();
    void PreviousLabelGroup();
    void NextLabelGroup();
    void NextLabel();
    void RepointTwin(int cell, int slot);
    void MarkEdited(int cell);
    AreaEntry* CellEntry(int cell, int slot);
    // The selected entry of the hovered cell when it is present; null otherwise.
    AreaEntry* Selected();
    // The cell beyond the entry's edge or corner; -1 off the grid or for an entry off the edges.
    int NeighbourOf(int cell, const AreaEntry& e) const;
    // A road's twin: its partner entry in the neighbouring cell; null when it has none.
    AreaEntry* Twin(int cell, const AreaEntry& e, int* twinCell);
    void DrawCell(int row, int column);
    void DrawEntry(int cell, int slot, bool hovered);
    void DrawLanes(int cell, int slot);
};

extern WorldEditor* worldEditor;
