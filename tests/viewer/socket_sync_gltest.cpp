// Two real quarry processes on one X server linked over the loopback: each listens on its
// own port (QUARRY_SYNC_LISTEN_PORT) and connects to the other's. " Initialize socket" and
// " Connect" are clicked in FILE through the real X server; a Left key in one raises the
// other's azimuth by 10 in its -vo file once that one is connected too, and back the other
// way. A file that arrives before " Connect" waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/net.h"
#include "platform/process.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/free_port.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// One viewer: its directory, process, and where its windows stand on the screen.
struct Viewer {
    fs::path dir;
    testsupport::QuarryProcess process;
    int menuLeft = 0;
    int modelX = 0, modelY = 0;

    // The screen pixel of a design point of the menu (310 wide over the full height).
    int screenX(double x) const { return menuLeft + static_cast<int>(std::floor(x - 970.0)); }
    static int screenY(double y) { return 1023 - static_cast<int>(std::floor(y)); }
    // The value of a keyword in the -vo file ("" while it is not there).
    std::string word(const std::string& keyword) const { return testsupport::vueFileWord(dir / "v.vue", keyword); }
    double azimuth() const {
        const std::string text = word("azimuth");
        return text.empty() ? -1000.0 : std::atof(text.c_str());
    }
};

class TwoViewers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratchA_.path().empty());
        ASSERT_FALSE(scratchB_.path().empty());
        a_.dir = fs::canonical(scratchA_.path());
        b_.dir = fs::canonical(scratchB_.path());
        const int portA = testsupport::freeTestPortFrom(testsupport::testPortBlock());
        const int portB = testsupport::freeTestPortFrom(portA + 1);
        ASSERT_NE(portA, 0);
        ASSERT_NE(portB, 0);
        a_.menuLeft = 970;
        a_.modelX = 200, a_.modelY = 200;
        b_.menuLeft = 640;
        b_.modelX = 200, b_.modelY = 700;
        start(a_, portA, portB, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=600x450+0+0");
        start(b_, portB, portA, "SV_MENUWIN_GEOM=310x1024+640+0 SV_MODELWIN_GEOM=600x450+0+520");
    }

    void start(Viewer& viewer, int listenPort, int peerPort, const std::string& geometry) {
        ASSERT_TRUE(testsupport::writeTwoZoneModel(viewer.dir / "model.faces"));
        const std::string environment = geometry + " SV_SYNC_DEFAULT_IP=127.0.0.1 SV_SYNC_DEFAULT_PORT=" +
                                        std::to_string(peerPort) +
                                        " QUARRY_SYNC_LISTEN_PORT=" + std::to_string(listenPort);
        ASSERT_TRUE(viewer.process.start(viewer.dir, environment, "model.faces -vo v.vue"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.word("initmenu") == "main"; }, 30000))
            << viewer.process.errors();
    }

    // A key in the viewer's model window.
    // Each viewer takes the keyboard when its windows appear: the test gives it to the
    // viewer it types at, as a window manager would.
    void key(const Viewer& viewer, const char* keysym) {
        user_.moveTo(viewer.modelX, viewer.modelY);
        EXPECT_TRUE(user_.focusWindowAt(viewer.modelX, viewer.modelY));
        testsupport::XTestDriver::pause(150);
        user_.tapKey(keysym);
    }
    // A click on the push button of the viewer's menu whose top is y (x 55).
    void clickButton(const Viewer& viewer, int x, int y) {
        user_.moveTo(viewer.screenX(970 + x - 17), Viewer::screenY(y - 10));
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    }
    // FILE, then " Initialize socket".
    void initialise(Viewer& viewer) {
        key(viewer, "5");
        testsupport::XTestDriver::pause(700);
        clickButton(viewer, 55, 307);
        ASSERT_TRUE(viewer.process.waitForLog("Using IP address", 10000))
            << viewer.process.errors() << testsupport::readAll(viewer.dir / "log.txt");
    }
    void connect(Viewer& viewer) {
        clickButton(viewer, 55, 277);
        ASSERT_TRUE(viewer.process.waitForLog("Connection established.", 10000))
            << viewer.process.errors() << testsupport::readAll(viewer.dir / "log.txt");
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratchA_, scratchB_;
    Viewer a_, b_;
};

}  // namespace

TEST_F(TwoViewers, EachFollowsTheOtherOnceBothAreConnected) {
    initialise(a_);
    initialise(b_);
    connect(a_);
    // A is connected, B only listens: A's new view reaches B but waits there.
    const double startA = a_.azimuth();
    const double startB = b_.azimuth();
    ASSERT_GT(startA, -1000.0);
    key(a_, "Left");
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(a_.azimuth() - std::fmod(startA + 10, 360)) < 0.05; },
                                       10000))
        << a_.azimuth();
    testsupport::XTestDriver::pause(1500);
    EXPECT_NEAR(b_.azimuth(), startB, 0.05) << "nothing applies before B is connected";
    connect(b_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(b_.azimuth() - a_.azimuth()) < 0.05; }, 10000))
        << "B " << b_.azimuth() << " A " << a_.azimuth();
    // And back the other way.
    const double now = b_.azimuth();
    key(b_, "Left");
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(a_.azimuth() - std::fmod(now + 10, 360)) < 0.05; },
                                       10000))
        << "A " << a_.azimuth() << " B " << b_.azimuth();
    // Closing B ends A's link, not A.
    key(b_, "Escape");
    EXPECT_EQ(b_.process.waitForEnd(10000), 0);
    EXPECT_TRUE(a_.process.waitForLog("closed", 10000));
    key(a_, "Escape");
    EXPECT_EQ(a_.process.waitForEnd(10000), 0) << a_.process.errors();
}
