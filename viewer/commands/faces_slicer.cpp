// The faces-file slicer run, the load-time failure question and the freeing of the faces
// model.
#include "viewer/commands/faces_slicer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "data/container.h"
#include "model/faces.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "viewer/commands/command_support.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "data/input_file.h"

// Runs an external slicer on an unsliced faces file and puts the result in place of the shown
// model. A run creates an empty output file, turns the cut planes into command-line ranges, checks
// exit status and output, then sets the slice indexes and reload flags. The slice is then either
// read beside the current model and swapped in, or loaded as the primary model by the menu toggle.
// These paths share gSliceState (unsliced source, sliced model path, settled flag) and the output
// path, which is held until it is removed or the next run replaces it. A failed slice at load time
// leads to a question whether to go on.
FacesSliceState gSliceState;
// While set, runFacesSlicer reports success without starting the program, provided the program can
// be found.
int gSlicingSuppressed = 0;

namespace {

const char* const kSlicerProgram = "sv_slice";

// Empty means that no output file is held; preparing and removing act on this path alone.
std::string gOutputPath;
SliceAnswerSource gAnswerSource = nullptr;

// A fresh, empty output file before every run, so that a slicer that writes nothing never
// leaves an earlier slice to be read as new. The file of the earlier run is removed and
// made again (a model still reading it keeps the old file's contents). It is created
// exclusively under the name "tmp_slice_<pid>.faces" in the temporary directory, never
// through a link or over another's file; when that name is taken, a unique name beside it.
bool prepareOutputFile() {
    // With an error_code a failed removal does not throw. It is not checked either: a file left
    // behind just makes the preferred name count as taken below.
    std::error_code error;
    if (!gOutputPath.empty()) std::filesystem::remove(gOutputPath, error);
    gOutputPath.clear();
    // The fallback also guarantees a non-empty string for back(). With "/var/tmp" and process 4321
    // the preferred name is "/var/tmp/tmp_slice_4321.faces".
    std::string directory = gTempDir.empty() ? std::string("/tmp") : gTempDir;
    if (directory.back() != '/') directory += '/';
    const std::string pid = std::to_string(platformProcessId());
    const std::string preferred = directory + "tmp_slice_" + pid + ".faces";
    // 1 means created and -1 leads to the unique name. With another result the path stays empty,
    // the error is logged and the run is refused.
    const int made = platformCreateExclusiveFile(preferred);
    if (made == 1) {
        gOutputPath = preferred;
        return true;
    }
    if (made == -1) gOutputPath = platformCreateTempFile(directory, "tmp_slice_" + pid + "_", ".faces");
    if (gOutputPath.empty()) logLine(platformLastTempFileError().c_str());
    return !gOutputPath.empty();
}

// A readable output with something in it (the file made before the run is empty).
bool isUsableOutput(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    // The size alone does not show that the file may be read, so it is also opened once.
    auto size = std::filesystem::file_size(path, error);
    if (error || size == 0) return false;
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// A cut position (relative to the centre) of an axis as the slicer's -1..1 range.
double normalizedPlane(int axis, double position) {
    double range = gModelBounds.range[axis];
    // Written as a negation so that a NaN range ends here too, as a zero range does, before the
    // division.
    if (!(range > 0.0)) return -1.0;
    // With a range of 200 and minusHalfRange -100, position 50 gives 150 / 200 * 2 - 1 = 0.5.
    // Positions outside the model are clamped to its faces.
    double value = (position - gModelBounds.minusHalfRange[axis]) / range * 2.0 - 1.0;
    if (value < -1.0) return -1.0;
    if (value > 1.0) return 1.0;
    return value;
}

// Gives the planes in the order lower, chair, upper, or just lower and upper: planes at -100, 0
// and 100 of a model with half range 100 become "-1.000000,0.000000,1.000000".
std::string planeList(int axis, bool chair) {
    char text[96];
    double lower = normalizedPlane(axis, gGridCut.lower[axis]);
    double upper = normalizedPlane(axis, gGridCut.upper[axis]);
    if (chair) {
        double middle = normalizedPlane(axis, gGridCut.chair[axis]);
        std::snprintf(text, sizeof text, "%f,%f,%f", lower, middle, upper);
    } else {
        std::snprintf(text, sizeof text, "%f,%f", lower, upper);
    }
    return text;
}

void showNow(const std::string& text) {
    postMessage(0, text.c_str(), 3);
    postMessage(0, nullptr, 0);
}

// The common end of a failed run. Removing the output keeps a partial slice from being loaded
// later; message is already a finished text, so clearing the path in it does no harm.
void failRun(const std::string& message, int* status) {
    beep();
    postMessage(1, message.c_str(), 3);
    *status = kSliceFailed;
    removeSlicerOutput();
}

// An installed answer source comes first, then the menu prompt, then the dialogue box. The result
// is nonzero when there is an answer, and the box's button is turned into "y" or "n" so the caller
// reads one form.
int askAnswer(const std::string& question, std::string* answer) {
    if (gAnswerSource != nullptr) return gAnswerSource(question, answer);
    // A typed answer on the menu window's prompt line, as every other question of the
    // program; a dialogue box only without the menu system (one that cannot be shown
    // answers "no" on its own, so the user could never proceed).
    if (gSceneHooks.promptText != nullptr) return gSceneHooks.promptText(question.c_str(), *answer);
    std::string boxText = question;
    // Messages mark line breaks with a tilde, which the box needs as real newlines.
    for (char& c : boxText) {
        if (c == '~') c = '\n';
    }
    int choice = platformMessageBox("Quarry", boxText.c_str(), kBoxYesNo, kIconWarning, kAnswerNo);
    *answer = choice == kAnswerYes ? "y" : "n";
    return 1;
}

}  // namespace

// ---- the run -----------------------------------------------------------------------------------

int runFacesSlicer(const char* unslicedPath, int fullRange, int* status) {
    int ignored = 0;
    if (status == nullptr) status = &ignored;
    *status = kSliceDone;
    // Looked up before the suppression test, so a missing slicer is reported even while slicing is
    // suppressed.
    std::string program = locateProgram(kSlicerProgram);
    if (program.empty()) {
        *status = kSlicerNotFound;
        return 0;
    }
    // No output is made in this case, which is why sliceAndReloadFaces tests the flag again before
    // it reads anything.
    if (gSlicingSuppressed) return 1;
    if (unslicedPath == nullptr || unslicedPath[0] == '\0') {
        *status = kSliceFailed;
        return 0;
    }
    if (!prepareOutputFile()) {
        // A full-range run tells its caller through status alone, and confirmSliceFailure has a
        // question for this value. A run at the cut planes reports the error itself.
        if (!fullRange) {
            reportAccessError(nullptr, "w", 1);
            gMenuActionState = -999;
        }
        *status = kSliceOutputNotWritable;
        return 0;
    }

    // Kept so that both the failure and the success exit below can put the cursor back.
    int previousCursor = getCursorShape();
    setCursorShape(21);
    // A full-range run ignores chair mode: each axis gets "-1.0,1.0" and the indexes are set as
    // for a plain cut.
    bool chair = !fullRange && gDisplaySettings.chairmode;
    std::vector<std::string> arguments = {program, "-i", unslicedPath, "-o", gOutputPath};
    const char* axisOptions[3] = {"-x", "-y", "-z"};
    for (int axis = 0; axis < 3; ++axis) {
        arguments.push_back(axisOptions[axis]);
        arguments.push_back(fullRange ? std::string("-1.0,1.0") : planeList(axis, chair));
    }
    // The slicer's command line has always ended in a single blank argument.
    arguments.push_back(" ");
    // The joined text is only for the printout and the log. The process gets the vector, in which
    // a path with blanks stays one entry.
    std::string commandLine;
    for (const std::string& argument : arguments) {
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argument;
    }
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n", commandLine.c_str());
    logLine(commandLine.c_str());
    showNow("Slicing faces file...");

    // A negative result counts as a failed call and a positive one as the slicer's own error. Zero
    // is not enough by itself, as the output may still be empty.
    int exitStatus = platformRunProcess(program, arguments);
    if (exitStatus < 0) {
        failRun(std::string("Quarry: system call to~") + kSlicerProgram + " failed!", status);
    } else if (exitStatus != 0) {
        failRun(std::string("Error: ") + kSlicerProgram + " failed~with exit status " + std::to_string(exitStatus) +
                    ".",
                status);
    } else if (!isUsableOutput(gOutputPath)) {
        failRun("\"" + gOutputPath + "\" cannot~be read!", status);
    }
    if (*status != kSliceDone) {
        // The failure message stays on show.
        setCursorShape(previousCursor);
        return 0;
    }
    showNow("Please wait...");

    // Indexes count from 1 within the planes just handed to the slicer: 1 and 2 for a plain cut, 1
    // to 3 with a chair plane between them.
    for (int axis = 0; axis < 3; ++axis) {
        gGridCut.lowerIndex[axis] = 1;
        if (chair) {
            gGridCut.upperIndex[axis] = 3;
            double plane = gGridCut.chair[axis];
            // A chair plane on a model face takes that face's index. With half range 100, -100
            // gives 1, 100 gives 3 and 20 gives 2.
            if (isNearlyEqual(plane, gModelBounds.minusHalfRange[axis])) {
                gGridCut.chairIndex[axis] = 1;
            } else if (isNearlyEqual(plane, gModelBounds.plusHalfRange[axis])) {
                gGridCut.chairIndex[axis] = 3;
            } else {
                gGridCut.chairIndex[axis] = 2;
            }
        } else {
            gGridCut.nodeCount[axis] = 2;
            gGridCut.upperIndex[axis] = 2;
        }
    }
    markSlicesChanged(1, 0);
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) setImageReloadFlag(id, 1);
    setCursorShape(previousCursor);
    return 1;
}

// A reference to the live path: it is empty after a removal or failed run and changes with the
// next one.
const std::string& slicerOutputPath() { return gOutputPath; }

// The path is cleared even if the file cannot be removed, so a second call returns at once.
void removeSlicerOutput() {
    if (gOutputPath.empty()) return;
    std::error_code error;
    std::filesystem::remove(gOutputPath, error);
    gOutputPath.clear();
}

// ---- load-time failure -------------------------------------------------------------------------

void confirmSliceFailure(int status, int* loadFailed) {
    // loadFailed becomes 0 to go on and 1 to give up. A missing slicer leaves no choice; the other
    // failures ask the user.
    int ignored = 0;
    if (loadFailed == nullptr) loadFailed = &ignored;
    beep();
    if (status == kSlicerNotFound) {
        showNow("Error: sv_slice not found.~This is necessary to slice~an unsliced faces file.");
        *loadFailed = 1;
        return;
    }
    const char* question = status == kSliceOutputNotWritable
                               ? "Error: Directory has no~write permission. Faces file~may not render correctly.~"
                                 "Proceed anyway? (y/n) >"
                               : "Error: Unsliced faces file~failed to slice. Faces file~may not render correctly.~"
                                 "Proceed anyway? (y/n) >";
    std::string answer;
    int answered = askAnswer(question, &answer);
    // No answer, an empty one or one starting with n refuses. Anything else proceeds, so "y" and
    // "ok" both count as yes.
    if (answered && !answer.empty() && answer[0] != 'n' && answer[0] != 'N') {
        gSliceState.settled = 1;
        *loadFailed = 0;
        return;
    }
    // The model and both paths are dropped together; with an empty source sliceAndReloadFaces
    // returns 0 and the toggle refuses.
    releaseFacesModel();
    gSliceState.unslicedSource.clear();
    gSliceState.modelPath.clear();
    *loadFailed = 1;
}

// Passing null brings back the prompt and the dialogue box.
void setSliceAnswerSource(SliceAnswerSource source) { gAnswerSource = source; }

// ---- freeing -----------------------------------------------------------------------------------

void freeFacesModel() {
    // The model goes first, as it may still be reading the file that is removed next.
    releaseFacesModel();
    removeSlicerOutput();
}

// Stops at the first volume typed as fault block or zone. A null model or one without a tree gives
// 0, and flag, if given, receives the same value as the return.
int hasPlainVolumes(const Face* model, int* flag) {
    int found = 0;
    if (model != nullptr && model->tree != nullptr) {
        for (int i = 0; i < model->volumeCount && !found; ++i) {
            uint32_t type = VolType(&model->tree[i]);
            if (type == kVolFaultBlock || type == kVolZone) found = 1;
        }
    }
    if (flag != nullptr) *flag = found;
    return found;
}

// ---- slicing at the cut planes -----------------------------------------------------------------

int isArbitrarySlicingOn() {
    // The settled flag is not enough, since the toggle raises it before its load has succeeded; a
    // known source and a present model are required too.
    return gSliceState.settled == 1 && !gSliceState.unslicedSource.empty() && gFacesModel != nullptr ? 1 : 0;
}

int sliceAndReloadFaces() {
    if (gSliceState.unslicedSource.empty()) return 0;
    // A successful run overwrites the cut indexes for the new slice. If that slice cannot be read,
    // the old model stays on show and needs its old indexes back.
    const GridCutState saved = gGridCut;
    int status = kSliceDone;
    // A failed run returns before it changes gGridCut, so nothing is restored here. Of its
    // failures only the missing program is still unreported.
    if (!runFacesSlicer(gSliceState.unslicedSource.c_str(), 0, &status)) {
        if (status == kSlicerNotFound) {
            beep();
            showNow("Error: sv_slice not found.~This is necessary to slice~an unsliced faces file.");
        }
        return 0;
    }
    if (gSlicingSuppressed) return 1;
    // Read beside the shown model, which stays when the new slice cannot be read.
    Face* model = nullptr;
    Container* container = nullptr;
    int readStatus = 0;
    readFacesFile(slicerOutputPath().c_str(), &model, &container, &readStatus);
    // A failed read can still hand back a model or a container, so each is freed on its own before
    // the cut is restored.
    if (readStatus != 0 || model == nullptr) {
        if (model != nullptr) FaceDelete(model, 1);
        if (container != nullptr) ContainerClose(container);
        gGridCut = saved;
        markSlicesChanged(1, 0);
        return 0;
    }
    // Takes no argument, so it has to run before gFacesModel points to the new model.
    releaseFacesModel();
    gFacesModel = model;
    gFacesContainer = container;
    // The flag belongs to the model and not to the settings, so the chair freeze choice has to be
    // applied to each newly read slice.
    if (gDisplaySettings.chairmode) {
        if (gDisplaySettings.chairfreeze) gFacesModel->flags |= kFaceClipReset;
        else gFacesModel->flags &= ~static_cast<unsigned>(kFaceClipReset);
    }
    setDisplayListRebuild(gMainWindowId, 1);
    return 1;
}

// ---- the " Arbitrary slicing" toggle -----------------------------------------------------------

namespace {

constexpr int kManipulateMenu = 1;

// state is what the toggle shows after the refusal, which is not always off.
void refuseToggle(const char* text, int state) {
    command_support::refuse(text, 1);
    command_support::setToggleByLabel(kManipulateMenu, " Arbitrary slicing", state);
}

void showPrompt(const std::string& text) {
    postMessage(0, text.c_str(), 1);
    postMessage(0, nullptr, 0);
}

// Loads path as the primary model with the Z exaggeration kept; 1 on success.
int loadKeepingExaggeration(const std::string& path) {
    // Saved because loading may set its own value; it is put back whether or not the load
    // succeeds.
    const float exaggeration = gModelBounds.zExaggeration;
    int error = 0;
    const int loaded = loadModelFile(path.c_str(), 1, &error);
    setZExaggeration(exaggeration);
    return loaded;
}

}  // namespace

void onArbitrarySlicing(int on) {
    const int primary = gFileCycle != nullptr ? gFileCycle->primaryType() : 0;
    if (primary != 38 || gFacesModel == nullptr) {
        refuseToggle("Error: Arbitrary slicing~only available with facesfile.", 0);
        return;
    }
    if (gSliceState.unslicedSource.empty()) {
        refuseToggle("Error: Unsliced faces file~name not found in header.", 0);
        return;
    }
    // Without a sliced file there is nothing to switch back to, so this refusal leaves the toggle
    // on while the two before it leave it off.
    if (gSliceState.modelPath.empty()) {
        refuseToggle("Error: Cannot disable~arbitrary slicing on~unsliced faces files.", 1);
        return;
    }
    const std::string source = gSliceState.unslicedSource;
    if (on) {
        const int access = checkFileAccess(source.c_str(), "rf");
        // Compared with the whole mask, so a file that exists but cannot be read is refused too.
        if ((access & (kAccessExists | kAccessRead)) != (kAccessExists | kAccessRead)) {
            clearMessages();
            reportAccessError(source.c_str(), "rf", 1);
            gMenuActionState = -999;
            command_support::setToggleByLabel(kManipulateMenu, " Arbitrary slicing", 0);
            return;
        }
        // A read of the unsliced file as a check, freed at once.
        Face* check = nullptr;
        Container* checkContainer = nullptr;
        int status = 0;
        readFacesFile(source.c_str(), &check, &checkContainer, &status);
        if (check != nullptr) FaceDelete(check, 1);
        if (checkContainer != nullptr) ContainerClose(checkContainer);
        // Tested only after both frees, so a partly read model is not leaked on the error path.
        if (status != 0) {
            const std::string text = "Error reading~" + source + ".";
            refuseToggle(text.c_str(), 0);
            return;
        }
        showPrompt("Slicing faces file:~" + getBaseName(source) + " ...");
        int reason = kSliceDone;
        if (!runFacesSlicer(source.c_str(), 0, &reason)) {
            // Other failures have already posted their own message in the run, so for them only
            // the toggle is put back.
            if (reason == kSlicerNotFound) {
                refuseToggle("Error: sv_slice not found.~This is necessary to slice~an unsliced faces file.", 0);
            } else {
                command_support::setToggleByLabel(kManipulateMenu, " Arbitrary slicing", 0);
            }
            return;
        }
        showPrompt("Loading faces file:~" + getBaseName(source) + " ...");
        // Raised before the load so that it already holds while the model is set up, and lowered
        // again if the load fails.
        gSliceState.settled = 1;
        if (!loadKeepingExaggeration(slicerOutputPath())) {
            gSliceState.settled = 0;
            command_support::setToggleByLabel(kManipulateMenu, " Arbitrary slicing", 0);
            return;
        }
    } else {
        // A copy, because the load takes the path by reference and gSliceState may change while it
        // runs.
        const std::string sliced = gSliceState.modelPath;
        showPrompt("Loading faces file:~" + sliced + " ...");
        gSliceState.settled = 0;
        if (!loadKeepingExaggeration(sliced)) return;
        // Comes after the load, since freely placed planes have to be fitted to the steps of the
        // model that is now shown.
        snapSlicesToSteps();
    }
    setDisplayListRebuild(gMainWindowId, 1);
    redrawModelWindows(-1);
    command_support::rebuildMenus({kManipulateMenu}, 0);
}
