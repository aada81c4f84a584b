#include "game/screens/PictureViewer.h"

#include <algorithm>

#include "base/Utils.h"
#include "base/Window.h"
#include "game/GameTables.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Texture.h"

const char* const kPictureName = "pic"; // the one texture a page occupies
const int kFadeInStep = 4; // alpha per frame while opening
const int kFadeOutStep = 16; // alpha per frame while closing
const float kLeftPart = 0.33333334f; // of the design width: releases up to here page back
const float kPictureHeight = 0.95f; // of the design height
const float kArrowSize = 0.22f; // of the margin beside the picture
const float kArrowPlace = 0.65f; // of the margin, from the screen's edge

PictureViewer* pictureViewer = nullptr;

void PictureViewer::SelectSet(int key)
{
    set = -1;
    for (int i = 0; i < kExampleSetCount; i++) {
        if (exampleSets[i].cell == key) {
            set = i;
            break;
        }
    }
    backdrop = (HsvToRgb((15 * set + 14) % 360, 68, 55) & 0x00ffffffu) | (kBackdropMaxAlpha << 24);
}

int PictureViewer::PictureCount() const
{
    return set >= 0 && set < kExampleSetCount ? exampleSets[set].pictureCount : 0;
}

void PictureViewer::OnEnter()
{
    closing = 0;
    done = 0;
    page = 0;
    frame = 0;
    // A key of no set shows the bare backdrop until the next click.
    if (PictureCount() > 0)
        LoadTexture(exampleSets[set].pictures[0], kPictureName, true);
    picture = GetTexture(kPictureName);
}

void PictureViewer::ShowPage(int newPage)
{
    page = newPage;
    // Only the page on screen holds texture memory.
    UnloadTexture(kPictureName);
    LoadTexture(exampleSets[set].pictures[page], kPictureName, true);
}

void PictureViewer::BeginClosing()
{
    closing = 1;
    frame = 1;
}

void PictureViewer::Update()
{
    frame += 1;
    if (closing) {
        if (frame >= kViewerCloseFrames && !done) {
            UnloadTexture(kPictureName);
            done = 1;
        }
        return;
    }
    if (!input.pointerReleased[0])
        return;
    if (input.pointerX[0] > (float)virtualWidth * kLeftPart) {
        if (page >= PictureCount() - 1)
            BeginClosing();
        else
            ShowPage(page + 1);
    } else {
        if (page <= 0)
            BeginClosing();
        else
            ShowPage(page - 1);
    }
}

void PictureViewer::Draw()
{
    const float W = (float)virtualWidth;
    const float H = (float)virtualHeight;
    int a = closing ? 255 - kFadeOutStep * frame : std::min(kFadeInStep * frame, 255);
    a = std::max(0, std::min(a, 255));
    uint32_t backdropAlpha = std::min((uint32_t)a, kBackdropMaxAlpha);
    backdrop = (backdrop & 0x00ffffffu) | (backdropAlpha << 24);
    FillRect(0.0f, 0.0f, W, H, backdrop);

    const Texture& pic = TextureAt(picture);
    int w = (int)pic.width;
    int h = (int)pic.height;
    // No picture (a key of no set): nothing to scale.
    if (PictureCount() == 0 || h <= 0 || w <= 0) {
        ResetColor();
        return;
    }
    float s = H * kPictureHeight / (float)h;
    Colour white = MakeColour(255, 255, 255, (uint32_t)a);
    if (currentColour != white)
        SetColor(white);
    float m = -0.5f * ((float)w * s - W);
    DrawSprite(picture, m, -0.5f * ((float)h * s - H), s, 0.0f);

    if (PictureCount() > 1) {
        float d = kArrowSize * m;
        float c = kArrowPlace * m;
        float y0 = (float)(virtualHeight / 2);
        FillTriangle(c - d, y0, c, y0 - d, c, y0 + d, white);
        FillTriangle(W - c, y0 - d, W - c, y0 + d, W - c + d, y0, white);
    }
    ResetColor();
}
