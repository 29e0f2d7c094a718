// The XTest driver: input through Xlib and XTest, window look-ups through XCB. Window
// requests can fail (a window of another test vanishes during a search); XCB hands such an
// error back to the request that caused it, where Xlib would pass it to the process-wide
// error handler of the code under test.
#include "support/xtest_driver.h"

// Before Xlib, whose macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace testsupport {

// Input and window requests travel over two separate connections, and the server gives no order
// between them. The XSync after each input event is what lets a later XCB look-up see its effect.
struct XTestDriver::Connection {
    Display* display = nullptr;
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
    // Either pointer can still be null here, because the driver's constructor returns at the first
    // step that fails. A failed xcb_connect still yields an object, which has to be disconnected
    // to be freed.
    ~Connection() {
        if (xcb != nullptr) xcb_disconnect(xcb);
        if (display != nullptr) XCloseDisplay(display);
    }
};

namespace {

// The 0 asks the server to create the atom when it does not exist yet, so a missing name is no
// failure. A lost connection gives no reply and so XCB_ATOM_NONE. Each call costs a round trip,
// which is why a search looks its atom up once and passes it down.
xcb_atom_t internAtom(xcb_connection_t* xcb, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window's title property as bytes ("" when it has none or is gone).
std::string readTitle(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t property) {
    // The length counts 32-bit units, so at most 4096 bytes of a title are read. Any property type
    // is accepted, since titles come both as plain strings and as UTF-8.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (reply == nullptr) return std::string();
    // The value in the reply has no terminating zero, so its length must be passed. A property
    // that does not exist has length 0 and gives an empty string.
    std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
}

// Collects, depth first under window, the windows whose title matches.
void collectUnder(xcb_connection_t* xcb, xcb_window_t window, const std::function<bool(const std::string&)>& matches,
                  xcb_atom_t netName, bool firstOnly, std::vector<unsigned long>& found) {
    // Once a match is found, the calls still due for siblings all return here without asking the
    // server anything.
    if (firstOnly && !found.empty()) return;
    // The window is tested before its children, which puts a parent ahead of its descendants in
    // the result. An untitled window reaches the predicate as an empty string, so the predicate
    // must decide what that means.
    if (matches(readTitle(xcb, window, XCB_ATOM_WM_NAME)) || matches(readTitle(xcb, window, netName))) {
        found.push_back(window);
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr);
    // A window that vanished after its title was read gives no tree. Only its branch is dropped,
    // and the search goes on with the siblings.
    if (tree == nullptr) return;
    // The ids are copied so that the reply can be freed before the recursion, rather than one
    // reply being held for each level of depth.
    std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                       xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    for (xcb_window_t child : children) collectUnder(xcb, child, matches, netName, firstOnly, found);
}

}  // namespace

// ---- connection ------------------------------------------------------------------------------

XTestDriver::XTestDriver(const char* displayName) : connection_(new Connection) {
    const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        error_ = "DISPLAY is not set";
        return;
    }
    // A server whose last client has just left resets and refuses connections meanwhile.
    waitUntil([&] { return (connection_->display = XOpenDisplay(name)) != nullptr; }, 3000);
    // The wait's condition stores each attempt in display, so null here means that every attempt
    // within the three seconds failed.
    if (connection_->display == nullptr) {
        error_ = std::string("cannot open display ") + name;
        return;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection_->display, &event, &errorBase, &major, &minor)) {
        error_ = std::string("the X server at ") + name + " has no XTest extension";
        return;
    }
    connection_->xcb = xcb_connect(name, nullptr);
    // xcb_connect does not return null on failure, so the error state of the object is the test
    // for success.
    if (xcb_connection_has_error(connection_->xcb)) {
        error_ = std::string("cannot open a second connection to ") + name;
        return;
    }
    // This takes the root of the first screen in the server's list. The window searches and
    // coordinate translations start from it.
    connection_->root = xcb_setup_roots_iterator(xcb_get_setup(connection_->xcb)).data->root;
}

// Held buttons and keys are released first, and only then do borrowed key codes lose their
// symbols. The connections close afterwards, when connection_ itself is destroyed. A driver that
// never opened has sent nothing and has nothing to undo.
XTestDriver::~XTestDriver() {
    if (!isOpen()) return;
    for (int button = 1; button <= 5; ++button) {
        // press sets bit number button, so button 3 is the mask 8. release clears the bit again as
        // it lifts the button.
        if (heldButtons_ & (1 << button)) release(button);
    }
    for (int code = 0; code < 256; ++code) {
        // Key codes are sent directly because the held set stores codes, not names. A Shift
        // pressed for a capital letter has a bit of its own and is lifted by the same loop.
        if (heldKeys_[code / 8] & (1 << (code % 8))) {
            XTestFakeKeyEvent(connection_->display, static_cast<unsigned>(code), False, CurrentTime);
        }
    }
    for (const auto& bound : boundKeys_) {
        // Two NoSymbol entries leave the code as empty as bindFreeKey found it, so a later driver
        // can borrow it again.
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(connection_->display, bound.second, 2, none, 1);
    }
    XSync(connection_->display, False);
}

// Returns the key code that makes symbol, borrowing an unused one if needed, or 0 when the
// keyboard has none left. Codes bound earlier are looked up first: Xlib may still answer from its
// old keymap and report no key for the symbol, and without this list each tap would use up another
// code.
unsigned char XTestDriver::bindFreeKey(unsigned long symbol) {
    for (const auto& bound : boundKeys_) {
        if (bound.first == symbol) return bound.second;
    }
    int first = 0, last = 0;
    XDisplayKeycodes(connection_->display, &first, &last);
    int perCode = 0;
    // The map is one flat array with perCode symbols for each key code, starting at first. With
    // first 8 and perCode 7, level 2 of code 10 is at index (10 - 8) * 7 + 2 = 16.
    KeySym* map = XGetKeyboardMapping(connection_->display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (map == nullptr) return 0;
    unsigned char found = 0;
    // The search runs from the highest code down and stops at the first one whose levels are all
    // empty.
    for (int code = last; code >= first && found == 0; --code) {
        bool free = true;
        for (int level = 0; level < perCode; ++level) free = free && map[(code - first) * perCode + level] == NoSymbol;
        if (free) found = static_cast<unsigned char>(code);
    }
    XFree(map);
    if (found == 0) return 0;
    // The symbol fills both the plain and the shifted level, so sendKey finds it at level 0 and
    // presses no Shift for it.
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(connection_->display, found, 2, symbols, 1);
    XSync(connection_->display, False);
    boundKeys_.emplace_back(symbol, found);
    // The clients take the new mapping from the notice the server sends them.
    pause(100);
    return found;
}

bool XTestDriver::isOpen() const {
    // The error text is part of the test because a failed second connection leaves both pointers
    // non-null.
    return connection_->display != nullptr && connection_->xcb != nullptr && error_.empty();
}

// ---- pointer -------------------------------------------------------------------------------

void XTestDriver::moveTo(int x, int y) {
    if (!isOpen()) return;
    // Screen -1 means the screen the pointer is on now, and x and y are absolute positions on it.
    XTestFakeMotionEvent(connection_->display, -1, x, y, CurrentTime);
    // False keeps events that are waiting in the queue; the call only waits until the server has
    // handled the motion.
    XSync(connection_->display, False);
}

void XTestDriver::moveBy(int dx, int dy) {
    int x = 0, y = 0;
    // The target is worked out from the position the server reports, so the move is right even
    // when something else has moved the pointer since the last call.
    pointer(x, y);
    moveTo(x + dx, y + dy);
}

void XTestDriver::glideTo(int x, int y, int stepPixels, int pauseMs) {
    int fromX = 0, fromY = 0;
    pointer(fromX, fromY);
    // The longer axis sets the number of steps, so neither axis moves more than stepPixels at
    // once.
    int distance = std::max(std::abs(x - fromX), std::abs(y - fromY));
    // The division rounds up: 45 pixels in steps of 20 give (45 + 19) / 20 = 3 steps. A stepPixels
    // of zero or less gives a single jump instead of a division by zero.
    int steps = stepPixels > 0 ? (distance + stepPixels - 1) / stepPixels : 1;
    for (int step = 1; step <= steps; ++step) {
        // Each point is computed from the start rather than from the previous point, so rounding
        // errors do not add up. From 0 to 45 in three steps the positions are 15, 30 and 45.
        moveTo(fromX + (x - fromX) * step / steps, fromY + (y - fromY) * step / steps);
        pause(pauseMs);
    }
    // With a distance of 0 the loop makes no step, and this call still sends one motion to the
    // target.
    moveTo(x, y);
}

void XTestDriver::pointer(int& x, int& y) {
    // A driver that is not open reports (0, 0), which looks like a real position, so callers
    // should check isOpen first.
    x = y = 0;
    if (!isOpen()) return;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(connection_->display, DefaultRootWindow(connection_->display), &root, &child, &x, &y, &windowX,
                  &windowY, &mask);
}

bool XTestDriver::pointerGrabbedByAnother() {
    if (!isOpen()) return false;
    Display* display = connection_->display;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    // Any result other than success counts as held by another client. That takes in a pointer
    // frozen by someone else's grab as well as one that is simply grabbed.
    if (result == GrabSuccess) {
        // The grab must end before the answer is given, or this probe would itself keep button
        // events from the program under test.
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        return false;
    }
    return true;
}

void XTestDriver::press(int button) {
    // The range matches the destructor's loop over buttons 1 to 5, so each bit set below is one
    // that the destructor can release.
    if (!isOpen() || button < 1 || button > 5) return;
    XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), True, CurrentTime);
    XSync(connection_->display, False);
    heldButtons_ |= 1 << button;
}

void XTestDriver::release(int button) {
    if (!isOpen() || button < 1 || button > 5) return;
    XTestFakeButtonEvent(connection_->display, static_cast<unsigned>(button), False, CurrentTime);
    XSync(connection_->display, False);
    heldButtons_ &= ~(1 << button);
}

void XTestDriver::click(int button) {
    press(button);
    release(button);
}

// ---- keys ----------------------------------------------------------------------------------

bool XTestDriver::sendKey(const char* keysym, bool down) {
    if (!isOpen() || keysym == nullptr) return false;
    // Keysym names are case-sensitive: "a" and "A" are different symbols, usually made by the same
    // key.
    KeySym symbol = XStringToKeysym(keysym);
    if (symbol == NoSymbol) return false;
    KeyCode code = XKeysymToKeycode(connection_->display, symbol);
    // A key is bound only when the present keymap has none for the symbol. On the way up, the same
    // call finds the code bound on the way down.
    if (code == 0) code = bindFreeKey(symbol);
    if (code == 0) return false;
    // A capital letter is the shifted key: Shift is held around it.
    bool shifted = XkbKeycodeToKeysym(connection_->display, code, 0, 0) != symbol &&
                   XkbKeycodeToKeysym(connection_->display, code, 0, 1) == symbol;
    KeyCode shift = XKeysymToKeycode(connection_->display, XK_Shift_L);
    // Shift goes down before the key and comes up after it, so both events of the key carry the
    // Shift state.
    if (shifted && down) XTestFakeKeyEvent(connection_->display, shift, True, CurrentTime);
    XTestFakeKeyEvent(connection_->display, code, down ? True : False, CurrentTime);
    if (shifted && !down) XTestFakeKeyEvent(connection_->display, shift, False, CurrentTime);
    XSync(connection_->display, False);
    // One bit for each key code, eight to a byte: code 38 is bit 6 of byte 4. The destructor reads
    // the set in the same way.
    if (down) heldKeys_[code / 8] |= static_cast<unsigned char>(1 << (code % 8));
    else heldKeys_[code / 8] &= static_cast<unsigned char>(~(1 << (code % 8)));
    if (shifted) {
        if (down) heldKeys_[shift / 8] |= static_cast<unsigned char>(1 << (shift % 8));
        else heldKeys_[shift / 8] &= static_cast<unsigned char>(~(1 << (shift % 8)));
    }
    return true;
}

bool XTestDriver::keyDown(const char* keysym) { return sendKey(keysym, true); }
bool XTestDriver::keyUp(const char* keysym) { return sendKey(keysym, false); }
// keyUp is skipped when keyDown fails. That leaves nothing held, because sendKey gives up before
// it sends any event.
bool XTestDriver::tapKey(const char* keysym) { return keyDown(keysym) && keyUp(keysym); }

int XTestDriver::setNumLock(bool on) {
    if (!isOpen()) return -1;
    // The modifier that Num Lock uses depends on the keymap, so it is asked for rather than
    // assumed. A mask of 0 means that no modifier is assigned.
    const unsigned mask = XkbKeysymToModifiers(connection_->display, XK_Num_Lock);
    XkbStateRec state;
    if (XkbGetState(connection_->display, XkbUseCoreKbd, &state) != Success) return -1;
    // Only the locked modifiers are looked at, so a modifier that is merely held down does not
    // read as a lock.
    const bool locked = mask != 0 && (state.locked_mods & mask) != 0;
    if (locked == on) return 0;
    return tapKey("Num_Lock") ? 1 : -1;
}

// ---- windows -------------------------------------------------------------------------------

unsigned long XTestDriver::findWindow(const std::string& title) {
    if (!isOpen()) return 0;
    std::vector<unsigned long> found;
    // The exact comparison runs against both title properties, and the search stops at its first
    // match.
    collectUnder(connection_->xcb, connection_->root, [&](const std::string& name) { return name == title; },
                 internAtom(connection_->xcb, "_NET_WM_NAME"), true, found);
    return found.empty() ? 0 : found.front();
}

std::vector<unsigned long> XTestDriver::findWindowsTitled(const std::string& prefix) {
    std::vector<unsigned long> found;
    if (!isOpen()) return found;
    // Untitled windows arrive here as empty strings, and an empty prefix would match each of them,
    // so they are ruled out first.
    collectUnder(connection_->xcb, connection_->root,
                 [&](const std::string& name) { return !name.empty() && name.rfind(prefix, 0) == 0; },
                 internAtom(connection_->xcb, "_NET_WM_NAME"), false, found);
    // A window with both title properties is listed once.
    std::vector<unsigned long> unique;
    for (unsigned long window : found) {
        // The first occurrence is kept, which preserves the depth-first order that callers are
        // promised.
        if (std::find(unique.begin(), unique.end(), window) == unique.end()) unique.push_back(window);
    }
    return unique;
}

unsigned long XTestDriver::waitForWindow(const std::string& title, int timeoutMs) {
    unsigned long found = 0;
    // Each poll walks the window tree afresh, so a window created during the wait is found. On a
    // timeout, found keeps the 0 of the last search.
    waitUntil([&] { return (found = findWindow(title)) != 0; }, timeoutMs);
    return found;
}

bool XTestDriver::destroyWindow(unsigned long window) {
    if (!isOpen()) return false;
    // The checked form waits for the server's verdict, so a bad id comes back here as an error and
    // a null pointer means success.
    xcb_generic_error_t* failure =
        xcb_request_check(connection_->xcb, xcb_destroy_window_checked(connection_->xcb, static_cast<xcb_window_t>(window)));
    std::free(failure);
    return failure == nullptr;
}

bool XTestDriver::resizeWindow(unsigned long window, int width, int height) {
    if (!isOpen() || width <= 0 || height <= 0) return false;
    // The values must stand in the order of the mask bits, width before height. Position is not in
    // the mask, so the server leaves the corner where it is.
    const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_generic_error_t* failure = xcb_request_check(
        connection_->xcb, xcb_configure_window_checked(connection_->xcb, static_cast<xcb_window_t>(window),
                                                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size));
    std::free(failure);
    return failure == nullptr;
}

bool XTestDriver::requestClose(unsigned long window) {
    if (!isOpen()) return false;
    xcb_connection_t* xcb = connection_->xcb;
    xcb_client_message_event_t message;
    // The whole event is sent as it stands, so the sequence number and the unused data words are
    // cleared first.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = internAtom(xcb, "WM_PROTOCOLS");
    message.data.data32[0] = internAtom(xcb, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client has selected. Success means that the message was sent,
    // not that the window has closed.
    xcb_generic_error_t* failure = xcb_request_check(
        xcb, xcb_send_event_checked(xcb, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                                    reinterpret_cast<const char*>(&message)));
    std::free(failure);
    return failure == nullptr;
}

bool XTestDriver::focusWindowAt(int x, int y) {
    if (!isOpen()) return false;
    xcb_connection_t* xcb = connection_->xcb;
    // Translating from the root to the root leaves the point unchanged. The call is made for the
    // reply's child field, which names the root's mapped child under that point.
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        xcb,
        xcb_translate_coordinates(xcb, connection_->root, connection_->root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr);
    if (place == nullptr) return false;
    const xcb_window_t child = place->child;
    std::free(place);
    // No child means that the point lies on the bare root, where there is no window to focus.
    if (child == XCB_NONE) return false;
    // If the window later stops being viewable, the focus goes to its parent. The server refuses a
    // window that is not viewable now, and the result is then false.
    xcb_generic_error_t* failure = xcb_request_check(
        xcb, xcb_set_input_focus_checked(xcb, XCB_INPUT_FOCUS_PARENT, child, XCB_CURRENT_TIME));
    std::free(failure);
    return failure == nullptr;
}

unsigned long XTestDriver::inputFocus() {
    if (!isOpen()) return 0;
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection_->xcb, xcb_get_input_focus(connection_->xcb), nullptr);
    // A failed request also gives 0, the same answer as when no window has the focus.
    if (focus == nullptr) return 0;
    const unsigned long window = focus->focus;
    std::free(focus);
    return window;
}

bool XTestDriver::windowGeometry(unsigned long window, int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!isOpen()) return false;
    auto id = static_cast<xcb_window_t>(window);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_->xcb, xcb_get_geometry(connection_->xcb, id), nullptr);
    if (geometry == nullptr) return false;
    width = geometry->width;
    height = geometry->height;
    std::free(geometry);
    // The position in the geometry reply is relative to the parent, which may be a window
    // manager's frame. Translating the window's own (0, 0) to the root gives the screen position.
    // If the window vanishes between the two requests, the size is already set but the result is
    // false, so use the values only on true.
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection_->xcb, xcb_translate_coordinates(connection_->xcb, id, connection_->root, 0, 0), nullptr);
    if (place == nullptr) return false;
    x = place->dst_x;
    y = place->dst_y;
    std::free(place);
    return true;
}

unsigned long XTestDriver::mapCoverWindow(int x, int y, int width, int height, unsigned colour) {
    if (!isOpen() || width <= 0 || height <= 0) return 0;
    xcb_connection_t* xcb = connection_->xcb;
    // The id is chosen on the client side and names a window only once the create request below
    // succeeds.
    xcb_window_t window = xcb_generate_id(xcb);
    // Override-redirect: placed exactly where asked, with or without a window manager.
    const uint32_t values[2] = {colour, 1};
    // The values follow the order of the mask bits, background before override-redirect. The
    // colour goes to the server as a raw pixel value, so 0xRRGGBB shows as written where the root
    // visual keeps red in the high byte and blue in the low one.
    xcb_generic_error_t* failure = xcb_request_check(
        xcb, xcb_create_window_checked(xcb, XCB_COPY_FROM_PARENT, window, connection_->root, static_cast<int16_t>(x),
                                       static_cast<int16_t>(y), static_cast<uint16_t>(width),
                                       static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                       XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values));
    if (failure != nullptr) {
        std::free(failure);
        return 0;
    }
    xcb_map_window(xcb, window);
    xcb_flush(xcb);
    // The map request is not checked, so the window's state is polled until the server reports it
    // viewable.
    bool shown = waitUntil(
        [&] {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr);
            bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable;
        },
        3000);
    // A window that did not show in time is destroyed, so that it cannot appear later over another
    // step of the test.
    if (!shown) {
        destroyWindow(window);
        return 0;
    }
    // The background is painted by the server once the window is viewable.
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    // The window belongs to this driver's connection: it stays until destroyWindow is called or
    // the connection closes.
    return window;
}

// ---- the screen --------------------------------------------------------------------------------

void XTestDriver::screenSize(int& width, int& height) {
    width = height = 0;
    if (!isOpen()) return;
    // The size comes from the data the server sent at connection time, so reading it needs no
    // request.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_->xcb)).data;
    width = screen->width_in_pixels;
    height = screen->height_in_pixels;
}

std::vector<unsigned> XTestDriver::readScreen(int x, int y, int width, int height) {
    std::vector<unsigned> pixels;
    if (!isOpen() || width <= 0 || height <= 0) return pixels;
    xcb_connection_t* xcb = connection_->xcb;
    const xcb_setup_t* setup = xcb_get_setup(xcb);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    // The root visual's channel masks, and how many bits a pixel of the root's depth takes.
    xcb_visualtype_t* visual = nullptr;
    // The break below leaves only the inner loop; the null check in this condition ends the outer
    // one.
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem && visual == nullptr;
         xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t each = xcb_depth_visuals_iterator(depth.data); each.rem; xcb_visualtype_next(&each)) {
            if (each.data->visual_id == screen->root_visual) {
                visual = each.data;
                break;
            }
        }
    }
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == screen->root_depth) bitsPerPixel = format.data->bits_per_pixel;
    }
    // The decoding below steps four bytes for each pixel, so any other layout gives an empty
    // result rather than wrong colours.
    if (visual == nullptr || bitsPerPixel != 32) return pixels;
    // An image of the root includes the windows visible over it, so this reads what the screen
    // shows. The server refuses a rectangle that reaches off the screen, which gives a null reply
    // and an empty result.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        xcb,
        xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (image == nullptr) return pixels;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // A channel's value scaled to 0..255 from where its mask puts it.
    auto channel = [](uint32_t pixel, uint32_t mask) {
        // Without this test the loop below would look for a set bit that a zero mask does not
        // have.
        if (mask == 0) return 0u;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0u) ++shift;
        uint32_t maximum = mask >> shift;
        // Scaling by the mask's own maximum handles channels that are not 8 bits wide: a 10-bit
        // value of 512 gives 512 * 255 / 1023 = 127, while 8-bit values come out unchanged.
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255u / maximum);
    };
    // Rows of 32-bit pixels already end on a 32-bit boundary, so there is no padding to skip.
    const int stride = width * 4;
    // A reply shorter than the rectangle needs is not read at all, and the result stays empty.
    if (length >= stride * height) {
        pixels.reserve(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const uint8_t* p = data + row * stride + column * 4;
                // The bytes are put together in the server's order, not this machine's. With the
                // low byte first, 99 66 33 00 in hex becomes 0x00336699. The top byte is widened
                // to unsigned before the shift, because a value of 128 or more would overflow a
                // signed int.
                uint32_t pixel = lsbFirst ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                                          : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
                pixels.push_back(channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8 |
                                 channel(pixel, visual->blue_mask));
            }
        }
    }
    std::free(image);
    return pixels;
}

void XTestDriver::pause(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- threads -----------------------------------------------------------------------------------

UserThread::UserThread(std::function<void()> script)
    : thread_([script = std::move(script)] {
          // An exception that left the thread function would end the whole test process, so one
          // derived from std::exception is turned into a test failure here.
          try {
              script();
          } catch (const std::exception& error) {
              ADD_FAILURE() << "the user script failed: " << error.what();
          }
      }) {}

// Destroying a std::thread that is still joinable ends the process. Joining here also keeps the
// locals a script captured by reference alive until it is over, provided they were declared before
// the UserThread.
UserThread::~UserThread() { join(); }

void UserThread::join() {
    // The check makes a second call harmless, so an explicit join followed by the destructor is
    // fine.
    if (thread_.joinable()) thread_.join();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // The steady clock is used because a change of the system time must not shorten or stretch the
    // wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        // The condition is asked once more after the deadline, so a state reached during the last
        // sleep still counts. The limit is checked only between calls, so a slow condition can
        // overrun it.
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void runWhileTyping(XTestDriver& user, int x, int y, const std::string& text, const std::function<void()>& command) {
    UserThread script([&] {
        user.moveTo(x, y);
        // Letters and digits are their own keysym names. Of the other characters only the blank
        // and the period are translated; one without a keysym name, such as a slash, makes tapKey
        // return false and is left out.
        for (char c : text) {
            std::string name(1, c);
            if (c == ' ') name = "space";
            if (c == '.') name = "period";
            user.tapKey(name.c_str());
        }
        user.tapKey("Return");
    });
    command();
    // The join waits for the typing to finish even when command returns early, so no key arrives
    // after this function ends.
    script.join();
}

}  // namespace testsupport
