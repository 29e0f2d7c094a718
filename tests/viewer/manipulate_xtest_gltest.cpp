// MANIPULATE with a 3D grid loaded beside a faces model, the way a user works it through the
// real X server (XTest). Ctrl+O makes the grid the slicing target; Insert, Delete and numpad
// / then flip the grid's own chair mode, shells and freeze, which the chair toggles show,
// while the faces model's settings stay (Ctrl+O gives the toggles back to them). An arrow
// step typed on a three-handle slider stays that slider's through the rebuilds of front-slice
// steps. A grid drawing only its planar slices greys the property levels. A faces property's
// levels slider spans the outer levels and takes a typed level.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grid_beside_faces.h"
#include "support/list_windows.h"
#include "support/user_script.h"
#include "viewer/commands/grid3d_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_values.h"
#include "viewer/shell/messages.h"

using namespace loading_test;

namespace {

constexpr int kManipulate = 1;
constexpr int kGrid3dMenu = 18;

class ManipulateChairXTest : public GridBesideFacesXTest {
protected:
    static int toggleState(const char* label) { return GridBesideFacesXTest::toggleState(kManipulate, label); }
    static int chairToggle() { return toggleState(" Chair mode"); }
    void ctrlO() { chord("Control_L", "o"); }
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
        focusModelWindow();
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

// Delete and numpad / with the grid as the target switch the grid's own chair shells and
// freeze, which the toggles show; the faces model's settings stay, and the toggles show
// them again once Ctrl+O gives the slicing back.
TEST_F(ManipulateChairXTest, DeleteAndPadSlashSwitchTheGridsOwnShellsAndFreeze) {
    ModelGrid3d* grid = gGrid3dModel;
    struct Case {
        const char* keysym;
        const char* label;
        int* gridSetting;
        int* sceneSetting;
    };
    const Case cases[] = {
        {"Delete", " Chair shells", &grid->chairShells, &gDisplaySettings.chairshells},
        {"KP_Divide", " Chair freeze", &grid->chairFreeze, &gDisplaySettings.chairfreeze},
    };
    struct Seen {
        int grid = -1, scene = -1, toggle = -1, toggleWithPrimary = -1;
    };
    std::vector<Seen> seen(2);
    std::vector<int> before;
    for (const Case& c : cases) before.push_back(*c.gridSetting);
    bool targeted = false, primaryAgain = false;
    testsupport::runMainLoopWithUser([&] {
        focusModelWindow();
        ctrlO();
        targeted = testsupport::waitUntil([&] { return gSliceTargetGrid == 1 && gSliceTargetPrimary == 0; },
                                          testsupport::kStepWaitMs);
        for (size_t i = 0; i < 2; ++i) {
            const Case& c = cases[i];
            const int wanted = 1 - before[i];
            user.tapKey(c.keysym);
            testsupport::waitUntil([&] { return *c.gridSetting == wanted && toggleState(c.label) == wanted; },
                                   testsupport::kStepWaitMs);
            seen[i].grid = *c.gridSetting;
            seen[i].scene = *c.sceneSetting;
            seen[i].toggle = toggleState(c.label);
        }
        ctrlO();
        primaryAgain = testsupport::waitUntil([&] { return gSliceTargetPrimary == 1; }, testsupport::kStepWaitMs);
        testsupport::waitUntil([&] { return toggleState(cases[1].label) == *cases[1].sceneSetting; },
                               testsupport::kStepWaitMs);
        for (size_t i = 0; i < 2; ++i) seen[i].toggleWithPrimary = toggleState(cases[i].label);
    });
    ASSERT_TRUE(targeted) << "Ctrl+O makes the grid the slicing target";
    EXPECT_TRUE(primaryAgain);
    const DisplaySettings scene;
    const int sceneDefaults[2] = {scene.chairshells, scene.chairfreeze};
    for (size_t i = 0; i < 2; ++i) {
        const int wanted = 1 - before[i];
        EXPECT_EQ(seen[i].grid, wanted) << cases[i].keysym << ": the grid's setting";
        EXPECT_EQ(seen[i].toggle, wanted) << cases[i].keysym << ": the toggle shows the grid's";
        EXPECT_EQ(seen[i].scene, sceneDefaults[i]) << cases[i].keysym << ": the faces model's setting stays";
        EXPECT_EQ(seen[i].toggleWithPrimary, sceneDefaults[i]) << cases[i].label << " shows the faces model's again";
    }
}

// An arrow step typed on the chair form of the X slider is that slider's own: the front
// slice key steps by it, and the menu rebuilt after each step keeps it (it took the
// two-handle slider's step at the first rebuild).
TEST_F(ManipulateChairXTest, TheChairSliderKeepsItsOwnArrowStepThroughFrontSliceSteps) {
    ModelGrid3d* grid = gGrid3dModel;
    ASSERT_EQ(grid->n[0], 5);
    auto chairRange = [] {
        return gMenuPanels[kManipulate].tripleSliders[gMenuRoles.manipulateChairSlice[0]].range;
    };
    // The grid's X cuts: lower (slot 0) and upper (slot 3).
    auto cuts = [grid] { return std::make_pair(grid->sliceIndex[0], grid->sliceIndex[3]); };
    std::vector<std::pair<int, int>> seen;
    int stepTaken = -1;
    std::vector<int> stepsKept;
    testsupport::runMainLoopWithUser([&] {
        focusModelWindow();
        ctrlO();
        user.tapKey("Insert");
        ASSERT_TRUE(testsupport::waitUntil([&] { return grid->chairMode == 1 && isSliceTargetChairMode() == 1; },
                                           testsupport::kStepWaitMs));
        seen.push_back(cuts());
        // The right button on the X chair slider's first arrow (layout G: the slider at 761,
        // its arrows 20..39 below it) asks for the step, in X units while the slider shows
        // values: 500 over nodes 250 apart is two positions.
        clickMenuAt(1010 + 13, 761 - 30, 3);
        testsupport::typeText(user, "500\r");
        stepTaken = testsupport::waitUntil([&] { return chairRange().indexArrowStep == 2; }, testsupport::kStepWaitMs)
                        ? 2
                        : chairRange().indexArrowStep;
        user.moveTo(300, 250);
        for (int press = 0; press < 2; ++press) {
            const std::pair<int, int> last = seen.back();
            user.tapKey("F1");
            testsupport::waitUntil([&] { return cuts() != last; }, testsupport::kStepWaitMs);
            seen.push_back(cuts());
            stepsKept.push_back(chairRange().indexArrowStep);
        }
    });
    ASSERT_EQ(stepTaken, 2) << "the typed arrow step";
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i) {
        const int moved = (seen[i].first - seen[i - 1].first) - (seen[i].second - seen[i - 1].second);
        EXPECT_EQ(moved, 2) << "F1 " << i << " moves the front cut by the chair slider's step (cuts " << seen[i].first
                            << ".." << seen[i].second << ")";
        EXPECT_EQ(stepsKept[i - 1], 2) << "F1 " << i << ": the step after the rebuild";
    }
}

// With the grid drawing its slices alone (rendering mode none), checking a planar slice in
// 3D GRID's " 3D grid planar slices" list greys MANIPULATE's levels of the grid's property.
TEST_F(ManipulateChairXTest, APlanarSliceOfAGridDrawingSlicesAloneGreysThePropertyLevels) {
    ModelGrid3d* grid = gGrid3dModel;
    ASSERT_EQ(apply3dGridRendering(kGrid3dSlicesOnly), 1);
    redrawModelWindows(-1);
    initMenu(kManipulate, 0);
    auto levelsEnabled = [] { return gMenuPanels[kManipulate].rangeSliders[gMenuRoles.propertyLevels].enabled; };
    ASSERT_TRUE(testsupport::showMenuAfresh(kGrid3dMenu));
    // "    X", "    Y", "    Z", "---", "Set all above", "Unset all above", "No more selections".
    constexpr int kRows = 7;
    int activeKind = -1, enabledBefore = -1;
    testsupport::runMainLoopWithUser([&] {
        // Alt+Y makes the grid's property the active one (one of two entries).
        focusModelWindow();
        chord("Alt_L", "y");
        testsupport::waitUntil([] { return gPropertySet.activeKind == 6; }, testsupport::kStepWaitMs);
        activeKind = gPropertySet.activeKind;
        enabledBefore = levelsEnabled();
        clickMenuAt(970 + 55 - 17, 473 - 11);
        const testsupport::ListWindow box = testsupport::waitForListWindow(user, testsupport::kPopupTitle);
        ASSERT_NE(box.id, 0UL) << "no planar slice list";
        testsupport::clickPopupRow(user, box, kRows, 0);
        testsupport::clickPopupRow(user, box, kRows, 6);
        testsupport::waitUntil([&] { return grid->planar[0] == 1 && levelsEnabled() == 0; }, testsupport::kStepWaitMs);
    });
    ASSERT_EQ(activeKind, 6) << "Alt+Y made the grid's property the active one";
    EXPECT_EQ(enabledBefore, 1) << "no planar slice yet";
    ASSERT_EQ(grid->planar[0], 1);
    EXPECT_EQ(levelsEnabled(), 0) << "the property levels are greyed";
}

namespace {

// The faces model with the demo's property levels beside the grid: its property is active.
class FacesLevelsXTest : public ManipulateChairXTest {
protected:
    FacesFileDescription faces() const override {
        FacesFileDescription description;
        description.zones = 4;
        description.zoneProperties = {0.05, 0.11, 0.19, 0.24};
        return description;
    }
};

}  // namespace

// The faces property's levels slider runs from its first level to its last ("< 0.05" and
// "> ..." at its ends, not "< 0.0" and "> 0.0"), so that a level typed into its value box
// is taken and a value beyond the levels is refused.
TEST_F(FacesLevelsXTest, TheLevelsSliderSpansTheOuterLevelsAndTakesATypedLevel) {
    ASSERT_EQ(gPropertySet.activeKind, 38);
    const std::vector<double> levels = gPropertySet.mirror.levels;
    ASSERT_GE(levels.size(), 2u);
    const MenuRangeSlider& slider = gMenuPanels[kManipulate].rangeSliders[gMenuRoles.propertyLevels];
    EXPECT_DOUBLE_EQ(slider.range.realMinimum, levels.front());
    EXPECT_DOUBLE_EQ(slider.range.realMaximum, levels.back());
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"0.11", true}, {"5", false}};
    for (const Case& c : cases) {
        clearMessages();
        const int lowerBefore = gPropertySetState.lowerIndex;
        bool answered = false;
        testsupport::runMainLoopWithUser([&] {
            // The minimum's value box (layout G: the slider at 227, its boxes 6..22 below).
            clickMenuAt(1010 + 28, 227 - 14);
            testsupport::typeText(user, std::string(c.typed) + "\r");
            answered = testsupport::waitUntil(
                [&] { return gPropertySetState.lowerIndex != lowerBefore || !shownMessageText().empty(); },
                testsupport::kStepWaitMs);
        });
        EXPECT_TRUE(answered) << c.typed;
        if (c.taken) {
            EXPECT_EQ(gPropertySetState.lowerIndex, gPropertySet.nearestLevel(gPropertySet.activeName(), 0.11))
                << c.typed << ": " << shownMessageText();
        } else {
            EXPECT_EQ(gPropertySetState.lowerIndex, lowerBefore) << c.typed;
            EXPECT_EQ(shownMessageText(), "Error: Invalid real value") << c.typed;
        }
    }
}

namespace {

// A faces model in UTM metres (northings near 6.79 million) alone, with its Y lattice 500 m
// apart: MANIPULATE on show in its layout without a 3D grid.
class UtmSlicesXTest : public GridBesideFacesXTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        ASSERT_TRUE(user.isOpen()) << user.error();
        ASSERT_TRUE(testsupport::openViewerWindows("600x500+0+0", "310x1024+970+0"));
        testsupport::openMenuSystem();
        gDisplaySettings = DisplaySettings();
        FacesFileDescription model;
        model.xmin = 452000, model.xmax = 464000;
        model.ymin = 6781000, model.ymax = 6793000;
        model.zmin = 1800, model.zmax = 2600;
        model.columns = 6, model.rows = 24;
        writeFaces("model.faces", model);
        makeCycle({"model.faces"});
        int error = -1;
        ASSERT_EQ(1, loadCycleEntry(gFileCycle, nullptr, 1, 1, &error));
        setupModelRanges(1, 0);
        setEventWindow(kMainWindowId);
        redrawModelWindows(-1);
        initMenu(-1, 0);
        ASSERT_TRUE(testsupport::showMenuAfresh(kManipulate));
    }
};

}  // namespace

// A northing typed into the Y slicing slider's maximum box reads back whole in that box, in
// chair mode (three handles) as without it (two handles), as the 3D CURSOR menu shows the
// same axis: "6788500.0", not "6.79e+06".
TEST_F(UtmSlicesXTest, ATypedNorthingReadsWholeInTheSliceBoxWithAndWithoutChairMode) {
    ASSERT_EQ(gGridCut.nodeCount[1], 25);
    struct Case {
        bool chair;
        const char* typed;
        int index;  // the Y maximum's index it gives (nodes 500 m apart from 6781000)
        const char* shown;
    };
    const Case cases[] = {{true, "6788500", 15, "6788500.0"}, {false, "6789000", 16, "6789000.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int kind = c.chair ? kMenuKindTripleSlider : kMenuKindRangeSlider;
        auto element = [&] { return c.chair ? gMenuRoles.manipulateChairSlice[1] : gMenuRoles.manipulateSlice[1]; };
        auto maximumIndex = [&] {
            return c.chair ? gMenuPanels[kManipulate].tripleSliders[element()].indices[2]
                           : gMenuPanels[kManipulate].rangeSliders[element()].indices[1];
        };
        bool chairAsAsked = false, taken = false;
        testsupport::runMainLoopWithUser([&] {
            focusModelWindow();
            if (c.chair != (gDisplaySettings.chairmode != 0)) user.tapKey("Insert");
            chairAsAsked = testsupport::waitUntil(
                [&] { return (gDisplaySettings.chairmode != 0) == c.chair && isSliceTargetChairMode() == c.chair; },
                testsupport::kStepWaitMs);
            // The maximum's value box of the Y slider (layout P: the slider at 698, its boxes
            // 6..22 below, the maximum's 187 right of the slider's 40).
            clickMenuAt(1010 + 195, 698 - 14);
            testsupport::typeText(user, std::string(c.typed) + "\r");
            taken = testsupport::waitUntil([&] { return maximumIndex() == c.index; }, testsupport::kStepWaitMs);
        });
        ASSERT_TRUE(chairAsAsked);
        ASSERT_TRUE(taken) << "the maximum's index is " << maximumIndex() << "; " << shownMessageText();
        EXPECT_EQ(menuSliderValueText(kManipulate, kind, element(), c.chair ? 2 : 1), c.shown);
    }
}
