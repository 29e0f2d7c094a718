// SGI image files as drapes are read: the header, then the whole picture.
#include "fuzz/support/fuzz_input.h"
#include "model/sgi_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SgiImage image;
    std::string error;
    readSgiImage(data, size, "fuzz.rgb", &image, &error);
    const char* path = fuzzInputFile(data, size, ".rgb");
    if (path == nullptr) return 0;
    int width = 0, height = 0;
    sizeofimage(path, &width, &height, &error);
    return 0;
}
