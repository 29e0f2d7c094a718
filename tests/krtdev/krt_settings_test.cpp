// Settings through the bindings: stored when in range, kept when refused; the measure's
// rescaling, the view's clamping, the overlap mode; the setters outside the protocol; the
// viewer's line codes.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "krt_test_support.h"

using namespace krttest;

namespace {

class SettingsTest : public KernelTest {};

// Joins the values with single spaces so that a whole group of settings compares as one string.
// Floats use the stream's default format, which drops trailing zeros: 100.0f gives "100". At least
// one value is needed, because the last separator is removed from the result unconditionally.
template <typename... Values>
std::string text(Values... values) {
    std::ostringstream out;
    ((out << values << ' '), ...);
    std::string result = out.str();
    result.pop_back();
    return result;
}

TEST_F(SettingsTest, InRangeValuesAreStoredAndRefusedValuesKeepThePreviousOnes) {
    // One row per routine. `valid` must raise no error and each entry of `refused` exactly one,
    // because the loop below checks the summed severity. `read` returns the stored values as text,
    // for comparison with `stored` after the valid call and again after each refusal.
    struct Case {
        const char* routine;
        std::function<void()> valid;
        std::vector<std::function<void()>> refused;
        std::function<std::string()> read;
        std::string stored;
    };
    // Many rows sit on the edge of a range: SETPEN stores -8 and 16777216, then is refused
    // 16777217 and -9. The other pen in each refused call is valid but differs from the stored
    // one, so a call that stored half its arguments would show.
    const std::vector<Case> cases = {
        {"SETPEN", [] { krtSetpen(-8, 16777216); },
         {[] { krtSetpen(2, 16777217); }, [] { krtSetpen(-9, 2); }},
         [] {
             int regular = 0, bold = 0;
             getpen(regular, bold);
             return text(regular, bold);
         },
         "-8 16777216"},
        {"SETSYM", [] { krtSetsym(-1); }, {[] { krtSetsym(1001); }},
         [] { return text(gKrtTextState.itpsym); }, "-1"},
        {"SETRPL", [] { krtSetrpl(2, 199); }, {[] { krtSetrpl(4, 6); }, [] { krtSetrpl(2, 200); }},
         [] { return text(gKrtFrameState.iflrpl, gKrtFrameState.iunrpl); }, "2 199"},
        {"SETMSR", [] { krtSetmsr(2.5f); }, {[] { krtSetmsr(0); }, [] { krtSetmsr(-1); }},
         [] {
             float measure = 0;
             getmsr(measure);
             return text(measure);
         },
         "2.5"},
        {"SETXYG", [] { krtSetxyg(3, 0, 10, 10000, -1, 1); },
         {[] { krtSetxyg(10001, 0, 10, 4, -1, 1); }, [] { krtSetxyg(3, 5, 5, 4, -1, 1); },
          [] { krtSetxyg(3, 0, 10, 4, 1, -1); }, [] { krtSetxyg(3, 0, 10, 1, -1, 1); }},
         [] {
             // Each refused call breaks one rule: too many columns, equal x limits, falling y
             // limits, a single row. The last value read is derived, not passed in: 3 columns span
             // 2 cells, so xCell is (10 - 0) / 2 = 5.
             int columns = 0, rows = 0;
             float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
             getxyg(columns, xmin, xmax, rows, ymin, ymax);
             return text(columns, xmin, xmax, rows, ymin, ymax, gKrtGridState.xCell);
         },
         "3 0 10 10000 -1 1 5"},
        {"SETNUL", [] { krtSetnul(1, -999, 0.5f); }, {[] { krtSetnul(2, 1, 1); }},
         [] {
             int flag = 0;
             float value = 0, tolerance = 0;
             qlgnul(flag, value, tolerance);
             return text(flag, value, tolerance);
         },
         "1 -999 0.5"},
        {"SETPRP", [] { krtSetprp(2, 1, 2, 3); },
         {[] { krtSetprp(1, 0, 1, 1); }, [] { krtSetprp(3, 1, 1, 1); }},
         [] {
             int flag = 0;
             float x = 0, y = 0, z = 0;
             qlgprp(flag, x, y, z);
             return text(flag, x, y, z);
         },
         "2 1 2 3"},
        {"SETPAG", [] { krtSetpag(20, 10, 1, 2); }, {[] { krtSetpag(0, 5, 0, 0); }},
         [] {
             // The last two values show the clip limits following the page size, 20 and 10,
             // without the offsets 1 and 2 added.
             float xl = 0, yl = 0, xo = 0, yo = 0;
             qlgpag(xl, yl, xo, yo);
             return text(xl, yl, xo, yo, gKrtFrameState.pageClip[1], gKrtFrameState.pageClip[3]);
         },
         "20 10 1 2 20 10"},
        {"SETWIN", [] { krtSetwin(8, 6, 1, 1); }, {[] { krtSetwin(5, -1, 0, 0); }},
         [] {
             float xl = 0, yl = 0, xo = 0, yo = 0;
             qlgwin(xl, yl, xo, yo);
             return text(xl, yl, xo, yo);
         },
         "8 6 1 1"},
        {"SETVUE", [] { krtSetvue(3, -30, 360); },
         {[] { krtSetvue(0.5f, 30, 45); }, [] { krtSetvue(3, 91, 45); }, [] { krtSetvue(3, 30, -1); }},
         [] {
             // The two angles at the end are derived: polarAngle is 90 less the inclination, 90 -
             // (-30) = 120, and planAngle is the direction less 90, 360 - 90 = 270.
             const KrtViewState& view = gKrtViewState;
             return text(view.datsph, view.thdinc, view.phidxy, view.polarAngle, view.planAngle);
         },
         "3 -30 360 120 270"},
        {"SETSLB", [] { krtSetslb(3, 0.5f); }, {[] { krtSetslb(4, 1); }},
         [] {
             int flag = 0;
             float height = 0;
             qlgslb(flag, height);
             return text(flag, height);
         },
         "3 0.5"},
        {"SETPAT", [] { krtSetpat(0.25f, 6); },
         {[] { krtSetpat(0, 1); },
          [] {
              // Calls setpat itself, since krtSetpat takes a viewer line code and stores another
              // number: code 6 is read back as type 8, as in krtMapLineCode. Type 13 has to reach
              // the range check unmapped.
              float spacing = 0.1f;
              int type = 13;
              setpat(spacing, type);
          }},
         [] { return text(gKrtFillState.dstpat, gKrtFillState.itplne); }, "0.25 8"},
        {"SETFNT", [] { krtSetfnt(99); }, {[] { krtSetfnt(100); }, [] { krtSetfnt(0); }},
         [] { return text(gKrtTextState.itpfnt); }, "99"},
        {"SETANG", [] { krtSetang(-33.5f); }, {}, [] { return text(gKrtTextState.txtang); }, "-33.5"},
        {"SETANC", [] { krtSetanc(9); }, {[] { krtSetanc(0); }},
         [] { return text(gKrtTextState.itanch); }, "9"},
        {"SETOVP", [] { krtSetovp(3); }, {[] { krtSetovp(4); }},
         [] {
             // Mode 3 is used because it reads back unchanged; mode 2 is stored as 1 and has its
             // own test below.
             int flag = 0;
             getovp(flag);
             return text(flag);
         },
         "3"},
        {"SETWGT", [] { krtSetwgt(5); }, {[] { krtSetwgt(6); }},
         [] { return text(gKrtTextState.itxwgt); }, "5"},
        {"SETSPC", [] { krtSetspc(100); }, {[] { krtSetspc(100.5f); }, [] { krtSetspc(-0.1f); }},
         [] { return text(gKrtTextState.spcln); }, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // Severity accumulates over a run, so each routine needs a fresh state for the sums below
        // to hold.
        krtResetRunState();
        startRun(1);
        c.valid();
        EXPECT_EQ(c.read(), c.stored);
        EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 0);
        for (const auto& refused : c.refused) {
            refused();
            // Compared after each refusal, not once at the end, so a partly stored call can't be
            // hidden by a later one.
            EXPECT_EQ(c.read(), c.stored);
        }
        // SETXYG with four refusals must reach 48, while SETANG has none and must stay at 0.
        EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 12 * int(c.refused.size()))
            << "each refusal is one error of severity 12";
    }
}

TEST_F(SettingsTest, MeasureRescalesEveryLengthInInches) {
    startRun(1);
    // With 2 units to the inch, the page scale becomes 1 / 2 and stored lengths double: a dash of
    // 0.1 inch becomes 0.2. Signs are kept, as the negative bold offset shows.
    krtSetmsr(2.0f);
    EXPECT_FLOAT_EQ(gKrtFrameState.pageScale, 0.5f);
    EXPECT_FLOAT_EQ(gKrtGridState.dashTickLengths[0], 0.2f);
    EXPECT_FLOAT_EQ(gKrtGridState.dashTickLengths[5], 0.14f);
    EXPECT_FLOAT_EQ(gKrtGridState.boldOffsets[0], -0.006f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[3].dash[0], 0.2f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[3].gap[0], 0.1f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[12].gap[0], 0.1f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[9].dash[2], 0.24f);
    float height = 0;
    int style = 3;
    qlchgt(style, height);
    EXPECT_FLOAT_EQ(height, 0.28f);
    EXPECT_FLOAT_EQ(gKrtTextState.styleHeights[5], 0.7f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.labelledLineLengths[0], 7.0f);
    // This array mixes lengths with other values, so the rescaling has to skip entry 4 while it
    // scales entries 0 and 6.
    EXPECT_FLOAT_EQ(gKrtLineStyles.labelledLineLengths[4], 75.0f) << "not a length";
    EXPECT_FLOAT_EQ(gKrtLineStyles.labelledLineLengths[6], 0.12f);
    // A second measure scales from the current one.
    krtSetmsr(4.0f);
    // Going from 2 to 4 multiplies lengths by 4 / 2, so the dash grows from 0.2 to 0.4.
    // Multiplying by the new measure alone would give 0.8. The page scale is simply 1 / 4.
    EXPECT_FLOAT_EQ(gKrtFrameState.pageScale, 0.25f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[3].dash[0], 0.4f);
}

TEST_F(SettingsTest, ViewInclinationOfNinetyIsStoredAsEightyNinePointNine) {
    startRun(1);
    EXPECT_EQ(gKrtRunState.viewMode, 0);
    krtSetvue(2, 90, 45);
    EXPECT_FLOAT_EQ(gKrtViewState.thdinc, 89.9f);
    // Subtracting 89.9f from 90 leaves a rounding error that is large beside 0.1, so this check
    // needs a wider tolerance than EXPECT_FLOAT_EQ gives.
    EXPECT_NEAR(gKrtViewState.polarAngle, 0.1f, 1e-4);
    EXPECT_FLOAT_EQ(gKrtViewState.planAngle, -45.0f);
    EXPECT_EQ(gKrtRunState.viewMode, 1);
    // A new run sets the inclination back to 0 but must leave viewMode at 1, so the mode can't be
    // used as a sign that a view was set in the current run.
    stdoutLines([] { bgnplt(); });
    EXPECT_EQ(gKrtRunState.viewMode, 1) << "the view mode outlives initialisation";
    EXPECT_FLOAT_EQ(gKrtViewState.thdinc, 0.0f);
}

TEST_F(SettingsTest, OverlapModeTwoIsStoredAsOne) {
    startRun(1);
    krtSetovp(2);
    int flag = -1;
    getovp(flag);
    EXPECT_EQ(flag, 1);
}

// These setters bypass the call log: the count taken first must be the same after all of them.
// Values are stored without a range check or are dropped silently, with no error raised.
TEST_F(SettingsTest, SettersOutsideTheProtocolAreNeitherLoggedNorChecked) {
    startRun(1);
    const int calls = gKrtFrameState.totalCalls;
    krtSettxt(2, 0.5f);
    krtSettxt(7, 9.0f);  // no such style: ignored
    krtSettov(1);
    krtSetcnl(1, 12, 3);
    krtSetarw(1, 0.2f, 2, 0.5f);
    krtSetlwd(0.02f);
    // A bold pen of -100 lies below the -8 that SETPEN accepts; qlspen stores it all the same.
    int regular = 40, bold = -100;
    qlspen(regular, bold);
    EXPECT_EQ(gKrtFrameState.totalCalls, calls);
    float height = 0;
    int style = 2;
    qlchgt(style, height);
    EXPECT_FLOAT_EQ(height, 0.5f);
    // height still holds 0.5 from style 2, so the 0 expected here shows that qlchgt writes a
    // result even for a style that doesn't exist.
    style = 7;
    qlchgt(style, height);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(gKrtTextState.hiddenText, 1);
    EXPECT_EQ(text(gKrtTextState.cnlFlag, gKrtTextState.cnlCount, gKrtTextState.cnlPosition),
              "1 12 3");
    EXPECT_EQ(text(gKrtPens.startArrowKind, gKrtPens.startArrowSize, gKrtPens.endArrowKind,
                   gKrtPens.endArrowSize),
              "1 0.2 2 0.5");
    EXPECT_FLOAT_EQ(gKrtPens.lineWidth, 0.02f);
    getpen(regular, bold);
    EXPECT_EQ(text(regular, bold), "40 -100");
}

TEST_F(SettingsTest, GettersReportTheGridOriginAndWorkingLimits) {
    startRun(1);
    // Neither minimum is zero, so the shift made by qlxyof below can be seen on both axes.
    krtSetxyg(3, 100, 110, 4, 20, 26);
    float x = 0, y = 0;
    qlgxym(x, y);
    EXPECT_EQ(text(x, y), "100 20");
    // Moves the working limits so that they start at zero: 100..110 becomes 0..10 and 20..26
    // becomes 0..6. The column and row counts don't change.
    qlxyof();
    int columns = 0, rows = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    qlgxyg(columns, xmin, xmax, rows, ymin, ymax);
    EXPECT_EQ(text(columns, xmin, xmax, rows, ymin, ymax), "3 0 10 4 0 6");
    float xFuzz = 0, yFuzz = 0;
    qlcfuz(xFuzz, yFuzz);
    EXPECT_FLOAT_EQ(xFuzz, 0.0002f);
    EXPECT_FLOAT_EQ(gKrtFrameState.lengthFuzz, 0.005f);
}

TEST_F(SettingsTest, ViewerLineCodesMapToLineTypesKeepingTheSign) {
    // Indexed by the absolute code. Codes 11 and 12 give type 1, the same as codes beyond the
    // table, and code 10 shares type 10 with code 7.
    const int types[13] = {0, 1, 3, 4, 5, 6, 8, 10, 11, 12, 10, 1, 1};
    for (int code = -12; code <= 12; ++code)
        EXPECT_EQ(krtMapLineCode(code), code < 0 ? -types[-code] : types[code]) << code;
    EXPECT_EQ(krtMapLineCode(-6), -8);
    EXPECT_EQ(krtMapLineCode(11), 1);
    EXPECT_EQ(krtMapLineCode(INT_MAX), 1);
    // INT_MIN has no positive counterpart in an int, so the mapping must not simply negate its
    // argument before testing the range. The sign still has to survive, giving -1.
    EXPECT_EQ(krtMapLineCode(INT_MIN), -1);
}

}  // namespace
