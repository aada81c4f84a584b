#pragma once
// Ctrl+P: the frame just drawn, as a numbered PNG file in the folder "capture"
// under the working folder. The folder is never created: without it, no file.

// The number of the last capture attempt of this run; 0 before the first.
extern int screenshotNumber;

// Reads the finished frame from the back buffer (after the frame's last flush,
// before the swap) and writes "capture/<width>x<height>-<number>.png". Every
// failure is silent to the player; the number is used up either way.
void SaveScreenshot();
