// Surface record layouts and empty surfaces.
#include "model/surf.h"

namespace {

uint32_t gNextSurfaceSerial = 1;

int undefinedSurfaceLoad(Face*, Surf*, Vol*) {
    LogWrite(kLogWarning, "Attempt to get undefined surface");
    return kStatusError;
}

// Multiples of 8 stay as they are and other lengths go up to the next one: 36 + 7 = 43 is masked
// to 40, while 24 stays 24.
uint8_t roundUp8(int length) { return static_cast<uint8_t>((length + 7) & ~7); }

}  // namespace

int SurfLayoutSet(SurfLayout* layout, uint16_t flags) {
    // An early return leaves the lengths and offsets as they were, so equal flags count as a
    // layout that is already filled in.
    if (flags == kSurfFlagsNone || flags == layout->flags) return 0;
    layout->flags = flags;

    // With flags 0x190 in memory, the pair lies at 4 and the polygon normal at 8, and the length
    // 20 is rounded to 24. The vertex normal lies at 24, and the length 36 is rounded to 40.
    int poly = 4;
    layout->polyPairOffset = 0;
    layout->polyNormalOffset = 0;
    if (flags & kSurfPolyPair) {
        layout->polyPairOffset = static_cast<uint8_t>(poly);
        poly += 4;
    }
    if (flags & kSurfPolyNormal) {
        layout->polyNormalOffset = static_cast<uint8_t>(poly);
        poly += 12;
    }

    int vertex = layout->inMemory ? kMemVertexBase : kFileVertexBase;
    layout->vertexNormalOffset = 0;
    layout->vertexExtra8Offset = 0;
    layout->vertexExtra4Offset = 0;
    if (flags & kSurfVertexNormal) {
        layout->vertexNormalOffset = static_cast<uint8_t>(vertex);
        vertex += 12;
    }
    if (flags & kSurfVertexExtra8) {
        layout->vertexExtra8Offset = static_cast<uint8_t>(vertex);
        vertex += 8;
    }
    if (flags & kSurfVertexExtra4) {
        layout->vertexExtra4Offset = static_cast<uint8_t>(vertex);
        vertex += 4;
    }
    if (layout->inMemory) {
        layout->polyLength = roundUp8(poly);
        layout->vertexLength = roundUp8(vertex);
    } else {
        layout->polyLength = static_cast<uint8_t>(poly);
        layout->vertexLength = static_cast<uint8_t>(vertex);
    }
    return 1;
}

SurfLayout* SurfLayoutCreate(SurfLayout* layouts, uint16_t flags, int count, bool inMemory) {
    if (!layouts) layouts = static_cast<SurfLayout*>(MemAlloc(sizeof(SurfLayout) * (count > 0 ? count : 1)));
    for (int i = 0; i < count; ++i) {
        std::memset(&layouts[i], 0, sizeof(SurfLayout));
        // Zero is a valid set of flags. Without this line the cleared record would already match
        // flags 0, and SurfLayoutSet would return early with lengths of 0.
        layouts[i].flags = kSurfFlagsNone;
        layouts[i].inMemory = inMemory ? 1 : 0;
        SurfLayoutSet(&layouts[i], flags);
    }
    return layouts;
}

void SurfInit(Surf* surface, uint16_t flags) {
    // Pointers are overwritten here, not freed; SurfFree releases them before it calls this.
    std::memset(surface, 0, sizeof *surface);
    SurfLayoutCreate(&surface->vertices.layout, flags, 1, true);
    SurfLayoutCreate(&surface->fileLayout, flags, 1, false);
    surface->volumePair = 0xFFFFFFFFu;
    surface->surfaceClass = 0xFFFF0000u;
    surface->dataOffset = gNextSurfaceSerial++;
    surface->load = undefinedSurfaceLoad;
}
