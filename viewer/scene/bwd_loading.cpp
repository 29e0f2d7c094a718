// Loading of the well display and its generation by the suite's generator.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/held_files.h"
#include "data/file_types.h"
#include "model/model.h"
#include "data/strings.h"
#include "data/sv_alloc.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/annotation_plotting.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Holds the one well display that is shown and can have an external generator program make it. A
// load first drops the old display, then builds the new one, records its path and switches its
// drawing on, so after a failed load no display is left. Generation creates a temporary file, runs
// the generator on it while the windows stay alive, and passes the result to the same load
// routine. The path of that temporary file is remembered here so that the next generation, or a
// failure, can delete it.
WellDisplayMenuHooks gWellDisplayMenuHooks;

namespace {

const char* const kGeneratorProgram = "daridevuzo3d";
constexpr int kPostDataMenu = 5;
std::string gGeneratedPath;

std::string statusMessage(int status, const std::string& name) {
    switch (status) {
    case kBwdCannotOpen: return "Can't open " + name + "!";
    case kBwdOutOfMemory: return "Out of virtual memory!~" + name + " not read!";
    case kBwdReadError: return "Error reading " + name + "!";
    case kBwdBadMagic: return "Error: Incorrect magic number~in " + name + "!";
    default: return std::string();
    }
}

// The caller's format sets the precision: "%.8g" turns 1234.56789 into "1234.5679", eight
// significant digits.
std::string formatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

void unloadWellDisplay() {
    delete gBwdFile;
    gBwdFile = nullptr;
    gSecondaryOverlays.wellDisplayFile.clear();
}

int loadBwdFile(const char* path) {
    unloadWellDisplay();
    const std::string file = path != nullptr ? path : "";
    const std::string name = getBaseName(file);
    // Starting from this status, a null or blank path skips the read and is reported just like a
    // file that would not open.
    int status = kBwdCannotOpen;
    if (getTrimmedLength(file.c_str()) > 0) {
        showPrompt(0, "Reading " + name + "...");
        auto* display = new BwdFile(file.c_str(), status);
        showPrompt(0, " ");
        // The object exists even when reading failed, so it must be deleted here; the global only
        // ever receives a fully loaded display.
        if (status != kBwdLoaded) {
            delete display;
        } else {
            gBwdFile = display;
        }
    }
    if (status == kBwdLoaded) {
        gSecondaryOverlays.wellDisplayFile = makeModelFullPath(file.c_str());
        // Held from every other writer while it is shown; the display saves back into it.
        holdReadFile(file, HeldFile::Read, gBwdFile, Holding::Writes);
        gDisplaySettings.bwdon = 1;
        setViewChanged(1, -1);
        if (gWellDisplayMenuHooks.setWellDisplayToggle != nullptr) gWellDisplayMenuHooks.setWellDisplayToggle(1);
        sayPlotLeftOut(file, gBwdFile->leftOut());
        return 0;
    }
    reportFailedLoad(statusMessage(status, name), 1);
    return status;
}

// ---- generation ---------------------------------------------------------------------------------

const std::string& generatedWellDisplayPath() { return gGeneratedPath; }

// Deletes the file but not the display read from it. The error code overload keeps a failed
// removal from throwing, and the path is forgotten either way, so a repeated call does nothing.
void removeGeneratedWellDisplay() {
    if (gGeneratedPath.empty()) return;
    std::error_code error;
    std::filesystem::remove(gGeneratedPath, error);
    gGeneratedPath.clear();
}

void onCalculateWellDisplay() {
    // Each return below sets the cursor back to 0 first; a new early exit has to do the same.
    setCursorShape(20);
    removeGeneratedWellDisplay();
    const std::string program = locateProgram(kGeneratorProgram);
    if (program.empty()) {
        postMessage(1, ("Failed to execute~" + std::string(kGeneratorProgram) + "!").c_str(), 1);
        setCursorShape(0);
        return;
    }
    const std::string directory = gTempDir.empty() ? std::string("/tmp") : gTempDir;
    // The process id in the name, as in "temp_4321_", keeps the files of two running viewers
    // apart.
    const std::string prefix = "temp_" + std::to_string(platformProcessId()) + "_";
    gGeneratedPath = platformCreateTempFile(directory, prefix, getFileTypeExtension(19));
    if (gGeneratedPath.empty()) {
        logLine(platformLastTempFileError().c_str());
        postMessage(1, (std::string(kGeneratorProgram) + " failed to~generate bwd file!").c_str(), 1);
        setCursorShape(0);
        return;
    }
    const std::vector<std::string> arguments = {
        program,
        "-outputFile",
        gGeneratedPath,
        "-diagonalLength",
        formatNumber("%f", 2.0 * gModelBounds.viewRadius),
        "-zmin",
        formatNumber("%.8g", gModelBounds.minimum[2]),
        "-zmax",
        formatNumber("%.8g", gModelBounds.maximum[2])};
    // The command line as a user would type it, the file name quoted.
    std::string commandLine = arguments[0];
    // Index 2 is the path after -outputFile, so an argument inserted before it would move the
    // quotes to the wrong item. The quotes are only for the printed and logged text; the process
    // gets the unquoted list.
    for (size_t i = 1; i < arguments.size(); ++i) {
        commandLine += i == 2 ? " \"" + arguments[i] + "\"" : " " + arguments[i];
    }
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n", commandLine.c_str());
    logLine(commandLine.c_str());

    // The windows keep being painted while the generator works, and Escape stops one that
    // does not end: a generator that hangs must not take the viewer (and unsaved edits) with it.
    const int processId = platformStartProcess(program, arguments);
    // A process that could not be started gets -1 and so shares the failure branch below. A stop
    // by the user is tested first to get its own message.
    const int status = processId > 0 ? waitForChildOrEscape(processId) : -1;
    if (status == kChildStoppedByUser) {
        removeGeneratedWellDisplay();
        postMessage(1, (std::string(kGeneratorProgram) + ":~stopped.").c_str(), 1);
        setCursorShape(0);
        return;
    }
    if (status != 0) {
        removeGeneratedWellDisplay();
        postMessage(1, (std::string(kGeneratorProgram) + " failed to~generate bwd file!").c_str(), 1);
        setCursorShape(0);
        return;
    }
    if (loadBwdFile(gGeneratedPath.c_str()) != 0) {
        // The failed output is ours: it goes now, not at the next generation.
        removeGeneratedWellDisplay();
    } else {
        redrawModelWindows(-1);
        clearWindow(gMainWindowId);
        showMenu(gCurrentMenu, 0);
        // The menu is initialised again only if it was built before, and shown again only if it is
        // the current one.
        if (isMenuBuilt(kPostDataMenu)) {
            initMenu(kPostDataMenu, 0);
            if (gCurrentMenu == kPostDataMenu) showMenu(kPostDataMenu, 0);
        }
    }
    setCursorShape(0);
}
