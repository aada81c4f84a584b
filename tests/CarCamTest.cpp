/*
 * Checks two things the world map does when a car appears: letting the camera follow it and
 * limiting its sound. The tests set the map's fields directly and call the static functions, which
 * act on that same map.
 */
#include "LevelFixture.h"

#include "game/screens/WorldMap.h"

namespace {

using CarCamTest = LevelFixture;

TEST_F(CarCamTest, NewCarIsTakenOnlyWhenArmedAndFree)
{
    struct Row {
        const char* what;
        int carCam;
        int followCar;
        int cooldown;
        bool takes;
    };
    const Row rows[] = {
        {"armed", 1, -1, 0, true},
        {"between two cars", 2, -1, 0, true},
        {"off", 0, -1, 0, false},
        {"already following", 2, 17, 0, false},
        {"cooling down", 2, -1, 30, false},
    };
    for (const Row& row : rows) {
        // Each row sets the whole camera state, as a taken car changes it. Taking one always ends
        // with carCam at 2; otherwise the three fields stay as they were.
        map.carCam = row.carCam;
        map.followCell = row.followCar == -1 ? -1 : 12;
        map.followCar = row.followCar;
        map.followCooldown = row.cooldown;
        WorldMap::OnCarSpawned(40, 99);
        EXPECT_EQ(map.followCar, row.takes ? 99 : row.followCar) << row.what;
        EXPECT_EQ(map.followCell, row.takes ? 40 : (row.followCar == -1 ? -1 : 12)) << row.what;
        EXPECT_EQ(map.carCam, row.takes ? 2 : row.carCam) << row.what;
    }
}

TEST_F(CarCamTest, FarOutAtMostTwoSpawnSoundsPerTypeAndFrame)
{
    map.zoom = map.targetZoom = 9.0f;
    for (int i = 0; i < 5; ++i) {
        // Two types alternate, which shows that each has its own count: five calls apiece stop at
        // 2.
        WorldMap::PlayCarSpawnSound(40, 3);
        WorldMap::PlayCarSpawnSound(40, 6);
    }
    EXPECT_EQ(map.spawnSoundCount[3], 2);
    EXPECT_EQ(map.spawnSoundCount[6], 2);
    EXPECT_EQ(map.spawnSoundCount[0], 0);

    // Up close every car is heard and nothing is counted.
    map.zoom = map.targetZoom = 1.0f;
    WorldMap::PlayCarSpawnSound(40, 0);
    EXPECT_EQ(map.spawnSoundCount[0], 0);
}

} // namespace
