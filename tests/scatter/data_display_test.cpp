// Display preparation without a display: colour-mode choice, point colours per mode with
// their grey fallbacks and the dogleg highlight, the id filters, the unit ratio, the
// segment clipper and the tube mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "color/color_tables.h"
#include "data/space.h"
#include "data_drawing_support.h"
#include "scatter/line_tube.h"
#include "scatter/point_records.h"

using namespace drawtest;

namespace {

using DisplayPrep = DrawingTest;

// Widens the three bytes to ints so that EXPECT_EQ compares the values, where bare arrays would
// compare addresses, and prints numbers on failure. The pointer must lead to at least three bytes.
std::vector<int> rgb(const unsigned char c[3]) { return {c[0], c[1], c[2]}; }
std::vector<int> rgb(const RgbColor& c) { return {c.red, c.green, c.blue}; }
const std::vector<int> kGrey = {170, 170, 170};

int entryType25() { return 25; }

}  // namespace

TEST_F(DisplayPrep, ChoosesTheColourModeFromTheColumns) {
    gDataDraw.currentEntryFileType = entryType25;
    // One record per case, so the columns and the file name decide the mode. Precedence shows in
    // t.pdat, which has both p and time and must come out by time. A symcolor and a linecol column
    // both lead to the symbol mode.
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        const char* record;
        int mode;
    } cases[] = {
        {"t.pdat", {"x", "y", "z meters", "p", "time"}, "1 2 3 4 5", kColorByTime},
        {"p.pdat", {"x", "y", "z meters", "p"}, "1 2 3 4", kColorByProperty},
        {"f.dat", {"x", "y", "z meters", "featurecol integer"}, "1 2 3 4", kColorByFeature},
        {"s.dat", {"x", "y", "z meters", "symcolor integer"}, "1 2 3 4", kColorBySymbol},
        {"l.dat", {"x", "y", "z meters", "linecol integer"}, "1 2 3 4", kColorBySymbol},
        {"zc.dat", {"x", "y", "z meters", "zonecol integer"}, "1 2 3 4", kColorByZone},
        {"lone.dat", {"x", "y", "z meters"}, "1 2 3", kColorByZ},
        {"two.dat", {"x", "y", "z meters", "z2 meters"}, "1 2 3 4", kColorUniform},
    };
    for (const Case& c : cases) {
        // The name is wrapped in a std::string so that == compares text and not pointers. Two.dat
        // alone passes a list of Z columns, which makes z2 a second Z value and turns the expected
        // mode from Z to uniform.
        auto model = load(c.name, header(c.fields) + c.record + "\n", std::string(c.name) == "two.dat" ? "\"z\" \"z2\"" : nullptr);
        ASSERT_TRUE(model) << c.name;
        EXPECT_EQ(model->display->colorMode, c.mode) << c.name;
        // Checks that the chosen mode is also reported as supported; the answer for the other
        // modes is left open.
        for (int mode = 0; mode <= 6; ++mode) {
            if (mode == c.mode) {
                EXPECT_EQ(model->display->supportsColorMode(mode), 1) << c.name << " mode " << mode;
            }
        }
    }
    // A second data file in the list: the lone .dat file takes the uniform colours.
    auto first = load("a.dat", header({"x", "y", "z meters"}) + "1 2 3\n");
    // A separate ModelData serves as the list head, and the first model is appended to it before
    // the second one loads, because the mode is already settled when load returns.
    auto head = std::make_unique<ModelData>();
    head->initList();
    head->append(first.get());
    static ModelData* list = nullptr;
    list = head.get();
    // The lambda captures nothing, so it reaches the list through the static variable and returns
    // whatever that holds at the time of the call.
    gScatterHooks.dataFileList = [] { return list; };
    auto second = load("b.dat", header({"x", "y", "z meters"}) + "1 2 3\n");
    EXPECT_EQ(second->display->colorMode, kColorUniform);
    // The model leaves the list and the static is nulled while the head still exists; otherwise
    // the hook would go on returning a head that is destroyed when the test ends.
    first->unlink();
    list = nullptr;
}

TEST_F(DisplayPrep, ColoursEveryModeWithItsGreyFallbacks) {
    auto model = load("c.pdat",
                      header({"x", "y", "z meters", "p", "featurecol integer", "symcolor integer", "linecol integer",
                              "zonecol integer", "time", "dl_severity"}) +
                          "0 0 50 1 3 2 5 4 1 5\n"
                          "1 0 100 \"\" \"\" \"\" \"\" \"\" \"\" \"\"\n"
                          "2 0 250 1 3 2 5 300 1 1\n"
                          "3 0 300 1 3 2 5 4 1 5\n");
    ASSERT_TRUE(model);
    std::vector<DataPoint*> points = pointsOf(*model);
    ASSERT_EQ(points.size(), 4u);
    // Whatever loading made of the 300 in the record, the slot holds 300 from here on, which the
    // grey check for the zone mode relies on.
    points[2]->symbol->setInteger(kSlotZonecol, 300);
    // Three levels separate four table entries, and a value equal to a level counts as having
    // reached it: 100 gives entry 1 and 300 gives entry 3.
    gDataDraw.zLevels = {100.0, 200.0, 300.0};
    // Time does not index like Z. Time 1 has passed one level, 0.5, which under the Z rule would
    // be entry 1, but the time table is expected to give entry 2.
    gDataDraw.timeLevels = {0.5f, 2.0f};
    unsigned char c[3];
    // Sets the mode anew on every call and returns a copy, since the buffer c is overwritten by
    // the next call. The mode of the last call stays set on the model.
    auto colour = [&](int mode, int point) {
        model->display->colorMode = mode;
        points[point]->computeColor(*model, 0, c);
        return rgb(c);
    };
    // Z: levels 100, 200, 300 give entries 0 to 3 for 50, 100, 250 and 300.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour(kColorByZ, i), rgb(gZColorTable[i])) << "point " << i;
    // Time 1 lies below level 2: entry 2.
    EXPECT_EQ(colour(kColorByTime, 0), rgb(gTimeColorTable[2]));
    // Feature and zone numbers count from one while their tables count from zero: featurecol 3
    // reads entry 2, and zonecol 4 below reads entry 3.
    EXPECT_EQ(colour(kColorByFeature, 0), rgb(gFeatureColorTable[2]));
    unsigned char palette[3];
    // Symcolor 2 goes to the palette unchanged, without the shift by one that the feature and zone
    // tables need.
    getPaletteColor(2, palette);
    EXPECT_EQ(colour(kColorBySymbol, 0), rgb(palette));
    EXPECT_EQ(colour(kColorByZone, 0), rgb(gZoneColorTable[3]));
    EXPECT_EQ(colour(kColorUniform, 0), rgb(gUniformColorTable[model->display->orderingKeys[0]]));
    EXPECT_EQ(colour(kColorByProperty, 0), rgb(model->property->valueColor(1.0)));
    // Every rule that fails gives grey: null time, zonecol 300, null property, null colours.
    for (int mode : {kColorByTime, kColorByProperty, kColorByFeature, kColorBySymbol, kColorByZone})
        EXPECT_EQ(colour(mode, 1), kGrey) << "mode " << mode;
    // Point 2 has valid values in its other colour columns, so the grey here comes from the zone
    // number alone.
    EXPECT_EQ(colour(kColorByZone, 2), kGrey);

    // The dogleg highlight, cutoff 3: dl_severity 5 is palette colour 4 in modes 0, 2 and 4
    // only; dl_severity 1 keeps its colour.
    gDataDraw.dlHighlight = 1;
    gDataDraw.dlMinCutoff = 3.0;
    getPaletteColor(4, palette);
    for (int mode = 0; mode <= 6; ++mode) {
        // The comparison below works both ways: modes 0, 2 and 4 must give palette colour 4 and
        // the others must not. The ordinary colours of point 0 in modes 1, 3, 5 and 6 therefore
        // have to differ from that palette colour, or the test fails without a fault in the
        // highlight.
        bool highlighted = mode == 0 || mode == 2 || mode == 4;
        EXPECT_EQ(colour(mode, 0) == rgb(palette), highlighted) << "mode " << mode;
    }
    EXPECT_EQ(colour(kColorUniform, 2), rgb(gUniformColorTable[model->display->orderingKeys[0]]));
    // A cutoff far above severity 5 ends the highlight although dlHighlight is still 1.
    gDataDraw.dlMinCutoff = 1e20;
    EXPECT_NE(colour(kColorUniform, 0), rgb(palette));
}

TEST_F(DisplayPrep, FiltersHideLinesBeforeFeatures) {
    auto model = load("f.dat", header({"x", "y", "z meters", "lineid non-numeric", "featureid non-numeric"}) +
                                   "0 0 0 A f1\n1 0 0 A f2\n2 0 0 B f1\n3 0 0 B f2\n");
    ASSERT_TRUE(model);
    // These flags sit in the id lists; applyDisplayFilters carries them over to the lines and to
    // the point flags, so they have to be set before it runs.
    model->lineIds->find("A")->shown = 0;
    model->featureIds->find("f2")->shown = 0;
    model->display->applyDisplayFilters();
    std::vector<DataPoint*> p = pointsOf(*model);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0]->line->shown, 0);
    EXPECT_EQ(p[2]->line->shown, 1);
    // The four points are the four pairs of line and feature. Point 0 fails by its line, point 3
    // by its feature and point 1 by both, which leaves point 2, B with f1. Line B stays shown
    // although one of its points is filtered out.
    const std::vector<bool> passes = {false, false, true, false};
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ((p[i]->flags & kPointPassesIdFilters) != 0, passes[i]) << i;
}

// Highlighting a segment or a whole line: which points' Z colours and line colours take the
// colour, and a null colour puts the computed colours back.
TEST_F(DisplayPrep, HighlightColoursTheSegmentsPointsOnly) {
    auto model = load("h.dat", header({"x", "y", "z meters", "lineid non-numeric"}) +
                                   "0 0 0 A\n1 0 0 A\n0 1 0 B\n1 1 0 B\n2 1 0 B\n");
    ASSERT_TRUE(model);
    const std::vector<DataPoint*> p = pointsOf(*model);
    ASSERT_EQ(p.size(), 5u);
    const unsigned char red[3] = {255, 0, 0};
    const std::vector<int> kRed = {255, 0, 0};
    struct Case {
        const char* what;
        const char* line;
        int segment;
        std::vector<bool> values;  // Z colour red, per point
        std::vector<bool> lines;   // line colour red, per point
    };
    // Segments count from zero, so a line of n points ends with segment n - 2. A segment colours
    // the Z values of both its ends but the line colour of its first point alone: segment 1 of B
    // reddens Z at points 3 and 4 and the line colour at 3. With -1 the last point's line colour
    // turns red too.
    const Case cases[] = {
        {"segment 0 of a two-point line: both points", "A", 0, {1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {"segment 1 of a two-point line: nothing", "A", 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"segment 1 of three points: the last two", "B", 1, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 0}},
        {"segment 2 of three points: nothing", "B", 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"the whole line", "B", -1, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
        {"an unknown line", "C", -1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Recomputes the colours before each case, or red left by the previous case would be
        // counted for this one.
        for (DataPoint* point : p) {
            point->setColor(*model, 0);
            point->setLineColor(*model);
            ASSERT_NE(rgb(point->coordinates->zValues[0].color), kRed) << "a computed colour that is not red";
        }
        model->display->highlight(c.line, c.segment, red);
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(rgb(p[i]->coordinates->zValues[0].color) == kRed, c.values[i]) << c.what << ", point " << i;
            EXPECT_EQ(rgb(p[i]->lineColor) == kRed, c.lines[i]) << c.what << ", line colour of point " << i;
        }
    }
    // A null colour recomputes what a colour had set.
    model->display->highlight("B", -1, red);
    model->display->highlight("B", -1, nullptr);
    for (size_t i = 2; i < p.size(); ++i) {
        EXPECT_NE(rgb(p[i]->coordinates->zValues[0].color), kRed) << "point " << i;
        EXPECT_NE(rgb(p[i]->lineColor), kRed) << "point " << i;
    }
}

TEST_F(DisplayPrep, UnitRatioOfFeetOverMetres) {
    // Stands in for the unit table: unit 1 has 3.2808399 feet, unit 2 has 1, and any other code
    // gets factor 0 and a return of 0 for failure.
    gDataDraw.unitFactorToFeet = [](int unit, double& factor) {
        factor = unit == 1 ? 3.2808399 : unit == 2 ? 1.0 : 0.0;
        return unit == 1 || unit == 2 ? 1 : 0;
    };
    Space space{};
    space.xyUnits = 1;  // metres
    FieldDef z;
    // The hook knows 2 but not 0x1002, so the flag bit has to be removed before the factor is
    // looked up. The ratio is then the XY factor over the Z factor, 3.2808399 / 1.0.
    z.units = 2 | 0x1000;  // feet, depth
    std::string message;
    EXPECT_NEAR(DataDisplay::zUnitRatio(space, &z, 1, 1, &message), 3.2808399, 1e-9);
    EXPECT_TRUE(message.empty());
    // Neither -1 nor the 77 below is a unit the hook knows, so the ratio falls back to 1.0 and Z
    // is taken to be in the XY unit.
    z.units = -1;
    EXPECT_EQ(DataDisplay::zUnitRatio(space, &z, 1, 1, &message), 1.0);
    z.units = 77;
    EXPECT_EQ(DataDisplay::zUnitRatio(space, &z, 1, 1, &message), 1.0);
    EXPECT_EQ(message, "Z units not specified.~Unitless space will be used.");
    // Emptied so that the check after the next call speaks for that call alone.
    message.clear();
    EXPECT_EQ(DataDisplay::zUnitRatio(space, &z, 1, 0, &message), 1.0);
    EXPECT_TRUE(message.empty()) << "the warning needs both dip columns";
}

// The way out is the face reached first along p to q. For q = (3, 0.5, 5) the x face is met at 1/3
// of the way and the z face at 1/5, so the exit is 0.2 * q = (0.6, 0.1, 1.0).
TEST(SegmentClip, LeavesThroughTheNearestFaceWithinTheBox) {
    const double lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    double x[3];
    struct Case {
        double p[3], q[3];
        int result;
        double x[3];
    } cases[] = {
        // Taking the x plane first would give (1, 0.17, 1.67), above the box.
        {{0, 0, 0}, {3, 0.5, 5}, 1, {0.6, 0.1, 1.0}},
        {{0, 0, 0}, {4, 0, 0}, 1, {1, 0, 0}},
        {{0.5, 0.5, 0}, {0.5, -3, 0}, 1, {0.5, -1, 0}},
        {{0, 0, 0}, {0.5, 0.5, 0.5}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SegClipX(c.p, c.q, x, lo, hi), c.result);
        // A result of 0 means that the segment does not leave the box; the point is then not
        // compared, and the zeros in that case are mere filler.
        if (!c.result) continue;
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(x[axis], c.x[axis], 1e-12) << "axis " << axis;
    }
}

// ---------------------------------------------------------------------------------------
// Tubes
// ---------------------------------------------------------------------------------------

namespace {

// Builds a 16-sided tube and checks that no error is reported. Radii must be empty, which gives
// radius 2 throughout, or hold one value per point, since only the number of points is passed on.
std::vector<TubeStrip> tube(const std::vector<std::array<double, 3>>& points, const std::vector<double>& radii,
                            const TubeClipBox& box = TubeClipBox(), double e = 1.0) {
    std::vector<double> x, y, z;
    for (const auto& p : points) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
    const unsigned char yellow[3] = {255, 255, 0};
    int error = 0;
    auto strips = makeTubeMesh(static_cast<int>(points.size()), x.data(), y.data(), z.data(),
                               radii.empty() ? nullptr : radii.data(), 2.0, nullptr, yellow, e, box, 16, &error);
    EXPECT_EQ(error, 0);
    return strips;
}

// The signed turn of a ring (even or odd vertices of a band) about the direction d.
double winding(const TubeStrip& strip, int ring, const double d[3]) {
    // The strip alternates between its two ends, so steps of two stay on one ring: ring 0 is the
    // segment's start and ring 1 its end. The band needs at least ring + 5 vertices.
    const TubeVertex& a = strip.vertices[ring];
    const TubeVertex& b = strip.vertices[ring + 2];
    const TubeVertex& c = strip.vertices[ring + 4];
    double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    // The cross product of two successive ring edges points along the axis of the turn; its dot
    // product with d is positive for a counterclockwise turn about d. Callers need just the sign,
    // so d may have any length.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
}

}  // namespace

TEST(Tubes, TwoPointsGiveOneBandOfSeventeenPairs) {
    auto strips = tube({{{0, 0, 0}}, {{10, 0, 0}}}, {});
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].vertices.size(), 34u);
    // The value agrees with sqrt((2 pi / 16) / sin(2 pi / 16)), the factor by which a 16-sided
    // polygon's corners must move out for its area to equal the circle's.
    EXPECT_NEAR(tubeRadiusFactor(16), 1.0130, 1e-4);
    for (size_t k = 0; k < 34; ++k) {
        const TubeVertex& v = strips[0].vertices[k];
        EXPECT_NEAR(v.x, k % 2 == 0 ? 0.0 : 10.0, 1e-9);
        EXPECT_NEAR(std::hypot(v.y, v.z), 2.0 * tubeRadiusFactor(16), 1e-9) << k;
    }
    EXPECT_DOUBLE_EQ(strips[0].vertices[32].y, strips[0].vertices[0].y) << "vertex 16 repeats vertex 0";
}

TEST(Tubes, DoublingBackReversesTheLaterWindings) {
    // Bands are kept newest first: strips[1] is the first segment, strips[0] the second.
    auto strips = tube({{{0, 0, 0}}, {{10, 0, 0}}, {{0, 1, 0}}}, {});
    ASSERT_EQ(strips.size(), 2u);
    const double forward[3] = {1, 0, 0};
    // The second segment runs from (10, 0, 0) to (0, 1, 0), which is (-10, 1, 0), here divided by
    // ten.
    const double back[3] = {-1, 0.1, 0};
    // Each ring is measured about its own segment's direction, so two bands wound alike would give
    // a positive product.
    double first = winding(strips[1], 0, forward);
    double last = winding(strips[0], 1, back);
    EXPECT_LT(first * last, 0.0) << "the ring after the turn winds the other way";
}

TEST(Tubes, ClosedLineHasNoSeamAndNullRadiiLeaveGaps) {
    auto closed = tube({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 0, 0}}}, {});
    ASSERT_EQ(closed.size(), 3u);
    const TubeStrip& firstBand = closed.back();
    const TubeStrip& lastBand = closed.front();
    // The odd vertices of the last band are its end ring and the even ones of the first band its
    // start ring. They must meet vertex by vertex, not merely lie on the same circle.
    for (size_t k = 0; k < 17; ++k) {
        EXPECT_NEAR(lastBand.vertices[2 * k + 1].x, firstBand.vertices[2 * k].x, 1e-9) << k;
        EXPECT_NEAR(lastBand.vertices[2 * k + 1].y, firstBand.vertices[2 * k].y, 1e-9) << k;
    }
    // Five points make four segments. The null radius 1e20 at point 2 removes segments 1 and 2,
    // and segments 0 and 3 remain.
    auto gap = tube({{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}, {{4, 0, 0}}}, {1, 1, 1e20, 1, 1});
    EXPECT_EQ(gap.size(), 2u) << "the two bands beside the null radius are left out";
}

TEST(Tubes, SmallBoxesClipBandsAndCutBandsLoseTheirCaps) {
    // A box well inside the tube's cross-section: no vertex of the band lies in it.
    TubeClipBox small;
    // The bounds run in pairs, low and high for x, then y, then z. The box corners lie about 0.71
    // from the axis, well within the tube surface at about 2.03.
    const double bounds[6] = {4, 6, -0.5, 0.5, -0.5, 0.5};
    std::copy(bounds, bounds + 6, small.bounds);
    auto inside = tube({{{0, 0, 0}}, {{10, 0, 0}}}, {}, small);
    EXPECT_TRUE(inside.empty()) << "a box inside the tube meets no band face";
    // A box cutting the band across: the part in the box remains, cut (no longer 34).
    TubeClipBox cut;
    // The sides at 5 lie outside the tube, so just the planes x = 4 and x = 6 cut it. The band's
    // own vertices are at x = 0 and 10, outside the box, so a test of vertices alone would wrongly
    // drop it.
    const double across[6] = {4, 6, -5, 5, -5, 5};
    std::copy(across, across + 6, cut.bounds);
    auto pieces = tube({{{0, 0, 0}}, {{10, 0, 0}}}, {}, cut);
    // Stops here on an empty result, for which the loop below would pass without checking
    // anything.
    ASSERT_FALSE(pieces.empty()) << "a tube crossing a small box shows";
    for (const TubeStrip& s : pieces) {
        EXPECT_NE(s.vertices.size(), 34u);
        for (const TubeVertex& v : s.vertices) {
            EXPECT_GE(v.x, 4.0 - 1e-9);
            EXPECT_LE(v.x, 6.0 + 1e-9);
        }
    }
    // A box beyond the tube's end drops the band.
    TubeClipBox beyond;
    const double past[6] = {20, 30, -5, 5, -5, 5};
    std::copy(past, past + 6, beyond.bounds);
    EXPECT_TRUE(tube({{{0, 0, 0}}, {{10, 0, 0}}}, {}, beyond).empty());
}
