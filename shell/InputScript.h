#pragma once
// The scripted player: a small text of input commands, played through SDL's own
// event queue into the real frame loop, as a player's mouse and keyboard would.
//
// One command per line, '#' starts a comment; coordinates are design units
// (960 x 640, y down), turned into window pixels with the margins in force:
//   window W H            window client size in pixels (default 1440 960)
//   press X Y             left button down at (X, Y) in the next frame
//   move X Y              the pointer moves to (X, Y) in the next frame
//   release X Y           left button up at (X, Y) in the next frame
//   rpress / rrelease     right button down / up at the pointer's position
//   key K                 K pressed in the next frame and released in the one after;
//                         a-z, 0-9, escape, return, space, up, down, left, right;
//                         ctrl+K holds Ctrl with it
//   frame                 runs one frame with the events queued so far
//   wait N                runs N frames
//   drag X0 Y0 X1 Y1 N    press at (X0, Y0) (one frame), N moves in equal steps (one
//                         frame each) to (X1, Y1), then the release there (one frame)
#include <SDL.h>

#include <string>
#include <vector>

const int kScriptDefaultWidth = 1440; // pixels: 1.5 window pixels per design unit, no margins
const int kScriptDefaultHeight = 960;
const int kScriptMaxFrames = 1000000; // per wait or drag; a longer one is a typing mistake
const float kScriptMaxCoordinate = 100000.0f; // design units either way

enum InputCommandType {
    kScriptWindow,
    kScriptPress,
    kScriptMove,
    kScriptRelease,
    kScriptRightPress,
    kScriptRightRelease,
    kScriptKey,
    kScriptFrame,
    kScriptWait,
    kScriptDrag,
};

struct InputCommand {
    InputCommandType type = kScriptFrame;
    float x0 = 0.0f; // design units; press, move, release and the drag's start
    float y0 = 0.0f;
    float x1 = 0.0f; // the drag's end
    float y1 = 0.0f;
    int count = 0; // frames of wait, moves of drag, or the window's width
    int height = 0; // the window's height
    SDL_Keycode key = 0;
    bool ctrl = false;
    int line = 0; // in the script's text, from 1
};

struct InputScript {
    // The size set before the first frame: the first window line ahead of any
    // frame, else the default. A later window line resizes where it stands.
    int windowWidth = kScriptDefaultWidth;
    int windowHeight = kScriptDefaultHeight;
    std::vector<InputCommand> commands;
};

// False with error naming the line ("line 3: ...") when the text is not a script.
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error);
bool LoadInputScript(const char* path, InputScript& script, std::string& error);

// Plays the script into the running game (after AppStart): frames run without the
// frame loop's wait. Events still queued at the end wait for the next frame. Once
// the game asks to quit (quitRequested), as the frame loop would, no further
// frame runs and the rest of the script is skipped.
void PlayInputScript(const InputScript& script);

// The window pixel that the frame maps nearest to the design position x (or y) on
// the side away from zero: the smallest mapped to at least it, or for a negative
// position the largest mapped to at most it; the frame's truncation toward zero
// then gives back a whole design unit.
int DesignToWindowX(float x);
int DesignToWindowY(float y);
