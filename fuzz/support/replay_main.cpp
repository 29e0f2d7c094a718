// Replays files through a fuzz target once, without libFuzzer: CTest runs every target over
// its seeds and kept reproducers this way with the normal compiler.
//
//   fuzz_<target> FILE_OR_DIRECTORY...
// Each file is one input; a directory contributes every regular file in it (sorted by
// name); a directory that does not exist is skipped (a target without kept reproducers).
// A reader that ends the process while reading (exit() or abort()) fails the run and names
// the input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_input.h"

namespace {

const char* gCurrentInput = nullptr;

void reportExitDuringInput() {
    if (gCurrentInput == nullptr) return;
    std::fprintf(stderr, "fuzz replay: the reader ended the process while reading %s\n", gCurrentInput);
    std::fflush(stderr);
    std::_Exit(1);
}

bool readWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(reportExitDuringInput);
    std::vector<std::string> inputs;
    for (int a = 1; a < argc; ++a) {
        std::filesystem::path path(argv[a]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::exists(path, error)) {
            inputs.push_back(path.string());
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz replay: no inputs found\n");
        return 1;
    }
    for (const std::string& input : inputs) {
        std::vector<uint8_t> bytes;
        if (!readWhole(input, &bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.c_str());
            return 1;
        }
        gCurrentInput = input.c_str();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        gCurrentInput = nullptr;
    }
    std::printf("fuzz replay: %zu inputs read without a fault\n", inputs.size());
    return 0;
}
