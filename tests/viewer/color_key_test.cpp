// The colour keys and the info box's layout without a display: colour spreading, row and
// box sizes, Z contour levels, entry colours, file label fitting, small windows.
#include <gtest/gtest.h>

#include <string>

#include "data/space.h"
#include "platform/text_encoding.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace {

// Window records and screen scales of a 1280 x 1024 work area, a model box 0..100 in Z.
class ColorKeyTest : public ::testing::Test {
protected:
    // Puts the shared globals these tests read back to defaults, so a test can change settings
    // without undoing them. The model box is 0..100 in Z, which puts its centre at 50, the offset
    // behind the contour numbers further down.
    void SetUp() override {
        setWorkArea(1280, 1024);
        allocWindowRecords();
        gMainWindowId = kMainWindowId;
        gModelSettings = ModelDependentSettings();
        gDisplaySettings = DisplaySettings();
        gFacesDisplaySettings = FacesDisplaySettings();
        gPropertySet.mirror = PropertyDisplayState();
        setModelExtents(0, 0, 0, 1000, 1000, 100);
        gZContourLevels.clear();
        for (int& count : gColorKey) count = 0;
    }
    // The work area is set again because a test may have narrowed it. Clearing the records ends
    // the life of every reference that main() handed out.
    void TearDown() override {
        gWindowRecords.clear();
        setWorkArea(1280, 1024);
    }
    // Dereferences the lookup without a check, so it may be used only after allocWindowRecords()
    // has run in SetUp.
    WindowRecord& main() { return *getWindowRecord(kMainWindowId); }
};

}  // namespace

TEST_F(ColorKeyTest, SpreadColorsOverTheTable) {
    struct Case {
        int n, step, first;
    };
    // One entry or none has no spacing: the middle with step 1 (never a division by zero).
    const Case cases[] = {{11, 6, 2}, {2, 63, 1}, {1, 1, 32}, {0, 1, 32}, {3, 31, 1}, {64, 1, 1}, {65, 0, 32}};
    // The expected values fit step = 63 / (n - 1) in whole numbers, with the unused rest split
    // evenly at both ends and first counted from 1. For 11 entries the step is 6, ten steps cover
    // 60, the rest is 3, half of it is 1, so first is 2. With 65 entries the step falls to 0 and
    // all of them share the middle, 32.
    for (const Case& c : cases) {
        // Starting at -1 makes an output that was never written fail the comparison.
        int step = -1, first = -1;
        spreadColors(c.n, 64, &step, &first);
        EXPECT_EQ(c.step, step) << c.n << " entries";
        EXPECT_EQ(c.first, first) << c.n << " entries";
    }
}

TEST_F(ColorKeyTest, RowHeightsAtBothScales) {
    struct Case {
        int n, large, small;  // row height with scale >= 1 and below 1
    };
    // The counts sit on both sides of each change in height. The two scales switch at different
    // counts, so the smaller scale can have the higher row: 47 to 50 entries give 10 at scale 1
    // and 12 below it.
    const Case cases[] = {{1, 14, 14},  {31, 14, 14}, {32, 13, 13}, {33, 13, 13}, {34, 12, 13}, {36, 12, 13},
                          {37, 11, 12}, {46, 11, 12}, {47, 10, 12}, {50, 10, 12}, {51, 10, 11}, {56, 10, 11},
                          {57, 10, 10}, {58, 9, 10},  {60, 9, 10},  {61, 9, 9},   {256, 9, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.large, keyRowHeight(c.n, kKeyZone, 1.0f)) << c.n << " entries at scale 1";
        EXPECT_EQ(c.small, keyRowHeight(c.n, kKeyZone, 0.8f)) << c.n << " entries at scale 0.8";
    }
    // The flag outranks the entry count for a property key: 64 entries would otherwise fall in the
    // range of 9 high rows.
    gPropertySet.mirror.continuous = 1;
    EXPECT_EQ(5, keyRowHeight(64, kKeyProperty, 1.0f)) << "a continuous property key";
    EXPECT_EQ(14, keyRowHeight(5, kKeyZone, 1.0f)) << "only the property key is continuous";
}

TEST_F(ColorKeyTest, BoxWidthFollowsTheWorkAreaAndTheHeightTheSwitches) {
    // 1279 and 1280 are the two sides of the width limit. The window record holds the width times
    // the screen scale, cut to a whole number, while gInfoBoxWidth stays unscaled; at 1280 both
    // are 191.
    setWorkArea(1279, 1024);
    setInfoBoxSize(-1, main());
    EXPECT_EQ(204, gInfoBoxWidth);
    EXPECT_EQ(static_cast<int>(204 * gScreenScaleX), main().infoBox.width);
    setWorkArea(1280, 1024);
    setInfoBoxSize(-1, main());
    EXPECT_EQ(191, gInfoBoxWidth);
    EXPECT_EQ(191, main().infoBox.width);

    // A zone key of 5 entries, rows 14 high, no primary model or property: every line that
    // cannot show takes its height off 4 x 14 + 425.
    main().colorKeyType = kKeyZone;
    resetInfoLineFlags(main());
    const int base = 4 * 14 + 425;
    const int noFiles = 16 + 16, noProperty = 16 + 16;
    // The units count as two lines, XY and Z, which makes five lines of 16.
    const int offLines = 16 * 5;           // units, Z exaggeration, azimuth, inclination
    const int noFrontCuts = 25 + 16 + 16;  // the first missing cut line takes the gap
    // In numbers: 481 - 32 - 32 - 80 - 57 = 280.
    EXPECT_EQ(base - noFiles - noProperty - offLines - noFrontCuts, infoBoxPanelHeight(5, 14, main()));
    main().infoLines[kInfoColorTable] = 0;
    main().infoLines[kInfoTriad] = 0;
    // With the X cut shown, two cut lines are still missing; the first of them takes 25 and the
    // other 16. Hiding the colour table removes its five rows and 11 more, and hiding the triad
    // removes 125, which leaves 90.
    main().infoLines[kInfoFrontCutX] = 1;
    EXPECT_EQ(base - noFiles - noProperty - offLines - (16 + 25) - (5 * 14 + 11) - 125,
              infoBoxPanelHeight(5, 14, main()));
    // The 57 added and the 57 taken off for the missing chair lines cancel out, so the height
    // stays 90.
    gDisplaySettings.chairmode = 1;
    EXPECT_EQ(base + 57 - noFiles - noProperty - offLines - (16 + 25) - (5 * 14 + 11) - 125 - noFrontCuts,
              infoBoxPanelHeight(5, 14, main()))
        << "chair mode adds 57 and the chair lines that are off";
}

TEST_F(ColorKeyTest, ZContourLevelsAreTheMultiplesStrictlyInside) {
    // The model box's Z runs 0..100 with its centre at 50; limits are kept centred.
    gFacesDisplaySettings.contourMin = -50.0;
    gFacesDisplaySettings.contourMax = 50.0;
    int status = -1;
    setZContourInterval(10.0, &status);
    EXPECT_EQ(0, status);
    ASSERT_EQ(9u, gZContourLevels.size());
    // Levels are stored relative to the centre, so Z 10 is kept as -40 and Z 90 as 40. The labels
    // add the centre back and show model Z. The limits 0 and 100 are multiples of 10 too, but lie
    // on the edge and are left out.
    EXPECT_DOUBLE_EQ(10.0 - 50.0, gZContourLevels.front());
    EXPECT_DOUBLE_EQ(90.0 - 50.0, gZContourLevels.back());
    countColorKeyEntries(kKeyZ);
    EXPECT_EQ(10, gColorKey[kKeyZ]) << "9 levels, 10 key entries";
    buildColorKeyLabels(kKeyZ);
    EXPECT_EQ("10.0", gColorKeyLabels.zLevel[0]);
    EXPECT_EQ("90.0", gColorKeyLabels.zLevel[8]);

    struct Refusal {
        double interval;
        int status;
    };
    // Status 3 is an interval that is not positive, 2 one larger than the whole range, and 1 one
    // that divides the range into more than 63 parts.
    const Refusal refusals[] = {{0.0, 3}, {-1.0, 3}, {100.01, 2}, {100.0 / 63.01, 1}};
    for (const Refusal& r : refusals) {
        setZContourInterval(r.interval, &status);
        EXPECT_EQ(r.status, status) << "interval " << r.interval;
        EXPECT_EQ(9u, gZContourLevels.size()) << "a refused interval keeps the levels";
    }
    setZContourInterval(100.0 / 63.0, &status);
    EXPECT_EQ(0, status) << "range / interval = 63 is accepted";
    setZContourInterval(100.0, &status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(gZContourLevels.empty()) << "an interval of the whole range leaves no level strictly inside";
    // Moving the limits does not change the levels by itself; the interval has to be set again.
    // The range is still 100 long, but now 100 lies inside it and is stored as 100 - 50 = 50.
    gFacesDisplaySettings.contourMin = -45.0;
    gFacesDisplaySettings.contourMax = 55.0;
    setZContourInterval(100.0, &status);
    EXPECT_EQ(0, status);
    ASSERT_EQ(1u, gZContourLevels.size()) << "5..105 holds the one level 100";
    EXPECT_DOUBLE_EQ(50.0, gZContourLevels[0]);
}

TEST_F(ColorKeyTest, KeyEntryColourIndices) {
    gFacesDisplaySettings.contourColorStart = 5;
    gFacesDisplaySettings.contourColorStep = 3;
    gColorKey[kKeyZ] = 10;
    // The start colour counts from 1 and the returned index from 0: entry 0 gives 5 - 1 = 4, and
    // entry 1 adds the step of 3. Entry 3 with a step of 30 reaches 94, which wraps to 30.
    EXPECT_EQ(4, getKeyEntryColorIndex(2, 0));
    EXPECT_EQ(7, getKeyEntryColorIndex(2, 1));
    gFacesDisplaySettings.contourColorStep = 30;
    EXPECT_EQ((3 * 30 + 4) % 64, getKeyEntryColorIndex(2, 3)) << "reduced modulo 64";
    // Key type 1 returns the entry number itself, type 3 limits it to 0..63, and type 0 gives 0.
    EXPECT_EQ(17, getKeyEntryColorIndex(1, 17));
    EXPECT_EQ(63, getKeyEntryColorIndex(3, 90)) << "features clamped";
    EXPECT_EQ(0, getKeyEntryColorIndex(3, -4));
    EXPECT_EQ(0, getKeyEntryColorIndex(0, 9));

    // A depth Z unit counts the Z entries from the deep end.
    Space space;
    SpaceReset(&space);
    space.xyUnits = 8;
    space.zUnits = 8 | kDepthUnitFlag;
    gModelTransform.setup(&space);
    // Start 1 and step 1 make the colour equal to the entry, so only the reversal shows. It relies
    // on the count of 10 set above: entry 0 becomes 10 - 1 - 0 = 9.
    gFacesDisplaySettings.contourColorStep = 1;
    gFacesDisplaySettings.contourColorStart = 1;
    EXPECT_EQ(9, getKeyEntryColorIndex(2, 0));
    EXPECT_EQ(0, getKeyEntryColorIndex(2, 9));

    EXPECT_EQ(0, getFeatureCodeAt(0)) << "no feature codes in use";
    EXPECT_EQ(0, getFeatureCodeAt(-1));
}

TEST_F(ColorKeyTest, UnitLinesShowOnlyForTwoKnownDifferentUnits) {
    struct Case {
        int xy, z, shown;
    };
    // The depth flag is left out of the comparison, so 8 and 8 with the flag are the same unit. A
    // unit of -1 is unknown and hides the lines even though the numbers differ.
    const Case cases[] = {{8, 2, 1}, {8, 8, 0}, {8, 8 | kDepthUnitFlag, 0}, {2, 8 | kDepthUnitFlag, 1}, {-1, 8, 0}};
    for (const Case& c : cases) {
        Space space;
        SpaceReset(&space);
        space.xyUnits = c.xy;
        space.zUnits = c.z;
        gModelTransform.setup(&space);
        // The flags are worked out from the transform's units, so this has to follow setup().
        resetInfoLineFlags(main());
        EXPECT_EQ(c.shown, main().infoLines[kInfoXyUnits]) << c.xy << " / " << c.z;
        EXPECT_EQ(c.shown, main().infoLines[kInfoZUnits]);
        EXPECT_EQ(c.shown, main().infoLines[kInfoZExaggeration]);
        EXPECT_EQ(1, main().infoLines[kInfoTriad]);
        EXPECT_EQ(0, main().infoLines[kInfoBorders]);
    }
}

TEST_F(ColorKeyTest, FileLabelsAreShortenedOnlyWithBorders) {
    auto eightPixelsEach = [](const std::string& text) { return static_cast<int>(text.size()) * 8; };
    const std::string name(40, 'f');
    // The full label is 50 characters, 400 pixels wide, yet stays whole because borders are off.
    EXPECT_EQ("Primary:  " + name, fitFileLabel("Primary:  ", name, false, eightPixelsEach, 1.0f));
    const std::string fitted = fitFileLabel("Primary:  ", name, true, eightPixelsEach, 1.0f);
    // 191 wide: 10 + 8 x length + 10 <= 191 leaves 21 characters.
    EXPECT_EQ("Primary:  " + name.substr(0, 11) + "...", fitted);
    EXPECT_EQ("short.dat", fitFileLabel("", "short.dat", true, [](const std::string&) { return 5000; }, 1.0f))
        << "10 characters or fewer are never shortened";
    // Shortened by whole characters in the name's own reading: UTF-8 letters of two bytes, and
    // Windows-1252 signs of one byte that are no part of another.
    auto eightPixelsACharacter = [](const std::string& text) { return static_cast<int>(textCharacterCount(text)) * 8; };
    std::string letters, signs;
    for (int i = 0; i < 40; ++i) {
        letters += "\xc3\xa9";
        signs += '\xb0';
    }
    // Eleven letters are 22 bytes. A cut after 11 bytes would split the sixth letter in half.
    EXPECT_EQ("Primary:  " + letters.substr(0, 22) + "...",
              fitFileLabel("Primary:  ", letters, true, eightPixelsACharacter, 1.0f));
    // A lone 0xb0 is a UTF-8 continuation byte and cannot start a character, so this name is read
    // as Windows-1252, where 11 characters are 11 bytes.
    EXPECT_EQ("Primary:  " + signs.substr(0, 11) + "...", fitFileLabel("Primary:  ", signs, true, eightPixelsACharacter, 1.0f));
}

TEST_F(ColorKeyTest, SmallMainWindowsLoseTheirBoxesAt599NotAt600) {
    main().width = 599;
    main().height = 800;
    EXPECT_EQ(1, isSmallMainWindow(kMainWindowId));
    EXPECT_TRUE(gOverlayBoxes[kBoxSurfaceQuery].isHiddenInSmallWindow(kMainWindowId));
    EXPECT_TRUE(gOverlayBoxes[kBoxAnimation].isHiddenInSmallWindow(kMainWindowId));
    EXPECT_TRUE(gOverlayBoxes[kBoxWellExtension].isHiddenInSmallWindow(kMainWindowId));
    EXPECT_FALSE(gOverlayBoxes[kBoxStereo].isHiddenInSmallWindow(kMainWindowId)) << "only kinds 0, 4 and 6";
    main().width = 600;
    EXPECT_EQ(0, isSmallMainWindow(kMainWindowId));
    EXPECT_FALSE(gOverlayBoxes[kBoxSurfaceQuery].isHiddenInSmallWindow(kMainWindowId));
    // The width stays at 600, so only the height is below the limit here, which separates the two
    // rules.
    main().height = 599;
    EXPECT_EQ(0, isSmallMainWindow(kMainWindowId)) << "the info box goes by the width alone";
    EXPECT_TRUE(gOverlayBoxes[kBoxSurfaceQuery].isHiddenInSmallWindow(kMainWindowId)) << "boxes by either side";
    // Switching the setting off overrides both size rules, even at a width of 100.
    gModelSettings.autoRemoveInfoBoxes = 0;
    main().width = 100;
    EXPECT_EQ(0, isSmallMainWindow(kMainWindowId));
    EXPECT_FALSE(gOverlayBoxes[kBoxSurfaceQuery].isHiddenInSmallWindow(kMainWindowId));
}

TEST_F(ColorKeyTest, DefaultKeyTypeFollowsThePrimaryModel) {
    struct Case {
        const char* file;
        const char* facesKind;
        int keyType;
    };
    // No faces model is loaded here: a faces file without property volumes shows zones.
    const Case cases[] = {{"model.faces", "", kKeyZone},   {"model.faces", "fly", kKeyZone},
                          {"grid.2grd", "", kKeyZone},     {"points.dat", "", kKeyZ},
                          {"cube.3grd", "", kKeyProperty}};
    for (const Case& c : cases) {
        FileCycle entry(c.file, "/tmp");
        // The global points at a local object, so it must be set back to null before the loop body
        // ends. EXPECT rather than ASSERT lets a failed case still reach that line.
        gFileCycle = &entry;
        gFacesFromType = c.facesKind;
        EXPECT_EQ(c.keyType, getDefaultColorKeyType()) << c.file << " " << c.facesKind;
        gFileCycle = nullptr;
    }
    // SetUp does not reset this string, so the test empties it for those that follow.
    gFacesFromType.clear();
}
