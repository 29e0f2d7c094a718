// Small 3-vector routines of the scene (normalising, cross product, angles, polygon
// normals, direction vectors and azimuth/inclination), linear interpolation by position,
// and the copies of the vue reader's per-property range record.
//
// Azimuths count in degrees from the negative y direction toward positive x; inclinations
// upward from the horizontal.
#pragma once

// Divides the vector by its length in place; 0, or 1 for a zero vector (left alone).
int normalizeVector3f(float v[3]);
int normalizeVector3d(double v[3]);
// result = a x b, normalised; 1 when it is zero.
int computeCrossProduct3d(const double a[3], const double b[3], double result[3]);
// The angle between two unit vectors in degrees (the float variant rounds the dot
// product to float first). The dot product is clamped into -1..1 first.
void computeAngle3f(const float a[3], const float b[3], float& angle);
void computeAngle3d(const double a[3], const double b[3], double& angle);
// Unit normal of a polygon from its first (at most) 8 vertices (x, y, z triples);
// 0, or 1 when degenerate (a zero vertex normal leaves normal untouched).
int computePolygonNormal(const double* vertices, int count, float normal[3]);
// x = L cos(i) sin(a), y = -L cos(i) cos(a), z = L sin(i).
void sphericalToCartesian(double azimuth, double inclination, double length, double& x, double& y, double& z);
// The inverse of sphericalToCartesian: azimuth 0..360, inclination -90..90, length.
void vectorToAzimuthInclination(double x, double y, double z, double& azimuth, double& inclination, double& length);
// The 3D cursor's angles of a direction (z negated for a depth Z unit of the primary).
void vectorToCursorAngles(const float direction[3], float& inclination, float& azimuth);
// The same with the depth flag given.
void vectorToCursorAnglesWithDepth(const float direction[3], bool zIsDepth, float& inclination, float& azimuth);

// result = Q - (b - c) / (b - a) x (Q - P) per coordinate; Q when a equals b.
void interpolatePoint3d(float a, const double p[3], float b, const double q[3], float c, double result[3]);
// Linear interpolation through (a, p) and (b, q) at c; q when a equals b.
void interpolateValue(float a, float p, float b, float q, float c, float& result);
void interpolateValueD(double a, double p, double b, double q, double c, double& result);

// The vue reader's per-property display record (one file kind showing a property: its
// kind, shown level indices and values, isosurface side; viewer/state/vue_properties.h).
// An entry's records are kept in its list of items.
struct VueEntryItem;
// A record made from another for adding to an entry: the six values copied; the record is
// in no entry's list until it is added.
void copyPropertyRangeNode(VueEntryItem& item, const VueEntryItem& source);
// Copies the six values (nothing when both are one record).
void copyPropertyEntry(VueEntryItem& item, const VueEntryItem& source);
