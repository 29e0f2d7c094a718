// One quarry process started with -si and linked over TCP to a test peer on the loopback:
// " Initialize socket" and " Connect" clicked in FILE through the real X server. The input
// directory and the link both apply their views; a further connection while the link only
// listens is refused and said in the status at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net.h"
#include "support/free_port.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"
#include "viewer/state/socket_sync.h"

namespace fs = std::filesystem;

namespace {

class SyncBothRoads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directory(dir_ / "xin");
        listenPort_ = testsupport::freeTestPortFrom(testsupport::testPortBlock());
        peerPort_ = testsupport::freeTestPortFrom(listenPort_ + 1);
        ASSERT_NE(listenPort_, 0);
        ASSERT_NE(peerPort_, 0);
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
        const std::string environment =
            "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=600x450+0+0 SV_SYNC_DEFAULT_IP=127.0.0.1"
            " SV_SYNC_DEFAULT_PORT=" + std::to_string(peerPort_) +
            " QUARRY_SYNC_LISTEN_PORT=" + std::to_string(listenPort_);
        ASSERT_TRUE(quarry_.start(dir_, environment, "model.faces -si xin -vo v.vue"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return word("initmenu") == "main"; }, 30000)) << quarry_.errors();
    }
    void TearDown() override {
        for (int s : {peerListen_, client_}) platformSocketClose(s);
    }

    std::string word(const std::string& keyword) const {
        return testsupport::vueFileWord(dir_ / "v.vue", keyword);
    }
    bool azimuthIs(double value) const {
        const std::string text = word("azimuth");
        return !text.empty() && std::fabs(std::atof(text.c_str()) - value) < 0.05;
    }
    // A click on the FILE menu's push button whose top is y (x 55).
    void clickButton(int y) {
        user_.moveTo(970 + 55 - 17, 1023 - (y - 10));
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    }
    // The user's own view dropped into the input directory as another instance's file.
    void dropView(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "xin" / (name + ".tmp")) << text;
        fs::rename(dir_ / "xin" / (name + ".tmp"), dir_ / "xin" / name);
    }
    static std::string wireBytes(const std::string& text) {
        std::vector<std::string> blocks;
        encodeSyncFile(text, &blocks);
        std::string out;
        for (const std::string& b : blocks) out += b;
        return out;
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    testsupport::QuarryProcess quarry_;
    fs::path dir_;
    int listenPort_ = 0, peerPort_ = 0;
    int peerListen_ = -1, client_ = -1;
};

}  // namespace

TEST_F(SyncBothRoads, TheDirectoryAndTheLinkBothApplyTheirViews) {
    dropView("sv1_00001.vue", "azimuth 30\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return azimuthIs(30.0); }, 10000)) << word("azimuth");

    // FILE, then " Initialize socket": the link listens.
    user_.moveTo(300, 225);
    EXPECT_TRUE(user_.focusWindowAt(300, 225));
    testsupport::XTestDriver::pause(150);
    user_.tapKey("5");
    testsupport::XTestDriver::pause(700);
    clickButton(307);
    ASSERT_TRUE(quarry_.waitForLog("Using IP address", 10000)) << quarry_.errors() << quarry_.logTail();

    // The peer connects and sends its view, which waits; a second connection from the
    // peer's address is refused and said while the link still only listens.
    std::string error;
    client_ = platformTcpConnect("127.0.0.1", listenPort_, nullptr, &error);
    ASSERT_GE(client_, 0) << error;
    const std::string view = wireBytes("azimuth 55\n");
    ASSERT_TRUE(platformSocketSend(client_, view.data(), view.size()));
    testsupport::XTestDriver::pause(300);
    const int further = platformTcpConnect("127.0.0.1", listenPort_, nullptr, &error);
    ASSERT_GE(further, 0) << error;
    EXPECT_EQ(platformSocketWaitReadable({further}, 3000), 0) << "the further connection was left waiting";
    platformSocketClose(further);
    EXPECT_TRUE(quarry_.waitForLog("the link already has its peer.", 5000)) << quarry_.logTail();
    EXPECT_TRUE(azimuthIs(30.0)) << "nothing of the link applies before Connect";

    // " Connect": the peer's view is applied, though the input directory is in use.
    int failure = 0;
    peerListen_ = platformTcpListen(peerPort_, &failure);
    ASSERT_GE(peerListen_, 0);
    clickButton(277);
    ASSERT_TRUE(quarry_.waitForLog("Connection established.", 10000)) << quarry_.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return azimuthIs(55.0); }, 10000))
        << "the link's view was not applied: " << word("azimuth");

    // And the directory goes on too.
    dropView("sv1_00002.vue", "azimuth 66\n");
    EXPECT_TRUE(testsupport::waitUntil([&] { return azimuthIs(66.0); }, 10000)) << word("azimuth");
    const std::string next = wireBytes("azimuth 77\n");
    ASSERT_TRUE(platformSocketSend(client_, next.data(), next.size()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return azimuthIs(77.0); }, 10000)) << word("azimuth");
    EXPECT_EQ(quarry_.waitForEnd(10), -2) << "still running";
}
