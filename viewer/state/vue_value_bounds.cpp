// The ranges of the settings: one table, one check, for every control, the writer and the
// reader.
#include "viewer/state/vue_value_bounds.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/integer_text.h"
#include "viewer/shell/view_params.h"

namespace {

// Any finite number.
constexpr double kAny = DBL_MAX;
// Any number a setting held in single precision can hold: beyond it the setting would turn
// into infinity, and every later view with it.
constexpr double kAnyFloat = FLT_MAX;
// Coordinates and values on the model's axes: far beyond any model, and below the null value
// (1e20) that marks a missing number. The model's extents are held within it (a model beyond
// it is shown within it, with a message), so that every bound, cut and position the program
// derives from a model lies within it too.
constexpr double kCoordinate = 1e15;
// Distances and intervals along an axis: up to the widest range two coordinates span.
constexpr double kDistance = 2 * kCoordinate;
// The largest zoom factor and Z exaggeration: finite in single precision whatever the
// default zoom and the model's unit ratio. Their keys and drags stop at it, and at its
// inverse on the way down.
constexpr double kLargestFactor = 1e6;
// The widest line in pixels: wider lines cover the picture instead of drawing it.
constexpr double kWidestLine = 10;
// At most this many ticks or contour steps over an axis's range: a smaller interval would
// take the drawing beyond any use (and, far enough, never end it).
constexpr double kMostSteps = 1e6;

// The model range that an interval is measured against.
enum class Range { None, X, Y, Z, LargerOfXY };

struct ValueBounds {
    const char* key;
    double minimum;
    double maximum;
    int numbers = 1;            // how many numbers the value holds
    bool aboveMinimum = false;  // the minimum itself is refused ("> 0")
    bool magnitude = false;     // the sign is dropped before the check (tick intervals)
    Range range = Range::None;  // the value is at least this range / kMostSteps
    Range ceiling = Range::None;  // the value is at most this range (when the model has one)
    bool zeroUnset = false;       // 0 stands for "none set" and passes
    int form = 0;                 // kHeldAsFloat, kWhole, kNotAboveZeroPasses
};

// The setting is held in single precision: a value is judged as the float it is stored as
// (1e-50 as 0, 1e39 as infinity), against the ends as floats.
constexpr int kHeldAsFloat = 1;
// The setting is an integer: a real (2.5, 7e39) is refused, not cut to its leading digits.
constexpr int kWhole = 2;
// 0 and below have a meaning of their own (the smallest zoom, no exaggeration) and pass;
// above 0 the range holds.
constexpr int kNotAboveZeroPasses = 4;

const ValueBounds kBounds[] = {
    // Angles and lights.
    {"azimuth", 0, 360},
    {"inclination", -90, 90},
    {"lightazim", -90, 90},
    {"light2azim", -90, 90},
    {"lightinclin", -90, 90},
    {"light2inclin", -90, 90},
    {"ambience", 0, 1, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"specularity", 0, 1, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"light1intens", 0, 1, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"light2intens", 0, 1, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    // The view: a factor of 0 or below stands for the smallest zoom, a negative Z
    // exaggeration for none; a factor above 0 lies between the smallest and the largest the
    // keys and drags reach (and the program sets: a flat model's exaggeration is held there).
    {"zoom", 1 / kLargestFactor, kLargestFactor, 1, false, false, Range::None, Range::None, false,
     kHeldAsFloat | kNotAboveZeroPasses},
    {"zexag", 1 / kLargestFactor, kLargestFactor, 1, false, false, Range::None, Range::None, false, kNotAboveZeroPasses},
    {"xlookpoint", -kCoordinate, kCoordinate},
    {"ylookpoint", -kCoordinate, kCoordinate},
    {"zlookpoint", -kCoordinate, kCoordinate},
    // Cuts, bounds, the 3D cursor and planes (clamped into the model where they are used).
    {"xmincutdata", -kCoordinate, kCoordinate},
    {"ymincutdata", -kCoordinate, kCoordinate},
    {"zmincutdata", -kCoordinate, kCoordinate},
    {"xmaxcutdata", -kCoordinate, kCoordinate},
    {"ymaxcutdata", -kCoordinate, kCoordinate},
    {"zmaxcutdata", -kCoordinate, kCoordinate},
    {"xchaircutdata", -kCoordinate, kCoordinate},
    {"ychaircutdata", -kCoordinate, kCoordinate},
    {"zchaircutdata", -kCoordinate, kCoordinate},
    {"xminbound", -kCoordinate, kCoordinate},
    {"yminbound", -kCoordinate, kCoordinate},
    {"zminbound", -kCoordinate, kCoordinate},
    {"xmaxbound", -kCoordinate, kCoordinate},
    {"ymaxbound", -kCoordinate, kCoordinate},
    {"zmaxbound", -kCoordinate, kCoordinate},
    {"xcursor3d", -kCoordinate, kCoordinate},
    {"ycursor3d", -kCoordinate, kCoordinate},
    {"zcursor3d", -kCoordinate, kCoordinate},
    {"curs3dmark1pos", -kCoordinate, kCoordinate, 3},
    {"curs3dmark2pos", -kCoordinate, kCoordinate, 3},
    {"imagezpos", -kCoordinate, kCoordinate},
    // Up to the larger XY range and the Z range: the distances their resets set.
    {"xyclipdist", -kDistance, kDistance, 1, false, false, Range::None, Range::LargerOfXY},
    {"zclipdist", -kDistance, kDistance, 1, false, false, Range::None, Range::Z},
    // Ticks and Z contours.
    {"xtickinterval", 0, kDistance, 1, true, true, Range::X},
    {"ytickinterval", 0, kDistance, 1, true, true, Range::Y},
    {"ztickinterval", 0, kDistance, 1, true, true, Range::Z},
    {"xtickrefval", -kCoordinate, kCoordinate},
    {"ytickrefval", -kCoordinate, kCoordinate},
    {"ztickrefval", -kCoordinate, kCoordinate},
    {"curs3dxytickint", 0, kDistance, 1, true, false, Range::LargerOfXY, Range::LargerOfXY},
    {"curs3dztickint", 0, kDistance, 1, true, false, Range::Z, Range::Z},
    // 0 draws the scale bar's markers at no size.
    {"curs3daxtickscale", 0, kLargestFactor},
    // 0: no contour interval set yet (a view written before any contours were made).
    {"cfcinterval", 0, kDistance, 1, true, false, Range::Z, Range::None, true},
    {"zcfcmin", -kCoordinate, kCoordinate},
    {"zcfcmax", -kCoordinate, kCoordinate},
    {"zctstart", 9, 72, 1, false, false, Range::None, Range::None, false, kWhole},
    // Line widths and text sizes; a width of 0 or below has a meaning of its own.
    {"axespixwid", -kAny, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"axeslabpixwid", -kAny, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"axescappixwid", 0, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"fltoutlnpixwid", -kAny, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"zoneoutlnpixwid", -kAny, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"propoutlnpixwid", -kAny, kWidestLine, 1, false, false, Range::None, Range::None, false, kWhole},
    {"curs3dpixwid", 1, 6, 1, false, false, Range::None, Range::None, false, kWhole},
    {"latticepixwid", 1, 4, 1, false, false, Range::None, Range::None, false, kWhole},
    {"axescapsize", 1, 6, 1, false, false, Range::None, Range::None, false, kWhole},
    {"axeslabsize", 1, 6, 1, false, false, Range::None, Range::None, false, kWhole},
    // Data display and animation.
    {"datacubefactor", 0, 100, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"symscale", 0, 100, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"frametime", 0, 60, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"grd3animframetime", 0, kAnyFloat, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"grd3animslice", 0, 2, 1, false, false, Range::None, Range::None, false, kWhole},
    {"timeincr", 0, kAnyFloat, 1, true, false, Range::None, Range::None, false, kHeldAsFloat},
    {"volumefactor", 0, kAnyFloat, 1, true, false, Range::None, Range::None, false, kHeldAsFloat},
    {"flowvecscale", -kAnyFloat, kAnyFloat, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    // The share its slider gives, 0 to 1.
    {"grd3trans", 0, 1, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"interpdist", -kCoordinate, kCoordinate},
    {"vecextenddist", -kCoordinate, kCoordinate},
    {"dlmincutoff", -kAnyFloat, kAnyFloat},
    // Modes and output.
    {"translevel", 1, 3, 1, false, false, Range::None, Range::None, false, kWhole},
    {"modelmanip", 0, 2, 1, false, false, Range::None, Range::None, false, kWhole},
    // The logo shown: 0 none, 1 the offices label, 2 the software label.
    {"logo", 0, 2, 1, false, false, Range::None, Range::None, false, kWhole},
    {"outputformat", 1, 4, 1, false, false, Range::None, Range::None, false, kWhole},
    {"outputquality", 0, 100, 1, false, false, Range::None, Range::None, false, kWhole},
    {"stereofocusstep", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"stereooffsetstep", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"stereoeyefocusfac", -kLargestFactor, kLargestFactor, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    {"stereoeyeoffsetfac", -kLargestFactor, kLargestFactor, 1, false, false, Range::None, Range::None, false, kHeldAsFloat},
    // The other integer settings: any whole number their interpreters take.
    {"animoutindex", INT_MIN, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"dlhighlight", INT_MIN, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"zctstep", INT_MIN, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"xgridnum", 3, 512, 1, false, false, Range::None, Range::None, false, kWhole},
    {"ygridnum", 3, 512, 1, false, false, Range::None, Range::None, false, kWhole},
    {"zgridnum", 3, 512, 1, false, false, Range::None, Range::None, false, kWhole},
    {"flowvecskipx", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"flowvecskipy", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"flowvecskipz", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"outputimgxsize", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"outputimgysize", 1, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"qlilogoxpos", 0, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
    {"qlilogoypos", 0, INT_MAX, 1, false, false, Range::None, Range::None, false, kWhole},
};

const ValueBounds* findBounds(const std::string& key) {
    for (const ValueBounds& entry : kBounds) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The extent of the model along range (0 without one or without a model).
double extentOf(Range range) {
    const double* r = gModelBounds.range;
    double extent = 0.0;
    switch (range) {
    case Range::None: return 0.0;
    case Range::X: extent = r[0]; break;
    case Range::Y: extent = r[1]; break;
    case Range::Z: extent = r[2]; break;
    case Range::LargerOfXY: extent = std::max(r[0], r[1]); break;
    }
    return std::isfinite(extent) && extent > 0.0 ? extent : 0.0;
}


// Whether a bound leaves that side open (any number a float or double holds).
bool isOpen(double bound) { return std::fabs(bound) >= kAnyFloat || bound == INT_MAX || bound == INT_MIN; }

// A double as the float a setting held in single precision stores (infinite beyond its range).
double asHeldFloat(double value) {
    if (std::fabs(value) > FLT_MAX) return std::copysign(HUGE_VAL, value);
    return static_cast<double>(static_cast<float>(value));
}

// The rule a finite value breaks, judged as a double, against ends held as the setting holds
// them.
std::string judgeNumber(double value, const ValueBounds& bounds, bool controlWords) {
    const bool single = (bounds.form & kHeldAsFloat) != 0;
    if (bounds.magnitude) value = std::fabs(value);
    if (bounds.zeroUnset && value == 0.0) return std::string();
    const bool ownBelowZero = (bounds.form & kNotAboveZeroPasses) != 0;
    if (ownBelowZero && value <= 0.0) return std::string();
    double maximum = bounds.maximum;
    if (bounds.ceiling != Range::None) {
        const double extent = extentOf(bounds.ceiling);
        if (extent > 0.0) maximum = std::min(maximum, extent);
    }
    double minimum = bounds.minimum;
    // The ends as a float holds them: a setting at its float end is within its range.
    if (single && !isOpen(minimum)) minimum = asHeldFloat(minimum);
    if (single && !isOpen(maximum)) maximum = asHeldFloat(maximum);
    // A range closed at both ends is named whole, unless its minimum is itself refused or
    // values below it have a meaning of their own.
    const bool closed = !bounds.aboveMinimum && !ownBelowZero && !isOpen(minimum) && !isOpen(maximum);
    const std::string whole = "outside " + number(minimum) + " to " + number(maximum);
    if (bounds.aboveMinimum ? value <= minimum : value < minimum) {
        if (controlWords) return (bounds.aboveMinimum ? "> " : ">= ") + number(minimum);
        if (bounds.aboveMinimum) return "not above " + number(minimum);
        return closed ? whole : "below " + number(minimum);
    }
    if (value > maximum) {
        if (controlWords) return "<= " + number(maximum);
        return closed ? whole : "above " + number(maximum);
    }
    const double smallest = extentOf(bounds.range) / kMostSteps;
    if (bounds.range != Range::None && value < smallest) {
        return (controlWords ? ">= " : "below ") + number(smallest) + " (" + (controlWords ? "at most " : "more than ") +
               number(kMostSteps) + " steps)";
    }
    return std::string();
}

// The rule value breaks ("" when it keeps every rule), in the words of the reader
// ("above 1e+06", "not above 0", "outside 0 to 360") or of a control ("<= 1e+06", "> 0").
std::string judge(double value, const ValueBounds& bounds, bool controlWords) {
    if (!std::isfinite(value)) return controlWords ? "a finite number" : "not a finite number";
    if ((bounds.form & kWhole) != 0 && value != std::trunc(value)) return controlWords ? "a whole number" : "not a whole number";
    std::string rule = judgeNumber(value, bounds, controlWords);
    // A setting held in single precision is judged again as the float it would hold: 1e-50
    // becomes 0, which a setting above 0 refuses.
    if (rule.empty() && (bounds.form & kHeldAsFloat) != 0) rule = judgeNumber(asHeldFloat(value), bounds, controlWords);
    return rule;
}

}  // namespace

bool checkVueValueBounds(const std::string& key, const std::string& value, std::string* why) {
    const ValueBounds* bounds = findBounds(key);
    if (bounds == nullptr) return true;
    const char* text = value.c_str();
    for (int i = 0; i < bounds->numbers; ++i) {
        char* end = nullptr;
        const double parsed = std::strtod(text, &end);
        // A value that is not a number here is the interpreter's to judge.
        if (end == text) return true;
        // An integer is read by the rule every reader of integers keeps: "7e39" or "3.9" is
        // not read as its leading digits, and letters after the digits ("7e") are passed over.
        double judged = parsed;
        if ((bounds->form & kWhole) != 0) {
            int integer = 0;
            const IntegerText read = scanIntegerText(text, &integer);
            // A real, or a number no int holds, is refused in the words every reader gives
            // ("above 2147483647"), not by the setting's own bounds in rounded figures.
            if (const char* refusal = integerTextRefusal(read)) {
                if (why != nullptr) *why = refusal;
                return false;
            }
            if (read == IntegerText::Taken) judged = integer;
        }
        text = end;
        std::string reason = judge(judged, *bounds, false);
        if (!reason.empty()) {
            if (why != nullptr) *why = reason;
            return false;
        }
    }
    return true;
}

std::string settingRangeRule(const std::string& key, double value) {
    const ValueBounds* bounds = findBounds(key);
    if (bounds == nullptr) return std::isfinite(value) ? std::string() : std::string("a finite number");
    return judge(value, *bounds, true);
}

double settingRangeMaximum(const std::string& key) {
    const ValueBounds* bounds = findBounds(key);
    return bounds != nullptr ? bounds->maximum : kAny;
}

double settingRangeMinimum(const std::string& key) {
    const ValueBounds* bounds = findBounds(key);
    return bounds != nullptr ? bounds->minimum : -kAny;
}

double largestSettingFactor() { return kLargestFactor; }
