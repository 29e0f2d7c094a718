// The 3D grid's indicator zones and fault blocks: loading the indicator grid, the display
// switches, their pop-ups and their hand-over across file cycling.
#include <algorithm>
#include <cstdio>

#include "data/held_files.h"
#include "data/input_file.h"
#include "data/sv_error.h"
#include "grid/ren3grd.h"
#include "model/model.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"

namespace {

// Pop-up keys of the fixed rows.
enum : int {
    kKeySeparator = -100,
    kKeyNoMore = -101,
    kKeyShowAll = -104,
    kKeyHideAll = -105,
    kKeyImmediate = -113
};

std::vector<std::string> namesOf(Ren3grd& renderer, bool zones) {
    Array<Ascii> names;
    if (zones) renderer.zoneSelection(names);
    else renderer.faultBlockSelection(names);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < names.count(); ++i) out.push_back(names[i].c_str());
    return out;
}

// The zone or block rows as a sticky multi-select pop-up, or as a scroll list (the command
// rows fixed under the rows) when they do not fit one page.
class SelectionList {
public:
    SelectionList(const char* title, const std::vector<Grid3dSelectionRow>& rows, bool zones) {
        const char* showAll = zones ? "Display all zones" : "Display all fault blocks";
        const char* hideAll = zones ? "Remove all zones" : "Remove all fault blocks";
        int page = 0;
        if (popupFitsPage(static_cast<int>(rows.size()) + 5, &page)) {
            popup_ = popupCreate(title);
            popup_->sticky = 1;
            popup_->multiSelect = 1;
            for (const Grid3dSelectionRow& row : rows) popupAddItem(popup_, row.label.c_str(), row.state, row.key);
            popupAddItem(popup_, "---", -1, kKeySeparator);
            popupAddItem(popup_, "   Immediate update", 0, kKeyImmediate);
            popupAddItem(popup_, showAll, -1, kKeyShowAll);
            popupAddItem(popup_, hideAll, -1, kKeyHideAll);
            popupAddItem(popup_, "No more selections", -1, kKeyNoMore);
        } else {
            scroll_ = scrollMenuCreate(title);
            scroll_->visibleRows = page;
            scroll_->sticky = 1;
            scroll_->multiSelect = 1;
            for (const Grid3dSelectionRow& row : rows) scrollMenuAddItem(scroll_, row.label.c_str(), row.state, row.key);
            scrollMenuAddFixedItem(scroll_, "   Immediate update", 0, kKeyImmediate);
            scrollMenuAddFixedItem(scroll_, showAll, -1, kKeyShowAll);
            scrollMenuAddFixedItem(scroll_, hideAll, -1, kKeyHideAll);
            scrollMenuAddFixedItem(scroll_, "No more selections", -1, kKeyNoMore);
        }
    }
    ~SelectionList() {
        popupFree(popup_);
        scrollMenuFree(scroll_);
    }
    SelectionList(const SelectionList&) = delete;
    SelectionList& operator=(const SelectionList&) = delete;

    // Runs the list at the screen point until a row is chosen; its key.
    int run(int x, int y) { return popup_ != nullptr ? popupRun(popup_, x, y) : scrollMenuRun(scroll_, x, y); }
    // The check state of the row with the key (-1 when none has it).
    int state(int key) {
        int state = -1;
        if (popup_ != nullptr) popupFindItem(popup_, key, &state, nullptr);
        else scrollMenuFindKey(scroll_, key, &state, nullptr);
        return state;
    }

private:
    PopupMenu* popup_ = nullptr;
    ScrollMenu* scroll_ = nullptr;
};

}  // namespace

int ModelGrid3d::loadIndicatorGrid(const char* newPath) {
    const int shape = getCursorShape();
    setCursorShape(21);
    if (renderer->indicator != nullptr) renderer->dropIndicatorGrid();
    releaseHeldFileOwner(&indicatorPath);
    // Kept by its full path, so that the grid is read again from there after a change of
    // directory.
    if (newPath != nullptr) indicatorPath = makeModelFullPath(newPath);
    // A refusal leaves its reason as the last error, for the caller to say.
    clearErrors();
    if (renderer->loadIndicatorGrid(Ascii(indicatorPath.c_str())) != 0) {
        // A folder, pipe or device has been said by its opening already: no reason twice.
        if (!describeUnreadableInput(indicatorPath.c_str()).empty()) clearErrors();
        indicatorPath.clear();
        indicatorLoaded = 0;
        setCursorShape(shape);
        return 1;
    }
    indicatorLoaded = 1;
    // Held from every writer while the grid shows its zones.
    holdReadFile(indicatorPath, HeldFile::Read, &indicatorPath, Holding::Reads);
    zoneCount = static_cast<int>(namesOf(*renderer, true).size());
    faultBlockCount = static_cast<int>(namesOf(*renderer, false).size());
    zoneSwitches.assign(zoneCount, 1);
    faultBlockSwitches.assign(faultBlockCount, 1);
    if (primaryFlag) {
        gZoneSwitches.zoneCount = std::min(zoneCount, kMaxZoneSwitches);
        gZoneSwitches.blockCount = std::min(faultBlockCount, kMaxBlockSwitches);
        countColorKeyEntries(kKeyZ);
        // The zone key has a bar per zone: without a recount it kept the count of the grid
        // without its indicator grid.
        countColorKeyEntries(kKeyZone);
    }
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(3, 0);
    setCursorShape(shape);
    if (indicatorProjectionDiffers()) {
        reportFailedLoad(projectionDisagreementText("Warning", indicatorPath), 1);
    }
    return 0;
}

bool ModelGrid3d::indicatorProjectionDiffers() const {
    return indicatorLoaded && renderer->indicator != nullptr && !renderer->indicator->projectionAgrees;
}

void ModelGrid3d::dropIndicatorGrid() {
    if (indicatorLoaded) {
        renderer->dropIndicatorGrid();
        indicatorLoaded = 0;
    }
    releaseHeldFileOwner(&indicatorPath);
    indicatorPath.clear();
}

void ModelGrid3d::applySelection(bool zones) {
    const std::vector<int>& switches = zones ? zoneSwitches : faultBlockSwitches;
    std::vector<uint8_t> flags;
    for (int on : switches) flags.push_back(on != 0 ? 1 : 0);
    if (zones) renderer->setZoneSelection(flags.data(), flags.size());
    else renderer->setFaultBlockSelection(flags.data(), flags.size());
    if (primaryFlag) {
        const int limit = std::min<int>(static_cast<int>(switches.size()), zones ? kMaxZoneSwitches : kMaxBlockSwitches);
        int* table = zones ? gZoneSwitches.zoneShown : gZoneSwitches.blockShown;
        for (int i = 0; i < limit; ++i) table[i] = switches[i] != 0 ? 1 : 0;
    }
    // The cubes and volumes take the new selection from the renderer at their next draw; the
    // slice textures are made again.
    if (zones && (planar[0] || planar[1] || planar[2])) slicesDirty = 1;
    requestRebuild();
}

void ModelGrid3d::applyZoneSelection() { applySelection(true); }
void ModelGrid3d::applyFaultBlockSelection() { applySelection(false); }

std::vector<Grid3dSelectionRow> ModelGrid3d::selectionRows(bool zones) {
    const std::vector<std::string> names = namesOf(*renderer, zones);
    const std::vector<int>& switches = zones ? zoneSwitches : faultBlockSwitches;
    std::vector<Grid3dSelectionRow> rows;
    const int count = static_cast<int>(names.size());
    for (int n = 0; n < count; ++n) {
        // Zones from the highest number down, fault blocks from 1 up.
        const int number = zones ? count - n : n + 1;
        char label[512];
        const std::string& name = names[number - 1];
        std::snprintf(label, sizeof label, "   %d)     %s", number, name.empty() ? "(empty)" : name.c_str());
        const int state = number - 1 < static_cast<int>(switches.size()) ? (switches[number - 1] != 0) : 1;
        rows.push_back({label, number, state});
    }
    return rows;
}

int ModelGrid3d::chooseSelection(bool zones) {
    std::vector<int>& switches = zones ? zoneSwitches : faultBlockSwitches;
    const std::vector<Grid3dSelectionRow> rows = selectionRows(zones);
    if (rows.empty()) return 0;
    if (switches.size() < rows.size()) switches.resize(rows.size(), 1);
    if (rows.size() == 1) {
        switches[0] = switches[0] ? 0 : 1;
        applySelection(zones);
        return 1;
    }
    SelectionList list(zones ? "Display zones:" : "Display fault blocks:", rows, zones);
    bool applied = false;
    const int x = getCursorPositionNow(0), y = getCursorPositionNow(1);
    // The switches take the rows' checks (row key n is zone or block n).
    auto readBack = [&] {
        bool changed = false;
        for (size_t i = 0; i < switches.size(); ++i) {
            const int state = list.state(static_cast<int>(i) + 1);
            if (state >= 0 && (state != 0) != (switches[i] != 0)) {
                switches[i] = state ? 1 : 0;
                changed = true;
            }
        }
        if (!changed) return;
        applySelection(zones);
        redrawModelWindows(-1);
        applied = true;
    };
    // The list flips the rows it is clicked on, and stays open until "No more selections" or
    // a click outside it.
    bool immediate = false;
    for (;;) {
        const int key = list.run(x, y);
        // A choice outside the list (or no list at all) ends the selection unread.
        if (key == kKeySeparator) break;
        immediate = list.state(kKeyImmediate) == 1;
        if (key == kKeyImmediate) {
            if (immediate) readBack();
            continue;
        }
        if (key == kKeyNoMore || immediate) readBack();
        if (key == kKeyNoMore) break;
    }
    if (applied && immediate) {
        applySelection(zones);
        return 1;
    }
    return 0;
}

int ModelGrid3d::chooseZones() { return chooseSelection(true); }
int ModelGrid3d::chooseFaultBlocks() { return chooseSelection(false); }

void ModelGrid3d::showAllZonesAndBlocks() {
    if (indicatorPath.empty()) return;
    std::fill(zoneSwitches.begin(), zoneSwitches.end(), 1);
    std::fill(faultBlockSwitches.begin(), faultBlockSwitches.end(), 1);
    applySelection(true);
    applySelection(false);
}

int ModelGrid3d::copySelectionFromClone() { return copySelectionFrom(gGrid3dModelClone); }

int ModelGrid3d::copySelectionFrom(const ModelGrid3d* clone) {
    if (clone == nullptr) return 0;
    if (clone->zoneCount != zoneCount) return 1;
    if (clone->faultBlockCount != faultBlockCount) return 2;
    zoneSwitches = clone->zoneSwitches;
    faultBlockSwitches = clone->faultBlockSwitches;
    applySelection(true);
    applySelection(false);
    return 0;
}
