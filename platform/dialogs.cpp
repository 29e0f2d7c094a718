#include "platform/dialogs.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/window.h"
#include "platform/program_lines.h"
#include "platform/window_internal.h"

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
    // A name in the text (a file's, a peer's view's) reaches the terminal as letters.
    platformWriteStandardErrorText(opensWithTitle ? std::string(text) : std::string(title) + ": " + text);
    return answer;
}

}  // namespace

bool platformStartedFromTerminal() { return isatty(STDOUT_FILENO) == 1 || isatty(STDERR_FILENO) == 1; }

std::vector<std::string> platformBoxPages(const char* text, int maxLines) {
    constexpr size_t kTabColumns = 8;
    if (maxLines < 1) maxLines = 1;
    std::vector<std::string> pages(1);
    int lines = 0;
    size_t column = 0;
    // Column by column: a character, of however many bytes, takes one.
    const std::string whole = text != nullptr ? text : "";
    const std::vector<size_t> starts = readText(whole).starts;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : whole.size();
        const char c = whole[starts[k]];
        std::string& page = pages.back();
        if (c == '\t') {
            const size_t blanks = kTabColumns - column % kTabColumns;
            page.append(blanks, ' ');
            column += blanks;
        } else if (c == '\n') {
            column = 0;
            if (++lines == maxLines && end < whole.size()) {
                // The page is full: the next line opens the next page.
                pages.emplace_back();
                lines = 0;
            } else {
                page += '\n';
            }
        } else {
            page.append(whole, starts[k], end - starts[k]);
            ++column;
        }
    }
    return pages;
}

namespace {

// How many lines of text a box may hold and still fit the work area (no limit without one):
// besides its lines a box has margins and a row of buttons, about five lines in all, and a
// window manager may add a title bar.
int boxLinesThatFit() {
    constexpr int kTitleBar = 48;
    constexpr int kFrameLines = 5;
    // A line of a large font where the box's own cannot be measured.
    constexpr int kLargeLine = 26;
    int x = 0, y = 0, width = 0, height = 0;
    if (!platformGetWorkArea(x, y, width, height) || height <= 0) return 1 << 30;
    int line = platform_internal::xMessageBoxLineHeight();
    if (line <= 0) line = kLargeLine;
    return std::max(5, (height - kTitleBar) / line - kFrameLines);
}

// One box on the screen: its answer, -1 when it was closed without a choice, -2 when no box
// could be shown.
int showOneBox(const std::string& title, const std::string& text, PlatformBoxButtons buttons, PlatformBoxIcon icon,
               int answer, bool onlyNext) {
    SDL_MessageBoxButtonData data[3];
    int count = 0;
    auto add = [&](int id, const char* label) {
        data[count].flags = 0;
        if (id == answer || onlyNext) data[count].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (onlyNext || id == kAnswerCancel || (buttons == kBoxYesNo && id == kAnswerNo) || (buttons == kBoxOk)) {
            data[count].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data[count].buttonid = id;
        data[count].text = label;
        ++count;
    };
    if (onlyNext) {
        add(kAnswerOk, "Next");
    } else {
        switch (buttons) {
        case kBoxOk: add(kAnswerOk, "OK"); break;
        case kBoxOkCancel: add(kAnswerOk, "OK"); add(kAnswerCancel, "Cancel"); break;
        case kBoxYesNo: add(kAnswerYes, "Yes"); add(kAnswerNo, "No"); break;
        case kBoxYesNoCancel: add(kAnswerYes, "Yes"); add(kAnswerNo, "No"); add(kAnswerCancel, "Cancel"); break;
        }
    }
    SDL_MessageBoxData box;
    std::memset(&box, 0, sizeof box);
    box.flags = icon == kIconError     ? SDL_MESSAGEBOX_ERROR
                : icon == kIconWarning ? SDL_MESSAGEBOX_WARNING
                                       : SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = count;
    box.buttons = data;
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -2;
    return chosen < 0 ? -1 : chosen;
}

}  // namespace

int platformMessageBox(const char* title, const char* text, PlatformBoxButtons buttons,
                       PlatformBoxIcon icon, int defaultAnswer) {
    int answer = defaultAnswer != 0 ? defaultAnswer : firstAnswer(buttons);
    if (platformIsNonInteractive()) return writeToStandardError(title, text, answer);

    const std::string heading = title != nullptr ? title : "";
    const std::vector<std::string> pages = platformBoxPages(text, boxLinesThatFit());
    const int closed = buttons == kBoxYesNo ? kAnswerNo : buttons == kBoxOk ? kAnswerOk : kAnswerCancel;
    for (size_t page = 0; page < pages.size(); ++page) {
        const bool last = page + 1 == pages.size();
        const std::string pageTitle =
            pages.size() == 1 ? heading
                              : heading + " (" + std::to_string(page + 1) + " of " + std::to_string(pages.size()) + ")";
        const int chosen = showOneBox(pageTitle, pages[page], buttons, icon, answer, !last);
        // No display to show it on: the text must not be lost.
        if (chosen == -2 && page == 0) return writeToStandardError(title, text, answer);
        if (chosen == -2) {
            std::string rest;
            for (size_t next = page; next < pages.size(); ++next) rest += pages[next] + (next + 1 < pages.size() ? "\n" : "");
            return writeToStandardError(title, rest.c_str(), answer);
        }
        if (chosen == -1) return closed;
        if (last) return chosen;
    }
    return answer;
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
