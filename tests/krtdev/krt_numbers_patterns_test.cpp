// Number texts for axis labels, and the tiled fill pattern definitions: built-in entries,
// their circles, user pattern files and the once-only reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "krt_test_support.h"
#include "support/scratch_dir.h"
#include "tools/lib/datafile_writer.h"
#include "tools/lib/kernel_file_writer.h"

using namespace krttest;

namespace {

// ---------------------------------------------------------------------------- number texts
TEST(NumberTexts, DigitStringsDecimalsAndSteps) {
    // The decimals code picks the form: 1 or more fixes the digits after the point, 0 keeps a bare
    // point (7 gives "7."), -1 drops the point, and -2 takes as many digits as the value needs, so
    // 2.5 gives "2.5" and 3 gives "3".
    struct Case {
        float value;
        int decimals;
        int capacity;
        const char* text;  // "" with length 0: does not fit
    };
    // Rounding may carry into a new digit (999.96 to one decimal is "1000.0"), and a negative
    // value that rounds to zero loses its sign (-0.05 gives "0.0"). The capacity counts sign and
    // point: "123.45" needs 6 characters, so 5 refuse it, while "-12" exactly fills 3.
    const Case cases[] = {
        {12.345f, 2, 20, "12.35"}, {-2.5f, 1, 20, "-2.5"}, {-0.05f, 1, 20, "0.0"},  {0.004f, 2, 20, "0.00"},
        {0.0f, -1, 20, "0"},       {0.0f, 2, 20, "0.00"},  {2.5f, -2, 20, "2.5"},   {3.0f, -2, 20, "3"},
        {0.05f, -2, 20, "0.05"},   {999.96f, 1, 20, "1000.0"}, {7.0f, 0, 20, "7."}, {0.25f, 3, 20, "0.250"},
        {123.45f, 2, 5, ""},       {0.0f, 4, 5, ""},       {-12.0f, -1, 3, "-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.decimals));
        char text[32];
        int length = -1;
        qldgts(c.value, c.decimals, text, c.capacity, length);
        // The length starts at -1 and is clamped here, because a negative one converted to size_t
        // would ask for a huge string.
        EXPECT_EQ(std::string(text, size_t(std::max(length, 0))), c.text);
    }
    // The expected -1 for a whole number is the same code that makes qldgts leave out the point,
    // so a result here can be handed on as its decimals argument.
    const struct {
        float value;
        int mode, decimals;
    } decimals[] = {{1234567.0f, 3, -1}, {123456.0f, 3, -1}, {2.5f, 1, 1},  {3.0f, 1, -1},
                    {0.05f, 1, 2},       {123.456f, 1, 3},   {0.0f, 1, -1}, {1234567.0f, 4, -1},
                    {1.2345678f, 4, 6}};
    for (const auto& c : decimals) {
        // 99 is no expected answer, so a call that leaves n untouched fails the check.
        int n = 99;
        qlcdcp(c.value, c.mode, n);
        EXPECT_EQ(n, c.decimals) << c.value << " mode " << c.mode;
    }
    // The results are 1, 5 or 20 steps, not the nearest multiple that reaches the target: 0.7 by
    // 0.25 would be reached by 3 steps (0.75) but gives 5 steps, 1.25, and 11 by 1 gives 20.
    const struct {
        float target, step, result;
    } steps[] = {{0.7f, 0.25f, 1.25f}, {0.2f, 0.25f, 0.25f}, {3, 1, 5}, {11, 1, 20}, {0.3f, 0.1f, 0.5f}};
    for (const auto& c : steps) {
        float result = 0;
        qlthin(c.target, c.step, result);
        EXPECT_NEAR(result, c.result, 1e-5) << c.target << " by " << c.step;
    }
}

// A value that is not finite (an axis over a model whose extents hold an infinity) has no
// digits and no decimals: asked for them, the routines answer at once.
TEST(NumberTexts, AValueThatIsNotFiniteHasNoDigits) {
    for (float value : {INFINITY, -INFINITY, NAN}) {
        for (int decimals : {-2, -1, 2}) {
            char text[32];
            int length = -1;
            qldgts(value, decimals, text, 20, length);
            // Length 0 is also the answer for a text that does not fit, so a caller cannot tell
            // the two cases apart by the length.
            EXPECT_EQ(length, 0) << value << " with " << decimals;
        }
        int n = 99;
        qlcdcp(value, 1, n);
        EXPECT_EQ(n, -1) << value;
    }
}

// ---------------------------------------------------------------------------- patterns
struct Definition {
    // Parallel arrays: point k is (x[k], y[k]), and neighbouring points with the same id belong to
    // one stroke or ring.
    std::vector<float> x, y;
    std::vector<int> ids;
    int n = 0, status = 0;
    float w = 0, h = 0;
};

// The buffers hold 10000 points whatever max says, so max can be lowered to play a caller with
// little room but must not be raised above 10000.
Definition definition(int pattern, int max = 10000) {
    Definition d;
    d.x.resize(10000);
    d.y.resize(10000);
    d.ids.resize(10000);
    usrpat(pattern, d.x.data(), d.y.data(), d.ids.data(), max, d.n, d.w, d.h, d.status);
    // Trimming to n lets tests compare whole vectors and use back(). After a failure the arrays
    // keep their full 10000 elements, so check the status before reading them.
    if (d.status == 0) {
        d.x.resize(size_t(d.n));
        d.y.resize(size_t(d.n));
        d.ids.resize(size_t(d.n));
    }
    return d;
}

class PatternsTest : public KernelTest {};

TEST_F(PatternsTest, EveryBuiltInEntryHasItsCountsAndTile) {
    struct Entry {
        // Counts the stroke points alone; the points of the circles come on top and are worked out
        // from the last two fields.
        int number, points;
        float w, h;
        int circles;
        bool filled;
    };
    const Entry entries[] = {
        {7, 176, 15, 15, 0, false},  {8, 162, 6.6f, 4.5f, 0, false},    {9, 14, 2.5f, 2.5f, 0, false},
        {10, 8, 2.5f, 2.5f, 0, false}, {11, 11, 2.5f, 1.25f, 0, false}, {12, 8, 5, 2.5f, 0, false},
        {13, 13, 5, 2.5f, 0, false}, {14, 10, 4.285f, 2.64f, 0, false}, {15, 101, 5, 2.5f, 0, false},
        {16, 52, 5, 2.5f, 0, false}, {17, 26, 5, 2.5f, 0, false},      {18, 29, 5, 2.5f, 0, false},
        {19, 132, 20, 10, 0, false}, {20, 12, 1, 1, 0, false},         {21, 16, 1, 1, 0, false},
        {22, 16, 4, 4, 0, false},    {23, 16, 4, 4, 0, false},         {24, 13, 6, 3, 0, false},
        {25, 18, 6, 3, 0, false},    {26, 10, 4.14f, 2.645f, 0, false}, {27, 279, 6.4225f, 3.2f, 0, false},
        {28, 18, 6, 4.5f, 0, false}, {29, 20, 6, 3, 0, false},         {30, 16, 4, 4, 0, false},
        {31, 12, 3.25f, 3.75f, 0, false}, {32, 0, 2, 2, 4, true},      {33, 10, 5, 3, 10, true},
        {34, 5, 5, 3, 13, true},     {35, 10, 5, 3, 11, true},         {36, 8, 4, 3, 10, true},
        {37, 18, 5, 3, 8, true},     {38, 13, 5, 3, 11, true},         {39, 18, 5, 3, 9, true},
        {40, 0, 3, 1.5f, 2, false},  {41, 8, 3, 2.75f, 2, false},      {42, 220, 4.14f, 2.42f, 0, false},
        {43, 0, 1, 1, 2, false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE("pattern " + std::to_string(e.number));
        const Definition d = definition(e.number);
        ASSERT_EQ(d.status, 0);
        // A filled circle has 21 + 11 + 6 = 38 points, an open one 21. Pattern 33 thus has 10 + 10
        // * 38 = 390 points, and pattern 40 has 0 + 2 * 21 = 42.
        EXPECT_EQ(d.n, e.points + e.circles * (e.filled ? 38 : 21));
        EXPECT_EQ(d.w, e.w);
        EXPECT_EQ(d.h, e.h);
        // The entry's strokes are numbered from 1 and stay inside the tile; circle rings are
        // numbered from 0.
        for (int k = 0; k < e.points; ++k) {
            EXPECT_GE(d.ids[size_t(k)], 1);
            EXPECT_GE(d.x[size_t(k)], -1e-4f);
            EXPECT_LE(d.x[size_t(k)], e.w + 1e-4f);
            EXPECT_GE(d.y[size_t(k)], -1e-4f);
            EXPECT_LE(d.y[size_t(k)], e.h + 1e-4f);
        }
        // Circles follow the strokes, so the first ring starts at index e.points. Its numbering
        // starts afresh, which means an id can occur both in a stroke and in a ring.
        if (e.circles > 0) {
            EXPECT_EQ(d.ids[size_t(e.points)], 0);
        }
        if (e.filled) {
            // Pattern 32 has 4 circles of three rings, so its ids run from 0 to 11.
            EXPECT_EQ(d.ids.back(), 3 * e.circles - 1) << "one id per ring";
        }
    }
}

TEST_F(PatternsTest, TheClassicEntriesAreAsGiven) {
    const Definition nine = definition(9);
    const std::vector<float> x = {1.25f, 2.5f, 0, 1.25f, 1.25f, 2.5f, 2.5f, 0, 2.5f, 0, 0, 0, 0, 0};
    const std::vector<float> y = {2.5f, 2.5f, 2.5f, 2.5f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 0, 2.5f, 2.5f};
    EXPECT_EQ(nine.x, x);
    EXPECT_EQ(nine.y, y);
    EXPECT_EQ(nine.ids, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6}));

    // 32: filled circles of radius 0.125, three rings each: 21, 11 and 6 points.
    const Definition dots = definition(32);
    ASSERT_EQ(dots.n, 4 * 38);
    EXPECT_FLOAT_EQ(dots.x[0], 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(dots.y[0], 0.25f);
    // The angle step is a tenth of pi, so 20 steps close the circle and point 21 repeats the
    // first. Point 10 is half a turn on, at x = 0.25 - 0.125 = 0.125.
    EXPECT_NEAR(dots.x[10], 0.25f + 0.125f * std::cos(10 * 0.31415927f), 1e-6);
    // The inner rings have two thirds and one third of the radius and start at 21 and 21 + 11 =
    // 32; the next circle begins at 38 with id 3.
    EXPECT_NEAR(dots.x[21], 0.25f + 0.667f * 0.125f, 1e-6);
    EXPECT_NEAR(dots.x[32], 0.25f + 0.333f * 0.125f, 1e-6);
    EXPECT_EQ(dots.ids[20], 0);
    EXPECT_EQ(dots.ids[21], 1);
    EXPECT_EQ(dots.ids[32], 2);
    EXPECT_EQ(dots.ids[38], 3);
    EXPECT_FLOAT_EQ(dots.x[38], 0.75f + 0.125f);
    EXPECT_FLOAT_EQ(dots.y[38], 1.25f);

    // 40 and 43: open circles, one ring of 21 points each, its id the circle's index.
    const Definition rings = definition(40);
    ASSERT_EQ(rings.n, 42);
    EXPECT_FLOAT_EQ(rings.x[0], 0.875f);
    EXPECT_FLOAT_EQ(rings.x[21], 2.375f);
    EXPECT_NEAR(rings.x[20], rings.x[0], 1e-5) << "the ring closes";
    EXPECT_EQ(rings.ids[20], 0);
    EXPECT_EQ(rings.ids[21], 1);
    const Definition fine = definition(43);
    EXPECT_FLOAT_EQ(fine.x[0], 0.25f + 0.0156f);
    EXPECT_FLOAT_EQ(fine.y[21], 0.75f);

    // 41: a negative radius starts the ring on the far side.
    const Definition far = definition(41);
    // Eight stroke points come first, so the two rings start at 8 and 8 + 21 = 29.
    ASSERT_EQ(far.n, 8 + 42);
    EXPECT_FLOAT_EQ(far.x[8], 0.5f - 0.375f);
    EXPECT_FLOAT_EQ(far.x[29], 2.0f - 0.375f);
    EXPECT_FLOAT_EQ(far.y[29], 2.0f);
    EXPECT_EQ(far.ids[8], 0);
    EXPECT_EQ(far.ids[29], 1);
}

TEST_F(PatternsTest, UnknownPatternsAreReportedOnce) {
    const auto errors = stderrLines([] {
        // 1000 and 6 lie on either side of the legal range yet share one message: that report is
        // made once in all, not once per number. The repeats still return -1, and 12 shows that a
        // valid pattern is unaffected between them.
        for (int pattern : {1000, 50, 12, 1000, 50, 6, 12}) {
            const Definition d = definition(pattern);
            EXPECT_EQ(d.status, pattern == 12 ? 0 : -1) << pattern;
        }
    });
    EXPECT_EQ(errors, (std::vector<std::string>{"Legal user-defined pattern range is 7 to 999.",
                                                "Pattern 50 is not defined."}));
    // Too little room for a built-in entry gives nothing rather than a part.
    EXPECT_EQ(definition(7, 100).status, -1);
}

TEST_F(PatternsTest, UserPatternFilesComeFirstAndAreGivenUpWhenTooLarge) {
    testsupport::ScratchDir dir;
    // Two polygons of 2 and 3 points, spanning 0 to 10 both ways, so the expected tile is 10 by
    // 10.
    tools::PolygonRecord first{"a", "", "", {{0, 0}, {10, 10}}};
    tools::PolygonRecord second{"b", "", "", {{0, 10}, {5, 5}, {10, 0}}};
    ASSERT_TRUE(tools::writeTextFile(dir.file("pattern012.def"), tools::buildPolygonFile("polygon", {first, second})));
    tools::PolygonRecord big{"c", "", "", {}};
    // Thirty points in three rows of ten: too many for the room of 20 used below, but well within
    // 200.
    for (int k = 0; k < 30; ++k) big.points.push_back({double(k % 10), double(k / 10)});
    ASSERT_TRUE(tools::writeTextFile(dir.file("pattern008.def"), tools::buildPolygonFile("polygon", {big})));
    ASSERT_TRUE(tools::writeTextFile(dir.file("pattern500.def"), tools::buildPolygonFile("polygon", {second})));
    ASSERT_TRUE(tools::writeTextFile(dir.file("pattern600.def"), tools::buildPolygonFile("polygon", {big})));
    // The directory must be set before the first definition is asked for, or number 12 would be
    // answered by its built-in entry.
    krtSetPatternDir(dir.path().c_str());

    const Definition user = definition(12);
    ASSERT_EQ(user.status, 0);
    EXPECT_EQ(user.n, 5);
    EXPECT_EQ(user.w, 10);
    EXPECT_EQ(user.h, 10);
    // Ids are the index of the polygon in the file, counted from 0, unlike built-in strokes, which
    // start at 1.
    EXPECT_EQ(user.ids, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(user.x[3], 5);
    EXPECT_EQ(definition(500).n, 3) << "numbers above 43 may have files too";

    const auto errors = stderrLines([] {
        // The order of these calls matters. The first gives up the file for 8; the second has room
        // for its 30 points but still gets the 162 of the built-in entry; the third fails because
        // 162 exceed 20.
        EXPECT_EQ(definition(8, 20).status, -1);
        const Definition builtin = definition(8, 200);
        EXPECT_EQ(builtin.status, 0);
        EXPECT_EQ(builtin.n, 162) << "the built-in entry from then on";
        EXPECT_EQ(definition(8, 20).status, -1);
        // No built-in entry stands behind 600, so both calls fail, and the second must add no line
        // to the captured errors.
        EXPECT_EQ(definition(600, 20).status, -1);
        EXPECT_EQ(definition(600, 20).status, -1);
    });
    // A number with a built-in entry falls back to it without a word; one above 43 says once
    // that its file is too large, and then nothing more (not even "not defined").
    EXPECT_EQ(errors, (std::vector<std::string>{"Pattern 600 defined with 30 points where max is 20."}));
}

}  // namespace
