// DataHeader and GridInfo records.
#include "data/data_header.h"

#include <cmath>
#include <cstring>

void resetHeaderSpace(Space* space) { SpaceReset(space); }

DataHeaderPtr newDataHeader() {
    DataHeaderPtr header = std::make_unique<DataHeader>();
    // Zeroes every byte before the reset, so that a member SpaceReset leaves alone still holds
    // zero.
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
    // The mask yields 8 when the bit is set, folded here to 1.
    return (header->grid->flags & kGridBorderFlag) ? 1 : 0;
}

void clearGridBorder(DataHeader* header) {
    if (header == nullptr || !header->grid) return;
    // Only the border bit goes, so 0x0A becomes 0x02; the cast narrows the int result back.
    header->grid->flags = static_cast<uint8_t>(header->grid->flags & ~kGridBorderFlag);
}
