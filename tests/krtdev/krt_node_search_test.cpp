// The node search and the z evaluation of faulted surfaces on an 11 x 11 grid over 0..100:
// the ring rule and the returned radius, repeated border nodes, null areas, the connectivity
// filter around a fault's end, the weights, the nodal functions and the blended z.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "krtdev/surface/krt_surface.h"

namespace {

using krttest::KernelTest;

constexpr float kUndefined = -99999;

class NodeSearchTest : public KernelTest {
protected:
    std::vector<float> z = std::vector<float>(121, 0.0f);
    std::vector<int> work = std::vector<int>(2000, 0);

    void SetUp() override {
        KernelTest::SetUp();
        KrtGridState& grid = gKrtGridState;
        grid.inmxcl = grid.inmyrw = 11;
        grid.xgdmax = grid.ygdmax = 100;
        grid.xCell = grid.yCell = 10;
        grid.workXmax = grid.workYmax = 100;
        KrtFaultedGrid& g = gKrtFaultedGrid;
        g.columns = g.rows = 11;
        g.undefinedValue = kUndefined;
        g.undefinedTolerance = 1;
        g.nullValue = -500;
        g.nullTolerance = 0.5f;
        gKrtViewState.zmin = 0;
        gKrtViewState.zmax = 20;
        fill([](float x, float y) { return 0.1f * x + 0.05f * y; });
    }
    void fill(const std::function<float(float, float)>& f) {
        for (int j = 1; j <= 11; ++j)
            for (int i = 1; i <= 11; ++i) at(i, j) = f(float(i - 1) * 10, float(j - 1) * 10);
    }
    float& at(int i, int j) { return z[size_t(i - 1) + size_t(j - 1) * 11]; }
    void settings(float radius, float step, int wanted, int rounds) {
        KrtFaultedGrid& g = gKrtFaultedGrid;
        g.evaluationRadius = g.fitRadius = radius;
        g.radiusStep = step;
        g.wantedNodes = wanted;
        g.extraRounds = rounds;
    }
    int search(float x, float y, float radius, float step, NodeList& list, float& r) {
        int status = -2;
        qlzsch(2, x, y, radius, step, z.data(), 11, 11, list, r, status);
        return status;
    }
    float evaluate(float x, float y, int& flag) {
        float v = 0;
        qldhgf(x, y, 0, 0, 0, z.data(), 11, 11, work.data(), int(work.size()), v, flag);
        return v;
    }
};

TEST_F(NodeSearchTest, WeightsMeetAtOneThirdAndVanishAtTheRadius) {
    struct Case {
        float d, radius, w;
    };
    const Case cases[] = {{1, 3, 9},      {1.0000005f, 3, 9}, {1.5f, 3, 2.84765625f},
                          {0.3f, 3, 100}, {3, 3, 0},          {4, 3, 0},
                          {0, 3, 0},      {1, 0, 0}};
    for (const Case& c : cases) {
        float w = -1;
        qlwght(c.d, c.radius, w);
        EXPECT_NEAR(w, c.w, 1e-4f) << c.d << " of " << c.radius;
    }
}

TEST_F(NodeSearchTest, RingsGrowUntilMoreThanTheWantedNodesAreFound) {
    NodeList list;
    float r = 0;
    // The first ring (centre and 8 around it) holding more than the wanted nodes: all of them,
    // with the initial radius.
    settings(15, 10, 4, 3);
    ASSERT_EQ(search(50, 50, 15, 10, list, r), 0);
    EXPECT_EQ(list.count, 9);
    EXPECT_FLOAT_EQ(r, 15);
    EXPECT_EQ(list.i[0], 6);
    EXPECT_EQ(list.j[0], 6);
    EXPECT_FLOAT_EQ(list.d[0], 0);
    EXPECT_FLOAT_EQ(list.z[0], 7.5f);

    // A later ring: the 10 nearest, and those within half a step (5) of the tenth (20); the
    // radius is the next node's distance.
    settings(15, 10, 10, 3);
    ASSERT_EQ(search(50, 50, 15, 10, list, r), 0);
    EXPECT_EQ(list.count, 21);
    EXPECT_NEAR(r, std::sqrt(800.0f), 1e-4);
    for (int k = 1; k < list.count; ++k) EXPECT_LE(list.d[k - 1], list.d[k]);
    EXPECT_NEAR(list.d[20], std::sqrt(500.0f), 1e-4);

    // No more rounds and not enough nodes: what was found, with the radius reached.
    settings(15, 10, 100, 0);
    ASSERT_EQ(search(50, 50, 15, 10, list, r), 0);
    EXPECT_EQ(list.count, 9);
    EXPECT_FLOAT_EQ(r, 15);
    // The tenth round ends the search with nothing found; on the way the rings outgrow the
    // node list, which refuses the rest with the subscript warning (id 34).
    settings(15, 10, 10000, 12);
    const auto lines = krttest::stdoutLines([&] { EXPECT_EQ(search(50, 50, 15, 10, list, r), 1); });
    EXPECT_EQ(list.count, kNodeListLimit);
    EXPECT_NE(krttest::joined(lines).find("(ID NUMBER  34)"), std::string::npos);
}

TEST_F(NodeSearchTest, BorderNodesRepeatAndTheCentreIsClampedIntoTheGrid) {
    NodeList list;
    float r = 0;
    settings(15, 10, 100, 1);
    ASSERT_EQ(search(0, 0, 15, 10, list, r), 0);
    int corner = 0;
    for (int k = 0; k < list.count; ++k) corner += list.i[k] == 1 && list.j[k] == 1;
    EXPECT_EQ(corner, 3);  // the centre, the first ring's bottom row, the second ring's
    // A point far outside: its nearest node is clamped to the grid's edge.
    settings(15, 10, 100, 0);
    ASSERT_EQ(search(-300, 50, 15, 10, list, r), 0);
    ASSERT_GT(list.count, 0);
    EXPECT_EQ(list.i[0], 1);
    EXPECT_EQ(list.j[0], 6);
    for (int k = 0; k < list.count; ++k) EXPECT_LE(list.i[k], 2);
}

TEST_F(NodeSearchTest, AnAllNullFirstRingIsANullArea) {
    gKrtFaultedGrid.nullCheck = 1;
    for (int j = 5; j <= 7; ++j)
        for (int i = 5; i <= 7; ++i) at(i, j) = -500;
    settings(15, 10, 4, 3);
    NodeList list;
    float r = 0;
    EXPECT_EQ(search(50, 50, 15, 10, list, r), -1);
    int flag = 0;
    const float v = evaluate(50, 50, flag);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(v, -500);
    // One valid node in the ring is enough.
    at(7, 7) = 3;
    EXPECT_EQ(search(50, 50, 15, 10, list, r), 0);
    gKrtFaultedGrid.nullCheck = 0;
    at(7, 7) = -500;
    EXPECT_EQ(search(50, 50, 15, 10, list, r), 0);
}

TEST_F(NodeSearchTest, ANodeBehindAFaultIsReachedAroundItsEnd) {
    // A fault along x = 45 up to y = 60, a turning point just beyond its end.
    const float x1[] = {45}, y1[] = {0}, x2[] = {45}, y2[] = {60};
    ASSERT_TRUE(krtSetFaultSegments(x1, y1, x2, y2, 1, 10, 10, 0));
    const float tx[] = {45}, ty[] = {61};
    ASSERT_TRUE(krtSetTurningPoints(tx, ty, 1));
    settings(20, 10, 100, 0);
    NodeList list;
    float r = 0;
    ASSERT_EQ(search(42, 50, 20, 10, list, r), 0);
    auto find = [&](int i, int j) {
        for (int k = 0; k < list.count; ++k)
            if (list.i[k] == i && list.j[k] == j) return k;
        return -1;
    };
    // The ring's nodes on the near side are listed directly.
    for (int j = 5; j <= 7; ++j) {
        ASSERT_GE(find(4, j), 0);
        ASSERT_GE(find(5, j), 0);
    }
    EXPECT_FLOAT_EQ(list.d[find(5, 6)], 2);
    // (50, 60) through (45, 61): 11.40 + 5.10, within the radius 20.
    const int k = find(6, 7);
    ASSERT_GE(k, 0);
    EXPECT_NEAR(list.d[k], std::sqrt(130.0f) + std::sqrt(26.0f), 1e-4);
    // (50, 50) and (50, 40) are farther along any path than the radius.
    EXPECT_LT(find(6, 6), 0);
    EXPECT_LT(find(6, 5), 0);
    EXPECT_EQ(list.count, 7);

    // Without the turning point nothing behind the fault comes back.
    ASSERT_TRUE(krtSetTurningPoints(tx, ty, 0));
    ASSERT_EQ(search(42, 50, 20, 10, list, r), 0);
    EXPECT_EQ(list.count, 6);
}

TEST_F(NodeSearchTest, FaultedZBlendsNodalFunctions) {
    settings(25, 10, 8, 2);
    int flag = -1;
    // At a node (or within the tolerances of one): its z.
    EXPECT_EQ(evaluate(50, 50, flag), at(6, 6));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(evaluate(50.001f, 49.999f, flag), at(6, 6));
    // Between nodes on a plane the blend is the plane.
    EXPECT_NEAR(evaluate(43, 57, flag), 0.1f * 43 + 0.05f * 57, 1e-4);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(evaluate(3, 96, flag), 0.1f * 3 + 0.05f * 96, 1e-3);
    // Outside the grid: no value.
    EXPECT_EQ(evaluate(150, 50, flag), kUndefined);
    EXPECT_EQ(flag, 1);
    // Nodes of one value give that value, though the differences beyond them slope.
    fill([](float x, float y) { return x >= 30 && x <= 50 && y >= 50 && y <= 70 ? 3.0f : 13.0f; });
    gKrtFaultedZ = KrtFaultedZ{};
    settings(25, 10, 3, 2);
    EXPECT_EQ(evaluate(43, 57, flag), 3);
    EXPECT_EQ(flag, 0);
    // With the settings at zero every weight is zero: only a node has a value.
    settings(0, 0, 0, 0);
    fill([](float x, float y) { return 0.1f * x + 0.05f * y; });
    EXPECT_EQ(evaluate(43, 57, flag), kUndefined);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(evaluate(40, 60, flag), at(5, 7));
    EXPECT_EQ(flag, 0);
}

TEST_F(NodeSearchTest, NodalFunctionsFromDifferencesPlanesAndLines) {
    settings(35, 10, 12, 3);
    float c[5] = {0, 0, 0, 0, 0};
    int status = -1;
    // An interior node of a clean block: central differences.
    fill([](float x, float y) { return 0.01f * x * x + 0.2f * y; });
    qlwqls(50, 50, at(6, 6), 6, 6, z.data(), 11, 11, work.data(), 0, c, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(c[0], 1.0f, 1e-5);  // d/dx of 0.01 x^2 at 50
    EXPECT_NEAR(c[1], 0.2f, 1e-5);
    EXPECT_NEAR(c[3], 0.01f, 1e-6);
    EXPECT_NEAR(c[4], 0.0f, 1e-6);

    // A border node of a plane: a least-squares fit that finds the plane.
    fill([](float x, float y) { return 0.1f * x + 0.05f * y; });
    qlwqls(0, 40, at(1, 5), 1, 5, z.data(), 11, 11, work.data(), 0, c, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(c[0], 0.1f, 1e-4);
    EXPECT_NEAR(c[1], 0.05f, 1e-4);
    for (int m = 2; m < 5; ++m) EXPECT_NEAR(c[m], 0.0f, 1e-5);
    // Asked again, the ring of recent fits answers.
    const int last = gKrtFaultedZ.ringLast;
    qlwqls(0, 40, at(1, 5), 1, 5, z.data(), 11, 11, work.data(), 0, c, status);
    EXPECT_EQ(gKrtFaultedZ.ringLast, last);

    // Only one row defined: the significant nodes lie on a line, and the function slopes
    // along it only.
    fill([](float x, float y) { return y == 40 ? 0.1f * x : kUndefined; });
    krtResetFaultedScratch();  // a new surface: the recent fits are of the old one
    settings(25, 10, 5, 3);
    qlwqls(0, 40, 0, 1, 5, z.data(), 11, 11, work.data(), 0, c, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(c[0], 0.1f, 1e-5);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[4], 0);

    // The per-node cache: an uncomputed block is computed and stored; a block past the
    // work array is refused with status 1.
    fill([](float x, float y) { return 0.1f * x + 0.05f * y; });
    KrtFaultedGrid& g = gKrtFaultedGrid;
    g.nodeCache = 1;
    g.cacheBase = 0;
    g.cacheLimit = 2000;
    std::fill(work.begin(), work.end(), 12345);
    const long word = 5L * (5 + 0 * 11);  // node (1, 5)
    settings(35, 10, 12, 3);
    qlwqls(0, 40, at(1, 5), 1, 5, z.data(), 11, 11, work.data(), int(work.size()), c, status);
    EXPECT_EQ(status, 0);
    float stored = 0;
    std::memcpy(&stored, &work[size_t(word - 1)], sizeof stored);
    EXPECT_NEAR(stored, 0.1f, 1e-4);
    const auto lines = krttest::stdoutLines([&] {
        qlwqls(0, 40, at(1, 5), 1, 5, z.data(), 11, 11, work.data(), int(word + 2), c, status);
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(krttest::joined(lines).find("(ID NUMBER  35)"), std::string::npos);
}

}  // namespace
