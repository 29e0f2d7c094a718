// Annotation files: the header, the attribute block and the command body, opened by path and
// on a stream, with the tree read and walked.
#include <cstdio>

#include "annotation/annotation_object.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

namespace {

void readWhole(DataObject* object) {
    if (object == nullptr) return;
    void* tree = nullptr;
    object->structure(object, &tree);
    double range[4];
    object->getXYRange(object, &range[0], &range[1], &range[2], &range[3]);
    object->getZRange(object, &range[0], &range[1]);
    destroyDataObject(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".ann");
    if (path == nullptr) return 0;
    // The kind defaults are process-wide and a block may change them: every input starts
    // from the same defaults.
    resetAnnotationKindDefaults();
    clearErrors();
    AnnotationFileSettings settings;
    ColorDefinitions colors;
    readWhole(createAnnotationObject(nullptr, path, &settings, &colors));
    resetAnnotationKindDefaults();
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return 0;
    readWhole(createAnnotationObject(stream, path, nullptr, nullptr));
    std::fclose(stream);
    resetAnnotationKindDefaults();
    return 0;
}
