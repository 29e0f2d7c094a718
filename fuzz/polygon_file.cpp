// Polygon and traverse files: the header, each record layout (polygon records, id groups,
// segments), every slot of the polygon object and the loop over its polylines.
#include <cstdio>

#include "data/polygon_file.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

namespace {

void countPoints(int /*code*/, const float* x, const float* y, int count, void* context) {
    float sum = 0;
    for (int k = 0; k < count; ++k) sum += x[k] + y[k];
    *static_cast<float*>(context) += sum;
}

void readWhole(const char* path) {
    clearErrors();
    DataObject* object = openPolygonObject(path);
    if (object == nullptr) return;
    double range[4];
    object->getXYRange(object, &range[0], &range[1], &range[2], &range[3]);
    const std::vector<std::string>* ids = nullptr;
    object->count(object, &ids);
    const std::vector<int>* counts = nullptr;
    const std::vector<std::vector<float>>* x = nullptr;
    const std::vector<std::vector<float>>* y = nullptr;
    const std::vector<std::string>* first = nullptr;
    const std::vector<std::string>* second = nullptr;
    const std::vector<double>* values = nullptr;
    object->polygonValues(object, &counts, &x, &y, &first, &second, &values);
    float sum = 0;
    forEachPolygon(object, 1, 1, countPoints, &sum);
    destroyDataObject(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The extension chooses the layout: polygon records, or id groups (or segments).
    for (const char* extension : {".ply", ".trv"}) {
        const char* path = fuzzInputFile(data, size, extension);
        if (path != nullptr) readWhole(path);
    }
    return 0;
}
