// Fault traces of a faulted surface: the empty state that reports no fault anywhere, the
// bitmap addressing, the neighbour connections, and the crossing, overlap, split and
// move-off tests against a small state of two vertical faults on an 11 x 11 grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "krtdev/surface/krt_surface.h"

namespace {

using krttest::KernelTest;

// An 11 x 11 grid over 0..100 in working coordinates (cells of 10): x and y fuzz 0.002,
// length fuzz 0.05.
void setGrid() {
    KrtGridState& grid = gKrtGridState;
    grid.inmxcl = grid.inmyrw = 11;
    grid.xgdmin = grid.ygdmin = 0;
    grid.xgdmax = grid.ygdmax = 100;
    grid.xCell = grid.yCell = 10;
    grid.workXmin = grid.workYmin = 0;
    grid.workXmax = grid.workYmax = 100;
}

class FaultTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        setGrid();
        gKrtFaultedGrid.undefinedValue = -99999;
    }
    // Faults along x = 45 (segment 1) and x = 60 from y = 30 to y = 100 (segment 2).
    static void twoFaults() {
        const float x1[] = {45, 60}, y1[] = {0, 30}, x2[] = {45, 60}, y2[] = {100, 100};
        ASSERT_TRUE(krtSetFaultSegments(x1, y1, x2, y2, 2, 10, 10, 0));
    }
};

TEST_F(FaultTest, WithoutSegmentsNothingIsCutAndEveryTestReportsNoFault) {
    // Bitmaps full of set bits are not consulted while no segment is loaded.
    KrtFaultState& f = gKrtFaults;
    f.nodesPerRow = 11;
    f.bitmapBytes = 20;
    f.vertical.assign(20, 0xFF);
    f.horizontal.assign(20, 0xFF);
    f.verticalBitmap = f.horizontalBitmap = true;
    int cut = -1;
    qlgflt(3, 4, 4, 4, cut);
    EXPECT_EQ(cut, 0);
    qlgflt(3, 4, 3, 5, cut);
    EXPECT_EQ(cut, 0);

    const float box[4] = {0, 100, 0, 100};
    int flag = -1;
    qlfrcx(box, flag);
    EXPECT_EQ(flag, 0);
    float z = 7;
    qlfrcp(45, 50, 0, z, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(z, 7);
    qllxfl(0, 0, 100, 100, flag);
    EXPECT_EQ(flag, 0);
    int count = 0, ids[8];
    float xs[8], ys[8];
    qllxpr(10, 20, 90, 80, 0, 8, count, ids, xs, ys);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(xs[0], 10);
    EXPECT_EQ(ys[1], 80);
    EXPECT_EQ(ids[0] + ids[1], 0);
}

TEST_F(FaultTest, NeighbourCountsAtTheInteriorTheEdgeAndTheCorner) {
    struct Case {
        int i, j, count;
        int flags[4];
    };
    const Case cases[] = {{5, 5, 4, {1, 1, 1, 1}},   {1, 5, 3, {1, 1, 0, 1}},
                          {5, 11, 3, {1, 0, 1, 1}},  {1, 1, 2, {1, 1, 0, 0}},
                          {11, 11, 2, {0, 0, 1, 1}}, {11, 1, 2, {0, 1, 1, 0}}};
    for (const Case& c : cases) {
        int count = 0, flags[4] = {-1, -1, -1, -1};
        qlcxcl(c.i, c.j, count, flags);
        EXPECT_EQ(count, c.count) << c.i << "," << c.j;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(flags[k], c.flags[k]) << c.i << "," << c.j << " " << k;
    }
}

TEST_F(FaultTest, BitmapBitsCountFromOneAtTheFirstNode) {
    twoFaults();
    KrtFaultState& f = gKrtFaults;
    f.nodesPerRow = 11;
    f.bitmapBytes = 20;
    f.vertical.assign(20, 0);
    f.horizontal.assign(20, 0);
    f.verticalBitmap = f.horizontalBitmap = true;
    f.horizontal[0] = 0x02;  // bit 1: edge (1, 1)-(2, 1)
    f.vertical[1] = 0x40;    // bit 14: edge (3, 2)-(3, 3), 3 + 11 (2 - 1)
    struct Case {
        int i1, j1, i2, j2, cut;
    };
    const Case cases[] = {{1, 1, 2, 1, 1}, {2, 1, 1, 1, 1}, {2, 1, 3, 1, 0}, {1, 1, 1, 2, 0},
                          {3, 2, 3, 3, 1}, {3, 3, 3, 2, 1}, {3, 2, 4, 2, 0}, {4, 2, 4, 3, 0}};
    for (const Case& c : cases) {
        int cut = -1;
        qlgflt(c.i1, c.j1, c.i2, c.j2, cut);
        EXPECT_EQ(cut, c.cut) << c.i1 << "," << c.j1 << "-" << c.i2 << "," << c.j2;
    }
    EXPECT_EQ(testHorizontalFaultBitmap(0), 0);
    EXPECT_EQ(testHorizontalFaultBitmap(1), 1);
    // A bit beyond the bitmap belongs to no edge.
    EXPECT_EQ(testVerticalFaultBitmap(20 * 8), 0);
}

TEST_F(FaultTest, MarkedBitmapsSeparateTheNodesOnEitherSideOfAFault) {
    twoFaults();
    ASSERT_TRUE(krtMarkFaultBitmaps());
    int count = 0, flags[4];
    qlcxcl(5, 5, count, flags);  // x = 40: its right neighbour is across x = 45
    EXPECT_EQ(count, 3);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[2], 1);
    qlcxcl(6, 5, count, flags);  // x = 50: between the two faults at y = 40
    EXPECT_EQ(count, 2);
    EXPECT_EQ(flags[0], 0);  // the edge to x = 60 ends on the second fault
    EXPECT_EQ(flags[2], 0);
    qlcxcl(6, 2, count, flags);  // y = 10: the second fault starts at y = 30
    EXPECT_EQ(count, 3);
    EXPECT_EQ(flags[0], 1);
    int cut = 0;
    qlgflt(5, 3, 5, 4, cut);  // along the fault's side, nothing is cut
    EXPECT_EQ(cut, 0);
}

TEST_F(FaultTest, OverlapOfTwoSegmentsAlongTheFirstOnesAxis) {
    struct Case {
        float s[8];
        int flag;
        float o[4];
    };
    const Case cases[] = {
        // Collinear, touching at one point: the extent of both.
        {{0, 0, 1, 0, 1, 0, 2, 0}, 1, {0, 0, 2, 0}},
        {{2, 0, 1, 0, 0, 0, 1, 0}, 1, {0, 0, 2, 0}},
        // Apart.
        {{0, 0, 1, 0, 1.5f, 0, 2, 0}, 0, {0, 0, 0, 0}},
        // Along y, each end with its own x.
        {{0, 0, 0.1f, 10, 0.2f, 5, 0.3f, 12}, 1, {0, 0, 0.3f, 12}},
        // One inside the other.
        {{0, 0, 10, 0, 2, 1, 3, 1}, 1, {0, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        int flag = -1;
        float o[4] = {0, 0, 0, 0};
        qlovli(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], flag, o[0], o[1],
               o[2], o[3]);
        EXPECT_EQ(flag, c.flag);
        if (c.flag) {
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(o[k], c.o[k]) << k;
        }
    }
    const float box[4] = {0, 1, 0, 1};
    struct Member {
        float p[4];
        int code;
    };
    const Member members[] = {{{2, 2, 3, 3}, 0}, {{1, 1, 3, 3}, 1}, {{2, 2, 0, 0.5f}, 2},
                              {{0, 0, 1, 1}, 3}};
    for (const Member& m : members) {
        int code = -1;
        qlndsg(box, m.p[0], m.p[1], m.p[2], m.p[3], code);
        EXPECT_EQ(code, m.code);
    }
}

TEST_F(FaultTest, SegmentsCrossingEndingOnOrRunningAlongAFault) {
    twoFaults();
    struct Case {
        float x1, y1, x2, y2;
        int flag;
    };
    const Case cases[] = {
        {30, 50, 50, 50, 1},    // across the first fault
        {40, 50, 45, 50, 1},    // ends on it
        {45, 20, 45, 30, 1},    // along it
        {44, 20, 44, 30, 0},    // beside it
        {30, 50, 44.9f, 52, 0}, // short of it
        {50, 10, 70, 10, 0},    // below the second fault's start
        {50, 40, 70, 80, 1},    // across the second
        {45, 60, 45, 60.001f, 1},  // a point on the fault
        {10, 10, 20, 90, 0},
    };
    for (const Case& c : cases) {
        int flag = -1;
        qllxfl(c.x1, c.y1, c.x2, c.y2, flag);
        EXPECT_EQ(flag, c.flag) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
    // The marks of one query are cleared for the next.
    for (unsigned char t : gKrtFaults.tested) EXPECT_EQ(t, 0);

    const float inside[4] = {40, 50, 80, 90}, outside[4] = {46, 59, 0, 100};
    int flag = -1;
    qlfrcx(inside, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(gKrtFaults.candidates, std::vector<int>{1});
    qlfrcx(outside, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(gKrtFaults.candidates.empty());

    // On the trace: within the box of 10 x tolerances (0.02) and 2.5 length tolerances of the
    // line.
    float z = 0;
    qlfrcp(45.01f, 50, 0, z, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(z, -99999);
    z = 0;
    qlfrcp(45.05f, 50, 0, z, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(z, 0);
}

TEST_F(FaultTest, ASegmentIsSplitAtItsCrossingsInOrderFromItsStart) {
    twoFaults();
    int count = 0, ids[10];
    float xs[10], ys[10];
    qllxpr(80, 50, 20, 50, 0, 10, count, ids, xs, ys);
    ASSERT_EQ(count, 4);
    const int wantIds[] = {0, 2, 1, 0};
    const float wantX[] = {80, 60, 45, 20};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ids[k], wantIds[k]) << k;
        EXPECT_NEAR(xs[k], wantX[k], 1e-4) << k;
        EXPECT_NEAR(ys[k], 50, 1e-4) << k;
    }
    // The excluded fault is not a crossing; too small a list keeps its two ends.
    qllxpr(80, 50, 20, 50, 2, 10, count, ids, xs, ys);
    EXPECT_EQ(count, 3);
    qllxpr(80, 50, 20, 50, 0, 3, count, ids, xs, ys);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(xs[2], 20);
    // Along a fault: the two ends, both marked with it.
    qllxpr(45, 20, 45, 40, 0, 10, count, ids, xs, ys);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ys[1], 40);
}

TEST_F(FaultTest, APointOnAFaultMovesOffItTowardsTheOtherEndOfItsPiece) {
    twoFaults();
    const float length = 5 * gKrtFrameState.lengthFuzz;
    float dx = 0, dy = 0;
    int flag = -1;
    // On the first fault, the piece running to the left: the offset points left of the fault.
    qlrmov(0, 45, 50, 30, 50, 0, dx, dy, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_LT(dx, 0);
    EXPECT_NEAR(std::hypot(dx, dy), length, 1e-5);
    float z = 0;
    int on = 1;
    qlfrcp(45 + 2 * dx, 50 + 2 * dy, 0, z, on);
    EXPECT_EQ(on, 0);
    // And to the right when the piece runs to the right.
    qlrmov(0, 45, 50, 52, 57, 0, dx, dy, flag);
    EXPECT_GT(dx, 0);
    // A named fault wholly inside the box around the point leaves it where it is.
    const float sx1[] = {50}, sy1[] = {50}, sx2[] = {50.001f}, sy2[] = {50.001f};
    ASSERT_TRUE(krtSetFaultSegments(sx1, sy1, sx2, sy2, 1, 10, 10, 0));
    qlrmov(0, 50, 50, 30, 50, 1, dx, dy, flag);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // qlvctf: the opposite of a single direction; the bisector of the first two by mode 1.
    const float one[] = {3, 0};
    int found = 0;
    qlvctf(one, 200, 1, 4, 2, found, dx, dy);
    EXPECT_EQ(found, 1);
    EXPECT_FLOAT_EQ(dx, -2);
    EXPECT_FLOAT_EQ(dy, 0);
    const float three[] = {1, 0, 0, 1, 0, -1};
    qlvctf(three, 200, 3, 1, 1, found, dx, dy);
    EXPECT_NEAR(dx, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(dy, std::sqrt(0.5f), 1e-6);
    qlvctf(three, 200, 3, 2, 1, found, dx, dy);
    EXPECT_NEAR(dx, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(dy, -std::sqrt(0.5f), 1e-6);
}

TEST_F(FaultTest, TablesRefuseWhatDoesNotFit) {
    // 20,001 segments, 51 bucket columns, and more links than the index holds.
    std::vector<float> a(20001, 10.0f), b(20001, 20.0f);
    EXPECT_FALSE(krtSetFaultSegments(a.data(), a.data(), b.data(), b.data(), 20001, 10, 10, 0));
    EXPECT_EQ(gKrtFaults.count, 0);
    EXPECT_FALSE(krtSetFaultSegments(a.data(), a.data(), b.data(), b.data(), 1, 51, 10, 0));
    std::vector<float> x1(1000, 0.0f), x2(1000, 100.0f), y(1000);
    for (int k = 0; k < 1000; ++k) y[size_t(k)] = 0.05f + 0.099f * float(k);
    EXPECT_FALSE(krtSetFaultSegments(x1.data(), y.data(), x2.data(), y.data(), 1000, 50, 50, 0));
    EXPECT_EQ(gKrtFaults.count, 0);
    EXPECT_TRUE(gKrtFaults.buckets.item.empty());
    EXPECT_TRUE(krtSetFaultSegments(x1.data(), y.data(), x2.data(), y.data(), 500, 50, 50, 0));
    EXPECT_LE(gKrtFaults.buckets.item.size(), size_t(kFaultLinkLimit));

    // A bucket list beyond its capacity ends there with the subscript warning (id 20).
    const auto lines = krttest::stdoutLines([] {
        bgnplt();
        krtSetrpl(2, 6);
        setGrid();
        int columns[5], rows[5], count = 0;
        qlfplu(1, 1, 99, 99, 0, 0, 50, 50, 5, columns, rows, count);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(columns[0], 1);
        EXPECT_EQ(rows[0], 1);
    });
    bool warned = false;
    for (const std::string& line : lines)
        if (line.find("SUBSCRIPT OUT OF BOUNDS") != std::string::npos &&
            line.find("ID NUMBER  20") != std::string::npos)
            warned = true;
    EXPECT_TRUE(warned) << krttest::joined(lines);
}

TEST_F(FaultTest, BucketsOfASegmentCoverEveryCellItPassesThrough) {
    twoFaults();
    // A diagonal across the 10 x 10 buckets: each bucket on the diagonal and, through the
    // corners, its neighbours; walked upwards from the left end.
    int columns[200], rows[200], count = 0;
    qlfplu(95, 95, 5, 5, 0, 0, 10, 10, 200, columns, rows, count);
    ASSERT_GE(count, 10);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[count - 1], 10);
    for (int k = 1; k <= 10; ++k) {
        bool listed = false;
        for (int b = 0; b < count; ++b) listed = listed || (columns[b] == k && rows[b] == k);
        EXPECT_TRUE(listed) << k;
    }
    // A short segment: the buckets of its box, column by column.
    qlfplu(19, 8, 21, 12, 0, 0, 10, 10, 200, columns, rows, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(columns[0], 2);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(columns[1], 2);
    EXPECT_EQ(rows[1], 2);
    EXPECT_EQ(columns[3], 3);
    EXPECT_EQ(rows[3], 2);
    // Candidates near a segment, each once.
    qlflbx(30, 50, 70, 52);
    std::vector<int> c = gKrtFaults.candidates;
    std::sort(c.begin(), c.end());
    EXPECT_EQ(c, (std::vector<int>{1, 2}));
}

}  // namespace
