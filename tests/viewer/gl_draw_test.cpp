// GL drawing helpers that need no display: stipple patterns, the font table and sizes, the
// font-set choice, light directions, and font selection with its metrics.
#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "data/sv_error.h"
#include "platform/fonts.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/windows.h"

namespace {

// Adds up the set bits of count bytes. With one bit per pixel, a 128-byte pattern gives a count
// out of 1024. Each byte is unsigned, so a value such as 0xDB reaches the bitset without sign
// extension.
int countBits(const unsigned char* bytes, int count) {
  int bits = 0;
  for (int i = 0; i < count; ++i) bits += static_cast<int>(std::bitset<8>(bytes[i]).count());
  return bits;
}

}  // namespace

TEST(GlDrawStipple, PatternsHoldTheirBytes) {
  struct Case { int kind; int index; unsigned char expected; };
  // The indexes sit at row edges and at the ends of the table. A row is four bytes, so kind 2
  // holds 0xAA up to byte 3, changes to 0x55 at byte 4 and back at byte 8. Bytes 124 and 127 bound
  // the last row.
  const Case cases[] = {
      {1, 0, 0xDB}, {1, 1, 0x6D}, {1, 2, 0xB6}, {1, 3, 0xDA}, {1, 4, 0x6D}, {1, 5, 0xB6},
      {1, 6, 0xDB}, {1, 126, 0xDB}, {1, 127, 0x6D},
      {2, 0, 0xAA}, {2, 3, 0xAA}, {2, 4, 0x55}, {2, 7, 0x55}, {2, 8, 0xAA}, {2, 124, 0x55},
      {2, 127, 0x55},
      {3, 0, 0x24}, {3, 1, 0x92}, {3, 2, 0x49}, {3, 3, 0x25}, {3, 4, 0x92}, {3, 6, 0x24},
      {3, 127, 0x92},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getStipplePattern(c.kind)[c.index], c.expected)
        << "kind " << c.kind << " byte " << c.index;
  }
}

// Integer division makes the targets 682 and 341. With a tolerance of 8, kind 1 may set 674 to 690
// bits and kind 3 may set 333 to 349.
TEST(GlDrawStipple, PatternsCoverTheirShareOfPixels) {
  // 1024 pixels per pattern: kind 1 about two thirds, kind 2 exactly half, kind 3 a third.
  EXPECT_NEAR(countBits(getStipplePattern(1), 128), 1024 * 2 / 3, 8);
  EXPECT_EQ(countBits(getStipplePattern(2), 128), 512);
  EXPECT_NEAR(countBits(getStipplePattern(3), 128), 1024 / 3, 8);
  // Kind 2 is a checkerboard: every row is the bitwise inverse of the next.
  const unsigned char* half = getStipplePattern(2);
  // The bound stops at the pair of rows 30 and 31, so the read of row + 1 stays inside the 128
  // bytes.
  for (int row = 0; row + 1 < 32; ++row) {
    for (int i = 0; i < 4; ++i) {
      // The XOR is 0xFF only when all eight bits differ, as with 0xAA and 0x55.
      EXPECT_EQ(half[row * 4 + i] ^ half[(row + 1) * 4 + i], 0xFF) << "row " << row;
    }
  }
  // Kinds out of range fall back to the checkerboard.
  EXPECT_EQ(getStipplePattern(0), getStipplePattern(2));
  // This compares addresses, not contents: the fallback must hand back the very same pattern
  // array.
  EXPECT_EQ(getStipplePattern(7), getStipplePattern(2));
}

TEST(GlDrawFonts, TableRowsAndPixelSizes) {
  struct Row { int font; const char* face; int style; int large; int small; };
  const Row rows[] = {
      {1, "Arial", 1, 100, 80},  {2, "Courier New", 0, 240, 200}, {3, "Arial", 3, 100, 80},
      {4, "Arial", 1, 120, 100}, {5, "Arial", 1, 80, 80},         {7, "Arial", 3, 80, 80},
      {9, "Arial", 3, 240, 200}, {11, "Arial", 1, 140, 120},      {12, "Arial", 1, 240, 200},
      {13, "Times New Roman", 0, 240, 200},
  };
  for (const Row& row : rows) {
    // Font numbers start at 1 and table rows at 0, so font 13 is read from row 12.
    const FontTableEntry& entry = getFontTableEntry(row.font - 1);
    EXPECT_STREQ(entry.face, row.face) << "font " << row.font;
    EXPECT_EQ(entry.style, row.style) << "font " << row.font;
    EXPECT_EQ(entry.largeSize, row.large) << "font " << row.font;
    EXPECT_EQ(entry.smallSize, row.small) << "font " << row.font;
  }
  struct Size { int tenths; int pixels; };
  // Sizes are tenths of a point, and a point is 1/72 inch. At 96 dpi, 80 tenths are 8 * 96 / 72 =
  // 10.67, rounded to 11, while 100 tenths are 13.33, rounded to 13.
  const Size sizes[] = {{80, 11}, {100, 13}, {120, 16}, {140, 19}, {200, 27}, {240, 32}};
  for (const Size& size : sizes) {
    EXPECT_EQ(fontPixelHeight(size.tenths, 96.0), size.pixels) << size.tenths << " tenths";
  }
}

TEST(GlDrawFonts, ChoosesTheFontSetByArgumentOrScreen) {
  struct Case { int large; int screenHeight; int expected; };
  // An argument of -1 leaves the choice to the screen height: 768 still gives the small set and
  // 769 the large one. An argument of 0 or 1 wins over any height, as with 1 on a 600-line screen.
  const Case cases[] = {{-1, 1024, 1}, {-1, 768, 0}, {-1, 769, 1}, {-1, 0, 0},
                        {1, 600, 1},   {0, 1200, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(chooseLargeFontSet(c.large, c.screenHeight), c.expected)
        << "large " << c.large << " screen height " << c.screenHeight;
  }
}

TEST(GlDrawFonts, SelectingFontFourFirstCreatesItFromRowThree) {
  // gFonts is shared by the tests in this process, so the slots are emptied first; otherwise a
  // font made earlier could hide whether selectFont creates one.
  resetFonts(1);
  for (int i = 0; i < kFontCount; ++i) ASSERT_EQ(gFonts.fonts[i], nullptr) << "slot " << i;
  EXPECT_EQ(getTextWidth(4, "Status"), 0) << "no current font yet";
  selectFont(4);
  EXPECT_EQ(gFonts.currentFont, 4);
  ASSERT_NE(gFonts.fonts[3], nullptr);
  // Font n lives in slot n - 1, and selecting it fills that slot alone.
  for (int i = 0; i < kFontCount; ++i) {
    if (i != 3) {
      EXPECT_EQ(gFonts.fonts[i], nullptr) << "slot " << i << " made too";
    }
  }
  EXPECT_EQ(platformFontFamily(gFonts.fonts[3]), "Liberation Sans");
  // Large set: 12 points at 96 dpi is a 16-pixel em.
  std::string error;
  // An independent font built from the values expected for font 4: 120 tenths in the large set
  // give 16 pixels. The test owns it and destroys it below, apart from the one in the slot.
  PlatformFont* reference = platformCreateFont("Arial", kFontBold, 16, 0, &error);
  ASSERT_NE(reference, nullptr) << error;
  EXPECT_EQ(getTextWidth(0, "Status  Window"), platformFontTextWidth(reference, "Status  Window"))
      << "the font argument is not used: the current font measures";
  EXPECT_EQ(getTextHeight(), platformFontHeight(reference));
  int ascent = 0, descent = 0;
  getTextAscentDescent(&ascent, &descent);
  EXPECT_EQ(ascent + descent, getTextHeight());
  platformDestroyFont(reference);

  // The small set makes the same font smaller.
  int largeWidth = getTextWidth(4, "Status  Window");
  // The large width has to be measured before this reset. Font 4 is then remade from 100 tenths
  // instead of 120, about 13 pixels instead of 16.
  resetFonts(0);
  EXPECT_EQ(gFonts.fonts[3], nullptr) << "reset empties the slots";
  selectFont(4);
  EXPECT_LT(getTextWidth(4, "Status  Window"), largeWidth);
  // Numbers outside 1..13 are ignored.
  selectFont(14);
  selectFont(0);
  EXPECT_EQ(gFonts.currentFont, 4);
  resetFonts(1);
}

TEST(GlDrawFonts, MeasuringInAFontKeepsTheCurrentFont) {
  resetFonts(1);
  selectFont(1);
  int inFontTwelve = measureTextInFont(12, "QUILLON LABS, INC.");
  EXPECT_EQ(gFonts.currentFont, 1);
  // In the large set the two fonts are 240 and 100 tenths, or 32 and 13 pixels, a ratio near 2.5.
  // That leaves room above the factor of 2 for differences in style and rounding.
  EXPECT_GT(inFontTwelve, getTextWidth(1, "QUILLON LABS, INC.") * 2)
      << "font 12 (24 pt) must be well over twice as wide as font 1 (10 pt)";
  // Font numbers on either side of 1..13 measure as 0.
  EXPECT_EQ(measureTextInFont(0, "x"), 0);
  EXPECT_EQ(measureTextInFont(14, "x"), 0);
  resetFonts(1);
}

TEST(GlDrawLighting, LightDirectionsInEyeSpace) {
  struct Case { float azimuth, inclination; float x, y, z; };
  const Case cases[] = {
      {0, 0, 0, 0, 1},    // from the viewer
      {90, 0, 1, 0, 0},   // from the right
      {180, 0, 0, 0, -1}, // from behind the model
      {0, 90, 0, 1, 0},   // from above
  };
  for (const Case& c : cases) {
    // No case expects a 9, so a component the function leaves unwritten fails its check.
    float position[4] = {9, 9, 9, 9};
    lightDirectionInEyeSpace(c.azimuth, c.inclination, position);
    // Sines and cosines of 90 and 180 degrees are not exact in floating point, so the components
    // are compared within a tolerance.
    EXPECT_NEAR(position[0], c.x, 1e-6) << c.azimuth << "/" << c.inclination;
    EXPECT_NEAR(position[1], c.y, 1e-6) << c.azimuth << "/" << c.inclination;
    EXPECT_NEAR(position[2], c.z, 1e-6) << c.azimuth << "/" << c.inclination;
    EXPECT_EQ(position[3], 0.0f) << "a light direction, not a point";
  }
}

TEST(GlDrawFonts, AMissingFaceIsReportedByNameAndMeasuresNothing) {
  // A new name on every run: each face is reported once per process.
  static int run = 0;
  // The counter matters when the tests are repeated within one process, where a fixed name would
  // already have been reported.
  const std::string face = "Quarry Missing Face " + std::to_string(++run);
  // Cleared first so that the text read from getErrorText below can only come from this attempt.
  clearErrors();
  testing::internal::CaptureStderr();
  PlatformFont* font = createScaledFont(face.c_str(), 120, 0, 1, 1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(font, nullptr);
  EXPECT_NE(said.find(face), std::string::npos) << "stderr was: " << said;
  EXPECT_NE(std::string(getErrorText()).find(face), std::string::npos)
      << "last error was: " << getErrorText();
  // Said once per face: a second attempt stays quiet.
  testing::internal::CaptureStderr();
  // The second attempt still fails with null; only the message is held back.
  EXPECT_EQ(createScaledFont(face.c_str(), 120, 0, 1, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A face that exists at a given width is narrower than at its own proportions.
  PlatformFont* normal = createScaledFont("Arial", 120, 0, 0, 1);
  // The third argument asks for a width of 60, where 0 above keeps the face's own proportions. The
  // result must measure under three quarters of the normal width.
  PlatformFont* narrow = createScaledFont("Arial", 120, 60, 0, 1);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(narrow, nullptr);
  EXPECT_LT(platformFontTextWidth(narrow, "abcdefghij"),
            platformFontTextWidth(normal, "abcdefghij") * 3 / 4);
  platformDestroyFont(normal);
  platformDestroyFont(narrow);
  clearErrors();
}

namespace {
// A file-level counter, because the plain function handed over as the callback has no captures to
// record its calls in.
int gZoneResets = 0;
void countZoneReset() { ++gZoneResets; }
}  // namespace

TEST(GlDrawResets, TransparencyAndLightingGoBackToTheirDefaults) {
  allocWindowRecords();  // records without windows: nothing to make current
  gZoneResets = 0;
  // The stipple kind and the rebuild flag are first moved off the values expected afterwards, so
  // the checks pass only if the reset really writes them.
  gStippleKind = 3;
  setDisplayListRebuild(gMainWindowId, 0);
  setZoneTransparencyReset(countZoneReset);
  resetTransparency();
  EXPECT_EQ(gStippleKind, 2);
  EXPECT_EQ(gZoneResets, 1) << "the zones' switches are reset by their owner";
  EXPECT_EQ(needsDisplayListRebuild(gMainWindowId), 1);
  // Detaches the callback so that later resets in this process do not reach this test's counter.
  setZoneTransparencyReset(nullptr);

  // These four fields get values that differ from their defaults. The defaults are not all zero:
  // specularity must return to 0.5.
  gLighting.lightAzimuth = 45.0f;
  gLighting.light2On = 1;
  gLighting.ambience = 0.4f;
  gLighting.specularity = 0.1f;
  resetLighting();
  EXPECT_EQ(gLighting.lightAzimuth, 0.0f);
  EXPECT_EQ(gLighting.light2On, 0);
  EXPECT_EQ(gLighting.ambience, 0.0f);
  EXPECT_EQ(gLighting.specularity, 0.5f);
  EXPECT_EQ(gLighting.light1Intensity, 1.0f);
  EXPECT_EQ(gLighting.gouraudShading, 1);
  EXPECT_EQ(gLighting.shininess, 50.0f);
}
