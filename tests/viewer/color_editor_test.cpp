// The colour editor without a window: the hit test, the table operations and their undo
// memories, ramps in each system, block copies, the menus' records and keys, the colour-file
// commands and the exit's backup.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "color_editor_support.h"
#include "data/held_files.h"
#include "platform/keys.h"
#include "viewer/color_editor/color_editor_sources.h"
#include "viewer/scene/color_key.h"
#include "viewer/color_editor/color_commands.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/view_params.h"

using namespace color_editor_test;
using loading_test::readText;


// ---------------------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, HitTestMapsTheScreenOntoTheDesignSpace) {
    // A window neither at the origin nor 1280 x 1024: half size, 100 right and 50 up.
    gColorEditorGeometry.x = 100;
    // Tests may overwrite the geometry freely: the fixture saves it in SetUp and puts it back in
    // TearDown.
    gColorEditorGeometry.y = 50;
    gColorEditorGeometry.width = 640;
    gColorEditorGeometry.height = 512;
    openWithoutWindow(kEditorZone);
    struct Case {
        const char* what;
        int designX, designY;  // even, so that the half-size window has a pixel on it
        // A miss is the pair kHitNothing and -1. For a hit, index counts from 0 within its class,
        // so the last of 128 bar cells is 127 and the top table row is 63.
        int hitClass, index;
    };
    // Bar cells are 7 design units wide from x = 379: 386 gives (386 - 379) / 7 = 1, 1274 gives
    // 895 / 7 = 127 after truncation, and 1276 lies past the end at 379 + 128 x 7 = 1275. Table
    // rows count upward and are 15 high, since 62 of them fit between the borders at 40 and 970. A
    // border on a row's upper edge still counts as that row, unlike the bars, where a border opens
    // the next cell.
    const Case cases[] = {
        {"bar 1, left edge", 380, 900, kHitBar1, 0},
        {"bar 1, a cell border belongs to the cell right of it", 386, 900, kHitBar1, 1},
        {"bar 2, the last cell", 1274, 800, kHitBar2, 127},
        {"bar 3 at its top edge", 600, 720, kHitBar3, 31},
        {"right of the bars", 1276, 700, kHitNothing, -1},
        {"between bar 2 and bar 3", 600, 750, kHitNothing, -1},
        {"row 0", 100, 12, kHitTableRow, 0},
        {"a row border belongs to the lower row", 130, 40, kHitTableRow, 1},
        {"the table's top", 180, 970, kHitTableRow, 63},
        {"above the table", 150, 972, kHitNothing, -1},
        {"current colour box", 500, 400, kHitCurrentColor, 0},
        {"mouse icon, left button", 400, 100, kHitMouseLeft, 0},
        {"mouse icon, middle button", 420, 82, kHitMouseMiddle, 0},
        {"mouse icon, right button", 466, 136, kHitMouseRight, 0},
        {"between the icon's buttons", 414, 100, kHitNothing, -1},
        {"Read color file by its box", 1010, 420, kHitButton, 0},
        {"a button's label misses", 1100, 420, kHitNothing, -1},
        {"HLS radio", 1140, 260, kHitRadio, 3},
        {"page radio 193 - 256", 1140, 150, kHitRadio, 7},
        {"Exit color editor", 1000, 30, kHitButton, 4},
    };
    for (const Case& c : cases) {
        // The screen pixel of the design point (y counted up from the work area's bottom).
        const int x = 100 + c.designX / 2;
        // The first case lands on pixel (100 + 190, 50 + 450) = (290, 500). The hit test has to
        // take off the window's offset and then double the rest to get back to (380, 900).
        const int y = 50 + c.designY / 2;
        ColorEditorHit hit = hitTestColorEditor(x, y);
        EXPECT_EQ(c.hitClass, hit.hitClass) << c.what;
        EXPECT_EQ(c.index, hit.index) << c.what;
    }
    // A bar cell's border pixel: x' of exactly 379 + 7j gives j.
    gColorEditorGeometry.width = 1280;
    // At full size one pixel is one design unit, so odd positions such as 379 can be reached. The
    // half-size window above has no pixel on them.
    gColorEditorGeometry.height = 1024;
    // The samples take the first two cells, one in the middle and the last, whose left border is
    // 379 + 7 x 127 = 1268.
    for (int j : {0, 1, 64, 127}) {
        ColorEditorHit hit = hitTestColorEditor(100 + 379 + 7 * j, 50 + 930);
        EXPECT_EQ(kHitBar1, hit.hitClass);
        EXPECT_EQ(j, hit.index) << "x' = " << 379 + 7 * j;
    }
    // The raised current colour box of the middle button's help page moves its hit area.
    gColorEditor.boxBottom = 444;
    // From here the points go to hitTestDesignPoint in design units, so the window's place and
    // size no longer matter. With the box raised to 444..577, a point at 560 is inside and one at
    // 380 lies below it.
    gColorEditor.boxTop = 577;
    EXPECT_EQ(kHitCurrentColor, hitTestDesignPoint(500, 560).hitClass);
    EXPECT_EQ(kHitNothing, hitTestDesignPoint(500, 380).hitClass);
    // The options menu's elements are hit while it is the current menu.
    gColorEditor.currentMenu = 1;
    // The elements tested depend on currentMenu: 0 is the main menu, whose buttons and radios the
    // cases above hit, and 1 is the options menu.
    EXPECT_EQ(kHitToggle, hitTestDesignPoint(1000, 410).hitClass);
    EXPECT_EQ(kHitButton, hitTestDesignPoint(1000, 270).hitClass);
}

// ---------------------------------------------------------------------------------------
// Insert, copy and their undo
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, InsertRestoresOnASecondClickAndInsertsOnAThird) {
    // A freshly opened editor has the red 252,0,0 as its current colour. The expected values of
    // the inserts below rest on that.
    openWithoutWindow(kEditorFeature);
    paintRows();
    const RgbColor before = row(10);
    insertColorValue(10);
    EXPECT_EQ("252,0,0", show(row(10)));
    EXPECT_EQ(1, gColorEditor.modified);
    EXPECT_EQ("Color value inserted", lastColorEditorMessage());
    // The same row clicked again works as an undo: insertMemory still names row 10, so its former
    // colour (10, 20, 30) comes back instead of a second insert.
    insertColorValue(10);
    EXPECT_EQ(show(before), show(row(10)));
    EXPECT_EQ("Previous colors restored", lastColorEditorMessage());
    insertColorValue(10);
    EXPECT_EQ("252,0,0", show(row(10)));
    // After the third click the memory names the row again, just as after the first, so insert and
    // restore take turns on one row.
    EXPECT_EQ(10, gColorEditor.insertMemory);
}

// Copies a block for each case, compares the whole page with the expected picture, then undoes the
// copy and expects the painted page again. Checking all 64 rows also catches a write outside the
// block.
TEST_F(ColorEditorTest, BlockCopiesFollowTheirPlacementRulesAndUndo) {
    openWithoutWindow(kEditorFeature);
    struct Case {
        const char* what;
        // The block runs from row a to row e, and d is the row that receives a. The order of a and
        // e sets the direction: 2 then 5 onto 10 fills 10 upward, while 5 then 2 onto 10 puts row
        // 5 on 10, row 4 on 9, row 3 on 8 and row 2 on 7.
        int a, e, d;
        std::vector<int> written;  // target rows
        std::vector<int> sources;  // their source rows
        // The size is the number of rows really written and the sign is the direction, positive
        // upward. A block cut off at the page's edge counts just the rows that fit: 60..63 onto 62
        // gives 2. A single row counts as -1.
        int extent;
        const char* message;
    };
    // The overlapping case shows why the sources must be read before they are overwritten. For
    // 10..13 onto 12, row 14 needs the old colour of row 12; copying row by row in place would
    // give it row 10's colour, which had just been put there.
    const Case cases[] = {
        {"60..63 onto 62: two rows", 60, 63, 62, {62, 63}, {60, 61}, 2, "Color Block copied"},
        {"5 then 2 onto 1: rows 0 and 1 from 4 and 5", 5, 2, 1, {0, 1}, {4, 5}, -2, "Color Block copied"},
        {"2 then 5 onto 10: 10..13", 2, 5, 10, {10, 11, 12, 13}, {2, 3, 4, 5}, 4, "Color Block copied"},
        {"5 then 2 onto 10: 7..10", 5, 2, 10, {7, 8, 9, 10}, {2, 3, 4, 5}, -4, "Color Block copied"},
        {"a single colour", 7, 7, 30, {30}, {7}, -1, "Color copied"},
        {"an overlapping block upward", 10, 13, 12, {12, 13, 14, 15}, {10, 11, 12, 13}, 4, "Color Block copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paintRows();
        copyColorBlock(c.a, c.e, c.d);
        EXPECT_EQ(c.extent, gColorEditor.undoExtent);
        // copyMemory holds the destination row while a copy can be undone, and -1 once there is
        // nothing to undo.
        EXPECT_EQ(c.d, gColorEditor.copyMemory);
        EXPECT_EQ(c.message, lastColorEditorMessage());
        for (int r = 0; r < kRowsPerPage; ++r) {
            auto at = std::find(c.written.begin(), c.written.end(), r);
            RgbColor expected{r, 2 * r, 3 * r};
            if (at != c.written.end()) {
                // written and sources run in parallel, so the position of a row in one finds its
                // source in the other. A row not listed in written must still have its painted
                // colour.
                int source = c.sources[at - c.written.begin()];
                expected = RgbColor{source, 2 * source, 3 * source};
            }
            EXPECT_EQ(show(expected), show(row(r))) << "row " << r;
        }
        undoColorCopy();
        EXPECT_EQ(-1, gColorEditor.copyMemory);
        EXPECT_EQ("Previous colors restored", lastColorEditorMessage());
        for (int r = 0; r < kRowsPerPage; ++r) EXPECT_EQ(show(RgbColor{r, 2 * r, 3 * r}), show(row(r))) << "row " << r;
    }
}

// The copy converts a table colour of 0 to 255 into three bar levels of 0 to 127 of the active
// system. RGB levels are truncated and HLS levels are rounded, so each system is checked with
// values that tell the two apart.
TEST_F(ColorEditorTest, RowToCurrentColourTakesTheLevelsOfEachSystem) {
    openWithoutWindow(kEditorFeature);
    setRow(3, RgbColor{255, 128, 0});
    // The system has to be chosen before the copy, as the copy works out the levels for the system
    // active at that moment.
    gColorEditor.color.system = kColorModelRgb;
    copyRowToCurrentColor(3);
    EXPECT_EQ(127, gColorEditor.color.level[0]);
    EXPECT_EQ(63, gColorEditor.color.level[1]) << "128 x 127 / 255 truncated";
    EXPECT_EQ(0, gColorEditor.color.level[2]);
    EXPECT_EQ("Color copied to~Current Color Box", lastColorEditorMessage());
    gColorEditor.color.system = kColorModelHls;
    // Pure blue has hue 240 / 360 = 2/3, lightness 0.5 and saturation 1. Times 127 that is 84.67,
    // 63.5 and 127, which round to 85, 64 and 127.
    setRow(4, RgbColor{0, 0, 255});
    copyRowToCurrentColor(4);
    EXPECT_EQ(85, gColorEditor.color.level[0]) << "hue 2/3 x 127 rounded";
    EXPECT_EQ(64, gColorEditor.color.level[1]);
    EXPECT_EQ(127, gColorEditor.color.level[2]);
    // The component is taken back from the rounded level: 85 / 127 is about 0.6693, not the exact
    // hue of 0.6667. Bar position and component therefore agree.
    EXPECT_NEAR(85.0f / 127.0f, gColorEditor.color.component[0], 1e-6);
}

// ---------------------------------------------------------------------------------------
// Ramps
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, RampsInterpolateInTheActiveSystem) {
    openWithoutWindow(kEditorFeature);
    // RGB: 0,0,0 to 200,100,50 eight rows up gives 100,50,25 halfway.
    gColorEditor.color.system = kColorModelRgb;
    setRow(20, RgbColor{0, 0, 0});
    setRow(28, RgbColor{200, 100, 50});
    // Eight steps lead from row 20 to row 28, so row 21 is one eighth of the way: 25, 12.5 and
    // 6.25. With 0.5 added and the fraction dropped they become 25, 13 and 6.
    createColorRamp(20, 28);
    EXPECT_EQ("100,50,25", show(row(24)));
    EXPECT_EQ("25,13,6", show(row(21))) << "each step rounded by adding 0.5";
    EXPECT_EQ("0,0,0", show(row(20)));
    EXPECT_EQ("200,100,50", show(row(28)));
    EXPECT_EQ("Color ramp created", lastColorEditorMessage());
    // The memory keeps the second end given, not the lower or higher one.
    EXPECT_EQ(28, gColorEditor.rampMemory);
    // The extent counts the rows between the ends, here 21 to 27, because the ends themselves are
    // not rewritten. The downward ramp from 20 to 10 further on gives -9 for rows 19 to 11.
    EXPECT_EQ(7, gColorEditor.undoExtent);

    // HSV between hues 0.9 and 0.1 goes through green and cyan, not through red.
    gColorEditor.color.system = kColorModelHsv;
    float r, g, b;
    hsvToRgb(0.9f, 1.0f, 1.0f, &r, &g, &b);
    // The table stores whole components of 0 to 255, so the colour is scaled and rounded before it
    // goes into the row. That small loss is why the hue checks below allow a tolerance.
    setRow(20, RgbColor{static_cast<int>(r * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f), static_cast<int>(b * 255 + 0.5f)});
    hsvToRgb(0.1f, 1.0f, 1.0f, &r, &g, &b);
    setRow(10, RgbColor{static_cast<int>(r * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f), static_cast<int>(b * 255 + 0.5f)});
    createColorRamp(20, 10);
    float h, s, v;
    // Row 15 is halfway, and (0.9 + 0.1) / 2 = 0.5. A ramp taking the short way round the colour
    // circle would have red, hue 0 or 1, in this place.
    const RgbColor middle = row(15);
    rgbToHsv(middle.red / 255.0f, middle.green / 255.0f, middle.blue / 255.0f, &h, &s, &v);
    EXPECT_NEAR(0.5f, h, 0.02f) << show(middle);
    EXPECT_EQ(-9, gColorEditor.undoExtent);
    // Row 11 is one tenth of the way from hue 0.1 to 0.9, about 0.18. The short way round would
    // give about 0.08, below the lower limit checked here.
    const RgbColor nearLow = row(11);
    rgbToHsv(nearLow.red / 255.0f, nearLow.green / 255.0f, nearLow.blue / 255.0f, &h, &s, &v);
    EXPECT_GT(h, 0.1f) << "the hue runs upward from the low row";
    EXPECT_LT(h, 0.3f);

    // HLS: the grey ramp keeps hue 0 and raises the lightness.
    gColorEditor.color.system = kColorModelHls;
    setRow(40, RgbColor{0, 0, 0});
    setRow(44, RgbColor{255, 255, 255});
    createColorRamp(40, 44);
    // Black to white in four steps puts row 42 at lightness 0.5, and 0.5 x 255 + 0.5 = 128.
    EXPECT_EQ("128,128,128", show(row(42)));
}

// With no row between the ends there is nothing to interpolate. The operation still gives its
// message, but modified stays 0 because no slot was written.
TEST_F(ColorEditorTest, RampBetweenNeighbouringRowsChangesNothingAndStillReports) {
    openWithoutWindow(kEditorFeature);
    paintRows();
    createColorRamp(10, 11);
    for (int r = 0; r < kRowsPerPage; ++r) EXPECT_EQ(show(RgbColor{r, 2 * r, 3 * r}), show(row(r)));
    EXPECT_EQ("Color ramp created", lastColorEditorMessage());
    EXPECT_EQ(0, gColorEditor.modified);
    // Undoing such an empty ramp must be harmless too: it reports as usual and writes no row, so
    // row 10 keeps its painted colour.
    undoColorRamp();
    EXPECT_EQ("Previous colors restored", lastColorEditorMessage());
    EXPECT_EQ(show(RgbColor{10, 20, 30}), show(row(10)));
}

TEST_F(ColorEditorTest, RampUndoRestoresTheInteriorRowsInBothDirections) {
    openWithoutWindow(kEditorFeature);
    gColorEditor.color.system = kColorModelRgb;
    // The ramp's direction decides the sign of the stored extent, so the undo has to find the same
    // interior rows 6 to 11 whether it started at 5 or at 12.
    for (auto ends : {std::pair<int, int>{5, 12}, std::pair<int, int>{12, 5}}) {
        paintRows();
        setRow(5, RgbColor{200, 0, 0});
        setRow(12, RgbColor{0, 0, 200});
        createColorRamp(ends.first, ends.second);
        // Makes sure the ramp really changed the interior: row 8 is 3/7 of the way, about (114, 0,
        // 86). Without this the undo check would also pass if neither call did anything.
        EXPECT_NE(show(RgbColor{8, 16, 24}), show(row(8)));
        undoColorRamp();
        EXPECT_EQ("200,0,0", show(row(5))) << "the endpoints keep their colours";
        EXPECT_EQ("0,0,200", show(row(12)));
        for (int r = 0; r < kRowsPerPage; ++r) {
            if (r == 5 || r == 12) continue;
            EXPECT_EQ(show(RgbColor{r, 2 * r, 3 * r}), show(row(r))) << r;
        }
    }
}

// Rows are numbered within the shown page, while the slots hold the whole zone table. A memory or
// a copy that forgot the page's offset would write into pages 0 to 2, and this test looks for
// that.
TEST_F(ColorEditorTest, EveryOperationOnZonePageThreeStaysOnItsPage) {
    openWithoutWindow(kEditorZone);
    // The table is filled through the slots because rows reach just the 64 entries of the current
    // page. Entry i gets (i, 255 - i, 7), so a colour found later tells which entry it came from.
    for (int i = 0; i < kZoneColorTableSize; ++i) setColorSlot(kTableSlotBase + i, i, 255 - i, 7);
    selectColorEditorPage(3);
    // Pages count from 0, so page 3 starts at 3 x 64 = 192.
    EXPECT_EQ(kTableSlotBase + 192, tableSlotOfRow(0));
    gColorEditor.color.system = kColorModelRgb;
    insertColorValue(2);
    createColorRamp(10, 20);
    undoColorRamp();
    createColorRamp(30, 40);
    copyColorBlock(0, 3, 50);
    undoColorCopy();
    // The block runs downward: row 45 goes to 60, 44 to 59, and so on to 41 on 56.
    copyColorBlock(45, 41, 60);
    for (int i = 0; i < 192; ++i) {
        ASSERT_EQ(show(RgbColor{i, 255 - i, 7}), show(slot(kTableSlotBase + i))) << "zone entry " << i + 1;
    }
    // Row 2 of the page is slot 192 + 2 = 194 after the base, the 195th entry when counted from 1.
    EXPECT_EQ("252,0,0", show(slot(kTableSlotBase + 194))) << "the insert reached entry 195";
    // Row 60 is entry 192 + 60 = 252 and its source is 192 + 45 = 237, which was filled with (237,
    // 255 - 237, 7) = (237, 18, 7).
    EXPECT_EQ(show(RgbColor{237, 18, 7}), show(slot(kTableSlotBase + 252))) << "row 60 took row 45 of the page";
}

// ---------------------------------------------------------------------------------------
// Bars and systems
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, BarAdjustmentsNameTheirBarAndSystem) {
    openWithoutWindow(kEditorFeature);
    struct Case {
        int system, bar;
        const char* message;
    };
    const Case cases[] = {{kColorModelRgb, 1, "Red bar adjusted"},        {kColorModelRgb, 3, "Blue bar adjusted"},
                          {kColorModelHsv, 2, "Saturation bar adjusted"}, {kColorModelHsv, 3, "Value bar adjusted"},
                          {kColorModelCmy, 2, "Magenta bar adjusted"},    {kColorModelCmy, 3, "Yellow bar adjusted"},
                          {kColorModelHls, 1, "Hue bar adjusted"},        {kColorModelHls, 2, "Lightness bar adjusted"}};
    for (const Case& c : cases) {
        // The system is set directly, without converting the colour. What is checked is that the
        // bar's name in the message follows the active system.
        gColorEditor.color.system = c.system;
        adjustColorBar(c.bar, 100);
        EXPECT_EQ(c.message, lastColorEditorMessage());
        // Bars are numbered from 1, as in the hit classes, while level and component are indexed
        // from 0.
        EXPECT_EQ(100, gColorEditor.color.level[c.bar - 1]);
        EXPECT_NEAR(100.0f / 127.0f, gColorEditor.color.component[c.bar - 1], 1e-6);
    }
    gColorEditor.color.system = kColorModelRgb;
    // The other two bars are brought to 0 first, so that moving the green bar to its top level of
    // 127 gives exactly 0,255,0 in the slot of the current colour.
    gColorEditor.color.level[0] = gColorEditor.color.level[1] = gColorEditor.color.level[2] = 0;
    adjustColorBar(2, 127);
    EXPECT_EQ("0,255,0", show(slot(kCurrentColorSlot)));
}

// The radios of the colour systems stand in the main menu, but their keys must also work while the
// options menu is current. dispatchEditorKey returns 1 for a key it acted on and 0 for one that is
// not bound.
TEST_F(ColorEditorTest, FunctionKeysChooseTheSystemFromEitherMenu) {
    openWithoutWindow(kEditorFeature);
    struct Case {
        int menu, key, system;
    };
    for (const Case& c : {Case{1, kVkF1, kColorModelRgb}, Case{1, kVkF1 + 1, kColorModelCmy},
                          Case{0, kVkF1 + 2, kColorModelHsv}, Case{0, kVkF1 + 3, kColorModelHls}}) {
        gColorEditor.currentMenu = c.menu;
        EXPECT_EQ(1, dispatchEditorKey(c.key));
        EXPECT_EQ(c.system, gColorEditor.color.system) << "key " << c.key << " from menu " << c.menu;
        int selected = 0;
        // Group 0 of the main menu holds the systems. Choosing by key has to move the mark as a
        // click would, leaving exactly one radio of the group selected.
        for (const EditorRadio& r : gEditorMenus[0].radios) {
            if (r.group == 0 && r.selected) ++selected;
        }
        EXPECT_EQ(1, selected);
    }
    // The opening red, taken through every system, is still the same red.
    EXPECT_EQ("252,0,0", show(slot(kCurrentColorSlot)));
    EXPECT_EQ(0, dispatchEditorKey('Q')) << "an unbound key";
}

// ---------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, MenusHoldTheirElementsAndRefuseExtraOnes) {
    openWithoutWindow(kEditorZone);
    EXPECT_EQ("COLOR MAIN MENU", gEditorMenus[0].title);
    EXPECT_EQ(5u, gEditorMenus[0].buttons.size());
    EXPECT_EQ(8u, gEditorMenus[0].radios.size()) << "four systems and, for zones, four pages";
    EXPECT_EQ("COLOR OPTIONS MENU", gEditorMenus[1].title);
    EXPECT_EQ(" Zone values", gEditorMenus[1].toggles[2].label);
    // Fifteen toggles fit, the sixteenth is ignored.
    while (gEditorMenus[1].toggles.size() < static_cast<size_t>(kEditorMaxToggles)) {
        // An element that was taken gives a result above 0 here, and 0 means it was refused. The
        // list is filled up to its limit first, so the call after the loop is the one too many.
        EXPECT_GT(editorAddToggle(1, 1010, 10, 1034, " more", "", 0, 0, 0, "", "", "", "", nullptr, -1), 0);
    }
    EXPECT_EQ(0, editorAddToggle(1, 1010, 10, 1034, " sixteenth", "", 0, 0, 0, "", "", "", "", nullptr, -1));
    EXPECT_EQ(static_cast<size_t>(kEditorMaxToggles), gEditorMenus[1].toggles.size());
    while (gEditorMenus[0].buttons.size() < static_cast<size_t>(kEditorMaxButtons)) {
        editorAddButton(0, 1026, 10, 1034, " b", "", 0, 0, "", "", nullptr, -1);
    }
    EXPECT_EQ(0, editorAddButton(0, 1026, 10, 1034, " b", "", 0, 0, "", "", nullptr, -1));
    // The menus are numbered 0 and 1, so 2 has to be refused instead of reaching past them.
    EXPECT_EQ(0, editorAddRadio(2, 0, 1, 1, 1, "x", "", 0, 0, 0, "", "", nullptr, -1)) << "no third menu";
    // Labels are cut at their field's length.
    int index = editorAddRadio(1, 3, 1015, 100, 1034, std::string(60, 'x').c_str(), "", 0, 0, 0, "", "", nullptr, -1);
    // Here the result serves as the index of the new radio. Its label of 60 characters is kept to
    // the first 40.
    EXPECT_EQ(40u, gEditorMenus[1].radios[index].label.size());

    // The feature kind has no labels column: two toggles, the top group one place lower.
    openWithoutWindow(kEditorFeature);
    // Opening again builds the menus anew: the toggles and buttons that filled them up above are
    // gone, and the count is that of the new kind.
    EXPECT_EQ(4u, gEditorMenus[1].toggles.size());
    EXPECT_EQ(385, gEditorMenus[1].toggles[0].y);
    EXPECT_EQ(4u, gEditorMenus[0].radios.size());
}

// Both columns use the same flag rule: switching one on switches the other off, in the state and
// in the menu's toggle record alike. The white and black boundaries exclude each other in the same
// way.
TEST_F(ColorEditorTest, ValuesAndLabelsColumnsExcludeEachOther) {
    openWithoutWindow(kEditorZ);
    toggleColorValues(1);
    EXPECT_EQ(1, gColorEditor.valuesShown);
    EXPECT_EQ(0, gColorEditor.labelsShown);
    EXPECT_EQ(0, gEditorMenus[1].toggles[2].state) << "the kind toggle is drawn off";
    EXPECT_EQ("HLS values displayed", lastColorEditorMessage());
    toggleTableValues(1);
    EXPECT_EQ(0, gColorEditor.valuesShown);
    EXPECT_EQ(1, gColorEditor.labelsShown);
    EXPECT_EQ(0, gEditorMenus[1].toggles[1].state);
    EXPECT_EQ("Z values displayed", lastColorEditorMessage());
    toggleWhiteBoundaries(1);
    toggleBlackBoundaries(1);
    EXPECT_EQ(0, gColorEditor.whiteBoundaries);
    EXPECT_EQ(1, gColorEditor.blackBoundaries);
    EXPECT_EQ("Black boundaries displayed", lastColorEditorMessage());
    clearColorTable(0);
    // A cleared row holds 1,1,1 rather than 0,0,0. Row 63 is the last one, which shows that the
    // clearing reaches the end of the page.
    EXPECT_EQ("1,1,1", show(row(63)));
}

// Some pages are fixed and others are put together from the state: topic 4 names the backup with
// the extension of the kind, and topic 13 names the active colour system. A topic without a page
// gives an empty list, not an error.
TEST_F(ColorEditorTest, HelpPagesFollowTheKindAndTheSystem) {
    openWithoutWindow(kEditorZ);
    std::vector<std::string> lines = colorEditorHelpLines(4);
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("named  \"cfbak.zclr\"  upon  exit and", lines[3]);
    gColorEditor.color.system = kColorModelCmy;
    lines = colorEditorHelpLines(13);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("CMY  values  for  each  Color", lines[1]);
    EXPECT_TRUE(colorEditorHelpLines(9).empty()) << "a topic without a page";
    EXPECT_EQ(2u, colorEditorHelpLines(25).size());
}

// ---------------------------------------------------------------------------------------
// Colour files
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, SavingAppendsTheExtensionOnce) {
    openWithoutWindow(kEditorZone);
    // Set on purpose, so that the save can be seen to clear it.
    gDisplaySettings.revzonecolors = 1;
    EXPECT_EQ(1, saveEditedColorsAs("mycolors"));
    EXPECT_TRUE(fs::exists(dir_ / "mycolors.znclr"));
    EXPECT_EQ("\"mycolors.znclr\" saved", lastColorEditorMessage());
    EXPECT_EQ(0, gDisplaySettings.revzonecolors) << "the saved table is no longer a reversed one";
    EXPECT_NE(gColorTableFiles.zone.find("mycolors.znclr"), std::string::npos);
    // Typed with its extension, in either case: the extension once.
    EXPECT_EQ(1, saveEditedColorsAs("other.ZNCLR"));
    // The extension is recognised whatever its case, and the name is kept as typed.
    EXPECT_TRUE(fs::exists(dir_ / "other.ZNCLR"));
    EXPECT_FALSE(fs::exists(dir_ / "other.ZNCLR.znclr"));
    // The saved file reads back as the table.
    RgbColor table[kZoneColorTableSize];
    ASSERT_EQ(0, readColorFile("mycolors.znclr", table, nullptr, kZoneColorTableSize));
    // Compares the whole zone table, not just the page on display: the save has to write the pages
    // that are not shown as well.
    for (int i = 0; i < kZoneColorTableSize; ++i) ASSERT_EQ(show(slot(kTableSlotBase + i)), show(table[i])) << i;
}

// Goes through the reasons for a refused save: an unknown variable, a missing folder and an
// existing file that may not be overwritten. Each gives 0. A known variable in the path is the
// counterpart that succeeds.
TEST_F(ColorEditorTest, SavingRefusesWhatCannotBeWritten) {
    openWithoutWindow(kEditorFeature);
    unsetenv("QUARRY_NO_SUCH_VARIABLE");
    EXPECT_EQ(0, saveEditedColorsAs("$QUARRY_NO_SUCH_VARIABLE/x"));
    // The message names the last part of the path with the extension already added, not the text
    // as typed.
    EXPECT_EQ("Unknown variable in~\"x.fclr\"~Nothing saved", lastColorEditorMessage());
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    setenv("QUARRY_COLOR_DIR", (dir_ / "tmp").string().c_str(), 1);
    EXPECT_EQ(1, saveEditedColorsAs("$QUARRY_COLOR_DIR/palette"));
    EXPECT_TRUE(fs::exists(dir_ / "tmp" / "palette.fclr"));
    // The environment belongs to the whole process, so the variable is taken out again before
    // later tests run.
    unsetenv("QUARRY_COLOR_DIR");
    // A folder that is not there is what refuses: said, not a permission of the file.
    EXPECT_EQ(0, saveEditedColorsAs("no/such/dir/x"));
    EXPECT_EQ("Error: Directory~\"no/such/dir\"~does not exist.", lastColorEditorMessage());
    // An existing file is kept when the overwrite question is answered no (non-interactive).
    std::ofstream(dir_ / "kept.fclr") << "1 2 3\n";
    EXPECT_EQ(0, saveEditedColorsAs("kept"));
    EXPECT_EQ("1 2 3\n", readText(dir_ / "kept.fclr"));
}

// A load either replaces the whole table and sets modified, or fails and leaves the slots and the
// flag alone. The failing files are tried on painted rows with modified at 0, so a partial load
// would show.
TEST_F(ColorEditorTest, ReadingFilesIntoTheEditor) {
    openWithoutWindow(kEditorTime);
    // "defaults" for time loads the Z defaults.
    loadColorFileByName("defaults");
    EXPECT_EQ("Program default colors~loaded", lastColorEditorMessage());
    RgbColor zDefaults[kColorTableSize];
    getDefaultColorTable(kColorKindZ, zDefaults);
    for (int r = 0; r < kRowsPerPage; ++r) ASSERT_EQ(show(zDefaults[r]), show(row(r))) << r;
    EXPECT_EQ(1, gColorEditor.modified);

    // An unreadable file leaves the slots as they are.
    paintRows();
    gColorEditor.modified = 0;
    loadColorFileByName((dir_ / "missing.tclr").string());
    EXPECT_EQ("Unable to read~\"missing.tclr\"", lastColorEditorMessage());
    std::ofstream(dir_ / "short.tclr") << "10 20 30\n40 50\n";
    // The first line of this file is complete and the second has two numbers. The good line must
    // not reach the slots either, so the file has to be read to its end before anything is
    // applied.
    loadColorFileByName((dir_ / "short.tclr").string());
    EXPECT_EQ("Line incomplete in~\"short.tclr\"", lastColorEditorMessage());
    for (int r = 0; r < kRowsPerPage; ++r) EXPECT_EQ(show(RgbColor{r, 2 * r, 3 * r}), show(row(r)));
    EXPECT_EQ(0, gColorEditor.modified);

    std::ofstream(dir_ / "two.tclr") << "# two colours\n10 20 30\n40 50 60\n";
    loadColorFileByName((dir_ / "two.tclr").string());
    EXPECT_EQ("\"two.tclr\" displayed", lastColorEditorMessage());
    EXPECT_EQ("40,50,60", show(row(1)));
    // Row 2 was painted (2, 4, 6) before this load. Finding the default there shows that the load
    // starts from the defaults and lays the file's two entries over them, instead of keeping the
    // former rows.
    EXPECT_EQ(show(zDefaults[2]), show(row(2))) << "entries the file does not give keep the defaults";
    EXPECT_EQ((dir_ / "two.tclr").string(), gColorTableFiles.time);
}

TEST_F(ColorEditorTest, DeletingAColourFile) {
    openWithoutWindow(kEditorFeature);
    std::ofstream(dir_ / "old.fclr") << "1 2 3\n";
    EXPECT_EQ(1, deleteColorFileByName((dir_ / "old.fclr").string()));
    EXPECT_FALSE(fs::exists(dir_ / "old.fclr"));
    EXPECT_EQ("\"old.fclr\" deleted", lastColorEditorMessage());
    // The file is gone by now, so the same call fails and returns 0.
    EXPECT_EQ(0, deleteColorFileByName((dir_ / "old.fclr").string()));
    EXPECT_EQ("Unable to delete~\"old.fclr\"", lastColorEditorMessage());
}

// ---------------------------------------------------------------------------------------
// Exit
// ---------------------------------------------------------------------------------------

TEST_F(ColorEditorTest, TheExitWritesTheBackupOnceAndAppliesTheColours) {
    openWithoutWindow(kEditorZ);
    for (int i = 0; i < kZColorLevelCount; ++i) gZColorLevels[i] = 100 + i;
    setRow(0, RgbColor{1, 2, 3});
    backupColorTable();
    EXPECT_EQ(1, gColorEditor.exit);
    EXPECT_EQ("cfbak.zclr", gColorEditor.backupName);
    const std::string text = readText(dir_ / "cfbak.zclr");
    // The file starts with the version line and an empty line. Each entry then gives its index,
    // red, green, blue and, for Z, the level. Indices start at 9, so the 64th entry has 9 + 63 =
    // 72.
    EXPECT_EQ(0u, text.find("# Version: 8.0\n\n 9    1    2    3   100\n")) << text;
    EXPECT_NE(text.find("\n72"), std::string::npos) << "the last entry's index";
    EXPECT_EQ(100, gZColorLevels[0]) << "opening the Z editor keeps the levels";
    EXPECT_EQ("1,2,3", show(gZColorTable[0]));
    // A second exit (the window closed afterwards) neither writes nor applies again.
    fs::remove(dir_ / "cfbak.zclr");
    // The table gets a colour the editor does not hold and the backup file is removed, so a second
    // write or a second apply would be noticed.
    gZColorTable[0] = RgbColor{9, 9, 9};
    backupColorTable();
    EXPECT_FALSE(fs::exists(dir_ / "cfbak.zclr"));
    EXPECT_EQ("9,9,9", show(gZColorTable[0]));
}

// A backup that fails must not cost the user the edited colours: they go into the zone table all
// the same. The empty backupName tells that no file was written.
TEST_F(ColorEditorTest, AFailedBackupIsShownAndTheColoursStillApplied) {
    openWithoutWindow(kEditorZone);
    fs::create_directory(dir_ / "cfbak.znclr");  // a directory where the backup should go
    setRow(5, RgbColor{4, 5, 6});
    backupColorTable();
    // Said with what stands there, and the folder left as it is.
    EXPECT_EQ("Error: \"cfbak.znclr\" is~a folder, not a file:~it cannot be written.", lastColorEditorMessage());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir_ / "cfbak.znclr")));
    EXPECT_EQ("", gColorEditor.backupName);
    EXPECT_EQ("4,5,6", show(gZoneColorTable[5]));
    // The log carries the same reason as the editor's message, with plain spaces where the message
    // has a ~.
    EXPECT_NE(logText().find("\"cfbak.znclr\" is a folder, not a file: it cannot be written."), std::string::npos)
        << logText();
}

TEST_F(ColorEditorTest, TheUniformKindWritesNoBackupButRecoloursTheDataFiles) {
    // The vector is static so that the hook's lambda can reach it without a capture. It keeps its
    // contents between runs of the test, hence the clear.
    static std::vector<int> marks;
    marks.clear();
    gSceneHooks.markDataFile = [](Model*, int bits) { marks.push_back(bits); };
    gDataFileList = createDataFileList();
    gDataFileList->append(new Model("a.dat"));
    gDataFileList->append(new Model("b.dat"));
    openWithoutWindow(kEditorUniform);
    setRow(1, RgbColor{7, 8, 9});
    backupColorTable();
    EXPECT_FALSE(fs::exists(dir_ / "cfbak.fclr"));
    EXPECT_EQ("", gColorEditor.backupName);
    // One mark for each of the two data files, with the same bits: the exit has to tell the loaded
    // files that their colour changed.
    EXPECT_EQ((std::vector<int>{2, 2}), marks);
    EXPECT_EQ("7,8,9", show(gUniformColorTable[1]));
    destroyDataFileList(gDataFileList);
}

// ---------------------------------------------------------------------------------------
// Used entries and row labels
// ---------------------------------------------------------------------------------------

namespace {

// The colour keys, name tables and Z settings the labels read, put back afterwards.
class ColorEditorLabelsTest : public ColorEditorTest {
protected:
    void SetUp() override {
        ColorEditorTest::SetUp();
        std::copy(gColorKey, gColorKey + kColorKeyTypeCount, keys_);
        levels_ = gZContourLevels;
        tables_ = gModelTables;
        faces_ = gFacesDisplaySettings;
        centre_ = gModelBounds.center[2];
        blocks_ = gZoneSwitches.blockCount;
        timeLabels_ = gColorKeyLabels.timeLevel;
        // Assigned after the originals are saved. The tables have their full size with empty
        // names, so a test can set single entries by index, and the rows it does not name come out
        // as empty labels.
        gModelTables.zoneNames.assign(256, std::string());
        gModelTables.blockLabels.assign(64, std::string());
    }
    // Restores in the reverse order of SetUp: first what this class changed, then the base class
    // with its tables, files and hooks. A data file list left by the test is destroyed before
    // that.
    void TearDown() override {
        std::copy(keys_, keys_ + kColorKeyTypeCount, gColorKey);
        gZContourLevels = levels_;
        gModelTables = tables_;
        gFacesDisplaySettings = faces_;
        gModelBounds.center[2] = centre_;
        gZoneSwitches.blockCount = blocks_;
        gColorKeyLabels.timeLevel = timeLabels_;
        if (gDataFileList != nullptr) destroyDataFileList(gDataFileList);
        ColorEditorTest::TearDown();
    }
    // Gives the first n labels of a page, so that a test can compare the few rows it cares about.
    // titles receives the two heading strings of the column.
    static std::vector<std::string> firstRows(int kind, int page, int n, std::string titles[2]) {
        std::vector<std::string> rows = tableRowLabels(kind, page, titles);
        rows.resize(n);
        return rows;
    }

private:
    int keys_[kColorKeyTypeCount];
    std::vector<double> levels_;
    ModelNameTables tables_;
    FacesDisplaySettings faces_;
    double centre_ = 0.0;
    int blocks_ = 0;
    std::vector<std::string> timeLabels_;
};

}  // namespace

// The zone table colours either zones or fault blocks, and applyZoneColors chooses. At 0 the names
// come from zoneNames and the count of used entries from the colour key, here 3. At 1 they come
// from blockLabels and blockCount, here 2, although the key still says 3.
TEST_F(ColorEditorLabelsTest, ZoneRowsShowTheZoneOrFaultBlockNames) {
    gModelTables.zoneNames[0] = "Top";
    gModelTables.zoneNames[1] = "Middle";
    gModelTables.zoneNames[2] = "Base";
    gModelTables.blockLabels[0] = "West";
    gModelTables.blockLabels[1] = "East";
    gColorKey[kKeyZone] = 3;
    gFacesDisplaySettings.applyZoneColors = 0;
    std::string titles[2];
    EXPECT_EQ((std::vector<std::string>{"Top", "Middle", "Base", ""}), firstRows(kEditorZone, 0, 4, titles));
    EXPECT_EQ("Zone", titles[0]);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), usedTableEntries(kEditorZone));
    EXPECT_EQ((std::vector<std::string>{"", ""}), firstRows(kEditorZone, 1, 2, titles)) << "page 2 holds 65..128";
    gFacesDisplaySettings.applyZoneColors = 1;
    gZoneSwitches.blockCount = 2;
    EXPECT_EQ((std::vector<std::string>{"West", "East", ""}), firstRows(kEditorZone, 0, 3, titles));
    EXPECT_EQ("Zone (FB)", titles[0]);
    EXPECT_EQ((std::vector<int>{0, 1}), usedTableEntries(kEditorZone));
}

TEST_F(ColorEditorLabelsTest, ZRowsShowTheirRangesAndRepeatsGetDots) {
    // The contour limits and levels are kept relative to the model's centre, while the labels show
    // true Z. With the centre at 100, the limits -50 and 50 become 50 and 150, and the levels -10
    // and 10 become 90 and 110.
    gModelBounds.center[2] = 100.0;
    gFacesDisplaySettings.contourMin = -50.0;
    gFacesDisplaySettings.contourMax = 50.0;
    gFacesDisplaySettings.contourColorStart = 1;
    // Two levels make three ranges. Starting at colour 1, counted from 1, with a step of 2 they
    // take rows 0, 2 and 4, and the rows between stay without a label.
    gFacesDisplaySettings.contourColorStep = 2;
    gZContourLevels = {-10.0, 10.0};
    gColorKey[kKeyZ] = 3;
    std::string titles[2];
    EXPECT_EQ((std::vector<std::string>{"50.0 to 90.0", "", "90.0 to 110.0", "", "110.0 to 150.0"}),
              firstRows(kEditorZ, 0, 5, titles));
    EXPECT_EQ("Z Values", titles[1]);
    EXPECT_EQ((std::vector<int>{0, 2, 4}), usedTableEntries(kEditorZ));
    // A step of 0 puts every entry on the first row: one label and "...".
    gFacesDisplaySettings.contourColorStep = 0;
    EXPECT_EQ((std::vector<std::string>{"50.0 to 90.0...", ""}), firstRows(kEditorZ, 0, 2, titles));
}

TEST_F(ColorEditorLabelsTest, TimeAndDataFileRows) {
    gColorKey[kKeyTime] = 2;
    gColorKeyLabels.timeLevel[0] = "1.5";
    gColorKeyLabels.timeLevel[1] = "3.0";
    std::string titles[2];
    EXPECT_EQ((std::vector<std::string>{"1.5", "3.0", ""}), firstRows(kEditorTime, 0, 3, titles));
    EXPECT_EQ("Time", titles[0]);
    EXPECT_EQ((std::vector<int>{0, 1}), usedTableEntries(kEditorTime));

    gDataFileList = createDataFileList();
    gDataFileList->append(new Model("wells/a.dat"));
    gDataFileList->append(new Model("wells/b.dat"));
    gDataFileList->append(new Model("c.dat"));
    // Files a and c share colour 0 and b has colour 3. Row 0 then shows the first file's name with
    // dots for the further one, and the folder is left out of the label.
    gSceneHooks.dataFileUniformColorIndex = [](const Model* file) { return file->path == "wells/b.dat" ? 3 : 0; };
    EXPECT_EQ((std::vector<std::string>{"a.dat...", "", "", "b.dat", ""}), firstRows(kEditorUniform, 0, 5, titles));
    EXPECT_EQ("Data File", titles[0]);
    // The count comes from the last file in the list: c.dat has index 0, so 0 + 1 = 1 entry is
    // used, although b.dat shows colour 3.
    EXPECT_EQ((std::vector<int>{0}), usedTableEntries(kEditorUniform)) << "one more than the last file's index";
    EXPECT_TRUE(firstRows(kEditorFeature, 0, 1, titles)[0].empty()) << "features have no labels";
}

// ---------------------------------------------------------------------------------------
// The property kind
// ---------------------------------------------------------------------------------------

namespace {

// A property data file that shows "POROSITY" with three levels.
class PorosityDisplay : public PropertyDisplay {
public:
    // The same number is given to selectActive further down, together with the name, to pick this
    // property.
    int kind() const override { return 71; }
    std::string propertyName() const override { return "POROSITY"; }
    PropertyDisplayState& display() override { return state; }
    // Gathers the bits of successive calls, so no earlier notice is lost.
    void changed(int what) override { changes |= what; }
    PropertyDisplayState state;
    int changes = 0;
};

// The property source is a plain function without an object of its own, so the display it hands
// out has to be reachable through a global.
PorosityDisplay* gPorosity = nullptr;
void porositySource(std::vector<PropertyDisplay*>& out) { out.push_back(gPorosity); }

class ColorEditorPropertyTest : public ColorEditorLabelsTest {
protected:
    void SetUp() override {
        ColorEditorLabelsTest::SetUp();
        // The pointer has to be set before refresh, which asks the sources for their displays.
        // Otherwise the source would hand out a null pointer.
        gPorosity = &display_;
        display_.state.levels = {10.0, 20.0, 30.0};
        display_.state.labels = {"10", "20", "30"};
        // Entry i is (i, i, 0), so that a row read from the editor shows which entry of the
        // property's table it came from.
        for (int i = 0; i < kColorTableSize; ++i) display_.state.colorTable[i] = RgbColor{i, i, 0};
        PropertySources sources;
        sources.facesHasPropertyVolumes = [] { return false; };
        sources.dataFiles = porositySource;
        setPropertySources(sources);
        gPropertySet = PropertySet{};
        gPropertySet.refresh();
    }
    // The source is taken away before the pointer it reads is cleared, so there is no moment in
    // which it could hand out null.
    void TearDown() override {
        setPropertySources(PropertySources{});
        gPropertySet = PropertySet{};
        gPorosity = nullptr;
        ColorEditorLabelsTest::TearDown();
    }
    PorosityDisplay display_;
};

}  // namespace

TEST_F(ColorEditorPropertyTest, TheEditorEditsTheActivePropertysTable) {
    ASSERT_EQ(1, gPropertySet.count());
    std::string titles[2];
    // Three levels cut the values into four classes, the first and last open at one end. In
    // continuous mode one entry fewer is used, three for the same levels.
    EXPECT_EQ((std::vector<std::string>{"< 10.0", "10.0 to 20.0", "20.0 to 30.0", "> 30.0", ""}),
              firstRows(kEditorProperty, 0, 5, titles));
    EXPECT_EQ("Property", titles[0]);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), usedTableEntries(kEditorProperty));
    gPropertySet.mirror.continuous = 1;
    EXPECT_EQ((std::vector<int>{0, 1, 2}), usedTableEntries(kEditorProperty)) << "one fewer when continuous";
    EXPECT_EQ("", firstRows(kEditorProperty, 0, 1, titles)[0]) << "continuous labels need the 3D grid";
    gPropertySet.mirror.continuous = 0;

    openWithoutWindow(kEditorProperty);
    EXPECT_EQ("5,5,0", show(row(5)));
    setRow(5, RgbColor{9, 8, 7});
    backupColorTable();
    EXPECT_EQ("cfbak.pclr", gColorEditor.backupName);
    // The exit puts the edited table into the mirror of the active property. The data file's own
    // table gets it through applyColorTable.
    EXPECT_EQ("9,8,7", show(gPropertySet.mirror.colorTable[5]));
    gPropertySet.applyColorTable();
    EXPECT_EQ("9,8,7", show(display_.state.colorTable[5])) << "the models of the property take the table";
}

// The menu's way of loading a property file, without the editor. The messages are cleared before
// each load so that slot 0 holds the text of that load.
TEST_F(ColorEditorPropertyTest, PropertyColourFilesSayWhatTheyLoaded) {
    std::ofstream(dir_ / "poro.pclr") << "200 100 0\n";
    clearMessages();
    loadPropertyColorFile((dir_ / "poro.pclr").string());
    EXPECT_EQ("\"poro.pclr\" loaded~as color file for the~active property \"POROSITY (.pdat)\".", gMessageSlots[0].text);
    EXPECT_EQ("200,100,0", show(display_.state.colorTable[0]));
    clearMessages();
    loadPropertyColorFile("defaults");
    EXPECT_EQ("Program default property~colors loaded for the~active property \"POROSITY (.pdat)\".", gMessageSlots[0].text);
    EXPECT_EQ("53,3,77", show(display_.state.colorTable[0]));
}

// Each bad file is loaded twice, from the menu and in the open editor. The two word their messages
// differently but must behave alike: the colours, the file's name and the reversed flag all stay
// as they were.
TEST_F(ColorEditorPropertyTest, ABadPropertyColourFileIsSaidAndChangesNothing) {
    std::ofstream(dir_ / "poro.pclr") << "200 100 0\n";
    loadPropertyColorFile((dir_ / "poro.pclr").string());
    // The table is reversed after a good file was loaded, so the checks can tell an untouched
    // state from one that was reset to the file's or the default colours.
    gPropertySet.setReversedColors(1);
    const RgbColor shown = display_.state.colorTable[0];
    std::ofstream(dir_ / "cut.pclr") << "1 2 3\n4 5\n";  // a file cut off inside its second line
    std::ofstream(dir_ / "bright.pclr") << "1 2 3\n255 300 4\n";
    std::ofstream(dir_ / "dark.pclr") << "1 2 3\n4 5 6\n-5 0 0\n";
    const struct {
        std::string file;
        std::string menuMessage;
        const char* editorMessage;
        std::string stderrLine;  // the file's line and reason on standard error, "" for none asked
    } cases[] = {
        // A file that cannot be opened is said with why, in the menu's box and on standard error.
        {"missing.pclr",
         "\"missing.pclr\" cannot be read!~Cannot open colour file " + (dir_ / "missing.pclr").string() +
             ": No such file or directory",
         "Unable to read~\"missing.pclr\"", ""},
        {"cut.pclr", "RGB value out of~range in \"cut.pclr\"!", "Line incomplete in~\"cut.pclr\"",
         "quarry: Colour file " + (dir_ / "cut.pclr").string() + ", line 2: expected three integers (red green blue)\n"},
        // A component outside 0 to 255 is not cut into the range: the file is not read, and
        // its line is said.
        {"bright.pclr", "RGB value out of~range in \"bright.pclr\"!", "Line incomplete in~\"bright.pclr\"",
         "quarry: Colour file " + (dir_ / "bright.pclr").string() + ", line 2: green 300 outside 0 to 255\n"},
        {"dark.pclr", "RGB value out of~range in \"dark.pclr\"!", "Line incomplete in~\"dark.pclr\"",
         "quarry: Colour file " + (dir_ / "dark.pclr").string() + ", line 3: red -5 outside 0 to 255\n"},
    };
    for (const auto& c : cases) {
        const std::string path = (dir_ / c.file).string();
        clearMessages();
        testing::internal::CaptureStderr();
        loadPropertyColorFile(path);
        const std::string said = testing::internal::GetCapturedStderr();
        // An empty stderrLine means the output is not compared, not that there must be none.
        if (!c.stderrLine.empty()) {
            EXPECT_EQ(c.stderrLine, said) << c.file;
        }
        EXPECT_EQ(c.menuMessage, gMessageSlots[0].text) << c.file;
        EXPECT_EQ(show(shown), show(display_.state.colorTable[0])) << c.file;
        EXPECT_EQ((dir_ / "poro.pclr").string(), display_.state.colorFile) << c.file << ": the name of the colours shown";
        EXPECT_EQ((dir_ / "poro.pclr").string(), gPropertySet.mirror.colorFile) << c.file;
        EXPECT_EQ(1, gPropertySet.reversed[0]) << c.file << ": the table shown is still reversed";

        openWithoutWindow(kEditorProperty);
        gColorEditor.modified = 0;
        testing::internal::CaptureStderr();
        // The editor gets the same path. Row 0 must keep the reversed colour and modified must
        // stay 0, although the first line of each file that exists is a valid colour.
        loadColorFileByName(path);
        const std::string editorSaid = testing::internal::GetCapturedStderr();
        if (!c.stderrLine.empty()) {
            EXPECT_EQ(c.stderrLine, editorSaid) << c.file << " in the editor";
        }
        EXPECT_EQ(c.editorMessage, lastColorEditorMessage()) << c.file;
        EXPECT_EQ(show(shown), show(row(0))) << c.file;
        EXPECT_EQ(0, gColorEditor.modified) << c.file;
        EXPECT_EQ(1, gPropertySet.reversed[0]) << c.file;
    }
}

namespace {

// Another property's data file, which shows its own colour file.
class PermeabilityDisplay : public PorosityDisplay {
public:
    // Kind and state handling are inherited. The name alone makes it a second property beside
    // POROSITY.
    std::string propertyName() const override { return "PERMEABILITY"; }
};

PermeabilityDisplay* gPermeability = nullptr;
void bothPropertiesSource(std::vector<PropertyDisplay*>& out) {
    out.push_back(gPorosity);
    out.push_back(gPermeability);
}

}  // namespace

// Save as of the property table under a new name lets go of the file the active property
// showed before, as for every other kind: " Delete file" of it goes through, and a screen
// dump may take it. The file saved is held in its place, and a file another property still
// shows stays held.
TEST_F(ColorEditorPropertyTest, SaveAsLetsGoOfTheFileThePropertyShowedBefore) {
    std::ofstream(dir_ / "pp.pclr") << "200 100 0\n";
    std::ofstream(dir_ / "perm.pclr") << "0 100 200\n";
    PermeabilityDisplay permeability;
    gPermeability = &permeability;
    // Starts from the sources the fixture installed and replaces the data files' part, so the
    // answer about the faces stays as it was.
    PropertySources sources = getPropertySources();
    sources.dataFiles = bothPropertiesSource;
    setPropertySources(sources);
    gPropertySet.refresh();
    ASSERT_EQ(2, gPropertySet.count());
    // A colour file is loaded for the active property, so each property is selected before its
    // file. In the end PERMEABILITY shows perm.pclr, and POROSITY, active again, shows pp.pclr.
    ASSERT_EQ(1, gPropertySet.selectActive("PERMEABILITY", 0, 71));
    loadPropertyColorFile((dir_ / "perm.pclr").string());
    ASSERT_EQ(1, gPropertySet.selectActive("POROSITY", 0, 71));
    loadPropertyColorFile((dir_ / "pp.pclr").string());
    ASSERT_EQ((dir_ / "pp.pclr").string(), display_.state.colorFile);

    openWithoutWindow(kEditorProperty);
    EXPECT_EQ(0, deleteColorFileByName("pp.pclr")) << "the table shown is deleted";
    EXPECT_EQ("Error: \"pp.pclr\" is~a property's color table in use:~it is not deleted.", lastColorEditorMessage());

    ASSERT_EQ(1, saveEditedColorsAs("pp2"));
    EXPECT_EQ((dir_ / "pp2.pclr").string(), display_.state.colorFile);
    // An empty refusal means that no one holds the file. This is the condition for the delete in
    // the next step to go through.
    EXPECT_EQ("", heldFileRefusal((dir_ / "pp.pclr").c_str())) << "the old file is still held";
    EXPECT_EQ(1, deleteColorFileByName("pp.pclr")) << lastColorEditorMessage();
    EXPECT_FALSE(fs::exists(dir_ / "pp.pclr"));
    // The new table's file, and the other property's, stay held.
    for (const char* held : {"pp2.pclr", "perm.pclr"}) {
        EXPECT_EQ(0, deleteColorFileByName(held)) << held;
        EXPECT_EQ("Error: \"" + std::string(held) + "\" is~a property's color table in use:~it is not deleted.",
                  lastColorEditorMessage());
        EXPECT_TRUE(fs::exists(dir_ / held)) << held;
    }
    // permeability lives in this test's body and is gone before TearDown runs, so the source that
    // hands out its address is removed here.
    setPropertySources(PropertySources{});
    gPermeability = nullptr;
}

// With no property loaded the editor still opens. Its first row is the same 53,3,77 that loading
// "defaults" gives, and the exit writes its backup although there is no property to take the
// colours.
TEST_F(ColorEditorTest, WithoutAPropertyThePropertyEditorStartsFromTheDefaults) {
    gPropertySet = PropertySet{};
    openWithoutWindow(kEditorProperty);
    EXPECT_EQ("53,3,77", show(row(0)));
    setRow(0, RgbColor{1, 1, 1});
    backupColorTable();
    EXPECT_TRUE(fs::exists(dir_ / "cfbak.pclr")) << "the backup is written all the same";
}
