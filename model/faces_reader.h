// The faces file reader.
//
// A faces file is a model container (data/container.h) with the magic 0xFACE0003 holding
// one faces model: a header (version 1, 2 or 4), the volume-type legends, the volume table
// with its surface-id list and surface directory, and one data block per surface. FaceRd
// reads everything but the surface data; each surface loads its polygons, nodes, vertices
// and cell list from the still open file when a drawing or visiting pass first needs them
// (SurfRd) and drops them again after fifteen release rounds without use (SurfRelease).
//
// Every count, index and offset in the file is checked against the tables it indexes and
// the size of the file before it is used. A file that fails is refused: the reader logs
// its warning (LogWrite, Warning level), leaves the same text as a warning in the last-error
// store (data/sv_error.h) and returns null or 1280. No malformed file ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/container.h"
#include "model/faces.h"

// The container magic of faces files.
constexpr uint32_t kFacesMagic = 0xFACE0003u;

// Header flag bits of a faces file.
enum : uint32_t {
    kFacesHeaderScrambled = 0x1,  // volume rows and surface-id list scrambled
    kFacesHeaderBit1 = 0x2,
    kFacesHeaderBit2 = 0x4,
    kFacesHeaderBit3 = 0x8,
    kFacesHeaderBit4 = 0x10
};

// Sizes fixed by the file format.
constexpr int kFacesVolumeRowBytes = 48;
constexpr int kFacesSurfaceRecordWords = 18;

// ---------------------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------------------

// Creates the model record (FaceCreate, one record; into model when given), reads the
// version word at offset (when positive) or at the current position and reads the rest
// with FaceRdV1 (version 1) or FaceRdV2 (versions 2 and 4). Returns the model, or null on
// failure (a record given by the caller is then freed with FaceFree; one made here is
// deleted). An unsupported version warns "Unable to read faces file. Version unsupported."
// The surfaces are left unloaded; their table becomes the program's (SurfGet) only when the
// whole read succeeded. The container must stay open while the model lives.
Face* FaceRd(Face* model, Container* container, long offset);
// Read the rest of a version-1 / version-2 or 4 model. Return the model or null.
Face* FaceRdV1(Container* container, Face* model);
Face* FaceRdV2(Container* container, Face* model);

// Opens path as a faces container and reads its model. Returns the model (and the open
// container through container, which the caller closes after FaceDelete) or null with the
// reason in the last-error store.
Face* FaceRdFile(const char* path, Container** container);

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

// Reads the volume types (offset negative: at the current position) into the model's three
// slots. 0, or 1280 after the warning.
int VolTypesRd(long offset, Container* container, Face* model);
// Read the volume table, the surface ids and the surface directory (offset negative: at
// the current position) into the model: its volume tree, shared surface-pointer array and
// surface table. The scrambled form unscrambles the volume rows and the surface ids.
// 0, or 1280 after the warning.
int VolTableRd(Face* model, Container* container, long offset);
int VolTableRdScrambled(Face* model, Container* container, long offset);

// Reads the surface directory at the current position and makes it the program's surface
// table (the previous table stays owned by its model; this one belongs to the caller, who
// frees it with PolyFree). A record length other than 18 warns
// "SurfStartRd: Unable to read surf format". 0, or 1280.
int SurfStartRd(Container* container);
// Surface n of the program's surface table, null when n is not below its count.
Surf* SurfGet(int n);
// The number of surfaces of the program's table.
int SurfGetCount();
// Makes a table the program's surface table (null: none).
void SurfSetTable(Surf* table, int count);
// Forgets the program's table when it is this one (called when its model is freed).
void SurfForgetTable(const Surf* table);

// ---------------------------------------------------------------------------------------
// Lazy surface data
// ---------------------------------------------------------------------------------------

// The load callback of a surface read from a file: loads its polygons, nodes, vertices and
// cell list in its memory layout, computing normals the file lacks. 0, or 1280 after the
// warning when the read fails or the block breaks the file's numbering (the surface is
// then left unloaded).
int SurfRd(Face* model, Surf* surface, Vol* tree);
// A surface that cannot be read is tried again by every pass that needs it, but its reason is
// said once: the first failure of each surface is written and counted, the later ones only
// fail. The count of failures said so far in the run, and the text of the last one ("" for
// none), for a caller that shows it to the user once the pass is drawn.
long SurfLoadFailuresSaid();
const std::string& SurfLastLoadFailure();
// Surfaces of at least this many nodes are read and decoded in parts that helper threads
// share with the loading thread (data/part_pool.h), unless SurfReadInParts(false).
constexpr uint32_t kSurfNodesInParts = uint32_t{1} << 15;
// Whether large surfaces are loaded in parts (the default) or every surface on the loading
// thread alone, read as a stream; the loaded records and any failure and its text are the
// same either way. Returns the previous setting.
bool SurfReadInParts(bool inParts);
// What surface loads keep between surfaces (the read buffer and the decoding's scratch)
// is freed at the end of a pass when it holds more than this: a large surface's buffer
// would otherwise stay for the life of the program, at the size of its file block.
constexpr size_t kSurfKeptLoadBytesAfterPass = size_t{1} << 20;
// Frees the kept read buffer and scratch when they hold more than
// kSurfKeptLoadBytesAfterPass (nothing while another thread loads a surface through them).
void SurfTrimKeptLoads();
// The bytes the kept read buffer and scratch hold now.
size_t SurfKeptLoadBytes();
// Drops the loaded data (sides swapped back, orientation and parity bits cleared, clip
// stamp 0); the vertex count is kept so that the surface can be loaded again.
void SurfUnload(Surf* surface);
// End-of-pass release: a loaded surface with a non-zero use count loses one count and its
// pass marks 0x400 and 0x800; a loaded surface whose count is already 0 is unloaded.
void SurfRelease(Surf* surface);
// Whether the surface's data is loaded.
inline bool SurfIsLoaded(const Surf* surface) { return surface->polygons != nullptr; }
