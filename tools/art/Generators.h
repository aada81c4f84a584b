#pragma once
// Sprites made by rule rather than drawn pixel by pixel: car shadows, road arrows,
// button frames and the lettered title.
#include <string>
#include <vector>

#include "SpriteSource.h"

// The source's silhouette in black at the given alpha, same size and hot spot.
Sprite MakeShadow(const std::string& name, const Sprite& source, int alpha);

// A road arrow 64 pixels long pointing right, hot spot at its centre. The road is
// drawn with blending off, so every pixel of the rectangle shows: the background is
// the road's own colour (with alpha 0 for any blended use) and the paint a lighter mix.
Sprite MakeRoadArrow(const std::string& name, Rgba road, float paintMix);

// A button frame w x h: rounded white rim, a dark shade inside so that white text reads
// on the pastel button colour, a gloss along the top. Hot spot top-left.
Sprite MakeButtonFrame(const std::string& name, int w, int h);

// The frame with a picture centred on it.
Sprite MakeFramedIcon(const std::string& name, int w, int h, const Sprite& icon);

// The word drawn with the letters of a text drawing, smoothed to four times its size,
// each letter in its colour with a gradient, a dark outline and a drop shadow, on a
// canvas of the given height; split into an upper and a lower half (hot spots at the
// centres of the halves).
bool MakeTitle(const std::string& upperName, const std::string& lowerName, const std::string& lettersPath, int height,
    std::vector<Sprite>* halves, std::string* error);
