/*
 * Tests how the projection of a newly read grid is held against a reference, and how it travels to
 * and from a Space header. The reference is global state: the first grid checked sets it, later
 * ones are compared with it or filled from it, and resetFileState forgets it. The checks take both
 * projections by reference and may fill in a missing unit, so the tests build fresh objects for a
 * case. Messages are caught by a MessageCapture that lives as long as the case, so its contents
 * belong to that case alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/space.h"
#include "grid/geo_projection.h"
#include "grid/messages.h"
#include "grid_test_support.h"
#include "viewer/shell/model_loading.h"

using gridtest::MessageCapture;

namespace {

// Unit codes as the projection holds them in memory. A Space header stores another number for the
// same unit, for instance 2 for the code 514.
constexpr int32_t kFeet = 514, kUsSurveyFeet = 523, kMeters = 521;

// Two calls with equal arguments give projections that agree in all fields, so a test changes just
// the one it is about. The parameters are 0, 10, 20 and so on, far enough apart that comparing the
// wrong index would be noticed.
GeoProjection projection(int32_t type, int32_t zone = 31, int32_t ellipsoid = 11, int32_t unit = kMeters) {
    GeoProjection p;
    p.type = type;
    p.zone = zone;
    p.ellipsoid = ellipsoid;
    p.xyUnit = GridUnit(unit);
    for (int i = 0; i < GeoProjection::kParameterCount; ++i) p.parameters[i] = 10.0 * i;
    return p;
}

}  // namespace

TEST(Projections, FirstGridBecomesTheReferenceAndAGridWithoutOneTakesIt) {
    MessageCapture capture;
    GeoProjection first = projection(1, 31, 11, kMeters);
    // No reference is set at this point, so the check adopts this projection and the file name and
    // passes.
    ASSERT_TRUE(checkAgainstReference(first, "a.3grd"));
    EXPECT_TRUE(referenceProjection == first);
    EXPECT_EQ(referenceProjectionName(), "a.3grd");

    GeoProjection none;  // type -1, no unit
    // The object itself is changed by the check: its type goes from -1 to 1, and zone and unit
    // come along.
    ASSERT_TRUE(checkAgainstReference(none, "b.3grd"));
    EXPECT_EQ(none.type, 1) << "the grid without projection takes the reference's";
    EXPECT_EQ(none.zone, 31);
    EXPECT_EQ(none.xyUnit.code, kMeters) << "and its unit";
    EXPECT_EQ(referenceProjectionName(), "a.3grd") << "the reference stays the first file's";
    EXPECT_EQ(MessageCapture::all(), "");

    // The viewer forgets the reference when its files change.
    resetFileState();
    EXPECT_EQ(referenceProjection.type, -1);
    EXPECT_EQ(referenceProjectionName(), "");
}

TEST(Projections, KindZoneAndEllipsoidMismatchesWarnNamingBothFiles) {
    struct Case {
        GeoProjection other;
        const char* expected;
    };
    const Case cases[] = {
        {projection(2), "Warning: projections differ (kinds 1 and 2) in ref.3grd and new.3grd"},
        {projection(1, 32), "Warning: projection zones are inconsistent in ref.3grd and new.3grd"},
        {projection(1, 31, 12), "Warning: ellipsoids are inconsistent in ref.3grd and new.3grd"},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        // Both sides are built anew for the case, and the const entry of the table is copied,
        // because the check takes objects it can modify.
        GeoProjection reference = projection(1);
        GeoProjection other = c.other;
        EXPECT_FALSE(checkProjectionsConsistent(reference, other, "ref.3grd", "new.3grd")) << c.expected;
        // Exactly one warning, even where more could be compared: the first mismatch found ends
        // the check.
        ASSERT_EQ(MessageCapture::texts().size(), 1u);
        EXPECT_EQ(MessageCapture::texts()[0].level, kMessageWarning);
        EXPECT_EQ(MessageCapture::texts()[0].text, c.expected);
        EXPECT_TRUE(messageStream().str().empty()) << "nothing is left in the stream";
    }
}

// Changes one or two parameters of a grid and expects the warning for the first one that its kind
// compares.
TEST(Projections, ParametersOfEachKindWithinOneHundredth) {
    struct Case {
        int32_t kind;
        // Parameter 2 starts at 20.0. A delta of 0.005 is within the tolerance of 0.01 and passes,
        // while 0.02 is outside it.
        int index;       // parameter changed
        double delta;
        // Shows the order of the comparisons. For kind 9, parameters 2 and 4 both differ, yet the
        // warning names the scale factor, which is parameter 2.
        int otherIndex;  // a second parameter changed by 1 (-1: none)
        const char* expected;  // "" passes
    };
    const Case cases[] = {
        {9, 2, 0.005, -1, ""},
        {9, 2, 0.02, 4, "Projections' scale factors at central meridians\nare different in r and g."},
        {9, 4, 0.02, -1, "Projections' central meridians are\ndifferent in r and g."},
        {27, 5, 0.5, -1, "Projections' latitudes of origin are\ndifferent in r and g."},
        {8, 2, 5.0, 4, ""},  // no parameter compared
        {3, 3, 0.5, -1, "Projections' 2nd standard parallels are\ndifferent in r and g."},
        {4, 2, 0.5, 3, "Projections' 1st standard parallels are\ndifferent in r and g."},
        {5, 5, 0.5, -1, "Projections' latitudes of true scale are\ndifferent in r and g."},
        {6, 4, 0.5, -1, "Projections' longitude directed straigh down\nare different in r and g."},
        {7, 6, 0.5, -1, "Projections' false eastings are\ndifferent in r and g."},
        {23, 7, 0.5, -1, "Projections' false northings are\ndifferent in r and g."},
        {24, 2, 0.5, -1, "Projections' scale factors are different in r and g."},
        {24, 0, 100.0, 1, ""},  // the axes are not parameters any kind compares
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        GeoProjection reference = projection(c.kind);
        GeoProjection grid = projection(c.kind);
        grid.parameters[c.index] += c.delta;
        if (c.otherIndex >= 0) grid.parameters[c.otherIndex] += 1.0;
        // The empty string in the table stands for a pass; the return value and the captured text
        // must agree on it.
        bool passes = std::string(c.expected).empty();
        EXPECT_EQ(checkProjectionsConsistent(reference, grid, "r", "g"), passes)
            << "kind " << c.kind << " parameter " << c.index;
        // MessageCapture::all() closes a message with a newline, which the texts in the table
        // leave out.
        std::string expected = passes ? "" : std::string("Warning: ") + c.expected + "\n";
        EXPECT_EQ(MessageCapture::all(), expected) << "kind " << c.kind << " parameter " << c.index;
        EXPECT_TRUE(messageStream().str().empty());
    }
}

TEST(Projections, UnitsLenientOnlyForStatePlane) {
    struct Case {
        int32_t kind;
        int32_t referenceUnit, gridUnit;
        bool passes;
        const char* message;
    };
    // For kind 2, feet and US survey feet are taken as equal, while kind 3 reports the same pair
    // as an error. Feet against meters fails for kind 2 as well, but without a message, so the
    // return value is what tells.
    const Case cases[] = {
        {2, kFeet, kUsSurveyFeet, true, ""},
        {3, kFeet, kUsSurveyFeet, false, "Error: x-y units are inconsistent feet, us survey feet\n"},
        {2, kFeet, kMeters, false, ""},  // lenient, but not that lenient, and silent
        {1, 0, kFeet, true, ""},         // a missing unit takes the other's
        {1, kMeters, 0, true, ""},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        GeoProjection reference = projection(c.kind, 31, 11, c.referenceUnit);
        GeoProjection grid = projection(c.kind, 31, 11, c.gridUnit);
        EXPECT_EQ(checkSpacesConsistent(reference, grid, "r", "g"), c.passes) << c.kind << " " << c.gridUnit;
        EXPECT_EQ(MessageCapture::all(), c.message);
        // A unit code of 0 means none given. It is filled in from whichever side has one, so
        // either object may be the one that changes.
        if (c.passes && c.referenceUnit == 0) {
            EXPECT_EQ(reference.xyUnit.code, c.gridUnit);
        }
        if (c.passes && c.gridUnit == 0) {
            EXPECT_EQ(grid.xyUnit.code, c.referenceUnit);
        }
    }
}

TEST(Projections, HeaderBlockRoundTrip) {
    Space space{};
    SpaceReset(&space);
    space.projection = 9;
    space.zone = 17;
    space.ellipsoid = 5;
    // The header holds the unit as the number 2, which must arrive as code 514 and go back as 2.
    space.xyUnits = 2 | 0;  // feet
    for (int i = 0; i < kProjParamCount; ++i) space.projParams[i] = 1.5 * i;
    GeoProjection p;
    p.fromHeader(space);
    EXPECT_EQ(p.type, 9);
    EXPECT_EQ(p.zone, 17);
    EXPECT_EQ(p.ellipsoid, 5);
    EXPECT_EQ(p.xyUnit.code, kFeet);
    // 1.5 x 14 = 21. Reading a late parameter shows that the block is copied well past the ones
    // the kinds compare.
    EXPECT_EQ(p.parameters[14], 21.0);
    Space back{};
    SpaceReset(&back);
    p.toHeader(&back);
    EXPECT_EQ(back.xyUnits, 2);
    EXPECT_EQ(back.projection, 9);
    EXPECT_EQ(back.projParams[7], 10.5);
    GeoProjection none;
    // Written over a header that still holds unit 2 and projection 9, so both fields must be
    // overwritten with -1 and not skipped.
    none.toHeader(&back);
    EXPECT_EQ(back.xyUnits, -1) << "no unit is index -1";
    EXPECT_EQ(back.projection, -1);
}
