// The SCREEN menu's screen annotation and title commands.
#include "viewer/commands/view_commands.h"

#include "viewer/menus/popup_menu.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/window_titles.h"

void onEditTitles() {
    PopupMenu* menu = popupCreate("Edit titles");
    popupAddItem(menu, "   Main title", -1, 1);
    popupAddItem(menu, "   Sub title", -1, 2);
    const int choice = popupRunAtPointer(menu);
    if (choice == 1 || choice == 2) editTitles(choice - 1);
}

void onSelectScreenAnnotation() { onSelectScreenAnnotationFile(); }
void onScreenAnnotationDisplay(int state) { onScreenAnnotationDisplaySwitch(state); }
void onSaveScreenAnnotation() { onSaveScreenAnnotationFile(); }
int isScreenAnnotationFileNamed() { return gScreenAnnotation.path.empty() ? 0 : 1; }
