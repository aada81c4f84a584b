#pragma once
// The texts of the highway signs: 128 pairs of an upper and a lower line.

const int kSignLabelCount = 256; // strings; a road's label is the index of its pair's upper line

extern const char* const SignLabelTable[kSignLabelCount];

// String i of the table, or "" when i lies outside it (label 255 has no lower line).
const char* SignLabelText(int i);
