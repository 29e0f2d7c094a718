// Small faces models built in memory for the drawing, clipping and volume tests.
//
// A fixture names its volumes (root 0, exterior 1, hierarchy root 2, then the test's own
// volumes) and its surfaces as plain descriptions; the surfaces are built with the model
// library's topology functions and rebuilt by their load callback whenever a pass reloads
// them (in the memory layout the pass asks for), just as a file surface would be read again.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/faces.h"
#include "model/faces_reader.h"
#include "data/runtime.h"
#include "model/topology.h"

namespace fixture {

// Input for one surface. The registry keeps a pointer to it and buildSurface reads it again on
// each reload, so it must keep its address while its surface exists.
struct SurfaceDescription {
    std::string name = "surface";
    uint16_t flags = 0;              // polygon kind, lattice kind, 0x100, 0x200
    uint32_t pair = 0xFFFFFFFFu;     // low: first-list volume, high: second-list volume
    uint32_t surfaceClass = 0;
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<uint8_t> polygonClass;   // bits 0-2, one per polygon (default 0)
    std::vector<uint32_t> polygonPairs;  // with flag 0x100, one per polygon
    // One flat list for the whole surface: with two quadrilaterals, corner 0 of the second takes
    // entry 4. Missing entries become kEdgeNone.
    std::vector<uint16_t> edges;         // one per corner in polygon order (default none)
    int16_t indexBox[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int32_t> cells;
    bool hasPlane = false;
    float plane[4] = {0, 0, 0, 0};
    int loads = 0;                   // how often the surface was built
};

// Position in the list passed to Model decides the volume number: entry 0 becomes volume 3, entry
// 1 volume 4. Surface numbers index the surface list passed along with it.
struct VolumeDescription {
    uint32_t flags = 1 | 0x300 | 0x400;  // type, show bits, smooth fill
    uint32_t key = 0xFFFFFFFFu;
    int parent = 2;
    uint16_t id = 0;
    std::vector<int> first, second;  // surface numbers
};

// Links a surface's address to its description, because the load callback receives only the
// model's own types. Being a static of an inline function, the table is shared by all translation
// units. Erasing an entry makes that surface's next load fail.
inline std::map<const Surf*, SurfaceDescription*>& registry() {
    static std::map<const Surf*, SurfaceDescription*> table;
    return table;
}

// Builds the records in whatever layout the surface holds at this moment, so the same description
// can yield different record sizes and normals from one load to the next. Vertices come first,
// since polygon nodes point at vertex records.
inline void buildSurface(Surf* surface, SurfaceDescription* d) {
    ++d->loads;
    // The Model constructor has already set the count to the number of points with no records
    // behind it, so VrtxAdd must start from an empty array here.
    surface->vertices.count = 0;
    surface->vertices.capacity = 0;
    surface->vertices.data = nullptr;
    const SurfLayout* layout = &surface->vertices.layout;
    VrtxAdd(surface, static_cast<uint32_t>(d->points.size()));
    for (size_t v = 0; v < d->points.size(); ++v) {
        float* p = VrtxPoint(VrtxRecord(&surface->vertices, static_cast<uint32_t>(v)));
        p[0] = d->points[v][0], p[1] = d->points[v][1], p[2] = d->points[v][2];
        VrtxSetFirstNode(VrtxRecord(&surface->vertices, static_cast<uint32_t>(v)), nullptr);
    }
    // Polygon records vary in length with their corner count and lie back to back in one block, so
    // the total is summed first. A surface without polygons still gets a one-byte block.
    size_t bytes = 0;
    for (const auto& polygon : d->polygons) bytes += PolyBytes(layout, static_cast<int>(polygon.size()));
    surface->polygons = static_cast<char*>(MemAllocZero(bytes ? bytes : 1));
    surface->polygonCount = static_cast<int32_t>(d->polygons.size());
    surface->nodeCount = 0;
    surface->state |= kSurfStateInline;
    char* poly = surface->polygons;
    size_t edgeAt = 0;
    for (size_t p = 0; p < d->polygons.size(); ++p) {
        const auto& polygon = d->polygons[p];
        poly[0] = static_cast<char>(p < d->polygonClass.size() ? d->polygonClass[p] : 0);
        PolySetCornerCount(poly, static_cast<uint16_t>(polygon.size()));
        // A zero offset means the layout holds no pair per polygon. Polygons beyond the end of
        // polygonPairs fall back to the surface's own pair.
        if (layout->polyPairOffset) {
            uint32_t pair = p < d->polygonPairs.size() ? d->polygonPairs[p] : d->pair;
            std::memcpy(poly + layout->polyPairOffset, &pair, sizeof pair);
        }
        std::vector<char*> corners;
        std::vector<uint16_t> codes;
        for (uint32_t v : polygon) {
            corners.push_back(VrtxRecord(&surface->vertices, v));
            codes.push_back(edgeAt < d->edges.size() ? d->edges[edgeAt] : static_cast<uint16_t>(kEdgeNone));
            // Runs on across polygons and is not reset for each one, which is what makes the edge
            // list flat.
            ++edgeAt;
        }
        NodeCreate(PolyNodes(poly, layout), static_cast<int>(polygon.size()), corners.data(), codes.data());
        surface->nodeCount += static_cast<int32_t>(polygon.size());
        // PolyNext gets only the record and the layout, so the corner count has to be stored in
        // the record before this step.
        poly = PolyNext(poly, layout);
    }
    // Sorting and the normals work on the whole surface, so they wait until each polygon has its
    // nodes. Normals are computed only when the layout has room for them.
    SurfSortNodes(surface);
    if (layout->flags & kSurfVertexNormal) SurfCalNormals(surface);
    if (layout->flags & kSurfPolyNormal) SurfCalPolyNormals(surface);
    surface->cellWordCount = static_cast<int32_t>(d->cells.size());
    if (!d->cells.empty()) {
        surface->cells = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * d->cells.size()));
        std::memcpy(surface->cells, d->cells.data(), sizeof(int32_t) * d->cells.size());
    }
}

// Load callback of the fixture's surfaces: 0 on success, nonzero when the surface is not
// registered.
inline int loadSurface(Face*, Surf* surface, Vol*) {
    auto found = registry().find(surface);
    if (found == registry().end()) return 1280;
    // Unloading comes after the lookup, so a failed load leaves the existing records untouched.
    SurfUnload(surface);
    buildSurface(surface, found->second);
    return 0;
}

// A model of the test's volumes and surfaces on an ni x nj x nk lattice in the world box.
class Model {
public:
    // The world box is given as low, high pairs for x, y and z, and defaults to -1..1 on each
    // axis. The descriptions are moved into the member before the body runs, so pointers taken
    // below refer to their final place.
    Model(std::vector<VolumeDescription> volumes, std::vector<SurfaceDescription> surfaces, int ni = 1, int nj = 1,
          int nk = 1, const double* worldBox = nullptr, int32_t zUnits = 8)
        : surfaces_(std::move(surfaces)) {
        model_ = FaceCreate(nullptr, "fixture", 1);
        const double unit[6] = {-1, 1, -1, 1, -1, 1};
        const double* b = worldBox ? worldBox : unit;
        model_->space.xyUnits = 8;
        model_->space.zUnits = zUnits;
        SpaceSetBox(&model_->space, b[0], b[1], b[2], b[3], b[4], b[5], true);
        FaceCalMatrix(model_);
        model_->ni = ni, model_->nj = nj, model_->nk = nk;
        FaceResetIndexBox(model_);

        const int count = 3 + static_cast<int>(volumes.size());
        Vol* tree = VolCreate(nullptr, count);
        for (int v = 0; v < count; ++v) {
            tree[v].index = v;
            tree[v].next = tree[v].child = tree[v].parent = nullptr;
        }
        tree[0].flags = 13 | 0x300;
        tree[1].flags = 14 | 0x300 | 0x400;
        tree[2].flags = 15 | 0x300;
        // The root keeps -1, which is never used as an index because the linking loop stops at
        // volume 1.
        std::vector<int> parents(static_cast<size_t>(count), -1);
        parents[1] = 0, parents[2] = 0;
        for (size_t v = 0; v < volumes.size(); ++v) {
            Vol* volume = &tree[3 + v];
            volume->flags = volumes[v].flags;
            volume->key = volumes[v].key;
            volume->id = volumes[v].id;
            parents[3 + v] = volumes[v].parent;
        }
        for (int v = count - 1; v >= 1; --v) {  // children in order: prepend from the back
            // With volumes 3 and 4 under volume 2, 4 is linked first and 3 is then put before it,
            // giving the child order 3, 4.
            Vol* parent = &tree[parents[static_cast<size_t>(v)]];
            tree[v].parent = parent;
            tree[v].next = parent->child;
            parent->child = &tree[v];
        }
        model_->tree = tree;
        model_->volumeCount = count;

        // Allocated once at full size: registry keys, volume lists and the second-list array all
        // hold addresses inside this block.
        model_->surfaces = static_cast<Surf*>(MemAlloc(sizeof(Surf) * (surfaces_.empty() ? 1 : surfaces_.size())));
        model_->surfaceCount = static_cast<int32_t>(surfaces_.size());
        for (size_t s = 0; s < surfaces_.size(); ++s) {
            Surf* surface = &model_->surfaces[s];
            SurfaceDescription* d = &surfaces_[s];
            SurfInit(surface, d->flags);
            surface->name = MemStrDup(d->name.c_str());
            surface->volumePair = d->pair;
            surface->surfaceClass = d->surfaceClass;
            std::memcpy(surface->indexBox, d->indexBox, sizeof surface->indexBox);
            // Only the count is known at this point; the vertex records appear when the load
            // callback runs.
            surface->vertices.count = static_cast<uint32_t>(d->points.size());
            if (d->hasPlane) {
                surface->plane = PlaneCreate(nullptr, 1);
                surface->plane->a = d->plane[0], surface->plane->b = d->plane[1];
                surface->plane->c = d->plane[2], surface->plane->d = d->plane[3];
            }
            surface->load = loadSurface;
            registry()[surface] = d;
        }
        // Second lists are slices of one shared array, sized here in advance. If two volumes list
        // 1 and 2 surfaces, the total is 3 and their slices start at 0 and 1.
        size_t secondTotal = 0;
        for (const auto& v : volumes) secondTotal += v.second.size();
        model_->surfaceLists = static_cast<Surf**>(MemAlloc(sizeof(Surf*) * (secondTotal ? secondTotal : 1)));
        model_->surfaceListLength = static_cast<int32_t>(secondTotal);
        size_t at = 0;
        for (size_t v = 0; v < volumes.size(); ++v) {
            Vol* volume = &tree[3 + v];
            for (int s : volumes[v].first) VolListAdd(volume, &model_->surfaces[s]);
            volume->secondList = model_->surfaceLists + at;
            volume->secondCount = static_cast<uint16_t>(volumes[v].second.size());
            for (int s : volumes[v].second) model_->surfaceLists[at++] = &model_->surfaces[s];
        }
    }
    ~Model() {
        // Entries go before the model is freed, otherwise the table would keep addresses of dead
        // surfaces and descriptions.
        for (int32_t s = 0; s < model_->surfaceCount; ++s) registry().erase(&model_->surfaces[s]);
        FaceDelete(model_, 1);
    }
    // A copy would share the model pointer and delete it twice. Helpers can still return a Model
    // by value, as a returned temporary is constructed in place.
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Face* face() const { return model_; }
    Surf* surface(int s) const { return &model_->surfaces[s]; }
    // Numbers include the three fixed volumes, so the test's first volume is volume(3).
    Vol* volume(int v) const { return &model_->tree[v]; }
    SurfaceDescription& description(int s) { return surfaces_[static_cast<size_t>(s)]; }

private:
    Face* model_ = nullptr;
    std::vector<SurfaceDescription> surfaces_;
};

// A planar quadrilateral surface (kind 2) with its outward plane.
inline SurfaceDescription quad(const std::string& name, std::array<float, 3> a, std::array<float, 3> b,
                               std::array<float, 3> c, std::array<float, 3> d, uint32_t pair) {
    SurfaceDescription s;
    s.name = name;
    s.flags = 2;
    s.pair = pair;
    s.points = {a, b, c, d};
    s.polygons = {{0, 1, 2, 3}};
    // The normal is (b - a) x (d - a), so the corners must run counter-clockwise seen from outside
    // and a, b, d must not lie on one line. For a = (0,0,0), b = (1,0,0), d = (0,1,0) it is
    // (0,0,1). Corner c is not consulted and has to lie in the same plane.
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    Vec3Normalize(n);
    s.hasPlane = true;
    s.plane[0] = n[0], s.plane[1] = n[1], s.plane[2] = n[2];
    // The plane is stored as n . p = d, with d on the right-hand side: a top face at z = 1 and a
    // bottom face at z = -1 both get d = 1.
    s.plane[3] = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
    return s;
}

// pairOf(3, 4) gives 0x00040003. Both numbers must fit in 16 bits, as a larger first number would
// spill into the second.
inline uint32_t pairOf(int first, int second) {
    return (static_cast<uint32_t>(second) << 16) | static_cast<uint32_t>(first);
}

// The six outward faces of the box [lo, hi] as planar surfaces between the volume and the
// exterior (volume 1).
inline std::vector<SurfaceDescription> boxFaces(int volume, std::array<float, 3> lo, std::array<float, 3> hi) {
    // Callers pick faces by position, bottom at 0 and top at 1, so the order below matters. Each
    // face's corner order turns its normal outwards provided lo is below hi on each axis: the
    // bottom steps along y before x, which gives a normal towards -z.
    const uint32_t pair = pairOf(volume, 1);
    const float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    return {
        quad("bottom", {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, pair),
        quad("top", {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, pair),
        quad("south", {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, pair),
        quad("north", {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, pair),
        quad("west", {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, pair),
        quad("east", {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, pair),
    };
}

}  // namespace fixture
