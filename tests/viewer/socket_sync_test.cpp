// The TCP synchronisation link driven in one process against a test peer on the loopback:
// the wire's blocks and end bytes, the FILE entries' checks of address and port, a taken
// port, the configured peer only, what a peer's file may change, output sent to the peer,
// the peer closing, and hand-over directories that another run left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "support/ordinary_user.h"
#include "support/run_program.h"
#include "support/sync_link_ports.h"
#include "support/scratch_dir.h"
#include "support/view_state.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/shell/windows.h"
#include "viewer/state/socket_sync.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_reader.h"

namespace fs = std::filesystem;

namespace {

// The files in one of the link's folders: every regular file but the mark the folder carries
// (the program's proof that it made the folder).
int filesIn(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        count += entry.is_regular_file() && entry.path().filename() != kPlatformFolderMark;
    return count;
}

// ---------------------------------------------------------------- the wire

TEST(SyncWire, AFileEndsWithOneEndByteEvenWhenItsLastBlockIsFull) {
    std::vector<std::string> blocks;
    ASSERT_TRUE(encodeSyncFile(std::string(1024, 'a'), &blocks));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size(), 1024u);
    EXPECT_EQ(blocks[1], std::string(1, static_cast<char>(0xFF)));
    ASSERT_TRUE(encodeSyncFile(std::string(2500, 'b'), &blocks));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[2].size(), 452u);
    EXPECT_EQ(blocks[3], std::string(1, static_cast<char>(0xFF)));
    ASSERT_TRUE(encodeSyncFile("", &blocks));
    EXPECT_EQ(blocks.size(), 1u) << "an empty file is its end byte alone";
}

TEST(SyncWire, AFileHoldingTheEndByteIsNotSent) {
    std::vector<std::string> blocks;
    EXPECT_FALSE(encodeSyncFile(std::string("azimuth 1\n") + static_cast<char>(0xFF), &blocks));
    EXPECT_TRUE(blocks.empty());
}

TEST(SyncWire, TheDecoderSplitsFilesWhereverTheBlocksEnd) {
    const char end = static_cast<char>(0xFF);
    SyncWireDecoder decoder;
    std::vector<std::string> files;
    const std::string block = std::string("one") + end + "two" + end + "thr";
    decoder.feed(block.data(), block.size(), &files);
    ASSERT_EQ(files.size(), 2u) << "two files in one block are two files";
    EXPECT_EQ(files[0], "one");
    EXPECT_EQ(files[1], "two");
    EXPECT_EQ(decoder.pending(), "thr");
    const std::string rest = std::string("ee") + end;
    decoder.feed(rest.data(), rest.size(), &files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2], "three");
    EXPECT_TRUE(decoder.pending().empty());
}

TEST(SyncWire, AddressesAndPortsAreCheckedAsTyped) {
    struct PortCase {
        const char* text;
        int port;
    };
    const PortCase ports[] = {{"2001", 2001}, {"1", 1},     {"65535", 65535}, {"65536", 0}, {"70000", 0},
                              {"0", 0},       {"", 0},      {"12a", 0},       {"-5", 0},    {" 80", 0}};
    for (const PortCase& c : ports) EXPECT_EQ(parseSyncPort(c.text), c.port) << "'" << c.text << "'";
    EXPECT_TRUE(isValidSyncAddress("127.0.0.1"));
    EXPECT_TRUE(isValidSyncAddress("peer-host.example"));
    EXPECT_TRUE(isValidSyncAddress(std::string(63, 'a')));
    EXPECT_FALSE(isValidSyncAddress(std::string(64, 'a')));
    EXPECT_FALSE(isValidSyncAddress(""));
    EXPECT_FALSE(isValidSyncAddress("host; rm -rf /"));
}

TEST(SyncWire, APeerCannotEndTheViewerRunProgramsOrTouchFiles) {
    struct Case {
        const char* key;
        bool fromInstance;  // refused from another instance on this machine
        bool fromPeer;      // refused from the TCP peer
    };
    const Case cases[] = {
        {"quit", true, true},           {"queryprog", true, true},          {"queryproglist", true, true},
        {"modelload", false, true},     {"fileremove", false, true},        {"grd3file", false, true},
        {"pfield", false, true},        {"zfield", false, true},            {"animoutbase", false, true},
        {"winxmin", false, true},       {"twobuttonmouse", false, true},    {"welltoolboxsend", false, true},
        {"animouton", false, true},     {"animoutindex", false, true},      {"outputformat", false, true},
        {"dataactivefile", false, false}, {"datahilitfile", false, false},  {"azimuth", false, false},
        {"xlookpoint", false, false},   {"axes", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRefusedFromOtherInstance(c.key, VueRequester::Synchronisation), c.fromInstance) << c.key;
        EXPECT_EQ(isRefusedFromOtherInstance(c.key, VueRequester::Peer), c.fromPeer) << c.key;
        EXPECT_FALSE(isRefusedFromOtherInstance(c.key, VueRequester::Command)) << c.key;
    }
}

// ---------------------------------------------------------------- the link against a test peer

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The bytes of one file on the wire.
std::string wireBytes(const std::string& text) {
    std::vector<std::string> blocks;
    encodeSyncFile(text, &blocks);
    std::string out;
    for (const std::string& b : blocks) out += b;
    return out;
}

class SocketLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        previous_ = fs::current_path();
        fs::current_path(scratch_.path());
        testsupport::resetWindowRecords();
        setWorkArea(1280, 1024);
        testsupport::SyncLinkPorts ports;
        ASSERT_TRUE(ports.choose());
        listenPort_ = ports.listen;
        peerPort_ = ports.peer;
        gSyncState = 2;
    }
    void TearDown() override {
        disconnectSocketSync();
        for (int s : {client_, peerListen_, peerConnection_}) platformSocketClose(s);
        testsupport::SyncLinkPorts::clearEnvironment();
        closeLog();
        unsetenv("SV_LOGGING_FILE");
        clearMessages();
        fs::current_path(previous_);
        gWindowRecords.clear();
    }

    // The posted text of slot 1.
    static std::string posted() { return postedMessageText(1); }
    // The hand-over folders of this process in the current directory.
    static int handOverFoldersLeft() {
        int count = 0;
        const std::string pid = std::to_string(platformProcessId());
        for (const auto& entry : fs::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("synci_" + pid, 0) == 0 || name.rfind("synco_" + pid, 0) == 0) ++count;
        }
        return count;
    }

    // Connects a test client to the link's receiver, bound to a local address.
    int connectClient(const char* from) {
        std::string error;
        return platformTcpConnect("127.0.0.1", listenPort_, nullptr, &error, from);
    }
    // Files waiting in the input directory.
    int receivedFiles() const {
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(getSocketSyncInputDir(), error))
            if (entry.path().extension() == ".vue") ++count;
        return count;
    }
    // The test peer's own receiver, for the link's sender.
    void listenAsPeer() {
        int failure = 0;
        peerListen_ = platformTcpListen(peerPort_, &failure);
        ASSERT_GE(peerListen_, 0);
    }
    // The link set up and connected to the test's listening peer.
    void connectToPeer() {
        initSyncSocket();
        listenAsPeer();
        connectSync();
        ASSERT_EQ(gSyncState, 1);
    }
    // The same, with a test client connected to the link's receiver.
    void connectWithClient() {
        ASSERT_NO_FATAL_FAILURE(connectToPeer());
        client_ = connectClient("127.0.0.1");
        ASSERT_GE(client_, 0);
    }
    float mainAzimuth() const { return getWindowRecord(gMainWindowId)->azimuth; }
    // The files the test's peer reads on its accepted connection until it has one (or the
    // connection ends, or 5 s have passed).
    std::vector<std::string> filesTheTestPeerReads() {
        SyncWireDecoder decoder;
        std::vector<std::string> files;
        char block[1024];
        waitUntil([&] {
            const long got = platformSocketReceive(peerConnection_, block, sizeof block);
            if (got > 0) decoder.feed(block, static_cast<size_t>(got), &files);
            return got <= 0 || !files.empty();
        });
        return files;
    }

    testsupport::ScratchDir scratch_;
    fs::path previous_;
    int listenPort_ = 0, peerPort_ = 0;
    int client_ = -1, peerListen_ = -1, peerConnection_ = -1;
};

TEST_F(SocketLinkTest, InitialisingListensAndConnectingNeedsThePeer) {
    connectSync();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_EQ(posted(), "Initialize socket first.~Connection ignored.");
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0) << posted();
    EXPECT_EQ(posted(), "Using IP address: 127.0.0.1~Using port number: " + std::to_string(peerPort_) +
                            "~Press \"Connect\" when other~machine has initialized socket.");
    EXPECT_TRUE(fs::is_directory(getSocketSyncInputDir()));
    EXPECT_TRUE(fs::is_directory(getSocketSyncOutputDir()));
    // Nobody listens on the peer's port: the state stays 0, the program goes on; where the
    // connection went and why are said.
    connectSync();
    EXPECT_EQ(gSyncState, 0);
    EXPECT_EQ(posted(), "connect(client) failed~127.0.0.1 port " + std::to_string(peerPort_) + ":~" +
                            std::strerror(ECONNREFUSED));
    disconnectSync();
    EXPECT_EQ(posted(), "Connection not established.~Disconnect ignored.");
    listenAsPeer();
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    EXPECT_EQ(posted(), "Connection established.");
    disconnectSync();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_EQ(posted(), "Disconnection completed.");
    EXPECT_EQ(handOverFoldersLeft(), 0) << "no directory is left behind";
}

TEST_F(SocketLinkTest, ATakenPortAndABadPortAreRefusedWithoutEndingTheProgram) {
    int failure = 0;
    const int taken = platformTcpListen(listenPort_, &failure);
    ASSERT_GE(taken, 0);
    initSyncSocket();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_EQ(posted(), "Bind failed!~port " + std::to_string(listenPort_) + ": " + std::strerror(EADDRINUSE))
        << "the port taken and why";
    EXPECT_EQ(handOverFoldersLeft(), 0) << "no directory is left behind";
    platformSocketClose(taken);
    setenv("SV_SYNC_DEFAULT_PORT", "70000", 1);
    initSyncSocket();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_NE(posted().find("65535"), std::string::npos) << posted();
    setenv("SV_SYNC_DEFAULT_IP", std::string(64, 'h').c_str(), 1);
    setenv("SV_SYNC_DEFAULT_PORT", "2001", 1);
    initSyncSocket();
    EXPECT_EQ(gSyncState, 2);
    EXPECT_NE(posted().find("63"), std::string::npos) << posted();
}

TEST_F(SocketLinkTest, OnlyTheConfiguredPeerIsHeardAndNothingAppliesBeforeConnecting) {
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0);
    // A stranger (another loopback address) is closed; the receiver listens on.
    client_ = connectClient("127.0.0.2");
    ASSERT_GE(client_, 0);
    const std::string stranger = wireBytes("azimuth 45\n");
    platformSocketSend(client_, stranger.data(), stranger.size());
    char byte;
    EXPECT_LE(platformSocketReceive(client_, &byte, 1), 0) << "the stranger's connection is closed";
    platformSocketClose(client_);
    EXPECT_EQ(receivedFiles(), 0);
    // The peer is heard; what it sends waits until the link is connected.
    client_ = connectClient("127.0.0.1");
    ASSERT_GE(client_, 0);
    const std::string file = wireBytes("azimuth 45\n");
    ASSERT_TRUE(platformSocketSend(client_, file.data(), file.size()));
    ASSERT_TRUE(waitUntil([&] { return receivedFiles() == 1; }));
    const float before = mainAzimuth();
    int found = 0;
    EXPECT_EQ(pollSocketSyncInput(&found), 0);
    EXPECT_FLOAT_EQ(mainAzimuth(), before) << "nothing applies in state 0";
    listenAsPeer();
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    EXPECT_EQ(pollSocketSyncInput(&found), 1);
    EXPECT_FLOAT_EQ(mainAzimuth(), 45.0f);
    EXPECT_EQ(receivedFiles(), 0) << "an applied file is deleted";
}

TEST_F(SocketLinkTest, APeersFileChangesTheViewOnly) {
    ASSERT_NO_FATAL_FAILURE(connectWithClient());
    // "quit 1" would end this process, "grd3file" load a file, "animoutbase" name output.
    const std::string file = wireBytes(
        "quit 1\nqueryproglist \"rm -rf x\"\nanimoutbase /tmp/elsewhere\ngrd3file /etc/passwd\nazimuth 45\n");
    ASSERT_TRUE(platformSocketSend(client_, file.data(), file.size()));
    int found = 0;
    ASSERT_TRUE(waitUntil([&] { return pollSocketSyncInput(&found) == 1; }));
    EXPECT_FLOAT_EQ(mainAzimuth(), 45.0f) << "the view setting passes";
    EXPECT_EQ(gSyncState, 1) << "the link and the program go on";
}

TEST_F(SocketLinkTest, APeersValuesBeyondBoundsAndSettingsThatWriteFilesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(connectWithClient());
    gAnimImageOutput = AnimationImageOutput();
    gDisplaySettings.outputformat = kFormatSgi;
    const float zoom = getWindowRecord(gMainWindowId)->zoom;
    const double tick = gTickSettings.interval[0];
    const int width = gModelSettings.axespixwid;
    const int index = gAnimImageOutput.start;
    const std::string file = wireBytes(
        "zoom 1e308\nxtickinterval 1e-300\naxespixwid 1000000000\nanimouton 1\noutputformat 2\n"
        "animoutindex 7\nazimuth 45\n");
    ASSERT_TRUE(platformSocketSend(client_, file.data(), file.size()));
    int found = 0;
    ASSERT_TRUE(waitUntil([&] { return pollSocketSyncInput(&found) == 1; }));
    EXPECT_FLOAT_EQ(mainAzimuth(), 45.0f) << "the view setting passes";
    EXPECT_FLOAT_EQ(getWindowRecord(gMainWindowId)->zoom, zoom);
    EXPECT_DOUBLE_EQ(gTickSettings.interval[0], tick);
    EXPECT_EQ(gModelSettings.axespixwid, width);
    EXPECT_EQ(gAnimImageOutput.on, 0) << "no animation of the user's writes images";
    EXPECT_EQ(gAnimImageOutput.start, index);
    EXPECT_EQ(gDisplaySettings.outputformat, kFormatSgi) << "no save runs a converter";
    const VueReadContext* read = getVueReadContext();
    ASSERT_NE(read, nullptr);
    std::string said;
    for (const std::string& refusal : read->refusals) said += refusal + "\n";
    for (const char* value : {"zoom 1e308", "xtickinterval 1e-300", "axespixwid 1000000000"})
        EXPECT_NE(said.find(value), std::string::npos) << value << " is said refused: '" << said << "'";
    EXPECT_FALSE(hasPendingMessage()) << "what the read refused was shown";
}

TEST_F(SocketLinkTest, OutputIsSentToThePeerAndAClosedPeerEndsOnlyTheLink) {
    ASSERT_NO_FATAL_FAILURE(connectToPeer());
    std::string peer;
    peerConnection_ = platformTcpAccept(peerListen_, &peer);
    ASSERT_GE(peerConnection_, 0);
    EXPECT_EQ(peer, "127.0.0.1");
    writeSocketSyncOutput();
    // The peer reads one file: vue text ended by the single end byte.
    const std::vector<std::string> files = filesTheTestPeerReads();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("azimuth"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return filesIn(getSocketSyncOutputDir()) == 0; })) << "a sent file is deleted";
    // The peer's own sender connects, then the peer goes away.
    client_ = connectClient("127.0.0.1");
    ASSERT_GE(client_, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platformSocketClose(client_);
    client_ = -1;
    int found = 0;
    // The notice is shown at once (the two-viewer test reads it in the log).
    ASSERT_TRUE(waitUntil([&] {
        pollSocketSyncInput(&found);
        return gSyncState == 2;
    }));
    EXPECT_EQ(isSocketSyncInputActive(), 0);
    EXPECT_EQ(isSocketSyncOutputActive(), 0);
}

TEST_F(SocketLinkTest, APeerSendingBytesThatNeverEndAFileEndsTheLinkNotTheMemory) {
    ASSERT_NO_FATAL_FAILURE(connectWithClient());
    // 17 MB without the end byte (no vue file is that large), from a thread of its own:
    // once the link has ended nothing reads what is left.
    std::thread sender([client = client_] {
        const std::string garbage(1 << 20, 'g');
        for (int i = 0; i < 17; ++i)
            if (!platformSocketSend(client, garbage.data(), garbage.size())) break;
    });
    int found = 0;
    const bool ended = waitUntil([&] {
        pollSocketSyncInput(&found);
        return gSyncState == 2;
    });
    platformSocketShutdown(client_);
    sender.join();
    ASSERT_TRUE(ended) << "the link ends once the peer has sent more than a file can hold";
    EXPECT_EQ(isSocketSyncInputActive(), 0);
}

TEST_F(SocketLinkTest, APeerThatDoesNotAnswerHoldsNothingUpAndIsSaidWhenItAnswersOrRefuses) {
    // The peer listens but accepts nobody: once its queue of waiting connections is full,
    // a further connection is not answered (as from a host that is not there).
    listenAsPeer();
    std::vector<int> queued = testsupport::fillListenQueue(peerPort_);
    ASSERT_LT(queued.size(), 8u) << "the peer's queue never filled";
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };

    // " Connect" comes back at once and says that the connection is being made;
    // " Disconnect" stops the attempt at once.
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0) << posted();
    Clock::time_point start = Clock::now();
    connectSync();
    EXPECT_LT(seconds(start), 1.5) << "the menu waited for the peer";
    EXPECT_EQ(gSyncState, 1);
    EXPECT_EQ(posted(), "Connecting to 127.0.0.1~port " + std::to_string(peerPort_) + " ...~\"Disconnect\" stops it.");
    start = Clock::now();
    disconnectSync();
    EXPECT_LT(seconds(start), 1.0) << "the attempt was not stopped";
    EXPECT_EQ(gSyncState, 2);

    // The peer answers late: the link is made and the views reach it.
    initSyncSocket();
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    std::string peer;
    std::thread acceptor([&] {
        for (size_t i = 0; i <= queued.size(); ++i) {
            const int s = platformTcpAccept(peerListen_, &peer);
            if (s < 0) return;
            if (i < queued.size()) platformSocketClose(s);
            else peerConnection_ = s;
        }
    });
    const bool answered = waitUntil([&] { return peerConnection_ >= 0; }, 8000);
    if (!answered) platformSocketShutdown(peerListen_);
    acceptor.join();
    ASSERT_TRUE(answered) << "the connection was never made";
    for (int s : queued) platformSocketClose(s);
    queued.clear();
    int found = 0;
    pollSocketSyncInput(&found);
    EXPECT_EQ(gSyncState, 1);
    writeSocketSyncOutput();
    EXPECT_EQ(filesTheTestPeerReads().size(), 1u) << "the view reached the peer";
    disconnectSync();
    platformSocketClose(peerConnection_);
    peerConnection_ = -1;

    // The peer goes away while the connection is being made: once that is known the link
    // is back to listening, and " Connect" may be pressed again.
    queued = testsupport::fillListenQueue(peerPort_);
    initSyncSocket();
    connectSync();
    ASSERT_EQ(gSyncState, 1) << posted();
    platformSocketClose(peerListen_);
    peerListen_ = -1;
    EXPECT_TRUE(waitUntil([&] {
        pollSocketSyncInput(&found);
        return gSyncState == 0;
    }, 8000)) << "the failed connection was never taken back";
    EXPECT_EQ(isSocketSyncInputActive(), 1) << "the receiver listens on";
    for (int s : queued) platformSocketClose(s);
}

TEST_F(SocketLinkTest, APeerThatReadsNothingLeavesOnlyTheNewestViewWaiting) {
    initSyncSocket();
    listenAsPeer();
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    std::string peer;
    peerConnection_ = platformTcpAccept(peerListen_, &peer);
    ASSERT_GE(peerConnection_, 0);
    // The peer never reads: once the connection's buffers are full the sender waits, while
    // every frame writes a view.
    auto files = [] { return filesIn(getSocketSyncOutputDir()); };
    int most = 0;
    for (int frame = 0; frame < 4000 && most <= 2; ++frame) {
        writeSocketSyncOutput();
        most = std::max(most, files());
    }
    EXPECT_LE(most, 2) << "one file being sent and the newest waiting, not every frame since";
}

TEST_F(SocketLinkTest, AFloodOfViewsLeavesOnlyTheNewestWaitingAndTheLogSaysWhatWasDropped) {
    const fs::path logPath = fs::path(scratch_.path()) / "log.txt";
    setenv("SV_LOGGING_FILE", logPath.c_str(), 1);
    openLogFromEnvironment();
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0) << posted();
    client_ = connectClient("127.0.0.1");
    ASSERT_GE(client_, 0);
    // 20,000 end bytes (each ends an empty view), then one real view, before " Connect".
    const std::string flood(20000, static_cast<char>(0xFF));
    ASSERT_TRUE(platformSocketSend(client_, flood.data(), flood.size()));
    const std::string last = wireBytes("azimuth 55\n");
    ASSERT_TRUE(platformSocketSend(client_, last.data(), last.size()));
    // Every file the flood left in the input directory, and whether the last view is among them.
    const auto filesLeft = [] { return filesIn(getSocketSyncInputDir()); };
    const auto lastViewArrived = [] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(getSocketSyncInputDir(), error)) {
            if (entry.path().extension() != ".vue") continue;
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text == "azimuth 55\n") return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(lastViewArrived, 60000)) << "the last view never arrived";
    EXPECT_LE(filesLeft(), 1) << "each view holds the whole view: only the newest waits";
    listenAsPeer();
    connectSync();
    ASSERT_EQ(gSyncState, 1);
    int found = 0;
    EXPECT_EQ(pollSocketSyncInput(&found), 1);
    EXPECT_FLOAT_EQ(mainAzimuth(), 55.0f);
    EXPECT_EQ(pollSocketSyncInput(&found), 0) << "nothing more waits";
    EXPECT_EQ(filesLeft(), 0);
    closeLog();
    unsetenv("SV_LOGGING_FILE");
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Sync: 20000 received views were dropped unapplied for a newer one"), std::string::npos)
        << log;
}

TEST_F(SocketLinkTest, FurtherConnectionsAreRefusedAtOnceAndSaidWhileThePeerIsHeard) {
    // The status box's texts reach the log (no window shows them here).
    const fs::path logPath = fs::path(scratch_.path()) / "log.txt";
    setenv("SV_LOGGING_FILE", logPath.c_str(), 1);
    openLogFromEnvironment();
    const auto logged = [&] {
        std::ifstream in(logPath);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ASSERT_NO_FATAL_FAILURE(connectWithClient());
    // The peer's connection is silent; further ones, from its address and from another, are
    // closed at once, however many come.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 40; ++i) {
        const int further = connectClient(i % 2 == 0 ? "127.0.0.1" : "127.0.0.2");
        ASSERT_GE(further, 0);
        EXPECT_EQ(platformSocketWaitReadable({further}, 2000), 0) << "connection " << i << " was left waiting";
        char byte;
        EXPECT_LE(platformSocketReceive(further, &byte, 1), 0) << "connection " << i << " was not closed";
        platformSocketClose(further);
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    // The idle poll says them in the status box, as one notice.
    int found = 0;
    const std::string many = "Sync: 40 connections were refused,\nthe last from 127.0.0.2:\nit is not the configured peer.\n";
    EXPECT_TRUE(waitUntil([&] {
        pollSocketSyncInput(&found);
        return logged().find(many) != std::string::npos;
    })) << logged();
    // One further connection from the peer's address alone is said as such.
    const int further = connectClient("127.0.0.1");
    ASSERT_GE(further, 0);
    EXPECT_EQ(platformSocketWaitReadable({further}, 2000), 0);
    platformSocketClose(further);
    const std::string one = "Sync: a connection from\n127.0.0.1 was refused:\nthe link already has its peer.\n";
    EXPECT_TRUE(waitUntil([&] {
        pollSocketSyncInput(&found);
        return logged().find(one) != std::string::npos;
    })) << logged();
    // The peer is still heard.
    const std::string file = wireBytes("azimuth 45\n");
    ASSERT_TRUE(platformSocketSend(client_, file.data(), file.size()));
    EXPECT_TRUE(waitUntil([&] { return pollSocketSyncInput(&found) == 1 && mainAzimuth() == 45.0f; }));
    EXPECT_EQ(gSyncState, 1);
    closeLog();
    unsetenv("SV_LOGGING_FILE");
}

// The start folder is a group project folder (set-group-ID, 2775): both hand-over folders are
// made there for the user alone, a view goes to the peer, and no folder is left at the end.
TEST_F(SocketLinkTest, TheLinkWorksFromASetGroupIdProjectFolderAndLeavesNoFolder) {
    ASSERT_EQ(::chmod(".", 02775), 0);
    ASSERT_NO_FATAL_FAILURE(connectToPeer());
    for (const fs::path& folder : {fs::path(getSocketSyncInputDir()), fs::path(getSocketSyncOutputDir())}) {
        struct stat status;
        ASSERT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder << " is for the user alone";
    }
    peerConnection_ = platformTcpAccept(peerListen_, nullptr);
    ASSERT_GE(peerConnection_, 0);
    writeSocketSyncOutput();
    const std::vector<std::string> files = filesTheTestPeerReads();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("azimuth"), std::string::npos);
    disconnectSync();
    EXPECT_EQ(posted(), "Disconnection completed.");
    EXPECT_EQ(handOverFoldersLeft(), 0) << "no directory is left behind";
}

// Another user who may write the start folder renames the output folder away and puts a link
// to a folder of the user's at its name: the views are still made, renamed, read for the peer
// and removed in the folder the link made, through what it holds; nothing reaches the linked
// folder, the link goes on, and at the end what stands at the name is left as it is.
TEST_F(SocketLinkTest, TheOutputFolderIsWrittenReadAndEmptiedThroughWhatIsHeld) {
    const fs::path mine = fs::absolute("mine");
    fs::create_directories(mine);
    std::ofstream(mine / "notes.txt") << "the user's own\n";
    ASSERT_NO_FATAL_FAILURE(connectToPeer());
    peerConnection_ = platformTcpAccept(peerListen_, nullptr);
    ASSERT_GE(peerConnection_, 0);
    const fs::path output = getSocketSyncOutputDir(), away = fs::absolute("away");
    fs::rename(output, away);
    fs::create_directory_symlink(mine, output);

    for (int view = 0; view < 3; ++view) {
        writeSocketSyncOutput();
        const std::vector<std::string> files = filesTheTestPeerReads();
        ASSERT_EQ(files.size(), 1u) << "view " << view;
        EXPECT_NE(files[0].find("azimuth"), std::string::npos);
        EXPECT_TRUE(waitUntil([&] { return filesIn(away) == 0; })) << "a sent file is removed where it was made";
    }
    EXPECT_EQ(gSyncState, 1) << posted();
    std::vector<std::string> inMine;
    for (const auto& entry : fs::directory_iterator(mine)) inMine.push_back(entry.path().filename().string());
    EXPECT_EQ(inMine, std::vector<std::string>{"notes.txt"}) << "a view went into the linked folder";

    disconnectSync();
    EXPECT_TRUE(fs::is_symlink(output)) << "what stands at the folder's name is not the link's to remove";
    EXPECT_TRUE(fs::is_directory(away)) << "a folder renamed away is left where it was put";
    EXPECT_EQ(testsupport::readAll(mine / "notes.txt"), "the user's own\n");
}

// Another user who sees the viewer's process id takes every name the hand-over folders
// could once get (synci_<pid>, synci_<pid>_2 ... _99, the same for synco_) in the start
// folder both may write: the link is still set up, in folders of the user's alone, and
// what the other user left is neither read nor emptied.
TEST_F(SocketLinkTest, HandOverFolderNamesTakenBeforehandDoNotStopTheLink) {
    const std::string pid = std::to_string(platformProcessId());
    std::vector<std::string> taken;
    for (const char* stem : {"synci_", "synco_"})
        for (int n = 1; n < 100; ++n) taken.push_back(stem + pid + (n > 1 ? "_" + std::to_string(n) : ""));
    const auto takeNames = [&]() -> std::string {
        for (const std::string& name : taken)
            if (::mkdir(name.c_str(), 0755) != 0) return "cannot make " + name;
        std::ofstream(taken.front() + "/sv100001.vue") << "azimuth 10\n";
        return "";
    };
    if (geteuid() == 0) {
        ASSERT_EQ(::chmod(".", 01777), 0);
        ASSERT_EQ(testsupport::runAsOrdinaryUser({}, takeNames), "");
    } else {
        ASSERT_EQ(takeNames(), "");
    }
    initSyncSocket();
    ASSERT_EQ(gSyncState, 0) << posted();
    const fs::path input = getSocketSyncInputDir();
    const std::string name = input.filename().string();
    EXPECT_EQ(name.rfind("synci_" + pid + "_", 0), 0u) << name;
    EXPECT_EQ(std::count(taken.begin(), taken.end(), name), 0) << "a name of its own";
    struct stat status;
    ASSERT_EQ(::lstat(input.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_mode & 07777, 0700u) << "for the user alone";
    disconnectSocketSync();
    EXPECT_TRUE(fs::exists(taken.front() + "/sv100001.vue"));
    EXPECT_EQ(handOverFoldersLeft(), static_cast<int>(taken.size())) << "only the link's own folders go";
}

}  // namespace
