/*
 * Runs the options page laid over the map. The constructor places the buttons by id, and that id
 * is also the index by which the other methods find them again. Entering the screen refreshes
 * which icons count as won, Update turns a click or key into a state change, and Draw shows those
 * states. Closing is only a flag here; the screen does not take itself down.
 */
#include "game/screens/OptionsMenu.h"

#include "base/Utils.h"
#include "base/Window.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

const int kKeyReturn = 13;
const int kKeySpace = 32;
const int kKeyEscape = 27;
const int kIconWidth = 36; // design units; the icon sprite drawn at scale 2
const int kIconHeight = 24;
const int kIconPitch = 40; // design units between two icons of a column
const int kIconsPerColumn = 12;
const int kIconColumnLeft = 40; // design units from the left edge
const int kIconColumnRightInset = 76; // design units of the right column from the right edge
// Twelve icons make 11 pitches of 40 plus one icon height of 24.
const int kIconColumnHeight = 464; // design units the two columns are centred in
const int kTallWindow = 1125; // window pixels from which the backdrop doubles
const int kBlurbHalf = 256; // pixels, half the backdrop page
const Colour kIconFrame = MakeColour(160, 160, 160);
const Colour kIconLocked = MakeColour(40, 40, 40);
const Colour kPressedShade = MakeColour(0, 0, 0, 64);

static const char* const kResetLabel = "reset world";
static const char* const kResetArmedLabel = "yes reset!!";

// The backdrop tint of set i, shared with the picture viewer's backdrop.
static Colour SetTint(int i)
{
    // The hue moves 15 degrees per set: set 0 gets 14, set 23 gets 359, and set 24 would wrap
    // round to 14 again.
    return HsvToRgb((15 * i + 14) % 360, 68, 55);
}

OptionsMenu::OptionsMenu()
{
    const int W = virtualWidth;
    const int H = virtualHeight;
    AddButton(kOptionsReset, W / 2 + 147, H - 64, 214, 52, kButtonCustomDraw).label = kResetLabel;
    AddButton(kOptionsOkay, W / 2 - 107, H - 64, 214, 52, kButtonCustomDraw).label = "okay";
    AddButton(kOptionsSmallScreen, W / 2 - 361, H - 64, 214, 52, kButtonCustomDraw);
    AddButton(kOptionsSound, W / 2 + 309, 12, 52, 52, kButtonCustomDraw);
    // A click on this middle area closes the menu. It starts 120 units in, clear of the icon
    // columns, which end 76 units from the edge.
    AddButton(kOptionsPanel, 120, 100, W - 240, H - 200, kButtonCustomDraw);
    exampleCount = kExampleSetCount;
    for (int i = 0; i < exampleCount; i++) {
        int x = i < kIconsPerColumn ? kIconColumnLeft : W - kIconColumnRightInset;
        // Icon 13 is row 1 of the right column. There are just two columns, so an icon 24 would
        // land on top of icon 12.
        int y = (H - kIconColumnHeight) / 2 + kIconPitch * (i % kIconsPerColumn);
        AddButton(kOptionsFirstIcon + i, x, y, kIconWidth, kIconHeight, kButtonCustomDraw);
    }
    muted = 0;
}

void OptionsMenu::OnEnter()
{
    buttons[kOptionsReset].label = kResetLabel;
    closing = 0;
    resetArmed = 0;
    for (int i = 0; i < exampleCount; i++) {
        int cell = exampleSets[i].cell;
        // Without a map, or with a cell that lies outside it or holds no level, the set counts as
        // not won.
        bool won = worldMap && worldMap->levels && cell >= 0 && cell < worldMap->cellCount && worldMap->levels[cell] &&
            worldMap->levels[cell]->goalReached;
        // The flag doubles as the won state: DrawIcons still draws an unwon icon, but dark and
        // without a frame.
        buttons[kOptionsFirstIcon + i].visible = won;
    }
}

void OptionsMenu::Update()
{
    UpdateButtons();
    if (input.keyPressed[kKeyReturn] || input.keyPressed[kKeySpace])
        input.confirmPressed = 1;

    // One branch at most runs per frame, and the keys are tested last, so a clicked button beats
    // Return, Space or Escape.
    int id = clickedButton;
    if (id == kOptionsReset) {
        // The first click only arms and relabels the button; the world starts over on a click made
        // while armed.
        if (!resetArmed) {
            buttons[kOptionsReset].label = kResetArmedLabel;
            resetArmed = 1;
        } else {
            // The world map leaves its options state for the intro level here.
            if (worldMap)
                worldMap->StartOver();
            PlaySample(kSoundClear, 100, 1.0f, 0);
        }
    } else if (id == kOptionsSmallScreen) {
        smallScreenMode = !smallScreenMode;
    } else if (id == kOptionsSound) {
        // Without the sound library only this flag and the button's sprite change.
        muted = !muted;
        // Full volume on unmuting, whatever the configuration gave.
        if (bassModule)
            SetSampleVolume(muted ? 0 : 100);
    } else if (id == kOptionsOkay || id == kOptionsPanel) {
        closing = 1;
    } else if (id >= kOptionsFirstIcon && id < kOptionsFirstIcon + exampleCount) {
        ShowPictureOverlay(exampleSets[id - kOptionsFirstIcon].cell);
    } else if (input.confirmPressed || input.keyPressed[kKeyEscape]) {
        closing = 1;
    }
}

void OptionsMenu::Draw()
{
    if (blurbTexture < 0) {
        blurbTexture = GetTexture("blurb");
        iconTexture = GetTexture("IconPic4");
        frameTexture = GetTexture("ButFrame");
    }
    // While an overlay is up, the backdrop and DrawButtons are skipped, but the icons and the four
    // menu buttons are still drawn.
    bool overlay = screenManager && screenManager->overlayActive;
    if (!overlay) {
        // Queued sprites have to go out under the projection they were placed in, hence a flush
        // before each switch.
        FlushBatch();
        SetWindowProjection();
        float s = screenHeight >= kTallWindow ? 2.0f : 1.0f;
        DrawSprite(blurbTexture, (float)(screenWidth / 2) - kBlurbHalf * s, (float)(screenHeight / 2) - kBlurbHalf * s,
            s, 0.0f);
        FlushBatch();
        SetVirtualProjection();
        DrawButtons();
    }
    DrawIcons();
    // DrawMenuButtons sets no sprite colour of its own, so the tint left by the last icon must be
    // cleared first.
    ResetColor();
    DrawMenuButtons();
}

void OptionsMenu::DrawIcons()
{
    for (int i = 0; i < exampleCount; i++) {
        const Button& b = buttons[kOptionsFirstIcon + i];
        Colour tint = kIconLocked;
        if (b.visible) {
            // Two units larger on each side, 40 by 28, and drawn first so that the icon lies on
            // top.
            FillRect((float)(b.x - 2), (float)(b.y - 2), (float)(b.w + 4), (float)(b.h + 4), kIconFrame);
            tint = SetTint(i);
        }
        SetColor(tint);
        DrawSprite(iconTexture, (float)b.x, (float)b.y, 2.0f, 0.0f);
        if (pressedButton == kOptionsFirstIcon + i)
            FillRect((float)b.x, (float)b.y, (float)b.w, (float)b.h, kPressedShade);
    }
}

// One of the four drawn buttons: its lot colour, its frame sprite and its centred label.
struct MenuButtonLook {
    int id = 0;
    int colourIndex = 0; // into lotColour
};

static const MenuButtonLook kMenuButtons[] = {
    {kOptionsOkay, 2},
    {kOptionsReset, 1},
    {kOptionsSmallScreen, 0},
    {kOptionsSound, 3},
};

void OptionsMenu::DrawMenuButtons()
{
    if (font) {
        font->scale = 2.0f;
        font->colour = kWhite;
    }
    for (const MenuButtonLook& look : kMenuButtons) {
        const Button& b = buttons[look.id];
        FillRect((float)b.x, (float)b.y, (float)b.w, (float)b.h, lotColour[look.colourIndex]);
        if (look.id == kOptionsSound) {
            // The two sprites after the frame in the atlas: sound on, sound off.
            DrawSprite(frameTexture + (muted ? 2 : 1), (float)b.x, (float)b.y, 2.0f, 0.0f);
            continue;
        }
        DrawSprite(frameTexture, (float)b.x, (float)b.y, 2.0f, 0.0f);
        if (!font)
            continue;
        if (look.id == kOptionsSmallScreen) {
            font->DrawText((float)(b.x + 12), (float)(b.y + b.h / 2 - 16), kTextLeft, "small screen");
            font->DrawText(
                (float)(b.x + 12), (float)(b.y + b.h / 2), kTextLeft, smallScreenMode ? "  mode: on" : "  mode: off");
        } else {
            font->DrawText((float)(b.x + b.w / 2), (float)(b.y + b.h / 2 - 8), kTextCentre, b.label.c_str());
        }
    }
    int p = pressedButton;
    // Shaded after the loop so that the label darkens too. The panel is left out, and the icons
    // get their shade in DrawIcons.
    if (p == kOptionsReset || p == kOptionsSmallScreen || p == kOptionsSound || p == kOptionsOkay) {
        const Button& b = buttons[p];
        FillRect((float)b.x, (float)b.y, (float)b.w, (float)b.h, kPressedShade);
    }
}
