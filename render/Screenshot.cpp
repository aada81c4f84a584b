#include "render/Screenshot.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>

#include "base/Utils.h"
#include "base/Window.h"

// Exported by libstb but left out of its header.
extern "C" unsigned char* stbi_write_png_to_mem(
    const unsigned char* pixels, int strideBytes, int x, int y, int n, int* outLength);

const int kScreenshotChannels = 4; // red, green, blue and the window's alpha

int screenshotNumber = 0;

void SaveScreenshot()
{
    // Before anything can fail: a failed capture still uses up its number.
    screenshotNumber += 1;
    int w = screenWidth;
    int h = screenHeight;
    if (w <= 0 || h <= 0) {
        DebugPrintf("Screenshot %d skipped: no window size", screenshotNumber);
        return;
    }
    size_t rowBytes = (size_t)w * kScreenshotChannels;
    unsigned char* pixels = (unsigned char*)malloc(rowBytes * (size_t)h);
    if (!pixels) {
        DebugPrintf("Screenshot %d skipped: no memory for %dx%d pixels", screenshotNumber, w, h);
        return;
    }
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    std::string name = StringFormat("capture/%dx%d-%04d.png", w, h, screenshotNumber);

    // OpenGL's rows run bottom-up: start at the last one read, the window's top row.
    int length = 0;
    unsigned char* png =
        stbi_write_png_to_mem(pixels + rowBytes * (size_t)(h - 1), -(int)rowBytes, w, h, kScreenshotChannels, &length);
    if (!png) {
        DebugPrintf("Screenshot %s skipped: the PNG encoder failed", name.c_str());
    } else {
        FILE* file = fopen(name.c_str(), "wb");
        if (!file) {
            DebugPrintf("Screenshot %s skipped: can't create the file (is there a folder \"capture\"?)", name.c_str());
        } else {
            if (fwrite(png, 1, (size_t)length, file) != (size_t)length)
                DebugPrintf("Screenshot %s: written short", name.c_str());
            fclose(file);
        }
        free(png);
    }
    free(pixels);
}
