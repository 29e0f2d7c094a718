// Vue files through the viewer's vue reader: tokens, comments, continued lists, version
// lines, the view and property keywords and the after-read application, read as every read
// type that opens a file.
#include "fuzz/support/fuzz_input.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace {

// The reader acts on the main model window's record and asks whether the menus exist.
void prepareViewer() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    allocWindowRecords();
    setWorkArea(1280, 1024);
    gVueApplyHooks.menusExist = []() { return 0; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareViewer();
    const char* path = fuzzInputFile(data, size, ".vue");
    if (path == nullptr) return 0;
    for (int readType = 0; readType <= 2; ++readType) readVueFile(path, readType, 0, nullptr);
    return 0;
}
