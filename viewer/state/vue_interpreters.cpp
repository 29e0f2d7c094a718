// The eleven keyword interpreters of the vue reader.
//
// Each interpreter reads its keyword's value first. The view keywords (angles, look point,
// zoom, Z exaggeration, perspective, mouse mode, window geometry, two-button mouse), the
// switches of the scene's furniture and of chair mode and the property keywords are applied
// here; the others go to the interpreters of the data files, the models and the settings.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_name_text.h"
#include "data/integer_text.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "model/face_draw.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_units.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/events.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_data_files.h"
#include "viewer/state/vue_keywords.h"
#include "viewer/state/script.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_setting_keywords.h"
#include "viewer/state/vue_value_bounds.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/scene/drape_images.h"

namespace {

// ---------------------------------------------------------------------------------------
// Value forms
// ---------------------------------------------------------------------------------------

bool readReal(const std::string& value, double& out) { return readVueReal(value, out); }
bool readInteger(const std::string& value, int& out) { return readVueInteger(value, out); }
bool readSwitch(const std::string& value, int& out) { return readVueSwitch(value, out); }

// Tenths, halves away from zero: ten times the value truncated, one tenth more (or less
// below zero) when the dropped part is at least a half.
double roundToTenths(double value) {
    double tenths = value * 10.0;
    double kept = std::trunc(tenths);
    double dropped = tenths - kept;
    if (dropped >= 0.5) kept += 1.0;
    if (dropped <= -0.5) kept -= 1.0;
    return kept / 10.0;
}

bool isStereoOn() { return gStereo.mode != 0; }

// The keywords that take lists read their continued lines.
bool takesList(const std::string& key) {
    static const char* const kLists[] = {"allanlabels", "ascdatablocklbls", "ascdatafeatureids", "ascdatalineids",
                                         "datalinetubes", "plist", "queryproglist", "zfield"};
    for (const char* list : kLists) {
        if (key == list) return true;
    }
    return false;
}


bool isBlankValue(const std::string& value) { return value.find_first_not_of(" \t\r") == std::string::npos; }

int readContinuedLine(std::string& value) { return readVueValueLine(nullptr, value); }

// The names of a list value: each double-quoted piece, or without quotes each word.
std::vector<std::string> quotedNames(const std::string& value) {
    std::vector<std::string> names;
    size_t at = 0;
    bool quoted = false;
    while ((at = value.find('"', at)) != std::string::npos) {
        const size_t end = value.find('"', at + 1);
        if (end == std::string::npos) break;
        names.push_back(value.substr(at + 1, end - at - 1));
        at = end + 1;
        quoted = true;
    }
    if (quoted) return names;
    std::istringstream words(value);
    std::string word;
    while (words >> word) names.push_back(word);
    return names;
}

// Reads the continued lines of a list and appends them to value (without separator).
void readContinuation(int more, std::string* joined) {
    while (more == 2) {
        std::string next;
        more = readVueValueLine(nullptr, next);
        if (more == 0) break;
        if (joined != nullptr) *joined += next;
    }
}

// ---------------------------------------------------------------------------------------
// The keywords applied so far
// ---------------------------------------------------------------------------------------

}  // namespace

float zoomOfVueFactor(double factor) {
    // The smallest zoom that 0 stands for is the smallest the view keeps where 1e-7 is below it,
    // so that the zoom read is written and read back, and its keys step from it.
    const double zoom = factor <= 0.0 ? 1e-7 : factor * gView.defaultZoom;
    return limitZoom(static_cast<float>(zoom), nullptr);
}

namespace {

void applyAngle(const std::string& value, double minimum, double maximum, int dial) {
    double angle = 0.0;
    if (!readReal(value, angle) || angle < minimum || angle > maximum) return;
    float rounded = static_cast<float>(roundToTenths(angle));
    if (dial == 0) {
        setAzimuth(rounded, gMainWindowId);
        if (gViewMenuHooks.setDialAngle != nullptr) gViewMenuHooks.setDialAngle(0, 90.0f - rounded, 0);
    } else {
        setInclination(rounded, gMainWindowId);
        if (gViewMenuHooks.setDialAngle != nullptr) gViewMenuHooks.setDialAngle(1, rounded, 0);
    }
}

void applyLookCoordinate(const std::string& value, int axis) {
    double coordinate = 0.0;
    WindowRecord* main = getWindowRecord(gMainWindowId);
    if (!readReal(value, coordinate) || main == nullptr) return;
    if (axis == 0) setLookPoint(coordinate, main->lookY, main->lookZ, 0, gMainWindowId);
    if (axis == 1) setLookPoint(main->lookX, coordinate, main->lookZ, 0, gMainWindowId);
    if (axis == 2) setLookPoint(main->lookX, main->lookY, coordinate, 1, gMainWindowId);
    if (gViewMenuHooks.setLookField != nullptr) gViewMenuHooks.setLookField(axis, coordinate);
}

void applyZExaggerationValue(const std::string& value) {
    double exaggeration = 0.0;
    if (!readReal(value, exaggeration)) return;
    if (exaggeration < 0.0) exaggeration = 0.0;
    double scale = getXyToZUnitRatio();
    if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
    setZExaggeration(static_cast<float>(exaggeration / scale));
    if (gViewMenuHooks.setZExaggerationField != nullptr) gViewMenuHooks.setZExaggerationField(exaggeration);
}

void applyZoomValue(const std::string& value, VueReadContext& context) {
    double factor = 0.0;
    if (!readReal(value, factor)) return;
    float zoom = zoomOfVueFactor(factor);
    // A view of the orthographic projection read in stereo, which keeps perspective: the
    // zoom that gives the same picture in perspective.
    if (context.orthographicRefused) zoom = projectionZoom(zoom, 1);
    setZoom(zoom, gMainWindowId);
    context.zoomRead = 1;
}

void applyPerspective(const std::string& value, VueReadContext& context) {
    context.perspectiveRead = 1;
    int on = 0;
    if (!readSwitch(value, on)) return;
    if (const char* refused = projectionSwitchRefusal(on)) {
        refuseKeywordValue(value, refused);
        // The file's zoom (read before or after) is the orthographic projection's: stereo
        // shows the same picture in perspective.
        if (!context.orthographicRefused && context.zoomRead) {
            if (const WindowRecord* main = getWindowRecord(gMainWindowId)) setZoom(projectionZoom(main->zoom, 1), gMainWindowId);
        }
        context.orthographicRefused = 1;
        return;
    }
    // Stereo keeps perspective on.
    if (isStereoOn()) return;
    gDisplaySettings.perspective = on;
    FaceSetDepthStep(on ? 0.996f : 0.9999f);
}

// The four window keywords: 0 x, 1 y, 2 width, 3 height of the main model window.
void applyWindowGeometry(const std::string& value, int part, VueReadContext& context) {
    context.windowRead = 1;
    int number = 0;
    if (!readInteger(value, number) || gWindowRecords.empty()) return;
    const int limit = part == 0 || part == 2 ? gWorkAreaWidth : gWorkAreaHeight;
    if (refuseKeywordValueOutside(value, number, 0, limit)) return;
    WindowRecord& main = gWindowRecords[0];
    if (part == 0) main.x = number;
    if (part == 1) main.y = number;
    if (part == 2) main.width = number;
    if (part == 3) main.height = number;
}

// Valid bounds read outside a data-file load become the model's frame: a box with these
// bounds, keeping the active edit file's units, as the model transform; the slices, ticks
// and Z contours then follow the new extents.
void applyVueBounds(const double bounds[6]) {
    Space space;
    SpaceReset(&space);
    Space fileSpace;
    if (gActiveEditFile != nullptr && gSceneHooks.dataFileSpace != nullptr &&
        gSceneHooks.dataFileSpace(gActiveEditFile, fileSpace)) {
        space = fileSpace;
        space.frameKind = kFrameBox;
    }
    SpaceSetRotated3d(&space, bounds[0], bounds[1], bounds[2], bounds[3] - bounds[0], bounds[4] - bounds[1],
                      bounds[5] - bounds[2], 0.0, true);
    double extents[6];
    reorderExtents(extents, bounds);
    setModelExtents(extents[0], extents[2], extents[4], extents[1], extents[3], extents[5]);
    gModelTransform.setup(&space);
    updateSliceSteps();
}

// Once all six bounds are set and valid (not all equal to the current bounds, no maximum
// below its minimum), a read of type 2 records them for the data-file loader and any other
// read applies them.
void checkVueBounds(int readType, VueReadContext& context) {
    for (double b : context.bounds) {
        if (isNullValue(b)) return;
    }
    bool same = true;
    for (int axis = 0; axis < 3; ++axis) {
        same = same && isNearlyEqual(context.bounds[axis], gModelBounds.minimum[axis]) &&
               isNearlyEqual(context.bounds[axis + 3], gModelBounds.maximum[axis]);
    }
    bool ordered = context.bounds[3] >= context.bounds[0] && context.bounds[4] >= context.bounds[1] &&
                   context.bounds[5] >= context.bounds[2];
    const bool valid = !same && ordered;
    if (readType == 2) {
        context.boundsValid = valid ? 1 : 0;
    } else if (valid) {
        applyVueBounds(context.bounds);
    }
}

// "xminbound" ... "zmaxbound" (only for a data-file primary model): stored, then the six
// are tested.
void applyBound(const std::string& value, int slot, int readType, VueReadContext& context) {
    double bound = 0.0;
    if (gFileCycle == nullptr || gFileCycle->primaryType() != 25 || !readReal(value, bound)) return;
    context.bounds[slot] = bound;
    checkVueBounds(readType, context);
}

// "pfield": read type 2 keeps the first one; otherwise the last one read wins, and in
// files older than "7.0.1" the property entries follow it.
void applyPField(const std::string& value, int readType, VueReadContext& context) {
    // The writer quotes the name (a name may hold blanks); a bare word is taken too.
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    std::string word;
    if (value[start] == '"') {
        const size_t close = value.find('"', start + 1);
        word = value.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
        if (word.empty()) return;
    } else {
        size_t end = value.find_first_of(" \t", start);
        word = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (readType == 2) {
        if (context.pField.empty()) context.pField = word;
        return;
    }
    // A full read naming another property column rebuilds the primary property data file
    // with it now (only the first "pfield" of the read does).
    if (readType == 0 && context.pField.empty() && gPrimaryDataFile != nullptr &&
        gPrimaryDataFile->fileKind == 71 && !dataFileShowsFields(gPrimaryDataFile, word, std::string())) {
        rebuildPrimaryDataFile(word, std::string(), context);
    }
    context.pField = word;
    if (compareVersions(context.version.c_str(), "7.0.1") < 0) applyOldVuePField(context, word);
}

// "zfield": the joined list; read type 2 keeps the first one, otherwise the last wins.
void applyZFields(const std::string& value, int more, int readType, VueReadContext& context) {
    std::string joined = value;
    readContinuation(more, &joined);
    std::string fields = splitFileNameList(joined.c_str());
    if (readType == 2 && !context.zFields.empty()) return;
    // A full read naming other Z columns rebuilds the primary data file with them now; the
    // list is then not remembered.
    if (readType == 0 && context.zFields.empty() && gPrimaryDataFile != nullptr &&
        gPrimaryDataFile->fileKind != 71 && !fields.empty() &&
        !dataFileShowsFields(gPrimaryDataFile, std::string(), fields) &&
        rebuildPrimaryDataFile(std::string(), fields, context)) {
        return;
    }
    context.zFields = fields;
}

// "modelload": the model is loaded in the middle of the read, with the reader's file closed and
// its context set aside; the read goes on after the keyword. Another file type loads nothing.
namespace {
// The "modelload" loads under way, outermost first, and the count of loads of the view read
// that began them: the views the loaded models bring are read inside it, and what they load
// counts against that one read, so that views naming views cannot multiply the loads.
int gModelLoadDepth = 0;
int* gOutermostModelLoads = nullptr;

class ModelLoadDepth {
public:
    ModelLoadDepth() { ++gModelLoadDepth; }
    ~ModelLoadDepth() {
        if (--gModelLoadDepth == 0) gOutermostModelLoads = nullptr;
    }
    ModelLoadDepth(const ModelLoadDepth&) = delete;
    ModelLoadDepth& operator=(const ModelLoadDepth&) = delete;
};
}  // namespace

void applyModelLoad(const std::string& value) {
    const std::string path = readFileNameText(value);
    if (path.empty()) return;
    const int type = getFileType(path.c_str());
    const char* kind = type == 1                              ? "grid2dfile"
                       : type == 6                            ? "grid3dfile"
                       : type == 25 || type == 69 || type == 71 ? "scatfile"
                       : type == 38                           ? "facesfile"
                                                              : nullptr;
    const std::optional<std::string> expanded = expandEnvPath(path.c_str());
    if (expanded && refuseUnreadableLoad(path, *expanded, 1)) return;
    if (kind == nullptr) {
        refuseWrongKindLoad(path, "modelload", 1);
        return;
    }
    // A view naming a model whose load is under way (its own model, or one that led here)
    // would load it again and read itself again without end.
    const std::string loading = expanded ? *expanded : path;
    if (isModelLoadUnderWay(loading)) {
        logLinef("modelload %s: that model is being loaded already; not loaded again", loading.c_str());
        return;
    }
    // Each load replaces the model the one before loaded: a view that loads more models than
    // any view names is no view, and would keep the program loading for hours.
    // The loads of the views the loaded models bring count against the view that began
    // them: a tree of views each naming the next many times is as many loads as it is wide
    // to the power of its depth.
    constexpr int kMostModelLoads = 16;
    if (VueReadContext* reading = getVueReadContext(); reading != nullptr) {
        if (gModelLoadDepth == 0) gOutermostModelLoads = &reading->modelLoads;
        int& loads = gOutermostModelLoads != nullptr ? *gOutermostModelLoads : reading->modelLoads;
        if (++loads > kMostModelLoads) {
            const std::string where = describeVueValuePlace();
            reportFailedLoad("Error: the view loads more than~" + std::to_string(kMostModelLoads) +
                             " models; the rest is not read~" + where);
            gVueReadStop = 1;
            return;
        }
    }
    ModelLoadDepth depth;
    ModelLoadUnderWay underWay(loading);
    const int suspended = suspendVuePass();
    VueReadContext* context = detachVueReadContext();
    // The -v pairs belong to the read under way: the reads the load makes inside it (the new
    // model's own vue file) do not apply them again, nor a "modelload" among them.
    std::vector<VueOption> options;
    options.swap(gVueOptionList);
    int status = 0;
    loadScriptModels(path, kind, 0, 1, &status);
    const bool noModel = gFileCycle == nullptr;
    if (noModel) {
        // Nothing is left to show: the user chooses models until one loads, with the menus
        // and the model windows drawn meanwhile.
        const int redrawSuppressed = gRedrawSuppressed, menuDrawSuspended = gMenuDrawSuspended;
        gRedrawSuppressed = 0;
        gMenuDrawSuspended = 0;
        do {
            status = chooseFilesAndReload();
            if (status < 0 && gFileCycle != nullptr) reloadModel(nullptr, 1, &status);
        } while (gFileCycle == nullptr || status != 0);
        gRedrawSuppressed = redrawSuppressed;
        gMenuDrawSuspended = menuDrawSuspended;
    }
    options.swap(gVueOptionList);
    restoreVueReadContext(context);
    if (suspended) resumeVuePass();
    // The read of a model that is gone cannot go on.
    if (noModel) gVueReadStop = 1;
}

// The on/off switches of the scene's furniture.
int* furnitureSwitch(const std::string& key) {
    static const struct {
        const char* key;
        int* value;
    } kSwitches[] = {{"axes", &gDisplaySettings.axes},         {"axesrot", &gDisplaySettings.axesrot},
                     {"axeslabels", &gDisplaySettings.axeslabels}, {"lattice", &gDisplaySettings.lattice},
                     {"slicemarkers", &gDisplaySettings.slicemarkers}, {"bwdon", &gDisplaySettings.bwdon}};
    for (const auto& entry : kSwitches) {
        if (key == entry.key) return entry.value;
    }
    return nullptr;
}

// One keyword of any group.
void interpretVueKeyword(int readType, const std::string& token) {
    std::string value;
    int more = readVueValueLine(token.c_str(), value);
    if (more == 0) return;
    VueReadContext* context = getVueReadContext();
    if (context == nullptr) return;
    std::string key = stripKeywordIndex(token);
    toLowerInPlace(key);
    setAppliedVueKeyword(key);

    if (isRefusedFromOtherInstance(key, context->requester)) {
        readContinuation(more, nullptr);
        return;
    }
    // A NUL byte ends the text every value form reads: "7<NUL>x" would be taken as 7.
    if (value.find('\0') != std::string::npos) {
        refuseKeywordValue(value, "holds a NUL byte");
        readContinuation(more, nullptr);
        return;
    }
    if (isBlankValue(value) && !vueKeywordTakesEmptyValue(key)) {
        refuseKeywordValue(value, numberTextRefusal(value.c_str()));
        return;
    }
    std::string why;
    if (!checkVueValueBounds(key, value, &why)) {
        refuseKeywordValue(value, why);
        readContinuation(more, nullptr);
        return;
    }

    if (applyVuePropertyKeyword(*context, key.c_str(), value, more, readContinuedLine)) return;
    if (applyOldVueGridKeyword(*context, key, value)) return;

    if (applyImageVueKeyword(key, value)) return;

    if (key == "azimuth") {
        applyAngle(value, 0.0, 360.0, 0);
    } else if (key == "inclination") {
        applyAngle(value, -90.0, 90.0, 1);
    } else if (key == "perspective") {
        applyPerspective(value, *context);
    } else if (key == "modelmanip") {
        int mode = 0;
        if (readInteger(value, mode) && mode >= 0 && mode <= 2) {
            gMouseMode = mode;
            gDisplaySettings.modelmanipKept = 1;
        }
    } else if (key == "xlookpoint" || key == "ylookpoint" || key == "zlookpoint") {
        applyLookCoordinate(value, key[0] - 'x');
    } else if (key == "zexag") {
        applyZExaggerationValue(value);
    } else if (key == "zoom") {
        applyZoomValue(value, *context);
    } else if (key == "winxmin" || key == "winymin" || key == "winxsize" || key == "winysize") {
        const int part = key == "winxmin" ? 0 : key == "winymin" ? 1 : key == "winxsize" ? 2 : 3;
        applyWindowGeometry(value, part, *context);
    } else if (key == "twobuttonmouse") {
        int on = 0;
        if (readSwitch(value, on)) gTwoButtonMouse = on;
    } else if (int* furniture = furnitureSwitch(key)) {
        readSwitch(value, *furniture);
    } else if (key == "modelload") {
        applyModelLoad(value);
    } else if (key == "pfield") {
        applyPField(value, readType, *context);
    } else if (key == "zfield") {
        applyZFields(value, more, readType, *context);
    } else if (key.size() == 9 && key.compare(4, 5, "bound") == 0 && (key[0] >= 'x' && key[0] <= 'z')) {
        const int axis = key[0] - 'x';
        applyBound(value, key.compare(1, 3, "min") == 0 ? axis : axis + 3, readType, *context);
    } else if (key == "allanlabels") {
        std::string joined = value;
        readContinuation(more, &joined);
        if (gFacesModel != nullptr) applyAllanLabels(quotedNames(joined));
    } else if (applyVueDataKeyword(key, value, more, *context)) {
        // A data file's display, or the data file to edit.
    } else if (applyVueModelKeyword(key, vueKeywordIndex(token), value, more, *context)) {
        // A setting of a loaded model or of the scene.
    } else if (applyVueSettingKeyword(key, vueKeywordIndex(token), value, *context)) {
        // A setting of one of the display records.
    } else if (takesList(key)) {
        readContinuation(more, nullptr);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The interpreters by code block
// ---------------------------------------------------------------------------------------

void applyVueGroup0(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup100(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup200(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup300(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup400(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup500(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup600(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup700(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup800(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup900(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}
void applyVueGroup1000(int readType, int, const std::string& token, int, const std::string&) {
    interpretVueKeyword(readType, token);
}

namespace {

const VueInterpreter kViewerInterpreters[kVueInterpreterCount] = {
    applyVueGroup0,   applyVueGroup100, applyVueGroup200, applyVueGroup300, applyVueGroup400, applyVueGroup500,
    applyVueGroup600, applyVueGroup700, applyVueGroup800, applyVueGroup900, applyVueGroup1000};

}  // namespace

VueInterpreter gVueInterpreters[kVueInterpreterCount] = {
    applyVueGroup0,   applyVueGroup100, applyVueGroup200, applyVueGroup300, applyVueGroup400, applyVueGroup500,
    applyVueGroup600, applyVueGroup700, applyVueGroup800, applyVueGroup900, applyVueGroup1000};

int vueInterpreterSlot(int code) {
    if (code < 0) return 0;
    return code >= 1000 ? 10 : code / 100;
}

void resetVueInterpreters() {
    for (int i = 0; i < kVueInterpreterCount; ++i) gVueInterpreters[i] = kViewerInterpreters[i];
}

bool vueKeywordTakesEmptyValue(const std::string& key) { return takesList(key) || key == "datafieldpick"; }

bool isRefusedFromOtherInstance(const std::string& key, VueRequester requester) {
    if (requester != VueRequester::Synchronisation && requester != VueRequester::Peer) return false;
    if (key == "quit" || key == "queryprog" || key == "queryproglist") return true;
    if (requester != VueRequester::Peer) return false;
    // Besides loading and removing: the animation's image output and the output format
    // would make the user's next animation or save write image files and run a converter,
    // and the image index would choose which earlier images they write over.
    static const char* const kPeerRefused[] = {"modelload",       "fileremove",      "pfield",       "zfield",
                                               "welltoolboxquit", "welltoolboxsend", "vazizera",     "animoutbase",
                                               "animouton",       "animoutindex",    "outputformat", "twobuttonmouse"};
    for (const char* refused : kPeerRefused)
        if (key == refused) return true;
    if (key.compare(0, 3, "win") == 0) return true;
    const size_t n = key.size();
    if (n >= 4 && key.compare(n - 4, 4, "file") == 0) return key != "dataactivefile" && key != "datahilitfile";
    return false;
}
