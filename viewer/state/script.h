// Script files: the chosen script, starting and resuming it from the ANIMATION menu.
//
// Running a script (its keywords, frame by frame) is not built yet: runScript and openScript
// are the least of it.
#pragma once

#include <string>

// The chosen script file and whether an interrupted one can be resumed.
struct ScriptState {
    std::string path;
    int interrupted = 0;
};
extern ScriptState gScriptState;

// Non-zero when the script named on the command line is open (its model keywords are then
// pre-scanned into the file cycle). Not built yet: 0.
int openScript();
// Runs the chosen script from its start (1) or resumes an interrupted one (0). Not built
// yet: nothing runs.
void runScript(int fromStart);
// " Run script": the chosen script again from its start, or a script file chosen from the
// directory (with "Resume previous script" offered while one is interrupted).
void runScriptFromMenu();
// " Resume previous script": refused with a message when no script was chosen.
void resumeScript();
// The two animation buttons of the ANIMATION menu (their highlight is taken back when a
// paused sweep is stopped); -1 when the menu is not built.
int getAnimationButton(int which);
