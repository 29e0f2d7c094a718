// GL drawing helpers drawn into an off-screen target and read back: colours, lights,
// stipples, disks, and bitmap text whose width matches its pixels.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/offscreen.h"
#include "viewer/shell/gl_draw.h"
#include "support/offscreen_target.h"

namespace {

// Draws with the gl_draw helpers into an off-screen target and checks either the pixels read back
// or the GL state the helpers leave behind. The projection makes one unit one pixel, so the
// coordinates passed to a helper can be compared directly with pixel positions. Each test gets a
// target of its own, so GL state does not carry over, but gLighting and gStippleKind belong to the
// process, and tests that change them put them back.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// One off-screen target per test, current, with a pixel projection (one unit per pixel).
class GlDrawTest : public ::testing::Test {
protected:
  // glOrtho multiplies the current matrix, so the identity is loaded first. The matrix mode is
  // left at modelview because some tests then rotate or translate without choosing a mode.
  void SetUp() override {
    ASSERT_TRUE(testsupport::openOffscreenTarget(target_, kWidth, kHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    resetFonts(1);
  }
  // Fonts are reset before the target goes, since GL objects such as display lists can only be
  // deleted while their context is current.
  void TearDown() override {
    resetFonts(1);
    target_.reset();
  }
  std::vector<unsigned char> readAll() {
    std::vector<unsigned char> rgba;
    readOffscreenPixels(target_.get(), 0, 0, kWidth, kHeight, &rgba);
    return rgba;
  }
  // Four bytes for each pixel, row 0 at the bottom as in GL: pixel (15, 15) starts at byte (15 x
  // 320 + 15) x 4 = 19260. The pointer leads into the caller's vector and is valid only as long as
  // that is.
  static const unsigned char* at(const std::vector<unsigned char>& rgba, int x, int y) {
    return &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
  }

  testsupport::OffscreenTargetPtr target_;
};

}  // namespace

TEST_F(GlDrawTest, ColoursAreComponentsOverTwoHundredFiftyFive) {
  setColorRgb(255, 128, 0);
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_NEAR(color[0], 1.0, 1e-6);
  // 128 / 255 is 0.50196; dividing by 256 would give 0.5 and fail the tolerance.
  EXPECT_NEAR(color[1], 0.50196, 1e-5);
  EXPECT_NEAR(color[2], 0.0, 1e-6);
  fillRect(10, 10, 20, 20);
  std::vector<unsigned char> rgba = readAll();
  EXPECT_EQ(at(rgba, 15, 15)[0], 255);
  EXPECT_EQ(at(rgba, 15, 15)[1], 128);
  EXPECT_EQ(at(rgba, 15, 15)[2], 0);
  EXPECT_EQ(at(rgba, 25, 15)[0], 0) << "outside the rectangle";
}

TEST_F(GlDrawTest, LightOneAtAzimuthZeroShinesFromTheViewer) {
  // A rotated modelview must not matter: the light is fixed relative to the eye.
  glRotatef(40.0f, 1.0f, 1.0f, 0.0f);
  setLightPosition(1, 0.0f, 0.0f);
  GLfloat position[4];
  // GL stores a light's position in eye coordinates, after applying the modelview current at the
  // time of the call. The fourth component 0 makes it a direction, and (0, 0, 1) points from the
  // scene towards the viewer.
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  EXPECT_NEAR(position[0], 0.0, 1e-6);
  EXPECT_NEAR(position[1], 0.0, 1e-6);
  EXPECT_NEAR(position[2], 1.0, 1e-6);
  EXPECT_NEAR(position[3], 0.0, 1e-6);
  GLfloat matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  // The rotation by 40 degrees about (1, 1, 0) leaves about 0.88 in the first element, so a 1 here
  // would mean an identity matrix left behind by the helper.
  EXPECT_NE(matrix[0], 1.0f) << "the caller's modelview must be restored";
}

TEST_F(GlDrawTest, SetupLightingFollowsTheSettings) {
  // The checks in this test are EXPECTs, which do not return early, so the lines at the end that
  // restore the settings are reached even after a failure.
  LightingSettings saved = gLighting;
  gLighting = LightingSettings();
  // Ambience, specularity and intensity get different values, so a mix-up between them would show.
  // They are exact binary fractions and survive the trip through GL unchanged.
  gLighting.ambience = 0.25f;
  gLighting.specularity = 0.75f;
  gLighting.light1Intensity = 0.5f;
  glDisable(GL_LIGHT1);
  setupLighting(-1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "light 2 off leaves GL_LIGHT1 off";
  GLfloat value[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, value);
  EXPECT_FLOAT_EQ(value[0], 0.25f);
  EXPECT_FLOAT_EQ(value[3], 0.0f);
  glGetMaterialfv(GL_BACK, GL_SPECULAR, value);
  EXPECT_FLOAT_EQ(value[1], 0.75f);
  EXPECT_FLOAT_EQ(value[3], 1.0f);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, value);
  EXPECT_FLOAT_EQ(value[2], 0.5f);
  glGetMaterialfv(GL_BACK, GL_SHININESS, value);
  EXPECT_FLOAT_EQ(value[0], 50.0f);

  gLighting.light2On = 1;
  gLighting.light2Azimuth = 90.0f;
  gLighting.light2Intensity = 0.3f;
  setupLighting(-1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  glGetLightfv(GL_LIGHT1, GL_POSITION, value);
  EXPECT_NEAR(value[0], 1.0, 1e-6) << "light 2 from the right";
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, value);
  EXPECT_FLOAT_EQ(value[0], 0.3f);
  // Light 2 is enabled at this point, so setupLighting has to disable it explicitly; merely not
  // enabling it would leave it on.
  gLighting.light2On = 0;
  setupLighting(-1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "light 2 switched off again";

  setLightingEnabled(0, -1);
  EXPECT_FALSE(isLightingEnabled());
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  setLightingEnabled(1, -1);
  EXPECT_TRUE(isLightingEnabled());

  // Print lighting puts the shininess on the front faces only.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5.0f);
  setupPrintLighting();
  glGetMaterialfv(GL_FRONT, GL_SHININESS, value);
  EXPECT_FLOAT_EQ(value[0], 50.0f);
  glGetMaterialfv(GL_BACK, GL_SHININESS, value);
  EXPECT_FLOAT_EQ(value[0], 5.0f);
  gLighting = saved;
  setLightingEnabled(0, -1);
}

TEST_F(GlDrawTest, PolygonStippleDrawsThePatternOfTheKind) {
  int saved = gStippleKind;
  for (int kind = 1; kind <= 3; ++kind) {
    glClear(GL_COLOR_BUFFER_BIT);
    gStippleKind = kind;
    setPolygonStipple(1);
    setColorRgb(255, 255, 255);
    fillRect(0, 0, 64, 64);
    setPolygonStipple(0);
    std::vector<unsigned char> rgba = readAll();
    const unsigned char* pattern = getStipplePattern(kind);
    int mismatches = 0;
    // GL anchors its 32 x 32 stipple to the window, so this square holds four copies. A row takes
    // 4 bytes with the leftmost pixel in the highest bit: for x = 9 that is byte 1, bit 6. Row 0
    // of the pattern is the bottom row.
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        int row = y % 32, column = x % 32;
        bool bit = (pattern[row * 4 + column / 8] >> (7 - column % 8)) & 1;
        if ((at(rgba, x, y)[0] > 128) != bit) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << "kind " << kind << " drew another pattern";
  }
  // Stipple off: solid.
  glClear(GL_COLOR_BUFFER_BIT);
  // With the stipple off, two neighbouring pixels must both be lit, so that a pattern still active
  // with every other pixel set would show.
  fillRect(0, 0, 8, 8);
  std::vector<unsigned char> solid = readAll();
  EXPECT_EQ(at(solid, 0, 0)[0], 255);
  EXPECT_EQ(at(solid, 1, 0)[0], 255);
  gStippleKind = saved;
}

TEST_F(GlDrawTest, HalftoneAndLineStipplesSwitchTogether) {
  setHalftoneStipple(1);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
  GLint pattern = 0;
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  // Bits 1 and 0 in turn: every other step along the line is drawn. The line pattern below,
  // 0xF0F0, has runs of four instead, so the two switches must each load their own pattern.
  EXPECT_EQ(pattern, 0xAAAA);
  setHalftoneStipple(0);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  setLineStipple(1);
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  EXPECT_EQ(pattern, 0xF0F0);
  EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
  setLineStipple(0);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  setLineAntialiasing(1);
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  // Line smoothing puts the coverage into alpha, which has no visible effect without blending, so
  // the two are switched together.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  setLineAntialiasing(0);
  EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GlDrawTest, DisksAndCirclesAreCentredOnTheirPoint) {
  glTranslatef(50.0f, 0.0f, 0.0f);  // the disk replaces the modelview while it draws
  setColorRgb(0, 0, 255);
  fillDisk(100, 100, 20);
  setColorRgb(0, 255, 0);
  drawCircle(200, 100, 30);
  fillSector(100, 40, 20, 0.0f, 90.0f);
  std::vector<unsigned char> rgba = readAll();
  // Had the translation by 50 been applied, the disk would be centred on x = 150 and this pixel
  // would be black. The points at 17 and 23 from the centre leave 3 pixels on either side of the
  // radius for the polygon that stands in for a circle.
  EXPECT_EQ(at(rgba, 100, 100)[2], 255) << "disk centre";
  EXPECT_EQ(at(rgba, 100, 117)[2], 255) << "inside the radius";
  EXPECT_EQ(at(rgba, 100, 123)[2], 0) << "outside the radius";
  EXPECT_EQ(at(rgba, 200, 100)[1], 0) << "a circle is not filled";
  int ring = 0;
  // The outline crosses this row at 200 + 30 = 230. It is a thin line that may fall on a
  // neighbouring pixel, so one lit pixel in the range is enough.
  for (int x = 226; x <= 232; ++x) ring += at(rgba, x, 100)[1] > 0 ? 1 : 0;
  EXPECT_GT(ring, 0) << "the circle passes near x = 230";
  // The sector from 0 through 90 degrees (GLU's angles run clockwise from +y).
  EXPECT_EQ(at(rgba, 107, 47)[1], 255) << "inside the quarter";
  EXPECT_EQ(at(rgba, 93, 33)[1], 0) << "the opposite quarter stays empty";
  GLfloat matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  // GL matrices are stored by columns, so element 12 is the X translation.
  EXPECT_FLOAT_EQ(matrix[12], 50.0f) << "the caller's modelview is restored";
}

TEST_F(GlDrawTest, TextWidthMatchesTheDrawnPixels) {
  for (int font : {1, 4, 5, 12, 13}) {
    glClear(GL_COLOR_BUFFER_BIT);
    selectFont(font);
    const std::string text = "Depth 1250 m";
    setColorRgb(255, 255, 255);
    drawGlText(text, 10.0f, 60.0f);
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    int width = getTextWidth(font, text);
    // Drawing text moves the raster position on by the advance of each character, so it must end
    // at the start plus the measured width.
    EXPECT_EQ(static_cast<int>(raster[0]), 10 + width) << "font " << font;
    std::vector<unsigned char> rgba = readAll();
    // The limits start out crossed, so the first lit pixel sets all four. If nothing is lit, right
    // stays at -1, which the ASSERT below catches before the limits are compared.
    int left = kWidth, right = -1, top = -1, bottom = kHeight;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (at(rgba, x, y)[0] > 128) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::max(top, y);
          bottom = std::min(bottom, y);
        }
      }
    }
    ASSERT_GE(right, 0) << "font " << font << " drew nothing";
    EXPECT_NEAR(left, 10, 3) << "font " << font;
    // right is the last lit column, so the ink ends at right + 1. The tolerance allows for the
    // empty columns that a glyph may have within its advance.
    EXPECT_NEAR(right + 1, 10 + width, 4) << "font " << font << ": ink ends at " << right;
    int ascent = 0, descent = 0;
    getTextAscentDescent(&ascent, &descent);
    // The baseline is at y = 60, so ink may fill the rows from 60 - descent up to 60 + ascent - 1.
    EXPECT_LT(top, 60 + ascent) << "font " << font;
    EXPECT_GE(bottom, 60 - descent) << "font " << font;
    EXPECT_EQ(getTextHeight(), ascent + descent);
  }
}

TEST_F(GlDrawTest, FontsMeasuredBeforeAContextDrawOnceOneIsCurrent) {
  // Measure with no context current (metrics only), then draw: the lists are built late.
  OffscreenTarget* target = target_.get();
  // release() gives up ownership, so the target is destroyed once here and not a second time by
  // the smart pointer.
  destroyOffscreenTarget(target_.release());
  (void)target;
  resetFonts(1);
  selectFont(4);
  int width = getTextWidth(4, "Please  wait...");
  EXPECT_GT(width, 0);
  std::string error;
  target_.reset(createOffscreenTarget(kWidth, kHeight, false, &error));
  ASSERT_TRUE(target_ && makeOffscreenCurrent(target_.get())) << error;
  // A new context starts with identity matrices, so this needs no glLoadIdentity. It goes into the
  // modelview, GL's default matrix mode, which places the text just as well.
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  setColorRgb(255, 255, 255);
  drawGlText("Please  wait...", 5.0f, 100.0f);
  GLfloat raster[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  EXPECT_EQ(static_cast<int>(raster[0]), 5 + width);
  int ink = 0;
  const std::vector<unsigned char> rgba = readAll();
  // The rows around the baseline at 100 and the columns of the measured width are searched, so
  // text drawn somewhere else does not count.
  for (int y = 90; y < 120; ++y) {
    for (int x = 5; x < 5 + width; ++x) ink += at(rgba, x, y)[0] > 128 ? 1 : 0;
  }
  EXPECT_GT(ink, 50) << "the text is drawn";
}

// Text compiled into a display list cannot come from the glyph texture (the raster position
// is not known until the list runs): its glBitmap calls are compiled, and the list draws
// what the texture draws directly.
TEST_F(GlDrawTest, TextCompiledIntoAListDrawsWhatTheTextureDraws) {
  selectFont(4);
  setColorRgb(255, 255, 255);
  drawGlText("Please  wait...", 5.0f, 100.0f);
  const std::vector<unsigned char> direct = readAll();

  glClear(GL_COLOR_BUFFER_BIT);
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  drawGlText("Please  wait...", 5.0f, 100.0f);
  glEndList();
  // GL_COMPILE records the calls without running them. If the text had been drawn at once, the
  // cleared image would already equal the direct one, and the comparison after glCallList would
  // prove nothing.
  EXPECT_TRUE(readAll() != direct) << "nothing drawn while compiling";
  glCallList(list);
  glDeleteLists(list, 1);
  EXPECT_TRUE(readAll() == direct) << "the list draws the same pixels";
}
