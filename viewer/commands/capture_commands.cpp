// The capture file, volume calculation, distance units, the VRML save and the cursor switch.
#include "viewer/commands/capture_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "model/face_draw.h"
#include "platform/files.h"
#include "model/faces.h"
#include "model/surf.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "data/runtime.h"
#include "scatter/edit_state.h"
#include "scatter/data_saving.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/pick_boxes.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"

namespace {

const char* const kCommentQuestion = "Please enter a comment,~or press <return> for none:";
const char* const kCaptureFileQuestion = "Enter capture file name,~then press <return>:";
const char* const kVrmlNameQuestion = "Please enter VRML file name to~save, then press <return>:";

constexpr int kCaptureMenu = 6;

// The open capture file and its name; both empty while none is open.
struct CaptureFile {
    std::string name;
    FILE* stream = nullptr;
};
CaptureFile gCapture;

void refuse(const char* message) {
    beep();
    postMessage(1, message, 1);
}

void rebuildCaptureMenu() {
    if (!isMenuBuilt(kCaptureMenu)) return;
    initMenu(kCaptureMenu, 0);
    if (gCurrentMenu == kCaptureMenu) showMenu(kCaptureMenu, 0);
}

// The radios of the capture file back to what is open.
void resetCaptureRadio() {
    if (isMenuBuilt(kCaptureMenu)) menuSelectRadio(kCaptureMenu, 0, gCapture.stream != nullptr ? 0 : 1);
    if (gCurrentMenu == kCaptureMenu && isMenuBuilt(kCaptureMenu)) showMenu(kCaptureMenu, 0);
}

// Makes the records just written stand in the file, and says so with done on the prompt
// line; a write that failed (a full disk, a file grown past its limit) is said instead, with
// the file and the reason, in the box and on standard error, never as saved.
void finishCaptureRecords(const char* done) {
    const bool failed = std::fflush(gCapture.stream) != 0 || std::ferror(gCapture.stream) != 0;
    if (!failed) {
        showPrompt(1, done);
        return;
    }
    const int code = errno != 0 ? errno : EIO;
    std::clearerr(gCapture.stream);
    const std::string message =
        "Error writing capture file~\"" + getBaseName(gCapture.name) + "\":~" + std::strerror(code);
    beep();
    sayWriteFailure(message);
    postMessage(1, message.c_str(), 1);
}

// Asks for the comment that heads a saved record; writes it when one was typed.
void writeComment() {
    std::string comment;
    const int answered = promptText(kCommentQuestion, 0, promptLineY(kCommentQuestion), kMenuWindowId, nullptr, 1,
                                    &comment);
    // From here on errno tells why a record could not be written.
    errno = 0;
    if (answered) std::fprintf(gCapture.stream, "# %s\n", comment.c_str());
}

// ---- isosurface polygons ----------------------------------------------------------------------------------

struct PolygonWalk {
    FILE* stream;
    double matrix[16];
    const char* lastPolygon;
};

// The property index of a volume: the id of the property volume it lies in, -1 for none.
int propertyIndexOf(Vol* volume) {
    for (Vol* node = volume; node != nullptr; node = node->parent) {
        const uint32_t type = VolType(node);
        if (type == 13 || type == 14 || type == 15) break;
        if (type == 2) return node->id;
    }
    return -1;
}

int writeIsosurfacePolygon(Face* model, Surf* surface, Vol*, char* polygon, const uint32_t*, const uint16_t*,
                           void* user) {
    PolygonWalk& walk = *static_cast<PolygonWalk*>(user);
    // The visitor hands a polygon as triangles one after another: write it once, whole.
    if (polygon == walk.lastPolygon) return 0;
    walk.lastPolygon = polygon;
    if ((surface->surfaceClass & 0xF) != 2) return 0;
    // Polygon classes 4 to 7 are no isosurface pieces. (Bit 3 of the class byte is the
    // drawing's parity here, a passing state, so it does not choose what is written.)
    if (static_cast<uint8_t>(polygon[0]) & 4) return 0;
    const int lowIndex = propertyIndexOf(FaceVolumeAt(model, surface->volumePair & 0xFFFF));
    const int highIndex = propertyIndexOf(FaceVolumeAt(model, surface->volumePair >> 16));
    int index = lowIndex < 0 ? highIndex : (highIndex < 0 ? lowIndex : std::min(lowIndex, highIndex));
    const std::vector<double>& levels = gPropertySetState.levels;
    const std::string level =
        index >= 0 && index < static_cast<int>(levels.size()) ? formatReal(levels[index], 6) : std::string("none");
    const SurfLayout* layout = &surface->vertices.layout;
    Node* nodes = PolyNodes(polygon, layout);
    const int count = nodes[0].cornersAfter + 1;
    std::fprintf(walk.stream, "%s  \"%s\"  \"%d\"\n", "polygon", level.c_str(), count);
    for (int k = 0; k < count; ++k) {
        const float* xyz = VrtxPoint(nodes[k].vertex);
        double point[3] = {xyz[0], xyz[1], xyz[2]};
        MatrixTransformPoints(walk.matrix, point, 1);
        // Model-local: relative to the model centre, as the other programs that read the
        // capture file take polygons.
        for (int c = 0; c < 3; ++c) point[c] -= gModelBounds.center[c];
        std::fprintf(walk.stream, "%s  %g  %g  %g\n", " ", point[0], point[1], point[2]);
    }
    std::fputs("\n", walk.stream);
    return 0;
}

// ---- data points -------------------------------------------------------------------------------------------

// The record of Z value z of a point in world coordinates (the file's offset added), with
// its property text ("none" without a property column, "1.0E20" for a null value) and its
// line's name (empty for none), by format (x, y, z, property, line id).
void writeDataPointRecord(FILE* stream, const char* format, const ModelData& model, const DataPoint& point, int z) {
    const PointCoordinates& c = *point.coordinates;
    const double zValue = z >= 0 && z < c.zCount ? c.zValues[z].value : kNullReal;
    std::string property = "none";
    if (model.property && model.property->column != kNoColumn) {
        const double value = point.property != nullptr ? point.property->value : kNullReal;
        property = isNullValue(value) ? std::string("1.0E20") : formatReal(value, 6);
    }
    const char* lineId = point.line != nullptr && point.line->name.has() ? point.line->name.get() : "";
    std::fprintf(stream, format, c.x + model.origin[0], c.y + model.origin[1], zValue + model.origin[2],
                 property.c_str(), lineId);
}

// The path record of a data file, then a record for every shown Z value of every shown
// point of its shown lines that lies within the cut positions of every axis (limits
// included).
void writeDataWithinSlices(FILE* stream, const ModelData& model) {
    std::fprintf(stream, "# %s\n", model.fullPath.c_str());
    const uint32_t shownFlags = kPointInPropertyRange | kPointPassesIdFilters;
    auto inside = [](int axis, double local) {
        return local >= gGridCut.lower[axis] && local <= gGridCut.upper[axis];
    };
    forEachLine(model.lines, [&](DataLine& line) {
        if (!line.shown) return;
        for (DataPoint* point = line.firstPoint(); point != nullptr && !point->isSentinel(); point = point->next) {
            if ((point->flags & shownFlags) != shownFlags || point->coordinates == nullptr) continue;
            const PointCoordinates& c = *point->coordinates;
            if (!inside(0, c.x + model.origin[0] - gModelBounds.center[0]) ||
                !inside(1, c.y + model.origin[1] - gModelBounds.center[1])) {
                continue;
            }
            for (int z = 0; z < c.zCount; ++z) {
                const ZValue& value = c.zValues[z];
                if (value.missing || isNullValue(value.value)) continue;
                if (!inside(2, value.value + model.origin[2] - gModelBounds.center[2])) continue;
                writeDataPointRecord(stream, "ascdatapt   %f  %f  %f  %s  %s\n", model, *point, z);
            }
        }
    });
}

}  // namespace

// ---- the cursor switch ----------------------------------------------------------------------------------

void onCursor3d(int state) { setCursor3dOn(state, 1, 1); }

// ---- the capture file ---------------------------------------------------------------------------------------

namespace {

// The capture file, emptied and kept open to be written into as the captures come. It is put
// in the name's place by the one writer, as every output is (the user's own link followed, the
// mode and access of the file it replaces kept); what stays open is the very file put there:
// the writer's new file through a second descriptor, or, where the writer wrote in place, that
// file opened again without following a link and confirmed to be the one it wrote. Null when
// any step fails; *refusal then says what stands at the name when the writer refused it for
// being no file.
FILE* openCaptureFile(const std::string& path, std::string* refusal, std::string* reason) {
    ReplacingFile output;
    if (!output.open(path)) {
        *refusal = output.refusalText();
        *reason = reasonAfterName(output.failureText(), output.failedPath());
        return nullptr;
    }
    FILE* kept = nullptr;
    if (!output.writesInPlace()) {
        kept = platformDuplicateFile(output.file(), "w");
        if (kept == nullptr) {
            *reason = std::strerror(errno);
            output.abandon();
            return nullptr;
        }
    }
    if (!output.commit()) {
        *reason = reasonAfterName(output.failureText(), output.failedPath());
        if (kept != nullptr) std::fclose(kept);
        return nullptr;
    }
    if (kept != nullptr) return kept;
    PlatformNameInfo written;
    if (!platformNameInfo(output.targetPath(), &written)) return nullptr;
    bool writable = false;
    FILE* reopened = platformOpenTargetFile(output.targetPath(), written, &writable);
    if (reopened != nullptr && !writable) {
        std::fclose(reopened);
        errno = EACCES;
        return nullptr;
    }
    return reopened;
}

}  // namespace

void onSpecifyCaptureFile() {
    if (gCapture.stream != nullptr) {
        refuse("Capture file name is~already specified.");
        resetCaptureRadio();
        return;
    }
    std::string answer;
    const int answered = promptFileName(kCaptureFileQuestion, nullptr, &answer);
    std::optional<std::string> path = answered ? expandEnvPath(answer.c_str()) : std::nullopt;
    // A file read in this run (a data set's, a model's, an overlay's...), or the log, would be
    // emptied at once by the open: refused before anything is asked or written, however the
    // name is spelled. So would a loaded data set's file that was never read (a new set
    // saved since under the name).
    std::string refused = path ? heldFileRefusal(path->c_str()) : std::string();
    if (refused.empty() && path) {
        if (const ModelData* set = findLoadedDataSet(*path, nullptr))
            refused = "Error: " + refusedFileName(path->c_str(), set->filePath()) +
                      " is~loaded as a data set:~choose another name.";
    }
    if (!refused.empty()) {
        resetCaptureRadio();
        refuse(refused.c_str());
        gMenuActionState = -999;
        return;
    }
    if (path && !(checkFileAccess(path->c_str(), "w") & kAccessWrite)) {
        // The radio first: it draws the menu again, which would wipe the error at once.
        resetCaptureRadio();
        reportAccessError(path->c_str(), "w", 1);
        gMenuActionState = -999;
        return;
    }
    if (!path || !confirmOverwrite(*path, gMainWindowId)) {
        resetCaptureRadio();
        clearMessages();
        return;
    }
    std::string refusal;
    std::string reason;
    errno = 0;
    gCapture.stream = openCaptureFile(*path, &refusal, &reason);
    if (gCapture.stream == nullptr) {
        beep();
        const int code = errno;
        // What came to stand at the name since it was checked is said as it is; any other
        // failure with its true reason (a permission as the system says it).
        const std::string name = "\"" + getBaseName(*path) + "\"";
        std::string message = refusal;
        if (message.empty()) {
            if (reason.empty()) reason = std::strerror(code != 0 ? code : EIO);
            message = code == EACCES ? name + "~cannot be opened because~it does not have write~permission!"
                                     : name + "~cannot be opened:~" + reason;
        }
        sayWriteFailure(message);
        postMessage(1, message.c_str(), 1);
        resetCaptureRadio();
        return;
    }
    gCapture.name = *path;
    // Known by what it is from now on: no save, interpolation or load takes it.
    holdFile(HeldFile::Capture, gCapture.stream, *path);
    rebuildCaptureMenu();
}

void onCloseCaptureFile() {
    if (gCapture.stream == nullptr) {
        refuse("No capture file currently~open.");
        return;
    }
    closeCaptureFile();
    rebuildCaptureMenu();
}

void closeCaptureFile() {
    if (gCapture.stream != nullptr) std::fclose(gCapture.stream);
    releaseHeldFile(HeldFile::Capture);
    gCapture.stream = nullptr;
    gCapture.name.clear();
}

int isCaptureFileOpen() { return gCapture.stream != nullptr ? 1 : 0; }

const std::string& captureFileName() { return gCapture.name; }

void onSaveCursorPosition() {
    if (gCapture.stream == nullptr) {
        refuse("Capture file name must~first be specified.");
        return;
    }
    if (!gModelSettings.cursor3d) {
        refuse("Turn on 3D cursor before~saving position.");
        return;
    }
    writeComment();
    std::fprintf(gCapture.stream, "%s  %f  %f  %f\n\n", "3dcursor", gCursor3dPosition[0] + gModelBounds.center[0],
                 gCursor3dPosition[1] + gModelBounds.center[1], gCursor3dPosition[2] + gModelBounds.center[2]);
    finishCaptureRecords("3D cursor position saved.");
}

void onSaveDataPoint() {
    if (gActiveEditFile == nullptr) {
        refuse("Error: no data file~loaded.");
        return;
    }
    if (gCapture.stream == nullptr) {
        refuse("Capture file name must~first be specified.");
        return;
    }
    const DataPoint* point = gDataEditPick.point;
    if (point == nullptr || point->line == nullptr || point->line->owner == nullptr || point->coordinates == nullptr) {
        refuse("Please pick a data point~with right mouse button.");
        return;
    }
    writeComment();
    const ModelData& model = *point->line->owner;
    std::fprintf(gCapture.stream, "# %s\n", model.fullPath.c_str());
    writeDataPointRecord(gCapture.stream, "ascdatapt  %f  %f  %f  %s  %s\n\n", model, *point,
                         point->coordinates->current);
    finishCaptureRecords("Data point position saved.");
}

void onSaveDataWithinSlices() {
    if (gCapture.stream == nullptr) {
        refuse("Capture file name must~first be specified.");
        return;
    }
    writeComment();
    // Without an active data file nothing is written but the comment.
    ModelData* list = dynamic_cast<ModelData*>(gDataFileList);
    if (gActiveEditFile != nullptr && list != nullptr) {
        for (ModelData* model : list->members()) writeDataWithinSlices(gCapture.stream, *model);
        std::fputs("\n", gCapture.stream);
    }
    finishCaptureRecords("All data points within~active region saved.");
}

void onSaveIsosurfacePolygons() {
    if (gFacesModel == nullptr || gGrid2d != nullptr) {
        refuse("This function only active~with faces files.");
        return;
    }
    if (gCapture.stream == nullptr) {
        refuse("Specify capture file name~before using this function.");
        return;
    }
    writeComment();
    PolygonWalk walk{gCapture.stream, {}, nullptr};
    FaceGetMatrix(gFacesModel, walk.matrix);
    FaceVisitVolumes(gFacesModel, nullptr, writeIsosurfacePolygon, &walk);
    finishCaptureRecords("All isosurface polygons~within active region saved.");
}

// ---- volumes and units -------------------------------------------------------------------------------------------

void onVolumeCalculation(int state) {
    const bool faces = gFacesModel != nullptr && gGrid2d == nullptr;
    const bool grid = gGrid3dModel != nullptr;
    if (!faces && !grid) {
        refuse("Volume not available~with this model type.");
        gDisplaySettings.volumetrics = 0;
        if (isMenuBuilt(kCaptureMenu)) {
            initMenu(kCaptureMenu, 0);
            if (gCurrentMenu == kCaptureMenu) showMenu(kCaptureMenu, 0);
        }
        return;
    }
    setVolumeCalculation(state);
    gFrameDrawn = 0;
    redrawModelWindows(gMainWindowId);
    if (!state) return;
    if (faces && (gFacesModel->flags & kFaceHeaderBit3)) {
        postMessage(1, "Volume not available~with converted faces file.", 1);
    } else if (faces && (gFacesModel->flags & kFaceHeaderBit4)) {
        postMessage(1, "Volume not available with~merged faces file.", 1);
    } else if (grid && gGrid3dModel->modeInEffect() == 1) {
        postMessage(1, "Volume not available with~3D grid using volumetric~rendering.", 1);
    }
}

void setVolumeCalculation(int on) {
    gDisplaySettings.volumetrics = on ? 1 : 0;
    OverlayBox& box = gOverlayBoxes[kBoxVolume];
    box.visible = box.baseVisible = on ? 1 : 0;
    // The faces model's volume is measured as its display list is built.
    if (on && gFacesModel != nullptr && gGrid2d == nullptr) setDisplayListRebuild(gMainWindowId, 1);
}

void onVolumeConversionFactor(int, double value, const char*) {
    // Above 0 and within single precision, as a view file takes it back.
    if (!settingRangeRule("volumefactor", value).empty()) {
        showMenuField(6, onVolumeConversionFactor, gModelSettings.volumefactor);
        command_support::refuseOutsideRange("volumefactor", value, "Volume conversion factor");
        return;
    }
    gModelSettings.volumefactor = static_cast<float>(value);
    if (gDisplaySettings.volumetrics) drawVolumeBox(1, gMainWindowId);
    runAfterRedrawHooks();
}

void onDistanceUnits(int, double, const char*) {
    DisplaySettings& d = gDisplaySettings;
    std::string stopped;  // what a length stopped at the end of its range says
    d.volumeunits = d.volumeunits ? 0 : 1;
    if (areModelUnitsKnown()) {
        const double r = getXyToZUnitRatio();
        // A converted length beyond its setting's range stops at the end and says so, as
        // its field does: the view written afterwards must read back.
        auto convert = [&](double& length, const char* key, const char* what) {
            if (length == 1e20 || r <= 0.0) return;
            const double converted = d.volumeunits == 0 ? length / r : length * r;
            const std::string rule = settingRangeRule(key, converted);
            if (!rule.empty()) {
                length = std::clamp(converted, settingRangeMinimum(key), settingRangeMaximum(key));
                stopped = std::string(what) + "~must be " + rule;
                return;
            }
            length = converted;
        };
        convert(d.vecextenddist, "vecextenddist", "Vector extension distance");
        convert(d.interpdist, "interpdist", "Interval distance");
        if (d.wellExtendMode == 1) {
            wellExtensionToPoint(gCursor3dPosition);
        } else if (d.wellExtendMode == 2) {
            wellExtensionAlongLine();
        }
    }
    if (isMenuBuilt(0)) {
        for (int menu : {kCaptureMenu, 19, 17}) initMenu(menu, 0);
        showMenu(gCurrentMenu, 0);
    }
    if (d.curs3dmark1 || d.curs3dmark2) updateMarkDistance();
    gFrameDrawn = 0;
    redrawModelWindows(gMainWindowId);
    // Said after the redraw, whose "Rendering..." would take its place.
    if (!stopped.empty()) command_support::refuse(stopped.c_str(), 1);
}

// ---- VRML ---------------------------------------------------------------------------------------------------------------

std::string vrmlPromptTail() { return locateProgram("gzip").empty() ? ".wrl" : ".wrl.gz"; }

void onSaveVrml() {
    std::string answer;
    const std::string tail = vrmlPromptTail();
    if (!promptFileName(kVrmlNameQuestion, tail.c_str(), &answer)) {
        showPrompt(1, "Save VRML file cancelled.");
        return;
    }
    // The name typed with its ending, in any letter case, is the name given; the writer
    // decides the one file written, as for a script's name.
    const bool typedWhole = answer.size() > 7 && hasExtension(".wrl.gz", answer.c_str());
    saveVrml((typedWhole ? answer : withExtension(answer, ".wrl")).c_str());
}
