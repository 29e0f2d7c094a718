// Symbols measured on what the device receives: the 72 built-in symbols, the classic
// components, user symbol files (filled and open polygons, widths, errors, redefinitions)
// and the once-per-run reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Draws symbols at the page point (10, 10) with qlpsym and compares the strokes (device calls 1
// and 2) and filled polygons (call 7) that a RecordingDevice collects. With S equal to 1, expected
// coordinates are simply 10 plus the symbol's own offsets. Tests of user symbols first write a
// definition file into the scratch directory and name it with krtSetSymbolFile; it is read when a
// symbol is next drawn, so messages are captured around qlpsym and not around the setter. A device
// used for several symbols must be cleared between them, or the counts would add up.
class SymbolsTest : public KernelTest {
protected:
    // A 20 x 20 page; text style 1 is 1/1.2 high, so the symbol size S is 1.
    void SetUp() override {
        KernelTest::SetUp();
        startQuietPlot();
        krtSetpag(20, 20, 0, 0);
        krtSettxt(1, 1.0f / 1.2f);
    }
    // Writes to the same symbols.def on each call, so a second call in one test replaces the first
    // file. The check is an EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    std::string writeSymbols(const std::vector<tools::SymbolDefinition>& symbols) {
        const std::string path = dir.file("symbols.def");
        EXPECT_TRUE(tools::writeTextFile(path, tools::buildSymbolFile(symbols)));
        return path;
    }
    static std::vector<std::pair<float, float>> points(const DeviceCall& call) {
        std::vector<std::pair<float, float>> result;
        for (size_t k = 0; k < call.x.size(); ++k) result.push_back({call.x[k], call.y[k]});
        return result;
    }
    // Order and direction count: a stroke with the same ends drawn backwards fails. The ASSERT on
    // the size protects the indexing below, but it leaves only this helper, and the calling test
    // goes on.
    static void expectPoints(const DeviceCall& call, const std::vector<std::pair<float, float>>& expected) {
        ASSERT_EQ(call.x.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(call.x[k], expected[k].first, 1e-5) << k;
            EXPECT_NEAR(call.y[k], expected[k].second, 1e-5) << k;
        }
    }
    testsupport::ScratchDir dir;
};

TEST_F(SymbolsTest, EveryBuiltInSymbolDrawsAroundItsPoint) {
    for (int n = 1; n <= 72; ++n) {
        SCOPED_TRACE("symbol " + std::to_string(n));
        // A new device for each number, so the calls checked below belong to one symbol.
        RecordingDevice device;
        qlpsym(10, 10, n, 1);
        const auto calls = device.ofOps({1, 2, 7});
        ASSERT_FALSE(calls.empty());
        // Largest distance from the centre along either axis, not the radius: a point at (10.3,
        // 9.7) gives 0.3. It is a double because std::max over a braced list needs one type, and
        // subtracting 10.0 makes the other two doubles.
        double extent = 0;
        for (const DeviceCall& call : calls)
            for (size_t k = 0; k < call.x.size(); ++k)
                extent = std::max({extent, std::fabs(call.x[k] - 10.0), std::fabs(call.y[k] - 10.0)});
        // The widest parts are the rounded bar of 52 and 53 (1.2 S) and the pinwheel.
        EXPECT_LE(extent, 1.2 + 1e-4);
        // The lower bound catches a symbol that makes calls but collapses onto its centre.
        EXPECT_GT(extent, 0.1);
    }
}

TEST_F(SymbolsTest, TheClassicComponentsAreDrawnAsGiven) {
    RecordingDevice device;
    qlpsym(10, 10, 1, 1);  // component 1: plus
    auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 2u);
    expectPoints(strokes[0], {{10, 10.3f}, {10, 9.7f}});
    expectPoints(strokes[1], {{9.7f, 10}, {10.3f, 10}});

    device.clear();
    qlpsym(10, 10, 2, 1);  // component 2: x
    strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 2u);
    expectPoints(strokes[0], {{9.7f, 10.3f}, {10.3f, 9.7f}});
    expectPoints(strokes[1], {{9.7f, 9.7f}, {10.3f, 10.3f}});

    device.clear();
    qlpsym(10, 10, 17, 1);  // -1 (circle of radius S/4, 20 segments), 13 (open-centre cross)
    strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 5u);
    // Twenty segments need 21 points, the last one back at the start.
    ASSERT_EQ(strokes[0].count, 21);
    EXPECT_NEAR(strokes[0].x[0], 10.25f, 1e-5);
    // The polyline is a little shorter than the true circle: 20 chords of 2 * 0.25 * sin(9
    // degrees) make 1.564 against 1.571, which the tolerance of 0.01 allows.
    EXPECT_NEAR(strokes[0].length(), 2 * M_PI * 0.25, 0.01);
    // The four arms run from 0.25 to 0.5 off the centre, so they begin on the circle and leave its
    // inside empty.
    expectPoints(strokes[1], {{9.5f, 10}, {9.75f, 10}});
    expectPoints(strokes[2], {{10.25f, 10}, {10.5f, 10}});
    expectPoints(strokes[3], {{10, 10.5f}, {10, 10.25f}});
    expectPoints(strokes[4], {{10, 9.75f}, {10, 9.5f}});

    device.clear();
    qlpsym(10, 10, 50, 1);  // 31 (diamond), then -6 fills it
    strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 1u);
    expectPoints(strokes[0], {{10, 10.5f}, {9.7f, 10}, {10, 9.5f}, {10.3f, 10}, {10, 10.5f}});
    const auto fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 1u);
    // The diamond's diagonals are 1.0 and 0.6, so its area is 1.0 * 0.6 / 2 = 0.3. The absolute
    // value leaves the winding out of this check.
    EXPECT_NEAR(std::fabs(fills[0].signedArea()), 0.3, 1e-5);
}

TEST_F(SymbolsTest, DiscsSectorsAndHalfCircles) {
    RecordingDevice device;
    qlpsym(10, 10, 22, 1);  // -2: a disc of radius S/4 in nseg = 20 steps, closed
    auto fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].count, 22);
    // The area of the 20-sided polygon, 10 * 0.0625 * sin(18 degrees) = 0.1931, not of the circle,
    // 0.1963: the difference is far above the tolerance. The positive sign also fixes the winding
    // as counterclockwise.
    EXPECT_NEAR(fills[0].signedArea(), M_PI * 0.0625 * std::sin(2 * M_PI / 20) * 20 / (2 * M_PI), 1e-4);

    device.clear();
    qlpsym(10, 10, 59, 1);  // -10: the quarter sector 0..90 with its centre
    fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].x[0], 10, 1e-6);
    EXPECT_NEAR(fills[0].y[0], 10, 1e-6);
    // A step is 360 / 20 = 18 degrees, so a quarter takes 5 steps and 6 arc vertices. They hold
    // indices 1 to 6 after the centre, which makes index 6 the end of the arc at 90 degrees.
    EXPECT_EQ(fills[0].count, 8) << "centre, 6 arc vertices, closing vertex";
    EXPECT_NEAR(fills[0].x[6], 10, 1e-5);
    EXPECT_NEAR(fills[0].y[6], 10.25f, 1e-5);

    device.clear();
    qlpsym(10, 10, 48, 1);  // -7: sectors 135..225 and 45..-45 (walking down)
    fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 2u);
    // Index 1 is the first arc vertex, at 45 degrees, and count - 2 the last one, at -45 degrees,
    // just before the closing vertex. The two together with the negative area pin down the
    // direction of the walk.
    EXPECT_NEAR(fills[1].x[1], 10 + 0.25f * std::cos(M_PI / 4), 1e-5);
    EXPECT_NEAR(fills[1].y[fills[1].count - 2], 10 - 0.25f * std::sin(M_PI / 4), 1e-5);
    EXPECT_LT(fills[1].signedArea(), 0) << "clockwise";

    device.clear();
    qlpsym(10, 10, 52, 1);  // 39 and -9: the long rounded bar's sides and ends
    const auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_EQ(strokes[2].count, 11) << "nseg / 2 + 1 points";
    // Index 5 is the middle of the 11 points and so the tip of the rounded end: 0.9 to the end's
    // centre plus its radius 0.3 gives the reach of 1.2.
    EXPECT_NEAR(strokes[2].x[5], 10 - 0.9f - 0.3f, 1e-5);
    EXPECT_NEAR(strokes[3].x[5], 10 + 0.9f + 0.3f, 1e-5);

    device.clear();
    qlpsym(10, 10, 71, 1);  // -14: four filled pinwheel blades, their outlines, the circle
    EXPECT_EQ(device.ofOps({7}).size(), 4u);
    EXPECT_EQ(device.ofOps({1, 2}).size(), 5u);
}

TEST_F(SymbolsTest, UserSymbolsReplaceAndExtendTheBuiltInOnes) {
    const std::vector<std::pair<float, float>> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // Symbol 5 is defined twice, first as an x and last as a plus, and 103 puts an illegal
    // component before a legal one. Symbols 100 and 101 share their points and differ only in
    // being filled.
    std::vector<tools::SymbolDefinition> symbols = {
        {5, {2}, {}, false, "", -1},
        {100, {}, square, true, "", -1},
        {101, {}, square, false, "", -1},
        {102, {1}, {}, false, "WIDTH=0.02", -1},
        {103, {57, 1}, {}, false, "", -1},
        {5, {1}, {}, false, "", -1},
    };
    krtSetSymbolFile(writeSymbols(symbols).c_str(), 1);
    RecordingDevice device;
    // Drawing 100 reads the whole file, so the complaint about 103's component appears here.
    // Comparing the full list also shows that defining 5 again is accepted without a message.
    const auto errors = stderrLines([] { qlpsym(10, 10, 100, 1); });
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "readSymbols: Illegal component `57'. Valid componets are 1-56 and -16 to -1."}));
    auto fills = device.ofOps({7});
    ASSERT_EQ(fills.size(), 1u);
    // Unlike the built-in discs and sectors, a user polygon reaches the device without a closing
    // vertex.
    EXPECT_EQ(fills[0].count, 4);
    EXPECT_NEAR(fills[0].signedArea(), 1.0, 1e-5);
    EXPECT_TRUE(device.ofOps({1, 2}).empty());

    device.clear();
    qlpsym(10, 10, 101, 1);  // the same points open: three sides
    auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].count, 4);
    EXPECT_NEAR(strokes[0].length(), 3.0, 1e-5);

    device.clear();
    qlpsym(10, 10, 102, 1);  // the width reaches the device with the symbol's strokes
    strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_FLOAT_EQ(strokes[0].lineWidth, 0.02f);
    EXPECT_FLOAT_EQ(strokes[1].lineWidth, 0.02f);
    EXPECT_EQ(krtGetLineWidth(), 0.0f) << "and does not outlast the symbol";

    device.clear();
    qlpsym(10, 10, 103, 1);  // the illegal component draws nothing, the plus does
    EXPECT_EQ(device.ofOps({1, 2}).size(), 2u);

    device.clear();
    qlpsym(10, 10, 5, 1);  // the later definition of 5 wins: a plus, not an x
    strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 2u);
    // The first stroke is enough to tell them apart: an x would start at (9.7, 10.3).
    expectPoints(strokes[0], {{10, 10.3f}, {10, 9.7f}});
}

TEST_F(SymbolsTest, FatalErrorsOfTheFileKeepWhatWasReadBefore) {
    struct Case {
        std::string text;
        std::string message;
    };
    // An entry gives the symbol number, the component count, the point count and then the data:
    // "104 1 0 1" is symbol 104 with one component, number 1, and no points. In the last case 105
    // promises one component and two points, but the text ends after the first coordinate.
    const Case cases[] = {
        {"# a\n104 1 0 1\n1001 0 0\n104 1 0 2\n", "readSymbols: Illegal symbol number 1001.  Must be 1 to 1000"},
        {"104 1 0 1\n105 -2 0\n", "readSymbols: Illegal component count -2 for symbol 105."},
        {"104 1 0 1\n105 0 -20000\n", "readSymbols: Illegal point count -20000 for symbol 105."},
        {"104 1 0 1\n105 1 2 1 0.5\n", "readSymbols: Symbol 105 is cut short by the end of the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from a reset run state and then repeats the plot settings of SetUp. The
        // file bad.def is overwritten each time.
        krtResetRunState();
        startQuietPlot();
        krtSetpag(20, 20, 0, 0);
        krtSettxt(1, 1.0f / 1.2f);
        const std::string path = dir.file("bad.def");
        ASSERT_TRUE(tools::writeTextFile(path, c.text));
        krtSetSymbolFile(path.c_str(), 1);
        RecordingDevice device;
        const auto errors = stderrLines([] {
            qlpsym(10, 10, 104, 1);
            qlpsym(10, 10, 105, 1);
        });
        // Only the first line is compared, since drawing 105, which was never completed, may add a
        // message of its own.
        ASSERT_GE(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
        EXPECT_EQ(device.ofOps({1, 2}).size(), 2u) << "symbol 104 (a plus) is kept";
    }
    // An unopenable file is reported only when asked.
    krtSetSymbolFile(dir.file("none.def").c_str(), 0);
    // Symbol 1 is built in, yet drawing it still consults the user file, because a user definition
    // may replace it. That makes it enough to trigger the open.
    EXPECT_TRUE(stderrLines([] { qlpsym(10, 10, 1, 1); }).empty());
    krtSetSymbolFile(dir.file("none.def").c_str(), 1);
    const auto errors = stderrLines([] { qlpsym(10, 10, 1, 1); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "readSymbols: Unable to open symbol file " + dir.file("none.def") +
                             ": No such file or directory.");
    // A pipe is said by that line alone, with what it is.
    ASSERT_EQ(mkfifo(dir.file("pipe.def").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a kernel
    // that did not look at the file type first would hang the test.
    krtSetSymbolFile(dir.file("pipe.def").c_str(), 1);
    EXPECT_EQ(stderrLines([] { qlpsym(10, 10, 1, 1); }),
              (std::vector<std::string>{"readSymbols: Unable to open symbol file " + dir.file("pipe.def") +
                                        ": it is a pipe, not a regular file."}));
}

// With the program's hook, a file that cannot be opened and a fatal error in one are told to
// the hook alone, with the file's name and why: the kernel's own line is left out, so that
// the program says the file once.
TEST_F(SymbolsTest, WithAHookAFileThatFailsIsToldToTheHookAlone) {
    // Static because the hook is a plain function pointer: a lambda converts to one only without
    // captures, and a static local can be used without capturing it.
    static std::vector<std::pair<std::string, std::string>> told;
    struct HookInstalled {
        HookInstalled() {
            krtSetSymbolErrorHook([](const char* path, const char* reason) { told.push_back({path, reason}); });
        }
        // Removing the hook in a destructor covers an ASSERT that returns early; a hook left
        // installed would take the messages that other tests expect on stderr.
        ~HookInstalled() { krtSetSymbolErrorHook(nullptr); }
    } hook;
    ASSERT_EQ(mkfifo(dir.file("pipe.def").c_str(), 0600), 0);
    ASSERT_TRUE(tools::writeTextFile(dir.file("bad.def"), "104 1 0 1\n105 -2 0\n"));
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("none.def"), "No such file or directory"},
        {dir.file("pipe.def"), "it is a pipe, not a regular file"},
        {dir.file("bad.def"), "illegal component count -2 for symbol 105"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        told.clear();
        krtSetSymbolFile(path.c_str(), 1);
        EXPECT_EQ(stderrLines([] { qlpsym(10, 10, 1, 1); }), std::vector<std::string>{});
        // Exactly one call for each file, and the reason comes bare, without the "readSymbols:"
        // prefix or the final full stop of the kernel's own line.
        EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{{path, reason}}));
    }
    // A file not to be reported stays unsaid.
    told.clear();
    krtSetSymbolFile(dir.file("none.def").c_str(), 0);
    qlpsym(10, 10, 1, 1);
    EXPECT_TRUE(told.empty());
}

TEST_F(SymbolsTest, UnknownSymbolsAreReportedOnceAndDrawNothing) {
    RecordingDevice device;
    const auto errors = stderrLines([] {
        // Six calls give two lines: 0, -4 and 1001 are outside the range and share one message,
        // while 73 is within the range but undefined and gets its own, once.
        for (int n : {0, 73, 0, 73, -4, 1001}) qlpsym(10, 10, n, 1);
    });
    EXPECT_EQ(errors, (std::vector<std::string>{"Legal user-defined symbol range is 1 to 1000.",
                                                "Symbol 73 is not defined."}));
    EXPECT_TRUE(device.ofOps({1, 2, 7}).empty());
}

TEST_F(SymbolsTest, AUserSymbolGivesAtMostTheCallersCapacity) {
    tools::SymbolDefinition big{106, {}, {}, false, "", -1};
    // A zigzag of 150 points, 50 more than the arrays below can hold.
    for (int k = 0; k < 150; ++k) big.points.push_back({float(k % 2) * 0.1f, float(k) * 0.001f});
    krtSetSymbolFile(writeSymbols({big}).c_str(), 1);
    // Status starts at -1 so that the 0 expected below must come from the call. Truncating the
    // points counts as success, not as an error.
    int components[4], componentCount = 0, pointCount = 0, status = -1;
    float x[100], y[100], width = 0;
    getUserSymbol(106, componentCount, 4, components, pointCount, 100, x, y, width, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pointCount, 100);
    RecordingDevice device;
    qlpsym(10, 10, 106, 1);
    const auto strokes = device.ofOps({1, 2});
    ASSERT_EQ(strokes.size(), 1u);
    // The drawing path cuts at 100 points too, so the stroke ends early instead of being dropped.
    EXPECT_EQ(strokes[0].count, 100);
}

}  // namespace
