#pragma once
// Messages to the player and to the developer.

// A modal box with an OK button; also printed to stderr, since the box cannot
// show without a display.
void PlatformShowError(const char* title, const char* text);

// One line of diagnostics (no newline added).
void PlatformDebugOutput(const char* text);

// Tests capture diagnostics; null restores stderr.
using PlatformDebugSink = void (*)(const char* text);
void PlatformSetDebugSink(PlatformDebugSink sink);
