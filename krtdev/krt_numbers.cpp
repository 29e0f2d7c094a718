// Number texts for axis labels: a value as a digit string with given or chosen decimals, the
// decimals a value needs, and a "nice" label step. No state beyond the arguments.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- digit string
namespace {
// "0" and, with decimals >= 0, "." and that many zeros; length 0 when it does not fit.
void writeZero(int decimals, char* text, int capacity, int& length) {
    length = 0;
    if (decimals + 2 > capacity) return;
    int k = 0;
    text[k++] = '0';
    if (decimals >= 0) {
        text[k++] = '.';
        for (int d = 0; d < decimals; ++d) text[k++] = '0';
    }
    length = k;
}
}  // namespace

void qldgts(float value, int decimals, char* text, int capacity, int& length) {
    // A value that is not finite has no digits: scaling it into 0.1..1 would never end.
    if (!std::isfinite(value)) {
        length = 0;
        return;
    }
    int n = decimals;
    if (n == -2) qlcdcp(value, 1, n);
    if (value == 0.0f) {
        writeZero(n, text, capacity, length);
        return;
    }
    // value = a x 10^e with 0.1 <= a < 1, rounded at the digit of a that the text ends on.
    double a = std::fabs(double(value));
    const bool negative = value < 0;
    int e = 0;
    while (a < 0.1) {
        a *= 10;
        e -= 1;
    }
    do {
        while (a >= 1) {
            a /= 10;
            e += 1;
        }
        const int p = std::max(e, 0) + std::max(n, 0);
        a += 0.5 * std::pow(10.0, -p);
    } while (a >= 1);
    if (e < 1 && n <= std::abs(e)) {
        writeZero(n, text, capacity, length);
        return;
    }
    const int needed = n + 1 + std::max(e, 1) + (negative ? 1 : 0);
    length = 0;
    if (needed > capacity) return;

    int k = 0;
    bool saturated = false;  // a digit reached 10: every further digit is 9
    const auto nextDigit = [&]() {
        a *= 10;
        int digit = int(a);
        a -= digit;
        if (digit >= 10) saturated = true;
        return char('0' + (saturated ? 9 : digit));
    };
    if (negative) text[k++] = '-';
    if (e < 1) {
        text[k++] = '0';
    } else {
        for (int d = 0; d < e; ++d) text[k++] = nextDigit();
    }
    if (n >= 0) text[k++] = '.';
    int decimalDigits = n;
    if (e < 0) {
        for (int d = 0; d < -e; ++d) text[k++] = '0';
        decimalDigits = n + e;
    }
    for (int d = 0; d < decimalDigits; ++d) text[k++] = nextDigit();
    length = needed;
}

// ---------------------------------------------------------------------------- decimal count
void qlcdcp(float value, int mode, int& decimals) {
    const int significant = mode < 4 ? 6 : 7;
    const double a = std::fabs(double(value));
    if (!std::isfinite(a)) {
        decimals = -1;
        return;
    }
    const int e = a >= 1 ? int(std::log10(a) + 1.001) : 0;
    decimals = -1;
    if (e >= significant) return;
    int zeros = 0;
    if (a < 1) {
        if (a < 1e-10) return;
        while (zeros < 10 && std::trunc(a * std::pow(10.0, zeros + 1)) == 0) zeros += 1;
        if (zeros >= 10) return;
    }
    const double s = a * std::pow(10.0, zeros);
    int answer = significant - e;
    for (int k = 0;; ++k) {
        const double scaled = s * std::pow(10.0, k);
        const double fraction = scaled - std::floor(scaled);
        const double tolerance = 0.5 * std::pow(10.0, e - significant + k);
        if (fraction < tolerance || fraction > 1 - tolerance) {
            answer = k + zeros;
            break;
        }
        if (e + k + 1 > significant) {
            answer = significant - e;
            break;
        }
    }
    answer = std::min(answer, zeros + significant - e);
    decimals = answer <= 0 ? -1 : answer;
}

// ---------------------------------------------------------------------------- nice step
void qlthin(float target, float step, float& result) {
    static const float kFactors[3] = {1, 2, 5};
    float decade = 1;
    float product = step;
    for (int k = 0; k < 100; ++k) {
        for (float factor : kFactors) {
            product = step * factor * decade;
            if (product >= target) {
                result = product;
                return;
            }
        }
        decade *= 10;
    }
    result = product;
}
