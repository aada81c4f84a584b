#pragma once
// Objects of the world that act as buttons on the map: the lot of a cell's
// level is the sign's hit area, and the level draws it as usual.

enum MapSignAction : int {
    kSignOptions = 0, // the options menu
    kSignLabels = 1, // the level labels shown or hidden
    kSignCarCam = 2, // the car-cam armed
};

struct MapSign {
    int cell = 0;
    int lot = 0; // index into the cell's Level::lots
    int action = kSignOptions;
};

const int kMapSignCount = 3;
extern const MapSign mapSigns[kMapSignCount];
