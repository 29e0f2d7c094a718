// The indexed searches of the visibility passes against the plain strip scans: every
// operation must give the same output, bit for bit, the same error code and the same count
// of polygons, whichever search finds the edges that meet and classifies the pieces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pol/pol_internal.h"
#include "pol_test_support.h"

using namespace poltest;

namespace {

// The reference: every edge listed in the strips an edge spans, and the midpoint test
// through the strip of its x.
int stripPointTest(double tx, double ty, const PolygonView& q) {
    int result = 1;
    plptsj(tx, ty, q.x, q.y, q.n, pldels.xdel, pldels.ydel, q.xmin, q.xmax, result, *q.index);
    return result;
}
const PolSearch kStripScans = {plintrStrips, stripPointTest};

Shape box(double x0, double y0, double x1, double y1) { return {{x0, x0, x1, x1}, {y0, y1, y1, y0}}; }

Shape shifted(Shape s, double dx, double dy) {
    for (size_t i = 0; i < s.x.size(); ++i)
        if (s.x[i] != kNull) s.x[i] += dx, s.y[i] += dy;
    return s;
}

// What the outputs of a group of comparisons held. Searches that miss every edge that meets,
// or an operation that fails whole, give the same output both ways: each group also checks
// that its scenes reached the outputs they are there for.
struct Reach {
    int outputs = 0, failed = 0, empty = 0, several = 0, holed = 0;
};

// Runs op with both searches; a difference is described, "" when the outputs are the same.
// The plain scans' output is tallied in reach.
std::string compare(PolOperation op, const Shape& a, const Shape& b, Reach* reach = nullptr,
                    int iwkSize = 400000, int outSize = 50000) {
    testing::internal::CaptureStderr();
    polSetSearch(&kStripScans);
    Result reference = run(op, a.x, a.y, b.x, b.y, iwkSize, 1000, outSize);
    if (reach) {
        ++reach->outputs;
        reach->failed += reference.iflerr != 0;
        reach->empty += reference.iflerr == 0 && reference.count == 0;
        reach->several += reference.count > 1;
        for (const Polygon& p : reference.polygons) {
            if (p.rings.size() > 1) {
                ++reach->holed;
                break;
            }
        }
    }
    polSetSearch(nullptr);
    // Every polygon searches the other through its index, however few its points; the
    // midpoint tests through the cells of their column until the column lists pay, and
    // through the column lists from the first test.
    const int threshold = polIndexThreshold();
    polSetIndexThreshold(0);
    Result indexed[2];
    for (int atOnce : {0, 1}) {
        polSetColumnListsAtOnce(atOnce == 1);
        indexed[atOnce] = run(op, a.x, a.y, b.x, b.y, iwkSize, 1000, outSize);
    }
    polSetColumnListsAtOnce(false);
    polSetIndexThreshold(threshold);
    testing::internal::GetCapturedStderr();
    for (int atOnce : {0, 1}) {
        const Result& r = indexed[atOnce];
        const std::string mode = atOnce ? " (column lists at once)" : "";
        if (reference.iflerr != r.iflerr)
            return "iflerr " + std::to_string(reference.iflerr) + " against " + std::to_string(r.iflerr) + mode;
        if (reference.count != r.count)
            return "count " + std::to_string(reference.count) + " against " + std::to_string(r.count) + mode;
        const int points = reference.count > 0 ? reference.starts[reference.count] - 1 : 0;
        for (int k = 0; k <= reference.count; ++k)
            if (reference.starts[k] != r.starts[k]) return "start " + std::to_string(k) + " differs" + mode;
        if (std::memcmp(reference.x.data(), r.x.data(), sizeof(double) * points) != 0 ||
            std::memcmp(reference.y.data(), r.y.data(), sizeof(double) * points) != 0)
            return "coordinates differ" + mode;
    }
    return "";
}

void expectSame(const Shape& a, const Shape& b, const std::string& what, Reach& reach) {
    for (PolOperation op : {kPolAnd, kPolOr, kPolNot}) EXPECT_EQ(compare(op, a, b, &reach), "") << what << " op " << op;
}

std::ostream& operator<<(std::ostream& out, const Reach& r) {
    return out << r.outputs << " outputs: " << r.failed << " failed, " << r.empty << " empty, " << r.several
               << " of several polygons, " << r.holed << " with holes";
}

// Every operation of the group succeeded, most gave polygons, and at least so many gave
// several polygons and so many a polygon with a hole.
void expectReached(const Reach& r, int several, int holed) {
    EXPECT_EQ(r.failed, 0) << r;
    EXPECT_LT(10 * r.empty, r.outputs) << r;
    EXPECT_GE(r.several, several) << r;
    EXPECT_GE(r.holed, holed) << r;
}

}  // namespace

TEST(PolSearch, IndexedSearchesMatchTheStripScansOnRandomStars) {
    std::mt19937 generator(424242);
    Reach reach;
    for (int pair = 0; pair < 600; ++pair) {
        const double ra = 5 + 35 * uniform(generator), rb = 5 + 35 * uniform(generator);
        const double angle = 2 * M_PI * uniform(generator), offset = (ra + rb) * 0.7 * uniform(generator);
        const double inner = pair % 2 ? 0.3 : 0.8;
        Shape a = star(generator, 50, 50, ra, 3 + (int)(uniform(generator) * 60), inner);
        Shape b = star(generator, 50 + offset * std::cos(angle), 50 + offset * std::sin(angle), rb,
                       3 + (int)(uniform(generator) * 60), inner);
        expectSame(a, b, "pair " + std::to_string(pair), reach);
    }
    expectReached(reach, 170, 95);
}

TEST(PolSearch, IndexedSearchesMatchOnSharedVerticesCollinearEdgesAndTouchingRings) {
    std::mt19937 generator(99);
    Reach reach;
    // Stars rounded to a unit grid: shared vertices, collinear overlapping edges, vertices on
    // the other's edges.
    for (int pair = 0; pair < 300; ++pair) {
        Shape a = star(generator, 20, 20, 15, 3 + (int)(uniform(generator) * 24), 0.3);
        Shape b = star(generator, 20 + 8 * uniform(generator), 20 + 8 * uniform(generator), 15,
                       3 + (int)(uniform(generator) * 24), 0.3);
        for (Shape* s : {&a, &b})
            for (size_t i = 0; i < s->x.size(); ++i) s->x[i] = std::round(s->x[i]), s->y[i] = std::round(s->y[i]);
        expectSame(a, b, "grid pair " + std::to_string(pair), reach);
    }
    // Boxes sharing a side, a corner, part of a side; one inside another touching it; holes.
    const Shape unit = box(0, 0, 10, 10);
    const Shape touching[] = {box(10, 0, 20, 10), box(10, 10, 20, 20), box(10, 3, 20, 7), box(0, 0, 5, 5),
                              box(2, 0, 8, 10), box(0, 0, 10, 10), box(-5, 2, 15, 8), box(3, 3, 7, 7),
                              box(5, 0, 10, 5), box(0, 5, 5, 10), box(5, 5, 10, 10), box(3, 0, 10, 4)};
    for (const Shape& other : touching) expectSame(unit, other, "touching boxes", reach);
    const Shape holed = withHole(box(0, 0, 20, 20), box(5, 5, 15, 15));
    for (const Shape& other : {box(5, 5, 15, 15), box(0, 0, 10, 10), box(10, -5, 30, 25), box(6, 6, 14, 14)})
        expectSame(holed, other, "ring with a hole", reach);
    // Combs: long teeth against long bars, so that long edges go to the index's long list.
    Shape comb;
    for (int t = 0; t < 40; ++t) {
        comb.x.insert(comb.x.end(), {2.0 * t, 2.0 * t, 2.0 * t + 1, 2.0 * t + 1});
        comb.y.insert(comb.y.end(), {0.0, 100.0, 100.0, 0.0});
    }
    comb.x.insert(comb.x.end(), {80.0, 80.0});
    comb.y.insert(comb.y.end(), {0.0, -5.0});
    comb.x.push_back(0.0);
    comb.y.push_back(-5.0);
    for (double y : {10.0, 50.5, 99.0}) expectSame(comb, box(-10, y, 90, y + 3), "comb", reach);
    // A fine saw along the bottom closed by one diagonal across the whole box: the diagonal
    // lies over far more cells and columns than the index lists an edge in.
    Shape saw;
    for (int i = 0; i <= 1000; ++i) {
        saw.x.push_back(0.1 * i);
        saw.y.push_back(-(i % 2));
    }
    saw.x.push_back(100.0);
    saw.y.push_back(100.0);
    for (const Shape& other : {box(40, 30, 60, 70), box(10, 5, 95, 12), box(-5, -3, 50, 20)})
        expectSame(saw, other, "saw", reach);
    // Very short edges beside long ones.
    Shape fine = box(0, 0, 10, 10);
    fine.x.insert(fine.x.begin() + 1, 1e-9);
    fine.y.insert(fine.y.begin() + 1, 5);
    expectSame(fine, box(-1e-9, 4, 5, 6), "short edges", reach);
    expectReached(reach, 110, 6);
}

TEST(PolSearch, IndexedSearchesMatchAtMapCoordinates) {
    // UTM-sized coordinates: apart, touching, overlapping and identical copies.
    const Shape a = {{430612.71649412328, 437652.28026877955, 833638.08140009514, 808579.9562608609},
                     {6026733.1557635311, 6837622.3333067372, 6814943.4386086101, 6000606.9184233854}};
    Reach reach;
    const Shape others[] = {box(950000, 6400000, 951000, 6401000), box(500000, 6400000, 501000, 6401000),
                            a, shifted(a, 1000, 0), box(808579.9562608609, 6000000, 900000, 6000606.9184233854)};
    for (const Shape& b : others) expectSame(a, b, "map-sized", reach);
    std::mt19937 generator(5);
    for (int pair = 0; pair < 100; ++pair) {
        Shape p = star(generator, 500000 + 1000 * uniform(generator), 6e6, 800, 5 + pair % 40, 0.4);
        Shape q = star(generator, 500000 + 1000 * uniform(generator), 6e6 + 500 * uniform(generator), 800,
                       5 + pair % 30, 0.4);
        expectSame(p, q, "map-sized stars " + std::to_string(pair), reach);
    }
    expectReached(reach, 30, 4);
}

TEST(PolSearch, IndexedSearchesMatchOnLargeStarsAndKeepTheIntersectionLimit) {
    std::mt19937 generator(31);
    Reach reach;
    const Shape a = star(generator, 0, 0, 100, 3000, 0.9), b = star(generator, 25, 10, 100, 3000, 0.9);
    expectSame(a, b, "large stars", reach);
    const Shape c = star(generator, 0, 0, 100, 400, 0.6), d = star(generator, 25, 10, 100, 400, 0.6);
    expectSame(c, d, "jagged stars", reach);
    // Every piece on the other's boundary: the segment store reconciles thousands of them
    // through its index of piece ends.
    expectSame(a, a, "a star and its copy", reach);
    Shape half = a;
    for (size_t i = 0; i < half.x.size() / 2; ++i) half.x[i] *= 0.97, half.y[i] *= 0.97;
    expectSame(a, half, "stars sharing half their boundary", reach);
    // The same limit on intersections per edge: a box edge across the top of a jagged star meets it
    // dozens of times where it runs through the jagged band.
    const Shape bar = box(-200, 79, 200, 81);
    plsmxi(20);
    const std::string limited = compare(kPolNot, bar, c);
    testing::internal::CaptureStderr();
    Result r = run(kPolNot, bar.x, bar.y, c.x, c.y);
    const std::string message = testing::internal::GetCapturedStderr();
    plsmxi(1000);
    EXPECT_EQ(limited, "");
    EXPECT_EQ(r.iflerr, kPolTooManyIntersections);
    EXPECT_NE(message.find("max of   20 intersections in 1 seg exceeded"), std::string::npos) << message;
    expectReached(reach, 2, 1);
}

TEST(PolSearch, IndexedSegmentStoreReconcilesBoundaryPiecesAsTheWholeScanDoes) {
    // Random pieces along a few lines of a small lattice, most of them on the other polygon's
    // boundary (code 0): shared starts, shared ends, pieces running back over each other and
    // exact repeats, with ends a hair apart. The store must end the same, piece by piece,
    // whether each new piece scans every stored one or only those its index lists.
    std::mt19937 generator(2024);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::array<double, 5>> pieces;
        for (int i = 0; i < 400; ++i) {
            const bool horizontal = uniform(generator) < 0.5;
            const double line = std::floor(uniform(generator) * 4);
            double a = std::floor(uniform(generator) * 12), b = std::floor(uniform(generator) * 12);
            if (a == b) b = a + 1;
            const double hair = uniform(generator) < 0.2 ? 5e-10 : 0.0;
            const double visibility = uniform(generator) < 0.8 ? 0 : (uniform(generator) < 0.5 ? 1 : -1);
            if (horizontal) pieces.push_back({a + hair, line, b, line, visibility});
            else pieces.push_back({line, a, line + hair, b, visibility});
        }
        std::vector<double> stores[2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            std::vector<double> x1(2001), y1(2001), x2(2001), y2(2001);
            SegmentStore store{x1.data(), y1.data(), x2.data(), y2.data(), 2000};
            plsize.numseg = 0;
            pldels.xdel = pldels.ydel = 1e-9;
            const int threshold = polIndexThreshold();
            polSetSearch(indexed ? nullptr : &kStripScans);
            polSetIndexThreshold(0);
            testing::internal::CaptureStderr();
            for (const auto& piece : pieces) {
                int iflerr = 0;
                plsadd(piece[0], piece[1], piece[2], piece[3], (int)piece[4], store, iflerr);
                ASSERT_EQ(iflerr, 0);
            }
            testing::internal::GetCapturedStderr();
            polSetSearch(nullptr);
            polSetIndexThreshold(threshold);
            for (int k = 1; k <= plsize.numseg; ++k)
                stores[indexed].insert(stores[indexed].end(), {x1[k], y1[k], x2[k], y2[k]});
        }
        EXPECT_EQ(stores[0], stores[1]) << "round " << round;
    }
}
