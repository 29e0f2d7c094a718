// Writing a 3D grid of 256^3 float values: Grid3d::write (version 80, native order, through
// a temporary file renamed over the target) and the version 75 form (big-endian, every value
// byte-swapped), each beside an fwrite of the same number of bytes into the same directory.
// Each iteration times both, in turns (the order changes every iteration) and onto files
// removed beforehand, so that a busy machine or the page cache's writeback slows both alike;
// the counter "ratio" is the median grid write's time over the median fwrite's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/grid_file.h"
#include "grid/grid3d.h"
#include "grid/grid_file_writer.h"
#include "tools/lib/grid_writer.h"

namespace {

constexpr int kSide = 256;

struct BenchGrid {
    std::string directory;
    std::unique_ptr<Grid3d> grid;
    BenchGrid() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarry-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) return;
        directory = buffer.data();
        grid = std::make_unique<Grid3d>(kSide, kSide, kSide);
        tools::FieldSpec field;
        field.nx = field.ny = field.nz = kSide;
        auto& values = static_cast<Grid32&>(*grid->values).values;
        size_t i = 0;
        for (int k = 0; k < kSide; ++k)
            for (int j = 0; j < kSide; ++j)
                for (int x = 0; x < kSide; ++x) values[i++] = tools::fieldValue(field, x, j, k);
        grid->setBox(0, 2550, 0, 2550, -2550, 0);
        grid->name = Ascii("porosity");
    }
    ~BenchGrid() {
        std::error_code error;
        if (!directory.empty()) std::filesystem::remove_all(directory, error);
    }
};

BenchGrid& bench() {
    static BenchGrid instance;
    return instance;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// fwrite of bytes bytes from the values into a new file of the directory.
bool plainWrite(const std::string& path, const std::vector<float>& values, size_t bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(values.data(), 1, bytes, file) == bytes;
    return std::fclose(file) == 0 && ok;
}

double median(std::vector<double> times) {
    if (times.empty()) return 0.0;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

// Times the grid write and the plain write in turns, each onto a file removed beforehand;
// false when either fails.
template <class GridWrite>
bool timeBoth(benchmark::State& state, GridWrite gridWrite, const std::string& gridPath, const std::string& plainPath,
              const std::vector<float>& values) {
    std::vector<double> gridTimes, plainTimes;
    uintmax_t size = 0;
    int turn = 0;
    for (auto _ : state) {
        std::error_code error;
        std::filesystem::remove(gridPath, error);
        std::filesystem::remove(plainPath, error);
        for (int part = 0; part < 2; ++part) {
            bool grid = (part + turn) % 2 == 0;
            auto start = std::chrono::steady_clock::now();
            bool ok = grid ? gridWrite() : plainWrite(plainPath, values, values.size() * 4);
            (grid ? gridTimes : plainTimes).push_back(seconds(start));
            if (!ok) {
                state.SkipWithError(grid ? "the grid could not be written" : "the plain write failed");
                return false;
            }
        }
        ++turn;
        size = std::filesystem::file_size(gridPath, error);
    }
    state.counters["ratio"] = median(gridTimes) / median(plainTimes);
    state.counters["grid_ms"] = 1e3 * median(gridTimes);
    state.counters["fwrite_ms"] = 1e3 * median(plainTimes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    return true;
}


void BM_Grid3dWriteV80(benchmark::State& state) {
    BenchGrid& b = bench();
    if (!b.grid) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::string target = b.directory + "/grid80.3grd";
    const auto& values = static_cast<Grid32&>(*b.grid->values).values;
    timeBoth(state, [&] { return b.grid->write(Ascii(target.c_str())) == 0; }, target, b.directory + "/plain80.bin",
             values);
}

void BM_GridFileWriteV75(benchmark::State& state) {
    BenchGrid& b = bench();
    if (!b.grid) {
        state.SkipWithError("no scratch directory");
        return;
    }
    // The header a version 80 write made, written again as version 75.
    const std::string source = b.directory + "/source.3grd";
    if (b.grid->write(Ascii(source.c_str())) != 0) {
        state.SkipWithError("the grid could not be written");
        return;
    }
    FILE* in = std::fopen(source.c_str(), "rb");
    DataHeaderPtr header = in != nullptr ? readGridHeader(in, source.c_str()) : nullptr;
    if (in != nullptr) std::fclose(in);
    if (!header) {
        state.SkipWithError("the header could not be read");
        return;
    }
    header->version = 75;
    const std::string target = b.directory + "/grid75.3grd";
    const auto& values = static_cast<Grid32&>(*b.grid->values).values;
    auto write75 = [&] {
        FILE* out = std::fopen(target.c_str(), "wb");
        bool ok = out != nullptr && writeGridFile(out, *header, values.data(), target.c_str()) == 1;
        if (out != nullptr && std::fclose(out) != 0) ok = false;
        return ok;
    };
    timeBoth(state, write75, target, b.directory + "/plain75.bin", values);
}

}  // namespace

BENCHMARK(BM_Grid3dWriteV80)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_GridFileWriteV75)->Unit(benchmark::kMillisecond)->Iterations(12);

BENCHMARK_MAIN();
