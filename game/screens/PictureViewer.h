#pragma once
// The example pictures of one set, page by page with fades, over the current screen.
#include <cstdint>

#include "base/Types.h"
#include "ui/Screen.h"

const int kViewerCloseFrames = 15; // frames of the fade-out
const uint32_t kBackdropMaxAlpha = 240; // the screen below always shows a little

class PictureViewer : public Screen {
public:
    // Chooses the set of pictures by its key (a cell number) and the backdrop colour.
    void SelectSet(int key);
    // Resets the viewer and loads the set's first picture.
    void OnEnter() override;
    void Update() override;
    void Draw() override;

    int frame = 0; // frames since OnEnter, or since the closing began
    uint8_t closing = 0; // the fade-out is running
    uint8_t done = 0; // the fade-out has ended; the screen manager drops the overlay
    int set = -1; // exampleSets row shown, -1 none
    int page = 0; // picture shown, 0 .. pictureCount - 1
    Colour backdrop = 0; // its alpha byte is rewritten by every draw

private:
    int PictureCount() const;
    void ShowPage(int newPage);
    void BeginClosing();

    int picture = -1; // texture index of "pic", looked up when the viewer opens
};

extern PictureViewer* pictureViewer;
