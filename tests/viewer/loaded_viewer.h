// A viewer with its main model window (800 x 600 at 10, 20) and menu window open and a
// generated two-zone faces model loaded and set up as start-up does, for the tests that
// draw the model window or drive it with the pointer. Header only.
#pragma once

#include "loading_support.h"
#include "support/gl_window_fixture.h"
#include "viewer/shell/events.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"

namespace loading_test {

// The main window's client area on the screen, top-down, and its size.
constexpr int kMainLeft = 10, kMainTop = 20, kMainWidth = 800, kMainHeight = 600;

class LoadedViewerTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(testsupport::openViewerWindows("800x600+10+20", "300x900+900+0"));
        writeFaces("model.faces", model());
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        ASSERT_EQ(kMainWidth, getWindowRecord(kMainWindowId)->width);
        ASSERT_EQ(kMainHeight, getWindowRecord(kMainWindowId)->height);
        gMoveMode = 2;
        gMouseMode = 2;
        gTwoButtonMouse = 0;
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override {
        testsupport::closeViewerWindows();
        LoadingTest::TearDown();
    }
    // The model written: two zones, unless a test says otherwise.
    virtual FacesFileDescription model() {
        FacesFileDescription description;
        description.zones = 2;
        return description;
    }
};

}  // namespace loading_test
