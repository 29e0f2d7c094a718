// Input events, the cursor and the model-window button dispatch.
//
// Every loop that waits for the user (the main loop, menus, prompts, pop-ups, drags,
// animations, the colour editor) pulls one event at a time through one of these getters.
// An event is the window that received it, the pointer on the screen in pixels with y
// counted UP from the bottom of the work area, a code (a virtual-key code above 0; -1 left,
// -2 middle, -3 right, -4 any other button; 0 for an event without code) and a pressed flag.
// While they wait, the getters repaint windows and, when nothing waits, poll the
// synchronisation inputs. Main thread only.
#pragma once

#include <string>

#include "platform/window.h"

struct PlatformMessage;
struct WindowRecord;

// One event as the getters give it.
struct InputEvent {
    PlatformWindow window = nullptr;
    int x = 0, y = 0;
    int code = 0;
    int pressed = 0;
};

// Two-button mouse mode (left and right together act as the middle button).
extern int gTwoButtonMouse;
// The move mode of the model windows (0-2 view manipulation, 3 picking) and the last
// manipulation mode (vue keyword modelmanip).
extern int gMoveMode;
extern int gMouseMode;
// Set while a pop-up window is open (the idle synchronisation polls wait meanwhile).
extern int gPopupOpen;

// ---- getters ---------------------------------------------------------------------------------

// The main getter: returns the event's window.
PlatformWindow getInputEvent(int* x, int* y, int* code, int* pressed);
// The colour editor's getter (no event window; key-down keeps its character message; Print
// Screen's release is reported as released).
PlatformWindow getColorEditorEvent(int* x, int* y, int* code, int* pressed);
// The pop-up windows' getter (keys carry the pointer position; pointer motion ends the wait
// with code 0 and the position in virtual units).
PlatformWindow getPopupInputEvent(int* x, int* y, int* code, int* pressed);
// Without waiting: the code of a waiting key or button message (left in the queue), 0 when
// none waits. Paints are handled, everything else that waits is dropped.
int pollInputEvent();
// Waits for a child process of the program (a companion program) to end while the windows
// keep being painted; Escape stops it (platformTerminateProcess). Its exit status as
// platformWaitProcess gives it, or kChildStoppedByUser. Without a main model window it
// simply waits.
constexpr int kChildStoppedByUser = -3;
int waitForChildOrEscape(int processId);
// getInputEvent, then on a button press resolveButtonChord.
PlatformWindow getClickEvent(int* x, int* y, int* code, int* pressed);
// Waits for the release of the pressed button; in two-button mode a press of the other
// button meanwhile gives -2 (and waits for both releases). Returns the code.
int resolveButtonChord(int code);
// Takes messages until a character arrives: *character and *got = 1. Other messages are
// dropped, except that a window asking to be painted meanwhile asks again once the character
// has come.
void waitForChar(int* character, int* got);

// -1 left, -2 middle, -3 right, -4 other, of a button number (1 left, 2 middle, 3 right).
int buttonCodeOfButton(int button);
// Keeps the screen origin (origin y counted from the top) of the window that received a
// button event: menu window, twin and colour editor in their geometry, model windows in
// their record, y stored upward. Other ids are ignored.
void storeEventOrigin(int id, int originX, int originYFromTop);

// ---- cursor --------------------------------------------------------------------------------

// 0: the pointer's screen x; otherwise its y counted up from the bottom of the work area.
int getCursorPosition(int axis);
// The same, asked of the windowing system now: where a list or an offer opens. The answer
// is what getCursorPosition gives until the next pointer message (a pop-up destroyed under
// the pointer leaves nothing in the queue to say where the pointer went since).
int getCursorPositionNow(int axis);
// The pointer in the virtual 1280 x 1024 screen over the menu window or the main model
// window; elsewhere the raw screen value.
int getCursorVirtualPosition(int axis);
// Axis 0 moves the pointer to x = value; axis 1 to y = value (upward).
void warpCursor(int axis, int unused, int value);
// Whether a typed character (an ASCII code or a Unicode code point) is printable: ASCII 32..126
// and every code point from U+00A0 on but the surrogates.
int isPrintableKey(int code);
// 0 and 24 the arrow, 20 and 21 the wait cursor, 22 the cross; other numbers leave the
// cursor; the number is remembered in every case.
void setCursorShape(int shape);
int getCursorShape();
void setCursorShapeCallback(int shape, int unused);

// ---- model-window buttons --------------------------------------------------------------------

// A button press in a model window: view manipulation (move modes 0-2) or picking (3).
void dispatchModelWindowButton(int x, int y, int code);
// Left press in picking mode: the slice drag (the MANIPULATE menu's slice selection needed,
// unless plane picking of a 3D grid is on); 1 when something was dragged, the model windows
// then redrawn, 0 (nothing redrawn) when nothing moved.
int doModelWindowAction(WindowRecord& record, int x, int y);
// Right press in picking mode: digitising, editing or overlay and cursor-mark picks.
int pickCursorPoint(WindowRecord& record, int x, int y, int code);
// Middle press (or declined right press): drag of an overlay, screen annotation or info box.
int pickDataPoint(WindowRecord& record, int x, int y, int code);
