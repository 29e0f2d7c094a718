// Colour files, read both as a plain table (property colours) and as a Z table with
// indices and levels.
#include "color/color_tables.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* extension : {".pclr", ".zclr", ".znclr"}) {
        const char* path = fuzzInputFile(data, size, extension);
        if (path == nullptr) return 0;
        RgbColor table[256] = {};
        int levels[64] = {};
        clearErrors();
        readColorFile(path, table, levels, extension[1] == 'z' && extension[2] == 'n' ? 256 : 64);
    }
    return 0;
}
