#pragma once
// Small rules the traffic passes share.
class Level;

// Car types 0..6: sprite, map colour and speed class.
const int kCarTypeCount = 7;

// The tick the traffic passes run on: the measurement's while one runs.
int TrafficTick(int tick);
// Whether slot k of the level's layout holds a road.
bool RoadPresent(const Level& level, int k);
// a mod n in 0..n-1, also for a negative a.
int PositiveMod(int a, int n);
// Whether a thumbnail seen at this scale runs its interaction and look-ahead
// passes on this tick; far out they thin to every (int)scale / 2 ticks.
bool RunsInteraction(const Level& level, int tick, float scale);
