/*
 * Turns plan structures into the bytes of grid files: token-based binary grids in three layouts,
 * and legacy grids made of length-framed big-endian records. For a binary grid, emitGridFile walks
 * a GridFilePlan in a fixed token order and pushes it through OrderedBytes, which settles byte
 * order and length width and either keeps the bytes or streams them to a file. Node values come
 * from the plan's own list or are computed one by one from a FieldSpec, x running fastest, then y,
 * then z. Broken files start from a small sound plan; the damage is set as a delta or extra token
 * before building, or patched into the finished bytes where no plan field can express it. The
 * functions here keep no state between calls, so the same arguments give the same bytes.
 */
#include "tools/lib/grid_writer.h"
#include "tools/lib/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/lib/container_writer.h"

namespace tools {

// ---- Bytes in the file's order --------------------------------------------------------

namespace {

// Gathers bytes in the target file's order. With a sink the buffer holds only what has not been
// written yet, so bytes() gives the complete output only when there is no sink.
class OrderedBytes {
public:
    // sink: the bytes go on to this file whenever a megabyte has gathered (flush sends the
    // rest); without one they stay in memory.
    OrderedBytes(bool bigEndian, bool wideLengths, FILE* sink = nullptr)
        : big_(bigEndian), wide_(wideLengths), sink_(sink) {}

    // Appends bytes exactly as given, without reordering; number() does any swapping before it
    // calls here. The result of the flush is not looked at, because failed_ remembers a refusal
    // until the closing flush.
    void raw(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        if (sink_ != nullptr && bytes_.size() >= (1u << 20)) flush();
    }
    // False when the sink refused a write.
    bool flush() {
        // Without a sink this does nothing and reports success. After a refused write the buffer
        // is still emptied, so memory stays bounded, and failed_ is never reset, so a later good
        // write cannot hide the earlier failure.
        if (sink_ != nullptr && !bytes_.empty()) {
            if (std::fwrite(bytes_.data(), 1, bytes_.size(), sink_) != bytes_.size()) failed_ = true;
            bytes_.clear();
        }
        return !failed_;
    }
    template <class T>
    void number(T value) {
        uint8_t b[sizeof(T)];
        // Copying into a byte array gives access to the value's representation without aliasing
        // trouble, and works alike for integers and floating-point numbers.
        std::memcpy(b, &value, sizeof(T));
        // Host is taken as little-endian (x86, ARM Linux); big-endian files reverse.
        if (big_) std::reverse(b, b + sizeof(T));
        raw(b, sizeof(T));
    }
    void i32(int32_t v) { number(v); }
    void i64(int64_t v) { number(v); }
    void f32(float v) { number(v); }
    void f64(double v) { number(v); }
    // Starts a token: a 4-byte id, then the length of the value that follows, in 8 bytes for wide
    // layouts and 4 for the old one. The head is therefore 12 or 8 bytes and is not counted in the
    // length. In the narrow form the length has to fit in 32 bits.
    void tokenHead(int id, int64_t length) {
        i32(id);
        if (wide_) i64(length);
        else i32(static_cast<int32_t>(length));
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    bool big_;
    bool wide_;
    FILE* sink_;
    // Set by the first short write and kept for the life of the object.
    bool failed_ = false;
    std::vector<uint8_t> bytes_;
};

// Picks the file's opening word from the layout and the number of dimensions. The caller splits it
// into bytes by shifting, so it must not go through number(), which would swap it a second time
// for big-endian files.
uint32_t magicWord(const GridFilePlan& plan) {
    // Big-endian value of the first four bytes.
    switch (plan.layout) {
    case GridLayout::OldBig: return plan.is3d ? 0x3D3D3D3Du : 0x2D2D2D2Du;
    case GridLayout::NewLittle: return plan.is3d ? 0x763D763Du : 0x762D762Du;
    case GridLayout::NewBig: return plan.is3d ? 0x3D763D76u : 0x2D762D76u;
    }
    return 0;
}

// Accepts a narrow band around 1e20 rather than one exact value, so 1e20f + 5e14f also counts as
// null. A NaN fails both comparisons, which is why the callers test for it separately.
bool isNull(float v) { return v >= 1e20f - 1e15f && v <= 1e20f + 1e15f; }

// Turns a value into its stored level, (v - offset) / scale, rounded. Nulls and NaNs get nullCode,
// and real values are clamped to nullCode - 1 at most, so data can never be mistaken for a null.
// With scale 0.5, offset -3 and nullCode 255, the value 2 becomes 10, while 200 would give 406 and
// is stored as 254. A scale of zero is taken as 1 to avoid dividing by it.
uint16_t codeOf(float v, const GridFilePlan& plan, uint16_t nullCode) {
    if (isNull(v) || std::isnan(v)) return nullCode;
    double level = std::round((static_cast<double>(v) - plan.offset) / (plan.scale == 0.0f ? 1.0f : plan.scale));
    return static_cast<uint16_t>(std::clamp(level, 0.0, static_cast<double>(nullCode - 1)));
}

// Real bodies store the float itself, so a null keeps whatever spelling it had; coded bodies
// reduce nulls to the highest code, 255 or 65535. The sizes written here must agree with
// elementBytes, from which the body length is worked out.
void writeElement(OrderedBytes& out, GridBody body, float v, const GridFilePlan& plan) {
    switch (body) {
    case GridBody::Real: case GridBody::BrickReal: out.f32(v); break;
    case GridBody::Byte: case GridBody::BrickByte: {
        uint8_t b = static_cast<uint8_t>(codeOf(v, plan, 255));
        out.raw(&b, 1);
        break;
    }
    default: {
        uint16_t s = codeOf(v, plan, 65535);
        out.number(s);
        break;
    }
    }
}

// Bytes per node as writeElement writes them. A new body kind needs matching cases in both
// functions and in bodyToken, or the declared length will not fit the data.
size_t elementBytes(GridBody body) {
    switch (body) {
    case GridBody::Byte: case GridBody::BrickByte: return 1;
    case GridBody::Short: case GridBody::BrickShort: return 2;
    default: return 4;
    }
}

// The token id under which each kind of body is stored. Flat and bricked bodies have separate ids,
// so the id alone tells how the nodes are arranged.
int bodyToken(GridBody body) {
    switch (body) {
    case GridBody::Real: return 30;
    case GridBody::Byte: return 83;
    case GridBody::Short: return 88;
    case GridBody::BrickReal: return 85;
    case GridBody::BrickByte: return 86;
    case GridBody::BrickShort: return 89;
    default: return 0;
    }
}

bool isBricked(GridBody body) {
    return body == GridBody::BrickReal || body == GridBody::BrickByte || body == GridBody::BrickShort;
}

// The text is stored without a terminator; its length stands only in the token head.
void textToken(OrderedBytes& out, int id, const std::string& text) {
    out.tokenHead(id, static_cast<int64_t>(text.size()));
    out.raw(text.data(), text.size());
}

void intToken(OrderedBytes& out, int id, int32_t value) {
    out.tokenHead(id, 4);
    out.i32(value);
}

// Writes the vertex count, then the x values in a block, then the y values in a block, not pairs.
// If the two lists differ in length, the longer one is cut to the shorter. Two vertices give a
// length of 4 + 16 * 2 = 36 bytes.
void polygonToken(OrderedBytes& out, int id, const GridPolygonPlan& polygon) {
    int32_t n = static_cast<int32_t>(std::min(polygon.x.size(), polygon.y.size()));
    out.tokenHead(id, 4 + 16 * static_cast<int64_t>(n));
    out.i32(n);
    for (int32_t i = 0; i < n; ++i) out.f64(polygon.x[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < n; ++i) out.f64(polygon.y[static_cast<size_t>(i)]);
}

}  // namespace

// Makes values that tell where they belong: node (2, 1, 1) holds 10102, so a swapped axis or
// shifted index shows up at once. The values stay distinct while nx and ny are at most 100. With
// withNulls, the nodes at running index 3, 10, 17 and so on are null instead.
std::vector<float> patternValues(int nx, int ny, int nz, bool withNulls) {
    std::vector<float> values;
    values.reserve(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz));
    size_t index = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i, ++index)
                values.push_back(withNulls && index % 7 == 3 ? 1e20f : static_cast<float>(i + 100 * j + 10000 * k));
    return values;
}

// ---- Fields ---------------------------------------------------------------------------

namespace {

// A repeatable value in [0, 1) for a node and a seed.
float noise(uint32_t seed, int i, int j, int k) {
    // Hashes the node and the seed with wrapping unsigned arithmetic, so nothing depends on call
    // order or on a generator's state. Changing a constant here changes the fields made from it,
    // and with them the contents of the generated files.
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(i) * 0x85EBCA6Bu ^ static_cast<uint32_t>(j) * 0xC2B2AE35u ^
                 static_cast<uint32_t>(k) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps 24 bits, as many as a float's significand holds. The division is then exact and the
    // largest result, 16777215 / 16777216, stays below 1 instead of rounding up to it.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

// Computes one node from the specification and its indices alone. That lets emitGridFile ask for
// nodes in brick order, and write a large grid without holding its values in memory.
float fieldValue(const FieldSpec& field, int i, int j, int k) {
    // Positions run from 0 to 1 along each axis. An axis with a single node gets 0, which avoids
    // dividing by zero.
    double x = field.nx > 1 ? static_cast<double>(i) / (field.nx - 1) : 0.0;
    double y = field.ny > 1 ? static_cast<double>(j) / (field.ny - 1) : 0.0;
    double z = field.nz > 1 ? static_cast<double>(k) / (field.nz - 1) : 0.0;
    if (field.nullPockets) {
        // Three pockets of no value, placed by the seed.
        for (int p = 0; p < 3; ++p) {
            // The centres lie between 0.2 and 0.8 on each axis, away from the faces of the grid.
            // The pocket number stands in the place of a node index, so one seed yields three
            // different centres.
            double cx = 0.2 + 0.6 * noise(field.seed, p, 1, 0), cy = 0.2 + 0.6 * noise(field.seed, p, 2, 0);
            double cz = 0.2 + 0.6 * noise(field.seed, p, 3, 0);
            double dx = x - cx, dy = y - cy, dz = z - cz;
            // The distance test gives a radius of about 0.077 in x and y, and about 0.11 in z,
            // where the weight is halved. Returning here keeps the null out of the step rounding
            // below, which would turn it into an ordinary level.
            if (dx * dx + dy * dy + 0.5 * dz * dz < 0.006) return 1e20f;
        }
    }
    double value = 0.0;
    switch (field.kind) {
    case FieldKind::SphereDistance: {
        // The distance is measured in node steps from the middle of the grid, not in the scaled
        // positions. In a 5 x 5 x 5 grid the centre is node (2, 2, 2) and a corner gets sqrt(12),
        // about 3.46.
        double cx = 0.5 * (field.nx - 1), cy = 0.5 * (field.ny - 1), cz = 0.5 * (field.nz - 1);
        value = std::sqrt((i - cx) * (i - cx) + (j - cy) * (j - cy) + (k - cz) * (k - cz));
        break;
    }
    case FieldKind::LayeredPorosity: {
        // Layers that bend with x and y; porosity alternates between layers and falls
        // slowly with depth.
        double bent = z * 8.0 + 0.6 * std::sin(6.0 * x + field.seed) + 0.4 * std::cos(5.0 * y);
        // The layer number is constant between two bent surfaces, so the base porosity jumps at a
        // boundary instead of changing smoothly. The sine and cosine shift a boundary by at most
        // one layer thickness.
        double layer = std::floor(bent);
        double base = 0.2 + 0.12 * std::sin(1.7 * layer + 0.3 * field.seed) - 0.05 * z;
        // The noise adds at most 0.015 either way. The lower limit does take effect: a thin layer
        // at the far end of z could otherwise fall to about 0.015.
        value = std::clamp(base + 0.03 * (noise(field.seed, i, j, k) - 0.5), 0.04, 0.36);
        break;
    }
    }
    // A positive step snaps the value to one of `levels` evenly spaced values starting at offset,
    // so a coded body with the same scale and offset can store it without further loss. With step
    // 0.5, offset 0 and enough levels, 1.3 becomes level 3 and so 1.5. levels must be at least 1,
    // since std::clamp needs a lower bound no greater than the upper.
    if (field.step > 0.0f) {
        double level = std::round((value - field.offset) / field.step);
        int code = static_cast<int>(std::clamp(level, 0.0, static_cast<double>(field.levels - 1)));
        return static_cast<float>(code) * field.step + field.offset;
    }
    return static_cast<float>(value);
}

std::vector<float> fieldValues(const FieldSpec& field) {
    std::vector<float> values;
    values.reserve(static_cast<size_t>(field.nx) * static_cast<size_t>(field.ny) * static_cast<size_t>(field.nz));
    for (int k = 0; k < field.nz; ++k)
        for (int j = 0; j < field.ny; ++j)
            for (int i = 0; i < field.nx; ++i) values.push_back(fieldValue(field, i, j, k));
    return values;
}

Space boxSpace(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    Space space{};
    SpaceReset(&space);
    SpaceSetBox(&space, xmin, xmax, ymin, ymax, zmin, zmax, false);
    return space;
}

Space rotatedSpace(double x0, double y0, double z0, double width, double height, double zExtent, double angle) {
    Space space{};
    SpaceReset(&space);
    SpaceSetRotated3d(&space, x0, y0, z0, width, height, zExtent, angle, false);
    return space;
}

// The array sizes in the parameter list are not enforced by the language: origin must point to at
// least three doubles and axes to nine.
Space frameSpace(const double origin[3], const double axes[9]) {
    Space space{};
    SpaceReset(&space);
    SpaceSetFrame(&space, origin[0], origin[1], origin[2], axes, false);
    return space;
}

// ---- Binary grid ----------------------------------------------------------------------

namespace {

// Writes the whole file into out: opening word, describing tokens, bodies, then the tokens that
// follow them. Both buildGridFile and writeGridFile go through here, so the in-memory and on-disk
// forms cannot drift apart. The counts, data order, brick sizes, scale and offset are written
// ahead of the body they describe.
void emitGridFile(const GridFilePlan& plan, OrderedBytes& out) {
    uint32_t magic = magicWord(plan);
    // Split by shifts, the first byte in the file is the word's highest on any host.
    uint8_t magicBytes[4] = {uint8_t(magic >> 24), uint8_t(magic >> 16), uint8_t(magic >> 8), uint8_t(magic)};
    out.raw(magicBytes, 4);

    intToken(out, 2, plan.version);
    if (!plan.description.empty()) textToken(out, 23, plan.description);
    if (plan.writeSpaceToken) {
        // The version chooses the form of the space block: 2 from version 80 on, 1 before.
        // Changing plan.version can therefore change the block as well as token 2.
        std::vector<uint8_t> block = spaceBlockBytes(plan.space, plan.version >= 80 ? 2 : 1);
        out.tokenHead(73, static_cast<int64_t>(block.size()));
        out.raw(block.data(), block.size());
    } else {
        // Without the space block the box goes out as separate doubles under consecutive ids: 3 to
        // 6 for a 2D grid, 3 to 8 for a 3D one.
        for (int i = 0; i < (plan.is3d ? 6 : 4); ++i) {
            out.tokenHead(3 + i, 8);
            out.f64(plan.box[i]);
        }
    }
    intToken(out, 9, plan.nx);
    intToken(out, 10, plan.ny);
    if (plan.is3d) intToken(out, 11, plan.nz);
    if (!plan.relatedPath.empty()) textToken(out, 12, plan.relatedPath);
    if (!plan.valueName.empty()) textToken(out, 13, plan.valueName);
    if (!plan.is3d && !plan.faultPath.empty()) textToken(out, 14, plan.faultPath);
    if (!plan.is3d && !plan.secondPolygonPath.empty()) textToken(out, 15, plan.secondPolygonPath);
    if (!plan.parameterValues.empty()) {
        intToken(out, 61, 1);
        out.tokenHead(62, 8 * static_cast<int64_t>(plan.parameterValues.size()));
        for (double v : plan.parameterValues) out.f64(v);
    }
    intToken(out, 22, plan.valueUnits);
    // A negative gridKind means the token is left out, so 0 remains a value that can be written.
    if (plan.gridKind >= 0) intToken(out, 75, plan.gridKind);
    // A full ConformalPlan takes precedence over the bare conformalType, which is looked at only
    // when there is no such plan. Neither is used for a 2D grid.
    if (plan.is3d && plan.conformal) {
        const ConformalPlan& c = *plan.conformal;
        intToken(out, 52, c.type);
        out.tokenHead(67, 8);
        out.f64(c.realParameter);
        if (!c.topPath.empty()) textToken(out, 53, c.topPath);
        // The number accompanies a path even when it is zero; without a path it is written only if
        // it is not zero. A top with neither leaves no trace except token 57. The bottom follows
        // the same rule.
        if (!c.topPath.empty() || c.topNumber != 0.0) {
            out.tokenHead(55, 8);
            out.f64(c.topNumber);
        }
        if (!c.bottomPath.empty()) textToken(out, 54, c.bottomPath);
        if (!c.bottomPath.empty() || c.bottomNumber != 0.0) {
            out.tokenHead(56, 8);
            out.f64(c.bottomNumber);
        }
        intToken(out, 57, c.topInteger);
        intToken(out, 58, c.bottomInteger);
        if (!c.cellFlags.empty()) {
            out.tokenHead(66, 4 * static_cast<int64_t>(c.cellFlags.size()));
            for (int32_t v : c.cellFlags) out.i32(v);
        }
        if (!c.spacing.empty()) {
            out.tokenHead(65, 4 * static_cast<int64_t>(c.spacing.size()));
            for (float v : c.spacing) out.f32(v);
        }
        if (!c.base.empty()) {
            out.tokenHead(64, 4 * static_cast<int64_t>(c.base.size()));
            for (float v : c.base) out.f32(v);
        }
    } else if (plan.is3d && plan.conformalType >= 0) {
        intToken(out, 52, plan.conformalType);
    }
    intToken(out, 68, plan.nullCount);
    out.tokenHead(25, 1);
    uint8_t flags = plan.border ? 0x08 : 0;
    out.raw(&flags, 1);
    if (plan.extremes) {
        out.tokenHead(76, 8);
        out.f32(plan.extremes->first);
        out.f32(plan.extremes->second);
    }
    bool bricked = isBricked(plan.body);
    // An override of 0 means none. Otherwise the order follows the body, 4 for bricks and 1 for
    // flat data; an override changes only this token, not how the nodes are really arranged.
    intToken(out, 78, plan.dataOrderOverride != 0 ? plan.dataOrderOverride : (bricked ? 4 : 1));
    if (bricked) {
        out.tokenHead(79, 12);
        // The override counts from 0 upward, so that a size of 0 can be declared. The body below
        // still uses brickSize[0], and only the declaration changes.
        out.i32(plan.brickSizeXOverride >= 0 ? plan.brickSizeXOverride : plan.brickSize[0]);
        out.i32(plan.brickSize[1]);
        out.i32(plan.brickSize[2]);
    }
    // Scale and offset go only with coded bodies, where codeOf has used the same two numbers. Real
    // bodies need no decoding.
    if (plan.body != GridBody::Real && plan.body != GridBody::BrickReal && plan.body != GridBody::None) {
        out.tokenHead(81, 4);
        out.f32(plan.scale);
        out.tokenHead(82, 4);
        out.f32(plan.offset);
    }
    if (!plan.date.empty()) textToken(out, 84, plan.date);
    // The test is for presence, not content: an empty list still produces a token, of length 0.
    if (plan.integers87) {
        out.tokenHead(87, 4 * static_cast<int64_t>(plan.integers87->size()));
        for (int32_t v : *plan.integers87) out.i32(v);
    }
    // Extra tokens come after the regular ones and before the bodies, so they can repeat an id
    // already written. Their bytes go out untouched and must already be in the file's order. A
    // declared length replaces only the number in the head; the value is still written in full.
    for (const auto& token : plan.extraTokens) {
        out.tokenHead(token.id, token.declaredLength.value_or(static_cast<int64_t>(token.value.size())));
        out.raw(token.value.data(), token.value.size());
    }

    // Writes one body token of the given kind. It may run twice, for bodyBefore and for the main
    // body, with the same nodes encoded in each kind's own way.
    auto writeBody = [&](GridBody body) {
        int64_t nx = plan.nx, ny = plan.ny, nz = plan.is3d ? plan.nz : 1;
        // The product is formed in 64 bits, so grids of more than 2147483647 nodes still get a
        // correct count.
        int64_t nodes = nx * ny * nz;
        size_t size = elementBytes(body);
        // The length and count deltas are meant for the main body, so one of another kind placed
        // before it stays consistent.
        bool main = body == plan.body;
        int64_t lengthDelta = main ? plan.bodyLengthDelta : 0;
        // Maps a running node index to its value. A field wins over the list, and a list that is
        // too short is filled up with zeros.
        auto valueAt = [&](int64_t index) {
            if (plan.field) {
                // Undoes index = i + nx * (j + ny * k). With nx 5 and ny 4, index 27 gives i = 2,
                // j = 5 % 4 = 1 and k = 27 / 20 = 1.
                int64_t i = index % nx, j = (index / nx) % ny, k = index / (nx * ny);
                return fieldValue(*plan.field, static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
            }
            return index < static_cast<int64_t>(plan.values.size()) ? plan.values[static_cast<size_t>(index)] : 0.0f;
        };
        if (!isBricked(body)) {
            out.tokenHead(bodyToken(body), nodes * static_cast<int64_t>(size) + lengthDelta);
            for (int64_t i = 0; i < nodes; ++i) writeElement(out, body, valueAt(i), plan);
            return;
        }
        // Sizes below 1 are raised to 1, because the brick counts are found by dividing by them.
        int64_t bx = std::max(plan.brickSize[0], 1), by = std::max(plan.brickSize[1], 1),
                bz = std::max(plan.brickSize[2], 1);
        // Rounds up so that a partly filled brick at the far side is counted: 10 nodes in bricks
        // of 4 give 3 bricks.
        int64_t kx = (nx + bx - 1) / bx, ky = (ny + by - 1) / by, kz = (nz + bz - 1) / bz;
        int64_t bricks = kx * ky * kz;
        // Bricks are clipped to the grid and never padded, so together they hold each node once;
        // only an 8-byte count per brick is added. A 10 x 10 x 10 byte grid in bricks of 4 has 27
        // bricks and takes 1000 + 27 * 8 = 1216 bytes.
        int64_t length = nodes * static_cast<int64_t>(size) + bricks * 8;
        out.tokenHead(bodyToken(body), length + lengthDelta);
        bool first = main;
        for (int64_t kb = 0; kb < kz; ++kb)
            for (int64_t jb = 0; jb < ky; ++jb)
                for (int64_t ib = 0; ib < kx; ++ib) {
                    int64_t i0 = ib * bx, j0 = jb * by, k0 = kb * bz;
                    // The last brick on an axis takes what is left: with 10 nodes and bricks of 4
                    // the widths are 4, 4 and 2.
                    int64_t wx = std::min(bx, nx - i0), wy = std::min(by, ny - j0), wz = std::min(bz, nz - k0);
                    // The count is 64 bits wide even in the old layout, whose token lengths are 32
                    // bits; the length computed above relies on that. The delta touches only the
                    // first brick of the main body.
                    out.i64(wx * wy * wz + (first ? plan.firstBrickCountDelta : 0));
                    first = false;
                    // The nodes inside a brick run in the same order as in the grid, x fastest,
                    // and are turned back into whole-grid indices to fetch their values.
                    for (int64_t k = 0; k < wz; ++k)
                        for (int64_t j = 0; j < wy; ++j)
                            for (int64_t i = 0; i < wx; ++i)
                                writeElement(out, body, valueAt((i0 + i) + nx * ((j0 + j) + ny * (k0 + k))), plan);
                }
    };
    // The bodies come before the polygons, the history lines and tokensAfterBody. Anything a
    // reader should meet ahead of the data belongs in extraTokens instead.
    if (plan.bodyBefore != GridBody::None) writeBody(plan.bodyBefore);
    if (plan.body != GridBody::None) writeBody(plan.body);
    for (const auto& polygon : plan.polygons) polygonToken(out, 69, polygon);
    for (const auto& polygon : plan.secondPolygons) polygonToken(out, 70, polygon);
    for (const auto& line : plan.history) textToken(out, 24, line);
    for (const auto& token : plan.tokensAfterBody) {
        out.tokenHead(token.id, token.declaredLength.value_or(static_cast<int64_t>(token.value.size())));
        out.raw(token.value.data(), token.value.size());
    }
}

}  // namespace

std::vector<uint8_t> buildGridFile(const GridFilePlan& plan) {
    // Only NewLittle is little-endian, and only OldBig has 32-bit token lengths; NewBig combines
    // big-endian order with 64-bit lengths.
    OrderedBytes out(plan.layout != GridLayout::NewLittle, plan.layout != GridLayout::OldBig);
    emitGridFile(plan, out);
    // bytes() returns a reference, so the explicit move hands over the buffer instead of copying
    // it. out is not used again.
    return std::move(out.bytes());
}

// Writes the same bytes as buildGridFile but passes them on in pieces of about a megabyte. The
// last flush sends the remainder and also reports a write that failed earlier, so its result must
// be returned.
bool writeGridFile(const std::string& path, const GridFilePlan& plan) {
    return writeOutputFile(path, [&](FILE* file) {
        OrderedBytes out(plan.layout != GridLayout::NewLittle, plan.layout != GridLayout::OldBig, file);
        emitGridFile(plan, out);
        return out.flush();
    });
}

// ---- Broken binary grids --------------------------------------------------------------

std::vector<GridDamage> allGridDamages() {
    // Kept by hand: a new damage must be added here, in gridDamageName and in planForDamage, since
    // code that loops over this list sees nothing else.
    return {GridDamage::BadMagic,          GridDamage::TokenIdTooLarge,   GridDamage::BodyLengthWrong,
            GridDamage::TruncatedBody,     GridDamage::LengthPastEnd,     GridDamage::NegativeLength,
            GridDamage::ZeroNodeCount,     GridDamage::HugeNodeCounts,    GridDamage::VersionLengthWrong,
            GridDamage::BadConformalType,  GridDamage::BrickCountWrong,   GridDamage::BricksWithoutOrder,
            GridDamage::BrickSizeZero,     GridDamage::PolygonLengthWrong, GridDamage::BorderTooSmall,
            GridDamage::CountAfterBody,    GridDamage::ScaleNotANumber,   GridDamage::OffsetInfinite};
}

// There is no default case, so a compiler that checks enum switches can point out a missing name.
// The text after the switch covers a value outside the enum.
const char* gridDamageName(GridDamage damage) {
    switch (damage) {
    case GridDamage::BadMagic: return "BadMagic";
    case GridDamage::TokenIdTooLarge: return "TokenIdTooLarge";
    case GridDamage::BodyLengthWrong: return "BodyLengthWrong";
    case GridDamage::TruncatedBody: return "TruncatedBody";
    case GridDamage::LengthPastEnd: return "LengthPastEnd";
    case GridDamage::NegativeLength: return "NegativeLength";
    case GridDamage::ZeroNodeCount: return "ZeroNodeCount";
    case GridDamage::HugeNodeCounts: return "HugeNodeCounts";
    case GridDamage::VersionLengthWrong: return "VersionLengthWrong";
    case GridDamage::BadConformalType: return "BadConformalType";
    case GridDamage::BrickCountWrong: return "BrickCountWrong";
    case GridDamage::BricksWithoutOrder: return "BricksWithoutOrder";
    case GridDamage::BrickSizeZero: return "BrickSizeZero";
    case GridDamage::PolygonLengthWrong: return "PolygonLengthWrong";
    case GridDamage::BorderTooSmall: return "BorderTooSmall";
    case GridDamage::CountAfterBody: return "CountAfterBody";
    case GridDamage::ScaleNotANumber: return "ScaleNotANumber";
    case GridDamage::OffsetInfinite: return "OffsetInfinite";
    }
    return "?";
}

// Starts from a 5 x 4 x 3 grid of reals with some nulls and changes what the damage needs.
// BadMagic and TruncatedBody leave the plan alone, because damagedGridFile applies them to the
// finished bytes.
GridFilePlan planForDamage(GridDamage damage, GridLayout layout) {
    GridFilePlan plan;
    plan.layout = layout;
    plan.is3d = true;
    plan.nx = 5;
    plan.ny = 4;
    plan.nz = 3;
    plan.values = patternValues(5, 4, 3, true);
    plan.body = GridBody::Real;
    bool bigEndian = layout != GridLayout::NewLittle;
    // Token values in a plan are written as they stand, so an integer has to be put into the
    // layout's byte order here.
    auto intBytes = [bigEndian](int32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        if (bigEndian) std::reverse(b.begin(), b.end());
        return b;
    };
    switch (damage) {
    case GridDamage::BadMagic: break;
    case GridDamage::TokenIdTooLarge: plan.extraTokens.push_back({101, {}, std::nullopt}); break;
    // The 60 reals take 240 bytes while the token declares 236. The data itself is written in
    // full.
    case GridDamage::BodyLengthWrong: plan.bodyLengthDelta = -4; break;
    case GridDamage::TruncatedBody: break;
    case GridDamage::LengthPastEnd: plan.extraTokens.push_back({23, {'a', 'b'}, 1000000}); break;
    case GridDamage::NegativeLength: plan.extraTokens.push_back({23, {}, -8}); break;
    case GridDamage::ZeroNodeCount: plan.nx = 0; break;
    case GridDamage::HugeNodeCounts:
        // No body is requested, since writeBody would loop over the product of these counts. A
        // token 30 with only 16 bytes takes its place, so the file stays small while claiming
        // enormous dimensions.
        plan.nx = plan.ny = plan.nz = 2147483647;
        plan.body = GridBody::None;
        plan.extraTokens.push_back({30, std::vector<uint8_t>(16, 0), std::nullopt});
        break;
    // A second version token, five bytes long where intToken writes four.
    case GridDamage::VersionLengthWrong: plan.extraTokens.push_back({2, {0, 0, 0, 80, 0}, std::nullopt}); break;
    case GridDamage::BadConformalType: plan.conformalType = 4; break;
    case GridDamage::BrickCountWrong: plan.body = GridBody::BrickReal; plan.firstBrickCountDelta = 1; break;
    case GridDamage::BricksWithoutOrder: plan.body = GridBody::BrickReal; plan.dataOrderOverride = 1; break;
    // Only the declared x size becomes 0; the bricks themselves are still cut with the plan's real
    // size.
    case GridDamage::BrickSizeZero: plan.body = GridBody::BrickReal; plan.brickSizeXOverride = 0; break;
    case GridDamage::PolygonLengthWrong: {
        // A count of two calls for 4 + 32 = 36 bytes, but the value is resized to 20. The token's
        // length is honest, and it is the count inside that disagrees with it.
        std::vector<uint8_t> value = intBytes(2);
        value.resize(4 + 16, 0);  // room for one vertex, count says two
        plan.extraTokens.push_back({69, value, std::nullopt});
        break;
    }
    case GridDamage::BorderTooSmall:
        plan.border = true;
        plan.nx = 2;
        // The values are made again because the row length has changed from 5 to 2; keeping the
        // old list would give nodes values that no longer match their position.
        plan.values = patternValues(2, 4, 3, false);
        break;
    // Token 9 has already been written with nx = 5, so this repeats it with 7 once the data has
    // gone by.
    case GridDamage::CountAfterBody: plan.tokensAfterBody.push_back({9, intBytes(7), std::nullopt}); break;
    case GridDamage::ScaleNotANumber:
    case GridDamage::OffsetInfinite: {
        // The writer's own scale and offset tokens come first; this one overrides them.
        plan.body = GridBody::Short;
        plan.scale = 0.5f;
        // These are the IEEE 754 bit patterns of a quiet NaN and of positive infinity. Passing
        // them as integers keeps the bits exact and lets intBytes put them in file order.
        std::vector<uint8_t> value = intBytes(damage == GridDamage::ScaleNotANumber ? 0x7FC00000 : 0x7F800000);
        plan.extraTokens.push_back({damage == GridDamage::ScaleNotANumber ? 81 : 82, value, std::nullopt});
        break;
    }
    }
    return plan;
}

std::vector<uint8_t> damagedGridFile(GridDamage damage, GridLayout layout) {
    std::vector<uint8_t> bytes = buildGridFile(planForDamage(damage, layout));
    // The first four bytes are overwritten in place, so the length and everything behind them stay
    // as built.
    if (damage == GridDamage::BadMagic) std::memcpy(bytes.data(), "v+v+", 4);
    // Ten bytes are not a whole number of 4-byte reals, so a body that ends the file is cut in the
    // middle of a value.
    if (damage == GridDamage::TruncatedBody) bytes.resize(bytes.size() - 10);
    return bytes;
}

// ---- Byte grids -----------------------------------------------------------------------

GridFilePlan byteGridPlan(int nx, int ny, int nz, bool bricked, GridLayout layout, bool border) {
    GridFilePlan plan;
    plan.is3d = true;
    plan.layout = layout;
    plan.border = border;
    // The border adds one node on each side, so the plan's counts include it: 10 nodes across
    // become 12.
    plan.nx = nx + (border ? 2 : 0);
    plan.ny = ny + (border ? 2 : 0);
    plan.nz = nz + (border ? 2 : 0);
    plan.body = bricked ? GridBody::BrickByte : GridBody::Byte;
    plan.brickSize[0] = plan.brickSize[1] = plan.brickSize[2] = 4;
    plan.scale = 0.5f;
    plan.offset = -3.0f;
    plan.nullCount = -1;
    size_t index = 0;
    for (int k = 0; k < plan.nz; ++k)
        for (int j = 0; j < plan.ny; ++j)
            for (int i = 0; i < plan.nx; ++i, ++index) {
                // Codes stay below 250, clear of 255, which marks a null. Steps of 0.5 are exact
                // in a float, so encoding gives the code back: node (1, 2, 1) has code 14 and
                // value 14 * 0.5 - 3 = 4, and (4 + 3) / 0.5 is 14 again. Nodes at index 2, 7, 12
                // and so on are null.
                int code = (i + 3 * j + 7 * k) % 250;
                plan.values.push_back(index % 5 == 2 ? 1e20f : static_cast<float>(code) * plan.scale + plan.offset);
            }
    return plan;
}

GridFilePlan byteBrickFixture() {
    // Ten nodes do not divide into bricks of four, so each axis ends in a clipped brick two nodes
    // wide.
    GridFilePlan plan = byteGridPlan(10, 10, 10, true, GridLayout::NewLittle, false);
    plan.version = 80;
    return plan;
}

std::vector<ByteGridDamage> allByteGridDamages() {
    return {ByteGridDamage::SectionOneShort, ByteGridDamage::BrickCountOff,   ByteGridDamage::TruncatedBody,
            ByteGridDamage::NegativeLength,  ByteGridDamage::RealBodyFirst,   ByteGridDamage::RealBricksFirst,
            ByteGridDamage::LegacyWord};
}

const char* byteGridDamageName(ByteGridDamage damage) {
    switch (damage) {
    case ByteGridDamage::SectionOneShort: return "SectionOneShort";
    case ByteGridDamage::BrickCountOff: return "BrickCountOff";
    case ByteGridDamage::TruncatedBody: return "TruncatedBody";
    case ByteGridDamage::NegativeLength: return "NegativeLength";
    case ByteGridDamage::RealBodyFirst: return "RealBodyFirst";
    case ByteGridDamage::RealBricksFirst: return "RealBricksFirst";
    case ByteGridDamage::LegacyWord: return "LegacyWord";
    }
    return "?";
}

// Gives the sound plan that damagedByteGridFile then breaks. Bricks are needed for a wrong brick
// count, and also when real bricks come first, because emitGridFile takes the data order and brick
// size tokens from the main body.
GridFilePlan planForByteDamage(ByteGridDamage damage, GridLayout layout) {
    bool bricked = damage == ByteGridDamage::BrickCountOff || damage == ByteGridDamage::RealBricksFirst;
    return byteGridPlan(5, 4, 3, bricked, layout, false);
}

std::vector<uint8_t> damagedByteGridFile(ByteGridDamage damage, GridLayout layout) {
    GridFilePlan plan = planForByteDamage(damage, layout);
    switch (damage) {
    // The 60 one-byte nodes are declared as 59 bytes.
    case ByteGridDamage::SectionOneShort: plan.bodyLengthDelta = -1; break;
    case ByteGridDamage::BrickCountOff: plan.firstBrickCountDelta = 1; break;
    case ByteGridDamage::NegativeLength: plan.extraTokens.push_back({23, {}, -8}); break;
    // A sound body of reals is written ahead of the byte body, so the file holds both tokens, 30
    // first and then 83.
    case ByteGridDamage::RealBodyFirst: plan.bodyBefore = GridBody::Real; break;
    case ByteGridDamage::RealBricksFirst: plan.bodyBefore = GridBody::BrickReal; break;
    case ByteGridDamage::TruncatedBody:
    case ByteGridDamage::LegacyWord:
        break;
    }
    std::vector<uint8_t> bytes = buildGridFile(plan);
    if (damage == ByteGridDamage::TruncatedBody) bytes.resize(bytes.size() - 7);
    if (damage == ByteGridDamage::LegacyWord) {
        const int32_t legacy = 320;  // native order, as the old files were written
        // Only the opening word is replaced. The number equals the length of the header record
        // that buildLegacy writes, but what follows here is still the token file.
        std::memcpy(bytes.data(), &legacy, 4);
    }
    return bytes;
}

// ---- Null cases -----------------------------------------------------------------------

GridFilePlan nullCasePlan(GridNullCase nullCase, GridBody body) {
    // Builds a 4 x 3 x 2 grid in which the null nodes and the declared null count are controlled
    // together. The same pattern serves real and coded bodies.
    GridFilePlan plan;
    plan.is3d = true;
    plan.layout = GridLayout::NewLittle;
    plan.nx = 4;
    plan.ny = 3;
    plan.nz = 2;
    plan.body = body;
    bool real = body == GridBody::Real || body == GridBody::BrickReal;
    // Three ways a null can appear in a body of reals: the exact value, one inside isNull's band,
    // and NaN. Coded bodies turn each of them into the same code, so they use only the first.
    const float nullSpellings[3] = {1e20f, real ? 1e20f + 5e14f : 1e20f, real ? std::nanf("") : 1e20f};
    int index = 0;
    for (int k = 0; k < plan.nz; ++k)
        for (int j = 0; j < plan.ny; ++j)
            for (int i = 0; i < plan.nx; ++i, ++index) {
                bool isNullNode = nullCase == GridNullCase::AllNull ||
                                  (nullCase != GridNullCase::CountZero && index % 4 == 1);
                // Nulls fall on index 1, 5, 9 and so on. Since 4 and 3 share no factor, taking the
                // spelling by index % 3 gives 1, 2, 0 in turn, so each spelling is used.
                plan.values.push_back(isNullNode ? nullSpellings[index % 3] : static_cast<float>(i + 10 * j + 100 * k));
            }
    switch (nullCase) {
    case GridNullCase::CountUnknown: plan.nullCount = -1; break;
    case GridNullCase::CountZero: plan.nullCount = 0; break;
    case GridNullCase::CountExact:
    // The count is taken after the values are filled in: 6 of 24 nodes for CountExact and 24 for
    // AllNull.
    case GridNullCase::AllNull: plan.nullCount = nullsInPlan(plan); break;
    }
    return plan;
}

// Counts with the same test codeOf uses. It looks only at plan.values, so nulls that would come
// from plan.field are not included.
int nullsInPlan(const GridFilePlan& plan) {
    int nulls = 0;
    for (float v : plan.values) nulls += isNull(v) || std::isnan(v) ? 1 : 0;
    return nulls;
}

// ---- Legacy grids ---------------------------------------------------------------------

namespace {

// Fills a fixed-width field, padding with blanks on the right and cutting longer text. The header
// must already reach offset + width, as the index is not checked.
void putText(std::vector<uint8_t>& header, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) header[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

// The format must take the width through '*' and then a double. Numbers are right-aligned: 1.5 as
// \"%*.6f\" in 16 columns is eight blanks and 1.500000. Text wider than the field loses its last
// characters.
void putNumber(std::vector<uint8_t>& header, size_t offset, size_t width, const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(width), value);
    putText(header, offset, buffer, width);
}

// A four-column field holds counts up to 9999; a longer number would keep only its leading digits.
void putInteger(std::vector<uint8_t>& header, size_t offset, size_t width, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*d", static_cast<int>(width), value);
    putText(header, offset, buffer, width);
}

// Frames a body with a length before and after it. The two are passed separately so that either
// can be made to disagree with the body; the overload below gives the sound form.
void record(BigEndianBytes& out, const std::vector<uint8_t>& body, int32_t lead, int32_t trail) {
    out.i32(lead);
    out.raw(body.data(), body.size());
    out.i32(trail);
}

void record(BigEndianBytes& out, const std::vector<uint8_t>& body) {
    record(out, body, static_cast<int32_t>(body.size()), static_cast<int32_t>(body.size()));
}

std::vector<uint8_t> floatsBigEndian(const float* values, size_t count) {
    BigEndianBytes bytes;
    for (size_t i = 0; i < count; ++i) bytes.f32(values[i]);
    return bytes.bytes();
}

// Deviations from a sound legacy file. The defaults describe no fault at all, which is how
// buildLegacyGrid uses them.
struct LegacyFaults {
    int headerLengthDelta = 0;
    int headerTrailerDelta = 0;
    int rowLengthDelta = 0;
    int rowTrailerDelta = 0;
    int dataLengthDelta = 0;
    // A total length rather than a delta: 60 bytes of names and a 4-byte count.
    int trailer1Length = 64;
};

// Writes the header record, the optional records it announces, and then the values. A 2D grid ends
// after its rows; a 3D grid stores its values in one record and may add trailer records.
std::vector<uint8_t> buildLegacy(const LegacyGridPlan& plan, const LegacyFaults& faults) {
    std::vector<uint8_t> header(320, ' ');
    putText(header, 24, plan.typeWord.empty() ? (plan.is3d ? "3GRD" : "GRID") : plan.typeWord, 4);
    putText(header, 40, plan.description, 40);
    // This mark announces the projection record written after the header, so both depend on the
    // same flag.
    if (plan.withProjection) putText(header, 152, "Y", 4);
    for (int i = 0; i < 4; ++i) putNumber(header, 160 + 16 * static_cast<size_t>(i), 16, "%*.6f", plan.box[i]);
    putInteger(header, 240, 4, plan.nx);
    putInteger(header, 244, 4, plan.ny);
    putText(header, 288, plan.valueName, 8);
    if (plan.is3d) {
        // Columns 300 to 319 have two uses: a 3D header puts the last box limit at 304, while a 2D
        // header keeps the fault path there. The two branches must stay exclusive.
        putNumber(header, 268, 16, "%*.6f", plan.box[4]);
        putInteger(header, 284, 4, plan.nz);
        putNumber(header, 304, 16, "%*.6f", plan.box[5]);
    } else {
        if (plan.with80ByteRecord) putText(header, 296, "Y", 4);
        std::string fault = plan.faultPath;
        // 16 characters at 304, then the last 4 at 300.
        putText(header, 304, fault.substr(0, std::min<size_t>(16, fault.size())), 16);
        putText(header, 300, fault.size() > 16 ? fault.substr(16) : std::string(), 4);
    }
    BigEndianBytes out;
    record(out, header, 320 + faults.headerLengthDelta, 320 + faults.headerTrailerDelta);
    if (!plan.is3d && plan.with80ByteRecord) record(out, std::vector<uint8_t>(80, ' '));
    if (plan.withProjection) {
        std::vector<uint8_t> projection(160, ' ');
        putInteger(projection, 0, 4, plan.projection);
        putInteger(projection, 4, 4, plan.zone);
        putInteger(projection, 8, 4, plan.xyUnits);
        putText(projection, 12, plan.zUnits, 2);
        if (plan.is3d) putText(projection, 14, "FT", 2);
        for (int i = 0; i < 8; ++i) putNumber(projection, 16 + 16 * static_cast<size_t>(i), 16, "%*.4f", plan.parameters[i]);
        record(out, projection);
    }
    std::vector<float> values = plan.values;
    size_t nodes = static_cast<size_t>(plan.nx) * static_cast<size_t>(plan.ny) * static_cast<size_t>(plan.is3d ? plan.nz : 1);
    // Makes the list fit the counts exactly, with zeros for missing values and extra ones dropped,
    // so the reads below stay inside it.
    values.resize(nodes, 0.0f);
    if (!plan.is3d) {
        for (int j = 0; j < plan.ny; ++j) {
            std::vector<uint8_t> row = floatsBigEndian(values.data() + static_cast<size_t>(j) * static_cast<size_t>(plan.nx),
                                                       static_cast<size_t>(plan.nx));
            // Any nonzero delta drops one value from the first row, whatever its size. Both
            // framing lengths are then taken from the shortened row, so they agree with each other
            // but describe one column too few.
            if (j == 0 && faults.rowLengthDelta != 0) row.resize(row.size() - 4);
            int32_t length = static_cast<int32_t>(row.size());
            record(out, row, length, length + (j == 0 ? faults.rowTrailerDelta : 0));
        }
        return out.bytes();
    }
    std::vector<uint8_t> data = floatsBigEndian(values.data(), nodes);
    // The changed length goes to both ends of the record while the values stay complete, so the
    // two lengths match each other but not the data.
    int32_t length = static_cast<int32_t>(data.size()) + faults.dataLengthDelta;
    record(out, data, length, length);
    // trailerRecords is cumulative: 2 writes the first and second groups, 3 writes them all.
    if (plan.trailerRecords >= 1) {
        std::vector<uint8_t> first(60, ' ');
        putText(first, 0, "first.3grd", 20);
        putText(first, 20, "second.3grd", 20);
        putText(first, 40, "", 20);
        // Leaves room for the 4-byte count at the end. With the default 64 the 60 bytes of names
        // stay whole; with 60 the third, blank name loses four columns. The length must not be
        // below 4, as the subtraction is unsigned.
        first.resize(static_cast<size_t>(faults.trailer1Length) - 4, ' ');
        BigEndianBytes count;
        count.i32(plan.parameterCount);
        first.insert(first.end(), count.bytes().begin(), count.bytes().end());
        record(out, first);
        // The parameter record exists only if the count just written is positive. Three parameters
        // give 4 + 3 * 8 = 28 bytes, holding 0.5, 1.0 and 1.5 after the leading integer.
        if (plan.parameterCount > 0) {
            BigEndianBytes parameters;
            parameters.i32(7);
            for (int i = 0; i < plan.parameterCount; ++i) parameters.f64(0.5 * (i + 1));
            record(out, parameters.bytes());
        }
    }
    if (plan.trailerRecords >= 2) {
        BigEndianBytes third;
        for (int i = 0; i < 24; ++i) third.u8(0);
        third.f32(2.5f);
        record(out, third.bytes());
    }
    if (plan.trailerRecords >= 3) {
        std::vector<uint8_t> names(40, ' ');
        putText(names, 0, "top.2grd", 20);
        putText(names, 20, "base.2grd", 20);
        // This record comes to 40 + 4 * 4 + 3 * 4 + 2 * 4 = 76 bytes, with the numbers directly
        // after the two names.
        BigEndianBytes fourth;
        fourth.raw(names.data(), names.size());
        fourth.f32(1.0f);
        fourth.f32(2.0f);
        fourth.f32(3.0f);
        fourth.f32(4.0f);
        fourth.i32(5);
        fourth.i32(6);
        fourth.i32(1);
        fourth.f32(7.0f);
        fourth.f32(8.0f);
        record(out, fourth.bytes());
    }
    return out.bytes();
}

}  // namespace

std::vector<uint8_t> buildLegacyGrid(const LegacyGridPlan& plan) { return buildLegacy(plan, LegacyFaults{}); }

// Values show their node as digits: (3, 2, 1) holds 123. They stay distinct while nx and ny are at
// most 10.
LegacyGridPlan legacyGrid3dPlan(int nx, int ny, int nz) {
    LegacyGridPlan plan;
    plan.is3d = true;
    plan.nx = nx;
    plan.ny = ny;
    plan.nz = nz;
    plan.values.clear();
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) plan.values.push_back(static_cast<float>(i + 10 * j + 100 * k));
    return plan;
}

std::vector<LegacyDamage> allLegacyDamages() {
    return {LegacyDamage::HeaderLengthWrong, LegacyDamage::HeaderTrailerWrong, LegacyDamage::RowLengthWrong,
            LegacyDamage::RowTrailerWrong,   LegacyDamage::DataLengthWrong,    LegacyDamage::TrailerLengthWrong,
            LegacyDamage::Truncated,         LegacyDamage::CountsPastEnd};
}

const char* legacyDamageName(LegacyDamage damage) {
    switch (damage) {
    case LegacyDamage::HeaderLengthWrong: return "HeaderLengthWrong";
    case LegacyDamage::HeaderTrailerWrong: return "HeaderTrailerWrong";
    case LegacyDamage::RowLengthWrong: return "RowLengthWrong";
    case LegacyDamage::RowTrailerWrong: return "RowTrailerWrong";
    case LegacyDamage::DataLengthWrong: return "DataLengthWrong";
    case LegacyDamage::TrailerLengthWrong: return "TrailerLengthWrong";
    case LegacyDamage::Truncated: return "Truncated";
    case LegacyDamage::CountsPastEnd: return "CountsPastEnd";
    }
    return "?";
}

std::vector<uint8_t> damagedLegacyGrid(LegacyDamage damage) {
    LegacyGridPlan plan;
    LegacyFaults faults;
    // The data record and the trailers exist only in 3D files, and the row records only in 2D
    // ones, so the damage decides which kind is built.
    bool is3d = damage == LegacyDamage::DataLengthWrong || damage == LegacyDamage::TrailerLengthWrong ||
                damage == LegacyDamage::Truncated;
    plan.is3d = is3d;
    plan.nx = 4;
    plan.ny = 3;
    plan.nz = is3d ? 2 : 1;
    plan.values = patternValues(plan.nx, plan.ny, plan.nz, false);
    plan.trailerRecords = is3d ? 3 : 0;
    switch (damage) {
    case LegacyDamage::HeaderLengthWrong: faults.headerLengthDelta = 1; break;
    case LegacyDamage::HeaderTrailerWrong: faults.headerTrailerDelta = 4; break;
    // The delta works only as a switch here; buildLegacy shortens the row by one whole value.
    case LegacyDamage::RowLengthWrong: faults.rowLengthDelta = 1; break;
    case LegacyDamage::RowTrailerWrong: faults.rowTrailerDelta = 4; break;
    case LegacyDamage::DataLengthWrong: faults.dataLengthDelta = -4; break;
    case LegacyDamage::TrailerLengthWrong: faults.trailer1Length = 60; break;
    case LegacyDamage::Truncated: break;
    case LegacyDamage::CountsPastEnd: break;
    }
    std::vector<uint8_t> bytes = buildLegacy(plan, faults);
    // Keeps the framed header of 320 + 8 bytes and 20 bytes more, so the next record breaks off
    // after its leading length and 16 bytes of its body.
    if (damage == LegacyDamage::Truncated) bytes.resize(320 + 8 + 20);
    if (damage == LegacyDamage::CountsPastEnd) {
        // The header record alone, claiming 9999 x 9999 nodes (400 MB of values).
        bytes.resize(320 + 8);
        // The 4 skips the length in front of the header; 240 and 244 are the columns where
        // buildLegacy puts nx and ny. The digits fill the four columns completely, so no blanks
        // are needed.
        for (size_t field : {240, 244}) std::memcpy(&bytes[4 + field], "9999", 4);
    }
    return bytes;
}

}  // namespace tools
