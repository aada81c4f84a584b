// The picture of one level: lots, road layers with shadows, end markers and cars,
// and the highway signs. The world map calls the four parts under a transform for
// its thumbnails, with its zoom as scale; detail drops out as the zoom grows.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Window.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SignLabels.h"
#include "game/SpriteRef.h"
#include "game/Toolbar.h"
#include "game/WorldLink.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "sound/SoundEffects.h"

// Zooms (cells across the screen) beyond which a part is left out.
const float kArrowsUpToScale = 1.1f; // road arrows: at most this
const float kShadowsBelowScale = 3.0f; // elevated shadows: below this
const float kSpritesUpToScale = 3.0f; // car and building sprites: at most this
const float kTitleUpToScale = 7.0f; // the intro's title: at most this

const int kTilePixels = 16; // a building sprite covers one grid cell per 16 atlas pixels
const int kBuildingScale = 3; // atlas pixels to design units
const int kLandmarkScale = 6; // the map's sign lots are drawn at double size
const int kGreyLotColour = 7; // lotColour entry of a lot without a style
const float kCarSpriteScale = 3.0f;
const float kCarShadowDrop = 3.0f; // design units below the car
const float kCarBoxHalfLength = 20.0f; // far-zoom car boxes, design units
const float kCarBoxHalfWidth = 12.0f;
const float kBikeBoxHalfWidth = 6.0f; // type 5 is the narrow one
const int kBikeType = 5;
const int kCarTypes = 7;

const float kRoadHalfWidth = 20.0f; // end markers are as wide as the road
const float kArrowheadReach = 10.0f; // beyond the dead end
const float kTailLength = 10.0f; // behind the first node

const int kSignAlpha = 176; // demand arrows
const int kUnconnectedBlinkAlpha = 80; // the dim phase of a missing connection's arrow
const int kBlinkPeriod = 20; // frames of the world map
const int kBlinkDimFrames = 10;
const float kSignGap = 50.0f; // arrows stop short of the target's plate
const float kBuildingGap = 35.0f; // and of a building at either end
const float kMinShaft = 2.0f;
const int kFlashFrames = 6; // a newly connected road's plate flashes this long
const Colour kPlateFlash = MakeColour(255, 255, 255, 80);
const int kLongUpperLine = 5; // characters from which an upper line is drawn small

static bool IsLandmarkStyle(int style)
{
    static const int kLandmarks[] = {24, 25, 33};
    for (int landmark : kLandmarks)
        if (style == landmark)
            return true;
    return false;
}

static Colour WithAlpha(Colour colour, int alpha)
{
    return (colour & 0x00ffffffu) | ((Colour)alpha << 24);
}

static SpriteRef carSprite{"Car0"};
static SpriteRef buildingSprite{"Building"};
static SpriteRef titleSprite{"Title"};

void Level::Draw()
{
    ClearScreen(MakeColour(0, 0, 0, 255));
    DrawLots(true, 1.0f);
    for (int layer = 0; layer < kLayerCount; layer++) {
        DrawRoadLayer(layer, true, 1.0f);
        DrawCars(layer, 1.0f);
    }
    DrawLots(false, 1.0f);
    DrawHighwaySigns();
    DrawHud();
}

float Level::LotTiles(const Lot& lot, int spriteWidth, int cw, int ch, std::vector<Vec2>& corners)
{
    corners.clear();
    if (lot.style < 0 || lot.style >= kStyleCount)
        return 0.0f;
    int cells = spriteWidth / kTilePixels;
    int s = kBuildingScale;
    if (IsLandmarkStyle(lot.style)) {
        s = kLandmarkScale;
        cells *= 2;
    }
    int stepX = cells * cw;
    int stepY = cells * ch;
    // A sprite narrower than one tile would never advance: it gets none.
    if (stepX <= 0 || stepY <= 0)
        return 0.0f;
    // Both axes shift by half the scaled width: the pictures are square.
    int shift = spriteWidth * s / 2;
    for (int oy = stepY / 2; oy < lot.h - 10; oy += stepY)
        for (int ox = stepX / 2; ox < lot.w - 10; ox += stepX)
            corners.push_back(Vec2{(float)(lot.x + ox - shift), (float)(lot.y + oy - shift)});
    return corners.empty() ? 0.0f : (float)s;
}

void Level::DrawLots(bool bridgeable, float scale)
{
    const int cw = virtualWidth / kGridColumns;
    const int ch = virtualHeight / kGridRows;
    if (scale > kSpritesUpToScale)
        SetBlending(false);
    static std::vector<Vec2> tiles; // kept: its storage serves every frame
    for (const Lot& lot : lots) {
        if ((lot.bridgeable != 0) != bridgeable || lot.road == kLotToolbar)
            continue;
        bool styled = lot.style >= 0 && lot.style < kStyleCount;
        Colour colour = lotColour[kGreyLotColour];
        if (lot.road >= 0 && lot.road < kRoadSlotCount)
            colour = roadColour[lot.road];
        else if (styled)
            colour = lotColour[StyleColourIndex[lot.style]];
        FillRect((float)lot.x, (float)lot.y, (float)(lot.w + 1), (float)(lot.h + 1), colour);
        if (styled && scale <= kSpritesUpToScale) {
            int sprite = SpriteIndex(buildingSprite) + lot.style;
            float s = LotTiles(lot, (int)TextureAt(sprite).width, cw, ch, tiles);
            ResetColor();
            for (const Vec2& corner : tiles)
                DrawSprite(sprite, corner.x, corner.y, s, s);
        }
    }
    SetBlending(true);
    if (!bridgeable && scale <= kTitleUpToScale && index == kIntroCell) {
        int title = SpriteIndex(titleSprite);
        float x = (float)(virtualWidth / 2);
        DrawSprite(title, x, (float)ch * 0.5f, 2.0f, 2.0f);
        DrawSprite(title + 1, x, (float)ch * 1.5f, 2.0f, 2.0f);
    }
}

// The marks of where roads start (a notched tail) and end (an arrowhead).
static void DrawEndMarkers(const Level& level, int layer)
{
    Colour colour = level.layerMeshes[layer].colour;
    uint32_t r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    Colour head = MakeColour(128 + r / 2, 128 + g / 2, b / 2, colour >> 24);
    const int count = (int)level.nodes.size();
    for (const RoadNode& node : level.nodes) {
        if (node.layer != layer)
            continue;
        if (node.links.size() == 1 && node.inDegree == 1) {
            int target = node.links[0].target;
            if (target >= 0 && target < count && level.nodes[target].links.empty()) {
                const RoadNode& t = level.nodes[target];
                Vec2 i = t.inDir;
                FillTriangle(t.x - kRoadHalfWidth * i.y, t.y + kRoadHalfWidth * i.x, t.x + kRoadHalfWidth * i.y,
                    t.y - kRoadHalfWidth * i.x, t.x + kArrowheadReach * i.x, t.y + kArrowheadReach * i.y, head);
            }
        }
        if (node.inDegree == 0 && !node.links.empty()) {
            Vec2 d = node.links[0].dir;
            Vec2 n{d.y, -d.x};
            float px = node.x, py = node.y;
            FillTriangle(px, py, px + kRoadHalfWidth * n.x, py + kRoadHalfWidth * n.y,
                px + kRoadHalfWidth * n.x - kTailLength * d.x, py + kRoadHalfWidth * n.y - kTailLength * d.y, colour);
            FillTriangle(px, py, px - kRoadHalfWidth * n.x, py - kRoadHalfWidth * n.y,
                px - kRoadHalfWidth * n.x - kTailLength * d.x, py - kRoadHalfWidth * n.y - kTailLength * d.y, colour);
        }
    }
}

void Level::DrawRoadLayer(int layer, bool drawShadow, float scale)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    if (drawShadow && scale < kShadowsBelowScale && layer >= 1 && !shadowMeshes[layer - 1].vertices.empty()) {
        SetBlending(true);
        SetBlendMode(kBlendMultiply);
        shadowMeshes[layer - 1].Draw(false);
    }
    // Roads are opaque: without blending the layers' edges stay crisp over the shadows.
    SetBlending(false);
    SetBlendMode(kBlendAlpha);
    layerMeshes[layer].Draw(scale > kArrowsUpToScale);
    if (isActive)
        DrawEndMarkers(*this, layer);
    SetBlending(true);
}

void Level::DrawCars(int layer, float scale)
{
    if (scale <= kSpritesUpToScale) {
        int sprites = SpriteIndex(carSprite);
        // Two passes, so no car's shadow falls on another car of the layer.
        for (int pass = 0; pass < 2; pass++) {
            int guard = kCarPoolSize;
            for (int c = firstCar; c >= 0 && c < kCarPoolSize && guard-- > 0; c = carPool.cars[c].next) {
                const Car& car = carPool.cars[c];
                if (car.layer != layer || car.type < 0 || car.type >= kCarTypes)
                    continue;
                if (pass == 0)
                    DrawSpriteRotated(sprites + kCarTypes + car.type, car.pos.x, car.pos.y + kCarShadowDrop,
                        car.heading, kCarSpriteScale);
                else
                    DrawSpriteRotated(sprites + car.type, car.pos.x, car.pos.y, car.heading, kCarSpriteScale);
            }
        }
        return;
    }
    SetBlending(false);
    int guard = kCarPoolSize;
    for (int c = firstCar; c >= 0 && c < kCarPoolSize && guard-- > 0; c = carPool.cars[c].next) {
        const Car& car = carPool.cars[c];
        if (car.layer != layer || car.type < 0 || car.type >= kCarTypes)
            continue;
        float halfWidth = car.type == kBikeType ? kBikeBoxHalfWidth : kCarBoxHalfWidth;
        float lx = car.headingCos * kCarBoxHalfLength, ly = car.headingSin * kCarBoxHalfLength;
        float wx = -car.headingSin * halfWidth, wy = car.headingCos * halfWidth;
        float x = car.pos.x, y = car.pos.y;
        Colour colour = roadColourBright[car.type];
        FillTriangle(x - lx - wx, y - ly - wy, x + lx - wx, y + ly - wy, x + lx + wx, y + ly + wy, colour);
        FillTriangle(x - lx - wx, y - ly - wy, x + lx + wx, y + ly + wy, x - lx + wx, y - ly + wy, colour);
    }
    SetBlending(true);
}

// The arrows from the held sign to every road it sends traffic to.
static void DrawDemandArrows(const Level& level, int selected)
{
    const AreaEntry* entries = level.area->entries;
    const RoadEnd& from = level.roadEnds[selected];
    int frame = WorldFrame();
    int phase = ((frame % kBlinkPeriod) + kBlinkPeriod) % kBlinkPeriod;
    bool anyUnconnected = false;
    for (int j = 0; j < kRoadSlotCount; j++) {
        int share = entries[selected].share[j];
        if (entries[j].kind == 0 || j == selected || share == 0)
            continue;
        Colour colour = WithAlpha(roadColour[j], kSignAlpha);
        if (!from.connected[j]) {
            anyUnconnected = true;
            if (phase < kBlinkDimFrames)
                colour = WithAlpha(roadColour[j], kUnconnectedBlinkAlpha);
        }
        float w = 1.0f + 0.4f * (float)share;
        float headLength = 2.25f * w;
        float headHalf = 1.75f * w;
        Vec2 d{level.roadEnds[j].signX - from.signX, level.roadEnds[j].signY - from.signY};
        float dist = sqrtf(d.x * d.x + d.y * d.y);
        if (dist < 1.1920929e-7f) {
            dist = 0.0f;
        } else {
            d.x /= dist;
            d.y /= dist;
        }
        Vec2 start{from.signX, from.signY};
        float len = dist - headLength - kSignGap;
        if (entries[selected].kind & kKindInterior) {
            len -= kBuildingGap;
            start.x += kBuildingGap * d.x;
            start.y += kBuildingGap * d.y;
        }
        if (entries[j].kind & kKindInterior)
            len -= kBuildingGap;
        float reach = len > 0.0f ? len : 0.0f;
        Vec2 end{start.x + reach * d.x, start.y + reach * d.y};
        if (len > kMinShaft)
            DrawLine(start, end, w, colour);
        FillTriangle(end.x + headHalf * d.y, end.y - headHalf * d.x, end.x + headLength * d.x, end.y + headLength * d.y,
            end.x - headHalf * d.y, end.y + headHalf * d.x, colour);
    }
    if (anyUnconnected && phase == kBlinkDimFrames)
        PlaySample(kSoundBlink, 100, 1.0f, 0);
}

static void DrawSignLabel(float sx, float sy, int label)
{
    if (!font)
        return;
    const char* upper = SignLabelText(label);
    const char* lower = SignLabelText(label + 1);
    font->colour = kWhite;
    if (lower[0] == '\0') {
        font->scale = 2.0f;
        font->DrawText(sx, sy - 8.0f, kTextCentre, upper);
        return;
    }
    font->scale = (int)strlen(upper) >= kLongUpperLine ? 1.0f : 2.0f;
    font->DrawText(sx, sy - 11.0f, kTextCentre, upper);
    font->scale = 1.0f;
    font->DrawText(sx, sy + 6.0f, kTextCentre, lower);
}

void Level::DrawHighwaySigns()
{
    if (!isActive || !area)
        return;
    if (selectedSign >= 0 && selectedSign < kRoadSlotCount && area->entries[selectedSign].kind != 0)
        DrawDemandArrows(*this, selectedSign);
    for (int j = 0; j < kRoadSlotCount; j++) {
        if (area->entries[j].kind != kKindPresent)
            continue;
        RoadEnd& road = roadEnds[j];
        float sx = road.signX, sy = road.signY;
        FillRect(sx - 32.0f, sy - 20.0f, 64.0f, 40.0f, kWhite);
        FillRect(sx - 23.0f, sy + 20.0f, 7.0f, 9.0f, kWhite);
        FillRect(sx + 16.0f, sy + 20.0f, 7.0f, 9.0f, kWhite);
        FillRect(sx - 30.0f, sy - 18.0f, 60.0f, 36.0f, roadColour[j]);
        if (road.flashFrames < kFlashFrames)
            FillRect(sx - 30.0f, sy - 18.0f, 60.0f, 36.0f, kPlateFlash);
        if (road.flashFrames < INT_MAX)
            road.flashFrames++;
        DrawSignLabel(sx, sy, area->entries[j].label);
    }
}
