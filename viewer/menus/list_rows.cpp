// The rows, owners, input and drawing that the pop-up and scroll lists share.
#include "viewer/menus/list_rows.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "color/color_space.h"
#include "platform/window.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/windows.h"

// Builds the rows of the selection lists, applies a choice to check rows, finds the window a list
// lies over, gives that window its pixels back, waits for input and draws the parts of a row. Row
// drawing rests on listRowHeight, which is measured in font 1, and on the projection of
// setListProjection. Fonts are shared state, so the helpers that draw in another font select font
// 1 again afterwards. The global deferred-drawing and list-open marks are likewise put back to the
// values they had before.
const int kListBackground[3] = {255, 255, 255};
const int kListText[3] = {0, 0, 40};
const int kListTitleBar[3] = {0, 255, 255};

// ---- rows ----------------------------------------------------------------------------------

ListItem makeListItem(const char* label, int state, int key, const unsigned char* rgb, int number, bool swatch) {
    ListItem item;
    // A std::string must not be built from a null pointer, so a missing label becomes one blank.
    item.label = label != nullptr ? label : " ";
    item.state = state;
    item.key = key;
    // Both the flag and the colour bytes are needed; otherwise hasSwatch stays false, number is
    // ignored and drawListSwatch draws nothing for the row.
    if (swatch && rgb != nullptr) {
        item.hasSwatch = true;
        for (int i = 0; i < 3; ++i) item.swatch[i] = rgb[i];
        float hue = 0.0f, lightness = 0.0f, saturation = 0.0f;
        rgbToHls(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, &hue, &lightness, &saturation);
        // HLS lightness is the mean of the largest and smallest component: grey 115 gives 0.451
        // and counts as light, grey 114 gives 0.447 and does not.
        item.light = lightness >= 0.45f ? 1 : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        item.numberText = text;
    }
    return item;
}

bool isSeparatorRow(const ListItem& item) { return item.label.compare(0, 3, "---") == 0; }

int applyCheckChoice(std::vector<ListItem>& rows, const ListItem& chosen) {
    if (chosen.key == kListKeyAllOff || chosen.key == kListKeyAllOn) {
        const int state = chosen.key == kListKeyAllOn ? 1 : 0;
        for (ListItem& row : rows) {
            // Plain rows keep their -1, since a state of 0 or 1 would turn them into check rows.
            if (row.state >= 0 && row.key != kListKeyImmediateUpdate) row.state = state;
        }
        return chosen.state;
    }
    for (ListItem& row : rows) {
        // The row is found by its address, so chosen must refer to an element of rows; a copy with
        // the same key would flip nothing.
        if (&row == &chosen && row.state >= 0) row.state = row.state == 0 ? 1 : 0;
    }
    return chosen.state;
}

int listLineHeight() {
    static int height = 0;
    // A height of 0 or less does not count as measured, so the next call tries again.
    if (height <= 0) {
        selectFont(1);
        height = getTextHeight();
    }
    return height;
}

int listRowHeight() { return listLineHeight() + 4; }

int listTextWidth(const std::string& text) {
    selectFont(1);
    return getTextWidth(1, text);
}

// ---- owners and save-under -----------------------------------------------------------------

ListOwner listOwnerOf(int windowId) {
    ListOwner owner;
    if (windowId == kMenuWindowId || windowId == kMenuTwinWindowId || windowId == kColorEditorWindowId) {
        const WindowGeometry& geometry = windowId == kMenuWindowId       ? gMenuWindowGeometry
                                         : windowId == kMenuTwinWindowId ? gMenuTwinGeometry
                                                                         : gColorEditorGeometry;
        owner.id = windowId;
        owner.x = geometry.x;
        owner.y = geometry.y;
        owner.width = geometry.width;
        owner.height = geometry.height;
        return owner;
    }
    const WindowRecord* record = getWindowRecord(windowId);
    owner.id = record->id;
    owner.x = record->x;
    owner.y = record->y;
    owner.width = record->width;
    owner.height = record->height;
    return owner;
}

ListOwner listOwnerAt(int eventWindowId, int x, int y) {
    auto holds = [x, y](const ListOwner& owner) {
        // The right and top edges are exclusive: an owner at x 0 with width 100 holds 0 to 99, so
        // two windows side by side never both hold a point.
        return x >= owner.x && x < owner.x + owner.width && y >= owner.y && y < owner.y + owner.height;
    };
    const ListOwner event = listOwnerOf(eventWindowId);
    if (holds(event)) return event;
    std::vector<int> candidates;
    for (int id = gMainWindowId; id >= 0; id = getNextModelWindow(id)) candidates.push_back(id);
    for (int id : {kMenuWindowId, kMenuTwinWindowId, kColorEditorWindowId}) candidates.push_back(id);
    // Where windows overlap the first match wins: model windows from the main one on, then the
    // menu window, its twin and the colour editor.
    for (int id : candidates) {
        if (getWindowHandle(id) == nullptr) continue;
        const ListOwner owner = listOwnerOf(id);
        if (holds(owner)) return owner;
    }
    ListOwner none = event;
    none.holdsPoint = false;
    return none;
}

bool isSaveUnderWanted() {
    // Mesa's renderers are not the generic software format the pixels could not be read
    // back from: only the setting and stereo turn the save off.
    return std::getenv("SV_DISABLE_SAVEUNDER") == nullptr && gStereo.mode == 0;
}

void restoreListOwner(int ownerId, PlatformSavedPixels*& saved) {
    // The owner may have closed while the list was open; its pixels then have nowhere to go and
    // are freed.
    if (getWindowHandle(ownerId) == nullptr) {
        platformFreeWindowPixels(saved);
        saved = nullptr;
        return;
    }
    // This comes before the test for saved pixels, because callers rely on the owner's context
    // being current in both cases.
    makeWindowCurrent(ownerId);
    if (saved == nullptr) return;
    restoreScreenArea(saved);
    saved = nullptr;
    platformValidateWindow(getWindowHandle(ownerId));
}

// ---- input ---------------------------------------------------------------------------------

void waitListEvent(InputEvent& event) {
    const int savedDeferred = gDeferredMode;
    gDeferredMode = 1;
    event.window = getPopupInputEvent(&event.x, &event.y, &event.code, &event.pressed);
    gDeferredMode = savedDeferred;
}

// Runs can nest: the inner mark saves 1 and puts 1 back, so the outer list still counts as open.
ListRunMark::ListRunMark() : saved_(gPopupOpen) { gPopupOpen = 1; }

ListRunMark::~ListRunMark() { gPopupOpen = saved_; }

// ---- drawing ---------------------------------------------------------------------------------

void setListProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Integer coordinates fall on pixel centres: lines and texts land on whole pixels.
    glOrtho(-0.5, width - 0.5, -0.5, height - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
}

void setListColor(const int rgb[3]) { setColorRgb(rgb[0], rgb[1], rgb[2]); }

void drawListText(const std::string& text, int x, int y, const int rgb[3]) {
    selectFont(1);
    setListColor(rgb);
    drawGlText(text, static_cast<float>(x), static_cast<float>(y));
}

void drawListCheckMark(int x, int y, const int rgb[3]) {
    selectFont(10);
    setListColor(rgb);
    drawGlText("*", static_cast<float>(x), static_cast<float>(y));
    selectFont(1);
}

void drawCyclePosition(const std::string& fileName, int x, int y, const int rgb[3]) {
    if (gFileCycleList == nullptr) return;
    const FileCycle* entry = gFileCycleList->find(fileName.c_str(), gCurrentDir.c_str());
    // A file missing from the cycle gives -1 and draws nothing; index 0 is shown as "1)".
    const int position = entry != nullptr ? gFileCycleList->indexOf(entry) : -1;
    if (position < 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d)", position + 1);
    selectFont(5);
    setListColor(rgb);
    drawGlText(text, static_cast<float>(x), static_cast<float>(y));
    selectFont(1);
}

void drawListSwatch(const ListItem& item, int x0, int baseline, int numberX) {
    if (!item.hasSwatch) return;
    const int y0 = baseline - 3;
    // With a line height of 16 the row height is 20, so the outline runs from baseline - 3 to
    // baseline + 11. The fill gets corners one pixel further right and up than the outline.
    const int y1 = baseline + listRowHeight() - 9;
    setColorRgb(item.swatch[0], item.swatch[1], item.swatch[2]);
    fillRect(x0, y0, x0 + 40 + 1, y1 + 1);
    setColorRgb(0, 0, 0);
    drawRectOutline(x0, y0, x0 + 40, y1);
    static const int kBlack[3] = {0, 0, 0};
    static const int kWhite[3] = {255, 255, 255};
    drawListText(item.numberText, numberX, baseline, item.light ? kBlack : kWhite);
}
