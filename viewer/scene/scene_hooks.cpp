// The scene's calls into its neighbours, and the start-up of the colour tables.
#include "viewer/scene/scene_hooks.h"

#include "color/color_tables.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/windows.h"

SceneHooks gSceneHooks;

namespace {

void logColorFileOpen(const char* path, const char* mode) {
    if (gLog) gLog->logOpen(path, mode);
}

}  // namespace

void initSceneColorTables() {
    setColorEtcDirectory(getEtcDirectory().c_str());
    setColorFileVersion(kProgramVersion);
    setColorFileOpenLogger(logColorFileOpen);
    loadDefaultColorTables();
    getDefaultPropertyColors(gPropertySetState.colorTable);
    gPropertySetState.colorFile = "defaults";
    installColorKey();
    // The faces model keeps its property colours in its display list: a change of the
    // property's colours (table, start, step, file, reversal) must build the list again.
    gSceneHooks.rebuildFacesDisplay = [] { setDisplayListRebuild(gMainWindowId, 1); };
}
