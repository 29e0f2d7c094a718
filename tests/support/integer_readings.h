// The readings of typed integers every road into the viewer must give alike (a typed field,
// a -v option or a vue file, a script): the value taken, or the words of the refusal, with
// the bound a number passes written whole. Header only.
#pragma once

namespace testsupport {

struct IntegerReading {
    const char* typed;
    int value;        // the integer taken (when why is null)
    const char* why;  // the refusal's words; null when taken
};

inline constexpr IntegerReading kIntegerReadings[] = {
    {" 12 ", 12, nullptr},                    // outer blanks are no part of the number
    {"7e", 7, nullptr},                       // letters after the digits are passed over
    {"2.5", 0, "not a whole number"},         // a real is no integer
    {"99999999999", 0, "above 2147483647"},   // beyond an int: the bound as written
    {"-99999999999", 0, "below -2147483648"},
};

}  // namespace testsupport
