// Building the transform grids of a 300 x 300 x 50 type-2 conformal grid whose top and
// bottom surfaces are 500 x 500 grids carrying about 1,000 fault edges (ten vertical fault
// traces of 100 segments each), beside the same build from the same surfaces without fault
// files, in the same run. The counter "ratio" (on the faulted run) is its time over the time
// of the run without faults; the aim is at most 3. The files are generated in a temporary
// directory at start and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/sv_error.h"
#include "grid/xform_grids.h"
#include "tools/lib/conformal_writer.h"

namespace {

constexpr double kExtent = 3000;

struct BenchFiles {
    std::string directory;
    std::string faulted, plain;
    bool ready = false;

    BenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarry-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) return;
        directory = buffer.data();
        // Ten traces across the area, each zig-zagging in 100 segments.
        std::vector<tools::Polyline> traces;
        for (int t = 0; t < 10; ++t) {
            tools::Polyline trace;
            const double x = 150 + t * 300.0;
            for (int k = 0; k <= 100; ++k)
                trace.push_back({x + ((k % 2) ? 12.0 : -12.0), -10 + k * (kExtent + 20) / 100});
            traces.push_back(trace);
        }
        const std::string faults = directory + "/faults.vflt";
        if (!tools::writeTextFile(faults, tools::verticalFaultText(traces))) return;
        auto surface = [&](const std::string& name, double z0, const std::string& faultPath) {
            tools::SurfaceGridPlan plan;
            plan.nx = plan.ny = 500;
            plan.xmax = plan.ymax = kExtent;
            plan.surface.kind = tools::SurfaceKind::SteppedPlane;
            plan.surface.z0 = z0;
            plan.surface.gx = 0.05;
            plan.surface.gy = -0.03;
            plan.surface.stepX = 1500;
            plan.surface.step = 40;
            plan.verticalFaultPath = faultPath;
            return tools::writeSurfaceGrid(directory + "/" + name, plan);
        };
        if (!surface("top_f.2grd", 900, faults) || !surface("bottom_f.2grd", 300, faults) ||
            !surface("top.2grd", 900, "") || !surface("bottom.2grd", 300, ""))
            return;
        auto grid = [&](const std::string& name, const std::string& suffix) {
            tools::ConformalGridSpec shape;
            shape.type = 2;
            shape.nx = shape.ny = 300;
            shape.nz = 50;
            shape.box[1] = shape.box[3] = kExtent;
            shape.box[4] = 0;
            shape.box[5] = 1200;
            shape.topPath = directory + "/top" + suffix + ".2grd";
            shape.bottomPath = directory + "/bottom" + suffix + ".2grd";
            tools::GridFilePlan plan = tools::conformalGridFilePlan(shape);
            plan.body = tools::GridBody::None;
            plan.values.clear();
            return tools::writeGridFile(directory + "/" + name, plan);
        };
        faulted = directory + "/faulted.3grd";
        plain = directory + "/plain.3grd";
        ready = grid("faulted.3grd", "_f") && grid("plain.3grd", "");
    }
    ~BenchFiles() {
        std::error_code error;
        if (!directory.empty()) std::filesystem::remove_all(directory, error);
    }
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

double gPlainSeconds = 0;

// Reads the grid's header without the reader's hook, then times the build alone.
void build(benchmark::State& state, bool withFaults) {
    if (!files().ready) {
        state.SkipWithError("the bench files could not be written");
        return;
    }
    const std::string& path = withFaults ? files().faulted : files().plain;
    setConformalPrepareHook(nullptr);
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FILE* file = std::fopen(path.c_str(), "rb");
        DataHeaderPtr header = file != nullptr ? readGridHeader(file, path.c_str()) : nullptr;
        if (file != nullptr) std::fclose(file);
        state.ResumeTiming();
        if (!header) {
            state.SkipWithError("the grid header could not be read");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const int code = XformGridsPrepare(header.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (code != 0) {
            state.SkipWithError(("the build failed: " + std::string(getErrorText())).c_str());
            break;
        }
        benchmark::DoNotOptimize(header->grid->conformal->transform64.data());
    }
    installGridFileHooks();
    if (runs == 0) return;
    if (!withFaults) gPlainSeconds = seconds / runs;
    else if (gPlainSeconds > 0) state.counters["ratio"] = (seconds / runs) / gPlainSeconds;
}

void BM_XformGridsWithoutFaults(benchmark::State& state) { build(state, false); }
void BM_XformGridsWithFaults(benchmark::State& state) { build(state, true); }

}  // namespace

BENCHMARK(BM_XformGridsWithoutFaults)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XformGridsWithFaults)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
