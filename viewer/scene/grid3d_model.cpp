// The 3D grid model: loading, display state, levels and colours, and drawing.
#include "viewer/scene/grid3d_model.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "data/held_files.h"
#include "data/sv_error.h"
#include "data/data_header.h"
#include "data/header_problems.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/units.h"
#include "grid/ren3grd.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/events.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_system.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_writer.h"

namespace {

// Menus the grid rebuilds: MANIPULATE, ZONE, COLOR and 3D GRID.
constexpr int kManipulateMenu = 1, kZoneMenu = 3, kColorMenu = 8, kGrid3dMenu = 18;

// Menus are rebuilt through a scene hook, so while no hook is set this does nothing and the grid
// can be used without a menu system.
void rebuildMenu(int menu) {
    if (gSceneHooks.initMenu != nullptr) gSceneHooks.initMenu(menu, 0);
}

// The seismic-colour table's names of the built-in defaults.
const char* defaultsNameOf(int seismic) { return seismic ? "seisdefaults" : "propdefaults"; }

// Restores the cursor shape a load found, on every way out.
struct CursorShapeGuard {
    // The member initialiser runs before the constructor body, so this holds the shape found and
    // not the one set in the body. The early returns of a failed load all pass through the
    // destructor, which puts it back.
    int shape = getCursorShape();
    CursorShapeGuard() { setCursorShape(21); }
    ~CursorShapeGuard() { setCursorShape(shape); }
};

}  // namespace

// The tilde parts the lines of the message box. "Error" with /data/a.grd gives "Error: a.grd~has a
// projection not~consistent with others."
std::string projectionDisagreementText(const char* level, const std::string& path) {
    // The grid library's words for a file whose projection disagrees, on three lines.
    return std::string(level) + ": " + getBaseName(path) + "~has a projection not~consistent with others.";
}

// ---- construction ----------------------------------------------------------------------------

ModelGrid3d::ModelGrid3d(const char* path, int primary, int& status) : Model(path) {
    // The status stays 1 until the last statement, so each early return below reports failure.
    // Such a return leaves a partly built object, possibly without a renderer, which the creator
    // still has to delete, as cloneCurrent does.
    status = 1;
    primaryType = 6;
    CursorShapeGuard cursor;
    const int access = checkFileAccess(path, "rf");
    // Both bits have to be set: a file that exists but cannot be read is refused here as well.
    if ((access & (kAccessExists | kAccessRead)) != (kAccessExists | kAccessRead)) {
        reportLoadError(path, 1);
        return;
    }
    primaryFlag = primary ? 1 : 0;
    // Errors left from earlier reads are cleared, so that a code found after the open below
    // belongs to this file.
    clearErrors();
    DataHeaderPtr header = openDataHeader(path);
    // The same exit takes a file that does not open, one without a grid section and one whose grid
    // is of another type. Just the first of these can have a reader's reason to print.
    if (!header || !header->grid || header->grid->type != 6) {
        // The reader's reason, which names the file, stands on standard error beside the
        // read error, as the grid library's does for values that cannot be read.
        if (!header && getErrorCode() != 0) {
            const std::string reason = getErrorText();
            const std::string name = getBaseName(std::string(path));
            // The base name is put in front only when the reason lacks it, so that the line does
            // not name the file twice.
            writeProgramLine(reason.find(name) == std::string::npos ? name + ": " + reason : reason, true);
        }
        reportLoadError(path, 1);
        return;
    }
    // Fetched right after the header is opened but said at the end of the load, so a load that
    // fails shows its error without this warning beside it.
    const std::string newerVersion = gridFileWarning();
    SpaceCopy(&space, &header->space);
    // A primary grid defines the model transform from its own space. Any other grid is checked
    // against the space already in force and refused when the two do not agree; with no space set
    // there is nothing to check against.
    if (primaryFlag) {
        gModelTransform.setup(&space);
    } else if (const Space* primarySpace = gModelTransform.space()) {
        int code = 0;
        if (!checkModelCompatibility(space, *primarySpace, code)) {
            beep();
            reportFailedLoad(makeUnitMismatchMessage(path, code), 3);
            return;
        }
    }
    seismic = header->grid->gridKind == 4 ? 1 : 0;
    conformal = header->grid->conformal != nullptr ? 1 : 0;
    renderer = std::make_unique<Ren3grd>(Ascii(path));
    // The values are read now: a body that cannot be read fails the load here, said once,
    // rather than again at every frame that asks for the values.
    if (renderer->values != nullptr && renderer->values->status == kStatusInconsistentProjection) {
        // The file reads well: its projection disagrees with the grid read before it, and
        // the box says so rather than a read error (standard error has the difference).
        beep();
        reportFailedLoad(projectionDisagreementText("Error", path), 3);
        return;
    }
    // The order of the tests matters: the null test comes first because the other two read through
    // the pointer.
    if (renderer->values == nullptr || renderer->values->status != 0 || renderer->values->checkNotEmpty(0) != 0) {
        beep();
        reportLoadError(path, 1);
        return;
    }
    if (renderer->isEntirelyNull()) {
        beep();
        reportFailedLoad("Error: " + getBaseName(std::string(path)) + "~entirely null.", 3);
        return;
    }
    // Asked for after the checks for unreadable and entirely null values, because the levels, the
    // colour classes and the open ends of the shown range are all derived from these two numbers.
    gridMinimum = renderer->minValue();
    gridMaximum = renderer->maxValue();
    display_.belowValue = gridMinimum;
    display_.aboveValue = gridMaximum;

    // The slots follow buildRenderer: 0 for cubes, 1 for volumetric, 2 for isosurfaces. Cubes
    // start with stepped colours and the other two with continuous ones, whatever
    // display_.continuous says until a mode is built.
    continuousPerMode[0] = 0;
    continuousPerMode[1] = 1;
    continuousPerMode[2] = 1;
    requestedMode = seismic ? kGrid3dSlicesOnly : kGrid3dCubes;
    display_.continuous = seismic ? 1 : 0;
    // Needs the seismic flag set above, which picks both the default name and the colour kind.
    loadColorTable(defaultsNameOf(seismic));

    const int units = header->grid->valueUnits;
    // A negative unit number has no name to look up; it ends as "unknown", the same as a unit
    // whose name is null or empty.
    const char* unitText = units >= 0 ? getUnitName(units) : nullptr;
    std::string unitName = unitText != nullptr ? unitText : "";
    propertyUnit = unitName.empty() ? "unknown" : unitName;
    propertyName_ = header->grid->valueName.empty() ? "3D grid" : header->grid->valueName;

    std::vector<double> shared;
    RgbColor table[kColorTableSize] = {};
    std::string colorFile;
    int start = 1, step = 1;
    // A grid added beside a primary model may share the levels and colours of a property that is
    // already loaded. If nothing is shared the vector stays empty, and setLevels works out levels
    // from the grid's own values.
    if (!primaryFlag && !seismic && gPropertySet.count() > 0) {
        gPropertySet.takeSharedLevels(this->path, propertyName_, shared, table, colorFile, start, step);
    }
    setLevels(shared, table, colorFile, start, step);
    // Held from every writer while the grid is loaded.
    holdReadFile(path, HeldFile::Read, this, Holding::Reads);
    sayLoadedFileWarning(newerVersion);
    status = 0;
}

ModelGrid3d::~ModelGrid3d() {
    // A load that failed early has no renderer, hence the first test. The indicator file is held
    // under the address of indicatorPath, a different owner from the model itself, so it is
    // released separately.
    if (renderer && indicatorLoaded) renderer->dropIndicatorGrid();
    releaseHeldFileOwner(&indicatorPath);
}

// ---- view set-up -----------------------------------------------------------------------------

double ModelGrid3d::locationOf(int axis, int index) const {
    // Indices count from 1, so index 1 lies on the minimum. With a box from 100 to 500 and 5 nodes
    // the spacing is 100, and index 3 lies at 100 + 2 * 100 = 300.
    const double minimum = box[2 * axis];
    return minimum + (index - 1) * spacing[axis];
}

// Slots 0 to 2 are the lower cuts in x, y and z, 3 to 5 the upper cuts and 6 to 8 the chair
// planes, so the slot is the axis plus 0, 3 or 6. Index and location are written together here to
// keep them in step; the index is not range-checked.
void ModelGrid3d::storeSlice(int slot, int axis, int index) {
    sliceIndex[slot] = index;
    sliceLocation[slot] = locationOf(axis, index);
}

// Sets the box, node counts and slices from the loaded values, then the display defaults. With
// fresh 0 the display kept in the clone is laid over those defaults, so the node counts and
// spacing must already stand when it is copied.
void ModelGrid3d::initView(int fresh) {
    const double* range = renderer->range;
    double gridBox[6] = {range[0], range[1], range[2], range[3], range[4], range[5]};
    // The extents as the grid gives them are kept apart, since box may be replaced by local
    // lengths or shifted below.
    std::copy(gridBox, gridBox + 6, trueBox);
    // Outside a plain box frame, x and y run from 0 to the lengths of the space, while z keeps the
    // grid's own range.
    if (space.frameKind != kFrameBox) {
        box[0] = 0.0;
        box[1] = SpaceGetXLength(&space);
        box[2] = 0.0;
        box[3] = SpaceGetYLength(&space);
        box[4] = gridBox[4];
        box[5] = gridBox[5];
    } else {
        std::copy(gridBox, gridBox + 6, box);
        // A grid added to a model shown in local coordinates counts from the same origin; a
        // primary grid sets the world box the origin is taken from.
        if (!primaryFlag && localExtentsShifted()) shiftByLocalOrigin(box);
    }
    n[0] = renderer->nx;
    n[1] = renderer->ny;
    n[2] = renderer->nz;
    for (int axis = 0; axis < 3; ++axis) {
        // A one-node axis has no spacing: every index sits at its minimum.
        spacing[axis] = n[axis] > 1 ? (box[2 * axis + 1] - box[2 * axis]) / (n[axis] - 1) : 0.0;
        storeSlice(axis, axis, 1);
        storeSlice(axis + 3, axis, n[axis]);
        // The middle node, counted from 1: 5 nodes give 5 / 2 + 1 = 3, 4 nodes also give 3, and a
        // single node gives 1, so the result stays inside the grid.
        storeSlice(axis + 6, axis, n[axis] / 2 + 1);
        planarPosition[axis] = n[axis] / 2 + 1;
        planar[axis] = seismic;
    }
    requestedMode = seismic ? kGrid3dSlicesOnly : kGrid3dCubes;
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = box[2 * axis];
        maximum[axis] = box[2 * axis + 1];
    }
    if (primaryFlag) {
        // The range is held as minimum and maximum pairs per axis, but this call takes the three
        // minima first and then the three maxima. The exaggeration below reads the global bounds,
        // so it comes after this call.
        setModelExtents(gridBox[0], gridBox[2], gridBox[4], gridBox[1], gridBox[3], gridBox[5]);
        setGridDimensions(n[0], n[1], n[2]);
        gModelBounds.zExaggeration = static_cast<float>(computeAutoZExaggeration(
            gModelBounds.range[0], gModelBounds.range[1], gModelBounds.range[2]));
        gZoneSwitches.zoneCount = zoneCount;
        gZoneSwitches.blockCount = faultBlockCount;
    }
    opacity = 0.5f;
    chairMode = 0;
    chairFreeze = 1;
    chairShells = 0;
    chairCorner = -1;
    // Everything is marked, so the next draw passes the complete state to the renderer. This has
    // to precede the menus, which are rebuilt last so that they show the final values, including
    // those from the clone.
    slicesDirty = rangeDirty = opacityDirty = colorsDirty = 1;
    if (!fresh) copyDisplayFromClone();
    for (int menu : {kManipulateMenu, kZoneMenu, kColorMenu, kGrid3dMenu}) rebuildMenu(menu);
}

// Indices and spacing are unaffected by a shift, so the box, the extents and the nine slice
// locations all move by the same amount. Leaving one out would break the agreement with
// locationOf. The z axis and trueBox stay as they are.
void ModelGrid3d::shiftXY(double dx, double dy) {
    const double shift[2] = {dx, dy};
    for (int axis = 0; axis < 2; ++axis) {
        box[2 * axis] += shift[axis];
        box[2 * axis + 1] += shift[axis];
        minimum[axis] += shift[axis];
        maximum[axis] += shift[axis];
        for (int slot : {axis, axis + 3, axis + 6}) sliceLocation[slot] += shift[axis];
    }
}

// Keeps the present display in a second model, read again from the same file, from which
// copyDisplayFromClone can later restore it. The old clone goes first, so a failed read leaves no
// clone and a later initView keeps its defaults.
void ModelGrid3d::cloneCurrent() {
    delete gGrid3dModelClone;
    gGrid3dModelClone = nullptr;
    int status = 0;
    auto* clone = new ModelGrid3d(path.c_str(), primaryFlag, status);
    if (status != 0) {
        delete clone;
        return;
    }
    clone->indicatorPath = indicatorPath;
    clone->chairMode = chairMode;
    clone->chairFreeze = chairFreeze;
    clone->chairShells = chairShells;
    clone->chairCorner = chairCorner;
    // Just the indices are copied. Slice locations belong to a particular box, and the receiving
    // grid works them out again through storeSlice.
    std::copy(sliceIndex, sliceIndex + 9, clone->sliceIndex);
    std::copy(planar, planar + 3, clone->planar);
    std::copy(planarPosition, planarPosition + 3, clone->planarPosition);
    clone->faultBlockCount = faultBlockCount;
    clone->zoneCount = zoneCount;
    clone->display_ = display_;
    clone->seenLowerIndex_ = seenLowerIndex_;
    clone->seenUpperIndex_ = seenUpperIndex_;
    clone->zoneSwitches = zoneSwitches;
    clone->faultBlockSwitches = faultBlockSwitches;
    // The mode in effect is stored as the built mode, where copyDisplayFromClone looks for it. A
    // request still waiting for a draw is thereby not lost.
    clone->builtMode = modeInEffect();
    clone->opacity = opacity;
    gGrid3dModelClone = clone;
}

// Takes over the clone's display on a grid that may have other dimensions. Without a clone, or
// when called on the clone itself, nothing changes.
void ModelGrid3d::copyDisplayFromClone() {
    const ModelGrid3d* clone = gGrid3dModelClone;
    if (clone == nullptr || clone == this) return;
    for (int axis = 0; axis < 3; ++axis) {
        for (int slot : {axis, axis + 3, axis + 6}) {
            // The clone's index may lie beyond this grid. An upper cut of 80 becomes 50 on an axis
            // of 50 nodes, and the location is then computed from this grid's box.
            storeSlice(slot, axis, std::clamp(clone->sliceIndex[slot], 1, std::max(n[axis], 1)));
        }
        planar[axis] = clone->planar[axis];
        planarPosition[axis] = std::clamp(clone->planarPosition[axis], 1, std::max(n[axis], 1));
    }
    chairMode = clone->chairMode;
    chairFreeze = clone->chairFreeze;
    chairShells = clone->chairShells;
    chairCorner = clone->chairCorner;
    PropertyDisplayState& s = display_;
    const PropertyDisplayState& c = clone->display_;
    s.levels = c.levels;
    s.labels = c.labels;
    s.lowerValue = c.lowerValue;
    s.upperValue = c.upperValue;
    s.lowerIndex = c.lowerIndex;
    s.upperIndex = c.upperIndex;
    s.colorStart = c.colorStart;
    s.colorStep = c.colorStep;
    // The seen indices are set to the copied ones; otherwise the next range notice in changed
    // would take the difference for an index change and overwrite the copied bounds with level
    // values.
    seenLowerIndex_ = s.lowerIndex;
    seenUpperIndex_ = s.upperIndex;
    // The table is read again by name instead of being copied. This also sets colorsDirty, which
    // is why the flag is absent from the list at the end.
    loadColorTable(c.colorFile.empty() ? std::string(defaultsNameOf(seismic)) : c.colorFile);
    opacity = clone->opacity;
    indicatorPath = clone->indicatorPath;
    requestedMode = clone->builtMode;
    // Volumetric rendering is refused while an indicator grid is present, as in setRenderMode.
    // Without a request the next draw keeps the mode already built.
    if (requestedMode == kGrid3dVolumetric && hasIndicatorGrid()) requestedMode = kGrid3dNoMode;
    slicesDirty = rangeDirty = opacityDirty = 1;
}

// Puts mode, planes and opacity back to their starting values. With rebuild 0 the existing menu
// items are adjusted in place, and otherwise the 3D GRID menu is built anew; the adjustment
// applies only to the grid on display, not to a clone.
void ModelGrid3d::resetRenderMode(int rebuild) {
    requestedMode = seismic ? kGrid3dSlicesOnly : kGrid3dCubes;
    for (int axis = 0; axis < 3; ++axis) {
        planar[axis] = seismic;
        planarPosition[axis] = n[axis] / 2 + 1;
    }
    opacity = 0.5f;
    slicesDirty = rangeDirty = opacityDirty = 1;
    if (this == gGrid3dModel) {
        // Plane picking ends with the reset; the left button drags the cuts again.
        gGridPlanePick = 0;
        if (!rebuild) {
            command_support::setToggleByLabel(kGrid3dMenu, " Planar slice picking", 0);
            for (int axis = 0; axis < 3; ++axis) setGrid3dPlaneSlider(axis);
        }
    }
    if (rebuild) rebuildMenu(kGrid3dMenu);
}

void ModelGrid3d::resetDisplay() {
    resetRenderMode(0);
    chairMode = 0;
    chairShells = 0;
    chairCorner = -1;
    chairFreeze = 1;
    for (int axis = 0; axis < 3; ++axis) {
        storeSlice(axis, axis, 1);
        storeSlice(axis + 3, axis, n[axis]);
        storeSlice(axis + 6, axis, n[axis] / 2 + 1);
    }
    // Set before resetColorTable, because the spreading of the colours counts the classes by this
    // flag.
    display_.continuous = seismic ? 1 : 0;
    continuousPerMode[0] = 0;
    resetColorTable();
    // The indices are reset here because resetLevelRange sets them only for stepped colours; with
    // continuous colours it resets the values and copies the indices as it finds them.
    display_.lowerIndex = 0;
    display_.upperIndex = display_.levelCount() + 1;
    resetLevelRange();
    showAllZonesAndBlocks();
    slicesDirty = rangeDirty = opacityDirty = colorsDirty = 1;
    gSliceTargetPrimary = 1;
    for (int menu : {kManipulateMenu, kZoneMenu, kColorMenu}) rebuildMenu(menu);
}

void ModelGrid3d::resetSliceIndices() {
    for (int axis = 0; axis < 3; ++axis) {
        storeSlice(axis, axis, 1);
        storeSlice(axis + 3, axis, n[axis]);
        storeSlice(axis + 6, axis, n[axis] / 2);
    }
    markSlicesChanged(1, 1);
    rebuildMenu(kManipulateMenu);
}

// This setter and the two after it ignore an axis outside 0 to 2 and store the index unchecked.
// They do not set slicesDirty, so the caller marks the change once it has stored its cuts.
void ModelGrid3d::setSliceMinIndex(int axis, int index) {
    if (axis >= 0 && axis < 3) storeSlice(axis, axis, index);
}
void ModelGrid3d::setSliceMaxIndex(int axis, int index) {
    if (axis >= 0 && axis < 3) storeSlice(axis + 3, axis, index);
}
void ModelGrid3d::setChairSliceIndex(int axis, int index) {
    if (axis >= 0 && axis < 3) storeSlice(axis + 6, axis, index);
}

// ---- levels ----------------------------------------------------------------------------------

void ModelGrid3d::spreadLevelColors() {
    // Stepped levels need one colour more than there are levels, for the class above the last one:
    // 10 levels spread 11 colours, while continuous colouring spreads 10, one per level.
    const int count = display_.levelCount();
    int step = 1, start = 1;
    spreadColors(display_.continuous ? count : count + 1, kColorTableSize, &step, &start);
    display_.colorStep = step;
    display_.colorStart = start;
}

void ModelGrid3d::computeLevels() {
    std::vector<double>& levels = display_.levels;
    levels.clear();
    const double low = gridMinimum, high = gridMaximum;
    if (display_.continuous) {
        // The maximum itself is not a level: the open top class holds it.
        for (int i = 0; i < kGrid3dMaxLevels; ++i) levels.push_back(low + (high - low) / kGrid3dMaxLevels * i);
    } else {
        // The nice levels may exceed the limit. The surplus is cut from the top, because
        // applyColors has fixed arrays of kGrid3dMaxLevels + 1 entries.
        computeNiceLevels(low, high, kGrid3dMaxLevels, levels);
        if (static_cast<int>(levels.size()) > kGrid3dMaxLevels) levels.resize(kGrid3dMaxLevels);
    }
}

// Installs levels together with all that depends on them. Levels handed in are accepted for a
// secondary, non-seismic grid; in other cases they are computed from the value range unless
// explicitLevels is set.
void ModelGrid3d::setLevels(const std::vector<double>& values, const RgbColor* table, const std::string& colorFile,
                            int start, int step) {
    display_.levels.clear();
    display_.levelCopy.clear();
    bool taken = false;
    if (!primaryFlag && !seismic && !values.empty()) {
        std::vector<double> kept = values;
        if (static_cast<int>(kept.size()) > kGrid3dMaxLevels) {
            char text[160];
            std::snprintf(text, sizeof text, "Warning: %d levels~cut to the first %d.", static_cast<int>(kept.size()),
                          kGrid3dMaxLevels);
            postMessage(2, text, 3);
            kept.resize(kGrid3dMaxLevels);
        }
        display_.levels = kept;
        // A null table leaves the present colours in place, while the file name, start and step
        // are still taken over.
        if (table != nullptr) setColorTable(table);
        display_.colorFile = colorFile;
        display_.colorStart = start;
        display_.colorStep = step;
        taken = true;
    }
    if (!taken && !display_.explicitLevels) {
        computeLevels();
        spreadLevelColors();
    }
    display_.labels = makeLevelLabels(display_.levels);
    display_.levelCopy = display_.levels;
    display_.ownLevels = display_.levels;
    saveInitialLevels();
    // Has to follow the final level list, since the open upper end is stored as the index
    // levelCount() + 1.
    resetLevelRange();
    colorsDirty = 1;
}

// Changes the level values and their labels only. The shown range, the colour start and step and
// the saved initial levels stay as they were, unlike in setLevels.
void ModelGrid3d::setLevelValues(const std::vector<double>& values) {
    display_.levels = values;
    if (static_cast<int>(display_.levels.size()) > kGrid3dMaxLevels) display_.levels.resize(kGrid3dMaxLevels);
    display_.labels = makeLevelLabels(display_.levels);
    colorsDirty = 1;
}

void ModelGrid3d::saveInitialLevels() {
    display_.savedLevels = display_.levels;
    display_.initialContinuous = display_.continuous;
}

// ---- colours ---------------------------------------------------------------------------------

void ModelGrid3d::loadColorTable(const std::string& name) {
    // The grid's own kind picks the table, but the names "seisdefaults" and "propdefaults"
    // override it. Both of these and an empty name are then loaded and remembered as "defaults".
    int colorKind = seismic ? kColorKindSeismic : kColorKindProperty;
    std::string used = name;
    if (name == "seisdefaults" || name == "propdefaults") {
        colorKind = name == "seisdefaults" ? kColorKindSeismic : kColorKindProperty;
        used = "defaults";
    } else if (name.empty()) {
        used = "defaults";
    }
    int status = 0;
    loadColorFile(colorKind, used, display_.colorTable, kColorTableSize, status);
    // A file read is named by its full path, which still reaches it after a change of
    // directory.
    if (status == 0) used = makeModelFullPath(used.c_str());
    // With a status above 1 the earlier file name is kept, so the state does not name a file that
    // was not taken.
    if (status <= 1) display_.colorFile = used;
    colorsDirty = 1;
}

void ModelGrid3d::setColorTable(const RgbColor table[kColorTableSize]) {
    std::copy(table, table + kColorTableSize, display_.colorTable);
    colorsDirty = 1;
}

void ModelGrid3d::setColorFileName(const std::string& name) { display_.colorFile = name; }

void ModelGrid3d::resetColorTable() {
    loadColorTable(defaultsNameOf(seismic));
    spreadLevelColors();
    colorsDirty = 1;
}

std::vector<RgbColor> ModelGrid3d::levelColors() const {
    std::vector<RgbColor> colors;
    const int count = display_.levelCount();
    for (int i = 0; i <= count; ++i) {
        // The start counts from 1. Step 3 and start 2 pick entries 1, 4 and 7 for the first three
        // classes, wrapping round at the table's end. A negative step can give a negative
        // remainder, which the next line brings back into the table.
        int index = (i * display_.colorStep + display_.colorStart - 1) % kColorTableSize;
        if (index < 0) index += kColorTableSize;
        colors.push_back(display_.colorTable[index]);
    }
    return colors;
}

// Passes levels and colours to the renderer's lookup table. The stepped branch also drops the
// volume and the isosurfaces, so this has to run before buildRenderer makes them, which is the
// order draw keeps.
void ModelGrid3d::applyColors() {
    const std::vector<RgbColor> colors = levelColors();
    // The count is capped to the size of the two arrays below, whose extra place holds the class
    // above the last level.
    const int count = std::min(display_.levelCount(), kGrid3dMaxLevels);
    float values[kGrid3dMaxLevels + 1];
    int rgb[3 * (kGrid3dMaxLevels + 1)];
    for (int i = 0; i < count; ++i) values[i] = static_cast<float>(display_.levels[i]);
    for (int i = 0; i <= count; ++i) {
        rgb[3 * i] = colors[i].red;
        rgb[3 * i + 1] = colors[i].green;
        rgb[3 * i + 2] = colors[i].blue;
    }
    // Without levels continuous colouring has nothing to run between, so an empty list falls to
    // the stepped branch and gives a single class covering all values.
    if (display_.continuous && count > 0) {
        renderer->colors.reset();
        renderer->colorLut.setContinuous(values, rgb, count);
    } else {
        // Closes the top class with infinity. Levels 10 and 20 give the limits 10, 20 and infinity
        // with three colours.
        values[count] = static_cast<float>(HUGE_VAL);
        renderer->colors.reset();
        renderer->volume.reset();
        renderer->isoSurfaces.reset();
        renderer->colorLut.setStepped(values, rgb, count + 1);
    }
    colorsDirty = 0;
}

RgbColor ModelGrid3d::colorOfValue(double value) const {
    int r = 0, g = 0, b = 0;
    // Answers from the renderer's table, so colours changed since the last applyColors do not show
    // here yet.
    renderer->colorLut.colorOf(static_cast<float>(value), &r, &g, &b);
    return RgbColor{r, g, b};
}

// ---- range -----------------------------------------------------------------------------------

void ModelGrid3d::storeLevelIndex(int index, int& storedIndex, int& seenIndex, double& value) {
    const int count = display_.levelCount();
    // Index 0 and index count + 1 stand for the open ends. With 5 levels, 0 gives minus infinity,
    // 3 gives levels[2] and 6 gives plus infinity.
    index = std::clamp(index, 0, count + 1);
    if (storedIndex != index) rangeDirty = 1;
    // Recording the index as seen tells changed that its value is already in place.
    storedIndex = seenIndex = index;
    value = index == 0 ? -HUGE_VAL : index == count + 1 ? HUGE_VAL : display_.levels[index - 1];
}

void ModelGrid3d::setLowerLevelIndex(int index) {
    storeLevelIndex(index, display_.lowerIndex, seenLowerIndex_, display_.lowerValue);
}

void ModelGrid3d::setUpperLevelIndex(int index) {
    storeLevelIndex(index, display_.upperIndex, seenUpperIndex_, display_.upperValue);
}

bool isAtGridValue(double bound, double gridValue) {
    if (std::isinf(bound) || std::isinf(gridValue)) return bound == gridValue;
    if (isNearlyEqual(bound, gridValue)) return true;
    constexpr double kLargestFloat = 3.4028234663852886e38;
    // Converting a double beyond the range of float is undefined in C++, so such values are turned
    // away before the casts.
    if (std::fabs(bound) > kLargestFloat || std::fabs(gridValue) > kLargestFloat) return false;
    return static_cast<float>(bound) == static_cast<float>(gridValue);
}

namespace {

// The stored form of a shown bound: an infinity for a value at the grid's end.
double boundOf(double value, double stored, double end, double infinity) {
    // On a grid from 0 to 100 an upper bound of 100 is stored as infinity, so rounding cannot
    // exclude the cells at the very end, while 80 stays 80.
    if (value == infinity || isAtGridValue(value, end)) return infinity;
    // A value nearly equal to the stored one keeps the stored number, so handing a shown bound
    // back does not mark the range as changed.
    if (std::isfinite(stored) && isNearlyEqual(stored, value)) return stored;
    return value;
}

}  // namespace

void ModelGrid3d::setLowerValue(double value) {
    const double stored = boundOf(value, display_.lowerValue, gridMinimum, -HUGE_VAL);
    if (stored != display_.lowerValue) rangeDirty = 1;
    display_.lowerValue = stored;
}

void ModelGrid3d::setUpperValue(double value) {
    const double stored = boundOf(value, display_.upperValue, gridMaximum, HUGE_VAL);
    if (stored != display_.upperValue) rangeDirty = 1;
    display_.upperValue = stored;
}

double ModelGrid3d::displayMin() const {
    // Turns the open end back into the grid's real minimum, for callers that need a finite number;
    // displayMax does the same at the top.
    return display_.lowerValue == -HUGE_VAL ? gridMinimum : display_.lowerValue;
}

double ModelGrid3d::displayMax() const {
    return display_.upperValue == HUGE_VAL ? gridMaximum : display_.upperValue;
}

void ModelGrid3d::resetLevelRange() {
    if (display_.continuous) {
        // The grid's own ends pass through boundOf and are therefore stored as infinities, the
        // same open range as in the stepped branch.
        setLowerValue(gridMinimum);
        setUpperValue(gridMaximum);
    } else {
        display_.lowerIndex = 0;
        display_.lowerValue = -HUGE_VAL;
        display_.upperIndex = display_.levelCount() + 1;
        display_.upperValue = HUGE_VAL;
    }
    seenLowerIndex_ = display_.lowerIndex;
    seenUpperIndex_ = display_.upperIndex;
    display_.isoSurfaceSide = 1;
    rangeDirty = 1;
}

void ModelGrid3d::setIsoSurfaceSide(int side) {
    if (display_.isoSurfaceSide != side) rangeDirty = 1;
    display_.isoSurfaceSide = side;
}

// Only cubes remember the flag for later builds. In the other modes it changes the display state
// alone, and the next buildRenderer returns to that mode's own remembered flag.
void ModelGrid3d::setContinuousColors(int flag) {
    display_.continuous = flag;
    if (modeInEffect() == kGrid3dCubes && continuousPerMode[0] != flag) {
        continuousPerMode[0] = flag;
        rangeDirty = colorsDirty = 1;
    }
}

void ModelGrid3d::applyLevelRange() {
    Lut& lut = renderer->colorLut;
    lut.lower = static_cast<float>(display_.lowerValue);
    lut.upper = static_cast<float>(display_.upperValue);
    lut.invert = display_.isoSurfaceSide == 0;
    // The alpha entries are made from the two bounds and the side, so they are rebuilt after all
    // three are set. Side 0 inverts the range and shows what lies outside it.
    lut.rebuildAlpha();
    rangeDirty = 0;
}

void ModelGrid3d::changed(int what) {
    // The property set wrote the state directly: index changes bring their values, value
    // changes take their stored form.
    if (what & kPropertyRangeChanged) {
        // A moved index takes precedence: it replaces whatever value was written beside it. The
        // value counts when the index is still the one last seen.
        if (display_.lowerIndex != seenLowerIndex_) setLowerLevelIndex(display_.lowerIndex);
        else setLowerValue(display_.lowerValue);
        if (display_.upperIndex != seenUpperIndex_) setUpperLevelIndex(display_.upperIndex);
        else setUpperValue(display_.upperValue);
        rangeDirty = 1;
    }
    if (what & kPropertyLevelsChanged) {
        // The list may have been written at any length, so the limit the renderer arrays need is
        // applied again before the copy is taken.
        if (static_cast<int>(display_.levels.size()) > kGrid3dMaxLevels) display_.levels.resize(kGrid3dMaxLevels);
        display_.levelCopy = display_.levels;
        colorsDirty = rangeDirty = 1;
    }
    if (what & kPropertyContinuousChanged) setContinuousColors(display_.continuous);
    if (what & kPropertyColorsChanged) colorsDirty = 1;
}

std::string ModelGrid3d::fileLabel() const { return getBaseName(path); }

// ---- rendering -------------------------------------------------------------------------------

bool ModelGrid3d::hasIndicatorGrid() const { return renderer && renderer->indicator != nullptr; }

// Records a request that the next draw carries out; nothing is built here. The result is 0, with
// the state untouched, when volumetric rendering is refused because of an indicator grid.
int ModelGrid3d::setRenderMode(int mode) {
    if (mode == kGrid3dVolumetric && hasIndicatorGrid()) return 0;
    requestedMode = mode;
    if (mode == kGrid3dVolumetric) opacityDirty = 1;
    gSceneSwitches.grid3dRenderMode = requestedMode;
    return 1;
}

// Reports the choice without applying it. Any other popup result leaves mode as the caller set it
// and returns 0.
int ModelGrid3d::chooseRenderMode(int& mode) {
    PopupMenu* menu = popupCreate("3-D grid rendering:");
    // The mode in effect shows its check.
    menu->multiSelect = 1;
    const int current = modeInEffect();
    popupAddItem(menu, "    Cubes", current == kGrid3dCubes, 1);
    popupAddItem(menu, "    Isosurfaces", current == kGrid3dIsoSurfaces, 2);
    popupAddItem(menu, "    Volumetric", current == kGrid3dVolumetric, 3);
    popupAddItem(menu, "---", -1, -100);
    popupAddItem(menu, "    No volume rendering", current == kGrid3dSlicesOnly, 4);
    const int key = popupRun(menu, getCursorPositionNow(0), getCursorPositionNow(1));
    popupFree(menu);
    switch (key) {
    case 1: mode = kGrid3dCubes; return 1;
    case 2: mode = kGrid3dIsoSurfaces; return 1;
    case 3: mode = kGrid3dVolumetric; return 1;
    case 4: mode = kGrid3dSlicesOnly; return 1;
    default: return 0;
    }
}

void ModelGrid3d::buildRenderer(int mode) {
    // Setting requestedMode to kGrid3dNoMode in the cases below marks the request as done, so
    // later frames draw what exists. Slices only keeps its request, and draw then comes back here
    // every frame, with nothing to build.
    builtMode = mode;
    applyLevelRange();
    // Each mode colours continuously or not by its own remembered flag; colours made for
    // the other flag are made again before the mode's objects are built from them.
    auto takeContinuous = [this](int flag) {
        if (display_.continuous == flag) return;
        display_.continuous = flag;
        // The colours come first and the range second, both before the textures or surfaces are
        // made from them.
        applyColors();
        applyLevelRange();
    };
    switch (mode) {
    case kGrid3dCubes:
        renderer->voxelBlocks = true;
        takeContinuous(continuousPerMode[0]);
        requestedMode = kGrid3dNoMode;
        break;
    case kGrid3dVolumetric:
        takeContinuous(continuousPerMode[1]);
        renderer->createVolumeTextures();
        opacityDirty = 1;
        requestedMode = kGrid3dNoMode;
        break;
    case kGrid3dIsoSurfaces:
        takeContinuous(continuousPerMode[2]);
        renderer->buildIsoSurfaces();
        requestedMode = kGrid3dNoMode;
        break;
    default:
        break;  // slices only: nothing to build, the request stays
    }
    gSceneSwitches.grid3dRenderMode = requestedMode;
    gSceneSwitches.grid3dBuiltMode = builtMode;
}

// Called with the mode built before, so that the old volume or surfaces do not remain beside the
// new ones. Cubes are merely a switch in the renderer and have no object to free.
void ModelGrid3d::dropRenderer(int mode) {
    switch (mode) {
    case kGrid3dCubes: renderer->voxelBlocks = false; break;
    case kGrid3dVolumetric: renderer->volume.reset(); break;
    case kGrid3dIsoSurfaces: renderer->isoSurfaces.reset(); break;
    default: break;
    }
}

void ModelGrid3d::applySlices() {
    CutBox& cut = renderer->cutBox;
    // Converts the cuts from counting at 1 to counting at 0 and pairs them by axis. Lower and
    // upper x cuts of 1 and 50 become the range 0 to 49.
    const int32_t limits[6] = {sliceIndex[0] - 1, sliceIndex[3] - 1, sliceIndex[1] - 1,
                               sliceIndex[4] - 1, sliceIndex[2] - 1, sliceIndex[5] - 1};
    cut.setRanges(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
    if (chairMode) {
        // An unfrozen chair follows the window: its corner is read again from the window being
        // drawn. A frozen one keeps the last corner, and a corner of -1, meaning none chosen yet,
        // is drawn as corner 0.
        if (!chairFreeze) {
            const WindowRecord* record = getWindowRecord(getCurrentModelWindowId());
            if (record != nullptr) chairCorner = getChairOctantMask(*record);
        }
        cut.mode = chairShells ? 0 : 1;
        cut.clampCorner(chairCorner < 0 ? 0 : chairCorner);
        // The chair planes are held inside the cut box. std::clamp requires that each lower cut is
        // not above its upper one.
        cut.ci = std::clamp(sliceIndex[6] - 1, limits[0], limits[1]);
        cut.cj = std::clamp(sliceIndex[7] - 1, limits[2], limits[3]);
        cut.ck = std::clamp(sliceIndex[8] - 1, limits[4], limits[5]);
        cut.newStamp();
    } else if (cut.corner != kNoCutCorner) {
        cut.corner = kNoCutCorner;
        cut.newStamp();
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (planar[axis]) {
            const int index = planarPosition[axis] - 1;
            if (axis == 0) renderer->setXSlice(index);
            else if (axis == 1) renderer->setYSlice(index);
            else renderer->setZSlice(index);
        } else {
            std::unique_ptr<TextureStack>& slice =
                axis == 0 ? renderer->xSlice : axis == 1 ? renderer->ySlice : renderer->zSlice;
            // An axis whose plane is switched off gives up its slice textures; they are made again
            // when the plane is switched on.
            slice.reset();
        }
    }
    slicesDirty = 0;
}

// draw builds only on a request, so the mode already built is requested again.
void ModelGrid3d::requestRebuild() {
    // A pending request stands: it builds everything anyway.
    if (requestedMode == kGrid3dNoMode) requestedMode = builtMode;
    slicesDirty = rangeDirty = opacityDirty = colorsDirty = 1;
}

// Changes made elsewhere gather in the dirty flags and reach the renderer here, where the GL
// context is in use. The order is colours, mode, slices, range and opacity, because building a
// mode uses the colours.
void ModelGrid3d::draw(int windowId) {
    // The renderer works in world coordinates.
    std::optional<WorldCoordinatesScope> world(std::in_place);
    setupModelProjection(windowId, 0, 0);
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
                 GL_POLYGON_BIT);
    if (colorsDirty) applyColors();
    if (requestedMode != kGrid3dNoMode) {
        dropRenderer(builtMode);
        buildRenderer(requestedMode);
        // buildRenderer has already applied the range, so a second pass this frame is spared.
        rangeDirty = 0;
    }
    // An unfrozen chair is worked out on every draw, even with clean flags, because its corner
    // depends on the window.
    if (slicesDirty || (chairMode && !chairFreeze)) applySlices();
    if (rangeDirty) applyLevelRange();
    // In other modes the flag stays set, so a new opacity waits until a volume is built.
    if (opacityDirty && builtMode == kGrid3dVolumetric) {
        renderer->transparency = opacity;
        opacityDirty = 0;
    }
    // Isosurfaces are shaded as the faces model is: " Smooth shading" off draws them flat.
    renderer->smoothIsoSurfaces = gLighting.gouraudShading != 0;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // With a depth unit the renderer draws z negated, so a centre at depth 1500 appears at -1500
    // and needs +1500 to reach the origin. Otherwise the centre is subtracted as for x and y.
    const double zShift = isDepthZUnit() ? gModelBounds.center[2] : -gModelBounds.center[2];
    glTranslated(-gModelBounds.center[0], -gModelBounds.center[1], zShift);
    renderer->render();
    drawn = 1;
    glPopMatrix();
    if (gDisplaySettings.volumetrics && builtMode != kGrid3dVolumetric) enclosedVolume = renderer->enclosedVolume();
    glPopAttrib();
    // The world scope has to end before the projection is set up again, so that what is drawn next
    // gets the coordinates in force outside it. This is why the scope is held in an optional.
    world.reset();
    setupModelProjection(windowId, 0, 1);
}

int ModelGrid3d::intersectRay(const double point[3], const double towards[3], double hit[3], double& distance) {
    double ray[3] = {towards[0] - point[0], towards[1] - point[1], towards[2] - point[2]};
    const double length = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    // Two equal points give no direction; the ray then runs along positive z instead of dividing
    // by zero.
    if (length == 0.0) {
        ray[0] = ray[1] = 0.0;
        ray[2] = 1.0;
    } else {
        for (double& c : ray) c /= length;
    }
    // The renderer takes the ray as it draws the grid, z negated for a downward z unit (it
    // undoes that itself); the world's ray would miss a depth grid or meet it mirrored.
    const double zSign = renderer->zUnit.isDownward() ? -1.0 : 1.0;
    const double drawnPoint[3] = {point[0], point[1], zSign * point[2]};
    const double drawnRay[3] = {ray[0], ray[1], zSign * ray[2]};
    const double t = renderer->pick(drawnPoint, drawnRay);
    if (t == HUGE_VAL) return 0;
    // The ray has unit length and the sign change of z keeps lengths, so t also holds for the
    // unflipped ray. From z 10 towards z 110 a t of 25 gives a hit at z 35. A miss returns earlier
    // and leaves hit and distance unwritten.
    for (int i = 0; i < 3; ++i) hit[i] = point[i] + t * ray[i];
    distance = t;
    return 1;
}

void ModelGrid3d::indexToScene(const double centre[3], double out[16]) const {
    // Positions 0, 5, 10 and 15 are the diagonal, so the matrix starts as the identity, and that
    // is also the answer without a renderer.
    for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (!renderer) return;
    renderer->updateMatrix();
    // Turns the renderer's row by column matrix into the column order OpenGL reads, with the
    // translation at 12 to 14. Subtracting the centre there moves the result to the scene's
    // origin; the bottom row stays 0, 0, 0, 1.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) out[column * 4 + row] = renderer->indexToModel[row][column];
    for (int row = 0; row < 3; ++row) out[12 + row] -= centre[row];
}

// ---- the scene's connections -------------------------------------------------------------------

namespace {

void drawGridLayer(int id) {
    if (gGrid3dModel != nullptr && gGrid3dModel->shownFlag) gGrid3dModel->draw(id);
}

PropertyDisplay* gridPropertyDisplay() { return gGrid3dModel; }

int gridSliceMarkers(GridSliceMarkerSource& out) {
    const ModelGrid3d* grid = gGrid3dModel;
    // Without a grid the result is 0 and out is not filled, so callers have to check the result
    // before reading it.
    if (grid == nullptr) return 0;
    for (int axis = 0; axis < 3; ++axis) {
        out.lower[axis] = grid->sliceLocation[axis];
        out.upper[axis] = grid->sliceLocation[axis + 3];
        out.chair[axis] = grid->sliceLocation[axis + 6];
        out.extentMin[axis] = grid->box[2 * axis];
        out.extentMax[axis] = grid->box[2 * axis + 1];
        out.lowerIndex[axis] = grid->sliceIndex[axis];
        out.upperIndex[axis] = grid->sliceIndex[axis + 3];
        out.nodeCount[axis] = grid->n[axis];
    }
    return 1;
}

// The grid as the animation's sweep target.
class SweepTarget : public GridSweepGrid {
public:
    // The methods of this class use gGrid3dModel without a null check and rely on sweepTarget,
    // which hands the object out only while a grid exists.
    int lowerCut(int axis) const override { return gGrid3dModel->sliceIndex[axis]; }
    int upperCut(int axis) const override { return gGrid3dModel->sliceIndex[axis + 3]; }
    int sliceIndex(int axis) const override { return gGrid3dModel->planarPosition[axis]; }
    void setSliceIndex(int axis, int index) override {
        // Plane positions count from 1, like the cuts; applySlices takes 1 off when it passes them
        // to the renderer.
        gGrid3dModel->planarPosition[axis] = index;
        gGrid3dModel->slicesDirty = 1;
    }
    void setFrontSlice(int axis, int on) override {
        gGrid3dModel->planar[axis] = on;
        gGrid3dModel->slicesDirty = 1;
    }
    void prepareSweepRendering() override { gGrid3dModel->setRenderMode(kGrid3dSlicesOnly); }
    void markSlicesChanged() override { gGrid3dModel->slicesDirty = 1; }
    void showSliceInMenu(int axis, int) override { setGrid3dPlaneSlider(axis); }
};

// One object serves the whole run. It holds no state and looks the grid up at each call, so it
// follows when another grid is loaded.
SweepTarget gSweepTarget;

GridSweepGrid* sweepTarget() { return gGrid3dModel != nullptr ? &gSweepTarget : nullptr; }

// A zone count alone is not enough: the indicator grid has to be loaded as well.
int gridHasZones() { return gGrid3dModel != nullptr && gGrid3dModel->indicatorLoaded && gGrid3dModel->zoneCount > 0; }

void gridZoneColorsChanged() {
    if (gGrid3dModel != nullptr) gGrid3dModel->colorsDirty = 1;
}

// The grid's display for the vue writer (modes as state files number them: 0 for slices only,
// mode + 1 otherwise).
int describeGrid(VueGrid3dState& out) {
    const ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) return 0;
    out.path = grid->fullPath;
    const int mode = grid->modeInEffect();
    // Both slices only and no mode at all are written as 0, which keeps 0 free of any volume mode.
    out.render = mode == kGrid3dSlicesOnly || mode == kGrid3dNoMode ? 0 : mode + 1;
    out.transparency = grid->opacity;
    for (int axis = 0; axis < 3; ++axis) {
        out.lowerIndex[axis] = grid->sliceIndex[axis];
        out.upperIndex[axis] = grid->sliceIndex[axis + 3];
        out.chairIndex[axis] = grid->sliceIndex[axis + 6];
        out.plane[axis] = grid->planar[axis];
        out.planePosition[axis] = grid->planarPosition[axis];
    }
    out.chairMode = grid->chairMode;
    out.chairShells = grid->chairShells;
    out.chairFreeze = grid->chairFreeze;
    out.chairCorner = grid->chairCorner;
    out.indicatorPath = grid->indicatorPath;
    out.zoneShown = grid->zoneSwitches;
    out.blockShown = grid->faultBlockSwitches;
    return 1;
}

}  // namespace

// Connects the grid to the scene, the property set, the animation and the vue writer. It can run
// before a grid is loaded, since the functions installed here test gGrid3dModel themselves.
void installGrid3dModel() {
    gSceneLayers.draw[static_cast<int>(SceneLayer::Grid3d)] = drawGridLayer;
    gSceneLayers.draw[static_cast<int>(SceneLayer::VolumetricGrid3d)] = drawGridLayer;
    // The sources are fetched, changed in one place and stored again, so that those set by other
    // models are kept.
    PropertySources sources = getPropertySources();
    sources.grid = gridPropertyDisplay;
    setPropertySources(sources);
    gGridSliceMarkerProvider = gridSliceMarkers;
    gSweepGridSource = sweepTarget;
    gVueModelSources.describeGrid3d = describeGrid;
    gSceneHooks.grid3dHasZones = gridHasZones;
    gSceneHooks.grid3dZoneColorsChanged = gridZoneColorsChanged;
}

void releaseGrid3dModel() {
    // The clone is left alone, so its display can still be copied to a grid loaded later. Clearing
    // the pointer makes the installed functions answer that there is no grid.
    delete gGrid3dModel;
    gGrid3dModel = nullptr;
    gSceneSwitches.grid3dRenderMode = 0;
    gSceneSwitches.grid3dBuiltMode = 0;
}
