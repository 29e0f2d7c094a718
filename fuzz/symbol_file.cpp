// User symbol files ("symbols.def"): the free-format reader with its comments, widths and
// errors, and every symbol drawn from what it read.
#include <cstdio>

#include "fuzz/support/fuzz_input.h"
#include "krtdev/krt_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".def");
    if (path == nullptr) return 0;
    krtResetRunState();
    krtSetSymbolFile(path, 0);
    gKrtTextState.textHeights[0] = 0.1f;
    // The messages of a broken file go to standard error; libFuzzer keeps it quiet enough.
    for (int n : {1, 5, 71, 72, 73, 100, 101, 500, 999, 1000, 1001, 0}) qlpsym(1, 1, n, 1);
    int components[3], componentCount = 0, pointCount = 0, status = 0;
    float x[3], y[3], width = 0;
    for (int n = 1; n <= 1000; n += 37)
        getUserSymbol(n, componentCount, 3, components, pointCount, 3, x, y, width, status);
    krtResetRunState();
    return 0;
}
