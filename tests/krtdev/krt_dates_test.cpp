// Date and time texts, the clock calibration against scripted installation hooks, and the
// report of an installation whose hook supplies a clock, a date and a time.
#include <gtest/gtest.h>

#include <cstring>

#include "krt_test_support.h"

using namespace krttest;

namespace {

// Dates and times are turned into padded texts, and an installation hook is scripted to act as the
// system's clock, calendar and edit supplier. The conversion tests call the routines directly with
// tables of valid and refused values. The later tests fill the global script, install the hook and
// then compare calibration results or captured report lines. Since the hook changes the script's
// reading as it runs, a test starts from a fresh script before installing it.
class DatesTest : public KernelTest {};

std::string dateText(int year, int month, int day, int capacity, int& length) {
    // The '#' filling shows any position that qldcnv leaves unwritten, so the comparison also
    // proves the blank padding up to the capacity.
    std::vector<char> text(size_t(capacity) + 1, '#');
    qldcnv(year, month, day, capacity, text.data(), length);
    return std::string(text.data(), size_t(capacity));
}

TEST_F(DatesTest, DateTexts) {
    struct Case {
        int year, month, day;
        const char* text;  // null: invalid
    };
    // Month 0 makes the day a day of the year: day 60 is 29 February in 2000, a leap year, but 1
    // March in 1900, which is not one. For the same reason day 366 of 1900 is refused. Year 26 is
    // read as 1926.
    const Case cases[] = {
        {2026, 12, 13, "SUNDAY 13 DECEMBER 2026"}, {26, 12, 13, "MONDAY 13 DECEMBER 1926"},
        {2000, 0, 60, "TUESDAY 29 FEBRUARY 2000"}, {1900, 0, 60, "THURSDAY 1 MARCH 1900"},
        {1900, 0, 365, "MONDAY 31 DECEMBER 1900"}, {2024, 2, 29, "THURSDAY 29 FEBRUARY 2024"},
        {1583, 1, 1, "SATURDAY 1 JANUARY 1583"},   {9999, 12, 31, "FRIDAY 31 DECEMBER 9999"},
        {1900, 0, 366, nullptr},                   {2026, 2, 31, nullptr},
        {2023, 2, 29, nullptr},                    {2026, 4, 31, nullptr},
        {2026, 13, 1, nullptr},                    {2026, 1, 0, nullptr},
        {-1, 1, 1, nullptr},                       {10000, 1, 1, nullptr},
        {2026, 1, 32, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        int length = 0;
        const std::string text = dateText(c.year, c.month, c.day, 50, length);
        if (c.text) {
            EXPECT_EQ(length, int(std::strlen(c.text)));
            EXPECT_EQ(text, c.text + std::string(50 - std::strlen(c.text), ' '));
        } else {
            // A refused date gives length -1 and also blanks the whole text, so no part of an
            // earlier or half-built text remains.
            EXPECT_EQ(length, -1);
            EXPECT_EQ(text, std::string(50, ' '));
        }
    }
    int length = 0;
    // The text needs 23 characters. One place fewer is refused outright instead of cutting the
    // text, while an exact fit is accepted.
    EXPECT_EQ(dateText(2026, 12, 13, 22, length), std::string(22, ' '));
    EXPECT_EQ(length, -1) << "23 characters do not fit in 22";
    EXPECT_EQ(dateText(2026, 12, 13, 23, length), "SUNDAY 13 DECEMBER 2026");
    EXPECT_EQ(length, 23);
}

TEST_F(DatesTest, TimeTexts) {
    struct Case {
        std::vector<int> values;
        int capacity;
        const char* text;  // null: invalid
    };
    // Excess seconds carry: 9.05 with 70 seconds becomes 9.06.10, and 23.59.59 followed by 99 and
    // 10 passes into the next day as 12.00.00 A.M. At capacity 12, "9.06.10 A.M." just fits, while
    // 10 o'clock needs 13 places and is refused. Four values instead of five are refused as well.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 20, "12.00.00 A.M."},  {{12, 30, 0, 0, 0}, 20, "12.30.00 P.M."},
        {{24, 0, 0, 0, 0}, 20, "12.00.00 A.M."}, {{23, 59, 59, 99, 10}, 20, "12.00.00 A.M."},
        {{13, 5, 9, 0, 0}, 20, "1.05.09 P.M."},  {{9, 5, 70, 0, 0}, 12, "9.06.10 A.M."},
        {{10, 0, 0, 0, 0}, 12, nullptr},         {{25, 0, 0, 0, 0}, 20, nullptr},
        {{1, -1, 0, 0, 0}, 20, nullptr},         {{1, 0, 0, 0}, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "invalid");
        std::vector<char> text(size_t(c.capacity), '#');
        int length = 0;
        qltcnv(c.values.data(), int(c.values.size()), c.capacity, text.data(), length);
        const std::string result(text.begin(), text.end());
        if (c.text) {
            EXPECT_EQ(length, int(std::strlen(c.text)));
            // The buffer has exactly the given capacity, so the result is compared over its full
            // length, padding included.
            EXPECT_EQ(result, c.text + std::string(size_t(c.capacity) - std::strlen(c.text), ' '));
        } else {
            EXPECT_EQ(length, -1);
            EXPECT_EQ(result, std::string(size_t(c.capacity), ' '));
        }
    }
}

TEST_F(DatesTest, ThisSystemsHookSuppliesNothing) {
    char text[50];
    int values[3] = {0, 0, 0};
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = -1;
    qldate(50, text, count);
    EXPECT_EQ(count, 0);
    qlclok(50, text, count);
    EXPECT_EQ(count, 0);
    qliops(1, 3, text, values, count);
    EXPECT_EQ(count, 0);
    qliops(4, 60, text, values, count);
    EXPECT_EQ(count, 0);
    int value = 1, rate = 0, resolution = 0;
    qltime(value, rate, resolution);
    // The starting values differ from the expected ones, so the test sees qltime itself write 0
    // for the reading and -1 for both the rate and the resolution.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rate, -1);
    EXPECT_EQ(resolution, -1);
}

// ---------------------------------------------------------------------------- scripted hooks
struct ScriptedInstallation {
    // The step is added before the value is handed out, so with the defaults the first reading is
    // 1003.
    int reading = 1000;
    int step = 3;       // advance per clock reading
    int rate = 1000;
    int readings = 0;
    int goesBackAfter = -1;  // a clock that goes back after this many readings
    bool changesCapacity = false;
    // A status of 0 leaves that request unanswered. The hook answers date and time when theirs is
    // 1, and the edit when its status is 2.
    int dateStatus = 0, timeStatus = 0, formatStatus = 0;
    std::string format;
};
// Global because the hook's parameters have no place for a test's own data.
ScriptedInstallation gScript;

void scriptedHook(int& request, int& /*reading*/, int& capacity, int& status, char* text,
                  int* values, int& count) {
    // Requests are 1 for the clock, 2 for the date, 3 for the time and 4 for an edit. Status 0
    // stands unless a branch below supplies something; count and values are then left as the
    // caller had them.
    status = 0;
    if (request == 1) {
        ++gScript.readings;
        // With goesBackAfter at 5, readings 1 to 5 advance by the step and the sixth and later
        // ones drop by 10.
        if (gScript.goesBackAfter >= 0 && gScript.readings > gScript.goesBackAfter)
            gScript.reading -= 10;
        else
            gScript.reading += gScript.step;
        values[0] = gScript.reading;
        values[1] = gScript.rate;
        status = 1;
        count = 2;
        // The capacity is passed by reference, which lets the script play a hook that overwrites
        // its caller's argument.
        if (gScript.changesCapacity) capacity = 3;
    } else if (request == 2 && gScript.dateStatus == 1) {
        values[0] = 2026;
        values[1] = 12;
        values[2] = 13;
        status = 1;
        count = 3;
    } else if (request == 3 && gScript.timeStatus == 1) {
        const int time[5] = {13, 5, 9, 0, 0};
        std::memcpy(values, time, sizeof time);
        status = 1;
        count = 5;
    } else if (request == 4 && gScript.formatStatus == 2) {
        std::memcpy(text, gScript.format.data(), gScript.format.size());
        status = 2;
        count = int(gScript.format.size());
    }
}

TEST_F(DatesTest, ClockCalibrationRoundsTheResolutionAndRefusesABadClock) {
    struct Case {
        const char* what;
        int step, rate, goesBackAfter;
        bool changesCapacity;
        int ok, resolution;
    };
    // The step rate is the clock rate divided by the advance per reading: 1000 / 3 gives 333,
    // reported as 300, and 1000 / 50 gives 20. The refused clocks all give ok 0 and resolution 1.
    const Case cases[] = {
        {"333 steps a second round to 300", 3, 1000, -1, false, 1, 300},
        {"20 steps a second stay 20", 50, 1000, -1, false, 1, 20},
        {"half the rate or more gives the rate", 1, 100, -1, false, 1, 100},
        {"a clock that stands still", 0, 1000, -1, false, 0, 1},
        {"a clock going back", 3, 1000, 5, false, 0, 1},
        {"a rate of 0", 3, 0, -1, false, 0, 1},
        {"a rate of 10000", 3, 10000, -1, false, 0, 1},
        {"a hook that changes the capacity", 3, 1000, -1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full reset matters in the loop, since the previous case has moved the reading and the
        // count of readings.
        gScript = ScriptedInstallation{};
        gScript.step = c.step;
        gScript.rate = c.rate;
        gScript.goesBackAfter = c.goesBackAfter;
        gScript.changesCapacity = c.changesCapacity;
        krtSetOpsHook(scriptedHook);
        int ok = -1, resolution = -1, reading = -1;
        qlcrsl(ok, resolution, reading);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(resolution, c.resolution);
        // An accepted clock returns the script's latest reading; a refused one returns 0.
        EXPECT_EQ(reading, c.ok ? gScript.reading : 0);
    }
}

TEST_F(DatesTest, AnInstallationWithClockDateAndTimeShowsThemInTheReport) {
    gScript = ScriptedInstallation{};
    gScript.dateStatus = 1;
    gScript.timeStatus = 1;
    krtSetOpsHook(scriptedHook);
    const auto lines = stdoutLines([] {
        bgnplt();
        gKrtFrameState.iflrpl = 2;
        krtSetwin(10, 8, 1, 2);
        endplt();
    });
    // The three calls are bgnplt, krtSetwin and endplt. One clock step is 3 / 1000 = 0.003
    // seconds, and one step for each call gives the total of 0.009.
    const std::vector<std::string> expected = {
        "1I           EXECUTION REPORT LOG",
        " I           KERRATON PLOT KIT",
        " I           VERSION KRT , RELEASE (5.0 )",
        " I           QUILLON LABS, INC.",
        " I           DATE SUNDAY 13 DECEMBER 2026",
        " I           TIME 1.05.09 P.M.",
        " I           .",
        " S           .",
        " S           SUMMARY OF EXECUTION",
        " S           KRT TOTAL CALLS=         3",
        " S           CALLS WITH ERRORS=       0",
        " S           KRT TOTAL FRAMES=        1",
        " S           FRAMES WITH ERRORS=      0",
        " S           TOTAL TIME IN KRT CALLS= 0.90000E-02 SECONDS.",
        " S           (RESOLUTION OF TIMER IS SECS/ 300)",
        " .",
        " S           END OF SUMMARY"};
    EXPECT_EQ(joined(lines), joined(expected));
}

TEST_F(DatesTest, ElapsedTimeDiagnosticWithAClock) {
    gScript = ScriptedInstallation{};
    krtSetOpsHook(scriptedHook);
    startRun(3);
    const auto lines = stdoutLines([] {
        ASSERT_TRUE(krtEnter());
        krtTraceReal(1, 5.0f);
        int severity = 0;
        qllogc(kRoutineSetang, severity);
        qllogt();
        qllogr(kRoutineSetang);
    });
    // One clock step of 3 at rate 1000 makes the 0.003 seconds. The resolution has a decimal point
    // here, 300., unlike in the closing summary of the execution report.
    const std::vector<std::string> expected = {
        " C   3 SETANG TXTANG=  5.0000",
        " +       M31 ELAPSED TIME IN ROUTINE= 0.30000E-02 SECONDS.",
        " +           (RESOLUTION OF TIMER IS SECS/ 300.)"};
    EXPECT_EQ(joined(lines), joined(expected));
}

TEST_F(DatesTest, AnInstallationEditShowsTheStatusWords) {
    gScript = ScriptedInstallation{};
    gScript.formatStatus = 2;
    gScript.format = "4F10.1";
    krtSetOpsHook(scriptedHook);
    startRun(2);
    char text[60];
    int length = 0;
    qldfmt(60, text, length);
    // The installation supplies just the inner edit; qldfmt puts it behind the carriage control,
    // the line letter and 11 blanks.
    EXPECT_EQ(std::string(text, size_t(length)), "(1X,A1,11X,4F10.1)");
    const auto lines = stdoutLines([] { qllogd(); });
    // Two heading lines, the title and the edit itself, come before 512 lines of status words
    // printed four to a line.
    ASSERT_EQ(lines.size(), 2u + 512u);
    EXPECT_EQ(lines[0], " D           *KRT SYSTEM STATUS DISPLAY*");
    EXPECT_EQ(lines[1], "(1X,A1,11X,4F10.1)");
    // F10.1 prints 31416.0, seven characters, right-aligned in ten columns, hence the three extra
    // blanks before each number.
    EXPECT_EQ(lines[2], " D              31416.0   31416.0   31416.0   31416.0")
        << "the first status word is the initialised flag";
}

}  // namespace
