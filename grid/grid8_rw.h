// The body reader of grids with 8-bit node values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DataHeader;

// Reads the raw bytes of the first body section of an open grid file whose header
// (readGridFile without values, border flag kept) declares 8-bit values: byte planes
// (token 83; one plane for a 2-D grid whatever its nz) or byte bricks (token 86, bricks of
// the header's brick sizes, z brick outermost). 255 stays the null. A bordered grid loses
// its border: exactly nx x ny x nz bytes reach destination, which holds capacity bytes and
// is never written past. On success the header's storage kind becomes bytes.
// 0, or -1 with the last error set: "Grid header says file `%s' is empty", "Could not read
// 1 word from `%s'", "Magic number wrong in grid %s", "Could not read grid data from `%s'"
// or "Grid %s is corrupted" (a section length that disagrees with its planes or bricks, a
// wrong brick count, a short read, a legacy grid, or a body of reals).
int readGrid8Body(DataHeader& header, FILE* file, const char* path, uint8_t* destination, size_t capacity);
