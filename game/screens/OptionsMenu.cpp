#include "game/screens/OptionsMenu.h"

// Not built yet.
OptionsMenu::OptionsMenu() {}
void OptionsMenu::OnEnter() {}
void OptionsMenu::Update() {}
void OptionsMenu::Draw() {}
