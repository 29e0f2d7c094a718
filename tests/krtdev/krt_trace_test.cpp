// The call trace line, column for column, for a routine of each shape, and the real edit it
// uses.
#include <gtest/gtest.h>

#include "krt_test_support.h"

using namespace krttest;

namespace {

// Compares the trace the kernel writes for a call with literal expected lines, column for column.
// One test runs a table of calls, most through public entries and three through logRoutine, which
// supplies the routine number itself. Each of them starts from a reset kernel and startRun, whose
// two calls make the traced call number 3. The other two tests check the real and integer edits
// directly, without a plot, so a wrong number format can be told apart from a wrong line layout.
class TraceTest : public KernelTest {};

// Logs a routine that has no public entry in this system with the given integer arguments.
void logRoutine(int routine, std::vector<int> integers) {
    // Nothing is recorded when krtEnter refuses the call; the case then fails for want of lines.
    if (!krtEnter()) return;
    // Arguments are recorded before qllogc gets the routine number, and are counted from 1: {1, 5}
    // gives parameter 1 the value 1 and parameter 2 the value 5.
    for (size_t k = 0; k < integers.size(); ++k) krtTraceInt(int(k) + 1, integers[k]);
    int severity = 0;
    qllogc(routine, severity);
    qllogr(routine);
}

float gPoints[4] = {0, 1, 1, 0};
float gElevations[4] = {0, 0, 0, 0};
// The length is passed along as the last argument, hence IDMWRK= 100 in the expected lines.
int gWork[100];
// 26 capitals and 24 small letters make 50 characters, past the 40 that the trace shows: 37 are
// kept and "..." fills the rest.
const std::string kFifty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";

TEST_F(TraceTest, TraceLinesOfEveryShape) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;  // the first lines the call writes
    };
    // Expected straight after the parameters when the text is empty, which shows that no M21 line
    // is written for it.
    const std::string frameLine = " +           (CALL OCCURS IN FRAME   1)";
    // Three parameters go on a line. A real fills twelve columns; an integer fills eight and is
    // normally padded to twelve, so the next label keeps its column. SETMSH and SETPLU lack that
    // padding, leaving one blank before their second label.
    const std::vector<Case> cases = {
        {"no parameters", [] { nulmap(); }, {" C   3 NULMAP"}},
        {"reals outside the fixed range, zero and negative",
         [] { krtSetwin(123456.7f, 0.05f, 0, -2.5f); },
         {" C   3 SETWIN XWNLEN= 0.12346E+06 YWNLEN= 0.50000E-01 XWNOFF=  0.0000",
          " +            YWNOFF= -2.5000"}},
        {"reals at the edges of the fixed range",
         [] { krtSetwin(99999.7f, 0.1f, 99999.4f, 0.099999f); },
         {" C   3 SETWIN XWNLEN= 0.10000E+06 YWNLEN= 0.10000     XWNOFF=  99999.",
          " +            YWNOFF= 0.99999E-01"}},
        {"a nine-digit integer", [] { krtSetsym(123456789); }, {" C   3 SETSYM ITPSYM=********"}},
        {"arrays, a text and more than three parameters",
         [] { krtSrfpac(gPoints, gPoints, 4, -1, "LABEL", 5, 2, gElevations, 2, 2, gWork, 100); },
         {" C   3 SRFPAC XBDARR= *ARRAY*     YBDARR= *ARRAY*     INMBND=       4",
          " +            ITPPAT=      -1     CHTEXT=*STRING*     ICHCNT=       5",
          " +            ITPTXT=       2     ELVARR= *ARRAY*     IDMXCL=       2",
          " +            IDMYRW=       2     IWKARR= *ARRAY*     IDMWRK=     100",
          " +       M21 STRING PARAMETER 5=LABEL"}},
        {"results",
         [] {
             // Output arguments are traced as *RESULT*, so their starting values do not show.
             float x = 0, y = 0;
             krtClcpwn(1.5f, 2.5f, x, y);
         },
         {" C   3 CLCPWN XWNLOC=  1.5000     YWNLOC=  2.5000     XPGLOC=*RESULT*",
          " +            YPGLOC=*RESULT*"}},
        {"SETAHD's label without the blank", [] { logRoutine(104, {7}); },
         {" C   3 SETAHD ITYPE=       7"}},
        {"SETMSH's second field right after the first value", [] { logRoutine(93, {1, 5}); },
         {" C   3 SETMSH IFLGMH=       1 IPENMH=       5"}},
        {"SETPLU's second field right after the first value", [] { logRoutine(94, {0, 42}); },
         {" C   3 SETPLU IFLGUN=       0 IUNPLT=      42"}},
        {"a text longer than 40 characters",
         [] { krtSrftxc(gPoints, gPoints, 1, 0, 1, kFifty.c_str(), 50, gElevations, 2, 2, gWork, 100); },
         {" C   3 SRFTXC XPTARR= *ARRAY*     YPTARR= *ARRAY*     INMXYP=       1",
          " +            ILNNUM=       0     ITPTXT=       1     CHTEXT=*STRING*",
          " +            ICHCNT=      50     ELVARR= *ARRAY*     IDMXCL=       2",
          " +            IDMYRW=       2     IWKARR= *ARRAY*     IDMWRK=     100",
          " +       M21 STRING PARAMETER 6=" + kFifty.substr(0, 37) + "..."}},
        {"no text", [] { krtSrftxc(gPoints, gPoints, 1, 0, 1, "", 0, gElevations, 2, 2, gWork, 100); },
         {" C   3 SRFTXC XPTARR= *ARRAY*     YPTARR= *ARRAY*     INMXYP=       1",
          " +            ILNNUM=       0     ITPTXT=       1     CHTEXT=*STRING*",
          " +            ICHCNT=       0     ELVARR= *ARRAY*     IDMXCL=       2",
          " +            IDMYRW=       2     IWKARR= *ARRAY*     IDMWRK=     100", frameLine}},
        {"the first name of a text pair after its first entry's mark",
         [] {
             // Set inside the call because the reset before each case would undo it; with 9 the
             // same entry is logged as SRFTXT.
             gKrtRunState.textEntryFlag = 9;
             krtSrftxc(gPoints, gPoints, 1, 0, 1, "", 0, gElevations, 2, 2, gWork, 100);
         },
         {" C   3 SRFTXT XPTARR= *ARRAY*     YPTARR= *ARRAY*     INMXYP=       1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each case needs its own reset to be call 3
        // again.
        krtResetRunState();
        startRun(3);
        std::vector<std::string> lines = stdoutLines(c.call);
        // Checked before the resize, which would pad a short output with empty lines. Whatever
        // follows the expected lines is dropped.
        ASSERT_GE(lines.size(), c.lines.size()) << joined(lines);
        lines.resize(c.lines.size());
        EXPECT_EQ(joined(lines), joined(c.lines));
    }
}

// The form is chosen after rounding to five digits: 0.0999996 becomes 0.10000 and stays fixed,
// while 99999.5 becomes 100000 and takes an exponent. A three-digit exponent drops the E to keep
// twelve columns.
TEST_F(TraceTest, RealEdit) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "  0.0000    "},      {1.0, "  1.0000    "},       {-1.0, " -1.0000    "},
        {0.5, " 0.50000    "},      {12345.6, "  12346.    "},   {-12345.6, " -12346.    "},
        {0.1, " 0.10000    "},      {99999.4, "  99999.    "},   {99999.5, " 0.10000E+06"},
        {0.0999996, " 0.10000    "}, {0.0999994, " 0.99999E-01"}, {-3e-20, "-0.30000E-19"},
        {1e38, " 0.10000E+39"},     {1e120, " 0.10000+121"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(krtEditReal(value), text) << value;
}

TEST_F(TraceTest, IntegerEditUsesAsterisksWhenTheValueDoesNotFit) {
    // The sign takes a column: seven digits and a minus just fill eight, and one more digit turns
    // the whole field into asterisks.
    EXPECT_EQ(krtEditInteger(-9999999, 8), "-9999999");
    EXPECT_EQ(krtEditInteger(-10000000, 8), "********");
    EXPECT_EQ(krtEditInteger(12, 2), "12");
    EXPECT_EQ(krtEditInteger(123, 2), "**");
}

}  // namespace
