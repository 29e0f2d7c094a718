#include "platform/dialogs.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window.h"

bool platformIsNonInteractive() {
    const char* value = std::getenv("QUARRY_NONINTERACTIVE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

namespace {

int firstAnswer(PlatformBoxButtons buttons) {
    return buttons == kBoxYesNo || buttons == kBoxYesNoCancel ? kAnswerYes : kAnswerOk;
}

int writeToStandardError(const char* title, const char* text, int answer) {
    std::fprintf(stderr, "%s: %s\n", title != nullptr ? title : "", text != nullptr ? text : "");
    std::fflush(stderr);
    return answer;
}

}  // namespace

int platformMessageBox(const char* title, const char* text, PlatformBoxButtons buttons,
                       PlatformBoxIcon icon, int defaultAnswer) {
    int answer = defaultAnswer != 0 ? defaultAnswer : firstAnswer(buttons);
    if (platformIsNonInteractive()) return writeToStandardError(title, text, answer);

    SDL_MessageBoxButtonData data[3];
    int count = 0;
    auto add = [&](int id, const char* label) {
        data[count].flags = 0;
        if (id == answer) data[count].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (id == kAnswerCancel || (buttons == kBoxYesNo && id == kAnswerNo) || (buttons == kBoxOk)) {
            data[count].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data[count].buttonid = id;
        data[count].text = label;
        ++count;
    };
    switch (buttons) {
    case kBoxOk: add(kAnswerOk, "OK"); break;
    case kBoxOkCancel: add(kAnswerOk, "OK"); add(kAnswerCancel, "Cancel"); break;
    case kBoxYesNo: add(kAnswerYes, "Yes"); add(kAnswerNo, "No"); break;
    case kBoxYesNoCancel: add(kAnswerYes, "Yes"); add(kAnswerNo, "No"); add(kAnswerCancel, "Cancel"); break;
    }
    SDL_MessageBoxData box;
    std::memset(&box, 0, sizeof box);
    box.flags = icon == kIconError     ? SDL_MESSAGEBOX_ERROR
                : icon == kIconWarning ? SDL_MESSAGEBOX_WARNING
                                       : SDL_MESSAGEBOX_INFORMATION;
    box.title = title != nullptr ? title : "";
    box.message = text != nullptr ? text : "";
    box.numbuttons = count;
    box.buttons = data;
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        // No display to show it on: the text must not be lost.
        return writeToStandardError(title, text, answer);
    }
    if (chosen < 0) return buttons == kBoxYesNo ? kAnswerNo : buttons == kBoxOk ? kAnswerOk : kAnswerCancel;
    return chosen;
}

namespace {
int gBeepCount = 0;
}  // namespace

int platformBeepCount() { return gBeepCount; }

void platformBeep() {
    ++gBeepCount;
    if (platformIsNonInteractive()) return;
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}
