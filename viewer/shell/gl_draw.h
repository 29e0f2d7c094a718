// GL drawing primitives, lighting and bitmap text of the viewer.
//
// Thin wrappers that every drawing routine of the viewer uses: colours as 0-255 integers,
// 2D and 3D lines and polygons, disks and arcs for 2D overlays, polygon and line stipples
// for transparency, line anti-aliasing, the beep; the lighting of a model window from the
// lighting settings (vue keywords lightazim, lightinclin, light1intens, light2, light2azim,
// light2inclin, ambience, specularity, gouraudshading); and the thirteen numbered bitmap
// fonts with which every text of the menus, overlays and messages is drawn.
//
// Everything draws in the current GL context; the 2D operations assume an overlay
// projection of screen-like units. A font made in one window draws in all: its glyph
// texture is made once for every group of contexts that share textures. Main thread only.
#pragma once

#include <string>

struct PlatformFont;

// ---------------------------------------------------------------- colours and lines

// glColor3f of r/255, g/255, b/255.
void setColorRgb(int r, int g, int b);
// The clear colour (0-255 components) of window id; the window that was current is made
// current again.
void setBackgroundColor(int windowId, int r, int g, int b);

// One line between two integer points.
void drawLine2d(int x1, int y1, int x2, int y2);
// One line between two 3D points.
void drawLine3f(const float from[3], const float to[3]);
void drawLine3d(const double from[3], const double to[3]);
// Pen move; line from the pen to the point, which becomes the pen.
void moveTo3d(double x, double y, double z);
void lineTo3d(double x, double y, double z);

// Dashed lines (factor 1, pattern 0xF0F0) when on, else solid.
void setLineStipple(int on);
// glLineWidth.
void setLineWidth(int width);

// Filled rectangle (glRecti) and its outline (line loop x1,y1 x1,y2 x2,y2 x2,y1).
void fillRect(int x1, int y1, int x2, int y2);
void drawRectOutline(int x1, int y1, int x2, int y2);
// Disk and circle of radius r around (x, y): GLU quadrics of 30 slices and 1 loop, drawn
// with the modelview set to a translation to (x, y, 0) (and restored afterwards).
void fillDisk(int x, int y, int r);
void drawCircle(int x, int y, int r);
// Filled sector 0..r and arc at r, from start through sweep degrees (GLU partial disk).
void fillSector(int x, int y, int r, float start, float sweep);
void drawArc(int x, int y, int r, float start, float sweep);

// Filled polygon of n integer points.
void fillPolygon2d(const int* x, const int* y, int n);
// Filled polygons and a line loop of n 3D points.
void fillPolygon3f(int n, const float (*points)[3]);
void fillPolygon3d(int n, const double (*points)[3]);
void drawPolygon3f(int n, const float (*points)[3]);

// ---------------------------------------------------------------- stipples and smoothing

// Polygon stipple kind (vue keyword translevel): 1 about two thirds opaque, 2 a 50 %
// checkerboard, 3 about one third opaque. Starts at 2.
extern int gStippleKind;
// The 32 x 32 pattern (128 bytes) of stipple kind 1..3; other kinds give kind 2's.
const unsigned char* getStipplePattern(int kind);
// Polygon stipple with the pattern of gStippleKind on, or off.
void setPolygonStipple(int on);
// Kind 2's polygon stipple together with the line stipple 0xAAAA (factor 1), or both off.
void setHalftoneStipple(int on);
// Line smoothing with alpha blending, or off. The first time on, a degenerate black line
// strip is drawn, which primes the renderer's smoothing.
void setLineAntialiasing(int on);
// Sets every zone's transparency switch off and its colour-transparency switch on
// (transzone, transcolor); installed by the owner of the faces-model display settings.
using ZoneTransparencyReset = void (*)();
void setZoneTransparencyReset(ZoneTransparencyReset reset);
// Transparency back to its defaults: the zones' switches (through the installed reset),
// stipple kind 2, the TRANSPARENCY menu rebuilt, the lighting of every window set up again
// and the main window's display list marked for rebuilding.
void resetTransparency();
// Always 1 on this platform.
int isLineAntialiasingSupported();
// Renderer-quirk query: false on this platform.
int hasRendererQuirk();
// The system beep, sounded before every refusal and error message.
void beep();

// ---------------------------------------------------------------- lighting

// The lighting settings, named by their vue keywords; defaults by resetLighting.
struct LightingSettings {
  float lightAzimuth = 0.0f;        // lightazim: light 1 direction, degrees
  float lightInclination = 0.0f;    // lightinclin
  float light1Intensity = 1.0f;     // light1intens
  int light2On = 0;                 // light2
  float light2Azimuth = 0.0f;       // light2azim
  float light2Inclination = 0.0f;   // light2inclin
  float light2Intensity = 1.0f;
  float ambience = 0.0f;            // ambience
  float specularity = 0.5f;         // specularity
  int gouraudShading = 1;           // gouraudshading
  float shininess = 50.0f;          // fixed
};
extern LightingSettings gLighting;

// Direction of a light: x = cos(i) sin(a), y = -cos(i) cos(a), z = sin(i) with the azimuth
// a from the negative y axis toward positive x and the inclination i up from the horizontal
// (degrees), turned into eye space: (x, z, -y, 0).
void lightDirectionInEyeSpace(float azimuth, float inclination, float position[4]);
// Sets GL_LIGHT0 (light 1) or GL_LIGHT1 (light 2) to the direction, fixed relative to the
// eye (set with an identity modelview). Other light numbers do nothing.
void setLightPosition(int light, float azimuth, float inclination);
// Light-model ambient (a, a, a, 0).
void setAmbientLight(float level);
// Specular material (s, s, s, 1) of front and back faces.
void setSpecular(float level);
// Diffuse colour (d, d, d, 0) of light 1 or 2.
void setLightIntensity(int light, float level);
// Makes window id current unless it is, then enables or disables GL_LIGHTING and
// GL_COLOR_MATERIAL together. Id -1: the current context.
void setLightingEnabled(int on, int windowId);
// Whether GL_LIGHTING is on in the current context.
int isLightingEnabled();
// The lighting set-up of a model window from gLighting (id -1: the current context).
void setupLighting(int windowId);
// setupLighting for every model window; the main model window is current afterwards.
void applyLightingAllWindows();
// The default lighting settings, the LIGHTING menu rebuilt, every window set up again.
void resetLighting();
// The same set-up in the current (off-screen print) context, with shininess on the front
// faces only.
void setupPrintLighting();

// ---------------------------------------------------------------- bitmap fonts

// One row of the font table: face, style bits (1 bold, 2 italic), size in tenths of a point
// for the large and the small set.
struct FontTableEntry {
  const char* face;
  int style;
  int largeSize;
  int smallSize;
};
constexpr int kFontCount = 13;
// Row index (0..12) of the table; font number n is row n - 1.
const FontTableEntry& getFontTableEntry(int index);

// The bitmap fonts: which set is in use, the current font and per font its platform font.
struct BitmapFontSet {
  int largeSet = 1;
  int currentFont = 0;          // 1..13, 0 before any selection
  bool firstUse = true;
  PlatformFont* fonts[kFontCount] = {};
};
extern BitmapFontSet gFonts;

// The set of pictures drawn more than 2000 pixels wide: the large set at twice its sizes.
constexpr int kPictureFontSet = 2;
// The set for the argument of resetFonts: 2 (kPictureFontSet), 1 (large) or 0 (small) decide;
// -1 chooses the large set when the screen's vertical resolution exceeds 768 pixels.
int chooseLargeFontSet(int large, int screenHeight);
// Em height in pixels of a font of the given size in tenths of a point at dpi dots per inch:
// the point size in tenths of pixels, truncated, then divided by 10 and rounded.
int fontPixelHeight(int tenthsOfPoint, double dpi);

// Empties the font slots (deleting the fonts made so far) and chooses the set: large 2, 1,
// 0, or -1 by the screen's resolution.
void resetFonts(int large);
// Has every font of the table in the set resetFonts(-1) would choose made ahead, on a thread
// of its own, so that the first texts of the menus and the banner find them made.
void prepareTableFonts();
// Makes font index 0..12 of the table in the current set (its glyph texture is made when it
// first draws in a context). A font that cannot be made leaves an
// empty slot (text in it draws nothing and measures 0) and a message on standard error and
// in the log naming the missing face.
void createFont(int index);
// Makes font n (1..13) current, creating it first when it does not exist. Other numbers are
// ignored.
void selectFont(int fontNumber);
// Deletes every font made so far and empties its slot.
void deleteFonts();
// A platform font of the face at height and width in tenths of a point (width 0: the
// face's own proportions), style bits (1 bold, 2 italic); with logical set at the logical
// 96 dots per inch, else at the display's. Null when the face cannot be had.
PlatformFont* createScaledFont(const char* face, int heightTenths, int widthTenths, int style,
                               int logical);
// Draws the text in the current font at raster position (x, y) as glBitmap draws it glyph by
// glyph: from the font's glyph texture, or with glBitmap itself where the texture cannot
// stand in (a selection pass, a display list being compiled).
void drawGlText(const std::string& text, float x, float y);
// Width of the text in pixels in the current font (the font argument is not used; kept for
// the callers' sake). 0 without a current font.
int getTextWidth(int font, const std::string& text);
// Width of the text in font n (1..13), made when needed (no GL context is needed) and
// without changing the current font; 0 when the font cannot be had.
int measureTextInFont(int fontNumber, const std::string& text);
// Line height (ascent + descent) of the current font in pixels; 0 without one.
int getTextHeight();
// Ascent and descent of the current font in pixels (0 without one).
void getTextAscentDescent(int* ascent, int* descent);
