/*
 * Gives the shared window state its starting values; the pixel size is zero until set elsewhere.
 */
#include "base/Window.h"

int virtualWidth = kDesignWidth;
int virtualHeight = kDesignHeight;
const float designAspect = (float)kDesignWidth / (float)kDesignHeight;
int screenWidth = 0;
int screenHeight = 0;
int marginX = 0;
int marginY = 0;
bool fullScreen = false;
bool quitRequested = false;
bool fullscreenToggleRequested = false;
