// Writers of model containers and Space blocks for tests and demo data.
#include "tools/lib/container_writer.h"
#include "tools/lib/output_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/container.h"

namespace tools {

// ---------------------------------------------------------------------------------------
// Big-endian bytes
// ---------------------------------------------------------------------------------------

void BigEndianBytes::u32(uint32_t value) {
    // The cast keeps the low byte of each shifted value, so 0x01020304 is stored as 01 02 03 04
    // whatever the byte order of the machine.
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void BigEndianBytes::u16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
}

void BigEndianBytes::f32(float value) {
    // Copying the bits into an integer avoids reading a float through a pointer of another type;
    // 1.0f becomes 3F 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    u32(bits);
}

void BigEndianBytes::f64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    // The high word goes first, so the eight bytes as a whole are big-endian.
    u32(static_cast<uint32_t>(bits >> 32));
    u32(static_cast<uint32_t>(bits));
}

// Bytes go in as they are, with no swapping or padding. The data must not point into this image,
// because the insertion may move its storage.
void BigEndianBytes::raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void BigEndianBytes::scrambledWords(const std::vector<uint32_t>& words, uint32_t baseKey) {
    // The scrambling works in place, so it runs on a copy and the caller's words stay plain. It is
    // done on whole words, before they are split into bytes.
    std::vector<uint32_t> copy = words;
    ContainerScrambleWords(copy.data(), copy.size(), baseKey);
    for (uint32_t word : copy) u32(word);
}

void BigEndianBytes::patchU32(size_t offset, uint32_t value) {
    // at() throws when the word is not fully inside the image, so a patch can replace bytes but
    // never extend the file.
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// ---------------------------------------------------------------------------------------
// Containers
// ---------------------------------------------------------------------------------------

ContainerBuilder::ContainerBuilder(uint32_t magic) {
    // Four header words take bytes 0 to 15. The first section's own two words follow at 16, which
    // puts its contents at 24; finish and damageContainer rely on these fixed offsets.
    image_.u32(magic);
    image_.u32(0);  // string-table offset, filled in by finish
    image_.u32(0);
    image_.u32(0);  // section count, filled in by finish
    newSection();
}

int ContainerBuilder::addString(const std::string& text) {
    // The index is the position in the list. Equal texts are not merged, so adding one twice gives
    // two indices.
    strings_.push_back(text);
    return static_cast<int>(strings_.size() - 1);
}

size_t ContainerBuilder::newSection() {
    // The recorded offset is that of the section's header, taken before its two words are added,
    // because finish writes the link there. The returned offset is 8 bytes further on.
    sectionOffsets_.push_back(image_.size());
    image_.u32(0);
    image_.u32(0);
    return image_.size();
}

std::vector<uint8_t> ContainerBuilder::finish() const {
    // Links and header fields are patched in a copy, so the builder itself stays unfinished and
    // can be extended and finished again.
    BigEndianBytes out = image_;
    // Each section but the last gets the offset of the next section's header. The last keeps its
    // 0, which ends the chain. Writing the bound as i + 1 avoids subtracting from an unsigned
    // size.
    for (size_t i = 0; i + 1 < sectionOffsets_.size(); ++i)
        out.patchU32(sectionOffsets_[i], static_cast<uint32_t>(sectionOffsets_[i + 1]));
    size_t table = out.size();
    out.u32(static_cast<uint32_t>(strings_.size()));
    for (const std::string& text : strings_) {
        out.u32(static_cast<uint32_t>(text.size()));
        out.raw(text.data(), text.size());
        // The stored length excludes the padding. A text of 5 bytes is followed by three zeros,
        // for positions 5, 6 and 7, so the next length word starts 8 bytes after the first text
        // byte; an empty text is just its length word.
        for (size_t pad = text.size(); pad % 4 != 0; ++pad) out.u8(0);
    }
    out.patchU32(4, static_cast<uint32_t>(table));
    out.patchU32(12, static_cast<uint32_t>(sectionOffsets_.size()));
    return out.bytes();
}

std::vector<ContainerDamage> allContainerDamages() {
    // This list is kept by hand, so a new kind of damage must be added here as well as to the name
    // and damage switches.
    return {ContainerDamage::BadMagic,          ContainerDamage::StringTableOffsetTooLow,
            ContainerDamage::StringTableOffsetPastEnd, ContainerDamage::StringCountTooLarge,
            ContainerDamage::StringLengthPastEnd,      ContainerDamage::SectionChainPastEnd,
            ContainerDamage::SectionCountTooLarge,     ContainerDamage::TruncatedSection};
}

const char* containerDamageName(ContainerDamage damage) {
    switch (damage) {
        case ContainerDamage::BadMagic: return "bad magic";
        case ContainerDamage::StringTableOffsetTooLow: return "string-table offset 3";
        case ContainerDamage::StringTableOffsetPastEnd: return "string-table offset past the end";
        case ContainerDamage::StringCountTooLarge: return "string count too large";
        case ContainerDamage::StringLengthPastEnd: return "string length past the end";
        case ContainerDamage::SectionChainPastEnd: return "section chain past the end";
        case ContainerDamage::SectionCountTooLarge: return "section count too large";
        case ContainerDamage::TruncatedSection: return "truncated section";
    }
    return "?";
}

namespace {
uint32_t readU32(const std::vector<uint8_t>& bytes, size_t offset) {
    // Each byte is widened to uint32_t before shifting, since a byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (uint32_t(bytes.at(offset)) << 24) | (uint32_t(bytes.at(offset + 1)) << 16) |
           (uint32_t(bytes.at(offset + 2)) << 8) | uint32_t(bytes.at(offset + 3));
}
void writeU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}
}  // namespace

std::vector<uint8_t> damageContainer(const std::vector<uint8_t>& image, ContainerDamage damage) {
    std::vector<uint8_t> out = image;
    // The table offset is read before any damage is applied, so the image must be a finished
    // container; an unfinished one still has 0 here.
    uint32_t table = readU32(out, 4);
    switch (damage) {
        case ContainerDamage::BadMagic:
            // XOR with a nonzero mask changes any magic word, so the result differs whatever magic
            // the container was built with.
            writeU32(out, 0, readU32(out, 0) ^ 0x00FF00FFu);
            break;
        case ContainerDamage::StringTableOffsetTooLow:
            writeU32(out, 4, 3);
            break;
        case ContainerDamage::StringTableOffsetPastEnd:
            writeU32(out, 4, static_cast<uint32_t>(out.size() + 64));
            break;
        case ContainerDamage::StringCountTooLarge:
            writeU32(out, table, 0x7FFFFFF0u);
            break;
        case ContainerDamage::StringLengthPastEnd:
            // Needs at least one string: the first length word follows the count.
            if (readU32(out, table) == 0) {
                // An empty table ends after its count, so one entry is claimed and a length word
                // of 1000 is added with no text bytes behind it.
                writeU32(out, table, 1);
                out.resize(table + 8);
                writeU32(out, table + 4, 1000);
            } else {
                writeU32(out, table + 4, 0x7FFFFFFFu);
            }
            break;
        case ContainerDamage::SectionChainPastEnd:
            // Byte 16 holds the first section's link, which is 0 in a file with one section.
            // Claiming two sections makes that link matter, and it points 4 bytes past the end.
            writeU32(out, 12, 2);
            writeU32(out, 16, static_cast<uint32_t>(out.size() + 4));
            break;
        case ContainerDamage::SectionCountTooLarge:
            writeU32(out, 12, readU32(out, 12) + 5);
            break;
        // With one section and the table at 104, 24 + 80 / 2 = 64 bytes remain. With the table at
        // 24 the section is empty, and 20 bytes keep just the first word of its header.
        case ContainerDamage::TruncatedSection:
            // Cut halfway into the first section's contents (or its header when it is empty).
            out.resize(table > 24 ? 24 + (table - 24) / 2 : 20);
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Space blocks
// ---------------------------------------------------------------------------------------

size_t appendSpaceBlock(BigEndianBytes& out, const Space& space, int kind) {
    size_t start = out.size();
    out.i32(kind);
    // An xmin of minus infinity means no box and gives 0; a zmin of minus infinity means a box
    // without z and gives 1; otherwise 2. The frame kind adds 3 or 6, so a rotated frame with z is
    // 2 + 3 = 5. The code fixes how many doubles follow.
    int zPart = space.xmin == -HUGE_VAL ? 0 : space.zmin == -HUGE_VAL ? 1 : 2;
    int code = zPart + (space.frameKind == kFrameRotated ? 3 : space.frameKind == kFrame3d ? 6 : 0);
    out.i32(code);
    switch (code) {
        case 1:
            for (double v : {space.xmin, space.xmax, space.ymin, space.ymax}) out.f64(v);
            break;
        case 2:
            for (double v : {space.xmin, space.xmax, space.ymin, space.ymax, space.zmin, space.zmax}) out.f64(v);
            break;
        case 4:
            for (int i = 0; i < 5; ++i) out.f64(space.frame[i]);
            break;
        case 5:
            for (int i = 0; i < 5; ++i) out.f64(space.frame[i]);
            out.f64(space.zmin);
            out.f64(space.zmax);
            break;
        case 8:
            for (int i = 0; i < 12; ++i) out.f64(space.frame[i]);
            break;
        default:
            break;
    }
    out.i32(space.projection);
    // A projection of -1 is a lone word with the units directly after it. Otherwise the zone,
    // ellipsoid and parameters come in between, so a reader must test this word to find the units.
    if (space.projection != -1) {
        out.i32(space.zone);
        out.i32(space.ellipsoid);
        for (int i = 0; i < kProjParamCount; ++i) out.f64(space.projParams[i]);
    }
    out.i32(space.xyUnits);
    out.i32(space.zUnits);
    // Kind 1 ends at the units. In kind 2 an infinite datum is stored as the finite 1e20.
    if (kind == 2) out.f64(space.zDatum == HUGE_VAL ? 1e20 : space.zDatum);
    // The difference counts this block alone, as the image may already hold other data. A kind 2
    // block with a z box and no projection takes 8 + 48 + 4 + 8 + 8 = 76 bytes.
    return out.size() - start;
}

std::vector<uint8_t> spaceBlockBytes(const Space& space, int kind) {
    BigEndianBytes out;
    appendSpaceBlock(out, space, kind);
    return out.bytes();
}

std::vector<SpaceBlockDamage> allSpaceBlockDamages() {
    return {SpaceBlockDamage::UnknownKind,       SpaceBlockDamage::UnknownGeometry,
            SpaceBlockDamage::GeometryCodeTooHigh, SpaceBlockDamage::TruncatedGeometry,
            SpaceBlockDamage::TruncatedProjection, SpaceBlockDamage::TruncatedUnits};
}

const char* spaceBlockDamageName(SpaceBlockDamage damage) {
    switch (damage) {
        case SpaceBlockDamage::UnknownKind: return "unknown kind word";
        case SpaceBlockDamage::UnknownGeometry: return "geometry code 3";
        case SpaceBlockDamage::GeometryCodeTooHigh: return "geometry code 9";
        case SpaceBlockDamage::TruncatedGeometry: return "truncated geometry";
        case SpaceBlockDamage::TruncatedProjection: return "truncated projection";
        case SpaceBlockDamage::TruncatedUnits: return "truncated units";
    }
    return "?";
}

std::vector<uint8_t> damagedSpaceBlock(const Space& space, SpaceBlockDamage damage) {
    std::vector<uint8_t> block = spaceBlockBytes(space, 2);
    size_t geometryEnd = 0;
    {
        // Offsets of the parts: kind (4), geometry, projection, units, datum (8).
        size_t geometryDoubles = 0;
        // The geometry's length is found from the code word written by appendSpaceBlock, so these
        // counts must match the doubles written there. A box with z ends at 8 + 8 * 6 = 56.
        switch (readU32(block, 4)) {
            case 1: geometryDoubles = 4; break;
            case 2: geometryDoubles = 6; break;
            case 4: geometryDoubles = 5; break;
            case 5: geometryDoubles = 7; break;
            case 8: geometryDoubles = 12; break;
            default: break;
        }
        geometryEnd = 8 + 8 * geometryDoubles;
    }
    // The block is of kind 2, so its last 16 bytes are two units words and the datum.
    size_t unitsStart = block.size() - 16;
    switch (damage) {
        case SpaceBlockDamage::UnknownKind: writeU32(block, 0, 7); break;
        case SpaceBlockDamage::UnknownGeometry: writeU32(block, 4, 3); break;
        case SpaceBlockDamage::GeometryCodeTooHigh: writeU32(block, 4, 9); break;
        // For a box with z this keeps 52 bytes, cutting the last double in half. Without geometry
        // doubles geometryEnd is 8, and 6 bytes cut the code word instead.
        case SpaceBlockDamage::TruncatedGeometry: block.resize(geometryEnd > 12 ? geometryEnd - 4 : 6); break;
        // Cuts midway between geometry and units. Without a projection that stretch is a single
        // word, which keeps 2 of its 4 bytes.
        case SpaceBlockDamage::TruncatedProjection: block.resize(geometryEnd + (unitsStart - geometryEnd) / 2); break;
        // Six bytes keep the first units word and half of the second.
        case SpaceBlockDamage::TruncatedUnits: block.resize(unitsStart + 6); break;
    }
    return block;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeOutputBytes(path, bytes.data(), bytes.size());
}

}  // namespace tools
