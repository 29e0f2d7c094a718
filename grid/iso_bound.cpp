// Isosurface caps: meshes on the cut box's faces or on the boundary of the present cells,
// edges paired across polygons, then cut into value bands and coloured.
#include "grid/iso_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "grid/cut_box.h"
#include "grid/grid_sv.h"
#include "grid/iso_crossing.h"
#include "grid/lut.h"
#include "grid/messages.h"
#include "grid/ren3grd.h"

// ---- Node vertex cache ------------------------------------------------------------------

NodeVertexCache::NodeVertexCache(IsoBound& surface, int32_t nx, int32_t ny) : surface_(surface), nx_(nx), ny_(ny) {
    // Negative sizes count as 0, so the product cannot wrap to a huge allocation. Both slot arrays
    // cover a whole node layer, since vertex() indexes them by the full x + y * nx.
    size_t n = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    indices_[0].assign(n, PolyhedralSurface::kNone);
    indices_[1].assign(n, PolyhedralSurface::kNone);
}

// The parity of z picks the slot, so layer z takes the place of layer z + 2 or z - 2 while its
// neighbour stays. It must run before vertex() is asked for nodes of z, or indices and values of
// the evicted layer would be handed out. The values pointer is kept, not the data, so the layer
// has to outlive its use here.
void NodeVertexCache::resetLayer(int32_t z, const float* values) {
    std::fill(indices_[z & 1].begin(), indices_[z & 1].end(), PolyhedralSurface::kNone);
    values_[z & 1] = values;
}

// Appends the node's vertex on the first request and returns the same index afterwards. That
// sharing is what lets pairSharedEdges recognise two quads' common edge by its vertex numbers
// alone. Positions are node indices, and a layer without values gives 0.
int32_t NodeVertexCache::vertex(int32_t x, int32_t y, int32_t z) {
    size_t at = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(nx_);
    int32_t& slot = indices_[z & 1][at];
    if (slot == PolyhedralSurface::kNone) {
        float value = values_[z & 1] != nullptr ? values_[z & 1][at] : 0.0f;
        slot = static_cast<int32_t>(surface_.vertices.append(
            PolyhedralSurface::Vertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), value}));
    }
    (void)ny_;
    return slot;
}

// ---- Building ---------------------------------------------------------------------------

int32_t IsoBound::endVertex(int32_t edge) const {
    // An edge stores just its start vertex; its end is the start of the next edge in the ring. An
    // index out of range, here or in the link, gives kNone, which callers test as a negative
    // number.
    if (edge < 0 || static_cast<uint32_t>(edge) >= edges.count()) return kNone;
    int32_t next = edges[static_cast<uint32_t>(edge)].next;
    if (next < 0 || static_cast<uint32_t>(next) >= edges.count()) return kNone;
    return edges[static_cast<uint32_t>(next)].vertex;
}

// Rebuilds the mesh from nothing: clips the box, picks one of two meshing methods and conforms the
// vertices at the end. A box without cells, or values that are not a complete Grid32, leaves an
// empty surface and still returns 0, so the result does not tell whether there is a mesh.
int IsoBound::build(Ren3grd& renderer, const CutBox& requested) {
    clear();
    boundaryPolygon_ = kNone;
    // The box within the grid's nodes.
    CutBox box = requested;
    // Box limits are node indices, both inclusive. With nx = 10 a request of -3..20 becomes 0..9,
    // which is nine cells, 0 to 8. The later loops read node x + 1 of a cell without a test and
    // rely on this clipping.
    box.i0 = std::max(box.i0, 0), box.i1 = std::min(box.i1, renderer.nx - 1);
    box.j0 = std::max(box.j0, 0), box.j1 = std::min(box.j1, renderer.ny - 1);
    box.k0 = std::max(box.k0, 0), box.k1 = std::min(box.k1, renderer.nz - 1);
    // Equal limits mean a box with no cell along that axis, so there is no volume to cap.
    if (box.i0 >= box.i1 || box.j0 >= box.j1 || box.k0 >= box.k1) return 0;
    // The size must match nx * ny * nz exactly, because the meshing below walks the values by raw
    // pointers and strides without further checks.
    auto* floats = dynamic_cast<Grid32*>(renderer.values.get());
    if (floats == nullptr || floats->values.size() != static_cast<size_t>(renderer.nx) * renderer.ny * renderer.nz) {
        return 0;
    }
    // With nulls the surface has to follow the present cells one by one. Without them the box's
    // flat faces are enough, and these are meshed as regular sheets whose edge partners are known
    // by arithmetic.
    if (gridHasNulls(*floats)) {
        buildVoxelBoundary(renderer, box);
    } else {
        buildBoxFaces(renderer, box);
    }
    // Both builders place vertices at node indices, so this runs once, after the last vertex has
    // been appended.
    conformVertices(renderer);
    return 0;
}

// Meshes a flat sheet as one connected piece and returns its first polygon. A sheet of 2 rows and
// 3 columns gets 12 vertices, 6 quads with 24 edges, and a seventh polygon, the hidden ring, with
// 10 edges. With that ring each quad side has a partner, so later splitting needs no special case
// at the border.
int32_t IsoBound::meshFace(const float origin[3], const float rowStep[3], int32_t rows, const float columnStep[3],
                           int32_t columns, const float* values, int64_t rowStride, int64_t columnStride) {
    const int32_t firstPolygon = static_cast<int32_t>(polygons.count());
    if (rows <= 0 || columns <= 0) return firstPolygon;
    const uint32_t firstVertex = vertices.appendRecords(static_cast<uint32_t>((rows + 1) * (columns + 1)));
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            Vertex& v = vertices[firstVertex + static_cast<uint32_t>(r * (columns + 1) + c)];
            v.x = origin[0] + static_cast<float>(r) * rowStep[0] + static_cast<float>(c) * columnStep[0];
            v.y = origin[1] + static_cast<float>(r) * rowStep[1] + static_cast<float>(c) * columnStep[1];
            v.z = origin[2] + static_cast<float>(r) * rowStep[2] + static_cast<float>(c) * columnStep[2];
            // The strides count floats in the grid's own array, so any axis-aligned sheet is read
            // in place from its first node.
            v.value = values[r * rowStride + c * columnStride];
        }
    }
    auto vertexAt = [&](int32_t r, int32_t c) { return static_cast<int32_t>(firstVertex) + r * (columns + 1) + c; };
    // The loop runs to rows * columns inclusive: the extra polygon is the hidden boundary.
    for (int32_t q = 0; q <= rows * columns; ++q) polygons.append(Polygon{0.0f, 0.0f, 0.0f});
    // Quad (r, c): its ring (r, c) -> (r, c + 1) -> (r + 1, c + 1) -> (r + 1, c).
    const uint32_t firstEdge = edges.count();
    // Edge numbers are computed, not looked up, which holds because the quads append four edges at
    // a time in row order. Nothing else may append edges inside the loop below. With 3 columns,
    // side 1 of quad (1, 2) is firstEdge + 4 * 5 + 1.
    auto side = [&](int32_t r, int32_t c, int k) { return static_cast<int32_t>(firstEdge) + 4 * (r * columns + c) + k; };
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            uint32_t e = edges.appendCycle(4, firstPolygon + r * columns + c);
            edges[e].vertex = vertexAt(r, c);
            edges[e + 1].vertex = vertexAt(r, c + 1);
            edges[e + 2].vertex = vertexAt(r + 1, c + 1);
            edges[e + 3].vertex = vertexAt(r + 1, c);
            // Side 3 runs from (r + 1, c) to (r, c), and side 1 of the quad to the left runs along
            // the same nodes the other way. Partners are set in both directions at once, when the
            // later of the two quads is made.
            if (c > 0) {
                edges[e + 3].partner = side(r, c - 1, 1);
                edges[static_cast<uint32_t>(side(r, c - 1, 1))].partner = static_cast<int32_t>(e + 3);
            }
            // In the same way side 0 meets side 2 of the quad one row earlier, again in opposite
            // directions.
            if (r > 0) {
                edges[e].partner = side(r - 1, c, 2);
                edges[static_cast<uint32_t>(side(r - 1, c, 2))].partner = static_cast<int32_t>(e);
            }
        }
    }
    // The hidden boundary ring runs the other way round the border.
    const int32_t boundary = firstPolygon + rows * columns;
    // One edge per outer quad side, 2 * (rows + columns) in all. The lambda takes them in
    // sequence, so the order of the four loops below is the order of the ring and cannot be
    // changed on its own.
    uint32_t b = edges.appendCycle(static_cast<uint32_t>(2 * (rows + columns)), boundary);
    auto border = [&](int32_t quadSide, int32_t startVertex) {
        Edge& edge = edges[b];
        edge.vertex = startVertex;
        edge.flags = kEdgeHidden;
        edge.partner = quadSide;
        edges[static_cast<uint32_t>(quadSide)].partner = static_cast<int32_t>(b);
        ++b;
    };
    // The walk starts at corner (0, columns), goes back along row 0, along column 0 to the last
    // row, along that row, and returns up the last column. Each edge starts where its quad side
    // ends, so that the next edge's start is the quad side's own start.
    for (int32_t c = columns - 1; c >= 0; --c) border(side(0, c, 0), vertexAt(0, c + 1));
    for (int32_t r = 0; r < rows; ++r) border(side(r, 0, 3), vertexAt(r, 0));
    for (int32_t c = 0; c < columns; ++c) border(side(rows - 1, c, 2), vertexAt(rows, c));
    for (int32_t r = rows - 1; r >= 0; --r) border(side(r, columns - 1, 1), vertexAt(r + 1, columns));
    return firstPolygon;
}

// Meshes one face from node (x, y, z), using two of the three cell counts. Returns 3 for a type
// outside 0 to 5 or a node without values. A zero count along either axis makes meshFace add
// nothing.
int IsoBound::buildFace(Ren3grd& renderer, int type, int32_t x, int32_t y, int32_t z, int32_t cellsX, int32_t cellsY,
                        int32_t cellsZ) {
    if (type < 0 || type > 5) return 3;
    const float* values = renderer.valueAt(x, y, z);
    if (values == nullptr) return 3;
    const float origin[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int64_t strides[3] = {1, renderer.nx, static_cast<int64_t>(renderer.nx) * renderer.ny};
    const int32_t cells[3] = {cellsX, cellsY, cellsZ};
    // Rows and columns along these axes: the normal is columns x rows.
    static const int kRowAxis[6] = {1, 2, 2, 0, 0, 1};
    // The pairs turn the normals out of the block. Type 0, the low x face, has columns along z and
    // rows along y, and z cross y is -x; type 1 swaps the two and gets +x. Swapping entries in one
    // table alone would turn a face inside out.
    static const int kColumnAxis[6] = {2, 1, 0, 2, 1, 0};
    int ra = kRowAxis[type], ca = kColumnAxis[type];
    meshFace(origin, axes[ra], cells[ra], axes[ca], cells[ca], values, strides[ra], strides[ca]);
    return 0;
}

int IsoBound::buildBoxFaces(Ren3grd& renderer, const CutBox& box) {
    // The faces of one block, each where face(type) says so.
    auto block = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t c0, int32_t c1, const bool faces[6]) {
        // Even types sit at the low node of their axis, odd types at the high node, and the origin
        // of each call moves along that one axis only.
        const int32_t dx = a1 - a0, dy = b1 - b0, dz = c1 - c0;
        if (faces[0]) buildFace(renderer, 0, a0, b0, c0, dx, dy, dz);
        if (faces[1]) buildFace(renderer, 1, a1, b0, c0, dx, dy, dz);
        if (faces[2]) buildFace(renderer, 2, a0, b0, c0, dx, dy, dz);
        if (faces[3]) buildFace(renderer, 3, a0, b1, c0, dx, dy, dz);
        if (faces[4]) buildFace(renderer, 4, a0, b0, c0, dx, dy, dz);
        if (faces[5]) buildFace(renderer, 5, a0, b0, c1, dx, dy, dz);
    };
    if (!box.hasCutCorner()) {
        const bool all[6] = {true, true, true, true, true, true};
        block(box.i0, box.i1, box.j0, box.j1, box.k0, box.k1, all);
        return 0;
    }
    // Eight octants around the cut point; the corner's own is cut away.
    auto range = [](int n, int bit, int32_t lo, int32_t cut, int32_t hi, int32_t& a, int32_t& b) {
        // Bits 1, 2 and 4 of the octant number mean the high half in x, y and z. Octant 6 is
        // therefore low in x and high in y and z.
        if (n & bit) {
            a = cut, b = hi;
        } else {
            a = lo, b = cut;
        }
    };
    // An octant counts when it is not the one cut away and has at least one cell along each axis.
    // A cut point on the box's own side, such as ci == i0, leaves the octants on that side empty.
    auto solid = [&](int n) {
        if (n == (box.corner & 7)) return false;
        int32_t a0, a1, b0, b1, c0, c1;
        range(n, 1, box.i0, box.ci, box.i1, a0, a1);
        range(n, 2, box.j0, box.cj, box.j1, b0, b1);
        range(n, 4, box.k0, box.ck, box.k1, c0, c1);
        return a0 < a1 && b0 < b1 && c0 < c1;
    };
    for (int n = 7; n >= 0; --n) {
        if (!solid(n)) continue;
        int32_t a0, a1, b0, b1, c0, c1;
        range(n, 1, box.i0, box.ci, box.i1, a0, a1);
        range(n, 2, box.j0, box.cj, box.j1, b0, b1);
        range(n, 4, box.k0, box.ck, box.k1, c0, c1);
        // A face lies on the box, or against the octant across it on that axis.
        bool faces[6];
        for (int axis = 0; axis < 3; ++axis) {
            int bit = 1 << axis;
            bool high = (n & bit) != 0;
            // With corner 7 cut, octant 6 gets its high x face because octant 7 across it is not
            // solid, while octant 4 gets none there when octant 5 is solid. Using the solid test
            // on the neighbour also covers octants that are merely empty.
            faces[2 * axis] = !high || !solid(n ^ bit);      // the low face
            faces[2 * axis + 1] = high || !solid(n ^ bit);   // the high face
        }
        block(a0, a1, b0, b1, c0, c1, faces);
    }
    return 0;
}

// Marks the cells between node layers layer and layer + 1 that lie in the box, outside the cut
// corner, and have values at all eight nodes. If either layer has no values, the mask is all
// absent.
std::vector<uint8_t> presentCellMask(const float* upperValues, const float* lowerValues, int32_t nx, int32_t layer,
                                     const CutBox& box, const CutBox& corner) {
    // The mask has a rim of one absent cell on each side. For i0 = 2 and i1 = 5 the cells 2 to 4
    // take columns 1 to 3 of a width of 5. The rim lets emitLayerFaces find walls on the box's
    // sides with the same comparison as inside it.
    const int32_t width = box.i1 - box.i0 + 2, height = box.j1 - box.j0 + 2;
    std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (upperValues == nullptr || lowerValues == nullptr) return mask;
    auto at = [&](int32_t x, int32_t y) -> uint8_t& {
        return mask[static_cast<size_t>(x - box.i0 + 1) + static_cast<size_t>(y - box.j0 + 1) * width];
    };
    for (int32_t y = box.j0; y < box.j1; ++y)
        for (int32_t x = box.i0; x < box.i1; ++x) at(x, y) = 1;
    bool cornerEmpty = corner.i0 >= corner.i1 || corner.j0 >= corner.j1 || corner.k0 >= corner.k1;
    // The corner's cell range is half open like the box's, so layer k1 itself is not cut. Its x
    // and y ranges are clipped to the box before writing.
    if (!cornerEmpty && corner.k0 <= layer && layer < corner.k1) {
        for (int32_t y = std::max(corner.j0, box.j0); y < std::min(corner.j1, box.j1); ++y)
            for (int32_t x = std::max(corner.i0, box.i0); x < std::min(corner.i1, box.i1); ++x) at(x, y) = 0;
    }
    auto null = [&](const float* values, int32_t x, int32_t y) {
        return values[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(nx)] == kGridHuge;
    };
    for (int32_t y = box.j0; y < box.j1; ++y) {
        for (int32_t x = box.i0; x < box.i1; ++x) {
            // One null among the four nodes on either layer removes the cell. This comes after the
            // marking above, which would otherwise set the cell again.
            for (const float* values : {upperValues, lowerValues}) {
                if (null(values, x, y) || null(values, x + 1, y) || null(values, x, y + 1) ||
                    null(values, x + 1, y + 1)) {
                    at(x, y) = 0;
                }
            }
        }
    }
    return mask;
}

// Makes a quad with the ring a, b, c, d, whose order decides which way it faces. Pairing with
// neighbours is left to pairSharedEdges, once all quads exist.
int32_t IsoBound::addQuad(int32_t a, int32_t b, int32_t c, int32_t d) {
    int32_t polygon = static_cast<int32_t>(polygons.append(Polygon{0.0f, 0.0f, 0.0f}));
    uint32_t e = edges.appendCycle(4, polygon);
    edges[e].vertex = a, edges[e + 1].vertex = b, edges[e + 2].vertex = c, edges[e + 3].vertex = d;
    return polygon;
}

// Puts a quad wherever one of two touching cells is present and the other absent, wound to face
// out of the present one. The upper mask holds the cells between z and z + 1, the lower mask those
// between z - 1 and z. Walls are made for the upper cells alone, so a sweep over the layers makes
// each wall once.
void IsoBound::emitLayerFaces(NodeVertexCache& cache, int32_t z, const uint8_t* upper, const uint8_t* lower,
                              const CutBox& box) {
    const int32_t width = box.i1 - box.i0 + 2;
    auto cell = [&](const uint8_t* mask, int32_t x, int32_t y) {
        return mask[static_cast<size_t>(x - box.i0 + 1) + static_cast<size_t>(y - box.j0 + 1) * width] != 0;
    };
    auto v = [&](int32_t x, int32_t y, int32_t layer) { return cache.vertex(x, y, layer); };
    // Starting one cell before the box compares the absent rim with the first real cells. The
    // tests x < i1 and y < j1 keep the look at the next cell inside the mask.
    for (int32_t y = box.j0 - 1; y <= box.j1; ++y) {
        for (int32_t x = box.i0 - 1; x <= box.i1; ++x) {
            bool here = cell(upper, x, y);
            if (x < box.i1 && here != cell(upper, x + 1, y)) {
                if (here) {
                    addQuad(v(x + 1, y, z), v(x + 1, y + 1, z), v(x + 1, y + 1, z + 1), v(x + 1, y, z + 1));
                } else {
                    addQuad(v(x + 1, y + 1, z), v(x + 1, y, z), v(x + 1, y, z + 1), v(x + 1, y + 1, z + 1));
                }
            }
            if (y < box.j1 && here != cell(upper, x, y + 1)) {
                if (here) {
                    addQuad(v(x, y + 1, z), v(x, y + 1, z + 1), v(x + 1, y + 1, z + 1), v(x + 1, y + 1, z));
                } else {
                    addQuad(v(x, y + 1, z + 1), v(x, y + 1, z), v(x + 1, y + 1, z), v(x + 1, y + 1, z + 1));
                }
            }
            // The horizontal face at z: facing down when the upper cell is the present one, up
            // when it is the lower.
            if (here != cell(lower, x, y)) {
                if (here) {
                    addQuad(v(x, y + 1, z), v(x + 1, y + 1, z), v(x + 1, y, z), v(x, y, z));
                } else {
                    addQuad(v(x + 1, y + 1, z), v(x, y + 1, z), v(x, y, z), v(x + 1, y, z));
                }
            }
        }
    }
}

// Sweeps node layers from the top down. For k0 = 0 and k1 = 2 it emits at z = 2, with nothing
// above, then at 1, and finally at 0, with nothing below, which closes the bottom. A pass uses
// node layers z and z + 1 at most, which is why a cache of two layers is enough.
int IsoBound::buildVoxelBoundary(Ren3grd& renderer, const CutBox& box) {
    CutBox p, q, r, corner;  // corner stays empty without a cut corner
    box.split(p, q, r, corner);
    NodeVertexCache cache(*this, renderer.nx, renderer.ny);
    const std::vector<uint8_t> absent(
        static_cast<size_t>(box.i1 - box.i0 + 2) * static_cast<size_t>(box.j1 - box.j0 + 2), 0);
    std::vector<uint8_t> upper = absent;
    for (int32_t z = box.k1; z > box.k0; --z) {
        std::vector<uint8_t> lower =
            presentCellMask(renderer.layerValues(z), renderer.layerValues(z - 1), renderer.nx, z - 1, box, corner);
        // The reset replaces layer z + 2, which no later pass needs, and keeps z + 1, whose
        // vertices the walls of this pass share with the previous one.
        cache.resetLayer(z, renderer.layerValues(z));
        emitLayerFaces(cache, z, upper.data(), lower.data(), box);
        // The cells below this node layer are the cells above the next one.
        upper.swap(lower);
    }
    cache.resetLayer(box.k0, renderer.layerValues(box.k0));
    emitLayerFaces(cache, box.k0, upper.data(), absent.data(), box);
    return pairSharedEdges();
}

// Finds partners by sorting the edges on their vertex pairs, whatever their direction. Two edges
// on a pair become each other's partners, a single one gets a partner in the hidden boundary
// polygon, and larger groups are handled by their size.
int IsoBound::pairSharedEdges() {
    const uint32_t count = edges.count();
    // Edges by the smaller of their two vertices, then by the other one.
    struct Key {
        int32_t low, high;
        uint32_t edge;
    };
    std::vector<Key> keys;
    keys.reserve(count);
    for (uint32_t e = 0; e < count; ++e) {
        int32_t a = edges[e].vertex, b = endVertex(static_cast<int32_t>(e));
        if (a < 0 || b < 0) continue;
        keys.push_back(Key{std::min(a, b), std::max(a, b), e});
    }
    // The stable sort keeps edges of one pair in index order, so the grouping below does not
    // depend on the sort's implementation.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& x, const Key& y) { return x.low != y.low ? x.low < y.low : x.high < y.high; });
    std::vector<uint32_t> lone;
    for (size_t first = 0; first < keys.size();) {
        size_t last = first + 1;
        while (last < keys.size() && keys[last].low == keys[first].low && keys[last].high == keys[first].high) ++last;
        size_t n = last - first;
        std::vector<uint32_t> group;
        // Four edges meet where two present cells touch along one grid edge. Ordered forward,
        // backward, forward, backward, each edge's partner is the next in the cycle and runs the
        // other way, so whichever direction falls through a threshold, its two edges have
        // different partners to be split with.
        if (n >= 4 && n <= 10 && n % 2 == 0) {
            // Alternating directions around the cycle, as far as the two directions go.
            std::vector<uint32_t> forward, backward;
            for (size_t k = first; k < last; ++k) {
                (edges[keys[k].edge].vertex == keys[k].low ? forward : backward).push_back(keys[k].edge);
            }
            for (size_t k = 0; k < std::max(forward.size(), backward.size()); ++k) {
                if (k < forward.size()) group.push_back(forward[k]);
                if (k < backward.size()) group.push_back(backward[k]);
            }
        } else {
            for (size_t k = first; k < last; ++k) group.push_back(keys[k].edge);
        }
        const bool unpairable = n > 10 || (n >= 3 && n % 2 == 1);
        for (size_t k = 0; k < n; ++k) {
            // Edges no pairing can serve stay their own partners: splitting them then
            // touches their own rings only.
            edges[group[k]].partner = static_cast<int32_t>(unpairable ? group[k] : group[(k + 1) % n]);
        }
        // A single edge was made its own partner by the line above, since (0 + 1) % 1 is 0. It is
        // collected here and gets its real partner below.
        if (n == 1) {
            lone.push_back(group[0]);
        } else if (n > 10) {
            std::printf("too many shared edges\n");
        } else if (n % 2 == 1) {
            std::printf("odd number of shared edges\n");
        }
        first = last;
    }
    if (lone.empty()) return 0;
    std::fflush(stdout);
    // Each lone edge gets a reversed partner in one hidden boundary polygon.
    if (boundaryPolygon_ == kNone) boundaryPolygon_ = static_cast<int32_t>(polygons.append(Polygon{0.0f, 0.0f, 0.0f}));
    std::vector<uint32_t> added;
    added.reserve(lone.size());
    // All lone edges get their boundary edge before any are linked, because the search that
    // follows recognises the border by hidden partners that must already be in place.
    for (uint32_t edge : lone) {
        int32_t end = endVertex(static_cast<int32_t>(edge));
        uint32_t b = edges.appendCycle(1, boundaryPolygon_);
        edges[b].vertex = end;
        edges[b].flags = kEdgeHidden;
        edges[b].partner = static_cast<int32_t>(edge);
        edges[edge].partner = static_cast<int32_t>(b);
        added.push_back(b);
    }
    // Links each boundary edge to the one that leaves its end: turning round that vertex
    // from the lone edge, across the partner of each ring's previous edge.
    const uint32_t total = edges.count();
    // The boundary edge ends at the lone edge's start vertex. The previous edge in a ring there
    // ends at that vertex, and its partner leaves it, so repeating the step turns through the
    // polygons around the vertex until a hidden edge is met. A missing link or a self-partnered
    // edge stops the search, and the step limit ends a walk that never meets the border.
    for (uint32_t b : added) {
        int32_t current = edges[b].partner;
        for (uint32_t steps = 0; steps < total; ++steps) {
            int32_t previous = edgePrev(current);
            if (previous == kNone) break;
            int32_t across = edges[static_cast<uint32_t>(previous)].partner;
            if (across == previous) break;
            if (edges[static_cast<uint32_t>(across)].flags & kEdgeHidden) {
                edges[b].next = across;
                break;
            }
            current = across;
        }
    }
    return 0;
}

// ---- Bands ------------------------------------------------------------------------------

int IsoBound::applyBands(const Lut& lut, const float* t, const uint8_t* parity, int e) {
    // There are e + 1 bands: band b lies between t[b] and t[b + 1], and parity[b] says whether it
    // is shown. Both lists are copied because colour steps are inserted into them.
    std::vector<float> thresholds(t, t + e + 2);
    std::vector<uint8_t> shown(parity, parity + e + 1);
    for (size_t b = 0; b < shown.size();) {
        if (!shown[b]) {
            ++b;
            continue;
        }
        // The band is narrowed to the table's range first; one that falls wholly outside it is
        // left undivided. The n values taken back start at pair[1], and the array has room for 32
        // of them.
        float pair[33] = {std::max(thresholds[b], lut.lower), std::min(thresholds[b + 1], lut.upper)};
        int n = pair[0] < pair[1] ? lut.interpolateColor(pair) : 0;
        // Thresholds {0, 10, 20} with shown {0, 1} and n = 2 at b = 1 become five thresholds and
        // shown {0, 1, 1, 1}. Both lists grow by n, which keeps one more threshold than bands, and
        // b then skips the new bands so they are not divided again.
        thresholds.insert(thresholds.begin() + static_cast<std::ptrdiff_t>(b) + 1, pair + 1, pair + 1 + n);
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(b) + 1, static_cast<size_t>(n), 1);
        b += static_cast<size_t>(n) + 1;
    }
    // The band argument is the number of inner thresholds, hence size - 2. Colouring follows the
    // split so that the crossing vertices are there to be coloured.
    splitBands(thresholds.data(), shown.data(), static_cast<int>(thresholds.size()) - 2);
    colorVertices(lut);
    return 0;
}

namespace {

// Where the edge between a and b crosses threshold, as the isosurfaces place that crossing
// on the same grid edge: from the edge's lower end (smaller x, then y, then z), at
// isoCrossing of the two ends' values, so that a cap and a surface share the point
// exactly. The vertex takes the threshold as its value.
PolyhedralSurface::Vertex crossingVertex(const PolyhedralSurface::Vertex& a, const PolyhedralSurface::Vertex& b,
                                         float threshold) {
    // Ordering the ends by position makes the result the same whichever way the edge runs,
    // including its rounding. Interpolating from the edge's own start could differ in the last
    // bits.
    const bool aLower = a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    const PolyhedralSurface::Vertex& lower = aLower ? a : b;
    const PolyhedralSurface::Vertex& upper = aLower ? b : a;
    const float f = isoCrossing(lower.value - threshold, upper.value - threshold);
    return PolyhedralSurface::Vertex{lower.x + f * (upper.x - lower.x), lower.y + f * (upper.y - lower.y),
                                     lower.z + f * (upper.z - lower.z), threshold};
}

}  // namespace

// Cuts an edge and its partner at n thresholds, given in the order met from the edge's start. With
// n = 2 and a fall from band 3 to 1, the edge A-B becomes A-q0 in band 3, q0-q1 in band 2 and q1-B
// in band 1; the partner's ring gets the same pieces reversed, sharing q0 and q1. The bands of
// both edges must be set beforehand.
void IsoBound::splitEdge(int32_t edge, const float* thresholds, int n) {
    if (n <= 0) return;
    const uint32_t p = static_cast<uint32_t>(edge);
    const int32_t partner = edges[p].partner;
    const bool paired = partner != edge;
    const int32_t startVertex = edges[p].vertex, endV = endVertex(edge);
    if (startVertex < 0 || endV < 0) return;
    const int startBand = edges[p].band;
    // The bands fall or rise along the edge: its partner starts in the end's band; a lone
    // edge goes by its ends' values.
    const int step = paired ? (edges[static_cast<uint32_t>(partner)].band < startBand ? -1 : 1)
                            : (vertices[static_cast<uint32_t>(endV)].value < vertices[static_cast<uint32_t>(startVertex)].value ? -1 : 1);
    // Vertices q0 .. q(n-1) along the edge.
    const uint32_t firstVertex = vertices.appendRecords(static_cast<uint32_t>(n));
    for (int k = 0; k < n; ++k) {
        const Vertex a = vertices[static_cast<uint32_t>(startVertex)], b = vertices[static_cast<uint32_t>(endV)];
        vertices[firstVertex + static_cast<uint32_t>(k)] = crossingVertex(a, b, thresholds[k]);
    }
    auto q = [&](int k) { return static_cast<int32_t>(firstVertex) + k; };
    // Pieces of the edge's ring: e_k from q(k-1) on (k = 1..n), then on to the old next.
    const Edge original = edges[p];
    const uint32_t firstPiece = edges.appendRecords(static_cast<uint32_t>(n));
    for (int k = 1; k <= n; ++k) {
        Edge& piece = edges[firstPiece + static_cast<uint32_t>(k - 1)];
        piece = original;
        piece.vertex = q(k - 1);
        piece.band = static_cast<uint16_t>(startBand + step * k);
        piece.next = k < n ? static_cast<int32_t>(firstPiece) + k : original.next;
        // Each piece starts as its own partner, which is final for an edge without one. For a
        // paired edge the links below replace it.
        piece.partner = static_cast<int32_t>(firstPiece) + k - 1;
    }
    edges[p].next = static_cast<int32_t>(firstPiece);
    if (!paired) return;
    // The partner's ring from the end back: f_j from q(n-j) on (j = 1..n), paired with
    // e_(n-j), and f_n with the edge itself.
    const uint32_t back = static_cast<uint32_t>(partner);
    const Edge mirror = edges[back];
    const uint32_t firstBack = edges.appendRecords(static_cast<uint32_t>(n));
    for (int j = 1; j <= n; ++j) {
        Edge& piece = edges[firstBack + static_cast<uint32_t>(j - 1)];
        // The copy keeps the polygon and flags, so pieces of a hidden boundary edge stay hidden.
        piece = mirror;
        piece.vertex = q(n - j);
        piece.band = static_cast<uint16_t>(startBand + step * (n - j));
        piece.next = j < n ? static_cast<int32_t>(firstBack) + j : mirror.next;
        // For n = 2, f_1 pairs with e_1 and f_2 with the shortened edge itself. The last piece,
        // e_n, is not reached by this loop and is paired with the old partner afterwards.
        int32_t twin = j < n ? static_cast<int32_t>(firstPiece) + (n - j) - 1 : edge;
        piece.partner = twin;
        edges[static_cast<uint32_t>(twin)].partner = static_cast<int32_t>(firstBack) + j - 1;
    }
    edges[back].next = static_cast<int32_t>(firstBack);
    // The last piece of the edge's ring pairs with the partner itself.
    const uint32_t lastPiece = firstPiece + static_cast<uint32_t>(n - 1);
    edges[lastPiece].partner = partner;
    edges[back].partner = static_cast<int32_t>(lastPiece);
}

void IsoBound::addChord(int32_t from, int32_t to) {
    // Ends and next links are read before anything is relinked, since endVertex follows next.
    // Cutting the ring 1 2 3 4 5 6 from 2 to 5 leaves the rings 1 2 c 6 and 3 4 5 c+1. Each chord
    // takes the band of the edge it follows, and both rings keep the polygon number.
    const int32_t fromEnd = endVertex(from), toEnd = endVertex(to);
    const int32_t fromNext = edges[static_cast<uint32_t>(from)].next, toNext = edges[static_cast<uint32_t>(to)].next;
    const uint32_t c = edges.appendRecords(2);
    Edge& first = edges[c];
    first.flags = kEdgeChord;
    first.band = edges[static_cast<uint32_t>(from)].band;
    first.vertex = fromEnd;
    first.polygon = edges[static_cast<uint32_t>(from)].polygon;
    first.next = toNext;
    first.partner = static_cast<int32_t>(c + 1);
    Edge& second = edges[c + 1];
    second.flags = kEdgeChord;
    second.band = edges[static_cast<uint32_t>(to)].band;
    second.vertex = toEnd;
    second.polygon = edges[static_cast<uint32_t>(from)].polygon;
    second.next = fromNext;
    second.partner = static_cast<int32_t>(c);
    edges[static_cast<uint32_t>(from)].next = static_cast<int32_t>(c);
    edges[static_cast<uint32_t>(to)].next = static_cast<int32_t>(c + 1);
}

// Cuts the mesh so that each ring it can cut lies in one band, then hides the bands not shown.
// Edges get the band of their start vertex, are split at the thresholds they cross, and then
// chords join the places where a ring changes band. The order matters: chords need a vertex at
// each change of band, which the edge splitting provides.
int IsoBound::splitBands(const float* t, const uint8_t* parity, int count) {
    if (edges.count() == 0) return 0;
    // Without inner thresholds there is a single band, so the whole mesh is either kept or
    // dropped.
    if (count <= 0) {
        if (parity[0]) {
            computeNormals();
        } else {
            clear();
        }
        return 0;
    }
    // A value's band: the k with t[k] <= value < t[k + 1] (a value at a threshold lies above).
    auto bandOf = [&](float value) {
        // Searches down from the top band. With inner thresholds 10 and 20, a value of 15 fails at
        // 20, passes at 10 and lands in band 1. The outer bounds t[0] and t[count + 1] are not
        // consulted, so values beyond them fall in the first or last band.
        int k = count;
        while (k > 0 && !isoAbove(value, t[k])) --k;
        return k;
    };
    const uint32_t original = edges.count();
    // Every polygon's corners as built (each shown polygon is a quad), for the saddles.
    std::vector<std::array<int32_t, 4>> corners(polygons.count(), {kNone, kNone, kNone, kNone});
    for (uint32_t e = 0; e < original; ++e) {
        const Edge& edge = edges[e];
        if ((edge.flags & kEdgeHidden) || edge.polygon < 0 || static_cast<uint32_t>(edge.polygon) >= polygons.count() ||
            corners[static_cast<uint32_t>(edge.polygon)][0] != kNone) {
            continue;
        }
        std::array<int32_t, 4> ring;
        int32_t at = static_cast<int32_t>(e);
        for (int k = 0; k < 4 && at >= 0; ++k) {
            ring[static_cast<size_t>(k)] = edges[static_cast<uint32_t>(at)].vertex;
            at = edges[static_cast<uint32_t>(at)].next;
        }
        // Only a ring that closes after exactly four steps is recorded; others keep kNone and are
        // later cut by chord length. This has to happen before the splitting, which adds vertices
        // to the rings.
        if (at == static_cast<int32_t>(e)) corners[static_cast<uint32_t>(edge.polygon)] = ring;
    }
    for (uint32_t e = 0; e < original; ++e) {
        int32_t v = edges[e].vertex;
        edges[e].band = static_cast<uint16_t>(v >= 0 ? bandOf(vertices[static_cast<uint32_t>(v)].value) : 0);
    }
    // Every edge that falls through thresholds is split at them, nearest first.
    std::vector<float> crossed;
    // Only edges from before the splitting are visited, as the new pieces each lie in one band
    // already. A paired edge is split from its falling side, which handles its rising partner too.
    // Once split, both have partners in their own band and are passed over.
    for (uint32_t e = original; e-- > 0;) {
        int32_t partner = edges[e].partner;
        int32_t endV = endVertex(static_cast<int32_t>(e));
        if (endV < 0 || edges[e].vertex < 0) continue;
        int startBand = edges[e].band;
        int endBand = partner != static_cast<int32_t>(e) ? edges[static_cast<uint32_t>(partner)].band
                                                          : bandOf(vertices[static_cast<uint32_t>(endV)].value);
        bool falls = endBand < startBand;
        // An edge that is its own partner has no falling counterpart to do the work, so it is also
        // split when it rises.
        bool lone = partner == static_cast<int32_t>(e) && endBand > startBand;
        if (!falls && !lone) continue;
        crossed.clear();
        // A fall from band 3 to 1 crosses t[3], then t[2]; a rise from 1 to 3 crosses t[2], then
        // t[3].
        if (falls) {
            for (int k = startBand; k > endBand; --k) crossed.push_back(t[k]);
        } else {
            for (int k = startBand + 1; k <= endBand; ++k) crossed.push_back(t[k]);
        }
        splitEdge(static_cast<int32_t>(e), crossed.data(), static_cast<int>(crossed.size()));
    }
    // Whether the upper of two neighbouring bands runs across a polygon's face from one of
    // its corners above the threshold between them to the other (1) or not (0), by the
    // face's saddle; -1 when the threshold does not split the face's corners along a
    // diagonal.
    auto upperBandJoins = [&](int32_t polygon, int b1, int b2) {
        if (polygon < 0 || static_cast<uint32_t>(polygon) >= corners.size() || std::abs(b1 - b2) != 1) return -1;
        const std::array<int32_t, 4>& corner = corners[static_cast<uint32_t>(polygon)];
        if (corner[0] == kNone) return -1;
        // Bands k - 1 and k meet at t[k], so the larger band number is the index of the threshold
        // between them.
        const float level = t[std::max(b1, b2)];
        float f[4];
        bool above[4];
        for (size_t k = 0; k < 4; ++k) {
            const float value = vertices[static_cast<uint32_t>(corner[k])].value;
            f[k] = value - level;
            above[k] = isoAbove(value, level);
        }
        // The two corners above the threshold go in the first and third place in both cases, which
        // is why the second one reorders the values.
        if (above[0] && above[2] && !above[1] && !above[3]) return isoSaddleJoins(f[0], f[1], f[2], f[3]) ? 1 : 0;
        if (above[1] && above[3] && !above[0] && !above[2]) return isoSaddleJoins(f[1], f[0], f[3], f[2]) ? 1 : 0;
        return -1;
    };
    // Every polygon whose band changes is cut between the places where it does.
    const uint32_t total = edges.count();
    // Chords added on the way are not starting points, but the walk round a ring passes through
    // them. A cut makes the band on both sides of its places equal, so they are skipped when the
    // loop reaches them.
    for (uint32_t e = total; e-- > 0;) {
        const Edge& edge = edges[e];
        if ((edge.flags & kEdgeHidden) || edge.next < 0) continue;
        int b1 = edge.band, b2 = edges[static_cast<uint32_t>(edge.next)].band;
        if (b1 == b2) continue;
        std::vector<int32_t> up, down;  // b1 -> b2 places, b2 -> b1 places
        uint32_t current = e;
        // Collects every place in the ring where these two bands meet, by the edge before the
        // change. Changes to a third band are left for the edge that starts them.
        for (uint32_t steps = 0; steps < edges.count(); ++steps) {
            const Edge& r = edges[current];
            if (r.next < 0) break;
            int here = r.band, there = edges[static_cast<uint32_t>(r.next)].band;
            if (here == b1 && there == b2) up.push_back(static_cast<int32_t>(current));
            if (here == b2 && there == b1) down.push_back(static_cast<int32_t>(current));
            if (static_cast<uint32_t>(r.next) == e) break;
            current = static_cast<uint32_t>(r.next);
        }
        // One run of each band: a single chord separates them.
        if (up.size() == 1 && down.size() == 1) {
            addChord(up[0], down[0]);
        } else if (up.size() == 2 && down.size() == 2) {
            // Two runs of each band: the places in ring order are up 0, down 0, up 1, down 1,
            // so pairing up k with down k cuts the two runs of b2 off apart, pairing them
            // crosswise the two runs of b1. The face's saddle decides which band runs across
            // it, as the surfaces decide it.
            const int joined = upperBandJoins(edge.polygon, b1, b2);
            bool b2Apart;
            if (joined >= 0) {
                // If the upper band runs across the face, the lower one is in two parts, and the
                // reverse. So b2 is apart when b1 is the upper band and joined, or when b2 is the
                // upper band and not joined.
                b2Apart = (joined == 1) == (b1 > b2);
            } else {
                // Not a face split by one threshold along a diagonal: the shorter pair of chords.
                auto length2 = [&](int32_t a, int32_t b) {
                    const Vertex& p = vertices[static_cast<uint32_t>(endVertex(a))];
                    const Vertex& q = vertices[static_cast<uint32_t>(endVertex(b))];
                    float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                    return dx * dx + dy * dy + dz * dz;
                };
                // Squared lengths are enough to compare, and a tie cuts the runs of b2 off.
                b2Apart = length2(up[0], down[0]) + length2(up[1], down[1]) <=
                          length2(up[0], down[1]) + length2(up[1], down[0]);
            }
            if (b2Apart) {
                addChord(up[0], down[0]);
                addChord(up[1], down[1]);
            } else {
                // The first chord leaves the other two places together in one ring, so the second
                // chord still cuts a single ring in two.
                addChord(up[0], down[1]);
                addChord(up[1], down[0]);
            }
        } else {
            // Other counts are reported and the ring stays uncut; the loop goes on with the
            // remaining edges.
            messageStream() << "Unable to find sensible conections on a polygon" << errorMessage;
            messageStream() << static_cast<int>(up.size()) << "," << static_cast<int>(down.size()) << errorMessage;
        }
    }
    // Marks alike again; the bands not shown hidden.
    for (uint32_t e = 0; e < edges.count(); ++e) {
        Edge& edge = edges[e];
        edge.flags &= static_cast<uint16_t>(~kEdgeParity);
        // The range test comes before the look-up, so parity is not read past its count + 1
        // entries. The flag is only added here, never removed, so the boundary ring stays hidden
        // even where its band is shown.
        if (edge.band > count || !parity[edge.band]) edge.flags |= kEdgeHidden;
    }
    computeNormals();
    return 0;
}
