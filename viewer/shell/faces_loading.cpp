// Faces-file reading, the description of a faces model and file cycling.
#include "viewer/shell/faces_loading.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "viewer/color_editor/color_editor.h"
#include "color/color_tables.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/container.h"
#include "model/faces.h"
#include "model/faces_reader.h"
#include "platform/memory.h"
#include "platform/text_encoding.h"
#include "data/runtime.h"
#include "data/space.h"
#include "grid/grid2d_im.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/menus/menu_system.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

Container* gFacesContainer = nullptr;
std::string gFacesFromType;
std::vector<SurfaceListEntry> gSurfaceList;

namespace {

bool gFirstRead = true;

// An owned info value as a string ("" when absent).
std::string infoValue(const Face* model, const char* key) {
    char* value = FaceGetInfo(model, key);
    if (value == nullptr) return std::string();
    std::string text(value);
    MemFree(value);
    return text;
}

std::string slotName(const Face* model, int slot, uint32_t entry) {
    char* name = FaceGetVolTypeName(model, slot, entry);
    if (name == nullptr) return std::string();
    std::string text(name);
    MemFree(name);
    return text;
}

double slotValue(const Face* model, int slot, uint32_t entry) {
    const void* data = FaceGetVolTypeData(model, slot, entry);
    if (data == nullptr) return 0.0;
    int size = model->slots[slot].elementSize;
    if (size == static_cast<int>(sizeof(double))) {
        double value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    if (size == static_cast<int>(sizeof(float))) {
        float value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    return 0.0;
}

void logReaderReason() {
    const char* reason = getMessageText();
    if (reason != nullptr && std::strcmp(reason, "(no error)") != 0) logLine(reason);
}

const char* vuePathOf(const FileCycle* entry) {
    return entry != nullptr && !entry->vuePath().empty() ? entry->vuePath().c_str() : nullptr;
}

// Removes the entry from the file cycle (the file is deselected).
void deselectEntry(FileCycle* entry) {
    if (entry == nullptr) return;
    std::string directory = entry->directory();
    std::string modelFile = entry->modelFile();
    toggleFileInCycle(directory.c_str(), modelFile.c_str());
}

// The pending messages of a failed load, kept across the load of the fallback (whose own
// prompt lines would otherwise replace them) and shown after it.
struct PendingMessages {
    MessageSlot slots[3];
    PendingMessages() {
        for (int i = 0; i < 3; ++i) slots[i] = gMessageSlots[i];
    }
    void restore() const {
        for (int i = 0; i < 3; ++i) {
            if (slots[i].filled) gMessageSlots[i] = slots[i];
        }
    }
};

// Shows what the loads of a cycling step had to say (a file refused, another loaded in its
// place, a secondary file that failed) and keeps it on show: the FILE button or key that
// cycled would otherwise put its own "Next file read" over it at once. The kept prompt state
// also tells a script that the error has been said.
void showCycleMessages() {
    if (!hasPendingMessage()) return;
    postMessage(0, nullptr, 0);
    gMenuActionState = -999;
}

}  // namespace

// ---- reading -----------------------------------------------------------------------------------

void releaseFacesModel() {
    if (gGrid2d != nullptr) {
        // A 2D grid's mesh face: the grid owns it, with its heights and its mesh.
        if (gFacesModel == gGrid2d) gFacesModel = nullptr;
        Grid2dImFree(gGrid2d, 1);
        gGrid2d = nullptr;
    }
    if (gFacesModel != nullptr) {
        FaceDelete(gFacesModel, 1);
        gFacesModel = nullptr;
    }
    if (gFacesContainer != nullptr) {
        ContainerClose(gFacesContainer);
        gFacesContainer = nullptr;
    }
}

int readFacesFile(const char* path, Face** model, Container** container, int* status) {
    int ignored = 0;
    if (status == nullptr) status = &ignored;
    // The decoded records and the first frame's buffers of a model take about three times
    // its file: mapped ahead while the file is read, they cost a fraction of the page faults
    // they would. The first model named at the start had that warmed with the windows; what
    // is left of it covers two and a half times, so that this adds nothing then.
    std::error_code sizeError;
    const auto fileBytes = std::filesystem::file_size(path != nullptr ? path : "", sizeError);
    if (!sizeError) platformWarmHeap(static_cast<size_t>(fileBytes) / 2 * 5);
    if (gFirstRead) {
        gFirstRead = false;
        gFacesFromType.clear();
        gFacesPropertyUnit.clear();
        gFacesPropertyName.clear();
    }
    *status = 0;
    if (*model != nullptr) {
        FaceDelete(*model, 1);
        *model = nullptr;
    }
    if (*container != nullptr) {
        ContainerClose(*container);
        *container = nullptr;
    }
    if (path == nullptr || path[0] == '\0') {
        *status = 1;
        return *status;
    }
    if (isLogging()) gLog->logOpen(path, "rb");
    std::string name = getBaseName(std::string(path));

    clearErrors();
    Container* opened = ContainerOpen(nullptr, path, "rb", kFacesMagic);
    if (opened == nullptr) {
        logReaderReason();
        *status = 1;
        reportLoadError(path, 1);
        return *status;
    }
    // The new model sets the run's reference projection.
    ProjReferenceReset();

    std::string reading = "Reading " + name + "...";
    postMessage(0, reading.c_str(), 3);
    postMessage(0, nullptr, 0);
    Face* read = FaceRd(nullptr, opened, -1);
    postMessage(0, " ", 3);
    postMessage(0, nullptr, 0);
    if (read == nullptr) {
        logReaderReason();
        ContainerClose(opened);
        *status = 1;
        reportLoadError(path, 1);
        return *status;
    }
    *model = read;
    *container = opened;
    return *status;
}

void describeFacesModel(std::string* title1, std::string* title2) {
    Face* model = gFacesModel;
    if (model == nullptr) return;

    // Titles, source kind and property unit from the model's information.
    std::string first = infoValue(model, "Title1");
    std::string second = infoValue(model, "Title2");
    if (title1 != nullptr && !first.empty() && first != "Unknown") *title1 = textPrefix(first, kMaxTitleLength);
    if (title2 != nullptr && !second.empty() && second != "Unknown") *title2 = textPrefix(second, kMaxTitleLength);
    gFacesFromType = infoValue(model, "FacesFromType");
    gFacesPropertyName = "Face";
    std::string units = infoValue(model, "Units");
    gFacesPropertyUnit = getTrimmedLength(units.c_str()) == 0 ? std::string("unknown") : units;

    // The model box and the exaggeration that suits it.
    // A box the file leaves unset (or reversed) would spread infinities through every range
    // and view set-up: such an axis spans 0 to 1 instead.
    const Space& space = model->space;
    double low[3] = {space.xmin, space.ymin, space.zmin};
    double high[3] = {space.xmax, space.ymax, space.zmax};
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(low[axis]) || !std::isfinite(high[axis]) || high[axis] < low[axis]) {
            logLinef("Faces model %s: axis %d has no usable extent; 0 to 1 is used", model->name ? model->name : "",
                     axis);
            low[axis] = 0.0;
            high[axis] = 1.0;
        }
    }
    setModelExtents(low[0], low[1], low[2], high[0], high[1], high[2]);
    gModelBounds.zExaggeration = static_cast<float>(
        computeAutoZExaggeration(gModelBounds.range[0], gModelBounds.range[1], gModelBounds.range[2]));

    setGridDimensions(model->ni + 1, model->nj + 1, model->nk + 1);

    // Property levels and their labels.
    if (gModelTables.zoneNames.size() < static_cast<size_t>(kMaxZoneNames)) gModelTables.zoneNames.resize(kMaxZoneNames);
    if (gModelTables.propertyLabels.size() < static_cast<size_t>(kMaxLabels)) gModelTables.propertyLabels.resize(kMaxLabels);
    if (gModelTables.blockLabels.size() < static_cast<size_t>(kMaxBlockLabels)) gModelTables.blockLabels.resize(kMaxBlockLabels);
    uint32_t propertyCount = FaceSetVolTypeCount(model, kVolSlotProperties);
    int levelCount = propertyCount > 0 ? static_cast<int>(propertyCount) - 1 : 0;
    gPropertySetState.levels.assign(static_cast<size_t>(levelCount), 0.0);
    for (int i = 0; i < levelCount; ++i) gPropertySetState.levels[i] = slotValue(model, kVolSlotProperties, i);
    gPropertySetState.labels = makeLevelLabels(gPropertySetState.levels);
    resetPropertyColors();
    for (uint32_t i = 1; i < propertyCount && i < static_cast<uint32_t>(kMaxLabels); ++i) {
        std::string name = slotName(model, kVolSlotProperties, i);
        if (name.empty() || name == "Properties[" + std::to_string(i) + "]") continue;
        if (!gModelTables.propertyLabels[i].empty()) continue;
        gModelTables.propertyLabels[i] = name;
        gModelTables.propertyLabelsFromFile = 1;
    }

    // Zone names and fault-block labels.
    uint32_t zones = FaceSetVolTypeCount(model, kVolSlotZones);
    for (uint32_t j = 0; j < zones && j < static_cast<uint32_t>(kMaxZoneNames); ++j) {
        gModelTables.zoneNames[j] = slotName(model, kVolSlotZones, j);
    }
    gModelTables.zoneCount = zones > 0 ? static_cast<int>(zones) : 1;
    uint32_t blocks = FaceSetVolTypeCount(model, kVolSlotFaultBlocks);
    gModelTables.blockCount = static_cast<int>(blocks);
    for (uint32_t j = 0; j < blocks && j < static_cast<uint32_t>(kMaxLabels); ++j) {
        gModelTables.blockLabels[j] = slotName(model, kVolSlotFaultBlocks, j);
    }
    // The switches take the counts now: a vue file read right after the load (the model's
    // own, one named with it, a script's) sets zone and block flags up to these counts,
    // before the first draw would set them.
    setZoneSwitchCounts(gModelTables.zoneCount, gModelTables.blockCount);

    // The surfaces the user can pick from a list.
    gSurfaceList.clear();
    for (int i = 0; i < model->surfaceCount; ++i) {
        const Surf& surface = model->surfaces[i];
        if ((surface.fileLayout.flags & 0xF) != 0 || surface.name == nullptr || surface.name[0] == '\0') continue;
        gSurfaceList.push_back({surface.name, i, 0});
    }

    setDisplayListRebuild(gMainWindowId, 1);
    gPrimaryIsGrid2d = false;
    gModelTransform.setup(&model->space);
}

// ---- file-name lists ---------------------------------------------------------------------------

namespace {

// The quoted names of a text (without their quotes).
std::vector<std::string> quotedNames(const char* text) {
    std::vector<std::string> names;
    if (text == nullptr) return names;
    const char* p = text;
    while ((p = std::strchr(p, '"')) != nullptr) {
        const char* end = std::strchr(p + 1, '"');
        if (end == nullptr) break;
        names.emplace_back(p + 1, end);
        p = end + 1;
    }
    return names;
}

}  // namespace

int matchPropertyFileList(const char* text, const std::vector<std::string>& propertyFiles) {
    std::vector<std::string> names = quotedNames(text);
    if (names.size() != propertyFiles.size()) return 1;
    for (const std::string& file : propertyFiles) {
        bool found = false;
        for (const std::string& name : names) {
            if (isEqualNoCase(name.c_str(), file.c_str())) {
                found = true;
                break;
            }
        }
        if (!found) return 1;
    }
    return 0;
}

std::string splitFileNameList(const char* text) {
    if (text == nullptr) return std::string();
    constexpr size_t kMaxItems = 1024;
    std::vector<std::string> items;
    if (std::strchr(text, '"') != nullptr) {
        for (const std::string& name : quotedNames(text)) items.push_back("\"" + name + "\"");
    } else {
        std::string word;
        for (const char* p = text;; ++p) {
            if (*p == '\0' || *p == ' ' || *p == '\t') {
                if (!word.empty()) items.push_back("\"" + word + "\"");
                word.clear();
                if (*p == '\0') break;
            } else {
                word += *p;
            }
        }
    }
    if (items.size() > kMaxItems) items.resize(kMaxItems);
    std::string result;
    for (const std::string& item : items) result += item + " ";
    return result;
}

// ---- cycling -----------------------------------------------------------------------------------

void removeUnslicedCopies() {
    if (!gSliceState.unslicedSource.empty()) {
        gSliceState.unslicedSource.clear();
        removeSlicerOutput();
    }
    gSliceState.modelPath.clear();
    gSliceState.settled = 0;
    resetFileState();
}

void reloadModel(FileCycle* fallback, int readVue, int* status) {
    int ignored = 0;
    if (status == nullptr) status = &ignored;
    // Unsaved edits are settled before anything changes: a cancel leaves it all as it was.
    if (!mayDropAllDataSets()) {
        if (fallback != nullptr) gFileCycle = fallback;
        *status = kReloadKeptEdits;
        return;
    }
    removeUnslicedCopies();
    int fullScreen = gFullScreen;
    int redrawSuppressed = gRedrawSuppressed, menuSuspended = gMenuDrawSuspended;
    gRedrawSuppressed = 0;
    gMenuDrawSuspended = 0;

    unloadAllModels();
    int error = 0;
    loadCycleEntry(gFileCycle, vuePathOf(gFileCycle), 1, 1, &error);
    gRedrawSuppressed = redrawSuppressed;
    gMenuDrawSuspended = menuSuspended;

    if (error) {
        *status = 1;
        FileCycle* failed = gFileCycle;
        if (fallback == failed) fallback = nullptr;
        deselectEntry(failed);
        if (fallback == nullptr) {
            showCycleMessages();
            return;
        }
        PendingMessages failure;
        gFileCycle = fallback;
        int fallbackError = 0;
        loadCycleEntry(gFileCycle, vuePathOf(gFileCycle), 1, 1, &fallbackError);
        if (fallbackError) {
            closeCurrentWindow();
            return;
        }
        resetViewState(0);
        setupModelRanges(1, 0);
        redrawModelWindows(-1);
        releaseLoadMessages();
        failure.restore();
        showCycleMessages();
        return;
    }

    *status = 0;
    for (int i = 0; i < gPropertySet.count(); ++i) gPropertySet.resetColorTable(i);
    loadDefaultColorTablesByFullPath();
    resetViewState(0);
    setupModelRanges(1, 0);
    // Points captured from the new model do not join the old one's file.
    closeCaptureFile();
    gFullScreen = fullScreen;
    initMenu(-1, 0);
    gFrameDrawn = 1;
    if (readVue) {
        int vueStatus = 0;
        readVueFile(vuePathOf(gFileCycle), 0, 1, &vueStatus);
    }
    redrawModelWindows(-1);
    showMenu(gCurrentMenu, 0);
    // A secondary file that failed shows its message now, after the redraw.
    releaseLoadMessages();
    showCycleMessages();
}

namespace {

const char* wrongKindMessage(int primaryType) {
    switch (primaryType) {
    case 1: return "Error: next file in sequence is~a 2D grid. Choose \"No reset\"~file cycling.";
    case 6: return "Error: next file in sequence is~a 3D grid. Choose \"No reset\"~file cycling.";
    case 25: return "Error: next file in sequence is~a data file. Choose \"No reset\"~file cycling.";
    case 38: return "Error: next file in sequence is~a faces file. Choose \"No reset\"~file cycling.";
    default: return nullptr;
    }
}

// What cycling without reset compares between the previous model and the next.
struct KeptModelState {
    float zExaggeration = 1.0f;
    int nodeCount[3] = {0, 0, 0};
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {0.0, 0.0, 0.0};
    int blockCount = 0, zoneCount = 0;
    std::string unslicedSource;
    int settled = -1;  // -1 without a faces model
};

KeptModelState keepModelState() {
    KeptModelState kept;
    kept.zExaggeration = gModelBounds.zExaggeration;
    for (int axis = 0; axis < 3; ++axis) {
        kept.nodeCount[axis] = gGridCut.nodeCount[axis];
        kept.minimum[axis] = gModelBounds.minimum[axis];
        kept.maximum[axis] = gModelBounds.maximum[axis];
    }
    kept.blockCount = gModelTables.blockCount;
    kept.zoneCount = gModelTables.zoneCount;
    kept.unslicedSource = gSliceState.unslicedSource;
    kept.settled = gFacesModel != nullptr ? gSliceState.settled : -1;
    return kept;
}

// Loads the previous entry again after a refused next model: through the slicer when it was
// sliced, else as it stands. False when that fails too.
bool reloadPrevious(FileCycle* previous, const KeptModelState& kept) {
    gFileCycle = previous;
    int error = 0;
    if (kept.settled == 1 && !kept.unslicedSource.empty()) {
        int reason = 0;
        if (runFacesSlicer(kept.unslicedSource.c_str(), 1, &reason)) {
            gSliceState.unslicedSource = kept.unslicedSource;
            std::string output = slicerOutputPath();
            loadModelFile(output.c_str(), 1, &error);
            if (!error) {
                gSliceState.settled = 1;
                return true;
            }
            gSliceState.unslicedSource.clear();
        }
        error = 0;
    }
    loadCycleEntry(previous, nullptr, 1, 0, &error);
    return error == 0;
}

// A 3D grid that followed one with an indicator grid chooses its indicator grid again
// (starting from the one it took over) and takes over the zone and block choices when they
// fit; no choice keeps the one taken over. The message to say at the end: the one given, or
// why the volumes were reset.
std::string chooseIndicatorGridAgain(const std::string& message) {
    const ModelGrid3d* kept = gGrid3dModelHandedOver;
    ModelGrid3d* grid = gGrid3dModel;
    if (kept == nullptr || grid == nullptr || kept->indicatorPath.empty()) return message;
    if (chooseIndicatorGrid() != 0) return message;
    switch (grid->copySelectionFrom(kept)) {
    case 1: return "New indictor grid has~different number of zones.~Resetting volumes.";
    case 2: return "New indictor grid has~different number of faultblocks.~Resetting volumes.";
    default: return message;
    }
}

}  // namespace

void cycleModelFile(FileCycle* fallback, int readVue, int* status) {
    int ignored = 0;
    if (status == nullptr) status = &ignored;
    *status = 1;
    FileCycle* next = gFileCycle;
    if (next == nullptr) return;
    if (fallback != nullptr && fallback->primaryType() != next->primaryType()) {
        beep();
        if (const char* message = wrongKindMessage(next->primaryType())) postMessage(1, message, 1);
        gFileCycle = fallback;
        return;
    }
    if (!mayDropAllDataSets()) {
        if (fallback != nullptr) gFileCycle = fallback;
        *status = kReloadKeptEdits;
        return;
    }

    // The models are compared and loaded in world coordinates; local mode is entered again
    // on the model shown at the end.
    const bool local = gDisplaySettings.local != 0;
    leaveLocalFrame();
    KeptModelState kept = keepModelState();
    // The grid's display (rendering, transparency, slices, indicator grid and its selection)
    // is handed to the next grid through a copy of its state.
    if (fallback != nullptr && fallback->primaryType() == 6 && gGrid3dModel != nullptr) gGrid3dModel->cloneCurrent();
    struct CloneRelease {
        ~CloneRelease() {
            for (ModelGrid3d** copy : {&gGrid3dModelClone, &gGrid3dModelHandedOver}) {
                delete *copy;
                *copy = nullptr;
            }
        }
    } cloneRelease;
    removeUnslicedCopies();

    int error = 0;
    loadCycleEntry(next, nullptr, 1, 0, &error);
    if (error) {
        if (fallback == next) fallback = nullptr;
        deselectEntry(next);
        PendingMessages failure;
        if (fallback == nullptr || !reloadPrevious(fallback, kept)) {
            closeCurrentWindow();
            return;
        }
        if (local) enterLocalFrame();
        setupModelRanges(0, 0);
        redrawModelWindows(-1);
        failure.restore();
        showCycleMessages();
        return;
    }

    std::string keptMessage;
    bool sameBounds = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (!isNearlyEqual(gModelBounds.minimum[axis], kept.minimum[axis]) ||
            !isNearlyEqual(gModelBounds.maximum[axis], kept.maximum[axis])) {
            sameBounds = false;
        }
    }
    bool sameCounts = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (gGridCut.nodeCount[axis] != kept.nodeCount[axis]) sameCounts = false;
    }
    int newSettled = gFacesModel != nullptr ? gSliceState.settled : -1;
    bool refused = false;
    if (!sameBounds) {
        beep();
        keptMessage = "Next file has differing~XYZ range! Please select~a reset function.";
        refused = true;
    } else if (kept.settled == 1 && newSettled == 0) {
        // From a sliced model to a plain one: the slice steps follow the new node counts,
        // and the cuts move onto them.
        for (int axis = 0; axis < 3; ++axis) {
            int n = gGridCut.nodeCount[axis];
            gGridCut.step[axis] = n > 1 ? gDataCutRanges.range[axis] / (n - 1) : 0.0;
        }
        snapSlicesToSteps();
    } else if (!sameCounts && !(kept.settled == 0 && newSettled == 1)) {
        // (A newly sliced model was sliced over its full range when it was loaded.)
        beep();
        keptMessage = "Next file has differing number~of slices! Please select a~reset function.";
        refused = true;
    }
    if (refused && fallback != nullptr) {
        // The previous grid gets its own display back.
        if (gGrid3dModelHandedOver != nullptr && gGrid3dModelClone == nullptr) {
            gGrid3dModelClone = gGrid3dModelHandedOver;
            gGrid3dModelHandedOver = nullptr;
        }
        if (!reloadPrevious(fallback, kept)) {
            closeCurrentWindow();
            return;
        }
    }

    keptMessage = chooseIndicatorGridAgain(keptMessage);
    if (local) enterLocalFrame();
    setZExaggeration(kept.zExaggeration);
    if (gFacesModel != nullptr) {
        // The user's zone and block choices carry over while they still fit the new model.
        if (FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) > 0) {
            PropertyDisplayState& state = gPropertySetState;
            int count = state.levelCount();
            if (state.lowerIndex > count) state.lowerIndex = 0;
            if (state.upperIndex > count + 1) state.upperIndex = count + 1;
        } else {
            std::fill(std::begin(gZoneSwitches.zonePropColors), std::end(gZoneSwitches.zonePropColors), 1);
        }
        if (gModelTables.blockCount != kept.blockCount) {
            std::fill(std::begin(gZoneSwitches.blockShown), std::end(gZoneSwitches.blockShown), 1);
        }
        if (gModelTables.zoneCount != kept.zoneCount) {
            std::fill(std::begin(gZoneSwitches.zoneShown), std::end(gZoneSwitches.zoneShown), 1);
        }
        setZoneSwitchCounts(gModelTables.zoneCount, gModelTables.blockCount);
    }
    setupModelRanges(0, 0);
    const WindowRecord* main = getWindowRecord(gMainWindowId);
    if (main != nullptr && !isColorKindAvailable(main->colorKeyType)) setInfoBoxFlag(getDefaultColorKeyType(), -1);
    for (int flag : {4, 7, 8, 9, 10, 11, 12}) gChangeFlags[flag] = 1;
    for (int keyType : {kKeyProperty, kKeyZone, kKeyZ, kKeyFeature, kKeyUniformData}) countColorKeyEntries(keyType);
    if (gDataFileList != nullptr && gSceneHooks.setAutoSymbolSizes != nullptr) {
        gSceneHooks.setAutoSymbolSizes(gDataFileList, 0);
    }
    initMenu(-1, 0);
    if (readVue) {
        int vueStatus = 0;
        readVueFile(nullptr, 0, 1, &vueStatus);
    }
    redrawModelWindows(-1);
    showMenu(gCurrentMenu, 0);
    if (!keptMessage.empty()) postMessage(1, keptMessage.c_str(), 3);
    showCycleMessages();
    *status = refused ? 1 : 0;
}

namespace {

void stepCycle(bool forward, bool reset) {
    if (gFileCycleList == nullptr || gFileCycleList->count() <= 1) {
        beep();
        postMessage(1, "Only one file currently selected!", 1);
        return;
    }
    FileCycle* previous = gFileCycle;
    gFileCycle = forward ? gFileCycleList->nextInCycle(previous) : gFileCycleList->previousInCycle(previous);
    int status = 0;
    if (reset) {
        reloadModel(previous, 1, &status);
    } else {
        cycleModelFile(previous, 1, &status);
    }
}

}  // namespace

void showNextFileReset() { stepCycle(true, true); }
void showPreviousFileReset() { stepCycle(false, true); }
void showNextFileNoReset() { stepCycle(true, false); }
void showPreviousFileNoReset() { stepCycle(false, false); }

// ---- choosing an entry -------------------------------------------------------------------------

namespace {
CycleEntryChooser gCycleEntryChooser = nullptr;
}

void setCycleEntryChooser(CycleEntryChooser chooser) { gCycleEntryChooser = chooser; }

std::vector<CycleEntryRow> buildCycleEntryRows() {
    std::vector<CycleEntryRow> rows;
    int count = gFileCycleList != nullptr ? gFileCycleList->count() : 0;
    bool withDirectories = false;
    for (int i = 0; i < count; ++i) {
        if (!isSameDirectory(gFileCycleList->entryAt(i)->directory().c_str(), gCurrentDir.c_str())) {
            withDirectories = true;
        }
    }
    for (int i = 0; i < count; ++i) {
        const FileCycle* entry = gFileCycleList->entryAt(i);
        std::string label = withDirectories ? entry->directory() + "/" + entry->modelFile() : entry->modelFile();
        rows.push_back({label, i + 1});
    }
    rows.push_back({"No selection", kNoSelectionKey});
    return rows;
}

int chooseCycleEntry(int* entryNumber) {
    if (gCycleEntryChooser == nullptr || gFileCycleList == nullptr) return 1;
    int key = gCycleEntryChooser("Select a file to display", buildCycleEntryRows(), kChooserVisibleRows);
    if (key == kNoSelectionKey || key == kChooserOutsideKey || key < 1 || key > gFileCycleList->count()) return 1;
    if (entryNumber != nullptr) *entryNumber = key;
    return 0;
}

void showSelectedFileReset() {
    int number = 0;
    if (chooseCycleEntry(&number)) return;
    FileCycle* previous = gFileCycle;
    gFileCycle = gFileCycleList->entryAt(number - 1);
    int status = 0;
    reloadModel(previous != gFileCycle ? previous : nullptr, 1, &status);
}

void readSelectedFileNoReset() {
    int number = 0;
    if (chooseCycleEntry(&number)) return;
    FileCycle* previous = gFileCycle;
    gFileCycle = gFileCycleList->entryAt(number - 1);
    if (gFileCycle == previous) return;
    int status = 0;
    cycleModelFile(previous, 1, &status);
}

int chooseFilesAndReload() {
    std::string name = gFileCycle != nullptr ? gFileCycle->modelFile() : std::string();
    std::string directory = gFileCycle != nullptr ? gFileCycle->directory() : std::string();
    const std::string vuePath = gFileCycle != nullptr ? gFileCycle->vuePath() : std::string();
    const std::vector<std::string> secondaries =
        gFileCycle != nullptr ? gFileCycle->secondaryFiles() : std::vector<std::string>();
    // The models on show stay while unsaved edits keep them, and so does their entry when
    // the selection took it out.
    auto keepShownEntry = [&] {
        if (name.empty()) return;
        toggleFileInCycle(directory.c_str(), name.c_str());
        FileCycle* again = gFileCycleList != nullptr ? gFileCycleList->find(name.c_str(), directory.c_str()) : nullptr;
        if (again == nullptr) return;
        again->setVueFile(getBaseName(vuePath.c_str()), getDirectoryPart(vuePath.c_str()).c_str());
        again->setSecondaryFiles(secondaries);
        gFileCycle = again;
    };
    int done = chooseModelFiles(1, 0);
    while (!done) done = chooseModelFiles(0, 0);
    if (gFileCycle == nullptr) {
        // Every file was deselected and the end of the program then cancelled.
        keepShownEntry();
        return -1;
    }
    if (gFileCycle->modelFile() == name) return -1;
    FileCycle* previous = gFileCycleList != nullptr ? gFileCycleList->find(name.c_str(), directory.c_str()) : nullptr;
    int status = 0;
    reloadModel(previous, 1, &status);
    if (status == kReloadKeptEdits && previous == nullptr) keepShownEntry();
    return status;
}

void editFileSelection() {
    if (chooseFilesAndReload() >= 0) return;
    initMenu(4, 0);
    if (gCurrentMenu == 4) showMenu(4, 0);
}
