// The least menu system: what start-up and the main loop need until the menus are built.
#include "viewer/menus/menu_system.h"

#include <GL/gl.h>

#include "platform/keys.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

int gCurrentMenu = 0;
int gMenuDrawSuspended = 0;
MenuColors gMenuColors;

void setMenuColors() { gMenuColors = MenuColors(); }

void clearMenuSelection() {}

namespace {
// Which menus have been built since the last counter reset.
int gMenuBuilt[24] = {};
}  // namespace

void resetMenuPanelCounters() {
    for (int& built : gMenuBuilt) built = 0;
}

void initMenu(int menu, int) {
    if (menu == -1) {
        for (int& built : gMenuBuilt) built = 1;
    } else if (menu >= 0 && menu < 24) {
        gMenuBuilt[menu] = 1;
    }
}

int isMenuBuilt(int menu) { return menu >= 0 && menu < 24 ? gMenuBuilt[menu] : 0; }

namespace {

// The empty panel: the menu window cleared to the panel's grey.
void paintEmptyPanel(int id) {
    if (getWindowHandle(id) == nullptr) return;
    int previous = gCurrentWindow;
    makeWindowCurrent(id);
    // Both buffers: the messages draw into the front buffer, a later swap shows the back.
    glDrawBuffer(GL_FRONT_AND_BACK);
    glClearColor(gMenuColors.light[0] / 255.0f, gMenuColors.light[1] / 255.0f, gMenuColors.light[2] / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glFlush();
    glDrawBuffer(GL_BACK);
    // The status box keeps showing the last message.
    if (id == kMenuWindowId) repeatLastMessage();
    if (previous >= 0 && previous != id && getWindowHandle(previous) != nullptr) makeWindowCurrent(previous);
}

}  // namespace

void showMenu(int menu, int) {
    if (gMenuDrawSuspended) return;
    gCurrentMenu = menu;
    paintEmptyPanel(kMenuWindowId);
    paintEmptyPanel(kMenuTwinWindowId);
}

void paintMenuWindow(int) { paintEmptyPanel(kMenuWindowId); }

void paintMenuTwinWindow(int) { paintEmptyPanel(kMenuTwinWindowId); }

int handleMenuKey(int key, int, int, int) {
    // Every menu carries the Exit element, bound to Esc.
    if (key == kVkEscape) {
        closeCurrentWindow();
        return 1;
    }
    return 0;
}

void locateMenuElement(int*, int*) {}

void handleMenuLeftClick(int, int) {}

void handleMenuMiddleClick(int, int) {}

int handleMenuRightClick(int, int) { return -1; }

void menuClearHighlight() {}

void menuRedrawButton(int, int, int) {}

int isSliceSelectionActive() { return 0; }

int chooseModelFiles(int, int) {
    // No file lists yet: wait for one event so that Esc and closing a window still work.
    InputEvent event;
    takeInputEvent(event);
    if (event.code > 0 && event.pressed) handleMenuKey(event.code, -1, -1, -1);
    return 0;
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
