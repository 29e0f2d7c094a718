// The WELL POSITIONING commands and the well-path program.
#include "viewer/commands/well_commands.h"
#include "viewer/state/well_toolbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/file_types.h"
#include "data/replacing_file.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "data/sv_alloc.h"
#include "platform/dialogs.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "scatter/column_roles.h"
#include "scatter/data_saving.h"
#include "scatter/id_menus.h"
#include "scatter/model_data.h"
#include "model/model.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/well_extension.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_value_bounds.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

int gWellInterpolation = 0;
WellExtensionState gWellExtension;

// ---------------------------------------------------------------- extension geometry

namespace {

constexpr double kDegrees = 180.0 / M_PI;

// The horizontal angle of a direction: acos(-dy / h), 360 minus it for dx < 0; unset without
// a horizontal length.
double horizontalAngle(double dx, double dy) {
    const double h = std::hypot(dx, dy);
    if (h == 0.0) return kWellUnset;
    const double angle = std::acos(std::max(-1.0, std::min(1.0, -dy / h))) * kDegrees;
    return dx < 0.0 ? 360.0 - angle : angle;
}

// 90 - acos(dz / length) in degrees; unset for a zero length.
double elevation(double dx, double dy, double dz) {
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0) return kWellUnset;
    return 90.0 - std::acos(std::max(-1.0, std::min(1.0, dz / length))) * kDegrees;
}

}  // namespace

WellExtensionGeometry computeWellExtensionToPoint(const std::vector<WellPoint>& line, const WellPoint& target,
                                           const WellDistanceUnits& units) {
    WellExtensionGeometry g;
    if (line.empty()) return g;
    const WellPoint& last = line.back();
    double d[3];
    for (int axis = 0; axis < 3; ++axis) {
        g.start[axis] = last[axis];
        g.end[axis] = target[axis];
        d[axis] = target[axis] - last[axis];
    }
    g.distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (g.distance != 0.0 && units.known) {
        const double r = units.ratio;
        g.distance = units.inZUnits ? std::sqrt(d[2] * d[2] + r * r * (d[0] * d[0] + d[1] * d[1]))
                                    : std::sqrt(d[2] * d[2] / (r * r) + d[0] * d[0] + d[1] * d[1]);
    }
    if (line.size() < 2) return g;
    const WellPoint& before = line[line.size() - 2];
    const double s[3] = {last[0] - before[0], last[1] - before[1], last[2] - before[2]};
    const double segmentAngle = horizontalAngle(s[0], s[1]);
    const double extensionAngle = horizontalAngle(d[0], d[1]);
    if (segmentAngle != kWellUnset && extensionAngle != kWellUnset) {
        double change = std::fmod(segmentAngle + 360.0 - extensionAngle, 360.0);
        if (change > 180.0) change -= 360.0;
        g.azimuthChange = change;
    }
    const double segmentElevation = elevation(s[0], s[1], s[2]);
    const double extensionElevation = elevation(d[0], d[1], d[2]);
    if (segmentElevation != kWellUnset && extensionElevation != kWellUnset)
        g.inclinationChange = extensionElevation - segmentElevation;
    return g;
}

WellExtensionGeometry computeWellExtensionAlongLine(const std::vector<WellPoint>& line, double distance,
                                             const WellDistanceUnits& units) {
    WellExtensionGeometry g;
    if (line.size() < 2) return g;
    const WellPoint& last = line.back();
    const WellPoint& before = line[line.size() - 2];
    double v[3] = {last[0] - before[0], last[1] - before[1], last[2] - before[2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0) return g;
    for (double& c : v) c /= length;
    double b = distance;
    if (distance != 0.0 && units.known) {
        const double r = units.ratio;
        // The segment's inclination in the shown units, then the distance back in data units.
        const double inclination = elevation(v[0], v[1], v[2]) / kDegrees;
        const double a = std::atan(std::tan(inclination) / r);
        const double h = std::cos(a) * distance;
        const double z = std::sin(a) * distance;
        b = units.inZUnits ? std::sqrt(z * z + (h / r) * (h / r)) : std::sqrt((z * r) * (z * r) + h * h);
    }
    for (int axis = 0; axis < 3; ++axis) {
        g.start[axis] = last[axis];
        g.end[axis] = last[axis] + b * v[axis];
    }
    g.azimuthChange = 0.0;
    g.inclinationChange = 0.0;
    g.distance = distance;
    return g;
}

// ---------------------------------------------------------------- the well-path program

std::vector<std::string> wellPathArguments(const std::string& program, const std::string& well,
                                           const std::string& input, const std::string& output, double distance,
                                           const std::string& zField) {
    char number[64];
    std::snprintf(number, sizeof number, "%f", distance);
    return {program, "-l", "-q", "-k", "-e", "-n", well, "-w", input, "-o", output, "-s", "-d", number, "-z", zField};
}

int runWellPathProgram(const std::string& well, const std::string& input, const std::string& output,
                       const std::string& zField, const PlatformPrivateDirectory* folder) {
    const WellDistanceUnits units = currentWellDistanceUnits();
    const double distance = gDisplaySettings.interpdist * (units.known ? units.ratio : 1.0);
    const std::string program = locateProgram(kWellPathProgram);
    // Run in the private folder, the program reads its input by its name there; the output
    // is the user's own name, from where the viewer was started.
    std::string outputGiven = output;
    if (folder != nullptr && !output.empty() && output[0] != '/') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(output, error);
        if (!error) outputGiven = absolute.string();
    }
    const std::vector<std::string> arguments =
        wellPathArguments(program.empty() ? kWellPathProgram : program, well, input, outputGiven, distance, zField);
    // The command line as a user would type it, each value quoted.
    std::string commandLine = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) {
        const bool quoted = i == 6 || i == 8 || i == 10 || i == 15;
        commandLine += quoted ? " \"" + arguments[i] + "\"" : " " + arguments[i];
    }
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n\n", commandLine.c_str());
    logLine(commandLine.c_str());
    if (program.empty()) return kWellPathProgramMissing;
    setCursorShape(20);
    const int code = folder != nullptr ? platformRunProcessIn(program, arguments, folder->descriptor())
                                       : platformRunProcess(program, arguments);
    setCursorShape(0);
    return code;
}

std::string wellPathExitMessage(const std::string& output, int code) {
    const std::string failed = std::string("Quarry: system call to~") + kWellPathProgram + " failed.";
    switch (code) {
        case 0: {
            if (checkFileAccess(output.c_str(), "r") & kAccessRead) return std::string();
            const size_t slash = output.find_last_of('/');
            return "\"" + (slash == std::string::npos ? output : output.substr(slash + 1)) + "\"~cannot be read.";
        }
        case 1: return failed + " File missing~a required X,Y,Z field.";
        case 2: return failed + " File missing~wellid or lineid fields.";
        case 3: return failed + " Error~opening output file.";
        case 4: return failed + " Mixture of~known and unknown units.";
        case 5: return failed + " Error~opening input file.";
        case 6: return failed + " Invalid~azimuth or inclination value.";
        // A missing program is said as such: "system call failed" sends the user hunting
        // through the data file for a fault that is not there.
        case kWellPathProgramMissing:
            return programNotFoundText(kWellPathProgram);
        default: return failed + "\n";
    }
}

bool isControlFileName(const std::string& control, const std::string& output) {
    return isSamePath(control.c_str(), output.c_str()) != 0;
}

std::string loadedOutputRefusal(const std::string& output, const ModelData* set) {
    const std::string asRead = set != nullptr ? set->filePath() : std::string();
    return "Error: Cannot overwrite loaded~data " + refusedFileName(output.c_str(), asRead) + "~with interpolated data.";
}

std::string interpolationInputName(const std::string& extension) {
    return "inputTmp_" + std::to_string(platformProcessId()) + extension;
}

bool makeInterpolationFolder(PlatformPrivateDirectory& folder) {
    const std::string base = gTempDir.empty() ? std::string("/tmp") : gTempDir;
    if (folder.make(base, "inputTmp_" + std::to_string(platformProcessId()) + "_")) return true;
    if (isLogging()) logLinef("Well interpolation: %s", folder.failureText().c_str());
    return false;
}

bool saveInterpolationInput(ModelData* control, const PlatformPrivateDirectory& folder, const std::string& name) {
    // Saved through the folder held (its path in the process's own descriptor table), never
    // through the folder's name in the temporary directory.
    return folder.isOpen() && control->save((folder.heldPath() + "/" + name).c_str(), 0) == kDataOk;
}

// ---------------------------------------------------------------- units

WellDistanceUnits currentWellDistanceUnits() {
    WellDistanceUnits units;
    if (!areModelUnitsKnown()) return units;
    units.known = true;
    units.ratio = getXyToZUnitRatio();
    units.inZUnits = gDisplaySettings.volumeunits == 1;
    return units;
}

std::string wellDistanceUnitsText() {
    const WellDistanceUnits units = currentWellDistanceUnits();
    const Space* space = gModelTransform.space();
    if (!units.known || space == nullptr) return "unknown units";
    return getUnitAbbrev(units.inZUnits ? space->zUnits : space->xyUnits);
}

// ---------------------------------------------------------------- the active file and its well

namespace {

ModelData* activeFile() { return dynamic_cast<ModelData*>(gActiveEditFile); }

bool hasWellIds(const ModelData* file) {
    const bool lineid = file->coordinates != nullptr && file->coordinates->lineid != kNoColumn;
    const bool wellid = file->symbol != nullptr && file->symbol->columns[kSlotWellid] != kNoColumn;
    return lineid || wellid;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

DataLine* findWell(ModelData* file, const std::string& name) {
    if (file == nullptr || file->lines == nullptr || name.empty()) return nullptr;
    return file->lines->find(name.c_str());
}

// The well's points in world coordinates.
std::vector<WellPoint> wellPoints(ModelData* file, DataLine* line) {
    std::vector<WellPoint> points;
    if (line == nullptr) return points;
    for (DataPoint* p = line->firstPoint(); p != nullptr && p != line->endPoint(); p = p->next) {
        if (p->coordinates == nullptr) continue;
        // The shown Z is the first Z value (the "z" column's own value may be absent).
        const PointCoordinates& c = *p->coordinates;
        const double z = c.zValues != nullptr ? c.zValues[0].value : c.z;
        if (c.x == kNullReal || c.y == kNullReal || z == kNullReal) continue;
        points.push_back({c.x + file->origin[0], c.y + file->origin[1], z + file->origin[2]});
    }
    return points;
}

// The toggle of a refused switch shown off again, with its beep and message.
void refuseToggle(MenuToggleCallback toggle, int& setting, const char* message) {
    platformBeep();
    setting = 0;
    showMenuToggle(kMenuWellPositioning, toggle, 0);
    postMessage(1, message, 1);
}

// The refusals the extension toggles and the saved point share; null when there is none.
const char* extensionRefusal(const ModelData* file) {
    if (file == nullptr) return "Error: A data file is not~currently selected.";
    if (!hasWellIds(file)) return "The data file is missing~\"wellid\" or \"lineid\" fields.";
    if (file->coordinates != nullptr && file->coordinates->zCount > 1)
        return "Error: No editing allowed with~multiple Z fields selected.";
    return nullptr;
}

// A copy of the line's last point at a world position, appended to the line as an edit.
bool insertWellPoint(ModelData* file, DataLine* line, const double world[3]) {
    DataPoint* last = line->lastPoint();
    if (last == nullptr || last->coordinates == nullptr) return false;
    DataPoint* point = DataPoint::copyOf(*last, ~0u);
    if (point == nullptr || point->coordinates == nullptr) {
        DataPoint::destroy(point);
        return false;
    }
    point->coordinates->x = world[0] - file->origin[0];
    point->coordinates->y = world[1] - file->origin[1];
    point->coordinates->z = world[2] - file->origin[2];
    if (point->coordinates->zValues != nullptr) {
        point->coordinates->zValues[0].value = point->coordinates->z;
        point->coordinates->zValues[0].missing = 0;
    }
    point->edited = 1;
    line->appendPoint(point);
    if (file->editStatus == 0) file->editStatus = 1;
    file->changeRequests |= 1 | 4;
    return true;
}

void refreshDataMenus() {
    rebuildMenu(kMenuWellPositioning, 1);
    rebuildMenu(kMenuEditData, 1);
    rebuildMenu(kMenuPostData, 1);
}

}  // namespace

namespace {

// The computed extension into the state the well extension box shows.
void showExtension(const WellExtensionGeometry& g) {
    WellExtensionState& w = gWellExtension;
    for (int axis = 0; axis < 3; ++axis) {
        w.bit[axis] = g.start[axis];
        w.target[axis] = g.end[axis];
    }
    w.relativeAzimuth = g.azimuthChange;
    w.relativeInclination = g.inclinationChange;
    w.distance = g.distance;
}

std::vector<WellPoint> chosenWellPoints() {
    ModelData* file = activeFile();
    return wellPoints(file, findWell(file, gDisplaySettings.wellextendid));
}

}  // namespace

bool isWellExtensionOn() {
    const int mode = gDisplaySettings.wellExtendMode;
    return (mode == 1 || mode == 2) && activeFile() != nullptr;
}

void wellExtensionToPoint(const double* point) {
    const std::vector<WellPoint> points = chosenWellPoints();
    if (points.empty() || point == nullptr) {
        gWellExtension = WellExtensionState();
        return;
    }
    const WellPoint target = {point[0] + gModelBounds.center[0], point[1] + gModelBounds.center[1],
                              point[2] + gModelBounds.center[2]};
    showExtension(computeWellExtensionToPoint(points, target, currentWellDistanceUnits()));
}

void wellExtensionAlongLine() {
    const std::vector<WellPoint> points = chosenWellPoints();
    if (points.empty() || gDisplaySettings.vecextenddist == kWellUnset) {
        gWellExtension = WellExtensionState();
        return;
    }
    showExtension(computeWellExtensionAlongLine(points, gDisplaySettings.vecextenddist, currentWellDistanceUnits()));
}

namespace {

// The extension belongs to the active file: its mode, well and distance are kept in the
// file's edit state, where the 3D cursor's moves and the data menus look for them. A line
// being built keeps the state it has.
void keepExtensionInFile() {
    ModelData* file = activeFile();
    if (file == nullptr || !file->editState || file->editState->lineState == 0) return;
    EditState& state = *file->editState;
    const DisplaySettings& d = gDisplaySettings;
    state.lineState = d.wellExtendMode == 1 || d.wellExtendMode == 2 ? d.wellExtendMode : 3;
    state.currentLine = state.lineState != 3 ? findWell(file, d.wellextendid) : nullptr;
    state.extensionValue = d.vecextenddist;
}

}  // namespace

void takeWellExtensionFromActiveFile() {
    DisplaySettings& d = gDisplaySettings;
    ModelData* file = activeFile();
    const EditState* state = file != nullptr && file->editState ? file->editState.get() : nullptr;
    if (state == nullptr) {
        d.wellExtendMode = 3;
        d.wellextendid.clear();
        d.vecextenddist = kWellUnset;
        return;
    }
    const bool extending = (state->lineState == 1 || state->lineState == 2) && state->currentLine != nullptr;
    d.wellExtendMode = extending ? state->lineState : 3;
    d.wellextendid = extending && state->currentLine->name.has() ? state->currentLine->name.get() : "";
    d.vecextenddist = state->extensionValue;
}

void updateWellExtension() {
    keepExtensionInFile();
    if (gDisplaySettings.wellExtendMode == 1)
        wellExtensionToPoint(gCursor3dPosition);
    else if (gDisplaySettings.wellExtendMode == 2)
        wellExtensionAlongLine();
    else
        gWellExtension = WellExtensionState();
}

// ---------------------------------------------------------------- extension toggles

namespace {

// Ends the line being built and its edit, as " End edit" would, without its message: the
// extension's own message follows.
void endLineInProgress(ModelData* file) {
    if (file->editState) {
        file->editState->currentLine = nullptr;
        file->editState->lineState = 3;
    }
    setDataEditMode(0);
}

// Switches one extension on (mode 1 to the cursor, 2 along the vector) or off (mode 3).
void switchExtension(int mode, int state) {
    int& current = gDisplaySettings.wellExtendMode;
    MenuToggleCallback ownToggle = mode == 1 ? onExtendWellToCursor : onExtendWellAlongVector;
    MenuToggleCallback otherToggle = mode == 1 ? onExtendWellAlongVector : onExtendWellToCursor;
    const char* cancelled = mode == 1 ? "Well extension to 3D~cursor cancelled." : "Well extension along~vector cancelled.";
    ModelData* file = activeFile();
    if (const char* refusal = extensionRefusal(file)) {
        platformBeep();
        if (current == mode) current = 3;
        showMenuToggle(kMenuWellPositioning, ownToggle, 0);
        postMessage(1, refusal, 1);
        return;
    }
    // A line being built must be ended first: its points and the extension would both be
    // the file's current line.
    if (state && file->editMode == 1) {
        platformBeep();
        std::string answer;
        askText("First end \"Build line\" function.~End line now ? (y/n) >", answer);
        if (answer.empty() || answer[0] != 'y') {
            showMenuToggle(kMenuWellPositioning, ownToggle, 0);
            return;
        }
        endLineInProgress(file);
    }
    if (!state) {
        current = 3;
        gDisplaySettings.wellextendid.clear();
        updateWellExtension();
        refreshAllWindows();
        refreshDataMenus();
        return;
    }
    // The other mode gives its well over.
    const bool kept = (current == 1 || current == 2) && current != mode && !gDisplaySettings.wellextendid.empty();
    if (current != mode && (current == 1 || current == 2)) showMenuToggle(kMenuWellPositioning, otherToggle, 0);
    current = 3;
    auto cancel = [&] {
        showMenuToggle(kMenuWellPositioning, ownToggle, 0);
        refreshDataMenus();
        postMessage(0, cancelled, 1);
    };
    if (!kept) {
        std::string well;
        if (!selectLineid(file, nullptr, well)) {
            cancel();
            return;
        }
        gDisplaySettings.wellextendid = well;
    }
    if (mode == 1) {
        // The cursor the well reaches for is shown, with its box and the menus that name it.
        if (!gModelSettings.cursor3d) setCursor3dOn(1, 1, 0);
    } else if (!(kept && gDisplaySettings.vecextenddist != kWellUnset)) {
        const std::string question =
            "Enter vector extension~distance (" + wellDistanceUnitsText() + "),~then press <return>:";
        std::string answer;
        char* end = nullptr;
        const double distance = askText(question.c_str(), answer) ? std::strtod(answer.c_str(), &end) : 0.0;
        if (answer.empty() || end == answer.c_str()) {
            cancel();
            return;
        }
        gDisplaySettings.vecextenddist = distance;
    }
    current = mode;
    updateWellExtension();
    refreshAllWindows();
    refreshDataMenus();
}

}  // namespace

void onExtendWellToCursor(int state) { switchExtension(1, state); }
void onExtendWellAlongVector(int state) { switchExtension(2, state); }

void onVectorExtendDistance(int, double, const char* text) {
    DisplaySettings& d = gDisplaySettings;
    if (d.wellExtendMode != 2 || d.vecextenddist == kWellUnset) {
        platformBeep();
        postMessage(1, "Select well extension~along vector first.", 1);
        showMenuField(kMenuWellPositioning, onVectorExtendDistance, d.vecextenddist);
        return;
    }
    // A click asks in the field itself; a caller that has the text already passes it.
    std::string answer = text != nullptr ? text : "";
    if (text == nullptr) {
        const std::string question = "Enter new vector extension~distance (" + wellDistanceUnitsText() +
                                     ") then,~<return>, or just press <return>~for same distance:";
        const int field = findMenuField(kMenuWellPositioning, onVectorExtendDistance);
        if (field >= 0) {
            if (!promptValueField(kMenuWellPositioning, field, question.c_str(), &answer)) answer.clear();
        } else {
            askText(question.c_str(), answer);
        }
    }
    // Just <return>: the same distance.
    if (answer.empty()) {
        showMenuField(kMenuWellPositioning, onVectorExtendDistance, d.vecextenddist);
        return;
    }
    // The leading number, as every typed value field reads it.
    double value = 0.0;
    if (std::sscanf(answer.c_str(), "%lf", &value) != 1 || !std::isfinite(value)) {
        platformBeep();
        postMessage(1, "Error: value must be numerical!", 1);
        showMenuField(kMenuWellPositioning, onVectorExtendDistance, d.vecextenddist);
        return;
    }
    if (!settingRangeRule("vecextenddist", value).empty()) {
        showMenuField(kMenuWellPositioning, onVectorExtendDistance, d.vecextenddist);
        command_support::refuseOutsideRange("vecextenddist", value, "Vector extension distance");
        return;
    }
    d.vecextenddist = value;
    showMenuField(kMenuWellPositioning, onVectorExtendDistance, value);
    updateWellExtension();
    refreshAllWindows();
}

void onSelectWellId() {
    ModelData* file = activeFile();
    if (file == nullptr) {
        platformBeep();
        postMessage(1, "Error: A data file is not~currently selected.", 1);
        return;
    }
    if (!((gDisplaySettings.wellExtendMode == 1) || (gDisplaySettings.wellExtendMode == 2)) || gDisplaySettings.wellextendid.empty()) {
        platformBeep();
        postMessage(1, "Error: first select a well~extension function.", 1);
        return;
    }
    std::string well;
    if (!selectLineid(file, gDisplaySettings.wellextendid.c_str(), well)) return;
    gDisplaySettings.wellextendid = well;
    if (gDisplaySettings.wellExtendMode == 1 && !gModelSettings.cursor3d) setCursor3dOn(1, 1, 0);
    updateWellExtension();
    refreshAllWindows();
}

void onSaveExtendedDataPoint() {
    ModelData* file = activeFile();
    if (const char* refusal = extensionRefusal(file)) {
        platformBeep();
        postMessage(1, refusal, 1);
        return;
    }
    if (!(gDisplaySettings.wellExtendMode == 1) && !(gDisplaySettings.wellExtendMode == 2)) {
        platformBeep();
        postMessage(1, "Error: First select either~3D cursor or vector extension~toggle button above.", 1);
        return;
    }
    DataLine* line = findWell(file, gDisplaySettings.wellextendid);
    if (line == nullptr || gWellExtension.target[0] == kWellUnset) {
        platformBeep();
        const bool wellid = file->symbol != nullptr && file->symbol->columns[kSlotWellid] != kNoColumn;
        postMessage(1, wellid ? "No line matches well~extension well ID." : "No line matches well~extension line ID.", 1);
        return;
    }
    // The end point becomes the well's new last point (the edit state records it as an
    // inserted point).
    DataPoint* last = line->lastPoint();
    if (last == nullptr || !insertWellPoint(file, line, gWellExtension.target)) {
        platformBeep();
        postMessage(1, "No line matches well~extension well ID.", 1);
        return;
    }
    updateWellExtension();
    refreshAllWindows();
    postMessage(0,
                (gDisplaySettings.wellExtendMode == 1)
                    ? "Data point position saved."
                    : "Data point position saved.~Reselect extension distance~to continue well extension.",
                1);
}

// ---------------------------------------------------------------- interpolation

bool cycleEntryFollowsPrimaryData(const ModelData& file) {
    if (gFileCycle == nullptr || gFileCycle->primaryType() != kTypeScatteredData) return false;
    gFileCycle->setModelFile(baseName(file.path).c_str(), getDirectoryPart(file.fullPath.c_str()).c_str());
    return true;
}

namespace {

// Refuses with a beep, the toggle shown as the pair stands (a refused switch makes no
// pair) and the message.
void refuseInterpolation(const std::string& message, int slot = 1) {
    platformBeep();
    showInterpolationToggle();
    postMessage(1, message.c_str(), slot);
}

// The data file's type extension (".dat", ".pdat", ".path"), from its path.
std::string dataExtension(const ModelData* file) {
    const std::string base = baseName(file->path);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? std::string(".dat") : base.substr(dot);
}

// The name of the first Z field as the program knows it: its base name (without a
// parenthesised tail such as " (z)").
std::string firstZFieldName(const ModelData* file) {
    if (file->coordinates == nullptr || file->coordinates->zColumns.empty()) return "z";
    const FieldDef* column = file->column(file->coordinates->zColumns[0]);
    return column != nullptr ? ModelData::baseFieldName(column) : std::string("z");
}

// The fields a load of the control data's twin is to select: the control data's property
// column (a .pdat file) or Z columns, quoted, each followed by a blank.
DataFieldSelection fieldsOf(const ModelData* control) {
    DataFieldSelection fields;
    fields.pField = dataFilePropertyField(control);
    for (const std::string& name : dataFileZFieldNames(control)) fields.zFields += "\"" + name + "\" ";
    return fields;
}

// The twin is shown as the control data was: listed as shown or hidden, counted or not by
// "Resize axes for data", and drawn with its lines, symbol and point sizes, point or symbol
// display, dip ticks, tube caps, uniform colour and (when the twin has its columns) colour
// mode.
void takeDisplayOf(ModelData& twin, const ModelData& control) {
    twin.shownFlag = control.shownFlag;
    twin.axesRangeFlag = control.axesRangeFlag;
    if (!twin.display || !control.display) return;
    DataDisplay& to = *twin.display;
    const DataDisplay& from = *control.display;
    to.linesShown = from.linesShown;
    to.tubeCaps = from.tubeCaps;
    to.defaultSymbolSize = from.defaultSymbolSize;
    to.pointSizeFactor = from.pointSizeFactor;
    to.pointDisplay = from.pointDisplay;
    to.dipDisplay = from.dipDisplay;
    if (to.supportsColorMode(from.colorMode)) to.colorMode = from.colorMode;
    for (size_t z = 0; z < to.orderingKeys.size() && z < from.orderingKeys.size(); ++z)
        to.orderingKeys[z] = from.orderingKeys[z];
}

// One of the twins takes the other's place in the model list. A primary data file takes
// the file cycle's entry with it, the slices are laid over the model box again and every
// menu is built for the set on show.
void swapTwins(ModelData* shown, ModelData* other) {
    shown->insertBefore(other);
    shown->unlink();
    bool primaryFollows = false;
    if (gPrimaryDataFile == shown) {
        gPrimaryDataFile = other;
        primaryFollows = cycleEntryFollowsPrimaryData(*other);
    }
    if (gActiveEditFile == shown) gActiveEditFile = other;
    other->changeRequests = 255;
    setCurrentDataFile(other, 0);
    if (primaryFollows) {
        updateSliceSteps();
        if (isMenuBuilt(0)) {
            initMenu(-1, 1);
            redrawMenuIfShown(gCurrentMenu);
        }
    }
}

}  // namespace

int checkWellInterpolation() {
    ModelData* file = activeFile();
    if (file == nullptr) {
        refuseInterpolation("Error: a data file is~not currently selected.");
        return 0;
    }
    const std::string name = baseName(file->path);
    if (!hasWellIds(file)) {
        refuseInterpolation("Error: \"" + name + "\"~is missing \"wellid\" or~\"lineid\" fields.");
        return 0;
    }
    const Space* space = file->header != nullptr ? &file->header->space : nullptr;
    if (space == nullptr || space->xyUnits < 0) {
        refuseInterpolation("Error: \"" + name + "\"~has unknown XY units.");
        return 0;
    }
    if (space->zUnits < 0) {
        refuseInterpolation("Error: \"" + name + "\"~has unknown Z units.");
        return 0;
    }
    // The program converts measured depths by their unit: an unknown one cannot be used.
    const FieldDef* md = file->symbol != nullptr ? file->column(file->symbol->columns[kSlotMd]) : nullptr;
    if (md != nullptr && md->units == -1) {
        refuseInterpolation("Error: \"" + name + "\"~has unknown MD units.");
        return 0;
    }
    return 1;
}

void showInterpolationToggle() {
    gWellInterpolation = isActiveWellInterpolated();
    showMenuToggle(kMenuWellPositioning, onInterpolateWell, gWellInterpolation);
}

std::string interpolationOutputRefusal(const ModelData* control, const ModelData* old, const std::string& output) {
    if (isControlFileName(control->filePath(), output)) return "Error: Cannot overwrite control~data with interpolated data.";
    // Another loaded data set would be written over under the user's hands (its edits and
    // the set itself lost), and loading the output would replace that set.
    if (const ModelData* set = findLoadedDataSet(output, control, old)) return loadedOutputRefusal(output, set);
    // Nor a folder, a pipe or a device at the name, which the well-path program would write
    // into or fail on.
    if (const std::string kind = lookAtOutputName(output).refusedKind; !kind.empty())
        return unwritableNameText(output, kind);
    // Nor a name whose folder is not there or is no folder.
    if (const std::string folder = outputFolderRefusal(output); !folder.empty()) return folder;
    // Nor any other file read in this run: only the old interpolation's own output is
    // written again.
    return heldFileRefusal(output.c_str(), old);
}

namespace {

// What the interpolator last wrote, and where: written over again without a question even
// once the set read from it is dropped (the interpolation switched off and on again).
struct InterpolatorOutput {
    std::string path;
    PlatformFileStamp stamp;
    bool known = false;
};
InterpolatorOutput gLastInterpolatorOutput;

bool isLastInterpolatorOutput(const std::string& output) {
    PlatformFileStamp now;
    return gLastInterpolatorOutput.known && isSamePath(output.c_str(), gLastInterpolatorOutput.path.c_str()) &&
           platformPathStamp(output, &now) && now == gLastInterpolatorOutput.stamp;
}

}  // namespace

bool mayInterpolateInto(const ModelData* control, ModelData* old, const std::string& output,
                        const std::function<bool()>& offers) {
    const std::string refused = interpolationOutputRefusal(control, old, output);
    if (!refused.empty()) {
        refuseInterpolation(refused, 3);
        return false;
    }
    if (offers && !offers()) return false;
    // The program's own output is written again without a question; a file anyone else
    // wrote since (another set saved there, since dropped) is the user's to give.
    PlatformFileStamp now;
    const bool ownOutput = (old != nullptr && old->hasInterpolationOutputStamp && platformPathStamp(output, &now) &&
                            now == old->interpolationOutputStamp) ||
                           isLastInterpolatorOutput(output);
    if (!ownOutput && !confirmOverwrite(output, kMainWindowId)) {
        showInterpolationToggle();
        // Again after an edit, the edit's own message follows in slot 1: this one stays.
        postMessage(0, "Well interpolation cancelled.", old != nullptr ? 3 : 1);
        return false;
    }
    return true;
}

ModelData* reinterpolateWell(ModelData* control, const std::string& well, const std::string& output,
                             bool replacesPrimary, const ModelData* old) {
    // Whatever came before, nothing the program must not write is handed to it.
    const std::string refused = interpolationOutputRefusal(control, old, output);
    if (!refused.empty()) {
        refuseInterpolation(refused, 3);
        return nullptr;
    }
    std::string input = control->filePath();
    // Unsaved edits go to a copy in a private folder of the temporary directory, held by a
    // descriptor from its making to its removal; the program runs in it and is given the
    // copy's name there, so that another user who may write the temporary directory and
    // renames a link over the folder's name changes nothing the program reads or the viewer
    // removes.
    PlatformPrivateDirectory folder;
    if (control->editStatus != 0) {
        const std::string name = interpolationInputName(dataExtension(control));
        if (!makeInterpolationFolder(folder) || !saveInterpolationInput(control, folder, name)) {
            if (folder.isOpen()) folder.removeAll();
            showInterpolationToggle();
            postMessage(0, "Error: Cannot save edited~data file to temporary file.~Well interpolation cancelled.", 1);
            return nullptr;
        }
        input = name;
    }
    const int code = runWellPathProgram(well, input, output, firstZFieldName(control),
                                        folder.isOpen() ? &folder : nullptr);
    if (folder.isOpen()) folder.removeAll();
    const std::string message = wellPathExitMessage(output, code);
    if (!message.empty()) {
        platformBeep();
        showInterpolationToggle();
        postMessage(1, message.c_str(), 3);
        return nullptr;
    }
    int status = 0;
    std::string failure;
    // The output is read as the control data was read: its fields chosen without asking,
    // and as the primary data when it is to take the primary data's place.
    const DataFieldSelection kept = gDataFieldSelection;
    gDataFieldSelection = fieldsOf(control);
    const int options = (control->primaryFlag ? kDataLoadAsPrimary : 0) | (replacesPrimary ? kDataLoadReplacesPrimary : 0);
    Model* loaded = addDataFile(output.c_str(), 1, options, status, failure);
    gDataFieldSelection = kept;
    ModelData* interpolated = dynamic_cast<ModelData*>(loaded);
    if (interpolated == nullptr || status != kDataFileAdded) {
        platformBeep();
        showInterpolationToggle();
        if (failure.empty()) failure = wellPathExitMessage(output, 0);
        // The program wrote the file, yet it is not on show: said as such, never an empty
        // message.
        if (failure.empty()) failure = "Error: \"" + baseName(output) + "\" was~interpolated but not~loaded.";
        postMessage(1, failure.c_str(), 3);
        return nullptr;
    }
    if (control == gPrimaryDataFile) setExtentsFromDataFile(interpolated);
    showPrompt(1, " ");
    interpolated->scale[2] = gModelBounds.zExaggeration;
    takeDisplayOf(*interpolated, *control);
    interpolated->changeRequests |= 1;
    interpolated->reinterpolationLine = findWell(interpolated, well);
    interpolated->interpolationOutput = interpolated->filePath();
    interpolated->interpolationOutputSaved = 0;
    interpolated->hasInterpolationOutputStamp =
        platformPathStamp(interpolated->interpolationOutput, &interpolated->interpolationOutputStamp);
    gLastInterpolatorOutput.path = interpolated->interpolationOutput;
    gLastInterpolatorOutput.stamp = interpolated->interpolationOutputStamp;
    gLastInterpolatorOutput.known = interpolated->hasInterpolationOutputStamp;
    return interpolated;
}

void onInterpolateWell(int state) {
    ModelData* file = activeFile();
    if (!state) {
        gWellInterpolation = 0;
        if (file == nullptr) return;
        ModelData* control = file->interpolatedFlag ? file->twin : file;
        ModelData* interpolated = control != nullptr ? control->twin : nullptr;
        if (interpolated != nullptr) {
            // The interpolated set goes for good: its own edits are saved or given up first,
            // and kept they keep the interpolation on.
            if (!mayDropDataSet(interpolated, DropScope::SetAlone)) {
                gWellInterpolation = 1;
                showMenuToggle(kMenuWellPositioning, onInterpolateWell, 1);
                return;
            }
            if (file == interpolated) swapTwins(interpolated, control);
            control->twin = nullptr;
            interpolated->twin = nullptr;
            delete interpolated;
        }
        refreshAllWindows();
        refreshDataMenus();
        return;
    }
    if (!checkWellInterpolation()) return;
    std::string well;
    if (!selectLineid(file, nullptr, well)) {
        showInterpolationToggle();
        postMessage(0, "Well interpolation cancelled.", 1);
        return;
    }
    file->reinterpolationLine = findWell(file, well);
    std::string answer;
    if (!askFileName("Please enter file name~for interpolation output,~then press <return>", answer)) {
        showInterpolationToggle();
        postMessage(0, "Well interpolation cancelled.", 1);
        return;
    }
    const std::string output = withExtension(answer, dataExtension(file));
    if (!mayInterpolateInto(file, file->twin, output)) return;
    ModelData* interpolated = reinterpolateWell(file, well, output);
    if (interpolated == nullptr) return;
    // The twins: the interpolated set takes the control set's place in the list.
    interpolated->interpolatedFlag = 1;
    file->twin = interpolated;
    interpolated->twin = file;
    swapTwins(file, interpolated);
    gWellInterpolation = 1;
    refreshAllWindows();
    refreshDataMenus();
    postMessage(0, ("Well \"" + well + "\"~successfully interpolated.").c_str(), 1);
}

namespace {

// Shows the interpolated (1) or the control (0) set of the active file.
void showTwin(int interpolated) {
    ModelData* file = activeFile();
    if (file == nullptr || file->twin == nullptr) {
        platformBeep();
        menuSelectRadio(kMenuWellPositioning, 0, 0);
        redrawMenuIfShown(kMenuWellPositioning);
        postMessage(1, "Error: data set has not had~a well interpolated yet.", 3);
        return;
    }
    if ((file->interpolatedFlag ? 1 : 0) == interpolated) return;
    swapTwins(file, file->twin);
    refreshAllWindows();
    rebuildMenu(kMenuWellPositioning, 1);
    postMessage(0, interpolated ? "Interpolated data set~loaded." : "Control data set~loaded.", 1);
}

}  // namespace

void onInterpolatedSet() { showTwin(1); }
void onControlSet() { showTwin(0); }

void onIntervalDistance(int, double value, const char*) {
    if (!settingRangeRule("interpdist", value).empty()) {
        showMenuField(kMenuWellPositioning, onIntervalDistance, gDisplaySettings.interpdist);
        command_support::refuseOutsideRange("interpdist", value, "Interval distance");
        return;
    }
    gDisplaySettings.interpdist = value;
}

// ---------------------------------------------------------------- dogleg severity

void onDlsHighlighting(int state) {
    ModelData* file = activeFile();
    if (file == nullptr || file->wellDeviationField(5) == nullptr) {
        refuseToggle(onDlsHighlighting, gDisplaySettings.dlhighlight,
                     "Error: Only applies to data~files with \"dl_severity\" field.");
        return;
    }
    if (state && std::fabs(gDisplaySettings.dlmincutoff - kWellUnset) < 1e15) {
        std::string answer;
        char* end = nullptr;
        const double cutoff = askText("Enter minimum dogleg-~severity value, then~press <return>:", answer)
                                  ? std::strtod(answer.c_str(), &end)
                                  : 0.0;
        if (answer.empty() || end == answer.c_str()) {
            gDisplaySettings.dlhighlight = 0;
            showMenuToggle(kMenuWellPositioning, onDlsHighlighting, 0);
            postMessage(0, "Highlighting cancelled", 1);
            return;
        }
        gDisplaySettings.dlmincutoff = static_cast<float>(cutoff);
        refreshDataMenus();
    }
    gDisplaySettings.dlhighlight = state ? 1 : 0;
    file->changeRequests |= 2;
    if (state && file->display != nullptr && file->display->colorMode != 2) {
        file->display->colorMode = 2;
        postMessage(0, "Warning: changing active~edit data colors to symbol.", 1);
    }
    redrawModelWindows(-1);
}

void onDlsMinimumCutoff(int, double value, const char*) {
    // Held in single precision: a cutoff beyond it would turn into infinity.
    if (!settingRangeRule("dlmincutoff", value).empty()) {
        showMenuField(kMenuWellPositioning, onDlsMinimumCutoff, gDisplaySettings.dlmincutoff);
        command_support::refuseOutsideRange("dlmincutoff", value, "DLS minimum cutoff");
        return;
    }
    gDisplaySettings.dlmincutoff = static_cast<float>(value);
    showMenuField(kMenuWellPositioning, onDlsMinimumCutoff, gDisplaySettings.dlmincutoff);
    if (!gDisplaySettings.dlhighlight) return;
    if (ModelData* file = activeFile()) file->changeRequests |= 2;
    redrawModelWindows(-1);
}

// ---------------------------------------------------------------- the rest

void onWellToolbox() {
    // The toolbox starts from the view on the screen.
    if (startWellToolbox() == 0 && isWellToolboxLinked()) writeToolboxVue();
}

int isWellExtensionToCursorOn() { return (gDisplaySettings.wellExtendMode == 1); }
int isWellExtensionAlongVectorOn() { return (gDisplaySettings.wellExtendMode == 2); }
int isActiveWellInterpolated() {
    const ModelData* file = dynamic_cast<const ModelData*>(gActiveEditFile);
    return file != nullptr && file->twin != nullptr ? 1 : 0;
}
int isActiveWellShowingInterpolated() {
    const ModelData* file = dynamic_cast<const ModelData*>(gActiveEditFile);
    return file != nullptr && file->twin != nullptr && file->interpolatedFlag ? 1 : 0;
}
