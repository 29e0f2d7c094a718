// Index range, cut octant and the clip classes of polygons.
#include "model/index_range.h"

#include <GL/gl.h>

#include <vector>

#include "model/face_draw.h"

namespace {

// Values are narrowed to 16 bits before the comparison, so it is made on what would really be
// stored. The result tells the setters whether to advance the stamp; setting the same triple again
// costs no reclassification.
bool setTriple(int16_t* target, int i, int j, int k) {
    const int16_t values[3] = {static_cast<int16_t>(i), static_cast<int16_t>(j), static_cast<int16_t>(k)};
    bool changed = false;
    for (int a = 0; a < 3; ++a) {
        if (target[a] != values[a]) {
            target[a] = values[a];
            changed = true;
        }
    }
    return changed;
}

// The mask 0xC7 clears bits 3 to 5, so bit 3 is dropped along with the two clip bits. A class byte
// of 0xFF given kClipInside becomes 0xE7.
inline uint8_t withClip(uint8_t classByte, uint8_t clip) {
    return static_cast<uint8_t>((classByte & 0xC7) | clip);
}

uint8_t cellClassGeneral(int test) { return test == 0 ? kClipHidden : test == 1 ? kClipInside : kClipOutside; }

// u is the neighbour's test result plus 4 times that of the walked cell. A polygon shows only
// where the two sides differ: 4 and 8 have the neighbour out of range, and 9 has the walked cell
// outside the cut and the neighbour inside it. Two cells of the same kind, 5 or 10, give hidden.
uint8_t cellClassPlane(int u) {
    switch (u) {
    case 4: return kClipInside;
    case 8: return kClipOutside;
    case 9: return kClipCutFace;
    default: return kClipHidden;
    }
}

// A zero lattice field gives -1, which the callers take as a general surface; a field of 1 gives
// axis 0.
int latticeAxis(const Surf* surface) { return ((surface->vertices.layout.flags & kSurfLatticeMask) >> 2) - 1; }

}  // namespace

// With -1 and -2 no cell can pass the cut test, so FaceIndexBoxTest gives 2 for each cell in the
// range. The flag takes effect once FaceSetClipMode makes the box valid again: FaceGetCutOctant
// then reads the octant from the box instead of the eye point.
void FaceResetClip(Face* model) {
    model->flags |= kFaceClipReset;
    for (int a = 0; a < 3; ++a) {
        model->indexBox.cutMin[a] = -1;
        model->indexBox.cutMax[a] = -2;
    }
}

void FaceSetClipMin(Face* model, int i, int j, int k) {
    if (setTriple(model->indexBox.rangeMin, i, j, k)) model->indexBox.stamp += 1;
}

void FaceSetClipMax(Face* model, int i, int j, int k) {
    if (setTriple(model->indexBox.rangeMax, i, j, k)) model->indexBox.stamp += 1;
}

void FaceSetClipMode(Face* model, int i, int j, int k, int octant) {
    // This must come before the box is rewritten, since the octant may be read from the old cut
    // box.
    if (octant < 0) octant = FaceGetCutOctant(model);
    const int cut[3] = {i, j, k};
    const int sizes[3] = {model->ni, model->nj, model->nk};
    int low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        // With sizes 10, 8, 6, cut cell (4, 3, 2) and octant 5, the box is i 4 to 10, j -1 to 2, k
        // 2 to 6. With octant 4, i becomes -1 to 3 and k ends at 5.
        if (octant & (1 << a)) {
            low[a] = cut[a];
            // The i axis always reaches ni; j and k reach their count only with bit 0 set.
            high[a] = (a == 0 || (octant & 1)) ? sizes[a] : sizes[a] - 1;
        } else {
            // The -1 also marks the low side: FaceGetCutOctant recovers the octant by testing each
            // minimum against it.
            low[a] = -1;
            high[a] = cut[a] - 1;
        }
    }
    FaceIndexBox* box = &model->indexBox;
    bool changed = setTriple(box->cutMin, low[0], low[1], low[2]);
    // The call stands left of the || so that it runs every time; the other way round, a changed
    // minimum would leave the new maximum unstored.
    changed = setTriple(box->cutMax, high[0], high[1], high[2]) || changed;
    if (changed) box->stamp += 1;
}

bool FaceCutBoxValid(const FaceIndexBox* box) {
    for (int a = 0; a < 3; ++a)
        if (box->cutMax[a] < box->cutMin[a]) return false;
    return true;
}

int FaceGetCutOctant(Face* model) {
    const FaceIndexBox* box = &model->indexBox;
    if ((model->flags & kFaceClipReset) && FaceCutBoxValid(box)) {
        int octant = 0;
        if (box->cutMin[0] != -1) octant |= 1;
        if (box->cutMin[1] != -1) octant |= 2;
        if (box->cutMin[2] != -1) octant |= 4;
        return octant;
    }
    // The transform is applied on a pushed matrix and popped again, so the caller's modelview
    // matrix is kept, but the matrix mode stays GL_MODELVIEW. An eye coordinate of exactly 0
    // counts as the low side.
    float eye[3];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    FaceApplyTransform(model);
    FaceEyePoint(eye);
    glPopMatrix();
    return (eye[0] > 0 ? 1 : 0) | (eye[1] > 0 ? 2 : 0) | (eye[2] > 0 ? 4 : 0);
}

// Both boxes include their end values. The range is tested first, so a cell in the cut box but out
// of range gives 0, not 1.
int FaceIndexBoxTest(const FaceIndexBox* box, int i, int j, int k) {
    const int cell[3] = {i, j, k};
    for (int a = 0; a < 3; ++a)
        if (cell[a] < box->rangeMin[a] || cell[a] > box->rangeMax[a]) return 0;
    for (int a = 0; a < 3; ++a)
        if (cell[a] < box->cutMin[a] || cell[a] > box->cutMax[a]) return 2;
    return 1;
}

int SurfUpdateClip(Surf* surface, const FaceIndexBox* box) {
    if (surface->clipStamp == box->stamp) return 0;
    surface->state &= ~kSurfStateParity;
    // The stamp is recorded before the early returns, so a surface without polygons is not looked
    // at again until the next change.
    surface->clipStamp = box->stamp;
    if (!surface->polygons || surface->polygonCount <= 0) return 1;

    const SurfLayout* layout = &surface->vertices.layout;
    const int axis = latticeAxis(surface);
    const int16_t* ib = surface->indexBox;
    const bool hasList = surface->cells && surface->cellWordCount > 0;

    // Default class: none for polygons the cell list does not hand out; a general surface
    // without a list takes the class of its index box as a whole.
    uint8_t fallback = kClipHidden;
    // The whole surface counts as inside only if its index box lies entirely in the cut box; a
    // partial overlap makes it outside. A surface beyond the range stays hidden.
    if (!hasList && axis < 0 && SurfInRange(surface, box)) {
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a)
            inside = ib[a] >= box->cutMin[a] && ib[3 + a] <= box->cutMax[a] && ib[3 + a] >= ib[a];
        fallback = inside ? kClipInside : kClipOutside;
    }
    // Polygons are reached one after another through PolyNext, so their addresses are collected
    // here for the cell walk to index. The same pass gives each one the fallback class, which the
    // walk then overrides.
    std::vector<char*> polys;
    polys.reserve(static_cast<size_t>(surface->polygonCount));
    char* poly = surface->polygons;
    for (int32_t p = 0; p < surface->polygonCount; ++p) {
        polys.push_back(poly);
        *reinterpret_cast<uint8_t*>(poly) = withClip(static_cast<uint8_t>(*poly), fallback);
        poly = PolyNext(poly, layout);
    }
    if (!hasList) return 1;

    // Cells of the index box, i outermost, then j, then k innermost.
    int64_t extent[3];
    // Both ends of the index box count, hence the + 1. The 64-bit type keeps the product of three
    // 16-bit extents from overflowing.
    for (int a = 0; a < 3; ++a) extent[a] = static_cast<int64_t>(ib[3 + a]) - ib[a] + 1;
    if (extent[0] <= 0 || extent[1] <= 0 || extent[2] <= 0) return 1;
    const int64_t cellTotal = extent[0] * extent[1] * extent[2];
    int offset[3] = {0, 0, 0};
    // A plane lies between two cells, the one at its own index and the one before it along the
    // axis.
    if (axis >= 0) offset[axis] = -1;
    const bool swapped = (surface->state & kSurfStateSwapped) != 0;

    int64_t cell = 0;
    size_t next = 0;
    for (int32_t w = 0; w < surface->cellWordCount && cell < cellTotal && next < polys.size(); ++w) {
        // A negative entry skips that many cells; any other entry is the number of polygons of the
        // current cell. The list -3, 2, 1 skips cells 0 to 2, gives polygons 0 and 1 to cell 3 and
        // polygon 2 to cell 4.
        int32_t entry = surface->cells[w];
        if (entry < 0) {
            cell += -static_cast<int64_t>(entry);
            continue;
        }
        // The running cell number is split back into indices. With extents 2, 3, 4, cell 18 is 1
        // step along i, 1 along j and 2 along k, since 18 = 12 + 4 + 2.
        const int i = ib[0] + static_cast<int>(cell / (extent[1] * extent[2]));
        const int j = ib[1] + static_cast<int>((cell / extent[2]) % extent[1]);
        const int k = ib[2] + static_cast<int>(cell % extent[2]);
        uint8_t clip;
        if (axis < 0) {
            clip = cellClassGeneral(FaceIndexBoxTest(box, i, j, k));
        } else {
            // On an unswapped surface the walked cell is the one at the plane's index and the
            // neighbour the one before it; swapping exchanges the two.
            int walked[3] = {i, j, k}, neighbour[3] = {i, j, k};
            if (swapped) {
                for (int a = 0; a < 3; ++a) walked[a] += offset[a];
            } else {
                for (int a = 0; a < 3; ++a) neighbour[a] += offset[a];
            }
            // Each test gives 0 to 2, so the factor 4 keeps the two results apart in one number.
            int u = FaceIndexBoxTest(box, neighbour[0], neighbour[1], neighbour[2]) +
                    4 * FaceIndexBoxTest(box, walked[0], walked[1], walked[2]);
            clip = cellClassPlane(u);
        }
        // The polygon index runs on from cell to cell, so polygons must be stored in the order of
        // the list.
        for (int32_t n = 0; n < entry && next < polys.size(); ++n, ++next) {
            uint8_t* classByte = reinterpret_cast<uint8_t*>(polys[next]);
            *classByte = withClip(*classByte, clip);
        }
        ++cell;
    }
    return 1;
}

bool SurfInRange(const Surf* surface, const FaceIndexBox* box) {
    const int16_t* ib = surface->indexBox;
    const int axis = latticeAxis(surface);
    if (axis < 0) {
        for (int a = 0; a < 3; ++a)
            if (ib[a] > box->rangeMax[a] || ib[3 + a] < box->rangeMin[a]) return false;
        return true;
    }
    // A plane surface is placed by its minimum index along its own axis; the other two axes are
    // not looked at here.
    const int p = ib[axis];
    const int rMin = box->rangeMin[axis], rMax = box->rangeMax[axis];
    const int cMin = box->cutMin[axis], cMax = box->cutMax[axis];
    const bool cutValid = FaceCutBoxValid(box);
    if (!(surface->state & kSurfStateSwapped)) {
        if (p == rMin) return true;
        // The cut must end inside the range, so that the cell before the plane is in the cut and
        // the one behind it is still shown. With range 0 to 9 and cut -1 to 3, planes 0 and 4 take
        // part.
        return cutValid && rMin <= cMax && cMax < rMax && p == cMax + 1;
    }
    // Here the walked cell is p - 1, so the end plane lies one past the range maximum. With range
    // 0 to 9 and cut 4 to 10, planes 10 and 4 take part.
    if (p == rMax + 1) return true;
    return cutValid && rMin < cMin && cMin <= rMax && p == cMin;
}
