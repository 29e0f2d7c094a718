// Polygon surfaces: rings of edges over shared vertices.
#include "grid/polyhedral_surface.h"

#include "grid/geo_space.h"
#include "grid/lut.h"

// ---- Rings ----------------------------------------------------------------------------

uint32_t PolyhedralSurface::ArrayOfEdge::appendCycle(uint32_t n, int32_t polygon) {
    uint32_t first = appendRecords(n);
    for (uint32_t i = 0; i < n; ++i) {
        Edge& edge = (*this)[first + i];
        int32_t self = static_cast<int32_t>(first + i);
        edge.flags = 0;
        edge.band = 0;
        edge.vertex = kNone;
        edge.polygon = polygon;
        // The last record links back to the first: with first 10 and n 3 the links run 10, 11, 12,
        // 10.
        edge.next = i + 1 < n ? self + 1 : static_cast<int32_t>(first);
        edge.partner = self;
    }
    return first;
}

int32_t PolyhedralSurface::edgePrev(int32_t edge) const {
    uint32_t count = edges.count();
    if (edge < 0 || static_cast<uint32_t>(edge) >= count) return kNone;
    // Edges store only their successor, so the predecessor is found by walking the ring forward
    // until a link returns to the start. An edge that is its own ring is its own predecessor.
    int32_t current = edge;
    // A ring has at most every edge of the surface.
    for (uint32_t steps = 0; steps < count; ++steps) {
        int32_t next = edges[static_cast<uint32_t>(current)].next;
        if (next == edge) return current;
        if (next < 0 || static_cast<uint32_t>(next) >= count) return kNone;
        current = next;
    }
    return kNone;
}

void PolyhedralSurface::clear() {
    polygons.clear();
    edges.clear();
    vertices.clear();
}

// ---- Vertices -------------------------------------------------------------------------

void PolyhedralSurface::colorVertices(const Lut& lut) {
    for (uint32_t i = 0; i < vertices.count(); ++i) {
        Vertex& vertex = vertices[i];
        // The color depends on the vertex's value, not its z, so conforming the vertices does not
        // call for recoloring.
        vertex.setColor(lut[static_cast<uint32_t>(lut.indexOf(vertex.value))]);
    }
}

int PolyhedralSurface::conformVertices(const GeoConform3d& geometry) {
    if (!geometry.isConformal()) return 0;
    for (uint32_t i = 0; i < vertices.count(); ++i) {
        Vertex& vertex = vertices[i];
        // The old z is part of the input, so a second call would start from heights already
        // converted. Normals computed earlier are not updated here.
        const double point[3] = {vertex.x, vertex.y, vertex.z};
        vertex.z = geometry.surfaceValue(point);
    }
    return 0;
}

// ---- Normals --------------------------------------------------------------------------

int PolyhedralSurface::computeNormals() {
    const uint32_t count = edges.count();
    if (count == 0) return 0;
    // The parity bit serves as the visited mark: an edge still matching this saved value has not
    // been walked. All edges must agree on entry; a pass over intact rings flips each one once, so
    // the next call needs no reset.
    const uint16_t reference = edges[0].flags & kEdgeParity;
    const uint32_t vertexTotal = vertices.count();
    auto vertexAt = [&](int32_t index) -> const Vertex* {
        return index >= 0 && static_cast<uint32_t>(index) < vertexTotal ? &vertices[static_cast<uint32_t>(index)]
                                                                        : nullptr;
    };
    for (uint32_t e = count; e-- > 0;) {
        Edge& start = edges[e];
        if ((start.flags & kEdgeParity) != reference) continue;
        if (start.flags & kEdgeHidden) {
            // A ring made up of hidden edges leaves its polygon's normal unchanged, but its bits
            // still flip to stay in step.
            start.flags ^= kEdgeParity;
            continue;
        }
        // Sums over the ring's edges, which also suits concave or slightly bent polygons. The
        // result is not normalized: its length is twice the area. The unit square (0,0), (1,0),
        // (1,1), (0,1) at z 0 gives nz = 2.
        double nx = 0, ny = 0, nz = 0;
        uint32_t current = e;
        // A ring has at most every edge; a broken one ends the walk where it leaves.
        for (uint32_t steps = 0; steps < count; ++steps) {
            Edge& edge = edges[current];
            edge.flags ^= kEdgeParity;
            int32_t next = edge.next;
            if (next < 0 || static_cast<uint32_t>(next) >= count) break;
            const Vertex* q = vertexAt(edge.vertex);
            const Vertex* s = vertexAt(edges[static_cast<uint32_t>(next)].vertex);
            if (q != nullptr && s != nullptr) {
                nx += (static_cast<double>(q->y) - s->y) * (static_cast<double>(q->z) + s->z);
                ny += (static_cast<double>(q->z) - s->z) * (static_cast<double>(q->x) + s->x);
                nz += (static_cast<double>(q->x) - s->x) * (static_cast<double>(q->y) + s->y);
            }
            // Tested after the sum so that the closing edge back to the start is counted.
            if (static_cast<uint32_t>(next) == e) break;
            current = static_cast<uint32_t>(next);
        }
        int32_t polygon = start.polygon;
        if (polygon >= 0 && static_cast<uint32_t>(polygon) < polygons.count()) {
            // Assigned, not accumulated: if several rings name one polygon, the last one walked
            // sets its normal.
            polygons[static_cast<uint32_t>(polygon)] =
                Polygon{static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
        }
    }
    return 0;
}
