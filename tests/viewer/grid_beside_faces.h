// A viewer with its model window (600 x 500 at the screen's top left) and menu window (310 x
// 1024 at x 970) open, a generated faces model loaded as start-up loads it and a 3D grid of
// 5 x 4 x 3 nodes ("Porosity", keeping its own levels) loaded beside it, all menus built and
// MANIPULATE on show; for the tests that work the menus through the real X server (XTest).
// Header only.
#pragma once

#include <gtest/gtest.h>

#include "loading_support.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/xtest_driver.h"
#include "tools/lib/grid_writer.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/grid3d_model.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace loading_test {

class GridBesideFacesXTest : public LoadingTest {
protected:
    static constexpr int kManipulate = 1;

    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installGrid3dModel();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        testsupport::openMenuSystem();
        gDisplaySettings = DisplaySettings();
        writeFaces("model.faces", faces());
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        // A grid of 5 x 4 x 3 nodes over the faces model's box, drawn as cubes.
        tools::GridFilePlan plan;
        plan.is3d = true;
        plan.nx = 5, plan.ny = 4, plan.nz = 3;
        for (int n = 0; n < plan.nx * plan.ny * plan.nz; ++n) plan.values.push_back(static_cast<float>(n % 4));
        plan.box[1] = 1000, plan.box[3] = 1000, plan.box[5] = 100;
        plan.valueName = "Porosity";
        ASSERT_TRUE(tools::writeGridFile((dir_ / "grid.3grd").string(), plan));
        // The load asks whether the grid shares the faces model's levels: it keeps its own.
        platformInjectText(getWindowHandle(kMenuWindowId), "n\r");
        ASSERT_EQ(kSecondaryLoaded, loadSecondaryFile((dir_ / "grid.3grd").c_str(), 6, 1)) << slot(3);
        ASSERT_NE(gGrid3dModel, nullptr);
        gPropertySet.refresh();
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        // Every menu built, as start-up builds them: any menu's keys reach their elements.
        initMenu(-1, 0);
        ASSERT_TRUE(testsupport::showMenuAfresh(kManipulate));
    }
    void TearDown() override {
        gDisplaySettings = DisplaySettings();
        gSliceTargetPrimary = 1;
        gSliceTargetGrid = 0;
        testsupport::closeMenusAndViewerWindows();
        // The menu system's prompt answers at the keyboard: later tests keep their own.
        gSceneHooks = savedHooks_;
        LoadingTest::TearDown();
    }

    // The faces model written (a test may give it properties).
    virtual FacesFileDescription faces() const { return FacesFileDescription(); }

    // The state the toggle of that label in the menu shows, -1 without the toggle.
    static int toggleState(int menu, const char* label) {
        for (int i = 0; i < gMenuCounts[menu].toggles; ++i) {
            const MenuToggle& toggle = gMenuPanels[menu].toggles[i];
            if (toggle.label == label) return toggle.state;
        }
        return -1;
    }
    // A key with a modifier held.
    void chord(const char* modifier, const char* keysym) {
        user.keyDown(modifier);
        user.tapKey(keysym);
        user.keyUp(modifier);
    }
    // A click (button 1 left, 3 right) at a design point of the menu window (x 970..1280, y
    // counted up from the bottom of its 1024 rows).
    void clickMenuAt(int x, int y, int button = 1) {
        user.moveTo(x, 1024 - y);
        user.click(button);
    }
    // The pointer over the model window, which takes the keyboard.
    void focusModelWindow() {
        user.moveTo(300, 250);
        ASSERT_TRUE(user.focusWindowAt(300, 250));
    }

    testsupport::XTestDriver user;
    const SceneHooks savedHooks_ = gSceneHooks;
};

}  // namespace loading_test
