// Isosurfaces and their caps on screen, the volume they enclose and the picks that meet
// them. The caps and the surfaces together bound the displayed region with normals that
// point out of it, which is what culling, the volume and the picks rely on.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/cut_box.h"
#include "grid/iso_surface.h"
#include "grid/lut.h"
#include "grid/voxel_faces.h"

// ---- Cap rings ----------------------------------------------------------------------------

namespace {

// Calls visit(first edge) for every shown ring of surface, walking the edges from the
// first to the last with the traversal marks: every mark flips once, a hidden edge alone.
template <class Visit>
void forEachShownRing(PolyhedralSurface& surface, const Visit& visit) {
    const uint32_t count = surface.edges.count();
    if (count == 0) return;
    // The mark of edge 0 stands for "not yet visited" in this walk, so the marks must agree on
    // entry. Once they have flipped, the next walk takes the opposite value as its reference and
    // needs no pass to reset them. A visit that started another walk on the same surface would
    // upset this.
    const uint16_t reference = surface.edges[0].flags & PolyhedralSurface::kEdgeParity;
    for (uint32_t e = 0; e < count; ++e) {
        PolyhedralSurface::Edge& start = surface.edges[e];
        if ((start.flags & PolyhedralSurface::kEdgeParity) != reference) continue;
        // The hidden flag is tested only on the edge where a ring would start, not on the edges
        // followed from it.
        if (start.flags & PolyhedralSurface::kEdgeHidden) {
            start.flags ^= PolyhedralSurface::kEdgeParity;
            continue;
        }
        uint32_t current = e;
        // The step limit ends the walk even if damaged links form a loop that never comes back to
        // e.
        for (uint32_t steps = 0; steps < count; ++steps) {
            PolyhedralSurface::Edge& edge = surface.edges[current];
            edge.flags ^= PolyhedralSurface::kEdgeParity;
            int32_t next = edge.next;
            if (next < 0 || static_cast<uint32_t>(next) >= count || static_cast<uint32_t>(next) == e) break;
            current = static_cast<uint32_t>(next);
        }
        // The visit comes after the ring's marks have flipped, so it may follow the links freely
        // but must leave the marks alone.
        visit(e);
    }
}

// The vertices of the ring from edge first, in ring order (at most every edge).
void ringVertices(const PolyhedralSurface& surface, uint32_t first, std::vector<const PolyhedralSurface::Vertex*>& out) {
    out.clear();
    const uint32_t count = surface.edges.count(), vertexCount = surface.vertices.count();
    uint32_t current = first;
    for (uint32_t steps = 0; steps < count; ++steps) {
        const PolyhedralSurface::Edge& edge = surface.edges[current];
        // An edge without a valid vertex is passed over, so a ring can yield fewer corners than it
        // has edges, even none.
        if (edge.vertex >= 0 && static_cast<uint32_t>(edge.vertex) < vertexCount) {
            out.push_back(&surface.vertices[static_cast<uint32_t>(edge.vertex)]);
        }
        int32_t next = edge.next;
        if (next < 0 || static_cast<uint32_t>(next) >= count || static_cast<uint32_t>(next) == first) break;
        current = static_cast<uint32_t>(next);
    }
}

// The z component of the Newell normal of triangle (p, q, r).
template <class V>
double newellZ(const V& p, const V& q, const V& r) {
    // The sum is twice the signed area of the triangle's projection on the xy plane, positive when
    // it runs counterclockwise seen from +z. For (0,0), (1,0), (0,1) the terms are 0, 1 and 0:
    // twice the area of one half.
    return (static_cast<double>(p.y) + q.y) * (static_cast<double>(p.x) - q.x) +
           (static_cast<double>(q.y) + r.y) * (static_cast<double>(q.x) - r.x) +
           (static_cast<double>(r.y) + p.y) * (static_cast<double>(r.x) - p.x);
}

// Six times the signed volume between the triangle and the plane z = 0: twice the projected area
// times three times the mean height. The triangle above at z = 1 gives 1 * 3 = 3, and 3 / 6 = 0.5.
// Callers divide by 6 once, after summing.
template <class V>
double zVolumeTerm(const V& p, const V& q, const V& r) {
    return newellZ(p, q, r) * (static_cast<double>(p.z) + q.z + r.z);
}

void colourOf(uint32_t packed) {
    // Red is in the lowest byte and alpha in the highest, taken out by shifts so that the
    // machine's byte order does not matter: 0x80FF0000 is blue with alpha 128.
    GLubyte rgba[4] = {static_cast<GLubyte>(packed & 0xFF), static_cast<GLubyte>((packed >> 8) & 0xFF),
                       static_cast<GLubyte>((packed >> 16) & 0xFF), static_cast<GLubyte>(packed >> 24)};
    glColor4ubv(rgba);
}

}  // namespace

int PolyhedralSurface::draw() {
    glShadeModel(GL_SMOOTH);
    std::vector<const Vertex*> ring;
    forEachShownRing(*this, [&](uint32_t first) {
        ringVertices(*this, first, ring);
        int32_t polygon = edges[first].polygon;
        // A ring without a valid polygon record is still drawn, with whichever normal was set
        // last.
        if (polygon >= 0 && static_cast<uint32_t>(polygon) < polygons.count()) {
            const Polygon& record = polygons[static_cast<uint32_t>(polygon)];
            glNormal3f(record.nx, record.ny, record.nz);
        }
        glBegin(GL_POLYGON);
        for (const Vertex* vertex : ring) {
            colourOf(vertex->color());
            glVertex3f(vertex->x, vertex->y, vertex->z);
        }
        glEnd();
    });
    return 0;
}

// Not const, because the walk flips the edges' marks. The result is this surface's signed share
// measured from z = 0, and is a volume in itself only if the surface is closed.
double PolyhedralSurface::enclosedVolume() {
    if (edges.count() == 0) return 0.0;
    double sum = 0.0;
    std::vector<const Vertex*> ring;
    forEachShownRing(*this, [&](uint32_t first) {
        ringVertices(*this, first, ring);
        // A fan from the first corner. Writing k + 1 < size() keeps the unsigned arithmetic from
        // wrapping, so rings of fewer than three corners add nothing.
        for (size_t k = 1; k + 1 < ring.size(); ++k) sum += zVolumeTerm(*ring[0], *ring[k], *ring[k + 1]);
    });
    return sum / 6.0;
}

double PolyhedralSurface::pick(const float origin[3], const float direction[3]) {
    double best = HUGE_VAL;
    std::vector<const Vertex*> ring;
    std::vector<float> corners;
    forEachShownRing(*this, [&](uint32_t first) {
        ringVertices(*this, first, ring);
        corners.clear();
        for (const Vertex* vertex : ring) corners.insert(corners.end(), {vertex->x, vertex->y, vertex->z});
        // The corners lie as consecutive x, y, z triples, which lets the flat array be read as
        // rows of three floats.
        double t = rayPolygonHit(reinterpret_cast<const float(*)[3]>(corners.data()), static_cast<int>(ring.size()),
                                 origin, direction);
        best = std::min(best, t);
    });
    return best;
}

// ---- Isosurfaces --------------------------------------------------------------------------

namespace {

// The triangle's vertices in drawing order: as stored with the band above shown, reversed
// otherwise, so that its front looks out of the displayed band.
template <class Surface>
void orderedVertices(const Surface& surface, const IsoSurface::Triangle& triangle, const IsoSurface::Vertex* out[3]) {
    bool above = (surface.flags & IsoSurface::kAboveShown) != 0;
    out[0] = &surface.vertices[static_cast<uint32_t>(triangle.vertex[0])];
    out[1] = &surface.vertices[static_cast<uint32_t>(triangle.vertex[above ? 1 : 2])];
    out[2] = &surface.vertices[static_cast<uint32_t>(triangle.vertex[above ? 2 : 1])];
}

}  // namespace

int IsoSurface::drawSmooth() { return drawTriangles(true); }

int IsoSurface::drawFlat() { return drawTriangles(false); }

int IsoSurface::drawTriangles(bool smooth) {
    if (!(flags & kShown) || polygons.count() == 0) return 0;
    const bool above = (flags & kAboveShown) != 0;
    // The arrays are kept between frames and rebuilt only when marked invalid or when the shading
    // or the shown side changes. A change to vertices or to hidden triangles must therefore clear
    // valid; the colour is not stored in them and can change freely.
    if (!drawArrays_.valid || drawArrays_.smooth != smooth || drawArrays_.above != above) {
        // Normal and position of every corner of the shown triangles, last to first.
        std::vector<float>& data = drawArrays_.data;
        data.clear();
        // Stored vertex normals suit the band above, so they are negated when the band below is
        // shown, in step with the reversed vertex order.
        const float sign = above ? 1.0f : -1.0f;
        for (uint32_t i = polygons.count(); i-- > 0;) {
            const Triangle& triangle = polygons[i];
            if (triangle.flags & kTriangleHidden) continue;
            const Vertex* v[3];
            orderedVertices(*this, triangle, v);
            float n[3] = {0.0f, 0.0f, 0.0f};
            // The flat normal is summed over the ordered vertices, so it already faces the right
            // way and takes no sign. Its length is twice the triangle's area, not one.
            if (!smooth) {
                double sum[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    const Vertex& p = *v[k];
                    const Vertex& q = *v[(k + 1) % 3];
                    sum[0] += (static_cast<double>(p.y) - q.y) * (static_cast<double>(p.z) + q.z);
                    sum[1] += (static_cast<double>(p.z) - q.z) * (static_cast<double>(p.x) + q.x);
                    sum[2] += (static_cast<double>(p.x) - q.x) * (static_cast<double>(p.y) + q.y);
                }
                for (int c = 0; c < 3; ++c) n[c] = static_cast<float>(sum[c]);
            }
            for (const Vertex* vertex : v) {
                if (smooth) n[0] = sign * vertex->nx, n[1] = sign * vertex->ny, n[2] = sign * vertex->nz;
                // Six floats per corner, normal before position, as GL_N3F_V3F expects.
                data.insert(data.end(), {n[0], n[1], n[2], vertex->x, vertex->y, vertex->z});
            }
        }
        drawArrays_.smooth = smooth;
        drawArrays_.above = above;
        drawArrays_.valid = true;
    }
    // Reached with empty data when every triangle is hidden; the empty result is cached too.
    if (drawArrays_.data.empty()) return 0;
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    colourOf(color);
    // glInterleavedArrays changes which client arrays are enabled and where they point; the push
    // and pop keep that from reaching later drawing.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glInterleavedArrays(GL_N3F_V3F, 0, drawArrays_.data.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(drawArrays_.data.size() / 6));
    glPopClientAttrib();
    return 0;
}

double IsoSurface::enclosedVolume() const {
    if (!(flags & kShown) || polygons.count() == 0) return 0.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < polygons.count(); ++i) {
        const Triangle& triangle = polygons[i];
        if (triangle.flags & kTriangleHidden) continue;
        sum += zVolumeTerm(vertices[static_cast<uint32_t>(triangle.vertex[0])],
                           vertices[static_cast<uint32_t>(triangle.vertex[1])],
                           vertices[static_cast<uint32_t>(triangle.vertex[2])]);
    }
    // The terms use the stored vertex order, which faces out of the region only with the band
    // above shown; for the band below, the sign is turned instead of reordering each triangle.
    return (flags & kAboveShown) ? sum / 6.0 : -sum / 6.0;
}

double IsoSurface::pick(const float origin[3], const float direction[3]) const {
    if (!(flags & kShown) || polygons.count() == 0) return HUGE_VAL;
    double best = HUGE_VAL;
    for (uint32_t i = 0; i < polygons.count(); ++i) {
        const Triangle& triangle = polygons[i];
        if (triangle.flags & kTriangleHidden) continue;
        float corners[3][3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = vertices[static_cast<uint32_t>(triangle.vertex[k])];
            corners[k][0] = v.x, corners[k][1] = v.y, corners[k][2] = v.z;
        }
        best = std::min(best, rayPolygonHit(corners, 3, origin, direction));
    }
    return best;
}

// ---- The set ------------------------------------------------------------------------------

int IsoSurfaceSet::draw(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox, bool smooth) {
    // Rebuilt when never built, or when the colour table or the cut box has changed since. A
    // failed build returns before any GL state is touched.
    if (!built_ || olderThan(lut) || stamp < cutBox.stamp) {
        if (build(renderer, lut, cutBox) != 0) return 3;
    }
    // Culling is on only for the caps and surfaces, and is left off afterwards whatever it was
    // before. The smooth choice affects the surfaces alone.
    glEnable(GL_CULL_FACE);
    boxCap.draw();
    cornerCap.draw();
    for (int32_t i = surfaceCount; i-- > 0;) {
        if (smooth) {
            surfaces[static_cast<size_t>(i)].drawSmooth();
        } else {
            surfaces[static_cast<size_t>(i)].drawFlat();
        }
    }
    glDisable(GL_CULL_FACE);
    return 0;
}

// Only the sum over the closed shell is free of the z = 0 reference. For a unit-square column from
// z = 2 to z = 5 the top gives +5, the bottom -2 and the sides 0, hence 3. This works on the
// meshes as last built, without the staleness test that draw makes.
double IsoSurfaceSet::enclosedVolume() {
    double volume = boxCap.enclosedVolume() + cornerCap.enclosedVolume();
    for (int32_t i = surfaceCount; i-- > 0;) volume += surfaces[static_cast<size_t>(i)].enclosedVolume();
    return volume;
}

// The nearest hit over caps and surfaces, or HUGE_VAL when nothing is shown; like the volume, it
// does not rebuild first.
double IsoSurfaceSet::pick(const float origin[3], const float direction[3]) {
    double best = std::min(boxCap.pick(origin, direction), cornerCap.pick(origin, direction));
    for (int32_t i = 0; i < surfaceCount; ++i) best = std::min(best, surfaces[static_cast<size_t>(i)].pick(origin, direction));
    return best;
}
