#pragma once
// The process-wide state of the open level (editing, toolbar, measurement,
// messages, input and the random generator), kept at construction and put
// back at destruction, so a test can leave it however it likes.
#include <string>

#include "base/Utils.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "input/Input.h"

struct OpenLevelState {
    OpenLevelState() { Save(); }
    ~OpenLevelState() { Restore(); }
    OpenLevelState(const OpenLevelState&) = delete;
    OpenLevelState& operator=(const OpenLevelState&) = delete;

    // The state a freshly opened level would see: main page, toolbar shown, Editing.
    static void Reset()
    {
        hoverSign = selectedSign = hoverToolButton = pressedToolButton = -1;
        for (bool& enabled : toolButtonEnabled)
            enabled = false;
        altMenuOpen = false;
        hudVisible = true;
        currentLayer = 0;
        drawNode = junctionNode = -1;
        strokeActive = dragging = tapPending = false;
        simState = Editing;
        simTick = 0;
        fastForward = 0;
        statusMessage.clear();
        messageTimer = 0;
        input = InputState();
    }

private:
    void Save()
    {
        sHoverSign = hoverSign;
        sSelectedSign = selectedSign;
        sHoverToolButton = hoverToolButton;
        sPressedToolButton = pressedToolButton;
        for (int b = 0; b < kToolButtons; b++)
            sEnabled[b] = toolButtonEnabled[b];
        sAltMenuOpen = altMenuOpen;
        sHudVisible = hudVisible;
        sCurrentLayer = currentLayer;
        sDrawNode = drawNode;
        sJunctionNode = junctionNode;
        sStrokeActive = strokeActive;
        sDragging = dragging;
        sTapPending = tapPending;
        sCursorPos = cursorPos;
        sDragOffset = dragOffset;
        sPressPos = pressPos;
        sSmoothedPointer = smoothedPointer;
        sNodesThisPress = nodesThisPress;
        sArrowCountdown = arrowCountdown;
        sLastPaveTick = lastPaveTick;
        sRippleFrame = rippleFrame;
        sRippleKind = rippleKind;
        sConcreteFlash = concreteFlash;
        sSmallScreenMode = smallScreenMode;
        sSimState = simState;
        sSimTick = simTick;
        sSpeedSum = speedSum;
        sSamples = samples;
        sFastForward = fastForward;
        sStatusMessage = statusMessage;
        sMessageTimer = messageTimer;
        sRampHintLatch = rampHintLatch;
        sInput = input;
        sRandomState = randomState;
    }
    void Restore()
    {
        hoverSign = sHoverSign;
        selectedSign = sSelectedSign;
        hoverToolButton = sHoverToolButton;
        pressedToolButton = sPressedToolButton;
        for (int b = 0; b < kToolButtons; b++)
            toolButtonEnabled[b] = sEnabled[b];
        altMenuOpen = sAltMenuOpen;
        hudVisible = sHudVisible;
        currentLayer = sCurrentLayer;
        drawNode = sDrawNode;
        junctionNode = sJunctionNode;
        strokeActive = sStrokeActive;
        dragging = sDragging;
        tapPending = sTapPending;
        cursorPos = sCursorPos;
        dragOffset = sDragOffset;
        pressPos = sPressPos;
        smoothedPointer = sSmoothedPointer;
        nodesThisPress = sNodesThisPress;
        arrowCountdown = sArrowCountdown;
        lastPaveTick = sLastPaveTick;
        rippleFrame = sRippleFrame;
        rippleKind = sRippleKind;
        concreteFlash = sConcreteFlash;
        smallScreenMode = sSmallScreenMode;
        simState = sSimState;
        simTick = sSimTick;
        speedSum = sSpeedSum;
        samples = sSamples;
        fastForward = sFastForward;
        statusMessage = sStatusMessage;
        messageTimer = sMessageTimer;
        rampHintLatch = sRampHintLatch;
        input = sInput;
        randomState = sRandomState;
    }

    int sHoverSign = -1, sSelectedSign = -1, sHoverToolButton = -1, sPressedToolButton = -1;
    bool sEnabled[kToolButtons] = {};
    bool sAltMenuOpen = false, sHudVisible = true;
    int sCurrentLayer = 0, sDrawNode = -1, sJunctionNode = -1;
    bool sStrokeActive = false, sDragging = false, sTapPending = false;
    Vec2 sCursorPos, sDragOffset, sPressPos, sSmoothedPointer;
    int sNodesThisPress = 0, sArrowCountdown = 0, sLastPaveTick = 0, sRippleFrame = -1, sRippleKind = 0;
    int sConcreteFlash = 10;
    uint8_t sSmallScreenMode = 0;
    int32_t sSimState = Editing, sSimTick = 0, sSamples = 0;
    float sSpeedSum = 0.0f;
    uint8_t sFastForward = 0;
    std::string sStatusMessage;
    int sMessageTimer = 0;
    bool sRampHintLatch = false;
    InputState sInput;
    uint32_t sRandomState = 0;
};
