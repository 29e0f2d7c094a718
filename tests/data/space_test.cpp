// Tests of the Space record, its unit cube and the projection check.
#include "data/space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each test starts with a cleared reference and an unset Space. The order in SetUp matters:
// SpaceReset copies projection, zone, ellipsoid and units from the reference, so a reference left
// by an earlier test would otherwise get into space_.
class SpaceTest : public testing::Test {
protected:
    void SetUp() override {
        ProjReferenceReset();
        SpaceReset(&space_);
    }
    Space space_;
};

// Infinite bounds and an infinite datum mean unset, as does -1 for units, projection and
// ellipsoid. The -1 values depend on the cleared reference; with one in place a reset Space takes
// over its values.
TEST_F(SpaceTest, ResetLeavesEverythingUnset) {
    EXPECT_EQ(space_.xmin, -HUGE_VAL);
    EXPECT_EQ(space_.zmax, HUGE_VAL);
    EXPECT_EQ(space_.xyUnits, -1);
    EXPECT_EQ(space_.zUnits, -1);
    EXPECT_EQ(space_.zDatum, HUGE_VAL);
    EXPECT_EQ(space_.projection, -1);
    EXPECT_EQ(space_.ellipsoid, -1);
    EXPECT_EQ(space_.zone, 0);
    EXPECT_EQ(space_.frameKind, kFrameBox);
    EXPECT_EQ(space_.flags, 0u);
}

// Without a turn no frame is kept, and origin and size become bounds: 1 + 10 = 11 and 2 + 20 = 22.
// The no-z flag marks the box as 2D.
TEST_F(SpaceTest, RotatedBoxWithZeroAngleIsPlainBox) {
    SpaceSetRotated(&space_, 1, 2, 10, 20, 0, false);
    EXPECT_EQ(space_.frameKind, kFrameBox);
    EXPECT_EQ(space_.xmax, 11);
    EXPECT_EQ(space_.ymax, 22);
    EXPECT_EQ(space_.flags & kSpaceNoZ, kSpaceNoZ);
}

// A positive angle turns the box clockwise about its origin: the side of length 2 along x ends up
// pointing to y = -2, and the side of length 1 along y points to x = 1. The bounds enclose the
// turned box.
TEST_F(SpaceTest, RotatedBoxQuarterTurnBounds) {
    SpaceSetRotated(&space_, 0, 0, 2, 1, kPi / 2, false);
    EXPECT_EQ(space_.frameKind, kFrameRotated);
    // The cosine of kPi / 2 is not exactly 0 in floating point, so the bounds are compared with a
    // tolerance.
    EXPECT_NEAR(space_.xmin, 0, 1e-12);
    EXPECT_NEAR(space_.xmax, 1, 1e-12);
    EXPECT_NEAR(space_.ymin, -2, 1e-12);
    EXPECT_NEAR(space_.ymax, 0, 1e-12);
    // Lengths are measured along the box's own sides, so x gives 2 although the bounds are only 1
    // wide.
    EXPECT_EQ(SpaceGetXLength(&space_), 2);
    EXPECT_EQ(SpaceGetYLength(&space_), 1);
    double xmin;
    // The getters return 0 on success and 1 when the frame is not of their kind, so a turned box
    // is not handed out as a plain one. Outputs that are not wanted may be null.
    EXPECT_EQ(SpaceGetBox(&space_, &xmin, nullptr, nullptr, nullptr), 1);
    double x0, width, angle;
    EXPECT_EQ(SpaceGetRotated(&space_, &x0, nullptr, &width, nullptr, &angle), 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(angle, kPi / 2);
}

// The last size is an extent added to z0, not an upper bound: -100 and 50 give a top of -50, and
// the getter returns the same pair.
TEST_F(SpaceTest, Rotated3dClearsNoZFlag) {
    SpaceSetRotated3d(&space_, 0, 0, -100, 5, 5, 50, 0.3, false);
    EXPECT_EQ(space_.flags, 0u);
    EXPECT_EQ(space_.zmin, -100);
    EXPECT_EQ(space_.zmax, -50);
    EXPECT_EQ(SpaceGetZLength(&space_), 50);
    double z0, extent;
    EXPECT_EQ(SpaceGetRotated3d(&space_, nullptr, nullptr, &z0, nullptr, nullptr, &extent, nullptr), 0);
    EXPECT_EQ(z0, -100);
    EXPECT_EQ(extent, 50);
}

// The nine values are three axis vectors in turn, added to the origin. Positive lengths along x, y
// and z need no frame, so the box ends at 1 + 2, 1 + 3 and 1 + 4.
TEST_F(SpaceTest, FrameWithPositiveAxesIsBox) {
    double axes[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    SpaceSetFrame(&space_, 1, 1, 1, axes, false);
    EXPECT_EQ(space_.frameKind, kFrameBox);
    EXPECT_EQ(space_.xmax, 3);
    EXPECT_EQ(space_.ymax, 4);
    EXPECT_EQ(space_.zmax, 5);
    // A box only has a lower and an upper bound and cannot say that its z axis points down, so the
    // frame is kept. The bounds are sorted, 1 - 4 = -3 up to 1, and the length is positive.
    axes[8] = -4;
    SpaceSetFrame(&space_, 1, 1, 1, axes, false);
    EXPECT_EQ(space_.frameKind, kFrame3d);
    EXPECT_EQ(space_.zmin, -3);
    EXPECT_EQ(space_.zmax, 1);
    EXPECT_EQ(SpaceGetZLength(&space_), 4);
    EXPECT_EQ(SpaceGetRotated(&space_, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// Takes one point of the unit cube out to world coordinates and back, for a plain box, a turned
// box, a free frame and a 2D box. The three coordinates differ, so exchanged axes would show.
TEST_F(SpaceTest, MatrixAndInverseRoundTripForEveryKind) {
    Space spaces[4];
    SpaceReset(&spaces[0]);
    SpaceSetBox(&spaces[0], 10, 20, -5, 5, 100, 300, false);
    SpaceSetRotated3d(&spaces[1], 100, 200, -50, 40, 30, 20, 0.7, false);
    double axes[9] = {1, 1, 0, -2, 2, 0, 0.1, 0.2, 3};
    SpaceReset(&spaces[2]);
    SpaceSetFrame(&spaces[2], 5, 6, 7, axes, false);
    SpaceSetXY(&spaces[3], 0, 4, 0, 8, false);
    for (const Space& s : spaces) {
        // Each matrix is three rows of four values, stored row by row: three factors and then the
        // shift. Element 4 * r + 3 is therefore the shift of row r.
        double forward[12], inverse[12];
        ASSERT_EQ(SpaceGetMatrix(&s, forward), 0);
        ASSERT_EQ(SpaceGetInvMatrix(&s, inverse), 0) << "frame kind " << s.frameKind;
        double unit[3] = {0.25, 0.5, 0.75};
        double world[3], back[3];
        for (int r = 0; r < 3; ++r)
            world[r] = forward[4 * r] * unit[0] + forward[4 * r + 1] * unit[1] + forward[4 * r + 2] * unit[2] +
                       forward[4 * r + 3];
        for (int r = 0; r < 3; ++r)
            back[r] = inverse[4 * r] * world[0] + inverse[4 * r + 1] * world[1] + inverse[4 * r + 2] * world[2] +
                      inverse[4 * r + 3];
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(back[r], unit[r], 1e-12) << "kind " << s.frameKind << " axis " << r;
    }
    // A 2D box maps z unchanged.
    double inverse[12];
    SpaceGetInvMatrix(&spaces[3], inverse);
    // Elements 10 and 11 are the z factor and the z shift of the last row. Factor 1 and shift 0
    // let z through, as a 2D box has no z range to scale by.
    EXPECT_EQ(inverse[10], 1);
    EXPECT_EQ(inverse[11], 0);
}

// An inverse needs a volume. Zero width, infinite bounds and axes in one plane must all be
// reported with 1, so callers have to look at the result before they use the matrix.
TEST_F(SpaceTest, DegenerateFramesHaveNoInverse) {
    double m[12];
    SpaceSetXY(&space_, 5, 5, 0, 1, false);
    EXPECT_EQ(SpaceGetInvMatrix(&space_, m), 1) << "zero width";
    SpaceReset(&space_);
    EXPECT_EQ(SpaceGetInvMatrix(&space_, m), 1) << "unset box";
    // The third axis (1, 1, 0) is the sum of the first two, so the determinant is 0. The failure
    // is only asked for when the inverse is requested, not when the frame is set.
    double flat[9] = {1, 0, 0, 0, 1, 0, 1, 1, 0};
    SpaceSetFrame(&space_, 0, 0, 0, flat, false);
    // Keeps whatever the expected failure prints out of the test log. Each capture must be ended
    // before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SpaceGetInvMatrix(&space_, m), 1) << "axes in one plane";
    testing::internal::GetCapturedStderr();
    double x[1] = {3}, y[1] = {4};
    testing::internal::CaptureStderr();
    EXPECT_EQ(SpacePointsToUnit(&space_, x, y, nullptr, 1), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(x[0], 3) << "a failed transform changed the points";
}

TEST_F(SpaceTest, CornersAndPointsToUnit) {
    SpaceSetBox(&space_, 0, 10, 0, 20, -1, 1, false);
    double x[8], y[8], z[8];
    ASSERT_EQ(SpaceGetCorners(&space_, x, y, z), 0);
    // Pins part of the corner order that callers index by: corner 1 lies at the upper x, corner 2
    // at the upper y, corner 3 still at the lower z and corner 4 at the upper z.
    EXPECT_EQ(x[1], 10);
    EXPECT_EQ(y[2], 20);
    EXPECT_EQ(z[4], 1);
    EXPECT_EQ(z[3], -1);
    // The first point becomes 5/10, 5/20 and (0 + 1)/2. The second has the null value 1e20 in x,
    // so the whole point is passed over and its y stays 7.
    double px[2] = {5, 1e20}, py[2] = {5, 7}, pz[2] = {0, 0};
    ASSERT_EQ(SpacePointsToUnit(&space_, px, py, pz, 2), 0);
    EXPECT_DOUBLE_EQ(px[0], 0.5);
    EXPECT_DOUBLE_EQ(py[0], 0.25);
    EXPECT_DOUBLE_EQ(pz[0], 0.5);
    EXPECT_EQ(px[1], 1e20) << "a null point was moved";
    EXPECT_EQ(py[1], 7);
    double cx, cy, cz;
    EXPECT_EQ(SpaceGetCenter(&space_, &cx, &cy, &cz), 0);
    EXPECT_EQ(cy, 10);
    SpaceSetXY(&space_, 0, 10, 0, 20, false);
    SpaceGetCorners(&space_, x, y, z);
    EXPECT_EQ(z[7], 0) << "a box without z has corners at z 0";
}

// The count of numbers chooses the form: 4 for a 2D box, 5 for a turned one with its angle last, 6
// for a 3D box, 7 for a turned box with z0 and z extent, and 12 for an origin with three axes.
// Counts of 3 and 8 are refused, as are text and nan.
TEST_F(SpaceTest, ParseTable) {
    // The columns after the result only matter when it is 0; rows with result 1 fill them with
    // zeros.
    struct Case {
        const char* text;
        int result;
        int frameKind;
        double xLength, yLength;
        bool noZ;
    } cases[] = {
        {"0,10,0,20", 0, kFrameBox, 10, 20, true},
        {"0, 10, 0, 20", 0, kFrameBox, 10, 20, true},
        {"0,10,0,0", 1, 0, 0, 0, false},
        {"1,2,30,40,90", 0, kFrameRotated, 30, 40, true},
        {"1,2,30,40,0", 0, kFrameBox, 30, 40, true},
        {"0,10,0,20,5,15", 0, kFrameBox, 10, 20, false},
        {"0,10,0,20,5,5", 0, kFrameBox, 10, 20, true},  // no z range: a 2D box
        {"0,0,-10,100,50,10,30", 0, kFrameRotated, 100, 50, false},
        {"0,0,-10,100,50,0,30", 1, 0, 0, 0, false},
        {"0,0,0,1,0,0,0,2,0,0,0,-3", 0, kFrame3d, 1, 2, false},
        {"0,0,0,1,0,0,0,2,0,0,0,0", 1, 0, 0, 0, false},  // a flat frame is refused
        {"1,2,3", 1, 0, 0, 0, false},
        {"", 1, 0, 0, 0, false},
        {"abc", 1, 0, 0, 0, false},
        {"0,nan,0,20", 1, 0, 0, 0, false},
        {"1,2,3,4,5,6,7,8", 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Space s;
        SpaceReset(&s);
        Space before = s;
        int result = SpaceParse(&s, c.text, false);
        EXPECT_EQ(result, c.result) << "\"" << c.text << "\"";
        // A refused text must leave the Space as it was, so a caller may go on using it after a
        // failed parse.
        if (result != 0) {
            EXPECT_EQ(s.frameKind, before.frameKind) << "\"" << c.text << "\" changed the Space although refused";
            EXPECT_EQ(s.xmin, before.xmin);
            continue;
        }
        EXPECT_EQ(s.frameKind, c.frameKind) << "\"" << c.text << "\"";
        EXPECT_NEAR(SpaceGetXLength(&s), c.xLength, 1e-9) << "\"" << c.text << "\"";
        EXPECT_NEAR(SpaceGetYLength(&s), c.yLength, 1e-9) << "\"" << c.text << "\"";
        EXPECT_EQ((s.flags & kSpaceNoZ) != 0, c.noZ) << "\"" << c.text << "\"";
    }
    Space s;
    SpaceReset(&s);
    SpaceParse(&s, "0,0,10,10,90", false);
    // The fifth frame value holds the angle in radians, so the 90 in the text is stored as kPi /
    // 2.
    EXPECT_NEAR(s.frame[4], kPi / 2, 1e-12) << "the angle is read in degrees";
}

// ---------------------------------------------------------------------------------------

Space projected(int projection, int xyUnits, int zUnits, int zone = 0, int ellipsoid = 0) {
    // The reset comes first because it can bring in values of the current reference, which the
    // arguments and the zeros then replace. With equal parameters everywhere, two such Spaces
    // differ only in what a test changes on purpose.
    Space s;
    SpaceReset(&s);
    s.projection = projection;
    s.xyUnits = xyUnits;
    s.zUnits = zUnits;
    s.zone = zone;
    s.ellipsoid = ellipsoid;
    for (double& p : s.projParams) p = 0;
    return s;
}

// With no reference set there is nothing to disagree with: the check accepts the Space, keeps its
// projection and name as the reference, and later resets start from these values instead of -1.
TEST_F(SpaceTest, FirstCheckSetsReferenceAndResetsInherit) {
    Space first = projected(1, 1, 1, 15, 3);
    // The starting text proves that the check itself sets the message to an empty string on
    // success.
    const char* message = "untouched";
    EXPECT_EQ(SpaceCheckProjection(&first, "model.faces", &message, false), 1);
    EXPECT_STREQ(message, "");
    EXPECT_STREQ(ProjReferenceName(), "model.faces");
    Space next;
    SpaceReset(&next);
    EXPECT_EQ(next.projection, 1);
    EXPECT_EQ(next.zone, 15);
    EXPECT_EQ(next.ellipsoid, 3);
    EXPECT_EQ(next.xyUnits, 1);
}

// Under projection 2, x/y unit 2 against 68 is no mismatch. The check also writes to the Space it
// is given, which leaves with the reference's 68.
TEST_F(SpaceTest, StatePlaneFeetAgreeWithSurveyFeet) {
    Space reference = projected(2, 68, 2, 4203);
    ASSERT_EQ(SpaceCheckProjection(&reference, "ref", nullptr, false), 1);
    Space feet = projected(2, 2, 2, 4203);
    const char* message;
    EXPECT_EQ(SpaceCheckProjection(&feet, "second", &message, false), 1) << message;
    EXPECT_EQ(feet.xyUnits, 68);
}

// Each row sets one Space as the reference and checks a second against it. The full texts are
// compared, with the second name ahead of the reference's, so a change of wording has to be made
// here too.
TEST_F(SpaceTest, ProjectionCheckMessages) {
    struct Case {
        const char* name;
        Space reference, second;
        bool allowMix;
        int result;
        const char* message;
    };
    // Takes the Space by value, so rows built from the same tm do not affect each other.
    auto withParam = [](Space s, int index, double value) {
        s.projParams[index] = value;
        return s;
    };
    Space tm = projected(9, 1, 1, 0, 5);
    // What a parameter means depends on the projection: index 5 is a latitude of true scale for 5
    // but a latitude of origin for 23, and projection 1 ignores a changed index 4. With mixing
    // allowed the result is 1 yet the message is still filled, so the result and not the message
    // tells whether the files fit.
    Case cases[] = {
        {"x/y units", projected(1, 1, 1, 15), projected(1, 2, 1, 15), false, 0,
         "The X/Y units in second and ref\nare inconsistent and cannot be used together."},
        {"z units", projected(1, 1, 1, 15), projected(1, 1, 2, 15), false, 0,
         "The Z units in second and ref\nare inconsistent and cannot be used together."},
        {"elevation and depth", projected(1, 1, 1, 15), projected(1, 1, 1 | 0x1000, 15), false, 0,
         "Files second and ref mix\nelevation and depth and cannot be used together."},
        {"elevation and depth allowed", projected(1, 1, 1, 15), projected(1, 1, 1 | 0x1000, 15), true, 1,
         "Files second and ref mix\nelevation and depth and cannot be used together."},
        {"projections", projected(1, 1, 1, 15), projected(5, 1, 1, 15), false, 0,
         "The geographic projections in second and ref\ndiffer and cannot be used together."},
        {"UTM zones", projected(1, 1, 1, 15), projected(1, 1, 1, 16), false, 0,
         "The UTM or State Plane zone numbers in second and ref\nare inconsistent and cannot be used together."},
        {"ellipsoids", projected(1, 1, 1, 15, 2), projected(1, 1, 1, 15, 3), false, 0,
         "The ellipsoids in second and ref\nare inconsistent and cannot be used together."},
        {"unknown ellipsoid against known", projected(1, 1, 1, 15, 2), projected(1, 1, 1, 15, -1), false, 0,
         "The ellipsoids in second and ref\nare inconsistent and cannot be used together."},
        {"meridians within 0.01", tm, withParam(tm, 4, 0.005), false, 1, ""},
        {"meridians beyond 0.01", tm, withParam(tm, 4, 0.02), false, 0,
         "Projections' central meridians are\ndifferent in second and ref."},
        {"scale factors", tm, withParam(tm, 2, 0.5), false, 0,
         "Projections' scale factors at central meridians\nare different in second and ref."},
        {"false eastings", tm, withParam(tm, 6, 100), false, 0,
         "Projections' false eastings are\ndifferent in second and ref."},
        {"false northings", tm, withParam(tm, 7, 100), false, 0,
         "Projections' false northings are\ndifferent in second and ref."},
        {"conic parallels", projected(4, 1, 1), withParam(projected(4, 1, 1), 3, 1), false, 0,
         "Projections' 2nd standard parallels are\ndifferent in second and ref."},
        {"polar longitude", projected(6, 1, 1), withParam(projected(6, 1, 1), 4, 1), false, 0,
         "Projections' longitude directed straigh down\nare different in second and ref."},
        {"mercator true scale", projected(5, 1, 1), withParam(projected(5, 1, 1), 5, 1), false, 0,
         "Projections' latitudes of true scale are\ndifferent in second and ref."},
        {"cassini origin", projected(23, 1, 1), withParam(projected(23, 1, 1), 5, 1), false, 0,
         "Projections' latitudes of origin are\ndifferent in second and ref."},
        {"utm parameters ignored", projected(1, 1, 1, 15), withParam(projected(1, 1, 1, 15), 4, 9), false, 1, ""},
    };
    for (Case& c : cases) {
        // Without this the row would be checked against the reference of the row before.
        ProjReferenceReset();
        ASSERT_EQ(SpaceCheckProjection(&c.reference, "ref", nullptr, false), 1) << c.name;
        // Starts as null so that the assertion below shows the message is set in both outcomes.
        const char* message = nullptr;
        EXPECT_EQ(SpaceCheckProjection(&c.second, "second", &message, c.allowMix), c.result) << c.name;
        ASSERT_NE(message, nullptr) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
    }
}

// Unknown values, given as -1, agree with known ones. A reference without a projection takes over
// that of the next Space, and its name too, so later messages speak of the file that really
// supplied the values.
TEST_F(SpaceTest, UnknownSideIsCompletedFromTheOther) {
    Space reference = projected(-1, -1, -1);
    ASSERT_EQ(SpaceCheckProjection(&reference, "local", nullptr, false), 1);
    Space second = projected(1, 1, 1 | 0x1000, 12, 4);
    EXPECT_EQ(SpaceCheckProjection(&second, "second", nullptr, false), 1);
    EXPECT_STREQ(ProjReferenceName(), "second");
    Space third;
    SpaceReset(&third);
    EXPECT_EQ(third.projection, 1);
    // The 0x1000 bit, which tells elevation from depth, is carried along with the unit code.
    EXPECT_EQ(third.zUnits, 1 | 0x1000);
    EXPECT_EQ(third.xyUnits, 1);
    // A Space without projection takes the reference's.
    Space local = projected(-1, -1, -1);
    EXPECT_EQ(SpaceCheckProjection(&local, "local2", nullptr, false), 1);
    EXPECT_EQ(local.projection, 1);
    // The zone was 0 before the check, so this shows that the zone is filled in together with the
    // projection instead of being reported as different.
    EXPECT_EQ(local.zone, 12);
    EXPECT_EQ(local.zUnits, 1 | 0x1000);
}

}  // namespace
