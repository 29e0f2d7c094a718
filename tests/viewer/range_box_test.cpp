// The range box, vector routines and interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/space.h"
#include "viewer/scene/range_box.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/scene/vectors.h"
#include "viewer/state/vue_properties.h"

namespace {

// Checks the box that decides which points are visible, together with the vector and interpolation
// routines. computeRangeBox turns cut offsets, slicing limits and clip distances into the global
// gRangeBox, which the point tests then read, so a computation has to come before each group of
// tests. These inputs put the centre at 1000, 2000 and 3000 and give cuts and limits as offsets
// from it. The XY clip distance of 15 stays inside the slicing limit of 50, whereas the Z distance
// of 100 exceeds it. Later tests feed the same box from scene globals and from a rotated space.
RangeBoxInputs sampleInputs() {
    RangeBoxInputs in;
    for (int a = 0; a < 3; ++a) {
        in.centre[a] = 1000.0 * (a + 1);
        in.lowerCut[a] = -10;
        in.upperCut[a] = 10;
        in.sliceLower[a] = -50;
        in.sliceUpper[a] = 50;
        in.sliceRange[a] = 100;
        in.modelRange[a] = 100;
    }
    in.clipDistanceXY = 15;
    in.clipDistanceZ = 100;
    return in;
}

}  // namespace

// With primary type 25 the clip distances play no part: the box ends at the cuts, 10 either side
// of the centre, although the inputs hold distances of 15 and 100.
TEST(RangeBox, DataFilePrimaryIsExactlyTheCutBox) {
    RangeBoxInputs in = sampleInputs();
    in.entryPrimaryType = 25;
    computeRangeBox(in, nullptr);
    for (int a = 0; a < 3; ++a) {
        EXPECT_DOUBLE_EQ(in.centre[a] - 10, gRangeBox.lower[a]) << "axis " << a;
        EXPECT_DOUBLE_EQ(in.centre[a] + 10, gRangeBox.upper[a]) << "axis " << a;
    }
}

// The distance is added outside the cut and the sum is held to the slicing limit. In X, -10 - 15 =
// -25 is used as it is; in Z, -10 - 100 = -110 becomes -50.
TEST(RangeBox, OtherPrimariesWidenByClipDistanceWithinSliceLimits) {
    RangeBoxInputs in = sampleInputs();
    in.entryPrimaryType = 38;
    computeRangeBox(in, nullptr);
    EXPECT_DOUBLE_EQ(1000 - 25, gRangeBox.lower[0]);
    EXPECT_DOUBLE_EQ(2000 + 25, gRangeBox.upper[1]);
    EXPECT_DOUBLE_EQ(3000 - 50, gRangeBox.lower[2]) << "the Z clip distance is held to the slicing limit";
    EXPECT_DOUBLE_EQ(3000 + 50, gRangeBox.upper[2]);
    EXPECT_EQ(1, isPointInRangeBox(1000, 2000, 3000));
    // The range is 100, so the tolerance is 1e-6 and a point 1e-7 outside still counts as inside.
    EXPECT_EQ(1, isPointInRangeBox(1025 + 1e-7, 2000, 3000)) << "inside the tolerance of 1e-8 x range";
    EXPECT_EQ(0, isPointInRangeBox(1026, 2000, 3000));
    float inside[2] = {1020.0f, 2020.0f};
    float outside[2] = {900.0f, 2000.0f};
    EXPECT_EQ(1, isPointInRangeBoxXY(inside));
    EXPECT_EQ(0, isPointInRangeBoxXY(outside));

    in.dataPointClip = 1;
    computeRangeBox(in, nullptr);
    EXPECT_EQ(1, isPointInRangeBox(1e9, -1e9, 0)) << "datapointclip lets every point in";
    EXPECT_EQ(0, isPointInRangeBoxXY(outside)) << "the XY test ignores datapointclip";
}

// Azimuth 0 points to negative y and 90 to positive x; inclination is positive upwards. For 270
// and -45 with length 2 the horizontal part is 2 cos 45 = sqrt 2, which gives x = -sqrt 2, y = 0
// and z = -sqrt 2.
TEST(Vectors, SphericalAndBack) {
    struct Case {
        double azimuth, inclination, x, y, z;
    } cases[] = {{90, 0, 2, 0, 0}, {0, 0, 0, -2, 0}, {0, 90, 0, 0, 2}, {180, 0, 0, 2, 0}, {270, -45, -std::sqrt(2.0), 0, -std::sqrt(2.0)}};
    for (const Case& c : cases) {
        double x, y, z;
        sphericalToCartesian(c.azimuth, c.inclination, 2, x, y, z);
        EXPECT_NEAR(c.x, x, 1e-12) << "azimuth " << c.azimuth;
        EXPECT_NEAR(c.y, y, 1e-12) << "azimuth " << c.azimuth;
        EXPECT_NEAR(c.z, z, 1e-12) << "azimuth " << c.azimuth;
        double a, i, length;
        vectorToAzimuthInclination(x, y, z, a, i, length);
        // Straight up, the horizontal part is rounding noise, so the azimuth has no usable value.
        // The exact vector (0, 0, 1) further down does have a defined azimuth of 0.
        if (c.inclination != 90) {
            EXPECT_NEAR(c.azimuth, a, 1e-9);
        }
        EXPECT_NEAR(c.inclination, i, 1e-9);
        EXPECT_NEAR(2, length, 1e-12);
    }
    double a, i, length;
    vectorToAzimuthInclination(0, -1, 0, a, i, length);
    EXPECT_NEAR(0, a, 1e-12);
    EXPECT_NEAR(0, i, 1e-12);
    EXPECT_DOUBLE_EQ(1, length);
    vectorToAzimuthInclination(1, 0, 0, a, i, length);
    EXPECT_NEAR(90, a, 1e-12);
    vectorToAzimuthInclination(0, 0, 1, a, i, length);
    EXPECT_NEAR(0, a, 1e-12);
    EXPECT_NEAR(90, i, 1e-12);
}

TEST(Vectors, CursorAngles) {
    float inclination, azimuth;
    const float down[3] = {0, 0, -1};
    vectorToCursorAnglesWithDepth(down, false, inclination, azimuth);
    EXPECT_NEAR(0, inclination, 1e-4);
    vectorToCursorAnglesWithDepth(down, true, inclination, azimuth);
    EXPECT_NEAR(0, inclination, 1e-4) << "a depth Z unit mirrors z first: straight up";
    const float east[3] = {1, 0, 0};
    vectorToCursorAnglesWithDepth(east, false, inclination, azimuth);
    EXPECT_NEAR(90, inclination, 1e-4);
    EXPECT_NEAR(90, azimuth, 1e-4);  // (540 - 90) mod 360
}

// These routines return 1 when there is no direction to give: a zero vector, which stays
// unchanged, or the cross product of parallel vectors. Otherwise they return 0, as for (3, 0, 4)
// with length 5.
TEST(Vectors, NormalisingCrossProductAndAngles) {
    double zero[3] = {0, 0, 0};
    EXPECT_EQ(1, normalizeVector3d(zero));
    EXPECT_EQ(0, zero[0]);
    float f[3] = {3, 0, 4};
    EXPECT_EQ(0, normalizeVector3f(f));
    EXPECT_FLOAT_EQ(0.6f, f[0]);
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, r[3];
    EXPECT_EQ(0, computeCrossProduct3d(x, y, r));
    EXPECT_DOUBLE_EQ(1, r[2]);
    EXPECT_EQ(1, computeCrossProduct3d(x, x, r));
    double angle;
    computeAngle3d(x, y, angle);
    EXPECT_NEAR(90, angle, 1e-12);
    float fx[3] = {1, 0, 0};
    float fangle;
    computeAngle3f(fx, fx, fangle);
    // The tolerance is wide because the arc cosine near 1 magnifies the rounding of single
    // precision.
    EXPECT_NEAR(0, fangle, 1e-3);
}

// Both arrays list the same square in the same turning direction, but the second starts at the
// opposite corner. Counter-clockwise order seen from above gives a normal along positive z.
TEST(Vectors, PolygonNormalDoesNotDependOnTheStartVertex) {
    const double square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const double rotated[] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    float a[3], b[3];
    ASSERT_EQ(0, computePolygonNormal(square, 4, a));
    ASSERT_EQ(0, computePolygonNormal(rotated, 4, b));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a[k], b[k]);
    EXPECT_FLOAT_EQ(1.0f, a[2]);
    const double line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // The value 7 marks the output: points on one line span no area, so the routine reports 1 and
    // must not write.
    float c[3] = {7, 7, 7};
    EXPECT_EQ(1, computePolygonNormal(line, 3, c));
    EXPECT_EQ(7.0f, c[0]) << "a degenerate polygon leaves the normal alone";
}

// A quarter of the way from 0 to 10 gives 10 + 0.25 x 10 = 12.5. When both positions are equal
// there is no interval to divide by, and the second value, or the second point, is the result.
TEST(Vectors, Interpolation) {
    float v;
    interpolateValue(0, 10, 10, 20, 2.5f, v);
    EXPECT_FLOAT_EQ(12.5f, v);
    interpolateValue(3, 10, 3, 20, 2.5f, v);
    EXPECT_FLOAT_EQ(20, v);
    double d;
    interpolateValueD(0, 10, 10, 20, 2.5, d);
    EXPECT_DOUBLE_EQ(12.5, d);
    const double p[3] = {0, 0, 0}, q[3] = {10, 20, 30};
    double r[3];
    interpolatePoint3d(100, p, 200, q, 150, r);
    EXPECT_DOUBLE_EQ(5, r[0]);
    EXPECT_DOUBLE_EQ(15, r[2]);
    interpolatePoint3d(100, p, 100, q, 150, r);
    EXPECT_DOUBLE_EQ(20, r[1]);
}

// The six values differ from one another, so a copy that mixes up two fields fails as well as one
// that leaves a field out.
TEST(Vectors, PropertyRangeRecordCopies) {
    VueEntryItem source;
    source.fileKind = 38;
    source.lowerIndex = 2;
    source.upperIndex = 5;
    source.lowerValue = -1.5;
    source.upperValue = 9.5;
    source.isoSide = 0;
    auto same = [](const VueEntryItem& a, const VueEntryItem& b) {
        return a.fileKind == b.fileKind && a.lowerIndex == b.lowerIndex && a.upperIndex == b.upperIndex &&
               a.lowerValue == b.lowerValue && a.upperValue == b.upperValue && a.isoSide == b.isoSide;
    };
    VueEntryItem entry, node;
    copyPropertyEntry(entry, source);
    EXPECT_TRUE(same(entry, source)) << "all six values";
    copyPropertyEntry(entry, entry);
    EXPECT_TRUE(same(entry, source)) << "a record copied onto itself keeps its values";
    copyPropertyRangeNode(node, source);
    EXPECT_TRUE(same(node, source));
}

// Runs the path from the scene's globals to the box. These globals are shared with other tests, so
// bounds, cuts and ranges are saved first, and the box is computed again once they are back.
TEST(RangeBox, SceneStateFeedsTheRangeBox) {
    const ModelBounds savedBounds = gModelBounds;
    const GridCutState savedCut = gGridCut;
    const DataCutRanges savedRanges = gDataCutRanges;
    const double centre[3] = {100, 200, 300}, range[3] = {40, 20, 10};
    for (int a = 0; a < 3; ++a) {
        gModelBounds.center[a] = centre[a];
        gModelBounds.range[a] = range[a];
        gModelBounds.maximum[a] = centre[a] + range[a] / 2;
        gGridCut.lower[a] = -5;
        gGridCut.upper[a] = 5;
        gDataCutRanges.lower[a] = centre[a] - range[a] / 2;
        gDataCutRanges.upper[a] = centre[a] + range[a] / 2;
        gDataCutRanges.range[a] = range[a];
    }
    gDataClipSettings = DataClipSettings{};
    resetDataClipDistances();
    // The distances reset to 40 and 10, the X and Z ranges of the model, wide enough to push the
    // box out to the slicing limits.
    EXPECT_DOUBLE_EQ(40, gDataClipSettings.xyDistance);
    EXPECT_DOUBLE_EQ(10, gDataClipSettings.zDistance);
    updateRangeBox();
    // The file cycle may exist or not. With primary type 25 the clip distances are ignored, and
    // these numbers would not apply.
    if (!gFileCycle || gFileCycle->primaryType() != 25) {
        // 100 - 5 - 40 = 55 lies beyond the limit 100 - 20 = 80, so 80 is used.
        EXPECT_DOUBLE_EQ(80, gRangeBox.lower[0]) << "held to the slicing limit";
        EXPECT_DOUBLE_EQ(210, gRangeBox.upper[1]);
        EXPECT_DOUBLE_EQ(295, gRangeBox.lower[2]);
    }
    gDataClipSettings.xyDistance = 3;
    updateRangeBox();
    if (!gFileCycle || gFileCycle->primaryType() != 25) {
        EXPECT_DOUBLE_EQ(92, gRangeBox.lower[0]) << "cut -5 less the distance 3";
        // 200 + 5 + 3 = 208 stays below the limit of 210, so nothing is held back.
        EXPECT_DOUBLE_EQ(208, gRangeBox.upper[1]);
    }
    gDataClipSettings = DataClipSettings{};
    gModelBounds = savedBounds;
    gGridCut = savedCut;
    gDataCutRanges = savedRanges;
    updateRangeBox();
}

TEST(RangeBox, RotatedPrimaryTestsInUnitCoordinates) {
    const Space* held = gModelTransform.space();
    // Kept by value, because the setup below replaces the space of the transform.
    Space saved{};
    if (held) saved = *held;
    Space rotated;
    SpaceReset(&rotated);
    SpaceSetRotated3d(&rotated, 1000, 2000, 0, 100, 50, 10, 0.5, false);
    ASSERT_EQ(kFrameRotated, rotated.frameKind);
    ASSERT_TRUE(gModelTransform.setup(&rotated));

    // The cut box is the whole slicing range, so the unit box is the unit cube.
    RangeBoxInputs in;
    for (int a = 0; a < 3; ++a) {
        in.centre[a] = 0;
        in.sliceLower[a] = -1;
        in.sliceUpper[a] = 1;
        in.sliceRange[a] = 2;
        in.lowerCut[a] = -1;
        in.upperCut[a] = 1;
    }
    in.entryPrimaryType = 38;
    in.dataPointClip = 1;  // not consulted for rotated spaces
    computeRangeBox(in, &rotated);
    // Cuts become fractions of the slicing range: (-1 + 1) / 2 = 0 and (1 + 1) / 2 = 1.
    EXPECT_DOUBLE_EQ(0, gRangeBox.unitLower[0]);
    EXPECT_DOUBLE_EQ(1, gRangeBox.unitUpper[2]);

    // The first point is the middle of the unit cube and the second lies outside along x alone.
    // Both are mapped in place to world coordinates, because the box tests take world points and
    // must find the way back to unit coordinates themselves.
    double x[2] = {0.5, 1.5}, y[2] = {0.5, 0.5}, z[2] = {0.5, 0.5};
    gModelTransform.mapDepth(x, y, z, 2);  // unit to world
    EXPECT_EQ(1, isPointInRangeBox(x[0], y[0], z[0]));
    EXPECT_EQ(0, isPointInRangeBox(x[1], y[1], z[1]));
    EXPECT_EQ(1, isPointInModelBox(x[0], y[0], z[0]));
    EXPECT_EQ(0, isPointInModelBox(x[1], y[1], z[1]));

    if (held) gModelTransform.setup(&saved);
    // Replaces the box of the rotated space, so later point tests do not start from it.
    computeRangeBox(RangeBoxInputs{}, nullptr);
}
