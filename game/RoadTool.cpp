#include "game/RoadTool.h"

int drawNode = -1;
int junctionNode = -1;

void TriggerRipple(Vec2 position, int kind)
{
    // The ripple's animation and sound come with the drawing tool's scene.
}
