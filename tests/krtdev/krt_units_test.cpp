// Where the report goes (standard output, standard error, a unit opened on a file, nowhere),
// and the diagnostics and warnings that complete the numbered messages.
#include <gtest/gtest.h>

#include <fstream>

#include "data/logical_units.h"
#include "krt_test_support.h"
#include "support/scratch_dir.h"

using namespace krttest;

namespace {

// Captures what a short kernel run writes and compares it with a text built here. Three tests send
// the same run to different units and expect the full report or nothing; the other two call the
// logging routines directly. Level and value slots live in the global kernel state and carry over
// from step to step, so the order of calls inside a test matters.
class UnitsTest : public KernelTest {};

// A short run whose report goes to `unit`: the header at SETRPL, the summary at ENDPLT.
void shortRun(int unit) {
    // These are the three calls that the summary counts. A call added here changes the totals in
    // shortReport and the check of totalCalls below.
    bgnplt();
    krtSetrpl(2, unit);
    endplt();
}

std::vector<std::string> shortReport() {
    std::vector<std::string> lines = header();
    append(lines, {" S           .", " S           SUMMARY OF EXECUTION",
                   " S           KRT TOTAL CALLS=         3", " S           CALLS WITH ERRORS=       0",
                   " S           KRT TOTAL FRAMES=        1", " S           FRAMES WITH ERRORS=      0",
                   " S           END OF SUMMARY"});
    return lines;
}

TEST_F(UnitsTest, UnitZeroIsStandardError) {
    std::vector<std::string> err;
    // The stderr capture sits inside the stdout capture, so a single run is checked on both
    // streams.
    const auto out = stdoutLines([&] { err = stderrLines([] { shortRun(0); }); });
    EXPECT_TRUE(out.empty()) << joined(out);
    EXPECT_EQ(joined(err), joined(shortReport()));
}

TEST_F(UnitsTest, AUnitOpenedOnAFileReceivesTheReport) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string path = scratch.file("report.txt");
    // status starts at -1 so that the check for 0 fails unless ofile has written it.
    int unit = 0, status = -1;
    ofile(path.c_str(), "NEW", 1, 1, 0, unit, 0, status);
    ASSERT_EQ(status, 0);
    ASSERT_LE(unit, 199) << "report units run to 199";
    const auto out = stdoutLines([&] { shortRun(unit); });
    // The unit is closed before the file is read back, so that no line is still waiting in a
    // buffer.
    cfile(unit, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(out.empty()) << joined(out);
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(joined(splitLines(text)), joined(shortReport()));
}

TEST_F(UnitsTest, AnUnconnectedUnitReceivesNothing) {
    std::vector<std::string> err;
    const auto out = stdoutLines([&] { err = stderrLines([] { shortRun(150); }); });
    EXPECT_TRUE(out.empty()) << joined(out);
    EXPECT_TRUE(err.empty()) << joined(err);
    // The three calls are counted even though no line of the report is written.
    EXPECT_EQ(gKrtFrameState.totalCalls, 3);
}

TEST_F(UnitsTest, DiagnosticsFollowTheTraceLineAtLevelThreeOrAfterAnError) {
    startRun(3);
    auto lines = stdoutLines([] {
        float x = 1, y = 2, px = 0, py = 0;
        clcpwn(x, y, px, py);
        qllogv(3, 1.5f);
        // The message takes its number from this slot, so the value has to be stored before qllogm
        // is called.
        gKrtSectionState.intSlots[0] = 12345;
        qllogm(35, 1);
        qllogg(4, "TEXT RESULT", 11);
        gKrtSectionState.intSlots[0] = 4;
        qllogm(kReporterTextResult, 1);
        qllogm(kReporterTextResult, 2);  // not in the table: nothing
    });
    std::vector<std::string> expected = {
        " C   3 CLCPWN XWNLOC=  1.0000     YWNLOC=  2.0000     XPGLOC=*RESULT*",
        " +            YPGLOC=*RESULT*", " +           (CALL OCCURS IN FRAME   1)",
        " +       M23 RESULT PARAMETER 3=   1.0000",
        " +       M23 RESULT PARAMETER 4=   2.0000",
        " +       M23 RESULT PARAMETER 3=   1.5000",
        " +       M32 THIS DISPLAY USED  12345 ELEMENTS OF THE WORK ARRAY.",
        " +       M22 RESULT PARAMETER 4=TEXT RESULT"};
    EXPECT_EQ(joined(lines), joined(expected));

    // At level 2 a diagnostic needs an error in its call.
    gKrtFrameState.iflrpl = 2;
    // The setting call makes no error, so the diagnostic has none to follow. The empty result also
    // shows that no trace line is written at this level.
    lines = stdoutLines([] {
        krtSetang(1.0f);
        qllogv(1, 2.0f);
    });
    EXPECT_TRUE(lines.empty()) << joined(lines);
}

TEST_F(UnitsTest, WarningsAndTheWarnOnceFlag) {
    startRun(2);
    auto lines = stdoutLines([] {
        // Three calls give six lines: four for warning 1, two for warning 4 with number 17, none
        // for number 18.
        qllogw(1, 250000);
        qllogw(4, 17);
        qllogw(4, 18);
    });
    const std::vector<std::string> expected = {
        "WARNING**   PARAMETER 5 GIVES A WORK ARRAY TOO SMALL TO EFFICIENTLY",
        "            PROCESS GRID. A WORK ARRAY OF    250000 ELEMENTS IS NEEDED",
        "            TO OPTIMIZE EXECUTION SPEED. PROCESSING WILL CONTINUE",
        "            WITH CURRENT WORK ARRAY.",
        "WARNING**   SUBSCRIPT OUT OF BOUNDS IN KRT/VRN ROUTINE (ID NUMBER  17).",
        "            PLEASE CONTACT QUILLON LABS FOR ASSISTANCE."};
    EXPECT_EQ(joined(lines), joined(expected));
    // The new plot's own output is dropped; the warn-once flag must survive this start.
    stdoutLines([] { bgnplt(); });
    lines = stdoutLines([] { qllogw(4, 19); });
    EXPECT_TRUE(lines.empty()) << "warning 4 is written once per program run";
    gKrtFrameState.iflrpl = 1;
    // Warning 2 is used because warning 4 is already spent and would stay silent at level 2 as
    // well.
    lines = stdoutLines([] { qllogw(2, 0); });
    EXPECT_TRUE(lines.empty()) << "nothing below level 2";
}

}  // namespace
