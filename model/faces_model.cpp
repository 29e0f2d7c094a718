// The faces model record: creation, freeing, info, volume-type legends, transform.
#include "model/faces.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/faces_reader.h"
#include "model/topology.h"

namespace {

// Indexed by the kVolSlot numbers, as is the colour table below, so the order of both tables must
// follow that enum.
const char* const kSlotTypeNames[kVolSlotCount] = {"Fault_Blocks", "Zones", "Properties"};
const uint32_t kSlotLineColors[kVolSlotCount] = {0xFF0000FFu, 0x000000FFu, 0x00FF00FFu};

// Stamp counters of the index boxes: one for new models, one for resets.
// Unsigned, so that they wrap after 65,536 models instead of overflowing.
uint32_t gCreateStamp = 1;
uint32_t gResetStamp = 1;

// Frees the legend but keeps type name, slot number, line colour, width and owner, so the slot can
// be refilled. The count must stay intact until the name texts are freed, because it bounds that
// loop.
void clearSlot(VolTypeSlot* slot) {
    if (slot->names) {
        for (uint32_t j = 0; j < slot->count; ++j) MemFreeIf(slot->names[j]);
        MemFree(slot->names);
    }
    MemFreeIf(slot->data);
    slot->names = nullptr;
    slot->data = nullptr;
    slot->count = 0;
    slot->elementSize = 0;
}

// Carries the flag and its new state through the untyped user pointer of VolTreeVisitMarked.
struct DrawModeChange {
    uint32_t bit;
    bool on;
};

int applyDrawMode(Vol* volume, void* user) {
    const DrawModeChange* change = static_cast<const DrawModeChange*>(user);
    // The second argument picks the flag and the third gives its new value: the same bit to set
    // it, 0 to clear it.
    VolTreeSetFlags(volume, change->bit, change->on ? change->bit : 0u);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation and freeing
// ---------------------------------------------------------------------------------------

Face* FaceCreate(Face* models, const char* name, int n) {
    if (n <= 0) LogWrite(kLogError, "FaceCreate: Invalid number %d", n);
    if (!models) models = static_cast<Face*>(MemAlloc(sizeof(Face) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        Face* model = &models[i];
        // Gives every pointer null and every count 0, which FaceFree relies on. Nothing a
        // passed-in record already owns is freed here, so such a record must be new or already
        // freed.
        std::memset(static_cast<void*>(model), 0, sizeof *model);
        model->version = 0;
        model->flags = kFaceClipReset | kFaceHeaderBit1;
        model->up[2] = 1.0f;
        model->ni = model->nj = model->nk = 1;
        for (int t = 0; t < kVolSlotCount; ++t) {
            VolTypeSlot* slot = &model->slots[t];
            slot->typeName = kSlotTypeNames[t];
            slot->slot = t;
            slot->lineColor = kSlotLineColors[t];
            slot->lineWidth = 1;
            // A pointer to this very record: a Face copied or moved elsewhere still has slots that
            // name the old address.
            slot->owner = model;
        }
        FaceIndexBoxInit(&model->indexBox, 1);
        SpaceReset(&model->space);
        MatrixIdentity(model->transform);
        if (name) {
            if (n == 1) {
                model->name = MemStrDup(name);
            } else {
                // The first call only measures, without the terminator. Name "dome" at position 2
                // gives "dome:2", length 6, so 7 bytes are allocated.
                int length = std::snprintf(nullptr, 0, "%s:%u", name, static_cast<unsigned>(i));
                model->name = static_cast<char*>(MemAlloc(static_cast<size_t>(length) + 1));
                std::snprintf(model->name, static_cast<size_t>(length) + 1, "%s:%u", name, static_cast<unsigned>(i));
            }
        }
    }
    return models;
}

// Works on records filled by FaceCreate. Pointers and counts are reset as their blocks go, so
// freeing a record twice does no harm and it can be filled again.
void FaceFree(Face* models, int n) {
    for (int i = 0; i < n; ++i) {
        Face* model = &models[i];
        for (int t = 0; t < kVolSlotCount; ++t) clearSlot(&model->slots[t]);
        MemFreeIf(model->name);
        MemFreeIf(model->info);
        model->name = model->info = nullptr;
        if (model->surfaces) {
            // Needs the address of the table while it still exists, so it comes before PolyFree.
            SurfForgetTable(model->surfaces);
            PolyFree(model->surfaces, model->surfaceCount);
        }
        model->surfaces = nullptr;
        model->surfaceCount = 0;
        // The volume lists share this one array, so it is freed once here for the whole model.
        MemFreeIf(model->surfaceLists);
        model->surfaceLists = nullptr;
        model->surfaceListLength = 0;
        if (model->tree) VolDelete(model->tree, model->volumeCount);
        model->tree = nullptr;
        model->volumeCount = 0;
        // Only the table goes; its entries are borrowed pointers to volumes.
        MemFreeIf(model->usedVolumes);
        model->usedVolumes = nullptr;
        model->usedVolumeCount = 0;
    }
}

void FaceDelete(Face* models, int n) {
    if (!models) return;
    FaceFree(models, n);
    MemFree(models);
}

// ---------------------------------------------------------------------------------------
// Info text and volume types
// ---------------------------------------------------------------------------------------

char* FaceGetInfo(const Face* model, const char* key) {
    if (!model->info || !key) return nullptr;
    size_t keyLength = std::strlen(key);
    // Visits each '*' in turn and takes the first entry whose key matches in full. For
    // "*ab|12*c|3" and key "ab" the value starts at offset 4 and ends before the '*' at offset 6,
    // giving "12".
    for (const char* star = std::strchr(model->info, '*'); star; star = std::strchr(star + 1, '*')) {
        // The '|' test stops key "a" from matching entry "ab". It runs only after the key text has
        // matched, so it cannot read past the end of the info text.
        if (std::strncmp(star + 1, key, keyLength) != 0 || star[1 + keyLength] != '|') continue;
        const char* value = star + 2 + keyLength;
        const char* end = std::strchr(value, '*');
        // The last entry has no following '*' and runs to the end of the text.
        size_t length = end ? static_cast<size_t>(end - value) : std::strlen(value);
        char* copy = static_cast<char*>(MemAlloc(length + 1));
        std::memcpy(copy, value, length);
        copy[length] = '\0';
        return copy;
    }
    return nullptr;
}

// Replaces the whole legend of the slot; line colour and width stay as they were.
void FaceSetVolTypes(Face* model, int t, uint32_t count, const char* const* names, const void* data, int elementSize) {
    if (t < 0 || t >= kVolSlotCount) LogWrite(kLogError, "FaceSetVolTypes: Only active volume types are allowed");
    VolTypeSlot* slot = &model->slots[t];
    // The old legend is freed before anything is copied, so names and data must not point into
    // this slot.
    clearSlot(slot);
    slot->count = count;
    slot->slot = t;
    slot->typeName = kSlotTypeNames[t];
    slot->owner = model;
    if (count > 0) {
        // Zeroed, so without a names argument every entry reads as null, which FaceGetVolTypeName
        // reports as no name.
        slot->names = static_cast<char**>(MemAllocZero(sizeof(char*) * count));
        if (names)
            for (uint32_t j = 0; j < count; ++j) slot->names[j] = MemStrDup(names[j]);
    }
    slot->elementSize = elementSize > 0 ? elementSize : 0;
    if (count > 0 && elementSize > 0) {
        // Widened before multiplying, so the product is not formed in 32 bits on a 64-bit
        // platform.
        size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(elementSize);
        slot->data = static_cast<char*>(MemAllocZero(bytes));
        if (data) std::memcpy(slot->data, data, bytes);
    }
}

uint32_t FaceSetVolTypeCount(const Face* model, int t) {
    if (t < 0 || t >= kVolSlotCount) LogWrite(kLogError, "FaceSetVolTypeCount: Only active volume types are allowed");
    return model->slots[t].count;
}

char* FaceGetVolTypeName(const Face* model, int t, uint32_t j) {
    if (t < 0 || t >= kVolSlotCount) return nullptr;
    const VolTypeSlot* slot = &model->slots[t];
    if (j >= slot->count || !slot->names || !slot->names[j]) return nullptr;
    return MemStrDup(slot->names[j]);
}

// Returns a pointer into the slot, unlike FaceGetVolTypeName, which hands out a copy. It is valid
// until FaceSetVolTypes refills the slot or the model is freed.
void* FaceGetVolTypeData(const Face* model, int t, uint32_t j) {
    if (t < 0 || t >= kVolSlotCount) return nullptr;
    const VolTypeSlot* slot = &model->slots[t];
    if (j >= slot->count || !slot->data || slot->elementSize <= 0) return nullptr;
    return slot->data + static_cast<size_t>(j) * static_cast<size_t>(slot->elementSize);
}

// Takes its counts from the three legends, so FaceSetVolTypes must have filled them first.
// Pointers into the previous tree become invalid.
void FaceBuildVolTree(Face* model) {
    uint32_t counts[3] = {model->slots[0].count, model->slots[1].count, model->slots[2].count};
    if (model->tree) VolDelete(model->tree, model->volumeCount);
    int total = 0;
    model->tree = VolTreeCreate(counts, &total);
    // Must match the new array, since VolDelete is later given this length.
    model->volumeCount = total;
}

// ---------------------------------------------------------------------------------------
// Transform
// ---------------------------------------------------------------------------------------

void FaceCalMatrix(Face* model) {
    double unit[12];
    // Set first, so that a Space without a matrix leaves the identity and not a stale transform.
    MatrixIdentity(model->transform);
    if (SpaceGetMatrix(&model->space, unit) != 0) return;
    for (int r = 0; r < 3; ++r) {
        const double* m = unit + 4 * r;
        double* t = model->transform + 4 * r;
        t[0] = m[0] / 2;
        t[1] = m[1] / 2;
        t[2] = m[2] / 2;
        // Unit coordinate u is (x + 1) / 2, so each factor is halved and half their sum joins the
        // offset. A row 100, 0, 0, 500 becomes 50, 0, 0, 550: x = -1 gives 500 and x = 1 gives
        // 600.
        t[3] = (m[0] + m[1] + m[2]) / 2 + m[3];
    }
    model->transform[12] = model->transform[13] = model->transform[14] = 0.0;
    model->transform[15] = 1.0;
}

void FaceGetMatrix(const Face* model, double* matrix) { std::memcpy(matrix, model->transform, sizeof model->transform); }

void FaceGetInvMatrix(const Face* model, double* matrix) {
    // Fallback result: if the transform has no inverse, the caller receives the forward transform,
    // with no status to tell the two apart.
    std::memcpy(matrix, model->transform, sizeof model->transform);
    double inverse[16];
    if (MatrixD4Invert(inverse, model->transform)) std::memcpy(matrix, inverse, sizeof inverse);
}

// Model coordinates span 2 on each axis, so for an unrotated model each length is half the world
// extent: a row 50, 0, 0 gives 50 for an extent of 100.
void FaceGetAxisLengths(const Face* model, double* lengths) {
    for (int r = 0; r < 3; ++r) {
        const double* row = model->transform + 4 * r;
        lengths[r] = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    }
}

void FaceSetDrawMode(Face* model, int mode, int on) {
    if (!model->tree) return;
    // Replaces the marks before the mode is checked, so a mode outside 0 to 2 still marks every
    // volume but changes no line flag.
    VolTreeMark(model->tree, -1, -1);
    static const uint32_t kModeBits[3] = {kVolFaultLines, kVolZoneLines, kVolPropertyLines};
    if (mode < 0 || mode > 2) return;
    DrawModeChange change{kModeBits[mode], on != 0};
    VolTreeVisitMarked(model->tree, -1, applyDrawMode, &change);
}

// ---------------------------------------------------------------------------------------
// Used volumes
// ---------------------------------------------------------------------------------------

int VolSetUsed(Face* model, Vol* volume) {
    // Moves the table to a larger zeroed block. The old count bounds the copy, so it is updated
    // last; the added entries are null, which means free.
    auto resize = [model](uint32_t size) {
        if (size > 65535u) LogWrite(kLogError, "VolSetUsed: Too many volumes used in model");
        Vol** grown = static_cast<Vol**>(MemAllocZero(sizeof(Vol*) * (size ? size : 1)));
        if (model->usedVolumes) {
            std::memcpy(grown, model->usedVolumes, sizeof(Vol*) * model->usedVolumeCount);
            MemFree(model->usedVolumes);
        }
        model->usedVolumes = grown;
        model->usedVolumeCount = size;
    };
    // The first registration climbs to the root and sizes the table for the whole tree, so later
    // calls seldom need to grow it.
    if (model->usedVolumeCount == 0) {
        const Vol* top = volume;
        while (top->parent) top = top->parent;
        resize(static_cast<uint32_t>(VolTreeCount(top)));
    }
    // A negative index means the volume has no place yet. It takes the first free entry, or the
    // position just past a full table: with 4 entries all taken it gets index 4, and the table
    // grows to 5 below.
    if (volume->index < 0) {
        uint32_t free = model->usedVolumeCount;
        for (uint32_t i = 0; i < model->usedVolumeCount; ++i)
            if (!model->usedVolumes[i]) {
                free = i;
                break;
            }
        volume->index = static_cast<int32_t>(free);
    }
    uint32_t index = static_cast<uint32_t>(volume->index);
    if (index >= model->usedVolumeCount) resize(index + 1);
    if (!model->usedVolumes[index]) model->usedVolumes[index] = volume;
    // Indices within the 65,535-entry limit pass the mask unchanged.
    return static_cast<int>(index & 0xFFFF);
}

// ---------------------------------------------------------------------------------------
// Index box
// ---------------------------------------------------------------------------------------

FaceIndexBox* FaceIndexBoxInit(FaceIndexBox* boxes, int n) {
    if (!boxes) boxes = static_cast<FaceIndexBox*>(MemAlloc(sizeof(FaceIndexBox) * static_cast<size_t>(n > 0 ? n : 1)));
    for (int i = 0; i < n; ++i) {
        FaceIndexBox* box = &boxes[i];
        box->stamp = gCreateStamp;
        // The step leaves the low 16 bits at 1, so a stamp is never 0, even after wrapping.
        gCreateStamp += 0x10000;
        for (int a = 0; a < 3; ++a) {
            box->rangeMin[a] = 0;
            box->rangeMax[a] = 1;
            // Lies outside the index range, which starts at 0, so it cannot be mistaken for a
            // lattice index.
            box->cutMin[a] = -1;
            box->cutMax[a] = -1;
        }
    }
    return boxes;
}

// Reads ni, nj and nk, so they must be set first, and must be called again when they change.
void FaceResetIndexBox(Face* model) {
    model->flags &= ~kFaceClipReset;
    FaceIndexBox* box = &model->indexBox;
    box->stamp = gResetStamp;
    gResetStamp += 0x10000;
    const int32_t sizes[3] = {model->ni, model->nj, model->nk};
    for (int a = 0; a < 3; ++a) {
        box->rangeMin[a] = 0;
        // The bound is inclusive: 20 nodes give 0 to 19. The field has 16 bits, so sizes up to
        // 32,768 fit.
        box->rangeMax[a] = static_cast<int16_t>(sizes[a] - 1);
        box->cutMin[a] = -1;
        box->cutMax[a] = -1;
    }
}
