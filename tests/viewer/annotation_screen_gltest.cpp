// An annotation line over a model the way a user sees it: quarry is started on a generated
// faces model 12,000 units wide with a one-line annotation file (both from quarry-gen), its
// view and line width from the command line and the environment, and its window is read
// back from the screen. An annotation file chosen with its key while MAIN is on show leaves
// POST DATA ready to show it: its " Planar" button offers the sheets. Seen obliquely, an unstyled line shows the whole pixel width that
// QLI_DEFAULT_LINE_WIDTH gives it (0.01 to 0.04: one to four pixels) over the surface under
// it; under the model seen from above, or over it seen from below, the line stays hidden.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/line_coverage.h"
#include "support/list_windows.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/screen_test.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "tools/lib/annotation_writer.h"
#include "tools/lib/bwd_writer.h"

namespace {

constexpr int kWindowWidth = 900, kWindowHeight = 800;
// The window of the model (no window manager places it elsewhere).
const char* const kGeometry = "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0";
// The annotation file's colour 1.
const testsupport::PixelColour kLineColour{0, 255, 0};

testsupport::PixelColour colourOf(unsigned pixel) {
    return {double((pixel >> 16) & 0xFF), double((pixel >> 8) & 0xFF), double(pixel & 0xFF)};
}

class AnnotationOnScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A flat top 1,200 units over a square 12,000 units wide, and a line from west to east
        // across its middle: seen from the south (azimuth 0) it runs straight across the window.
        ASSERT_TRUE(generate("faces", "model.faces", {"--box", "0", "0", "0", "12000", "12000", "1200", "--columns",
                                                      "12", "--rows", "12"}));
        ASSERT_TRUE(generate("ann", "line.ann", {"--line", "1000", "6000", "11000", "6000"}));
    }

    // Runs quarry-gen to write a file of the kind into the scratch directory.
    testing::AssertionResult generate(const std::string& kind, const std::string& file,
                                      const std::vector<std::string>& options) {
        std::vector<std::string> arguments = {"quarry-gen", kind, (dir_ / file).string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const int pid = platformStartProcess(QUARRY_BUILD_DIR "/bin/quarry-gen", arguments);
        if (pid <= 0) return testing::AssertionFailure() << platformLastProcessError();
        const int status = platformWaitProcess(pid);
        if (status != 0) return testing::AssertionFailure() << "quarry-gen " << kind << " ended with " << status;
        return testing::AssertionSuccess();
    }

    // The model window's pixels (0xRRGGBB, top row first) as quarry first shows the model with
    // the line on its top or bottom sheet (position), QLI_DEFAULT_LINE_WIDTH width, seen from
    // the south at the inclination. Empty (with a failure) when the frame never showed.
    // whileShown (when given) is run with the program still running, once the window stands.
    std::vector<unsigned> show(const std::string& width, int inclination, const std::string& position,
                               const std::string& annotation = "line.ann", const std::string& wellDisplay = "",
                               const std::function<void(testsupport::QuarryProcess&)>& whileShown = nullptr) {
        const std::filesystem::path run = dir_ / ("run" + std::to_string(++runs_));
        std::filesystem::create_directories(run);
        testsupport::QuarryProcess quarry;
        const std::string group = testsupport::quoted((dir_ / "model.faces").string() + " " + (dir_ / annotation).string() +
                                                       (wellDisplay.empty() ? "" : " " + (dir_ / wellDisplay).string()));
        const std::string view = " -v 'azimuth 0' -v 'inclination " + std::to_string(inclination) + "' -v 'annpos " +
                                 position + "'";
        EXPECT_TRUE(quarry.start(run, std::string(kGeometry) + " QLI_DEFAULT_LINE_WIDTH=" + width,
                                 group + " -vo v.vue" + view));
        // The view file is written after the first frame was swapped; the window is read until
        // two reads agree, so that a frame still reaching the screen is not taken.
        if (!testsupport::waitUntil([&] { return !testsupport::vueFileWord(run / "v.vue", "annotation").empty(); },
                                    60000)) {
            ADD_FAILURE() << "no view written\n" << quarry.errors() << quarry.log();
            return {};
        }
        EXPECT_EQ(testsupport::vueFileWord(run / "v.vue", "annotation"), "1") << "the sheet is shown";
        EXPECT_EQ(testsupport::vueFileWord(run / "v.vue", "annpos"), position);
        std::vector<unsigned> pixels, again;
        const bool steady = testsupport::waitUntil(
            [&] {
                pixels = again;
                again = user_.readScreen(0, 0, kWindowWidth, kWindowHeight);
                const size_t centre = static_cast<size_t>(kWindowHeight / 2) * kWindowWidth + kWindowWidth / 2;
                return !again.empty() && again == pixels && (again[centre] & 0xFFFFFF) != 0;
            },
            20000);
        if (steady && whileShown) whileShown(quarry);
        quarry.stop();
        if (!steady) ADD_FAILURE() << "the model never showed steadily at the window's centre";
        return steady ? pixels : std::vector<unsigned>();
    }

    // The line's coverage in the window's column x.
    static double columnCoverage(const std::vector<unsigned>& pixels, int x) {
        return testsupport::lineCoverage(
            [&](int y) { return colourOf(pixels[static_cast<size_t>(y) * kWindowWidth + x]); }, kWindowHeight,
            kLineColour);
    }

    int runs_ = 0;
};

// The columns in the middle of the window, where the line crosses the model's top or bottom.
const int kColumns[] = {350, 400, 450, 500, 550};

TEST_F(AnnotationOnScreen, ALineShowsItsWholeWidthOverTheSurfaceUnderIt) {
    if (IsSkipped() || HasFatalFailure()) return;
    const struct {
        const char* width;
        int inclination;
        const char* position;
        double pixels;
    } cases[] = {{"0.01", 30, "top", 1}, {"0.02", 30, "top", 2}, {"0.03", 30, "top", 3},
                 {"0.04", 30, "top", 4}, {"0.04", 15, "top", 4}, {"0.04", 60, "top", 4},
                 {"0.02", 90, "top", 2}, {"0.04", 90, "top", 4}, {"0.04", -30, "bottom", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " at inclination " + std::to_string(c.inclination) + " on the " +
                     c.position);
        const std::vector<unsigned> pixels = show(c.width, c.inclination, c.position);
        if (pixels.empty()) continue;
        for (int x : kColumns) EXPECT_NEAR(columnCoverage(pixels, x), c.pixels, 0.4) << "column " << x;
    }
}

// The line is drawn nearer the eye than its sheet by no more than its width needs: the model
// standing between the eye and the sheet still hides all of it.
TEST_F(AnnotationOnScreen, TheModelInFrontHidesTheLine) {
    if (IsSkipped() || HasFatalFailure()) return;
    const struct {
        int inclination;
        const char* position;
    } cases[] = {{30, "bottom"}, {10, "bottom"}, {60, "bottom"}, {-30, "top"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("inclination " + std::to_string(c.inclination) + " on the " + c.position);
        const std::vector<unsigned> pixels = show("0.04", c.inclination, c.position);
        if (pixels.empty()) continue;
        int lineLike = 0;
        for (unsigned pixel : pixels) {
            const testsupport::PixelColour p = colourOf(pixel);
            lineLike += p.green > p.red + 40 && p.green > p.blue + 40 ? 1 : 0;
        }
        EXPECT_EQ(lineLike, 0) << "pixels of the line's green in the window";
    }
}

// The key of " Select annotation file" works from any menu: the file chosen with it while MAIN
// is on show, POST DATA comes up with its display buttons ready, and a click on " Planar" offers
// the sheets, one of which shows the annotation.
TEST_F(AnnotationOnScreen, AnAnnotationChosenByItsKeyFromMainCanBeShownPlanarFromPostData) {
    if (IsSkipped() || HasFatalFailure()) return;
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir_, kGeometry, "model.faces -vo v.vue"));
    const std::filesystem::path view = dir_ / "v.vue";
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "initmenu") == "main"; }, 60000))
        << quarry.errors() << quarry.logTail();
    // "a" over the model window: the file lists; line.ann is the only annotation file there.
    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.tapKey("a"));
    testsupport::ListWindow side, list;
    ASSERT_TRUE(testsupport::waitForScrollPair(user_, side, list)) << quarry.logTail();
    testsupport::clickScrollRow(user_, list, 14, 1, 0, false);
    ASSERT_TRUE(quarry.waitForLog("Please select either \"Planar\"\nor \"Draped\" display.", 20000))
        << quarry.logTail();
    // POST DATA (6), then a click on " Planar" (its key box, 17 left of the place its builder
    // gives, 10 below it).
    const auto menuTitle = [&] { return user_.readScreen(970, 0, 310, 40); };
    const std::vector<unsigned> mainTitle = menuTitle();
    user_.moveTo(450, 400);
    ASSERT_TRUE(user_.focusWindowAt(450, 400));
    ASSERT_TRUE(user_.tapKey("6"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return menuTitle() != mainTitle; }, testsupport::kStepWaitMs))
        << "POST DATA is not shown\n" << quarry.logTail();
    testsupport::XTestDriver::pause(500);
    user_.moveTo(970 + 55 - 17, 1023 - (353 - 10));
    user_.click(1);
    const testsupport::ListWindow sheets = testsupport::waitForListWindow(user_, testsupport::kPopupTitle);
    ASSERT_NE(sheets.id, 0u) << "no \"Annotation Display\" list: the button is greyed\n" << quarry.logTail();
    // "   Top", "   Bottom", "   Top and Bottom", "---", "   Annotation off".
    testsupport::clickPopupRow(user_, sheets, 5, 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(view, "annotation") == "1"; },
                                       testsupport::kStepWaitMs))
        << "the planar annotation is not shown\n" << quarry.logTail();
    EXPECT_EQ(testsupport::vueFileWord(view, "annpos"), "top");
}

}  // namespace

// A text longer than the 256 characters the plotting kernel writes at a point, a symbol
// numbered above 1000 and a fill of a pattern numbered above 1000 are refused by the kernel:
// each is left out of the plot and said once, in the status box and on standard error, for
// an annotation file and a well display alike. A text of 256 characters, symbol 72 and
// pattern 12 are drawn and say nothing.
TEST_F(AnnotationOnScreen, WhatThePlotterCannotDrawIsSaidOnceAndWhatFitsIsDrawn) {
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string in = " in \"beyond.ann\" ";
    const std::string said[] = {"quarry: Warning: 1 text(s)" + in + "longer than 256 characters not drawn.",
                                "quarry: Warning: 1 symbol(s)" + in + "numbered above 1000 not drawn.",
                                "quarry: Warning: 1 fill(s)" + in + "with a pattern above 1000 not drawn.",
                                "quarry: Warning: 1 text(s) in \"beyond.bwd\" longer than 256 characters not drawn.",
                                "quarry: Warning: 1 symbol(s) in \"beyond.bwd\" numbered above 1000 not drawn.",
                                "quarry: Warning: 1 fill(s) in \"beyond.bwd\" with a pattern above 1000 not drawn."};
    const struct {
        const char* name;
        int textLength, symbol, pattern;
    } runs[2] = {{"within", 256, 72, 12}, {"beyond", 257, 1500, 5000}};
    std::vector<unsigned> windows[2];
    int lines[2] = {0, 0};
    std::string errors[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(runs[i].name);
        tools::AnnotationFileBuilder file;
        file.attribute("version_of_attributes", "8.0").attribute("color_def", "1: 0/255/0");
        file.line("SETCHR 3 0.3").line("SRFTXT 5 0").point(6000, 6000, std::string(runs[i].textLength, 'W'));
        file.line("SRFSYM " + std::to_string(runs[i].symbol) + " 4 6 0").point(3000, 9000);
        file.line("SRFPLY " + std::to_string(runs[i].pattern) + " 0.5 1");
        file.point(2000, 2000).point(4000, 2000).point(4000, 4000).point(2000, 4000);
        const std::string name = runs[i].name;
        ASSERT_TRUE(file.write((dir_ / (name + ".ann")).string()));
        const double origin[3] = {6000.0, 6000.0, 1200.0};
        tools::BwdWriter well(8.0f, 1.0, origin, 0.0, {{255, 0, 0}});
        well.path({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, -1000.0f}, {0.0f, 1000.0f}).track(0.0f, 100.0f);
        well.fillStyle(0, runs[i].pattern, 1.0f).filledArea({0.0f, 0.0f, 50.0f, 50.0f}, {100.0f, 300.0f, 300.0f, 100.0f});
        well.symbolStyle(0, runs[i].symbol, 20.0f).symbol(50.0f, 500.0f);
        well.textStyle(0, 1, 20.0f, 1, 1).text(50.0f, 700.0f, std::string(runs[i].textLength, 'W'));
        ASSERT_TRUE(well.write((dir_ / (name + ".bwd")).string()));
        windows[i] = show("0.01", 90, "top", name + ".ann", name + ".bwd", [&](testsupport::QuarryProcess& quarry) {
            // A warning takes two lines of the box or more; "Rendering..." of a frame one.
            testsupport::waitUntil([&] { return (lines[i] = testsupport::statusBoxLines(user_)) >= 2; }, 3000);
            errors[i] = quarry.errors();
        });
        ASSERT_FALSE(windows[i].empty());
    }
    EXPECT_LE(lines[0], 1) << "nothing said of what fits\n" << errors[0];
    EXPECT_EQ(errors[0].find("not drawn"), std::string::npos) << errors[0];
    EXPECT_GE(lines[1], 2) << "what is left out is said in the status box";
    for (const std::string& line : said) {
        const size_t at = errors[1].find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << errors[1];
        EXPECT_EQ(errors[1].find(line, at + 1), std::string::npos) << "said once: " << line;
    }
    long differ = 0;
    for (size_t k = 0; k < windows[0].size() && k < windows[1].size(); ++k) {
        const testsupport::PixelColour p = colourOf(windows[0][k]), q = colourOf(windows[1][k]);
        differ += p.green > p.red + 40 && p.green > p.blue + 40 && !(q.green > q.red + 40 && q.green > q.blue + 40);
    }
    EXPECT_GT(differ, 200) << "the text of 256 characters is drawn where the longer one is not";
}
