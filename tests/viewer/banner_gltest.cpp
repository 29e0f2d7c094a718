// The start banner and the logo drawn off-screen at the main window's size: the logo's
// colours at their places, the raised title box, the instruction text, and the two tables.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "support/gl_window_fixture.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

// The words of a line with blanks collapsed.
std::string words(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    return out;
}

class BannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("640x512+20+20", "310x900+900+0"));
        installOffscreenRendering();
        resetFonts(1);
    }
    void TearDown() override {
        endOffscreenRender();
        gFrameHooks = FrameHooks();
        testsupport::closeViewerWindows();
    }

    // The banner drawn off-screen at the main window's size, read back.
    std::vector<unsigned char> drawBannerPicture(int* width, int* height) {
        const WindowRecord& main = *getWindowRecord(gMainWindowId);
        *width = main.width;
        *height = main.height;
        EXPECT_EQ(beginOffscreenRenderSized(main.width, main.height), 1);
        drawBanner();
        std::vector<unsigned char> rgba;
        readOffscreenRender(0, 0, main.width, main.height, &rgba);
        endOffscreenRender();
        return rgba;
    }
};

std::vector<int> pixelAt(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST_F(BannerTest, LogoTitleBoxAndInstructionsAtTheirPlacesAndColours) {
    ASSERT_EQ(gFileCycle, nullptr);
    int width = 0, height = 0;
    std::vector<unsigned char> rgba = drawBannerPicture(&width, &height);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
    // The logo at (2, 4) in screen units (scale 1 on this work area): purple and teal bars
    // and disks.
    const float sx = gScreenScaleX, sy = gScreenScaleY;
    auto px = [&](int units) { return static_cast<int>(units * sx); };
    auto py = [&](int units) { return static_cast<int>(units * sy); };
    EXPECT_EQ(pixelAt(rgba, width, px(2 + 25), py(4 + 45)), (std::vector<int>{120, 10, 170}));
    EXPECT_EQ(pixelAt(rgba, width, px(2 + 25), py(4 + 10)), (std::vector<int>{0, 140, 118}));
    EXPECT_EQ(pixelAt(rgba, width, px(2 + 10), py(4 + 39)), (std::vector<int>{120, 10, 170}));
    EXPECT_EQ(pixelAt(rgba, width, px(2 + 10), py(4 + 18)), (std::vector<int>{0, 140, 118}));
    EXPECT_EQ(gBackgroundColors.background.red, 0);
    EXPECT_EQ(gBackgroundColors.foreground.red, 255);
    // The title box: grey inside, at 6 blanks of font 4 plus 20 units from the left.
    const float s = width / 970.0f;
    const int left = static_cast<int>(measureTextInFont(4, "      ") / s) + 20;
    auto bx = [&](int units) { return static_cast<int>(units * s); };
    auto by = [&](int units) { return static_cast<int>(units * height / 1024.0f); };
    EXPECT_EQ(pixelAt(rgba, width, bx(left + 4), by(780)), (std::vector<int>{180, 180, 180}));
    // Relief: light on the left edge, dark on the bottom edge.
    EXPECT_EQ(pixelAt(rgba, width, bx(left - 1), by(790)), (std::vector<int>{250, 250, 250}));
    // Instruction text in (220, 220, 220) between the first and the last line.
    int lit = 0;
    for (int y = by(200); y < by(730); ++y) {
        for (int x = bx(20); x < bx(400); ++x) {
            if (pixelAt(rgba, width, x, y) == std::vector<int>{220, 220, 220}) ++lit;
        }
    }
    EXPECT_GT(lit, 500);
}

TEST_F(BannerTest, TheTwoInstructionTablesDifferOnlyInBlanksAndTheLogoWidthIsKept) {
    int wideCount = 0, narrowCount = 0;
    const char* const* wide = bannerInstructionLines(false, &wideCount);
    const char* const* narrow = bannerInstructionLines(true, &narrowCount);
    ASSERT_EQ(wideCount, narrowCount);
    for (int i = 0; i < wideCount; ++i) EXPECT_EQ(words(wide[i]), words(narrow[i])) << i;
    EXPECT_EQ(std::string(wide[0]), "1)  Select      one      or     more      files     for");

    const OverlayBox logoBox = gOverlayBoxes[kBoxLogo];
    gOverlayBoxes[kBoxLogo] = OverlayBox();
    gOverlayBoxes[kBoxLogo].kind = kBoxLogo;
    gDisplaySettings.logo = 2;
    drawLogo(0, gMainWindowId);
    const double first = gOverlayBoxes[kBoxLogo].baseWidth;
    EXPECT_GT(first, 41);
    gDisplaySettings.logo = 1;
    drawLogo(0, gMainWindowId);
    EXPECT_EQ(gOverlayBoxes[kBoxLogo].baseWidth, first);
    gDisplaySettings.logo = 0;
    gOverlayBoxes[kBoxLogo] = logoBox;
}

}  // namespace
