/*
 * Finds a cheapest route, for link costs of zero or more, by lowering node costs until no link
 * helps. FindPath follows a node's last link at once and stacks the others, then walks prev back
 * from the goal. The route leaves out the start and is empty for a bad index or an unreachable
 * goal.
 */
#pragma once
// The route search as it was before the heap search was put in front of it:
// label-correcting, depth first. The tests' reference for identical routes.
#include <algorithm>
#include <vector>

#include "game/Level.h"

namespace reference {

inline std::vector<int> FindPath(const std::vector<RoadNode>& nodes, int start, int goal)
{
    std::vector<int> route;
    const int count = (int)nodes.size();
    if (start < 0 || start >= count || goal < 0 || goal >= count)
        return route;
    std::vector<float> dist((size_t)count, kNoRouteCost);
    std::vector<int> prev((size_t)count, -1);
    std::vector<int> stack;
    stack.reserve(1000);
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
        const std::vector<RoadLink>& links = nodes[cur].links;
        const int n = (int)links.size();
        for (int i = 0; i < n; i++) {
            const int t = links[i].target;
            const float nd = dist[cur] + (float)links[i].cost;
            // Strict tests keep the first of two equal routes and prune whatever can't beat the
            // goal's cost so far. With links 0-1 at 5, 0-2 at 2 and 2-1 at 1, node 1 first costs
            // 5, then 3 through node 2.
            if (dist[t] > nd && dist[goal] > nd) {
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
    route.reserve(100);
    // The start has no prev, which ends the walk; the size test bounds it.
    for (int node = goal; prev[node] != -1 && (int)route.size() < count; node = prev[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return route;
}

} // namespace reference
