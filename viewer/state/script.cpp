// The chosen script and its start from the ANIMATION menu; running scripts is still to come.
#include "viewer/state/script.h"

#include "viewer/menus/menu_system.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"

ScriptState gScriptState;

namespace {
// The key of the extra "Resume previous script" choice of the file list.
constexpr int kResumeChoice = 1;
// File type of script files.
constexpr int kScriptFileType = 80;
}  // namespace

int openScript() { return 0; }

void runScript(int) {}

void runScriptFromMenu() {
    if (!gScriptState.path.empty() && !gScriptState.interrupted) {
        runScript(1);
        return;
    }
    const char* const extra[1] = {"Resume previous script"};
    int answer = 0;
    const std::string chosen = chooseFileFromDirectory(nullptr, gScriptState.interrupted ? 1 : 0,
                                                       gScriptState.interrupted ? extra : nullptr, &answer, 0,
                                                       kScriptFileType);
    if (gScriptState.interrupted && answer == kResumeChoice) {
        runScript(0);
        return;
    }
    if (chosen.empty() || answer == -100 || answer == -101) return;
    gScriptState.path = chosen;
    gScriptState.interrupted = 0;
    if (isMenuBuilt(13)) {
        initMenu(-1, 0);
        if (gCurrentMenu == 13) showMenu(13, 0);
    }
    runScript(1);
}

void resumeScript() {
    if (gScriptState.path.empty()) {
        beep();
        postMessage(1, "Scripting not active.~Resume script not allowed.", 1);
        postMessage(0, nullptr, -1);
        return;
    }
    if (gScriptState.interrupted) runScript(0);
}

int getAnimationButton(int) { return -1; }
