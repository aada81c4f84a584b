// The tutorial hints of the intro and the first level sit on open ground: no
// letter of any hint, in any state that shows it, falls on a lot of the shipped
// layout, so a change of the world, the font or the hints that would bury a
// word in a building fails here.
#include <string>

#include "LevelDrawFixture.h"

namespace {

using namespace leveldraw;

class TutorialLayoutTest : public LevelDrawTest { };

struct HintState {
    const char* what;
    int cell;
    int pairsLeft;
    bool networkComplete;
    bool rampHintLatch;
    int32_t simState;
    int simTick;
};

const HintState kHintStates[] = {
    {"intro task", kIntroCell, 1, false, false, Editing, 0},
    {"connect all roads", kFirstLevelCell, 4, false, false, Editing, 0},
    {"click highway signs", kFirstLevelCell, 3, false, false, Editing, 0},
    {"ramps", kFirstLevelCell, 2, false, true, Editing, 0},
    {"stopwatch", kFirstLevelCell, 0, true, false, Editing, 0},
    {"well done and the map button", kFirstLevelCell, 0, true, false, Results, 300},
};

TEST_F(TutorialLayoutTest, HintsNeverFallOnTheLotsOfTheirLevel)
{
    ASSERT_TRUE(map.LoadAreas());
    InitGameTables();
    for (const HintState& state : kHintStates) {
        SCOPED_TRACE(state.what);
        Level& level = Build(map.areas[state.cell], state.cell);
        level.pairsLeft = state.pairsLeft;
        level.networkComplete = state.networkComplete ? 1 : 0;
        level.efficiency = -1;
        // Only the hints: no toolbar, cursor or centre message.
        hudVisible = false;
        strokeActive = false;
        messageTimer = 0;
        rampHintLatch = state.rampHintLatch;
        simState = state.simState;
        simTick = state.simTick;
        ClearScreen(MakeColour(0, 0, 0));
        level.DrawHud();
        std::vector<uint8_t> frame = ReadFrame();
        int letterPixels = 0;
        for (int y = 0; y < kDesignHeight; ++y) {
            for (int x = 0; x < kDesignWidth; ++x) {
                const uint8_t* p = &frame[(size_t)(y * kDesignWidth + x) * 4];
                if (p[0] < 100)
                    continue;
                ++letterPixels;
                for (const Lot& lot : level.lots) {
                    if (lot.road == kLotToolbar)
                        continue;
                    bool inside = x >= lot.x && x < lot.x + lot.w + 1 && y >= lot.y && y < lot.y + lot.h + 1;
                    ASSERT_FALSE(inside) << "a letter at " << x << ", " << y << " lies on the lot at " << lot.x << ", "
                                         << lot.y;
                }
            }
        }
        EXPECT_GT(letterPixels, 0) << "the hint was drawn";
    }
}

} // namespace
