// The kernel's report as a program sees it on unit 6: header, trace lines, numbered errors
// with their follow-up, frame and previous-error lines, the summary, the error limit.
#include <gtest/gtest.h>

#include "krt_test_support.h"

using namespace krttest;

namespace {

// Builds the closing block that a report is expected to end with. Each integer is edited to a
// width that makes up for its label, so the lines with numbers all end at column 39: "CALLS WITH
// ERRORS=" ends at column 31 and leaves 8, "KRT TOTAL FRAMES=" ends at 30 and leaves 9. A label
// that changes length needs its width changed too.
std::vector<std::string> summary(int calls, int callsWithErrors, int frames, int framesWithErrors,
                                 int lastErrorCall = 0) {
    std::vector<std::string> lines = {
        " S           .",
        " S           SUMMARY OF EXECUTION",
        " S           KRT TOTAL CALLS=" + krtEditInteger(calls, 10),
        " S           CALLS WITH ERRORS=" + krtEditInteger(callsWithErrors, 8),
        " S           KRT TOTAL FRAMES=" + krtEditInteger(frames, 9),
        " S           FRAMES WITH ERRORS=" + krtEditInteger(framesWithErrors, 7)};
    // Call numbers start at 1, so the default 0 stands for a run without errors, whose summary has
    // no such line.
    if (lastErrorCall > 0)
        lines.push_back(" S           LAST ERROR IN CALL" + krtEditInteger(lastErrorCall, 8));
    lines.push_back(" S           END OF SUMMARY");
    return lines;
}

const char* const kIgnoredFurther =
    " +           THE CALL WILL BE IGNORED. THIS MAY CAUSE FURTHER ERRORS.";
// The lower limit is printed as -8, so the -9 passed in these tests is the first value below it.
const char* const kPenRange[2] = {" ERROR** 201 PARAMETER  1 IS NOT WITHIN THE VALID RANGE OF",
                                  " +                  -8     TO 16777216    INCLUSIVE."};

class ReportTest : public KernelTest {};

TEST_F(ReportTest, BeginWindowEndAtLevelThreeTracesEveryCallBetweenHeaderAndSummary) {
    const auto lines = stdoutLines([] {
        bgnplt();
        krtSetwin(10, 8, 1, 2);
        endplt();
    });
    std::vector<std::string> expected = header();
    // A trace line holds three arguments; SETWIN has four, so YWNOFF moves to a continuation line
    // marked "+". Reals show five significant digits, hence 10.000 beside 8.0000.
    append(expected, {" C   1 BGNPLT",
                      " C   2 SETWIN XWNLEN=  10.000     YWNLEN=  8.0000     XWNOFF=  1.0000",
                      " +            YWNOFF=  2.0000", " C   3 ENDPLT"});
    append(expected, summary(3, 0, 1, 0));
    EXPECT_EQ(joined(lines), joined(expected));
    // The summary's numbers end at column 39.
    EXPECT_EQ(expected[11].size(), 39u);
}

TEST_F(ReportTest, BeginWindowEndAtLevelTwoWritesOnlyHeaderAndSummary) {
    const auto lines = stdoutLines([] {
        bgnplt();
        // Written straight into the state, not through krtSetrpl, so the calls counted stay at the
        // three made here.
        gKrtFrameState.iflrpl = 2;
        krtSetwin(10, 8, 1, 2);
        endplt();
    });
    std::vector<std::string> expected = header();
    append(expected, summary(3, 0, 1, 0));
    EXPECT_EQ(joined(lines), joined(expected));
}

TEST_F(ReportTest, PenOutOfRangeIsReportedWithItsBoundsAndLeavesBothPens) {
    startRun(3);
    const auto lines = stdoutLines([] { krtSetpen(-9, 1); });
    const std::vector<std::string> expected = {
        " C   3 SETPEN IPNREG=      -9     IPNBLD=       1", kPenRange[0], kPenRange[1],
        kIgnoredFurther, " +           (CALL OCCURS IN FRAME   1)"};
    EXPECT_EQ(joined(lines), joined(expected));
    // Zeros going in mean that the 1s checked below must have been written by getpen.
    int regular = 0, bold = 0;
    getpen(regular, bold);
    EXPECT_EQ(regular, 1);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 12);
}

TEST_F(ReportTest, TwoErrorsInOneCallShowOneFrameLineAndALaterErrorNamesTheCall) {
    startRun(2);
    const auto lines = stdoutLines([] {
        // Breaks two rules at once: 1 column is below the minimum of 2, and the x limits are both
        // 5 where the minimum must be less than the maximum. Both errors are expected, so the
        // first one must not end the checking.
        krtSetxyg(1, 5, 5, 10, 0, 10);
        krtSetpen(-9, 1);
    });
    // The frame line follows the first error of a call and isn't repeated for the second. The
    // previous-error line appears once an earlier call has failed, so SETPEN as call 4 names call
    // 3.
    const std::vector<std::string> expected = {
        " C   3 SETXYG INMXCL=       1     XGDMIN=  5.0000     XGDMAX=  5.0000",
        " +            INMYRW=      10     YGDMIN=  0.0000     YGDMAX=  10.000",
        " ERROR** 201 PARAMETER  1 IS NOT WITHIN THE VALID RANGE OF",
        " +                   2     TO    10000    INCLUSIVE.",
        kIgnoredFurther,
        " +           (CALL OCCURS IN FRAME   1)",
        " ERROR** 205 PARAMETER  2 (GRID MINIMUM) IS NOT LESS THAN PARAMETER  3",
        " +           (GRID MAXIMUM).",
        kIgnoredFurther,
        " C   4 SETPEN IPNREG=      -9     IPNBLD=       1",
        kPenRange[0],
        kPenRange[1],
        kIgnoredFurther,
        " +           (CALL OCCURS IN FRAME   1)",
        " +           (PREVIOUS ERROR IN CALL   3)"};
    EXPECT_EQ(joined(lines), joined(expected));
    int columns = -1, rows = -1;
    float xmin = -1, xmax = -1, ymin = -1, ymax = -1;
    getxyg(columns, xmin, xmax, rows, ymin, ymax);
    EXPECT_EQ(columns, 0) << "a refused grid keeps the previous one";
    EXPECT_EQ(xmax, 0.0f);
}

TEST_F(ReportTest, ReportLevelOneAsSecondCallSilencesTheRunButTheWorkIsDone) {
    std::vector<std::string> err;
    // The captures are nested so that one run is checked on both streams. Empty output also means
    // that bgnplt must not write the header itself, since the level is lowered one call later.
    const auto out = stdoutLines([&] {
        err = stderrLines([] {
            bgnplt();
            krtSetrpl(1, 0);
            krtSetwin(7, 5, 0, 0);
            krtSetpen(-9, 1);
            // An error still adds its 12 when nothing is printed; reporting and error counting are
            // separate.
            EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 12);
            endplt();
        });
    });
    EXPECT_TRUE(out.empty()) << joined(out);
    EXPECT_TRUE(err.empty()) << joined(err);
    float length = 0, height = 0, x = 0, y = 0;
    getwin(length, height, x, y);
    EXPECT_EQ(length, 7.0f);
}

TEST_F(ReportTest, TheErrorLimitEndsTheReportWithTheSummaryAndDisablesTheKernelUntilBgnplt) {
    startRun(2);
    // startRun accounts for calls 1 and 2, so these 133 errors are calls 3 to 135. They must stay
    // just under the limit; the output is captured here and then replaced.
    std::vector<std::string> lines = stdoutLines([] {
        for (int i = 0; i < 133; ++i) krtSetpen(-9, 1);
    });
    ASSERT_FALSE(krtIsSet(gKrtFrameState.disabled));
    // The first call is error 134 and trips the limit. The valid window and the second bad pen
    // must then leave no line, no count and no stored value.
    lines = stdoutLines([] {
        krtSetpen(-9, 1);
        krtSetwin(5, 5, 0, 0);
        krtSetpen(-9, 1);
    });
    std::vector<std::string> expected = {" C 136 SETPEN IPNREG=      -9     IPNBLD=       1",
                                         kPenRange[0],
                                         kPenRange[1],
                                         kIgnoredFurther,
                                         " +           (CALL OCCURS IN FRAME   1)",
                                         " +           (PREVIOUS ERROR IN CALL 135)",
                                         " +           ERROR LIMIT EXCEEDED.",
                                         " +           NO FURTHER REPORTING PRODUCED.",
                                         " +           FURTHER CALLS WILL HAVE NO EFFECT."};
    // Of 136 calls, the 134 pen calls failed. They all fall in one frame, which counts once as a
    // frame with errors.
    append(expected, summary(136, 134, 1, 1, 136));
    EXPECT_EQ(joined(lines), joined(expected));
    EXPECT_TRUE(krtIsSet(gKrtFrameState.disabled));
    EXPECT_EQ(gKrtFrameState.totalCalls, 136) << "calls after the limit are not logged";
    float length = 0, height = 0, x = 0, y = 0;
    getwin(length, height, x, y);
    EXPECT_EQ(length, 0.0f) << "calls after the limit have no effect";

    // The same window call that was ignored above is stored once bgnplt has enabled the kernel
    // again.
    stdoutLines([] {
        bgnplt();
        krtSetwin(5, 5, 0, 0);
    });
    EXPECT_FALSE(krtIsSet(gKrtFrameState.disabled));
    getwin(length, height, x, y);
    EXPECT_EQ(length, 5.0f);
}

TEST_F(ReportTest, AnEndplotThatRaisesAMessageWritesNoSummary) {
    const auto lines = stdoutLines([] {
        bgnplt();
        gKrtFrameState.iflrpl = 2;
        endplt();   // call 2
        endplt();   // a new run: its implicit frame is a call-order finding
    });
    // The first endplt closes a clean run of two calls, of which level 2 shows just header and
    // summary. The second starts again with its own header and call number 1, and ends after the
    // finding without a summary.
    std::vector<std::string> expected = header();
    append(expected, summary(2, 0, 1, 0));
    append(expected, header());
    append(expected, {" C   1 ENDPLT", " +           (CALL OCCURS IN FRAME   1)"});
    EXPECT_EQ(joined(lines), joined(expected));
}

}  // namespace
