// Loading and saving a scattered-data file: a generated .dat of 1,000,000 records (x, y, z
// in UTM-sized metres, a line id changing every 1,000 records, two more real columns),
// loaded by the file constructor from the page cache, beside a plain read of the file that
// parses every number with std::from_chars, in the same run; then an unedited save of the
// loaded model beside a plain copy of the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "scatter/model_data.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kRunLength = 1000;

const std::string& dataFile() {
    static const std::string path = [] {
        std::string made = "/tmp/quarry-bench-scatter-" + std::to_string(getpid()) + ".dat";
        FILE* file = std::fopen(made.c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fputs("# Type: scattered data\n# Version: 8\n# Format: free\n# Field: 1 x\n# Field: 2 y\n"
                   "# Field: 3 z meters\n# Field: 4 lineid non-numeric\n# Field: 5 porosity\n"
                   "# Field: 6 density\n# Projection: UTM\n# Zone: 31\n# Units: meters\n# End:\n",
                   file);
        char line[160];
        for (int i = 0; i < kRecords; ++i) {
            std::snprintf(line, sizeof line, "%.2f %.2f %.2f WELL-%04d %.3f %.4f\n", 512000.0 + (i % 997) * 3.25,
                          6201000.0 + (i % 1013) * 2.5, -1200.0 - (i % kRunLength) * 0.75, i / kRunLength,
                          0.1 * (i % 500), 2.5 + (i % 77) * 0.01);
            std::fputs(line, file);
        }
        std::fclose(file);
        return made;
    }();
    return path;
}

struct RemoveFiles {
    ~RemoveFiles() {
        std::remove(dataFile().c_str());
        std::remove((dataFile() + ".copy").c_str());
    }
};

// The baseline: every line read and every number in it parsed with std::from_chars.
void BM_PlainReadFromChars(benchmark::State& state) {
    const std::string& path = dataFile();
    std::vector<char> buffer(size_t{1} << 20);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        double sum = 0.0;
        size_t kept = 0;
        size_t got = 0;
        while ((got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file)) > 0 || kept > 0) {
            size_t end = kept + got;
            size_t start = 0;
            for (;;) {
                const char* newline = static_cast<const char*>(std::memchr(buffer.data() + start, '\n', end - start));
                if (newline == nullptr) break;
                const char* p = buffer.data() + start;
                const char* stop = newline;
                if (*p != '#') {
                    while (p < stop) {
                        while (p < stop && *p == ' ') ++p;
                        const char* token = p;
                        while (p < stop && *p != ' ') ++p;
                        double value = 0.0;
                        if (std::from_chars(token, p, value).ec == std::errc()) sum += value;
                    }
                }
                start = static_cast<size_t>(newline - buffer.data()) + 1;
            }
            kept = end - start;
            std::memmove(buffer.data(), buffer.data() + start, kept);
            if (got == 0) break;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainReadFromChars)->Unit(benchmark::kMillisecond);

// The file constructor: header, claims, every record read into points and lines, the
// data box and local coordinates.
void BM_LoadDataFile(benchmark::State& state) {
    const std::string& path = dataFile();
    for (auto _ : state) {
        std::string message;
        int status = 0;
        auto* model = new ModelData(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status, 1);
        if (status != 7 || model->valueCount != kRecords) std::abort();
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

// A plain copy of the file, streamed.
void BM_PlainCopy(benchmark::State& state) {
    const std::string& path = dataFile();
    std::string target = path + ".copy";
    std::vector<char> buffer(size_t{1} << 20);
    for (auto _ : state) {
        FILE* in = std::fopen(path.c_str(), "rb");
        FILE* out = std::fopen(target.c_str(), "wb");
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, got, out);
        std::fclose(in);
        std::fclose(out);
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// An unedited save of the loaded model to another file (the model does not follow it).
void BM_SaveUnedited(benchmark::State& state) {
    const std::string& path = dataFile();
    std::string target = path + ".copy";
    std::string message;
    int status = 0;
    ModelData model(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status, 1);
    if (status != 7) std::abort();
    for (auto _ : state) {
        if (model.save(target.c_str(), 0) != 7) std::abort();
    }
}
BENCHMARK(BM_SaveUnedited)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platformKeepFreedMemory(size_t(1) << 30);
    RemoveFiles cleanup;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
