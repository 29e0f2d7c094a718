// The SCREEN menu's screen annotation and title commands.
#include "viewer/commands/view_commands.h"

#include "viewer/commands/command_lists.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"

// The title chosen is typed in place in the model window: every key goes to it until
// Return, so the prompt line says so for as long as it is typed.
void onEditTitles() {
    PopupMenu* menu = popupCreate("Edit Titles");
    popupAddItem(menu, "Main title", -1, 1);
    popupAddItem(menu, "Sub title", -1, 2);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int choice = runCommandListOnce(menu);
    if (choice != 1 && choice != 2) return;
    showPrompt(1, choice == 1 ? "Enter main title from~keyboard, then press <return>:"
                              : "Enter sub title from~keyboard, then press <return>:");
    editTitles(choice - 1);
    gFrameDrawn = 0;
}

void onSelectScreenAnnotation() { onSelectScreenAnnotationFile(); }
void onScreenAnnotationDisplay(int state) { onScreenAnnotationDisplaySwitch(state); }
void onSaveScreenAnnotation() { onSaveScreenAnnotationFile(); }
int isScreenAnnotationFileNamed() { return gScreenAnnotation.path.empty() ? 0 : 1; }
