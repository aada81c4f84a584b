#pragma once
// The traffic passes of Level::Update and the small rules they share. The
// spawning and hand-over passes are in CarSpawn.h.
#include "base/Types.h"

class Level;
struct Car;

// Car types 0..6: sprite, map colour and speed class.
const int kCarTypeCount = 7;

// Clears the node reservations and the cars' limits, then stops touching cars
// and removes a car standing on the same spot as a newer one.
void InteractionPass(Level& level);
// Each car in list order brakes for curves, aims 20 units ahead and reserves
// the nodes ahead of it, yielding to cars closer to them.
void LookAheadPass(Level& level);
// Steers, accelerates or brakes and moves every car; true when every car was
// blocked this tick.
bool MotionPass(Level& level);

// The tick the traffic passes run on: the measurement's while one runs.
int TrafficTick(int tick);
// a mod n in 0..n-1, also for a negative a.
int PositiveMod(int a, int n);
// Points the car from where it stands at a node: Car::dir becomes the unit
// direction and Car::distToNext the distance, both as at a spawn and at every
// node reached. A node closer than float epsilon leaves the raw difference in
// Car::dir and a distance of 0.
void AimAtNode(const Level& level, Car& car, int node);
// The car must stand still this tick: blocked, at rest, no room ahead.
void StopCar(Car& car);
// Whether a thumbnail seen at this scale runs its interaction and look-ahead
// passes on this tick; far out they thin to every (int)scale / 2 ticks.
bool RunsInteraction(const Level& level, int tick, float scale);
