#pragma once
// A diagram of a road interchange seen from above, drawn from a small script:
// roads as smooth bands on up to four height layers (bridges cast shadows and show
// light parapets), one-way ramps with direction chevrons, and a caption.
#include <string>

#include "Image.h"
#include "PixelFont.h"

// Runs a script; one command per line, '#' starts a comment line:
//   size <w> <h>                        canvas size (default 800 x 600)
//   ground <colour>                     the land
//   area <x> <y> <w> <h> <colour>       a field, lot or pond with rounded corners
//   house <x> <y>                       a small house, its top-left corner at x, y
//   houses <x> <y> <count> <dx> <dy>    a row of houses, each dx, dy from the last
//   tree <x> <y>                        a tree centred on x, y
//   water <halfWidth> <path>            a river under everything
//   road <layer 0..3> <freeway|street|ramp|oneway|track> <path>
//   car <layer> <x> <y> <degrees> <colour>
//   highlight <path>                    one route picked out in yellow above everything
//   label <x> <y> <text>                small centred text, for place names
//   caption <text>                      the design's name in the bottom band
//   note <text>                         one smaller line under the caption
//   turn <n> <cx> <cy> [<lift> [<cycle>]] ... end
//                                       roads and cars between repeat n times around cx, cy;
//                                       copy k is (k mod cycle) * lift layers higher
// A path is a list of points "x y", arcs "arc <cx> <cy> <r> <fromDegrees> <toDegrees>" and
// spirals "spiral <cx> <cy> <fromRadius> <toRadius> <fromDegrees> <toDegrees>" (0 degrees
// east, 90 south, as on screen); its corners are smoothed. Freeways and streets carry two-way traffic,
// on the right; ramps and one-way roads run one way, in path order. Colours are #rrggbb[aa].
bool DrawRoadPicture(const std::string& path, const PixelFont& font, Image* image, std::string* error);
