// The faces model on screen through the program's own drawing road: quarry is started on a
// generated two-zone faces file, the screen is captured (ImageMagick's import, as a PPM
// image) and both zones' table colours must be found. Started without SVHOME or QLIHOME
// from a build tree, the program finds no maker colour files and its zone table is the
// built-in one. Lighting scales a colour, so a pixel counts for a zone when it is the zone's
// colour times one factor on all three channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "color/color_tables.h"
#include "platform/process.h"
#include "tools/lib/faces_writer.h"
#include "support/run_program.h"
#include "support/screen_capture.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;

const char* const kImport = testsupport::kImportProgram;
// Far more pixels of a zone's colour than the info box's key shows (a bar of 20 x 14).
constexpr int kModelPixels = 5000;

// Pixels that are the colour scaled by one factor (lit), not too dark to tell.
int countScaled(const testsupport::ScreenImage& image, const RgbColor& colour) {
    int count = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) count += testsupport::isLitColour(&image.rgb[i], colour);
    return count;
}

class FacesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }
    void TearDown() override {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) {
            platformTerminateProcess(pid_);
            platformWaitProcess(pid_);
        }
    }

    // Captures the screen; false when import failed.
    bool capture(testsupport::ScreenImage* image) {
        const std::string failure = testsupport::captureScreen(dir_ / "shot.ppm", image);
        if (!failure.empty()) ADD_FAILURE() << failure;
        return failure.empty();
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

TEST_F(FacesOnScreen, BothZonesShowTheirTableColours) {
    if (!fs::exists(kImport)) GTEST_SKIP() << "ImageMagick's import is not installed";
    RgbColor table[kZoneColorTableSize];
    const RgbColor* builtIn = getBuiltInColorTable(kColorKindZone);
    ASSERT_NE(builtIn, nullptr);
    std::copy(builtIn, builtIn + kZoneColorTableSize, table);
    ASSERT_NE(table[0], table[1]);

    FacesFileDescription description;
    description.zones = 2;
    description.columns = 8;
    description.rows = 8;
    // A fenced model starts in zone colours (a model with property volumes and no such
    // kind would start in property colours).
    description.info = "*FacesFromType|fenc";
    std::string error;
    ASSERT_TRUE(writeFacesFile((dir_ / "two_zones.faces").string(), description, nullptr, &error)) << error;

    testsupport::ScreenImage before;
    ASSERT_TRUE(capture(&before)) << "import could not capture the screen";
    const int zone0Before = countScaled(before, table[0]), zone1Before = countScaled(before, table[1]);

    const std::string command = "cd " + quoted(dir_.string()) + " && exec env -u QLIHOME -u SVHOME -u DERADERU QUARRY_NONINTERACTIVE=1 " + quoted(QUARRY_BINARY) +
                                " two_zones.faces >out.txt 2>err.txt </dev/null";
    pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
    ASSERT_GT(pid_, 0) << platformLastProcessError();

    // Until both zones show, however long the start takes under load (import itself takes a
    // while per capture).
    int zone0 = 0, zone1 = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(platformPollProcess(pid_), -2) << "quarry ended before showing the model";
        testsupport::ScreenImage rgb;
        if (!capture(&rgb)) continue;
        zone0 = countScaled(rgb, table[0]) - zone0Before;
        zone1 = countScaled(rgb, table[1]) - zone1Before;
        if (zone0 > kModelPixels && zone1 > kModelPixels) break;
    }
    if (zone0 <= kModelPixels || zone1 <= kModelPixels || std::getenv("QUARRY_KEEP_SCREEN")) {
        std::error_code ignored;
        fs::copy_file(dir_ / "shot.ppm", fs::temp_directory_path() / "quarry_faces_screen.ppm",
                      fs::copy_options::overwrite_existing, ignored);
    }
    EXPECT_GT(zone0, kModelPixels) << "pixels of zone 0's colour on screen";
    EXPECT_GT(zone1, kModelPixels) << "pixels of zone 1's colour on screen";
}

}  // namespace

// A model thin in one direction, a needle of 0.001 x 0.001 x 5000 in a window of 600 x 500:
// its ticks and tick labels stand beside the needle (in the window's left two thirds); the
// window's right part beyond them shows the background alone.
TEST(FacesAxesOnScreen, ANeedlesTicksAndLabelsStandBesideIt) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    FacesFileDescription needle;
    needle.xmax = 0.001;
    needle.ymax = 0.001;
    needle.zmax = 5000.0;
    std::string error;
    ASSERT_TRUE(writeFacesFile((dir / "needle.faces").string(), needle, nullptr, &error)) << error;
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_MODELWIN_GEOM=600x500+0+0 SV_MENUWIN_GEOM=310x1024+970+0", "needle.faces"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.logTail() << quarry.errors();
    testsupport::XTestDriver::pause(1500);
    const std::vector<unsigned> window = user.readScreen(0, 0, 600, 500);
    ASSERT_EQ(window.size(), 600u * 500u);
    int lit = 0, litBeside = 0;
    for (int row = 0; row < 500; ++row) {
        for (int column = 0; column < 600; ++column) {
            const bool drawn = (window[static_cast<size_t>(row) * 600 + column] & 0xFFFFFFu) != 0;
            lit += drawn;
            litBeside += drawn && column >= 460;
        }
    }
    EXPECT_GT(lit, 5000) << "the needle is drawn";
    EXPECT_LT(litBeside, 10) << "pixels drawn in the window's right part, far from the needle";
    EXPECT_EQ(quarry.waitForEnd(1), -2) << "still running";
}
