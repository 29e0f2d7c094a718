// Reading a 3D grid of about 50 million real values, in both byte orders of the new layout,
// beside a plain read of the same file from the page cache. The files are generated in a
// temporary directory at start and removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "data/grid_file.h"
#include "tools/lib/grid_writer.h"

namespace {

constexpr int kNx = 400, kNy = 400, kNz = 312;  // 49.92 million nodes
constexpr int64_t kNodes = int64_t(kNx) * kNy * kNz;

struct BenchFiles {
    std::string directory;
    std::string little;
    std::string big;
    BenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarry-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) return;
        directory = buffer.data();
        little = directory + "/little.3grd";
        big = directory + "/big.3grd";
        write(little, tools::GridLayout::NewLittle);
        write(big, tools::GridLayout::NewBig);
    }
    ~BenchFiles() {
        std::error_code error;
        if (!directory.empty()) std::filesystem::remove_all(directory, error);
    }
    // Header from the tools writer, then the token 30 body streamed in slices.
    static void write(const std::string& path, tools::GridLayout layout) {
        tools::GridFilePlan plan;
        plan.is3d = true;
        plan.layout = layout;
        plan.nx = kNx;
        plan.ny = kNy;
        plan.nz = kNz;
        plan.body = tools::GridBody::None;
        std::vector<uint8_t> header = tools::buildGridFile(plan);
        bool big = layout == tools::GridLayout::NewBig;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(header.data(), 1, header.size(), file);
        auto put = [&](uint64_t value, int bytes) {
            unsigned char b[8];
            for (int i = 0; i < bytes; ++i) b[big ? bytes - 1 - i : i] = static_cast<unsigned char>(value >> (8 * i));
            std::fwrite(b, 1, static_cast<size_t>(bytes), file);
        };
        put(30, 4);
        put(static_cast<uint64_t>(kNodes * 4), 8);
        std::vector<unsigned char> slice;
        for (int64_t done = 0; done < kNodes;) {
            int64_t count = std::min<int64_t>(kNodes - done, 1 << 20);
            slice.resize(static_cast<size_t>(count) * 4);
            for (int64_t i = 0; i < count; ++i) {
                float v = static_cast<float>((done + i) % 1000) * 0.5f;
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                for (int b = 0; b < 4; ++b) slice[static_cast<size_t>(4 * i + b)] = static_cast<unsigned char>(bits >> (8 * (big ? 3 - b : b)));
            }
            std::fwrite(slice.data(), 1, slice.size(), file);
            done += count;
        }
        std::fclose(file);
    }
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

// Reads the grid repeatedly into one value array (its storage is reused, as when a grid
// is read again), or into a new array each time (fresh allocation, as on a first load).
void readGridValues(benchmark::State& state, const std::string& path, bool freshArray) {
    std::vector<float> values;
    for (auto _ : state) {
        if (freshArray) std::vector<float>().swap(values);
        DataHeaderPtr header = readGridPath(path.c_str(), &values, false);
        if (!header || values.size() != static_cast<size_t>(kNodes)) {
            state.SkipWithError("the grid could not be read");
            return;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * kNodes * 4);
}

// The same bytes with fread into one buffer (reused, or new and zero-filled each time).
void plainRead(benchmark::State& state, bool freshBuffer) {
    const std::string& path = files().little;
    std::vector<char> buffer;
    for (auto _ : state) {
        if (freshBuffer || buffer.empty()) {
            std::vector<char>().swap(buffer);
            buffer.resize(static_cast<size_t>(kNodes) * 4 + 4096);
        }
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the file");
            return;
        }
        size_t total = 0, got;
        while ((got = std::fread(buffer.data() + total, 1, std::min<size_t>(16 << 20, buffer.size() - total), file)) > 0)
            total += got;
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kNodes * 4);
}

void BM_PlainRead(benchmark::State& state) { plainRead(state, false); }
void BM_PlainReadFreshBuffer(benchmark::State& state) { plainRead(state, true); }
void BM_GridReadLittleEndian(benchmark::State& state) { readGridValues(state, files().little, false); }
void BM_GridReadBigEndian(benchmark::State& state) { readGridValues(state, files().big, false); }
void BM_GridReadLittleEndianFreshArray(benchmark::State& state) { readGridValues(state, files().little, true); }
void BM_GridReadBigEndianFreshArray(benchmark::State& state) { readGridValues(state, files().big, true); }

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GridReadLittleEndian)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GridReadBigEndian)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainReadFreshBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridReadLittleEndianFreshArray)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridReadBigEndianFreshArray)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
