// Black-box: an unsliced faces model cut by a stand-in slicer on PATH (it writes the model's
// box cut at the planes it is given, through quarry-gen) while MANIPULATE's X slider is worked
// at the real X server (XTest). A re-slice that fails, from the slider's arrow or from a drag of
// its handle, leaves the cut the window shows: the slider shows it again, the view written says
// it, and the next step starts from it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// The stand-in slicer: keeps its arguments one a line, writes nothing while the fail mark
// exists, else the model's box (0..1000 in X) cut at the -x planes.
const char* const kStandIn =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$SLICER_ARGS\"\n"
    "out=; x=\n"
    "while [ $# -gt 0 ]; do\n"
    "  case \"$1\" in -o) out=\"$2\"; shift ;; -x) x=\"$2\"; shift ;; esac\n"
    "  shift\n"
    "done\n"
    "[ -e \"$SLICER_FAIL\" ] && exit 0\n"
    "x0=$(echo \"$x\" | awk -F, '{ print ($1 + 1) * 500 }')\n"
    "x1=$(echo \"$x\" | awk -F, '{ print ($NF + 1) * 500 }')\n"
    "exec \"$QUARRY_GEN\" faces \"$out\" --box \"$x0\" 0 0 \"$x1\" 1000 100\n";

// MANIPULATE's X slider (its builder's place 40, 785 with the menu window at 970, 0, 1024
// high): the maximum's left arrow and the handle row, in top-down screen pixels.
constexpr int kSliderX = 1010, kSliderY = 785;
constexpr int kMaximumLeftArrowX = kSliderX + 165 + 13, kArrowY = 1024 - (kSliderY - 34);
constexpr int kHandleY = 1024 - (kSliderY + 9);

class ArbitrarySlicingOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directories(dir_ / "bin");
        std::ofstream(dir_ / "bin" / "sv_slice") << kStandIn;
        chmod((dir_ / "bin" / "sv_slice").c_str(), 0755);
        const int pid = platformStartProcess(QUARRY_BUILD_DIR "/bin/quarry-gen",
                                             {"quarry-gen", "faces", (dir_ / "u.faces").string(), "--unsliced"});
        ASSERT_GT(pid, 0) << platformLastProcessError();
        ASSERT_EQ(platformWaitProcess(pid), 0);
    }

    // The -x planes the slicer was given last.
    std::string lastXPlanes() const {
        std::istringstream in(testsupport::readAll(dir_ / "args.txt"));
        std::string line, previous;
        while (std::getline(in, line)) {
            if (previous == "-x") return line;
            previous = line;
        }
        return "";
    }
    std::string viewWord(const char* keyword) const { return testsupport::vueFileWord(dir_ / "out.vue", keyword); }
    // A screen rectangle once two reads agree.
    std::vector<unsigned> steady(int x, int y, int width, int height) {
        std::vector<unsigned> last, now;
        testsupport::waitUntil(
            [&] {
                last = now;
                testsupport::XTestDriver::pause(300);
                now = user_.readScreen(x, y, width, height);
                return !last.empty() && now == last;
            },
            testsupport::kStepWaitMs);
        return now;
    }
    // The X slider's bar with its handles (the value boxes under it keep the width the longest
    // value shown gave them) and the model window.
    std::vector<unsigned> slider() { return steady(kSliderX - 5, 1024 - (kSliderY + 22), 232, 26); }
    std::vector<unsigned> window() { return steady(0, 0, 900, 800); }
    // " Save vue" (w) into name.vue; its X maximum cut.
    std::string savedXMaximum(const std::string& name) {
        user_.moveTo(450, 400);
        if (!user_.tapKey("w") || !quarry_.waitForLog("Please enter .vue file name", testsupport::kStepWaitMs)) return "";
        for (char c : name) user_.tapKey(std::string(1, c).c_str());
        user_.tapKey("Return");
        const fs::path saved = dir_ / (name + ".vue");
        testsupport::waitUntil([&] { return testsupport::vueFileWord(saved, "#winysize") != ""; }, testsupport::kStepWaitMs);
        return testsupport::vueFileWord(saved, "xmaxcutdata");
    }
    void clickArrow() {
        user_.moveTo(kMaximumLeftArrowX, kArrowY);
        user_.click(1);
        user_.moveTo(600, 900);
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

// The arrow cuts the model at 950 (the slicer gets 0.9). With the slicer writing nothing, the
// next arrow step and a drag of the handle both fail: the slider, the window and the view stay
// at 950, and the step after them, with the slicer working again, goes to 900 (0.8).
TEST_F(ArbitrarySlicingOnScreen, AFailedReSliceLeavesTheCutTheWindowShows) {
    const std::string environment = "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0 PATH=" +
                                    (dir_ / "bin").string() + ":/usr/bin:/bin SV_TMPDIR=" + dir_.string() +
                                    " SLICER_ARGS=" + (dir_ / "args.txt").string() + " SLICER_FAIL=" +
                                    (dir_ / "fail").string() + " QUARRY_GEN=" QUARRY_BUILD_DIR "/bin/quarry-gen";
    ASSERT_TRUE(quarry_.start(dir_, environment, "u.faces -v 'initmenu manipulate' -vo out.vue"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewWord("initmenu") == "manipulate"; }, testsupport::kStartWaitMs))
        << quarry_.errors() << quarry_.logTail();
    ASSERT_EQ(lastXPlanes(), "-1.0,1.0") << "the load slices the whole model";
    ASSERT_EQ(viewWord("xmaxcutdata"), "1000.000000");

    clickArrow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewWord("xmaxcutdata") == "950.000000"; }, testsupport::kStepWaitMs))
        << viewWord("xmaxcutdata") << "\n" << quarry_.logTail();
    EXPECT_EQ(lastXPlanes(), "-1.000000,0.900000");
    const std::vector<unsigned> slider950 = slider(), window950 = window();

    std::ofstream(dir_ / "fail") << "";
    const auto failed = [&](int times) {
        return testsupport::waitUntil([&] { return quarry_.logCount("cannot\nbe read!") == times; },
                                      testsupport::kStepWaitMs);
    };
    // A failed arrow step.
    clickArrow();
    ASSERT_TRUE(failed(1)) << quarry_.logTail();
    EXPECT_EQ(lastXPlanes(), "-1.000000,0.800000");
    EXPECT_TRUE(slider() == slider950) << "the slider's handle is no longer at 950";
    EXPECT_TRUE(window() == window950) << "the window changed";
    EXPECT_EQ(viewWord("xmaxcutdata"), "950.000000");
    EXPECT_EQ(savedXMaximum("first"), "950.000000") << "the view saved";

    // A failed drag: the maximum's handle (at 950 of 0..1000 over the bar's 218 pixels) to 800.
    user_.moveTo(kSliderX + 2 + 207, kHandleY);
    user_.press(1);
    user_.glideTo(kSliderX + 2 + 174, kHandleY, 4, 20);
    user_.release(1);
    user_.moveTo(600, 900);
    ASSERT_TRUE(failed(2)) << quarry_.logTail();
    EXPECT_TRUE(slider() == slider950) << "the slider's handle is no longer at 950";
    EXPECT_TRUE(window() == window950) << "the window changed";
    EXPECT_EQ(viewWord("xmaxcutdata"), "950.000000");
    EXPECT_EQ(savedXMaximum("second"), "950.000000") << "the view saved";

    // The slicer works again: the next step goes from the cut shown.
    fs::remove(dir_ / "fail");
    clickArrow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewWord("xmaxcutdata") != "950.000000"; }, testsupport::kStepWaitMs))
        << quarry_.logTail();
    EXPECT_EQ(lastXPlanes(), "-1.000000,0.800000") << "a step from another cut than the one shown";
    EXPECT_EQ(viewWord("xmaxcutdata"), "900.000000");
}
