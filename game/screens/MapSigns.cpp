/*
 * Ties lots in three world cells to the map's button actions.
 */
#include "game/screens/MapSigns.h"

const MapSign mapSigns[kMapSignCount] = {
    {32, 0, kSignOptions},
    {56, 1, kSignLabels},
    {35, 0, kSignCarCam},
};
