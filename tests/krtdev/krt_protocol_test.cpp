// The call protocol: call-order findings, the sequence number, out-of-range routine numbers,
// a call left open, and initialisation.
#include <gtest/gtest.h>

#include "krt_test_support.h"

using namespace krttest;

namespace {

// Drives the kernel through its call protocol and checks both the printed trace, line by line, and
// the global state left behind. A typical test starts a run at a chosen report level, captures
// standard output around one or more calls, and then reads counters, flags and settings. The
// starting helper uses up two sequence numbers, so the first call a test makes itself is number 3.
// Some tests go below the public calls and open, log or close a call by hand to break the expected
// pairing. The last two look at the defaults set by initialisation and at the markers and unit
// numbers behind it.
class ProtocolTest : public KernelTest {};

// Serves as both the x and the y array. It lives at file scope, like the other arrays here, so
// that lambdas without captures can use it.
float gPoints[4] = {0, 1, 1, 0};
float gElevations[4] = {0, 0, 0, 0};
// Enough for the horizon of a 2 x 2 grid.
int gWork[1000];
// The frame number is fixed at 1, so a test that expects this line must make its call in the first
// frame of a run.
const char* const kFrameLine = " +           (CALL OCCURS IN FRAME   1)";

// Supplies the grid, page and window a map display asks for, using three sequence numbers. The
// window of 8 at offset 1 ends at 9 and so fits on the 10-inch page.
void prerequisites() {
    krtSetxyg(2, 0, 10, 2, 0, 10);
    krtSetpag(10, 10, 0, 0);
    krtSetwin(8, 8, 1, 1);
}

// Each call-order finding shows at level 2 as the call's trace line and a frame line without
// error text, adds no severity, and the call is still done.
TEST_F(ProtocolTest, CallOrderFindingsShowTheTraceAndFrameLinesAndTheCallStillWorks) {
    // The steps run in the order of the fields: before sets the scene with its output thrown away,
    // call is captured and compared with lines, and worked then looks for the call's effect in the
    // state.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> call;
        std::vector<std::string> lines;
        std::function<bool()> worked;
    };
    // The number in each trace line follows from the setup. With an empty before the call is
    // number 3, after the three prerequisites it is 6, and with a NULMAP on top it is 7.
    const std::vector<Case> cases = {
        {"SETMSR after NULMAP (50)",
         [] {
             prerequisites();
             nulmap();
         },
         [] { krtSetmsr(2.0f); }, {" C   7 SETMSR PMUFAC=  2.0000", kFrameLine},
         [] { return gKrtFrameState.pmufac == 2.0f; }},
        {"NULMAP without grid, page and window (80, 81, 82)", [] {}, [] { nulmap(); },
         {" C   3 NULMAP", kFrameLine},
         [] { return krtIsSet(gKrtFrameState.mapDisplayDone); }},
        {"MSHVUE without a view (84)", prerequisites,
         [] { krtMshvue(gElevations, 2, 2, gWork, 1000); },
         {" C   6 MSHVUE ELVARR= *ARRAY*     IDMXCL=       2     IDMYRW=       2",
          " +            IWKARR= *ARRAY*     IDMWRK=    1000", kFrameLine,
          " +       M32 THIS DISPLAY USED    318 ELEMENTS OF THE WORK ARRAY."},
         [] { return krtIsSet(gKrtFrameState.viewDisplayDone); }},
        {"MAPLNE before a map display (110)", [] {}, [] { krtMaplne(gPoints, gPoints, 2, 1); },
         {" C   3 MAPLNE XWNARR= *ARRAY*     YWNARR= *ARRAY*     INMPTS=       2",
          " +            ITPLNE=       1", kFrameLine},
         [] { return gKrtCallStats.completedCalls[kRoutineMaplne] == 1; }},
        {"SRFTXC without a surface (113)", [] {},
         [] { krtSrftxc(gPoints, gPoints, 1, 0, 1, "A", 1, gElevations, 2, 2, gWork, 100); },
         {" C   3 SRFTXC XPTARR= *ARRAY*     YPTARR= *ARRAY*     INMXYP=       1",
          " +            ILNNUM=       0     ITPTXT=       1     CHTEXT=*STRING*",
          " +            ICHCNT=       1     ELVARR= *ARRAY*     IDMXCL=       2",
          " +            IDMYRW=       2     IWKARR= *ARRAY*     IDMWRK=     100",
          " +       M21 STRING PARAMETER 6=A", kFrameLine},
         [] { return gKrtCallStats.completedCalls[kRoutineSrftxc] == 1; }},
        {"VUECAC without a view display (120)", [] {},
         [] {
             int side = 1, justification = 2, style = 1, count = 1;
             float offset = 0.5f;
             vuecac(side, offset, justification, style, "X", count, 1);
         },
         {" C   3 VUECAC IFLSCL=       1     OFFCAP= 0.50000     IFLJST=       2",
          " +            ITPTXT=       1     CHTEXT=*STRING*     ICHCNT=       1",
          " +       M21 STRING PARAMETER 5=X", kFrameLine},
         [] { return gKrtCallStats.completedCalls[kRoutineVuecac] == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new run, which keeps the sequence and frame numbers in its expected
        // lines independent of the cases before it.
        krtResetRunState();
        startRun(2);
        stdoutLines(c.before);
        // Read after the setup, so that findings raised by before are not charged to the call
        // being tested.
        const int severityBefore = gKrtFrameState.accumulatedSeverity;
        const auto lines = stdoutLines(c.call);
        EXPECT_EQ(joined(lines), joined(c.lines));
        EXPECT_TRUE(c.worked());
        EXPECT_EQ(gKrtFrameState.accumulatedSeverity, severityBefore);
        // The flag shows that a finding was noted, although the severity stays where it was.
        EXPECT_TRUE(krtIsSet(gKrtFrameState.callMessage));
    }
}

TEST_F(ProtocolTest, TheFirstCallOfARunOpensAFrameItselfAndIsTracedAtOnce) {
    const auto lines = stdoutLines([] { krtSetpen(2, 3); });
    // No run is started here, so the output begins with the header lines from the implicit
    // initialisation. That work takes no sequence number: SETPEN itself is number 1.
    std::vector<std::string> expected = header();
    append(expected, {" C   1 SETPEN IPNREG=       2     IPNBLD=       3", kFrameLine});
    EXPECT_EQ(joined(lines), joined(expected));
    int regular = 0, bold = 0;
    getpen(regular, bold);
    EXPECT_EQ(regular, 2);
    EXPECT_EQ(bold, 3);
    EXPECT_EQ(gKrtFrameState.frames, 1);
    EXPECT_TRUE(krtIsSet(gKrtFrameState.frameOpen));
}

TEST_F(ProtocolTest, TheTenThousandthCallIsNumberedZero) {
    startRun(1);
    // The run start took numbers 1 and 2 and this loop takes 3 to 9998, leaving 9999 for SETRPL
    // and 10000 for SETANG.
    for (int call = 3; call <= 9998; ++call) krtSetang(1.0f);
    const auto lines = stdoutLines([] {
        krtSetrpl(3, 6);
        krtSetang(2.0f);
    });
    // The printed number wraps to 0 at 10000, while totalCalls goes on counting and holds the full
    // value. SETRPL is traced under the level it has just set.
    const std::vector<std::string> expected = {" C9999 SETRPL IFLRPL=       3     IUNRPL=       6",
                                               " C   0 SETANG TXTANG=  2.0000"};
    EXPECT_EQ(joined(lines), joined(expected));
    EXPECT_EQ(gKrtFrameState.totalCalls, 10000);
}

TEST_F(ProtocolTest, RoutineNumbersOutsideTheTableAreLoggedAsRoutineOne) {
    startRun(3);
    const auto lines = stdoutLines([] {
        int severity = 0;
        // 0 lies just below the valid routine numbers and 114 just above them.
        for (int routine : {0, 114}) {
            ASSERT_TRUE(krtEnter());
            qllogc(routine, severity);
            // The call is closed as routine 1, the number it was logged under, so the opening and
            // closing agree and no error is printed.
            qllogr(1);
        }
    });
    EXPECT_EQ(gKrtCallStats.calls[1], 2);
    ASSERT_GE(lines.size(), 4u);
    // Just the beginning of the line is compared, because no argument values were traced for these
    // calls and what follows INMXYP= is not fixed.
    EXPECT_EQ(lines[0].rfind(" C   3 SRFLNE XPTARR= *ARRAY*     YPTARR= *ARRAY*     INMXYP=", 0), 0u)
        << lines[0];
    EXPECT_EQ(joined(lines).find("ERROR**"), std::string::npos) << joined(lines);
    EXPECT_NE(joined(lines).find(" C   4 SRFLNE"), std::string::npos);
    EXPECT_EQ(gKrtFrameState.tracePosition, 0);
}

TEST_F(ProtocolTest, ACallLeftOpenIsClosedByTheNextWithAnInternalError) {
    startRun(3);
    const auto lines = stdoutLines([] {
        // Opens a SETPEN by hand: enter, trace the two arguments by position, then log. The
        // closing qllogr is left out on purpose, so SETWIN finds the call still open.
        ASSERT_TRUE(krtEnter());
        krtTraceInt(1, 2);
        krtTraceInt(2, 3);
        int severity = 0;
        qllogc(kRoutineSetpen, severity);
        krtSetwin(4, 3, 0, 0);
    });
    // The abandoned call is printed first, with its own number and arguments, followed by the
    // error and the frame line. SETWIN then appears as call 4, and the getwin check below shows
    // that it took effect.
    const std::vector<std::string> expected = {
        " C   3 SETPEN IPNREG=       2     IPNBLD=       3",
        " ERROR** 901 KRT INTERNAL STATE FOUND INCONSISTENT.",
        " +           MAY BE THE RESULT OF USER PROGRAM ERRORS, INVALID DATA,",
        " +           MACHINE OR OPERATOR ERRORS, OR KRT ERRORS.",
        " +           CONSULT KRT MANUAL FOR ADVICE ON HOW TO PROCEED.",
        " +           KRT STATUS WILL BE DISPLAYED, THEN RECOVERY ATTEMPTED.",
        " D           *KRT SYSTEM STATUS DISPLAY*",
        " D           (DISPLAY SUPPRESSED AS INSTALLATION PARAMETER.)",
        kFrameLine,
        " C   4 SETWIN XWNLEN=  4.0000     YWNLEN=  3.0000     XWNOFF=  0.0000",
        " +            YWNOFF=  0.0000"};
    EXPECT_EQ(joined(lines), joined(expected));
    EXPECT_EQ(gKrtFrameState.accumulatedSeverity, 8);
    EXPECT_EQ(gKrtSectionState.statusDisplayCount, 1);
    EXPECT_EQ(gKrtFrameState.tracePosition, 0);
    float length = 0, height = 0, x = 0, y = 0;
    getwin(length, height, x, y);
    EXPECT_EQ(length, 4.0f);
}

TEST_F(ProtocolTest, ASecondStatusDisplayReachesTheErrorLimit) {
    startRun(2);
    stdoutLines([] {
        qllogr(kRoutineSetpen);  // nothing open: error 902 and a status display
        qllogr(kRoutineSetpen);
    });
    // One status display leaves the run usable, as the SETWIN in the preceding test shows. The
    // second one disables it.
    EXPECT_EQ(gKrtSectionState.statusDisplayCount, 2);
    EXPECT_TRUE(krtIsSet(gKrtFrameState.disabled));
}

TEST_F(ProtocolTest, EveryInitialisationRestoresTheDefaults) {
    stdoutLines([] {
        bgnplt();
        // These calls move the report level to 1, the font to 5 and the map factor to 2. After
        // ENDPLT the next call opens a new run, which must bring back 3, 1 and 1.0.
        krtSetrpl(1, 6);
        krtSetfnt(5);
        krtSetmsr(2.0f);
        endplt();
        krtSetang(10.0f);  // a new run
    });
    EXPECT_EQ(gKrtTextState.itpfnt, 1);
    EXPECT_EQ(gKrtFrameState.pmufac, 1.0f);
    EXPECT_EQ(gKrtFrameState.iflrpl, 3);
    // Counting starts again with the new run, and SETANG is its first call. The angle of 10 is
    // therefore that call's own setting and not a left-over.
    EXPECT_EQ(gKrtFrameState.totalCalls, 1);
    EXPECT_EQ(gKrtTextState.txtang, 10.0f);
    EXPECT_EQ(gKrtFrameState.iunrpl, 6);
    float height = 0;
    for (int style = 1; style <= 6; ++style) {
        qlchgt(style, height);
        const float expected[6] = {0.07f, 0.1f, 0.14f, 0.21f, 0.28f, 0.35f};
        EXPECT_FLOAT_EQ(height, expected[style - 1]);
    }
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[3].dash[0], 0.1f);
    EXPECT_FLOAT_EQ(gKrtLineStyles.patterns[9].gap[2], 0.08f);
    EXPECT_EQ(gKrtLineStyles.patterns[8].pairs, 3);
    EXPECT_TRUE(gKrtLineStyles.patterns[7].boldDashes);
    EXPECT_EQ(gKrtFillState.colourCount, 8);
    EXPECT_EQ(gKrtFillState.colours[7], 8);
    EXPECT_EQ(gKrtLineStyles.penStateWord, 2);
    EXPECT_FLOAT_EQ(gKrtGridState.boldOffsets[5], 0.003f);
    // The length is passed explicitly, so the comparison covers exactly 40 characters and needs no
    // terminator in the buffer.
    EXPECT_EQ(std::string(gKrtCallStats.stringTrace, 40), std::string(40, '*'));
    EXPECT_EQ(gKrtCallStats.sectionClass[kRoutineSrfpac], kClassSurfaceAnnotation);
    EXPECT_EQ(gKrtCallStats.argumentWords[kRoutineSrfpac], 12);
    EXPECT_EQ(gKrtCallStats.argumentWords[76], 0);
    EXPECT_EQ(gKrtCallStats.sectionClass[120], kClassTraceOnly);
}

TEST_F(ProtocolTest, InitialisationMarkers) {
    int armed = -1, answered = 0;
    // Function 1 hands back the marker and clears it, and function 2 arms it again. The reads
    // therefore give 1, then 0, then 1 once more after arming.
    qliint(1, armed);
    EXPECT_EQ(armed, 1) << "armed at program start";
    qliint(1, armed);
    EXPECT_EQ(armed, 0);
    qliint(2, armed);
    qliint(1, armed);
    EXPECT_EQ(armed, 1);
    // armed still holds 1 from the read above, so the 0 expected below can only have been written
    // by this call.
    initOnceMarker(1, answered, armed);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(armed, 0);
    int value = 0;
    qlimch(1, value);
    EXPECT_EQ(value, 31);
    qlimch(2, value);
    EXPECT_EQ(value, 4);
    qlimch(3, value);
    EXPECT_EQ(value, 0);
    // Pairs of kind and unit number. Kind 1 gives 6, the same number that iunrpl holds after
    // initialisation.
    const std::vector<std::pair<int, int>> units = {{1, 6}, {2, 20}, {3, 0}, {4, 0}};
    for (auto [kind, unit] : units) {
        qlilun(kind, value);
        EXPECT_EQ(value, unit) << kind;
    }
}

}  // namespace
