// Bitmap fonts and off-screen targets: font look-up through fontconfig, metrics, and that
// glBitmap and the glyph texture draw exactly what the metrics promise (read back from an
// off-screen target).
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/offscreen.h"
#include "platform/window.h"
#include "support/offscreen_target.h"

namespace {

// Lets unique_ptr release fonts through the platform layer, so a font is freed on every way out of
// a test, including a failed assertion.
struct FontDeleter {
  void operator()(PlatformFont* font) const { platformDestroyFont(font); }
};
using FontPtr = std::unique_ptr<PlatformFont, FontDeleter>;

using TargetPtr = testsupport::OffscreenTargetPtr;

// The 0 asks for the font's natural width. A failure is recorded here but does not stop the test,
// so callers that go on to use the font must check the pointer themselves.
FontPtr makeFont(const std::string& face, int style, int pixels) {
  std::string error;
  FontPtr font(platformCreateFont(face, style, pixels, 0, &error));
  EXPECT_TRUE(font) << "font " << face << " style " << style << ": " << error;
  return font;
}

// Does not make the target current; a test that draws has to do that first. With share set, the
// new context shares its display lists with the context that is current at the time.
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
  // With a viewport of the same size, raster position (x, y) lands on pixel (x, y), so pen
  // positions can be compared directly with pixel numbers. The function ends in model-view mode.
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Lit (non-black) pixels of an RGBA read-back.
struct Ink {
  // The bounds start inverted so that the first lit pixel replaces all four. When nothing is lit,
  // count stays 0 and the bounds mean nothing, so look at count first.
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1, count = 0;
};

// Tests the red channel alone, which is enough for white text on black. Row 0 is the bottom row,
// so the results are in the same coordinates as the raster position.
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

// Draws text with glBitmap at (x, y) in white on black; returns the raster x after.
float drawText(const PlatformFont* font, const std::string& text, int x, int y) {
  // The colour has to come before the raster position, because OpenGL stores the raster colour at
  // the moment the position is set; a later glColor would not reach the bitmaps.
  glColor3f(1, 1, 1);
  glRasterPos2i(x, y);
  platformFontDrawBitmaps(font, text);
  // Each glBitmap moves the raster position by the glyph's advance, so the position left at the
  // end shows the total advance. It is in window coordinates, which equal the drawing units under
  // the pixel projection.
  GLfloat position[4] = {0, 0, 0, 0};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  return position[0];
}

}  // namespace

// ---------------------------------------------------------------- look-up and metrics

TEST(PlatformFonts, FindsEveryFaceOfTheFontTable) {
  // Pairs each requested face with the family that fontconfig is expected to supply in its place.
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
    // Compared both ways: the style name must contain the word when it was asked for and must not
    // contain it otherwise. The same holds for italic.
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
  // The check above does not stop the test, so a font that was made after all is released here;
  // with null the call does nothing.
  platformDestroyFont(font);
}

// Zero, a negative size and 1001 each have to give no font and a reason.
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
  // The text width has to be the plain sum of advances, with no adjustment between pairs of
  // letters. Callers can therefore place a text in pieces. The cast keeps codes above 127 from
  // turning negative.
  for (char c : text) sum += platformFontAdvance(small.get(), static_cast<unsigned char>(c));
  EXPECT_EQ(platformFontTextWidth(small.get(), text), sum);
  // 32 pixels against 11 is a factor of about 2.9, so more than double holds even though advances
  // are rounded to whole pixels.
  EXPECT_GT(platformFontTextWidth(large.get(), text),
            2 * platformFontTextWidth(small.get(), text));
  // Control codes draw nothing and do not advance.
  EXPECT_EQ(platformFontAdvance(small.get(), '\n'), 0);
  // The tab has no advance here, so a caller that wants columns has to place them itself.
  EXPECT_EQ(platformFontTextWidth(small.get(), "a\tb"),
            platformFontTextWidth(small.get(), "ab"));
  // A fixed-pitch face gives every printable character the same advance.
  FontPtr mono = makeFont("Courier New", 0, 20);
  ASSERT_TRUE(mono);
  EXPECT_EQ(platformFontAdvance(mono.get(), 'i'), platformFontAdvance(mono.get(), 'W'));
  EXPECT_GT(platformFontAscent(small.get()), 0);
  EXPECT_GT(platformFontDescent(small.get()), 0);
  // The height is ascent plus descent, with no extra space between lines.
  EXPECT_EQ(platformFontHeight(small.get()),
            platformFontAscent(small.get()) + platformFontDescent(small.get()));
}

// The fourth argument is a horizontal size. 15 against a height of 30 should halve the width; the
// tolerance of a tenth of the full width leaves room for the rounding of ten separate advances.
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

// Fonts asked for ahead come to the calls with the same arguments, each request to one call,
// as the fonts those calls would have made, errors included; other fonts are made meanwhile.
TEST(PlatformFonts, PreparedFontsComeToTheCallsThatAskForThem) {
  // The list holds one request twice, two requests that must fail and two nearly equal sizes, so
  // that a mix-up between requests would show.
  platformPrepareFonts({{"Arial", kFontBold, 23, 0},
                        {"Arial", kFontBold, 24, 0},
                        {"Arial", kFontBold, 23, 0},
                        {"Courier New", 0, 19, 0},
                        {"Arial", 0, 30, 15},
                        {"Quarry Missing Face", 0, 12, 0},
                        {"Arial", 0, 0, 0}});
  // Made while the others are being prepared.
  FontPtr times = makeFont("Times New Roman", 0, 17);
  ASSERT_TRUE(times);

  // Compares everything the interface tells about a font, including the advance of all 256 codes.
  // An assertion inside returns from this lambda alone, so the loop that calls it goes on to the
  // next font.
  auto sameFont = [](const PlatformFont* a, const PlatformFont* b, const std::string& what) {
    ASSERT_TRUE(a && b) << what;
    EXPECT_EQ(platformFontFamily(a), platformFontFamily(b)) << what;
    EXPECT_EQ(platformFontStyleName(a), platformFontStyleName(b)) << what;
    EXPECT_EQ(platformFontAscent(a), platformFontAscent(b)) << what;
    EXPECT_EQ(platformFontDescent(a), platformFontDescent(b)) << what;
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(platformFontAdvance(a, static_cast<unsigned char>(code)),
                platformFontAdvance(b, static_cast<unsigned char>(code)))
          << what << ", code " << code;
    }
  };
  struct Case { const char* face; int style, height, width; };
  // Size 24 is taken before 23 although it was asked for after it, so requests have to be matched
  // by their arguments and not by their order. Size 23 is taken twice, once for each request.
  const Case cases[] = {{"Arial", kFontBold, 24, 0}, {"Arial", kFontBold, 23, 0}, {"Arial", kFontBold, 23, 0},
                        {"Courier New", 0, 19, 0}, {"Arial", 0, 30, 15}};
  std::vector<FontPtr> taken;
  for (const Case& c : cases) {
    std::string error;
    taken.emplace_back(platformCreateFont(c.face, c.style, c.height, c.width, &error));
    ASSERT_TRUE(taken.back()) << c.face << " " << c.height << ": " << error;
  }
  // The two equal requests must give two separate fonts. Each FontPtr destroys what it holds, and
  // a shared font would be destroyed twice.
  EXPECT_NE(taken[1].get(), taken[2].get());
  // Made directly now that every request has gone to its call.
  for (size_t i = 0; i < taken.size(); ++i) {
    const Case& c = cases[i];
    std::string error;
    FontPtr direct(platformCreateFont(c.face, c.style, c.height, c.width, &error));
    sameFont(taken[i].get(), direct.get(), std::string(c.face) + " " + std::to_string(c.height));
  }
  // One pixel of difference in the request must still show, which proves that the fonts of sizes
  // 23 and 24 were not exchanged.
  EXPECT_LT(platformFontHeight(taken[1].get()), platformFontHeight(taken[0].get()));

  std::string missing, outOfRange;
  // A request that failed while being prepared has to report its reason to the call that asks for
  // it, just as a direct call would.
  EXPECT_EQ(platformCreateFont("Quarry Missing Face", 0, 12, 0, &missing), nullptr);
  EXPECT_NE(missing.find("Quarry Missing Face"), std::string::npos) << "error was: " << missing;
  EXPECT_EQ(platformCreateFont("Arial", 0, 0, 0, &outOfRange), nullptr);
  EXPECT_NE(outOfRange.find("out of range"), std::string::npos) << "error was: " << outOfRange;
}

// ---------------------------------------------------------------- off-screen targets

TEST(PlatformOffscreen, ClearsAndReadsBackItsOwnPixels) {
  TargetPtr target = makeTarget(64, 32);
  ASSERT_TRUE(target);
  EXPECT_EQ(offscreenWidth(target.get()), 64);
  EXPECT_EQ(offscreenHeight(target.get()), 32);
  EXPECT_FALSE(isOffscreenCurrent(target.get())) << "a new target must not be current";
  ASSERT_TRUE(makeOffscreenCurrent(target.get()));
  // Making the target current sets the viewport to its size; without that the projection below
  // would not give one unit per pixel.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  usePixelProjection(64, 32);
  glColor3f(1, 0, 0);
  // Covers pixels 10 to 19 across and 5 to 14 up. The checks below take (12, 7) inside it and (25,
  // 7) to its right.
  glRecti(10, 5, 20, 15);
  std::vector<unsigned char> rgba;
  // The return value is the number of pixels read, not bytes; the vector gets four bytes for each.
  ASSERT_EQ(readOffscreenPixels(target.get(), 0, 0, 64, 32, &rgba), 64 * 32);
  // Finds a pixel in rows of 64, counted from the bottom, as OpenGL returns them.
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

// The reason names the size that was asked for, as width x height.
TEST(PlatformOffscreen, RefusesEmptySize) {
  std::string error;
  EXPECT_EQ(createOffscreenTarget(0, 10, false, &error), nullptr);
  EXPECT_NE(error.find("0x10"), std::string::npos) << error;
}

TEST(PlatformOffscreen, SharedTargetDrawsListsOfTheCurrentContext) {
  TargetPtr first = makeTarget(16, 16);
  ASSERT_TRUE(first && makeOffscreenCurrent(first.get()));
  // The list is compiled in the first target's context and later called in the second's, where it
  // can exist only through sharing.
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(0, 0, 1);
  glRecti(0, 0, 16, 16);
  glEndList();
  // Sharing uses the context that is current, so the first target must be current at this point.
  TargetPtr second = makeTarget(16, 16, true);
  ASSERT_TRUE(second);
  EXPECT_TRUE(isOffscreenCurrent(first.get())) << "creation must keep the current context";
  ASSERT_TRUE(makeOffscreenCurrent(second.get()));
  usePixelProjection(16, 16);
  glCallList(list);
  std::vector<unsigned char> rgba;
  // One pixel from the middle is enough, because the list fills the whole target with blue.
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
  // The far corner is read because it would be the first to be missed if drawing were limited to a
  // smaller area than the target.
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
    // Each case needs its own clear, or the ink of the text before would be measured too.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const int x0 = 10, baseline = 20;
    float end = drawText(font.get(), c.text, x0, baseline);
    int textWidth = platformFontTextWidth(font.get(), c.text);
    // The raster position after drawing must agree with the width measured beforehand. Text that
    // starts at 10 and measures 120 has to end at exactly 130.
    EXPECT_EQ(static_cast<int>(end), x0 + textWidth) << c.face << " \"" << c.text << "\"";
    std::vector<unsigned char> rgba;
    ASSERT_EQ(readOffscreenPixels(target.get(), 0, 0, width, height, &rgba), width * height);
    Ink ink = findInk(rgba, width, height);
    ASSERT_GT(ink.count, 0) << "nothing drawn for " << c.face;
    // The ink fills the measured width: it starts within a couple of pixels of the pen and
    // ends within a few pixels of the width (side bearings), never beyond the last glyph's
    // reach.
    EXPECT_NEAR(ink.left, x0, 3) << c.face << " \"" << c.text << "\"";
    // right is the last lit column itself, so 1 is added to compare it with the end of the text.
    EXPECT_NEAR(ink.right + 1, x0 + textWidth, 4) << c.face << " \"" << c.text << "\"";
    // The baseline row is the first of the rows that belong to the ascent. With baseline 20 and
    // ascent 15 the highest row allowed is 34. The descent's rows lie below the baseline, so with
    // descent 4 the lowest row allowed is 16.
    EXPECT_LE(ink.top, baseline + platformFontAscent(font.get()) - 1) << c.face;
    EXPECT_GE(ink.bottom, baseline - platformFontDescent(font.get())) << c.face;
  }
}

// Drawing must not depend on where a text is cut. The two pictures are equal only if no letter
// moves because of its neighbour and the measured width of the head is exactly its advance.
TEST(PlatformFonts, TextDrawnWholeEqualsTextDrawnInPiecesAtMeasuredOffsets) {
  const int width = 300, height = 40;
  TargetPtr target = makeTarget(width, height);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  usePixelProjection(width, height);
  FontPtr font = makeFont("Arial", kFontBold, 16);
  ASSERT_TRUE(font);
  const std::string head = "Wave", tail = "lengths: 42%";

  glClear(GL_COLOR_BUFFER_BIT);
  drawText(font.get(), head + tail, 5, 12);
  std::vector<unsigned char> whole;
  readOffscreenPixels(target.get(), 0, 0, width, height, &whole);

  glClear(GL_COLOR_BUFFER_BIT);
  drawText(font.get(), head, 5, 12);
  // The second piece starts where the first one's measured width ends, which is how a caller would
  // continue a line.
  drawText(font.get(), tail, 5 + platformFontTextWidth(font.get(), head), 12);
  std::vector<unsigned char> pieces;
  readOffscreenPixels(target.get(), 0, 0, width, height, &pieces);

  EXPECT_GT(findInk(whole, width, height).count, 0);
  EXPECT_TRUE(whole == pieces) << "text drawn in pieces at measured offsets differs";
}

// A name in UTF-8 is drawn and measured as the letters it encodes: "é" as the é of the font's
// Latin-1 table (not as "Ã©"), both through glBitmap and through the glyph texture, and a
// letter beyond Windows-1252 ("ł", "Ж") as its own glyph from the font file. A text that is
// not UTF-8 is still Windows-1252, a letter per byte.
TEST(PlatformFonts, Utf8TextDrawsTheLettersItEncodes) {
  const int width = 300, height = 40;
  TargetPtr target = makeTarget(width, height);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  usePixelProjection(width, height);
  FontPtr font = makeFont("Arial", kFontBold, 16);
  ASSERT_TRUE(font);
  // Drawn with glBitmap, or with the glyph texture where it stands in.
  auto drawn = [&](const std::string& text, bool texture) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRasterPos2i(5, 12);
    // platformFontDrawText answers 0 when it has drawn nothing, and the bitmaps then take over.
    // The texture pass therefore produces a picture even where the texture stands aside.
    if (!texture || !platformFontDrawText(font.get(), text)) platformFontDrawBitmaps(font.get(), text);
    std::vector<unsigned char> rgba;
    readOffscreenPixels(target.get(), 0, 0, width, height, &rgba);
    return rgba;
  };
  // Three spellings of one name. The UTF-8 form has é in two bytes, the Latin-1 form in one, and
  // the last is UTF-8 for the two letters that appear when those two bytes are read one at a time.
  const std::string utf8 = "my \xc3\xa9 1.vue", latin1 = "my \xe9 1.vue", misread = "my \xc3\x83\xc2\xa9 1.vue";
  // In the second text the byte e9 is followed by a blank, so it cannot be UTF-8 and the text is
  // read one letter per byte. Both texts then have the same letters and the same width.
  EXPECT_EQ(platformFontTextWidth(font.get(), utf8), platformFontTextWidth(font.get(), latin1));
  EXPECT_LT(platformFontTextWidth(font.get(), utf8), platformFontTextWidth(font.get(), "my \xc3\xa9 1.vue x"));
  // Both ways of drawing have to decode the text, so each is compared with the single-byte form
  // and with the misread one.
  for (bool texture : {false, true}) {
    SCOPED_TRACE(texture ? "glyph texture" : "glBitmap");
    const std::vector<unsigned char> a = drawn(utf8, texture), b = drawn(latin1, texture);
    EXPECT_GT(findInk(a, width, height).count, 0);
    EXPECT_TRUE(a == b) << "the UTF-8 name differs from the same name in Latin-1";
    EXPECT_FALSE(a == drawn(misread, texture)) << "the name is drawn as its bytes read one by one";
  }
  // A byte that is not UTF-8 is a Windows-1252 letter: "\xe9" alone is é, "\x80" the euro sign.
  EXPECT_GT(platformFontTextWidth(font.get(), "\x80"), 0);
  for (const char* letter : {"\xc5\x82", "\xd0\x96"}) {
    SCOPED_TRACE(letter);
    const int advance = platformFontTextWidth(font.get(), letter);
    EXPECT_GT(advance, 0) << "a letter beyond Windows-1252 has its own glyph";
    // A letter from outside the single-byte table has to add its width like any other, even when
    // it is mixed with a plain letter.
    EXPECT_EQ(platformFontTextWidth(font.get(), std::string("a") + letter), platformFontAdvance(font.get(), 'a') + advance);
    const std::vector<unsigned char> shown = drawn(letter, true);
    EXPECT_GT(findInk(shown, width, height).count, 0);
    EXPECT_TRUE(shown == drawn(letter, false));
  }
}

TEST(PlatformFonts, DrawingNeedsACurrentContext) {
  FontPtr font = makeFont("Arial", 0, 12);
  ASSERT_TRUE(font);
  {
    // The inner block ends the target's life before the font's. Destroying the current target
    // leaves no context current, which is the state the checks after the block need.
    TargetPtr target = makeTarget(8, 8);
    ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
    glRasterPos2i(0, 0);
    // The answer is 1 for the call and not a count of the two letters.
    EXPECT_EQ(platformFontDrawBitmaps(font.get(), "ab"), 1);
  }
  EXPECT_EQ(platformFontDrawBitmaps(font.get(), "ab"), 0) << "no current context";
  EXPECT_EQ(platformFontDrawText(font.get(), "ab"), 0) << "no current context";
  EXPECT_EQ(platformFontDrawBitmaps(nullptr, "ab"), 0) << "no font";
}

// ---------------------------------------------------------------- glyph texture

namespace {

// Shared by the drawing helper and the tests, because drawCase sets the viewport and reads pixels
// with these sizes; the target passed to it must be made with them.
constexpr int kCompareWidth = 320, kCompareHeight = 120;

// One way of drawing a text: by the glyph texture or by glBitmap.
enum class Path { Texture, Bitmaps };

// Everything a drawing leaves behind that the two ways are compared on. result stays -1 on the
// bitmap path, which has no answer of its own.
struct Drawn {
  std::vector<unsigned char> rgba;
  GLfloat raster[4] = {0, 0, 0, 0};
  GLboolean valid = GL_FALSE;
  int result = -1;  // platformFontDrawText's answer (texture path)
};

// Clears the target, sets up the case's state, draws the text from raster position (x, y,
// z) in the colour and reads everything back.
Drawn drawCase(PlatformFont* font, Path path, const std::string& text, const GLfloat position[3],
               const GLfloat colour[4], const std::function<void()>& state, OffscreenTarget* target) {
  // Saves the caller's state so that what a case enables does not reach the next one. The matrix
  // contents are not part of this stack and are reset separately below.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, kCompareWidth, kCompareHeight);
  usePixelProjection(kCompareWidth, kCompareHeight);
  glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
  glClearDepth(1.0);
  // The clear comes before the case's state, so a scissor or a smaller viewport in that state
  // cannot leave old pixels in the target.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The state comes before colour and raster position because it may change both: some cases set a
  // colour for their own shapes, and the position is transformed, lit and clipped with what is in
  // force when it is set.
  if (state) state();
  glColor4fv(colour);
  glRasterPos3fv(position);
  Drawn drawn;
  if (path == Path::Texture) {
    drawn.result = platformFontDrawText(font, text);
  } else {
    platformFontDrawBitmaps(font, text);
  }
  // Read before the attributes are restored, because that restores the raster position as well.
  glGetFloatv(GL_CURRENT_RASTER_POSITION, drawn.raster);
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &drawn.valid);
  glPopAttrib();
  // Undoes the cases that change the projection or the model view, and leaves the model view as
  // the current matrix.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  readOffscreenPixels(target, 0, 0, kCompareWidth, kCompareHeight, &drawn.rgba);
  return drawn;
}

// Compares red, green and blue and ignores alpha. Buffers of different size give -1, so a failed
// read on one side can't pass as equal.
int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
  }
  return differing;
}

}  // namespace

// The texture draws the same pixels as glBitmap and leaves the raster position where
// glBitmap leaves it, in the states text is drawn in: depth, blending, lighting, viewports
// smaller than the text, clip planes, scissors, positions between pixels and off the edge.
TEST(PlatformFonts, GlyphTextureDrawsWhatTheListsDraw) {
  TargetPtr target = makeTarget(kCompareWidth, kCompareHeight);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  const GLfloat white[4] = {1, 1, 1, 1};
  // Alpha is a half, so a pixel drawn twice, as where two glyphs overlap, would come out different
  // from one drawn once.
  const GLfloat halfOrange[4] = {1.0f, 0.5f, 0.0f, 0.5f};
  struct Case {
    const char* what;
    const char* face;
    int style;
    int pixels;
    std::string text;
    GLfloat position[3];
    const GLfloat* colour;
    std::function<void()> state;
  };
  const std::string status = "Status  Window: 1234 (x)";
  const Case cases[] = {
      {"plain", "Arial", kFontBold, 16, status, {10, 50, 0}, white, nullptr},
      {"between pixels", "Arial", 0, 13, status, {10.4999f, 50.5f, 0}, white, nullptr},
      {"just below a pixel", "Arial", 0, 13, status, {20.99995f, 40.99995f, 0}, white, nullptr},
      {"large serif", "Times New Roman", kFontBold, 40, "Terravox 8.0", {4, 30, 0}, white, nullptr},
      {"Windows-1252 and unassigned codes", "Courier New", 0, 15,
       std::string("Caf\xe9 \x80\x81\x7f\x95 \x01 end"), {6, 60, 0}, white, nullptr},
      {"blended at half alpha", "Arial", kFontBold, 18, status, {8, 70, 0}, halfOrange,
       [] {
         // Blending mixes the text with the background, so the texture must give full coverage
         // inside a glyph and none outside to match the bitmaps.
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
       }},
      {"behind a nearer quad", "Arial", kFontBold, 24, status, {8, 50, 0.5f}, white,
       [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_LESS);
         glColor3f(0, 0.6f, 0);
         glRectf(60, 0, 120, kCompareHeight);  // at z 0, nearer than the text's -0.5 deep
       }},
      {"depth written and tested", "Arial", kFontBold, 24, status, {8, 50, -0.25f}, white,
       [] {
         glEnable(GL_DEPTH_TEST);
         // The slope runs from z -1 at the left edge to 1 at the right, and a larger z is nearer
         // under this projection. It reaches the text's z of -0.25 at x = 120, so the text shows
         // to the left of that and is hidden to the right.
         glDepthFunc(GL_LEQUAL);
         glColor3f(0.6f, 0, 0);
         glBegin(GL_QUADS);  // a slope through the text's depth
         glVertex3f(0, 0, -1);
         glVertex3f(kCompareWidth, 0, 1);
         glVertex3f(kCompareWidth, kCompareHeight, 1);
         glVertex3f(0, kCompareHeight, -1);
         glEnd();
       }},
      {"viewport narrower than the text", "Arial", kFontBold, 16, status, {10, 50, 0}, white,
       [] {
         // The projection shrinks along with the viewport, so a unit is still one pixel. The text
         // starts inside at 10 and runs past column 60.
         glViewport(0, 0, 60, kCompareHeight);
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         glOrtho(0, 60, 0, kCompareHeight, -1, 1);
         glMatrixMode(GL_MODELVIEW);
       }},
      {"off the right and top edges", "Arial", kFontBold, 20, status, {kCompareWidth - 40.0f, kCompareHeight - 8.0f, 0},
       white, nullptr},
      {"scissored", "Arial", kFontBold, 20, status, {8, 50, 0}, white,
       [] {
         // Leaves columns 40 to 139 and rows 55 to 94. With the baseline at 50, this cuts off both
         // the start of the text and the bottom of its letters.
         glEnable(GL_SCISSOR_TEST);
         glScissor(40, 55, 100, 40);
       }},
      {"lit raster colour", "Arial", 0, 16, status, {10, 50, 0}, white,
       [] {
         // With lighting on, the raster colour comes from the material, the normal and the light,
         // not from glColor. The texture has to use that stored colour. The normal has length 1,
         // since 0.36 + 0.64 = 1.
         glEnable(GL_LIGHTING);
         glEnable(GL_LIGHT0);
         const GLfloat diffuse[4] = {0.8f, 0.3f, 0.2f, 1.0f};
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
         glNormal3f(0, 0.6f, 0.8f);
       }},
      {"clip plane, culling and line mode", "Arial", kFontBold, 16, status, {10, 50, 0}, white,
       [] {
         // The raster position at x 10 is on the kept side and so is valid. Clip planes, culling,
         // line mode and stipple do not affect bitmaps, but they would remove or alter a textured
         // quad, so the texture path has to be free of them.
         const GLdouble keepLeft[4] = {-1, 0, 0, 30};  // x <= 30 in eye coordinates
         glClipPlane(GL_CLIP_PLANE0, keepLeft);
         glEnable(GL_CLIP_PLANE0);
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
         glEnable(GL_POLYGON_STIPPLE);
       }},
      {"rotated and scaled model view", "Arial", kFontBold, 16, status, {10, 20, 0}, white,
       [] {
         // Bitmaps are moved by the model view but neither turned nor enlarged. (10, 20) scales to
         // (15, 30), turns to about (-2, 33.5) and ends near (38, 63.5), where the text must stand
         // upright at its normal size.
         glTranslatef(40, 30, 0);
         glRotatef(30, 0, 0, 1);
         glScalef(1.5f, 1.5f, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontPtr font = makeFont(c.face, c.style, c.pixels);
    ASSERT_TRUE(font);
    Drawn bitmaps = drawCase(font.get(), Path::Bitmaps, c.text, c.position, c.colour, c.state, target.get());
    Drawn texture = drawCase(font.get(), Path::Texture, c.text, c.position, c.colour, c.state, target.get());
    // The same case with no text gives the background with the case's own shapes. Comparing
    // against it tells the text's pixels from those shapes.
    Drawn empty = drawCase(font.get(), Path::Texture, "", c.position, c.colour, c.state, target.get());
    EXPECT_EQ(texture.result, 1) << "the texture stood in";
    // Two pictures without text would be equal too, so the case must first prove that it draws
    // something.
    EXPECT_GT(differingPixels(bitmaps.rgba, empty.rgba), 20) << "the case draws some text";
    EXPECT_EQ(differingPixels(texture.rgba, bitmaps.rgba), 0);
    EXPECT_EQ(texture.valid, bitmaps.valid);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(texture.raster[i], bitmaps.raster[i]) << "raster component " << i;
  }
}

// Where a textured quad would not draw what glBitmap draws, nothing is done and the caller
// is told to use glBitmap; from an invalid raster position nothing is drawn, as glBitmap
// draws nothing.
TEST(PlatformFonts, GlyphTextureStandsAsideWhereItCouldDiffer) {
  TargetPtr target = makeTarget(kCompareWidth, kCompareHeight);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  FontPtr font = makeFont("Arial", kFontBold, 16);
  ASSERT_TRUE(font);
  const GLfloat white[4] = {1, 1, 1, 1};
  // White with alpha 0, to give a raster colour with that alpha.
  const GLfloat clear[4] = {1, 1, 1, 0};
  const GLfloat inside[3] = {10, 50, 0};
  // Far to the left of the viewport, which makes the raster position invalid when it is set.
  const GLfloat outside[3] = {-500, 50, 0};
  struct Case {
    const char* what;
    const GLfloat* position;
    const GLfloat* colour;
    std::function<void()> state;
    // 0 means nothing was done and the caller should use the bitmaps. 1 means the text is dealt
    // with, which includes an invalid position, where the bitmaps would draw nothing either.
    int expected;
  };
  GLuint texture = 0;
  glGenTextures(1, &texture);
  const Case cases[] = {
      {"fog", inside, white, [] { glEnable(GL_FOG); }, 0},
      {"alpha test", inside, white, [] { glEnable(GL_ALPHA_TEST); }, 0},
      {"texturing", inside, white,
       [texture] {
         glBindTexture(GL_TEXTURE_2D, texture);
         glEnable(GL_TEXTURE_2D);
       },
       0},
      {"raster alpha of 0", inside, clear, nullptr, 0},
      {"invalid raster position", outside, white, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The background is drawn through the same state, so the comparison shows that a declined call
    // left no pixel behind.
    Drawn empty = drawCase(font.get(), Path::Bitmaps, "", c.position, c.colour, c.state, target.get());
    Drawn drawn = drawCase(font.get(), Path::Texture, "Status", c.position, c.colour, c.state, target.get());
    EXPECT_EQ(drawn.result, c.expected);
    EXPECT_EQ(differingPixels(drawn.rgba, empty.rgba), 0) << "nothing drawn";
  }
  // Deleted after the loop, because the texturing case binds this texture each time it runs.
  glDeleteTextures(1, &texture);

  // A selection pass and a list being compiled draw nothing here either.
  glColor3f(1, 1, 1);
  // The position is valid here, so the refusals below come from the render mode and the open list
  // and not from the position.
  glRasterPos2f(10, 50);
  GLuint hits[16];
  // OpenGL needs the buffer before it can enter selection mode. The mode is then left again so
  // that the list test runs in normal rendering.
  glSelectBuffer(16, hits);
  glRenderMode(GL_SELECT);
  EXPECT_EQ(platformFontDrawText(font.get(), "Status"), 0);
  glRenderMode(GL_RENDER);
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  EXPECT_EQ(platformFontDrawText(font.get(), "Status"), 0);
  glEndList();
  glDeleteLists(list, 1);
}

// The caller's state is as it was: texture binding and environment, matrices, viewport,
// current colour and enables.
TEST(PlatformFonts, GlyphTextureLeavesTheCallersStateAsItWas) {
  TargetPtr target = makeTarget(kCompareWidth, kCompareHeight);
  ASSERT_TRUE(target && makeOffscreenCurrent(target.get()));
  FontPtr font = makeFont("Arial", 0, 14);
  ASSERT_TRUE(font);
  GLuint callerTexture = 0;
  glGenTextures(1, &callerTexture);
  glBindTexture(GL_TEXTURE_2D, callerTexture);
  // The caller's values here differ from OpenGL's defaults, so a function that merely reset the
  // state to its defaults would be found out.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glViewport(3, 4, 200, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 200, 0, 100, -2, 2);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(2, 3, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(5, 6, 0);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  glRasterPos2f(10, 20);
  // Changed after the raster position was set, so the current colour and the stored raster colour
  // differ. The text has to use the stored one and leave both as they are.
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);

  auto snapshot = [] {
    // Three matrices of 16 values, then 4 for the viewport, 4 for the colour and 2 for the texture
    // state: 58 fixed places. The matrix mode and the five enables are appended after them.
    std::vector<GLfloat> values(16 * 3 + 4 + 4 + 2);
    glGetFloatv(GL_PROJECTION_MATRIX, &values[0]);
    glGetFloatv(GL_MODELVIEW_MATRIX, &values[16]);
    glGetFloatv(GL_TEXTURE_MATRIX, &values[32]);
    glGetFloatv(GL_VIEWPORT, &values[48]);
    glGetFloatv(GL_CURRENT_COLOR, &values[52]);
    GLint binding = 0, mode = 0, matrixMode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    // The matrix mode is part of the state, because a caller's next matrix call would otherwise
    // change the wrong matrix.
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    values[56] = static_cast<GLfloat>(binding);
    values[57] = static_cast<GLfloat>(mode);
    values.push_back(static_cast<GLfloat>(matrixMode));
    // Covers enables this test switched on and others it left off, so both a lost and a leftover
    // enable would show.
    for (GLenum stage : {GL_LIGHTING, GL_CULL_FACE, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_BLEND}) {
      values.push_back(glIsEnabled(stage) ? 1.0f : 0.0f);
    }
    return values;
  };
  // The raster position is left out of the snapshot because drawing is meant to advance it.
  const std::vector<GLfloat> before = snapshot();
  GLfloat rasterColour[4];
  glGetFloatv(GL_CURRENT_RASTER_COLOR, rasterColour);
  // The text must really go through the texture; a call that stood aside would leave the state
  // unchanged without proving anything.
  ASSERT_EQ(platformFontDrawText(font.get(), "Wave lengths"), 1);
  EXPECT_EQ(snapshot(), before);
  GLfloat rasterAfter[4];
  glGetFloatv(GL_CURRENT_RASTER_COLOR, rasterAfter);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rasterAfter[i], rasterColour[i]) << "raster colour " << i;
  // An error raised inside the call would stay pending and appear at the caller's next check.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &callerTexture);
}
