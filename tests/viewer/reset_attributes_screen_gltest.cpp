// Black-box: quarry started on a data file whose own vue file hides a line and sets the 3D-grid
// sweep, then " Reset attributes" (Home) with "   All program attributes" clicked at the real
// X server (XTest). The reset puts every data file's display back (all its lines shown) and
// the sweep settings back to their start, as the -vo file written after it shows; the 3D cursor
// it switches off takes its box with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

// The rows of the "Reset attributes" list: 19 resets, "---", "   All program attributes",
// "No more resets".
constexpr int kResetRows = 22;
constexpr int kAllProgramAttributes = 20;
constexpr int kNoMoreResets = 21;

class ResetAttributesOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // Home, then "   All program attributes" and "No more resets" in the list.
    void resetAllProgramAttributes() {
        user_.moveTo(450, 400);
        ASSERT_TRUE(user_.tapKey("Home"));
        std::vector<unsigned long> seen;
        for (int row : {kAllProgramAttributes, kNoMoreResets}) {
            const testsupport::ListWindow box = testsupport::waitForListWindow(user_, testsupport::kPopupTitle, seen);
            ASSERT_NE(0u, box.id) << "no \"Reset attributes\" list; log:\n" << quarry_.log();
            seen.push_back(box.id);
            testsupport::clickPopupRow(user_, box, kResetRows, row);
        }
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(ResetAttributesOnScreen, AllProgramAttributesResetTheDataDisplaysAndTheSweep) {
    tools::ScatterFilePlan wells;
    wells.lines = 3;
    wells.pointsPerLine = 6;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
    std::ofstream(dir_ / "wells.dvue") << "# Version: 8.0\n\nascdatalineids\t\"L1\"\n"
                                          "grd3animcycle\t1\ngrd3animfront\t0\ngrd3animframetime\t0.5\n";
    ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                              "wells.dat -vo out.vue"));
    const fs::path out = dir_ / "out.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "#winysize") != ""; }, 30000))
        << quarry_.errors();
    testsupport::expectVueValues(testsupport::readAll(out), {{"ascdatalineids", "\"L1\""},
                                                             {"grd3animcycle", "1"},
                                                             {"grd3animfront", "0"},
                                                             {"grd3animframetime", "0.500000"}});

    resetAllProgramAttributes();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "ascdatapts") == "1"; }, 10000))
        << "the hidden line is still hidden:\n" << testsupport::readAll(out);
    testsupport::expectVueValues(testsupport::readAll(out), {{"grd3animcycle", "0"},
                                                             {"grd3animfront", "1"},
                                                             {"grd3animframetime", "0.000000"}});
}

// The 3D cursor on, its box placed at (300, 300) of the window (900 x 800 at the screen's top
// left): the box's frame stands there. "All program attributes" switches the cursor off (the
// view says so), and its box goes with it, through later redraws.
TEST_F(ResetAttributesOnScreen, AllProgramAttributesTakeTheCursorBoxAwayWithTheCursor) {
    tools::ScatterFilePlan wells;
    wells.lines = 3;
    wells.pointsPerLine = 6;
    ASSERT_TRUE(tools::writeScatterFile((dir_ / "wells.dat").string(), wells));
    ASSERT_TRUE(quarry_.start(dir_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0",
                              "wells.dat -v 'cursor3d 1' -v 'curswinpos 300 300' -vo out.vue"));
    const fs::path out = dir_ / "out.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "cursor3d") == "1"; }, 30000))
        << quarry_.errors();
    // White pixels of the frame's left side: the window's column 300 from row 305 up (rows
    // counted from the window's bottom, 800 high).
    const auto frameSide = [&] {
        int white = 0;
        for (unsigned pixel : user_.readScreen(300, 799 - 365, 1, 60)) white += (pixel & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        return white;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return frameSide() == 60; }, 10000))
        << "the cursor box's frame at its place: " << frameSide() << " of 60 pixels white";
    resetAllProgramAttributes();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(out, "cursor3d") == "0"; }, 10000))
        << testsupport::readAll(out);
    // Another redraw (a turn of the view) and the box is still gone.
    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.tapKey("Left"));
    testsupport::XTestDriver::pause(1500);
    EXPECT_LT(frameSide(), 10) << "the cursor box stays after the cursor went off";
}
