#include "game/screens/WorldEditor.h"

WorldEditor* worldEditor = nullptr;

// Not built yet.
WorldEditor::WorldEditor() {}
void WorldEditor::OnEnter() {}
void WorldEditor::Update() {}
void WorldEditor::Draw() {}
