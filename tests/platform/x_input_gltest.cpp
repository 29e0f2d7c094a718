// The platform layer under a real user at the X server (the XTest driver): the pointer the
// layer keeps while buttons are held, warps, and windows that another program destroys.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/window.h"
#include "support/message_pump.h"
#include "support/xtest_driver.h"

namespace {

struct Received {
    PlatformWindow window;
    int type;
};
std::vector<Received> gReceived;
int gCloseAnswer = 0;

int recordingProc(PlatformWindow window, const PlatformMessage& message) {
    gReceived.push_back({window, message.type});
    return message.type == kMsgClose ? gCloseAnswer : 0;
}

struct LogLine {
    std::string text;
    bool expected;
};
std::vector<LogLine> gLog;
void recordLog(const char* line, bool expected) { gLog.push_back({line, expected}); }

int countOf(PlatformWindow window, int type) {
    int count = 0;
    for (const Received& received : gReceived) count += received.window == window && received.type == type;
    return count;
}

bool takeUntil(int type, PlatformMessage& found) { return testsupport::takeMessageOfType(type, found, 3000); }

// Pumps the queue until the condition holds or timeoutMs passes.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
    unsigned long long start = platformMilliseconds();
    while (!condition()) {
        if (platformMilliseconds() - start > static_cast<unsigned long long>(timeoutMs)) return false;
        PlatformMessage message;
        if (platformWaitMessage(20) && platformPeekMessage(message, true)) platformDispatchMessage(message);
    }
    return true;
}

}  // namespace

class XInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platformInitialize()) << platformLastError();
        ASSERT_TRUE(user.isOpen()) << user.error();
        gReceived.clear();
        gLog.clear();
        gCloseAnswer = 0;
        platformSetLogSink(recordLog);
    }
    void TearDown() override {
        for (PlatformWindow window : windows) platformDestroyWindow(window);
        PlatformMessage message;
        while (platformPeekMessage(message, true)) {
        }
        platformSetLogSink(nullptr);
    }

    // A shown window with a GL context, at x, y (top-down), its title unique to the test.
    PlatformWindow open(const std::string& title, int x, int y, int width, int height) {
        PlatformWindowSpec request;
        request.title = title;
        request.x = x;
        request.y = y;
        request.width = width;
        request.height = height;
        request.procedure = recordingProc;
        PlatformWindow window = platformCreateWindow(request);
        EXPECT_NE(window, nullptr) << platformLastError();
        if (window == nullptr) return nullptr;
        windows.push_back(window);
        contexts.push_back(platformCreateGlContext(window, nullptr));
        platformShowWindow(window);
        EXPECT_NE(0u, user.waitForWindow(title, 3000)) << title << " is not on the server";
        pumpUntil([] { return false; }, 100);
        return window;
    }

    testsupport::XTestDriver user;
    std::vector<PlatformWindow> windows;
    std::vector<PlatformGlContext> contexts;
};

// ---- the pointer ---------------------------------------------------------------------------

TEST_F(XInputTest, HeldButtonPointerFollowsTheMessagesTakenNotTheServer) {
    open("pointer window", 100, 100, 400, 300);
    user.moveTo(200, 200);
    user.press(1);
    user.moveTo(260, 230);
    user.moveTo(330, 250);
    user.release(1);
    // Everything has reached the server; the program reads its messages only now.
    int x = 0, y = 0;
    PlatformMessage message;
    ASSERT_TRUE(takeUntil(kMsgButtonDown, message));
    platformGetCursorPosition(x, y);
    EXPECT_EQ(200, x) << "the press was at 200,200; the server already has the pointer at 330,250";
    EXPECT_EQ(200, y);
    ASSERT_TRUE(takeUntil(kMsgMouseMove, message));
    platformGetCursorPosition(x, y);
    EXPECT_EQ(message.screenX, x);
    EXPECT_EQ(message.screenY, y);
    EXPECT_GT(x, 200) << "the motion moved the pointer";
    ASSERT_TRUE(takeUntil(kMsgButtonUp, message));
    platformGetCursorPosition(x, y);
    EXPECT_EQ(330, x);
    EXPECT_EQ(250, y);
}

TEST_F(XInputTest, WarpSetsThePositionExactlyAndOutsideTheServerIsAsked) {
    open("warp window", 100, 100, 400, 300);
    platformWarpCursor(150, 160);
    int x = 0, y = 0;
    platformGetCursorPosition(x, y);
    EXPECT_EQ(150, x);
    EXPECT_EQ(160, y);
    pumpUntil([] { return false; }, 100);
    platformGetCursorPosition(x, y);
    EXPECT_EQ(150, x) << "the warp's own motion does not move it elsewhere";
    EXPECT_EQ(160, y);

    // No button held and the pointer out of every window: the server's position counts.
    user.moveTo(900, 800);
    EXPECT_TRUE(pumpUntil([&] {
        platformGetCursorPosition(x, y);
        return x == 900 && y == 800;
    })) << "pointer at " << x << "," << y;
}

TEST_F(XInputTest, InjectedButtonsLeaveThePointerAlone) {
    PlatformWindow window = open("injected window", 100, 100, 400, 300);
    platformWarpCursor(300, 300);
    platformInjectButton(window, 1, true, 0, 0);
    PlatformMessage message;
    ASSERT_TRUE(takeUntil(kMsgButtonDown, message));
    int x = 0, y = 0;
    platformGetCursorPosition(x, y);
    EXPECT_EQ(300, x);
    EXPECT_EQ(300, y);
    platformInjectButton(window, 1, false, 0, 0);
    ASSERT_TRUE(takeUntil(kMsgButtonUp, message));
}

// ---- presses and their releases ----------------------------------------------------------

namespace {

struct ButtonNote {
    int type, button, screenX, screenY;
    PlatformWindow window;
};

// Takes the messages while the user thread acts, noting the button messages; onRelease runs
// at each release taken (as the loop of a drag ends there).
std::vector<ButtonNote> takeButtonsWhile(testsupport::UserThread& user, const std::function<bool()>& done,
                                         const std::function<void()>& onRelease = {}) {
    std::vector<ButtonNote> notes;
    const unsigned long long start = platformMilliseconds();
    while (!done() && platformMilliseconds() - start < 10000) {
        PlatformMessage message;
        if (!platformWaitMessage(10) || !platformPeekMessage(message, true)) continue;
        if (message.type == kMsgButtonDown || message.type == kMsgButtonUp) {
            notes.push_back({message.type, message.button, message.screenX, message.screenY, message.window});
            if (message.type == kMsgButtonUp && onRelease) onRelease();
        }
        platformDispatchMessage(message);
    }
    user.join();
    return notes;
}

}  // namespace

// A drag that leaves the window, comes back over it or over another window of the program,
// and leaves again: its release over no window ends the press, in the window of the press,
// where the button went up. The program takes its messages while the pointer moves, as a
// user's program does between the steps of a hand.
TEST_F(XInputTest, AReleaseOverNoWindowEndsThePressAfterThePointerCameBack) {
    PlatformWindow window = open("dragged window", 100, 100, 400, 300);
    open("other window", 520, 100, 200, 300);
    struct Case {
        const char* path;
        int button;
        std::vector<std::pair<int, int>> steps;  // screen pixels; the last is the release
    };
    const Case cases[] = {
        {"out, back, out", 1, {{300, 450}, {250, 250}, {300, 500}, {320, 560}}},
        {"over the other window, back, out", 1, {{600, 200}, {250, 250}, {600, 250}, {320, 560}}},
        {"right button: out, back, out", 3, {{300, 450}, {250, 250}, {300, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::atomic<bool> finished{false};
        std::atomic<bool> releaseTaken{false};
        bool grabbedAfterRelease = true;
        testsupport::UserThread script([&] {
            user.moveTo(200, 200);
            testsupport::XTestDriver::pause(100);
            user.press(c.button);
            for (const auto& [x, y] : c.steps) {
                testsupport::XTestDriver::pause(150);
                user.moveTo(x, y);
            }
            testsupport::XTestDriver::pause(150);
            user.release(c.button);
            // Once the program has taken the release, nothing of it holds the pointer: another
            // program's press goes to that program.
            testsupport::waitUntil([&] { return releaseTaken.load(); }, 3000);
            grabbedAfterRelease = !testsupport::waitUntil([&] { return !user.pointerGrabbedByAnother(); }, 2000);
            finished = true;
        });
        const std::vector<ButtonNote> notes =
            takeButtonsWhile(script, [&] { return finished.load(); }, [&] { releaseTaken = true; });
        EXPECT_FALSE(grabbedAfterRelease) << "the pointer is let go after the release";
        ASSERT_EQ(2u, notes.size()) << "a press and its release";
        EXPECT_EQ(kMsgButtonDown, notes[0].type);
        EXPECT_EQ(kMsgButtonUp, notes[1].type) << "the release reached the program";
        EXPECT_EQ(c.button, notes[1].button);
        EXPECT_EQ(window, notes[1].window) << "the release ends the press in its window";
        EXPECT_EQ(c.steps.back().first, notes[1].screenX);
        EXPECT_EQ(c.steps.back().second, notes[1].screenY);
        int x = 0, y = 0;
        platformGetCursorPosition(x, y);
        EXPECT_EQ(c.steps.back().first, x) << "no button is held: the pointer is the server's";
    }
}

// A press of the button just let go over no window while the pointer was held for a list
// (whose grab gives the program the release there) is a press like any other: the first one
// after it counts.
TEST_F(XInputTest, ThePressAfterAReleaseOverNoWindowCounts) {
    PlatformWindow window = open("grabbing window", 100, 100, 400, 300);
    std::atomic<bool> finished{false};
    std::atomic<int> releases{0};
    bool grabbedAfterRelease = true;
    ASSERT_TRUE(platformGrabPointer(window));
    testsupport::UserThread script([&] {
        user.moveTo(200, 200);
        testsupport::XTestDriver::pause(100);
        user.press(2);
        testsupport::XTestDriver::pause(150);
        user.moveTo(300, 560);
        testsupport::XTestDriver::pause(150);
        user.release(2);
        testsupport::XTestDriver::pause(300);
        user.moveTo(250, 250);
        testsupport::XTestDriver::pause(100);
        user.press(2);
        testsupport::XTestDriver::pause(100);
        user.release(2);
        // The list let the pointer go at the first release; at the second nothing holds it.
        testsupport::waitUntil([&] { return releases.load() == 2; }, 3000);
        grabbedAfterRelease = !testsupport::waitUntil([&] { return !user.pointerGrabbedByAnother(); }, 2000);
        // Away from where the next tests open their windows.
        user.moveTo(900, 700);
        finished = true;
    });
    const std::vector<ButtonNote> notes =
        takeButtonsWhile(script, [&] { return finished.load(); }, [&] {
            // The first drag's loop ends at its release and lets the pointer go.
            if (++releases == 1) platformReleasePointer();
        });
    platformReleasePointer();
    EXPECT_FALSE(grabbedAfterRelease) << "the pointer is let go after the last release";
    ASSERT_EQ(4u, notes.size()) << "two presses and their releases";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i % 2 == 0 ? kMsgButtonDown : kMsgButtonUp, notes[i].type) << i;
        EXPECT_EQ(2, notes[i].button) << i;
        EXPECT_EQ(window, notes[i].window) << i;
    }
    EXPECT_EQ(250, notes[2].screenX) << "the second press, where it was made";
}

// ---- windows destroyed by another program ----------------------------------------------------

TEST_F(XInputTest, WindowDestroyedFromOutsideGetsCloseAndDestroyOnce) {
    gCloseAnswer = 1;  // the procedure keeps the window on a close: it goes all the same
    PlatformWindow doomed = open("doomed window", 100, 100, 300, 200);
    PlatformWindow other = open("other window", 500, 100, 300, 200);
    unsigned long id = user.findWindow("doomed window");
    ASSERT_NE(0u, id);
    ASSERT_TRUE(user.destroyWindow(id));
    EXPECT_TRUE(pumpUntil([&] { return countOf(doomed, kMsgDestroy) > 0; })) << "no destroy reached the procedure";
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(1, countOf(doomed, kMsgClose));
    EXPECT_EQ(1, countOf(doomed, kMsgDestroy));
    EXPECT_FALSE(platformIsWindow(doomed));
    EXPECT_TRUE(platformIsWindow(other));
    EXPECT_EQ(0, countOf(other, kMsgClose));
    for (const LogLine& line : gLog) EXPECT_TRUE(line.expected) << "unexpected: " << line.text;
    ASSERT_FALSE(gLog.empty());
    EXPECT_NE(std::string::npos, gLog.front().text.find("destroyed by another program")) << gLog.front().text;

    // The survivor still draws.
    ASSERT_TRUE(platformMakeCurrent(other, contexts[1]));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platformSwapWindow(other);
}

TEST_F(XInputTest, DrawingIntoAWindowGoneFromOutsideIsAnErrorLoggedNotAnEnd) {
    PlatformWindow doomed = open("drawn window", 100, 100, 300, 200);
    unsigned long id = user.findWindow("drawn window");
    ASSERT_NE(0u, id);
    ASSERT_TRUE(user.destroyWindow(id));
    // The program has not read its events: it still takes the window for live and uses it.
    platformSetWindowTitle(doomed, "renamed");
    ASSERT_TRUE(platformMakeCurrent(doomed, contexts[0]));
    glClear(GL_COLOR_BUFFER_BIT);
    platformSwapWindow(doomed);
    EXPECT_TRUE(pumpUntil([&] { return countOf(doomed, kMsgDestroy) > 0; }));
    EXPECT_EQ(1, countOf(doomed, kMsgClose));
    bool sawXError = false;
    for (const LogLine& line : gLog) {
        EXPECT_TRUE(line.expected) << "unexpected: " << line.text;
        sawXError = sawXError || line.text.rfind("X error: ", 0) == 0;
    }
    EXPECT_TRUE(sawXError) << "the failed requests are logged";
}
