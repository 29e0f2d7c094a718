/*
 * Reads decimal integers from text, telling a number that is out of range or not whole from text
 * that is no number. scanIntegerWords applies scanIntegerText word by word, and both write their
 * output only when the result is Taken. The refusal functions turn the other results into phrases.
 */
#include "data/integer_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

IntegerText scanIntegerText(const char* text, int* value) {
    if (text == nullptr) return IntegerText::NotANumber;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // Where long has 64 bits, 2147483648 parses without ERANGE, so the int bounds are compared as
    // well.
    const bool above = (errno == ERANGE && parsed > 0) || parsed > 2147483647L;
    const bool below = (errno == ERANGE && parsed < 0) || parsed < -2147483647L - 1;
    errno = 0;
    if (end == text) return IntegerText::NotANumber;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // An exponent needs a digit: "1e5" and "1e+5" are reals, while "12em" is read as 12.
    const bool exponent = (*end == 'e' || *end == 'E') &&
                          (digit(end[1]) || ((end[1] == '+' || end[1] == '-') && digit(end[2])));
    // Comes before the range checks, so "3000000000.5" is NotWhole rather than AboveRange.
    if (*end == '.' || exponent) {
        // A real beyond what a double holds ("1e999") is no number, as inf is.
        return std::isfinite(std::strtod(text, nullptr)) ? IntegerText::NotWhole : IntegerText::NotANumber;
    }
    if (above) return IntegerText::AboveRange;
    if (below) return IntegerText::BelowRange;
    *value = static_cast<int>(parsed);
    return IntegerText::Taken;
}

IntegerText scanIntegerWords(const char* text, int* values, int count) {
    if (text == nullptr) return IntegerText::NotANumber;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    // Collected apart, so that a bad third word leaves the caller's values untouched.
    std::vector<int> read(static_cast<size_t>(count > 0 ? count : 0));
    for (int& value : read) {
        while (blank(*text)) ++text;
        const char* wordEnd = text;
        while (*wordEnd != '\0' && !blank(*wordEnd)) ++wordEnd;
        // When the text runs out early the word is empty, which scans as NotANumber; words beyond
        // count are not looked at.
        const std::string word(text, wordEnd);
        const IntegerText result = scanIntegerText(word.c_str(), &value);
        if (result != IntegerText::Taken) return result;
        text = wordEnd;
    }
    std::copy(read.begin(), read.end(), values);
    return IntegerText::Taken;
}

const char* integerTextRefusal(IntegerText read, const char* text) {
    switch (read) {
    case IntegerText::NotWhole: return "not a whole number";
    case IntegerText::AboveRange: return "above 2147483647";
    case IntegerText::BelowRange: return "below -2147483648";
    case IntegerText::NotANumber: return text != nullptr ? numberTextRefusal(text) : nullptr;
    case IntegerText::Taken: return nullptr;
    }
    return nullptr;
}

// For text already refused: it does not test whether the text is a number, so even "12" gives "not
// a number". "inf" and "1e999" are told apart as not finite.
const char* numberTextRefusal(const char* text) {
    if (text == nullptr) return "no value";
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    if (*text == '\0') return "no value";
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end != text && !std::isfinite(parsed)) return "not a finite number";
    return "not a number";
}
