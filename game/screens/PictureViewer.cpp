#include "game/screens/PictureViewer.h"

PictureViewer* pictureViewer = nullptr;

// Not built yet.
PictureViewer::PictureViewer() {}
PictureViewer::~PictureViewer() {}
void PictureViewer::SelectSet(int key) {}
void PictureViewer::OnEnter() {}
void PictureViewer::Update() { done = true; }
void PictureViewer::Draw() {}
