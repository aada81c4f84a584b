// Sections: constants and tables; small helpers; geometry of road ends and lots;
// the loader's rules; parsing; the design rules; the file; the dump.
#include "tools/world/WorldText.h"

#include "base/ByteStream.h"
#include "game/LevelLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Converts a square world of level cells between readable text and the packed binary file, and
// checks it. ParseWorldText splits each line into words, lets ParseHead and ParseOptions fill a
// zeroed entry, and stores it only if the loader's fault check accepts it. CheckWorldDesign then
// applies stricter rules cell by cell, reporting with the source positions that the parser
// recorded. EncodeAreasFile and DecodeAreasFile handle the binary form, and DumpWorldText writes
// cells back as text. The parsing and checking passes append to a shared error list and report
// success by comparing its length before and after.
static_assert(sizeof(AreaEntry) == 17, "an entry is 17 packed bytes in the file");
// Cells are copied to and from the file as raw memory, so padding or a new field would shift all
// the data after it; these two checks stop the build instead.
static_assert(sizeof(AreaDef) == 272, "a cell is 272 bytes in the file");

// Named after what the sprite page draws for each style.
const char* const kStyleNames[kStyleCount] = {"water", "wheat", "house", "offices", "trees", "tower", "factory",
    "cottage", "flats", "shop", "warehouse", "park", "carpark", "mall", "barn", "orchard", "townhall", "hospital",
    "fuel", "school", "bales", "garden", "pines", "sunflowers", "football", "towers", "terrace", "hotel", "vineyard",
    "quarry", "railway", "square", "city", "studio"};

// Level geometry in design units (960 x 640, grid of 16 x 10 cells of 60 x 64).
const int kLevelWidth = 960;
const int kLevelHeight = 640;
const int kColumnWidth = kLevelWidth / kGridColumns;
const int kRowHeight = kLevelHeight / kGridRows;
const int kLaneClearance = 8; // units a lane's inner point keeps from any lot

// The index is the side number held in a building's outSide and inSide: 0 top, 1 right, 2 bottom,
// 3 left.
static const char* const kSideNames[4] = {"top", "right", "bottom", "left"};

// The order matters. The first four values index kCornerNames, the first eight index kPlaceInfo,
// and comparing with kCornerBottomRight is how the code tests for a corner. kNoPlace has to stay
// after the rest and must not be used as an index.
enum Place {
    kCornerTopLeft,
    kCornerTopRight,
    kCornerBottomLeft,
    kCornerBottomRight,
    kTopEdge,
    kBottomEdge,
    kLeftEdge,
    kRightEdge,
    kNoPlace
};

// Bit 0 of the index means right and bit 1 means bottom; ParseHead works out a corner's grid
// square from these bits.
static const char* const kCornerNames[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};

// Mirror of each place as seen from the neighbouring cell, and the step to that cell.
struct PlaceInfo {
    // Where the twin road must stand in its own cell.
    Place mirror;
    int dRow, dColumn;
};
// Rows follow the order of Place. A road on the right edge, for example, leads one column on and
// must meet a road on that cell's left edge.
static const PlaceInfo kPlaceInfo[8] = {
    {kCornerBottomRight, -1, -1},
    {kCornerBottomLeft, -1, 1},
    {kCornerTopRight, 1, -1},
    {kCornerTopLeft, 1, 1},
    {kBottomEdge, -1, 0},
    {kTopEdge, 1, 0},
    {kRightEdge, 0, -1},
    {kLeftEdge, 0, 1},
};

// Map signs of the world map: the lot of a cell that acts as a button, and the
// style that draws it.
struct MapSignRule {
    // The lot is a position in the list LotsOf returns, not an entry slot, so adding a building in
    // a lower slot moves the sign to another number.
    int cell, lot, style;
};
static const MapSignRule kMapSigns[] = {{32, 0, 24}, {56, 1, 25}, {35, 0, 33}};

// The world map forbids ramps in these cells: water there would cut roads apart.
static const int kCellsWithoutRamps[] = {10, 30, 63, 65};

// ---------------------------------------------------------------------------
// Small helpers

static AreaEntry& EntryOf(AreaDef& area, int e)
{
    return area.entries[e];
}

static const AreaEntry& EntryOf(const AreaDef& area, int e)
{
    return area.entries[e];
}

// True for a non-empty entry without the interior bit, such as kind 1; kind 0 marks an empty slot.
static bool IsRoadEdgeKind(const AreaEntry& a)
{
    return a.kind != 0 && (a.kind & kKindInterior) == 0;
}

// Looks at the kind alone, and an object can pass as well, so callers that mean a road building
// also check that the slot is below kRoadSlotCount.
static bool IsBuilding(const AreaEntry& a)
{
    return a.kind != 0 && (a.kind & kKindInterior) != 0;
}

// The place of a road without the building bit, in the order the level decides it.
static Place PlaceOf(int x, int y)
{
    // Corners must be tested before edges, because a corner also meets an edge's condition: x 15,
    // y 0 is the top-right corner, not the top edge. A two-wide road at x 14 still counts as a top
    // edge road, since only its first square is looked at.
    if (x == 0 && y == 0)
        return kCornerTopLeft;
    if (x == kGridColumns - 1 && y == 0)
        return kCornerTopRight;
    if (x == 0 && y == kGridRows - 1)
        return kCornerBottomLeft;
    if (x == kGridColumns - 1 && y == kGridRows - 1)
        return kCornerBottomRight;
    if (y == 0)
        return kTopEdge;
    if (y == kGridRows - 1)
        return kBottomEdge;
    if (x == 0)
        return kLeftEdge;
    if (x == kGridColumns - 1)
        return kRightEdge;
    return kNoPlace;
}

// The percent a road sends: the shares in its own entry, counted only toward slots that are
// present. Shares toward absent roads are left out here and reported by CheckTraffic.
static int ShareRowSum(const AreaDef& area, int road)
{
    int sum = 0;
    for (int j = 0; j < kRoadSlotCount; ++j)
        if (EntryOf(area, j).kind != 0)
            sum += EntryOf(area, road).share[j];
    return sum;
}

// The percent a road receives, gathered from the other entries: if road 0 sends it 40 and road 1
// sends it 30, the sum is 70.
static int ShareColumnSum(const AreaDef& area, int road)
{
    int sum = 0;
    for (int i = 0; i < kRoadSlotCount; ++i)
        if (EntryOf(area, i).kind != 0)
            sum += EntryOf(area, i).share[road];
    return sum;
}

// Builds the start of a message, such as "world.txt:12: cell 5: road 2: ". An entry of -1 means
// the cell as a whole, and an empty where leaves out the file position.
static std::string Describe(const std::string& where, int cell, int entry)
{
    std::string s = where.empty() ? std::string() : where + ": ";
    s += "cell " + std::to_string(cell);
    if (entry >= 0)
        s += (entry < kRoadSlotCount ? ": road " : ": object ") + std::to_string(entry);
    return s + ": ";
}

// ---------------------------------------------------------------------------
// Geometry

struct Rect {
    // Top-left corner and size in design units, not in grid squares.
    int x = 0, y = 0, w = 0, h = 0;
    // Stays -1 for the toolbar, so it matches no real style.
    int style = -1;
    int entry = -1; // -1 the toolbar's place
};

struct Point {
    float x = 0, y = 0;
};

// Grows the rectangle by the margin on each side and tests strictly, so a point exactly at the
// margin is outside. With x 120, w 60 and margin 8, the x range is 112 to 188, both ends excluded.
static bool InsideRect(const Point& p, const Rect& r, float margin)
{
    return p.x > r.x - margin && p.x < r.x + r.w + margin && p.y > r.y - margin && p.y < r.y + r.h + margin;
}

// Rectangles that merely share an edge do not overlap, so one ending at x 60 and one starting at x
// 60 may stand side by side.
static bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Carries the entry slot along, because the position in a list of lots no longer tells which entry
// a lot came from.
static Rect RectOf(const AreaEntry& a, int entry)
{
    Lot lot = EntryRect(a, kLevelWidth, kLevelHeight);
    Rect r;
    r.x = lot.x;
    r.y = lot.y;
    r.w = lot.w;
    r.h = lot.h;
    r.style = a.style;
    r.entry = entry;
    return r;
}

// Buildings in road order, then objects in slot order, as the level lists its lots.
static std::vector<Rect> LotsOf(const AreaDef& area)
{
    std::vector<Rect> lots;
    for (int k = 0; k < kRoadSlotCount; ++k)
        if (IsBuilding(EntryOf(area, k)))
            lots.push_back(RectOf(EntryOf(area, k), k));
    for (int e = kRoadSlotCount; e < kAreaEntryCount; ++e)
        if (EntryOf(area, e).kind & kKindObjectLot)
            lots.push_back(RectOf(EntryOf(area, e), e));
    return lots;
}

// Where the level puts its toolbar.
static Rect ToolbarOf(const AreaDef& area)
{
    // Four columns by one row at the bottom: 240 x 64 units with its top at y 576. The entry stays
    // -1, which CheckReachable uses to tell the bar from a lot.
    Rect bar;
    bar.x = ToolbarColumn(area) * kColumnWidth;
    bar.y = kLevelHeight - kRowHeight;
    bar.w = 4 * kColumnWidth;
    bar.h = kRowHeight;
    return bar;
}

// The points where the player meets a road end: where its inbound lane ends
// and its outbound lane starts (the inner ends of an edge road's lanes, the
// outer ends of a building's).
static std::vector<Point> LaneMeetingPoints(const AreaEntry& a)
{
    // Lane 0 is the inbound one and lane 1 the outbound one. When RoadLanes gives no lanes the
    // result is empty, and the callers' loops simply do nothing.
    Vec2 start[2], end[2];
    if (!RoadLanes(a, kLevelWidth, kLevelHeight, start, end))
        return {};
    return {Point{end[0].x, end[0].y}, Point{start[1].x, start[1].y}};
}

// ---------------------------------------------------------------------------
// The loader's rules

// Exactly the game's loader's rule, which looks at present entries only.
static void CheckEntryLoadable(
    const AreaEntry& a, int entry, const std::string& prefix, std::vector<std::string>& errors)
{
    // A null result means the entry is acceptable; otherwise it is the message text.
    if (const char* fault = AreaEntryFault(a, entry))
        errors.push_back(prefix + fault);
}

// Checks a bare table that has no source positions, so messages name just the cell and slot. The
// areas must hold size * size cells. A wrong size is reported, yet the entries are still checked.
bool CheckLoadable(const AreaDef* areas, int size, std::vector<std::string>& errors)
{
    size_t before = errors.size();
    if (size != kWorldSide)
        errors.push_back("the world's side is " + std::to_string(size) + ", the game needs 9");
    for (int c = 0; c < size * size; ++c)
        for (int e = 0; e < kAreaEntryCount; ++e)
            CheckEntryLoadable(EntryOf(areas[c], e), e, Describe("", c, e), errors);
    return errors.size() == before;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// The words of one line with a reading position. Only the first failure is added to the error
// list; the flag then stays set, so later steps may go on reading without piling up follow-on
// messages. The error list is borrowed and must be set before anything can fail.
struct LineReader {
    std::vector<std::string> tokens;
    size_t next = 0;
    std::string prefix;
    std::vector<std::string>* errors = nullptr;
    bool failed = false;

    bool AtEnd() const { return next >= tokens.size(); }
    // Has no bounds check; call AtEnd first.
    const std::string& Peek() const { return tokens[next]; }

    void Fail(const std::string& message)
    {
        if (!failed)
            errors->push_back(prefix + message);
        failed = true;
    }

    // At the end of the line it returns an empty string with failed set, so a caller may compare
    // the result first and look at the flag later.
    std::string Word(const char* what)
    {
        if (AtEnd()) {
            Fail(std::string("expected ") + what + " at the end of the line");
            return std::string();
        }
        return tokens[next++];
    }

    // Both limits are allowed values. The output is written only on success, so a caller's default
    // survives a failure. A line that had already failed also gives false, which lets a chain of
    // calls stop by itself.
    bool Int(const char* what, int lo, int hi, int& value)
    {
        std::string t = Word(what);
        if (failed)
            return false;
        char* end = nullptr;
        // strtol holds a number too big for a long at the limit of the type, so it fails the range
        // test below instead of wrapping round.
        long v = std::strtol(t.c_str(), &end, 10);
        // An empty word has to be tested by itself, since it leaves end at a zero byte. Otherwise
        // a non-zero *end catches both "abc" and "12a".
        if (t.empty() || *end != 0) {
            Fail(std::string("expected ") + what + ", found \"" + t + "\"");
            return false;
        }
        if (v < lo || v > hi) {
            Fail(std::string(what) + " " + t + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
            return false;
        }
        value = int(v);
        return true;
    }

    // Turns a side's name into its index in kSideNames; the output is left alone on failure.
    bool Side(int& value)
    {
        std::string t = Word("a side (top, right, bottom, left)");
        if (failed)
            return false;
        for (int s = 0; s < 4; ++s)
            if (t == kSideNames[s]) {
                value = s;
                return true;
            }
        Fail("\"" + t + "\" is not a side (top, right, bottom, left)");
        return false;
    }
};

} // namespace

// Every byte zero: what an entry holds before anything is said about it.
static AreaEntry ZeroEntry()
{
    AreaEntry a;
    // DumpWorldText compares entries with this one by memcmp, so the bytes themselves must be zero
    // and not just the named fields.
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    return a;
}

// The casts keep only a byte, so callers must pass values in -128..127; those read from the text
// have been limited by LineReader::Int.
static void SetRect(AreaEntry& a, int x, int y, int w, int h)
{
    a.x = int8_t(x);
    a.y = int8_t(y);
    a.w = int8_t(w);
    a.h = int8_t(h);
}

// The entry's head: what it is and where it stands.
static bool ParseHead(LineReader& in, const std::string& head, int& slot, AreaEntry& a)
{
    a = ZeroEntry();
    // Zero would name road 0 as the partner, so the absence of one has to be set explicitly.
    a.partner = kNoPartner;
    int x = 0, y = 0, w = 0, h = 0;
    if (head == "road") {
        if (!in.Int("a road slot", 0, kRoadSlotCount - 1, slot))
            return false;
        std::string place = in.Word("a place (corner, top, bottom, left, right, building)");
        // The kind for an edge road; the building form below replaces it with 3.
        a.kind = 1;
        if (place == "corner") {
            std::string which = in.Word("a corner");
            int c = 0;
            while (c < 4 && which != kCornerNames[c])
                ++c;
            if (c == 4) {
                in.Fail("\"" + which + "\" is not a corner (top-left, top-right, bottom-left, bottom-right)");
                return false;
            }
            // Uses the bits of the corner's index: 1 (top-right) gives x 15, y 0, and 2
            // (bottom-left) gives x 0, y 9.
            SetRect(a, (c & 1) ? kGridColumns - 1 : 0, (c & 2) ? kGridRows - 1 : 0, 1, 1);
        } else if (place == "top" || place == "bottom") {
            // Takes any value that fits the byte; whether the column suits a road is left to the
            // later checks. The size set below is the standard one, which the size option can
            // replace.
            if (!in.Int("a column", -128, 127, x))
                return false;
            SetRect(a, x, place == "top" ? 0 : kGridRows - 1, 2, 1);
        } else if (place == "left" || place == "right") {
            if (!in.Int("a row", -128, 127, y))
                return false;
            SetRect(a, place == "left" ? 0 : kGridColumns - 1, y, 1, 2);
        } else if (place == "building") {
            a.kind = 3;
            // Fail only marks the line. The Int call that follows sees the mark and returns false,
            // so no return is needed here.
            if (in.Word("\"at\"") != "at")
                in.Fail("expected \"at\" and the building's rectangle");
            if (!in.Int("x", -128, 127, x) || !in.Int("y", -128, 127, y) || !in.Int("w", -128, 127, w) ||
                !in.Int("h", -128, 127, h))
                return false;
            SetRect(a, x, y, w, h);
        } else if (!in.failed) {
            in.Fail("\"" + place + "\" is not a place (corner, top, bottom, left, right, building)");
        }
        return !in.failed;
    }
    if (head == "object") {
        if (!in.Int("an object slot", kRoadSlotCount, kAreaEntryCount - 1, slot))
            return false;
        if (in.Word("\"at\"") != "at")
            in.Fail("expected \"at\" and the object's rectangle");
        if (!in.Int("x", -128, 127, x) || !in.Int("y", -128, 127, y) || !in.Int("w", -128, 127, w) ||
            !in.Int("h", -128, 127, h))
            return false;
        SetRect(a, x, y, w, h);
        // Marks an object; CheckEntryKinds accepts no other kind in an object slot.
        a.kind = 6;
        return true;
    }
    // The raw form gives just a slot. Options such as kind, at, outside and inside supply the
    // rest, which lets it express entries the road and object forms cannot.
    if (head == "entry")
        return in.Int("an entry slot", 0, kAreaEntryCount - 1, slot);
    in.Fail("\"" + head + "\" starts no known line (world, cell, road, object, entry)");
    return false;
}

// The options after the head, one handler each; a handler that returns false
// ends the line at once.
namespace {

// Lives for one line. A separate flag is needed because 0 is a valid percent, so "3:0 3:20" could
// not be found out by looking for a non-zero share.
struct OptionState {
    bool sharesGiven[kRoadSlotCount] = {};
};

// Takes words as long as they contain a colon, so the list needs no end mark: in "to 1:40 2:60
// label 4" it reads two pairs and leaves label for the next option.
bool ParseShares(LineReader& in, AreaEntry& a, OptionState& state)
{
    int pairs = 0;
    while (!in.AtEnd() && in.Peek().find(':') != std::string::npos) {
        std::string t = in.Word("a share");
        size_t colon = t.find(':');
        char* end = nullptr;
        long road = std::strtol(t.c_str(), &end, 10);
        long pct = std::strtol(t.c_str() + colon + 1, &end, 10);
        // Among the refused forms, ":40" has its colon at 0, "3:" leaves end right after the
        // colon, and "3:40x" leaves end at the x.
        if (colon == 0 || end == t.c_str() + colon + 1 || *end != 0 || road < 0 || road >= kRoadSlotCount) {
            in.Fail("\"" + t + "\" is not a share (road:percent, road 0..6)");
            return false;
        }
        if (pct < 0 || pct > 100 || pct % 5 != 0) {
            in.Fail("share \"" + t + "\" must be a multiple of 5 from 0 to 100");
            return false;
        }
        if (state.sharesGiven[road]) {
            in.Fail("the share toward road " + std::to_string(road) + " is given twice");
            return false;
        }
        state.sharesGiven[road] = true;
        a.share[road] = int8_t(pct);
        ++pairs;
    }
    if (pairs == 0)
        in.Fail("\"to\" needs at least one share (road:percent)");
    return true;
}

// May store the value even after a failure. That does no harm, because ParseWorldText drops the
// whole entry once its line has failed; other handlers rely on the same rule.
bool ParseLabel(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Int("a label", 0, 254, v)) {
        if (v & 1)
            in.Fail("label " + std::to_string(v) + " is odd; labels are even (two lines each)");
        a.label = uint8_t(v);
    }
    return true;
}

// Names just a slot; the neighbouring cell it belongs to follows from the road's place, as
// CheckTwins works it out. If the line has ended, Int reports the missing number.
bool ParsePartner(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (!in.AtEnd() && in.Peek() == "none") {
        in.Word("none");
        a.partner = kNoPartner;
    } else if (in.Int("a partner slot", 0, kRoadSlotCount - 1, v))
        a.partner = uint8_t(v);
    return true;
}

// Tries the names first and then a number, so "wheat" and "1" give the same style.
bool ParseStyle(LineReader& in, AreaEntry& a, OptionState&)
{
    std::string t = in.Word("a style");
    int s = 0;
    while (s < kStyleCount && t != kStyleNames[s])
        ++s;
    if (s == kStyleCount) {
        char* end = nullptr;
        long n = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || *end != 0 || n < 0 || n >= kStyleCount) {
            in.Fail("\"" + t + "\" is not a style (a name or 0..33)");
            return false;
        }
        s = int(n);
    }
    a.style = int8_t(s);
    return true;
}

// For an edge road outSide is no side but a flag for exchanged lanes: 0 normal, 1 swapped.
bool ParseSwap(LineReader&, AreaEntry& a, OptionState&)
{
    a.outSide = 1;
    return true;
}

// The named form of a building's side; ParseRawOutSide writes the same field from a number.
bool ParseOutSide(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Side(v))
        a.outSide = int8_t(v);
    return true;
}

bool ParseInSide(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Side(v))
        a.inSide = int8_t(v);
    return true;
}

// Takes the full range of the byte, so values that have no side name can still be written down;
// DumpEntry uses this form for them.
bool ParseRawOutSide(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Int("outside", -128, 127, v))
        a.outSide = int8_t(v);
    return true;
}

bool ParseRawInSide(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Int("inside", -128, 127, v))
        a.inSide = int8_t(v);
    return true;
}

// Replaces the kind that the head chose, so "road 0 top 3 kind 5" keeps its place but not its
// kind.
bool ParseKind(LineReader& in, AreaEntry& a, OptionState&)
{
    int v = 0;
    if (in.Int("a kind", 0, 255, v))
        a.kind = uint8_t(v);
    return true;
}

// Changes the size and keeps the position, and stores neither number unless both were read.
bool ParseSize(LineReader& in, AreaEntry& a, OptionState&)
{
    int w = 0, h = 0;
    if (in.Int("w", -128, 127, w) && in.Int("h", -128, 127, h)) {
        a.w = int8_t(w);
        a.h = int8_t(h);
    }
    return true;
}

// Replaces the whole rectangle; the raw entry form needs it, since its head gives no position.
bool ParseAt(LineReader& in, AreaEntry& a, OptionState&)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (in.Int("x", -128, 127, x) && in.Int("y", -128, 127, y) && in.Int("w", -128, 127, w) &&
        in.Int("h", -128, 127, h))
        SetRect(a, x, y, w, h);
    return true;
}

// All handlers share one signature so that they fit in a table, which is why most take an
// OptionState they do not use.
struct OptionRule {
    const char* word;
    bool (*parse)(LineReader& in, AreaEntry& a, OptionState& state);
};

// Words are compared whole, so "out" and "outside" do not clash. A new option needs just a handler
// and a row here, since the message for an unknown word is built from this table.
const OptionRule kOptionRules[] = {{"to", ParseShares}, {"label", ParseLabel}, {"partner", ParsePartner},
    {"style", ParseStyle}, {"swap", ParseSwap}, {"out", ParseOutSide}, {"in", ParseInSide},
    {"outside", ParseRawOutSide}, {"inside", ParseRawInSide}, {"kind", ParseKind}, {"size", ParseSize},
    {"at", ParseAt}};

} // namespace

// The options after the head, in any order.
static bool ParseOptions(LineReader& in, AreaEntry& a)
{
    // Fresh for each line. Options take effect in the order written, so a later one can overwrite
    // what an earlier one set.
    OptionState state;
    while (!in.AtEnd() && !in.failed) {
        std::string word = in.Word("an option");
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : kOptionRules)
            if (word == r.word)
                rule = &r;
        if (!rule) {
            std::string names;
            for (const OptionRule& r : kOptionRules)
                names += std::string(names.empty() ? "" : ", ") + r.word;
            in.Fail("\"" + word + "\" is not an option (" + names + ")");
        } else if (!rule->parse(in, a, state))
            return false;
    }
    // The flag decides, not the handlers' return values, because several of them return true after
    // a failure.
    return !in.failed;
}

// Sets up an empty world. cellWhere and entryWhere hold the "file:line" where a cell or entry was
// given, and an empty string means it was not. An entry's position is at cell * kAreaEntryCount +
// slot.
static void StartWorld(WorldSource& world, int size)
{
    world.size = size;
    world.areas.assign(size_t(size * size), AreaDef());
    // Gives each entry kind 0, the mark of an empty slot that the checks skip.
    std::memset(static_cast<void*>(world.areas.data()), 0, sizeof(AreaDef) * world.areas.size());
    world.cellWhere.assign(size_t(size * size), std::string());
    world.entryWhere.assign(size_t(size * size * kAreaEntryCount), std::string());
}

// Adds one text to a world that may already hold others, so repeated cells and entries are found
// across files too. A bad line is reported and skipped, which lets one run show many errors. The
// result concerns this call alone, whatever was in the error list before.
bool ParseWorldText(
    const std::string& text, const std::string& fileName, WorldSource& world, std::vector<std::string>& errors)
{
    size_t before = errors.size();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // -1 means no cell is open, so each text must begin its own cell before it gives entries.
    int cell = -1;
    bool seenLine = false;
    while (std::getline(lines, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        // A new reader for each line also clears the failed flag of the line before.
        LineReader in;
        in.errors = &errors;
        in.prefix = fileName + ":" + std::to_string(lineNumber) + ": ";
        std::istringstream words(line);
        for (std::string t; words >> t;)
            in.tokens.push_back(t);
        if (in.tokens.empty())
            continue;
        std::string head = in.Word("a line");
        if (head == "world") {
            int size = 0;
            if (!in.Int("the world's side", 1, 16, size))
                continue;
            // The world line may come again in another text as long as the side is the same;
            // within one text it must precede all other lines.
            if (seenLine)
                in.Fail("\"world\" must come first in its file");
            else if (!world.areas.empty() && world.size != size)
                in.Fail("the world's side " + std::to_string(size) + " differs from " + std::to_string(world.size) +
                    " given before");
            else if (world.areas.empty())
                StartWorld(world, size);
            seenLine = true;
            if (!in.AtEnd())
                in.Fail("unexpected \"" + in.Peek() + "\" after the world's side");
            continue;
        }
        seenLine = true;
        // Without a world line the first other line starts a world of the game's own size.
        if (world.areas.empty())
            StartWorld(world, kWorldSide);
        if (head == "cell") {
            // Closed before the number is read, so that after a wrong or repeated cell line the
            // entries below are refused instead of landing in the previous cell.
            cell = -1;
            int c = 0;
            if (!in.Int("a cell number", 0, world.size * world.size - 1, c))
                continue;
            if (!world.cellWhere[size_t(c)].empty()) {
                in.Fail("cell " + std::to_string(c) + " is given twice (first at " + world.cellWhere[size_t(c)] + ")");
                continue;
            }
            if (!in.AtEnd())
                in.Fail("unexpected \"" + in.Peek() + "\" after the cell number (titles go in comments)");
            // Reached even when extra words failed the line, so the entries below are still read
            // into this cell.
            world.cellWhere[size_t(c)] = fileName + ":" + std::to_string(lineNumber);
            cell = c;
            continue;
        }
        if (cell < 0) {
            in.Fail("\"" + head + "\" outside of a cell (start one with \"cell N\")");
            continue;
        }
        int slot = 0;
        AreaEntry a;
        if (!ParseHead(in, head, slot, a) || !ParseOptions(in, a))
            continue;
        // A reference into the world, so the assignment further down records the position there.
        std::string& where = world.entryWhere[size_t(cell * kAreaEntryCount + slot)];
        if (!where.empty()) {
            in.Fail("entry " + std::to_string(slot) + " of cell " + std::to_string(cell) +
                " is given twice (first at " + where + ")");
            continue;
        }
        where = fileName + ":" + std::to_string(lineNumber);
        // The position is recorded before the loader's check, so a second line for a refused entry
        // is still reported as a repeat. The entry itself is stored only if that check added no
        // error.
        size_t errorsBefore = errors.size();
        CheckEntryLoadable(a, slot, Describe(where, cell, slot), errors);
        if (errors.size() == errorsBefore)
            EntryOf(world.areas[size_t(cell)], slot) = a;
    }
    // A text without any commands still yields a full, empty world, so later code can index its
    // cells.
    if (world.areas.empty())
        StartWorld(world, kWorldSide);
    return errors.size() == before;
}

// ---------------------------------------------------------------------------
// Design rules

// One cell under the design rules: what each rule reads and where it reports.
struct CellCheck {
    // The struct holds references and copies nothing, so it must not outlive the world and the
    // error list it was made from.
    const WorldSource& world;
    int cell;
    const AreaDef& area;
    std::vector<std::string>& errors;

    // Falls back to the cell's own line when the entry has none.
    std::string where(int e) const
    {
        const std::string& w = world.entryWhere[size_t(cell * kAreaEntryCount + e)];
        return Describe(w.empty() ? world.cellWhere[size_t(cell)] : w, cell, e);
    }
};

// Every entry of its kind, in its place and size; at least two roads.
static void CheckEntryKinds(const CellCheck& check)
{
    const AreaDef& area = check.area;
    std::vector<std::string>& errors = check.errors;
    const WorldSource& world = check.world;
    const int cell = check.cell;
    int roads = 0;
    for (int e = 0; e < kAreaEntryCount; ++e) {
        const AreaEntry& a = EntryOf(area, e);
        // An empty slot with a recorded position means the text spelled out an entry of kind 0,
        // which is an error; an untouched slot passes silently.
        if (a.kind == 0) {
            if (!world.entryWhere[size_t(cell * kAreaEntryCount + e)].empty())
                errors.push_back(check.where(e) + "an empty entry has no place in a designed world");
            continue;
        }
        bool road = e < kRoadSlotCount;
        // Any non-empty road slot counts, even one whose kind is refused below, so a wrong kind
        // does not also cause the message about too few roads.
        if (road)
            ++roads;
        if (road && a.kind != 1 && a.kind != 3)
            errors.push_back(check.where(e) + "a road is an edge road (kind 1) or a building (kind 3), not kind " +
                std::to_string(a.kind));
        if (!road && a.kind != 6)
            errors.push_back(check.where(e) + "an object is kind 6, not kind " + std::to_string(a.kind));
        if (IsBuilding(a)) {
            // The far edge may touch the border: x 14 with w 2 ends at 16 and passes, while w 3
            // does not.
            if (a.w < 1 || a.h < 1 || a.x < 0 || a.y < 0 || a.x + a.w > kGridColumns || a.y + a.h > kGridRows)
                errors.push_back(check.where(e) + "its rectangle must lie inside the 16 x 10 grid");
            if (road && (a.outSide < 0 || a.outSide > 3 || a.inSide < 0 || a.inSide > 3))
                errors.push_back(check.where(e) + "a building's lanes leave by a side 0..3");
            if (!road && (a.outSide != 0 || a.inSide != 0))
                errors.push_back(check.where(e) + "an object has no lane sides");
        } else if (road) {
            Place p = PlaceOf(a.x, a.y);
            // An edge road is two squares long, so column 14 covers 14 and 15, and row 8 covers 8
            // and 9. Column 0 or row 0 would make it a corner.
            bool inRange = (p == kTopEdge || p == kBottomEdge) ? a.x >= 1 && a.x <= 14
                : (p == kLeftEdge || p == kRightEdge)          ? a.y >= 1 && a.y <= 8
                                                               : true;
            bool corner = p <= kCornerBottomRight;
            int w = corner ? 1 : (p == kTopEdge || p == kBottomEdge) ? 2 : 1;
            int h = corner ? 1 : (p == kLeftEdge || p == kRightEdge) ? 2 : 1;
            if (!inRange || a.w != w || a.h != h)
                errors.push_back(check.where(e) +
                    "an edge road stands at column 1..14 of the top or bottom "
                    "edge or at row 1..8 of a side, with its standard size");
            if (a.outSide != 0 && a.outSide != 1)
                errors.push_back(check.where(e) + "an edge road's lanes are normal or swapped, nothing else");
        }
        if (!road) {
            // Stops at the first non-zero share, so an object gets one message however many shares
            // it has.
            for (int j = 0; j < kRoadSlotCount; ++j)
                if (a.share[j] != 0) {
                    errors.push_back(check.where(e) + "an object sends no traffic");
                    break;
                }
            if (a.partner != kNoPartner || a.label != 0)
                errors.push_back(check.where(e) + "an object has neither partner nor label");
        }
    }
    if (roads < 2)
        errors.push_back(Describe(world.cellWhere[size_t(cell)], cell, -1) + "a level needs at least two roads");
}

// Traffic: nothing toward itself or toward absent roads, at most 100 percent
// out of a road and into a road, and no road without any traffic.
static void CheckTraffic(const CellCheck& check)
{
    const AreaDef& area = check.area;
    std::vector<std::string>& errors = check.errors;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        const AreaEntry& a = EntryOf(area, k);
        if (a.kind == 0)
            continue;
        if (a.share[k] != 0)
            errors.push_back(check.where(k) + "a road sends no traffic to itself");
        for (int j = 0; j < kRoadSlotCount; ++j)
            if (a.share[j] != 0 && EntryOf(area, j).kind == 0)
                errors.push_back(
                    check.where(k) + "traffic toward road " + std::to_string(j) + ", which this cell does not have");
        // The two limits are independent: two roads that each send 60 percent to a third keep
        // within their own 100, yet the third receives 120.
        int out = ShareRowSum(area, k), in = ShareColumnSum(area, k);
        if (out > 100)
            errors.push_back(check.where(k) + "sends " + std::to_string(out) + " percent, more than 100");
        if (in > 100)
            errors.push_back(check.where(k) + "receives " + std::to_string(in) + " percent, more than 100");
        // A road that only sends or only receives is accepted.
        if (out == 0 && in == 0)
            errors.push_back(check.where(k) + "carries no traffic at all");
    }
}

// Twins across the border: mirrored place, same lanes, pointing at each other,
// and the traffic one side sends is the traffic the other side receives.
static void CheckTwins(const CellCheck& check)
{
    const AreaDef& area = check.area;
    std::vector<std::string>& errors = check.errors;
    const WorldSource& world = check.world;
    const int n = world.size;
    // Cells are numbered row by row: with a side of 9, cell 32 is row 3, column 5.
    const int row = check.cell / n, column = check.cell % n;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        const AreaEntry& a = EntryOf(area, k);
        if (a.kind == 0)
            continue;
        if (IsBuilding(a)) {
            if (a.partner != kNoPartner)
                errors.push_back(check.where(k) + "a building continues into no other cell; partner must be none");
            continue;
        }
        Place p = PlaceOf(a.x, a.y);
        // Must come before the lookups below, because kPlaceInfo has no row for kNoPlace.
        if (p == kNoPlace)
            continue;
        int nRow = row + kPlaceInfo[p].dRow, nColumn = column + kPlaceInfo[p].dColumn;
        // Row and column are tested separately, since the cell number alone would wrap: one step
        // right from cell 8 would give 9, the start of the next row.
        if (nRow < 0 || nRow >= n || nColumn < 0 || nColumn >= n) {
            if (a.partner != kNoPartner)
                errors.push_back(check.where(k) + "leaves the world; partner must be none");
            continue;
        }
        int nCell = nRow * n + nColumn;
        if (a.partner == kNoPartner) {
            errors.push_back(check.where(k) + "needs its twin in cell " + std::to_string(nCell) + " (partner)");
            continue;
        }
        const AreaDef& other = world.areas[size_t(nCell)];
        // The parser accepts a partner only as none or a road slot, and none was handled above, so
        // the index fits the table.
        const AreaEntry& b = EntryOf(other, a.partner);
        std::string twin = "its twin, road " + std::to_string(a.partner) + " of cell " + std::to_string(nCell);
        // When the twin is no edge road in the mirrored place, comparing positions, lanes and
        // traffic would mean nothing, so the remaining tests are skipped.
        if (b.kind == 0 || IsBuilding(b) || PlaceOf(b.x, b.y) != kPlaceInfo[p].mirror) {
            errors.push_back(check.where(k) + twin + ", must be an edge road on the facing border");
            continue;
        }
        // Corners are neither, as their place already fixes both coordinates.
        bool horizontal = p == kTopEdge || p == kBottomEdge;
        bool vertical = p == kLeftEdge || p == kRightEdge;
        // Two cells share a border along its whole length, so twins on it need the same column or
        // row. The neighbour runs the same test from its side, so one mismatch can be reported
        // twice.
        if ((horizontal && a.x != b.x) || (vertical && a.y != b.y))
            errors.push_back(check.where(k) + twin + ", stands at " + (horizontal ? "column " : "row ") +
                std::to_string(horizontal ? b.x : b.y) + ", not " + std::to_string(horizontal ? a.x : a.y));
        if (b.partner != k)
            errors.push_back(check.where(k) + twin + ", names road " +
                (b.partner == kNoPartner ? std::string("none") : std::to_string(b.partner)) + " as its partner, not " +
                std::to_string(k));
        if (a.outSide != b.outSide)
            errors.push_back(check.where(k) + twin + ", swaps its lanes differently");
        int out = ShareRowSum(area, k), in = ShareColumnSum(area, k);
        int twinOut = ShareRowSum(other, a.partner), twinIn = ShareColumnSum(other, a.partner);
        // One side's row sum must equal the other side's column sum: 80 and 60 here need 60 and 80
        // there.
        if (out != twinIn || in != twinOut)
            errors.push_back(check.where(k) + "traffic does not balance with " + twin + ": here " +
                std::to_string(out) + " in, " + std::to_string(in) + " out; there " + std::to_string(twinIn) +
                " arriving, " + std::to_string(twinOut) + " leaving");
    }
}

// Road ends keep a square apart from each other and from every lot.
static void CheckSpacing(const CellCheck& check)
{
    const AreaDef& area = check.area;
    std::vector<std::string>& errors = check.errors;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        const AreaEntry& a = EntryOf(area, k);
        if (!IsRoadEdgeKind(a))
            continue;
        // Grows the road's rectangle by one grid square on each side. With x 120 and w 120 it
        // becomes x 60 and w 240; a neighbour ending at x 60 just touches it, which Overlap
        // allows.
        Rect padded = RectOf(a, k);
        padded.x -= kColumnWidth;
        padded.y -= kRowHeight;
        padded.w += 2 * kColumnWidth;
        padded.h += 2 * kRowHeight;
        for (int e = 0; e < kAreaEntryCount; ++e) {
            const AreaEntry& b = EntryOf(area, e);
            // Two edge roads are compared once, from the lower slot. Buildings and objects are
            // compared whatever their slot, because they never take the padded part themselves.
            if (e == k || b.kind == 0 || (IsRoadEdgeKind(b) && e < k))
                continue;
            if (Overlap(padded, RectOf(b, e)))
                errors.push_back(check.where(k) + "stands too close to entry " + std::to_string(e));
        }
    }
}

// Lots and lanes: no lot on another (water may run into water), none under the
// toolbar, and every lane's meeting point clear of lots and inside the level.
static void CheckLotsAndLanes(const CellCheck& check)
{
    const AreaDef& area = check.area;
    std::vector<std::string>& errors = check.errors;
    std::vector<Rect> lots = LotsOf(area);
    Rect bar = ToolbarOf(area);
    for (size_t i = 0; i < lots.size(); ++i) {
        if (Overlap(lots[i], bar))
            errors.push_back(
                check.where(lots[i].entry) + "lies under the toolbar's place (x " + std::to_string(bar.x) + ")");
        // Each pair is tested once and reported at the later lot of the list. Style 0 is water, so
        // two water lots may cover each other to form one shape.
        for (size_t j = i + 1; j < lots.size(); ++j)
            if (Overlap(lots[i], lots[j]) && !(lots[i].style == 0 && lots[j].style == 0))
                errors.push_back(check.where(lots[j].entry) + "overlaps entry " + std::to_string(lots[i].entry));
    }
    for (int k = 0; k < kRoadSlotCount; ++k) {
        const AreaEntry& a = EntryOf(area, k);
        if (a.kind == 0)
            continue;
        for (const Point& pt : LaneMeetingPoints(a)) {
            // Allowed points lie between 8 and 952 across and between 8 and 632 down, both ends
            // included.
            if (pt.x < kLaneClearance || pt.x > kLevelWidth - kLaneClearance || pt.y < kLaneClearance ||
                pt.y > kLevelHeight - kLaneClearance)
                errors.push_back(check.where(k) + "a lane leaves the level at (" + std::to_string(int(pt.x)) + ", " +
                    std::to_string(int(pt.y)) + ")");
            // A building's own lot is left out, since its lanes meet the player right beside it.
            for (const Rect& r : lots)
                if (r.entry != k && InsideRect(pt, r, kLaneClearance))
                    errors.push_back(check.where(k) + "a lane at (" + std::to_string(int(pt.x)) + ", " +
                        std::to_string(int(pt.y)) + ") runs into entry " + std::to_string(r.entry));
            // The bar is not among the lots, so it needs a test of its own.
            if (InsideRect(pt, bar, kLaneClearance))
                errors.push_back(check.where(k) + "a lane runs into the toolbar's place");
        }
    }
}

// All five checks run even if an earlier one found errors, so each has to cope with entries that
// another has already refused.
static void CheckCellDesign(const WorldSource& world, int cell, std::vector<std::string>& errors)
{
    const CellCheck check{world, cell, world.areas[size_t(cell)], errors};
    CheckEntryKinds(check);
    CheckTraffic(check);
    CheckTwins(check);
    CheckSpacing(check);
    CheckLotsAndLanes(check);
}

// Whether every road end can reach every other over free ground: grid squares
// that no solid lot and not the toolbar covers (water and other bridgeable lots
// count as free, crossed by bridges, except where ramps are forbidden).
static void CheckReachable(const WorldSource& world, int cell, std::vector<std::string>& errors)
{
    const AreaDef& area = world.areas[size_t(cell)];
    bool ramps = true;
    for (int c : kCellsWithoutRamps)
        if (c == cell)
            ramps = false;
    bool blocked[kGridColumns][kGridRows] = {};
    std::vector<Rect> lots = LotsOf(area);
    // Added to the lots so that one loop blocks both; its entry of -1 keeps it from counting as
    // bridgeable.
    lots.push_back(ToolbarOf(area));
    for (const Rect& r : lots) {
        // The entry is tested first, so the toolbar's style of -1 never reaches IsBridgeableStyle.
        bool bridgeable = r.entry >= 0 && IsBridgeableStyle(r.style);
        if (bridgeable && ramps)
            continue;
        for (int c = 0; c < kGridColumns; ++c)
            for (int w = 0; w < kGridRows; ++w) {
                // A lot that covers even part of a square blocks the whole square.
                Rect square{c * kColumnWidth, w * kRowHeight, kColumnWidth, kRowHeight};
                if (Overlap(square, r))
                    blocked[c][w] = true;
            }
    }
    int component[kGridColumns][kGridRows];
    // -1 means not visited. Blocked squares keep it to the end, and the lane test below recognises
    // them by it.
    for (auto& column : component)
        for (int& v : column)
            v = -1;
    int components = 0;
    for (int c0 = 0; c0 < kGridColumns; ++c0)
        for (int r0 = 0; r0 < kGridRows; ++r0) {
            if (blocked[c0][r0] || component[c0][r0] >= 0)
                continue;
            // Starts a new region at the first free square not yet numbered and spreads from there
            // with an explicit stack, so the depth does not depend on recursion.
            std::vector<std::pair<int, int>> stack{{c0, r0}};
            component[c0][r0] = components;
            while (!stack.empty()) {
                auto [c, r] = stack.back();
                stack.pop_back();
                // Only the four direct neighbours count; two free squares touching at a corner are
                // not connected.
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& d : steps) {
                    int nc = c + d[0], nr = r + d[1];
                    if (nc < 0 || nc >= kGridColumns || nr < 0 || nr >= kGridRows || blocked[nc][nr] ||
                        component[nc][nr] >= 0)
                        continue;
                    // Numbered when pushed and not when popped, so no square enters the stack
                    // twice.
                    component[nc][nr] = components;
                    stack.push_back({nc, nr});
                }
            }
            ++components;
        }
    // -2 means that no road has set the reference region yet; -1 is already taken by blocked
    // squares.
    int first = -2;
    int firstRoad = -1;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (EntryOf(area, k).kind == 0)
            continue;
        for (const Point& pt : LaneMeetingPoints(EntryOf(area, k))) {
            // Clamped because a point may lie on or beyond the border: x 960 / 60 gives 16, one
            // past the last column.
            int c = std::min(std::max(int(pt.x) / kColumnWidth, 0), kGridColumns - 1);
            int r = std::min(std::max(int(pt.y) / kRowHeight, 0), kGridRows - 1);
            int comp = component[c][r];
            const std::string& w = world.entryWhere[size_t(cell * kAreaEntryCount + k)];
            if (comp < 0)
                errors.push_back(Describe(w, cell, k) + "a lane starts on a blocked square");
            else if (first == -2) {
                // Comparing later points with this one region is enough, because being connected
                // holds among all squares of a region. A blocked point never becomes the
                // reference.
                first = comp;
                firstRoad = k;
            } else if (comp != first)
                errors.push_back(Describe(w, cell, k) + "cannot be reached from road " + std::to_string(firstRoad) +
                    (ramps ? "" : " (no ramps in this cell)"));
        }
    }
}

bool CheckWorldDesign(const WorldSource& world, std::vector<std::string>& errors)
{
    size_t before = errors.size();
    // Returns at once, because the tables of special cells use fixed numbers that fit only this
    // size.
    if (world.size != kWorldSide) {
        errors.push_back("the world's side is " + std::to_string(world.size) + ", the game needs 9");
        return false;
    }
    for (int c = 0; c < world.size * world.size; ++c) {
        // A cell that was not given gets this one message, and its empty contents are not checked
        // any further.
        if (world.cellWhere[size_t(c)].empty()) {
            errors.push_back("cell " + std::to_string(c) + " is not given");
            continue;
        }
        CheckCellDesign(world, c, errors);
        CheckReachable(world, c, errors);
    }
    for (const MapSignRule& sign : kMapSigns) {
        // The count is tested before the lot is read, so a cell with too few lots is reported like
        // one with the wrong style.
        std::vector<Rect> lots = LotsOf(world.areas[size_t(sign.cell)]);
        if (int(lots.size()) <= sign.lot || lots[size_t(sign.lot)].style != sign.style)
            errors.push_back(Describe(world.cellWhere[size_t(sign.cell)], sign.cell, -1) + "lot " +
                std::to_string(sign.lot) + " is the map's sign and must have style " + kStyleNames[sign.style]);
    }
    // An absent entry is refused as well, whatever its style says.
    const AreaEntry& forced = EntryOf(world.areas[size_t(kForcedStyleCell)], kForcedStyleEntry);
    if (forced.kind == 0 || forced.style != kForcedStyle)
        errors.push_back(Describe(world.cellWhere[size_t(kForcedStyleCell)], kForcedStyleCell, kForcedStyleEntry) +
            "must be present with style studio, which the game forces on it");
    return errors.size() == before;
}

// ---------------------------------------------------------------------------
// The file

std::vector<uint8_t> EncodeAreasFile(const AreaDef* areas, int size)
{
    // The file is an 8-byte header of version and side, then the cells in order without gaps. A
    // side of 9 gives 8 + 81 * 272 = 22040 bytes.
    ByteWriter out;
    out.U32(areasFileVersion);
    out.U32(uint32_t(size));
    out.Block(areas, sizeof(AreaDef) * size_t(size * size));
    return out.bytes;
}

// The areas and the size change only on success, so a caller keeps its old table when the file is
// refused; the error text is set only on failure.
bool DecodeAreasFile(const std::vector<uint8_t>& bytes, std::vector<AreaDef>& areas, int& size, std::string& error)
{
    ByteReader in;
    in.data = bytes.data();
    in.size = bytes.size();
    uint32_t version = 0, side = 0;
    if (!in.U32(&version) || !in.U32(&side)) {
        error = "shorter than its header";
        return false;
    }
    if (version != areasFileVersion) {
        error = "version " + std::to_string(version) + ", not 1";
        return false;
    }
    // Checked before the table is allocated, since the side comes from the file. The largest one,
    // 16, needs 8 + 256 * 272 = 69640 bytes.
    if (side == 0 || side > 16) {
        error = "a world side of " + std::to_string(side);
        return false;
    }
    // Like the game, read what the side promises and ignore anything after it.
    size_t need = 8 + sizeof(AreaDef) * side * side;
    std::vector<AreaDef> table(side * side, AreaDef());
    // The 8 header bytes have already been read, so the block is that much shorter than the total.
    if (!in.Block(table.data(), need - 8)) {
        error = std::to_string(bytes.size()) + " bytes where its side promises " + std::to_string(need);
        return false;
    }
    size = int(side);
    areas.swap(table);
    return true;
}

// ---------------------------------------------------------------------------
// The dump

static std::string StyleText(int style)
{
    // Falls back to the bare number, because the name table must not be indexed outside its range.
    if (style >= 0 && style < kStyleCount)
        return kStyleNames[style];
    return std::to_string(style);
}

// Chooses the named form that fits the entry and falls back to the raw one. Beyond that it mostly
// writes what differs from the values ParseHead sets by itself, so a change to those defaults must
// be made in both places.
static void DumpEntry(std::string& out, const AreaEntry& a, int e)
{
    bool roadSlot = e < kRoadSlotCount;
    std::string line = "  ";
    bool raw = false;
    int defaultW = 0, defaultH = 0;
    // A side outside 0..3 has no name, so a building with one is written in the raw form instead.
    bool sidesNamed = a.outSide >= 0 && a.outSide <= 3 && a.inSide >= 0 && a.inSide <= 3;
    bool building = false, edge = false;
    if (roadSlot && IsBuilding(a) && sidesNamed) {
        building = true;
        line += "road " + std::to_string(e) + " building at " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
            std::to_string(a.w) + " " + std::to_string(a.h) + " out " + kSideNames[a.outSide] + " in " +
            kSideNames[a.inSide];
        if (a.kind != 3)
            line += " kind " + std::to_string(a.kind);
    } else if (roadSlot && IsRoadEdgeKind(a) && PlaceOf(a.x, a.y) != kNoPlace) {
        edge = true;
        Place p = PlaceOf(a.x, a.y);
        line += "road " + std::to_string(e) + " ";
        if (p <= kCornerBottomRight) {
            line += std::string("corner ") + kCornerNames[p];
            defaultW = defaultH = 1;
        } else if (p == kTopEdge || p == kBottomEdge) {
            line += (p == kTopEdge ? "top " : "bottom ") + std::to_string(a.x);
            defaultW = 2;
            defaultH = 1;
        } else {
            line += (p == kLeftEdge ? "left " : "right ") + std::to_string(a.y);
            defaultW = 1;
            defaultH = 2;
        }
        if (a.kind != 1)
            line += " kind " + std::to_string(a.kind);
        // The defaults are the sizes ParseHead gives this form, 2 x 1 on the top edge for
        // instance, so only another size needs to be written.
        if (a.w != defaultW || a.h != defaultH)
            line += " size " + std::to_string(a.w) + " " + std::to_string(a.h);
        // The counterpart of ParseSwap: 1 has a word of its own, and other non-zero values go out
        // as numbers.
        if (a.outSide == 1)
            line += " swap";
        else if (a.outSide != 0)
            line += " outside " + std::to_string(a.outSide);
        if (a.inSide != 0)
            line += " inside " + std::to_string(a.inSide);
    } else if (!roadSlot && a.kind == 6) {
        line += "object " + std::to_string(e) + " at " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
            std::to_string(a.w) + " " + std::to_string(a.h);
    } else {
        raw = true;
        line += "entry " + std::to_string(e) + " kind " + std::to_string(a.kind) + " at " + std::to_string(a.x) + " " +
            std::to_string(a.y) + " " + std::to_string(a.w) + " " + std::to_string(a.h);
    }
    // Objects and raw entries have not written their sides yet; buildings have named theirs and
    // edge roads have handled theirs above.
    if (raw || (!building && !edge)) {
        if (a.outSide != 0)
            line += " outside " + std::to_string(a.outSide);
        if (a.inSide != 0)
            line += " inside " + std::to_string(a.inSide);
    }
    // Left out only for an edge road of style 0, the value the parser starts from.
    if (building || !edge || a.style != 0)
        line += " style " + StyleText(a.style);
    std::string shares;
    // Zero shares are dropped, because an unmentioned share is read as 0.
    for (int j = 0; j < kRoadSlotCount; ++j)
        if (a.share[j] != 0)
            shares += " " + std::to_string(j) + ":" + std::to_string(a.share[j]);
    if (!shares.empty())
        line += " to" + shares;
    // A missing partner option is read as none, so nothing needs to be written for it, while
    // partner 0 is a real slot and does appear.
    if (a.partner != kNoPartner)
        line += " partner " + std::to_string(a.partner);
    // An edge road shows its label even when it is 0; other entries show it only when it is set.
    if (edge || a.label != 0)
        line += " label " + std::to_string(a.label);
    out += line + "\n";
}

std::string DumpWorldText(const AreaDef* areas, int size)
{
    std::string out = "world " + std::to_string(size) + "\n";
    for (int c = 0; c < size * size; ++c) {
        // Row and column follow a '#', so the parser drops them when the dump is read again.
        out += "\ncell " + std::to_string(c) + "  # row " + std::to_string(c / size) + ", column " +
            std::to_string(c % size) + "\n";
        static const AreaEntry empty = ZeroEntry();
        for (int e = 0; e < kAreaEntryCount; ++e) {
            const AreaEntry& a = EntryOf(areas[c], e);
            // Skips a slot only if all its bytes are zero. One of kind 0 that still holds other
            // data is written out, so the dump does not hide it.
            if (a.kind == 0 && std::memcmp(&a, &empty, sizeof a) == 0)
                continue;
            DumpEntry(out, a, e);
        }
    }
    return out;
}
