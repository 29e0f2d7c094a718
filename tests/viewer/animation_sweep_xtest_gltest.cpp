// ANIMATION over a real grid loaded beside a faces model, worked through the real X server
// (XTest): Alt+Q starts the 3D-grid sweep, space pauses it, space again resumes it through
// the pause toggle's own key, and Escape stops it. A pause makes the pause toggle, and a stop
// the run toggle, the element the menu last hit, whichever key began the action; only those
// two toggles answer a click while it runs, and only toggles their keys. A value typed into a
// field and refused leaves the field showing the value in effect, and its refusal on the
// status box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "grid_beside_faces.h"
#include "platform/dialogs.h"
#include "support/user_script.h"
#include "viewer/menus/menu_builders.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/shell/animation.h"
#include "viewer/shell/messages.h"

using namespace loading_test;

namespace {

constexpr int kAnimationMenu = 13;

class AnimationSweepXTest : public GridBesideFacesXTest {
protected:
    void SetUp() override {
        GridBesideFacesXTest::SetUp();
        if (HasFatalFailure()) return;
        // The data animation asks the data models, as the program has it.
        installDataAnimation();
        gAnimation = GridAnimation();
        ASSERT_TRUE(testsupport::showMenuAfresh(kAnimationMenu));
    }
    void TearDown() override {
        unsetenv("SV_DISABLE_SENSITIVITY");
        gAnimation = GridAnimation();
        gGridAnimation = GridAnimation();
        gDataAnimation = DataAnimation();
        gAnimImageOutput = AnimationImageOutput();
        gDataAnimationHooks = savedAnimationHooks_;
        GridBesideFacesXTest::TearDown();
    }

    const DataAnimationHooks savedAnimationHooks_ = gDataAnimationHooks;
};

}  // namespace

TEST_F(AnimationSweepXTest, SpaceAndEscapeMakeThePauseAndRunTogglesTheLastHit) {
    const int run = gAnimationToggles[0], pause = gAnimationToggles[1];
    ASSERT_GE(run, 0);
    ASSERT_GE(pause, 0);
    // Each step's keys: the sweep started (Alt+Q) or resumed (space, the pause toggle's own
    // key in the main loop), then the key the sweep takes. The action is over, and recorded,
    // once the loop has taken every event.
    struct Step {
        const char* what;
        const char* key;
        int state;    // the sweep's state afterwards
        int element;  // the element the menu last hit
    };
    const Step steps[] = {
        {"space pauses", "space", 2, pause},
        {"Escape stops", "Escape", 1, run},
    };
    struct Seen {
        int state = -1, element = -1, partState = -1, menu = -1;
    };
    Seen seen[2];
    bool running[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        testsupport::runMainLoopWithUser([&] {
            focusModelWindow();
            if (i == 0) chord("Alt_L", "q");
            else user.tapKey("space");
            running[i] = testsupport::waitUntil([] { return gAnimation.state == 0; }, testsupport::kStepWaitMs);
            user.tapKey(steps[i].key);
            testsupport::waitUntil([&] { return gAnimation.state == steps[i].state; }, testsupport::kStepWaitMs);
        });
        seen[i] = {gAnimation.state, gLastMenuAction.element, gLastMenuAction.partState, gLastMenuAction.menu};
    }
    ASSERT_TRUE(running[0]) << "Alt+Q starts the sweep";
    EXPECT_TRUE(running[1]) << "space resumes the paused sweep";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].state, steps[i].state) << steps[i].what;
        EXPECT_EQ(seen[i].element, steps[i].element) << steps[i].what << ": the toggle last hit";
        EXPECT_EQ(seen[i].partState, 2) << steps[i].what << ": a toggle";
        EXPECT_EQ(seen[i].menu, kAnimationMenu) << steps[i].what;
    }
}

// The grid's frame time refuses a negative value; the data animation's frame time and time
// increment refuse any value without a data file animated by time (the fields greyed unless
// SV_DISABLE_SENSITIVITY is set). Each field then shows the value still in effect, and a
// refusal with a message stands on the status box once the menu is drawn again.
TEST_F(AnimationSweepXTest, RefusedFieldValuesLeaveTheValueInEffectShown) {
    setenv("SV_DISABLE_SENSITIVITY", "1", 1);
    ASSERT_TRUE(testsupport::showMenuAfresh(kAnimationMenu));
    struct Case {
        const char* label;
        int y;
        const char* typed;
        const char* message;  // the refusal's, or "" for a beep alone
    };
    const Case cases[] = {
        {" Frame time (seconds)", 312, "-1", "Error: frame time cannot~be less than 0.0."},
        {" Frame time (seconds)", 529, "2", ""},
        {" Time increment", 556, "3", ""},
        // An images' base name in a folder that is not there: refused when typed, not at the
        // sweep's first image.
        {" Images' base name", 209, "typo/sw", "Error: Directory~\"typo\"~does not exist."},
    };
    // Pixels of the status box (at the screen's top right) in the message colour (110, 0, 0).
    auto statusInk = [&] {
        int count = 0;
        for (const unsigned p : user.readScreen(980, 34, 290, 120)) {
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (r > 80 && r < 150 && g < 30 && b < 30) ++count;
        }
        return count;
    };
    auto fieldText = [](int y) -> std::string {
        for (int i = 0; i < gMenuCounts[kAnimationMenu].fields; ++i) {
            const MenuValueField& field = gMenuPanels[kAnimationMenu].fields[i];
            if (field.y == y) return field.shownText;
        }
        return "(no field)";
    };
    for (const Case& c : cases) {
        const std::string before = fieldText(c.y);
        clearMessages();
        const int beeps = platformBeepCount();
        testsupport::runMainLoopWithUser([&] {
            clickMenuAt(970 + 22 + 6, c.y + 8);
            testsupport::typeText(user, std::string(c.typed) + "\r");
            testsupport::waitUntil([&] { return platformBeepCount() > beeps; }, testsupport::kStepWaitMs);
        });
        EXPECT_EQ(platformBeepCount(), beeps + 1) << c.label << " at " << c.y << ": one beep";
        EXPECT_EQ(fieldText(c.y), before) << c.label << " at " << c.y << " after " << c.typed;
        if (*c.message != '\0') {
            EXPECT_GT(statusInk(), 100) << c.label << ": \"" << c.message << "\" on the status box";
            EXPECT_EQ(shownMessageText(), c.message) << c.label << ": the refusal's words";
        }
    }
    EXPECT_EQ(gAnimation.frameTime, 0.0f);
    EXPECT_EQ(gDataAnimation.frameTime, 0.0f);
    EXPECT_EQ(gAnimImageOutput.base, "animate");
    // A base name in a folder that is there is taken.
    testsupport::runMainLoopWithUser([&] {
        clickMenuAt(970 + 22 + 6, 209 + 8);
        testsupport::typeText(user, "frames\r");
        testsupport::waitUntil([] { return gAnimImageOutput.base == "frames"; }, testsupport::kStepWaitMs);
    });
    EXPECT_EQ(gAnimImageOutput.base, "frames");
}

// While the sweep runs, a click on ANIMATION's other elements does nothing; a click on the
// pause toggle pauses it.
TEST_F(AnimationSweepXTest, OnlyTheRunAndPauseTogglesAnswerAClickDuringTheSweep) {
    bool running = false;
    testsupport::runMainLoopWithUser([&] {
        focusModelWindow();
        chord("Alt_L", "q");
        running = testsupport::waitUntil([] { return gAnimation.state == 0; }, testsupport::kStepWaitMs);
        clickMenuAt(970 + 30, 255 - 9);  // " Output animation images"
        clickMenuAt(970 + 30, 443 - 9);  // " Pause animation"
        testsupport::waitUntil([] { return gAnimation.state == 2; }, testsupport::kStepWaitMs);
    });
    ASSERT_TRUE(running) << "Alt+Q starts the sweep";
    EXPECT_EQ(gAnimation.state, 2) << "the pause toggle pauses the sweep";
    EXPECT_EQ(gAnimImageOutput.on, 0) << "the image output toggle did not answer";
}

// While the sweep runs only the toggles' hot keys act: Ctrl+A switches the axes, while "-"
// (MANIPULATE's " Outside" radio) leaves the property display as it is.
TEST_F(AnimationSweepXTest, OnlyTheTogglesKeysActDuringTheSweep) {
    const int axes = gDisplaySettings.axes;
    const int side = gPropertySet.mirror.isoSurfaceSide;
    ASSERT_EQ(side, 1);
    bool running = false, stopped = false;
    testsupport::runMainLoopWithUser([&] {
        focusModelWindow();
        chord("Alt_L", "q");
        running = testsupport::waitUntil([] { return gAnimation.state == 0; }, testsupport::kStepWaitMs);
        user.tapKey("minus");
        chord("Control_L", "a");
        testsupport::waitUntil([&] { return gDisplaySettings.axes != axes; }, testsupport::kStepWaitMs);
        user.tapKey("Escape");
        stopped = testsupport::waitUntil([] { return gAnimation.state == 1; }, testsupport::kStepWaitMs);
    });
    ASSERT_TRUE(running) << "Alt+Q starts the sweep";
    EXPECT_TRUE(stopped) << "Escape stops it";
    EXPECT_EQ(gDisplaySettings.axes, 1 - axes) << "Ctrl+A, a toggle's key, acts";
    EXPECT_EQ(gPropertySet.mirror.isoSurfaceSide, side) << "\"-\", a radio's key, does nothing";
}
