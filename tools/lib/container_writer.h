// Writers of model containers and Space blocks for tests and demo data.
//
// A container is assembled in memory, big-endian, exactly as the model library reads it:
// header (magic, string-table offset, 0, section count), a chain of sections each opening
// with (next offset, 0), and the string table at the end. Scrambled words use the model
// library's own constants (data/container.h), so both sides always agree. Broken variants
// of a finished image test that readers refuse bad files cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/space.h"

namespace tools {

// A growing big-endian byte image.
class BigEndianBytes {
public:
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void u16(uint16_t value);
    void u8(uint8_t value) { bytes_.push_back(value); }
    void f32(float value);
    void f64(double value);
    void raw(const void* data, size_t size);
    // Words XOR-ed with baseKey + i * kScrambleStep, as scrambled sections store them.
    void scrambledWords(const std::vector<uint32_t>& words, uint32_t baseKey);
    // Overwrites a 32-bit word already written.
    void patchU32(size_t offset, uint32_t value);
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A container built section by section.
class ContainerBuilder {
public:
    // Starts the header and the first section; the body begins at offset 24.
    explicit ContainerBuilder(uint32_t magic);
    // Adds a string to the table ("" is an empty entry) and returns its index.
    int addString(const std::string& text);
    // The contents of the current section (append to it).
    BigEndianBytes& body() { return image_; }
    // The file offset where the next byte of the body goes.
    size_t offset() const { return image_.size(); }
    // Starts a new section; returns the offset of its contents.
    size_t newSection();
    int sectionCount() const { return static_cast<int>(sectionOffsets_.size()); }
    // The finished file: section chain linked, string table appended, header filled in.
    std::vector<uint8_t> finish() const;

private:
    BigEndianBytes image_;
    std::vector<size_t> sectionOffsets_;
    std::vector<std::string> strings_;
};

// Ways to break a finished container.
enum class ContainerDamage {
    BadMagic,                 // the magic word changed
    StringTableOffsetTooLow,  // string-table offset 3
    StringTableOffsetPastEnd, // string-table offset beyond the end of the file
    StringCountTooLarge,      // more strings than the table can hold
    StringLengthPastEnd,      // the first string's length runs past the end of the file
    SectionChainPastEnd,      // the first section names a next section beyond the file
    SectionCountTooLarge,     // more sections than the chain holds
    TruncatedSection          // the file cut off inside the first section
};
// Every kind of damage, for table tests.
std::vector<ContainerDamage> allContainerDamages();
const char* containerDamageName(ContainerDamage damage);
// A copy of a finished container with the damage applied.
std::vector<uint8_t> damageContainer(const std::vector<uint8_t>& image, ContainerDamage damage);

// Appends a Space block (kind 2 current form, kind 1 older form) to the bytes, as the
// model library writes it. Returns the block's size.
size_t appendSpaceBlock(BigEndianBytes& out, const Space& space, int kind = 2);
// A Space block on its own.
std::vector<uint8_t> spaceBlockBytes(const Space& space, int kind = 2);

// Ways to break a Space block.
enum class SpaceBlockDamage {
    UnknownKind,         // kind word 7
    UnknownGeometry,     // geometry code 3 (carries nothing, refused)
    GeometryCodeTooHigh, // geometry code 9
    TruncatedGeometry,   // cut inside the geometry doubles
    TruncatedProjection, // cut inside the projection block
    TruncatedUnits       // cut inside the units words
};
std::vector<SpaceBlockDamage> allSpaceBlockDamages();
const char* spaceBlockDamageName(SpaceBlockDamage damage);
// A broken copy of the block of the given Space (which should have a box with z and a
// projection, so that every part exists to be cut).
std::vector<uint8_t> damagedSpaceBlock(const Space& space, SpaceBlockDamage damage);

// Writes bytes to a file; false on any failure.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools
