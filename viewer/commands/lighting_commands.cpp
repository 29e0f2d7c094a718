// The LIGHTING and TRANSPARENCY menus' commands.
#include "viewer/commands/lighting_commands.h"

#include <cstdio>

#include "viewer/commands/command_lists.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace {

// Every model window lit again, then the picture refreshed.
void relightAndRefresh() {
    applyLightingAllWindows();
    refreshAllWindows();
}

}  // namespace

// ---------------------------------------------------------------- lights

void onLight1Azimuth(float angle) {
    gLighting.lightAzimuth = angle;
    relightAndRefresh();
}

void onLight1Inclination(float angle) {
    gLighting.lightInclination = angle;
    relightAndRefresh();
}

void onLight2Azimuth(float angle) {
    gLighting.light2Azimuth = angle;
    relightAndRefresh();
}

void onLight2Inclination(float angle) {
    gLighting.light2Inclination = angle;
    relightAndRefresh();
}

void setLight1Intensity(double value) {
    gLighting.light1Intensity = static_cast<float>(value);
    relightAndRefresh();
}

void setLight2Intensity(double value) {
    gLighting.light2Intensity = static_cast<float>(value);
    relightAndRefresh();
}

void onSecondLight(int state) {
    gLighting.light2On = state ? 1 : 0;
    // The builder swaps the intensity slider and enables the light-2 dials.
    rebuildMenu(kMenuLighting, 1);
    relightAndRefresh();
}

void setSceneAmbience(double value) {
    gLighting.ambience = static_cast<float>(value);
    relightAndRefresh();
}

void setMaterialSpecularity(double value) {
    gLighting.specularity = static_cast<float>(value);
    relightAndRefresh();
}

void onSmoothShading(int state) {
    gLighting.gouraudShading = state ? 1 : 0;
    gFacesDisplaySettings.gouraudShading = gLighting.gouraudShading;
    setDisplayListRebuild(gMainWindowId, 1);
    refreshAllWindows();
}

std::vector<std::pair<std::string, int>> resetLightingRows(int secondLight) {
    if (secondLight)
        return {{"   Light 1 azimuth", 1},     {"   Light 1 inclination", 2}, {"   Light 2 azimuth", 7},
                {"   Light 2 inclination", 8}, {"   Light intensities", 3},   {"   Single light source", 9},
                {"   Ambience", 4},            {"   Specularity", 5},         {"   Smooth shading", 6}};
    return {{"   Light azimuth", 1}, {"   Light inclination", 2}, {"   Light intensity", 3},
            {"   Ambience", 4},      {"   Specularity", 5},       {"   Smooth shading", 6}};
}

int resetLightingRow(int id) {
    const LightingSettings defaults;
    LightingSettings& l = gLighting;
    switch (id) {
        case 1: l.lightAzimuth = 0.0f; break;
        case 2: l.lightInclination = 0.0f; break;
        case 3: l.light1Intensity = l.light2Intensity = 1.0f; break;
        case 4: l.ambience = defaults.ambience; break;
        case 5: l.specularity = 0.5f; break;
        case 6:
            l.gouraudShading = 1;
            gFacesDisplaySettings.gouraudShading = 1;
            setDisplayListRebuild(gMainWindowId, 1);
            break;
        case 7: l.light2Azimuth = 0.0f; break;
        case 8: l.light2Inclination = 0.0f; break;
        case 9:
            l.light2Intensity = 1.0f;
            l.light2On = 0;
            break;
        default: return 0;
    }
    return 1;
}

void onResetLighting() {
    PopupMenu* list = popupCreate("Reset lighting");
    list->sticky = 1;
    list->multiSelect = 1;
    const auto rows = resetLightingRows(gLighting.light2On);
    for (const auto& row : rows) popupAddItem(list, row.first.c_str(), 0, row.second);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "Reset all above", -1, kListKeyAllOn);
    popupAddItem(list, "Retain all above", -1, kListKeyAllOff);
    popupAddItem(list, "No more resets", -1, kListKeyDone);
    int choice = kListKeySeparator;
    do {
        choice = runCommandList(list);
    } while (choice != kListKeyDone && choice != kListKeySeparator);
    int reset = 0;
    if (choice == kListKeyDone) {
        for (int id = 1; id <= 9; ++id) {
            int state = 0;
            popupFindItem(list, id, &state, nullptr);
            if (state == 1) reset |= resetLightingRow(id);
        }
    }
    popupFree(list);
    if (!reset) return;
    // The builder reads the dials, sliders and toggles from the settings (and the number of
    // lights, when the single light source was reset).
    rebuildMenu(kMenuLighting, 1);
    relightAndRefresh();
}

// ---------------------------------------------------------------- transparency

std::string zoneRowLabel(int zone) {
    char text[320];
    const std::string* name = zone >= 1 && zone <= static_cast<int>(gModelTables.zoneNames.size())
                                  ? &gModelTables.zoneNames[static_cast<size_t>(zone - 1)]
                                  : nullptr;
    if (name != nullptr && !name->empty())
        std::snprintf(text, sizeof text, "   %d)     %s", zone, name->c_str());
    else
        std::snprintf(text, sizeof text, "   %d)", zone);
    return text;
}

int isFullInsidePropertyRange() {
    const PropertyDisplayState& p = gPropertySetState;
    return p.isoSurfaceSide == 1 && p.lowerIndex == 0 && p.upperIndex == p.levelCount() + 1 ? 1 : 0;
}

namespace {

// What tells the two zone lists apart.
struct ZoneListKind {
    const char* title;
    const char* allOn;
    const char* allOff;
    int (*checked)(int zone);                   // the row's check from the setting
    void (*store)(int zone, int check);         // the check back into the setting
    void (*afterApply)(bool anyChecked);        // after every apply
};

// Runs a zone list: the rows are taken over after "No more selections", and after every
// choice while "   Immediate update" is checked; a changed zone that is on show marks the
// main window's display list, which redraws the windows. Both lists redraw for any change:
// the transparency colours show only while some property levels are hidden, which is when
// a zone can be transparent at all.
void runZoneList(const ZoneListKind& kind) {
    const int count = gZoneSwitches.zoneCount;
    // The zones alone choose the kind: a pop-up whenever they fit a page, its command rows
    // under them.
    CheckList list(kind.title, count, 1, 1);
    for (int zone = count; zone >= 1; --zone) list.addRow(zoneRowLabel(zone).c_str(), kind.checked(zone), zone);
    list.addFixed("---", -1, kListKeySeparator);
    list.addFixed("   Immediate update", 0, kListKeyImmediateUpdate);
    list.addFixed(kind.allOn, -1, kListKeyAllOn);
    list.addFixed(kind.allOff, -1, kListKeyAllOff);
    list.addFixed("No more selections", -1, kListKeyDone);
    bool redrawn = false;
    bool warned = false;
    for (;;) {
        const int choice = list.run();
        const bool immediate = list.state(kListKeyImmediateUpdate) == 1;
        const bool done = choice == kListKeyDone;
        if (choice == kListKeySeparator && !commandListsCanRun()) break;
        if (!done && !immediate) continue;
        bool anyChecked = false;
        for (int zone = 1; zone <= count; ++zone) {
            const int check = list.state(zone) == 1 ? 1 : 0;
            if (check) anyChecked = true;
            if (check == kind.checked(zone)) continue;
            kind.store(zone, check);
            // A zone on show is drawn again whichever way its row went: a zone made solid
            // again must lose its transparency as one made transparent gains it.
            if (gZoneSwitches.zoneShown[zone - 1]) setDisplayListRebuild(gMainWindowId, 1);
        }
        if (needsDisplayListRebuild(gMainWindowId)) {
            redrawModelWindows(-1);
            redrawn = true;
        }
        // Said after the redraw, whose "Rendering..." would take its place: at once while
        // the list stays open, else left posted for the end of the menu action.
        warned = warned || anyChecked;
        if (kind.afterApply != nullptr) {
            kind.afterApply(warned);
            if (!done) postMessage(0, nullptr, 0);
        }
        if (done) break;
    }
    if (redrawn && list.state(kListKeyImmediateUpdate) == 1) {
        redrawModelWindows(-1);
        if (kind.afterApply != nullptr) kind.afterApply(warned);
    }
}

int transparentChecked(int zone) { return gFacesDisplaySettings.zoneTransparent[zone - 1]; }
void storeTransparent(int zone, int check) { gFacesDisplaySettings.zoneTransparent[zone - 1] = check; }
void warnIsosurfaces(bool anyChecked) {
    // Posted, so that neither a later redraw nor the button's own done text wipes it before
    // the user has read why nothing turned transparent.
    if (anyChecked && isFullInsidePropertyRange())
        postMessage(0, "Warning: isosurfaces need~to be removed to~activate transparency", 1);
}

// The row is checked when the zone is drawn in property colours (transcolor 0).
int propertyColorChecked(int zone) { return gFacesDisplaySettings.zoneTransColor[zone - 1] ? 0 : 1; }
void storePropertyColor(int zone, int check) { gFacesDisplaySettings.zoneTransColor[zone - 1] = check ? 0 : 1; }

}  // namespace

void onZoneTransparencyDisplay() {
    static const ZoneListKind kind = {"Enable transparency:", "All transparent", "All solid", transparentChecked,
                                      storeTransparent, warnIsosurfaces};
    runZoneList(kind);
}

void onTransparencyColor() {
    static const ZoneListKind kind = {"Display property colors:", "All property colors", "All zone colors",
                                      propertyColorChecked, storePropertyColor, nullptr};
    runZoneList(kind);
}

void onAdjustTransparency() {
    PopupMenu* list = popupCreate("Transparency:");
    list->multiSelect = 1;
    static const char* const kLevels[3] = {"   Low", "   Medium", "   High"};
    for (int level = 1; level <= 3; ++level) popupAddItem(list, kLevels[level - 1], gStippleKind == level ? 1 : 0, level);
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "No selection", -1, kListKeyDone);
    const int choice = runCommandListOnce(list);
    if (choice < 1 || choice > 3) return;
    gStippleKind = choice;
    refreshAllWindows();
}
