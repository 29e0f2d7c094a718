// Messages drawn: the lines of a message land on their baselines in the menu strip's
// virtual units, at most five of them, read back from an off-screen target the size of a
// menu window and from a real menu window.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/offscreen.h"
#include "platform/window.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/windows.h"
#include "support/gl_window_fixture.h"
#include "support/offscreen_target.h"

namespace {

// Rows (y) that hold ink, grouped into bands of consecutive rows.
struct Band {
  int bottom, top;
};

// Adds ink row y (rows taken from the bottom up) to bands: the last band grows when y follows
// it, otherwise y starts a new band.
void addInkRow(std::vector<Band>& bands, int y) {
  if (!bands.empty() && bands.back().top == y - 1) {
    bands.back().top = y;
  } else {
    bands.push_back({y, y});
  }
}

// The current window's front buffer, width x height RGBA pixels, rows bottom-up.
std::vector<unsigned char> readFrontBuffer(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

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
    addInkRow(bands, y);
  }
  return bands;
}

}  // namespace

TEST(MessagesDrawn, SixPartsDrawFiveLinesOnTheirBaselines) {
  const int width = 310, height = 1024;  // a menu window at scale 1
  testsupport::OffscreenTargetPtr target;
  ASSERT_TRUE(testsupport::openOffscreenTarget(target, width, height));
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

// ---------------------------------------------------------------- in the menu window

namespace {

// The main model window and the menu window at fixed places, made as start-up makes them.
class MessagesInMenuWindow : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SV_MODELWIN_GEOM", "600x500+0+0", 1);
    setenv("SV_MENUWIN_GEOM", "310x1024+700+0", 1);
    ASSERT_TRUE(platformInitialize()) << platformLastError();
    testsupport::placeMainWindowRecord();
    gWindowLayout.menuShown = true;
    createMainModelWindow();
    resetFonts(1);
    createMenuWindow();
    clearMessages();
  }
  void TearDown() override {
    clearMessages();
    resetFonts(1);
    destroyAllWindows();
    unsetenv("SV_MODELWIN_GEOM");
    unsetenv("SV_MENUWIN_GEOM");
  }

  // The menu window's front buffer, RGBA rows bottom-up.
  std::vector<unsigned char> readMenuWindow(int* width, int* height) {
    makeWindowCurrent(kMenuWindowId);
    *width = gMenuWindowGeometry.width;
    *height = gMenuWindowGeometry.height;
    return readFrontBuffer(*width, *height);
  }

  // Rows holding the message colour (110, 0, 0), grouped into bands.
  static std::vector<Band> messageBands(const std::vector<unsigned char>& rgba, int width,
                                        int height) {
    std::vector<Band> bands;
    for (int y = 0; y < height; ++y) {
      bool ink = false;
      for (int x = 0; x < width && !ink; ++x) {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        ink = p[0] >= 100 && p[0] <= 120 && p[1] < 10 && p[2] < 10;
      }
      if (!ink) continue;
      addInkRow(bands, y);
    }
    return bands;
  }
};

}  // namespace

TEST_F(MessagesInMenuWindow, ShowsOnlyTheHighestSlotInTheStatusBox) {
  ASSERT_EQ(gMenuWindowGeometry.height, 1024) << "the geometry variable decides the size";
  postMessage(1, "Slot one text", 1);
  postMessage(1, "Slot three~second line~third line", 3);
  postMessage(0, nullptr, 0);
  EXPECT_FALSE(hasPendingMessage());
  ASSERT_NE(repeatLastMessage(), nullptr);
  EXPECT_EQ(*repeatLastMessage(), "Slot three~second line~third line");
  int width = 0, height = 0;
  std::vector<unsigned char> rgba = readMenuWindow(&width, &height);
  std::vector<Band> bands = messageBands(rgba, width, height);
  ASSERT_EQ(bands.size(), 3u) << "the three lines of slot 3, nothing of slot 1";
  // Baselines 951, 932, 913 at a vertical scale of 1: each band reaches its baseline.
  const int baselines[3] = {951, 932, 913};
  for (int i = 0; i < 3; ++i) {
    const Band& band = bands[2 - i];
    EXPECT_LE(band.bottom, baselines[i] + 1) << "line " << i;
    EXPECT_GE(band.top, baselines[i]) << "line " << i;
    EXPECT_LT(band.top, baselines[i] + 20) << "line " << i;
  }
}

TEST_F(MessagesInMenuWindow, ANewMessageReplacesTheOldAndKeepsToFiveLines) {
  showMessageBox("one~two~three~four~five~six~seven", 1);
  int width = 0, height = 0;
  std::vector<unsigned char> rgba = readMenuWindow(&width, &height);
  EXPECT_EQ(messageBands(rgba, width, height).size(), 5u) << "at most five lines";
  showMessageBox("Just one line", 1);
  rgba = readMenuWindow(&width, &height);
  EXPECT_EQ(messageBands(rgba, width, height).size(), 1u)
      << "the status box is cleared before a new message";
  EXPECT_EQ(gMenuActionState, -1);
}

TEST(MessagesWithoutMenuPanel, GoOverTheMainModelWindowInWhite) {
  setenv("SV_MODELWIN_GEOM", "640x512+0+0", 1);
  ASSERT_TRUE(platformInitialize()) << platformLastError();
  testsupport::placeMainWindowRecord();
  gWindowLayout.menuShown = false;
  createMainModelWindow();
  resetFonts(1);
  ASSERT_EQ(getWindowHandle(kMenuWindowId), nullptr) << "no menu window with the panel hidden";

  makeWindowCurrent(gMainWindowId);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  // A depth buffer full of near geometry must not hide the message.
  glClearDepth(0.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  showMessageBox("Panel hidden message", 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the overlay puts the lighting back";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the overlay puts the depth test back";
  EXPECT_EQ(getCurrentWindow(), gMainWindowId);

  const int w = gWindowRecords[0].width, h = gWindowRecords[0].height;
  std::vector<unsigned char> rgba = readFrontBuffer(w, h);
  int white = 0, left = w, bottom = h, top = -1;
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const unsigned char* p = &rgba[(static_cast<size_t>(row) * w + column) * 4];
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
        ++white;
        left = std::min(left, column);
        bottom = std::min(bottom, row);
        top = std::max(top, row);
      }
    }
  }
  ASSERT_GT(white, 0) << "the message should be drawn in white";
  // The box's strip x 970..1280 and baseline 939 of the virtual screen, scaled to the
  // window (640 / 1280 across, 512 / 1024 up).
  EXPECT_GE(left, 970 * w / 1280 - 1);
  EXPECT_LE(bottom, 939 * h / 1024 + 1);
  EXPECT_GE(top, 939 * h / 1024);
  // A second message replaces the first: the area is cleared to the background first.
  int firstWhite = white;
  showMessageBox("x", 0);
  rgba = readFrontBuffer(w, h);
  int secondWhite = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255) ++secondWhite;
  }
  EXPECT_GT(secondWhite, 0);
  EXPECT_LT(secondWhite * 5, firstWhite) << "the old message must be gone";
  gWindowLayout.menuShown = true;
  resetFonts(1);
  destroyAllWindows();
  unsetenv("SV_MODELWIN_GEOM");
}
