// The world map picture of the README, made by the game itself: the centre of
// the world built with player-sized networks and scored, the next ring still
// to build, the thumbnails running. Run by hand after a change of the map's look:
//   cd build && SDL_VIDEODRIVER=offscreen ./quilmora_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*ReadmeMapScreenshot*'
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "AppFixture.h"
#include "RoundaboutNetwork.h"
#include "game/Level.h"
#include "render/Screenshot.h"

namespace {

using MapScreenshotTest = AppTest;

TEST_F(MapScreenshotTest, DISABLED_ReadmeMapScreenshot)
{
    Play("window 1440 960\nwait 2");
    ASSERT_NE(worldMap, nullptr);
    WorldMap& map = *worldMap;
    map.ReturnToMap();
    for (int row = 2; row <= 6; row++) {
        for (int column = 2; column <= 6; column++) {
            Level& level = *map.levels[row * map.size + column];
            LayRoundabout(level);
            level.efficiency = 180 + 37 * ((row * 7 + column * 3) % 9);
        }
    }
    map.ReturnToMap();
    Play("wait 900");
    ASSERT_EQ(mkdir("capture", 0755) == 0 || errno == EEXIST, true);
    SaveScreenshot();
    std::string shot = "capture/" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "-" +
        (std::string(4 - std::to_string(screenshotNumber).size(), '0') + std::to_string(screenshotNumber)) + ".png";
    std::ifstream in(shot, std::ios::binary);
    ASSERT_TRUE(in.good()) << shot;
    std::string here = __FILE__;
    std::ofstream out(here.substr(0, here.rfind("/tests/")) + "/docs/map.png", std::ios::binary);
    out << in.rdbuf();
}

} // namespace
