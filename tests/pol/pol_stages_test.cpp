// The stages of the polygon library one by one: areas and settings, point tests, segment
// intersections, the segment store and the chaining.
#include <gtest/gtest.h>

#include "data/sv_error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "data/sv_error.h"
#include "pol/pol_internal.h"

namespace {

// Stands in both x and y at one index to break a polygon's point list between an outer ring and a
// hole. The tests pair it with a tolerance of 1e15, handed over as arguments or set once through
// setpnl for the routines that take no null value.
constexpr double kNull = 1e20;

// A strip index over owned arrays.
struct OwnedIndex {
    // Heads has one entry for each possible strip whatever the capacity, while the constructor
    // sizes the other three. The copy form of the initializer is needed: braces around the number
    // would make a vector of one element.
    std::vector<int> heads = std::vector<int>(kPolMaxStrips), next, first, second;
    // Holds raw pointers into the vectors above, so the vectors must not be resized, and a copy of
    // the whole struct would still point at the original's arrays.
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
    // Each array gets one element more than the capacity because segments are numbered from 1 and
    // slot 0 stays unused.
    explicit OwnedStore(int capacity, double del = 1e-9)
        : x1(capacity + 1), y1(capacity + 1), x2(capacity + 1), y2(capacity + 1) {
        store.x1 = x1.data();
        store.y1 = y1.data();
        store.x2 = x2.data();
        store.y2 = y2.data();
        store.capacity = capacity;
        // The number of segments and the tolerances are globals, not part of the store. Building a
        // second OwnedStore therefore resets the count of the first, so a test must finish reading
        // or chaining one store before it makes the next.
        plsize.numseg = 0;
        pldels.xdel = pldels.ydel = del;
    }
    // Expects success on every call; a test that wants the store to overflow has to call plsadd
    // itself.
    void add(double xa, double ya, double xb, double yb, int visibility) {
        int iflerr = 0;
        plsadd(xa, ya, xb, yb, visibility, store, iflerr);
        EXPECT_EQ(iflerr, 0);
    }
    // Takes its length from the global count, so it is meaningful just for the store built last.
    // The result is in storage order, which the comparisons rely on.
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
    // The outer ring has area 4 and the hole 1, giving 3. Rings are open here: the first point is
    // not repeated at the end.
    const double x[] = {0, 0, 2, 2, kNull, 0.5, 1.5, 1.5, 0.5};
    const double y[] = {0, 2, 2, 0, kNull, 0.5, 0.5, 1.5, 1.5};
    double area = 0.0;
    plabar(x, y, 9, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 3.0);
    // The same hole the other way round.
    const double xr[] = {0, 0, 2, 2, kNull, 0.5, 0.5, 1.5, 1.5};
    // Reversing the hole changes the sign of its own area but not the result, so the hole is
    // subtracted by size and not by direction.
    const double yr[] = {0, 2, 2, 0, kNull, 0.5, 1.5, 1.5, 0.5};
    plabar(xr, yr, 9, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 3.0);
    // A count of 4 stops just before the null point, so the hole is left out and the signed area
    // of the outer ring alone comes back.
    plpare(x, y, 4, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, 4.0);  // clockwise: positive
    const double ux[] = {0, 1, 1, 0}, uy[] = {0, 0, 1, 1};
    plpare(ux, uy, 4, kNull, 1e15, area);
    EXPECT_DOUBLE_EQ(area, -1.0);  // counter-clockwise: negative
    // Two points enclose nothing, and the result is a plain zero.
    plabar(ux, uy, 2, kNull, 1e15, area);
    EXPECT_EQ(area, 0.0);
}

TEST(PolStages, RangesSkipNullPointsAndTranslationKeepsThem) {
    // Neither plmnmx nor pltran takes a null value as an argument, so it has to be set globally
    // before they are called.
    setpnl(kNull, 1e15);
    const double x[] = {1, 5, kNull, -2}, y[] = {3, -1, kNull, 7};
    double xmin, xmax, ymin, ymax;
    // With index 2 skipped, x ranges over 1, 5 and -2. Were the null point counted, both maxima
    // would be 1e20.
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
    // Number 0 with no text restores the default formats, so the checks below start from a known
    // table.
    plsfmt(0, nullptr);
    // Texts come back padded with blanks to 40 characters: 4 + 36 here, and 6 + 34 for the longer
    // format below.
    EXPECT_EQ(std::string(plgfmt(2)), "(I5)" + std::string(36, ' '));
    // 10 is not a format number that can be set; the call leaves format 2 as it was.
    plsfmt(10, "(X)");
    EXPECT_EQ(std::string(plgfmt(2)), "(I5)" + std::string(36, ' '));
    plsfmt(2, "(F8.2)");
    EXPECT_EQ(std::string(plgfmt(2)), "(F8.2)" + std::string(34, ' '));
    // Restores the defaults again, because the format table is global and would carry the changed
    // text into later tests.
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
    // Returns -1 for inside, 0 for on the boundary and 1 for outside. The start value 7 is none of
    // these, so a result that was not written fails the comparison.
    auto test = [&](double px, double py, int n = 9) {
        int result = 7;
        plptst(px, py, x, y, n, kNull, 1e15, 1e-9, 1e-9, result);
        return result;
    };
    EXPECT_EQ(test(0, 5), 0);     // on a vertical edge
    EXPECT_EQ(test(10, 10), 0);   // at a vertex
    // A vertical line at x = 4 runs through the hole's corners (4,4) and (4,6), where a crossing
    // count could go wrong by counting a corner twice or not at all. The next check uses the same
    // line from above the square.
    EXPECT_EQ(test(4, 2), -1);    // x of a vertex, inside
    EXPECT_EQ(test(4, 12), 1);    // x of a vertex, outside
    EXPECT_EQ(test(5, 5), 1);     // in the hole
    EXPECT_EQ(test(2, 2), -1);
    EXPECT_EQ(test(5, 10), 0);    // on a horizontal edge
    EXPECT_EQ(test(5, 10.001), 1);  // horizontal edges have no band
    EXPECT_EQ(test(-1, 5), 1);
    // With a count of 0 the arrays are not a polygon at all, and the point is reported as outside.
    EXPECT_EQ(test(5, 5, 0), 1);  // no points
}

TEST(PolStages, IndexedPointTest) {
    const double x[] = {0, 0, 10, 10}, y[] = {0, 10, 10, 0};
    OwnedIndex owned(100);
    int iflerr = -1;
    // The 0 and 10 are the polygon's x range, which is cut into strips; each edge is entered in
    // the index so that a point need be compared only with the edges of its strip. This must run
    // before plptsj.
    plptsi(x, y, 4, 0, 10, iflerr, owned.index);
    ASSERT_EQ(iflerr, 0);
    // The strip count is kept in the global qlplst and not in the index, so it describes the index
    // built last.
    EXPECT_EQ(qlplst.count, 4);
    auto test = [&](double px, double py) {
        int result = 7;
        // Takes the same x range as the build, since the strip of a point follows from that range.
        // The codes are those of plptst.
        plptsj(px, py, x, y, 4, 1e-9, 1e-9, 0, 10, result, owned.index);
        return result;
    };
    EXPECT_EQ(test(0, 5), 0);
    EXPECT_EQ(test(10, 3), 0);
    EXPECT_EQ(test(5, 5), -1);
    EXPECT_EQ(test(5, 11), 1);
    // Here x lies left of the indexed range, so the point belongs to no strip and must still come
    // out as outside.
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
    // Starting at -1 shows that a later 0 was written by plptsi and not left over.
    int iflerr = -1;
    plptsi(x.data(), y.data(), 200, -1, 1, iflerr, owned.index);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(qlplst.count, 50);
    // Rebuilding in the same arrays starts afresh: 3 points give 3 strips, where the 200 points
    // before gave 50.
    plptsi(x.data(), y.data(), 3, -1, 1, iflerr, owned.index);
    EXPECT_EQ(qlplst.count, 3);
    OwnedIndex small(100);  // 200 edges need more than 99 entries
    plptsi(x.data(), y.data(), 200, -1, 1, iflerr, small.index);
    EXPECT_EQ(iflerr, kPolStripIndexFull);
}

// ---------------------------------------------------------------------------- intersections
TEST(PolStages, SegmentIntersectionCodes) {
    // The codes are 0 for no common point, 1 for a single point, returned in x and y, and 2 for
    // segments that overlap along a line.
    int code = -1;
    double x = 0, y = 0;
    plsint(0, 0, 10, 10, 0, 10, 10, 0, code, x, y);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    // Both lie on y = 0 and share the stretch from x = 5 to 10, so there is no single point to
    // return and x and y are not checked.
    plsint(0, 0, 10, 0, 5, 0, 15, 0, code, x, y);
    EXPECT_EQ(code, 2);
    plsint(0, 0, 10, 0, 20, -1, 20, 1, code, x, y);
    EXPECT_EQ(code, 0);
    // The lines would meet at (5,0), but the second segment begins at y = 1, so the meeting point
    // has to lie on both segments to count.
    plsint(0, 0, 10, 0, 5, 1, 5, 2, code, x, y);
    EXPECT_EQ(code, 0);
    // Nearly parallel (s >= 200): the crossing lies far beyond the short segment.
    plsint(0, 0, 10, 0, 0, 0.001, 1, 0.0011, code, x, y);
    // The second segment rises 0.0001 per unit of x from 0.001, so its line meets y = 0 at x =
    // -10, off both segments.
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
    // The view keeps a pointer to the index, so filling the index afterwards works as long as that
    // happens before plvseg.
    PolygonView q{qx, qy, 4, 4, 6, &owned.index};
    int iflerr = 0;
    plptsi(qx, qy, 4, 4, 6, iflerr, owned.index);
    OwnedStore s(100);
    double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
    // Q covers x from 4 to 6 and y from -1 to 1. The edge is cut at x = 4 and x = 6, and 1 asks
    // for the pieces outside Q, so the middle piece is dropped.
    plvseg(x1, y1, x2, y2, q, 1, s.store, iflerr);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(s.segments(), (Segments{{0, 0, 4, 0}, {6, 0, 10, 0}}));
    // An edge along Q's side is kept whatever is wanted.
    OwnedStore t(100);
    // The new edge runs up Q's left side and past both its corners. With -1 the pieces inside Q
    // are wanted, so the parts below y = -1 and above y = 1 go, while the part on the side stays.
    x1 = 4, y1 = -3, x2 = 4, y2 = 3;
    plvseg(x1, y1, x2, y2, q, -1, t.store, iflerr);
    EXPECT_EQ(t.segments(), (Segments{{4, -1, 4, 1}}));
}

// ---------------------------------------------------------------------------- segment store
TEST(PolStages, SegmentStoreReconcilesBoundaryPieces) {
    {
        // Visibility 0 marks pieces on the boundary, which are matched against those already
        // stored. Each block builds a new store, which also sets the global count back to zero.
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
        // The stored piece is cut back to the remainder from 4 to 10 and the new one is appended
        // after it, so the same line stays covered once.
        EXPECT_EQ(s.segments(), (Segments{{4, 0, 10, 0}, {0, 0, 4, 0}})) << "shared start";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 0);
        s.add(10, 0, 4, 0, 0);
        // The piece from 10 back to 4 cancels that stretch of the stored one, which leaves 0 to 4
        // and adds nothing.
        EXPECT_EQ(s.segments(), (Segments{{0, 0, 4, 0}})) << "running back";
    }
    {
        OwnedStore s(10);
        s.add(0, 0, 10, 0, 1);
        s.add(0, 0, 10, 0, 1);
        EXPECT_EQ(plsize.numseg, 2) << "visible pieces are stored as they come";
    }
    {
        // The noise length is 20 times the tolerance. A piece of 0.019 is dropped without an
        // error, while one of exactly 0.02 is kept, so the limit itself counts as long enough.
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
    // Called directly because add would fail the test on the expected error.
    plsadd(2, 0, 3, 0, 1, s.store, iflerr);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(iflerr, kPolSegmentStoreFull);
    EXPECT_EQ(plsize.numseg, 2);
    // The message gives 3, the count the store would have needed, while plsize.numseg stays at the
    // 2 segments really held.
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

    // Cuts all the chaining tables out of two work arrays, then chains the segments of the store.
    // The vectors are sized before any pointer is taken, since resizing them later would leave the
    // tables pointing at freed memory.
    void run(OwnedStore& s, int npt = 50, int nplmax = 20, int startsSize = 10, int outSize = 100) {
        starts.assign(static_cast<size_t>(startsSize), 0);
        x.assign(static_cast<size_t>(outSize), 0.0);
        y.assign(static_cast<size_t>(outSize), 0.0);
        // One table of npt + 1 entries and five of nplmax + 1, in the order of the pointers below;
        // for the defaults 51 + 5 * 21 = 156. A new table needs its share added here as well.
        ints.assign(npt + 1 + 5 * (nplmax + 1), 0);
        // Two point buffers of npt + 1 and one area table of nplmax + 1, 123 values for the
        // defaults.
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
        // Start positions count from 1. Polygon p takes the points from starts[p] up to just
        // before starts[p + 1], so the table needs one entry more than there are polygons.
        starts[0] = 1;
        out.starts = starts.data();
        out.startsSize = startsSize;
        out.x = x.data();
        out.y = y.data();
        out.size = outSize;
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
    // The ring is written closed, with its first point repeated: 5 points, so the next free
    // position is 1 + 5 = 6.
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
    // The two segments form a loop without area, which gives no polygon and is not an error.
    EXPECT_EQ(c.count, 0);
}

TEST(PolStages, RingWithASmallGapStillCloses) {
    setpnl(kNull, 1e15);
    // The tolerance decides whether the gap counts as small: at 1e-6 it is 150 tolerances wide, at
    // the default 1e-9 it would be 150000.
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
    // Built after the first store has been chained, because this resets the shared count. With the
    // fourth side absent the ends lie 0.01 apart, far beyond a gap that can be closed.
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
    // Adds the square from (a,a) to (b,b). Outer rings run clockwise and holes the other way, and
    // this direction is what tells the chaining which is which.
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
    // Five points of the closed outer ring, one null point and five of the closed hole make 11.
    EXPECT_EQ(c.starts[1] - c.starts[0], 11);  // outer with one hole
    EXPECT_EQ(c.starts[2] - c.starts[1], 11);  // island with one hole
    double first = 0, second = 0;
    plabar(c.x.data(), c.y.data(), 11, kNull, 1e15, first);
    plabar(c.x.data() + 11, c.y.data() + 11, 11, kNull, 1e15, second);
    // The outer square less its hole is 10 * 10 - 6 * 6 = 64; the island less its own is 16 - 4 =
    // 12. Had a hole gone to the wrong ring, both areas would differ.
    EXPECT_DOUBLE_EQ(first, 100 - 36);
    EXPECT_DOUBLE_EQ(second, 16 - 4);
}

namespace {
// Chains of random lengths whose joining points (every segment's end, every chain's start)
// come from a few places on a lattice, moved by up to `jitter` joining distances: many
// chains meet near each place, some only just within or beyond the distance, and some
// points are not finite. Closed chains and taken chains are mixed in.
struct ChainScene {
    // Segments and chains are numbered from 1, so every table opens with a dummy entry at 0. That
    // leaves 0 in first free to mean a chain that was taken by another.
    std::vector<double> sx{0.0}, sy{0.0}, ex{0.0}, ey{0.0};
    std::vector<int> link{0}, first{0}, count{0}, last{0};
    std::vector<char> closed{0};
    int numply = 0;
    double far = 0.0, farY = 0.0;

    ChainScene(std::mt19937& random, int chains, double origin, double jitter) {
        far = 2e-4;
        farY = 3e-4;
        // About three chains share a place, so the joining has several candidates to choose from;
        // the maximum keeps at least one place when there are few chains.
        const int places = std::max(1, chains / 3);
        std::uniform_int_distribution<int> place(0, places - 1), length(1, 4), kind(0, 39);
        std::uniform_real_distribution<double> move(-jitter, jitter);
        auto point = [&](double& x, double& y) {
            const int p = place(random);
            // Places stand 0.01 apart, 50 times the x distance, so points of different places stay
            // out of reach. Two points of one place can differ by up to twice the jitter: 0.6
            // distances for 0.3, but 1.8 for 0.9.
            x = origin + (p % 7) * 0.01 + move(random) * far;
            y = origin + (p / 7) * 0.01 + move(random) * farY;
            // One draw in 40 makes x not a number and another one in 40 makes y infinite.
            const int odd = kind(random);
            if (odd == 0) x = std::nan("");
            if (odd == 1) y = std::numeric_limits<double>::infinity();
        };
        for (int k = 1; k <= chains; ++k) {
            ++numply;
            const int n = length(random);
            const int firstSegment = static_cast<int>(sx.size());
            for (int m = 0; m < n; ++m) {
                double x, y;
                point(x, y);
                if (m == 0) {
                    sx.push_back(x), sy.push_back(y);
                } else {
                    // Later segments begin where the one before ended. The end just drawn is
                    // pushed further down, so ex.back() is still the previous end here.
                    sx.push_back(ex.back()), sy.push_back(ey.back());
                }
                point(x, y);
                ex.push_back(x), ey.push_back(y);
                // With this segment's start already pushed, sx.size() is the index the next
                // segment will get. A first chain of two segments gives link[1] = 2 and link[2] =
                // -1, the end mark.
                link.push_back(m + 1 < n ? static_cast<int>(sx.size()) : -1);
            }
            const int k_kind = kind(random);
            // A taken chain has first and count 0, but its segments stay in the arrays and must
            // not be picked up.
            first.push_back(k_kind == 2 ? 0 : firstSegment);
            count.push_back(k_kind == 2 ? 0 : n);
            last.push_back(static_cast<int>(sx.size()) - 1);
            closed.push_back(k_kind == 3 ? 1 : 0);
        }
    }
    // The result points into this scene's own vectors, so it has to be made anew for a copied
    // scene.
    OpenChains chains() {
        return OpenChains{sx.data(), sy.data(), ex.data(), ey.data(), link.data(), first.data(), count.data(),
                          last.data(), closed.data(), numply, far, farY};
    }
    // Compares the chain tables alone. Coordinates stay out, since one that is not a number is
    // unequal even to itself and would make identical scenes differ.
    bool operator==(const ChainScene& o) const {
        return link == o.link && first == o.first && count == o.count && last == o.last && closed == o.closed;
    }
};
}  // namespace

TEST(PolStages, OpenChainsFoundThroughTheirPointsJoinAsTheScanJoinsThem) {
    std::mt19937 random(515);
    int joins = 0;
    // Makes 240 scenes. At the origin 1e12 neighbouring doubles are about 0.00012 apart, so the x
    // distance of 0.0002 is less than two steps and rounding decides many joins; both ways must
    // decide alike.
    for (int chains : {3, 9, 40, 150, 600})
        for (double origin : {0.0, -3.0, 6.0e6, 1.0e12})
            for (double jitter : {0.3, 0.9, 1.6})
                for (int repeat = 0; repeat < 4; ++repeat) {
                    ChainScene scanned(random, chains, origin, jitter);
                    // Copied before either joining runs, so both start from the same scene.
                    ChainScene found = scanned;
                    OpenChains a = scanned.chains(), b = found.chains();
                    polJoinOpenChains(a, false);
                    // The flag chooses how partners are looked up: false scans the chains, true
                    // finds them through their points.
                    polJoinOpenChains(b, true);
                    ASSERT_TRUE(scanned == found) << chains << " chains at " << origin << ", jitter " << jitter;
                    // Chains generated as taken are counted too, but they are about 1 in 40 of the
                    // 38496 made, roughly 960, so the bound below cannot be met without real
                    // joins.
                    for (int k = 1; k <= scanned.numply; ++k) joins += scanned.first[k] == 0;
                }
    EXPECT_GT(joins, 10000);  // most chains were joined into others
}

// Installed searches make the chaining scan; it calls neither of them.
const PolSearch kPlainChaining = {nullptr, nullptr};

// The segments chained with the plain scans ([0]) and with the library's own searches
// ([1]): status, polygon count and the output (x, y and the start table) of each.
struct ChainedBothWays {
    int iflerr[2], count[2];
    std::vector<double> output[2];
    // The x values of each polygon, null points included, taken from the run with the library's
    // own searches.
    std::vector<std::vector<double>> polygonsX;
};
ChainedBothWays chainBothWays(const std::vector<std::vector<double>>& segments, int npt, int nplmax, int startsSize,
                              int outSize) {
    ChainedBothWays result;
    for (int indexed = 0; indexed < 2; ++indexed) {
        // The search is a global setting, and a null pointer selects the library's own. It is put
        // back right after the run so that a later test does not inherit the plain scans.
        polSetSearch(indexed ? nullptr : &kPlainChaining);
        OwnedStore s(static_cast<int>(segments.size()) + 10, 1e-7);
        for (const std::vector<double>& g : segments) s.add(g[0], g[1], g[2], g[3], 1);
        ChainRun c;
        testing::internal::CaptureStderr();
        c.run(s, npt, nplmax, startsSize, outSize);
        testing::internal::GetCapturedStderr();
        polSetSearch(nullptr);
        result.iflerr[indexed] = c.iflerr;
        result.count[indexed] = c.count;
        std::vector<double>& out = result.output[indexed];
        // The last start less 1 is the number of points written: starts of 1, 6 and 11 mean 10
        // points. Cutting there keeps the unused tail out of the comparison.
        out.assign(c.x.begin(), c.x.begin() + c.starts[c.count] - 1);
        out.insert(out.end(), c.y.begin(), c.y.begin() + c.starts[c.count] - 1);
        out.insert(out.end(), c.starts.begin(), c.starts.begin() + c.count + 1);
        if (indexed)
            for (int p = 0; p < c.count; ++p)
                result.polygonsX.emplace_back(c.x.begin() + c.starts[p] - 1, c.x.begin() + c.starts[p + 1] - 1);
    }
    return result;
}

TEST(PolStages, ChainingShuffledRingsWithGapsGivesWhatThePlainSearchesGive) {
    // Rings of 12 segments, each with a gap too wide to close, their segments stored in a
    // random order: the chaining leaves dozens of open pieces to be joined.
    setpnl(kNull, 1e15);
    std::mt19937 random(77);
    for (int scene = 0; scene < 20; ++scene) {
        std::vector<std::vector<double>> segments;
        const int rings = 10 + 5 * scene;
        for (int r = 0; r < rings; ++r) {
            const double cx = (r % 9) * 3.0, cy = (r / 9) * 3.0, radius = 1.0 + 0.01 * r;
            for (int k = 0; k < 12; ++k) {
                // The last segment stops 0.05 radians early, a gap of about 0.05 against a
                // tolerance of 1e-7. Sine for x and cosine for y make the growing angle run
                // clockwise, as an outer ring must.
                const double a0 = 2 * M_PI * k / 12, a1 = 2 * M_PI * (k + 1) / 12 - (k == 11 ? 0.05 : 0.0);
                segments.push_back({cx + radius * std::sin(a0), cy + radius * std::cos(a0), cx + radius * std::sin(a1),
                                    cy + radius * std::cos(a1)});
            }
        }
        std::shuffle(segments.begin(), segments.end(), random);
        const ChainedBothWays c = chainBothWays(segments, 4000, 2000, 400, 8000);
        EXPECT_EQ(c.iflerr[0], 0);
        EXPECT_EQ(c.count[0], rings) << "every ring joined into one open polygon";
        EXPECT_EQ(c.count[1], c.count[0]);
        EXPECT_EQ(c.iflerr[1], c.iflerr[0]);
        EXPECT_TRUE(c.output[1] == c.output[0]) << "scene " << scene;
    }
}

TEST(PolStages, HolesLookingAtNearbyIslandsGoWhereTheyGoWhenTheyLookAtAll) {
    // One outer ring holding many holes and islands of random sizes and places, overlapping
    // one another at random: a hole with a point inside an island goes with the island (or
    // is dropped), the others with the outer ring.
    setpnl(kNull, 1e15);
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> where(2.0, 98.0), size(0.3, 6.0), turn(0.0, 2 * M_PI);
    std::uniform_int_distribution<int> corners(3, 9);
    int islandsWithHoles = 0;
    for (int scene = 0; scene < 12; ++scene) {
        std::vector<std::vector<double>> segments;
        auto ring = [&](double cx, double cy, double r, bool clockwise) {
            const int n = corners(random);
            const double start = turn(random);
            std::vector<double> x(n), y(n);
            for (int k = 0; k < n; ++k) {
                // Stepping the angle up gives a clockwise ring, an island; stepping it down gives
                // a hole.
                const double a = start + (clockwise ? 1 : -1) * 2 * M_PI * k / n;
                x[k] = cx + r * std::sin(a);
                y[k] = cy + r * std::cos(a);
            }
            for (int k = 0; k < n; ++k) segments.push_back({x[k], y[k], x[(k + 1) % n], y[(k + 1) % n]});
        };
        segments.push_back({0, 0, 0, 100}), segments.push_back({0, 100, 100, 100});
        segments.push_back({100, 100, 100, 0}), segments.push_back({100, 0, 0, 0});
        const int islands = 10 + 15 * scene, holes = 12 + 20 * scene;
        for (int i = 0; i < islands; ++i) ring(where(random), where(random), size(random), true);
        for (int i = 0; i < 2; ++i) ring(where(random), where(random), 5 * size(random), true);  // over many cells
        for (int h = 0; h < holes; ++h) ring(where(random), where(random), 0.4 * size(random), false);
        const ChainedBothWays c = chainBothWays(segments, 40000, 4000, 1000, 80000);
        // Polygon 0 is left out. In the others a null point means at least one hole, and a polygon
        // counts once however many it has.
        for (size_t p = 1; p < c.polygonsX.size(); ++p)
            islandsWithHoles += std::count(c.polygonsX[p].begin(), c.polygonsX[p].end(), kNull) > 0;
        EXPECT_EQ(c.iflerr[0], 0);
        EXPECT_GT(c.count[0], 1);
        EXPECT_EQ(c.count[1], c.count[0]);
        EXPECT_EQ(c.iflerr[1], c.iflerr[0]);
        EXPECT_TRUE(c.output[1] == c.output[0]) << "scene " << scene;
    }
    EXPECT_GT(islandsWithHoles, 20) << "holes were taken by islands";
}

TEST(PolStages, OuterRingsOfAColumnTakeTheHolesTheyTakeWhenFoundByXAlone) {
    // Strips one above the other, all as wide (found by x alone, every strip is a candidate
    // for every other), each with holes, some of the holes across two strips.
    setpnl(kNull, 1e15);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> along(1.0, 95.0);
    std::vector<std::vector<double>> segments;
    auto rectangle = [&](double x0, double y0, double x1, double y1, bool clockwise) {
        const double x[] = {x0, x0, x1, x1}, y[] = {y0, y1, y1, y0};
        for (int k = 0; k < 4; ++k) {
            // Clockwise takes the corners 0-1, 1-2, 2-3, 3-0; the other way takes 3-2, 2-1, 1-0,
            // 0-3, the same sides reversed.
            const int a = clockwise ? k : 3 - k, b = clockwise ? (k + 1) % 4 : (6 - k) % 4;
            segments.push_back({x[a], y[a], x[b], y[b]});
        }
    };
    const int strips = 150;
    for (int k = 0; k < strips; ++k) {
        rectangle(0, 2.0 * k, 100, 2.0 * k + 1.5, true);
        for (int h = 0; h < 3; ++h) {
            const double x = along(random);
            // Relative to its strip, which is 1.5 high, the first two holes cover 0.2 to 0.5 and
            // 0.7 to 1.0. The third runs from 1.2 to 2.2, across the strip's top and the 0.5 gap.
            const double y = h < 2 ? 2.0 * k + 0.2 + 0.5 * h : 2.0 * k + 1.2;  // the last one reaches the next strip
            rectangle(x, y, x + 1.0, y + (h < 2 ? 0.3 : 1.0), false);
        }
    }
    const ChainedBothWays c = chainBothWays(segments, 40000, 4000, 1000, 80000);
    EXPECT_EQ(c.iflerr[0], 0);
    EXPECT_EQ(c.count[0], strips);
    EXPECT_EQ(c.count[1], c.count[0]);
    EXPECT_EQ(c.iflerr[1], c.iflerr[0]);
    EXPECT_TRUE(c.output[1] == c.output[0]);
    int holesTaken = 0;
    for (const std::vector<double>& x : c.polygonsX) holesTaken += std::count(x.begin(), x.end(), kNull);
    // Each hole adds one null point. Of the three per strip, the two lying wholly inside are taken
    // and the one reaching across is not, giving 300.
    EXPECT_EQ(holesTaken, 2 * strips);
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
    // Two polygons use the starts 1, 6 and 11, which fills the table; the third square would need
    // a fourth entry. The two already written remain valid.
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
    // B lies inside A, so the result is one polygon, A with a hole.
    const double bx[] = {10, 10, 20, 20}, by[] = {10, 20, 20, 10};
    int count = 0, iflerr = -1;
    plynot(ax, ay, 4, bx, by, 4, iwk.data(), 400000, count, starts.data(), 10, x.data(),
           y.data(), 100, iflerr);
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(count, 1);
    // The tolerance is the largest coordinate over 1e11, for each axis apart: 100000 gives 1e-6 in
    // x and 1000 gives 1e-8 in y.
    EXPECT_DOUBLE_EQ(pldels.xdel, 1e-6);
    EXPECT_DOUBLE_EQ(pldels.ydel, 1e-8);
}

TEST(PolStages, ResultFailingItsAreaCheckAfterRecoveryIsGivenAsItIsWithAWarning) {
    // NOT of disjoint squares gives A back; told that A's area is 1, the check (result area at
    // most A's area + 0.001) fails on every attempt. The last attempt's output is the result,
    // without an error; the discrepancy is left as the last warning.
    setpnl(kNull, 1e15);
    double ax[] = {0, 0, 100000, 100000}, ay[] = {0, 10, 10, 0};
    double bx[] = {200000, 200000, 300000, 300000}, by[] = {0, 10, 10, 0};
    const double rangeA[4] = {0, 100000, 0, 10}, rangeB[4] = {200000, 300000, 0, 10};
    // plbool takes no ranges as arguments, so they are set beforehand, each as x from, x to, y
    // from, y to.
    plsrng(rangeA, rangeB);
    std::vector<int> iwk(400000), starts(10);
    std::vector<double> x(100), y(100);
    int count = 0, iflerr = -1;
    // Empties the error state, so that the code and message read below come from this call.
    clearErrors();
    testing::internal::CaptureStderr();
    // Each rectangle is 100000 by 10, area 1000000. A's is given as 1.0, so the returned area
    // exceeds the allowed 1.001 each time.
    plbool(ax, ay, 4, 1.0, bx, by, 4, 1000000.0, 1, 0, -1, 1, iwk.data(), 400000, count,
           starts.data(), 10, x.data(), y.data(), 100, stderr, iflerr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(iflerr, 0);
    EXPECT_EQ(count, 1);  // the last attempt's output is the result
    EXPECT_EQ(getErrorCode(), 0);
    EXPECT_STREQ(getMessageText(), "PLBOOL: result area check failed after recovery: result area 1000000, "
                                   "A area 1, B area 1000000");
    // The last attempt ran with 50 times the first x tolerance (300000 / 1e11) in x and y.
    EXPECT_DOUBLE_EQ(pldels.xdel, 50 * 3e-6);
    // By its own extent of 10 the y tolerance would be 1e-10; in the last attempt it takes the x
    // value instead, 0.00015.
    EXPECT_DOUBLE_EQ(pldels.ydel, 50 * 3e-6);
}
