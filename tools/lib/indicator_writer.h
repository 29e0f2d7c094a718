// Builder of indicator grid files (.3igrd) for tests, fuzzing and demo data.
//
// A file is assembled byte by byte from a plan, independently of the grid library's own
// writer: versions 1 to 3, either byte order, every geometry code, the older Space record
// (z unit first, no datum) and node codes with 0xFFFF for no value. Broken variants test
// that the reader refuses bad files cleanly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct IndicatorAttributePlan {
    std::string name;
    std::vector<std::string> names;  // one per entry (written from the last entry down)
    std::vector<int32_t> ids;        // one per entry
};

struct IndicatorGridPlan {
    int version = 3;              // 1, 2 or 3 (any value is written)
    bool otherByteOrder = false;  // every item byte-reversed (magic F4 5E 2A E3 first)
    int recordVersion = 1;        // the GeoCube3d record's version word
    bool oldSpaceRecord = false;  // the GeoSpace3d record opens with the z unit, no datum
    double zDatum = 1e20;
    int32_t zUnit = 0;            // grid unit codes (family << 8 | member)
    int32_t xyUnit = 0;
    int32_t projectionType = -1;
    int32_t zone = 0;
    int32_t ellipsoid = -1;
    double projectionParameters[15] = {0};
    // Geometry code and its doubles (0: none; 1: x-y box, 4 doubles; 2: box, 6; 4:
    // rectangle x0 y0 width height angle; 5: the same with zmin zmax; 8: origin and three
    // axes, 12; 7: nothing). Empty doubles: a default frame of the code.
    int geometryCode = 2;
    std::vector<double> geometry;
    int32_t nx = 4, ny = 3, nz = 2;
    bool surfaces = false;        // versions 2 and 3: base and spacing surfaces
    std::vector<float> base;      // nx x ny (made up when empty)
    std::vector<float> spacing;
    std::vector<IndicatorAttributePlan> attributes;
    std::vector<uint16_t> codes;  // nx x ny x nz, x fastest (a pattern when empty)
    // Raw changes for broken variants: a count or length written instead of the real one.
    int64_t attributeCountOverride = -1;
    int64_t firstNameCountOverride = -1;
    int64_t firstTextLengthOverride = -1;  // the first attribute's name record length
    size_t truncateTo = 0;                 // 0: whole
};

// Attributes "Zone" (zones named "Zone 1" ...) and "FaultBlock" (blocks "Block A" ...):
// entry e has zone e % zones and block e / zones; ids 1-based. Codes by layer groups and a
// fault plane across x (0xFFFF in the first layer's first row).
IndicatorGridPlan zonesAndBlocksPlan(int32_t nx, int32_t ny, int32_t nz, int zones, int blocks);
// The file.
std::vector<uint8_t> buildIndicatorGrid(const IndicatorGridPlan& plan);
bool writeIndicatorGrid(const std::string& path, const IndicatorGridPlan& plan);

enum class IndicatorDamage {
    Version4,             // version word 4
    RecordVersion2,       // GeoCube3d record version 2
    Truncated,            // cut inside the node codes
    TruncatedAttributes,  // cut inside the attributes
    HugeAttributeCount,   // attribute count 2^31 - 1
    HugeNameCount,        // the first attribute claims 2^31 - 1 names
    TextLength2Pow31,     // the first name record's length 2^31 (negative as int32)
    HugeTextLength,       // the first name record's length 2^31 - 1
    HugeNodeCounts,       // nx = ny = nz = 2^20 with few codes
    NamesAndIdsDiffer,    // an attribute with 3 names and 2 ids
    IdsBeyond256          // ids 300 and 70000: read, but never index past a table
};
std::vector<IndicatorDamage> allIndicatorDamages();
const char* indicatorDamageName(IndicatorDamage damage);
// True for the variants a reader must refuse (all but IdsBeyond256).
bool indicatorDamageRefused(IndicatorDamage damage);
std::vector<uint8_t> damagedIndicatorGrid(IndicatorDamage damage, bool otherByteOrder);

}  // namespace tools
