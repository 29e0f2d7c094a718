// Binary well display files written by our own code.
#include "tools/lib/bwd_writer.h"
#include "tools/lib/output_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// Written big-endian, the number puts these four letters at the start of the file in reading
// order. The BadMagic variant puts them there reversed.
constexpr int32_t kMagic = 0x626C696E;  // "blin"
// The block every header ends with, read and passed over.
const std::string kSkippedBlock = "skipped block";

// Appends a number's bytes with the highest first, on hosts of either byte order. The probe's
// first byte is 1 on a little-endian host, where the bytes are then taken from the back: the int32
// 1, stored as 01 00 00 00, goes out as 00 00 00 01. Floats and doubles pass through the same way.
void putBigEndian(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t probe = 1;
    const bool little = *reinterpret_cast<uint8_t*>(&probe) == 1;
    for (size_t i = 0; i < size; ++i) out.push_back(little ? bytes[size - 1 - i] : bytes[i]);
}

}  // namespace

// ---- the writer -------------------------------------------------------------------------------------

BwdWriter::BwdWriter(float version, double sizeScale, const double origin[3], double depthOffset,
                     const std::vector<BwdRgb>& colors, const std::string& title) {
    // The order of these calls is the file's layout. The version comes right after the magic
    // number, ahead of the fields whose presence depends on it.
    int32(kMagic);
    float32(version);
    float64(sizeScale);
    for (int i = 0; i < 3; ++i) float64(origin[i]);
    float64(depthOffset);
    const double v = version;
    // The limits meet versions stored as floats. The float nearest to 7.01 lies slightly above it,
    // so 7.01f gets this integer, while the one nearest to 7.99 lies slightly below, so 7.99f does
    // not get the double. Version 7.0 gets none of the extra fields, 8.0 the integer and the
    // double, and 8.01 the two texts as well.
    if (v > 7.01) int32(0);
    if (v > 7.99) float64(0.0);
    if (v > 8.005) {
        lengthText("reserved one");
        lengthText("reserved two");
    }
    lengthText(title);
    // An empty colour table still writes its count, 0. Each colour takes three integers, 12 bytes,
    // a size damagedBwdFile() relies on.
    int32(static_cast<int32_t>(colors.size()));
    for (const BwdRgb& c : colors) {
        int32(c.red);
        int32(c.green);
        int32(c.blue);
    }
    // damagedBwdFile() counts back from the end of the header over this block and the colours, so
    // a field added after the colour count must be allowed for there too.
    lengthText(kSkippedBlock);
}

// Besides serving the record methods, this lets a caller write a record by hand, with counts the
// methods would not produce.
BwdWriter& BwdWriter::int32(int32_t value) {
    putBigEndian(bytes_, &value, 4);
    return *this;
}

BwdWriter& BwdWriter::float32(float value) {
    putBigEndian(bytes_, &value, 4);
    return *this;
}

BwdWriter& BwdWriter::float64(double value) {
    putBigEndian(bytes_, &value, 8);
    return *this;
}

// Writes no count, so the caller must have written one before.
BwdWriter& BwdWriter::floats(const std::vector<float>& values) {
    for (float v : values) float32(v);
    return *this;
}

// The length counts bytes, and neither a terminating zero nor padding follows: "skipped block"
// takes 4 + 13 = 17 bytes.
BwdWriter& BwdWriter::lengthText(const std::string& text) {
    int32(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

// The first integer of a record is its opcode, here 0. The line, fill and symbol styles share one
// layout of six 4-byte words, 24 bytes, and differ in the opcode and the meaning of the arguments.
BwdWriter& BwdWriter::lineStyle(int colorIndex, int lineCode, float width) {
    return int32(0).int32(0).int32(colorIndex).int32(lineCode).float32(width).int32(0);
}

BwdWriter& BwdWriter::fillStyle(int colorIndex, int pattern, float scale) {
    return int32(1).int32(0).int32(colorIndex).int32(pattern).float32(scale).int32(0);
}

BwdWriter& BwdWriter::symbolStyle(int colorIndex, int symbol, float size) {
    return int32(2).int32(0).int32(colorIndex).int32(symbol).float32(size).int32(0);
}

// Two words longer than the line style, for weight and anchor, which stand between the height and
// the closing zero.
BwdWriter& BwdWriter::textStyle(int colorIndex, int font, float height, int weight, int anchor) {
    return int32(3).int32(0).int32(colorIndex).int32(font).float32(height).int32(weight).int32(anchor).int32(0);
}

// The line style's layout with one more word, the outline, before the closing zero.
BwdWriter& BwdWriter::outlineStyle(int colorIndex, int lineCode, float width, int outline) {
    return int32(16).int32(0).int32(colorIndex).int32(lineCode).float32(width).int32(outline).int32(0);
}

BwdWriter& BwdWriter::path(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                           const std::vector<float>& depth) {
    // The count is taken from depth, so x, y and z must have the same length or the following
    // records shift. The arrays stand one after another, not point by point: two points give 8 + 4
    // * 8 = 40 bytes.
    int32(4).int32(static_cast<int32_t>(depth.size()));
    return floats(x).floats(y).floats(z).floats(depth);
}

BwdWriter& BwdWriter::track(float left, float right) { return int32(5).float32(left).float32(right); }

BwdWriter& BwdWriter::curve(const std::vector<float>& values, const std::vector<float>& depths) {
    // The count comes from values alone, so depths must be equally long. The two filled areas
    // below follow the same rule and layout under their own opcodes.
    int32(6).int32(static_cast<int32_t>(values.size()));
    return floats(values).floats(depths);
}

BwdWriter& BwdWriter::pathInterval(float top, float bottom) { return int32(7).float32(top).float32(bottom); }

BwdWriter& BwdWriter::trackLine(float value, float top, float bottom) {
    return int32(8).float32(value).float32(top).float32(bottom);
}

BwdWriter& BwdWriter::depthMark(float depth) { return int32(9).float32(depth); }

BwdWriter& BwdWriter::sampledCurve(float step, float first, const std::vector<float>& values) {
    // Step and first depth take the place of a depths array, and here the count follows them
    // instead of coming right after the opcode.
    int32(10).float32(step).float32(first).int32(static_cast<int32_t>(values.size()));
    return floats(values);
}

BwdWriter& BwdWriter::filledArea(const std::vector<float>& values, const std::vector<float>& depths) {
    int32(11).int32(static_cast<int32_t>(values.size()));
    return floats(values).floats(depths);
}

BwdWriter& BwdWriter::filledAreaWithOutline(const std::vector<float>& values, const std::vector<float>& depths) {
    int32(15).int32(static_cast<int32_t>(values.size()));
    return floats(values).floats(depths);
}

BwdWriter& BwdWriter::symbol(float value, float depth) { return int32(12).float32(value).float32(depth); }

BwdWriter& BwdWriter::text(float value, float depth, const std::string& text) {
    // The length stands after the position, and the characters follow it without a terminator, as
    // in lengthText().
    int32(13).float32(value).float32(depth).int32(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

// Four bytes with no arguments. sampleWellDisplay() uses it for 14 and 77.
BwdWriter& BwdWriter::bareOpcode(int opcode) { return int32(opcode); }

bool BwdWriter::write(const std::string& path) const {
    return writeOutputBytes(path, bytes_.data(), bytes_.size());
}

// ---- sample displays ---------------------------------------------------------------------------------

std::vector<float> bwdVersions() { return {7.0f, 7.01f, 7.99f, 8.0f, 8.01f}; }

// Holds at least one record of every opcode from 0 to 16, and 77 besides. Without colours the
// table is empty, though the styles keep their indices.
BwdWriter sampleWellDisplay(float version, bool withColors) {
    const double origin[3] = {0.0, 0.0, 0.0};
    std::vector<BwdRgb> colors;
    if (withColors) colors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    BwdWriter w(version, 1.0, origin, 0.0, colors);
    // The path goes straight down, with z falling from 0 to -100 while the depth grows from 0 to
    // 100. The outline style takes index 3, the last of the four colours, or 4 when there is no
    // table.
    w.lineStyle(0, 1, 0.02f)
        .fillStyle(2, -1, 1.0f)
        .symbolStyle(3, 5, 1.5f)
        .textStyle(0, 1, 3.0f, 1, 1)
        .path({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -50.0f, -100.0f}, {0.0f, 50.0f, 100.0f})
        .track(0.0f, 10.0f)
        .curve({2.0f, 8.0f, 5.0f}, {10.0f, 50.0f, 90.0f})
        .sampledCurve(10.0f, 10.0f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        .lineStyle(1, 2, 0.01f)
        .pathInterval(20.0f, 70.0f)
        .trackLine(5.0f, 20.0f, 80.0f)
        .depthMark(40.0f)
        .filledArea({0.0f, 0.0f, 5.0f, 10.0f, 10.0f}, {30.0f, 60.0f, 45.0f, 60.0f, 30.0f})
        .symbol(5.0f, 25.0f)
        .text(5.0f, 75.0f, "Top A")
        .bareOpcode(14)
        .bareOpcode(77)
        .outlineStyle(withColors ? 3 : 4, 1, 0.03f, 1)
        .filledAreaWithOutline({1.0f, 1.0f, 9.0f, 9.0f}, {82.0f, 95.0f, 95.0f, 82.0f})
        .curve({3.0f, 7.0f}, {84.0f, 93.0f});
    return w;
}

BwdWriter demoWellDisplay() {
    const double origin[3] = {0.0, 0.0, 0.0};
    const std::vector<BwdRgb> colors = {{255, 255, 255}, {230, 40, 40}, {250, 200, 40}, {40, 160, 255}, {20, 20, 20}};
    BwdWriter w(8.01f, 1.0, origin, 0.0, colors, "Demo wells");
    // The line style written last here equals the one each pass of the loop writes last, so both
    // wells begin after the same styles.
    w.lineStyle(0, 1, 0.01f).lineStyle(1, 1, 0.02f).lineStyle(3, 1, 0.01f);
    w.fillStyle(2, -1, 1.0f).textStyle(0, 1, 40.0f, 1, 1);
    struct Well {
        float x0, y0, driftX, driftY;
        const char* name;
    };
    // The first well is vertical, the second drifts 1000 in x and 1200 in y on its way down.
    const Well wells[2] = {{455000.0f, 6790500.0f, 0.0f, 0.0f, "W-1"}, {456300.0f, 6789000.0f, 1000.0f, 1200.0f, "W-2"}};
    const char* const tops[3] = {"Sand_A", "Sand_B", "Lower_Carbonate"};
    for (const Well& well : wells) {
        // The path from 1600 to 2800 metres depth, drifting evenly; measured depth along it.
        std::vector<float> x, y, z, md;
        // Measured depth starts equal to the depth of the first point, as if the hole above were
        // vertical.
        double measured = 1600.0;
        // 25 points, 50 metres of depth apart. The first has no predecessor and so adds no length.
        for (int i = 0; i <= 24; ++i) {
            const double t = i / 24.0;
            x.push_back(static_cast<float>(well.x0 + well.driftX * t));
            y.push_back(static_cast<float>(well.y0 + well.driftY * t));
            z.push_back(static_cast<float>(1600.0 + 1200.0 * t));
            if (i > 0) {
                const double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1], dz = z[i] - z[i - 1];
                // Sums the straight distances between the stored points. The vertical well ends at
                // 2800, and the drifting one near 3570, since its path is sqrt(1000² + 1200² +
                // 1200²), about 1970 metres long.
                measured += std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            md.push_back(static_cast<float>(measured));
        }
        w.path(x, y, z, md).track(0.0f, 400.0f);
        // A log curve every 10 metres and a fill between the track's left edge and it.
        std::vector<float> values, depths, fillValues, fillDepths;
        // Keeps 50 metres clear of both ends of the path. In the vertical well the curve runs from
        // 1650 to 2750, which makes 111 values.
        for (double d = md.front() + 50.0; d <= md.back() - 50.0; d += 10.0) {
            // The product of sine and cosine stays within -1 and 1, so the values lie between 50
            // and 350, inside the track from 0 to 400.
            const double v = 200.0 + 150.0 * std::sin(d / 37.0) * std::cos(d / 113.0);
            values.push_back(static_cast<float>(v));
            depths.push_back(static_cast<float>(d));
        }
        // The fill's outline goes down the left edge at value 0 and then back up along the curve,
        // two points per depth. Following the curve downwards as well would make the outline cross
        // over itself.
        for (size_t i = 0; i < depths.size(); ++i) {
            fillValues.push_back(0.0f);
            fillDepths.push_back(depths[i]);
        }
        // The index is unsigned, so it is tested before it is lowered: the loop runs from the last
        // entry to 0, and not at all for an empty curve.
        for (size_t i = depths.size(); i-- > 0;) {
            fillValues.push_back(values[i]);
            fillDepths.push_back(depths[i]);
        }
        w.filledArea(fillValues, fillDepths);
        // A style record goes ahead of the record it is meant for, so the curve gets style 1 and
        // the marks and track line below get style 3.
        w.lineStyle(1, 1, 0.02f).curve(values, depths);
        w.lineStyle(3, 1, 0.01f);
        for (double d = 1700.0; d <= 2700.0; d += 100.0) w.depthMark(static_cast<float>(d));
        // The value 400 is the track's right edge, so this line closes the track along its whole
        // length.
        w.trackLine(400.0f, md.front(), md.back());
        // The tops stand at 1900, 2150 and 2400, and the value 420 puts them 20 to the right of
        // the track.
        for (int k = 0; k < 3; ++k) w.text(420.0f, static_cast<float>(1900.0 + 250.0 * k), tops[k]);
        w.text(420.0f, md.front() + 20.0f, well.name);
    }
    return w;
}

// ---- broken variants ---------------------------------------------------------------------------------

std::vector<BwdDamage> allBwdDamages() {
    // The list is kept by hand: a new kind of damage must be added here, in bwdDamageName() and in
    // damagedBwdFile().
    return {BwdDamage::BadMagic,       BwdDamage::TruncatedRecord,    BwdDamage::NegativeCount,
            BwdDamage::OnePointPath,   BwdDamage::BadColorIndex,      BwdDamage::CountPastEnd,
            BwdDamage::HugeColorCount, BwdDamage::NegativeColorCount, BwdDamage::TruncatedHeader,
            BwdDamage::NulBytes};
}

const char* bwdDamageName(BwdDamage damage) {
    // With no default case, compilers can warn when an enumerator is not handled. A value outside
    // the enumeration gives the empty name.
    switch (damage) {
    case BwdDamage::BadMagic: return "bad-magic";
    case BwdDamage::TruncatedRecord: return "truncated-record";
    case BwdDamage::NegativeCount: return "negative-count";
    case BwdDamage::OnePointPath: return "one-point-path";
    case BwdDamage::BadColorIndex: return "bad-color-index";
    case BwdDamage::CountPastEnd: return "count-past-end";
    case BwdDamage::HugeColorCount: return "huge-color-count";
    case BwdDamage::NegativeColorCount: return "negative-color-count";
    case BwdDamage::TruncatedHeader: return "truncated-header";
    case BwdDamage::NulBytes: return "nul-bytes";
    }
    return "";
}

std::vector<uint8_t> damagedBwdFile(BwdDamage damage) {
    const double origin[3] = {0.0, 0.0, 0.0};
    const std::vector<BwdRgb> colors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    // Each variant but NulBytes starts from this well-formed header and one line style, so the
    // damage is the one thing wrong with it.
    BwdWriter w(8.0f, 1.0, origin, 0.0, colors);
    w.lineStyle(0, 1, 0.01f);
    const std::vector<float> zeros = {0.0f, 0.0f};
    switch (damage) {
    case BwdDamage::BadMagic: {
        std::vector<uint8_t> bytes = w.bytes();
        std::memcpy(bytes.data(), "nilb", 4);
        return bytes;
    }
    case BwdDamage::TruncatedRecord: {
        w.path(zeros, zeros, {0.0f, -10.0f}, {0.0f, 10.0f}).track(0.0f, 1.0f).curve({1.0f, 2.0f}, {1.0f, 2.0f});
        std::vector<uint8_t> bytes = w.bytes();
        // Takes the last depth of the curve, 4 bytes, and half of the one before it, so the file
        // ends in the middle of a number.
        bytes.resize(bytes.size() - 6);
        return bytes;
    }
    case BwdDamage::NegativeCount:
        // The opcode and count of a curve are written by hand, because curve() takes its count
        // from a vector and cannot give a negative one.
        w.path(zeros, zeros, {0.0f, -10.0f}, {0.0f, 10.0f}).track(0.0f, 1.0f).int32(6).int32(-3);
        return w.bytes();
    case BwdDamage::OnePointPath:
        w.path({0.0f}, {0.0f}, {0.0f}, {0.0f});
        return w.bytes();
    case BwdDamage::BadColorIndex:
        // With four colours the last index is 3, so 4 is the first one past the table.
        w.lineStyle(4, 1, 0.01f);
        return w.bytes();
    case BwdDamage::CountPastEnd:
        // The count claims 268435456 values, 1 GiB for each of the curve's two arrays, while a
        // single float follows.
        w.path(zeros, zeros, {0.0f, -10.0f}, {0.0f, 10.0f}).track(0.0f, 1.0f).int32(6).int32(1 << 28).float32(1.0f);
        return w.bytes();
    case BwdDamage::HugeColorCount:
    case BwdDamage::NegativeColorCount:
    case BwdDamage::TruncatedHeader: {
        // The colour count stands before the four entries (12 bytes each) and the skipped
        // block (its length and text) that end the header.
        const size_t header = BwdWriter(8.0f, 1.0, origin, 0.0, colors).bytes().size();
        // Gives the offset of the colour count: 17 bytes of skipped block, 48 of colours and the
        // count's own 4 back from the header's end. Counting from the end makes the title's length
        // irrelevant. The header is measured on a writer without records, because w already holds
        // a line style.
        const size_t count = header - (4 + kSkippedBlock.size()) - 12 * colors.size() - 4;
        std::vector<uint8_t> bytes = w.bytes();
        if (damage == BwdDamage::TruncatedHeader) {
            // Keeps the count, the first colour and 5 bytes of the second, so the header stops one
            // byte into that colour's green.
            bytes.resize(count + 4 + 12 + 5);
            return bytes;
        }
        const uint32_t word = damage == BwdDamage::HugeColorCount ? 0x7FFFFFFFu : static_cast<uint32_t>(-7);
        // Shifts by 24, 16, 8 and 0 store the highest byte first, as putBigEndian() does: -7
        // becomes FF FF FF F9.
        for (int i = 0; i < 4; ++i) bytes[count + i] = static_cast<uint8_t>(word >> (24 - 8 * i));
        return bytes;
    }
    case BwdDamage::NulBytes:
        // As long as a real sample display, so its size gives nothing away, but even the magic
        // number is zero.
        return std::vector<uint8_t>(sampleWellDisplay(8.0f, true).bytes().size(), 0);
    }
    return w.bytes();
}

}  // namespace tools
