// Scene units and nice numbers.
//
// The scene works in the units of the primary model's Space (held by the scene's model
// transform): an X/Y unit code and a Z unit code, bit 0x1000 on a positive Z code marking
// depth. This header gives the length factors and abbreviations, the compatibility test a
// secondary file's Space must pass against the primary, the choice of units for a new
// data file, the automatic Z exaggeration and the nice numbers behind level lists and
// tick labels.
#pragma once

#include <string>
#include <vector>

struct Space;

// Mismatch codes of the compatibility test.
enum : int {
    kUnitsCompatible = 0,
    kUnitsXyDiffer = 1,
    kUnitsZDiffer = 2,
    kUnitsProjectionDiffers = 3,
    kUnitsZReversed = 4
};

// 1 and the factor to feet for the ten length units (inches 1, feet 2, yards 3, miles 4,
// mm 5, cm 6, dm 7, meters 8, km 9, fathoms 23; the depth bit ignored); 0 otherwise with
// factor untouched.
int getUnitFactorToFeet(int unit, double& factor);
// "in", "ft", "yd", "mi", "mm", "cm", "dm", "m", "km", "fath"; " " for any other code.
const char* getUnitAbbrev(int unit);
// factor(X/Y unit) / factor(Z unit) of the primary model; 1.0 without a primary space or
// when either unit is unknown or has no factor.
double getXyToZUnitRatio();
// The same for a given space (null gives 1.0).
double getXyToZUnitRatioOf(const Space* space);
// 1 with code 0 when X/Y units, Z units (depth bit ignored) and projections agree (or
// either side is -1); else 0 with code 1, 2 or 3, tested in that order.
int checkUnitsAndProjection(const Space& file, const Space& primary, int& code);
// checkUnitsAndProjection, then the Z direction: exactly one Z unit a positive code with
// the depth bit gives 0 with code 4.
int checkModelCompatibility(const Space& file, const Space& primary, int& code);
// The message of a mismatch code for a file (its base name fitted to the message box);
// "" for other codes.
std::string makeUnitMismatchMessage(const char* path, int code);

// The ten length units in the order of the unit pop-up: full name and code.
struct UnitChoice {
    const char* name;
    int code;
};
const std::vector<UnitChoice>& lengthUnitChoices();
// Ask the user for the X/Y (Z) unit of the primary space with the pop-up "Select XY units"
// ("Select Z units") at x, y (screen pixels, y up), again after a beep until one is chosen;
// the Z choice keeps the depth bit of the old Z unit. The model transform is set up again.
// Returns the chosen code, or -1 without a main model window to ask over.
int chooseXyUnits(int x, int y);
int chooseZUnits(int x, int y);

// The Z exaggeration that brings the Z extent between 0.2 and 1 times the XY diagonal,
// using round factors (1, 2, 4, 5 x 10^p). A zero XY diagonal gives 1.
double computeAutoZExaggeration(double xExtent, double yExtent, double zExtent);
// The nice step for x (getNiceInterval of range x and count 1).
double roundToNiceNumber(double x);
// Up to n (at least 2) nice levels between lower and upper, multiples of a nice step;
// returns their count (lower == upper: the one level lower). n below 2 is taken as 2.
int computeNiceLevels(double lower, double upper, int n, std::vector<double>& levels);
// The most multiples listMultiplesInRange lists unless told: more than any level list holds.
constexpr int kMaxMultiplesInRange = 1000;
// origin + k x step for every integer k with lower <= value <= upper, the first maxCount of
// them, appended to values in increasing order (a multiple that rounds onto the one before
// it, beyond the doubles' 53 bits, is listed once); count receives the number appended (0
// when there are none). A step of 0 gives none.
void listMultiplesInRange(double origin, double step, double lower, double upper, std::vector<double>& values,
                          int& count, int maxCount = kMaxMultiplesInRange);
