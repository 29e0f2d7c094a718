// The voxel-face walker and what drawing, measuring and picking do with its faces.
#include "grid/voxel_faces.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/cut_box.h"
#include "grid/lut.h"
#include "grid/voxel_uint8.h"

namespace {

// ---- The walker -------------------------------------------------------------------------

inline uint32_t alphaOf(uint32_t colour) { return colour >> 24; }

// Walks the faces of one box (a node range, both ends included) of the cache through a
// table of 256 packed colours. The visitor offers face(const VoxelFace&), and
// beginBatch() / endBatch() around each row of cells and each plane of y faces.
template <class Visitor>
class BoxWalker {
public:
    BoxWalker(const VoxelUint8& cache, const uint32_t* table, const CutBox& box, Visitor& visitor)
        : cache_(cache), table_(table), box_(box), visitor_(visitor), conformal_(cache.isConformal()) {}

    void walk() {
        const CutBox& b = box_;
        if (!(b.i0 < b.i1 && b.j0 < b.j1 && b.k0 < b.k1)) return;
        rows_ = b.i1 - b.i0 + 1;
        columns_ = b.k1 - b.k0 + 1;
        size_t cells = static_cast<size_t>(rows_) * static_cast<size_t>(columns_);
        std::vector<uint32_t> previous(cells, 0u), current(cells), transparent(static_cast<size_t>(columns_), 0u);
        for (int32_t j = b.j0; j <= b.j1; ++j) {
            cache_.ySlabInto(current.data(), b.i0, j, b.k0, rows_, columns_, table_);
            float y0 = extentLow(j, b.j0), y1 = extentHigh(j, b.j1);
            // Inside the slab: the z faces of each row, then the x faces against the row before.
            const uint32_t* before = transparent.data();
            for (int32_t r = 0; r < rows_; ++r) {
                int32_t i = b.i0 + r;
                const uint32_t* row = current.data() + static_cast<size_t>(r) * columns_;
                float x0 = extentLow(i, b.i0), x1 = extentHigh(i, b.i1);
                visitor_.beginBatch();
                zFaces(row, x0, x1, y0, y1);
                float x = r == 0 ? static_cast<float>(b.i0) : static_cast<float>(i) - 0.5f;
                xFaces(before, row, x, y0, y1);
                visitor_.endBatch();
                before = row;
            }
            visitor_.beginBatch();
            xFaces(before, transparent.data(), static_cast<float>(b.i1), y0, y1);
            visitor_.endBatch();
            // Between this slab and the one before (transparent before the first).
            float y = j == b.j0 ? static_cast<float>(b.j0) : static_cast<float>(j) - 0.5f;
            visitor_.beginBatch();
            yFaces(j == b.j0 ? nullptr : previous.data(), current.data(), y);
            visitor_.endBatch();
            previous.swap(current);
        }
        visitor_.beginBatch();
        yFaces(previous.data(), nullptr, static_cast<float>(b.j1));
        visitor_.endBatch();
    }

private:
    // The clipped extent of node n's cell on an axis whose box runs from lo to hi.
    static float extentLow(int32_t n, int32_t lo) { return n == lo ? static_cast<float>(lo) : n - 0.5f; }
    static float extentHigh(int32_t n, int32_t hi) { return n == hi ? static_cast<float>(hi) : n + 0.5f; }

    // The z faces along a row of cells: floor and top of the box, and between neighbours.
    void zFaces(const uint32_t* row, float x0, float x1, float y0, float y1) {
        const CutBox& b = box_;
        if (alphaOf(row[0]) != 0) emit(2, -1, static_cast<float>(b.k0), x0, x1, y0, y1, row[0]);
        for (int32_t q = 0; q + 1 < columns_; ++q) {
            uint32_t a = row[q], c = row[q + 1];
            if (alphaOf(a) == alphaOf(c)) continue;
            float z = static_cast<float>(b.k0 + q) + 0.5f;
            if (alphaOf(a) > alphaOf(c)) {
                emit(2, +1, z, x0, x1, y0, y1, a);
            } else {
                emit(2, -1, z, x0, x1, y0, y1, c);
            }
        }
        if (alphaOf(row[columns_ - 1]) != 0) {
            emit(2, +1, static_cast<float>(b.k1), x0, x1, y0, y1, row[columns_ - 1]);
        }
    }

    // The x faces at x between a row (lower x) and the next (higher x).
    void xFaces(const uint32_t* lower, const uint32_t* higher, float x, float y0, float y1) {
        const CutBox& b = box_;
        for (int32_t q = 0; q < columns_; ++q) {
            uint32_t a = lower[q], c = higher[q];
            if (alphaOf(a) == alphaOf(c)) continue;
            int32_t k = b.k0 + q;
            float z0 = extentLow(k, b.k0), z1 = extentHigh(k, b.k1);
            if (alphaOf(a) > alphaOf(c)) {
                emit(0, +1, x, y0, y1, z0, z1, a);
            } else {
                emit(0, -1, x, y0, y1, z0, z1, c);
            }
        }
    }

    // The y faces at y between a slab (lower y; null: transparent) and the next.
    void yFaces(const uint32_t* lower, const uint32_t* higher, float y) {
        const CutBox& b = box_;
        for (int32_t r = 0; r < rows_; ++r) {
            int32_t i = b.i0 + r;
            float x0 = extentLow(i, b.i0), x1 = extentHigh(i, b.i1);
            for (int32_t q = 0; q < columns_; ++q) {
                size_t at = static_cast<size_t>(r) * columns_ + q;
                uint32_t a = lower != nullptr ? lower[at] : 0u, c = higher != nullptr ? higher[at] : 0u;
                if (alphaOf(a) == alphaOf(c)) continue;
                int32_t k = b.k0 + q;
                float z0 = extentLow(k, b.k0), z1 = extentHigh(k, b.k1);
                if (alphaOf(a) > alphaOf(c)) {
                    emit(1, +1, y, z0, z1, x0, x1, a);
                } else {
                    emit(1, -1, y, z0, z1, x0, x1, c);
                }
            }
        }
    }

    // A face perpendicular to axis at position p spanning [u0, u1] x [v0, v1] of the two
    // following axes in cyclic order (x: y, z; y: z, x; z: x, y).
    void emit(int axis, int direction, float p, float u0, float u1, float v0, float v1, uint32_t colour) {
        VoxelFace face;
        face.axis = axis;
        face.direction = direction;
        face.colour = colour;
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int c = 0; c < 4; ++c) {
            // Counter-clockwise about +axis; reversed for a face that looks the other way.
            int from = direction > 0 ? c : (4 - c) % 4;
            face.corners[c][axis] = p;
            face.corners[c][u] = uv[from][0];
            face.corners[c][v] = uv[from][1];
        }
        face.normal[0] = face.normal[1] = face.normal[2] = 0.0f;
        face.normal[axis] = static_cast<float>(direction);
        if (conformal_) bend(face);
        visitor_.face(face);
    }

    // Places the corners' heights on the conformal layers; a z face takes the normal of
    // its bent quad.
    void bend(VoxelFace& face) const {
        for (auto& corner : face.corners) {
            corner[2] = cache_.conformBase(corner[0], corner[1]) + corner[2] * cache_.conformSpacing(corner[0], corner[1]);
        }
        if (face.axis != 2) return;
        // Heights at (x0, y0), (x1, y0), (x1, y1), (x0, y1), whatever the winding.
        float xLow = std::min({face.corners[0][0], face.corners[1][0], face.corners[2][0]});
        float yLow = std::min({face.corners[0][1], face.corners[1][1], face.corners[2][1]});
        float z00 = 0, z10 = 0, z11 = 0, z01 = 0, xHigh = xLow, yHigh = yLow;
        for (const auto& corner : face.corners) {
            bool highX = corner[0] > xLow, highY = corner[1] > yLow;
            if (highX) xHigh = corner[0];
            if (highY) yHigh = corner[1];
            (highX ? (highY ? z11 : z10) : (highY ? z01 : z00)) = corner[2];
        }
        float dx = xHigh - xLow, dy = yHigh - yLow;
        face.normal[0] = (z00 + z01 - z10 - z11) / dx * face.direction;
        face.normal[1] = (z00 + z10 - z01 - z11) / dy * face.direction;
        face.normal[2] = 2.0f * face.direction;
    }

    const VoxelUint8& cache_;
    const uint32_t* table_;
    const CutBox& box_;
    Visitor& visitor_;
    bool conformal_;
    int32_t rows_ = 0, columns_ = 0;
};

// Walks the cut box: whole without a cut corner; the three boxes around the corner with
// mode 1; with mode 0 those three through every non-null colour made opaque, and the
// corner octant through the table itself.
template <class Visitor>
void walkCutBox(const VoxelUint8& cache, const Lut& lut, const CutBox& box, Visitor& visitor) {
    CutBox pieces[3], corner;
    if (box.split(pieces[0], pieces[1], pieces[2], corner) != 0) {
        BoxWalker<Visitor>(cache, lutEntries(lut), box, visitor).walk();
        return;
    }
    if (box.mode == 1) {
        for (const CutBox& piece : pieces) BoxWalker<Visitor>(cache, lutEntries(lut), piece, visitor).walk();
        return;
    }
    Lut opaque(lut);
    opaque.resetBounds();
    for (const CutBox& piece : pieces) BoxWalker<Visitor>(cache, lutEntries(opaque), piece, visitor).walk();
    BoxWalker<Visitor>(cache, lutEntries(lut), corner, visitor).walk();
}

// ---- What is done with each face --------------------------------------------------------

struct CallbackVisitor {
    const std::function<void(const VoxelFace&)>& visit;
    void beginBatch() {}
    void endBatch() {}
    void face(const VoxelFace& f) { visit(f); }
};

struct DrawVisitor {
    bool open = false;
    void beginBatch() { open = false; }
    void endBatch() {
        if (open) glEnd();
        open = false;
    }
    void face(const VoxelFace& f) {
        if (!open) glBegin(GL_QUADS);
        open = true;
        glColor4ub(static_cast<GLubyte>(f.colour), static_cast<GLubyte>(f.colour >> 8),
                   static_cast<GLubyte>(f.colour >> 16), static_cast<GLubyte>(f.colour >> 24));
        glNormal3fv(f.normal);
        for (const auto& corner : f.corners) glVertex3fv(corner);
    }
};

struct VolumeVisitor {
    double total = 0.0;
    double row = 0.0;
    void beginBatch() { row = 0.0; }
    void endBatch() { total += row; }
    void face(const VoxelFace& f) {
        if (f.axis != 2) return;
        double xLow = f.corners[0][0], xHigh = xLow, yLow = f.corners[0][1], yHigh = yLow, height = 0.0;
        for (const auto& corner : f.corners) {
            xLow = std::min<double>(xLow, corner[0]), xHigh = std::max<double>(xHigh, corner[0]);
            yLow = std::min<double>(yLow, corner[1]), yHigh = std::max<double>(yHigh, corner[1]);
            height += corner[2];
        }
        row += f.direction * (xHigh - xLow) * (yHigh - yLow) * (height / 4.0);
    }
};

struct PickVisitor {
    const float* origin;
    const float* direction;
    double nearest = HUGE_VAL;
    void beginBatch() {}
    void endBatch() {}
    void face(const VoxelFace& f) { nearest = std::min(nearest, rayQuadHit(f.corners, origin, direction)); }
};

}  // namespace

// ---- Entry points -------------------------------------------------------------------------

void visitVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box,
                     const std::function<void(const VoxelFace&)>& visit) {
    CallbackVisitor visitor{visit};
    walkCutBox(cache, lut, box, visitor);
}

int drawVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box) {
    DrawVisitor visitor;
    walkCutBox(cache, lut, box, visitor);
    return 0;
}

double measureVoxelVolume(const VoxelUint8& cache, const Lut& lut, const CutBox& box) {
    VolumeVisitor visitor;
    walkCutBox(cache, lut, box, visitor);
    return visitor.total;
}

double pickVoxelFaces(const VoxelUint8& cache, const Lut& lut, const CutBox& box, const float origin[3],
                      const float direction[3]) {
    PickVisitor visitor{origin, direction};
    walkCutBox(cache, lut, box, visitor);
    return visitor.nearest;
}

// ---- Ray and polygon ----------------------------------------------------------------------

double rayPolygonHit(const float (*corners)[3], int count, const float origin[3], const float direction[3]) {
    if (count < 3) return HUGE_VAL;
    double n[3] = {0, 0, 0}, m[3] = {0, 0, 0}, longest = 0.0;
    for (int a = 0; a < count; ++a) {
        const float* p = corners[a];
        const float* q = corners[(a + 1) % count];
        n[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
        n[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
        n[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
        for (int c = 0; c < 3; ++c) m[c] += p[c];
        double e[3] = {static_cast<double>(q[0]) - p[0], static_cast<double>(q[1]) - p[1],
                       static_cast<double>(q[2]) - p[2]};
        longest = std::max(longest, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    }
    for (double& c : m) c /= count;
    double nd = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || nd == 0.0 || !std::isfinite(nd)) return HUGE_VAL;
    double t = (n[0] * (m[0] - origin[0]) + n[1] * (m[1] - origin[1]) + n[2] * (m[2] - origin[2])) / nd;
    if (!(t >= 0.0) || !std::isfinite(t)) return HUGE_VAL;
    double hit[3];
    for (int c = 0; c < 3; ++c) hit[c] = origin[c] + t * direction[c];
    // Inside when the hit lies on the inner side of every edge, seen along the normal; the
    // edges themselves count, within a tolerance of the polygon's size.
    double tolerance = 1e-7 * length * longest * longest;
    bool anyBelow = false;
    for (int a = 0; a < count; ++a) {
        const float* p = corners[a];
        const float* q = corners[(a + 1) % count];
        double e[3] = {static_cast<double>(q[0]) - p[0], static_cast<double>(q[1]) - p[1],
                       static_cast<double>(q[2]) - p[2]};
        double h[3] = {hit[0] - p[0], hit[1] - p[1], hit[2] - p[2]};
        double cross[3] = {e[1] * h[2] - e[2] * h[1], e[2] * h[0] - e[0] * h[2], e[0] * h[1] - e[1] * h[0]};
        double side = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2];
        if (side < -tolerance) anyBelow = true;
    }
    return anyBelow ? HUGE_VAL : t;
}

double rayQuadHit(const float corners[4][3], const float origin[3], const float direction[3]) {
    return rayPolygonHit(corners, 4, origin, direction);
}
