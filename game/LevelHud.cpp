// What the open level shows above its roads: the drawing cursor, the ripple, the
// toolbar, one centre element (jam, progress, results or status message) and the
// tutorial hints; and the animation counters these advance once per drawn frame.
//
// Sections: state and constants; Level::DrawHud; cursor and ripple; toolbar;
// centre element and results; tutorial hints.
#include "game/LevelHud.h"

#include <climits>

#include "base/Window.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/SpriteRef.h"
#include "game/Toolbar.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

// Drawn by DrawCentreElement while messageTimer is above zero. Setting the text alone shows
// nothing; the timer must be set too.
std::string statusMessage;
int messageTimer = 0;
// Once set, the overpass hint stays up even if button 2 is disabled again. DrawHints sets it and
// clears it.
bool rampHintLatch = false;

// Resets only the state kept here. hudSlide and goalFrames belong to the Level and keep their
// values.
void ResetLevelHudState()
{
    statusMessage.clear();
    messageTimer = 0;
    rampHintLatch = false;
}

const int kSegments = 32; // of every disc here
const float kCursorRadius = 21.0f;
const float kPreviewHalfWidth = 20.0f; // the road being drawn is a road's width
const Colour kCursorColour = MakeColour(240, 237, 50, 255);
// Frames 0 to 5 give radii from 80 down to 30, so the radius stays positive. Raising the frame
// count to 9 or more would break that.
const int kRippleFrames = 6;
const float kRippleStartRadius = 80.0f;
const float kRippleShrink = 10.0f; // design units per frame
const Colour kRippleError = MakeColour(255, 64, 64, 144);
const Colour kRippleJoin = MakeColour(255, 255, 255, 128);

const int kSlideStep = 6; // design units per frame the toolbar rises
const float kBarCorner = 6.0f; // radius of its rounded top right corner
const Colour kBarColour = MakeColour(88, 88, 88, 255);
const Colour kPressedColour = MakeColour(82, 115, 79, 255);
const Colour kPanelColour = MakeColour(160, 160, 160, 255);
const int kMeterDarkFrames = 5; // after each charge of concrete
// At 24 units of height, one unit of the meter stands for about 28 of concreteUsed.
const int kConcreteFull = 675; // concreteUsed at which the meter is empty
const float kMeterHeight = 24.0f;
const int kWonPicFrame = 60; // goalFrames at which "wonpic" sounds
const int kPicturesSteadyFrame = 90; // from here the pictures icon stops blinking
const int kBlinkHalf = 5; // frames on, then frames off
const int kDisabledAlpha = 40;

const int kJamShownAt = 360; // jamFrames
const int kMeasureTicks = 10800;
const float kProgressWidth = 400.0f;
const int kResultsFirstTick = 6;
const Colour kJamColour = MakeColour(255, 255, 30, 255);
const Colour kStatusColour = MakeColour(200, 255, 200, 255);
const Colour kResultsBody = MakeColour(0, 0, 0, 208);
const Colour kProgressBack = MakeColour(0, 0, 0, 192);
const float kSpeedToKmh = 143.0f; // half a design unit per tick, as km/h
const int kTonsPerConcrete = 20;
const int kConcreteBaseTons = 50;

const Colour kHintLight = MakeColour(200, 200, 200, 255);
const Colour kHintDim = MakeColour(130, 130, 130, 255);

static SpriteRef dozerSprite{"IconDozer"};
static SpriteRef truckSprite{"IconTruck"};
static SpriteRef goalSprite{"IconPic3"};

// IconTruck + these.
enum ToolIcon {
    kIconConcrete = 0,
    kIconMap = 1,
    kIconClear = 2,
    kIconRaise = 3,
    kIconLower = 4,
    kIconWatch = 5,
    kIconWatchResult = 6,
    kIconNoRamps = 8,
    kIconPictures = 9
};

// Layers out of range fall back to layer 0, so callers can pass currentLayer unchecked.
static Colour LayerColour(const Level& level, int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        layer = 0;
    return level.layerMeshes[layer].colour;
}

// Replaces the top byte and keeps the three colour bytes. alpha must lie in 0..255.
static Colour WithAlpha(Colour colour, int alpha)
{
    return (colour & 0x00ffffffu) | ((Colour)alpha << 24);
}

// Without a font this draws nothing. The scale and colour stay set on the shared font afterwards,
// so each text has to bring its own.
static void Text(float x, float y, int flags, float scale, Colour colour, const char* text)
{
    if (!font)
        return;
    font->scale = scale;
    font->colour = colour;
    font->DrawText(x, y, flags, text);
}

// The pictures icon and the goal box take turns: blinking from frame 60, the icon
// alone from 90.
static bool PicturesIconShows(const Level& level)
{
    if (!level.goalReached || level.goalFrames < kWonPicFrame)
        return false;
    // Blinks in steps of five: goalFrames 60 to 64 show the icon, 65 to 69 hide it, 70 to 74 show
    // it, and so on until 90.
    return level.goalFrames >= kPicturesSteadyFrame ||
        (level.goalFrames - kWonPicFrame) % (2 * kBlinkHalf) < kBlinkHalf;
}

static void DrawCursor(const Level& level)
{
    const int count = (int)level.nodes.size();
    int layer = currentLayer >= 0 && currentLayer < kLayerCount ? currentLayer : 0;
    if (drawNode >= 0 && drawNode < count && dragging) {
        Colour colour = LayerColour(level, layer);
        Vec2 from{level.nodes[drawNode].x, level.nodes[drawNode].y};
        // The disc has the line's half width, so the preview starts with a round end at the node.
        FillDisc(kSegments, from.x, from.y, kPreviewHalfWidth, colour);
        DrawLine(from, cursorPos, kPreviewHalfWidth, colour);
    }
    FillDisc(kSegments, cursorPos.x, cursorPos.y, kCursorRadius, kCursorColour);
    // While the second pointer button is held, the dozer of the next layer up is shown. The top
    // layer has none above it and keeps its own.
    int shown = layer + (layer < kLayerCount - 1 && input.pointerDown[1] ? 1 : 0);
    float facing = 2.0f;
    // A negative x scale mirrors the sprite. The direction comes from the node one index earlier,
    // hence drawNode > 0; an equal x also mirrors. Higher layers always use the unmirrored
    // picture.
    if (layer == 0 && drawNode > 0 && drawNode < count && level.nodes[drawNode].x <= level.nodes[drawNode - 1].x)
        facing = -2.0f;
    DrawSprite(SpriteIndex(dozerSprite) + shown, cursorPos.x, cursorPos.y, facing, 2.0f);
}

static void DrawRipple()
{
    Colour colour = rippleKind != 0 ? kRippleError : kRippleJoin;
    FillDisc(kSegments, ripplePos.x, ripplePos.y, kRippleStartRadius - kRippleShrink * (float)rippleFrame, colour);
    rippleFrame++;
    // A negative frame means no ripple. DrawHud tests for it, so the ripple ends itself here.
    if (rippleFrame >= kRippleFrames)
        rippleFrame = -1;
}

static void DrawToolbar(Level& level)
{
    const float cw = cellWidth, ch = cellHeight;
    // The offset is added to hudY, so a positive value puts the bar lower. It shrinks by 6 per
    // frame and stops at 0: 4 becomes 0, not -2.
    level.hudSlide = level.hudSlide - kSlideStep > 0 ? level.hudSlide - kSlideStep : 0;
    // Below the bottom edge while the picture viewer is up; it slides back afterwards.
    if (screenManager && screenManager->overlayActive)
        level.hudSlide = (int)ch;
    const float x = level.hudX;
    const float top = level.hudY + (float)level.hudSlide;
    float cx[kToolButtons];
    for (int k = 0; k < kToolButtons; k++)
        cx[k] = x + cw / 2 + (float)k * cw;
    const float cy = top + ch / 2;
    const int icons = SpriteIndex(truckSprite);

    // Two rectangles leave a corner square of 6 by 6 free, and the disc rounds it. The overlaps
    // don't show because the colour is opaque.
    FillRect(x, top, 4 * cw - kBarCorner, ch, kBarColour);
    FillRect(x + 4 * cw - kBarCorner, top + kBarCorner, kBarCorner, ch - kBarCorner, kBarColour);
    FillDisc(kSegments, x + 4 * cw - kBarCorner, top + kBarCorner, kBarCorner, kBarColour);

    // Button 0 is left out, and a disabled button gives no pressed look.
    int b = pressedToolButton;
    if (b > 0 && b < kToolButtons && toolButtonEnabled[b])
        FillRect(x + (float)b * cw + 2, top + 2, cw - 4, ch - 4, kPressedColour);

    // The panel lies behind button 0 only, or behind all four with the menu open, where it also
    // covers the pressed highlight. The triangle starts at the panel's right edge, x + p - 2.
    float p = altMenuOpen ? 4 * cw + 2 : cw - 2;
    FillRect(x + 2, top + 2, p - 4, ch - 4, kPanelColour);
    FillTriangle(x + p - 2, top + 2, x + p + 6, top + ch / 2, x + p - 2, top + ch - 2, kPanelColour);

    // The value before counting is used, so 0 to 4 give exactly five dark frames. Stopping at
    // INT_MAX avoids overflow in a long session.
    int c = concreteFlash;
    if (concreteFlash < INT_MAX)
        concreteFlash++;
    Colour meter = LayerColour(level, currentLayer);
    if (c < kMeterDarkFrames) {
        // Each channel is clamped at 0, as a dark layer colour could otherwise go negative and
        // spoil the packed colour.
        int r = (int)(meter & 255) - 10, g = (int)((meter >> 8) & 255) - 10, bl = (int)((meter >> 16) & 255) - 11;
        meter = MakeColour(r > 0 ? r : 0, g > 0 ? g : 0, bl > 0 ? bl : 0, meter >> 24);
    }
    FillRect(cx[0] - 20, cy - 20, 30, kMeterHeight, meter);
    // Kept inside the meter should the count ever pass the full tank.
    int used = level.concreteUsed < 0 ? 0 : (level.concreteUsed > kConcreteFull ? kConcreteFull : level.concreteUsed);
    // Black grows from the top as concrete is used. Multiplying first matters in integers: 300 *
    // 24 / 675 gives 10, while 300 / 675 would give 0.
    FillRect(cx[0] - 20, cy - 20, 30, (float)(used * (int)kMeterHeight / kConcreteFull), MakeColour(0, 0, 0, 255));
    DrawSprite(icons + kIconConcrete, cx[0], cy, 2, 2);

    // Counted before the menu's early return, so it runs with either set of buttons, but only
    // while the toolbar is drawn. The equality test plays the sound once.
    if (level.goalReached && level.goalFrames < INT_MAX) {
        level.goalFrames++;
        if (level.goalFrames == kWonPicFrame)
            PlaySample(kSoundWonpic, 100, 1.0f, 0);
    }

    if (altMenuOpen) {
        DrawSprite(icons + kIconMap, cx[1], cy, 2, 2);
        DrawSprite(icons + kIconClear, cx[2], cy, 2, 2);
        if (PicturesIconShows(level))
            DrawSprite(icons + kIconPictures, cx[3], cy, 2, 2);
        return;
    }
    // With two roads or fewer, button 1 shows the map instead of the stopwatch.
    if (level.roadCount <= 2) {
        DrawSprite(icons + kIconMap, cx[1], cy, 2, 2);
    } else {
        SetColor(WithAlpha(kWhite, toolButtonEnabled[1] ? 255 : kDisabledAlpha));
        // An efficiency of -1 means there is no result to show. Otherwise the icon moves down 12
        // units to make room for the number above it.
        if (level.efficiency != -1 && simState == Editing) {
            DrawSprite(icons + kIconWatchResult, cx[1], cy + 12, 2, 2);
            if (font)
                font->Printf(cx[1] + 1, cy - 24, kTextCentre, 2.0f, kWhite, "%d", level.efficiency);
        } else {
            DrawSprite(icons + kIconWatch, cx[1], cy, 2, 2);
        }
    }
    SetColor(WithAlpha(kWhite, toolButtonEnabled[2] ? 255 : kDisabledAlpha));
    DrawSprite(icons + kIconRaise, cx[2], cy, 2, 2);
    SetColor(WithAlpha(kWhite, toolButtonEnabled[3] ? 255 : kDisabledAlpha));
    DrawSprite(icons + kIconLower, cx[3], cy, 2, 2);
    // The tint stays until changed, so it is reset here; the no-ramps marks would otherwise be as
    // faint as a disabled button.
    ResetColor();
    if (level.noRamps) {
        DrawSprite(icons + kIconNoRamps, cx[2], cy, 2, 2);
        DrawSprite(icons + kIconNoRamps, cx[3], cy, 2, 2);
    }
}

static void DrawResults(Level& level)
{
    const int w2 = virtualWidth / 2, h2 = virtualHeight / 2;
    // This runs on every frame of the results, so the test is for one tick only; with >= the sound
    // would restart each frame.
    if (simTick == kResultsFirstTick)
        PlaySample(kSoundResults, 100, 1.1f, 0);
    const float x0 = (float)(w2 - 380), y0 = (float)(h2 - 60);
    const Colour frame = LayerColour(level, 0);
    // The top and bottom strips are 768 wide, 760 plus 4 on each side, so they fill the frame's
    // corners.
    FillRect(x0 - 4, y0 - 4, 768, 4, frame);
    FillRect(x0 - 4, y0 + 120, 768, 4, frame);
    FillRect(x0 - 4, y0, 4, 120, frame);
    FillRect(x0 + 760, y0, 4, 120, frame);
    FillRect(x0, y0, 760, 120, kResultsBody);

    int demand = 0;
    for (int k = 0; k < kRoadSlotCount; k++)
        if (level.HasRoad(k))
            demand += level.roadEnds[k].demandSum;
    const int complexity = demand / 10;
    // The test avoids a division by zero when nothing was sampled. A speedSum of 50 over 100
    // samples averages 0.5 and gives 71.5, cut to 71 km/h.
    const int flow = samples != 0 ? (int)(speedSum * kSpeedToKmh / (float)samples) : 0;
    // The base counts even for an empty level: 0 used gives 1000 tons, 300 used gives 7000.
    const int tons = (level.concreteUsed + kConcreteBaseTons) * kTonsPerConcrete;

    const float xr = (float)(w2 + 200), ys = (float)(h2 - 44);
    struct Row {
        float y;
        const char* label;
        Colour colour;
        const char* format;
        int value;
    };
    // Every row goes through the same Printf call, so each format must take exactly one int.
    const Row rows[] = {
        {ys, "traffic flow:", roadColourBright[2], "%d km/h", flow},
        {ys + 16, "concrete used:", roadColourBright[1], "%d tons", tons},
        {ys + 32, "complexity factor:", roadColourBright[0], "%d", complexity},
    };
    if (font) {
        for (const Row& row : rows) {
            Text(xr, row.y, kTextRight, 2.0f, row.colour, row.label);
            font->Printf(xr + 20, row.y, kTextLeft, 2.0f, row.colour, row.format, row.value);
        }
        Text(xr + 6, ys + 56, kTextRight, 4.0f, kWhite, "Total Efficiency:");
        font->Printf(xr + 18, ys + 56, kTextLeft, 4.0f, kWhite, "%d", level.efficiency);
    }

    // DrawToolbar has already advanced goalFrames in this frame, so box and icon see the same
    // value and never overlap in time. A target of 0 or less means no goal box.
    if (level.targetEfficiency > 0 && !PicturesIconShows(level)) {
        DrawSprite(SpriteIndex(goalSprite), x0, y0, 3, 3);
        if (font)
            font->Printf((float)(w2 - 377), (float)(h2 - 48), kTextLeft, 2.0f, kWhite, "%d", level.targetEfficiency);
        FillRect(x0 - 4, y0 - 4, 62, 4, frame);
        FillRect(x0 - 4, y0 + 36, 62, 4, frame);
        FillRect(x0 - 4, y0, 4, 36, frame);
        FillRect(x0 + 54, y0, 4, 36, frame);
    }
}

// The first case that applies wins: jam, measuring, results, then message. Jam and measuring also
// zero messageTimer, so an old message doesn't come back when they end.
static void DrawCentreElement(Level& level)
{
    const int w2 = virtualWidth / 2, h2 = virtualHeight / 2;
    const Colour shade = LayerColour(level, 0);
    if (level.jamFrames >= kJamShownAt) {
        Text((float)(w2 + 4), (float)(h2 + 4), kTextCentre, 4.0f, shade, "jammed!");
        Text((float)w2, (float)h2, kTextCentre, 4.0f, kJamColour, "jammed!");
        messageTimer = 0;
        return;
    }
    if (simState == Measuring) {
        const float x0 = (float)(w2 - 204), y0 = (float)(h2 - 12);
        Text(x0 + 4, y0 + 4, kTextLeft, 4.0f, shade, "simulating...");
        Text(x0, y0, kTextLeft, 4.0f, kWhite, "simulating...");
        // Clamping keeps the bar within its 400 units. Tick 5400 of 10800 fills 200.
        int tick = simTick < 0 ? 0 : (simTick > kMeasureTicks ? kMeasureTicks : simTick);
        FillRect(x0 + 4, y0 + 36, kProgressWidth, 8, kProgressBack);
        FillRect(x0 + 4, y0 + 36, (float)(tick * (int)kProgressWidth / kMeasureTicks), 8, kWhite);
        messageTimer = 0;
        return;
    }
    // Ticks before 6 fall through, so a running message can still show in the first moments of the
    // results.
    if (simState == Results && simTick >= kResultsFirstTick) {
        DrawResults(level);
        return;
    }
    if (messageTimer > 0) {
        messageTimer--;
        // The intro level counts the message down to end itself, but shows its own hint instead.
        if (level.index != kIntroCell)
            Text((float)w2, (float)h2, kTextCentre, 4.0f, kStatusColour, statusMessage.c_str());
    }
}

static void DrawHints(const Level& level)
{
    const float W = (float)virtualWidth, H = (float)virtualHeight;
    if (level.index == kIntroCell && level.pairsLeft > 0)
        Text(W * 0.56f, H * 0.38f, kTextLeft, 2.0f, kWhite, "Draw a road\nfrom the factory\nto Highway 6.");
    if (level.index != kFirstLevelCell)
        return;
    // Hints build up as pairs are joined, and finished ones dim. At 4 the first is bright; at 3 it
    // dims and the second appears; at 2 the third may join; at 1 the second dims too.
    if (!level.networkComplete) {
        Text(W * 0.56f, H * 0.125f, kTextLeft, 2.0f, level.pairsLeft == 4 ? kHintLight : kHintDim,
            "You must\nconnect all roads\nto all other roads.");
        if (level.pairsLeft <= 3)
            Text(8, 48, kTextLeft, 2.0f, level.pairsLeft > 1 ? kHintLight : kHintDim,
                "Click highway signs\nto see which roads still\nneed to be connected.");
        if (level.pairsLeft <= 2) {
            // The latch is set only with the menu closed, where button 2 is the raise button. The
            // hint itself follows on the next frame.
            if (rampHintLatch)
                Text(250, H - 44, kTextLeft, 2.0f, level.pairsLeft > 0 ? kHintLight : kHintDim,
                    "<- Click ramps to create overpasses.");
            else if (!altMenuOpen)
                rampHintLatch = toolButtonEnabled[2];
        }
    } else if (messageTimer <= 60 && simState == Editing && level.efficiency == -1) {
        Text(64, H - 144, kTextLeft, 2.0f, kHintLight,
            "Click stopwatch to measure the efficiency\nof your road network.\n  /");
        // Should the network become incomplete again, the overpass hint waits for the raise button
        // anew.
        rampHintLatch = false;
    }
    // Both lines wait on simTick, so they follow the results box one after the other and then
    // stay.
    if (simState == Results) {
        if (simTick > 135)
            Text(W / 2, H - 220, kTextCentre, 2.0f, kWhite, "Well done!");
        if (simTick > 225)
            Text(64, H - 128, kTextLeft, 2.0f, kHintLight, "Click the Map button to choose a new interesction.\n  /");
    }
}

// Later parts cover earlier ones. The toolbar must come before the centre element, which reads the
// goalFrames it advances, and the hints read messageTimer after it has been lowered.
void Level::DrawHud()
{
    if (strokeActive)
        DrawCursor(*this);
    if (rippleFrame >= 0)
        DrawRipple();
    if (hudVisible)
        DrawToolbar(*this);
    DrawCentreElement(*this);
    DrawHints(*this);
}
