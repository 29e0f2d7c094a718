// The viewer's main model window and menu window opened at fixed places for tests that draw
// or take input under a display, made the way start-up makes them. Header only: the helpers
// are shared by the window, redraw and mouse-view test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/events.h"
#include "platform/window.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

namespace testsupport {

// Thrown by throwOnExit in place of ending the program, so a test can see the exit status.
struct ExitCalled {
    int status;
};
inline void throwOnExit(int status) { throw ExitCalled{status}; }

// Takes every waiting platform message off the queue.
inline void drainMessages() {
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
}

// Fresh window records, the work area taken from the screen and the main model window's
// record placed from the geometry setting (SV_MODELWIN_GEOM), as start-up places it.
inline void placeMainWindowRecord() {
    int x = 0, y = 0, width = 0, height = 0;
    platformGetWorkArea(x, y, width, height);
    setWorkArea(x + width, y + height);
    allocWindowRecords();
    setModelWindowGeometry(gWindowRecords[0]);
}

// Starts the platform layer and opens the main model window at modelGeometry and the menu
// window at menuGeometry ("WxH+X+Y"), with a program exit turned into a thrown ExitCalled.
// Result: success, or failure with the platform's reason when there is no display.
inline testing::AssertionResult openViewerWindows(const char* modelGeometry,
                                                  const char* menuGeometry) {
    if (!platformInitialize()) return testing::AssertionFailure() << platformLastError();
    setenv("SV_MODELWIN_GEOM", modelGeometry, 1);
    setenv("SV_MENUWIN_GEOM", menuGeometry, 1);
    setIdentityStrings();
    resetExitStateForTests();
    setExitEndHook(throwOnExit);
    gWindowLayout = WindowLayout();
    placeMainWindowRecord();
    createMainModelWindow();
    createMenuWindow();
    return testing::AssertionSuccess();
}

// Undoes openViewerWindows: closes every window, drops the messages left, restores the exit
// path and clears the geometry settings.
inline void closeViewerWindows() {
    destroyAllWindows();
    drainMessages();
    setExitEndHook(nullptr);
    resetExitStateForTests();
    unsetenv("SV_MODELWIN_GEOM");
    unsetenv("SV_MENUWIN_GEOM");
}

}  // namespace testsupport
