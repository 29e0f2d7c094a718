// Script files: a sequence of frames (models to show, vue files to apply, screen dumps and VRML
// files to write) run without user input, started from the command line or the ANIMATION menu.
//
// One entry per line: an exact-case keyword, white space and a value (an integer or one word,
// $NAME expanded). While a script runs, key releases steer it: Esc interrupts it (it can be
// resumed at the next line), Space pauses it, Right and Left step one frame forward or back.
// Main thread only.
#pragma once

#include <string>

// The one script run record.
struct ScriptState {
    std::string path;              // the chosen script ("" for none)
    int running = 0;               // a script is open for running
    int cycle = 1;                 // "scriptcycle": start again after the last line
    int autoScreenDump = 0;        // "autoscreendump"
    int autoVrml = 0;              // "autovrml"
    int interrupted = 0;           // after Esc or "interrupt": " Resume previous script" is offered
    int minFrameTime = 0;          // seconds between frames ("minframetime")
    int savedMinFrameTime = 0;     // kept while interrupted
    int sleepSeconds = 0;          // the last "sleep"
    long long lastFrameTime = 0;   // calendar seconds of the last frame
};
extern ScriptState gScriptState;

// The line position of the script (lines consumed from the top) and whether the benchmark
// clock runs.
extern int gScriptLine;
extern int gBenchmarkOn;

// The longest script line, in characters; a longer one ends the script with a message.
constexpr size_t kMaxScriptLine = 259;

// Non-zero when the script named on the command line (gScriptName) is usable: its first model
// line's model becomes the current file-cycle entry. 0 (with a beep and, for an unreadable
// file, "Unable to open~\"...\"" on the prompt line) otherwise; the path is then cleared.
int openScript();
// Runs the chosen script from its first line (restart 1) or continues an interrupted one
// (restart 0). Returns when the script ends, is interrupted or fails.
void runScript(int restart);
// Executes one script line. lineCounter (may be null) is counted up. Returns 0 when the script
// stops (unknown keyword, "interrupt", an over-long line), 2 for a model line (loaded by the
// caller), 1 otherwise.
int runScriptCommand(const std::string& value, int* lineCounter, ScriptState& state, const std::string& keyword);
// Makes the model at path the primary model (script model lines with fromVue 0, the vue
// keyword "modelload" with fromVue 1). *status: 0 on success or when the model is already
// shown, 2 when the file cannot be read, else the reload's code.
void loadScriptModels(const std::string& path, const std::string& keyword, int line, int fromVue, int* status);
// The field selection of a data model line (line, counted from 0) of the running script: the
// first "pfield" (a .pdat file) or "zfield" line after it, up to the next frame line. 0 when
// the primary data file is that file already showing those fields (nothing to load); else 1,
// with the fields named (none when no such line follows) as the choice of the next data load
// (gDataFieldSelection).
int findScriptPfield(const std::string& path, int line);
int findScriptZfield(const std::string& path, int line);
// Whether word is one of the five model keywords.
bool classifyScriptKeyword(const std::string& word);
// " Run script": the chosen script again from its start, or a script file chosen from the
// directory (with "Resume previous script" offered while one is interrupted).
void runScriptFromMenu();
// " Resume previous script": refused with a message when no script was chosen.
void resumeScript();
// The two animation buttons of the ANIMATION menu (their highlight is taken back when a
// paused sweep is stopped): the index among the menu's toggles of " Run 3D grid animation"
// (0) or " Pause animation" (1); -1 when the menu is not built.
int getAnimationButton(int which);
