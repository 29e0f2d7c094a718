// Flow-vector grid files for tests.
#include "tools/lib/flow_vector_writer.h"

#include "tools/lib/grid_writer.h"

namespace tools {

// Flattens the cells into plain node values and leaves the file itself to writeGridFile, whose
// result it returns.
bool writeFlowVectorGrid(const std::string& path, int cx, int cy, int cz, const double box[6],
                         const FlowVectorCell& cell, bool tagged) {
    GridFilePlan plan;
    plan.is3d = true;
    // A cell's six floats take six nodes in a row along x, so cx = 3 gives nx = 18.
    plan.nx = 6 * cx;
    plan.ny = cy;
    plan.nz = cz;
    for (int i = 0; i < 6; ++i) plan.box[i] = box[i];
    plan.valueName = "flow";
    plan.history.push_back(tagged ? "velocity (FLOW_VECTOR_GRID) from the simulator" : "velocity from the simulator");
    plan.values.reserve(static_cast<size_t>(plan.nx) * cy * cz);
    // With i innermost, cell (1, 0, 0) starts at value 6.
    for (int k = 0; k < cz; ++k)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i) {
                const std::array<float, 6> group = cell(i, j, k);
                plan.values.insert(plan.values.end(), group.begin(), group.end());
            }
    return writeGridFile(path, plan);
}

}  // namespace tools
