// The viewer's side of the scattered-data library's hooks. The library's selection lists run
// as the menu system's pop-up list, or its scroll list when they ask to scroll.
#include "viewer/scene/scatter_link.h"

#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"

namespace {

// The message box's line for typed answers in the menu window (window 8).
constexpr int kAnswerLineY = 960;
constexpr int kMenuWindow = 8;

ModelData* activeEditFile() { return dynamic_cast<ModelData*>(gActiveEditFile); }

void showPromptLine(int force, const char* text) { showPrompt(force, text != nullptr ? text : ""); }

// The prompt line keeps its text: the help prompt after the current action is suppressed.
void keepPromptLine() { gMenuActionState = -999; }

// The library's file-name answer is the prompt's.
static_assert(kScatterAnswerFileName == kPromptFileName, "one kind of answer for a file name");

int promptForText(const char* question, int blanksAllowed, std::string& answer) {
    return promptText(question, 0, kAnswerLineY, kMenuWindow, nullptr, blanksAllowed, &answer);
}

// The same with a text shown after the caret (the extension a file name will get).
int promptForTextWithTail(const char* question, const char* tail, int blanksAllowed, std::string& answer) {
    return promptText(question, 0, kAnswerLineY, kMenuWindow, tail, blanksAllowed, &answer);
}

int textWidthInFont(int font, const char* text) { return getTextWidth(font, text != nullptr ? text : ""); }

// ---- selection lists ----------------------------------------------------------------------

// A list that stays open until "No more selections" is a sticky list; one whose clicks flip
// the check rows is a multi-select list. Each run opens its own window: the library runs a
// sticky list again after every choice, and a window kept between calls could outlive the
// last of them.
ListItem itemOfRow(const ChoiceRow& row) {
    ListItem item = makeListItem(row.label.c_str(), row.state, row.key, row.rgb, 0, row.swatch);
    if (row.swatch) item.numberText = row.numberText;
    item.cancels = row.cancels;
    item.destructive = row.destructive;
    return item;
}

int runPopupList(ChoiceList& list, int x, int y) {
    PopupMenu* menu = popupCreate(list.title.c_str());
    menu->sticky = list.multiSelect ? 1 : 0;
    menu->multiSelect = list.checkOnClick ? 1 : 0;
    for (const ChoiceRow& row : list.rows) menu->items.push_back(itemOfRow(row));
    const int key = popupRun(menu, x, y);
    for (size_t i = 0; i < list.rows.size(); ++i) list.rows[i].state = menu->items[i].state;
    popupFree(menu);
    return key;
}

// The library's list as the menu system's scroll list, starting at the list's first shown row.
ScrollMenu* makeScrollMenu(const ChoiceList& list) {
    ScrollMenu* menu = scrollMenuCreate(list.title.c_str());
    menu->visibleRows = list.visibleRows > 0 ? list.visibleRows : 20;
    menu->sticky = list.multiSelect ? 1 : 0;
    menu->multiSelect = list.checkOnClick ? 1 : 0;
    menu->startRow = list.firstShownRow;
    for (const ChoiceRow& row : list.rows) {
        (row.fixed ? menu->fixedRows : menu->rows).push_back(itemOfRow(row));
    }
    menu->fixedCount = static_cast<int>(menu->fixedRows.size());
    return menu;
}

// The list shown without a loop while the program asks something else (showChoiceList).
ScrollMenu* gShownList = nullptr;

void closeShownList() {
    if (gShownList == nullptr) return;
    scrollMenuFree(gShownList);
    gShownList = nullptr;
}

int runScrollList(ChoiceList& list, int x, int y) {
    ScrollMenu* menu = makeScrollMenu(list);
    const int key = scrollMenuRun(menu, x, y);
    size_t scrolling = 0, fixed = 0;
    for (ChoiceRow& row : list.rows) row.state = (row.fixed ? menu->fixedRows[fixed++] : menu->rows[scrolling++]).state;
    list.firstShownRow = scrollMenuFirstRow(menu);
    scrollMenuFree(menu);
    return key;
}

void showScrollList(ChoiceList& list, int x, int y, int markedKey) {
    closeShownList();
    gShownList = makeScrollMenu(list);
    scrollMenuShow(gShownList, x, y);
    for (size_t i = 0; i < gShownList->fixedRows.size(); ++i) {
        if (gShownList->fixedRows[i].key == markedKey) scrollMenuHighlight(gShownList, static_cast<int>(i));
    }
}

// A list shown while something was asked gives way to the list that runs.
int runChoiceList(ChoiceList& list, int x, int y) {
    closeShownList();
    return list.scrolling ? runScrollList(list, x, y) : runPopupList(list, x, y);
}

}  // namespace

void installScatterHooks() {
    gScatterHooks.popupFitsPage = popupFitsPage;
    gScatterHooks.runChoiceList = runChoiceList;
    gScatterHooks.showChoiceList = showScrollList;
    gScatterHooks.closeChoiceList = closeShownList;
    gScatterHooks.activeEditFile = activeEditFile;
    gScatterHooks.beep = beep;
    gScatterHooks.showPrompt = showPromptLine;
    gScatterHooks.keepPrompt = keepPromptLine;
    gScatterHooks.promptText = promptForText;
    gScatterHooks.promptTextTrailing = promptForTextWithTail;
    gScatterHooks.cursorPosition = getCursorPositionNow;
    gScatterHooks.textWidth = textWidthInFont;
    installDataFileHooks();
    installDataDrawing();
}
