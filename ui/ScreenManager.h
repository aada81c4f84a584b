#pragma once
// The one holder of the screen in play, the screen that takes over at the end
// of the frame, and whether the picture viewer runs as an overlay.
class Screen;

class ScreenManager {
public:
    // Synthesizes and loads every sound effect.
    ScreenManager();
    // Deletes the font and the world map.
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The body of every frame: mute key, update, draw, bars, flush, switch.
    void RunFrame();

    Screen* current = nullptr;
    Screen* next = nullptr; // becomes current at the very end of RunFrame
    bool overlayActive = false; // the picture viewer is updated instead of current and drawn above it
};

extern ScreenManager* screenManager;

// Opens the picture viewer over the current screen on the set with this key.
void ShowPictureOverlay(int setKey);
