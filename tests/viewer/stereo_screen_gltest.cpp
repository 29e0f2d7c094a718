// Black-box: quarry in side-by-side stereo (-ss 2) on a two-zone faces file shows the model
// in both windows, seen from the left eye in the main window and from the right eye in the
// partner: the model's outline stands further right in the main window than in the partner.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "color/color_tables.h"
#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/screen_capture.h"
#include "support/xtest_driver.h"
#include "tools/lib/faces_writer.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// The model's left outline in a window: per row from the window's top, the first column
// (from the window's left edge) of a pixel in either zone's lit colour; -1 for a row without.
std::vector<int> leftOutline(const testsupport::ScreenImage& image, int x0, int y0, int width, int height,
                             const RgbColor zones[2]) {
    std::vector<int> outline(static_cast<size_t>(height), -1);
    for (int row = 0; row < height && y0 + row < image.height; ++row) {
        for (int column = 0; column < width && x0 + column < image.width; ++column) {
            const unsigned char* p = image.at(x0 + column, y0 + row);
            if (testsupport::isLitColour(p, zones[0]) || testsupport::isLitColour(p, zones[1])) {
                outline[static_cast<size_t>(row)] = column;
                break;
            }
        }
    }
    return outline;
}

// The mean of left - right over the rows where both outlines stand inside their windows
// (from the first such row on, at most rows of them); count receives how many rows.
double meanShift(const std::vector<int>& left, const std::vector<int>& right, int rows, int* count) {
    double sum = 0.0;
    *count = 0;
    for (size_t row = 0; row < left.size() && row < right.size() && *count < rows; ++row) {
        if (left[row] <= 0 || right[row] <= 0) continue;
        sum += left[row] - right[row];
        ++*count;
    }
    return *count > 0 ? sum / *count : 0.0;
}

// How often text stands in all.
int timesSaid(const std::string& all, const std::string& text) {
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace

TEST(StereoOnScreen, SideBySideWindowsShowTheModelShiftedOppositely) {
    if (!fs::exists(testsupport::kImportProgram)) GTEST_SKIP() << "ImageMagick's import is not installed";
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    FacesFileDescription description;
    description.zones = 2;
    // A fenced model starts in zone colours (a model with property volumes and no such
    // kind would start in property colours).
    description.info = "*FacesFromType|fenc";
    std::string error;
    ASSERT_TRUE(writeFacesFile((dir / "model.faces").string(), description, nullptr, &error)) << error;
    const RgbColor* builtIn = getBuiltInColorTable(kColorKindZone);
    ASSERT_NE(builtIn, nullptr);
    const RgbColor zones[2] = {builtIn[0], builtIn[1]};

    const std::string command = "cd " + quoted(dir.string()) +
                                " && exec env -u QLIHOME -u SVHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_LOGGING_FILE=" +
                                quoted((dir / "log.txt").string()) + " " + quoted(QUARRY_BINARY) +
                                " -ss 2 -n pair model.faces >out.txt 2>err.txt </dev/null";
    const int pid = platformStartProcess("/bin/sh", {"sh", "-c", command});
    ASSERT_GT(pid, 0) << platformLastProcessError();
    struct EndProgram {
        int pid;
        ~EndProgram() {
            if (platformPollProcess(pid) == -2) platformTerminateProcess(pid);
        }
    } end{pid};

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return readAll(dir / "log.txt").find("Rendering...") != std::string::npos; }, 30000))
        << readAll(dir / "err.txt");
    std::vector<unsigned long> windows;
    testsupport::waitUntil([&] { return (windows = user.findWindowsTitled("3D Ivevuz (pair):")).size() == 2; }, 5000);
    ASSERT_EQ(2u, windows.size()) << "main and partner windows";
    int x[2], y[2], width[2], height[2];
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(user.windowGeometry(windows[i], x[i], y[i], width[i], height[i]));
    const int main = x[0] < x[1] ? 0 : 1, partner = 1 - main;
    ASSERT_EQ(width[main], width[partner]) << "both eyes' windows are alike";

    double shift = 0.0;
    int rows = 0;
    for (int round = 0; round < 40 && rows < 60; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        testsupport::ScreenImage image;
        const std::string failure = testsupport::captureScreen(dir / "shot.ppm", &image);
        ASSERT_TRUE(failure.empty()) << failure;
        const std::vector<int> left = leftOutline(image, x[main], y[main], width[main], height[main], zones);
        const std::vector<int> right = leftOutline(image, x[partner], y[partner], width[partner], height[partner], zones);
        shift = meanShift(left, right, 60, &rows);
    }
    ASSERT_EQ(60, rows) << "the model's outline in both windows";
    // The left eye sees the model further right than the right eye does (by about three
    // pixels in windows 1024 high at the default eye separation; the model, and the shift
    // with it, is drawn smaller in lower windows).
    EXPECT_GT(shift, 2.0 * height[main] / 1024.0) << "main window's outline against the partner's";
    EXPECT_LT(shift, 40.0) << "a stereo shift, not another picture";
}

TEST(StereoOnScreen, OptionSStaysMonoAndSaysWhy) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    std::string error;
    ASSERT_TRUE(writeFacesFile((dir / "model.faces").string(), FacesFileDescription(), nullptr, &error)) << error;
    const std::string command = "cd " + quoted(dir.string()) +
                                " && exec env -u QLIHOME -u SVHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_LOGGING_FILE=" +
                                quoted((dir / "log.txt").string()) + " " + quoted(QUARRY_BINARY) +
                                " -s model.faces >out.txt 2>err.txt </dev/null";
    const int pid = platformStartProcess("/bin/sh", {"sh", "-c", command});
    ASSERT_GT(pid, 0) << platformLastProcessError();
    // The message box's text is logged with its line breaks.
    const std::string refusal = "Stereo mode is unavailable\nwith this graphics system.";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return readAll(dir / "log.txt").find(refusal) != std::string::npos; }, 30000))
        << readAll(dir / "log.txt");
    EXPECT_EQ(-2, platformPollProcess(pid)) << "the program goes on in mono";
    // Said once: the frames that show it again after a repaint do not say it again.
    testsupport::XTestDriver::pause(3000);
    const std::string log = readAll(dir / "log.txt");
    int said = 0;
    for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) ++said;
    EXPECT_EQ(1, said) << log;
    // The terminal the option was typed in hears of the refusal too, once.
    const std::string errors = readAll(dir / "err.txt");
    const std::string line = "quarry: Stereo mode is unavailable with this graphics system.\n";
    int written = 0;
    for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++written;
    EXPECT_EQ(1, written) << "expected once on standard error: " << line << "got: " << errors;
    platformTerminateProcess(pid);
}

// Side by side, stereo is drawn in perspective: Ctrl+P's switch to the orthographic
// projection is refused while stereo is on, said once (the status box and one line on
// standard error), and the view written reads back as the same view in a run of its own.
// With stereo switched off (Alt+S) the switch goes through, and switching stereo on again
// takes perspective back with it.
TEST(StereoOnScreen, OrthographicIsRefusedInStereoAndTheViewWrittenReadsBack) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch, second;
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_FALSE(second.path().empty());
    const fs::path dir = fs::canonical(scratch.path()), againDir = fs::canonical(second.path());
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MENUWIN_GEOM=310x1024+970+0", "-ss 2 -n pair model.faces -vo v1.vue"));
    const fs::path view = dir / "v1.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "perspective") == "1"; },
                                       testsupport::kStartWaitMs))
        << quarry.logTail() << quarry.errors();
    const std::string zoom = testsupport::vueFileWord(view, "zoom");
    std::vector<unsigned long> windows;
    testsupport::waitUntil([&] { return (windows = user.findWindowsTitled("3D Ivevuz (pair):")).size() == 2; }, 5000);
    ASSERT_EQ(2u, windows.size()) << "main and partner windows";
    int x[2], y[2], width[2], height[2];
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(user.windowGeometry(windows[i], x[i], y[i], width[i], height[i]));
    const int main = x[0] < x[1] ? 0 : 1;
    const int middleX = x[main] + width[main] / 2, middleY = y[main] + height[main] / 2;
    user.moveTo(middleX, middleY);
    ASSERT_TRUE(user.focusWindowAt(middleX, middleY));

    const std::string refusal = "Orthographic projection disabled while in stereo mode.";
    testsupport::tapWithModifier(user, "Control_L", "p");
    ASSERT_TRUE(quarry.waitForLog("Orthographic projection\ndisabled while in\nstereo mode."))
        << quarry.logTail() << quarry.errors();
    testsupport::XTestDriver::pause(1500);
    const std::string errors = quarry.errors();
    EXPECT_EQ(timesSaid(errors, "quarry: " + refusal), 1) << errors;
    EXPECT_EQ(testsupport::vueFileWord(view, "perspective"), "1");
    EXPECT_EQ(testsupport::vueFileWord(view, "zoom"), zoom) << "the zoom stays the picture's";

    // The view written, as the model's own view of a run of its own, reads back the same.
    fs::copy_file(dir / "model.faces", againDir / "model.faces");
    fs::copy_file(view, againDir / "model.vue");
    testsupport::QuarryProcess again;
    ASSERT_TRUE(again.start(againDir, "SV_MENUWIN_GEOM=310x1024+970+0", "-ss 2 -n again model.faces -vo v2.vue"));
    const fs::path readBack = againDir / "v2.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::vueFileWord(readBack, "zoom").empty(); },
                                       testsupport::kStartWaitMs))
        << again.logTail() << again.errors();
    for (const char* keyword : {"perspective", "zoom", "azimuth", "inclination"})
        EXPECT_EQ(testsupport::vueFileWord(readBack, keyword), testsupport::vueFileWord(view, keyword)) << keyword;
    EXPECT_EQ(again.errors().find("quarry:"), std::string::npos) << again.errors();
    again.stop();

    // Stereo off: the switch goes through; stereo on again: perspective with it.
    user.moveTo(middleX, middleY);
    ASSERT_TRUE(user.focusWindowAt(middleX, middleY));
    testsupport::tapWithModifier(user, "Alt_L", "s");
    testsupport::XTestDriver::pause(1000);
    testsupport::tapWithModifier(user, "Control_L", "p");
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "perspective") == "0"; }, 10000))
        << quarry.logTail();
    testsupport::tapWithModifier(user, "Alt_L", "s");
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "perspective") == "1"; }, 10000))
        << quarry.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "zoom") == zoom; }, 5000))
        << "stereo's own zoom again: " << testsupport::vueFileWord(view, "zoom");
    EXPECT_EQ(timesSaid(quarry.errors(), refusal), 1) << quarry.errors();
}
