// The suite's oldest grid files: sequences of big-endian unformatted records (a 32-bit
// length, that many bytes, the same length again). A 320-byte text header with fixed-width
// fields describes a 2D grid (type words "GRID", "CALC", "TRND") or a 3D grid ("3GRD",
// "3CLC", "3TRD"); row records (2D) or one data record (3D) hold the node values, and a 3D
// file may end with up to four trailer records. Reading such a file under a name other than
// the last one noticed prints a notice that the format is going away.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "data/data_header.h"

// Size of the header work area: the 320-byte header, the 80-byte record and the 160-byte
// projection record.
constexpr size_t kOldGridHeaderBytes = 560;

// Reads the header records into buffer (kOldGridHeaderBytes): the 320-byte header, then
// the 80-byte record (2D files whose byte 296 is 'Y'), then the 160-byte projection record
// (when byte 152 is 'Y'). 1 when every length and its trailing copy agree, else 0.
int readOldGridRecords(FILE* stream, unsigned char* buffer);

// Fields of a legacy projection record (160 bytes).
struct OldGridProjection {
    int projection = -1;
    int zone = 0;
    int xyUnits = -1;
    int zUnits = -1;
    int valueUnits = -1;
    double parameters[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
// Parses a projection record; valueUnits is read only when asked for (3D grids).
OldGridProjection parseOldGridProjection(const unsigned char* record, bool withValueUnits);

// Reads a legacy grid from an open stream at the start of the file: a new header (type 1
// or 6 with its grid record; another type word leaves the type 0 and no grid record) and,
// with values, the node values. Null with the last error set.
DataHeaderPtr readOldGrid(FILE* stream, std::vector<float>* values, const char* path);
// Forgets the last file noticed (so that the notice is printed again).
void resetOldGridNotice();
