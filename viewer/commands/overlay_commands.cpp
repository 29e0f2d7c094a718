// POST DATA's overlay entries (vertical faults, polygons and their curtains, the well
// display) and the list of data query programs.
//
// Query programs are kept, chosen and written to vue files, but never started: nothing says
// how a picked point would reach one, so no vue file or peer can make the viewer run a
// program through this list.
#include <string>

#include "data/sv_alloc.h"
#include "data/paths.h"
#include "model/model.h"
#include "data/held_files.h"
#include "platform/dialogs.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/view_commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Switches vertical faults, polygons, their curtains and the well display on or off, swaps the
// files behind them, and keeps the list of query programs. The two line overlays share one path: a
// callback builds an OverlayKind pointing at the global file name and switches, and
// takeOverlayChoice or switchOverlay works through it. The well display has its own handlers,
// which depend on gBwdFile being loaded. Query programs live in gDisplaySettings.queryproglist,
// while gActiveQueryProgram holds a copy of the active one's path, so the two must be updated
// together.
std::string gActiveQueryProgram;

namespace {

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One overlay kind: its file, its loader and its switches.
struct OverlayKind {
    const char* title;
    std::vector<int> types;
    // Points at the live global name, as display and curtain point at the live settings; an empty
    // string means no file is chosen.
    std::string* path;
    // Zero means the load failed, and takeOverlayChoice then leaves the switches alone.
    int (*load)(const char*);
    void (*unload)();
    int* display;
    int* curtain;
    // True for faults, whose curtain comes on with the file; false for polygons, whose curtain
    // setting stays as it was.
    bool curtainOnLoad;
    // The toggles' own callbacks, which switchOverlay hands to showMenuToggle to name the menu
    // entry to be shown off.
    MenuToggleCallback displayToggle;
    MenuToggleCallback curtainToggle;
    const char* missing;
};

OverlayKind faults() {
    return {"Vertical fault files", {101, 96}, &gSecondaryOverlays.verticalFaultFile, loadVerticalFaultOverlay,
            freeVerticalFaultOverlay, &gDisplaySettings.vfaults, &gDisplaySettings.vfltcurtain, true, onFaults,
            onFaultCurtain, "Vertical fault file~not currently selected!"};
}

OverlayKind polygons() {
    return {"Polygon files", {68, 73, 103}, &gSecondaryOverlays.polygonFile, loadPolygonOverlay,
            freePolygonOverlay, &gDisplaySettings.plydata, &gDisplaySettings.plycurtain, false, onPolygons,
            onPolygonCurtain, "Polygon file not~currently selected!"};
}

void takeOverlayChoice(const OverlayKind& kind, const std::string& chosen) {
    const std::string current = *kind.path;
    // The loaded file chosen again is taken away (paths compare as the file system does).
    if (!current.empty() && makeModelFullPath(chosen.c_str()) == makeModelFullPath(current.c_str())) {
        kind.unload();
        *kind.display = 0;
        *kind.curtain = 0;
    } else {
        // A failed load returns before the switches, the redraw and the menu rebuild.
        if (!kind.load(chosen.c_str())) return;
        *kind.display = 1;
        if (kind.curtainOnLoad) *kind.curtain = 1;
    }
    refreshAllWindows();
    // The switches were written directly, not through their toggles, so the menu is built again to
    // show them.
    rebuildMenu(kMenuPostData, 1);
}

void selectOverlay(const OverlayKind& kind) {
    int answer = 0;
    const std::string current = *kind.path;
    // An empty result is the only sign of no choice that is tested; answer is not read.
    const std::string chosen =
        chooseFileFromDirectory(kind.title, 0, nullptr, &answer, current.empty() ? nullptr : current.c_str(), kind.types);
    if (!chosen.empty()) takeOverlayChoice(kind, chosen);
}

// Shared by the display and curtain toggles: setting is the switch to change and toggle the menu
// entry that belongs to it.
void switchOverlay(const OverlayKind& kind, int* setting, MenuToggleCallback toggle, int state) {
    // Without a file the setting is forced to 0 whatever state asked for, and the toggle is shown
    // off to agree with it.
    if (kind.path->empty()) {
        *setting = 0;
        showMenuToggle(kMenuPostData, toggle, 0);
        platformBeep();
        postMessage(1, kind.missing, 1);
        return;
    }
    *setting = state ? 1 : 0;
    refreshAllWindows();
}

}  // namespace

// ---------------------------------------------------------------- overlays

void onSelectVerticalFaultFile() { selectOverlay(faults()); }
void onFaults(int state) {
    const OverlayKind kind = faults();
    switchOverlay(kind, kind.display, kind.displayToggle, state);
}
void onFaultCurtain(int state) {
    const OverlayKind kind = faults();
    switchOverlay(kind, kind.curtain, kind.curtainToggle, state);
}
void onSelectPolygonFile() { selectOverlay(polygons()); }
void onPolygons(int state) {
    const OverlayKind kind = polygons();
    switchOverlay(kind, kind.display, kind.displayToggle, state);
}
void onPolygonCurtain(int state) {
    const OverlayKind kind = polygons();
    switchOverlay(kind, kind.curtain, kind.curtainToggle, state);
}
// Takes a choice without the file chooser: nonzero polygonFile means polygons, zero faults.
// Passing the file already loaded removes it here too.
void takeOverlayFileChoice(int polygonFile, const std::string& chosen) {
    takeOverlayChoice(polygonFile ? polygons() : faults(), chosen);
}

int isVerticalFaultFileChosen() { return gSecondaryOverlays.verticalFaultFile.empty() ? 0 : 1; }
int isPolygonFileChosen() { return gSecondaryOverlays.polygonFile.empty() ? 0 : 1; }

// ---------------------------------------------------------------- well display

void onWellDisplay(int state) {
    if (gBwdFile == nullptr) {
        platformBeep();
        gDisplaySettings.bwdon = 0;
        showMenuToggle(kMenuPostData, onWellDisplay, 0);
        postMessage(0, "Well display not selected!", 1);
        return;
    }
    gDisplaySettings.bwdon = state ? 1 : 0;
    refreshAllWindows();
}

void onSelectWellDisplayFile() {
    int answer = 0;
    const std::string current = gSecondaryOverlays.wellDisplayFile;
    const std::string chosen = chooseFileFromDirectory(nullptr, 0, nullptr, &answer,
                                                       current.empty() ? nullptr : current.c_str(), 19);
    if (chosen.empty()) return;
    // Choosing the file already shown unloads it, but only while a display is loaded; a remembered
    // name alone leads to a fresh load.
    if (gBwdFile != nullptr && !current.empty() && makeModelFullPath(chosen.c_str()) == makeModelFullPath(current.c_str())) {
        unloadWellDisplay();
        gDisplaySettings.bwdon = 0;
        refreshAllWindows();
    } else if (loadSecondaryFile(chosen.c_str(), 19, 1) != kSecondaryRefused) {
        redrawModelWindows(-1);
    }
    // Reached after an unload, a load or a refused load; only an empty choice skips it.
    rebuildMenu(kMenuPostData, 1);
}

void onSaveWellDisplayFile() {
    const std::string calculated = generatedWellDisplayPath();
    // Saving needs a generated file as well as a loaded display, so one merely read from a chosen
    // file gets this refusal too.
    if (gBwdFile == nullptr || calculated.empty()) {
        platformBeep();
        postMessage(0, "Well display not calculated!", 1);
        return;
    }
    std::string answer;
    if (!askFileName("Please enter .bwd file name to~save, then press <return>:", answer)) {
        postMessage(0, "Save well display file~cancelled", 1);
        return;
    }
    const std::string name = withExtension(answer, ".bwd");
    const std::optional<std::string> path = expandEnvPath(name.c_str());
    if (!path) {
        platformBeep();
        postMessage(1, ("Cannot expand~\"" + name + "\"").c_str(), 1);
        return;
    }
    // A file held, the capture file or the log is never written over; the file shown is the
    // display's own, saved back into after the overwrite question.
    if (const std::string refused = heldFileRefusal(path->c_str(), gBwdFile); !refused.empty()) {
        platformBeep();
        postMessage(1, refused.c_str(), 1);
        gMenuActionState = -999;
        return;
    }
    // Write access is tested before the overwrite question, so the user is not asked about a file
    // that cannot be written.
    if (!(checkFileAccess(path->c_str(), "w") & kAccessWrite)) {
        reportAccessError(path->c_str(), "w", 1);
        gMenuActionState = -999;
        return;
    }
    if (!confirmOverwrite(*path, kMainWindowId)) {
        postMessage(0, "Save well display file~cancelled", 1);
        return;
    }
    // Zero means the move failed; the display then keeps its old name and the generated file is
    // not removed.
    if (moveFileReplacing(calculated.c_str(), path->c_str()) == 0) {
        platformBeep();
        reportAccessError(path->c_str(), "w", 0);
        return;
    }
    // From here on, choosing the saved file in onSelectWellDisplayFile counts as choosing the
    // loaded one and unloads it.
    gSecondaryOverlays.wellDisplayFile = makeModelFullPath(path->c_str());
    // The file the display now names is held as the one it was read from.
    holdReadFile(*path, HeldFile::Read, gBwdFile, Holding::Writes);
    removeGeneratedWellDisplay();
    postMessage(0, ("\"" + baseName(*path) + "\" saved").c_str(), 1);
}

// ---------------------------------------------------------------- query programs

int clearQueryPrograms() {
    gDisplaySettings.queryproglist.clear();
    gActiveQueryProgram.clear();
    return 1;
}

// Appends without looking for duplicates or deselecting the others; promptQueryProgram does both
// before calling it.
void addQueryProgram(const std::string& name, const std::string& path, int selected) {
    gDisplaySettings.queryproglist.push_back({name, path, selected ? 1 : 0});
}

// A null name matches every entry and returns 1 even for an empty list; otherwise all entries of
// that name are set, and 0 means none matched. gActiveQueryProgram is left to the caller.
int selectQueryProgram(const char* name, int value) {
    int found = 0;
    for (QueryProgram& program : gDisplaySettings.queryproglist) {
        if (name != nullptr && program.name != name) continue;
        program.selected = value ? 1 : 0;
        found = 1;
    }
    return name == nullptr ? 1 : found;
}

int countQueryPrograms() { return static_cast<int>(gDisplaySettings.queryproglist.size()); }

// The first selected entry in list order wins. With none selected the result is 0 and the outputs
// keep their old values.
int selectedQueryProgram(std::string* name, std::string* path) {
    for (const QueryProgram& program : gDisplaySettings.queryproglist) {
        if (!program.selected) continue;
        if (name != nullptr) *name = program.name;
        if (path != nullptr) *path = program.path;
        return 1;
    }
    return 0;
}

void promptQueryProgram() {
    std::string answer;
    if (!askFileName("Please enter data query~program name, then press~<return>:", answer)) return;
    QueryProgram* known = nullptr;
    // Compared by path, not name; if several entries share the path, the last one is taken.
    for (QueryProgram& program : gDisplaySettings.queryproglist)
        if (program.path == answer) known = &program;
    // Both marks must agree: an entry selected but not active, or active but not selected, goes on
    // to be set properly.
    if (known != nullptr && known->selected && gActiveQueryProgram == known->path) {
        postMessage(0, "Data query program~already active!", 1);
        return;
    }
    // A typed name becomes the only selected and the active program.
    selectQueryProgram(nullptr, 0);
    if (known != nullptr)
        known->selected = 1;
    else
        addQueryProgram(answer, answer, 1);
    gActiveQueryProgram = answer;
}

void onSelectQueryProgram() {
    std::vector<QueryProgram>& list = gDisplaySettings.queryproglist;
    if (list.empty()) {
        clearQueryPrograms();
        promptQueryProgram();
        return;
    }
    const int count = static_cast<int>(list.size());
    PopupMenu* menu = popupCreate("Select Query Program");
    menu->multiSelect = 1;
    // Row keys are index plus one: with 3 programs the rows are 1 to 3 and "Select new program
    // name" is 4.
    for (int i = 0; i < count; ++i)
        popupAddItem(menu, ("     " + list[static_cast<size_t>(i)].name).c_str(), list[static_cast<size_t>(i)].selected, i + 1);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "Select new program name", -1, count + 1);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int choice = runCommandList(menu);
    int state = 0;
    // The row's check is read before popupFree releases the menu.
    if (choice >= 1 && choice <= count) popupFindItem(menu, choice, &state, nullptr);
    popupFree(menu);
    if (choice == count + 1) {
        promptQueryProgram();
        return;
    }
    // Any other key, such as "No selection", leaves the selection and the active program as they
    // were.
    if (choice < 1 || choice > count) return;
    selectQueryProgram(nullptr, 0);
    QueryProgram& chosen = list[static_cast<size_t>(choice - 1)];
    // The row's final check decides: if it comes back unchecked, no program stays selected and the
    // active path is emptied.
    chosen.selected = state == 1 ? 1 : 0;
    gActiveQueryProgram = chosen.selected ? chosen.path : std::string();
}
