// The data-file commands of EDIT DATA: adding files through the two-list chooser, applying
// the new selection to the list of loaded data files, creating a new empty data file,
// choosing the active edit file, showing and hiding files and resizing the axes to the data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "data/file_types.h"
#include "data/replacing_file.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/state/dir_listing.h"
#include "viewer/shell/events.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- small helpers

bool enterDirectory(const std::string& directory) {
    // The error_code overload reports a missing or unreadable directory as false instead of
    // throwing, so callers can simply test the result.
    std::error_code error;
    fs::current_path(directory, error);
    return !error;
}

// Returns a vector of its own, empty when no list is loaded, so callers can loop without a null
// test. The loop in mdListUpdate relies on this copy: it unlinks and deletes files while walking
// it. The pointers are not owned by the vector.
std::vector<ModelData*> loadedDataModels() {
    ModelData* head = dataListHead();
    return head != nullptr ? head->members() : std::vector<ModelData*>();
}

// The row label of a loaded file: its path as given when every file's directory is the
// current directory, else every label is the absolute path.
std::vector<std::string> fileLabels(const std::vector<ModelData*>& files) {
    const std::string here = getCurrentDirectory();
    bool allHere = true;
    for (const ModelData* file : files) allHere = allHere && isSameDirectory(file->directory.c_str(), here.c_str()) != 0;
    std::vector<std::string> labels;
    for (const ModelData* file : files) labels.push_back("     " + (allHere ? file->path : file->fullPath));
    return labels;
}

// The model windows whose colour key shows feature, time or uniform data colours go back to
// the primary model's key.
void resetDataColorKeys() {
    // The test is a range, so it holds only while the feature, time and uniform key types stay
    // consecutive in their enumeration.
    for (WindowRecord& record : gWindowRecords) {
        if (record.colorKeyType >= kKeyFeature && record.colorKeyType <= kKeyUniformData)
            record.colorKeyType = getDefaultColorKeyType();
    }
}

// ---------------------------------------------------------------- the chooser's lists

struct KindList {
    int type;
    const char* extension;
    // Key of the fixed row that switches the chooser to this kind's list.
    int switchKey;
};
// The order matters: entry i must have switch key -109 - i, because run turns the key back into an
// index by subtraction. The same index picks the entry in names_ and lists_.
constexpr KindList kKinds[3] = {{kTypePropertyData, ".pdat", -109}, {kTypeScatteredData, ".dat", -110},
                                {kTypeWellPath, ".path", -111}};

// Runs a file list beside a directory list until the user is done. What is ticked lives in
// selection_, not in the menus, so a menu can be freed and built again at any time, for another
// kind or directory, without losing a choice.
class DataFileChooser {
public:
    // The selection starts with the loaded files as full paths, the form that build and checkFile
    // make with joinPath, so that files already loaded appear ticked.
    DataFileChooser(bool expandOffered, const std::vector<std::string>& loaded)
        : expandOffered_(expandOffered), listing_(getCurrentDirectory()) {
        for (const std::string& path : loaded) selection_.insert(makeModelFullPath(path.c_str()));
    }
    // The menus are raw pointers owned by the chooser. That is also why copying is deleted: two
    // choosers would free the same menus.
    ~DataFileChooser() { freeAll(); }
    DataFileChooser(const DataFileChooser&) = delete;
    DataFileChooser& operator=(const DataFileChooser&) = delete;

    // Each turn builds whatever menu is missing, runs the pair and handles one answer. Changing
    // directory or kind only frees menus and alters the state they are built from; the next turn
    // makes them anew. The result is the whole selection, including files ticked in other
    // directories and the loaded ones left ticked.
    std::vector<std::string> run(int* expand) {
        const std::string start = getCurrentDirectory();
        const int x = getCursorPositionNow(0);
        const int y = getCursorPositionNow(1);
        readNames();
        current_ = 0;
        // Opens on the first kind that has files here, in the order .pdat, .dat, .path. With none
        // at all it stays on .pdat, whose list then has only its fixed rows.
        if (names_[0].empty()) current_ = !names_[1].empty() ? 1 : !names_[2].empty() ? 2 : 0;
        for (;;) {
            if (lists_[current_] == nullptr) build(current_);
            if (directories_ == nullptr) {
                // The directory list gets as many rows as the file list shows in all: 15 + 6 fixed
                // = 21 with the expand row offered, 16 + 4 = 20 without. The sum is the same for
                // each kind, so the directory list can stay when the kind changes.
                const int rows = lists_[current_]->visibleRows + static_cast<int>(lists_[current_]->fixedRows.size());
                directories_ = scrollMenuDirectories(rows, &directoryNames_);
            }
            const ScrollPairResult result = scrollMenuRunPair(lists_[current_], directories_, x, y);
            showPrompt(0, "");
            // A list closed by its answer is made again for the next run.
            if (result.list == 1) {
                // The row names the directory: entered before the lists and names go.
                enterListed(result.key);
                // Both lists belong to the old directory, so all go, even when the change failed;
                // the next turn builds them from listing_ and names_ as they now stand.
                freeAll();
                continue;
            }
            if (result.key == kListKeyDone) break;
            if (result.key == -109 || result.key == -110 || result.key == -111) {
                freeList(current_);
                // Key -109 gives 0, -110 gives 1 and -111 gives 2, the index in kKinds.
                current_ = static_cast<size_t>(-109 - result.key);
                continue;
            }
            // Key 4 is the Expand XYZ row. File rows start at 14, so the two cannot be confused.
            if (result.key == 4) {
                expand_ = result.state == 1 ? 1 : 0;
            } else if (result.key >= 14 && result.key - 14 < static_cast<int>(names_[current_].size())) {
                checkFile(names_[current_][static_cast<size_t>(result.key - 14)], result.key, result.state);
            }
            // Sticky lists stay open; one the pair closed is made again.
            if (lists_[current_] != nullptr && lists_[current_]->window == nullptr && !lists_[current_]->needsOpen) {
                freeList(current_);
            }
        }
        freeAll();
        // Browsing moved the process's working directory, so both it and gCurrentDir go back to
        // where the command began; relative paths used later depend on it.
        enterDirectory(start);
        gCurrentDir = start;
        if (expand != nullptr) *expand = expandOffered_ ? expand_ : 0;
        // Coming from a set, the paths are sorted and free of duplicates.
        return std::vector<std::string>(selection_.begin(), selection_.end());
    }

private:
    // Refills the names of all three kinds from listing_. A file row's key is its position in
    // names_, so a list built earlier must be freed before it is used with the new names.
    void readNames() {
        for (size_t i = 0; i < 3; ++i) {
            names_[i].clear();
            listDirByType(listing_, kKinds[i].type, names_[i], nullptr);
            sortNames(names_[i]);
        }
    }

    void build(size_t i) {
        const std::string title = std::string(kKinds[i].extension) + " files (select one or more)";
        ScrollMenu* menu = scrollMenuCreate(title.c_str());
        // One row fewer when the expand row is offered, as that row and its separator are added to
        // the fixed part.
        menu->visibleRows = expandOffered_ ? 15 : 16;
        menu->sticky = 1;
        menu->multiSelect = 1;
        for (size_t k = 0; k < names_[i].size(); ++k) {
            const std::string path = joinPath(listing_.c_str(), names_[i][k].c_str());
            // The tick comes from selection_, so a file chosen earlier shows as chosen when its
            // directory or kind is visited again.
            const int checked = selection_.count(path) != 0 ? 1 : 0;
            // The key is the index plus 14: the third name has key 16, and run subtracts 14 to
            // find it. Keys below 14 stay free for rows such as Expand XYZ.
            scrollMenuAddItem(menu, ("    " + names_[i][k]).c_str(), checked, 14 + static_cast<int>(k));
        }
        if (expandOffered_) {
            scrollMenuAddFixedItem(menu, "   Expand XYZ", expand_, 4);
            scrollMenuAddFixedItem(menu, "---", -1, kListKeySeparator);
        }
        // One row for each of the two other kinds; the list never offers a switch to itself.
        for (size_t other = 0; other < 3; ++other) {
            if (other == i) continue;
            const std::string label = std::string(kKinds[other].extension) + " menu";
            scrollMenuAddFixedItem(menu, label.c_str(), -1, kKinds[other].switchKey);
        }
        scrollMenuAddFixedItem(menu, "---", -1, kListKeySeparator);
        scrollMenuAddFixedItem(menu, "No more selections", -1, kListKeyDone);
        lists_[i] = menu;
    }

    // Carries a row's new state over to selection_. Only state 1 adds; anything else is taken as
    // unticking.
    void checkFile(const std::string& name, int key, int state) {
        const std::string path = joinPath(listing_.c_str(), name.c_str());
        if (state == 1) {
            selection_.insert(path);
            return;
        }
        if (gPrimaryDataFile != nullptr && isSamePath(gPrimaryDataFile->fullPath.c_str(), path.c_str())) {
            // The row has already lost its tick by now, so it is set again to agree with
            // selection_, which still holds the primary file.
            scrollMenuSetState(lists_[current_], key, 1);
            beep();
            showPrompt(1, "Error: Cannot deselect~primary data file.");
            return;
        }
        selection_.erase(path);
    }

    void enterListed(int row) {
        // Directory rows count from 1, so row 3 is directoryNames_[2]. A row outside the list
        // changes nothing.
        if (row < 1 || row > static_cast<int>(directoryNames_.size())) return;
        const std::string path = getAbsoluteDirectory(nullptr, directoryNames_[static_cast<size_t>(row) - 1].c_str());
        if (path.empty() || !enterDirectory(path)) {
            // On failure listing_ and names_ are left alone, so the chooser comes back with the
            // same directory.
            beep();
            showPrompt(1, "Error: Cannot change directory.");
            return;
        }
        // Read back from the system after the move, so that the paths joined to it use the
        // directory actually entered.
        listing_ = getCurrentDirectory();
        gCurrentDir = listing_;
        readNames();
    }

    void freeList(size_t i) {
        scrollMenuFree(lists_[i]);
        // The null pointer is what tells run to build this list again.
        lists_[i] = nullptr;
    }
    void freeAll() {
        for (size_t i = 0; i < 3; ++i) freeList(i);
        scrollMenuFree(directories_);
        directories_ = nullptr;
        directoryNames_.clear();
    }

    bool expandOffered_;
    int expand_ = 0;
    // The directory being listed; the path of each file row is this joined with its name.
    std::string listing_;
    // Full paths of the ticked files, across all kinds and all directories visited.
    std::set<std::string> selection_;
    std::vector<std::string> names_[3];
    ScrollMenu* lists_[3] = {nullptr, nullptr, nullptr};
    ScrollMenu* directories_ = nullptr;
    // Filled along with the directory menu and cleared with it, so enterListed must read it before
    // freeAll.
    std::vector<std::string> directoryNames_;
    // Index into kKinds, names_ and lists_ of the kind now showing.
    size_t current_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- the list of loaded files

std::vector<std::string> listLoadedDataFiles() {
    // Full paths, because mdListUpdate compares its argument with fullPath to decide which files
    // stay.
    std::vector<std::string> paths;
    for (const ModelData* file : loadedDataModels()) paths.push_back(file->fullPath);
    return paths;
}

std::vector<std::string> chooseDataFiles(const std::vector<std::string>& loaded, bool expandOffered, int* expand) {
    DataFileChooser chooser(expandOffered, loaded);
    return chooser.run(expand);
}

// Makes the loaded set match paths: first drops files that are not named, then adds the rest, then
// brings properties, active file and axes up to date once for the whole batch. Returns 1 when
// something changed and files remain, leaving menus and redraw to the caller. Returns 0 when
// nothing changed or the list became empty; the latter case does its own redraw. The message is
// written only if there is one.
int mdListUpdate(const std::vector<std::string>& paths, int expand, std::string* message) {
    const int cursor = scatterSetCursorShape(20);
    std::vector<std::string> messages;
    bool removed = false;
    bool added = false;

    if (gDataFileList != nullptr) {
        for (ModelData* file : loadedDataModels()) {
            // The primary file stays whether named or not. The others are matched by exact text,
            // so paths must be spelled as in fullPath.
            if (file->primaryFlag || std::find(paths.begin(), paths.end(), file->fullPath) != paths.end()) continue;
            // No edit is thrown away unasked: an edited file (or one whose twin, going with
            // it, holds edits) stays loaded unless the user saves or drops the edits now.
            if (!mayDropDataSet(file)) continue;
            // Cleared before the delete so the global never points at a freed file. A new active
            // file is picked further down, once the additions are in.
            if (gActiveEditFile == file) gActiveEditFile = nullptr;
            file->unlink();
            delete file;
            removed = true;
        }
    } else {
        gDataFileList = createDataFileList();
    }

    // Pairs per axis: minimum at 2 * axis, maximum at 2 * axis + 1. It starts from the current
    // axes, so expanding can only widen them.
    double box[6] = {gModelBounds.minimum[0], gModelBounds.maximum[0], gModelBounds.minimum[1],
                     gModelBounds.maximum[1], gModelBounds.minimum[2], gModelBounds.maximum[2]};
    for (const std::string& path : paths) {
        // A changed file of the same name replaces the loaded one once its edits are saved or
        // given up (addDataFile asks); a file whose edits are kept keeps its place.
        // Another name of a loaded set's file (a link, a hard link) loads nothing: said, with
        // the name the set is loaded under.
        if (const ModelData* loaded = findLoadedDataSet(path, nullptr); loaded != nullptr && loaded->filePath() != path) {
            messages.push_back("\"" + nameToShow(path.c_str()) + "\" is~loaded already~as \"" +
                               nameToShow(loaded->filePath().c_str()) + "\".");
            continue;
        }
        int status = kDataFileNotAdded;
        std::string text;
        Model* file = addDataFile(path.c_str(), 0, 0, status, text);
        if (!text.empty()) messages.push_back(text);
        // Only a file really added goes on to the flags and ranges below; a refusal has already
        // left its text in messages.
        if (file == nullptr || status != kDataFileAdded) continue;
        if (ModelData* data = dynamic_cast<ModelData*>(file)) data->axesRangeFlag = expand ? 1 : 0;
        if (expand) {
            // Done once, ahead of the first added file; added is still false only then.
            if (!added) updateCutBounds();
            for (int axis = 0; axis < 3; ++axis) {
                const double range = file->maximum[axis] - file->minimum[axis];
                // The 5% margin is added only on a side where the file sticks out. With axes 0 to
                // 100 and a file from -20 to 80, the range is 100, so the minimum becomes -25 and
                // the maximum stays 100. The box carries over, so later files are compared with
                // the widened one.
                if (file->minimum[axis] < box[2 * axis]) box[2 * axis] = file->minimum[axis] - 0.05 * range;
                if (file->maximum[axis] > box[2 * axis + 1]) box[2 * axis + 1] = file->maximum[axis] + 0.05 * range;
            }
        } else if (ModelData* data = dynamic_cast<ModelData*>(file)) {
            // The axes stay as they are in this case, so the user is told of points that fall
            // outside them.
            std::string warning;
            if (data->countClippedPoints(&warning) > 0 && !warning.empty()) messages.push_back(warning);
        }
        added = true;
    }
    // The first text goes back to the caller; the others only to the log file.
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i == 0) {
            if (message != nullptr) *message = messages[0];
        } else if (isLogging()) {
            logLine(messages[i].c_str(), 1);
        }
    }

    int result = 0;
    if (added || removed) {
        if (gPropertySet.count() > 0) gPropertySet.refresh();
        if (gDataFileList != nullptr && gDataFileList->count() > 0) {
            // Needed when the active file was removed above or none was set yet: the first in the
            // list takes over.
            if (gActiveEditFile == nullptr) setCurrentDataFile(gDataFileList->nth(0), 0);
            if (added) {
                if (ModelData* head = dataListHead()) {
                    head->setFlagsOnAll(2);
                    head->setFlagsOnAll(1);
                    head->setFlagsOnAll(4);
                }
                // Applied once, after all files have had their say in the box.
                if (expand) applyModelExtents(box);
            }
            refreshDataFileKeys();
            result = 1;
        } else {
            // The last file is gone. The menus and windows are refreshed here because the result
            // stays 0, and addDataFilesMenu refreshes only on 1.
            destroyDataFileList(gDataFileList);
            resetDataColorKeys();
            rebuildMenusAfterListChange();
            redrawAllModelWindows();
        }
    } else if (gDataFileList != nullptr && gDataFileList->count() == 0) {
        // A list made for nothing is not kept.
        destroyDataFileList(gDataFileList);
    }
    scatterSetCursorShape(cursor);
    return result;
}

// ---------------------------------------------------------------- the commands

void addDataFilesMenu() {
    const std::vector<std::string> loaded = gDataFileList != nullptr ? listLoadedDataFiles() : std::vector<std::string>();
    showPrompt(0, "Select one or more~data files.");
    const int primaryType = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    // For these two primary types the expand row is not shown, and the chooser then reports expand
    // as 0.
    const bool expandOffered = primaryType != kTypeFaces && primaryType != 6;
    int expand = 0;
    const std::vector<std::string> chosen = chooseDataFiles(loaded, expandOffered, &expand);
    if (isMenuBuilt(gCurrentMenu)) showMenu(gCurrentMenu, 0);
    std::string message;
    // A result of 0 needs no refresh: either nothing changed or mdListUpdate has already redrawn.
    if (mdListUpdate(chosen, expand, &message) == 1) {
        rebuildMenusAfterListChange();
        redrawAllModelWindows();
    }
    // Shown last, after the windows are redrawn. It can be set even when files were added, for
    // example by a warning about clipped points.
    if (!message.empty()) refuseWith(message.c_str(), 1, 3);
}

// ---------------------------------------------------------------- a new data file

namespace {

// The column rows of the new-file list, keys 0..22, with the role and slot each becomes
// (kind 0: the tvdss row, which makes a .path file and is no column of its own).
struct NewColumn {
    const char* name;
    int roleKind;
    // Its meaning depends on roleKind: a symbol slot, a coordinate, or a plain index for feature
    // and time.
    int slot;
};
// A row's position is its key in the list, so kTvdssRow, kLineidRow, kWellidRow and kFirstPRow
// must be changed together with any insertion or reordering here.
constexpr NewColumn kNewColumns[23] = {
    {"comment", kRoleSymbol, kSlotComment},      {"dip", kRoleSymbol, kSlotDip},
    {"dipazm", kRoleSymbol, kSlotDipazm},        {"fault", kRoleSymbol, kSlotFault},
    {"faultblock", kRoleSymbol, kSlotFaultblock}, {"featurecol", kRoleFeature, 0},
    {"featureid", kRoleFeature, 1},              {"linecol", kRoleSymbol, kSlotLinecol},
    {"lineid", kRoleCoordinate, kCoordinateLineid}, {"radius", kRoleSymbol, kSlotRadius},
    {"shotpt", kRoleSymbol, kSlotShotpt},        {"straight", kRoleSymbol, kSlotStraight},
    {"symbol", kRoleSymbol, kSlotSymbol},        {"symcolor", kRoleSymbol, kSlotSymcolor},
    {"symdatasize", kRoleSymbol, kSlotSymdatasize}, {"symradius", kRoleSymbol, kSlotSymradius},
    {"symsize", kRoleSymbol, kSlotSymsize},      {"symtrans", kRoleSymbol, kSlotSymtrans},
    {"time", kRoleTime, 0},                      {"tvdss", 0, 0},
    {"wellid", kRoleSymbol, kSlotWellid},        {"zonecol", kRoleSymbol, kSlotZonecol},
    {"zoneid", kRoleSymbol, kSlotZoneid},
};
constexpr int kTvdssRow = 19;
constexpr int kLineidRow = 8;
constexpr int kWellidRow = 20;
// The first key after the 23 column rows. The P rows follow on from it: p itself, then the known
// property names, then the row for typing a name.
constexpr int kFirstPRow = 23;
constexpr int kCancelNewFile = -102;

// Rows with a negative state have no check box, such as separators and command rows, and are left
// so.
void setRowState(ChoiceList& list, int key, int state) {
    for (ChoiceRow& row : list.rows) {
        if (row.key == key && row.state >= 0) row.state = state;
    }
}

}  // namespace

// Asks for columns, name and missing units first, and only then touches the list of data files.
// Every early return therefore leaves the loaded files as they were.
void createNewDataFile() {
    scatterShowPrompt(1, "X, Y, Z fields are added~to file by default.");
    ChoiceList menu;
    menu.title = "Select fields for new file:";
    menu.scrolling = true;
    menu.visibleRows = 16;
    menu.multiSelect = true;
    menu.checkOnClick = true;
    for (int key = 0; key < 23; ++key) {
        menu.add(key == kTvdssRow ? std::string("   tvdss (.path)") : "   " + std::string(kNewColumns[key].name), 0, key);
    }
    menu.add("   p", 0, kFirstPRow, true);
    std::vector<std::string> propertyNames;
    for (const std::string& name : gPropertySet.names) {
        // The p row is already there, so a property of that name in any letter case would be a
        // second row for the same thing.
        if (strcasecmp(name.c_str(), "Face") == 0 || strcasecmp(name.c_str(), "p") == 0) continue;
        propertyNames.push_back(name);
        // The name is stored first, so the size is already one higher: the first name gets key 24,
        // the second 25.
        menu.add("   " + name, 0, kFirstPRow + static_cast<int>(propertyNames.size()), true);
    }
    // Comes right after the last property name: with two names, at 24 and 25, this is 26. The P
    // rows thus form one unbroken range, which the loop below relies on.
    const int specifyKey = kFirstPRow + 1 + static_cast<int>(propertyNames.size());
    menu.add("   Specify P field...", 0, specifyKey, true);
    menu.add("---", -1, kChoiceSeparator, true);
    menu.add("Cancel new file", -1, kCancelNewFile, true);
    menu.add("No more selections", -1, kChoiceDone, true);

    for (;;) {
        const int key = scatterRunChoiceListAt(menu, nullptr);
        if (key == kCancelNewFile) return;
        if (key == kChoiceDone) break;
        const int state = menu.stateOf(key);
        // One P column at most; lineid and wellid exclude each other.
        if (key >= kFirstPRow && key <= specifyKey && state == 1) {
            for (int other = kFirstPRow; other <= specifyKey; ++other) {
                if (other != key) setRowState(menu, other, 0);
            }
        }
        if (key == kLineidRow && state == 1) setRowState(menu, kWellidRow, 0);
        if (key == kWellidRow && state == 1) setRowState(menu, kLineidRow, 0);
    }

    auto checked = [&](int key) { return menu.stateOf(key) == 1; };
    std::optional<std::string> pName;
    if (checked(kFirstPRow)) {
        pName = "p";
    } else if (checked(specifyKey)) {
        // Without an answer pName stays empty, and the file is made with no P field.
        pName = scatterPromptText("Enter new P field name~then press <return>:", 0);
    } else {
        for (size_t i = 0; i < propertyNames.size() && !pName; ++i) {
            if (checked(kFirstPRow + 1 + static_cast<int>(i))) pName = propertyNames[i];
        }
    }
    // A P field decides the kind before tvdss does: with both ticked the file is a .pdat. Only
    // tvdss without P gives a .path, and neither gives a .dat.
    bool addWellid = false;
    int kind = kTypeScatteredData;
    if (pName) {
        kind = kTypePropertyData;
    } else if (checked(kTvdssRow)) {
        kind = kTypeWellPath;
        // A well path gets a wellid column unless the user already ticked lineid or wellid to
        // identify its lines.
        addWellid = !checked(kLineidRow) && !checked(kWellidRow);
    }

    const std::string extension = getFileTypeExtension(kind);
    const std::optional<std::string> answer =
        scatterPromptText("Enter new " + extension + " file name,~then press <return>:", extension,
                          kScatterAnswerFileName);
    if (!answer) {
        scatterPostMessage(1, "Create new data cancelled.", 1);
        return;
    }
    // The extension is settled before the path is expanded, so the checks and the overwrite
    // question below concern the very name that will be used.
    const std::string typed = withExtension(*answer, extension);
    const std::optional<std::string> path = expandEnvPath(typed.c_str());
    if (!path) {
        refuseWith(("Error: cannot expand~" + typed + ".").c_str());
        return;
    }
    // A loaded data set's file would then be two sets, and the new one would save over the
    // other's file unasked.
    // So would the open capture file or the log be written over by both.
    if (const std::string refused = heldOrLoadedFileRefusal(*path); !refused.empty()) {
        refuseWith(refused.c_str());
        return;
    }
    // Nor would a folder, a pipe, a device, a loop of links or another user's file in a
    // sticky folder ever take the new set's save: refused before the overwrite question.
    if (const std::string refused = refusalBeforeAsking(*path); !refused.empty()) {
        sayWriteFailure(refused);
        refuseWith(refused.c_str());
        return;
    }
    if (!scatterConfirmOverwrite(path->c_str())) {
        scatterPostMessage(1, "Create data cancelled.", 1);
        return;
    }

    // Units chosen here show in the unit fields of the data-file menus, rebuilt below.
    if (const Space* space = gModelTransform.space()) {
        const int x = getCursorPositionNow(0);
        const int y = getCursorPositionNow(1);
        // A negative unit means none has been chosen yet; units already set are not asked for
        // again.
        if (space->xyUnits < 0) chooseXyUnits(x, y);
        if (space->zUnits < 0) chooseZUnits(x + 20, y - 20);
    }

    // Made only now, past the last point where the user can cancel, so a cancelled command leaves
    // no empty list behind.
    if (gDataFileList == nullptr) gDataFileList = createDataFileList();
    ModelData* head = dataListHead();
    std::string message;
    auto* file = new ModelData(head, path->c_str(), nullptr, pName ? pName->c_str() : nullptr, &message);
    // An empty list has no head to sort against, so the first file is simply appended. From here
    // on the list holds the file.
    if (head != nullptr) {
        head->insertSorted(file);
    } else {
        gDataFileList->append(file);
    }
    // The new file takes the vertical exaggeration of the view, so it is drawn to the same height
    // scale as the rest.
    file->scale[2] = gModelBounds.zExaggeration;
    for (int key = 0; key < 23; ++key) {
        // The tvdss row has already done its work by choosing the file kind; its table entry has
        // no real role to add.
        if (key == kTvdssRow || !checked(key)) continue;
        file->addColumn(kNewColumns[key].roleKind, kNewColumns[key].slot, kNewColumns[key].name);
    }
    if (addWellid) file->addColumn(kRoleSymbol, kSlotWellid, "wellid");

    setCurrentDataFile(file, 0);
    file->display->chooseColorMode();
    updateRangeBox();
    // A property file counts as having a property only if a column was really assigned. The
    // request bits are then 1 | 4 = 5, otherwise just 1.
    const bool withProperty = kind == kTypePropertyData && file->property && file->property->column != kNoColumn;
    file->changeRequests |= withProperty ? (1 | 4) : 1;
    if (kind == kTypePropertyData) {
        if (gPropertySet.count() > 0) {
            gPropertySet.gatherProperties();
        } else {
            gPropertySet.refresh();
        }
        // The new P field becomes the active property, after the set has been updated to include
        // it.
        if (pName) gPropertySet.selectActive(*pName, 0, kTypePropertyData);
    }
    if (file->time && file->time->hasColumn()) {
        // A new set has no times yet: its range is asked for, and the time key follows it.
        file->time->analyzeTimes();
        resetTimeLevels();
    }
    refreshDataFileKeys();
    ensure3dCursorOn();

    rebuildMenusAfterListChange();
    redrawAllModelWindows();
    if (!message.empty()) refuseWith(message.c_str(), 1, 3);
}

// ---------------------------------------------------------------- active, shown, axes

void setActiveEditFileMenu(int, double, const char*) {
    const std::vector<ModelData*> files = loadedDataModels();
    if (gActiveEditFile == nullptr) {
        refuseWith("A data file is not~currently selected.");
        return;
    }
    if (files.size() == 1) {
        refuseWith("Error: Active edit file~cannot be changed with only~one data set loaded.");
        return;
    }
    ModelData* chosen = nullptr;
    // With just two files there is nothing to choose: the command switches to the other one
    // without a menu.
    if (files.size() == 2) {
        chosen = files[0] == gActiveEditFile ? files[1] : files[0];
    } else {
        const std::vector<std::string> labels = fileLabels(files);
        ChoiceList menu;
        menu.title = "Set active edit file:";
        menu.checkOnClick = true;
        const int count = static_cast<int>(files.size());
        // The 2 allows for the separator and the "No selection" row below the files.
        menu.scrolling = scatterPopupFitsPage(count + 2, nullptr) == 0;
        // Either way this shows at most 12 rows: 11 files give 11, 30 files give 12.
        if (menu.scrolling) menu.visibleRows = count <= 11 ? count : std::min(count, 12);
        for (int i = 0; i < count; ++i) menu.add(labels[i], files[i] == gActiveEditFile ? 1 : 0, i);
        if (!menu.scrolling) menu.add("---", -1, kChoiceSeparator);
        menu.add("No selection", -1, kChoiceSeparator, menu.scrolling);
        const int key = scatterRunChoiceListAt(menu, nullptr);
        // Any key that is not a file's index, such as that of "No selection", leaves the active
        // file unchanged.
        if (key < 0 || key >= count) return;
        chosen = files[key];
    }
    setCurrentDataFile(chosen, 0);
    redrawAllModelWindows();
    rebuildMenusAfterListChange();
}

void showHideDataFiles() {
    const std::vector<ModelData*> files = loadedDataModels();
    if (gDataFileList == nullptr) {
        refuseWith("Error: No data files~loaded.");
        return;
    }
    const std::vector<std::string> labels = fileLabels(files);
    ChoiceList menu;
    menu.title = "Show/hide data files:";
    menu.multiSelect = true;
    menu.checkOnClick = true;
    const int count = static_cast<int>(files.size());
    // Four rows are allowed beyond the files when testing whether a plain popup fits the page.
    menu.scrolling = scatterPopupFitsPage(count + 4, nullptr) == 0;
    if (menu.scrolling) menu.visibleRows = std::min(count, 12);
    for (int i = 0; i < count; ++i) menu.add(labels[i], files[i]->shownFlag ? 1 : 0, i);
    menu.addMultiSelectEnd();
    scatterRunMultiSelect(menu);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const int state = menu.stateOf(i);
        // The menu only changes its own states; they are compared with the files here, after it
        // closes, so a file ticked and unticked again causes no redraw.
        if (state < 0 || state == files[i]->shownFlag) continue;
        files[i]->shownFlag = state;
        changed = true;
    }
    if (changed) redrawAllModelWindows();
}

// Collects one range mode and the axes it applies to, works out a new box axis by axis, and
// applies it in one go. Axes that are unticked or get no valid range keep their present bounds.
void resizeAxesForData() {
    ChoiceList menu;
    menu.title = "Resize axes range:";
    menu.multiSelect = true;
    menu.checkOnClick = true;
    const char* const modes[5] = {"   Exact data range", "   Data range + 5%", "   Data range + 10%", "   Data range + 20%",
                                  "   Specify absolute range..."};
    // No mode is ticked at first, while all three axes are, so closing the menu at once changes
    // nothing.
    for (int i = 0; i < 5; ++i) menu.add(modes[i], 0, i);
    menu.add("---", -1, kChoiceSeparator);
    menu.add("   X", 1, 10);
    menu.add("   Y", 1, 11);
    menu.add("   Z", 1, 12);
    menu.add("---", -1, kChoiceSeparator);
    menu.add("Done", -1, kChoiceDone);
    for (;;) {
        const int key = scatterRunChoiceListAt(menu, nullptr);
        if (key == kChoiceDone || key == kChoiceSeparator) break;
        // The modes act as radio buttons: the one just clicked clears the other four. The axis
        // rows, 10 to 12, remain independent.
        if (key >= 0 && key <= 4) {
            for (int other = 0; other <= 4; ++other) {
                if (other != key) setRowState(menu, other, 0);
            }
        }
    }
    int mode = -1;
    for (int i = 0; i <= 4; ++i) {
        if (menu.stateOf(i) == 1) mode = i;
    }
    if (mode < 0) return;
    // The chosen range is meant to cover the loaded data, so each file is marked as taking part in
    // the axes range before the union is formed.
    for (ModelData* file : loadedDataModels()) file->axesRangeFlag = 1;
    double box[6] = {gModelBounds.minimum[0], gModelBounds.maximum[0], gModelBounds.minimum[1],
                     gModelBounds.maximum[1], gModelBounds.minimum[2], gModelBounds.maximum[2]};
    const char* const axisNames[3] = {"X", "Y", "Z"};
    // Laid out as three minimums followed by three maximums, unlike box. It starts inside out, so
    // the first real data box replaces it and an axis without data keeps its maximum below its
    // minimum.
    double data[6] = {1e20, 1e20, 1e20, -1e20, -1e20, -1e20};
    if (mode != 4 && dataListHead() != nullptr) dataListHead()->unionDataBoxes(data);
    for (int axis = 0; axis < 3; ++axis) {
        if (menu.stateOf(10 + axis) != 1) continue;
        if (mode == 4) {
            double low = box[2 * axis], high = box[2 * axis + 1];
            for (int bound = 0; bound < 2; ++bound) {
                const char* which = bound == 0 ? "min" : "max";
                const std::string current = formatReal(bound == 0 ? low : high, 8);
                char question[256];
                std::snprintf(question, sizeof question, "Please enter %s %s bounds~(current %s %s:  %s),~then press <return>",
                              axisNames[axis], which, axisNames[axis], which, current.c_str());
                const std::optional<std::string> answer = scatterPromptText(question, 1);
                double value = 0.0;
                // A missing or unreadable answer keeps the current bound, so one end can be
                // changed on its own.
                if (answer && readWholeNumber(*answer, &value)) (bound == 0 ? low : high) = value;
            }
            // Written as a negation so that equal, reversed and not-a-number bounds all fail. The
            // axis then keeps its old range and the next one is still handled.
            if (!(high > low)) {
                scatterBeep();
                continue;
            }
            box[2 * axis] = low;
            box[2 * axis + 1] = high;
            continue;
        }
        const double minimum = data[axis], maximum = data[axis + 3];
        if (!(maximum >= minimum)) continue;  // no data box counts
        static const double kFractions[4] = {0.0, 0.05, 0.1, 0.2};
        // The margin goes on both sides. Data from 200 to 300 with the 10% mode gives a margin of
        // 10 and axes from 190 to 310.
        const double margin = kFractions[mode] * (maximum - minimum);
        double low = minimum - margin, high = maximum + margin;
        // A flat axis gets the least extent the view gives an axis of one node, never none.
        if (!(high > low)) {
            // A margin is a fraction of the extent, so for flat data it is zero in every mode.
            // Data all at 50 gets axes from 49.5 to 50.5.
            const double half = 0.5;
            low -= half;
            high += half;
        }
        box[2 * axis] = low;
        box[2 * axis + 1] = high;
    }
    updateCutBounds();
    applyModelExtents(box);
    redrawAllModelWindows();
    // Menus already built are set up again now that the extents have changed; those not yet built
    // are skipped.
    for (int menuNumber = 0; menuNumber < kMenuCount; ++menuNumber) {
        if (isMenuBuilt(menuNumber)) initMenu(menuNumber, 1);
    }
    if (isMenuBuilt(gCurrentMenu)) showMenu(gCurrentMenu, 0);
}
