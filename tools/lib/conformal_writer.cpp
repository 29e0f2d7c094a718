/*
 * Fills in the plans from which surface grids, fault files and conformal 3D grids are written. A
 * surface formula is sampled into node values, which go into a 2D grid plan that can also name a
 * fault file; a 3D grid plan in turn names its top and bottom surfaces by path. The functions
 * share no state and return plans by value, so a caller can alter a plan before writing it. The
 * sample set at the end puts these together, writing fault files first, then surfaces, then the
 * grids that refer to them.
 */
#include "tools/lib/conformal_writer.h"

#include <cstdio>

#include "tools/lib/kernel_file_writer.h"

namespace tools {

// ---- Surfaces -----------------------------------------------------------------------------

double surfaceZ(const SurfaceSpec& s, double x, double y) {
    switch (s.kind) {
    case SurfaceKind::ExactCubic: {
        const double* a = s.cubic;
        return a[0] + a[1] * x + a[2] * y + a[3] * x * x + a[4] * x * y + a[5] * y * y + a[6] * x * x * x +
               a[7] * x * x * y + a[8] * x * y * y + a[9] * y * y * y;
    }
    case SurfaceKind::SteppedPlane:
        // The comparison is strict, so a node exactly at stepX gets no step. With z0 100, gx 0.5,
        // stepX 105 and step 50, at y = 0, x = 100 gives 150 and x = 110 gives 205.
        return s.z0 + s.gx * x + s.gy * y + (x > s.stepX ? s.step : 0.0);
    case SurfaceKind::TiltedPlane:
    default:
        return s.z0 + s.gx * x + s.gy * y;
    }
}

std::vector<float> surfaceGridValues(const SurfaceGridPlan& plan) {
    std::vector<float> values;
    values.reserve(static_cast<size_t>(plan.nx) * static_cast<size_t>(plan.ny));
    // A single column has no spacing; 0 avoids a division by zero and leaves the node at xmin. 21
    // nodes over 0 to 200 give 200 / 20 = 10.
    const double dx = plan.nx > 1 ? (plan.xmax - plan.xmin) / (plan.nx - 1) : 0;
    const double dy = plan.ny > 1 ? (plan.ymax - plan.ymin) / (plan.ny - 1) : 0;
    for (int j = 0; j < plan.ny; ++j)
        for (int i = 0; i < plan.nx; ++i) {
            // The default patch runs from -1 to -2, an empty range that no index meets, and a
            // cornerData of 0 switches the corner test off. With cornerData 3, columns and rows 0
            // to 2 keep their data.
            const bool null = plan.allNull || (i >= plan.nullFrom[0] && i <= plan.nullTo[0] && j >= plan.nullFrom[1] &&
                                               j <= plan.nullTo[1]) ||
                              (plan.cornerData > 0 && (i >= plan.cornerData || j >= plan.cornerData));
            if (null) {
                values.push_back(1e20f);
                continue;
            }
            // The cubic is evaluated in node indices, so its values stay the same when the box is
            // moved or resized.
            const bool byIndex = plan.surface.kind == SurfaceKind::ExactCubic;
            const double x = byIndex ? i : plan.xmin + i * dx, y = byIndex ? j : plan.ymin + j * dy;
            values.push_back(static_cast<float>(surfaceZ(plan.surface, x, y)));
        }
    return values;
}

GridFilePlan surfaceGridFilePlan(const SurfaceGridPlan& plan) {
    GridFilePlan file;
    file.is3d = false;
    file.nx = plan.nx;
    file.ny = plan.ny;
    file.nz = 1;
    file.values = surfaceGridValues(plan);
    file.writeSpaceToken = true;
    file.space = boxSpace(plan.xmin, plan.xmax, plan.ymin, plan.ymax, 0, 1);
    file.space.zUnits = plan.zUnits;
    file.valueName = "surface";
    file.faultPath = plan.verticalFaultPath;
    file.secondPolygonPath = plan.faultPolygonPath;
    // Points are split into parallel x and y lists, so both must grow together for an index to
    // mean one point.
    for (const auto& trace : plan.faultTraces) {
        GridPolygonPlan polygon;
        for (const auto& point : trace) {
            polygon.x.push_back(point.first);
            polygon.y.push_back(point.second);
        }
        file.polygons.push_back(polygon);
    }
    return file;
}

bool writeSurfaceGrid(const std::string& path, const SurfaceGridPlan& plan) {
    return writeGridFile(path, surfaceGridFilePlan(plan));
}

// ---- Fault files --------------------------------------------------------------------------

std::string verticalFaultText(const std::vector<Polyline>& traces) {
    std::vector<IdPoint> points;
    // Points of one trace share its number, counted from 1, which is what keeps traces apart. An
    // empty trace adds no points but still uses up its number.
    for (size_t n = 0; n < traces.size(); ++n)
        for (const auto& p : traces[n]) points.push_back({p.first, p.second, std::to_string(n + 1)});
    return buildIdGroupedFile("vertical fault", "fltnum", points);
}

std::string faultPolygonText(const std::vector<Polyline>& polygons) {
    std::vector<PolygonRecord> records;
    for (size_t n = 0; n < polygons.size(); ++n) {
        PolygonRecord record;
        record.firstName = "fault" + std::to_string(n + 1);
        record.points = polygons[n];
        records.push_back(record);
    }
    return buildPolygonFile("nvflt", records);
}

// ---- Conformal 3D grids -------------------------------------------------------------------

GridFilePlan conformalGridFilePlan(const ConformalGridSpec& shape) {
    GridFilePlan plan;
    plan.is3d = true;
    plan.nx = shape.nx;
    plan.ny = shape.ny;
    plan.nz = shape.nz;
    plan.version = shape.version;
    // The cast on the first factor makes the whole product size_t, so large grids do not overflow
    // int.
    plan.values.assign(static_cast<size_t>(shape.nx) * shape.ny * shape.nz, shape.value);
    plan.writeSpaceToken = true;
    plan.space = boxSpace(shape.box[0], shape.box[1], shape.box[2], shape.box[3], shape.box[4], shape.box[5]);
    plan.space.zUnits = shape.zUnits;
    plan.valueName = "conformal";
    ConformalPlan c;
    c.type = shape.type;
    c.realParameter = shape.spacing;
    c.topPath = shape.topPath;
    c.bottomPath = shape.bottomPath;
    c.topNumber = shape.topExtension;
    c.bottomNumber = shape.bottomExtension;
    c.topInteger = shape.topRelative;
    c.bottomInteger = shape.bottomRelative;
    // The stored arrays are copied without a size check, so the caller must size them to match nx
    // and ny.
    c.base = shape.base;
    c.spacing = shape.spacingSurface;
    c.cellFlags = shape.dividers;
    plan.conformal = c;
    return plan;
}

bool writeConformalGrid(const std::string& path, const ConformalGridSpec& shape) {
    return writeGridFile(path, conformalGridFilePlan(shape));
}

// ---- A sample set -------------------------------------------------------------------------

bool writeConformalSet(const std::string& directory, std::vector<std::string>* gridNames, std::string* reason) {
    auto file = [&](const std::string& name) { return directory + "/" + name; };
    // Sets the reason and returns false in one step, so reason must not be null; gridNames may be.
    auto fail = [&](const std::string& name) {
        *reason = "cannot write " + file(name);
        return false;
    };
    // Surfaces over 0..200 on 21 x 21 nodes.
    auto surface = [](double z0, double gx, double gy) {
        SurfaceGridPlan plan;
        plan.nx = plan.ny = 21;
        plan.xmax = plan.ymax = 200;
        plan.surface.z0 = z0;
        plan.surface.gx = gx;
        plan.surface.gy = gy;
        return plan;
    };
    // The top never drops below 400, while the bottom reaches at most 100 + 100 + 40 + 50 = 290 at
    // (200, 200), so the two surfaces do not cross.
    SurfaceGridPlan top = surface(400, 0.1, 0.1);
    SurfaceGridPlan bottom = surface(100, 0.5, 0.2);
    bottom.surface.kind = SurfaceKind::SteppedPlane;
    bottom.surface.stepX = 105;
    bottom.surface.step = 50;
    bottom.verticalFaultPath = "step.vflt";
    SurfaceGridPlan polygon = bottom;
    polygon.verticalFaultPath.clear();
    polygon.faultPolygonPath = "block.nvflt";
    SurfaceGridPlan depth = surface(-400, -0.1, -0.1);
    depth.zUnits = 8 | 0x1000;
    SurfaceGridPlan small = surface(100, 0.5, 0.2);
    small.nx = small.ny = 13;
    small.xmax = small.ymax = 120;
    // The trace runs from y = -20 to 220, past both edges of the surface, and x = 105 lies between
    // the node columns at 100 and 110.
    if (!writeTextFile(file("step.vflt"), verticalFaultText({{{105, -20}, {105, 220}}}))) return fail("step.vflt");
    if (!writeTextFile(file("block.nvflt"), faultPolygonText({{{100, 60}, {100, 140}, {112, 140}, {112, 60}}})))
        return fail("block.nvflt");
    const std::pair<const char*, const SurfaceGridPlan*> surfaces[] = {
        {"top.2grd", &top}, {"bottom.2grd", &bottom}, {"polygon.2grd", &polygon}, {"depth.2grd", &depth},
        {"small.2grd", &small}};
    for (const auto& s : surfaces)
        if (!writeSurfaceGrid(file(s.first), *s.second)) return fail(s.first);

    auto grid = [&](int type, const std::string& topName, const std::string& bottomName) {
        ConformalGridSpec g;
        g.type = type;
        g.nx = 12;
        g.ny = 6;
        g.nz = 5;
        g.box[1] = 198;
        g.box[3] = 200;
        g.box[5] = 500;
        if (!topName.empty()) g.topPath = topName;
        if (!bottomName.empty()) g.bottomPath = bottomName;
        return g;
    };
    std::vector<std::pair<std::string, ConformalGridSpec>> grids;
    grids.push_back({"type1.3grd", grid(1, "top.2grd", "bottom.2grd")});
    grids.push_back({"type2.3grd", grid(2, "", "bottom.2grd")});
    ConformalGridSpec type3 = grid(3, "top.2grd", "");
    type3.spacing = 20;
    grids.push_back({"type3.3grd", type3});
    ConformalGridSpec stored = grid(1, "", "");
    stored.version = 4;
    // One value per column of nodes, 12 x 6 = 72, and one flag per cell between them, 11 x 5 = 55.
    // Changing nx or ny in the grid lambda means changing these counts.
    stored.base.assign(72, 100.0f);
    stored.spacingSurface.assign(72, 25.0f);
    stored.dividers.assign(55, 1);
    grids.push_back({"stored.3grd", stored});
    ConformalGridSpec inDepth = grid(3, "depth.2grd", "");
    inDepth.zUnits = 8 | 0x1000;
    inDepth.spacing = 20;
    grids.push_back({"depth.3grd", inDepth});
    grids.push_back({"polygon.3grd", grid(1, "top.2grd", "polygon.2grd")});
    // The small surface ends at 120 in x and y, while the grid reaches 198 and 200.
    grids.push_back({"small.3grd", grid(1, "top.2grd", "small.2grd")});
    for (const auto& g : grids) {
        if (!writeConformalGrid(file(g.first), g.second)) return fail(g.first);
        // Names are appended as each grid is written, so after a failure the list holds the grids
        // finished before it.
        if (gridNames != nullptr) gridNames->push_back(g.first);
    }
    return true;
}

}  // namespace tools
