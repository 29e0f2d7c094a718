// Window ids, slots, window records and geometry.
#include "viewer/shell/windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/events.h"
#include "platform/program_lines.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/image_output.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"

// ---- state ---------------------------------------------------------------------------------

int gMainWindowId = kMainWindowId;
int gStereoWindowId = kStereoWindowId;
std::vector<WindowRecord> gWindowRecords;
int gCloneWindowCount = 0;
std::vector<WindowSlot> gWindowSlots;
int gCurrentWindow = -1;
int gEventWindow = -1;

int gWorkAreaWidth = 1280;
int gWorkAreaHeight = 1024;
float gScreenScaleX = 1.0f;
float gScreenScaleY = 1.0f;

WindowGeometry gMenuWindowGeometry;
WindowGeometry gMenuTwinGeometry;
WindowGeometry gColorEditorGeometry;
WindowLayout gWindowLayout;
void (*gCloneViewSetup)(WindowRecord& record) = nullptr;

namespace {

float gSavedScaleX = 1.0f;
float gSavedScaleY = 1.0f;

int recordIndexOfId(int id) {
    if (id >= 4 && id <= 7) return 1;
    if (id > 12) return 2 + (id - 13) / 4;
    return 0;
}

}  // namespace

PlatformWindow getWindowHandle(int slot) {
    if (slot < 0 || slot >= static_cast<int>(gWindowSlots.size())) return nullptr;
    return gWindowSlots[slot].window;
}

PlatformGlContext getGlContext(int slot) {
    if (slot < 0 || slot >= static_cast<int>(gWindowSlots.size())) return nullptr;
    return gWindowSlots[slot].context;
}

// ---- records and ids -------------------------------------------------------------------------

WindowRecord* getWindowRecord(int id) {
    // Before initWindows the two fixed records exist with their defaults.
    if (gWindowRecords.empty()) {
        gWindowRecords.assign(2, WindowRecord());
        for (int index = 0; index < 2; ++index) {
            gWindowRecords[index].baseSlot = index * 4;
            gWindowRecords[index].id = index * 4 + 2;
            gWindowRecords[index].overlaySlot = index * 4 + 3;
        }
    }
    int index = recordIndexOfId(id);
    // A clone id past the last record (a stale id) falls back to the main window's record.
    if (index >= static_cast<int>(gWindowRecords.size())) index = 0;
    return &gWindowRecords[index];
}

WindowRecord* getCurrentWindowRecord() { return getWindowRecord(gCurrentWindow); }

int getCurrentModelWindowId() { return getCurrentWindowRecord()->id; }

WindowRecord* getEventWindowRecord() { return getWindowRecord(gEventWindow); }

int getCurrentWindow() { return gCurrentWindow; }

void setCurrentWindow(int id) { gCurrentWindow = id; }

int getEventWindow() { return gEventWindow; }

void setEventWindow(int id) {
    if (id < 0 || (id >= 8 && id <= 12)) gEventWindow = id;
    else gEventWindow = getWindowRecord(id)->id;
}

bool isModelWindow(int id) { return (id >= 0 && id <= 7) || id > 12; }

bool isCloneWindow(int id) { return id > 12; }

int getWindowIdOfHandle(PlatformWindow handle) {
    if (handle == nullptr) return -1;
    for (int slot = 0; slot < static_cast<int>(gWindowSlots.size()); ++slot) {
        if (gWindowSlots[slot].window != handle) continue;
        if (slot <= 2) return gMainWindowId;
        if (slot >= 4 && slot <= 6) return gStereoWindowId;
        if (slot == 3 || (slot >= 7 && slot <= 10)) return slot;
        if (slot == 11 || slot == 12) return -1;
        int base = 13 + 4 * ((slot - 13) / 4);
        return slot == base + 3 ? slot : base + 2;
    }
    return -1;
}

int getNextModelWindow(int id) {
    if (id == gMainWindowId) {
        if (gWindowLayout.sideBySideStereo) return gStereoWindowId;
        return gCloneWindowCount > 0 ? 15 : -1;
    }
    if (id == gStereoWindowId) return gCloneWindowCount > 0 ? 15 : -1;
    if (id > 12) {
        int next = id + 4;
        return (next - 15) / 4 < gCloneWindowCount ? next : -1;
    }
    return -1;
}

int getNextCloneWindow(int id) {
    if (id == gMainWindowId) return gCloneWindowCount > 0 ? 15 : -1;
    if (id > 12) {
        int next = id + 4;
        return (next - 15) / 4 < gCloneWindowCount ? next : -1;
    }
    return -1;
}

void allocWindowRecords() {
    gWindowRecords.assign(2, WindowRecord());
    gCloneWindowCount = 0;
    gWindowSlots.assign(kFixedSlotCount, WindowSlot());
    for (int index = 0; index < 2; ++index) {
        WindowRecord& record = gWindowRecords[index];
        setDefaultWindowGeometry(record);
        // Ids are known from the start so that the partner's record answers to its id before
        // its window exists.
        record.baseSlot = index * 4;
        record.id = record.baseSlot + 2;
        record.overlaySlot = record.baseSlot + 3;
        record.reserved2 = 0;
        record.needsSetup = 0;
        record.reloadImages = 0;
        record.azimuth = kDefaultAzimuth;
        record.inclination = kDefaultInclination;
        record.zoom = kDefaultZoom;
        record.infoBox.init(kBoxSurfaceQuery, 5, 5, 0, 0, 1);
    }
}

WindowRecord* addCloneRecord() {
    if (gWindowRecords.size() < 2) getWindowRecord(gMainWindowId);
    WindowRecord record;
    ++gCloneWindowCount;
    record.baseSlot = 4 * gCloneWindowCount + 9;
    record.id = record.baseSlot + 2;
    record.overlaySlot = record.baseSlot + 3;
    record.x = 0;
    record.y = 0;
    record.width = 100;
    record.height = 100;
    record.infoBox.init(kBoxSurfaceQuery, 5, 5, 0, 0, 0);
    record.azimuth = kDefaultAzimuth;
    record.inclination = kDefaultInclination;
    record.zoom = kDefaultZoom;
    // The view parameters' owner puts the zoom and the look point at the model's centre.
    if (gCloneViewSetup != nullptr) gCloneViewSetup(record);
    gWindowRecords.push_back(record);
    return &gWindowRecords.back();
}

void removeWindowRecord(int baseSlot) {
    if (baseSlot < 13 || (baseSlot - 13) % 4 != 0) return;
    int index = 2 + (baseSlot - 13) / 4;
    if (index >= static_cast<int>(gWindowRecords.size())) return;
    if (baseSlot + 4 <= static_cast<int>(gWindowSlots.size())) {
        gWindowSlots.erase(gWindowSlots.begin() + baseSlot, gWindowSlots.begin() + baseSlot + 4);
    }
    gWindowRecords.erase(gWindowRecords.begin() + index);
    for (size_t later = index; later < gWindowRecords.size(); ++later) {
        gWindowRecords[later].id -= 4;
        gWindowRecords[later].baseSlot -= 4;
        gWindowRecords[later].overlaySlot -= 4;
    }
    --gCloneWindowCount;
    // Ids held as the current and the event window follow their windows; one that named the
    // removed clone falls back to the main model window.
    auto follow = [baseSlot](int& id) {
        if (id >= baseSlot && id < baseSlot + 4) id = gMainWindowId;
        else if (id >= baseSlot + 4) id -= 4;
    };
    follow(gCurrentWindow);
    follow(gEventWindow);
}

// ---- per-window flags ----------------------------------------------------------------------

void setWindowNeedsSetup(int id, int value) { getWindowRecord(id)->needsSetup = value; }

void setImageReloadFlag(int id, int value) {
    if (id != -1) {
        getWindowRecord(id)->reloadImages = value;
        return;
    }
    for (int window = gMainWindowId; window != -1; window = getNextModelWindow(window)) {
        getWindowRecord(window)->reloadImages = value;
    }
}

void setDisplayListRebuild(int id, int value) {
    if (id != -1) {
        getWindowRecord(id)->rebuildDisplayList = value;
        return;
    }
    for (int window = gMainWindowId; window != -1; window = getNextModelWindow(window)) {
        getWindowRecord(window)->rebuildDisplayList = value;
    }
}

int needsDisplayListRebuild(int id) { return getWindowRecord(id)->rebuildDisplayList; }

void setCloneWindowTitle(const WindowRecord& record) {
    char title[256];
    std::snprintf(title, sizeof title, "%s (azim, inc = %.1f, %.1f)", gIdentity.programTitle.c_str(),
                  record.azimuth, record.inclination);
    platformSetWindowTitle(getWindowHandle(record.id), title);
}

// ---- geometry ------------------------------------------------------------------------------

int readGeometrySpec(const char* text, int* x, int* y, int* width, int* height) {
    if (text == nullptr) return 0;
    const char* position = text;
    if (*position == '=') ++position;
    int mask = 0;
    const char* times = std::strchr(position, 'x');
    if (times == nullptr) times = std::strchr(position, 'X');
    if (times != nullptr) {
        mask = 4 | 8;
        *width = std::atoi(position);
        // The first sign after the size, whichever it is ("800x600-10+20" has its x after
        // the "-").
        const char* sign = std::strpbrk(times, "+-");
        *height = std::atoi(times + 1);
        if (sign == nullptr) return mask;
        position = sign;
    }
    if (*position == '\0') return mask;
    const char* second = std::strpbrk(position + 1, "+-");
    if (second == nullptr) return mask;
    mask |= 1 | 2;
    *x = std::atoi(position);
    *y = std::atoi(second);
    return mask;
}

void setWorkArea(int width, int height) {
    gWorkAreaWidth = width;
    gWorkAreaHeight = height;
    gScreenScaleX = static_cast<float>(width) / 1280.0f;
    gScreenScaleY = static_cast<float>(height) / 1024.0f;
}

int getMenuPanelWidth() {
    if (gWindowLayout.sideBySideStereo) {
        int monitors = gWindowLayout.stereoMonitors;
        if (gWorkAreaWidth < monitors * 1280) {
            return static_cast<int>(310.0f * static_cast<float>(gWorkAreaWidth) / static_cast<float>(monitors * 1280));
        }
        return 310;
    }
    if (gWorkAreaWidth < 1280) return static_cast<int>(310.0f * gScreenScaleX);
    if (gWorkAreaWidth > 1280 && gWorkAreaHeight < 1024) {
        return static_cast<int>(310.0f * static_cast<float>(gWorkAreaHeight) / 1024.0f);
    }
    return 310;
}

namespace {

// The largest window side the windowing system makes; a larger one ends the start.
constexpr int kLargestWindowSide = 16384;

// Applies the parts of a geometry text (of the environment variable named) to x, y
// (upward), width, height. A size without a position keeps the top-left corner where it
// was. A size under one pixel (or one that does not read as a number) would leave the
// window unseen, and one over the largest ends the start: such a size is not applied, and
// the terminal and the log say so once for each text.
void applyGeometry(const char* variable, const char* text, int& x, int& y, int& width, int& height) {
    int specX = 0, specY = 0, specWidth = 0, specHeight = 0;
    int mask = readGeometrySpec(text, &specX, &specY, &specWidth, &specHeight);
    const auto unusable = [](int side) { return side < 1 || side > kLargestWindowSide; };
    static std::set<std::string> said;
    const bool firstTime = said.insert(std::string(variable) + "=" + text).second;
    if ((mask & 12) != 0 && (unusable(specWidth) || unusable(specHeight))) {
        mask &= ~12;
        if (firstTime) {
            platformWriteProgramLinef("%s=%s: a window side must be 1 to %d pixels; the size is not used",
                                      variable, text, kLargestWindowSide);
            logLinef("%s=%s: a window side must be 1 to %d pixels; the size is not used", variable, text,
                     kLargestWindowSide);
        }
    } else if (mask == 0 && text[0] != '\0' && firstTime) {
        // A text with neither a size nor a position (a word, a lone number) changes nothing:
        // the user who set it hears why the window stands where it does.
        platformWriteProgramLinef("%s=%s: no size or place of the form WxH+X+Y in it; it is not used", variable,
                                  text);
        logLinef("%s=%s: no size or place of the form WxH+X+Y in it; it is not used", variable, text);
    }
    int top = gWorkAreaHeight - y - height;  // distance of the top edge from the screen's top
    if (mask & 4) width = specWidth;
    if (mask & 8) height = specHeight;
    if (mask & 1) x = specX;
    if (mask & 2) y = gWorkAreaHeight - height - specY;
    else if (mask & 8) y = gWorkAreaHeight - height - top;
}

}  // namespace

void setModelWindowGeometry(WindowRecord& record) {
    int panel = getMenuPanelWidth();
    record.x = 0;
    record.y = 0;
    record.width = gWorkAreaWidth;
    record.height = gWorkAreaHeight;
    if (gWindowLayout.sideBySideStereo) {
        if (gWindowLayout.stereoMonitors == 3) {
            record.width = (gWorkAreaWidth - panel) / 2 - 12;
        } else if (gWindowLayout.fullScreen) {
            record.width = gWorkAreaWidth / 2;
        } else {
            record.width = gWorkAreaWidth / 2 - panel + 2;
        }
    } else if (!gWindowLayout.fullScreen && !gWindowLayout.dualScreen) {
        record.width = gWorkAreaWidth - panel;
        if (gWindowLayout.menuOnLeft) record.x = panel;
    }
    if (const char* text = std::getenv("SV_MODELWIN_GEOM")) {
        applyGeometry("SV_MODELWIN_GEOM", text, record.x, record.y, record.width, record.height);
    }
    record.verticalScale = static_cast<float>(record.height) / 1024.0f;
}

void setStereoWindowGeometry(WindowRecord& record) {
    // The right eye is the left eye's size, top edge at the left eye's top, so that the
    // pair's two pictures are one picture apart (the main window's record is the left eye's).
    const WindowRecord& left = gWindowRecords[0];
    const int panel = getMenuPanelWidth();
    record.width = left.width;
    record.height = left.height;
    record.y = left.y;
    const int leftEnd = left.x + left.width;
    if (gWindowLayout.stereoMonitors == 3) {
        record.x = leftEnd + 12;
    } else if (gWindowLayout.fullScreen) {
        record.x = leftEnd + 1;
    } else {
        // The menu panel between the eyes where the screen has room for it, else the
        // right eye beside the left one.
        record.x = leftEnd + panel - 1;
        if (record.x + record.width > gWorkAreaWidth) record.x = leftEnd + 1;
    }
    record.verticalScale = static_cast<float>(record.height) / 1024.0f;
}

namespace {

// The menu panel's x beside the side-by-side pair: between the eyes when the right eye
// leaves it room there, else right of the right eye, else left of the left eye, where the
// screen has room; at the screen's right edge when nowhere has.
int menuBesideStereoPair(int panel) {
    const WindowRecord& left = gWindowRecords[0];
    const WindowRecord& right = gWindowRecords[1];
    const int leftEnd = left.x + left.width;
    if (gWindowLayout.stereoMonitors == 3 && gWorkAreaWidth - panel + 2 >= right.x + right.width)
        return gWorkAreaWidth - panel + 2;
    if (gWindowLayout.stereoMonitors != 3 && right.x >= leftEnd + panel - 1) return leftEnd;
    if (right.x + right.width + 1 + panel <= gWorkAreaWidth) return right.x + right.width + 1;
    if (left.x >= panel) return left.x - panel;
    return gWorkAreaWidth - panel;
}

}  // namespace

void setMenuWindowGeometry() {
    WindowGeometry& menu = gMenuWindowGeometry;
    int panel = getMenuPanelWidth();
    menu.y = 0;
    menu.height = gWorkAreaHeight;
    menu.width = panel;
    if (gWindowLayout.sideBySideStereo) {
        if (gWindowLayout.fullScreen) {
            menu.x = gWindowLayout.stereoMonitors == 3 ? gWorkAreaWidth - panel + 2 : gWorkAreaWidth / 2 - panel + 2;
        } else {
            menu.x = menuBesideStereoPair(panel);
        }
    } else {
        menu.x = gWindowLayout.menuOnLeft ? 0 : gWorkAreaWidth - panel;
    }
    if (const char* text = std::getenv("SV_MENUWIN_GEOM")) applyGeometry("SV_MENUWIN_GEOM", text, menu.x, menu.y, menu.width, menu.height);
    menu.scaleX = static_cast<float>(menu.width) / 310.0f;
    menu.scaleY = static_cast<float>(menu.height) / 1024.0f;
}

void setMenuTwinGeometry() {
    gMenuTwinGeometry.width = gMenuWindowGeometry.width;
    gMenuTwinGeometry.y = 0;
    gMenuTwinGeometry.height = gWorkAreaHeight;
    const int panel = getMenuPanelWidth();
    gMenuTwinGeometry.x = gWorkAreaWidth - panel + 4;
    // Right of the side-by-side pair's right eye, where the screen has room for it.
    if (gWindowLayout.sideBySideStereo && !gWindowLayout.fullScreen) {
        const WindowRecord& right = gWindowRecords[1];
        const int beside = right.x + right.width + 1;
        if (beside + panel <= gWorkAreaWidth + 4) gMenuTwinGeometry.x = beside;
    }
}

void setColorEditorGeometry() {
    WindowGeometry& editor = gColorEditorGeometry;
    editor.x = 0;
    editor.y = 0;
    editor.width = gWorkAreaWidth < 1280 ? gWorkAreaWidth : 1280;
    editor.height = gWorkAreaHeight < 1024 ? gWorkAreaHeight : 1024;
    if (const char* text = std::getenv("SV_MODELWIN_GEOM")) {
        applyGeometry("SV_MODELWIN_GEOM", text, editor.x, editor.y, editor.width, editor.height);
    }
    editor.scaleX = static_cast<float>(editor.width) / 1280.0f;
    editor.scaleY = static_cast<float>(editor.height) / 1024.0f;
}

void setDefaultWindowGeometry(WindowRecord& record) {
    record.width = record.height = static_cast<int>(0.4 * gWorkAreaHeight);
    record.x = 0;
    record.y = gWorkAreaHeight - record.height;
    record.verticalScale = static_cast<float>(record.height) / 1024.0f;
}

void pushPanelScale() {
    gSavedScaleX = gScreenScaleX;
    gSavedScaleY = gScreenScaleY;
    if (gWorkAreaWidth > 1280) gScreenScaleX = 1.0f;
    if (gWorkAreaHeight > 1024) gScreenScaleY = 1.0f;
}

void popPanelScale() {
    gScreenScaleX = gSavedScaleX;
    gScreenScaleY = gSavedScaleY;
}

// ---- window operations -----------------------------------------------------------------------

void closeWindowHandle(PlatformWindow handle) { platformSendClose(handle); }

void closeWindow(int id) { platformSendClose(getWindowHandle(id)); }

void minimizeWindow(int id) { platformMinimizeWindow(getWindowHandle(id)); }

void restoreWindow(int id) { platformRestoreWindow(getWindowHandle(id)); }

bool getClientRectOnScreen(int id, int* x, int* y, int* width, int* height) {
    int left = 0, top = 0, w = 0, h = 0;
    bool ok = platformGetClientRect(getWindowHandle(id), left, top, w, h);
    *x = left;
    *y = ok ? gWorkAreaHeight - (top + h) : 0;
    *width = w;
    *height = h;
    return ok;
}

void updateWindowSize(int id) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!getClientRectOnScreen(id, &x, &y, &width, &height)) return;
    if (id == kMenuWindowId || id == kMenuTwinWindowId) {
        WindowGeometry& geometry = id == kMenuWindowId ? gMenuWindowGeometry : gMenuTwinGeometry;
        geometry.x = x;
        geometry.y = y;
        geometry.width = width;
        geometry.height = height;
        // Both menu windows measure with the menu window's scales.
        gMenuWindowGeometry.scaleX = static_cast<float>(gMenuWindowGeometry.width) / 310.0f;
        gMenuWindowGeometry.scaleY = static_cast<float>(gMenuWindowGeometry.height) / 1024.0f;
    } else if (id == kColorEditorWindowId) {
        gColorEditorGeometry.x = x;
        gColorEditorGeometry.y = y;
        gColorEditorGeometry.width = width;
        gColorEditorGeometry.height = height;
        gColorEditorGeometry.scaleX = static_cast<float>(width) / 1280.0f;
        gColorEditorGeometry.scaleY = static_cast<float>(height) / 1024.0f;
    } else if (isModelWindow(id)) {
        WindowRecord* record = getWindowRecord(id);
        record->x = x;
        record->y = y;
        record->width = width;
        record->height = height;
        record->verticalScale = static_cast<float>(height) / 1024.0f;
    }
}

void placeMainWindow() {
    WindowRecord& record = *getWindowRecord(gMainWindowId);
    int top = gWorkAreaHeight - record.y - record.height;
    platformSetClientRect(getWindowHandle(gMainWindowId), record.x, top, record.width, record.height);
    updateWindowSize(gMainWindowId);
    setWindowViewports(record);
    makeWindowCurrent(gMainWindowId);
    // Image output takes the window's new size, and the whole of it.
    resetOutputArea();
    // Titles and centred screen texts follow the new width.
    setMainAndSubTitles(1, 1, gModelTitle, gModelSubTitle);
    if (!gScreenAnnotation.path.empty()) centerScreenAnnotationTexts();
    if (!gDeferredMode) {
        showMenu(gCurrentMenu, 0);
        redrawModelWindows(gMainWindowId);
    }
}
