// Date, time and clock of the report. Every reading comes from one installation hook; the
// service prepares the date and time texts once per run, calibrates the clock and answers
// the report routines. This system's hook supplies nothing, so its reports carry no date and
// no time and its calls are not timed; the conversions serve an installation that does.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "krtdev/krt_internal.h"

namespace {
// ---------------------------------------------------------------------------- names
const char* const kDayNames[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                  "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kMonthNames[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                     "MAY",     "JUNE",     "JULY",      "AUGUST",
                                     "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// The lookup is repeated for each use, so a null pointer falls back to qlxops and a hook installed
// later serves the next reading.
KrtOpsHook installedHook() { return gKrtRunState.opsHook ? gKrtRunState.opsHook : qlxops; }

// The absolute value of INT_MIN does not fit an int, so that input gives INT_MAX. Readings pass
// through here before they go to the hook, which therefore sees no negative argument except the -1
// that opens a calibration.
int magnitude(int value) { return value == INT_MIN ? INT_MAX : std::abs(value); }

void blankText(char* text, int count) {
    if (text && count > 0) std::memset(text, ' ', size_t(count));
}

// Places `result` at the start of text and blanks the rest up to the capacity; false when it
// does not fit.
bool placeText(const std::string& result, int capacity, char* text) {
    // On failure text is left untouched, so the caller does its own blanking. On success no
    // terminating null is added, and the caller must go by the length. A result that exactly fills
    // the capacity is accepted.
    if (int(result.size()) > capacity || !text) return false;
    std::memcpy(text, result.data(), result.size());
    blankText(text + result.size(), capacity - int(result.size()));
    return true;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be in 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// ---------------------------------------------------------------------------- first use
void prepareDateAndTime() {
    // Fills the state that qliops serves. The clock comes first because its latest reading is the
    // argument of the date, time and format requests that follow.
    KrtDateTimeState& state = gKrtViewState.dateTime;
    KrtOpsHook hook = installedHook();
    int ok = 0, resolution = 1, reading = 0;
    qlcrsl(ok, resolution, reading);
    // A failed calibration leaves the clock fields as they were, and qliops then answers request 1
    // with a count of 0.
    if (ok == 1) {
        state.clockAvailable = 1;
        state.resolution = resolution;
        int request = 1, argument = magnitude(reading), capacity = 60, status = 0, count = 0;
        int values[60] = {0};
        char text[60];
        hook(request, argument, capacity, status, text, values, count);
        state.latestReading = values[0];
        state.clockRate = values[1];
    }

    // Request 2 asks for the date and request 3 for the time. Status 1 means numbers in values,
    // which are converted here. Status 2 means finished text, taken as it is up to the room. With
    // another status or a count out of range the stored text stays empty.
    for (int request : {2, 3}) {
        int asked = request, argument = magnitude(state.latestReading), capacity = 60;
        int status = 0, count = 0;
        int values[60] = {0};
        char text[60];
        blankText(text, 60);
        hook(asked, argument, capacity, status, text, values, count);
        std::string& target = request == 2 ? state.dateText : state.timeText;
        const int room = request == 2 ? state.dateCapacity : state.timeCapacity;
        target.clear();
        // A date needs year, month and day; a time needs five values from the hour down.
        const int minimum = request == 2 ? 3 : 5;
        if (status == 1 && count >= minimum && count <= 60) {
            char converted[50];
            int length = 0;
            if (request == 2)
                qldcnv(values[0], values[1], values[2], std::min(room, 50), converted, length);
            else
                qltcnv(values, count, std::min(room, 50), converted, length);
            // A failed conversion returns length -1, so the target keeps the empty string set
            // above.
            if (length > 0) target.assign(converted, size_t(length));
        } else if (status == 2 && count >= 1 && count <= 60) {
            target.assign(text, size_t(std::min(count, room)));
        }
    }

    char format[60];
    int length = 0;
    qldfmt(state.formatCapacity, format, length);
    if (length >= 2 && length <= 60)
        state.statusFormat.assign(format, size_t(length));
    else
        state.statusFormat.clear();
    // Set even when the hook supplied nothing, so that the empty texts are kept and the hook is
    // not asked for them at each report call.
    state.prepared = 1;
}
}  // namespace

// ---------------------------------------------------------------------------- the hook
void qlxops(int& request, int& /*reading*/, int& /*capacity*/, int& status, char* /*text*/,
            int* /*values*/, int& count) {
    // Status 0 tells the callers that nothing was supplied: qlcrsl gives up at its first reading
    // and the texts stay empty, whatever count says.
    status = 0;
    switch (request) {
    case 1: count = 2; break;
    case 2: count = 3; break;
    case 3: count = 5; break;
    case 4: count = 26; break;
    default: break;
    }
}

// Null brings back qlxops. The texts are read when the state is prepared, so a hook that should
// supply them has to be installed before the first call of qliops.
void krtSetOpsHook(KrtOpsHook hook) { gKrtRunState.opsHook = hook; }

// ---------------------------------------------------------------------------- the service
void qliops(int request, int capacity, char* text, int* values, int& count) {
    KrtDateTimeState& state = gKrtViewState.dateTime;
    if (!state.prepared) prepareDateAndTime();
    count = 0;
    if (request == 1) {
        // Three slots are needed because the resolution is added behind the two values of the
        // hook.
        if (!state.clockAvailable || capacity < 3 || !values) return;
        int asked = 1, argument = magnitude(state.latestReading), room = capacity, status = 0;
        int placed = 0;
        char unused[1] = {' '};
        installedHook()(asked, argument, room, status, unused, values, placed);
        values[2] = state.resolution;
        count = 3;
        // Kept as the argument for the next clock request.
        state.latestReading = values[0];
        return;
    }
    const std::string* stored = request == 2   ? &state.dateText
                                : request == 3 ? &state.timeText
                                : request == 4 ? &state.statusFormat
                                               : nullptr;
    if (!stored || !text) return;
    const int length = int(stored->size());
    // A text longer than the capacity is refused whole, not cut short.
    if (length < 1 || length > capacity) return;
    std::memcpy(text, stored->data(), size_t(length));
    count = length;
}

void qldate(int capacity, char* text, int& count) {
    int values[3] = {0, 0, 0};
    qliops(2, capacity, text, values, count);
}

void qlclok(int capacity, char* text, int& count) {
    int values[3] = {0, 0, 0};
    qliops(3, capacity, text, values, count);
}

// ---------------------------------------------------------------------------- clock calibration
void qlcrsl(int& ok, int& resolution, int& reading) {
    // Estimates how finely the clock really ticks. Ten passes each wait for the reading to move
    // on, and the sum of the advances gives the steps per second. Any early return leaves ok at 0,
    // resolution at 1 and reading at 0.
    KrtOpsHook hook = installedHook();
    ok = 0;
    resolution = 1;
    reading = 0;
    int latest = 0, rate = 0;
    long long totalAdvance = 0;
    char text[2] = {' ', ' '};
    for (int pass = 1; pass <= 10; ++pass) {
        int request = 1, capacity = 2, status = 0, count = 0;
        int argument = pass == 1 ? -1 : magnitude(latest);
        const int sent = argument;
        int values[2] = {0, 0};
        hook(request, argument, capacity, status, text, values, count);
        // The hook takes its arguments by reference, so they are checked for being unchanged. The
        // argument of pass 1 is exempt.
        if (request != 1 || (pass > 1 && argument != sent) || capacity != 2 || status != 1 ||
            count != 2 || values[1] < 1 || values[1] > 9999)
            return;
        latest = values[0];
        rate = values[1];
        long long advance = 0;
        // The wait is limited to 100 further readings, so a clock that stands still cannot hold
        // the run; such a pass adds nothing.
        for (int further = 0; further < 100 && advance <= 0; ++further) {
            request = 1;
            capacity = 2;
            argument = magnitude(latest);
            const int sentAgain = argument;
            hook(request, argument, capacity, status, text, values, count);
            if (argument != sentAgain || values[0] < latest) return;
            advance += (long long)values[0] - latest;
            latest = values[0];
        }
        totalAdvance += advance;
    }
    if (totalAdvance <= 0) return;
    // With a rate of 1000 and a total advance of 156, steps is 10000 / 156 = 64, which is below
    // half the rate and is rounded to 60. With a rate of 100 and a total of 10, steps is 100, not
    // below 50, so the rate itself is the resolution.
    long long steps = 10LL * rate / totalAdvance;
    const long long half = rate / 2;
    long long chosen = rate;
    if (steps < half) {
        if (steps < 1)
            steps = 1;
        else if (steps >= 10 && steps <= 99)
            steps = (steps + 5) / 10 * 10;
        else if (steps >= 100 && steps <= 999)
            steps = (steps + 50) / 100 * 100;
        else if (steps >= 1000 && steps <= 9999)
            steps = (steps + 500) / 1000 * 1000;
        // Compared again because rounding can lift steps to half the rate: at rate 100, 45 becomes
        // 50 and the rate is chosen.
        chosen = steps < half ? steps : rate;
    }
    ok = 1;
    resolution = int(chosen);
    reading = latest;
}

// ---------------------------------------------------------------------------- conversions
void qldfmt(int capacity, char* text, int& length) {
    int request = 4, argument = magnitude(gKrtViewState.dateTime.latestReading), room = 60;
    int status = 0, count = 0;
    int values[1] = {0};
    char edit[61];
    blankText(edit, 61);
    installedHook()(request, argument, room, status, edit, values, count);
    if (status == 2 && count >= 2 && count <= 60) {
        // Wraps the hook's edit text in a Fortran format. The wrapping adds 12 characters, so an
        // edit text of 48 needs a capacity of 60.
        const std::string result = "(1X,A1,11X," + std::string(edit, size_t(count)) + ")";
        if (placeText(result, capacity, text)) {
            length = int(result.size());
            return;
        }
    }
    length = -1;
    if (capacity >= 1 && capacity <= 1024) blankText(text, capacity);
}

void qldcnv(int year, int month, int day, int capacity, char* text, int& length) {
    auto fail = [&] {
        length = -1;
        if (capacity >= 1) blankText(text, std::min(capacity, 50));
    };
    // Years from 0 to 1582 are taken as offsets from 1900, so 95 becomes 1995. Later years stand
    // as given.
    if (year >= 0 && year <= 1582) year += 1900;
    if (year < 1583 || year > 9999 || month < 0 || month > 12 || day < 1) return fail();
    // Month 0 means that day is the day of the year. In 2000, day 61 gives f = 62, g = 15300 /
    // 3055 = 5, month 3 and day 62 - 152 + 91 = 1, the first of March.
    if (month == 0) {
        if (day > 366) return fail();
        const int leap = leapYear(year) ? 1 : 0;
        const int f = day > 59 + leap ? day + 2 - leap : day;
        const int g = (100 * f + 9100) / 3055;
        month = g - 2;
        day = f - (3055 * g) / 100 + 91;
        if (month < 1 || month > 12 || day < 1 || day > 31) return fail();
    } else if (day > 31) {
        return fail();
    }
    // A day beyond its month's length is as invalid as any other date.
    if (day > daysInMonth(year, month)) return fail();

    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. For 1 January 2000, m is 13, y is 1999 and n is 730428; the
    // remainder by 7 is 6, SATURDAY.
    const int m = month <= 2 ? month + 12 : month;
    const int y = month <= 2 ? year - 1 : year;
    const long long n = 146097LL * (y / 400) + 36524LL * ((y % 400) / 100) +
                        1461LL * ((y % 100) / 4) + 365LL * (y % 4) + (153 * (m - 3) + 2) / 5 +
                        day + 2;
    const int weekday = int(n % 7);
    const std::string result = std::string(kDayNames[weekday]) + " " + std::to_string(day) + " " +
                               kMonthNames[month - 1] + " " + std::to_string(year);
    if (!placeText(result, capacity, text)) return fail();
    length = int(result.size());
}

void qltcnv(const int* values, int count, int capacity, char* text, int& length) {
    auto fail = [&] {
        length = -1;
        if (capacity >= 1 && capacity <= 1024) blankText(text, capacity);
    };
    if (count < 5 || count > 1024 || !values) return fail();
    for (int i = 0; i < 5; ++i)
        if (values[i] < 0) return fail();
    // Works in hundredths of a second, with values[4] in thousandths. Whole seconds, minutes and
    // hours are carried upwards: 23, 59, 59, 99, 10 gives finer = 100, and the carry runs through
    // to hour 24, printed as 12.00.00 A.M.
    const long long finer = values[3] + (long long)values[4] / 10;
    const long long seconds = values[2] + finer / 100;
    const long long second = seconds % 60;
    const long long minutes = values[1] + seconds / 60;
    const long long minute = minutes % 60;
    long long hour = values[0] + minutes / 60;
    // Tested after the carry, so minutes or seconds that push the hour past 24 are refused too.
    if (hour > 24) return fail();
    bool afternoon = false;
    if (hour == 24) {
        hour = 0;
    } else if (hour >= 12) {
        afternoon = true;
        hour -= 12;
    }
    // The twelve-hour clock has no hour 0: both midnight and noon print as 12, told apart by
    // afternoon.
    if (hour == 0) hour = 12;
    char result[32];
    std::snprintf(result, sizeof result, "%lld.%02lld.%02lld %s", hour, minute, second,
                  afternoon ? "P.M." : "A.M.");
    if (!placeText(result, capacity, text)) return fail();
    length = int(std::strlen(result));
}
