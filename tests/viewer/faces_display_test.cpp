// The faces display settings turned into volume flags and keys (no GL needed).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "color/color_tables.h"
#include "model/faces.h"
#include "model/face_draw.h"
#include "model/image.h"
#include "model/texture.h"
#include "model/vol.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace {

// Eight fixed digits show a mismatch in flags or packed keys digit by digit; with the closing null
// they take 9 of the 16 characters.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The display code under test reads its settings from globals, so the fixture puts those back to a
// known state before each test. A test then follows one pattern: build a model, change a few
// settings, call prepareFacesDisplay and look at the flags and keys left on the volumes.
class FacesDisplayTest : public ::testing::Test {
protected:
    // The order matters here: assigning a new PropertyDisplayState replaces its colour table too,
    // so the default colours are loaded after that assignment, and the zone colours set by hand
    // come after the default zone table.
    void SetUp() override {
        gZoneSwitches = ZoneSwitches();
        gFacesDisplaySettings = FacesDisplaySettings();
        gDisplaySettings = DisplaySettings();
        gPropertySetState = PropertyDisplayState();
        getDefaultPropertyColors(gPropertySetState.colorTable);
        getDefaultZoneColors(gZoneColorTable);
        // Distinct zone colours at the first entries.
        for (int i = 0; i < 8; ++i) gZoneColorTable[i] = RgbColor{10 + i, 20 + i, 30 + i};
    }
    // Frees the model held at the end of the test. A test that builds none leaves the pointer null
    // and nothing is deleted.
    void TearDown() override {
        if (model_ != nullptr) FaceDelete(model_, 1);
    }

    // blocks x zones x properties volumes under the hierarchy root.
    Face* build(uint32_t blocks, uint32_t zones, uint32_t properties) {
        // The pointer is overwritten without a look at what it held, so a test that builds a
        // second model has to delete the first one itself.
        model_ = FaceCreate(nullptr, "display", 1);
        FaceSetVolTypes(model_, kVolSlotFaultBlocks, blocks, nullptr, nullptr, 0);
        FaceSetVolTypes(model_, kVolSlotZones, zones, nullptr, nullptr, 0);
        FaceSetVolTypes(model_, kVolSlotProperties, properties, nullptr, nullptr, 0);
        // The tree is made from the three counts, so they are set first. A count of 0 leaves its
        // level out: build(3, 0, 0) gives three fault blocks that are themselves the leaves.
        FaceBuildVolTree(model_);
        return model_;
    }

    // One block of two zones with Z contours on zone 1 and a Z colour table whose entries
    // all differ; the style starts empty.
    void zContourModel(FaceDrawStyle& style) {
        // Two zones let a test give contours to zone 1 while zone 0 stays without. The caller owns
        // the style and releases it with FaceDrawStyleFree.
        build(1, 2, 0);
        FaceCalMatrix(model_);
        FaceDrawStyleInit(&style);
        gZoneSwitches.zoneContours[1] = 1;
        // The last channel is i itself, so no two entries are equal and neighbouring bands that
        // use different entries can be told apart by their texels.
        for (int i = 0; i < kColorTableSize; ++i) gZColorTable[i] = RgbColor{i * 4, 255 - i * 4, i};
    }

    // Every leaf volume with the ids of its block, zone and property ancestors (-1 none).
    struct Leaf {
        Vol* volume;
        int block, zone, property;
    };
    // Walks the flat volume array instead of the hierarchy, then climbs the parent links from each
    // leaf to find where it belongs. The pointers refer into the model's own tree, so they are
    // good only while that model lives.
    std::vector<Leaf> leaves() const {
        std::vector<Leaf> out;
        for (int32_t v = 0; v < model_->volumeCount; ++v) {
            Vol* volume = &model_->tree[v];
            uint32_t type = VolType(volume);
            // A volume with a child is an inner node, and a type beyond kVolProperty is not part
            // of the block, zone and property levels; both are passed over.
            if (volume->child != nullptr || type > kVolProperty) continue;
            Leaf leaf{volume, -1, -1, -1};
            // The climb starts at the leaf itself, so a zone without properties reports its own id
            // as the zone. Levels that the model lacks stay at -1.
            for (Vol* at = volume; at != nullptr; at = at->parent) {
                if (VolType(at) == kVolFaultBlock) leaf.block = at->id;
                if (VolType(at) == kVolZone) leaf.zone = at->id;
                if (VolType(at) == kVolProperty) leaf.property = at->id;
            }
            out.push_back(leaf);
        }
        return out;
    }

    // Owned by the fixture: set by build() and deleted in TearDown().
    Face* model_ = nullptr;
};

TEST_F(FacesDisplayTest, HiddenZonesAndBlocksLoseTheirShowBitsAndTheExteriorStaysHidden) {
    build(2, 3, 2);
    gZoneSwitches.zoneShown[1] = 0;
    gZoneSwitches.blockShown[0] = 0;
    prepareFacesDisplay(model_);
    // 2 blocks x 3 zones x 2 properties make 12 leaves. The check also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(leaves().size(), 12u);
    for (const Leaf& leaf : leaves()) {
        // Either switch is enough to hide a leaf. Zone 1 covers 4 leaves and block 0 covers 6,
        // with 2 in common, so 8 are hidden and the 4 in block 1 with zone 0 or 2 stay shown.
        uint32_t expected = (leaf.zone == 1 || leaf.block == 0) ? 0u : kVolShowMask;
        EXPECT_EQ(leaf.volume->flags & kVolShowMask, expected)
            << "block " << leaf.block << " zone " << leaf.zone << " property " << leaf.property;
    }
    EXPECT_EQ(model_->tree[1].flags & kVolShowMask, 0u) << "the exterior";
    // The test sets no counts itself; after prepareFacesDisplay they have to agree with the model
    // that was built.
    EXPECT_EQ(gZoneSwitches.zoneCount, 3);
    EXPECT_EQ(gZoneSwitches.blockCount, 2);
}

// A leaf is inside or outside the property range, and side, chair mode and chair shells together
// choose the show bits for those two groups. The table lists both values for five combinations.
TEST_F(FacesDisplayTest, PropertyRangeSidesGiveTheTwoShowValues) {
    struct Case {
        int side, chair, shells;
        uint32_t inRange, outRange;
    };
    const Case cases[] = {
        {1, 0, 0, kVolShowMask, 0},               // inside: the range shown, the rest hidden
        {0, 0, 0, 0, kVolShowMask},               // outside: the reverse
        {1, 1, 1, kVolShowMask, kVolShowOutside}, // chair shells: the rest as shells
        {0, 1, 1, kVolShowOutside, kVolShowMask},
        {1, 1, 0, kVolShowOutside, 0},            // chair without shells: only outside the cut
    };
    build(1, 2, 5);
    for (const Case& c : cases) {
        // A 0 here colours the zone by property, which is what brings the property range into play
        // for its leaves.
        for (int i = 0; i <= 2; ++i) gZoneSwitches.zonePropColors[i] = 0;
        gPropertySetState.lowerIndex = 1;
        gPropertySetState.upperIndex = 3;
        gPropertySetState.isoSurfaceSide = c.side;
        gDisplaySettings.chairmode = c.chair;
        gDisplaySettings.chairshells = c.shells;
        // The same model is prepared again for each case, so the show bits left by the previous
        // case must be replaced and not added to.
        prepareFacesDisplay(model_);
        for (const Leaf& leaf : leaves()) {
            // The lower index belongs to the range and the upper one does not: with 1 and 3,
            // properties 1 and 2 of the five are inside while 0, 3 and 4 are outside.
            bool inRange = leaf.property >= 1 && leaf.property < 3;
            EXPECT_EQ(hex(leaf.volume->flags & kVolShowMask), hex(inRange ? c.inRange : c.outRange))
                << "side " << c.side << " chair " << c.chair << " shells " << c.shells << " property " << leaf.property;
        }
    }
}

TEST_F(FacesDisplayTest, DrawingModeFollowsShadingDrapeAndContoursInThatOrder) {
    struct Case {
        int gouraud, drape, contours;
        uint32_t mode;
    };
    // Contours win over everything else, as the last row shows with all three set. A drape takes
    // effect only with smooth shading: the row 0, 1, 0 stays faceted although the drape is on.
    const Case cases[] = {
        {1, 0, 0, kVolSmooth},      {1, 1, 0, kVolTextureA},   {0, 1, 0, kVolFaceted},
        {0, 0, 1, kVolZContourA},   {1, 1, 1, kVolZContourA},
    };
    build(1, 2, 0);
    for (const Case& c : cases) {
        gFacesDisplaySettings.gouraudShading = c.gouraud;
        gFacesDisplaySettings.drapeImageLoaded = 1;
        gFacesDisplaySettings.zoneImageDrape[1] = c.drape;
        gZoneSwitches.zoneContours[1] = c.contours;
        prepareFacesDisplay(model_);
        for (const Leaf& leaf : leaves()) {
            // Drape and contours are switched on for zone 1 alone, so zone 0 must follow the
            // shading setting in every case. This catches a zone setting that spreads to its
            // neighbour.
            uint32_t expected = leaf.zone == 1 ? c.mode : (c.gouraud ? kVolSmooth : kVolFaceted);
            EXPECT_EQ(hex(leaf.volume->flags & kVolDrawingFlags), hex(expected))
                << "gouraud " << c.gouraud << " drape " << c.drape << " contours " << c.contours << " zone " << leaf.zone;
        }
    }
}

TEST_F(FacesDisplayTest, KeysComeFromZonesFromFaultBlocksOrTheFirstZoneColour) {
    build(2, 3, 0);
    prepareFacesDisplay(model_);
    for (const Leaf& leaf : leaves()) {
        EXPECT_EQ(hex(leaf.volume->key), hex(packColorKey(gZoneColorTable[leaf.zone]))) << "zone " << leaf.zone;
    }
    // With this switch on, the same colour table is indexed by the fault block's id instead of the
    // zone's, so the three zones of one block share a key.
    gFacesDisplaySettings.applyZoneColors = 1;
    prepareFacesDisplay(model_);
    for (const Leaf& leaf : leaves()) {
        EXPECT_EQ(hex(leaf.volume->key), hex(packColorKey(gZoneColorTable[leaf.block]))) << "block " << leaf.block;
    }
    // Deleted by hand because the next build() overwrites model_; TearDown() then frees only the
    // second model.
    FaceDelete(model_, 1);
    gFacesDisplaySettings.applyZoneColors = 0;
    build(3, 0, 0);
    prepareFacesDisplay(model_);
    ASSERT_EQ(leaves().size(), 3u);
    for (const Leaf& leaf : leaves()) {
        // These leaves have no zone above them, so leaf.zone is -1 and cannot serve as an index.
        // The three blocks share the first zone colour.
        EXPECT_EQ(hex(leaf.volume->key), hex(packColorKey(gZoneColorTable[0]))) << "block " << leaf.block;
        EXPECT_EQ(leaf.volume->flags & kVolShowMask, kVolShowMask);
    }
}

TEST_F(FacesDisplayTest, PropertyColouredZoneTakesTableColoursAndTheNonPropertyColour) {
    build(1, 2, 4);
    gZoneSwitches.zonePropColors[0] = 0;
    gPropertySetState.colorStart = 5;
    gPropertySetState.colorStep = 3;
    gPropertySetState.lowerIndex = 0;
    gPropertySetState.upperIndex = 4;
    prepareFacesDisplay(model_);
    for (const Leaf& leaf : leaves()) {
        // The start counts from 1 and the table from 0, so start 5 with step 3 gives index 4 + 3 *
        // property: 4, 7, 10 and 13 for the four properties. Zone 1 keeps its own zone colour.
        uint32_t expected = leaf.zone == 0 ? packColorKey(gPropertySetState.colorTable[4 + 3 * leaf.property])
                                           : packColorKey(gZoneColorTable[leaf.zone]);
        EXPECT_EQ(hex(leaf.volume->key), hex(expected)) << "zone " << leaf.zone << " property " << leaf.property;
    }
    for (int32_t v = 0; v < model_->volumeCount; ++v) {
        Vol* volume = &model_->tree[v];
        // The zone volume above the property leaves is not in leaves(), so it is looked up in the
        // tree. Its key is a fixed colour that comes from neither table.
        if (VolType(volume) == kVolZone && volume->id == 0) {
            EXPECT_EQ(hex(volume->key), hex(packColorKey(RgbColor{205, 120, 85}))) << "the non-property colour";
        }
    }
}

TEST_F(FacesDisplayTest, TransparentZoneDrawsItsHiddenLevelsInTheBlendedPass) {
    build(1, 1, 4);
    gZoneSwitches.zonePropColors[0] = 0;
    gPropertySetState.lowerIndex = 1;
    gPropertySetState.upperIndex = 2;
    gFacesDisplaySettings.zoneTransparent[0] = 1;
    prepareFacesDisplay(model_);
    for (const Leaf& leaf : leaves()) {
        // The range from 1 up to but not including 2 holds property 1 only. Levels 0, 2 and 3
        // would be hidden in an opaque zone; here they keep their show bits and are marked for the
        // second pass.
        bool inRange = leaf.property == 1;
        EXPECT_EQ(leaf.volume->flags & kVolShowMask, kVolShowMask) << "property " << leaf.property;
        EXPECT_EQ((leaf.volume->flags & kVolSecondPassOnly) != 0, !inRange) << "property " << leaf.property;
    }
    // The next rebuild without transparency puts every level back in the first pass.
    gFacesDisplaySettings.zoneTransparent[0] = 0;
    // The flag lives on the volumes between calls, so prepareFacesDisplay has to clear it as well
    // as set it.
    prepareFacesDisplay(model_);
    for (const Leaf& leaf : leaves()) EXPECT_EQ(leaf.volume->flags & kVolSecondPassOnly, 0u);
}

// The two arrays return to opposite values: 0 means opaque in zoneTransparent, while 1 in
// zoneTransColor means that the zone keeps its colour. Both start here from the value they must
// not end with.
TEST_F(FacesDisplayTest, TransparencyResetMakesEveryZoneOpaqueAndKeepingItsColours) {
    gFacesDisplaySettings.zoneTransparent[3] = 1;
    gFacesDisplaySettings.zoneTransColor[7] = 0;
    resetZoneTransparency();
    EXPECT_EQ(gFacesDisplaySettings.zoneTransparent[3], 0);
    EXPECT_EQ(gFacesDisplaySettings.zoneTransColor[7], 1);
}

TEST_F(FacesDisplayTest, TransparencyResetOfTheDrawingHelpersResetsTheZones) {
    gFacesDisplaySettings.zoneTransparent[2] = 1;
    gFacesDisplaySettings.zoneTransColor[2] = 0;
    // This is the general reset, not resetZoneTransparency, and the zones' flags have to change
    // all the same.
    resetTransparency();
    EXPECT_EQ(gFacesDisplaySettings.zoneTransparent[2], 0) << "installed as the zones' transparency reset";
    EXPECT_EQ(gFacesDisplaySettings.zoneTransColor[2], 1);
}

TEST_F(FacesDisplayTest, ZContourBandsComeFromTheRangeAndNeverFromAZeroInterval) {
    FaceDrawStyle style;
    zContourModel(style);
    struct Case {
        double minimum, maximum, interval;
        int bands;  // 0: no texture made
    };
    // The number of bands is the range divided by the interval: 2 / 0.5 = 4 and 2 / 0.0625 = 32,
    // with one level fewer because levels lie between bands.
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0},      // no interval: the library's default contour stays
        {-1.0, 1.0, -0.5, 0},    // a negative interval likewise
        {0.0, 0.0, 0.25, 1},     // an empty range still gives one band
        {-1.0, 1.0, 0.5, 4},     // one band per key entry: levels -0.5, 0 and 0.5
        {-1.0, 1.0, 0.0625, 32}, // 31 levels, 32 entries
    };
    gZContourLevels.clear();
    gFacesDisplaySettings.contourColorStart = 1;
    gFacesDisplaySettings.contourColorStep = 1;
    for (const Case& c : cases) {
        // The texture of the previous case is removed first, so a pointer found afterwards was
        // made by the current case and a null means that it made none.
        if (style.zContour != nullptr) {
            TexDelete(style.zContour);
            style.zContour = nullptr;
        }
        gFacesDisplaySettings.contourMin = c.minimum;
        gFacesDisplaySettings.contourMax = c.maximum;
        gFacesDisplaySettings.contourInterval = c.interval;
        int status = 0;
        // The interval sets the levels, the key entries are counted from them, and the bands
        // follow that count. Taken in another order, the texture would show the previous case's
        // levels.
        setZContourInterval(c.interval, &status);
        countColorKeyEntries(kKeyZ);
        applyFacesZContours(model_, &style);
        if (c.bands == 0) {
            EXPECT_EQ(style.zContour, nullptr) << "interval " << c.interval;
        } else {
            ASSERT_NE(style.zContour, nullptr) << "interval " << c.interval;
            Image& image = style.zContour->image;
            const auto* texels = static_cast<const uint32_t*>(image.getPtr(&image, nullptr));
            ASSERT_NE(texels, nullptr);
            // Counts the changes from one texel to the next, starting at 1 for the first band. A
            // texel is compared as one 32-bit word, so a difference in one channel is enough.
            int runs = 1;
            for (int t = 1; t < image.size[0]; ++t) runs += texels[t] != texels[t - 1] ? 1 : 0;
            EXPECT_EQ(runs, c.bands) << "distinct colour bands for interval " << c.interval;
        }
    }
    FaceDrawStyleFree(&style);
}

// The bands show the Z colour key: band i in the colour of key entry i, from the bottom of
// the contour range up, however the start and step would run past the table's end.
TEST_F(FacesDisplayTest, ZContourBandsTakeTheColoursOfTheirKeyEntries) {
    FaceDrawStyle style;
    zContourModel(style);
    gFacesDisplaySettings.contourMin = -1.0;
    gFacesDisplaySettings.contourMax = 1.0;
    gFacesDisplaySettings.contourInterval = 0.5;
    gFacesDisplaySettings.contourColorStart = 1;
    gFacesDisplaySettings.contourColorStep = 16;
    int status = 0;
    setZContourInterval(0.5, &status);
    countColorKeyEntries(kKeyZ);
    // A range of 2 with interval 0.5 gives 4 entries; the band comparison at the end relies on
    // this number.
    ASSERT_EQ(gColorKey[kKeyZ], 4);
    applyFacesZContours(model_, &style);
    ASSERT_NE(style.zContour, nullptr);
    Image& image = style.zContour->image;
    const auto* texels = static_cast<const unsigned char*>(image.getPtr(&image, nullptr));
    ASSERT_NE(texels, nullptr);
    std::vector<RgbColor> runs;
    for (int t = 0; t < image.size[0]; ++t) {
        // A texel has four bytes; the first three are the colour and the fourth is left out of the
        // comparison.
        const RgbColor c{texels[4 * t], texels[4 * t + 1], texels[4 * t + 2]};
        // A colour is stored only where it changes, so each band adds one element whatever its
        // width in texels.
        if (runs.empty() || !(runs.back() == c)) runs.push_back(c);
    }
    ASSERT_EQ(runs.size(), 4u);
    // The expected index comes from the lookup by key entry, not from arithmetic here, so the
    // bands are held to the same rule as the key.
    for (int e = 0; e < 4; ++e) EXPECT_EQ(runs[e], gZColorTable[getKeyEntryColorIndex(2, e)]) << "band " << e;
    FaceDrawStyleFree(&style);
}

TEST_F(FacesDisplayTest, ColourSpreadGivesDefinedLevelsForOneOrNoEntry) {
    struct Case {
        int n, start, step;
    };
    // Positions count from 1. Two entries land on 1 and 64, three on 1, 32 and 63. With 65 entries
    // the step falls to 0 and all of them share colour 32.
    const Case cases[] = {{0, 32, 1}, {1, 32, 1}, {2, 1, 63}, {3, 1, 31}, {65, 32, 0}};
    for (const Case& c : cases) {
        // Values that no case expects, so an output left unwritten is noticed.
        int start = -1, step = -1;
        spreadColors(c.n, kColorTableSize, &step, &start);
        EXPECT_EQ(start, c.start) << "entries " << c.n;
        EXPECT_EQ(step, c.step) << "entries " << c.n;
    }
    // No levels (one key entry): the faces property takes the middle colour.
    gPropertySetState.levels.clear();
    // Spoils the first entry so that the reload from the defaults can be seen.
    gPropertySetState.colorTable[0] = RgbColor{1, 2, 3};
    resetFacesPropertyColors();
    EXPECT_EQ(gPropertySetState.colorStart, 32);
    EXPECT_EQ(gPropertySetState.colorStep, 1);
    RgbColor defaults[kColorTableSize];
    getDefaultPropertyColors(defaults);
    EXPECT_EQ(gPropertySetState.colorTable[0], defaults[0]) << "the table reloaded from the defaults";
}

TEST_F(FacesDisplayTest, SwitchCountsAreClampedIntoTheTables) {
    resetZoneSwitches(5000, -3);
    EXPECT_EQ(gZoneSwitches.zoneCount, kMaxZoneSwitches);
    EXPECT_EQ(gZoneSwitches.blockCount, 0);
    // The lower limits differ: a zone count of 0 becomes 1, whereas the block count may be 0, as
    // the call above shows.
    setZoneSwitchCounts(0, 99999);
    EXPECT_EQ(gZoneSwitches.zoneCount, 1);
    EXPECT_EQ(gZoneSwitches.blockCount, kMaxBlockSwitches);
    // A model with more zones than the table still builds its flags without leaving it.
    build(1, 300, 0);
    prepareFacesDisplay(model_);
    EXPECT_EQ(gZoneSwitches.zoneCount, kMaxZoneSwitches);
}

}  // namespace

namespace {

// Kept outside the test because a lambda used as a plain function pointer cannot capture a local.
// The -1 means that no menu was rebuilt.
int gRebuiltMenu = -1;

TEST(AllanReset, PutsTheAllanFaultMenuBackToItsStart) {
    gZoneSwitches = ZoneSwitches();
    // With three zones the reset covers entries 0 to 3, one more than the zone count, and entry 5
    // lies outside it.
    setZoneSwitchCounts(3, 2);
    gFacesDisplaySettings = FacesDisplaySettings();
    gPropertySetState = PropertyDisplayState();
    // Four levels, so the upper index must come back as 4 + 1 = 5.
    gPropertySetState.levels = {10, 20, 30, 40};
    gFacesDisplaySettings.allanFaults = 2;
    gFacesDisplaySettings.allanSurfaces = {4, 7};
    gFacesDisplaySettings.allanLowerIndex = 2;
    gFacesDisplaySettings.allanUpperIndex = 3;
    gFacesDisplaySettings.allanSide = 0;
    for (int zone = 0; zone <= 3; ++zone) {
        gZoneSwitches.allanZoneShown[zone] = 0;
        gZoneSwitches.allanZoneColors[zone] = 0;
    }
    gZoneSwitches.allanZoneShown[5] = 0;  // beyond the model's zones: left alone
    // Cleared beforehand so that the rebuild request checked at the end can only come from the
    // reset.
    setDisplayListRebuild(gMainWindowId, 0);
    auto savedInitMenu = gSceneHooks.initMenu;
    gSceneHooks.initMenu = [](int menu, int) { gRebuiltMenu = menu; };

    resetAllanFaultSelections();
    gSceneHooks.initMenu = savedInitMenu;

    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0);
    EXPECT_TRUE(gFacesDisplaySettings.allanSurfaces.empty());
    for (int zone = 0; zone <= 3; ++zone) {
        EXPECT_EQ(gZoneSwitches.allanZoneShown[zone], 1) << zone;
        EXPECT_EQ(gZoneSwitches.allanZoneColors[zone], 1) << zone;
    }
    EXPECT_EQ(gZoneSwitches.allanZoneShown[5], 0);
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 0);
    EXPECT_EQ(gFacesDisplaySettings.allanUpperIndex, 5) << "the level count plus 1";
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 1) << "inside";
    EXPECT_EQ(gRebuiltMenu, 16);
    EXPECT_EQ(needsDisplayListRebuild(gMainWindowId), 1);
}

}  // namespace
