// SGI test and demo images, their registration files and broken variants.
#include "tools/lib/sgi_writer.h"

#include <cstdio>
#include <cstring>

#include "model/sgi_image.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/datafile_writer.h"

namespace tools {

namespace {

// SGI files are big-endian, so the high byte goes first whatever the machine's order: 475 (0x01DB)
// is stored as 01 DB. The bytes are overwritten in place, so the vector must already be long
// enough.
void put16(std::vector<uint8_t>& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
// Undoes put32. The casts come before the shifts because a byte of 128 or more shifted left by 24
// does not fit a signed 32-bit int.
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// A header of the given sizes and storage.
std::vector<uint8_t> header(int width, int height, int channels, int storage) {
    std::vector<uint8_t> bytes(kSgiHeaderSize, 0);
    put16(bytes, 0, kSgiMagic);
    bytes[2] = static_cast<uint8_t>(storage);
    bytes[3] = 1;
    put16(bytes, 4, channels > 1 ? 3 : 2);
    put16(bytes, 6, static_cast<unsigned>(width));
    put16(bytes, 8, static_cast<unsigned>(height));
    put16(bytes, 10, static_cast<unsigned>(channels));
    put32(bytes, 16, 255);
    std::memcpy(bytes.data() + 24, "no name", 8);
    return bytes;
}

}  // namespace

std::vector<uint32_t> gradientPicture(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The last column gets 255: for width 12, x = 5 gives 1275 / 11 = 115 and x = 11 gives
            // 255. A picture one pixel wide takes 128, which avoids dividing by zero.
            unsigned red = width > 1 ? static_cast<unsigned>(255 * x / (width - 1)) : 128;
            unsigned green = height > 1 ? static_cast<unsigned>(255 * y / (height - 1)) : 128;
            unsigned blue = ((x / 8 + y / 8) % 2) ? 200 : 40;
            pixels[static_cast<size_t>(y) * width + x] = sgiPixel(red, green, blue, 255);
        }
    }
    return pixels;
}

std::vector<uint8_t> buildSgiFile(const std::vector<uint32_t>& pixels, int width, int height, int channels) {
    std::vector<unsigned char> bytes;
    encodeSgiImage(pixels.data(), width, height, channels, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The row tables come before the rows but depend on their packed lengths, so the tables are first
// reserved as zeros and each entry is filled in as its row is appended.
std::vector<uint8_t> buildSgiFileChannelOrder(const std::vector<uint32_t>& pixels, int width, int height,
                                             int channels) {
    std::vector<uint8_t> bytes = header(width, height, channels, 1);
    const size_t rows = static_cast<size_t>(height) * channels;
    // Two tables of four bytes a row, first the starts, then the lengths: 6 rows of 3 channels
    // make 18 entries and 144 bytes.
    bytes.resize(kSgiHeaderSize + 8 * rows, 0);
    std::vector<unsigned char> packet(sgiRowBufferSize(width));
    for (int z = 0; z < channels; ++z) {
        for (int y = 0; y < height; ++y) {
            int length = compressRleRow(pixels.data() + static_cast<size_t>(y) * width, 3 - z, width, packet.data());
            size_t entry = static_cast<size_t>(z) * height + y;
            // The start is the file's size before the row is added, so this must run ahead of the
            // insert.
            put32(bytes, kSgiHeaderSize + 4 * entry, static_cast<uint32_t>(bytes.size()));
            put32(bytes, kSgiHeaderSize + 4 * (rows + entry), static_cast<uint32_t>(length));
            bytes.insert(bytes.end(), packet.begin(), packet.begin() + length);
        }
    }
    return bytes;
}

// Whole channel planes follow the header with no row tables. Every word of pixels is written, so
// its count must equal width * height or the body will not match the header.
std::vector<uint8_t> buildVerbatimSgiFile(const std::vector<uint32_t>& pixels, int width, int height, int channels,
                                          int storage) {
    std::vector<uint8_t> bytes = header(width, height, channels, storage);
    for (int z = 0; z < channels; ++z) {
        for (uint32_t word : pixels) bytes.push_back(static_cast<uint8_t>(sgiByte(word, 3 - z)));
    }
    return bytes;
}

// ---- broken variants -----------------------------------------------------------------------

std::vector<SgiDamage> allSgiDamages() {
    // Kept by hand: a new SgiDamage value has to be added here as well as in the two switches
    // below.
    return {SgiDamage::BadMagic,       SgiDamage::TwoBytesPerChannel, SgiDamage::ZeroWidth,
            SgiDamage::ZeroHeight,     SgiDamage::FiveChannels,       SgiDamage::TablesPastEnd,
            SgiDamage::RowPastEnd,     SgiDamage::RowBeforeTables,    SgiDamage::RowTooLong,
            SgiDamage::RowLengthHuge,  SgiDamage::VerbatimShort,      SgiDamage::Truncated,
            SgiDamage::HugeVerbatim,   SgiDamage::HugeRle};
}

const char* sgiDamageName(SgiDamage damage) {
    switch (damage) {
        case SgiDamage::BadMagic: return "bad-magic";
        case SgiDamage::TwoBytesPerChannel: return "two-bytes-per-channel";
        case SgiDamage::ZeroWidth: return "zero-width";
        case SgiDamage::ZeroHeight: return "zero-height";
        case SgiDamage::FiveChannels: return "five-channels";
        case SgiDamage::TablesPastEnd: return "tables-past-end";
        case SgiDamage::RowPastEnd: return "row-past-end";
        case SgiDamage::RowBeforeTables: return "row-before-tables";
        case SgiDamage::RowTooLong: return "row-too-long";
        case SgiDamage::RowLengthHuge: return "row-length-huge";
        case SgiDamage::VerbatimShort: return "verbatim-short";
        case SgiDamage::Truncated: return "truncated";
        case SgiDamage::HugeVerbatim: return "huge-verbatim";
        case SgiDamage::HugeRle: return "huge-rle";
    }
    return "";
}

// Starts from an RLE file of 12 x 6 pixels with 3 channels and alters only what the case is about,
// so that a reader's refusal can be traced to that damage.
std::vector<uint8_t> damagedSgiFile(SgiDamage damage) {
    const int width = 12, height = 6, channels = 3;
    std::vector<uint32_t> pixels = gradientPicture(width, height);
    std::vector<uint8_t> bytes = buildSgiFile(pixels, width, height, channels);
    const size_t rows = static_cast<size_t>(height) * channels;
    const size_t startOf0 = kSgiHeaderSize, lengthOf0 = kSgiHeaderSize + 4 * rows;
    switch (damage) {
        case SgiDamage::BadMagic: put16(bytes, 0, 475); break;
        case SgiDamage::TwoBytesPerChannel: bytes[3] = 2; break;
        case SgiDamage::ZeroWidth: put16(bytes, 6, 0); break;
        case SgiDamage::ZeroHeight: put16(bytes, 8, 0); break;
        case SgiDamage::FiveChannels: put16(bytes, 10, 5); break;
        // Keeps the table of starts and cuts off the table of lengths with the row data behind it.
        case SgiDamage::TablesPastEnd: bytes.resize(kSgiHeaderSize + 4 * rows); break;
        // The start itself is the last byte, still inside the file; only start plus length runs
        // past the end.
        case SgiDamage::RowPastEnd: put32(bytes, startOf0, static_cast<uint32_t>(bytes.size()) - 1); break;
        case SgiDamage::RowBeforeTables: put32(bytes, startOf0, 100); break;
        case SgiDamage::RowTooLong: {
            // Row 0 of channel 0 becomes a repeat of width + 1 bytes.
            size_t at = get32(bytes, startOf0);
            // In SGI RLE a count byte with its high bit clear repeats the next byte, and a zero
            // ends the row: 13, 7, 0 codes 13 pixels of value 7 for a width of 12. The stored
            // length is set to these 3 bytes.
            bytes[at] = static_cast<uint8_t>(width + 1);
            bytes[at + 1] = 7;
            bytes[at + 2] = 0;
            put32(bytes, lengthOf0, 3);
            break;
        }
        // Still positive as a signed 32-bit number, so a test for negative lengths alone does not
        // catch it.
        case SgiDamage::RowLengthHuge: put32(bytes, lengthOf0, 0x7FFFFFF0u); break;
        case SgiDamage::VerbatimShort:
            bytes = buildVerbatimSgiFile(pixels, width, height, channels);
            // The body is 12 * 6 * 3 = 216 bytes, of which 211 remain.
            bytes.resize(bytes.size() - 5);
            break;
        // Ten bytes end just before the channel count at offset 10.
        case SgiDamage::Truncated: bytes.resize(10); break;
        case SgiDamage::HugeVerbatim:
        case SgiDamage::HugeRle:
            // 23 bytes still hold the size fields, which end at offset 11. The two cases differ
            // only in the storage byte.
            bytes.resize(23);
            bytes[2] = damage == SgiDamage::HugeRle ? 1 : 0;
            put16(bytes, 6, 12825);
            put16(bytes, 8, 12825);
            put16(bytes, 10, 1);
            break;
    }
    return bytes;
}

// ---- registration files --------------------------------------------------------------------

std::string registrationText(const std::string& imagePath, const std::vector<ControlPoint>& points) {
    std::string text = imagePath + "\n";
    char line[128];
    // Every point given is written; keeping to three is left to the caller.
    for (const ControlPoint& p : points) {
        std::snprintf(line, sizeof line, "%.6f %.6f\n%.3f %.3f\n", p.x, p.y, p.column, p.row);
        text += line;
    }
    return text;
}

bool writeDrapeImage(const std::string& directory, const std::string& name, int width, int height, double x0,
                     double y0, double x1, double y1) {
    const std::string imagePath = directory + "/" + name + ".rgb";
    if (!writeBytes(imagePath, buildSgiFile(gradientPicture(width, height), width, height, 3))) return false;
    // Columns and rows count from 0, so the far corners sit at width - 1 and height - 1: a picture
    // 256 wide ties x1 to column 255. The registration is written only after the picture
    // succeeded.
    std::vector<ControlPoint> points = {{x0, y0, 0.0, 0.0},
                                        {x1, y0, static_cast<double>(width - 1), 0.0},
                                        {x0, y1, 0.0, static_cast<double>(height - 1)}};
    return writeTextFile(directory + "/" + name + ".imreg", registrationText(imagePath, points));
}

}  // namespace tools
