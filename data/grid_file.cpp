// Reader of binary grid files: magic, token loop, bodies (plain and bricked), border
// stripping and related-path completion.
#include "data/grid_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/legacy_grid.h"
#include "data/polygon_file.h"
#include "data/space_block.h"
#include "data/strings.h"
#include "data/sv_error.h"
#include "data/units.h"
#include "data/input_file.h"

// ---- Byte order and the token stream --------------------------------------------------

namespace {

// Counts items, not bytes. It also bounds the scratch buffer of readPlainRun, which at 4 bytes an
// item takes at most 64,000,000 bytes.
constexpr size_t kMaxItemsPerRead = 16000000;

// The low address holds 0x01 on a big-endian host and 0x02 on a little-endian one.
bool hostIsBigEndian() {
    const uint16_t probe = 0x0102;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

template <class T>
T swapBytes(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Reverses the bytes of each item in place, so 01 02 03 04 becomes 04 03 02 01. The copies through
// memcpy avoid any demand on alignment or on the type behind data. Sizes other than 2, 4 and 8 are
// left unchanged without notice.
void swapArray(void* data, size_t count, size_t size) {
    unsigned char* p = static_cast<unsigned char*>(data);
    if (size == 2) {
        for (size_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            v = __builtin_bswap16(v);
            std::memcpy(p + 2 * i, &v, 2);
        }
    } else if (size == 4) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p + 4 * i, &v, 4);
        }
    } else if (size == 8) {
        for (size_t i = 0; i < count; ++i) {
            uint64_t v;
            std::memcpy(&v, p + 8 * i, 8);
            v = __builtin_bswap64(v);
            std::memcpy(p + 8 * i, &v, 8);
        }
    }
}

// The token stream of one open grid file: reads items in the file's byte order and knows
// the file's size, so that no length can send a read or an allocation past the file.
class GridStream {
public:
    // Measures the file by seeking to its end and back to where the caller stood. A stream that
    // cannot seek, such as a pipe, keeps size -1, which readGridFile turns into an error.
    GridStream(FILE* file, bool wideLengths, bool reversed) : file_(file), wide_(wideLengths), reversed_(reversed) {
        off_t here = ftello(file);
        if (here >= 0 && fseeko(file, 0, SEEK_END) == 0) {
            size_ = ftello(file);
            fseeko(file, here, SEEK_SET);
        }
    }

    int64_t size() const { return size_; }
    int64_t tell() const { return static_cast<int64_t>(ftello(file_)); }
    // An unknown size counts as nothing left, so that every length above zero is refused.
    int64_t remaining() const { return size_ < 0 ? 0 : size_ - tell(); }
    bool seek(int64_t offset) { return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0; }
    bool reversed() const { return reversed_; }
    FILE* file() const { return file_; }

    bool readRaw(void* buffer, size_t bytes) { return bytes == 0 || std::fread(buffer, 1, bytes, file_) == bytes; }

    template <class T>
    bool read(T& value) {
        if (!readRaw(&value, sizeof(T))) return false;
        if (reversed_) value = swapBytes(value);
        return true;
    }

    // count items of sizeof(T) in pieces of at most 16,000,000 items per read call.
    template <class T>
    bool readArray(T* data, size_t count) {
        size_t done = 0;
        while (done < count) {
            size_t piece = std::min(count - done, kMaxItemsPerRead);
            if (std::fread(data + done, sizeof(T), piece, file_) != piece) return false;
            done += piece;
        }
        // Swapping waits until all pieces have arrived. After a failed read the array holds a
        // mixture of old contents and values in file order, so callers must not use it.
        if (reversed_ && sizeof(T) > 1) swapArray(data, count, sizeof(T));
        return true;
    }

    // The width of a length follows from the magic. A 32-bit length is widened with its sign, so a
    // negative one stays negative and fails the callers' range check.
    bool readLength(int64_t& length) {
        if (wide_) return read(length);
        int32_t shortLength;
        if (!read(shortLength)) return false;
        length = shortLength;
        return true;
    }

private:
    FILE* file_;
    bool wide_;
    bool reversed_;
    int64_t size_ = -1;
};

const char* nameOf(const char* path) { return path != nullptr ? path : "(stdin)"; }

// True when the product fits. The operands are passed by value, so result may point at one of
// them, as the chained calls below do.
bool multiplyChecked(int64_t a, int64_t b, int64_t* result) {
    return !__builtin_mul_overflow(a, b, result);
}

}  // namespace

bool isGridMagic(uint32_t word) {
    return word == kGridMagicOld2d || word == kGridMagicOld3d || word == kGridMagicLittle2d ||
           word == kGridMagicLittle3d || word == kGridMagicBig2d || word == kGridMagicBig3d;
}

// Divides each axis into bricks, rounding up: 10 nodes in bricks of 4 give (10 + 3) / 4 = 3
// bricks, the last holding 2 nodes. The closing products only prove that the total number of
// bricks fits in 64 bits. On that failure the layout is already filled in, so the return value
// must be checked before it is used.
bool computeBrickLayout(int64_t nx, int64_t ny, int64_t nz, const int brickSize[3], BrickLayout* layout) {
    if (nx < 1 || ny < 1 || nz < 1 || brickSize[0] < 1 || brickSize[1] < 1 || brickSize[2] < 1) return false;
    layout->kx = (nx + brickSize[0] - 1) / brickSize[0];
    layout->ky = (ny + brickSize[1] - 1) / brickSize[1];
    layout->kz = (nz + brickSize[2] - 1) / brickSize[2];
    int64_t total;
    return multiplyChecked(layout->kx, layout->ky, &total) && multiplyChecked(total, layout->kz, &total);
}

// The byte length a body must have for N nodes in K bricks. The K terms are the 8-byte node count
// that precedes each brick. A 10 x 10 x 10 grid in bricks of 4 has N = 1000 and K = 27, so its
// real body takes 4 (1000 + 54) = 4216 bytes, that is 4000 of values and 216 of counts. Overflow
// and ids that are not bodies give -1, which no accepted length can equal.
int64_t expectedBodyLength(int token, int64_t nodes, int64_t bricks) {
    int64_t a = 0, b = 0, sum = 0;
    switch (token) {
    case kTokRealBody:
        return multiplyChecked(nodes, 4, &a) ? a : -1;
    case kTokByteBody:
        return nodes;
    case kTok16Body:
        return multiplyChecked(nodes, 2, &a) ? a : -1;
    case kTokBrickRealBody:  // 4 (N + 2 K)
        if (!multiplyChecked(bricks, 2, &b) || __builtin_add_overflow(nodes, b, &sum)) return -1;
        return multiplyChecked(sum, 4, &a) ? a : -1;
    case kTokBrickByteBody:  // N + 8 K
        if (!multiplyChecked(bricks, 8, &b) || __builtin_add_overflow(nodes, b, &sum)) return -1;
        return sum;
    case kTokBrick16Body:  // 2 (N + 4 K)
        if (!multiplyChecked(bricks, 4, &b) || __builtin_add_overflow(nodes, b, &sum)) return -1;
        return multiplyChecked(sum, 2, &a) ? a : -1;
    default:
        return -1;
    }
}

// ---- Bodies ---------------------------------------------------------------------------

namespace {

// What a body decoder needs of the header.
struct BodyGeometry {
    // The counts include the border layers when the file has them, because bodies are stored with
    // the border.
    int64_t nx = 0, ny = 0, nz = 0;  // stored counts
    int brickSize[3] = {0, 0, 0};
    float scale = 1.0f;
    float offset = 0.0f;
    int64_t nodes() const { return nx * ny * nz; }
};

enum class Element { Real, Byte, Short };

// Every id not named here comes out as Real, so the answer means something only for ids that
// isBodyToken accepts; the callers check that first.
Element elementOf(int token) {
    switch (token) {
    case kTokByteBody:
    case kTokBrickByteBody:
        return Element::Byte;
    case kTok16Body:
    case kTokBrick16Body:
        return Element::Short;
    default:
        return Element::Real;
    }
}

size_t elementSize(Element element) {
    return element == Element::Real ? 4 : (element == Element::Short ? 2 : 1);
}

bool isBrickedBody(int token) {
    return token == kTokBrickRealBody || token == kTokBrickByteBody || token == kTokBrick16Body;
}

bool isBodyToken(int token) {
    return token == kTokRealBody || token == kTokByteBody || token == kTok16Body || isBrickedBody(token);
}

// Converts count raw elements (already in host order) into the destination type.
void convert(const unsigned char* raw, Element element, size_t count, const BodyGeometry& g, float* out) {
    switch (element) {
    case Element::Real:
        // Reals are stored as final values: scale and offset apply to the byte and 16-bit levels
        // only.
        std::memcpy(out, raw, count * 4);
        break;
    case Element::Byte:
        for (size_t i = 0; i < count; ++i) {
            uint8_t b = raw[i];
            // The null code is tested before scaling, or it would turn into an ordinary number.
            // With scale 0.5 and offset 10, level 4 becomes 0.5 * 4 + 10 = 12.
            out[i] = b == kGridByteNull ? static_cast<float>(kNullValue) : g.scale * static_cast<float>(b) + g.offset;
        }
        break;
    case Element::Short:
        for (size_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, raw + 2 * i, 2);
            out[i] = v == kGrid16Null ? static_cast<float>(kNullValue) : g.scale * static_cast<float>(v) + g.offset;
        }
        break;
    }
}

// The reverse direction: values become 16-bit levels, which the reader of the result turns back
// with the header's scale and offset.
void convert(const unsigned char* raw, Element element, size_t count, const BodyGeometry& g, uint16_t* out) {
    switch (element) {
    case Element::Real:
        for (size_t i = 0; i < count; ++i) {
            float v;
            std::memcpy(&v, raw + 4 * i, 4);
            // A zero scale would divide by zero below, and a value that is not finite has no
            // level, so both become null.
            if (isNullValue(v) || !std::isfinite(v) || g.scale == 0.0f) {
                out[i] = kGrid16Null;
                continue;
            }
            // With scale 0.5 and offset 10, the value 12.3 gives 2.3 / 0.5 = 4.6 and so level 5.
            // The clamp on the next line is needed because converting a double outside the range
            // of uint16_t is undefined; values beyond either end take the nearest level.
            double level = std::round((static_cast<double>(v) - g.offset) / g.scale);
            out[i] = static_cast<uint16_t>(std::clamp(level, 0.0, 65534.0));
        }
        break;
    case Element::Byte:
        // Byte levels keep their number, since the same scale and offset apply to both kinds. Only
        // the null code has to be translated.
        for (size_t i = 0; i < count; ++i) out[i] = raw[i] == kGridByteNull ? kGrid16Null : raw[i];
        break;
    case Element::Short:
        std::memcpy(out, raw, count * 2);
        break;
    }
}

// Byte destinations take byte bodies only (the 8-bit reader refuses any other body before
// a value is read); were another element to arrive, its nodes would read as null.
void convert(const unsigned char* raw, Element element, size_t count, const BodyGeometry&, uint8_t* out) {
    if (element == Element::Byte) std::memcpy(out, raw, count);
    else std::fill(out, out + count, kGridByteNull);
}

// Reads count elements of the body into destination[0..count).
template <class T>
bool readPlainRun(GridStream& stream, Element element, size_t count, const BodyGeometry& g, T* destination) {
    size_t size = elementSize(element);
    // When file and destination hold the same kind of element, the values go straight into place
    // and readArray does the byte swapping. Otherwise they pass through a scratch buffer and
    // convert.
    if (size == sizeof(T) && ((element == Element::Real) == std::is_same<T, float>::value)) {
        return stream.readArray(destination, count);  // same layout: straight into place
    }
    std::vector<unsigned char> scratch(std::min(count, kMaxItemsPerRead) * size);
    size_t done = 0;
    while (done < count) {
        size_t piece = std::min(count - done, kMaxItemsPerRead);
        bool ok = false;
        // The pointer type tells readArray the width of an element. Reading wider elements as
        // plain bytes would leave them in the file's byte order, while convert expects host order.
        if (size == 1) ok = stream.readArray(scratch.data(), piece);
        else if (size == 2) ok = stream.readArray(reinterpret_cast<uint16_t*>(scratch.data()), piece);
        else ok = stream.readArray(reinterpret_cast<uint32_t*>(scratch.data()), piece);
        if (!ok) return false;
        convert(scratch.data(), element, piece, g, destination + done);
        done += piece;
    }
    return true;
}

// fseeko accepts a position past the end of the file, so success here does not prove that the
// bytes exist. The callers rely on the token's length having been checked against the remaining
// size.
bool skipBytes(GridStream& stream, int64_t bytes) { return stream.seek(stream.tell() + bytes); }

// The two failures are kept apart because handleBody reports a short file and a wrong brick with
// different messages; readStoredValues treats them alike.
enum class BodyResult { Ok, ReadFailed, BadBricks };

// Reads (destination set) or passes over (destination null) a bricked body of the given
// token, recording each brick's value offset. The token's length was checked already.
template <class T>
BodyResult readBrickedBody(GridStream& stream, int token, const BodyGeometry& g, T* destination,
                           std::vector<int64_t>* brickOffsets) {
    BrickLayout layout;
    if (!computeBrickLayout(g.nx, g.ny, g.nz, g.brickSize, &layout)) return BodyResult::BadBricks;
    Element element = elementOf(token);
    size_t size = elementSize(element);
    int64_t bx = g.brickSize[0], by = g.brickSize[1], bz = g.brickSize[2];
    // The slots start at 0, so after a failure the bricks that were not reached still hold 0.
    // Offsets are usable only when the result is Ok.
    if (brickOffsets != nullptr) brickOffsets->assign(static_cast<size_t>(layout.count()), 0);
    std::vector<unsigned char> raw;
    std::vector<T> row;
    size_t brickIndex = 0;
    // Bricks lie in the file with x running fastest, then y, then z, so brickIndex equals ib + kx
    // * (jb + ky * kb). Anything that looks up brickOffsets has to use the same formula.
    for (int64_t kb = 0; kb < layout.kz; ++kb) {
        for (int64_t jb = 0; jb < layout.ky; ++jb) {
            for (int64_t ib = 0; ib < layout.kx; ++ib, ++brickIndex) {
                int64_t i0 = ib * bx, j0 = jb * by, k0 = kb * bz;
                // Bricks at the far sides are cut to the grid. With nx = 10 and bx = 4, the third
                // brick starts at i0 = 8 and is min(4, 2) = 2 nodes wide.
                int64_t wx = std::min(bx, g.nx - i0), wy = std::min(by, g.ny - j0), wz = std::min(bz, g.nz - k0);
                int64_t nodes = wx * wy * wz;
                int64_t count;
                if (!stream.read(count)) return BodyResult::ReadFailed;
                // The stored count must equal the cut brick's size, because the raw buffer and the
                // rows copied below are sized from it.
                if (count != nodes) return BodyResult::BadBricks;
                // Taken after the count has been read, so the offset points at the brick's first
                // value.
                if (brickOffsets != nullptr) (*brickOffsets)[brickIndex] = stream.tell();
                if (destination == nullptr) {
                    if (!skipBytes(stream, nodes * static_cast<int64_t>(size))) return BodyResult::ReadFailed;
                    continue;
                }
                raw.resize(static_cast<size_t>(nodes) * size);
                bool ok = size == 1 ? stream.readArray(raw.data(), raw.size())
                        : size == 2 ? stream.readArray(reinterpret_cast<uint16_t*>(raw.data()), static_cast<size_t>(nodes))
                                    : stream.readArray(reinterpret_cast<uint32_t*>(raw.data()), static_cast<size_t>(nodes));
                if (!ok) return BodyResult::ReadFailed;
                row.resize(static_cast<size_t>(wx));
                const unsigned char* p = raw.data();
                for (int64_t k = 0; k < wz; ++k) {
                    for (int64_t j = 0; j < wy; ++j) {
                        // Index of the row's first node in the whole grid, x fastest. With nx = ny
                        // = 10, a brick at i0 = 8, j0 = 4, k0 = 0 puts its row j = 1, k = 0 at 8 +
                        // 10 * 5 = 58. Each row is contiguous in both layouts, so it converts in
                        // one call.
                        int64_t target = i0 + g.nx * ((j0 + j) + g.ny * (k0 + k));
                        convert(p, element, static_cast<size_t>(wx), g, destination + target);
                        p += static_cast<size_t>(wx) * size;
                    }
                }
            }
        }
    }
    return BodyResult::Ok;
}

}  // namespace

// ---- Token loop -----------------------------------------------------------------------

namespace {

// Shared state of one read.
struct GridRead {
    GridStream& stream;
    const char* path;
    DataHeader& header;
    GridInfo& grid;
    // Counts as the file states them, border included. Zero means that the count's token has not
    // been seen yet.
    int64_t storedNx = 0, storedNy = 0, storedNz = 0;
    bool is3d = false;
    // The counts the last body was sized with: a count token after it must not change them.
    bool bodySeen = false;
    // Filled in by readGridFile after each body that was accepted, and compared with the stored
    // counts once the tokens end.
    int64_t bodyNx = 0, bodyNy = 0, bodyNz = 0;
};

// A snapshot of what the tokens have given so far. Scale, offset and brick size tokens therefore
// take effect only when they come before the body.
BodyGeometry geometryOf(const GridRead& r) {
    BodyGeometry g;
    g.nx = r.storedNx;
    g.ny = r.storedNy;
    g.nz = r.storedNz;
    std::copy(r.grid.brickSize, r.grid.brickSize + 3, g.brickSize);
    g.scale = r.grid.scale;
    g.offset = r.grid.offset;
    return g;
}

void lengthWrong(int token, int64_t expected, int64_t got) {
    setError(kErrGridCorrupt, "Length wrong on token %d.  Expected %lld, got %lld", token,
             static_cast<long long>(expected), static_cast<long long>(got));
}

void corrupted(const char* path) { setError(kErrGridCorrupt, "Grid %s is corrupted", nameOf(path)); }

std::string readText(GridStream& stream, int64_t length, bool* ok) {
    // The length was checked against the file before this call, which bounds the allocation.
    std::string text(static_cast<size_t>(length), '\0');
    *ok = stream.readRaw(&text[0], text.size());
    // Text is cut at its first zero byte, but the full length has been consumed, so whatever
    // follows in the token can be read directly.
    size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}

Grid3dRecord& grid3dOf(GridInfo& grid) {
    // The record is made by the first token that needs it. A null pointer therefore means that the
    // file held no such token, which readGridFile uses to tell conformal grids from others.
    if (!grid.grid3d) grid.grid3d = std::make_unique<Grid3dRecord>();
    return *grid.grid3d;
}

ConformalRecord& conformalOf(GridInfo& grid) {
    if (!grid.conformal) grid.conformal = std::make_unique<ConformalRecord>();
    return *grid.conformal;
}

GridParameters& parametersOf(GridInfo& grid) {
    if (!grid.parameters) grid.parameters = std::make_unique<GridParameters>();
    return *grid.parameters;
}

// Tokens whose length readers verify, with that length (-1: depends on the counts).
int64_t checkedLength(int token, const GridRead& r) {
    // Gives an exact length, -1 for a token without one, or -2 when the counts overflow.
    // handleToken treats -2 as corruption before it compares lengths.
    switch (token) {
    case kTokVersion: case kTokNx: case kTokNy: case kTokNz: case kTokProjection: case kTokZone:
    case kTokXyUnits: case kTokZUnits: case kTokValueUnits:
        return 4;
    case kTokXmin: case kTokXmax: case kTokYmin: case kTokYmax: case kTokZmin: case kTokZmax:
    case kTokPair74:
        return 8;
    case kTokProjParams:
        return 120;
    case kTokFlags:
        return 1;
    case kTokIntegers87:
        return 20;
    case kTokTransform64: case kTokTransform65: {
        int64_t layer;
        // One 4-byte value per node of a layer: 10 x 20 nodes give 800 bytes. The nx and ny tokens
        // must come first; until then the product is 0 and a token with contents is refused.
        return multiplyChecked(r.storedNx, r.storedNy, &layer) && multiplyChecked(layer, 4, &layer) ? layer : -2;
    }
    case kTokTransform66: {
        int64_t cells;
        // Without this test, counts not yet read would give (-1) * (-1) = 1 cell and an expected
        // length of 4.
        if (r.storedNx < 1 || r.storedNy < 1) return 0;
        // One 4-byte value per cell between the nodes: 10 x 20 nodes give 9 * 19 * 4 = 684 bytes.
        return multiplyChecked(r.storedNx - 1, r.storedNy - 1, &cells) && multiplyChecked(cells, 4, &cells) ? cells : -2;
    }
    default:
        return -1;
    }
}

// Size a numeric token is read with; its length must be at least that.
int64_t numericSize(int token) {
    // A minimum, unlike checkedLength: a longer token is accepted, and readGridFile seeks past the
    // bytes that were not read. Zero means that no minimum is tested.
    switch (token) {
    case kTokRealFactor: case kTok3dNumber2: case kTok3dNumber3: case kTokConformalTopNumber:
    case kTokConformalBottomNumber: case kTokConformalReal: case kTok3dPair: case kTokPair76:
        return 8;
    case kTokConformalType: case kTokConformalTopInt: case kTokConformalBottomInt: case kTokParamKind:
    case kTokNullCount: case kTokGridKind: case kTokDataOrder: case kTokScale: case kTokOffset:
        return 4;
    case kTokBrickSize:
        return 12;
    default:
        return 0;
    }
}

bool readPolygon(GridStream& stream, int64_t length, GridPolygon* polygon, int token) {
    int32_t n;
    if (length < 4 || !stream.read(n)) return false;
    // A count of points, then all x, then all y: 3 points take 4 + 48 = 52 bytes. The sum is
    // formed in 64 bits so that a large count cannot wrap, and the exact match with the token's
    // length bounds the two arrays by the size of the file.
    int64_t expected = 4 + 16 * static_cast<int64_t>(n);
    if (n < 0 || expected != length) {
        lengthWrong(token, n < 0 ? 4 : expected, length);
        return false;
    }
    polygon->x.resize(static_cast<size_t>(n));
    polygon->y.resize(static_cast<size_t>(n));
    return stream.readArray(polygon->x.data(), polygon->x.size()) && stream.readArray(polygon->y.data(), polygon->y.size());
}

enum class TokenResult { Next, Fail };

// Handles one token whose length lies within the file. The stream is at the value; the
// caller moves to the token's end afterwards.
TokenResult handleToken(GridRead& r, int token, int64_t length) {
    GridStream& s = r.stream;
    GridInfo& grid = r.grid;
    Space& space = r.header.space;
    // Both length tests come before any read or allocation, so the cases below may size their
    // targets from length without testing it again, except those that check it themselves.
    int64_t checked = checkedLength(token, r);
    if (checked == -2) {
        corrupted(r.path);
        return TokenResult::Fail;
    }
    if (checked >= 0 && checked != length) {
        lengthWrong(token, checked, length);
        return TokenResult::Fail;
    }
    int64_t numeric = numericSize(token);
    if (numeric > 0 && length < numeric) {
        lengthWrong(token, numeric, length);
        return TokenResult::Fail;
    }
    bool ok = true;
    int32_t i32 = 0;
    double f64 = 0;
    float f32 = 0;
    switch (token) {
    case kTokVersion:
        ok = s.read(i32);
        r.header.version = i32;
        break;
    case kTokXmin: ok = s.read(space.xmin); break;
    case kTokXmax: ok = s.read(space.xmax); break;
    case kTokYmin: ok = s.read(space.ymin); break;
    case kTokYmax: ok = s.read(space.ymax); break;
    case kTokZmin: ok = s.read(space.zmin); break;
    case kTokZmax: ok = s.read(space.zmax); break;
    case kTokNx: case kTokNy: case kTokNz:
        ok = s.read(i32);
        // Refusing counts below 1 here keeps zero free to mean a count that was not given.
        if (ok && i32 < 1) {
            corrupted(r.path);
            return TokenResult::Fail;
        }
        if (token == kTokNz && !r.is3d) break;  // a 2D grid has one layer whatever it says
        (token == kTokNx ? r.storedNx : token == kTokNy ? r.storedNy : r.storedNz) = i32;
        break;
    case kTokRelatedPath: case kTokFaultPath: {
        std::string text = readText(s, length, &ok);
        // The placeholder becomes an empty path, which fixGridPaths leaves alone; otherwise the
        // grid's directory would be put in front of it.
        if (text == "Not_available") text.clear();
        (token == kTokRelatedPath ? grid.relatedPath : grid.faultPath) = text;
        break;
    }
    case kTokValueName: grid.valueName = readText(s, length, &ok); break;
    case kTokSecondPolygonPath: grid.secondPolygonPath = readText(s, length, &ok); break;
    case kTokPath63: grid.path63 = readText(s, length, &ok); break;
    case kTokProjection: ok = s.read(i32); space.projection = i32; break;
    case kTokZone: ok = s.read(i32); space.zone = i32; break;
    case kTokXyUnits: ok = s.read(i32); space.xyUnits = i32; break;
    case kTokZUnits: ok = s.read(i32); space.zUnits = i32; break;
    case kTokProjParams: ok = s.readArray(space.projParams, kProjParamCount); break;
    case kTokValueUnits: ok = s.read(i32); grid.valueUnits = i32; break;
    case kTokDescription:
        // An empty token leaves an earlier description in place.
        if (length > 0) r.header.description = readText(s, length, &ok);
        break;
    case kTokDate:
        if (length > 0) r.header.date = readText(s, length, &ok);
        break;
    case kTokHistory: appendGridHistory(grid, readText(s, length, &ok)); break;
    case kTokFlags: ok = s.readRaw(&grid.flags, 1); break;
    case kTokRealFactor: ok = s.read(grid.realFactor); break;
    case kTok3dPath1: case kTok3dPath2: case kTok3dPath3:
        // Indexing by the difference of ids requires the three path ids to be consecutive.
        grid3dOf(grid).paths[token - kTok3dPath1] = readText(s, length, &ok);
        break;
    case kTok3dNumber2: ok = s.read(grid3dOf(grid).pathNumber42); break;
    case kTok3dNumber3: ok = s.read(grid3dOf(grid).pathNumber43); break;
    case kTok3dPair:
        ok = s.readArray(grid3dOf(grid).pair47, 2);
        grid3dOf(grid).hasPair47 = true;
        break;
    case kTokConformalType:
        ok = s.read(i32);
        // The range is tested only after a good read; a failed one falls through to the common
        // message at the end.
        if (ok && (i32 < 0 || i32 > 3)) {
            setError(kErrGeneral, "Detected illegal conformal type %d", i32);
            return TokenResult::Fail;
        }
        conformalOf(grid).type = i32;
        break;
    case kTokConformalTop: conformalOf(grid).topPath = readText(s, length, &ok); break;
    case kTokConformalBottom: conformalOf(grid).bottomPath = readText(s, length, &ok); break;
    case kTokConformalTopNumber: ok = s.read(conformalOf(grid).topNumber); break;
    case kTokConformalBottomNumber: ok = s.read(conformalOf(grid).bottomNumber); break;
    case kTokConformalTopInt: ok = s.read(conformalOf(grid).topInteger); break;
    case kTokConformalBottomInt: ok = s.read(conformalOf(grid).bottomInteger); break;
    case kTokConformalReal: ok = s.read(conformalOf(grid).realParameter); break;
    case kTokTransform64: case kTokTransform65: {
        std::vector<float>& target = token == kTokTransform64 ? conformalOf(grid).transform64 : conformalOf(grid).transform65;
        // The length was matched against nx * ny * 4 above, so the division leaves no remainder.
        target.resize(static_cast<size_t>(length / 4));
        ok = s.readArray(target.data(), target.size());
        break;
    }
    case kTokTransform66: {
        std::vector<int32_t>& target = conformalOf(grid).transform66;
        target.resize(static_cast<size_t>(length / 4));
        ok = s.readArray(target.data(), target.size());
        break;
    }
    case kTokPathList: {
        // The token ends in an 8-byte number, and the text before it takes the rest: a length of
        // 20 is 12 bytes of text and the number. A shorter token would make the text length
        // negative.
        if (length < 8) {
            lengthWrong(token, 8, length);
            return TokenResult::Fail;
        }
        std::string text = readText(s, length - 8, &ok);
        ok = ok && s.read(f64);
        auto& list = grid3dOf(grid).pathList;
        // Inserting at the front leaves the list in the reverse of file order: tokens a, b, c give
        // c, b, a.
        list.insert(list.begin(), {text, f64});
        break;
    }
    case kTokParamKind: ok = s.read(i32); parametersOf(grid).kind = i32; break;
    case kTokParamValues: case kTokParamOrigin: {
        std::vector<double>& target = token == kTokParamValues ? parametersOf(grid).values : parametersOf(grid).origin;
        // Only whole values are read: a length of 20 gives 2 values, and the last 4 bytes are
        // passed over by the caller's seek.
        target.resize(static_cast<size_t>(length / 8));
        ok = s.readArray(target.data(), target.size());
        break;
    }
    case kTokNullCount: ok = s.read(i32); grid.nullCount = i32; break;
    case kTokPolygon1: case kTokPolygon2: {
        GridPolygon polygon;
        if (!readPolygon(s, length, &polygon, token)) {
            // readPolygon sets its own error for a wrong length but none for a short read, which
            // gets the general message here.
            if (getErrorCode() == 0) corrupted(r.path);
            return TokenResult::Fail;
        }
        (token == kTokPolygon1 ? grid.firstPolygons : grid.secondPolygons).polygons.push_back(std::move(polygon));
        break;
    }
    case kTokSpace: {
        if (SpaceRd(&space, s.file(), nullptr) != kSpaceRdOk) {
            setError(kErrGridCorrupt, "Unable to read space from header");
        }
        break;
    }
    case kTokPair74: ok = s.readArray(grid.pair74, 2); break;
    case kTokPair76: ok = s.readArray(grid.pair76, 2); break;
    case kTokGridKind: ok = s.read(i32); grid.gridKind = i32; break;
    case kTokDataOrder: ok = s.read(i32); grid.dataOrder = i32; break;
    case kTokBrickSize: {
        int32_t sizes[3];
        ok = s.readArray(sizes, 3);
        // The sizes are not judged here. computeBrickLayout refuses any below 1 when a bricked
        // body arrives.
        std::copy(sizes, sizes + 3, grid.brickSize);
        break;
    }
    case kTokScale: case kTokOffset:
        ok = s.read(f32);
        // Byte and 16-bit values are scaled into reals and reals back into levels: a scale
        // or offset that is not a finite number makes every value meaningless.
        if (ok && !std::isfinite(f32)) {
            corrupted(r.path);
            return TokenResult::Fail;
        }
        (token == kTokScale ? grid.scale : grid.offset) = f32;
        break;
    case kTokIntegers87: ok = s.readArray(grid.integers87, 5); break;
    default:
        break;  // bodies are handled by the caller; other ids are skipped
    }
    // The shared check for the cases above that only note a failed read in ok.
    if (!ok) {
        setError(kErrGridCorrupt, "Unable to read grid %s: %s", nameOf(r.path), "unexpected end of file");
        return TokenResult::Fail;
    }
    return TokenResult::Next;
}

// A body token: checks its length and layout, reads it into values (or passes over it).
TokenResult handleBody(GridRead& r, int token, int64_t length, std::vector<float>* values) {
    GridInfo& grid = r.grid;
    // A real body leaves storageKind as it was; only byte and 16-bit bodies set it.
    if (token == kTokByteBody || token == kTokBrickByteBody) grid.storageKind = kGridStoreByte;
    if (token == kTok16Body || token == kTokBrick16Body) grid.storageKind = kGridStore16;
    if (grid.bodyToken == 0) {
        // The value readers read the first body section: its id and length tell a later
        // reader whether the file still holds the body it was read with.
        grid.bodyToken = token;
        grid.bodyLength = length;
    }
    int64_t nodes = 0;
    // The count tokens must precede the body. A product that overflows counts as unknown too; when
    // the test holds, nodes is nx * ny * nz.
    bool countsKnown = r.storedNx > 0 && r.storedNy > 0 && r.storedNz > 0 &&
                       multiplyChecked(r.storedNx, r.storedNy, &nodes) && multiplyChecked(nodes, r.storedNz, &nodes);
    BodyGeometry g = geometryOf(r);
    if (isBrickedBody(token)) {
        BrickLayout layout;
        // A bricked body also needs the data-order and brick-size tokens before it, since both are
        // read from the header as it stands now.
        if (!r.is3d || grid.dataOrder != kGridOrderBricks || !countsKnown ||
            !computeBrickLayout(r.storedNx, r.storedNy, r.storedNz, grid.brickSize, &layout)) {
            corrupted(r.path);
            return TokenResult::Fail;
        }
        int64_t expected = expectedBodyLength(token, nodes, layout.count());
        if (expected < 0 || expected != length) {
            lengthWrong(token, expected, length);
            return TokenResult::Fail;
        }
        float* destination = nullptr;
        if (values != nullptr) {
            // Every node is written by its brick, so the array is only sized, not cleared.
            values->resize(static_cast<size_t>(nodes));
            destination = values->data();
        }
        // Runs even when only the header is wanted: the bricks are then passed over one by one to
        // record their offsets, so a header read of a bricked grid costs one count and one seek
        // per brick.
        BodyResult result = readBrickedBody(r.stream, token, g, destination, &grid.brickOffsets);
        if (result == BodyResult::ReadFailed) {
            setError(kErrGridCorrupt, "Unable to read grid %s: %s", nameOf(r.path), "unexpected end of file");
            return TokenResult::Fail;
        }
        if (result == BodyResult::BadBricks) {
            corrupted(r.path);
            return TokenResult::Fail;
        }
        return TokenResult::Next;
    }
    if (values == nullptr) return TokenResult::Next;  // header only: passed over by its length
    if (!countsKnown) {
        corrupted(r.path);
        return TokenResult::Fail;
    }
    int64_t expected = expectedBodyLength(token, nodes, 0);
    // An expected length of -1, from an overflow, fails here too, because readGridFile has already
    // refused negative lengths. After this test, the array sized below cannot hold more nodes than
    // the file has.
    if (expected != length) {
        lengthWrong(token, expected, length);
        return TokenResult::Fail;
    }
    values->resize(static_cast<size_t>(nodes));  // every node is read over
    if (!readPlainRun(r.stream, elementOf(token), static_cast<size_t>(nodes), g, values->data())) {
        setError(kErrGridCorrupt, "Unable to read grid %s: %s", nameOf(r.path), "unexpected end of file");
        return TokenResult::Fail;
    }
    return TokenResult::Next;
}

}  // namespace

// ---- Whole-file reader ----------------------------------------------------------------

namespace {

// A plain pointer without a lock, so it has to be set while no other thread is reading grids.
ConformalPrepareHook gConformalPrepareHook = nullptr;
// Set while readGridHeaderUnprepared reads: the hook is passed over.
thread_local bool tSkipConformalPrepare = false;

struct MagicInfo {
    bool known = false;
    bool is3d = false;
    bool wide = false;
    bool fileBigEndian = true;
};

MagicInfo decodeMagic(uint32_t word) {
    // The old magics mean 32-bit lengths and big-endian data, and the little ones 64-bit lengths
    // in little-endian order. The other fields are computed for an unknown word as well, so known
    // must be tested before they are used.
    MagicInfo m;
    m.known = isGridMagic(word);
    m.is3d = word == kGridMagicOld3d || word == kGridMagicLittle3d || word == kGridMagicBig3d;
    m.wide = word != kGridMagicOld2d && word != kGridMagicOld3d;
    m.fileBigEndian = word != kGridMagicLittle2d && word != kGridMagicLittle3d;
    return m;
}

bool readMagic(FILE* stream, uint32_t* word) {
    // The word is put together from bytes, first byte highest, so the same file gives the same
    // word on every host and can be compared before its byte order is known.
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, stream) != 4) return false;
    *word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

// Moves the inner nodes of a bordered grid (stored counts nx, ny, nz) to the front of the
// array; returns how many there are.
template <class T>
size_t compactInnerNodes(T* values, int64_t nx, int64_t ny, int64_t nz, bool is3d) {
    // Works in place: the write position never passes the node being read, as border nodes are
    // skipped from the start. A 4 x 4 layer keeps nodes 5, 6, 9 and 10, moved to places 0 to 3. A
    // 2D grid has no border in z, so its single layer is kept.
    size_t write = 0;
    int64_t kFirst = is3d ? 1 : 0, kEnd = is3d ? nz - 1 : nz;
    for (int64_t k = kFirst; k < kEnd; ++k) {
        for (int64_t j = 1; j < ny - 1; ++j) {
            const T* row = values + (nx * (j + ny * k));
            for (int64_t i = 1; i < nx - 1; ++i) values[write++] = row[i];
        }
    }
    return write;
}

void stripBorderValues(std::vector<float>& values, int64_t nx, int64_t ny, int64_t nz, bool is3d) {
    values.resize(compactInnerNodes(values.data(), nx, ny, nz, is3d));
}

void splitParams(GridInfo& grid, bool is3d) {
    // A list that has already been split, or that came with its own origin token, is left alone,
    // so a second call does not take further values.
    if (!grid.parameters || grid.parameters->values.empty() || !grid.parameters->origin.empty()) return;
    size_t take = is3d ? 3 : 2;
    std::vector<double>& list = grid.parameters->values;
    // A 3D list of a, b, c, d gives origin a, b, c and leaves d. A list shorter than the origin
    // moves over whole.
    take = std::min(take, list.size());
    grid.parameters->origin.assign(list.begin(), list.begin() + static_cast<long>(take));
    list.erase(list.begin(), list.begin() + static_cast<long>(take));
}

}  // namespace

DataHeaderPtr readGridFile(FILE* stream, std::vector<float>* values, const char* path, bool stripBorder) {
    // The value array keeps its storage until a body is read into it (a repeated read of
    // the same grid then costs no allocation); it is emptied on failure or without a body.
    bool bodyRead = false;
    off_t start = ftello(stream);
    uint32_t word = 0;
    if (stream == nullptr || !readMagic(stream, &word)) {
        if (values != nullptr) values->clear();
        setError(kErrNotFound, "Could not read 1 word from `%s'", nameOf(path));
        return nullptr;
    }
    if (word == kGridMagicLegacy || word == kGridMagicLegacySwapped) {
        // readOldGrid is given the stream where it stood before the magic, so the four bytes are
        // read again.
        fseeko(stream, start, SEEK_SET);
        if (values != nullptr) values->clear();
        return readOldGrid(stream, values, path);
    }
    MagicInfo magic = decodeMagic(word);
    if (!magic.known) {
        if (values != nullptr) values->clear();
        setError(kErrGridCorrupt, "Magic number wrong in grid %s", nameOf(path));
        return nullptr;
    }
    DataHeaderPtr header = newDataHeader();
    header->type = magic.is3d ? 6 : 1;
    header->grid = newGridInfo(header->type);
    GridInfo& grid = *header->grid;
    grid.wideLengths = magic.wide;
    // What matters is whether file and host differ, not which order either one has.
    grid.byteReversed = magic.fileBigEndian != hostIsBigEndian();
    GridStream gs(stream, magic.wide, grid.byteReversed);
    // Without a size, no token length could be checked, so such a stream is refused.
    if (gs.size() < 0) {
        if (values != nullptr) values->clear();
        setError(kErrCannotOpen, "Unable to read grid %s: %s", nameOf(path), "the file cannot be sized");
        return nullptr;
    }
    GridRead r{gs, path, *header, grid};
    r.is3d = magic.is3d;
    // A 2D grid has one layer from the start, because handleToken ignores its nz token. A 3D grid
    // waits for the token.
    r.storedNz = magic.is3d ? 0 : 1;

    for (;;) {
        int32_t token;
        // The format has no closing token that this loop looks for: running out of bytes in an id
        // or a length ends the list normally. Whether the needed tokens were present is tested
        // afterwards.
        if (!gs.read(token)) break;  // end of file
        int64_t length;
        if (!gs.readLength(length)) break;
        // An id outside the range means the stream is no longer at a token, so reading stops. Ids
        // within the range that nobody handles are skipped by their length.
        if (token > kTokMaxId || token < 0) {
            setError(kErrGridLength, "Grid file `%s' is corrupt.", nameOf(path));
            if (values != nullptr) values->clear();
            return nullptr;
        }
        int64_t valueStart = gs.tell();
        // Has to come before the handlers, which allocate by length.
        if (length < 0 || length > gs.remaining()) {
            corrupted(path);
            if (values != nullptr) values->clear();
            return nullptr;
        }
        TokenResult result = isBodyToken(token) ? handleBody(r, token, length, values)
                                                : handleToken(r, token, length);
        if (isBodyToken(token) && result == TokenResult::Next) {
            if (values != nullptr) bodyRead = true;
            // Remembers the counts that this body was sized with, also for a header-only read.
            r.bodySeen = true;
            r.bodyNx = r.storedNx;
            r.bodyNy = r.storedNy;
            r.bodyNz = r.storedNz;
        }
        // The next token is found from this one's start and length, not from where the handler
        // stopped, so handlers may read less than the whole value.
        if (result == TokenResult::Fail || !gs.seek(valueStart + length)) {
            if (getErrorCode() == 0) corrupted(path);
            if (values != nullptr) values->clear();
            return nullptr;
        }
    }

    if (values != nullptr && !bodyRead) values->clear();
    Space& space = header->space;
    // The semi-minor axis is replaced before the look-up, because the ellipsoid code is then
    // derived again from the two axes and the code read from the file is overwritten.
    if (space.ellipsoid == 5) space.projParams[kProjSemiMinor] = getHayfordSemiMinorAxis();
    space.ellipsoid = getEllipsoidFromAxes(space.projParams[kProjSemiMajor], space.projParams[kProjSemiMinor], nullptr);

    // Waits for the end of the tokens, since a path may stand in any of them, and precedes the
    // conformal hook, which so receives completed paths.
    fixGridPaths(path, header.get());
    if (!grid.firstPolygons.polygons.empty()) {
        grid.firstPolygons.fileType = 101;
        // When no object can be made, the read goes on, and the polygons stay available as plain
        // lists.
        if (DataObject* object = makePolygonObject(grid.firstPolygons.polygons)) {
            object->kind = 101;
            grid.firstPolygonObject.reset(object, destroyDataObject);
        }
    }
    if (!grid.secondPolygons.polygons.empty()) grid.secondPolygons.fileType = 101;

    if (r.bodySeen && (r.bodyNx != r.storedNx || r.bodyNy != r.storedNy || r.bodyNz != r.storedNz)) {
        // A count token after the body: the values no longer match the header's counts.
        corrupted(path);
        if (values != nullptr) values->clear();
        return nullptr;
    }
    int64_t layer = 0, nodes = 0;
    // Counts of zero pass this test, so a header without count tokens can still be returned; the
    // value readers refuse it later.
    if (!multiplyChecked(r.storedNx, r.storedNy, &layer) || !multiplyChecked(layer, r.storedNz, &nodes) ||
        !multiplyChecked(nodes, 4, &nodes)) {
        corrupted(path);  // counts no file of any size could hold
        if (values != nullptr) values->clear();
        return nullptr;
    }
    grid.nx = r.storedNx;
    grid.ny = r.storedNy;
    grid.nz = r.storedNz;
    if (grid.flags & kGridBorderFlag) {
        if (r.storedNx < 3 || r.storedNy < 3 || (magic.is3d && r.storedNz < 3)) {
            // A border needs at least one inner node on every axis.
            corrupted(path);
            if (values != nullptr) values->clear();
            return nullptr;
        }
        bool haveValues = values != nullptr && !values->empty();
        // From here the header counts inner nodes only, while the array may still hold the border.
        // As long as the border flag is set, users of the array must add 2 to each bordered axis,
        // as storedCounts and countBorderNulls do.
        grid.nx -= 2;
        grid.ny -= 2;
        if (magic.is3d) grid.nz -= 2;
        // Must run after the counts are reduced and before the values are stripped and the flag
        // cleared: countBorderNulls adds the border back itself, tests the flag and indexes the
        // full array.
        if (stripBorder && haveValues && grid.nullCount > 0) {
            // The smaller of the two is taken off, so a stored null count that is too low ends at
            // 0 and not below.
            grid.nullCount -= static_cast<int>(std::min<int64_t>(countBorderNulls(*header, values->data()), grid.nullCount));
        }
        if (stripBorder) {
            if (haveValues) stripBorderValues(*values, r.storedNx, r.storedNy, r.storedNz, magic.is3d);
            // Cleared even when no values were read. Such a header no longer tells the stored
            // size, so the value readers, which work it out from the flag, would expect a body
            // without a border.
            grid.flags = static_cast<uint8_t>(grid.flags & ~kGridBorderFlag);
        }
    }
    ConformalPrepareHook prepare = gConformalPrepareHook;
    // The hook is passed over for 2D grids, for grids without a conformal record and during
    // readGridHeaderUnprepared. A result other than 0 fails the whole read.
    if (magic.is3d && grid.conformal && prepare != nullptr && !tSkipConformalPrepare && prepare(header.get()) != 0) {
        if (values != nullptr) values->clear();
        return nullptr;  // the hook's error stays set
    }
    splitParams(grid, magic.is3d);
    // Set last: reading a conformal grid's surfaces above starts from a clear store.
    if (header->version > 80) {
        setWarning(kErrFutureVersion, "Grid file `%s' was written by a future version of sv.", nameOf(path));
    }
    return header;
}

void setConformalPrepareHook(ConformalPrepareHook hook) { gConformalPrepareHook = hook; }

DataHeaderPtr readGrid(FILE* stream, std::vector<float>* values, const char* path) {
    // Keeps the border in the values and the flag in the header.
    return readGridFile(stream, values, path, false);
}

DataHeaderPtr readGridInner(FILE* stream, std::vector<float>* values, const char* path) {
    // Drops the border from the values, the null count and the flag together.
    return readGridFile(stream, values, path, true);
}

DataHeaderPtr readGridHeader(FILE* stream, const char* path) { return readGridFile(stream, nullptr, path, false); }

DataHeaderPtr readGridHeaderUnprepared(FILE* stream, const char* path) {
    // The flag is cleared by a destructor, so it is reset on every way out, exceptions included.
    // It belongs to the thread, so reads on other threads still run the hook.
    struct Skip {
        Skip() { tSkipConformalPrepare = true; }
        ~Skip() { tSkipConformalPrepare = false; }
    } skip;
    return readGridFile(stream, nullptr, path, false);
}

void splitGridParams(DataHeader* header) {
    if (header != nullptr && header->grid) splitParams(*header->grid, header->type != 1);
}

DataHeaderPtr readGridPath(const char* path, std::vector<float>* values, bool stripBorder) {
    FILE* file = path != nullptr ? openInputFile(path, "rb") : nullptr;
    if (file == nullptr) {
        setError(kErrCannotOpen, "Cannot open %s: %s", nameOf(path), getErrnoText());
        return nullptr;
    }
    DataHeaderPtr header = readGridFile(file, values, path, stripBorder);
    std::fclose(file);
    return header;
}

// ---- Value readers for known headers --------------------------------------------------

namespace {

// The stored counts of a header (its counts plus the border while the flag is still set).
bool storedCounts(const DataHeader& header, int64_t* nx, int64_t* ny, int64_t* nz) {
    if (!header.grid) return false;
    const GridInfo& grid = *header.grid;
    // A border adds one layer on each side, hence 2 per axis. A 2D grid has none in z.
    int64_t border = (grid.flags & kGridBorderFlag) ? 2 : 0;
    *nx = grid.nx + border;
    *ny = grid.ny + border;
    *nz = header.type == 6 ? grid.nz + border : 1;
    return true;
}

// Reads the stored node values (nodes of them, border included) from the first body
// section into target. bytesOnly: the grid is one of bytes, so the legacy layout and a body
// of any other element are refused. 0, or -1 with the last error set.
template <class T>
int readStoredValues(const DataHeader& header, FILE* stream, const char* path, int64_t nx, int64_t ny, int64_t nz,
                     T* target, bool bytesOnly) {
    // Cannot overflow: readDataInto has checked the same product.
    int64_t nodes = nx * ny * nz;
    // The file is read from its beginning, wherever the stream stood, so one open stream can serve
    // several calls.
    std::rewind(stream);
    uint32_t word;
    if (!readMagic(stream, &word)) {
        setError(kErrNotFound, "Could not read 1 word from `%s'", nameOf(path));
        return -1;
    }
    if (word == kGridMagicLegacy || word == kGridMagicLegacySwapped) {
        if (bytesOnly) {
            corrupted(path);  // legacy grids hold reals only
            return -1;
        }
        std::rewind(stream);
        std::vector<float> legacy;
        DataHeaderPtr old = readOldGrid(stream, &legacy, path);
        if (!old) return -1;
        // The conversion below takes nodes values from the array, so an old grid that gives fewer
        // than the header promises is refused.
        if (legacy.size() < static_cast<size_t>(nodes)) {
            corrupted(path);
            return -1;
        }
        // Scale 1 and offset 0 are left as they are, so in a 16-bit destination old reals become
        // whole levels: 12.4 is stored as 12.
        BodyGeometry g;
        g.nx = nx;
        g.ny = ny;
        g.nz = nz;
        convert(reinterpret_cast<const unsigned char*>(legacy.data()), Element::Real, static_cast<size_t>(nodes), g,
                target);
        return 0;
    }
    MagicInfo magic = decodeMagic(word);
    if (!magic.known) {
        setError(kErrGridCorrupt, "Magic number wrong in grid %s", nameOf(path));
        return -1;
    }
    GridStream gs(stream, magic.wide, magic.fileBigEndian != hostIsBigEndian());
    BodyGeometry g;
    g.nx = nx;
    g.ny = ny;
    g.nz = nz;
    // Brick size, scale and offset come from the header and not from the tokens passed over below,
    // so the header must belong to this same file.
    std::copy(header.grid->brickSize, header.grid->brickSize + 3, g.brickSize);
    g.scale = header.grid->scale;
    g.offset = header.grid->offset;
    for (;;) {
        int32_t token;
        int64_t length;
        if (!gs.read(token) || !gs.readLength(length)) break;
        if (token < 0 || token > kTokMaxId || length < 0 || length > gs.remaining()) {
            corrupted(path);
            return -1;
        }
        if (!isBodyToken(token)) {
            if (!gs.seek(gs.tell() + length)) break;
            continue;
        }
        if (bytesOnly && elementOf(token) != Element::Byte) {
            corrupted(path);  // a byte grid whose body is of another element
            return -1;
        }
        if (isBrickedBody(token)) {
            BrickLayout layout;
            // Header and stream arrive separately, so the layout and length are tested again
            // before anything is written to target. readBrickedBody writes nodes values and knows
            // no capacity of its own.
            if (header.type != 6 || header.grid->dataOrder != kGridOrderBricks ||
                !computeBrickLayout(nx, ny, nz, g.brickSize, &layout) ||
                expectedBodyLength(token, nodes, layout.count()) != length) {
                corrupted(path);
                return -1;
            }
            if (readBrickedBody(gs, token, g, target, nullptr) != BodyResult::Ok) {
                corrupted(path);
                return -1;
            }
            return 0;
        }
        if (expectedBodyLength(token, nodes, 0) != length ||
            !readPlainRun(gs, elementOf(token), static_cast<size_t>(nodes), g, target)) {
            corrupted(path);
            return -1;
        }
        return 0;
    }
    // Reached when the tokens end, or cannot be passed over, before a body is found.
    setError(kErrNotFound, "Could not read grid data from `%s'", nameOf(path));
    return -1;
}

// The value readers' common part: the counts checked, the stored values read (into a
// buffer of the stored size when the grid has a border, which is then stripped), and the
// grid's own nx x ny x nz values handed to the destination, which is never written past.
template <class T>
int readDataInto(const DataHeader& header, FILE* stream, const char* path, T* destination, size_t capacity,
                 bool bytesOnly) {
    int64_t nx = 0, ny = 0, nz = 0, nodes = 0;
    // storedCounts has to come first, as it fills in the counts that the other tests look at. It
    // also proves that header.grid exists for the lines below.
    if (!storedCounts(header, &nx, &ny, &nz) || nx < 1 || ny < 1 || nz < 1 || !multiplyChecked(nx, ny, &nodes) ||
        !multiplyChecked(nodes, nz, &nodes) || nodes == 0) {
        setError(kErrNotFound, "Grid header says file `%s' is empty", nameOf(path));
        return -1;
    }
    bool is3d = header.type == 6;
    bool bordered = (header.grid->flags & kGridBorderFlag) != 0;
    if (bordered && (nx < 3 || ny < 3 || (is3d && nz < 3))) {
        corrupted(path);  // a border needs at least one inner node on every axis
        return -1;
    }
    // What the caller receives: 12 x 12 x 12 stored nodes with a border hand over 10 * 10 * 10 =
    // 1000. The border tests above keep every factor at 1 or more.
    int64_t handed = bordered ? (nx - 2) * (ny - 2) * (is3d ? nz - 2 : nz) : nodes;
    if (destination == nullptr || static_cast<uint64_t>(handed) > capacity) {
        setError(kErrGeneral, "Grid %s has %lld nodes; the destination holds %zu", nameOf(path),
                 static_cast<long long>(handed), destination == nullptr ? size_t(0) : capacity);
        return -1;
    }
    if (stream == nullptr) {
        setError(kErrNotFound, "Could not read 1 word from `%s'", nameOf(path));
        return -1;
    }
    // Without a border the values go straight to the destination, so a failure part way can leave
    // it partly overwritten. The bordered way below copies only after a complete read.
    if (!bordered) return readStoredValues(header, stream, path, nx, ny, nz, destination, bytesOnly);
    std::vector<T> stored;
    // The size rests on the header alone at this point, as the file's body length has not been
    // looked at yet, so an allocation failure is turned into an ordinary error.
    try {
        stored.resize(static_cast<size_t>(nodes));
    } catch (const std::exception&) {
        setError(kErrGeneral, "Grid %s: no memory for its %lld stored nodes", nameOf(path),
                 static_cast<long long>(nodes));
        return -1;
    }
    if (readStoredValues(header, stream, path, nx, ny, nz, stored.data(), bytesOnly) != 0) return -1;
    size_t inner = compactInnerNodes(stored.data(), nx, ny, nz, is3d);
    std::copy(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(inner), destination);
    return 0;
}

}  // namespace

int readGrid32Data(const DataHeader& header, FILE* stream, const char* path, float* destination, size_t capacity) {
    return readDataInto(header, stream, path, destination, capacity, false);
}

int readGrid16Data(const DataHeader& header, FILE* stream, const char* path, uint16_t* destination,
                   size_t capacity) {
    return readDataInto(header, stream, path, destination, capacity, false);
}

int readGrid8Data(const DataHeader& header, FILE* stream, const char* path, uint8_t* destination, size_t capacity) {
    // The bytes are handed over unscaled, with kGridByteNull still marking missing nodes.
    return readDataInto(header, stream, path, destination, capacity, true);
}

// ---- Border nulls and related paths ---------------------------------------------------

int64_t countBorderNulls(const DataHeader& header, const float* values) {
    // The array must hold the full stored grid, border included; a header whose flag is cleared
    // gives 0 without touching it.
    if (values == nullptr || !header.grid || !(header.grid->flags & kGridBorderFlag)) return 0;
    if (header.type != 1 && header.type != 6) return 0;
    int64_t nx = header.grid->nx + 2, ny = header.grid->ny + 2;
    int64_t nz = header.type == 6 ? header.grid->nz + 2 : 1;
    int64_t count = 0;
    for (int64_t k = 0; k < nz; ++k) {
        // In 3D the first and last layers are border throughout, the others only along their
        // edges. A stored 3 x 3 x 3 grid has 26 border nodes and 1 inner one.
        bool wholeLayer = header.type == 6 && (k == 0 || k == nz - 1);
        for (int64_t j = 0; j < ny; ++j) {
            for (int64_t i = 0; i < nx; ++i) {
                bool border = wholeLayer || i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
                if (border && isNullValue(values[i + nx * (j + ny * k)])) ++count;
            }
        }
    }
    return count;
}

bool pathNeedsGridDir(const std::string& relatedPath, const std::string& gridDirectory) {
    if (isBlank(relatedPath.c_str())) return false;
    std::string path = relatedPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path[0] == '/') return false;  // absolute paths stand as they are
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        std::string directory = path.substr(0, slash);
        // A path whose directory begins the grid's own directory is taken to start from the same
        // place already: for a grid in "proj/grids", the path "proj/faults.ply" is left as it is.
        if (gridDirectory.compare(0, directory.size(), directory) == 0) return false;
    }
    // The existence test may change errno, which a caller might still want to report. The
    // error_code form does not throw; a path that cannot be examined counts as missing.
    int savedErrno = errno;
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    errno = savedErrno;
    return !exists;
}

void fixGridPaths(const char* gridPath, DataHeader* header) {
    if (gridPath == nullptr || header == nullptr || !header->grid) return;
    std::string copy = gridPath;
    std::replace(copy.begin(), copy.end(), '\\', '/');
    size_t slash = copy.rfind('/');
    // A grid named without a directory lies in the current one, where relative paths already
    // resolve.
    if (slash == std::string::npos) return;
    std::string directory = copy.substr(0, slash);
    auto complete = [&](std::string& path) {
        // For a grid at "proj/a.2grd", the path "f.ply" becomes "proj/f.ply" if no "f.ply" is
        // found from the current directory. An existing file there wins over one beside the grid.
        if (pathNeedsGridDir(path, directory)) path = directory + "/" + path;
    };
    GridInfo& grid = *header->grid;
    complete(grid.relatedPath);
    complete(grid.path63);
    // The fault and second polygon paths are completed for 2D grids only, the path lists and
    // conformal surfaces for 3D grids only. A new path field has to be added here, or it stays
    // relative to the current directory.
    if (header->type == 1) {
        complete(grid.faultPath);
        complete(grid.secondPolygonPath);
    } else if (header->type == 6) {
        if (grid.grid3d) {
            for (auto& entry : grid.grid3d->pathList) complete(entry.first);
            for (std::string& path : grid.grid3d->paths) complete(path);
        }
        if (grid.conformal) {
            complete(grid.conformal->topPath);
            complete(grid.conformal->bottomPath);
        }
    }
}
