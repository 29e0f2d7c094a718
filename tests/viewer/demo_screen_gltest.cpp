// Black-box: the demo as scripts/demo opens it (quarry-gen's demo data set, the faces model
// with its wells and annotation as one group, its own vue file beside it) drapes the demo
// image over the model's top zone: the view written after the first frame names the image's
// registration and the zone, nothing failed to read, and the model window shows the image's
// gradient, far more colours than the flat-lit zones alone give.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/screen_test.h"

namespace {

class DemoOnScreen : public testsupport::ScreenTest {
protected:
    testsupport::QuarryProcess quarry_;
};

// Distinct colours in the model window (900 x 800 at the screen's top-left corner).
size_t coloursInModelWindow(testsupport::XTestDriver& user) {
    const std::vector<unsigned> pixels = user.readScreen(0, 0, 900, 800);
    return std::set<unsigned>(pixels.begin(), pixels.end()).size();
}

}  // namespace

TEST_F(DemoOnScreen, TheDemoModelOpensWithItsImageDrapedOnTheTopZone) {
    if (IsSkipped() || HasFatalFailure()) return;
    const int generator = platformStartProcess(QUARRY_BUILD_DIR "/bin/quarry-gen",
                                               {"quarry-gen", "demo", dir_.string()});
    ASSERT_GT(generator, 0) << platformLastProcessError();
    ASSERT_EQ(platformWaitProcess(generator), 0) << "quarry-gen demo failed";

    // The one argument scripts/demo passes: the group of the model, its wells and annotation.
    std::string group;
    for (const char* name : {"demo.faces", "demo.bwd", "demo.ann", "demo.sann"}) {
        group += (group.empty() ? "'" : " '") + (dir_ / name).string() + "'";
    }
    ASSERT_TRUE(quarry_.start(dir_, "SV_MODELWIN_GEOM=900x800+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                              testsupport::quoted(group) + " -vo v.vue"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::vueFileWord(dir_ / "v.vue", "imagedrapezone").empty(); },
                                       60000))
        << "no view written\n" << quarry_.errors() << quarry_.log();
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "v.vue", "imregfile"), (dir_ / "demo.imreg").string());
    EXPECT_EQ(testsupport::vueFileWord(dir_ / "v.vue", "imagedrapezone"), "1000") << "the top zone carries the image";
    // Without the image the demo's window shows some 5,000 colours; with it over 30,000.
    size_t colours = 0;
    EXPECT_TRUE(testsupport::waitUntil([&] { return (colours = coloursInModelWindow(user_)) > 20000; }, 20000))
        << colours << " colours in the model window";
    EXPECT_EQ(std::string::npos, quarry_.log().find("Unable to read")) << quarry_.log();
    quarry_.stop();
}
