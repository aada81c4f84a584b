#pragma once
// An open level drawn with the shipped sprites and font on a real OpenGL context,
// with the editing, toolbar, measurement and message globals at their entry values
// and put back afterwards; sounds are recorded instead of played.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "AreaBuilder.h"
#include "OpenLevelState.h"
#include "RenderFixture.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "render/Font.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

// In a namespace of its own: other test helpers have record types of the same names.
namespace leveldraw {

// Every sound the drawing asks for, with its volume, pitch factor and pan.
struct HeardSound {
    int id = -1;
    int volume = 0;
    float pitch = 0.0f;
    int pan = 0;
};

inline std::vector<HeardSound> heardSounds;

inline void HearSound(SoundId id, int volume, float pitch, int pan)
{
    heardSounds.push_back(HeardSound{(int)id, volume, pitch, pan});
}

// The objects a level's drawing reaches through global pointers, put back after
// a test; the modules' own state is reset through OpenLevelState.
struct DrawGlobals {
    ScreenManager* screenManager = nullptr;
    Font* font = nullptr;

    void Save()
    {
        screenManager = ::screenManager;
        font = ::font;
    }
    void Restore() const
    {
        ::screenManager = screenManager;
        ::font = font;
    }
};

// A road of nodes every 20 units through the given points on one layer, logged as
// the drawing tool logs it (an arrow every fifth node); returns its first node.
inline int LayRoad(Level& level, int layer, std::initializer_list<Vec2> points)
{
    const float kStep = 20.0f;
    std::vector<Vec2> corners(points);
    level.StrokePenUp(layer);
    int first = level.AddNode(corners[0], layer);
    level.StrokePoint(layer, first, 0);
    int prev = first, count = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        Vec2 a = corners[i - 1], b = corners[i];
        float len = std::hypot(b.x - a.x, b.y - a.y);
        int steps = len > kStep ? (int)std::lround(len / kStep) : 1;
        for (int s = 1; s <= steps; ++s) {
            float t = (float)s / (float)steps;
            int node = level.AddNode(Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, layer);
            level.AddLink(prev, node);
            level.StrokePoint(layer, node, ++count % 5 == 3 ? layer + 2 : 0);
            prev = node;
        }
    }
    return first;
}

// Puts a car of the pool into the level's list at a place and heading.
inline Car& PlaceCar(Level& level, Vec2 pos, float heading, int layer, int type)
{
    int c = carPool.Take();
    Car& car = carPool.cars[c];
    car.id = c;
    car.pos = pos;
    car.heading = heading;
    car.headingCos = std::cos(heading);
    car.headingSin = std::sin(heading);
    car.layer = layer;
    car.type = type;
    carPool.LinkAtHead(level.firstCar, c);
    return car;
}

class LevelDrawTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        globals.Save();
        OpenLevelState::Reset();
        dataDir = PlatformExecutableDir() + "data/";
        LoadTexture("sprites.png", "", false);
        LoadTexture("n64_0.png", "", false);
        shippedFont = std::make_unique<Font>(GetTexture("n64_0"));
        font = shippedFont.get();
        // Loading binds pages behind the batch's back; a frame starts from a known state.
        ResetBatchState();
        savedMap = worldMap;
        worldMap = &map;
        InitGameTables();
        ResetEntryState();
        savedObserver = playSampleObserver;
        playSampleObserver = HearSound;
        heardSounds.clear();
    }

    void TearDown() override
    {
        playSampleObserver = savedObserver;
        for (auto& level : levels)
            level->ClearCars();
        worldMap = savedMap;
        globals.Restore();
        OpenLevelState::Reset();
        shippedFont.reset();
        RenderTest::TearDown();
    }

    // What Level::Enter leaves for a level that is opened without sliding in.
    static void ResetEntryState()
    {
        currentLayer = 0, drawNode = -1, rippleFrame = -1, rippleKind = 0, concreteFlash = 10;
        strokeActive = false, dragging = false, cursorPos = Vec2{}, ripplePos = Vec2{};
        selectedSign = -1, pressedToolButton = -1;
        for (bool& enabled : toolButtonEnabled)
            enabled = true;
        altMenuOpen = false, hudVisible = true;
        simState = Editing, simTick = 0, samples = 0, speedSum = 0.0f;
        statusMessage.clear(), messageTimer = 0, rampHintLatch = false;
        input.pointerDown[1] = 0;
        screenManager = nullptr;
    }

    Level& Build(const AreaDef& def, int cell = 22)
    {
        areas.push_back(std::make_unique<AreaDef>(def));
        levels.push_back(std::make_unique<Level>(cell, areas.back().get()));
        Level& level = *levels.back();
        level.ResetNetwork();
        level.isActive = 1;
        for (RoadEnd& road : level.roadEnds)
            road.flashFrames = 10;
        return level;
    }

    // The whole design space as drawn, top row first.
    static std::vector<uint8_t> ReadFrame()
    {
        FlushBatch();
        std::vector<uint8_t> rows((size_t)kDesignWidth * kDesignHeight * 4);
        glReadPixels(0, 0, kDesignWidth, kDesignHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<uint8_t> frame(rows.size());
        const size_t stride = (size_t)kDesignWidth * 4;
        for (int y = 0; y < kDesignHeight; ++y)
            std::copy_n(&rows[(size_t)(kDesignHeight - 1 - y) * stride], stride, &frame[(size_t)y * stride]);
        return frame;
    }

    static bool SameColour(Rgba a, Colour c)
    {
        return a.r == (c & 255) && a.g == ((c >> 8) & 255) && a.b == ((c >> 16) & 255);
    }

    int Count(int soundId) const
    {
        int n = 0;
        for (const HeardSound& s : heardSounds)
            n += s.id == soundId && s.volume == 100 && s.pan == 0;
        return n;
    }

    DrawGlobals globals;
    std::unique_ptr<Font> shippedFont;
    WorldMap map{LayoutOnly{}};
    WorldMap* savedMap = nullptr;
    void (*savedObserver)(SoundId, int, float, int) = nullptr;
    std::vector<std::unique_ptr<AreaDef>> areas;
    std::vector<std::unique_ptr<Level>> levels;
};

} // namespace leveldraw
