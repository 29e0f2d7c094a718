// The overlay boxes: their table, scaling, clamping, hit tests, drawing by kind, the
// rubber-band drags and the right-button press over a window that shows data.
#include "viewer/scene/overlay_boxes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "color/color_tables.h"
#include "platform/events.h"
#include "platform/window.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/pick_boxes.h"
#include "viewer/commands/well_extension.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

OverlayBox gOverlayBoxes[kOverlayBoxCount];

namespace {

// The boxes' base values on the 1280 x 1024 layout, by kind.
struct BoxBase {
    int x, y, width, height;
};
constexpr BoxBase kBoxBases[kOverlayBoxCount] = {
    {245, 10, 280, 95},   // surface query
    {545, 10, 405, 95},   // data query
    {1, 1, 0, 0},         // logo
    {245, 10, 280, 95},   // stereo information
    {620, 10, 280, 115},  // animation information
    {760, 115, 170, 95},  // volume
    {720, 10, 220, 228},  // well extension
    {0, 0, 0, 0},         // main title
    {0, 0, 0, 0},         // sub title
};

// The boxes that their drawers size from the top edge (the well extension box from its top
// right corner), so that they grow downwards as their contents grow.
bool keepsTopEdge(int kind) { return kind == kBoxSurfaceQuery || kind == kBoxWellExtension; }
bool keepsRightEdge(int kind) { return kind == kBoxWellExtension; }
bool growsDownwards(int kind) { return keepsTopEdge(kind) || keepsRightEdge(kind); }

// The table is in place from the program's start.
struct BoxTable {
    BoxTable() {
        for (int kind = 0; kind < kOverlayBoxCount; ++kind) {
            const BoxBase& base = kBoxBases[kind];
            gOverlayBoxes[kind].init(kind, base.x, base.y, base.width, base.height, 0);
            // A box that grows downwards first stands with its lower-left corner at its base
            // place, as every other box does.
            gOverlayBoxes[kind].cornerGiven = growsDownwards(kind) ? 1 : 0;
        }
    }
};
BoxTable gBoxTable;

int dataFileCount() { return gDataFileList != nullptr ? gDataFileList->count() : 0; }

bool answers(int (*query)()) { return query != nullptr && query() != 0; }

// The boxes of things the user switches on and off stand exactly while their thing is on,
// whatever switched it (a command, a view, a script, a reset): 1 or 0 for those, -1 for the
// boxes that keep their own flag (a window's info box among them, whatever its kind).
int switchedBoxShown(const OverlayBox& box) {
    const int kind = box.kind;
    if (kind < 0 || kind >= kOverlayBoxCount || &box != &gOverlayBoxes[kind]) return -1;
    switch (kind) {
    case kBoxSurfaceQuery: return gModelSettings.cursor3d != 0 ? 1 : 0;
    case kBoxLogo: return gDisplaySettings.logo != 0 ? 1 : 0;
    case kBoxAnimation: return timeBoxOnShow() ? 1 : 0;
    case kBoxVolume: return gDisplaySettings.volumetrics != 0 ? 1 : 0;
    case kBoxWellExtension: return isWellExtensionOn() ? 1 : 0;
    default: return -1;
    }
}

// The time animation of the active data file in a mode other than 3.
bool activeFileAnimates() {
    if (gActiveEditFile == nullptr || gSceneHooks.dataFileTimeAnimationMode == nullptr) return false;
    const int mode = gSceneHooks.dataFileTimeAnimationMode(gActiveEditFile);
    return mode >= 0 && mode != 3;
}

// The pointer in the window's pixels, y up.
void pointerInWindow(const WindowRecord& record, int* x, int* y) {
    *x = getCursorPosition(0) - record.x;
    *y = getCursorPosition(1) - record.y;
}

// Follows the pointer until the button is released. draw (when given) shows the figure at
// a pointer position; returns the pointer at the release.
template <typename Draw>
void followPointer(WindowRecord& record, int button, const Draw& draw, int* endX, int* endY) {
    const int id = record.id;
    const bool drawable = getWindowHandle(id) != nullptr && getGlContext(id) != nullptr;
    const int previousWindow = getCurrentWindow();
    auto clearWindow = [] {
        glClear(GL_COLOR_BUFFER_BIT);
        swapBuffers();
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (drawable) {
        makeWindowCurrent(id);
        pushOverlayProjection(-0.5f, static_cast<float>(record.width) + 0.5f, -0.5f,
                              static_cast<float>(record.height) + 0.5f);
        clearWindow();
    }
    // The release ends the drag wherever it happens: over another window of the program or
    // outside them all, it is reported as it is over this one.
    const PlatformWindow handle = getWindowHandle(id);
    const bool grabbed = handle != nullptr && platformGrabPointer(handle);
    int lastX = 0, lastY = 0;
    pointerInWindow(record, &lastX, &lastY);
    if (drawable) draw(lastX, lastY);
    for (;;) {
        int x = 0, y = 0;
        pointerInWindow(record, &x, &y);
        if (x != lastX || y != lastY) {
            lastX = x;
            lastY = y;
            if (drawable) draw(x, y);
        }
        if (pollInputEvent() != 0) {
            int eventX = 0, eventY = 0, code = 0, pressed = 0;
            getInputEvent(&eventX, &eventY, &code, &pressed);
            if (code == -button && !pressed) break;
            continue;
        }
        platformSleepMilliseconds(2);
    }
    if (grabbed) platformReleasePointer();
    // Taking the release brought the pointer to where the button went up.
    pointerInWindow(record, endX, endY);
    if (drawable) {
        clearWindow();
        popOverlayProjection();
        if (previousWindow >= 0 && getWindowHandle(previousWindow) != nullptr) makeWindowCurrent(previousWindow);
    }
}

// A new frame of a rubber band: the figure alone on a cleared back buffer, then shown.
template <typename Figure>
void showFigure(const Figure& figure) {
    glClear(GL_COLOR_BUFFER_BIT);
    const RgbColor& foreground = gBackgroundColors.foreground;
    setColorRgb(foreground.red, foreground.green, foreground.blue);
    figure();
    swapBuffers();
    glFlush();
}

// The factor rescale takes the base values by.
float screenScale() { return gScreenScaleY > 1.0f ? gScreenScaleX : 1.0f; }

// Pixels from layout units: truncated, except that a value within a rounding error of a
// whole pixel is that pixel (a base taken from pixels by baseOf gives them back).
int scaled(double base) {
    const double pixels = base * screenScale();
    const double nearest = std::round(pixels);
    return static_cast<int>(std::fabs(pixels - nearest) < 1e-6 ? nearest : std::trunc(pixels));
}

// Layout units from pixels, kept exactly: scaled gives the pixels back.
double baseOf(int pixels) { return static_cast<double>(pixels) / screenScale(); }

}  // namespace

// ---- the record ----------------------------------------------------------------------------

void OverlayBox::init(int boxKind, double newBaseX, double newBaseY, double newBaseWidth, double newBaseHeight,
                      int newBaseVisible) {
    kind = boxKind;
    baseX = newBaseX;
    baseY = newBaseY;
    baseWidth = newBaseWidth;
    baseHeight = newBaseHeight;
    baseVisible = newBaseVisible;
    option = 0;
    text.clear();
    rescale();
}

void OverlayBox::rescale() {
    x = scaled(baseX);
    y = scaled(baseY);
    width = scaled(baseWidth);
    height = scaled(baseHeight);
    const int switched = switchedBoxShown(*this);
    visible = switched >= 0 ? switched : baseVisible;
}

void OverlayBox::takePlaceAsBase() {
    baseX = baseOf(x);
    baseY = baseOf(y);
    baseWidth = baseOf(width);
    baseHeight = baseOf(height);
}

void OverlayBox::takeBaseSize(int pixelWidth, int pixelHeight) {
    width = pixelWidth;
    height = pixelHeight;
    baseWidth = baseOf(pixelWidth);
    baseHeight = baseOf(pixelHeight);
}

bool OverlayBox::isShown() const {
    const int switched = switchedBoxShown(*this);
    return switched >= 0 ? switched != 0 : visible != 0;
}

bool timeBoxOnShow() { return activeFileAnimates() && gDisplaySettings.timeinfowin != 0; }

void drawTimeBoxInFrame(int toFront) {
    OverlayBox& box = gOverlayBoxes[kBoxAnimation];
    if (!box.isShown() || box.isHiddenInSmallWindow(gMainWindowId)) return;
    drawAnimationInfoBox(toFront, gMainWindowId);
}

void OverlayBox::getPlace(int* placeX, int* placeY) const {
    if (cornerGiven || !growsDownwards(kind)) {
        *placeX = x;
        *placeY = y;
        return;
    }
    // The corner at the size the drawer gives the box, from the edges it keeps: its size is
    // its base size again after a rescale, until the box is drawn.
    const int shownWidth = drawnWidth > 0 ? drawnWidth : width;
    const int shownHeight = drawnHeight > 0 ? drawnHeight : height;
    *placeX = keepsRightEdge(kind) ? x + width - shownWidth : x;
    *placeY = keepsTopEdge(kind) ? y + height - shownHeight : y;
}

void OverlayBox::setPlace(int placeX, int placeY) {
    if (growsDownwards(kind) && !cornerGiven) {
        // The coordinate not given stays where the window shows it.
        int shownX = 0, shownY = 0;
        getPlace(&shownX, &shownY);
        x = shownX;
        y = shownY;
        baseX = baseOf(shownX);
        baseY = baseOf(shownY);
        cornerGiven = 1;
    }
    setCorner(placeX, placeY);
}

void OverlayBox::setCorner(int placeX, int placeY) {
    if (placeX >= 0) {
        x = placeX;
        baseX = baseOf(placeX);
    }
    if (placeY >= 0) {
        y = placeY;
        baseY = baseOf(placeY);
    }
}

void OverlayBox::takeSize(int newWidth, int newHeight) {
    if (cornerGiven || !growsDownwards(kind)) {
        width = newWidth;
        height = newHeight;
        if (cornerGiven) {
            // From now on the box keeps its top (right) edge: the base holds the place its
            // base size takes there, as rescale gives it back.
            cornerGiven = 0;
            baseX = baseOf(keepsRightEdge(kind) ? x + width - scaled(baseWidth) : x);
            baseY = baseOf(keepsTopEdge(kind) ? y + height - scaled(baseHeight) : y);
        }
    } else {
        const int top = y + height, right = x + width;
        width = newWidth;
        height = newHeight;
        if (keepsTopEdge(kind)) y = top - height;
        if (keepsRightEdge(kind)) x = right - width;
    }
    drawnWidth = width;
    drawnHeight = height;
}

void OverlayBox::clampToWindow(const WindowRecord& record) {
    if (x + width > record.width - 2) x = record.width - width - 2;
    if (y + height > record.height - 2) y = record.height - height - 2;
    if (x < 2) x = 2;
    if (y < 2) y = 2;
}

bool OverlayBox::contains(int pointX, int pointY) const {
    const int id = getEventWindow();
    if (id != gMainWindowId && id != gStereoWindowId) return false;
    if (!isShown()) return false;
    return pointX >= x && pointX <= x + width && pointY >= y && pointY <= y + height;
}

bool OverlayBox::isHiddenInSmallWindow(int windowId) const {
    if (!gModelSettings.autoRemoveInfoBoxes || windowId != gMainWindowId) return false;
    if (kind != kBoxSurfaceQuery && kind != kBoxAnimation && kind != kBoxWellExtension) return false;
    const WindowRecord& record = *getWindowRecord(windowId);
    return record.width < 600 || record.height < 600;
}

void OverlayBox::drag(int pressX, int pressY, int button) {
    text.clear();
    WindowRecord& record = *getEventWindowRecord();
    int newX = x, newY = y;
    rubberBandRect(record, button, x, y, width, height, pressX, pressY, &newX, &newY);
    // Released past an edge (over another window or none), the box stands 2 pixels inside,
    // as it is drawn; that is its place.
    x = newX;
    y = newY;
    clampToWindow(record);
    if (kind == kBoxMainTitle || kind == kBoxSubTitle) {
        moveTitleWithBox(kind - kBoxMainTitle, x, y);
    } else {
        setPlace(x, y);
    }
}

void rescaleOverlayBoxes() {
    for (OverlayBox& box : gOverlayBoxes) box.rescale();
}

void markOverlayBoxesStale() {
    for (OverlayBox& box : gOverlayBoxes) box.stale = 1;
}

// ---- drawing -------------------------------------------------------------------------------

void drawOverlayBox(OverlayBox& box, int toFront, int windowId) {
    if (!box.isShown() || box.isHiddenInSmallWindow(windowId)) return;
    switch (box.kind) {
    case kBoxSurfaceQuery: drawSurfaceQueryBox(windowId); break;
    case kBoxDataQuery: drawDataQueryBox(toFront, windowId); break;
    case kBoxLogo: drawLogo(toFront, windowId); break;
    case kBoxStereo: drawStereoInfoBox(toFront, windowId); break;
    case kBoxAnimation:
        // A running time animation draws the box into each of its frames itself, with the
        // current time (drawTimeBoxInFrame).
        if (!answers(gFrameHooks.isDataAnimationRunning)) drawAnimationInfoBox(toFront, windowId);
        break;
    case kBoxVolume: drawVolumeBox(toFront, windowId); break;
    case kBoxWellExtension: drawWellExtensionBox(windowId); break;
    case kBoxMainTitle: drawTitle(0); break;
    case kBoxSubTitle: drawTitle(1); break;
    default: break;
    }
}

void drawOverlayBoxes(int windowId) {
    for (OverlayBox& box : gOverlayBoxes) {
        if (box.kind == kBoxDataQuery && dataFileCount() > 1) continue;
        drawOverlayBox(box, 0, windowId);
    }
}

void drawDataQueryBoxAfterFrame(int windowId) {
    OverlayBox& box = gOverlayBoxes[kBoxDataQuery];
    box.text.clear();
    if (!box.visible) return;
    const int option = box.option;
    box.option = 1;
    drawOverlayBox(box, 1, windowId);
    box.option = option;
}

// ---- rubber bands ----------------------------------------------------------------------------

void rubberBandRect(WindowRecord& record, int button, int x, int y, int width, int height, int pressX, int pressY,
                    int* outX, int* outY) {
    const int offsetX = pressX - x;
    const int offsetY = pressY - y;
    auto draw = [&](int px, int py) {
        showFigure([&] {
            const int left = px - offsetX, bottom = py - offsetY;
            drawRectOutline(left, bottom, left + width, bottom + height);
        });
    };
    int endX = pressX, endY = pressY;
    followPointer(record, button, draw, &endX, &endY);
    *outX = endX - offsetX;
    *outY = endY - offsetY;
}

void rubberBandLine(WindowRecord& record, int button, int x0, int y0, int x1, int y1, int pressX, int pressY,
                    int* outX0, int* outY0, int* outX1, int* outY1) {
    auto draw = [&](int px, int py) {
        showFigure([&] {
            const int dx = px - pressX, dy = py - pressY;
            setLineWidth(2);
            drawLine2d(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
            setLineWidth(1);
        });
    };
    int endX = pressX, endY = pressY;
    followPointer(record, button, draw, &endX, &endY);
    const int dx = endX - pressX, dy = endY - pressY;
    *outX0 = x0 + dx;
    *outY0 = y0 + dy;
    *outX1 = x1 + dx;
    *outY1 = y1 + dy;
}

int isNearSegment(const int point[2], const int end1[2], const int end2[2]) {
    auto distance = [](const int a[2], const int b[2]) {
        return std::hypot(static_cast<double>(a[0] - b[0]), static_cast<double>(a[1] - b[1]));
    };
    return distance(point, end1) + distance(point, end2) <= distance(end1, end2) + 10.0 ? 1 : 0;
}

// ---- presses -------------------------------------------------------------------------------------

int handleOverlayPress(int x, int y) {
    const int eventWindow = getEventWindow();
    for (const OverlayBox& box : gOverlayBoxes) {
        if (!box.isHiddenInSmallWindow(eventWindow) && box.contains(x, y)) return 1;
    }
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        const OverlayBox& infoBox = getWindowRecord(id)->infoBox;
        if (infoBox.visible && !isSmallMainWindow(id) && infoBox.contains(x, y)) return 1;
    }
    if (gDataFileList == nullptr || gSceneHooks.drawDataPickNames == nullptr) return 0;

    // Every shown data file draws its points under consecutive names.
    beginPick(x, y, 2, 0);
    unsigned name = 0;
    for (Model* file = gDataFileList->next; file != gDataFileList->sentinel(); file = file->next) {
        if (file->shownFlag) name = gSceneHooks.drawDataPickNames(file, name);
    }
    const std::vector<unsigned> hits = endPick();
    if (hits.empty() || gSceneHooks.findPickedDataPoint == nullptr) return 0;
    Model* pickedFile = nullptr;
    int point = -1;
    for (unsigned hit : hits) {
        for (Model* file = gDataFileList->next; file != gDataFileList->sentinel() && point < 0; file = file->next) {
            if (!file->shownFlag) continue;
            point = gSceneHooks.findPickedDataPoint(file, hit);
            if (point >= 0) pickedFile = file;
        }
        if (point >= 0) break;
    }
    if (point < 0) return 0;
    if (gSceneHooks.highlightPickedDataPoint != nullptr) {
        gSceneHooks.highlightPickedDataPoint(pickedFile, point, x, y, eventWindow);
    }
    OverlayBox& query = gOverlayBoxes[kBoxDataQuery];
    query.visible = 1;
    query.option = dataFileCount() > 1 ? 1 : 0;
    drawOverlayBox(query, 1, gMainWindowId);
    return static_cast<int>(hits.size());
}

int pickScreenAnnotationItem(int x, int y, int* kind, int* index) {
    *kind = -1;
    *index = 0;
    if (gScreenAnnotation.path.empty() || !gDisplaySettings.screenann) return 0;
    return findScreenAnnotationItem(x, y, kind, index);
}

void dragScreenAnnotationItem(int x, int y, int button, int, int index) {
    WindowRecord* record = getEventWindowRecord();
    if (record == nullptr || index < 1 || index > static_cast<int>(gScreenAnnotation.items.size())) return;
    const ScreenAnnotationItem& item = gScreenAnnotation.items[index - 1];
    int dx = 0, dy = 0;
    if (item.kind == ScreenItemKind::Line) {
        // A line follows the pointer as itself, both ends moving.
        const ScreenLine& line = item.line;
        int x0 = line.x0, y0 = line.y0, x1 = line.x1, y1 = line.y1;
        rubberBandLine(*record, button, line.x0, line.y0, line.x1, line.y1, x, y, &x0, &y0, &x1, &y1);
        dx = x0 - line.x0;
        dy = y0 - line.y0;
    } else {
        // The others as the outline they are found by: a text's box, a rectangle's area, the
        // square around a circle.
        int left = 0, bottom = 0, width = 0, height = 0;
        switch (item.kind) {
        case ScreenItemKind::Text:
            left = item.text.x0;
            bottom = item.text.y0;
            width = item.text.x1 - item.text.x0;
            height = item.text.y1 - item.text.y0;
            break;
        case ScreenItemKind::Rectangle:
            left = std::min(item.rectangle.x0, item.rectangle.x1);
            bottom = std::min(item.rectangle.y0, item.rectangle.y1);
            width = std::abs(item.rectangle.x1 - item.rectangle.x0);
            height = std::abs(item.rectangle.y1 - item.rectangle.y0);
            break;
        default:  // a circle
            left = item.circle.x - item.circle.radius;
            bottom = item.circle.y - item.circle.radius;
            width = height = 2 * item.circle.radius;
            break;
        }
        int newX = left, newY = bottom;
        rubberBandRect(*record, button, left, bottom, width, height, x, y, &newX, &newY);
        dx = newX - left;
        dy = newY - bottom;
    }
    moveScreenAnnotationItem(index, dx, dy);
    redrawModelWindows(-1);
    // The annotation changed under the menu on show: it is drawn again.
    showMenu(gCurrentMenu, 0);
}
