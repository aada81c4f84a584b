#pragma once
// The window as every layer sees it: its size in pixels, the design space and
// its letterbox margins, and the program-wide requests the frame loop carries out.
#include <cstdint>

const int kDesignWidth = 960; // design units; the whole game is laid out in this space
const int kDesignHeight = 640;

extern int virtualWidth;
extern int virtualHeight;
extern const float designAspect;
extern int screenWidth; // window client size in pixels
extern int screenHeight;
extern int marginX; // design units added on both sides; at most one is non-zero
extern int marginY;
extern bool fullScreen;
extern bool quitRequested;
extern bool fullscreenToggleRequested;
