// The main model and menu windows a drawing benchmark runs in, made the way start-up makes
// them, at the geometry the benchmark names.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/window.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

// Opens the display and makes both windows at modelGeometry and menuGeometry ("WxH+X+Y").
// Returns false, having said why on standard error under the benchmark's name, when there is
// no display.
inline bool openBenchWindows(const char* benchName, const char* modelGeometry, const char* menuGeometry) {
    if (!platformInitialize()) {
        std::fprintf(stderr, "%s: no display: %s\n", benchName, platformLastError().c_str());
        return false;
    }
    setenv("SV_MODELWIN_GEOM", modelGeometry, 1);
    setenv("SV_MENUWIN_GEOM", menuGeometry, 1);
    setIdentityStrings();
    int x = 0, y = 0, width = 0, height = 0;
    platformGetWorkArea(x, y, width, height);
    setWorkArea(x + width, y + height);
    allocWindowRecords();
    setModelWindowGeometry(gWindowRecords[0]);
    createMainModelWindow();
    createMenuWindow();
    return true;
}
