// 3D grids held in binary grid files (.3grd).
//
// A Grid3d is a grid file's geometry (it is a GeoConform3d), the descriptive data of its
// header and, loaded on first use, its node values in a GridSv. Constructing one reads the
// header at once; the values are read when a user of them asks (the node grid calls back
// through GridIO::readBody) and may be dropped and read again, after a check that the file
// is still the one whose header was read. Failures are recorded as the node grid's status
// (grid/storable_state.h) with their text in the last-error store; the reasons the data
// library gives go to the message stream. The renderer's grids are VoxelFloat, read with
// force-float so that every file's values come as floats.
//
// Writing a Grid3d back to a file is in grid/grid_file_writer.h.
#pragma once

#include <cstdint>
#include <memory>

#include "grid/ascii.h"
#include "grid/geo_space.h"
#include "grid/grid_sv.h"
#include "grid/grid_unit.h"
#include "grid/storable_state.h"
#include "platform/files.h"

class Grid3d : public GeoConform3d, public Storable, public GridIO {
public:
    // Reads the header of the file at path (read). forceFloat: a file of 8- or 16-bit
    // values gets a float node grid all the same. Callers test values->status afterwards.
    Grid3d(const Ascii& path, bool forceFloat);
    // A grid of nx x ny x nz float values 0 that belongs to no file (its values are kept,
    // never read or dropped), no frame; for grids built in memory and then written.
    Grid3d(int32_t nx, int32_t ny, int32_t nz);
    ~Grid3d() override;
    Grid3d(const Grid3d&) = delete;
    Grid3d& operator=(const Grid3d&) = delete;

    // Reads the header: the node grid (by the file's value kind), its frame, counts, units,
    // projection (checked against the library's reference), title, texts, history, null
    // count and extremes. 0; 3 with the node grid's status: 1 or 3 (a file that does not
    // exist or cannot be read), 10 (a header the data library refuses, or a frame or
    // conformal surfaces that cannot be set), 11 (not a 3-D grid), 9 (a projection that
    // disagrees with the reference).
    int read(const Ascii& path) override;
    // Writes the grid as a version 80 file (see grid/grid_file_writer.h).
    int write(const Ascii& path) override;
    // Reads the values into the node grid (nx x ny x nz, border nodes left out); with
    // removeMean the mean is then removed. 0, or 3: "Attempt to access undefined grid" (no
    // header), the memory message, a blank file name (unless allowBlankFile: every node
    // null, 0), status 1 or 3 (cannot open), 14 (the file changed since its header was read,
    // it has no body or one too short for the nodes, or its body is corrupt; no values are
    // kept) or 10 (header refused). No memory is taken before the body is known to fill it.
    int readBody(int removeMean) override;

    // Set a count: both conformal surfaces dropped, the node grid marked undefined and
    // emptied (a later readBody fails until a header is read again). setNz keeps surfaces.
    void setNx(int32_t n) override;
    void setNy(int32_t n) override;
    void setNz(int32_t n) override;

    // nx x ny x nz.
    uint64_t nodeCount() const;

    Ascii name{"undefined"};      // title (token 13)
    GridUnit valueUnit;           // unit of the node values (token 22)
    int32_t extraKind = 0;        // token 87: 0 none, 1 first word 1, 2 any other
    int32_t extra[4] = {1, 1, 1, 1};
    bool allowBlankFile = false;  // readBody makes an all-null grid for a blank file name
    std::unique_ptr<GridSv> values;
    bool forceFloat = false;

private:
    // What the header read found of the file, compared before each body read.
    struct FileFacts {
        bool known = false;
        PlatformFileStamp stamp;
        int64_t nx = 0, ny = 0, nz = 0;
        int storageKind = 0;
        int bodyToken = 0;
        int64_t bodyLength = -1;
        uint8_t flags = 0;
    };
    // A node grid that holds only a failure status (the file could not be read).
    void failedNodeGrid(const Ascii& path);
    FileFacts facts_;
};

// The renderer's grid: a Grid3d with the range of its node values as the renderer scanned
// it (valueMinimum HUGE: not scanned yet).
class VoxelFloat : public Grid3d {
public:
    using Grid3d::Grid3d;

    float valueMinimum = kGridHuge;
    float valueMaximum = kGridHuge;
};
