/*
 * Draws a road map from a script in two stages. DrawRoadPicture first reads the whole script into
 * lists, smoothing roads as they arrive and copying a turn block's roads and cars at its 'end'. It
 * then paints by kind, whatever their order in the script: ground, scenery, water, the road layers
 * from the bottom up, highlights, labels, and last the caption and frame. Roads, rivers, cars and
 * arrows are all strokes of PaintPath, and AlongPath spaces the arrows.
 */
#include "RoadPicture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

const float kDegrees = 3.14159265f / 180.0f;
const float kArcStepDegrees = 3.0f; // arcs become polylines this fine; smooth at any radius drawn
const int kCaptionBand = 72; // pixels at the bottom that hold the caption
const int kLayers = 4; // the game's three, and one more for the top of a four-level stack
const Rgba kLayerColour[kLayers] = {
    {56, 78, 102, 255}, {115, 134, 153, 255}, {172, 182, 191, 255}, {214, 219, 224, 255}};
const Rgba kHighlight{255, 214, 40, 150};
const Rgba kGroundEdge{34, 46, 60, 255};
const Rgba kParapet{238, 236, 226, 255}; // light rims show a road is on a bridge
const Rgba kShadow{0, 0, 0, 80};
const Rgba kDivider{236, 196, 64, 255};
const Rgba kWater{84, 130, 200, 255};
const Rgba kTrack{176, 146, 98, 255};

// The values index kStyles, and the script reader stores the position of the matching name, so
// both lists must keep the same order.
enum RoadStyle { kFreeway, kStreet, kRamp, kTrackStyle, kOneWay };

// Half-widths in pixels and how the style is marked.
struct StyleLook {
    const char* name = "";
    float halfWidth = 0.0f;
    float rim = 0.0f; // extra half-width of the edge or parapet
    float arrowSpacing = 0.0f; // pixels between direction marks along the path, 0 none
    float arrowSize = 0.0f;
};

static const StyleLook kStyles[] = {
    {"freeway", 15.0f, 2.0f, 120.0f, 4.0f},
    {"street", 8.0f, 1.5f, 0.0f, 0.0f},
    {"ramp", 6.0f, 1.5f, 64.0f, 3.6f},
    {"track", 4.0f, 0.0f, 0.0f, 0.0f},
    {"oneway", 10.0f, 2.0f, 96.0f, 4.5f},
};

struct Pt {
    float x = 0.0f;
    float y = 0.0f;
};

struct Road {
    int layer = 0;
    int style = kFreeway;
    std::vector<Pt> points;
};

// at is the middle of the body; 0 degrees faces right and, with y running down, larger angles turn
// clockwise.
struct Car {
    int layer = 0;
    Pt at;
    float degrees = 0.0f;
    Rgba colour;
};

struct Picture {
    std::vector<Road> roads;
    std::vector<Road> rivers; // style unused; halfWidth in layer
    // Half-width of the river at the same index in rivers; the two vectors must grow together.
    std::vector<float> riverWidths;
    std::vector<Car> cars;
    std::vector<Road> highlights; // a route picked out above everything
};

// Corner cutting: kinks between the points of a script become smooth bends; the ends stay.
static std::vector<Pt> Smoothed(const std::vector<Pt>& pts)
{
    // Each pass swaps an inner point for two, a quarter of the way along the segments that meet
    // there. (0, 0), (100, 0), (100, 100) becomes (0, 0), (75, 0), (100, 25), (100, 100). A path
    // of n points grows to 2n - 2, so 3 points end as 10 after three passes. Two points form a
    // straight line and stay as they are.
    const int kPasses = 3;
    std::vector<Pt> out = pts;
    for (int pass = 0; pass < kPasses && out.size() > 2; pass++) {
        std::vector<Pt> next = {out.front()};
        for (size_t k = 0; k + 1 < out.size(); k++) {
            Pt a = out[k], b = out[k + 1];
            if (k > 0)
                next.push_back(Pt{a.x * 0.75f + b.x * 0.25f, a.y * 0.75f + b.y * 0.25f});
            if (k + 2 < out.size())
                next.push_back(Pt{a.x * 0.25f + b.x * 0.75f, a.y * 0.25f + b.y * 0.75f});
        }
        next.push_back(out.back());
        out = next;
    }
    return out;
}

static Pt Rotated(Pt p, Pt centre, float degrees)
{
    // With y running down, a positive angle turns clockwise on the picture: (110, 100) turned 90
    // degrees about (100, 100) goes to (100, 110).
    float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    float dx = p.x - centre.x, dy = p.y - centre.y;
    return Pt{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

// Paints every pixel within halfWidth of the polyline once, with a soft edge; round
// ends, or cut square at the end points (a bridge deck ending on the road it carries).
static void PaintPath(Image* image, const std::vector<Pt>& pts, float halfWidth, Rgba colour, float dx = 0,
    float dy = 0, bool squareEnds = false)
{
    if (pts.empty())
        return;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Pt& p : pts) {
        minX = std::min(minX, p.x + dx);
        maxX = std::max(maxX, p.x + dx);
        minY = std::min(minY, p.y + dy);
        maxY = std::max(maxY, p.y + dy);
    }
    // One pixel beyond the half-width leaves room for the soft edge, which ends half a pixel
    // outside it.
    float reach = halfWidth + 1.0f;
    int x0 = std::max(0, (int)std::floor(minX - reach)), x1 = std::min(image->width - 1, (int)std::ceil(maxX + reach));
    int y0 = std::max(0, (int)std::floor(minY - reach)), y1 = std::min(image->height - 1, (int)std::ceil(maxY + reach));
    for (int j = y0; j <= y1; j++) {
        for (int i = x0; i <= x1; i++) {
            float px = i + 0.5f - dx, py = j + 0.5f - dy;
            float best = 1e9f;
            // A single point is treated as one segment of zero length and comes out as a disc.
            size_t segments = pts.size() > 1 ? pts.size() - 1 : 1;
            for (size_t k = 0; k < segments; k++) {
                Pt a = pts[k], b = k + 1 < pts.size() ? pts[k + 1] : pts[k];
                if (px < std::min(a.x, b.x) - reach || px > std::max(a.x, b.x) + reach ||
                    py < std::min(a.y, b.y) - reach || py > std::max(a.y, b.y) + reach)
                    continue;
                float ex = b.x - a.x, ey = b.y - a.y;
                float len2 = ex * ex + ey * ey;
                // Where the pixel projects onto the segment, 0 at a and 1 at b; repeated points
                // give no length and use 0 to avoid dividing by it.
                float along = len2 > 0 ? ((px - a.x) * ex + (py - a.y) * ey) / len2 : 0;
                // Only the outer sides of the first and last segments are cut; inner joints keep
                // their round fill, without which bends would show gaps.
                if (squareEnds && ((k == 0 && along < 0) || (k + 1 == segments && along > 1)))
                    continue;
                float t = std::max(0.0f, std::min(1.0f, along));
                float qx = a.x + ex * t - px, qy = a.y + ey * t - py;
                best = std::min(best, qx * qx + qy * qy);
            }
            // Falls from 1 to 0 over one pixel at the edge: with halfWidth 4, a distance of 3.5
            // gives 1, 4 gives 0.5 and 4.5 gives 0. Where no segment came near, best is still 1e9
            // and its large root brings the cover to 0.
            float cover = std::max(0.0f, std::min(1.0f, halfWidth + 0.5f - std::sqrt(best)));
            if (cover > 0)
                image->Blend(i, j, WithAlpha(colour, (int)(colour.a * cover + 0.5f)));
        }
    }
}

// Places a mark every spacing pixels along the path (one in the middle of a short one);
// each call gets the point and the unit direction of travel there.
template <typename Mark> static void AlongPath(const std::vector<Pt>& pts, float spacing, Mark mark)
{
    float total = 0;
    for (size_t k = 0; k + 1 < pts.size(); k++)
        total += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
    if (total <= 0 || spacing <= 0)
        return;
    // A 250-pixel path with spacing 120 gets marks at 60 and 180. An 80-pixel path gets one at 40,
    // as the next, at 160, lies past its end.
    float next = total < spacing ? total * 0.5f : spacing * 0.5f;
    float walked = 0;
    for (size_t k = 0; k + 1 < pts.size(); k++) {
        float ex = pts[k + 1].x - pts[k].x, ey = pts[k + 1].y - pts[k].y;
        float len = std::hypot(ex, ey);
        // next and walked both count from the start of the path, so the spacing carries over
        // joints, and one long segment can take several marks. Segments of zero length are
        // skipped, since t and the direction divide by len.
        while (len > 0 && next <= walked + len) {
            float t = (next - walked) / len;
            mark(Pt{pts[k].x + ex * t, pts[k].y + ey * t}, Pt{ex / len, ey / len});
            next += spacing;
        }
        walked += len;
    }
}

static void Chevron(Image* image, Pt p, Pt d, float size, Rgba colour)
{
    Pt n{-d.y, d.x};
    Pt back{p.x - d.x * size * 0.6f, p.y - d.y * size * 0.6f};
    std::vector<Pt> v = {{back.x + n.x * size, back.y + n.y * size}, {p.x + d.x * size * 0.6f, p.y + d.y * size * 0.6f},
        {back.x - n.x * size, back.y - n.y * size}};
    PaintPath(image, v, 1.1f, colour);
}

static void DrawRoadMarks(Image* image, const Road& road)
{
    const StyleLook& look = kStyles[road.style];
    // Layers 2 and 3 have pale surfaces, on which white marks would hardly show, so theirs are
    // dark.
    Rgba mark = road.layer >= 2 ? Rgba{40, 52, 64, 210} : Rgba{255, 255, 255, 210};
    if (road.style == kFreeway) {
        PaintPath(image, road.points, 1.0f, kDivider);
        // Traffic keeps right: the right-hand half runs along the path, the other back.
        float off = look.halfWidth * 0.5f;
        // n points to the right of travel: heading right, d = (1, 0) gives n = (0, 1), which is
        // down the picture. Half the half-width puts the marks 7.5 pixels off the divider, in the
        // middle of either side.
        AlongPath(road.points, look.arrowSpacing, [&](Pt p, Pt d) {
            Pt n{-d.y, d.x};
            Chevron(image, Pt{p.x + n.x * off, p.y + n.y * off}, d, look.arrowSize, mark);
            Chevron(image, Pt{p.x - n.x * off, p.y - n.y * off}, Pt{-d.x, -d.y}, look.arrowSize, mark);
        });
    } else if (road.style == kStreet) {
        PaintPath(image, road.points, 0.6f, WithAlpha(mark, 130));
    } else if (road.style == kRamp || road.style == kOneWay) {
        AlongPath(road.points, look.arrowSpacing, [&](Pt p, Pt d) { Chevron(image, p, d, look.arrowSize, mark); });
    }
}

static void DrawCar(Image* image, const Car& car)
{
    float c = std::cos(car.degrees * kDegrees), s = std::sin(car.degrees * kDegrees);
    // The round ends of the stroke shape the car: 9 pixels between the end points plus 4.2 at
    // either end. The second stroke is 1 pixel narrower per side and leaves a dark outline.
    std::vector<Pt> body = {{car.at.x - c * 4.5f, car.at.y - s * 4.5f}, {car.at.x + c * 4.5f, car.at.y + s * 4.5f}};
    PaintPath(image, body, 4.2f, Rgba{20, 20, 24, 220});
    PaintPath(image, body, 3.2f, car.colour);
    std::vector<Pt> glass = {{car.at.x + c * 2.0f, car.at.y + s * 2.0f}, {car.at.x + c * 3.2f, car.at.y + s * 3.2f}};
    PaintPath(image, glass, 2.0f, Rgba{200, 220, 240, 255});
}

// x is the left end of the wall, and y lies 5 pixels above its top. The roof peak reaches y - 2
// and the eaves overhang by 2 pixels on either side. The roof is painted last so that it covers
// the top of the wall.
static void DrawHouse(Image* image, int x, int y)
{
    image->BlendRect(x + 2, y + 7, 16, 11, Rgba{0, 0, 0, 60});
    image->FillRect(x, y + 5, 16, 11, Rgba{236, 226, 204, 255});
    image->FillRect(x + 6, y + 10, 4, 6, Rgba{120, 84, 60, 255});
    image->FillPolygon(
        {(float)x - 2, (float)y + 6, (float)x + 8, (float)y - 2, (float)x + 18, (float)y + 6}, Rgba{178, 78, 58, 255});
}

static void DrawTree(Image* image, float x, float y)
{
    // Shadow down and to the right, highlight up and to the left, in keeping with the shadows of
    // houses and bridges.
    image->FillDisc(x + 2, y + 3, 7, Rgba{0, 0, 0, 50});
    image->FillDisc(x, y, 7, Rgba{44, 112, 52, 255});
    image->FillDisc(x - 2, y - 2, 3.5f, Rgba{82, 156, 74, 255});
}

static void Unescape(std::string* s)
{
    size_t at;
    while ((at = s->find("\\n")) != std::string::npos)
        s->replace(at, 2, "\n");
}

// Reads "x y" pairs and arcs until the words run out.
static bool ReadPath(std::istringstream& words, std::vector<Pt>* out)
{
    std::string token;
    while (words >> token) {
        if (token == "arc" || token == "spiral") {
            float cx, cy, r0, r1, a0, a1;
            if (!(words >> cx >> cy >> r0))
                return false;
            r1 = r0;
            if (token == "spiral" && !(words >> r1))
                return false;
            if (!(words >> a0 >> a1) || r0 <= 0 || r1 <= 0)
                return false;
            // A quarter turn takes 90 / 3 = 30 steps and so 31 points, both ends included; a tiny
            // sweep still gets 2 steps. The sign of a1 - a0 sets the direction, while a spiral
            // moves its radius evenly from r0 to r1.
            int steps = std::max(2, (int)std::ceil(std::fabs(a1 - a0) / kArcStepDegrees));
            for (int k = 0; k <= steps; k++) {
                float f = (float)k / steps;
                float a = (a0 + (a1 - a0) * f) * kDegrees;
                float r = r0 + (r1 - r0) * f;
                out->push_back(Pt{cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            continue;
        }
        float x, y;
        if (!ParseNumber(token, &x) || !(words >> y))
            return false;
        out->push_back(Pt{x, y});
    }
    return out->size() >= 2;
}

bool DrawRoadPicture(const std::string& path, const PixelFont& font, Image* image, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    int width = 800, height = 600;
    Rgba ground{98, 160, 80, 255};
    std::string caption, note;
    struct Deferred { // areas, houses, trees and labels, in script order
        std::string command;
        std::string rest;
    };
    // Kept as raw text and parsed when painted; labels wait longer than the rest, because they go
    // above the roads.
    std::vector<Deferred> scenery;
    Picture picture;
    // Inside a turn block: where the block's roads and cars begin, and the turn.
    bool inTurn = false;
    int turnCount = 1;
    int turnLift = 0; // layers added per copy
    int turnCycle = 1; // copies after which the lift starts again
    Pt turnCentre;
    size_t turnRoads = 0, turnCars = 0;

    size_t n = 0;
    auto fail = [&](const std::string& why) {
        *error = path + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        n++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd) || cmd[0] == '#')
            continue;
        std::string rest;
        if (cmd == "size") {
            if (!(words >> width >> height) || width < 64 || height < 64 || width > 4096 || height > 4096)
                return fail("size <w> <h>");
        } else if (cmd == "ground") {
            words >> rest;
            if (!ParseHexColour(rest, &ground))
                return fail("ground <colour>");
        } else if (cmd == "caption" || cmd == "note") {
            std::getline(words, rest);
            rest.erase(0, rest.find_first_not_of(' '));
            (cmd == "caption" ? caption : note) = rest;
        } else if (cmd == "area" || cmd == "house" || cmd == "houses" || cmd == "tree" || cmd == "label") {
            std::getline(words, rest);
            scenery.push_back(Deferred{cmd, rest});
        } else if (cmd == "water") {
            float hw;
            Road river;
            if (!(words >> hw) || !ReadPath(words, &river.points))
                return fail("water <halfWidth> <path>");
            picture.rivers.push_back(river);
            picture.riverWidths.push_back(hw);
        } else if (cmd == "road") {
            Road road;
            std::string style;
            words >> road.layer >> style;
            road.style = -1;
            for (int k = 0; k < (int)(sizeof(kStyles) / sizeof(kStyles[0])); k++)
                if (style == kStyles[k].name)
                    road.style = k;
            if (!words || road.layer < 0 || road.layer >= kLayers || road.style < 0)
                return fail("road <layer 0..3> <freeway|street|ramp|oneway|track> <path>");
            if (!ReadPath(words, &road.points))
                return fail("a path is points 'x y' and arcs 'arc cx cy r from to', two points at least");
            road.points = Smoothed(road.points);
            picture.roads.push_back(road);
        } else if (cmd == "highlight") {
            Road route;
            if (!ReadPath(words, &route.points))
                return fail("highlight <path>");
            route.points = Smoothed(route.points);
            picture.highlights.push_back(route);
        } else if (cmd == "car") {
            Car car;
            words >> car.layer >> car.at.x >> car.at.y >> car.degrees >> rest;
            if (!words.eof() && !words)
                return fail("car <layer> <x> <y> <degrees> <colour>");
            if (car.layer < 0 || car.layer >= kLayers || !ParseHexColour(rest, &car.colour))
                return fail("car <layer> <x> <y> <degrees> <colour>");
            picture.cars.push_back(car);
        } else if (cmd == "turn") {
            if (inTurn || !(words >> turnCount >> turnCentre.x >> turnCentre.y) || turnCount < 1 || turnCount > 12)
                return fail("turn <n> <cx> <cy> [<lift> [<cycle>]], not nested");
            turnLift = 0;
            // Without a cycle in the script, k % turnCycle is k for the copies, so the lift keeps
            // rising. With a count of 4 and a lift of 1 the added layers are 1, 2, 3; a cycle of 2
            // makes them 1, 0, 1.
            turnCycle = turnCount;
            if (words >> turnLift)
                words >> turnCycle;
            if (turnCycle < 1)
                return fail("turn: the cycle is at least 1");
            inTurn = true;
            // Marks where the block starts, so that 'end' copies only what was added inside it.
            // Only roads and cars are repeated.
            turnRoads = picture.roads.size();
            turnCars = picture.cars.size();
        } else if (cmd == "end") {
            if (!inTurn)
                return fail("'end' without 'turn'");
            inTurn = false;
            // Fixed before the loop, as the copies go onto the same lists and would otherwise be
            // copied again.
            size_t roadEnd = picture.roads.size(), carEnd = picture.cars.size();
            // k = 0 is the block as written. For a count of 4 the copies stand at 90, 180 and 270
            // degrees.
            for (int k = 1; k < turnCount; k++) {
                float degrees = 360.0f * k / turnCount;
                int lift = (k % turnCycle) * turnLift;
                for (size_t r = turnRoads; r < roadEnd; r++) {
                    // A copy rather than a reference, because the push_back below may move the
                    // vector's storage.
                    Road copy = picture.roads[r];
                    // Clamped, so a lift past the top or bottom stays on a layer that exists: 2 +
                    // 3 becomes 3.
                    copy.layer = std::max(0, std::min(kLayers - 1, copy.layer + lift));
                    for (Pt& p : copy.points)
                        p = Rotated(p, turnCentre, degrees);
                    picture.roads.push_back(copy);
                }
                for (size_t c = turnCars; c < carEnd; c++) {
                    Car copy = picture.cars[c];
                    copy.layer = std::max(0, std::min(kLayers - 1, copy.layer + lift));
                    copy.at = Rotated(copy.at, turnCentre, degrees);
                    copy.degrees += degrees;
                    picture.cars.push_back(copy);
                }
            }
        } else {
            return fail("unknown command '" + cmd + "'");
        }
    }
    if (inTurn)
        return fail("'turn' without 'end'");

    *image = Image(width, height, ground);
    // Scenery lies under water and roads; labels are passed over here and painted near the end.
    for (const Deferred& d : scenery) {
        std::istringstream words(d.rest);
        if (d.command == "area") {
            int x, y, w, h;
            std::string colourText;
            Rgba colour;
            if (!(words >> x >> y >> w >> h >> colourText) || !ParseHexColour(colourText, &colour))
                return fail("area <x> <y> <w> <h> <colour>");
            image->FillRoundRect(x, y, w, h, 6, colour);
        } else if (d.command == "house") {
            int x, y;
            if (!(words >> x >> y))
                return fail("house <x> <y>");
            DrawHouse(image, x, y);
        } else if (d.command == "houses") {
            int x, y, count, dx, dy;
            if (!(words >> x >> y >> count >> dx >> dy) || count < 0 || count > 100)
                return fail("houses <x> <y> <count> <dx> <dy>");
            for (int k = 0; k < count; k++)
                DrawHouse(image, x + k * dx, y + k * dy);
        } else if (d.command == "tree") {
            float x, y;
            if (!(words >> x >> y))
                return fail("tree <x> <y>");
            DrawTree(image, x, y);
        }
    }
    // Painting the wider stroke first leaves a 3-pixel bank on either side of the water.
    for (size_t r = 0; r < picture.rivers.size(); r++) {
        PaintPath(image, picture.rivers[r].points, picture.riverWidths[r] + 3, Shade(kWater, 0.75f));
        PaintPath(image, picture.rivers[r].points, picture.riverWidths[r], kWater);
    }
    // A lower layer is finished, cars included, before the next begins, so bridges cover the
    // traffic beneath. Within a layer the steps run over its roads one after another: with rims
    // done before surfaces, roads that cross on one layer open into each other instead of being
    // cut by a rim.
    for (int layer = 0; layer < kLayers; layer++) {
        for (const Road& road : picture.roads) {
            if (road.layer != layer || layer == 0)
                continue;
            const StyleLook& look = kStyles[road.style];
            // The offset grows with height: (5, 5) for layer 1, (8, 10) for layer 2 and (11, 15)
            // for layer 3. Layer 0 lies on the ground and casts none.
            PaintPath(image, road.points, look.halfWidth + look.rim + 1, kShadow, 3.0f * layer + 2, 5.0f * layer, true);
        }
        for (const Road& road : picture.roads) {
            // Raised decks end square, so no rounded parapet closes across the road they run on
            // to.
            const StyleLook& look = kStyles[road.style];
            if (road.layer == layer && look.rim > 0)
                PaintPath(image, road.points, look.halfWidth + look.rim, layer == 0 ? kGroundEdge : kParapet, 0, 0,
                    layer > 0);
        }
        for (const Road& road : picture.roads) {
            if (road.layer == layer)
                PaintPath(image, road.points, kStyles[road.style].halfWidth,
                    road.style == kTrackStyle ? kTrack : kLayerColour[layer], 0, 0, layer > 0);
        }
        for (const Road& road : picture.roads)
            if (road.layer == layer)
                DrawRoadMarks(image, road);
        for (const Car& car : picture.cars)
            if (car.layer == layer)
                DrawCar(image, car);
    }
    // Above the road layers, so a route stays visible where it passes under a bridge; kHighlight
    // is translucent and lets the road show through.
    for (const Road& route : picture.highlights) {
        PaintPath(image, route.points, 5.0f, kHighlight);
        AlongPath(route.points, 48.0f, [&](Pt p, Pt d) { Chevron(image, p, d, 4.0f, Rgba{120, 60, 0, 255}); });
    }
    for (const Deferred& d : scenery) {
        if (d.command != "label")
            continue;
        std::istringstream words(d.rest);
        int x, y;
        std::string text;
        if (!(words >> x >> y))
            return fail("label <x> <y> <text>");
        std::getline(words, text);
        text.erase(0, text.find_first_not_of(' '));
        Unescape(&text);
        DrawPixelText(image, font, x + 2, y + 2, text, 2, Rgba{0, 0, 0, 150}, kAlignCentre);
        DrawPixelText(image, font, x, y, text, 2, Rgba{255, 255, 255, 255}, kAlignCentre);
    }

    // The caption band, and a frame so that the picture reads as a plate on any backdrop.
    image->BlendRect(0, height - kCaptionBand, width, kCaptionBand, Rgba{18, 22, 34, 236});
    Unescape(&note);
    DrawPixelText(image, font, width / 2 + 3, height - kCaptionBand + 13, caption, 4, Rgba{0, 0, 0, 255}, kAlignCentre);
    DrawPixelText(
        image, font, width / 2, height - kCaptionBand + 10, caption, 4, Rgba{248, 216, 72, 255}, kAlignCentre);
    DrawPixelText(image, font, width / 2, height - kCaptionBand + 48, note, 2, Rgba{230, 232, 240, 255}, kAlignCentre);
    for (int t = 0; t < 4; t++) {
        Rgba rim = t < 3 ? Rgba{26, 30, 44, 255} : Rgba{242, 220, 164, 255};
        image->FillRect(t, t, width - 2 * t, 1, rim);
        image->FillRect(t, height - 1 - t, width - 2 * t, 1, rim);
        image->FillRect(t, t, 1, height - 2 * t, rim);
        image->FillRect(width - 1 - t, t, 1, height - 2 * t, rim);
    }
    if (caption.empty())
        return fail("a picture needs a caption");
    return true;
}
