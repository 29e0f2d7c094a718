// Node values of the grid library read from binary grid files: bytes through the 8-bit
// body reader, 16-bit and real values through the data library's readers, each into its
// node grid, then scanned for its extremes and nulls, as a 3D grid uses them.
#include <cstdio>
#include <memory>

#include "data/grid_file.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"
#include "grid/grid_sv.h"

namespace {

// Reads the header of the file, sizes the grid (capped: the fuzzer must not ask for more
// memory than a test machine has) and reads the body into it.
class FileOwner : public GridIO {
public:
    FileOwner(const char* path, GridSv* grid) : path_(path), grid_(grid) {}
    int readBody(int) override {
        FILE* file = std::fopen(path_, "rb");
        if (file == nullptr) return 3;
        int status = 3;
        DataHeaderPtr header = readGrid(file, nullptr, path_);
        if (header && header->grid) {
            const GridInfo& info = *header->grid;
            int64_t nz = header->type == 6 ? info.nz : 1;
            if (info.nx > 0 && info.ny > 0 && nz > 0 && info.nx <= (1 << 20) && info.ny <= (1 << 20) &&
                nz <= (1 << 20) && info.nx * info.ny * nz <= (1 << 20)) {
                grid_->applyHeaderNullCount(info.nullCount, static_cast<uint64_t>(info.nx * info.ny * nz));
                if (grid_->resize(static_cast<uint64_t>(info.nx * info.ny * nz)) == 0 &&
                    grid_->readBody(*header, file, path_)) {
                    status = 0;
                }
            }
        }
        std::fclose(file);
        return status;
    }

private:
    const char* path_;
    GridSv* grid_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".3grd");
    if (path == nullptr) return 0;
    for (int variant = 0; variant < 3; ++variant) {
        clearErrors();
        std::unique_ptr<GridSv> grid;
        if (variant == 0) grid = std::make_unique<Grid8>(nullptr);
        else if (variant == 1) grid = std::make_unique<Grid16>(nullptr);
        else grid = std::make_unique<Grid32>(nullptr);
        FileOwner owner(path, grid.get());
        grid->owner = &owner;
        grid->flags = kGridNullsStale;
        grid->minimum();
        grid->maximum();
        grid->nullCount();
        grid->removeMean(grid->count());
    }
    return 0;
}
