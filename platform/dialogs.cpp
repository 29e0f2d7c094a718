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

// A box written to the terminal has no title bar: its title leads the text, unless the text
// already opens with the title and a colon ("Usage:" under the title "Usage"), which would
// read twice.
int writeToStandardError(const char* title, const char* text, int answer) {
    if (title == nullptr) title = "";
    if (text == nullptr) text = "";
    const size_t titleLength = std::strlen(title);
    const bool opensWithTitle = titleLength > 0 && std::strncmp(text, title, titleLength) == 0 && text[titleLength] == ':';
    if (opensWithTitle) {
        std::fprintf(stderr, "%s\n", text);
    } else {
        std::fprintf(stderr, "%s: %s\n", title, text);
    }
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
