// The start banner and the logo.
#include "viewer/shell/banner.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "color/color_tables.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

// Clears the main window to black and paints the logo, a title box and the numbered instructions
// on it, and also draws the logo alone into a model window. drawBanner makes the window current,
// has drawLogo paint first and drawBannerText after it, then presents the result. drawLogo takes
// its kind from gDisplaySettings and its position and size from a shared overlay box, which
// measureLogoText sizes on first use. Text is measured in pixels but placed in overlay units, so
// the widths are divided by a scale before they are used for layout.
const char* const kLogoMakerName = "QUILLON LABS, INC.";
// One line of the maker's offices, about as long as the name.
const char* const kLogoOfficesLine = "HOUSTON   DENVER   ABERDEEN";
const char* const kLogoSoftwareLine = "SOFTWARE   BY:";

namespace {

// Set by the first drawBanner that gets past its window check. Later redraws then leave the
// background and foreground colours as they are.
bool gBannerShown = false;

// Each entry takes one 20-unit row, so a paragraph gap needs its own " " entry. Continuation lines
// start with six blanks, the indent that drawBannerText measures to place the title box.
const char* const kWideLines[] = {
    "1)  Select      one      or     more      files     for",
    "      sequential   display   by   clicking   on   a",
    "      file   name   in   the   right    side   of   the",
    "      File  Selection  menu.",
    " ",
    "2)  Select   files    in    other   directories    by",
    "      clicking   on   a  directory   name   in  the",
    "      left  side  of  the  File  Selection  menu.",
    " ",
    "3)  Change   the   file    types    displayed   in",
    "      the  File  Selection  menu  by clicking  on",
    "      a   menu    choice    at   the    bottom   of",
    "      the  file  list.",
    " ",
    "4)  Change   the   current   working  directory",
    "      for  this  3D  Viewer  session  by  clicking",
    "      on    the   \"Change    directory\"   entry   in",
    "      the  File  Selection  menu.",
    " ",
    "5)  Cancel   a   previous    file   selection   by",
    "      clicking   a   second    time   on   the   file",
    "      name.",
    " ",
    "6)  When   file   selection  is  complete,   click",
    "      on   the   \"No   more   files\"   entry   in  the",
    "      File  Selection  menu.",
};
// The same words justified with fewer blanks for the narrower font of small work areas.
const char* const kNarrowLines[] = {
    "1)  Select one or more files for",
    "      sequential display by clicking on a",
    "      file name in the right side of the",
    "      File Selection menu.",
    " ",
    "2)  Select files in other directories by",
    "      clicking on a directory name in the",
    "      left side of the File Selection menu.",
    " ",
    "3)  Change the file types displayed in",
    "      the File Selection menu by clicking on",
    "      a menu choice at the bottom of",
    "      the file list.",
    " ",
    "4)  Change the current working directory",
    "      for this 3D Viewer session by clicking",
    "      on the \"Change directory\" entry in",
    "      the File Selection menu.",
    " ",
    "5)  Cancel a previous file selection by",
    "      clicking a second time on the file",
    "      name.",
    " ",
    "6)  When file selection is complete, click",
    "      on the \"No more files\" entry in the",
    "      File Selection menu.",
};

// A screen scale that is zero or negative counts as 1, so the divisions by it below stay defined.
float scaleX() { return gScreenScaleX > 0.0f ? gScreenScaleX : 1.0f; }
float scaleY() { return gScreenScaleY > 0.0f ? gScreenScaleY : 1.0f; }

// The font stays selected after the call, and drawBannerText relies on that when it draws the
// date.
int textWidth(int font, const std::string& text) {
    selectFont(font);
    return getTextWidth(font, text);
}

}  // namespace

// Returns a static table that the caller must not free. The count goes through the pointer, which
// must not be null.
const char* const* bannerInstructionLines(bool narrow, int* count) {
    *count = static_cast<int>(narrow ? std::size(kNarrowLines) : std::size(kWideLines));
    return narrow ? kNarrowLines : kWideLines;
}

// The arguments run top, right, bottom, left, while fillRect takes left, bottom, right, top. The
// frame grows outward from the filled area: with right at 200 its lines lie at 200, 201 and 202,
// so a neighbour needs 2 units of clearance.
void drawRaisedBox(int top, int right, int bottom, int left) {
    setColorRgb(180, 180, 180);
    fillRect(left, bottom, right, top);
    for (int i = 0; i < 3; ++i) {
        setColorRgb(100, 100, 100);
        drawLine2d(left - i, bottom - i, right + i, bottom - i);
        drawLine2d(right + i, bottom - i, right + i, top + i);
        // The light sides come after the dark ones in each ring, so they cover the two corners
        // that both share.
        setColorRgb(250, 250, 250);
        drawLine2d(left - i, bottom - i, left - i, top + i);
        drawLine2d(left - i, top + i, right + i, top + i);
    }
}

void drawBannerText() {
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    // Pixels per overlay unit across the window. At a width of 485 this is 0.5, so a text 100
    // pixels wide takes 200 units.
    const float s = main.width > 0 ? static_cast<float>(main.width) / 970.0f : 1.0f;
    pushOverlayProjection(-0.5f, 970.5f, -0.5f, 1024.5f);
    setColorRgb(220, 220, 220);
    selectFont(4);
    int count = 0;
    const char* const* lines = bannerInstructionLines(gWorkAreaWidth < 1280, &count);
    // Rows run downward from 720. With 26 entries the last one lands at 720 - 500 = 220.
    for (int i = 0; i < count; ++i) drawGlText(lines[i], 20.0f, static_cast<float>(720 - 20 * i));

    // Six blanks plus the 20-unit margin put the box's left edge where the indented instruction
    // text begins.
    const int left = static_cast<int>(static_cast<float>(textWidth(4, "      ")) / s) + 20;
    // getTextHeight takes no font argument, so the title font is selected before it is called.
    selectFont(13);
    const int h = static_cast<int>(static_cast<float>(getTextHeight()) / scaleY());
    const std::string title = "terravox " + gIdentity.version;
    // The extra 20 units are the 10-unit margins left and right of the title.
    const int tw = static_cast<int>(static_cast<float>(textWidth(13, title)) / s) + 20;
    drawRaisedBox(h + 785, left + tw, 770, left);
    setColorRgb(0, 0, 80);
    selectFont(13);
    drawGlText(title, static_cast<float>(left + 10), 786.0f);
    selectFont(5);
    drawGlText("Version " + gIdentity.version, static_cast<float>(left + 10), 773.0f);
    // The date is right-aligned: subtracting its width and 10 units makes it end 10 units inside
    // the box's right edge.
    const float dateWidth = static_cast<float>(textWidth(5, gIdentity.buildDate)) / s;
    drawGlText(gIdentity.buildDate, static_cast<float>(left + tw) - dateWidth - 10.0f, 773.0f);
    popOverlayProjection();
}

void drawBanner() {
    // An off-screen render may go on without a window handle; otherwise there is nothing to draw
    // on yet.
    if (getWindowHandle(gMainWindowId) == nullptr && !isOffscreenRenderActive()) return;
    if (!gBannerShown) {
        gBannerShown = true;
        gBackgroundColors.background = RgbColor{0, 0, 0};
        gBackgroundColors.foreground = RgbColor{255, 255, 255};
    }
    makeWindowCurrent(gMainWindowId);
    const WindowRecord& main = *getWindowRecord(gMainWindowId);
    glViewport(0, 0, main.width, main.height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int kind = gDisplaySettings.logo;
    // drawLogo reads the kind from this setting, not from a parameter, so it must be 1 before the
    // call for the offices line to appear.
    gDisplaySettings.logo = 1;
    drawLogo(0, -1);
    gDisplaySettings.logo = 0;
    (void)kind;
    drawBannerText();
    if (main.doubleBuffered && !isOffscreenRenderActive()) swapBuffers();
    glFlush();
}

// The fonts must match those drawLogo uses, 12 for the name and 5 for the second line. For any
// kind but 1 and 2 the second line is a blank. With a scale of 2 and a widest text of 200 pixels
// the width is 200 + 82 = 282.
void measureLogoText(int kind, int* width, int* height) {
    const char* second = kind == 1 ? kLogoOfficesLine : kind == 2 ? kLogoSoftwareLine : " ";
    const int widest = std::max(measureTextInFont(12, kLogoMakerName), measureTextInFont(5, second));
    // The marks and the gap before the text are laid out in panel units, the text in the
    // font's own pixels: the box is as wide as what is drawn, so that it stays whole inside
    // the window at any screen scale.
    *width = widest + static_cast<int>(41.0f * scaleX());
    *height = static_cast<int>(63.0f * scaleY());
}

void drawLogo(int toFront, int windowId) {
    const int kind = gDisplaySettings.logo;
    const int id = windowId >= 0 ? windowId : getCurrentModelWindowId();
    const WindowRecord& record = *getWindowRecord(id);
    int previousBuffer = 0;
    // Only an explicit window id switches to the front buffer. With -1 the drawing goes to
    // whichever buffer is already set, even when toFront is given.
    if (toFront && windowId >= 0) {
        makeWindowCurrent(windowId);
        previousBuffer = switchToFrontBuffer(windowId, 1);
    }
    const float sx = scaleX(), sy = scaleY();
    // One overlay unit covers sx by sy pixels: a window 1200 pixels wide at scale 2 spans 600
    // units.
    pushOverlayProjection(-0.5f, static_cast<float>(record.width) / sx + 0.5f, -0.5f,
                          static_cast<float>(record.height) / sy + 0.5f);
    OverlayBox& box = gOverlayBoxes[kBoxLogo];
    // A base width of 0 means the box has not been measured yet.
    if (box.baseWidth == 0) {
        int width = 0, height = 0;
        measureLogoText(kind, &width, &height);
        box.takeBaseSize(width, height);
    }
    int x = 0, y = 0;
    if (gFileCycle != nullptr) {
        // Inside the window as every box, 2 pixels from its edges (in a picture at its own
        // size, laid out there as the other boxes are).
        placeBoxInPicture(box, record);
        // The clamp has to come before x and y are read, since they are taken from the box. The
        // box is kept in pixels and the drawing is in units, hence the divisions.
        box.clampToWindow(record);
        x = static_cast<int>(static_cast<float>(box.x) / sx);
        y = static_cast<int>(static_cast<float>(box.y) / sy);
    } else {
        // Without a file cycle the overlay box's position is ignored and the logo sits 2 pixels
        // from the left and 4 from the bottom, truncated to whole units.
        x = static_cast<int>(2.0f / sx);
        y = static_cast<int>(4.0f / sy);
    }
    const int w = static_cast<int>(static_cast<float>(box.width) / sx);
    const RgbColor& background = gBackgroundColors.background;
    const RgbColor& foreground = gBackgroundColors.foreground;
    setColorRgb(background.red, background.green, background.blue);
    fillRect(x, y, x + w, y + 63);
    setColorRgb(foreground.red, foreground.green, foreground.blue);
    // Kind 1 puts the offices line below the name (7 against 22), kind 2 puts the software line
    // above it (41 against 11). Other kinds get the marks without text.
    if (kind == 1 || kind == 2) {
        const bool offices = kind == 1;
        selectFont(5);
        drawGlText(offices ? kLogoOfficesLine : kLogoSoftwareLine, static_cast<float>(x + 38),
                   static_cast<float>(y + (offices ? 7 : 41)));
        selectFont(12);
        drawGlText(kLogoMakerName, static_cast<float>(x + 36), static_cast<float>(y + (offices ? 22 : 11)));
    }
    // Two bars, each with a disk on its left. A disk centred at x + 10 with radius 9 just touches
    // its bar at x + 19, and the bars end at x + 32, short of the text at x + 36.
    setColorRgb(kLogoPurple[0], kLogoPurple[1], kLogoPurple[2]);
    fillRect(x + 19, y + 30, x + 32, y + 55);
    fillDisk(x + 10, y + 39, 9);
    setColorRgb(kLogoTeal[0], kLogoTeal[1], kLogoTeal[2]);
    fillRect(x + 19, y + 2, x + 32, y + 27);
    fillDisk(x + 10, y + 18, 9);
    popOverlayProjection();
    // Same condition as the switch above, because previousBuffer holds a real value only then.
    if (toFront && windowId >= 0) restoreDrawBuffer(windowId, previousBuffer);
}
