// The faces model: a volume model of a geological structure.
//
// A Face holds the model's Space (extents, units, projection), the transform from model
// coordinates (-1 to 1 on each axis) to world coordinates, the legends of its three volume
// types (fault blocks, zones, properties), the volume tree (model/vol.h) and the surface
// table (model/surf.h). Faces files are read by model/faces_reader.h; surfaces load their
// polygons lazily from the still open file.
//
// Functions return 0 for success and 1024 (Warning) or 1280 (Error) for a failure.
// Record-creating functions take an array or null and a count.
#pragma once

#include <cstdint>

#include "data/space.h"
#include "model/surf.h"
#include "model/vol.h"

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

enum : uint32_t {
    kFaceClipReset = 0x1,    // the cut box was reset by FaceResetClip
    kFaceScrambled = 0x2,    // set while reading a file with scrambled sections
    kFaceHeaderBit2 = 0x4,   // copy of file header flag bit 2
    kFaceHeaderBit1 = 0x8,   // set at creation; cleared when header flag bit 1 is clear
    kFaceHeaderBit3 = 0x10,  // header flag bit 3 (no enclosed volume offered)
    kFaceHeaderBit4 = 0x20   // header flag bit 4 (no enclosed volume offered)
};

enum : int { kVolSlotFaultBlocks = 0, kVolSlotZones = 1, kVolSlotProperties = 2, kVolSlotCount = 3 };

// One kind of volume and its legend: entry j names the volumes of this type whose id is j.
struct VolTypeSlot {
    const char* typeName;  // "Fault_Blocks", "Zones", "Properties"
    int32_t slot;
    uint32_t lineColor;  // 0xRRGGBBAA
    int32_t lineWidth;   // pixels
    struct Face* owner;
    uint32_t count;
    char** names;  // count owned texts (entries may be null), or null
    char* data;    // count x elementSize bytes, or null
    int32_t elementSize;
};

// Index range and cut box of a model on its ni x nj x nk lattice (all bounds inclusive).
struct FaceIndexBox {
    uint32_t stamp;  // changes with every change of the box; wraps at 2^32
    int16_t rangeMin[3];
    int16_t rangeMax[3];
    int16_t cutMin[3];
    int16_t cutMax[3];
};

struct Face {
    int32_t version;  // 0 after creation; 1, 2 or 4 after reading
    uint32_t flags;   // kFace* bits; 0x9 after creation
    Space space;
    double transform[16];  // row major; model to world coordinates
    float up[3];
    int32_t ni, nj, nk;
    char* name;  // owned
    char* info;  // owned: entries "*key|value"
    Vol* tree;   // volume array; element 0 is the root
    Surf* surfaces;
    int32_t surfaceCount;
    VolTypeSlot slots[kVolSlotCount];
    FaceIndexBox indexBox;
    Vol** usedVolumes;
    uint32_t usedVolumeCount;

    // Bookkeeping of this implementation.
    int32_t volumeCount;     // length of the volume array
    Surf** surfaceLists;     // the shared surface-pointer array of the volume lists (owned)
    int32_t surfaceListLength;
};

// ---------------------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------------------

// Fills n models (null: allocated): version 0, flags 0x9, up (0, 0, 1), ni nj nk 1, the
// three slots with default colours (red, black, green) and width 1, a fresh index box, no
// tree or surfaces, a reset Space. With a name each record is named "%s:%u" (name,
// position), with n = 1 the name itself. n = 0 logs "FaceCreate: Invalid number %d" (Error).
Face* FaceCreate(Face* models, const char* name, int n);
// Frees what each of the n models owns; the array stays.
void FaceFree(Face* models, int n);
// FaceFree, then frees the array.
void FaceDelete(Face* models, int n);
// New owned copy (MemAlloc) of the value of key in the info text ("*key|value..."), or null.
char* FaceGetInfo(const Face* model, const char* key);
// Fills slot t: count entries, names copied (null stays null), a count x elementSize data
// block filled from data when given. t above 2 logs "FaceSetVolTypes: Only active volume
// types are allowed" (Error).
void FaceSetVolTypes(Face* model, int t, uint32_t count, const char* const* names, const void* data, int elementSize);
// The entry count of slot t. t above 2 logs "FaceSetVolTypeCount: Only active volume types
// are allowed" (Error).
uint32_t FaceSetVolTypeCount(const Face* model, int t);
// New owned copy of name j of slot t, null when out of range or none.
char* FaceGetVolTypeName(const Face* model, int t, uint32_t j);
// Entry j's data of slot t, null when out of range or none.
void* FaceGetVolTypeData(const Face* model, int t, uint32_t j);
// VolTreeCreate with the slots' counts; the result becomes the model's tree.
void FaceBuildVolTree(Face* model);
// Sets the transform from the Space: model coordinate -1 lands on unit coordinate 0 and +1
// on unit coordinate 1.
void FaceCalMatrix(Face* model);
// Copies the transform / its inverse (16 doubles, row major).
void FaceGetMatrix(const Face* model, double* matrix);
void FaceGetInvMatrix(const Face* model, double* matrix);
// Euclidean length of each of the first three rows of the transform's 3 x 3 part.
void FaceGetAxisLengths(const Face* model, double* lengths);
// Marks every volume, then sets (on) or clears the boundary-line flag of mode 0 (fault
// blocks, 0x100000), 1 (zones, 0x80000) or 2 (properties, 0x40000) in every volume.
void FaceSetDrawMode(Face* model, int mode, int on);
// Registers the volume in the used-volume table; returns its index. A table of more than
// 65,535 entries logs "VolSetUsed: Too many volumes used in model" (Error).
int VolSetUsed(Face* model, Vol* volume);

// ---------------------------------------------------------------------------------------
// Index box
// ---------------------------------------------------------------------------------------

// For each of n boxes (null: allocated): a new stamp, range 0..1 on each axis, cut -1.
FaceIndexBox* FaceIndexBoxInit(FaceIndexBox* boxes, int n);
// Clears face flag 0x1; a new stamp; range 0..n-1 on each axis; the six cut values -1.
void FaceResetIndexBox(Face* model);
