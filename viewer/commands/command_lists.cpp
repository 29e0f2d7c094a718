// The commands' selection lists, prompts and menu feedback.
#include "viewer/commands/command_lists.h"

#include <cstdio>

#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/events.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace {

// The pointer is read at each run, not when the list is built, so a sticky list run again opens
// where the pointer is by then.
int runAtPointer(PopupMenu* list) { return popupRun(list, getCursorPositionNow(0), getCursorPositionNow(1)); }
int runScrollAtPointer(ScrollMenu* list) { return scrollMenuRun(list, getCursorPositionNow(0), getCursorPositionNow(1)); }

// The element counts of a menu number, or null outside the built menus.
const MenuElementCounts* countsOf(int menu) {
    // The range test has to come first: it keeps a bad number from reaching isMenuBuilt and the
    // index into gMenuCounts. The functions below that go through the elements rely on the null
    // answer to leave an unbuilt menu alone.
    if (menu < 0 || menu >= kMenuCount || !isMenuBuilt(menu)) return nullptr;
    return &gMenuCounts[menu];
}

// Menu feedback may come in the middle of a model frame: the window that was current is
// made current again afterwards.
class KeepWindow {
public:
    KeepWindow() : id_(getCurrentWindow()) {}
    ~KeepWindow() {
        // Switches only when the current window has changed, so feedback that touched no other
        // window costs no switch.
        if (getCurrentWindow() != id_) setCurrentWindow(id_);
    }
    // A copy would bring the window back a second time, at the end of its own scope.
    KeepWindow(const KeepWindow&) = delete;
    KeepWindow& operator=(const KeepWindow&) = delete;

private:
    int id_;
};

}  // namespace

CommandListRunner gCommandListRunner = runAtPointer;
CommandScrollRunner gCommandScrollRunner = runScrollAtPointer;

int runCommandScrollList(ScrollMenu* list) {
    // Without a list or a runner the answer is the closing key, where runCommandList gives the
    // separator's: a caller that runs the scroll list until its closing row stops here.
    if (list == nullptr) return kListKeyDone;
    return gCommandScrollRunner != nullptr ? gCommandScrollRunner(list) : kListKeyDone;
}

int runCommandList(PopupMenu* list) {
    if (list == nullptr) return kListKeySeparator;
    return gCommandListRunner != nullptr ? gCommandListRunner(list) : kListKeySeparator;
}

int commandListsCanRun() {
    return gCommandListRunner != runAtPointer || getWindowHandle(gMainWindowId) != nullptr;
}

int runCommandListOnce(PopupMenu* list) {
    // The key is taken before the list goes. The caller's pointer is dead afterwards, so row
    // states can't be read from it; a caller that needs them uses runCommandList and frees the
    // list itself.
    const int choice = runCommandList(list);
    popupFree(list);
    return choice;
}

int chooseNumberFromList(const char* title, int first, int last, int current) {
    PopupMenu* list = popupCreate(title);
    for (int value = first; value <= last; ++value) {
        char label[32];
        std::snprintf(label, sizeof label, value == current ? "*   %d" : "    %d", value);
        popupAddItem(list, label, -1, value);
    }
    popupAddItem(list, "---", -1, kListKeySeparator);
    popupAddItem(list, "No selection", -1, kListKeyDone);
    const int choice = runCommandListOnce(list);
    // The range test turns the separator, "No selection" and a click outside into 0. With first 1
    // and last 3, key 2 comes back as 2 and -101 as 0. The range should therefore start above 0,
    // or a chosen 0 would look like no choice.
    return choice >= first && choice <= last ? choice : 0;
}

CheckList::CheckList(const char* title, int rowCount, int multiSelect, int sticky, const char* scrollTitle) {
    int pageSize = 0;
    // Exactly one of popup_ and scroll_ is set from here on, and the other methods tell the kind
    // by popup_ alone. The page size popupFitsPage hands back is used only for the scroll list's
    // visible rows.
    if (popupFitsPage(rowCount, &pageSize)) {
        popup_ = popupCreate(title);
        popup_->multiSelect = multiSelect;
        popup_->sticky = sticky;
    } else {
        scroll_ = scrollMenuCreate(scrollTitle != nullptr ? scrollTitle : title);
        scroll_->visibleRows = pageSize;
        scroll_->multiSelect = multiSelect;
        scroll_->sticky = sticky;
    }
}

CheckList::~CheckList() {
    if (popup_ != nullptr) popupFree(popup_);
    if (scroll_ != nullptr) scrollMenuFree(scroll_);
}

void CheckList::addRow(const char* label, int state, int key) {
    if (popup_ != nullptr) popupAddItem(popup_, label, state, key);
    else scrollMenuAddItem(scroll_, label, state, key);
}

void CheckList::addFixed(const char* label, int state, int key) {
    // In the pop-up a fixed row is an ordinary row, placed by the order of the calls, so fixed
    // rows are added after the others. The scroll list drops the separator by its key, whatever
    // its label.
    if (popup_ != nullptr) popupAddItem(popup_, label, state, key);
    else if (key != kListKeySeparator) scrollMenuAddFixedItem(scroll_, label, state, key);
}

int CheckList::state(int key) const {
    // Stays -1 when no row has the key; a row that was added with state -1 reads the same.
    int value = -1;
    if (popup_ != nullptr) popupFindItem(popup_, key, &value, nullptr);
    else scrollMenuFindKey(scroll_, key, &value, nullptr);
    return value;
}

int CheckList::run() { return popup_ != nullptr ? runCommandList(popup_) : runCommandScrollList(scroll_); }

int askText(const char* question, std::string& answer) {
    // Cleared before anything can fail, so a caller's earlier text never passes for an answer when
    // no prompt is installed.
    answer.clear();
    if (gSceneHooks.promptText == nullptr) return 0;
    if (gSceneHooks.promptText(question, answer) == 0) return 0;
    // A prompt that reports success with an empty text still counts as no answer.
    return answer.empty() ? 0 : 1;
}

int askWords(const char* question, std::string& answer) {
    answer.clear();
    // Each kind of prompt has its own hook, so one may be missing while the others work.
    if (gSceneHooks.promptWords == nullptr) return 0;
    if (gSceneHooks.promptWords(question, answer) == 0) return 0;
    return answer.empty() ? 0 : 1;
}

int askFileName(const char* question, std::string& answer) {
    answer.clear();
    if (gSceneHooks.promptFileName == nullptr) return 0;
    if (gSceneHooks.promptFileName(question, answer) == 0) return 0;
    return answer.empty() ? 0 : 1;
}

void showMenuToggle(int menu, MenuToggleCallback callback, int state) {
    const MenuElementCounts* counts = countsOf(menu);
    if (counts == nullptr) return;
    for (int i = 0; i < counts->toggles; ++i) {
        MenuToggle& toggle = gMenuPanels[menu].toggles[static_cast<size_t>(i)];
        // Every toggle bound to the callback is set, not just the first, and any non-zero state is
        // stored as 1.
        if (toggle.callback == callback) toggle.state = state ? 1 : 0;
    }
    redrawMenuIfShown(menu);
}

int shownMenuToggle(int menu, MenuToggleCallback callback) {
    const MenuElementCounts* counts = countsOf(menu);
    if (counts == nullptr) return -1;
    for (int i = 0; i < counts->toggles; ++i) {
        const MenuToggle& toggle = gMenuPanels[menu].toggles[static_cast<size_t>(i)];
        // The first match answers. This is the state on show, which may differ from the setting
        // behind it.
        if (toggle.callback == callback) return toggle.state;
    }
    return -1;
}

int findMenuField(int menu, MenuFieldCallback callback) {
    const MenuElementCounts* counts = countsOf(menu);
    if (counts == nullptr) return -1;
    for (int i = 0; i < counts->fields; ++i) {
        if (gMenuPanels[menu].fields[static_cast<size_t>(i)].callback == callback) return i;
    }
    return -1;
}

void showMenuField(int menu, MenuFieldCallback callback, double value, const char* text) {
    const MenuElementCounts* counts = countsOf(menu);
    if (counts == nullptr) return;
    // Drawing a field may make the menu's window current; the guard covers the whole loop.
    KeepWindow keep;
    for (int i = 0; i < counts->fields; ++i) {
        if (gMenuPanels[menu].fields[static_cast<size_t>(i)].callback != callback) continue;
        // The value goes in both as an integer and as a real: 2.75 is passed as 2 and 2.75, -2.75
        // as -2 and -2.75. It has to fit an int even when the field is real.
        setMenuFieldValue(menu, i, static_cast<int>(value), value, text);
        // The field alone is drawn again: the status box keeps what the command says with it
        // (a refusal of the value typed).
        if (gCurrentMenu == menu && isMenuBuilt(menu)) menuRedrawField(i, 2, 1);
    }
}

void rebuildMenu(int menu, int keep) {
    if (menu < 0 || menu >= kMenuCount || !isMenuBuilt(menu)) return;
    // Covers initMenu as well as the redraw, whose own guard only brings back the window that was
    // current after initMenu.
    KeepWindow keepWindow;
    initMenu(menu, keep);
    redrawMenuIfShown(menu);
}

void redrawMenuIfShown(int menu) {
    // Callers may pass any menu after changing it: one that is not on show is left undrawn.
    if (gCurrentMenu != menu || !isMenuBuilt(menu)) return;
    KeepWindow keep;
    showMenu(menu, 0);
}

void refreshAllWindows() {
    // Cleared before the redraw, so that whatever the redraw sets it to stands afterwards.
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}
