// Test data of the 3D grid tests: a small grid and an indicator grid of zones and fault
// blocks over its nodes, written into a test directory by the generators of tools/lib.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/grid_writer.h"
#include "tools/lib/indicator_writer.h"

namespace grid3d_test {

// The grid's nodes and box: 0..100 x 0..50 x 0..10.
constexpr int kNx = 6, kNy = 5, kNz = 4;

// A grid whose values run 1.0 .. 2.0 with the node number (a seismic grid when asked).
inline tools::GridFilePlan gridPlan(bool seismic) {
    tools::GridFilePlan plan;
    plan.is3d = true;
    plan.nx = kNx, plan.ny = kNy, plan.nz = kNz;
    const int count = kNx * kNy * kNz;
    for (int n = 0; n < count; ++n) plan.values.push_back(1.0f + static_cast<float>(n) / (count - 1));
    plan.box[1] = 100, plan.box[3] = 50, plan.box[5] = 10;
    plan.valueName = "Porosity";
    if (seismic) plan.gridKind = 4;
    return plan;
}

// dir/zones.3igrd over the grid's nodes: the zones named (node layer k in zone k modulo
// their count), blocks "West" and "East". Its path.
inline std::string writeZones(const std::filesystem::path& dir, const std::vector<std::string>& zoneNames) {
    tools::IndicatorGridPlan plan;
    plan.nx = kNx, plan.ny = kNy, plan.nz = kNz;
    plan.geometryCode = 2;
    plan.geometry = {0, 100, 0, 50, 0, 10};
    tools::IndicatorAttributePlan zone{"Zone", {}, {}}, block{"FaultBlock", {"West", "East"}, {0, 1}};
    for (size_t z = 0; z < zoneNames.size(); ++z) {
        zone.names.push_back(zoneNames[z]);
        zone.ids.push_back(static_cast<int32_t>(z));
    }
    plan.attributes = {zone, block};
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i) plan.codes.push_back(static_cast<uint16_t>(k % zoneNames.size()));
    const std::string path = (dir / "zones.3igrd").string();
    EXPECT_TRUE(tools::writeIndicatorGrid(path, plan));
    return path;
}

}  // namespace grid3d_test
