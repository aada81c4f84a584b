// The road graph of a level: nodes on three layers joined by one-way links,
// junctions where strokes cross, and the route search that cars and the
// connectivity check share.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/Window.h"
#include "game/Direction.h"
#include "game/Level.h"
#include "game/RoadTool.h"

const float kEndSnap = 4.0f; // a crossing this close to a link's end reuses that end node
const float kMinSplitDistance = 0.001f; // a crossing at the segment's own start is no crossing
const float kMinJunctionDistance = 0.1f; // nor one at the node being drawn from
const float kFarAway = 100000.0f; // design units; farther than anything in a level
const size_t kStackReserve = 1000;
const size_t kRouteReserve = 100;
// Label improvements per node the label-correcting search may make before the
// heap search takes over: a network without cycles needs at most a few.
const long long kCorrectionsPerNode = 1;

// A link crossed by a segment: its source node, its place in that node's list,
// and the crossing point.
struct Crossing {
    int node = -1;
    int link = -1;
    Vec2 at;
};

static float Length(Vec2 d)
{
    return std::sqrt(d.x * d.x + d.y * d.y);
}

void SetLinkGeometry(RoadLink& link, const RoadNode& from, const RoadNode& to)
{
    link.dir = UnitDirection(Vec2{to.x - from.x, to.y - from.y}, &link.length);
    link.angle = std::atan2(link.dir.y, link.dir.x);
    link.cost = (int)(link.length * kLinkCostPerUnit);
}

// Where segment a-b meets segment p-(p+s): the parameters along both, false when
// they are parallel.
static bool Intersect(Vec2 a, Vec2 b, Vec2 p, Vec2 s, float* alongEdge, float* alongSegment)
{
    Vec2 r = {b.x - a.x, b.y - a.y};
    Vec2 q = {a.x - p.x, a.y - p.y};
    float den = s.y * r.x - s.x * r.y;
    if (den == 0.0f)
        return false;
    *alongEdge = (q.y * r.x - q.x * r.y) / den;
    *alongSegment = (q.y * s.x - q.x * s.y) / den;
    return true;
}

static bool InUnit(float t)
{
    return t >= 0.0f && t <= 1.0f;
}

// Of the links that counts(source, target) accepts, the one that segment a-b
// crosses nearest to a, more than minDistance from a.
template <typename Counts>
static Crossing NearestCrossing(const std::vector<RoadNode>& nodes, Vec2 a, Vec2 b, float minDistance, Counts counts)
{
    Crossing best;
    float bestDist = kFarAway;
    for (int n = 0; n < (int)nodes.size(); n++) {
        const RoadNode& from = nodes[n];
        for (int k = 0; k < (int)from.links.size(); k++) {
            const RoadNode& to = nodes[from.links[k].target];
            if (!counts(n, to))
                continue;
            float t, u;
            if (!Intersect(a, b, NodePos(from), Vec2{to.x - from.x, to.y - from.y}, &t, &u) || !InUnit(t) || !InUnit(u))
                continue;
            const Vec2 p = {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
            const float dist = Length(Vec2{a.x - p.x, a.y - p.y});
            if (dist > minDistance && dist < bestDist) {
                bestDist = dist;
                best.node = n;
                best.link = k;
                best.at = p;
            }
        }
    }
    return best;
}

bool SegmentCrossesRect(Vec2 a, Vec2 b, const Lot& lot)
{
    const float X = (float)lot.x, Y = (float)lot.y;
    const float R = (float)(lot.x + lot.w), B = (float)(lot.y + lot.h);
    if ((X > a.x && X > b.x) || (a.x >= R && b.x >= R) || (Y > a.y && Y > b.y) || (a.y >= B && b.y >= B))
        return false;
    // Top, left, right, bottom.
    const Vec2 edgeStart[4] = {{X, Y}, {X, Y}, {R, Y}, {X, B}};
    const Vec2 edgeStep[4] = {{R - X, 0.0f}, {0.0f, B - Y}, {0.0f, B - Y}, {R - X, 0.0f}};
    for (int i = 0; i < 4; i++) {
        float t, u;
        if (Intersect(a, b, edgeStart[i], edgeStep[i], &t, &u) && InUnit(t) && InUnit(u))
            return true;
    }
    return false;
}

int Level::FindNodeNear(Vec2 point, float radius, bool requireNoIncoming, int layer, int exclude) const
{
    int best = -1;
    float bestDist = 0.0f;
    const float limit = radius * radius;
    for (int i = 0; i < (int)nodes.size(); i++) {
        const RoadNode& n = nodes[i];
        if (requireNoIncoming && n.inDegree > 0)
            continue;
        if (i == exclude || i == exclude - 1)
            continue;
        if (layer != -1 && n.layer != layer)
            continue;
        float dx = n.x - point.x, dy = n.y - point.y;
        float dist = dx * dx + dy * dy;
        if (dist >= limit)
            continue;
        // A higher layer wins whatever its distance: the elevated road is the one seen on top.
        if (best == -1 || dist < bestDist || n.layer > nodes[best].layer) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

int Level::AddNode(Vec2 position, int layer)
{
    RoadNode node;
    node.x = position.x;
    node.y = position.y;
    node.layer = layer;
    nodes.push_back(node);
    return (int)nodes.size() - 1;
}

void Level::AddLink(int from, int to)
{
    const int count = (int)nodes.size();
    assert(from >= 0 && from < count && to >= 0 && to < count && "AddLink between nodes that exist");
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    for (const RoadLink& link : nodes[from].links)
        if (link.target == to)
            return;
    const int main = nodes[from].links.empty() ? -1 : nodes[from].links[0].target;
    // A node whose main continuation climbs never gets a link down.
    if (main != -1 && nodes[main].layer > nodes[to].layer)
        return;

    RoadLink link;
    link.target = to;
    link.active = 1;
    SetLinkGeometry(link, nodes[from], nodes[to]);
    if (main != -1 && nodes[main].layer < nodes[to].layer) {
        // A link that climbs becomes the main continuation in place of the old one.
        nodes[from].links[0] = link;
        nodes[main].inDegree -= 1;
        TriggerRipple(NodePos(nodes[from]), 1);
        RecheckConnections();
    } else {
        nodes[from].links.push_back(link);
    }

    RoadNode& target = nodes[to];
    if (target.inDegree == 0)
        target.inDir = link.dir;
    target.inDegree += 1;
}

void Level::RedirectLink(int node, int k, int newTarget)
{
    const int count = (int)nodes.size();
    assert(node >= 0 && node < count && k >= 0 && k < (int)nodes[node].links.size() && newTarget >= 0 &&
        newTarget < count && "RedirectLink of a link that exists");
    if (node < 0 || node >= count || k < 0 || k >= (int)nodes[node].links.size() || newTarget < 0 || newTarget >= count)
        return;
    RoadLink& link = nodes[node].links[k];
    nodes[link.target].inDegree -= 1;
    link.target = newTarget;
    link.active = 1;
    SetLinkGeometry(link, nodes[node], nodes[newTarget]);
    nodes[newTarget].inDegree += 1;
}

int Level::SplitLinkAtCrossing(int layer, Vec2 a, Vec2 b)
{
    const Crossing c = NearestCrossing(
        nodes, a, b, kMinSplitDistance, [&](int n, const RoadNode&) { return layer == -1 || nodes[n].layer == layer; });
    if (c.node == -1)
        return -1;
    const int target = nodes[c.node].links[c.link].target;
    if (Length(Vec2{c.at.x - nodes[c.node].x, c.at.y - nodes[c.node].y}) < kEndSnap)
        return c.node;
    if (Length(Vec2{c.at.x - nodes[target].x, c.at.y - nodes[target].y}) < kEndSnap)
        return target;
    const int m = AddNode(c.at, nodes[c.node].layer);
    AddLink(m, target);
    RedirectLink(c.node, c.link, m);
    return m;
}

int Level::ExtendRoad(int layer, Vec2 p)
{
    if (drawNode < 0 || drawNode >= (int)nodes.size())
        return -1;
    if (p.x < 0.0f || p.x >= (float)virtualWidth || p.y < 0.0f || p.y >= (float)virtualHeight)
        return -1;
    const Vec2 a = NodePos(nodes[drawNode]);
    // Elevated roads pass over bridgeable lots; nothing passes through the others.
    for (const Lot& lot : lots)
        if ((!lot.bridgeable || layer == 0) && SegmentCrossesRect(a, p, lot))
            return -1;

    const Crossing c = NearestCrossing(nodes, a, p, kMinJunctionDistance,
        [&](int n, const RoadNode& to) { return n != drawNode && to.layer == layer; });
    if (c.node != -1) {
        // The road ends at the junction and the stroke continues from it.
        const int target = nodes[c.node].links[c.link].target;
        const int m = AddNode(c.at, layer);
        AddLink(m, target);
        RedirectLink(c.node, c.link, m);
        AddLink(drawNode, m);
        TriggerRipple(c.at, 0);
        junctionNode = m;
        return m;
    }
    const int m = AddNode(p, layer);
    AddLink(drawNode, m);
    return m;
}

// Scratch of the heap search, kept from query to query so that it allocates
// only when a network grows.
struct RouteScratch {
    std::vector<float> dist;
    std::vector<int> prev;
    std::vector<uint8_t> settled;
    std::vector<int> heap; // nodes, cheapest first, a binary heap on dist
    std::vector<int> heapAt; // a node's place in heap, -1 outside it
    std::vector<int> stack;
};
static RouteScratch routeScratch;

// The label-correcting search, depth first: a node's last link, when it improves
// its target, is followed at once, other improved targets wait on the stack;
// paths not cheaper than the goal's are pruned. Of equally cheap routes it
// keeps the one it reaches first, which is the rule every route follows.
// False, with no route, once it has improved more than budget labels.
static bool LabelCorrectingRoute(
    const std::vector<RoadNode>& nodes, int start, int goal, long long budget, std::vector<int>& route)
{
    route.clear();
    const int count = (int)nodes.size();
    std::vector<float>& dist = routeScratch.dist;
    std::vector<int>& prev = routeScratch.prev;
    std::vector<int>& stack = routeScratch.stack;
    dist.assign((size_t)count, kNoRouteCost);
    prev.assign((size_t)count, -1);
    stack.clear();
    stack.reserve(kStackReserve);
    dist[start] = 0.0f;
    int cur = start;
    bool popNext = false;
    for (;;) {
        if (popNext) {
            if (stack.empty())
                break;
            cur = stack.back();
            stack.pop_back();
        }
        popNext = true;
        const std::vector<RoadLink>& links = nodes[cur].links; // cur changes only after its last link
        const int n = (int)links.size();
        for (int i = 0; i < n; i++) {
            const int t = links[i].target;
            const float nd = dist[cur] + (float)links[i].cost;
            if (dist[t] > nd && dist[goal] > nd) {
                if (--budget < 0)
                    return false;
                dist[t] = nd;
                prev[t] = cur;
                if (i == n - 1) {
                    cur = t;
                    popNext = false;
                } else {
                    stack.push_back(t);
                }
            }
        }
    }

    route.reserve(kRouteReserve);
    // The walk is bounded by the node count so that no damaged cost can make it circle.
    for (int node = goal; prev[node] != -1 && (int)route.size() < count; node = prev[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return true;
}

// Puts node into the heap or moves it up after its cost fell.
static void HeapRaise(RouteScratch& s, int node)
{
    int at = s.heapAt[node];
    if (at == -1) {
        at = (int)s.heap.size();
        s.heap.push_back(node);
    }
    const float d = s.dist[node];
    while (at > 0) {
        const int up = (at - 1) / 2;
        const int other = s.heap[up];
        if (!(d < s.dist[other]))
            break;
        s.heap[at] = other;
        s.heapAt[other] = at;
        at = up;
    }
    s.heap[at] = node;
    s.heapAt[node] = at;
}

// Takes the cheapest node out of the heap.
static int HeapPop(RouteScratch& s)
{
    const int top = s.heap[0];
    s.heapAt[top] = -1;
    const int last = s.heap.back();
    s.heap.pop_back();
    const int size = (int)s.heap.size();
    if (size == 0)
        return top;
    const float d = s.dist[last];
    int at = 0;
    for (;;) {
        int child = 2 * at + 1;
        if (child >= size)
            break;
        if (child + 1 < size && s.dist[s.heap[child + 1]] < s.dist[s.heap[child]])
            child += 1;
        if (!(s.dist[s.heap[child]] < d))
            break;
        s.heap[at] = s.heap[child];
        s.heapAt[s.heap[at]] = at;
        at = child;
    }
    s.heap[at] = last;
    s.heapAt[last] = at;
    return top;
}

// The same route in time proportional to a heap search. The label-correcting
// search's cost labels are whole numbers below kNoRouteCost, exact in float, so
// a heap search finds the same cheapest costs. Labels it sets on the way that
// are not final never lead to a final one, and the final ones arrive in the
// order of its depth-first walk over the links that give them; replaying that
// walk picks its route among equal ones. That holds while no weight is
// negative and every link out of a node no dearer than the goal costs
// something; false leaves the answer to the label-correcting search.
static bool HeapRoute(const std::vector<RoadNode>& nodes, int start, int goal, std::vector<int>& route)
{
    const size_t count = nodes.size();
    RouteScratch& s = routeScratch;
    s.dist.resize(count);
    s.prev.resize(count);
    s.settled.resize(count);
    s.heapAt.resize(count);
    for (size_t n = 0; n < count; n++) {
        for (const RoadLink& link : nodes[n].links)
            if (link.cost < 0)
                return false;
        s.dist[n] = kNoRouteCost;
        s.settled[n] = 0;
        s.heapAt[n] = -1;
    }
    s.heap.clear();

    s.dist[start] = 0.0f;
    HeapRaise(s, start);
    float goalCost = kNoRouteCost;
    bool freeLink = false;
    // Every node as cheap as the goal is settled, for the check below.
    while (!s.heap.empty() && s.dist[s.heap[0]] <= goalCost) {
        const int u = HeapPop(s);
        const float d = s.dist[u];
        s.settled[u] = 1;
        if (u == goal)
            goalCost = d;
        for (const RoadLink& link : nodes[u].links) {
            freeLink = freeLink || link.cost == 0;
            const float nd = d + (float)link.cost;
            if (nd < s.dist[link.target]) {
                s.dist[link.target] = nd;
                HeapRaise(s, link.target);
            }
        }
    }
    route.clear();
    if (goalCost == kNoRouteCost)
        return true;
    if (freeLink)
        return false;

    // The walk over the links that give settled nodes their final cost; a node
    // is taken the first time one does, and marked by leaving the settled set.
    s.settled[start] = 0;
    s.stack.clear();
    s.stack.push_back(start);
    while (!s.stack.empty()) {
        const int u = s.stack.back();
        s.stack.pop_back();
        const float d = s.dist[u];
        for (const RoadLink& link : nodes[u].links) {
            const int t = link.target;
            if (s.settled[t] && d + (float)link.cost == s.dist[t]) {
                s.settled[t] = 0;
                s.prev[t] = u;
                s.stack.push_back(t);
            }
        }
    }
    route.reserve(kRouteReserve);
    for (int node = goal; node != start && route.size() < count; node = s.prev[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return true;
}

std::vector<int> Level::FindPath(int start, int goal) const
{
    std::vector<int> route;
    const int count = (int)nodes.size();
    if (start < 0 || start >= count || goal < 0 || goal >= count)
        return route;
    // Most networks are nearly free of cycles, and there the label-correcting
    // search ends long before a heap search would; where it starts correcting
    // labels over and over, the heap search takes over.
    if (LabelCorrectingRoute(nodes, start, goal, (long long)count * kCorrectionsPerNode, route))
        return route;
    if (HeapRoute(nodes, start, goal, route))
        return route;
    LabelCorrectingRoute(nodes, start, goal, LLONG_MAX, route);
    return route;
}

void Level::RecheckConnections()
{
    for (int i = 0; i < kRoadSlotCount; i++) {
        if (!HasRoad(i))
            continue;
        RoadEnd& from = roadEnds[i];
        for (int j = 0; j < kRoadSlotCount; j++) {
            if (!HasRoad(j) || !from.connected[j])
                continue;
            if (!FindPath(from.inNode, roadEnds[j].outNode).empty())
                continue;
            from.connected[j] = 0;
            if (i != j && area->entries[i].share[j] > 0) {
                pairsLeft += 1;
                networkComplete = 0;
            }
        }
    }
}
