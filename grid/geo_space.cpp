// Geometry of 3D grids: frames, index matrices, conformal surfaces and their records.
#include "grid/geo_space.h"

#include <algorithm>
#include <cstring>

#include "grid/grid_stream.h"
#include "grid/messages.h"

// ---- Matrices ---------------------------------------------------------------------------

namespace {

// Gauss-Jordan elimination on a working copy w, with the same row operations applied to r, which
// starts as the identity and ends as the inverse. The matrix is overwritten even when it is
// singular, then with a half-finished result, so a caller that needs the old values must keep a
// copy, as updateMatrix does. Returns 1 on success, and 0 after an error message.
template <class T>
int invertInPlace(T (&matrix)[4][4]) {
    T w[4][4];
    T r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            w[i][k] = matrix[i][k];
            r[i][k] = i == k ? T(1) : T(0);
        }
    bool singular = false;
    for (int j = 0; j < 3 && !singular; ++j) {
        // Scaled partial pivoting: the row whose entry is largest against the rest of it.
        int pivot = j;
        T best = T(-1);
        for (int i = j; i < 4; ++i) {
            // The 1 keeps the divisor above zero when the rest of the row is zero. A row (2, 0, 0,
            // 100) weighs 2/101, about 0.02, and loses to (1, 0, 0, 0), which weighs 1, although
            // its own entry is larger.
            T rest = T(1);
            for (int k = j + 1; k < 4; ++k) rest += std::fabs(w[i][k]);
            T weight = std::fabs(w[i][j]) / rest;
            // On a tie the later row wins. A NaN weight fails the comparison, so its row is not
            // chosen.
            if (weight >= best) {
                best = weight;
                pivot = i;
            }
        }
        // Written as a negation so that it covers both a column of zeros (best 0) and a column
        // where no weight could be compared (best still -1).
        if (!(best > T(0))) {
            singular = true;
            break;
        }
        if (pivot != j) {
            for (int k = 0; k < 4; ++k) {
                // Both halves must swap together, or r would no longer record the operations done
                // on w.
                std::swap(w[pivot][k], w[j][k]);
                std::swap(r[pivot][k], r[j][k]);
            }
        }
        for (int i = j + 1; i < 4; ++i) {
            T f = w[i][j] / w[j][j];
            w[i][j] = T(0);
            for (int k = j + 1; k < 4; ++k) w[i][k] -= f * w[j][k];
            for (int k = 0; k < 4; ++k) r[i][k] -= f * r[j][k];
        }
    }
    // The loop above picks pivots for columns 0 to 2; the last one has no rows left to choose from
    // and is tested here, before anything is divided by it.
    if (!singular && w[3][3] == T(0)) singular = true;
    if (!singular) {
        // Clears the entries above the diagonal from the last column back. Row k then holds
        // nothing but its diagonal entry in w, so only column k of w changes, while all four
        // columns of r do.
        for (int k = 3; k >= 1; --k) {
            for (int i = 0; i < k; ++i) {
                T f = w[i][k] / w[k][k];
                for (int c = 0; c < 4; ++c) r[i][c] -= f * r[k][c];
                w[i][k] -= f * w[k][k];
            }
        }
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) r[i][c] /= w[i][i];
    }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) matrix[i][k] = r[i][k];
    if (singular) {
        messageStream() << "MatrixInvert: Unable to invert matrix" << errorMessage;
        return 0;
    }
    return 1;
}

// Catches infinite ranges and overflow as well as NaN, none of which the singularity test in the
// inversion is sure to notice.
bool allFinite(const double (&m)[4][4]) {
    for (const auto& row : m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

void copyMatrix(double (&out)[4][4], const double (&in)[4][4]) { std::memcpy(out, in, sizeof(double) * 16); }

}  // namespace

int MatrixInvert(double (&matrix)[4][4]) { return invertInPlace(matrix); }

int MatrixInvert(float (&matrix)[4][4]) { return invertInPlace(matrix); }

void multiplyMatrix(double (&out)[4][4], const double (&a)[4][4], const double (&b)[4][4]) {
    // The product is built apart from out, so out may be the same matrix as a or b; updateMatrix
    // relies on this when it multiplies f by s into f.
    double product[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (int m = 0; m < 4; ++m) sum += a[i][m] * b[m][k];
            product[i][k] = sum;
        }
    copyMatrix(out, product);
}

void identityMatrix(double (&matrix)[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) matrix[i][k] = i == k ? 1.0 : 0.0;
}

// ---- GeoSpace3d record ------------------------------------------------------------------

namespace {

// The margin lets a null that passed through single precision still count: 1e20 as a float is off
// by about 2e12, well under 1e15.
bool isFileNull(double value) { return std::fabs(value - 1e20) <= 1e15; }

}  // namespace

int GeoSpace3d::read(GridStream& stream) {
    int32_t first = 0;
    stream.read(&first, 4, 1);
    if (!stream.good()) return 3;
    // The value -1 marks the newer layout, with a datum and then the unit. Any other value is
    // itself the unit code of the older layout, so -1 cannot serve as a unit code there.
    if (first == -1) {
        double datum = 0.0;
        int32_t unit = 0;
        stream.read(&datum, 8, 1);
        stream.read(&unit, 4, 1);
        zDatum = isFileNull(datum) ? HUGE_VAL : datum;
        zUnit = GridUnit(unit);
    } else {
        // An older record: the z unit stands first and no datum is kept.
        zUnit = GridUnit(first);
        zDatum = HUGE_VAL;
    }
    if (!stream.good()) return 3;
    return readProjection(stream);
}

int GeoSpace3d::write(GridStream& stream) const {
    int32_t marker = -1;
    // In memory a missing datum is infinite; in the file it is 1e20, which read turns back into
    // HUGE_VAL. An infinity of either sign comes back positive.
    double datum = std::isinf(zDatum) ? 1e20 : zDatum;
    stream.write4(&marker, 1);
    stream.write8(&datum, 1);
    stream.write4(&zUnit.code, 1);
    return projection.write(stream);
}

// ---- GeoCube3d: frames and matrices -----------------------------------------------------

GeoCube3d::GeoCube3d() {
    for (double& f : frame) f = 0.0;
    // With range[0] above range[1] as well, these values show that no frame has been set; the
    // matrices are the identity so that they can be used meanwhile.
    frame[0] = -HUGE_VAL;
    for (double& r : range) r = 0.0;
    range[0] = 1.0;
    range[1] = -1.0;
    identityMatrix(indexToModel);
    identityMatrix(modelToIndex);
}

// The base cube has no nodes, so it reports no spacing and a node count of 0, and updateMatrix
// then maps the unit cube onto the frame. GeoConform3d supplies real counts through the same two
// methods.
bool GeoCube3d::spacing(double (&)[4][4]) const { return false; }

int GeoCube3d::axisNodes(int) const { return 0; }

int GeoCube3d::setBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    range[0] = xmin;
    range[1] = xmax;
    range[2] = ymin;
    range[3] = ymax;
    range[4] = zmin;
    range[5] = zmax;
    // Once conformal surfaces are set, z must pass through the matrices unchanged, so the box
    // takes the 2D kind. The z range is still stored, which lets geometryCode write it out.
    frameKind = (frameKind & kFrameZPassed) ? kFrameBox2d : kFrameBox3d;
    return updateMatrix();
}

int GeoCube3d::setBox2d(double xmin, double xmax, double ymin, double ymax) {
    range[0] = xmin;
    range[1] = xmax;
    range[2] = ymin;
    range[3] = ymax;
    // The infinite z range marks a frame without z limits; geometryCode tells code 1 from code 2
    // by it.
    range[4] = -HUGE_VAL;
    range[5] = HUGE_VAL;
    frameKind = kFrameBox2d;
    return updateMatrix();
}

int GeoCube3d::setRotatedRect(double x0, double y0, double lengthX, double lengthY, double angle) {
    frameKind = kFrameRotatedRect;
    frame[0] = x0;
    frame[1] = y0;
    frame[2] = lengthX;
    frame[3] = lengthY;
    frame[4] = angle;
    // A positive angle turns clockwise. From (0, 0) with lengths 10 and 5 and a quarter turn, the
    // first axis is (0, -10) and the second (5, 0), so the range becomes 0 to 5 in x and -10 to 0
    // in y.
    double cs = std::cos(angle), sn = std::sin(angle);
    double ux = lengthX * cs, uy = -lengthX * sn;  // the first axis
    double vx = lengthY * sn, vy = lengthY * cs;   // the second axis
    double xs[4] = {x0, x0 + ux, x0 + vx, x0 + ux + vx};
    double ys[4] = {y0, y0 + uy, y0 + vy, y0 + uy + vy};
    range[0] = *std::min_element(xs, xs + 4);
    range[1] = *std::max_element(xs, xs + 4);
    range[2] = *std::min_element(ys, ys + 4);
    range[3] = *std::max_element(ys, ys + 4);
    range[4] = -HUGE_VAL;
    range[5] = HUGE_VAL;
    return updateMatrix();
}

int GeoCube3d::setRotatedBox(double x0, double y0, double z0, double lengthX, double lengthY, double lengthZ,
                             double angle) {
    // Saved first because setRotatedRect overwrites frameKind and would lose the flag.
    bool passed = (frameKind & kFrameZPassed) != 0;
    setRotatedRect(x0, y0, lengthX, lengthY, angle);
    // setRotatedRect has just made the z range infinite, so the real limits and the kind must be
    // set after it, and the matrices built again.
    range[4] = z0;
    range[5] = z0 + lengthZ;
    frameKind = passed ? kFrameRotatedRect : kFrameRotatedBox;
    return updateMatrix();
}

int GeoCube3d::setFrame3d(const double origin[3], const double u[3], const double v[3], const double w[3]) {
    for (int c = 0; c < 3; ++c) {
        frame[c] = origin[c];
        frame[3 + c] = u[c];
        frame[6 + c] = v[c];
        frame[9 + c] = w[c];
    }
    frameKind = kFrameAxes | (frameKind & kFrameZPassed);
    for (int c = 0; c < 3; ++c) {
        double low = origin[c], high = origin[c];
        // The bits of corner choose which axes are added: corner 5 is origin + u + w. Corner 0 is
        // the origin, the starting value. Taking all eight keeps the range right for axes that
        // point in negative directions.
        for (int corner = 1; corner < 8; ++corner) {
            double p = origin[c] + ((corner & 1) ? u[c] : 0.0) + ((corner & 2) ? v[c] : 0.0) +
                       ((corner & 4) ? w[c] : 0.0);
            low = std::min(low, p);
            high = std::max(high, p);
        }
        range[2 * c] = low;
        range[2 * c + 1] = high;
    }
    return updateMatrix();
}

// Fills m with the map from the unit cube to model coordinates: columns 0 to 2 are the axes and
// column 3 the origin. Entries a kind has no say in are left alone, so m must come in as the
// identity; for the 2D kinds that is what makes z pass through. Returns 3 for a kind it does not
// know.
int GeoCube3d::buildMatrix(double (&m)[4][4]) const {
    switch (frameKind) {
    case kFrameBox3d:
    case kFrameBox2d:
        if (frameKind == kFrameBox3d) {
            m[2][2] = range[5] - range[4];
            m[2][3] = range[4];
        }
        m[0][0] = range[1] - range[0];
        m[0][3] = range[0];
        m[1][1] = range[3] - range[2];
        m[1][3] = range[2];
        return 0;
    case kFrameRotatedBox:
    case kFrameRotatedRect: {
        if (frameKind == kFrameRotatedBox) {
            m[2][2] = range[5] - range[4];
            m[2][3] = range[4];
        }
        double cs = std::cos(frame[4]), sn = std::sin(frame[4]);
        m[0][0] = cs * frame[2];
        m[0][1] = sn * frame[3];
        m[1][0] = -sn * frame[2];
        m[1][1] = cs * frame[3];
        m[0][3] = frame[0];
        m[1][3] = frame[1];
        return 0;
    }
    case kFrameAxes:
        for (int r = 0; r < 3; ++r) {
            m[r][0] = frame[3 + r];
            m[r][1] = frame[6 + r];
            m[r][2] = frame[9 + r];
            m[r][3] = frame[r];
        }
        return 0;
    default:
        return 3;
    }
}

// Builds both matrices from the frame, the node spacing and the node counts, and has to run again
// when one of these changes. Both members are replaced together at the end, so a 3 leaves the
// previous pair in place and still inverse to each other.
int GeoCube3d::updateMatrix() {
    double f[4][4];
    identityMatrix(f);
    if (buildMatrix(f) != 0) return 3;
    double s[4][4];
    identityMatrix(s);
    // The spacing goes on the right, so it acts on the index first. With x from 100 to 200 and 11
    // nodes the step is 0.1 and the entry becomes 100 * 0.1 = 10; index 10 then lands on 200.
    if (spacing(s)) multiplyMatrix(f, f, s);
    // An axis of one node spans nothing: give it a unit step so that the frame inverts.
    for (int axis = 0; axis < 3; ++axis) {
        if (axisNodes(axis) != 1) continue;
        // Only a column that is entirely zero is replaced; a single node on an axis with some
        // length keeps that axis.
        if (f[0][axis] == 0.0 && f[1][axis] == 0.0 && f[2][axis] == 0.0) f[axis][axis] = 1.0;
    }
    if (!allFinite(f)) return 3;
    double inverse[4][4];
    copyMatrix(inverse, f);
    if (MatrixInvert(inverse) == 0 || !allFinite(inverse)) return 3;
    copyMatrix(indexToModel, f);
    copyMatrix(modelToIndex, inverse);
    return 0;
}

// The determinant of the upper 3 by 3 part, so the origin has no influence. Its size is the volume
// of one index step in each direction, and its sign is negative when the index axes form a
// left-handed set.
double GeoCube3d::determinant() const {
    const auto& m = indexToModel;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Picks the Space call by frame kind. Without a known kind it returns 3 before touching the Space,
// so the caller's contents survive.
int GeoCube3d::toSpace(Space* space) const {
    switch (frameKind) {
    case kFrameBox3d:
        SpaceReset(space);
        SpaceSetBox(space, range[0], range[1], range[2], range[3], range[4], range[5], false);
        return 0;
    case kFrameRotatedBox:
        SpaceReset(space);
        // SpaceSetRotated3d gets a z length, while range holds two limits, hence the difference.
        SpaceSetRotated3d(space, frame[0], frame[1], range[4], frame[2], frame[3], range[5] - range[4], frame[4],
                          false);
        return 0;
    case kFrameAxes:
        SpaceReset(space);
        SpaceSetFrame(space, frame[0], frame[1], frame[2], frame + 3, false);
        return 0;
    case kFrameBox2d:
        SpaceReset(space);
        SpaceSetXY(space, range[0], range[1], range[2], range[3], false);
        return 0;
    case kFrameRotatedRect:
        SpaceReset(space);
        SpaceSetRotated(space, frame[0], frame[1], frame[2], frame[3], frame[4], false);
        return 0;
    default:
        return 3;
    }
}

// ---- GeoCube3d: records -----------------------------------------------------------------

int GeoCube3d::geometryCode() const {
    if ((frameKind & (kFrameBox3d | kFrameRotatedBox | kFrameAxes)) == 0) return 0;
    int code = 1;
    if (range[4] != -HUGE_VAL) code += 1;
    if (frameKind & kFrameRotatedBox) code += 3;
    if (frameKind & kFrameAxes) code += 6;
    return code;
}

int GeoCube3d::read(GridStream& stream) {
    int32_t version = 0;
    stream.read(&version, 4, 1);
    if (!stream.good() || version != 1) return 3;
    if (GeoSpace3d::read(stream) != 0) return 3;
    return readGeometry(stream);
}

int GeoCube3d::write(GridStream& stream) const {
    int32_t version = 1;
    stream.write4(&version, 1);
    GeoSpace3d::write(stream);
    // Results of the earlier writes are not looked at; the stream's state after the geometry
    // decides what is returned.
    return writeGeometry(stream);
}

int GeoCube3d::readGeometry(GridStream& stream) {
    int32_t code = 0;
    stream.read(&code, 4, 1);
    if (!stream.good()) return 3;
    double v[12] = {0};
    // The number of doubles that follow the code. An unlisted code counts as 0: nothing more is
    // read and the frame stays as it was.
    int count = code == 1 ? 4 : code == 2 ? 6 : code == 4 ? 5 : code == 5 ? 7 : code == 8 ? 12 : 0;
    if (count > 0) stream.read(v, 8, static_cast<size_t>(count));
    if (!stream.good()) return 3;
    // The matrices follow the counts, which come later in a record: a frame that does not
    // invert yet is kept and recomputed then.
    switch (code) {
    case 1: setBox2d(v[0], v[1], v[2], v[3]); break;
    case 2: setBox(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case 4: setRotatedRect(v[0], v[1], v[2], v[3], v[4]); break;
    // The record stores both z limits in v[5] and v[6], after the angle, whereas setRotatedBox
    // wants a start and a length.
    case 5: setRotatedBox(v[0], v[1], v[5], v[2], v[3], v[6] - v[5], v[4]); break;
    case 8: setFrame3d(v, v + 3, v + 6, v + 9); break;
    default: break;
    }
    return 0;
}

int GeoCube3d::writeGeometry(GridStream& stream) const {
    int32_t code = geometryCode();
    stream.write4(&code, 1);
    double v[12];
    int count = 0;
    switch (code) {
    case 1:
    case 2:
        count = code == 1 ? 4 : 6;
        // The 2D box is the first four of the same six values, so one copy serves both codes.
        std::copy(range, range + count, v);
        break;
    case 4:
    case 5:
        std::copy(frame, frame + 5, v);
        count = 5;
        if (code == 5) {
            v[5] = range[4];
            v[6] = range[5];
            count = 7;
        }
        break;
    case 8:
        std::copy(frame, frame + 12, v);
        count = 12;
        break;
    default:
        break;
    }
    if (count > 0) stream.write8(v, static_cast<size_t>(count));
    return stream.good() ? 0 : 3;
}

// ---- GeoConform3d -----------------------------------------------------------------------

bool GeoConform3d::spacing(double (&m)[4][4]) const {
    auto step = [](int32_t n) { return n >= 2 ? 1.0 / static_cast<double>(n - 1) : 1.0; };
    m[0][0] = step(nx);
    m[1][1] = step(ny);
    m[2][2] = isConformal() ? 1.0 : step(nz);
    return true;
}

int GeoConform3d::axisNodes(int axis) const { return axis == 0 ? nx : axis == 1 ? ny : nz; }

// The surfaces hold nx * ny values, so a new count makes their layout meaningless and they are
// dropped. Set the counts before the surfaces. The matrices are not rebuilt here; they still
// follow the old count until updateMatrix runs.
void GeoConform3d::setNx(int32_t n) {
    baseSurface.clear();
    spacingSurface.clear();
    nx = n;
}

void GeoConform3d::setNy(int32_t n) {
    baseSurface.clear();
    spacingSurface.clear();
    ny = n;
}

// The surfaces have one value per column and do not depend on the number of layers, so they stay.
void GeoConform3d::setNz(int32_t n) { nz = n; }

// base, and spacingValues unless it is null, must point to at least nx * ny floats; the values are
// copied. The flag set here makes a later setBox or setRotatedBox choose a kind that leaves z
// alone.
int GeoConform3d::setConformSurfaces(const float* base, const float* spacingValues) {
    size_t layer = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    baseSurface.assign(base, base + layer);
    if (spacingValues != nullptr) spacingSurface.assign(spacingValues, spacingValues + layer);
    frameKind |= kFrameZPassed;
    // Before a frame is set there are no matrices to update.
    return (frameKind & (kFrameBox3d | kFrameRotatedBox | kFrameAxes)) != 0 ? updateMatrix() : 0;
}

int GeoConform3d::setConformSurfaces(const ArrayQ<float>& base, const ArrayQ<float>& spacingValues) {
    uint64_t layer = static_cast<uint64_t>(std::max(nx, 0)) * static_cast<uint64_t>(std::max(ny, 0));
    // The pointer version cannot know how long its arrays are, so the sizes are checked here,
    // before anything is changed.
    if (base.count() != layer || spacingValues.count() != layer) return 3;
    return setConformSurfaces(base.begin(), spacingValues.begin());
}

namespace {

int copySurface(const std::vector<float>& surface, ArrayQ<float>& out) {
    // The count of an ArrayQ is set as 32 bits, so a larger surface is refused before the cast
    // could cut its size.
    if (surface.empty() || surface.size() > UINT32_MAX) return 3;
    if (out.setCount(static_cast<uint32_t>(surface.size())) != 0) return 3;
    std::copy(surface.begin(), surface.end(), out.begin());
    return 0;
}

}  // namespace

int GeoConform3d::copyBaseSurface(ArrayQ<float>& out) const { return copySurface(baseSurface, out); }

int GeoConform3d::copySpacingSurface(ArrayQ<float>& out) const { return copySurface(spacingSurface, out); }

float bilinearSurfaceValue(const float* surface, int32_t nx, int32_t ny, double x, double y) {
    if (surface == nullptr || nx < 1 || ny < 1) return 0.0f;
    // Cell and fraction along one axis; points beyond the grid use its border cells.
    auto cell = [](double t, int32_t n, int32_t* index, int32_t* next, float* fraction) {
        double last = static_cast<double>(n - 1);
        if (!(t >= 0.0)) t = 0.0;  // NaN too
        // Points outside take the value at the nearest border, with no extrapolation.
        if (t > last) t = last;
        int32_t i = static_cast<int32_t>(std::floor(t));
        float f = static_cast<float>(t - std::floor(t));
        // The last node has no cell of its own and becomes the far end of the cell before it: with
        // 5 nodes, t = 4 gives index 3 and fraction 1, while t = 2.25 gives index 2 and fraction
        // 0.25.
        if (i >= n - 1) {
            i = n - 2;
            f = 1.0f;
        }
        // Reached with a single node, where n - 2 is -1. Index and next are then both 0, so no
        // value outside the surface is read.
        if (i < 0) {
            i = 0;
            f = 0.0f;
        }
        *index = i;
        *next = std::min(i + 1, n - 1);
        *fraction = f;
    };
    int32_t i, i1, j, j1;
    float fx, fy;
    cell(x, nx, &i, &i1, &fx);
    cell(y, ny, &j, &j1, &fy);
    auto at = [&](int32_t column, int32_t row) {
        return surface[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(nx)];
    };
    // The four weights add up to 1. Values lie with x running fastest, so at() steps by nx from
    // row to row.
    return (1.0f - fy) * (1.0f - fx) * at(i, j) + (1.0f - fy) * fx * at(i1, j) + fy * fx * at(i1, j1) +
           fy * (1.0f - fx) * at(i, j1);
}

// Turns a layer number into a height. The first two coordinates are node indices and point[2] is
// the layer: base 100, spacing 2.5 and layer 4 give 110. Without a base surface of the right size
// z comes back unchanged, and without a matching spacing surface layers lie one unit apart.
float GeoConform3d::surfaceValue(const double point[3]) const {
    float z = static_cast<float>(point[2]);
    size_t layer = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    if (baseSurface.empty() || baseSurface.size() != layer) return z;
    float base = bilinearSurfaceValue(baseSurface.data(), nx, ny, point[0], point[1]);
    if (spacingSurface.size() == layer) return base + z * bilinearSurfaceValue(spacingSurface.data(), nx, ny, point[0], point[1]);
    return base + z;
}

bool GeoConform3d::sameSpace(const GeoConform3d& other) const {
    if (frameKind == kFrameNone || other.frameKind == kFrameNone) return true;
    // The tolerance grows with the larger side of this grid: a side of 10000 allows 0.01. The
    // matrices contain the node step, so the same box with a clearly different nx or ny does not
    // match.
    double extent = std::max(std::fabs(range[1] - range[0]), std::fabs(range[3] - range[2]));
    double tolerance = 1e-6 * extent;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(indexToModel[r][c] - other.indexToModel[r][c]) <= tolerance)) return false;
    // Heights are compared only when both frames carry z in their matrices. Where z passes through
    // to the surfaces, the third row says nothing about height.
    auto plainZ = [](uint32_t kind) { return kind == kFrameBox3d || kind == kFrameRotatedBox; };
    if (plainZ(frameKind) && plainZ(other.frameKind)) {
        double zTolerance = 1e-6 * std::fabs(range[5] - range[4]);
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(indexToModel[2][c] - other.indexToModel[2][c]) <= zTolerance)) return false;
    }
    return true;
}

int GeoConform3d::read(GridStream& stream) {
    if (GeoCube3d::read(stream) != 0) return 3;
    return readCountsAndSurfaces(stream, true);
}

int GeoConform3d::readCountsAndSurfaces(GridStream& stream, bool withSurfaceFlag) {
    int32_t counts[3] = {0, 0, 0};
    stream.read(counts, 4, 3);
    if (!stream.good() || counts[0] < 1 || counts[1] < 1 || counts[2] < 1) {
        stream.setBad();
        return 3;
    }
    // Setting the counts also drops surfaces from an earlier read, so a record without the surface
    // flag leaves none behind.
    setNx(counts[0]);
    setNy(counts[1]);
    setNz(counts[2]);
    if (withSurfaceFlag) {
        int32_t flag = 0;
        stream.read(&flag, 4, 1);
        if (!stream.good()) return 3;
        if (flag != 0) {
            uint64_t layer = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
            // Two surfaces of 4-byte values must fit in what the file has left.
            if (layer > stream.remaining() / 8) {
                stream.setBad();
                return 3;
            }
            std::vector<float> base(static_cast<size_t>(layer)), spacingValues(static_cast<size_t>(layer));
            stream.read(base.data(), 4, base.size());
            stream.read(spacingValues.data(), 4, spacingValues.size());
            if (!stream.good()) return 3;
            // This also rebuilds the matrices with the new counts when a frame is set, so the
            // update at the end is not needed on this path.
            setConformSurfaces(base.data(), spacingValues.data());
            return 0;
        }
    }
    // The frame was set before the counts were known.
    if (frameKind != kFrameNone) updateMatrix();
    return 0;
}

int GeoConform3d::write(GridStream& stream) const {
    GeoCube3d::write(stream);
    int32_t counts[3] = {nx, ny, nz};
    stream.write4(counts, 3);
    int32_t flag = isConformal() ? 1 : 0;
    stream.write4(&flag, 1);
    if (flag != 0) {
        stream.write4(baseSurface.data(), baseSurface.size());
        // The record has no flag for a missing spacing surface, and read expects two surfaces
        // after the base flag, so a second one of equal size must be written in either case.
        if (spacingSurface.size() == baseSurface.size()) {
            stream.write4(spacingSurface.data(), spacingSurface.size());
        } else {
            // Without a spacing surface layers lie one unit apart, as a spacing of 1 says.
            std::vector<float> ones(baseSurface.size(), 1.0f);
            stream.write4(ones.data(), ones.size());
        }
    }
    return stream.good() ? 0 : 3;
}
