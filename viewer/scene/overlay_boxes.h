// The movable two-dimensional boxes over the model windows.
//
// Nine overlay boxes can be shown over the main model window (and its side-by-side stereo
// partner): the surface and data query results, the logo, the stereo and animation
// information, the enclosed volume, the well extension and the two window titles. Each
// model window's info box (viewer/scene/info_box.h) is an overlay box of its own, kept in
// its WindowRecord. A box is laid out in units of the 1280 x 1024 screen (its base values)
// and scaled to pixels by rescale; the user drags it with the middle button, and the
// drawers keep it inside the window.
//
// Pixel positions are window pixels with y counted UP from the window's bottom edge, the
// lower-left corner of the box. Main thread only.
#pragma once

#include <string>

struct WindowRecord;

// The kinds, which are also the boxes' places in gOverlayBoxes.
enum : int {
    kBoxSurfaceQuery = 0,
    kBoxDataQuery = 1,
    kBoxLogo = 2,
    kBoxStereo = 3,
    kBoxAnimation = 4,
    kBoxVolume = 5,
    kBoxWellExtension = 6,
    kBoxMainTitle = 7,
    kBoxSubTitle = 8
};
constexpr int kOverlayBoxCount = 9;

struct OverlayBox {
    int kind = 0;
    int visible = 0;
    // Kind 1: more than one data file is loaded (the query box then names the file).
    int option = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int drawerValues[2] = {0, 0};
    // Layout units of the 1280 x 1024 screen. A place or size given in pixels is kept as the
    // exact share of the screen scale, so that rescale gives back the very pixel it was
    // given, however often it runs.
    double baseX = 0, baseY = 0, baseWidth = 0, baseHeight = 0;
    int moreDrawerValues[2] = {0, 0};
    // The drawer's text (for the data-query box the screen area it covers); cleared by a drag.
    std::string text;
    // The visible flag rescale gives.
    int baseVisible = 0;
    // Set after every frame that follows a frame; the drawer clears it once it has
    // refreshed what it shows.
    int stale = 0;
    // The drawers that size a box to its contents from its top edge (the 3D cursor box; the
    // well extension box from its top right corner) keep that edge as the contents change.
    // A place given (the box's first place, a place read or a drag) is the lower-left corner
    // the window is to show instead, whatever size the contents give the box: 1 until the
    // drawer has sized the box there.
    int cornerGiven = 0;
    // The size the drawer gave the box last; 0 before its first drawing.
    int drawnWidth = 0, drawnHeight = 0;

    // Stores kind, base values and base visibility, clears option and text, then rescales.
    void init(int boxKind, double newBaseX, double newBaseY, double newBaseWidth, double newBaseHeight,
              int newBaseVisible);
    // Pixels from the base values: each times gScreenScaleX when gScreenScaleY is above 1,
    // else as they are (truncated; a base value taken from pixels gives those pixels). Visible becomes the base visibility, except for the
    // boxes of things switched on and off, which follow their thing (isShown).
    void rescale();
    // The base place and size become the present ones (in screen-scale units).
    void takePlaceAsBase();
    // The size in pixels that the box's contents give it, kept as its base size, so that a
    // rescale gives it back (the logo, whose size stays while it is shown).
    void takeBaseSize(int pixelWidth, int pixelHeight);
    // Whether the box is on show: its visible flag, except for the boxes of things switched on
    // and off, which stand exactly while their thing is on, whatever their flag last held (and
    // whatever road switched it): the 3D cursor box with the cursor, the logo, the time box
    // while timeBoxOnShow, the volume box with the volume calculation, the well extension box
    // while an extension is on.
    bool isShown() const;
    // Keeps the box 2 pixels inside the window: a box past the right (top) edge moves left
    // (down), then x and y are at least 2.
    void clampToWindow(const WindowRecord& record);
    // Whether a visible box holds the point (edges included); only presses in the main model
    // window or its stereo partner ever hit a box.
    bool contains(int pointX, int pointY) const;
    // The surface query, animation and well extension boxes leave a main model window under
    // 600 pixels wide or high alone while info boxes are removed automatically.
    bool isHiddenInSmallWindow(int windowId) const;
    // The box's place as vue files give it: the lower-left corner of the box as the window
    // shows it (kept inside the window, at the size its drawer gave it), or as the window will
    // show it when the box is drawn next.
    void getPlace(int* placeX, int* placeY) const;
    // Moves the box to a place (as getPlace gives it); a coordinate below 0 leaves that
    // one as it is. The base values take the place too, so that the rescale after a later
    // load keeps it, and a box not on show appears there when it is shown.
    void setPlace(int placeX, int placeY);
    // Moves the box's lower-left corner to a place in pixels (the colour key is placed so); a
    // coordinate below 0 leaves that one as it is. The base values take the place unscaled,
    // as setPlace gives them.
    void setCorner(int placeX, int placeY);
    // The size the drawer gives the box for its contents: the box keeps the edges its kind
    // keeps (the lower-left corner for most; the top edge, and the right edge too, for the
    // boxes that grow downwards), or the corner given while one is.
    void takeSize(int newWidth, int newHeight);
    // Follows the pointer with the box's outline from the press until the button is
    // released, wherever that is, then keeps the new corner inside the window as its place
    // (the text is dropped): a later rescale gives that place back. A title box moves its
    // title with it.
    void drag(int pressX, int pressY, int button);
};

extern OverlayBox gOverlayBoxes[kOverlayBoxCount];

// The one rule for the time box (the animation box): on show while the active data file
// can be animated by time (mode not 3) and the "timeinfowin" switch is on (as it is until
// the user or a vue file turns it off). It decides at load, in every frame of a data
// animation of either kind, during a 3D grid sweep and afterwards.
bool timeBoxOnShow();
// Draws the time box as a time animation's frame does (into the front buffer when toFront
// is set), when it is on show and the main window is not too small for it.
void drawTimeBoxInFrame(int toFront);

// Every box back to its base values (after a load or a reset of the model ranges).
void rescaleOverlayBoxes();
// Marks the contents of all nine boxes stale.
void markOverlayBoxesStale();

// Draws one box by its kind into window windowId (into the front buffer when toFront is
// set); nothing unless the box is visible and not hidden in a small window. The animation
// box waits while an animation runs.
void drawOverlayBox(OverlayBox& box, int toFront, int windowId);
// The scene's overlay-box layer: boxes 0 to 8 in order, the data-query box only while at
// most one data file is loaded (otherwise it is drawn after the frame).
void drawOverlayBoxes(int windowId);
// After a frame with more than one data file: the data-query box's text dropped and the
// box, when visible, drawn into the front buffer with its option set meanwhile.
void drawDataQueryBoxAfterFrame(int windowId);

// Moves a rectangle's outline with the pointer until button (1..3) is released, keeping the
// offset of the press (pressX, pressY, window pixels) from the corner (x, y); the window is
// cleared meanwhile. Result in outX, outY: the corner at the release. A window without a GL
// context only follows the pointer.
void rubberBandRect(WindowRecord& record, int button, int x, int y, int width, int height, int pressX, int pressY,
                    int* outX, int* outY);
// The same for a segment (x0, y0)-(x1, y1), drawn 2 pixels wide; both ends move.
void rubberBandLine(WindowRecord& record, int button, int x0, int y0, int x1, int y1, int pressX, int pressY,
                    int* outX0, int* outY0, int* outX1, int* outY1);
// 1 when the detour from one end through the point to the other adds at most 10 pixels.
int isNearSegment(const int point[2], const int end1[2], const int end2[2]);

// A right press (window pixels) in a window showing data: 1 when an overlay box or an
// info box is hit; otherwise the data point under the press is picked, highlighted and
// shown in the data-query box, and the number of hits is returned (0 for none).
int handleOverlayPress(int x, int y);

// The screen-annotation item under a point of the main model window: kind 0 text, 1 line
// or box, 2 marker, 3 segment, with its 1-based position; 1 when one is found, else 0 and
// kind -1. Nothing is found while no screen annotation is loaded.
int pickScreenAnnotationItem(int x, int y, int* kind, int* index);
// Drags the item found by pickScreenAnnotationItem and redraws the window and menu.
void dragScreenAnnotationItem(int x, int y, int button, int kind, int index);
