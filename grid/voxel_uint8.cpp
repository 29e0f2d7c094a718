// The colour-index cache: construction in three orders, conformal surfaces, slab windows.
#include "grid/voxel_uint8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "grid/grid3d.h"
#include "grid/grid_sv.h"
#include "grid/lut.h"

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
    if (value == kGridHuge) return 0;
    size_t n = breakpoints_.size();
    if (n == 0) return 1;
    if (breakpoints_[n - 1] <= value) return 255;
    if (n < 3) return 1;
    // The highest k in 1..n-2 with breakpoint[k] < value: when the breakpoints ascend the
    // predicate holds for a prefix of them (for none when value is NaN); a table built
    // otherwise is searched from the top, as the table itself does.
    size_t k = 0;
    if (ascending_) {
        auto first = breakpoints_.begin() + 1;
        auto last = breakpoints_.begin() + static_cast<std::ptrdiff_t>(n - 1);
        auto bound = std::lower_bound(first, last, value);
        if (bound == first) return 1;
        k = static_cast<size_t>(bound - breakpoints_.begin()) - 1;
    } else {
        for (k = n - 2; k >= 1 && !(breakpoints_[k] < value); --k) {
        }
        if (k == 0) return 1;
    }
    // The same arithmetic as Lut::indexOf, so that the cache holds its truncated result.
    float index = static_cast<float>((static_cast<double>(value) - breakpoints_[k]) * slopes_[k] + starts_[k]);
    if (!(index >= 1.0f)) return 1;
    if (index >= 255.0f) return 255;
    return static_cast<uint8_t>(index);
}

// ---- Construction -----------------------------------------------------------------------

namespace {

// Runs work(begin, end) over [0, count) in contiguous parts, one thread each; small jobs
// stay on the calling thread. Parts never overlap, so the result is the same for any number
// of threads.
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
        pool.emplace_back([&work, begin, step, count] { work(begin, std::min(count, begin + step)); });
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
    const float* source = floats->values.data();
    unsigned char* xyz = byXYZ.begin();
    unsigned char* zxy = byZXY.begin();
    unsigned char* yzx = byYZX.begin();

    // x fastest: the node order of the values, one z plane after another.
    forEachPart(nz, plane * 8, [&](uint32_t z0, uint32_t z1) {
        for (uint64_t i = z0 * plane, end = z1 * plane; i < end; ++i) xyz[i] = indexer.indexOf(source[i]);
    });
    // z fastest: for each y, the (z, x) block of that row turned over, tile by tile.
    forEachPart(ny, static_cast<uint64_t>(nx) * nz, [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y) {
            unsigned char* out = zxy + static_cast<uint64_t>(y) * nx * nz;
            const unsigned char* in = xyz + static_cast<uint64_t>(y) * nx;
            for (uint32_t zt = 0; zt < nz; zt += kTile) {
                uint32_t ze = std::min(nz, zt + kTile);
                for (uint32_t xt = 0; xt < nx; xt += kTile) {
                    uint32_t xe = std::min(nx, xt + kTile);
                    for (uint32_t x = xt; x < xe; ++x) {
                        unsigned char* column = out + static_cast<uint64_t>(x) * nz;
                        for (uint32_t z = zt; z < ze; ++z) column[z] = in[z * plane + x];
                    }
                }
            }
        }
    });
    // y fastest: for each block of x, every z plane's (y, x) tile turned over.
    uint32_t xBlocks = (nx + kTile - 1) / kTile;
    forEachPart(xBlocks, static_cast<uint64_t>(kTile) * ny * nz, [&](uint32_t b0, uint32_t b1) {
        for (uint32_t b = b0; b < b1; ++b) {
            uint32_t xt = b * kTile, xe = std::min(nx, xt + kTile);
            for (uint32_t z = 0; z < nz; ++z) {
                const unsigned char* in = xyz + z * plane;
                for (uint32_t yt = 0; yt < ny; yt += kTile) {
                    uint32_t ye = std::min(ny, yt + kTile);
                    for (uint32_t x = xt; x < xe; ++x) {
                        unsigned char* row = yzx + (static_cast<uint64_t>(x) * nz + z) * ny;
                        for (uint32_t y = yt; y < ye; ++y) row[y] = in[static_cast<uint64_t>(y) * nx + x];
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
    if (surface.count() == 0 || nx == 0 || ny == 0) return 0.0f;
    auto cell = [](float t, uint32_t n, uint32_t* index, uint32_t* next, float* fraction) {
        float floorT = std::floor(t);
        int64_t i = std::isfinite(floorT) ? static_cast<int64_t>(floorT) : 0;
        float f = t - floorT;
        if (i >= static_cast<int64_t>(n) - 1) {
            i = static_cast<int64_t>(n) - 2;
            f = 1.0f;
        }
        if (i < 0) {
            i = 0;
            f = 0.0f;
        }
        *index = static_cast<uint32_t>(i);
        *next = std::min(static_cast<uint32_t>(i) + 1, n - 1);
        *fraction = f;
    };
    uint32_t i, i1, j, j1;
    float fx, fy;
    cell(x, nx, &i, &i1, &fx);
    cell(y, ny, &j, &j1, &fy);
    return (1 - fy) * ((1 - fx) * surface[i + j * nx] + fx * surface[i1 + j * nx]) +
           fy * (fx * surface[i1 + j1 * nx] + (1 - fx) * surface[i + j1 * nx]);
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
