// Tests of the unit, ellipsoid and projection tables and the projection checks.
#include "data/units.h"

#include <gtest/gtest.h>

#include <string>

#include "data/sv_error.h"

namespace {

// Direction is a flag added to the unit's code: feet is 2, and "-feet" or "feet downward" gives 2
// + 0x1000 = 4098. Text that matches no unit gives 0, while null, blank and "unknown" give -1. A
// minus sign before "unknown" leaves it at -1, because the flag belongs to real units.
TEST(Units, CodeLookupTable) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"feet", 2},           {" Feet  ", 2},         {"-feet", 4098},        {"feet downward", 4098},
        {"DOWNWARD ft", 4098}, {"Downward feet", 0},   {"us_survey_feet", 68}, {"US SURVEY FT", 68},
        {"g", 47},             {"grams", 101},         {"furlongs", 0},        {"", -1},
        {"   ", -1},           {nullptr, -1},          {"unknown", -1},        {"UNT3D1", -1},
        {"-unknown", -1},      {"integer", -3},        {"non-numeric", -2},    {"UNT11D1", 8},
        {"m", 8},              {"-m", 8 | 0x1000},     {"deg/sqrt_hr", 83},    {"deg/sqrt hr", 83},
        {"%", 26},             {"metres/second2", 77}, {"m/s", 21},            {"msec", 0},
        {"kilometres/second", 22}, {"-", 0},           {"downward", 0},        {"porosity_units", 113},
    };
    // Streaming a null char pointer is not allowed, so the message substitutes a text for it.
    for (const Case& c : cases)
        EXPECT_EQ(getUnitCode(c.text), c.code) << "\"" << (c.text ? c.text : "(null)") << "\"";
}

TEST(Units, NamesReadBackToTheirCodes) {
    // The name is looked up without the direction flag, so 4098 reads as plain "feet" and the
    // direction is lost in the name.
    EXPECT_STREQ(getUnitName(4098), "feet");
    EXPECT_STREQ(getUnitName(0), "unrecognized");
    EXPECT_STREQ(getUnitName(-2), "non-numeric");
    EXPECT_STREQ(getUnitName(117), "unrecognized");
    EXPECT_STREQ(getUnitName(-4), "unrecognized");
    // Covers the three negative codes as well as the units. Zero is skipped because its name is
    // "unrecognized", the very text the loop rejects. A new unit has to have a name that reads
    // back to its own code and is not taken by an earlier match.
    for (int code = -3; code <= kUnitLastCode; ++code) {
        if (code == 0) continue;
        const char* name = getUnitName(code);
        EXPECT_STRNE(name, "unrecognized") << "code " << code;
        EXPECT_EQ(getUnitCode(name), code) << "name \"" << name << "\"";
        // The direction flag is tried on positive codes alone; the negative ones stand for special
        // answers and not for units.
        if (code > 0) {
            EXPECT_EQ(getUnitCode((std::string("-") + name).c_str()), code | 0x1000) << name;
            EXPECT_STREQ(getUnitName(code | 0x1000), name);
        }
    }
}

TEST(Ellipsoids, NamesAndPrefixes) {
    // Each name is read back in full, so a name that begins like another must still find its own
    // code.
    for (int code = 0; code < kEllipsoidCount; ++code) {
        clearErrors();
        EXPECT_EQ(getEllipsoidCode(getEllipsoidName(code)), code) << getEllipsoidName(code);
        EXPECT_EQ(getErrorCode(), 0);
    }
    EXPECT_STREQ(getEllipsoidName(-1), "unknown");
    EXPECT_STREQ(getEllipsoidName(25), "unknown");
    // Matching accepts the start of a name, in any case of letters and with blanks around it. A
    // short text can settle on one of several: "wgs" gives 8, although "WGS 1984" is 11. Null,
    // blank and "unknown" give -1 quietly, and other text that matches nothing gives -1 with a
    // warning, so the message is what tells the two apart.
    struct Case {
        const char* text;
        int code;
        bool warns;
    } cases[] = {
        {"unknown", -1, false}, {"", -1, false},          {nullptr, -1, false},      {" \tWGS 1984 ", 11, false},
        {"wgs", 8, false},      {"airy 1849", 2, false},  {"ELP9D1", 11, false},     {"krassovsky", 6, false},
        {"clarke 1880", 4, false}, {"everest 1830 (19", 16, false}, {"indonesian_natl", 13, false},
        {"Marsian 2000", -1, true},
    };
    for (const Case& c : cases) {
        clearErrors();
        EXPECT_EQ(getEllipsoidCode(c.text), c.code) << (c.text ? c.text : "(null)");
        EXPECT_STREQ(getMessageText(), c.warns ? "Unrecognized ellipsoid" : "(no error)") << (c.text ? c.text : "(null)");
    }
}

// A second axis of 0 describes a sphere, reported through the last argument. Axes match within a
// small tolerance: 6356752.31424 is 0.00004 from the value of code 11 and still matches it, while
// 6356752.3141 is 0.0001 away and belongs to code 9. Axes that fit no entry give 10, the
// user-defined code, and two zeros give -1.
TEST(Ellipsoids, LookupFromAxes) {
    struct Case {
        double a, b;
        int code, sphere;
    } cases[] = {
        {6378137, 6356752.3142, 11, 0}, {6378137, 6356752.3141, 9, 0},   {6370997.241, 0, 0, 1},
        {0, 0, -1, 0},                  {6378000, 6356000, 10, 0},       {6377301.243, 6356100.23, 18, 0},
        {6370000, 0, 10, 1},            {6378388, 6356911.946, 5, 0},    {6378137.00004, 6356752.31424, 11, 0},
    };
    for (const Case& c : cases) {
        // -7 is not an expected answer, so an output that was never written would show.
        int sphere = -7;
        EXPECT_EQ(getEllipsoidFromAxes(c.a, c.b, &sphere), c.code) << c.a << ", " << c.b;
        EXPECT_EQ(sphere, c.sphere) << c.a << ", " << c.b;
    }
    // The sphere output is optional and may be null.
    EXPECT_EQ(getEllipsoidFromAxes(6378137, 6356752.3142, nullptr), 11);
    EXPECT_DOUBLE_EQ(getHayfordSemiMinorAxis(), 6356911.946);
    Space s;
    s.ellipsoid = 9;
    getEllipsoidAxes(&s, 0);
    EXPECT_EQ(s.projParams[0], 6378137);
    EXPECT_EQ(s.projParams[1], 6356752.3141);
    // A second argument of 1 asks for the sphere: its radius goes into the first place and 0 into
    // the second, the same convention the lookup from axes reads.
    getEllipsoidAxes(&s, 1);
    EXPECT_EQ(s.projParams[0], 6371007.176);
    EXPECT_EQ(s.projParams[1], 0);
    // Code 10 has no axes in the table, so the values already in the space must be left alone.
    s.ellipsoid = 10;
    s.projParams[0] = 5;
    getEllipsoidAxes(&s, 0);
    EXPECT_EQ(s.projParams[0], 5) << "user defined axes were overwritten";
}

TEST(Projections, NamesAndPrefixes) {
    // The codes have gaps, so they are listed instead of counted through; 8 and 15, checked below,
    // are among those without a name.
    int codes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 20, 21, 22, 23, 24, 25, 26, 27};
    for (int code : codes) {
        clearErrors();
        EXPECT_EQ(getProjectionCode(getProjectionName(code)), code) << getProjectionName(code);
        EXPECT_EQ(getErrorCode(), 0);
    }
    EXPECT_STREQ(getProjectionName(8), "unknown");
    EXPECT_STREQ(getProjectionName(15), "unknown");
    // A start shared by several names gives one of them, and more letters can select another:
    // "Lambert" is 4 but "Lambert T" is 24, and "oblique" is 20 but "oblique s" is 27.
    struct Case {
        const char* text;
        int code;
        bool warns;
    } cases[] = {
        {" UTM\t", 1, false},  {"Lambert", 4, false},   {"Lambert T", 24, false}, {"Transverse", 9, false},
        {"stereo", -1, true},  {"", -1, false},         {nullptr, -1, false},     {"lon/lat", 0, false},
        {"GAUSS-KRUGER", 9, false}, {"rso", 25, false}, {"oblique s", 27, false}, {"oblique", 20, false},
    };
    for (const Case& c : cases) {
        clearErrors();
        EXPECT_EQ(getProjectionCode(c.text), c.code) << (c.text ? c.text : "(null)");
        EXPECT_STREQ(getMessageText(), c.warns ? "Unrecognized projection" : "(no error)")
            << (c.text ? c.text : "(null)");
    }
}

// Degrees, minutes and seconds are packed as degrees * 1e6 + minutes * 1e3 + seconds, so "105 30
// 15.5 E" becomes 105030015.5. W, S or a leading minus negates the whole sum. The sign must be
// taken from the text, since "-0 30" has to give -30000 although its degrees are zero. Kind 0
// allows up to 180 degrees and kind 1 up to 90, while kind 2 accepts 500. Minutes and seconds must
// be at least 0 and below 60.
TEST(Projections, GeographicCoordinates) {
    struct Case {
        const char* text;
        int kind;
        double value;
        const char* warning;
    } cases[] = {
        {"45", 0, 45e6, nullptr},
        {"105 30 15.5 W", 0, -(105e6 + 30e3 + 15.5), nullptr},
        {"105 30 15.5 E", 0, 105e6 + 30e3 + 15.5, nullptr},
        {"-12 5", 1, -(12e6 + 5e3), nullptr},
        {"33 10 0 s", 1, -(33e6 + 10e3), nullptr},
        {"-0 30", 1, -30e3, nullptr},
        {"45 60", 0, 0, "Illegal geographic coordinate"},
        {"91 0 0", 1, 0, "Illegal geographic coordinate"},
        {"91 0 0", 0, 91e6, nullptr},
        {"181", 0, 0, "Illegal geographic coordinate"},
        {"500", 2, 500e6, nullptr},
        {"10 20 60", 0, 0, "Illegal geographic coordinate"},
        {"10 -1", 0, 0, "Illegal geographic coordinate"},
        {"", 0, 0, "Missing geographic coordinate"},
        {"N", 1, 0, "Missing geographic coordinate"},
        {nullptr, 1, 0, "Missing geographic coordinate"},
        {"99999999999999999999999", 2, 0, "Illegal geographic coordinate"},
        // The most negative long has no positive counterpart: still far past 180 degrees.
        {"-9223372036854775808", 0, 0, "Illegal geographic coordinate"},
        {"-9223372036854775808", 1, 0, "Illegal geographic coordinate"},
    };
    for (const Case& c : cases) {
        // Messages are not cleared between the rows, yet good rows that follow bad ones expect
        // "(no error)". The parser therefore has to clear the old message itself. A refused text
        // gives the value 0, so the message is what separates it from a real zero.
        double value = parseGeographicCoordinate(c.text, c.kind);
        EXPECT_DOUBLE_EQ(value, c.value) << (c.text ? c.text : "(null)") << " kind " << c.kind;
        EXPECT_STREQ(getMessageText(), c.warning ? c.warning : "(no error)") << (c.text ? c.text : "(null)");
    }
}

// The empty braces set the remaining members to their defaults, so a case depends on nothing but
// the four values given.
Space projectedSpace(int projection, int zone, int ellipsoid, int units) {
    Space s{};
    s.projection = projection;
    s.zone = zone;
    s.ellipsoid = ellipsoid;
    s.xyUnits = units;
    return s;
}

// The State Plane zones depend on the ellipsoid: 3900 is accepted with code 9 but refused with 0,
// where 4203 is accepted. The acceptUnknown switch lets through a zone that is in no list, such as
// 9999, but does not excuse a known zone used with the wrong ellipsoid, such as 2500 with code 0.
// Projection 9 accepts the zone 12345.
TEST(Projections, ZoneChecks) {
    struct Case {
        int projection, zone, ellipsoid, acceptUnknown, result;
        const char* warning;
    } cases[] = {
        {1, 0, 9, 0, 0, "UTM zone must be between -60 and 60, except 0"},
        {1, -60, 9, 0, 1, nullptr},
        {1, 60, 9, 0, 1, nullptr},
        {1, 61, 9, 0, 0, "UTM zone must be between -60 and 60, except 0"},
        {2, 3900, 9, 0, 1, nullptr},
        {2, 3900, 0, 0, 0, "State Plane zone 3900 invalid for\nClarke 1866 ellipsoid/NAD 27"},
        {2, 2500, 0, 1, 0, "State Plane zone 2500 invalid for\nClarke 1866 ellipsoid/NAD 27"},
        {2, 4203, 0, 0, 1, nullptr},
        {2, 9999, 0, 0, 0, "State Plane zone 9999 invalid"},
        {2, 9999, 0, 1, 1, nullptr},
        {9, 12345, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        clearErrors();
        Space s = projectedSpace(c.projection, c.zone, c.ellipsoid, 8);
        EXPECT_EQ(checkProjectionZone(&s, c.acceptUnknown), c.result) << "projection " << c.projection << " zone " << c.zone;
        EXPECT_STREQ(getMessageText(), c.warning ? c.warning : "(no error)") << "zone " << c.zone;
    }
    // The index runs from 0 to 137, and the two ends of the table are checked.
    EXPECT_EQ(getStatePlaneZoneCount(), 138);
    EXPECT_EQ(getStatePlaneZone(0), 101);
    EXPECT_EQ(getStatePlaneZone(137), 3900);
}

TEST(Projections, EllipsoidAndUnitChecks) {
    struct Case {
        int projection, zone, ellipsoid;
        int result;
        const char* warning;
    } ellipsoidCases[] = {
        {-1, 0, -1, 1, nullptr},
        {0, 0, 9, 0, "Ellipsoid invalid for this projection"},
        {2, 4203, 9, 1, nullptr},
        {2, 9999, 0, 1, nullptr},  // unknown zones are accepted here
        {2, 3900, 0, 0, "State Plane zone 3900 invalid for\nClarke 1866 ellipsoid/NAD 27"},
        {2, 4203, 11, 0, "Ellipsoid invalid for this projection"},
        {21, 0, 1, 1, nullptr},
        {22, 0, 9, 0, "Amersfoort Projection requires either Bessel 1841 ellipsoid or no ellipsoid"},
        {9, 0, 24, 1, nullptr},
    };
    for (const Case& c : ellipsoidCases) {
        // An old warning is left in place on purpose: the cases that pass expect "(no error)", so
        // the check must clear it.
        setWarningText("stale");
        Space s = projectedSpace(c.projection, c.zone, c.ellipsoid, 8);
        EXPECT_EQ(checkProjectionEllipsoid(&s), c.result) << "projection " << c.projection << " ellipsoid " << c.ellipsoid;
        EXPECT_STREQ(getMessageText(), c.warning ? c.warning : "(no error)") << "projection " << c.projection;
    }
    struct UnitCase {
        int projection, units, result;
    } unitCases[] = {
        {0, 10, 1}, {0, 11, 1}, {0, 8, 0},  {1, 8, 1},   {2, 68, 1},  {9, 84, 1}, {27, 79, 1}, {1, 10, 0},
        {-1, 5, 1}, {-1, -1, 1}, {-1, 10, 0}, {-1, 70, 1}, {20, 10, 1}, {3, 9, 0},
    };
    for (const UnitCase& c : unitCases) {
        // Here the messages are cleared by the test, so unlike the ellipsoid check nothing is
        // shown about the unit check clearing them itself.
        clearErrors();
        Space s = projectedSpace(c.projection, 0, 0, c.units);
        EXPECT_EQ(checkProjectionUnits(&s), c.result) << "projection " << c.projection << " units " << c.units;
        EXPECT_STREQ(getMessageText(), c.result ? "(no error)" : "Units invalid for this projection.");
    }
}

// A value of -1 marks units or an ellipsoid as not set. Geographic spaces get units 11 and keep
// the unknown ellipsoid. State Plane zone 4203 gets units 68 and ellipsoid 0, and the matching
// axes are stored in the projection parameters.
TEST(Projections, Defaults) {
    Space geographic = projectedSpace(0, 0, -1, -1);
    applyProjectionDefaults(&geographic);
    EXPECT_EQ(geographic.xyUnits, 11);
    EXPECT_EQ(geographic.ellipsoid, -1);
    Space statePlane = projectedSpace(2, 4203, -1, -1);
    applyProjectionDefaults(&statePlane);
    EXPECT_EQ(statePlane.xyUnits, 68);
    EXPECT_EQ(statePlane.ellipsoid, 0);
    EXPECT_EQ(statePlane.projParams[0], 6378206.4);
    EXPECT_EQ(statePlane.projParams[1], 6356583.8);
    // Both values are already set, so the defaults must not replace them.
    Space utm = projectedSpace(1, 15, 11, 2);
    applyProjectionDefaults(&utm);
    EXPECT_EQ(utm.xyUnits, 2);
    EXPECT_EQ(utm.ellipsoid, 11);
    // This projection has no defaults for units or ellipsoid, so both stay at -1.
    Space oblique = projectedSpace(20, 0, -1, -1);
    applyProjectionDefaults(&oblique);
    EXPECT_EQ(oblique.xyUnits, -1);
    EXPECT_EQ(oblique.ellipsoid, -1);
}

}  // namespace
