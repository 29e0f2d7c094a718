// The plot file: one tiny plot compared word for word with what the format says it must be,
// then the writer's rules read back through the record decoder of tests/support.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/plot_file_reader.h"
#include "support/scratch_dir.h"

using namespace krttest;
using testsupport::PlotFile;
using testsupport::plotRealWord;

namespace {

// The 73 default pens (pen, R, G, B, colour index), as the device interface tables them.
const std::vector<std::vector<int>> kDefaultPens = {
    {0, 0, 0, 0, 0},        {1, 255, 255, 255, 1},  {2, 0, 255, 0, 2},      {3, 0, 0, 255, 3},
    {4, 255, 0, 0, 4},      {5, 135, 85, 60, 5},    {6, 255, 0, 255, 6},    {7, 255, 255, 0, 7},
    {8, 255, 135, 0, 8},    {9, 53, 3, 77, 256},    {10, 81, 3, 117, 244},  {11, 107, 3, 157, 250},
    {12, 127, 3, 185, 243}, {13, 151, 5, 221, 255}, {14, 163, 7, 238, 249}, {15, 173, 7, 253, 254},
    {16, 162, 9, 253, 242}, {17, 151, 9, 253, 248}, {18, 136, 9, 253, 239}, {19, 117, 11, 253, 143},
    {20, 97, 13, 253, 144}, {21, 62, 11, 255, 138}, {22, 27, 8, 255, 137},  {23, 25, 29, 255, 236},
    {24, 23, 50, 255, 233}, {25, 20, 70, 255, 131}, {26, 18, 91, 255, 227}, {27, 16, 111, 255, 125},
    {28, 14, 132, 255, 228}, {29, 11, 152, 254, 229}, {30, 9, 173, 254, 222}, {31, 7, 193, 254, 107},
    {32, 5, 214, 254, 108}, {33, 2, 234, 254, 102}, {34, 0, 254, 254, 96},  {35, 1, 241, 218, 217},
    {36, 1, 229, 182, 95},  {37, 1, 216, 146, 210}, {38, 1, 203, 109, 212}, {39, 1, 191, 73, 213},
    {40, 1, 178, 37, 89},   {41, 38, 171, 1, 90},   {42, 57, 182, 1, 83},   {43, 74, 193, 1, 84},
    {44, 92, 203, 1, 205},  {45, 110, 214, 1, 204}, {46, 128, 224, 1, 203}, {47, 145, 234, 1, 77},
    {48, 163, 245, 1, 78},  {49, 180, 255, 1, 79},  {50, 218, 255, 1, 71},  {51, 255, 255, 1, 72},
    {52, 252, 245, 1, 73},  {53, 249, 235, 1, 66},  {54, 245, 225, 1, 197}, {55, 242, 215, 1, 61},
    {56, 243, 204, 1, 59},  {57, 244, 193, 1, 60},  {58, 244, 181, 1, 55},  {59, 245, 170, 1, 54},
    {60, 246, 159, 1, 191}, {61, 246, 147, 1, 53},  {62, 246, 136, 1, 192}, {63, 247, 120, 1, 193},
    {64, 248, 104, 1, 48},  {65, 249, 88, 1, 47},   {66, 249, 72, 1, 42},   {67, 249, 47, 1, 185},
    {68, 253, 1, 1, 186},   {69, 233, 1, 1, 187},   {70, 213, 1, 1, 188},   {71, 193, 1, 1, 189},
    {72, 173, 1, 1, 190}};

class PlotFileTest : public KernelTest {
protected:
    void TearDown() override {
        if (stream_) std::fclose(stream_);
        unsetenv("DERADERU");
        KernelTest::TearDown();
    }

    // Opens the plot file in the scratch directory and hands it to the kernel.
    void openPlot(const std::string& name = "plot.bin") {
        path_ = scratch_.file(name);
        stream_ = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(stream_, nullptr);
        krtSetPlotFile(stream_);
    }
    // Closes the stream and decodes the file.
    PlotFile closePlot() {
        std::fclose(stream_);
        stream_ = nullptr;
        return testsupport::readPlotFile(path_);
    }
    long sizeOnDisk() const {
        struct stat status {};
        return stat(path_.c_str(), &status) == 0 ? long(status.st_size) : -1;
    }

    // BGNPLT, a 10-inch page and window, a 2 x 2 grid over 0..1, NULMAP.
    static void startUnitMap() {
        MapFrame frame;
        frame.xmax = frame.ymax = 1;
        startMap(frame);
    }
    static void drawLine(float x1, float y1, float x2, float y2, int type) {
        float x[2] = {x1, x2}, y[2] = {y1, y2};
        int count = 2;
        maplne(x, y, count, type);
    }

    testsupport::ScratchDir scratch_;
    std::string path_;
    std::FILE* stream_ = nullptr;
};

// Opcodes in the order of the items, for readable failures.
std::string opcodeText(const PlotFile& plot) {
    std::string text;
    for (int opcode : plot.opcodes()) text += std::to_string(opcode) + " ";
    return text;
}

// The header's opcodes: 73 pen colours, page, pen, width.
std::vector<int> headerOpcodes() {
    std::vector<int> opcodes(73, 10);
    opcodes.insert(opcodes.end(), {6, 4, 12});
    return opcodes;
}

TEST_F(PlotFileTest, TinyPlotMatchesTheFormatWordForWord) {
    openPlot();
    startUnitMap();
    drawLine(0.25f, 0.5f, 0.75f, 0.25f, 1);
    endplt();
    std::fclose(stream_);
    stream_ = nullptr;

    // Each item: an opcode record (4, opcode, 4) and a payload record (length, payload, length).
    std::vector<uint32_t> expected;
    auto item = [&](int opcode, const std::vector<uint32_t>& payload) {
        const uint32_t length = uint32_t(payload.size() * 4);
        expected.insert(expected.end(), {4, uint32_t(opcode), 4, length});
        expected.insert(expected.end(), payload.begin(), payload.end());
        expected.push_back(length);
    };
    for (const std::vector<int>& pen : kDefaultPens)
        item(10, {uint32_t(pen[0]), uint32_t(pen[1]), uint32_t(pen[2]), uint32_t(pen[3]),
                  uint32_t(pen[4])});
    item(6, {plotRealWord(0), plotRealWord(10), plotRealWord(0), plotRealWord(10)});
    item(4, {1});
    item(12, {plotRealWord(0)});
    // The grid's 0..1 fills the 10-inch window: (0.25, 0.5) is at (2.5, 5), (0.75, 0.25) at
    // (7.5, 2.5) inches.
    item(1, {2, plotRealWord(2.5f), plotRealWord(5.0f), plotRealWord(7.5f), plotRealWord(2.5f)});
    item(3, {plotRealWord(0), plotRealWord(0)});

    const std::vector<uint32_t> words = testsupport::readPlotWords(path_);
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(words[i], expected[i]) << "word " << i;
    struct stat status {};
    ASSERT_EQ(stat(path_.c_str(), &status), 0);
    EXPECT_EQ(size_t(status.st_size), expected.size() * 4) << "no partial word at the end";
}

TEST_F(PlotFileTest, APlotThatDrawsNothingWritesNothing) {
    openPlot();
    startUnitMap();
    float px = 0, py = 0;
    krtClcpwn(0.5f, 0.5f, px, py);
    endplt();
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok()) << plot.error;
    EXPECT_TRUE(plot.items.empty()) << opcodeText(plot);
    EXPECT_EQ(sizeOnDisk(), 0);
}

TEST_F(PlotFileTest, EachFrameStartsWithAFullHeader) {
    openPlot();
    startUnitMap();
    drawLine(0, 0, 0.5f, 0.5f, 1);
    krtQliplt(0, 0, 7);  // end the frame
    qlbplt();            // and begin the next
    drawLine(0.5f, 0.5f, 1, 0, 1);
    endplt();
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok()) << plot.error;

    std::vector<int> expected = headerOpcodes();
    expected.insert(expected.end(), {1, 3});
    const std::vector<int> frame = expected;
    expected.insert(expected.end(), frame.begin(), frame.end());
    ASSERT_EQ(plot.opcodes(), expected) << opcodeText(plot);
    // Frame end: drawn maximum 5 inches plus the 12-inch margin, plus 8; plot end (0, 0).
    const auto& frameEnd = plot.items[77];
    EXPECT_FLOAT_EQ(frameEnd.real(0), 5.0f + 12 + 8);
    EXPECT_FLOAT_EQ(frameEnd.real(1), 0.0f);
    const auto& plotEnd = plot.items.back();
    EXPECT_EQ(plotEnd.real(0), 0.0f);
    EXPECT_EQ(plotEnd.real(1), 0.0f);
}

TEST_F(PlotFileTest, BoldAndRegularPolylinesWriteOnlyTheRecordsThatChanged) {
    openPlot();
    startUnitMap();
    krtSetpen(5, 6);
    drawLine(0, 0, 1, 1, 1);  // pen 5 first
    drawLine(0, 1, 1, 0, 1);  // no pen record: the pen is still 5
    drawLine(0, 0, 1, 0, 2);  // bold pen 6, and width 0.03 as none is set
    drawLine(0, 1, 1, 1, 2);  // width 0.03 again, every time
    krtSetlwd(0.5f);
    drawLine(0, 0.5f, 1, 0.5f, 2);  // the width set
    krtSetlwd(0.25f);
    drawLine(0, 0.5f, 1, 0.5f, 1);  // regular pen, new width
    krtQlipltWidth(0.75f);          // the device's own width item
    endplt();
    const PlotFile plot = closePlot();
    ASSERT_TRUE(plot.ok()) << plot.error;

    std::vector<int> expected = headerOpcodes();
    expected.insert(expected.end(), {4, 1, 1, 4, 12, 7, 12, 7, 12, 7, 4, 12, 1, 13, 3});
    ASSERT_EQ(plot.opcodes(), expected) << opcodeText(plot);
    const size_t body = headerOpcodes().size();
    EXPECT_EQ(plot.items[body].integer(0), 5);
    EXPECT_EQ(plot.items[body + 3].integer(0), 6);
    EXPECT_FLOAT_EQ(plot.items[body + 4].real(0), 0.03f);
    EXPECT_FLOAT_EQ(plot.items[body + 6].real(0), 0.03f);
    EXPECT_FLOAT_EQ(plot.items[body + 8].real(0), 0.5f);
    EXPECT_EQ(plot.items[body + 10].integer(0), 5);
    EXPECT_FLOAT_EQ(plot.items[body + 11].real(0), 0.25f);
    EXPECT_FLOAT_EQ(plot.items[body + 13].real(0), 0.75f);
    // Polyline items carry their points in inches.
    EXPECT_EQ(plot.items[body + 1].xs(), (std::vector<float>{0, 10}));
    EXPECT_EQ(plot.items[body + 1].ys(), (std::vector<float>{0, 10}));
}

TEST_F(PlotFileTest, NobufferPutsEveryRecordInTheFileAtOnce) {
    setenv("DERADERU", "console nobuffer poly", 1);
    openPlot();
    startUnitMap();
    drawLine(0, 0, 1, 1, 1);
    drawLine(1, 1, 0, 0.5f, 1);
    // Before ENDPLT and without any flush, both polylines are in the file.
    const PlotFile plot = testsupport::readPlotFile(path_);
    ASSERT_TRUE(plot.ok()) << plot.error;
    std::vector<int> expected = headerOpcodes();
    expected.insert(expected.end(), {1, 1});
    EXPECT_EQ(plot.opcodes(), expected) << opcodeText(plot);
    endplt();
}

TEST_F(PlotFileTest, AFullDiscIsReportedOnceAndTheRunGoesOn) {
    for (const char* debug : {"", "nobuffer"}) {
        SCOPED_TRACE(std::string("DERADERU=") + debug);
        krtResetRunState();
        setenv("DERADERU", debug, 1);
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        krtSetPlotFile(full);
        const auto err = stderrLines([] {
            startUnitMap();
            for (int i = 0; i < 200; ++i) drawLine(0, 0, 1, float(i) / 200, 1);
            endplt();
            startUnitMap();
            drawLine(0, 0, 1, 1, 1);
            endplt();
        });
        std::fclose(full);
        ASSERT_EQ(err.size(), 1u) << joined(err);
        EXPECT_EQ(err[0], "Plot file write failed: No space left on device");
        EXPECT_EQ(gKrtRunState.plotFile, nullptr);
        EXPECT_FALSE(krtIsSet(gKrtFrameState.disabled));
        EXPECT_EQ(gKrtCallStats.completedCalls[kRoutineMaplne], 1) << "the second plot ran";
    }
}

}  // namespace
