// The redraw frame without a display: suppression, the minimum frame time, the windows drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <cstdio>
#include <cstdlib>

#include "viewer/scene/scene_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace {

// The tests set the viewer's global state by hand, call the frame functions directly and check the
// results. That state outlives a test, so flags, hooks and window records are reset at the end for
// whatever runs next. A counting layer recorder stands in for drawing, and small vue writers
// replace the real one so that success and failure can both be produced at will.
int gLayersDrawn = 0;
void countLayer(SceneLayer, int) { ++gLayersDrawn; }

}  // namespace

TEST(RedrawFrame, SuppressedRedrawDrawsNothingAndKeepsTheChangeFlags) {
    gWindowRecords.clear();
    allocWindowRecords();
    clearMessages();
    gLayersDrawn = 0;
    setSceneLayerRecorder(countLayer);
    gRedrawSuppressed = 1;
    gFrameDrawn = 0;
    gManipulationFrame = 1;
    // Clearing every flag first makes the two set below the only ones, so finding them still at 1
    // shows that the suppressed call did not consume them.
    for (int& flag : gChangeFlags) flag = 0;
    gChangeFlags[5] = 1;
    gChangeFlags[12] = 1;
    EXPECT_EQ(0, redrawModelWindows(-1));
    EXPECT_EQ(0, gLayersDrawn);
    EXPECT_EQ(1, gChangeFlags[5]);
    EXPECT_EQ(1, gChangeFlags[12]);
    EXPECT_EQ(0, gFrameDrawn) << "no frame was drawn";
    EXPECT_EQ(1, gManipulationFrame);
    EXPECT_FALSE(hasPendingMessage()) << "no \"Rendering...\" posted";
    gRedrawSuppressed = 0;
    gManipulationFrame = 0;
    setSceneLayerRecorder(nullptr);
    gWindowRecords.clear();
}

TEST(RedrawFrame, MinimumFrameTimeSleepsTheRemainder) {
    struct Case {
        int minimum;
        long long last, now;
        int centiseconds;
    } cases[] = {{2, 100, 100, 200}, {2, 100, 101, 100}, {2, 100, 102, 0}, {0, 100, 100, 0}, {5, 100, 200, 0}};
    // The minimum and the times are in seconds and the result in hundredths: minimum 2 with 1
    // elapsed leaves 1 second, so 100. Once the elapsed time reaches the minimum the answer is 0,
    // never negative, as with 5 against 100 elapsed.
    for (const Case& c : cases) {
        gMinimumFrameTime = c.minimum;
        gLastFrameTime = c.last;
        EXPECT_EQ(c.centiseconds, minimumFrameSleepCentiseconds(c.now))
            << "minimum " << c.minimum << " elapsed " << c.now - c.last;
    }
    gMinimumFrameTime = 0;
}

TEST(RedrawFrame, WindowsWithoutAContextAreNotListed) {
    gWindowRecords.clear();
    allocWindowRecords();
    EXPECT_TRUE(listWindowsToDraw(-1).empty());
    // Stereo side by side must not list the main window either while it has no context.
    gWindowLayout.sideBySideStereo = true;
    EXPECT_TRUE(listWindowsToDraw(kMainWindowId).empty());
    gWindowLayout = WindowLayout();
    gWindowRecords.clear();
}

namespace {

// Writes a stand-in state; 1 when written, as the real writer reports.
int writeStandInVue(FILE* file, const char*, int flag) {
    // fprintf returns the number of characters written, or a negative value on error, so the count
    // is reduced to 1 or 0.
    return std::fprintf(file, "azimuth 65 flag %d\n", flag) > 0 ? 1 : 0;
}

// A writer that leaves half a file behind and reports the failure.
int failingVueWriter(FILE* file, const char*, int) {
    std::fputs("azim", file);
    return 0;
}

}  // namespace

TEST(RedrawFrame, AfterRedrawVueIsWrittenThroughATemporaryFile) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quarry_after_redraw_XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real directory name only after
    // this call.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path directory = pattern;
    const std::string target = (directory / "view.vue").string();
    gFrameHooks.writeVueFile = writeStandInVue;
    setAfterRedrawVue(target.c_str());
    EXPECT_EQ(1, isAfterRedrawVueActive());
    writeAfterRedrawVue();
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ("azimuth 65 flag 0", line);
    EXPECT_FALSE(fs::exists(target + ".tmp")) << "the temporary file is moved over the target";

    // A write that failed replaces nothing and leaves no temporary file.
    gFrameHooks.writeVueFile = failingVueWriter;
    // The target is still the one set above, now holding the first write's line, so any damage by
    // the failed write would show.
    writeAfterRedrawVue();
    std::ifstream again(target);
    std::getline(again, line);
    EXPECT_EQ("azimuth 65 flag 0", line) << "a failed write must leave the target as it was";
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    setAfterRedrawVue("");
    EXPECT_EQ(0, isAfterRedrawVueActive());
    gFrameHooks = FrameHooks();
    fs::remove_all(directory);
}
