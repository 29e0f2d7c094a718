// The vue keywords that act on the loaded models and the scene: the cuts and chair cuts, the
// 3D grid's files, cuts, planes and rendering, the 3D cursor and its marks, the overlay and
// colour files, the titles' places, the colour key, the query programs and the view's own
// switches (slice target, look point, model space, buffers, full screen).
//
// Positions in vue files are absolute model coordinates; the scene keeps cuts, the cursor and
// the marks relative to the model centre. A value out of form or range changes nothing, and
// a keyword whose model is not loaded is passed over.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "data/file_name_text.h"
#include "data/paths.h"
#include "data/space.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "data/strings.h"
#include "model/faces.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/commands/slice_drag.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/sync.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_properties.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_setting_keywords.h"
#include "viewer/state/well_toolbox.h"

namespace {

// ---------------------------------------------------------------------------------------
// Value helpers
// ---------------------------------------------------------------------------------------

std::string firstWord(const std::string& value) {
    const size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    const size_t end = value.find_first_of(" \t\r", start);
    return value.substr(start, end == std::string::npos ? end : end - start);
}

bool sameWord(const std::string& a, const char* b) { return compareNoCase(a.c_str(), b) == 0; }

int primaryType() { return gFileCycle != nullptr ? gFileCycle->primaryType() : 0; }

// The axis of a keyword of an x/y/z family: the character at position at.
int axisOf(const std::string& key, size_t at) { return key[at] - 'x'; }

// A bit triple ("101"): bit i set by a "1" at character i.
bool readBitTriple(const std::string& value, int& mask) {
    const std::string word = firstWord(value);
    if (word.empty()) return false;
    mask = 0;
    for (size_t i = 0; i < word.size() && i < 3; ++i) {
        if (word[i] == '1') mask |= 1 << i;
    }
    return true;
}

ModelGrid3d* primaryGrid() { return gGrid3dModel != nullptr && gGrid3dModel->primaryFlag ? gGrid3dModel : nullptr; }

// ---------------------------------------------------------------------------------------
// Cuts and chair cuts of the scene
// ---------------------------------------------------------------------------------------

// Cuts are plane coordinates while the primary model is an unsliced faces file; otherwise
// node indices of the slicing grid.
bool isCoordinateMode() { return primaryType() == 38 && !gSliceState.unslicedSource.empty(); }

// which: 0 lower, 1 upper, 2 chair.
int* cutIndices(int which) {
    return which == 0 ? gGridCut.lowerIndex : which == 1 ? gGridCut.upperIndex : gGridCut.chairIndex;
}
double* cutPositions(int which) { return which == 0 ? gGridCut.lower : which == 1 ? gGridCut.upper : gGridCut.chair; }

void setCutPosition(int which, int axis, double world) {
    if (which == 0) setSliceMin(axis, world);
    else if (which == 1) setSliceMax(axis, world);
    else setChairSlice(axis, world);
}

// A peer never starts a program here: a cut or chair switch of an unsliced faces model,
// which would run the slicer, is refused from it, and said once per read.
bool refusedAsPeerSlicing(VueReadContext& context) {
    if (context.requester != VueRequester::Peer) return false;
    if (!context.peerCutsRefused) {
        context.peerCutsRefused = 1;
        refuseVueValue("The peer's cuts are not applied:~here they would run~the faces slicer.");
    }
    return true;
}

void noteCutsRead(VueReadContext& context) {
    context.cutsRead = 1;
    markSlicesChanged(1, 1);
}

// Index mode: the cut index of an axis, its position following; a primary 3D grid follows.
void setCutIndex(int which, int axis, int index, VueReadContext& context) {
    cutIndices(which)[axis] = index;
    setCutPosition(which, axis, gDataCutRanges.lower[axis] + (index - 1) * gGridCut.step[axis]);
    if (ModelGrid3d* grid = primaryGrid()) {
        const int clamped = std::clamp(index, 1, std::max(grid->n[axis], 1));
        if (which == 0) grid->setSliceMinIndex(axis, clamped);
        else if (which == 1) grid->setSliceMaxIndex(axis, clamped);
        else grid->setChairSliceIndex(axis, clamped);
        grid->slicesDirty = 1;
    }
    noteCutsRead(context);
}

// "...cutdata": a coordinate, clamped into the model's range on the axis.
void applyCutCoordinate(int which, int axis, const std::string& value, VueReadContext& context) {
    double world = 0.0;
    if (!readVueReal(value, world)) return;
    world = std::clamp(world, gModelBounds.minimum[axis], gModelBounds.maximum[axis]);
    if (isCoordinateMode()) {
        if (isNearlyEqual(world - gModelBounds.center[axis], cutPositions(which)[axis])) return;
        if (refusedAsPeerSlicing(context)) return;
        setCutPosition(which, axis, world);
        noteCutsRead(context);
        return;
    }
    const int count = gGridCut.nodeCount[axis];
    const int index = snapToSliceIndex(world, gModelBounds.minimum[axis], gModelBounds.range[axis], count);
    if (index == cutIndices(which)[axis]) return;
    setCutIndex(which, axis, index, context);
}

// "...cutgrid": a node index, only in index mode. Lower and upper cuts are clamped into
// 1..count; a chair index outside it is refused.
void applyCutIndex(int which, int axis, const std::string& value, VueReadContext& context) {
    int index = 0;
    if (isCoordinateMode() || !readVueInteger(value, index)) return;
    const int count = std::max(gGridCut.nodeCount[axis], 1);
    if (which == 2 && refuseKeywordValueOutside(value, index, 1, count)) return;
    index = std::clamp(index, 1, count);
    if (index == cutIndices(which)[axis]) return;
    setCutIndex(which, axis, index, context);
}

// "xgridnum" ...: the slicing grid's node count of a data-file primary model.
void applyGridCount(int axis, const std::string& value, VueReadContext& context) {
    int count = 0;
    if (primaryType() != 25 || !readVueInteger(value, count) || count < 3 || count > 512) return;
    if (count == gGridCut.nodeCount[axis]) return;
    gGridCut.nodeCount[axis] = count;
    gGridCut.step[axis] = gModelBounds.range[axis] / (count - 1);
    gGridCut.lowerIndex[axis] = 1;
    gGridCut.upperIndex[axis] = count;
    gGridCut.chairIndex[axis] = count / 2;
    setSliceMin(axis, gDataCutRanges.lower[axis]);
    setSliceMax(axis, gDataCutRanges.upper[axis]);
    setChairSlice(axis, gDataCutRanges.lower[axis] + (count / 2 - 1) * gGridCut.step[axis]);
    context.cutsRead = 1;
    markSlicesChanged(0, 0);
}

// The faces model's frozen chair follows the chair freeze.
void setFacesChairFrozen(int frozen) {
    if (gFacesModel == nullptr) return;
    if (frozen) gFacesModel->flags |= kFaceClipReset;
    else gFacesModel->flags &= ~static_cast<unsigned>(kFaceClipReset);
}

// "chairmode", "chairshells", "chairfreeze", "chaircorner".
bool applyChairKeyword(const std::string& key, const std::string& value, VueReadContext& context) {
    int on = 0;
    ModelGrid3d* grid = primaryGrid();
    if (key == "chairmode") {
        if (!readVueSwitch(value, on) || on == gDisplaySettings.chairmode) return true;
        if (isArbitrarySlicingOn() && refusedAsPeerSlicing(context)) return true;
        // The switch acts on the primary model whatever the slicers act on.
        const int savedPrimary = gSliceTargetPrimary, savedGrid = gSliceTargetGrid;
        gSliceTargetPrimary = 1;
        gSliceTargetGrid = grid != nullptr ? 1 : 0;
        setChairMode(on);
        gSliceTargetPrimary = savedPrimary;
        gSliceTargetGrid = savedGrid;
    } else if (key == "chairshells") {
        if (!readVueSwitch(value, on)) return true;
        gDisplaySettings.chairshells = on;
        if (grid != nullptr) grid->chairShells = on;
        markSlicesChanged(1, grid != nullptr ? 1 : 0);
    } else if (key == "chairfreeze") {
        if (!readVueSwitch(value, on)) return true;
        gDisplaySettings.chairfreeze = on;
        if (grid != nullptr) grid->chairFreeze = on;
        setFacesChairFrozen(on);
    } else if (key == "chaircorner") {
        int mask = 0;
        if (!readBitTriple(value, mask)) return true;
        gFacesDisplaySettings.chairCorner = mask;
        if (grid != nullptr) grid->chairCorner = mask;
    } else {
        return false;
    }
    return true;
}

bool applyCutKeyword(const std::string& key, const std::string& value, VueReadContext& context) {
    const size_t n = key.size();
    if (n < 8 || key[0] < 'x' || key[0] > 'z') return false;
    const int axis = axisOf(key, 0);
    const std::string rest = key.substr(1);
    if (rest == "gridnum") {
        applyGridCount(axis, value, context);
    } else if (rest == "mincutdata" || rest == "maxcutdata" || rest == "chaircutdata") {
        applyCutCoordinate(rest[1] == 'i' ? 0 : rest[1] == 'a' ? 1 : 2, axis, value, context);
    } else if (rest == "mincutgrid" || rest == "maxcutgrid" || rest == "chaircutgrid") {
        applyCutIndex(rest[1] == 'i' ? 0 : rest[1] == 'a' ? 1 : 2, axis, value, context);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The 3D grid
// ---------------------------------------------------------------------------------------

// "grd3zone first_last" / "grd3block first_last": groups of 50 counted back from last.
void applyGridSelectionGroup(ModelGrid3d& grid, bool zones, int last, const std::string& value) {
    if (!grid.indicatorLoaded || last < 50) return;
    std::vector<int>& switches = zones ? grid.zoneSwitches : grid.faultBlockSwitches;
    const int count = std::min(static_cast<int>(switches.size()), zones ? grid.zoneCount : grid.faultBlockCount);
    const std::string word = firstWord(value);
    bool changed = false;
    for (size_t i = 0; i < word.size() && i < 50; ++i) {
        const int item = last - 49 + static_cast<int>(i);  // 1-based
        if (item > count) break;
        const int on = word[i] == '1' ? 1 : 0;
        if (switches[static_cast<size_t>(item - 1)] != on) {
            switches[static_cast<size_t>(item - 1)] = on;
            changed = true;
        }
    }
    if (!changed) return;
    if (zones) grid.applyZoneSelection();
    else grid.applyFaultBlockSelection();
}

// "grd3render": 0 none, 1 cubes, 2 volumetric, 3 isosurfaces.
void applyGridRendering(ModelGrid3d& grid, const std::string& value, const VueReadContext& context) {
    int number = 0;
    if (!readVueInteger(value, number) || refuseKeywordValueOutside(value, number, 0, 3)) return;
    const int mode = number == 0 ? kGrid3dSlicesOnly : number - 1;
    if (mode == grid.modeInEffect() && !context.grid3dLoaded) return;
    if (!grid.setRenderMode(mode)) return;
    if ((mode == kGrid3dVolumetric || mode == kGrid3dIsoSurfaces) && !grid.display().continuous) {
        setGridContinuous(grid, 1);
    }
    grid.requestRebuild();
}

// The grid's indicator file: loaded when it differs from the one attached.
void applyIndicatorFile(ModelGrid3d& grid, const std::string& value) {
    const std::string path = readFileNameText(value);
    if (path.empty() || sameWord(path, "null")) return;
    if (grid.indicatorLoaded && isSamePath(path.c_str(), grid.indicatorPath.c_str())) return;
    if (grid.indicatorLoaded && !grid.primaryFlag) grid.dropIndicatorGrid();
    if (grid.loadIndicatorGrid(path.c_str()) != 0) {
        beep();
        reportFailedLoad(withReadersReason("Error: cannot read indicator~grid " + std::string(getBaseName(path.c_str())) + "."),
                         1);
        return;
    }
    grid.requestRebuild();
}

bool applyGridKeyword(const std::string& key, int index, const std::string& value, VueReadContext& context) {
    if (key.compare(0, 4, "grd3") != 0 || key.compare(0, 8, "grd3anim") == 0) return false;
    if (key == "grd3file") {
        const std::string path = readFileNameText(value);
        if (path.empty() || sameWord(path, "null")) return true;
        if (getFileType(path.c_str()) != 6 && getFileType(path.c_str()) != 0) return true;
        if (loadSecondaryFile(path.c_str(), 6, 0) != 0) return true;
        context.grid3dLoaded = 1;
        if (compareVersions(context.version.c_str(), "7.0.1") < 0) applyOldVueGridLoaded(context);
        return true;
    }
    ModelGrid3d* grid = gGrid3dModel;
    if (grid == nullptr) {
        // Known 3D grid keywords without a grid: read and passed over.
        return true;
    }
    int integer = 0;
    double real = 0.0;
    const std::string rest = key.substr(4);
    if (rest == "render") {
        applyGridRendering(*grid, value, context);
    } else if (rest == "trans") {
        if (readVueReal(value, real) && !isNearlyEqual(real, grid->opacity)) {
            grid->opacity = static_cast<float>(real);
            grid->opacityDirty = grid->colorsDirty = 1;
        }
    } else if (rest == "indicatorfile") {
        applyIndicatorFile(*grid, value);
    } else if (rest == "zone" || rest == "block") {
        applyGridSelectionGroup(*grid, rest == "zone", index, value);
    } else if (rest == "chairmode") {
        if (readVueInteger(value, integer) && (integer != 0) != (grid->chairMode != 0)) {
            grid->chairMode = integer != 0 ? 1 : 0;
            grid->slicesDirty = 1;
        }
    } else if (rest == "chairshells" || rest == "chairfreeze") {
        if (readVueSwitch(value, integer)) (rest == "chairshells" ? grid->chairShells : grid->chairFreeze) = integer;
        grid->slicesDirty = 1;
    } else if (rest == "chaircorner") {
        if (readBitTriple(value, integer)) grid->chairCorner = integer;
    } else if (rest == "planepick") {
        if (readVueSwitch(value, integer)) gGridPlanePick = integer;
    } else if (rest.size() >= 6 && rest[0] >= 'x' && rest[0] <= 'z') {
        const int axis = axisOf(rest, 0);
        const std::string what = rest.substr(1);
        const int count = std::max(grid->n[axis], 1);
        if (!readVueInteger(value, integer)) return true;
        if (what == "mincut" || what == "maxcut") {
            const int slot = what == "mincut" ? axis : axis + 3;
            if (integer == grid->sliceIndex[slot]) return true;
            integer = std::clamp(integer, 1, count);
            if (what == "mincut") grid->setSliceMinIndex(axis, integer);
            else grid->setSliceMaxIndex(axis, integer);
            grid->slicesDirty = 1;
        } else if (what == "chaircut") {
            if (refuseKeywordValueOutside(value, integer, 1, count) || integer == grid->sliceIndex[axis + 6]) return true;
            grid->setChairSliceIndex(axis, integer);
            grid->slicesDirty = 1;
        } else if (what == "plane") {
            const int on = integer != 0 ? 1 : 0;
            if (on == grid->planar[axis]) return true;
            grid->planar[axis] = on;
            grid->slicesDirty = 1;
        } else if (what == "planepos") {
            integer = std::clamp(integer, 1, count);
            if (integer == grid->planarPosition[axis]) return true;
            grid->planarPosition[axis] = integer;
            grid->slicesDirty = 1;
        }
    }
    // The older files' grid colour keywords are read and passed over here: the property
    // entries of such files give the grid its colours.
    return true;
}

// ---------------------------------------------------------------------------------------
// The 3D cursor
// ---------------------------------------------------------------------------------------

bool cursorExists() { return gModelSettings.cursor3d != 0; }

bool applyCursorKeyword(const std::string& key, const std::string& value) {
    int on = 0;
    double real = 0.0;
    DisplaySettings& d = gDisplaySettings;
    if (key == "cursor3d") {
        if (readVueSwitch(value, on)) setCursor3dOn(on, 0, 0);
    } else if (key == "cursorcue3d") {
        if (readVueSwitch(value, on)) d.cursorcue3d = on && cursorExists() ? 1 : 0;
    } else if (key == "xcursor3d" || key == "ycursor3d" || key == "zcursor3d") {
        const int axis = axisOf(key, 0);
        if (!readVueReal(value, real)) return true;
        const double local = std::clamp(real, gModelBounds.minimum[axis], gModelBounds.maximum[axis]) - gModelBounds.center[axis];
        if (axis == 0) setCursor3dX(local);
        if (axis == 1) setCursor3dY(local);
        if (axis == 2) setCursor3dZ(local);
        setCursorAxisSlider(axis, cursorShownCoordinate(axis, local));
    } else if (key == "curs3dmark1" || key == "curs3dmark2") {
        if (cursorExists() && readVueSwitch(value, on)) (key[10] == '1' ? d.curs3dmark1 : d.curs3dmark2) = on;
    } else if (key == "curs3dmark1pos" || key == "curs3dmark2pos") {
        double point[3];
        if (!cursorExists() || !readVueReals(value, point, 3)) return true;
        double* mark = key[10] == '1' ? d.curs3dmark1pos : d.curs3dmark2pos;
        for (int axis = 0; axis < 3; ++axis) {
            mark[axis] = std::clamp(point[axis], gModelBounds.minimum[axis], gModelBounds.maximum[axis]) -
                         gModelBounds.center[axis];
        }
        (key[10] == '1' ? d.curs3dmark1 : d.curs3dmark2) = 1;
        // The values measured from the marks follow.
        const double position[3] = {gCursor3dPosition[0], gCursor3dPosition[1], gCursor3dPosition[2]};
        setCursor3dPosition(position);
    } else if (key == "curs3dxytickint") {
        // Their ranges (above 0, up to the model's range) are the table's.
        if (readVueReal(value, real)) d.curs3dxytickint = real;
    } else if (key == "curs3dztickint") {
        if (readVueReal(value, real)) d.curs3dztickint = real;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Overlay and colour files
// ---------------------------------------------------------------------------------------

// A secondary file keyword: loaded when its file type is among the types (an empty list
// takes any).
bool applyOverlayFileKeyword(const std::string& key, const std::string& value) {
    struct OverlayFile {
        const char* key;
        int loadType;
        int types[3];
    };
    static const OverlayFile kFiles[] = {{"annotationfile", 14, {14, -1, -1}}, {"screenannfile", 79, {79, -1, -1}},
                                         {"vfltfile", 101, {101, 96, -1}},     {"plydatafile", 68, {68, 73, 103}},
                                         {"bwdfile", 19, {-1, -1, -1}},        {"binarylinefile", 19, {-1, -1, -1}}};
    for (const OverlayFile& file : kFiles) {
        if (key != file.key) continue;
        const std::string path = readFileNameText(value);
        if (path.empty() || sameWord(path, "null")) return true;
        const int type = getFileType(path.c_str());
        const bool any = file.types[0] == -1;
        // What cannot be read is said before its kind is asked: a device, a pipe or a folder
        // under any name, a missing file or a link loop. A name that does not expand is said
        // by the load; a keyword that takes any kind leaves the file to its reader's words.
        // An annotation file is said in its loader's own words.
        const std::optional<std::string> expanded = expandEnvPath(path.c_str());
        if (!any && expanded && type != 14 && refuseUnreadableLoad(path, *expanded)) return true;
        if (!any && type != file.types[0] && type != file.types[1] && type != file.types[2]) {
            refuseWrongKindLoad(path, file.key);
            return true;
        }
        const int loadType = file.loadType == 101 || file.loadType == 68 ? type : file.loadType;
        loadSecondaryFile(path.c_str(), loadType, 0);
        return true;
    }
    return false;
}

// The colour files of zones, Z, features, time and uniform data. A reversed zone or Z table
// stays reversed with the colours of the file.
bool applyColorFileKeyword(const std::string& key, const std::string& value) {
    int kind = 0;
    if (key == "zonecolorfile") kind = kEditorZone;
    else if (key == "zcolorfile") kind = kEditorZ;
    else if (key == "ftrcolorfile") kind = kEditorFeature;
    else if (key == "timecolorfile") kind = kEditorTime;
    else if (key == "unicolorfile") kind = kEditorUniform;
    else return false;
    std::string name = readFileNameText(value);
    if (name.empty()) return true;
    if (kind == kEditorTime && (gActiveEditFile == nullptr || gSceneHooks.hasTimeColumns == nullptr ||
                                !gSceneHooks.hasTimeColumns(gActiveEditFile))) {
        // No time table is shown: the file is only looked at.
        const std::optional<std::string> expanded = expandEnvPath(name.c_str());
        sayUnusableColorFile(name, expanded ? *expanded : name);
        return true;
    }
    std::string* stored = editorKindFileName(kind);
    int status = 0;
    clearErrors();
    loadColorFile(editorColorTableKind(kind), name, editorKindTable(kind), editorTableSize(kind), status);
    if (status >= 2) {
        beep();
        reportUnreadableColorFile(name);
        return true;
    }
    if (stored != nullptr) *stored = name;
    keepColorFileFullPath(kind, status);
    if (kind == kEditorZone && gDisplaySettings.revzonecolors) reorderColorTable(1);
    if (kind == kEditorZ && gDisplaySettings.revzcolors) reorderColorTable(2);
    setDisplayListRebuild(-1, 1);
    return true;
}

// "fileremove": the loaded secondary file of that path goes, by its file type. The primary
// model is never removed.
void applyFileRemove(const std::string& value) {
    const std::string given = readFileNameText(value);
    if (gFileCycle == nullptr || given.empty()) return;
    const std::optional<std::string> expanded = expandEnvPath(given.c_str());
    if (!expanded) return;
    const std::string& path = *expanded;
    const std::string& directory = gFileCycle->directory();
    const std::string primary = directory.empty() ? gFileCycle->modelFile()
                                                  : joinPath(directory.c_str(), gFileCycle->modelFile().c_str());
    if (isSamePath(path.c_str(), primary.c_str())) return;
    auto same = [&](const std::string& loaded) { return !loaded.empty() && isSamePath(loaded.c_str(), path.c_str()); };
    SecondaryOverlays& o = gSecondaryOverlays;
    DisplaySettings& d = gDisplaySettings;
    switch (getFileType(path.c_str())) {
    case 6:
        if (gGrid3dModel != nullptr && !gGrid3dModel->primaryFlag) {
            if (same(gGrid3dModel->fullPath)) {
                releaseGrid3dModel();
                gPropertySet.refresh();
            }
            setSliceTarget(1, 0);
        }
        break;
    case 14:
        if (same(o.annotationFile)) clearPlanarAnnotation();
        break;
    case 96:
    case 101:
        if (same(o.verticalFaultFile)) {
            freeVerticalFaultOverlay();
            o.verticalFaultFile.clear();
            d.vfaults = 0;
        }
        break;
    case 19:
        unloadWellDisplay();
        o.wellDisplayFile.clear();
        d.bwdon = 0;
        break;
    case 25:
    case 69:
    case 71: {
        if (gDataFileList != nullptr) removeSecondaryDataFile(gDataFileList->findByFileName(path.c_str()));
        break;
    }
    case 68:
    case 73:
    case 103:
        if (same(o.polygonFile)) {
            freePolygonOverlay();
            o.polygonFile.clear();
            d.plydata = 0;
        }
        break;
    default:
        break;
    }
    setDisplayListRebuild(-1, 1);
}

// ---------------------------------------------------------------------------------------
// Screen: titles, colour key, query programs, buffers
// ---------------------------------------------------------------------------------------

bool applyTitleKeyword(const std::string& key, const std::string& value) {
    const int which = key[0] == 'm' ? 0 : 1;
    DisplaySettings& d = gDisplaySettings;
    if (key == "maintitle" || key == "subtitle") {
        std::string text;
        if (!readVueQuoted(value, text)) return true;
        (which == 0 ? gModelTitle : gModelSubTitle) = text;
        placeTitle(which, text, 1, -1, gTitles[which].y);
        // A new title is placed as the SCREEN menu places it, for the window as it is; the
        // sub title follows a main title that changed.
        placeTitlesInWindow();
    } else if (key == "maintitlepos" || key == "subtitlepos") {
        std::string& text = which == 0 ? gModelTitle : gModelSubTitle;
        if (sameWord(firstWord(value), "default")) {
            (which == 0 ? d.maintitleposDefault : d.subtitleposDefault) = 1;
            setMainAndSubTitles(which == 0, which == 1, gModelTitle, gModelSubTitle);
            placeTitlesInWindow();
            return true;
        }
        // Read by the rule of every box's place: a coordinate off the screen is refused and
        // said, the other one still taken.
        int xy[2] = {-1, -1};
        if (!readVueScreenPosition(value, xy[0], xy[1]) || (xy[0] < 0 && xy[1] < 0)) return true;
        if (xy[0] < 0) xy[0] = gTitles[which].x;
        if (xy[1] < 0) xy[1] = gTitles[which].y;
        (which == 0 ? d.maintitleposDefault : d.subtitleposDefault) = 0;
        std::copy(xy, xy + 2, which == 0 ? d.maintitlepos : d.subtitlepos);
        placeTitle(which, text, 0, xy[0], xy[1]);
        placeTitlesInWindow();
    } else {
        return false;
    }
    return true;
}

bool applyColorKeyKeyword(const std::string& key, const std::string& value) {
    WindowRecord* main = getWindowRecord(gMainWindowId);
    int integer = 0;
    if (key == "colorkeyinfo") {
        if (main == nullptr) return true;
        resetInfoLineFlags(*main);
        const std::string word = firstWord(value);
        for (size_t i = 0; i < word.size() && i < static_cast<size_t>(kInfoLineCount); ++i) {
            if (word[i] == '0' || word[i] == '1') main->infoLines[i] = word[i] - '0';
        }
        if (main->colorKeyType >= 0 && main->colorKeyType <= 3) setInfoBoxSize(keyEntryCount(main->colorKeyType), *main);
    } else if (key == "colorkeytype") {
        static const char* const kTypes[] = {"property", "zone", "Z", "feature", "time", "uniform"};
        const std::string word = firstWord(value);
        if (sameWord(word, "off")) {
            setInfoLineFlag(0, gMainWindowId);
            return true;
        }
        int type = sameWord(word, "3dgrid") ? 0 : -1;
        for (int t = 0; t < 6 && type < 0; ++t) {
            if (sameWord(word, kTypes[t])) type = t;
        }
        if (type < 0) {
            refuseKeywordValue(value, "not off, property, 3dgrid, zone, Z, feature, time or uniform");
            return true;
        }
        setInfoBoxFlag(type, gMainWindowId);
        setInfoLineFlag(1, gMainWindowId);
    } else if (key == "colorkeyxpos" || key == "colorkeyypos") {
        const bool x = key[8] == 'x';
        if (main == nullptr || !readVueInteger(value, integer)) return true;
        if (refuseKeywordValueOutside(value, integer, 0, x ? gWorkAreaWidth : gWorkAreaHeight)) return true;
        // The place as the writer gives it: the corner the window shows (in side-by-side
        // stereo, both eyes').
        placeInfoBox(*main, x ? integer : -1, x ? -1 : integer);
    } else {
        return false;
    }
    return true;
}

// "queryproglist": one quoted name and a path per line; the first line without them ends
// the list (its further lines are still read).
void applyQueryProgramList(const std::string& value, int more) {
    clearQueryPrograms();
    std::string line = value;
    bool open = true;
    for (;;) {
        if (open) {
            const size_t first = line.find('"');
            const size_t second = first == std::string::npos ? first : line.find('"', first + 1);
            // The path is the rest of the line: it may hold blanks.
            const std::string path = second == std::string::npos ? std::string() : readFileNameText(line.substr(second + 1));
            if (path.empty()) {
                open = false;
            } else {
                addQueryProgram(line.substr(first + 1, second - first - 1), path, 0);
            }
        }
        if (more != 2) break;
        line.clear();
        more = readVueValueLine(nullptr, line);
        if (more == 0) break;
    }
}

bool applyScreenKeyword(const std::string& key, const std::string& value, int more) {
    int on = 0;
    if (key == "queryproglist") {
        applyQueryProgramList(value, more);
    } else if (key == "queryprog") {
        std::string name;
        if (!readVueQuoted(value, name)) return true;
        selectQueryProgram(nullptr, 0);
        gActiveQueryProgram.clear();
        if (selectQueryProgram(name.c_str(), 1)) selectedQueryProgram(nullptr, &gActiveQueryProgram);
    } else if (key == "doublebuffer") {
        WindowRecord* main = getWindowRecord(gMainWindowId);
        if (main != nullptr && readVueSwitch(value, on) && on != main->doubleBuffered) {
            main->doubleBuffered = on;
            main->needsSetup = 1;
        }
    } else if (key == "fullscreen") {
        // Switched now, or (switching on) once the read lets the window be drawn again.
        if (readVueInteger(value, on) && (on != 0) != (gFullScreen != 0)) switchFullScreen(on != 0);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The view's own switches
// ---------------------------------------------------------------------------------------

bool applyViewKeyword(const std::string& key, const std::string& value, VueReadContext& context) {
    int integer = 0;
    if (key == "manipmenuprimary") {
        if (readVueSwitch(value, integer) && integer != gSliceTargetPrimary) {
            context.sliceTargetChanged = 1;
            context.sliceTarget = integer;
        }
    } else if (key == "welltoolboxquit") {
        if (readVueInteger(value, integer)) stopWellToolbox();
    } else if (key == "vazizera") {
        if (readVueSwitch(value, integer)) setVaZizeraMode(integer);
    } else if (key == "lookpointinit") {
        if (readVueInteger(value, integer) && integer != 0) context.lookPointInit = 1;
    } else if (key == "geospace") {
        // The new frame keeps the current space's units and projection.
        const Space* current = gModelTransform.space();
        const size_t start = value.find_first_not_of(" \t");
        if (start == std::string::npos) return true;
        Space space;
        if (current != nullptr) {
            space = *current;
        } else {
            SpaceReset(&space);
        }
        if (SpaceParse(&space, value.c_str() + start, false) != 0) return true;
        gModelTransform.setup(&space);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Data files: the settings the reader applies to every data file after the read, and the
// file the next keywords act on
// ---------------------------------------------------------------------------------------

bool applyDataFileKeyword(const std::string& key, const std::string& value, VueReadContext& context) {
    double real = 0.0;
    int integer = 0;
    if (key == "datacubefactor") {
        if (readVueReal(value, real) && real >= 0.0 && real <= 100.0) context.pointSizeFactor = static_cast<float>(real);
    } else if (key == "datapointrender" || key == "ellipdipsym") {
        if (readVueSwitch(value, integer)) (key[0] == 'd' ? context.pointDisplay : context.dipDisplay) = integer;
    } else if (key == "dataexpandrange") {
        if (primaryType() == 25 && readVueInteger(value, integer)) context.expandRange = integer;
    } else if (key == "datahilitfile") {
        const std::string path = readFileNameText(value);
        if (gDataFileList != nullptr && !path.empty()) context.highlightFile = path;
    } else if (key == "dataactivefile") {
        const std::string path = readFileNameText(value);
        if (gDataFileList == nullptr || path.empty()) return true;
        if (Model* file = gDataFileList->findByFileName(path.c_str())) setCurrentDataFile(file, 0);
    } else if (key == "scatdatcolors") {
        // Older files apply the word after the read.
        context.colorKeyWord = firstWord(value);
        if (compareVersions(context.version.c_str(), "7.0") >= 0 && gVueApplyHooks.applyColorKeyType != nullptr &&
            !context.colorKeyWord.empty()) {
            gVueApplyHooks.applyColorKeyType(context.colorKeyWord);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------------------

int applyVueModelKeyword(const std::string& key, int index, const std::string& value, int more,
                         VueReadContext& context) {
    if (applyCutKeyword(key, value, context)) return 1;
    if (applyChairKeyword(key, value, context)) return 1;
    if (applyGridKeyword(key, index, value, context)) return 1;
    if (applyCursorKeyword(key, value)) return 1;
    if (applyOverlayFileKeyword(key, value)) return 1;
    if (key == "fileremove") {
        applyFileRemove(value);
        return 1;
    }
    if (applyColorFileKeyword(key, value)) return 1;
    if (applyTitleKeyword(key, value)) return 1;
    if (applyColorKeyKeyword(key, value)) return 1;
    if (applyScreenKeyword(key, value, more)) return 1;
    if (applyDataFileKeyword(key, value, context)) return 1;
    return applyViewKeyword(key, value, context) ? 1 : 0;
}
