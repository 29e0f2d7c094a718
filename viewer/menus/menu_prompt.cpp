// The one-line text prompt: its three places, the answer line's layout and drawing, and the
// model window's pixels under it.
#include "viewer/menus/menu_prompt.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/text_encoding.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

ColorEditorPromptHooks gColorEditorPromptHooks;

namespace {

// Where a prompt is drawn.
enum class PromptPlace { MenuWindow, OverModel, ColorEditor };

// The answer line's font.
constexpr int kPromptFont = 4;

// Return and Backspace as characters.
constexpr int kCharReturn = 13;
constexpr int kCharBackspace = 8;

// The design area over the main model window whose pixels the prompt takes and gives back:
// the prompt's band and the framed message box the question is shown in.
constexpr int kAreaLeft = 950, kAreaRight = 1280, kAreaBottom = 815, kAreaTop = 1000;

PromptPlace placeOf(int window) {
    if (window == kColorEditorWindowId) return PromptPlace::ColorEditor;
    if (!gWindowLayout.menuShown || (gFullScreen && !gDeferredMode)) return PromptPlace::OverModel;
    return PromptPlace::MenuWindow;
}

// Pixels per design unit across the window the prompt is drawn in.
float pixelsPerUnit(PromptPlace place) {
    switch (place) {
    case PromptPlace::MenuWindow: return menuScaleX();
    case PromptPlace::OverModel: {
        const WindowRecord* record = getWindowRecord(gMainWindowId);
        return record != nullptr && record->width > 0 ? static_cast<float>(record->width) / 1280.0f : 1.0f;
    }
    case PromptPlace::ColorEditor:
        return gColorEditorGeometry.width > 0 ? static_cast<float>(gColorEditorGeometry.width) / 1280.0f : 1.0f;
    }
    return 1.0f;
}

// The window a place draws in, and whether it exists.
int windowOf(PromptPlace place) {
    switch (place) {
    case PromptPlace::MenuWindow: return kMenuWindowId;
    case PromptPlace::OverModel: return gMainWindowId;
    case PromptPlace::ColorEditor: return kColorEditorWindowId;
    }
    return kMenuWindowId;
}

// One state of the answer line, and its drawing into the front buffer of its window.
struct PromptLine {
    PromptPlace place = PromptPlace::MenuWindow;
    int left = 970;
    int right = 1280;
    int y = 970;
    std::string text;
    std::string tail;
};

void drawPromptBox(const PromptLine& line) {
    const int window = windowOf(line.place);
    if (getWindowHandle(window) == nullptr) return;
    const float scale = pixelsPerUnit(line.place);
    auto width = [scale](const std::string& text) {
        return static_cast<int>(static_cast<float>(measureTextInFont(kPromptFont, text)) / scale);
    };
    PromptLineLayout layout = layoutPromptLine(line.text, line.tail, line.left, line.right, width);

    int previousFront = 0;
    GLint previousBuffer = GL_BACK;
    if (line.place == PromptPlace::MenuWindow) {
        setupMenuProjection(kMenuWindowId, gMenuWindowGeometry);
        glGetIntegerv(GL_DRAW_BUFFER, &previousBuffer);
        if (gMenuDoubleBuffered) glDrawBuffer(GL_FRONT);
    } else {
        makeWindowCurrent(window);
        if (line.place == PromptPlace::OverModel) {
            previousFront = switchToFrontBuffer(window, 1);
        } else {
            glGetIntegerv(GL_DRAW_BUFFER, &previousBuffer);
            glDrawBuffer(GL_FRONT);
        }
        pushOverlayProjection(-0.5f, 1280.5f, -0.5f, 1024.5f);
    }
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_BLEND);

    // The band, the caret box, the text and the tail.
    const bool overModel = line.place != PromptPlace::MenuWindow;
    if (overModel) {
        setColorRgb(1, 1, 1);
    } else {
        setMenuColor(gMenuColors.panel);
    }
    fillRect(line.left + 13, line.y - 85, line.right - 11, line.y - 58);
    if (overModel) {
        setColorRgb(255, 255, 255);
        drawRectOutline(layout.caretX, line.y - 80, layout.caretX + 10, line.y - 60);
    } else {
        setColorRgb(0, 255, 0);
        fillRect(layout.caretX, line.y - 80, layout.caretX + 10, line.y - 60);
        setMenuColor(gMenuColors.message);
    }
    selectFont(kPromptFont);
    if (!layout.shownText.empty()) {
        drawGlText(layout.shownText, static_cast<float>(layout.textX), static_cast<float>(line.y - 75));
    }
    if (!line.tail.empty()) drawGlText(line.tail, static_cast<float>(layout.tailX), static_cast<float>(line.y - 75));

    glPopAttrib();
    glFlush();
    if (line.place == PromptPlace::MenuWindow) {
        glDrawBuffer(static_cast<GLenum>(previousBuffer));
    } else {
        popOverlayProjection();
        if (line.place == PromptPlace::OverModel) {
            restoreDrawBuffer(window, previousFront);
        } else {
            glDrawBuffer(static_cast<GLenum>(previousBuffer));
        }
    }
}

// Characters until Return: Backspace takes one back, printable ones are added up to the
// capacity, others are ignored. The line is drawn again after every change.
std::string readPromptLine(PromptLine& line) {
    drawPromptBox(line);
    for (;;) {
        int character = 0, got = 0;
        waitForChar(&character, &got);
        if (!got) continue;
        if (character == kCharReturn) return line.text;
        if (character == kCharBackspace) {
            if (line.text.empty()) continue;
            eraseLastTextCharacter(line.text);
        } else if (isPrintableKey(character)) {
            if (textCharacterCount(line.text) >= kPromptCapacity) continue;
            appendTextCharacter(line.text, static_cast<unsigned int>(character));
        } else {
            continue;
        }
        drawPromptBox(line);
    }
}

}  // namespace

// ---------------------------------------------------------------- layout

PromptLineLayout layoutPromptLine(const std::string& text, const std::string& tail, int left, int right,
                                  const std::function<int(const std::string&)>& width) {
    PromptLineLayout layout;
    const int tailWidth = tail.empty() ? 0 : width(tail);
    const int textWidth = text.empty() ? 0 : width(text);
    layout.textX = left + 71;
    layout.caretX = layout.textX + textWidth + 3;
    layout.shownText = text;
    if (layout.caretX + tailWidth + 6 > right - 20) {
        // The caret stops near the right end and the text scrolls left under it.
        layout.caretX = right - tailWidth - 26;
        // Whole characters go from its start, read as in the whole text: the fewest after which
        // the rest starts at or right of left + 20 (a shorter end is never wider).
        size_t low = 0, high = textCharacterCount(text);
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (layout.caretX - 3 - width(textSlice(text, middle)) < left + 20) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        layout.shownText = textSlice(text, low);
        layout.textX = layout.caretX - 3 - (layout.shownText.empty() ? 0 : width(layout.shownText));
    }
    layout.tailX = layout.caretX + 6;
    return layout;
}

int promptLineY(const char* question) {
    int breaks = 0;
    for (const char* p = question; p != nullptr && *p != '\0'; ++p) breaks += *p == '~' ? 1 : 0;
    if (breaks == 0) return 970;
    if (breaks == 1) return 963;
    // The fourth line's baseline is the top of the band at 957: its descenders would be hidden.
    return breaks == 2 ? 957 : 953;
}

// ---------------------------------------------------------------- the model window's pixels

PromptAreaPixels saveModelAreaUnderPrompt() {
    PromptAreaPixels area;
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    if (record == nullptr || getWindowHandle(gMainWindowId) == nullptr || record->width <= 0 || record->height <= 0) {
        return area;
    }
    auto column = [&](int x) {
        return std::clamp(static_cast<int>(static_cast<float>(x) * record->width / 1280.0f), 0, record->width - 1);
    };
    auto row = [&](int y) {
        return std::clamp(static_cast<int>(static_cast<float>(y) * record->height / 1024.0f), 0, record->height - 1);
    };
    area.x0 = column(kAreaLeft);
    area.x1 = column(kAreaRight);
    area.y0 = row(kAreaBottom);
    area.y1 = row(kAreaTop);
    area.width = record->width;
    area.height = record->height;
    int previous = getCurrentWindow();
    area.pixels = saveScreenRect(gMainWindowId, area.x0, area.y0, area.x1, area.y1);
    if (previous >= 0 && previous != getCurrentWindow() && getWindowHandle(previous) != nullptr) {
        makeWindowCurrent(previous);
    }
    return area;
}

void restoreModelAreaUnderPrompt(PromptAreaPixels& area) {
    if (area.pixels == nullptr) return;
    if (getWindowHandle(gMainWindowId) == nullptr) {
        std::free(area.pixels);
    } else {
        restoreScreenRect(gMainWindowId, area.x0, area.y0, area.x1, area.y1, area.width, area.height, area.pixels);
    }
    area.pixels = nullptr;
}

// ---------------------------------------------------------------- the prompt

int promptText(const char* question, int xOffset, int y, int window, const char* tail, int allowBlanks,
               std::string* answer) {
    const int previousWindow = getCurrentWindow();
    const int previousSuspended = gMenuDrawSuspended;
    gMenuDrawSuspended = 1;

    PromptLine line;
    line.place = placeOf(window);
    line.y = y;
    line.tail = tail != nullptr ? tail : "";
    line.left = xOffset + (line.place == PromptPlace::ColorEditor ? 977 : 970);
    line.right = line.place == PromptPlace::ColorEditor ? 1287 : 1280;

    PromptAreaPixels saved;
    if (line.place == PromptPlace::OverModel) saved = saveModelAreaUnderPrompt();

    // The question: in the colour editor's status box, else in the message box.
    if (question != nullptr) {
        if (line.place == PromptPlace::ColorEditor) {
            if (gColorEditorPromptHooks.showMessage != nullptr) gColorEditorPromptHooks.showMessage(question);
        } else {
            postMessage(1, question, 3);
            postMessage(0, nullptr, 0);
        }
    }

    const std::string typed = readPromptLine(line);
    // Answered: the question is said no longer.
    forgetSaidMessage();

    gMenuDrawSuspended = previousSuspended;
    switch (line.place) {
    case PromptPlace::OverModel:
        clearMenuMessageArea(0);
        restoreModelAreaUnderPrompt(saved);
        break;
    case PromptPlace::ColorEditor:
        if (gColorEditorPromptHooks.drawStatusBox != nullptr) gColorEditorPromptHooks.drawStatusBox();
        break;
    case PromptPlace::MenuWindow:
        showMenu(gCurrentMenu, 0);
        break;
    }
    if (previousWindow >= 0 && previousWindow != getCurrentWindow() && getWindowHandle(previousWindow) != nullptr) {
        makeWindowCurrent(previousWindow);
    }

    if (typed.empty()) return 0;
    // One word is the word between any outer blanks (" 12 " is 12, as a view's or a script's
    // value reads); a blank inside it still gives none.
    if (allowBlanks == kPromptOneWord) {
        const size_t first = typed.find_first_not_of(' ');
        if (first == std::string::npos) return 0;
        const std::string word = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
        if (word.find(' ') != std::string::npos) return 0;
        if (answer != nullptr) *answer = word;
        return 1;
    }
    if (allowBlanks == kPromptFileName && typed.find_first_not_of(' ') == std::string::npos) return 0;
    if (answer != nullptr) *answer = typed;
    return 1;
}

int promptAnswer(const std::string& question, int y, std::string* answer) {
    const int window = getCurrentWindow() == kColorEditorWindowId ? kColorEditorWindowId : kMenuWindowId;
    return promptText(question.c_str(), 0, y, window, nullptr, kPromptOneWord, answer);
}

int promptAnswerWithBlanks(const std::string& question, int y, std::string* answer) {
    const int window = getCurrentWindow() == kColorEditorWindowId ? kColorEditorWindowId : kMenuWindowId;
    return promptText(question.c_str(), 0, y, window, nullptr, kPromptWords, answer);
}

int promptFileName(const char* question, const char* tail, std::string* answer) {
    return promptText(question, 0, promptLineY(question), kMenuWindowId, tail, kPromptFileName, answer);
}
