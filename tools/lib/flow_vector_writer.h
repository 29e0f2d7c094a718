// Flow-vector grids for tests: a 3D grid file of 6 cx x cy x cz nodes whose first history
// line marks it "(FLOW_VECTOR_GRID)" and whose values, in file order, are one group of six
// floats per cell (start x, y, z in world coordinates, then the vector).
#pragma once

#include <array>
#include <functional>
#include <string>

namespace tools {

// The six floats of cell (i, j, k): start x, y, z, vector x, y, z.
using FlowVectorCell = std::function<std::array<float, 6>(int i, int j, int k)>;

// Writes the grid at path over the box (x min, x max, y min, y max, z min, z max); without
// the tag the first history line lacks the mark. False on a write failure.
bool writeFlowVectorGrid(const std::string& path, int cx, int cy, int cz, const double box[6],
                         const FlowVectorCell& cell, bool tagged = true);

}  // namespace tools
