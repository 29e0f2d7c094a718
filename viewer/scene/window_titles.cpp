// The main and sub titles of the model window.
#include "viewer/scene/window_titles.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "color/color_tables.h"
#include "platform/text_encoding.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

ScreenText gTitles[2];

namespace {

// The most characters a typed title holds (a letter of several UTF-8 bytes is one).
constexpr size_t kMaxTitleLength = 259;

int mainWidth() {
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    return record != nullptr ? record->width : 1280;
}

int mainHeight() {
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    return record != nullptr ? record->height : 1024;
}

OverlayBox& titleBox(int which) { return gOverlayBoxes[which == 0 ? kBoxMainTitle : kBoxSubTitle]; }

// Rows kept free between the main title's box and the window's top edge.
constexpr int kTitleTopMargin = 2;

// How far a title's box reaches above its baseline.
int textHeightAboveBaseline(int font, const std::string& text) {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    measureTextBox(text, font, 0, 0, &x0, &x1, &y0, &y1);
    return y1;
}

bool isBlankText(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

TitleSpec requestOf(int which, const std::string& text) {
    const ScreenText& t = gTitles[which];
    TitleSpec request;
    request.which = which;
    request.text = text;
    request.font = t.fontNumber;
    request.centred = t.centred;
    request.x = t.x;
    request.y = t.y;
    for (int c = 0; c < 3; ++c) {
        request.color[c] = t.color[c];
        request.boxColor[c] = t.boxColor[c];
    }
    request.boxFlag = t.boxFlag;
    return request;
}

// The row of a title placed by the default rule: rows 991 (main) and 947 (sub) of the
// 1024-row screen scaled to the main window. The rows scale with the window but the font
// keeps its size: in a window lower than the screen the scaled rows would put the main
// title's top above the window's top edge and the sub title's box over the main title, so
// each is lowered just enough (the sub title under the main title's box at the main title's
// own default row: wherever the user has put the main title, the sub title's row is its own).
int ruleRow(int which, const std::string& text, int font) {
    const int height = mainHeight();
    const WindowRecord* record = getWindowRecord(gMainWindowId);
    const double sy = record != nullptr && record->verticalScale > 0.0f ? record->verticalScale : height / 1024.0;
    const int row = which == 0 ? 991 : 947;
    int y = static_cast<int>(height - (1024 - row) * sy);
    const int above = textHeightAboveBaseline(font, text);
    y = std::min(y, height - 1 - kTitleTopMargin - above);
    const ScreenText& main = gTitles[0];
    if (which == 1 && !main.text.empty()) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        measureTextBox(main.text, main.fontNumber, 0, ruleRow(0, main.text, main.fontNumber), &x0, &x1, &y0, &y1);
        y = std::min(y, y0 - 1 - above);
    }
    return y;
}

void pushWindowProjection() {
    const WindowRecord* record = getCurrentWindowRecord();
    const float w = record != nullptr ? static_cast<float>(record->width) : 1280.0f;
    const float h = record != nullptr ? static_cast<float>(record->height) : 1024.0f;
    pushOverlayProjection(-0.5f, w + 0.5f, -0.5f, h + 0.5f);
}

}  // namespace

int setTitleText(int which, const std::string& text) {
    ScreenText& title = gTitles[which & 1];
    if (isBlankText(text)) {
        title.text.clear();
        return 1;
    }
    title.text = text;
    return 0;
}

int setTitle(const TitleSpec& request) {
    const int which = request.which & 1;
    ScreenText& t = gTitles[which];
    for (int c = 0; c < 3; ++c) {
        t.color[c] = request.color[c];
        t.boxColor[c] = request.boxColor[c];
    }
    t.boxFlag = request.boxFlag;
    t.fontNumber = request.font;
    t.centred = request.centred;
    t.y = request.y;
    t.pointSize = 1;
    t.fontName.clear();
    OverlayBox& box = titleBox(which);
    if (setTitleText(which, request.text) == 1) {
        box.visible = 0;
        box.baseVisible = 0;
        return 1;
    }
    box.visible = 1;
    box.baseVisible = 1;
    int x = request.x;
    if (request.centred) {
        const int w = measureTextInFont(t.fontNumber, t.text);
        x = mainWidth() / 2 - w / 2;
    }
    if (x < 1) x = 1;
    t.x = x;
    measureTextBox(t.text, t.fontNumber, t.x, t.y, &t.x0, &t.x1, &t.y0, &t.y1);
    box.x = t.x0 - 8;
    box.y = t.y0;
    box.width = t.x1 - t.x0 + 16;
    box.height = t.y1 - t.y0;
    // A view being read may still change the window (full screen): the place it gives is
    // kept inside the window the read leaves (placeTitlesInWindow once it ends).
    if (!request.centred && !gVueReadActive) {
        // A title the user placed stays inside the window as every other box does: its box 2
        // pixels inside each edge, the title moved with it.
        if (const WindowRecord* record = getWindowRecord(gMainWindowId)) {
            const int boxX = box.x, boxY = box.y;
            box.clampToWindow(*record);
            if (box.x != boxX || box.y != boxY) {
                t.x += box.x - boxX;
                t.y += box.y - boxY;
                measureTextBox(t.text, t.fontNumber, t.x, t.y, &t.x0, &t.x1, &t.y0, &t.y1);
            }
        }
    }
    // A rescale of the boxes (a model or a data set loaded) puts the box back where it is.
    box.takePlaceAsBase();
    return box.width;
}

int setMainAndSubTitles(int setMain, int setSub, const std::string& mainText, const std::string& subText) {
    const RgbColor& fg = gBackgroundColors.foreground;
    const RgbColor& bg = gBackgroundColors.background;
    int width = 0;
    for (int which = 0; which < 2; ++which) {
        if (!(which == 0 ? setMain : setSub)) continue;
        TitleSpec request;
        request.which = which;
        request.text = which == 0 ? mainText : subText;
        request.font = 13;
        request.centred = 1;
        request.x = -1;
        request.y = ruleRow(which, request.text, request.font);
        request.color[0] = fg.red;
        request.color[1] = fg.green;
        request.color[2] = fg.blue;
        request.boxFlag = 1;
        request.boxColor[0] = bg.red;
        request.boxColor[1] = bg.green;
        request.boxColor[2] = bg.blue;
        width = setTitle(request);
    }
    return width;
}

void placeTitlesInWindow() {
    for (int which = 0; which < 2; ++which) {
        const ScreenText& t = gTitles[which];
        if (t.text.empty()) continue;
        TitleSpec request = requestOf(which, t.text);
        if (t.centred) request.y = ruleRow(which, t.text, t.fontNumber);
        setTitle(request);
    }
}

int placeTitle(int which, const std::string& text, int centred, int x, int y) {
    TitleSpec request = requestOf(which & 1, text);
    request.centred = centred;
    request.x = x;
    request.y = y;
    return setTitle(request);
}

void drawTitle(int which) {
    which &= 1;
    const ScreenText& t = gTitles[which];
    if (t.text.empty()) return;
    if (gCurrentWindow != gMainWindowId && gCurrentWindow != gStereoWindowId) return;
    const OverlayBox& box = titleBox(which);
    pushWindowProjection();
    selectFont(t.fontNumber);
    if (t.boxFlag) {
        setColorRgb(t.boxColor[0], t.boxColor[1], t.boxColor[2]);
        fillRect(box.x, box.y, box.x + box.width, box.y + box.height);
    }
    setColorRgb(t.color[0], t.color[1], t.color[2]);
    drawGlText(t.text, static_cast<float>(t.x - t.x0 + 8 + box.x), static_cast<float>(t.y - t.y0 + box.y));
    popOverlayProjection();
}

namespace {

int gLayoutMagnification = 1;
// The picture's layout under way (the innermost), null while none is.
TitlesForPicture* gPictureLayout = nullptr;

}  // namespace

int layoutMagnification() { return gLayoutMagnification; }

TitlesForPicture::TitlesForPicture(int windowWidth, int windowHeight, int magnification) {
    for (int which = 0; which < 2; ++which) titles_[which] = gTitles[which];
    for (int kind = 0; kind < kOverlayBoxCount; ++kind) boxes_[kind] = gOverlayBoxes[kind];
    outerMagnification_ = gLayoutMagnification;
    outer_ = gPictureLayout;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    WindowRecord* record = getWindowRecord(gMainWindowId);
    if (record == nullptr) return;
    const int k = std::max(1, magnification);
    magnification_ = k;
    infoBox_ = record->infoBox;
    gLayoutMagnification = k;
    gPictureLayout = this;
    // The time box k times as large (the key sizes itself by the panel scale); its place,
    // and every other box's, is taken at the picture's edges as it is drawn.
    OverlayBox& timeBox = gOverlayBoxes[kBoxAnimation];
    timeBox.width *= k;
    timeBox.height *= k;
    const float keepScale = record->verticalScale;
    // The default rows lie k times as far under the top edge as they do in the window.
    record->verticalScale = (keepScale > 0.0f ? keepScale : static_cast<float>(windowHeight) / 1024.0f) * k;
    for (int which = 0; which < 2; ++which) {
        const ScreenText& t = titles_[which];
        if (t.text.empty()) continue;
        TitleSpec request = requestOf(which, t.text);
        if (t.centred) {
            request.y = ruleRow(which, t.text, t.fontNumber);
        } else {
            // The top of the title's box and its left end, k times as far from the edges.
            const int fromTop = windowHeight - t.y1, fromLeft = t.x;
            request.x = k * fromLeft;
            request.y = record->height - k * fromTop - textHeightAboveBaseline(t.fontNumber, t.text);
        }
        setTitle(request);
    }
    record->verticalScale = keepScale;
    // The titles are laid out first: the boxes keep apart from them as from each other.
    for (int which = 0; which < 2; ++which) {
        const OverlayBox& inWindow = boxes_[which == 0 ? kBoxMainTitle : kBoxSubTitle];
        const OverlayBox& inPicture = titleBox(which);
        if (titles_[which].text.empty() || !inWindow.visible || gTitles[which].text.empty()) continue;
        placed_.push_back({&inPicture, inWindow.x, inWindow.y, inWindow.width, inWindow.height, inPicture.x, inPicture.y,
                           inPicture.width, inPicture.height});
    }
}

TitlesForPicture::~TitlesForPicture() {
    for (int which = 0; which < 2; ++which) gTitles[which] = titles_[which];
    // Every box as the window had it: the picture's drawing sized, placed and kept its boxes
    // inside the picture.
    for (int kind = 0; kind < kOverlayBoxCount; ++kind) gOverlayBoxes[kind] = boxes_[kind];
    if (gPictureLayout == this) {
        if (WindowRecord* record = getWindowRecord(gMainWindowId)) record->infoBox = infoBox_;
    }
    gLayoutMagnification = outerMagnification_;
    gPictureLayout = outer_;
}

namespace {

struct Rect {
    int x, y, width, height;
};

// Two rectangles meet when they overlap or touch (a frame drawn on the far edge of one would
// run along the other's).
bool meet(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Pixels kept between two boxes moved apart, and between a box and the picture's edges.
constexpr int kPictureBoxGap = 2;

}  // namespace

// The box, laid out at its edges, is moved out of every box laid out before it that it
// meets in the picture but not in the window: beside that box on a side with room inside
// the picture, the side it has in the window first, the smallest move last; a place that
// meets no other box is taken before one that does.
void keepApartInPicture(TitlesForPicture& layout, OverlayBox& box, const OverlayBox& inWindow,
                        const WindowRecord& record) {
    const Rect window{inWindow.x, inWindow.y, inWindow.width, inWindow.height};
    std::vector<TitlesForPicture::Placed>& placed = layout.placed_;
    // Only the boxes it stands apart from in the window; its own earlier place goes.
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [&](const TitlesForPicture::Placed& p) { return p.box == &box; }),
                 placed.end());
    std::vector<const TitlesForPicture::Placed*> apart;
    for (const TitlesForPicture::Placed& p : placed) {
        if (!meet(window, Rect{p.windowX, p.windowY, p.windowWidth, p.windowHeight})) apart.push_back(&p);
    }
    const auto pictureRect = [](const TitlesForPicture::Placed* p) { return Rect{p->x, p->y, p->width, p->height}; };
    const auto inside = [&](const Rect& r) {
        return r.x >= kPictureBoxGap && r.y >= kPictureBoxGap && r.x + r.width <= record.width - kPictureBoxGap &&
               r.y + r.height <= record.height - kPictureBoxGap;
    };
    const auto meetings = [&](const Rect& r) {
        int count = 0;
        for (const TitlesForPicture::Placed* other : apart) count += meet(r, pictureRect(other)) ? 1 : 0;
        return count;
    };
    Rect at{box.x, box.y, box.width, box.height};
    for (size_t round = 0; round <= apart.size(); ++round) {
        const TitlesForPicture::Placed* met = nullptr;
        for (const TitlesForPicture::Placed* p : apart) {
            if (meet(at, pictureRect(p))) {
                met = p;
                break;
            }
        }
        if (met == nullptr) break;
        const Rect other = pictureRect(met);
        // The sides it has of the other box in the window.
        const bool left = window.x + window.width < met->windowX;
        const bool right = met->windowX + met->windowWidth < window.x;
        const bool below = window.y + window.height < met->windowY;
        const bool above = met->windowY + met->windowHeight < window.y;
        const Rect candidates[4] = {
            {other.x - at.width - kPictureBoxGap - 1, at.y, at.width, at.height},
            {other.x + other.width + kPictureBoxGap + 1, at.y, at.width, at.height},
            {at.x, other.y - at.height - kPictureBoxGap - 1, at.width, at.height},
            {at.x, other.y + other.height + kPictureBoxGap + 1, at.width, at.height},
        };
        const bool ownSide[4] = {left, right, below, above};
        int best = -1;
        long bestScore = 0;
        for (int c = 0; c < 4; ++c) {
            if (!inside(candidates[c])) continue;
            const long move = std::abs(candidates[c].x - at.x) + std::abs(candidates[c].y - at.y);
            const long score = meetings(candidates[c]) * 1000000000L + (ownSide[c] ? 0 : 100000000L) + move;
            if (best < 0 || score < bestScore) {
                best = c;
                bestScore = score;
            }
        }
        if (best < 0) break;
        at = candidates[best];
    }
    box.x = at.x;
    box.y = at.y;
    placed.push_back({&box, window.x, window.y, window.width, window.height, at.x, at.y, at.width, at.height});
}

void placeBoxInPicture(OverlayBox& box, const WindowRecord& record) {
    TitlesForPicture* layout = gPictureLayout;
    if (layout == nullptr || &record != getWindowRecord(gMainWindowId)) return;
    const OverlayBox* inWindow = nullptr;
    if (&box == &record.infoBox) {
        inWindow = &layout->infoBox_;
    } else {
        for (int kind = 0; kind < kOverlayBoxCount; ++kind) {
            if (&box == &gOverlayBoxes[kind] && kind != kBoxMainTitle && kind != kBoxSubTitle)
                inWindow = &layout->boxes_[kind];
        }
    }
    if (inWindow == nullptr) return;
    const int k = layout->magnification_;
    // The edge the box stands at: the far one (right, top) when it is nearer, and the box
    // lies within the window on that side (a box larger than the window rests at the near
    // edges, where the window keeps it).
    const auto place = [k](int at, int size, int windowSize, int pictureSize, int pictureBoxSize) {
        const int nearGap = at, farGap = windowSize - (at + size);
        return farGap >= 0 && farGap < nearGap ? pictureSize - k * farGap - pictureBoxSize : k * nearGap;
    };
    box.x = place(inWindow->x, inWindow->width, layout->windowWidth_, record.width, box.width);
    box.y = place(inWindow->y, inWindow->height, layout->windowHeight_, record.height, box.height);
    box.clampToWindow(record);
    keepApartInPicture(*layout, box, *inWindow, record);
}

void editTitles(int which) {
    which &= 1;
    // Every change is shown by a whole frame of the main window: a title drawn alone over
    // the front buffer leaves the rest of the window to whatever the buffer held.
    auto showFrame = [] { redrawModelWindows(gMainWindowId); };
    // The prompt saying what the keys do stays until Return.
    holdPromptThroughFrames(true);
    // Seen at once: the title to be typed is gone before the first key.
    setTitle(requestOf(which, std::string()));
    showFrame();
    std::string typed;
    for (;;) {
        int character = 0, got = 0;
        waitForChar(&character, &got);
        if (!got) break;
        if (character == 13) break;
        if (character == 8) {
            if (typed.empty()) continue;
            eraseLastTextCharacter(typed);
        } else if (isPrintableKey(character)) {
            // Further keys are refused with a beep; the title keeps its length.
            std::string longer = typed;
            appendTextCharacter(longer, static_cast<unsigned int>(character));
            if (textCharacterCount(longer) > kMaxTitleLength) {
                beep();
                continue;
            }
            typed = std::move(longer);
        } else {
            continue;
        }
        setTitle(requestOf(which, typed));
        placeTitlesInWindow();
        showFrame();
    }
    holdPromptThroughFrames(false);
    setTitle(requestOf(which, typed));
    // The typed title is the model's title from now on (the vue file keeps it).
    (which == 0 ? gModelTitle : gModelSubTitle) = gTitles[which].text;
    placeTitlesInWindow();
    showFrame();
    if (gFullScreen) clearMenuMessageArea(0);
}

void moveTitleWithBox(int which, int boxX, int boxY) {
    which &= 1;
    ScreenText& t = gTitles[which];
    if (t.text.empty()) return;
    // Keep the text's offset from its box: the box starts 8 pixels left of the text's box.
    TitleSpec request = requestOf(which, t.text);
    request.centred = 0;
    request.x = boxX + 8 + (t.x - t.x0);
    request.y = boxY + (t.y - t.y0);
    setTitle(request);
}
