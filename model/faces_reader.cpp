// The faces file reader: header, volume types, volume table, surface directory, and the
// lazy load of surface data.
#include "model/faces_reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "data/part_pool.h"
#include "data/sv_error.h"
#include "data/space_block.h"
#include "model/topology.h"
#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------------------
// Program-wide surface table and failure reports
// ---------------------------------------------------------------------------------------

Surf* gSurfTable = nullptr;
int gSurfCount = 0;

// While a surface whose failure was said already is loaded again, its failures are not
// written again (they still reach the last-error store).
std::atomic<bool> gReportsQuiet{false};
long gLoadFailuresSaid = 0;
std::string gLastLoadFailure;

// Logs the text at Warning level, leaves it in the last-error store and returns 1280.
int refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
int refuse(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!gReportsQuiet.load(std::memory_order_relaxed)) LogWrite(kLogWarning, "%s", text);
    setWarningText("%s", text);
    return kStatusError;
}

const char* fileName(const Container* container) {
    return container->path.empty() ? "(unnamed faces file)" : container->path.c_str();
}

int refuseTruncated(const Container* container, const char* what) {
    return refuse("Faces file %s is truncated: %s cannot be read", fileName(container), what);
}

long position(const Container* container) { return std::ftell(container->file); }

// Whether bytes more bytes lie in the file from the offset.
bool fits(const Container* container, uint64_t offset, uint64_t bytes) {
    return offset <= container->fileSize && bytes <= container->fileSize - offset;
}

bool fitsHere(const Container* container, uint64_t bytes) {
    long at = position(container);
    return at >= 0 && fits(container, static_cast<uint64_t>(at), bytes);
}

// Reads count big-endian items of size bytes at the current position; false on a short read.
bool readItems(Container* container, void* buffer, size_t count, size_t size) {
    if (count == 0) return true;
    if (!fitsHere(container, static_cast<uint64_t>(count) * size)) return false;
    return FileRd(container->file, buffer, count, size) != 0;
}

bool seekTo(Container* container, long offset) {
    if (offset < 0) return true;  // the current position
    if (!fits(container, static_cast<uint64_t>(offset), 0)) return false;
    return std::fseek(container->file, offset, SEEK_SET) == 0;
}

uint16_t high16(uint32_t word) { return static_cast<uint16_t>(word >> 16); }
uint16_t low16(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }

float wordToFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint32_t bigEndianWord(const unsigned char* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// The largest of count big-endian words.
uint32_t largestBigEndianWordPlain(const unsigned char* at, uint32_t count) {
    uint32_t largest = 0;
    for (uint32_t g = 0; g < count; ++g, at += 4) {
        uint32_t raw;
        std::memcpy(&raw, at, sizeof raw);
        largest = std::max(largest, __builtin_bswap32(raw));
    }
    return largest;
}

#if defined(__x86_64__)
// The same, 16 words a step in AVX2 registers (bytes reversed by a shuffle).
__attribute__((target("avx2"))) uint32_t largestBigEndianWordAvx2(const unsigned char* at, uint32_t count) {
    const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                             11, 10, 9, 8, 15, 14, 13, 12);
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    uint32_t g = 0;
    for (; g + 16 <= count; g += 16, at += 64) {
        a = _mm256_max_epu32(a, _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), reverse));
        b = _mm256_max_epu32(b, _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), reverse));
    }
    uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), _mm256_max_epu32(a, b));
    uint32_t largest = largestBigEndianWordPlain(at, count - g);
    for (uint32_t lane : lanes) largest = std::max(largest, lane);
    return largest;
}

// 256 bytes of 0xFF in four 64-byte stores.
__attribute__((target("avx512f"))) void fill256None(uint8_t* at) {
    const __m512i none = _mm512_set1_epi32(-1);
    for (int i = 0; i < 4; ++i) _mm512_storeu_si512(at + 64 * i, none);
}
#endif

uint32_t largestBigEndianWord(const unsigned char* at, uint32_t count) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return largestBigEndianWordAvx2(at, count);
#endif
    return largestBigEndianWordPlain(at, count);
}

// The bits set in count words, which are cleared.
__attribute__((always_inline)) inline uint64_t countAndClearLoop(uint64_t* words, size_t count) {
    uint64_t bits = 0;
    for (size_t w = 0; w < count; ++w) {
        bits += static_cast<uint64_t>(__builtin_popcountll(words[w]));
        words[w] = 0;
    }
    return bits;
}
#if defined(__x86_64__)
__attribute__((target("popcnt"))) uint64_t countAndClearPopcnt(uint64_t* words, size_t count) {
    return countAndClearLoop(words, count);
}
// The same, eight words a step in AVX-512 registers.
__attribute__((target("avx512f,avx512vpopcntdq"))) uint64_t countAndClearAvx512(uint64_t* words, size_t count) {
    __m512i bits = _mm512_setzero_si512();
    const __m512i none = _mm512_setzero_si512();
    size_t w = 0;
    for (; w + 8 <= count; w += 8) {
        bits = _mm512_add_epi64(bits, _mm512_popcnt_epi64(_mm512_loadu_si512(words + w)));
        _mm512_storeu_si512(words + w, none);
    }
    uint64_t lanes[8];
    _mm512_storeu_si512(lanes, bits);
    uint64_t total = countAndClearLoop(words + w, count - w);
    for (uint64_t lane : lanes) total += lane;
    return total;
}
#endif
uint64_t countAndClear(uint64_t* words, size_t count) {
#if defined(__x86_64__)
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
    if (avx512) return countAndClearAvx512(words, count);
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt) return countAndClearPopcnt(words, count);
#endif
    return countAndClearLoop(words, count);
}

// Maps the file's header flags onto the model's flags.
void mapHeaderFlags(Face* model, uint32_t header) {
    if (header & kFacesHeaderScrambled) model->flags |= kFaceScrambled;
    if (!(header & kFacesHeaderBit1)) model->flags &= ~kFaceHeaderBit1;
    if (header & kFacesHeaderBit2) model->flags |= kFaceHeaderBit2;
    if (header & kFacesHeaderBit3) model->flags |= kFaceHeaderBit3;
    if (header & kFacesHeaderBit4) model->flags |= kFaceHeaderBit4;
}

int checkLattice(const Container* container, const int32_t* sizes) {
    for (int a = 0; a < 3; ++a)
        if (sizes[a] < 0 || sizes[a] > 32768)
            return refuse("Faces file %s: lattice size %d on axis %c is out of range (0 to 32768)", fileName(container),
                          sizes[a], "ijk"[a]);
    return 0;
}

int checkString(const Container* container, uint32_t index, const char* what) {
    if (index >= static_cast<uint32_t>(container->stringCount))
        return refuse("Faces file %s: string index %u of %s is outside the string table (%d strings)",
                      fileName(container), index, what, container->stringCount);
    return 0;
}

// Checks the lattice sizes and the model name and information string indexes read from a
// header, then takes the lattice into model. 0, or the refusal's code (nothing taken).
int takeLatticeAndNames(const Container* container, Face* model, const int32_t* lattice, const uint32_t* strings) {
    if (int status = checkLattice(container, lattice)) return status;
    if (int status = checkString(container, strings[0], "the model name")) return status;
    if (int status = checkString(container, strings[1], "the model information")) return status;
    model->ni = lattice[0];
    model->nj = lattice[1];
    model->nk = lattice[2];
    return 0;
}

// ---------------------------------------------------------------------------------------
// Surface directory
// ---------------------------------------------------------------------------------------

void freeTable(Surf* table, int count) {
    if (!table) return;
    PolyFree(table, count);
}

// Reads the directory at the current position into a new table. 0 or 1280.
int readDirectory(Container* container, Surf** tableOut, int* countOut) {
    *tableOut = nullptr;
    *countOut = 0;
    uint32_t head[2];
    if (!readItems(container, head, 2, 4)) return refuseTruncated(container, "the surface directory");
    if (head[1] != static_cast<uint32_t>(kFacesSurfaceRecordWords)) return refuse("SurfStartRd: Unable to read surf format");
    uint32_t count = head[0];
    if (count > 0x7FFFFFFFu || !fitsHere(container, static_cast<uint64_t>(count) * kFacesSurfaceRecordWords * 4))
        return refuse("Faces file %s: the surface directory of %u surfaces does not fit the file", fileName(container),
                      count);
    std::vector<uint32_t> words(static_cast<size_t>(count) * kFacesSurfaceRecordWords);
    if (!readItems(container, words.data(), words.size(), 4)) return refuseTruncated(container, "the surface directory");

    // Check every record before anything is built.
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t* record = &words[static_cast<size_t>(s) * kFacesSurfaceRecordWords];
        uint32_t offset = record[0];
        int32_t cellWords = static_cast<int32_t>(record[3]);
        int32_t polygons = static_cast<int32_t>(record[4]);
        int32_t nodes = static_cast<int32_t>(record[5]);
        int32_t vertices = static_cast<int32_t>(record[6]);
        uint16_t flags = high16(record[17]);
        if (checkString(container, record[2], "a surface name")) return kStatusError;
        if (cellWords < 0 || polygons < 0 || nodes < 0 || vertices < 0)
            return refuse("Faces file %s: surface %u has a negative count (cells %d, polygons %d, nodes %d, vertices %d)",
                          fileName(container), s, cellWords, polygons, nodes, vertices);
        if (static_cast<int64_t>(nodes) < 3 * static_cast<int64_t>(polygons) ||
            static_cast<int64_t>(nodes) > 255 * static_cast<int64_t>(polygons))
            return refuse("Faces file %s: surface %u has %d nodes for %d polygons", fileName(container), s, nodes,
                          polygons);
        SurfLayout layout;
        SurfLayoutCreate(&layout, flags, 1, false);
        // 0xFFFF means "no flags" to the layout code and leaves both record lengths 0: the
        // vertices would then be read past the block.
        if (layout.polyLength == 0 || layout.vertexLength == 0)
            return refuse("Faces file %s: surface %u has the flags 0x%04X, which give no record layout",
                          fileName(container), s, flags);
        uint64_t least = 4 + static_cast<uint64_t>(polygons) * layout.polyLength + static_cast<uint64_t>(nodes) * 4 +
                         static_cast<uint64_t>(vertices) * layout.vertexLength + static_cast<uint64_t>(cellWords) * 4;
        if (!fits(container, offset, least))
            return refuse("Faces file %s: the data block of surface %u (offset %u, at least %llu bytes) lies beyond the "
                          "end of the file (%llu bytes)",
                          fileName(container), s, offset, static_cast<unsigned long long>(least),
                          static_cast<unsigned long long>(container->fileSize));
    }

    Surf* table = static_cast<Surf*>(MemAlloc(sizeof(Surf) * (count ? count : 1)));
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t* record = &words[static_cast<size_t>(s) * kFacesSurfaceRecordWords];
        Surf* surface = &table[s];
        uint16_t flags = high16(record[17]);
        SurfInit(surface, flags);
        surface->state = kSurfStateFromFile | kSurfStateInline;
        surface->container = container;
        surface->load = SurfRd;
        surface->dataOffset = record[0];
        surface->cellWordCount = static_cast<int32_t>(record[3]);
        surface->polygonCount = static_cast<int32_t>(record[4]);
        surface->nodeCount = static_cast<int32_t>(record[5]);
        surface->vertices.count = record[6];
        surface->volumePair = record[7];
        surface->surfaceClass = low16(record[17]);
        surface->name = ContainerStringDup(container, static_cast<int>(record[2]));
        for (int b = 0; b < 3; ++b) {
            uint32_t word = record[14 + b];
            surface->indexBox[2 * b] = static_cast<int16_t>(high16(word));
            surface->indexBox[2 * b + 1] = static_cast<int16_t>(low16(word));
        }
        if ((flags & kSurfPolygonKindMask) >= 2) {
            surface->plane = PlaneCreate(nullptr, 1);
            surface->plane->a = wordToFloat(record[10]);
            surface->plane->b = wordToFloat(record[11]);
            surface->plane->c = wordToFloat(record[12]);
            surface->plane->d = wordToFloat(record[13]);
        }
    }
    *tableOut = table;
    *countOut = static_cast<int>(count);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Volume table
// ---------------------------------------------------------------------------------------

constexpr uint16_t kNoRow = 0xFFFF;

// Checks that the child and next links from row 0 and the parent links never loop.
int checkTree(const Container* container, const std::vector<uint32_t>& rows, uint32_t count) {
    auto link = [&](uint32_t r, int which) -> uint16_t {
        const uint32_t* row = &rows[static_cast<size_t>(r) * 12];
        switch (which) {
            case 0: return low16(row[10]);   // parent
            case 1: return high16(row[11]);  // next
            default: return low16(row[11]);  // first child
        }
    };
    for (uint32_t r = 0; r < count; ++r)
        for (int which = 0; which < 3; ++which) {
            uint16_t target = link(r, which);
            if (target != kNoRow && target >= count)
                return refuse("Faces file %s: volume row %u names row %u as its %s, but the table has %u rows",
                              fileName(container), r, target, which == 0 ? "parent" : which == 1 ? "next sibling" : "first child",
                              count);
        }
    // Child and next links from the root reach every row at most once.
    std::vector<char> seen(count, 0);
    std::vector<uint32_t> stack{0};
    while (!stack.empty()) {
        uint32_t r = stack.back();
        stack.pop_back();
        if (seen[r]) return refuse("Faces file %s: volume row %u is reached twice in the volume tree", fileName(container), r);
        seen[r] = 1;
        for (int which = 1; which <= 2; ++which)
            if (link(r, which) != kNoRow) stack.push_back(link(r, which));
    }
    // Parent chains end.
    std::vector<char> state(count, 0);  // 0 unknown, 1 on the current chain, 2 ends
    for (uint32_t r = 0; r < count; ++r) {
        std::vector<uint32_t> chain;
        uint32_t at = r;
        while (at != kNoRow && state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            at = link(at, 0);
        }
        if (at != kNoRow && state[at] == 1)
            return refuse("Faces file %s: the parents of volume row %u form a loop", fileName(container), r);
        for (uint32_t c : chain) state[c] = 2;
    }
    return 0;
}

int readVolumeTable(Face* model, Container* container, long offset, bool scrambled) {
    if (!seekTo(container, offset)) return refuse("Faces file %s: the volume table offset %ld lies beyond the end of the file",
                                                  fileName(container), offset);
    uint32_t count;
    if (!readItems(container, &count, 1, 4)) return refuseTruncated(container, "the volume count");
    if (count == 0 || count >= kNoRow)
        return refuse("Faces file %s: volume count %u is out of range (1 to 65534)", fileName(container), count);
    std::vector<uint32_t> rows(static_cast<size_t>(count) * 12);
    bool rowsRead = fitsHere(container, static_cast<uint64_t>(rows.size()) * 4) &&
                    (scrambled ? ContainerRdScrambled(container, rows.data(), rows.size(), 4, kScrambleKeyVolumeRows) != 0
                               : readItems(container, rows.data(), rows.size(), 4));
    if (!rowsRead) return refuseTruncated(container, "the volume rows");

    uint32_t idCount;
    if (!readItems(container, &idCount, 1, 4)) return refuseTruncated(container, "the surface-id count");
    if (!fitsHere(container, static_cast<uint64_t>(idCount) * 4))
        return refuse("Faces file %s: the list of %u surface ids does not fit the file", fileName(container), idCount);
    std::vector<uint32_t> ids(idCount);
    bool idsRead = idCount == 0 ||
                   (scrambled ? ContainerRdScrambled(container, ids.data(), ids.size(), 4, kScrambleKeySurfaceIds) != 0
                              : readItems(container, ids.data(), ids.size(), 4));
    if (!idsRead) return refuseTruncated(container, "the surface ids");

    // The first-list and second-list counts consume the id list exactly.
    uint64_t listed = 0;
    for (uint32_t r = 0; r < count; ++r) {
        uint32_t word = rows[static_cast<size_t>(r) * 12 + 9];
        listed += high16(word) + low16(word);
    }
    if (listed != idCount)
        return refuse("Faces file %s: the volume lists hold %llu surfaces, but the surface-id list has %u",
                      fileName(container), static_cast<unsigned long long>(listed), idCount);
    if (checkTree(container, rows, count)) return kStatusError;

    Surf* table = nullptr;
    int surfaceCount = 0;
    if (readDirectory(container, &table, &surfaceCount)) return kStatusError;
    for (uint32_t i = 0; i < idCount; ++i)
        if (ids[i] >= static_cast<uint32_t>(surfaceCount)) {
            freeTable(table, surfaceCount);
            return refuse("Faces file %s: surface id %u (list entry %u) is not below the surface count %d",
                          fileName(container), ids[i], i, surfaceCount);
        }

    // Build: the surface-pointer array shared by all lists, then the volumes.
    Surf** lists = static_cast<Surf**>(MemAlloc(sizeof(Surf*) * (idCount ? idCount : 1)));
    for (uint32_t i = 0; i < idCount; ++i) lists[i] = &table[ids[i]];
    Vol* volumes = VolCreate(nullptr, static_cast<int>(count));
    size_t next = 0;
    for (uint32_t r = 0; r < count; ++r) {
        const uint32_t* row = &rows[static_cast<size_t>(r) * 12];
        Vol* volume = &volumes[r];
        volume->index = static_cast<int32_t>(r);
        volume->flags = (row[0] & 0xF9FC07FFu) | 0x7C0700u;
        for (int b = 0; b < 6; ++b) volume->box[b] = wordToFloat(row[1 + b]);
        volume->firstCount = high16(row[9]);
        volume->secondCount = low16(row[9]);
        volume->id = high16(row[10]);
        volume->firstList = volume->firstCount ? lists + next : nullptr;
        next += volume->firstCount;
        volume->secondList = volume->secondCount ? lists + next : nullptr;
        next += volume->secondCount;
        uint16_t parent = low16(row[10]), sibling = high16(row[11]), child = low16(row[11]);
        volume->parent = parent == kNoRow ? nullptr : &volumes[parent];
        volume->next = sibling == kNoRow ? nullptr : &volumes[sibling];
        volume->child = child == kNoRow ? nullptr : &volumes[child];
        volume->key = volume->color = volume->secondColor = volume->reserved = 0;
    }

    if (model->tree) VolDelete(model->tree, model->volumeCount);
    MemFreeIf(model->surfaceLists);
    if (model->surfaces) {
        SurfForgetTable(model->surfaces);
        PolyFree(model->surfaces, model->surfaceCount);
    }
    model->tree = volumes;
    model->volumeCount = static_cast<int32_t>(count);
    model->surfaceLists = lists;
    model->surfaceListLength = static_cast<int32_t>(idCount);
    model->surfaces = table;
    model->surfaceCount = surfaceCount;
    return 0;
}

// The steps after the header, common to all versions.
Face* finishModel(Container* container, Face* model, uint32_t nameIndex, uint32_t infoIndex, uint32_t tableOffset) {
    if (VolTypesRd(-1, container, model)) return nullptr;
    model->name = ContainerStringDup(container, static_cast<int>(nameIndex));
    model->info = ContainerStringDup(container, static_cast<int>(infoIndex));
    bool scrambled = (model->flags & kFaceScrambled) != 0;
    int status = scrambled ? VolTableRdScrambled(model, container, static_cast<long>(tableOffset))
                           : VolTableRd(model, container, static_cast<long>(tableOffset));
    if (status) return nullptr;
    FaceResetIndexBox(model);
    SurfSetTable(model->surfaces, model->surfaceCount);
    model->flags &= ~kFaceScrambled;
    return model;
}

// ---------------------------------------------------------------------------------------
// Surface data
// ---------------------------------------------------------------------------------------

// A node's fields after its two links fill one 8-byte word (with its padding), written at once.
static_assert(offsetof(Node, corner) + 8 == sizeof(Node) && offsetof(Node, cornersAfter) == offsetof(Node, corner) + 1 &&
                  offsetof(Node, edge) == offsetof(Node, corner) + 2,
              "Node layout");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "node words are composed little-endian");

// The checks and the decoding of one surface block, in the order of the file's parts: the
// polygon records, the edge codes, the node words, then the vertices with their node rings.
// Every fault is found in the order the parts are read, so that the first fault of a file
// is the one reported. Polygons of one size are laid out during the ring walk (the last
// check); a fault there frees what was written, so that the surface keeps nothing.
// The in-memory vertex record forms (see SurfaceDecoder::vertexForm).
enum class VertexForm { Other, Base, BaseAndNormal, BaseAndBlankNormal };

// Whether surfaces are read into a kept buffer, those of kSurfNodesInParts nodes or more
// in parts (smaller ones cost less than the helpers' hand-over), or read as a stream.
std::atomic<bool> gReadInParts{true};

// Word stores that several threads may make to the same place, which only a broken file
// can cause (its records are then thrown away): relaxed atomic stores, plain moves here.
using SharedWord = uint64_t __attribute__((may_alias));
inline void storeWord(void* at, uint64_t value) { __atomic_store_n(static_cast<SharedWord*>(at), value, __ATOMIC_RELAXED); }
// A node's vertex and next pointers, in one 16-byte store where the processor has one.
inline void storeLinks(Node* node, const char* vertex, const Node* next) {
    static_assert(offsetof(Node, vertex) == 0 && offsetof(Node, next) == 8, "a node's links fill its first 16 bytes");
#if defined(__x86_64__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(node), _mm_set_epi64x(reinterpret_cast<long long>(next),
                                                                      reinterpret_cast<long long>(vertex)));
#else
    storeWord(&node->vertex, reinterpret_cast<uintptr_t>(vertex));
    storeWord(&node->next, reinterpret_cast<uintptr_t>(next));
#endif
}

// What the decoding of large surfaces in parts keeps from one surface to the next: one
// bitmap of reached nodes per slot and one of the whole surface (all clear between
// surfaces), and the edge codes.
struct PartsScratch {
    std::vector<std::vector<uint64_t>> bits;
    std::vector<uint64_t> reachedOnce;
    std::unique_ptr<uint8_t[]> edges;
    size_t edgeCapacity = 0;
};

// A surface's cell list as read with its data, converted from big-endian into out by the
// decoding in parts, with the number of polygons its cells hand out.
struct CellsInParts {
    const unsigned char* in = nullptr;
    int32_t* out = nullptr;
    uint32_t count = 0;
    int64_t handedOut = 0;
    bool done = false;
};

// Converts count big-endian cell words; returns the polygons the positive ones hand out.
int64_t convertCells(const unsigned char* in, int32_t* out, uint32_t count) {
    int64_t handedOut = 0;
    for (uint32_t c = 0; c < count; ++c) {
        const int32_t cell = static_cast<int32_t>(bigEndianWord(in + static_cast<size_t>(c) * 4));
        out[c] = cell;
        if (cell > 0) handedOut += cell;
    }
    return handedOut;
}

// Where a block read in pieces (shared with the helper threads) lies: bytes at offset of
// the file, read into buffer. failed says that a piece could not be read.
struct BlockSource {
    FILE* file;
    uint64_t offset;
    unsigned char* buffer;
    size_t bytes;
    bool failed = false;
};

// A block's pieces: 256 KB, the last round of them 64 KB.
PartCuts blockPieces(size_t bytes) { return PartCuts(bytes, size_t{256} << 10, size_t{64} << 10, PartPoolSlots()); }

// Reads piece of the block; false when it cannot be read.
bool readPiece(const BlockSource& source, const PartCuts& pieces, uint32_t piece) {
    const size_t at = static_cast<size_t>(pieces.begin(piece));
    return platformReadAt(source.file, source.offset + at, source.buffer + at, static_cast<size_t>(pieces.end(piece)) - at);
}

// Reads the whole block in pieces shared with the helper threads. False when a piece
// cannot be read.
bool readInParts(BlockSource& source) {
    const PartCuts pieces = blockPieces(source.bytes);
    std::atomic<bool> failed{false};
    auto work = [&](uint32_t piece, unsigned) {
        if (!readPiece(source, pieces, piece)) failed.store(true, std::memory_order_relaxed);
    };
    PartPoolRun(pieces.parts(), work);
    source.failed = failed.load(std::memory_order_relaxed);
    return !source.failed;
}

class SurfaceDecoder {
public:
    SurfaceDecoder(Surf* surface, const unsigned char* part, uint32_t partBytes)
        : surface_(surface), container_(surface->container), file_(&surface->fileLayout),
          memory_(&surface->vertices.layout), part_(part), partBytes_(partBytes),
          polygons_(static_cast<uint32_t>(surface->polygonCount)), nodes_(static_cast<uint32_t>(surface->nodeCount)),
          vertices_(surface->vertices.count), name_(surface->name ? surface->name : "") {}

    // Checks everything, then lays the polygons, nodes and vertices out. 0, or 1280 after the
    // warning (the surface then keeps nothing).
    int decode() {
        if (checkPolygons() || checkEdgeCodes() || checkNodeWords()) return kStatusError;
        return layOut(nullptr);
    }

    // The block read from source (into the buffer the decoder was made with) and decode()
    // with its work cut into parts shared with the helper threads: the same checks and the
    // same records. The first job reads the block's pieces, checks the polygon records and
    // the edge codes as their pieces arrive and writes the codes out; the second lays the
    // records out. The parts only find whether something fails; a file that fails
    // is then decoded by decode() alone, which reports the first fault as ever. scratch is
    // the caller's, kept from surface to surface. The cell list, when given, is converted
    // alongside the layout (cells->done says whether it was). When a piece cannot be read,
    // source.failed is set and nothing is decoded or reported.
    int decodeInParts(PartsScratch& scratch, CellsInParts* cells, BlockSource& source) {
        const uint64_t recordBytes = static_cast<uint64_t>(polygons_) * file_->polyLength;
        const uint64_t wordBytes = static_cast<uint64_t>(nodes_) * 4;
        if (polygons_ == 0 || nodes_ == 0 || recordBytes + wordBytes > partBytes_)
            return readInParts(source) ? decode() : kStatusError;
        words_ = part_ + recordBytes;
        codes_ = words_ + wordBytes;
        InParts parts{scratch.bits, PartPoolSlots(), (static_cast<size_t>(nodes_) + 63) / 64, cells, nullptr};
        if (scratch.bits.size() < parts.slots) scratch.bits.resize(parts.slots);
        for (std::vector<uint64_t>& slotBits : scratch.bits)
            if (slotBits.size() < parts.bitWords) slotBits.resize(parts.bitWords);
        if (scratch.reachedOnce.size() < parts.bitWords) scratch.reachedOnce.resize(parts.bitWords);
        parts.reachedOnce = scratch.reachedOnce.data();
        if (scratch.edgeCapacity < nodes_) {
            scratch.edges.reset(new uint8_t[nodes_]);
            scratch.edgeCapacity = nodes_;
        }
        edges_ = scratch.edges.get();
        const bool sound = readAndCheckInParts(source);
        if (source.failed) return kStatusError;
        if (!sound) return decode();
        return layOut(&parts);
    }

private:
    // What the decoding in parts shares: the slots' bitmaps of bitWords words each (all
    // clear between surfaces), and the cell list to convert (or null).
    struct InParts {
        std::vector<std::vector<uint64_t>>& bits;
        unsigned slots;
        size_t bitWords;
        CellsInParts* cells;
        uint64_t* reachedOnce;  // the nodes every part has reached, bitWords words
    };

    // After the checks: the walk and the layout, in one pass for polygons of one size (in
    // parts when parts is given and their records can be stored word by word).
    int layOut(InParts* parts) {
        // The uniform stride needs the polygon number of a node by multiplication, exact
        // and without overflow below 2^24 nodes; larger surfaces keep an offset table.
        if (nodes_ >= (uint32_t{1} << 24)) uniformCorners_ = 0;
        if (parts && memory_->polyLength % 8 == 0 && memory_->polyLength <= kLongestSharedRecord) {
            if (uniformCorners_ == 4) return walkAndLayOutInParts<4>(*parts);
            if (uniformCorners_ == 3) return walkAndLayOutInParts<3>(*parts);
        }
        if (parts && checkNodeWords()) return kStatusError;
        if (uniformCorners_ == 4) return walkAndLayOut<4>();
        if (uniformCorners_ == 3) return walkAndLayOut<3>();
        if (walkRings()) return kStatusError;
        layOutPolygons();
        layOutVertices();
        return 0;
    }

    static constexpr uint32_t kLongestSharedRecord = 64;

    // The block read in pieces, with the checks of checkPolygons and checkEdgeCodes in the
    // same job: each part of polygon records is checked once the pieces that hold it are
    // read, and the edge-code stream is checked (noting where every so many nodes begin in
    // it, marks_) once its pieces are, then written out into edges_ from the marks in parts.
    // True when both pass; uniformCorners_, memoryBytes_ and edges_ are then set as the
    // plain checks set them.
    // The node words are checked after them, as the plain decode does: by the walk in parts
    // as it reads each word, or by checkNodeWords before any other layout.
    bool readAndCheckInParts(BlockSource& source) {
        constexpr uint32_t kPolygonsPerPart = 16384;
        struct alignas(64) PolygonPart {
            bool sound = false, uniform = false;
            uint64_t corners = 0, bytes = 0;
        };
        const PartCuts pieces = blockPieces(source.bytes);
        std::unique_ptr<std::atomic<bool>[]> pieceRead(new std::atomic<bool>[pieces.parts()]);
        for (uint32_t p = 0; p < pieces.parts(); ++p) pieceRead[p].store(false, std::memory_order_relaxed);
        std::atomic<bool> failed{false};
        // Waits until the bytes [begin, end) of the block are read.
        auto awaitBytes = [&](uint64_t begin, uint64_t end) {
            if (begin >= end) return;
            for (uint32_t p = pieces.partOf(begin), last = pieces.partOf(end - 1); p <= last; ++p)
                PartPoolAwait([&] { return pieceRead[p].load(std::memory_order_acquire); });
        };
        const uint32_t polygonParts = (polygons_ + kPolygonsPerPart - 1) / kPolygonsPerPart;
        std::vector<PolygonPart> polygonResults(polygonParts);
        EdgeCodes ending = EdgeCodes::Sound;
        std::atomic<bool> marked{false};
        marks_.clear();
        const uint32_t edgeParts = (nodes_ + kNodesPerEdgeMark - 1) / kNodesPerEdgeMark;  // one a mark
        marks_.reserve(edgeParts);  // the part that marks does not allocate
        auto work = [&](uint32_t part, unsigned) {
            if (part < pieces.parts()) {
                if (!readPiece(source, pieces, part)) failed.store(true, std::memory_order_relaxed);
                pieceRead[part].store(true, std::memory_order_release);
                return;
            }
            part -= pieces.parts();
            if (part == polygonParts) {
                // The edge codes, a stream of runs: where every so many nodes begin in it (a
                // quick pass over the runs that also checks them).
                awaitBytes(words_ - part_ + static_cast<uint64_t>(nodes_) * 4, partBytes_);
                ending = markEdgeCodes(&marks_);
                marked.store(true, std::memory_order_release);
                return;
            }
            if (part > polygonParts) {
                // The codes of a sound stream written out from one mark to the next.
                const uint32_t mark = part - polygonParts - 1;
                PartPoolAwait([&] { return marked.load(std::memory_order_acquire); });
                if (ending == EdgeCodes::Sound && mark < marks_.size()) expandEdgePart(mark);
                return;
            }
            const uint32_t begin = part * kPolygonsPerPart, end = std::min(polygons_, (part + 1) * kPolygonsPerPart);
            awaitBytes(0, file_->polyLength);
            awaitBytes(static_cast<uint64_t>(begin) * file_->polyLength, static_cast<uint64_t>(end) * file_->polyLength);
            const uint32_t firstCorners = corners(0);
            PolygonPart result;
            result.sound = result.uniform = true;
            // Most surfaces have polygons of one size: a pass comparing the count fields
            // alone settles a part of them.
            if (firstCorners >= 3 && firstCorners <= 255 && sameCorners(begin, end, firstCorners)) {
                result.corners = static_cast<uint64_t>(end - begin) * firstCorners;
                result.bytes = static_cast<uint64_t>(end - begin) * PolyBytes(memory_, static_cast<int>(firstCorners));
                polygonResults[part] = result;
                return;
            }
            for (uint32_t p = begin; p < end; ++p) {
                const uint32_t count = corners(p);
                if (count < 3 || count > 255) {
                    result.sound = false;
                    break;
                }
                result.uniform &= count == firstCorners;
                result.corners += count;
                result.bytes += PolyBytes(memory_, static_cast<int>(count));
            }
            polygonResults[part] = result;
        };
        PartPoolRun(pieces.parts() + polygonParts + 1 + edgeParts, work);
        if (failed.load(std::memory_order_relaxed)) {
            source.failed = true;
            return false;
        }

        uint64_t cornerTotal = 0, bytes = 0;
        bool uniform = true;
        for (const PolygonPart& result : polygonResults) {
            if (!result.sound) return false;
            uniform &= result.uniform;
            cornerTotal += result.corners;
            bytes += result.bytes;
        }
        if (cornerTotal != nodes_ || ending != EdgeCodes::Sound) return false;
        uniformCorners_ = uniform ? corners(0) : 0;
        memoryBytes_ = bytes;
        return true;
    }

    // The edge codes of a checked stream from mark to the next written out.
    void expandEdgePart(uint32_t mark) const {
        expandEdgeCodes(marks_[mark], mark + 1 < marks_.size() ? marks_[mark + 1].node : nodes_);
    }

    // walkAndLayOut in parts of consecutive vertices. Each slot marks the nodes its rings
    // reach in a bitmap of its own; the file is sound when no part met a fault (a node word
    // past the node count among them), no node was reached twice and every node was
    // reached: what the node-word check and the plain walk accept. Every record has then
    // been written exactly once, with the plain walk's values. After a fault the records
    // are dropped and the plain checks report it.
    template <uint32_t Corners>
    int walkAndLayOutInParts(InParts& in) {
        switch (vertexForm()) {
        case VertexForm::Base: return walkAndLayOutInParts<Corners, VertexForm::Base>(in);
        case VertexForm::BaseAndNormal: return walkAndLayOutInParts<Corners, VertexForm::BaseAndNormal>(in);
        case VertexForm::BaseAndBlankNormal: return walkAndLayOutInParts<Corners, VertexForm::BaseAndBlankNormal>(in);
        default: return walkAndLayOutInParts<Corners, VertexForm::Other>(in);
        }
    }
    template <uint32_t Corners, VertexForm Form>
    int walkAndLayOutInParts(InParts& in) {
        CellsInParts* cells = in.cells;
        constexpr uint32_t kVerticesPerPart = 2048, kVerticesPerLastPart = 256, kCellsPerPart = 65536;
        allocate();
        struct alignas(64) Tally {
            uint64_t nodes = 0;
            int64_t handedOut = 0;
        };
        std::vector<Tally> tallies(in.slots);
        std::atomic<bool> failed{false};
        // The cell list first, then the vertices in parts that shrink at the end.
        const uint32_t cellParts = cells ? (cells->count + kCellsPerPart - 1) / kCellsPerPart : 0;
        const PartCuts vertexParts(vertices_, kVerticesPerPart, kVerticesPerLastPart, in.slots);
        auto work = [&](uint32_t part, unsigned slot) {
            if (part < cellParts) {
                const uint32_t begin = part * kCellsPerPart;
                tallies[slot].handedOut += convertCells(cells->in + static_cast<size_t>(begin) * 4, cells->out + begin,
                                                        std::min(kCellsPerPart, cells->count - begin));
                return;
            }
            part -= cellParts;
            tallies[slot].nodes += walkPart<Corners, Form>(static_cast<uint32_t>(vertexParts.begin(part)),
                                                           static_cast<uint32_t>(vertexParts.end(part)),
                                                           in.bits[slot].data(), in.reachedOnce, failed);
        };
        PartPoolRun(cellParts + vertexParts.parts(), work);

        uint64_t reachedNodes = 0;
        int64_t handedOut = 0;
        for (const Tally& tally : tallies) {
            reachedNodes += tally.nodes;
            handedOut += tally.handedOut;
        }
        // Every node reached once: the parts reached as many nodes as there are, none twice
        // within a part, and their union holds as many, so no two parts share a node. The
        // surface's bitmap is cleared for the next as it is counted.
        const uint64_t united = countAndClear(in.reachedOnce, in.bitWords);
        const bool sound = !failed.load(std::memory_order_relaxed) && reachedNodes == nodes_ && united == nodes_;
        if (!sound) {
            release();
            if (checkNodeWords()) return kStatusError;
            return walkAndLayOut<Corners, Form>();
        }
        if (cells) {
            cells->handedOut = handedOut;
            cells->done = true;
        }
        surface_->polygons = block_;
        return 0;
    }

    // One part of walkAndLayOutInParts: the rings of vertices [begin, end), their nodes
    // marked in reached. Returns the number of nodes reached; a fault sets failed. What it
    // needs of the decoder is taken into locals first: the records are stored through
    // words that may alias anything, after which members would be loaded again each time.
    template <uint32_t Corners, VertexForm Form>
    uint64_t walkPart(uint32_t begin, uint32_t end, uint64_t* reached, uint64_t* reachedOnce, std::atomic<bool>& failed) const {
        const uint32_t nodes = nodes_;
        char* const block = block_;
        char* const vertexData = array()->data;
        const size_t vertexLength = memory_->vertexLength;
        const size_t polyLength = memory_->polyLength;
        const size_t polyBytes = polyLength + Corners * sizeof(Node);
        const unsigned char* const polygonRecords = part_;
        const size_t filePolyLength = file_->polyLength;
        const unsigned char* const words = words_;
        const uint8_t* const edges = edges_;
        const unsigned char* const vertexRecords = part_ + partBytes_;
        const size_t fileVertexLength = file_->vertexLength;
        const uint32_t normalOffset = file_->vertexNormalOffset;
        const bool shortRecord = polyLength == 8 && (memory_->polyPairOffset == 0 || memory_->polyPairOffset == 4);
        const uint32_t pairOffset = memory_->polyPairOffset && file_->polyPairOffset ? file_->polyPairOffset : 0;
        auto nodeAt = [block, polyLength](uint32_t g) {
            return reinterpret_cast<Node*>(block + (static_cast<size_t>(g / Corners) + 1) * polyLength +
                                           static_cast<size_t>(g) * sizeof(Node));
        };
        uint64_t count = 0;
        uint32_t lowest = nodes, highest = 0;  // the nodes reached lie between them
        for (uint32_t v = begin; v < end && !failed.load(std::memory_order_relaxed); ++v) {
            const unsigned char* record = vertexRecords + static_cast<size_t>(v) * fileVertexLength;
            const uint32_t first = bigEndianWord(record + kFileVertexFirstNode);
            if (first > nodes) {
                failed.store(true, std::memory_order_relaxed);
                break;
            }
            char* out = vertexData + static_cast<size_t>(v) * vertexLength;
            Node* firstNode = first == nodes ? nullptr : nodeAt(first);
            if (Form == VertexForm::Other)
                writeOtherVertexRecord(out, record, firstNode);
            else
                writeVertexWords<Form>(out, record, firstNode, normalOffset);
            uint32_t steps = 0;
            for (uint32_t node = first; node != nodes;) {
                const uint64_t bit = uint64_t{1} << (node & 63);
                if (reached[node >> 6] & bit) {
                    failed.store(true, std::memory_order_relaxed);
                    break;
                }
                reached[node >> 6] |= bit;
                ++count;
                lowest = std::min(lowest, node);
                highest = std::max(highest, node);
                const uint32_t next = bigEndianWord(words + static_cast<size_t>(node) * 4);
                if (next > nodes) {
                    failed.store(true, std::memory_order_relaxed);
                    break;
                }
                const uint32_t polygon = node / Corners, k = node - polygon * Corners;
                if (k == 0) {
                    const unsigned char* in = polygonRecords + static_cast<size_t>(polygon) * filePolyLength;
                    char* poly = block + static_cast<size_t>(polygon) * polyBytes;
                    if (shortRecord) {
                        uint64_t head = static_cast<uint64_t>(in[0]) | static_cast<uint64_t>(in[1]) << 8 |
                                        static_cast<uint64_t>(Corners) << 16;
                        if (pairOffset) head |= static_cast<uint64_t>(bigEndianWord(in + pairOffset)) << 32;
                        storeWord(poly, head);
                    } else {
                        storePolygonRecord(poly, in, Corners);
                    }
                }
                Node* at = nodeAt(node);
                storeLinks(at, out, next == nodes ? nullptr : nodeAt(next));
                storeWord(&at->corner, nodeTail(k, Corners, edges[node]));
                if (++steps > nodes || next == first) break;
                node = next;
            }
        }
        // The part's marks go into the surface's bitmap (a node there already, reached by
        // another part, shows in the count of the union) and the slot's bitmap is clear
        // again for its next part.
        for (uint32_t w = lowest >> 6; lowest <= highest && w <= highest >> 6; ++w) {
            const uint64_t bits = reached[w];
            if (!bits) continue;
            __atomic_or_fetch(&reachedOnce[w], bits, __ATOMIC_RELAXED);
            reached[w] = 0;
        }
        return count;
    }

    // writePolygonRecord for the parts: the record composed here, then stored word by word.
    void storePolygonRecord(char* poly, const unsigned char* record, uint16_t count) const {
        uint64_t words[kLongestSharedRecord / 8];
        writePolygonRecord(reinterpret_cast<char*>(words), record, count);
        for (uint32_t i = 0; i < memory_->polyLength / 8; ++i) storeWord(poly + 8 * i, words[i]);
    }
    // Polygon records: corner counts, and the memory they take.
    int checkPolygons() {
        const uint64_t recordBytes = static_cast<uint64_t>(polygons_) * file_->polyLength;
        const uint64_t wordBytes = static_cast<uint64_t>(nodes_) * 4;
        if (recordBytes + wordBytes > partBytes_)
            return refuse("Faces file %s: the polygon part of surface \"%s\" (%u bytes) cannot hold %u polygons and %u nodes",
                          fileName(container_), name_, partBytes_, polygons_, nodes_);
        uint64_t cornerTotal = 0;
        memoryBytes_ = 0;
        uniformCorners_ = polygons_ > 0 ? corners(0) : 0;
        for (uint32_t p = 0; p < polygons_; ++p) {
            const uint32_t count = corners(p);
            if (count < 3 || count > 255)
                return refuse("Faces file %s: polygon %u of surface \"%s\" has %u corners (3 to 255)", fileName(container_),
                              p, name_, count);
            if (count != uniformCorners_) uniformCorners_ = 0;
            cornerTotal += count;
            memoryBytes_ += PolyBytes(memory_, static_cast<int>(count));
        }
        if (cornerTotal != nodes_)
            return refuse("Faces file %s: the polygons of surface \"%s\" have %llu corners, but the directory says %u nodes",
                          fileName(container_), name_, static_cast<unsigned long long>(cornerTotal), nodes_);
        words_ = part_ + recordBytes;
        codes_ = words_ + wordBytes;
        return 0;
    }

    // Edge codes: one byte per node, 255 followed by a count for a run of none. Each
    // node's code is kept for the layout (kEdgeNone fits the byte).
    int checkEdgeCodes() {
        ownEdges_.reset(new uint8_t[nodes_ ? nodes_ : 1]);
        edges_ = ownEdges_.get();
        switch (decodeEdgeCodes()) {
        case EdgeCodes::Sound: return 0;
        case EdgeCodes::EndEarly:
            return refuse("Faces file %s: the edge codes of surface \"%s\" end early", fileName(container_), name_);
        default:
            return refuse("Faces file %s: an edge-code run of surface \"%s\" passes the last node", fileName(container_),
                          name_);
        }
    }
    // Sets run edge codes to none; a run of the longest kind (256, most of them) in four
    // whole stores of 64 bytes where the processor has them.
    static void fillNone(uint8_t* at, uint32_t run) {
#if defined(__x86_64__)
        static const bool avx512 = __builtin_cpu_supports("avx512f");
        if (run == 256 && avx512) {
            fill256None(at);
            return;
        }
#endif
        std::memset(at, kEdgeNone, run);
    }
    // How an edge-code stream ends.
    enum class EdgeCodes { Sound, EndEarly, RunPastLastNode };
    // Whether polygons [begin, end) all have count corners.
    bool sameCorners(uint32_t begin, uint32_t end, uint32_t count) const {
        const uint16_t expected = static_cast<uint16_t>((count >> 8) | (count & 0xFF) << 8);  // as stored
        const size_t stride = file_->polyLength;
        const unsigned char* at = part_ + static_cast<size_t>(begin) * stride + 2;
        uint16_t differ = 0;
        for (uint32_t p = begin; p < end; ++p, at += stride) {
            uint16_t stored;
            std::memcpy(&stored, at, sizeof stored);
            differ |= stored ^ expected;
        }
        return differ == 0;
    }
    // Where node numbers begin in the edge-code stream: node and byte offset.
    struct EdgeMark {
        uint32_t node;
        uint32_t at;
    };
    // Checks the stream, noting (when marks is given) where the first run or code at or
    // after every kNodesPerEdgeMark-th node begins.
    static constexpr uint32_t kNodesPerEdgeMark = 65536;
    EdgeCodes markEdgeCodes(std::vector<EdgeMark>* marks) const { return scanEdgeCodes<false>(marks); }
    // The same, writing each code into edges_ as it goes when Write (the codes before a
    // fault are then written).
    template <bool Write>
    EdgeCodes scanEdgeCodes(std::vector<EdgeMark>* marks) const {
        const unsigned char* at = codes_;
        const unsigned char* end = part_ + partBytes_;
        uint32_t markAt = 0;
        for (uint32_t g = 0; g < nodes_;) {
            if (marks && g >= markAt) {
                marks->push_back({g, static_cast<uint32_t>(at - codes_)});
                markAt = g - g % kNodesPerEdgeMark + kNodesPerEdgeMark;
            }
            if (at >= end) return EdgeCodes::EndEarly;
            if (*at != 255) {
                if (Write) edges_[g] = *at;
                ++at;
                ++g;
                continue;
            }
            if (at + 1 >= end) return EdgeCodes::EndEarly;
            const uint32_t run = static_cast<uint32_t>(at[1]) + 1;
            if (run > nodes_ - g) return EdgeCodes::RunPastLastNode;
            if (Write) fillNone(&edges_[g], run);
            at += 2;
            g += run;
        }
        return EdgeCodes::Sound;
    }
    // Writes the codes of the nodes from the mark up to end into edges_ (a checked stream).
    void expandEdgeCodes(EdgeMark mark, uint32_t end) const {
        const unsigned char* at = codes_ + mark.at;
        for (uint32_t g = mark.node; g < end;) {
            if (*at != 255) {
                edges_[g++] = *at++;
                continue;
            }
            const uint32_t run = static_cast<uint32_t>(at[1]) + 1;
            fillNone(&edges_[g], run);
            at += 2;
            g += run;
        }
    }
    // The edge codes decoded into edges_ (made by the caller), without a report.
    EdgeCodes decodeEdgeCodes() {
        static_assert(kEdgeNone == 255, "an edge code fits a byte");
        return scanEdgeCodes<true>(nullptr);
    }

    // Node words: the next node at the same vertex, the node count for none.
    int checkNodeWords() const {
        // The largest word first (a pass in vector registers where the processor has
        // them); only a file that fails looks for the first word that is too large.
        if (largestBigEndianWord(words_, nodes_) <= nodes_) return 0;
        for (uint32_t g = 0; g < nodes_; ++g) {
            const uint32_t next = word(g);
            if (next > nodes_)
                return refuse("Faces file %s: node %u of surface \"%s\" names node %u, but the surface has %u nodes",
                              fileName(container_), g, name_, next, nodes_);
        }
        return 0;
    }

    // Each vertex's ring from its first node: every node of a ring takes the vertex; a ring
    // that loops without coming back, or that meets a node of another vertex, breaks the
    // file, as does a node that no ring reaches. onVertex(v, record, first) is called for
    // each vertex with its file record, onNode(v, node, next) for each node of its ring.
    template <class OnVertex, class OnNode>
    int walkRings(OnVertex onVertex, OnNode onNode) {
        // Which nodes a ring has reached: a bit each, so that the test stays in the cache.
        std::vector<uint64_t> reached((static_cast<size_t>(nodes_) + 63) / 64, 0);
        const unsigned char* records = part_ + partBytes_;
        uint32_t owned = 0;
        for (uint32_t v = 0; v < vertices_; ++v) {
            const unsigned char* record = records + static_cast<size_t>(v) * file_->vertexLength;
            const uint32_t first = bigEndianWord(record + kFileVertexFirstNode);
            if (first > nodes_)
                return refuse("Faces file %s: vertex %u of surface \"%s\" names first node %u, but the surface has %u nodes",
                              fileName(container_), v, name_, first, nodes_);
            onVertex(v, record, first);
            uint32_t steps = 0;
            for (uint32_t node = first; node != nodes_;) {
                const uint64_t bit = uint64_t{1} << (node & 63);
                if (reached[node >> 6] & bit)
                    return refuse("Faces file %s: the node ring of vertex %u of surface \"%s\" is broken", fileName(container_),
                                  v, name_);
                reached[node >> 6] |= bit;
                ++owned;
                const uint32_t next = word(node);
                onNode(v, node, next);
                if (++steps > nodes_ || next == first) break;
                node = next;
            }
        }
        if (owned != nodes_)
            for (uint32_t n = 0; n < nodes_; ++n)
                if (!(reached[n >> 6] & (uint64_t{1} << (n & 63))))
                    return refuse("Faces file %s: node %u of surface \"%s\" belongs to no vertex", fileName(container_), n,
                                  name_);
        return 0;
    }
    // The walk alone, noting each node's vertex.
    int walkRings() {
        owner_.reset(new uint32_t[nodes_ ? nodes_ : 1]);
        return walkRings([](uint32_t, const unsigned char*, uint32_t) {},
                         [this](uint32_t v, uint32_t node, uint32_t) { owner_[node] = v; });
    }

    // The polygons with their nodes, each record written whole (unused bytes zero) in one
    // pass over the records, the edge codes and the node words.
    void layOutPolygons() {
        allocate();
        if (uniformCorners_) reciprocal_ = ((uint64_t{1} << 40) + uniformCorners_ - 1) / uniformCorners_;
        if (!uniformCorners_) {
            // Where each node lies in the block, when the polygons differ in size.
            nodeOffset_.reset(new size_t[nodes_ ? nodes_ : 1]);
            size_t at = 0;
            uint32_t g = 0;
            for (uint32_t p = 0; p < polygons_; ++p) {
                const uint32_t count = corners(p);
                for (uint32_t k = 0; k < count; ++k, ++g)
                    nodeOffset_[g] = at + memory_->polyLength + k * sizeof(Node);
                at += PolyBytes(memory_, static_cast<int>(count));
            }
        }
        char* poly = block_;
        uint32_t g = 0;
        for (uint32_t p = 0; p < polygons_; ++p) {
            const uint32_t count = corners(p);
            writePolygonRecord(poly, part_ + static_cast<size_t>(p) * file_->polyLength, static_cast<uint16_t>(count));
            Node* corner = PolyNodes(poly, memory_);
            for (uint32_t k = 0; k < count; ++k, ++g) {
                const uint32_t next = word(g);
                writeNode(&corner[k], vertexRecord(owner_[g]), next == nodes_ ? nullptr : nodeAt(next), k, count, edges_[g]);
            }
            poly += PolyBytes(memory_, static_cast<int>(count));
        }
        surface_->polygons = block_;
    }

    // For polygons of Corners corners each: the ring walk of every vertex with the layout
    // in one pass. Each vertex record is written, then each node of its ring (the node
    // whose corner is 0 also writes its polygon's record), so that the block is written
    // while the nodes around a vertex are still in the cache. A fault frees what was
    // written and is reported as walkRings reports it.
    template <uint32_t Corners>
    int walkAndLayOut() {
        switch (vertexForm()) {
        case VertexForm::Base: return walkAndLayOut<Corners, VertexForm::Base>();
        case VertexForm::BaseAndNormal: return walkAndLayOut<Corners, VertexForm::BaseAndNormal>();
        case VertexForm::BaseAndBlankNormal: return walkAndLayOut<Corners, VertexForm::BaseAndBlankNormal>();
        default: return walkAndLayOut<Corners, VertexForm::Other>();
        }
    }
    template <uint32_t Corners, VertexForm Form>
    int walkAndLayOut() {
        allocate();
        const size_t polyBytes = memory_->polyLength + Corners * sizeof(Node);
        char* out = nullptr;
        auto onVertex = [&](uint32_t v, const unsigned char* record, uint32_t first) {
            out = vertexRecord(v);
            writeVertexRecord<Form>(out, record, first == nodes_ ? nullptr : uniformNode<Corners>(first));
        };
        auto onNode = [&](uint32_t, uint32_t node, uint32_t next) {
            const uint32_t polygon = node / Corners, k = node - polygon * Corners;
            if (k == 0)
                writePolygonRecord(block_ + polygon * polyBytes, part_ + static_cast<size_t>(polygon) * file_->polyLength,
                                   Corners);
            writeNode(uniformNode<Corners>(node), out, next == nodes_ ? nullptr : uniformNode<Corners>(next), k, Corners,
                      edges_[node]);
        };
        if (walkRings(onVertex, onNode)) {
            release();
            return kStatusError;
        }
        surface_->polygons = block_;
        return 0;
    }

    // The polygon block and the vertex array, uninitialised: every byte is written by the
    // layout. release() frees them again after a fault.
    void allocate() {
        block_ = static_cast<char*>(MemAlloc(memoryBytes_ ? static_cast<size_t>(memoryBytes_) : 1));
        array()->data = static_cast<char*>(MemAlloc(static_cast<size_t>(vertices_ ? vertices_ : 1) * memory_->vertexLength));
        array()->capacity = vertices_;
    }
    void release() {
        MemFree(block_);
        block_ = nullptr;
        MemFree(array()->data);
        array()->data = nullptr;
        array()->capacity = 0;
    }

    // Node g of a block of polygons of Corners corners each.
    template <uint32_t Corners>
    Node* uniformNode(uint32_t g) const {
        return reinterpret_cast<Node*>(block_ + (static_cast<size_t>(g / Corners) + 1) * memory_->polyLength +
                                       static_cast<size_t>(g) * sizeof(Node));
    }

    // One node, written whole: corner k of a polygon of count corners.
    static void writeNode(Node* node, char* vertex, Node* next, uint32_t k, uint32_t count, uint8_t edge) {
        node->vertex = vertex;
        node->next = next;
        const uint64_t tail = nodeTail(k, count, edge);
        std::memcpy(reinterpret_cast<char*>(node) + offsetof(Node, corner), &tail, sizeof tail);
    }
    // A node's corner, corners after, edge code and the padding after them, as one word.
    static uint64_t nodeTail(uint32_t k, uint32_t count, uint8_t edge) {
        return static_cast<uint64_t>(k) | static_cast<uint64_t>(count - k - 1) << 8 | static_cast<uint64_t>(edge) << 16;
    }

    // One polygon record, written whole (unused bytes zero). A record of 8 bytes (class,
    // spare, corner count and the volume pair or nothing) goes in one store.
    __attribute__((always_inline)) void writePolygonRecord(char* poly, const unsigned char* record, uint16_t count) const {
        if (memory_->polyLength != 8 || (memory_->polyPairOffset != 0 && memory_->polyPairOffset != 4)) {
            writeLongPolygonRecord(poly, record, count);
            return;
        }
        uint64_t head = static_cast<uint64_t>(record[0]) | static_cast<uint64_t>(record[1]) << 8 | static_cast<uint64_t>(count) << 16;
        if (memory_->polyPairOffset && file_->polyPairOffset)
            head |= static_cast<uint64_t>(bigEndianWord(record + file_->polyPairOffset)) << 32;
        std::memcpy(poly, &head, sizeof head);
    }
    void writeLongPolygonRecord(char* poly, const unsigned char* record, uint16_t count) const {
        clear(poly, memory_->polyLength);
        poly[0] = static_cast<char>(record[0]);
        poly[1] = static_cast<char>(record[1]);
        PolySetCornerCount(poly, count);
        if (memory_->polyPairOffset && file_->polyPairOffset) {
            const uint32_t pair = bigEndianWord(record + file_->polyPairOffset);
            std::memcpy(poly + memory_->polyPairOffset, &pair, sizeof pair);
        }
        if (memory_->polyNormalOffset && file_->polyNormalOffset)
            for (int i = 0; i < 3; ++i) {
                const float value = wordToFloat(bigEndianWord(record + file_->polyNormalOffset + 4 * i));
                std::memcpy(poly + memory_->polyNormalOffset + 4 * i, &value, sizeof value);
            }
    }

    // The vertex records with their first nodes.
    void layOutVertices() {
        const unsigned char* records = part_ + partBytes_;
        const VertexForm form = vertexForm();
        for (uint32_t v = 0; v < vertices_; ++v) {
            const unsigned char* in = records + static_cast<size_t>(v) * file_->vertexLength;
            const uint32_t first = bigEndianWord(in + kFileVertexFirstNode);
            Node* firstNode = first == nodes_ ? nullptr : nodeAt(first);
            if (form == VertexForm::Other)
                writeVertexRecord<VertexForm::Other>(vertexRecord(v), in, firstNode);
            else if (form == VertexForm::Base)
                writeVertexRecord<VertexForm::Base>(vertexRecord(v), in, firstNode);
            else if (form == VertexForm::BaseAndNormal)
                writeVertexRecord<VertexForm::BaseAndNormal>(vertexRecord(v), in, firstNode);
            else
                writeVertexRecord<VertexForm::BaseAndBlankNormal>(vertexRecord(v), in, firstNode);
        }
    }

    // The in-memory vertex record forms written in whole words: the base alone (point and
    // first node), or the base and a normal taken from the file or left blank (to be
    // computed after the load). Any other form is cleared and then filled.
    VertexForm vertexForm() const {
        const uint8_t length = memory_->vertexLength;
        if (length == kMemVertexBase) return VertexForm::Base;
        if (length != kMemVertexBase + 16 || memory_->vertexNormalOffset != kMemVertexBase) return VertexForm::Other;
        return file_->vertexNormalOffset ? VertexForm::BaseAndNormal : VertexForm::BaseAndBlankNormal;
    }

    // One vertex record of the form, written whole (unused bytes zero) from the file's record.
    template <VertexForm Form>
    __attribute__((always_inline)) void writeVertexRecord(char* out, const unsigned char* in, Node* firstNode) const {
        if (Form == VertexForm::Other) {
            writeOtherVertexRecord(out, in, firstNode);
            return;
        }
        writeVertexWords<Form>(out, in, firstNode, file_->vertexNormalOffset);
    }
    // The same for the forms written in whole words, the file's normal at normalOffset.
    template <VertexForm Form>
    __attribute__((always_inline)) static void writeVertexWords(char* out, const unsigned char* in, Node* firstNode,
                                                                uint32_t normalOffset) {
        auto pair = [](const unsigned char* at) -> uint64_t {
            return static_cast<uint64_t>(bigEndianWord(at)) | static_cast<uint64_t>(bigEndianWord(at + 4)) << 32;
        };
        const uint64_t point[2] = {pair(in), bigEndianWord(in + 8)};
        std::memcpy(out, point, sizeof point);
        VrtxSetFirstNode(out, firstNode);
        if (Form == VertexForm::Base) return;
        uint64_t normal[2] = {0, 0};
        if (Form == VertexForm::BaseAndNormal) {
            normal[0] = pair(in + normalOffset);
            normal[1] = bigEndianWord(in + normalOffset + 8);
        }
        std::memcpy(out + kMemVertexBase, normal, sizeof normal);
    }
    void writeOtherVertexRecord(char* out, const unsigned char* in, Node* firstNode) const {
        clear(out, memory_->vertexLength);
        float* point = VrtxPoint(out);
        for (int i = 0; i < 3; ++i) point[i] = wordToFloat(bigEndianWord(in + 4 * i));
        VrtxSetFirstNode(out, firstNode);
        if (memory_->vertexNormalOffset && file_->vertexNormalOffset)
            for (int i = 0; i < 3; ++i) {
                const float value = wordToFloat(bigEndianWord(in + file_->vertexNormalOffset + 4 * i));
                std::memcpy(out + memory_->vertexNormalOffset + 4 * i, &value, sizeof value);
            }
    }

    // Zeroes a record whose length is a multiple of 8.
    static void clear(char* record, size_t length) {
        for (size_t i = 0; i < length; i += 8) std::memset(record + i, 0, 8);
    }
    uint32_t corners(uint32_t p) const {
        const unsigned char* record = part_ + static_cast<size_t>(p) * file_->polyLength;
        return (static_cast<uint32_t>(record[2]) << 8) | record[3];
    }
    uint32_t word(uint32_t g) const { return bigEndianWord(words_ + static_cast<size_t>(g) * 4); }
    Vrtx* array() const { return &surface_->vertices; }
    char* vertexRecord(uint32_t v) const { return array()->data + static_cast<size_t>(v) * memory_->vertexLength; }
    // Node g of the block. Polygons of one size put it at a fixed stride: node g lies after
    // the records of its polygon and those before it, and after g nodes; the polygon number
    // g / corners comes from a multiplication (exact below 2^24 nodes and up to 255 corners).
    Node* nodeAt(uint32_t g) const {
        if (!uniformCorners_) return reinterpret_cast<Node*>(block_ + nodeOffset_[g]);
        const uint64_t p = (static_cast<uint64_t>(g) * reciprocal_) >> 40;
        return reinterpret_cast<Node*>(block_ + (p + 1) * memory_->polyLength + static_cast<size_t>(g) * sizeof(Node));
    }

    Surf* surface_;
    const Container* container_;
    const SurfLayout* file_;
    const SurfLayout* memory_;
    const unsigned char* part_;
    uint32_t partBytes_;
    uint32_t polygons_, nodes_, vertices_;
    const char* name_;
    const unsigned char* words_ = nullptr;
    const unsigned char* codes_ = nullptr;
    uint64_t memoryBytes_ = 0;
    uint32_t uniformCorners_ = 0;
    uint64_t reciprocal_ = 0;
    std::unique_ptr<uint32_t[]> owner_;
    uint8_t* edges_ = nullptr;  // ownEdges_, or the caller's kept array when decoding in parts
    std::unique_ptr<uint8_t[]> ownEdges_;
    std::unique_ptr<size_t[]> nodeOffset_;
    std::vector<EdgeMark> marks_;  // where every kNodesPerEdgeMark-th node begins in the edge codes
    char* block_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------------------

Face* FaceRd(Face* model, Container* container, long offset) {
    bool created = model == nullptr;
    model = FaceCreate(model, nullptr, 1);
    uint32_t version = 0;
    bool read = offset > 0 ? seekTo(container, offset) && readItems(container, &version, 1, 4)
                           : readItems(container, &version, 1, 4);
    Face* result = nullptr;
    if (!read) {
        refuseTruncated(container, "the version word");
    } else {
        model->version = static_cast<int32_t>(version);
        if (version == 1)
            result = FaceRdV1(container, model);
        else if (version == 2 || version == 4)
            result = FaceRdV2(container, model);
        else
            refuse("Unable to read faces file. Version unsupported.");
    }
    if (result) return result;
    if (created)
        FaceDelete(model, 1);
    else
        FaceFree(model, 1);
    return nullptr;
}

Face* FaceRdV1(Container* container, Face* model) {
    uint32_t flags;
    double extents[6], unusedDoubles[12];
    uint32_t unusedWords[3];
    int32_t lattice[3];
    uint32_t strings[2];
    uint32_t unusedTen[10];
    uint32_t table[2];
    if (!readItems(container, &flags, 1, 4) || !readItems(container, extents, 6, 8) ||
        !readItems(container, unusedDoubles, 12, 8) || !readItems(container, unusedWords, 3, 4) ||
        !readItems(container, lattice, 3, 4) || !readItems(container, strings, 2, 4) ||
        !readItems(container, unusedTen, 10, 4) || !readItems(container, table, 2, 4)) {
        refuseTruncated(container, "the header");
        return nullptr;
    }
    if (takeLatticeAndNames(container, model, lattice, strings)) return nullptr;
    mapHeaderFlags(model, flags);
    SpaceSetBox(&model->space, extents[0], extents[3], extents[1], extents[4], extents[2], extents[5], false);
    SpaceCheckProjection(&model->space, "unknown faces file", nullptr, false);
    FaceCalMatrix(model);
    model->up[0] = model->up[1] = 0.0f;
    model->up[2] = 1.0f;
    return finishModel(container, model, strings[0], strings[1], table[0]);
}

Face* FaceRdV2(Container* container, Face* model) {
    uint32_t flags;
    float up[3];
    int32_t lattice[3];
    uint32_t strings[2];
    uint32_t table[2];
    if (!readItems(container, &flags, 1, 4) || !readItems(container, up, 3, 4) || !readItems(container, lattice, 3, 4) ||
        !readItems(container, strings, 2, 4) || !readItems(container, table, 2, 4)) {
        refuseTruncated(container, "the header");
        return nullptr;
    }
    if (takeLatticeAndNames(container, model, lattice, strings)) return nullptr;
    int kind = 0;
    int status = SpaceRd(&model->space, container->file, &kind);
    if (status == kSpaceRdTruncated) {
        refuseTruncated(container, "the Space block");
        return nullptr;
    }
    if (status != kSpaceRdOk) {
        refuse("Faces file %s: the Space block (kind %d) cannot be read", fileName(container), kind);
        return nullptr;
    }
    if (kind == 2) model->version = 4;
    SpaceCheckProjection(&model->space, "unknown faces file", nullptr, false);
    FaceCalMatrix(model);
    mapHeaderFlags(model, flags);
    float length = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (model->version >= 4 && std::fabs(length - 1.0f) < 0.0001f) {
        std::memcpy(model->up, up, sizeof up);
    } else {
        model->up[0] = model->up[1] = 0.0f;
        model->up[2] = 1.0f;
    }
    return finishModel(container, model, strings[0], strings[1], table[0]);
}

Face* FaceRdFile(const char* path, Container** containerOut) {
    *containerOut = nullptr;
    Container* container = ContainerOpen(nullptr, path, "rb", kFacesMagic);
    if (!container) return nullptr;
    Face* model = FaceRd(nullptr, container, -1);
    if (!model) {
        ContainerClose(container);
        return nullptr;
    }
    *containerOut = container;
    return model;
}

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

int VolTypesRd(long offset, Container* container, Face* model) {
    if (!seekTo(container, offset)) return refuse("Faces file %s: the volume types lie beyond the end of the file",
                                                  fileName(container));
    uint32_t slots;
    if (!readItems(container, &slots, 1, 4)) return refuseTruncated(container, "the volume types");
    if (slots > static_cast<uint32_t>(kVolSlotCount))
        return refuse("Faces file %s: %u volume types declared (at most 3)", fileName(container), slots);
    for (uint32_t t = 0; t < slots; ++t) {
        uint32_t head[2];
        if (!readItems(container, head, 2, 4)) return refuseTruncated(container, "the volume types");
        uint32_t count = head[0], size = head[1];
        if (size != 0 && size != 1 && size != 2 && size != 4 && size != 8)
            return refuse("Faces file %s: volume type %u has element size %u (0, 1, 2, 4 or 8)", fileName(container), t,
                          size);
        if (!fitsHere(container, static_cast<uint64_t>(count) * (4 + size)))
            return refuse("Faces file %s: the %u entries of volume type %u do not fit the file", fileName(container), count, t);
        std::vector<uint32_t> names(count);
        if (!readItems(container, names.data(), count, 4)) return refuseTruncated(container, "the volume types");
        for (uint32_t j = 0; j < count; ++j)
            if (checkString(container, names[j], "a volume-type entry name")) return kStatusError;
        std::vector<char> data(static_cast<size_t>(count) * size);
        if (size > 0 && !readItems(container, data.data(), count, size)) return refuseTruncated(container, "the volume types");
        FaceSetVolTypes(model, static_cast<int>(t), count, nullptr, size > 0 ? data.data() : nullptr, static_cast<int>(size));
        VolTypeSlot* slot = &model->slots[t];
        for (uint32_t j = 0; j < count; ++j) slot->names[j] = ContainerStringDup(container, static_cast<int>(names[j]));
        slot->owner = model;
    }
    return 0;
}

int VolTableRd(Face* model, Container* container, long offset) { return readVolumeTable(model, container, offset, false); }

int VolTableRdScrambled(Face* model, Container* container, long offset) {
    return readVolumeTable(model, container, offset, true);
}

int SurfStartRd(Container* container) {
    Surf* table = nullptr;
    int count = 0;
    if (readDirectory(container, &table, &count)) return kStatusError;
    SurfSetTable(table, count);
    return 0;
}

Surf* SurfGet(int n) { return n >= 0 && n < gSurfCount ? &gSurfTable[n] : nullptr; }

int SurfGetCount() { return gSurfCount; }

void SurfSetTable(Surf* table, int count) {
    gSurfTable = table;
    gSurfCount = table ? count : 0;
}

void SurfForgetTable(const Surf* table) {
    if (table && table == gSurfTable) SurfSetTable(nullptr, 0);
}

// ---------------------------------------------------------------------------------------
// Lazy surface data
// ---------------------------------------------------------------------------------------

namespace {

// What surface loads keep from one surface to the next: the buffer a surface's data is
// read into (still in the caches when it is used again, where a new block each time costs
// a copy into cold memory) and the decoding's scratch.
struct KeptLoads {
    std::mutex mutex;  // one load at a time uses them; another one meanwhile reads as a stream
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    PartsScratch scratch;
};

KeptLoads& keptLoads() {
    static KeptLoads* loads = new KeptLoads;  // kept for the life of the program
    return *loads;
}

// A buffer of more than this is made for its surface alone and freed after it.
constexpr size_t kKeptBufferBytes = size_t{64} << 20;

// The bytes the kept buffer and scratch hold, the caller holding loads.mutex.
size_t keptBytes(const KeptLoads& loads) {
    size_t bytes = loads.capacity + loads.scratch.reachedOnce.capacity() * sizeof(uint64_t) + loads.scratch.edgeCapacity;
    for (const std::vector<uint64_t>& slotBits : loads.scratch.bits) bytes += slotBits.capacity() * sizeof(uint64_t);
    return bytes;
}

// The steps after the layout: the cell list's check (handedOut is the number of polygons
// its cells hand out) and the normals the file lacks. 0, or 1280 with the surface unloaded.
int finishSurface(Container* container, Surf* surface, int64_t handedOut) {
    // The cells hand out the surface's polygons in order: never more than there are.
    if (handedOut > surface->polygonCount) {
        SurfUnload(surface);
        return refuse("Faces file %s: the cell list of surface \"%s\" holds %lld polygons, but the surface has %d",
                      fileName(container), surface->name ? surface->name : "", static_cast<long long>(handedOut),
                      surface->polygonCount);
    }
    const uint16_t memoryFlags = surface->vertices.layout.flags;
    const uint16_t fileFlags = surface->fileLayout.flags;
    if ((memoryFlags & kSurfVertexNormal) && !(fileFlags & kSurfVertexNormal)) SurfCalNormals(surface);
    if ((memoryFlags & kSurfPolyNormal) && !(fileFlags & kSurfPolyNormal)) SurfCalPolyNormals(surface);
    return 0;
}

// The kept buffer made to hold bytes (a larger one than kKeptBufferBytes is made for this
// surface alone, in own); its contents are not kept when it grows.
unsigned char* keptBuffer(KeptLoads& loads, size_t bytes, std::unique_ptr<unsigned char, void (*)(void*)>& own) {
    if (bytes <= loads.capacity) return loads.buffer;
    if (bytes > kKeptBufferBytes) {
        own.reset(static_cast<unsigned char*>(MemAlloc(bytes)));
        return own.get();
    }
    MemFreeIf(loads.buffer);
    loads.capacity = std::min(kKeptBufferBytes, std::max(bytes, loads.capacity * 2));
    loads.buffer = static_cast<unsigned char*>(MemAlloc(loads.capacity));
    return loads.buffer;
}

// A small block read with its first word at once is asked for at its longest when written
// tight, but never more than this.
constexpr uint64_t kLongestGuess = uint64_t{1} << 20;

// Loads a surface through the kept buffer, the caller holding loads.mutex: the block's
// first word (the bytes of its polygon part) is read, then its parts, vertices and cell
// list, all with pread (the stream's position and buffer are left as they are), and they are
// decoded there, in parts with the helper threads for a large surface. A small block is read
// with its first word in one read, as long as its polygon part is written tight (records,
// node words, edge codes at two bytes a node at most, padding to a word); a longer one is
// read again whole. False when the file could not be read so (nothing is loaded: the caller
// reads the block as a stream, which reports why); otherwise true with the load's status in
// status, every check and report as the stream's.
bool loadFromKeptBuffer(KeptLoads& loads, Surf* surface, uint64_t vertexBytes, uint64_t cellBytes, int* status) {
    Container* container = surface->container;
    const uint64_t start = surface->dataOffset;  // the caller checked that its first word fits
    const uint64_t offset = start + 4;
    const bool inParts = static_cast<uint32_t>(surface->nodeCount) >= kSurfNodesInParts && PartPoolSlots() > 1;
    std::unique_ptr<unsigned char, void (*)(void*)> own(nullptr, MemFreeIf);

    // The first word, alone or with a small block's guess.
    uint64_t asked = 4;
    if (!inParts) {
        const uint64_t tight = static_cast<uint64_t>(surface->polygonCount) * surface->fileLayout.polyLength +
                               static_cast<uint64_t>(surface->nodeCount) * 6 + 3 + vertexBytes + cellBytes;
        if (tight <= kLongestGuess) asked = std::min<uint64_t>(4 + tight, container->fileSize - start);
    }
    unsigned char head[4];
    unsigned char* first = asked > 4 ? keptBuffer(loads, static_cast<size_t>(asked), own) : head;
    if (!platformReadAt(container->file, start, first, static_cast<size_t>(asked))) return false;
    const uint32_t partBytes = bigEndianWord(first);
    if (!fits(container, offset, partBytes + vertexBytes + cellBytes)) {
        *status = refuseTruncated(container, "a surface data block");
        return true;
    }
    const size_t bytes = static_cast<size_t>(partBytes + vertexBytes + cellBytes);

    // The block itself: a large one at the buffer's start, a small one after its first word.
    unsigned char* block;
    if (asked > 4 && 4 + bytes <= asked) {
        block = first + 4;
    } else if (inParts) {
        block = keptBuffer(loads, bytes, own);  // read by the decoding in parts
    } else {
        first = keptBuffer(loads, 4 + bytes, own);
        block = first + 4;
        if (!platformReadAt(container->file, offset, block, bytes)) return false;
    }

    CellsInParts cells;
    if (surface->cellWordCount > 0) {
        cells.in = block + partBytes + vertexBytes;
        cells.out = static_cast<int32_t*>(MemAlloc(static_cast<size_t>(cellBytes)));
        cells.count = static_cast<uint32_t>(surface->cellWordCount);
    }
    SurfaceDecoder decoder(surface, block, partBytes);
    BlockSource source{container->file, offset, block, bytes};
    if (inParts ? decoder.decodeInParts(loads.scratch, cells.out ? &cells : nullptr, source) : decoder.decode()) {
        MemFreeIf(cells.out);
        if (source.failed) return false;
        *status = kStatusError;
        return true;
    }
    if (cells.out && !cells.done) cells.handedOut = convertCells(cells.in, cells.out, cells.count);
    surface->cells = cells.out;
    *status = finishSurface(container, surface, cells.handedOut);
    return true;
}

int loadSurface(Face*, Surf* surface, Vol*) {
    SurfUnload(surface);
    Container* container = surface->container;
    if (!container || !container->file) return refuse("Faces file: surface \"%s\" has no open file", surface->name ? surface->name : "");
    const SurfLayout* file = &surface->fileLayout;
    const uint64_t vertexBytes = static_cast<uint64_t>(surface->vertices.count) * file->vertexLength;
    const uint64_t cellBytes = static_cast<uint64_t>(surface->cellWordCount) * 4;
    if (!fits(container, surface->dataOffset, 4)) return refuseTruncated(container, "a surface data block");

    // Through the kept buffer, unless another thread's load holds it.
    if (gReadInParts.load(std::memory_order_relaxed)) {
        KeptLoads& loads = keptLoads();
        std::unique_lock<std::mutex> lease(loads.mutex, std::try_to_lock);
        int status = 0;
        if (lease.owns_lock() && loadFromKeptBuffer(loads, surface, vertexBytes, cellBytes, &status)) return status;
    }

    // As a stream: the block's first word, then one read of the polygon and vertex parts
    // (the buffer is not cleared first: it is filled completely or the load fails), then
    // the cell list.
    uint32_t partBytes = 0;
    if (!seekTo(container, static_cast<long>(surface->dataOffset)) || !readItems(container, &partBytes, 1, 4))
        return refuseTruncated(container, "a surface data block");
    if (!fits(container, static_cast<uint64_t>(surface->dataOffset) + 4, partBytes + vertexBytes + cellBytes))
        return refuseTruncated(container, "a surface data block");
    struct RawBuffer {
        unsigned char* bytes;
        size_t length;
        explicit RawBuffer(size_t n) : bytes(static_cast<unsigned char*>(MemAlloc(n ? n : 1))), length(n) {}
        ~RawBuffer() { MemFree(bytes); }
        unsigned char* data() { return bytes; }
        size_t size() const { return length; }
    } buffer(static_cast<size_t>(partBytes + vertexBytes));
    if (buffer.size() > 0 && FileRd(container->file, buffer.data(), buffer.size(), 1) == 0)
        return refuseTruncated(container, "a surface data block");

    if (SurfaceDecoder(surface, buffer.data(), partBytes).decode()) return kStatusError;

    int64_t handedOut = 0;
    if (surface->cellWordCount > 0) {
        surface->cells = static_cast<int32_t*>(MemAlloc(static_cast<size_t>(cellBytes)));
        if (!BinRd32Chunked(static_cast<size_t>(surface->cellWordCount), surface->cells, container->file)) {
            SurfUnload(surface);
            return refuseTruncated(container, "a surface cell list");
        }
        for (int32_t c = 0; c < surface->cellWordCount; ++c)
            if (surface->cells[c] > 0) handedOut += surface->cells[c];
    }
    return finishSurface(container, surface, handedOut);
}

}  // namespace

long SurfLoadFailuresSaid() { return gLoadFailuresSaid; }
const std::string& SurfLastLoadFailure() { return gLastLoadFailure; }

int SurfRd(Face* model, Surf* surface, Vol* tree) {
    const bool said = (surface->state & kSurfStateLoadFailureSaid) != 0;
    gReportsQuiet.store(said, std::memory_order_relaxed);
    const int status = loadSurface(model, surface, tree);
    gReportsQuiet.store(false, std::memory_order_relaxed);
    if (status != 0 && !said) {
        surface->state |= kSurfStateLoadFailureSaid;
        ++gLoadFailuresSaid;
        const char* text = getMessageText();
        gLastLoadFailure = text != nullptr ? text : "";
    }
    return status;
}

bool SurfReadInParts(bool inParts) { return gReadInParts.exchange(inParts); }

void SurfTrimKeptLoads() {
    KeptLoads& loads = keptLoads();
    std::unique_lock<std::mutex> lease(loads.mutex, std::try_to_lock);
    if (!lease.owns_lock() || keptBytes(loads) <= kSurfKeptLoadBytesAfterPass) return;
    MemFreeIf(loads.buffer);
    loads.buffer = nullptr;
    loads.capacity = 0;
    loads.scratch = PartsScratch();
}

size_t SurfKeptLoadBytes() {
    KeptLoads& loads = keptLoads();
    std::lock_guard<std::mutex> lease(loads.mutex);
    return keptBytes(loads);
}

void SurfUnload(Surf* surface) {
    if (surface->state & kSurfStateSwapped) SurfUnswapSides(surface);
    surface->state &= ~(kSurfStateFlipped | kSurfStateParity);
    surface->clipStamp = 0;
    Vrtx* array = &surface->vertices;
    if (array->data) MemFree(array->data);
    array->data = nullptr;
    array->capacity = 0;
    MemFreeIf(surface->polygons);
    surface->polygons = nullptr;
    MemFreeIf(surface->cells);
    surface->cells = nullptr;
}

void SurfRelease(Surf* surface) {
    if (!SurfIsLoaded(surface)) return;
    int uses = SurfUseCount(surface);
    if (uses > 0) {
        SurfSetUseCount(surface, uses - 1);
        surface->state &= ~(kSurfStateDrawnSecond | kSurfStateDrawnFirst);
    } else {
        SurfUnload(surface);
    }
}
