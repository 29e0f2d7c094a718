// The bounds of the numbers a vue keyword may carry: one table, one check.
#include "viewer/state/vue_value_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "viewer/shell/view_params.h"

namespace {

constexpr double kAny = 1e300;
// Coordinates, distances and values on the model's axes: far beyond any model, and below the
// null value (1e20) that marks a missing number.
constexpr double kCoordinate = 1e15;
// The largest zoom factor and Z exaggeration: finite in single precision whatever the
// default zoom and the model's unit ratio.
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
    {"zclipdist", -kCoordinate, kCoordinate},
    // Ticks and Z contours.
    {"xtickinterval", 0, kCoordinate, 1, true, true, Range::X},
    {"ytickinterval", 0, kCoordinate, 1, true, true, Range::Y},
    {"ztickinterval", 0, kCoordinate, 1, true, true, Range::Z},
    {"xtickrefval", -kCoordinate, kCoordinate},
    {"ytickrefval", -kCoordinate, kCoordinate},
    {"ztickrefval", -kCoordinate, kCoordinate},
    {"curs3dxytickint", 0, kCoordinate, 1, true, false, Range::LargerOfXY},
    {"curs3dztickint", 0, kCoordinate, 1, true, false, Range::Z},
    {"curs3daxtickscale", 0, kLargestFactor, 1, true},
    {"cfcinterval", 0, kCoordinate, 1, true, false, Range::Z},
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
    {"grd3animframetime", 0, kAny},
    {"grd3animslice", 0, 2},
    {"timeincr", 0, kAny, 1, true},
    {"volumefactor", 0, kAny, 1, true},
    {"flowvecscale", -kLargestFactor, kLargestFactor},
    {"grd3trans", -kAny, kAny},
    {"interpdist", -kCoordinate, kCoordinate},
    {"vecextenddist", -kCoordinate, kCoordinate},
    {"dlmincutoff", -kAny, kAny},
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

// The smallest value the range of an interval admits (0 without a range).
double smallestInterval(Range range) {
    const double* r = gModelBounds.range;
    double extent = 0.0;
    switch (range) {
    case Range::None: return 0.0;
    case Range::X: extent = r[0]; break;
    case Range::Y: extent = r[1]; break;
    case Range::Z: extent = r[2]; break;
    case Range::LargerOfXY: extent = std::max(r[0], r[1]); break;
    }
    return std::isfinite(extent) && extent > 0.0 ? extent / kMostSteps : 0.0;
}

// Why one number is refused ("" when it passes).
std::string judge(double value, const ValueBounds& bounds) {
    if (!std::isfinite(value)) return "not a finite number";
    if (bounds.magnitude) value = std::fabs(value);
    const bool low = bounds.aboveMinimum ? value <= bounds.minimum : value < bounds.minimum;
    if (low || value > bounds.maximum) {
        const bool open = bounds.maximum >= kAny;
        if (bounds.minimum <= -kAny) return "above " + number(bounds.maximum);
        if (open) return (bounds.aboveMinimum ? "not above " : "below ") + number(bounds.minimum);
        return "outside " + number(bounds.minimum) + " to " + number(bounds.maximum);
    }
    const double smallest = smallestInterval(bounds.range);
    if (bounds.range != Range::None && value < smallest) return "below " + number(smallest) + " (more than " + number(kMostSteps) + " steps)";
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
        std::string reason = judge(parsed, *bounds);
        if (!reason.empty()) {
            if (why != nullptr) *why = reason;
            return false;
        }
    }
    return true;
}
