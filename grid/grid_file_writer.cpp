// Writer of binary grid files, and Grid3d::write.
#include "grid/grid_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/data_header.h"
#include "data/grid_file.h"
#include "data/replacing_file.h"
#include "data/space_block.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "grid/grid3d.h"
#include "grid/messages.h"
#include "grid/xform_grids.h"

// ---- Items in the version's form ------------------------------------------------------

namespace {

// Turns a grid header and its float node values into one tagged binary stream, and builds such a
// header from a Grid3d. Grid3d::write fills a DataHeader and hands it to writeGridFile, which
// checks that the body can be laid out before the first byte goes out, then writes header, body,
// polygons and history lines in that order. Each part puts its own ItemWriter on the shared FILE;
// that writer emits tag, length and items in the version's form and drops its output after its
// first failure. The body has to match the counts and data order the header has just declared.
constexpr size_t kPieceValues = 16000000;  // values per write call
// With 4-byte items a full piece needs a 4 MiB buffer, with 8-byte items one of 8 MiB.
constexpr size_t kSwapValues = 1 << 20;    // items byte-swapped per write call (few calls)

constexpr bool hostIsBigEndian() { return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; }

// The first word, tags, lengths and item swapping all depend on this one test, so they change form
// together between version 75 and version 76.
bool isOldForm(int version) { return version <= 75; }

// The messages print the name with %s, which must not receive a null pointer, and path may be null
// when the caller has only a stream.
const char* nameOf(const char* path) { return path != nullptr ? path : "(stream)"; }

// Writes the items of one file in the form of its version and remembers the first failure.
class ItemWriter {
public:
    // On a little-endian host the comparison gives true for version 75 and false for version 76,
    // so there only the old form goes through the swap buffer.
    ItemWriter(FILE* file, int version, const char* path)
        : file_(file), version_(version), swap_(isOldForm(version) != hostIsBigEndian()), path_(path) {}

    bool ok() const { return ok_; }
    int result() const { return ok_ ? 1 : 0; }

    // writeGridTag reports nothing itself, so the stream's error flag is tested right after it.
    // Once ok_ is false the call does nothing, which lets callers chain tokens and look at the
    // result once at the end.
    void tag(int32_t id) {
        if (!ok_) return;
        writeGridTag(file_, id, version_);
        check();
    }
    void length(int64_t bytes) {
        if (!ok_) return;
        // An old length field has 32 bits and is held to the signed range. 536870911 floats make
        // 2147483644 bytes and pass; one float more makes 2147483648 and is refused, where
        // writeGridLength would have cut the number without a word.
        if (isOldForm(version_) && (bytes < 0 || bytes > std::numeric_limits<int32_t>::max())) {
            setError(kErrWriteFailed, "Grid file `%s' of version %d cannot hold a section of %lld bytes",
                     nameOf(path_), version_, static_cast<long long>(bytes));
            ok_ = false;
            return;
        }
        writeGridLength(file_, bytes, version_);
        check();
    }
    // Both must come before the items, and the length counts bytes, not items. A caller therefore
    // has to know the full size of a section before it writes any of it.
    void head(int32_t id, int64_t bytes) {
        tag(id);
        length(bytes);
    }
    template <class T>
    void items(const T* values, size_t count) {
        // An empty array leaves its pointer untouched, so a section of length 0 may come with null
        // data.
        if (!ok_ || count == 0) return;
        // Single bytes have no order to reverse, so texts and flags go out as they are in every
        // version.
        if constexpr (sizeof(T) > 1) {
            if (swap_) {
                swappedItems(values, count);
                return;
            }
        }
        // 40000000 floats go out in three calls of 16000000, 16000000 and 8000000. A short write
        // calls fail(), which clears ok_ and so ends the loop.
        for (size_t done = 0; done < count && ok_;) {
            size_t piece = std::min(count - done, kPieceValues);
            if (std::fwrite(values + done, sizeof(T), piece, file_) != piece) fail();
            done += piece;
        }
        // The stream's error flag is sticky, so this also catches an error left by an earlier
        // write to the same FILE.
        check();
    }
    // Swapped through a buffer of the writer's own: the caller's values stay as they are.
    // The buffer is kept from one write to the next (its pages are then in place already)
    // and is large enough that the writes take few calls.
    template <class T>
    void swappedItems(const T* values, size_t count) {
        using Word = typename std::conditional<sizeof(T) == 8, uint64_t,
                                               typename std::conditional<sizeof(T) == 4, uint32_t, uint16_t>::type>::type;
        // Word falls back to 16 bits for any size other than 8 or 4, so this stops a type such as
        // a 12-byte struct from being swapped in wrong units.
        static_assert(sizeof(Word) == sizeof(T), "items of 2, 4 or 8 bytes");
        // Each item type T gets its own buffer, since a static in a member template exists once
        // per instantiation. It grows to the largest piece asked for and keeps that size until the
        // program ends.
        static std::vector<unsigned char> scratch;  // main thread only, as the library is
        size_t size = std::min(count, kSwapValues);
        if (scratch.size() < size * sizeof(Word)) scratch.resize(size * sizeof(Word));
        // 3000000 floats go out as pieces of 1048576, 1048576 and 902848 items.
        for (size_t done = 0; done < count && ok_;) {
            size_t piece = std::min(count - done, size);
            reverseInto<Word>(scratch.data(), reinterpret_cast<const unsigned char*>(values + done), piece);
            if (std::fwrite(scratch.data(), sizeof(T), piece, file_) != piece) fail();
            done += piece;
        }
        check();
    }
    // Copies n items from source into target with the bytes of each reversed.
    template <class Word>
    static void reverseInto(unsigned char* target, const unsigned char* source, size_t n) {
        // The three loops share i, each taking up where the wider one stopped. Of 7 four-byte
        // items the SSE2 loop takes 0 to 3, the pair loop 4 and 5, and the last loop item 6;
        // without SSE2 the pair loop takes 0 to 5.
        size_t i = 0;
        if constexpr (sizeof(Word) == 4) {
#if defined(__SSE2__)
            // Four items at a time: bytes exchanged within 16-bit halves, then the halves.
            for (; i + 4 <= n; i += 4) {
                // The unaligned load and store are needed because neither the caller's values nor
                // the byte buffer promises 16-byte alignment.
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
                // Bytes a b c d of an item become b a d c here, and the two shuffles below turn
                // that into d c b a, one for the lower two items and one for the upper two.
                v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
                v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
                v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i), v);
            }
#endif
            // Two items at a time: reversing 8 bytes and exchanging their halves again
            // reverses each 4-byte item in place.
            for (; i + 2 <= n; i += 2) {
                uint64_t pair;
                std::memcpy(&pair, source + 4 * i, 8);
                // Bytes 0 1 2 3 4 5 6 7 become 7 6 5 4 3 2 1 0, and exchanging the halves gives 3
                // 2 1 0 7 6 5 4: each item reversed, their order kept.
                pair = __builtin_bswap64(pair);
                pair = (pair >> 32) | (pair << 32);
                std::memcpy(target + 4 * i, &pair, 8);
            }
        }
        for (; i < n; ++i) {
            Word item;
            // Copying through memcpy avoids reading floats or doubles through an integer pointer,
            // which the aliasing rules forbid, and works at any alignment.
            std::memcpy(&item, source + sizeof(Word) * i, sizeof(Word));
            item = reversed(item);
            std::memcpy(target + sizeof(Word) * i, &item, sizeof(Word));
        }
    }
    template <class T>
    void item(T value) {
        // The type of the argument sets the number of bytes written, so callers cast to int32_t or
        // int64_t to match the length they announced.
        items(&value, 1);
    }
    void bytes(const void* data, size_t count) { items(static_cast<const unsigned char*>(data), count); }
    // A token of one 32-bit integer.
    void intToken(int32_t id, int32_t value) {
        head(id, 4);
        item(value);
    }
    void doubleToken(int32_t id, double value) {
        head(id, 8);
        item(value);
    }
    void textToken(int32_t id, const std::string& text) {
        // The text goes out without a terminating zero; its length alone marks the end. An empty
        // text still yields a tag and a length of 0, so callers that want no token test for that
        // first.
        head(id, static_cast<int64_t>(text.size()));
        bytes(text.data(), text.size());
    }

    // Records a failed write: "Error writing to `%s': %s" as the last error.
    void fail() {
        // Only the first failure sets the message. Later ones would replace it with a text from an
        // errno that no longer belongs to the cause.
        if (!ok_) return;
        ok_ = false;
        setError(kErrWriteFailed, "Error writing to `%s': %s", nameOf(path_), getErrnoText());
    }

private:
    // Byte reversal written with shifts, so that the compiler can vectorise the loops.
    static uint16_t reversed(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
    static uint32_t reversed(uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    static uint64_t reversed(uint64_t v) {
        // The low half is reversed and moved to the top, the high half reversed and put below, so
        // 0x0102030405060708 becomes 0x0807060504030201.
        return (static_cast<uint64_t>(reversed(static_cast<uint32_t>(v))) << 32) | reversed(static_cast<uint32_t>(v >> 32));
    }
    void check() {
        if (ok_ && std::ferror(file_)) fail();
    }

    FILE* file_;
    int version_;
    bool swap_;
    const char* path_;
    bool ok_ = true;
};

// The text of a related file's name as it is written: relative to the output's directory
// when it lies in that directory, else whole.
std::string relativeName(const std::string& text, const char* outputPath) {
    // With output /a/b/out.3grd the text /a/b/fault.dat becomes fault.dat, while /a/c/fault.dat
    // stays whole. The directories are compared as plain text, so two spellings of one directory
    // count as different, and a name without a slash on either side is returned unchanged.
    if (outputPath == nullptr) return text;
    std::string output = outputPath;
    size_t outputSlash = output.rfind('/');
    size_t slash = text.rfind('/');
    if (outputSlash == std::string::npos || slash == std::string::npos) return text;
    if (text.compare(0, slash, output, 0, outputSlash) == 0 && slash == outputSlash) return text.substr(slash + 1);
    return text;
}

// Stored counts: border nodes added, one layer for a 2-D grid.
void storedCounts(const DataHeader& header, int64_t* nx, int64_t* ny, int64_t* nz) {
    // The caller must have checked header.grid. A bordered 3-D grid of 100 x 50 x 20 is stored as
    // 102 x 52 x 22; a 2-D one of 100 x 50 as 102 x 52 x 1, whatever its nz says.
    const GridInfo& grid = *header.grid;
    int64_t border = (grid.flags & kGridBorderFlag) ? 2 : 0;
    *nx = grid.nx + border;
    *ny = grid.ny + border;
    *nz = header.type == 1 ? 1 : grid.nz + border;
}

// True means the product fits; the builtin reports overflow, hence the negation.
bool multiply(int64_t a, int64_t b, int64_t* out) { return !__builtin_mul_overflow(a, b, out); }

// The body section's length in bytes; -1 when it overflows or the bricks are unusable.
int64_t bodyLength(const DataHeader& header) {
    int64_t nodes = storedNodeCount(header);
    // storedNodeCount gives 0 for a missing grid record, so header.grid can be dereferenced below
    // this test.
    if (nodes <= 0) return -1;
    if (header.grid->dataOrder != kGridOrderBricks) return expectedBodyLength(kTokRealBody, nodes, 0);
    int64_t nx, ny, nz;
    storedCounts(header, &nx, &ny, &nz);
    BrickLayout layout;
    // The layout has to use the stored counts with the border, since the brick writer walks those
    // same counts.
    if (!computeBrickLayout(nx, ny, nz, header.grid->brickSize, &layout)) return -1;
    return expectedBodyLength(kTokBrickRealBody, nodes, layout.count());
}

}  // namespace

void writeGridTag(FILE* file, int32_t tag, int version) {
    // A length or tag of 300 is stored as the bytes 00 00 01 2C in the old form.
    if (isOldForm(version) && !hostIsBigEndian()) tag = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(tag)));
    std::fwrite(&tag, 4, 1, file);
}

void writeGridLength(FILE* file, int64_t length, int version) {
    if (isOldForm(version)) {
        // The low 32 bits, big-endian.
        uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(length) & 0xFFFFFFFFu);
        if (!hostIsBigEndian()) low = __builtin_bswap32(low);
        std::fwrite(&low, 4, 1, file);
        return;
    }
    // The current form takes all 8 bytes as they lie in memory, so 300 on a little-endian host is
    // 2C 01 followed by six zero bytes.
    std::fwrite(&length, 8, 1, file);
}

int64_t storedNodeCount(const DataHeader& header) {
    if (!header.grid) return 0;
    int64_t nx, ny, nz, layer, nodes;
    storedCounts(header, &nx, &ny, &nz);
    // Counts below 1 and products beyond 64 bits both end as 0, which the body writers and
    // bodyLength treat as nothing that can be written.
    if (nx < 1 || ny < 1 || nz < 1 || !multiply(nx, ny, &layer) || !multiply(layer, nz, &nodes)) return 0;
    return nodes;
}

int64_t countFileNulls(const DataHeader& header, const float* values) {
    if (values == nullptr) return 0;
    int64_t nodes = storedNodeCount(header);
    int64_t count = 0;
    // values must hold every stored node, border included, because the loop runs to the stored
    // count and not to nx * ny * nz.
    for (int64_t i = 0; i < nodes; ++i) count += isNullValue(values[i]) ? 1 : 0;
    return count;
}

// ---- Header ---------------------------------------------------------------------------

int writeGridHeader(FILE* file, DataHeader& header, const float* values, const char* path) {
    clearErrors();
    if (file == nullptr || !header.grid) {
        setError(kErrInternal, "No grid header to write to `%s'", nameOf(path));
        return 0;
    }
    // The header is changed here and again when the null count is filled in, which is why it is
    // not passed as const.
    splitGridParams(&header);
    GridInfo& grid = *header.grid;
    const int version = header.version;
    const bool is2d = header.type == 1;
    const bool is3d = header.type == 6;
    ItemWriter out(file, version, path);

    // The first word: the grid's kind in the version's form, as bytes.
    const char* word = isOldForm(version) ? (is2d ? "----" : "====")
                       : hostIsBigEndian() ? (is2d ? "-v-v" : "=v=v")
                                           : (is2d ? "v-v-" : "v=v=");
    // Written as bytes, the word is never swapped; its byte order is already chosen in the text
    // above.
    out.bytes(word, 4);

    // A negative count means nobody has counted yet. The result stays in the caller's header, so a
    // second write of that header reuses it; without values it becomes 0. The clamp keeps a count
    // beyond the int range from wrapping.
    if (grid.nullCount < 0) {
        int64_t nulls = values != nullptr ? countFileNulls(header, values) : 0;
        grid.nullCount = static_cast<int>(std::min<int64_t>(nulls, std::numeric_limits<int>::max()));
    }
    out.intToken(kTokVersion, version);
    if (!header.description.empty()) out.textToken(kTokDescription, header.description);

    bool older = version <= 7;
    // The call without a stream supplies the size, because the length stands in front of the block
    // in the file. Both calls must use the same variant, old up to version 7.
    int spaceBytes = older ? SpaceWrOld(&header.space, nullptr) : SpaceWr(&header.space, nullptr);
    out.head(kTokSpace, spaceBytes);
    if (out.ok()) {
        // The Space block keeps its own (big-endian) form in every version.
        int written = older ? SpaceWrOld(&header.space, file) : SpaceWr(&header.space, file);
        // A block shorter or longer than the announced length would shift all later tokens, so a
        // differing size counts as a failed write even when the stream shows no error.
        if (written != spaceBytes || std::ferror(file)) out.fail();
    }

    int64_t nx, ny, nz;
    storedCounts(header, &nx, &ny, &nz);
    // The counts written include the border nodes, matching the body rather than the nx and ny of
    // the header record.
    out.intToken(kTokNx, static_cast<int32_t>(nx));
    out.intToken(kTokNy, static_cast<int32_t>(ny));
    if (is3d) out.intToken(kTokNz, static_cast<int32_t>(nz));
    if (!grid.relatedPath.empty()) out.textToken(kTokRelatedPath, relativeName(grid.relatedPath, path));
    if (!grid.valueName.empty()) out.textToken(kTokValueName, grid.valueName);
    if (is2d) {
        if (!grid.faultPath.empty()) out.textToken(kTokFaultPath, relativeName(grid.faultPath, path));
        if (!grid.secondPolygonPath.empty()) {
            out.textToken(kTokSecondPolygonPath, relativeName(grid.secondPolygonPath, path));
        }
    }
    out.intToken(kTokGridKind, grid.gridKind);
    if (grid.parameters) {
        const GridParameters& parameters = *grid.parameters;
        out.intToken(kTokParamKind, parameters.kind);
        out.head(kTokParamValues, 8 * static_cast<int64_t>(parameters.values.size()));
        out.items(parameters.values.data(), parameters.values.size());
        // The origin always has 2 numbers for a 2-D grid and 3 otherwise. A shorter list is filled
        // with zeros and a longer one cut, so the length is 16 or 24 bytes whatever the header
        // holds.
        size_t originCount = is2d ? 2 : 3;
        std::vector<double> origin(originCount, 0.0);
        std::copy_n(parameters.origin.begin(), std::min(originCount, parameters.origin.size()), origin.begin());
        out.head(kTokParamOrigin, 8 * static_cast<int64_t>(originCount));
        out.items(origin.data(), origin.size());
    }
    out.intToken(kTokValueUnits, grid.valueUnits);
    if (is3d && grid.grid3d) {
        const Grid3dRecord& record = *grid.grid3d;
        if (!record.paths[0].empty()) out.textToken(kTok3dPath1, relativeName(record.paths[0], path));
        // The number belongs to the path and is left out with it; the same holds for the third
        // path and the conformal top and bottom.
        if (!record.paths[1].empty()) {
            out.textToken(kTok3dPath2, relativeName(record.paths[1], path));
            out.doubleToken(kTok3dNumber2, record.pathNumber42);
        }
        if (!record.paths[2].empty()) {
            out.textToken(kTok3dPath3, relativeName(record.paths[2], path));
            out.doubleToken(kTok3dNumber3, record.pathNumber43);
        }
        if (record.hasPair47) {
            out.head(kTok3dPair, 8);
            out.items(record.pair47, 2);
        }
    }
    if (is3d) {
        out.head(kTokPair74, 8);
        out.items(grid.pair74, 2);
    }
    if (is3d && grid.conformal) {
        const ConformalRecord& record = *grid.conformal;
        out.intToken(kTokConformalType, record.type);
        out.doubleToken(kTokConformalReal, record.realParameter);
        if (!record.topPath.empty()) {
            out.textToken(kTokConformalTop, relativeName(record.topPath, path));
            out.doubleToken(kTokConformalTopNumber, record.topNumber);
        }
        if (!record.bottomPath.empty()) {
            out.textToken(kTokConformalBottom, relativeName(record.bottomPath, path));
            out.doubleToken(kTokConformalBottomNumber, record.bottomNumber);
        }
        out.intToken(kTokConformalTopInt, record.topInteger);
        out.intToken(kTokConformalBottomInt, record.bottomInteger);
        // For nx = 4 and ny = 3 the layer has 12 nodes and the cells number 3 * 2 = 6, giving
        // lengths of 48, 48 and 24 bytes. With a single row or column there are no cells, so
        // transform66 has to be empty. Arrays of other sizes are left out without an error.
        uint64_t layer = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
        uint64_t cells = nx > 1 && ny > 1 ? static_cast<uint64_t>(nx - 1) * static_cast<uint64_t>(ny - 1) : 0;
        // The arrays go out only whole: a reader checks each length against the counts.
        if (record.transform64.size() == layer && record.transform65.size() == layer &&
            record.transform66.size() == cells) {
            out.head(kTokTransform66, 4 * static_cast<int64_t>(cells));
            out.items(record.transform66.data(), record.transform66.size());
            out.head(kTokTransform65, 4 * static_cast<int64_t>(layer));
            out.items(record.transform65.data(), record.transform65.size());
            out.head(kTokTransform64, 4 * static_cast<int64_t>(layer));
            out.items(record.transform64.data(), record.transform64.size());
        }
    }
    if (is3d) out.doubleToken(kTokRealFactor, grid.realFactor);
    if (!grid.path63.empty()) out.textToken(kTokPath63, relativeName(grid.path63, path));
    out.intToken(kTokNullCount, grid.nullCount);
    out.head(kTokFlags, 1);
    out.bytes(&grid.flags, 1);
    // The pair goes out only when both numbers are set; one null number drops the other as well.
    if (!isNullValue(grid.pair76[0]) && !isNullValue(grid.pair76[1])) {
        out.head(kTokPair76, 8);
        out.items(grid.pair76, 2);
    }
    out.intToken(kTokDataOrder, grid.dataOrder);
    if (grid.dataOrder == kGridOrderBricks) {
        out.head(kTokBrickSize, 12);
        // The copy to int32_t makes the three sizes exactly the 12 bytes announced.
        int32_t sizes[3] = {grid.brickSize[0], grid.brickSize[1], grid.brickSize[2]};
        out.items(sizes, 3);
    }
    if (!header.date.empty()) out.textToken(kTokDate, header.date);
    // The first integer decides for all five: at 0 the token is left out, even if the others are
    // set.
    if (grid.integers87[0] != 0) {
        out.head(kTokIntegers87, 20);
        out.items(grid.integers87, 5);
    }
    return out.result();
}

// ---- Bodies ---------------------------------------------------------------------------

int writeGridBody(const DataHeader& header, FILE* file, const float* values, const char* path) {
    // Also 0 when the header has no grid record, so such a header ends here with an error.
    int64_t nodes = storedNodeCount(header);
    if (nodes <= 0 || values == nullptr) {
        setError(kErrInternal, "No node values to write to `%s'", nameOf(path));
        return 0;
    }
    ItemWriter out(file, header.version, path);
    // Plain order: the values go out in one run just as they lie in memory, x fastest, with no
    // counts between them.
    out.head(kTokRealBody, 4 * nodes);
    out.items(values, static_cast<size_t>(nodes));
    return out.result();
}

int writeGridBodyBricked(const DataHeader& header, FILE* file, const float* values, const char* path) {
    int64_t nx, ny, nz;
    if (!header.grid || values == nullptr || header.type == 1) {
        setError(kErrInternal, "Only the values of a 3-D grid are written in bricks (`%s')", nameOf(path));
        return 0;
    }
    storedCounts(header, &nx, &ny, &nz);
    const int* size = header.grid->brickSize;
    BrickLayout layout;
    // Computed before anything is written, since the section length precedes the first brick. Each
    // brick adds an 8-byte count to its 4 bytes per node.
    int64_t length = bodyLength(header);
    if (!computeBrickLayout(nx, ny, nz, size, &layout) || length < 0) {
        setError(kErrInternal, "Bricks of %d x %d x %d cannot hold the grid of `%s'", size[0], size[1], size[2],
                 nameOf(path));
        return 0;
    }
    ItemWriter out(file, header.version, path);
    out.head(kTokBrickRealBody, length);
    int64_t bx = size[0], by = size[1], bz = size[2];
    // One buffer of a full brick serves all bricks; the cut ones at the edges fill only its first
    // part.
    std::vector<float> brick(static_cast<size_t>(bx * by * bz));
    for (int64_t kb = 0; kb < layout.kz && out.ok(); ++kb) {
        for (int64_t jb = 0; jb < layout.ky && out.ok(); ++jb) {
            for (int64_t ib = 0; ib < layout.kx && out.ok(); ++ib) {
                // With nx = 10 and bx = 4 the bricks along x start at 0, 4 and 8 and are 4, 4 and
                // 2 nodes wide.
                int64_t i0 = ib * bx, j0 = jb * by, k0 = kb * bz;
                // The last brick along each axis is cut at the grid's edge.
                int64_t wx = std::min(bx, nx - i0), wy = std::min(by, ny - j0), wz = std::min(bz, nz - k0);
                size_t n = 0;
                for (int64_t k = 0; k < wz; ++k) {
                    for (int64_t j = 0; j < wy; ++j) {
                        // The grid lies with x fastest, then y, then z. For nx = 10 and ny = 8 the
                        // node (3, 2, 1) is at 3 + 10 * (2 + 8 * 1) = 103. Inside the brick the
                        // rows are packed by wx, not bx, so a cut brick has no gaps.
                        const float* row = values + (i0 + nx * ((j0 + j) + ny * (k0 + k)));
                        std::copy(row, row + wx, brick.begin() + static_cast<std::ptrdiff_t>(n));
                        n += static_cast<size_t>(wx);
                    }
                }
                // The count is the real number of nodes in this brick, written as 64 bits in every
                // version, and must come before the values.
                out.item(static_cast<int64_t>(n));
                out.items(brick.data(), n);
            }
        }
    }
    return out.result();
}

// ---- Trailer --------------------------------------------------------------------------

int writeGridTrailer(FILE* file, const DataHeader& header, const char* path) {
    // Without a grid record there is nothing to add, which counts as success.
    if (!header.grid) return 1;
    ItemWriter out(file, header.version, path);
    const GridPolygonSet* sets[2] = {&header.grid->firstPolygons, &header.grid->secondPolygons};
    const int32_t tokens[2] = {kTokPolygon1, kTokPolygon2};
    for (int s = 0; s < 2; ++s) {
        for (const GridPolygon& polygon : sets[s]->polygons) {
            // Taking the shorter list keeps both reads inside their vectors. For 5 points the
            // section is 16 * 5 + 4 = 84 bytes: the count, then all x, then all y.
            size_t m = std::min(polygon.x.size(), polygon.y.size());
            out.head(tokens[s], 16 * static_cast<int64_t>(m) + 4);
            out.item(static_cast<int32_t>(m));
            out.items(polygon.x.data(), m);
            out.items(polygon.y.data(), m);
        }
    }
    return out.result();
}

int writeGridComments(FILE* file, const DataHeader& header, const char* path) {
    if (!header.grid) return 1;
    ItemWriter out(file, header.version, path);
    for (const std::string& line : header.grid->history) out.textToken(kTokHistory, line);
    return out.result();
}

// ---- Whole file -----------------------------------------------------------------------

int writeGridFile(FILE* file, DataHeader& header, const float* values, const char* path) {
    clearErrors();
    if (file == nullptr || !header.grid) {
        setError(kErrInternal, "No grid header to write to `%s'", nameOf(path));
        return 0;
    }
    // These checks run before the first byte, so a grid that cannot be laid out or is too large
    // for its version leaves the stream untouched. Without values the body is skipped and its
    // length does not matter.
    if (values != nullptr) {
        int64_t length = bodyLength(header);
        if (length < 0) {
            setError(kErrInternal, "The values of grid `%s' cannot be laid out as its header says", nameOf(path));
            return 0;
        }
        if (isOldForm(header.version) && length > std::numeric_limits<int32_t>::max()) {
            setError(kErrWriteFailed,
                     "Grid `%s' is too large for a version %d file: its values need 64-bit lengths (version 76 or "
                     "later)",
                     nameOf(path), header.version);
            return 0;
        }
    }
    if (writeGridHeader(file, header, values, path) == 0) return 0;
    if (values != nullptr) {
        // The same field was written as the data order token, so the body's form and the header
        // agree.
        int written = header.grid->dataOrder == kGridOrderBricks ? writeGridBodyBricked(header, file, values, path)
                                                                 : writeGridBody(header, file, values, path);
        if (written == 0) return 0;
    }
    if (writeGridTrailer(file, header, path) == 0) return 0;
    if (writeGridComments(file, header, path) == 0) return 0;
    // Bytes still in the stream's buffer can fail only now, for instance on a full disk. The
    // stream stays open; closing it is left to the caller.
    if (std::fflush(file) != 0) {
        setError(kErrWriteFailed, "Error writing to `%s': %s", nameOf(path), getErrnoText());
        return 0;
    }
    return 1;
}

// ---- Grid3d::write --------------------------------------------------------------------

namespace {

// The per-cell flags of a conformal record: for each cell, whether the surface at the
// middle layer bends more along one diagonal than along the other.
std::vector<int32_t> cellFlags(const GeoConform3d& geometry) {
    int32_t nx = geometry.nx, ny = geometry.ny;
    // No cells gives an empty list, the size writeGridHeader expects for transform66 in that case.
    if (nx < 2 || ny < 2) return {};
    std::vector<int32_t> flags(static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1));
    // The middle may fall between two layers: 2.0 for 5 layers, 1.5 for 4.
    double middle = (geometry.nz - 1) / 2.0;
    auto at = [&](int32_t x, int32_t y) {
        const double point[3] = {static_cast<double>(x), static_cast<double>(y), middle};
        return geometry.surfaceValue(point);
    };
    for (int32_t y = ny - 2; y >= 0; --y) {
        for (int32_t x = nx - 2; x >= 0; --x) {
            float a = at(x, y), b = at(x, y + 1), c = at(x + 1, y), d = at(x + 1, y + 1);
            float m = (a + b + c + d) / 4.0f;
            float diagonal = (a + d) / 2.0f - m;
            float other = (b + c) / 2.0f - m;
            flags[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(nx - 1)] =
                std::fabs(diagonal) > std::fabs(other) ? 1 : 0;
        }
    }
    return flags;
}

// The z range the conformal surfaces span, from the lowest base to the highest top layer.
void surfaceZRange(const GeoConform3d& geometry, double* low, double* high) {
    double least = HUGE_VAL, greatest = -HUGE_VAL;
    for (size_t i = 0; i < geometry.baseSurface.size(); ++i) {
        // A column without its own spacing counts as 1.0 per layer, the same value Grid3d::write
        // stores when the spacing list does not match.
        double step = i < geometry.spacingSurface.size() ? geometry.spacingSurface[i] : 1.0;
        double first = geometry.baseSurface[i], last = first + (geometry.nz - 1) * step;
        // Both ends enter both comparisons because a spacing may be negative: base 100, spacing -5
        // and 3 layers span 90 to 100.
        least = std::min({least, first, last});
        greatest = std::max({greatest, first, last});
    }
    *low = least;
    *high = greatest;
}

// The Space frame of a grid: its own frame with z from the range (a conformal grid's range
// from its surfaces when it has none); a grid without frame in index coordinates. A single
// layer gets a z extent of 1, so that a reader finds its z again.
void frameToSpace(const GeoConform3d& grid, Space* space) {
    // Works on a copy, so the caller's frame and range stay as they were.
    GeoConform3d placed(grid);
    placed.frameKind &= ~kFrameZPassed;
    if (!(std::isfinite(placed.range[4]) && std::isfinite(placed.range[5]))) {
        // Without a z range a plain grid's matrix spans z from 0 to 1.
        placed.range[4] = 0.0;
        placed.range[5] = 1.0;
        if (grid.isConformal()) surfaceZRange(grid, &placed.range[4], &placed.range[5]);
    }
    // Index coordinates run from 0 to count - 1: 11 nodes along x give 0 to 10. A conformal grid
    // keeps the z range set above, because its heights come from the surfaces and not from layer
    // numbers.
    if (placed.frameKind == kFrameNone) {
        placed.frameKind = kFrameBox3d;
        placed.range[0] = 0.0;
        placed.range[1] = std::max(grid.nx - 1, 0);
        placed.range[2] = 0.0;
        placed.range[3] = std::max(grid.ny - 1, 0);
        if (!grid.isConformal()) {
            placed.range[4] = 0.0;
            placed.range[5] = std::max(grid.nz - 1, 0);
        }
    }
    // This must follow both range steps, since the index frame gives a single layer the range 0 to
    // 0, which becomes 0 to 1 here.
    if (grid.nz == 1 && std::isfinite(placed.range[4]) && !(placed.range[5] > placed.range[4])) {
        placed.range[5] = placed.range[4] + 1.0;
    }
    placed.toSpace(space);
}

}  // namespace

int Grid3d::write(const Ascii& path) {
    if (!path.hasExtension(".3grd")) return 3;
    if (!values || values->checkNotEmpty(0) != 0) return 3;
    Grid32* floats = dynamic_cast<Grid32*>(values.get());
    // The body writer reads as many floats as the header's counts demand and cannot check the
    // array itself, so the size is settled here.
    if (floats == nullptr || floats->values.size() != nodeCount()) {
        setErrorText("Grid %s holds no float values to write", path.c_str());
        return 3;
    }

    DataHeaderPtr header = newDataHeader();
    header->type = 6;
    header->version = 80;
    header->grid = newGridInfo(6);
    GridInfo& info = *header->grid;
    info.nx = nx;
    info.ny = ny;
    info.nz = nz;
    Space& space = header->space;
    frameToSpace(*this, &space);
    if (isConformal()) {
        ConformalRecord& record = *(info.conformal = std::make_unique<ConformalRecord>());
        record.type = 1;
        record.transform64 = baseSurface;
        // The spacing list must have the length of the base surface, or writeGridHeader would
        // leave out all three arrays; a list of ones stands in for a missing one.
        record.transform65 = spacingSurface.size() == baseSurface.size() ? spacingSurface
                                                                         : std::vector<float>(baseSurface.size(), 1.0f);
        record.transform66 = cellFlags(*this);
        if (XformGridsPrepare(header.get()) != 0) {
            messageStream() << "error in writing op grid file " << path << errorMessage;
            return 3;
        }
    }
    info.relatedPath = values->text1.str();
    // The grid's own projection, kept from its header; the reference only when it has none.
    (projection.type != -1 ? projection : referenceProjection).toHeader(&space);
    space.zDatum = zDatum;
    space.zUnits = zUnit.code != 0 ? zUnit.unitToFileIndex() : -1;
    if (valueUnit.code != 0) info.valueUnits = valueUnit.unitToFileIndex();
    if (!name.empty()) info.valueName = name.str();
    header->date = values->text3.str();
    for (const std::string& line : values->history) appendGridHistory(info, line);
    float least = values->minimum(), greatest = values->maximum();
    // kGridHuge means no extreme was found, and the slot then keeps its initial value.
    if (least != kGridHuge) info.pair76[0] = least;
    if (greatest != kGridHuge) info.pair76[1] = greatest;
    info.gridKind = values->dataType;
    if (extraKind != 0) {
        info.integers87[0] = extraKind;
        for (int i = 0; i < 4; ++i) info.integers87[i + 1] = extra[i];
    }

    ReplacingFile target;
    if (!target.open(path.str())) {
        if (!target.refusedKind().empty()) {
            // A folder, pipe or device at the name is left as it is, and said so.
            setErrorText("%s", target.failureText().c_str());
            messageStream() << "error in writing op grid file " << path << errorMessage;
        } else {
            setErrorText("Cannot create a file beside %s: %s", path.c_str(), getErrnoText());
        }
        return 3;
    }
    // Converts the nulls in the grid's own array, so it waits until the target is open: the
    // returns above leave the values untouched. The count set here also spares the header writer
    // its own pass over the nodes.
    info.nullCount = static_cast<int>(std::min<uint64_t>(values->nullsToFile(), std::numeric_limits<int>::max()));
    bool written = writeGridFile(target.file(), *header, floats->values.data(), path.c_str()) != 0;
    // Memory nulls again, whether the write went well or not.
    if (values->flags & (kGridHasNulls | kGridNullsStale)) values->nullsFromFile();
    // Commit comes only after a complete write, so a failed one does not replace an existing file
    // at path.
    if (written && !target.commit()) {
        setError(kErrWriteFailed, "Error writing to `%s': %s", path.c_str(), getErrnoText());
        written = false;
    }
    if (!written) {
        target.abandon();
        messageStream() << "error in writing op grid file " << path << errorMessage;
        return 3;
    }
    return 0;
}
