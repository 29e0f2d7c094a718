// Transform grids of conformal 3D grids: the reader's hook.
#include "grid/xform_grids.h"

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/sv_error.h"

int XformGridsPrepare(DataHeader* header) {
    if (header == nullptr || header->type != 6 || !header->grid || !header->grid->conformal) return 0;
    const GridInfo& grid = *header->grid;
    const ConformalRecord& record = *grid.conformal;
    if (record.type == 0) return 0;
    // The arrays were read with the stored counts, border nodes included.
    int64_t border = (grid.flags & kGridBorderFlag) ? 2 : 0;
    int64_t nx = grid.nx + border, ny = grid.ny + border;
    uint64_t layer = nx > 0 && ny > 0 ? static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny) : 0;
    uint64_t cells = nx > 1 && ny > 1 ? static_cast<uint64_t>(nx - 1) * static_cast<uint64_t>(ny - 1) : 0;
    bool stored = layer > 0 && record.transform64.size() == layer && record.transform65.size() == layer &&
                  record.transform66.size() == cells;
    if (stored && header->version >= 4) return 0;
    setError(kErrGeneral,
             "Conformal grid of type %d %s its transform grids; building them from its surfaces is not "
             "supported",
             record.type, stored ? "of version below 4 must rebuild" : "does not hold");
    return 1;
}

void installGridFileHooks() { setConformalPrepareHook(XformGridsPrepare); }
