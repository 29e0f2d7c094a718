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
#include "platform/process.h"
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

bool directoryExists(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

int isWellToolboxLinked() { return gToolbox.linked; }
int isWellToolboxRunning() { return gToolbox.running; }

void stopWellToolbox() {
    gToolbox.running = 0;
    std::remove(gToolbox.vueFile.c_str());
    removeDir(gToolbox.directory.c_str());
    setSyncInputActive(0);
    if (gToolbox.processId > 0) platformTerminateProcess(gToolbox.processId);
    gToolbox.processId = -1;
}

int startWellToolbox() {
    if (directoryExists(kToolboxDirectory)) removeDirFiles(kToolboxDirectory);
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
    if (useDir(kToolboxDirectory) != 0) {
        platformBeep();
        postMessage(1, "Error: can't open temporary~directory for welltoolbox~program.", 1);
        return 1;
    }
    gToolbox.linked = 1;
    gToolbox.directory = fullPath(kToolboxDirectory);
    gToolbox.vueFile = fullPath(kToolboxVueName);
    gFrameHooks.writeToolboxVue = writeToolboxVue;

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
        postMessage(1, text, 1);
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
    const std::string temporary = gToolbox.vueFile + ".tmp";
    if (!writeVueFile(temporary.c_str(), 1)) return;
    errno = 0;
    if (!moveFileReplacing(temporary.c_str(), gToolbox.vueFile.c_str()) && isLogging()) {
        logLinef("Copying %s to %s", temporary.c_str(), gToolbox.vueFile.c_str());
        logLine(std::strerror(errno));
    }
}

void resetWellToolbox() {
    if (gToolbox.processId > 0) platformTerminateProcess(gToolbox.processId);
    gToolbox = ToolboxState();
    if (gFrameHooks.writeToolboxVue == writeToolboxVue) gFrameHooks.writeToolboxVue = nullptr;
}
