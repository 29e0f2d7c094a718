// Loading and saving a scattered-data file: a generated .dat of 1,000,000 records (x, y, z
// in UTM-sized metres, a line id changing every 1,000 records, two more real columns),
// loaded by the file constructor from the page cache, beside a plain read of the file that
// parses every number with std::from_chars, in the same run; then an unedited save of the
// loaded model beside a plain copy of the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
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
double plainReadFromChars(const std::string& path, std::vector<char>& buffer) {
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
    return sum;
}

void BM_PlainReadFromChars(benchmark::State& state) {
    const std::string& path = dataFile();
    std::vector<char> buffer(size_t{1} << 20);
    for (auto _ : state) benchmark::DoNotOptimize(plainReadFromChars(path, buffer));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainReadFromChars)->Unit(benchmark::kMillisecond);

// The file constructor: header, claims, every record read into points and lines, the
// data box and local coordinates.
ModelData* loadDataFile(const std::string& path) {
    std::string message;
    int status = 0;
    auto* model = new ModelData(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status, 1);
    if (status != 7 || model->valueCount != kRecords) std::abort();
    return model;
}

void BM_LoadDataFile(benchmark::State& state) {
    const std::string& path = dataFile();
    for (auto _ : state) {
        ModelData* model = loadDataFile(path);
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

// The ratio on a shared machine: every iteration times one plain read and one load back to
// back in CPU time, so that both meet the same load of the machine. The counters give the
// minimum and the median of each, the ratio of the minima and the median of the
// iterations' ratios (the first pair, which brings the model's memory in, left out).
void BM_LoadAgainstPlainRead(benchmark::State& state) {
    const std::string& path = dataFile();
    std::vector<char> buffer(size_t{1} << 20);
    std::vector<double> plain, load, ratio;
    for (auto _ : state) {
        std::clock_t start = std::clock();
        benchmark::DoNotOptimize(plainReadFromChars(path, buffer));
        std::clock_t middle = std::clock();
        ModelData* model = loadDataFile(path);
        std::clock_t end = std::clock();
        state.PauseTiming();
        delete model;
        plain.push_back(1000.0 * static_cast<double>(middle - start) / CLOCKS_PER_SEC);
        load.push_back(1000.0 * static_cast<double>(end - middle) / CLOCKS_PER_SEC);
        ratio.push_back(load.back() / std::max(plain.back(), 1e-3));
        state.ResumeTiming();
    }
    auto sorted = [](std::vector<double> values) {
        if (values.size() > 1) values.erase(values.begin());
        std::sort(values.begin(), values.end());
        return values;
    };
    plain = sorted(plain);
    load = sorted(load);
    ratio = sorted(ratio);
    state.counters["plain_ms_min"] = plain.front();
    state.counters["plain_ms_median"] = plain[plain.size() / 2];
    state.counters["load_ms_min"] = load.front();
    state.counters["load_ms_median"] = load[load.size() / 2];
    state.counters["ratio_of_minima"] = load.front() / std::max(plain.front(), 1e-3);
    state.counters["ratio_median"] = ratio[ratio.size() / 2];
}
BENCHMARK(BM_LoadAgainstPlainRead)->Unit(benchmark::kMillisecond);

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
