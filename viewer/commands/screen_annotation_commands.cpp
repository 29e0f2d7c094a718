// The SCREEN menu's screen annotation and title commands.
#include "viewer/commands/view_commands.h"

#include <optional>
#include <string>

#include "model/model.h"
#include "data/paths.h"
#include "data/sv_alloc.h"
#include "data/held_files.h"
#include "platform/dialogs.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"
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

void onSelectScreenAnnotation() {
    int answer = 0;
    const char* current = gScreenAnnotation.path.empty() ? nullptr : gScreenAnnotation.path.c_str();
    const std::string chosen = chooseFileFromDirectory(nullptr, 0, nullptr, &answer, current, 79);
    if (chosen.empty()) return;
    const std::string path = chosen.find('/') != std::string::npos ? chosen : joinPath(".", chosen.c_str());
    if (!gScreenAnnotation.path.empty() && isSamePath(gScreenAnnotation.path.c_str(), path.c_str())) {
        // The same file again: the annotation goes.
        freeScreenAnnotation();
        gSecondaryOverlays.screenAnnotationFile.clear();
        gSceneSwitches.screenann = 0;
        gFrameDrawn = 0;
        redrawModelWindows(-1);
    } else {
        if (!readScreenAnnotation(path)) {
            // The reader said why in the message slot.
            platformBeep();
            return;
        }
        gSecondaryOverlays.screenAnnotationFile = makeModelFullPath(path.c_str());
        gSceneSwitches.screenann = 1;
        gDisplaySettings.screenann = 1;
        centerScreenAnnotationTexts();
        gFrameDrawn = 0;
        // The window drawn whole: the annotation is part of its picture (which a picture
        // written next, or the next drawing over the window, starts from), and an old one
        // goes from it.
        redrawModelWindows(-1);
    }
    command_support::rebuildMenus({kMenuScreen}, 0);
}

void onScreenAnnotationDisplay(int state) {
    if (gScreenAnnotation.path.empty()) {
        platformBeep();
        showMenuToggle(kMenuScreen, onScreenAnnotationDisplay, 0);
        gDisplaySettings.screenann = 0;
        postMessage(1, "Screen annotation not selected~for this display file.", 1);
        return;
    }
    const int was = gDisplaySettings.screenann;
    gDisplaySettings.screenann = state ? 1 : 0;
    if (!was && gDisplaySettings.screenann) centerScreenAnnotationTexts();
    // Shown or taken away, the window is drawn whole, so that its picture holds what it shows.
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

void onSaveScreenAnnotation() {
    if (gScreenAnnotation.path.empty()) {
        platformBeep();
        postMessage(1, "No screen annotation~displayed!", 1);
        return;
    }
    const char* question = "Please enter .sann file name~to save, then press <return>:";
    std::string answer;
    if (promptFileName(question, ".sann", &answer) == 0 || answer.empty()) {
        postMessage(0, "Save screen annotation file~cancelled", 1);
        return;
    }
    const std::string name = withExtension(answer, ".sann");
    const std::optional<std::string> path = expandEnvPath(name.c_str());
    if (!path) {
        platformBeep();
        postMessage(1, ("Cannot expand~\"" + name + "\"").c_str(), 1);
        return;
    }
    // A file read in this run, the capture file or the log is never written over with
    // the annotation, save the file the annotation itself was read from.
    if (const std::string refused = heldFileRefusal(path->c_str(), &gScreenAnnotation); !refused.empty()) {
        platformBeep();
        postMessage(1, refused.c_str(), 1);
        return;
    }
    // What no answer could let through (another user's file in a sticky folder, a folder, a
    // pipe, a device, a loop of links) is refused before the overwrite question.
    if (!(checkFileAccess(path->c_str(), "w") & kAccessWrite)) {
        reportAccessError(path->c_str(), "w", 1);
        gMenuActionState = -999;
        return;
    }
    if (!confirmOverwrite(*path, kMainWindowId)) return;
    // A save that fails leaves the annotation named by the file it came from.
    const std::string previous = gScreenAnnotation.path;
    gScreenAnnotation.path = *path;
    if (!saveScreenAnnotation()) {
        gScreenAnnotation.path = previous;
        return;
    }
    gSecondaryOverlays.screenAnnotationFile = makeModelFullPath(path->c_str());
    postMessage(1, ("Saved~\"" + getBaseName(*path) + "\"").c_str(), 1);
}
int isScreenAnnotationFileNamed() { return gScreenAnnotation.path.empty() ? 0 : 1; }
