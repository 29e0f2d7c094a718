// The main loop driven by a user's script: a user thread acts through XTest while the main
// loop takes the key and button events as the running program would. Header only.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/events.h"
#include "support/one_press.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace testsupport {

// Set when the user's script is over.
inline std::atomic<bool> gUserScriptDone{false};

// The main loop's source while the user's script runs: key and button events go to the loop,
// paints of the menu window repaint it, everything else is handled as the getter would. The
// loop ends once the script is over and nothing more arrives.
inline bool takeUntilUserScriptDone(InputEvent& event) {
    const unsigned long long deadline = platformMilliseconds() + 60000;
    for (;;) {
        if (platformMilliseconds() > deadline) {
            ADD_FAILURE() << "the user's script did not end";
            return false;
        }
        if (!platformWaitMessage(300)) {
            if (gUserScriptDone.load()) return false;
            continue;
        }
        PlatformMessage message;
        if (!platformPeekMessage(message, false)) continue;
        switch (message.type) {
        case kMsgKeyDown:
        case kMsgKeyUp:
        case kMsgSysKeyDown:
        case kMsgSysKeyUp:
        case kMsgButtonDown:
        case kMsgButtonUp:
            return takeInputEvent(event);
        case kMsgPaint:
            platformPeekMessage(message, true);
            if (getWindowIdOfHandle(message.window) == kMenuWindowId) paintMenuWindow(1);
            platformDispatchMessage(message);
            break;
        default:
            platformPeekMessage(message, true);
            platformDispatchMessage(message);
            break;
        }
    }
}

// Runs the main loop while the script acts as the user on its own thread.
inline void runMainLoopWithUser(const std::function<void()>& script) {
    gUserScriptDone = false;
    UserThread thread([&] {
        script();
        gUserScriptDone = true;
    });
    runMainLoop(takeUntilUserScriptDone);
    thread.join();
}

// Types the text key by key ("\b" Backspace, "\r" Return, " " space, "/" slash, "." period,
// "_" underscore, "-" minus, "$" dollar).
inline void typeText(XTestDriver& user, const std::string& text) {
    for (char c : text) {
        std::string name(1, c);
        switch (c) {
        case '\r': name = "Return"; break;
        case '\b': name = "BackSpace"; break;
        case ' ': name = "space"; break;
        case '/': name = "slash"; break;
        case '.': name = "period"; break;
        case '_': name = "underscore"; break;
        case '-': name = "minus"; break;
        case '$': name = "dollar"; break;
        case '(': name = "parenleft"; break;
        case ')': name = "parenright"; break;
        default: break;
        }
        user.tapKey(name.c_str());
    }
}

// A left-button drag from (x0, y0) to (x1, y1) in a few steps: the main loop takes the press
// and ends after it, so the drag it starts must follow the pointer up to the release itself.
inline void dragWithOnePress(XTestDriver& user, int x0, int y0, int x1, int y1) {
    gOnePressTaken = false;
    UserThread script([&] {
        user.moveTo(x0, y0);
        user.press(1);
        user.glideTo(x1, y1, 4, 10);
        user.release(1);
    });
    runMainLoop(takeOnePress);
    script.join();
}

// A click of button at (x, y) while the main loop takes the press and ends after it; the
// messages left afterwards are taken off the queue.
inline void clickWithOnePress(XTestDriver& user, int x, int y, int button) {
    gOnePressTaken = false;
    UserThread script([&] {
        user.moveTo(x, y);
        user.click(button);
    });
    runMainLoop(takeOnePress);
    script.join();
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
}

}  // namespace testsupport
