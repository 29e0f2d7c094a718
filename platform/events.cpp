#include "platform/events.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/keys.h"
#include "platform/text_encoding.h"
#include "platform/window_internal.h"

using namespace platform_internal;

namespace {

// A waiting message, and whether taking it moves the kept pointer (a real pointer message
// that no warp has made stale since).
struct QueuedMessage {
    PlatformMessage message;
    bool movesPointer = false;
};
std::deque<QueuedMessage> gQueue;

void enqueue(const PlatformMessage& message, bool movesPointer = false) {
    gQueue.push_back(QueuedMessage{message, movesPointer});
}

// The pointer as the program has seen it (see platformGetCursorPosition).
struct KeptPointer {
    bool known = false;
    int x = 0, y = 0;
    int heldButtons = 0;  // bit per button (1 << button) of real presses taken, not released
    // The window the pointer is in, by the last enter or leave; null when outside them all
    // or when that window went (a pop-up destroyed under the pointer reports no leave).
    PlatformWindowData* inside = nullptr;
};
KeptPointer gPointer;

// Mouse id of the buttons platformInjectButton makes: they carry no pointer position.
constexpr Uint32 kInjectedMouseId = 0x51a7;
// The event type of wake-ups, registered on the main thread when video starts.
std::atomic<Uint32> gWakeEventType{0};

// The end of a resize or move is reported once the geometry has been still this long.
constexpr unsigned long long kSizeMoveSettleMs = 200;

// ---- key translation ---------------------------------------------------------------------

// Keypad digits with Num Lock off act as the navigation keys printed on them.
int keypadNavigationKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_KP_0: return kVkInsert;
    case SDLK_KP_1: return kVkEnd;
    case SDLK_KP_2: return kVkDown;
    case SDLK_KP_3: return kVkNext;
    case SDLK_KP_4: return kVkLeft;
    case SDLK_KP_5: return kVkClear;
    case SDLK_KP_6: return kVkRight;
    case SDLK_KP_7: return kVkHome;
    case SDLK_KP_8: return kVkUp;
    case SDLK_KP_9: return kVkPrior;
    case SDLK_KP_PERIOD: return kVkDelete;
    default: return 0;
    }
}

int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, bool numLock) {
    if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym - 'a' + kVkA);
    if (sym >= '0' && sym <= '9') return static_cast<int>(sym);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return kVkF1 + static_cast<int>(sym - SDLK_F1);
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return kVkF1 + 12 + static_cast<int>(sym - SDLK_F13);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
        return numLock ? kVkNumpad0 + 1 + static_cast<int>(sym - SDLK_KP_1) : keypadNavigationKey(sym);
    }
    switch (sym) {
    case SDLK_KP_0: return numLock ? kVkNumpad0 : kVkInsert;
    case SDLK_KP_PERIOD: return numLock ? kVkDecimal : kVkDelete;
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_KP_DIVIDE: return kVkDivide;
    case SDLK_KP_MULTIPLY: return kVkMultiply;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_COMMA: return kVkSeparator;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_CLEAR: return kVkClear;
    case SDLK_RETURN: case SDLK_RETURN2: return kVkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_CAPSLOCK: return kVkCapital;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_SELECT: return kVkSelect;
    case SDLK_EXECUTE: return kVkExecute;
    case SDLK_PRINTSCREEN: return kVkSnapshot;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_HELP: return kVkHelp;
    case SDLK_LGUI: return kVkLWin;
    case SDLK_RGUI: return kVkRWin;
    case SDLK_APPLICATION: return kVkApps;
    case SDLK_NUMLOCKCLEAR: return kVkNumLock;
    case SDLK_SCROLLLOCK: return kVkScroll;
    case SDLK_SEMICOLON: return kVkOem1;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_PLUS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_SLASH: return kVkOem2;
    case SDLK_BACKQUOTE: return kVkOem3;
    case SDLK_LEFTBRACKET: return kVkOem4;
    case SDLK_BACKSLASH: return kVkOem5;
    case SDLK_RIGHTBRACKET: return kVkOem6;
    case SDLK_QUOTE: return kVkOem7;
    default: break;
    }
    // Keyboards whose layout gives no Latin letter still have letter and digit positions.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kVkA + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    return 0;
}

// Every key the injection can press, in the order it prefers them for a code.
const SDL_Keycode kInjectableKeys[] = {
    SDLK_BACKSPACE, SDLK_TAB, SDLK_CLEAR, SDLK_RETURN, SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT,
    SDLK_PAUSE, SDLK_CAPSLOCK, SDLK_ESCAPE, SDLK_SPACE, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_END,
    SDLK_HOME, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_SELECT, SDLK_EXECUTE,
    SDLK_PRINTSCREEN, SDLK_INSERT, SDLK_DELETE, SDLK_HELP, SDLK_LGUI, SDLK_RGUI,
    SDLK_APPLICATION, SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_5,
    SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9, SDLK_KP_MULTIPLY, SDLK_KP_PLUS, SDLK_KP_COMMA,
    SDLK_KP_MINUS, SDLK_KP_PERIOD, SDLK_KP_DIVIDE, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK,
    SDLK_SEMICOLON, SDLK_EQUALS, SDLK_COMMA, SDLK_MINUS, SDLK_PERIOD, SDLK_SLASH,
    SDLK_BACKQUOTE, SDLK_LEFTBRACKET, SDLK_BACKSLASH, SDLK_RIGHTBRACKET, SDLK_QUOTE};

SDL_Keycode keycodeOfVirtualKey(int virtualKey, bool numLock) {
    if (virtualKey >= kVkA && virtualKey <= kVkZ) return 'a' + (virtualKey - kVkA);
    if (virtualKey >= kVk0 && virtualKey <= kVk9) return virtualKey;
    if (virtualKey >= kVkF1 && virtualKey < kVkF1 + 12) return SDLK_F1 + (virtualKey - kVkF1);
    if (virtualKey >= kVkF1 + 12 && virtualKey <= kVkF24) return SDLK_F13 + (virtualKey - kVkF1 - 12);
    for (SDL_Keycode key : kInjectableKeys) {
        if (virtualKeyOf(key, SDL_GetScancodeFromKey(key), numLock) == virtualKey) return key;
    }
    return SDLK_UNKNOWN;
}

// ---- message making --------------------------------------------------------------------

void pushChar(PlatformWindowData* window, int character) {
    PlatformMessage message;
    message.type = kMsgChar;
    message.window = window;
    message.character = character;
    enqueue(message);
}

// The characters of the text the window system reports typed, each as a character message.
void pushText(PlatformWindowData* window, const char* text) {
    for (unsigned int code : textCodePoints(text, std::strlen(text))) pushChar(window, static_cast<int>(code));
}

void translateKey(const SDL_KeyboardEvent& key) {
    PlatformWindowData* window = windowOfSdlId(key.windowID);
    if (window == nullptr) return;
    bool numLock = (key.keysym.mod & KMOD_NUM) != 0;
    int code = virtualKeyOf(key.keysym.sym, key.keysym.scancode, numLock);
    if (code == 0) return;
    bool down = key.type == SDL_KEYDOWN;
    // Print Screen reports only its release, as the viewer's keyboard expects.
    if (code == kVkSnapshot && down) return;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool system = alt || code == kVkMenu || code == kVkF10;
    PlatformMessage message;
    message.window = window;
    message.key = code;
    message.type = down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
    enqueue(message);
    if (!down || alt) return;
    // Keys whose characters the text input does not report.
    bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    if (code == kVkReturn) pushChar(window, 13);
    else if (code == kVkBack) pushChar(window, 8);
    else if (code == kVkTab) pushChar(window, 9);
    else if (code == kVkEscape) pushChar(window, 27);
    else if (control && code >= kVkA && code <= kVkZ) pushChar(window, code - kVkA + 1);
}

// The pointer position of a mouse message: (x, y) in the window's client area and the same
// point on the screen.
void setPointerPosition(PlatformMessage& message, PlatformWindowData* window, int x, int y) {
    message.x = x;
    message.y = y;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    message.screenX = windowX + x;
    message.screenY = windowY + y;
}

void translateButton(const SDL_MouseButtonEvent& event) {
    // A real button's press and release are the X server's own report of them
    // (noteServerButton): SDL's translation loses a release it sees over none of its windows,
    // and then drops the next press of that button as one already held.
    if (event.which != kInjectedMouseId && serverReportsButtons()) return;
    PlatformWindowData* window = windowOfSdlId(event.windowID);
    if (window == nullptr) return;
    PlatformMessage message;
    message.type = event.type == SDL_MOUSEBUTTONDOWN ? kMsgButtonDown : kMsgButtonUp;
    message.window = window;
    message.button = event.button == SDL_BUTTON_LEFT     ? 1
                     : event.button == SDL_BUTTON_MIDDLE ? 2
                     : event.button == SDL_BUTTON_RIGHT  ? 3
                                                         : 4;
    setPointerPosition(message, window, event.x, event.y);
    enqueue(message, event.which != kInjectedMouseId);
}

// A motion message of the window, the pointer at (x, y) in its client area. One motion
// message is enough: a newer one replaces the one still at the queue's end.
void queueMotion(PlatformWindowData* window, int x, int y) {
    PlatformMessage message;
    message.type = kMsgMouseMove;
    message.window = window;
    setPointerPosition(message, window, x, y);
    if (!gQueue.empty() && gQueue.back().message.type == kMsgMouseMove && gQueue.back().message.window == window) {
        gQueue.back() = QueuedMessage{message, true};
    } else {
        enqueue(message, true);
    }
}

void translateMotion(const SDL_MouseMotionEvent& event) {
    PlatformWindowData* window = windowOfSdlId(event.windowID);
    if (window == nullptr) return;
    queueMotion(window, event.x, event.y);
}

void noteGeometryChange(PlatformWindowData* window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    if (x == window->requestedX && y == window->requestedY && width == window->requestedWidth &&
        height == window->requestedHeight) {
        return;  // the program's own placement
    }
    window->sizeMovePending = true;
    window->lastChange = platformMilliseconds();
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    PlatformWindowData* window = windowOfSdlId(event.windowID);
    if (window == nullptr) return;
    PlatformMessage message;
    message.window = window;
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        window->invalid = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        refreshDrawableSize(window);
        message.type = kMsgSize;
        message.width = event.data1;
        message.height = event.data2;
        noteGeometryChange(window);
        deliver(window, message);
        break;
    case SDL_WINDOWEVENT_MOVED:
        noteGeometryChange(window);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        message.type = kMsgKillFocus;
        deliver(window, message);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        message.type = kMsgClose;
        deliver(window, message);
        break;
    case SDL_WINDOWEVENT_ENTER:
        gPointer.inside = window;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (gPointer.inside == window) gPointer.inside = nullptr;
        break;
    default:
        break;
    }
}

void translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        // Alt with a letter is a menu accelerator, not typing.
        if ((SDL_GetModState() & KMOD_ALT) == 0) {
            if (PlatformWindowData* window = windowOfSdlId(event.text.windowID)) pushText(window, event.text.text);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateButton(event.button);
        break;
    case SDL_MOUSEMOTION:
        translateMotion(event.motion);
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window);
        break;
    case SDL_SYSWMEVENT:
        noteSystemEvent(event.syswm.msg);
        break;
    default:
        if (gWakeEventType.load() != 0 && event.type == gWakeEventType.load()) {
            PlatformMessage message;
            message.type = kMsgWake;
            enqueue(message);
        }
        break;
    }
}

// Moves everything the windowing system has into the queue (sent messages are delivered).
void pump() {
    if (!videoReady()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) translate(event);
    renewPointerGrab();
    reportLostWindows();
}

// With an empty queue: the end of a settled resize, then a due paint. True when a message
// was queued.
bool makeIdleMessage() {
    unsigned long long now = platformMilliseconds();
    for (PlatformWindowData* window : allWindows()) {
        if (window->alive && window->sizeMovePending && now - window->lastChange >= kSizeMoveSettleMs) {
            window->sizeMovePending = false;
            PlatformMessage message;
            message.type = kMsgExitSizeMove;
            message.window = window;
            deliver(window, message);
        }
    }
    if (!gQueue.empty()) return true;
    for (PlatformWindowData* window : allWindows()) {
        if (window->alive && window->invalid && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN)) {
            window->invalid = false;
            PlatformMessage message;
            message.type = kMsgPaint;
            message.window = window;
            enqueue(message);
            return true;
        }
    }
    return false;
}

// Milliseconds until a pending resize settles, or -1 when none is pending.
int msUntilSettled() {
    int wait = -1;
    unsigned long long now = platformMilliseconds();
    for (PlatformWindowData* window : allWindows()) {
        if (!window->alive || !window->sizeMovePending) continue;
        unsigned long long elapsed = now - window->lastChange;
        int left = elapsed >= kSizeMoveSettleMs ? 0 : static_cast<int>(kSizeMoveSettleMs - elapsed);
        if (wait < 0 || left < wait) wait = left;
    }
    return wait;
}

bool fillQueue() {
    pump();
    if (!gQueue.empty()) return true;
    return makeIdleMessage();
}

// Taking a real pointer message moves the kept pointer, and its button is held or let go.
void notePointerTaken(const QueuedMessage& queued) {
    const PlatformMessage& message = queued.message;
    if (!queued.movesPointer || !platformIsWindow(message.window)) return;
    gPointer.known = true;
    gPointer.x = message.screenX;
    gPointer.y = message.screenY;
    if (message.type == kMsgButtonDown) gPointer.heldButtons |= 1 << message.button;
    if (message.type == kMsgButtonUp) gPointer.heldButtons &= ~(1 << message.button);
}

}  // namespace

namespace platform_internal {

void registerWakeEvent() {
    if (gWakeEventType.load() == 0) gWakeEventType.store(SDL_RegisterEvents(1));
}

void noteServerButton(PlatformWindowData* window, bool down, int button, int rootX, int rootY) {
    PlatformMessage message;
    message.type = down ? kMsgButtonDown : kMsgButtonUp;
    message.window = window;
    message.button = button;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    message.screenX = rootX;
    message.screenY = rootY;
    message.x = rootX - windowX;
    message.y = rootY - windowY;
    enqueue(message, true);
}

void noteServerMotion(PlatformWindowData* window, int rootX, int rootY) {
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window->sdl, &windowX, &windowY);
    queueMotion(window, rootX - windowX, rootY - windowY);
}

void purgeQueue(PlatformWindowData* window) {
    for (auto it = gQueue.begin(); it != gQueue.end();) {
        if (it->message.window == window) it = gQueue.erase(it);
        else ++it;
    }
}

void forgetPointerInside(PlatformWindowData* window) {
    if (gPointer.inside == window) gPointer.inside = nullptr;
}

}  // namespace platform_internal

// ---- the queue ---------------------------------------------------------------------------

bool platformPeekMessage(PlatformMessage& message, bool remove) {
    if (!fillQueue()) return false;
    message = gQueue.front().message;
    if (remove) {
        QueuedMessage taken = gQueue.front();
        gQueue.pop_front();
        notePointerTaken(taken);
    }
    return true;
}

bool platformWaitMessage(int timeoutMs) {
    unsigned long long start = platformMilliseconds();
    for (;;) {
        if (fillQueue()) return true;
        int left = -1;
        if (timeoutMs >= 0) {
            unsigned long long elapsed = platformMilliseconds() - start;
            if (elapsed >= static_cast<unsigned long long>(timeoutMs)) return false;
            left = timeoutMs - static_cast<int>(elapsed);
        }
        int settle = msUntilSettled();
        if (settle >= 0 && (left < 0 || settle < left)) left = settle > 0 ? settle : 1;
        if (!videoReady()) {
            if (left < 0) return false;  // nothing could ever arrive
            platformSleepMilliseconds(left);
            continue;
        }
        int waited = left < 0 ? SDL_WaitEvent(nullptr) : SDL_WaitEventTimeout(nullptr, left);
        // A wait that fails must not turn into a busy loop.
        if (!waited && left < 0) platformSleepMilliseconds(10);
    }
}

void platformGetMessage(PlatformMessage& message) {
    while (!platformPeekMessage(message, true)) platformWaitMessage(-1);
}

void platformDispatchMessage(const PlatformMessage& message) {
    if (!platformIsWindow(message.window)) return;
    deliver(message.window, message);
}

bool platformRemoveCharMessage(PlatformWindow window) {
    pump();
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
        const int type = it->message.type;
        if (type == kMsgChar) {
            if (it->message.window != window) return false;
            gQueue.erase(it);
            return true;
        }
        if (type == kMsgKeyDown || type == kMsgSysKeyDown || type == kMsgButtonDown || type == kMsgButtonUp) {
            return false;
        }
    }
    return false;
}

void platformValidateWindow(PlatformWindow window) {
    if (!platformIsWindow(window)) return;
    // The exposures of what was drawn and closed before this call reach the queue first.
    syncXServer();
    pump();
    window->invalid = false;
}

void platformPostQuitMessage() {
    PlatformMessage message;
    message.type = kMsgQuit;
    enqueue(message);
}

void platformPostMessage(const PlatformMessage& message) { enqueue(message); }

void platformWakeMainQueue() {
    if (!videoReady()) return;
    Uint32 type = gWakeEventType.load();
    if (type == 0 || type == static_cast<Uint32>(-1)) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    SDL_PushEvent(&event);
}

// ---- time --------------------------------------------------------------------------------

void platformSleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned long long platformMilliseconds() {
    using namespace std::chrono;
    return static_cast<unsigned long long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- injected input ------------------------------------------------------------------------

bool platformInjectKey(PlatformWindow window, int virtualKey, bool pressed, int modifiers) {
    if (!platformIsWindow(window)) return false;
    bool numLock = (modifiers & 8) != 0;
    SDL_Keycode sym = keycodeOfVirtualKey(virtualKey, numLock);
    if (sym == SDLK_UNKNOWN) return false;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window->sdlId;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    Uint16 mod = KMOD_NONE;
    if (modifiers & 1) mod |= KMOD_LSHIFT;
    if (modifiers & 2) mod |= KMOD_LCTRL;
    if (modifiers & 4) mod |= KMOD_LALT;
    if (modifiers & 8) mod |= KMOD_NUM;
    event.key.keysym.mod = mod;
    event.key.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) < 0) return false;
    // A real keyboard types the key's character as well.
    if (pressed && (modifiers & 6) == 0) {
        char text[2] = {0, 0};
        if (virtualKey >= kVkA && virtualKey <= kVkZ) {
            text[0] = static_cast<char>((modifiers & 1) ? virtualKey : virtualKey - kVkA + 'a');
        } else if ((virtualKey >= kVk0 && virtualKey <= kVk9) || virtualKey == kVkSpace) {
            text[0] = static_cast<char>(virtualKey);
        } else if (numLock && virtualKey >= kVkNumpad0 && virtualKey <= kVkNumpad9) {
            text[0] = static_cast<char>('0' + virtualKey - kVkNumpad0);
        }
        if (text[0] != 0) platformInjectText(window, text);
    }
    return true;
}

void platformInjectText(PlatformWindow window, const char* utf8) {
    if (!platformIsWindow(window) || utf8 == nullptr) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window->sdlId;
    event.text.timestamp = SDL_GetTicks();
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void platformInjectButton(PlatformWindow window, int button, bool pressed, int x, int y) {
    if (!platformIsWindow(window)) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window->sdlId;
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.button = button == 1   ? SDL_BUTTON_LEFT
                          : button == 2 ? SDL_BUTTON_MIDDLE
                          : button == 3 ? SDL_BUTTON_RIGHT
                                        : SDL_BUTTON_X1;
    event.button.which = kInjectedMouseId;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    event.button.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void platformInjectClose(PlatformWindow window) {
    if (!platformIsWindow(window)) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = window->sdlId;
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

int platformVirtualKeyOfKeyName(const char* name, bool numLock) {
    if (name == nullptr) return 0;
    SDL_Keycode sym = SDL_GetKeyFromName(name);
    if (sym == SDLK_UNKNOWN) return 0;
    return virtualKeyOf(sym, SDL_GetScancodeFromKey(sym), numLock);
}

// ---- the pointer ---------------------------------------------------------------------------

namespace {

// The pointer as the windowing system has it now, top-down.
void askPointer(int& x, int& y) {
    if (!queryXPointer(x, y)) SDL_GetGlobalMouseState(&x, &y);
}

// The kept pointer is at (x, y) from now on: motion messages queued before, already older
// than that, no longer move it. pump first takes in what the windowing system has queued
// (a warp's own motion); a query does not, since that would also take focus changes the
// program has not yet come to, and a list opening next hands the keyboard back by them.
void keepPointerAt(int x, int y, bool pump) {
    if (pump) SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    for (QueuedMessage& queued : gQueue) {
        if (queued.message.type == kMsgMouseMove) queued.movesPointer = false;
    }
    gPointer.known = true;
    gPointer.x = x;
    gPointer.y = y;
}

}  // namespace

void platformGetCursorPosition(int& x, int& y) {
    if (videoReady() && (!gPointer.known || (gPointer.heldButtons == 0 && gPointer.inside == nullptr))) {
        int askedX = 0, askedY = 0;
        askPointer(askedX, askedY);
        gPointer.known = true;
        gPointer.x = askedX;
        gPointer.y = askedY;
    }
    x = gPointer.x;
    y = gPointer.y;
}

void platformQueryCursorPosition(int& x, int& y) {
    if (!videoReady()) {
        platformGetCursorPosition(x, y);
        return;
    }
    askPointer(x, y);
    keepPointerAt(x, y, false);
}

void platformWarpCursor(int x, int y) {
    if (!videoReady()) return;
    SDL_WarpMouseGlobal(x, y);
    // The motion the warp makes, and older motion not yet taken, would put the kept
    // position back where the pointer was.
    keepPointerAt(x, y, true);
}
