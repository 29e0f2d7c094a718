// The file-choice loops: the model files of the file cycle (six file-type lists beside a
// "Directories" list) and one file of given types for a command; and the "Directories"
// pop-up of "Change directory...".
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/file_types.h"
#include "data/paths.h"
#include "platform/window.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/windows.h"
#include "viewer/state/dir_listing.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotChangeDirectory = "Error: Cannot change directory!";

// Changes into directory; false (nothing changed) when it cannot be entered.
bool enterDirectory(const std::string& directory) {
    // The error_code overload reports failure in error instead of throwing, so a directory that
    // cannot be entered ends as a false return. A relative path is resolved against the process's
    // current directory.
    std::error_code error;
    fs::current_path(directory, error);
    return !error;
}

void refuseDirectory() {
    beep();
    showPrompt(1, kCannotChangeDirectory);
}

// The names of every type in the current directory, sorted.
std::vector<std::string> namesOfTypes(const std::vector<int>& types) {
    std::vector<std::string> names;
    // One vector is passed for every type and sorted once afterwards, so the order of types does
    // not decide the order of the names.
    for (int type : types) listDirByType(".", type, names, nullptr);
    sortNames(names);
    return names;
}

// ---- the model-file lists -------------------------------------------------------------------

struct TypeList {
    int type;
    const char* extension;
};
// The index in this table is also the index into the arrays of ModelLists and the offset of the
// switch key, so a new type needs those arrays of six enlarged too. The order is also the order in
// which a first call looks for files.
constexpr std::array<TypeList, 6> kTypeLists = {{{kTypeFaces, ".faces"},
                                                 {kType3dGrid, ".3grd"},
                                                 {kType2dGrid, ".2grd"},
                                                 {kTypePropertyData, ".pdat"},
                                                 {kTypeScatteredData, ".dat"},
                                                 {kTypeWellPath, ".path"}}};
// The switch key to list i (-106 the faces list ... -111 the path list).
int switchKeyOf(size_t i) { return kListKeyLastTypeSwitch - static_cast<int>(i); }

constexpr const char* kNoMoreFiles = "No more files";

bool cycleHasEntries() { return gFileCycleList != nullptr && gFileCycleList->count() > 0; }

// Holds the menus by raw pointer and frees them in its destructor, so it must not be copied: a
// copy would free the same menus again. names[i] stays in step with the rows of menus[i].
struct ModelLists {
    std::array<ScrollMenu*, 6> menus{};
    std::array<std::vector<std::string>, 6> names;
    ScrollMenu* directories = nullptr;
    std::vector<std::string> directoryNames;
    std::string exitText;

    ~ModelLists() { freeAll(); }

    void freeList(size_t i) {
        scrollMenuFree(menus[i]);
        // Null marks a list as not built. chooseModelFiles builds such a list before showing it,
        // and a second freeList does not pass on the old pointer again.
        menus[i] = nullptr;
        names[i].clear();
    }
    void freeAll() {
        for (size_t i = 0; i < menus.size(); ++i) freeList(i);
        scrollMenuFree(directories);
        directories = nullptr;
        directoryNames.clear();
    }

    // One type list of the current directory.
    void build(size_t i) {
        // Dropping the old list first empties names[i], so a rebuild does not add to the names of
        // the directory listed before.
        freeList(i);
        std::string title = std::string("Select ") + kTypeLists[i].extension + " files:";
        ScrollMenu* menu = scrollMenuCreate(title.c_str());
        menu->visibleRows = 16;
        menu->sticky = 1;
        listDirByType(".", kTypeLists[i].type, names[i], nullptr);
        sortNames(names[i]);
        menu->cycleNames = names[i];
        for (size_t k = 0; k < names[i].size(); ++k) {
            const std::string label = "    " + names[i][k];
            // The row key is the index plus one, which keeps file keys positive and apart from the
            // negative keys of the switch rows. The first name has key 1, and chooseModelFiles
            // subtracts the 1 again.
            scrollMenuAddItem(menu, label.c_str(), 0, static_cast<int>(k) + 1);
        }
        scrollMenuAddFixedItem(menu, "Change directory...", -1, kListKeyChangeDirectory);
        for (size_t other = 0; other < kTypeLists.size(); ++other) {
            if (other == i) continue;
            const std::string label = std::string(kTypeLists[other].extension) + " menu";
            scrollMenuAddFixedItem(menu, label.c_str(), -1, switchKeyOf(other));
        }
        scrollMenuAddFixedItem(menu, "---", -1, kListKeySeparator);
        // The label is right for the moment of building; renameDoneRows corrects it in the lists
        // that exist when a file is toggled later.
        scrollMenuAddFixedItem(menu, cycleHasEntries() ? kNoMoreFiles : exitText.c_str(), -1, kListKeyDone);
        menus[i] = menu;
    }

    // Every list and the "Directories" list, of the current directory.
    void rebuildAll() {
        freeAll();
        for (size_t i = 0; i < kTypeLists.size(); ++i) build(i);
        directories = scrollMenuDirectories(16 + 8, &directoryNames);
    }

    // The done rows say "No more files" while the cycle holds a file, else the exit text.
    void renameDoneRows() {
        const std::string label = cycleHasEntries() ? kNoMoreFiles : exitText;
        for (ScrollMenu* menu : menus) {
            // A list left by a type switch is null here. It needs no renaming, because build picks
            // the current label when it is made again.
            if (menu == nullptr || menu->rows.empty()) continue;
            if (ScrollItem* row = scrollMenuFindKey(menu, kListKeyDone, nullptr, nullptr)) row->label = label;
        }
    }
};

// The pointer's place at start-up, clear of the banner and beside the menu panel.
void placePointerForStart() {
    const bool narrow = gWorkAreaWidth < 1280;
    int x = 0;
    if (gWindowLayout.menuOnLeft) {
        // With the menu on the left the pointer goes near the right edge: a work area 1920 wide
        // gives 1920 - 290 = 1630, one 1024 wide gives 1024 - 260 = 764.
        x = gWorkAreaWidth - (narrow ? 260 : 290);
    } else {
        x = gWorkAreaWidth - gMenuWindowGeometry.width - (narrow ? 240 : 280);
    }
    // Only the 690 scales with the screen; the 33 is fixed. A scale of 0.5 gives 33 + 345 = 378.
    const int y = 33 + static_cast<int>(690.0f * gScreenScaleY);
    platformWarpCursor(x, y);
}

}  // namespace

// ---- the "Directories" pop-up --------------------------------------------------------------------

int runDirectoryRows(const std::vector<DirectoryRow>& rows, int x, int y) {
    int page = 0;
    // The call also fills page, which becomes the number of visible rows of the scrolling list
    // when the rows do not fit. Both branches return the key of the row, so the caller need not
    // know which menu was shown.
    if (popupFitsPage(static_cast<int>(rows.size()), &page)) {
        PopupMenu* menu = popupCreate("Directories");
        for (const DirectoryRow& row : rows) popupAddItem(menu, row.label.c_str(), -1, row.key);
        const int key = popupRun(menu, x, y);
        popupFree(menu);
        return key;
    }
    // Too many for a page: the directories scroll above the fixed "---" and "Done".
    ScrollMenu* menu = scrollMenuCreate("Directories");
    menu->visibleRows = page;
    std::vector<std::string> names;
    for (const DirectoryRow& row : rows) {
        // A positive key marks a directory, which scrolls; the remaining rows stay fixed in view.
        if (row.key > 0) {
            scrollMenuAddItem(menu, row.label.c_str(), -1, row.key);
            names.push_back(row.label);
        } else {
            scrollMenuAddFixedItem(menu, row.label.c_str(), -1, row.key);
        }
    }
    const int key = scrollMenuRun(menu, x, y);
    scrollMenuFree(menu);
    return key;
}

std::string chooseDirectoryByList(int x, int y) {
    return chooseDirectory([x, y](const std::vector<DirectoryRow>& rows) { return runDirectoryRows(rows, x, y); },
                           [] { refuseDirectory(); });
}

// ---- choosing model files ------------------------------------------------------------------------

int chooseModelFiles(int firstCall, int placePointer) {
    const std::string startDirectory = gCurrentDir;
    // The directory to return to at the end. It changes with "Change directory..." but not when a
    // row of the "Directories" list is entered.
    std::string remembered = startDirectory;
    ModelLists lists;
    lists.exitText = std::string("Exit ") + kProgramTitle;
    lists.rebuildAll();
    size_t current = 0;
    // A first call opens on the first type that has files here. If no type has any, current stays
    // 0, the faces list.
    if (firstCall != 0) {
        for (size_t i = 0; i < lists.names.size(); ++i) {
            if (lists.names[i].empty()) continue;
            current = i;
            break;
        }
    }
    // The pointer must be moved before its position is read below, because x and y place every
    // menu of this loop.
    if (placePointer != 0) placePointerForStart();
    const int x = getCursorPositionNow(0);
    const int y = getCursorPositionNow(1);
    // Set once the user has picked a type. From then on, entering a directory keeps that type
    // instead of going back to the faces list.
    bool switched = false;

    for (;;) {
        // The list shown may have been freed by an earlier type switch; building it again also
        // reads the directory afresh.
        if (lists.menus[current] == nullptr) lists.build(current);
        if (lists.directories == nullptr) lists.directories = scrollMenuDirectories(16 + 8, &lists.directoryNames);
        const ScrollPairResult result = scrollMenuRunPair(lists.menus[current], lists.directories, x, y);
        const int key = result.key;
        if (result.list == 0) {
            if (key >= kListKeyFirstTypeSwitch && key <= kListKeyLastTypeSwitch) {
                lists.freeList(current);
                // Undoes switchKeyOf: list 2 has the key kListKeyLastTypeSwitch - 2, and
                // subtracting that key gives 2 again. The range test above keeps the index inside
                // the table.
                current = static_cast<size_t>(kListKeyLastTypeSwitch - key);
                switched = true;
                continue;
            }
            if (key == kListKeyDone) break;
            if (key == kListKeySeparator) continue;
            if (key == kListKeyChangeDirectory) {
                // The lists describe the directory about to be left, so they go before the pop-up
                // runs. They are rebuilt afterwards even when no directory was chosen.
                lists.freeAll();
                const std::string changed = chooseDirectoryByList(x, y);
                if (!changed.empty()) {
                    gCurrentDir = changed;
                    remembered = changed;
                }
                lists.rebuildAll();
                continue;
            }
            const std::vector<std::string>& names = lists.names[current];
            if (key >= 1 && key <= static_cast<int>(names.size())) {
                toggleFileInCycle(gCurrentDir.c_str(), names[static_cast<size_t>(key) - 1].c_str());
                // Toggling may add the first file or remove the last one, which changes what the
                // done rows have to say.
                lists.renameDoneRows();
            }
            continue;
        }
        // A row of the "Directories" list.
        if (key < 1 || key > static_cast<int>(lists.directoryNames.size())) continue;
        // The name is made absolute before the change of directory, so gCurrentDir receives a full
        // path. It is updated only after the directory was entered, and a refusal leaves the lists
        // as they are.
        const std::string path = getAbsoluteDirectory(nullptr, lists.directoryNames[static_cast<size_t>(key) - 1].c_str());
        if (path.empty() || !enterDirectory(path)) {
            refuseDirectory();
            continue;
        }
        gCurrentDir = path;
        lists.rebuildAll();
        if (!switched) current = 0;
    }
    lists.freeAll();

    // Leaving without a file in the cycle closes the window. Otherwise the first entry becomes the
    // current one, unless a current entry exists already.
    if (!cycleHasEntries()) {
        closeCurrentWindow();
    } else if (gFileCycle == nullptr) {
        gFileCycle = gFileCycleList->entryAt(0);
    }
    // A directory entered through the list is left again; one chosen with "Change
    // directory..." stays.
    gCurrentDir = remembered;
    enterDirectory(remembered);
    return 1;
}

// ---- choosing an entry of the file cycle ---------------------------------------------------------

int runCycleEntryList(const char* title, const std::vector<CycleEntryRow>& rows, int visibleRows) {
    ScrollMenu* list = scrollMenuCreate(title);
    list->visibleRows = visibleRows;
    for (const CycleEntryRow& row : rows) {
        // The row with kNoSelectionKey stays fixed while the entries scroll.
        if (row.key == kNoSelectionKey) {
            scrollMenuAddFixedItem(list, row.label.c_str(), -1, row.key);
        } else {
            scrollMenuAddItem(list, row.label.c_str(), -1, row.key);
        }
    }
    const int key = scrollMenuRun(list, getCursorPositionNow(0), getCursorPositionNow(1));
    scrollMenuFree(list);
    return key;
}

// ---- choosing one file ---------------------------------------------------------------------------

std::string chooseFileFromDirectory(const char* title, int extraCount, const char* const* extraTexts, int* answer,
                                    const char* currentFile, const std::vector<int>& types) {
    // The answer is set before anything else, so it has a value on every return. Without types no
    // list is shown and the answer is the same key as for "No selection".
    if (answer != nullptr) *answer = 0;
    if (types.empty()) {
        if (answer != nullptr) *answer = kListKeyDone;
        return std::string();
    }
    const int x = getCursorPositionNow(0);
    const int y = getCursorPositionNow(1);
    const std::string startDirectory = getCurrentDirectory();
    const bool hasCurrent = currentFile != nullptr && currentFile[0] != '\0';
    const std::string currentName = hasCurrent ? getBaseName(std::string(currentFile)) : std::string();
    const std::string currentDirectory = hasCurrent ? getDirectoryPart(currentFile) : std::string();
    // At most ten extra rows fit the key layout: extras use 4 to 13 and files start at 14. An
    // eleventh would get 14, the key of the first file.
    extraCount = std::max(0, std::min(extraCount, 10));
    bool entered = false;
    std::string result;

    for (;;) {
        const std::vector<std::string> names = namesOfTypes(types);
        std::string heading = title != nullptr ? title : std::string(getFileTypeExtension(types[0])) + " files";
        ScrollMenu* list = scrollMenuCreate(heading.c_str());
        // Extra rows take their room from the files: three extras leave 11 visible rows, ten leave
        // 4.
        list->visibleRows = std::max(1, 14 - extraCount);
        list->multiSelect = hasCurrent ? 1 : 0;
        const std::string here = getCurrentDirectory();
        for (size_t i = 0; i < names.size(); ++i) {
            // Until a directory is entered the name alone decides. Afterwards the directory must
            // match too, or a file of the same name elsewhere would be marked as current.
            const bool isCurrent = hasCurrent && names[i] == currentName && (!entered || here == currentDirectory);
            const std::string label = "   " + names[i];
            scrollMenuAddItem(list, label.c_str(), isCurrent ? 1 : 0, 14 + static_cast<int>(i));
        }
        for (int i = 0; i < extraCount; ++i) {
            const char* text = extraTexts != nullptr ? extraTexts[i] : nullptr;
            scrollMenuAddFixedItem(list, text, -1, 4 + i);
        }
        scrollMenuAddFixedItem(list, "No selection", -1, kListKeyDone);
        std::vector<std::string> directoryNames;
        ScrollMenu* side = scrollMenuDirectories(15, &directoryNames);

        const ScrollPairResult chosen = scrollMenuRunPair(list, side, x, y);
        // Both menus are rebuilt on each pass, so they are freed before the choice is handled.
        // names, here and directoryNames outlive them and are used below.
        scrollMenuFree(list);
        scrollMenuFree(side);
        if (chosen.list == 0) {
            // The caller gets the raw key: 4 and up for an extra row, kListKeyDone for "No
            // selection", 14 and up for a file. In the first two cases the returned name is empty.
            if (answer != nullptr) *answer = chosen.key;
            if (chosen.key >= 14 && chosen.key - 14 < static_cast<int>(names.size())) {
                const std::string& name = names[static_cast<size_t>(chosen.key - 14)];
                // Once a directory was entered the name alone would not lead back from the
                // start directory: the full path does.
                result = entered ? (fs::path(here) / name).string() : name;
            }
            break;
        }
        if (chosen.key < 1 || chosen.key > static_cast<int>(directoryNames.size())) continue;
        // The name is relative to the directory just listed, so successive choices walk through
        // the tree step by step.
        if (!enterDirectory(directoryNames[static_cast<size_t>(chosen.key) - 1])) {
            refuseDirectory();
            continue;
        }
        entered = true;
    }
    // Every way out of the loop passes here, so the process's directory is put back whether or not
    // a file was chosen.
    enterDirectory(startDirectory);
    return result;
}

// Wraps the single type in a vector, so the empty-types return of the other overload does not
// arise here.
std::string chooseFileFromDirectory(const char* title, int extraCount, const char* const* extraTexts, int* answer,
                                    const char* currentFile, int fileType) {
    return chooseFileFromDirectory(title, extraCount, extraTexts, answer, currentFile, std::vector<int>{fileType});
}
