// Isosurface extraction: the cell walk, its edge caches and face links, the visibility of
// the cut box, and the set of a renderer's surfaces with their caps.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "grid/cut_box.h"
#include "grid/grid_sv.h"
#include "grid/iso_surface.h"
#include "grid/lut.h"
#include "grid/ren3grd.h"

// ---- Edge vertex cache ------------------------------------------------------------------

EdgeVertexCache::EdgeVertexCache(IsoSurface& owner, int32_t nx, int32_t ny) : owner_(owner), nx_(nx), ny_(ny) {
    size_t n = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    for (int parity = 0; parity < 2; ++parity) {
        xEdges_[parity].assign(n, -1);
        yEdges_[parity].assign(n, -1);
    }
    zEdges_.assign(n, -1);
}

void EdgeVertexCache::resetLayer(int32_t z) {
    // Vertices are made in increasing order: what was made before now is forgotten by
    // taking only entries from here on, without clearing the arrays.
    layerStart_[(z + 1) & 1] = zStart_ = static_cast<int32_t>(owner_.vertices.count());
}

int32_t EdgeVertexCache::xEdgeVertex(int32_t layer, int32_t y, int32_t x, float fa, float fb) {
    int32_t& slot = xEdges_[layer & 1][static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
    if (slot < layerStart_[layer & 1]) {
        slot = owner_.addVertex(static_cast<float>(x) + fa / (fa - fb), static_cast<float>(y), static_cast<float>(layer));
    }
    return slot;
}

int32_t EdgeVertexCache::yEdgeVertex(int32_t layer, int32_t y, int32_t x, float fa, float fb) {
    int32_t& slot = yEdges_[layer & 1][static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
    if (slot < layerStart_[layer & 1]) {
        slot = owner_.addVertex(static_cast<float>(x), static_cast<float>(y) + fa / (fa - fb), static_cast<float>(layer));
    }
    return slot;
}

int32_t EdgeVertexCache::zEdgeVertex(int32_t z, int32_t y, int32_t x, float fa, float fb) {
    int32_t& slot = zEdges_[static_cast<size_t>(x) + static_cast<size_t>(y) * nx_];
    if (slot < zStart_) {
        slot = owner_.addVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) + fa / (fa - fb));
    }
    return slot;
}

void EdgeVertexCache::release() {
    for (int parity = 0; parity < 2; ++parity) {
        std::vector<int32_t>().swap(xEdges_[parity]);
        std::vector<int32_t>().swap(yEdges_[parity]);
    }
    std::vector<int32_t>().swap(zEdges_);
    (void)ny_;
}

// ---- Cell tables ------------------------------------------------------------------------

namespace {

// Corners of a cell are numbered dx + 2 dy + 4 dz. Its twelve edges: x edges 0-3 (dy, dz =
// 00, 10, 01, 11), y edges 4-7 (dx, dz), z edges 8-11 (dx, dy).
struct CellEdge {
    int low, high;  // corners
};
constexpr CellEdge kEdges[12] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                 {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

constexpr int edgeBetween(int a, int b) {
    int low = a < b ? a : b, high = a < b ? b : a, axisBit = high - low;
    // x edges: corners differ in bit 0; the others' bits (dy, dz) give the slot.
    return axisBit == 1 ? (low >> 1) : axisBit == 2 ? 4 + ((low & 1) | ((low >> 2) << 1)) : 8 + (low & 3);
}

// The six faces, each by its corners c0..c3.
constexpr int kFaces[6][4] = {
    {0, 2, 6, 4},  // x = 0: 000 010 011 001
    {1, 5, 7, 3},  // x = 1: 100 101 111 110
    {0, 4, 5, 1},  // y = 0: 000 001 101 100
    {2, 3, 7, 6},  // y = 1: 010 110 111 011
    {0, 1, 3, 2},  // z = 0: 000 100 110 010
    {4, 6, 7, 5},  // z = 1: 001 011 111 101
};

// Edges a ring may start from, in the order the walk tries them; every ring passes one.
constexpr int kRingStarts[8] = {edgeBetween(0, 1), edgeBetween(1, 5), edgeBetween(5, 7), edgeBetween(3, 7),
                                edgeBetween(2, 3), edgeBetween(2, 6), edgeBetween(4, 6), edgeBetween(0, 4)};

struct FaceLink {
    int8_t next;     // another link of the cell, or -1
    int32_t vertex;  // the crossing on the link's edge, or -1
};

}  // namespace

// ---- IsoSurface -------------------------------------------------------------------------

namespace {

// Doubles a record array before it fills up, so that a large extraction copies each record
// about once (the arrays' own growth step is smaller); a failure leaves it to that growth.
template <class Array>
void roomForOneMore(Array& array) {
    if (array.count() + 1 >= array.capacity()) array.grow(std::max<uint32_t>(array.capacity(), 4096));
}

}  // namespace

int32_t IsoSurface::addVertex(float x, float y, float z) {
    roomForOneMore(vertices);
    return static_cast<int32_t>(vertices.append(Vertex{x, y, z, 0.0f, 0.0f, 0.0f}));
}

namespace {

// The Newell normal of a triangle: twice its area times its unit normal.
template <class V>
void newellNormal(const V& p, const V& q, const V& r, float n[3]) {
    n[0] = (p.y - q.y) * (p.z + q.z) + (q.y - r.y) * (q.z + r.z) + (r.y - p.y) * (r.z + p.z);
    n[1] = (p.z - q.z) * (p.x + q.x) + (q.z - r.z) * (q.x + r.x) + (r.z - p.z) * (r.x + p.x);
    n[2] = (p.x - q.x) * (p.y + q.y) + (q.x - r.x) * (q.y + r.y) + (r.x - p.x) * (r.y + p.y);
}

}  // namespace

void IsoSurface::setTriangle(int32_t p, int32_t q, int32_t r) {
    roomForOneMore(polygons);
    uint32_t index = polygons.appendRecords(1);
    Triangle& triangle = polygons[index];
    triangle.flags = 0;
    triangle.vertex[0] = p, triangle.vertex[1] = q, triangle.vertex[2] = r;
    float n[3];
    newellNormal(vertices[static_cast<uint32_t>(p)], vertices[static_cast<uint32_t>(q)],
                 vertices[static_cast<uint32_t>(r)], n);
    for (int32_t v : {p, q, r}) {
        Vertex& vertex = vertices[static_cast<uint32_t>(v)];
        vertex.nx += n[0], vertex.ny += n[1], vertex.nz += n[2];
    }
}

namespace {

// Links the crossings of one face from its case (bit k: corner ck above the threshold).
// The surface gives the crossings' positions, which only the two diagonal cases read.
void linkFace(FaceLink* links, int faceCase, int e0, int e1, int e2, int e3, const IsoSurface* surface) {
    auto link = [&](int a, int b) { links[a].next = static_cast<int8_t>(b); };
    auto distance2 = [&](int a, int b) {
        const IsoSurface::Vertex& p = surface->vertices[static_cast<uint32_t>(links[a].vertex)];
        const IsoSurface::Vertex& q = surface->vertices[static_cast<uint32_t>(links[b].vertex)];
        float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        return dx * dx + dy * dy + dz * dz;
    };
    switch (faceCase) {
        case 1: link(e0, e3); break;
        case 2: link(e1, e0); break;
        case 3: link(e1, e3); break;
        case 4: link(e2, e1); break;
        case 5:
            // Positive corners on one diagonal: cut off apart unless that cut is long.
            if (2.0f * distance2(e0, e3) > distance2(e0, e1) + distance2(e2, e3)) {
                link(e0, e1), link(e2, e3);
            } else {
                link(e0, e3), link(e2, e1);
            }
            break;
        case 6: link(e2, e0); break;
        case 7: link(e2, e3); break;
        case 8: link(e3, e2); break;
        case 9: link(e0, e2); break;
        case 10:
            if (2.0f * distance2(e3, e2) > distance2(e3, e0) + distance2(e1, e2)) {
                link(e3, e0), link(e1, e2);
            } else {
                link(e3, e2), link(e1, e0);
            }
            break;
        case 11: link(e1, e2); break;
        case 12: link(e3, e1); break;
        case 13: link(e0, e1); break;
        case 14: link(e3, e0); break;
        default: break;  // 0 and 15: nothing crosses
    }
}

// Fans the ring of links from start into triangles and clears its links. Returns how many
// triangles it added. A ring has at most the cell's twelve crossings.
int emitRing(IsoSurface& surface, FaceLink* links, int start) {
    int32_t ring[12];
    int n = 0;
    int at = start;
    while (at >= 0 && n < 12) {
        ring[n++] = links[at].vertex;
        int next = links[at].next;
        links[at].next = -1;
        if (next == start) break;
        at = next;
    }
    for (int j = 0; j + 2 < n; ++j) surface.setTriangle(ring[0], ring[j + 1], ring[j + 2]);
    return std::max(n - 2, 0);
}

// The rings of every cell case whose faces need no choice (no face with its two positive
// corners on a diagonal), worked out once by the same linking: for each ring the crossed
// edges in the order emitRing visits them. Cells of the other cases are linked one by one.
struct CaseRings {
    bool ambiguous = false;
    int8_t ringCount = 0;
    int8_t ringLength[4] = {0, 0, 0, 0};
    int8_t edges[4][12] = {};
};

struct CaseTable {
    CaseRings cases[256];
    CaseTable() {
        for (int above = 1; above < 255; ++above) {
            CaseRings& rings = cases[above];
            FaceLink links[12];
            for (FaceLink& link : links) link.next = -1, link.vertex = 0;
            for (const int* face : kFaces) {
                int faceCase = 0;
                for (int k = 0; k < 4; ++k) faceCase |= ((above >> face[k]) & 1) << k;
                if (faceCase == 5 || faceCase == 10) rings.ambiguous = true;
                int e0 = edgeBetween(face[0], face[1]), e1 = edgeBetween(face[1], face[2]);
                int e2 = edgeBetween(face[2], face[3]), e3 = edgeBetween(face[3], face[0]);
                if (faceCase != 5 && faceCase != 10) linkFace(links, faceCase, e0, e1, e2, e3, nullptr);
            }
            if (rings.ambiguous) continue;
            for (int start : kRingStarts) {
                if (links[start].next < 0 || rings.ringCount >= 4) continue;
                int r = rings.ringCount++;
                int at = start;
                while (at >= 0 && rings.ringLength[r] < 12) {
                    rings.edges[r][rings.ringLength[r]++] = static_cast<int8_t>(at);
                    int next = links[at].next;
                    links[at].next = -1;
                    if (next == start) break;
                    at = next;
                }
            }
        }
    }
};

const CaseTable& caseTable() {
    static const CaseTable table;
    return table;
}

}  // namespace

int IsoSurface::extract(Ren3grd& renderer, float level) {
    drawArrays_.valid = false;
    // The blocks stay: a new threshold mostly needs as many records again.
    vertices.truncate(0);
    polygons.truncate(0);
    cellCounts.setCount(0);
    auto* floats = dynamic_cast<Grid32*>(renderer.values.get());
    const int32_t nx = renderer.nx, ny = renderer.ny, nz = renderer.nz;
    cellsX = std::max(nx - 1, 0), cellsY = std::max(ny - 1, 0), cellsZ = std::max(nz - 1, 0);
    cellCounts.append(0);
    const size_t plane = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    if (floats == nullptr || floats->values.size() != plane * static_cast<size_t>(std::max(nz, 0)) || nx < 2 ||
        ny < 2 || nz < 2) {
        cellCounts[cellCounts.count() - 1] = INT_MIN;
        return 0;
    }
    const float* values = floats->values.data();
    EdgeVertexCache cache(*this, nx, ny);
    // Corner offsets in the value array.
    const size_t offsets[8] = {0, 1, static_cast<size_t>(nx), static_cast<size_t>(nx) + 1, plane, plane + 1,
                               plane + static_cast<size_t>(nx), plane + static_cast<size_t>(nx) + 1};
    // Each node layer's sign test once: bit 0 above the threshold, bit 1 null.
    std::vector<uint8_t> codes[2] = {std::vector<uint8_t>(plane), std::vector<uint8_t>(plane)};
    auto classify = [&](int32_t z) {
        const float* layer = values + static_cast<size_t>(z) * plane;
        uint8_t* out = codes[z & 1].data();
        for (size_t i = 0; i < plane; ++i) {
            float v = layer[i];
            out[i] = v == kGridHuge ? 2 : static_cast<uint8_t>(v - level > 0.0f);
        }
    };
    classify(0);
    const uint32_t rowCells = static_cast<uint32_t>(nx - 1);
    const CaseTable& table = caseTable();
    for (int32_t z = 0; z + 1 < nz; ++z) {
        cache.resetLayer(z);
        classify(z + 1);
        const uint8_t* lower = codes[z & 1].data();
        const uint8_t* upper = codes[(z + 1) & 1].data();
        for (int32_t y = 0; y + 1 < ny; ++y) {
            const uint8_t* r00 = lower + static_cast<size_t>(y) * nx;
            const uint8_t* r01 = r00 + nx;
            const uint8_t* r10 = upper + static_cast<size_t>(y) * nx;
            const uint8_t* r11 = r10 + nx;
            // A row whose four node rows all lie on one side, without nulls, is empty.
            uint8_t any = 0, all = 1;
            for (int32_t x = 0; x < nx; ++x) {
                uint8_t c = r00[x] | r01[x] | r10[x] | r11[x];
                any |= c;
                all &= r00[x] & r01[x] & r10[x] & r11[x];
            }
            if (any == 0 || (all == 1 && !(any & 2))) {
                cellCounts[cellCounts.count() - 1] -= static_cast<int32_t>(rowCells);
                continue;
            }
            const float* row = values + static_cast<size_t>(z) * plane + static_cast<size_t>(y) * nx;
            for (int32_t x = 0; x + 1 < nx; ++x) {
                const uint8_t corner[8] = {r00[x], r00[x + 1], r01[x], r01[x + 1],
                                           r10[x], r10[x + 1], r11[x], r11[x + 1]};
                int above = 0, null = 0;
                for (int c = 0; c < 8; ++c) {
                    above |= (corner[c] & 1) << c;
                    null |= corner[c] & 2;
                }
                if (null || above == 0 || above == 0xFF) {
                    --cellCounts[cellCounts.count() - 1];
                    continue;
                }
                const float* node = row + x;
                float f[8];
                for (int c = 0; c < 8; ++c) f[c] = node[offsets[c]] - level;
                FaceLink links[12];
                for (int e = 0; e < 12; ++e) {
                    links[e].next = -1;
                    links[e].vertex = -1;
                    int a = kEdges[e].low, b = kEdges[e].high;
                    if (((above >> a) & 1) == ((above >> b) & 1)) continue;
                    int dx = a & 1, dy = (a >> 1) & 1, dz = a >> 2;
                    if (e < 4) {
                        links[e].vertex = cache.xEdgeVertex(z + dz, y + dy, x, f[a], f[b]);
                    } else if (e < 8) {
                        links[e].vertex = cache.yEdgeVertex(z + dz, y, x + dx, f[a], f[b]);
                    } else {
                        links[e].vertex = cache.zEdgeVertex(z, y + dy, x + dx, f[a], f[b]);
                    }
                }
                if (cellCounts[cellCounts.count() - 1] < 0) cellCounts.append(0);
                int32_t triangles = 0;
                const CaseRings& known = table.cases[above];
                if (!known.ambiguous) {
                    for (int r = 0; r < known.ringCount; ++r) {
                        const int8_t* ring = known.edges[r];
                        for (int j = 0; j + 2 < known.ringLength[r]; ++j) {
                            setTriangle(links[ring[0]].vertex, links[ring[j + 1]].vertex, links[ring[j + 2]].vertex);
                        }
                        triangles += known.ringLength[r] - 2;
                    }
                } else {
                    for (const int* face : kFaces) {
                        int faceCase = 0;
                        for (int k = 0; k < 4; ++k) faceCase |= ((above >> face[k]) & 1) << k;
                        linkFace(links, faceCase, edgeBetween(face[0], face[1]), edgeBetween(face[1], face[2]),
                                 edgeBetween(face[2], face[3]), edgeBetween(face[3], face[0]), this);
                    }
                    for (int start : kRingStarts) {
                        if (links[start].next >= 0) triangles += emitRing(*this, links, start);
                    }
                }
                cellCounts[cellCounts.count() - 1] += triangles;
                cellCounts.append(0);
            }
        }
    }
    cellCounts[cellCounts.count() - 1] = INT_MIN;
    cache.release();
    return 0;
}

int IsoSurface::applyConform(Ren3grd& renderer) {
    if (!renderer.isConformal()) return 0;
    drawArrays_.valid = false;
    for (uint32_t i = 0; i < vertices.count(); ++i) {
        Vertex& vertex = vertices[i];
        const double point[3] = {vertex.x, vertex.y, vertex.z};
        vertex.z = renderer.surfaceValue(point);
        vertex.nx = vertex.ny = vertex.nz = 0.0f;
    }
    for (uint32_t i = 0; i < polygons.count(); ++i) {
        const Triangle& triangle = polygons[i];
        if (triangle.flags & kTriangleHidden) continue;
        float n[3];
        newellNormal(vertices[static_cast<uint32_t>(triangle.vertex[0])],
                     vertices[static_cast<uint32_t>(triangle.vertex[1])],
                     vertices[static_cast<uint32_t>(triangle.vertex[2])], n);
        for (int32_t v : triangle.vertex) {
            Vertex& vertex = vertices[static_cast<uint32_t>(v)];
            vertex.nx += n[0], vertex.ny += n[1], vertex.nz += n[2];
        }
    }
    return 0;
}

int IsoSurface::update(Ren3grd& renderer, const CutBox& box, float level, bool aboveShown, uint32_t newColor) {
    flags |= kShown;
    if (aboveShown) {
        flags |= kAboveShown;
    } else {
        flags &= ~kAboveShown;
    }
    color = newColor;
    drawArrays_.valid = false;
    if (level != threshold) {
        extract(renderer, level);
        applyConform(renderer);
        threshold = level;
    }
    if (polygons.count() == 0) return 0;
    // The cells in walk order beside their run-length counts.
    int64_t skip = 0;
    uint32_t entry = 0, triangle = 0;
    const uint32_t entries = cellCounts.count(), triangles = polygons.count();
    for (int32_t z = 0; z < cellsZ; ++z) {
        for (int32_t y = 0; y < cellsY; ++y) {
            for (int32_t x = 0; x < cellsX; ++x) {
                if (++skip < 0) continue;
                if (entry >= entries) return 0;
                int32_t n = cellCounts[entry++];
                if (n < 0) {
                    skip = n;
                    continue;
                }
                bool visible = box.cellState(x, y, z) == kCellVisible;
                for (int32_t k = 0; k < n && triangle < triangles; ++k, ++triangle) {
                    Triangle& t = polygons[triangle];
                    t.flags = visible ? (t.flags & ~kTriangleHidden) : (t.flags | kTriangleHidden);
                }
            }
        }
    }
    return 0;
}

// ---- IsoSurfaceSet ----------------------------------------------------------------------

int IsoSurfaceSet::thresholdList(const Lut& lut, float minimum, float maximum, float t[4], uint8_t parity[3]) {
    t[0] = -HUGE_VALF;
    if (!(lut.lower < lut.upper)) {
        // A lower bound at or above the upper one (a level range typed crossed) leaves no
        // band to show, as the table's alpha has it: thresholds out of order would close
        // surfaces across the whole grid.
        t[1] = HUGE_VALF;
        parity[0] = 0;
        return 0;
    }
    parity[0] = lut.invert ? 0 : 1;
    int next = 1;
    if (minimum < lut.lower) {
        t[next++] = lut.lower;
        parity[0] = lut.invert ? 1 : 0;
    }
    if (maximum > lut.upper) t[next++] = lut.upper;
    t[next] = HUGE_VALF;
    for (int b = 1; b < next; ++b) parity[b] = parity[b - 1] ? 0 : 1;
    return next - 1;
}

int IsoSurfaceSet::build(Ren3grd& renderer, const Lut& lut, const CutBox& cutBox) {
    newStamp();
    if (renderer.applyIndicatorMask() != 0 || dynamic_cast<Grid32*>(renderer.values.get()) == nullptr) {
        clearSurfaces();
        boxCap.clear();
        cornerCap.clear();
        return 3;
    }
    float t[4];
    uint8_t parity[3];
    int e = thresholdList(lut, renderer.minValue(), renderer.maxValue(), t, parity);

    CutBox p, q, r, corner;
    bool cornerMode = cutBox.split(p, q, r, corner) == 0 && cutBox.mode == 0;
    if (e != surfaceCount) {
        surfaces.reset();
        surfaceCount = 0;
    }
    if (e > 0 && !surfaces) {
        surfaces.reset(new IsoSurface[static_cast<size_t>(e)]);
        surfaceCount = e;
    }
    for (int i = e - 1; i >= 0; --i) {
        IsoSurface& surface = surfaces[static_cast<size_t>(i)];
        if (parity[i] == parity[i + 1]) {
            surface.flags &= ~IsoSurface::kShown;
            continue;
        }
        uint32_t colour = lut[static_cast<uint32_t>(lut.indexOf(t[i + 1]))];
        surface.update(renderer, cornerMode ? corner : cutBox, t[i + 1], parity[i + 1] != 0, colour);
    }
    if (cornerMode) {
        cornerCap.build(renderer, corner);
        cornerCap.applyBands(lut, t, parity, e);
        for (int b = 0; b <= e; ++b) parity[b] = 1;
    } else {
        cornerCap.clear();
    }
    boxCap.build(renderer, cutBox);
    boxCap.applyBands(lut, t, parity, e);
    built_ = true;
    return 0;
}
