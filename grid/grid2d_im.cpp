// 2D grids shown as meshes.
#include "grid/grid2d_im.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/runtime.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "model/faces_reader.h"
#include "model/topology.h"

namespace {

constexpr uint32_t kMeshVolumePairOutside = 1u;  // the exterior volume of every volume tree
// Ends the cell map. No run of missing cells can be mistaken for it, as the lowest negated int32
// count is -2147483647.
constexpr int32_t kCellMapEnd = static_cast<int32_t>(0x80000000u);
constexpr int32_t kMeshState = 4;
constexpr uint16_t kMeshFlags = kSurfTwoSided;

// A node value the mesh leaves out: the files' null (within 1e15 of 1e20), NaN or infinite.
bool isNullNode(float value) { return !std::isfinite(value) || std::fabs(static_cast<double>(value) - 1e20) < 1e15; }

// The surface finds its grid through its owner, so the face and volume arguments are not needed.
int meshLoadCallback(Face*, Surf* surface, Vol*) { return Grid2dImSurfLoad(surface); }

// Releases nothing: it is meant for a fresh record or one whose image and mesh have just been
// freed, and it leaves the face part alone.
void resetGridFields(Grid2dIm* record) {
    record->gridFlags = 0;
    record->heightOffset = 0.0f;
    std::memset(&record->values, 0, sizeof record->values);
    record->mesh = nullptr;
}

}  // namespace

// ---- Records --------------------------------------------------------------------------

Grid2dIm* Grid2dImCreate(Grid2dIm* records, const char* name, int n) {
    if (n <= 0) LogWrite(kLogError, "Grid2dImCreate: Invalid number %d", n);
    // Records passed in are initialised where they lie, without freeing what they held; one in use
    // must go through Grid2dImClear first, as Grid2dImRead does.
    if (records == nullptr) records = static_cast<Grid2dIm*>(MemAlloc(sizeof(Grid2dIm) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        FaceCreate(&records[i], name, 1);
        resetGridFields(&records[i]);
    }
    return records;
}

int Grid2dImClear(Grid2dIm* records, int n) {
    for (int i = 0; i < n; ++i) {
        Grid2dIm* record = &records[i];
        // The face's volume lists refer to the mesh; they go first.
        FaceFree(record, 1);
        // The flag, not the data pointer, tells whether an image exists; an entirely null grid has
        // none.
        if (record->gridFlags & kGrid2dHasValues) ImageFree(&record->values, 1);
        if (record->mesh != nullptr) PolyFree(record->mesh, 1);
        resetGridFields(record);
    }
    return 0;
}

int Grid2dImFree(Grid2dIm* records, int n) {
    if (records == nullptr) return 0;
    Grid2dImClear(records, n);
    // The array itself is released here, so it must come from the allocation in Grid2dImCreate;
    // for records in the caller's own storage use Grid2dImClear.
    MemFree(records);
    return 0;
}

// ---- Reading --------------------------------------------------------------------------

namespace {

// True when the grid's x-y frame (its first node and the two axes along its sides) is made of
// finite numbers.
bool placesFiniteArea(const Space& space) {
    double m[12];
    if (SpaceGetMatrix(&space, m) != 0) return false;
    // The matrix is 3 x 4 by rows: 0, 1, 4 and 5 are the x-y parts of the two axes, 3 and 7 the
    // origin. The z terms are left out, since a file may come without a z range.
    for (int at : {0, 1, 3, 4, 5, 7}) {
        if (!std::isfinite(m[at])) return false;
    }
    return std::isfinite(SpaceGetXLength(&space)) && std::isfinite(SpaceGetYLength(&space));
}

}  // namespace

Grid2dIm* Grid2dImRead(Grid2dIm* record, FILE* stream, const char* name) {
    const bool madeHere = record == nullptr;
    if (madeHere) {
        record = Grid2dImCreate(nullptr, name, 1);
    } else {
        // Copied before the clear, because the name may belong to the record whose face is about
        // to be freed.
        std::string keep = name != nullptr ? name : (record->name != nullptr ? record->name : "");
        Grid2dImClear(record, 1);
        FaceCreate(record, keep.empty() ? nullptr : keep.c_str(), 1);
    }
    // Only a record made here is freed. A caller's record stays allocated, but its former grid is
    // already gone.
    auto fail = [&]() -> Grid2dIm* {
        if (madeHere) Grid2dImFree(record, 1);
        return nullptr;
    };
    if (stream == nullptr) return fail();

    std::vector<float> raw;
    DataHeaderPtr header = readGridFile(stream, &raw, name != nullptr ? name : record->name, true);
    if (!header || !header->grid || header->type != 1 || header->grid->type != 1) return fail();
    const int64_t nx = header->grid->nx, ny = header->grid->ny;
    // Two nodes each way give at least one cell and keep the step 2 / (nx - 1) of the vertices
    // finite. The count is compared in 64 bits so that the product does not wrap.
    if (nx < 2 || ny < 2 || static_cast<int64_t>(raw.size()) != nx * ny) return fail();
    if (!placesFiniteArea(header->space)) {
        // A frame of no number (or of no end) places no node anywhere: the file is corrupt.
        setError(kErrGridCorrupt, "Grid %s is corrupted", name != nullptr ? name : record->name);
        return fail();
    }

    SpaceCopy(&record->space, &header->space);

    // Nulls become HUGE; the others give the value range.
    float minimum = HUGE_VALF, maximum = -HUGE_VALF;
    for (float& value : raw) {
        if (isNullNode(value)) {
            value = HUGE_VALF;
            continue;
        }
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    // ni and nj count cells, one fewer than the nodes; the mesh builders add the 1 back.
    record->ni = static_cast<int32_t>(nx - 1);
    record->nj = static_cast<int32_t>(ny - 1);
    record->nk = 1;
    // Still true only when no node had a value. The read succeeds all the same, with a record that
    // has no image and no mesh.
    if (maximum < minimum) {
        record->gridFlags |= kGrid2dEntirelyNull;
        return record;
    }

    // The margin around the heights: a twentieth of their range, or for a flat grid a
    // fiftieth of the diagonal of its x-y extent.
    double margin;
    if (isNearlyEqualFloat(minimum, maximum, 1.0)) {
        double xLength = SpaceGetXLength(&record->space), yLength = SpaceGetYLength(&record->space);
        margin = std::sqrt(xLength * xLength + yLength * yLength) / 50.0;
    } else {
        // Values from 100 to 200 give 5, and so a z range of 95 to 205 when the file has none. A
        // flat grid of 300 x 400 has a diagonal of 500 and gets 10.
        margin = (static_cast<double>(maximum) - minimum) * 0.05;
    }
    // A grid without an x-y extent still needs a z extent that can be inverted.
    if (!(margin > 0.0) || !std::isfinite(margin)) margin = 1.0;

    record->gridFlags |= kGrid2dHasValues;
    const int32_t sizes[2] = {static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
    ImageCreate(&record->values, nullptr, kImageRaster, kPixelFloat, sizes, 2, 1);
    float* heights = static_cast<float*>(record->values.data);

    // Heights in the normalised space. A file without a z range gets the values' range with
    // the margin. A file's own z range is taken as the range of values 0..1 (they run from
    // its bottom to its top); values beyond 0..1 are heights in the z units instead, and the
    // range is widened to hold them.
    Space& space = record->space;
    const bool hasZ = std::isfinite(space.zmin) && std::isfinite(space.zmax) && space.zmax > space.zmin;
    const bool fractions = minimum >= 0.0f && maximum <= 1.0f;
    // For fractions 0 becomes -1, 0.5 becomes 0 and 1 becomes 1.
    double scale = 2.0, offset = -1.0;
    if (!hasZ || !fractions) {
        if (hasZ) {
            // No margin is added here: a range of 0 to 50 with values from 10 to 80 becomes 0 to
            // 80.
            space.zmin = std::min(space.zmin, static_cast<double>(minimum));
            space.zmax = std::max(space.zmax, static_cast<double>(maximum));
        } else {
            space.zmin = static_cast<double>(minimum) - margin;
            space.zmax = static_cast<double>(maximum) + margin;
        }
        space.flags &= ~kSpaceNoZ;
        // Must follow the changes to the z range and its flag, as the inverse read next has to
        // belong to the new frame.
        FaceCalMatrix(record);
        double inverse[16];
        FaceGetInvMatrix(record, inverse);
        // The z row's factor for z and its constant term, in a 4 x 4 matrix stored by rows.
        scale = inverse[10];
        offset = inverse[11];
    } else {
        FaceCalMatrix(record);
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        // HUGE is copied unscaled, because Grid2dImVrtxBuild recognises a null node by comparing
        // with exactly that value.
        heights[i] = raw[i] == HUGE_VALF ? HUGE_VALF : static_cast<float>(raw[i] * scale + offset);
    }

    // One zone holding the mesh, every volume of the tree registered as used.
    FaceSetVolTypes(record, kVolSlotZones, 1, nullptr, nullptr, 0);
    FaceBuildVolTree(record);
    const int volumes = VolTreeCount(record->tree);
    for (int v = 0; v < volumes && v < record->volumeCount; ++v) VolSetUsed(record, &record->tree[v]);
    FaceResetIndexBox(record);

    // Only the empty surface is made here; its vertices and polygons come from the load callback,
    // which reads the heights stored above.
    record->mesh = Grid2dImMeshCreate(record);
    // All marks are dropped first, so that the search can find only a zone volume.
    VolTreeUnmark(record->tree, -1, -1);
    VolTreeMark(record->tree, kVolZone, -1);
    Vol* zone = VolTreeFindMarked(record->tree);
    if (zone != nullptr) {
        VolListAdd(zone, record->mesh);
        // The outside volume goes into the high 16 bits and the zone's index in the tree into the
        // low 16: index 3 gives 0x00010003. Without a zone the mesh keeps the pair from
        // Grid2dImMeshCreate and joins no volume list.
        record->mesh->volumePair = (kMeshVolumePairOutside << 16) | static_cast<uint32_t>(zone - record->tree);
    }
    return record;
}

// ---- The mesh surface -----------------------------------------------------------------

Surf* Grid2dImSurfCreate(Grid2dIm* record, int n) {
    Surf* surfaces = static_cast<Surf*>(MemAlloc(sizeof(Surf) * static_cast<size_t>(n > 0 ? n : 1)));
    for (int i = 0; i < n; ++i) {
        Surf* surface = &surfaces[i];
        SurfInit(surface, 0);
        VrtxCreate(&surface->vertices, 1);
        surface->state = kMeshState;
        surface->owner = record;
        // The first and last cell along each axis, both included: a grid of 5 x 4 nodes gives 0 to
        // 3 and 0 to 2, with a single layer in z.
        const int16_t box[6] = {0, 0, 0, static_cast<int16_t>(record->ni - 1), static_cast<int16_t>(record->nj - 1), 0};
        std::memcpy(surface->indexBox, box, sizeof box);
    }
    return surfaces;
}

Surf* Grid2dImMeshCreate(Grid2dIm* record) {
    Surf* mesh = Grid2dImSurfCreate(record, 1);
    SurfLayoutCreate(&mesh->vertices.layout, kMeshFlags, 1, true);
    SurfLayoutCreate(&mesh->fileLayout, kMeshFlags, 1, false);
    mesh->volumePair = (kMeshVolumePairOutside << 16) | 3u;
    mesh->load = meshLoadCallback;
    return mesh;
}

int Grid2dImSurfLoad(Surf* surface) {
    Grid2dIm* record = static_cast<Grid2dIm*>(surface->owner);
    // Accepts only the surface registered as the record's mesh, so loading works once Grid2dImRead
    // has stored it there; other surfaces made by Grid2dImSurfCreate are refused.
    if (record == nullptr || record->mesh != surface) return kStatusError;
    // Earlier geometry is dropped first, so a repeated load rebuilds the mesh instead of adding to
    // it.
    SurfUnload(surface);
    int32_t* nodeTable = Grid2dImVrtxBuild(surface, record);
    Grid2dImPolyBuild(record, surface, nodeTable);
    // The table only carries vertex numbers from the vertex step to the polygon step.
    MemFree(nodeTable);
    return 0;
}

int32_t* Grid2dImVrtxBuild(Surf* surface, Grid2dIm* record) {
    const int nx = record->ni + 1, ny = record->nj + 1;
    const float* values = (record->gridFlags & kGrid2dHasValues) ? static_cast<const float*>(record->values.data) : nullptr;
    // The nodes span the square from -1 to 1: five nodes along x lie 0.5 apart. The positions are
    // summed step by step, so the last one may miss 1 by a rounding error.
    const float dx = 2.0f / static_cast<float>(nx - 1), dy = 2.0f / static_cast<float>(ny - 1);
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);

    VrtxClear(&surface->vertices, 1);
    // Room is taken for every node; the count is cut back at the end to the vertices really made.
    const uint32_t first = VrtxAdd(surface, static_cast<uint32_t>(nodes));
    int32_t* table = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * (nodes > 0 ? nodes : 1)));
    uint32_t made = 0;
    float y = -1.0f;
    for (int j = 0; j < ny; ++j, y += dy) {
        float x = -1.0f;
        for (int k = 0; k < nx; ++k, x += dx) {
            // The table runs along j first, the values along k first. With nx = 3 and ny = 2, node
            // k = 1, j = 0 is table element 2 but value 1.
            int32_t& entry = table[static_cast<size_t>(k) * ny + j];
            // Without values the mesh is a flat sheet at the offset; with them the offset shifts
            // every height.
            float height = record->heightOffset;
            if (values != nullptr) {
                const float value = values[static_cast<size_t>(j) * nx + k];
                if (value == HUGE_VALF) {
                    entry = -1;
                    continue;
                }
                height += value;
            }
            // Null nodes use up no number, so the vertices stay contiguous and the table is the
            // only way from a node to its vertex.
            const uint32_t number = first + made++;
            float* point = VrtxPoint(VrtxRecord(&surface->vertices, number));
            point[0] = x;
            point[1] = y;
            point[2] = height;
            entry = static_cast<int32_t>(number);
        }
    }
    surface->vertices.count = first + made;
    return table;
}

void Grid2dImPolyBuild(Grid2dIm* record, Surf* surface, const int32_t* nodeTable) {
    const int nx = record->ni + 1, ny = record->nj + 1;
    const SurfLayout* layout = &surface->vertices.layout;
    const size_t cells = static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1);
    const size_t slot = PolyBytes(layout, 4);
    surface->polygons = static_cast<char*>(MemAllocZero(slot * (cells > 0 ? cells : 1)));
    // One word per cell is enough, as a run of missing cells takes a single word; the extra one is
    // for the end mark.
    surface->cells = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * (cells + 1)));

    static const uint16_t kOpenEdges[4] = {kEdgeNone, kEdgeNone, kEdgeNone, kEdgeNone};
    auto node = [&](int k, int j) { return nodeTable[static_cast<size_t>(k) * ny + j]; };
    char* poly = surface->polygons;
    int32_t polygons = 0, entries = 0, missingRun = 0;
    for (int k = 0; k + 1 < nx; ++k) {
        for (int j = 0; j + 1 < ny; ++j) {
            // The corners go round the cell, so successive ones share a side. One null corner is
            // enough to drop the whole cell.
            const int32_t corners[4] = {node(k, j), node(k, j + 1), node(k + 1, j + 1), node(k + 1, j)};
            if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0 || corners[3] < 0) {
                ++missingRun;
                continue;
            }
            if (missingRun > 0) {
                // A run is written only when a present cell follows or the grid ends, and it may
                // span columns. Present, missing, missing, present is stored as 1, -2, 1.
                surface->cells[entries++] = -missingRun;
                missingRun = 0;
            }
            surface->cells[entries++] = 1;
            poly[0] = 0;
            poly[1] = static_cast<char>(0xFF);
            PolySetCornerCount(poly, 4);
            char* vertices[4];
            for (int c = 0; c < 4; ++c) vertices[c] = VrtxRecord(&surface->vertices, static_cast<uint32_t>(corners[c]));
            NodeCreate(PolyNodes(poly, layout), 4, vertices, kOpenEdges);
            // Advances for present cells only, so the polygons lie packed without gaps and the
            // cell map tells which cells they belong to.
            poly += slot;
            ++polygons;
        }
    }
    if (missingRun > 0) surface->cells[entries++] = -missingRun;
    surface->cells[entries] = kCellMapEnd;
    surface->polygonCount = polygons;
    surface->nodeCount = 4 * polygons;
    // The end mark is not counted.
    surface->cellWordCount = entries;

    SurfSortNodes(surface);
    if (layout->flags & kSurfVertexNormal) SurfCalNormals(surface);
    if (layout->flags & kSurfPolyNormal) SurfCalPolyNormals(surface);
}
