/*
 * Draws the viewer's lines, shapes, stipples, lighting and text with fixed-function OpenGL. The
 * drawing functions act on the current context and take colour, line width and stipple from the
 * state set before them. Lighting values live in gLighting and reach a window's context only when
 * they are applied there. Fonts live in gFonts: resetFonts chooses a size set and empties the
 * slots, selectFont makes a font on first use and marks it current, and the text functions then
 * work with that font.
 */
#include "viewer/shell/gl_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/sv_error.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/program_lines.h"
#include "platform/window.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/windows.h"

// ---------------------------------------------------------------- windows

namespace {

// Makes window id current unless it already is; -1 keeps the current context.
void makeWindowCurrentUnlessCurrent(int windowId) {
  if (windowId == -1 || getCurrentWindow() == windowId) return;
  makeWindowCurrent(windowId);
}

// Whether the window's slot holds a window with a GL context.
bool windowHasContext(int windowId) {
  return getWindowHandle(windowId) != nullptr && getGlContext(windowId) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- colours and lines

void setColorRgb(int r, int g, int b) {
  // Maps 0..255 onto 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
  glColor3f(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f);
}

void setBackgroundColor(int windowId, int r, int g, int b) {
  if (!windowHasContext(windowId)) return;
  // Remembered so that the caller's window can be made current again. If that window has no
  // context, windowId stays current instead.
  int previous = getCurrentWindow();
  makeWindowCurrent(windowId);
  // Only stores the colour in the context; it shows at the next clear of the colour buffer.
  glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
               static_cast<float>(b) / 255.0f, 0.0f);
  // The group's base+1 slot never holds a context on this platform, so there is no second
  // context of the model window to set.
  if (previous != windowId && windowHasContext(previous)) makeWindowCurrent(previous);
}

void drawLine2d(int x1, int y1, int x2, int y2) {
  glBegin(GL_LINES);
  glVertex2i(x1, y1);
  glVertex2i(x2, y2);
  glEnd();
}

void drawLine3f(const float from[3], const float to[3]) {
  glBegin(GL_LINES);
  glVertex3fv(from);
  glVertex3fv(to);
  glEnd();
}

void drawLine3d(const double from[3], const double to[3]) {
  glBegin(GL_LINES);
  glVertex3dv(from);
  glVertex3dv(to);
  glEnd();
}

namespace {
// The pen position shared by moveTo3d and lineTo3d. There is one for all windows, so a path should
// begin with moveTo3d rather than rely on where the last one ended.
double gPen[3] = {0.0, 0.0, 0.0};
}

void moveTo3d(double x, double y, double z) {
  gPen[0] = x;
  gPen[1] = y;
  gPen[2] = z;
}

void lineTo3d(double x, double y, double z) {
  // The segment is drawn before the pen moves, so calls chain: moveTo3d(0,0,0), lineTo3d(1,0,0),
  // lineTo3d(1,1,0) draws two segments that meet at (1,0,0).
  double to[3] = {x, y, z};
  drawLine3d(gPen, to);
  moveTo3d(x, y, z);
}

void setLineStipple(int on) {
  if (on) {
    // The bits are used from the lowest up, one per pixel at factor 1, so a line starts with four
    // pixels off, followed by four on.
    glLineStipple(1, 0xF0F0);
    glEnable(GL_LINE_STIPPLE);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
}

void setLineWidth(int width) { glLineWidth(static_cast<GLfloat>(width)); }

void fillRect(int x1, int y1, int x2, int y2) { glRecti(x1, y1, x2, y2); }

void drawRectOutline(int x1, int y1, int x2, int y2) {
  // The loop closes itself from the last corner to the first, so four corners give four sides.
  // Their order must go round the rectangle, or the sides would cross.
  glBegin(GL_LINE_LOOP);
  glVertex2i(x1, y1);
  glVertex2i(x1, y2);
  glVertex2i(x2, y2);
  glVertex2i(x2, y1);
  glEnd();
}

// ---------------------------------------------------------------- disks and arcs

namespace {

// The four quadrics, each made on first use: filled disk, disk outline, filled sector, arc.
enum QuadricKind { kFilledDisk, kDiskOutline, kFilledSector, kArc, kQuadricCount };
GLUquadric* gQuadrics[kQuadricCount] = {};

GLUquadric* quadric(QuadricKind kind) {
  // A slot stays null when GLU cannot make the object. The shape functions then draw nothing, and
  // the next use tries again.
  if (!gQuadrics[kind]) {
    gQuadrics[kind] = gluNewQuadric();
    if (gQuadrics[kind]) {
      bool filled = kind == kFilledDisk || kind == kFilledSector;
      // The silhouette style leaves out edges between coplanar faces, so a flat disk shows its rim
      // without the spokes that GLU_LINE would add.
      gluQuadricDrawStyle(gQuadrics[kind], filled ? GLU_FILL : GLU_SILHOUETTE);
    }
  }
  return gQuadrics[kind];
}

// Runs the drawing with the modelview set to a translation to (x, y, 0).
template <typename Draw>
void drawAt(int x, int y, Draw draw) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Drops the caller's view for the time of the drawing, so x and y are in the units of the
  // projection and the shape is neither rotated nor scaled. The pop brings the view back, while
  // the matrix mode stays on GL_MODELVIEW.
  glLoadIdentity();
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
  draw();
  glPopMatrix();
}

}  // namespace

void fillDisk(int x, int y, int r) {
  GLUquadric* q = quadric(kFilledDisk);
  if (!q) return;
  // 30 slices in one ring make the rim a polygon whose sides each span 12 degrees.
  drawAt(x, y, [&] { gluDisk(q, 0.0, r, 30, 1); });
}

void drawCircle(int x, int y, int r) {
  GLUquadric* q = quadric(kDiskOutline);
  if (!q) return;
  drawAt(x, y, [&] { gluDisk(q, 0.0, r, 30, 1); });
}

void fillSector(int x, int y, int r, float start, float sweep) {
  GLUquadric* q = quadric(kFilledSector);
  if (!q) return;
  // GLU measures these angles in degrees from the positive y axis towards positive x, not from the
  // x axis. A start of 0 with a sweep of 90 covers the quarter between +y and +x. The 30 slices
  // divide the sweep, not the full circle.
  drawAt(x, y, [&] { gluPartialDisk(q, 0.0, r, 30, 1, start, sweep); });
}

void drawArc(int x, int y, int r, float start, float sweep) {
  GLUquadric* q = quadric(kArc);
  if (!q) return;
  // Equal inner and outer radii shrink the ring to a curve, so the radial sides at both ends have
  // no length and only the arc shows.
  drawAt(x, y, [&] { gluPartialDisk(q, r, r, 30, 1, start, sweep); });
}

// ---------------------------------------------------------------- polygons

void fillPolygon2d(const int* x, const int* y, int n) {
  if (!x || !y || n <= 0) return;
  // OpenGL fills a GL_POLYGON reliably only when it is convex, with its points in order round the
  // edge. The same holds for the two 3D versions below.
  glBegin(GL_POLYGON);
  for (int i = 0; i < n; ++i) glVertex2i(x[i], y[i]);
  glEnd();
}

void fillPolygon3f(int n, const float (*points)[3]) {
  if (!points || n <= 0) return;
  glBegin(GL_POLYGON);
  for (int i = 0; i < n; ++i) glVertex3fv(points[i]);
  glEnd();
}

void fillPolygon3d(int n, const double (*points)[3]) {
  if (!points || n <= 0) return;
  glBegin(GL_POLYGON);
  for (int i = 0; i < n; ++i) glVertex3dv(points[i]);
  glEnd();
}

void drawPolygon3f(int n, const float (*points)[3]) {
  if (!points || n <= 0) return;
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i) glVertex3fv(points[i]);
  glEnd();
}

// ---------------------------------------------------------------- stipples and smoothing

int gStippleKind = 2;

namespace {

// The layout glPolygonStipple expects: 32 rows of 4 bytes, one bit per pixel.
struct StipplePattern {
  unsigned char bytes[128];
};

// A pattern repeating three bytes, with its fourth byte replaced (the repeat of three does
// not tile a 32-bit row evenly; the changed byte is the pattern's own).
StipplePattern repeatingPattern(unsigned char a, unsigned char b, unsigned char c,
                                unsigned char fourth) {
  StipplePattern pattern{};
  const unsigned char cycle[3] = {a, b, c};
  // The cycle runs on across row ends, so each row starts one byte further in it: row 0 begins a,
  // b, c and row 1 is b, c, a, b. Only row 0 has its last byte replaced below.
  for (int i = 0; i < 128; ++i) pattern.bytes[i] = cycle[i % 3];
  pattern.bytes[3] = fourth;
  return pattern;
}

StipplePattern checkerboardPattern() {
  StipplePattern pattern{};
  for (int row = 0; row < 32; ++row) {
    // 0xAA and 0x55 are each other's complement, so the set pixels shift by one from row to row.
    for (int i = 0; i < 4; ++i) pattern.bytes[row * 4 + i] = (row % 2 == 0) ? 0xAA : 0x55;
  }
  return pattern;
}

const StipplePattern kStipplePatterns[3] = {
    repeatingPattern(0xDB, 0x6D, 0xB6, 0xDA),  // about two thirds opaque
    checkerboardPattern(),                       // 50 %
    repeatingPattern(0x24, 0x92, 0x49, 0x25),  // about one third opaque
};

bool gLineSmoothingPrimed = false;

}  // namespace

const unsigned char* getStipplePattern(int kind) {
  // A kind out of range falls back to the checkerboard. The kinds count from 1, the table from 0.
  if (kind < 1 || kind > 3) kind = 2;
  return kStipplePatterns[kind - 1].bytes;
}

void setPolygonStipple(int on) {
  if (on) {
    // OpenGL copies the pattern now, so a later change of gStippleKind shows only after another
    // call with on set.
    glPolygonStipple(getStipplePattern(gStippleKind));
    glEnable(GL_POLYGON_STIPPLE);
  } else {
    glDisable(GL_POLYGON_STIPPLE);
  }
}

void setHalftoneStipple(int on) {
  if (on) {
    // Uses the checkerboard whatever gStippleKind says, and stipples lines to match, with every
    // other pixel set. Switching off also ends a stipple from setLineStipple or setPolygonStipple,
    // as they share the same OpenGL state.
    glPolygonStipple(getStipplePattern(2));
    glEnable(GL_POLYGON_STIPPLE);
    glLineStipple(1, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
  } else {
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
  }
}

void setLineAntialiasing(int on) {
  if (on) {
    // Line smoothing puts the pixel coverage into alpha, so it needs this blending to show.
    // Switching off below disables blending for other drawing in the context too.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    // Runs once per process, not once per context. That call leaves the current colour black, so
    // set the drawing colour after switching smoothing on.
    if (!gLineSmoothingPrimed) {
      gLineSmoothingPrimed = true;
      glColor3f(0.0f, 0.0f, 0.0f);
      glBegin(GL_LINE_STRIP);
      glVertex3f(0.0f, 0.0f, 0.0f);
      glVertex3f(0.0f, 0.0f, 0.0f);
      glEnd();
    }
  } else {
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
  }
}

int isLineAntialiasingSupported() { return 1; }

int hasRendererQuirk() { return 0; }

void beep() { platformBeep(); }

namespace {
ZoneTransparencyReset gZoneTransparencyReset = nullptr;
}

void setZoneTransparencyReset(ZoneTransparencyReset reset) { gZoneTransparencyReset = reset; }

void resetTransparency() {
  // The hook is optional; with none set, the rest of the reset still runs.
  if (gZoneTransparencyReset) gZoneTransparencyReset();
  gStippleKind = 2;
  initMenu(12, 0);
  applyLightingAllWindows();
  setDisplayListRebuild(gMainWindowId, 1);
}

// ---------------------------------------------------------------- lighting

LightingSettings gLighting;

void lightDirectionInEyeSpace(float azimuth, float inclination, float position[4]) {
  // Example: azimuth 0 and inclination 0 give x = 0, y = -1, z = 0, hence (0, 0, 1), a light from
  // the viewer's side. Azimuth 90 gives (1, 0, 0), from the right, and inclination 90 gives (0, 1,
  // 0), from above.
  const double toRadians = M_PI / 180.0;
  double a = azimuth * toRadians;
  double i = inclination * toRadians;
  double x = std::cos(i) * std::sin(a);
  double y = -std::cos(i) * std::cos(a);
  double z = std::sin(i);
  position[0] = static_cast<float>(x);
  // The angles are worked out with z up, while eye space has y up and looks along -z. So z becomes
  // the second component and -y the third.
  position[1] = static_cast<float>(z);
  position[2] = static_cast<float>(-y);
  // A fourth component of 0 makes this a direction, as of a light infinitely far away, rather than
  // a point.
  position[3] = 0.0f;
}

void setLightPosition(int light, float azimuth, float inclination) {
  if (light != 1 && light != 2) return;
  float position[4];
  lightDirectionInEyeSpace(azimuth, inclination, position);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // OpenGL transforms a light position by the modelview matrix in force at the call. With the
  // identity the light stays fixed to the eye and does not turn with the model.
  glLoadIdentity();
  glLightfv(light == 1 ? GL_LIGHT0 : GL_LIGHT1, GL_POSITION, position);
  glPopMatrix();
}

void setAmbientLight(float level) {
  const float ambient[4] = {level, level, level, 0.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void setSpecular(float level) {
  const float specular[4] = {level, level, level, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

void setLightIntensity(int light, float level) {
  if (light != 1 && light != 2) return;
  const float diffuse[4] = {level, level, level, 0.0f};
  glLightfv(light == 1 ? GL_LIGHT0 : GL_LIGHT1, GL_DIFFUSE, diffuse);
}

int isLightingEnabled() { return glIsEnabled(GL_LIGHTING) ? 1 : 0; }

namespace {

// The set-up of setupLighting in the current context; faces names the faces that get the
// shininess.
void applyLighting(GLenum shininessFaces) {
  setAmbientLight(gLighting.ambience);
  setSpecular(gLighting.specularity);
  setLightPosition(1, gLighting.lightAzimuth, gLighting.lightInclination);
  setLightIntensity(1, gLighting.light1Intensity);
  glMaterialf(shininessFaces, GL_SHININESS, gLighting.shininess);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  // Lets glColor drive the ambient and diffuse material, so colours set with setColorRgb still
  // count under lighting. The specular part keeps the value set above.
  glEnable(GL_COLOR_MATERIAL);
  if (gLighting.light2On) {
    setLightPosition(2, gLighting.light2Azimuth, gLighting.light2Inclination);
    setLightIntensity(2, gLighting.light2Intensity);
    glEnable(GL_LIGHT1);
  } else if (glIsEnabled(GL_LIGHT1)) {
    // A context keeps its lights between calls, so a second light from earlier settings must be
    // switched off explicitly.
    glDisable(GL_LIGHT1);
  }
}

}  // namespace

void setLightingEnabled(int on, int windowId) {
  // The window stays current afterwards. Only the switches change here; positions and intensities
  // remain as setupLighting last left them in that context.
  makeWindowCurrentUnlessCurrent(windowId);
  if (on) {
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
}

void setupLighting(int windowId) {
  makeWindowCurrentUnlessCurrent(windowId);
  applyLighting(GL_FRONT_AND_BACK);
}

void applyLightingAllWindows() {
  for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
    // A window without a context is passed over, but the walk goes on to the windows after it.
    if (windowHasContext(id)) setupLighting(id);
  }
  // setupLighting leaves its window current, so the main window is selected at the end, whichever
  // window was current before the call.
  if (getCurrentWindow() != gMainWindowId && windowHasContext(gMainWindowId)) {
    makeWindowCurrent(gMainWindowId);
  }
}

void resetLighting() {
  // The defaults must be in place before the windows are set up again, since applyLighting reads
  // gLighting.
  gLighting = LightingSettings();
  initMenu(11, 0);
  applyLightingAllWindows();
}

// Switches no window: the caller must have made the target context current.
void setupPrintLighting() { applyLighting(GL_FRONT); }

// ---------------------------------------------------------------- bitmap fonts

BitmapFontSet gFonts;

namespace {

// Sizes are in tenths of a point, so 100 means 10 points. Font numbers start at 1 and number n is
// row n - 1, so moving a row changes the font its callers get.
const FontTableEntry kFontTable[kFontCount] = {
    {"Arial", 1, 100, 80},            // 1
    {"Courier New", 0, 240, 200},     // 2
    {"Arial", 3, 100, 80},            // 3
    {"Arial", 1, 120, 100},           // 4: message box
    {"Arial", 1, 80, 80},             // 5
    {"Arial", 1, 120, 100},           // 6
    {"Arial", 3, 80, 80},             // 7
    {"Arial", 3, 120, 100},           // 8
    {"Arial", 3, 240, 200},           // 9
    {"Arial", 1, 120, 100},           // 10
    {"Arial", 1, 140, 120},           // 11
    {"Arial", 1, 240, 200},           // 12: banner logo
    {"Times New Roman", 0, 240, 200}, // 13
};

// Windows' logical resolution, which the sizes of the font table were chosen for.
constexpr double kLogicalDpi = 96.0;

// Faces already reported missing, so that a missing font is said once per face and style.
std::string gReportedFonts;
// Table fonts that could not be made since the last reset: not tried again on every use.
bool gFontFailed[kFontCount] = {};

void reportMissingFont(const char* face, int style, const std::string& why) {
  // The bars on both sides keep one key from matching inside another: without them "Arial/1" would
  // be found in "Arial/13".
  std::string key = std::string("|") + face + "/" + std::to_string(style) + "|";
  if (gReportedFonts.find(key) != std::string::npos) return;
  gReportedFonts += key;
  const std::string text = "text font \"" + std::string(face) + "\" cannot be loaded: " + why;
  platformWriteProgramLine(text);
  logLine(("quarry: " + text).c_str());
  setErrorText("quarry: %s", text.c_str());
}

const PlatformFont* currentFont() {
  // The result is null when no valid number is selected and also when the selected font has not
  // been made; the measuring functions pass it on as it is.
  if (gFonts.currentFont < 1 || gFonts.currentFont > kFontCount) return nullptr;
  return gFonts.fonts[gFonts.currentFont - 1];
}

}  // namespace

const FontTableEntry& getFontTableEntry(int index) {
  // Falls back to the first row, because a reference must always refer to some entry.
  if (index < 0 || index >= kFontCount) index = 0;
  return kFontTable[index];
}

int chooseLargeFontSet(int large, int screenHeight) {
  // -1 chooses by screen height: 768 still gives the small set, 1080 the large one. Values from
  // kPictureFontSet up mean the picture set, and others that are not 0 the large one.
  if (large == -1) return screenHeight > 768 ? 1 : 0;
  if (large >= kPictureFontSet) return kPictureFontSet;
  return large != 0 ? 1 : 0;
}

int fontPixelHeight(int tenthsOfPoint, double dpi) {
  // Cuts to whole tenths of a pixel first and rounds to pixels after. At 96 dpi, 100 gives 133 and
  // then 13 pixels, while 80 gives 106 and then 11. The sign of the size is ignored.
  int tenthsOfPixel = static_cast<int>(std::fabs(tenthsOfPoint) * dpi / 72.0);
  return static_cast<int>(std::lround(tenthsOfPixel / 10.0));
}

PlatformFont* createScaledFont(const char* face, int heightTenths, int widthTenths, int style,
                               int logical) {
  if (!face) return nullptr;
  double dpi = kLogicalDpi;
  (void)logical;  // the display's own resolution is not known reliably; both use 96
  int pixelHeight = fontPixelHeight(heightTenths, dpi);
  std::string error;
  // Width 0 asks for the face's natural width. When the caller wants a width of its own, this font
  // serves only to measure the average character and is replaced below.
  PlatformFont* font = platformCreateFont(face, style, pixelHeight, 0, &error);
  if (font && widthTenths != 0) {
    // The width scales the face's average character width by width / height.
    int average = platformFontAverageWidth(font);
    int tenthsX = static_cast<int>(std::fabs(widthTenths) * dpi / 72.0);
    int tenthsY = static_cast<int>(std::fabs(heightTenths) * dpi / 72.0);
    platformDestroyFont(font);
    font = nullptr;
    if (average > 0 && tenthsY > 0) {
      // Example with height 100, width 50 and an average of 6 pixels: tenthsX is 66 and tenthsY
      // 133, so wanted is 3. With a pixel height of 13 the width becomes 13 * 3 / 6 = 6.5, rounded
      // to 7.
      long wanted = std::lround(static_cast<double>(tenthsX) * average / tenthsY);
      int pixelWidth = static_cast<int>(std::lround(static_cast<double>(pixelHeight) *
                                                    static_cast<double>(wanted) / average));
      // 0 would ask for the natural width again, so a very narrow request is held at 1.
      if (pixelWidth < 1) pixelWidth = 1;
      font = platformCreateFont(face, style, pixelHeight, pixelWidth, &error);
    }
  }
  if (!font) reportMissingFont(face, style, error);
  return font;
}

void deleteFonts() {
  for (int i = 0; i < kFontCount; ++i) {
    platformDestroyFont(gFonts.fonts[i]);
    gFonts.fonts[i] = nullptr;
    // Forgetting the failure gives the font a new try. currentFont is kept, but drawGlText makes
    // no font itself, so selectFont must be called again before text appears.
    gFontFailed[i] = false;
  }
}

void resetFonts(int large) {
  // On the first call there is nothing to destroy, so the slots are only cleared; later calls free
  // the fonts made so far.
  if (gFonts.firstUse) {
    gFonts.firstUse = false;
    for (int i = 0; i < kFontCount; ++i) {
      gFonts.fonts[i] = nullptr;
      gFontFailed[i] = false;
    }
  } else {
    deleteFonts();
  }
  // The display is asked for its height only when the choice is automatic, as the other cases
  // ignore it.
  gFonts.largeSet = chooseLargeFontSet(large, large == -1 ? platformDisplayHeight() : 0);
}

namespace {

// A table row's size in tenths of a point in the large or the small set.
int tableFontSize(const FontTableEntry& entry, int largeSet) {
  // A picture more than 2000 pixels wide is about twice a screen's width: its texts keep
  // their share of it at twice the screen's sizes.
  if (largeSet == kPictureFontSet) return 2 * entry.largeSize;
  return largeSet ? entry.largeSize : entry.smallSize;
}

// Makes the platform font of table row index unless it exists or failed already.
void makeTableFont(int index) {
  if (gFonts.fonts[index] || gFontFailed[index]) return;
  const FontTableEntry& entry = kFontTable[index];
  gFonts.fonts[index] = createScaledFont(entry.face, tableFontSize(entry, gFonts.largeSet), 0, entry.style, 1);
  gFontFailed[index] = gFonts.fonts[index] == nullptr;
}

}  // namespace

void prepareTableFonts() {
  // Chooses the set by itself instead of reading gFonts.largeSet, so it does not depend on
  // resetFonts having run. The sizes agree with later use when resetFonts is called with -1.
  const int largeSet = chooseLargeFontSet(-1, platformDisplayHeight());
  std::vector<PlatformFontRequest> requests;
  // What createScaledFont asks the platform for, for each row.
  for (const FontTableEntry& entry : kFontTable)
    requests.push_back({entry.face, entry.style, fontPixelHeight(tableFontSize(entry, largeSet), kLogicalDpi), 0});
  platformPrepareFonts(requests);
}

void createFont(int index) {
  if (index < 0 || index >= kFontCount) return;
  makeTableFont(index);
}

void selectFont(int fontNumber) {
  if (fontNumber < 1 || fontNumber > kFontCount) return;
  // The number becomes current even when the font could not be made; drawGlText then draws nothing
  // instead of using the font selected before.
  createFont(fontNumber - 1);
  gFonts.currentFont = fontNumber;
}

void drawGlText(const std::string& text, float x, float y) {
  if (gFonts.currentFont < 1 || gFonts.currentFont > kFontCount) return;
  int index = gFonts.currentFont - 1;
  if (!gFonts.fonts[index]) return;
  // The position passes through the current matrices. If it falls outside the view volume the
  // raster position becomes invalid, and glBitmap then draws nothing.
  glRasterPos2f(x, y);
  // The font's glyph texture draws the text; glBitmap itself only where the texture cannot
  // stand in for it (a selection pass, a list being compiled).
  if (platformFontDrawText(gFonts.fonts[index], text)) return;
  platformFontDrawBitmaps(gFonts.fonts[index], text);
}

// The font argument is ignored: the width is that of the font last chosen with selectFont, so
// select it before measuring.
int getTextWidth(int /*font*/, const std::string& text) {
  return platformFontTextWidth(currentFont(), text);
}

int measureTextInFont(int fontNumber, const std::string& text) {
  if (fontNumber < 1 || fontNumber > kFontCount) return 0;
  int index = fontNumber - 1;
  // Makes the font when needed but leaves currentFont alone, so measuring in one font does not
  // disturb drawing in another.
  makeTableFont(index);
  return platformFontTextWidth(gFonts.fonts[index], text);
}

int getTextHeight() { return platformFontHeight(currentFont()); }

void getTextAscentDescent(int* ascent, int* descent) {
  // Either pointer may be null when the caller wants just one of the two values.
  if (ascent) *ascent = platformFontAscent(currentFont());
  if (descent) *descent = platformFontDescent(currentFont());
}
