/*
 * Turns script text into checked commands and plays them as SDL events. Parsing matches each line
 * against kCommands, and the first bad line empties the result, so a failed parse leaves no
 * half-read script to play. Pointer and key commands only queue events; frame, wait and drag run
 * the frames in which the game sees them. Design coordinates become window pixels when a command
 * plays, not when it is parsed, so a size change has to take effect before the commands after it.
 */
#include "shell/InputScript.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/Utils.h"
#include "input/Input.h"
#include "shell/App.h"
#include "shell/Config.h"

const int kMaxScriptBytes = 16 * 1024 * 1024; // far beyond any hand-written script
const int kMapSearchSteps = 8; // pixels tried past the estimate; one is enough

struct NamedKey {
    const char* name = "";
    SDL_Keycode key = 0;
};

static const NamedKey kNamedKeys[] = {
    {"escape", SDLK_ESCAPE},
    {"return", SDLK_RETURN},
    {"space", SDLK_SPACE},
    {"up", SDLK_UP},
    {"down", SDLK_DOWN},
    {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},
};

// Arguments after the command word, by command.
struct CommandSyntax {
    const char* name = "";
    InputCommandType type = kScriptFrame;
    // ParseInputScript demands exactly this many before it calls ParseArguments, which indexes the
    // words without a bounds check.
    int arguments = 0;
    const char* usage = "";
};

// A new command needs a row here, a case in ParseArguments if it takes arguments, and a case in
// PlayInputScript, where a type without one does nothing.
static const CommandSyntax kCommands[] = {
    {"window", kScriptWindow, 2, "window W H"},
    {"press", kScriptPress, 2, "press X Y"},
    {"move", kScriptMove, 2, "move X Y"},
    {"release", kScriptRelease, 2, "release X Y"},
    {"rpress", kScriptRightPress, 0, "rpress"},
    {"rrelease", kScriptRightRelease, 0, "rrelease"},
    {"key", kScriptKey, 1, "key K"},
    {"frame", kScriptFrame, 0, "frame"},
    {"wait", kScriptWait, 1, "wait N"},
    {"drag", kScriptDrag, 5, "drag X0 Y0 X1 Y1 N"},
};

// The whole word must be a finite number: "12px" fails because text is left at end, "nan" because
// of isfinite. value is written even on failure, so the result must be tested first.
static bool ParseCoordinate(const std::string& word, float& value)
{
    // strtof sets errno on a range error but does not clear it on success; a stale error would
    // reject a good word.
    errno = 0;
    char* end = nullptr;
    value = strtof(word.c_str(), &end);
    return errno == 0 && end != word.c_str() && *end == '\0' && std::isfinite(value) &&
        std::fabs(value) <= kScriptMaxCoordinate;
}

static bool ParseCount(const std::string& word, int low, int high, int& value)
{
    errno = 0;
    char* end = nullptr;
    long number = strtol(word.c_str(), &end, 10);
    // The range is tested on the long, before the cast, so a number too large for int is refused
    // instead of cut. "2.5" fails because end stops at the point.
    if (errno != 0 || end == word.c_str() || *end != '\0' || number < low || number > high)
        return false;
    value = (int)number;
    return true;
}

// Takes a copy because the prefix is cut off it: "ctrl+s" sets ctrl and leaves "s", while "ctrl+"
// leaves an empty word that matches no key. ctrl may already be set when this returns false; the
// caller then drops the command.
static bool ParseKey(std::string word, InputCommand& command)
{
    const std::string ctrlPrefix = "ctrl+";
    if (word.compare(0, ctrlPrefix.size(), ctrlPrefix) == 0) {
        command.ctrl = true;
        word = word.substr(ctrlPrefix.size());
    }
    // SDL's keycodes for these characters are their ASCII values, so the cast is the whole lookup.
    // Capitals are refused.
    if (word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= '0' && word[0] <= '9'))) {
        command.key = (SDL_Keycode)word[0];
        return true;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (word == named.name) {
            command.key = named.key;
            return true;
        }
    }
    return false;
}

// The command's arguments into its record; false with the reason in error.
static bool ParseArguments(
    const CommandSyntax& syntax, const std::vector<std::string>& words, InputCommand& command, std::string& error)
{
    switch (syntax.type) {
    case kScriptWindow:
        if (!ParseCount(words[1], kMinWindowSide, kMaxWindowSide, command.count) ||
            !ParseCount(words[2], kMinWindowSide, kMaxWindowSide, command.height)) {
            error = StringFormat("window sides are whole pixels from %d to %d", kMinWindowSide, kMaxWindowSide);
            return false;
        }
        return true;
    case kScriptPress:
    case kScriptMove:
    case kScriptRelease:
    case kScriptDrag:
        for (int i = 0; i < (syntax.type == kScriptDrag ? 4 : 2); i++) {
            // The words fill these in order; press, move and release stop after the first pair.
            float* targets[] = {&command.x0, &command.y0, &command.x1, &command.y1};
            if (!ParseCoordinate(words[i + 1], *targets[i])) {
                error = "\"" + words[i + 1] + "\" is not a design coordinate";
                return false;
            }
        }
        // At least one step, because playback divides by the count.
        if (syntax.type == kScriptDrag && !ParseCount(words[5], 1, kScriptMaxFrames, command.count)) {
            error = StringFormat("a drag moves in 1 to %d steps", kScriptMaxFrames);
            return false;
        }
        return true;
    case kScriptKey:
        if (!ParseKey(words[1], command)) {
            error = "unknown key \"" + words[1] + "\"";
            return false;
        }
        return true;
    case kScriptWait:
        if (!ParseCount(words[1], 0, kScriptMaxFrames, command.count)) {
            error = StringFormat("wait takes 0 to %d frames", kScriptMaxFrames);
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool ParseInputScript(const std::string& text, InputScript& script, std::string& error)
{
    script = InputScript();
    error.clear();
    // Decides whether a window line sets the starting size or stays a command in the list. This
    // local hides the global frame counter of the same name from shell/App.h.
    bool framesRun = false;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the line in an
    // editor.
    for (int number = 1; std::getline(lines, line); number++) {
        size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        // Splitting at white space also drops the '\r' of Windows line ends, which the binary read
        // keeps.
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;

        const CommandSyntax* syntax = nullptr;
        for (const CommandSyntax& candidate : kCommands) {
            if (words[0] == candidate.name)
                syntax = &candidate;
        }
        if (!syntax) {
            error = StringFormat("line %d: unknown command \"%s\"", number, words[0].c_str());
            script = InputScript();
            return false;
        }
        if ((int)words.size() != syntax->arguments + 1) {
            error = StringFormat("line %d: expected \"%s\"", number, syntax->usage);
            script = InputScript();
            return false;
        }
        InputCommand command;
        command.type = syntax->type;
        command.line = number;
        std::string reason;
        if (!ParseArguments(*syntax, words, command, reason)) {
            error = StringFormat("line %d: %s", number, reason.c_str());
            script = InputScript();
            return false;
        }
        // Kept out of the list, this size is applied before the first command plays, so even a
        // press written above the window line is converted at it.
        if (command.type == kScriptWindow && !framesRun) {
            script.windowWidth = command.count;
            script.windowHeight = command.height;
            continue;
        }
        if (command.type == kScriptFrame || command.type == kScriptWait || command.type == kScriptDrag)
            framesRun = true;
        script.commands.push_back(command);
    }
    return true;
}

// The script is reset first, so a file that can't be opened or is too long leaves an empty script
// with the default size.
bool LoadInputScript(const char* path, InputScript& script, std::string& error)
{
    script = InputScript();
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) {
        error = StringFormat("can't open %s", path ? path : "(no path)");
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // Reading stops within one buffer past the limit, which keeps a huge file out of memory and
    // the size within int.
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0 && (int)text.size() <= kMaxScriptBytes)
        text.append(buffer, got);
    fclose(file);
    if ((int)text.size() > kMaxScriptBytes) {
        error = StringFormat("%s: longer than %d bytes", path, kMaxScriptBytes);
        return false;
    }
    if (!ParseInputScript(text, script, error)) {
        error = std::string(path) + ": " + error;
        return false;
    }
    return true;
}

// The design position a window pixel maps to, exactly as the frame maps it.
static float MappedPosition(int pixel, int virtualSize, int margin, int screenSize)
{
    float span = (float)(virtualSize + 2 * margin);
    // Keep this order of operations: float rounding differs between forms, and the search below
    // compares against this exact result.
    return (float)pixel * span * (1.0f / (float)screenSize) - (float)margin;
}

// Estimates the pixel by inverting the mapping, then steps to the exact one by mapping candidates
// forward. With a span of 960, no margin and 1440 pixels, 101 gives an estimate of 151; pixels 150
// and 151 map to 100 and 100.67, both too low, and 152 maps to 101.33, which truncates back to
// 101.
static int DesignToWindow(float design, int virtualSize, int margin, int screenSize)
{
    if (screenSize <= 0)
        return 0;
    float span = (float)(virtualSize + 2 * margin);
    int estimate = (int)std::floor((design + (float)margin) * (float)screenSize / span);
    // The game truncates design positions toward zero: land on the side of the
    // position that keeps its whole unit.
    if (design >= 0.0f) {
        // Starts one below the estimate, since rounding may have put it a pixel too high; the step
        // limit guarantees an end.
        int pixel = estimate - 1;
        for (int step = 0; step < kMapSearchSteps && MappedPosition(pixel, virtualSize, margin, screenSize) < design;
             step++)
            pixel++;
        return pixel;
    }
    // The mirror image, walking down. With size 960, margin 20 and 1500 pixels, -9 starts at pixel
    // 17, which maps to -8.67, and ends at 16, which maps to -9.33 and truncates to -9.
    int pixel = estimate + 1;
    for (int step = 0; step < kMapSearchSteps && MappedPosition(pixel, virtualSize, margin, screenSize) > design;
         step++)
        pixel--;
    return pixel;
}

int DesignToWindowX(float x)
{
    return DesignToWindow(x, virtualWidth, marginX, screenWidth);
}

int DesignToWindowY(float y)
{
    return DesignToWindow(y, virtualHeight, marginY, screenHeight);
}

namespace {

// What the player's hands are doing between commands.
struct ScriptPlayer {
    int pointerX = 0; // window pixels
    int pointerY = 0;
    uint32_t buttons = 0; // SDL_BUTTON masks held
    std::vector<SDL_Event> afterFrame; // key releases, queued once their press has been seen
    bool stopped = false; // the game quit: the rest of the script is not played

    // Stamps the time on queueing, so a key release held in afterFrame carries the moment it is
    // sent.
    void Push(SDL_Event event)
    {
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }

    // Must come before Button, which takes its position from the pointer stored here.
    void MoveTo(float x, float y)
    {
        pointerX = DesignToWindowX(x);
        pointerY = DesignToWindowY(y);
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(AppWindow());
        event.motion.state = buttons;
        event.motion.x = pointerX;
        event.motion.y = pointerY;
        Push(event);
    }

    void Button(uint8_t button, bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(AppWindow());
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = pointerX;
        event.button.y = pointerY;
        // Updated for later motion events, which report the held buttons in their state.
        if (down)
            buttons |= SDL_BUTTON(button);
        else
            buttons &= ~SDL_BUTTON(button);
        Push(event);
    }

    // Ctrl travels only as a modifier on the event; no press of the Ctrl key itself is sent.
    void Key(SDL_Keycode key, bool ctrl)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(AppWindow());
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = ctrl ? KMOD_LCTRL : KMOD_NONE;
        Push(event);
        // Released in the same frame, the press would cancel itself.
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        afterFrame.push_back(event);
    }

    // One frame, unless the game has quit: then no frame runs any more.
    void Frame()
    {
        // Tested before the frame as well as after it, because the quit may have been requested
        // before the script began.
        if (quitRequested) {
            stopped = true;
            return;
        }
        RunOneFrame();
        for (const SDL_Event& event : afterFrame)
            Push(event);
        afterFrame.clear();
        if (quitRequested)
            stopped = true;
    }
};

// Rebuilds at once instead of waiting for a frame, because the next command may convert
// coordinates straight away.
void ApplyWindowSize(int width, int height)
{
    if (width == screenWidth && height == screenHeight)
        return;
    SDL_SetWindowSize(AppWindow(), width, height);
    RebuildAfterResize(width, height);
}

} // namespace

void PlayInputScript(const InputScript& script)
{
    assert(AppWindow() && "the game is started before a script plays");
    // Covers builds in which assert is compiled out.
    if (!AppWindow())
        return;
    ApplyWindowSize(script.windowWidth, script.windowHeight);
    ScriptPlayer player;
    // Lets a right press ahead of any move happen where the game last had the pointer.
    player.pointerX = (int)input.pointerWindowX[0];
    player.pointerY = (int)input.pointerWindowY[0];
    for (const InputCommand& command : script.commands) {
        if (player.stopped)
            break;
        switch (command.type) {
        case kScriptWindow:
            ApplyWindowSize(command.count, command.height);
            break;
        case kScriptPress:
            player.MoveTo(command.x0, command.y0);
            player.Button(SDL_BUTTON_LEFT, true);
            break;
        case kScriptMove:
            player.MoveTo(command.x0, command.y0);
            break;
        case kScriptRelease:
            player.MoveTo(command.x0, command.y0);
            player.Button(SDL_BUTTON_LEFT, false);
            break;
        case kScriptRightPress:
            player.Button(SDL_BUTTON_RIGHT, true);
            break;
        case kScriptRightRelease:
            player.Button(SDL_BUTTON_RIGHT, false);
            break;
        case kScriptKey:
            player.Key(command.key, command.ctrl);
            break;
        case kScriptFrame:
            player.Frame();
            break;
        case kScriptWait:
            for (int i = 0; i < command.count && !player.stopped; i++)
                player.Frame();
            break;
        case kScriptDrag:
            // A drag takes count + 2 frames: "drag 0 0 100 0 4" presses at 0, moves to 25, 50, 75
            // and 100, then releases, six frames in all.
            player.MoveTo(command.x0, command.y0);
            player.Button(SDL_BUTTON_LEFT, true);
            player.Frame();
            for (int step = 1; step <= command.count && !player.stopped; step++) {
                float t = (float)step / (float)command.count;
                player.MoveTo(command.x0 + (command.x1 - command.x0) * t, command.y0 + (command.y1 - command.y0) * t);
                player.Frame();
            }
            // Queued even after a quit, so the button is not left held; Frame then runs nothing.
            player.Button(SDL_BUTTON_LEFT, false);
            player.Frame();
            break;
        }
    }
    // Releases whose frame never came still reach the game with the next one.
    for (const SDL_Event& event : player.afterFrame)
        player.Push(event);
}
