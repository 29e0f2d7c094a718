// Transform grids of conformal 3D grids: the reader's hook, the construction from the
// bounding surfaces, the resampling of a surface file, cell dividers and the divided
// surface.
#include "grid/xform_grids.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/grid_geometry.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "grid/grid2d_interp.h"
#include "grid/lattice_frame.h"
#include "grid/surface_extrapolation.h"
#include "data/input_file.h"
#include "platform/program_lines.h"

namespace {

// Written to nodes that have no value; tests go through isNull rather than comparing with this
// constant.
constexpr float kNull = 1e20f;
// NaN counts as null too, because it would otherwise slip through the comparisons and spread
// through the arithmetic below.
bool isNull(double value) { return isNullValue(value) || std::isnan(value); }

// Lets InterpPtr release a Grid2dInterp on each early return and when bad_alloc unwinds the build.
struct InterpFree {
    void operator()(Grid2dInterp* s) const { Grid2dInterpFree(s); }
};
using InterpPtr = std::unique_ptr<Grid2dInterp, InterpFree>;

// The grid's layer sizes; false when they cannot be held.
bool layerSizes(const GridInfo& grid, size_t* nodes, size_t* cells) {
    // At least one cell is needed: with a single row or column the cell count (nx - 1)(ny - 1)
    // would be 0.
    if (grid.nx < 2 || grid.ny < 2) return false;
    const int64_t n = grid.nx * grid.ny;
    // A layer beyond 2^28 nodes (a gigabyte per array) is not something a header alone may
    // make the program take.
    if (grid.nx > (int64_t(1) << 28) || grid.ny > (int64_t(1) << 28) || n > (int64_t(1) << 28)) return false;
    *nodes = static_cast<size_t>(n);
    *cells = static_cast<size_t>((grid.nx - 1) * (grid.ny - 1));
    return true;
}

// The conformal record's ends after the exchange for depth units.
struct Ends {
    int type = 0;
    std::string highPath, lowPath;
    // An extension is a length in z units unless its relative flag is set; then, for type 1, it is
    // a fraction of the local distance between the surfaces.
    double highExtension = 0, lowExtension = 0;
    bool highRelative = false, lowRelative = false;
};

// Restates the record so that "high" is the end with the larger z. Under depth units top and
// bottom change places, and so do types 2 and 3, which each follow a single surface: a depth grid
// of type 2 is built as type 3 from its bottom path. Type 1 uses both surfaces and keeps its
// number.
Ends endsOf(const ConformalRecord& record, int zUnits) {
    Ends ends;
    auto extension = [](double value) { return isNull(value) ? 0.0 : value; };
    // The test for a positive unit comes first because the unknown unit -1 has all bits set and
    // would otherwise pass as depth.
    const bool depth = zUnits > 0 && (zUnits & kDepthUnitFlag);
    ends.type = record.type;
    if (!depth) {
        ends.highPath = record.topPath;
        ends.lowPath = record.bottomPath;
        ends.highExtension = extension(record.topNumber);
        ends.lowExtension = extension(record.bottomNumber);
        ends.highRelative = record.topInteger != 0;
        ends.lowRelative = record.bottomInteger != 0;
    } else {
        ends.highPath = record.bottomPath;
        ends.lowPath = record.topPath;
        ends.highExtension = extension(record.bottomNumber);
        ends.lowExtension = extension(record.topNumber);
        ends.highRelative = record.bottomInteger != 0;
        ends.lowRelative = record.topInteger != 0;
        if (ends.type == 2) ends.type = 3;
        else if (ends.type == 3) ends.type = 2;
    }
    return ends;
}

// A path of only spaces and tabs counts as no path, so that end becomes a constant surface or,
// where the type needs it, an error.
bool hasPath(const std::string& path) {
    for (char c : path)
        if (c != ' ' && c != '\t') return true;
    return false;
}

}  // namespace

// ---- Entry --------------------------------------------------------------------------------

int XformGridsPrepare(DataHeader* header) {
    if (header == nullptr || header->type != 6 || !header->grid || !header->grid->conformal) return 0;
    ConformalRecord& record = *header->grid->conformal;
    if (record.type == 0) return 0;
    const bool anyArray = !record.transform64.empty() || !record.transform65.empty() || !record.transform66.empty();
    // Stored arrays are kept only from version 4 on and only if their sizes match the grid: 64 and
    // 65 hold one element per node, 66 one per cell. With nx = 4 and ny = 3 that is 12, 12 and 6.
    // Sizes alone are compared, not contents.
    if (header->version >= 4 && anyArray) {
        size_t nodes = 0, cells = 0;
        const bool fits = layerSizes(*header->grid, &nodes, &cells) && record.transform64.size() == nodes &&
                          record.transform65.size() == nodes && record.transform66.size() == cells;
        if (fits) return 0;
        freeXformGrids(header);
        return buildXformGrids(header);
    }
    freeXformGrids(header);
    const int result = buildXformGrids(header);
    // Raised only after a successful build, so that the next call accepts the new arrays instead
    // of rebuilding them. After a failure the old version stays and the next call tries again.
    if (result == 0 && header->version < 4) header->version = 4;
    return result;
}

void installGridFileHooks() { setConformalPrepareHook(XformGridsPrepare); }

// Fills transform64 (base z of each node column), transform65 (its spacing) and transform66 (the
// diagonal of each cell). Returns 0 on success or when there is nothing to build, 1 when the high
// surface fails, 2 when the low one fails, 100 for a spacing that is not positive, and -1 for
// geometry or memory errors.
int buildXformGrids(DataHeader* header) {
    if (header == nullptr || !header->grid || !header->grid->conformal) return 0;
    GridInfo& grid = *header->grid;
    ConformalRecord& record = *grid.conformal;
    if (record.type == 0) return 0;
    const Ends ends = endsOf(record, header->space.zUnits);
    // Whatever arrays the record held are rebuilt: a failure leaves it without any.
    freeXformGrids(header);
    // 2. The 3D grid's geometry.
    double x0, y0, z0, xLength, yLength, zLength, first[2], second[2];
    if (getGridOrigin3d(header, &x0, &y0, &z0) != 0) {
        setError(kErrGeneral, "unable to get grid pivot information");
        return -1;
    }
    if (getGridLengths3d(header, &xLength, &yLength, &zLength) != 0) {
        setError(kErrGeneral, "unable to get grid range information");
        return -1;
    }
    if (getGridAxes(header, first, second) != 0) {
        setError(kErrGeneral, "unable to get rotation information");
        return -1;
    }
    LatticeFrame frame;
    if (latticeFrameOf(header, &frame) != 0) {
        setError(kErrGeneral, "unable to get grid range information");
        return -1;
    }
    // The z range supplies the flat surface for an end that has no file.
    const double zmax = z0 + zLength, zmin = z0;
    const int nx = frame.nx, ny = frame.ny;
    // Intervals between node layers, so nz = 11 gives 10. The minimum of 1 keeps the divisions
    // below valid for a single layer.
    const int64_t layers = std::max<int64_t>(grid.nz - 1, 1);
    // 4. The surfaces each type needs.
    const bool highFromFile = hasPath(ends.highPath), lowFromFile = hasPath(ends.lowPath);
    // Type 1 needs both surfaces, type 3 the high one and type 2 the low one. The end a type does
    // not need may still name a file, which then takes part in measuring the thickness.
    if ((ends.type == 1 || ends.type == 3) && !highFromFile) {
        setError(kErrGeneral, "missing top internal conformal information");
        return 1;
    }
    if ((ends.type == 1 || ends.type == 2) && !lowFromFile) {
        setError(kErrGeneral, "missing bottom internal conformal information");
        return 2;
    }
    size_t nodes = 0, cellCount = 0;
    if (!layerSizes(grid, &nodes, &cellCount)) {
        setError(kErrGeneral, "memory allocation error");
        return -1;
    }
    try {
        // 5.
        std::vector<float> high(nodes), low(nodes), cells(cellCount);
        // One set of dividers serves both surfaces. It comes from the low surface for types 1 and
        // 2 and from the high one for type 3.
        std::vector<int32_t> dividers(cellCount);
        InterpPtr highInterp, lowInterp;
        // 6. The high surface.
        if (highFromFile) {
            Grid2dInterp* interp = nullptr;
            if (readConformalSurface(*header, ends.highPath, high.data(), cells.data(), &interp) != 0) return 1;
            highInterp.reset(interp);
            // Must run before the low surface is read, since that read overwrites cells with its
            // own centre values.
            if (ends.type == 3) computeCellDividers(nx, ny, high.data(), cells.data(), dividers.data());
        } else {
            fillConstantSurface(nx, ny, static_cast<float>(zmax), high.data(), dividers.data());
        }
        // 7. The low surface.
        if (lowFromFile) {
            Grid2dInterp* interp = nullptr;
            if (readConformalSurface(*header, ends.lowPath, low.data(), cells.data(), &interp) != 0) return 2;
            lowInterp.reset(interp);
            if (ends.type == 1 || ends.type == 2) computeCellDividers(nx, ny, low.data(), cells.data(), dividers.data());
        } else {
            // No dividers are passed here, so those already taken from the high surface survive.
            fillConstantSurface(nx, ny, static_cast<float>(zmin), low.data(), nullptr);
        }
        // 8.
        std::vector<float>().swap(cells);
        // Allocated only after the swap above has given back the memory of cells, which keeps the
        // peak lower; clear() would have kept the capacity.
        std::vector<float> base(nodes), spacing(nodes);
        // 9, 10. Extensions and the spacing.
        const double eH = ends.highExtension, eL = ends.lowExtension;
        // A spacing of 0 or null asks for one to be computed. For type 1 it is the nominal layer
        // height, used below only for collapsed columns. For the others it is the greatest
        // thickness plus both extensions, shared among the layers: thickness 80, extensions 10 and
        // 10 and 10 layers give 10.
        double s = record.realParameter;
        if (s == 0 || isNull(s)) {
            if (ends.type == 1) {
                s = zLength / static_cast<double>(layers);
            } else {
                // Both measurements raise the same maximum. Starting from 0 means that places
                // where the surfaces cross cannot make it negative.
                double thickness = 0;
                if (highFromFile)
                    measureSurfaceSpan(1, frame, highInterp.get(), high.data(), dividers.data(), low.data(), &thickness);
                if (lowFromFile)
                    measureSurfaceSpan(-1, frame, lowInterp.get(), low.data(), dividers.data(), high.data(), &thickness);
                s = (thickness + eH + eL) / static_cast<double>(layers);
            }
            // Stored in the record, so a later build finds a nonzero spacing and does not measure
            // again.
            record.realParameter = s;
        }
        // A surface whose evaluation met bad input fails the build now.
        if (highInterp && highInterp->failure) return 1;
        if (lowInterp && lowInterp->failure) return 2;
        // Type 1 is exempt because each of its columns gets its own step. The negated test also
        // rejects NaN.
        if (ends.type != 1 && !(s > 0)) {
            setError(kErrGeneral, "calculated conformal spacing is less than or equal to zero");
            return 100;
        }
        // 11. Each node column.
        for (size_t n = 0; n < nodes; ++n) {
            const float h = high[n], l = low[n];
            switch (ends.type) {
            case 1: {
                // With either surface missing, the column has no position: its base is null and
                // its spacing 0.
                if (isNull(h) || isNull(l)) {
                    base[n] = kNull;
                    spacing[n] = 0;
                    break;
                }
                const double d = static_cast<float>(h - l);
                // A relative extension is scaled by the local distance d, an absolute one by 1.
                // With h = 100, l = 60, a relative high extension of 0.25, an absolute low one of
                // 5 and 10 layers, step is (10 + 40 + 5) / 10 = 5.5 and first is 55, so the last
                // node lies at 110, which is h plus its extension of 10.
                const double fH = ends.highRelative ? d : 1, fL = ends.lowRelative ? d : 1;
                double step = (fH * eH + d + fL * eL) / static_cast<double>(layers);
                double first = l - fL * eL;
                // Both conditions are needed: surfaces that touch or cross but are held apart by
                // their extensions still have a positive step and keep it. For h = l = 50 without
                // extensions, s = 10 and 10 layers, the column runs from 45 to 55 in steps of 1.
                if (d <= 0 && step <= 0) {
                    // Collapsed: one spacing centred between the surfaces.
                    first = (double(h) + l) / 2 - s / 2;
                    step = s / static_cast<double>(layers);
                }
                base[n] = static_cast<float>(first);
                spacing[n] = static_cast<float>(step);
                break;
            }
            case 2:
                // Type 2 hangs the grid on the low surface: layer 0 lies eL below it and the
                // spacing is the same in each column, so the high surface affects only a computed
                // s.
                base[n] = isNull(l) ? kNull : static_cast<float>(l - eL);
                spacing[n] = static_cast<float>(s);
                break;
            default:
                // Type 3 works down from the high surface so that the last layer lies eH above it.
                // With h = 100, eH = 5, 10 layers and s = 2 the base is 85, and 85 + 20 = 105.
                base[n] = isNull(h) ? kNull : static_cast<float>(h - (static_cast<double>(layers) * s - eH));
                spacing[n] = static_cast<float>(s);
                break;
            }
        }
        // 12.
        record.transform64 = std::move(base);
        // The arrays reach the record only here, after the last check, so a failed build never
        // leaves a partial set behind.
        record.transform65 = std::move(spacing);
        record.transform66 = std::move(dividers);
        return 0;
    } catch (const std::bad_alloc&) {
        freeXformGrids(header);
        setError(kErrGeneral, "memory allocation error");
        return -1;
    }
}

// ---- Surfaces -------------------------------------------------------------------------------

int readConformalSurface(const DataHeader& header, const std::string& path, float* nodes, float* cells,
                         Grid2dInterp** interpOut) {
    *interpOut = nullptr;
    // 1. The 3D grid's lattice.
    LatticeFrame frame;
    const char* what = nullptr;
    if (latticeFrameOf(&header, &frame, &what) != 0) {
        setError(kErrGeneral, std::strcmp(what, "pivot") == 0 ? "unable to get grid pivot information"
                                                               : "unable to get rotation information");
        return -1;
    }
    // 2. The surface with its values, border removed.
    FILE* file = openInputFile(path, "rb");
    if (file == nullptr) {
        // errno is saved at once, before another call can change it.
        const int error = errno;
        setError(kErrGeneral, "Error on open of file %s: %s", path.c_str(), std::strerror(error));
        return -1;
    }
    // Old errors are dropped first, so the reason quoted below belongs to this read.
    clearErrors();
    std::vector<float> values;
    DataHeaderPtr surface = readGridInner(file, &values, path.c_str());
    std::fclose(file);
    if (!surface) {
        // Copied into a string before setError is called, so the message does not depend on the
        // stored error text staying unchanged during that call.
        const std::string reason = getErrorText();
        setError(kErrGeneral, "Error on reading file %s: %s", path.c_str(), reason.c_str());
        return -1;
    }
    // The count must be exactly nx times ny, because the interpolation and extrapolation below
    // take the bare pointer with the surface's own dimensions.
    if (surface->type != 1 || !surface->grid ||
        values.size() != static_cast<size_t>(surface->grid->nx) * static_cast<size_t>(surface->grid->ny)) {
        setError(kErrGeneral, "Error on reading file %s: %s", path.c_str(), "it is not a 2D grid with node values");
        return -1;
    }
    // 3. Z units: the same unit, the surface negated between elevation and depth.
    const int surfaceUnits = surface->space.zUnits, gridUnits = header.space.zUnits;
    // Units are compared only when both are known (-1 is unknown), and without the depth flag: the
    // same unit as elevation and as depth is accepted, and the sign is settled below.
    if (surfaceUnits != -1 && gridUnits != -1) {
        auto plain = [](int units) { return units > 0 ? (units & ~kDepthUnitFlag) : units; };
        if (plain(surfaceUnits) != plain(gridUnits)) {
            setError(kErrGeneral, "Z units for transform grid %s does not match 3d units", path.c_str());
            return -1;
        }
    }
    // The direction is compared even when one unit is unknown: a depth surface under a grid
    // of unknown elevation units is still depth.
    const bool surfaceDepth = surfaceUnits > 0 && (surfaceUnits & kDepthUnitFlag);
    const bool gridDepth = gridUnits > 0 && (gridUnits & kDepthUnitFlag);
    // Nulls are left as they are, so that they are still recognised as null after the sign change.
    if (surfaceDepth != gridDepth)
        for (float& v : values)
            if (!isNull(v)) v = -v;
    // 4. Its interpolation structure.
    InterpPtr interp(Grid2dInterpCreate(nullptr));
    if (Grid2dInterpDefine(interp.get(), *surface, values.data()) == nullptr) return -1;
    Grid2dInterpPrepare(interp.get());
    // 5. Nodes, then cell centres.
    const int nx = frame.nx, ny = frame.ny;
    double half[2];
    {
        // The step from the lattice origin to the middle of the first cell, rotation included.
        // Subtracting it from a node gives the centre of the cell that ends at that node.
        double cx, cy;
        frame.node(0.5, 0.5, &cx, &cy);
        half[0] = cx - frame.x0;
        half[1] = cy - frame.y0;
    }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            double point[3];
            frame.node(i, j, &point[0], &point[1]);
            const double x = point[0], y = point[1];
            // A nonzero return means no value at this point and stores a null; it does not stop
            // the loop. Errors that must fail the read are checked through the failure flag
            // afterwards.
            nodes[static_cast<size_t>(j) * nx + i] =
                Grid2dInterpValue(interp.get(), point, nullptr) == 0 ? static_cast<float>(point[2]) : kNull;
            // Each node past the first row and column also handles the cell of which it is the far
            // corner. With nx = 4, node (2, 1) fills cell 0 * 3 + 1 = 1.
            if (i > 0 && j > 0) {
                double centre[3] = {x - half[0], y - half[1], 0};
                cells[static_cast<size_t>(j - 1) * (nx - 1) + (i - 1)] =
                    Grid2dInterpValue(interp.get(), centre, nullptr) == 0 ? static_cast<float>(centre[2]) : kNull;
            }
        }
    if (interp->failure) return -1;
    // 6. Beyond the surface's area.
    if (intersectGrids(surface.get(), &header) == 0) {
        // The interpolator is not passed to the extrapolation, so extrapolated values exist only
        // in nodes and cells. measureSurfaceSpan relies on this when it skips points where the
        // interpolator gives no value.
        platformWriteProgramLinef("%s does not cover the 3d grid area. Extrapolating outside values.", path.c_str());
        extrapolateSurface(header, nodes, cells, *surface, values.data());
    }
    *interpOut = interp.release();
    // Ownership of the interpolator passes to the caller only on success; on each failure
    // *interpOut stays null.
    return 0;
}

// On a flat surface either diagonal gives the same values, so each divider is simply 1. A null
// dividers pointer leaves the caller's choice untouched.
void fillConstantSurface(int nx, int ny, float value, float* nodes, int32_t* dividers) {
    const size_t count = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    std::fill(nodes, nodes + count, value);
    if (dividers != nullptr && nx > 1 && ny > 1)
        std::fill(dividers, dividers + static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1), 1);
}

// Chooses the diagonal that splits each cell into two triangles: 1 joins q00 and q11, 0 joins q10
// and q01. dividedSurfaceValue reads the same coding, so the two must change together.
void computeCellDividers(int nx, int ny, const float* nodes, const float* cells, int32_t* dividers) {
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const size_t c = static_cast<size_t>(j) * (nx - 1) + i;
            const float p = cells[c];
            const float q00 = nodes[static_cast<size_t>(j) * nx + i], q10 = nodes[static_cast<size_t>(j) * nx + i + 1];
            const float q01 = nodes[static_cast<size_t>(j + 1) * nx + i], q11 = nodes[static_cast<size_t>(j + 1) * nx + i + 1];
            const bool n00 = isNull(q00), n10 = isNull(q10), n01 = isNull(q01), n11 = isNull(q11);
            const int nulls = n00 + n10 + n01 + n11;
            // Without a centre value there is nothing to compare, and with two or more null
            // corners no complete triangle is left, so the default of 1 is used.
            if (isNull(p) || nulls >= 2) {
                dividers[c] = 1;
            } else if (nulls == 1) {
                // The null corner stays in one triangle.
                dividers[c] = (n10 || n01) ? 1 : 0;
            } else {
                // The diagonal whose midpoint is nearer to the centre value wins. With q00 = q11 =
                // 0, q10 = q01 = 10 and a centre of 9 the distances are 9 and 1, so the divider is
                // 0. A tie also gives 0.
                const float first = std::fabs(static_cast<float>(p - (double(q00) + q11) / 2));
                const float other = std::fabs(static_cast<float>(p - (double(q10) + q01) / 2));
                dividers[c] = first < other ? 1 : 0;
            }
        }
}

// Evaluates the surface at a world point as two flat triangles per cell. The point is turned into
// lattice units, snapped to nearby lattice lines, and then handled as a node, an edge or a
// triangle, so that only corners which contribute to the value can make it null.
float dividedSurfaceValue(const float* nodes, const int32_t* dividers, double x, double y, const LatticeFrame& frame) {
    const int nx = frame.nx, ny = frame.ny;
    if (nx < 2 || ny < 2) return kNull;
    double u, v;
    frame.position(x, y, &u, &v);
    double t = u / frame.sx, s = v / frame.sy;
    auto near = [](double a, double b) { return isNearlyEqualFloat(a, b, 4) != 0; };
    // Snap to a lattice line within the tolerance.
    auto snap = [&](double& value) {
        // The negated comparison also catches NaN. Returning 0 keeps the conversion to int below
        // defined; the value itself is left alone, so the range check after it can still reject
        // the point.
        if (!(std::fabs(value) < 1e9)) return 0.0;
        const double rounded = std::trunc(value + 0.5);
        if (near(rounded, value)) {
            // The caller's coordinate is changed as well, so the fraction computed from it is
            // exactly 0 or 1 on a lattice line.
            value = rounded;
            return rounded;
        }
        return std::trunc(value);
    };
    int n = static_cast<int>(snap(t)), e = static_cast<int>(snap(s));
    if (!(std::fabs(t) < 1e9) || !(std::fabs(s) < 1e9)) return kNull;
    // Keeps the neighbours n + 1 and e + 1 inside the grid. With nx = 4, a point snapped to t = 3
    // uses cell 2 with fx = 1. A point outside keeps a fraction below 0 or above 1 and so
    // continues the edge cell linearly.
    n = std::min(std::max(n, 0), nx - 2);
    e = std::min(std::max(e, 0), ny - 2);
    const double fx = t - n, fy = s - e;
    auto q = [&](int di, int dj) { return nodes[static_cast<size_t>(e + dj) * nx + (n + di)]; };
    auto use = [](std::initializer_list<float> corners) {
        for (float c : corners)
            if (isNull(c)) return false;
        return true;
    };
    const float q00 = q(0, 0), q10 = q(1, 0), q01 = q(0, 1), q11 = q(1, 1);
    const bool colN = near(t, n), colN1 = near(t, n + 1), rowE = near(s, e), rowE1 = near(s, e + 1);
    auto result = [&](std::initializer_list<float> corners, double value) {
        return use(corners) ? static_cast<float>(value) : kNull;
    };
    // Nodes are tested before the edges through them, and edges before triangles. Reordering would
    // let a null corner of zero weight wipe out a valid value.
    if (colN && rowE) return result({q00}, q00);
    if (colN && rowE1) return result({q01}, q01);
    if (colN) return result({q00, q01}, q00 + fy * (double(q01) - q00));
    if (rowE && colN1) return result({q10}, q10);
    if (rowE) return result({q00, q10}, q00 + fx * (double(q10) - q00));
    if (colN1 && rowE1) return result({q11}, q11);
    if (colN1) return result({q10, q11}, q10 + fy * (double(q11) - q10));
    if (rowE1) return result({q01, q11}, q01 + fx * (double(q11) - q01));
    const int32_t divider = dividers != nullptr ? dividers[static_cast<size_t>(e) * (nx - 1) + n] : 1;
    // The diagonal from q00 to q11 is the line fy = fx. Below it, fx = 0.75 and fy = 0.25 with q00
    // = 0, q10 = 8 and q11 = 12 give 6 + 1 = 7; q01 plays no part and may be null.
    if (divider == 1) {
        if (fy < fx) return result({q00, q10, q11}, q00 + fx * (double(q10) - q00) + fy * (double(q11) - q10));
        return result({q00, q01, q11}, q00 + fx * (double(q11) - q01) + fy * (double(q01) - q00));
    }
    // The other diagonal is the line fx + fy = 1. Beyond it the plane starts from q10: fx = 0.5
    // and fy = 0.75 with q10 = 4, q01 = 6 and q11 = 10 give 4 - 2 + 4.5 = 6.5.
    if (fx + fy < 1) return result({q00, q10, q01}, q00 + fx * (double(q10) - q00) + fy * (double(q01) - q00));
    return result({q10, q01, q11}, q10 + (fx - 1) * (double(q11) - q01) + fy * (double(q11) - q10));
}

// Raises *thickness to the largest high-minus-low distance found; the caller sets the starting
// value. sign is 1 when own is the high surface and -1 when it is the low one: own 20 under other
// 100 gives -(20 - 100) = 80.
void measureSurfaceSpan(int sign, const LatticeFrame& frame, Grid2dInterp* interp, const float* own,
                        const int32_t* dividers, const float* other, double* thickness) {
    // Five samples per node along each axis, both ends included: nx = 10 gives 50 samples and 49
    // steps across xLength. Sampling inside the cells catches extremes along edges and diagonals
    // that the nodes alone might miss.
    const int sx = 5 * frame.nx, sy = 5 * frame.ny;
    const double stepX = frame.xLength / (sx - 1), stepY = frame.yLength / (sy - 1);
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) {
            const double x = frame.x0 + i * stepX * frame.column[0] + j * stepY * frame.row[0];
            const double y = frame.y0 + i * stepX * frame.column[1] + j * stepY * frame.row[1];
            const float p = dividedSurfaceValue(own, dividers, x, y, frame);
            if (isNull(p)) continue;
            const float q = dividedSurfaceValue(other, dividers, x, y, frame);
            if (isNull(q)) continue;
            double point[3] = {x, y, 0};
            // The interpolator serves only as a mask here: its value is discarded, and points
            // where the surface file gives none are left out of the thickness.
            if (Grid2dInterpValue(interp, point, nullptr) != 0) continue;
            *thickness = std::max(*thickness, sign * (double(p) - q));
        }
}
