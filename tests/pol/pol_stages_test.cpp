// The stages of the polygon library one by one: areas and settings, point tests, segment
// intersections, the segment store and the chaining.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pol/pol_internal.h"

namespace {

constexpr double kNull = 1e20;

// A strip index over owned arrays.
struct OwnedIndex {
    std::vector<int> heads = std::vector<int>(kPolMaxStrips), next, first, second;
    StripIndex index;
    explicit OwnedIndex(int capacity) : next(capacity), first(capacity), second(capacity) {
        index.heads = heads.data();
        index.next = next.data();
        index.first = first.data();
        index.second = second.data();
        index.capacity = capacity;
    }
};

// A segment store over owned arrays, emptied, with the given tolerances.
struct OwnedStore {
    std::vector<double> x1, y1, x2, y2;
    SegmentStore store;
    explicit OwnedStore(int capacity, double del = 1e-9)
        : x1(capacity + 1), y1(capacity + 1), x2(capacity + 1), y2(capacity + 1) {
        store.x1 = x1.data();
        store.y1 = y1.data();
        store.x2 = x2.data();
        store.y2 = y2.data();
        store.capacity = capacity;
        plsize.numseg = 0;
        pldels.xdel = pldels.ydel = del;
    }
    void add(double xa, double ya, double xb, double yb, int visibility) {
        int iflerr = 0;
        plsadd(xa, ya, xb, yb, visibility, store, iflerr);
        EXPECT_EQ(iflerr, 0);
    }
    std::vector<std::vector<double>> segments() const {
        std::vector<std::vector<double>> all;
        for (int k = 1; k <= plsize.numseg; ++k) all.push_back({x1[k], y1[k], x2[k], y2[k]});
        return all;
    }
};

using Segments = std::vector<std::vector<double>>;

}  // namespace

// ---------------------------------------------------------------------------- state
TEST(PolStages, AreasOfRingsWithHoles) {
    const double x[] = {0, 0, 2, 2, kNull, 0.5, 1.5, 1.5, 0.5};
    const double y[] = {0, 2, 2, 0, kNull, 0.5, 0.5, 1.5, 1.5};
    double area = 0.0;
    plabar(x, y, 9, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 3.0);
    // The same hole the other way round.
    const double xr[] = {0, 0, 2, 2, kNull, 0.5, 0.5, 1.5, 1.5};
    const double yr[] = {0, 2, 2, 0, kNull, 0.5, 1.5, 1.5, 0.5};
    plabar(xr, yr, 9, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 3.0);
    plpare(x, y, 4, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 4.0);  // clockwise: positive
    const double ux[] = {0, 1, 1, 0}, uy[] = {0, 0, 1, 1};
    plpare(ux, uy, 4, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, -1.0);  // counter-clockwise: negative
    plabar(ux, uy, 2, kNull, 1e15, area);
    EXPECT_EQ(area, 0.0);
}

TEST(PolStages, RangesSkipNullPointsAndTranslationKeepsThem) {
    setpnl(kNull, 1e15);
    const double x[] = {1, 5, kNull, -2}, y[] = {3, -1, kNull, 7};
    double xmin, xmax, ymin, ymax;
    plmnmx(x, y, 4, xmin, xmax, ymin, ymax);
    EXPECT_EQ(xmin, -2);
    EXPECT_EQ(xmax, 5);
    EXPECT_EQ(ymin, -1);
    EXPECT_EQ(ymax, 7);
    double tx[4], ty[4];
    pltran(x, y, 4, 10, 20, tx, ty);
    EXPECT_EQ(tx[0], 11);
    EXPECT_EQ(ty[3], 27);
    EXPECT_EQ(tx[2], kNull);
    EXPECT_EQ(ty[2], kNull);
}

TEST(PolStages, FormatTextsAndNullValue) {
    plinit();
    plsfmt(0, nullptr);
    EXPECT_EQ(std::string(plgfmt(2)), "(I5)" + std::string(36, ' '));
    plsfmt(10, "(X)");
    EXPECT_EQ(std::string(plgfmt(2)), "(I5)" + std::string(36, ' '));
    plsfmt(2, "(F8.2)");
    EXPECT_EQ(std::string(plgfmt(2)), "(F8.2)" + std::string(34, ' '));
    plsfmt(0, nullptr);
    double value = 0, tolerance = 0;
    setpnl(kNull, 1e15);
    getpnl(value, tolerance);
    EXPECT_EQ(value, kNull);
    EXPECT_EQ(tolerance, 1e15);
}

// ---------------------------------------------------------------------------- point tests
TEST(PolStages, DirectPointTest) {
    const double x[] = {0, 0, 10, 10, kNull, 4, 6, 6, 4};
    const double y[] = {0, 10, 10, 0, kNull, 4, 4, 6, 6};
    auto test = [&](double px, double py, int n = 9) {
        int result = 7;
        plptst(px, py, x, y, n, kNull, 1e15, 1e-9, 1e-9, result);
        return result;
    };
    EXPECT_EQ(test(0, 5), 0);     // on a vertical edge
    EXPECT_EQ(test(10, 10), 0);   // at a vertex
    EXPECT_EQ(test(4, 2), -1);    // x of a vertex, inside
    EXPECT_EQ(test(4, 12), 1);    // x of a vertex, outside
    EXPECT_EQ(test(5, 5), 1);     // in the hole
    EXPECT_EQ(test(2, 2), -1);
    EXPECT_EQ(test(5, 10), 0);    // on a horizontal edge
    EXPECT_EQ(test(5, 10.001), 1);  // horizontal edges have no band
    EXPECT_EQ(test(-1, 5), 1);
    EXPECT_EQ(test(5, 5, 0), 1);  // no points
}

TEST(PolStages, IndexedPointTest) {
    const double x[] = {0, 0, 10, 10}, y[] = {0, 10, 10, 0};
    OwnedIndex owned(100);
    int iflerr = -1;
    plptsi(x, y, 4, 0, 10, iflerr, owned.index);
    ASSERT_EQ(iflerr, 0);
    EXPECT_EQ(qlplst.count, 4);
    auto test = [&](double px, double py) {
        int result = 7;
        plptsj(px, py, x, y, 4, 1e-9, 1e-9, 0, 10, result, owned.index);
        return result;
    };
    EXPECT_EQ(test(0, 5), 0);
    EXPECT_EQ(test(10, 3), 0);
    EXPECT_EQ(test(5, 5), -1);
    EXPECT_EQ(test(5, 11), 1);
    EXPECT_EQ(test(-1, 5), 1);
    EXPECT_EQ(test(0, 0), 0);
    EXPECT_EQ(test(5, 0), 0);
}

TEST(PolStages, StripCountFollowsThePointCountAndTheIndexCanFill) {
    std::vector<double> x, y;
    for (int i = 0; i < 200; ++i) {
        x.push_back(std::cos(i * 2 * M_PI / 200));
        y.push_back(std::sin(i * 2 * M_PI / 200));
    }
    OwnedIndex owned(1000);
    int iflerr = -1;
    plptsi(x.data(), y.data(), 200, -1, 1, iflerr, owned.index);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(qlplst.count, 50);
    plptsi(x.data(), y.data(), 3, -1, 1, iflerr, owned.index);
    EXPECT_EQ(qlplst.count, 3);
    OwnedIndex small(100);  // 200 edges need more than 99 entries
    plptsi(x.data(), y.data(), 200, -1, 1, iflerr, small.index);
    EXPECT_EQ(iflerr, kPolStripIndexFull);
}

// ---------------------------------------------------------------------------- intersections
TEST(PolStages, SegmentIntersectionCodes) {
    int code = -1;
    double x = 0, y = 0;
    plsint(0, 0, 10, 10, 0, 10, 10, 0, code, x, y);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    plsint(0, 0, 10, 0, 5, 0, 15, 0, code, x, y);
    EXPECT_EQ(code, 2);
    plsint(0, 0, 10, 0, 20, -1, 20, 1, code, x, y);
    EXPECT_EQ(code, 0);
    plsint(0, 0, 10, 0, 5, 1, 5, 2, code, x, y);
    EXPECT_EQ(code, 0);
    // Nearly parallel (s >= 200): the crossing lies far beyond the short segment.
    plsint(0, 0, 10, 0, 0, 0.001, 1, 0.0011, code, x, y);
    EXPECT_EQ(code, 0);
    // Touching at an end point.
    plsint(0, 0, 10, 0, 10, 0, 10, 5, code, x, y);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(PolStages, EdgeCrossingTwiceKeepsItsOuterPieces) {
    setpnl(kNull, 1e15);
    const double qx[] = {4, 4, 6, 6}, qy[] = {-1, 1, 1, -1};
    OwnedIndex owned(100);
    PolygonView q{qx, qy, 4, 4, 6, &owned.index};
    int iflerr = 0;
    plptsi(qx, qy, 4, 4, 6, iflerr, owned.index);
    OwnedStore s(100);
    double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
    plvseg(x1, y1, x2, y2, q, 1, s.store, iflerr);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(s.segments(), (Segments{{0, 0, 4, 0}, {6, 0, 10, 0}}));
    // An edge along Q's side is kept whatever is wanted.
    OwnedStore t(100);
    x1 = 4, y1 = -3, x2 = 4, y2 = 3;
    plvseg(x1, y1, x2, y2, q, -1, t.store, iflerr);
    EXPECT_EQ(t.segments(), (Segments{{4, -1, 4, 1}}));
}

// ---------------------------------------------------------------------------- segment store
TEST(PolStages, SegmentStoreReconcilesBoundaryPieces) {
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 0);
        s.add(0, 0, 10, 0, 0);
        EXPECT_EQ(s.segments(), (Segments{{0, 0, 10, 0}})) << "same piece twice";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 0);
        s.add(10, 0, 0, 0, 0);
        EXPECT_EQ(plsize.numseg, 0) << "a piece and its reverse cancel";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 0);
        s.add(0, 0, 4, 0, 0);
        EXPECT_EQ(s.segments(), (Segments{{4, 0, 10, 0}, {0, 0, 4, 0}})) << "shared start";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 0);
        s.add(10, 0, 4, 0, 0);
        EXPECT_EQ(s.segments(), (Segments{{0, 0, 4, 0}})) << "running back";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 1);
        s.add(0, 0, 10, 0, 1);
        EXPECT_EQ(plsize.numseg, 2) << "visible pieces are stored as they come";
    }
    {
        OwnedStore s(10, 1e-3);  // noise length 0.02
        s.add(0, 0, 0.019, 0, 1);
        EXPECT_EQ(plsize.numseg, 0);
        s.add(0, 0, 0.02, 0, 1);
        EXPECT_EQ(plsize.numseg, 1);
    }
}

TEST(PolStages, FullSegmentStoreReportsAndKeepsItsCount) {
    OwnedStore s(2);
    s.add(0, 0, 1, 0, 1);
    s.add(1, 0, 2, 0, 1);
    int iflerr = 0;
    testing::internal::CaptureStderr();
    plsadd(2, 0, 3, 0, 1, s.store, iflerr);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(iflerr, kPolSegmentStoreFull);
    EXPECT_EQ(plsize.numseg, 2);
    EXPECT_EQ(messages, "PLSADD: Work array too small, too many segments\n"
                        "        iflerr= 9 numseg=    3\n");
}

// ---------------------------------------------------------------------------- chaining
namespace {
struct ChainRun {
    std::vector<int> ints;
    std::vector<double> doubles;
    ChainTables tables;
    int count = 0;
    std::vector<int> starts = std::vector<int>(10);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    int iflerr = -1;

    void run(OwnedStore& s, int npt = 50, int nplmax = 20, int startsSize = 10) {
        ints.assign(npt + 1 + 5 * (nplmax + 1), 0);
        doubles.assign(2 * (npt + 1) + nplmax + 1, 0.0);
        tables.link = ints.data();
        tables.first = tables.link + npt + 1;
        tables.count = tables.first + nplmax + 1;
        tables.ringStart = tables.count + nplmax + 1;
        tables.innerList = tables.ringStart + nplmax + 1;
        tables.holeList = tables.innerList + nplmax + 1;
        tables.bufferX = doubles.data();
        tables.bufferY = tables.bufferX + npt + 1;
        tables.ringArea = tables.bufferY + npt + 1;
        PolOutput out;
        out.count = &count;
        starts[0] = 1;
        out.starts = starts.data();
        out.startsSize = startsSize;
        out.x = x.data();
        out.y = y.data();
        out.size = 100;
        plmerg(s.store, tables, npt, nplmax, out, iflerr);
    }
};
}  // namespace

TEST(PolStages, ClockwiseSquareBecomesOneClosedRing) {
    setpnl(kNull, 1e15);
    OwnedStore s(10);
    s.add(0, 0, 0, 1, 1);
    s.add(0, 1, 1, 1, 1);
    s.add(1, 1, 1, 0, 1);
    s.add(1, 0, 0, 0, 1);
    ChainRun c;
    c.run(s);
    EXPECT_EQ(c.iflerr, 0);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.starts[1], 6);
    EXPECT_EQ(c.x[0], c.x[4]);
    EXPECT_EQ(c.y[0], c.y[4]);
}

TEST(PolStages, BackAndForthPairCancels) {
    OwnedStore s(10);
    s.add(0, 0, 5, 0, 1);
    s.add(5, 0, 0, 0, 1);
    ChainRun c;
    c.run(s);
    EXPECT_EQ(c.iflerr, 0);
    EXPECT_EQ(c.count, 0);
}

TEST(PolStages, RingWithASmallGapStillCloses) {
    setpnl(kNull, 1e15);
    OwnedStore s(10, 1e-6);
    s.add(0, 0, 0, 1, 1);
    s.add(0, 1, 1, 1, 1);
    s.add(1, 1, 1, 0, 1);
    s.add(1, 0, 150e-6, 0, 1);  // ends 150 x xdel short of the start
    ChainRun c;
    c.run(s);
    EXPECT_EQ(c.count, 1);
}

TEST(PolStages, SmallClosedRingIsWrittenAndSmallOpenOneDropped) {
    setpnl(kNull, 1e15);
    const double side = 0.01;  // area 0.0001
    OwnedStore closed(10, 1e-9);
    closed.add(0, 0, 0, side, 1);
    closed.add(0, side, side, side, 1);
    closed.add(side, side, side, 0, 1);
    closed.add(side, 0, 0, 0, 1);
    ChainRun c;
    c.run(closed);
    EXPECT_EQ(c.count, 1);
    OwnedStore open(10, 1e-9);
    open.add(0, 0, 0, side, 1);
    open.add(0, side, side, side, 1);
    open.add(side, side, side, 0, 1);
    ChainRun d;
    d.run(open);
    EXPECT_EQ(d.count, 0);
}

TEST(PolStages, HoleInsideAnIslandGoesWithTheIsland) {
    setpnl(kNull, 1e15);
    OwnedStore s(40);
    auto ring = [&](double a, double b, bool clockwise) {
        if (clockwise) {
            s.add(a, a, a, b, 1), s.add(a, b, b, b, 1), s.add(b, b, b, a, 1), s.add(b, a, a, a, 1);
        } else {
            s.add(a, a, b, a, 1), s.add(b, a, b, b, 1), s.add(b, b, a, b, 1), s.add(a, b, a, a, 1);
        }
    };
    ring(0, 10, true);   // outer
    ring(2, 8, false);   // its hole
    ring(3, 7, true);    // an island in the hole
    ring(4, 6, false);   // the island's hole
    ChainRun c;
    c.run(s);
    ASSERT_EQ(c.iflerr, 0);
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.starts[1] - c.starts[0], 11);  // outer with one hole
    EXPECT_EQ(c.starts[2] - c.starts[1], 11);  // island with one hole
    double first = 0, second = 0;
    plabar(c.x.data(), c.y.data(), 11, kNull, 1e15, first);
    plabar(c.x.data() + 11, c.y.data() + 11, 11, kNull, 1e15, second);
    EXPECT_DOUBLE_EQ(first, 100 - 36);
    EXPECT_DOUBLE_EQ(second, 16 - 4);
}

TEST(PolStages, StartTableOfThreeHoldsTwoPolygons) {
    setpnl(kNull, 1e15);
    OwnedStore s(40);
    for (double o : {0.0, 10.0, 20.0}) {
        s.add(o, 0, o, 1, 1);
        s.add(o, 1, o + 1, 1, 1);
        s.add(o + 1, 1, o + 1, 0, 1);
        s.add(o + 1, 0, o, 0, 1);
    }
    ChainRun c;
    testing::internal::CaptureStderr();
    c.run(s, 50, 20, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PLYOUT: iptarr too small, too many polys output\n");
    EXPECT_EQ(c.iflerr, kPolStartsFull);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.starts[2], 11);
}

TEST(PolStages, TolerancesFollowTheLargestTranslatedCoordinate) {
    setpnl(kNull, 1e15);
    std::vector<int> iwk(400000), starts(10);
    std::vector<double> x(100), y(100);
    const double ax[] = {0, 0, 100000, 100000}, ay[] = {0, 1000, 1000, 0};
    const double bx[] = {10, 10, 20, 20}, by[] = {10, 20, 20, 10};
    int count = 0, iflerr = -1;
    plynot(ax, ay, 4, bx, by, 4, iwk.data(), 400000, count, starts.data(), 10, x.data(),
           y.data(), 100, iflerr);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(pldels.xdel, 1e-6);
    EXPECT_DOUBLE_EQ(pldels.ydel, 1e-8);
}

TEST(PolStages, ResultFailingItsAreaCheckAfterRecoveryIsAnError) {
    // NOT of disjoint squares gives A back; told that A's area is 1, the check (result area at
    // most A's area + 0.001) fails on every attempt.
    setpnl(kNull, 1e15);
    double ax[] = {0, 0, 100000, 100000}, ay[] = {0, 10, 10, 0};
    double bx[] = {200000, 200000, 300000, 300000}, by[] = {0, 10, 10, 0};
    const double rangeA[4] = {0, 100000, 0, 10}, rangeB[4] = {200000, 300000, 0, 10};
    plsrng(rangeA, rangeB);
    std::vector<int> iwk(400000), starts(10);
    std::vector<double> x(100), y(100);
    int count = 0, iflerr = -1;
    testing::internal::CaptureStderr();
    plbool(ax, ay, 4, 1.0, bx, by, 4, 1000000.0, 1, 0, -1, 1, iwk.data(), 400000, count,
           starts.data(), 10, x.data(), y.data(), 100, stderr, iflerr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " PLBOOL: Error, result area check failed after recovery\n");
    EXPECT_EQ(iflerr, kPolAreaCheckFailed);
    EXPECT_EQ(count, 1);  // the last attempt's output stays
    // The last attempt ran with 50 times the first x tolerance (300000 / 1e11) in x and y.
    EXPECT_DOUBLE_EQ(pldels.xdel, 50 * 3e-6);
    EXPECT_DOUBLE_EQ(pldels.ydel, 50 * 3e-6);
}
