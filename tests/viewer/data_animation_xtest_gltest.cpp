// The time animation of a data file stepped the way a user steps it: with auto sequencing
// off, growing lines wait for the Left, Right and Escape keys, pressed through the real X
// server (XTest) while the program waits in the animation's loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "support/gl_window_fixture.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/animation.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/messages.h"

namespace {

int gBeeps = 0;

class DataAnimationXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch_.path().empty());
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        saved_ = gScatterHooks;
        installScatterHooks();
        gScatterHooks.beep = [] { ++gBeeps; };
        clearMessages();
    }
    void TearDown() override {
        gActiveEditFile = nullptr;
        gScatterHooks = saved_;
        gDataAnimation = DataAnimation();
        clearMessages();
        testsupport::closeViewerWindows();
    }

    // A data file of lines with a time field (x y z line time per record), loaded; null
    // (with the loader's message reported) when it does not load.
    std::unique_ptr<ModelData> loadTimedLine(const std::string& name, const std::string& records) {
        const std::string path = scratch_.path() + "/" + name;
        std::ofstream(path) << "# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                               "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# Field: 5 time\n# End:\n"
                            << records;
        std::string message;
        int status = 0;
        auto model = std::make_unique<ModelData>(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status);
        EXPECT_EQ(status, 7) << message;
        return status == 7 ? std::move(model) : nullptr;
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch_;

private:
    ScatterHooks saved_;
};

}  // namespace

TEST_F(DataAnimationXTest, GrowingLinesStepByLeftRightAndEscape) {
    const std::unique_ptr<ModelData> model = loadTimedLine("times.dat", "0 0 0 A 0\n5 0 0 A 5\n10 0 0 A 10\n");
    ASSERT_NE(model, nullptr);
    gActiveEditFile = model.get();
    gDataAnimation.autoSequencing = 0;
    gDataAnimation.growingLines = 1;
    gBeeps = 0;
    // The first frame draws at once; Left at the frame after it goes below the start
    // (a beep, time min again); two Rights step on; Escape ends the run.
    testsupport::UserThread thread([&] {
        user.moveTo(300, 250);
        usleep(300000);
        for (const char* key : {"Left", "Right", "Right", "Escape"}) {
            user.tapKey(key);
            usleep(150000);
        }
    });
    runDataAnimation();
    thread.join();
    EXPECT_EQ(gBeeps, 1) << "Left at step 0 beeps";
    EXPECT_EQ(model->time->stepNumber, 3) << "step 1 after the Left, 2 and 3 after the Rights";
    EXPECT_EQ(model->time->running, 0);
    EXPECT_FLOAT_EQ(model->time->currentTime, model->time->timeMin) << "back at the start after the run";
    EXPECT_EQ(gDataAnimation.running, 0);
}

TEST_F(DataAnimationXTest, FrontPointsAreRefusedForEqualTimesAlongALine) {
    const std::unique_ptr<ModelData> model = loadTimedLine("equal.dat", "0 0 0 A 0\n5 0 0 A 5\n6 0 0 A 5\n10 0 0 A 10\n");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->time->timeOrder, 2);
    gActiveEditFile = model.get();
    gDataAnimation.growingLines = 1;
    std::string message;
    EXPECT_EQ(checkDataAnimation(&message), 0) << "growing lines run";
    gDataAnimation.growingLines = 0;
    ASSERT_EQ(checkDataAnimation(&message), 1);
    EXPECT_EQ(message,
              "Error: Non-increasing Time~value found for consecutive~points in line. Front-points~animation not allowed.");
}

TEST_F(DataAnimationXTest, TheTimeIncrementFieldShowsAndSetsTheActiveFilesStep) {
    const std::unique_ptr<ModelData> model = loadTimedLine("step.dat", "0 0 0 A 0\n5 0 0 A 20\n10 0 0 A 40\n");
    ASSERT_NE(model, nullptr);
    const DataAnimationHooks saved = gDataAnimationHooks;
    installDataAnimation();
    constexpr int kAnimationMenu = 13;
    auto field = [&]() -> const MenuValueField* {
        for (int i = 0; i < gMenuCounts[kAnimationMenu].fields; ++i)
            if (gMenuPanels[kAnimationMenu].fields[i].label == " Time increment") return &gMenuPanels[kAnimationMenu].fields[i];
        return nullptr;
    };
    // Without an active file the field shows 0.
    initMenu(kAnimationMenu, 0);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->shownText, "0.0");
    // With one it shows the file's step: a tenth of its time range.
    gActiveEditFile = model.get();
    initMenu(kAnimationMenu, 0);
    EXPECT_EQ(field()->shownText, "4.0");
    // A value typed into the field becomes the step the animation takes, and shows.
    field()->callback(0, 2.5, "2.5");
    EXPECT_FLOAT_EQ(model->time->timeStep, 2.5f);
    initMenu(kAnimationMenu, 0);
    EXPECT_EQ(field()->shownText, "2.5");
    // A step of 0 is refused and the file keeps its step.
    field()->callback(0, 0.0, "0");
    EXPECT_FLOAT_EQ(model->time->timeStep, 2.5f);
    gDataAnimationHooks = saved;
}

TEST_F(DataAnimationXTest, TheTimeKeyShowsABandForEachSpanBetweenItsLevels) {
    const std::unique_ptr<ModelData> model = loadTimedLine("key.dat", "0 0 0 A 0\n5 0 0 A 20\n10 0 0 A 40\n");
    ASSERT_NE(model, nullptr);
    gActiveEditFile = model.get();
    resetTimeLevels();
    const int levels = static_cast<int>(gTimeLevelValues.size());
    ASSERT_GE(levels, 2) << "nice levels over 0..40";
    EXPECT_EQ(keyEntryCount(kKeyTime), levels + 1) << "the key is drawn with its entries, not left empty";
    ASSERT_GE(static_cast<int>(gColorKeyLabels.timeLevel.size()), levels);
    EXPECT_EQ(gColorKeyLabels.timeLevel[0], "0.0");
    EXPECT_EQ(gColorKeyLabels.timeLevel[levels - 1], "40.0") << "every level labelled";
    gActiveEditFile = nullptr;
    resetTimeLevels();
    EXPECT_EQ(keyEntryCount(kKeyTime), 0) << "no time file, no time key";
}
