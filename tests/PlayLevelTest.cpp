// A level played as a player plays it: scripted mouse input through SDL's
// event queue into the real frame loop, the screen manager running a screen
// that holds one level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AreaBuilder.h"
#include "OpenLevelState.h"
#include "TempDir.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "shell/App.h"
#include "shell/InputScript.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"
#include <cstdio>

namespace {

const int kCell = 76; // a cell the world map leaves alone: not the intro, not the first level

// Left (0), right (1) and top (2) roads, each sending half its traffic to each other.
// Their lanes end and start at: road 0 in (64, 352), out (64, 288); road 1 in
// (896, 288), out (896, 352); road 2 in (448, 64), out (512, 64).
AreaDef ThreeRoads()
{
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 10, 10}).Road(1, 15, 4).Shares({10, 0, 10}).Road(2, 7, 0).Shares({10, 10, 0});
    return b.def;
}

// Two straight roads across, one each way; a road down from the top crossing
// both, and a road up from the eastbound one across the westbound one to the top.
const char* const kDrawNetwork = R"(
# road 0 east to road 1: the dozer closes into road 1's outbound lane
press 64 352
frame
move 896 352
wait 30
release 896 352
frame
# road 1 west to road 0
press 896 288
frame
move 64 288
wait 30
release 64 288
frame
# road 2 south, across both, left open past the second crossing
press 448 64
frame
move 448 380
wait 30
release 448 380
frame
# from the eastbound road up across the westbound one into road 2's outbound lane
press 604 352
frame
move 512 64
wait 30
release 512 64
frame
)";

// The stopwatch is the main page's second button: the toolbar sits at the left of
// the bottom row. A measurement runs 360 frames of 30 updates each.
const char* const kMeasure = R"(
press 90 608
frame
release 90 608
frame
wait 370
)";

// The same through the keyboard.
const char* const kMeasureByKey = R"(
key t
frame
wait 370
)";

// Any press outside the toolbar puts the results away.
const char* const kDismissResults = R"(
press 700 500
frame
release 700 500
frame
)";

// A screen that runs one level, as the world map runs its open level.
class LevelScreen : public Screen {
public:
    void Update() override
    {
        frame++;
        if (level)
            level->Update(frame + level->index, 1.0f);
    }
    void Draw() override
    {
        if (level)
            level->Draw();
    }

    Level* level = nullptr;
    int frame = 0;
};

void Play(const char* text)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, script, error)) << error;
    PlayInputScript(script);
}

class PlayLevelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new TempDir();
        // The saves go to a scratch folder, not to the player's.
        setenv("XDG_DATA_HOME", home->path.c_str(), 1);
        quitRequested = false;
        AppStart();
        // The script's window size first: a resize rebuilds every screen.
        Play("");
    }
    static void TearDownTestSuite()
    {
        AppStop();
        delete home;
        home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(screenManager, nullptr);
        savedCurrent = screenManager->current;
        screenManager->current = screenManager->next = &screen;
    }
    void TearDown() override
    {
        screenManager->current = screenManager->next = savedCurrent;
        for (auto& level : levels) {
            level->ClearCars();
            level->isActive = 0;
        }
    }

    Level& NewLevel()
    {
        levels.push_back(std::make_unique<Level>(kCell, &area));
        return *levels.back();
    }
    void Open(Level& level)
    {
        level.Enter(false);
        screen.level = &level;
    }
    // A measurement through the stopwatch (or its key); its score.
    int Measure(Level& level, const char* stopwatch = kMeasure)
    {
        Play(stopwatch);
        EXPECT_EQ(simState, Results);
        EXPECT_FALSE(fastForward);
        EXPECT_EQ(level.jamFrames, 0);
        Play(kDismissResults);
        EXPECT_EQ(simState, Editing);
        EXPECT_FALSE(altMenuOpen);
        return level.efficiency;
    }

    static TempDir* home;
    OpenLevelState kept;
    AreaDef area = ThreeRoads();
    std::vector<std::unique_ptr<Level>> levels;
    LevelScreen screen;
    Screen* savedCurrent = nullptr;
};

TempDir* PlayLevelTest::home = nullptr;

void ExpectSameMesh(const RoadMesh& a, const RoadMesh& b, const char* name)
{
    SCOPED_TRACE(name);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); i++) {
        // Replayed from the same log, the meshes are the same to the last bit.
        EXPECT_EQ(a.vertices[i].x, b.vertices[i].x) << i;
        EXPECT_EQ(a.vertices[i].y, b.vertices[i].y) << i;
    }
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.arrows.size(), b.arrows.size());
    for (size_t i = 0; i < a.arrows.size(); i++) {
        EXPECT_EQ(a.arrows[i].x, b.arrows[i].x) << i;
        EXPECT_EQ(a.arrows[i].y, b.arrows[i].y) << i;
        EXPECT_EQ(a.arrows[i].variant, b.arrows[i].variant) << i;
    }
}

TEST_F(PlayLevelTest, ADrawnNetworkCompletesAndScoresTheSameTwiceAndAfterASaveAndLoad)
{
    Level& level = NewLevel();
    level.ResetNetwork();
    Open(level);
    ASSERT_TRUE(hudVisible);
    ASSERT_EQ(level.pairsLeft, 6);

    Play(kDrawNetwork);
    EXPECT_TRUE(level.networkComplete);
    EXPECT_EQ(level.pairsLeft, 0);
    EXPECT_EQ(statusMessage, "network complete.");
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_TRUE(i == j || level.roadEnds[i].connected[j]) << i << " to " << j;
    EXPECT_GT(level.concreteUsed, 100);
    EXPECT_LT(level.concreteUsed, 160);
    EXPECT_EQ(level.efficiency, -1);

    const int first = Measure(level);
    EXPECT_GT(first, 0);
    EXPECT_EQ(Measure(level), first);

    level.Save();
    Level& loaded = NewLevel();
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.nodes.size(), level.nodes.size());
    EXPECT_EQ(loaded.concreteUsed, level.concreteUsed);
    EXPECT_TRUE(loaded.networkComplete);
    EXPECT_EQ(loaded.efficiency, first);
    EXPECT_EQ(loaded.strokeLog, level.strokeLog);
    for (int layer = 0; layer < kLayerCount; layer++)
        ExpectSameMesh(level.layerMeshes[layer], loaded.layerMeshes[layer], "layer");
    for (int s = 0; s < kLayerCount - 1; s++)
        ExpectSameMesh(level.shadowMeshes[s], loaded.shadowMeshes[s], "shadow");

    level.ClearCars();
    level.isActive = 0;
    loaded.efficiency = -1;
    Open(loaded);
    EXPECT_EQ(Measure(loaded, kMeasureByKey), first);
}

} // namespace
