// The display options of the data menus: POST DATA's symbol and clipping rows and EDIT
// DATA's " Toggle pts", " Lines" and " Fields for picking / editing".
#include <algorithm>

#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "scatter/pick_fields.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"

namespace {

constexpr const char* kNoDataFiles = "Error: No data files~loaded.";
constexpr const char* kNotSelected = "A data file is not~currently selected.";

// A dip and an azimuth column count only as a pair: a file with one of the two mapped does not
// pass on its symbol columns. Disk data passes by itself when it has any column set up, so either
// source is enough.
bool hasDipInformation(const ModelData& model) {
    const bool dips = model.symbol && model.symbol->columns[kSlotDip] != kNoColumn &&
                      model.symbol->columns[kSlotDipazm] != kNoColumn;
    return dips || (model.disk && model.disk->hasAny());
}

// The clipping limits: the larger of the X and Y ranges, and the Z range.
double xyClipLimit() { return std::max(gModelBounds.range[0], gModelBounds.range[1]); }
// Both limits are read from the model bounds at each call, so they follow a change of the model's
// ranges without being stored anywhere.
double zClipLimit() { return gModelBounds.range[2]; }

// The range box is brought up to date before the windows are drawn, so that the redraw works with
// the new limits. With an empty data list the flag step is skipped, but the box and the redraw
// still run.
void applyClipChange() {
    updateRangeBox();
    if (ModelData* head = dataListHead()) head->setFlagsOnAll(1);
    redrawAllModelWindows();
}

// Shared by the XY and Z rows; setting is a reference into gDataClipSettings, so the assignments
// here change the distance in effect. The test is strict: with a limit of 500, an entry of 500 is
// accepted, while 600 is refused and both the setting and the menu field become 500.
void setClipDistance(double value, double limit, double& setting, const char* label, const char* refusal) {
    if (value > limit) {
        scatterBeep();
        scatterShowPrompt(1, refusal);
        setting = limit;
        setMenuFieldByLabel(kMenuPostData, label, limit);
        return;
    }
    setting = value;
    applyClipChange();
}

}  // namespace

// ---------------------------------------------------------------- POST DATA

void setSymbolScaleFactor(int, double value, const char*) {
    ModelData* file = activeDataModel();
    // The file is tested first, so a missing file is reported whatever the value. Writing the test
    // as !(value > 0.0) refuses a NaN along with zero and negative numbers.
    const char* refusal = file == nullptr ? kNoDataFiles : !(value > 0.0) ? "Error: Data cube factor~must be larger than 0.0" : nullptr;
    if (refusal != nullptr) {
        refuseWith(refusal, 0);
        // The field goes back to 1.0; the factor in effect is not changed.
        setMenuFieldByLabel(kMenuPostData, " Symbol scale factor", 1.0);
        return;
    }
    // An empty rule text means the value is acceptable. A positive value outside the range puts
    // the factor in effect back in the field, unlike the refusal above, which shows 1.0.
    if (!settingRangeRule("symscale", value).empty()) {
        setMenuFieldByLabel(kMenuPostData, " Symbol scale factor", file->display->pointSizeFactor);
        command_support::refuseOutsideRange("symscale", value, "Symbol scale factor");
        return;
    }
    file->display->pointSizeFactor = static_cast<float>(value);
    // The bit is ORed in so that requests already pending on the file are kept. It must be set
    // before the redraw that follows.
    file->changeRequests |= 1;
    redrawAllModelWindows();
}

void setPointRendering(int state) {
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith(kNoDataFiles, 0);
        setMenuToggleByLabel(kMenuPostData, " Point rendering", 0);
        return;
    }
    file->display->pointDisplay = state ? 1 : 0;
    file->changeRequests |= 1;
    redrawAllModelWindows();
}

void setEllipticalDipSymbols(int state) {
    ModelData* file = activeDataModel();
    // The null test comes first because hasDipInformation takes a reference; the same order picks
    // the message on the next line.
    if (file == nullptr || !hasDipInformation(*file)) {
        refuseWith(file == nullptr ? kNoDataFiles : "Error: Data file must contain~contain dip / dipazm~information.", 0);
        setMenuToggleByLabel(kMenuPostData, " Elliptical strike/dip symbols", 0);
        return;
    }
    file->display->dipDisplay = state ? 1 : 0;
    file->changeRequests |= 1;
    redrawAllModelWindows();
}

void setXyClipDistance(int, double value, const char*) {
    setClipDistance(value, xyClipLimit(), gDataClipSettings.xyDistance, " XY clipping distance",
                    "Clipping distance cannot~exceed XY range!");
}

void setZClipDistance(int, double value, const char*) {
    setClipDistance(value, zClipLimit(), gDataClipSettings.zDistance, " Z clipping distance",
                    "Clipping distance cannot~exceed Z range!");
}

void resetClipDistances() {
    const double xy = xyClipLimit();
    const double z = zClipLimit();
    // The fields are written even when the distances already equal the limits, since a field may
    // show something else; only the redraw is saved by the test below.
    setMenuFieldByLabel(kMenuPostData, " XY clipping distance", xy);
    setMenuFieldByLabel(kMenuPostData, " Z clipping distance", z);
    if (xy == gDataClipSettings.xyDistance && z == gDataClipSettings.zDistance) return;
    gDataClipSettings.xyDistance = xy;
    gDataClipSettings.zDistance = z;
    applyClipChange();
}

void setDataPointClip(int state) {
    gDisplaySettings.datapointclip = state ? 1 : 0;
    // The range box lets every point through to the drawing's own clipping while it is on.
    if (activeDataModel() != nullptr) applyClipChange();
    else updateRangeBox();
}

void setDataPointCap(int state) {
    gDisplaySettings.datapointcap = state ? 1 : 0;
    // The cap setting is stored in every case, but the windows are redrawn only while clipping is
    // on and a file is active.
    if (activeDataModel() != nullptr && gDisplaySettings.datapointclip) redrawAllModelWindows();
}

// ---------------------------------------------------------------- EDIT DATA, "Display Data"

void selectPointDisplayFilter() {
    // The file's id columns decide the path: none toggles the whole file, exactly one opens its
    // chooser directly, and two or more ask first which kind to filter by.
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith(kNoDataFiles);
        return;
    }
    // Used only for the menu wording; lineFilter, which also accepts a well id, decides whether
    // the row is offered.
    const bool lineid = hasLineidColumn(*file);
    const bool lineFilter = hasLineOrWellId(*file);
    const bool featureid = hasFeatureIdColumn(*file);
    const bool faultblock = hasFaultBlockColumn(*file);
    if (!lineFilter && !featureid && !faultblock) {
        file->shownFlag = file->shownFlag ? 0 : 1;
        redrawAllModelWindows();
        return;
    }
    int changed = 0;
    // At least one kind is present here, so two absent kinds prove the third.
    if (!featureid && !faultblock) {
        changed = chooseShownLineIds(file);
    } else if (!lineFilter && !faultblock) {
        changed = chooseShownFeatureIds(file);
    } else if (!lineFilter && !featureid) {
        changed = chooseShownFaultBlocks(file);
    } else {
        ChoiceList menu;
        menu.title = "Select display filter";
        // The keys stay fixed whichever rows are added: a file with only feature and fault block
        // ids offers keys 2 and 3. Another result matches no test below and leaves changed at 0.
        if (lineFilter) menu.add(lineid ? "Lineid" : "Wellid", 0, 1);
        if (featureid) menu.add("Featureid", 0, 2);
        if (faultblock) menu.add("Faultblock", 0, 3);
        menu.addNoSelectionEnd();
        const int key = scatterRunChoiceListAt(menu, nullptr);
        if (key == 1) changed = chooseShownLineIds(file);
        if (key == 2) changed = chooseShownFeatureIds(file);
        if (key == 3) changed = chooseShownFaultBlocks(file);
    }
    if (!changed) return;
    file->changeRequests |= 8;
    redrawAllModelWindows();
}

void toggleDataLines(int state) {
    ModelData* file = activeDataModel();
    if (file == nullptr || !hasLineOrWellId(*file)) {
        refuseWith(file == nullptr ? kNotSelected : "Must have wellid or lineid~to toggle lines.");
        setMenuToggleByLabel(kMenuEditData, " Lines", 1);
        return;
    }
    file->display->linesShown = state ? 1 : 0;
    // Cleared before the redraw; unlike the symbol options, this handler raises no change request
    // on the file.
    gFrameDrawn = 0;
    redrawAllModelWindows();
}

void chooseFieldsForPicking() {
    ModelData* file = activeDataModel();
    if (file == nullptr) {
        refuseWith(kNotSelected);
        return;
    }
    int before = 0;
    // The call also fills before with the earlier field count. Going from 5 fields to 3 with a
    // point picked redraws the windows; 3 to 5, or an unchanged count, redraws only the box, and
    // only if it is visible.
    const int after = choosePickFields(*file, &before);
    // A data-query box on show lists the fields: fewer of them leave room to clear, more
    // only need the box drawn again.
    if (gDataEditPick.point != nullptr && after < before) {
        gFrameDrawn = 0;
        redrawAllModelWindows();
    } else if (gDataEditPick.point != nullptr && gOverlayBoxes[kBoxDataQuery].visible) {
        drawOverlayBox(gOverlayBoxes[kBoxDataQuery], 1, gMainWindowId);
    }
}
