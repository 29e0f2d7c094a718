// What the renderer's tests share: colour tables whose entries tell the node they came
// from, and small grids and colour caches built in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/grid3d.h"
#include "grid/lut.h"
#include "grid/voxel_uint8.h"

namespace gridtest {

// A colour of its own for entry e (opaque; entry 0 stays transparent black).
inline uint32_t entryColour(uint32_t e) {
    uint32_t r = (e * 47u + 11u) & 255u, g = (e * 101u + 60u) & 255u, b = (e * 23u + 120u) & 255u;
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// A table that sends value v + 0.5 (v = 0 .. 253) to entry v + 1, each entry a colour of its
// own (entryColour), so a pixel tells which node's value it shows.
inline void makeIndexLut(Lut& lut) {
    const float values[2] = {0.0f, 254.0f};
    const float indices[2] = {1.0f, 255.0f};
    lut.mappingSetup(values, indices, 2);
    for (uint32_t e = 1; e < Lut::kEntryCount; ++e) lut[e] = entryColour(e);
    lut[0] = 0;
    lut.newStamp();
}

// The value that makeIndexLut sends to entry e.
inline float valueOfEntry(uint32_t e) { return static_cast<float>(e) - 0.5f; }

// A continuous table over [0, 10] from blue to red; shown: the values from lower on, with
// the alphas thresholded as the voxel blocks use them (0 or 255).
inline void makeBlockLut(Lut& lut, float lower = -HUGE_VALF) {
    const float values[2] = {0.0f, 10.0f};
    const int rgb[6] = {0, 0, 255, 255, 0, 0};
    lut.setContinuous(values, rgb, 2);
    if (lower != -HUGE_VALF) lut.setLower(lower);
    lut.thresholdAlpha(0.49999f);
}

// Fills the float values of an in-memory grid node by node.
inline void fillValues(Grid3d& grid, const std::function<float(int, int, int)>& value) {
    auto* floats = dynamic_cast<Grid32*>(grid.values.get());
    if (floats == nullptr) return;
    for (int z = 0; z < grid.nz; ++z)
        for (int y = 0; y < grid.ny; ++y)
            for (int x = 0; x < grid.nx; ++x)
                floats->values[(static_cast<size_t>(z) * grid.ny + y) * grid.nx + x] = value(x, y, z);
}

// The colour cache of an nx x ny x nz grid of those values through lut.
inline std::unique_ptr<VoxelUint8> cacheOf(int nx, int ny, int nz, const std::function<float(int, int, int)>& value,
                                           const Lut& lut, const std::vector<float>& base = {},
                                           const std::vector<float>& spacing = {}) {
    Grid3d grid(nx, ny, nz);
    fillValues(grid, value);
    if (!base.empty()) grid.setConformSurfaces(base.data(), spacing.empty() ? nullptr : spacing.data());
    return std::make_unique<VoxelUint8>(grid, lut);
}

}  // namespace gridtest
