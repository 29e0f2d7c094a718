// The COLOR menu's callbacks.
#include "viewer/color_editor/color_commands.h"

#include <GL/gl.h>

#include <cstdio>

#include "color/color_tables.h"
#include "data/sv_error.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/menu_widgets.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_reader.h"

namespace {

// Lets the user edit, load and reverse the viewer's colour tables and set the colour mode of data
// files. Most actions come in two steps: a chooser runs a pop-up or a file dialog and yields a key
// or a name, and a second function takes that key or name and makes the change. The settings live
// in globals such as gPropertySet, gDisplaySettings and gFacesDisplaySettings. After a change,
// whatever was built from the old colours is marked (data files by colour mode, the main window's
// display list) before the views are redrawn. The functions in gSceneHooks may be null and are
// tested before they are called.
constexpr int kColorMenu = 8;

// Callers make their changes and their display-list marks first, then call this, so that the
// redraw already sees them.
void refreshViews() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// Does nothing without a faces model, so callers need not test for one.
void rebuildFacesDisplayList() {
    if (gFacesModel != nullptr) setDisplayListRebuild(gMainWindowId, 1);
}

void post(int kind, const std::string& text) { postMessage(kind, text.c_str(), 1); }

void refuse(const char* text) {
    beep();
    post(1, text);
}

// Runs a pop-up of rows at the pointer; its key. Check rows show their marks (the current
// data colour mode): the list answers one click, so a flipped check is never read back.
int runPopupAtPointer(const char* title, const std::vector<PopupRow>& rows) {
    PopupMenu* menu = popupCreate(title);
    for (const PopupRow& row : rows) {
        popupAddItem(menu, row.label.c_str(), row.state, row.key);
        // A state of -1 is a plain row; 0 or 1 makes a check row, and a single check row switches
        // multiSelect on for the whole menu.
        if (row.state >= 0) menu->multiSelect = 1;
    }
    return popupRunAtPointer(menu);
}

// The element of the COLOR menu with the label (-1 when the menu has none).
template <typename Element, size_t N>
int colorMenuElement(const std::array<Element, N>& elements, int count, const char* label) {
    // Bounded by both the menu's own count and the array size, so a count larger than N cannot run
    // past the end. The first match wins; the labels that callers pass begin with a blank, which
    // is part of the label.
    for (int i = 0; i < count && i < static_cast<int>(N); ++i) {
        if (elements[i].label == label) return i;
    }
    return -1;
}

// What each colour-file kind says, and the colour mode of the data files it colours.
struct ColorFileKind {
    const char* loadedMessage;
    const char* defaultsMessage;
    int dataMode;
};

// The data modes are the keys of dataColorModeRows: 0 feature, 3 time, 4 uniform, 5 Z, 6 zone.
// Modes 1 and 2 (property, symbol / line) have no entry here. The default case serves the uniform
// kind; the property kind does not get here, as loadColorFileForKind turns it away first.
ColorFileKind colorFileKind(int editorKind) {
    switch (editorKind) {
        case kEditorZone: return {"Zone color file~\"%s\" loaded", "Program default zone~colors loaded", 6};
        case kEditorZ: return {"Z color file~\"%s\" loaded.", "Program default Z~colors loaded", 5};
        case kEditorFeature:
            return {"Feature color file~\"%s\" loaded.", "Program default feature~colors loaded", 0};
        case kEditorTime: return {"Time color file~\"%s\" loaded.", "Program default time~colors loaded", 3};
        default: return {"Uniform data color file~\"%s\" loaded.", "Program default feature~colors loaded", 4};
    }
}

// The format must hold exactly one %s and no other conversion, because it goes to snprintf as it
// is. Text longer than 511 characters is cut.
std::string formatWithName(const char* format, const std::string& name) {
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

// The menu callbacks of a colour-file kind: choose, then load.
void loadColorFileFromMenu(int editorKind) {
    std::optional<std::string> name = chooseColorFile(editorFileType(editorKind));
    // A cancelled choice leaves the table as it was. The status is dropped because the load posts
    // its own message, good or bad.
    if (name) loadColorFileForKind(editorKind, *name);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Colour editors and reversal
// ---------------------------------------------------------------------------------------

void chooseColorEditor() {
    const std::vector<PopupRow> rows = {{"Property", -1, 1}, {"Zone", -1, 2},         {"Z", -1, 3},
                                        {"Feature", -1, 4},  {"Time", -1, 5},         {"Uniform data", -1, 6},
                                        {"---", -1, -100},   {"No selection", -1, -101}};
    const int key = runPopupAtPointer("Color Editors:", rows);
    // The separator and "No selection" have negative keys and end here. Row keys are the editor
    // kind plus one, so "Z" (key 3) runs kind 2; the order of the rows must follow the editor
    // kinds.
    if (key < 1 || key > kColorEditorKindCount) return;
    runColorEditorOfKind(key - 1);
}

int runColorEditorOfKind(int kind) {
    std::string backup;
    const int changed = colorEditorRun(kind, &backup);
    // Only the users of the edited table are told. The mode numbers have to agree with those in
    // colorFileKind; the property table goes through the property set instead.
    if (changed) {
        switch (kind) {
            case kEditorProperty: gPropertySet.applyColorTable(); break;
            case kEditorZone:
                rebuildFacesDisplayList();
                if (gSceneHooks.grid3dZoneColorsChanged != nullptr) gSceneHooks.grid3dZoneColorsChanged();
                markDataFilesOfColorMode(6);
                break;
            case kEditorZ:
                rebuildFacesDisplayList();
                markDataFilesOfColorMode(5);
                break;
            case kEditorFeature: markDataFilesOfColorMode(0); break;
            case kEditorTime: markDataFilesOfColorMode(3); break;
            default: markDataFilesOfColorMode(4); break;
        }
    }
    // The editor's window goes; its exit has run, so its destruction changes nothing more.
    if (getWindowHandle(gMainWindowId) != nullptr) makeWindowCurrent(gMainWindowId);
    if (getWindowHandle(kColorEditorWindowId) != nullptr) closeWindow(kColorEditorWindowId);
    // On a single screen the main window is blanked, restored and the windows are set up again
    // before the final redraw; with a dual screen this is skipped.
    if (!gWindowLayout.dualScreen && getWindowHandle(gMainWindowId) != nullptr) {
        makeWindowCurrent(gMainWindowId);
        // Drawing to the front buffer makes the clear show without a buffer swap. The earlier draw
        // buffer is kept and put back after the flush, so later drawing goes where it did before.
        const int previous = switchToFrontBuffer(gMainWindowId, 1);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        restoreDrawBuffer(gMainWindowId, previous);
        // The black clear colour was wanted for that one clear only, so the window's own
        // background is set again.
        const RgbColor& background = gBackgroundColors.background;
        setBackgroundColor(gMainWindowId, background.red, background.green, background.blue);
        restoreWindow(gMainWindowId);
        initWindows(0, std::string());
        // A pause of half a second between setting up the windows and redrawing them.
        sleepCentiseconds(50);
    }
    // Done even when no colour changed, since the editor's window has been closed in either case.
    redrawModelWindows(-1);
    showMenu(gCurrentMenu, 0);
    return changed;
}

// Offers only the kinds that apply, under the keys applyColorTableReversal takes: 0 property, 1
// zone, 2 Z. A single candidate is reversed without asking. "No selection" passes on as -101,
// which is answered there as a cancellation.
void reverseColorTable() {
    std::vector<PopupRow> rows;
    if (isColorKindAvailable(0)) rows.push_back({"Property", -1, 0});
    if (isColorKindAvailable(1)) rows.push_back({gFacesDisplaySettings.applyZoneColors ? "Zone(FB)" : "Zone", -1, 1});
    if (isColorKindAvailable(2)) rows.push_back({"Z", -1, 2});
    int key = 1;  // with none that applies, the zone table
    if (rows.size() == 1) {
        key = rows.front().key;
    } else if (rows.size() >= 2) {
        rows.push_back({"---", -1, -100});
        rows.push_back({"No selection", -1, -101});
        key = runPopupAtPointer("Color Table Reversal:", rows);
    }
    applyColorTableReversal(key);
}

// Each valid key flips a flag, so a second call with the same key sets it back. The property flag
// is kept per property, the zone and Z flags once for the whole display.
void applyColorTableReversal(int key) {
    std::string message;
    switch (key) {
        case 0: {
            const int active = gPropertySet.activeIndex;
            // With no valid active property the flag counts as not reversed, which keeps the index
            // inside the array.
            const int reversed = active >= 0 && active < gPropertySet.count() ? gPropertySet.reversed[active] : 0;
            gPropertySet.setReversedColors(reversed ? 0 : 1);
            message = "Property color table~reversed.";
            break;
        }
        case 1:
            // The flag is flipped before the reorder, which is given only the table's kind and not
            // the direction.
            gDisplaySettings.revzonecolors = gDisplaySettings.revzonecolors ? 0 : 1;
            reorderColorTable(kColorKindZone);
            markDataFilesOfColorMode(6);
            message = gFacesDisplaySettings.applyZoneColors ? "Zone(FB) color table~reversed." : "Zone color table~reversed.";
            break;
        case 2:
            gDisplaySettings.revzcolors = gDisplaySettings.revzcolors ? 0 : 1;
            reorderColorTable(kColorKindZ);
            markDataFilesOfColorMode(5);
            message = "Z color table reversed.";
            break;
        default:
            post(0, "Reverse color table~cancelled.");
            // Leaves before the display list is marked, so a cancelled choice causes no rebuild or
            // redraw.
            return;
    }
    gFrameDrawn = 0;
    setDisplayListRebuild(gMainWindowId, 1);
    redrawModelWindows(-1);
    post(0, message);
}

// ---------------------------------------------------------------------------------------
// Property colours
// ---------------------------------------------------------------------------------------

void onColorStart(int value, double, const char*) {
    // Levels count from 1, so 0 is refused. After a refusal the property set keeps its old start,
    // and the menu field, which still holds the typed value, is filled again from the mirror.
    if (value < 1 || value > kColorTableSize) {
        beep();
        showPrompt(1, "Start level must lie~between 1 and 64!");
        const int field = colorMenuElement(gMenuPanels[kColorMenu].fields, gMenuCounts[kColorMenu].fields, " Color start");
        if (field >= 0) {
            setMenuFieldValue(kColorMenu, field, gPropertySet.mirror.colorStart, 0.0, nullptr);
            // The field is drawn only while the COLOR menu is the one on show and is built;
            // otherwise just its stored value changes.
            if (gCurrentMenu == kColorMenu && isMenuBuilt(kColorMenu)) drawValueField(field, 2);
        }
        return;
    }
    gPropertySet.setColorStart(value);
    refreshViews();
    warnPropertyColorKeyHidden();
}

void onColorStep(int value, double, const char*) {
    gPropertySet.setColorStep(value);
    refreshViews();
    warnPropertyColorKeyHidden();
}

// Called after the start or step has changed. Silent when there is no main window, when its info
// box is hidden, when the key type is 0 or when no property colours are available, as the warning
// would then be pointless or untrue.
void warnPropertyColorKeyHidden() {
    const WindowRecord* main = getWindowRecord(gMainWindowId);
    if (main == nullptr || !main->infoBox.visible || main->colorKeyType == 0 || !isColorKindAvailable(0)) return;
    post(1, "Warning: property colorkey~is not currently displayed.");
}

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

std::optional<std::string> chooseColorFile(int fileType) {
    // Gives the one extra row in the file list. Cancelling and an empty name both come back as no
    // value, so callers have a single test to make; the built-in colours come back as the name
    // "defaults", which the loaders take like a file name.
    const char* const extra[1] = {"defaults"};
    int answer = 0;
    const std::string chosen = chooseFileFromDirectory(nullptr, 1, extra, &answer, 0, fileType);
    if (answer == -100 || answer == -101) return std::nullopt;
    // The extra row stands for the built-in colours.
    if (answer == 4 || chosen == "defaults") return std::string("defaults");
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

void onPropertyColorFile() {
    // Leaves before the dialog opens, as there is no property to colour. loadPropertyColorFile
    // tests again because it can be called with a name directly.
    if (gPropertySet.count() == 0) return;
    std::optional<std::string> name = chooseColorFile(kFileTypePropertyColors);
    if (name) loadPropertyColorFile(*name);
}

void sayColorFileFault() {
    // Depends on the loaders calling clearErrors before they read; otherwise an error left by an
    // earlier action would be written for this file.
    if (getErrorCode() != 0) writeFailedLoadLine(getErrorText());
}

// Expects a status of 2 or more: 2 is a file that could not be read, anything higher is reported
// as a colour value out of range. Changes no table itself.
void refuseColorFileLoad(int status, const std::string& name) {
    beep();
    if (status == 2) {
        // Why the file cannot be read (missing, a pipe, a folder, no colour file) stands
        // under its name, in the box and on standard error, as where a view names it.
        reportUnreadableColorFile(name);
        return;
    }
    sayColorFileFault();
    post(1, formatWithName("RGB value out of~range in \"%s\"!", getBaseName(name)));
}

void loadPropertyColorFile(const std::string& name) {
    if (gPropertySet.count() == 0) return;
    clearErrors();
    const int status = gPropertySet.loadColorTable(name);
    // Statuses 0 and 1 both count as loaded. Which message follows depends on the name, not on the
    // status.
    if (status >= 2) {
        // Nothing changed; the same words as the other kinds' colour files.
        refuseColorFileLoad(status, name);
        return;
    }
    refreshViews();
    const std::string label = gPropertySet.activeLabel();
    char text[512];
    if (name == "defaults") {
        std::snprintf(text, sizeof text, "Program default property~colors loaded for the~active property \"%s\".",
                      label.c_str());
    } else {
        std::snprintf(text, sizeof text, "\"%s\" loaded~as color file for the~active property \"%s\".",
                      getBaseName(name).c_str(), label.c_str());
    }
    post(0, text);
}

// Tells whether a file was chosen, not whether it loaded: 1 after a cancelled choice, otherwise 0.
// The outcome of the load reaches the user through its message.
int loadColorTableFromMenu(int kind) {
    std::optional<std::string> name = chooseColorFile(editorFileType(kind));
    if (!name) return 1;
    loadColorFileForKind(kind, *name);
    return 0;
}

void onZoneColorFile() { loadColorTableFromMenu(kEditorZone); }
void onZColorFile() { loadColorTableFromMenu(kEditorZ); }
void onFeatureColorFile() { loadColorFileFromMenu(kEditorFeature); }
void onTimeColorFile() { loadColorFileFromMenu(kEditorTime); }
void onUniformColorFile() { loadColorFileFromMenu(kEditorUniform); }

int loadColorFileForKind(int editorKind, const std::string& name) {
    // Property colours have their own loader, so that kind is refused here, silently and before
    // anything is touched. The test needs the kinds from zone to uniform to be consecutive.
    if (editorKind < kEditorZone || editorKind > kEditorUniform) return 2;
    const ColorFileKind kind = colorFileKind(editorKind);
    // A reference to the kind's own file name, so the choice is recorded before the read, whether
    // or not the read succeeds.
    std::string& stored = *editorKindFileName(editorKind);
    stored = name;
    int status = 0;
    clearErrors();
    loadColorFile(editorColorTableKind(editorKind), stored, editorKindTable(editorKind), editorTableSize(editorKind),
                  status);
    keepColorFileFullPath(editorKind, status);
    rebuildFacesDisplayList();
    // A file was chosen: the reversed flag of the zone or Z table goes, whatever the read gave.
    if (editorKind == kEditorZone) gDisplaySettings.revzonecolors = 0;
    if (editorKind == kEditorZ) gDisplaySettings.revzcolors = 0;
    // Status 0 is a file read, 1 the built-in colours. For both, the data files using the table
    // are marked before the redraw: a time colour file, for example, marks those in mode 3. A
    // higher status marks no data files and only reports.
    switch (status) {
        case 0:
            markDataFilesOfColorMode(kind.dataMode);
            refreshViews();
            post(1, formatWithName(kind.loadedMessage, getBaseName(stored)));
            break;
        case 1:
            markDataFilesOfColorMode(kind.dataMode);
            refreshViews();
            post(0, kind.defaultsMessage);
            break;
        default:
            refuseColorFileLoad(status, name);
            break;
    }
    return status;
}

// ---------------------------------------------------------------------------------------
// Data colours
// ---------------------------------------------------------------------------------------

std::vector<PopupRow> dataColorModeRows() {
    // Keys 0 to 6 set the mode of the active file, 1000 to 1006 the same modes for all data files;
    // applyDataColorMode decodes them. Without an active file the list is empty.
    std::vector<PopupRow> rows;
    Model* active = gActiveEditFile;
    if (active == nullptr) return rows;
    // Without the hook the current mode is -1, which equals no mode, so no row gets a mark.
    const int current = gSceneHooks.dataFileColorMode != nullptr ? gSceneHooks.dataFileColorMode(active) : -1;
    const int columns = gSceneHooks.dataFileColorColumns != nullptr ? gSceneHooks.dataFileColorColumns(active) : 0;
    // Bit 1 stands for a symbol colour column and bit 2 for a line colour column: 1 gives "Symbol
    // colors", 2 "Line colors", 3 both.
    const char* symbolLine = (columns & 3) == 3 ? "   Symbol / Line colors"
                             : (columns & 1)    ? "   Symbol colors"
                                                : "   Line colors";
    const char* const labels[7] = {"   Feature colors", "   Property colors", symbolLine, "   Time colors",
                                   "   Uniform colors", "   Z colors",        "   Zone colors"};
    for (int mode = 0; mode < 7; ++mode) {
        if (dataFileSupportsColorMode(active, mode)) rows.push_back({labels[mode], current == mode ? 1 : 0, mode});
    }
    if (gDataFileList != nullptr && gDataFileList->count() > 1) {
        rows.push_back({"---", -1, -100});
        char text[7][64];
        // A width with an empty string writes that many blanks, here 11 between the name and "(all
        // data sets)".
        std::snprintf(text[0], sizeof text[0], "   Feature%*s(all data sets)", 11, "");
        std::snprintf(text[1], sizeof text[1], "   Property%*s(all data sets)", 9, "");
        std::snprintf(text[2], sizeof text[2], "   Symbol / Line (all data sets)");
        std::snprintf(text[3], sizeof text[3], "   Time%*s(all data sets)", 16, "");
        std::snprintf(text[4], sizeof text[4], "   Uniform%*s(all data sets)", 10, "");
        std::snprintf(text[5], sizeof text[5], "   Z%*s(all data sets)", 21, "");
        std::snprintf(text[6], sizeof text[6], "   Zone%*s(all data sets)", 14, "");
        for (int mode = 0; mode < 7; ++mode) {
            // State -1 leaves these rows without a mark, since the files may be in different
            // modes. Z colours for all files get key 1005.
            if (anyDataFileSupportsColorMode(mode)) rows.push_back({text[mode], -1, 1000 + mode});
        }
    }
    rows.push_back({"---", -1, -100});
    rows.push_back({"No selection", -1, -101});
    return rows;
}

void chooseDataColorMode() {
    if (gActiveEditFile == nullptr) {
        refuse("This function only used~with data files.");
        return;
    }
    // Unsupported modes are kept out by the rows alone; applyDataColorMode does not test for them.
    // The negative keys of a cancelled choice fall outside both its ranges and change nothing.
    applyDataColorMode(runPopupAtPointer("Active edit colors:", dataColorModeRows()));
}

void applyDataColorMode(int key) {
    if (gSceneHooks.dataFileColorMode == nullptr || gSceneHooks.setDataFileColorMode == nullptr) return;
    // Returns true only when the file's mode really changes, so files already in that mode are not
    // marked and a choice without effect causes no redraw.
    auto give = [](Model* file, int mode) {
        if (gSceneHooks.dataFileColorMode(file) == mode) return false;
        gSceneHooks.setDataFileColorMode(file, mode);
        if (gSceneHooks.markDataFile != nullptr) gSceneHooks.markDataFile(file, 0x02 | 0x10);
        return true;
    };
    if (key >= 0 && key <= 6) {
        if (gActiveEditFile != nullptr && give(gActiveEditFile, key)) refreshViews();
    } else if (key >= 1000 && key <= 1006 && gDataFileList != nullptr) {
        bool changed = false;
        // The list is circular: the walk starts after the head and stops at the sentinel, which is
        // no data file.
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
            // give has to stand left of the ||. The other way round, the first changed file would
            // short-circuit the test and the remaining files would keep their old mode.
            changed = give(file, key - 1000) || changed;
        }
        if (changed) refreshViews();
    }
}

// ---------------------------------------------------------------------------------------
// Faults and the background
// ---------------------------------------------------------------------------------------

void onUseFaultColor() {
    gFacesDisplaySettings.faultColor = 1;
    // The display list is marked along with the flag, so that it is rebuilt with the new fault
    // colour; onUseZoneColor does the same for the opposite choice.
    setDisplayListRebuild(gMainWindowId, 1);
    refreshViews();
}

void onUseZoneColor() {
    gFacesDisplaySettings.faultColor = 0;
    setDisplayListRebuild(gMainWindowId, 1);
    refreshViews();
}

void onZoneColorsToFaultBlocks(int state) {
    if (gFacesModel != nullptr) {
        gFacesDisplaySettings.applyZoneColors = state ? 1 : 0;
        setDisplayListRebuild(gMainWindowId, 1);
        refreshViews();
        return;
    }
    refuse("This function only used~with faces files!");
    // The toggle goes back to what it showed before the press.
    const int toggle = colorMenuElement(gMenuPanels[kColorMenu].toggles, gMenuCounts[kColorMenu].toggles,
                                        " Apply zone colors to fault blocks");
    if (toggle >= 0) {
        // The state is reset even when the menu is not on show; only the drawing depends on that.
        gMenuPanels[kColorMenu].toggles[toggle].state = 0;
        if (gCurrentMenu == kColorMenu) menuRedrawButton(toggle, 0, kMenuKindToggle);
    }
}

void onReverseBlackWhite(int state) {
    // Set before adjustColorsForBackground, which gets no argument and so has to find the new
    // setting in the global.
    gBackgroundColors.reverseBlackWhite = state ? 1 : 0;
    adjustColorsForBackground();
    refreshViews();
}
