// Shared pieces of the data menu commands.
#include "viewer/commands/data_menu_support.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "data/strings.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/data_file_menus.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "data/space.h"
#include "viewer/shell/redraw.h"

// Holds the small helpers the data menu commands lean on: casts of the global models, column
// tests, refusals, menu upkeep and the change of model extents. The column tests read a model's
// optional records and answer no, or zero, when the record is missing. The menu helpers touch only
// menus already built, and draw again through showMenu so that the screen follows the stored
// state. Applying extents passes one box through the model extents, the transform, the slice steps
// and the cut positions, in that order.
ModelData* activeDataModel() { return dynamic_cast<ModelData*>(gActiveEditFile); }
ModelData* dataListHead() { return dynamic_cast<ModelData*>(gDataFileList); }

bool hasLineidColumn(const ModelData& model) {
    return model.coordinates && model.coordinates->lineid != kNoColumn;
}
bool hasWellidColumn(const ModelData& model) {
    return model.symbol && model.symbol->columns[kSlotWellid] != kNoColumn;
}
bool hasLineOrWellId(const ModelData& model) { return hasLineidColumn(model) || hasWellidColumn(model); }
bool hasFeatureIdColumn(const ModelData& model) { return model.feature && model.feature->nameColumn != kNoColumn; }
bool hasFaultBlockColumn(const ModelData& model) {
    return model.symbol && model.symbol->columns[kSlotFaultblock] != kNoColumn;
}
bool hasRadiusColumn(const ModelData& model) { return model.symbol && model.symbol->columns[kSlotRadius] != kNoColumn; }
int selectedZColumns(const ModelData& model) { return model.coordinates ? model.coordinates->zCount : 0; }

void refuseWith(const char* text, int kind, int slot) {
    scatterBeep();
    scatterPostMessage(kind, text, slot);
}

void redrawAllModelWindows() { redrawModelWindows(-1); }

namespace {
void rebuildBuiltMenus(const int* menus, size_t count) {
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        // A menu not yet built is passed over, so a caller may list every menu its change could
        // affect.
        if (!isMenuBuilt(menus[i])) continue;
        initMenu(menus[i], 1);
        any = true;
    }
    // Shown once after the loop, and only if something was rebuilt. The menu on show need not be
    // one of those listed.
    if (any && isMenuBuilt(gCurrentMenu)) showMenu(gCurrentMenu, 0);
}
}  // namespace

void rebuildDataMenus(std::initializer_list<int> menus) { rebuildBuiltMenus(menus.begin(), menus.size()); }

void rebuildMenusAfterListChange() {
    const std::vector<int>& menus = dataFileMenus();
    rebuildBuiltMenus(menus.data(), menus.size());
}

void setMenuToggleByLabel(int menu, const char* label, int state) {
    // The range test comes first because the number indexes the menu arrays below.
    if (menu < 0 || menu >= kMenuCount || !isMenuBuilt(menu)) return;
    for (int i = 0; i < gMenuCounts[menu].toggles; ++i) {
        MenuToggle& toggle = gMenuPanels[menu].toggles[i];
        if (toggle.label != label) continue;
        // Any nonzero state is stored as 1. Only the first toggle with exactly this label is set.
        toggle.state = state ? 1 : 0;
        if (gCurrentMenu == menu) showMenu(menu, 0);
        return;
    }
}

void setMenuFieldByLabel(int menu, const char* label, double value) {
    if (menu < 0 || menu >= kMenuCount || !isMenuBuilt(menu)) return;
    for (int i = 0; i < gMenuCounts[menu].fields; ++i) {
        if (gMenuPanels[menu].fields[i].label != label) continue;
        // The number goes in twice, cut to an int and in full: 2.75 is passed as 2 and 2.75.
        setMenuFieldValue(menu, i, static_cast<int>(value), value, nullptr);
        if (gCurrentMenu == menu) showMenu(menu, 0);
        return;
    }
}

// Despite the name, fractions are accepted. On failure *value is left as it was, so callers must
// test the result.
bool readWholeNumber(const std::string& text, double* value) {
    double read = 0.0;
    if (!parseDouble(text.c_str(), &read) || !std::isfinite(read)) return false;
    *value = read;
    return true;
}

void ensure3dCursorOn() {
    if (!gModelSettings.cursor3d) onCursor3d(1);
}

void applyModelExtents(const double box[6]) {
    // The box holds min and max pairs per axis, while the call takes the three minima and then the
    // three maxima: {0, 10, 0, 20, -5, 5} is passed as 0, 0, -5, 10, 20, 5.
    setModelExtents(box[0], box[2], box[4], box[1], box[3], box[5]);
    // A primary data file's own box stays the box of its data (the exact data range is
    // taken from it again): its extents record is the space of the model transform below.
    if (const Space* current = gModelTransform.space()) {
        // Working on a copy keeps the space's other members. Without a primary data file the copy
        // goes back unchanged, but the transform is still set up again.
        Space space = *current;
        if (gPrimaryDataFile != nullptr) {
            space.xmin = box[0];
            space.xmax = box[1];
            space.ymin = box[2];
            space.ymax = box[3];
            space.zmin = box[4];
            space.zmax = box[5];
        }
        gModelTransform.setup(&space);
    }
    updateSliceSteps();
    clampCutPositions();
}
