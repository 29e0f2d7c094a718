// The 3D-grid slice sweep over a stand-in grid: loop and swing sequences, the front-to-back
// start, the frame time, one pass of numbered images, Escape and space from the real
// keyboard (XTest), and the data animation's refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/offscreen_render.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/script.h"
#include "viewer/state/view_settings.h"

namespace {

namespace fs = std::filesystem;

// A grid with cut indices lower..upper on every axis that records what the sweep does.
class StandInGrid : public GridSweepGrid {
public:
    StandInGrid(int lower, int upper) : lower_(lower), upper_(upper) {}
    int lowerCut(int) const override { return lower_; }
    int upperCut(int) const override { return upper_; }
    int sliceIndex(int axis) const override { return index_[axis]; }
    void setSliceIndex(int axis, int index) override { index_[axis] = index; }
    void setFrontSlice(int axis, int on) override { front_[axis] = on; }
    void prepareSweepRendering() override { prepared_ = true; }
    void markSlicesChanged() override {
        // A runaway sweep ends itself rather than the test run.
        if (++frames_ > 3000) gAnimation.state = 1;
    }
    void showSliceInMenu(int, int index) override { shown_.push_back(index); }

    int lower_, upper_;
    int index_[3] = {0, 0, 0};
    int front_[3] = {1, 1, 1};
    bool prepared_ = false;
    std::atomic<int> frames_{0};
    std::vector<int> shown_;
};

StandInGrid* gGrid = nullptr;
GridSweepGrid* standInSource() { return gGrid; }

// The indices a sweep visits: the start, then one per step; * marks a complete pass.
std::string sweep(int cycle, int steps) {
    StandInGrid grid(1, 5);
    GridAnimation state;
    state.cycle = cycle;
    beginGridSweep(state, grid);
    std::string seen = std::to_string(grid.sliceIndex(0));
    for (int i = 0; i < steps; ++i) {
        int complete = stepGridSweep(grid, state);
        seen += " " + std::to_string(grid.sliceIndex(0)) + (complete ? "*" : "");
    }
    return seen;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("300x200+100+100", "310x900+900+0"));
        installOffscreenRendering();
        installAnimation();
        gAnimation = GridAnimation();
        gAnimImageOutput = AnimationImageOutput();
        gDataAnimation = DataAnimation();
        gDataAnimationHooks = DataAnimationHooks();
        gSweepGridSource = standInSource;
        for (WindowRecord& record : gWindowRecords) record.cutSide[0] = 0;
    }
    void TearDown() override {
        gSweepGridSource = nullptr;
        delete gGrid;
        gGrid = nullptr;
        gFrameHooks = FrameHooks();
        removeOutputTempDirectory();
        testsupport::closeViewerWindows();
    }
};

TEST_F(AnimationTest, LoopAndSwingVisitTheCutsInTheirOrder) {
    EXPECT_EQ(sweep(0, 5), "1 2 3 4 5 1*");
    EXPECT_EQ(sweep(1, 9), "1 2 3 4 5 4 3 2 1 2*");
    // Front to back with the eye on the upper side of X: from the upper cut, backward.
    getWindowRecord(gMainWindowId)->cutSide[0] = 1;
    StandInGrid grid(1, 5);
    GridAnimation state;
    beginGridSweep(state, grid);
    EXPECT_EQ(state.forward, 0);
    EXPECT_EQ(grid.sliceIndex(0), 5);
    EXPECT_EQ(grid.front_[0], 1);
    EXPECT_EQ(grid.front_[1], 0);
    EXPECT_EQ(grid.front_[2], 0);
    stepGridSweep(grid, state);
    EXPECT_EQ(grid.sliceIndex(0), 4);
    // A frame time of 0.5 s with frames of 0.2 s sleeps 0.3 s.
    EXPECT_EQ(frameSleepCentiseconds(0.5, 0.2), 30);
    EXPECT_EQ(frameSleepCentiseconds(0.1, 0.2), 0);
    EXPECT_EQ(setGridFrameTime(-1.0f), 0);
    EXPECT_EQ(setGridFrameTime(0.25f), 1);
}

TEST_F(AnimationTest, ImageOutputWritesOnePassOfNumberedFiles) {
    testsupport::ScratchDir dir;
    gGrid = new StandInGrid(1, 3);
    gDisplaySettings.outputformat = kFormatSgi;
    gAnimImageOutput.on = 1;
    gAnimImageOutput.base = dir.file("sweep");
    gAnimImageOutput.start = 1;
    runGridAnimation(1);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(fs::exists(dir.file("sweep_" + std::to_string(n) + ".rgb"))) << n;
    EXPECT_FALSE(fs::exists(dir.file("sweep_4.rgb")));
    EXPECT_EQ(gAnimation.state, 1);
    EXPECT_TRUE(gGrid->prepared_);
    EXPECT_EQ(gGrid->shown_, (std::vector<int>{2, 3, 1}));
}

TEST_F(AnimationTest, SpacePausesAndEscapeStopsTheSweepFromTheKeyboard) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    gGrid = new StandInGrid(1, 40);
    gAnimation.frameTime = 0.02f;
    platformShowWindow(getWindowHandle(gMainWindowId));
    platformFocusWindow(getWindowHandle(gMainWindowId));
    testsupport::drainMessages();
    {
        testsupport::UserThread script([&] {
            testsupport::waitUntil([&] { return gGrid->frames_ >= 3; }, 5000);
            user.tapKey("space");
        });
        runGridAnimation(1);
        script.join();
    }
    EXPECT_EQ(gAnimation.state, 2);
    EXPECT_EQ(isGridAnimationPaused(), 1);
    const int pausedAt = gGrid->frames_;
    EXPECT_LT(pausedAt, 3000);
    {
        testsupport::UserThread script([&] {
            testsupport::waitUntil([&] { return gGrid->frames_ >= pausedAt + 3; }, 5000);
            user.tapKey("Escape");
        });
        pauseGridAnimation(0);
        script.join();
    }
    EXPECT_EQ(gAnimation.state, 1);
    EXPECT_LT(gGrid->frames_, 3000);
    EXPECT_GE(gGrid->frames_, pausedAt + 3);
}

TEST_F(AnimationTest, DataAnimationRefusesWhatItCannotAnimate) {
    std::string message;
    EXPECT_EQ(checkDataAnimation(&message), 1);
    EXPECT_EQ(message, "Error: No data file~loaded.");
    gDataAnimationHooks.hasActiveFile = [] { return 1; };
    EXPECT_EQ(checkDataAnimation(&message), 1);
    EXPECT_EQ(message, "Error: No \"time\" field~in data file.");
    gDataAnimationHooks.hasTimeField = [] { return 1; };
    gDataAnimation.growingLines = 0;
    EXPECT_EQ(checkDataAnimation(&message), 1);
    EXPECT_EQ(message, "Error: Front points animation~requires data file containing~\"lineid\" or \"wellid\" fields.");
    gDataAnimationHooks.hasLineOrWellIds = [] { return 1; };
    EXPECT_EQ(checkDataAnimation(&message), 0);
    // A refused kind puts growing lines back.
    gDataAnimationHooks.timeNotIncreasingAlongLine = [] { return 1; };
    EXPECT_EQ(setFrontPoints(), 0);
    EXPECT_EQ(gDataAnimation.growingLines, 1);
    EXPECT_EQ(setGrowingLines(), 1);
    // Settings of a file that cannot be animated by time stay; a time step of 0 is refused.
    EXPECT_EQ(setAutoSequencing(0), 0);
    EXPECT_EQ(gDataAnimation.autoSequencing, 1);
    gDataAnimationHooks.canAnimateTime = [] { return 1; };
    EXPECT_EQ(setTimeIncrement(0.0), 0);
    EXPECT_EQ(setTimeIncrement(2.5), 1);
    // Without a chosen script there is nothing to resume.
    gScriptState = ScriptState();
    resumeScript();
    EXPECT_EQ(*repeatLastMessage(), "Scripting not active.~Resume script not allowed.");
    // Without a grid the sweep is refused.
    gSweepGridSource = nullptr;
    runGridAnimation(1);
    EXPECT_EQ(*repeatLastMessage(), "Please select a 3D~grid file first.");
}

}  // namespace
