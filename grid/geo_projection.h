// Map projections of grids and the library's reference projection.
//
// Every grid geometry carries the projection of its x-y coordinates. The grid library
// keeps one reference projection: the first grid compared with it (while it has none)
// becomes it, and every later 3D grid or indicator grid must agree with it in kind, zone,
// ellipsoid, the parameters that matter for its kind and its x-y unit. The checks report
// through the message stream (grid/messages.h) and name both files; they never end the
// program. The viewer forgets the reference whenever its set of loaded files changes.
#pragma once

#include <cstdint>
#include <string>

#include "data/space.h"
#include "grid/grid_unit.h"

class GridStream;

class GeoProjection {
public:
    static constexpr int kParameterCount = 15;

    GeoProjection() { reset(); }

    // No projection: type -1, zone 0, ellipsoid -1, every parameter 0, no x-y unit.
    void reset();
    // Takes type, zone, ellipsoid and the 15 parameters of a file header's Space, and its
    // x-y unit index as a unit code (unknown indices give no unit).
    void fromHeader(const Space& space);
    // The reverse: writes the projection into the Space, the unit code turned back into a
    // header index (-1 for none).
    void toHeader(Space* space) const;

    // The projection record of the library's own files: int32 x-y unit code, int32 type,
    // and unless the type is -1: int32 zone, int32 ellipsoid, 15 doubles. 0, or 3 when the
    // stream is no longer good.
    int read(GridStream& stream);
    int write(GridStream& stream) const;

    bool operator==(const GeoProjection& other) const;

    int32_t type;
    int32_t zone;
    int32_t ellipsoid;
    double parameters[kParameterCount];
    GridUnit xyUnit;
};

// The library's reference projection: none when the program starts.
extern GeoProjection referenceProjection;
// Forgets the reference and the name of the file that set it.
void resetReferenceProjection();
// The file whose projection became the reference ("" when none has yet).
const std::string& referenceProjectionName();

// Compares two projections; nameA and nameB name the files they belong to (null reads as
// ""). When a has no projection, b is copied whole into a; when b has none, a into b; both
// pass. Otherwise the kinds, zones and ellipsoids must be equal, and then the parameters
// of the kind (table in the .cpp) within 0.01. A difference is written to the message
// stream as a warning naming both files and gives false.
bool checkProjectionsConsistent(GeoProjection& a, GeoProjection& b, const char* nameA, const char* nameB);
// checkProjectionsConsistent, then the x-y units: checkUnitsLenient when a's kind is 2
// (State Plane), else checkUnitsConsistent.
bool checkSpacesConsistent(GeoProjection& a, GeoProjection& b, const char* nameA, const char* nameB);
// checkSpacesConsistent(referenceProjection, p). A reference without projection takes p
// (and name becomes the reference's name); p without projection takes the reference's.
bool checkAgainstReference(GeoProjection& p, const char* name);
// True when the x-y units are equal, once a unit 0 on either side has taken the other's.
// Otherwise the error "x-y units are inconsistent <a's unit>, <b's unit>" and false.
bool checkUnitsConsistent(GeoProjection& a, GeoProjection& b);
// As checkUnitsConsistent, but the feet of every kind pass against one another
// (GridUnit::unitsCompatible), and a mismatch writes nothing.
bool checkUnitsLenient(GeoProjection& a, GeoProjection& b);
