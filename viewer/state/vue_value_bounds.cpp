// The ranges of the settings: one table, one check, for every control, the writer and the
// reader.
#include "viewer/state/vue_value_bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "viewer/shell/view_params.h"

namespace {

// Any finite number.
constexpr double kAny = DBL_MAX;
// Any number a setting held in single precision can hold: beyond it the setting would turn
// into infinity, and every later view with it.
constexpr double kAnyFloat = FLT_MAX;
// Coordinates, distances and values on the model's axes: far beyond any model, and below the
// null value (1e20) that marks a missing number.
constexpr double kCoordinate = 1e15;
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
};

const ValueBounds kBounds[] = {
    // Angles and lights.
    {"azimuth", 0, 360},
    {"inclination", -90, 90},
    {"lightazim", -90, 90},
    {"light2azim", -90, 90},
    {"lightinclin", -90, 90},
    {"light2inclin", -90, 90},
    {"ambience", 0, 1},
    {"specularity", 0, 1},
    {"light1intens", 0, 1},
    {"light2intens", 0, 1},
    // The view: a factor of 0 or below stands for the smallest zoom, a negative Z
    // exaggeration for none.
    {"zoom", -kAny, kLargestFactor},
    {"zexag", -kAny, kLargestFactor},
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
    {"xyclipdist", -kCoordinate, kCoordinate},
    // Up to the Z range: the distance its reset sets.
    {"zclipdist", -kCoordinate, kCoordinate, 1, false, false, Range::None, Range::Z},
    // Ticks and Z contours.
    {"xtickinterval", 0, kCoordinate, 1, true, true, Range::X},
    {"ytickinterval", 0, kCoordinate, 1, true, true, Range::Y},
    {"ztickinterval", 0, kCoordinate, 1, true, true, Range::Z},
    {"xtickrefval", -kCoordinate, kCoordinate},
    {"ytickrefval", -kCoordinate, kCoordinate},
    {"ztickrefval", -kCoordinate, kCoordinate},
    {"curs3dxytickint", 0, kCoordinate, 1, true, false, Range::LargerOfXY, Range::LargerOfXY},
    {"curs3dztickint", 0, kCoordinate, 1, true, false, Range::Z, Range::Z},
    // 0 draws the scale bar's markers at no size.
    {"curs3daxtickscale", 0, kLargestFactor},
    // 0: no contour interval set yet (a view written before any contours were made).
    {"cfcinterval", 0, kCoordinate, 1, true, false, Range::Z, Range::None, true},
    {"zcfcmin", -kCoordinate, kCoordinate},
    {"zcfcmax", -kCoordinate, kCoordinate},
    {"zctstart", 9, 72},
    // Line widths and text sizes; a width of 0 or below has a meaning of its own.
    {"axespixwid", -kAny, kWidestLine},
    {"axeslabpixwid", -kAny, kWidestLine},
    {"axescappixwid", 0, kWidestLine},
    {"fltoutlnpixwid", -kAny, kWidestLine},
    {"zoneoutlnpixwid", -kAny, kWidestLine},
    {"propoutlnpixwid", -kAny, kWidestLine},
    {"curs3dpixwid", 1, 6},
    {"latticepixwid", 1, 4},
    {"axescapsize", 1, 6},
    {"axeslabsize", 1, 6},
    // Data display and animation.
    {"datacubefactor", 0, 100},
    {"symscale", 0, 100},
    {"frametime", 0, 60},
    {"grd3animframetime", 0, kAnyFloat},
    {"grd3animslice", 0, 2},
    {"timeincr", 0, kAnyFloat, 1, true},
    {"volumefactor", 0, kAnyFloat, 1, true},
    {"flowvecscale", -kAnyFloat, kAnyFloat},
    {"grd3trans", -kAny, kAny},
    {"interpdist", -kCoordinate, kCoordinate},
    {"vecextenddist", -kCoordinate, kCoordinate},
    {"dlmincutoff", -kAnyFloat, kAnyFloat},
    // Modes and output.
    {"translevel", 1, 3},
    {"modelmanip", 0, 2},
    {"outputformat", 1, 4},
    {"outputquality", 0, 100},
    {"stereofocusstep", 1, kAny},
    {"stereooffsetstep", 1, kAny},
    {"stereoeyefocusfac", -kLargestFactor, kLargestFactor},
    {"stereoeyeoffsetfac", -kLargestFactor, kLargestFactor},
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
bool isOpen(double bound) { return std::fabs(bound) >= kAnyFloat; }

// The rule value breaks ("" when it keeps every rule), in the words of the reader
// ("above 1e+06", "not above 0", "outside 0 to 360") or of a control ("<= 1e+06", "> 0").
std::string judge(double value, const ValueBounds& bounds, bool controlWords) {
    if (!std::isfinite(value)) return controlWords ? "a finite number" : "not a finite number";
    if (bounds.magnitude) value = std::fabs(value);
    if (bounds.zeroUnset && value == 0.0) return std::string();
    double maximum = bounds.maximum;
    if (bounds.ceiling != Range::None) {
        const double extent = extentOf(bounds.ceiling);
        if (extent > 0.0) maximum = std::min(maximum, extent);
    }
    // A range closed at both ends is named whole, unless its minimum is itself refused.
    const bool closed = !bounds.aboveMinimum && !isOpen(bounds.minimum) && !isOpen(maximum);
    const std::string whole = "outside " + number(bounds.minimum) + " to " + number(maximum);
    if (bounds.aboveMinimum ? value <= bounds.minimum : value < bounds.minimum) {
        if (controlWords) return (bounds.aboveMinimum ? "> " : ">= ") + number(bounds.minimum);
        if (bounds.aboveMinimum) return "not above " + number(bounds.minimum);
        return closed ? whole : "below " + number(bounds.minimum);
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
        text = end;
        std::string reason = judge(parsed, *bounds, false);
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
