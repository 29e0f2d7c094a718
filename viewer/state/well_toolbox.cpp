// The well toolbox link: starting and stopping the companion program and the view file it
// reads.
#include "viewer/state/well_toolbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "viewer/commands/command_lists.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_writer.h"

namespace {

struct ToolboxState {
    int linked = 0;
    int running = 0;
    int processId = -1;
    int vaZizera = 0;
    // The answer directory and the view file as full paths (set by the start).
    std::string directory = kToolboxDirectory;
    std::string vueFile = kToolboxVueName;
};
ToolboxState gToolbox;

std::string fullPath(const char* name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    return error ? std::string(name) : path.string();
}

// Whether the name is taken by anything at all, a dangling symbolic link included.
bool nameTaken(const char* path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// The answer directory is emptied at a start and removed at a stop: it must be the user's
// own directory, never a symbolic link whose target would be emptied, nor a file.
bool refuseForeignDirectory() {
    if (!nameTaken(kToolboxDirectory) || platformIsOwnDirectory(kToolboxDirectory)) return false;
    if (isLogging()) logLinef("Well toolbox: \"%s\" is not a directory of one's own", kToolboxDirectory);
    platformBeep();
    postMessage(1, "Error: can't open temporary~directory for welltoolbox~program.", 1);
    return true;
}

}  // namespace

int isWellToolboxLinked() { return gToolbox.linked; }
int isWellToolboxRunning() { return gToolbox.running; }

void stopWellToolbox() {
    gToolbox.running = 0;
    std::remove(gToolbox.vueFile.c_str());
    // Checked again as at the start: what the name is now may not be what was made then
    // (another user may have swapped the directory for a link to a folder of the user's).
    if (!nameTaken(gToolbox.directory.c_str()) || platformIsOwnDirectory(gToolbox.directory)) {
        removeDir(gToolbox.directory.c_str());
    } else if (isLogging()) {
        logLinef("Well toolbox: \"%s\" is not a directory of one's own; left as it is", gToolbox.directory.c_str());
    }
    setSyncInputActive(0);
    if (gToolbox.processId > 0) platformTerminateProcess(gToolbox.processId);
    gToolbox.processId = -1;
}

int startWellToolbox() {
    if (refuseForeignDirectory()) return 1;
    if (nameTaken(kToolboxDirectory)) removeDirFiles(kToolboxDirectory);
    if (gToolbox.running) {
        stopWellToolbox();
    } else if (isSyncInputActive()) {
        std::string answer;
        askText("Synchronized input in use.~Well toolbox requires this feature.~Disable? (y/n) >", answer);
        if (answer.empty() || answer[0] != 'y') {
            postMessage(1, "Well toolbox selection disabled", 1);
            return 1;
        }
    }
    // Made for the user alone; one found there is judged just below.
    if (!nameTaken(kToolboxDirectory) && !platformMakeOwnDirectory(kToolboxDirectory)) {
        platformBeep();
        postMessage(1, "Error: can't open temporary~directory for welltoolbox~program.", 1);
        return 1;
    }
    // Made just now, or there before: it must still be one's own.
    if (refuseForeignDirectory()) return 1;
    gToolbox.linked = 1;
    gToolbox.directory = fullPath(kToolboxDirectory);
    gToolbox.vueFile = fullPath(kToolboxVueName);

    // The command line as a user would type it; the program gets the two names as its own
    // arguments, with no shell between.
    const std::string commandLine =
        std::string(kToolboxProgram) + " \"" + kToolboxDirectory + "\" \"" + kToolboxVueName + "\"";
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n\n", commandLine.c_str());
    if (isLogging()) logLine(commandLine.c_str());

    const std::string program = locateProgram(kToolboxProgram);
    const int id = program.empty() ? -1 : platformStartProcess(program, {program, kToolboxDirectory, kToolboxVueName});
    if (id <= 0) {
        gToolbox.running = 0;
        char text[256];
        std::snprintf(text, sizeof text, "Error: can't connect to~program \"%s\".", kToolboxProgram);
        platformBeep();
        postMessage(1, program.empty() ? programNotFoundText(kToolboxProgram).c_str() : text, 1);
        removeDir(gToolbox.directory.c_str());
        return 1;
    }
    gToolbox.processId = id;
    gToolbox.running = 1;
    // Its answers arrive as synchronisation input.
    setSyncInputDir(gToolbox.directory);
    return 0;
}

void writeToolboxVue() {
    if (!gToolbox.linked) return;
    // Made anew beside the view file in the start folder, following no link, then renamed
    // onto it: nothing found at either name is written through.
    std::string temporary;
    errno = 0;
    if (writeVueFileFresh(gToolbox.vueFile.c_str(), 1, 0666, &temporary) < 0 && isLogging()) {
        const int error = errno;
        logLinef("Copying %s to %s", temporary.c_str(), gToolbox.vueFile.c_str());
        logLine(std::strerror(error));
    }
}

void setVaZizeraMode(int on) {
    const int mode = on != 0 ? 1 : 0;
    if (mode == gToolbox.vaZizera) return;
    gToolbox.vaZizera = mode;
    // The two menus whose entries it greys.
    rebuildMenu(kMenuEditData, 1);
    rebuildMenu(kMenuWellPositioning, 1);
}

int isVaZizeraMode() { return gToolbox.vaZizera; }

int isWellToolboxSelecting() { return gToolbox.running && gToolbox.vaZizera ? 1 : 0; }

void resetWellToolbox() {
    if (gToolbox.processId > 0) platformTerminateProcess(gToolbox.processId);
    gToolbox = ToolboxState();
}
