// Message boxes and beeps.
//
// A message box shows a title, a text (newlines kept) and one set of buttons, and waits for
// the answer. With the environment variable QUARRY_NONINTERACTIVE set to 1, or when no
// display can show a box, it writes "<title>: <text>" and a newline to standard error and
// returns its default answer at once, so that no test or batch run can hang.
#pragma once

#include <string>
#include <vector>

// Button sets.
enum PlatformBoxButtons : int {
    kBoxOk = 0,
    kBoxOkCancel = 1,
    kBoxYesNo = 4,
    kBoxYesNoCancel = 3
};

// Answers (the values Windows uses).
enum PlatformBoxAnswer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerYes = 6,
    kAnswerNo = 7
};

// Icon kinds.
enum PlatformBoxIcon : int { kIconInformation = 0, kIconWarning = 1, kIconError = 2 };

// Shows the box and returns the answer. defaultAnswer is the answer of the non-interactive
// mode and of a box closed without a choice; 0 takes the first button's answer.
int platformMessageBox(const char* title, const char* text, PlatformBoxButtons buttons = kBoxOk,
                       PlatformBoxIcon icon = kIconInformation, int defaultAnswer = 0);
// True when QUARRY_NONINTERACTIVE is 1.
bool platformIsNonInteractive();
// True when the program was started from a terminal: its standard output or standard error
// is one, so that a text printed there is read where the command was typed.
bool platformStartedFromTerminal();
// The pages a box shows text on, each of at most maxLines lines (at least one line a page):
// tabs are expanded to the next multiple of eight columns, since the box draws none and an
// option would run into its description. A box shows its pages one after another (the
// title followed by " (n of m)"), its buttons on the last, so that no box is taller than
// the work area.
std::vector<std::string> platformBoxPages(const char* text, int maxLines);
// Sounds the terminal bell when standard error is a terminal (the only bell this platform
// has without a sound server); otherwise nothing.
void platformBeep();
// The number of beeps sounded (or due, in the non-interactive mode) since the start; tests
// read it to see that a refusal beeped.
int platformBeepCount();
