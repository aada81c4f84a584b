// The road drawing tool: the player's strokes become nodes and one-way links,
// charged as concrete and logged so that the meshes grow and a save replays them.
#include <SDL.h>

#include <cmath>

#include "base/Window.h"
#include "game/CarSpawn.h"
#include "game/Direction.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "input/Input.h"
#include "sound/SoundEffects.h"

namespace {

const float kNodeSpacing = 20.0f; // design units between a stroke's nodes
const float kPressRadius = 20.0f; // a press picks up a node this close
const float kResumeRadius = 21.0f; // a press this close to the dozer resumes its stroke
const float kSnapRadius = 15.0f; // the dozer closes into a road's first node this close
const float kFollowRadius = 6.0f; // a step this close to the road's next node follows the road
const float kCrossingLookBack = 25.0f; // a fresh stroke starts on a road crossed this far behind the press
const float kJoinLookAhead = 25.0f; // a release joins a road crossed this far ahead
const float kJoinRadius = 13.34f; // or the road of a node this close to the dozer
const float kLastStepMin = 4.0f; // a release lays a last node at the dozer when this far
const int kPaveTicks = 4; // ticks between two paving sounds
const float kPavePitchPerLayer = 0.1f; // elevated paving sounds higher
const int kConcreteFlashFrames = 10; // the meter's flash; at or past this it is idle
const int kSignFlashIdle = 10; // a road sign's flash counter at rest
const int kMessageFrames = 240; // four seconds at 60 frames
// Pointer smoothing weights; the pair as tuned, deliberately not thirds.
const float kSmoothNew = 0.333f;
const float kSmoothOld = 0.667f;

Vec2 Pos(const Level& level, int n)
{
    return Vec2{level.nodes[n].x, level.nodes[n].y};
}

float Distance(Vec2 a, Vec2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

int FirstTarget(const Level& level, int n)
{
    const std::vector<RoadLink>& links = level.nodes[n].links;
    return links.empty() ? -1 : links[0].target;
}

bool ValidNode(const Level& level, int n)
{
    return n >= 0 && n < (int)level.nodes.size();
}

bool LotContains(const Lot& lot, Vec2 q)
{
    return (float)lot.x <= q.x && q.x < (float)(lot.x + lot.w) && (float)lot.y <= q.y && q.y < (float)(lot.y + lot.h);
}

// The way the stroke was heading into node n: from the node below it, zero at node 0.
Vec2 HeadingInto(const Level& level, int n)
{
    if (n <= 0)
        return Vec2{0.0f, 0.0f};
    const Vec2 a = Pos(level, n - 1), b = Pos(level, n);
    float len = 0.0f;
    return UnitDirection(Vec2{b.x - a.x, b.y - a.y}, &len);
}

// The node below n leads into it, so a strip restarted at n begins one node earlier.
bool LeadInApplies(const Level& level, int n)
{
    return n > 0 && FirstTarget(level, n - 1) == n;
}

void LeadIn(Level& level, int n, int layer)
{
    if (LeadInApplies(level, n))
        level.StrokePoint(layer, n - 1, 0);
}

void RestartStrip(Level& level, int n, int layer)
{
    level.StrokePenUp(layer);
    LeadIn(level, n, layer);
    level.StrokePoint(layer, n, 0);
}

// A strip still open on the layer would run on from its last point to the
// next one logged there, drawing a road that is not in the graph.
void PenUpIfOpen(Level& level, int layer)
{
    if (level.layerMeshes[layer].pointCount > 0)
        level.StrokePenUp(layer);
}

void EndStroke()
{
    strokeActive = false;
    dragging = false;
}

// One node of a drag at p on the drag layer, which a crossing may change.
// False when the stroke took to the road it met and stops stepping this tick.
bool DragStep(Level& level, Vec2 p, Vec2 dir, int& layer, int tick)
{
    std::vector<RoadNode>& nodes = level.nodes;
    if (drawNode == -1) {
        const Vec2 behind = {pressPos.x - dir.x * kCrossingLookBack, pressPos.y - dir.y * kCrossingLookBack};
        const int n = level.SplitLinkAtCrossing(-1, p, behind);
        if (n != -1) {
            drawNode = n;
            layer = currentLayer = nodes[n].layer;
            TriggerRipple(Pos(level, n), 0);
            PenUpIfOpen(level, layer);
        } else {
            // On the ground only a ramp down that found no room leaves the strip open.
            if (layer > 0)
                level.StrokePenUp(layer);
            else
                PenUpIfOpen(level, layer);
            drawNode = level.AddNode(pressPos, layer);
        }
        level.StrokePoint(layer, drawNode, 0);
    }

    if (ValidNode(level, junctionNode) && !nodes[junctionNode].links.empty()) {
        const int j = nodes[junctionNode].links[0].target;
        if (Distance(p, Pos(level, j)) < kFollowRadius) {
            drawNode = junctionNode = j;
            level.StrokePenUp(layer);
            if (nodes[j].links.empty() && j > 0)
                level.StrokePoint(layer, j - 1, 0);
            level.StrokePoint(layer, j, 0);
            return false;
        }
    }
    junctionNode = -1;

    const int l = nodes[drawNode].layer;
    if (l < layer) {
        nodes[drawNode].layer = layer;
        level.StrokePenUp(layer);
        if (LeadInApplies(level, drawNode)) {
            level.StrokePoint(layer, drawNode - 1, 0);
        } else {
            for (int i = 0; i < (int)nodes.size(); i++)
                if (FirstTarget(level, i) == drawNode)
                    level.StrokePoint(layer, i, 0);
        }
        level.StrokePoint(layer, drawNode, 0);
    } else if (l > layer) {
        RestartStrip(level, drawNode, layer);
    }

    const int prev = drawNode;
    drawNode = level.ExtendRoad(layer, p);
    if (drawNode == -1) {
        EndStroke();
        PlaySample(kSoundHitwall, 100, 1.0f, 0);
        TriggerRipple(cursorPos, 1);
    } else {
        level.AddConcrete(layer + 1);
        // The second node after a branch shows which way the new road runs.
        if (nodes[prev].links.size() > 1)
            arrowCountdown = 2;
        arrowCountdown -= 1;
        level.StrokePoint(layer, drawNode, arrowCountdown == 0 ? layer + 2 : 0);
        if (tick >= lastPaveTick + kPaveTicks) {
            PlaySample(kSoundPave2, 100, 1.0f + kPavePitchPerLayer * (float)layer, 0);
            lastPaveTick = tick;
        }
    }
    nodesThisPress += 1;
    tapPending = false;
    return true;
}

} // namespace

void Level::Enter(bool slideIn)
{
    isActive = 1;
    hudSlide = slideIn ? (int)cellHeight : 0;
    jamFrames = 0;
    spawnRateIndex = kOpenSpawnRate;
    for (RoadEnd& road : roadEnds)
        road.flashFrames = kSignFlashIdle;
    drawNode = -1;
    lastPaveTick = 0;
    concreteFlash = kConcreteFlashFrames;
    speedSum = 0.0f;
    samples = 0;
    simState = Editing;
    dragging = false;
    strokeActive = false;
    tapPending = false;
    selectedSign = -1;
    pressedToolButton = -1;
    altMenuOpen = false;
    cursorPos = Vec2{(float)(virtualWidth / 2), (float)(virtualHeight / 2)};
    hudVisible = index != kIntroCell || concreteUsed > 0;
    currentLayer = 0;
    rippleFrame = -1;
}

void Level::TrackPointer()
{
    const Vec2 p = {input.pointerX[0], input.pointerY[0]};
    if (input.pointerPressed[0])
        smoothedPointer = p;
    else
        smoothedPointer =
            Vec2{p.x * kSmoothNew + smoothedPointer.x * kSmoothOld, p.y * kSmoothNew + smoothedPointer.y * kSmoothOld};
    // Leaving the field lets go of the road, whatever the button does.
    if (p.x < 0.0f || p.x >= (float)virtualWidth || p.y < 0.0f || p.y >= (float)virtualHeight) {
        input.pointerPressed[0] = 0;
        input.pointerDown[0] = 0;
        input.pointerReleased[0] = 1;
    }
}

void Level::PressField(Vec2 q)
{
    if (concreteUsed >= kConcreteCapacity)
        return;
    const Lot* hit = nullptr;
    for (const Lot& lot : lots) {
        if (LotContains(lot, q)) {
            hit = &lot;
            break;
        }
    }
    pressPos = q;
    const int nearest = FindNodeNear(q, kPressRadius, false, -1, -1);
    // Over a bridgeable lot a stroke may only begin on a road already above it.
    const bool refused = hit != nullptr && (!hit->bridgeable || nearest == -1 || nodes[nearest].layer == 0);
    const bool resume = strokeActive && (smallScreenMode || (!refused && Distance(q, cursorPos) < kResumeRadius));
    if (resume) {
        pressPos = cursorPos;
        tapPending = true;
    } else if (refused) {
        return;
    } else {
        BeginStroke(q, nearest);
    }
    dragging = true;
    dragOffset = Vec2{q.x - cursorPos.x, q.y - cursorPos.y};
}

void Level::BeginStroke(Vec2 q, int nearest)
{
    PlaySample(kSoundPlacedozer, 75, 1.0f, 0);
    cursorPos = q;
    tapPending = false;
    strokeActive = true;
    nodesThisPress = 0;
    drawNode = -1;
    junctionNode = -1;
    currentLayer = 0;
    if (!ValidNode(*this, nearest) || nodes[nearest].inDegree <= 0) {
        StrokePenUp(0);
        return;
    }
    int n = nearest;
    // Picked up just short of a road's dead end, the stroke carries on from the end.
    for (const RoadLink& link : nodes[nearest].links) {
        if (nodes[link.target].links.empty()) {
            n = link.target;
            break;
        }
    }
    drawNode = n;
    currentLayer = nodes[n].layer;
    RestartStrip(*this, n, currentLayer);
    cursorPos = Pos(*this, n);
    TriggerRipple(cursorPos, 0);
    junctionNode = n;
}

void Level::DragStroke(int tick)
{
    if (!dragging)
        return;
    if (!ValidNode(*this, drawNode))
        drawNode = -1;
    cursorPos = Vec2{smoothedPointer.x - dragOffset.x, smoothedPointer.y - dragOffset.y};
    int layer = currentLayer;
    if (input.pointerDown[1] && currentLayer < kLayerCount - 1 && !noRamps)
        layer = currentLayer + 1;

    if (drawNode != -1) {
        const int b = FindNodeNear(cursorPos, kSnapRadius, true, -1, -1);
        // A stroke end that no link reaches is no road to close into.
        if (b != -1 && b != drawNode) {
            AddLink(drawNode, b);
            const int bl = nodes[b].layer;
            const int next = FirstTarget(*this, b);
            if (bl == layer) {
                if (nodes[drawNode].layer != layer)
                    RestartStrip(*this, drawNode, bl);
            } else {
                StrokePenUp(bl);
                if (drawNode > 0)
                    StrokePoint(bl, drawNode - 1, 0);
                StrokePoint(bl, drawNode, 0);
                currentLayer = bl;
            }
            StrokePoint(bl, b, 0);
            if (next != -1)
                StrokePoint(bl, next, 0);
            AddConcrete(layer + 1);
            EndStroke();
            drawNode = -1;
            TriggerRipple(Pos(*this, b), 0);
            return;
        }
    }

    // An elevated stroke let down onto a lot has nowhere to land.
    if (layer == 0 && drawNode != -1 && nodes[drawNode].layer > 0) {
        for (const Lot& lot : lots) {
            if (LotContains(lot, cursorPos)) {
                EndStroke();
                drawNode = -1;
                return;
            }
        }
    }

    const Vec2 base = drawNode != -1 ? Pos(*this, drawNode) : pressPos;
    float len = 0.0f;
    const Vec2 dir = UnitDirection(Vec2{cursorPos.x - base.x, cursorPos.y - base.y}, &len);
    float first = kNodeSpacing;
    if (input.pointerReleased[0] && len >= kLastStepMin)
        first = len;
    for (float distance = first; distance <= len && dragging; distance += kNodeSpacing) {
        const Vec2 p = {base.x + dir.x * distance, base.y + dir.y * distance};
        if (!DragStep(*this, p, dir, layer, tick))
            break;
    }
}

void Level::ReleaseField()
{
    if (nodesThisPress != 0) {
        JoinStrokeEnd();
    } else if (smallScreenMode && tapPending) {
        // A tap that laid nothing moves the dozer there instead.
        const int nearest = FindNodeNear(smoothedPointer, kPressRadius, false, -1, -1);
        pressPos = smoothedPointer;
        BeginStroke(smoothedPointer, nearest);
    }
    dragging = false;
    if (tapPending)
        strokeActive = false;
    if (!networkComplete)
        FindNewConnections();
}

void Level::JoinStrokeEnd()
{
    if (!ValidNode(*this, drawNode))
        return;
    const Vec2 dir = HeadingInto(*this, drawNode);
    const Vec2 a = Pos(*this, drawNode);
    // A link from the stroke's end to itself would be no road at all, so the
    // end itself is never a target.
    int n = SplitLinkAtCrossing(currentLayer, a, Vec2{a.x + dir.x * kJoinLookAhead, a.y + dir.y * kJoinLookAhead});
    if (n == drawNode)
        n = -1;
    if (n == -1) {
        const int m = FindNodeNear(cursorPos, kJoinRadius, false, currentLayer, drawNode);
        if (m != -1)
            n = FirstTarget(*this, m);
    }
    if (n == -1 || n == drawNode)
        return;
    AddLink(drawNode, n);
    TriggerRipple(Pos(*this, n), 0);
    const int nl = nodes[n].layer;
    if (nl != currentLayer) {
        PenUpIfOpen(*this, nl);
        StrokePoint(nl, drawNode, 0);
    }
    StrokePoint(nl, n, 0);
    strokeActive = false;
    drawNode = -1;
}

void Level::FindNewConnections()
{
    for (int i = 0; i < kRoadSlotCount; i++) {
        if (!HasRoad(i))
            continue;
        RoadEnd& from = roadEnds[i];
        for (int j = 0; j < kRoadSlotCount; j++) {
            if (!HasRoad(j) || from.connected[j] || from.inNode == -1 || roadEnds[j].outNode == -1)
                continue;
            if (FindPath(from.inNode, roadEnds[j].outNode).empty())
                continue;
            from.connected[j] = 1;
            if (i == j || area->entries[i].share[j] <= 0)
                continue;
            pairsLeft -= 1;
            const bool completes = pairsLeft == 0;
            if (completes) {
                networkComplete = 1;
                spawnRateIndex = kOpenSpawnRate;
                if (roadCount > 2) {
                    statusMessage = "network complete.";
                    PlaySample(kSoundCoolgong, 100, 1.0f, 0);
                } else {
                    statusMessage.clear();
                }
                messageTimer = kMessageFrames;
            }
            // A car shows off each new connection; the last one has the gong instead,
            // except in the intro level, whose every connection gets its car.
            if (!completes || index == kIntroCell) {
                SpawnCar(i, j, false);
                roadEnds[j].flashFrames = 0;
            }
        }
    }
}

void Level::ChangeLayer(int delta)
{
    const int target = currentLayer + delta;
    if (!ValidNode(*this, drawNode) || target < 0 || target >= kLayerCount)
        return;
    const Vec2 heading = HeadingInto(*this, drawNode);
    const Vec2 d = {heading.x * kNodeSpacing, heading.y * kNodeSpacing};
    StrokePenUp(currentLayer);
    currentLayer = target;
    StrokePenUp(currentLayer);
    StrokePoint(currentLayer, drawNode, 0);
    if (currentLayer > nodes[drawNode].layer)
        nodes[drawNode].layer = currentLayer;

    const Vec2 a = Pos(*this, drawNode);
    const Vec2 firstPoint = {a.x + d.x, a.y + d.y};
    drawNode = ExtendRoad(currentLayer, firstPoint);
    if (drawNode != -1) {
        StrokePoint(currentLayer, drawNode, 0);
        cursorPos = firstPoint;
    }
    const Vec2 secondPoint = {firstPoint.x + d.x, firstPoint.y + d.y};
    drawNode = ExtendRoad(currentLayer, secondPoint);
    if (drawNode != -1) {
        StrokePoint(currentLayer, drawNode, 0);
        cursorPos = secondPoint;
    }
    AddConcrete(currentLayer + 1);
}

void Level::AddConcrete(int amount)
{
    concreteUsed += amount;
    if (concreteUsed >= kConcreteCapacity) {
        statusMessage = "out of concrete.";
        messageTimer = kMessageFrames;
        EndStroke();
        PlaySample(kSoundHitwall, 100, 1.0f, 0);
    }
    if (concreteFlash >= kConcreteFlashFrames)
        concreteFlash = 0;
}

void Level::UpdateSystemCursor()
{
    const int shown = SDL_ShowCursor(SDL_QUERY);
    if (shown == SDL_ENABLE && dragging)
        SDL_ShowCursor(SDL_DISABLE);
    else if (shown == SDL_DISABLE && !dragging)
        SDL_ShowCursor(SDL_ENABLE);
}
