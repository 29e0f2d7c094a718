// The display defaults of the current primary model: zone, fault-block, contour and outline
// display, the zone names, the state "Reset attributes" goes back to, and the property
// colours.
#include <cstring>
#include <string>

#include "color/color_tables.h"
#include "viewer/color_editor/color_editor.h"
#include "data/runtime.h"
#include "data/strings.h"
#include "model/face_draw.h"
#include "model/faces.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr int kZoneMenu = 3;
// Faces files made by fencing, flying (two kinds) and sequencing keep zone colours.
constexpr int kZoneColoredKinds = 0x01 | 0x20 | 0x40 | 0x80;

// The zone colour mode a primary model of that type starts with (1 zone colours).
int defaultZoneColorMode(int primaryType, int flag) {
    switch (primaryType) {
    case 6:
    case 25:
        return 0;
    case 1:
        return 1;
    case 38: {
        const char* tag = gFacesFromType.empty() ? nullptr : gFacesFromType.c_str();
        if (hasFileKindTag(tag, kZoneColoredKinds)) return 1;
        const bool properties = gFacesModel != nullptr && FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) != 0;
        return properties ? 0 : 1;
    }
    default:
        return flag;
    }
}

std::string volumeName(const Face* model, int slot, int entry) {
    char* name = FaceGetVolTypeName(model, slot, static_cast<uint32_t>(entry));
    if (name == nullptr) return std::string();
    std::string text(name);
    MemFree(name);
    return text;
}

}  // namespace

void refreshZoneNames() {
    const Face* model = gFacesModel;
    if (model == nullptr) return;
    const int zones = static_cast<int>(FaceSetVolTypeCount(model, kVolSlotZones));
    for (int i = 0; i < zones && i < static_cast<int>(gModelTables.zoneNames.size()); ++i) {
        gModelTables.zoneNames[i] = volumeName(model, kVolSlotZones, i);
    }
    const int blocks = static_cast<int>(FaceSetVolTypeCount(model, kVolSlotFaultBlocks));
    for (int i = 0; i < blocks && i < static_cast<int>(gModelTables.blockLabels.size()); ++i) {
        gModelTables.blockLabels[i] = volumeName(model, kVolSlotFaultBlocks, i);
    }
}

void setDefaultColorKey(int flag) {
    const int type = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    const int mode = defaultZoneColorMode(type, flag);
    for (int zone = 0; zone <= kMaxZoneSwitches; ++zone) {
        gZoneSwitches.zonePropColors[zone] = mode;
        gZoneSwitches.zoneShown[zone] = 1;
        gZoneSwitches.zoneContours[zone] = 0;
        gZoneSwitches.zoneChair[zone] = 1;
    }

    // Z contours over the model's Z extent, a nice interval of twelve steps.
    countColorKeyEntries(kKeyZone);
    resetZContours();
    FacesDisplaySettings& d = gFacesDisplaySettings;

    for (int block = 0; block <= kMaxBlockSwitches; ++block) gZoneSwitches.blockShown[block] = 1;

    // Outlines: fault blocks and zones on, properties off; widths 2, 1, 1; start colours.
    const FacesDisplaySettings start;
    for (int kind = 0; kind < kOutlineKinds; ++kind) d.outlineColor[kind] = start.outlineColor[kind];
    d.nonPropertyColor = start.nonPropertyColor;
    d.outlines[kOutlineFaultBlocks] = 1;
    d.outlines[kOutlineZones] = 1;
    d.outlines[kOutlineProperties] = 0;
    d.outlineWidth[kOutlineFaultBlocks] = 2;
    d.outlineWidth[kOutlineZones] = 1;
    d.outlineWidth[kOutlineProperties] = 1;

    refreshZoneNames();
    clearInfoLabelCache();
    if (gGrid3dModel != nullptr) gGrid3dModel->showAllZonesAndBlocks();
    if (gFacesModel != nullptr) setDisplayListRebuild(gMainWindowId, 1);
    if (flag) command_support::rebuildMenus({kZoneMenu}, 0);
}

void resetPropertyColors() { resetFacesPropertyColors(); }

void restoreLoadedState() {
    const int fullScreen = gFullScreen;
    const int wasPerspective = gDisplaySettings.perspective;
    applyZExaggeration();
    if (gFileCycle != nullptr && gFileCycle->primaryType() == 25) {
        double box[6];
        restoreInitialExtents(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
        setModelExtents(box[0], box[2], box[4], box[1], box[3], box[5]);
        updateSliceSteps();
    }
    // The same steps as after a load: colour tables, view state, ranges (and with them the
    // default colour key and every group reset).
    for (int i = 0; i < gPropertySet.count(); ++i) gPropertySet.resetColorTable(i);
    resetPropertyColors();
    loadDefaultColorTablesByFullPath();
    resetViewState(0);
    // The view state is perspective again: the depth step follows, and the zooms set by the
    // range set-up below are perspective ones.
    if (!wasPerspective) FaceSetDepthStep(0.996f);
    setupModelRanges(1, 0);
    if (isArbitrarySlicingOn()) resetSlicePlanes(1, 1);
    WindowRecord* main = getWindowRecord(gMainWindowId);
    if (main != nullptr && !main->doubleBuffered) {
        main->doubleBuffered = 1;
        main->needsSetup = 1;
    }
    // Every menu again (CAPTURE DATA shows an open capture file selected as it is built).
    if (command_support::menusExist()) {
        initMenu(-1, 0);
        showMenu(gCurrentMenu, 0);
    }
    gFullScreen = fullScreen;
    if (command_support::menusExist() && gMenuRoles.fullScreenToggle >= 0) {
        gMenuPanels[7].toggles[gMenuRoles.fullScreenToggle].state = fullScreen ? 1 : 0;
    }
    setDisplayListRebuild(gMainWindowId, 1);
}
