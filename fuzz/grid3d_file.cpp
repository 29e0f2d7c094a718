// 3D grid files read through the grid library's Grid3d, as the viewer reads them: the
// header with its frame, projection and conformal surfaces, then the values on demand (as
// stored and as floats), their extremes and nulls, and the geometry they sit in.
#include <cstdio>

#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"
#include "grid/geo_projection.h"
#include "grid/grid3d.h"
#include "grid/messages.h"

namespace {

void quiet(int, const Ascii&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".3grd");
    if (path == nullptr) return 0;
    messageHandler = quiet;
    for (bool forceFloat : {false, true}) {
        clearErrors();
        resetReferenceProjection();
        Grid3d grid(Ascii(path), forceFloat);
        if (!grid.values || grid.values->status != kStatusFine) continue;
        const double middle[3] = {0.5 * (grid.nx - 1), 0.5 * (grid.ny - 1), 0.5 * (grid.nz - 1)};
        grid.surfaceValue(middle);
        grid.determinant();
        if (grid.values->checkNotEmpty(0) != 0) continue;
        grid.values->minimum();
        grid.values->maximum();
        grid.values->nullCount();
        grid.values->clearIfUnlocked();
        grid.readBody(1);
    }
    return 0;
}
