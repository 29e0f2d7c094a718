// Picking and the 3D cursor without a display: the nearest-hit rules, the pick tree against
// a plain search, the mark values, the axis cells and the texts of the pick boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/space.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/face_pick_tree.h"
#include "viewer/commands/pick_boxes.h"
#include "viewer/commands/picking.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"

namespace {

// Units of the primary model: XY and Z codes (8 metres, 2 feet, -1 unknown).
void setUnits(int xyUnits, int zUnits) {
    // Installs a 1000-unit cube as the primary model's transform. The units are written after
    // SpaceReset and SpaceSetBox, so neither call can overwrite them. A failed ASSERT here ends
    // only this helper, and the calling test goes on.
    Space space;
    SpaceReset(&space);
    SpaceSetBox(&space, 0, 1000, 0, 1000, 0, 1000, false);
    space.xyUnits = xyUnits;
    space.zUnits = zUnits;
    gPrimaryIsGrid2d = false;
    ASSERT_TRUE(gModelTransform.setup(&space));
}

// Gives each test a 1000-unit cube in metres, with no marks set and the cursor at the centre.
// Cursor and mark positions are measured from the model's centre, so the origin here is 500 in
// world coordinates. The display settings are global: they are saved before the first change and
// put back afterwards.
class CursorStateTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = gDisplaySettings;
        setModelExtents(0, 0, 0, 1000, 1000, 1000);
        setUnits(8, 8);
        const double origin[3] = {0, 0, 0};
        // The marks are switched off before the cursor is placed, so the values derived from them
        // do not start from a mark left by an earlier test.
        gDisplaySettings.curs3dmark1 = gDisplaySettings.curs3dmark2 = 0;
        setCursor3dPosition(origin);
    }
    void TearDown() override { gDisplaySettings = saved_; }
    // Writes only the mark's position and its flag. The values in gCursorMarks are not refreshed
    // here, so a test has to call setCursor3dPosition or updateMarkDistance afterwards before it
    // reads them.
    void setMark(int which, double x, double y, double z) {
        DisplaySettings& d = gDisplaySettings;
        double* p = which == 1 ? d.curs3dmark1pos : d.curs3dmark2pos;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        (which == 1 ? d.curs3dmark1 : d.curs3dmark2) = 1;
    }
    DisplaySettings saved_;
};

// A hit without a volume stands for something other than a faces volume, such as a cursor plane.
PickHit hitAt(double distance, Vol* volume = nullptr) {
    PickHit hit;
    hit.distance = distance;
    hit.volume = volume;
    return hit;
}

}  // namespace

// ---- nearest hits ------------------------------------------------------------------------------------

TEST(NearestHit, RulesByTable) {
    struct Case {
        const char* what;
        std::vector<double> hits;
        double cutBox;
        bool grid;
        int chosen;
    };
    // The result is an index into the hits, -1 for nothing or -2 for the cut box. A cut box
    // distance of 1e20 means that it was not hit. The cut box must be strictly nearer to win: 4.0
    // beats 5.0, while 5.0 against 5.0 goes to the list. Among {9, 4, 4} the first 4 wins, at
    // index 1.
    const Case cases[] = {
        {"no hit at all", {}, 1e20, true, -1},
        {"a strictly nearer cut box wins", {5.0, 7.0}, 4.0, true, -2},
        {"a tie goes to the list hit", {5.0, 7.0}, 5.0, true, 0},
        {"a farther cut box loses", {5.0}, 6.0, true, 0},
        {"the cut box counts only with a 3D grid", {5.0}, 1.0, false, 0},
        {"a cut box alone", {}, 3.0, true, -2},
        {"equal distances keep traversal order", {9.0, 4.0, 4.0}, 1e20, true, 1},
        {"the nearest anywhere in the list", {9.0, 8.0, 2.0, 3.0}, 1e20, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PickHit> hits;
        for (double d : c.hits) hits.push_back(hitAt(d));
        EXPECT_EQ(c.chosen, chooseNearestHit(hits, c.cutBox, c.grid));
    }
}

TEST(NearestHit, NonFacesHitsKeepTheQueryNames) {
    setModelExtents(0, 0, 0, 1000, 1000, 1000);
    // The query is global, so it is reset first and then given a name and index that the pick must
    // leave alone.
    gSurfaceQuery = SurfaceQuery();
    gSurfaceQuery.volumeName[1] = "Zone_2";
    gSurfaceQuery.volumeIndex[1] = 2;
    PickPass pass;
    pass.hits.push_back(hitAt(3.0));  // a cursor plane or grid slice: no faces volume
    pass.hits[0].point[0] = 12.5;
    ASSERT_EQ(1, takeNearestHit(pass));
    EXPECT_DOUBLE_EQ(12.5, gCursor3dPosition[0]);
    EXPECT_EQ("Zone_2", gSurfaceQuery.volumeName[1]);
    EXPECT_EQ(2, gSurfaceQuery.volumeIndex[1]);
    EXPECT_EQ(0, gSurfaceQuery.valid) << "moving the cursor clears the query's valid flag";
}

TEST(RayTriangle, EdgeOnPolygonAddsNoHitAndEdgesBelong) {
    // The triangle lies in the plane z = 0 with its hypotenuse on x + y = 1. The segment from z =
    // 1 to z = -1 crosses it halfway, and t is that fraction of the segment, 0.5, not a distance.
    const double triangle[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    double t = 0, point[3];
    const double above[3] = {0.25, 0.25, 1}, below[3] = {0.25, 0.25, -1};
    ASSERT_EQ(1, intersectSegmentTriangle(above, below, triangle, t, point));
    EXPECT_DOUBLE_EQ(0.5, t);
    EXPECT_DOUBLE_EQ(0.0, point[2]);
    const double alongStart[3] = {-1, 0.25, 0}, alongEnd[3] = {2, 0.25, 0};
    EXPECT_EQ(0, intersectSegmentTriangle(alongStart, alongEnd, triangle, t, point)) << "the ray in the plane";
    // At (0.5, 0.5) the sum is exactly 1, which still counts as a hit, so a ray along an edge
    // shared by two triangles cannot slip between them. At (0.6, 0.6) the sum is 1.2 and the ray
    // misses.
    const double edgeTop[3] = {0.5, 0.5, 1}, edgeBottom[3] = {0.5, 0.5, -1};
    EXPECT_EQ(1, intersectSegmentTriangle(edgeTop, edgeBottom, triangle, t, point)) << "on the hypotenuse";
    const double outTop[3] = {0.6, 0.6, 1}, outBottom[3] = {0.6, 0.6, -1};
    EXPECT_EQ(0, intersectSegmentTriangle(outTop, outBottom, triangle, t, point));
    // The segment stops at z = 0.5, before the plane. The ray's extension would hit the triangle,
    // but the segment does not.
    const double shortEnd[3] = {0.25, 0.25, 0.5};
    EXPECT_EQ(0, intersectSegmentTriangle(above, shortEnd, triangle, t, point)) << "beyond the segment's end";
}

TEST(PickTree, AgreesWithASearchOfEveryTriangle) {
    // The fixed seed makes a failure repeatable with the same standard library. Small triangles,
    // with corners at most 8 from their centre along each axis, are scattered through a cube of
    // 200 a side.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-100.0, 100.0), size(-8.0, 8.0);
    std::vector<FacePickTriangle> triangles;
    for (int i = 0; i < 3000; ++i) {
        FacePickTriangle t{};
        const double c[3] = {place(random), place(random), place(random)};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) t.corner[k][a] = c[a] + size(random);
        triangles.push_back(t);
    }
    // Two triangles at the same place: the first in order must win.
    FacePickTriangle twin{};
    // A flat triangle at z = 50 around the vertical axis, added twice at the end of the list. The
    // two copies take indices 3000 and 3001.
    const double flat[3][3] = {{-5, -5, 50}, {5, -5, 50}, {0, 5, 50}};
    std::copy(&flat[0][0], &flat[0][0] + 9, &twin.corner[0][0]);
    triangles.push_back(twin);
    triangles.push_back(twin);
    FacePickTree tree;
    tree.build(triangles);
    ASSERT_EQ(triangles.size(), tree.size());
    int hits = 0;
    for (int r = 0; r < 400; ++r) {
        const double start[3] = {place(random) * 1.5, place(random) * 1.5, 300.0};
        const double end[3] = {place(random), place(random), -300.0};
        size_t best = 0;
        // HUGE_VAL doubles as the sign that no triangle was hit, and is compared with the tree's
        // answer below.
        double bestDistance = HUGE_VAL;
        for (size_t i = 0; i < triangles.size(); ++i) {
            double t, p[3];
            if (!intersectSegmentTriangle(start, end, triangles[i].corner, t, p)) continue;
            const double d = std::sqrt((p[0] - start[0]) * (p[0] - start[0]) + (p[1] - start[1]) * (p[1] - start[1]) +
                                       (p[2] - start[2]) * (p[2] - start[2]));
            // The strict comparison keeps the lowest index when distances are equal. The tree has
            // to settle ties in the same way, whatever order it visits its nodes in.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        FacePickHit hit;
        const bool found = tree.intersect(start, end, hit);
        ASSERT_EQ(bestDistance != HUGE_VAL, found) << "ray " << r;
        if (!found) continue;
        ++hits;
        EXPECT_EQ(best, hit.triangle) << "ray " << r;
        EXPECT_DOUBLE_EQ(bestDistance, hit.distance);
    }
    // Rays that miss in both searches agree as well, so without this check the test could pass
    // having compared hardly any hits.
    EXPECT_GT(hits, 50) << "enough rays met a triangle";
    // This ray runs down the axis from z = 100 and meets both copies at a distance of 50. It
    // expects no scattered triangle to be crossed before them, which depends on the seed and the
    // number of triangles, so changing either may break the check.
    const double down[2][3] = {{0, 0, 100}, {0, 0, -100}};
    FacePickHit hit;
    ASSERT_TRUE(tree.intersect(down[0], down[1], hit));
    EXPECT_EQ(triangles.size() - 2, hit.triangle) << "of two equal hits the first in traversal order";
}

// ---- mark values and the cursor ---------------------------------------------------------------------

TEST_F(CursorStateTest, MarkValuesByTable) {
    struct Case {
        const char* what;
        int zUnits;
        double mark[3];
        double bearing, plunge;
    };
    // The bearing runs from the mark to the cursor: with the mark due north, the cursor lies south
    // of it, hence 180. On the mark itself there is no direction and both angles are 0. In the
    // last row the height of 100 is in feet, or 30.48 metres, and atan(30.48 / 100) is about 16.95
    // degrees.
    const Case cases[] = {
        {"due north", 8, {0, 100, 0}, 180.0, 0.0},
        {"due east", 8, {100, 0, 0}, 270.0, 0.0},
        {"on the mark", 8, {0, 0, 0}, 0.0, 0.0},
        {"45 degrees up to the east, one unit", 8, {100, 0, 100}, 270.0, 45.0},
        {"45 degrees in model units, metres over feet", 2, {100, 0, 100}, 270.0, 16.96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The units go in before the cursor is placed, because the angles are worked out at that
        // moment with the units then in force.
        setUnits(8, c.zUnits);
        setMark(1, c.mark[0], c.mark[1], c.mark[2]);
        const double origin[3] = {0, 0, 0};
        setCursor3dPosition(origin);
        EXPECT_NEAR(c.bearing, gCursorMarks.angle[1], 0.01);
        EXPECT_NEAR(c.plunge, gCursorMarks.angle[0], 0.05);
    }
}

TEST_F(CursorStateTest, DistanceInTheChosenUnitsAndOnlyPlaneValuesMoveWithTwoMarks) {
    setUnits(8, 2);  // metres over feet: about 3.28 feet to the metre
    setMark(1, 0, 0, 328.084);
    gDisplaySettings.volumeunits = 0;
    const double origin[3] = {0, 0, 0};
    setCursor3dPosition(origin);
    EXPECT_NEAR(100.0, gCursorMarks.distance, 1e-3) << "328 feet up are 100 metres";
    // A value of 0 gives the distance in the XY unit and 1 in the Z unit, here metres and feet.
    // Changing the setting alone does not refresh the stored distance, so updateMarkDistance is
    // called without moving the cursor.
    gDisplaySettings.volumeunits = 1;
    updateMarkDistance();
    EXPECT_NEAR(328.084, gCursorMarks.distance, 1e-3);

    setUnits(8, 8);
    setMark(2, 100, 0, 0);
    setMark(1, 0, 100, 0);
    // Setting the marks has not recomputed anything, so this is still the distance from the single
    // mark above. The exact comparison below is right because the value must stay untouched, not
    // be worked out again.
    const double distance = gCursorMarks.distance;
    const double above[3] = {0, 0, 100};
    setCursor3dPosition(above);
    EXPECT_EQ(distance, gCursorMarks.distance) << "two marks: the distance keeps its last value";
    // With two marks, angle[0] holds the dip of the plane instead of the plunge to one mark. The
    // plane through (100, 0, 0), (0, 100, 0) and (0, 0, 100) dips at about 55 degrees. With the
    // cursor left at the origin it would be flat.
    EXPECT_GT(gCursorMarks.angle[0], 1.0f) << "the plane through the marks and the raised cursor dips";
}

TEST_F(CursorStateTest, AxisPickOnTheLastCellLandsOnTheMaximum) {
    int axis = -1;
    // Cells are one unit wide here and names count from 1, with the coordinate at the cell's
    // middle. Name 1 gives -500 + 0.5, and name 1001 would give 500.5, which is brought back to
    // 500.
    const double x = cursorCellCoordinate(1001, axis);
    EXPECT_EQ(0, axis);
    EXPECT_DOUBLE_EQ(gModelBounds.plusHalfRange[0], x) << "half a cell beyond is clamped into the box";
    const double first = cursorCellCoordinate(1, axis);
    EXPECT_NEAR(-500.0 + 0.5, first, 1e-4);
    // The axis is still 0 from the call before, so the -1 shows that a name below 1 resets it.
    cursorCellCoordinate(0, axis);
    EXPECT_EQ(-1, axis) << "a name below 1 changes nothing";
}

// ---- box texts --------------------------------------------------------------------------------------------

TEST(PickBoxTexts, PropertyRanges) {
    // Three levels bound four ranges: index 0 lies below the first level and index 3 above the
    // last. A negative index gives an empty text.
    const std::vector<std::string> levels = {"10.0", "20.0", "30.0"};
    EXPECT_EQ("< 10.0", propertyRangeText(0, levels));
    EXPECT_EQ("10.0 to 20.0", propertyRangeText(1, levels));
    EXPECT_EQ("20.0 to 30.0", propertyRangeText(2, levels));
    EXPECT_EQ("> 30.0", propertyRangeText(3, levels));
    EXPECT_EQ("", propertyRangeText(-1, levels));
}

TEST(PickBoxTexts, VolumesWithUnitsAndNumberMarks) {
    bool cubed = true;
    // A value of -1 stands for a volume that could not be worked out and gives a word instead of a
    // number. The two characters are the decimal mark and then the thousands mark. The last
    // argument reports whether a cubed sign belongs after the unit, and starts as true here so
    // that the call has to clear it.
    EXPECT_EQ("Unavailable", formatValueWithUnits(-1.0, true, 1.0, 0, "m", "m", 1.0, false, '.', ',', &cubed));
    EXPECT_FALSE(cubed);
    EXPECT_EQ("1 234 567.5 m", formatValueWithUnits(1234567.5, true, 1.0, 0, "m", "m", 1.0, false, '.', ' ', &cubed));
    EXPECT_TRUE(cubed);
    EXPECT_EQ("1.234.567,5 m", formatValueWithUnits(1234567.5, true, 1.0, 0, "m", "m", 1.0, false, ',', '.', &cubed));
    EXPECT_EQ("1,234,567.5 (unknown units)",
              formatValueWithUnits(1234567.5, false, 1.0, 0, "m", "m", 1.0, false, '.', ',', &cubed));
    EXPECT_FALSE(cubed) << "no exponent without units";
    // The decimal mark is a comma in this call, yet the text keeps its point: numbers in exponent
    // form are not regrouped or given other marks.
    const std::string huge = formatValueWithUnits(1.5e25, true, 1.0, 0, "m", "m", 1.0, false, ',', ' ', &cubed);
    EXPECT_NE(std::string::npos, huge.find("1.5e+25")) << huge << ": exponents untouched";
    // Z units: times r squared; XY units: divided by r; the factor last.
    EXPECT_EQ("900.0 ft", formatValueWithUnits(100.0, true, 3.0, 1, "m", "ft", 1.0, false, '.', ',', &cubed));
    // 100 / 3 * 2 = 66.67 in the XY unit, while the line above gives 100 * 3 * 3 = 900 in the Z
    // unit.
    EXPECT_EQ("66.66666667 m", formatValueWithUnits(100.0, true, 3.0, 0, "m", "ft", 2.0, false, '.', ',', &cubed));
    // The flag before the marks asks for a fixed six decimals, where the other calls drop trailing
    // zeros.
    EXPECT_EQ("1,000.500000 m", formatValueWithUnits(1000.5, true, 1.0, 0, "m", "m", 1.0, true, '.', ',', &cubed));
}

TEST_F(CursorStateTest, CursorBoxLinesFollowTheMarks) {
    // Every character counts as 7 wide whatever the first argument, so the layout needs no font or
    // display and its widths depend only on the length of the texts.
    const auto measure = [](int, const std::string& text) { return static_cast<int>(text.size()) * 7; };
    BoxPicture none = layoutSurfaceQueryBox(measure, 0, 0, true);
    EXPECT_TRUE(none.hasText("3D  Cursor  Coordinates"));
    EXPECT_TRUE(none.hasText("X") && none.hasText("Y") && none.hasText("Z"));
    EXPECT_TRUE(none.hasText("500.0")) << "the cursor at the centre in world coordinates";
    EXPECT_FALSE(none.hasText("Current:"));

    setMark(1, 100, 0, 0);
    const double origin[3] = {0, 0, 0};
    setCursor3dPosition(origin);
    BoxPicture one = layoutSurfaceQueryBox(measure, 0, 0, true);
    EXPECT_TRUE(one.hasText("Current:") && one.hasText("Mark1:") && one.hasText("Mark distance:"));
    EXPECT_TRUE(one.hasText("100.0 m")) << "the distance with the unit";
    // Either form of the number is accepted, since only the value matters: a mark due east gives a
    // bearing of 270.
    EXPECT_TRUE(one.hasText("270.0") || one.hasText("270")) << "the bearing";
    EXPECT_FALSE(one.hasText("Marked plane dip:"));

    setMark(2, 0, 100, 0);
    setCursor3dPosition(origin);
    BoxPicture both = layoutSurfaceQueryBox(measure, 0, 0, true);
    EXPECT_TRUE(both.hasText("Marked plane dip:") && both.hasText("Marked plane dipazm:"));
    EXPECT_FALSE(both.hasText("Mark distance:")) << "two marks show the plane, no distance";
    EXPECT_GE(both.height, 176 + 10) << "the box holds its lowest line";

    // Columns only widen until the reset.
    gDisplaySettings.curs3dmark1 = gDisplaySettings.curs3dmark2 = 0;
    // A coordinate with many digits, chosen to make its column wider than any value in the model
    // would.
    const double far[3] = {-123456.0, 0, 0};
    setCursor3dPosition(far);
    const int wide = layoutSurfaceQueryBox(measure, 0, 0, false).width;
    setCursor3dPosition(origin);
    EXPECT_EQ(wide, layoutSurfaceQueryBox(measure, 0, 0, false).width);
    // Passing true drops the remembered widths. This has to come last, because the check above
    // relies on the width still being held.
    EXPECT_LT(layoutSurfaceQueryBox(measure, 0, 0, true).width, wide);
}
