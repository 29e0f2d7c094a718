// Loading of primary and secondary models.
#include "viewer/shell/model_loading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/file_types.h"
#include "data/header_problems.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "model/faces.h"
#include "data/space.h"
#include "grid/geo_projection.h"
#include "grid/grid2d_im.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/vue_reader.h"
#include "data/input_file.h"

ModelNameTables gModelTables;
std::string gModelTitle;
std::string gModelSubTitle;
SecondaryOverlays gSecondaryOverlays;

namespace {

// The messages of a cycle entry's secondary files, held until the new model is drawn. Any
// still held when the process ends are forgotten, not put back into slots that may be gone.
struct LoadMessages {
    std::optional<HeldMessages> held;
    ~LoadMessages() {
        if (held) held->discard();
    }
};
LoadMessages gLoadMessages;

std::string baseName(const char* path) { return getBaseName(std::string(path != nullptr ? path : "")); }

// A kind of file whose reader is not part of the viewer yet: refused with a message that
// names the file and says why.
void refuseUnsupported(const char* path, const char* kinds) {
    std::string text = "Error: " + baseName(path) + "~cannot be shown:~" + kinds + "~are not supported yet.";
    reportFailedLoad(text, 3);
}

// The holder (data/held_files.h) of the files a faces model or a 2D grid was read from, with
// the unsliced source a sliced faces file names (the slicer reads it again on a re-slice):
// let go with the model.
const char kPrimaryModelFiles = 0;

// ---- primary loaders ---------------------------------------------------------------------------

bool loadFacesPrimary(const std::string& path, int flags, std::string* title1, std::string* title2) {
    (void)flags;  // the full-range slice at load takes no planes
    int status = 0;
    readFacesFile(path.c_str(), &gFacesModel, &gFacesContainer, &status);
    if (status != 0) return false;

    int failed = 0;
    if (gSliceState.unslicedSource.empty()) {
        if (gFacesModel->flags & kFaceHeaderBit1) {
            // An unsliced model: sliced over its full range unless slicing is disabled.
            gSliceState.unslicedSource = path;
            if (std::getenv("SV_DISABLE_SLICE") != nullptr) {
                gSliceState.settled = 1;
            } else {
                int reason = 0;
                if (runFacesSlicer(path.c_str(), 1, &reason)) {
                    std::string output = slicerOutputPath();
                    readFacesFile(output.c_str(), &gFacesModel, &gFacesContainer, &status);
                    if (status != 0) {
                        gSliceState.unslicedSource.clear();
                        removeSlicerOutput();
                        return false;
                    }
                    gSliceState.settled = 1;
                } else {
                    confirmSliceFailure(reason, &failed);
                }
            }
        } else {
            std::string source;
            if (char* value = FaceGetInfo(gFacesModel, "Unsliced")) {
                source = value;
                MemFree(value);
            }
            if (getTrimmedLength(source.c_str()) > 0) {
                gSliceState.unslicedSource = source;
                gSliceState.modelPath = path;
            }
        }
    }
    if (failed || gFacesModel == nullptr) return false;
    if (!gSliceState.unslicedSource.empty()) {
        holdReadFile(gSliceState.unslicedSource, HeldFile::Read, &kPrimaryModelFiles, Holding::Reads);
    }
    hasPlainVolumes(gFacesModel, &gSliceState.hasPlainVolumes);
    describeFacesModel(title1, title2);
    return true;
}

bool loadGrid2dPrimary(const std::string& path, std::string* title1, std::string* title2) {
    if (isLogging()) gLog->logOpen(path.c_str(), "rb");
    FILE* stream = openInputFile(path, "rb");
    if (stream == nullptr) {
        reportLoadError(path.c_str(), 1);
        return false;
    }
    const std::string name = baseName(path.c_str());
    const std::string reading = "Reading " + name + "...";
    postMessage(0, reading.c_str(), 3);
    postMessage(0, nullptr, 0);
    // The new primary model sets the run's reference projection.
    ProjReferenceReset();
    clearErrors();
    Grid2dIm* grid = Grid2dImRead(nullptr, stream, path.c_str());
    std::fclose(stream);
    postMessage(0, " ", 3);
    postMessage(0, nullptr, 0);
    if (grid == nullptr) {
        reportReadErrorWithReason(path.c_str());
        return false;
    }
    const std::string newerVersion = gridFileWarning();
    if (grid->gridFlags & kGrid2dEntirelyNull) {
        Grid2dImFree(grid, 1);
        std::string text = "Error: " + name + "~is entirely null.";
        reportFailedLoad(text, 3);
        return false;
    }
    SpaceCheckProjection(&grid->space, path.c_str(), nullptr, false);
    sayLoadedFileWarning(newerVersion);
    gGrid2d = grid;
    gFacesModel = grid;
    gSliceState.hasPlainVolumes = 1;
    describeFacesModel(title1, title2);
    // Its z runs 0..1 over the grid's z range: the model transform knows it from here on.
    gPrimaryIsGrid2d = true;
    gModelTransform.setup(nullptr);
    return true;
}

bool loadGrid3dPrimary(const std::string& path, std::string* title1, std::string* title2) {
    ProjReferenceReset();
    clearErrors();
    int status = 0;
    auto* grid = new ModelGrid3d(path.c_str(), 1, status);
    if (status != 0) {
        delete grid;
        return false;
    }
    gGrid3dModel = grid;
    // A grid that follows another in the file cycle takes over its display, its indicator
    // grid and its zone and block choices; the file cycle then offers the indicator grid to be
    // chosen again and lets the copy go.
    grid->initView(gGrid3dModelClone != nullptr ? 0 : 1);
    if (gGrid3dModelClone != nullptr && !grid->indicatorPath.empty() && grid->loadIndicatorGrid(nullptr) == 0) {
        grid->copySelectionFromClone();
    }
    delete gGrid3dModelHandedOver;
    gGrid3dModelHandedOver = gGrid3dModelClone;
    gGrid3dModelClone = nullptr;
    *title1 = baseName(path.c_str());
    *title2 = grid->propertyName() + " (" + grid->propertyUnit + ")";
    return true;
}

// A further 3D grid replaces the one shown inside the primary model's space.
int loadGrid3dSecondary(const std::string& path) {
    if (gGrid3dModel != nullptr && gGrid3dModel->isSameFile(path.c_str())) return kSecondaryAlreadyLoaded;
    if (gGrid3dModel != nullptr && gGrid3dModel->primaryFlag) {
        std::string text = "Error: " + baseName(path.c_str()) + "~cannot be shown:~the primary model~is a 3D grid.";
        reportFailedLoad(text, 3);
        return kSecondaryRefused;
    }
    clearErrors();
    int status = 0;
    auto* grid = new ModelGrid3d(path.c_str(), 0, status);
    if (status != 0) {
        delete grid;
        return kSecondaryRefused;
    }
    releaseGrid3dModel();
    gGrid3dModel = grid;
    grid->initView(1);
    // A property set that lists properties already keeps its active one: the grid's join
    // the list.
    if (gPropertySet.count() > 0) {
        gPropertySet.gatherProperties();
    } else {
        gPropertySet.refresh();
    }
    return kSecondaryLoaded;
}

bool loadDataPrimary(const std::string& path, const char* vuePath, int unloadAll) {
    if (gSceneHooks.loadDataFile == nullptr) {
        refuseUnsupported(path.c_str(), "data files");
        return false;
    }
    int vueStatus = 0;
    readVueFile(vuePath, 2, 1, &vueStatus);
    if (gDataFileList == nullptr) gDataFileList = createDataFileList();
    // The fields: a script's choice for this load, else the vue files' "pfield" and
    // "zfield"; the choice is used up by the load.
    if (const VueReadContext* context = getVueReadContext()) {
        if (gDataFieldSelection.pField.empty()) gDataFieldSelection.pField = context->pField;
        if (gDataFieldSelection.zFields.empty()) gDataFieldSelection.zFields = context->zFields;
    }
    std::string message;
    int status = 0;
    Model* file = gSceneHooks.loadDataFile(gDataFileList, path.c_str(), 1, 1, 0, message, status);
    gDataFieldSelection = DataFieldSelection();
    if (status != 7 || file == nullptr) {
        delete file;
        if (unloadAll || gDataFileList->count() == 0) destroyDataFileList(gDataFileList);
        if (!message.empty()) reportFailedLoad(message, 3);
        else reportLoadError(path.c_str(), 1);
        return false;
    }
    // A warning of a successful load (no property column, records left out) is said as a
    // failure would be: in the box, where it stands, and on standard error.
    if (!message.empty()) reportFailedLoad(message, 3);
    file->primaryFlag = 1;
    gDataFileList->append(file);
    gPrimaryDataFile = file;
    setExtentsFromDataFile(file);
    setCurrentDataFile(file, 0);
    return true;
}

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

int loadPrimaryModel(const char* file, const char* directory, const char* vuePath, int flags, int unloadAll,
                     int* error) {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    *error = 0;
    if (file == nullptr || file[0] == '\0') {
        *error = 1;
        return 0;
    }
    std::string path = file;
    if (directory != nullptr && directory[0] != '\0' && !isSameDirectory(directory, gCurrentDir.c_str())) {
        path = joinPath(directory, file);
    }

    std::string title1, title2, third;
    resetModelTables(&title1, &title2, &third);
    // A new model comes in world coordinates: whatever was held relative to a local origin
    // goes back to world first (local mode is entered again by the caller that keeps it).
    leaveLocalFrame();
    unloadPrimaryModel(unloadAll);
    int primaryType = getPrimaryType(file);

    int access = checkFileAccess(path.c_str(), "rf");
    if ((access & (kAccessExists | kAccessRead)) != (kAccessExists | kAccessRead)) {
        beep();
        *error = 1;
        reportLoadError(path.c_str(), 1);
        return 0;
    }

    // The open capture file and the log are written into as the program goes: neither is
    // read as a model, however its name is spelled.
    if (const std::string refused = openHeldFileRefusal(path.c_str()); !refused.empty()) {
        beep();
        *error = 1;
        postMessage(1, refused.c_str(), 3);
        return 0;
    }
    setCursorShape(21);
    bool loaded = false;
    switch (primaryType) {
    case 1:
        loaded = loadGrid2dPrimary(path, &title1, &title2);
        break;
    case 6:
        loaded = loadGrid3dPrimary(path, &title1, &title2);
        break;
    case 38:
        loaded = loadFacesPrimary(path, flags, &title1, &title2);
        break;
    default:
        loaded = loadDataPrimary(path, vuePath, unloadAll);
        break;
    }
    if (!loaded) {
        *error = 1;
        beep();
        setCursorShape(0);
        return 0;
    }
    // No writer takes it while the model is loaded (a data set and a 3D grid hold their own
    // files).
    if (primaryType == 1 || primaryType == 38) holdReadFile(path, HeldFile::Read, &kPrimaryModelFiles, Holding::Reads);

    gPropertySet.refresh();
    saveInitialExtents(gModelBounds.zExaggeration, gModelBounds.minimum[0], gModelBounds.maximum[0],
                       gModelBounds.minimum[1], gModelBounds.maximum[1], gModelBounds.minimum[2],
                       gModelBounds.maximum[2]);
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.center[axis] = (gModelBounds.minimum[axis] + gModelBounds.maximum[axis]) * 0.5;
    }
    setSliceRangesToExtents();
    gModelTitle = title1;
    gModelSubTitle = title2;
    setCursorShape(0);
    return 1;
}

int loadModelFile(const char* path, int flags, int* error) {
    return loadPrimaryModel(path, nullptr, nullptr, flags, 0, error);
}

namespace {

// A message a loading step left, and the slot it was in.
struct SaidMessage {
    MessageSlot message;
    int slot = 0;
};

// Takes the message the slots would show (the highest filled) into said and empties them.
void takeMessage(std::vector<SaidMessage>& said) {
    for (int index = 2; index >= 0; --index) {
        if (!gMessageSlots[index].filled) continue;
        said.push_back({gMessageSlots[index], index + 1});
        break;
    }
    for (MessageSlot& slot : gMessageSlots) slot = MessageSlot();
}

// Posts what the steps said: one message back into its slot, several as one in slot 3.
void putBackMessages(const std::vector<SaidMessage>& said) {
    if (said.empty()) return;
    if (said.size() == 1) {
        postMessage(said[0].message.kind, said[0].message.text.c_str(), said[0].slot);
        return;
    }
    std::vector<std::string> texts;
    int kind = 0;
    for (const SaidMessage& each : said) {
        texts.push_back(each.message.text);
        kind = std::max(kind, each.message.kind);
    }
    postMessage(kind, joinMessages(texts).c_str(), 3);
}

// The polygon and vertical-fault overlays, whose loaders check a file's access first.
bool isOverlayType(int type) { return type == 68 || type == 73 || type == 103 || type == 96 || type == 101; }

}  // namespace

int loadCycleEntry(FileCycle* entry, const char* vuePath, int flags, int withSecondaries, int* error) {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    *error = 0;
    // Messages held from an earlier load are out of date now.
    if (gLoadMessages.held) gLoadMessages.held->discard();
    gLoadMessages.held.reset();
    if (entry == nullptr) {
        *error = 1;
        return 0;
    }
    std::string modelFile = entry->modelFile();
    std::string directory = entry->directory();
    loadPrimaryModel(modelFile.c_str(), directory.c_str(), vuePath, flags, withSecondaries, error);
    if (withSecondaries) {
        // Copied: a loader may change the cycle.
        std::vector<std::string> secondaries = entry->secondaryFiles();
        // What each file had to say is taken as it comes: a slot holds one text, and the
        // next file's failure would replace it unseen.
        std::vector<SaidMessage> said;
        takeMessage(said);
        for (const std::string& name : secondaries) {
            // An overlay of the group that is missing, or that may not be read, is said as
            // the overlay loaders' access check says it.
            const int type = getFileType(name.c_str());
            const std::optional<std::string> expanded = expandEnvPath(name.c_str());
            if (!isOverlayType(type) || !expanded || !refuseInaccessibleLoad(name, *expanded, 3))
                loadSecondaryFile(name.c_str(), type, 1);
            takeMessage(said);
        }
        putBackMessages(said);
        if (*error == 0 && hasPendingMessage()) {
            gLoadMessages.held.emplace();
            clearMessages();
        }
    }
    return *error == 0 ? 1 : 0;
}

void releaseLoadMessages() { gLoadMessages.held.reset(); }

bool hasHeldLoadMessages() { return gLoadMessages.held.has_value(); }

// ---- secondary files ---------------------------------------------------------------------------

namespace {

int loadSecondaryData(const std::string& path, int show) {
    int status = kDataFileNotAdded;
    std::string message;
    Model* file = addDataFile(path.c_str(), 0, 0, status, message);
    if (status != kDataFileAdded || file == nullptr) {
        if (status == kDataFileNotAdded) {
            if (!message.empty()) reportFailedLoad(message, 3);
            else if (gSceneHooks.loadDataFile == nullptr) refuseUnsupported(path.c_str(), "data files");
        }
        return status == kDataFileAdded ? kSecondaryRefused : status;
    }
    if (!message.empty()) reportFailedLoad(message, 3);
    if (show) {
        setCurrentDataFile(file, 1);
        refreshDataFileKeys();
    }
    return kSecondaryLoaded;
}

// Whether an overlay of that file is loaded already.
bool isShownOverlay(const std::string& loaded, const std::string& path) {
    return !loaded.empty() && isSamePath(loaded.c_str(), path.c_str());
}

}  // namespace

int loadSecondaryFile(const char* path, int fileType, int show) {
    if (path == nullptr || path[0] == '\0') return kSecondaryRefused;
    std::optional<std::string> expanded = expandEnvPath(path);
    if (!expanded || expanded->size() > 1023) {
        std::string text = std::string("Error: cannot expand~") + path + ".";
        reportFailedLoad(text, 3);
        return kSecondaryRefused;
    }
    const std::string& file = *expanded;
    // A missing file, a folder, a pipe, a device or a link loop is said here, once, with why,
    // whichever reader its kind would have gone to; the annotation loader says it in its own
    // words.
    if (fileType != 14 && refuseUnreadableLoad(path, file, 3)) return kSecondaryRefused;
    switch (fileType) {
    case 6:
        return loadGrid3dSecondary(file);
    case 14:
        return loadSecondaryAnnotation(file, show);
    case 19:
        if (gBwdFile != nullptr && gBwdFile->isSameFile(file.c_str())) return kSecondaryAlreadyLoaded;
        return loadBwdFile(file.c_str()) == 0 ? kSecondaryLoaded : kSecondaryRefused;
    case 25:
    case 69:
    case 71:
        return loadSecondaryData(file, show);
    case 68:
    case 73:
    case 103:
        if (isShownOverlay(gSecondaryOverlays.polygonFile, file)) return kSecondaryAlreadyLoaded;
        if (!loadPolygonOverlay(file.c_str())) return kSecondaryRefused;
        if (show) gDisplaySettings.plydata = 1;
        return kSecondaryLoaded;
    case 79:
        return loadSecondaryScreenAnnotation(file, show);
    case 96:
    case 101:
        if (isShownOverlay(gSecondaryOverlays.verticalFaultFile, file)) return kSecondaryAlreadyLoaded;
        if (!loadVerticalFaultOverlay(file.c_str())) return kSecondaryRefused;
        if (show) {
            gDisplaySettings.vfaults = 1;
            gDisplaySettings.vfltcurtain = 1;
        }
        return kSecondaryLoaded;
    default:
        // A file of a kind no model shows beside it (a colour file, a registered image,
        // another model) is said, as every file left out is.
        refuseWrongKindLoad(path, "a model's group", 3);
        return kSecondaryRefused;
    }
}

// ---- unloading and tables ----------------------------------------------------------------------

void unloadPrimaryModel(int unloadAll) {
    releaseFacesModel();
    releaseHeldFileOwner(&kPrimaryModelFiles);
    // A 3D grid goes with its primary model: as the primary itself, or inside its space.
    if (gGrid3dModel != nullptr && (gGrid3dModel->primaryFlag || unloadAll)) releaseGrid3dModel();
    gPrimaryIsGrid2d = false;
    if (gDataFileList != nullptr) {
        if (gPrimaryDataFile != nullptr) {
            Model* primary = gPrimaryDataFile;
            gPrimaryDataFile = nullptr;
            if (gActiveEditFile == primary) gActiveEditFile = nullptr;
            primary->unlink();
            delete primary;
        }
        if (unloadAll || gDataFileList->count() == 0) destroyDataFileList(gDataFileList);
    }
}

void unloadAllModels() {
    if (gDataFileList != nullptr) {
        for (int i = gDataFileList->count() - 1; i >= 0; --i) {
            Model* file = gDataFileList->nth(i);
            if (file == nullptr || file == gPrimaryDataFile) continue;
            if (gActiveEditFile == file) gActiveEditFile = nullptr;
            file->unlink();
            delete file;
        }
        if (gDataFileList->count() == 0) destroyDataFileList(gDataFileList);
    }
    unloadWellDisplay();
    if (gGrid3dModel != nullptr && !gGrid3dModel->primaryFlag) releaseGrid3dModel();
    freeVerticalFaultOverlay();
    freePolygonOverlay();
    clearPlanarAnnotation();
    freeScreenAnnotation();
    gSceneSwitches.screenann = 0;
    gSecondaryOverlays = SecondaryOverlays();
    gDisplaySettings.vfaults = 0;
    gDisplaySettings.plydata = 0;
}

void resetModelTables(std::string* mainTitle, std::string* subTitle, std::string* third) {
    gModelTables = ModelNameTables();
    gModelTables.zoneNames.assign(kMaxZoneNames, std::string());
    gModelTables.propertyNames.assign(kMaxPropertyNames, std::string());
    gModelTables.propertyLabels.assign(kMaxLabels, std::string());
    gModelTables.blockLabels.assign(kMaxBlockLabels, std::string());
    gModelTables.featureLabels.assign(kMaxLabels, std::string());
    gModelBounds.zExaggeration = 1.0f;
    if (mainTitle != nullptr) mainTitle->clear();
    if (subTitle != nullptr) subTitle->clear();
    if (third != nullptr) third->clear();
    gPropertySet = PropertySet();
}

std::string loadErrorText(const char* path, int code) {
    std::string name = baseName(path);
    switch (code) {
    case 1: return "Error: Read error occurred~in " + name + ".~Deselecting file from list.";
    case 2: return "Error: " + name + "~does not exist.~Deselecting file from list.";
    case 3: return "Error: Can't allocate~memory for " + name + ".~Deselecting file from list.";
    case 4: return "Error opening fault file~for " + name + ".~Deselecting file from list.";
    case 6: return "Error opening conformal~2D grid file for~" + name + ".~Deselecting file from list.";
    default: return std::string();
    }
}

void reportLoadError(const char* path, int code) {
    std::string text = loadErrorText(path, code);
    if (!text.empty()) reportFailedLoad(text, 3);
}

std::string withReadersReason(std::string text) {
    if (getErrorCode() != 0) {
        const char* reason = getErrorText();
        if (reason != nullptr && reason[0] != '\0') text += std::string("~") + reason;
    }
    return text;
}

void reportReadErrorWithReason(const char* path) {
    if (isLogging()) logLinef("%s: %s", path, getErrorText());
    reportFailedLoad(withReadersReason(loadErrorText(path, 1)), 3);
}

void resetFileState() {
    ProjReferenceReset();
    resetReferenceProjection();
}
