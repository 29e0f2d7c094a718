// What the screen shows while the lines of a data file grow, in a real quarry run driven
// through the X server (XTest): the animation started with its key (Ctrl+T) draws its first
// step over the picture the user had, the range box and axes still there, and the lines of
// the animated file are not in that picture before they have grown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// Pixels of the model window (600 x 600 at the screen's top left) by kind, right of its info
// box (the colour key) and above its time box (drawn only between animations).
struct PixelCounts {
    int coloured = 0;  // the data points, in their time colours
    int grey = 0;      // the range box, the axis labels and the captions
};

PixelCounts countPixels(const std::vector<unsigned>& pixels) {
    PixelCounts counts;
    for (size_t i = 0; i < pixels.size() && i < 600u * 450u; ++i) {
        if (i % 600 < 150) continue;
        const unsigned p = pixels[i];
        const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        // Yellow at any brightness: the lines, two box edges, the axes and their labels.
        const bool yellow = std::abs(r - g) < 40 && b * 2 < std::min(r, g);
        if (!yellow && std::max({r, g, b}) - std::min({r, g, b}) > 60) ++counts.coloured;
        if (r > 120 && std::abs(r - g) < 12 && std::abs(g - b) < 12) ++counts.grey;
    }
    return counts;
}

// The header of a data file of wells as lines (x, y, z, line name) with a time of drilling.
constexpr const char* kTimedLinesHeader =
    "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
    "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# Field: 5 time\n# Units: meters\n# End:\n";

}  // namespace

TEST(DataAnimationScreen, GrowingLinesStartFromThePictureWithoutTheirOwnLines) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    {
        // Three wells drilled one after the other, each a bent line of eleven points.
        std::ofstream data(dir / "t.dat");
        data << kTimedLinesHeader;
        const char* names[3] = {"A", "B", "C"};
        for (int line = 0; line < 3; ++line) {
            for (int i = 0; i < 11; ++i) {
                const double bend = (i - 5) * (i - 5) * 8.0;
                data << 1000 + line * 300 + i * 60 << ' ' << 5000 + bend + line * 100 << ' '
                     << -1000 - i * 40 - line * 50 << ' ' << names[line] << ' ' << line * 30 + i * 4 << '\n';
            }
        }
        // The elevation column, and steps by the arrow keys: the first step is drawn at once
        // and the animation then waits.
        std::ofstream(dir / "t.dvue") << "zfield z\nautosequence 0\n";
    }
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "t.dat t.dvue"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
    testsupport::XTestDriver::pause(1000);
    const PixelCounts whole = countPixels(user.readScreen(0, 0, 600, 600));
    ASSERT_GT(whole.grey, 500) << "the range box and its labels are on the screen";
    ASSERT_GT(whole.coloured, 150) << "the points are on the screen";

    ASSERT_TRUE(user.focusWindowAt(300, 300));
    user.keyDown("Control_L");
    user.tapKey("t");
    user.keyUp("Control_L");
    ASSERT_TRUE(quarry.waitForLog("Press left/right arrow key")) << quarry.log();
    testsupport::XTestDriver::pause(1000);
    const PixelCounts first = countPixels(user.readScreen(0, 0, 600, 600));
    user.tapKey("Escape");

    EXPECT_GT(first.grey, whole.grey * 8 / 10) << "the first step is drawn over the picture, not over a blank window";
    EXPECT_LT(first.coloured * 4, whole.coloured) << "the points are not there before their time (" << first.coloured
                                                  << " pixels of " << whole.coloured << ")";
    EXPECT_EQ(quarry.waitForEnd(10), -2) << "still running";
}

namespace {

// White pixels (the foreground) in a rectangle of a screen read, rows counted from the top.
int whiteIn(const std::vector<unsigned>& pixels, int width, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned p = pixels[static_cast<size_t>(y) * width + x];
            count += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// The time information box ("timeinfowin") through a data animation started with its key
// (Ctrl+T), in a 900 x 800 model window where the box stands at its place (620, 10 from the
// lower left, 280 x 115): before the animation it shows the time range; while the animation
// runs (growing lines stepped by the arrow keys or sequenced by themselves, and front points)
// it stays, with the current time under "Current"; when the animation has ended it is still
// there.
TEST(DataAnimationScreen, TheTimeBoxShowsTheCurrentTimeWhileTheAnimationRunsAndStaysAfter) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    struct Mode {
        const char* name;
        const char* settings;  // vue lines
        bool stepped;          // the arrow keys step it
    };
    const Mode modes[] = {
        {"growing lines, stepped", "autosequence 0\n", true},
        {"growing lines, sequenced", "autosequence 1\nframetime 0.4\n", false},
        {"front points", "growanimate 0\nautosequence 1\nframetime 0.4\n", false},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        testsupport::ScratchDir scratch;
        ASSERT_FALSE(scratch.path().empty());
        const fs::path dir = fs::canonical(scratch.path());
        {
            std::ofstream data(dir / "t.dat");
            data << kTimedLinesHeader;
            for (int line = 0; line < 2; ++line) {
                for (int i = 0; i < 11; ++i) {
                    data << 1000 + line * 300 + i * 60 << ' ' << 5000 + line * 100 + i * 20 << ' ' << -1000 - i * 40
                         << ' ' << (line == 0 ? "A" : "B") << ' ' << line * 30 + i * 4 << '\n';
                }
            }
            std::ofstream(dir / "t.dvue") << "zfield z\ntimeinfowin 1\n" << mode.settings;
        }
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "t.dat t.dvue"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        testsupport::XTestDriver::pause(1000);
        // The box on the screen (rows from the top): x 620..900, rows 675..790; "Current"'s
        // value centred 140 pixels right of the box's left edge, 31 above its bottom.
        const int boxLeft = 620, boxTop = 800 - 10 - 115, boxBottom = 800 - 10;
        auto read = [&] { return user.readScreen(0, 0, 900, 800); };
        auto boxInk = [&](const std::vector<unsigned>& pixels) {
            return whiteIn(pixels, 900, boxLeft + 4, boxTop + 4, 898, boxBottom - 4);
        };
        auto currentInk = [&](const std::vector<unsigned>& pixels) {
            return whiteIn(pixels, 900, boxLeft + 110, boxBottom - 45, boxLeft + 170, boxBottom - 25);
        };
        const std::vector<unsigned> before = read();
        ASSERT_GT(boxInk(before), 150) << "the time box is shown before the animation";
        EXPECT_LT(currentInk(before), 5) << "no current time outside the animation";

        ASSERT_TRUE(user.focusWindowAt(300, 300));
        user.keyDown("Control_L");
        user.tapKey("t");
        user.keyUp("Control_L");
        ASSERT_TRUE(quarry.waitForLog("exit animation")) << quarry.log();
        if (mode.stepped) {
            for (int i = 0; i < 2; ++i) {
                testsupport::XTestDriver::pause(300);
                user.tapKey("Right");
            }
        }
        testsupport::XTestDriver::pause(1000);
        const std::vector<unsigned> running = read();
        EXPECT_GT(boxInk(running), boxInk(before) * 8 / 10) << "the box while the animation runs";
        EXPECT_GT(currentInk(running), 10) << "the current time under \"Current\"";
        if (mode.stepped) user.tapKey("Escape");
        // A sequenced animation ends by itself after its ten steps.
        testsupport::XTestDriver::pause(mode.stepped ? 1500 : 5000);
        const std::vector<unsigned> after = read();
        EXPECT_GT(boxInk(after), boxInk(before) * 8 / 10) << "the box after the animation";
        EXPECT_EQ(quarry.waitForEnd(10), -2) << "still running";
    }
}

// A data file whose times reach beyond single precision (1e39) loads and animates without
// ending the program: such a time is no time, which the load says with the file and line,
// and the times of the other points still give the animation its range.
TEST(DataAnimationScreen, TimesBeyondSinglePrecisionLoadAndAnimate) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    {
        std::ofstream data(dir / "t.dat");
        data << kTimedLinesHeader;
        for (int i = 0; i < 11; ++i)
            data << 1000 + i * 60 << ' ' << 5000 + i * 20 << ' ' << -1000 - i * 40 << " A " << (i == 10 ? "1e39" : std::to_string(i * 4)) << '\n';
        std::ofstream(dir / "t.dvue") << "zfield z\ntimeinfowin 1\nautosequence 1\nframetime 0\n";
    }
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "t.dat t.dvue"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
    testsupport::XTestDriver::pause(500);
    ASSERT_EQ(quarry.waitForEnd(10), -2) << "the load ended the program: " << quarry.errors();
    const std::string said = quarry.log() + quarry.errors();
    EXPECT_NE(said.find("t.dat:"), std::string::npos) << said;
    EXPECT_NE(said.find("line 21 has a time beyond"), std::string::npos) << "the file and line are named: " << said;
    ASSERT_TRUE(user.focusWindowAt(300, 300));
    user.keyDown("Control_L");
    user.tapKey("t");
    user.keyUp("Control_L");
    ASSERT_TRUE(quarry.waitForLog("exit animation")) << quarry.log();
    testsupport::XTestDriver::pause(1500);
    EXPECT_EQ(quarry.waitForEnd(10), -2) << "the animation ended the program: " << quarry.errors();
}
