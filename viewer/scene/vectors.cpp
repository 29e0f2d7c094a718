// Vector routines and interpolation of the scene.
#include "viewer/scene/vectors.h"

#include <algorithm>
#include <cmath>

#include "data/space.h"
#include "viewer/shell/model_transform.h"
#include "viewer/state/vue_properties.h"

namespace {
// Normalises and crosses 3-vectors, converts directions to angles and back, interpolates between
// two positions and copies range records. Results leave through reference or array parameters; an
// int return of 1 signals degenerate input. The polygon normal rests on the cross product, which
// ends in the double normalisation, so a zero length travels up as that 1. Angles are passed in
// degrees and become radians only around the trigonometric calls.
constexpr double kDegreesPerRadian = 57.29577951308232;
}

// ---------------------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------------------

int normalizeVector3f(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return 1;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
    return 0;
}

int normalizeVector3d(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0) return 1;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
    return 0;
}

int computeCrossProduct3d(const double a[3], const double b[3], double result[3]) {
    // The products are gathered in r before result is written, so result may be the same array as
    // a or b.
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    result[0] = r[0];
    result[1] = r[1];
    result[2] = r[2];
    return normalizeVector3d(result);
}

// Neither input is normalised here: (2, 0, 0) against (1, 1, 0) has dot 2, is clamped to 1 and
// gives 0 degrees instead of 45.
void computeAngle3f(const float a[3], const float b[3], float& angle) {
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    dot = std::clamp(dot, -1.0f, 1.0f);  // rounding must not take acos out of its domain
    angle = static_cast<float>(std::acos(static_cast<double>(dot)) * kDegreesPerRadian);
}

void computeAngle3d(const double a[3], const double b[3], double& angle) {
    double dot = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
    angle = std::acos(dot) * kDegreesPerRadian;
}

int computePolygonNormal(const double* vertices, int count, float normal[3]) {
    int n = std::min(count, 8);
    if (!vertices || n < 3) return 1;
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const double* v = vertices + 3 * i;
        // Adding n - 1 before the modulo keeps the index non-negative, so vertex 0 takes the last
        // used vertex as its predecessor.
        const double* p = vertices + 3 * ((i + n - 1) % n);
        const double* s = vertices + 3 * ((i + 1) % n);
        double toNext[3] = {s[0] - v[0], s[1] - v[1], s[2] - v[2]};
        double toPrevious[3] = {p[0] - v[0], p[1] - v[1], p[2] - v[2]};
        double vertexNormal[3];
        // Next cross previous points toward a viewer who sees the vertices run counterclockwise.
        // Three collinear neighbours give a zero product and end the whole calculation.
        if (computeCrossProduct3d(toNext, toPrevious, vertexNormal)) return 1;
        for (int k = 0; k < 3; ++k) sum[k] += vertexNormal[k];
    }
    // Unit normals of opposite corners can cancel; then normal receives zeros and the result is 1.
    int degenerate = normalizeVector3d(sum);
    for (int k = 0; k < 3; ++k) normal[k] = static_cast<float>(sum[k]);
    return degenerate;
}

// ---------------------------------------------------------------------------------------
// Azimuth and inclination
// ---------------------------------------------------------------------------------------

void sphericalToCartesian(double azimuth, double inclination, double length, double& x, double& y, double& z) {
    double a = azimuth / kDegreesPerRadian;
    double i = inclination / kDegreesPerRadian;
    x = length * std::cos(i) * std::sin(a);
    y = -length * std::cos(i) * std::cos(a);
    z = length * std::sin(i);
}

void vectorToAzimuthInclination(double x, double y, double z, double& azimuth, double& inclination, double& length) {
    double h = std::sqrt(x * x + y * y);
    length = std::sqrt(x * x + y * y + z * z);
    double m;
    if (h != 0.0) {
        double angle = std::acos(std::clamp(x / h, -1.0, 1.0)) * kDegreesPerRadian;
        // The acos covers only 0..180, so the sign of y picks the half turn. This angle runs from
        // positive x; adding 90 below measures it from negative y: (0, -1) gives 270, then 360,
        // then 0.
        m = y >= 0 ? angle : 360.0 - angle;
    } else {
        // A vertical or zero vector has no horizontal direction; -90 makes its azimuth exactly 0.
        m = -90.0;
    }
    azimuth = m + 90.0;
    if (azimuth >= 360.0) azimuth -= 360.0;
    inclination = length != 0.0 ? 90.0 - std::acos(std::clamp(z / length, -1.0, 1.0)) * kDegreesPerRadian : 0.0;
}

void vectorToCursorAnglesWithDepth(const float direction[3], bool zIsDepth, float& inclination, float& azimuth) {
    double z = zIsDepth ? -direction[2] : direction[2];
    double a, i, length;
    vectorToAzimuthInclination(direction[0], direction[1], z, a, i, length);
    // A downward direction gets the angles of its opposite, which keeps inclination in 0..90.
    // Azimuth 90 with inclination 30 gives 60 and 450 mod 360 = 90; the opposite, 270 with -30,
    // also gives 60 and 90.
    if (i >= 0) {
        inclination = static_cast<float>(90.0 - i);
        azimuth = static_cast<float>(std::fmod(540.0 - a, 360.0));
    } else {
        inclination = static_cast<float>(i + 90.0);
        azimuth = static_cast<float>(std::fmod(360.0 - a, 360.0));
    }
}

void vectorToCursorAngles(const float direction[3], float& inclination, float& azimuth) {
    const Space* primary = gModelTransform.space();
    // The sign is tested before the flag bit, so a negative zUnits never counts as depth; nor does
    // a missing primary space.
    bool depth = primary && primary->zUnits > 0 && (primary->zUnits & kDepthUnitFlag);
    vectorToCursorAnglesWithDepth(direction, depth, inclination, azimuth);
}

// ---------------------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------------------

void interpolatePoint3d(float a, const double p[3], float b, const double q[3], float c, double result[3]) {
    if (a == b) {
        for (int k = 0; k < 3; ++k) result[k] = q[k];
        return;
    }
    // The fraction is measured back from q: a = 0, b = 10, c = 4 gives 0.6, so 0 and 100 yield 40.
    // A c outside a..b extrapolates.
    float fraction = (b - c) / (b - a);
    for (int k = 0; k < 3; ++k) result[k] = q[k] - fraction * (q[k] - p[k]);
}

void interpolateValue(float a, float p, float b, float q, float c, float& result) {
    result = a == b ? q : q - (b - c) * (q - p) / (b - a);
}

void interpolateValueD(double a, double p, double b, double q, double c, double& result) {
    result = a == b ? q : q - (b - c) * (q - p) / (b - a);
}

// ---------------------------------------------------------------------------------------
// Per-property range records
// ---------------------------------------------------------------------------------------

void copyPropertyEntry(VueEntryItem& item, const VueEntryItem& source) {
    if (&item == &source) return;
    // Only these six fields are assigned; anything else the target record holds stays as it was.
    item.fileKind = source.fileKind;
    item.lowerIndex = source.lowerIndex;
    item.upperIndex = source.upperIndex;
    item.lowerValue = source.lowerValue;
    item.upperValue = source.upperValue;
    item.isoSide = source.isoSide;
}

void copyPropertyRangeNode(VueEntryItem& item, const VueEntryItem& source) { copyPropertyEntry(item, source); }
