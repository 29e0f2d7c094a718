// Writer of binary grid files (.2grd, .3grd).
//
// writeGridFile writes a whole file from a DataHeader and the float node values: the
// first word, the tagged header, the body (plain or in bricks), the polygons and the
// history lines, then a flush. The header's version decides the form: up to 75 the old
// form ("----" / "====", 32-bit big-endian tags and lengths, big-endian values), from 76
// on the current one ("v-v-" / "v=v=" in the machine's order, 64-bit lengths). Names of
// related files that lie in the output's own directory are written relative to it. Like
// the data library, the functions return 1 on success and 0 on failure with the last
// error set ("Error writing to `%s': %s", code -9, for a failed write).
//
// Grid3d::write (declared in grid/grid3d.h) builds a header from a 3D grid and writes it
// through a temporary file renamed over the target.
#pragma once

#include <cstdint>
#include <cstdio>

struct DataHeader;

// The whole file. values: the stored node count of floats (nx' x ny' [x nz'], border nodes
// included); null writes no body. path names the file in messages and decides relative
// names; it may be null. A version of 75 or below whose lengths do not fit 32 bits is
// refused before anything is written.
int writeGridFile(FILE* file, DataHeader& header, const float* values, const char* path);
// The parts, in file order; each stops at its first failed write.
int writeGridHeader(FILE* file, DataHeader& header, const float* values, const char* path);
int writeGridBody(const DataHeader& header, FILE* file, const float* values, const char* path);
int writeGridBodyBricked(const DataHeader& header, FILE* file, const float* values, const char* path);
int writeGridTrailer(FILE* file, const DataHeader& header, const char* path);
int writeGridComments(FILE* file, const DataHeader& header, const char* path);
// One tag or one length in the form of the version (no error check of their own).
void writeGridTag(FILE* file, int32_t tag, int version);
void writeGridLength(FILE* file, int64_t length, int version);
// The number of the stored nodes' values that are null (within 1e15 of 1e20).
int64_t countFileNulls(const DataHeader& header, const float* values);
// Stored node count of the header (border nodes included); 0 without grid record.
int64_t storedNodeCount(const DataHeader& header);
