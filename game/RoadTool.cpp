#include "game/RoadTool.h"

int drawNode = -1;
int junctionNode = -1;

void TriggerRipple(Vec2 position, int kind)
{
    // No level scene draws ripples or plays their sound yet: nothing to start.
}
