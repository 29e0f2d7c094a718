// Binary grid files: 2D grids (".2grd") and 3D grids (".3grd").
//
// A file is a four-byte magic word that tells the dimension, the layout generation and the
// byte order, then a stream of tagged tokens (id, length, value) carrying the header, the
// node values (plain or in bricks; 32-bit reals, bytes or 16-bit values) and trailing
// polygons. Magic words: "----" 2D and "====" 3D, big-endian with 32-bit token lengths;
// "v-v-" / "v=v=" little-endian and "-v-v" / "=v=v" big-endian with 64-bit lengths. A first
// word of 320 (either order) is the legacy record-framed format (data/legacy_grid.h).
//
// Every count, length and offset read from a file is checked against the file's size and
// against the header it belongs to: a broken or hostile file is refused with a message, it
// never makes the reader allocate beyond what the file can hold or read out of bounds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/data_header.h"

// ---- Format constants -----------------------------------------------------------------

// Magic words as 32-bit big-endian values of the file's first four bytes.
constexpr uint32_t kGridMagicOld2d = 0x2D2D2D2Du;     // "----"
constexpr uint32_t kGridMagicOld3d = 0x3D3D3D3Du;     // "===="
constexpr uint32_t kGridMagicLittle2d = 0x762D762Du;  // "v-v-"
constexpr uint32_t kGridMagicLittle3d = 0x763D763Du;  // "v=v="
constexpr uint32_t kGridMagicBig2d = 0x2D762D76u;     // "-v-v"
constexpr uint32_t kGridMagicBig3d = 0x3D763D76u;     // "=v=v"
constexpr uint32_t kGridMagicLegacy = 320u;           // old record-framed grid
constexpr uint32_t kGridMagicLegacySwapped = 0x40010000u;

// Token ids.
enum GridToken : int {
    kTokVersion = 2, kTokXmin = 3, kTokXmax = 4, kTokYmin = 5, kTokYmax = 6, kTokZmin = 7, kTokZmax = 8,
    kTokNx = 9, kTokNy = 10, kTokNz = 11, kTokRelatedPath = 12, kTokValueName = 13, kTokFaultPath = 14,
    kTokSecondPolygonPath = 15, kTokProjection = 17, kTokZone = 18, kTokXyUnits = 19, kTokProjParams = 20,
    kTokZUnits = 21, kTokValueUnits = 22, kTokDescription = 23, kTokHistory = 24, kTokFlags = 25,
    kTokRealBody = 30, kTokRealFactor = 32, kTok3dPath1 = 41, kTok3dPath2 = 42, kTok3dPath3 = 43,
    kTok3dNumber2 = 44, kTok3dNumber3 = 45, kTok3dPair = 47, kTokConformalType = 52,
    kTokConformalTop = 53, kTokConformalBottom = 54, kTokConformalTopNumber = 55,
    kTokConformalBottomNumber = 56, kTokConformalTopInt = 57, kTokConformalBottomInt = 58,
    kTokPathList = 60, kTokParamKind = 61, kTokParamValues = 62, kTokPath63 = 63, kTokTransform64 = 64,
    kTokTransform65 = 65, kTokTransform66 = 66, kTokConformalReal = 67, kTokNullCount = 68,
    kTokPolygon1 = 69, kTokPolygon2 = 70, kTokParamOrigin = 71, kTokSpace = 73, kTokPair74 = 74,
    kTokGridKind = 75, kTokPair76 = 76, kTokDataOrder = 78, kTokBrickSize = 79, kTokScale = 81,
    kTokOffset = 82, kTokByteBody = 83, kTokDate = 84, kTokBrickRealBody = 85, kTokBrickByteBody = 86,
    kTokIntegers87 = 87, kTok16Body = 88, kTokBrick16Body = 89, kTokMaxId = 100
};

// Null codes of 8-bit and 16-bit bodies.
constexpr uint8_t kGridByteNull = 255;
constexpr uint16_t kGrid16Null = 65535;

// True for any of the six magic words of the binary format (not the legacy one).
bool isGridMagic(uint32_t bigEndianWord);

// Brick layout of a stored grid: bricks per axis and their total, computed in 64 bits.
struct BrickLayout {
    int64_t kx = 0, ky = 0, kz = 0;
    int64_t count() const { return kx * ky * kz; }
};
// The bricks of an nx x ny x nz grid cut into bx x by x bz bricks; false when any extent
// or size is below 1.
bool computeBrickLayout(int64_t nx, int64_t ny, int64_t nz, const int brickSize[3], BrickLayout* layout);
// The length a body token must have: 30 real, 83 byte, 88 16-bit (plain, N nodes) and 85,
// 86, 89 (bricked, with one 8-byte count per brick). -1 for another token or an overflow.
int64_t expectedBodyLength(int token, int64_t nodes, int64_t bricks);

// ---- Readers --------------------------------------------------------------------------

// Reads a grid file from an open binary stream positioned at its magic. With values the
// node values are read as 32-bit reals (bytes and 16-bit values converted with scale and
// offset, their null codes to 1e20); without, only the header is read. With stripBorder a
// bordered grid loses its border nodes (values compacted, border flag cleared). The node
// counts of the result always describe the user's grid. Null with the last error set.
DataHeaderPtr readGridFile(FILE* stream, std::vector<float>* values, const char* path, bool stripBorder);
// readGridFile without border stripping (the border flag stays and values keep the border).
DataHeaderPtr readGrid(FILE* stream, std::vector<float>* values, const char* path);
// readGridFile with border stripping.
DataHeaderPtr readGridInner(FILE* stream, std::vector<float>* values, const char* path);
// The header alone (no values, border flag kept): readGridFile(stream, null, path, false).
DataHeaderPtr readGridHeader(FILE* stream, const char* path);
// readGridHeader without the conformal hook: for a second look at a header whose transform
// arrays were built when it was first read (a 3D grid's check before it reads its body),
// so that they are not built again from the surface files.
DataHeaderPtr readGridHeaderUnprepared(FILE* stream, const char* path);
// Opens a path for reading and reads it with readGridFile ("Cannot open %s: %s", -12).
DataHeaderPtr readGridPath(const char* path, std::vector<float>* values, bool stripBorder);

// The grid library builds the derived transform arrays of a conformal 3D grid when a read
// ends; it installs this hook (0 for success; otherwise the read fails with the error the
// hook set). Without a hook nothing is built.
using ConformalPrepareHook = int (*)(DataHeader* header);
void setConformalPrepareHook(ConformalPrepareHook hook);

// Reads the node values of a file whose header is known (a header-only read of the same
// file, border flag kept), from the start of the file, into destination: the first body
// section is read whole, and a bordered grid loses its border, so that exactly the grid's
// nx x ny x nz values are handed over. capacity is the destination's size; a smaller one
// is refused and nothing is ever written past it. 0, or -1 with the last error set: "Grid
// header says file `%s' is empty", "Could not read 1 word from `%s'", "Magic number wrong
// in grid %s", "Could not read grid data from `%s'" (no body) or "Grid %s is corrupted"
// (a length, layout or brick count that disagrees with the header, or a short read).
int readGrid32Data(const DataHeader& header, FILE* stream, const char* path, float* destination, size_t capacity);
// The same as raw 16-bit values: 16-bit bodies are copied (65535 stays), byte bodies widened
// (255 becomes 65535), real bodies converted with the grid's scale and offset (nulls to
// 65535, values clamped to 0..65534).
int readGrid16Data(const DataHeader& header, FILE* stream, const char* path, uint16_t* destination,
                   size_t capacity);
// The same as raw bytes for a grid of 8-bit values (255 stays the null). Only byte bodies
// (83 planes, 86 bricks) are read: a body of reals or 16-bit values, or a legacy grid, is
// refused as corrupted.
int readGrid8Data(const DataHeader& header, FILE* stream, const char* path, uint8_t* destination, size_t capacity);

// Moves the first 2 (2-D grid) or 3 (other kinds) values of the grid record's parameter
// list into its origin and shortens the list; once per header (nothing when the origin is
// set already or the list is empty). Readers split on reading; writers call it again.
void splitGridParams(DataHeader* header);

// Number of null values among the border nodes of the stored grid; 0 without border flag.
int64_t countBorderNulls(const DataHeader& header, const float* values);
// Completes the header's related-file paths against the grid file's directory.
void fixGridPaths(const char* gridPath, DataHeader* header);
// True when a related path must be prefixed with the grid directory: not blank, not
// absolute, not already under that directory, and not an existing file as it stands.
bool pathNeedsGridDir(const std::string& relatedPath, const std::string& gridDirectory);
