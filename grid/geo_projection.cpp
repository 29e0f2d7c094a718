// Map projections of grids and their consistency checks.
#include "grid/geo_projection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "grid/grid_stream.h"
#include "grid/messages.h"

// Compares the map projections of grids and moves them between memory, file headers and the
// library's own records. A check first lets a side without a projection take the other's whole,
// then tests kind, zone, ellipsoid and the parameters listed for that kind, and lastly the x-y
// units. The checks therefore write to their arguments as well as compare them. The reference
// projection and the name of its file are shared by the whole program and belong together:
// checkAgainstReference fills both, and resetReferenceProjection empties both.
GeoProjection referenceProjection;

namespace {

// A function-local static is built at the first call, so the name can be used even while other
// files' globals are still being initialised.
std::string& referenceName() {
    static std::string name;
    return name;
}

// ---- The parameters each kind compares -------------------------------------------------

enum : int {
    // Slots of GeoProjection::parameters. The names fit the conic kinds; other kinds give some
    // slots another meaning, for example slot 2 holds a scale factor for the transverse and
    // tangential tables.
    kFirstParallel = 2,
    kSecondParallel = 3,
    kCentralMeridian = 4,
    kLatitudeOfOrigin = 5,
    kFalseEasting = 6,
    kFalseNorthing = 7
};

// One compared slot and the text for a difference in it. The text is used as a snprintf format
// with two string arguments, so a new message needs exactly two %s, first file before second.
struct ParameterCheck {
    int index;
    const char* message;  // two %s: the two files
};

const char* const kFirstParallels = "Projections' 1st standard parallels are\ndifferent in %s and %s.";
const char* const kSecondParallels = "Projections' 2nd standard parallels are\ndifferent in %s and %s.";
const char* const kCentralMeridians = "Projections' central meridians are\ndifferent in %s and %s.";
const char* const kLatitudesOfOrigin = "Projections' latitudes of origin are\ndifferent in %s and %s.";
const char* const kLatitudesOfTrueScale = "Projections' latitudes of true scale are\ndifferent in %s and %s.";
const char* const kFalseEastings = "Projections' false eastings are\ndifferent in %s and %s.";
const char* const kFalseNorthings = "Projections' false northings are\ndifferent in %s and %s.";
const char* const kStraightDown = "Projections' longitude directed straigh down\nare different in %s and %s.";
const char* const kScaleFactorsAtMeridian = "Projections' scale factors at central meridians\nare different in %s and %s.";
const char* const kScaleFactors = "Projections' scale factors are different in %s and %s.";

// The comparisons of one kind, in order, ended by index -1.
const ParameterCheck* checksOfKind(int32_t type) {
    // The order of the rows decides which difference is reported when several exist, since the
    // check stops at the first. The last row's index of -1 ends the loop, so every table needs it.
    static const ParameterCheck conic[] = {{kFirstParallel, kFirstParallels},     {kSecondParallel, kSecondParallels},
                                           {kCentralMeridian, kCentralMeridians}, {kLatitudeOfOrigin, kLatitudesOfOrigin},
                                           {kFalseEasting, kFalseEastings},       {kFalseNorthing, kFalseNorthings},
                                           {-1, nullptr}};
    static const ParameterCheck mercator[] = {{kCentralMeridian, kCentralMeridians},
                                              {kLatitudeOfOrigin, kLatitudesOfTrueScale},
                                              {kFalseEasting, kFalseEastings},
                                              {kFalseNorthing, kFalseNorthings},
                                              {-1, nullptr}};
    // Slots 4 and 5 are compared as in the Mercator table, but slot 4 is reported as the longitude
    // directed straight down.
    static const ParameterCheck polar[] = {{kCentralMeridian, kStraightDown},
                                           {kLatitudeOfOrigin, kLatitudesOfTrueScale},
                                           {kFalseEasting, kFalseEastings},
                                           {kFalseNorthing, kFalseNorthings},
                                           {-1, nullptr}};
    static const ParameterCheck polyconic[] = {{kCentralMeridian, kCentralMeridians},
                                               {kLatitudeOfOrigin, kLatitudesOfOrigin},
                                               {kFalseEasting, kFalseEastings},
                                               {kFalseNorthing, kFalseNorthings},
                                               {-1, nullptr}};
    static const ParameterCheck transverse[] = {{kFirstParallel, kScaleFactorsAtMeridian},
                                                {kCentralMeridian, kCentralMeridians},
                                                {kLatitudeOfOrigin, kLatitudesOfOrigin},
                                                {kFalseEasting, kFalseEastings},
                                                {kFalseNorthing, kFalseNorthings},
                                                {-1, nullptr}};
    static const ParameterCheck tangential[] = {{kFirstParallel, kScaleFactors},
                                                {kCentralMeridian, kCentralMeridians},
                                                {kLatitudeOfOrigin, kLatitudesOfOrigin},
                                                {kFalseEasting, kFalseEastings},
                                                {kFalseNorthing, kFalseNorthings},
                                                {-1, nullptr}};
    switch (type) {
    case 3: case 4: return conic;
    case 5: return mercator;
    case 6: return polar;
    case 7: case 23: return polyconic;
    case 9: case 27: return transverse;
    case 24: return tangential;
    // A kind without a table has no parameters compared. Two State Plane projections (kind 2), for
    // instance, pass once zone and ellipsoid agree, whatever their parameters hold.
    default: return nullptr;
    }
}

const char* nameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// A unit of 0 takes the other side's unit.
void shareMissingUnit(GeoProjection& a, GeoProjection& b) {
    // The order does no harm: if a's unit is 0 it takes b's, and the second line then finds either
    // a known unit or 0 on both sides. With units 0 and 3 both end as 3; with 0 and 0 nothing
    // changes.
    if (a.xyUnit.code == 0) a.xyUnit = b.xyUnit;
    if (b.xyUnit.code == 0) b.xyUnit = a.xyUnit;
}

}  // namespace

// ---- GeoProjection ----------------------------------------------------------------------

void GeoProjection::reset() {
    type = -1;
    zone = 0;
    ellipsoid = -1;
    // Clearing the parameters matters for operator==, which compares all 15 even when there is no
    // projection.
    for (double& p : parameters) p = 0.0;
    xyUnit = GridUnit(0);
}

void GeoProjection::fromHeader(const Space& space) {
    type = space.projection;
    zone = space.zone;
    ellipsoid = space.ellipsoid;
    for (int i = 0; i < kParameterCount; ++i) parameters[i] = space.projParams[i];
    // The header stores an index and not a unit code, so the value must go through the conversion;
    // toHeader does the reverse.
    xyUnit.unitFromFileIndex(space.xyUnits);
}

void GeoProjection::toHeader(Space* space) const {
    space->projection = type;
    space->zone = zone;
    space->ellipsoid = ellipsoid;
    for (int i = 0; i < kParameterCount; ++i) space->projParams[i] = parameters[i];
    space->xyUnits = xyUnit.unitToFileIndex();
}

// The record takes 8 bytes without a projection and 136 with one: 8 for unit and type, 8 for zone
// and ellipsoid, 120 for the 15 doubles. If the first 8 bytes fail, the object keeps its old
// contents; a later failure leaves it partly filled, so a caller must not use it after a 3.
int GeoProjection::read(GridStream& stream) {
    int32_t words[2] = {0, -1};
    stream.read(words, 4, 2);
    if (!stream.good()) return 3;
    // Resetting before the type is known gives a record of type -1 its default zone, ellipsoid and
    // parameters, as such a record holds none of them.
    reset();
    xyUnit = GridUnit(words[0]);
    type = words[1];
    if (type != -1) {
        int32_t codes[2] = {0, -1};
        stream.read(codes, 4, 2);
        stream.read(parameters, 8, kParameterCount);
        zone = codes[0];
        ellipsoid = codes[1];
    }
    return stream.good() ? 0 : 3;
}

int GeoProjection::write(GridStream& stream) const {
    int32_t words[2] = {xyUnit.code, type};
    stream.write4(words, 2);
    // This condition must match the one in read, or whatever follows the projection in the file
    // would be read from the wrong place.
    if (type != -1) {
        int32_t codes[2] = {zone, ellipsoid};
        stream.write4(codes, 2);
        stream.write8(parameters, kParameterCount);
    }
    return stream.good() ? 0 : 3;
}

bool GeoProjection::operator==(const GeoProjection& other) const {
    // Stricter than the consistency checks: no tolerance, and all 15 parameters count, whatever
    // the kind. The byte comparison also tells 0.0 from -0.0.
    return type == other.type && zone == other.zone && ellipsoid == other.ellipsoid && xyUnit == other.xyUnit &&
           std::memcmp(parameters, other.parameters, sizeof parameters) == 0;
}

// ---- The reference ----------------------------------------------------------------------

void resetReferenceProjection() {
    referenceProjection.reset();
    referenceName().clear();
}

// The result refers to the live string, so a later reset or adoption changes what the caller sees;
// copy it to keep it.
const std::string& referenceProjectionName() { return referenceName(); }

// ---- Checks -----------------------------------------------------------------------------

bool checkProjectionsConsistent(GeoProjection& a, GeoProjection& b, const char* nameA, const char* nameB) {
    // Tested before b, so when neither side has a projection a still takes b's other fields, its
    // x-y unit included.
    if (a.type == -1) {
        a = b;
        return true;
    }
    if (b.type == -1) {
        b = a;
        return true;
    }
    const char* first = nameOrEmpty(nameA);
    const char* second = nameOrEmpty(nameB);
    if (a.type != b.type) {
        messageStream() << "projections " << "differ (kinds " << a.type << " and " << b.type << ") in " << first
                        << " and " << second << warningMessage;
        return false;
    }
    if (a.zone != b.zone) {
        messageStream() << "projection zones are inconsistent " << "in " << first << " and " << second
                        << warningMessage;
        return false;
    }
    if (a.ellipsoid != b.ellipsoid) {
        messageStream() << "ellipsoids are inconsistent " << "in " << first << " and " << second << warningMessage;
        return false;
    }
    // Kind, zone and ellipsoid are equal by now, so a's kind picks the table for both sides.
    const ParameterCheck* checks = checksOfKind(a.type);
    for (; checks != nullptr && checks->index >= 0; ++checks) {
        double difference = std::fabs(a.parameters[checks->index] - b.parameters[checks->index]);
        // The tolerance is absolute: false eastings 500000.0 and 500000.005 pass, 500000.0 and
        // 500000.02 do not. NaN needs its own test because NaN > 0.01 is false and would otherwise
        // pass.
        if (difference > 0.01 || std::isnan(difference)) {
            char text[512];
            // snprintf cuts the text at 511 characters, so long file names shorten the message and
            // do not overrun the buffer.
            std::snprintf(text, sizeof text, checks->message, first, second);
            messageStream() << text << warningMessage;
            return false;
        }
    }
    return true;
}

bool checkSpacesConsistent(GeoProjection& a, GeoProjection& b, const char* nameA, const char* nameB) {
    if (!checkProjectionsConsistent(a, b, nameA, nameB)) return false;
    // a's type is read after the first check, when a may just have taken b's projection, so the
    // unit rule follows the adopted kind.
    return a.type == 2 ? checkUnitsLenient(a, b) : checkUnitsConsistent(a, b);
}

bool checkAgainstReference(GeoProjection& p, const char* name) {
    // Must be noted before the check, which may fill the reference.
    bool adopting = referenceProjection.type == -1;
    bool consistent = checkSpacesConsistent(referenceProjection, p, referenceName().c_str(), name);
    // The name is set only when a real projection was adopted. If p has none either, the reference
    // stays at type -1 and a later grid can still become it.
    if (adopting && referenceProjection.type != -1) referenceName() = nameOrEmpty(name);
    return consistent;
}

bool checkUnitsConsistent(GeoProjection& a, GeoProjection& b) {
    if (a.xyUnit == b.xyUnit) return true;
    // Filling in a missing unit outlasts the check: both objects keep the shared unit afterwards.
    shareMissingUnit(a, b);
    if (a.xyUnit == b.xyUnit) return true;
    messageStream() << "x-y units are inconsistent " << a.xyUnit.unitName() << ", " << b.xyUnit.unitName()
                    << errorMessage;
    return false;
}

bool checkUnitsLenient(GeoProjection& a, GeoProjection& b) {
    if (a.xyUnit == b.xyUnit) return true;
    shareMissingUnit(a, b);
    return GridUnit::unitsCompatible(a.xyUnit, b.xyUnit);
}
