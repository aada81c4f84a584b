#pragma once
// How the stroke log encodes its pairs (head, node): the head holds the layer in
// its low three bits and the arrow number above them; node -1 lifts the pen.
#include <cstdint>

const int kStrokeLayerMask = 7;
const int kStrokeArrowShift = 3;
const int kStrokePenUp = -1;

// The log keeps node indices in 16 bits.
const int kMaxStrokeNodes = 32767;

inline int16_t StrokeHead(int layer, int arrow)
{
    return (int16_t)(layer + (arrow << kStrokeArrowShift));
}
inline int StrokeHeadLayer(int16_t head)
{
    return head & kStrokeLayerMask;
}
// Arithmetic shift: a damaged negative head gives a negative arrow, which draws none.
inline int StrokeHeadArrow(int16_t head)
{
    return head >> kStrokeArrowShift;
}
