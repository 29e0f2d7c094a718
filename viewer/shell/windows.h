// The viewer's windows: ids and slots, window records, geometry, creation, GL contexts and
// buffers.
//
// Every window the viewer owns has an id that indexes one table of slots (window handle and
// GL context). Each model window (main model window 2, side-by-side stereo partner 6, clone
// n at 4n + 11) owns a group of four slots: its base slot, base + 1, base + 2 (its id, the
// only slot that ever holds a window) and base + 3 (its overlay slot, empty on this
// platform). Slot 8 is the menu window, 9 its twin on a second screen, 10 the colour editor,
// 11 and 12 the pop-up selection windows. Model windows also have a WindowRecord with their
// geometry, buffer and redraw flags and their own view.
//
// Screen positions kept here count y UP from the bottom edge of the work area; a window's
// (x, y) is the bottom-left corner of its client area. Geometry texts (SV_MODELWIN_GEOM,
// SV_MENUWIN_GEOM) count their Y down from the top, as X11 geometries do.
//
// Every window has its own GL context; all of them share display lists with the main model
// window's context. Main thread only.
#pragma once

#include <vector>

#include "platform/window.h"
#include "viewer/scene/overlay_boxes.h"

// ---- ids -----------------------------------------------------------------------------------

constexpr int kMainWindowId = 2;
constexpr int kStereoWindowId = 6;
constexpr int kMenuWindowId = 8;
constexpr int kMenuTwinWindowId = 9;
constexpr int kColorEditorWindowId = 10;
constexpr int kPopupWindowId = 11;
constexpr int kScrollWindowId = 12;
// Slots before the first clone's group.
constexpr int kFixedSlotCount = 13;

// The main model window's id (2) and the stereo partner's (6).
extern int gMainWindowId;
extern int gStereoWindowId;

// ---- window records ------------------------------------------------------------------------

constexpr int kInfoLineCount = 17;

struct WindowRecord {
    int id = 0;            // base + 2
    int baseSlot = 0;
    int overlaySlot = 0;   // base + 3
    int reserved[6] = {0, 0, 0, 0, 0, 0};
    int x = 0;             // client area's left edge, screen pixels
    int y = 0;             // client area's bottom edge, counted up from the work area's bottom
    int width = 0, height = 0;
    int reserved2 = 0;
    float verticalScale = 0.0f;  // height / 1024
    int reserved3 = 0;
    int doubleBuffered = 1;
    int drawingToFront = 0;
    // The last frame was shown by a swap alone; the front buffer, which picks, boxes and
    // prompts draw into between frames, may not hold it yet.
    int frontBehind = 0;
    int needsSetup = 0;
    int firstFrameClear = 0;
    int rebuildDisplayList = 0;
    int viewChanged = 0;
    int reloadImages = 0;
    float azimuth = 65.0f;
    float inclination = 35.0f;
    float zoom = 3.0f;
    double lookX = 0.0, lookY = 0.0, lookZ = 0.0;
    double viewDistance = 0.0;
    int cutOctant[3] = {0, 0, 0};
    int cutSide[3] = {0, 0, 0};
    // The window's info box (kind 0, base place 5, 5); its visible word is the info-box switch.
    OverlayBox infoBox;
    int infoLines[kInfoLineCount] = {};
    int colorKeyType = 0;
    int reserved4 = 0;
};

// Records: 0 the main model window, 1 the stereo partner, 2 + (n - 1) clone n.
extern std::vector<WindowRecord> gWindowRecords;
extern int gCloneWindowCount;

// View defaults of a new record.
constexpr float kDefaultAzimuth = 65.0f;
constexpr float kDefaultInclination = 35.0f;
constexpr float kDefaultZoom = 3.0f;

// ---- slots ---------------------------------------------------------------------------------

struct WindowSlot {
    PlatformWindow window = nullptr;
    PlatformGlContext context = nullptr;
};
// 13 + 4 x gCloneWindowCount slots.
extern std::vector<WindowSlot> gWindowSlots;

// The handle, GL context of a slot; null for an empty or out-of-range slot.
PlatformWindow getWindowHandle(int slot);
PlatformGlContext getGlContext(int slot);

// The id of the window whose GL context is current, and of the last input event's window.
extern int gCurrentWindow;
extern int gEventWindow;

// ---- screen --------------------------------------------------------------------------------

// Right and bottom edges of the work area, pixels (set by initWindows).
extern int gWorkAreaWidth;
extern int gWorkAreaHeight;
// Work area / virtual 1280 x 1024 screen.
extern float gScreenScaleX;
extern float gScreenScaleY;

// Geometry of a window that has no record (x, y upward; scales where the window has them).
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
};
// Menu window: scales width / 310 and height / 1024.
extern WindowGeometry gMenuWindowGeometry;
// Menu twin (no scales of its own).
extern WindowGeometry gMenuTwinGeometry;
// Colour editor: scales width / 1280 and height / 1024.
extern WindowGeometry gColorEditorGeometry;

// The layout options that decide the default geometry (set from the command line and the
// display settings before the windows are made).
struct WindowLayout {
    bool sideBySideStereo = false;  // -ss
    int stereoMonitors = 2;         // 2 or 3 monitors of side-by-side stereo
    bool fullScreen = false;        // full-screen mode
    bool dualScreen = false;        // -dual
    bool menuOnLeft = false;        // -ml
    bool menuShown = true;          // cleared by -m
};
extern WindowLayout gWindowLayout;

// ---- records and ids -------------------------------------------------------------------------

// ids 4-7: record 1; ids above 12: record 2 + (id - 13) / 4; every other id: record 0.
WindowRecord* getWindowRecord(int id);
WindowRecord* getCurrentWindowRecord();
int getCurrentModelWindowId();
WindowRecord* getEventWindowRecord();
int getCurrentWindow();
void setCurrentWindow(int id);
int getEventWindow();
// Ids below 0 and 8-12 are stored as they are; any other id as the id of its record.
void setEventWindow(int id);
// Id 0-7 or above 12.
bool isModelWindow(int id);
// Id above 12.
bool isCloneWindow(int id);
// The id a handle stands for: slots 0-2 the main id, 4-6 the stereo id, 3, 7, 8, 9, 10 that
// slot number, a clone group's first three slots the clone's id and its fourth its own
// number; slots 11, 12 and unknown handles -1.
int getWindowIdOfHandle(PlatformWindow handle);
// Next model window of an iteration that starts at gMainWindowId: after the main window the
// stereo partner (side-by-side stereo) or the first clone; after the partner the first
// clone; after a clone the next; -1 at the end.
int getNextModelWindow(int id);
// After the main window: the first clone or -1; after clone id: id + 4 when it exists.
int getNextCloneWindow(int id);

// Two records (main and stereo partner) at their defaults; the tables get 13 empty slots.
void allocWindowRecords();
// Installed by the owner of the view parameters: puts a new clone's zoom and look point
// (the model's centre) into its record. Without it a clone starts at the default view.
extern void (*gCloneViewSetup)(WindowRecord& record);
// One more record for a new clone (x = y = 0, 100 x 100, hidden info box, default view,
// look point at the model centre); returns it.
WindowRecord* addCloneRecord();
// Removes the clone whose group starts at baseSlot: its slots and record; later clones
// move down by 4 ids.
void removeWindowRecord(int baseSlot);

// ---- per-window flags ----------------------------------------------------------------------

void setWindowNeedsSetup(int id, int value);
// Id -1: every model window.
void setImageReloadFlag(int id, int value);
void setDisplayListRebuild(int id, int value);
int needsDisplayListRebuild(int id);
// Title "<program title> (azim, inc = %.1f, %.1f)" of a clone's window.
void setCloneWindowTitle(const WindowRecord& record);

// ---- geometry ------------------------------------------------------------------------------

// Parses [=]WxH+X+Y (each sign "+" or "-"); returns the mask of the parts given (1 x, 2 y,
// 4 width, 8 height). Y counts down from the top of the screen.
int readGeometrySpec(const char* text, int* x, int* y, int* width, int* height);
// The menu panel's width in pixels (310 virtual units).
int getMenuPanelWidth();
void setModelWindowGeometry(WindowRecord& record);
// The side-by-side partner (the right eye): the main window's size, beside it, with room for
// the menu panel between them where the screen has it.
void setStereoWindowGeometry(WindowRecord& record);
// The menu panel: beside the side-by-side pair (between the eyes, else right or left of
// them), at the screen's right or left edge otherwise; SV_MENUWIN_GEOM over either.
void setMenuWindowGeometry();
// In side-by-side stereo, after window id (the main window or its partner) took a new size:
// the other eye takes the same size, its top-left corner kept.
void keepStereoEyesOneSize(int id);
void setMenuTwinGeometry();
void setColorEditorGeometry();
// 0.4 x work-area height square at the work area's top-left corner.
void setDefaultWindowGeometry(WindowRecord& record);
// Sets the work area (right and bottom edges) and the scale factors.
void setWorkArea(int width, int height);

// Saves the screen scales and uses 1.0 on a work area larger than 1280 x 1024 (per axis),
// or the stereo-in-a-window scales while such stereo is on; popPanelScale restores.
void pushPanelScale();
void popPanelScale();

// ---- window operations -----------------------------------------------------------------------

// Sends the close message to the window.
void closeWindowHandle(PlatformWindow handle);
void closeWindow(int id);
void minimizeWindow(int id);
void restoreWindow(int id);
// Makes each of the record's slots base+1, base+2 and overlay that holds a window current
// and sets its viewport to the record's size; gCurrentWindow keeps its value.
void setWindowViewports(const WindowRecord& record);
// Client size and the client area's bottom-left corner on the screen, y up. False (zeros)
// when the slot holds no window.
bool getClientRectOnScreen(int id, int* x, int* y, int* width, int* height);
// Refreshes the stored geometry of the window from the screen (ids 8, 9, 10 and model
// windows; other ids are ignored).
void updateWindowSize(int id);
// Moves the main model window to its record's rectangle and shows it there again.
void placeMainWindow();

// ---- GL contexts and buffers ---------------------------------------------------------------

// Makes the window's GL context current and sets gCurrentWindow; fatal when that fails.
void makeWindowCurrent(int id);
// The same on explicit handles (no change of gCurrentWindow); fatal when it fails.
void makeContextCurrent(PlatformWindow window, PlatformGlContext context);
// Remembers the current window and context; restoreGlContext makes them current again and
// forgets them (0 when nothing was remembered or it failed, else 1).
void saveGlContext();
int restoreGlContext();
// While set, the main model window draws into this context instead of its own (off-screen
// printing): makeWindowCurrent(2) makes it current on its window.
void setPrintContextOverride(PlatformWindow window, PlatformGlContext context);

void clearColorBuffer();
// Only while the depth test is on.
void clearDepthBuffer();
void clearColorAndDepth();
// Front buffer, or flush and back buffer.
void setDrawBuffer(int front);
int isDrawingToFront();
// The record's drawing-to-front flag as it was; with on, switches a double-buffered window
// that does not yet draw to the front there. Id -1: 0.
int switchToFrontBuffer(int id, int on);
// Puts the draw buffer back as switchToFrontBuffer's result says.
void restoreDrawBuffer(int id, int previous);
int isDoubleBuffered();
// Swaps the buffers of gCurrentWindow's window.
void swapBuffers();
// When the slot holds a window: make it current, swap, clear its colour, make the previous
// window current again.
void clearWindow(int id);
// Front-buffer pixels of the rectangle (inclusive) as RGBA bytes, in a block of
// (x1 - x0 + 2) x (y1 - y0 + 2) x 4 bytes owned by the caller (free()).
unsigned char* saveScreenRect(int id, int x0, int y0, int x1, int y1);
// Draws saved pixels back at x0, y0 into the front buffer (overlay projection width x
// height) and frees them.
void restoreScreenRect(int id, int x0, int y0, int x1, int y1, int width, int height,
                       unsigned char* pixels);
// The largest image the main model window's context renders; with fit, reduced to the
// aspect ratio (width / height).
void getMaxImageSize(int size[2], float aspect, int fit);

// ---- window creation -------------------------------------------------------------------------

// The mode windows are shown in (kept from the start).
extern int gShowMode;
// The menus are drawn double-buffered when the main model window was at the menu window's
// creation.
extern int gMenuDoubleBuffered;
// The viewer label of -n ("" for none) for the titles.
const char* getViewerLabel();

// With firstPictureLater, the window's first picture (its clear) waits for
// showMainWindowFirstPicture, so that the X server can take it in while the program goes on.
void createMainModelWindow(bool firstPictureLater = false);
// Shows the main model window's first picture if it is still to be shown: from a thread of
// its own when another window's context is current here, else now.
void showMainWindowFirstPicture();
void createStereoModelWindow();
void createMenuWindow();
// Not fatal: a warning box when it fails. Returns 1 when the twin exists.
int createMenuTwinWindow();
// A new clone window; returns its record (which moves when earlier clones go: keep ids).
WindowRecord* createCloneWindow();
void createColorEditorWindow();

// The rectangle the main model window was created with and the differences between it and
// the client rectangle measured on the screen (the vue writer writes the geometry from them).
struct CreationRectangle {
    int x = 0, y = 0, width = 0, height = 0;     // as created, y upward
    int dx = 0, dy = 0, dwidth = 0, dheight = 0;  // measured minus created
};
extern CreationRectangle gMainWindowCreation;

// Window procedures (also used by the tests to recognise windows).
int modelWindowProc(PlatformWindow window, const PlatformMessage& message);
int stereoWindowProc(PlatformWindow window, const PlatformMessage& message);
int menuWindowProc(PlatformWindow window, const PlatformMessage& message);
int menuTwinWindowProc(PlatformWindow window, const PlatformMessage& message);
int cloneWindowProc(PlatformWindow window, const PlatformMessage& message);
int colorEditorWindowProc(PlatformWindow window, const PlatformMessage& message);
// Makes menu window id (8 or 9) current with its viewport at the geometry's size and the 2D
// projection of the menu strip: x 969.5..1280.5, y -0.5..1024.5.
void setupMenuProjection(int id, const WindowGeometry& geometry);

// For the pop-up windows that the menu system makes (ids 11 and 12).
int popupWindowProc(PlatformWindow window, const PlatformMessage& message);

// ---- list windows ----------------------------------------------------------------------------

// Opens a selection-list window for slot id (11 "Quarry:Pop" or 12 "Quarry:Scroll"), titled
// title: borderless, above every other window, its client area at screen x, top (top-down),
// width x height, shown, with a GL context of its own that shares display lists with the main
// model window's. The slot then holds the window and the context (the context is current);
// *context receives it too, for lists that outlive the slot's next window. Every press reaches
// the window while it is open. A window that cannot be made ends the program with
// failureText.
PlatformWindow openListWindow(int id, const char* title, int x, int top, int width, int height,
                              const char* failureText, PlatformGlContext* context);
// Closes a window of openListWindow: the pointer is let go, the window and its context are
// destroyed and its slot is emptied when it still holds it. A dead handle does nothing.
void closeListWindow(PlatformWindow window);

// What the screen shows of window id (a model window, 8, 9 or 10) inside the rectangle
// x0..x1 by y0..y1 (the window's pixels, y counted up from its bottom, inclusive), kept to
// be put back by restoreScreenArea. Null when nothing could be read.
PlatformSavedPixels* saveScreenArea(int id, int x0, int y0, int x1, int y1);
// Puts saved pixels back into their window and frees them; null does nothing.
void restoreScreenArea(PlatformSavedPixels* pixels);

// Closes and forgets every window and the tables (tests; the program ends through
// exitProgram).
void destroyAllWindows();
