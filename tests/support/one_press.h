// A main-loop event source for tests that drive the viewer through XTest: every message
// before the first button press is handled as the event getter would (dispatched), the press
// goes to the main loop, and the loop ends after it. Header only.
#pragma once

#include <gtest/gtest.h>

#include "platform/events.h"
#include "viewer/shell/startup.h"

namespace testsupport {

// Cleared before each runMainLoop(takeOnePress).
inline bool gOnePressTaken = false;

inline bool takeOnePress(InputEvent& event) {
    while (!gOnePressTaken) {
        if (!platformWaitMessage(5000)) {
            ADD_FAILURE() << "no button press arrived";
            return false;
        }
        PlatformMessage message;
        if (!platformPeekMessage(message, false)) continue;
        if (message.type == kMsgButtonDown) {
            gOnePressTaken = true;
            return takeInputEvent(event);
        }
        platformPeekMessage(message, true);
        platformDispatchMessage(message);
    }
    return false;
}

}  // namespace testsupport
