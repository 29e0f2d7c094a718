// Scene units and nice numbers.
#include "viewer/scene/scene_units.h"

#include <cmath>
#include <cstdio>

#include "data/strings.h"
#include "data/units.h"
#include "data/space.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/windows.h"

// ---------------------------------------------------------------------------------------
// Unit factors
// ---------------------------------------------------------------------------------------

namespace {

// Converts lengths through a table of factors to feet, tests a secondary Space against the primary
// one, and picks round numbers for the Z exaggeration and level lists. Unit lookups go through
// findLengthUnit, which drops the depth bit, and the pop-up offers the same ten codes. The two
// choosers copy the Space held by gModelTransform, change one unit and set the transform up again
// from the copy. computeNiceLevels settles on a step and leaves the listing to
// listMultiplesInRange.
struct LengthUnit {
    int code;
    double toFeet;
    const char* abbreviation;
};

// Codes of the length units the unit table does not name.
constexpr int kUnitMiles = 4;
constexpr int kUnitMillimeters = 5;
constexpr int kUnitCentimeters = 6;
constexpr int kUnitDecimeters = 7;
constexpr int kUnitFathoms = 23;

// Feet are the common measure, so two units convert by dividing their factors: km to m is
// 3280.8399 / 3.2808399 = 1000.
const LengthUnit kLengthUnits[] = {
    {kUnitInches, 1.0 / 12.0, "in"},         {kUnitFeet, 1.0, "ft"},
    {kUnitYards, 3.0, "yd"},                 {kUnitMiles, 5280.0, "mi"},
    {kUnitMillimeters, 0.0032808399, "mm"},  {kUnitCentimeters, 0.032808399, "cm"},
    {kUnitDecimeters, 0.32808399, "dm"},     {kUnitMeters, 3.2808399, "m"},
    {kUnitKilometers, 3280.8399, "km"},      {kUnitFathoms, 6.0, "fath"},
};

const LengthUnit* findLengthUnit(int unit) {
    // Only positive codes carry the depth flag; clearing that bit in a negative code such as -1
    // would turn it into a different number.
    if (unit > 0) unit &= ~kDepthUnitFlag;
    for (const LengthUnit& u : kLengthUnits) {
        if (u.code == unit) return &u;
    }
    return nullptr;
}

}  // namespace

int getUnitFactorToFeet(int unit, double& factor) {
    const LengthUnit* u = findLengthUnit(unit);
    if (!u) return 0;
    factor = u->toFeet;
    return 1;
}

const char* getUnitAbbrev(int unit) {
    const LengthUnit* u = findLengthUnit(unit);
    return u ? u->abbreviation : " ";
}

double getXyToZUnitRatioOf(const Space* space) {
    if (!space || space->xyUnits == kUnitUnknown || space->zUnits == kUnitUnknown) return 1.0;
    double xy, z;
    if (!getUnitFactorToFeet(space->xyUnits, xy) || !getUnitFactorToFeet(space->zUnits, z)) return 1.0;
    // An X/Y length times this ratio is the same length in Z units: with X/Y in meters and Z in
    // feet it is 3.2808399.
    return xy / z;
}

double getXyToZUnitRatio() { return getXyToZUnitRatioOf(gModelTransform.space()); }

// ---------------------------------------------------------------------------------------
// Compatibility
// ---------------------------------------------------------------------------------------

int checkUnitsAndProjection(const Space& file, const Space& primary, int& code) {
    code = kUnitsCompatible;
    if (file.xyUnits != primary.xyUnits && file.xyUnits != -1 && primary.xyUnits != -1) {
        code = kUnitsXyDiffer;
        return 0;
    }
    // Only the unit itself is compared here, so meters and meters with the depth bit agree;
    // checkModelCompatibility tests the direction afterwards.
    int fileZ = file.zUnits > 0 ? file.zUnits & ~kDepthUnitFlag : file.zUnits;
    int primaryZ = primary.zUnits > 0 ? primary.zUnits & ~kDepthUnitFlag : primary.zUnits;
    if (fileZ != primaryZ && file.zUnits != -1 && primary.zUnits != -1) {
        code = kUnitsZDiffer;
        return 0;
    }
    if (file.projection != primary.projection && file.projection != -1 && primary.projection != -1) {
        code = kUnitsProjectionDiffers;
        return 0;
    }
    return 1;
}

int checkModelCompatibility(const Space& file, const Space& primary, int& code) {
    if (!checkUnitsAndProjection(file, primary, code)) return 0;
    // The sign test matters because -1 has the depth bit set in its binary form and would
    // otherwise read as depth.
    bool fileDepth = file.zUnits > 0 && (file.zUnits & kDepthUnitFlag);
    bool primaryDepth = primary.zUnits > 0 && (primary.zUnits & kDepthUnitFlag);
    if (fileDepth != primaryDepth) {
        code = kUnitsZReversed;
        return 0;
    }
    code = kUnitsCompatible;
    return 1;
}

std::string makeUnitMismatchMessage(const char* path, int code) {
    const char* format = nullptr;
    switch (code) {
        case kUnitsXyDiffer: format = "%s:~Error: XY units do not match~primary model."; break;
        case kUnitsZDiffer: format = "%s:~Error: Z units do not match~primary model."; break;
        case kUnitsProjectionDiffers: format = "%s:~Error: Projection does not~match primary model."; break;
        case kUnitsZReversed: format = "%s:~Error: Z space is reversed~from primary model."; break;
        // kUnitsCompatible ends here too, so a caller gets an empty text when nothing is wrong.
        default: return std::string();
    }
    std::string name = gSceneHooks.fitMessageText ? gSceneHooks.fitMessageText(getBaseName(path ? path : ""))
                                                  : std::string(getBaseName(path ? path : ""));
    // Sized from the fitted name, with 128 characters to spare for the fixed words, the longest of
    // which need about half that.
    std::vector<char> buffer(name.size() + 128);
    std::snprintf(buffer.data(), buffer.size(), format, name.c_str());
    return buffer.data();
}

// ---------------------------------------------------------------------------------------
// Choosing units
// ---------------------------------------------------------------------------------------

const std::vector<UnitChoice>& lengthUnitChoices() {
    // Alphabetical by the units' full names.
    static const std::vector<UnitChoice> choices = [] {
        const int codes[] = {kUnitCentimeters, kUnitDecimeters, kUnitFathoms, kUnitFeet,  kUnitInches,
                             kUnitKilometers,  kUnitMeters,     kUnitMiles,   kUnitMillimeters, kUnitYards};
        std::vector<UnitChoice> list;
        for (int code : codes) {
            // Only the pointer is kept, in a list that lasts as long as the program, so
            // getUnitName must return text that stays in place.
            list.push_back({getUnitName(code), code});
        }
        return list;
    }();
    return choices;
}

namespace {

bool isLengthUnitChoice(int key) {
    for (const UnitChoice& c : lengthUnitChoices()) {
        if (c.code == key) return true;
    }
    return false;
}

int askUnit(const char* title, int x, int y) {
    // The pop-up opens over a model window; without one there is nobody to ask.
    if (getWindowHandle(gMainWindowId) == nullptr) return -1;
    if (gSceneHooks.showPromptLine) gSceneHooks.showPromptLine(title);
    PopupMenu* popup = popupCreate(title);
    // Each item's key is its unit code, so isLengthUnitChoice can check the result and the
    // choosers can store it as it is.
    for (const UnitChoice& c : lengthUnitChoices()) popupAddItem(popup, c.name, -1, c.code);
    // A unit must be chosen: a click outside or the end of the selection asks again.
    int key = popupRun(popup, x, y);
    while (!isLengthUnitChoice(key)) {
        if (gSceneHooks.beep) gSceneHooks.beep();
        key = popupRun(popup, x, y);
    }
    popupFree(popup);
    return key;
}

}  // namespace

int chooseXyUnits(int x, int y) {
    int code = askUnit("Select XY units", x, y);
    const Space* held = gModelTransform.space();
    // Without a held Space the chosen code is still returned, but nothing keeps it.
    if (code < 0 || !held) return code;
    Space space = *held;
    space.xyUnits = code;
    gModelTransform.setup(&space);
    return code;
}

int chooseZUnits(int x, int y) {
    int code = askUnit("Select Z units", x, y);
    const Space* held = gModelTransform.space();
    if (code < 0 || !held) return code;
    Space space = *held;
    bool depth = space.zUnits > 0 && (space.zUnits & kDepthUnitFlag);
    // Choosing meters (8) over feet as depth (0x1002) gives 0x1008, so changing the unit does not
    // flip the Z direction.
    space.zUnits = depth ? (code | kDepthUnitFlag) : code;
    gModelTransform.setup(&space);
    return space.zUnits;
}

// ---------------------------------------------------------------------------------------
// Z exaggeration and nice numbers
// ---------------------------------------------------------------------------------------

double computeAutoZExaggeration(double xExtent, double yExtent, double zExtent) {
    float d = static_cast<float>(std::sqrt(xExtent * xExtent + yExtent * yExtent));
    float e = static_cast<float>(std::fabs(zExtent));
    if (d == 0.0f) return 1.0;
    float r = e / d;
    // A NaN ratio, as from two infinite extents, would fail every comparison below and run the
    // shrinking search to its end, so it gives 1 here.
    if (std::isnan(r) || (r >= 0.2f && r <= 1.0f)) return 1.0;
    static const double kUp[] = {1, 2, 4, 5};
    static const double kDown[] = {5, 4, 2, 1};
    if (r < 0.2f) {
        if (e == 0.0f) return 1.0;  // a flat model has nothing to exaggerate
        // Factors rise 1, 2, 4, 5, 10, 20 and so on, so the first to reach 0.2 is the smallest
        // that does. Extent 3 over diagonal 100: 5 gives 0.15, 10 gives 0.3, so 10 is returned.
        for (int p = 0; p <= 99; ++p) {
            double scale = std::pow(10.0, p);
            for (double m : kUp) {
                double f = m * scale;
                if (static_cast<float>(e * f / d) >= 0.2f) return f;
            }
        }
        // An infinite diagonal ends here, since the ratio stays 0 whatever the factor.
        return 1e99 * 5;
    }
    // Factors fall 0.5, 0.4, 0.2, 0.1, 0.05 and so on, so the largest that fits wins. Extent 300
    // over diagonal 100: 0.4 gives 1.2, 0.2 gives 0.6, so 0.2 is returned.
    for (int p = -1; p >= -100; --p) {
        double scale = std::pow(10.0, p);
        for (double m : kDown) {
            double f = m * scale;
            if (static_cast<float>(e * f / d) <= 1.0f) return f;
        }
    }
    return 1e-100;
}

double roundToNiceNumber(double x) { return getNiceInterval(x, 1); }

void listMultiplesInRange(double origin, double step, double lower, double upper, std::vector<double>& values,
                          int& count, int maxCount) {
    count = 0;
    if (step == 0 || !std::isfinite(step) || !std::isfinite(lower) || !std::isfinite(upper)) return;
    step = std::fabs(step);  // the multiples of -step are those of step
    // Works on the multiples' indices: origin 0, step 5 and range 3 to 17 give first 1 and last 3,
    // hence 5, 10 and 15.
    const double first = std::ceil((lower - origin) / step);
    const double last = std::floor((upper - origin) / step);
    // Finite ends can still overflow when divided by a tiny step; last falls below first when no
    // multiple lies in the range.
    if (!std::isfinite(first) || !std::isfinite(last) || last < first) return;
    // At most maxCount multiples are visited: a range that overflows, or multiples whose
    // index is lost beyond 2^53 (k + 1 == k), would never end otherwise. A multiple that
    // rounds onto the one before it is not listed twice.
    const double available = last - first + 1;
    // The comparison is made in doubles before the cast, because available may be too large for an
    // int.
    const int visits = available < maxCount ? static_cast<int>(available) : maxCount;
    for (int i = 0; i < visits; ++i) {
        const double value = origin + (first + i) * step;
        // The test on count limits the comparison to this call's own values; entries the caller
        // already had in the vector may be larger.
        if (count > 0 && !(value > values.back())) continue;
        values.push_back(value);
        ++count;
    }
}

int computeNiceLevels(double lower, double upper, int n, std::vector<double>& levels) {
    levels.clear();
    // A range without finite ends has no levels: its multiples never end.
    if (!std::isfinite(lower) || !std::isfinite(upper)) return 0;
    if (n < 2) n = 2;
    if (lower == upper) {
        levels.push_back(lower);
        return 1;
    }
    const double low = std::fmin(lower, upper), high = std::fmax(lower, upper);
    // The width d = high - low overflows for ends near the largest doubles: then d / g and
    // d / step are taken end by end.
    const double d = high - low;
    const bool finiteWidth = std::isfinite(d);
    double step = 0.0;
    // Starts with the finest division and widens the step each pass until the levels are sure to
    // fit in n.
    for (int g = n; g >= 1; --g) {
        const double width = finiteWidth ? d / g : high / g - low / g;
        // A tiny range can underflow to 0 when divided, and a huge one can stay infinite; such a
        // width gives no step, and a smaller g is tried.
        if (!std::isfinite(width) || !(width > 0.0)) continue;
        step = roundToNiceNumber(width);
        const double steps = finiteWidth ? d / step : high / step - low / step;
        // A range of this many steps holds at most trunc(steps + 1) multiples: 2.5 steps can hold
        // 3, never 4.
        if (std::trunc(steps + 1) <= n) break;
    }
    if (!(step > 0.0) || !std::isfinite(step)) return 0;
    int count = 0;
    // With origin 0 the levels are multiples of the step itself and may start inside the range,
    // not at its ends. Passing n caps the list even if the loop ran out without meeting its test.
    listMultiplesInRange(0.0, step, low, high, levels, count, n);
    return static_cast<int>(levels.size());
}
