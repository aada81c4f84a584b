#pragma once
// The base of every screen: a virtual update and draw, and a panel of buttons
// with press and click detection and their sounds.
#include <cstdint>
#include <string>
#include <vector>

const uint32_t kButtonCustomDraw = 1; // DrawButtons hands the button to DrawCustomButton

// One slot of a screen's panel; id -1 marks a slot never given a button.
struct Button {
    int id = -1;
    std::string label;
    uint32_t flags = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool visible = false;
};

class Screen {
public:
    Screen() = default;
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    virtual void OnEnter() { }
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual void DrawCustomButton(int id) { }

    // Creates or resets button id; its label stays as it was.
    Button& AddButton(int id, int x, int y, int w, int h, uint32_t flags);
    // The panel's pointer handling, once per frame from the screen's own Update.
    void UpdateButtons();
    // From the screen's own Draw.
    void DrawButtons();

    std::vector<Button> buttons; // indexed by id
    int pressedButton = -1; // under the pointer when the current press began
    int clickedButton = -1; // released over the button it was pressed on, this frame
    int pointerIndex = 0; // pointer slot of the latest press
};
