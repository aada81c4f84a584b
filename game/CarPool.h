#pragma once
// Every car of every level lives in one fixed pool; levels link their cars by index.
#include <cstdint>
#include <vector>

#include "base/Types.h"

struct Car {
    int id = -1; // own index while in use, -1 free
    int age = 0; // ticks since spawned
    Vec2 pos;
    Vec2 dir; // unit vector toward path[pathIndex]
    float headingCos = 1.0f;
    float headingSin = 0.0f;
    int layer = 0;
    float heading = 0.0f; // radians, atan2 convention, y down
    float targetHeading = 0.0f;
    float speed = 0.0f; // design units per tick
    int pathIndex = 0;
    int lastNode = -1;
    int type = 0; // 0..6
    uint8_t blocked = 0;
    float stopDist = 0.0f;
    float decelLimit = 0.0f;
    int destRoad = 0;
    int nextFree = -1; // free-list link
    int next = -1; // level's car list, newest first
    int prev = -1;
    std::vector<int> path; // route node indices; storage survives from spawn to spawn
    int lastReroute = 0;
    int ticksOnLink = 0;
    float distToNext = 0.0f;
};

const int kCarPoolSize = 2048; // every car of the world; running out only stops spawning

struct CarPool {
    Car cars[kCarPoolSize];
    int freeCarHead = 0; // first free car, -1 none

    CarPool() { FreeAll(); }
    // Every car free, the list running 0, 1, .., kCarPoolSize - 1.
    void FreeAll();

    // Pops the first free car; -1 when the pool is empty.
    int Take();
    // Pushes a car back on the front of the free list; its path storage stays.
    void Free(int car);
    // Puts a car at the head of a level's list (head is Level::firstCar).
    void LinkAtHead(int& head, int car);
    // Takes a car out of a level's list, joining its neighbours.
    void Unlink(int& head, int car);
    // Unlink, then Free.
    void Release(int& head, int car);
};

extern CarPool carPool;
