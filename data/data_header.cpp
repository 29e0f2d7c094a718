// DataHeader and GridInfo records, and the Space hooks.
#include "data/data_header.h"

#include <cmath>
#include <cstring>

namespace {

SpaceHooks gSpaceHooks;

}  // namespace

void setSpaceHooks(const SpaceHooks& hooks) { gSpaceHooks = hooks; }

const SpaceHooks& getSpaceHooks() { return gSpaceHooks; }

void resetHeaderSpace(Space* space) {
    if (gSpaceHooks.reset != nullptr) {
        gSpaceHooks.reset(space);
        return;
    }
    space->xmin = space->ymin = space->zmin = -HUGE_VAL;
    space->xmax = space->ymax = space->zmax = HUGE_VAL;
    space->xyUnits = -1;
    space->zUnits = -1;
    space->zDatum = HUGE_VAL;
    space->frameKind = kFrameBox;
    space->flags = 0;
    // No reference projection: the state of a run before any file was checked.
    space->projection = -1;
    space->zone = 0;
    space->ellipsoid = -1;
    for (double& parameter : space->projParams) parameter = 0.0;
}

DataHeaderPtr newDataHeader() {
    DataHeaderPtr header = std::make_unique<DataHeader>();
    std::memset(&header->space, 0, sizeof(Space));
    resetHeaderSpace(&header->space);
    return header;
}

std::unique_ptr<GridInfo> newGridInfo(int fileType) {
    auto grid = std::make_unique<GridInfo>();
    grid->type = fileType;
    return grid;
}

void appendGridHistory(GridInfo& grid, const std::string& line) { grid.history.push_back(line); }

int hasGridBorder(const DataHeader* header) {
    if (header == nullptr || !header->grid) return 0;
    return (header->grid->flags & kGridBorderFlag) ? 1 : 0;
}

void clearGridBorder(DataHeader* header) {
    if (header == nullptr || !header->grid) return;
    header->grid->flags = static_cast<uint8_t>(header->grid->flags & ~kGridBorderFlag);
}
