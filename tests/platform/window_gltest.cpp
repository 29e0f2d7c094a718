// Windows, GL contexts and the message queue of the platform layer, under a real X server.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "support/message_pump.h"
#include "support/xtest_driver.h"

namespace {

// Messages a procedure received, in order.
std::vector<PlatformMessage> gReceived;

// Keeps a copy of each message, in the order of the calls. It returns 0 for all of them, a close
// included, so what follows a message in these tests is the platform's own default.
int recordingProc(PlatformWindow, const PlatformMessage& message) {
    gReceived.push_back(message);
    return 0;
}

// Every window made here reports to the same recorder, so counts taken from it cover all windows
// of a test together. A failure comes back as nullptr, which the callers check before use.
PlatformWindow makeWindow(int x, int y, int width, int height) {
    PlatformWindowSpec request;
    request.title = "test window";
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.procedure = recordingProc;
    return platformCreateWindow(request);
}

// Takes queued messages until one of the type arrives (or a second passes).
bool takeUntil(int type, PlatformMessage& found) { return testsupport::takeMessageOfType(type, found); }

// Empties the queue so that a later search meets only what the test causes from then on. The loop
// ends because passing true takes each message off the queue.
void drain() {
    PlatformMessage message;
    while (platformPeekMessage(message, true)) {
    }
}

// Counts what the procedure was called with, not what waits in the queue; each match adds 1.
int countType(int type) {
    int count = 0;
    for (const PlatformMessage& message : gReceived) count += message.type == type;
    return count;
}

}  // namespace

// The recorder is a global shared by all tests, so it is cleared before each one. A failed
// assertion in SetUp keeps the test body from running, so no test works on an uninitialized
// platform. Tests make and destroy their own windows.
class PlatformWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platformInitialize()) << platformLastError();
        gReceived.clear();
    }
};

// Without a window manager's panels the work area is the whole screen, whatever its size.
TEST_F(PlatformWindowTest, ScreenHasTrueColourAndAWorkArea) {
    EXPECT_GE(platformScreenBitsPerPixel(), 16);
    testsupport::XTestDriver server;
    // The expected size is asked of the server through the test driver, so the platform's answer
    // is not compared with itself.
    ASSERT_TRUE(server.isOpen()) << server.error();
    int screenWidth = 0, screenHeight = 0;
    server.screenSize(screenWidth, screenHeight);
    ASSERT_GT(screenWidth, 0);
    // Starting at -1 shows that the zeros expected below were really written by the call.
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(platformGetWorkArea(x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
}

TEST_F(PlatformWindowTest, WindowLandsAtItsClientPositionAndGetsCreateThenDestroyOnce) {
    // Four different numbers, so that a swapped pair of coordinates or sizes would show.
    PlatformWindow window = makeWindow(10, 20, 320, 240);
    ASSERT_NE(window, nullptr) << platformLastError();
    // No message is taken from the queue before this check: the create message must have reached
    // the procedure by the time the window is returned.
    ASSERT_EQ(countType(kMsgCreate), 1);
    platformShowWindow(window);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(platformGetClientRect(window, x, y, width, height));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    platformDestroyWindow(window);
    // Destroying a window again must do nothing: the procedure still gets a single destroy
    // message, and the old handle is only recognised as no window.
    platformDestroyWindow(window);
    EXPECT_EQ(countType(kMsgDestroy), 1);
    EXPECT_FALSE(platformIsWindow(window));
}

TEST_F(PlatformWindowTest, ContextsShareDisplayListsAndHaveStencilAndDepth) {
    PlatformWindow first = makeWindow(0, 0, 64, 64);
    PlatformWindow second = makeWindow(100, 0, 64, 64);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PlatformGlContext firstContext = platformCreateGlContext(first, nullptr);
    ASSERT_NE(firstContext, nullptr) << platformLastError();
    // No call makes the context current first; the list calls rely on its creation having left it
    // current in this thread.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    // The second argument names the context to share with; nullptr above asked for one that shares
    // with none.
    PlatformGlContext secondContext = platformCreateGlContext(second, firstContext);
    ASSERT_NE(secondContext, nullptr) << platformLastError();
    ASSERT_TRUE(platformMakeCurrent(second, secondContext));
    EXPECT_EQ(platformCurrentContext(), secondContext);
    EXPECT_EQ(platformCurrentWindow(), second);
    EXPECT_TRUE(glIsList(list)) << "a list made in the first context exists in the second";
    // Starting from 0, a query that wrote nothing would fail the minimums below.
    GLint stencil = 0, depth = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_GE(stencil, 8);
    EXPECT_GE(depth, 24);
    EXPECT_TRUE(doubleBuffered);
    // Both contexts are deleted before the windows they were made for are destroyed.
    platformDeleteGlContext(secondContext);
    platformDeleteGlContext(firstContext);
    platformDestroyWindow(first);
    platformDestroyWindow(second);
}

// A window's swap handed to a thread of its own: the caller draws in another window
// meanwhile, the window's context can be made current and shared once the swap is done, and
// the screen shows the picture. Making the context current while the thread still held it
// would fail (a context is current in one thread at a time): the calls here must wait.
TEST_F(PlatformWindowTest, ABackgroundSwapShowsThePictureAndTheContextComesBackAfterIt) {
    testsupport::XTestDriver screen;
    ASSERT_TRUE(screen.isOpen()) << screen.error();
    // The windows do not overlap: the first covers x from 0 to 199, the others start at 300 and
    // 400. Reading the screen at 0, 0 over 200 by 150 therefore gives the first window's pixels
    // alone.
    PlatformWindow first = makeWindow(0, 0, 200, 150);
    PlatformWindow second = makeWindow(300, 0, 64, 64);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    platformShowWindow(first);
    platformShowWindow(second);
    PlatformGlContext firstContext = platformCreateGlContext(first, nullptr);
    ASSERT_NE(firstContext, nullptr) << platformLastError();
    PlatformGlContext secondContext = platformCreateGlContext(second, firstContext);
    ASSERT_NE(secondContext, nullptr) << platformLastError();
    // Each round: red, green, blue pictures of the first window, each swapped in the
    // background while the second window's context is current here.
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The same three colours as the screen gives them back, red in the high byte, green in the
    // middle and blue in the low one; both tables are indexed by the round.
    const unsigned expected[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int round = 0; round < 3; ++round) {
        // The picture goes to the back buffer and is not yet on the screen; only the background
        // swap below brings it there.
        ASSERT_TRUE(platformMakeCurrent(first, firstContext)) << platformLastError();
        glClearColor(colours[round][0], colours[round][1], colours[round][2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Making the other context current releases the first one from this thread; the swapping
        // thread could not take it otherwise.
        ASSERT_TRUE(platformMakeCurrent(second, secondContext)) << platformLastError();
        platformSwapWindowInBackground(first, firstContext);
        // White is drawn while the swap may still be running. It must land in the second window,
        // so the swap may not disturb which context is current here.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        platformSwapWindow(second);
        // One round is enough for this case, and the rounds before and after it show the plain
        // path. The context is asked for with no wait in between, so its creation may meet a swap
        // still going on.
        if (round == 1) {
            // Sharing makes the shared context current for a moment.
            PlatformWindow third = makeWindow(400, 0, 32, 32);
            ASSERT_NE(third, nullptr);
            PlatformGlContext thirdContext = platformCreateGlContext(third, firstContext);
            EXPECT_NE(thirdContext, nullptr) << platformLastError();
            platformDeleteGlContext(thirdContext);
            platformDestroyWindow(third);
        }
        // Once current again the swap is over: what is drawn now stays in the back buffer.
        ASSERT_TRUE(platformMakeCurrent(first, firstContext)) << platformLastError() << " (round " << round << ")";
        // This white is never swapped. If the earlier swap were still to come, it could bring
        // white to the screen in place of the round's colour.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Has the white drawing completed before the screen is read, so that a late effect of it
        // could not be missed.
        glFinish();
        int shown = 0;
        // Every one of the 30000 pixels must have the round's colour; a picture left from the
        // round before would give a count of 0.
        for (unsigned pixel : screen.readScreen(0, 0, 200, 150)) shown += pixel == expected[round];
        EXPECT_EQ(shown, 200 * 150) << "round " << round;
    }
    platformDeleteGlContext(secondContext);
    platformDeleteGlContext(firstContext);
    platformDestroyWindow(first);
    platformDestroyWindow(second);
}

TEST_F(PlatformWindowTest, KeysBecomeVirtualKeysWithTheirCharactersAndPrintScreenOnlyReleases) {
    PlatformWindow window = makeWindow(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    platformShowWindow(window);
    // Showing a window queues messages of its own; they are dropped so that the key's messages
    // come next.
    drain();
    ASSERT_TRUE(platformInjectKey(window, 'Q', true));
    PlatformMessage message;
    ASSERT_TRUE(takeUntil(kMsgKeyDown, message));
    EXPECT_EQ(message.key, 'Q');
    EXPECT_EQ(message.window, window);
    // The queue is read directly here, not searched, so the character must be the very next
    // message. The key is named by its capital letter, while the character is small because no
    // shift was pressed.
    ASSERT_TRUE(platformPeekMessage(message, true));
    EXPECT_EQ(message.type, kMsgChar) << "the character follows its key-down";
    EXPECT_EQ(message.character, 'q');

    ASSERT_TRUE(platformInjectKey(window, kVkReturn, true));
    ASSERT_TRUE(takeUntil(kMsgKeyDown, message));
    EXPECT_TRUE(platformRemoveCharMessage(window)) << "Return types carriage return";
    // The second call finds nothing: one press leaves a single character message to remove.
    EXPECT_FALSE(platformRemoveCharMessage(window));

    ASSERT_TRUE(platformInjectKey(window, kVkSnapshot, true));
    ASSERT_TRUE(platformInjectKey(window, kVkSnapshot, false));
    ASSERT_TRUE(takeUntil(kMsgKeyUp, message));
    EXPECT_EQ(message.key, kVkSnapshot);
    drain();

    ASSERT_TRUE(platformInjectKey(window, kVkF10, true));
    // The search is for the system type, as F10 does not arrive as an ordinary key-down.
    ASSERT_TRUE(takeUntil(kMsgSysKeyDown, message));
    EXPECT_EQ(message.key, kVkF10) << "F10 is a system key";
    drain();
    platformDestroyWindow(window);
}

TEST_F(PlatformWindowTest, ButtonsCarryClientAndScreenPositions) {
    PlatformWindow window = makeWindow(30, 40, 200, 150);
    ASSERT_NE(window, nullptr);
    platformShowWindow(window);
    drain();
    // The position given is inside the client area. The window's client area starts at 30, 40, so
    // the screen position expected is 30 + 5 = 35 and 40 + 7 = 47.
    platformInjectButton(window, 3, true, 5, 7);
    PlatformMessage message;
    ASSERT_TRUE(takeUntil(kMsgButtonDown, message));
    EXPECT_EQ(message.button, 3);
    EXPECT_EQ(message.x, 5);
    EXPECT_EQ(message.y, 7);
    EXPECT_EQ(message.screenX, 35);
    EXPECT_EQ(message.screenY, 47);
    // A release with no press before it is still delivered, with its own button number.
    platformInjectButton(window, 2, false, 1, 1);
    ASSERT_TRUE(takeUntil(kMsgButtonUp, message));
    EXPECT_EQ(message.button, 2);
    platformDestroyWindow(window);
}

TEST_F(PlatformWindowTest, UserCloseDestroysByDefaultAndPaintComesWhenIdle) {
    PlatformWindow window = makeWindow(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    platformShowWindow(window);
    PlatformMessage message;
    ASSERT_TRUE(takeUntil(kMsgPaint, message)) << "a shown window is painted";
    EXPECT_EQ(message.window, window);
    // The first paint has been taken by now, so the next one found comes from this call.
    platformInvalidateWindow(window);
    ASSERT_TRUE(takeUntil(kMsgPaint, message)) << "an invalidated window is painted again";
    // Forgets the messages of creating and showing, so the counts below cover the closing alone.
    gReceived.clear();
    platformInjectClose(window);
    // Allows the close up to 200 ms to arrive before the queue is emptied. The recorder does
    // nothing on a close, so the destroy counted below is the default action, and the test needs
    // no destroy call of its own.
    platformWaitMessage(200);
    drain();
    EXPECT_EQ(countType(kMsgClose), 1);
    EXPECT_EQ(countType(kMsgDestroy), 1);
    EXPECT_FALSE(platformIsWindow(window));
}

TEST_F(PlatformWindowTest, AnotherThreadWakesTheQueue) {
    // A message left in the queue could end the wait below before the other thread has done
    // anything.
    drain();
    std::thread waker([] {
        // The delay gives the main thread time to be waiting already when the wake comes.
        platformSleepMilliseconds(50);
        platformWakeMainQueue();
    });
    unsigned long long start = platformMilliseconds();
    bool woken = platformWaitMessage(3000);
    // Joined before the assertion: a failed one returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    waker.join();
    ASSERT_TRUE(woken);
    // Well below the 3000 ms limit of the wait, so a wait that merely ran out cannot pass for a
    // wake.
    EXPECT_LT(platformMilliseconds() - start, 2000u);
    PlatformMessage message;
    // The wake is also a message in the queue, and with the queue emptied at the start it must be
    // the first one found.
    ASSERT_TRUE(platformPeekMessage(message, true));
    EXPECT_EQ(message.type, kMsgWake);
}
