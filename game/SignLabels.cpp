/*
 * Holds the texts of two-line road signs in a flat table and looks them up by index. A sign is
 * known by the index of its upper line, and its lower line is the next entry, so both lines take
 * two lookups: 10 gives "101" and 11 gives "West". Position is the only key, so inserting or
 * removing a single string would shift the later entries and turn upper lines into lower ones.
 */
#include "game/SignLabels.h"

// Pairs by the index of their upper line; a pair of empty strings is a blank plate.
const char* const SignLabelTable[kSignLabelCount] = {
    "1", "East", "1", "West", "1b", "", "X1", "Interchg", // 0
    "101", "East", "101", "West", "101b", "", "", "", // 8
    "17", "North", "17", "South", "17", "SE", "17", "NW", // 16
    "20", "North", "20", "South", "Exit", "", "", "", // 24
    "4", "East", "4", "West", "4", "North", "4", "South", // 32
    "64", "East", "64", "West", "64b", "", "222", "", // 40
    "98", "East", "98", "West", "North", "Road", "", "", // 48
    "11", "East", "11", "West", "", "", "", "", // 56
    "8", "East", "8", "West", "Desert", "Hwy", "8", "", // 64
    "9", "", "9", "Alt", "9", "Bypass", "9", "South", // 72
    "", "", "", "", "100", "North", "100", "South", // 80
    "NBV", "Highway", "", "", "", "", "", "", // 88
    "12", "North", "12", "South", "1", "E/W", "", "", // 96
    "13", "", "13", "North", "13", "South", "13", "Bypass", // 104
    "Green", "Road", "To", "Hwy 11", "", "", "", "", // 112
    "16b", "North", "16b", "South", "", "", "", "", // 120
    "16", "NE", "16", "SW", "16", "South", "16", "Bypass", // 128
    "Indust", "Rd.", "", "", "", "", "", "", // 136
    "236", "", "236", "North", "Centre", "Rd.", "236", "South", // 144
    "49", "NE", "49", "South", "49", "SE", "", "", // 152
    "404", "NE", "404", "SW", "", "", "", "", // 160
    "Smith", "Road", "", "", "", "", "", "", // 168
    "QTL", "", "", "", "", "", "", "", // 176
    "Coast", "Hwy", "Duck", "Rd.", "Horse", "Rd.", "", "", // 184
    "101", "Jct.", "", "", "", "", "", "", // 192
    "6", "", "6", "Exprss", "6", "Bypass", "", "", // 200
    "22", "", "22", "North", "22", "South", "22", "SE", // 208
    "88", "West", "88", "East", "88", "SW", "88", "NE", // 216
    "Cow", "Rd.", "Lemur", "Rd.", "Koala", "Rd.", "Emu", "Rd.", // 224
    "36", "N", "36", "S", "36", "E", "36", "W", // 232
    "50", "", "77", "", "42", "", "202", "", // 240
    "", "", "", "", "", "", "", "", // 248
};

// Returns a pointer to a string literal, which lives as long as the program and must not be freed
// or written to.
const char* SignLabelText(int i)
{
    // The index is signed, so both ends are tested: -1 and kSignLabelCount itself give an empty
    // string instead of a read outside the table.
    if (i < 0 || i >= kSignLabelCount) {
        return "";
    }
    return SignLabelTable[i];
}
