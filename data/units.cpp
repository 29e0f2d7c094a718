// Units, ellipsoids and map projections: the tables and their look-ups.
#include "data/units.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/sv_error.h"

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

namespace {

// getUnitName and getUnitCode both scan kUnits from the top, so the code is stored in the row
// instead of being implied by its position.
struct UnitRow {
    int code;
    const char* name;
    // Aggregate initialization fills unused slots with null, and the scan in getUnitCode stops
    // there. The longest row, "km/second", uses seven of the eight slots.
    const char* spellings[8];  // further accepted spellings, null-terminated
};

// Row order matters where two rows share a word, because getUnitCode takes the first match. "g" is
// the name of code 47 and also a spelling of code 101; row 47 comes first, so the name written for
// 47 reads back as 47.
const UnitRow kUnits[] = {
    {-3, "integer", {}},
    {-2, "non-numeric", {}},
    {-1, "unknown", {"UNT3D1"}},
    {1, "inches", {"in", "UNT5D1"}},
    {2, "feet", {"ft", "international feet", "intl feet", "intl ft", "UNT1D1"}},
    {3, "yards", {"yds", "UNT6D1"}},
    {4, "miles", {"UNT7D1"}},
    {5, "mm", {"millimeters", "millimetres", "UNT8D1"}},
    {6, "cm", {"centimeters", "centimetres", "UNT9D1"}},
    {7, "dm", {"decimeters", "decimetres", "UNT10D1"}},
    {8, "meters", {"m", "metres", "UNT11D1"}},
    {9, "km", {"kilometers", "kilometres", "UNT12D1"}},
    {10, "degrees of arc", {"degrees", "deg", "dega", "UNT14D1"}},
    {11, "seconds of arc", {"arc-seconds", "UNT16D1"}},
    {12, "ms", {"milliseconds", "UNT18D1"}},
    {13, "seconds", {"seconds of time", "sec", "s", "UNT19D1"}},
    {14, "parts per thousand", {"ppt", "UNT28D1"}},
    {15, "parts per million", {"ppm", "UNT29D1"}},
    {16, "parts per billion", {"ppb", "UNT30D1"}},
    {17, "degrees C", {"deg c", "celsius", "centigrade", "degC", "UNT34D1"}},
    {18, "degrees F", {"deg f", "fahrenheit", "degF", "UNT35D1"}},
    {19, "kelvins", {"k", "UNT36D1"}},
    {20, "feet/second", {"feet per second", "ft/sec", "ft/s", "UNT37D1"}},
    {21, "meters/second", {"meters per second", "m/sec", "m/s", "UNT38D1", "metres per second", "metres/second"}},
    {22, "km/second", {"kilometers per second", "kilometers/second", "km/sec", "km/s", "UNT39D1", "kilometres per second", "kilometres/second"}},
    {23, "fathoms", {"UNT13D1"}},
    {24, "dB", {"decibels", "UNT31D1"}},
    {25, "millidarcies", {"md", "UNT32D1"}},
    {26, "percent", {"%", "UNT27D1"}},
    {27, "radians", {"rad", "UNT17D1"}},
    {28, "ohm-meters", {"ohm-m", "ohm.m", "ohmm", "UNT47D1"}},
    {29, "milligals", {"mgal", "UNT59D1"}},
    {30, "millimhos/meter", {"mmho/m", "UNT48D1"}},
    {31, "milligrams/liter", {"mg/l", "UNT43D1"}},
    {32, "micrograms/liter", {"ug/l", "UNT44D1"}},
    {33, "degrees/30m", {"deg/30m", "dg/30m", "UNT41D1"}},
    {34, "degrees/100ft", {"deg/100ft", "dg/100f", "UNT42D1"}},
    {35, "pounds/gallon", {"lbs/gal", "ppg", "lbm/galUS", "UNT45D1"}},
    {36, "g/cc", {"g/ml", "g/cm3", "gm/c3", "UNT46D1"}},
    {37, "psi", {"psig", "pounds/square inch", "lbs/sq inch", "UNT50D1"}},
    {38, "API units", {"api", "gAPI", "UNT63D1"}},
    {39, "klb", {"klbf", "UNT61D1"}},
    {40, "rpm", {"c/min", "UNT58D1"}},
    {41, "kft-lb", {"kftlb", "kft.lbf", "UNT64D1"}},
    {42, "mhos/meter", {"mhos/m", "mho/m", "UNT49D1"}},
    {43, "ms/ft", {"UNT40D1"}},
    {44, "mPa", {"UNT51D1"}},
    {45, "cc/sec", {"UNT52D1"}},
    {46, "km3/sec", {"UNT53D1"}},
    {47, "g", {"gravity", "UNT60D1"}},
    {48, "rad/sec", {"UNT54D1"}},
    {49, "deg/sec", {"UNT55D1"}},
    {50, "deg/min", {"UNT56D1"}},
    {51, "deg/hr", {"UNT57D1"}},
    {52, "N", {"newtons", "UNT62D1"}},
    {53, "Nm", {"newton meters", "N.m", "UNT65D1"}},
    {54, "specific gravity", {"spc grv", "UNT33D1"}},
    {55, "minutes of arc", {"arc-minutes", "UNT15D1"}},
    {56, "fraction", {"ratio", "UNT26D1"}},
    {57, "volts", {"UNT66D1"}},
    {58, "millivolts", {"mv", "UNT67D1"}},
    {59, "nT", {"nanoTeslas", "UNT68D1"}},
    {60, "Mcf", {"UNT69D1"}},
    {61, "barrels", {"bbls", "bbl", "UNT70D1"}},
    {62, "minutes", {"minutes of time", "min", "UNT20D1"}},
    {63, "hours", {"hr", "UNT21D1"}},
    {64, "days", {"UNT22D1"}},
    {65, "weeks", {"UNT23D1"}},
    {66, "months", {"UNT24D1"}},
    {67, "years", {"UNT25D1"}},
    {68, "US feet", {"us ft", "us survey feet", "us survey ft", "UNT0D1"}},
    {69, "Indian feet", {"indian ft", "UNT2D1"}},
    {70, "Sears feet", {"sears ft", "UNT4D1"}},
    {71, "teslas", {"T", "UNT87D1"}},
    {72, "gauss", {"UNT88D1"}},
    {73, "microgauss", {"UNT89D1"}},
    {74, "degrees/30ft", {"deg/30ft", "dg/30f", "UNT77D1"}},
    {75, "degrees/10m", {"deg/10m", "dg/10m", "UNT78D1"}},
    {76, "degrees/100m", {"deg/100m", "dg/100m", "UNT79D1"}},
    {77, "meters/second2", {"meters per second squared", "m/sec2", "m/s2", "UNT71D1", "metres per second squared", "metres/second2"}},
    {78, "feet/second2", {"feet per second squared", "ft/sec2", "ft/s2", "UNT72D1"}},
    {79, "Indian yards", {"indian yds", "UNT83D1"}},
    {80, "deg-nT", {"UNT73D1"}},
    {81, "1/m", {"UNT74D1"}},
    {82, "deg/hr2", {"UNT75D1"}},
    {83, "deg/sqrt_hr", {"UNT76D1"}},
    {84, "imperial feet", {"imperial ft", "UNT80D1"}},
    {85, "deg/m", {"UNT81D1"}},
    {86, "deg/hr/g", {"UNT82D1"}},
    {87, "bars", {"UNT85D1"}},
    {88, "millibars", {"mbars", "UNT86D1"}},
    {89, "Pa", {"UNT84D1"}},
    {90, "m/hr", {"meters per hour", "meters/hour", "m/h", "UNT90D1"}},
    {91, "radians/m", {"radians/meter"}},
    {92, "acres", {}},
    {93, "hectares", {"ha"}},
    {94, "cubic feet", {"ft^3", "ft3"}},
    {95, "square feet", {"ft^2", "ft2"}},
    {96, "cubic meters", {"m^3", "m3"}},
    {97, "square meters", {"m^2", "m2"}},
    {98, "Bcf", {}},
    {99, "acre feet", {"acre ft"}},
    {100, "Hz", {"1/s", "hertz"}},
    {101, "grams", {"g"}},
    {102, "kg", {}},
    {103, "tonnes", {}},
    {104, "microseconds", {"us", "usec", "microsec"}},
    {105, "feet/hour", {"ft/hr", "ft/h"}},
    {106, "kN", {}},
    {107, "amperes", {"amp", "A"}},
    {108, "gallons", {"gallonsUS", "galUS", "gal"}},
    {109, "liters", {"litres", "l"}},
    {110, "liters/second", {"litres/second", "l/sec", "l/s"}},
    {111, "gallons/hour", {"gal/hr", "galUS/hr", "gal/h", "galUS/h"}},
    {112, "m3/sec", {}},
    {113, "pu", {"porosity units"}},
    {114, "gu", {"gas units"}},
    {115, "kilotonnes", {}},
    {116, "psia", {}},
};

// A row's position is its code, so new ellipsoids go at the end, together with a larger
// kEllipsoidCount and a new entry in kEllipsoidSearchOrder.
struct EllipsoidRow {
    const char* name;
    // Semi-major axis, semi-minor axis and radius of the equivalent sphere, in meters. A
    // sphereRadius of 0 marks a row that has no radius in the table.
    double a, b, sphereRadius;
    // getEllipsoidCode compares these and not the name, so the name written for a code has to
    // appear here too, in any case, to read back.
    const char* spellings[6];
};

// Indexed by code 0 to 24.
const EllipsoidRow kEllipsoids[kEllipsoidCount] = {
    {"Clarke 1866/NAD27", 6378206.4, 6356583.8, 6370997.241, {"clarke 1866", "clarke 1866/nad27", "ELP7D1"}},
    {"Bessel 1841", 6377397.2, 6356079, 6370289.553, {"bessel 1841", "ELP11D1"}},
    {"Airy 1830", 6377563.4, 6356256.9, 6370459.654, {"airy 1830", "ELP12D1", "airy 1849", "ELP12D1"}},
    {"Everest 1830", 6377276.345, 6356075.413, 6370207.77, {"everest 1830", "ELP13D1"}},
    {"Clarke 1880", 6378249.1, 6356514.9, 6371002.724, {"clarke 1880", "ELP14D1"}},
    {"Hayford International 1924", 6378388, 6356911.946, 6371227.696,
     {"hayford intl 1924", "hayford international 1924", "ELP15D1"}},
    {"Krasovsky 1940", 6378245, 6356863, 6371116.077, {"krasovsky 1940", "krassovsky 1940", "ELP16D1"}},
    {"Australian 1965", 6378160, 6356774.7, 6371029.976, {"australian 1965", "ELP17D1"}},
    {"WGS 1972", 6378135, 6356750.5, 6371005.243, {"wgs 1972", "ELP18D1"}},
    {"GRS 1980/NAD83", 6378137, 6356752.3141, 6371007.176, {"grs 1980", "grs 1980/nad83", "ELP8D1"}},
    {"user defined", 0, 0, 0, {"user defined"}},
    {"WGS 1984", 6378137, 6356752.3142, 6371007.181, {"wgs 1984", "ELP9D1"}},
    {"Airy Modified 1849", 6377340.189, 6356034.448, 6370236.697, {"airy modified 1849", "ELP10D1"}},
    {"Indonesian National Spheroid", 6378160, 6356774.50408553, 0,
     {"indonesian national spheroid", "indonesian_national", "indonesian_natl", "indonesian", "ELP1D1"}},
    {"GRS 1967", 6378160, 6356774.51608878, 0, {"grs 1967", "ELP2D1"}},
    {"Helmert 1906", 6378200, 6356818.16962788, 0, {"helmert 1906", "ELP3D1"}},
    {"Everest 1830 (1967 Definition)", 6377298.556, 6356097.55030089, 0,
     {"everest 1830 (1967 definition)", "ELP4D1"}},
    {"Clarke 1880 (IGN)", 6378249.2, 6356515, 0, {"clarke 1880 (ign)", "ELP5D1"}},
    {"Everest 1830 (1975 Definition)", 6377301.243, 6356100.23, 0, {"everest 1830 (1975 definition)", "ELP6D1"}},
    {"Everest 1830 Modified", 6377304.063, 6356103.038993151, 0, {"everest 1830 modified", "ELP19D1"}},
    {"Everest 1830 (1962 Definition)", 6377301.243, 6356100.23, 0, {"everest 1830 (1962 definition)", "ELP20D1"}},
    {"GRS 1967 (2dp Flattening)", 6378160, 6356774.71919531, 0, {"grs 1967 (2dp flattening)", "ELP21D1"}},
    {"Clarke 1880 (RGS)", 6378249.145, 6356514.86954978, 0, {"clarke 1880 (rgs)", "ELP22D1"}},
    {"Clarke 1880 (Benoit)", 6378300.789, 6356566.43503, 0, {"clarke 1880 (benoit)", "ELP23D1"}},
    {"Xian 1980", 6378140, 6356754.786, 0, {"xian 1980"}},
};

// The order in which names are searched: "unknown" comes first, separately.
const int kEllipsoidSearchOrder[kEllipsoidCount] = {0,  1,  2,  12, 3,  4,  5,  6,  7,  8,  11, 9, 13,
                                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 10};

// The projection codes start at -1 and have gaps, so each row carries its own. As with the
// ellipsoids, only the spellings are compared when text is read; name is for output.
struct ProjectionRow {
    int code;
    const char* name;
    const char* spellings[4];
};

// In search order.
const ProjectionRow kProjections[] = {
    {kProjLocal, "Local Rectangular", {"local rectangular", "unknown"}},
    {kProjGeographic, "Geographic", {"geographic", "longitude, latitude", "lon/lat"}},
    {kProjUtm, "Universal Transverse Mercator", {"utm", "universal transverse mercator"}},
    {kProjStatePlane, "State Plane", {"state plane", "state plane coordinate system", "spcs"}},
    {kProjAlbers, "Albers Equal Area", {"albers", "albers equal area"}},
    {kProjLambertConformal, "Lambert Conformal Conic", {"lambert", "lambert conformal conic"}},
    {kProjLambertTangential, "Lambert Tangential", {"lambert tangential"}},
    {kProjMercator, "Mercator", {"mercator"}},
    {kProjPolarStereographic, "Polar Stereographic", {"polar stereographic"}},
    {kProjPolyconic, "American Polyconic", {"polyconic", "american polyconic"}},
    {kProjTransverseMercator, "Transverse Mercator", {"transverse mercator", "gauss-kruger"}},
    {kProjObliqueMercator, "Oblique Mercator", {"oblique mercator"}},
    {kProjAmersfoort, "Amersfoort", {"amersfoort"}},
    {kProjNewAmersfoort, "New Amersfoort", {"new amersfoort"}},
    {kProjCassini, "Cassini", {"cassini"}},
    {kProjRectifiedSkewOrthomorphic, "Rectified Skew Orthomorphic", {"rectified skew orthomorphic", "rso"}},
    {kProjAzimuthalEquidistant, "Azimuthal Equidistant", {"azimuthal equidistant"}},
    {kProjObliqueStereographic, "Oblique stereographic", {"oblique stereographic"}},
};

// The zones are not sorted and are found by a linear scan. Position matters at the end:
// isTableZone treats the last kNad83OnlyZones entries (2500, 2600, 3900) as special, so an
// ordinary new zone must be inserted before them.
const int kStatePlaneZones[] = {
    101,  102,  5010, 5302, 201,  202,  203,  301,  302,  401,  402,  403,  404,  405,  406,  407,  501,  502,
    503,  600,  700,  901,  902,  903,  1001, 1002, 5101, 5102, 5103, 5104, 5105, 1101, 1102, 1103, 1201, 1202,
    1301, 1302, 1401, 1402, 1501, 1502, 1601, 1602, 1701, 1702, 1703, 1801, 1802, 1900, 2001, 2002, 2101, 2102,
    2103, 2111, 2112, 2113, 2201, 2202, 2203, 2301, 2302, 2401, 2402, 2403, 2501, 2502, 2503, 2601, 2602, 2701,
    2702, 2703, 2800, 2900, 3001, 3002, 3003, 3101, 3102, 3103, 3104, 3200, 3301, 3302, 3401, 3402, 3501, 3502,
    3601, 3602, 3701, 3702, 3800, 3901, 3902, 4001, 4002, 4100, 4201, 4202, 4203, 4204, 4205, 4301, 4302, 4303,
    4400, 4501, 4502, 4601, 4602, 4701, 4702, 4801, 4802, 4803, 4901, 4902, 4903, 4904, 5001, 5002, 5003, 5004,
    5005, 5006, 5007, 5008, 5009, 5301, 5201, 5202, 5400, 2500, 2600, 3900};
// The last three zones of the table do not exist on the Clarke 1866 ellipsoid (NAD 27).
constexpr int kNad83OnlyZones = 3;

// Half of the smallest difference that has to be told apart: GRS 1980 and WGS 1984 share the
// semi-major axis, and their semi-minor axes differ by just 0.0001 (6356752.3141 and
// 6356752.3142). A wider tolerance would report WGS 1984 as GRS 1980.
constexpr double kAxisTolerance = 0.00005;

// ---------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------

bool isBlankText(const char* text) {
    // Null counts as blank, so the look-ups can build a std::string from the text once this test
    // has failed.
    if (!text) return true;
    // An empty string skips the loop and is blank. The cast is needed because std::isspace is
    // undefined for negative char values.
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

// Lower case, '_' as a blank, white space trimmed at both ends.
std::string unitKey(const std::string& text) {
    std::string out;
    // Underscores become blanks before the trimming below, so those at the ends disappear as well:
    // "_Feet_per_second" gives "feet per second". Runs of blanks inside the text are kept and must
    // match exactly.
    for (char c : text) out += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t first = out.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    size_t last = out.find_last_not_of(" \t\r\n\f\v");
    return out.substr(first, last - first + 1);
}

// Blanks and tabs trimmed at both ends, lower case.
std::string nameKey(const char* text) {
    // The text must not be null; both callers test isBlankText first. Unlike unitKey, this keeps
    // underscores, which is why "indonesian_national" is a spelling of its own.
    std::string out(text);
    size_t first = out.find_first_not_of(" \t");
    // An empty key would match the first spelling it is compared with in beginsWith. The callers'
    // blank test keeps such text away from the tables.
    if (first == std::string::npos) return "";
    size_t last = out.find_last_not_of(" \t");
    out = out.substr(first, last - first + 1);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// True when the spelling begins with the key (case ignored).
bool beginsWith(const char* spelling, const std::string& key) {
    // Only the spelling is folded to lower case here, so the key must already be lower case, as
    // nameKey returns it.
    size_t length = std::strlen(spelling);
    // A key longer than the spelling is no match. That lets "everest 1830 (1967 definition)" pass
    // over the plain "everest 1830" row and reach its own.
    if (key.size() > length) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(spelling[i])) != key[i]) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------------------

const char* getUnitName(int code) {
    // The bit is removed from positive codes only. Negative codes have it set as part of their
    // two's complement form, so masking -1 would give -4097 and miss the "unknown" row. Example:
    // 0x1008 becomes 8, "meters".
    if (code > 0) code &= ~kDepthUnitFlag;
    for (const UnitRow& row : kUnits)
        if (row.code == code) return row.name;
    // Code 0 ends here as it has no row. The word is no spelling either, so getUnitCode turns it
    // back into 0.
    return "unrecognized";
}

// Removes a depth mark, folds the rest with unitKey and compares it for equality with each name
// and spelling. Abbreviations work only if they are listed. "-feet" gives 2 | 0x1000 = 4098. No
// warning is set on failure, so callers have to test for 0.
int getUnitCode(const char* text) {
    if (isBlankText(text)) return kUnitUnknown;
    bool depth = false;
    std::string work(text);
    // Tested before any trimming, so the '-' must be the very first character of the text.
    if (work[0] == '-') {
        work.erase(0, 1);
        depth = true;
    }
    // Just these two casings are recognized. Any other, such as "Downward", stays in the key and
    // keeps it from matching.
    for (const char* word : {"downward", "DOWNWARD"}) {
        size_t at = work.find(word);
        if (at != std::string::npos) {
            // Eight blanks replace the eight letters, so words on either side do not run together.
            // Blanks left at the ends are trimmed by unitKey: "meters downward" becomes "meters"
            // and yields 4104.
            work.replace(at, 8, "        ");
            depth = true;
            break;
        }
    }
    std::string key = unitKey(work);
    // Reached when nothing but a depth mark or underscores was given, such as "-" or "downward".
    // The result is then 0, not the -1 of blank text.
    if (key.empty()) return kUnitUnrecognized;
    for (const UnitRow& row : kUnits) {
        bool match = unitKey(row.name) == key;
        // The index limit guards a row that fills all eight slots and so has no terminating null.
        for (int i = 0; !match && i < 8 && row.spellings[i]; ++i) match = unitKey(row.spellings[i]) == key;
        // The condition groups as (depth && row.code > 0). Special codes ignore the depth mark, so
        // "-unknown" is still -1.
        if (match) return depth && row.code > 0 ? row.code | kDepthUnitFlag : row.code;
    }
    return kUnitUnrecognized;
}

// ---------------------------------------------------------------------------------------
// Ellipsoids
// ---------------------------------------------------------------------------------------

const char* getEllipsoidName(int code) {
    // Also covers kEllipsoidNone, whose "unknown" getEllipsoidCode reads back as -1 without a
    // warning.
    if (code < 0 || code >= kEllipsoidCount) return "unknown";
    return kEllipsoids[code].name;
}

int getEllipsoidCode(const char* text) {
    if (isBlankText(text)) return kEllipsoidNone;
    std::string key = nameKey(text);
    // Tested ahead of the table, so any beginning of "unknown" means no ellipsoid. "u" therefore
    // gives -1, and "us" is the shortest text that reaches "user defined".
    if (beginsWith("unknown", key)) return kEllipsoidNone;
    // The first match wins, so a name that begins another name must come earlier in the search
    // order: "clarke 1880" has to find code 4 before "clarke 1880 (ign)", code 17, is tried. For
    // the same reason "wgs" gives 8, WGS 1972, and not 11.
    for (int code : kEllipsoidSearchOrder) {
        const EllipsoidRow& row = kEllipsoids[code];
        for (int i = 0; i < 6 && row.spellings[i]; ++i)
            if (beginsWith(row.spellings[i], key)) return code;
    }
    // The result equals that of blank text; the warning alone tells them apart. Earlier errors are
    // not cleared here, so a caller relying on the warning clears them first.
    setWarningText("Unrecognized ellipsoid");
    return kEllipsoidNone;
}

int getEllipsoidFromAxes(double a, double b, int* sphere) {
    // A semi-minor axis of about zero (or below) is the mark of a sphere, the same convention
    // getEllipsoidAxes writes.
    if (b < kAxisTolerance) {
        if (a < kAxisTolerance) {
            if (sphere) *sphere = 0;
            return kEllipsoidNone;
        }
        // Set before the search, so a sphere of unlisted radius returns 10 with *sphere still 1.
        if (sphere) *sphere = 1;
        // Example: a = 6370997.241 with b = 0 gives code 0. Rows with radius 0 do no harm, because
        // a is at least the tolerance at this point.
        for (int code = 0; code < kEllipsoidCount; ++code)
            if (std::fabs(kEllipsoids[code].sphereRadius - a) <= kAxisTolerance) return code;
        return kEllipsoidUserDefined;
    }
    if (sphere) *sphere = 0;
    // Both axes must agree, and the lowest code wins. Codes 18 and 20 have identical axes,
    // 6377301.243 and 6356100.23, so that pair is reported as 18.
    for (int code = 0; code < kEllipsoidCount; ++code)
        if (std::fabs(kEllipsoids[code].a - a) <= kAxisTolerance && std::fabs(kEllipsoids[code].b - b) <= kAxisTolerance)
            return code;
    return kEllipsoidUserDefined;
}

void getEllipsoidAxes(Space* space, int sphere) {
    int code = space->ellipsoid;
    // For a user defined ellipsoid the axes in the Space are the only copy, and its table row
    // holds zeros. Returning early keeps them from being overwritten.
    if (code < 0 || code >= kEllipsoidCount || code == kEllipsoidUserDefined) return;
    if (sphere) {
        space->projParams[kProjSemiMajor] = kEllipsoids[code].sphereRadius;
        // The zero marks the sphere: passing both parameters to getEllipsoidFromAxes later takes
        // its sphere branch.
        space->projParams[kProjSemiMinor] = 0;
    } else {
        space->projParams[kProjSemiMajor] = kEllipsoids[code].a;
        space->projParams[kProjSemiMinor] = kEllipsoids[code].b;
    }
}

double getHayfordSemiMinorAxis() { return kEllipsoids[kEllipsoidHayford1924].b; }

// Each output pointer may be null, and on failure none is written. Unlike getEllipsoidAxes, this
// accepts code 10 and returns true with zeros.
bool getEllipsoidTableAxes(int code, double* a, double* b, double* sphereRadius) {
    if (code < 0 || code >= kEllipsoidCount) return false;
    if (a) *a = kEllipsoids[code].a;
    if (b) *b = kEllipsoids[code].b;
    if (sphereRadius) *sphereRadius = kEllipsoids[code].sphereRadius;
    return true;
}

// ---------------------------------------------------------------------------------------
// Projections
// ---------------------------------------------------------------------------------------

const char* getProjectionName(int code) {
    for (const ProjectionRow& row : kProjections)
        if (row.code == code) return row.name;
    // "unknown" is also a spelling of Local Rectangular, so this text reads back as -1 without a
    // warning.
    return "unknown";
}

int getProjectionCode(const char* text) {
    if (isBlankText(text)) return kProjLocal;
    std::string key = nameKey(text);
    // Row order settles shared beginnings: "lambert" gives Lambert Conformal Conic and "lambert t"
    // the tangential form, while "oblique" gives Oblique Mercator.
    for (const ProjectionRow& row : kProjections)
        for (int i = 0; i < 4 && row.spellings[i]; ++i)
            if (beginsWith(row.spellings[i], key)) return row.code;
    setWarningText("Unrecognized projection");
    return kProjLocal;
}

int getStatePlaneZoneCount() { return static_cast<int>(sizeof kStatePlaneZones / sizeof kStatePlaneZones[0]); }

int getStatePlaneZone(int index) {
    // 0 is not a zone in the table, so callers can tell it from a real entry.
    if (index < 0 || index >= getStatePlaneZoneCount()) return 0;
    return kStatePlaneZones[index];
}

// ---------------------------------------------------------------------------------------
// Geographic coordinates
// ---------------------------------------------------------------------------------------

double parseGeographicCoordinate(const char* text, int kind) {
    // 0 is also a valid coordinate, so the warning is what marks a failure. Clearing first ensures
    // that a warning seen afterwards comes from this call.
    clearErrors();
    // Up to: integer degrees, integer minutes, real seconds, then one letter.
    const char* p = text ? text : "";
    // Parts that are left out stay 0, so "45" means 45 degrees, 0 minutes, 0 seconds.
    long parts[2] = {0, 0};
    double seconds = 0;
    int found = 0;
    bool negative = false;
    char letter = 0;
    // Commas count as blanks, so "45,30,15" reads like "45 30 15".
    auto skipBlanks = [&p]() {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    };
    // Stops at the first part that is not a number and leaves p there. For "45N" the minutes fail
    // at 'N', which is then taken as the letter.
    for (int i = 0; i < 3; ++i) {
        skipBlanks();
        char* end = nullptr;
        if (i < 2) {
            // std::strtol sets errno only on an error, so an older ERANGE would otherwise be
            // mistaken for an overflow of this number.
            errno = 0;
            long value = std::strtol(p, &end, 10);
            if (end == p) break;
            if (errno == ERANGE) {
                setWarningText("Illegal geographic coordinate");
                return 0;
            }
            // The sign is taken from the text because an integer cannot hold -0. "-0 30 0" has
            // degrees 0 but must give -30000.
            if (i == 0) {
                const char* q = p;
                while (*q == '+' || std::isspace(static_cast<unsigned char>(*q))) ++q;
                negative = *q == '-';
            }
            parts[i] = value;
        } else {
            double value = std::strtod(p, &end);
            if (end == p) break;
            seconds = value;
        }
        p = end;
        ++found;
    }
    skipBlanks();
    // The first letter after the numbers decides, so "South" works like "S". Other letters, such
    // as N and E, leave the sign alone.
    if (std::isalpha(static_cast<unsigned char>(*p))) letter = *p;
    if (found == 0) {
        setWarningText("Missing geographic coordinate");
        return 0;
    }
    // The magnitude is taken unsigned: the most negative long has no positive counterpart.
    unsigned long degrees = parts[0] < 0 ? 0ul - static_cast<unsigned long>(parts[0]) : static_cast<unsigned long>(parts[0]);
    // -1 stands for no limit and switches off the degree test below.
    long limit = kind == 0 ? 180 : kind == 1 ? 90 : -1;
    // Negative minutes are rejected, since the sign belongs to the degrees. The seconds test is
    // written as a negated range so that a NaN, which std::strtod can return, fails it too.
    if ((limit >= 0 && degrees > static_cast<unsigned long>(limit)) || parts[1] < 0 || parts[1] > 59 || !(seconds >= 0 && seconds < 60)) {
        setWarningText("Illegal geographic coordinate");
        return 0;
    }
    // "45 30 15.5" becomes (45 * 1000 + 30) * 1000 + 15.5 = 45030015.5. Converting to double first
    // keeps large unbounded degrees from wrapping in integer arithmetic.
    double value = (static_cast<double>(degrees) * 1000 + parts[1]) * 1000 + seconds;
    // A minus sign and a letter do not cancel out: "-45 S" is negative just like "45 S".
    if (negative || letter == 'S' || letter == 'W' || letter == 's' || letter == 'w') value = -value;
    return value;
}

// ---------------------------------------------------------------------------------------
// Projection checks
// ---------------------------------------------------------------------------------------

namespace {
// Writes *nad83Only only when the zone is found, so the caller must initialize it.
bool isTableZone(int zone, bool* nad83Only) {
    int count = getStatePlaneZoneCount();
    for (int i = 0; i < count; ++i)
        if (kStatePlaneZones[i] == zone) {
            *nad83Only = i >= count - kNad83OnlyZones;
            return true;
        }
    return false;
}

// Projections measured in linear units on an ellipsoid.
bool isLinearProjection(int code) {
    // Works on ranges of code values: 1 to 7, 9 and 23 to 27. A new projection code inside a range
    // becomes linear automatically. Oblique Mercator and the two Amersfoort codes (20 to 22) are
    // outside, so checkProjectionUnits accepts any unit for them and applyProjectionDefaults
    // leaves them unchanged.
    return (code >= kProjUtm && code <= kProjPolyconic) || code == kProjTransverseMercator ||
           (code >= kProjCassini && code <= kProjObliqueStereographic);
}
}  // namespace

int checkProjectionEllipsoid(const Space* space) {
    clearErrors();
    int ellipsoid = space->ellipsoid;
    // A break leads to the general warning after the switch; accepted cases return directly.
    switch (space->projection) {
        case kProjLocal:
        case kProjGeographic:
            if (ellipsoid == kEllipsoidNone) return 1;
            break;
        case kProjStatePlane:
            // State Plane goes with these two ellipsoids only. Passing 1 lets zones outside the
            // table through, so the zone check can fail here just for a zone that Clarke 1866 does
            // not have, such as 2500.
            if (ellipsoid == kEllipsoidClarke1866 || ellipsoid == kEllipsoidGrs1980)
                return checkProjectionZone(space, 1);
            break;
        case kProjAmersfoort:
        case kProjNewAmersfoort:
            if (ellipsoid == kEllipsoidNone || ellipsoid == kEllipsoidBessel1841) return 1;
            setWarningText("Amersfoort Projection requires either Bessel 1841 ellipsoid or no ellipsoid");
            return 0;
        default:
            return 1;
    }
    setWarningText("Ellipsoid invalid for this projection");
    return 0;
}

int checkProjectionUnits(const Space* space) {
    int units = space->xyUnits;
    // Projections that none of the branches below handle keep this value and accept any unit.
    bool ok = true;
    if (space->projection == kProjGeographic) {
        // An unknown unit fails here and for linear projections, so applyProjectionDefaults should
        // run before this check if the units may be unset.
        ok = units == kUnitDegreesOfArc || units == kUnitSecondsOfArc;
    } else if (isLinearProjection(space->projection)) {
        ok = units == kUnitFeet || units == kUnitYards || units == kUnitMeters || units == kUnitUsFeet ||
             units == kUnitIndianFeet || units == kUnitSearsFeet || units == kUnitIndianYards ||
             units == kUnitImperialFeet;
    } else if (space->projection == kProjLocal) {
        // Local coordinates take the length units 1 to 9 (inches to km) and the special feet and
        // yards, and are the one checked case where an unknown unit passes.
        ok = (units >= 1 && units <= 9) || (units >= kUnitUsFeet && units <= kUnitSearsFeet) ||
             units == kUnitIndianYards || units == kUnitImperialFeet || units == kUnitUnknown;
    }
    if (ok) return 1;
    setWarningText("Units invalid for this projection.");
    return 0;
}

int checkProjectionZone(const Space* space, int acceptUnknownStatePlane) {
    int zone = space->zone;
    if (space->projection == kProjUtm) {
        // Negative zones are valid, so the allowed values are -60 to -1 and 1 to 60.
        if (zone >= -60 && zone <= 60 && zone != 0) return 1;
        setWarningText("UTM zone must be between -60 and 60, except 0");
        return 0;
    }
    if (space->projection == kProjStatePlane) {
        bool nad83Only = false;
        if (isTableZone(zone, &nad83Only)) {
            // Comes before the acceptUnknownStatePlane test: that flag admits zones missing from
            // the table but does not lift this ellipsoid rule.
            if (nad83Only && space->ellipsoid == kEllipsoidClarke1866) {
                setWarningText("State Plane zone %d invalid for\nClarke 1866 ellipsoid/NAD 27", zone);
                return 0;
            }
            return 1;
        }
        if (acceptUnknownStatePlane) return 1;
        setWarningText("State Plane zone %d invalid", zone);
        return 0;
    }
    return 1;
}

void applyProjectionDefaults(Space* space) {
    int projection = space->projection;
    if (projection == kProjGeographic) {
        // Only an unset unit is replaced. The ellipsoid is left alone, because
        // checkProjectionEllipsoid accepts geographic data only without one.
        if (space->xyUnits == kUnitUnknown) space->xyUnits = kUnitSecondsOfArc;
        return;
    }
    if (!isLinearProjection(projection)) return;
    if (space->xyUnits == kUnitUnknown) space->xyUnits = projection == kProjStatePlane ? kUnitUsFeet : kUnitMeters;
    // Axes are filled in only along with the default ellipsoid, so an ellipsoid already chosen
    // keeps the parameters it has.
    if (space->ellipsoid == kEllipsoidNone) {
        space->ellipsoid = kEllipsoidClarke1866;
        // Must follow the assignment, since getEllipsoidAxes reads the code from the Space. It
        // stores 6378206.4 and 6356583.8.
        getEllipsoidAxes(space, 0);
    }
}
