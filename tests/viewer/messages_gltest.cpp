// Messages drawn: the lines of a message land on their baselines in the menu strip's
// virtual units, at most five of them, read back from an off-screen target the size of a
// menu window.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/offscreen.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"

namespace {

struct TargetDeleter {
  void operator()(OffscreenTarget* target) const { destroyOffscreenTarget(target); }
};

// Rows (y) that hold ink, grouped into bands of consecutive rows.
struct Band {
  int bottom, top;
};

std::vector<Band> inkBands(const std::vector<unsigned char>& rgba, int width, int height,
                           int* left, int* right) {
  std::vector<Band> bands;
  *left = width;
  *right = -1;
  for (int y = 0; y < height; ++y) {
    bool ink = false;
    for (int x = 0; x < width; ++x) {
      if (rgba[(static_cast<size_t>(y) * width + x) * 4] > 50) {
        ink = true;
        *left = std::min(*left, x);
        *right = std::max(*right, x);
      }
    }
    if (!ink) continue;
    if (!bands.empty() && bands.back().top == y - 1) {
      bands.back().top = y;
    } else {
      bands.push_back({y, y});
    }
  }
  return bands;
}

}  // namespace

TEST(MessagesDrawn, SixPartsDrawFiveLinesOnTheirBaselines) {
  const int width = 310, height = 1024;  // a menu window at scale 1
  std::string error;
  std::unique_ptr<OffscreenTarget, TargetDeleter> target(
      createOffscreenTarget(width, height, false, &error));
  ASSERT_TRUE(target) << error;
  ASSERT_TRUE(makeOffscreenCurrent(target.get()));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(969.5, 1280.5, -0.5, 1024.5, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  resetFonts(1);

  MessageLayout layout = layoutMessage("Grid~Zone~Fault~Well~Data~Extra", width, 1.0f);
  ASSERT_EQ(layout.lines.size(), 5u);
  EXPECT_EQ(layout.lines[4], "Data~Extra");
  glClear(GL_COLOR_BUFFER_BIT);
  setColorRgb(255, 255, 255);
  drawMessageLayout(layout);
  EXPECT_EQ(gFonts.currentFont, 4) << "messages are drawn in font 4";

  std::vector<unsigned char> rgba;
  ASSERT_EQ(readOffscreenPixels(target.get(), 0, 0, width, height, &rgba), width * height);
  int left = 0, right = 0;
  std::vector<Band> bands = inkBands(rgba, width, height, &left, &right);
  ASSERT_EQ(bands.size(), 5u) << "five lines of ink expected";
  int ascent = 0, descent = 0;
  getTextAscentDescent(&ascent, &descent);
  // Bands run bottom-up; baselines top-down. Virtual y v is pixel row v.
  for (int i = 0; i < 5; ++i) {
    const Band& band = bands[4 - i];
    int baseline = layout.baselines[i];
    EXPECT_GE(band.bottom, baseline - descent) << "line " << i;
    EXPECT_LT(band.top, baseline + ascent) << "line " << i;
  }
  // Centred by the widest line: ink starts at the layout's x (pixel x - 970).
  EXPECT_NEAR(left, layout.x - 970, 3);
  int widest = 0;
  for (const std::string& line : layout.lines) widest = std::max(widest, getTextWidth(4, line));
  EXPECT_NEAR(right + 1, layout.x - 970 + widest, 4);
  resetFonts(1);
}
