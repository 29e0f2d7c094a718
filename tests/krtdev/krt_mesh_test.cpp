// MSHVUE's hidden-line mesh, checked against an oracle that marches along each sight line over
// the bilinear surface; the horizon it leaves in the work array; its block sides and slab;
// the work array's size, its layout switches and error 301.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "krt_surface_test_support.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Every loop over cases in these tests starts its pass with krtResetRunState, because the view,
// the horizon and the work array's layout live in global state that the next case would otherwise
// inherit.
class MeshTest : public KernelTest {};

// Streamed into the assertions so that a failing count is reported with all the others and the
// first problem found; a hidden piece drawn and a visible one missing often have one cause.
std::string summary(const OracleFindings& f) {
    return "pieces " + std::to_string(f.pieces) + ", unmatched " + std::to_string(f.unmatched) +
           ", hidden samples " + std::to_string(f.hiddenSamples) + ", hidden middles " +
           std::to_string(f.hiddenMiddles) + ", hidden drawn " + std::to_string(f.hiddenDrawn) +
           ", visible missing " + std::to_string(f.visibleMissing) + "; " + f.firstProblem;
}

// ---------------------------------------------------------------------------- oracle
TEST_F(MeshTest, DrawsWhatTheOracleSeesAndNothingItFindsHidden) {
    // somethingHidden says whether the oracle itself must find hidden samples. It keeps a scene
    // honest: a hill lowered or turned until nothing is hidden would pass the other checks without
    // testing any hiding.
    struct Case {
        const char* what;
        SurfaceScene scene;
        bool somethingHidden;
    };
    std::vector<Case> cases;
    cases.push_back({"plane: every segment whole", planeScene(), false});
    SurfaceScene low = hillScene();
    low.inclination = 15;
    cases.push_back({"hill seen from low", low, true});
    SurfaceScene ridge = ridgeScene();
    ridge.azimuth = 0;
    ridge.inclination = 20;
    cases.push_back({"ridge from in front: its back slope hidden", ridge, true});
    SurfaceScene holes = hillScene();
    holes.nulls = true;
    holes.inclination = 25;
    // Twelve null nodes in one block, columns 5 to 7 and rows 8 to 11, so that some cells have all
    // their corners null. The single node at (15, 15) adds the other case, a hole whose
    // surrounding cells each keep three valid corners.
    for (int j = 8; j <= 11; ++j)
        for (int i = 5; i <= 7; ++i) holes.at(i, j) = holes.nullValue;
    holes.at(15, 15) = holes.nullValue;
    cases.push_back({"hill with null cells", holes, true});
    SurfaceScene behind = hillScene();
    behind.azimuth = 200;
    behind.inclination = 40;
    cases.push_back({"hill from the +y side", behind, true});
    SurfaceScene above = hillScene();
    // Half a degree off the vertical puts the eye over the grid instead of beside it, so the
    // surface lies around it in every direction. From there the hill hides nothing, which is why
    // somethingHidden is false.
    above.inclination = 89.5f;
    cases.push_back({"eye above the grid's interior", above, false});
    // The smallest mesh: one cell, whose four edges are all on the border.
    SurfaceScene small;
    small.nx = small.ny = 2;
    small.fill([](float x, float y) { return 0.2f * x - 0.1f * y; });
    cases.push_back({"2 x 2 grid", small, false});

    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        krtResetRunState();
        // Created after the reset, which puts the plot-file device back; a recorder made earlier
        // would receive nothing.
        RecordingDevice device;
        showScene(c.scene);
        // Fatal, unlike the checks below it: a display whose horizon did not fit draws nothing,
        // and comparing that with the oracle would only report every visible part as missing.
        ASSERT_EQ(gKrtViewState.horizon.overflow, 0);
        const OracleFindings found = checkMesh(c.scene, device.ofOps({1, 2}));
        EXPECT_EQ(found.unmatched, 0) << summary(found);
        EXPECT_EQ(found.hiddenMiddles, 0) << summary(found);
        EXPECT_EQ(found.hiddenDrawn, 0) << summary(found);
        EXPECT_EQ(found.visibleMissing, 0) << summary(found);
        // Compares two booleans, so it works both ways: the plane must have no hidden sample at
        // all, and the low hill must have at least one.
        EXPECT_EQ(found.hiddenSamples > 0, c.somethingHidden) << summary(found);
        EXPECT_GT(found.visibleSamples, 0) << summary(found);
    }
}

TEST_F(MeshTest, APlaneSeenFromAboveDrawsEverySegmentWhole) {
    SurfaceScene plane = planeScene();
    RecordingDevice device;
    showScene(plane);
    const auto segments = meshSegments(plane);
    const auto pieces = matchPieces(segments, device.ofOps({1, 2}));
    std::vector<float> covered(segments.size(), 0.0f);
    for (const DrawnPiece& p : pieces) {
        ASSERT_GE(p.segment, 0);
        // Adds up the fractions of the segment that its pieces cover. A segment split over several
        // pieces still comes to 1, while one left out gives 0 and one drawn twice gives 2, so the
        // check below catches both errors.
        covered[size_t(p.segment)] += p.t1 - p.t0;
    }
    for (size_t k = 0; k < segments.size(); ++k) EXPECT_NEAR(covered[k], 1.0f, 1e-3f) << k;
}

// With the z band on, each mesh segment of a plane seen from above is drawn over exactly the
// part of it whose elevation lies within the band; a band above the plane draws nothing.
TEST_F(MeshTest, TheZBandKeepsThePartOfEachSegmentWithinIt) {
    SurfaceScene plane = planeScene();  // z = 0.1 x + 0.05 y: 0 to 15
    const auto segments = meshSegments(plane);
    const struct {
        const char* what;
        float low, high;
    } bands[] = {{"the band 3..8", 3, 8}, {"a band around everything", -1, 20}, {"a band above", 30, 40}};
    // The three bands cover the three outcomes: one that cuts some segments part way, one that
    // leaves each segment whole, and one that removes them all.
    for (const auto& band : bands) {
        SCOPED_TRACE(band.what);
        krtResetRunState();
        RecordingDevice device;
        KrtGridState& grid = gKrtGridState;
        // The band is set through the callback that showScene takes, and the flag is cleared
        // straight after the display. The band lives in the global grid state, so leaving it on
        // could clip what is drawn later.
        showScene(plane, [&] {
            grid.iflzbd = 1;
            grid.zbdmin = band.low;
            grid.zbdmax = band.high;
        });
        grid.iflzbd = 0;
        const auto pieces = matchPieces(segments, device.ofOps({1, 2}));
        std::vector<float> covered(segments.size(), 0.0f);
        for (const DrawnPiece& p : pieces) {
            ASSERT_GE(p.segment, 0);
            covered[size_t(p.segment)] += p.t1 - p.t0;
        }
        for (size_t k = 0; k < segments.size(); ++k) {
            // The fraction of the segment (z linear along it) that lies within the band.
            const float za = segments[k].a[2], zb = segments[k].b[2];
            float inside = 0;
            // A level segment is wholly in or wholly out, and must be handled apart because the
            // fractions below divide by zb - za.
            if (za == zb) {
                inside = za >= band.low && za <= band.high ? 1.0f : 0.0f;
            } else {
                // t0 and t1 are where the segment crosses the band's limits, as fractions of its
                // length. Rising from 2.75 to 3.25 with the band 3..8, it has t0 = 0.5 and t1 =
                // 10.5, so 1 - 0.5 = 0.5 of it is inside. On a falling segment t0 is the larger,
                // hence the min and max. For the band 30..40 the difference is negative and the
                // outer max makes it 0.
                const float t0 = (band.low - za) / (zb - za), t1 = (band.high - za) / (zb - za);
                inside = std::max(0.0f, std::min(1.0f, std::max(t0, t1)) - std::max(0.0f, std::min(t0, t1)));
            }
            EXPECT_NEAR(covered[k], inside, 2e-3f) << "segment " << k;
        }
    }
}

// ---------------------------------------------------------------------------- horizon
TEST_F(MeshTest, TheHorizonHoldsTheBorderTheNullBoundaryAndTheCellUnderTheEye) {
    // Eye above the interior: every bearing, and the cell under the eye as border edges.
    SurfaceScene above = hillScene();
    above.inclination = 89.5f;
    showScene(above);
    const KrtHorizonState& h = gKrtViewState.horizon;
    // With the eye over the grid the horizon spans a full turn of bearings.
    EXPECT_EQ(h.wraps, 0);
    EXPECT_FLOAT_EQ(h.bearingWidth, gKrtConstants.twoPi);
    float ex = 0, ey = 0, ez = 0;
    qleyep(ex, ey, ez);
    // Turns the eye's position into the 1-based indices of the cell below it; the grid starts at
    // 0, so nothing is subtracted first. With a spacing of 5, an eye at x = 52 gives int(10.4) + 1
    // = 11, the column from 50 to 55.
    const int ci = int(ex / above.dx()) + 1, cj = int(ey / above.dy()) + 1;
    // An entry names an edge by its lower node and its direction: inX runs from (i, j) to (i + 1,
    // j), otherwise the edge runs to (i, j + 1). The cell (ci, cj) therefore has its x edges at
    // rows cj and cj + 1 and its y edges at columns ci and ci + 1. The edge must also be marked as
    // border, since an ordinary mesh edge would not do.
    auto has = [](const std::vector<HorizonEntry>& entries, int i, int j, bool inX) {
        for (const HorizonEntry& e : entries)
            if (e.i == i && e.j == j && e.inX == inX && e.border) return true;
        return false;
    };
    auto entries = horizonEntries(above.work);
    EXPECT_TRUE(has(entries, ci, cj, true));
    EXPECT_TRUE(has(entries, ci, cj + 1, true));
    EXPECT_TRUE(has(entries, ci, cj, false));
    EXPECT_TRUE(has(entries, ci + 1, cj, false));
    int border = 0;
    for (const HorizonEntry& e : entries) border += e.border ? 1 : 0;
    // 21 nodes along a side make 20 edges, so the count is 84. An exact total also shows that no
    // border edge is entered twice.
    EXPECT_EQ(border, 4 * 20 + 4) << "the four sides and the cell under the eye";

    // Null nodes: segments ending on them are not drawn, and the edges around them join the
    // horizon as null-boundary edges.
    krtResetRunState();
    SurfaceScene holes = hillScene();
    holes.nulls = true;
    holes.inclination = 25;
    holes.at(6, 9) = holes.nullValue;
    RecordingDevice device;
    showScene(holes);
    entries = horizonEntries(holes.work);
    int nullEdges = 0;
    for (const HorizonEntry& e : entries) {
        // The four cells span nodes 5 to 7 by 8 to 10. As an entry holds the lower node, an x edge
        // can start no further than column 6 and a y edge no further than row 9, which is why the
        // limits below depend on inX.
        if (!e.nullEdge) continue;
        ++nullEdges;
        // Each lies on one of the four cells around node (6, 9).
        EXPECT_TRUE(e.i >= 5 && e.i <= (e.inX ? 6 : 7) && e.j >= 8 && e.j <= (e.inX ? 10 : 9))
            << e.i << " " << e.j;
    }
    // Without this the loop above would pass on a horizon with no null-boundary edges.
    EXPECT_GT(nullEdges, 0);
    // The copy gives the null node a real height, so that meshSegments also lists the segments
    // ending there. The drawn pieces can then be matched to them by name and shown not to be among
    // them.
    SurfaceScene all = holes;
    all.nulls = false;
    all.at(6, 9) = 10;  // every segment, those ending on the null node too
    const auto segments = meshSegments(all);
    for (const DrawnPiece& p : matchPieces(segments, device.ofOps({1, 2}))) {
        ASSERT_GE(p.segment, 0);
        const MeshSegment& m = segments[size_t(p.segment)];
        // Node (6, 9) in map units: (6 - 1) x 5 = 25 and (9 - 1) x 5 = 40.
        const bool endsOnNull = (m.a[0] == 25 && m.a[1] == 40) || (m.b[0] == 25 && m.b[1] == 40);
        EXPECT_FALSE(endsOnNull) << m.a[0] << " " << m.a[1] << " " << m.b[0] << " " << m.b[1];
    }
}

// ---------------------------------------------------------------------------- block and slab
// The device polylines hold the points a..d (page) in a row.
bool drawsSide(const std::vector<DeviceCall>& lines, const std::vector<std::array<float, 3>>& side) {
    std::vector<std::pair<float, float>> page;
    float originX = 0, originY = 0;
    qlgxym(originX, originY);
    for (const auto& p : side) {
        float px = 0, py = 0;
        // Projects with the view now in force, so the caller must test a scene's sides before
        // another display or a reset replaces that view.
        qlcpvu(p[0], p[1], p[2], px, py);
        page.push_back({px, py});
    }
    for (const DeviceCall& line : lines) {
        // Tries the points at each starting place in the polyline, since a side may be part of a
        // longer one: four points in a line of six are tried at 0, 1 and 2. A shorter polyline is
        // skipped. The order counts, so callers must list the corners in the order the pen visits
        // them.
        for (int k = 0; k + int(page.size()) <= line.count; ++k) {
            bool all = true;
            for (size_t n = 0; n < page.size() && all; ++n)
                all = std::fabs(line.x[size_t(k) + n] - page[n].first) < 1e-4f &&
                      std::fabs(line.y[size_t(k) + n] - page[n].second) < 1e-4f;
            if (all) return true;
        }
    }
    return false;
}

TEST_F(MeshTest, BlockSidesFaceTheEye) {
    // The flags name the faces that must be drawn; the others must be absent.
    struct Case {
        const char* what;
        float azimuth, inclination;
        bool ymin, ymax, xmin, xmax, bottom;
    };
    // The azimuth turns from -y towards +x: 0 is in front of the ymin side, 90 in front of xmax,
    // and 315 and 135 lie off a corner, where two sides show. From above the interior no side
    // faces the eye, and from below the bottom appears as well.
    const Case cases[] = {
        {"from -y", 0, 30, true, false, false, false, false},
        {"from +x", 90, 30, false, false, false, true, false},
        {"from -x and -y", 315, 30, true, false, true, false, false},
        {"from +x and +y", 135, 30, false, true, false, true, false},
        {"from above the interior", 0, 89.5f, false, false, false, false, false},
        {"from below", 0, -40, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        krtResetRunState();
        SurfaceScene s = planeScene();
        s.azimuth = c.azimuth;
        s.inclination = c.inclination;
        s.slab = 0;
        s.slabHeight = 0.5f;
        RecordingDevice device;
        showScene(s);
        const float base = gKrtViewState.baseZ;
        EXPECT_LT(base, gKrtViewState.zmin) << "the slab height lowers the base";
        const auto lines = device.ofOps({1, 2});
        // The surface height at each corner, x index first: z10 is at x max and y min.
        const float z00 = s.at(1, 1), z10 = s.at(s.nx, 1), z01 = s.at(1, s.ny), z11 = s.at(s.nx, s.ny);
        // A side is an open path: down from the surface corner to the base, along it, and up to
        // the next corner.
        EXPECT_EQ(drawsSide(lines, {{{0, 0, z00}}, {{0, 0, base}}, {{100, 0, base}}, {{100, 0, z10}}}),
                  c.ymin);
        EXPECT_EQ(drawsSide(lines, {{{0, 100, z01}}, {{0, 100, base}}, {{100, 100, base}},
                                    {{100, 100, z11}}}),
                  c.ymax);
        EXPECT_EQ(drawsSide(lines, {{{0, 0, z00}}, {{0, 0, base}}, {{0, 100, base}}, {{0, 100, z01}}}),
                  c.xmin);
        EXPECT_EQ(drawsSide(lines, {{{100, 0, z10}}, {{100, 0, base}}, {{100, 100, base}},
                                    {{100, 100, z11}}}),
                  c.xmax);
        // The bottom is a closed loop at base height, so its first corner is repeated as a fifth
        // point.
        EXPECT_EQ(drawsSide(lines, {{{0, 0, base}}, {{0, 100, base}}, {{100, 100, base}},
                                    {{100, 0, base}}, {{0, 0, base}}}),
                  c.bottom);
    }
}

TEST_F(MeshTest, TheSlabSetsTheBaseAndWhetherSidesAreDrawn) {
    struct Case {
        int flag;
        float height;
        bool lowered, sides;
        float base;  // for a slab at a given height
    };
    // Flags 0 and 1 take the height as a page distance below z min, flags 2 and 3 as the elevation
    // of the base itself. The even flags draw the sides and the odd ones do not. Flag 1 with
    // height 0 leaves the base at z min.
    const Case cases[] = {{0, 0.14f, true, true, 0}, {1, 0.14f, true, false, 0},
                          {1, 0, false, false, 0},   {2, -5, false, true, -5},
                          {3, -5, false, false, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("IFLSLB " + std::to_string(c.flag) + " SLBHGT " + std::to_string(c.height));
        krtResetRunState();
        SurfaceScene s = planeScene();  // z from 0 to 15
        // From azimuth 0 the ymin side faces the eye, so whether it is drawn depends on the flag
        // alone.
        s.azimuth = 0;
        s.slab = c.flag;
        s.slabHeight = c.height;
        RecordingDevice device;
        showScene(s);
        const KrtViewState& view = gKrtViewState;
        // The given elevation, -5, is below the plane's lowest point at 0, and it becomes z min as
        // well as the base.
        if (c.flag >= 2) {
            EXPECT_FLOAT_EQ(view.zmin, c.base);
            EXPECT_FLOAT_EQ(view.baseZ, c.base);
        } else if (c.lowered) {
            // 0.14 page units below z min, measured at the near corner.
            float bx = 0, by = 0, tx = 0, ty = 0;
            // The same corner is projected at the two elevations, so the distance between the
            // results is the slab's height on the page.
            qlcpvu(view.nearCorner[0], view.nearCorner[1], view.baseZ, bx, by);
            qlcpvu(view.nearCorner[0], view.nearCorner[1], view.zmin, tx, ty);
            EXPECT_NEAR(std::hypot(tx - bx, ty - by), c.height, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(view.baseZ, view.zmin);
        }
        const auto lines = device.ofOps({1, 2});
        const float base = view.baseZ;
        EXPECT_EQ(drawsSide(lines, {{{0, 0, s.at(1, 1)}}, {{0, 0, base}}, {{100, 0, base}},
                                    {{100, 0, s.at(s.nx, 1)}}}),
                  c.sides);
    }
}

// ---------------------------------------------------------------------------- work array
// Words of the work array the scene's display uses (with one-word list nodes).
int neededWords(SurfaceScene s) {
    // Ample room, yet below the 32,768 words at which list nodes grow to two words, so the count
    // holds for the small arrays tried later. The scene is passed by value and the caller's copy
    // keeps its size.
    s.workSize = 30000;
    showScene(s);
    EXPECT_EQ(gKrtViewState.horizon.overflow, 0);
    return int(gKrtViewState.horizon.wordsUsed);
}

TEST_F(MeshTest, ATooSmallWorkArrayNamesWhatTheWholeHorizonNeeds) {
    SurfaceScene s = hillScene();
    const int needed = neededWords(s);
    // Read from the display neededWords has just made, so it must come before the next reset.
    const int fixed = gKrtViewState.horizon.fixedWords;
    // The part that does not grow with the horizon. The 441 nodes go 15 to a word, rounded up: 455
    // / 15 gives 30, and the total is 131.
    EXPECT_EQ(fixed, 1 + (21 * 21 + 14) / 15 + 100);
    // The message right-aligns the number in ten columns, so a four-digit count has six blanks
    // before it.
    const std::string expected = " +           A WORK ARRAY OF AT LEAST " +
                                 std::string(10 - std::to_string(needed).size(), ' ') +
                                 std::to_string(needed) + " ELEMENTS IS NEEDED.";
    // One word short of the fixed part, the fixed part with nothing left for the horizon, and one
    // word short of enough. The message must name the same total each time, so the count has to go
    // on after the array is full.
    for (int size : {fixed - 1, fixed, needed - 1}) {
        SCOPED_TRACE("IDMWRK " + std::to_string(size));
        krtResetRunState();
        s.workSize = size;
        RecordingDevice device;
        const auto lines = stdoutLines([&] {
            startQuietPlot();
            krtSetrpl(2, 6);
            krtSetpag(10, 10, 0, 0);
            krtSetwin(8, 8, 1, 1);
            krtSetxyg(s.nx, s.xmin, s.xmax, s.ny, s.ymin, s.ymax);
            krtSetvue(s.distance, s.inclination, s.azimuth);
            krtSetslb(s.slab, s.slabHeight);
            // Allocated at exactly the size passed on, so the kernel is never told of more words
            // than exist.
            s.work.assign(size_t(size), 0);
            krtMshvue(s.z.data(), s.nx, s.ny, s.work.data(), size);
        });
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            " ERROR** 301 PARAMETER  5 GIVES A WORK ARRAY TOO SMALL TO PROCESS GRID."),
                  lines.end())
            << joined(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << joined(lines);
        EXPECT_TRUE(device.ofOps({1, 2}).empty()) << "nothing drawn";
        EXPECT_EQ(gKrtCallStats.completedCalls[kRoutineMshvue], 0);
    }
    // Exactly the words it named are enough.
    krtResetRunState();
    s.workSize = needed;
    RecordingDevice device;
    showScene(s);
    EXPECT_EQ(gKrtViewState.horizon.overflow, 0);
    EXPECT_EQ(gKrtCallStats.completedCalls[kRoutineMshvue], 1);
    EXPECT_FALSE(device.ofOps({1}).empty());
}

TEST_F(MeshTest, LargeWorkArraysSwitchToTwoWordNodesForTheRestOfTheRun) {
    struct Case {
        int size;
        int nodeWords;
    };
    // From 32,768 words a one-word node's 15-bit next field could wrap.
    for (const Case& c : {Case{32767, 1}, Case{32768, 2}, Case{60001, 2}}) {
        SCOPED_TRACE(c.size);
        krtResetRunState();
        SurfaceScene s = hillScene();
        s.workSize = c.size;
        RecordingDevice device;
        showScene(s);
        EXPECT_EQ(gKrtViewState.horizon.nodeWords, c.nodeWords);
        const OracleFindings big = checkMesh(s, device.ofOps({1, 2}), 0.3f, 4);
        EXPECT_EQ(big.hiddenDrawn + big.visibleMissing + big.hiddenMiddles, 0) << summary(big);

        // A later display with a small array keeps the layout of the run.
        s.workSize = 5000;
        showScene(s);
        EXPECT_EQ(gKrtViewState.horizon.nodeWords, c.nodeWords);
        EXPECT_EQ(gKrtViewState.horizon.overflow, 0);
    }
}

TEST_F(MeshTest, AGridWiderThan4095ColumnsTakesTwoWordEntries) {
    // Ridges across a long strip, seen along it from low: each hides the valley behind it.
    SurfaceScene s;
    // More columns than 12 bits can number, which is what forces the wider entries.
    s.nx = 5000;
    s.ny = 3;
    s.xmax = 4999;
    s.ymax = 2;
    // The sine repeats about every 942 units, which puts some five ridges along the strip.
    s.fill([](float x, float y) { return 200 * std::sin(x / 150) + 0.05f * y; });
    // Just off 270, so the eye looks from -x almost straight down the strip, across one ridge
    // after another.
    s.azimuth = 275;
    s.inclination = 10;
    s.distance = 1.05f;
    s.workSize = 400000;
    RecordingDevice device;
    showScene(s);
    ASSERT_EQ(gKrtViewState.horizon.overflow, 0);
    EXPECT_EQ(gKrtViewState.horizon.entryWords, 2);
    bool farColumn = false;
    for (const HorizonEntry& e : horizonEntries(s.work)) farColumn = farColumn || e.i > 4095;
    EXPECT_TRUE(farColumn) << "column indices beyond 12 bits are kept";
    // Each node's visibility, as the x lines stored it, against the oracle (every fifth
    // column: the segments are too short on the page to be told apart one by one).
    int hidden = 0, visible = 0;
    for (int j = 1; j <= s.ny; ++j) {
        for (int i = 1; i <= s.nx; i += 5) {
            // Starts at a value that does not mean hidden, so a hidden node passes only if qlgetv
            // really returns 0 for it.
            int code = -1;
            qlgetv(i, j, code, s.work.data());
            const float p[3] = {s.nodeX(i), s.nodeY(j), s.at(i, j)};
            const float seen = sightMargin(s, p, 0.02f);
            // Margins between -1 and 1 are too close to call and are left out, as rounding could
            // decide them either way.
            if (seen < -1) {
                ++hidden;
                EXPECT_EQ(code, 0) << i << " " << j << " clearance " << seen;
            } else if (seen > 1) {
                ++visible;
                EXPECT_NE(code, 0) << i << " " << j << " clearance " << seen;
            }
        }
    }
    // Of the 3,000 nodes sampled, enough must fall clearly on each side for the checks above to
    // mean something.
    EXPECT_GT(hidden, 100);
    EXPECT_GT(visible, 100);
    // The hidden parts are left out: fewer pieces reach the device than the mesh has segments.
    int pieces = 0;
    // A polyline of n points draws n - 1 pieces.
    for (const DeviceCall& line : device.ofOps({1, 2})) pieces += line.count - 1;
    EXPECT_GT(pieces, 5000);
    // The mesh has 3 x 4999 segments in x and 5000 x 2 in y, 24,997 in all, which is what this
    // expression gives.
    EXPECT_LT(pieces, 2 * 5000 * 3 - 5000 - 3);
}

// The annotation's set-up: a 2 x 2 grid and a one-word work array.
void viewOnlySetUp(int workSize) {
    // Two opposite corners are null, so each edge of the cell ends on a null node and no segment
    // is left to draw. The other two, 0 and 50, still give the view its range of z.
    static float grid[4] = {1e20f, 0, 50, 1e20f};
    static int work[1000];
    startQuietPlot();
    krtSetpag(10, 10, 0, 0);
    krtSetwin(10, 10, 0, 0);
    krtSetxyg(2, 0, 100, 2, 0, 100);
    krtSetnul(1, 1e20f, 1e15f);
    krtSetprp(1, 1, 1, 1);
    krtSetvue(3, 30, 30);
    krtMshvue(grid, 2, 2, work, workSize);
}

TEST_F(MeshTest, AViewOnlySetUpFailsButProjectsAsAfterASuccess) {
    viewOnlySetUp(1000);
    ASSERT_EQ(gKrtCallStats.completedCalls[kRoutineMshvue], 1);
    const float points[3][3] = {{0, 0, 0}, {100, 100, 50}, {30, 70, 20}};
    float expected[3][2];
    for (int k = 0; k < 3; ++k) qlcpvu(points[k][0], points[k][1], points[k][2], expected[k][0], expected[k][1]);
    // Copied by value, because the reset and the failing set-up below overwrite the global state.
    const KrtViewState success = gKrtViewState;

    krtResetRunState();
    viewOnlySetUp(1);
    EXPECT_EQ(gKrtCallStats.completedCalls[kRoutineMshvue], 0) << "error 301";
    // The surface kind is set although the call failed, and so is the projection, which must give
    // the same page points as before.
    EXPECT_EQ(gKrtSectionState.surfaceKind, 4);
    for (int k = 0; k < 3; ++k) {
        float px = 0, py = 0;
        qlcpvu(points[k][0], points[k][1], points[k][2], px, py);
        EXPECT_FLOAT_EQ(px, expected[k][0]);
        EXPECT_FLOAT_EQ(py, expected[k][1]);
    }
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(gKrtViewState.unitsPerPage[k], success.unitsPerPage[k]);
    EXPECT_EQ(gKrtViewState.xScaleFlag, success.xScaleFlag);
    EXPECT_FLOAT_EQ(gKrtViewState.nearCorner[0], success.nearCorner[0]);
    EXPECT_FALSE(gKrtPlotState.extentOn) << "the drawn-extent box is off again";

    // Each set-up begins a plot, so the severities never reach the error limit.
    for (int k = 0; k < 200; ++k) viewOnlySetUp(1);
    EXPECT_FALSE(krtIsSet(gKrtFrameState.disabled));
    EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 12);
}

}  // namespace
