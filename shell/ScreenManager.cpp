#include "ui/ScreenManager.h"

#include "game/SimState.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "shell/App.h"
#include "sound/SoundEffects.h"
#include "ui/Screen.h"

const int kMuteKey = 'm'; // with Ctrl: silence, until the options menu's sound button
const int kFastFrameUpdates = 30; // ticks per frame while a measurement runs fast
const Colour kLetterboxGrey = MakeColour(88, 88, 88);
const float kBarOverlap = 1.0f; // design units each bar reaches past its margin, so no seam shows

ScreenManager* screenManager = nullptr;

ScreenManager::ScreenManager()
{
    worldMap = nullptr;
    LoadSoundEffects();
}

ScreenManager::~ScreenManager()
{
    delete font;
    font = nullptr;
    delete worldMap;
    worldMap = nullptr;
}

// Grey over the margins, drawn in the design projection.
static void DrawLetterboxBars()
{
    const float reach = kBarOverlap;
    if (marginX > 0) {
        float w = (float)marginX + reach;
        float h = (float)kDesignHeight + 2.0f * reach;
        FillRect(-reach - (float)marginX, -reach, w, h, kLetterboxGrey);
        FillRect((float)kDesignWidth, -reach, w, h, kLetterboxGrey);
    } else if (marginY > 0) {
        float w = (float)kDesignWidth + 2.0f * reach;
        float h = (float)marginY + reach;
        FillRect(-reach, -reach - (float)marginY, w, h, kLetterboxGrey);
        FillRect(-reach, (float)kDesignHeight, w, h, kLetterboxGrey);
    }
}

void ScreenManager::RunFrame()
{
    // Nothing here turns the sound back on: a second Ctrl+M stays silent.
    if (input.keyPressed[kMuteKey] && input.ctrlPressed) {
        SetSampleVolume(0);
        SetStreamVolume(0);
    }

    if (overlayActive) {
        if (pictureViewer) {
            pictureViewer->Update();
            if (pictureViewer->done)
                overlayActive = false;
        } else {
            overlayActive = false;
        }
    } else if (current) {
        current->Update();
    }
    // Only the first tick of a fast frame sees the frame's presses.
    if (fastForward && current) {
        ClearPressEdges();
        for (int i = 1; i < kFastFrameUpdates; i++)
            current->Update();
    }

    ResetBatchState();
    if (current)
        current->Draw();
    if (overlayActive && pictureViewer)
        pictureViewer->Draw();
    DrawLetterboxBars();
    FlushBatch();
    current = next;
}

void ShowPictureOverlay(int setKey)
{
    if (!pictureViewer || !screenManager)
        return;
    pictureViewer->SelectSet(setKey);
    pictureViewer->OnEnter();
    screenManager->overlayActive = true;
}
