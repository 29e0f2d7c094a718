// Bitmap fonts and off-screen targets: font look-up through fontconfig, metrics, and that
// the display lists draw exactly what the metrics promise (read back from an off-screen
// target).
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/offscreen.h"
#include "platform/window.h"
#include "support/offscreen_target.h"

namespace {

struct FontDeleter {
  void operator()(PlatformFont* font) const { platformDestroyFont(font); }
};
using FontPtr = std::unique_ptr<PlatformFont, FontDeleter>;

using TargetPtr = testsupport::OffscreenTargetPtr;

FontPtr makeFont(const std::string& face, int style, int pixels) {
  std::string error;
  FontPtr font(platformCreateFont(face, style, pixels, 0, &error));
  EXPECT_TRUE(font) << "font " << face << " style " << style << ": " << error;
  return font;
}

TargetPtr makeTarget(int width, int height, bool share = false) {
  std::string error;
  TargetPtr target(createOffscreenTarget(width, height, share, &error));
  EXPECT_TRUE(target) << error;
  return target;
}

// A pixel projection of the target: one unit per pixel, origin at the bottom-left.
void usePixelProjection(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Lit (non-black) pixels of an RGBA read-back.
struct Ink {
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1, count = 0;
};

Ink findInk(const std::vector<unsigned char>& rgba, int width, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] > 128) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::min(ink.bottom, y);
        ink.top = std::max(ink.top, y);
        ++ink.count;
      }
    }
  }
  return ink;
}

// Draws text with the font's lists at (x, y) in white on black; returns the raster x after.
float drawText(GLuint base, const std::string& text, int x, int y) {
  glColor3f(1, 1, 1);
  glRasterPos2i(x, y);
  glListBase(base);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  GLfloat position[4] = {0, 0, 0, 0};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  return position[0];
}

}  // namespace

// ---------------------------------------------------------------- look-up and metrics

TEST(PlatformFonts, FindsEveryFaceOfTheFontTable) {
  struct Case { const char* face; int style; const char* family; };
  const Case cases[] = {
      {"Arial", kFontBold, "Liberation Sans"},
      {"Arial", kFontBold | kFontItalic, "Liberation Sans"},
      {"Courier New", 0, "Liberation Mono"},
      {"Times New Roman", 0, "Liberation Serif"},
  };
  for (const Case& c : cases) {
    FontPtr font = makeFont(c.face, c.style, 16);
    ASSERT_TRUE(font);
    EXPECT_EQ(platformFontFamily(font.get()), c.family) << c.face;
    std::string style = platformFontStyleName(font.get());
    EXPECT_EQ(style.find("Bold") != std::string::npos, (c.style & kFontBold) != 0)
        << c.face << " gave style " << style;
    EXPECT_EQ(style.find("Italic") != std::string::npos, (c.style & kFontItalic) != 0)
        << c.face << " gave style " << style;
  }
}

TEST(PlatformFonts, RefusesMissingFamilyWithItsName) {
  std::string error;
  PlatformFont* font = platformCreateFont("Quarry Missing Face", 0, 12, 0, &error);
  EXPECT_EQ(font, nullptr);
  EXPECT_NE(error.find("Quarry Missing Face"), std::string::npos) << "error was: " << error;
  platformDestroyFont(font);
}

TEST(PlatformFonts, RefusesSizesOutOfRange) {
  for (int pixels : {0, -5, 1001}) {
    std::string error;
    PlatformFont* font = platformCreateFont("Arial", 0, pixels, 0, &error);
    EXPECT_EQ(font, nullptr) << pixels << " pixels accepted";
    EXPECT_FALSE(error.empty());
    platformDestroyFont(font);
  }
}

TEST(PlatformFonts, WidthIsTheSumOfAdvancesAndGrowsWithSize) {
  FontPtr small = makeFont("Arial", kFontBold, 11);
  FontPtr large = makeFont("Arial", kFontBold, 32);
  ASSERT_TRUE(small && large);
  std::string text = "Status Window";
  int sum = 0;
  for (char c : text) sum += platformFontAdvance(small.get(), static_cast<unsigned char>(c));
  EXPECT_EQ(platformFontTextWidth(small.get(), text), sum);
  EXPECT_GT(platformFontTextWidth(large.get(), text),
            2 * platformFontTextWidth(small.get(), text));
  // Control codes draw nothing and do not advance.
  EXPECT_EQ(platformFontAdvance(small.get(), '\n'), 0);
  EXPECT_EQ(platformFontTextWidth(small.get(), "a\tb"),
            platformFontTextWidth(small.get(), "ab"));
  // A fixed-pitch face gives every printable character the same advance.
  FontPtr mono = makeFont("Courier New", 0, 20);
  ASSERT_TRUE(mono);
  EXPECT_EQ(platformFontAdvance(mono.get(), 'i'), platformFontAdvance(mono.get(), 'W'));
  EXPECT_GT(platformFontAscent(small.get()), 0);
  EXPECT_GT(platformFontDescent(small.get()), 0);
  EXPECT_EQ(platformFontHeight(small.get()),
            platformFontAscent(small.get()) + platformFontDescent(small.get()));
}

TEST(PlatformFonts, HorizontalSizeNarrowsTheFont) {
  std::string error;
  FontPtr normal(platformCreateFont("Arial", 0, 30, 0, &error));
  FontPtr narrow(platformCreateFont("Arial", 0, 30, 15, &error));
  ASSERT_TRUE(normal && narrow) << error;
  int normalWidth = platformFontTextWidth(normal.get(), "abcdefghij");
  int narrowWidth = platformFontTextWidth(narrow.get(), "abcdefghij");
  EXPECT_NEAR(narrowWidth, normalWidth / 2, normalWidth / 10)
      << "normal " << normalWidth << ", half-width " << narrowWidth;
}

// ---------------------------------------------------------------- off-screen targets

TEST(PlatformOffscreen, ClearsAndReadsBackItsOwnPixels) {
  TargetPtr target = makeTarget(64, 32);
  ASSERT_TRUE(target);
  EXPECT_EQ(offscreenWidth(target.get()), 64);
  EXPECT_EQ(offscreenHeight(target.get()), 32);
  EXPECT_FALSE(isOffscreenCurrent(target.get())) << "a new target must not be current";
  ASSERT_TRUE(makeOffscreenCurrent(target.get()));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  usePixelProjection(64, 32);
  glColor3f(1, 0, 0);
  glRecti(10, 5, 20, 15);
  std::vector<unsigned char> rgba;
  ASSERT_EQ(readOffscreenPixels(target.get(), 0, 0, 64, 32, &rgba), 64 * 32);
  auto pixel = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(pixel(0, 0)[1], 255) << "cleared green expected at 0,0";
  EXPECT_EQ(pixel(12, 7)[0], 255) << "red rectangle expected at 12,7";
  EXPECT_EQ(pixel(12, 7)[1], 0);
  EXPECT_EQ(pixel(25, 7)[0], 0) << "outside the rectangle must stay green";
  // Rectangles not wholly inside are refused.
  EXPECT_EQ(readOffscreenPixels(target.get(), 60, 0, 8, 8, &rgba), 0);
  EXPECT_TRUE(rgba.empty());
  EXPECT_EQ(readOffscreenPixels(target.get(), -1, 0, 4, 4, &rgba), 0);
}

TEST(PlatformOffscreen, RefusesEmptySize) {
  std::string error;
  EXPECT_EQ(createOffscreenTarget(0, 10, false, &error), nullptr);
  EXPECT_NE(error.find("0x10"), std::string::npos) << error;
}

TEST(PlatformOffscreen, SharedTargetDrawsListsOfTheCurrentContext) {
  TargetPtr first = makeTarget(16, 16);
  ASSERT_TRUE(first && makeOffscreenCurrent(first.get()));
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(0, 0, 1);
  glRecti(0, 0, 16, 16);
  glEndList();
  TargetPtr second = makeTarget(16, 16, true);
  ASSERT_TRUE(second);
  EXPECT_TRUE(isOffscreenCurrent(first.get())) << "creation must keep the current context";
  ASSERT_TRUE(makeOffscreenCurrent(second.get()));
  usePixelProjection(16, 16);
  glCallList(list);
  std::vector<unsigned char> rgba;
  ASSERT_EQ(readOffscreenPixels(second.get(), 8, 8, 1, 1, &rgba), 1);
  EXPECT_EQ(rgba[2], 255) << "the shared list should have drawn blue";
  // Destroying the current target leaves no context current.
  second.reset();
  EXPECT_FALSE(platformHasCurrentGlContext());
}

TEST(PlatformOffscreen, ItsWindowAndContextPairDrawsIntoTheTarget) {
  TargetPtr target = makeTarget(32, 32);
  ASSERT_TRUE(target);
  ASSERT_NE(offscreenWindow(target.get()), nullptr);
  ASSERT_NE(offscreenContext(target.get()), nullptr);
  // Switching by window and context, as the window layer does, still draws off-screen.
  ASSERT_TRUE(platformMakeCurrent(offscreenWindow(target.get()), offscreenContext(target.get())));
  EXPECT_TRUE(isOffscreenCurrent(target.get()));
  EXPECT_EQ(platformCurrentWindow(), offscreenWindow(target.get()));
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<unsigned char> rgba;
  ASSERT_EQ(readOffscreenPixels(target.get(), 31, 31, 1, 1, &rgba), 1);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 255);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32) << "the viewport covers the target, not the hidden window";
}

// ---------------------------------------------------------------- drawn glyphs

TEST(PlatformFonts, DrawnTextEndsWhereItsWidthSays) {
  const int width = 400, height = 60;
  TargetPtr target = makeTarget(width, height);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  usePixelProjection(width, height);
  struct Case { const char* face; int style; int pixels; const char* text; };
  const Case cases[] = {
      {"Arial", kFontBold, 16, "Status  Window: 1234"},
      {"Arial", kFontBold | kFontItalic, 13, "Quarry viewer ~ test"},
      {"Courier New", 0, 20, "MMMM iiii"},
      {"Times New Roman", 0, 24, "Terravox"},
  };
  for (const Case& c : cases) {
    FontPtr font = makeFont(c.face, c.style, c.pixels);
    ASSERT_TRUE(font);
    GLuint base = glGenLists(256);
    ASSERT_TRUE(platformFontBuildLists(font.get(), base, 0, 256));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const int x0 = 10, baseline = 20;
    float end = drawText(base, c.text, x0, baseline);
    int textWidth = platformFontTextWidth(font.get(), c.text);
    EXPECT_EQ(static_cast<int>(end), x0 + textWidth) << c.face << " \"" << c.text << "\"";
    std::vector<unsigned char> rgba;
    ASSERT_EQ(readOffscreenPixels(target.get(), 0, 0, width, height, &rgba), width * height);
    Ink ink = findInk(rgba, width, height);
    ASSERT_GT(ink.count, 0) << "nothing drawn for " << c.face;
    // The ink fills the measured width: it starts within a couple of pixels of the pen and
    // ends within a few pixels of the width (side bearings), never beyond the last glyph's
    // reach.
    EXPECT_NEAR(ink.left, x0, 3) << c.face << " \"" << c.text << "\"";
    EXPECT_NEAR(ink.right + 1, x0 + textWidth, 4) << c.face << " \"" << c.text << "\"";
    EXPECT_LE(ink.top, baseline + platformFontAscent(font.get()) - 1) << c.face;
    EXPECT_GE(ink.bottom, baseline - platformFontDescent(font.get())) << c.face;
    glDeleteLists(base, 256);
  }
}

TEST(PlatformFonts, TextDrawnWholeEqualsTextDrawnInPiecesAtMeasuredOffsets) {
  const int width = 300, height = 40;
  TargetPtr target = makeTarget(width, height);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  usePixelProjection(width, height);
  FontPtr font = makeFont("Arial", kFontBold, 16);
  ASSERT_TRUE(font);
  GLuint base = glGenLists(256);
  ASSERT_TRUE(platformFontBuildLists(font.get(), base, 0, 256));
  const std::string head = "Wave", tail = "lengths: 42%";

  glClear(GL_COLOR_BUFFER_BIT);
  drawText(base, head + tail, 5, 12);
  std::vector<unsigned char> whole;
  readOffscreenPixels(target.get(), 0, 0, width, height, &whole);

  glClear(GL_COLOR_BUFFER_BIT);
  drawText(base, head, 5, 12);
  drawText(base, tail, 5 + platformFontTextWidth(font.get(), head), 12);
  std::vector<unsigned char> pieces;
  readOffscreenPixels(target.get(), 0, 0, width, height, &pieces);

  EXPECT_GT(findInk(whole, width, height).count, 0);
  EXPECT_TRUE(whole == pieces) << "text drawn in pieces at measured offsets differs";
  glDeleteLists(base, 256);
}

TEST(PlatformFonts, BuildingListsNeedsACurrentContextAndValidRange) {
  FontPtr font = makeFont("Arial", 0, 12);
  ASSERT_TRUE(font);
  TargetPtr target = makeTarget(8, 8);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  GLuint base = glGenLists(256);
  EXPECT_EQ(platformFontBuildLists(font.get(), base, 200, 100), 0) << "range past 255";
  EXPECT_EQ(platformFontBuildLists(font.get(), 0, 0, 10), 0) << "list base 0";
  EXPECT_EQ(platformFontBuildLists(font.get(), base, 0, 255), 1);
  glDeleteLists(base, 256);
  target.reset();
  EXPECT_EQ(platformFontBuildLists(font.get(), 1, 0, 10), 0) << "no current context";
}
