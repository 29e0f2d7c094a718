// A user at the X server, for tests: moves the real pointer, presses and releases buttons
// and keys through the XTest extension, and finds or destroys other clients' windows, over
// its own X connection (DISPLAY). The code under test sees exactly what a mouse and a
// keyboard would make, through the windowing system.
//
// Typical use: the test thread runs the code under test in its own loop, while a second
// thread acts as the user:
//
//     testsupport::XTestDriver user;
//     ASSERT_TRUE(user.isOpen()) << user.error();
//     testsupport::UserThread script([&] {
//         user.moveTo(400, 300);
//         user.press(1);
//         user.moveBy(80, 0);
//         user.release(1);
//     });
//     ... run the loop that takes the events ...
//     script.join();
//
// Every call has reached the server when it returns (each ends with a round trip). A driver
// is used by one thread at a time; each driver has its own connection, so several may work
// at once. Buttons and keys still held when the driver is destroyed are released, so a
// failed test leaves no button down for the next one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class XTestDriver {
public:
    // Opens the display named by DISPLAY (or displayName) and checks that the server has
    // XTest. isOpen() tells whether that worked, error() why not.
    explicit XTestDriver(const char* displayName = nullptr);
    ~XTestDriver();
    XTestDriver(const XTestDriver&) = delete;
    XTestDriver& operator=(const XTestDriver&) = delete;

    bool isOpen() const;
    const std::string& error() const { return error_; }

    // ---- the pointer (screen pixels, y counted down from the top) ----
    void moveTo(int x, int y);
    void moveBy(int dx, int dy);
    // Moves from the current position to (x, y) in steps of at most stepPixels, pausing
    // pauseMs between steps, as a hand does.
    void glideTo(int x, int y, int stepPixels = 20, int pauseMs = 5);
    // Where the server has the pointer now.
    void pointer(int& x, int& y);
    // Whether another client holds the pointer (a grab of its own, or the server's grab of a
    // press on its window): the driver tries to take it and lets it go at once.
    bool pointerGrabbedByAnother();
    // Button 1 left, 2 middle, 3 right (4 and 5 are the wheel).
    void press(int button);
    void release(int button);
    void click(int button);

    // ---- keys, named by X keysym ("a", "A", "Escape", "Return", "F1", "Shift_L", "Up",
    // "KP_7", "space", "eacute") ----
    // A keysym no key of the keyboard makes (a letter of another language) is bound to a key
    // code the keyboard leaves free, as a user's layout would give it a key, until the driver
    // ends. False when the name is no keysym or no key can make it.
    bool keyDown(const char* keysym);
    bool keyUp(const char* keysym);
    // Down and up.
    bool tapKey(const char* keysym);
    // Num Lock on or off as asked: a tap of Num_Lock when the server's lock differs (a server
    // whose keymap gives Num_Lock no modifier reads as off). The taps made (0 or 1, so that
    // a caller can tap it back), -1 when the keyboard cannot be read.
    int setNumLock(bool on);

    // ---- windows of other clients ----
    // The X id of the first window (depth first from the root) whose title is exactly
    // title, 0 when none. Windows that vanish during the search are skipped.
    unsigned long findWindow(const std::string& title);
    // Every window whose title begins with prefix, depth first from the root (top-level
    // windows from the bottom of the stack up).
    std::vector<unsigned long> findWindowsTitled(const std::string& prefix);
    // Waits up to timeoutMs for findWindow to find the title.
    unsigned long waitForWindow(const std::string& title, int timeoutMs);
    // Destroys the window as another program would (XDestroyWindow); false when the
    // server refused (no such window).
    bool destroyWindow(unsigned long window);
    // Resizes another client's window as a window manager does (its top-left corner stays);
    // false when the server refused (no such window).
    bool resizeWindow(unsigned long window, int width, int height);
    // Asks the window's client to close it, as a window manager does for its close box:
    // a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. False when it cannot be sent.
    bool requestClose(unsigned long window);
    // Screen position (top-down) of the window's inside, and its size; false when it is gone.
    bool windowGeometry(unsigned long window, int& x, int& y, int& width, int& height);
    // Maps a plain window of this client over the screen rectangle (top-down), filled with
    // the colour 0xRRGGBB, and waits until it is on screen; its id, 0 on failure.
    // destroyWindow takes it away again, which exposes what lay under it.
    unsigned long mapCoverWindow(int x, int y, int width, int height, unsigned colour);

    // Gives the keyboard focus to the top-level window under the screen point (as a window
    // manager would on a click), for tests with several programs: each takes the focus when
    // its windows appear. False when no window is there.
    bool focusWindowAt(int x, int y);
    // The window that has the keyboard focus: 0 when none has (keys go nowhere), 1 when the
    // focus follows the pointer (the server's start).
    unsigned long inputFocus();

    // ---- the screen ----
    // The screen's size in pixels, as the server has it (0 x 0 when not open). Tests place
    // windows and clicks from it, so that they hold on any screen.
    void screenSize(int& width, int& height);
    // What the screen shows in the rectangle (top-down), one 0xRRGGBB value per pixel, rows
    // from the top; empty when it cannot be read (a rectangle off the screen).
    std::vector<unsigned> readScreen(int x, int y, int width, int height);

    // Sleeps, for scripts that must give the program time (prefer waiting on a condition).
    static void pause(int milliseconds);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string error_;
    int heldButtons_ = 0;          // bit per button
    unsigned char heldKeys_[32] = {};  // bit per key code
    // Free key codes given a keysym (keysym, code), put back at the end.
    std::vector<std::pair<unsigned long, unsigned char>> boundKeys_;
    bool sendKey(const char* keysym, bool down);
    unsigned char bindFreeKey(unsigned long symbol);
};

// Runs the script on a second thread from construction; join() (or the destructor) waits for
// its end. A script that throws is reported as a test failure.
class UserThread {
public:
    explicit UserThread(std::function<void()> script);
    ~UserThread();
    UserThread(const UserThread&) = delete;
    UserThread& operator=(const UserThread&) = delete;
    void join();

private:
    std::thread thread_;
};

// Runs command on this thread while a user thread moves the pointer to (x, y) (screen,
// top-down) and types text (blanks and '.' included) followed by Return: a prompt the command
// asks is answered as a user answers it.
void runWhileTyping(XTestDriver& user, int x, int y, const std::string& text, const std::function<void()>& command);

// Calls condition every few milliseconds until it is true or timeoutMs has passed; its last
// answer. For a script thread that waits until the program has reached a state.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// How long a test waits for one step of the program under test to show (a redraw, a menu, a
// list, a file written, a callback run). Generous: under the full parallel test load software
// GL draws many times slower, and a wait ends as soon as its condition holds. Not for waits
// that are expected to run out.
constexpr int kStepWaitMs = 30000;
// How long a black-box test waits for the program's start (windows, load, first frame).
constexpr int kStartWaitMs = 90000;

}  // namespace testsupport
