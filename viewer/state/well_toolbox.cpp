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
#include "data/sv_error.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_files.h"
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
    // The program's own folder for the toolbox (made for the user alone at each start; ""
    // when none), its answer directory and the view file, as full paths.
    std::string home;
    std::string directory;
    std::string vueFile;
};
ToolboxState gToolbox;

// The toolbox's folder and everything the viewer made in it removed; nothing outside it.
void removeToolboxHome() {
    if (gToolbox.home.empty()) return;
    std::remove(gToolbox.vueFile.c_str());
    removeDir(gToolbox.directory.c_str());
    // Whatever the toolbox left of its own stays for the user to see; an empty folder goes.
    std::remove(gToolbox.home.c_str());
    gToolbox.home.clear();
}

// Makes the toolbox's folder: a new folder of the user's alone in the temporary directory,
// holding the answer directory. The two names the toolbox is given are relative to it, and it
// is the toolbox's working directory: no one else can put a view or an answer there, nor
// take the names first.
bool makeToolboxHome() {
    const std::string base = gTempDir.empty() ? std::string("/tmp") : gTempDir;
    const std::string home = platformCreateTempDirectory(base, "quarry-toolbox-");
    if (home.empty()) {
        if (isLogging()) logLinef("Well toolbox: %s", platformLastTempFileError().c_str());
        return false;
    }
    gToolbox.home = home;
    gToolbox.directory = home + "/" + kToolboxDirectory;
    gToolbox.vueFile = home + "/" + kToolboxVueName;
    if (!platformMakeOwnDirectory(gToolbox.directory)) {
        if (isLogging()) logLinef("Well toolbox: %s: %s", gToolbox.directory.c_str(), std::strerror(errno));
        std::remove(home.c_str());
        gToolbox.home.clear();
        return false;
    }
    return true;
}

}  // namespace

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
                       : platformStartProcess(program, {program, kToolboxDirectory, kToolboxVueName}, gToolbox.home);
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
    // Its answers arrive as synchronisation input.
    setSyncInputDir(gToolbox.directory);
    return 0;
}

void writeToolboxVue() {
    if (!gToolbox.linked || gToolbox.home.empty()) return;
    // Made anew beside the view file in the toolbox's own folder, following no link, then
    // renamed onto it.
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
    gToolbox.processId = -1;
    removeToolboxHome();
    gToolbox = ToolboxState();
}
