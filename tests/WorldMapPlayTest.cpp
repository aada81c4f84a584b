// The game played from its first start, through the real frame loop, by the
// scripted player: the intro, the first level, the map, a restart and a
// damaged save file.
#include "AppFixture.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <string>

#include "game/Level.h"
#include "game/screens/WorldMap.h"
#include "base/Paths.h"
#include "base/Utils.h"

namespace {

class WorldMapPlayTest : public AppTest {
protected:
    // The dead end of road k's inbound lane, where a stroke toward another road starts.
    static Vec2 LaneDeadEnd(const Level& level, int k)
    {
        int node = level.roadEnds[k].inNode;
        while (node >= 0 && !level.nodes[(size_t)node].links.empty())
            node = level.nodes[(size_t)node].links[0].target;
        return NodeAt(level, node);
    }
    // The first node of the lane that ends at road k's outbound node.
    static Vec2 LaneMouth(const Level& level, int k)
    {
        for (size_t n = 0; n < level.nodes.size(); n++) {
            if (level.nodes[n].inDegree != 0)
                continue;
            int node = (int)n;
            while (!level.nodes[(size_t)node].links.empty())
                node = level.nodes[(size_t)node].links[0].target;
            if (node == level.roadEnds[k].outNode)
                return NodeAt(level, (int)n);
        }
        return Vec2{-1000.0f, -1000.0f};
    }
    static Vec2 NodeAt(const Level& level, int node)
    {
        if (node < 0 || node >= (int)level.nodes.size())
            return Vec2{-1000.0f, -1000.0f};
        return Vec2{level.nodes[(size_t)node].x, level.nodes[(size_t)node].y};
    }
    // A stroke from road `from`'s dead end to road `to`'s lane, slow enough to lay every node.
    static std::string Stroke(const Level& level, int from, int to)
    {
        Vec2 a = LaneDeadEnd(level, from);
        Vec2 b = LaneMouth(level, to);
        float length = std::hypot(b.x - a.x, b.y - a.y);
        int steps = (int)(length / 4.0f) + 1;
        return StringFormat("drag %.1f %.1f %.1f %.1f %d\nwait 20\n", a.x, a.y, b.x, b.y, steps);
    }
    static std::string SavePath(int cell) { return saveDir + StringFormat("%03d.lev", cell); }
    // Shutdown and start-up as a player quitting and starting again.
    static void Restart()
    {
        AppStop();
        quitRequested = false;
        AppStart();
    }
};

// What a level holds of the player's work, to compare across restarts.
struct Progress {
    size_t nodes = 0;
    int concrete = 0;
    int pairsLeft = 0;
    uint8_t complete = 0;

    static Progress Of(const Level& level)
    {
        return Progress{level.nodes.size(), level.concreteUsed, level.pairsLeft, level.networkComplete};
    }
    bool operator==(const Progress& o) const
    {
        return nodes == o.nodes && concrete == o.concrete && pairsLeft == o.pairsLeft && complete == o.complete;
    }
};

TEST_F(WorldMapPlayTest, FromTheFirstStartThroughTheIntroToTheMapAndBack)
{
    // The first start opens the intro at once, the camera at rest on it.
    Play("wait 3\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 31);
    EXPECT_FLOAT_EQ(worldMap->camX, 4.0f);
    EXPECT_FLOAT_EQ(worldMap->camY, 3.0f);
    EXPECT_FLOAT_EQ(worldMap->zoom, 1.0f);
    const Progress freshFirst = Progress::Of(*worldMap->levels[40]);

    // The factory joined to the highway completes the intro; 120 frames later
    // the camera slides one cell down into the first level.
    Play(Stroke(*worldMap->levels[31], 1, 0));
    EXPECT_TRUE(worldMap->levels[31]->networkComplete);
    EXPECT_EQ(worldMap->current, 31);
    Play("wait 110\n");
    EXPECT_EQ(worldMap->state, ZoomingIn);
    EXPECT_EQ(worldMap->current, 40);
    Play("wait 90\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 40);
    EXPECT_FLOAT_EQ(worldMap->camY, 4.0f);

    // A road across the first level, then Escape: the map flies out to the 3 x 3 square.
    Play(Stroke(*worldMap->levels[40], 2, 1));
    EXPECT_EQ(worldMap->levels[40]->roadEnds[2].connected[1], 1);
    const Progress intro = Progress::Of(*worldMap->levels[31]);
    const Progress first = Progress::Of(*worldMap->levels[40]);
    EXPECT_GT(first.concrete, 0);
    Play("key escape\nwait 120\n");
    EXPECT_EQ(worldMap->state, Map);
    EXPECT_EQ(worldMap->current, -1);
    EXPECT_FLOAT_EQ(worldMap->camX, 3.0f);
    EXPECT_FLOAT_EQ(worldMap->zoom, 3.0f);

    // Ctrl+A: the whole grid, its corners in the checker's two greys.
    auto grey = [](int cell) {
        float x = ((float)(cell % 9) * 960.0f + 100.0f) / 9.0f;
        float y = ((float)(cell / 9) * 640.0f + 540.0f) / 9.0f;
        uint8_t pixel[4] = {};
        glReadPixels(
            (int)(x * 1.5f), kScriptDefaultHeight - 1 - (int)(y * 1.5f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return (int)pixel[0];
    };
    EXPECT_EQ(grey(79), 46); // cell 50 lies there in the 3 x 3 view
    Play("key ctrl+a\nwait 2\n");
    EXPECT_FLOAT_EQ(worldMap->zoom, 9.0f);
    EXPECT_FLOAT_EQ(worldMap->camX, 0.0f);
    EXPECT_EQ(grey(0), 46);
    EXPECT_EQ(grey(1), 66);
    EXPECT_EQ(grey(79), 66);
    EXPECT_EQ(grey(80), 46);

    // A restart brings back both levels from their save files; with the World
    // Efficiency still 0 the intro opens again.
    Restart();
    Play("wait 2\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 31);
    EXPECT_EQ(Progress::Of(*worldMap->levels[31]), intro);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), first);

    // A damaged save file: that level starts fresh, the rest as it was.
    AppStop();
    FILE* file = fopen(SavePath(40).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("not a level", file);
    fclose(file);
    quitRequested = false;
    AppStart();
    Play("wait 2\n");
    EXPECT_EQ(Progress::Of(*worldMap->levels[31]), intro);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), freshFirst);
    EXPECT_EQ(worldMap->levels[40]->efficiency, -1);
    // Leaving the intro, now with its toolbar, goes on into the fresh first level.
    Play("key escape\nwait 90\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 40);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), freshFirst);
}

} // namespace
