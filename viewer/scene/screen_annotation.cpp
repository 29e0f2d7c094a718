// Screen annotation files: reading, writing and drawing.
#include "viewer/scene/screen_annotation.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "data/input_file.h"
#include "data/integer_text.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "platform/program_lines.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

ScreenAnnotation gScreenAnnotation;

namespace {

// ---- reading ---------------------------------------------------------------------------------

// The keyword hash: sum of ch[i] x (1 + 4i) over the first 12 characters (signed chars).
int keywordHash(const std::string& token) {
    int hash = 0;
    const size_t n = std::min<size_t>(token.size(), 12);
    for (size_t i = 0; i < n; ++i) hash += static_cast<signed char>(token[i]) * static_cast<int>(1 + 4 * i);
    return hash;
}

enum Keyword : int {
    kLine = 2936,
    kCircle = 6894,
    kTxtPos = 7518,
    kTxtStr = 7621,
    kTxtFont = 10183,
    kRgbColor = 13034,
    kRectangle = 16017,
    kLineWidth = 16460,
    kCircleFill = 20049,
    kTxtXCenter = 20789,
    kTxtPntSize = 21205,
    kRectangleFill = 28956
};

// A cursor over the file's text with the two reads the format uses.
struct Scanner {
    const std::string& text;
    size_t at = 0;

    bool atSpace() const { return at < text.size() && std::isspace(static_cast<unsigned char>(text[at])); }
    // The next whitespace-delimited token; false at the end.
    bool token(std::string& out) {
        while (atSpace()) ++at;
        if (at >= text.size()) return false;
        const size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        out.assign(text, start, at - start);
        return true;
    }
    // The rest of the current line (without its line break), consumed with the break; false
    // when nothing follows on the line.
    bool restOfLine(std::string& out) {
        const size_t end = text.find('\n', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        out.assign(text, at, stop - at);
        if (!out.empty() && out.back() == '\r') out.pop_back();
        at = end == std::string::npos ? text.size() : end + 1;
        return !out.empty();
    }
    // The next token on the current line; false (nothing consumed but the blanks) when the
    // line ends first.
    bool tokenOnLine(std::string& out) {
        while (at < text.size() && text[at] != '\n' && atSpace()) ++at;
        if (at >= text.size() || text[at] == '\n') return false;
        return token(out);
    }
    void skipLine() {
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
};

void copyColor(int to[3], const int from[3]) {
    for (int c = 0; c < 3; ++c) to[c] = from[c];
}

int mainWindowWidth() {
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    return record != nullptr && record->width > 0 ? record->width : 1280;
}

int centredX(const ScreenText& text) {
    const float sx = gScreenScaleX > 0.0f ? gScreenScaleX : 1.0f;
    const int w = measureTextInFont(text.fontNumber, text.text);
    const int width = mainWindowWidth();
    return static_cast<int>((width - static_cast<int>(w / sx)) * 0.5 / sx);
}

}  // namespace

// ---- layout -----------------------------------------------------------------------------------

void measureTextBox(const std::string& text, int font, int x, int y, int* x0, int* x1, int* y0, int* y1) {
    const int w = measureTextInFont(font, text);
    const int wA = measureTextInFont(font, "A");
    const int previous = gFonts.currentFont;
    selectFont(font);
    const int h = getTextHeight();
    if (previous >= 1) selectFont(previous);
    *x0 = x - static_cast<int>(0.2 * wA);
    *x1 = *x0 + w + static_cast<int>(0.3 * wA);
    *y0 = y - static_cast<int>(0.3 * h);
    *y1 = y + static_cast<int>(0.8 * h);
}

void layoutScreenText(ScreenText& text) {
    // Every name and size maps to bitmap font 1: stored files were laid out for it.
    text.fontNumber = 1;
    if (text.centred) text.x = centredX(text);
    measureTextBox(text.text, text.fontNumber, text.x, text.y, &text.x0, &text.x1, &text.y0, &text.y1);
}

void centerScreenAnnotationTexts() {
    for (ScreenAnnotationItem& item : gScreenAnnotation.items) {
        if (item.kind != ScreenItemKind::Text || !item.text.centred) continue;
        ScreenText& t = item.text;
        t.x = centredX(t);
        measureTextBox(t.text, t.fontNumber, t.x, t.y, &t.x0, &t.x1, &t.y0, &t.y1);
    }
}

// ---- the file -----------------------------------------------------------------------------------

namespace {

// The records of a file that were left out, said together once the file is read: the
// first one with its line and why, and how many more.
struct RefusedRecords {
    int count = 0;
    int firstLine = 0;
    std::string firstReason;

    void add(int line, const std::string& reason) {
        if (count++ == 0) {
            firstLine = line;
            firstReason = reason;
        }
    }
};

// Why a value text is not count integers (each within low..high): "" when it is.
std::string refusalOfIntegers(const std::string& rest, int* values, int count, int low, int high) {
    const IntegerText read = scanIntegerWords(rest.c_str(), values, count);
    if (read == IntegerText::NotANumber) {
        return count == 1 ? "no whole number" : std::to_string(count) + " whole numbers wanted";
    }
    if (const char* refusal = integerTextRefusal(read)) return refusal;
    for (int i = 0; i < count; ++i) {
        if (values[i] < low || values[i] > high) {
            return std::to_string(values[i]) + " is beyond " + std::to_string(low) + ".." + std::to_string(high);
        }
    }
    return std::string();
}

}  // namespace

std::string parseScreenAnnotation(const std::string& content, const std::string& path) {
    freeScreenAnnotation();
    ScreenAnnotation& s = gScreenAnnotation;
    s.path = path;
    int color[3] = {255, 255, 255};
    ScreenAnnotationItem templ;  // the settings that carry from keyword to keyword
    Scanner in{content};
    std::string token, rest;
    auto add = [&](ScreenItemKind kind) -> ScreenAnnotationItem& {
        ScreenAnnotationItem item = templ;
        item.kind = kind;
        s.items.push_back(item);
        return s.items.back();
    };
    // The line of a position, counted on from the last one asked (positions only grow).
    size_t counted = 0;
    int lineNumber = 1;
    auto lineOf = [&](size_t position) {
        for (; counted < position && counted < content.size(); ++counted) {
            if (content[counted] == '\n') ++lineNumber;
        }
        return lineNumber;
    };
    RefusedRecords refused;
    bool placeRefused = false;
    // A record whose values are refused is left out alone: the items before and after it
    // are read as they stand, and the settings it would have changed stay as they were.
    auto takeIntegers = [&](const std::string& keyword, int* values, int count, int low, int high) {
        const int line = lineOf(in.at);
        // One value is the word that follows on the line, the rest of the line is read on;
        // several are the rest of the line.
        if (count == 1 ? !in.tokenOnLine(rest) : !in.restOfLine(rest)) {
            refused.add(line, keyword + " without a value");
            return false;
        }
        const std::string why = refusalOfIntegers(rest, values, count, low, high);
        if (why.empty()) return true;
        refused.add(line, keyword + " " + rest + ": " + why);
        return false;
    };
    constexpr int kAny = -2147483647 - 1, kAll = 2147483647;
    while (in.token(token)) {
        if (token[0] == '#') {
            in.skipLine();
            continue;
        }
        int v[4] = {0, 0, 0, 0};
        switch (keywordHash(token)) {
        case kLine:
            if (takeIntegers(token, v, 4, kAny, kAll)) {
                ScreenLine& line = add(ScreenItemKind::Line).line;
                line = {v[0], v[1], v[2], v[3], templ.line.width, {color[0], color[1], color[2]}};
            }
            break;
        case kCircle:
        case kCircleFill: {
            const bool filled = keywordHash(token) == kCircleFill;
            if (takeIntegers(token, v, 3, kAny, kAll)) {
                ScreenCircle& circle = add(ScreenItemKind::Circle).circle;
                circle = {v[0], v[1], v[2], filled ? 1 : 0, {color[0], color[1], color[2]}};
            }
            break;
        }
        case kRectangle:
        case kRectangleFill: {
            const bool filled = keywordHash(token) == kRectangleFill;
            if (takeIntegers(token, v, 4, kAny, kAll)) {
                ScreenRectangle& box = add(ScreenItemKind::Rectangle).rectangle;
                box = {v[0], v[1], v[2], v[3], filled ? 1 : 0, {color[0], color[1], color[2]}};
            }
            break;
        }
        case kTxtPos:
            // A refused place leaves no text at the place before: the texts it led are left
            // out until a place is taken again.
            if (takeIntegers(token, v, 2, kAny, kAll)) {
                templ.text.x = v[0];
                templ.text.y = v[1];
                placeRefused = false;
            } else {
                placeRefused = true;
            }
            break;
        case kRgbColor:
            if (takeIntegers(token, v, 3, 0, 255)) copyColor(color, v);
            break;
        case kTxtStr: {
            const int line = lineOf(in.at);
            if (!in.restOfLine(rest)) {
                refused.add(line, token + " without a text");
                break;
            }
            const size_t first = rest.find('"'), last = rest.rfind('"');
            if (first == std::string::npos || last == first) {
                refused.add(line, token + " " + rest + ": no text between two quotes");
                break;
            }
            if (placeRefused) {
                refused.add(line, token + " " + rest + ": its place was refused");
                break;
            }
            templ.text.text = rest.substr(first + 1, last - first - 1);
            copyColor(templ.text.color, color);
            layoutScreenText(templ.text);
            add(ScreenItemKind::Text);
            break;
        }
        case kTxtFont: {
            const int line = lineOf(in.at);
            std::string name;
            if (!in.restOfLine(rest) || !Scanner{rest}.token(name)) {
                refused.add(line, token + " without a name");
                break;
            }
            if (name.size() <= 50) templ.text.fontName = name;
            break;
        }
        case kLineWidth:
            // A width is whole pixels: "3.5" is refused, not drawn as 3.
            if (takeIntegers(token, v, 1, 1, kAll)) templ.line.width = v[0];
            break;
        case kTxtXCenter:
            if (takeIntegers(token, v, 1, kAny, kAll)) templ.text.centred = v[0];
            break;
        case kTxtPntSize:
            if (takeIntegers(token, v, 1, kAny, kAll)) templ.text.pointSize = v[0];
            break;
        default:
            // Unknown words are skipped one by one.
            break;
        }
    }
    s.remeasure = 0;
    // With no item read the file is refused, and its reader says so on one line with the
    // first record left out.
    if (s.items.empty()) {
        return refused.count > 0 ? "line " + std::to_string(refused.firstLine) + ": " + refused.firstReason : "";
    }
    if (refused.count > 0) {
        const std::string more = refused.count > 1 ? ", with " + std::to_string(refused.count - 1) + " more" : "";
        platformWriteProgramLinef("%s, line %d: %s; left out%s", path.c_str(), refused.firstLine,
                                  refused.firstReason.c_str(), more.c_str());
        std::string text = "\"" + getBaseName(path) + "\", line " + std::to_string(refused.firstLine) + ":~" +
                           refused.firstReason + ";~left out.";
        if (refused.count > 1) {
            text += "~" + std::to_string(refused.count - 1) +
                    (refused.count == 2 ? " more record left out." : " more records left out.");
        }
        postMessage(1, text.c_str(), 1);
    }
    return "";
}

int readScreenAnnotation(const std::string& path) {
    if (gLog != nullptr) gLog->logOpen(path.c_str(), "r");
    std::FILE* file = openInputFile(path, "rb");
    if (file == nullptr) {
        reportFailedLoad("Unable to open~\"" + getBaseName(path) + "\"", 1);
        return 0;
    }
    // Line by line, each within what an item's line can hold (a text as wide as any window
    // shows): a longer line ends the reading there, and what came before it is loaded.
    constexpr size_t kLongestLine = 4096;
    std::string content, line;
    int number = 0;
    int tooLong = 0;  // the line that ended the reading
    for (InputLine read; (read = readBoundedLine(file, line, kLongestLine)) != InputLine::End;) {
        ++number;
        if (read == InputLine::TooLong) {
            tooLong = number;
            break;
        }
        content += line;
        content += '\n';
    }
    std::fclose(file);
    const std::string leftOut = parseScreenAnnotation(content, path);
    if (gScreenAnnotation.items.empty()) {
        // Nothing to draw (an empty file, random bytes, a text of another kind): refused, and
        // said once, with the first thing in it that was left out.
        freeScreenAnnotation();
        std::string why = leftOut;
        if (tooLong > 0) {
            why = "line " + std::to_string(tooLong) + ": longer than " + std::to_string(kLongestLine) + " characters";
        }
        reportFailedLoad("Error: \"" + getBaseName(path) + "\" holds no item to draw" +
                             (why.empty() ? std::string() : "~(" + path + ", " + why + ")") + ":~not loaded.",
                         1);
        return 0;
    }
    if (tooLong > 0) {
        platformWriteProgramLinef("%s, line %d: longer than %zu characters; the rest of the file is not read",
                                  path.c_str(), tooLong, kLongestLine);
        const std::string text = "Line " + std::to_string(tooLong) + " of~\"" + getBaseName(path) +
                                 "\"~is too long;~the rest is not read.";
        postMessage(1, text.c_str(), 1);
    }
    // Held from every other writer; the annotation's own save may write it back.
    holdReadFile(path, HeldFile::Read, &gScreenAnnotation);
    return 1;
}

std::string formatScreenAnnotation() {
    std::string out;
    char line[2048];
    auto put = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        out += line;
    };
    for (const ScreenAnnotationItem& item : gScreenAnnotation.items) {
        switch (item.kind) {
        case ScreenItemKind::Text: {
            const ScreenText& t = item.text;
            put("rgbcolor\t%d %d %d\n", t.color[0], t.color[1], t.color[2]);
            put("txtxcenter\t%d\n", t.centred);
            put("txtpos\t\t%d %d\n", t.x, t.y);
            put("txtfont\t\t%s\n", t.fontName.c_str());
            put("txtpntsize\t%d\n", t.pointSize);
            out += "txtstr\t\t\"" + t.text + "\"\n";
            break;
        }
        case ScreenItemKind::Rectangle: {
            const ScreenRectangle& r = item.rectangle;
            put("rgbcolor\t%d %d %d\n", r.color[0], r.color[1], r.color[2]);
            put(r.filled ? "rectanglefill\t%d %d %d %d\n" : "rectangle\t%d %d %d %d\n", r.x0, r.y0, r.x1, r.y1);
            break;
        }
        case ScreenItemKind::Circle: {
            const ScreenCircle& c = item.circle;
            put("rgbcolor\t%d %d %d\n", c.color[0], c.color[1], c.color[2]);
            put(c.filled ? "circlefill\t%d %d %d\n" : "circle\t\t%d %d %d\n", c.x, c.y, c.radius);
            break;
        }
        case ScreenItemKind::Line: {
            const ScreenLine& l = item.line;
            put("rgbcolor\t%d %d %d\n", l.color[0], l.color[1], l.color[2]);
            put("linewidth\t%d\n", l.width);
            put("line\t\t%d %d %d %d\n", l.x0, l.y0, l.x1, l.y1);
            break;
        }
        }
        out += "\n";
    }
    return out;
}

int saveScreenAnnotation() {
    const std::string& path = gScreenAnnotation.path;
    if (path.empty()) return 0;
    if (!(checkFileAccess(path.c_str(), "w") & kAccessWrite)) {
        reportAccessError(path.c_str(), "w", 1);
        postMessage(0, nullptr, -999);
        return 0;
    }
    // The old file stays until the new one is complete.
    if (!writeFileReplacing(path.c_str(), formatScreenAnnotation())) {
        beep();
        // Why, after the system's words: in the box and on standard error.
        const std::string message =
            "Error opening~\"" + getBaseName(path) + "\"!~" + reasonAfterName(lastWriteFailure(), path);
        sayWriteFailure(message);
        showPrompt(1, message);
        postMessage(0, nullptr, -999);
        return 0;
    }
    // The annotation now follows the file it left (a new file in the old one's place, or
    // another name): that file is held as its own, the one it came from let go.
    releaseHeldFileOwner(&gScreenAnnotation);
    holdReadFile(path, HeldFile::Read, &gScreenAnnotation);
    return 1;
}

void freeScreenAnnotation() {
    // The file it came from is let go (held still when something else holds it).
    releaseHeldFileOwner(&gScreenAnnotation);
    gScreenAnnotation.items.clear();
    gScreenAnnotation.path.clear();
    gDisplaySettings.screenann = 0;
}

int loadSecondaryScreenAnnotation(const std::string& path, int show) {
    if (!gScreenAnnotation.path.empty() && isSamePath(gScreenAnnotation.path.c_str(), path.c_str())) return 1;
    if (!readScreenAnnotation(path)) return 2;
    gSecondaryOverlays.screenAnnotationFile = makeModelFullPath(path.c_str());
    gSceneSwitches.screenann = 1;
    if (show) gDisplaySettings.screenann = 1;
    return 0;
}

// ---- drawing -------------------------------------------------------------------------------------

void drawScreenAnnotation() {
    ScreenAnnotation& s = gScreenAnnotation;
    if (s.path.empty()) return;
    const WindowRecord* record = getCurrentWindowRecord();
    const float w = record != nullptr ? static_cast<float>(record->width) : 1280.0f;
    const float h = record != nullptr ? static_cast<float>(record->height) : 1024.0f;
    pushOverlayProjection(-0.5f, w + 0.5f, -0.5f, h + 0.5f);
    for (const ScreenAnnotationItem& item : s.items) {
        switch (item.kind) {
        case ScreenItemKind::Rectangle: {
            const ScreenRectangle& r = item.rectangle;
            setColorRgb(r.color[0], r.color[1], r.color[2]);
            if (r.filled) {
                fillRect(r.x0, r.y0, r.x1, r.y1);
            } else {
                drawRectOutline(r.x0, r.y0, r.x1, r.y1);
            }
            break;
        }
        case ScreenItemKind::Circle: {
            const ScreenCircle& c = item.circle;
            setColorRgb(c.color[0], c.color[1], c.color[2]);
            if (c.filled) {
                fillDisk(c.x, c.y, c.radius);
            } else {
                drawCircle(c.x, c.y, c.radius);
            }
            break;
        }
        case ScreenItemKind::Line: {
            const ScreenLine& l = item.line;
            setColorRgb(l.color[0], l.color[1], l.color[2]);
            setLineWidth(l.width);
            drawLine2d(l.x0, l.y0, l.x1, l.y1);
            break;
        }
        default: break;
        }
    }
    // Texts after every shape, so that they always lie above them.
    for (ScreenAnnotationItem& item : s.items) {
        if (item.kind != ScreenItemKind::Text) continue;
        ScreenText& t = item.text;
        setColorRgb(t.color[0], t.color[1], t.color[2]);
        if (s.remeasure) layoutScreenText(t);
        selectFont(t.fontNumber);
        drawGlText(t.text, static_cast<float>(t.x), static_cast<float>(t.y));
    }
    setLineWidth(1);
    popOverlayProjection();
    s.remeasure = 0;
}

// ---- picking -------------------------------------------------------------------------------------

int findScreenAnnotationItem(int x, int y, int* kind, int* index) {
    *kind = -1;
    *index = 0;
    std::vector<ScreenAnnotationItem>& items = gScreenAnnotation.items;
    const int count = static_cast<int>(items.size());
    // Texts first, in file order; a text picked is placed where it is dragged, no longer
    // centred.
    for (int i = 0; i < count; ++i) {
        ScreenText& text = items[i].text;
        if (items[i].kind != ScreenItemKind::Text) continue;
        if (x >= text.x0 && x <= text.x1 && y >= text.y0 && y <= text.y1) {
            text.centred = 0;
            *kind = 0;
            *index = i + 1;
            return 1;
        }
    }
    // Then the shapes, in file order: a rectangle by its area, a line by its detour, a circle
    // by the square around it.
    for (int i = 0; i < count; ++i) {
        const ScreenAnnotationItem& item = items[i];
        bool hit = false;
        switch (item.kind) {
        case ScreenItemKind::Text: break;
        case ScreenItemKind::Rectangle: {
            const ScreenRectangle& r = item.rectangle;
            hit = x >= std::min(r.x0, r.x1) && x <= std::max(r.x0, r.x1) && y >= std::min(r.y0, r.y1) &&
                  y <= std::max(r.y0, r.y1);
            break;
        }
        case ScreenItemKind::Line: {
            const int point[2] = {x, y}, a[2] = {item.line.x0, item.line.y0}, b[2] = {item.line.x1, item.line.y1};
            hit = isNearSegment(point, a, b) != 0;
            break;
        }
        case ScreenItemKind::Circle: {
            const ScreenCircle& c = item.circle;
            hit = std::abs(x - c.x) <= c.radius && std::abs(y - c.y) <= c.radius;
            break;
        }
        }
        if (hit) {
            *kind = static_cast<int>(item.kind);
            *index = i + 1;
            return 1;
        }
    }
    return 0;
}

void moveScreenAnnotationItem(int index, int dx, int dy) {
    if (index < 1 || index > static_cast<int>(gScreenAnnotation.items.size())) return;
    ScreenAnnotationItem& item = gScreenAnnotation.items[index - 1];
    switch (item.kind) {
    case ScreenItemKind::Text:
        item.text.x += dx;
        item.text.y += dy;
        item.text.centred = 0;
        measureTextBox(item.text.text, item.text.fontNumber, item.text.x, item.text.y, &item.text.x0, &item.text.x1,
                       &item.text.y0, &item.text.y1);
        break;
    case ScreenItemKind::Rectangle:
        item.rectangle.x0 += dx;
        item.rectangle.x1 += dx;
        item.rectangle.y0 += dy;
        item.rectangle.y1 += dy;
        break;
    case ScreenItemKind::Circle:
        item.circle.x += dx;
        item.circle.y += dy;
        break;
    case ScreenItemKind::Line:
        item.line.x0 += dx;
        item.line.x1 += dx;
        item.line.y0 += dy;
        item.line.y1 += dy;
        break;
    }
}

// ---- the scene layer ----------------------------------------------------------------------------

namespace {

void drawLayer(int windowId) {
    (void)windowId;
    if (gDisplaySettings.screenann) drawScreenAnnotation();
}

}  // namespace

void installScreenAnnotation() { gSceneLayers.draw[static_cast<int>(SceneLayer::ScreenAnnotation)] = drawLayer; }
