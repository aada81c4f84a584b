/*
 * These tests check how a Level is written to disk and read back. Some draw a network, save it and
 * compare the reloaded Level with the drawn one. The others write hand-made bytes through
 * FileFields, with one or two fields altered, and check what Load accepts, rejects or derives. The
 * fixture redirects the global saveDir to a temporary folder, so Save, Load and the test helpers
 * meet at one file per cell number. Cases that follow a rejected Load call ResetNetwork before
 * using the level, because a failed Load can leave half-read state behind.
 */
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "LevelFixture.h"
#include "RoundTripLevels.h"
#include "TempDir.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "game/LevelFile.h"
#include "game/StrokeLog.h"
#include "platform/FileSystem.h"

namespace {

// Cell number of the level under test. It picks the file name, so two levels built with kCell
// share one file, while kCell + 1 gets a file of its own.
const int kCell = 40;

std::string ReadFile(const std::string& path)
{
    // The platform call returns a buffer that the caller owns, released with free once its bytes
    // are copied. A missing file and an empty one both come back as an empty string, so a test
    // that depends on the file being there has to check for that separately.
    size_t size = 0;
    void* data = PlatformReadWholeFile(path, &size);
    if (!data)
        return std::string();
    std::string bytes((const char*)data, size);
    free(data);
    return bytes;
}

// A level file put together field by field, so each case can break one field.
struct FileFields {
    struct Link {
        int32_t target;
        uint8_t active;
    };
    // linkCount stands last so that brace lists can leave it out and keep its default. As with
    // nodeCount, -2 means the real count, which leaves -1 free as a bad value to write.
    struct Node {
        float x, y;
        int32_t layer;
        std::vector<Link> links;
        int32_t linkCount = -2;
    };
    // One record per road of the area, in road order. Bytes writes no road count, so a reader has
    // to take the number of records from the level's own area. With one record too few, the stroke
    // bytes get read as a road.
    struct Road {
        int32_t inNode, outNode;
        uint8_t connected[7];
    };

    uint32_t version = 3;
    uint8_t goalReached = 0;
    int32_t layoutSum = 7;
    std::vector<Node> nodes;
    int32_t nodeCount = -2; // -2: the real count
    std::vector<Road> roads;
    // Pairs of a head and a node index. The head holds the layer and, through StrokeHead, an
    // arrow; a node index of -1 lifts the pen. The length counts single values, not pairs, so it
    // must be even.
    std::vector<int16_t> log;
    int32_t strokeCount = -2; // -2: the real count

    std::string Bytes() const
    {
        std::string out;
        // Fields are appended one at a time because the structs carry padding: a Link takes 8
        // bytes in memory but 5 in the file, and a Road 16 against 15. Writing whole structs would
        // shift everything after the first record.
        auto put = [&out](const void* p, size_t n) { out.append((const char*)p, n); };
        // OlderVersionIsWrittenBackAsCurrent compares a file written by Level with these bytes, so
        // each constant here must be a value that comes back unchanged after loading.
        const int32_t width = 960, height = 640, pairsLeft = 1, concrete = 12, efficiency = 150;
        const uint8_t complete = 0;
        put(&version, 4);
        put(&width, 4);
        put(&height, 4);
        put(&layoutSum, 4);
        put(&pairsLeft, 4);
        put(&complete, 1);
        put(&concrete, 4);
        put(&efficiency, 4);
        put(&goalReached, 1);
        // An overridden count changes just the number written; the records that follow are still
        // the real ones. That is how a case makes the count disagree with the contents.
        const int32_t n = nodeCount == -2 ? (int32_t)nodes.size() : nodeCount;
        put(&n, 4);
        for (const Node& node : nodes) {
            put(&node.x, 4);
            put(&node.y, 4);
            put(&node.layer, 4);
            const int32_t l = node.linkCount == -2 ? (int32_t)node.links.size() : node.linkCount;
            put(&l, 4);
            for (const Link& link : node.links) {
                put(&link.target, 4);
                put(&link.active, 1);
            }
        }
        for (const Road& road : roads) {
            put(&road.inNode, 4);
            put(&road.outNode, 4);
            put(road.connected, 7);
        }
        const int32_t s = strokeCount == -2 ? (int32_t)log.size() : strokeCount;
        put(&s, 4);
        for (int16_t v : log)
            put(&v, 2);
        return out;
    }
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "FileFields writes fields in memory order");

// Road 0 sends to road 1 and receives nothing, so it has no outbound lane and
// road 1 no inbound one: three nodes in a row from road 0 to road 1.
AreaDef TwoRoadArea()
{
    AreaBuilder b;
    // Shares belongs to road 0, the road added just before it: nothing to itself and 100 to road
    // 1.
    b.Road(0, 5, 0).Shares({0, 100}).Road(1, 0, 4);
    return b.def;
}

FileFields TwoRoadFile()
{
    FileFields f;
    // Three nodes 16 apart on layer 0, linked 0 -> 1 -> 2, both links active. The whole file is
    // 142 bytes: 30 of header, 4 + 48 + 10 for nodes and links, 30 for the roads and 4 + 16 for
    // the log.
    f.nodes = {{0, 0, 0, {{1, 1}}}, {16, 0, 0, {{2, 1}}}, {32, 0, 0, {}}};
    // Road 0 sends, so it needs its inbound node 0 and may leave the outbound one at -1. Road 1
    // receives and is the mirror case, with outbound node 2.
    f.roads = {{0, -1, {0, 1}}, {-1, 2, {}}};
    // Four pairs: pen up, then nodes 0, 1 and 2. Index 2 is therefore the head for node 0, index 3
    // its node, and index 4 the head for node 1; the cases below edit the log by these positions.
    f.log = {0, -1, 0, 0, 0, 1, 0, 2};
    return f;
}

} // namespace

class LevelFileTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // saveDir is global, so it is put back in TearDown for whatever test runs next. The temp
        // member is constructed before SetUp and destroyed after TearDown, so the folder exists
        // for as long as saveDir names it.
        savedSaveDir = saveDir;
        saveDir = temp.path;
    }
    void TearDown() override
    {
        saveDir = savedSaveDir;
        LevelFixture::TearDown();
    }
    // Follows the current saveDir at each call, whereas WriteFile goes to temp whatever saveDir
    // says. The name WriteFile builds, 040.lev for kCell, has to match the one LevelFilePath
    // gives, or Load would not find the bytes.
    std::string Path() const { return LevelFilePath(kCell); }
    void WriteFile(const std::string& bytes) { temp.Write(StringFormat("%03d.lev", kCell), bytes); }

    TempDir temp;
    std::string savedSaveDir;
};

// Compares exactly, without tolerance, since meshes rebuilt from the same log should come out bit
// for bit equal. The size checks must be ASSERTs because memcmp and the arrow loop rely on them; a
// failure there leaves this helper only, and the calling test goes on.
static void ExpectSameMesh(const RoadMesh& a, const RoadMesh& b, const char* what)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << what;
    EXPECT_EQ(memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vec2)), 0) << what;
    EXPECT_EQ(a.indices, b.indices) << what;
    ASSERT_EQ(a.arrows.size(), b.arrows.size()) << what;
    for (size_t i = 0; i < a.arrows.size(); ++i) {
        const RoadArrow &p = a.arrows[i], &q = b.arrows[i];
        EXPECT_TRUE(p.x == q.x && p.y == q.y && p.c == q.c && p.s == q.s && p.variant == q.variant)
            << what << " arrow " << i;
    }
    EXPECT_EQ(a.pointCount, b.pointCount) << what;
}

TEST_F(LevelFileTest, RoundTripKeepsGraphConnectionsCountersAndMeshes)
{
    const AreaDef def = RoundTripArea();
    Level& drawn = Build(def, kCell);
    DrawRoundTripNetwork(drawn);
    // These two checks make sure the network has an arrow on the top layer and a shadow above the
    // lowest. Otherwise the mesh comparisons below could pass on empty meshes.
    ASSERT_FALSE(drawn.layerMeshes[2].arrows.empty());
    ASSERT_FALSE(drawn.shadowMeshes[1].vertices.empty());
    drawn.Save();

    // Same cell, so this level reads the file just saved. The first level is still used after this
    // second Build, so the fixture must keep earlier levels alive and in place.
    Level& read = Build(def, kCell);
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.pairsLeft, drawn.pairsLeft);
    EXPECT_EQ(read.networkComplete, drawn.networkComplete);
    EXPECT_EQ(read.concreteUsed, drawn.concreteUsed);
    EXPECT_EQ(read.efficiency, drawn.efficiency);
    EXPECT_EQ(read.goalReached, drawn.goalReached);
    ASSERT_EQ(read.nodes.size(), drawn.nodes.size());
    for (size_t i = 0; i < drawn.nodes.size(); ++i) {
        const RoadNode &a = drawn.nodes[i], &b = read.nodes[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.layer == b.layer && a.inDegree == b.inDegree) << i;
        EXPECT_TRUE(a.inDir.x == b.inDir.x && a.inDir.y == b.inDir.y) << i;
        ASSERT_EQ(a.links.size(), b.links.size()) << i;
        for (size_t k = 0; k < a.links.size(); ++k) {
            const RoadLink &p = a.links[k], &q = b.links[k];
            EXPECT_TRUE(p.target == q.target && p.active == q.active && p.length == q.length && p.angle == q.angle &&
                p.dir.x == q.dir.x && p.dir.y == q.dir.y)
                << i << "/" << k;
            // Measured costs are not kept: every link is back to its length cost.
            EXPECT_EQ(q.cost, (int)(q.length * 0.6666667f)) << i << "/" << k;
        }
    }
    for (int k = 0; k < kRoadSlotCount; ++k) {
        EXPECT_EQ(read.roadEnds[k].inNode, drawn.roadEnds[k].inNode) << k;
        EXPECT_EQ(read.roadEnds[k].outNode, drawn.roadEnds[k].outNode) << k;
        EXPECT_EQ(memcmp(read.roadEnds[k].connected, drawn.roadEnds[k].connected, kRoadSlotCount), 0) << k;
    }
    EXPECT_EQ(read.strokeLog, drawn.strokeLog);
    for (int l = 0; l < kLayerCount; ++l)
        ExpectSameMesh(read.layerMeshes[l], drawn.layerMeshes[l], "layer");
    for (int l = 0; l < kLayerCount - 1; ++l)
        ExpectSameMesh(read.shadowMeshes[l], drawn.shadowMeshes[l], "shadow");

    // Saving what was read gives the same file back.
    const std::string first = ReadFile(Path());
    read.Save();
    EXPECT_EQ(ReadFile(Path()), first);
}

TEST_F(LevelFileTest, AcceptsOnlySoundFiles)
{
    using Edit = std::function<void(FileFields&)>;
    struct Case {
        const char* name;
        Edit edit;
        bool accepted;
    } cases[] = {
        {"as written", [](FileFields&) {}, true},
        {"S within 5 N", [](FileFields& f) { f.log.resize(14, 0); }, true},
        // Re-traced roads log pairs without nodes; such a log is the player's network.
        {"S above 5 N", [](FileFields& f) { f.log.resize(40, 0); }, true},
        {"S = 0", [](FileFields& f) { f.log.clear(); }, false},
        {"S negative", [](FileFields& f) { f.strokeCount = -4; }, false},
        {"S odd", [](FileFields& f) { f.log.push_back(0); }, false},
        {"S beyond the file", [](FileFields& f) { f.strokeCount = 10; }, false},
        {"stroke layer 3", [](FileFields& f) { f.log[2] = 3; }, false},
        {"stroke arrow on layer 2", [](FileFields& f) { f.log[2] = StrokeHead(2, 4); }, true},
        {"stroke node at N", [](FileFields& f) { f.log[3] = 3; }, false},
        {"stroke node below pen-up", [](FileFields& f) { f.log[1] = -2; }, false},
        {"N negative", [](FileFields& f) { f.nodeCount = -1; }, false},
        {"N beyond the file", [](FileFields& f) { f.nodeCount = 1000000; }, false},
        {"link count negative", [](FileFields& f) { f.nodes[0].linkCount = -1; }, false},
        {"link count beyond the file", [](FileFields& f) { f.nodes[2].linkCount = 1 << 28; }, false},
        {"link target at N", [](FileFields& f) { f.nodes[1].links[0].target = 3; }, false},
        {"link target negative", [](FileFields& f) { f.nodes[1].links[0].target = -1; }, false},
        {"node x not a number", [](FileFields& f) { f.nodes[1].x = NAN; }, false},
        {"node y infinite", [](FileFields& f) { f.nodes[2].y = -INFINITY; }, false},
        {"node far outside the level", [](FileFields& f) { f.nodes[0].x = 3e38f; }, false},
        {"node layer 3", [](FileFields& f) { f.nodes[1].layer = 3; }, false},
        {"node layer negative", [](FileFields& f) { f.nodes[1].layer = -1; }, false},
        {"road node at N", [](FileFields& f) { f.roads[0].inNode = 3; }, false},
        {"no inbound node on a road that sends", [](FileFields& f) { f.roads[0].inNode = -1; }, false},
        {"no outbound node on a road that receives", [](FileFields& f) { f.roads[1].outNode = -1; }, false},
        {"road node below -1", [](FileFields& f) { f.roads[1].inNode = -2; }, false},
        {"a road record missing", [](FileFields& f) { f.roads.pop_back(); }, false},
        {"any version", [](FileFields& f) { f.version = 77; }, true},
    };
    const AreaDef def = TwoRoadArea();
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so a rejection comes from that edit alone; the unedited
        // first case proves that the base file loads.
        FileFields fields = TwoRoadFile();
        c.edit(fields);
        WriteFile(fields.Bytes());
        Level& level = Build(def, kCell);
        EXPECT_EQ(level.Load(), c.accepted) << c.name;
    }
}

TEST_F(LevelFileTest, RejectsEveryFileThatEndsEarly)
{
    const std::string whole = TwoRoadFile().Bytes();
    const AreaDef def = TwoRoadArea();
    // Runs from an empty file up to one that lacks just its final byte, so a cut falls inside
    // every field in turn.
    for (size_t length = 0; length < whole.size(); ++length) {
        WriteFile(whole.substr(0, length));
        Level level(kCell, &def);
        EXPECT_FALSE(level.Load()) << length;
    }
    // No file was written for this cell, which covers the missing file as opposed to the short
    // one.
    Level missing(kCell + 1, &def);
    EXPECT_FALSE(missing.Load());
}

TEST_F(LevelFileTest, StrokeCountAgainstTenNodes)
{
    AreaDef empty = {};
    // 60 is more than five values per node, as a log that re-traced roads holds.
    struct Case {
        int values;
        // 50 is exactly five values for each of the ten nodes. 60 passes too, so 51 fails for
        // being odd, not for being above 50.
        bool accepted;
    } cases[] = {{50, true}, {51, false}, {60, true}};
    for (const Case& c : cases) {
        FileFields fields;
        for (int i = 0; i < 10; ++i)
            fields.nodes.push_back({16.0f * i, 0, 0, {}});
        fields.log.assign(c.values, 0);
        WriteFile(fields.Bytes());
        Level level(kCell, &empty);
        EXPECT_EQ(level.Load(), c.accepted) << c.values;
    }
}

TEST_F(LevelFileTest, NodeCountLimitOfTheStrokeLog)
{
    AreaDef empty = {};
    for (int count : {kMaxStrokeNodes, kMaxStrokeNodes + 1}) {
        FileFields fields;
        fields.nodes.assign(count, {1, 2, 0, {}});
        // The one logged index is the highest valid one at the limit and stays in range with one
        // node more. The node count is thus all that differs between the two rounds.
        fields.log = {0, (int16_t)(kMaxStrokeNodes - 1)};
        WriteFile(fields.Bytes());
        Level level(kCell, &empty);
        EXPECT_EQ(level.Load(), count == kMaxStrokeNodes) << count;
    }
}

TEST_F(LevelFileTest, LayerThreeRejectedAfterTheLinksWereDerived)
{
    FileFields fields = TwoRoadFile();
    // The bad head belongs to node 1, in the middle of the log, and the log follows the nodes in
    // the file. Load has by then stored the nodes and worked out lengths and in-degrees, and the
    // checks show they remain after it returns false.
    fields.log[4] = 3;
    WriteFile(fields.Bytes());
    const AreaDef def = TwoRoadArea();
    Level& level = Build(def, kCell);
    EXPECT_FALSE(level.Load());
    ASSERT_EQ(level.nodes.size(), 3u);
    EXPECT_FLOAT_EQ(level.nodes[0].links[0].length, 16.0f);
    EXPECT_EQ(level.nodes[2].inDegree, 1);
}

TEST_F(LevelFileTest, RejectedFileKeepsTheGoal)
{
    FileFields fields = TwoRoadFile();
    fields.goalReached = 1;
    // An empty log is enough to get the file rejected, while goalReached sits in the header and
    // has been read by then.
    fields.log.clear();
    WriteFile(fields.Bytes());
    const AreaDef def = TwoRoadArea();
    Level& level = Build(def, kCell);
    ASSERT_FALSE(level.Load());
    level.ResetNetwork();
    EXPECT_EQ(level.goalReached, 1);
    // The file held 150 for efficiency and 12 for concrete, so -1 and 0 show that ResetNetwork
    // dropped the rejected file's counters and spared only the goal.
    EXPECT_EQ(level.efficiency, -1);
    EXPECT_EQ(level.concreteUsed, 0);
    EXPECT_EQ(level.nodes.size(), 18u); // the stubs of both roads
}

TEST_F(LevelFileTest, OlderVersionIsWrittenBackAsCurrent)
{
    FileFields fields = TwoRoadFile();
    fields.version = 2;
    WriteFile(fields.Bytes());
    const AreaDef def = TwoRoadArea();
    Level& level = Build(def, kCell);
    // The test makes no call to Save, so the rewritten file checked below has to come from Load
    // itself.
    ASSERT_TRUE(level.Load());
    // The same file but for the version and the level's own fingerprint.
    fields.version = levelFileVersion;
    fields.layoutSum = level.layoutSum;
    EXPECT_EQ(ReadFile(Path()), fields.Bytes());
}

TEST_F(LevelFileTest, IncomingDirectionComesFromTheFirstLinkInNodeOrder)
{
    FileFields fields = TwoRoadFile();
    fields.nodes[1].y = 12; // 1 -> 2 now runs (0.8, -0.6)
    fields.nodes[0].links.push_back({2, 1}); // 0 -> 2 runs (1, 0) and is read first
    WriteFile(fields.Bytes());
    const AreaDef def = TwoRoadArea();
    Level& level = Build(def, kCell);
    ASSERT_TRUE(level.Load());
    // Both links count towards the in-degree, but only the first sets the direction. If the last
    // one won, inDir would be (0.8, -0.6) instead.
    EXPECT_EQ(level.nodes[2].inDegree, 2);
    EXPECT_FLOAT_EQ(level.nodes[2].inDir.x, 1.0f);
    EXPECT_FLOAT_EQ(level.nodes[2].inDir.y, 0.0f);
}

TEST_F(LevelFileTest, ArrowOnNodeZeroIsDropped)
{
    FileFields fields = TwoRoadFile();
    fields.log[2] = StrokeHead(0, 1); // the pair that logs node 0
    fields.log[4] = StrokeHead(0, 1); // node 1: its arrow stands on node 0
    WriteFile(fields.Bytes());
    const AreaDef def = TwoRoadArea();
    Level& level = Build(def, kCell);
    ASSERT_TRUE(level.Load());
    // Two heads ask for an arrow and one is left. An arrow stands on the node before the one it is
    // logged with; node 0 has none before it, so its arrow goes. The survivor lies at x 0, where
    // node 0 is, not at node 1's 16.
    ASSERT_EQ(level.layerMeshes[0].arrows.size(), 1u);
    EXPECT_FLOAT_EQ(level.layerMeshes[0].arrows[0].x, 0.0f);
    EXPECT_FLOAT_EQ(level.layerMeshes[0].arrows[0].c, 0.25f);
}

TEST_F(LevelFileTest, EmptyNetworkIsRejectedAndLaidOutAgain)
{
    AreaBuilder b;
    // Without Shares neither road sends anything, so ResetNetwork lays no stubs and the stroke log
    // stays empty. Load refuses such a file, and the reset that follows gives the same empty
    // network again.
    b.Road(0, 5, 0).Road(1, 0, 4);
    Level& saved = Build(b.def, kCell);
    saved.ResetNetwork();
    saved.Save();
    Level& read = Build(b.def, kCell);
    EXPECT_FALSE(read.Load());
    read.ResetNetwork();
    EXPECT_TRUE(read.nodes.empty());
    EXPECT_TRUE(read.strokeLog.empty());
}

TEST_F(LevelFileTest, FailedSaveLeavesTheOldFile)
{
    const AreaDef def = RoundTripArea();
    Level& level = Build(def, kCell);
    level.ResetNetwork();
    level.Save();
    const std::string before = ReadFile(Path());
    ASSERT_FALSE(before.empty());

    DrawRoundTripNetwork(level);
    // The twin is saved under another cell to learn how large the drawn network's file is, without
    // touching the old file of kCell.
    Level& twin = Build(def, kCell + 1);
    DrawRoundTripNetwork(twin);
    twin.Save();
    const size_t newSize = ReadFile(LevelFilePath(kCell + 1)).size();
    ASSERT_GT(newSize, before.size());
    // A disk that fills up halfway through the new contents.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // fails with an error instead, which is the case Save has to handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. It applies to
    // every file the process writes, hence it covers this one Save and is lifted before anything
    // is checked.
    limited.rlim_cur = newSize / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    level.Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(Path()), before);
    // The new contents go to a .tmp file beside the real one, and a failed save must not leave it
    // lying around.
    EXPECT_FALSE(PlatformFileReadable(Path() + ".tmp"));
    Level& read = Build(def, kCell);
    EXPECT_TRUE(read.Load());
    // Zero concrete identifies the network saved right after the reset, not the drawn one.
    EXPECT_EQ(read.concreteUsed, 0);

    // A save folder that is gone: nothing written, nothing lost.
    saveDir = temp.path + "missing/";
    level.Save();
    // Restored before the check, because Path() would otherwise point into the folder that does
    // not exist.
    saveDir = temp.path;
    EXPECT_EQ(ReadFile(Path()), before);
}
