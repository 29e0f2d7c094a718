// The lattice frame of a grid header, from the data library's geometry queries.
#include "grid/lattice_frame.h"

#include "data/data_header.h"
#include "data/grid_geometry.h"

int latticeFrameOf(const DataHeader* header, LatticeFrame* frame, const char** what) {
    auto failed = [&](const char* name) {
        if (what != nullptr) *what = name;
        return 1;
    };
    if (getGridOrigin(header, &frame->x0, &frame->y0) != 0) return failed("pivot");
    if (getGridLengths(header, &frame->xLength, &frame->yLength) != 0) return failed("range");
    if (getGridSpacing(header, &frame->sx, &frame->sy) != 0) return failed("range");
    // The queries' two axes are the rows of the rotation: the column direction is their
    // first components, the row direction their second.
    double first[2], second[2];
    if (getGridAxes(header, first, second) != 0) return failed("rotation");
    frame->column[0] = first[0];
    frame->column[1] = second[0];
    frame->row[0] = first[1];
    frame->row[1] = second[1];
    frame->nx = static_cast<int>(header->grid->nx);
    frame->ny = static_cast<int>(header->grid->ny);
    return 0;
}
