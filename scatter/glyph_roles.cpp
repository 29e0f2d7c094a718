// The glyph column roles and their records.
#include "scatter/glyph_roles.h"

#include <cmath>

#include "data/field_def.h"
#include "data/strings.h"
#include "scatter/model_data.h"
#include "scatter/record_values.h"

// Connects named data columns with per-point glyph records and carries the values on to pick text,
// written records and the data box. A group stores the columns it claims by slot, and its records
// parse, format and validate by the same slot numbers. Records start out null, so a value that
// cannot be read stays null and the validity flags are derived from what is present. Four-corner
// cells and vectors are parsed in world coordinates and shifted once by toLocal; their formatValue
// and write add the origin back and so expect that shift to have been made.
bool isGlyphValue(double value) { return !(std::fabs(value - kNullReal) <= 1e15 + 0.1); }

void triangleNormal(const double p[3], const double a[3], const double b[3], float normal[3]) {
    float u[3];
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // Subtracting in double and narrowing only the difference keeps short edges exact at large
        // coordinates: 5000000.25 - 5000000.0 gives 0.25, while floats of that size are 0.5 apart.
        u[i] = static_cast<float>(b[i] - a[i]);
        v[i] = static_cast<float>(p[i] - a[i]);
    }
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The length is twice the triangle's area, so coincident or collinear corners end up here with
    // a zero normal instead of a division by almost nothing.
    for (int i = 0; i < 3; ++i) normal[i] = length > 1e-6f ? n[i] / length : 0.0f;
}

namespace {

// The pick text of a glyph real: " " for a null value, else 10 significant digits with the
// origin's component added (offset 0 for values that are no coordinates).
std::optional<std::string> realText(double value, double offset) {
    // The null test has to come before the offset is added, since the sum would otherwise be
    // printed as a number.
    if (!isGlyphValue(value)) return std::string(" ");
    return formatReal(value + offset, 10);
}

std::optional<std::string> integerText(int value) {
    if (value == kNullInteger) return std::string(" ");
    return std::to_string(value);
}

// Reads the columns of slots [0, n) into values (each left as it was when it cannot be read).
template <int N>
void readReals(const ModelData& model, const RecordSplit& record, const GlyphRole<N>& role, int n, double* values) {
    // n may stop short of N where the trailing slots are stored in other members: the vector reads
    // 6 of its 7 slots this way, well deviation 10 of 12. The values array needs room for n
    // entries.
    for (int slot = 0; slot < n; ++slot) {
        double value = kNullReal;
        const FieldDef* field = model.column(role.columns[slot]);
        if (field != nullptr && readRecordDouble(record, field, &value)) values[slot] = value;
    }
}

// Takes a list of slots rather than a range because a disk and an ellipsoid each leave out a
// different slot of the same array.
bool allPresent(const double* values, std::initializer_list<int> slots) {
    for (int slot : slots) {
        if (!isGlyphValue(values[slot])) return false;
    }
    return true;
}

// Moves a point's own coordinates into local coordinates beside its glyph, whose first
// corner or end (already local) stands in for what the point lacks.
void pointToLocal(const ModelData& model, DataPoint& point, const double* first, bool zIsNull) {
    PointCoordinates* record = point.coordinates;
    if (record == nullptr) return;
    // The substitute is used as it is because it is already local, while the point's own x still
    // needs the origin taken off. With an origin of 500000, an x of 500250 becomes 250, and a null
    // x beside a corner at local 240 becomes 240. A second call would take the origin off again.
    record->x = isNullValue(record->x) ? first[0] : record->x - model.origin[0];
    record->y = isNullValue(record->y) ? first[1] : record->y - model.origin[1];
    ZValue* value = record->currentZ();
    if (value == nullptr) return;
    if (zIsNull) {
        value->value = first[2];
        // Clearing the flag makes the borrowed Z count as present from here on.
        value->missing = 0;
    } else {
        value->value -= model.origin[2];
    }
}

void widen(double box[6], const double* point) {
    for (int axis = 0; axis < 3; ++axis) {
        // Two separate tests, not an else: in a box that starts inverted, with its minimum above
        // its maximum, the first point must set both sides.
        if (point[axis] < box[axis]) box[axis] = point[axis];
        if (point[axis] > box[axis + 3]) box[axis + 3] = point[axis];
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------------------

template <int N>
int GlyphRole<N>::claimByName(int column, const char* const (&names)[N]) {
    // A column claimed later for the same slot replaces the earlier one. Within one call the first
    // matching name wins, so a column fills at most one slot.
    const FieldDef* field = owner->column(column);
    if (field == nullptr) return 0;
    for (int slot = 0; slot < N; ++slot) {
        if (fieldNameMatches(field->name.c_str(), names[slot])) {
            columns[slot] = column;
            return 1;
        }
    }
    return 0;
}

// The member template is defined in this source file, so each slot count in use must be
// instantiated here for the inline claim methods of the header to link. A group with a new count
// needs its own line; the two groups of 12 share one.
template struct GlyphRole<7>;
template struct GlyphRole<8>;
template struct GlyphRole<10>;
template struct GlyphRole<12>;

namespace {
// The initial pick switches run parallel to the kNames table of the same group. In kWellPicks, for
// example, the zero at index 4 turns off dl_angle and the one at index 11 turns on radius_of_curv.
const int kDiskPicks[8] = {0, 0, 0, 0, 0, 0, 0, 0};
const int kFocalPicks[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
const int kWellPicks[12] = {1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1};
const int kFourCornerPicks[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kVectorPicks[7] = {1, 1, 1, 1, 1, 1, 1};
}  // namespace

// The position of a name is its slot number, on which the parse, validity and format code relies.
// Reordering a table without changing that code would put values under the wrong names.
const char* const DiskRole::kNames[8] = {"axislenmin", "axislenmid", "axislenmax", "dipmin",
                                         "dipmax",     "dipazmmin",  "dipazmmax",  "diskthickness"};
const char* const FocalMechanismRole::kNames[10] = {"tplunge", "tazim", "pplunge", "pazim", "nplunge",
                                                    "nazim", "eqfltplane1", "eqfltplane2", "eqtsymcolor",
                                                    "eqpsymcolor"};
const char* const WellDeviationRole::kNames[12] = {"azimuth", "inclination", "delta_azimuth", "delta_inclin",
                                                   "dl_angle", "dl_severity", "dogleg", "dx", "dy", "dz",
                                                   "orig_pt", "radius_of_curv"};
const char* const FourCornerRole::kNames[12] = {"fourc_x1", "fourc_y1", "fourc_z1", "fourc_x2",
                                                "fourc_y2", "fourc_z2", "fourc_x3", "fourc_y3",
                                                "fourc_z3", "fourc_x4", "fourc_y4", "fourc_z4"};
const char* const VectorRole::kNames[7] = {"vec_x1", "vec_y1", "vec_z1", "vec_x2", "vec_y2", "vec_z2", "vec_lenpct"};

DiskRole::DiskRole(ModelData* model) : GlyphRole<8>(model, kDiskPicks) {}
FocalMechanismRole::FocalMechanismRole(ModelData* model) : GlyphRole<10>(model, kFocalPicks) {}
WellDeviationRole::WellDeviationRole(ModelData* model) : GlyphRole<12>(model, kWellPicks) {}
FourCornerRole::FourCornerRole(ModelData* model) : GlyphRole<12>(model, kFourCornerPicks) {}
VectorRole::VectorRole(ModelData* model) : GlyphRole<7>(model, kVectorPicks) {}

// Slots 6 to 9, the fault planes and the two colours, are left out because their absence does not
// make a focal record invalid.
int FocalMechanismRole::hasAllAxes() const {
    for (int slot = 0; slot < 6; ++slot) {
        if (columns[slot] == kNoColumn) return 0;
    }
    return 1;
}

int WellDeviationRole::claim(int column) {
    // A successful claim also proves that the column exists, which the dereference below depends
    // on.
    if (!claimByName(column, kNames)) return 0;
    // The point of origin is a number of its own kind.
    if (columns[10] == column) applyClaimUnits(*owner->column(column), ClaimUnits::Integer);
    return 1;
}

int VectorRole::isComplete() const {
    // Slot 6 is left out because a vector without a length percentage is still complete.
    for (int slot = 0; slot < 6; ++slot) {
        if (columns[slot] == kNoColumn) return 0;
    }
    return 1;
}

std::optional<std::string> DiskRole::formatValue(const DataPoint& point, int i) const {
    // An index outside the slots gives no text at all, whereas a missing record or a null value
    // gives a blank, so callers can tell the two apart.
    if (i < 0 || i >= kSlots) return std::nullopt;
    if (point.disk == nullptr) return std::string(" ");
    return realText(point.disk->values[i], 0.0);
}

std::optional<std::string> FocalMechanismRole::formatValue(const DataPoint& point, int i) const {
    if (i < 0 || i >= kSlots) return std::nullopt;
    const PointFocalMechanism* record = point.focalMechanism;
    if (record == nullptr) return std::string(" ");
    // The four integers are members of their own, and angles has just six entries, so slots 6 to 9
    // must be caught before the default case indexes the array.
    switch (i) {
        case 6: return integerText(record->faultPlane1);
        case 7: return integerText(record->faultPlane2);
        case 8: return integerText(record->tColor);
        case 9: return integerText(record->pColor);
        default: return realText(record->angles[i], 0.0);
    }
}

std::optional<std::string> WellDeviationRole::formatValue(const DataPoint& point, int i) const {
    if (i < 0 || i >= kSlots) return std::nullopt;
    const PointWellDeviation* record = point.wellDeviation;
    if (record == nullptr) return std::string(" ");
    // Slots 10 and 11 have to be handled before the last line, because values ends at index 9.
    if (i == 10) return integerText(record->origPt);
    if (i == 11) return realText(record->radiusOfCurvature, 0.0);
    return realText(record->values[i], 0.0);
}

std::optional<std::string> FourCornerRole::formatValue(const DataPoint& point, int i) const {
    if (i < 0 || i >= kSlots) return std::nullopt;
    if (point.fourCorner == nullptr) return std::string(" ");
    // Slots run x, y, z for corner after corner, so the remainder by 3 gives the axis. Slot 7 is
    // fourc_y3, and 7 % 3 = 1 adds the y origin.
    return realText(point.fourCorner->corners[i], owner->origin[i % 3]);
}

std::optional<std::string> VectorRole::formatValue(const DataPoint& point, int i) const {
    if (i < 0 || i >= kSlots) return std::nullopt;
    const PointVector* record = point.vector;
    if (record == nullptr) return std::string(" ");
    // The percentage is a fraction, not a coordinate, so it gets no origin; it is also a float
    // with its own null test.
    if (i == 6) {
        if (isNullValue(record->lengthPercent)) return std::string(" ");
        return formatFloat(record->lengthPercent);
    }
    return realText(record->ends[i], owner->origin[i % 3]);
}

// ---------------------------------------------------------------------------------------
// Disks and focal mechanisms
// ---------------------------------------------------------------------------------------

PointDisk::PointDisk() {
    for (double& value : values) value = kNullReal;
}

int PointDisk::parse(const ModelData& model, const RecordSplit& record) {
    if (model.disk == nullptr) return diskValid;
    readReals(model, record, *model.disk, 8, values);
    // Both flags are set on their own terms, since one record may serve as either glyph. With
    // everything but diskthickness present, ellipsoidValid becomes 1 and diskValid 0, and parse
    // returns 0.
    checkEllipsoid();
    return checkDisk();
}

int PointDisk::checkEllipsoid() {
    ellipsoidValid = allPresent(values, {0, 1, 2, 3, 4, 5, 6}) ? 1 : 0;
    return ellipsoidValid;
}

int PointDisk::checkDisk() {
    diskValid = allPresent(values, {0, 2, 3, 4, 5, 6, 7}) ? 1 : 0;
    return diskValid;
}

PointFocalMechanism::PointFocalMechanism() {
    for (double& value : angles) value = kNullReal;
}

int PointFocalMechanism::parse(const ModelData& model, const RecordSplit& record) {
    const FocalMechanismRole* role = model.focalMechanism.get();
    if (role == nullptr) return valid;
    readReals(model, record, *role, 6, angles);
    // The pointers stand in slot order, so that entry k receives column 6 + k. A field that cannot
    // be read leaves the member's default: 1 for a fault plane, null for a colour.
    int* integers[4] = {&faultPlane1, &faultPlane2, &tColor, &pColor};
    for (int k = 0; k < 4; ++k) {
        const FieldDef* field = model.column(role->columns[6 + k]);
        int value = kNullInteger;
        if (field != nullptr && readRecordInteger(record, field, &value)) *integers[k] = value;
    }
    return validate();
}

int PointFocalMechanism::validate() {
    valid = allPresent(angles, {0, 1, 2, 3, 4, 5}) ? 1 : 0;
    return valid;
}

// ---------------------------------------------------------------------------------------
// Well deviation
// ---------------------------------------------------------------------------------------

PointWellDeviation::PointWellDeviation() {
    for (double& value : values) value = kNullReal;
}

void PointWellDeviation::parse(const ModelData& model, const RecordSplit& record) {
    const WellDeviationRole* role = model.wellDeviation.get();
    if (role == nullptr) return;
    readReals(model, record, *role, 10, values);
    if (const FieldDef* field = model.column(role->columns[10])) {
        // Read as a real and truncated.
        double value = kNullReal;
        // The bound keeps the conversion to int within range, where it would otherwise be
        // undefined. It also turns away the real null, so origPt then stays the integer null.
        // Truncation goes towards zero: 12.9 gives 12 and -3.7 gives -3.
        if (readRecordDouble(record, field, &value) && std::fabs(value) < 2147483647.0)
            origPt = static_cast<int>(std::trunc(value));
    }
    if (const FieldDef* field = model.column(role->columns[11])) {
        double value = kNullReal;
        if (readRecordDouble(record, field, &value)) radiusOfCurvature = value;
    }
}

// ---------------------------------------------------------------------------------------
// Four-corner cells
// ---------------------------------------------------------------------------------------

PointFourCorner::PointFourCorner() {
    for (double& value : corners) value = kNullReal;
}

int PointFourCorner::parse(const ModelData& model, const RecordSplit& record) {
    if (model.fourCorner == nullptr) return valid;
    readReals(model, record, *model.fourCorner, 12, corners);
    return validate();
}

int PointFourCorner::validate() {
    valid = allPresent(corners, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) ? 1 : 0;
    // Normals are computed from complete cells only. They depend on differences between corners,
    // so the later shift to local coordinates leaves them valid.
    if (valid) {
        triangleNormal(corners, corners + 3, corners + 6, normals[0]);
        // This argument order makes both triangles face the same way. For corners (0,0), (1,0),
        // (0,1), (1,1) at equal z, both normals come out as (0, 0, 1).
        triangleNormal(corners + 3, corners + 9, corners + 6, normals[1]);
    }
    return valid;
}

void PointFourCorner::write(const ModelData& model, RecordValues& out) const {
    if (model.fourCorner == nullptr) return;
    for (int slot = 0; slot < 12; ++slot) {
        const FieldDef* field = model.column(model.fourCorner->columns[slot]);
        double value = corners[slot];
        // A null is passed on without the origin, so that it still reads as a null.
        addRealValue(out, field, isGlyphValue(value) ? value + model.origin[slot % 3] : value);
    }
}

void PointFourCorner::toLocal(const ModelData& model, DataPoint& point) {
    // The corners must be shifted first, because pointToLocal takes corner 1 as already local.
    // Nulls are shifted too, but an ordinary origin moves 1e20 by far less than the 1e15
    // tolerance, so they still count as null.
    for (int slot = 0; slot < 12; ++slot) corners[slot] -= model.origin[slot % 3];
    bool zIsNull = point.coordinates == nullptr || isNullValue(point.coordinates->z);
    pointToLocal(model, point, corners, zIsNull);
}

void PointFourCorner::extendBounds(double box[6]) const {
    // Nulls are not filtered out here; one coordinate of 1e20 would become the box's maximum, so
    // the cell should be valid.
    for (int corner = 0; corner < 4; ++corner) widen(box, corners + 3 * corner);
}

// ---------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------

PointVector::PointVector() {
    for (double& value : ends) value = kNullReal;
}

int PointVector::parse(const ModelData& model, const RecordSplit& record) {
    const VectorRole* role = model.vector.get();
    if (role == nullptr) return valid;
    readReals(model, record, *role, 6, ends);
    if (const FieldDef* field = model.column(role->columns[6])) {
        double value = kNullReal;
        // The range test also rejects the real null, so lengthPercent stays null for it as for a
        // value such as 1.5.
        if (readRecordDouble(record, field, &value) && value >= 0.0 && value <= 1.0)
            lengthPercent = static_cast<float>(value);
    }
    valid = validate();
    return valid;
}

int PointVector::validate() const { return allPresent(ends, {0, 1, 2, 3, 4, 5}) ? 1 : 0; }

void PointVector::write(const ModelData& model, RecordValues& out) const {
    const VectorRole* role = model.vector.get();
    if (role == nullptr) return;
    for (int slot = 0; slot < 6; ++slot) {
        double value = ends[slot];
        addRealValue(out, model.column(role->columns[slot]), isGlyphValue(value) ? value + model.origin[slot % 3] : value);
    }
    addRealValue(out, model.column(role->columns[6]), static_cast<double>(lengthPercent));
}

void PointVector::toLocal(const ModelData& model, DataPoint& point) {
    for (int slot = 0; slot < 6; ++slot) ends[slot] -= model.origin[slot % 3];
    const ZValue* value = point.coordinates != nullptr ? point.coordinates->currentZ() : nullptr;
    // When there is no current Z value the last argument has no effect, as pointToLocal returns
    // before using it.
    pointToLocal(model, point, ends, value == nullptr || value->missing);
}

void PointVector::extendBounds(double box[6]) const {
    widen(box, ends);
    widen(box, ends + 3);
}

// Only differences enter, so the result is the same before and after toLocal, apart from rounding.
double PointVector::length() const {
    double dx = ends[3] - ends[0];
    double dy = ends[4] - ends[1];
    double dz = ends[5] - ends[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void PointVector::direction(float out[3]) const {
    double distance = length();
    for (int axis = 0; axis < 3; ++axis) {
        // Ends (0, 0, 0) and (3, 0, 4) have length 5 and give (0.6, 0, 0.8). The test avoids 0 / 0
        // when the ends coincide.
        out[axis] = distance > 0.0 ? static_cast<float>((ends[axis + 3] - ends[axis]) / distance) : 0.0f;
    }
}
