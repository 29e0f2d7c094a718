// The Space record, its unit cube and the run's reference projection.
#include "data/space.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "data/runtime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kUnitFeet = 2;
constexpr int kUnitUsSurveyFeet = 68;
constexpr int kProjStatePlane = 2;
constexpr int kProjUtm = 1;

// The tolerance lets a null that went through single precision still match: 1e20 as a float is off
// by about 2e12, well inside 1e15. A NaN compares false and so counts as an ordinary value.
bool isNullValue(double value) { return std::fabs(value - 1e20) <= 1e15; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Reference projection
// ---------------------------------------------------------------------------------------

namespace {

// Attributes start as unknown (-1) and are filled in by SpaceCheckProjection, either all at once
// from the first file or piece by piece from later files that know more.
struct ProjReference {
    // Kept apart from name because a file may be checked with an empty name; this flag, not the
    // text, tells whether a reference exists.
    bool hasName = false;
    std::string name;
    int32_t projection = -1;
    int32_t xyUnits = -1;
    int32_t zUnits = -1;
    int32_t ellipsoid = -1;
    int32_t zone = 0;
    double params[kProjParamCount] = {0};
};

// One instance for the whole run, built on first use. Callers get a reference to it, so a write
// through it is seen by every later SpaceReset and check.
ProjReference& reference() {
    static ProjReference value;
    return value;
}

// The last message of SpaceCheckProjection.
std::string& messageBuffer() {
    static std::string value;
    return value;
}

}  // namespace

// Assigning a fresh value restores the member defaults, and it invalidates a pointer obtained
// earlier from ProjReferenceName.
void ProjReferenceReset() { reference() = ProjReference{}; }

void ProjReferenceApply(Space* space) {
    const ProjReference& ref = reference();
    space->projection = ref.projection;
    space->xyUnits = ref.xyUnits;
    space->zUnits = ref.zUnits;
    space->zone = ref.zone;
    space->ellipsoid = ref.ellipsoid;
    std::memcpy(space->projParams, ref.params, sizeof ref.params);
}

// The pointer aims into the stored string, so it holds only until the reference is reset or
// SpaceCheckProjection gives it another name. Copy the text to keep it longer.
const char* ProjReferenceName() { return reference().hasName ? reference().name.c_str() : nullptr; }

void ProjReferenceGet(Space* space) {
    // SpaceReset ends by applying the reference, which gives exactly the unset box with the
    // reference's attributes.
    SpaceReset(space);
}

bool SpaceUnitsCompatible(int referenceUnits, int spaceUnits) {
    if (referenceUnits == spaceUnits) return true;
    // The two feet codes are interchangeable only while the reference itself is State Plane: 2
    // against 68 passes then, and fails under any other projection, including an unknown one.
    if (reference().projection != kProjStatePlane) return false;
    bool referenceFeet = referenceUnits == kUnitFeet || referenceUnits == kUnitUsSurveyFeet;
    bool spaceFeet = spaceUnits == kUnitFeet || spaceUnits == kUnitUsSurveyFeet;
    return referenceFeet && spaceFeet;
}

// ---------------------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------------------

void SpaceReset(Space* space) {
    space->xmin = space->ymin = space->zmin = -HUGE_VAL;
    space->xmax = space->ymax = space->zmax = HUGE_VAL;
    space->xyUnits = -1;
    space->zUnits = -1;
    space->zDatum = HUGE_VAL;
    space->frameKind = kFrameBox;
    space->flags = 0;
    // Must stay last: it overwrites the two unit codes set to -1 above, so a new Space comes out
    // in the reference's units whenever those are known.
    ProjReferenceApply(space);
}

void SpaceCopy(Space* destination, const Space* source) {
    // memcpy must not be given overlapping objects, so copying a Space onto itself is skipped.
    if (destination != source) std::memcpy(destination, source, sizeof(Space));
}

void SpaceSetXY(Space* space, double xmin, double xmax, double ymin, double ymax, bool keep) {
    if (!keep) SpaceReset(space);
    space->xmin = xmin;
    space->xmax = xmax;
    space->ymin = ymin;
    space->ymax = ymax;
    // With keep, old z bounds may survive under this flag. SpaceHasZ then answers false although
    // zmin is set, while code that tests zmin alone still sees the range.
    space->flags |= kSpaceNoZ;
}

void SpaceSetBox(Space* space, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
                 bool keep) {
    // Written as a negation so that a NaN bound also lands here. Equal bounds such as 0 and 0
    // count as no z range and give a 2D box.
    if (!(zmax > zmin)) {
        SpaceSetXY(space, xmin, xmax, ymin, ymax, keep);
        return;
    }
    if (!keep) SpaceReset(space);
    space->xmin = xmin;
    space->xmax = xmax;
    space->ymin = ymin;
    space->ymax = ymax;
    space->zmin = zmin;
    space->zmax = zmax;
}

void SpaceSetRotated(Space* space, double x0, double y0, double width, double height, double angle, bool keep) {
    // An unrotated frame is stored as a plain box, so the kind 0 getters and the simpler matrix
    // apply to it.
    if (angle == 0) {
        SpaceSetXY(space, x0, x0 + width, y0, y0 + height, keep);
        return;
    }
    if (!keep) SpaceReset(space);
    space->flags |= kSpaceNoZ;
    space->frameKind = kFrameRotated;
    space->frame[0] = x0;
    space->frame[1] = y0;
    space->frame[2] = width;
    space->frame[3] = height;
    space->frame[4] = angle;
    // Needs frameKind and the five frame values in place, since the corners are computed from
    // them.
    SpaceBoundsUpdate(space);
}

void SpaceSetRotated3d(Space* space, double x0, double y0, double z0, double width, double height, double zExtent,
                       double angle, bool keep) {
    // The 2D setter raises kSpaceNoZ, so z and the flags have to be set after it. With angle 0, x0
    // = 10, width = 5, z0 = -100 and zExtent = 100, a reset Space ends as a plain 3D box with x
    // 10..15 and z -100..0.
    SpaceSetRotated(space, x0, y0, width, height, angle, keep);
    space->zmin = z0;
    space->zmax = z0 + zExtent;
    space->flags = 0;
}

void SpaceSetFrame(Space* space, double x0, double y0, double z0, const double* axes, bool keep) {
    // Cleared up front because SpaceSetBox leaves the flags alone; with keep, a flag from an
    // earlier 2D setting would otherwise hide the new z range.
    space->flags &= ~kSpaceNoZ;
    const double* a = axes;
    const double* b = axes + 3;
    const double* c = axes + 6;
    // The comparisons are exact, so the slightest tilt keeps the general frame. A negative
    // diagonal also stays general, because a box cannot record an axis that runs backwards. Origin
    // (1, 2, 3) with axes (10,0,0), (0,20,0), (0,0,5) becomes the box 1..11, 2..22, 3..8.
    if (a[1] == 0 && a[2] == 0 && b[0] == 0 && b[2] == 0 && c[0] == 0 && c[1] == 0 && a[0] > 0 && b[1] > 0 &&
        c[2] > 0) {
        SpaceSetBox(space, x0, x0 + a[0], y0, y0 + b[1], z0, z0 + c[2], keep);
        return;
    }
    space->frameKind = kFrame3d;
    space->frame[0] = x0;
    space->frame[1] = y0;
    space->frame[2] = z0;
    // Fixes the layout the other functions rely on: origin in 0..2, first axis in 3..5, second in
    // 6..8, third in 9..11.
    for (int i = 0; i < 9; ++i) space->frame[3 + i] = axes[i];
    SpaceBoundsUpdate(space);
}

// ---------------------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------------------

namespace {
void put(double* out, double value) {
    if (out) *out = value;
}
double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
}  // namespace

bool SpaceHasZ(const Space* space) {
    // Both tests are needed: the flag covers a 2D setting laid over old z bounds, and the zmin
    // test covers a Space that was reset and never given z.
    return !(space->flags & kSpaceNoZ) && space->zmin != -HUGE_VAL;
}

int SpaceGetBox(const Space* space, double* xmin, double* xmax, double* ymin, double* ymax) {
    if (space->frameKind != kFrameBox) return 1;
    put(xmin, space->xmin);
    put(xmax, space->xmax);
    put(ymin, space->ymin);
    put(ymax, space->ymax);
    return 0;
}

int SpaceGetBox3d(const Space* space, double* xmin, double* xmax, double* ymin, double* ymax, double* zmin,
                  double* zmax) {
    // Tested here as well because the result of SpaceGetBox is dropped; without it zmin and zmax
    // would be written for a frame that is not a box.
    if (space->frameKind != kFrameBox) return 1;
    SpaceGetBox(space, xmin, xmax, ymin, ymax);
    put(zmin, space->zmin);
    put(zmax, space->zmax);
    return 0;
}

int SpaceGetRotated(const Space* space, double* x0, double* y0, double* width, double* height, double* angle) {
    if (space->frameKind == kFrame3d) return 1;
    if (space->frameKind == kFrameRotated) {
        put(x0, space->frame[0]);
        put(y0, space->frame[1]);
        put(width, space->frame[2]);
        put(height, space->frame[3]);
        put(angle, space->frame[4]);
        return 0;
    }
    // A plain box is reported as a rotated one with angle 0 and its lower-left corner as origin.
    // If the box is unset, the origin and sizes come out infinite.
    put(x0, space->xmin);
    put(y0, space->ymin);
    put(width, space->xmax - space->xmin);
    put(height, space->ymax - space->ymin);
    put(angle, 0);
    return 0;
}

int SpaceGetRotated3d(const Space* space, double* x0, double* y0, double* z0, double* width, double* height,
                      double* zExtent, double* angle) {
    // Has to precede the z outputs, so that a refused kind 2 frame leaves every output untouched.
    if (space->frameKind == kFrame3d) return 1;
    put(z0, space->zmin);
    put(zExtent, space->zmax - space->zmin);
    return SpaceGetRotated(space, x0, y0, width, height, angle);
}

// Measures along the frame's own first axis, not across the bounding box. A 10 by 10 frame turned
// by 45 degrees has a bounding box about 14.14 wide, yet the length is 10.
double SpaceGetXLength(const Space* space) {
    switch (space->frameKind) {
        case kFrameBox: return space->xmax - space->xmin;
        case kFrameRotated: return space->frame[2];
        case kFrame3d: return length3(space->frame + 3);
        default: return 0;
    }
}

double SpaceGetYLength(const Space* space) {
    switch (space->frameKind) {
        case kFrameBox: return space->ymax - space->ymin;
        case kFrameRotated: return space->frame[3];
        case kFrame3d: return length3(space->frame + 6);
        default: return 0;
    }
}

double SpaceGetZLength(const Space* space) {
    switch (space->frameKind) {
        case kFrameBox:
        // Rotation is about the vertical, so the z bounds give the true extent. With z unset the
        // result is infinite.
        case kFrameRotated: return space->zmax - space->zmin;
        case kFrame3d: return length3(space->frame + 9);
        default: return 0;
    }
}

int SpaceGetCenter(const Space* space, double* x, double* y, double* z) {
    if (space->frameKind < kFrameBox || space->frameKind > kFrame3d) return 1;
    // The middle of the bounding box is also the middle of the frame for kinds 1 and 2, since
    // their corners lie symmetrically about it. An unset axis adds -inf to +inf and yields a NaN,
    // so check SpaceHasZ before using z.
    put(x, 0.5 * (space->xmin + space->xmax));
    put(y, 0.5 * (space->ymin + space->ymax));
    put(z, 0.5 * (space->zmin + space->zmax));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Unit cube
// ---------------------------------------------------------------------------------------

namespace {

// Kinds 0 and 1 map w to z only when the Space has a z range.
bool unitZ(const Space* space) { return SpaceHasZ(space); }

void setZRow(const Space* space, double* m) {
    m[8] = 0;
    m[9] = 0;
    if (unitZ(space)) {
        m[10] = space->zmax - space->zmin;
        m[11] = space->zmin;
    } else {
        // With no z range the row is the identity, so z passes through both the map and its
        // inverse unscaled.
        m[10] = 1;
        m[11] = 0;
    }
}

}  // namespace

// Columns 0 to 2 hold the axis vectors and column 3 the origin, so a unit point (u, v, w) maps to
// origin + u * first + v * second + w * third. For a box with x from 10 to 30, m[0] = 20 and m[3]
// = 10, and u = 0.5 gives x = 20.
int SpaceGetMatrix(const Space* space, double* m) {
    switch (space->frameKind) {
        case kFrameBox:
            m[0] = space->xmax - space->xmin; m[1] = 0; m[2] = 0; m[3] = space->xmin;
            m[4] = 0; m[5] = space->ymax - space->ymin; m[6] = 0; m[7] = space->ymin;
            setZRow(space, m);
            return 0;
        case kFrameRotated: {
            double x0 = space->frame[0], y0 = space->frame[1], w = space->frame[2], h = space->frame[3];
            // The signs make the angle clockwise: the first axis is w * (c, -s) and the second h *
            // (s, c). At 90 degrees with w = 10 and h = 5, the first axis runs 10 toward negative
            // y and the second 5 toward positive x. SpaceGetCorners repeats these formulas and
            // must keep the same signs.
            double c = std::cos(space->frame[4]), s = std::sin(space->frame[4]);
            m[0] = w * c; m[1] = h * s; m[2] = 0; m[3] = x0;
            m[4] = -w * s; m[5] = h * c; m[6] = 0; m[7] = y0;
            setZRow(space, m);
            return 0;
        }
        case kFrame3d:
            // Each axis vector lies contiguously in frame but forms a column of the matrix, hence
            // the steps of three on the right.
            for (int row = 0; row < 3; ++row) {
                m[4 * row + 0] = space->frame[3 + row];
                m[4 * row + 1] = space->frame[6 + row];
                m[4 * row + 2] = space->frame[9 + row];
                m[4 * row + 3] = space->frame[row];
            }
            return 0;
        default:
            return 1;
    }
}

int SpaceGetInvMatrix(const Space* space, double* m) {
    // Third row of the inverse for kinds 0 and 1. It starts as the identity, matching setZRow for
    // a Space without a z range.
    double inverseZ[4] = {0, 0, 1, 0};
    if (space->frameKind == kFrameBox || space->frameKind == kFrameRotated) {
        if (unitZ(space)) {
            double dz = space->zmax - space->zmin;
            // Refuses a zero, reversed, infinite or NaN extent before dividing by it.
            if (!(dz > 0) || !std::isfinite(dz)) return 1;
            inverseZ[2] = 1 / dz;
            // Unit z is (z - zmin) / dz, split into scale and offset. For z from -100 to 0, dz =
            // 100 gives scale 0.01 and offset 1, so z = -25 maps to 0.75.
            inverseZ[3] = -space->zmin / dz;
        }
    }
    switch (space->frameKind) {
        case kFrameBox: {
            // The sign is not tested, so a box with xmax below xmin still has an inverse; only
            // zero and non-finite sizes are refused.
            double dx = space->xmax - space->xmin, dy = space->ymax - space->ymin;
            // A degenerate or unset box has no inverse.
            if (!(dx != 0) || !(dy != 0) || !std::isfinite(dx) || !std::isfinite(dy)) return 1;
            m[0] = 1 / dx; m[1] = 0; m[2] = 0; m[3] = -space->xmin / dx;
            m[4] = 0; m[5] = 1 / dy; m[6] = 0; m[7] = -space->ymin / dy;
            for (int i = 0; i < 4; ++i) m[8 + i] = inverseZ[i];
            return 0;
        }
        case kFrameRotated: {
            double forward[12];
            SpaceGetMatrix(space, forward);
            // Rotation leaves z apart, so a 3 x 3 matrix in x, y and 1 is enough: the forward z
            // column is dropped and the origin moves into its place. The copy back below returns
            // the inverse's third column to positions 3 and 7.
            double planar[9] = {forward[0], forward[1], forward[3], forward[4], forward[5], forward[7], 0, 0, 1};
            double inverse[9];
            if (!MatrixD3Invert(inverse, planar)) return 1;
            m[0] = inverse[0]; m[1] = inverse[1]; m[2] = 0; m[3] = inverse[2];
            m[4] = inverse[3]; m[5] = inverse[4]; m[6] = 0; m[7] = inverse[5];
            for (int i = 0; i < 4; ++i) m[8 + i] = inverseZ[i];
            return 0;
        }
        case kFrame3d: {
            double full[16];
            SpaceGetMatrix(space, full);
            // Completes the affine map to a square matrix. The inverse of such a matrix ends in
            // the same 0 0 0 1 row, so copying its first 12 values loses nothing.
            full[12] = 0; full[13] = 0; full[14] = 0; full[15] = 1;
            double inverse[16];
            if (!MatrixD4Invert(inverse, full)) return 1;
            std::memcpy(m, inverse, sizeof(double) * 12);
            return 0;
        }
        default:
            return 1;
    }
}

int SpaceGetCorners(const Space* space, double* x, double* y, double* z) {
    if (space->frameKind < kFrameBox || space->frameKind > kFrame3d) return 1;
    for (int i = 0; i < 8; ++i) {
        // For example, corner 5 is binary 101: the far end of the first and third axes and the
        // near end of the second.
        bool a = i & 1, b = i & 2, c = i & 4;
        if (space->frameKind == kFrame3d) {
            const double* f = space->frame;
            for (int k = 0; k < 3; ++k) {
                double value = f[k] + (a ? f[3 + k] : 0) + (b ? f[6 + k] : 0) + (c ? f[9 + k] : 0);
                (k == 0 ? x : k == 1 ? y : z)[i] = value;
            }
            continue;
        }
        if (space->frameKind == kFrameBox) {
            x[i] = a ? space->xmax : space->xmin;
            y[i] = b ? space->ymax : space->ymin;
        } else {
            double x0 = space->frame[0], y0 = space->frame[1], w = space->frame[2], h = space->frame[3];
            double cs = std::cos(space->frame[4]), sn = std::sin(space->frame[4]);
            x[i] = x0 + (a ? w * cs : 0) + (b ? h * sn : 0);
            y[i] = y0 - (a ? w * sn : 0) + (b ? h * cs : 0);
        }
        // An unset z gives 0 for all eight corners rather than infinities. The test looks at zmin
        // and not at kSpaceNoZ.
        z[i] = space->zmin == -HUGE_VAL ? 0 : (c ? space->zmax : space->zmin);
    }
    return 0;
}

int SpacePointsToUnit(const Space* space, double* x, double* y, double* z, int count) {
    double m[12];
    // Obtained before the loop, so a frame without an inverse leaves all the points as they were.
    if (SpaceGetInvMatrix(space, m) != 0) return 1;
    for (int i = 0; i < count; ++i) {
        if (isNullValue(x[i])) continue;
        // The old coordinates are copied first, because x[i] is overwritten before the y and z
        // rows use it.
        double px = x[i], py = y[i];
        if (z) {
            double pz = z[i];
            x[i] = m[0] * px + m[1] * py + m[2] * pz + m[3];
            y[i] = m[4] * px + m[5] * py + m[6] * pz + m[7];
            z[i] = m[8] * px + m[9] * py + m[10] * pz + m[11];
        } else {
            // Leaving out the z term loses nothing for kinds 0 and 1, whose z column is zero in
            // these rows; for kind 2 it treats the point as lying at z = 0.
            x[i] = m[0] * px + m[1] * py + m[3];
            y[i] = m[4] * px + m[5] * py + m[7];
        }
    }
    return 0;
}

void SpaceBoundsUpdate(Space* space) {
    // For a plain box the bounds are the primary data, so there is nothing to derive them from.
    if (space->frameKind != kFrameRotated && space->frameKind != kFrame3d) return;
    double x[8], y[8], z[8];
    double savedZmin = space->zmin, savedZmax = space->zmax;
    SpaceGetCorners(space, x, y, z);
    // In a rotated box corners 4 to 7 repeat the x and y of 0 to 3, so the first four suffice.
    // With origin (0, 0), width 10, height 5 and a 90 degree turn, they are (0,0), (0,-10), (5,0)
    // and (5,-10), giving x 0..5 and y -10..0.
    int corners = space->frameKind == kFrameRotated ? 4 : 8;
    space->xmin = space->xmax = x[0];
    space->ymin = space->ymax = y[0];
    if (space->frameKind == kFrame3d) space->zmin = space->zmax = z[0];
    for (int i = 1; i < corners; ++i) {
        space->xmin = std::fmin(space->xmin, x[i]);
        space->xmax = std::fmax(space->xmax, x[i]);
        space->ymin = std::fmin(space->ymin, y[i]);
        space->ymax = std::fmax(space->ymax, y[i]);
        if (space->frameKind == kFrame3d) {
            space->zmin = std::fmin(space->zmin, z[i]);
            space->zmax = std::fmax(space->zmax, z[i]);
        }
    }
    if (space->frameKind == kFrameRotated) {
        space->zmin = savedZmin;
        space->zmax = savedZmax;
    }
}

int SpaceParse(Space* space, const char* text, bool keep) {
    if (!text) return 1;
    double v[12];
    // sscanf returns how many numbers it converted before the text stopped matching, and that
    // count selects the form. Text after the last accepted number is not looked at.
    int count = std::sscanf(text, "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf, %lf", &v[0], &v[1], &v[2], &v[3],
                            &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    if (count != 4 && count != 5 && count != 6 && count != 7 && count != 12) return 1;
    // Infinities and NaNs are no frame.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i])) return 1;
    if (count == 12) {
        // Axes that span no volume cannot be inverted: such a frame is refused.
        const double* a = v + 3;
        const double* b = v + 6;
        const double* c = v + 9;
        // The scalar triple product of the axes. Only exactly 0 is refused; a negative value, from
        // a left-handed set of axes, is accepted.
        double volume = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                        a[2] * (b[0] * c[1] - b[1] * c[0]);
        if (volume == 0) return 1;
        Space parsed;
        SpaceCopy(&parsed, space);
        SpaceSetFrame(&parsed, v[0], v[1], v[2], v + 3, keep);
        SpaceCopy(space, &parsed);
        return 0;
    }
    // The setters work on a copy, so a refused text leaves the caller's Space unchanged. The copy
    // starts from the current contents because keep retains fields the setters do not touch.
    Space parsed;
    SpaceCopy(&parsed, space);
    switch (count) {
        case 4: SpaceSetXY(&parsed, v[0], v[1], v[2], v[3], keep); break;
        // The text gives degrees while the frame stores radians, so 90 becomes about 1.5708.
        case 5: SpaceSetRotated(&parsed, v[0], v[1], v[2], v[3], v[4] * kPi / 180, keep); break;
        case 6: SpaceSetBox(&parsed, v[0], v[1], v[2], v[3], v[4], v[5], keep); break;
        case 7: SpaceSetRotated3d(&parsed, v[0], v[1], v[2], v[3], v[4], v[5], v[6] * kPi / 180, keep); break;
    }
    // Catches reversed bounds and negative sizes: "10,0,0,5" has an x length of -10 and is
    // refused.
    if (!(SpaceGetXLength(&parsed) > 0) || !(SpaceGetYLength(&parsed) > 0)) return 1;
    // Skipped while z is unset, since its length is infinite by design. "0,0,0,10,5,-3,30" sets
    // zmin = 0 and zmax = -3, so it is refused here.
    if (parsed.zmin != -HUGE_VAL && !(SpaceGetZLength(&parsed) > 0)) return 1;
    SpaceCopy(space, &parsed);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Projection consistency
// ---------------------------------------------------------------------------------------

namespace {

// Returns 0, the disagreement result, so a check can report and return in one expression. Each
// format needs exactly two %s: the file being checked, then the reference's name. Text past the
// buffer size is cut off by snprintf.
int fail(const char* format, const char* fileName) {
    char text[4096];
    std::snprintf(text, sizeof text, format, fileName, reference().name.c_str());
    messageBuffer() = text;
    return 0;
}

struct ParamCheck {
    // Position in projParams. The message travels with it because one position has different
    // meanings by projection: index 2 is a standard parallel for some and a scale factor for
    // others.
    int index;
    const char* message;
};

const char* const kFirstParallels = "Projections' 1st standard parallels are\ndifferent in %s and %s.";
const char* const kSecondParallels = "Projections' 2nd standard parallels are\ndifferent in %s and %s.";
const char* const kCentralMeridians = "Projections' central meridians are\ndifferent in %s and %s.";
const char* const kLatitudesOrigin = "Projections' latitudes of origin are\ndifferent in %s and %s.";
const char* const kLatitudesTrueScale = "Projections' latitudes of true scale are\ndifferent in %s and %s.";
const char* const kLongitudeDown = "Projections' longitude directed straigh down\nare different in %s and %s.";
const char* const kScaleFactors = "Projections' scale factors at central meridians\nare different in %s and %s.";
const char* const kFalseEastings = "Projections' false eastings are\ndifferent in %s and %s.";
const char* const kFalseNorthings = "Projections' false northings are\ndifferent in %s and %s.";

}  // namespace

// Runs in stages: adopt the first file whole, compare the units, fill unit gaps on both sides,
// then compare projection, zone, ellipsoid and parameters. Both the Space and the reference can be
// modified, so the order in which files are checked matters.
int SpaceCheckProjection(Space* space, const char* fileName, const char** message, bool allowMix) {
    ProjReference& ref = reference();
    std::string& buffer = messageBuffer();
    buffer.clear();
    if (message) *message = buffer.c_str();
    if (!fileName) fileName = "";
    // Storing a message may reallocate the buffer, so the pointer handed out at the start can go
    // stale. Every return goes through here to fetch it again.
    auto result = [&](int value) {
        if (message) *message = buffer.c_str();
        return value;
    };

    // State Plane feet are rewritten as US survey feet before anything is stored or compared, so
    // the caller's Space changes too and a reference adopted here holds 68, not 2.
    if (space->projection == kProjStatePlane && space->xyUnits == kUnitFeet) space->xyUnits = kUnitUsSurveyFeet;

    if (!ref.hasName) {
        ref.hasName = true;
        ref.name = fileName;
        ref.projection = space->projection;
        ref.zone = space->zone;
        ref.xyUnits = space->xyUnits;
        ref.zUnits = space->zUnits;
        ref.ellipsoid = space->ellipsoid;
        std::memcpy(ref.params, space->projParams, sizeof ref.params);
        return result(1);
    }

    if (space->xyUnits != -1 && ref.xyUnits != -1 && !SpaceUnitsCompatible(ref.xyUnits, space->xyUnits))
        return result(fail("The X/Y units in %s and %s\nare inconsistent and cannot be used together.", fileName));

    if (space->zUnits != ref.zUnits && space->zUnits != -1 && ref.zUnits != -1) {
        // Strips the depth bit so that only the unit itself is compared: 0x1001 and 1 both reduce
        // to 1 and differ only in direction. Codes of 0 or less are left alone, because masking
        // would alter -1.
        auto base = [](int code) { return code > 0 ? code & ~kDepthUnitFlag : code; };
        if (base(space->zUnits) != base(ref.zUnits))
            return result(fail("The Z units in %s and %s\nare inconsistent and cannot be used together.", fileName));
        // The text is stored in both cases and the returned 0 is ignored on purpose: with allowMix
        // the checks go on and the notice stays in the buffer, unless a later failure replaces it.
        fail("Files %s and %s mix\nelevation and depth and cannot be used together.", fileName);
        if (!allowMix) return result(0);
    }

    // Notes that this file supplied units the reference lacked. The rename waits until the end, so
    // that a message from the checks in between still names the earlier file.
    bool changed = false;
    if (ref.xyUnits == -1 && space->xyUnits != -1) {
        ref.xyUnits = space->xyUnits;
        changed = true;
    } else {
        // Compatible units are unified as well: a Space in code 2 under a State Plane reference in
        // code 68 leaves with 68.
        space->xyUnits = ref.xyUnits;
    }
    if (ref.zUnits == -1 && space->zUnits != -1) {
        ref.zUnits = space->zUnits;
        changed = true;
    } else if (space->zUnits == -1) {
        space->zUnits = ref.zUnits;
    }

    if (space->projection == -1) {
        // A Space without a projection has nothing left to compare, so it takes over the
        // reference's attributes and is accepted.
        ProjReferenceApply(space);
        return result(1);
    }
    // The first file that knows its projection supplies it for the run, and later messages name
    // that file.
    if (ref.projection == -1) {
        ref.projection = space->projection;
        ref.ellipsoid = space->ellipsoid;
        ref.zone = space->zone;
        std::memcpy(ref.params, space->projParams, sizeof ref.params);
        ref.name = fileName;
        return result(1);
    }
    if (space->projection != ref.projection)
        return result(fail("The geographic projections in %s and %s\ndiffer and cannot be used together.", fileName));
    // Zones are compared for these two projections alone; with other codes a differing zone is not
    // an error.
    if ((space->projection == kProjUtm || space->projection == kProjStatePlane) && space->zone != ref.zone)
        return result(fail("The UTM or State Plane zone numbers in %s and %s\nare inconsistent and cannot be used "
                           "together.",
                           fileName));
    if (space->ellipsoid != ref.ellipsoid) {
        if (ref.ellipsoid != -1)
            return result(fail("The ellipsoids in %s and %s\nare inconsistent and cannot be used together.", fileName));
        ref.ellipsoid = space->ellipsoid;
    }

    static const ParamCheck kConic[] = {{2, kFirstParallels}, {3, kSecondParallels}, {4, kCentralMeridians},
                                        {5, kLatitudesOrigin}, {6, kFalseEastings},  {7, kFalseNorthings}};
    static const ParamCheck kMercator[] = {
        {4, kCentralMeridians}, {5, kLatitudesTrueScale}, {6, kFalseEastings}, {7, kFalseNorthings}};
    static const ParamCheck kPolar[] = {
        {4, kLongitudeDown}, {5, kLatitudesTrueScale}, {6, kFalseEastings}, {7, kFalseNorthings}};
    static const ParamCheck kPolyconic[] = {
        {4, kCentralMeridians}, {5, kLatitudesOrigin}, {6, kFalseEastings}, {7, kFalseNorthings}};
    static const ParamCheck kTransverse[] = {{2, kScaleFactors}, {4, kCentralMeridians}, {5, kLatitudesOrigin},
                                             {6, kFalseEastings}, {7, kFalseNorthings}};
    const ParamCheck* checks = nullptr;
    size_t checkCount = 0;
    // Picks which parameters matter for the projection code. Codes not listed leave checkCount at
    // 0, so their parameters are not compared at all.
    switch (space->projection) {
        case 3: case 4: checks = kConic; checkCount = std::size(kConic); break;
        case 5: checks = kMercator; checkCount = std::size(kMercator); break;
        case 6: checks = kPolar; checkCount = std::size(kPolar); break;
        case 7: case 23: checks = kPolyconic; checkCount = std::size(kPolyconic); break;
        case 9: case 27: checks = kTransverse; checkCount = std::size(kTransverse); break;
        default: break;
    }
    // The first mismatch in table order is the one reported. The tolerance is absolute and the
    // same for every parameter: false eastings of 500000 and 500000.005 agree.
    for (size_t i = 0; i < checkCount; ++i) {
        int index = checks[i].index;
        // A NaN parameter never agrees.
        if (!(std::fabs(space->projParams[index] - ref.params[index]) <= 0.01))
            return result(fail(checks[i].message, fileName));
    }

    if (changed) ref.name = fileName;
    return result(1);
}
