// What the screen shows while the lines of a data file grow, in a real quarry run driven
// through the X server (XTest): the animation started with its key (Ctrl+T) draws its first
// step over the picture the user had, the range box and axes still there, and the lines of
// the animated file are not in that picture before they have grown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

bool isWhite(unsigned p) { return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200; }

// White pixels (the foreground) in a rectangle of a screen read, rows counted from the top;
// the rectangle is cut to the read.
int whiteIn(const std::vector<unsigned>& pixels, int width, int height, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) count += isWhite(pixels[static_cast<size_t>(y) * width + x]);
    }
    return count;
}

// The longest run of white pixels in a row: its first and last column (first > last for none).
std::pair<int, int> longestWhiteRun(const std::vector<unsigned>& pixels, int width, int row) {
    std::pair<int, int> best{1, 0};
    int start = -1;
    for (int x = 0; x <= width; ++x) {
        const bool white = x < width && isWhite(pixels[static_cast<size_t>(row) * width + x]);
        if (white && start < 0) start = x;
        if (!white && start >= 0) {
            if (x - 1 - start > best.second - best.first) best = {start, x - 1};
            start = -1;
        }
    }
    return best;
}

// The time box as the screen shows it, found by its scale: a white base line two rows thick
// with the scale's top edge nine rows above it, as long as the box is wide. left and right are
// the scale's ends, base the upper row of its base line (screen rows, top-down).
struct TimeBoxPlace {
    bool found = false;
    int left = 0, right = 0, base = 0;
};

TimeBoxPlace findTimeBox(const std::vector<unsigned>& pixels, int width, int height) {
    TimeBoxPlace place;
    for (int row = 10; row + 1 < height; ++row) {
        const std::pair<int, int> run = longestWhiteRun(pixels, width, row);
        if (run.second - run.first < 150) continue;
        const std::pair<int, int> below = longestWhiteRun(pixels, width, row + 1);
        const std::pair<int, int> top = longestWhiteRun(pixels, width, row - 9);
        auto same = [&](const std::pair<int, int>& other) {
            return std::abs(other.first - run.first) <= 1 && std::abs(other.second - run.second) <= 1;
        };
        if (same(below) && same(top)) {
            place.found = true;
            place.left = run.first;
            place.right = run.second;
            place.base = row;
            return place;
        }
    }
    return place;
}

// Pixels of the menu window's status box (at the screen's top right, the menu window at 970,
// 0) in the message colour (110, 0, 0): the status text as the user sees it.
int statusInk(testsupport::XTestDriver& user) {
    const std::vector<unsigned> pixels = user.readScreen(980, 34, 290, 120);
    int count = 0;
    for (const unsigned p : pixels) {
        const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r > 80 && r < 150 && g < 30 && b < 30) ++count;
    }
    return count;
}

}  // namespace

// The time information box through a data animation started with its key (Ctrl+T), with
// the "timeinfowin" switch as a new view has it: before the animation it shows the time
// range; while the animation runs (growing lines stepped by the arrow keys or sequenced by
// themselves, and front points, stepped or sequenced) it stays, with the current time under
// "Current"; when the animation has ended it is still there, the status line no longer asks
// for Escape, and the program runs on. With the switch turned off, the box is on show at
// none of these times. The box is found on the screen by its scale, wherever the window
// stands it.
TEST(DataAnimationScreen, TheTimeBoxShowsTheCurrentTimeWhileTheAnimationRunsAndStaysAfter) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    struct Mode {
        const char* name;
        const char* settings;  // vue lines
        bool stepped;          // the arrow keys step it
        bool boxShown;         // the switch is left as it is
    };
    const Mode modes[] = {
        {"growing lines, stepped", "autosequence 0\n", true, true},
        {"growing lines, sequenced", "autosequence 1\nframetime 0.4\n", false, true},
        {"front points, sequenced", "growanimate 0\nautosequence 1\nframetime 0.4\n", false, true},
        {"front points, stepped", "growanimate 0\nautosequence 0\n", true, true},
        {"growing lines, the box turned off", "timeinfowin 0\nautosequence 0\n", true, false},
        {"front points, the box turned off", "timeinfowin 0\ngrowanimate 0\nautosequence 1\nframetime 0.4\n", false,
         false},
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
            std::ofstream(dir / "t.dvue") << "zfield z\n" << mode.settings;
        }
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "t.dat t.dvue"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        testsupport::XTestDriver::pause(1000);
        const int width = 900, height = 800;
        auto read = [&] { return user.readScreen(0, 0, width, height); };
        auto startAnimation = [&] {
            ASSERT_TRUE(user.focusWindowAt(300, 300));
            user.keyDown("Control_L");
            user.tapKey("t");
            user.keyUp("Control_L");
            ASSERT_TRUE(quarry.waitForLog("exit animation")) << quarry.log();
        };
        // The next frame: a step by the arrow key, or the time a sequenced frame or two takes.
        auto nextFrame = [&] {
            if (mode.stepped) {
                testsupport::XTestDriver::pause(300);
                user.tapKey("Right");
            }
            testsupport::XTestDriver::pause(mode.stepped ? 700 : 600);
        };
        // A sequenced animation ends by itself after its ten steps.
        auto endAnimation = [&] {
            if (mode.stepped) user.tapKey("Escape");
            testsupport::XTestDriver::pause(mode.stepped ? 1500 : 5000);
        };
        const std::vector<unsigned> before = read();
        const TimeBoxPlace box = findTimeBox(before, width, height);
        if (!mode.boxShown) {
            EXPECT_FALSE(box.found) << "the box turned off is not shown before the animation";
            startAnimation();
            for (int frame = 0; frame < 3; ++frame) {
                nextFrame();
                EXPECT_FALSE(findTimeBox(read(), width, height).found)
                    << "the box turned off while the animation runs, frame " << frame;
            }
            endAnimation();
            EXPECT_FALSE(findTimeBox(read(), width, height).found) << "the box turned off after the animation";
            EXPECT_EQ(quarry.waitForEnd(10), -2) << "still running";
            continue;
        }
        ASSERT_TRUE(box.found) << "the time box is shown before the animation";
        // The box around its scale, and the value under "Current": centred over the scale,
        // between 18 and 36 rows above its base line.
        const int middle = (box.left + box.right) / 2;
        auto boxInk = [&](const std::vector<unsigned>& pixels) {
            return whiteIn(pixels, width, height, box.left - 20, box.base - 95, box.right + 20, box.base + 12);
        };
        auto currentInk = [&](const std::vector<unsigned>& pixels) {
            return whiteIn(pixels, width, height, middle - 30, box.base - 36, middle + 30, box.base - 16);
        };
        EXPECT_LT(currentInk(before), 5) << "no current time outside the animation";

        startAnimation();
        // Frames one after another, each with the box and the time it has reached.
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            nextFrame();
            const std::vector<unsigned> running = read();
            const TimeBoxPlace runningBox = findTimeBox(running, width, height);
            EXPECT_TRUE(runningBox.found && runningBox.left == box.left && runningBox.base == box.base)
                << "the box while the animation runs (found " << runningBox.found << " at " << runningBox.left << ", "
                << runningBox.base << " to " << runningBox.right << "; before at " << box.left << ", " << box.base << " to " << box.right << ")";
            EXPECT_GT(boxInk(running), boxInk(before) * 8 / 10) << "the box while the animation runs";
            EXPECT_GT(currentInk(running), 10) << "the current time under \"Current\"";
            EXPECT_GT(statusInk(user), 20) << "the status line asks for Escape while the animation runs";
        }
        endAnimation();
        const std::vector<unsigned> after = read();
        EXPECT_TRUE(findTimeBox(after, width, height).found) << "the box after the animation";
        EXPECT_GT(boxInk(after), boxInk(before) * 8 / 10) << "the box after the animation";
        EXPECT_EQ(statusInk(user), 0) << "the status line still asks for Escape after the animation";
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

// " Run data animation" (Ctrl+T) with image output on and an images' start index that leaves
// no number for its frames: nothing starts, and the refusal stays readable in the status box
// in place of the button's done message, with its one line on standard error. With image
// output off the same start index numbers nothing: the animation runs.
TEST(DataAnimationScreen, AStartIndexThatLeavesNoNumberIsRefusedOnScreenAndOnStandardError) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    struct Run {
        const char* name;
        const char* output;  // the -v switch of image output
        bool refused;
    };
    const Run runs[] = {
        {"image output on", "animouton 1", true},
        {"image output off", "animouton 0", false},
    };
    const std::string refusal = "Error: Images' start";
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        testsupport::ScratchDir scratch;
        ASSERT_FALSE(scratch.path().empty());
        const fs::path dir = fs::canonical(scratch.path());
        {
            std::ofstream data(dir / "t.dat");
            data << kTimedLinesHeader;
            for (int i = 0; i < 11; ++i) data << 1000 + i * 60 << ' ' << 5000 + i * 20 << ' ' << -1000 - i * 40 << " A " << i * 4 << '\n';
            std::ofstream(dir / "t.dvue") << "zfield z\nautosequence 1\n";
        }
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x600+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                                 std::string("t.dat t.dvue -v 'animoutindex 2147483640' -v '") + run.output + "'"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        testsupport::XTestDriver::pause(1000);
        ASSERT_TRUE(user.focusWindowAt(300, 300));
        user.keyDown("Control_L");
        user.tapKey("t");
        user.keyUp("Control_L");
        if (run.refused) {
            ASSERT_TRUE(quarry.waitForLog(refusal)) << quarry.logTail();
            testsupport::XTestDriver::pause(1000);
            EXPECT_GT(statusInk(user), 40) << "the refusal is not on show a second after the key\n" << quarry.logTail();
            EXPECT_EQ(quarry.log().find("Press the Escape key"), std::string::npos) << "the animation started";
        } else {
            EXPECT_TRUE(quarry.waitForLog("Press the Escape key")) << quarry.logTail();
            EXPECT_EQ(quarry.log().find(refusal), std::string::npos) << quarry.logTail();
        }
        quarry.stop();
        int lines = 0;
        std::istringstream errors(quarry.errors());
        for (std::string line; std::getline(errors, line);)
            if (line.rfind("quarry: " + refusal, 0) == 0) ++lines;
        EXPECT_EQ(lines, run.refused ? 1 : 0) << quarry.errors();
        std::vector<std::string> images;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("animate_", 0) == 0) images.push_back(entry.path().filename());
        EXPECT_TRUE(images.empty()) << images.front();
    }
}
