// The scattered-data library's calls into the viewer.
#include "scatter/scatter_hooks.h"

// All hooks start null, so the functions below test a hook before calling it and otherwise give a
// fixed answer.
ScatterHooks gScatterHooks;

// ---------------------------------------------------------------------------------------
// Selection lists
// ---------------------------------------------------------------------------------------

ChoiceRow& ChoiceList::add(const std::string& label, int state, int key, bool fixedRow) {
    // The returned reference lets the caller set further fields such as swatch or cancels. It goes
    // stale at the next add, which may move the rows.
    rows.emplace_back();
    ChoiceRow& row = rows.back();
    row.label = label;
    row.state = state;
    row.key = key;
    row.fixed = fixedRow;
    return row;
}

const ChoiceRow* ChoiceList::find(int key) const {
    // With duplicate keys the first row wins, as for several separators that share
    // kChoiceSeparator.
    for (const ChoiceRow& row : rows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

void ChoiceList::addMultiSelectEnd() {
    if (!scrolling) add("---", -1, kChoiceSeparator);
    // scrolling doubles as the fixedRow argument, so its value at this moment shapes the rows;
    // changing it afterwards leaves them as they were built.
    add("Select all above", -1, kChoiceAllOn, scrolling);
    add("Unselect all above", -1, kChoiceAllOff, scrolling);
    add("No more selections", -1, kChoiceDone, scrolling);
}

void ChoiceList::addNoSelectionEnd() {
    if (!scrolling) add("---", -1, kChoiceSeparator);
    add("No selection", -1, kChoiceDone, scrolling);
}

int ChoiceList::stateOf(int key) const {
    const ChoiceRow* row = find(key);
    return row == nullptr ? -1 : row->state;
}

// ---------------------------------------------------------------------------------------
// Calls through the hooks
// ---------------------------------------------------------------------------------------

ModelData* scatterActiveEditFile() {
    return gScatterHooks.activeEditFile != nullptr ? gScatterHooks.activeEditFile() : nullptr;
}

void scatterBeep() {
    if (gScatterHooks.beep != nullptr) gScatterHooks.beep();
}

void scatterShowPrompt(int force, const std::string& text) {
    if (gScatterHooks.showPrompt != nullptr) gScatterHooks.showPrompt(force, text.c_str());
}

void scatterKeepPrompt() {
    if (gScatterHooks.keepPrompt != nullptr) gScatterHooks.keepPrompt();
}

std::optional<std::string> scatterPromptText(const std::string& question, int blanksAllowed) {
    if (gScatterHooks.promptText == nullptr) return std::nullopt;
    std::string answer;
    // On a 0 from the hook, anything it wrote into answer is dropped.
    if (!gScatterHooks.promptText(question.c_str(), blanksAllowed, answer)) return std::nullopt;
    return answer;
}

std::optional<std::string> scatterPromptText(const std::string& question, const std::string& trailing,
                                             int blanksAllowed) {
    // Without the trailing hook the question is still asked, but the user does not see the
    // trailing text. In both cases the answer comes back without it being added here.
    if (gScatterHooks.promptTextTrailing == nullptr) return scatterPromptText(question, blanksAllowed);
    std::string answer;
    if (!gScatterHooks.promptTextTrailing(question.c_str(), trailing.c_str(), blanksAllowed, answer)) return std::nullopt;
    return answer;
}

int scatterPopupFitsPage(int rows, int* pageSize) {
    if (gScatterHooks.popupFitsPage != nullptr) return gScatterHooks.popupFitsPage(rows, pageSize);
    constexpr int kPageRows = 20;
    if (rows <= kPageRows) return 1;
    // The page size is written only when the rows do not fit: 20 rows return 1 and leave it alone,
    // 21 return 0 and set it to 20.
    if (pageSize != nullptr) *pageSize = kPageRows;
    return 0;
}

int scatterRunChoiceList(ChoiceList& list, int x, int y) {
    // kChoiceDone also ends the loop of scatterRunMultiSelect, which would otherwise spin forever
    // without a viewer.
    if (gScatterHooks.runChoiceList == nullptr) return kChoiceDone;
    return gScatterHooks.runChoiceList(list, x, y);
}

int scatterRunChoiceListAt(ChoiceList& list, const int* position) {
    if (position != nullptr) return scatterRunChoiceList(list, position[0], position[1]);
    // The pointer is read anew at each call, so a list run repeatedly opens wherever the pointer
    // is by then.
    return scatterRunChoiceList(list, scatterCursorPosition(0), scatterCursorPosition(1));
}

void scatterShowChoiceListAt(ChoiceList& list, const int* position, int markedKey) {
    // A null position shows nothing here; it does not stand for the pointer as in
    // scatterRunChoiceListAt.
    if (gScatterHooks.showChoiceList == nullptr || position == nullptr) return;
    gScatterHooks.showChoiceList(list, position[0], position[1], markedKey);
}

void scatterCloseChoiceList() {
    if (gScatterHooks.closeChoiceList != nullptr) gScatterHooks.closeChoiceList();
}

bool scatterChooseListForm(ChoiceList& list, int rows) {
    // Preset in case the hook reports that the rows do not fit without writing a page size.
    int pageSize = 20;
    const bool fits = scatterPopupFitsPage(rows, &pageSize) != 0;
    // rows is the caller's count and list.rows is not looked at, so this can run before the rows
    // are added. It has to run before addMultiSelectEnd or addNoSelectionEnd, which read
    // scrolling.
    list.scrolling = !fits;
    if (!fits) list.visibleRows = pageSize;
    return fits;
}

void scatterRunMultiSelect(ChoiceList& list) {
    for (;;) {
        const int key = scatterRunChoiceListAt(list, nullptr);
        // A click outside ends only the short list; in the scrolling list the same key runs the
        // list again. Any other key, kChoiceAllOn included, also runs it again, and the user's
        // choices are left in the rows' states.
        if (key == kChoiceDone || (key == kChoiceSeparator && !list.scrolling)) return;
    }
}

int scatterCursorPosition(int axis) {
    return gScatterHooks.cursorPosition != nullptr ? gScatterHooks.cursorPosition(axis) : 0;
}

int scatterTextWidth(int font, const std::string& text) {
    if (gScatterHooks.textWidth != nullptr) return gScatterHooks.textWidth(font, text.c_str());
    // Counts bytes and ignores the font: "abc" gives 24, and a character of two bytes in UTF-8
    // counts as 16.
    return 8 * static_cast<int>(text.size());
}

ModelData* scatterDataFileList() { return gScatterHooks.dataFileList != nullptr ? gScatterHooks.dataFileList() : nullptr; }

ModelData* scatterPrimaryDataFile() {
    return gScatterHooks.primaryDataFile != nullptr ? gScatterHooks.primaryDataFile() : nullptr;
}

int scatterSetCursorShape(int shape) {
    return gScatterHooks.setCursorShape != nullptr ? gScatterHooks.setCursorShape(shape) : 0;
}

std::string scatterFitMessageText(const std::string& text) {
    return gScatterHooks.fitMessageText != nullptr ? gScatterHooks.fitMessageText(text) : text;
}

void scatterPostMessage(int kind, const std::string& text, int slot) {
    if (gScatterHooks.postMessage != nullptr) gScatterHooks.postMessage(kind, text.c_str(), slot);
}

void scatterPostStandingMessage(int kind, const std::string& text, int slot) {
    // The fallback goes through scatterPostMessage, which tests its own hook, so with both missing
    // the message is dropped.
    if (gScatterHooks.postStandingMessage != nullptr)
        gScatterHooks.postStandingMessage(kind, text.c_str(), slot);
    else
        scatterPostMessage(kind, text, slot);
}

void scatterShowMessages() {
    if (gScatterHooks.showMessages != nullptr) gScatterHooks.showMessages();
}

void scatterLogFileOpen(const char* path, const char* mode) {
    if (gScatterHooks.logFileOpen != nullptr) gScatterHooks.logFileOpen(path, mode);
}

// A missing hook means yes here, so a true answer does not promise a reply: scatterPromptText may
// still return none.
bool scatterCanAskUser() { return gScatterHooks.canAskUser == nullptr || gScatterHooks.canAskUser() != 0; }

int scatterConfirmOverwrite(const char* path) {
    return gScatterHooks.confirmOverwrite != nullptr ? gScatterHooks.confirmOverwrite(path) : 1;
}

void scatterRebuildMenus(std::initializer_list<int> menus, std::initializer_list<int> show) {
    // A missing menusBuilt counts as not built, and then the other menu hooks are not called at
    // all.
    if (gScatterHooks.menusBuilt == nullptr || !gScatterHooks.menusBuilt()) return;
    if (gScatterHooks.initMenu != nullptr) {
        for (int menu : menus) gScatterHooks.initMenu(menu, 1);
    }
    // Asked only after the rebuilds, so that all of menus is done before a menu is shown again.
    // With show {3, 5} and menu 5 on show, only showMenu(5, 1) is called; a number listed twice
    // would be shown twice.
    int onShow = gScatterHooks.menuOnShow != nullptr ? gScatterHooks.menuOnShow() : -1;
    for (int menu : show) {
        if (menu == onShow && gScatterHooks.showMenu != nullptr) gScatterHooks.showMenu(menu, 1);
    }
}
