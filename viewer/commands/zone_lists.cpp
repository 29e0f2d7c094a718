// The ZONE menu's commands: the switch lists of zones and fault blocks, the outlines and
// the Z colour-filled contours.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "model/faces.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_value_bounds.h"

using namespace command_support;

namespace {

// Index of the menu whose fields showZField looks up, in gMenuPanels and gMenuCounts alike.
constexpr int kZoneMenu = 3;

// Without a file cycle the type is 0, which matches none of the types compared in these commands,
// so the checks for 25, 38, 6 and 1 all simply fail.
int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }
bool scatteredPrimary() { return primaryType() == 25; }

// Reads the flag that setDisplayListRebuild raises. A main window without a record counts as
// unmarked, so takeOverStates then redraws nothing.
bool mainDisplayListMarked() {
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    return record != nullptr && record->rebuildDisplayList != 0;
}

// ---------------------------------------------------------------- the switch list

enum SwitchListKind { kPropertyColorList, kZoneList, kBlockList, kContourList, kChairList };

// One list as runSwitchList works on it. The switches pointer is borrowed and leads straight into
// the live settings, so a write through it takes effect at once; it must have room for count
// entries. The kind decides where the row names come from, whether a row shows its switch
// inverted, and which changes need a redraw.
struct SwitchList {
    SwitchListKind kind;
    const char* title;
    const char* allOn;
    const char* allOff;
    int* switches;
    int count;
};

// The row of entry i (0-based) is checked when: property colours shown (switch 0), else
// the switch is on.
int rowState(const SwitchList& list, int i) {
    // Any nonzero switch counts as on, so the result is exactly 0 or 1 and can be inverted by
    // subtraction: for property colours switch 0 gives row state 1, and switch 5 gives 0.
    const int value = list.switches[i] != 0;
    return list.kind == kPropertyColorList ? 1 - value : value;
}

// The inverse of rowState: a checked property-colour row (state 1) is stored as switch 0, while in
// the other lists the state is the switch. The two must be changed together, or opening and
// closing a list would flip its entries.
int switchOfRow(const SwitchList& list, int state) { return list.kind == kPropertyColorList ? 1 - state : state; }

// Builds the text of the entry with a 1-based number, for example "   3)     " followed by the
// third name. A number beyond the name table and an empty name both show "(empty)", so a row never
// lacks a text.
std::string rowLabel(const SwitchList& list, int number) {
    std::string name;
    if (list.kind == kBlockList) {
        if (number - 1 < static_cast<int>(gModelTables.blockLabels.size())) name = gModelTables.blockLabels[number - 1];
    } else if (number - 1 < static_cast<int>(gModelTables.zoneNames.size())) {
        name = gModelTables.zoneNames[number - 1];
    }
    if (name.empty()) name = "(empty)";
    // The buffer holds only the number part; the name is appended as a string, so a long one is
    // not cut.
    char text[64];
    std::snprintf(text, sizeof text, "   %d)     ", number);
    return text + name;
}

// The list's rows' states taken over into the switches; every entry that changed marks the
// main window's display list (the property-colour list only for shown zones); the windows
// are redrawn when it is marked.
void takeOverStates(const SwitchList& list, const std::vector<int>& states) {
    // Here states is indexed by entry and not by the row's place on screen, so the order in which
    // the rows are shown does not matter.
    for (int i = 0; i < list.count; ++i) {
        const int value = switchOfRow(list, states[i]);
        // The comparison is by truth value, so a switch holding a nonzero value other than 1 is
        // not taken for a change and causes no rebuild.
        if ((list.switches[i] != 0) == (value != 0)) continue;
        list.switches[i] = value;
        // The new value is already stored at this point. A hidden zone's colouring alters nothing
        // on screen, so only the rebuild is spared.
        if (list.kind == kPropertyColorList && !gZoneSwitches.zoneShown[i]) continue;
        setDisplayListRebuild(gMainWindowId, 1);
    }
    // The test is on the window's mark and not on what changed above, so a rebuild that was
    // already pending is drawn here too, even when no switch changed.
    if (mainDisplayListMarked()) redrawModelWindows(-1);
    // Posted after the redraw, whose "Rendering..." would take its place.
    if (list.kind == kPropertyColorList) {
        for (int i = 0; i < list.count; ++i) {
            if (states[i] && gFacesDisplaySettings.zoneTransparent[i]) {
                postMessage(0, "Warning: use property~colors in zones to~display transparency", 1);
                break;
            }
        }
    }
}

// Runs a whole list: nothing for no entries, a plain toggle for a single one, and a check list for
// more. Rows start from the switches, the user's checks are gathered in states, and takeOverStates
// alone writes them back, either after each pick or once when the list ends.
void runSwitchList(const SwitchList& list) {
    if (list.count <= 0) return;
    // With one entry there is nothing to choose between, so the command itself flips the switch
    // and no list appears.
    if (list.count == 1) {
        list.switches[0] = list.switches[0] ? 0 : 1;
        setDisplayListRebuild(gMainWindowId, 1);
        // Property colours, contours and chair mode show only on a visible zone, so with zone 1
        // hidden the redraw is skipped. The rebuild mark set above stays for the next redraw. Zone
        // and block switches change the visibility itself and are redrawn in either case.
        const bool shownOnly = list.kind == kPropertyColorList || list.kind == kContourList || list.kind == kChairList;
        if (!shownOnly || gZoneSwitches.zoneShown[0]) redrawModelWindows(-1);
        return;
    }
    // Zones from the highest number down, blocks from 1 up.
    std::vector<int> numbers;
    // For a count of 3, zones are listed as 3, 2, 1 and blocks as 1, 2, 3.
    for (int i = 0; i < list.count; ++i) numbers.push_back(list.kind == kBlockList ? i + 1 : list.count - i);
    std::vector<int> states(list.count, 0);
    // The five extra rows are the fixed ones added below: separator, immediate update, all on, all
    // off and the closing row. Adding another fixed row means raising this number.
    CheckList rows(list.title, list.count + 5, 1, 1);
    // The entry number doubles as the row's key, by which readStates finds it again, so the fixed
    // rows' keys must stay distinct from 1 to count.
    for (int number : numbers) rows.addRow(rowLabel(list, number).c_str(), rowState(list, number - 1), number);
    rows.addFixed("---", -1, kListKeySeparator);
    rows.addFixed("   Immediate update", 0, kListKeyImmediateUpdate);
    rows.addFixed(list.allOn, -1, kListKeyAllOn);
    rows.addFixed(list.allOff, -1, kListKeyAllOff);
    rows.addFixed("No more selections", -1, kListKeyDone);
    auto readStates = [&]() {
        // The rows are asked by key and stored at number - 1, which undoes the descending order of
        // the zones. Only a state above 0 counts as checked.
        for (int number : numbers) states[number - 1] = rows.state(number) > 0 ? 1 : 0;
    };
    for (;;) {
        const int key = rows.run();
        // A click outside ends the list as "No more selections" does.
        if (key == kListKeyDone || key == kListKeySeparator) break;
        // With immediate update checked, each further pick is applied at once. Picking the
        // immediate update row itself applies nothing, so earlier picks wait for the next pick or
        // for the end of the list.
        if (rows.state(kListKeyImmediateUpdate) > 0 && key != kListKeyImmediateUpdate) {
            readStates();
            takeOverStates(list, states);
        }
    }
    // Applies what is still outstanding when the list closes. After immediate updates the switches
    // already agree with the rows, so this pass marks no further rebuild.
    readStates();
    takeOverStates(list, states);
}

// A 3D grid is the active model when it is the primary file (type 6), or when one is loaded beside
// another primary file and slicing is aimed at the grid alone. The first case does not look at
// gGrid3dModel, so callers that use the pointer also ask gridHasZones.
bool gridIsActiveModel() {
    if (primaryType() == 6) return true;
    return gGrid3dModel != nullptr && gSliceTargetGrid && !gSliceTargetPrimary;
}

// The null test here is what lets onZoneDisplay and onFaultBlockDisplay call into gGrid3dModel
// afterwards.
bool gridHasZones() { return gGrid3dModel != nullptr && gGrid3dModel->indicatorLoaded != 0; }

// ---------------------------------------------------------------- outline lists

const char* const kOutlineTargets[3] = {"Fault blocks", "Zones", "Property"};

// Returns 1 to 3 in the order of kOutlineTargets, or 0 for every other way out of the menu.
// Callers use the result minus 1 as an index into outlineColor, outlineWidth and their own titles,
// so all of these must keep the same order.
int chooseOutlineTarget(const char* title) {
    PopupMenu* menu = popupCreate(title);
    for (int i = 0; i < 3; ++i) popupAddItem(menu, kOutlineTargets[i], -1, i + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int key = popupRunAtPointer(menu);
    return key >= 1 && key <= 3 ? key : 0;
}

// Shared ending of the outline commands. The rebuild mark has to be set before the redraw, or the
// window would be drawn from the list holding the old outlines.
void outlinesChanged() {
    setDisplayListRebuild(gMainWindowId, 1);
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// The base palette rows 2..9 of the outline colours (white .. orange).
const RgbColor kPalette[8] = {{255, 255, 255}, {0, 255, 0},   {0, 0, 255},     {255, 0, 0},
                              {135, 85, 60},   {255, 0, 255}, {255, 255, 0},   {255, 135, 0}};

bool sameColor(const RgbColor& a, const RgbColor& b) { return a == b; }

// ---------------------------------------------------------------- Z contours

// The ZONE menu's field of that label shows value (with the Z origin added).
void showZField(const char* label, double value) {
    // Field callbacks may therefore call this without checking for the menus themselves.
    if (!menusExist()) return;
    MenuPanel& panel = gMenuPanels[kZoneMenu];
    for (int i = 0; i < gMenuCounts[kZoneMenu].fields; ++i) {
        // The label must match exactly, including its leading blank as in " Z contour interval".
        // The first match is taken, and a label that is not found changes nothing.
        if (panel.fields[i].label == label) {
            setMenuFieldValue(kZoneMenu, i, 0, value, nullptr);
            return;
        }
    }
}

// gZContours holds a second copy of the contour bounds and interval. Each change to the values in
// gFacesDisplaySettings has to be followed by this call, or the two would disagree.
void syncContourSettings() {
    gZContours.minimum = gFacesDisplaySettings.contourMin;
    gZContours.maximum = gFacesDisplaySettings.contourMax;
    gZContours.interval = gFacesDisplaySettings.contourInterval;
}

bool anyZoneHasContours() {
    // The second bound keeps the loop inside the switch array should zoneCount be larger than
    // kMaxZoneSwitches.
    for (int i = 0; i < gZoneSwitches.zoneCount && i < kMaxZoneSwitches; ++i) {
        if (gZoneSwitches.zoneContours[i]) return true;
    }
    return false;
}

// Whether a loaded data file is coloured by Z.
bool anyDataFileInZColors() {
    // The colour mode is asked through a hook that may not be set; without it, or without a list,
    // no file counts as coloured by Z.
    if (gDataFileList == nullptr || gSceneHooks.dataFileColorMode == nullptr) return false;
    // The list ends at its sentinel and not at null, so an empty list is one whose next is the
    // sentinel.
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
        if (gSceneHooks.dataFileColorMode(file) == 5) return true;
    }
    return false;
}

// Brings the view up to date after a change to the contour levels or colours. The windows' lists
// are marked whenever a faces model is loaded, but the redraw happens only if some zone shows
// contours or some data file is coloured by Z. Otherwise the marks wait for the next redraw.
void refreshContours() {
    if (gFacesModel != nullptr) {
        for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) setDisplayListRebuild(id, 1);
    }
    if (anyZoneHasContours() || anyDataFileInZColors()) {
        markDataFilesOfColorMode(5);
        gFrameDrawn = 0;
        redrawModelWindows(-1);
    }
}

// A new minimum (which 0) or maximum (1): refused against the other bound, then the levels
// for the current interval.
void setContourBound(int which, double shown) {
    // The field shows Z with the model centre added, while the settings hold it relative to the
    // centre. With a centre of 5000, a typed 5200 is stored as 200, and showZField gets 200 + 5000
    // back.
    const double centre = gModelBounds.center[2];
    // A reference into the settings, so assigning to bound changes them directly; old is kept to
    // undo that after a refusal.
    double& bound = which == 0 ? gFacesDisplaySettings.contourMin : gFacesDisplaySettings.contourMax;
    const double old = bound;
    const double value = shown - centre;
    const char* label = which == 0 ? " Minimum Z-value" : " Maximum Z-value";
    const char* key = which == 0 ? "zcfcmin" : "zcfcmax";
    // The range rule is asked about the value as typed, before the centre is taken off. An empty
    // answer means it is allowed. Each refusal in this method puts the old value back into the
    // field, which would otherwise keep showing the rejected number.
    if (!settingRangeRule(key, shown).empty()) {
        showZField(label, old + centre);
        refuseOutsideRange(key, shown, which == 0 ? "Minimum Z value" : "Maximum Z value");
        return;
    }
    // Both sides are relative to the centre here. With the centre at 5000 and a stored maximum of
    // 150, a typed minimum of 5200 becomes 200 and is refused.
    if (which == 0 ? value > gFacesDisplaySettings.contourMax : value < gFacesDisplaySettings.contourMin) {
        beep();
        postMessage(1, which == 0 ? "Error: Minimum Z value~must be less than max."
                                 : "Errror: Maximum Z value~must be greater than min!",
                    1);
        showZField(label, old + centre);
        return;
    }
    // The call below is given only the interval, so the new bound has to be in the settings before
    // it judges whether that interval still suits the range.
    bound = value;
    int status = 0;
    setZContourInterval(gFacesDisplaySettings.contourInterval, &status);
    // Status 1 means the new range would need more than 64 contours, and 2 that the interval is
    // larger than the range. Either way the old bound returns and the sync below brings gZContours
    // back in line with it.
    if (status == 1 || status == 2) {
        bound = old;
        beep();
        postMessage(1, status == 1 ? "Error: Maximum number of~contours cannot exceed 64."
                                   : "Error: Requested interval~exceeds Z range.", 1);
        showZField(label, old + centre);
        syncContourSettings();
        return;
    }
    // The settings are copied first, then the key's entries counted and its labels built, and only
    // then is the view redrawn, so that key and contours show the same levels.
    syncContourSettings();
    countColorKeyEntries(kKeyZ);
    buildColorKeyLabels(kKeyZ);
    refreshContours();
}

}  // namespace

// ---------------------------------------------------------------- the lists

void onPropertyZoneColors() {
    if (scatteredPrimary()) {
        refuse("Use \"Scattered data colors\"~button on Color menu!", 1);
        return;
    }
    // Only a primary file of type 38 is tested for property isosurfaces; the other types go on to
    // the list.
    if (gFacesModel != nullptr && primaryType() == 38 && FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) == 0) {
        refuse("No property isosurfaces~exist in this file!", 1);
        return;
    }
    // These switches are stored inverted, 0 meaning property colours, which the list kind tells
    // rowState and switchOfRow.
    runSwitchList({kPropertyColorList, "Display property colors:", "All property colors", "All zone colors",
                   gZoneSwitches.zonePropColors, gZoneSwitches.zoneCount});
}

void onZoneDisplay() {
    // An active grid with its indicator loaded brings its own chooser. A grid without it falls
    // through to the type test below, where type 6 ends silently.
    if (gridIsActiveModel() && gridHasZones()) {
        gGrid3dModel->chooseZones();
        return;
    }
    const int type = primaryType();
    if (type != 38 && type != 1) return;
    const char* title = type == 38 ? "Display face zones:" : "Display 2D grid zones:";
    runSwitchList({kZoneList, title, "Display all zones", "Remove all zones", gZoneSwitches.zoneShown,
                   gZoneSwitches.zoneCount});
}

void onFaultBlockDisplay() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    // The grid is tried before the checks for faces, because blockCount and gFacesModel describe
    // the faces model and would wrongly refuse a grid.
    if (gridIsActiveModel() && gridHasZones()) {
        gGrid3dModel->chooseFaultBlocks();
        return;
    }
    if (gSliceTargetPrimary && gZoneSwitches.blockCount <= 0) {
        refuse("This model has no fault~blocks!", 1);
        return;
    }
    // Unlike the refusals above, this ends without a message when no faces model is loaded or it
    // has no fault-block volumes.
    if (gFacesModel == nullptr || FaceSetVolTypeCount(gFacesModel, kVolSlotFaultBlocks) == 0) return;
    runSwitchList({kBlockList, "Display model blocks:", "Display all fault blocks", "Remove all fault blocks",
                   gZoneSwitches.blockShown, gZoneSwitches.blockCount});
}

void onZContoursDisplay() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    runSwitchList({kContourList, "Display Z contours:", "Display all contours", "Remove all contours",
                   gZoneSwitches.zoneContours, gZoneSwitches.zoneCount});
}

void onZoneChairMode() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    // Chair mode is refused for any active grid, whether or not its zones are loaded, so
    // gridHasZones is not asked here.
    if (gridIsActiveModel()) {
        refuse("This function not available~with 3D grids.", 1);
        return;
    }
    runSwitchList({kChairList, "Zone chair mode:", "Apply in all zones", "Ignore in all zones",
                   gZoneSwitches.zoneChair, gZoneSwitches.zoneCount});
}

// ---------------------------------------------------------------- outlines

void onOutlineDisplay() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    static const char* const kRows[3] = {"   Fault block", "   Zone", "   Property"};
    PopupMenu* menu = popupCreate("Display Outlines:");
    // Several rows can be checked at once, and the loop below runs the same menu again after each
    // pick until a closing row is chosen.
    menu->multiSelect = 1;
    menu->sticky = 1;
    for (int i = 0; i < 3; ++i) popupAddItem(menu, kRows[i], gFacesDisplaySettings.outlines[i] ? 1 : 0, i + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No more selections", -1, kListKeyDone);
    // The pointer position is read once, so the menu comes back in the same place although the
    // pointer moves between picks.
    const int x = getCursorPositionNow(0), y = getCursorPositionNow(1);
    for (;;) {
        const int key = popupRun(menu, x, y);
        if (key == kListKeyDone || key == kListKeySeparator) break;
    }
    // The settings are written only after the list has ended, from the states the menu holds, so
    // the menu must not be freed before this loop is done.
    for (int i = 0; i < 3; ++i) {
        int state = 0;
        popupFindItem(menu, i + 1, &state, nullptr);
        gFacesDisplaySettings.outlines[i] = state > 0 ? 1 : 0;
    }
    popupFree(menu);
    outlinesChanged();
}

// Gives the row number of a colour in the list of onOutlineColors, and so the inverse of that
// command's choice: {0, 0, 255} is kPalette[2] and gives row 4, "Blue". The rows there and
// kPalette must keep the same order.
int outlineColorRow(const RgbColor& color) {
    // Rows 2..9 by the base palette in order; black row 1; any other colour "User-entered".
    for (int i = 0; i < 8; ++i) {
        if (sameColor(color, kPalette[i])) return i + 2;
    }
    return sameColor(color, RgbColor{0, 0, 0}) ? 1 : 10;
}

void onOutlineColors() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    const int target = chooseOutlineTarget("Outline Colors:");
    if (target == 0) {
        postMessage(1, "No selection.", 1);
        return;
    }
    static const char* const kTitles[3] = {"Fault Outline Color:", "Zone Outline Color:", "Property Outline Color:"};
    static const char* const kRows[10] = {"   Black", "   White",  "   Green",  "   Blue",   "   Red",
                                          "   Brown", "   Violet", "   Yellow", "   Orange", "   User-entered"};
    // A reference into the settings, so the assignments below change the outline colour at once;
    // the ways out with a message come before them and leave it as it was.
    RgbColor& color = gFacesDisplaySettings.outlineColor[target - 1];
    const int current = outlineColorRow(color);
    PopupMenu* menu = popupCreate(kTitles[target - 1]);
    // The current colour's row shows its check (marks are drawn in lists that take checks);
    // the list still closes at the first choice.
    menu->multiSelect = 1;
    for (int i = 0; i < 10; ++i) popupAddItem(menu, kRows[i], i + 1 == current ? 1 : 0, i + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int key = popupRunAtPointer(menu);
    if (key < 1 || key > 10) {
        postMessage(1, "No selection.", 1);
        return;
    }
    if (key == 1) {
        color = RgbColor{0, 0, 0};
    } else if (key <= 9) {
        // Key 2 is the first palette entry: key 4, "Blue", takes kPalette[2].
        color = kPalette[key - 2];
    } else {
        std::string answer;
        const char* question = "Enter a color (9 - 72)~then press <return>:";
        if (!askInstalledAnswerPrompt(question, promptLineY(question), &answer)) {
            postMessage(1, "Can't interpret color!~Color selection cancelled.", 1);
            return;
        }
        char* end = nullptr;
        const long number = std::strtol(answer.c_str(), &end, 10);
        // A colour is a whole number: "10.5" is not read as 10.
        while (*end == ' ' || *end == '\t') ++end;
        // Text without a number, or with anything but blanks after it, is turned down. An answer
        // made only of blanks passes this test with the value 0 and is stopped by the range check
        // below.
        if (end == answer.c_str() || *end != '\0') {
            postMessage(1, "Can't interpret color!~Color selection cancelled.", 1);
            return;
        }
        // This also catches numbers too large for a long, which strtol returns as the largest or
        // smallest value.
        if (number < 9 || number > 72) {
            beep();
            postMessage(1, "Color must lie~between 9 and 72!~Color selection cancelled", 1);
            return;
        }
        RgbColor table[kColorTableSize];
        getDefaultColorTable(2, table);
        // Numbers 9 to 72 fall on table entries 0 to 63; the range check above is what keeps the
        // index inside the table.
        color = table[number - 9];
    }
    outlinesChanged();
}

void onOutlinePixelWidth() {
    if (scatteredPrimary()) {
        refuse("This function only applies~to faces files!", 1);
        return;
    }
    const int target = chooseOutlineTarget("Outline Width:");
    if (target == 0) {
        postMessage(1, "No selection.", 1);
        return;
    }
    static const char* const kTitles[3] = {"Fault Outline Width:", "Zone Outline Width:", "Property Outline Width:"};
    int& width = gFacesDisplaySettings.outlineWidth[target - 1];
    PopupMenu* menu = popupCreate(kTitles[target - 1]);
    for (int w = 1; w <= 5; ++w) {
        char text[16];
        // These rows carry no check marks, so the present width is marked with a star in the text.
        // Both forms put the digit in the same column.
        std::snprintf(text, sizeof text, w == width ? "*   %d" : "    %d", w);
        // The keys are one above the width, 2 to 6 for widths 1 to 5, which the range test and the
        // key - 1 below rely on.
        popupAddItem(menu, text, -1, w + 1);
    }
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int key = popupRunAtPointer(menu);
    if (key < 2 || key > 6) {
        postMessage(1, "No selection.", 1);
        return;
    }
    width = key - 1;
    outlinesChanged();
}

// ---------------------------------------------------------------- Z contour fields

void onMinimumZValue(int, double value, const char*) { setContourBound(0, value); }
void onMaximumZValue(int, double value, const char*) { setContourBound(1, value); }

// The field counts colours from 9 to 72, while the setting holds 1 to 64: 9 is stored as 1 and 72
// as 64. A refusal adds the 8 again to show the value still in force.
void onZStartingColor(int value, double, const char*) {
    if (value < 9 || value > 72) {
        beep();
        char text[96];
        std::snprintf(text, sizeof text, "Error: Start level must~lie between %d and %d!", 9, 72);
        postMessage(1, text, 1);
        showZField(" Z starting color", gFacesDisplaySettings.contourColorStart + 8);
        return;
    }
    gFacesDisplaySettings.contourColorStart = value - 8;
    refreshContours();
}

void onZColorStep(int value, double, const char*) {
    gFacesDisplaySettings.contourColorStep = value;
    refreshContours();
}

void onZContourInterval(int, double value, const char*) {
    // An interval so fine that the Z range would hold more steps than the view draws.
    if (value > 0.0 && !settingRangeRule("cfcinterval", value).empty()) {
        showZField(" Z contour interval", gFacesDisplaySettings.contourInterval);
        refuseOutsideRange("cfcinterval", value, "Contour interval");
        return;
    }
    // Zero and negative intervals skip the range rule above, so it falls to this status to refuse
    // them. Statuses 2 and 3 keep the old interval, while 1, too many contours, is answered with a
    // calculated one.
    int status = 0;
    setZContourInterval(value, &status);
    if (status == 2 || status == 3) {
        beep();
        postMessage(1, status == 2 ? "Requested interval exceeds~Z range." : "Illegal value for contour~interval!", 1);
        showZField(" Z contour interval", gFacesDisplaySettings.contourInterval);
        return;
    }
    if (status == 1) {
        beep();
        // The fit stores the interval and counts the key's entries itself, which is why only the
        // other branch does both. For an empty Z range it returns early and the old interval
        // stays.
        fitZContourInterval();
    } else {
        gFacesDisplaySettings.contourInterval = value;
        countColorKeyEntries(kKeyZ);
    }
    syncContourSettings();
    buildColorKeyLabels(kKeyZ);
    // Shows the interval now in force, which after a fit differs from the one typed.
    showZField(" Z contour interval", gFacesDisplaySettings.contourInterval);
    refreshContours();
    // Said after the redraw, whose "Rendering..." would take its place: the user must learn
    // why the interval typed was replaced.
    if (status == 1) postMessage(1, "Error: Number of contours~exceeds 64! Contour interval~calculated.", 1);
}

// Finds an interval giving at most 64 entries in the Z colour key, by trying ever coarser steps
// from the finest one on. The accepted interval is left in the settings and in gZContours;
// building the key's labels and redrawing are left to the caller.
void fitZContourInterval() {
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) setDisplayListRebuild(id, 1);
    const double range = gFacesDisplaySettings.contourMax - gFacesDisplaySettings.contourMin;
    // Nothing to fit in an empty range.
    if (!(range > 0.0)) return;
    // The divisor falls by 1 each time, so the interval grows: a range of 629 is tried with 10,
    // then with about 10.16. The last divisor is about 0.9, which gives an interval a little
    // larger than the range.
    for (float divisor = 62.9f;; divisor -= 1.0f) {
        const double interval = range / static_cast<double>(divisor);
        int status = 0;
        setZContourInterval(interval, &status);
        // The count below is given no interval, so the trial value has to be stored before it. The
        // status of the call above is not looked at; the number of key entries decides.
        gFacesDisplaySettings.contourInterval = interval;
        countColorKeyEntries(kKeyZ);
        // Repeated float subtraction need not end on exactly 0.9, hence the small tolerance.
        // Without it the loop could go on to a divisor near -0.1 and produce a negative interval.
        if (gColorKey[kKeyZ] <= 64 || divisor <= 0.9f + 1e-4f) break;
    }
    syncContourSettings();
}
