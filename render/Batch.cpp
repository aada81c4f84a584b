/*
 * Collects sprites, rectangles, lines and triangles as vertices in one array and draws them
 * together with a single OpenGL call. Colour, texture, blending and transform apply to a whole
 * draw call, so the functions that change them flush the waiting vertices first. Plain shapes
 * start in BeginShape and textured ones in BeginTextured; both make room and reserve vertices,
 * which the caller then fills. InitGraphics must create the array before ResetBatchState points
 * OpenGL at it, and vertices still waiting reach the screen only with another flush.
 */
#include "render/Batch.h"

#include <SDL_opengl.h>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "base/Math.h"
#include "base/Window.h"
#include "input/Input.h"
#include "render/Texture.h"

Vertex* vertexBuffer = nullptr;
int vertexCount = 0;
// The OpenGL name of the bound texture, not an index for TextureAt; -1 for none.
int boundTexture = -1;
Colour currentColour = kWhite;
int blendMode = kBlendAlpha;
uint32_t drawCallCount = 0;

// Blend factors by mode number; mode 1 does not exist.
struct BlendFactors {
    GLenum source = GL_SRC_ALPHA;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
};
// The middle entry repeats mode 0 and fills the gap, so that mode 2 can index the table directly.
static const BlendFactors kBlendFactors[] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
};

// Multiplies the current matrix, so callers load the identity first. Bottom is passed before top
// to make y grow downwards, and the margins lie outside the design area: with a marginX of 50, x
// starts at -50.
static void VirtualOrtho()
{
    glOrtho((double)-marginX, (double)(virtualWidth + marginX), (double)(virtualHeight + marginY), (double)-marginY,
        -100.0, 100.0);
}

void InitGraphics()
{
    currentColour = kWhite;
    vertexCount = 0;
    boundTexture = -1;
    // Must agree with the glBlendFunc call below, or SetBlendMode would skip a change that is
    // needed.
    blendMode = kBlendAlpha;
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    VirtualOrtho();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // No pointer is held across a rebuild.
    for (int slot = 0; slot < kPointerSlots; slot++) {
        input.pointerDown[slot] = 0;
        input.pointerPressed[slot] = 0;
        input.pointerX[slot] = 0.0f;
        input.pointerY[slot] = 0.0f;
    }
    // A second call without FreeAllTextures in between keeps the one array.
    if (!vertexBuffer)
        vertexBuffer = new Vertex[kBatchCapacity];
}

// Positions and texture coordinates are interleaved in one array, hence the shared stride. Waiting
// vertices are discarded, not drawn, so flush before calling this.
void ResetBatchState()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), vertexBuffer);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), vertexBuffer ? &vertexBuffer[0].u : nullptr);
    vertexCount = 0;
    boundTexture = -1;
    glBindTexture(GL_TEXTURE_2D, 0);
}

void FlushBatch()
{
    if (vertexCount > 0) {
        // OpenGL reads client arrays during the call, so the array can be refilled from the start
        // straight afterwards.
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        drawCallCount++;
    }
    vertexCount = 0;
}

// Red sits in the lowest byte and alpha in the highest; a byte of 128 gives about 0.502.
static float Channel(Colour colour, int shift)
{
    return (float)((colour >> shift) & 255) / 255.0f;
}

void ClearScreen(Colour colour)
{
    glClearColor(Channel(colour, 0), Channel(colour, 8), Channel(colour, 16), Channel(colour, 24));
    glClear(GL_COLOR_BUFFER_BIT);
}

void SetColor(Colour colour)
{
    FlushBatch();
    currentColour = colour;
    glColor4f(Channel(colour, 0), Channel(colour, 8), Channel(colour, 16), Channel(colour, 24));
}

void ResetColor()
{
    // White shapes skip the flush and stay in one batch with their neighbours; a shape in another
    // colour is drawn here at the latest.
    if (currentColour != kWhite)
        SetColor(kWhite);
}

static void UnbindTexture()
{
    if (boundTexture != -1) {
        FlushBatch();
        glBindTexture(GL_TEXTURE_2D, 0);
        boundTexture = -1;
    }
}

void BindTexture(int index)
{
    if (index == -1) {
        UnbindTexture();
        return;
    }
    const Texture& record = TextureAt(index);
    // A sprite on a page uses the page's texture. Names are compared below, not indices, so
    // different sprites of one page share a batch.
    int name = record.parent < 0 ? record.glName : TextureAt(record.parent).glName;
    // A page that is not loaded (or a blank record) has no object: draw untextured.
    if (name == -1) {
        UnbindTexture();
        return;
    }
    if (name != boundTexture) {
        FlushBatch();
        boundTexture = name;
        glBindTexture(GL_TEXTURE_2D, (GLuint)name);
    }
}

void SetBlendMode(int mode)
{
    assert((mode == kBlendAlpha || mode == kBlendMultiply) && "blend modes are 0 and 2");
    if (mode != kBlendAlpha && mode != kBlendMultiply)
        return;
    if (blendMode == mode)
        return;
    FlushBatch();
    glBlendFunc(kBlendFactors[mode].source, kBlendFactors[mode].destination);
    blendMode = mode;
}

void SetBlending(bool on)
{
    FlushBatch();
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// Scales first, then moves: with tx 100 and sx 2, x = 10 lands at 120. It acts on the current
// matrix, which the projection functions leave as the modelview, and needs a matching
// PopTransform.
void PushTransform(float tx, float ty, float sx, float sy)
{
    FlushBatch();
    glPushMatrix();
    glTranslatef(tx, ty, 0.0f);
    glScalef(sx, sy, 0.0f);
}

void PopTransform()
{
    FlushBatch();
    glPopMatrix();
}

// Does not flush: vertices still waiting would be drawn under the new projection, so FlushBatch
// has to come first.
void SetVirtualProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    VirtualOrtho();
    glMatrixMode(GL_MODELVIEW);
}

void SetWindowProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, (double)screenWidth, (double)screenHeight, 0.0, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

static bool HaveBatch()
{
    assert(vertexBuffer && "drawing before InitGraphics or after FreeAllTextures");
    return vertexBuffer != nullptr;
}

// Runs before Append, which checks no bounds itself; the threshold must leave room for the whole
// shape.
static void CapacityFlush(int threshold)
{
    if (vertexCount >= threshold)
        FlushBatch();
}

// The reserved vertices count at once, so the caller must fill them before anything flushes.
static Vertex* Append(int count)
{
    Vertex* out = vertexBuffer + vertexCount;
    vertexCount += count;
    return out;
}

static void Put(Vertex& vertex, float x, float y, float u = 0.0f, float v = 0.0f)
{
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
}

// The order every rectangle uses: TL, TR, BL, TR, BL, BR, with the sprite
// corners' texture coordinates TL (u0, v0), TR (u1, v0), BL (u0, v1), BR (u1, v1).
static void PutQuad(Vertex* out, const float (&x)[4], const float (&y)[4], float u0, float u1, float v0, float v1)
{
    enum { kTL, kTR, kBL, kBR };
    // The two triangles share the diagonal from top right to bottom left.
    static const int kOrder[6] = {kTL, kTR, kBL, kTR, kBL, kBR};
    const float u[4] = {u0, u1, u0, u1};
    const float v[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 6; i++) {
        int corner = kOrder[i];
        Put(out[i], x[corner], y[corner], u[corner], v[corner]);
    }
}

// The first steps of every untextured shape: unbind, make room, take the colour.
static Vertex* BeginShape(int count, int threshold, Colour colour)
{
    UnbindTexture();
    if (!HaveBatch())
        return nullptr;
    CapacityFlush(threshold);
    if (colour != currentColour)
        SetColor(colour);
    // Reserved last, because each step above may flush and empty the array.
    return Append(count);
}

void FillRect(float x, float y, float w, float h, Colour colour)
{
    Vertex* out = BeginShape(6, kQuadFlushAt, colour);
    if (!out)
        return;
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    PutQuad(out, xs, ys, 0.0f, 0.0f, 0.0f, 0.0f);
    ResetColor();
}

void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour colour)
{
    Vertex* out = BeginShape(3, kTriangleFlushAt, colour);
    if (!out)
        return;
    Put(out[0], x0, y0);
    Put(out[1], x1, y1);
    Put(out[2], x2, y2);
    ResetColor();
}

void FillDisc(int segments, float cx, float cy, float r, Colour colour)
{
    if (segments <= 0)
        return;
    const float step = kTwoPi / (float)segments;
    for (int i = 0; i < segments; i++) {
        float a0 = (float)i * step;
        float a1 = (float)(i + 1) * step;
        // A fan about the centre. The sine is subtracted because y grows downwards, so the angle
        // runs anticlockwise on screen: 4 segments put the corners at right, top, left and bottom.
        FillTriangle(cx, cy, cx + cosf(a0) * r, cy - sinf(a0) * r, cx + cosf(a1) * r, cy - sinf(a1) * r, colour);
    }
}

void DrawLine(Vec2 a, Vec2 b, float halfWidth, Colour colour)
{
    Vertex* out = BeginShape(6, kQuadFlushAt, colour);
    if (!out)
        return;
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float length = sqrtf(dx * dx + dy * dy);
    // Points that coincide are not divided by their zero length; the quad then collapses and shows
    // nothing.
    if (length >= FLT_EPSILON) {
        dx /= length;
        dy /= length;
    }
    // The direction turned by a quarter, as long as halfWidth: from (0, 0) to (10, 0) with
    // halfWidth 2 the offset is (0, -2), and the quad spans y from -2 to 2.
    float ox = dy * halfWidth;
    float oy = -dx * halfWidth;
    Put(out[0], a.x - ox, a.y - oy);
    Put(out[1], b.x - ox, b.y - oy);
    Put(out[2], b.x + ox, b.y + oy);
    Put(out[3], a.x - ox, a.y - oy);
    Put(out[4], b.x + ox, b.y + oy);
    Put(out[5], a.x + ox, a.y + oy);
    ResetColor();
}

// Draws straight from the caller's arrays in the current colour. The flush keeps earlier shapes
// underneath, and count is the number of indices, so two triangles need 6.
void DrawIndexedTriangles(const float* xy, const uint16_t* indices, int count)
{
    FlushBatch();
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (boundTexture != -1) {
        glBindTexture(GL_TEXTURE_2D, 0);
        boundTexture = -1;
    }
    if (xy && indices && count > 0) {
        glVertexPointer(2, GL_FLOAT, 0, xy);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
        drawCallCount++;
    }
    // Points OpenGL back at the batch array; otherwise the next flush would read the caller's
    // positions.
    ResetBatchState();
}

// The steps every textured member shares before it appends its quad.
static Vertex* BeginTextured(int index)
{
    // Binding may flush, so it comes before the reservation. The colour is left alone, so sprites
    // take the current one.
    BindTexture(index);
    if (!HaveBatch())
        return nullptr;
    CapacityFlush(kQuadFlushAt);
    return Append(6);
}

// A sprite's quad from its local corners (l, t)..(r, b) turned by (c, s) about (x, y).
static void PutTurned(int index, float x, float y, float l, float t, float r, float b, float c, float s)
{
    const Texture& sprite = TextureAt(index);
    Vertex* out = BeginTextured(index);
    if (!out)
        return;
    const float px[4] = {l, r, l, r};
    const float py[4] = {t, t, b, b};
    float xs[4];
    float ys[4];
    for (int i = 0; i < 4; i++) {
        // With y growing downwards, a positive angle turns clockwise on screen: the local point
        // (1, 0) at a quarter turn lands below the origin.
        xs[i] = x + px[i] * c - py[i] * s;
        ys[i] = y + px[i] * s + py[i] * c;
    }
    PutQuad(out, xs, ys, sprite.u0, sprite.u1, sprite.v0, sprite.v1);
}

void DrawSprite(int index, float x, float y, float scaleX, float scaleY)
{
    if (index == -1)
        return;
    const Texture& sprite = TextureAt(index);
    Vertex* out = BeginTextured(index);
    if (!out)
        return;
    float sx = scaleX;
    // A scaleY of 0 means the same scale both ways.
    float sy = scaleY == 0.0f ? scaleX : scaleY;
    // The sprite's origin lands on (x, y): 32 wide with originX 16, scale 2 and x 100, it spans 68
    // to 132. A negative scale mirrors it about that point.
    float left = x - sprite.originX * sx;
    float top = y - sprite.originY * sy;
    float right = x + (sprite.width - sprite.originX) * sx;
    float bottom = y + (sprite.height - sprite.originY) * sy;
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    PutQuad(out, xs, ys, sprite.u0, sprite.u1, sprite.v0, sprite.v1);
}

void DrawSpriteRotated(int index, float x, float y, float angle, float scale)
{
    if (index == -1)
        return;
    const Texture& sprite = TextureAt(index);
    float l = -sprite.originX * scale;
    float r = (sprite.width - sprite.originX) * scale;
    float t = -sprite.originY * scale;
    float b = (sprite.height - sprite.originY) * scale;
    PutTurned(index, x, y, l, t, r, b, cosf(angle), sinf(angle));
}

// Takes the cosine and sine ready-made; a pair whose length is not 1 also scales the sprite.
void DrawSpriteOriented(int index, float x, float y, float c, float s)
{
    if (index == -1)
        return;
    const Texture& sprite = TextureAt(index);
    PutTurned(index, x, y, -sprite.originX, -sprite.originY, sprite.width - sprite.originX,
        sprite.height - sprite.originY, c, s);
}

void DrawTexturedRect(int index, float x, float y, float w, float h, float u0, float u1, float v0, float v1)
{
    // An index of -1 is not skipped as in the sprite calls: it draws a plain rectangle in the
    // current colour. The texture coordinates are used as given, so for a sprite on a page they
    // address the whole page.
    Vertex* out = BeginTextured(index);
    if (!out)
        return;
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    PutQuad(out, xs, ys, u0, u1, v0, v1);
}
