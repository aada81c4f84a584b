#pragma once
// The world editor: roads, objects, shares, lane sides, styles and labels of every cell.
#include "shell/Screen.h"

class WorldEditor : public Screen {
public:
    WorldEditor();
    void OnEnter() override;
    void Update() override;
    void Draw() override;
};

extern WorldEditor* worldEditor;
