// Isosurface extraction: the cell walk, its edge caches and face links, the visibility of
// the cut box, and the set of a renderer's surfaces with their caps.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grid/cut_box.h"
#include "grid/grid_sv.h"
#include "grid/iso_crossing.h"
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
__attribute__((always_inline)) inline void newellNormal(const V& p, const V& q, const V& r, float n[3]) {
    n[0] = (p.y - q.y) * (p.z + q.z) + (q.y - r.y) * (q.z + r.z) + (r.y - p.y) * (r.z + p.z);
    n[1] = (p.z - q.z) * (p.x + q.x) + (q.z - r.z) * (q.x + r.x) + (r.z - p.z) * (r.x + p.x);
    n[2] = (p.x - q.x) * (p.y + q.y) + (q.x - r.x) * (q.y + r.y) + (r.x - p.x) * (r.y + p.y);
}

}  // namespace

void IsoSurface::setTriangle(int32_t p, int32_t q, int32_t r) {
    roomForOneMore(polygons);
    Triangle& triangle = polygons[polygons.appendRecords(1)];
    triangle.flags = 0;
    triangle.vertex[0] = p, triangle.vertex[1] = q, triangle.vertex[2] = r;
    Vertex& a = vertices[static_cast<uint32_t>(p)];
    Vertex& b = vertices[static_cast<uint32_t>(q)];
    Vertex& c = vertices[static_cast<uint32_t>(r)];
    float n[3];
    newellNormal(a, b, c, n);
    a.nx += n[0], a.ny += n[1], a.nz += n[2];
    b.nx += n[0], b.ny += n[1], b.nz += n[2];
    c.nx += n[0], c.ny += n[1], c.nz += n[2];
}

namespace {

// Links the crossings of one face from its case (bit k: corner ck above the threshold).
// When the two corners above lie on a diagonal, joined says whether the region above the
// threshold runs across the face between them; otherwise each is cut off on its own.
void linkFace(FaceLink* links, int faceCase, int e0, int e1, int e2, int e3, bool joined) {
    auto link = [&](int a, int b) { links[a].next = static_cast<int8_t>(b); };
    switch (faceCase) {
        case 1: link(e0, e3); break;
        case 2: link(e1, e0); break;
        case 3: link(e1, e3); break;
        case 4: link(e2, e1); break;
        case 5:
            if (joined) {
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
            if (joined) {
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

// Whether the region above the threshold runs across a face whose corners above lie on
// one diagonal (f are the corner values minus the threshold, in ring order c0..c3): by the
// value at the face's saddle, as the caps decide the faces of the cut box. It reads only
// the face's own values, so both cells that share the face decide it alike.
bool saddleJoins(int faceCase, float f0, float f1, float f2, float f3) {
    return faceCase == 5 ? isoSaddleJoins(f0, f1, f2, f3) : isoSaddleJoins(f1, f0, f3, f2);
}

// Bit f set for the faces f (index in kFaces) that hold edge e.
struct EdgeFaces {
    uint8_t mask[12] = {};
    constexpr EdgeFaces() {
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k) mask[edgeBetween(kFaces[f][k], kFaces[f][(k + 1) & 3])] |= 1 << f;
        }
    }
};
constexpr EdgeFaces kEdgeFaces;

// The rings of one cell's links, found from the start edges in their order; each ring
// lists its crossed edges in link order.
struct CellRings {
    int count = 0;
    int length[4] = {0, 0, 0, 0};
    int8_t edges[4][12];
    int8_t ringOf[12];
    // Faces both of whose pieces of surface belong to the ring.
    uint8_t doubledFaces[4] = {0, 0, 0, 0};
};

void findRings(const FaceLink* links, CellRings& rings) {
    std::fill(rings.ringOf, rings.ringOf + 12, static_cast<int8_t>(-1));
    for (int start : kRingStarts) {
        if (links[start].next < 0 || rings.ringOf[start] >= 0 || rings.count >= 4) continue;
        int r = rings.count++;
        for (int at = start; at >= 0 && rings.ringOf[at] < 0 && rings.length[r] < 12; at = links[at].next) {
            rings.ringOf[at] = static_cast<int8_t>(r);
            rings.edges[r][rings.length[r]++] = static_cast<int8_t>(at);
        }
    }
}

// Triangles for the rings of one cell. A fan from a ring's first crossing would run a
// diagonal across a face whose two pieces of surface the ring both holds, and the cell
// across that face may run the same diagonal: the edge would then bound four triangles.
// So each ring is fanned from its first crossing that lies on no such face, and a ring
// whose every crossing does (possible only where several faces of the cell are split) is fanned
// from a vertex of its own at the mean of its crossings. Returns the triangles added.
int emitRings(IsoSurface& surface, const FaceLink* links, CellRings& rings) {
    int triangles = 0;
    for (int r = 0; r < rings.count; ++r) {
        const int n = rings.length[r];
        const int8_t* ring = rings.edges[r];
        int start = 0;
        while (start < n && (kEdgeFaces.mask[ring[start]] & rings.doubledFaces[r]) != 0) ++start;
        if (start < n) {
            const int32_t apex = links[ring[start]].vertex;
            for (int j = 1; j + 1 < n; ++j) {
                surface.setTriangle(apex, links[ring[(start + j) % n]].vertex, links[ring[(start + j + 1) % n]].vertex);
            }
            triangles += n - 2;
            continue;
        }
        float centre[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < n; ++k) {
            const IsoSurface::Vertex& v = surface.vertices[static_cast<uint32_t>(links[ring[k]].vertex)];
            centre[0] += v.x, centre[1] += v.y, centre[2] += v.z;
        }
        const float scale = 1.0f / static_cast<float>(n);
        const int32_t apex = surface.addVertex(centre[0] * scale, centre[1] * scale, centre[2] * scale);
        for (int k = 0; k < n; ++k) {
            surface.setTriangle(apex, links[ring[k]].vertex, links[ring[(k + 1) % n]].vertex);
        }
        triangles += n;
    }
    return triangles;
}

// The rings of every cell case whose faces need no choice (no face with its two positive
// corners on a diagonal), worked out once by the same linking: for each ring the crossed
// edges in the order the cell walk fans them. Cells of the other cases are linked one by
// one. No ring of these cases holds two pieces of one face, so a fan from its first
// crossing never runs along a face.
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
                linkFace(links, faceCase, e0, e1, e2, e3, false);
            }
            if (rings.ambiguous) continue;
            CellRings found;
            findRings(links, found);
            rings.ringCount = static_cast<int8_t>(found.count);
            for (int r = 0; r < found.count; ++r) {
                rings.ringLength[r] = static_cast<int8_t>(found.length[r]);
                std::copy(found.edges[r], found.edges[r] + found.length[r], rings.edges[r]);
            }
        }
    }
};

const CaseTable& caseTable() {
    static const CaseTable table;
    return table;
}

}  // namespace

namespace {

// Per cell case (bit c: corner c above the threshold), the crossed edges as a mask of the
// twelve.
struct CrossedEdges {
    uint16_t mask[256] = {};
    constexpr CrossedEdges() {
        for (int above = 0; above < 256; ++above) {
            for (int e = 0; e < 12; ++e) {
                if (((above >> kEdges[e].low) & 1) != ((above >> kEdges[e].high) & 1)) {
                    mask[above] = static_cast<uint16_t>(mask[above] | (1 << e));
                }
            }
        }
    }
};
constexpr CrossedEdges kCrossedEdges;

// The sign test of a run of node values: 1 above the threshold (isoAbove: at it counts as
// above), 2 null, else 0.
void classifyNodes(const float* values, size_t count, float level, uint8_t* codes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 threshold = _mm_set1_ps(level), null = _mm_set1_ps(kGridHuge);
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
    auto four = [&](const float* at) {
        const __m128 v = _mm_loadu_ps(at);
        // isoAbove, four at a time.
        const __m128i above = _mm_castps_si128(_mm_cmpge_ps(v, threshold));
        const __m128i isNull = _mm_castps_si128(_mm_cmpeq_ps(v, null));
        // Null wins: a null is above too.
        return _mm_or_si128(_mm_andnot_si128(isNull, _mm_and_si128(above, one)), _mm_and_si128(isNull, two));
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_packs_epi32(four(values + i), four(values + i + 4));
        const __m128i high = _mm_packs_epi32(four(values + i + 8), four(values + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        const float v = values[i];
        codes[i] = v == kGridHuge ? 2 : static_cast<uint8_t>(isoAbove(v, level));
    }
}

uint64_t load8(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void store8(uint8_t* at, uint64_t word) { std::memcpy(at, &word, sizeof word); }

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// For one row of cells: per node column x the sign tests of its four nodes (rows y and
// y + 1 of layers z and z + 1) as the case bits 0, 2, 4 and 6 of a cell whose lower x
// corners they are, and whether any of them is null. Eight columns a step; the arrays need
// room for nx rounded up to eight. Returns false when no cell of the row can have
// triangles (no null, and every node on one side).
bool columnCodes(const uint8_t* r00, const uint8_t* r01, const uint8_t* r10, const uint8_t* r11, int32_t nx,
                 uint8_t* column, uint8_t* columnNull) {
    uint64_t any = 0, all = ~uint64_t{0}, nulls = 0;
    int32_t x = 0;
    for (; x + 8 <= nx; x += 8) {
        const uint64_t a = load8(r00 + x), b = load8(r01 + x), c = load8(r10 + x), d = load8(r11 + x);
        const uint64_t bits = (a & kEveryByte) | (b & kEveryByte) << 2 | (c & kEveryByte) << 4 | (d & kEveryByte) << 6;
        const uint64_t null = ((a | b | c | d) >> 1) & kEveryByte;
        store8(column + x, bits);
        store8(columnNull + x, null);
        any |= bits, all &= bits, nulls |= null;
    }
    uint8_t anyTail = 0, allTail = 0xFF, nullTail = 0;
    for (; x < nx; ++x) {
        const uint8_t a = r00[x], b = r01[x], c = r10[x], d = r11[x];
        const uint8_t bits = static_cast<uint8_t>((a & 1) | (b & 1) << 2 | (c & 1) << 4 | (d & 1) << 6);
        column[x] = bits;
        columnNull[x] = static_cast<uint8_t>((a | b | c | d) >> 1);
        anyTail |= bits, allTail &= bits, nullTail |= columnNull[x];
    }
    if (nulls != 0 || nullTail != 0) return true;
    const bool none = any == 0 && anyTail == 0;
    const bool every = all == kEveryByte * 0x55 && allTail == 0x55;
    return !(none || every);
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
    // Each node layer's sign test once (classifyNodes), and the column codes of the row of
    // cells being walked, with room for loads of eight past the last column.
    std::vector<uint8_t> codes[2] = {std::vector<uint8_t>(plane), std::vector<uint8_t>(plane)};
    const size_t columns = static_cast<size_t>(nx) + 16;
    std::vector<uint8_t> column(columns, 0), columnNull(columns, 0);
    classifyNodes(values, plane, level, codes[0].data());
    const int32_t rowCells = nx - 1;
    const CaseTable& table = caseTable();
    // Cells without triangles since the last count entry was written.
    int64_t emptyRun = 0;
    for (int32_t z = 0; z + 1 < nz; ++z) {
        cache.resetLayer(z);
        const uint8_t* lower = codes[z & 1].data();
        uint8_t* upper = codes[(z + 1) & 1].data();
        const float* upperValues = values + static_cast<size_t>(z + 1) * plane;
        // The upper layer's rows are tested just before the walk needs them, so that their
        // values are still at hand for the cells that read them.
        classifyNodes(upperValues, static_cast<size_t>(nx), level, upper);
        for (int32_t y = 0; y + 1 < ny; ++y) {
            const size_t rowStart = static_cast<size_t>(y) * nx;
            classifyNodes(upperValues + rowStart + nx, static_cast<size_t>(nx), level, upper + rowStart + nx);
            if (!columnCodes(lower + rowStart, lower + rowStart + nx, upper + rowStart, upper + rowStart + nx, nx,
                             column.data(), columnNull.data())) {
                emptyRun += rowCells;
                continue;
            }
            const float* row = values + static_cast<size_t>(z) * plane + rowStart;
            for (int32_t x = 0; x < rowCells; ++x) {
                // Eight cells at once while all their columns lie on one side without nulls.
                if (x + 9 <= nx) {
                    const uint64_t here = load8(&column[x]), next = load8(&column[x + 1]);
                    if (((here | next) == 0 || (here & next) == kEveryByte * 0x55) &&
                        (load8(&columnNull[x]) | load8(&columnNull[x + 1])) == 0) {
                        emptyRun += 8;
                        x += 7;
                        continue;
                    }
                }
                const int above = column[x] | column[x + 1] << 1;
                if (above == 0 || above == 0xFF || (columnNull[x] | columnNull[x + 1]) != 0) {
                    ++emptyRun;
                    continue;
                }
                int32_t& last = cellCounts[cellCounts.count() - 1];
                last -= static_cast<int32_t>(emptyRun);
                emptyRun = 0;
                if (last < 0) cellCounts.append(0);
                const float* node = row + x;
                float f[8];
                for (int c = 0; c < 8; ++c) f[c] = node[offsets[c]] - level;
                FaceLink links[12];
                for (uint32_t crossed = kCrossedEdges.mask[above]; crossed != 0; crossed &= crossed - 1) {
                    const int e = __builtin_ctz(crossed);
                    const int a = kEdges[e].low, b = kEdges[e].high;
                    const int dx = a & 1, dy = (a >> 1) & 1, dz = a >> 2;
                    if (e < 4) {
                        links[e].vertex = cache.xEdgeVertex(z + dz, y + dy, x, f[a], f[b]);
                    } else if (e < 8) {
                        links[e].vertex = cache.yEdgeVertex(z + dz, y, x + dx, f[a], f[b]);
                    } else {
                        links[e].vertex = cache.zEdgeVertex(z, y + dy, x + dx, f[a], f[b]);
                    }
                }
                int32_t triangles = 0;
                const CaseRings& known = table.cases[above];
                if (!known.ambiguous) {
                    for (int r = 0; r < known.ringCount; ++r) {
                        const int8_t* ring = known.edges[r];
                        const int32_t apex = links[ring[0]].vertex;
                        for (int j = 0; j + 2 < known.ringLength[r]; ++j) {
                            setTriangle(apex, links[ring[j + 1]].vertex, links[ring[j + 2]].vertex);
                        }
                        triangles += known.ringLength[r] - 2;
                    }
                } else {
                    for (FaceLink& link : links) link.next = -1;
                    // Each face split in two decides its pieces from its own saddle.
                    for (const int* face : kFaces) {
                        int faceCase = 0;
                        for (int k = 0; k < 4; ++k) faceCase |= ((above >> face[k]) & 1) << k;
                        bool joined = (faceCase == 5 || faceCase == 10) &&
                                      saddleJoins(faceCase, f[face[0]], f[face[1]], f[face[2]], f[face[3]]);
                        linkFace(links, faceCase, edgeBetween(face[0], face[1]), edgeBetween(face[1], face[2]),
                                 edgeBetween(face[2], face[3]), edgeBetween(face[3], face[0]), joined);
                    }
                    CellRings rings;
                    findRings(links, rings);
                    for (int face = 0; face < 6; ++face) {
                        // Edges c0c1 and c2c3 of a face lie in different pieces of it.
                        int8_t first = rings.ringOf[edgeBetween(kFaces[face][0], kFaces[face][1])];
                        int8_t second = rings.ringOf[edgeBetween(kFaces[face][2], kFaces[face][3])];
                        if (first >= 0 && first == second &&
                            rings.ringOf[edgeBetween(kFaces[face][1], kFaces[face][2])] >= 0) {
                            rings.doubledFaces[first] |= static_cast<uint8_t>(1 << face);
                        }
                    }
                    triangles += emitRings(*this, links, rings);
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
