// String and number helpers of the data-file library.
//
// Null-safe text comparison, formatting of numbers for display, strict parsing of numbers
// from text, tolerant comparison of floating-point values (with the suite's null value
// 1e20), the "nice" step of a range, the point-in-polygon test used for picking, and the
// readers of fixed-width fields of the legacy grid header. Texts are returned as owned
// strings, never as shared static buffers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

// The suite's null value and the distance within which a value counts as null.
constexpr double kNullValue = 1e20;
constexpr double kNullTolerance = 1e15;
// True when the value lies within 1e15 of 1e20 (inclusive).
inline bool isNullValue(double value) {
    return value >= kNullValue - kNullTolerance && value <= kNullValue + kNullTolerance;
}

// ---- Texts ----------------------------------------------------------------------------

// 1 when both texts are present and equal ignoring case; a null never matches.
int isEqualNoCase(const char* a, const char* b);
// 0 when both are null or equal ignoring case, 1 when exactly one is null, otherwise the
// sign of the case-insensitive comparison (-1 or 1).
int compareNoCase(const char* a, const char* b);
// 1 when both are null or both equal (case-sensitive), else 0.
int stringsEqual(const char* a, const char* b);
// The length without trailing blanks; 0 for null, empty or all-blank texts.
size_t getTrimmedLength(const char* text);
// All the texts joined in order (null entries are skipped).
std::string concatStrings(std::initializer_list<const char*> texts);
// Lower-cases every upper-case letter in place (null is ignored).
void toLowerInPlace(char* text);
void toLowerInPlace(std::string& text);

// printf into a string of whatever length the text takes.
std::string printfString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Numbers as texts -----------------------------------------------------------------

// Removes trailing zeros and blanks after a decimal point, keeping a zero right after the
// point (5.000 gives 5.0, 12.50 gives 12.5); a text with an exponent or without a point
// is left as it is.
void trimTrailingZeros(std::string& text);
// "%g", with ".0" appended when the text holds neither '.' nor 'e'.
std::string formatFloat(float value);
// Precision 0: "%f" with trailing zeros trimmed (".0" appended without a point). Precision
// n > 0: "%.*g" with n digits; an exponent form with n > 3 is made again with n - 3 digits;
// otherwise ".0" is appended when there is no point.
std::string formatReal(double value, int precision);
// Mode 1: exactly one decimal, mode 2: exactly two (zeros filled in, extra digits cut, not
// rounded). A text with 'e', a null text or any other mode gives an unchanged copy.
std::string fixDecimals(const char* number, int mode);

// ---- Numbers from texts (1 on success, 0 on failure) ---------------------------------

// strtod syntax; succeeds when only white space (or CR/LF) follows the number. A null or
// blank text fails and stores 0; a failing non-blank text still stores what was read.
int parseDouble(const char* text, double* value);
// As parseDouble, but a null or blank text fails without storing.
int parseFloat(const char* text, float* value);
// A decimal integer followed only by white space; null or blank fails without storing.
int parseInt(const char* text, int* value);

// ---- Numbers --------------------------------------------------------------------------

// The nearest integer, halves away from zero.
double roundHalfAway(double value);
// Eight times the double machine epsilon, computed by halving.
double getDoubleEpsilon();
// |a - b| <= max(|a|, |b|, 1) x e (double epsilon); +HUGE and -HUGE equal only themselves.
int isNearlyEqual(double a, double b);
// |a - b| <= max(|a|, |b|, 1) x e x factor, e the float epsilon (times 8).
int isNearlyEqualFloat(double a, double b, double factor);
// Eight times the float machine epsilon.
float qli_macheps();
// Null-aware tolerant equality of floats: two nulls are equal, a null and a non-null are
// not, two non-nulls when |a - b| <= max(|a|, |b|) x e.
int qli_fpcomp(float a, float b);
// |a - b| <= max(|a|, |b|) x e^2 (e as for qli_fpcomp).
int qli_dpcomp(double a, double b);
// A round step near range / count: 5, 4, 2 or 1 times a power of ten not above it; 1.0
// when range / count is not above 0.
double getNiceInterval(double range, int count);
// 0 outside, 2 on the boundary, else inside: with one ring its winding number (+1 or -1),
// with several rings (parts separated by an x of 1e20) 1 inside the first and in no hole.
int testPointInPolygon(double x, double y, const double* xs, const double* ys, int count);

// ---- Legacy grid header fields --------------------------------------------------------

// The first width characters (fewer when the text is shorter) read as an integer (atoi).
int readFixedInt(const char* text, int width);
// The first width characters read as a double (atof).
double readFixedReal(const char* text, int width);
// The first width characters with trailing blanks removed.
std::string readFixedText(const char* text, int width);
// Unit code of an old two-letter unit abbreviation ("FT" 2, "M" 8, ...); -1 for a blank
// or unknown text.
int getOldUnitCode(const char* text);
