#pragma once
// Collects the game's diagnostic lines while it lives, instead of printing them.
#include <string>

#include "platform/Dialog.h"

struct DebugCapture {
    std::string text;

    DebugCapture()
    {
        active = this;
        PlatformSetDebugSink(Append);
    }
    ~DebugCapture()
    {
        PlatformSetDebugSink(nullptr);
        active = nullptr;
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

private:
    static inline DebugCapture* active = nullptr;
    static void Append(const char* line)
    {
        if (active)
            active->text += line;
    }
};
