#pragma once
// The open level's process-wide state (editing, toolbar, stopwatch, input, the
// random generator) kept aside for one test and put back afterwards, with a spy
// on the sounds played meanwhile.
//
//   ToolStateGuard guard;     // as a fixture member
//   EXPECT_EQ(guard.spy.Count(kSoundHitwall), 1);
#include <string>
#include <vector>

#include "SoundSpy.h"
#include "base/Utils.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "input/Input.h"

class ToolStateGuard {
public:
    ToolStateGuard()
    {
        input = InputState{};
        // Values that would otherwise carry over from whatever ran before.
        junctionNode = -1;
        nodesThisPress = 0;
        arrowCountdown = 0;
        smallScreenMode = 0;
        statusMessage.clear();
        messageTimer = 0;
        simState = Editing;
        simTick = 0;
        fastForward = 0;
    }
    ~ToolStateGuard() { saved.Restore(); }
    ToolStateGuard(const ToolStateGuard&) = delete;
    ToolStateGuard& operator=(const ToolStateGuard&) = delete;

    SoundSpy spy;

private:
    struct Snapshot {
        int currentLayer = ::currentLayer, drawNode = ::drawNode, junctionNode = ::junctionNode;
        bool strokeActive = ::strokeActive, dragging = ::dragging, tapPending = ::tapPending;
        Vec2 cursorPos = ::cursorPos, dragOffset = ::dragOffset, pressPos = ::pressPos;
        Vec2 smoothedPointer = ::smoothedPointer, ripplePos = ::ripplePos;
        int nodesThisPress = ::nodesThisPress, arrowCountdown = ::arrowCountdown, lastPaveTick = ::lastPaveTick;
        int rippleFrame = ::rippleFrame, rippleKind = ::rippleKind, concreteFlash = ::concreteFlash;
        uint8_t smallScreenMode = ::smallScreenMode;
        std::string statusMessage = ::statusMessage;
        int messageTimer = ::messageTimer;
        int selectedSign = ::selectedSign, pressedToolButton = ::pressedToolButton;
        bool altMenuOpen = ::altMenuOpen, hudVisible = ::hudVisible;
        int32_t simState = ::simState, simTick = ::simTick, samples = ::samples;
        float speedSum = ::speedSum;
        uint8_t fastForward = ::fastForward;
        uint32_t randomState = ::randomState;
        InputState input = ::input;

        void Restore() const
        {
            ::currentLayer = currentLayer;
            ::drawNode = drawNode;
            ::junctionNode = junctionNode;
            ::strokeActive = strokeActive;
            ::dragging = dragging;
            ::tapPending = tapPending;
            ::cursorPos = cursorPos;
            ::dragOffset = dragOffset;
            ::pressPos = pressPos;
            ::smoothedPointer = smoothedPointer;
            ::ripplePos = ripplePos;
            ::nodesThisPress = nodesThisPress;
            ::arrowCountdown = arrowCountdown;
            ::lastPaveTick = lastPaveTick;
            ::rippleFrame = rippleFrame;
            ::rippleKind = rippleKind;
            ::concreteFlash = concreteFlash;
            ::smallScreenMode = smallScreenMode;
            ::statusMessage = statusMessage;
            ::messageTimer = messageTimer;
            ::selectedSign = selectedSign;
            ::pressedToolButton = pressedToolButton;
            ::altMenuOpen = altMenuOpen;
            ::hudVisible = hudVisible;
            ::simState = simState;
            ::simTick = simTick;
            ::samples = samples;
            ::speedSum = speedSum;
            ::fastForward = fastForward;
            ::randomState = randomState;
            ::input = input;
        }
    };
    Snapshot saved;
};
