#pragma once
// The life of the process: start-up, the paced frame loop, the window-size
// rebuild and the shutdown.
#include <cstdint>

#include "base/Window.h"

struct SDL_Window;

const uint32_t kFrameMs = 17; // a frame begins at least this many milliseconds after the last

extern uint32_t framesRun; // frames begun by the loop since start-up

// The whole program; 0 after an orderly shutdown.
int WinMain();

// WinMain's three stages, apart so that tests can drive frames themselves.
void AppStart(); // SDL, configuration, window, context, folders and every start-up step
void RunFrameLoop(); // until quitRequested
void RunOneFrame(); // one pass of the loop body, without the wait
void AppStop(); // the orderly shutdown

void AppInit();
void AppShutdown();
void LoadResources();
void ComputeMargins();
void RebuildAfterResize(int width, int height);

// One frame: pointers into design units, the screen manager's frame, then the
// frame's input edges cleared.
void AppFrame();

SDL_Window* AppWindow();
