// Stroke-font files ("fontNN.def"): the reader with its records, skipped codes and limits,
// and every character of the loaded font laid out, measured and drawn.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/support/fuzz_input.h"
#include "krtdev/krt_internal.h"
#include "platform/temp_files.h"

namespace {

std::string gFontDirectory;

void removeFontDirectory() {
    std::error_code ignored;
    if (!gFontDirectory.empty()) std::filesystem::remove_all(gFontDirectory, ignored);
}

// A private directory for font05.def, made once per process.
const std::string& fontDirectory() {
    if (gFontDirectory.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string marker = platformCreateTempFile(tmp && *tmp ? tmp : "/tmp", "quarry-fuzz-", ".fonts");
        if (marker.empty()) return gFontDirectory;
        std::error_code error;
        if (std::filesystem::create_directory(marker + ".d", error)) {
            gFontDirectory = marker + ".d";
            std::atexit(removeFontDirectory);
        }
        std::remove(marker.c_str());
    }
    return gFontDirectory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& directory = fontDirectory();
    if (directory.empty()) return 0;
    const std::string path = directory + "/font05.def";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return 0;

    krtResetRunState();
    krtSetFontDir(directory.c_str());
    gKrtTextState.itpfnt = 5;
    gKrtTextState.textHeights[0] = 0.2f;
    float x[250], y[250], w = 0;
    int np = 0;
    std::string all;
    for (int code = 1; code < 256; ++code) {
        const char c = char(code);
        all += c;
        qlgchr(c, 3, 2, 21, 30, 250, x, y, np, w);
        qlgchr(c, 1, 1, -21, 0, 250, x, y, np, w);
        qlfchr(c, 2, 2, 10, 0, 3, x, y, np, w);
    }
    qltxsz(all.c_str(), int(all.size()), 0.2f, w);
    qlptxt(1, 1, 5, 1, all.c_str(), int(all.size()), 15);
    // The letters composed from the loaded font's strokes, also at a capacity that cuts them.
    for (unsigned int code = 0xA0; code < 0x180; ++code) {
        qlgcod(code, 3, 2, 21, 30, 250, x, y, np, w);
        qlgcod(code, 1, 1, -21, 0, 250, x, y, np, w);
        qlgcod(code, 2, 2, 10, 0, 3, x, y, np, w);
    }
    const std::string letters = "\xc3\xa9t\xc3\xa9 \xc5\x81\xc3\x86\xe2\x82\x82";
    qlptxt(1, 1, 5, 1, letters.c_str(), int(letters.size()), 15);
    krtResetRunState();
    return 0;
}
