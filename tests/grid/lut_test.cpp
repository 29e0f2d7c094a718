// Colour look-up tables: the value mapping, the alpha ramp, the colour builders, colour
// refinement and which operations renew the change stamp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/grid_sv.h"
#include "grid/lut.h"
#include "grid_test_support.h"

namespace {

using gridtest::MessageCapture;

// An entry packs red in its lowest byte, then green, then blue, with alpha in the top byte. The
// shift therefore leaves alpha as 0..255, and rgbOf below masks it away so that colours can be
// compared whatever the ramp did.
uint32_t alphaOf(const Lut& lut, uint32_t i) { return lut[i] >> 24; }
uint32_t rgbOf(const Lut& lut, uint32_t i) { return lut[i] & 0xFFFFFFu; }
// Shifts bind tighter than |, so no brackets are needed. Nothing is masked: a component outside
// 0..255 would spill into its neighbours. Example: packed(10, 20, 30) is 0x1E140A.
uint32_t packed(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

// The alpha the ramp gives entry i for measure m (before clamping to -1..1).
uint32_t rampAlpha(double m) {
    // Clamping first keeps the result within 0..255. The 0.5 below rounds to nearest: -1 gives 0,
    // 0 gives 128 (127.5 + 0.5) and 1 gives 255.
    m = std::max(-1.0, std::min(1.0, m));
    return static_cast<uint32_t>((m + 1.0) * 127.5 + 0.5);
}

// ---- Mapping ---------------------------------------------------------------------------

TEST(LutMapping, SetUpFromPairsAsATable) {
    struct Case {
        const char* what;
        std::vector<float> values, indices;
        // Pieces, not pairs: the range below the first value is a piece of its own, so n pairs
        // that survive skipping and merging give n + 1 pieces.
        int mappingCount;
        std::vector<std::pair<float, float>> valueToIndex;
    };
    const float huge = kGridHuge;
    // The expected indices follow from straight lines between the kept pairs. Collinear: 254 / 100
    // = 2.54 per unit, so 25 gives 1 + 63.5 = 64.5. Bent: 199 / 50 = 3.98 per unit up to 50, so 25
    // gives 100.5, then 55 / 50 = 1.1, so 75 gives 227.5. A single remaining value acts as a step
    // from 1 to 255, which is why the given index 40 never shows up.
    const std::vector<Case> cases = {
        {"one pair: at or above it 255, below it 1", {5}, {40}, 2, {{5, 255}, {6, 255}, {4.9f, 1}, {-huge, 1}, {huge, 255}}},
        {"three collinear pairs merge into one piece", {0, 50, 100}, {1, 128, 255}, 3,
         {{0, 1}, {25, 64.5f}, {50, 128}, {99, 252.46f}, {100, 255}}},
        {"a bent middle pair stays", {0, 50, 100}, {1, 200, 255}, 4, {{25, 100.5f}, {50, 200}, {75, 227.5f}}},
        {"a middle pair within 0.001 of the line merges", {0, 50, 100}, {1, 128.0009f, 255}, 3, {{50, 128}}},
        {"a middle pair 0.002 off the line stays", {0, 50, 100}, {1, 128.002f, 255}, 4, {{50, 128.002f}}},
        {"equal consecutive values: the second pair is skipped", {0, 0, 10}, {1, 50, 255}, 3,
         {{0, 1}, {5, 128}, {10, 255}}},
        {"all values equal", {3, 3, 3}, {1, 128, 255}, 2, {{2, 1}, {3, 255}, {4, 255}}},
        {"a HUGE middle value is skipped", {0, huge, 100}, {1, 7, 255}, 3, {{50, 128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lut lut;
        ASSERT_EQ(lut.mappingSetup(c.values.data(), c.indices.data(), static_cast<int>(c.values.size())), 0);
        EXPECT_EQ(lut.mappingCount(), c.mappingCount);
        // The first piece starts at -kGridHuge, so a value below the first pair still finds a
        // piece.
        EXPECT_EQ(lut.breakpoint(0), -kGridHuge);
        // The start is deliberately a little above 1. EXPECT_FLOAT_EQ allows four units in the
        // last place and 1.000001f is about eight above 1, so a plain 1 would fail here.
        EXPECT_FLOAT_EQ(lut.startIndex(0), 1.000001f);
        EXPECT_EQ(lut.startIndex(lut.mappingCount() - 1), 255.0f);
        // A piece between equal values, or one that reaches out to HUGE, must not leave an
        // infinite or NaN slope behind, because that would spoil each index computed from it.
        for (int k = 0; k < lut.mappingCount(); ++k) {
            EXPECT_TRUE(std::isfinite(lut.slope(k))) << "slope " << k;
        }
        for (auto [value, index] : c.valueToIndex) {
            // The tolerance matches the merge limit: the middle pair at 128.0009 may be dropped,
            // and 128 still counts as its index.
            EXPECT_NEAR(lut.indexOf(value), index, 1e-3) << "value " << value;
        }
    }
}

TEST(LutMapping, EndValuesAndTheInverse) {
    const float values[] = {-20, 0, 80};
    const float indices[] = {1, 100, 255};
    Lut lut;
    ASSERT_EQ(lut.mappingSetup(values, indices, 3), 0);
    // The end values are compared exactly, not within a tolerance: rounding along the slope must
    // not leave the first value just above 1 or the last just below 255.
    EXPECT_EQ(lut.indexOf(-20), 1.0f);
    EXPECT_EQ(lut.indexOf(80), 255.0f);
    EXPECT_EQ(lut.indexOf(-1e30f), 1.0f);
    // NaN compares false with everything, so it needs a defined outcome; it lands at the low end
    // like a value far below the table.
    EXPECT_EQ(lut.indexOf(std::nanf("")), 1.0f);
    // Everything at or below the first value shares index 1, so the inverse cannot name one value
    // and returns the open end instead. Index 255 does the same at the top.
    EXPECT_EQ(lut.valueOf(1), -kGridHuge);
    EXPECT_EQ(lut.valueOf(0.5f), -kGridHuge);
    EXPECT_EQ(lut.valueOf(255), kGridHuge);
    // These values lie strictly between the ends, where the mapping is one to one. -19.5, for
    // instance, maps to 1 + 0.5 x 4.95 = 3.475 and back.
    for (float value : {-19.5f, -10.0f, 0.5f, 40.0f, 79.0f}) {
        EXPECT_NEAR(lut.valueOf(lut.indexOf(value)), value, 1e-3) << value;
    }
    int r = -1, g = -1, b = -1;
    // Above 0 the slope is 155 / 80 = 1.9375, so 0.001 has index 100.0019 and reads entry 100. The
    // -1 starting values make the comparison fail if colorOf writes nothing.
    lut[100] = packed(10, 20, 30) | 0xFF000000u;
    lut.colorOf(0.001f, &r, &g, &b);
    EXPECT_EQ(packed(r, g, b), packed(10, 20, 30));
}

TEST(LutMapping, UnboundedEndsAreRefusedAndLeaveTheTableAlone) {
    const float huge = kGridHuge;
    const float good[] = {0, 100};
    const float indices[] = {1, 255};
    Lut lut;
    ASSERT_EQ(lut.mappingSetup(good, indices, 2), 0);
    // An end that is HUGE or NaN gives no line to draw, unlike a HUGE middle value, which the
    // table test above shows being skipped.
    for (const std::vector<float>& bad : {std::vector<float>{0, huge}, {-huge, 100}, {huge, huge}, {std::nanf(""), 1}}) {
        MessageCapture capture;
        uint32_t stamp = lut.stamp;
        EXPECT_EQ(lut.mappingSetup(bad.data(), indices, 2), 3);
        ASSERT_EQ(MessageCapture::texts().size(), 1u);
        EXPECT_EQ(MessageCapture::texts()[0].level, kMessageError);
        EXPECT_EQ(MessageCapture::texts()[0].text, "Error: Lut::mappingSetup bounds must be defined");
        // A refused call must be without effect: same stamp, same three pieces, and 50 still
        // halfway at 128. The checks need the good setup made before the loop.
        EXPECT_EQ(lut.stamp, stamp);
        EXPECT_EQ(lut.mappingCount(), 3);
        EXPECT_NEAR(lut.indexOf(50), 128, 1e-3);
    }
    MessageCapture capture;
    // An empty list is refused with the same code as an unbounded end.
    EXPECT_EQ(lut.mappingSetup(good, indices, 0), 3);
    const int rgb[] = {1, 2, 3, 4, 5, 6};
    const float unbounded[] = {0, huge};
    // Taken before the two refused builders, to show that they give up before writing colours and
    // not halfway through.
    uint32_t entry = lut[200];
    EXPECT_EQ(lut.setContinuous(unbounded, rgb, 2), 3);
    EXPECT_EQ(lut.setStepped(unbounded, rgb, 0), 3);
    EXPECT_EQ(lut[200], entry);
}

TEST(LutMapping, WithoutAMappingEveryValueIsIndexOne) {
    Lut lut;
    EXPECT_FALSE(lut.hasMapping());
    for (float value : {-kGridHuge, -5.0f, 0.0f, 1e9f, kGridHuge}) EXPECT_EQ(lut.indexOf(value), 1.0f) << value;
    EXPECT_EQ(lut.valueOf(100), -kGridHuge);
    // The room interpolateColor needs: the two ends given by the caller plus up to 31 inserted
    // values. Without a mapping it inserts none and leaves the ends as they were.
    float p[33] = {0, 100};
    EXPECT_EQ(lut.interpolateColor(p), 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 100);
}

TEST(LutMapping, HandMadeIndicesStayInsideTheEntries) {
    const float values[] = {0, 10, 20};
    // Lines through these pairs would run far outside the table: with 44 per unit from -40, value
    // 0.25 would give -29 and 9.5 would give 378. The index selects one of 256 entries, so it has
    // to be held to 1..255.
    const float indices[] = {-40, 400, 255};
    Lut lut;
    ASSERT_EQ(lut.mappingSetup(values, indices, 3), 0);
    // A step of 0.25 is exact in binary, so the loop hits 0, 10 and 20 themselves as well as
    // points between and beyond them.
    for (float value = -1; value < 21; value += 0.25f) {
        float index = lut.indexOf(value);
        EXPECT_GE(index, 1.0f) << value;
        EXPECT_LE(index, 255.0f) << value;
    }
}

// ---- Alpha ramp ------------------------------------------------------------------------

TEST(LutAlpha, DefaultRampLeavesTheLastThreeEntriesPartlyTransparent) {
    const float values[] = {0, 100};
    const int rgb[] = {0, 0, 0, 255, 255, 255};
    Lut lut;
    ASSERT_EQ(lut.setContinuous(values, rgb, 2), 0);
    EXPECT_EQ(alphaOf(lut, 0), 0u);
    // Entry 252 is the last with a full measure, 0.2 x 5 = 1. Rounding error in the falling f does
    // no harm there, since anything from about 0.997 up still gives 255.
    for (uint32_t i = 1; i <= 252; ++i) ASSERT_EQ(alphaOf(lut, i), 255u) << i;
    // f starts at 0.2 x 256 and falls by 0.2 per entry: 0.8, 0.6, 0.4 at entries 253..255.
    EXPECT_NEAR(alphaOf(lut, 253), rampAlpha(0.8), 1.0);
    // Measures 0.6 and 0.4 give 204 and 179. The tolerance of 1 is for f, which can land just to
    // either side of a rounding step: 0.8 gives exactly 229.5 before rounding.
    EXPECT_NEAR(alphaOf(lut, 254), rampAlpha(0.6), 1.0);
    EXPECT_NEAR(alphaOf(lut, 255), rampAlpha(0.4), 1.0);
}

TEST(LutAlpha, BoundsSetASoftRampAroundTheirIndices) {
    // Values 0..254 map to indices 1..255: value v has index v + 1.
    const float values[] = {0, 254};
    const float indices[] = {1, 255};
    Lut lut;
    // The slope is 1, so a bound and its index differ by exactly 1 and the ramps can be worked out
    // by hand.
    ASSERT_EQ(lut.mappingSetup(values, indices, 2), 0);
    lut.setLower(99.5f);  // index 100.5: entry 100 half an index below it
    // The measure is 0.2 x (i + 0.5 - 100.5): 0 at entry 100, hence 128. It reaches -1 at entry 95
    // and 1 at entry 105, so 90 and 110 are well clear of the ramp.
    EXPECT_EQ(alphaOf(lut, 100), 128u);
    EXPECT_EQ(alphaOf(lut, 90), 0u);
    EXPECT_EQ(alphaOf(lut, 110), 255u);
    EXPECT_NEAR(alphaOf(lut, 102), rampAlpha(0.2 * (102 + 0.5 - 100.5)), 1.0);

    lut.setUpper(149.5f);  // index 150.5: entry 150 half an index below it
    // The lower bound is still set, so an entry now has to pass both ramps. Entry 125 is 25
    // indices from either bound and stays opaque.
    EXPECT_EQ(alphaOf(lut, 150), 128u);
    EXPECT_EQ(alphaOf(lut, 160), 0u);
    EXPECT_EQ(alphaOf(lut, 125), 255u);

    lut.invert = true;
    // invert is a plain field: setting it changes no entry until the alphas are rebuilt. Entry 0
    // stays transparent even when inverted.
    lut.rebuildAlpha();
    EXPECT_EQ(alphaOf(lut, 90), 255u);
    EXPECT_EQ(alphaOf(lut, 125), 0u);
    EXPECT_EQ(alphaOf(lut, 160), 255u);
    EXPECT_EQ(alphaOf(lut, 0), 0u);

    lut.invert = false;
    // This also rebuilds the alphas with invert off again. The upper index is 51 and the lower
    // 100.5, so no entry lies inside both bounds.
    lut.setUpper(50);  // below the lower bound
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(alphaOf(lut, i), 0u) << i;

    // The ramp after a reset differs from the default one tested above: entries 253..255 are fully
    // opaque too.
    lut.resetBounds();
    EXPECT_EQ(lut.rampFactor, 1.0f);
    EXPECT_EQ(alphaOf(lut, 0), 0u);
    for (uint32_t i = 1; i < 256; ++i) ASSERT_EQ(alphaOf(lut, i), 255u) << i;
}

TEST(LutAlpha, ThresholdKeepsHalfOpaqueEntriesAndTheStamp) {
    Lut lut;
    lut[0] = 0xFF000000u;
    // These two straddle the threshold: 128 / 255 is 0.502 and 127 / 255 is 0.498. The colour bits
    // must survive in both, also in the entry that turns transparent.
    lut[10] = 128u << 24 | packed(1, 2, 3);
    lut[11] = 127u << 24 | packed(4, 5, 6);
    lut[12] = 255u << 24;
    // Read after the direct writes to the entries, so the comparison below covers thresholdAlpha
    // alone.
    uint32_t stamp = lut.stamp;
    lut.thresholdAlpha(0.49999f);
    EXPECT_EQ(lut[10], 255u << 24 | packed(1, 2, 3));
    EXPECT_EQ(lut[11], packed(4, 5, 6));
    EXPECT_EQ(alphaOf(lut, 12), 255u);
    EXPECT_EQ(alphaOf(lut, 13), 0u);
    EXPECT_EQ(lut[0], 0xFF000000u);
    EXPECT_EQ(lut.stamp, stamp);
}

// ---- Colour builders -------------------------------------------------------------------

TEST(LutBuilders, ContinuousTablesAsATable) {
    struct Case {
        const char* what;
        std::vector<float> values;
        std::vector<int> rgb;
        std::vector<std::pair<uint32_t, uint32_t>> entries;  // entry, colour
        std::vector<std::pair<float, float>> valueToIndex;
    };
    // Colours are spread evenly over indices 1..255 whatever the spacing of their values: the
    // middle one of three sits at 128 although its value is 10 of 100. Entry 64 is 63 / 127 of the
    // way from red to green, so red is 128.5 and green 126.5, both cut down to whole numbers.
    // Value 55 is halfway from 10 to 100, hence index 191.5.
    const std::vector<Case> cases = {
        {"straight ramp", {0, 10}, {0, 0, 0, 254, 254, 254},
         {{1, packed(0, 0, 0)}, {128, packed(127, 127, 127)}, {255, packed(254, 254, 254)}},
         {{0, 1}, {5, 128}, {10, 255}}},
        {"bent ramp", {0, 10, 100}, {255, 0, 0, 0, 255, 0, 0, 0, 255},
         {{1, packed(255, 0, 0)}, {128, packed(0, 255, 0)}, {255, packed(0, 0, 255)}, {64, packed(128, 126, 0)}},
         {{10, 128}, {55, 191.5f}}},
        {"one colour", {7}, {9, 8, 7}, {{1, packed(9, 8, 7)}, {255, packed(9, 8, 7)}}, {{6, 1}, {7, 255}}},
        {"components keep their low 8 bits", {0, 1}, {256 + 1, 2, 3, 4, 5, 6}, {{1, packed(1, 2, 3)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lut lut;
        // Set by hand so that the check below proves setContinuous clears it; a new table might
        // have it false already.
        lut.stepped = true;
        ASSERT_EQ(lut.setContinuous(c.values.data(), c.rgb.data(), static_cast<int>(c.values.size())), 0);
        EXPECT_FALSE(lut.stepped);
        EXPECT_EQ(lut[0], 0u);
        // Alpha is left out of the comparison because the default ramp makes entry 255 partly
        // transparent.
        for (auto [entry, colour] : c.entries) EXPECT_EQ(rgbOf(lut, entry), colour) << "entry " << entry;
        for (auto [value, index] : c.valueToIndex) EXPECT_NEAR(lut.indexOf(value), index, 1e-3) << value;
    }
}

TEST(LutBuilders, SteppedTablesShowOneColourPerClass) {
    const int rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const uint32_t red = packed(255, 0, 0), green = packed(0, 255, 0), blue = packed(0, 0, 255);
    // Goes through the mapping and the entry together, so a class is checked by value without
    // fixing which index it has.
    auto colourAt = [](const Lut& lut, float value) {
        int r, g, b;
        lut.colorOf(value, &r, &g, &b);
        return packed(r, g, b);
    };
    {
        SCOPED_TRACE("three colours, two boundaries");
        const float bounds[] = {10, 20, 12345};  // the third value is not used
        Lut lut;
        ASSERT_EQ(lut.setStepped(bounds, rgb, 3), 0);
        EXPECT_TRUE(lut.stepped);
        EXPECT_EQ(lut[0], 0u);
        // The samples keep just off the boundaries; the class of a value exactly on one is left
        // open here.
        for (float value : {-1e6f, 0.0f, 9.99f}) EXPECT_EQ(colourAt(lut, value), red) << value;
        for (float value : {10.01f, 15.0f, 19.99f}) EXPECT_EQ(colourAt(lut, value), green) << value;
        for (float value : {20.01f, 29.0f, 31.0f, 1e6f}) EXPECT_EQ(colourAt(lut, value), blue) << value;
        EXPECT_EQ(alphaOf(lut, 2), 255u);
        // Entries beyond those the classes need hold the last colour, so large values stay blue.
        EXPECT_EQ(rgbOf(lut, 200), blue);
    }
    {
        SCOPED_TRACE("two colours, one boundary");
        // Two colours need one boundary. The 0 would be out of order if it were read.
        const float bounds[] = {10, 0};
        Lut lut;
        ASSERT_EQ(lut.setStepped(bounds, rgb, 2), 0);
        EXPECT_EQ(colourAt(lut, 9.9f), red);
        EXPECT_EQ(colourAt(lut, 10.1f), green);
        EXPECT_EQ(colourAt(lut, 1e9f), green);
    }
    {
        SCOPED_TRACE("one colour");
        const float bounds[] = {0};
        Lut lut;
        ASSERT_EQ(lut.setStepped(bounds, rgb, 1), 0);
        for (float value : {-1e9f, 0.0f, 1e9f}) EXPECT_EQ(colourAt(lut, value), red) << value;
    }
}

// ---- Colour refinement -----------------------------------------------------------------

TEST(LutInterpolateColor, InsertsValuesWhereTheColourBends) {
    {
        SCOPED_TRACE("a straight ramp needs nothing");
        const float values[] = {0, 100};
        const int rgb[] = {0, 0, 0, 250, 100, 30};
        Lut lut;
        ASSERT_EQ(lut.setContinuous(values, rgb, 2), 0);
        // Both ends are table values and each component runs linearly between them, so no point in
        // the middle departs from the line.
        float p[33] = {0, 100};
        EXPECT_EQ(lut.interpolateColor(p), 0);
        EXPECT_EQ(p[1], 100);
    }
    {
        SCOPED_TRACE("black, white, black bends once at the white");
        const float values[] = {0, 50, 100};
        const int rgb[] = {0, 0, 0, 255, 255, 255, 0, 0, 0};
        Lut lut;
        ASSERT_EQ(lut.setContinuous(values, rgb, 3), 0);
        float p[33] = {0, 100};
        ASSERT_EQ(lut.interpolateColor(p), 1);
        EXPECT_EQ(p[0], 0);
        // One index covers 100 / 254, about 0.39, so the tolerance accepts white found one index
        // off. The far end moves up to p[2] to make room.
        EXPECT_NEAR(p[1], 50, 0.5);
        EXPECT_EQ(p[2], 100);
    }
    {
        SCOPED_TRACE("two neighbouring indices are never split");
        const float values[] = {0, 254};
        const int rgb[] = {0, 0, 0, 255, 255, 255, 0, 0, 0};
        Lut lut;
        ASSERT_EQ(lut.setContinuous(values, rgb, 2), 0);
        // Value v has index v + 1 here, so these ends fall in entries 11 and 12 with no entry
        // between them to insert. Only two colours are passed; the third is not used.
        float p[33] = {10.0f, 11.5f};
        EXPECT_EQ(lut.interpolateColor(p), 0);
    }
    {
        SCOPED_TRACE("alternating classes: refinement stops five levels deep");
        std::vector<float> bounds;
        std::vector<int> rgb;
        // Black and white classes in turn make the colour bend almost everywhere, so refinement
        // finds a reason to split at each level.
        for (int k = 0; k < 255; ++k) {
            bounds.push_back(static_cast<float>(k));
            int level = k % 2 == 0 ? 0 : 255;
            rgb.insert(rgb.end(), {level, level, level});
        }
        Lut lut;
        ASSERT_EQ(lut.setStepped(bounds.data(), rgb.data(), 255), 0);
        // Eight extra cells with a marker value follow the 33 that may be used, to reveal a write
        // beyond them.
        std::vector<float> p(33 + 8, -7.0f);
        p[0] = -5;
        p[1] = 300;
        int inserted = lut.interpolateColor(p.data());
        ASSERT_GE(inserted, 5);
        // Halving five levels deep inserts at most 1 + 2 + 4 + 8 + 16 = 31 values.
        ASSERT_LE(inserted, 31);
        EXPECT_EQ(p[0], -5);
        EXPECT_EQ(p[inserted + 1], 300);
        // Strictly rising, both ends included: a duplicate or a value inserted in the wrong place
        // would fail.
        for (int i = 0; i <= inserted; ++i) EXPECT_LT(p[i], p[i + 1]) << i;
        for (size_t i = 33; i < p.size(); ++i) EXPECT_EQ(p[i], -7.0f) << "written past the room";
        // Every gap of two or more indices still bends sharply here: only the depth limit
        // can have left one.
        int wideGaps = 0;
        for (int i = 0; i <= inserted; ++i) {
            if (static_cast<int>(lut.indexOf(p[i + 1])) - static_cast<int>(lut.indexOf(p[i])) >= 2) ++wideGaps;
        }
        // At most 32 gaps share 254 indices, nearly 8 each on average, so wide gaps must remain.
        EXPECT_GT(wideGaps, 0);
    }
}

// ---- Copies and stamps -----------------------------------------------------------------

TEST(LutStamps, WhichOperationsRenewTheStamp) {
    const float values[] = {0, 100};
    const int rgb[] = {0, 0, 0, 255, 255, 255};
    Lut lut;
    // The table takes the current count and then advances it, so the next stamp handed out differs
    // from this one.
    EXPECT_EQ(lut.stamp + 1, gChangeCounter) << "a new table takes the counter's value";
    auto renews = [&](const char* what, auto operation) {
        uint32_t before = lut.stamp;
        operation();
        // Greater, not exactly one more: an operation may take a new stamp several times on its
        // way.
        EXPECT_GT(lut.stamp, before) << what;
    };
    renews("setContinuous", [&] { lut.setContinuous(values, rgb, 2); });
    renews("setStepped", [&] { lut.setStepped(values, rgb, 2); });
    renews("mappingSetup", [&] { lut.mappingSetup(values, values, 2); });
    // The bounds need a mapping to be turned into indices, so these calls come after the ones that
    // set one up.
    renews("setLower", [&] { lut.setLower(5); });
    renews("setUpper", [&] { lut.setUpper(50); });
    renews("resetBounds", [&] { lut.resetBounds(); });
    uint32_t before = lut.stamp;
    // The entries may change here without a new stamp, so code that watches the stamp will not
    // notice.
    lut.thresholdAlpha(0.5f);
    EXPECT_EQ(lut.stamp, before);
}

TEST(LutStamps, CopiesAndCopiedMappings) {
    const float values[] = {0, 10, 100};
    const int rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    Lut source;
    ASSERT_EQ(source.setStepped(values, rgb, 3), 0);
    source.setLower(2);
    source.invert = true;

    Lut copy(source);
    // A copy is a table of its own with a later stamp, even though its entries are equal.
    EXPECT_GT(copy.stamp, source.stamp);
    // The mapping is not carried over, so the copy gives index 1 for each value until it gets one.
    EXPECT_FALSE(copy.hasMapping());
    EXPECT_TRUE(copy.stepped);
    EXPECT_EQ(copy.lower, 2.0f);
    EXPECT_TRUE(copy.invert);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(copy[i], source[i]) << i;

    Lut slice;
    slice.copyMapping(source);
    // copyMapping takes over the stamp with the mapping, but not the stepped flag. The two stamps
    // part as soon as the slice is changed itself.
    EXPECT_EQ(slice.stamp, source.stamp);
    EXPECT_FALSE(slice.stepped);
    EXPECT_EQ(slice.mappingCount(), source.mappingCount());
    // One value from each piece and one far beyond the last boundary. The comparison is exact
    // because both tables hold the same numbers.
    for (float value : {-5.0f, 5.0f, 50.0f, 500.0f}) EXPECT_EQ(slice.indexOf(value), source.indexOf(value));
    slice.resetBounds();
    EXPECT_GT(slice.stamp, source.stamp);
    EXPECT_NE(slice[1], source[1]) << "the copy's own bounds change only the copy";

    uint32_t stamp = slice.stamp;
    // Copying from itself must do nothing: dropping the old mapping before reading the source
    // would lose it here.
    slice.copyMapping(slice);
    EXPECT_EQ(slice.stamp, stamp);
    EXPECT_EQ(slice.mappingCount(), source.mappingCount());
}

}  // namespace
