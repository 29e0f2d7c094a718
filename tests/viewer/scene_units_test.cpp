// Scene units, compatibility of spaces, automatic Z exaggeration and nice numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "data/space.h"
#include "support/address_space_cap.h"
#include "viewer/scene/scene_units.h"
#include "viewer/shell/model_transform.h"

namespace {

// Builds small spaces and number ranges and checks the unit tables, the mismatch codes and texts,
// and the arithmetic behind levels and multiples. Unit codes may carry the extra bit 0x1000, which
// unit lookups ignore but the full compatibility check does not. Output arguments start at values
// no correct call would leave there, so a result that was never written shows up. The huge-range
// test runs its work under a memory cap and an alarm.
Space makeSpace(int xy, int z, int projection) {
    Space s{};
    s.xyUnits = xy;
    s.zUnits = z;
    s.projection = projection;
    return s;
}

}  // namespace

TEST(SceneUnits, FactorsAndAbbreviations) {
    struct Case {
        int unit;
        int known;
        double factor;
        const char* abbreviation;
    } cases[] = {{1, 1, 1.0 / 12.0, "in"}, {2, 1, 1, "ft"},           {3, 1, 3, "yd"},         {4, 1, 5280, "mi"},
                 {5, 1, 0.0032808399, "mm"}, {6, 1, 0.032808399, "cm"}, {7, 1, 0.32808399, "dm"},
                 {8 | 0x1000, 1, 3.2808399, "m"}, {9, 1, 3280.8399, "km"}, {23, 1, 6, "fath"},
                 {10, 0, 0, " "},          {-1, 0, 0, " "},              {0, 0, 0, " "}};
    for (const Case& c : cases) {
        // An unknown unit must leave the factor alone, so -7 is expected back in those rows.
        double factor = -7;
        EXPECT_EQ(c.known, getUnitFactorToFeet(c.unit, factor)) << "unit " << c.unit;
        EXPECT_DOUBLE_EQ(c.known ? c.factor : -7, factor) << "unit " << c.unit;
        EXPECT_STREQ(c.abbreviation, getUnitAbbrev(c.unit)) << "unit " << c.unit;
    }
}

TEST(SceneUnits, XyToZRatio) {
    Space s = makeSpace(8, 2 | 0x1000, -1);
    EXPECT_DOUBLE_EQ(3.2808399, getXyToZUnitRatioOf(&s));
    // If either unit is unset or unknown, or there is no space at all, the ratio falls back to 1.
    s.zUnits = -1;
    EXPECT_DOUBLE_EQ(1.0, getXyToZUnitRatioOf(&s));
    s = makeSpace(10, 8, -1);
    EXPECT_DOUBLE_EQ(1.0, getXyToZUnitRatioOf(&s));
    EXPECT_DOUBLE_EQ(1.0, getXyToZUnitRatioOf(nullptr));
}

// Result 1 goes with code 0. An unset value (-1) in the file's space matches whatever the primary
// has, as the first and sixth rows show for X/Y units and projection.
TEST(SceneUnits, CompatibilityCodes) {
    struct Case {
        Space file, primary;
        int result, code;
    } cases[] = {
        {makeSpace(-1, 2, 5), makeSpace(8, 2, 5), 1, 0},
        {makeSpace(2, 8, 5), makeSpace(8, 8, 5), 0, 1},
        {makeSpace(8, 2, 5), makeSpace(8, 8, 5), 0, 2},
        {makeSpace(8, 8 | 0x1000, 5), makeSpace(8, 8, 5), 0, 4},
        {makeSpace(8, 8, 5), makeSpace(8, 8, 6), 0, 3},
        {makeSpace(8, 8, -1), makeSpace(8, 8, 6), 1, 0},
        {makeSpace(8, 2, 5), makeSpace(2, 8, 6), 0, 1},  // X/Y is tested first
    };
    for (const Case& c : cases) {
        int code = -9;
        EXPECT_EQ(c.result, checkModelCompatibility(c.file, c.primary, code));
        EXPECT_EQ(c.code, code) << "file xy " << c.file.xyUnits << " z " << c.file.zUnits;
    }
    int code = -9;
    EXPECT_EQ(1, checkUnitsAndProjection(makeSpace(8, 8 | 0x1000, 5), makeSpace(8, 8, 5), code))
        << "the depth bit alone passes the units test";
}

// The codes are those of the compatibility check. The message names the file without its
// directory, and code 0 gives an empty text.
TEST(SceneUnits, MismatchMessages) {
    EXPECT_EQ("wells.dat:~Error: Z space is reversed~from primary model.",
              makeUnitMismatchMessage("/data/wells.dat", 4));
    EXPECT_EQ("a.dat:~Error: XY units do not match~primary model.", makeUnitMismatchMessage("a.dat", 1));
    EXPECT_EQ("a.dat:~Error: Z units do not match~primary model.", makeUnitMismatchMessage("a.dat", 2));
    EXPECT_EQ("a.dat:~Error: Projection does not~match primary model.", makeUnitMismatchMessage("a.dat", 3));
    EXPECT_EQ("", makeUnitMismatchMessage("a.dat", 0));
}

// The order is alphabetical by name, not by code, so a row's position must be turned into a unit
// through its code.
TEST(SceneUnits, UnitPopupOrder) {
    std::vector<int> codes;
    std::string names;
    for (const UnitChoice& c : lengthUnitChoices()) {
        codes.push_back(c.code);
        names += std::string(names.empty() ? "" : ",") + c.name;
    }
    EXPECT_EQ((std::vector<int>{6, 7, 23, 2, 1, 9, 8, 4, 5, 3}), codes);
    EXPECT_EQ("cm,dm,fathoms,feet,inches,km,meters,miles,mm,yards", names);
}

// With X 300 and Y 400 the horizontal diagonal is 500, half the Z extent of 1000, and 0.5 is
// expected. A zero Z extent, or no horizontal extent, gives 1 instead of a division by zero.
TEST(SceneUnits, AutomaticZExaggeration) {
    struct Case {
        double x, y, z, expected;
    } cases[] = {{1000, 0, 10, 20}, {1000, 0, 150, 2}, {1000, 0, 500, 1}, {100, 0, 1000, 0.1},
                 {300, 400, 1000, 0.5}, {1000, 0, 1, 200}, {1000, 0, 0, 1}, {0, 0, 5, 1}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.expected, computeAutoZExaggeration(c.x, c.y, c.z))
            << "extents " << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST(SceneUnits, NiceLevels) {
    std::vector<double> levels;
    EXPECT_EQ(11, computeNiceLevels(0, 100, 11, levels));
    EXPECT_DOUBLE_EQ(10, levels[1]);
    EXPECT_DOUBLE_EQ(100, levels[10]);
    // The third argument is a maximum, not a target. Steps of 10 would need 11 levels, one too
    // many here, so the step grows to 20 and 6 levels remain.
    EXPECT_EQ(6, computeNiceLevels(0, 100, 10, levels));
    EXPECT_EQ((std::vector<double>{0, 20, 40, 60, 80, 100}), levels);
    EXPECT_EQ(1, computeNiceLevels(3, 3, 5, levels));
    EXPECT_EQ((std::vector<double>{3}), levels);
    EXPECT_DOUBLE_EQ(10, roundToNiceNumber(14));
    EXPECT_DOUBLE_EQ(5, roundToNiceNumber(7.3));
}

// 0 when the nice levels from lower to upper are at most n, within the range and increasing,
// and the multiples of 1 in it no more than the bound; else what is wrong (1 to 4).
int boundedLevels(double lower, double upper, int n) {
    std::vector<double> levels;
    const int count = computeNiceLevels(lower, upper, n, levels);
    if (count != static_cast<int>(levels.size()) || count < 1 || count > n) return 1;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < lower || levels[i] > upper) return 2;
        // Written as a negated comparison so that a NaN after the first level fails too; the range
        // test above would let it through, since comparisons with NaN are false.
        if (i > 0 && !(levels[i] > levels[i - 1])) return 3;
    }
    std::vector<double> multiples;
    int listed = -1;
    listMultiplesInRange(0.0, 1.0, lower, upper, multiples, listed);
    if (listed != static_cast<int>(multiples.size()) || listed > kMaxMultiplesInRange) return 4;
    return 0;
}

// A width that overflows (the ends near the largest doubles) or multiples whose index is lost
// beyond 2^53 give a bounded list of increasing levels within the range, at once: run where
// the address space may grow by 256 MB and an alarm rings after 20 s, so that an endless list
// ends the run instead of swelling it.
TEST(SceneUnits, NiceLevelsOfAHugeRangeOrALostStepAreBounded) {
    struct Range {
        double lower, upper;
        int n;
    };
    // The first two widths exceed the largest double and become infinite. Near 1e17 doubles are 16
    // apart and near 2^60 they are 256 apart, so adding a step of 1 changes nothing and a loop
    // waiting to pass the upper end would not finish. The last row is an ordinary range for
    // comparison.
    const Range ranges[] = {{-1e308, 1e308, 10}, {-1.7e308, 1.7e308, 63}, {1e17, 1e17 + 64, 10},
                            {std::ldexp(1.0, 60), std::ldexp(1.0, 60) + 4096, 63}, {0, 100, 11}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.lower) + " .. " + std::to_string(r.upper));
        const int result = testsupport::runUnderAddressSpaceCap(size_t(256) << 20, [&] {
            // The alarm's default action ends the process; 142 in the message below is 128 + 14,
            // the number of SIGALRM.
            alarm(20);
            try {
                return boundedLevels(r.lower, r.upper, r.n);
            } catch (const std::exception&) {  // no memory left for the list
                return 5;
            }
        });
        EXPECT_EQ(result, 0) << "1: a count beyond n, 2: a level outside the range, 3: levels not increasing, "
                                "4: multiples beyond the bound, 5: no memory left, 142: no end";
    }
}

TEST(SceneUnits, MultiplesInRange) {
    std::vector<double> values;
    int count = -1;
    // The arguments are origin, step, lower and upper. Multiples 0 and 10 fall outside 1 to 9,
    // which leaves three.
    listMultiplesInRange(0, 2.5, 1, 9, values, count);
    EXPECT_EQ(3, count);
    EXPECT_EQ((std::vector<double>{2.5, 5, 7.5}), values);
    values.clear();
    // For a reversed range the count may be zero or negative, so callers should not test for
    // exactly 0. A zero step, checked last, gives exactly 0.
    listMultiplesInRange(0, 2.5, 9, 1, values, count);
    EXPECT_LE(count, 0);
    EXPECT_TRUE(values.empty());
    listMultiplesInRange(0, 0, 1, 9, values, count);
    EXPECT_EQ(0, count);
}
