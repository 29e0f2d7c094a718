// Boolean operations end to end: one table of (A, B, operation, expected) cases with results
// worked out by hand, then the driver's rules and the capacity and error paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "pol/pol.h"
#include "pol_test_support.h"

using namespace poltest;

namespace {

// The first entry of ringAreas is the outer ring and must be present, since the table test sorts
// the entries after it. Holes may stand in whatever order is convenient. Areas are per ring, not
// net: a square of 100 with a hole of 4 is {100, -4}.
struct ExpectedPolygon {
    std::vector<double> ringAreas;  // signed: outer positive (clockwise), holes negative
    std::vector<Point> outer;       // the outer ring's vertices from any start; empty: unchecked
};

struct Case {
    const char* name;
    std::vector<double> ax, ay, bx, by;
    PolOperation op;
    int iflerr;
    std::vector<ExpectedPolygon> polygons;
    // The table test multiplies this by the larger input area, with a floor of 1, and uses the
    // product for coordinates as well as for areas.
    double relative = 1e-9;  // area tolerance relative to the larger input's area
};

const char* opName(PolOperation op) {
    return op == kPolAnd ? "AND" : op == kPolOr ? "OR" : "NOT";
}

// The text for failure messages. The stream keeps its default six significant digits, so an area
// of 44.0000001 prints as 44 and a tiny mismatch doesn't show here.
std::string describe(const Result& r) {
    std::ostringstream text;
    text << "iflerr " << r.iflerr << ", " << r.count << " polygon(s):";
    for (const Polygon& p : r.polygons) {
        text << " [";
        for (double a : p.ringAreas) text << " " << a;
        text << " ]";
    }
    return text.str();
}

// The ring equals the expected vertices read cyclically from some start.
bool sameCycle(const Ring& ring, const std::vector<Point>& expected, double tolerance) {
    // An extra collinear vertex is enough to fail: the vertex count has to agree, not just the
    // shape.
    if (ring.size() != expected.size()) return false;
    auto near = [&](Point a, Point b) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
    };
    // Tries every vertex of the ring as the partner of expected[0] and walks forward from there.
    // The direction therefore counts too, and a ring with the same corners in reverse order
    // doesn't match.
    for (size_t start = 0; start < ring.size(); ++start) {
        bool all = true;
        for (size_t i = 0; i < ring.size() && all; ++i)
            all = near(ring[(start + i) % ring.size()], expected[i]);
        if (all) return true;
    }
    return false;
}

// Square from (x0, y0) to (x1, y1), clockwise (the library's outer orientation).
void square(double x0, double y0, double x1, double y1, std::vector<double>& x,
            std::vector<double>& y) {
    // The old contents are replaced, so bx and by can be reused from case to case. The order is
    // clockwise while x0 < x1 and y0 < y1; swapping one of the pairs would turn it round.
    x = {x0, x0, x1, x1};
    y = {y0, y1, y1, y0};
}

std::vector<Case> makeCases() {
    std::vector<double> sx, sy;
    square(0, 0, 10, 10, sx, sy);
    std::vector<double> bx, by;
    std::vector<Case> cases;
    // A is the 10 by 10 square in sx, sy. B is captured by reference and copied into the case at
    // the call, so square() has to fill bx, by before the add() calls that use it.
    auto add = [&](const char* name, PolOperation op, int iflerr,
                   std::vector<ExpectedPolygon> expected) {
        cases.push_back({name, sx, sy, bx, by, op, iflerr, expected});
    };
    const std::vector<Point> squareRing = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

    square(20, 0, 30, 10, bx, by);
    add("disjoint", kPolNot, 0, {{{100}, squareRing}});
    add("disjoint", kPolAnd, 0, {});
    // With no vertices given, the two expected polygons are interchangeable, and either result
    // square can satisfy either entry.
    add("disjoint", kPolOr, 0, {{{100}, {}}, {{100}, {}}});

    square(4, 4, 6, 6, bx, by);
    add("B inside A", kPolNot, 0, {{{100, -4}, squareRing}});
    add("B inside A", kPolAnd, 0, {{{4}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}}});
    add("B inside A", kPolOr, 0, {{{100}, squareRing}});

    square(-1, -1, 11, 11, bx, by);
    add("B covering A", kPolNot, 0, {});
    add("B covering A", kPolAnd, 0, {{{100}, squareRing}});
    add("B covering A", kPolOr, 0, {{{144}, {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}}});

    square(5, 2, 15, 8, bx, by);
    // B covers x from 5 to 10 and y from 2 to 8 of A, an overlap of 5 * 6 = 30. That leaves 100 -
    // 30 = 70 here, and the union below is 100 + 60 - 30 = 130.
    add("overlapping one side", kPolNot, 0,
        {{{70}, {{0, 0}, {0, 10}, {10, 10}, {10, 8}, {5, 8}, {5, 2}, {10, 2}, {10, 0}}}});
    add("overlapping one side", kPolAnd, 0, {{{30}, {{5, 2}, {5, 8}, {10, 8}, {10, 2}}}});
    add("overlapping one side", kPolOr, 0,
        {{{130}, {{0, 0}, {0, 10}, {10, 10}, {10, 8}, {15, 8}, {15, 2}, {10, 2}, {10, 0}}}});

    square(10, 0, 20, 10, bx, by);
    add("shared edge", kPolNot, 0, {{{100}, squareRing}});
    add("shared edge", kPolAnd, 0, {});
    // The two squares must merge into one polygon of 200. The vertices stay unchecked, so the case
    // doesn't settle whether (10, 0) and (10, 10) remain as collinear points.
    add("shared edge", kPolOr, 0, {{{200}, {}}});

    square(10, 10, 20, 20, bx, by);
    add("touching at a vertex", kPolNot, 0, {{{100}, squareRing}});
    add("touching at a vertex", kPolAnd, 0, {});
    // Contact at the single point (10, 10) doesn't merge the squares: two polygons of 100 are
    // expected, not one of 200.
    add("touching at a vertex", kPolOr, 0, {{{100}, squareRing}, {{100}, {}}});

    // B's top edge lies on A's top edge from x = 5 to 10. The overlap is 5 * 5 = 25, giving 100 -
    // 25 = 75 for NOT and 100 + 50 - 25 = 125 for OR.
    square(5, 5, 15, 10, bx, by);
    add("collinear partial overlap", kPolNot, 0,
        {{{75}, {{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}}}});
    add("collinear partial overlap", kPolAnd, 0, {{{25}, {{5, 5}, {5, 10}, {10, 10}, {10, 5}}}});
    add("collinear partial overlap", kPolOr, 0, {{{125}, {}}});

    // A with a square hole (4..6), B a band across A and its hole.
    {
        // kNull in both arrays separates the rings. The hole runs counterclockwise, opposite to
        // the outer ring.
        std::vector<double> hx = {0, 0, 10, 10, kNull, 4, 6, 6, 4};
        std::vector<double> hy = {0, 10, 10, 0, kNull, 4, 4, 6, 6};
        square(-1, 4.5, 11, 5.5, bx, by);
        // The band cuts through the hole and splits A in two. Each part is 10 * 4.5 = 45 less the
        // 2 * 0.5 = 1 that the hole takes from it, so 44, and the hole becomes a notch in the
        // outer ring.
        cases.push_back({"A with a hole, B across it", hx, hy, bx, by, kPolNot, 0,
                         {{{44}, {{0, 5.5}, {0, 10}, {10, 10}, {10, 5.5}, {6, 5.5}, {6, 6},
                                  {4, 6}, {4, 5.5}}},
                          {{44}, {{0, 0}, {0, 4.5}, {4, 4.5}, {4, 4}, {6, 4}, {6, 4.5},
                                  {10, 4.5}, {10, 0}}}}});
        cases.push_back({"A with a hole, B across it", hx, hy, bx, by, kPolAnd, 0,
                         {{{4}, {{0, 4.5}, {0, 5.5}, {4, 5.5}, {4, 4.5}}},
                          {{4}, {{6, 4.5}, {6, 5.5}, {10, 5.5}, {10, 4.5}}}}});
        // The band sticks out of A by 1 on both sides, so the outer ring has 100 + 2 = 102. It
        // also fills the middle of the hole, leaving two holes of 2 * 0.5 = 1.
        cases.push_back({"A with a hole, B across it", hx, hy, bx, by, kPolOr, 0,
                         {{{102, -1, -1}, {}}}});
    }

    // A spike running up and back from the top edge: it encloses nothing and goes.
    {
        std::vector<double> kx = {0, 0, 5, 5, 5, 10, 10};
        std::vector<double> ky = {0, 10, 10, 15, 10, 10, 0};
        square(20, 0, 30, 10, bx, by);
        // Of the spike's points (5, 10), (5, 15), (5, 10), a single (5, 10) is expected to stay,
        // as a collinear vertex of the top edge.
        cases.push_back({"a spike", kx, ky, bx, by, kPolNot, 0,
                         {{{100}, {{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}}}}});
        square(4, 4, 6, 6, bx, by);
        cases.push_back({"a spike", kx, ky, bx, by, kPolNot, 0, {{{100, -4}, {}}}});
    }

    // Slivers left by B near coordinates of a million: 0.001 wide strips of length 10.
    {
        const double o = 1e6;
        std::vector<double> ax, ay;
        square(o, o, o + 10, o + 10, ax, ay);
        square(o + 0.001, o - 1, o + 20, o + 11, bx, by);
        // Doubles near 1e6 are about 1.2e-10 apart, so w can differ from 0.001 by about 6e-11.
        // Over a length of 10 that is 6e-10, more than the area tolerance of about 2.4e-10 in this
        // case, so a literal 0.001 could fail.
        const double w = (o + 0.001) - o;  // the width as doubles hold it
        cases.push_back({"sliver left of B near 1e6", ax, ay, bx, by, kPolNot, 0,
                         {{{10 * w}, {{o, o}, {o, o + 10}, {o + w, o + 10}, {o + w, o}}}}, 1e-12});
        square(o - 1, o + 0.001, o + 11, o + 20, bx, by);
        cases.push_back({"sliver below B near 1e6", ax, ay, bx, by, kPolNot, 0,
                         {{{10 * w}, {}}}, 1e-12});
        square(o + 0.001, o + 0.001, o + 9.999, o + 9.999, bx, by);
        // About 9.998, so the hole is about 99.96 and the frame around it covers only about 0.04.
        // The inner square is again measured from the rounded coordinates.
        const double inner = (o + 9.999) - (o + 0.001);
        cases.push_back({"frame of slivers near 1e6", ax, ay, bx, by, kPolNot, 0,
                         {{{100, -inner * inner}, {}}}, 1e-12});
    }

    // Degenerate inputs.
    cases.push_back({"a two-point polygon", {0, 10}, {0, 10}, sx, sy, kPolNot, 0, {}});
    // B of zero area: A as it was passed (here given closed).
    cases.push_back({"a zero-area B", {0, 0, 10, 10, 0}, {0, 10, 10, 0, 0}, {2, 4, 6}, {2, 4, 6},
                     kPolNot, 0, {{{100}, squareRing}}});
    cases.push_back({"a zero-area B", {0, 0, 10, 10, 0}, {0, 10, 10, 0, 0}, {2, 4, 6}, {2, 4, 6},
                     kPolAnd, 0, {}});
    // All points on y = 1.3; the area sum is not exactly 0 through rounding.
    cases.push_back({"a flat polygon", {8.5, 7.6, 2.6, 5.0}, {1.3, 1.3, 1.3, 1.3}, sx, sy,
                     kPolNot, kPolFlatPolygon, {}});
    return cases;
}

}  // namespace

// ---------------------------------------------------------------------------- the table
TEST(PolBoolean, TableOfCasesGivesHandDerivedResults) {
    for (const Case& c : makeCases()) {
        SCOPED_TRACE(std::string(c.name) + " " + opName(c.op));
        Result r = run(c.op, c.ax, c.ay, c.bx, c.by);
        // ASSERT leaves the whole test, so the first case with a wrong code or count also stops
        // the cases after it. A failed match below doesn't.
        ASSERT_EQ(r.iflerr, c.iflerr) << describe(r);
        // The matching below looks for expected polygons only; this count is what catches a
        // surplus one.
        ASSERT_EQ(r.count, (int)c.polygons.size()) << describe(r);
        EXPECT_EQ(r.problem, "");
        double areaA = 0.0, areaB = 0.0;
        plarea(c.ax.data(), c.ay.data(), (int)c.ax.size(), areaA);
        plarea(c.bx.data(), c.by.data(), (int)c.bx.size(), areaB);
        // For areas of 100 and 60 and the default factor this is 1e-7. The 1.0 keeps the tolerance
        // from shrinking towards 0 with small inputs.
        const double tolerance = c.relative * std::max({areaA, areaB, 1.0});

        // Each expected polygon takes the first unmatched result polygon that agrees with it
        // (the order of output is not part of the case).
        std::vector<bool> taken(r.polygons.size(), false);
        for (size_t k = 0; k < c.polygons.size(); ++k) {
            const ExpectedPolygon& want = c.polygons[k];
            std::vector<double> wantAreas = want.ringAreas;
            // The outer ring stays first and the holes are sorted, on both sides, so their order
            // in the output doesn't matter.
            std::sort(wantAreas.begin() + 1, wantAreas.end());
            bool matched = false;
            for (size_t g = 0; g < r.polygons.size() && !matched; ++g) {
                if (taken[g]) continue;
                std::vector<double> gotAreas = r.polygons[g].ringAreas;
                if (gotAreas.size() != wantAreas.size()) continue;
                std::sort(gotAreas.begin() + 1, gotAreas.end());
                bool same = true;
                for (size_t i = 0; i < wantAreas.size() && same; ++i)
                    same = std::fabs(gotAreas[i] - wantAreas[i]) <= tolerance;
                // The area tolerance serves here as the largest allowed difference in x and in y.
                if (same && !want.outer.empty())
                    same = sameCycle(r.polygons[g].rings[0], want.outer, tolerance);
                if (same) taken[g] = matched = true;
            }
            EXPECT_TRUE(matched) << "no result polygon with ring areas " << wantAreas[0]
                                 << (wantAreas.size() > 1 ? " and holes" : "")
                                 << (want.outer.empty() ? "" : " and the expected outer ring")
                                 << "; got " << describe(r);
        }
    }
}

// ---------------------------------------------------------------------------- driver rules
TEST(PolBoolean, ZeroAreaBGivesAExactlyAsPassed) {
    std::vector<double> ax = {0.1, 0.2, 10.3, 10.4}, ay = {0, 10, 10.5, 0};
    Result r = run(kPolNot, ax, ay, {2, 4, 6}, {2, 4, 6});
    ASSERT_EQ(r.iflerr, 0);
    ASSERT_EQ(r.count, 1);
    // Starts count from 1, and the entry after the last polygon gives the next free position: four
    // points from 1 on make it 5.
    ASSERT_EQ(r.starts[0], 1);
    ASSERT_EQ(r.starts[1], 5);
    for (int i = 0; i < 4; ++i) {
        // Exact equality, in the order passed: neither rounding nor another starting vertex is
        // accepted.
        EXPECT_EQ(r.x[i], ax[i]);
        EXPECT_EQ(r.y[i], ay[i]);
    }
}

TEST(PolBoolean, CallerPolygonsComeBackUnchanged) {
    // Coordinates that a translation there and back would change in their last bits, and a
    // coordinate that the snapping would set to 0.
    std::vector<double> ax = {0.1, 0.1, 10.7, 10.7}, ay = {1e-13, 10.3, 10.3, 0.3};
    std::vector<double> bx = {5.3, 5.3, 15.9, 15.9}, by = {2.1, 8.9, 8.9, 2.1};
    // The copies are taken before the first run, and the vectors are compared exactly after each
    // operation.
    const std::vector<double> ax0 = ax, ay0 = ay, bx0 = bx, by0 = by;
    for (PolOperation op : {kPolNot, kPolAnd, kPolOr}) {
        Result r = run(op, ax, ay, bx, by);
        EXPECT_EQ(r.iflerr, 0);
        EXPECT_EQ(ax, ax0);
        EXPECT_EQ(ay, ay0);
        EXPECT_EQ(bx, bx0);
        EXPECT_EQ(by, by0);
    }
}

TEST(PolBoolean, ResultCoordinatesAreTranslatedBack) {
    std::vector<double> ax, ay, bx, by;
    square(1000, 2000, 1010, 2010, ax, ay);
    // B removes the 5 by 5 lower right corner of A, which leaves an L of six vertices. A result
    // left near the origin would miss them by a thousand or more.
    square(1005, 1990, 1020, 2005, bx, by);
    Result r = run(kPolNot, ax, ay, bx, by);
    ASSERT_EQ(r.count, 1);
    EXPECT_TRUE(sameCycle(r.polygons[0].rings[0],
                          {{1000, 2000}, {1000, 2010}, {1010, 2010}, {1010, 2005}, {1005, 2005},
                           {1005, 2000}},
                          1e-9))
        << describe(r);
}

// ---------------------------------------------------------------------------- capacities
TEST(PolBoolean, WorkArraySizeCheckUsesThePointCounts) {
    std::vector<double> ax, ay, bx, by;
    square(0, 0, 10, 10, ax, ay);
    square(5, 5, 15, 15, bx, by);
    // The points of both squares together, 4 + 4, so the limit is 13 * 8 + 32500 = 32604 and the
    // first run is one short of it.
    const int n = 8;
    Result small = run(kPolNot, ax, ay, bx, by, 13 * n + 32499);
    EXPECT_EQ(small.iflerr, kPolWorkTooSmall);
    EXPECT_EQ(small.count, 0);
    // 13n + 32500 passes the size check but leaves no room for a chain; seven more hold one.
    Result noChain = run(kPolNot, ax, ay, bx, by, 13 * n + 32500);
    EXPECT_EQ(noChain.iflerr, kPolTooManyChains);
    Result enough = run(kPolNot, ax, ay, bx, by, 13 * n + 32507);
    EXPECT_EQ(enough.iflerr, 0);
    EXPECT_EQ(enough.count, 1);
    // plneed gives the smallest size that passes the check. As the run with that very size shows,
    // it doesn't promise that the operation can finish.
    EXPECT_EQ(plneed(4, 4), 13 * n + 32500);
}

TEST(PolBoolean, FullStartTableKeepsThePolygonsWritten) {
    // A with a hole minus a band gives two polygons; a start table of 2 holds only one.
    std::vector<double> hx = {0, 0, 10, 10, kNull, 4, 6, 6, 4};
    std::vector<double> hy = {0, 10, 10, 0, kNull, 4, 4, 6, 6};
    std::vector<double> bx, by;
    square(-1, 4.5, 11, 5.5, bx, by);
    Result r = run(kPolNot, hx, hy, bx, by, 400000, 2);
    EXPECT_EQ(r.iflerr, kPolStartsFull);
    ASSERT_EQ(r.count, 1);
    // Both halves have an area of 44, so the check holds whichever of them was written.
    EXPECT_NEAR(totalArea(r), 44.0, 1e-9);
    EXPECT_EQ(r.problem, "");
}

TEST(PolBoolean, ShortOutputArraysFailWithoutRaisingTheCount) {
    std::vector<double> ax, ay, bx, by;
    square(0, 0, 10, 10, ax, ay);
    square(5, 2, 15, 8, bx, by);  // the result needs 9 points
    // A capacity of 8 fails and 9 below succeeds, which pins the limit to the exact point.
    Result r = run(kPolNot, ax, ay, bx, by, 400000, 1000, 8);
    EXPECT_EQ(r.iflerr, kPolPointsFull);
    EXPECT_EQ(r.count, 0);
    // The start table still describes an empty result after the failure.
    EXPECT_EQ(r.starts[0], 1);
    Result fits = run(kPolNot, ax, ay, bx, by, 400000, 1000, 9);
    EXPECT_EQ(fits.iflerr, 0);
    EXPECT_EQ(fits.count, 1);
}

TEST(PolBoolean, CoordinatesThatAreNotNumbersAreRefused) {
    std::vector<double> ax, ay, bx, by;
    square(0, 0, 10, 10, ax, ay);
    square(5, 5, 15, 15, bx, by);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // Fresh copies on each pass keep a single bad value in play: first in an x of B under NOT,
        // then in a y of A under AND, so both polygons and both axes are tried.
        std::vector<double> x = bx;
        x[2] = bad;
        Result r = run(kPolNot, ax, ay, x, by);
        EXPECT_EQ(r.iflerr, kPolBadCoordinate);
        EXPECT_EQ(r.count, 0);
        std::vector<double> y = ay;
        y[1] = bad;
        r = run(kPolAnd, ax, y, bx, by);
        EXPECT_EQ(r.iflerr, kPolBadCoordinate);
    }
}
