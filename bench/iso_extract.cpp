// Isosurface extraction of a 256^3 field on one thread, in millions of cells (voxels) a
// second with the triangle count: a sphere's distance field at radius 100 and a gyroid at
// 0. bench/iso_extract_vs_vtk.sh runs it beside VTK's flying edges on the same fields.
//
//   bench_iso_extract --write-fields DIR   writes DIR/sphere.raw and DIR/gyroid.raw (256^3
//                                          little-endian floats, x fastest) and stops;
//   QUARRY_ISO_FIELDS=DIR bench_iso_extract  reads them instead of computing them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grid/iso_surface.h"
#include "grid/ren3grd.h"
#include "platform/memory.h"

namespace {

constexpr int kNodes = 256;

float sphereValue(int x, int y, int z) {
    float dx = x - 127.5f, dy = y - 127.5f, dz = z - 127.5f;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float gyroidValue(int x, int y, int z) {
    const float f = 2.0f * static_cast<float>(M_PI) / 64.0f;
    float a = x * f, b = y * f, c = z * f;
    return std::sin(a) * std::cos(b) + std::sin(b) * std::cos(c) + std::sin(c) * std::cos(a);
}

struct Field {
    const char* name;
    float (*value)(int, int, int);
    float threshold;
};
const Field kFields[2] = {{"sphere", sphereValue, 100.0f}, {"gyroid", gyroidValue, 0.0f}};

void computeField(const Field& field, std::vector<float>& values) {
    values.resize(static_cast<size_t>(kNodes) * kNodes * kNodes);
    size_t i = 0;
    for (int z = 0; z < kNodes; ++z)
        for (int y = 0; y < kNodes; ++y)
            for (int x = 0; x < kNodes; ++x) values[i++] = field.value(x, y, z);
}

// The field from QUARRY_ISO_FIELDS when set (false when it cannot be read), else computed.
bool loadField(const Field& field, std::vector<float>& values) {
    const char* dir = std::getenv("QUARRY_ISO_FIELDS");
    if (dir == nullptr || *dir == '\0') {
        computeField(field, values);
        return true;
    }
    values.resize(static_cast<size_t>(kNodes) * kNodes * kNodes);
    std::ifstream in(std::string(dir) + "/" + field.name + ".raw", std::ios::binary);
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
    return static_cast<bool>(in);
}

void BM_Extract(benchmark::State& state) {
    const Field& field = kFields[state.range(0)];
    Ren3grd renderer(kNodes, kNodes, kNodes);
    auto* floats = dynamic_cast<Grid32*>(renderer.values.get());
    if (floats == nullptr || !loadField(field, floats->values)) {
        state.SkipWithError("the field cannot be had");
        return;
    }
    // Arg 1: a new surface each time, so that its arrays grow from nothing as on a first
    // extraction; otherwise one surface extracted again keeps its blocks.
    const bool fresh = state.range(1) != 0;
    auto surface = std::make_unique<IsoSurface>();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            surface = std::make_unique<IsoSurface>();
            state.ResumeTiming();
        }
        surface->extract(renderer, field.threshold);
        benchmark::DoNotOptimize(surface->polygons.count());
    }
    const double cells = std::pow(kNodes - 1.0, 3);
    state.SetLabel(std::string(field.name) + (fresh ? " new" : " again"));
    state.counters["Mvoxels_per_s"] = benchmark::Counter(cells * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = surface->polygons.count();
    state.counters["vertices"] = surface->vertices.count();
}
BENCHMARK(BM_Extract)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

int writeFields(const char* dir) {
    std::vector<float> values;
    for (const Field& field : kFields) {
        computeField(field, values);
        std::string path = std::string(dir) + "/" + field.name + ".raw";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
        if (!out) {
            std::fprintf(stderr, "Cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %d %.9g\n", path.c_str(), kNodes, static_cast<double>(field.threshold));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-fields") == 0) return writeFields(argv[2]);
    // The memory policy of the viewer's start-up: a new surface takes the memory an old one
    // gave back instead of faulting in fresh pages.
    platformKeepFreedMemory(size_t(512) << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
