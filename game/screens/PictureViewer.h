#pragma once
// The example pictures of one set, page by page with fades, over the current screen.
#include "shell/Screen.h"

class PictureViewer : public Screen {
public:
    PictureViewer();
    ~PictureViewer() override;
    // Chooses the set of pictures by its key (a cell number).
    void SelectSet(int key);
    void OnEnter() override;
    void Update() override;
    void Draw() override;

    bool done = false;  // the viewer has closed; the screen manager drops the overlay
};

extern PictureViewer* pictureViewer;
