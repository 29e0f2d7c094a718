// The viewer's windows under Xvfb with fixed geometry: placement, the event getters with
// injected input, the two-button chord, the cursor, clones, and closing windows.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/events.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"
#include "support/gl_window_fixture.h"

namespace {

// Takes events from the main getter until one with a non-zero code arrives.
InputEvent nextCodedEvent() {
    // The getter fills x, y, code and pressed through the pointers and returns the window. Code 0
    // means that nothing usable came, so the loop asks again. It has no time limit: inject a key
    // or button before calling it.
    InputEvent event;
    do {
        event.window = getInputEvent(&event.x, &event.y, &event.code, &event.pressed);
    } while (event.code == 0);
    return event;
}

}  // namespace

// The fixture opens both windows at fixed places, so the tests can use plain numbers: the main
// window's client area spans x 10 to 810 and rows 20 to 620, the menu window's x 900 to 1200 and
// rows 0 to 900.
class ViewerWindows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        // This is a global that the chord test switches on, so each test starts with it off.
        gTwoButtonMouse = 0;
        main = getWindowHandle(kMainWindowId);
        menu = getWindowHandle(kMenuWindowId);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(menu, nullptr);
        // Messages left over from opening the windows would otherwise be read as the first events
        // of a test.
        drain();
    }

    void TearDown() override {
        testsupport::closeViewerWindows();
    }

    static void drain() { testsupport::drainMessages(); }

    PlatformWindow main = nullptr;
    PlatformWindow menu = nullptr;
};

TEST_F(ViewerWindows, WindowsLandAtTheirGeometry) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(platformGetClientRect(main, x, y, width, height));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20) << "the client's top-left corner is 20 pixels below the screen's top";
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    const WindowRecord& record = gWindowRecords[0];
    EXPECT_EQ(record.x, 10);
    // The lower edge lies 20 + 600 = 620 rows below the top, so the stored y is 404 on a work area
    // 1024 high.
    EXPECT_EQ(record.y, gWorkAreaHeight - 620) << "the record keeps y counted up";
    EXPECT_EQ(record.id, 2);
    EXPECT_EQ(gMainWindowCreation.dx, 0);
    EXPECT_EQ(gMainWindowCreation.dy, 0);
    ASSERT_TRUE(platformGetClientRect(menu, x, y, width, height));
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(gMenuWindowGeometry.width, 300);
    EXPECT_EQ(gMenuWindowGeometry.height, 900);
    // The menu window starts at row 0 and is 900 high, which puts its lower edge at 124 on a work
    // area 1024 high.
    EXPECT_EQ(gMenuWindowGeometry.y, gWorkAreaHeight - 900);
    EXPECT_EQ(platformWindowTitle(main), "3D Ivevuz:  8.0, " + gIdentity.buildDate);
    EXPECT_EQ(platformWindowTitle(menu), "Viewer menu");
}

TEST_F(ViewerWindows, KeysComeOutWithCodesPressedFlagsAndNoStrayCharacter) {
    ASSERT_TRUE(platformInjectKey(main, 'A', true));
    InputEvent event = nextCodedEvent();
    EXPECT_EQ(event.window, main);
    EXPECT_EQ(event.code, 'A');
    EXPECT_EQ(event.pressed, 1);
    // Taking an event also records which window it came from; this getter returns that window's
    // id, not its handle.
    EXPECT_EQ(getEventWindow(), kMainWindowId);
    // The key's own character was taken with it: the next character is the one typed next.
    platformInjectText(main, "z");
    int character = 0, got = 0;
    // If the character belonging to the A press were still queued, it would come out here before
    // the z.
    waitForChar(&character, &got);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(character, 'z');

    ASSERT_TRUE(platformInjectKey(main, 'A', false));
    event = nextCodedEvent();
    EXPECT_EQ(event.code, 'A');
    EXPECT_EQ(event.pressed, 0);

    ASSERT_TRUE(platformInjectKey(menu, kVkSnapshot, true));
    ASSERT_TRUE(platformInjectKey(menu, kVkSnapshot, false));
    // The B is a marker behind the Print Screen pair. Had press and release each given an event,
    // the second would arrive before the B.
    ASSERT_TRUE(platformInjectKey(menu, 'B', true));
    event = nextCodedEvent();
    EXPECT_EQ(event.code, kVkSnapshot);
    EXPECT_EQ(event.pressed, 1) << "Print Screen comes as one pressed event";
    EXPECT_EQ(getEventWindow(), kMenuWindowId);
    event = nextCodedEvent();
    EXPECT_EQ(event.code, 'B') << "and only one";

    ASSERT_TRUE(platformInjectKey(main, 'C', true));
    // The poll returns the code but leaves the event queued, so the getter below still delivers
    // the C. Once it is taken, the poll gives 0.
    EXPECT_EQ(pollInputEvent(), 'C') << "a waiting key is seen without being taken";
    event = nextCodedEvent();
    EXPECT_EQ(event.code, 'C');
    EXPECT_EQ(pollInputEvent(), 0);
}

TEST_F(ViewerWindows, ButtonsComeOutWithScreenPositionCountedUp) {
    struct Case {
        int button, code;
    };
    // Buttons give negative codes and keys positive ones, so both can share the one code field.
    for (Case c : {Case{1, -1}, Case{2, -2}, Case{3, -3}, Case{4, -4}}) {
        platformInjectButton(main, c.button, true, 5, 7);
        InputEvent event = nextCodedEvent();
        EXPECT_EQ(event.window, main);
        EXPECT_EQ(event.code, c.code) << "button " << c.button;
        EXPECT_EQ(event.pressed, 1);
        // The event position is the client origin plus the injected offset: 10 + 5 = 15 across and
        // 20 + 7 = 27 rows down, then counted up from the bottom. The release at 6, 8 gives 16 and
        // 28 in the same way.
        EXPECT_EQ(event.x, 15);
        EXPECT_EQ(event.y, gWorkAreaHeight - 27) << "y counted up from the bottom of the work area";
        platformInjectButton(main, c.button, false, 6, 8);
        event = nextCodedEvent();
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.pressed, 0);
        EXPECT_EQ(event.x, 16);
        EXPECT_EQ(event.y, gWorkAreaHeight - 28);
    }
    EXPECT_EQ(gWindowRecords[0].x, 10) << "the press stored the window's origin";
    EXPECT_EQ(gWindowRecords[0].y, gWorkAreaHeight - 620);
}

TEST_F(ViewerWindows, TwoButtonChordGivesMiddle) {
    int x = 0, y = 0, code = 0, pressed = 0;
    gTwoButtonMouse = 1;
    platformInjectButton(main, 1, true, 1, 1);
    platformInjectButton(main, 3, true, 1, 1);
    platformInjectButton(main, 1, false, 1, 1);
    platformInjectButton(main, 3, false, 1, 1);
    // The key waits behind the four button messages. It is the next coded event only if the chord
    // used up both presses and both releases.
    platformInjectKey(main, 'D', true);
    // The click getter can come back with code 0 when it has no click to report, so it is called
    // until a code is set.
    do getClickEvent(&x, &y, &code, &pressed);
    while (code == 0);
    EXPECT_EQ(code, -2) << "left and right together are the middle button";
    EXPECT_EQ(pressed, 1);
    InputEvent after = nextCodedEvent();
    EXPECT_EQ(after.code, 'D') << "both releases were taken by the chord";

    // Two-button mode is still on here: a right press followed by its own release must not be
    // taken for half of a chord.
    platformInjectButton(main, 3, true, 1, 1);
    platformInjectButton(main, 3, false, 1, 1);
    do getClickEvent(&x, &y, &code, &pressed);
    while (code == 0);
    EXPECT_EQ(code, -3) << "a lone right press stays right";

    // With the mode off, the same two buttons go down together, and the first press is reported as
    // itself, -1.
    gTwoButtonMouse = 0;
    platformInjectButton(main, 1, true, 1, 1);
    platformInjectButton(main, 3, true, 1, 1);
    platformInjectButton(main, 3, false, 1, 1);
    platformInjectButton(main, 1, false, 1, 1);
    do getClickEvent(&x, &y, &code, &pressed);
    while (code == 0);
    EXPECT_EQ(code, -1) << "without two-button mode there is no chord";
}

TEST_F(ViewerWindows, CursorPositionsAndVirtualUnits) {
    // Other tests on the same X server may move the one pointer: warp until it stays put.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The first argument picks the axis, 0 for x and 1 for y, and the last is the position,
        // with y counted up. Both axes are read back before the loop stops.
        warpCursor(0, 0, 410);
        warpCursor(1, 0, gWorkAreaHeight - 320);
        if (getCursorPosition(0) == 410 && getCursorPosition(1) == gWorkAreaHeight - 320) break;
    }
    EXPECT_EQ(getCursorPosition(0), 410);
    EXPECT_EQ(getCursorPosition(1), gWorkAreaHeight - 320);
    // Over the main model window (x 10..810, y up 404..1004 on a 1024 high screen).
    EXPECT_EQ(getCursorVirtualPosition(0), static_cast<int>(400.0f / 800.0f * 970.0f));
    // The menu window's vertical span (y up from 124 to 1024) is looked at first.
    int yUp = gWorkAreaHeight - 320;
    // On a work area 1024 high, yUp is 704, which is 580 above the menu window's lower edge at
    // 124. 580 / 900 * 1024 is 659.9, cut to 659.
    EXPECT_EQ(getCursorVirtualPosition(1),
              static_cast<int>(static_cast<float>(yUp - gMenuWindowGeometry.y) / 900.0f * 1024.0f));
    // Below both windows (on a screen lower than the menu window's 900 rows nothing is).
    const int below = std::min(gMenuWindowGeometry.y, getWindowRecord(kMainWindowId)->y) - 24;
    if (below > 0) {
        warpCursor(1, 0, below);
        EXPECT_EQ(getCursorVirtualPosition(1), below) << "below both windows the raw value";
    }
    warpCursor(0, 0, 1050);
    // Pixel 1050 is 150 into the 300 wide menu window, whose 310 virtual units follow the model
    // window's 970: 970 + 155 = 1125.
    EXPECT_EQ(getCursorVirtualPosition(0), 970 + static_cast<int>(150.0f / 300.0f * 310.0f)) << "over the menu window";
    // Pixel 5 lies left of the main window's edge at 10 and outside the menu window as well.
    warpCursor(0, 0, 5);
    EXPECT_EQ(getCursorVirtualPosition(0), 5) << "outside every span the raw value";
    setCursorShape(22);
    EXPECT_EQ(getCursorShape(), 22);
    setCursorShape(99);
    EXPECT_EQ(getCursorShape(), 99) << "every number is remembered";
}

// The main window placed at another size gives image output that size, the whole window;
// the view reset of a new model puts OUTPUT's choices back: the whole image, to a file, not
// to the printer.
TEST_F(ViewerWindows, PlacingTheMainWindowAndTheViewResetSetTheOutputArea) {
    // Set beforehand so that the 0 expected below can only come from placing the window.
    gOutputSettings.partial = 1;
    WindowRecord& record = *getWindowRecord(kMainWindowId);
    record.width = 640;
    record.height = 480;
    gDeferredMode = 1;
    placeMainWindow();
    // The flag is global, so it goes back to 0 right after the one call that needs it.
    gDeferredMode = 0;
    drain();
    EXPECT_EQ(gOutputSettings.partial, 0);
    // The area holds two x bounds and then two y bounds. Their differences are the full 640 and
    // 480, so the upper bounds are exclusive.
    EXPECT_EQ(gOutputSettings.area[1] - gOutputSettings.area[0], 640);
    EXPECT_EQ(gOutputSettings.area[3] - gOutputSettings.area[2], 480);

    // All three settings start at the opposite of what the reset must leave, so a setting it
    // skipped would show.
    gOutputSettings.partial = 1;
    gOutputSettings.toFile = 0;
    gOutputSettings.toPrinter = 1;
    resetViewState(0);
    EXPECT_EQ(gOutputSettings.partial, 0);
    EXPECT_EQ(gOutputSettings.toFile, 1);
    EXPECT_EQ(gOutputSettings.toPrinter, 0);
}

TEST_F(ViewerWindows, ClosingTheFirstOfTwoClonesKeepsTheSecondWorking) {
    WindowRecord* first = createCloneWindow();
    // Each clone takes four slots. The first has base slot 13, id 15 and overlay slot 16; the
    // second lies four higher, hence id 19.
    ASSERT_EQ(first->id, 15);
    WindowRecord* second = createCloneWindow();
    ASSERT_EQ(second->id, 19);
    // The azimuth marks the second clone's record, to recognise it after it has moved.
    second->azimuth = 200.0f;
    PlatformWindow firstHandle = getWindowHandle(15);
    PlatformWindow secondHandle = getWindowHandle(19);
    ASSERT_NE(firstHandle, nullptr);
    ASSERT_NE(secondHandle, nullptr);
    EXPECT_EQ(gWindowSlots.size(), static_cast<size_t>(kFixedSlotCount + 8));
    EXPECT_EQ(platformWindowTitle(secondHandle), "Quarry:Cloned Viewer");

    // Removing the first clone moves the second one's record and slots down by four. Id 15
    // therefore stays valid but now names the other window, and an id kept from before the close
    // would be out of date.
    closeWindow(15);
    EXPECT_FALSE(platformIsWindow(firstHandle));
    ASSERT_EQ(gCloneWindowCount, 1);
    EXPECT_EQ(gWindowSlots.size(), static_cast<size_t>(kFixedSlotCount + 4));
    const WindowRecord& moved = gWindowRecords[2];
    EXPECT_EQ(moved.id, 15);
    EXPECT_EQ(moved.baseSlot, 13);
    EXPECT_EQ(moved.overlaySlot, 16);
    EXPECT_FLOAT_EQ(moved.azimuth, 200.0f);
    EXPECT_EQ(getWindowHandle(15), secondHandle) << "the handle moved to slot 15";
    EXPECT_EQ(getWindowIdOfHandle(secondHandle), 15);

    // Its context still draws.
    makeWindowCurrent(15);
    glViewport(0, 0, moved.width, moved.height);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    // Its messages follow it: a key in it names it as the event window, and the Exit
    // element then closes only that clone.
    ASSERT_TRUE(platformInjectKey(secondHandle, kVkEscape, true));
    InputEvent event = nextCodedEvent();
    EXPECT_EQ(event.window, secondHandle);
    EXPECT_EQ(getEventWindow(), 15);
    closeCurrentWindow();
    EXPECT_EQ(gCloneWindowCount, 0);
    EXPECT_FALSE(platformIsWindow(secondHandle));
    EXPECT_FALSE(isExitingProgram()) << "closing a clone does not end the program";
    EXPECT_TRUE(platformIsWindow(main));
}

TEST_F(ViewerWindows, ClosingTheMenuWindowEndsTheProgramWithStatusZero) {
    platformInjectClose(menu);
    // The status starts at -1, so a run in which the program end is not reached differs from
    // status 0.
    int status = -1;
    // In the tests the program's exit arrives as an ExitCalled exception thrown out of the message
    // handling. The loop is bounded at 50 waits so that a close request without effect fails the
    // test and does not hang it.
    try {
        for (int i = 0; i < 50 && status < 0; ++i) {
            platformWaitMessage(20);
            pollInputEvent();
        }
    } catch (const testsupport::ExitCalled& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(isExitingProgram());
    // (The menu window's own destruction stops where the test's end hook takes over.)
    EXPECT_FALSE(platformIsWindow(main)) << "the program end closed the main model window too";
}

TEST_F(ViewerWindows, FrontBufferSwitchIsRememberedPerWindow) {
    makeWindowCurrent(kMainWindowId);
    EXPECT_EQ(isDoubleBuffered(), 1);
    // The return value is the earlier state: 0 on the first call, 1 on the second. Callers hand it
    // to restoreDrawBuffer, so nested switches do not leave the front buffer too early.
    EXPECT_EQ(switchToFrontBuffer(kMainWindowId, 1), 0);
    EXPECT_EQ(isDrawingToFront(), 1);
    EXPECT_EQ(gWindowRecords[0].drawingToFront, 1);
    EXPECT_EQ(switchToFrontBuffer(kMainWindowId, 1), 1) << "already in front";
    // Passing 0, the state the first switch returned, sends drawing to the back buffer again.
    restoreDrawBuffer(kMainWindowId, 0);
    EXPECT_EQ(isDrawingToFront(), 0);
    EXPECT_EQ(gWindowRecords[0].drawingToFront, 0);
    // An id of -1 names no window and gives 0.
    EXPECT_EQ(switchToFrontBuffer(-1, 1), 0);
}

TEST_F(ViewerWindows, SavedScreenRectanglesComeBackWhereTheyWere) {
    makeWindowCurrent(kMainWindowId);
    // Drawing goes to the front buffer from here on; the call with 0 at the end of the test puts
    // it back.
    setDrawBuffer(1);
    glViewport(0, 0, 800, 600);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    unsigned char* saved = saveScreenRect(kMainWindowId, 10, 20, 29, 39);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved[0], 255);
    EXPECT_EQ(saved[1], 0);
    // The whole window turns blue, so any red found later must come from the saved pixels.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    restoreScreenRect(kMainWindowId, 10, 20, 29, 39, 800, 600, saved);
    makeWindowCurrent(kMainWindowId);
    // The clears went to the front buffer, while a double-buffered context reads from the back one
    // by default.
    glReadBuffer(GL_FRONT);
    unsigned char inside[4] = {0, 0, 0, 0}, outside[4] = {0, 0, 0, 0};
    // Pixel 15, 25 lies inside the rectangle from 10, 20 to 29, 39, and pixel 40, 50 lies outside
    // it.
    glReadPixels(15, 25, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(40, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[0], 255) << "the saved red is back inside the rectangle";
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(outside[0], 0) << "outside it the blue stays";
    EXPECT_EQ(outside[2], 255);
    setDrawBuffer(0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(ViewerWindows, LargestImageKeepsTheAspectRatioWithinTheViewportLimit) {
    int full[2] = {0, 0};
    // With a last argument of 0 this size serves as the limit for the two calls below, which pass
    // 1 to keep the given ratio.
    getMaxImageSize(full, 1.0f, 0);
    ASSERT_GT(full[0], 0);
    ASSERT_GT(full[1], 0);
    int wide[2] = {0, 0};
    getMaxImageSize(wide, 2.0f, 1);
    EXPECT_LE(wide[0], full[0]);
    EXPECT_LE(wide[1], full[1]);
    // Sizes are whole pixels, so the ratio can be slightly off. Under a limit of 4096 by 4096, a
    // ratio of 2 would fit as 4096 by 2048.
    EXPECT_NEAR(static_cast<double>(wide[0]) / wide[1], 2.0, 0.01);
    int tall[2] = {0, 0};
    getMaxImageSize(tall, 0.5f, 1);
    EXPECT_LE(tall[0], full[0]);
    EXPECT_LE(tall[1], full[1]);
    EXPECT_NEAR(static_cast<double>(tall[0]) / tall[1], 0.5, 0.01);
}
