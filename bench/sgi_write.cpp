// Writing a 4096 x 4096 screen capture as an RLE SGI file (longstoimage, three channels, as
// every screen dump is first written), beside a plain write of the capture's own bytes to a
// file in the same directory, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/sgi_image.h"
#include "tools/lib/sgi_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 4096;

const std::vector<uint32_t>& capture() {
    static const std::vector<uint32_t> pixels = tools::gradientPicture(kSide, kSide);
    return pixels;
}

std::string target(const char* name) { return (fs::temp_directory_path() / name).string(); }

void BM_LongstoimageCapture4096(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = capture();
    const std::string path = target("quarry_bench_capture.rgb");
    for (auto _ : state) {
        if (longstoimage(pixels.data(), path, kSide, kSide, 3) != 0) state.SkipWithError("longstoimage failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LongstoimageCapture4096)->Unit(benchmark::kMillisecond);

void BM_PlainWriteOfCaptureBytes(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = capture();
    const std::string path = target("quarry_bench_capture.raw");
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            state.SkipWithError("cannot open");
            break;
        }
        std::fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), file);
        std::fclose(file);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PlainWriteOfCaptureBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
