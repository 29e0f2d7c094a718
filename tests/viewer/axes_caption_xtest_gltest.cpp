// An axis caption typed the way a user types it through the real X server (XTest): the
// caption is words, so the prompt takes its blanks, and Return sets it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_furniture.h"
#include "viewer/shell/events.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

class AxesCaptionXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        saved_ = gDisplaySettings;
        savedModel_ = gModelSettings;
        testsupport::openMenuSystem();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(0, 0);
        testsupport::drainMessages();
    }
    void TearDown() override {
        gDisplaySettings = saved_;
        gModelSettings = savedModel_;
        testsupport::closeMenusAndViewerWindows();
    }

    // The main window's scene drawn into its back buffer and read back, RGB rows from the bottom.
    std::vector<unsigned char> drawnWith(const std::string& caption) {
        // The program's own layers of axes, labels and captions.
        installSceneFurniture();
        gDisplaySettings.axescaption[0] = caption;
        gDisplaySettings.xcaptiondpy = 1;
        gDisplaySettings.axeslabels = 1;
        // The largest caption size, over a box seen from above and in front.
        gModelSettings.axescapsize = 6;
        setZoom(3.0f, -1);
        setAzimuth(0.0f, -1);
        setInclination(60.0f, -1);
        const WindowRecord* record = getWindowRecord(kMainWindowId);
        width_ = record->width;
        height_ = record->height;
        makeWindowCurrent(kMainWindowId);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, width_, height_);
        drawScene();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<unsigned char> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    testsupport::XTestDriver user;
    DisplaySettings saved_;
    ModelDependentSettings savedModel_;
    int width_ = 0, height_ = 0;
};

}  // namespace

// The Z caption asked when its toggle is switched on without one: the words typed, blanks
// and all, become the caption and the caption is shown.
TEST_F(AxesCaptionXTest, ACaptionOfWordsTypedAtThePromptIsTaken) {
    const std::string caption = "Depth below sea level";
    gDisplaySettings.axescaption[2].clear();
    gDisplaySettings.zcaptiondpy = 0;
    testsupport::UserThread hand([&] {
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return shownMessageText().find("Please enter Z axes caption") != std::string::npos; },
            testsupport::kStepWaitMs));
        user.moveTo(1100, 500);
        testsupport::typeText(user, caption + "\r");
    });
    onCaptionZ(1);
    hand.join();
    EXPECT_EQ(gDisplaySettings.axescaption[2], caption) << "the message said: " << shownMessageText();
    EXPECT_EQ(gDisplaySettings.zcaptiondpy, 1);
}

// A caption typed with an accented letter keeps it, and the letter is drawn with its accent:
// the caption drawn is the one with the plain letter, every pixel of it where it was, and the
// accent's strokes over that letter besides. The same letter given by its one Windows-1252
// byte (a file written on an older system) draws the same.
TEST_F(AxesCaptionXTest, ACaptionTypedWithAnAccentedLetterIsDrawnWithTheAccentOverItsLetter) {
    const std::string typed = "East (m) \xc3\xa9";
    gDisplaySettings.axescaption[0].clear();
    gDisplaySettings.xcaptiondpy = 0;
    testsupport::UserThread hand([&] {
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return shownMessageText().find("Please enter X axes caption") != std::string::npos; },
            testsupport::kStepWaitMs));
        user.moveTo(1100, 500);
        testsupport::typeText(user, "East (m) ");
        ASSERT_TRUE(user.tapKey("eacute")) << "no key could be given the letter";
        testsupport::typeText(user, "\r");
    });
    onCaptionX(1);
    hand.join();
    ASSERT_EQ(gDisplaySettings.axescaption[0], typed) << "the message said: " << shownMessageText();

    const std::vector<unsigned char> accented = drawnWith(typed);
    const std::vector<unsigned char> plain = drawnWith("East (m) e");
    const std::vector<unsigned char> oneByte = drawnWith("East (m) \xe9");
    EXPECT_TRUE(accented == oneByte) << "the Windows-1252 letter draws otherwise";
    // The background is the colour of the window's corner; a pixel of another colour is drawn.
    auto drawn = [&](const std::vector<unsigned char>& image, size_t k) {
        return image[3 * k] != image[0] || image[3 * k + 1] != image[1] || image[3 * k + 2] != image[2];
    };
    int added = 0, lost = 0, left = width_, right = -1, bottom = height_, top = -1;
    for (size_t k = 0; k < plain.size() / 3; ++k) {
        const int x = static_cast<int>(k % static_cast<size_t>(width_));
        const int y = static_cast<int>(k / static_cast<size_t>(width_));
        if (drawn(plain, k) && !drawn(accented, k)) ++lost;
        if (drawn(accented, k) && !drawn(plain, k)) {
            ++added;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    EXPECT_EQ(lost, 0) << "the accented caption does not hold the plain one where it was";
    ASSERT_GT(added, 3) << "no accent was drawn";
    // The accent is a small mark over one letter, not another letter or a moved caption.
    EXPECT_LT(right - left, 20) << "the strokes added span " << right - left << " pixels across";
    EXPECT_LT(top - bottom, 20) << "the strokes added span " << top - bottom << " pixels up";
}
