// Overlap protection: the occupancy bitmap's cells, axis-parallel and turned boxes marked and
// tested in it, the winding number, SRFTXC's overlap modes seen on the device, the overlap
// answer of CLCOVP, and the bitmap's limits (none yet, a window too large for fine cells).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"

using namespace krttest;
using testsupport::RecordingDevice;

namespace {

// The numbers of the marked cells.
std::set<int> markedCells() {
    std::set<int> marked;
    const OccupancyBitmap& b = gKrtOverlap;
    for (int n = 1; n <= b.nx * b.ny; ++n)
        if (testOverlapBit(n)) marked.insert(n);
    return marked;
}

class OverlapTest : public KernelTest {
protected:
    // A quiet plot whose window is `length` page units square at (1, 1), with an empty bitmap.
    static void startWindow(float length) {
        startQuietPlot();
        krtSetpag(length + 2, length + 2, 0, 0);
        krtSetwin(length, length, 1, 1);
        krtSetovp(2);
    }
};

TEST_F(OverlapTest, AUnitWindowHasCellsOfAHundredthOfItsSide) {
    startWindow(1);
    const OccupancyBitmap& b = gKrtOverlap;
    ASSERT_TRUE(b.exists);
    EXPECT_EQ(b.nx, 101);
    EXPECT_EQ(b.ny, 101);
    EXPECT_FLOAT_EQ(b.kx, 1.0f / 101);
    EXPECT_FLOAT_EQ(b.x0, 1.0f);
    EXPECT_EQ(b.bits.size(), size_t(101 * 101 / 8 + 1));
    EXPECT_TRUE(markedCells().empty());
    int flag = 0;
    getovp(flag);
    EXPECT_EQ(flag, 1);  // SETOVP(2) leaves the mode "test and register"
}

TEST_F(OverlapTest, ARightAngleSwapsTheSidesAndOtherAnglesGoByCellCentres) {
    startWindow(1);
    const float right = 90 * 0.01745329f;
    qloset(1.5f, 1.5f, 0.1f, 0.4f, std::sin(right), std::cos(right));
    const std::set<int> turned = markedCells();
    qloint();
    qloset(1.5f, 1.5f, 0.4f, 0.1f, 0, 1);
    EXPECT_EQ(turned, markedCells());
    // The box 0.1 wide and 0.4 high covers columns 46..56 and rows 31..71.
    const int columns = 56 - 46 + 1, rows = 71 - 31 + 1;
    EXPECT_EQ(turned.size(), size_t(columns * rows));

    // At 45 degrees exactly the cells whose centres lie in the box are marked.
    qloint();
    const float s = std::sqrt(0.5f), c = s;
    const float w = 0.5f, h = 0.2f;
    qloset(1.5f, 1.5f, h, w, s, c);
    const std::set<int> marked = markedCells();
    const OccupancyBitmap& b = gKrtOverlap;
    int expected = 0, undecided = 0, wrong = 0;
    for (int j = 1; j <= b.ny; ++j)
        for (int i = 1; i <= b.nx; ++i) {
            const float x = (float(i) - 0.5f) * b.kx - 0.5f, y = (float(j) - 0.5f) * b.ky - 0.5f;
            const float u = x * c + y * s, v = -x * s + y * c;  // back into the box's frame
            const float margin = std::min(w / 2 - std::fabs(u), h / 2 - std::fabs(v));
            if (std::fabs(margin) < 1e-4f) {
                ++undecided;
                continue;
            }
            const bool inside = margin > 0;
            expected += inside ? 1 : 0;
            if (inside != (marked.count(i + (j - 1) * b.nx) == 1)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(expected, 900);  // 0.1 square units at about 1e-4 each
    EXPECT_NEAR(double(marked.size()), double(expected), double(undecided));
}

TEST_F(OverlapTest, TestsFindMarkedCellsAndBoxesLeavingTheWindow) {
    startWindow(4);
    qloset(2, 2, 0.5f, 1, 0, 1);  // cells over x 1.5..2.5, y 1.75..2.25
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* what;
        float x, y, h, w, s, c;
        int answer;
    };
    const Case cases[] = {
        {"the same box", 2, 2, 0.5f, 1, 0, 1, 1},
        {"touching its corner", 2.7f, 2.4f, 0.4f, 0.6f, 0, 1, 1},
        {"beside it", 3.2f, 2, 0.5f, 1, 0, 1, 0},
        {"above it", 2, 2.8f, 0.5f, 1, 0, 1, 0},
        {"turned over it", 2.4f, 2.4f, 0.2f, 1.2f, s, s, 1},
        {"turned beside it", 3.8f, 3.8f, 0.2f, 1.0f, s, s, 0},
        {"leaving on the left", 1.2f, 3, 0.5f, 1, 0, 1, 2},
        {"leaving at the top", 3, 4.9f, 0.5f, 1, 0, 1, 2},
        {"turned, leaving at a corner", 4.7f, 4.7f, 0.2f, 1.0f, s, s, 2},
    };
    for (const Case& k : cases) {
        int answer = -1;
        qlochk(k.x, k.y, k.h, k.w, k.s, k.c, answer);
        EXPECT_EQ(answer, k.answer) << k.what;
    }
    // A test registers nothing.
    int answer = -1;
    qlochk(3.2f, 2, 0.5f, 1, 0, 1, answer);
    EXPECT_EQ(answer, 0);
}

TEST_F(OverlapTest, WindingNumbersCountTurnsAndAnswerTwoOnTheBoundary) {
    // An L-shaped outline, counter-clockwise, and the same clockwise.
    const float lx[6] = {0, 4, 4, 2, 2, 0}, ly[6] = {0, 0, 2, 2, 4, 4};
    const float rx[6] = {0, 0, 2, 2, 4, 4}, ry[6] = {0, 4, 4, 2, 2, 0};
    struct Case {
        const char* what;
        float x, y;
        int ccw, cw;
    };
    const Case cases[] = {
        {"inside the foot", 3, 1, -1, 1},
        {"inside the leg", 1, 3, -1, 1},
        {"in the notch", 3, 3, 0, 0},
        {"left of everything", -1, 1, 0, 0},
        {"level with a vertex, inside", 1, 2, -1, 1},
        {"level with a vertex, outside", 5, 2, 0, 0},
        {"on a vertex", 2, 2, 2, 2},
        {"on the first vertex", 0, 0, 2, 2},
        {"on an edge", 4, 1, 2, 2},
        {"on a horizontal edge", 1, 4, 2, 2},
    };
    for (const Case& k : cases) {
        int w = -9;
        qlowna(k.x, k.y, lx, ly, 6, w);
        EXPECT_EQ(w, k.ccw) << k.what;
        qlowna(k.x, k.y, rx, ry, 6, w);
        EXPECT_EQ(w, k.cw) << k.what << " (clockwise)";
    }
}

// ---------------------------------------------------------------------------- texts
class OverlapTextTest : public KernelTest {
protected:
    // A map frame of 10 units (map units are page units), style 1 half a unit high, no symbol.
    void SetUp() override {
        KernelTest::SetUp();
        startMap();
        krtSettxt(1, 0.5f);
        krtSetsym(0);
    }
    // SRFTXC of `chars` at (x, y): whether anything reached the device.
    bool drawn(RecordingDevice& device, float x, float y, const std::string& chars = "HELLO") {
        device.clear();
        std::vector<float> elevations = {0, 0, 0, 0};
        int work = 0;
        krtSrftxc(&x, &y, 1, 1, 1, chars.data(), int(chars.size()), elevations.data(), 2, 2, &work, 1);
        return !device.ofOps({1, 2}).empty();
    }
    int answer(float x, float y, const std::string& chars = "HELLO") {
        std::vector<float> elevations = {0, 0, 0, 0};
        int work = 0, result = -1;
        krtClcovp(x, y, 1, 1, chars.data(), int(chars.size()), elevations.data(), 2, 2, &work, 1, result);
        return result;
    }
};

TEST_F(OverlapTextTest, ModeOneLeavesOutATextThatWouldOverlap) {
    krtSetovp(2);
    RecordingDevice device;
    EXPECT_TRUE(drawn(device, 3, 3));
    EXPECT_FALSE(drawn(device, 3.3f, 3.1f)) << "overlaps the first";
    EXPECT_TRUE(drawn(device, 3, 6)) << "apart from the first";
    EXPECT_FALSE(drawn(device, 9.8f, 5)) << "its box leaves the window";
    // What CLCOVP answers is what SRFTXC then does.
    EXPECT_EQ(answer(3.2f, 6.2f), 1);
    EXPECT_FALSE(drawn(device, 3.2f, 6.2f));
    EXPECT_EQ(answer(3, 8.5f), 0);
    EXPECT_TRUE(drawn(device, 3, 8.5f));
    EXPECT_EQ(answer(3, 8.5f), 1);
    EXPECT_EQ(answer(0.2f, 5), 2);  // leaves the bitmap
    EXPECT_EQ(answer(3, 8.5f, ""), 0);  // no characters
    EXPECT_EQ(answer(12, 5), 1);        // off the grid: not visible
}

TEST_F(OverlapTextTest, ModeThreeRegistersWithoutTesting) {
    krtSetovp(2);
    krtSetovp(3);
    RecordingDevice device;
    EXPECT_TRUE(drawn(device, 3, 3));
    EXPECT_TRUE(drawn(device, 3.3f, 3.1f));
    // Both are registered: a test there finds them, as CLCOVP does in mode 3.
    int result = 0;
    float width = 0;
    qltxsz("HELLO", 5, 0.5f, width);
    // Beyond the first text's right end, under the second.
    qlochk(3 + width / 2 + 0.1f, 2.8f, 0.1f, 0.1f, 0, 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(answer(3, 3), 1);
    // Without the overlap mode CLCOVP answers 0.
    krtSetovp(0);
    EXPECT_EQ(answer(3, 3), 0);
}

TEST_F(OverlapTextTest, WithoutABitmapNothingIsBlocked) {
    ASSERT_FALSE(gKrtOverlap.exists);
    krtSetovp(1);
    RecordingDevice device;
    EXPECT_TRUE(drawn(device, 3, 3));
    EXPECT_TRUE(drawn(device, 3.3f, 3.1f));
    EXPECT_EQ(answer(3, 3), 0);
    EXPECT_TRUE(markedCells().empty());
}

TEST_F(OverlapTest, AWindowTooLargeForFineCellsGetsCoarserOnes) {
    startWindow(4000);  // 400,001 cells a side at 0.01: 20 GB of bits
    const OccupancyBitmap& b = gKrtOverlap;
    ASSERT_TRUE(b.exists);
    EXPECT_LE(b.bits.size(), size_t(64) << 20);
    EXPECT_GT(b.bits.size(), size_t(32) << 20);
    EXPECT_GT(b.kx, 0.01f);
    EXPECT_LT(b.kx, 0.2f);
    EXPECT_EQ(b.nx, b.ny);
    qloset(2000, 2000, 10, 30, 0, 1);
    int result = 0;
    qlochk(2010, 2004, 4, 4, 0, 1, result);
    EXPECT_EQ(result, 1);
    qlochk(2030, 2004, 4, 4, 0, 1, result);
    EXPECT_EQ(result, 0);

    // Even an absurd window ends with a bitmap within the cap.
    int nx = 0, ny = 0;
    allocOverlapBitmap(1e30f, 1e30f, nx, ny);
    EXPECT_GE(nx, 1);
    EXPECT_LE(double(nx) * double(ny) / 8, 64.0 * 1024 * 1024);
}

}  // namespace
