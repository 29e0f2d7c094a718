// The colour-index cache: construction in three orders, conformal surfaces, slab windows.
#include "grid/voxel_uint8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "grid/grid3d.h"
#include "grid/grid_sv.h"
#include "grid/lut.h"
#include "platform/memory.h"

// ---- Value-to-index mapping -------------------------------------------------------------

ColourIndexer::ColourIndexer(const Lut& lut) {
    for (int32_t k = 0; k < lut.mappingCount(); ++k) {
        breakpoints_.push_back(lut.breakpoint(k));
        slopes_.push_back(lut.slope(k));
        starts_.push_back(lut.startIndex(k));
    }
    checkOrder();
}

ColourIndexer::ColourIndexer(const float* breakpoints, const float* slopes, const float* starts, int32_t n) {
    if (n <= 0 || breakpoints == nullptr || slopes == nullptr || starts == nullptr) return;
    breakpoints_.assign(breakpoints, breakpoints + n);
    slopes_.assign(slopes, slopes + n);
    starts_.assign(starts, starts + n);
    checkOrder();
}

void ColourIndexer::checkOrder() {
    ascending_ = breakpoints_.size() < 3 || std::is_sorted(breakpoints_.begin() + 1, breakpoints_.end() - 1);
}

uint8_t ColourIndexer::indexOf(float value) const {
    uint8_t index;
    indexRun(&value, &index, 1);
    return index;
}

void ColourIndexer::indexRun(const float* values, unsigned char* indices, size_t count) const {
    const size_t n = breakpoints_.size();
    const float* breakpoints = breakpoints_.data();
    const float* slopes = slopes_.data();
    const float* starts = starts_.data();
    const float top = n > 0 ? breakpoints[n - 1] : 0.0f;
    // The piece of the value before: neighbouring nodes mostly fall on the same one.
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
        const float value = values[i];
        if (value == kGridHuge) {
            indices[i] = 0;
            continue;
        }
        if (n == 0) {
            indices[i] = 1;
            continue;
        }
        if (top <= value) {
            indices[i] = 255;
            continue;
        }
        // The highest k in 1..n-2 with breakpoint[k] < value (0: none). When the breakpoints
        // ascend the predicate holds for a prefix of them (for none when value is NaN); a
        // table built otherwise is searched from the top, as the table itself does.
        bool sameAsBefore = ascending_ && k >= 1 && breakpoints[k] < value && (k + 2 >= n || !(breakpoints[k + 1] < value));
        if (!sameAsBefore) {
            if (n < 3) {
                k = 0;
            } else if (ascending_) {
                const float* bound = std::lower_bound(breakpoints + 1, breakpoints + (n - 1), value);
                k = static_cast<size_t>(bound - breakpoints) - 1;
            } else {
                for (k = n - 2; k >= 1 && !(breakpoints[k] < value); --k) {
                }
            }
        }
        if (k == 0) {
            indices[i] = 1;
            continue;
        }
        // The same arithmetic as Lut::indexOf, so that the cache holds its truncated result.
        float index = static_cast<float>((static_cast<double>(value) - breakpoints[k]) * slopes[k] + starts[k]);
        indices[i] = !(index >= 1.0f) ? 1 : index >= 255.0f ? 255 : static_cast<unsigned char>(index);
    }
}

// ---- Construction -----------------------------------------------------------------------

namespace {

// Runs work(begin, end) over [0, count) in contiguous parts, one thread each; small jobs
// stay on the calling thread, and so does a part no thread can be started for. Parts never
// overlap, so the result is the same for any number of threads.
template <class Work>
void forEachPart(uint32_t count, uint64_t workPerItem, const Work& work) {
    constexpr uint64_t kWorkPerThread = 1u << 20;
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    uint64_t useful = std::max<uint64_t>(1, static_cast<uint64_t>(count) * workPerItem / kWorkPerThread);
    threads = static_cast<unsigned>(std::min<uint64_t>({threads, useful, count}));
    if (threads <= 1) {
        work(0u, count);
        return;
    }
    std::vector<std::thread> pool;
    uint32_t step = (count + threads - 1) / threads;
    for (uint32_t begin = step; begin < count; begin += step) {
        uint32_t end = std::min(count, begin + step);
        try {
            pool.emplace_back([&work, begin, end] { work(begin, end); });
        } catch (...) {
            // No thread to be had: this part runs here.
            work(begin, end);
        }
    }
    work(0u, std::min(count, step));
    for (std::thread& thread : pool) thread.join();
}

constexpr uint32_t kTile = 64;

}  // namespace

VoxelUint8::VoxelUint8(const Grid3d& grid, const Lut& lut) { build(grid, ColourIndexer(lut)); }

VoxelUint8::VoxelUint8(const Grid3d& grid, const ColourIndexer& indexer) { build(grid, indexer); }

void VoxelUint8::build(const Grid3d& grid, const ColourIndexer& indexer) {
    static_cast<GeoCube3d&>(*this) = static_cast<const GeoCube3d&>(grid);
    nx = static_cast<uint32_t>(std::max(grid.nx, 0));
    ny = static_cast<uint32_t>(std::max(grid.ny, 0));
    nz = static_cast<uint32_t>(std::max(grid.nz, 0));
    updateMatrix();
    if (grid.isConformal()) {
        grid.copyBaseSurface(conformBases);
        if (grid.copySpacingSurface(conformSpacings) != 0 && conformSpacings.setCount(conformBases.count()) == 0) {
            // A base surface alone: the layers lie one model unit apart.
            std::fill(conformSpacings.begin(), conformSpacings.end(), 1.0f);
        }
    }

    const auto* floats = dynamic_cast<const Grid32*>(grid.values.get());
    uint64_t plane = static_cast<uint64_t>(nx) * ny;
    uint64_t n = plane * nz;
    if (floats == nullptr || n == 0 || n > UINT32_MAX || floats->values.size() != n) return;
    if (byXYZ.setCount(static_cast<uint32_t>(n)) != 0 || byZXY.setCount(static_cast<uint32_t>(n)) != 0 ||
        byYZX.setCount(static_cast<uint32_t>(n)) != 0) {
        byXYZ.clear(), byZXY.clear(), byYZX.clear();
        return;
    }
    for (ArrayQ<unsigned char>* order : {&byXYZ, &byZXY, &byYZX}) platformPreferLargePages(order->data(), n);
    const float* source = floats->values.data();
    unsigned char* xyz = byXYZ.begin();
    unsigned char* zxy = byZXY.begin();
    unsigned char* yzx = byYZX.begin();

    // x fastest: the node order of the values, one z plane after another.
    forEachPart(nz, plane * 8, [&](uint32_t z0, uint32_t z1) {
        indexer.indexRun(source + z0 * plane, xyz + z0 * plane, (z1 - z0) * plane);
    });
    // z fastest: for each y, the (z, x) block of that row turned over a tile at a time. A
    // tile's rows are read whole (they lie a plane apart) into a small block, whose columns
    // are then written out as runs.
    forEachPart(ny, static_cast<uint64_t>(nx) * nz, [&](uint32_t y0, uint32_t y1) {
        unsigned char tile[kTile][kTile];
        for (uint32_t y = y0; y < y1; ++y) {
            unsigned char* out = zxy + static_cast<uint64_t>(y) * nx * nz;
            const unsigned char* in = xyz + static_cast<uint64_t>(y) * nx;
            for (uint32_t zt = 0; zt < nz; zt += kTile) {
                uint32_t zCount = std::min(kTile, nz - zt);
                for (uint32_t xt = 0; xt < nx; xt += kTile) {
                    uint32_t xCount = std::min(kTile, nx - xt);
                    for (uint32_t z = 0; z < zCount; ++z) {
                        const unsigned char* row = in + (zt + z) * plane + xt;
                        for (uint32_t x = 0; x < xCount; ++x) tile[x][z] = row[x];
                    }
                    for (uint32_t x = 0; x < xCount; ++x) {
                        std::memcpy(out + static_cast<uint64_t>(xt + x) * nz + zt, tile[x], zCount);
                    }
                }
            }
        }
    });
    // y fastest: for each block of x, every z plane's (y, x) tile turned over the same way.
    uint32_t xBlocks = (nx + kTile - 1) / kTile;
    forEachPart(xBlocks, static_cast<uint64_t>(kTile) * ny * nz, [&](uint32_t b0, uint32_t b1) {
        unsigned char tile[kTile][kTile];
        for (uint32_t b = b0; b < b1; ++b) {
            uint32_t xt = b * kTile, xCount = std::min(kTile, nx - xt);
            for (uint32_t z = 0; z < nz; ++z) {
                const unsigned char* in = xyz + z * plane + xt;
                for (uint32_t yt = 0; yt < ny; yt += kTile) {
                    uint32_t yCount = std::min(kTile, ny - yt);
                    for (uint32_t y = 0; y < yCount; ++y) {
                        const unsigned char* row = in + static_cast<uint64_t>(yt + y) * nx;
                        for (uint32_t x = 0; x < xCount; ++x) tile[x][y] = row[x];
                    }
                    for (uint32_t x = 0; x < xCount; ++x) {
                        std::memcpy(yzx + (static_cast<uint64_t>(xt + x) * nz + z) * ny + yt, tile[x], yCount);
                    }
                }
            }
        }
    });
    valid_ = true;
}

bool VoxelUint8::spacing(double (&m)[4][4]) const {
    auto step = [](uint32_t n) { return n >= 2 ? 1.0 / static_cast<double>(n - 1) : 1.0; };
    m[0][0] = step(nx);
    m[1][1] = step(ny);
    m[2][2] = step(nz);
    return true;
}

int VoxelUint8::axisNodes(int axis) const {
    return static_cast<int>(axis == 0 ? nx : axis == 1 ? ny : nz);
}

// ---- Conformal surfaces -----------------------------------------------------------------

float VoxelUint8::interpolate(const ArrayQ<float>& surface, float x, float y) const {
    if (surface.count() != static_cast<uint64_t>(nx) * ny) return 0.0f;
    return bilinearSurfaceValue(surface.begin(), static_cast<int32_t>(nx), static_cast<int32_t>(ny), x, y);
}

float VoxelUint8::conformBase(float x, float y) const { return interpolate(conformBases, x, y); }

float VoxelUint8::conformSpacing(float x, float y) const { return interpolate(conformSpacings, x, y); }

// ---- Slab windows -----------------------------------------------------------------------

void duplicateSlabBorder(uint32_t* first, int32_t rowLength, int32_t columns, int32_t rows, bool firstColumnMissing,
                         bool lastColumnMissing, bool firstRowMissing, bool lastRowMissing) {
    size_t bytes = static_cast<size_t>(columns) * sizeof(uint32_t);
    if (lastRowMissing) {
        std::memcpy(first + static_cast<ptrdiff_t>(rows) * rowLength,
                    first + static_cast<ptrdiff_t>(rows - 1) * rowLength, bytes);
        ++rows;
    }
    if (firstRowMissing) {
        std::memcpy(first - rowLength, first, bytes);
        first -= rowLength;
        ++rows;
    }
    for (int32_t r = 0; r < rows; ++r) {
        uint32_t* row = first + static_cast<ptrdiff_t>(r) * rowLength;
        if (lastColumnMissing) row[columns] = row[columns - 1];
        if (firstColumnMissing) row[-1] = row[0];
    }
}

namespace {

// One plane of an order: element (row, column) at plane[row x rowStride + column], columns
// below columnLimit, rows below rowLimit. Fills w x h texels from window start (c0, r0).
void readWindow(uint32_t* texels, const unsigned char* plane, uint64_t rowStride, int32_t columnLimit,
                int32_t rowLimit, int32_t c0, int32_t r0, int32_t w, int32_t h, const uint32_t* table) {
    int32_t a0 = c0 < 0 ? -c0 : 0;
    int32_t b0 = r0 < 0 ? -r0 : 0;
    int32_t columns = c0 + w > columnLimit ? columnLimit - a0 - c0 : w - a0;
    int32_t rows = r0 + h > rowLimit ? rowLimit - b0 - r0 : h - b0;
    bool firstColumnMissing = c0 < 0, lastColumnMissing = c0 + w > columnLimit;
    bool firstRowMissing = r0 < 0, lastRowMissing = r0 + h > rowLimit;
    // Texels more than one node outside the grid are not filled by the border copy.
    if (columns <= 0 || rows <= 0 || a0 > 1 || b0 > 1 || w - a0 - columns > 1 || h - b0 - rows > 1) {
        std::fill(texels, texels + static_cast<size_t>(w) * h, 0u);
    }
    if (columns <= 0 || rows <= 0) return;
    for (int32_t r = rows - 1; r >= 0; --r) {
        const unsigned char* in = plane + static_cast<uint64_t>(r0 + b0 + r) * rowStride + (c0 + a0);
        uint32_t* out = texels + static_cast<size_t>(b0 + r) * w + a0;
        for (int32_t q = 0; q < columns; ++q) out[q] = table[in[q]];
    }
    duplicateSlabBorder(texels + static_cast<size_t>(b0) * w + a0, w, columns, rows, firstColumnMissing,
                        lastColumnMissing, firstRowMissing, lastRowMissing);
}

TexelBlock newTexels(int32_t w, int32_t h) {
    return TexelBlock(new uint32_t[static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0))]);
}

}  // namespace

TexelBlock VoxelUint8::xSlab(int32_t x, int32_t y0, int32_t z0, int32_t w, int32_t h, const uint32_t* table) const {
    TexelBlock texels = newTexels(w, h);
    if (w <= 0 || h <= 0) return texels;
    if (!valid_ || x < 0 || static_cast<uint32_t>(x) >= nx) {
        std::fill(texels.get(), texels.get() + static_cast<size_t>(w) * h, 0u);
        return texels;
    }
    readWindow(texels.get(), byYZX.begin() + static_cast<uint64_t>(x) * nz * ny, ny, static_cast<int32_t>(ny),
               static_cast<int32_t>(nz), y0, z0, w, h, table);
    return texels;
}

void VoxelUint8::ySlabInto(uint32_t* texels, int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w,
                           const uint32_t* table) const {
    if (w <= 0 || h <= 0) return;
    if (!valid_ || y < 0 || static_cast<uint32_t>(y) >= ny) {
        std::fill(texels, texels + static_cast<size_t>(w) * h, 0u);
        return;
    }
    readWindow(texels, byZXY.begin() + static_cast<uint64_t>(y) * nx * nz, nz, static_cast<int32_t>(nz),
               static_cast<int32_t>(nx), z0, x0, w, h, table);
}

TexelBlock VoxelUint8::ySlab(int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w, const uint32_t* table) const {
    TexelBlock texels = newTexels(w, h);
    ySlabInto(texels.get(), x0, y, z0, h, w, table);
    return texels;
}

TexelBlock VoxelUint8::zSlab(int32_t x0, int32_t y0, int32_t z, int32_t w, int32_t h, const uint32_t* table) const {
    TexelBlock texels = newTexels(w, h);
    if (w <= 0 || h <= 0) return texels;
    if (!valid_ || z < 0 || static_cast<uint32_t>(z) >= nz) {
        std::fill(texels.get(), texels.get() + static_cast<size_t>(w) * h, 0u);
        return texels;
    }
    readWindow(texels.get(), byXYZ.begin() + static_cast<uint64_t>(z) * nx * ny, nx, static_cast<int32_t>(nx),
               static_cast<int32_t>(ny), x0, y0, w, h, table);
    return texels;
}

// ---- Through a colour table ---------------------------------------------------------------

const uint32_t* lutEntries(const Lut& lut) {
    static const uint32_t kTransparent[Lut::kEntryCount] = {};
    return lut.count() >= Lut::kEntryCount ? lut.begin() : kTransparent;
}

TexelBlock VoxelUint8::xSlab(int32_t x, int32_t y0, int32_t z0, int32_t w, int32_t h, const Lut& lut) const {
    return xSlab(x, y0, z0, w, h, lutEntries(lut));
}

TexelBlock VoxelUint8::ySlab(int32_t x0, int32_t y, int32_t z0, int32_t h, int32_t w, const Lut& lut) const {
    return ySlab(x0, y, z0, h, w, lutEntries(lut));
}

TexelBlock VoxelUint8::zSlab(int32_t x0, int32_t y0, int32_t z, int32_t w, int32_t h, const Lut& lut) const {
    return zSlab(x0, y0, z, w, h, lutEntries(lut));
}
