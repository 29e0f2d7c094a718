// The one-line text prompt through which the whole viewer asks for typed answers: values,
// file names, "(y/n) >" questions.
//
// The question goes to the message box (or the colour editor's status box); the answer is
// typed on a line drawn below it, in the menu window, over the main model window when the
// menu panel is hidden (or full-screen mode hides it), or in the colour editor. The prompt is
// modal: it reads characters until Return, with menu drawing suspended meanwhile. Backspace
// takes back the last character, printable characters are added (at most 1023; more are
// ignored), every other character is ignored. There is no Escape: an empty line is the
// answer "none". Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The longest answer, in characters; characters typed beyond it are ignored.
constexpr size_t kPromptCapacity = 1023;

// ---------------------------------------------------------------- the prompt

// What a typed line may hold (promptText's allowBlanks).
// One word: the word between any outer blanks; a line that holds a blank inside its word, or
// blanks alone, is no answer (values, "(y/n) >" questions).
constexpr int kPromptOneWord = 0;
// Words: the blanks belong to the answer (an axis caption, a label).
constexpr int kPromptWords = 1;
// A file name, taken whole: the blanks belong to the name, so that whatever name a view or a
// script can hold can be typed; a line of blanks alone is no name.
constexpr int kPromptFileName = 2;

// Asks question (none: no question shown) and reads the typed line: 1 with *answer set (when
// answer is not null), 0 for none, when the line is empty or, as allowBlanks says (one of the
// kinds above), holds a blank or blanks alone; a one-word answer is set without its outer
// blanks. The line's left end is xOffset + 970 (+ 977 in
// the colour editor) in design units, its text stands at y - 75; tail (none: no tail) is
// shown after the caret.
// window is 8 (the menu window; over the main model window when the menu panel is not
// shown, or in full-screen mode unless deferred drawing is on) or 10 (the colour editor).
// Afterwards the menu is drawn again (menu window), the model window's pixels under the
// prompt are put back (over the model) or the colour editor's status box is drawn again,
// and the window that was current is current again.
int promptText(const char* question, int xOffset, int y, int window, const char* tail, int allowBlanks,
               std::string* answer);
// The prompt as the shell's and the scene's question hooks ask: the question at y, in the
// colour editor when it is the current window, else in the menu window; no blanks in the
// answer. 1 with *answer set, 0 for none.
int promptAnswer(const std::string& question, int y, std::string* answer);
// The same with blanks allowed in the answer, for texts of words (an axis caption).
int promptAnswerWithBlanks(const std::string& question, int y, std::string* answer);
// Asks for a file name in the menu window, the answer line under the question and tail (none:
// no tail; the extension the program appends) after the caret: the name taken whole. 1 with
// *answer set, 0 for none (an empty line, or blanks alone).
int promptFileName(const char* question, const char* tail, std::string* answer);
// The y of the answer line below a question in the menu window's message box: 970, 963 for
// a question of two lines ('~' once), 957 for three, 953 for four or more (the band then
// starts under the descenders of the fourth line, on the box's bottom edge).
int promptLineY(const char* question);

// ---------------------------------------------------------------- the colour editor

// The colour editor's status box, through which a prompt in window 10 asks (installed by the
// colour editor; without it the question is not shown and nothing is redrawn afterwards).
struct ColorEditorPromptHooks {
    // Shows a message ('~' splits lines) in the colour editor's status box.
    void (*showMessage)(const char* text) = nullptr;
    // Draws the colour editor's status box again.
    void (*drawStatusBox)() = nullptr;
};
extern ColorEditorPromptHooks gColorEditorPromptHooks;

// ---------------------------------------------------------------- pieces (tests)

// Where the answer line's parts stand, in design units: the shown end of the text at textX
// (baseline y - 75), the caret box's left edge at caretX, the tail at tailX.
struct PromptLineLayout {
    std::string shownText;
    int textX = 0;
    int caretX = 0;
    int tailX = 0;
};
// The layout of line and tail between left and right (the line's left end and right limit)
// with widths in design units from width: the text at left + 71 with the caret 3 after it and
// the tail 6 after the caret; when the caret and tail would pass right - 20 the caret stands
// at right - tail width - 26 and the longest end of the text that still starts at or right
// of left + 20 is shown (the line scrolls).
PromptLineLayout layoutPromptLine(const std::string& line, const std::string& tail, int left, int right,
                                  const std::function<int(const std::string&)>& width);

// The main model window's pixels under the prompt area (design x 950..1280, y 815..1000,
// which holds the framed message box as well), read from its front buffer.
struct PromptAreaPixels {
    unsigned char* pixels = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window pixels, inclusive
    int width = 0, height = 0;           // the window's size when they were read
};
PromptAreaPixels saveModelAreaUnderPrompt();
// Draws them back into the front buffer and releases them (nothing without pixels).
void restoreModelAreaUnderPrompt(PromptAreaPixels& area);
