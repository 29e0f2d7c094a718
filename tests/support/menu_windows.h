// Menus on the viewer's windows for tests that click or type into them: a menu shown afresh,
// and the menu system's state dropped together with the windows at the end of a test.
#pragma once

#include <gtest/gtest.h>

#include "support/gl_window_fixture.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"

namespace testsupport {

// Builds menu afresh and shows it, taking the messages it posts off the queue. Failure when
// the menu is not shown.
inline testing::AssertionResult showMenuAfresh(int menu) {
    initMenu(menu, 0);
    const int shown = showMenu(menu, 0);
    drainMessages();
    if (shown != 1) return testing::AssertionFailure() << "menu " << menu << " not shown (" << shown << ")";
    return testing::AssertionSuccess();
}

// The menu system as the viewer starts it, on windows already open: large fonts, no panel
// counted, nothing selected, the menu colours, the menus connected and no message waiting.
inline void openMenuSystem() {
    resetFonts(1);
    resetMenuPanelCounters();
    clearMenuSelection();
    setMenuColors();
    connectMenuSystem();
    clearMessages();
}

// Drops the menu panels' counters, the selection, the messages and the menus' prompt
// (connectMenuSystem's), leaves no menu current,
// puts the window layout back to its defaults and closes the windows (closeViewerWindows).
inline void closeMenusAndViewerWindows() {
    resetMenuPanelCounters();
    clearMenuSelection();
    clearMessages();
    gCurrentMenu = 0;
    gWindowLayout = WindowLayout();
    // The menus' prompt goes with them: a later test without menus would wait in it.
    gSceneHooks.promptText = nullptr;
    gSceneHooks.promptWords = nullptr;
    gSceneHooks.promptFileName = nullptr;
    closeViewerWindows();
}

}  // namespace testsupport
