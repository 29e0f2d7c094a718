// MANIPULATE's chair mode switched for a 3D grid loaded beside a faces model, the way a user
// does it through the real X server (XTest): Ctrl+O makes the grid the slicing target, and
// each Insert then flips the grid's own chair mode, which the " Chair mode" toggle shows and
// the menu's slicing sliders follow, while the faces model's chair mode stays off. Ctrl+O
// again gives the toggle back to the faces model's setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading_support.h"
#include "platform/events.h"
#include "support/gl_window_fixture.h"
#include "support/menu_windows.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"
#include "tools/lib/grid_writer.h"
#include "viewer/menus/menu_drawing.h"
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

using namespace loading_test;

namespace {

constexpr int kManipulate = 1;

class ManipulateChairXTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        installGrid3dModel();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        testsupport::openMenuSystem();
        gDisplaySettings = DisplaySettings();
        writeFaces("model.faces", FacesFileDescription());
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
        initMenu(0, 0);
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

    // The state MANIPULATE's " Chair mode" toggle shows, -1 without the toggle.
    static int chairToggle() {
        for (int i = 0; i < gMenuCounts[kManipulate].toggles; ++i) {
            const MenuToggle& toggle = gMenuPanels[kManipulate].toggles[i];
            if (toggle.label == " Chair mode") return toggle.state;
        }
        return -1;
    }
    void ctrlO() {
        user.keyDown("Control_L");
        user.tapKey("o");
        user.keyUp("Control_L");
    }

    testsupport::XTestDriver user;
    const SceneHooks savedHooks_ = gSceneHooks;
};

// What the program showed after one step of the user.
struct Seen {
    int gridChair = -1, sceneChair = -1, toggle = -1, chairSliders = -1;
};

}  // namespace

TEST_F(ManipulateChairXTest, InsertSwitchesTheGridsOwnChairModeOnceTheGridIsTheTarget) {
    ModelGrid3d* grid = gGrid3dModel;
    ASSERT_EQ(grid->chairMode, 0);
    ASSERT_EQ(gSliceTargetPrimary, 1);
    bool targeted = false, primaryAgain = false;
    std::vector<Seen> seen;
    int toggleWithPrimary = -1;
    testsupport::runMainLoopWithUser([&] {
        user.moveTo(300, 250);
        ASSERT_TRUE(user.focusWindowAt(300, 250));
        ctrlO();
        targeted = testsupport::waitUntil([&] { return gSliceTargetPrimary == 0 && gSliceTargetGrid == 1; },
                                          testsupport::kStepWaitMs);
        for (int press = 1; press <= 3; ++press) {
            const int wanted = press % 2;
            user.tapKey("Insert");
            testsupport::waitUntil([&] { return grid->chairMode == wanted && chairToggle() == wanted; },
                                   testsupport::kStepWaitMs);
            seen.push_back({grid->chairMode, gDisplaySettings.chairmode, chairToggle(), isSliceTargetChairMode()});
        }
        ctrlO();
        primaryAgain = testsupport::waitUntil([&] { return gSliceTargetPrimary == 1 && chairToggle() == 0; },
                                              testsupport::kStepWaitMs);
        toggleWithPrimary = chairToggle();
    });
    EXPECT_TRUE(targeted) << "Ctrl+O makes the grid the slicing target";
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
        const int wanted = static_cast<int>(i + 1) % 2;
        EXPECT_EQ(seen[i].gridChair, wanted) << "Insert " << i + 1 << ": the grid's chair mode";
        EXPECT_EQ(seen[i].toggle, wanted) << "Insert " << i + 1 << ": the toggle shows the grid's";
        EXPECT_EQ(seen[i].chairSliders, wanted) << "Insert " << i + 1 << ": the sliders in the chair form";
        EXPECT_EQ(seen[i].sceneChair, 0) << "Insert " << i + 1 << ": the faces model's chair mode stays off";
    }
    EXPECT_TRUE(primaryAgain) << "Ctrl+O gives the slicing back to the faces model";
    EXPECT_EQ(toggleWithPrimary, 0) << "the toggle shows the faces model's chair mode again";
    EXPECT_EQ(grid->chairMode, 1) << "the grid keeps its chair mode";
    EXPECT_EQ(isSliceTargetChairMode(), 0);
}
