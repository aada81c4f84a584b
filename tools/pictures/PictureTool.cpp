// Draws the example pictures: quilmora_pictures <font source> <out folder> <script.pic>...
// Each script becomes the PNG of the same name in the out folder.
#include <cstdio>
#include <string>

#include "PixelFont.h"
#include "RoadPicture.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: quilmora_pictures <font.txt> <out folder> <script.pic>...\n");
        return 2;
    }
    std::string error;
    PixelFont font;
    if (!LoadPixelFont(argv[1], &font, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string out = std::string(argv[2]) + "/";
    for (int i = 3; i < argc; i++) {
        std::string script = argv[i];
        size_t slash = script.find_last_of('/');
        std::string stem = script.substr(slash == std::string::npos ? 0 : slash + 1);
        stem = stem.substr(0, stem.find_last_of('.'));
        Image image;
        if (!DrawRoadPicture(script, font, &image, &error)) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!WritePng(out + stem + ".png", image)) {
            fprintf(stderr, "cannot write %s%s.png\n", out.c_str(), stem.c_str());
            return 1;
        }
    }
    return 0;
}
