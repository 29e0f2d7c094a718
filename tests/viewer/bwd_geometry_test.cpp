// Well display geometry: depth lookups, interpolation along paths, view-facing normals, the
// edge curves of tracks with untangling and spike removal, the mapping of (value, depth) onto
// a ribbon and the order of solid fills.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "viewer/scene/bwd_file.h"
#include "viewer/shell/view_params.h"

namespace {

// Checks the geometry behind the well display on small paths whose results can be worked out by
// hand, with no file read. The tests follow the order in which a ribbon is built: find the
// interval of a depth, interpolate in it, take normals facing the eye, clean the offset edge
// curves, then map a value and depth onto the finished track. Paths are built directly, so the
// four coordinate lists must have equal lengths. The last test also sets the global extents, Z
// exaggeration and eye point, which must be in place before the edges are built.
BwdPath makePath(std::vector<double> x, std::vector<double> y, std::vector<double> z, std::vector<double> depth) {
    BwdPath p;
    p.x = std::move(x);
    p.y = std::move(y);
    p.z = std::move(z);
    p.depth = std::move(depth);
    return p;
}

// A vertical path down the z axis: depth d at z = -d.
BwdPath verticalPath(int points, double step) {
    BwdPath p;
    for (int i = 0; i < points; ++i) {
        p.x.push_back(0.0);
        p.y.push_back(0.0);
        // For example, 6 points with step 20 give depths 0 to 100 and z from 0 down to -100.
        p.z.push_back(-i * step);
        p.depth.push_back(i * step);
    }
    return p;
}

}  // namespace

TEST(BwdGeometry, FindDepthIntervalTable) {
    // Four depths make intervals 0 to 2. A depth within 0.00001 of a node counts as on it and
    // belongs to the interval before, so 10.000001 still gives 0 and 10.1 gives 1. The same
    // tolerance lets -0.000005 and 30.000005 in at the ends, while -1 and 30.1 give -1.
    const double depths[4] = {0.0, 10.0, 20.0, 30.0};
    struct Case {
        double d;
        int expected;
    } cases[] = {{-1.0, -1}, {-0.000005, 0}, {0.0, 0}, {5.0, 0}, {10.0, 0}, {10.000001, 0},
                 {10.1, 1},  {29.99, 2},     {30.0, 2}, {30.000005, 2}, {30.1, -1}};
    for (const Case& c : cases) EXPECT_EQ(findDepthInterval(4, depths, c.d), c.expected) << c.d;
    EXPECT_EQ(findDepthInterval(0, depths, 0.0), -1);
}

TEST(BwdGeometry, InterpolationAlongCurvesAndPaths) {
    const double x[3] = {0, 10, 10}, y[3] = {0, 0, 20}, z[3] = {0, 0, 0}, depths[3] = {0, 10, 30};
    double out[3];
    interpolateAtDepth(x, y, z, depths, 1, 20.0, out);
    EXPECT_DOUBLE_EQ(out[1], 10.0);
    interpolateAtDepth(x, y, z, depths, 1, 10.000001, out);
    EXPECT_DOUBLE_EQ(out[0], 10.0) << "within 0.00001 the node itself";

    const double* a[3] = {x, y, z};
    const double bx[3] = {0, 10, 10}, by[3] = {4, 4, 24}, bz[3] = {0, 0, 0};
    const double* b[3] = {bx, by, bz};
    // At depth 5 the first curve is at (5, 0, 0) and the second at (5, 4, 0); a quarter of the way
    // between them is (5, 1, 0).
    interpolateBetweenCurves(a, b, depths, 0, 5.0, 0.25, out);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    EXPECT_DOUBLE_EQ(out[1], 1.0);

    BwdPath path = makePath({0, 10, 10, 10}, {0, 0, 20, 40}, {0, 0, 0, 0}, {0, 10, 30, 50});
    // Receives the index of the interval or point found. The return value is 1 only for an exact
    // hit on a point; the position is filled in either way.
    int r = 1;
    EXPECT_EQ(interpolateCurveAtDepth(10.0, path, r, out), 1) << "exactly on point 1";
    EXPECT_EQ(r, 1);
    EXPECT_EQ(interpolateCurveAtDepth(20.0, path, r, out), 0);
    EXPECT_EQ(r, 1);
    EXPECT_DOUBLE_EQ(out[1], 10.0);
    // The result is held at the last point, y 40; carrying the last segment on would give 89.
    EXPECT_EQ(interpolateCurveAtDepth(99.0, path, r, out), 0) << "past the end";
    EXPECT_EQ(r, 2);
    EXPECT_DOUBLE_EQ(out[1], 40.0);
}

TEST(BwdGeometry, SolidFillStripOrder) {
    // Points are taken alternately from both ends towards the middle, and an odd count leaves the
    // middle one out. With three points that would leave two and no triangle, so three or fewer
    // keep their own order.
    EXPECT_EQ(solidFillStripOrder(5), (std::vector<int>{0, 4, 1, 3})) << "P2 is not used";
    EXPECT_EQ(solidFillStripOrder(6), (std::vector<int>{0, 5, 1, 4, 2, 3}));
    EXPECT_EQ(solidFillStripOrder(3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(solidFillStripOrder(2), (std::vector<int>{0, 1}));
}

TEST(BwdGeometry, ViewFacingNormalsAndDepthUnits) {
    // A vertical segment seen from +x: the normal lies along y.
    const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, -10}, eye[3] = {100, 0, 0};
    double n[3];
    viewFacingNormal(p1, p2, eye, 1.0, false, n);
    // The normal is perpendicular to both the segment and the line of sight. Its sign is left open
    // here, hence the absolute value.
    EXPECT_NEAR(std::fabs(n[1]), 1.0, 1e-12);
    double d[3];
    viewFacingNormal(p1, p2, eye, 1.0, true, d);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(d[k], -n[k]) << "a depth Z unit negates the normal";
    // The eye lies on the segment's own line, so no perpendicular is defined; the result must be
    // zeros and not a division by a zero length.
    const double onLine[3] = {0, 0, 50};
    viewFacingNormal(p1, p2, onLine, 1.0, false, n);
    EXPECT_EQ(n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0, true) << "degenerate: the zero vector";
}

TEST(BwdGeometry, ShortStepsTakeTheChordNormal) {
    // Four points close together seen end-on along the chord's direction: no step is longer
    // than the step length, so every point takes the normal of the chord.
    BwdPath path = makePath({0, 0.1, 0.2, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 3});
    const double eye[3] = {5, 100, 0};
    std::vector<double> nx, ny, nz;
    computePathNormals(path, eye, 1.0, false, nx, ny, nz);
    double chord[3];
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    // The chord runs from the first point to the last. Path and eye both lie in the plane z = 0,
    // so the normal points along z; comparing it with its sign also catches a point whose normal
    // is flipped.
    viewFacingNormal(a, b, eye, 1.0, false, chord);
    ASSERT_EQ(nx.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(nz[i], chord[2], 1e-12) << i;
        EXPECT_NEAR(ny[i], chord[1], 1e-12) << i;
    }
}

TEST(BwdGeometry, SpikesAreFlattenedEvenWithThresholdZero) {
    // Point 2 stands 5 off the line, with legs of about 5.1 on both sides. Threshold 0 sets no
    // limit on leg length, so it is flattened; threshold 1 is shorter than the legs, so it stays.
    std::vector<double> x = {0, 1, 2, 3}, y = {0, 0, 5, 0}, z = {0, 0, 0, 0};
    removeOffsetSpikes(x, y, z, 0.0, 1.0);
    EXPECT_LT(y[2], 5.0) << "a sharp point of any length is a spike with threshold 0";
    std::vector<double> x2 = {0, 1, 2, 3}, y2 = {0, 0, 5, 0}, z2 = {0, 0, 0, 0};
    removeOffsetSpikes(x2, y2, z2, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(y2[2], 5.0) << "legs longer than the threshold are kept";
    std::vector<double> x3 = {0, 1, 2, 3}, y3 = {0, 0, 0.1, 0.2}, z3 = {0, 0, 0, 0};
    removeOffsetSpikes(x3, y3, z3, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(y3[1], 0.0) << "a nearly straight line is no spike";
}

TEST(BwdGeometry, UntanglingSwapsPointsThatCameOutOfOrder) {
    BwdPath path = verticalPath(5, 10.0);
    // Offset points 2 and 3 swapped along the path.
    std::vector<double> ox = {1, 1, 1, 1, 1}, oy = {0, 0, 0, 0, 0}, oz = {0, -10, -30, -20, -40};
    // Along the path z falls from 0 to -40, but point 2 is at -30 and point 3 at -20, so the step
    // between them runs backwards.
    EXPECT_TRUE(isOffsetPointOutOfOrder(path, ox, oy, oz, 2, 1.0));
    untangleOffsetCurve(path, ox, oy, oz, 1.0);
    EXPECT_EQ(oz, (std::vector<double>{0, -10, -20, -30, -40}));
    // A curve reversed end to end: the passes, at most one per point, leave nothing out of
    // order.
    BwdPath longPath = verticalPath(50, 1.0);
    std::vector<double> rx(50, 1.0), ry(50, 0.0), rz;
    for (int i = 0; i < 50; ++i) rz.push_back(-49.0 + i);
    untangleOffsetCurve(longPath, rx, ry, rz, 1.0);
    // Only inner points are checked, 1 to 48, since the test of a point needs a neighbour on each
    // side.
    for (int i = 1; i <= 48; ++i) EXPECT_FALSE(isOffsetPointOutOfOrder(longPath, rx, ry, rz, i, 1.0)) << i;
}

TEST(BwdGeometry, TrackEdgesAndTheRibbonMapping) {
    setModelExtents(-50, -50, -100, 50, 50, 0);
    setZExaggeration(1.0f);
    gView.eyePoint[0] = 0.0;
    gView.eyePoint[1] = -500.0;
    gView.eyePoint[2] = 0.0;
    BwdPath path = verticalPath(6, 20.0);
    BwdTrack track;
    track.path = &path;
    track.left = 0.0f;
    track.right = 10.0f;
    // The edges depend on the eye point and on the track's left and right values, so they have to
    // be rebuilt after any of these change.
    rebuildTrackEdges(track);
    ASSERT_EQ(track.leftX.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(track.leftX[i], path.x[i]) << "left value 0 lies on the path";
        EXPECT_NEAR(std::fabs(track.rightX[i]), 10.0, 1e-9) << "seen from -y the ribbon spreads along x";
        EXPECT_NEAR(track.rightY[i], 0.0, 1e-9);
    }
    double p[3];
    // Value 5 is halfway from left 0 to right 10, and depth 30 is halfway between the points at 20
    // and 40, so the result is 5 from the path at z -30.
    ASSERT_TRUE(mapOntoTrack(track, path, 5.0, 30.0, p));
    EXPECT_NEAR(std::fabs(p[0]), 5.0, 1e-9);
    EXPECT_NEAR(p[2], -30.0, 1e-9);
    EXPECT_FALSE(mapOntoTrack(track, path, 5.0, 200.0, p)) << "below the path";
    // The same coordinates in another object: a track belongs to the path it points to, not to one
    // that looks alike.
    BwdPath other = verticalPath(6, 20.0);
    EXPECT_FALSE(mapOntoTrack(track, other, 5.0, 30.0, p)) << "a track of another path";

    track.right = 0.0f;  // left and right equal: every value on the left edge
    rebuildTrackEdges(track);
    // With no width between the edges there is nothing to scale by, so value 123 must land on the
    // path and not become infinite or NaN.
    ASSERT_TRUE(mapOntoTrack(track, path, 123.0, 30.0, p));
    EXPECT_TRUE(std::isfinite(p[0]) && std::fabs(p[0]) < 1e-9);
}
