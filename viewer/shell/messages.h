// Messages, prompts, fatal errors and file-access checks of the viewer.
//
// The viewer talks to the user through one message box: the status box of the menu window
// (or, with the menu panel hidden, an overlay on the main model window). Three message
// slots collect the messages of an action; the caller posts into a slot and later asks for
// the slots to be shown, and the highest filled slot wins. The same box shows the prompt
// line: the help prompt of the menu element under the pointer, or a text the caller gives.
// Every message text uses '~' as its line break.
//
// The text layout (splitting, wrapping, fitting, placing) is separate from the drawing and
// works without any window, with the metrics of font 4 or any measure the caller gives.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- state

// One message slot: a text or none, with the kind handed to the message box as its flag
// (1 for errors in most callers).
struct MessageSlot {
  bool filled = false;
  std::string text;
  int kind = 0;
  long long said = 0;  // the count of messages said when it was posted (saidMessageMark)
};
// Slots 1, 2 and 3 at indices 0, 1 and 2.
extern MessageSlot gMessageSlots[3];

// The menu system's action and prompt state: -1 none; -998 clears the box on the next
// prompt; -999 suppresses the next prompt. Every message box display sets it back to -1.
extern int gMenuActionState;

// Longest message text, in characters; a longer text is cut there.
constexpr size_t kMaxMessageLength = 999;
// Longest text of the fatal-error box ("quarry: " included).
constexpr size_t kMaxFatalMessageLength = 99;
// At most this many lines in the box, and this many from wrapping one long line.
constexpr int kMaxMessageLines = 5;
constexpr int kMaxWrappedLines = 4;

// ---------------------------------------------------------------- slots

// With a text and slot 1..3: the slot gets a copy of the text and the kind, and the copy is
// returned; another slot number: nothing (null). Without a text (null): shows the highest
// filled slot (3, then 2, then 1) with its kind, then empties all three; returns null.
const char* postMessage(int kind, const char* text, int slot);
// Whether any slot is filled.
bool hasPendingMessage();
// The text posted to slot 1..3 and not shown yet ("" for an empty slot or another number).
std::string postedMessageText(int slot);
// Empties the three slots and forgets the standing failure; gMenuActionState = -1.
void clearMessages();
// The messages posted so far, taken out of their slots while a redraw would show them for
// an instant only (or pass them unseen) and put back by release(), so that they are said
// after it. Nothing is put back twice.
class HeldMessages {
 public:
  HeldMessages();
  ~HeldMessages() { release(); }
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;
  void release();
  // Forgets the held messages without putting them back.
  void discard();

 private:
  MessageSlot slots_[3];
};
// A file left out of a load, said the same way by every reader: text (which names the file
// as the box shows it) is posted into slot 1..3 with kind 1, and written at once to standard
// error as "quarry: " and the text with its line breaks as blanks, so that a run started from
// a terminal or a script learns which file failed, and why, as the status box says it.
void reportFailedLoad(const std::string& text, int slot = 1);
// Posts text into slot 1..3 with kind, to stand as a failed load does once it is shown: the
// frames that follow show it again in place of their "Rendering..." and blank, until
// something else is said (a refusal of the start, a file saved).
void postStandingMessage(int kind, const std::string& text, int slot);
// The standard-error half of reportFailedLoad alone, for a failure the caller shows on the
// prompt line at once: "quarry: " and the text with its line breaks as blanks.
void writeFailedLoadLine(const std::string& text);
// A file named for a load that cannot be read (missing, a folder, a device, a pipe, a link
// loop, no permission) is said by reportFailedLoad with the name as given and the reason,
// before anything else is asked of it: true when it was said (nothing is to be loaded).
bool refuseUnreadableLoad(const std::string& given, const std::string& path, int slot = 3);
// refuseUnreadableLoad, but a missing file or one without read permission is said in the
// access check's words (accessErrorText with "f" or "r": the base name in the box), its name
// as given and the reason beside them on standard error.
bool refuseInaccessibleLoad(const std::string& given, const std::string& path, int slot = 3);
// What refuseUnreadableLoad says of a file that cannot be read ("" when it can), for a
// caller that shows it beside other messages.
std::string unreadableLoadText(const std::string& given, const std::string& path);
// A readable file of another kind than the keyword takes, said by reportFailedLoad with the
// name as given and the keyword.
void refuseWrongKindLoad(const std::string& given, const char* keyword, int slot = 3);
// The failed load shown last in the box while no other message has been shown since ("" for
// none): the frames draw their own "Rendering..." and blank, and then show it again, so that
// it stands until something else is said.
const std::string& standingFailure();
// Shows text, the standing failure a frame replaced, again (not logged again) and keeps it
// standing.
void showStandingFailure(const std::string& text);
// Whether a message says nothing: empty, or blanks, tabs and line breaks alone. Such a
// message clears the box; it is not logged and is no message a command said.
bool isBlankMessage(const std::string& text);
// What a command says stays until the next one: a message it posts (a result, a refusal,
// shown from a slot or waiting in one) or gives the prompt line is not replaced by its menu
// element's done message. A mark of what has been said so far, taken before the command
// runs. One count numbers what is said in every box (the status box, the colour editor's).
long long saidMessageMark();
// The number of a message said now in a box of its own (the colour editor's status window),
// from the same count: a mark taken before it is passed by it.
long long countSaidMessage();
// Whether a message said since mark is still the last one said: waiting in a slot, or shown
// and followed by neither a blank nor an answered question.
bool saidSince(long long mark);
// Shows the last message said once more (not logged again) where a menu redraw left the box
// without it; nothing while a slot waits (its flush shows it) or when nothing was said.
void showSaidMessage();
// A question answered: what it asked is no longer what was said.
void forgetSaidMessage();
// Runs redraw (frames of the model windows) so that a message a command said, which the box
// shows, is not lost to a picture drawn again after it was said: the frames leave the box
// alone (no "Rendering..." and no blank), and the message is shown again afterwards where a
// frame drew over it (over the model window), unless the redraw said something of its own.
void redrawKeepingMessage(const std::function<void()>& redraw);

// A notice of what a redraw did on its own, beside what its action asked for (a view the link
// could not send), for the box once that action is over: the caller says it on standard error
// and in the log; the box shows it when the main loop next waits (showNoticesAfterAction),
// after whatever the action said, which it joins (joinMessages) rather than covers, so that it
// is on the screen after whatever redraw made it, a drag's, a key's or a repaint's.
void noteAfterAction(const std::string& text);
// Shows the notices noted since it last ran (what waits in the slots shown first) beside the
// text the box shows, unless that holds them already; they then stand through the frames that
// follow, as a failed load does. Nothing when none was noted. Main loop only.
void showNoticesAfterAction();

// ---------------------------------------------------------------- an element's command

// How a box that commands speak in answers the element runner: whether a message said since
// a mark stands there still, how it is shown once more after a redraw wiped it (null when
// the box's redraws leave it alone), and whether the menus' prompt line is that box (its
// prompts are then held while the element is drawn again).
struct MessageVoice {
  bool (*saidSince)(long long mark) = nullptr;
  void (*showAgain)() = nullptr;
  bool holdsPromptLine = false;
};
// The status box of the menu window (saidSince, showSaidMessage, the prompt line).
MessageVoice statusBoxVoice();
// Runs the command of a menu element (the callback of a button, toggle, radio button, value
// field, slider handle or dial) and keeps what it says. finish ends the action: it draws the
// element again in its normal look and shows its done message (or clears the box). When the
// command said a message of its own that the box still holds (a result, a refusal), finish is
// told so and runs with the prompt line held, and the message is shown once more after it:
// whatever the command and finish drew (the menu or the field drawn again with the value in
// effect, which wipes the status box), the message is what the box shows at the end.
void runElementCommand(const std::function<void()>& command, const std::function<void(bool said)>& finish,
                       const MessageVoice& voice = statusBoxVoice());
// One text for the messages of several steps of one action, so that none is lost to the
// one that follows it: the texts line under line when together they fit the box's five
// lines; else one line each, fitted to the box (cut in its middle for "..."), the
// fifth line telling how many more there were. The texts themselves when there is one.
std::string joinMessages(const std::vector<std::string>& texts);

// ---------------------------------------------------------------- layout

// A width measure in pixels for one line of text.
using TextMeasure = std::function<int(const std::string&)>;
// Width of the text in font 4, the message-box font (made when needed; the current font is
// not changed).
int measureMessageText(const std::string& text);

// Splits the text (cut to kMaxMessageLength characters) at '~' (or, for a line without
// '~', at a newline) into at most five lines; the fifth keeps the rest, separators and
// all. Returns the line count (at least 1).
int splitMessageLines(const std::string& text, std::vector<std::string>* lines);
// Breaks one line into at most four lines that fit width pixels: each line ends at the last
// blank before which it still fits (at the first blank when even the first word is too
// wide); the blanks at the break are dropped and the fourth line keeps the rest. Returns
// the line count (at least 1).
int wrapMessageLine(const std::string& text, int width, std::vector<std::string>* lines,
                    const TextMeasure& measure = measureMessageText);
// The text itself when it fits width pixels; otherwise the text cut in its middle, by whole
// characters, for "...": as many characters as fit, half from its start (what a message
// says) and half from its end (the end of a name, the reason after it), so that both stand.
std::string fitTextWithEllipsis(const std::string& text, int width,
                                const TextMeasure& measure = measureMessageText);
// fitTextWithEllipsis (text, menu window width - 25).
std::string fitMessageText(const std::string& text);

// Where the lines of a message go, in virtual units of the menu strip (x 970..1280,
// y 0..1024).
struct MessageLayout {
  std::vector<std::string> lines;
  std::vector<int> baselines;
  int x = 975;
};
// The inside of the status box, within its frame, in virtual units of the menu strip: every
// line of a message stands in it, so that the next message, which paints the box anew,
// leaves nothing of this one.
constexpr int kMessageBoxLeft = 980, kMessageBoxRight = 1270;
constexpr int kMessageBoxBottom = 868, kMessageBoxTop = 992;
// Lays out a message for a menu window of menuWidth pixels and x scale menuScaleX: split
// into lines, a single line wrapped to the inside of the status box; any line still wider
// than that inside (the fourth line of a wrapped one, a long name without blanks) is cut in
// its middle for "..." (fitTextWithEllipsis). The lines are centred by
// the widest (left edge 970 + (menuWidth - widest) / 2 / menuScaleX when that offset is at
// least 5, else 975), baselines 985 - the offsets of its line count.
MessageLayout layoutMessage(const std::string& text, int menuWidth, float menuScaleX,
                            const TextMeasure& measure = measureMessageText);

// ---------------------------------------------------------------- showing

// Draws the lines of a layout in font 4 in the current colour, in the current context (an
// overlay projection of the menu strip's virtual units is expected).
void drawMessageLayout(const MessageLayout& layout);

// Draws a message in the message box: logs it (unless blank), then draws it in the menu
// window's status box in font 4 and the message colour, or over the main model window in
// white when the menu panel is hidden. Without the window it goes to, only the log gets it.
void showMessageBox(const std::string& text, int flag);
// Draws a message shown before once more (after a repaint wiped it): as showMessageBox, but
// not logged again, so that the log holds each message once for each time it was given.
void showMessageBoxAgain(const std::string& text, int flag);
// Takes the posted message as postMessage (kind, null, -1) does (the highest filled slot
// logged unless blank, the three slots emptied, gMenuActionState -1) without drawing it:
// for a text that is gone again before a display refresh could show it. The box keeps
// what it showed.
void passPostedMessage();
// Whether a blank message drawn now would leave the box as it is: the box is the menu
// window's (messages over the model window are wiped by every frame) and what it shows
// last is blank.
bool messageBoxShowsBlank();
// Shows the last shown message again (flag 0, not logged again); returns it, or null when
// none was shown.
const std::string* repeatLastMessage();
// The text the message box shows now ("" before any message).
std::string shownMessageText();
// The prompt line: nothing while a slot is filled; without the menu panel nothing unless
// forced; a non-empty text is shown (" " clears the box); an empty text shows the help
// prompt of the menu element under the pointer.
void showPrompt(int force, const std::string& text);

// Source of the help prompt of the menu element under the pointer, installed by the menu
// system. Returns 1 with *prompt set to show it, 0 to leave the box unchanged (no prompt,
// or an empty one), -1 when the element part has no prompt (the action state is reset).
using MenuPromptSource = int (*)(std::string* prompt);
void setMenuPromptSource(MenuPromptSource source);

// Draws the empty status box of the menu window (installed by the menu system; without one
// the box's inside is cleared to the menu panel's grey).
using MenuStatusBoxPainter = void (*)();
void setMenuStatusBoxPainter(MenuStatusBoxPainter painter);

// Clears the message area of the menu window, or with flag 1 the one drawn over the main
// model window when the menu panel is hidden (installed by the menu system).
using MenuMessageAreaClearer = void (*)(int flag);
void setMenuMessageAreaClearer(MenuMessageAreaClearer clearer);

// Modal one-line prompt for a typed answer at virtual y in the message box (installed by the
// menu system). Returns 1 with the answer, 0 when none was given (Escape, empty).
using AnswerPrompt = int (*)(const std::string& question, int y, std::string* answer);
void setAnswerPrompt(AnswerPrompt prompt);
// Asks through the installed answer prompt: its result, or 0 (no answer) when none is
// installed.
int askInstalledAnswerPrompt(const std::string& question, int y, std::string* answer);

// ---------------------------------------------------------------- fatal errors and checks

// Writes the text to the log, shows "quarry: <text>" (cut to 99 characters) in an error
// box titled "Quarry:Error" and ends the program with status 1.
[[noreturn]] void fatalError(const std::string& text);

// Whether name is a prefix of this platform's name (getPlatformName).
bool isPlatform(const char* name);

// True when the file does not exist or the user answers yes (an answer beginning with "y")
// to the overwrite question, asked over window id through the installed answer prompt, else
// in a yes/no box (answered no in the non-interactive mode). A name that reaches another
// file (reachedFileName) has that file's full path in the question after the name.
bool confirmOverwrite(const std::string& path, int windowId);

// Bits of checkFileAccess.
constexpr int kAccessExists = 1;     // f
constexpr int kAccessRead = 256;     // r
constexpr int kAccessWrite = 16;     // w
constexpr int kAccessReadWrite = 4096;  // x
// Tests the access modes named by the letters ("f" exists, "r" read, "w" write or can be
// created, "x" read and write) and returns the bits of those that hold. Without a path
// (null) "w" tests that a file can be created in the current directory; "f", "r" and "x"
// give nothing. A file made to test creation is removed again. "w" judges the name as the
// one writer does (lookAtOutputName, data/replacing_file.h): never for what is no file, and
// for the user's own link to no file yet, whether that file can be made.
int checkFileAccess(const char* path, const char* modes);
// The error text for the first of the letters f, r, w that the modes name, for the path
// (base name shown) or, for "w", without one; "" when there is none. For "w" a path whose
// directory does not exist, or is no directory, says so (naming the directory as given);
// what no answer could let through says what it is (refusalBeforeAsking); the user's own
// link whose target cannot be made names that target.
std::string accessErrorText(const char* path, const char* modes);
// Beeps when asked, then shows accessErrorText on the prompt line (forced) and writes it on
// standard error as writeFailedLoadLine does: one line for the refused file.
void reportAccessError(const char* path, const char* modes, int beepFirst);
