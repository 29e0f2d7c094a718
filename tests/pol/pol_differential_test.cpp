// Differential tests: areas of AND, OR and NOT of random simple polygons against
// Boost.Geometry, and a crossing-heavy pair that needs widened capacities.
#include <gtest/gtest.h>

// Boost.Geometry's envelope code trips GCC's maybe-uninitialized analysis once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Without rescaling to an integer grid, Boost.Geometry keeps intersection points to full
// double precision; with it, they move by about 1e-7 of the extent.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <cmath>
#include <cstdint>
#include <random>

#include "pol/pol.h"
#include "pol/polygon_set.h"
#include "pol_test_support.h"

using namespace poltest;
namespace bg = boost::geometry;

namespace {

using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>;
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;

// A random star-shaped polygon: vertices at increasing angles around a centre, at random
// radii. Consecutive angles stay less than half a turn apart, so the polygon is simple (and
// counter-clockwise).
Shape randomStar(std::mt19937& generator, double cx, double cy, double radius, int vertices) {
    std::vector<double> angles;
    for (int i = 0; i < vertices; ++i)
        angles.push_back((i + 0.5 * uniform(generator)) * 2 * M_PI / vertices);
    Shape shape;
    for (double a : angles) {
        double r = radius * (0.3 + 0.7 * uniform(generator));
        shape.x.push_back(cx + r * std::cos(a));
        shape.y.push_back(cy + r * std::sin(a));
    }
    return shape;
}

BoostPolygon toBoost(const Shape& shape) {
    BoostPolygon polygon;
    for (size_t i = 0; i < shape.x.size(); ++i)
        bg::append(polygon.outer(), BoostPoint(shape.x[i], shape.y[i]));
    bg::append(polygon.outer(), BoostPoint(shape.x[0], shape.y[0]));
    bg::correct(polygon);
    return polygon;
}

double boostArea(PolOperation op, const BoostPolygon& a, const BoostPolygon& b) {
    BoostMulti result;
    if (op == kPolAnd) bg::intersection(a, b, result);
    if (op == kPolOr) bg::union_(a, b, result);
    if (op == kPolNot) bg::difference(a, b, result);
    return bg::area(result);
}

double shapeArea(const Shape& shape) {
    double area = 0.0;
    plarea(shape.x.data(), shape.y.data(), (int)shape.x.size(), area);
    return area;
}

}  // namespace

TEST(PolDifferential, AreasAgreeWithBoostGeometryOnRandomPolygons) {
    std::mt19937 generator(20261214);
    int compared = 0;
    for (int pair = 0; pair < 300; ++pair) {
        const double cx = 100 * uniform(generator), cy = 100 * uniform(generator);
        const double ra = 5 + 35 * uniform(generator), rb = 5 + 35 * uniform(generator);
        // B's centre lies near A's, so that most pairs overlap.
        const double angle = 2 * M_PI * uniform(generator);
        const double offset = (ra + rb) * 0.6 * uniform(generator);
        Shape a = randomStar(generator, cx, cy, ra, 3 + (int)(uniform(generator) * 38));
        Shape b = randomStar(generator, cx + offset * std::cos(angle),
                             cy + offset * std::sin(angle), rb,
                             3 + (int)(uniform(generator) * 38));
        const BoostPolygon ba = toBoost(a), bb = toBoost(b);
        ASSERT_TRUE(bg::is_valid(ba) && bg::is_valid(bb)) << "pair " << pair;
        const double scale = std::max(shapeArea(a), shapeArea(b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b.x, b.y);
            const double expected = boostArea(op, ba, bb);
            ASSERT_EQ(r.iflerr, 0) << "pair " << pair << " op " << op;
            EXPECT_EQ(r.problem, "") << "pair " << pair << " op " << op;
            for (const Polygon& p : r.polygons) {
                EXPECT_GT(p.ringAreas[0], 0.0) << "outer ring not clockwise, pair " << pair;
                for (size_t h = 1; h < p.ringAreas.size(); ++h)
                    EXPECT_LT(p.ringAreas[h], 0.0) << "hole not counter-clockwise, pair " << pair;
            }
            EXPECT_NEAR(totalArea(r), expected, 1e-9 * scale)
                << "pair " << pair << " op " << op << " relative difference "
                << std::fabs(totalArea(r) - expected) / scale;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 900);
}

TEST(PolDifferential, AreasAgreeOnGridPolygonsWithSharedVerticesAndCollinearEdges) {
    // Stars with their vertices rounded to whole units around nearby centres: many shared
    // vertices, collinear and overlapping edges, and vertices lying on the other's edges.
    std::mt19937 generator(7);
    int compared = 0;
    for (int pair = 0; pair < 300; ++pair) {
        Shape a = randomStar(generator, 20, 20, 15, 3 + (int)(uniform(generator) * 20));
        Shape b = randomStar(generator, 20 + 8 * uniform(generator), 20 + 8 * uniform(generator),
                             15, 3 + (int)(uniform(generator) * 20));
        for (Shape* s : {&a, &b})
            for (size_t i = 0; i < s->x.size(); ++i) {
                s->x[i] = std::round(s->x[i]);
                s->y[i] = std::round(s->y[i]);
            }
        const BoostPolygon ba = toBoost(a), bb = toBoost(b);
        if (!bg::is_valid(ba) || !bg::is_valid(bb)) continue;  // rounding made it degenerate
        const double scale = std::max(shapeArea(a), shapeArea(b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b.x, b.y);
            ASSERT_EQ(r.iflerr, 0) << "pair " << pair << " op " << op;
            EXPECT_EQ(r.problem, "") << "pair " << pair << " op " << op;
            EXPECT_NEAR(totalArea(r), boostArea(op, ba, bb), 1e-9 * scale)
                << "pair " << pair << " op " << op;
            ++compared;
        }
    }
    EXPECT_GT(compared, 600);
}

TEST(PolDifferential, CrossingHeavyPairFillsTheStoreUntilCapacityIsWidened) {
    // A: a zigzag of unit steps between y = 0 and 10 above a base; B: a zigzag four times
    // finer over the same band, with the region above it. Every edge of A crosses about four
    // edges of B, so the kept pieces outnumber the points by far more than the margin of 2500.
    const int steps = 6000;
    Shape a, b;
    for (int i = 0; i <= steps; ++i) {
        a.x.push_back(i);
        a.y.push_back(10.0 * (i % 2));
    }
    a.x.push_back(steps);
    a.y.push_back(-5);
    a.x.push_back(0);
    a.y.push_back(-5);
    for (int k = 0; k <= 4 * steps; ++k) {
        b.x.push_back(0.25 * k + 0.125);
        b.y.push_back(0.5 + 9.0 * (k % 2));
    }
    b.x.push_back(steps + 0.125);
    b.y.push_back(20);
    b.x.push_back(0.125);
    b.y.push_back(20);

    const int iwkSize = 8000000;
    Result full = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, 1000, 400000);
    EXPECT_TRUE(full.iflerr == kPolSegmentStoreFull || full.iflerr == kPolRingTooLong)
        << "iflerr " << full.iflerr;

    plsext(100000);
    Result cured = run(kPolNot, a.x, a.y, b.x, b.y, iwkSize, 1000, 400000);
    plsext(0);
    ASSERT_EQ(cured.iflerr, 0);
    EXPECT_EQ(cured.problem, "");
    const double expected = boostArea(kPolNot, toBoost(a), toBoost(b));
    EXPECT_NEAR(totalArea(cured), expected, 1e-9 * shapeArea(a));
}

TEST(PolDifferential, MapSizedPolygonsGiveTheirResultsWithoutAnAreaCheckFailure) {
    // Coordinates of UTM size (northings near 6,000,000): rounding moves an area by more than
    // a fixed 0.001 there, which once refused correct results with code 5.
    const Shape a = {{430612.71649412328, 437652.28026877955, 833638.08140009514, 808579.9562608609},
                     {6026733.1557635311, 6837622.3333067372, 6814943.4386086101, 6000606.9184233854}};
    const Shape apart = {{950000, 950000, 951000, 951000}, {6400000, 6401000, 6401000, 6400000}};
    Result notApart = run(kPolNot, a.x, a.y, apart.x, apart.y);
    ASSERT_EQ(notApart.iflerr, 0);
    ASSERT_EQ(notApart.count, 1);
    EXPECT_NEAR(totalArea(notApart), shapeArea(a), 1e-9 * shapeArea(a));
    // A label's cut-out through the polygon sets keeps the polygon instead of an empty set.
    const int setA = PolygonSet::create(), setB = PolygonSet::create(), setR = PolygonSet::create();
    PolygonSet::addPolygon(a.x.data(), a.y.data(), 4, setA, 1);
    PolygonSet::addPolygon(apart.x.data(), apart.y.data(), 4, setB, 1);
    EXPECT_EQ(PSpolyNot(setA, setB, setR, 0.0), 0);
    EXPECT_NE(PolygonSet::get(setR), nullptr);
    for (int set : {setA, setB, setR}) PolygonSet::free(set);

    // Apart, touching along part of a side, overlapping, inside, and an identical copy.
    const Shape touching = {{808579.9562608609, 808579.9562608609, 900000, 900000},
                      {6000606.9184233854, 6100000, 6100000, 6000606.9184233854}};
    const Shape overlapping = {{700000, 700000, 1000000, 1000000}, {6300000, 6500000, 6500000, 6300000}};
    const Shape inside = {{500000, 500000, 600000, 600000}, {6300000, 6400000, 6400000, 6300000}};
    const BoostPolygon ba = toBoost(a);
    const Shape* cases[] = {&apart, &touching, &overlapping, &inside, &a};
    for (int c = 0; c < 5; ++c) {
        const Shape* b = cases[c];
        const BoostPolygon bb = toBoost(*b);
        const double scale = std::max(shapeArea(a), shapeArea(*b));
        for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) {
            Result r = run(op, a.x, a.y, b->x, b->y);
            EXPECT_EQ(r.iflerr, 0) << "case " << c << " op " << op;
            EXPECT_NEAR(totalArea(r), boostArea(op, ba, bb), 1e-9 * scale) << "op " << op;
        }
    }
}
