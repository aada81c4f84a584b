#pragma once
// The batched 2D renderer on OpenGL 1.1: one client vertex array, flushed by
// one glDrawArrays when the page, the colour or the transform changes or the
// array fills; plus the two projections.
#include <cstdint>

#include "base/Types.h"

const int kBatchCapacity = 600; // vertices in the one client array
const int kQuadFlushAt = 594; // a 6-vertex primitive flushes first at this count
const int kTriangleFlushAt = 597; // a 3-vertex primitive flushes first at this count
const int kBlendAlpha = 0; // ordinary alpha blending
const int kBlendMultiply = 2; // source times destination: an opaque grey darkens by its value

// Interleaved as OpenGL reads it: position at byte 0, texture coordinates at byte 8.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

extern Vertex* vertexBuffer; // kBatchCapacity records from InitGraphics to FreeAllTextures
extern int vertexCount;
extern int boundTexture; // OpenGL name last bound by the renderer; -1 = object 0
extern Colour currentColour; // OpenGL's current colour; white at rest
extern int blendMode;

// Draw calls issued (glDrawArrays and glDrawElements) since start-up; tests
// and benchmarks count batches with it.
extern uint32_t drawCallCount;

void InitGraphics();
void ResetBatchState();
void FlushBatch();
void ClearScreen(Colour colour);

void SetColor(Colour colour);
void ResetColor();
void BindTexture(int index);
void SetBlendMode(int mode);
void SetBlending(bool on);
void PushTransform(float tx, float ty, float sx, float sy);
void PopTransform();
void SetVirtualProjection();
void SetWindowProjection();

void FillRect(float x, float y, float w, float h, Colour colour);
void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour colour);
void FillDisc(int segments, float cx, float cy, float r, Colour colour);
void DrawLine(Vec2 a, Vec2 b, float halfWidth, Colour colour);
// An untextured mesh in the current colour, drawn at once; xy is packed x, y pairs.
void DrawIndexedTriangles(const float* xy, const uint16_t* indices, int count);
// scaleY 0 means scaleY = scaleX; a negative scale mirrors about the origin.
void DrawSprite(int index, float x, float y, float scaleX, float scaleY);
// angle in radians; positive turns clockwise on screen (y down).
void DrawSpriteRotated(int index, float x, float y, float angle, float scale);
// (c, s): a direction whose length is the scale.
void DrawSpriteOriented(int index, float x, float y, float c, float s);
// index -1 draws the rectangle untextured in the current colour.
void DrawTexturedRect(int index, float x, float y, float w, float h, float u0, float u1, float v0, float v1);
