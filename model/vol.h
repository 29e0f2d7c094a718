// Volumes of a faces model and the walks over the volume tree.
//
// A faces model is a tree of volumes (fault blocks, zones within them, property volumes
// within the zones) under a model root, an exterior and a hierarchy root. Children of a
// volume are chained through next. Each volume lists the surfaces that bound it: a surface
// stands in the first list of the volume for which it is drawn in its stored orientation
// and in the second list of the volume on its other side.
#pragma once

#include <cstdint>

#include "model/surf.h"

enum : uint32_t {
    kVolTypeMask = 0x0000000F,
    kVolLevelMask = 0x00000030,
    kVolSideMask = 0x000000C0,
    kVolShowOutside = 0x00000100,
    kVolShowInside = 0x00000200,
    kVolShowMask = 0x00000300,
    kVolSmooth = 0x00000400,
    kVolFaceted = 0x00000800,
    kVolZContourA = 0x00001000,
    kVolZContourB = 0x00002000,
    kVolTextureA = 0x00004000,
    kVolTextureB = 0x00008000,
    kVolExcluded = 0x00010000,
    kVolSecondPassOnly = 0x00020000,
    kVolPropertyLines = 0x00040000,
    kVolZoneLines = 0x00080000,
    kVolFaultLines = 0x00100000,
    kVolAlternative = 0x00200000,
    kVolWhiteTextured = 0x00400000,
    kVolMark = 0x00800000,
    kVolOwnsFirstList = 0x02000000,
    kVolDrawingFlags = 0x0001FC00,
    kVolCreateFlags = 0x007C070F
};

// Volume types in the low four bits.
enum : uint32_t {
    kVolFaultBlock = 0,
    kVolZone = 1,
    kVolProperty = 2,
    kVolModelRoot = 13,
    kVolExterior = 14,
    kVolHierarchyRoot = 15
};

struct Vol {
    int32_t index;  // row of the volume table; -1 until assigned
    Vol* parent;
    Vol* next;
    Vol* child;
    uint32_t key;          // colour key, 0xRRGGBBAA
    uint32_t color;        // primary drawing colour
    uint32_t secondColor;  // colour of polygons whose class bit 0 is set
    uint32_t reserved;
    float box[6];  // minimum x, y, z, then maximum x, y, z (model coordinates)
    uint32_t flags;
    uint16_t id;
    uint16_t firstCount;
    uint16_t secondCount;
    Surf** firstList;
    Surf** secondList;
};

inline uint32_t VolType(const Vol* volume) { return volume->flags & kVolTypeMask; }

// Fills n volumes (null: allocated) chained as siblings: index -1, no parent or child, box
// (1, 1, 1, -1, -1, -1), flags 0x7C070F, id and counts 0, no lists, key and colours 0.
// n = 0 logs "VolCreate: Invalid number %d" (Error). Returns the volumes.
Vol* VolCreate(Vol* volumes, int n);
// Frees the owned first lists of n volumes, clears their counts and frees the array. Null
// logs "VolDelete: Passed Null Volume" (Error).
void VolDelete(Vol* volumes, int n);
// Builds a complete tree for the entry counts of fault blocks, zones and properties: model
// root (type 13), exterior (14) and hierarchy root (15), then each present type under its
// parent type. A count mismatch logs "VolTreeCreate: Inconsistant volume tree build"
// (Error). Returns the volume array; *total (when given) receives its length.
Vol* VolTreeCreate(const uint32_t counts[3], int* total = nullptr);
// The number of volumes in the volume, its following siblings and all their subtrees.
int VolTreeCount(const Vol* volume);
// Set / clear the mark 0x800000 on every volume of the tree (children before their parent,
// then the siblings) whose type equals type (or type < 0) and whose id equals id (or
// id < 0). Return how many matched.
int VolTreeMark(Vol* volume, int type, int id);
int VolTreeUnmark(Vol* volume, int type, int id);
// The first marked volume, searching each volume's children before the volume itself.
Vol* VolTreeFindMarked(Vol* volume);
// For every marked volume (siblings in order), after its children: callback(volume, user)
// when its type matches (or type < 0). 1280 when any callback returned non-zero, else 0.
using VolVisitFn = int (*)(Vol* volume, void* user);
int VolTreeVisitMarked(Vol* volume, int type, VolVisitFn callback, void* user);
// In the volume and its whole subtree: flags = bits | (flags & ~mask).
void VolTreeSetFlags(Vol* volume, uint32_t mask, uint32_t bits);
// Stores the key in the volume and its whole subtree.
void VolTreeSetKey(Vol* volume, uint32_t key);
// Appends the surface to the first list unless it is there (the list grows in blocks of 8
// and becomes owned). Returns its position.
int VolListAdd(Vol* volume, Surf* surface);
