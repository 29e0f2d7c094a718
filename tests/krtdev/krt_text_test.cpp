// Text measured on what the device receives: anchors and weight of one string, filled glyphs,
// and SRFTXC's multi-line text on a map frame (numeric alignment, line numbers, symbols only,
// trailing newlines, points off the grid or in null cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/recording_device.h"
#include "support/scratch_dir.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/kernel_file_writer.h"

using namespace krttest;
using testsupport::DeviceCall;
using testsupport::RecordingDevice;

namespace {

struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void add(float x, float y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void add(const DeviceCall& call) {
        for (size_t k = 0; k < call.x.size(); ++k) add(call.x[k], call.y[k]);
    }
};

Box boxOf(const std::vector<DeviceCall>& calls) {
    Box box;
    for (const DeviceCall& call : calls) box.add(call);
    return box;
}

class TextTest : public KernelTest {
protected:
    // A 20 x 20 page (device coordinates equal page units) and text style 1 one unit high.
    void SetUp() override {
        KernelTest::SetUp();
        startQuietPlot();
        krtSetpag(20, 20, 0, 0);
        krtSettxt(1, 1.0f);
    }
};

TEST_F(TextTest, AnchorsPlaceTheTextBox) {
    float width = 0;
    qltxsz("AB", 2, 1.0f, width);
    ASSERT_GT(width, 0.5f);
    struct Case {
        int anchor;
        float dx, dy;  // in units of the width and height
    };
    const Case cases[] = {{1, 0, 0},       {2, -0.5f, 0},     {3, -1, 0},  {4, 0, -0.5f}, {5, -0.5f, -0.5f},
                          {6, -1, -0.5f},  {7, 0, -1},        {8, -0.5f, -1}, {9, -1, -1}, {0, -1, -1},
                          {10, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("anchor " + std::to_string(c.anchor));
        RecordingDevice device;
        qlptxt(10, 10, c.anchor, 1, "AB", 2, 0);
        qliplt(0, 0, 3);
        const Box box = boxOf(device.ofOps({1, 2}));
        // The first and last glyphs are trimmed to their strokes, 'A' and 'B' stand on the
        // baseline and 'A' reaches the full height: the strokes fill the box.
        EXPECT_NEAR(box.minX, 10 + c.dx * width, 1e-4);
        EXPECT_NEAR(box.maxX, 10 + (c.dx + 1) * width, 1e-4);
        EXPECT_NEAR(box.minY, 10 + c.dy, 1e-4);
        EXPECT_NEAR(box.maxY, 10 + c.dy + 1, 1e-4);
    }
}

TEST_F(TextTest, WeightThreeStrokesThreeTimesAndWidensEveryAdvance) {
    krtSetwgt(3);
    const float d = std::min(0.1f * 1.0f, 0.008f * gKrtFrameState.pmufac);
    RecordingDevice device;
    qlptxt(5, 5, 1, 1, "II", 2, 0);
    qliplt(0, 0, 3);
    const auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 6u);
    // The first 'I' is trimmed to its stroke on the left, so its advance is 4/21 and grows
    // by 2d; the second 'I' keeps its left bearing, its stroke 4/21 after its start.
    const float second = 5 + 4.0f / 21.0f + 2 * d + 4.0f / 21.0f;
    const float expected[6] = {5, 5 + d, 5 + 2 * d, second, second + d, second + 2 * d};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(strokes[k].x[0], expected[k], 1e-5) << k;
    // The box grows by (weight - 1) x count x d: anchored at its right end, the last pass
    // of the last stroke ends on the point.
    device.clear();
    qlptxt(5, 5, 3, 1, "II", 2, 0);
    qliplt(0, 0, 3);
    EXPECT_NEAR(boxOf(device.ofOps({1, 2})).maxX, 5.0f, 1e-5);
}

TEST_F(TextTest, FilledGlyphsArriveOnlyAsFillsWhateverTheWeight) {
    testsupport::ScratchDir dir;
    ASSERT_TRUE(tools::writeTextFile(
        dir.file("font05.def"),
        tools::buildStrokeFontFile("filled", -21, -9,
                                   {{'A', 0, 20, {{0, 0}, {10, 0}, {10, -10}, {0, -10}, {-64, 0}, {12, 0}, {16, 0}, {14, -4}}}})));
    krtSetFontDir(dir.path().c_str());
    krtSetfnt(5);
    krtSetwgt(3);
    RecordingDevice device;
    qlptxt(2, 2, 1, 1, "AA", 2, 0);
    qliplt(0, 0, 3);
    EXPECT_TRUE(device.ofOps({1, 2}).empty());
    const auto fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 4u) << "two outlines per glyph";
    EXPECT_EQ(fills[0].count, 4);
    EXPECT_EQ(fills[1].count, 3);
    EXPECT_NEAR(std::fabs(fills[0].signedArea()), (10.0 / 21) * (10.0 / 21), 1e-5);
}

// ---------------------------------------------------------------------------- SRFTXC
class SurfaceTextTest : public KernelTest {
protected:
    // Page, window and grid of 10 units: map units are page units.
    void SetUp() override {
        KernelTest::SetUp();
        startMap();
        krtSettxt(1, 1.0f);
        krtSetsym(0);
    }
    static void text(std::vector<float> x, std::vector<float> y, int lineNumber, const std::string& chars,
                     std::vector<float> elevations = {0, 0, 0, 0}, int columns = 2, int rows = 2) {
        int work = 0;
        krtSrftxc(x.data(), y.data(), int(x.size()), lineNumber, 1, chars.data(), int(chars.size()),
                  elevations.data(), columns, rows, &work, 1);
    }
    // The strokes grouped by text line, top line first: strokes whose heights overlap
    // belong to one line (lines are half a height apart).
    static std::vector<std::vector<DeviceCall>> lines(const std::vector<DeviceCall>& strokes) {
        std::vector<std::pair<Box, DeviceCall>> sorted;
        for (const DeviceCall& call : strokes) {
            Box box;
            box.add(call);
            sorted.push_back({box, call});
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first.maxY > b.first.maxY; });
        std::vector<std::vector<DeviceCall>> result;
        float bottom = 1e9f;
        for (const auto& [box, call] : sorted) {
            if (result.empty() || box.maxY < bottom - 0.05f) result.emplace_back();
            bottom = result.back().size() == 0 ? box.minY : std::min(bottom, box.minY);
            result.back().push_back(call);
        }
        return result;
    }
    // The decimal point of a line: its only polyline less than 0.1 wide and high.
    static Box decimalPoint(const std::vector<DeviceCall>& line) {
        Box found;
        int count = 0;
        for (const DeviceCall& call : line) {
            Box box;
            box.add(call);
            if (box.maxX - box.minX < 0.1f && box.maxY - box.minY < 0.1f) {
                found = box;
                count += 1;
            }
        }
        EXPECT_EQ(count, 1);
        return found;
    }
};

TEST_F(SurfaceTextTest, NumericLinesLineUpOnTheirDecimalPoints) {
    RecordingDevice device;
    krtSetanc(1);
    text({5}, {5}, 1, "12.5\n3.25");
    const auto rows = lines(device.ofOps({1, 2}));
    ASSERT_EQ(rows.size(), 2u);
    const Box first = decimalPoint(rows[0]), second = decimalPoint(rows[1]);
    EXPECT_NEAR(first.maxX, second.maxX, 1e-5) << "the integer parts end at one x";
    EXPECT_NEAR(first.minY - second.minY, 1.5f, 1e-4) << "one line step (spacing 0.5)";
    // Anchor 1 writes the text left of the point: the reference line's fraction ends on it.
    EXPECT_NEAR(boxOf(rows[0]).maxX, 5.0f, 1e-4);
}

TEST_F(SurfaceTextTest, ATitleLineKeepsTheAnchorRuleAndTheNumbersAlign) {
    RecordingDevice device;
    krtSetanc(3);
    const std::string chars = "TOTAL\n12.5\n3";
    text({5}, {5}, 1, chars);
    const auto rows = lines(device.ofOps({1, 2}));
    ASSERT_EQ(rows.size(), 3u);
    // Anchor 3 writes right of the point: the title starts on it.
    EXPECT_NEAR(boxOf(rows[0]).minX, 5.0f, 1e-4);
    EXPECT_NEAR(boxOf(rows[0]).maxY, 5.0f, 1e-4) << "the block hangs below the point";
    // "12." and "3" end at x = o, the offset of column mode 1.
    float whole = 0, reference = 0, before = 0;
    qltxsz(chars.c_str(), int(chars.size()), 1.0f, whole);
    qltxsz("12.5", 4, 1.0f, reference);
    qltxsz("12.", 3, 1.0f, before);
    const float o = whole - reference + before;
    EXPECT_NEAR(decimalPoint(rows[1]).maxX, 5 + o, 1e-4);
    EXPECT_NEAR(boxOf(rows[2]).maxX, 5 + o, 1e-4);
}

TEST_F(SurfaceTextTest, OneNumericLineIsNotAligned) {
    RecordingDevice device;
    krtSetanc(1);
    text({5}, {5}, 1, "TOTAL\n12.5");
    const auto rows = lines(device.ofOps({1, 2}));
    ASSERT_EQ(rows.size(), 2u);
    // Both lines end on the point, as any line written left of it.
    EXPECT_NEAR(boxOf(rows[0]).maxX, 5.0f, 1e-4);
    EXPECT_NEAR(boxOf(rows[1]).maxX, 5.0f, 1e-4);
}

TEST_F(SurfaceTextTest, LineNumberThreeIsTwoLineStepsBelowLineOne) {
    krtSetanc(1);
    RecordingDevice device;
    text({5}, {8}, 1, "AB");
    const Box one = boxOf(device.ofOps({1, 2}));
    device.clear();
    text({5}, {8}, 3, "AB");
    const Box three = boxOf(device.ofOps({1, 2}));
    EXPECT_NEAR(one.minY - three.minY, 2 * 1.5f, 1e-4);
    EXPECT_NEAR(one.maxX, three.maxX, 1e-5);
}

TEST_F(SurfaceTextTest, NoCharactersDrawOnlyTheSymbolAtEveryPoint) {
    krtSetsym(1);
    RecordingDevice device;
    // Line number and style are not checked without text; style 1 sizes the plus.
    text({2, 5, 8}, {2, 5, 8}, 1, "");
    const auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 6u) << "a plus of two strokes at each point";
    const float arm = 0.3f * 1.2f;
    EXPECT_NEAR(strokes[0].x[0], 2.0f, 1e-5);
    EXPECT_NEAR(strokes[0].y[0], 2.0f + arm, 1e-5);
    EXPECT_NEAR(strokes[5].x[1], 8.0f + arm, 1e-5);
    // A symbol clears the text by the line spacing: anchor 3 starts 0.5 H right of it.
    device.clear();
    krtSetanc(3);
    text({5}, {5}, 1, "A");
    const auto withText = device.ofOps({1, 2});
    ASSERT_GT(withText.size(), 2u);
    Box letters;
    for (size_t k = 2; k < withText.size(); ++k) letters.add(withText[k]);
    EXPECT_NEAR(letters.minX, 5.5f, 1e-4);
}

TEST_F(SurfaceTextTest, TrailingNewlinesAddNoLine) {
    const struct {
        const char* text;
        int lines;
    } counts[] = {{"AB", 1}, {"AB\n", 1}, {"AB\n \n\n", 1}, {"A\nB", 2}, {"A\n\nB", 3}, {"", 1}, {"\nB", 2}};
    for (const auto& c : counts) EXPECT_EQ(countTextLines(int(std::string(c.text).size()), c.text), c.lines) << c.text;
    char split[] = "A\n\nB\n  ";
    std::vector<std::string> parts;
    for (char* line = nextTextLine(split); line != nullptr; line = nextTextLine(nullptr)) parts.push_back(line);
    EXPECT_EQ(parts, (std::vector<std::string>{"A", "", "B"}));
    char empty[] = "";
    EXPECT_STREQ(nextTextLine(empty), "") << "the first line even when empty";
    EXPECT_EQ(nextTextLine(nullptr), nullptr);

    RecordingDevice device;
    text({5}, {5}, 1, "AB\nCD\n");
    const auto withNewline = device.ofOps({1, 2});
    device.clear();
    text({5}, {5}, 1, "AB\nCD");
    const auto without = device.ofOps({1, 2});
    ASSERT_EQ(withNewline.size(), without.size());
    for (size_t k = 0; k < without.size(); ++k) EXPECT_EQ(withNewline[k].x, without[k].x);
    EXPECT_EQ(lines(without).size(), 2u);
}

TEST_F(SurfaceTextTest, PointsOffTheGridOrInANullCellDrawNothing) {
    // A 3 x 3 grid over 0..10 with the node at (10, 10) null: the upper-right cell is null.
    krtSetxyg(3, 0, 10, 3, 0, 10);
    krtSetnul(1, -999, 0.5f);
    nulmap();
    const std::vector<float> elevations = {1, 1, 1, 1, 1, 1, 1, 1, -999};
    RecordingDevice device;
    text({2.5f}, {2.5f}, 1, "A", elevations, 3, 3);
    EXPECT_FALSE(device.ofOps({1, 2}).empty()) << "a point in a good cell";
    for (std::pair<float, float> point : {std::pair<float, float>{7.5f, 7.5f}, {5.0f, 10.05f}, {-0.05f, 5.0f}}) {
        device.clear();
        text({point.first}, {point.second}, 1, "A", elevations, 3, 3);
        EXPECT_TRUE(device.ofOps({1, 2}).empty()) << point.first << ", " << point.second;
    }
    // In map view settov(1) draws them all the same.
    krtSettov(1);
    device.clear();
    text({7.5f, 5.0f}, {7.5f, 10.05f}, 1, "A", elevations, 3, 3);
    EXPECT_EQ(lines(device.ofOps({1, 2})).size(), 2u);
}

TEST_F(SurfaceTextTest, TextIsNumericOnlyWithDigitsSignsAndPoints) {
    EXPECT_EQ(isNumericText(4, "12.5"), 1);
    EXPECT_EQ(isNumericText(5, "-1e+5"), 0);
    EXPECT_EQ(isNumericText(3, "+.-"), 1);
    EXPECT_EQ(isNumericText(0, ""), 0);
    float offset = 0, gap = 0;
    EXPECT_EQ(alignNumericLines("12.5", 4, 1, 1.0f, offset, gap), 0);
    const std::string mixed = "12.5\nA\n3";
    EXPECT_EQ(alignNumericLines(mixed.c_str(), int(mixed.size()), 2, 1.0f, offset, gap), 1);
    float dot = 0, reference = 0, before = 0;
    qltxsz(".", 1, 1.0f, dot);
    qltxsz("12.5", 4, 1.0f, reference);
    qltxsz("12.", 3, 1.0f, before);
    EXPECT_FLOAT_EQ(gap, 2 * dot);
    EXPECT_FLOAT_EQ(offset, before - reference / 2);
}

}  // namespace
