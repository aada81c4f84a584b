#pragma once
// Levels built from small hand-made layouts, without the world map screen.
//
//   Level& level = Build(b.def);   // b an AreaBuilder
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AreaBuilder.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

// A 9 x 9 world map stand-in that only holds the side; levels built here live
// as long as the test.
class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMap = worldMap;
        worldMap = &map;
        InitGameTables();
    }
    void TearDown() override { worldMap = savedMap; }

    Level& Build(const AreaDef& def, int cell = 40)
    {
        areas.push_back(std::make_unique<AreaDef>(def));
        levels.push_back(std::make_unique<Level>(cell, areas.back().get()));
        return *levels.back();
    }
    // A level of one empty cell, for graph tests that lay their own nodes.
    Level& BuildEmpty(int cell = 40) { return Build(AreaDef{}, cell); }

    WorldMap map{LayoutOnly{}};
    WorldMap* savedMap = nullptr;
    std::vector<std::unique_ptr<AreaDef>> areas;
    std::vector<std::unique_ptr<Level>> levels;
};
