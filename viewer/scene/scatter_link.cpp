// The viewer's side of the scattered-data library's hooks. The selection lists are left to the
// library's own answer ("No more selections") until the menu system runs its lists: a list
// that chose nothing for ever would keep the lists that run until "No more selections" open.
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

int promptForText(const char* question, int blanksAllowed, std::string& answer) {
    return promptText(question, 0, kAnswerLineY, kMenuWindow, nullptr, blanksAllowed, &answer);
}

// The same with a text shown after the caret (the extension a file name will get).
int promptForTextWithTail(const char* question, const char* tail, int blanksAllowed, std::string& answer) {
    return promptText(question, 0, kAnswerLineY, kMenuWindow, tail, blanksAllowed, &answer);
}

int textWidthInFont(int font, const char* text) { return getTextWidth(font, text != nullptr ? text : ""); }

}  // namespace

void installScatterHooks() {
    gScatterHooks.activeEditFile = activeEditFile;
    gScatterHooks.beep = beep;
    gScatterHooks.showPrompt = showPromptLine;
    gScatterHooks.keepPrompt = keepPromptLine;
    gScatterHooks.promptText = promptForText;
    gScatterHooks.promptTextTrailing = promptForTextWithTail;
    gScatterHooks.cursorPosition = getCursorPosition;
    gScatterHooks.textWidth = textWidthInFont;
    installDataFileHooks();
}
