// The menu builders: MAIN's frame and exit entries; the other menus' titles.
#include "viewer/menus/menu_builders.h"

#include <string>

#include "platform/keys.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/startup.h"

// ---------------------------------------------------------------- MAIN

int buildMainMenu() {
    constexpr int kMain = 0;
    const std::string title = gIdentity.programTitle;
    menuSetTitle(kMain, "MAIN ( 1 )");
    // The list of menus starts lower when the menus of focal mechanisms and flow vectors
    // are offered.
    int top = (gHasFocalMechanisms ? 790 : 776) + (gFlowVectorsEnabled ? 14 : 0);
    menuAddHeading(kMain, -1, top, "Menus", 1, 1);
    menuAddSeparator(kMain, 65);
    const std::string exitLabel = " Exit " + title;
    menuAddButton(kMain, 55, 47, 63, exitLabel.c_str(), "Esc", kMenuKeyShown, kMenuModNone, kVkEscape, "", "",
                  closeCurrentWindow, 6, 1);
    return menuAddButton(kMain, 0, 0, 0, "", "", kMenuKeyboardOnly, kMenuModCtrl, 'Q', "", "", closeCurrentWindow,
                         -1, 1);
}

// ---------------------------------------------------------------- the menus still to come

namespace {

// A menu not built yet: its title, nothing else.
int titleOnly(int menu, const char* title) {
    menuSetTitle(menu, title);
    return 0;
}

}  // namespace

int buildManipulateMenu() { return titleOnly(1, "MANIPULATE ( 2 )"); }
int buildViewMenu() { return titleOnly(2, "VIEW ( 3 )"); }
int buildZoneMenu() { return titleOnly(3, "ZONE ( 4 )"); }
int buildFileMenu() { return titleOnly(4, "FILE ( 5 )"); }
int buildPostDataMenu() { return titleOnly(5, "POST DATA ( 6 )"); }
int buildCaptureMenu() { return titleOnly(6, "CAPTURE DATA ( 7 )"); }
int buildScreenMenu() { return titleOnly(7, "SCREEN ( 8 )"); }
int buildColorMenu() { return titleOnly(8, "COLOR ( 9 )"); }
int buildOutputMenu() { return titleOnly(9, "OUTPUT ( ^1 )"); }
int buildEditDataMenu() { return titleOnly(10, "EDIT DATA ( ^2 )"); }
int buildLightingMenu() { return titleOnly(11, "LIGHTING ( ^3 )"); }
int buildTransparencyMenu() { return titleOnly(12, "TRANSPARENCY ( ^4 )"); }
int buildAnimationMenu() { return titleOnly(13, "ANIMATION ( ^5 )"); }
int buildAxesMenu() { return titleOnly(14, "AXES( ^6 )"); }
int buildImageMenu() { return titleOnly(15, "IMAGE ( ^7 )"); }
int buildAllanMenu() { return titleOnly(16, "ALLAN FAULT ( ^8 )"); }
int buildWellPositioningMenu() { return titleOnly(17, "WELL POSITIONING ( ^9 )"); }
int buildGrid3dMenu() { return titleOnly(18, "3D GRID ( Alt-1 )"); }
int buildCursor3dMenu() { return titleOnly(19, "3D CURSOR ( Alt-2 )"); }
int buildCursorOptionsMenu() { return titleOnly(20, "3D CURSOR OPTIONS"); }
int buildEarthquakeMenu() { return titleOnly(21, "EARTHQUAKE FOCI"); }
int buildFlowVectorMenu() { return titleOnly(22, "FLOW VECTOR"); }
int buildStereoMenu() { return titleOnly(23, "STEREO"); }
