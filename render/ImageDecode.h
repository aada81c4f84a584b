#pragma once
// Decoding a page image held in memory, with its size read and checked before
// anything is decoded: the decoder allocates whatever a header claims, so a
// file of a few bytes could otherwise ask for gigabytes.
#include <cstddef>

// Pixels; 256 MB as RGBA, the most one page may cost whatever a driver allows.
const int kMaxPageSide = 8192;

struct DecodedImage {
    unsigned char* pixels = nullptr; // rows top to bottom, tightly packed; null when refused
    int width = 0;
    int height = 0;
    int channels = 0; // 1 to 4, as stored in the file
};

// Any format the decoder knows; refused (null pixels) when it cannot be decoded
// or is wider or taller than maxSide pixels.
DecodedImage DecodeImage(const void* bytes, size_t size, int maxSide);

void FreeDecodedImage(DecodedImage& image);
