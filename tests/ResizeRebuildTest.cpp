// The window-size rebuild in the running game: the open level is saved before
// the world is torn down, and the new world shows it as the player left it.
#include "AppFixture.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

namespace {

class ResizeRebuildTest : public AppTest { };

} // namespace

TEST_F(ResizeRebuildTest, TheOpenLevelIsSavedAndComesBackWithItsRoads)
{
    // The first start opens the intro level.
    Play("window 1440 960\nwait 120\n");
    ASSERT_NE(worldMap, nullptr);
    ASSERT_EQ(worldMap->state, Playing);
    const int cell = worldMap->current;
    ASSERT_GE(cell, 0);
    const size_t nodesBefore = worldMap->levels[cell]->nodes.size();

    Play("window 1440 960\ndrag 420 200 620 200 50\nwait 5\n");
    const Level& drawn = *worldMap->levels[cell];
    ASSERT_GT(drawn.nodes.size(), nodesBefore) << "the stroke laid no road";
    const size_t nodes = drawn.nodes.size();
    const int concrete = drawn.concreteUsed;

    Play("window 1280 800\nframe\n");
    ASSERT_NE(worldMap, nullptr);
    EXPECT_EQ(screenManager->current, worldMap);
    // The World Efficiency still 0: the new world opens on the intro again.
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, cell);
    const Level& reloaded = *worldMap->levels[cell];
    EXPECT_EQ(reloaded.nodes.size(), nodes);
    EXPECT_EQ(reloaded.concreteUsed, concrete);
}
