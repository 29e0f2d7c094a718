// The message queue.
//
// One queue on the main thread carries what the windowing system reports, translated into
// messages of a small fixed set. Keys carry the Windows virtual-key numbers that the
// viewer's keyboard tables use (keys.h), buttons 1 left, 2 middle, 3 right, 4 any other.
// Typing produces character messages right after the key-down that made them (Return 13,
// Backspace 8, Tab 9, Esc 27 and Ctrl+letter 1..26 included). Print Screen produces only a
// key-up. Size, end-of-resize, close and focus-loss messages go straight to the window's
// procedure while the queue is read (they are "sent"); key, character, button, motion,
// paint, quit and wake messages wait in the queue until taken. A paint message is made for
// an exposed or invalidated window once nothing else waits; the end of a resize or move is
// reported once its size and position have stayed the same for 200 ms.
//
// Main thread only, except platformWakeMainQueue.
#pragma once

#include "platform/window.h"

enum PlatformMessageType : int {
    kMsgNone = 0,
    kMsgCreate,        // sent by platformCreateWindow
    kMsgSize,          // width, height: the new client size
    kMsgExitSizeMove,  // the resize or move has ended
    kMsgPaint,
    kMsgClose,         // the user (or platformSendClose) asks the window to close
    kMsgDestroy,       // sent by platformDestroyWindow before the window goes
    kMsgKillFocus,
    kMsgKeyDown,       // key: virtual-key code
    kMsgKeyUp,
    kMsgSysKeyDown,    // a key with Alt held, Alt itself, or F10
    kMsgSysKeyUp,
    kMsgChar,          // character: the typed character (Latin-1 code, or the Unicode value)
    kMsgButtonDown,    // button 1..4; x, y client; screenX, screenY
    kMsgButtonUp,
    kMsgMouseMove,
    kMsgQuit,          // posted by platformPostQuitMessage; has no window
    kMsgWake           // posted by platformWakeMainQueue; has no window
};

struct PlatformMessage {
    int type = kMsgNone;
    PlatformWindow window = nullptr;
    int key = 0;        // virtual-key code of key messages
    int character = 0;  // of kMsgChar
    int button = 0;     // 1 left, 2 middle, 3 right, 4 other
    int x = 0, y = 0;   // pointer in client pixels, top-down (buttons, motion)
    int screenX = 0, screenY = 0; // pointer on the screen, top-down (buttons, motion)
    int width = 0, height = 0;    // of kMsgSize
};

// Takes (remove) or looks at the first waiting message without waiting. False when none.
bool platformPeekMessage(PlatformMessage& message, bool remove);
// Takes the next message, waiting for one as long as needed.
void platformGetMessage(PlatformMessage& message);
// Waits at most timeoutMs milliseconds for a message to wait in the queue (sent messages are
// delivered meanwhile). True when one waits.
bool platformWaitMessage(int timeoutMs);
// Hands the message to its window's procedure (nothing for messages without a live window).
// A close left to the default destroys the window.
void platformDispatchMessage(const PlatformMessage& message);
// Removes the first character message waiting in the queue when it belongs to the window and
// comes before any other key or button message; true when one was removed.
bool platformRemoveCharMessage(PlatformWindow window);

// Appends a quit message (it ends nothing by itself).
void platformPostQuitMessage();
// Appends a message for the window to the end of the queue.
void platformPostMessage(const PlatformMessage& message);
// Wakes a main thread that waits for messages: a kMsgWake reaches the queue. Safe from any
// thread.
void platformWakeMainQueue();

// ---- time --------------------------------------------------------------------------------

void platformSleepMilliseconds(int milliseconds);
// Milliseconds since an arbitrary start, monotonic.
unsigned long long platformMilliseconds();

// ---- injected input (tests and scripted runs) ----------------------------------------------

// These hand the windowing layer an event as if the user had made it; it then passes the
// same translation as real input.

// A key of a virtual-key code pressed (pressed) or released. Shift, Ctrl and Alt given in
// modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 Num Lock) are held meanwhile. False for a code that
// has no key here.
bool platformInjectKey(PlatformWindow window, int virtualKey, bool pressed, int modifiers = 0);
// Typed text (UTF-8) for the window.
void platformInjectText(PlatformWindow window, const char* utf8);
// A button (1 left, 2 middle, 3 right, 4 other) pressed or released at a client position.
void platformInjectButton(PlatformWindow window, int button, bool pressed, int x, int y);
// The user's request to close the window (its close box).
void platformInjectClose(PlatformWindow window);

// The virtual-key code of a key named as the windowing layer names it ("A", "F1", "Keypad 7",
// "Up", "PrintScreen", "Return"...), with Num Lock on (numLock) or off; 0 when the name is
// unknown or the key has no code.
int platformVirtualKeyOfKeyName(const char* name, bool numLock);
