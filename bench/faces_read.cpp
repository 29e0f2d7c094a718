// Reading a faces file of about one million polygons (open, directory, every surface
// loaded), beside a plain sequential read of the same file in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "data/sv_alloc.h"
#include "model/faces_reader.h"
#include "tools/lib/faces_writer.h"

namespace {

namespace fs = std::filesystem;

struct BenchFile {
    std::string path;
    FacesFileSummary summary;

    BenchFile() {
        fs::path directory = fs::temp_directory_path() / ("quarry_bench_faces_" + std::to_string(std::rand()));
        fs::create_directories(directory);
        path = (directory / "million.faces").string();
        // 4 zones, 2 fault blocks: about 5 x 440 x 440 horizon quads plus the walls.
        FacesFileDescription description = demoFacesDescription(440, 440);
        std::string reason;
        if (!writeFacesFile(path, description, &summary, &reason)) {
            std::fprintf(stderr, "bench_faces_read: %s\n", reason.c_str());
            std::exit(1);
        }
    }
    ~BenchFile() {
        std::error_code ignored;
        fs::remove_all(fs::path(path).parent_path(), ignored);
    }
};

BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

void BM_FacesReadAllSurfaces(benchmark::State& state) {
    BenchFile& file = benchFile();
    int64_t polygons = 0;
    for (auto _ : state) {
        Container* container = nullptr;
        Face* model = FaceRdFile(file.path.c_str(), &container);
        if (!model) {
            state.SkipWithError("the faces file could not be read");
            return;
        }
        polygons = 0;
        for (int s = 0; s < model->surfaceCount; ++s) {
            Surf* surface = &model->surfaces[s];
            if (surface->load(model, surface, model->tree) != 0) {
                state.SkipWithError("a surface could not be loaded");
                break;
            }
            polygons += surface->polygonCount;
        }
        benchmark::DoNotOptimize(polygons);
        FaceDelete(model, 1);
        ContainerClose(container);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.summary.bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * polygons);
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["file_MB"] = static_cast<double>(file.summary.bytes) / 1e6;
}
BENCHMARK(BM_FacesReadAllSurfaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same file read front to back in 1 MB pieces: the floor set by the file system.
void BM_SequentialReadSameFile(benchmark::State& state) {
    BenchFile& file = benchFile();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* stream = std::fopen(file.path.c_str(), "rb");
        if (!stream) {
            state.SkipWithError("the faces file could not be opened");
            return;
        }
        size_t total = 0, got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) total += got;
        std::fclose(stream);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.summary.bytes));
    state.counters["file_MB"] = static_cast<double>(file.summary.bytes) / 1e6;
}
BENCHMARK(BM_SequentialReadSameFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The honest floor of a first load: the whole file read into a newly allocated (and so
// zero-filled) buffer, as bench_grid_read's fresh-buffer read does.
void BM_PlainReadFreshBuffer(benchmark::State& state) {
    BenchFile& file = benchFile();
    for (auto _ : state) {
        std::vector<char> buffer(static_cast<size_t>(file.summary.bytes) + 4096);
        FILE* stream = std::fopen(file.path.c_str(), "rb");
        if (!stream) {
            state.SkipWithError("the faces file could not be opened");
            return;
        }
        size_t total = 0, got;
        while ((got = std::fread(buffer.data() + total, 1, std::min<size_t>(16 << 20, buffer.size() - total), stream)) > 0)
            total += got;
        std::fclose(stream);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.summary.bytes));
}
BENCHMARK(BM_PlainReadFreshBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console report, then the faces read against the fresh-buffer read: with repetitions,
// both the ratio of the medians and the ratio of the fastest repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            times_[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto faces = times_.find("BM_FacesReadAllSurfaces"), fresh = times_.find("BM_PlainReadFreshBuffer");
        if (faces == times_.end() || fresh == times_.end()) return;
        std::printf("\nfaces read / fresh-buffer read: %.2f (medians %.2f / %.2f ms)", median(faces->second) / median(fresh->second),
                    median(faces->second), median(fresh->second));
        if (faces->second.size() > 1 || fresh->second.size() > 1)
            std::printf(", fastest repetitions %.2f (%.2f / %.2f ms)", least(faces->second) / least(fresh->second),
                        least(faces->second), least(fresh->second));
        std::printf("\n");
    }

private:
    static double median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }
    static double least(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // The start-up every program of the suite makes, with its memory policy.
    initProgram("bench_faces_read");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
