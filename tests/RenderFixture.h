#pragma once
// A hidden window with a real OpenGL context (SDL's offscreen driver in CI) and a
// temporary program folder whose data/ the test fills with its own small files.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "base/Paths.h"
#include "render/Batch.h"
#include "render/Texture.h"
#include "shell/App.h"

// Large enough for the design space 1:1 with either letterbox margin.
const int kFixtureWindowWidth = 1136;
const int kFixtureWindowHeight = 800;

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

class RenderTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow(
            "render test", 0, 0, kFixtureWindowWidth, kFixtureWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }

    static void TearDownTestSuite()
    {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        context = nullptr;
        window = nullptr;
    }

    void SetUp() override
    {
        savedExeDir = exeDir;
        savedDataDir = dataDir;
        savedSaveDir = saveDir;
        temp = std::make_unique<TempDir>();
        ASSERT_FALSE(temp->path.empty());
        temp->MakeFolder("data");
        SetupPathsFrom(temp->path, "");
        UseScreen(960, 640);
    }

    void TearDown() override
    {
        FlushBatch();
        FreeAllTextures();
        exeDir = savedExeDir;
        dataDir = savedDataDir;
        saveDir = savedSaveDir;
        temp.reset();
    }

    // A window client size with its margins (computed when not given), viewport,
    // projection and an empty batch.
    void UseScreen(int width, int height, int givenMarginX = -1, int givenMarginY = -1)
    {
        screenWidth = width;
        screenHeight = height;
        virtualWidth = kDesignWidth;
        virtualHeight = kDesignHeight;
        ComputeMargins();
        if (givenMarginX >= 0) {
            marginX = givenMarginX;
            marginY = givenMarginY;
        }
        InitGraphics();
        ResetBatchState();
        SetVirtualProjection();
    }

    void WriteData(const std::string& name, const std::string& bytes)
    {
        FILE* file = fopen((dataDir + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    // An image of one colour per pixel row block, channels 1..4.
    void WriteImage(const std::string& name, int width, int height, int channels, const std::vector<uint8_t>& pixels)
    {
        ASSERT_EQ(pixels.size(), (size_t)(width * height * channels));
        ASSERT_NE(
            stbi_write_png((dataDir + name).c_str(), width, height, channels, pixels.data(), width * channels), 0);
    }

    void WriteSolidImage(const std::string& name, int width, int height, int channels, uint8_t value = 255)
    {
        WriteImage(name, width, height, channels, std::vector<uint8_t>((size_t)(width * height * channels), value));
    }

    // A pixel of the drawn frame, (x, y) in window pixels from the top-left corner.
    static Rgba ReadPixel(int x, int y)
    {
        Rgba pixel;
        glReadPixels(x, screenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }

    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;
    std::unique_ptr<TempDir> temp;
    std::string savedExeDir;
    std::string savedDataDir;
    std::string savedSaveDir;
};
