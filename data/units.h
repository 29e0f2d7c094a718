// Units, ellipsoids and map projections of the suite's files.
//
// Files describe their coordinates with integer codes: a unit code for X/Y, Z and every data
// field, and for georeferenced data a projection code, a zone, an ellipsoid code and
// projection parameters (kept in a Space, data/space.h). These tables translate between
// the codes and the words of text headers: every name written for a code reads back to the
// same code. The checks report through the last-error store (data/sv_error.h) as warnings.
#pragma once

#include "data/space.h"

// ---------------------------------------------------------------------------------------
// Codes
// ---------------------------------------------------------------------------------------

enum : int {
    kUnitInteger = -3,
    kUnitNonNumeric = -2,
    kUnitUnknown = -1,
    kUnitUnrecognized = 0,  // a failed lookup; never stored as a unit
    kUnitInches = 1,
    kUnitFeet = 2,
    kUnitYards = 3,
    kUnitMeters = 8,
    kUnitKilometers = 9,
    kUnitDegreesOfArc = 10,
    kUnitSecondsOfArc = 11,
    kUnitMilliseconds = 12,
    kUnitSeconds = 13,
    kUnitUsFeet = 68,
    kUnitIndianFeet = 69,
    kUnitSearsFeet = 70,
    kUnitIndianYards = 79,
    kUnitImperialFeet = 84,
    kUnitLastCode = 116
};
// Depth bit of a positive Z unit code: kDepthUnitFlag (data/space.h), 0x1000.

enum : int {
    kProjLocal = -1,
    kProjGeographic = 0,
    kProjUtm = 1,
    kProjStatePlane = 2,
    kProjAlbers = 3,
    kProjLambertConformal = 4,
    kProjMercator = 5,
    kProjPolarStereographic = 6,
    kProjPolyconic = 7,
    kProjTransverseMercator = 9,
    kProjObliqueMercator = 20,
    kProjAmersfoort = 21,
    kProjNewAmersfoort = 22,
    kProjCassini = 23,
    kProjLambertTangential = 24,
    kProjRectifiedSkewOrthomorphic = 25,
    kProjAzimuthalEquidistant = 26,
    kProjObliqueStereographic = 27
};

enum : int {
    kEllipsoidNone = -1,
    kEllipsoidClarke1866 = 0,
    kEllipsoidBessel1841 = 1,
    kEllipsoidHayford1924 = 5,
    kEllipsoidGrs1980 = 9,
    kEllipsoidUserDefined = 10,
    kEllipsoidWgs1984 = 11,
    kEllipsoidCount = 25
};

// ---------------------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------------------

// The unit's name (constant text); the depth bit of a positive code is ignored; -3, -2, -1
// give "integer", "non-numeric", "unknown"; any other code "unrecognized".
const char* getUnitName(int code);
// The code of a unit word: -1 for null or blank text; 0 when no spelling matches. A leading
// '-' or the word "downward" / "DOWNWARD" adds the depth bit to a positive code. Case is
// ignored and '_' counts as a blank.
int getUnitCode(const char* text);

// ---------------------------------------------------------------------------------------
// Ellipsoids
// ---------------------------------------------------------------------------------------

// The ellipsoid's name; "unknown" for codes outside 0 to 24.
const char* getEllipsoidName(int code);
// The code of a name or of the beginning of one (case ignored, blanks and tabs around
// ignored). -1 for null or blank text (no warning) and, with the warning "Unrecognized
// ellipsoid", for a text that begins no spelling.
int getEllipsoidCode(const char* text);
// The ellipsoid whose axes lie within 0.00005 of a and b; with b below 0.00005, a is
// matched against the equivalent sphere radii (*sphere set to 1). 10 (user defined) when
// none matches; -1 when both are below 0.00005. sphere may be null.
int getEllipsoidFromAxes(double a, double b, int* sphere);
// Fills the Space's first two projection parameters from its ellipsoid: with sphere the
// sphere radius and 0, else a and b. Nothing for code 10 or a code outside the table.
void getEllipsoidAxes(Space* space, int sphere);
// The semi-minor axis of the Hayford 1924 ellipsoid (code 5), 6356911.946.
double getHayfordSemiMinorAxis();
// The axes of a table ellipsoid (false for a code outside 0 to 24).
bool getEllipsoidTableAxes(int code, double* a, double* b, double* sphereRadius);

// ---------------------------------------------------------------------------------------
// Projections
// ---------------------------------------------------------------------------------------

// The projection's name; "unknown" for codes without one.
const char* getProjectionName(int code);
// The code of a name or of the beginning of a spelling, searched in table order. -1 for
// null or blank text (no warning) and, with "Unrecognized projection", for a text that
// begins no spelling.
int getProjectionCode(const char* text);
// Number of valid State Plane zones, and zone i of the table.
int getStatePlaneZoneCount();
int getStatePlaneZone(int index);

// Parses "degrees [minutes [seconds]] [letter]" into the packed form
// (|degrees| * 1000 + minutes) * 1000 + seconds, negative for negative degrees or a letter
// S, W, s or w. kind 0 longitude (|degrees| <= 180), 1 latitude (<= 90), other unbounded.
// Clears the errors first; 0 with the warning "Missing geographic coordinate" or "Illegal
// geographic coordinate" on failure.
double parseGeographicCoordinate(const char* text, int kind);

// 1 when the ellipsoid suits the projection, else 0 with a warning. Clears the errors.
int checkProjectionEllipsoid(const Space* space);
// 1 when the X/Y units suit the projection, else 0 with "Units invalid for this projection."
int checkProjectionUnits(const Space* space);
// 1 when the zone suits the projection, else 0 with a warning. acceptUnknownStatePlane
// accepts State Plane zones outside the table.
int checkProjectionZone(const Space* space, int acceptUnknownStatePlane);
// Fills unset X/Y units and ellipsoid (with its axes) from the projection code.
void applyProjectionDefaults(Space* space);
