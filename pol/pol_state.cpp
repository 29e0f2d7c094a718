// State blocks of the polygon library, its settings and the small geometric routines that
// every stage shares: areas, ranges and translation.
#include <cmath>
#include <cstring>
#include <limits>

#include "pol/pol_internal.h"

// ---------------------------------------------------------------------------- state
PolNullBlock plnull;
PolRangeBlock plrang;
PolDeltaBlock pldels;
PolSizeBlock plsize;
PolStripBlock qlplst;
int gPolMessageLevel = 0;
int gPolExtraPoints = 0;
int gPolMaxIntersections = 1000;

namespace {
// Set by the first plinit, so later calls return at once and keep the settings the caller has
// changed since.
int gInitialised = 0;
// Forty characters per slot plus the terminator that setFormat writes.
char gFormats[9][41];

const char* const kDefaultFormats[9] = {"(I5,2F12.3,3A4)", "(I5)",         "(2F12.3)",
                                        "(I5,2F12.3,3A4)", "(I5,2F12.3,6A4)", "(I5)",
                                        "(2F12.3)",        "(3F12.3)",     "(2F12.3,3A4)"};

// Blank-pads the text to 40 characters and cuts anything longer; slot counts from 0 and is not
// checked here, so callers must pass 0 to 8.
void setFormat(int slot, const char* text) {
    std::memset(gFormats[slot], ' ', 40);
    gFormats[slot][40] = '\0';
    size_t length = std::strlen(text);
    if (length > 40) length = 40;
    std::memcpy(gFormats[slot], text, length);
}
}  // namespace

// ---------------------------------------------------------------------------- settings
void plinit() {
    if (gInitialised) return;
    plsfmt(0, nullptr);
    plnull.value = -999.0;
    plnull.tolerance = 0.01;
    gPolMessageLevel = 0;
    gInitialised = 1;
}

void setpnl(double nullValue, double tolerance) {
    // The defaults must go in first: a plinit that ran later for the first time would overwrite
    // the values set here.
    plinit();
    plsnul(nullValue, tolerance);
}

void plsnul(double nullValue, double tolerance) {
    plnull.value = nullValue;
    plnull.tolerance = tolerance;
}

void getpnl(double& nullValue, double& tolerance) {
    nullValue = plnull.value;
    tolerance = plnull.tolerance;
}

void polerr(int level) { gPolMessageLevel = level; }

// n of 0 or less restores all nine defaults and ignores text; 1 to 9 replaces one format; a larger
// n or a null text changes nothing.
void plsfmt(int n, const char* text) {
    if (n <= 0) {
        for (int i = 0; i < 9; ++i) setFormat(i, kDefaultFormats[i]);
    } else if (n <= 9 && text) {
        setFormat(n - 1, text);
    }
}

// The pointer refers to the shared slot, so its text changes with the next plsfmt on that slot.
const char* plgfmt(int n) { return (n >= 1 && n <= 9) ? gFormats[n - 1] : ""; }

void plsext(int extraPoints) { gPolExtraPoints = extraPoints > 0 ? extraPoints : 0; }
int plgext() { return gPolExtraPoints; }

void plsmxi(int maxPoints) { gPolMaxIntersections = maxPoints >= 3 ? maxPoints : 3; }
int plgmxi() { return gPolMaxIntersections; }

long long plneed(int na, int nb) {
    // Widened before adding so that large counts cannot overflow int. With 100 and 50 points and
    // no extra, the result is 13 * 150 + 32500 = 34450; a need beyond the int range gives -1.
    long long n = (long long)na + nb + gPolExtraPoints;
    long long need = 13 * n + 32500;
    if (need > std::numeric_limits<int>::max()) return -1;
    return need;
}

bool plisnl(double v) { return polIsNull(v); }

// ---------------------------------------------------------------------------- areas
void plarea(const double* x, const double* y, int n, double& area) {
    plinit();
    plabar(x, y, n, plnull.value, plnull.tolerance, area);
}

// Rings are separated by points whose x is null. The first non-empty ring counts as the outline
// and each later one is subtracted as a hole, whatever its winding. The ring sums are twice the
// area: a 10 by 10 outline gives 200, a 2 by 2 hole 8, so the area is (200 - 8) / 2 = 96.
void plabar(const double* x, const double* y, int n, double nullValue, double tolerance,
            double& area) {
    area = 0.0;
    if (n < 3) return;
    double total = 0.0;
    bool firstRing = true;
    int start = 0;
    while (start < n) {
        int end = start;  // one past the ring's last point
        while (end < n && std::fabs(x[end] - nullValue) > tolerance) ++end;
        double sum = 0.0;
        for (int k = start; k < end; ++k) {
            // The last point joins back to the first; a ring that already repeats its first point
            // just adds a zero term.
            int next = (k + 1 < end) ? k + 1 : start;
            sum += (x[next] - x[k]) * (y[next] + y[k]);
        }
        // Empty rings from leading or doubled separators must not use up the outline's turn.
        if (end > start) {
            total += firstRing ? std::fabs(sum) : -std::fabs(sum);
            firstRing = false;
        }
        start = end + 1;
    }
    area = total / 2.0;
}

// Signed area: with y upwards, clockwise rings count positive and anticlockwise ones negative, so
// holes subtract only when wound against their outline. The unit square (0,0), (0,1), (1,1), (1,0)
// gives +1.
void plpare(const double* x, const double* y, int n, double nullValue, double tolerance,
            double& area) {
    area = 0.0;
    if (n < 1) return;
    double total = 0.0;
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && std::fabs(x[end] - nullValue) > tolerance) ++end;
        for (int k = start; k < end; ++k) {
            int next = (k + 1 < end) ? k + 1 : start;
            total += (x[next] - x[k]) * (y[next] + y[k]) / 2.0;
        }
        start = end + 1;
    }
    area = total;
}

// ---------------------------------------------------------------------------- ranges
void plmnmx(const double* x, const double* y, int n, double& xmin, double& xmax, double& ymin,
            double& ymax) {
    if (n < 1) {
        xmin = xmax = ymin = ymax = 0.0;
        return;
    }
    xmin = xmax = x[0];
    ymin = ymax = y[0];
    for (int i = 1; i < n; ++i) {
        // Separators are recognised by x alone, and their y is left out of the range too.
        if (polIsNull(x[i])) continue;
        if (x[i] < xmin) xmin = x[i];
        if (x[i] > xmax) xmax = x[i];
        if (y[i] < ymin) ymin = y[i];
        if (y[i] > ymax) ymax = y[i];
    }
}

void pltran(const double* x, const double* y, int n, double dx, double dy, double* xout,
            double* yout) {
    for (int i = 0; i < n; ++i) {
        // Separators are rewritten as the current null value, not shifted, since a shift could
        // make them look like ordinary points; indices stay the same.
        if (polIsNull(x[i])) {
            xout[i] = plnull.value;
            yout[i] = plnull.value;
        } else {
            xout[i] = x[i] + dx;
            yout[i] = y[i] + dy;
        }
    }
}
