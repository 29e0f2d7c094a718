// The triangle visitor and the enclosed volume.
#include "model/triangle_visitor.h"

#include <cmath>
#include <cstring>

#include "model/face_draw.h"
#include "model/index_range.h"
#include "model/topology.h"

namespace {

// Both helpers yield values on one scale of 0, 16, 32 or 48, so visitCheck can compare them: side
// bits 0x80 shifted right by 2 give 0x20, the same as level bits 0x20. A null volume counts as
// level 0.
inline uint32_t levelOf(const Vol* volume) { return volume ? volume->flags & kVolLevelMask : 0; }
inline uint32_t sideLevelOf(const Vol* volume) { return volume ? (volume->flags & kVolSideMask) >> 2 : 0; }

// Leaves the surface swapped or unswapped for the requested side even when it answers false. The
// swap comes first because it exchanges the halves of a general surface's volume pair, so the low
// half read afterwards names the volume on the drawn side.
bool visitCheck(Face* model, Surf* surface, int side) {
    if (side == 1)
        SurfSwapSides(surface);
    else
        SurfUnswapSides(surface);
    const uint32_t lowIndex = surface->volumePair & 0xFFFF, highIndex = surface->volumePair >> 16;
    const Vol* low = FaceVolumeAt(model, lowIndex);
    const Vol* high = FaceVolumeAt(model, highIndex);
    if (surface->vertices.layout.flags & kSurfTwoSided) {
        if ((lowIndex == 1 || highIndex == 1) && side == 1) return false;
    } else {
        const bool lowShown = lowIndex == 1 || (low && (low->flags & kVolDrawingFlags));
        // The far volume's level must lie below the near volume's side level: 0x10 against side
        // bits 0x80 (0x20) passes, 0x20 against 0x20 does not. A null near volume has side level 0
        // and so never passes, even as number 1.
        if (!lowShown || !(levelOf(high) < sideLevelOf(low))) return false;
    }
    if (!SurfInRange(surface, &model->indexBox)) return false;
    SurfSetUseCount(surface, 15);
    return true;
}

struct VolumeSums {
    double s1 = 0.0, s2 = 0.0;
};

// Adds the signed prisms between the triangle and the planes z = -1 and z = 1. Here d is twice the
// signed area in x and y, so each sum holds six times a volume. For a unit cube from z = 0 to 1
// with outward winding, the top adds 12 to s1 and 0 to s2, the bottom -6 and 6, and both sums end
// at 6.
int prismCallback(Face*, Surf* surface, Vol*, char*, const uint32_t* vertices, const uint16_t*, void* user) {
    if (surface->vertices.layout.flags & kSurfTwoSided) return 0;
    VolumeSums* sums = static_cast<VolumeSums*>(user);
    double x[3], y[3], z[3];
    for (int c = 0; c < 3; ++c) {
        const float* p = VrtxPoint(VrtxRecord(&surface->vertices, vertices[c]));
        x[c] = p[0];
        y[c] = p[1];
        z[c] = p[2];
    }
    const double d = (y[0] + y[1]) * (x[0] - x[1]) + (y[1] + y[2]) * (x[1] - x[2]) + (y[2] + y[0]) * (x[2] - x[0]);
    sums->s1 += d * ((z[0] + 1) + (z[1] + 1) + (z[2] + 1));
    sums->s2 -= d * ((1 - z[0]) + (1 - z[1]) + (1 - z[2]));
    return 0;
}

}  // namespace

// For a quad the strip visits corners 0, 1, 3, 2 and yields (0,1,3) and (2,3,1). With flipped set
// it visits 0, 3, 1, 2 and yields (0,3,1) and (2,1,3), which runs against the stored ring.
int PolyStripTriangles(char* poly, const SurfLayout* layout, bool flipped, Node** out) {
    // Zig-zag as the fill strips: corner 0, its neighbour, then one further on each side.
    Node* nodes = PolyNodes(poly, layout);
    Node* strip[3];
    int count = 0;
    Node* pCursor = nodes;
    Node* qCursor = nodes;
    int turn = flipped ? 1 : 0;
    strip[count++] = nodes;
    int triangle = 0;
    for (;;) {
        Node* added;
        if (turn == 1) {
            pCursor = NodePrevCorner(pCursor);
            // The two cursors walk towards each other, so stepping onto the other one means that
            // every corner has been used. The test precedes the store, which keeps that corner
            // from being added twice.
            if (pCursor == qCursor) break;
            added = pCursor;
            turn = 0;
        } else {
            qCursor = NodeNextCorner(qCursor);
            if (qCursor == pCursor) break;
            added = qCursor;
            turn = 1;
        }
        if (count < 3) {
            strip[count++] = added;
        } else {
            // Only the last three corners are kept; each further corner forms a triangle with the
            // two before it.
            strip[0] = strip[1];
            strip[1] = strip[2];
            strip[2] = added;
        }
        if (count < 3) continue;
        // Even triangles keep the strip order, odd ones are reversed, so every triangle
        // keeps the polygon's winding.
        Node** corners = out + 3 * triangle;
        if (triangle % 2 == 0) {
            corners[0] = strip[0], corners[1] = strip[1], corners[2] = strip[2];
        } else {
            corners[0] = strip[2], corners[1] = strip[1], corners[2] = strip[0];
        }
        ++triangle;
    }
    return triangle;
}

int FaceVisitVolumes(Face* model, Surf* surface, FaceTriangleFn callback, void* user) {
    if (!model || !model->tree || !callback) return 0;
    FaceRefreshMarks(model, kFirstPassAdmit, kFirstPassExclude);
    return VolTreeVisitPolys(model, surface, model->tree, callback, user);
}

// Second lists come first, so a surface is left in the side and orientation of its last visit. A
// volume that fails the flag test is skipped together with its whole subtree, whatever flags its
// children have.
int VolTreeVisitPolys(Face* model, Surf* surface, Vol* volume, FaceTriangleFn callback, void* user) {
    for (; volume; volume = volume->next) {
        if (!(volume->flags & kVolDrawingFlags) || !(volume->flags & kVolSideMask)) continue;
        for (int i = 0; i < volume->secondCount; ++i) {
            Surf* listed = volume->secondList[i];
            if (!listed || (surface && listed != surface)) continue;
            if (int result = SurfVisitTriangles(model, listed, callback, user, 1)) return result;
        }
        for (int i = 0; i < volume->firstCount; ++i) {
            Surf* listed = volume->firstList[i];
            if (!listed || (surface && listed != surface)) continue;
            if (int result = SurfVisitTriangles(model, listed, callback, user, 0)) return result;
        }
        if (volume->child)
            if (int result = VolTreeVisitPolys(model, surface, volume->child, callback, user)) return result;
    }
    return 0;
}

int SurfVisitTriangles(Face* model, Surf* surface, FaceTriangleFn callback, void* user, int side) {
    if (!visitCheck(model, surface, side)) return 0;
    if (SurfLoadForMode(model, surface, kVolSmooth) != 0) return 0;
    // This follows the load because flipping negates normals and exchanges polygon pairs in the
    // surface's data. The winding passed to the callback depends on it through the flipped flag
    // below.
    if (side == 1)
        SurfSetFlipped(surface);
    else
        SurfClearFlipped(surface);
    SurfUpdateClip(surface, &model->indexBox);

    const SurfLayout* layout = &surface->vertices.layout;
    const bool pairs = (layout->flags & kSurfPolyPair) != 0;
    const bool plane = (layout->flags & kSurfLatticeMask) != 0;
    const bool flipped = (surface->state & kSurfStateFlipped) != 0;
    const char* base = surface->vertices.data;
    const uint32_t vertexLength = layout->vertexLength;
    Vol* zero = FaceVolumeAt(model, 0);
    char* poly = surface->polygons;
    for (int32_t p = 0; p < surface->polygonCount; ++p, poly = PolyNext(poly, layout)) {
        const uint8_t classByte = static_cast<uint8_t>(poly[0]);
        if (!(classByte & kClipMask)) continue;
        uint32_t pair = surface->volumePair;
        // The pair is copied bytewise because the polygon record is a plain char buffer with no
        // promised alignment.
        if (pairs) std::memcpy(&pair, poly + layout->polyPairOffset, sizeof pair);
        Vol* low = FaceVolumeAt(model, pair & 0xFFFF);
        Vol* other = plane ? zero : FaceVolumeAt(model, pair >> 16);
        const int g = static_cast<int>(levelOf(low)) - static_cast<int>(levelOf(other));
        if (g < 16) continue;
        // With levels 48 and 16, g is 32, so the polygon passes only if its class byte carries
        // 0x20. A result of 48 is dropped, as is any polygon whose near level is not at least 16
        // above the far one.
        const int shown = (classByte & kClipMask) & g;
        if (shown != 16 && shown != 32) continue;

        // Room for the largest polygon: 256 corners make 254 triangles, or 762 node pointers.
        Node* corners[3 * kPolyStripMaxTriangles];
        const int triangles = PolyStripTriangles(poly, layout, flipped, corners);
        for (int t = 0; t < triangles; ++t) {
            uint32_t vertices[3];
            uint16_t edges[3];
            for (int c = 0; c < 3; ++c) {
                // Records lie back to back, so the byte distance gives the position: 72 bytes at a
                // record length of 24 is vertex 3.
                vertices[c] = static_cast<uint32_t>((corners[3 * t + c]->vertex - base) / vertexLength);
                // The code belongs to the polygon's corner, so a triangle side that cuts across
                // the polygon has no code of its own.
                edges[c] = corners[3 * t + c]->edge;
            }
            if (int result = callback(model, surface, low, poly, vertices, edges, user)) return result;
        }
    }
    return 0;
}

double FaceCalVolume(Face* model) {
    VolumeSums sums;
    FaceVisitVolumes(model, nullptr, prismCallback, &sums);
    // On a closed boundary the projected areas cancel and the sums agree; 1 percent is allowed for
    // rounding. A lone top face of the unit cube gives 12 and 0 and fails. Equal negative sums,
    // from inward winding, fail too, while two zero sums pass and give volume 0.
    if (1.01 * sums.s1 < sums.s2 || sums.s1 > 1.01 * sums.s2) return -1.0;
    const double* t = model->transform;
    const double determinant = t[0] * (t[5] * t[10] - t[6] * t[9]) - t[1] * (t[4] * t[10] - t[6] * t[8]) +
                               t[2] * (t[4] * t[9] - t[5] * t[8]);
    // Averaging the sums and dividing by six gives the model volume, (6 + 6) / 12 = 1 for the unit
    // cube. The absolute value keeps a mirroring transform from turning it negative.
    return (sums.s1 + sums.s2) / 12.0 * std::fabs(determinant);
}
