// Black-box: the TCP link's wire ends each view with the byte 0xFF, and a view never holds it.
// A real quarry process, its main title given by -v as Windows-1252 text holding that byte
// ("Ha\xffy", a "ÿ"), is linked to the test's peer (" Initialize socket" and " Connect" clicked
// in FILE through the real X server): every view reaches the peer, its title written as the
// same letters in UTF-8. A view that still holds the byte (an image name holding it, which no
// other bytes could name) cannot go: that is said once on standard error, in the status box
// after whatever redraw made the view (a repaint's, a drag's, beside a key's own message), and
// nothing half is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/text_encoding.h"
#include "support/free_port.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "viewer/state/socket_sync.h"

namespace fs = std::filesystem;

namespace {

// The quoted value of a keyword's line in a view ("" when there is none).
std::string quotedValue(const std::string& view, const std::string& keyword) {
    size_t at = 0;
    while ((at = view.find("\n" + keyword, at)) != std::string::npos) {
        const size_t end = view.find('\n', at + 1);
        const std::string line = view.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const size_t open = line.find('"'), close = line.rfind('"');
        if (line.compare(0, keyword.size(), keyword) == 0 && (line.size() == keyword.size() || line[keyword.size()] == '\t' ||
                                                              line[keyword.size()] == ' ') &&
            open != std::string::npos && close > open)
            return line.substr(open + 1, close - open - 1);
        at = end == std::string::npos ? view.size() : end;
    }
    return "";
}

class LinkTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "model.faces"));
        listenPort_ = testsupport::freeTestPortFrom(testsupport::testPortBlock());
        peerPort_ = testsupport::freeTestPortFrom(listenPort_ + 1);
        ASSERT_NE(listenPort_, 0);
        ASSERT_NE(peerPort_, 0);
        int failure = 0;
        peerListen_ = platformTcpListen(peerPort_, &failure);
        ASSERT_GE(peerListen_, 0);
    }
    void TearDown() override {
        quarry_.stop();
        for (int s : {peerListen_, peerConnection_}) platformSocketClose(s);
    }

    // Starts the program with the link's ports and the extra arguments, and links it to the
    // test's peer: FILE (key 5), " Initialize socket", " Connect"; the peer takes the link's
    // sender.
    void startLinked(const std::string& arguments) {
        const std::string environment = "SV_MODELWIN_GEOM=600x500+0+0 SV_MENUWIN_GEOM=310x1024+970+0 "
                                         "SV_SYNC_DEFAULT_IP=127.0.0.1 SV_SYNC_DEFAULT_PORT=" +
                                         std::to_string(peerPort_) +
                                         " QUARRY_SYNC_LISTEN_PORT=" + std::to_string(listenPort_);
        ASSERT_TRUE(quarry_.start(dir_, environment, "model.faces " + arguments));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
        user_.moveTo(300, 250);
        ASSERT_TRUE(user_.focusWindowAt(300, 250));
        testsupport::XTestDriver::pause(150);
        user_.tapKey("5");
        testsupport::XTestDriver::pause(700);
        clickButton(307);
        ASSERT_TRUE(quarry_.waitForLog("Using IP address", 10000)) << quarry_.errors() << quarry_.logTail();
        clickButton(277);
        ASSERT_TRUE(quarry_.waitForLog("Connection established.", 10000)) << quarry_.errors() << quarry_.logTail();
        ASSERT_EQ(platformSocketWaitReadable({peerListen_}, 15000), 0) << "the link's sender never came";
        std::string peer;
        peerConnection_ = platformTcpAccept(peerListen_, &peer);
        ASSERT_GE(peerConnection_, 0);
    }
    // A click on the push button of FILE whose top is y (x 55).
    void clickButton(int y) {
        user_.moveTo(970 + 55 - 17, 1023 - (y - 10));
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    }
    // The model window drawn again without a key (whose own message would follow what the
    // frame says): covered and uncovered.
    void drawAgain() {
        const unsigned long cover = user_.mapCoverWindow(100, 100, 200, 150, 0x00ff00);
        ASSERT_NE(cover, 0UL);
        user_.destroyWindow(cover);
    }
    // The views the peer has read so far, waiting up to timeoutMs for the count to reach want.
    std::vector<std::string> viewsReceived(size_t want, int timeoutMs) {
        testsupport::waitUntil(
            [&] {
                while (platformSocketWaitReadable({peerConnection_}, 0) == 0) {
                    char block[1024];
                    const long got = platformSocketReceive(peerConnection_, block, sizeof block);
                    if (got <= 0) return true;
                    decoder_.feed(block, static_cast<size_t>(got), &views_);
                }
                return views_.size() >= want;
            },
            timeoutMs);
        return views_;
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
    int listenPort_ = 0, peerPort_ = 0;
    int peerListen_ = -1, peerConnection_ = -1;
    SyncWireDecoder decoder_;
    std::vector<std::string> views_;
};

}  // namespace

TEST_F(LinkTexts, ATitleHoldingTheEndByteReachesThePeerAsTheSameLetters) {
    const std::string title = "Ha\xffy";
    startLinked("-v " + testsupport::quoted("maintitle \"" + title + "\""));
    if (HasFatalFailure()) return;
    for (size_t frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("view " + std::to_string(frame));
        drawAgain();
        const std::vector<std::string> views = viewsReceived(frame, testsupport::kStepWaitMs);
        ASSERT_GE(views.size(), frame) << "no view reached the peer\n" << quarry_.errors() << quarry_.logTail();
        const std::string& view = views.back();
        EXPECT_NE(view.find("azimuth"), std::string::npos) << "a whole view";
        const std::string sent = quotedValue(view, "maintitle");
        EXPECT_EQ(sent.find('\xff'), std::string::npos) << sent;
        const TextReading read = readText(sent), held = readText(title);
        EXPECT_EQ(read.codePoints, held.codePoints) << "the title reads as other letters: " << sent;
    }
    EXPECT_EQ(quarry_.errors().find("not sent"), std::string::npos) << quarry_.errors();
}

TEST_F(LinkTexts, AViewThatStillHoldsTheEndByteIsSaidOnceAndNotSent) {
    startLinked("-v " + testsupport::quoted("animoutbase frame\xff"));
    if (HasFatalFailure()) return;
    const std::string said =
        "quarry: Sync: the view was not sent: its \"animoutbase\" holds the byte 0xFF, which ends a file on the link.\n";
    auto saidTimes = [&] {
        const std::string errors = quarry_.errors();
        int count = 0;
        for (size_t at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1)) ++count;
        return count;
    };
    drawAgain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return saidTimes() > 0; }, testsupport::kStepWaitMs))
        << quarry_.errors() << quarry_.logTail();
    testsupport::XTestDriver::pause(800);
    EXPECT_GE(testsupport::statusBoxLines(user_), 3) << "the notice in the status box";
    drawAgain();
    testsupport::XTestDriver::pause(1500);
    EXPECT_EQ(saidTimes(), 1) << quarry_.errors();
    EXPECT_TRUE(viewsReceived(1, 1000).empty()) << "a view reached the peer";
    EXPECT_TRUE(decoder_.pending().empty()) << "part of a view reached the peer";
}

namespace {

// The lines of the status box once they stop changing (up to timeoutMs).
int settledStatusBoxLines(testsupport::XTestDriver& user, int timeoutMs = 3000) {
    int lines = testsupport::statusBoxLines(user), same = 0;
    for (int waited = 0; waited < timeoutMs && same < 3; waited += 250) {
        testsupport::XTestDriver::pause(250);
        const int now = testsupport::statusBoxLines(user);
        same = now == lines ? same + 1 : 0;
        lines = now;
    }
    return lines;
}

}  // namespace

// A view that cannot go (an image name in it holds the byte 0xFF) whose first redraw is a drag's
// in the model window: the notice (four lines) stands in the status box once the drag is over,
// and again after a later drag; standard error has it once.
TEST_F(LinkTexts, TheUnsentViewNoticeIsOnTheScreenAfterADrag) {
    startLinked("-v " + testsupport::quoted("animoutbase frame\xff"));
    if (HasFatalFailure()) return;
    const std::string said = "quarry: Sync: the view was not sent: its \"animoutbase\" holds the byte 0xFF";
    for (int drag = 1; drag <= 2; ++drag) {
        SCOPED_TRACE("drag " + std::to_string(drag));
        user_.moveTo(300, 250);
        testsupport::XTestDriver::pause(150);
        user_.press(1);
        user_.glideTo(420, 250, 10, 15);
        testsupport::XTestDriver::pause(100);
        user_.release(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry_.errors().find(said) != std::string::npos; },
                                           testsupport::kStepWaitMs))
            << quarry_.errors() << quarry_.logTail();
        EXPECT_GE(settledStatusBoxLines(user_), 4) << "the notice in the status box after the drag";
    }
    const std::string errors = quarry_.errors();
    EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said once: " << errors;
    EXPECT_TRUE(viewsReceived(1, 500).empty()) << "a view reached the peer";
}

// The same view whose first redraw is a key's (k, the 3D cursor shown, which says so): the box
// holds the key's own message and the notice beside it, not the key's message alone.
TEST_F(LinkTexts, TheUnsentViewNoticeStandsBesideAKeysOwnMessage) {
    startLinked("-v " + testsupport::quoted("animoutbase frame\xff"));
    if (HasFatalFailure()) return;
    const int cursorSaid = quarry_.logCount("3D cursor displayed");
    user_.moveTo(300, 250);
    ASSERT_TRUE(user_.tapKey("k"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return quarry_.logCount("3D cursor displayed") > cursorSaid; },
                                       testsupport::kStepWaitMs))
        << quarry_.logTail();
    EXPECT_GE(settledStatusBoxLines(user_), 5) << "the key's message and the notice's four lines";
    EXPECT_NE(quarry_.errors().find("Sync: the view was not sent"), std::string::npos) << quarry_.errors();
}
