#include "game/Level.h"
#include "game/RoadTool.h"

// Not built yet.
void Level::Enter(bool slideIn) { isActive = 1; }
void Level::TrackPointer() {}
void Level::PressField(Vec2 q) {}
void Level::BeginStroke(Vec2 q, int nearest) {}
void Level::DragStroke(int tick) {}
void Level::ReleaseField() {}
void Level::JoinStrokeEnd() {}
void Level::FindNewConnections() {}
void Level::ChangeLayer(int delta) {}
void Level::AddConcrete(int amount) {}
void Level::UpdateSystemCursor() {}
