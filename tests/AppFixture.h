#pragma once
// The whole game, started once per suite with AppStart in a working folder of its
// own (saves, screenshots) whose configuration opens a window large enough for any
// size a script asks for: offscreen windows keep the drawing surface they were
// created with, so a smaller window draws into its lower-left part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "game/SimState.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "shell/App.h"
#include "shell/InputScript.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"

const int kAppFixtureWidth = 1920; // pixels of the drawing surface
const int kAppFixtureHeight = 1280;

class AppTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new TempDir();
        home->Write("quilmora.cfg",
            "<config screenWidth=\"" + std::to_string(kAppFixtureWidth) + "\" screenHeight=\"" +
                std::to_string(kAppFixtureHeight) + "\"/>");
        char cwd[PATH_MAX] = {};
        savedWorkingDir = getcwd(cwd, sizeof(cwd)) ? cwd : "";
        const char* dataHome = getenv("XDG_DATA_HOME");
        savedDataHome = dataHome ? dataHome : "";
        hadDataHome = dataHome != nullptr;
        // Keep the player's own saves out of reach of the tests.
        setenv("XDG_DATA_HOME", home->path.c_str(), 1);
        ASSERT_EQ(chdir(home->path.c_str()), 0);
        quitRequested = false;
        AppStart();
    }

    static void TearDownTestSuite()
    {
        AppStop();
        if (!savedWorkingDir.empty())
            (void)chdir(savedWorkingDir.c_str());
        if (hadDataHome)
            setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        delete home;
        home = nullptr;
    }

    void TearDown() override
    {
        // Whatever a test put on screen, the world map is in play again.
        if (screenManager) {
            screenManager->current = worldMap;
            screenManager->next = worldMap;
            screenManager->overlayActive = false;
        }
        fastForward = 0;
        quitRequested = false;
        input = InputState();
    }

    // The map at rest with nothing open, past the intro chain.
    static WorldMap& OnMap()
    {
        WorldMap& map = *worldMap;
        map.ReturnToMap();
        map.ReturnToMap();
        map.camX = map.targetX;
        map.camY = map.targetY;
        map.zoom = map.targetZoom;
        return map;
    }

    // A script's text played into the game; the test fails on a parse error.
    static void Play(const std::string& text)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(ParseInputScript(text, script, error)) << error;
        PlayInputScript(script);
    }

    // The screen updated and drawn from the next frame on, in place of the world map.
    static void Show(Screen* screen)
    {
        screenManager->current = screen;
        screenManager->next = screen;
    }

    static inline TempDir* home = nullptr; // also the working folder
    static inline std::string savedWorkingDir;
    static inline std::string savedDataHome;
    static inline bool hadDataHome = false;
};
