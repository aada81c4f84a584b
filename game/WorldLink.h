#pragma once
// What the levels need of the world map they belong to. The world map screen
// above fills these in (game/screens/WorldLink.cpp); each holds without a map.
class Level;

// The cells of the world, row by row: no levels and a count of 0 without a map.
struct WorldCells {
    Level** levels = nullptr;
    int count = 0;
    int side = 9; // grid side N; 9 without a map
};
WorldCells WorldGrid();

// The map's frame counter, 0 without a map.
int WorldFrame();

// Leaves the open level for the map, saving it.
void WorldReturnToMap();

// A car made in a level (never one handed over): its spawn sound, and the
// car-cam's chance to take it.
void WorldCarSpawned(int cell, int carType, int car, bool playSound, bool offerToCarCam);

// A car crossed from one cell into the next: the car-cam goes along with it.
void WorldCarHandedOver(int fromCell, int fromCar, int toCell, int toCar);

// A car reached its destination in a level: the car-cam lets go of it.
void WorldCarArrived(const Level& level, int car);
