// The 3D-grid slice sweep over a stand-in grid: loop and swing sequences, the front-to-back
// start, the frame time, one pass of numbered images, Escape and space from the real
// keyboard (XTest), and the data animation's refusals.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "platform/events.h"
#include "support/run_program.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/projection.h"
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

// The sweep's first image name taken by a pipe, a device node (a socket without root) or a
// folder: the sweep ends at that frame, which is said once, on standard error and in the
// status box, and what stands at the name stays as it was.
TEST_F(AnimationTest, AnImageNameThatIsNoFileEndsTheSweepAndIsSaid) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    gDisplaySettings.outputformat = kFormatSgi;
    const struct {
        const char* what;
        std::function<bool(const std::string&)> plant;
    } kinds[] = {
        {"a pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
        {"a folder", [](const std::string& path) { return fs::create_directory(path); }},
        {geteuid() == 0 ? "a device" : "a socket",
         [](const std::string& path) {
             if (geteuid() == 0) return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
             const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(socket);
             return bound;
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        testsupport::ScratchDir dir;
        const std::string first = dir.file("sweep_1.rgb");
        ASSERT_TRUE(kind.plant(first));
        struct stat before {};
        ASSERT_EQ(::lstat(first.c_str(), &before), 0);
        delete gGrid;
        gGrid = new StandInGrid(1, 3);
        gAnimImageOutput.on = 1;
        gAnimImageOutput.base = dir.file("sweep");
        gAnimImageOutput.start = 1;
        testing::internal::CaptureStderr();
        runGridAnimation(1);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string said =
            std::string("quarry: Error: \"sweep_1.rgb\" is ") + kind.what + ", not a file: it cannot be written.\n";
        size_t count = 0;
        for (size_t at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << errors;
        struct stat after {};
        ASSERT_EQ(::lstat(first.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_FALSE(fs::exists(dir.file("sweep_2.rgb"))) << "the sweep went on";
        EXPECT_EQ(gAnimation.state, 1);
        // The status box of the menu window (310 x 900 at x 900): its lines of text, the runs of
        // screen rows with the message colour.
        const int left = 905, top = 20, width = 300, height = 130;
        const std::vector<unsigned> pixels = user.readScreen(left, top, width, height);
        int lines = 0;
        bool previous = false;
        for (int row = 0; row < height; ++row) {
            bool inked = false;
            for (int column = 0; column < width && !inked; ++column) {
                const unsigned p = pixels[static_cast<size_t>(row) * width + column];
                inked = ((p >> 16) & 0xff) > 60 && ((p >> 16) & 0xff) < 160 && ((p >> 8) & 0xff) < 40 && (p & 0xff) < 40;
            }
            if (inked && !previous) ++lines;
            previous = inked;
        }
        EXPECT_EQ(lines, 3) << "the refusal's three lines in the status box";
    }
}

namespace {

// The picture of the sweep: a red bar as wide as 40 pixels a slice of the grid's X index.
void drawSliceBar(int windowId) {
    if (gGrid == nullptr) return;
    const WindowRecord& record = *getWindowRecord(windowId);
    pushOverlayProjection(0.0f, static_cast<float>(record.width), 0.0f, static_cast<float>(record.height));
    setColorRgb(255, 0, 0);
    fillRect(0, 0, 40 * gGrid->sliceIndex(0), record.height / 2);
    popOverlayProjection();
}

// The window's pixels each time the sweep shows its slice in the menu (after the frame and
// its picture are written), from X's own image of it (at 100, 100).
class ScreenNotingGrid : public StandInGrid {
public:
    ScreenNotingGrid(int lower, int upper, testsupport::XTestDriver& user) : StandInGrid(lower, upper), user_(user) {}
    void showSliceInMenu(int axis, int index) override {
        shots_.push_back(user_.readScreen(100, 100, 300, 200));
        StandInGrid::showSliceInMenu(axis, index);
    }
    testsupport::XTestDriver& user_;
    std::vector<std::vector<unsigned>> shots_;
};

// The columns of the red bar in the middle row of the lower half of a screen read (300 wide,
// rows top-down), or of a written picture.
int barWidthOnScreen(const std::vector<unsigned>& pixels) {
    int width = 0;
    for (int x = 0; x < 300; ++x) width += (pixels[static_cast<size_t>(150) * 300 + x] & 0xFFFFFFu) == 0xFF0000u;
    return width;
}

// A written SGI picture as screen pixels (rows top-down, 0xRRGGBB).
std::vector<unsigned> pictureAsScreen(const std::string& path) {
    std::vector<unsigned> pixels;
    SgiImage image;
    std::string error;
    const std::string bytes = testsupport::readAll(path);
    if (readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, &image, &error) != 1)
        return pixels;
    for (int row = image.height - 1; row >= 0; --row) {
        for (int column = 0; column < image.width; ++column)
            pixels.push_back(image.pixels[static_cast<size_t>(row) * image.width + column] >> 8);
    }
    return pixels;
}

}  // namespace

// Each image of the sweep is the window as it shows the slice, one distinct picture per
// slice; when the pass ends the window shows the slice the grid is left on (the first), and a
// screen dump then writes what the window shows.
TEST_F(AnimationTest, SweepImagesAreTheWindowAndThePassEndsShowingTheSliceHeld) {
    testsupport::XTestDriver user;
    ASSERT_TRUE(user.isOpen()) << user.error();
    testsupport::ScratchDir dir;
    auto* grid = new ScreenNotingGrid(1, 3, user);
    gGrid = grid;
    gSceneLayers.draw[static_cast<int>(SceneLayer::Cursor3d)] = drawSliceBar;
    gModelSettings.cursor3d = 1;
    gDisplaySettings.outputformat = kFormatSgi;
    gAnimImageOutput.on = 1;
    gAnimImageOutput.base = dir.file("sweep");
    gAnimImageOutput.start = 1;
    runGridAnimation(1);
    ASSERT_EQ(grid->shots_.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const std::vector<unsigned> picture = pictureAsScreen(dir.file("sweep_" + std::to_string(n) + ".rgb"));
        ASSERT_EQ(picture.size(), 300u * 200u) << n;
        EXPECT_EQ(barWidthOnScreen(picture), 40 * n) << "image " << n << " shows slice " << n;
        EXPECT_TRUE(picture == grid->shots_[static_cast<size_t>(n) - 1]) << "image " << n << " is the window as shown";
    }
    EXPECT_EQ(grid->sliceIndex(0), 1);
    testsupport::XTestDriver::pause(200);
    const std::vector<unsigned> window = user.readScreen(100, 100, 300, 200);
    EXPECT_EQ(barWidthOnScreen(window), 40) << "the window shows the slice the grid holds";
    gAnimImageOutput.on = 0;
    gOutputSettings.presetName = dir.file("after.rgb");
    outputImage();
    EXPECT_TRUE(pictureAsScreen(dir.file("after.rgb")) == window) << "a screen dump after the sweep is the window";
    gSceneLayers = SceneLayers();
    gModelSettings.cursor3d = 0;
}

// A start index whose images would be numbered beyond the largest integer is refused, with
// the message, before the sweep starts; one that leaves room for every image is taken, up to
// the last that fits: a loop over three slices writes three images, a swing over the slices
// 30..33 seven (30 31 32 33 32 31 30), a swing over one slice two.
TEST_F(AnimationTest, AStartIndexLeavingNoNumberForEveryImageIsRefusedBeforeTheStart) {
    testsupport::ScratchDir dir;
    gDisplaySettings.outputformat = kFormatSgi;
    gAnimImageOutput.on = 1;
    gAnimImageOutput.base = dir.file("edge");
    const struct {
        int cycle, lower, upper, start;
        bool refused;
    } cases[] = {{0, 1, 3, INT_MAX, true},      {0, 1, 3, INT_MAX - 1, true},  {0, 1, 3, INT_MAX - 2, false},
                 {1, 30, 33, INT_MAX - 5, true}, {1, 30, 33, INT_MAX - 6, false}, {1, 7, 7, INT_MAX, true},
                 {1, 7, 7, INT_MAX - 1, false}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.cycle) + " " + std::to_string(c.lower) + ".." +
                                 std::to_string(c.upper) + " from " + std::to_string(c.start);
        for (const auto& file : fs::directory_iterator(dir.path())) fs::remove(file.path());
        delete gGrid;
        gGrid = new StandInGrid(c.lower, c.upper);
        gAnimation.cycle = c.cycle;
        gAnimImageOutput.start = c.start;
        postMessage(0, " ", 1);
        runGridAnimation(1);
        EXPECT_EQ(gGrid->prepared_, !c.refused) << name;
        EXPECT_EQ(gAnimation.state, 1) << name;
        const std::string last = dir.file("edge_" + std::to_string(INT_MAX) + ".rgb");
        EXPECT_EQ(fs::exists(last), !c.refused) << name;
        EXPECT_FALSE(fs::exists(dir.file("edge_-2147483648.rgb"))) << name;
        if (c.refused) {
            const std::string shown = *repeatLastMessage();
            EXPECT_NE(shown.find("Images' start index"), std::string::npos) << shown;
            // Every line stands whole in the status box, with room to spare for a font a little
            // wider than this one: none is cut at its front.
            const bool made = gMenuWindowGeometry.width > 0;
            const int width = made ? gMenuWindowGeometry.width : getMenuPanelWidth();
            const float scale = made ? gMenuWindowGeometry.scaleX : static_cast<float>(width) / 310.0f;
            const double inside = (kMessageBoxRight - kMessageBoxLeft) * scale;
            std::vector<std::string> lines;
            splitMessageLines(shown, &lines);
            for (const std::string& line : lines) EXPECT_LE(measureMessageText(line) * 1.1, inside) << line;
        } else {
            // Every frame of the pass written, the last one numbered with the largest integer.
            long written = 0;
            for (const auto& file : fs::directory_iterator(dir.path()))
                written += file.path().filename().string().rfind("edge_", 0) == 0;
            EXPECT_EQ(written, static_cast<long>(INT_MAX) - c.start + 1) << name;
        }
    }
    EXPECT_TRUE(animationIndexRefusal(INT_MAX - 1, 3).size() > 0);
    EXPECT_TRUE(animationIndexRefusal(INT_MAX - 2, 3).empty());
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
