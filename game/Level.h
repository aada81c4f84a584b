#pragma once
// The model of one world cell: its road graph, road ends, lots, counters,
// meshes, stroke log and the list of its cars in the shared pool.
#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "game/AreaDef.h"
#include "game/RoadMesh.h"

struct Car;

const int kLayerCount = 3; // 0 the ground, 1 and 2 elevated
const float kNoRouteCost = 100000.0f; // route cost meaning "unreachable"
// Route cost of one design unit of link: the ticks it takes at 1.5 units per tick.
const float kLinkCostPerUnit = 0.6666667f;

struct RoadLink {
    int target = -1;
    Vec2 dir; // unit direction from source to target
    float angle = 0.0f; // atan2(dir.y, dir.x), radians
    float length = 0.0f;
    uint8_t active = 1;
    int cost = 0; // route weight; (int)(length * kLinkCostPerUnit) when made
};

struct RoadNode {
    float x = 0.0f;
    float y = 0.0f;
    int layer = 0;
    int reservedBy = -1; // car holding the node in the current interaction pass
    float reservedDist = 0.0f;
    int inDegree = 0;
    Vec2 inDir; // direction of the first link that arrived here
    std::vector<RoadLink> links; // links[0] is the main continuation
};

inline Vec2 NodePos(const RoadNode& n)
{
    return Vec2{n.x, n.y};
}

struct RoadEnd {
    int inNode = -1; // first node of lane 0, where this road's cars start
    int outNode = -1; // last node of lane 1, where cars bound here leave
    int waitingCars = 0;
    uint8_t connected[kRoadSlotCount] = {};
    Vec2 laneStart[2]; // lane 0 inbound, lane 1 outbound
    Vec2 laneEnd[2];
    int demandSum = 0;
    int neighbourCell = -1;
    float signX = 0.0f;
    float signY = 0.0f;
    int flashFrames = 0;
};

// A rectangle that roads must respect: a building, an object or the toolbar's place.
struct Lot {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int style = -1; // -1 for the toolbar's place
    uint8_t bridgeable = 0; // elevated roads may cross it
    int road = -1; // owning road end; -1 an object; -2 the toolbar's place
};

const int kLotObject = -1;
const int kLotToolbar = -2;

// Does the segment a-b cross an edge of the lot's rectangle.
bool SegmentCrossesRect(Vec2 a, Vec2 b, const Lot& lot);

// A link's direction, angle, length and length cost from its two nodes' positions.
void SetLinkGeometry(RoadLink& link, const RoadNode& from, const RoadNode& to);

class Level {
public:
    Level(int index, const AreaDef* area);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Road graph.
    int FindNodeNear(Vec2 point, float radius, bool requireNoIncoming, int layer, int exclude) const;
    int AddNode(Vec2 position, int layer);
    void AddLink(int from, int to);
    void RedirectLink(int node, int k, int newTarget);
    int SplitLinkAtCrossing(int layer, Vec2 a, Vec2 b);
    int ExtendRoad(int layer, Vec2 point);
    std::vector<int> FindPath(int start, int goal) const;
    void RecheckConnections();

    // Meshes, stroke log and lane stubs.
    void StrokePenUp(int layer);
    void StrokePoint(int layer, int node, int arrow);
    void ResetNetwork();
    // Adds one logged pair to the layer's mesh and shadow; node -1 lifts the pen.
    void ApplyStrokeToMeshes(int layer, int arrow, int node);

    // Slot k of the layout holds a road.
    bool HasRoad(int k) const;
    // The shares that the other present roads send toward road k.
    int InboundShare(int k) const;

    // Save file.
    void Save();
    bool Load();

    // Traffic.
    Car* SpawnCar(int fromRoad, int toRoad, bool fromNeighbour);
    bool SpawnCarFromNeighbour(int road, int fromCell, const Car& source);
    void ClearCars();
    void Update(int tick, float scale);

    // Road drawing tool (game/RoadDrawing.cpp).
    void Enter(bool slideIn);
    void TrackPointer();
    void PressField(Vec2 q);
    void BeginStroke(Vec2 q, int nearest);
    void DragStroke(int tick);
    void ReleaseField();
    void JoinStrokeEnd();
    void FindNewConnections();
    void ChangeLayer(int delta);
    void AddConcrete(int amount);
    void UpdateSystemCursor();

    // Measurement and scoring (game/Measurement.cpp).
    void StartMeasurement();
    void MeasurementStep();

    // Toolbar, keys and tutorial rules (game/Toolbar.cpp). UpdateOpenLevel is
    // the open level's part of Update, after the traffic.
    void UpdateOpenLevel(int tick);
    void HandlePress(Vec2 q);
    void HandleKeysAndRelease();
    void UpdateToolButtons();
    void ApplyIntroRules();

    // Scene drawing (game/LevelDraw.cpp) and the HUD above it (game/LevelHud.cpp).
    void Draw();
    void DrawLots(bool bridgeable, float scale);
    void DrawRoadLayer(int layer, bool drawShadow, float scale);
    void DrawCars(int layer, float scale);
    void DrawHighwaySigns();
    void DrawHud();
    // Where a lot's building sprite is tiled: the sprites' top-left corners, and
    // their scale as the return value (0 when the lot gets none).
    static float LotTiles(const Lot& lot, int spriteWidth, int cw, int ch, std::vector<Vec2>& corners);

    int index = 0; // world cell; names the save file
    int layoutSum = 0; // fingerprint of the layout, kept in the save file
    std::vector<RoadNode> nodes;
    const AreaDef* area = nullptr; // not owned
    RoadEnd roadEnds[kRoadSlotCount];
    int spawnRateIndex = 2;
    int firstCar = -1;
    std::vector<Lot> lots; // interior roads' buildings, objects, the toolbar's place last
    int roadCount = 0;
    int pairsLeft = 0;
    uint8_t networkComplete = 0;
    int concreteUsed = 0;
    int efficiency = -1; // -1 none or jammed
    int jamFrames = 0;
    RoadMesh layerMeshes[kLayerCount];
    RoadMesh shadowMeshes[kLayerCount - 1];
    std::vector<int16_t> strokeLog;
    uint8_t isActive = 0;
    uint8_t rushHour = 0;
    uint8_t busyRoads = 0;
    uint8_t noRamps = 0;
    float hudX = 0.0f;
    float hudY = 0.0f;
    int hudSlide = 0;
    int targetEfficiency = 0;
    uint8_t goalReached = 0;
    int goalFrames = 300;

    // The constructor's set-up of one road end by its place.
    void SetupHorizontalEdgeRoad(int k, bool bottom, int centre, bool swap, bool signFlag);
    void SetupVerticalEdgeRoad(int k, bool right, int centre, bool swap, bool signFlag);
    void SetupInteriorRoad(int k, int outSide, int inSide, int style, const Lot& rectangle);

private:
    void SetupCornerRoad(int k, int cornerX, int cornerY, bool swap);
};
