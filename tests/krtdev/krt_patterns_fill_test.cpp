// Pattern fills through SRFPAC on a map frame (hatching on the map's lattice, the order of
// the line families, holes, neighbouring polygons, tiles, the index overflow) and the pattern
// strokes themselves: one stroke clipped to the polygon, lines handed on in batches, and the
// segment intersection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Checks hatching by drawing into a recording device and comparing the recorded line segments with
// plane geometry worked out independently here. The fill tests start a fresh run with a 10-inch
// map, set the pattern spacing, record the fill, break the polylines into pieces and test those
// against a region model with holes. The stroke tests go one level lower: a polygon has to be
// prepared first, and single strokes are then clipped against it through the same surface
// arguments. The last test needs no run at all and feeds pairs of segments straight to the
// intersection routine.
constexpr float kNull = 1.0e20f;

// The drawing direction is kept, from (x1, y1) to (x2, y2), because some tests check which way a
// line was drawn and not just where it lies.
struct Piece {
    float x1, y1, x2, y2;
    float length() const { return std::hypot(x2 - x1, y2 - y1); }
    float mx() const { return (x1 + x2) / 2; }
    float my() const { return (y1 + y2) / 2; }
};

// A polyline of n points gives n - 1 pieces in drawing order, and one with a single point gives
// none. Order and direction survive, which the tests on line order depend on.
std::vector<Piece> pieces(const std::vector<DeviceCall>& lines) {
    std::vector<Piece> out;
    for (const DeviceCall& line : lines)
        for (int k = 0; k + 1 < line.count; ++k)
            out.push_back({line.x[size_t(k)], line.y[size_t(k)], line.x[size_t(k + 1)],
                           line.y[size_t(k + 1)]});
    return out;
}

// A polygon with holes (contours split at null marks), tested by the even-odd rule with a
// band around the edges that counts as inside.
struct Region {
    // Both arrays carry the null mark at the same index, so a point and its contour stay in step.
    // Contours are not closed by repeating their first point; forEachEdge adds the closing edge.
    std::vector<float> x, y;

    // Projects the point on each edge and limits the foot to the edge's ends, so beyond an end the
    // distance is that to the vertex. An edge of zero length uses t = 0 and so avoids a division
    // by zero.
    double edgeDistance(float px, float py) const {
        double best = 1e30;
        forEachEdge([&](float ax, float ay, float bx, float by) {
            const double lx = bx - ax, ly = by - ay, l2 = lx * lx + ly * ly;
            double t = l2 > 0 ? ((px - ax) * lx + (py - ay) * ly) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(ax + t * lx - px, ay + t * ly - py));
        });
        return best;
    }
    // Counts the edges crossed by a ray towards larger x. Comparing with > at both ends makes each
    // edge half-open, so a vertex exactly at the ray's height is not counted twice when the
    // contour passes through it. Horizontal edges fail the same comparison, which also keeps by -
    // ay from being zero in the division. A hole needs no particular orientation, since its
    // crossing simply flips the result back.
    bool strictlyInside(float px, float py) const {
        bool in = false;
        forEachEdge([&](float ax, float ay, float bx, float by) {
            if ((ay > py) != (by > py) && px < ax + (py - ay) / (by - ay) * (bx - ax)) in = !in;
        });
        return in;
    }
    // Clipped strokes end on the boundary, where rounding can put a point on either side. The band
    // accepts those ends, while a stroke that overshoots by more than 0.0001 still fails.
    bool inside(float px, float py, float band = 1e-4f) const {
        return strictlyInside(px, py) || edgeDistance(px, py) <= band;
    }
    // Calls edge for each side of each contour, including the one back to the contour's start. For
    // squareWithHole, point 3 connects to point 0, the mark at index 4 moves start to 5, and point
    // 8 connects to point 5. Without the wrap the even-odd count would see open outlines.
    template <typename Edge>
    void forEachEdge(Edge edge) const {
        size_t start = 0;
        for (size_t k = 0; k < x.size(); ++k) {
            if (x[k] == kNull) {
                start = k + 1;
                continue;
            }
            const size_t next = k + 1 >= x.size() || x[k + 1] == kNull ? start : k + 1;
            edge(x[k], y[k], x[next], y[next]);
        }
    }
};

class PatternFillTest : public KernelTest {
protected:
    // A 10 x 10 map from (xmin, 0) on a 10 x 10 window: a map unit is a page unit (an inch).
    void SetUp() override {
        KernelTest::SetUp();
        start(0);
    }
    // Resetting the run state first lets a test call this again with another xmin after SetUp has
    // already started a map from 0.
    static void start(float xmin) {
        krtResetRunState();
        MapFrame frame;
        frame.xmin = xmin;
        frame.xmax = xmin + 10;
        startMap(frame);
    }
    // The region comes by value, so the kernel works on arrays of this call's own and the caller
    // can still measure against its unchanged region afterwards.
    static void fill(Region r, int pattern) {
        float elevations[4] = {0, 0, 0, 0};
        int work = 0;
        krtSrfpac(r.x.data(), r.y.data(), int(r.x.size()), pattern, "", 0, 1, elevations, 2, 2,
                  &work, 1);
    }
};

// A square 1..9 by 1.2..8.8 with a hole 4..6 by 3.7..6.2.
Region squareWithHole() {
    return {{1, 9, 9, 1, kNull, 4, 6, 6, 4}, {1.2f, 1.2f, 8.8f, 8.8f, kNull, 3.7f, 3.7f, 6.2f, 6.2f}};
}

TEST_F(PatternFillTest, HorizontalLinesLieOnTheMapLatticeInsideThePolygonOnly) {
    krtSetpat(0.5f, 0);
    RecordingDevice device;
    const Region region = squareWithHole();
    fill(region, 1);
    const auto all = pieces(device.ofOps({1, 2}));
    ASSERT_FALSE(all.empty());
    double total = 0;
    for (const Piece& p : all) {
        EXPECT_NEAR(p.y1, p.y2, 1e-5);
        // A line on the lattice has y as a whole multiple of the 0.5 spacing counted from map
        // zero, not from the polygon's lower edge at 1.2. That is why the first line is at 1.5 and
        // not at 1.7.
        const float steps = p.y1 / 0.5f;
        EXPECT_NEAR(steps, std::round(steps), 1e-4) << "y " << p.y1;
        EXPECT_TRUE(region.inside(p.mx(), p.my())) << p.mx() << ", " << p.my();
        EXPECT_TRUE(region.edgeDistance(p.x1, p.y1) < 1e-4 || region.inside(p.x1, p.y1));
        total += p.length();
    }
    // Lines at 1.5 .. 8.5, 8 long; the five at 4 .. 6 lose 2 to the hole.
    EXPECT_NEAR(total, 15 * 8 - 5 * 2, 1e-3);
    // Upwards line by line, drawn alternately rightwards and leftwards.
    std::vector<std::pair<float, bool>> lines;  // y and direction of each line, in order
    // A line cut by the hole arrives as two pieces with the same y. Only a change of y of more
    // than 0.0001 starts a new entry; further pieces at that y must run the same way as the first.
    for (const Piece& p : all) {
        const bool rightwards = p.x2 > p.x1;
        if (lines.empty() || std::fabs(lines.back().first - p.y1) > 1e-4f)
            lines.push_back({p.y1, rightwards});
        else
            EXPECT_EQ(lines.back().second, rightwards) << "pieces of one line at y " << p.y1;
    }
    ASSERT_EQ(lines.size(), 15u);
    for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_NEAR(lines[k].first - lines[k - 1].first, 0.5f, 1e-4);
        EXPECT_NE(lines[k].second, lines[k - 1].second) << "line at y " << lines[k].first;
    }
}

TEST_F(PatternFillTest, CombinedPatternsDrawTheirFamiliesInOrder) {
    krtSetpat(0.5f, 0);
    struct Case {
        int pattern;
        // Kinds of piece: 0 horizontal, 1 vertical, 2 falling, 3 rising diagonal.
        int first, second;
    };
    // Pattern 5 has to draw its horizontals before its verticals, and pattern 6 its falling
    // diagonals before its rising ones.
    for (const Case& k : {Case{5, 0, 1}, Case{6, 2, 3}}) {
        SCOPED_TRACE(k.pattern);
        RecordingDevice device;
        fill(squareWithHole(), k.pattern);
        std::vector<int> kinds;
        for (const Piece& p : pieces(device.ofOps({1, 2}))) {
            const float dx = p.x2 - p.x1, dy = p.y2 - p.y1;
            if (std::fabs(dy) < 1e-5f)
                kinds.push_back(0);
            else if (std::fabs(dx) < 1e-5f)
                kinds.push_back(1);
            else {
                EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-4) << "45 degrees on the page";
                // The sign of dx * dy doesn't depend on which end the stroke starts from, so
                // strokes drawn alternately in both directions still get the same kind.
                kinds.push_back(dx * dy < 0 ? 2 : 3);
            }
        }
        ASSERT_FALSE(kinds.empty());
        // Splitting at the first piece of the second family and requiring a single kind on each
        // side shows that the families are not interleaved. The lower bound of more than 10 pieces
        // keeps the first check from passing on a nearly empty family.
        const auto switchAt = std::find(kinds.begin(), kinds.end(), k.second);
        ASSERT_NE(switchAt, kinds.end());
        EXPECT_GT(switchAt - kinds.begin(), 10);
        EXPECT_TRUE(std::all_of(kinds.begin(), switchAt, [&](int v) { return v == k.first; }));
        EXPECT_TRUE(std::all_of(switchAt, kinds.end(), [&](int v) { return v == k.second; }));
    }
}

TEST_F(PatternFillTest, NeighboursOnEitherSideOfZeroShareOneLattice) {
    start(-5);  // map x -5..5 on page 0..10
    krtSetpat(0.5f, 0);
    const float step = 0.5f * 1.4142135f;
    // Page x of map x 0 is 5. Endpoints on the shared edge, from each square.
    auto sharedEnds = [&](Region r) {
        RecordingDevice device;
        fill(r, 3);
        std::vector<float> ends;
        const auto all = pieces(device.ofOps({1, 2}));
        EXPECT_GT(all.size(), size_t(5));
        for (const Piece& p : all)
            for (const auto& [x, y] : {std::pair{p.x1, p.y1}, std::pair{p.x2, p.y2}}) {
                // Every point of a stroke lies on a line x + y = a whole multiple of s sqrt 2.
                const float sum = (x - 5) + y;
                EXPECT_NEAR(sum / step, std::round(sum / step), 1e-3) << x << ", " << y;
                if (std::fabs(x - 5) < 1e-4f && y > 1.15f && y < 3.85f) ends.push_back(y);
            }
        // Sorting must come first, since unique only joins neighbouring values. It merges heights
        // that differ by rounding alone.
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end(),
                               [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
                   ends.end());
        return ends;
    };
    const auto left = sharedEnds({{-2.3f, 0, 0, -2.3f}, {1.1f, 1.1f, 4.2f, 4.2f}});
    const auto right = sharedEnds({{0, 2.6f, 2.6f, 0}, {0.7f, 0.7f, 3.9f, 3.9f}});
    // With both squares on one lattice the heights are 2 to 5 times 0.7071, that is 1.414, 2.121,
    // 2.828 and 3.536. Equal sizes are asserted because the loop below indexes both lists.
    ASSERT_EQ(left.size(), right.size());
    EXPECT_GE(left.size(), size_t(3));
    for (size_t k = 0; k < left.size(); ++k) EXPECT_NEAR(left[k], right[k], 1e-4);
}

TEST_F(PatternFillTest, TilesStayInsideAConcavePolygonWithAHole) {
    krtSetpat(0.3f, 0);
    // An L of 1..9 by 1..4 with an upright 1..4 by 4..9, and a hole in its foot. The inner corner
    // at (4, 4) and the hole are where a tile can reach across empty ground.
    const Region region{{1, 9, 9, 4, 4, 1, kNull, 5, 7, 7, 5},
                        {1, 1, 4, 4, 9, 9, kNull, 1.8f, 1.8f, 3.2f, 3.2f}};
    RecordingDevice device;
    fill(region, 12);
    const auto all = pieces(device.ofOps({1, 2}));
    ASSERT_GT(all.size(), size_t(100));
    int outside = 0;
    for (const Piece& p : all) {
        // The midpoint is tested as well as the ends, because a piece bridging the notch or the
        // hole can have both ends on the boundary.
        if (!region.inside(p.mx(), p.my()) || !region.inside(p.x1, p.y1) ||
            !region.inside(p.x2, p.y2))
            outside += 1;
    }
    EXPECT_EQ(outside, 0);
}

TEST_F(PatternFillTest, AnOverflowingStrokeIndexDrawsNothingAtAll) {
    krtSetpat(0.5f, 1);
    // A saw across the whole width: every edge enters all 50 slabs.
    auto saw = [](int teeth) {
        Region r;
        for (int k = 0; k < teeth; ++k) {
            r.x.push_back(k % 2 == 0 ? 1.0f : 9.0f);
            r.y.push_back(1 + 8.0f * float(k) / float(teeth));
        }
        return r;
    };
    RecordingDevice device;
    fill(saw(300), 1);  // 300 x 50 entries fit
    EXPECT_FALSE(device.ofOps({1, 2}).empty());
    // Clearing drops the strokes of the fill that fitted. What is recorded next then comes from
    // the overflowing one alone: 500 x 50 is 25000 entries against 15000 before.
    device.clear();
    fill(saw(500), 1);  // 500 x 50 do not
    EXPECT_TRUE(device.ofOps({1, 2, 7}).empty());
}

// ---------------------------------------------------------------------------- one stroke
class StrokeTest : public PatternFillTest {
protected:
    // Prepares the fill of `region` (no pattern, no boundary) so that strokes can be clipped
    // against it, and makes every line its own polyline on the device.
    void prepare(Region region) {
        // The arguments point to members of the fixture, so they remain valid for the strokes
        // drawn after this method returns.
        surface_ = KrtSurfaceArgs{elevations_, 2, 2, &work_, 1};
        qlplyp(2, region.x.data(), region.y.data(), int(region.x.size()), 0, 0.5f, 1, 1, 0, surface_);
        float width = 0.02f;
        setbwd(width);
    }
    // The stroke's ends are given in the polygon's normalised frame, but the pieces come back in
    // page inches. With the square 1..9 a value u lands at 1 + 8u, so (0.1, 0.2) comes out at
    // (1.8, 2.6). A recorder of its own for each call keeps earlier strokes out of the result.
    std::vector<Piece> stroke(float x1, float y1, float x2, float y2) {
        RecordingDevice device;
        qlpats(2, x1, y1, x2, y2, 1, surface_);
        std::vector<Piece> out;
        for (const DeviceCall& line : device.ofOps({1, 2})) {
            EXPECT_EQ(line.count, 2);
            out.push_back({line.x[0], line.y[0], line.x[size_t(line.count - 1)],
                           line.y[size_t(line.count - 1)]});
        }
        return out;
    }
    float elevations_[4] = {0, 0, 0, 0};
    int work_ = 0;
    KrtSurfaceArgs surface_;
};

TEST_F(StrokeTest, StrokesAlongEdgesThroughVerticesAndAcrossHoles) {
    // The square 1..9 normalises to the unit square; its hole to 0.4..0.6.
    prepare({{1, 9, 9, 1, kNull, 4.2f, 5.8f, 5.8f, 4.2f}, {1, 1, 9, 9, kNull, 4.2f, 4.2f, 5.8f, 5.8f}});
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        // Pieces are listed in stroke order and direction, so the backwards stroke expects 9
        // before 1. Running along an edge counts as inside and gives the full edge.
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"along the bottom edge", -0.25f, 0, 1.25f, 0, {{1, 1, 9, 1}}},
        {"backwards along the left edge", 0, 1.25f, 0, -0.25f, {{1, 9, 1, 1}}},
        {"through two corners", -0.25f, -0.25f, 1.25f, 1.25f, {{1, 1, 4.2f, 4.2f}, {5.8f, 5.8f, 9, 9}}},
        {"across the hole", -0.1f, 0.5f, 1.1f, 0.5f, {{1, 5, 4.2f, 5}, {5.8f, 5, 9, 5}}},
        {"ending inside", 0.1f, 0.2f, 0.3f, 0.2f, {{1.8f, 2.6f, 3.4f, 2.6f}}},
        {"wholly outside", 1.1f, -0.5f, 1.1f, 1.5f, {}},
    };
    for (const Case& k : cases) {
        const auto got = stroke(k.x1, k.y1, k.x2, k.y2);
        ASSERT_EQ(got.size(), k.expected.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x1, k.expected[i].x1, 1e-4) << k.what;
            EXPECT_NEAR(got[i].y1, k.expected[i].y1, 1e-4) << k.what;
            EXPECT_NEAR(got[i].x2, k.expected[i].x2, 1e-4) << k.what;
            EXPECT_NEAR(got[i].y2, k.expected[i].y2, 1e-4) << k.what;
        }
    }
}

TEST_F(StrokeTest, AStrokeThroughAReflexVertexGivesNoDuplicatePiece) {
    // A square with a notch whose tip (5, 6) lies on the stroke y = 6.
    prepare({{1, 9, 9, 5, 1}, {1, 1, 9, 6, 9}});
    // The box of the polygon is 1..9, so 5/8 normalises y = 6. Both notch edges meet the stroke at
    // x = 5, and that doubled meeting point must not add a piece of zero length or repeat one: the
    // result is 1..5 and 5..9.
    const auto got = stroke(-0.5f, 5.0f / 8, 1.5f, 5.0f / 8);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].x1, 1, 1e-4);
    EXPECT_NEAR(got[0].x2, 5, 1e-4);
    EXPECT_NEAR(got[1].x1, 5, 1e-4);
    EXPECT_NEAR(got[1].x2, 9, 1e-4);
}

TEST_F(StrokeTest, LongLinesGoInBatchesThatShareTheirEnds) {
    std::vector<float> x(600), y(600);
    for (int k = 0; k < 600; ++k) {
        // Steps of 0.01 give each point its own x, so comparing a batch's first point within
        // 0.000001 tells exactly which index it began at.
        x[size_t(k)] = 0.01f * float(k);
        y[size_t(k)] = k % 2 == 0 ? 2.0f : 2.5f;
    }
    float width = 0.02f;
    setbwd(width);
    RecordingDevice device;
    const KrtSurfaceArgs none{};
    qlpatl(1, x.data(), y.data(), 600, 1, none);
    qliplt(0, 0, 3);
    const auto lines = device.ofOps({1, 2});
    ASSERT_EQ(lines.size(), 3u);
    // Each batch starts again at the last point of the one before, so the line has no gaps. The
    // counts 250 + 250 + 102 make 602, which is the 600 points plus the two shared ones.
    const int firsts[3] = {0, 249, 498}, counts[3] = {250, 250, 102};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(lines[size_t(b)].count, counts[b]);
        EXPECT_NEAR(lines[size_t(b)].x[0], x[size_t(firsts[b])], 1e-6);
        EXPECT_NEAR(lines[size_t(b)].y[0], y[size_t(firsts[b])], 1e-6);
    }
    // Each batch set the pattern line width first.
    for (const DeviceCall& line : lines) EXPECT_NEAR(line.lineWidth, 0.02f, 1e-6);
}

TEST(SegmentIntersectionTest, KindsOfMeeting) {
    struct Case {
        const char* what;
        float a[4], b[4];
        // 1 means a single meeting point, touching ends included, and 0 means none. 2 is given for
        // segments on one line whether or not they overlap. A segment shrunk to a point gives 0
        // even when it lies on the other one.
        int kind;
        float x, y;
    };
    const Case cases[] = {
        {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, 1, 1},
        {"meeting at an end", {0, 0, 1, 0}, {1, -1, 1, 1}, 1, 1, 0},
        {"short across long", {0.4f, -0.1f, 0.4f, 0.1f}, {0, 0, 10, 0}, 1, 0.4f, 0},
        {"stopping short", {0, 0, 1, 0}, {1.5f, -1, 1.5f, 1}, 0, 0, 0},
        {"parallel apart", {0, 0, 1, 0}, {0, 1, 1, 1}, 0, 0, 0},
        {"collinear overlapping", {0, 0, 2, 0}, {1, 0, 3, 0}, 2, 0, 0},
        {"collinear apart", {0, 0, 1, 0}, {2, 0, 3, 0}, 2, 0, 0},
        {"a point", {1, 1, 1, 1}, {0, 0, 2, 2}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // The starting values match no expected kind or point, so an output left unwritten shows
        // up as a failure.
        int kind = -1;
        float x = -9, y = -9;
        qlints(k.a[0], k.a[1], k.a[2], k.a[3], k.b[0], k.b[1], k.b[2], k.b[3], kind, x, y);
        EXPECT_EQ(kind, k.kind) << k.what;
        // The coordinates are compared just for a single meeting point; for the other kinds the
        // zeros in the table are mere fillers.
        if (k.kind == 1) {
            EXPECT_NEAR(x, k.x, 1e-5) << k.what;
            EXPECT_NEAR(y, k.y, 1e-5) << k.what;
        }
    }
}

}  // namespace
