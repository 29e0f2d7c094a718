// Transform grids of conformal 3D grids.
//
// A conformal 3D grid bends its vertical axis between two surfaces; its header carries
// the derived transform grids (base surface, spacing surface and per-cell dividers,
// tokens 64, 65 and 66) that place every node. The data library's grid reader calls the
// hook installed here at the end of every 3D grid read, so that a header always leaves the
// reader with its transform grids ready, or fails.
#pragma once

struct DataHeader;

// Makes sure a 3-D grid header with a conformal record of non-zero type holds its
// transform grids: nothing to do when all three are stored with the grid's layer sizes
// and the version is 4 or more. Building them from the surfaces the record names is not
// done here: such a header fails with an error saying so. 0 on success (and for every
// other header); non-zero with the last error set.
int XformGridsPrepare(DataHeader* header);

// Installs XformGridsPrepare as the data library's conformal hook. The program, the tools
// and the grid reader call it before reading grids; calling it again does nothing more.
void installGridFileHooks();
