#include "shell/ScreenManager.h"

#include "render/Batch.h"
#include "shell/Screen.h"

ScreenManager* screenManager = nullptr;

// Placeholder until the screen manager is built: see RunFrame's design.
ScreenManager::ScreenManager() {}

ScreenManager::~ScreenManager() {}

void ScreenManager::RunFrame()
{
    ResetBatchState();
    SetVirtualProjection();
    if (current) {
        current->Update();
        current->Draw();
    }
    FlushBatch();
    current = next;
}

void ShowPictureOverlay(int setKey) {}
