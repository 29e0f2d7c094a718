// The idle synchronisation poll lists its directory by file type and sorts the names every
// 200 ms. This measures listDirByType with sortNames on directories of 1,000 and 10,000
// files (a tenth of them of the listed type, the rest other vue types and plain files)
// beside a plain read of the same directory with std::sort of every name, in the same run.
// The counter "ratio" (in the listing benchmark) is its time over the plain read's of the
// same size, measured just before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "viewer/state/dir_listing.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVueType = 106;

// A scratch directory of count files, made once per size.
const std::string& directoryOf(int count) {
    static std::map<int, std::string> made;
    auto found = made.find(count);
    if (found != made.end()) return found->second;
    const fs::path dir = fs::temp_directory_path() / ("quarry-bench-dir-" + std::to_string(count));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* const endings[] = {".vue", ".3gvue", ".2gvue", ".dvue", ".dat", ".txt", ".faces", ".grd", ".log", ".tmp"};
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "sv%d_%05d%s", 1000 + i % 7, (i * 7919) % 100000, endings[i % 10]);
        std::ofstream(dir / name) << "x";
    }
    return made.emplace(count, dir.string()).first->second;
}

std::map<int, double> gPlainSeconds;

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void plainReadAndSort(benchmark::State& state) {
    const std::string& dir = directoryOf(static_cast<int>(state.range(0)));
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
        total += secondsOf(start);
    }
    gPlainSeconds[static_cast<int>(state.range(0))] = total / static_cast<double>(state.iterations());
}

void listByTypeAndSort(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& dir = directoryOf(count);
    double total = 0.0;
    size_t listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> names;
        listDirByType(dir, kVueType, names, nullptr);
        sortNames(names);
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
        total += secondsOf(start);
    }
    state.counters["listed"] = static_cast<double>(listed);
    const double plain = gPlainSeconds[count];
    if (plain > 0.0) state.counters["ratio"] = total / static_cast<double>(state.iterations()) / plain;
}

}  // namespace

BENCHMARK(plainReadAndSort)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(listByTypeAndSort)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainReadAndSort)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(listByTypeAndSort)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
