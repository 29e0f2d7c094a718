// A 2D grid on screen, the way a user sees it: quarry is started on a generated flat grid
// whose middle nodes are null, the screen is captured, and the window's centre (where the
// look point, the grid's centre, is drawn) must show the background through the hole while
// the mesh's colour surrounds it. A left drag with the real pointer then turns the mesh.
// A corrupt 2D grid is refused with the read-error message and the program runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "color/color_tables.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/screen_capture.h"
#include "support/screen_test.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/grid_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNodes = 41;

// A flat grid over 0..1000 x 0..1000 whose nodes within 4 steps of the centre are null.
tools::GridFilePlan flatGridWithHole() {
    tools::GridFilePlan plan;
    plan.nx = plan.ny = kNodes;
    plan.box[1] = plan.box[3] = 1000.0;
    for (int j = 0; j < kNodes; ++j) {
        for (int i = 0; i < kNodes; ++i) {
            const int di = i - kNodes / 2, dj = j - kNodes / 2;
            plan.values.push_back(di * di + dj * dj <= 16 ? 1e20f : 250.0f);
        }
    }
    return plan;
}

class Grid2dOnScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const RgbColor* zones = getBuiltInColorTable(kColorKindZone);
        ASSERT_NE(zones, nullptr);
        mesh_ = zones[0];
    }

    bool capture(testsupport::ScreenImage* image) {
        const std::string failure = testsupport::captureScreen(dir_ / "shot.ppm", image);
        if (!failure.empty()) ADD_FAILURE() << failure;
        return failure.empty();
    }
    bool isMesh(const testsupport::ScreenImage& image, int x, int y) const {
        return testsupport::isLitColour(image.at(x, y), mesh_);
    }
    bool isBackground(const testsupport::ScreenImage& image, int x, int y) const {
        const unsigned char* p = image.at(x, y);
        const unsigned char* b = image.at(window_.x + window_.width - 4, window_.y + 4);
        return std::abs(p[0] - b[0]) + std::abs(p[1] - b[1]) + std::abs(p[2] - b[2]) <= 6;
    }
    // Distance from the window's centre along (dx, dy) to the first mesh pixel, 0 when none
    // within limit.
    int meshDistance(const testsupport::ScreenImage& image, int dx, int dy, int limit) const {
        const int cx = window_.x + window_.width / 2, cy = window_.y + window_.height / 2;
        for (int d = 1; d < limit; ++d) {
            if (isMesh(image, cx + d * dx, cy + d * dy)) return d;
        }
        return 0;
    }
    // True when the window's centre shows the background with the mesh on all four sides.
    bool holeInMesh(const testsupport::ScreenImage& image) const {
        const int cx = window_.x + window_.width / 2, cy = window_.y + window_.height / 2;
        for (int d = -3; d <= 3; ++d) {
            if (!isBackground(image, cx + d, cy) || !isBackground(image, cx, cy + d)) return false;
        }
        const int limit = window_.width / 3;
        return meshDistance(image, 1, 0, limit) > 3 && meshDistance(image, -1, 0, limit) > 3 &&
               meshDistance(image, 0, 1, limit) > 3 && meshDistance(image, 0, -1, limit) > 3;
    }
    int meshPixels(const testsupport::ScreenImage& image) const {
        int count = 0;
        for (int y = window_.y; y < window_.y + window_.height; ++y)
            for (int x = window_.x; x < window_.x + window_.width; ++x) count += isMesh(image, x, y);
        return count;
    }

    RgbColor mesh_{};
};

TEST_F(Grid2dOnScreen, TheHoleShowsTheBackgroundAndALeftDragTurnsTheMesh) {
    ASSERT_TRUE(tools::writeGridFile((dir_ / "holed.2grd").string(), flatGridWithHole()));
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "-n grid holed.2grd"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
    std::vector<unsigned long> windows;
    testsupport::waitUntil([&] { return !(windows = user_.findWindowsTitled("3D Ivevuz (grid):")).empty(); }, 5000);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(user_.windowGeometry(windows[0], window_.x, window_.y, window_.width, window_.height));

    testsupport::ScreenImage before;
    bool shown = false;
    for (int round = 0; round < 40 && !shown; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_TRUE(capture(&before));
        shown = meshPixels(before) > 20000 && holeInMesh(before);
    }
    if (!shown || std::getenv("QUARRY_KEEP_SCREEN")) {
        std::error_code ignored;
        fs::copy_file(dir_ / "shot.ppm", fs::temp_directory_path() / "quarry_grid2d_screen.ppm",
                      fs::copy_options::overwrite_existing, ignored);
    }
    ASSERT_GT(meshPixels(before), 20000) << "pixels of the mesh's colour";
    ASSERT_TRUE(holeInMesh(before)) << "the background at the centre, the mesh around it";

    // A left drag of 200 pixels to the right turns the view about the look point.
    const int startX = window_.x + window_.width / 2 - 100, startY = window_.y + window_.height - 80;
    user_.moveTo(startX, startY);
    user_.press(1);
    user_.glideTo(startX + 200, startY);
    user_.release(1);
    testsupport::ScreenImage after;
    int changed = 0;
    for (int round = 0; round < 40 && changed < 5000; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_TRUE(capture(&after));
        changed = 0;
        for (int y = window_.y; y < window_.y + window_.height; ++y)
            for (int x = window_.x; x < window_.x + window_.width; ++x) changed += isMesh(before, x, y) != isMesh(after, x, y);
    }
    EXPECT_GE(changed, 5000) << "pixels that became or stopped being mesh after the drag";
    EXPECT_TRUE(holeInMesh(after)) << "the hole stays at the look point";
}

TEST_F(Grid2dOnScreen, ACorruptGridIsRefusedAndTheProgramRunsOn) {
    std::vector<uint8_t> bytes = tools::buildGridFile(flatGridWithHole());
    bytes.resize(bytes.size() / 2);
    FILE* file = std::fopen((dir_ / "torn.2grd").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, "", "torn.2grd"));
    ASSERT_TRUE(quarry.waitForLog("Error: Read error occurred\nin torn.2grd.\nDeselecting file from list."))
        << quarry.log() << quarry.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(quarry.waitForEnd(0), -2) << "the program still runs";
    EXPECT_NE(quarry.log().find("Grid torn.2grd is corrupted"), std::string::npos) << "the reason in the log";
}

// What the grid reader found wrong reaches the user with the read error: as the status box's
// fourth line and on the same standard-error line, for a cut body and for a wrong magic word.
TEST_F(Grid2dOnScreen, ACorruptGridIsSaidWithTheReadersReason) {
    std::vector<uint8_t> whole = tools::buildGridFile(flatGridWithHole());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    std::vector<uint8_t> wrongMagic = whole;
    wrongMagic[0] = 'Q';
    const Case cases[] = {{"cut.2grd", cut, "Grid cut.2grd is corrupted"},
                          {"magic.2grd", wrongMagic, "Magic number wrong in grid magic.2grd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tools::writeBytes((dir_ / c.name).string(), c.bytes));
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(dir_, testsupport::pinnedMenuWindow(user_), c.name));
        const std::string said = std::string("Error: Read error occurred in ") + c.name +
                                 ". Deselecting file from list. " + c.reason;
        EXPECT_TRUE(testsupport::waitUntil([&] { return quarry.errors().find(said) != std::string::npos; }, 20000))
            << "expected on standard error: quarry: " << said << "\ngot: " << quarry.errors();
        int lines = 0;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (lines = testsupport::statusBoxLines(user_)) == 4; }, 5000))
            << "the status box shows the three lines of the read error and the reason; lines seen: " << lines;
        quarry.stop();
    }
}

}  // namespace
