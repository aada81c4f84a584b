#pragma once
// Small hand-made layouts in a line or two. No gtest here: the fuzz seeds use it too.
//
//   AreaBuilder b;
//   b.Road(0, 5, 0).Shares({0, 50, 50}).Road(1, 0, 4).Object(7, 3, 3, 2, 1, 30);
#include <initializer_list>

#include "game/AreaDef.h"

// Fills one AreaDef entry by entry; each call sets the slot that later calls refine.
struct AreaBuilder {
    AreaDef def = {};
    int slot = 0;

    // An edge or corner road at its grid place; edge roads get their 2-cell size.
    AreaBuilder& Road(int s, int x, int y, uint8_t partner = kNoPartner)
    {
        slot = s;
        AreaEntry& e = def.entries[s];
        e.kind = kKindPresent;
        e.x = (int8_t)x;
        e.y = (int8_t)y;
        bool corner = (x == 0 || x == kGridColumns - 1) && (y == 0 || y == kGridRows - 1);
        bool horizontal = y == 0 || y == kGridRows - 1;
        e.w = (int8_t)(corner || !horizontal ? 1 : 2);
        e.h = (int8_t)(corner || horizontal ? 1 : 2);
        e.partner = partner;
        return *this;
    }
    AreaBuilder& InteriorRoad(int s, int x, int y, int w, int h, int outSide, int inSide, int style = 1)
    {
        slot = s;
        AreaEntry& e = def.entries[s];
        e.kind = kKindPresent | kKindInterior;
        e.x = (int8_t)x;
        e.y = (int8_t)y;
        e.w = (int8_t)w;
        e.h = (int8_t)h;
        e.outSide = (int8_t)outSide;
        e.inSide = (int8_t)inSide;
        e.style = (int8_t)style;
        return *this;
    }
    // kind 6 is what the world editor writes for an object lot.
    AreaBuilder& Object(int s, int x, int y, int w, int h, int style, uint8_t kind = 6)
    {
        slot = s;
        AreaEntry& e = def.entries[s];
        e.kind = kind;
        e.x = (int8_t)x;
        e.y = (int8_t)y;
        e.w = (int8_t)w;
        e.h = (int8_t)h;
        e.style = (int8_t)style;
        return *this;
    }
    // Shares of the current slot toward roads 0, 1, ...
    AreaBuilder& Shares(std::initializer_list<int> shares)
    {
        int j = 0;
        for (int v : shares)
            def.entries[slot].share[j++] = (int8_t)v;
        return *this;
    }
    AreaBuilder& Swap()
    {
        def.entries[slot].outSide = 1;
        return *this;
    }
    AreaBuilder& Style(int style)
    {
        def.entries[slot].style = (int8_t)style;
        return *this;
    }
};
