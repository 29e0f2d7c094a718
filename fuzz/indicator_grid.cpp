// Indicator grid files (.3igrd) read through IndicatorGrid3d, then their attributes looked up
// and selected as the renderer does it.
#include <cstdio>
#include <vector>

#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"
#include "grid/geo_projection.h"
#include "grid/indicator_grid.h"
#include "grid/messages.h"

namespace {

void quiet(int, const Ascii&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".3igrd");
    if (path == nullptr) return 0;
    messageHandler = quiet;
    clearErrors();
    resetReferenceProjection();
    IndicatorGrid3d grid{Ascii(path)};
    std::vector<uint8_t> table(256, 1);
    for (IndicatorAttribute& attribute : grid.attributes) {
        attribute.selection();
        attribute.setSelection(table.data(), table.size());
    }
    grid.findAttribute(Ascii("Zone"));
    ArrayQ<bool> selected;
    grid.combinedSelection(selected);
    // Every node's code against the combined selection, as the masking does.
    uint64_t shown = 0;
    for (uint32_t i = 0; i < grid.codeCount(); ++i) {
        uint16_t code = grid[i];
        if (code != kIndicatorNoValue && code < selected.count() && selected[code]) ++shown;
    }
    (void)shown;
    return 0;
}
