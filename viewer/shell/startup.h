// Start-up sequence, main loop and program end of the viewer.
//
// quarryMain refuses an 8-bit display and runs runQuarry: the command line, the windows, the
// menus, the file cycle and the first primary model, then the main loop, which hands every
// input event to the model-window mouse dispatch or to the menu system. The program ends
// only through exitProgram (from the Exit element, from the destruction of a main, stereo or
// menu window, or from a fatal error). Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"
#include "viewer/shell/events.h"

// ---- identity ------------------------------------------------------------------------------

struct IdentityStrings {
    std::string programTitle;  // "3D Ivevuz": window and menu titles, log
    std::string bannerTitle;   // the same, for the banner
    std::string version;       // "8.0"
    std::string buildDate;     // "Dec 29 2009"
    std::string vueVersion;    // "8.0"
};
extern IdentityStrings gIdentity;
// Sets the identity strings (once, before anything reads them).
void setIdentityStrings();

// ---- state ---------------------------------------------------------------------------------

// Code of the last input event the main loop handled; -1 after resetMenus.
extern int gLastEventCode;

// ---- entry and start-up ------------------------------------------------------------------------

// Installs every hook of the program's hook tables (scene, frame, menus, vue reader,
// scattered data, animation, drapes, colour editor) and the scene's drawing layers: the one
// place that connects the folders. runQuarry calls it first; it opens nothing.
void installProgramHooks();

// Keeps the process's PATH to absolute entries (before any library starts): a relative or
// empty entry is dropped, and said once on standard error, naming each.
void dropRelativePathEntries();
// The entry point: drops relative PATH entries, refuses an 8-bit display ("Quarry" box, status 0), otherwise runQuarry.
// Returns only the refusal's status.
int quarryMain(int argc, char** argv);
// The start-up sequence and the main loop. Does not return.
[[noreturn]] void runQuarry(int argc, char** argv);

// The windowing layer's diagnostics (X errors, windows destroyed by another program): into
// the log; those not expected also to standard error.
void logPlatformLine(const char* line, bool expected);

// The message box of the 8-bit refusal, and whether a screen depth is refused.
extern const char* const kColorDepthRefusal;
bool isScreenDepthRefused(int bitsPerPixel);

// Start-up steps, in the order runQuarry takes them. A step hook (tests) receives each name
// as the step begins.
using StartupStepHook = void (*)(const char* step);
void setStartupStepHook(StartupStepHook hook);
// Reports a step to the hook (no effect without one).
void noteStartupStep(const char* step);

// Window tables, records, geometry and the main model window (first = 1), or with first = 0
// a refresh of the main model window. The display name is accepted and not used here.
void initWindows(int first, const std::string& displayName);
// The size of the largest model file (faces, grid or data set) the command line names (its
// arguments that are no options nor -v values, each split at its spaces as a group of files
// in quotes is), 0 when none names one: what the first model to load may need of the heap is
// mapped ahead while the windows open. Other files (lists, overlays, colour files) are read
// in pieces, and count for nothing however large.
uintmax_t largestFileNamed(int argc, char** argv);
// View and display settings to their start values; with full, also ends redraw suppression,
// menu-drawing suspension, deferred drawing, full-screen display and the previous frame.
void resetViewState(int full);
// Resets the menu system and creates the menu window(s).
void resetMenus();
// GL strings into the log (when it is open).
void logGlInfo();

// ---- main loop ---------------------------------------------------------------------------------

// What the main loop does with one event (table of the loop): model-window button, menu
// right, middle or left click, menu key, or nothing. Also stores gLastEventCode.
enum class MainLoopAction { None, ModelWindowButton, MenuRightClick, MenuMiddleClick, MenuLeftClick, MenuKey };
MainLoopAction classifyMainLoopEvent(const InputEvent& event, bool inModelWindow);
// Handles one event as the main loop does; returns the action taken.
MainLoopAction handleMainLoopEvent(InputEvent event);
// Source of the main loop's events (getInputEvent normally; tests give a script). Returns
// false to leave the loop (only scripted sources do).
using EventSource = bool (*)(InputEvent& event);
// Runs the main loop over the source until it returns false (never with getInputEvent). Before
// each wait it shows what the last action's redraws noted for the box (showNoticesAfterAction).
void runMainLoop(EventSource source);
// Whether the main loop waits for its next event (a modal loop of an action does not).
bool isMainLoopWaiting();
// The event source of the running program.
bool takeInputEvent(InputEvent& event);

// ---- program end -------------------------------------------------------------------------------

// Frees the loaded models, stops the companion links, closes the windows and ends the
// process with the status. Its steps run once: a window destroyed meanwhile does not start
// them again.
[[noreturn]] void exitProgram(int status);
// The Exit element's callback (key Esc): closes a clone window, stops a paused 3D-grid
// animation, or (after the edited-data question) ends the program.
void closeCurrentWindow();
// The end of the program the user asked for, from the window of record: unsaved edits are
// offered first (mayDropAllDataSets); a cancel keeps the program running. Otherwise the
// window's overlay is cleared and the program ends with status 0.
void exitAfterSaveOffer(const WindowRecord& record);
// A close request on a main, stereo or menu window while data sets hold unsaved edits: the
// window stays, the main loop is woken, and before it takes its next event it runs
// exitAfterSaveOffer for the main model window (answerExitRequest). The wake ends the wait
// of getInputEvent with an event without a code from the main model window.
void requestProgramExit();
bool isProgramExitRequested();
void answerExitRequest();

// Steps of exitProgram, in order, for tests: with a hook installed exitProgram reports each
// step and, instead of ending the process, calls the end hook with the status.
using ExitEndHook = void (*)(int status);
void setExitEndHook(ExitEndHook hook);
// Whether exitProgram has begun (its steps are not run twice).
bool isExitingProgram();
// Forgets an ended exit (tests only).
void resetExitStateForTests();
