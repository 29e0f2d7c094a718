// The well toolbox link: starting and stopping the companion program and the view file it
// reads.
#include "viewer/state/well_toolbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "data/sv_error.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "viewer/commands/command_lists.h"
#include "viewer/shell/command_line.h"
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
};
ToolboxState gToolbox;
// The program's own folder for the toolbox (made for the user alone at each start), held by
// a descriptor from its making to its removal: the view file is written, the answers read and
// everything removed through it, and the toolbox works in it, whatever another user who may
// write the temporary directory renames over its name.
PlatformPrivateDirectory gToolboxHome;

const char* const kToolboxFolderPrefix = "quarry-toolbox-";

std::string toolboxBase() { return gTempDir.empty() ? std::string("/tmp") : gTempDir; }

// The toolbox's folder and everything the viewer made in it removed, through the folder held;
// nothing outside it.
void removeToolboxHome() {
    if (!gToolboxHome.isOpen()) return;
    gToolboxHome.remove(kToolboxVueName);
    gToolboxHome.remove(std::string(kToolboxVueName) + ".tmp");
    if (!gToolboxHome.remove(kToolboxDirectory) && isLogging())
        logLinef("removeDir() failed for directory: %s.", gToolboxHome.pathOf(kToolboxDirectory).c_str());
    // Whatever the toolbox left of its own stays for the user to see; an empty folder goes.
    gToolboxHome.removeFolder();
}

// Makes the toolbox's folder: a new folder of the user's alone in the temporary directory,
// holding the answer directory. The two names the toolbox is given are relative to it, and it
// is the toolbox's working directory: no one else can put a view or an answer there, nor
// take the names first.
bool makeToolboxHome() {
    // Named by the process and marked, so that a later run may prove it the program's own and
    // remove it when this run is killed before it does.
    if (!gToolboxHome.make(toolboxBase(), kToolboxFolderPrefix + std::to_string(platformProcessId()) + "-", true)) {
        if (isLogging()) logLinef("Well toolbox: %s", gToolboxHome.failureText().c_str());
        return false;
    }
    if (!gToolboxHome.makeDirectory(kToolboxDirectory)) {
        if (isLogging())
            logLinef("Well toolbox: %s: %s", gToolboxHome.pathOf(kToolboxDirectory).c_str(), std::strerror(errno));
        gToolboxHome.removeAll();
        return false;
    }
    return true;
}

// Whether the started toolbox still runs (one that ended by itself, as when its user closed
// it, is reaped).
bool toolboxProcessRuns() {
    if (gToolbox.processId <= 0) return false;
    if (platformPollProcess(gToolbox.processId) == -2) return true;
    gToolbox.processId = -1;
    return false;
}

}  // namespace

void removeStaleToolboxHomes() {
    // The names the viewer and the toolbox write there: the view, its temporary name, and the
    // answer directory with the answers in it.
    const std::vector<std::string> ownNames = {kToolboxVueName, std::string(kToolboxVueName) + ".tmp",
                                               std::string(kToolboxDirectory) + "/*"};
    std::vector<std::string> removed, left;
    platformRemoveStaleDirectories(toolboxBase(), kToolboxFolderPrefix, ownNames, &removed, &left);
    if (!isLogging()) return;
    for (const std::string& path : removed) logLinef("Removed %s, left by a run that has ended", path.c_str());
    for (const std::string& why : left) logLinef("Left %s", why.c_str());
}

int isWellToolboxLinked() { return gToolbox.linked; }
int isWellToolboxRunning() { return gToolbox.running; }

void stopWellToolbox() {
    gToolbox.running = 0;
    if (gToolbox.processId > 0) platformTerminateProcess(gToolbox.processId);
    gToolbox.processId = -1;
    removeToolboxHome();
    setSyncInputActive(0);
}

int startWellToolbox() {
    if (gToolbox.running && toolboxProcessRuns()) {
        // Pressed again while it runs: the running toolbox is kept (starting it again would
        // lose what its user is doing there); it gets the view on the screen.
        postMessage(0, "Well toolbox is already running.", 1);
        return 0;
    }
    if (gToolbox.running) {
        // It ended by itself: its folder goes, and it starts afresh.
        stopWellToolbox();
    } else if (isSyncInputActive()) {
        std::string answer;
        askText("Synchronized input in use.~Well toolbox requires this feature.~Disable? (y/n) >", answer);
        if (answer.empty() || answer[0] != 'y') {
            postMessage(1, "Well toolbox selection disabled", 1);
            return 1;
        }
    }
    // A new folder at each start: no earlier answer is ever read.
    removeToolboxHome();
    clearErrors();
    if (!makeToolboxHome()) {
        platformBeep();
        postMessage(1, "Error: can't open temporary~directory for welltoolbox~program.", 1);
        return 1;
    }
    gToolbox.linked = 1;

    // The command line as a user would type it; the program gets the two names as its own
    // arguments, with no shell between, and runs in the toolbox's folder where they are.
    const std::string commandLine =
        std::string(kToolboxProgram) + " \"" + kToolboxDirectory + "\" \"" + kToolboxVueName + "\"";
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n\n", commandLine.c_str());
    if (isLogging()) logLine(commandLine.c_str());

    const std::string program = locateProgram(kToolboxProgram);
    const int id = program.empty()
                       ? -1
                       : platformStartProcessIn(program, {program, kToolboxDirectory, kToolboxVueName},
                                                gToolboxHome.descriptor());
    if (id <= 0) {
        gToolbox.running = 0;
        char text[256];
        std::snprintf(text, sizeof text, "Error: can't connect to~program \"%s\".", kToolboxProgram);
        platformBeep();
        postMessage(1, program.empty() ? programNotFoundText(kToolboxProgram).c_str() : text, 1);
        removeToolboxHome();
        return 1;
    }
    gToolbox.processId = id;
    gToolbox.running = 1;
    // Its answers arrive as synchronisation input, read through the folder held.
    setSyncInputDir(gToolboxHome.pathOf(kToolboxDirectory), gToolboxHome.heldPath() + "/" + kToolboxDirectory);
    return 0;
}

void writeToolboxVue() {
    if (!gToolbox.linked || !gToolboxHome.isOpen()) return;
    // Made anew beside the view file in the toolbox's own folder, through the folder held and
    // following no link, then renamed onto it.
    const std::string temporary = std::string(kToolboxVueName) + ".tmp";
    gToolboxHome.remove(temporary);
    errno = 0;
    FILE* file = gToolboxHome.createFile(temporary, 0666);
    bool written = file != nullptr && writeVueStream(file, gToolboxHome.pathOf(temporary).c_str(), 1) != 0;
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (written) written = gToolboxHome.rename(temporary, kToolboxVueName);
    if (!written) {
        const int error = errno != 0 ? errno : EIO;
        gToolboxHome.remove(temporary);
        if (isLogging()) {
            logLinef("Copying %s to %s", gToolboxHome.pathOf(temporary).c_str(),
                     gToolboxHome.pathOf(kToolboxVueName).c_str());
            logLine(std::strerror(error));
        }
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
    gToolbox.processId = -1;
    removeToolboxHome();
    gToolbox = ToolboxState();
}
