// Script files and the animations of the ANIMATION menu.
//
// Only the least of it exists so far: no script opens and no 3D-grid animation runs.
#pragma once

// Non-zero when the script named on the command line is open (its model keywords are then
// pre-scanned into the file cycle).
int openScript();
// Runs the chosen script and returns into the main loop.
void runScriptFromMenu();
// The two animation buttons of the ANIMATION menu (their highlight is taken back when a
// paused sweep is stopped); -1 when the menu is not built.
int getAnimationButton(int which);
