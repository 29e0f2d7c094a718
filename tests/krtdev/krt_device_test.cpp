// The pen primitive as a device sees it: polylines gathered, continued and cut at the page,
// frames, page corners, widths and fills; the page clipper; the pen colour table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

// Pen operations go in through krtQliplt and the calls that reach the device are recorded and
// compared in order, by operation code and points. Because polylines are gathered before they are
// sent, the drawing sequences end with a flush or a change of state that pushes the last one out.
// Where the recorder is created decides whether the frame's opening calls are seen. The page
// clipper, the colour table and the pen accessors are tested directly, without a recorder.
class DeviceTest : public KernelTest {};

using Points = std::vector<std::pair<float, float>>;

Points pointsOf(const DeviceCall& call) {
    Points points;
    for (size_t i = 0; i < call.x.size(); ++i) points.emplace_back(call.x[i], call.y[i]);
    return points;
}

std::string describe(const Points& points) {
    std::string text;
    for (const auto& [x, y] : points) text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    return text;
}

// The size check ends the helper before the loop can index past the shorter list, but it does not
// end the calling test.
void expectPoints(const DeviceCall& call, const Points& expected, const std::string& what) {
    const Points got = pointsOf(call);
    ASSERT_EQ(got.size(), expected.size()) << what << ": got " << describe(got);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-5) << what << " point " << i;
    }
}

TEST_F(DeviceTest, PenPrimitiveCases) {
    // The third argument of krtQliplt picks the operation: 1 draws, 2 moves, 3 flushes, 4 and 5
    // switch to the bold and the regular pen, 9 and 10 give the page corners, 11 adds a fill
    // vertex, 12 sends the fill and 14 sets the width.
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::function<void(const RecordingDevice&)> check;
    };
    const std::vector<Case> cases = {
        {"a move to the current point keeps the polyline",
         [] {
             krtQliplt(1, 1, 2);
             krtQliplt(2, 1, 1);
             krtQliplt(2, 1, 2);
             krtQliplt(2.00005f, 1.00005f, 2);  // within PMUFAC x 0.0001
             krtQliplt(2, 3, 1);
             krtQliplt(2, 4, 2);  // a real move breaks the polyline
             krtQliplt(3, 4, 1);
             krtQliplt(0, 0, 3);
         },
         [](const RecordingDevice& device) {
             // The tiny move neither splits the first polyline nor adds a point: it still has
             // three points, with the corner at exactly (2, 1).
             const auto lines = device.ofOps({1, 2});
             ASSERT_EQ(lines.size(), 2u);
             expectPoints(lines[0], {{1, 1}, {2, 1}, {2, 3}}, "first");
             expectPoints(lines[1], {{2, 4}, {3, 4}}, "second");
         }},
        {"2500 segments arrive as 1000, 1000 and 503 points, each continuing the last",
         [] {
             krtQliplt(0, 5, 2);
             // The last x is 2500 x 0.004 = 10, the right edge of the page, so nothing is clipped
             // and the point counts depend on the buffer alone.
             for (int i = 1; i <= 2500; ++i) krtQliplt(float(i) * 0.004f, i % 2 ? 5.5f : 5.0f, 1);
             krtQliplt(0, 0, 3);
         },
         [](const RecordingDevice& device) {
             const auto lines = device.ofOps({1});
             ASSERT_EQ(lines.size(), 3u);
             EXPECT_EQ(lines[0].count, 1000);
             EXPECT_EQ(lines[1].count, 1000);
             // A start and 2500 segments make 2501 points. Each of the two continuations repeats
             // the previous last point, giving 2503 = 1000 + 1000 + 503.
             EXPECT_EQ(lines[2].count, 503);
             for (size_t k = 1; k < lines.size(); ++k) {
                 EXPECT_EQ(lines[k].x.front(), lines[k - 1].x.back()) << "polyline " << k;
                 EXPECT_EQ(lines[k].y.front(), lines[k - 1].y.back()) << "polyline " << k;
             }
             EXPECT_NEAR(lines[2].x.back(), 10.0, 1e-4);
         }},
        {"a segment leaving the page is cut and the re-entering one starts a new polyline",
         [] {
             krtQliplt(5, 5, 2);
             krtQliplt(15, 5, 1);
             krtQliplt(15, 8, 1);
             krtQliplt(5, 8, 1);
             krtQliplt(5, 9, 1);
             krtQliplt(0, 0, 3);
         },
         [](const RecordingDevice& device) {
             // The page ends at x 10. The segment along x = 15 leaves no trace, and the return
             // from (15, 8) begins a second polyline where it crosses the edge, at (10, 8).
             const auto lines = device.ofOps({1});
             ASSERT_EQ(lines.size(), 2u);
             expectPoints(lines[0], {{5, 5}, {10, 5}}, "leaving");
             expectPoints(lines[1], {{10, 8}, {5, 8}, {5, 9}}, "re-entering");
         }},
        {"the bold pen flushes and its polyline arrives as op 2",
         [] {
             krtQliplt(1, 1, 2);
             krtQliplt(2, 1, 1);
             krtQliplt(0, 0, 4);
             krtQliplt(3, 1, 1);
             krtQliplt(0, 0, 4);  // already bold: the polyline goes on
             krtQliplt(4, 1, 1);
             krtQliplt(0, 0, 5);
         },
         [](const RecordingDevice& device) {
             const auto lines = device.ofOps({1, 2});
             ASSERT_EQ(lines.size(), 2u);
             EXPECT_EQ(lines[0].op, 1);
             expectPoints(lines[0], {{1, 1}, {2, 1}}, "regular");
             EXPECT_EQ(lines[1].op, 2);
             // The bold polyline begins at (2, 1), the last point of the regular one, so changing
             // the pen leaves no gap in the line.
             expectPoints(lines[1], {{2, 1}, {3, 1}, {4, 1}}, "bold");
         }},
        {"one width sent twice reaches the device once",
         [] {
             krtQliplt(0.02f, 7, 14);
             krtQliplt(0.02f, 8, 14);
             krtQliplt(0.05f, 9, 14);
         },
         [](const RecordingDevice& device) {
             const auto widths = device.ofOps({9});
             // The repeat is recognised by the width alone: the second call has another y, 8, and
             // is still not sent.
             ASSERT_EQ(widths.size(), 2u);
             expectPoints(widths[0], {{0.02f, 7}}, "first width");
             expectPoints(widths[1], {{0.05f, 9}}, "second width");
         }},
        {"op 10 without op 9 sends nothing; with it the corners go as given",
         [] {
             krtQliplt(3, 4, 10);
             krtQliplt(-1, -2, 9);
             krtQliplt(30, 40, 10);
             krtQliplt(5, 5, 9);
             krtQliplt(0, 0, 3);  // a lone corner is no polyline
         },
         [](const RecordingDevice& device) {
             EXPECT_TRUE(device.ofOps({1, 2}).empty());
             // The first op 10 has no op 9 before it and the last op 9 has no op 10 after it, so
             // one pair remains. It is not clipped, though it lies outside the 10 by 10 page.
             const auto corners = device.ofOps({6});
             ASSERT_EQ(corners.size(), 1u);
             expectPoints(corners[0], {{-1, -2}, {30, 40}}, "corners");
         }},
        {"fill vertices beyond 1000 are dropped",
         [] {
             for (int i = 0; i < 1001; ++i) krtQliplt(float(i % 10), float(i / 100), 11);
             krtQliplt(0, 0, 12);
             krtQliplt(0, 0, 12);
         },
         [](const RecordingDevice& device) {
             const auto fills = device.ofOps({7});
             // Op 12 empties the vertex list after sending it, and a fill without vertices still
             // reaches the device, with count 0.
             ASSERT_EQ(fills.size(), 2u);
             EXPECT_EQ(fills[0].count, 1000);
             EXPECT_EQ(fills[1].count, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        krtResetRunState();
        startQuietPlot();
        krtSetpag(10, 10, 0, 0);
        // Created after the page is set up, so the recorded calls come from the case's own
        // drawing.
        RecordingDevice device;
        c.draw();
        c.check(device);
        // Holds for all operations, including those that carry no polyline: the same unit and the
        // same array dimension accompany each call.
        for (const DeviceCall& call : device.calls()) {
            EXPECT_EQ(call.unit, 20) << "op " << call.op;
            EXPECT_EQ(call.dimension, 1000) << "op " << call.op;
        }
    }
}

TEST_F(DeviceTest, FramesAndTheDeviceTransform) {
    // Created before the plot starts, unlike in the case table, so that the frame's opening call
    // is recorded too.
    RecordingDevice device;
    startQuietPlot();
    krtSetmsr(2.0f);
    krtSetpag(20, 20, 1, 3);
    krtQliplt(2, 2, 2);
    // With 2 page units to the inch and offsets 1 and 3, the point (6, 4) goes out as ((6 + 1) /
    // 2, (4 + 3) / 2) = (3.5, 3.5).
    krtQliplt(6, 4, 1);
    // The cut is made in page units before the transform: y 20 becomes (20 + 3) / 2 = 11.5.
    krtQliplt(6, 100, 1);  // cut at the page top, y 20
    krtQliplt(0, 0, 15);   // unscaled: page units go out as they are
    krtQliplt(1, 1, 11);
    krtQliplt(0, 0, 12);
    krtQliplt(0, 0, 16);
    krtQliplt(0, 0, 7);
    endplt();

    // A fill does not flush the polyline; the frame end does.
    const std::vector<int> expectedOps = {3, 7, 1, 4, 5};
    // In order: frame begin, fill, polyline, frame end, plot end. The fill overtakes the polyline,
    // which was started earlier but was still being gathered.
    ASSERT_EQ(device.ops(), expectedOps);
    // The frame begins with the three bold offset pairs in inches.
    expectPoints(device.calls()[0], {{-0.003f, -0.003f}, {0.003f, -0.003f}, {0, 0.003f}},
                 "frame begin");
    // Unscaled points skip the division but still get the offset: (1 + 1, 1 + 3) = (2, 4).
    expectPoints(device.calls()[1], {{2, 4}}, "unscaled fill");
    // (page + offset) / PMUFAC.
    expectPoints(device.calls()[2], {{1.5f, 2.5f}, {3.5f, 3.5f}, {3.5f, 11.5f}}, "polyline");
    // Frame end: the drawn maximum plus the offset, in inches, plus the 12-inch margin; then the
    // maximum starts again from 0, so the plot end carries the margin over the offset alone.
    expectPoints(device.calls()[3], {{3.5f + 12, 11.5f + 12}}, "frame end");
    expectPoints(device.calls()[4], {{0.5f + 12, 1.5f + 12}}, "plot end");
}

TEST_F(DeviceTest, PageClipperCases) {
    // The order is x low, x high, y low, y high.
    const float rect[4] = {0, 10, 0, 5};
    struct Case {
        float x1, y1, x2, y2;
        int code;
        float ox1, oy1, ox2, oy2;
    };
    // Code 0 means wholly inside, -1 cut and 1 wholly outside. The segment (5, 2)-(15, 4) meets x
    // = 10 halfway, so its end becomes (10, 3). The one from (-2, 4) to (4, 10) reaches y = 5 at x
    // = -1, still left of the page, so it misses the corner.
    const std::vector<Case> cases = {
        {1, 1, 9, 4, 0, 1, 1, 9, 4},                 // inside
        {0, 0, 10, 5, 0, 0, 0, 10, 5},               // corner to corner, on the edges
        {-5, 2, 5, 2, -1, 0, 2, 5, 2},               // cut on the left, horizontal
        {5, 2, 15, 4, -1, 5, 2, 10, 3},              // cut on the right; order kept
        {15, 4, 5, 2, -1, 10, 3, 5, 2},              // the same, reversed
        {3, -5, 3, 10, -1, 3, 0, 3, 5},              // vertical, cut at both y sides
        {-2, 4, 4, 10, 1, -2, 4, 4, 10},             // passes outside the top-left corner
        {11, 1, 12, 2, 1, 11, 1, 12, 2},             // beyond the right side
        {10.00001f, 1, 12, 2, -1, 10, 1, 10, 1},     // within the tolerance of the right side
        {4, 6, 4, 6, 1, 4, 6, 4, 6},                 // a point above
        {4, 3, 4, 3, 0, 4, 3, 4, 3},                 // a point inside
    };
    for (const Case& c : cases) {
        float ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
        // A value outside the three codes, so a clipper that set none would fail the comparison.
        int code = 99;
        qldclp(c.x1, c.y1, c.x2, c.y2, rect, ox1, oy1, ox2, oy2, code);
        const std::string what = "(" + std::to_string(c.x1) + ", " + std::to_string(c.y1) +
                                 ")-(" + std::to_string(c.x2) + ", " + std::to_string(c.y2) + ")";
        EXPECT_EQ(code, c.code) << what;
        // For a segment wholly outside, just the code is checked; its output coordinates are not
        // compared.
        if (code == 1) continue;
        EXPECT_NEAR(ox1, c.ox1, 1e-4) << what;
        EXPECT_NEAR(oy1, c.oy1, 1e-4) << what;
        EXPECT_NEAR(ox2, c.ox2, 1e-4) << what;
        EXPECT_NEAR(oy2, c.oy2, 1e-4) << what;
    }
}

TEST_F(DeviceTest, PenColourTable) {
    int r = -1, g = -1, b = -1, index = -1;
    EXPECT_EQ(penColorLookup(73, r, g, b, index), 0) << "pen 73 has no colour until it is set";
    EXPECT_EQ(penColorCount(), 72);
    ASSERT_EQ(penColorLookup(72, r, g, b, index), 1);
    EXPECT_EQ((std::vector<int>{r, g, b, index}), (std::vector<int>{173, 1, 1, 190}));
    ASSERT_EQ(penColorLookup(9, r, g, b, index), 1);
    EXPECT_EQ((std::vector<int>{r, g, b, index}), (std::vector<int>{53, 3, 77, 256}));
    EXPECT_EQ(penColorLookup(-1, r, g, b, index), 0);

    // Pen 150 lies far beyond the 72 pens set so far, and two of its components are out of range:
    // 300 is stored as 255 and -4 as 0.
    setPenColor(150, 10, 300, -4, 77);
    // The table grows further than the pen needs, to 200 entries, while penColorCount reports 150,
    // the highest pen set.
    EXPECT_EQ(gKrtRunState.penColors.size(), 200u);
    EXPECT_EQ(penColorCount(), 150);
    ASSERT_EQ(penColorLookup(150, r, g, b, index), 1);
    EXPECT_EQ((std::vector<int>{r, g, b, index}), (std::vector<int>{10, 255, 0, 77}));
    // Growing the table gives the pens in the gap no colour: 73 and 149 are still reported as
    // unset.
    EXPECT_EQ(penColorLookup(149, r, g, b, index), 0);
    EXPECT_EQ(penColorLookup(73, r, g, b, index), 0);

    // The table outlives the plot: a new run keeps it.
    startQuietPlot();
    EXPECT_EQ(penColorCount(), 150);
}

TEST_F(DeviceTest, AccessorsReadThePensAndWidthThatDevicesUse) {
    startQuietPlot();
    krtSetpen(4, 7);
    krtSetlwd(0.25f);
    EXPECT_EQ(krtGetRegularPen(), 4);
    EXPECT_EQ(krtGetBoldPen(), 7);
    EXPECT_FLOAT_EQ(krtGetLineWidth(), 0.25f);
    // The device's current pen is kept apart from the regular and bold pens and is read back
    // through its own accessor.
    krtSetDevicePen(7);
    EXPECT_EQ(krtGetDevicePen(), 7);
    // A width lasts until the next flush, even when no polyline is waiting, so a value needed
    // afterwards has to be set again.
    krtQliplt(0, 0, 3);
    EXPECT_EQ(krtGetLineWidth(), 0.0f) << "a flush clears the line width";
    krtSetLineWidth(0.5f);
    EXPECT_FLOAT_EQ(gKrtPens.lineWidth, 0.5f);
}

}  // namespace
