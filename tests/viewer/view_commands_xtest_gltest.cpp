// The VIEW commands the way a user drives them through the real X server (XTest): Ctrl held
// with arrow keys shifts the look point until Ctrl is let go, and the "Reset attributes"
// pop-up's rows are clicked.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gl_window_fixture.h"
#include "support/xtest_driver.h"
#include "viewer/commands/view_commands.h"
#include "viewer/shell/events.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

using testsupport::UserThread;
using testsupport::XTestDriver;

namespace {

struct ListWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // top-down screen pixels
};

// The pop-up list once it is on the screen with its cyan title bar drawn.
ListWindow waitForPopup(XTestDriver& user) {
    ListWindow box;
    box.id = user.waitForWindow("Quarry:Pop", 10000);
    if (box.id == 0) return box;
    testsupport::waitUntil(
        [&] {
            if (!user.windowGeometry(box.id, box.x, box.y, box.width, box.height)) return false;
            int cyan = 0;
            for (unsigned pixel : user.readScreen(box.x, box.y + 2, box.width, 4))
                cyan += (pixel & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
            return cyan > box.width;
        },
        10000);
    return box;
}

// Clicks row i of a pop-up of rows rows (under its 31-pixel title bar).
void clickRow(XTestDriver& user, const ListWindow& box, int rows, int i) {
    const int rowHeight = (box.height - 31) / rows;
    user.glideTo(box.x + box.width / 2, box.y + 31 + i * rowHeight + rowHeight / 2);
    user.click(1);
}

class ViewCommandsXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        gDisplaySettings = DisplaySettings();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        setEventWindow(gMainWindowId);
        redrawModelWindows(-1);
        testsupport::drainMessages();
    }
    void TearDown() override { testsupport::closeViewerWindows(); }

    WindowRecord& main() { return *getWindowRecord(gMainWindowId); }

    XTestDriver user;
};

}  // namespace

TEST_F(ViewCommandsXTest, CtrlHeldWithArrowsShiftsTheLookPointUntilCtrlIsLetGo) {
    setAzimuth(30.0f, gMainWindowId);
    setInclination(0.0f, gMainWindowId);
    setLookPoint(500, 500, 50, 0, gMainWindowId);
    const double look0[3] = {main().lookX, main().lookY, main().lookZ};
    const double distance = main().zoom * gModelBounds.viewRadius;
    UserThread hand([&] {
        user.moveTo(300, 250);
        user.keyDown("Control_L");
        user.tapKey("Left");
        user.tapKey("Left");
        user.keyUp("Control_L");
    });
    // Ctrl+Left as the binding starts it: one shift at once, then one per arrow press.
    shiftLookPointRight();
    hand.join();
    const double moved = std::hypot(main().lookX - look0[0], main().lookY - look0[1]);
    const double chord = 2.0 * distance * std::sin(1.25 * M_PI / 180.0);
    EXPECT_NEAR(3.0 * chord, moved, 1e-6 * distance) << "three shifts: the binding's and two arrow presses";
    EXPECT_DOUBLE_EQ(look0[2], main().lookZ);
    // Ctrl was let go: the loop ended, and a later arrow press is not a shift.
    const double after[2] = {main().lookX, main().lookY};
    UserThread later([&] { user.tapKey("Left"); });
    later.join();
    testsupport::drainMessages();
    EXPECT_DOUBLE_EQ(after[0], main().lookX);
    EXPECT_DOUBLE_EQ(after[1], main().lookY);
}

TEST_F(ViewCommandsXTest, ResetAttributesResetsTheClickedRowsOnlyAfterNoMoreResets) {
    // 19 rows, "---", "   All program attributes", "No more resets".
    constexpr int kRows = 22;
    struct Case {
        const char* what;
        std::vector<int> rows;  // clicked in order; -1 a click outside
        bool reset;
    };
    const Case cases[] = {
        {"azimuth and zoom, then No more resets", {3, 7, 21}, true},
        {"a click outside resets nothing", {3, 7, -1}, false},
        {"with All program attributes only the full restore", {3, 7, 20, 21}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAzimuth(123.0f, gMainWindowId);
        setZoom(7.0f, gMainWindowId);
        UserThread hand([&] {
            user.moveTo(300, 200);
            ListWindow box = waitForPopup(user);
            for (int row : c.rows) {
                if (row < 0) {
                    user.glideTo(590, 490);
                    user.click(1);
                } else {
                    clickRow(user, box, kRows, row);
                }
            }
        });
        onResetAttributes();
        hand.join();
        EXPECT_EQ(c.reset, main().azimuth != 123.0f);
        EXPECT_EQ(c.reset, main().zoom != 7.0f);
        testsupport::waitUntil([&] { return user.findWindow("Quarry:Pop") == 0; }, 5000);
    }
}
