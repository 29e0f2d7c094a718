// Why the TCP link ended, as the user sees it: with the FILE menu on show, the notice of a
// link that a peer ended (closed, or sent bytes that never end a file) stays readable in the
// status box after the FILE menu is shown again with its link buttons reset. And " Connect"
// clicked for a peer that does not answer leaves the menus at the user's hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "support/sync_link_ports.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/socket_sync.h"
#include "viewer/state/sync.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFileMenu = 4;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class SocketSyncNotices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_FALSE(scratch_.path().empty());
        previous_ = fs::current_path();
        fs::current_path(scratch_.path());
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        testsupport::openMenuSystem();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        redrawModelWindows(-1);
        testsupport::SyncLinkPorts ports;
        ASSERT_TRUE(ports.choose());
        listenPort_ = ports.listen;
        peerPort_ = ports.peer;
        gSyncState = 2;
        ASSERT_TRUE(testsupport::showMenuAfresh(kFileMenu));
    }
    void TearDown() override {
        disconnectSocketSync();
        for (int s : {client_, peerListen_}) platformSocketClose(s);
        testsupport::SyncLinkPorts::clearEnvironment();
        testsupport::closeMenusAndViewerWindows();
        fs::current_path(previous_);
    }

    // The link connected both ways: the test's peer listens for the link's sender, and a
    // client of the test's connects to the link's receiver.
    void connectTheLink() {
        initSyncSocket();
        ASSERT_EQ(gSyncState, 0);
        int failure = 0;
        peerListen_ = platformTcpListen(peerPort_, &failure);
        ASSERT_GE(peerListen_, 0);
        connectSync();
        ASSERT_EQ(gSyncState, 1);
        std::string error;
        client_ = platformTcpConnect("127.0.0.1", listenPort_, nullptr, &error);
        ASSERT_GE(client_, 0) << error;
        testsupport::drainMessages();
    }
    // Polls as the idle main loop does until the link has ended.
    static bool linkEnds() {
        int found = 0;
        return waitUntil([&] {
            pollSocketSyncInput(&found);
            return gSyncState == 2;
        });
    }
    // Pixels of the status box in the message colour (110, 0, 0), as the screen shows them.
    int messagePixelsOnScreen() {
        const int top = 34, height = 120, width = 290;
        int count = 0;
        for (unsigned p : user.readScreen(980, top, width, height)) {
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (r > 80 && r < 150 && g < 30 && b < 30) ++count;
        }
        return count;
    }

    testsupport::XTestDriver user;
    testsupport::ScratchDir scratch_;
    fs::path previous_;
    int listenPort_ = 0, peerPort_ = 0;
    int client_ = -1, peerListen_ = -1;
};

}  // namespace

TEST_F(SocketSyncNotices, APeerThatClosesIsSaidAndStaysSaid) {
    connectTheLink();
    platformSocketClose(client_);
    client_ = -1;
    ASSERT_TRUE(linkEnds());
    EXPECT_EQ(shownMessageText(), "Sync: the other viewer closed~its connection. The link is ended.");
    EXPECT_GT(messagePixelsOnScreen(), 50) << "the notice must still be readable with the FILE menu shown again";
}

// A peer that sends its last view and closes the link at once: the view it sent is applied
// before the link ends, and the end is still said.
TEST_F(SocketSyncNotices, APeerThatSendsAViewAndClosesAtOnceHasItsViewApplied) {
    connectTheLink();
    getWindowRecord(gMainWindowId)->azimuth = 0.0f;
    const std::string view = "azimuth 123\n\xff";
    ASSERT_TRUE(platformSocketSend(client_, view.data(), view.size()));
    platformSocketClose(client_);
    client_ = -1;
    // The receiver has stored the view and taken the end of the connection before the
    // viewer polls again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(linkEnds());
    EXPECT_FLOAT_EQ(getWindowRecord(gMainWindowId)->azimuth, 123.0f) << "the peer's last view was not applied";
    EXPECT_EQ(shownMessageText(), "Sync: the other viewer closed~its connection. The link is ended.");
}

TEST_F(SocketSyncNotices, APeerSendingAFileWithoutEndIsCutOffAndSaid) {
    connectTheLink();
    // On its own thread: once the link has ended nothing reads what is left.
    std::thread peer([client = client_] {
        const std::string garbage(1 << 20, 'g');
        for (int i = 0; i < 17; ++i)
            if (!platformSocketSend(client, garbage.data(), garbage.size())) break;
    });
    const bool ended = linkEnds();
    platformSocketShutdown(client_);
    peer.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(shownMessageText(), "Sync: the other viewer sent~more than 16 MB as one file.~The link is ended.");
    EXPECT_GT(messagePixelsOnScreen(), 50);
}

TEST_F(SocketSyncNotices, ConnectingToAPeerThatDoesNotAnswerLeavesTheMenusAtTheUsersHand) {
    // The peer listens but accepts nobody: once its queue of waiting connections is full, a
    // further connection is not answered, as from a host that is not there.
    int failure = 0;
    peerListen_ = platformTcpListen(peerPort_, &failure);
    ASSERT_GE(peerListen_, 0);
    std::vector<int> queued = testsupport::fillListenQueue(peerPort_);
    ASSERT_LT(queued.size(), 8u) << "the peer's queue never filled";
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0);
    ASSERT_TRUE(testsupport::showMenuAfresh(kFileMenu));
    bool connecting = false, disconnected = false;
    testsupport::runMainLoopWithUser([&] {
        // " Connect", then " Disconnect" beside it (the buttons left of their labels).
        user.moveTo(970 + 55 - 17, 1024 - (277 - 10));
        user.click(1);
        connecting = waitUntil([] { return shownMessageText().rfind("Connecting to 127.0.0.1", 0) == 0; }, 1500);
        user.moveTo(970 + 196 - 17, 1024 - (277 - 10));
        user.click(1);
        disconnected = waitUntil([] { return shownMessageText() == "Disconnection completed."; }, 1500);
    });
    for (int s : queued) platformSocketClose(s);
    EXPECT_TRUE(connecting) << "the click on Connect held the viewer up: " << shownMessageText();
    EXPECT_TRUE(disconnected) << shownMessageText();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_GT(messagePixelsOnScreen(), 50);
}
