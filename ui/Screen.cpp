/*
 * Keeps a panel of buttons in a vector indexed by id and turns pointer state into presses and
 * clicks. AddButton fills the slots, UpdateButtons sets clickedButton for one frame, and
 * DrawButtons passes visible custom-drawn buttons to the screen's own hook. Between frames,
 * pressedButton remembers where the press began.
 */
#include "ui/Screen.h"

#include <cassert>

#include "input/Input.h"
#include "render/Batch.h"
#include "sound/SoundEffects.h"

Button& Screen::AddButton(int id, int x, int y, int w, int h, uint32_t flags)
{
    assert(id >= 0 && "button ids index the panel");
    // A bad id gets a button outside the panel, never hit and never drawn.
    static Button outsidePanel;
    if (id < 0) {
        outsidePanel = Button();
        return outsidePanel;
    }
    // Growing can move the buttons, so references returned earlier may dangle. Skipped ids keep
    // -1.
    if (id >= (int)buttons.size())
        buttons.resize(id + 1);
    Button& button = buttons[id];
    button.id = id;
    button.x = x;
    button.y = y;
    button.w = w;
    button.h = h;
    button.flags = flags;
    button.visible = true;
    return button;
}

void Screen::UpdateButtons()
{
    clickedButton = -1;
    if (input.pointerPressed[0])
        pointerIndex = 0;
    else if (input.pointerPressed[1])
        pointerIndex = 1;
    int px = (int)input.pointerX[pointerIndex];
    int py = (int)input.pointerY[pointerIndex];

    // The last button wins where buttons overlap.
    int hovered = -1;
    for (int i = (int)buttons.size() - 1; i >= 0; i--) {
        const Button& b = buttons[i];
        // Right and bottom edges are exclusive: x 10 with w 5 covers 10 to 14.
        if (b.id != -1 && b.visible && b.x <= px && px < b.x + b.w && b.y <= py && py < b.y + b.h) {
            hovered = b.id;
            break;
        }
    }
    // Handled before the release, so a tap within one frame still clicks.
    if (input.pointerPressed[pointerIndex]) {
        pressedButton = hovered;
        if (hovered != -1)
            PlaySample(kSoundButdown, 35, 1.0f, 0);
    }
    if (input.pointerReleased[pointerIndex]) {
        if (pressedButton != -1 && hovered == pressedButton) {
            clickedButton = pressedButton;
            PlaySample(kSoundBut, 100, 1.0f, 0);
        }
        pressedButton = -1;
    }
}

void Screen::DrawButtons()
{
    for (const Button& b : buttons) {
        if (b.id != -1 && b.visible && (b.flags & kButtonCustomDraw))
            DrawCustomButton(b.id);
    }
    ResetColor();
}
