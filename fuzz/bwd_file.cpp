// Binary well display files through the viewer's reader: the header in every version, the
// colour table and every record kind with its bindings, as a load would read them.
#include "fuzz/support/fuzz_input.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/shell/view_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".bwd");
    if (path == nullptr) return 0;
    setModelExtents(0, 0, 0, 1000, 1000, 200);
    int status = 0;
    BwdFile file(path, status);
    // The edges are built from whatever the paths hold.
    for (auto& track : file.tracks) rebuildTrackEdges(*track);
    return 0;
}
