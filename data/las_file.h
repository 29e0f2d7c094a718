// Headers of data files that carry no "#"-line header of their own: LAS well-log files
// (type 59, ".las", Log ASCII Standard versions 1.2 to 3.0) and horizon tables (type 50,
// ".htbl"), text lists of grid files whose first readable grid supplies the header.
#pragma once

#include <cstdio>

#include "data/data_header.h"

// Reads a LAS header up to its data section ("~A"): the curves become the fields (the
// depth curve "MD"), the well name and identifier the well identification, every line the
// description. Lines end at LF, CR LF or a lone CR. Null with the error set: "Error in file '%s' at line %i." for a curve line
// without a mnemonic, "Header is missing terminator in LAS file '%s'." without a data section.
DataHeaderPtr readLasFile(FILE* stream, const char* path);
// Reads a horizon table: the header of the first grid listed (third token of a line) that
// opens, with type 50. Null with "Horizon table %s contains no grids.  It is essentially
// empty." when none opens.
DataHeaderPtr readHorizonTable(FILE* stream, const char* path);
