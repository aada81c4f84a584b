#include "LevelFixture.h"

#include "game/CarPool.h"

using LevelTest = LevelFixture;

TEST_F(LevelTest, AllZeroCellHasOnlyTheToolbar)
{
    Level& level = BuildEmpty();
    EXPECT_EQ(level.roadCount, 0);
    EXPECT_EQ(level.layoutSum, 0);
    ASSERT_EQ(level.lots.size(), 1u);
    const Lot& t = level.lots[0];
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 576);
    EXPECT_EQ(t.w, 240);
    EXPECT_EQ(t.h, 64);
    EXPECT_EQ(t.style, -1);
    EXPECT_EQ(t.bridgeable, 0);
    EXPECT_EQ(t.road, -2);
}
