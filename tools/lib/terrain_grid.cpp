/*
 * Makes the demo terrain as a 2D grid file. terrainHeights sums a gentle slope, hills, a winding
 * valley and a little roughness at each node; terrainGridPlan wraps the heights in a plan with
 * their place in UTM space, and writeDemoTerrain writes that plan for the default TerrainSpec. The
 * roughness is a hash of the node's position, not a random draw, so the same shape gives the same
 * heights.
 */
#include "tools/lib/terrain_grid.h"
#include "tools/lib/output_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace tools {

namespace {

// A small repeatable roughness in -1..1 from the node's position.
double roughness(int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits, 0 to 65535, map onto -1 to 1 with both ends included.
    return static_cast<double>(h & 0xFFFFu) / 32767.5 - 1.0;
}

// radius is the distance at which a hill has dropped to e^-0.5, about 61%, of its height.
struct Hill {
    double x, y, height, radius;  // as fractions of the extent, metres
};

}  // namespace

std::vector<float> terrainHeights(const TerrainSpec& shape) {
    // The extent spans the gaps between nodes, one fewer than the nodes. nx must be at least 2, as
    // width is a divisor below.
    const double width = (shape.nx - 1) * shape.spacing, depth = (shape.ny - 1) * shape.spacing;
    static const Hill kHills[] = {
        {0.18, 0.78, 320.0, 1500.0}, {0.42, 0.88, 260.0, 1200.0}, {0.75, 0.80, 380.0, 1800.0},
        {0.88, 0.22, 300.0, 1400.0}, {0.30, 0.15, 220.0, 1100.0}, {0.58, 0.30, 160.0, 900.0},
    };
    std::vector<float> heights(static_cast<size_t>(shape.nx) * static_cast<size_t>(shape.ny));
    for (int j = 0; j < shape.ny; ++j) {
        for (int i = 0; i < shape.nx; ++i) {
            const double x = i * shape.spacing, y = j * shape.spacing;
            double h = 380.0 + 40.0 * x / width;
            for (const Hill& hill : kHills) {
                const double dx = x - hill.x * width, dy = y - hill.y * depth;
                h += hill.height * std::exp(-(dx * dx + dy * dy) / (2.0 * hill.radius * hill.radius));
            }
            // The valley winds across the terrain from west to east.
            const double centre = depth * (0.48 + 0.10 * std::sin(2.0 * M_PI * 1.3 * x / width));
            // The valley is 140 m deep at its centre line and still about 51.5 m (140 / e) at 650
            // m from it.
            const double off = (y - centre) / 650.0;
            h -= 140.0 * std::exp(-off * off);
            h += 1.5 * roughness(i, j);
            float value = static_cast<float>(h);
            if (shape.lake) {
                // The lake fills the valley floor in the middle of the terrain.
                const double lx = (x - 0.5 * width) / (0.12 * width), ly = (y - centre) / 500.0;
                // An ellipse with half axes of 12% of the width and 500 m, bent along the valley's
                // centre; nodes inside it become null (1e20).
                if (lx * lx + ly * ly < 1.0) value = 1e20f;
            }
            heights[static_cast<size_t>(j) * shape.nx + i] = value;
        }
    }
    return heights;
}

GridFilePlan terrainGridPlan(const TerrainSpec& shape) {
    GridFilePlan plan;
    plan.is3d = false;
    plan.layout = GridLayout::NewLittle;
    plan.nx = shape.nx;
    plan.ny = shape.ny;
    plan.body = GridBody::Real;
    plan.values = terrainHeights(shape);
    plan.valueName = "Elevation";
    plan.valueUnits = 8;  // metres
    plan.description = "Demo terrain: hills around a winding valley with a lake";
    plan.writeSpaceToken = true;
    Space space{};
    SpaceReset(&space);
    // The ranges run from first to last node: 101 nodes 50 m apart would cover 5000 m.
    SpaceSetXY(&space, shape.x0, shape.x0 + (shape.nx - 1) * shape.spacing, shape.y0,
               shape.y0 + (shape.ny - 1) * shape.spacing, false);
    space.xyUnits = 8;  // metres
    space.zUnits = 8;   // metres, elevation
    space.projection = 1;  // UTM
    space.zone = 31;
    space.ellipsoid = 11;  // WGS 84
    space.projParams[0] = 6378137.0;
    space.projParams[1] = 6356752.314245;
    plan.space = space;
    plan.history = {"quarry-gen demo"};
    return plan;
}

bool writeDemoTerrain(const std::string& directory, std::string* reason) {
    TerrainSpec shape;
    const std::string path = (std::filesystem::path(directory) / "demo-terrain.2grd").string();
    if (!writeGridFile(path, terrainGridPlan(shape))) {
        // The path alone is named when no output failure was recorded.
        if (reason) *reason = "cannot write " + (lastOutputFailure().empty() ? path : lastOutputFailure());
        return false;
    }
    std::printf("%s: a %d x %d terrain with a lake of null nodes\n", path.c_str(), shape.nx, shape.ny);
    return true;
}

}  // namespace tools
