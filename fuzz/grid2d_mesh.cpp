// 2D grid files read as the viewer reads a 2D grid primary model: the grid through the
// data library, its heights into the normalised space, and the mesh with its holes built,
// dropped and built again as drawing does.
#include <cstdio>

#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"
#include "grid/grid2d_im.h"
#include "model/faces_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".2grd");
    if (path == nullptr) return 0;
    clearErrors();
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) return 0;
    Grid2dIm* grid = Grid2dImRead(nullptr, stream, path);
    std::fclose(stream);
    if (grid == nullptr) return 0;
    if (Surf* mesh = grid->mesh) {
        for (int round = 0; round < 2; ++round) {
            if (mesh->load(grid, mesh, grid->tree) != 0) break;
            SurfUnload(mesh);
        }
        mesh->load(grid, mesh, grid->tree);
    }
    Grid2dImFree(grid, 1);
    return 0;
}
