// The file cycle's toggle and the slice-selection state of the menu system.
#include "viewer/menus/menu_system.h"

#include <string>
#include <vector>

#include "platform/window.h"
#include "viewer/commands/commands.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

int isSliceSelectionActive() {
    // Presses in picking mode drag the cuts while MANIPULATE, whose cut sliders follow them,
    // is the menu on show.
    constexpr int kManipulate = 1;
    return gCurrentMenu == kManipulate && isMenuBuilt(kManipulate) ? 1 : 0;
}

void toggleFileInCycle(const char* directory, const char* modelFile) {
    if (modelFile == nullptr) return;
    if (gFileCycleList == nullptr) {
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
    }
    FileCycle* entry = gFileCycleList->find(modelFile, directory);
    if (entry == nullptr) {
        gFileCycleList->append(new FileCycle(modelFile, directory));
        if (gFileCycle == nullptr) gFileCycle = gFileCycleList->entryAt(0);
        return;
    }
    // The current entry moves on to the next one (none when it was the last).
    if (gFileCycle == entry) {
        FileCycle* next = gFileCycleList->count() > 1 ? gFileCycleList->nextInCycle(entry) : nullptr;
        gFileCycleList->remove(entry);
        gFileCycle = next;
    } else {
        gFileCycleList->remove(entry);
    }
}

void changeWorkingDirectory() {
    const std::string chosen = chooseDirectoryByList(getCursorPositionNow(0), getCursorPositionNow(1));
    if (chosen.empty()) return;
    // The file lists and the relative names typed from now on start in the new directory.
    refreshCurrentDir();
    postMessage(1, "Directory change completed.", 1);
}
