// Writing the demo model's full view state as -vo does after every redraw (the state built
// in memory, written to a temporary file beside the target and renamed over it), beside a
// plain write of the same bytes with the same temporary file and rename, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/lib/faces_writer.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_writer.h"

namespace {

namespace fs = std::filesystem;

// The demo model loaded as the viewer loads it, in a directory of its own.
struct DemoState {
    fs::path directory;
    std::string target;
    std::string text;

    DemoState() {
        directory = fs::temp_directory_path() / ("quarry_bench_vue_" + std::to_string(std::rand()));
        fs::create_directories(directory);
        fs::current_path(directory);
        gCurrentDir = directory.string();
        std::string reason;
        if (!writeFacesFile((directory / "demo.faces").string(), demoFacesDescription(), nullptr, &reason)) {
            std::fprintf(stderr, "bench_vue_write: %s\n", reason.c_str());
            std::exit(1);
        }
        allocWindowRecords();
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        gFileCycleList->append(new FileCycle("demo.faces", gCurrentDir.c_str()));
        gFileCycle = gFileCycleList->entryAt(0);
        int error = 0;
        if (loadModelFile("demo.faces", 1, &error) != 1) {
            std::fprintf(stderr, "bench_vue_write: the demo model did not load\n");
            std::exit(1);
        }
        setupModelRanges(1, 0);
        target = (directory / "view.vue").string();
        writeVueState(text);
        text += '\n';
    }
    ~DemoState() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(directory, ignored);
    }
};

DemoState& demoState() {
    static DemoState state;
    return state;
}

void BM_VueWriteDemoState(benchmark::State& state) {
    DemoState& demo = demoState();
    for (auto _ : state) {
        if (writeVueFile(demo.target.c_str(), 0) != 1) {
            state.SkipWithError("the vue file was not written");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(demo.text.size()));
    state.counters["bytes"] = static_cast<double>(demo.text.size());
}
BENCHMARK(BM_VueWriteDemoState)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same bytes through the same temporary file and rename: the floor of the file system.
void BM_PlainWriteSameBytes(benchmark::State& state) {
    DemoState& demo = demoState();
    for (auto _ : state) {
        if (writeFileReplacing(demo.target.c_str(), demo.text) != 1) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(demo.text.size()));
}
BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
