// A terrain as a 2D grid, for the demo and the tests of 2D grids shown as meshes.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/grid_writer.h"

namespace tools {

// The demo terrain's extent: nx x ny nodes spacing metres apart from (x0, y0), UTM metres.
struct TerrainSpec {
    int nx = 400, ny = 300;
    double x0 = 500000.0, y0 = 6700000.0;
    double spacing = 25.0;
    bool lake = true;  // a lake of null nodes (1e20) in the valley
};

// Heights in metres, x fastest: rolling hills around a winding valley, with the lake's
// nodes null.
std::vector<float> terrainHeights(const TerrainSpec& shape);
// A 2D grid file of the terrain: real values, its Space (UTM zone 31 on WGS 84, metres,
// no z range) and a value name.
GridFilePlan terrainGridPlan(const TerrainSpec& shape);
// Writes demo-terrain.2grd into directory and says so on standard output. False with the
// reason when it cannot be written.
bool writeDemoTerrain(const std::string& directory, std::string* reason);

}  // namespace tools
