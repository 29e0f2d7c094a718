// Faces files: the container, the model header, the volume table and surface directory,
// then every surface's data loaded, measured and unloaded again.
#include "data/container.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"
#include "model/faces_reader.h"
#include "model/triangle_visitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".faces");
    if (path == nullptr) return 0;
    clearErrors();
    Container* container = nullptr;
    Face* model = FaceRdFile(path, &container);
    if (model != nullptr) {
        for (int s = 0; s < model->surfaceCount; ++s) {
            Surf* surface = &model->surfaces[s];
            surface->load(model, surface, model->tree);
        }
        // Walks every loaded polygon of every volume through the triangle visitor.
        FaceCalVolume(model);
        for (int s = 0; s < model->surfaceCount; ++s) SurfUnload(&model->surfaces[s]);
        FaceDelete(model, 1);
    }
    if (container != nullptr) ContainerClose(container);
    return 0;
}
