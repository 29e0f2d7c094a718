// The glyph column roles: disks and ellipsoids, earthquake focal mechanisms, well
// deviation, four-corner cells and vectors, with their per-point records.
//
// Each group claims columns by name in slot order (every claim keeps the declared units but
// orig_pt, claimed as integer) and keeps one pick switch per slot. Each record reads its
// columns from a split record line and is copied with its point; the four-corner and
// vector records are also written back (in world coordinates), moved into the model's local
// coordinates after loading and counted into the data box. The drawing of the glyphs comes
// with the data drawing.
#pragma once

#include <optional>
#include <string>

#include "scatter/column_roles.h"
#include "scatter/data_point.h"
#include "scatter/point_records.h"

// n = (b - a) x (p - a) in single precision, divided by its length; (0, 0, 0) when the
// length is 1e-6 or less.
void triangleNormal(const double p[3], const double a[3], const double b[3], float normal[3]);
// Not within 1e15 + 0.1 of 1e20.
bool isGlyphValue(double value);

// ---------------------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------------------

// One glyph group: the owner, its columns in slot order and one pick switch per slot.
template <int N>
struct GlyphRole {
    static constexpr int kSlots = N;
    ModelData* owner;
    int columns[N];
    int picks[N];

    int hasAny() const {
        for (int column : columns) {
            if (column != kNoColumn) return 1;
        }
        return 0;
    }
    int hasAll() const {
        for (int column : columns) {
            if (column == kNoColumn) return 0;
        }
        return 1;
    }

protected:
    GlyphRole(ModelData* model, const int (&initialPicks)[N]) : owner(model) {
        for (int i = 0; i < N; ++i) {
            columns[i] = kNoColumn;
            picks[i] = initialPicks[i];
        }
    }
    // Takes the column when its name is one of names (slot order); 1 when taken.
    int claimByName(int column, const char* const (&names)[N]);
};

struct DiskRole : GlyphRole<8> {
    explicit DiskRole(ModelData* model);
    static const char* const kNames[8];
    int claim(int column) { return claimByName(column, kNames); }
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

struct FocalMechanismRole : GlyphRole<10> {
    explicit FocalMechanismRole(ModelData* model);
    static const char* const kNames[10];
    int claim(int column) { return claimByName(column, kNames); }
    // All six axis columns (tplunge .. nazim) are there.
    int hasAllAxes() const;
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

struct WellDeviationRole : GlyphRole<12> {
    explicit WellDeviationRole(ModelData* model);
    static const char* const kNames[12];
    int claim(int column);
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

struct FourCornerRole : GlyphRole<12> {
    explicit FourCornerRole(ModelData* model);
    static const char* const kNames[12];
    int claim(int column) { return claimByName(column, kNames); }
    int isComplete() const { return hasAll(); }
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

struct VectorRole : GlyphRole<7> {
    explicit VectorRole(ModelData* model);
    static const char* const kNames[7];
    int claim(int column) { return claimByName(column, kNames); }
    // x, y and z of both ends are there (the length percentage does not count).
    int isComplete() const;
    std::optional<std::string> formatValue(const DataPoint& point, int i) const;
};

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

struct PointDisk {
    PointDisk();
    // axislenmin, axislenmid, axislenmax, dipmin, dipmax, dipazmmin, dipazmmax,
    // diskthickness
    double values[8];
    int ellipsoidValid = 0;
    int diskValid = 0;

    // The eight reals; returns the disk flag.
    int parse(const ModelData& model, const RecordSplit& record);
    // Every value but diskthickness is there.
    int checkEllipsoid();
    // Every value but axislenmid is there.
    int checkDisk();
};

struct PointFocalMechanism {
    PointFocalMechanism();
    double angles[6];  // tplunge, tazim, pplunge, pazim, nplunge, nazim (degrees)
    int faultPlane1 = 1;
    int faultPlane2 = 1;
    int tColor = kNullInteger;
    int pColor = kNullInteger;
    int valid = 0;

    // The six angles as reals, the four integers truncated from floats; returns the valid
    // flag (all six angles there).
    int parse(const ModelData& model, const RecordSplit& record);
    int validate();
};

struct PointWellDeviation {
    PointWellDeviation();
    // azimuth, inclination, delta_azimuth, delta_inclin, dl_angle, dl_severity, dogleg,
    // dx, dy, dz
    double values[10];
    int origPt = kNullInteger;
    double radiusOfCurvature = kNullReal;

    void parse(const ModelData& model, const RecordSplit& record);
};

struct PointFourCorner {
    PointFourCorner();
    double corners[12];  // x, y, z of corners 1 to 4; model-local after loading
    float normals[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    int valid = 0;

    // The twelve coordinates; a valid cell gets the normals of its triangles (1, 2, 3) and
    // (2, 4, 3). Returns the valid flag.
    int parse(const ModelData& model, const RecordSplit& record);
    int validate();
    // Every coordinate whose column exists, the origin added.
    void write(const ModelData& model, RecordValues& out) const;
    // Moves the corners into local coordinates and fills the point's own: a null x or y
    // from corner 1, else shifted; the current Z value from corner 1 when the z column's
    // value is null (missing cleared), else shifted.
    void toLocal(const ModelData& model, DataPoint& point);
    // Widens the box (min x, y, z, max x, y, z) by the four corners.
    void extendBounds(double box[6]) const;
};

struct PointVector {
    PointVector();
    double ends[6];  // x1, y1, z1, x2, y2, z2; model-local after loading
    float lengthPercent = kNullFloat;  // 0..1, else null
    int valid = 0;

    // The six coordinates and vec_lenpct (kept only within 0..1); returns the valid flag.
    int parse(const ModelData& model, const RecordSplit& record);
    // All six coordinates are there (not stored).
    int validate() const;
    // Every coordinate whose column exists with the origin added, and vec_lenpct.
    void write(const ModelData& model, RecordValues& out) const;
    // As PointFourCorner::toLocal with the first end; the z test is the current Z value's
    // missing byte.
    void toLocal(const ModelData& model, DataPoint& point);
    void extendBounds(double box[6]) const;
    // The distance between the ends.
    double length() const;
    // (end 2 - end 1) / length; (0, 0, 0) for a vector of no length.
    void direction(float out[3]) const;
};
